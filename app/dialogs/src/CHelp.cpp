// Help and legal information.
#include <dialogs/CHelp.h>

#include <corekit/CVersionInformation.h>
#include <dialogs/DialogIds.h>
#include <dialogs/DialogsLanguage.h>
#include <foundation/GColor.h>
#include <shell/DictationLink.h>

#include "DialogSupport.h"

#include <win32/posixcalls.h>

using kxdlg::Tr;

namespace {
// The 150-pixel height of the text box plus a 10-pixel margin. OnInitDialog and
// ToggleMoreInformation both rely on it, so a taller text box needs a larger value here.
constexpr int kExpansion = 160;  // pixels the text box adds below the label
}

// ---- version displayer ----

BEGIN_MESSAGE_MAP(CStaticVersionDisplayer, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CStaticVersionDisplayer::CStaticVersionDisplayer() = default;
CStaticVersionDisplayer::~CStaticVersionDisplayer() = default;

std::string CStaticVersionDisplayer::ShownVersion(const std::string& productVersion) {
  const size_t dot = productVersion.rfind('.');
  return dot == std::string::npos ? std::string() : productVersion.substr(0, dot);
}

void CStaticVersionDisplayer::GetTexts(std::string& name, std::string& version) const {
  VARN_Utils::CVersionInformation info(m_executable.c_str());
  const std::string full = info.getVersionInformation("ProductVersion").GetString();
  name = info.getVersionInformation("ProductName").GetString();
  version = ShownVersion(full);
  // The test looks at the full version, so the error text stands for a failed lookup and not for a
  // version that merely has no dot.
  if (full.empty()) version = "Error: Version Unavailable!";
  if (name.empty()) name = "Error: Viewer Name Unavailable!";
}

void CStaticVersionDisplayer::OnPaint() {
  // CPaintDC also validates the update region; without it WM_PAINT would stay pending and come
  // again at once.
  CPaintDC paint(this);
  HDC dc = paint.GetSafeHdc();
  if (m_picture) {
    HDC memory = ::CreateCompatibleDC(dc);
    // The previous bitmap is kept because it must go back into the memory DC before that DC is
    // deleted. The picture itself is not freed here.
    HGDIOBJ old = ::SelectObject(memory, m_picture);
    BITMAP bm{};
    ::GetObject(m_picture, sizeof bm, &bm);
    ::BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
  }
  // The name right of "REF" and the version in the room right of its caption.
  std::string name, version;
  GetTexts(name, version);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 128));
  // Pixel positions that match the layout of the label picture drawn at 0,0; a picture with other
  // captions needs other rectangles. Longer texts are clipped at the edges.
  RECT versionRect{108, 231, 450, 500}, nameRect{108, 147, 450, 232};
  ::DrawText(dc, version.c_str(), -1, &versionRect, DT_LEFT | DT_TOP);
  ::DrawText(dc, name.c_str(), -1, &nameRect, DT_LEFT | DT_TOP);
}

// ---- legal information ----

BEGIN_MESSAGE_MAP(CLegalInformation, ZRMFC_Dialog)
ON_BN_CLICKED(IDC_LEGAL_MORE, OnMoreInformation)
END_MESSAGE_MAP()

CLegalInformation::CLegalInformation(CWnd* parent) : ZRMFC_Dialog(IDD_LEGAL, parent) {}
CLegalInformation::~CLegalInformation() = default;

INT_PTR CLegalInformation::DoModal() {
  // Lives until the modal loop returns, so the creation of the window and OnInitDialog run within
  // its lifetime.
  kxdlg::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

void CLegalInformation::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LEGAL_TEXT, m_textBox);
  DDX_Control(pDX, IDC_LEGAL_PICTURE, m_displayer);
}

BOOL CLegalInformation::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  // The text: the full version, then the outside modules; each backslash-n pair a line break.
  VARN_Utils::CVersionInformation info("/proc/self/exe");
  std::string text = std::string("KOLT OXU version ") + info.getVersionInformation("ProductVersion").GetString() +
                     "\r\n" +
                     Tr("External modules used:\\n   - LibIJG (Independent JPEG Group) version 8.00\\n   - DICOM "
                        "ToolKit (DcmTk, Offis) version 3.5.2");
  // Both the pair and its replacement are two characters long, so the length of the text does not
  // change and the search goes on just past each inserted line break.
  for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 2)) text.replace(at, 2, "\r\n");
  m_text = text;
  m_textBox.SetWindowText(m_text.c_str());
  // The label of the interface language.
  {
    kxdlg::LibraryResources resources;
    // Every language code other than "EN" gets the French label.
    m_pictureId = DialogsLanguageCode() == "EN" ? IDB_LEGAL_EN : IDB_LEGAL_FR;
    m_bitmap.LoadBitmap(m_pictureId);
  }
  // Stays all zero when the bitmap did not load; the layout below then runs with a picture of size
  // 0 by 0.
  BITMAP bm{};
  if (m_bitmap.GetSafeHandle()) ::GetObject(static_cast<HBITMAP>(m_bitmap.GetSafeHandle()), sizeof bm, &bm);
  // m_bitmap is a member, so the handle outlives this method and is still there when the displayer
  // paints.
  m_displayer.SetPicture(static_cast<HBITMAP>(m_bitmap.GetSafeHandle()));
  // Layout: the label under the title bar, the buttons 10 pixels below it, the text box
  // below the visible area until the dialog is expanded.
  const int title = GetHeightTitleBar();
  m_displayer.SetWindowPos(nullptr, 10, title + 10, bm.bmWidth, bm.bmHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  // For a title bar of 20, a picture of 450 by 300 and buttons 25 high: the picture ends at 330,
  // the buttons start at 340, and the collapsed window is 470 wide and 375 high.
  const int pictureBottom = title + 10 + bm.bmHeight;
  CRect close;
  GetDlgItem(IDOK)->GetWindowRect(&close);
  GetDlgItem(IDOK)->SetWindowPos(nullptr, 10, pictureBottom + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetDlgItem(IDC_LEGAL_MORE)->SetWindowPos(nullptr, close.Width() + 20, pictureBottom + 10, 0, 0,
                                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(nullptr, 0, 0, bm.bmWidth + 20, close.Height() + pictureBottom + 20, SWP_NOMOVE | SWP_NOZORDER);
  // The top of the box equals the collapsed window height, 375 in the example above, which keeps
  // it out of sight until the window grows by kExpansion.
  m_textBox.SetWindowPos(nullptr, 10, close.Height() + pictureBottom + 20, bm.bmWidth, 150, SWP_NOZORDER);
  // Starts collapsed: the window grew for the text box, the toggle takes it back.
  m_expanded = true;
  SetWindowPos(nullptr, 0, 0, bm.bmWidth + 20, close.Height() + pictureBottom + 20 + kExpansion,
               SWP_NOMOVE | SWP_NOZORDER);
  // Subtracts the kExpansion just added and clears m_expanded, so the flag and the real height
  // agree from the start.
  ToggleMoreInformation();
  // Replaces the caption that the toggle has just set; later clicks use the captions with dots.
  SetDlgItemText(IDC_LEGAL_MORE, Tr("More information").c_str());
  return TRUE;
}

// Works from the current window height, not from stored sizes, so m_expanded must match what is on
// screen or the height drifts by kExpansion.
void CLegalInformation::ToggleMoreInformation() {
  CRect r;
  GetWindowRect(&r);
  if (m_expanded) {
    SetWindowPos(nullptr, 0, 0, r.Width(), r.Height() - kExpansion, SWP_NOMOVE | SWP_NOZORDER);
    m_expanded = false;
    SetDlgItemText(IDC_LEGAL_MORE, Tr("More information...").c_str());
  } else {
    SetWindowPos(nullptr, 0, 0, r.Width(), r.Height() + kExpansion, SWP_NOMOVE | SWP_NOZORDER);
    m_expanded = true;
    SetDlgItemText(IDC_LEGAL_MORE, Tr("Less information...").c_str());
  }
}

// ---- help ----

BEGIN_MESSAGE_MAP(CHelp, ZRMFC_Dialog)
ON_BN_CLICKED(IDC_HELP_GENERAL, OnGeneral)
ON_BN_CLICKED(IDC_HELP_SHORTCUTS, OnShortcuts)
ON_BN_CLICKED(IDC_HELP_LOGO, OnLogo)
ON_BN_CLICKED(IDC_HELP_INFORMATION, OnInformation)
END_MESSAGE_MAP()

CHelp::CHelp(CWnd* parent) : ZRMFC_Dialog(IDD_HELP, parent) {}
CHelp::~CHelp() = default;

INT_PTR CHelp::DoModal() {
  INT_PTR result;
  {
    kxdlg::LibraryResources resources;
    // Cleared at each opening, so a request from an earlier run does not bring up the legal dialog
    // again.
    m_showLegal = false;
    result = ZRMFC_Dialog::DoModal();
  }
  // OnInformation only leaves a request; the legal dialog runs here, once the help window has
  // closed and its resources object is gone. The caller still gets the result of the help dialog.
  if (m_showLegal && m_runLegalDialog) {
    CLegalInformation legal(nullptr);
    legal.DoModal();
  }
  return result;
}

void CHelp::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_HELP_LOGO, m_logo);
}

BOOL CHelp::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  m_logo.SetIDRcNorm(12214);
  m_logo.o_SetBkColor(FWK::GAppColor::Get(FWK::GAppColor::Add("cBtnFace")));
  m_logo.o_UpdateRectInterne();  // the picture fills the control
  return TRUE;
}

// Returns true when the opener started and leaves result untouched then. On failure result holds 2
// for a missing file, 31 for a missing opener, or another nonzero code. Web addresses pass
// mustExist as false because they are no paths on disk.
bool CHelp::Open(const std::string& target, bool mustExist, int& result) {
  if (mustExist && !KxPosixPathExists(target)) {
    result = 2;  // the file is missing
    return false;
  }
  unsigned code = 0;
  // One argument to the opener, never a shell.
  if (StartBrowser(m_opener, target, &code)) return true;
  // A failure that reports code 0 becomes 1, so result is never 0 after a failure; a code of 5
  // stays 5.
  result = code == 2 ? 31 : static_cast<int>(code ? code : 1);  // no opener: no application associated
  return false;
}

void CHelp::ReportOpenFailure(int result, const std::string& target) {
  // The accented letter is one byte, and the literal is split after it because the following "e"
  // would otherwise be read as part of the hexadecimal escape.
  const char* format = result == 2    ? "fichier d'aide '%s' introuvable"
                       : result == 31 ? "aucune application associ\xe9" "e au fichier d'aide '%s'"
                                      : "impossible d'afficher le fichier d'aide '%s'";
  std::string text = format;
  // Each of the three formats contains the placeholder, so find succeeds. Plain replacement also
  // leaves percent signs in the target as they are.
  text.replace(text.find("%s"), 2, target);
  kxdlg::Message(this, Tr("Error: ") + text);
}

void CHelp::OpenHelpDocument(const std::string& fileName) {
  // With the folder "/opt/help", the language "EN" and the file "a.pdf" this gives
  // "/opt/help/EN/a.pdf".
  const std::string path = m_helpFolder + "/" + DialogsLanguageCode() + "/" + fileName;
  int result = 0;
  if (!Open(path, true, result)) ReportOpenFailure(result, path);
  // Closes the help dialog whether or not the document opened; OnLogo, in contrast, leaves it
  // open.
  EndDialog(IDOK);
}

void CHelp::OnLogo() {
  int result = 0;
  if (!Open(m_webSite, false, result)) ReportOpenFailure(result, m_webSite);
}

void CHelp::OnInformation() {
  m_showLegal = true;
  EndDialog(IDOK);
}
