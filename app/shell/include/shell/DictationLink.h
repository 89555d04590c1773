// The dictation link: the web page on which the radiologist dictates the report of a
// study published by the image server opens in a web browser (command 1546).
#pragma once

#include <mfcui/CDialog.h>
#include <mfcui/Controls.h>

#include <functional>
#include <string>
#include <vector>

inline constexpr UINT ID_DICTATION = 1546;
inline constexpr UINT IDD_DICTATION_STUDY_CHOICE = 1620;
inline constexpr UINT IDC_DICTATION_STUDIES = 1067;
inline constexpr UINT IDC_DICTATION_TEXT = 1068;

// What the dictation link needs of a study of the viewer (its number, date text,
// description and the "DICTATION" address of its link-file section).
class IDictationStudy {
 public:
  virtual ~IDictationStudy() = default;
  virtual int GetCode() const = 0;
  virtual CString GetDateText() const = 0;
  virtual CString GetDescription() const = 0;
  virtual CString GetDictationAddress() const = 0;
};

// What the dictation link needs of the viewer's document: its studies by index (an index
// may hold no study).
class IDictationDocument {
 public:
  virtual ~IDictationDocument() = default;
  virtual int GetExamenCount() const = 0;
  virtual IDictationStudy* GetExamen(int index) const = 0;
};

// True for an address the browser may be given: "http://" or "https://" (any letter
// case), a host, and no blank or control character.
bool IsAcceptedDictationAddress(const char* address);

// The dialog in which the user chooses the study to dictate when several are open.
class CDictationStudyChoiceDlg : public CDialog {
 public:
  explicit CDictationStudyChoiceDlg(CWnd* pParent = nullptr);

  CString m_strText;
  std::vector<IDictationStudy*> m_studies;  // not owned
  CListCtrl m_listStudies;
  int m_nCurrentStudyCode = 0;
  int m_nChosenRow = -1;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  INT_PTR DoModal() override;  // from this library's templates

 protected:
  void OnCancel() override;
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

// Runs the choice dialog over the studies: the result of DoModal and the chosen row.
using DictationChooser =
    std::function<INT_PTR(const std::vector<IDictationStudy*>& studies, int currentCode, int& chosenRow)>;

// The address to open: the current study's when the document holds one study, else the
// one chosen in the dialog (run through chooser; the real dialog when it is empty). Shows
// the messages of an empty address or of no choice; empty when there is nothing to open.
CString DictationAddressToOpen(const IDictationDocument* doc, const IDictationStudy* current,
                               const DictationChooser& chooser = {});

// Starts the browser on the address, as two arguments and never through a shell:
// browserPath, or the desktop's default browser through "xdg-open" when it is empty.
// False with the system error code when it cannot start.
bool StartBrowser(const std::string& browserPath, const std::string& address, unsigned* errorCode);

// Command 1546: opens the dictation page of the current study (or the chosen one) in the
// browser. An address that is no web address is refused with a message.
void OpenDictationPage(const IDictationDocument* doc, const IDictationStudy* current, const std::string& browserPath,
                       const DictationChooser& chooser = {});
