/*
 * Draws owner-drawn toolbar buttons and shows their tooltips. A button is configured from XML,
 * given a cell rectangle by its toolbar, and then created together with a hidden tooltip window.
 * Mouse, focus and check messages only change flags such as hovered, enabled and lock-push;
 * DrawItem turns these into one paint state, composes the face through a stage pipeline built at
 * the first paint, and draws the inner text on top. Composed faces go into a process-wide cache
 * shared by the buttons, so a pipeline runs only when no matching face is kept. The tooltip works
 * on its own timer, which the button starts when the pointer enters and stops when it leaves,
 * presses or loses focus.
 */
#include <widgetkit/ZRMFC_VARNButton.h>

#include <widgetkit/ZRMFC_ButtonStage.h>
#include <widgetkit/ZRMFC_CContainer.h>
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_ConfigIDTagXML.h>
#include <widgetkit/ZRMFC_ConfigLangTagXml.h>
#include <widgetkit/ZRMFC_GAFactory.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_ZoomPan.h>
#include <win32/monitors.h>

#include "../toolbar/XmlLookup.h"
#include "ToolbarWnd.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

using namespace zrmfc_xml;
using namespace zrmfc_wnd;

// Runs the pipeline into a memory raster instead of a device context and returns width * height
// pixels, or an empty vector for a size that is not positive. The raster description and the
// graphics factory are locals, so both are detached from the stages before returning; a pointer
// left behind would dangle at the next render.
std::vector<uint32_t> zrmfc_wnd::ZRMFC_RenderPixels(RPL_Pipeline& pipeline, RPL_GE* ge, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // The blit stage copies the composed rows into the pipeline's 32-bit output raster.
  TI_Raster description;
  description.width = width;
  description.height = height;
  description.bitsPerPixel = 32;
  description.interleaved = true;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  description.data = pixels.data();
  // The vector owns the memory, so the raster must not free it.
  description.ownsData = false;
  pipeline.SetOutputDC(nullptr);
  pipeline.SetOutputRaster(&description, 0, 0);
  // The output raster is new at each call, so the blit stage has to run again even when the stages
  // before it have nothing new to compute.
  pipeline.Invalidate(RPL_TYPE_BLT);
  ZRMFC_GAFactory factory;
  if (ge) ge->SetGraphics(&factory);
  pipeline.Render(false);
  if (ge) ge->SetGraphics(nullptr);
  pipeline.SetOutputRaster(nullptr);  // the rows go with this call
  return pixels;
}

void zrmfc_wnd::ZRMFC_DrawPixels(CDC* dc, const std::vector<uint32_t>& pixels, int width, int height) {
  // The blit call reads as many rows as the header announces, so a buffer of another size is
  // refused rather than read past its end. This also makes the empty result of ZRMFC_RenderPixels
  // draw nothing.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // the blit leaves the rows bottom-up, as a DIB holds them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  ::SetDIBitsToDevice(dc->GetSafeHdc(), 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
}

void zrmfc_wnd::ZRMFC_RenderToDC(RPL_Pipeline& pipeline, RPL_GE* ge, CDC* dc, int width, int height) {
  ZRMFC_DrawPixels(dc, ZRMFC_RenderPixels(pipeline, ge, width, height), width, height);
}

namespace {

// A face as it is kept and drawn: the rendered rows at 24 bits (blue, green, red; bottom-up,
// each padded to 4 bytes, as a DIB holds them). The render's fourth byte is never drawn:
// a quarter less for each kept face.
std::vector<uint8_t> FaceRows(const std::vector<uint32_t>& pixels, int width, int height) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return {};
  // Rounds the row up to a multiple of 4 bytes: a width of 33 needs 99 bytes, and (99 + 3) with
  // the low two bits cleared gives 100. A width of 32 needs 96 and stays at 96.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> rows(stride * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* d = rows.data() + stride * static_cast<size_t>(y);
    const uint32_t* s = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      // The lowest byte of the pixel is blue, so 0xFF102030 is stored as 0x30, 0x20, 0x10 and the
      // top byte is dropped.
      d[3 * x] = static_cast<uint8_t>(s[x] & 0xFF);
      d[3 * x + 1] = static_cast<uint8_t>((s[x] >> 8) & 0xFF);
      d[3 * x + 2] = static_cast<uint8_t>((s[x] >> 16) & 0xFF);
    }
  }
  return rows;
}

void DrawFaceRows(CDC* dc, const std::vector<uint8_t>& rows, int width, int height) {
  // Must stay the same formula as in FaceRows; otherwise the size test below refuses every face
  // whose stride differs, and nothing is drawn.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  if (width <= 0 || height <= 0 || rows.size() != stride * static_cast<size_t>(height)) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  ::SetDIBitsToDevice(dc->GetSafeHdc(), 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), rows.data(), &info, DIB_RGB_COLORS);
}

// The faces of the buttons composed for the process, by what each is made of and its size:
// a face is the same for every frame's toolbar that shows that picture in that state, and
// its composition (the picture blended over its state's background, greyed, faded, scaled
// to the button) was about a fifth of a workspace's opening, paid again at every opening.
// A few hundred faces of about 5 KiB (24-bit rows); past the bound the kept faces are dropped.
class KeptFaces {
 public:
  static KeptFaces& Instance() {
    static auto* faces = new KeptFaces;  // buttons may paint after static destructors
    return *faces;
  }
  // Copies the rows out while the lock is held, so the caller can draw them after another thread
  // has emptied the map.
  bool Find(const std::vector<std::uintptr_t>& key, std::vector<uint8_t>& rows) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_faces.find(key);
    if (found == m_faces.end()) return false;
    rows = found->second;
    return true;
  }
  void Keep(std::vector<std::uintptr_t> key, const std::vector<uint8_t>& rows) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Makes room before inserting, by dropping everything at once rather than the oldest faces.
    // For scale, a 42 by 42 face has a stride of 128 and takes 5376 bytes of the 4 MiB bound.
    if (m_bytes + rows.size() > kBoundBytes) {
      m_faces.clear();
      m_bytes = 0;
    }
    // If the key is already there, for instance because two threads composed the same face, the
    // first copy stays and the byte count must not grow. Only row bytes are counted, not the keys.
    if (m_faces.emplace(std::move(key), rows).second) m_bytes += rows.size();
  }

 private:
  static constexpr size_t kBoundBytes = size_t{4} << 20;
  std::mutex m_lock;
  std::map<std::vector<std::uintptr_t>, std::vector<uint8_t>> m_faces;
  size_t m_bytes = 0;
};

}  // namespace

// Overwrites only what the entry supplies: without an entry or a ToolTip element the arguments
// keep the caller's values, and an empty FontName does not replace the current one.
void zrmfc_wnd::ReadTooltip(XML::DOMNode* entry, std::wstring& text, std::string& fontName, int& fontSize) {
  if (!entry) return;
  if (XML::DOMElement* tooltip = FirstInSubtree(entry, "ToolTip")) {
    ReadWide(tooltip, text);
    std::string face;
    if (ReadText(tooltip, "FontName", face) && !face.empty()) fontName = face;
    ReadInt(tooltip, "FontSize", fontSize);
  }
}

// ---- ZRMFC_CVarnToolTip ------------------------------------------------------------

IMPLEMENT_DYNAMIC(ZRMFC_CVarnToolTip, CWnd)

BEGIN_MESSAGE_MAP(ZRMFC_CVarnToolTip, CWnd)
  ON_WM_PAINT()
  ON_WM_TIMER()
END_MESSAGE_MAP()

ZRMFC_CVarnToolTip::ZRMFC_CVarnToolTip()
    : m_rect{0, 0, 0, 0},
      m_current{-1, -1},
      m_previous{-2, -2},
      m_shownAt{-3, -3},
      m_stillTicks(0),
      m_shown(false),
      m_shownTicks(0),
      m_timer(-1),
      m_fontHeight(12),
      m_fontName("Arial") {}

ZRMFC_CVarnToolTip::~ZRMFC_CVarnToolTip() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// Can be called again: once the window exists, only the text changes. The text is set first
// because that gives m_rect its size for the creation. The popup is made without WS_VISIBLE, so it
// stays hidden until OnTimer shows it, and disabled, so it takes no mouse input.
BOOL ZRMFC_CVarnToolTip::o_Create(CWnd* control, const std::wstring& text) {
  o_SetText(text);
  if (m_hWnd) return TRUE;
  LPCSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
  return CreateEx(0, windowClass, "Tooltip", WS_POPUP | WS_DISABLED, m_rect, control, 0);
}

void ZRMFC_CVarnToolTip::o_SetText(const std::wstring& text) {
  m_text = text;
  o_UpdateSize();
  if (m_hWnd) Invalidate(FALSE);
}

// Measures the text with the current font and keeps the top left corner. The margin leaves room
// for the text drawn at (1, 1): an extent of 80 by 15 gives a rectangle of 83 by 16. An empty text
// leaves the previous rectangle. The window itself takes the new size when OnTimer next places it.
void ZRMFC_CVarnToolTip::o_UpdateSize() {
  if (m_text.empty()) return;
  const SIZE size = ZRMFC_GetTextExtent(m_text, m_fontHeight, ZRMFC_ToWide(m_fontName));
  m_rect.right = m_rect.left + size.cx + 3;
  m_rect.bottom = m_rect.top + size.cy + 1;
}

// Begins a new waiting period. Clearing m_shown here matters because o_Hide leaves it set; the
// tick count of a tooltip shown earlier must not run on into this period.
void ZRMFC_CVarnToolTip::o_StartTimer() {
  if (!m_hWnd) return;
  m_timer = static_cast<int32_t>(SetTimer(kTimerId, kPeriodMs));
  m_shown = false;
  m_shownTicks = 0;
}

// Records the pointer for the stillness test in OnTimer. Once the tooltip has been shown, a cursor
// that is no longer where it was at that moment hides it.
void ZRMFC_CVarnToolTip::o_MovePoint(int x, int y) {
  m_current = POINT{x, y};
  if (!m_shown) return;
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  // Compares real cursor positions, since a mouse move message can arrive without the cursor
  // having moved, and such a message should not hide the tooltip.
  if (cursor.x != m_shownAt.x || cursor.y != m_shownAt.y) o_Hide();
}

// Also stops the timer, so the tooltip cannot come back until o_StartTimer is called again. It may
// be called when no timer runs or no window exists; -1 marks the absence of a timer.
void ZRMFC_CVarnToolTip::o_Hide() {
  m_shownTicks = 0;
  if (m_timer != -1) {
    if (m_hWnd) KillTimer(kTimerId);
    m_timer = -1;
  }
  if (m_hWnd) ShowWindow(SW_HIDE);
}

void ZRMFC_CVarnToolTip::OnPaint() {
  CPaintDC dc(this);
  // A positive height: the font's cell height.
  CFont font;
  font.CreateFont(m_fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, m_fontName.c_str());
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  CFont* old = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  const std::string narrow = ZRMFC_ToNarrow(m_text);
  dc.TextOut(1, 1, narrow.c_str(), static_cast<int>(narrow.size()));
  dc.SelectObject(old);
}

// Counts ticks in which the pointer has not moved and shows the tooltip at the tenth in a row. The
// first tick after a move resets the count, so the tooltip appears at the eleventh tick after the
// last move.
void ZRMFC_CVarnToolTip::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTimerId) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  if (m_shown) ++m_shownTicks;
  if (m_current.x == m_previous.x && m_current.y == m_previous.y)
    ++m_stillTicks;
  else
    m_stillTicks = 0;
  if (m_stillTicks >= 10) {
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    m_shownAt = cursor;
    const int width = m_rect.right - m_rect.left, height = m_rect.bottom - m_rect.top;
    int x = cursor.x + 20, y = cursor.y + 20;
    MONITORINFO info{};
    info.cbSize = sizeof(MONITORINFO);
    if (::GetMonitorInfoA(::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info)) {
      // Keeps the window 2 pixels inside the monitor under the cursor. With a right edge at 1920,
      // a cursor at 1850 and a width of 100, x starts at 1870, would end at 1970, and is moved
      // back to 1818.
      if (x + width > info.rcMonitor.right - 2) x = info.rcMonitor.right - 2 - width;
      if (y + height > info.rcMonitor.bottom - 2) y = info.rcMonitor.bottom - 2 - height;
    }
    m_rect = RECT{x, y, x + width, y + height};
    SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate(TRUE);
    UpdateWindow();
    // Shown without activation, so the keyboard focus stays where the user had it.
    ShowWindow(SW_SHOWNOACTIVATE);
    m_shown = true;
    m_stillTicks = 0;
  }
  m_previous = m_current;
  // Tested last, because a still pointer reaches ten ticks again at shown ticks 10 and 20 and the
  // block above then shows the window once more; hiding has to come after it.
  if (m_shownTicks == 20) o_Hide();
}

// ---- ZRMFC_VARNButton --------------------------------------------------------------

IMPLEMENT_DYNAMIC(ZRMFC_VARNButton, CBitmapButton)

BEGIN_MESSAGE_MAP(ZRMFC_VARNButton, CBitmapButton)
  ON_WM_MOUSEMOVE()
  ON_WM_ERASEBKGND()
  ON_WM_KILLFOCUS()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_SETFOCUS()
  ON_WM_ENABLE()
  ON_MESSAGE(BM_SETCHECK, OnSetCheck)
  ON_MESSAGE(BM_GETCHECK, OnGetCheck)
END_MESSAGE_MAP()

ZRMFC_VARNButton::ZRMFC_VARNButton() : ZRMFC_VARNButton(ZRMFC_FontDesc{}) {}

// The button stage is made here rather than with the pipeline, because reading the XML and setting
// rectangles already use it before any paint. Until o_CreatePipeline runs, the button owns it.
ZRMFC_VARNButton::ZRMFC_VARNButton(const ZRMFC_FontDesc& font)
    : ZRMFC_ToolbarControl(ZRMFC_KIND_BUTTON, font),
      m_previousFocus(nullptr),
      m_bkColor(0),
      m_hasBkColor(false),
      m_textColor(0),
      m_hasTextColor(false),
      m_stage(new ZRMFC_ButtonStage),
      m_geStage(nullptr),
      m_bltStage(nullptr) {
  o_Initialize();
}

// The windows are destroyed while the members still exist, since their closing messages can reach
// handlers here that use m_tooltip. The pipeline also goes in this body because its button stage
// holds a pointer to m_rcManager.
ZRMFC_VARNButton::~ZRMFC_VARNButton() {
  m_tooltip.o_Hide();
  if (m_tooltip.m_hWnd && ::IsWindow(m_tooltip.m_hWnd)) m_tooltip.DestroyWindow();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  if (m_pipeline)
    m_pipeline.reset();  // deletes the stages, the button stage with them
  else
    delete m_stage;
}

void ZRMFC_VARNButton::o_Initialize() {
  m_rect = RECT{-10, -10, 1, 1};
  m_hovered = false;
  m_enabled = true;
  m_lockPush = false;
  m_pictureStretch = false;
  m_onglet = false;
  m_tooltipFontSize = 10;
  m_tooltipFontName = "Arial";
}

// Resets to the defaults first, so even a refused element leaves the button reset. The picture
// resources and the language texts are both looked up by m_name, which is why they come after the
// base class has read the element.
bool ZRMFC_VARNButton::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                           const ZRMFC_ConfigLangTagXml& lang) {
  o_Initialize();
  if (!IsElement(element)) return false;
  ReadBool(element, "PictureStretch", m_pictureStretch);
  ReadBool(element, "Onglet", m_onglet);
  if (!ZRMFC_ControlBase::o_bSerializeFromXml(element, ids, "ButtonsID", "Button")) return false;
  XML::DOMNode* item = ids.o_GetNode("ButtonsID", "Button", m_name);
  if (!item) return false;
  if (NEWBUTTON) m_rcManager.o_bSerializeFromXml(item);
  o_UpdateLanguageXml(lang);
  if (NEWBUTTON) m_stage->SetModeOnglet(m_onglet);
  return true;
}

// Replaces only the texts found for this button's name, so a language without an entry keeps the
// current ones. The tooltip is refreshed in either case, after the font update it is measured
// with.
bool ZRMFC_VARNButton::o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) {
  if (XML::DOMNode* entry = lang.o_GetNode("ButtonLang", "Button", m_name)) {
    std::wstring text;
    if (ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(entry, "ToolTip", text)) m_tooltipText = text;
    text.clear();
    if (ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(entry, "InnerText", text)) m_innerText = text;
  }
  o_UpdateFont();
  m_tooltip.o_SetText(m_tooltipText);
  return true;
}

// Refuses an empty rectangle or a null parent. The button is registered with the toolbar under its
// id only once its window and tooltip exist; a section control is added besides, if the toolbar is
// a sectioned one.
bool ZRMFC_VARNButton::o_Create(HWND parent) {
  if (RectWidth(m_rect) <= 0 || RectHeight(m_rect) <= 0 || !parent) return false;
  CWnd* parentWnd = CWnd::FromHandle(parent);
  if (!o_Create(m_name, m_rect, parentWnd, static_cast<UINT>(m_id))) return false;
  ZRMFC_CVarnToolBar* toolbar = ToolbarFromHandle(parent);
  if (!toolbar) return false;
  toolbar->AddButtonCtrl(m_id, this);
  if (m_hasSectionControl)
    if (auto* sectioned = dynamic_cast<ZRMFC_VarnToolBarSection*>(toolbar)) sectioned->AddButtonCtrlSection(this);
  return true;
}

// BS_OWNERDRAW is what leads painting to DrawItem. The result is true only if both the button and
// its tooltip window were made.
bool ZRMFC_VARNButton::o_Create(const std::string& name, const RECT& rect, CWnd* parent, UINT id) {
  m_rect = rect;
  m_name = name;
  const BOOL made = Create(name.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, rect, parent, id);
  const BOOL tip = made && m_tooltip.o_Create(this, m_tooltipText);
  if (made) o_UpdateFont();
  o_UpdateTypeImage();
  return made && tip;
}

void ZRMFC_VARNButton::o_Show() {
  if (m_hWnd) ShowWindow(SW_SHOW);
}

void ZRMFC_VARNButton::o_Hide() {
  m_tooltip.o_Hide();
  if (m_hWnd) ShowWindow(SW_HIDE);
}

// Recomputes the place from the parent's cell grid. With PictureStretch the button fills its cell;
// otherwise its rectangle comes from fitting a 32 by 32 picture to the cell. Without a parent
// nothing changes.
void ZRMFC_VARNButton::o_UpdateDisplayRect() {
  if (!m_parent) return;
  const RECT cell = m_parent->o_GetCellRect(m_row, m_column, m_colSpan, m_rowSpan);
  m_rect = m_pictureStretch ? cell : ZRMFC_FitPicture(32, 32, cell);
  o_UpdateTypeImage();
  if (m_hWnd) {
    MoveTo(this, m_rect);
    Invalidate(TRUE);
  }
}

// Takes the window's actual size. The rectangle then starts at (0, 0) instead of at the place in
// the parent; DrawItem uses only its width and height, so drawing is not affected.
void ZRMFC_VARNButton::o_UpdateRectInterne() {
  if (m_hWnd) {
    CRect client;
    GetClientRect(&client);
    m_rect = client;
  }
  o_UpdateTypeImage();
}

void ZRMFC_VARNButton::o_UpdateTypeImage() {
  // The big picture starts at a width of 43; 42 still takes the small one. This must follow each
  // change of m_rect that should affect the picture.
  m_stage->SetTypeImage(RectWidth(m_rect) > 42 ? ZRMFC_IMAGE_BIG : ZRMFC_IMAGE_SMALL);
}

void ZRMFC_VARNButton::o_SetImageSizeAndPosition(int left, int top, int right, int bottom) {
  m_rect = RECT{left, top, right, bottom};
}

// Holds the button in its pushed look. The repaint is immediate, and an unchanged value costs
// none.
void ZRMFC_VARNButton::o_LockPush(bool lock) {
  if (m_lockPush == lock) return;
  m_lockPush = lock;
  if (m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

// Clears the hover as well, so the button does not come back highlighted when enabled again.
void ZRMFC_VARNButton::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  m_hovered = false;
  if (!enabled) m_tooltip.o_Hide();
  if (m_hWnd) Invalidate(TRUE);
}

// Changes only the button's own flag and does not call the window system, so a button disabled
// this way still receives mouse messages. It can therefore still show its tooltip, and the click
// handlers have to test m_enabled themselves.
BOOL ZRMFC_VARNButton::EnableWindow(int enable) {
  const bool was = m_enabled;
  SetEnabled(enable != 0);
  return was ? FALSE : TRUE;  // as the window system answers: whether it was disabled
}

void ZRMFC_VARNButton::OnEnable(BOOL bEnable) { SetEnabled(bEnable != 0); }

LRESULT ZRMFC_VARNButton::OnSetCheck(WPARAM wParam, LPARAM) {
  // Anything other than BST_CHECKED, BST_INDETERMINATE included, releases the button.
  o_LockPush(wParam == BST_CHECKED);
  return 0;
}

LRESULT ZRMFC_VARNButton::OnGetCheck(WPARAM, LPARAM) { return m_lockPush ? BST_CHECKED : BST_UNCHECKED; }

// The order is the priority: a disabled button looks disabled even when locked or hovered, and a
// locked one stays pushed under the pointer.
ZRMFC_eStateButton ZRMFC_VARNButton::o_GetPaintState() const {
  if (!m_enabled) return ZRMFC_STATE_DISABLED;
  if (m_lockPush) return ZRMFC_STATE_PUSHED;
  if (m_hovered) return ZRMFC_STATE_FOCUSED;
  return ZRMFC_STATE_NORMAL;
}

// One size serves the inner text and the tooltip, but o_UpdateFont keeps the tooltip at 15 or
// more: size 12 gives a tooltip height of 15, size 20 gives 20.
void ZRMFC_VARNButton::o_SetFontSize(int size) {
  m_font.size = size;
  m_tooltipFontSize = size;
  o_UpdateFont();
}

void ZRMFC_VARNButton::o_SetFontNameTooltip(const std::string& name) {
  m_tooltipFontName = name;
  o_UpdateFont();
}

void ZRMFC_VARNButton::o_UpdateFont() {
  m_tooltip.o_SetFontHeight(std::max(m_tooltipFontSize, 15));
  m_tooltip.o_UpdateSize();
  m_tooltip.o_SetFontName(m_tooltipFontName);
}

// The flag is needed because 0 is a valid colour, black, and so cannot mean that no colour was
// set.
void ZRMFC_VARNButton::o_SetBkColor(COLORREF colour) {
  m_bkColor = colour;
  m_hasBkColor = true;
}

void ZRMFC_VARNButton::o_SetTextColor(COLORREF colour) {
  m_textColor = colour;
  m_hasTextColor = true;
}

COLORREF ZRMFC_VARNButton::o_GetColor() const { return Background(m_hasBkColor, m_bkColor, *this); }

COLORREF ZRMFC_VARNButton::o_GetColorText() const { return TextColour(m_hasTextColor, m_textColor, this); }

bool ZRMFC_VARNButton::o_IsButtonNormalBlackAndWhite() const {
  ZRMFC_CVarnToolBar* toolbar = ParentToolbar(this);
  return toolbar ? toolbar->o_IsButtonNormalBlackAndWhite() : false;
}

float ZRMFC_VARNButton::o_GetButtonNormalAlpha() const {
  ZRMFC_CVarnToolBar* toolbar = ParentToolbar(this);
  // The alpha used when the button has no parent toolbar to ask.
  return toolbar ? toolbar->o_GetButtonNormalAlpha() : 0.8f;
}

// Makes the tooltip window on demand if the button has a window. The returned pointer is never
// null, but without a button window the tooltip has none either.
ZRMFC_CVarnToolTip* ZRMFC_VARNButton::GetTooltip() {
  if (!m_tooltip.m_hWnd && m_hWnd) m_tooltip.o_Create(this, m_tooltipText);
  return &m_tooltip;
}

// ---- mouse and focus

void ZRMFC_VARNButton::OnMouseMove(UINT nFlags, CPoint point) {
  CPoint screen = point;
  ClientToScreen(&screen);
  // Capture marks the hover: the first move takes it, and from then on moves outside the button
  // arrive here too, which is how leaving is noticed. Giving up the capture elsewhere makes the
  // next move count as a new entry and restart the tooltip timer.
  if (::GetCapture() != m_hWnd) {
    SetCapture();
    GetTooltip()->o_StartTimer();
    m_tooltip.o_MovePoint(screen.x, screen.y);
    m_hovered = true;
    Invalidate(TRUE);
    UpdateWindow();
  } else {
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) {
      m_tooltip.o_MovePoint(screen.x, screen.y);
    } else {
      ::ReleaseCapture();
      m_hovered = false;
      m_tooltip.o_Hide();
      Invalidate(TRUE);
      UpdateWindow();
    }
  }
  CBitmapButton::OnMouseMove(nFlags, point);
}

// Reports the background as erased, since DrawItem covers it with the face; erasing first would
// flicker.
BOOL ZRMFC_VARNButton::OnEraseBkgnd(CDC*) { return TRUE; }

// Gives up the hover capture before the base class handles the press. The section control is
// applied before that handling, and neither happens for a disabled button.
void ZRMFC_VARNButton::OnLButtonDown(UINT nFlags, CPoint point) {
  ::ReleaseCapture();
  m_tooltip.o_Hide();
  if (!m_enabled) return;
  o_ApplySectionControl();
  CBitmapButton::OnLButtonDown(nFlags, point);
}

void ZRMFC_VARNButton::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_enabled) CBitmapButton::OnLButtonUp(nFlags, point);
  // After the base class has handled the release, the focus goes back to the window that had it
  // before the button. The handle is checked because that window may have been destroyed in the
  // meantime.
  if (m_hWnd && ::GetFocus() == m_hWnd && m_previousFocus && ::IsWindow(m_previousFocus)) {
    ::SetFocus(m_previousFocus);
    m_previousFocus = nullptr;
  }
}

// Remembers who loses the focus, for OnLButtonUp to give it back; null when no window of this kind
// is reported.
void ZRMFC_VARNButton::OnSetFocus(CWnd* pOldWnd) {
  m_previousFocus = pOldWnd ? pOldWnd->m_hWnd : nullptr;
  CBitmapButton::OnSetFocus(pOldWnd);
}

void ZRMFC_VARNButton::OnKillFocus(CWnd* pNewWnd) {
  CBitmapButton::OnKillFocus(pNewWnd);
  m_hovered = false;
  m_tooltip.o_Hide();
}

// ---- painting

void ZRMFC_VARNButton::o_CreatePipeline() {
  // From here on the pipeline deletes the stages, m_stage among them, and the destructor relies on
  // m_pipeline to tell which case holds. The picture passes from the button stage through zoom and
  // graphic elements to the blit. Alpha, black-and-white and background colour are read once, at
  // the first paint.
  m_pipeline = std::make_unique<RPL_Pipeline>();
  m_stage->SetStateButton(ZRMFC_STATE_NORMAL);
  m_stage->SetButtonNormalBlackAndWhite(o_IsButtonNormalBlackAndWhite());
  m_stage->SetButtonNormalAlpha(o_GetButtonNormalAlpha());
  m_stage->SetRcManager(&m_rcManager);
  m_stage->SetColor(o_GetColor());
  auto* zoom = new RPL_ZoomPan(m_stage);
  zoom->GetZoomParams()->SetStretchToOutput(true);
  m_geStage = new RPL_GE(zoom);
  m_bltStage = new RPL_Blt(m_geStage);
  m_pipeline->AddAllPreviousStages(m_bltStage, nullptr);
}

void ZRMFC_VARNButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (!m_pipeline) o_CreatePipeline();
  m_stage->SetStateButton(o_GetPaintState());
  CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
  const int width = RectWidth(m_rect), height = RectHeight(m_rect);
  // A face already composed for a button of the same picture, state and size is drawn as
  // it was kept; the button's graphic elements stage holds no element, so the face is the
  // composition's alone.
  std::vector<std::uintptr_t> key = m_stage->FaceKey();
  // The size belongs to the key because the kept rows are already scaled: the same picture at 32
  // by 32 and at 48 by 48 makes two faces.
  if (!key.empty()) key.insert(key.end(), {static_cast<std::uintptr_t>(width), static_cast<std::uintptr_t>(height)});
  std::vector<uint8_t> face;
  // An empty key means the face cannot be identified, so it is composed at each paint and not
  // kept.
  if (key.empty() || !KeptFaces::Instance().Find(key, face)) {
    face = FaceRows(ZRMFC_RenderPixels(*m_pipeline, m_geStage, width, height), width, height);
    if (!key.empty() && !face.empty()) KeptFaces::Instance().Keep(std::move(key), face);
    // The composed picture, its zoomed copy and the element stage's canvas are not kept by
    // the button (a toolbar holds a hundred buttons or more, each would keep three rasters
    // of its size beside the kept face).
    if (RPL_Stage* zoom = m_geStage->GetInputStage(0)) zoom->Reset();
    m_stage->Reset();
    m_geStage->ReleasePixels();
  }
  DrawFaceRows(dc, face, width, height);
  // The inner text, centred on the face: the text colour while enabled, halved when not.
  if (!m_innerText.empty()) {
    // The text is drawn at each paint and is not part of the kept face, so buttons with the same
    // picture but different texts can share one.
    COLORREF colour = o_GetColorText();
    // Halves each channel: RGB(200, 100, 51) becomes RGB(100, 50, 25). Black stays black.
    if (!m_enabled) colour = RGB(GetRValue(colour) >> 1, GetGValue(colour) >> 1, GetBValue(colour) >> 1);
    CFont font;
    MakeFont(font, m_font.size, m_tooltipFontName);
    CFont* old = dc->SelectObject(&font);
    const int mode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(colour);
    CRect r(0, 0, width, height);
    const std::string narrow = ZRMFC_ToNarrow(m_innerText);
    dc->DrawText(narrow.c_str(), static_cast<int>(narrow.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The context belongs to the caller, so its colour, mode and font are restored; the font must
    // also be deselected before its local object is destroyed.
    dc->SetTextColor(oldColour);
    dc->SetBkMode(mode);
    dc->SelectObject(old);
  }
}
