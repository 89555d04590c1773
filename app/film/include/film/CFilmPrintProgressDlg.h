// The progress of a DICOM film print: the job runs on a worker thread while the dialog
// shows the films printed and offers Cancel, so that a printer that is slow, silent or
// misbehaving never holds the user interface. Cancel stops the job (its waits for the
// printer end within a second) and the dialog closes once the worker has ended.
#pragma once

#include <widgetkit/ZRMFC_Dialog.h>

#include <atomic>
#include <string>
#include <thread>

namespace DPt {
class CDicomPrintManagement;
}

class CFilmPrintProgressDlg : public ZRMFC_Dialog {
 public:
  // The job must outlive the dialog; films is the number of films it prints.
  CFilmPrintProgressDlg(DPt::CDicomPrintManagement& job, unsigned films, const std::string& printer,
                        CWnd* parent = nullptr);
  ~CFilmPrintProgressDlg() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  // After the dialog: whether the job printed every film, and whether the user cancelled.
  bool Printed() const { return m_printed; }
  bool Cancelled() const { return m_cancelled; }

 protected:
  void OnCancel() override;
  void OnOK() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowProgress();
  void Join();

  DPt::CDicomPrintManagement& m_job;
  unsigned m_films;
  std::string m_printer;
  std::thread m_worker;
  std::atomic<bool> m_ended{false};
  bool m_printed = false;
  bool m_cancelled = false;
};
