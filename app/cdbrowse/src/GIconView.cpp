/*
 * Shows the images of a series as a strip of square thumbnail windows along the right or bottom
 * edge of a parent window. ComputeIconGrid turns the parent's client size and the image count into
 * a grid, a strip rectangle and scroll limits without touching a window. CGIconView keeps that
 * grid, the scroll position and one child window per image. Each child fetches its image through
 * the strip when it paints and keeps the scaled picture for later paints. Create has to come
 * before SetSerie, because a strip without a window refuses a series.
 */
#include <cdbrowse/GIconView.h>

#include <gdi/gdi.h>
#include <rastercore/TI_HighLevelZoom.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_ZoomParams.h>

#include <algorithm>

namespace cdbrowse {

constexpr int kScrollBarSide = 18;

// The former grid is passed in because a parent too small for thumbnails (D of 300 or less gives
// size 0) keeps the last columns and rows. Example: vertical, 10 images in 1280 x 1000 give size
// 130, two columns, five rows and a strip 260 wide without a scroll bar, since 10 * 130 / 2 = 650
// fits in 1000.
IconGrid ComputeIconGrid(bool vertical, int n, int W, int H, int formerColumns, int formerRows) {
  IconGrid g;
  g.columns = formerColumns;
  g.rows = formerRows;
  const int D = vertical ? W : H;
  g.size = D <= 300 ? 0 : D <= 610 ? 66 : D <= 1270 ? 98 : 130;
  // A parent without extent along the strip gives no thumbnail (the grid would divide by it).
  if ((vertical ? H : W) <= 0) g.size = 0;
  if (g.size > 0) {
    // A second line of thumbnails needs D above 1270 and a parent longer across the strip than
    // along it. The minimum below then uses it only when one line would fill the parent.
    int s = 1;
    if (D > 1270 && (vertical ? W > H : H > W)) s = 2;
    if (vertical) {
      g.columns = std::min(s, n * g.size / H + 1);
      // With at most two columns the remainder is 0 or 1, so adding it rounds up: 7 images in 2
      // columns give 3 + 1 = 4 rows. More columns would need a real ceiling.
      g.rows = n / g.columns + n % g.columns;
    } else {
      g.rows = std::min(s, n * g.size / W + 1);
      g.columns = n / g.rows + n % g.rows;
    }
  }
  // No images is a valid grid, so an emptied strip can still be placed. With images, a parent too
  // small for thumbnails is refused unless a former grid exists.
  g.valid = (g.columns != 0 && g.rows != 0) || n == 0;
  if (!g.valid) return g;
  if (vertical) {
    g.vScroll = g.size > 0 && H < n * g.size / g.columns;
    const int width = g.size * g.columns + (g.vScroll ? kScrollBarSide : 0);
    g.strip = RECT{W - width, 0, W, H};
    // The range counts lines, not pixels: 12 rows of 98 in a height of 500 give positions 0 to 11
    // and a page of 5. The page is 0 when not even one thumbnail fits.
    if (g.vScroll) g.rangeMax = g.rows - 1, g.page = H / g.size;
  } else {
    g.hScroll = g.size > 0 && W < n * g.size / g.rows;
    const int height = g.size * g.rows + (g.hScroll ? kScrollBarSide : 0);
    g.strip = RECT{0, H - height, W, H};
    // With size 0 the rows are former values while n may be new, so the columns are derived again
    // here.
    if (g.rows) g.columns = n / g.rows + n % g.rows;
    if (g.hScroll) g.rangeMax = g.columns - 1, g.page = W / g.size;
  }
  return g;
}

// ---- the strip -------------------------------------------------------------------------

CGIconView::~CGIconView() {
  // The thumbnails go first, while the strip they point to and its window still exist.
  DestroyIcons();
  if (m_hWnd) DestroyWindow();
}

BOOL CGIconView::Create(CWnd* parent) {
  LPCSTR cls = AfxRegisterWndClass(0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
  const RECT r{0, 0, 0, 0};
  return CWnd::CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r, parent, 0);
}

void CGIconView::DestroyIcons() {
  for (auto& icon : m_icons)
    if (icon && icon->m_hWnd) icon->DestroyWindow();
  m_icons.clear();
}

// Returns false without moving the window or changing m_columns and m_rows when there is no parent
// or the grid is invalid; m_grid may by then hold the refused grid.
bool CGIconView::PlaceStrip() {
  CWnd* parent = GetParent();
  if (!parent) return false;
  RECT pc{};
  parent->GetClientRect(&pc);
  m_grid = ComputeIconGrid(m_vertical, m_count, pc.right, pc.bottom, m_columns, m_rows);
  if (!m_grid.valid) return false;
  m_columns = m_grid.columns;
  m_rows = m_grid.rows;
  ::ShowScrollBar(m_hWnd, SB_VERT, m_grid.vScroll);
  ::ShowScrollBar(m_hWnd, SB_HORZ, m_grid.hScroll);
  const int bar = m_grid.vScroll ? SB_VERT : SB_HORZ;
  // A new layout starts at the first line, since the old position may lie beyond the new range.
  // The zeroed nPos below sets the bar to match.
  m_pos = 0;
  if (m_grid.vScroll || m_grid.hScroll) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = m_grid.rangeMax;
    si.nPage = static_cast<UINT>(m_grid.page);
    ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
  }
  const RECT& s = m_grid.strip;
  MoveWindow(s.left, s.top, s.right - s.left, s.bottom - s.top);
  return true;
}

// Icons run row by row in both orientations and shift by whole thumbnails: m_pos 3 at size 98
// moves them 294 pixels.
void CGIconView::PlaceIcons() {
  const int size = m_grid.size;
  const int dx = m_grid.hScroll ? m_pos * size : 0;
  const int dy = m_grid.vScroll ? m_pos * size : 0;
  for (int i = 0; i < static_cast<int>(m_icons.size()); ++i) {
    const int x = i % std::max(1, m_columns) * size - dx;
    const int y = i / std::max(1, m_columns) * size - dy;
    if (m_icons[i]->m_hWnd) m_icons[i]->MoveWindow(x, y, size, size);
  }
}

// A null series counts as zero images and leaves an empty strip. The pointer is kept and read on
// later paints, so the source has to stay alive as long as its thumbnails. The count is set before
// PlaceStrip, which builds the grid from it.
bool CGIconView::SetSerie(ICdThumbnailSource* series) {
  m_series = series;
  m_count = series ? std::max(0, series->GetImageCount()) : 0;
  if (!m_hWnd || !PlaceStrip()) {
    DestroyIcons();
    m_count = 0;
    return false;
  }
  DestroyIcons();
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW), nullptr);
  for (int i = 0; i < m_count; ++i) {
    // The index given here picks the image, while the place in m_icons picks the cell, so icons
    // have to be appended in index order.
    auto icon = std::make_unique<CGIconWnd>(this, i);
    const RECT r{0, 0, m_grid.size, m_grid.size};
    // One failed window drops all thumbnails, so that m_icons does not end up shorter than
    // m_count.
    if (!icon->CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, r, this, static_cast<UINT>(1000 + i))) {
      DestroyIcons();
      m_count = 0;
      return false;
    }
    m_icons.push_back(std::move(icon));
  }
  PlaceIcons();
  UpdateAllIcons();
  return true;
}

// Keeps the thumbnail windows and moves them; a changed size reaches them as WM_SIZE, which makes
// them scale their image again.
void CGIconView::RecalcLayout() {
  if (!m_hWnd || !PlaceStrip()) return;
  PlaceIcons();
  UpdateAllIcons();
}

void CGIconView::UpdateAllIcons() {
  for (auto& icon : m_icons) {
    icon->Invalidate();
    if (icon->m_hWnd) ::InvalidateRect(icon->m_hWnd, nullptr, FALSE);
  }
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool CGIconView::GetImage(int index, bool loadedOnly, CdThumbnailImage& out) {
  return m_series && m_series->GetSerieImage(index, loadedOnly, out);
}

// An index outside the series, such as -1, clears the mark from all thumbnails and scrolls
// nothing.
void CGIconView::SetActiveIcon(int index, bool bringIntoView) {
  for (auto& icon : m_icons) icon->SetActive(icon->Index() == index);
  if (!bringIntoView || index < 0 || index >= m_count || m_grid.size <= 0) return;
  // Past this test a scroll bar exists, which implies a thumbnail size and at least one column, so
  // the divisions below are valid.
  if (!m_grid.vScroll && !m_grid.hScroll) return;
  RECT client{};
  GetClientRect(&client);
  const int line = m_vertical ? index / m_columns : index % m_columns;
  const int fit = (m_vertical ? client.bottom : client.right) / m_grid.size;
  if (line < m_pos)
    ScrollTo(line);
  else if (line >= m_pos + fit)
    ScrollTo(m_pos + line - (m_pos + fit) + 1);
}

void CGIconView::ScrollTo(int pos) {
  const int maxPos = std::max(0, m_grid.rangeMax - m_grid.page + 1);
  pos = std::clamp(pos, 0, maxPos);
  if (pos == m_pos) return;
  m_pos = pos;
  ::SetScrollPos(m_hWnd, m_grid.vScroll ? SB_VERT : SB_HORZ, m_pos, TRUE);
  PlaceIcons();
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Serves both bars, because the left and right scroll codes have the same values as the up and
// down ones.
void CGIconView::OnScroll(int code, int track) {
  const int page = (m_grid.page == 0 || m_count == 0) ? 1 : m_grid.page;
  switch (code) {
    case SB_LINEUP: ScrollTo(m_pos - 1); break;
    case SB_LINEDOWN: ScrollTo(m_pos + 1); break;
    case SB_PAGEUP: ScrollTo(m_pos - page); break;
    case SB_PAGEDOWN: ScrollTo(m_pos + page); break;
    case SB_THUMBTRACK: ScrollTo(track); break;
    default: break;
  }
}

void CGIconView::PaintBackground() {
  PAINTSTRUCT ps{};
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  GetClientRect(&client);
  // Everything the thumbnails do not cover is black; the children clip themselves out.
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old = ::SelectObject(dc, pen);
  if (m_vertical) {
    const int x = m_columns * m_grid.size;
    ::MoveToEx(dc, x, 0, nullptr);
    ::LineTo(dc, x, client.bottom);
  } else {
    const int y = m_rows * m_grid.size;
    ::MoveToEx(dc, 0, y, nullptr);
    ::LineTo(dc, client.right, y);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CGIconView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintBackground();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_VSCROLL:
    case WM_HSCROLL:
      OnScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return 0;
    case WM_SETCURSOR:
      ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return TRUE;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- one thumbnail -----------------------------------------------------------------------

CGIconWnd::~CGIconWnd() {
  if (m_hWnd) DestroyWindow();
}

// The early return lets SetActiveIcon call this for the whole strip while only thumbnails whose
// state flips are drawn.
void CGIconWnd::SetActive(bool active) {
  if (active == m_active) return;
  m_active = active;
  if (!m_hWnd) return;
  // Only the border changes: redraw the frame, not the picture.
  HDC dc = ::GetDC(m_hWnd);
  RECT r{};
  GetClientRect(&r);
  HPEN pen = ::CreatePen(PS_SOLID, 1, m_active ? ::GetSysColor(COLOR_ACTIVEBORDER) : RGB(0, 0, 0));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, 0, 0, r.right, r.bottom);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  ::ReleaseDC(m_hWnd, dc);
}

// The buffer starts black and m_rendered is set before the image is fetched, so a missing or
// unsupported image stays black and is not requested again at each paint.
void CGIconWnd::Render() {
  RECT r{};
  GetClientRect(&r);
  m_picWidth = std::max(0, static_cast<int>(r.right) - 2);
  m_picHeight = std::max(0, static_cast<int>(r.bottom) - 2);
  // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
  const int stride = (m_picWidth * 3 + 3) & ~3;
  m_picture.assign(static_cast<size_t>(stride) * m_picHeight, 0);
  m_rendered = true;
  m_texts.clear();
  CdThumbnailImage image;
  if (m_picWidth <= 0 || m_picHeight <= 0 || !m_strip->GetImage(m_index, false, image)) return;
  m_texts = image.texts;
  const int bytes = image.bitsPerPixel / 8;
  if ((bytes != 1 && bytes != 3) || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<size_t>(image.width) * image.height * bytes)
    return;
  // The image fitted into the picture with the cubic kernel, no pan, at zoom 1; colour
  // images channel by channel.
  const size_t count = static_cast<size_t>(image.width) * image.height;
  // Both buffers serve all channels in turn, hence the refill of zoomed with 0 before each pass.
  // The rasters only borrow them, so ownsData has to be false.
  std::vector<uint8_t> plane(count);
  std::vector<uint8_t> zoomed(static_cast<size_t>(m_picWidth) * m_picHeight);
  TI_Rect shown;
  for (int c = 0; c < bytes; ++c) {
    for (size_t i = 0; i < count; ++i) plane[i] = image.pixels[i * bytes + c];
    TI_Raster in;
    in.width = image.width;
    in.height = image.height;
    in.bitsPerPixel = 8;
    in.data = plane.data();
    in.lineBytes = 0;
    in.ownsData = false;
    TI_Raster out;
    out.width = m_picWidth;
    out.height = m_picHeight;
    out.bitsPerPixel = 8;
    out.data = zoomed.data();
    out.lineBytes = 0;
    out.ownsData = false;
    out.bgValue = 0;
    std::fill(zoomed.begin(), zoomed.end(), 0);
    TI_ZoomParams zoom;
    zoom.zoomFactor = 1.0f;
    TI_HighLevelZoom(&in, &out, &zoom, TI_ZOOM_BICUBIC);
    shown = zoom.imageRect;
    if (shown.width <= 0 || shown.height <= 0) return;
    // BGR order in the picture: grey fills all three, colour channel c goes to 2 - c.
    for (int y = 0; y < m_picHeight; ++y) {
      const uint8_t* src = zoomed.data() + static_cast<size_t>(y) * m_picWidth;
      uint8_t* dst = m_picture.data() + static_cast<size_t>(y) * stride;
      for (int x = 0; x < m_picWidth; ++x) {
        if (bytes == 1)
          dst[x * 3] = dst[x * 3 + 1] = dst[x * 3 + 2] = src[x];
        else
          dst[x * 3 + 2 - c] = src[x];
      }
    }
  }
  // Multi-frame marker: three stacked frames in the top-left corner.
  if (image.frames > 1) {
    // Clips each pixel, so a small picture loses part of the marker instead of being written past
    // its end. The frames start at 2, 5 and 8 and measure 9 x 7, so the last one ends at column
    // 16, row 14.
    auto put = [&](int x, int y) {
      if (x < 0 || y < 0 || x >= m_picWidth || y >= m_picHeight) return;
      uint8_t* p = m_picture.data() + static_cast<size_t>(y) * stride + x * 3;
      p[0] = 0, p[1] = 200, p[2] = 255;  // amber
    };
    for (int k = 0; k < 3; ++k) {
      const int x0 = 2 + k * 3, y0 = 2 + k * 3, w = 9, h = 7;
      for (int x = x0; x < x0 + w; ++x) put(x, y0), put(x, y0 + h - 1);
      for (int y = y0; y < y0 + h; ++y) put(x0, y), put(x0 + w - 1, y);
    }
  }
}

void CGIconWnd::Paint() {
  PAINTSTRUCT ps{};
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT r{};
  GetClientRect(&r);
  if (!m_rendered || m_picWidth != r.right - 2 || m_picHeight != r.bottom - 2) Render();
  if (m_picWidth > 0 && m_picHeight > 0) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = m_picWidth;
    bi.bmiHeader.biHeight = -m_picHeight;  // rows top first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(dc, 1, 1, static_cast<DWORD>(m_picWidth), static_cast<DWORD>(m_picHeight), 0, 0, 0,
                        static_cast<UINT>(m_picHeight), m_picture.data(), &bi, DIB_RGB_COLORS);
    // The thumbnail texts over the picture, in its corners.
    if (!m_texts.empty()) {
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, RGB(255, 255, 255));
      HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
      // Below 4, bit 0 of the corner means right and bit 1 means bottom, so 3 is bottom right; 5
      // is bottom centre. DT_BOTTOM takes effect only together with DT_SINGLELINE.
      for (const CdThumbnailText& t : m_texts) {
        RECT box{3, 2, r.right - 3, r.bottom - 2};
        UINT format = DT_SINGLELINE | DT_NOPREFIX;
        if (t.corner >= 4) {
          format |= DT_CENTER | (t.corner == 5 ? DT_BOTTOM : DT_TOP);
        } else {
          format |= (t.corner & 1) ? DT_RIGHT : DT_LEFT;
          format |= (t.corner & 2) ? DT_BOTTOM : DT_TOP;
        }
        ::DrawText(dc, t.text.c_str(), -1, &box, format);
      }
      ::SelectObject(dc, oldFont);
    }
  }
  HPEN pen = ::CreatePen(PS_SOLID, 1, m_active ? ::GetSysColor(COLOR_ACTIVEBORDER) : RGB(0, 0, 0));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, 0, 0, r.right, r.bottom);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CGIconWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      m_rendered = false;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Posted, not sent, so the receiver runs after this handler and can replace the series,
      // which destroys this window, without doing so in the middle of its own message.
      if (CWnd* view = m_strip->GetParent()) ::PostMessageA(view->m_hWnd, kMsgShowImage, static_cast<WPARAM>(m_index), 1);
      break;
    case WM_SETCURSOR:
      ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return TRUE;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace cdbrowse
