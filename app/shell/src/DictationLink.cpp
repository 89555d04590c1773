/*
 * Takes the dictation command from the open studies to a running browser. OpenDictationPage gets
 * an address from DictationAddressToOpen, checks it with IsAcceptedDictationAddress and only then
 * hands it to StartBrowser. With a single study the current one's address is used directly;
 * otherwise a chooser or the dialog returns a row, which is an index into the list of studies
 * built for it. An empty address means there is nothing to open, and any message due has been
 * shown by then, so the caller just returns.
 */
#include "shell/DictationLink.h"

#include <mfc/ModuleState.h>
#include <win32/errors.h>
#include <win32/messagebox.h>
#include <win32/posixcalls.h>
#include <win32/resources.h>

#include <libintl.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#define _(text) gettext(text)

namespace {

void Message(const char* text) { AfxMessageBox(text, MB_OK); }

}  // namespace

bool IsAcceptedDictationAddress(const char* address) {
  if (!address) return false;
  size_t schemeLength = 0;
  if (::strncasecmp(address, "http://", 7) == 0) schemeLength = 7;
  else if (::strncasecmp(address, "https://", 8) == 0) schemeLength = 8;
  else return false;
  const char* host = address + schemeLength;
  if (*host == '\0' || *host == '/' || *host == '?' || *host == '#') return false;
  for (const char* p = address; *p; ++p) {
    // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and be
    // refused as control characters.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

// --- the choice dialog ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDictationStudyChoiceDlg, CDialog)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_DICTATION_STUDIES, OnItemChanged)
END_MESSAGE_MAP()

CDictationStudyChoiceDlg::CDictationStudyChoiceDlg(CWnd* pParent) : CDialog(IDD_DICTATION_STUDY_CHOICE, pParent) {}

INT_PTR CDictationStudyChoiceDlg::DoModal() {
  // The template lives in this library's resources.
  const HINSTANCE previous = AfxGetResourceHandle();
  // The resource handle is shared state, so the previous one is put back once the dialog has
  // closed; otherwise later resource lookups would go to this library.
  AfxSetResourceHandle(KX_THIS_MODULE());
  const INT_PTR result = CDialog::DoModal();
  AfxSetResourceHandle(previous);
  return result;
}

void CDictationStudyChoiceDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DICTATION_STUDIES, m_listStudies);
}

BOOL CDictationStudyChoiceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The template's texts in the interface language.
  SetWindowText(_("Digital dictation"));
  SetDlgItemText(IDC_DICTATION_TEXT, _("Choose a study for the report dictation"));
  m_listStudies.InsertColumn(0, _("Number"), LVCFMT_LEFT, 50);
  m_listStudies.InsertColumn(1, _("Date"), LVCFMT_LEFT, 150);
  m_listStudies.InsertColumn(2, _("Description"), LVCFMT_LEFT, 240);
  m_listStudies.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  int preselect = -1;
  for (size_t i = 0; i < m_studies.size(); ++i) {
    const IDictationStudy* study = m_studies[i];
    char number[16];
    // The user sees numbers from 1, while rows count from 0. Rows have to keep the order of
    // m_studies, because a row number is used directly as an index into it.
    std::snprintf(number, sizeof number, "%d", static_cast<int>(i) + 1);
    const int row = m_listStudies.InsertItem(static_cast<int>(i), number);
    m_listStudies.SetItemText(row, 1, study->GetDateText());
    m_listStudies.SetItemText(row, 2, study->GetDescription());
    // A current study without an address is not preselected, since OnItemChanged would reject the
    // same row.
    if (preselect < 0 && study->GetCode() == m_nCurrentStudyCode && !study->GetDictationAddress().IsEmpty())
      preselect = row;
  }
  if (preselect >= 0) {
    m_listStudies.SetItemState(preselect, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Recorded here as well, so that OK without any click returns the preselected study.
    m_nChosenRow = preselect;
  }
  return TRUE;
}

void CDictationStudyChoiceDlg::OnCancel() { CDialog::OnCancel(); }

// Keeps m_nChosenRow in step with the selection. Losing a selection is ignored, so the last
// accepted row stays chosen until another row is selected.
void CDictationStudyChoiceDlg::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  if (pResult) *pResult = 0;
  // Only a row that has just become selected is a choice.
  if (!(change->uNewState & LVIS_SELECTED) || (change->uOldState & LVIS_SELECTED)) return;
  if (change->iItem < 0 || change->iItem >= static_cast<int>(m_studies.size())) return;
  m_nChosenRow = change->iItem;
  if (m_studies[static_cast<size_t>(change->iItem)]->GetDictationAddress().IsEmpty()) {
    // The row stays highlighted but no longer counts: pressing OK now leads to "No study was
    // selected".
    m_nChosenRow = -1;
    Message(_("The dictation URL is empty"));
  }
}

// --- the address and the browser -----------------------------------------------------

CString DictationAddressToOpen(const IDictationDocument* doc, const IDictationStudy* current,
                               const DictationChooser& chooser) {
  if (!doc) return {};
  // Indexes without a study are skipped, so a row can differ from the document's index: with
  // studies at 0 and 2 only, row 1 is the study at index 2.
  std::vector<IDictationStudy*> studies;
  for (int i = 0; i < doc->GetExamenCount(); ++i)
    if (IDictationStudy* study = doc->GetExamen(i)) studies.push_back(study);
  // The count includes indexes that hold no study, so two indexes with one study between them
  // still lead to the choice.
  if (doc->GetExamenCount() == 1) {
    const CString address = current ? current->GetDictationAddress() : CString();
    if (address.IsEmpty()) Message(_("The dictation URL is empty"));
    return address;
  }
  if (!current) return {};
  // Stays -1 unless the chooser or the dialog sets a row, which the range check below reports as
  // no selection.
  int chosen = -1;
  INT_PTR result;
  if (chooser) {
    result = chooser(studies, current->GetCode(), chosen);
  } else {
    CDictationStudyChoiceDlg dialog;
    dialog.m_studies = studies;
    dialog.m_nCurrentStudyCode = current->GetCode();
    result = dialog.DoModal();
    chosen = dialog.m_nChosenRow;
  }
  // Cancelling is a decision of the user, so it ends without a message.
  if (result != IDOK) return {};
  if (chosen < 0 || chosen >= static_cast<int>(studies.size())) {
    Message(_("No study was selected"));
    return {};
  }
  const CString address = studies[static_cast<size_t>(chosen)]->GetDictationAddress();
  // The dialog refuses such rows itself, but a chooser passed in may return one.
  if (address.IsEmpty()) Message(_("The dictation URL is empty"));
  return address;
}

// *errorCode is written only on failure, as a Win32 code translated from errno, and the pointer
// may be null.
bool StartBrowser(const std::string& browserPath, const std::string& address, unsigned* errorCode) {
  const std::string program = browserPath.empty() ? std::string("xdg-open") : browserPath;
  // The browser runs on its own; its end is collected so that it leaves no zombie.
  int e = 0;
  if (!KxStartProgram(program, {address}, &e)) {
    if (errorCode) *errorCode = Win32ErrorFromErrno(e);
    return false;
  }
  return true;
}

void OpenDictationPage(const IDictationDocument* doc, const IDictationStudy* current, const std::string& browserPath,
                       const DictationChooser& chooser) {
  const CString address = DictationAddressToOpen(doc, current, chooser);
  if (address.IsEmpty()) return;
  if (!IsAcceptedDictationAddress(address)) {
    Message(_("The dictation URL is not a web address (http or https)"));
    return;
  }
  unsigned code = 0;
  if (!StartBrowser(browserPath, static_cast<const char*>(address), &code)) {
    // This joined text is only for the message; the start itself passed program and address
    // separately.
    const std::string commandLine = (browserPath.empty() ? std::string("xdg-open") : browserPath) + " " +
                                    static_cast<const char*>(address);
    char text[4096];
    // snprintf cuts a very long address to fit the buffer, so the message may be shortened but
    // never overruns it.
    std::snprintf(text, sizeof text, "%s (%s) : code %u ", _("Error while launching the web browser"),
                  commandLine.c_str(), code);
    Message(text);
  }
}
