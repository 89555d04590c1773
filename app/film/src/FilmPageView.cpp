// The page view of the film composer: the page's geometry in the preview area, the page
// bitmaps the cells of the current page are drawn into, painting (grid and selection),
// the arrangement of the controls on resize and the window placement.
#include <film/CFilmComposeurDlg.h>

#include <film/FilmIds.h>

#include <corekit/XB_MonitorsInformation.h>
#include <foundation/GColor.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CVARNImage.h>
#include <mfc/CDC.h>
#include <mfcui/WindowDC.h>
#include <mfc/CGdiObject.h>
#include <settings/LayoutPresets.h>

#include <algorithm>

namespace {
const COLORREF kBandGrey = RGB(100, 100, 100);
CRect Shifted(const CRect& r, int dx, int dy) { return CRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy); }
}  // namespace

void CFilmComposeurDlg::SetFilmGeometry(double widthMm, double heightMm, int pageWidthPixels, int pageHeightPixels,
                                        double dpi) {
  m_filmWidthMm = widthMm;
  m_filmHeightMm = heightMm;
  m_printWidth = pageWidthPixels;
  m_printHeight = pageHeightPixels;
  m_printDpi = dpi;
}

double CFilmComposeurDlg::GetPageAspectRatio() const {
  const double smaller = std::min(m_filmWidthMm, m_filmHeightMm), larger = std::max(m_filmWidthMm, m_filmHeightMm);
  if (m_printerKind == 1) {
    if (m_filmWidthMm <= 0.0 || m_filmHeightMm <= 0.0) return 1.0;
    return m_landscape ? m_filmHeightMm / m_filmWidthMm : m_filmWidthMm / m_filmHeightMm;
  }
  // The printable area of the paper: smaller side over larger side.
  if (smaller <= 0.0) return 0.7070707070707071;
  return smaller / larger;
}

void CFilmComposeurDlg::ComputePageLayout() {
  const double k = GetPageAspectRatio();
  if (m_previewRect.IsRectEmpty() || k < 0.0) return;
  CRect a = m_previewRect;
  a = InsetRect(a, 1);
  int pageWidth = 0, pageHeight = 0;
  if (m_landscape) {
    pageWidth = a.Width();
    pageHeight = static_cast<int>(pageWidth * k);
    if (pageHeight > a.Height()) {
      pageHeight = a.Height();
      pageWidth = static_cast<int>(pageHeight / k);
    }
  } else {
    pageHeight = a.Height();
    pageWidth = static_cast<int>(pageHeight * k);
    if (pageWidth > a.Width()) {
      pageWidth = a.Width();
      pageHeight = static_cast<int>(pageWidth / k);
    }
  }
  // One pixel of grid between places and round the page; the grid needs rows + 1 lines.
  m_cellWidth = std::max((pageWidth - m_columns - 1) / m_columns, 1);
  m_cellHeight = std::max((pageHeight - m_rows - 1) / m_rows, 1);
  const int w = m_columns * m_cellWidth + m_columns + 1, h = m_rows * m_cellHeight + m_rows + 1;
  const int left = a.left + (a.Width() - w) / 2, top = a.top + (a.Height() - h) / 2;
  m_pageRect = CRect(left, top, left + w, top + h);
  if (m_preview && m_printWidth > 0 && m_printHeight > 0) {
    m_cellWidth = m_printWidth / m_columns;
    m_cellHeight = m_printHeight / m_rows;
  }
  m_pageBitmaps.clear();
  for (int i = 0; i < m_columns * m_rows; ++i) {
    auto bitmap = std::make_unique<CGBitmap>();
    bitmap->SetSize(m_cellWidth, m_cellHeight, m_colorToGray ? 8 : 24, m_colorToGray, 0, 0);
    bitmap->SetBackgroundColor(m_whiteBackground ? 255 : 0);
    bitmap->Clear();
    m_pageBitmaps.push_back(std::move(bitmap));
  }
}

void CFilmComposeurDlg::RenderPlace(int place, int purpose) {
  const int perPage = GetPlacesPerPage(), j = place - m_currentPage * perPage;
  if (j < 0 || j >= perPage || j >= static_cast<int>(m_pageBitmaps.size())) return;
  CGBitmap& bitmap = *m_pageBitmaps[static_cast<size_t>(j)];
  bitmap.SetBackgroundColor(m_whiteBackground ? 255 : 0);
  bitmap.Clear();
  if (CImageBox* cell = GetCell(place)) RenderCellToBitmap(purpose, cell, bitmap, 0, 0, 0, 0);
  if (m_hWnd) InvalidateRect(&m_previewRect, FALSE);
}

void CFilmComposeurDlg::RenderPreview(int purpose, int, int) {
  const int perPage = GetPlacesPerPage();
  for (int j = 0; j < perPage; ++j) RenderPlace(m_currentPage * perPage + j, purpose);
}

// The preview area is painted whole by OnPaint, the rest as every dialog.
BOOL CFilmComposeurDlg::OnEraseBkgnd(CDC* dc) { return ZRMFC_Dialog::OnEraseBkgnd(dc); }

void CFilmComposeurDlg::OnPaint() {
  CPaintDC dc(this);
  if (GetPageAspectRatio() < 0.0 || m_previewRect.IsRectEmpty()) return;
  // The bands between the preview area and the page.
  CBrush grey(kBandGrey);
  const CRect& a = m_previewRect;
  const CRect& p = m_pageRect;
  dc.FillRect(CRect(a.left, a.top, a.right, p.top), &grey);
  dc.FillRect(CRect(a.left, p.bottom, a.right, a.bottom), &grey);
  dc.FillRect(CRect(a.left, p.top, p.left, p.bottom), &grey);
  dc.FillRect(CRect(p.right, p.top, a.right, p.bottom), &grey);
  CBrush page(m_whiteBackground ? RGB(255, 255, 255) : RGB(0, 0, 0));
  dc.FillRect(p, &page);

  if (static_cast<int>(m_pageBitmaps.size()) == m_columns * m_rows) {
    for (int i = 0; i < m_rows; ++i)
      for (int j = 0; j < m_columns; ++j) {
        CGBitmap& bitmap = *m_pageBitmaps[static_cast<size_t>(i * m_columns + j)];
        const int x = p.left + 1 + j * (m_cellWidth + 1), y = p.top + 1 + i * (m_cellHeight + 1);
        if (m_preview && m_printWidth > 0)
          bitmap.DrawStretch(dc.GetSafeHdc(), x, y, p.Width() / m_columns, p.Height() / m_rows);
        else
          bitmap.Draw(dc.GetSafeHdc(), x, y);
      }
  }

  // The grid.
  CPen pen(PS_SOLID, 1, m_whiteBackground ? kBandGrey : RGB(255, 255, 255));
  CPen* old = dc.SelectObject(&pen);
  for (int i = 0; i <= m_rows; ++i) {
    const int y = p.top + i * (m_cellHeight + 1);
    dc.MoveTo(p.left, y);
    dc.LineTo(p.left + m_columns * (m_cellWidth + 1) + 1, y);
  }
  for (int j = 0; j <= m_columns; ++j) {
    const int x = p.left + j * (m_cellWidth + 1);
    dc.MoveTo(x, p.top);
    dc.LineTo(x, p.top + (m_cellHeight + 1) * m_rows + 1);
  }
  // The selected places of the page: two nested frames.
  CPen selection(PS_SOLID, 1, FWK::GAppColor::Get(FWK::GAppColor::Add("cWindowActiveBorder")));
  dc.SelectObject(&selection);
  CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
  const int perPage = GetPlacesPerPage();
  for (int j = 0; j < perPage; ++j) {
    if (!IsSelected(m_currentPage * perPage + j)) continue;
    const int x = p.left + 1 + (j % m_columns) * (m_cellWidth + 1), y = p.top + 1 + (j / m_columns) * (m_cellHeight + 1);
    CRect frame(x, y, x + m_cellWidth, y + m_cellHeight);
    dc.Rectangle(&frame);
    frame = InsetRect(frame, 1);
    dc.Rectangle(&frame);
  }
  if (oldBrush) dc.SelectObject(oldBrush);
  dc.SelectObject(old);
}

void CFilmComposeurDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  info->ptMinTrackSize.x = kMinWidth;
  info->ptMinTrackSize.y = kMinHeight;
}

void CFilmComposeurDlg::OnSize(UINT type, int cx, int cy) {
  ZRMFC_Dialog::OnSize(type, cx, cy);
  // The template lays its controls out for the client size it makes (the dialog font's);
  // sizes arrive from then on (OnInitDialog takes that size first).
  if (!m_hWnd || !m_initialised || (cx == m_lastClientSize.cx && cy == m_lastClientSize.cy) || cx <= 0 || cy <= 0)
    return;
  ArrangeControls(cx, cy);
  ComputePageLayout();
  RenderPreview(kPreview);
  // The whole window again, its background erased and its controls drawn where they now
  // stand: the controls moved without drawing, and a smaller preview area left its old
  // grey bands under the "Page" group and the buttons (only the preview was drawn again).
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CFilmComposeurDlg::ArrangeControls(int cx, int cy) {
  const int dx = cx - m_lastClientSize.cx, dy = cy - m_lastClientSize.cy;
  m_lastClientSize = CSize(cx, cy);
  CWnd* film = GetDlgItem(IDC_FILM_FILM);
  CWnd* preview = GetDlgItem(IDC_FILM_PREVIEW_AREA);
  if (!film || !preview) return;
  SendMessage(WM_SETREDRAW, FALSE, 0);
  CRect previewRect;
  preview->GetWindowRect(&previewRect);
  ScreenToClient(&previewRect);
  // Controls right of the preview keep their distance to the right edge, those below it
  // to the bottom edge.
  // Which controls lie along the bottom is decided once, against the preview area as it
  // stands now: after the first move a lower window's bottom controls lie above the old
  // preview's bottom, and the button arrangement must still move them.
  static const UINT kActions[] = {IDC_FILM_PRINT, IDC_FILM_SAVE_AS, IDC_FILM_ARCHIVE, IDC_FILM_ADD_TO_REPORT};
  std::vector<CWnd*> bottom;
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (child == preview || !child->GetDlgCtrlID()) continue;
    CRect r;
    child->GetWindowRect(&r);
    ScreenToClient(&r);
    if (r.left >= previewRect.right) {
      r = Shifted(r, dx, 0);
    } else if (r.top >= previewRect.bottom) {
      r = Shifted(r, 0, dy);
      bottom.push_back(child);
    } else {
      continue;
    }
    child->MoveWindow(&r, FALSE);
  }
  // The action buttons: one row beside "Film" on a wide window, two rows otherwise.
  CRect filmRect, action;
  film->GetWindowRect(&filmRect);
  ScreenToClient(&filmRect);
  GetDlgItem(IDC_FILM_PRINT)->GetWindowRect(&action);
  const int w = action.Width(), h = action.Height();
  const bool wide = cx > 1150 || (cx > 1000 && cy > 690);
  auto moveBottomRow = [&](int filmTop) {
    const int shift = filmTop - filmRect.top;
    if (shift == 0) return;
    for (CWnd* child : bottom) {
      if (std::find(std::begin(kActions), std::end(kActions), static_cast<UINT>(child->GetDlgCtrlID())) !=
          std::end(kActions))
        continue;
      CRect r;
      child->GetWindowRect(&r);
      ScreenToClient(&r);
      r = Shifted(r, 0, shift);
      child->MoveWindow(&r, FALSE);
    }
    filmRect = Shifted(filmRect, 0, shift);
  };
  if (wide && m_arrangement == 2) {
    moveBottomRow(cy - 10 - filmRect.Height());
    for (int i = 0; i < 4; ++i)
      if (CWnd* button = GetDlgItem(kActions[i]))
        button->MoveWindow(filmRect.right + 30 + i * (w + 40), filmRect.top, w, h, FALSE);
    m_arrangement = 1;
  } else if (!wide && m_arrangement != 2) {
    moveBottomRow(cy - (3 * h + 30));
    const int xs[2] = {10, w + 20};
    for (int i = 0; i < 4; ++i)
      if (CWnd* button = GetDlgItem(kActions[i]))
        button->MoveWindow(xs[i % 2], cy - (i < 2 ? 2 * h + 20 : h + 10), w, h, FALSE);
    m_arrangement = 2;
  }
  // The preview ends 10 pixels left of the "Format" group and 10 above the "Page" group.
  CRect format, page;
  if (CWnd* group = GetDlgItem(IDC_FILM_FORMAT_GROUP)) {
    group->GetWindowRect(&format);
    ScreenToClient(&format);
    previewRect.right = format.left - 10;
  }
  if (CWnd* group = GetDlgItem(IDC_FILM_PAGE_GROUP)) {
    group->GetWindowRect(&page);
    ScreenToClient(&page);
    previewRect.bottom = page.top - 10;
  }
  preview->MoveWindow(&previewRect, FALSE);
  m_previewRect = previewRect;
  m_previewRect = InsetRect(m_previewRect, 1);
  SendMessage(WM_SETREDRAW, TRUE, 0);
}

void CFilmComposeurDlg::PlaceWindow(int x, int y, int width, int height) {
  VARN_Utils::XB_MonitorsInformation monitors;
  if (monitors.GetMonitorIndex(x + width / 2, y + GetHeightTitleBar()) < 0) {
    // A title bar on no monitor: the origin with the minimum size (it kept the template's
    // own size there).
    x = y = 0;
    width = kMinWidth;
    height = kMinHeight;
  } else if (width == kMinWidth && height == kMinHeight) {
    // The minimum size itself is enlarged by a pixel, so that the dialog lays itself out.
    ++width;
    ++height;
  }
  // No stored size (the first start): the template's own size.
  if (width <= 0 || height <= 0) {
    CRect r;
    GetWindowRect(&r);
    width = std::max(r.Width(), kMinWidth);
    height = std::max(r.Height(), kMinHeight);
  }
  MoveWindow(x, y, width, height, TRUE);
}

void CFilmComposeurDlg::SaveWindowPosition() {
  if (!m_hWnd) return;
  CRect r;
  GetWindowRect(&r);
  DbSetFilmComposerPlacement(r.left, r.top, r.Width(), r.Height());
}

void CFilmComposeurDlg::ResetWindowPosition(const RECT& viewerArea) {
  // The top-left corner of the viewer area, no size of its own: the minimum size applies.
  DbSetFilmComposerPlacement(viewerArea.left, viewerArea.top, 0, 0);
  if (m_hWnd) MoveWindow(viewerArea.left, viewerArea.top, kMinWidth, kMinHeight, TRUE);
}
