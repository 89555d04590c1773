// Help and legal information: the help dialog opens the user documents of the interface
// language and the maker's web site through the desktop's default viewer, or the legal
// information; the legal dialog shows the product's regulatory label with its name and
// version, and on demand the full version and the outside libraries.
#pragma once

#include <widgetkit/ZRMFC_Dialog.h>
#include <widgetkit/ZRMFC_ToolbarControls.h>

#include <string>

// Shows "<name>" and "<version>" over the label picture it paints.
class CStaticVersionDisplayer : public CStatic {
 public:
  CStaticVersionDisplayer();
  ~CStaticVersionDisplayer() override;
  // The label picture (not owned) and the program whose version block is read.
  void SetPicture(HBITMAP picture) { m_picture = picture; }
  void SetExecutable(const std::string& path) { m_executable = path; }
  // The version shown: the text before its last "."; empty without a dot.
  static std::string ShownVersion(const std::string& productVersion);
  // The two texts as painted (the error texts when the block says nothing).
  void GetTexts(std::string& name, std::string& version) const;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  HBITMAP m_picture = nullptr;
  std::string m_executable = "/proc/self/exe";
};

class CLegalInformation : public ZRMFC_Dialog {
 public:
  explicit CLegalInformation(CWnd* parent = nullptr);
  ~CLegalInformation() override;
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void ToggleMoreInformation();
  const std::string& GetText() const { return m_text; }
  // The label picture's resource: 2295 in English, 2274 otherwise.
  int GetPictureId() const { return m_pictureId; }

 protected:
  afx_msg void OnMoreInformation() { ToggleMoreInformation(); }
  DECLARE_MESSAGE_MAP()

 private:
  CEdit m_textBox;
  CStaticVersionDisplayer m_displayer;  // the picture control, with the name and version over it
  CBitmap m_bitmap;
  bool m_expanded = true;
  int m_pictureId = 0;
  std::string m_text;
};

class CHelp : public ZRMFC_Dialog {
 public:
  explicit CHelp(CWnd* parent = nullptr);
  ~CHelp() override;

  // The help documents folder (the registry value "HelpDocumentsDirectory"); the
  // documents lie in its "FR" or "EN" folder.
  void SetHelpFolder(const std::string& folder) { m_helpFolder = folder; }
  // The maker's web site the logo opens.
  void SetWebSite(const std::string& address) { m_webSite = address; }
  // The program that opens documents and addresses ("xdg-open": the desktop's default).
  void SetOpener(const std::string& program) { m_opener = program; }

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OpenHelpDocument(const std::string& fileName);
  // Whether the legal information runs after the help dialog closed.
  bool LegalInformationRequested() const { return m_showLegal; }
  // Runs the legal dialog after Information (off in tests that only look at the request).
  bool m_runLegalDialog = true;

 protected:
  afx_msg void OnGeneral() { OpenHelpDocument("KX_HELP.PDF"); }
  afx_msg void OnShortcuts() { OpenHelpDocument("KX_RESUM.PDF"); }
  afx_msg void OnLogo();
  afx_msg void OnInformation();
  DECLARE_MESSAGE_MAP()

 private:
  // Starts the opener on target; false with the shell-style result (2 missing, 31 no
  // application, other failures) when it cannot.
  bool Open(const std::string& target, bool mustExist, int& result);
  void ReportOpenFailure(int result, const std::string& target);
  ZRMFC_StaticPicture m_logo;
  std::string m_helpFolder, m_webSite = "https://www.varnworks.example/", m_opener = "xdg-open";
  bool m_showLegal = false;
};
