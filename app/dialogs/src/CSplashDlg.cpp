// The splash screen.
#include <dialogs/CSplashDlg.h>

#include <corekit/CRessourcesManagement.h>
#include <dialogs/DialogIds.h>
#include <imagebank/CGIconBitmap.h>

#include "DialogSupport.h"

#include <win32/posixcalls.h>

#include <cstdlib>

namespace {
constexpr UINT_PTR kTimerId = 1;
constexpr DWORD kClickGuardMs = 300;  // a click this soon after showing is ignored

// Only the low 8 bits of the number are kept, so the result fits a colour byte: "300" gives 44 and
// "-1" gives 255. An empty text or one that is no number counts as 0.
int Component(const std::string& text) { return text.empty() ? 0 : std::atoi(text.c_str()) & 0xFF; }
}  // namespace

BEGIN_MESSAGE_MAP(CSplashDlg, CDialog)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CSplashDlg::CSplashDlg(CWnd* parent) : CDialog(IDD_SPLASH, parent) {}

CSplashDlg::~CSplashDlg() = default;

// Milliseconds since the system started, used for both m_shownAt and m_lastClick so that the two
// can be subtracted.
DWORD CSplashDlg::Ticks() const { return ::GetTickCount(); }

BOOL CSplashDlg::Create(CWnd* parent) {
  // Stays in scope until the dialog is created. CDialog::Create runs OnInitDialog before it
  // returns, so m_folder has to be set before this call.
  kxdlg::LibraryResources resources;
  return CDialog::Create(IDD_SPLASH, parent);
}

BOOL CSplashDlg::OnInitDialog() {
  const std::string path = m_folder + "/splash.xml";
  // A splash.xml already in the folder is used as it stands; the built-in one is written out only
  // when there is none.
  bool ready = KxPosixPathExists(path);
  if (!ready) {
    kxdlg::LibraryResources resources;
    ready = VARN_Utils::CRessourcesManagement::GenerateFileFromRessource(path.c_str(), IDR_SPLASH_XML, "XML");
  }
  // Composing needs the texts, colours and size that loading stores. If either step before it
  // fails, the dialog still opens, without a composed picture.
  if (ready && LoadSplashFile(path)) ComposeBitmap();
  return CDialog::OnInitDialog();
}

// Each LoopElements call hands the matching elements to one handler, with the attributes in the
// order of the name array. Missing elements are no failure: false means only that the document or
// its root could not be had.
bool CSplashDlg::LoadSplashFile(const std::string& path) {
  XML::CGXML document;
  if (!document.Load(path.c_str(), false)) return false;
  XML::DOMNode* root = document.GetRootNode("root");
  if (!root) return false;
  std::string colour[3] = {"colorR", "colorG", "colorB"};
  XML::TSpecificFunctor<CSplashDlg> background(this, &CSplashDlg::OnBackground);
  // Has to come before the size: OnSize clears the new picture to m_background, so a colour read
  // later would not reach it.
  XML::CGXML::LoopElements(&background, root, "splash\\backgroundColor", colour, 3, nullptr, false, false, false);
  std::string size[2] = {"width", "height"};
  XML::TSpecificFunctor<CSplashDlg> sizeFn(this, &CSplashDlg::OnSize);
  XML::CGXML::LoopElements(&sizeFn, root, "splash\\size", size, 2, nullptr, false, false, false);
  XML::TSpecificFunctor<CSplashDlg> title(this, &CSplashDlg::OnTitle);
  XML::CGXML::LoopElements(&title, root, "splash\\title", nullptr, 0, nullptr, false, false, false);
  XML::TSpecificFunctor<CSplashDlg> message(this, &CSplashDlg::OnMessage);
  XML::CGXML::LoopElements(&message, root, "splash\\message", nullptr, 0, nullptr, false, false, false);
  XML::TSpecificFunctor<CSplashDlg> timer(this, &CSplashDlg::OnTimerElement);
  XML::CGXML::LoopElements(&timer, root, "splash\\timer", nullptr, 0, nullptr, false, false, false);
  return true;
}

bool CSplashDlg::OnBackground(XML::DOMNode*, std::string, std::string, std::string* a, void*) {
  m_background = RGB(Component(a[0]), Component(a[1]), Component(a[2]));
  return true;
}

bool CSplashDlg::OnSize(XML::DOMNode*, std::string, std::string, std::string* a, void*) {
  // Every refusal comes before m_width and m_height are set, so these two change only once the
  // picture has really been allocated.
  if (a[0].empty() || a[1].empty()) return false;
  const int width = std::atoi(a[0].c_str()), height = std::atoi(a[1].c_str());
  if (width <= 0 || height <= 0) return false;
  // Allocated and cleared to the background: the picture's background is its grey level.
  if (!m_picture.SetSize(width, height, 24, false, 0, 0)) return false;
  m_picture.SetBackgroundColor(GetRValue(m_background), GetGValue(m_background), GetBValue(m_background));
  m_picture.Clear();
  m_width = width;
  m_height = height;
  return true;
}

bool CSplashDlg::OnTitle(XML::DOMNode* node, std::string, std::string, std::string*, void*) {
  std::string font[5] = {"face", "size", "colorR", "colorG", "colorB"};
  XML::TSpecificFunctor<CSplashDlg> fontFn(this, &CSplashDlg::OnFont);
  // The address of m_title travels through the loop to OnFont and OnText as their target. This
  // lets the title and the message share both handlers.
  XML::CGXML::LoopElements(&fontFn, node, "font", font, 5, &m_title, false, false, false);
  XML::TSpecificFunctor<CSplashDlg> textFn(this, &CSplashDlg::OnText);
  XML::CGXML::LoopElements(&textFn, node, "text", nullptr, 0, &m_title, false, false, false);
  return true;
}

bool CSplashDlg::OnMessage(XML::DOMNode* node, std::string, std::string, std::string*, void*) {
  std::string font[5] = {"face", "size", "colorR", "colorG", "colorB"};
  XML::TSpecificFunctor<CSplashDlg> fontFn(this, &CSplashDlg::OnFont);
  XML::CGXML::LoopElements(&fontFn, node, "font", font, 5, &m_message, false, false, false);
  XML::TSpecificFunctor<CSplashDlg> textFn(this, &CSplashDlg::OnText);
  XML::CGXML::LoopElements(&textFn, node, "text", nullptr, 0, &m_message, false, false, false);
  return true;
}

bool CSplashDlg::OnFont(XML::DOMNode*, std::string, std::string, std::string* a, void* target) {
  auto* style = static_cast<TextStyle*>(target);
  style->face = a[0];
  // A missing size becomes 10. The value goes to CreateFont as a positive height, which means the
  // height of the character cell and not a point size.
  style->size = a[1].empty() ? 10 : std::atoi(a[1].c_str());
  style->colour = RGB(Component(a[2]), Component(a[3]), Component(a[4]));
  return true;
}

bool CSplashDlg::OnText(XML::DOMNode*, std::string, std::string text, std::string*, void* target) {
  static_cast<TextStyle*>(target)->text = text;
  return true;
}

bool CSplashDlg::OnTimerElement(XML::DOMNode*, std::string, std::string text, std::string*, void*) {
  // Whole seconds, 3 when the element is empty. The range is not checked here but in ShowCentred,
  // which also catches the 0 that atoi gives for a text that is no number.
  m_displayTime = text.empty() ? 3 : std::atoi(text.c_str());
  return true;
}

void CSplashDlg::DrawTextBlock(HDC dc, const std::string& text, const std::string& face, int size, COLORREF colour,
                               int weight, RECT rect, UINT flags) {
  // Font faces hold at most 31 characters.
  const std::string cut = face.substr(0, 31);
  HFONT font = ::CreateFont(size, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, cut.c_str());
  // The previous font is kept because GDI must not be asked to delete a font still selected into a
  // device context: it is put back first, then the new one is deleted.
  HGDIOBJ old = ::SelectObject(dc, font);
  ::SetTextColor(dc, colour);
  ::DrawText(dc, text.c_str(), -1, &rect, flags);
  ::SelectObject(dc, old);
  ::DeleteObject(font);
}

// Draws the logo, both texts and the frame once into m_picture, so that OnPaint has only to copy
// it. The logo comes first because the text rectangles are computed from its size.
void CSplashDlg::ComposeBitmap() {
  HDC dc = m_picture.GetDC();
  if (!dc || m_width <= 0 || m_height <= 0) return;
  ::SetBkMode(dc, TRANSPARENT);
  // The logo, its transparent colour left out.
  {
    kxdlg::LibraryResources resources;
    CGIconBitmap logo(IDB_SPLASH_LOGO);
    m_picture.TransparentBlt(logo, 10, 10);
    m_logoWidth = logo.GetWidth();
    m_logoHeight = logo.GetHeight();
  }
  m_titleFace = m_title.face.substr(0, 31);
  // The title stands right of the logo and the message below it. With a 100 by 80 logo in a 500 by
  // 300 picture, the title gets (120, 10, 490, 90) and the message (120, 100, 490, 290).
  DrawTextBlock(dc, m_title.text, m_title.face, m_title.size, m_title.colour, 800,
                RECT{m_logoWidth + 20, 10, m_width - 10, m_logoHeight + 10}, DT_CENTER | DT_VCENTER);
  DrawTextBlock(dc, m_message.text, m_message.face, m_message.size, m_message.colour, 400,
                RECT{m_logoWidth + 20, m_logoHeight + 20, m_width - 10, m_height - 10}, DT_VCENTER);
  HPEN pen = ::CreatePen(PS_SOLID, 3, RGB(5, 101, 182));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  // Rectangle fills its inside with the current brush; the null brush keeps it from painting over
  // the logo and texts.
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, 2, 2, m_width - 2, m_height - 2);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
}

void CSplashDlg::ShowCentred(int x, int y) {
  // The point given is the centre: x = 800 with a width of 400 puts the left edge at 600.
  SetWindowPos(nullptr, x - m_width / 2, y - m_height / 2, m_width, m_height, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOW);
  // Times outside 1 to 30 seconds are replaced, not clamped: 45 becomes 2, not 30.
  if (m_displayTime < 1 || m_displayTime > 30) m_displayTime = 2;
  m_timer = SetTimer(kTimerId, static_cast<UINT>(m_displayTime * 1000), nullptr);
  m_shownAt = Ticks();
}

void CSplashDlg::OnPaint() {
  // Built even when there is no picture: its BeginPaint validates the window, without which
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (m_width > 0 && m_height > 0) m_picture.Draw(dc.GetSafeHdc(), 0, 0);
}

void CSplashDlg::OnTimer(UINT_PTR) {
  // A window timer repeats until it is killed. The window is only hidden, so ShowCentred can show
  // it again and start a new timer.
  KillTimer(kTimerId);
  ShowWindow(SW_HIDE);
}

void CSplashDlg::OnLButtonDown(UINT, CPoint) {
  // The click is recorded even when it is then ignored. Shown at 10000, a click at 10299 does
  // nothing and one at 10300 hides the window.
  m_lastClick = Ticks();
  if (m_lastClick - m_shownAt < kClickGuardMs) return;
  KillTimer(kTimerId);
  ShowWindow(SW_HIDE);
}
