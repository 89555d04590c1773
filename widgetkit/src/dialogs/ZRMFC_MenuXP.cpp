/*
 * Builds menus whose rows are painted by the program instead of Windows. The Append methods wrap
 * each row in a heap item that the menu owns and hand its address to Windows as owner-draw item
 * data. Windows passes that address back when a row is measured, drawn or matched to a typed key,
 * and ItemOf turns it into an item again through a process-wide registry kept under a mutex.
 * MeasureItem and DrawItem depend on the same font, icon size and button size, so a change to the
 * layout in one needs the matching change in the other. Items with image ids are painted through a
 * button stage, while the others use an icon, a check mark or text alone.
 */
#include <widgetkit/ZRMFC_MenuXP.h>

#include "SkinDraw.h"

#include <artpack/RC_ButtonDesc.h>
#include <rastercore/TI_Raster.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <unordered_set>

// ---- items ---------------------------------------------------------------------------
namespace {
// The items alive in the process: a menu's item data is taken for one of them only when
// it is listed here, never by reading memory a foreign pointer points to.
std::mutex g_itemsMutex;
// The set is a function-local static, so it exists as soon as the first item is constructed, even
// during static initialisation. It has no lock of its own: callers hold g_itemsMutex while they
// use the returned reference.
std::unordered_set<const ZRMFC_MenuXPItem*>& LiveItems() {
  static std::unordered_set<const ZRMFC_MenuXPItem*> items;
  return items;
}
}  // namespace

ZRMFC_MenuXPItem::ZRMFC_MenuXPItem()
    : m_marker(kMarker),
      m_separator(false),
      m_iconOnly(false),
      m_subMenuMark(0),
      m_colour(skin::App("cMenu")),
      m_icon(nullptr),
      m_iconSize(16),
      m_smallImageId(0),
      m_bigImageId(0),
      m_stageReady(false),
      m_stage(std::make_unique<ZRMFC_ButtonStage>()) {
  // Registration comes after the member initialisers, so an item found in the registry already has
  // its fields set. An item missing from the set would be ignored by measuring, drawing and key
  // matching.
  std::lock_guard<std::mutex> lock(g_itemsMutex);
  LiveItems().insert(this);
}

ZRMFC_MenuXPItem::~ZRMFC_MenuXPItem() {
  {
    // The entry goes first, so a lookup made from here on no longer finds this item while its
    // resources are released. The inner scope drops the lock before the icon is destroyed.
    std::lock_guard<std::mutex> lock(g_itemsMutex);
    LiveItems().erase(this);
  }
  // The item owns its icon handle, so whoever passed the icon in must not destroy it or go on
  // using it after the menu is gone.
  if (m_icon) DestroyIcon(m_icon);
  m_marker = 0;
}

ZRMFC_MenuXPText::ZRMFC_MenuXPText(const std::string& text) { m_text = text; }
ZRMFC_MenuXPSeparator::ZRMFC_MenuXPSeparator() { m_separator = true; }

// Prepares the stage for one paint. The state and colour are refreshed on every call, but image
// ids, image size and font are taken on the first call only; a different buttonSize or font passed
// later has no effect on this item.
void ZRMFC_MenuXPItem::CreatePipeline(COLORREF colour, BOOL selected, BOOL grayed, BOOL checked, int buttonSize,
                                      const FWK::GFont& font) {
  ZRMFC_eStateButton state = ZRMFC_STATE_NORMAL;
  // Later tests override earlier ones, so checked beats grayed and grayed beats selected. A row
  // that is selected, grayed and checked at once ends up as PUSHED.
  if (selected) state = ZRMFC_STATE_FOCUSED;
  if (grayed) state = ZRMFC_STATE_DISABLED;
  if (checked) state = ZRMFC_STATE_PUSHED;
  m_stage->SetStateButton(state);
  m_stage->SetColor(colour);
  if (m_stageReady) return;
  m_stageReady = true;
  m_images.SetIDRcNorm(ZRMFC_IMAGE_SMALL, m_smallImageId);
  m_images.SetIDRcNorm(ZRMFC_IMAGE_BIG, m_bigImageId);
  // The size picks the image set once: 42 still uses the small image, 43 the big one.
  m_stage->SetTypeImage(buttonSize >= 43 ? ZRMFC_IMAGE_BIG : ZRMFC_IMAGE_SMALL);
  m_stage->SetButtonNormalBlackAndWhite(false);
  m_stage->SetButtonNormalAlpha(0.8f);
  m_stage->SetRcManager(&m_images);
  m_font = font;
}

// Runs the stage, copies its raster into a temporary DIB and stretches that to the rectangle. If
// the raster is absent or not 32 bits per pixel, or the rectangle is empty, the picture is skipped
// but the caption is still drawn. CreatePipeline has to come first, because it connects the image
// manager and sets the font used here.
void ZRMFC_MenuXPItem::Render(const RECT& rect, CDC* dc) {
  m_stage->Render(false);
  TI_Raster* out = m_stage->GetOutRaster(0);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (out && out->data && out->bitsPerPixel == 32 && w > 0 && h > 0) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = out->width;
    // A negative height makes the DIB top-down, so row 0 of the raster lands on row 0 of the
    // bitmap without flipping.
    info.bmiHeader.biHeight = -out->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    if (HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)) {
      // Rows are copied one at a time because the raster has its own line length, while a 32-bit
      // DIB row is exactly width * 4 bytes. A single block copy would skew the picture whenever
      // the two differ.
      for (int y = 0; y < out->height; ++y)
        std::memcpy(static_cast<unsigned char*>(bits) + static_cast<size_t>(y) * out->width * 4,
                    static_cast<const unsigned char*>(out->data) + static_cast<size_t>(y) * out->GetLineBytes(),
                    static_cast<size_t>(out->width) * 4);
      CDC mem;
      mem.CreateCompatibleDC(dc);
      HGDIOBJ old = mem.SelectObject(dib);
      dc->SetStretchBltMode(HALFTONE);
      dc->StretchBlt(rect.left, rect.top, w, h, &mem, 0, 0, out->width, out->height, SRCCOPY);
      // GDI does not delete a bitmap that is still selected into a DC, so the old object goes back
      // before DeleteObject.
      mem.SelectObject(old);
      DeleteObject(dib);
    }
  }
  if (!m_caption.empty()) {
    // The caption over the image, centred, in the button text colour.
    CFont font;
    // The negative height asks GDI for a character height rather than a cell height, the same
    // convention SetMenuFont uses.
    font.CreateFont(-static_cast<int>(m_font.GetSize()), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, m_font.GetFaceName());
    CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(skin::App("cBtnText"));
    RECT r = rect;
    dc->DrawText(m_caption.c_str(), static_cast<int>(m_caption.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
  }
}

// ---- accelerator text ----------------------------------------------------------------
std::string CBCGKeyHelper::Format() const {
  std::string s;
  if (!m_accel) return s;
  if (m_accel->fVirt & FCONTROL) s += "Ctrl+";
  if (m_accel->fVirt & FSHIFT) s += "Shift+";
  if (m_accel->fVirt & FALT) s += "Alt+";
  if (m_accel->fVirt & FVIRTKEY) {
    char name[65] = {0};
    // GetKeyNameText expects a scan code in bits 16 and up of its argument, hence the mapping from
    // virtual key to scan code and the shift by 16. The buffer has 65 bytes for at most 64 passed
    // as the limit, so the name stays terminated.
    const UINT scan = MapVirtualKeyA(m_accel->key, 0);
    GetKeyNameTextA(static_cast<LONG>(scan << 16), name, 64);
    s += name;
  } else if (m_accel->key != 27) {
    s += static_cast<char>(m_accel->key);
  }
  return s;
}

// ---- menu ----------------------------------------------------------------------------
ZRMFC_MenuXP::ZRMFC_MenuXP()
    : m_hasFontDesc(false),
      m_sideStart(0xC00000),
      m_sideEnd(0),
      m_backBitmap(nullptr),
      m_backDC(nullptr),
      m_backOld(nullptr),
      m_style(STYLE_XP),
      m_buttonSize(0),
      m_menuBar(false) {
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof(ncm);
  // The system menu font is preferred; if the metrics can't be read, the stock GUI font stands in,
  // so m_font has a font to measure and draw with.
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
    m_font.CreateFontIndirect(&ncm.lfMenuFont);
  else
    m_font.Attach(GetStockObject(DEFAULT_GUI_FONT));
  InitializeColors();
}

ZRMFC_MenuXP::~ZRMFC_MenuXP() {
  Clear();
  for (ZRMFC_MenuXPItem* item : m_items) delete item;
  // Submenus go before DestroyMenu because Windows destroys attached popups together with their
  // parent. In the other order each submenu object would be left holding a handle that is already
  // dead.
  for (ZRMFC_MenuXP* sub : m_subMenus) delete sub;
  DestroyMenu();
}

void ZRMFC_MenuXP::InitializeColors() {
  m_selectedBar = skin::App("cHighlight");
  m_textColour = skin::App("cMenuText");
  m_selectedText = skin::App("cHighlightText");
  m_disabledText = skin::App("cGrayText");
  m_iconArea = skin::App("cMenuIconBG");
}

// The new popup belongs to this menu and is deleted with it, so callers must not delete it. It
// takes over the button size and font as they are now; later changes to the parent do not reach
// it. It shows up only once it is attached, for instance with AppendPopup.
ZRMFC_MenuXP* ZRMFC_MenuXP::CreateSubMenu() {
  auto* sub = new ZRMFC_MenuXP;
  sub->CreatePopupMenu();
  sub->m_buttonSize = m_buttonSize;
  if (m_hasFontDesc) sub->SetMenuFont(m_fontDesc);
  m_subMenus.push_back(sub);
  return sub;
}

// The item is stored before Windows is asked to add the row, so it is freed with the menu even
// when AppendMenu fails and returns FALSE. With MF_OWNERDRAW the last argument is not a string but
// the item data that later comes back in the measure and draw structures.
BOOL ZRMFC_MenuXP::AppendItem(UINT flags, UINT_PTR id, ZRMFC_MenuXPItem* item) {
  m_items.push_back(item);
  return CMenu::AppendMenu(flags | MF_OWNERDRAW, id, reinterpret_cast<LPCSTR>(item));
}

BOOL ZRMFC_MenuXP::AppendMenuString(UINT flags, UINT id, const std::string& text, int smallId, int bigId,
                                    const ACCEL* accel) {
  auto* item = new ZRMFC_MenuXPText(text);
  item->m_smallImageId = smallId;
  item->m_bigImageId = bigId;
  const std::string keys = CBCGKeyHelper(accel).Format();
  // The tab separates label from shortcut: "&Open" with Ctrl+O is stored as one string, which
  // DrawMenuText splits again at the first tab to align the shortcut right.
  if (!keys.empty()) item->m_text += "\t" + keys;
  return AppendItem(flags, id, item);
}

BOOL ZRMFC_MenuXP::AppendMenuString(UINT flags, UINT id, COLORREF colour, const std::string& text, int smallId,
                                    int bigId, const ACCEL* accel) {
  auto* item = new ZRMFC_MenuXPText(text);
  item->m_colour = colour;
  item->m_smallImageId = smallId;
  item->m_bigImageId = bigId;
  const std::string keys = CBCGKeyHelper(accel).Format();
  if (!keys.empty()) item->m_text += "\t" + keys;
  return AppendItem(flags, id, item);
}

// Ownership of the icon passes to the item, whose destructor destroys it. In DrawItem the icon
// takes precedence over stage images and over the check mark.
BOOL ZRMFC_MenuXP::AppendMenuHiconString(UINT flags, UINT id, COLORREF colour, const std::string& text, HICON icon,
                                         const ACCEL* accel) {
  auto* item = new ZRMFC_MenuXPText(text);
  item->m_colour = colour;
  item->m_icon = icon;
  const std::string keys = CBCGKeyHelper(accel).Format();
  if (!keys.empty()) item->m_text += "\t" + keys;
  return AppendItem(flags, id, item);
}

// A button without a name adds no row and gives FALSE. The tooltip becomes the row's text, while
// the button's own text becomes the caption that Render centres over the image.
BOOL ZRMFC_MenuXP::AppendButton(UINT flags, const RC_ButtonDesc& button, const ACCEL* accel) {
  if (button.name.empty()) return FALSE;
  auto* item = new ZRMFC_MenuXPText(button.tooltip);
  item->m_caption = button.text;
  item->m_smallImageId = button.smallImageId;
  item->m_bigImageId = button.bigImageId;
  const std::string keys = CBCGKeyHelper(accel).Format();
  if (!keys.empty()) item->m_text += "\t" + keys;
  return AppendItem(flags, static_cast<UINT_PTR>(button.id), item);
}

BOOL ZRMFC_MenuXP::AppendSeparator() {
  m_items.push_back(new ZRMFC_MenuXPSeparator);
  return CMenu::AppendMenu(MF_SEPARATOR | MF_OWNERDRAW, 0, reinterpret_cast<LPCSTR>(m_items.back()));
}

BOOL ZRMFC_MenuXP::AppendPopup(UINT flags, ZRMFC_MenuXP* subMenu, const std::string& text) {
  auto* item = new ZRMFC_MenuXPText(text);
  // Makes DrawItem paint the submenu marker at the right edge, except on a menu bar.
  item->m_subMenuMark = 1;
  m_items.push_back(item);
  return CMenu::AppendMenu(flags | MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(subMenu->GetSafeHmenu()),
                           reinterpret_cast<LPCSTR>(item));
}

// Replaces the GDI font used for rows and keeps the description as well, since CreatePipeline and
// new submenus need it. It also switches the style back to STYLE_XP, so a caller wanting another
// style has to set it afterwards.
void ZRMFC_MenuXP::SetMenuFont(const FWK::GFont& font) {
  m_fontDesc = font;
  m_hasFontDesc = true;
  // The old handle must go first, as a CFont can hold only one font at a time.
  m_font.DeleteObject();
  LOGFONTA lf{};
  lf.lfHeight = -static_cast<LONG>(font.GetSize());
  // The structure starts zeroed and at most size - 1 characters are copied, so a long face name is
  // cut but stays terminated.
  std::strncpy(lf.lfFaceName, font.GetFaceName(), sizeof(lf.lfFaceName) - 1);
  m_font.CreateFontIndirect(&lf);
  m_style = STYLE_XP;
}

// The menu takes over the bitmap and deletes it on replacement or in Clear. Passing null removes
// the background, and rows are then filled with plain colours.
void ZRMFC_MenuXP::SetBackBitmap(HBITMAP bitmap) {
  if (bitmap) {
    if (!m_backDC) m_backDC = CreateCompatibleDC(nullptr);
    if (m_backBitmap) {
      // The previous bitmap has to leave the DC before it can be deleted.
      SelectObject(m_backDC, m_backOld);
      DeleteObject(m_backBitmap);
    }
    m_backBitmap = bitmap;
    m_backOld = SelectObject(m_backDC, bitmap);
  } else {
    Clear();
  }
}

// The DC is released before the bitmap, which frees the bitmap for deletion. Both handles end up
// null, so a further call, such as the one in the destructor, does nothing.
void ZRMFC_MenuXP::Clear() {
  if (m_backDC) {
    SelectObject(m_backDC, m_backOld);
    DeleteDC(m_backDC);
    m_backDC = nullptr;
  }
  if (m_backBitmap) DeleteObject(m_backBitmap);
  m_backBitmap = nullptr;
}

// Searches the direct commands first and descends into submenus only afterwards, so an id present
// on several levels resolves to the outermost menu. The result is the menu that holds the command,
// or nullptr when none does.
ZRMFC_MenuXP* ZRMFC_MenuXP::FindSubMenuFromID(UINT id) {
  const UINT count = GetMenuItemCount();
  for (UINT i = 0; i < count; ++i)
    if (!GetSubMenu(static_cast<int>(i)) && GetMenuItemID(static_cast<int>(i)) == id) return this;
  for (UINT i = 0; i < count; ++i) {
    CMenu* sub = GetSubMenu(static_cast<int>(i));
    if (!sub) continue;
    // CMenu::GetSubMenu can return a temporary wrapper, so the owned object is found by comparing
    // handles, not pointers. Popups that are not in m_subMenus are skipped.
    for (ZRMFC_MenuXP* mine : m_subMenus)
      if (mine->GetSafeHmenu() == sub->GetSafeHmenu())
        if (ZRMFC_MenuXP* found = mine->FindSubMenuFromID(id)) return found;
  }
  return nullptr;
}

bool ZRMFC_MenuXP::ManageMButtonDown(POINT screenPoint, CWnd* window) {
  if (!window) return false;
  // Both messages are sent, not posted, so they are handled before the position is tested. This
  // happens for clicks inside the client area too.
  window->SendMessage(WM_COMMAND, IDCANCEL, 0);
  window->SendMessage(WM_CANCELMODE);
  RECT client;
  window->GetClientRect(&client);
  POINT local = screenPoint;
  window->ScreenToClient(&local);
  // Only a point outside the client area is passed on, and true is returned for it even if no
  // window lies under it. Coordinates are converted for the receiving window, because
  // WM_MBUTTONDOWN carries client positions.
  if (CRect(client).PtInRect(local)) return false;
  if (CWnd* under = CWnd::WindowFromPoint(screenPoint)) {
    POINT p = screenPoint;
    under->ScreenToClient(&p);
    under->PostMessage(WM_MBUTTONDOWN, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
  }
  return true;
}

namespace {
// Only the address is looked up at first; IsMyData touches the object after the registry has
// confirmed it. Null, foreign and already destroyed items all give nullptr, which the callers
// treat as a row to leave alone.
ZRMFC_MenuXPItem* ItemOf(ULONG_PTR data) {
  auto* item = reinterpret_cast<ZRMFC_MenuXPItem*>(data);
  if (!item) return nullptr;
  {
    std::lock_guard<std::mutex> lock(g_itemsMutex);
    if (!LiveItems().count(item)) return nullptr;
  }
  return item->IsMyData() ? item : nullptr;
}
}  // namespace

// Finds rows by the letter after the first '&' in their text, ignoring case. No match returns 0, a
// single match is executed, and several matches only move the highlight. The low word of the
// result is a position in the menu, not a command id.
LRESULT ZRMFC_MenuXP::OnMenuChar(UINT nChar, UINT, CMenu* pMenu) {
  if (!pMenu) return 0;
  const UINT count = pMenu->GetMenuItemCount();
  std::vector<int> matches;
  int highlighted = -1;
  const int typed = std::toupper(static_cast<unsigned char>(nChar));
  for (UINT i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STATE;
    if (!pMenu->GetMenuItemInfo(i, &info, TRUE)) continue;
    // Read before the owner-draw test, so a highlighted row counts as the starting point even if
    // it is not one of ours.
    if (info.fState & MFS_HILITE) highlighted = static_cast<int>(i);
    if (!(info.fType & MFT_OWNERDRAW)) continue;
    ZRMFC_MenuXPItem* item = ItemOf(info.dwItemData);
    if (!item) continue;
    const size_t amp = item->m_text.find('&');
    if (amp == std::string::npos || amp + 1 >= item->m_text.size()) continue;
    if (std::toupper(static_cast<unsigned char>(item->m_text[amp + 1])) == typed) matches.push_back(static_cast<int>(i));
  }
  if (matches.empty()) return 0;
  if (matches.size() == 1) return MAKELRESULT(matches[0], MNC_EXECUTE);
  // Takes the next match below the highlight and wraps to the first. With matches at 1 and 4, a
  // highlight on 1 picks 4, and a highlight on 4 picks 1 again; with nothing highlighted the first
  // match wins.
  int pick = matches[0];
  for (int m : matches)
    if (m > highlighted) {
      pick = m;
      break;
    }
  return MAKELRESULT(pick, MNC_SELECT);
}

// Builds a table of blended colours and maps each pixel to an entry. The caller owns the returned
// bitmap and must delete it; a width or height of zero or less, or a failed allocation, gives
// nullptr.
HBITMAP ZRMFC_MenuXP::CreateGradientBMP(HDC, COLORREF a, COLORREF b, int width, int height, int type, int steps) {
  if (width <= 0 || height <= 0) return nullptr;
  const int n = std::clamp(steps, 1, 256);
  std::vector<COLORREF> colours(static_cast<size_t>(n));
  // Multiplies and divides with rounding to nearest, halves away from zero. For v = 255, num = 1,
  // den = 2 it computes (510 + 2) / 4 = 128, and -255 gives -128. A single step makes den 0, and
  // returning v then yields colour b instead of dividing by zero.
  auto mul = [](int v, int num, int den) { return den == 0 ? v : static_cast<int>((static_cast<long long>(v) * num * 2 + (num * v >= 0 ? den : -den)) / (2LL * den)); };
  for (int k = 0; k < n; ++k) {
    auto ch = [&](int ca, int cb) { return ca + mul(cb - ca, k, n - 1); };
    colours[static_cast<size_t>(k)] = RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)),
                                          ch(GetBValue(a), GetBValue(b)));
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp) return nullptr;
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int idx = 0;
      // Row 0 is the bottom one, so type 0 runs from a at the bottom to b at the top and type 2
      // from left to right. Type 1 starts with a at the bottom left; the default case has a at the
      // bottom right and b at the top left. With 256 steps, its bottom left corner gets index 128.
      switch (type) {
        case 0: idx = n * y / height; break;
        case 2: idx = n * x / width; break;
        case 1: idx = (n / 2) * y / height + (n / 2 - 1) * x / width; break;
        default: idx = (n / 2) * y / height + n / 2 + (1 - n / 2) * x / width; break;
      }
      const COLORREF c = colours[static_cast<size_t>(std::clamp(idx, 0, n - 1))];
      // COLORREF keeps red in the low byte, but a 32-bit DIB pixel keeps blue there, so the
      // channels are put together again in the other order.
      px[static_cast<size_t>(y) * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  return bmp;
}

void ZRMFC_MenuXP::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  if (mis->CtlType != ODT_MENU) return;
  ZRMFC_MenuXPItem* item = ItemOf(mis->itemData);
  if (!item) return;
  const int checkW = GetSystemMetrics(SM_CXMENUCHECK), checkH = GetSystemMetrics(SM_CYMENUCHECK);
  int width = 0;
  if (item->m_separator) {
    mis->itemHeight = static_cast<UINT>(checkH / 2);
    width = 0;
  } else {
    HDC screen = ::GetDC(nullptr);
    LOGFONTA lf{};
    m_font.GetLogFont(&lf);
    // Measured in bold because DrawTextA draws the default row in bold, which usually needs more
    // room than the normal weight. Tabs are expanded so that the width leaves a gap between label
    // and shortcut.
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(screen, bold);
    RECT r{0, 0, 0, 0};
    ::DrawText(screen, item->m_text.c_str(), static_cast<int>(item->m_text.size()), &r, DT_SINGLELINE | DT_CALCRECT | DT_EXPANDTABS);
    SelectObject(screen, old);
    DeleteObject(bold);
    ::ReleaseDC(nullptr, screen);
    // With the initial icon size of 16 a row is at least 20 high; a stage image with m_buttonSize
    // 32 raises that to 34. The extra 4 and 2 pixels go with the Deflate amounts of 2 and 1 per
    // side in DrawItem.
    int height = std::max<int>(r.bottom - r.top, item->m_iconSize + 4);
    if (item->IconVarn() && m_buttonSize != 0) height = std::max(height, m_buttonSize + 2);
    mis->itemHeight = static_cast<UINT>(height);
    if (item->m_iconOnly)
      width = height;
    else
      width = (r.right - r.left) + 17 + 2 * (item->IconVarn() ? m_buttonSize : item->m_iconSize);
  }
  // Windows adds the check mark width to owner-drawn menu items by itself, so it is taken off
  // here. A text of 80 with a 16-pixel icon needs 80 + 17 + 32 = 129, and with a check width of 15
  // the value reported is 115.
  mis->itemWidth = static_cast<UINT>(width + 1 - checkW);
}

// Paints in layers: background, icon column, button frame, picture, text, submenu marker. Each
// layer covers the one before, so the order matters. Rows whose data is not a live item are left
// untouched.
void ZRMFC_MenuXP::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (dis->CtlType != ODT_MENU) return;
  ZRMFC_MenuXPItem* item = ItemOf(dis->itemData);
  if (!item) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  const RECT rc = dis->rcItem;
  const int h = rc.bottom - rc.top;
  const BOOL selected = (dis->itemState & ODS_SELECTED) != 0;
  const BOOL grayed = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const BOOL checked = (dis->itemState & ODS_CHECKED) != 0;
  const BOOL isDefault = (dis->itemState & ODS_DEFAULT) != 0;
  if (item->m_separator) {
    DrawBackGround(dc, rc, FALSE, FALSE);
    RECT line{rc.left, rc.top + h / 2, rc.right, rc.bottom};
    DrawEdge(dc->GetSafeHdc(), &line, EDGE_ETCHED, BF_TOP);
    if (m_style == STYLE_XP) DrawIconArea(dc, RECT{rc.left, rc.top, rc.left + 4, rc.top + 4}, FALSE, FALSE, FALSE);
    return;
  }
  DrawBackGround(dc, rc, selected, grayed, item->m_colour);
  // A title of the menu bar without a picture has no icon column: its text starts at the
  // title's left (an empty square stood before every title).
  const bool iconColumn = !m_menuBar || item->m_icon || item->IconVarn();
  // The icon column is a square as wide as the row is high. In a row 22 high starting at 0 the
  // text begins at 22 + 7 = 29; on a menu bar title without a picture it begins at 7.
  RECT icon{rc.left, rc.top, rc.left + (iconColumn ? h : 0), rc.top + h};
  if (m_style == STYLE_XP && iconColumn) DrawIconArea(dc, icon, selected, grayed, checked);
  if (item->m_iconOnly) icon = rc;
  // Stage images get no frame here, since CreatePipeline already passes the checked and selected
  // states to the stage.
  if (item->m_icon || (checked && !item->IconVarn())) DrawButton(dc, icon, selected, grayed, checked, item->m_colour);
  if (item->m_icon) {
    DrawIcon(dc, skin::Deflate(icon, 2, 2), item->m_icon, selected, grayed, checked);
  } else if (item->IconVarn()) {
    item->CreatePipeline(item->m_colour, selected, grayed, checked, m_buttonSize, m_fontDesc);
    item->Render(skin::Deflate(icon, 1, 1), dc);
  } else if (checked) {
    DrawCheckMark(dc, skin::Deflate(icon, 2, 2), selected);
  }
  if (!item->m_iconOnly)
    DrawTextA(dc, RECT{rc.left + (icon.right - icon.left) + 7, rc.top, rc.right - item->m_iconSize, rc.bottom},
              item->m_text, selected, grayed, isDefault);
  if (!m_menuBar && item->m_subMenuMark) DrawSubMenuIcon(dc, rc);
}

void ZRMFC_MenuXP::OnDraw(CDC* dc) { FillRect(dc, RECT{0, 0, 10000, 10000}, RGB(255, 0, 0)); }

void ZRMFC_MenuXP::DrawBackGround(CDC* dc, RECT rect, BOOL selected, BOOL grayed, COLORREF colour) {
  // The bitmap shows through every row except a selected, enabled one, which needs the selection
  // bar. Copying from rect.top gives each row its own slice, so the picture runs on from row to
  // row.
  if (m_backBitmap && !(selected && !grayed)) {
    CDC* back = CDC::FromHandle(m_backDC);
    dc->BitBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, back, 0, rect.top, SRCCOPY);
    return;
  }
  if (!selected)
    FillRect(dc, rect, colour);
  else if (grayed)
    FillRect(dc, rect, m_style == STYLE_XP ? colour : m_selectedBar);
  else
    FillRect(dc, rect, m_selectedBar);
  if (m_style == STYLE_XP && selected && !grayed) {
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    CGdiObject* oldPen = dc->SelectStockObject(WHITE_PEN);
    dc->Rectangle(&rect);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
  }
}

void ZRMFC_MenuXP::DrawBackGround(CDC* dc, RECT rect, BOOL selected, BOOL grayed) {
  DrawBackGround(dc, rect, selected, grayed, skin::App("cMenu"));
}

void ZRMFC_MenuXP::DrawButton(CDC* dc, RECT rect, BOOL selected, BOOL grayed, BOOL checked, COLORREF colour) {
  if (m_style == STYLE_OFFICE) {
    FillRect(dc, rect, checked && !selected ? GetSysColor(COLOR_BTNHIGHLIGHT) : colour);
    if (!grayed && (selected || checked))
      DrawEdge(dc->GetSafeHdc(), &rect, checked ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else if (m_style == STYLE_XP) {
    // A selected row already has the bar behind it, so only a checked row that is neither selected
    // nor grayed gets its own framed square.
    if (checked && !selected && !grayed) DrawBackGround(dc, rect, TRUE, FALSE);
  }
}

void ZRMFC_MenuXP::DrawIcon(CDC* dc, RECT rect, HICON icon, BOOL selected, BOOL grayed, BOOL checked) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (grayed) {
    DrawEmbossed(dc, icon, rect, FALSE, FALSE);
  } else if (m_style == STYLE_XP && selected && !checked) {
    // The selected icon seems to lift: a shadow is painted first, then the icon itself one pixel
    // up and left. Reversing the two would put the shadow over the icon.
    DrawEmbossed(dc, icon, rect, FALSE, TRUE);
    DrawIconEx(dc->GetSafeHdc(), rect.left - 1, rect.top - 1, icon, w, h, 0, nullptr, DI_NORMAL);
  } else {
    DrawIconEx(dc->GetSafeHdc(), rect.left, rect.top, icon, w, h, 0, nullptr, DI_NORMAL);
  }
}

void ZRMFC_MenuXP::DrawEmbossed(CDC* dc, HICON icon, const RECT& rect, BOOL, BOOL shadow) {
  // The icon on white; its dark pixels are painted in the highlight (or shadow) colour one
  // pixel down and right, then in the shadow colour in place.
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(dc, w, h);
  CBitmap* old = mem.SelectObject(&bmp);
  // Transparent parts of the icon stay white and so fail the darkness test below, which keeps them
  // out of the result.
  mem.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
  DrawIconEx(mem.GetSafeHdc(), 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
  const COLORREF first = GetSysColor(shadow ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
  const COLORREF second = GetSysColor(COLOR_BTNSHADOW);
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const COLORREF c = mem.GetPixel(x, y);
        // The limit is a mean of 128 per channel: (100, 100, 100) sums to 300 and is painted,
        // (200, 100, 90) sums to 390 and is skipped. Both passes read the memory copy, so the
        // first pass does not affect what the second one sees.
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 128) continue;
        if (pass == 0)
          dc->SetPixel(rect.left + x + 1, rect.top + y + 1, first);
        else
          dc->SetPixel(rect.left + x, rect.top + y, second);
      }
  mem.SelectObject(old);
}

void ZRMFC_MenuXP::DrawSubMenuIcon(CDC* dc, RECT rect) {
  FillRect(dc, RECT{rect.right - 20, rect.top, rect.right, rect.bottom}, RGB(100, 100, 100));
}

void ZRMFC_MenuXP::DrawSideBar(CDC* dc, RECT rect, HICON, const std::string& title) {
  const int w = rect.right - rect.left + 3, h = rect.bottom - rect.top;
  // Type 0 puts m_sideStart at the bottom and m_sideEnd at the top. If no bitmap can be made, the
  // title is still written.
  if (HBITMAP g = CreateGradientBMP(dc->GetSafeHdc(), m_sideStart, m_sideEnd, w, h, 0, 256)) {
    CDC mem;
    mem.CreateCompatibleDC(dc);
    HGDIOBJ old = mem.SelectObject(g);
    dc->BitBlt(rect.left, rect.top, w, h, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
    DeleteObject(g);
  }
  CFont font;
  // Angles are in tenths of a degree, so 900 turns the text by 90 degrees and it climbs from the
  // bottom left corner.
  font.CreateFont(16, 0, 900, 900, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, FF_SWISS, "Arial");
  CFont* old = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(255, 255, 255));
  dc->TextOut(rect.left + 2, rect.bottom - 4, title.c_str(), static_cast<int>(title.size()));
  dc->SelectObject(old);
}

void ZRMFC_MenuXP::DrawTextA(CDC* dc, RECT rect, const std::string& text, BOOL selected, BOOL grayed, BOOL bold) {
  CFont boldFont;
  CFont* font = &m_font;
  if (bold) {
    LOGFONTA lf{};
    m_font.GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    boldFont.CreateFontIndirect(&lf);
    font = &boldFont;
  }
  CFont* old = dc->SelectObject(font);
  dc->SetBkMode(TRANSPARENT);
  if (grayed) {
    if (!selected || m_style == STYLE_XP)
      DrawMenuText(*dc, RECT{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1}, text, m_disabledText);
    DrawMenuText(*dc, rect, text, m_disabledText);
  } else {
    DrawMenuText(*dc, rect, text, selected ? m_selectedText : m_textColour);
  }
  // The bold font is a local object, so it must leave the DC before it is destroyed at the end of
  // the method.
  dc->SelectObject(old);
}

void ZRMFC_MenuXP::DrawCheckMark(CDC* dc, RECT rect, BOOL) {
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, m_selectedText);
  CPen* old = dc->SelectObject(&pen);
  // Centres an 8-pixel mark and draws it three times, one pixel lower each time, for a thick
  // stroke. In a rectangle from 0 to 18 both x and y are 5, and the first stroke goes (5, 8), (7,
  // 10), (12, 5).
  const int x = (rect.left + rect.right - 8) / 2, y = (rect.top + rect.bottom - 8) / 2;
  for (int k = 0; k < 3; ++k) {
    const POINT p[3] = {{x, y + k + 3}, {x + 2, y + k + 5}, {x + 7, y + k}};
    dc->Polyline(p, 3);
  }
  dc->SelectObject(old);
}

void ZRMFC_MenuXP::DrawMenuText(CDC& dc, RECT rect, const std::string& text, COLORREF colour) {
  dc.SetTextColor(colour);
  const size_t tab = text.find('\t');
  // Without a tab, substr receives npos and returns the whole text. The '&' stays in the string
  // because DrawText turns it into an underline.
  const std::string left = text.substr(0, tab);
  RECT r = rect;
  dc.DrawText(left.c_str(), static_cast<int>(left.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (tab != std::string::npos && tab != 0) {
    const std::string right = text.substr(tab + 1);
    r = rect;
    dc.DrawText(right.c_str(), static_cast<int>(right.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }
}

void ZRMFC_MenuXP::DrawIconArea(CDC* dc, RECT rect, BOOL selected, BOOL grayed, BOOL) {
  if (m_style != STYLE_XP) return;
  // A selected, enabled row is left alone so that the selection bar painted earlier runs through
  // the icon column as well.
  if (!selected || grayed) FillRect(dc, rect, m_iconArea);
}

void ZRMFC_MenuXP::FillRect(CDC* dc, const RECT& rect, COLORREF colour) {
  CBrush brush;
  brush.CreateSolidBrush(colour);
  dc->FillRect(&rect, &brush);
}
