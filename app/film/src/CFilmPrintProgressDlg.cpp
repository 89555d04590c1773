// The progress of a DICOM film print, the job on a worker thread.
#include <film/CFilmPrintProgressDlg.h>

#include <film/FilmIds.h>

#include "FilmSupport.h"

#include <filmprint/CDicomPrintManagement.h>
#include <user/common_controls.h>
#include <win32/cnumbers.h>

namespace {
// Prints films on a worker thread while a modal dialog shows the progress. A timer polls the job
// and the end flag, so the worker touches no window. Cancelling asks the job to stop and leaves
// the dialog open; the timer closes it once the worker has ended. The job is held by reference and
// must outlive the dialog.
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMilliseconds = 100;
}  // namespace

BEGIN_MESSAGE_MAP(CFilmPrintProgressDlg, ZRMFC_Dialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CFilmPrintProgressDlg::CFilmPrintProgressDlg(DPt::CDicomPrintManagement& job, unsigned films,
                                             const std::string& printer, CWnd* parent)
    : ZRMFC_Dialog(IDD_FILM_PRINT_PROGRESS, parent), m_job(job), m_films(films), m_printer(printer) {}

CFilmPrintProgressDlg::~CFilmPrintProgressDlg() {
  // Never left running: a dialog that did not open still ends its job.
  if (m_worker.joinable()) {
    m_job.Cancel();
    m_worker.join();
  }
}

INT_PTR CFilmPrintProgressDlg::DoModal() {
  kxfilm::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

BOOL CFilmPrintProgressDlg::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  SetWindowText(kxfilm::Tr("DICOM Print").c_str());
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->SetWindowText(kxfilm::Tr("Cancel").c_str());
  // The range ends at 1 at least, so a job without films doesn't give an empty range.
  SendDlgItemMessage(IDC_FILM_PRINT_PROGRESS, PBM_SETRANGE32, 0, static_cast<LPARAM>(m_films > 0 ? m_films : 1));
  ShowProgress();
  m_worker = std::thread([this] {
    m_printed = m_job.Print();
    m_ended = true;
  });
  SetTimer(kPollTimer, kPollMilliseconds, nullptr);
  return TRUE;
}

// Shows the film in work, one past those printed: with 1 of 3 printed it says 2 / 3. The limit
// keeps it at 3 / 3 after the last.
void CFilmPrintProgressDlg::ShowProgress() {
  const unsigned printed = m_job.GetPrintedFilms();
  std::string text;
  if (m_cancelled)
    text = kxfilm::Tr("Cancelling the print...");
  else
    text = KxFormatC(kxfilm::Tr("Printing on %s: film %u / %u").c_str(), m_printer.c_str(),
                     std::min(printed + 1, m_films), m_films);
  SetDlgItemText(IDC_FILM_PRINT_STATUS, text.c_str());
  SendDlgItemMessage(IDC_FILM_PRINT_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(printed), 0);
}

void CFilmPrintProgressDlg::OnTimer(UINT_PTR id) {
  if (id != kPollTimer) return;
  if (!m_ended) {
    ShowProgress();
    return;
  }
  KillTimer(kPollTimer);
  // After the join the worker can no longer write m_printed, so the result is settled before the
  // dialog returns.
  Join();
  EndDialog(m_cancelled ? IDCANCEL : IDOK);
}

void CFilmPrintProgressDlg::OnCancel() {
  // The job stops; the dialog closes once the worker has ended (the timer sees it).
  if (m_cancelled) return;
  m_cancelled = true;
  m_job.Cancel();
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->EnableWindow(FALSE);
  ShowProgress();
}

void CFilmPrintProgressDlg::Join() {
  if (m_worker.joinable()) m_worker.join();
}

// Covers a window destroyed before the timer saw the end. After a normal end the thread is already
// joined and this step is skipped.
void CFilmPrintProgressDlg::OnDestroy() {
  KillTimer(kPollTimer);
  if (m_worker.joinable()) {
    m_job.Cancel();
    m_worker.join();
  }
  ZRMFC_Dialog::OnDestroy();
}
