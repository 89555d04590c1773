/*
 * Shows one series of a study as a grid of cells, each cell holding its own window and the
 * position in the series of the image it shows. A new layout goes through SetLayout, which
 * rebuilds the grid, fills it with positions, places the windows and then selects a cell. The
 * queries go the same way round: cell, then position, then image of the current series. Redrawing
 * mostly goes by messages posted to the cell windows, after the cells are marked for refill.
 * Navigation, film, cine, study update and mouse tools are left to helper objects built on this
 * view.
 */
#include <koltoxu/VARNViewerView.h>

#include <shapekit/GE_Base.h>

#include <film/CFilmComposeurDlg.h>
#include <settings/LayoutPresets.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CGWnd.h>
#include <viewer/CViewerImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/KeyImages.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/ViewLayout.h>
#include <koltoxu/ViewerMessages.h>

#include "CardiacTools.h"
#include <koltoxu/CinePlayer.h>
#include "ContextMenus.h"
#include "ElementTools.h"
#include "FilmComposerSender.h"
#include "HangingProtocols.h"
#include "MeasureWizards.h"
#include "MouseDrags.h"
#include "PresentationNavigation.h"
#include "StudyNavigation.h"
#include "StudyUpdate.h"
#include "ThumbnailStrip.h"
#include "ViewPrinter.h"

#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>

#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>
#include <mfcui/WindowDC.h>

#include <algorithm>
#include <limits>

namespace {
// The view's timers: the end of a wheel scroll, the refresh after a presentation change.
constexpr UINT_PTR kWheelTimer = 1, kPresentationTimer = 3;

// Null while there is no application object or it has no frame yet, so callers test the result,
// and those that send it messages test its window handle as well.
CMainFrame* MainFrame() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? app->GetMainFrame() : nullptr;
}
}  // namespace

IMPLEMENT_DYNCREATE(CVARNViewerView, CView)

// The message map is in ViewMessageMap.cpp.

CVARNViewerView::CVARNViewerView()
    : m_thumbnails(std::make_unique<ThumbnailStrip>()),
      m_filmComposer(std::make_unique<FilmComposerSender>(*this)),
      m_navigation(std::make_unique<StudyNavigation>(*this)),
      m_cardiac(std::make_unique<CardiacTools>(*this)),
      m_printer(std::make_unique<ViewPrinter>(*this)),
      m_menus(std::make_unique<ContextMenus>(*this)),
      m_protocols(std::make_unique<HangingProtocols>(*this)),
      m_presentations(std::make_unique<PresentationNavigation>(*this)),
      m_cine(std::make_unique<CinePlayer>(*this)),
      m_studyUpdate(std::make_unique<StudyUpdate>(*this)),
      m_wizards(std::make_unique<MeasureWizards>(*this)),
      m_tools(std::make_unique<ElementTools>(*this, *m_wizards)),
      m_drags(std::make_unique<MouseDrags>(*this, *m_tools, *m_cardiac)) {
  m_printer->SelectLastPrinter();
}

CVARNViewerView::~CVARNViewerView() {
  // The cells and the strip go first, while the other helpers still exist; those are released
  // after this body, by their unique_ptr members.
  DestroyCases();
  m_thumbnails.reset();
}

cdbrowse::CGIconView* CVARNViewerView::GetIconView() const { return m_thumbnails->GetIconView(); }

// Null when the view has no document, and also when the document is of another class, because of
// the dynamic_cast.
CVARNViewerDoc* CVARNViewerView::GetDocument() const { return dynamic_cast<CVARNViewerDoc*>(m_pDocument); }

// ---------------------------------------------------------------- lifecycle

void CVARNViewerView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  m_drags->ForgetStart();
  // OnSize ignores sizes until this flag is set, so it must be set before the size message below
  // is handled.
  m_bInitialUpdateDone = 1;
  if (GetDocument() && m_hWnd) {
    CRect client;
    GetClientRect(&client);
    // Sizes that arrived before the flag was set did no layout, so the present client size is
    // posted once more. OnSize handles it from the message loop, after this method has returned.
    PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    SetFocus();
  }
}

// Takes a new size in three steps: place the cells, mark them for refill, then ask them to draw.
// Marking before the update messages matters, since a cell that handles its message must already
// know that its picture is stale.
void CVARNViewerView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  if (!m_bInitialUpdateDone) return;
  if (cx < 0 || cy < 0) return;
  // The layout rectangle is read from the window and not built from cx and cy; RecalcLayout takes
  // the width and height of the grid from it.
  GetClientRect(&m_rcLayout);
  // The cells take their new size and show their images again at that size.
  if (HasCells()) {
    RecalcLayout();
    SetCasesModified();
    UpdateAllCases();
  }
}

// Paints black only while no series is chosen, and leaves out the band of the thumbnail strip (at
// the right or at the bottom, by preference) so the strip is not painted over. Returning TRUE in
// every case tells Windows that the background is done, which avoids a flash behind the cells.
BOOL CVARNViewerView::OnEraseBkgnd(CDC* pDC) {
  if (m_nCurrentSerie == -1 && pDC) {
    CRect client;
    GetClientRect(&client);
    if (IsIconViewShown()) {
      if (GetViewerApp() && GetViewerApp()->GetPreferences().displayIconsVertically)
        client.right -= m_thumbnails->Width();
      else
        client.bottom -= m_thumbnails->Height();
    }
    pDC->FillSolidRect(&client, RGB(0, 0, 0));
  }
  return TRUE;
}

// TRUE ends the handling of the message, so the default code does not put the class cursor back
// over one set elsewhere, such as the wait cursor of OnImageLayout.
BOOL CVARNViewerView::OnSetCursor(CWnd*, UINT, UINT) { return TRUE; }

// A Windows timer repeats until it is killed, so both branches kill their own and act as one-shot
// delays.
void CVARNViewerView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kWheelTimer) {
    m_bWheelActive = 0;
    KillTimer(kWheelTimer);
  } else if (nIDEvent == kPresentationTimer) {
    KillTimer(kPresentationTimer);
    UpdateAllCases();
  }
}

void CVARNViewerView::OnDraw(CDC* pDC) {
  ++m_counters.paints;
  if (!HasCells()) {
    // Without cells no child window covers the view, so it must black out its own area here.
    // UpdateAllCases relies on this when it invalidates a view that has no grid.
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(0, 0, 0));
    return;
  }
  // Each cell paints its own window; drawing the view only asks them to show again.
  for (int i = 0; i < m_nCaseCount; ++i)
    if (CUneImage* cell = GetCase(i)) cell->Refresh(false, true);
}

// ---------------------------------------------------------------- what the view shows

CVARNExamen* CVARNViewerView::GetCurrentExamen() const {
  CVARNViewerDoc* doc = GetDocument();
  // An index of -1 means that no study is chosen, and gives null just as a missing document does.
  return doc && m_nCurrentExamen >= 0 ? doc->GetExamen(m_nCurrentExamen) : nullptr;
}

int CVARNViewerView::GetSerieCount() const {
  CVARNExamen* study = GetCurrentExamen();
  return study ? study->GetSerieListCount() : 0;
}

// True only when the preference to start cine by itself is on; with it off, a series of a cine
// modality gives false too.
bool CVARNViewerView::IsCurrentSerieCine() const {
  CVARNViewerApp* app = GetViewerApp();
  CVARNSerie* serie = GetCurrentSerie();
  return app && app->GetPreferences().launchCineAtStart && serie && serie->IsCineModality();
}

CVARNSerie* CVARNViewerView::GetCurrentSerie() const {
  // A series set through SetCurrentSerie comes before the study and series indexes, so everything
  // that resolves images through this method follows it.
  if (m_pOutsideSerie) return m_pOutsideSerie;
  CVARNExamen* study = GetCurrentExamen();
  return study && m_nCurrentSerie >= 0 ? study->GetSerie(m_nCurrentSerie) : nullptr;
}

// With a series, this only stores the pointer: it neither redraws nor changes the indexes. With
// null it also forgets the study, the series and the images, so that no cell or strip keeps
// pointing into studies that are about to go.
void CVARNViewerView::SetCurrentSerie(CVARNSerie* serie) {
  m_pOutsideSerie = serie;
  if (!serie) {
    // The document's studies are going: nothing of them stays shown.
    m_nCurrentExamen = m_nCurrentSerie = -1;
    m_pLastActiveImage = nullptr;
    // At -1 a cell resolves to no image. The cells themselves stay, and the update at the end
    // makes them draw without one.
    for (int i = 0; i < m_nCaseCount; ++i) m_pParametresCase[i].m_nImageIndex = -1;
    m_thumbnails->Destroy();
    UpdateAllCases();
  }
}

// An override image wins. Otherwise the active image counts only once it is loaded, so the result
// can be null while a cell already has its image assigned.
CDICOMImage* CVARNViewerView::GetActiveDicomImage() const {
  if (m_activeImageOverride) return m_activeImageOverride;
  CViewerImage* image = GetActiveImage(true);
  return image ? image->GetImageObject() : nullptr;
}

// Unlike GetActiveDicomImage, this does not ask for a loaded image: display parameters can be
// returned for an image whose pixels have not arrived.
CParametresImage* CVARNViewerView::GetActiveImageParameters() const {
  if (m_activeStateOverride) return m_activeStateOverride;
  return GetActiveParametresImage();
}

// ---------------------------------------------------------------- accessors

int CVARNViewerView::GetActiveCaseIndex() const {
  return koltoxu::ActiveCaseIndex(m_nActiveRow, m_nActiveColumn, m_nColumns, m_nRows);
}

// Null for an index outside the grid, so callers may pass the result of a failed search (-1)
// without testing it first.
CUneImage* CVARNViewerView::GetCase(int index) const {
  if (!HasCells() || index < 0 || index >= m_nCaseCount) return nullptr;
  return m_pParametresCase[index].m_pUneImage;
}

CUneImage* CVARNViewerView::GetActiveCase() const { return GetCase(GetActiveCaseIndex()); }

CGWnd* CVARNViewerView::GetActiveWnd() const {
  CUneImage* cell = GetActiveCase();
  return cell ? cell->GetWnd() : nullptr;
}

// The result -1 has two meanings, no such cell and a cell without an image; use GetCase to tell
// them apart.
int CVARNViewerView::GetCasePosition(int index) const {
  if (!HasCells() || index < 0 || index >= m_nCaseCount) return -1;
  return m_pParametresCase[index].m_nImageIndex;
}

// Records the position only. The caller must mark the cell for refill and update it to have the
// new image shown, and an index outside the grid is ignored.
void CVARNViewerView::SetCasePosition(int index, int position) {
  if (HasCells() && index >= 0 && index < m_nCaseCount) m_pParametresCase[index].m_nImageIndex = position;
}

int CVARNViewerView::GetActiveCaseImageIndex() const { return GetCasePosition(GetActiveCaseIndex()); }

// With loadedOnly false, an image that is still to be loaded is returned as well, so its pixels
// must not be taken for granted.
CViewerImage* CVARNViewerView::GetSerieImage(int index, bool loadedOnly) const {
  CVARNSerie* serie = GetCurrentSerie();
  CViewerImage* image = ImageAtPosition(serie, index);
  if (!image || (loadedOnly && !image->IsAvailable())) return nullptr;
  return image;
}

CViewerImage* CVARNViewerView::GetActiveImage(bool loadedOnly) const {
  if (!HasCells()) return nullptr;
  return GetSerieImage(GetActiveCaseImageIndex(), loadedOnly);
}

CParametresImage* CVARNViewerView::GetActiveParametresImage() const {
  CViewerImage* image = GetActiveImage(false);
  return image ? image->GetDisplayState() : nullptr;
}

CViewerImage* CVARNViewerView::GetCaseImage(int caseIndex) const {
  if (!HasCells() || caseIndex < 0 || caseIndex >= m_nCaseCount) return nullptr;
  return GetSerieImage(m_pParametresCase[caseIndex].m_nImageIndex, false);
}

// Gives both the image and the cell, or neither: if one is missing, both outputs become null and
// the result is -1. Either output pointer may itself be null when the caller does not need it.
int CVARNViewerView::GetActiveImageAndCase(CViewerImage** image, CUneImage** cell) const {
  CViewerImage* active = GetActiveImage(false);
  CUneImage* activeCell = GetActiveCase();
  if (!active || !activeCell) {
    if (image) *image = nullptr;
    if (cell) *cell = nullptr;
    return -1;
  }
  if (image) *image = active;
  if (cell) *cell = activeCell;
  return GetActiveCaseImageIndex();
}

// Searches by the expected image count, so it can meet positions that have no image object yet;
// those are skipped like the images that are not loaded.
CViewerImage* CVARNViewerView::GetFirstLoadedImage() const {
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie) return nullptr;
  const int count = serie->GetImageCountExpected();
  for (int i = 0; i < count; ++i)
    if (CViewerImage* image = serie->GetImage(i); image && image->IsAvailable()) return image;
  return nullptr;
}

CViewerImage* CVARNViewerView::GetFirstCaseImage() const {
  if (!HasCells()) return nullptr;
  return GetSerieImage(m_pParametresCase[0].m_nImageIndex, true);
}

bool CVARNViewerView::IsCurrentSerieHP() const {
  CVARNSerie* serie = GetCurrentSerie();
  return serie && serie->IsHPSerie();
}

// Judged by the first image of the series, not by the active one, and false until that first image
// is loaded.
bool CVARNViewerView::IsLocalizerImage() const {
  CVARNSerie* serie = GetCurrentSerie();
  CViewerImage* first = serie ? serie->GetImage(0) : nullptr;
  return first && first->IsAvailable() && first->GetImageObject() && first->GetImageObject()->IsLocalizerImage();
}

bool CVARNViewerView::IsMammoLayout() const {
  CVARNSerie* serie = GetCurrentSerie();
  return serie && serie->GetModality() == nsModality::MG && GetMammoViewType() != 0;
}

int CVARNViewerView::GetCaseIndex(const CUneImage* cell) const {
  if (!cell || !HasCells()) return -1;
  for (int i = 0; i < m_nCaseCount; ++i)
    if (m_pParametresCase[i].m_pUneImage == cell) return i;
  return -1;
}

// Gives 0 without a grid, so loops over the result need no separate test.
int CVARNViewerView::GetCaseCount() const { return HasCells() ? m_nCaseCount : 0; }

// If the same image is shown in two cells, the one with the lower index is found. Images not yet
// loaded are found too.
int CVARNViewerView::FindCaseOfImage(const CViewerImage* image) const {
  if (!image || !HasCells()) return -1;
  for (int i = 0; i < m_nCaseCount; ++i)
    if (GetCaseImage(i) == image) return i;
  return -1;
}

int CVARNViewerView::GetCaseAtPoint(POINT viewPoint) const {
  if (!HasCells() || !m_hWnd) return -1;
  // The cells report their rectangles in screen coordinates, so the point is converted once before
  // the search. PtInRect leaves out the right and bottom edges, so a point on the border of two
  // touching cells belongs to just one of them.
  POINT screen = viewPoint;
  ::ClientToScreen(m_hWnd, &screen);
  for (int i = 0; i < m_nCaseCount; ++i) {
    RECT r{};
    if (CUneImage* cell = GetCase(i); cell && cell->GetWindowRect(&r) && ::PtInRect(&r, screen)) return i;
  }
  return -1;
}

// Returns the layout last asked of SetLayout, at least 1 x 1. It can differ from the grid on
// screen, because SetLayout records the request even when there is no series to lay out.
void CVARNViewerView::GetRequestedLayout(int& columns, int& rows) const {
  columns = std::max(m_nRequestedColumns, 1);
  rows = std::max(m_nRequestedRows, 1);
}

CViewerImage* CVARNViewerView::ImageAtPosition(CVARNSerie* serie, int position) const {
  return serie && position >= 0 ? serie->GetImage(position) : nullptr;
}

int CVARNViewerView::PositionOfImage(CVARNSerie* serie, CViewerImage* image) const {
  return serie && image ? serie->GetDisplayIndex(image) : -1;
}

// The series keeps the first image of its page, written by SetActiveCase; a negative value or a
// missing series gives 0.
int CVARNViewerView::FirstPageImage() const {
  CVARNSerie* serie = GetCurrentSerie();
  return serie ? std::max(serie->GetFirstImage(), 0) : 0;
}

// ---------------------------------------------------------------- the frame's notifications

void CVARNViewerView::NotifyFrameSerieChanged() {
  // SendMessage waits until the frame has handled the change of series. The slider and counter
  // messages below are posted instead, so they return at once and the frame handles them later
  // from its message loop.
  if (CMainFrame* frame = MainFrame(); frame && frame->m_hWnd)
    frame->SendMessage(UM_SERIES_DISPLAYED, static_cast<WPARAM>(m_nCurrentExamen), 0);
}

void CVARNViewerView::UpdateFrameImageSlider() {
  if (CMainFrame* frame = MainFrame(); frame && frame->m_hWnd) frame->PostMessage(UM_UPDATE_IMAGE_SLIDER, 0, 0);
}

void CVARNViewerView::RefreshFrameCounters() {
  if (CMainFrame* frame = MainFrame(); frame && frame->m_hWnd) frame->PostMessage(UM_UPDATE_IMAGE_COUNTER, 0, 0);
}

// ---------------------------------------------------------------- the grid

bool CVARNViewerView::CreateCases(int count) {
  // The old grid goes before the arguments are tested, so a false result leaves the view without
  // cells and never with the old ones.
  DestroyCases();
  if (count < 1 || !m_hWnd) return false;
  m_pParametresCase = new CParametresCase[count];
  m_nCaseCount = count;
  for (int i = 0; i < count; ++i) {
    CUneImage* cell = m_pParametresCase[i].m_pUneImage;
    // One cell that fails takes the whole grid with it. Many methods use m_pUneImage of each cell
    // without a null test, and they depend on this all-or-nothing rule.
    if (!cell || !cell->Create(this)) {
      DestroyCases();
      return false;
    }
  }
  return true;
}

// Pointer and count are cleared together: some loops, as in SetCasesModified, test only the count
// and must run zero times when there is no array. Calling this twice is harmless, since deleting
// null does nothing.
void CVARNViewerView::DestroyCases() {
  delete[] m_pParametresCase;
  m_pParametresCase = nullptr;
  m_nCaseCount = 0;
}

void CVARNViewerView::FillCasesFrom(int first) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!HasCells() || !serie) return;
  // There must be one position for every cell, as the loop indexes the result by cell; a negative
  // position leaves that cell without an image.
  const std::vector<int> positions = koltoxu::PagePositions(first, m_nCaseCount, serie->GetImageCountExpected());
  for (int k = 0; k < m_nCaseCount; ++k) {
    m_pParametresCase[k].m_nImageIndex = positions[static_cast<size_t>(k)];
    // Only cells that received an image are marked here. The marking alone draws nothing;
    // SetLayout sends the updates at its end.
    if (positions[static_cast<size_t>(k)] >= 0) m_pParametresCase[k].m_pUneImage->SetRefillPending(true);
  }
}

// Rebuilds the grid even if the size is unchanged, which is how a new series gets its cells. The
// order counts: positions are filled before the windows are placed, and the active cell is set
// after both, because SetActiveCase computes the page start from the positions.
bool CVARNViewerView::SetLayout(int columns, int rows) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  // Stored before the tests below, so that a layout chosen with no series open is still remembered
  // and shown as checked in the menu.
  m_nRequestedColumns = columns;
  m_nRequestedRows = rows;
  CVARNViewerDoc* doc = GetDocument();
  CVARNExamen* study = GetCurrentExamen();
  CVARNSerie* serie = GetCurrentSerie();
  if (!doc || !study || !serie) return false;
  int first = -1;
  if (columns != m_nColumns || rows != m_nRows) {
    // The active position must be read before the columns, rows and active cell change, since its
    // cell index is computed from them. The active image then leads the new page: going from 2 x 2
    // with image 5 active to 1 x 1 asks for a page starting at 5.
    first = HasCells() ? GetActiveCaseImageIndex() : -1;
    m_nColumns = columns;
    m_nRows = rows;
    m_nActiveColumn = m_nActiveRow = 0;
    if (m_hWnd) GetClientRect(&m_rcLayout);
  }
  // Reached with -1 when the layout is unchanged, when there was no grid or when the active cell
  // was empty; the page then starts where the series says.
  if (first < 0) first = FirstPageImage();
  DestroyCases();
  if (!CreateCases(columns * rows)) return false;
  FillCasesFrom(first);
  PlaceHangingProtocolImages(true);  // hanging protocols, mammography views
  m_cine->ClampCase(columns * rows);
  RecalcLayout();
  SetActiveCase(m_nActiveRow, m_nActiveColumn);
  UpdateAllCases();
  return true;
}

bool CVARNViewerView::IsIconViewShown() const { return m_thumbnails->IsShown(); }

// Places the strip, then the cells, then blackens what neither covers, and finally brings the
// selection up to date. It draws no images itself, so callers that need them follow it with
// UpdateAllCases.
void CVARNViewerView::RecalcLayout() {
  ++m_counters.recalcLayout;
  if (!m_hWnd) return;
  // Must come before the strip's width and height are read below, as showing or hiding the strip
  // can change them.
  ShowIconView();
  CVARNViewerApp* app = GetViewerApp();
  const bool vertical = app ? app->GetPreferences().displayIconsVertically : true;
  int tree = 0;
  if (CMainFrame* frame = MainFrame(); frame && frame->IsTreeBarShown()) tree = frame->GetTreeBarWidth();
  const int width = m_rcLayout.right - m_rcLayout.left, height = m_rcLayout.bottom - m_rcLayout.top;
  const int stripW = m_thumbnails->Width(), stripH = m_thumbnails->Height();
  if (HasCells()) {
    const std::vector<RECT> rects =
        koltoxu::ComputeCaseRects(width, height, m_nColumns, m_nRows, tree, stripW, stripH, vertical);
    for (int i = 0; i < m_nCaseCount && i < static_cast<int>(rects.size()); ++i)
      m_pParametresCase[i].m_pUneImage->MoveWindow(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
  }
  // The area outside the cells (the remainders of a strip) is black.
  CRect client;
  // From here on the rectangle stands for the area left to the cells, with the strip's band cut
  // off at the right or at the bottom.
  GetClientRect(&client);
  if (vertical)
    client.right -= stripW;
  else
    client.bottom -= stripH;
  if (HasCells()) {
    // Cells lie edge to edge from (0, 0): what is left is at the right and at the bottom.
    RECT last{};
    // Grows to the furthest right and bottom edges of the real cell windows. If no cell has a
    // window it stays empty, and the first fill below then covers the whole area.
    CRect cellsRect(0, 0, 0, 0);
    for (int i = 0; i < m_nCaseCount; ++i)
      if (m_pParametresCase[i].m_pUneImage->GetWnd() && m_pParametresCase[i].m_pUneImage->GetWindowRect(&last)) {
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&last.left));
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&last.right));
        cellsRect.right = std::max<int>(cellsRect.right, last.right);
        cellsRect.bottom = std::max<int>(cellsRect.bottom, last.bottom);
      }
    CClientDC dc(this);
    // Example: with 900 x 700 left for the cells and the cells ending at 899 and 698, this fills
    // one column of pixels down the full height, and the next fill two rows.
    if (cellsRect.right < client.right)
      dc.FillSolidRect(CRect(cellsRect.right, client.top, client.right, client.bottom), RGB(0, 0, 0));
    // This band stops at the right edge of the cells because the column beyond it has just been
    // filled down to the bottom.
    if (cellsRect.bottom < client.bottom)
      dc.FillSolidRect(CRect(client.left, cellsRect.bottom, std::min<int>(cellsRect.right, client.right), client.bottom),
                       RGB(0, 0, 0));
  }
  if (IsIconViewShown()) {
    if (CViewerImage* image = GetActiveImage(false)) {
      const int index = PositionOfImage(GetCurrentSerie(), image);
      if (index >= 0) m_thumbnails->SetActiveIcon(index);
    }
  }
  UpdateCasesSelection();
}

// A row or column outside the grid leaves the active cell as it is, but the rest still runs.
// Calling it with the present cell is therefore a way to bring the series, the strip and the
// highlights back in step, as SetLayout does.
void CVARNViewerView::SetActiveCase(int row, int column) {
  CViewerImage* before = GetActiveImage(false);
  if (row >= 0 && row < m_nRows && column >= 0 && column < m_nColumns) {
    m_nActiveRow = row;
    m_nActiveColumn = column;
  }
  if (CVARNSerie* serie = GetCurrentSerie(); serie && HasCells()) {
    // The page start is the active position minus the index of the active cell: cell 2 showing
    // position 10 means the page starts at 8. An empty cell gives a negative number, for instance
    // -1 - 3 = -4, which is raised to 0.
    const int first = GetActiveCaseImageIndex() - GetActiveCaseIndex();
    serie->SetFirstImage(std::max(first, 0));
  }
  if (IsIconViewShown()) {
    const int index = GetActiveCaseImageIndex();
    if (index >= 0) m_thumbnails->SetActiveIcon(index);
  }
  UpdateCasesSelection();
  // Images are compared, not cells, so selecting the same cell again does not notify the frame or
  // the other views.
  if (GetActiveImage(false) != before) OnActiveImageChanged();
}

void CVARNViewerView::OnActiveImageChanged() {
  m_pLastActiveImage = GetActiveImage(false);
  RefreshFrameCounters();
  SyncOtherViewsAfterImageChange(true, true);
}

// Picks the layout in three steps: the one stored for this modality and image type, else the last
// one used, else 1 x 1. The result is true only if a grid was built; false can also mean that the
// present grid already fits.
bool CVARNViewerView::ApplySerieLayout(CVARNSerie* serie, bool force) {
  if (!serie) return false;
  int columns = 1, rows = 1;
  const std::string modality = nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(serie->GetModality()));
  int c = 0, r = 0;
  // The lookup writes to c and r, and not to columns and rows, so that an incomplete answer such
  // as 2 x 0 cannot spoil the default.
  if (DbGetImageTypeLayout(modality, StoredImageType(serie->GetImageType()), c, r) && c > 0 && r > 0) {
    columns = c;
    rows = r;
  } else {
    int imageRows = 0, imageColumns = 0, seriesRows = 0, seriesColumns = 0;
    // This call gives rows before columns, the reverse of the order used by SetLayout and the
    // other layout calls here.
    if (DbGetLastLayouts(imageRows, imageColumns, seriesRows, seriesColumns) && imageColumns > 0 && imageRows > 0) {
      columns = imageColumns;
      rows = imageRows;
    }
  }
  if (force || columns != m_nColumns || rows != m_nRows || !HasCells()) return SetLayout(columns, rows);
  return false;
}

void CVARNViewerView::OnImageLayout(int columns, int rows) {
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  if (CVARNSerie* serie = GetCurrentSerie()) {
    const std::string modality =
        nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(serie->GetModality()));
    const std::string type = StoredImageType(serie->GetImageType());
    // Stored only when both modality and image type are known, since the two together form the key
    // that ApplySerieLayout looks up. The general last layout below is stored in any case.
    if (!modality.empty() && !type.empty()) DbSaveImageTypeLayout(modality, type, columns, rows);
  }
  DbSetLastImageLayout(columns, rows);
  // With a frame the choice is handed to it; the view lays itself out directly only when there is
  // none.
  if (CMainFrame* frame = MainFrame())
    frame->SetImageLayout(columns, rows);
  else
    SetLayout(columns, rows);
}

void CVARNViewerView::UpdateCase(int caseIndex, CViewerImage* image, bool now) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie || !HasCells()) return;
  // An index of -1 asks for the cell to be found from the image. With a real index the image
  // argument is not used, which is why callers may pass null for it.
  if (caseIndex == -1) {
    if (!image) return;
    caseIndex = FindCaseOfImage(image);
    if (caseIndex < 0) return;
  }
  if (caseIndex < 0 || caseIndex >= m_nCaseCount) return;
  CGWnd* wnd = m_pParametresCase[caseIndex].m_pUneImage->GetWnd();
  // Posted, so even an update with now set is done when the cell handles its messages, not before
  // this method returns. The flag only tells the cell how urgent it is.
  if (wnd && wnd->m_hWnd) wnd->PostMessage(CGWnd::kUpdateMessage, now ? 1 : 0, 0);
}

// Unlike UpdateCase this does not need a current series, so SetCurrentSerie can use it to clear
// the cells after the series is gone.
int CVARNViewerView::UpdateAllCases() {
  ++m_counters.updateAllCases;
  if (!HasCells()) {
    if (m_hWnd) Invalidate(FALSE);
    return 1;
  }
  for (int i = 0; i < m_nCaseCount; ++i) {
    if (CGWnd* wnd = m_pParametresCase[i].m_pUneImage->GetWnd(); wnd && wnd->m_hWnd)
      wnd->PostMessage(CGWnd::kUpdateMessage, 0, 0);
  }
  return 1;
}

// Does nothing if the image is in no cell. The refill mark comes first in both cases; then the
// cell either gets a posted message or, with immediately set, is updated within this call.
void CVARNViewerView::RenderCase(CViewerImage* image, bool immediately) {
  const int index = FindCaseOfImage(image);
  if (index < 0) return;
  CUneImage* cell = m_pParametresCase[index].m_pUneImage;
  cell->SetRefillPending(true);
  if (!immediately)
    UpdateCase(index, image, false);
  else
    cell->UpdateWindow(true);
}

// Marks the cells and nothing more: follow it with UpdateAllCases or the cells keep their old
// picture until something else updates them.
void CVARNViewerView::SetCasesModified() {
  ++m_counters.casesModified;
  for (int i = 0; i < m_nCaseCount; ++i) m_pParametresCase[i].m_pUneImage->SetRefillPending(true);
}

void CVARNViewerView::UpdateCasesSelection() {
  if (!HasCells()) return;
  bool selectedView = true;
  if (CMainFrame* frame = MainFrame(); frame && frame->m_hWnd) {
    CVARNViewerView* active = frame->GetActiveViewPane();
    // A frame without an active pane, or no frame at all, counts as this view being the selected
    // one.
    selectedView = !active || active == this;
  }
  CVARNViewerApp* app = GetViewerApp();
  const bool brightness = app && app->GetPreferences().useBrightnessForSelection;
  const int activeIndex = GetActiveCaseIndex();
  for (int i = 0; i < m_nCaseCount; ++i) {
    CUneImage* cell = m_pParametresCase[i].m_pUneImage;
    // Must be read before SetHighlight, which sets the new state.
    const bool wasActive = cell->IsActive();
    const bool changed = cell->SetHighlight(i == activeIndex, selectedView);
    // The image is drawn again only when the preference shows the selection by brightness, and
    // only in cells whose highlight changed. Otherwise a click would redraw the whole grid for
    // nothing.
    if ((changed || wasActive != (i == activeIndex)) && brightness) UpdateCase(i, nullptr, false);
  }
  if (IsIconViewShown()) {
    const int index = GetActiveCaseImageIndex();
    if (index >= 0) m_thumbnails->SetActiveIcon(index);
  }
  UpdateAviExportDialog();
}

// Brings the cells in line with what has been loaded so far: a cell whose image is available is
// drawn, while the others at most get a progress message.
void CVARNViewerView::UpdateLoadedCases() {
  ++m_counters.updateLoadedCases;
  FollowImageAfterStudyUpdate();  // context menus and study update
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie || !HasCells() || !GetDocument()) return;
  PlaceHangingProtocolImages(false);  // hanging protocols, mammography views: images just loaded
  // A series whose images could not be listed writes why in its first cell, which has no image.
  if (serie->GetImageCount() == 0 && !serie->GetDownloadError().empty()) UpdateCase(0, nullptr, false);
  const int source = serie->GetImageSource();
  const bool remote = source == viewer::SOURCE_HTTP || source == viewer::SOURCE_HTTPS || source == viewer::SOURCE_FTP;
  for (int i = 0; i < m_nCaseCount; ++i) {
    CViewerImage* image = ImageAtPosition(serie, m_pParametresCase[i].m_nImageIndex);
    if (!image) continue;
    if (image->IsAvailable()) {
      UpdateCase(i, image, false);
      continue;
    }
    bool seriesProgress = false, imageProgress = false;
    CGWnd* wnd = m_pParametresCase[i].m_pUneImage->GetWnd();
    // Progress of the whole series is shown by the first cell alone. While a cine runs there, that
    // cell gets no progress message at all.
    if (i == 0) {
      if (wnd && wnd->IsCineRunning()) continue;
      if (serie->HasNewImages()) {
        if (serie->IsFullyLoaded())
          UpdateCase(0, image, false);
        else
          seriesProgress = true;
      }
    }
    // For the remote sources only: an image counts as in progress while it is being reloaded, and
    // also when its transfer has reached 100 but it is not yet marked as loaded.
    if (remote) imageProgress = image->IsReloading() || (!image->IsLoaded() && image->GetProgress() == 100);
    if ((seriesProgress || imageProgress) && wnd && wnd->m_hWnd)
      wnd->PostMessage(CGWnd::kProgressMessage, seriesProgress ? 1 : 0, imageProgress ? 1 : 0);
  }
}

// Collects what a cell needs to draw itself and its texts. All tests come before the first write,
// so on false the record is unchanged. With loadedOnly the image must be loaded; without it
// record->image may be null on success.
bool CVARNViewerView::GetCaseInfo(CUneImage* cell, CaseImageInfo* record, bool loadedOnly) {
  if (!record || !cell) return false;
  const int index = GetCaseIndex(cell);
  if (index < 0) return false;
  CVARNViewerDoc* doc = GetDocument();
  CVARNExamen* study = GetCurrentExamen();
  CVARNSerie* serie = GetCurrentSerie();
  if (!doc || !study || !serie) return false;
  CViewerImage* image = ImageAtPosition(serie, m_pParametresCase[index].m_nImageIndex);
  if (loadedOnly && (!image || !image->IsAvailable())) return false;
  record->image = image;
  record->modality = serie->GetModality();
  record->scale = m_dScaleFactor;
  // Study and series numbers count from 1 for display: index 0 becomes 1, to be read against the
  // counts next to them.
  record->studyNumber = m_nCurrentExamen + 1;
  record->studyCount = doc->GetExamenCount();
  record->seriesNumber = m_nCurrentSerie + 1;
  record->seriesCount = study->GetSerieListCount();
  record->imageCount = serie->GetImageCountExpected();
  // With loadedOnly these four fields are left as the caller had them, so a caller that reads them
  // must have set them itself.
  if (!loadedOnly) {
    record->referenceLinesShown = HasSynchronizedView();
    record->seriesSynchronised = false;
    record->showSeriesProgress = !serie->IsFullyLoaded() && serie->LoadAllImages();
    record->showImageProgress =
        image && (image->IsReloading() || (!image->IsLoaded() && image->GetProgress() == 100));
  }
  if (m_cine->IsRequested()) {
    const bool cardiac = image && (image->IsQCAActive() || image->IsVGActive());
    const bool usable = image && image->IsAvailable();
    // Drops a pending cine request when the image cannot play: an analysis is active on it, or it
    // has a single frame. A series from a CD is the exception, as its request is kept until the
    // image is available and its frame count can be relied on.
    if (cardiac || (image && image->GetFrameCount() <= 1 && (serie->GetSourceKind() != viewer::KIND_CD || usable)))
      m_cine->ClearRequest();
    // Written only if a request was pending on entry; otherwise startCine keeps the value it came
    // with.
    record->startCine = m_cine->IsRequested();
  }
  return true;
}

// Starts loading at the first image missing from the visible page, so that the user gets what is
// on screen before the rest of the series.
void CVARNViewerView::StartDownloadFromPage(bool restart, bool thumbnail) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie || !HasCells()) return;
  if (thumbnail && ThumbnailStrip::IsWanted(serie) && IsIconViewShown()) {
    const int index = GetActiveCaseImageIndex();
    if (index >= 0) m_thumbnails->SetActiveIcon(index);
  }
  UpdateAviExportDialog();
  // A fully loaded series needs nothing more, except that one of modality SR goes on to the search
  // below.
  if (serie->IsFullyLoaded() && serie->GetModality() != nsModality::SR) return;
  // The largest int stands for nothing missing; the minimum over the cells replaces it as soon as
  // one lacks its image.
  int smallest = std::numeric_limits<int>::max();
  for (int i = 0; i < m_nCaseCount; ++i) {
    const int position = m_pParametresCase[i].m_nImageIndex;
    if (position < 0) continue;
    CViewerImage* image = serie->GetImage(position);
    if (image && image->IsAvailable()) continue;
    // A position without an image object counts as missing too. Example: cells at 8, 9, 10 and 11
    // with only 8 loaded give 9.
    smallest = std::min(smallest, position);
  }
  // If the page is complete, a download starts only when restart is set, and then from position 0.
  if (smallest != std::numeric_limits<int>::max())
    serie->StartDownload(smallest, true, viewer::FORMAT_OWN);
  else if (restart)
    serie->StartDownload(0, true, viewer::FORMAT_OWN);
}

// ---------------------------------------------------------------- the thumbnail strip

bool CVARNViewerView::EnsureIconView() { return m_thumbnails->Ensure(this, GetCurrentSerie()); }

// RecalcLayout calls this before it moves the cells, so each layout leaves them marked for refill
// at their new size.
void CVARNViewerView::ShowIconView() {
  m_thumbnails->ShowFor(this, GetCurrentSerie());
  for (int i = 0; i < m_nCaseCount; ++i) m_pParametresCase[i].m_pUneImage->SetRefillPending(true);
}

void CVARNViewerView::UpdateIconView() {
  ++m_counters.updateIconView;
  // The cells are laid out again only when the strip reports a change that calls for it; a plain
  // refresh leaves the grid alone.
  if (m_thumbnails->Refresh(GetCurrentSerie(), GetActiveImage(false))) RecalcLayout();
}

void CVARNViewerView::OnShowIcons() {
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie) return;
  // Switches the strip's state, but it can be turned on only for a modality that allows
  // thumbnails. The flag is kept on the series, and RecalcLayout then shows or hides the strip
  // through ShowIconView.
  serie->SetThumbnailsShown(!IsIconViewShown() && koltoxu::ModalityAllowsThumbnails(serie->GetModality()));
  RecalcLayout();
  UpdateAllCases();
}

// The series display and its paging are in ViewSeriesDisplay.cpp.

// ---------------------------------------------------------------- the study update (StudyUpdate)

void CVARNViewerView::OnStudyUpdateCommand() { OnStudyUpdate(); }
void CVARNViewerView::OnStudyUpdate() { m_studyUpdate->Run(); }
bool CVARNViewerView::ShowImageByUID(const std::string& uid) { return m_studyUpdate->ShowImageByUID(uid); }
void CVARNViewerView::FollowImageAfterStudyUpdate() { m_studyUpdate->FollowImage(); }
bool CVARNViewerView::WasStudyUpdateStopped() const { return m_studyUpdate->WasStopped(); }
const std::string& CVARNViewerView::GetStudyUpdateSummary() const { return m_studyUpdate->GetSummary(); }

// ---------------------------------------------------------------- messages

LRESULT CVARNViewerView::OnPrintDialogQuery(WPARAM, LPARAM) { return 1; }

LRESULT CVARNViewerView::OnShowImage(WPARAM wParam, LPARAM) {
  // WPARAM is unsigned, so the value goes through a signed type of the same width first: a
  // position sent as -1 arrives as -1 and not as a huge number.
  const int position = static_cast<int>(static_cast<INT_PTR>(wParam));
  ShowImage(position, true, false);
  return 0;
}

LRESULT CVARNViewerView::OnShowSerie(WPARAM wParam, LPARAM) {
  m_navigation->ShowSerie(static_cast<int>(wParam));
  return 0;
}

LRESULT CVARNViewerView::OnShowPosition(WPARAM wParam, LPARAM lParam) {
  // Only an lParam of exactly 1 sets the flag; other non-zero values count as false.
  m_navigation->ShowPosition(static_cast<int>(wParam), lParam == 1);
  return 0;
}

// ---------------------------------------------------------------- commands

void CVARNViewerView::OnImageLayoutCommand(UINT nID) {
  int columns = 0, rows = 0;
  if (koltoxu::ImageLayoutOfCommand(nID, columns, rows)) OnImageLayout(columns, rows);
}

void CVARNViewerView::OnUpdateImageLayout(CCmdUI* pCmdUI) {
  int columns = 0, rows = 0;
  if (!koltoxu::ImageLayoutOfCommand(pCmdUI->m_nID, columns, rows)) return;
  const UINT id = pCmdUI->m_nID;
  // Other commands that do map to a layout are greyed, yet they can still carry the check mark set
  // below.
  pCmdUI->Enable(id == 1579 || id == 1580 || id == 1581 || id == 1583 || id == 1584 || id == 1586);
  // Compared with the requested layout, not the present grid, so the mark follows the user's
  // choice even when no series is open.
  pCmdUI->SetCheck(columns == m_nRequestedColumns && rows == m_nRequestedRows);
}

void CVARNViewerView::OnSeriesLayoutCommand(UINT nID) {
  int columns = 0, rows = 0;
  if (!koltoxu::SeriesLayoutOfCommand(nID, columns, rows)) return;
  // A series layout concerns the whole frame and not this view, so the frame is asked to arrange
  // it.
  if (CMainFrame* frame = MainFrame(); frame && frame->m_hWnd) frame->BeginStudyLoading(columns, rows);
}

void CVARNViewerView::OnUpdateSeriesLayout(CCmdUI* pCmdUI) {
  int columns = 0, rows = 0;
  // This command gets its size here, without the table. It lies outside the range enabled below,
  // so it is greyed but still checked when the state is 2 columns by 4 rows.
  if (pCmdUI->m_nID == 1697) {
    columns = 2;
    rows = 4;
  } else if (!koltoxu::SeriesLayoutOfCommand(pCmdUI->m_nID, columns, rows)) {
    return;
  }
  const CViewerDisplayState& state = ViewerDisplayState();
  pCmdUI->Enable(pCmdUI->m_nID >= 1693 && pCmdUI->m_nID <= 1696);
  pCmdUI->SetCheck(state.columns == columns && state.rows == rows);
}

void CVARNViewerView::OnShowIconsCommand() { OnShowIcons(); }

// The moves between studies and series and the page commands' state (StudyNavigation).
void CVARNViewerView::OnNextStudy() { m_navigation->NextStudy(); }
void CVARNViewerView::OnPreviousStudy() { m_navigation->PreviousStudy(); }
void CVARNViewerView::OnUpdateNextStudy(CCmdUI* pCmdUI) { pCmdUI->Enable(m_navigation->CanShowNextStudy()); }
void CVARNViewerView::OnUpdatePreviousStudy(CCmdUI* pCmdUI) { pCmdUI->Enable(m_navigation->CanShowPreviousStudy()); }

void CVARNViewerView::OnNextSerie() {
  Record("OnNextSerie");
  m_navigation->NextSerie();
}

void CVARNViewerView::OnPreviousSerie() {
  Record("OnPreviousSerie");
  m_navigation->PreviousSerie();
}

void CVARNViewerView::OnUpdateNextSerie(CCmdUI* pCmdUI) { pCmdUI->Enable(m_navigation->CanShowNextSerie()); }
void CVARNViewerView::OnUpdatePreviousSerie(CCmdUI* pCmdUI) { pCmdUI->Enable(m_navigation->CanShowPreviousSerie()); }

// The page commands reach the active view first; in film mode the frame pages the grid.
void CVARNViewerView::OnPreviousPageCommand() {
  // The film mode is asked first, with -1 for back and 1 for forward; only if it declines does
  // this view turn its own page.
  if (!StudyNavigation::PageByFilm(-1)) OnPreviousPage();
}
void CVARNViewerView::OnNextPageCommand() {
  if (!StudyNavigation::PageByFilm(1)) OnNextPage();
}
void CVARNViewerView::OnUpdatePreviousPage(CCmdUI* pCmdUI) { pCmdUI->Enable(m_navigation->CanShowPreviousPage()); }
void CVARNViewerView::OnUpdateNextPage(CCmdUI* pCmdUI) { pCmdUI->Enable(m_navigation->CanShowNextPage()); }

void CVARNViewerView::OnPreviousImageCommand() { OnPreviousImage(false); }
void CVARNViewerView::OnNextImageCommand() { OnNextImage(false); }

void CVARNViewerView::OnUpdateInvertImageOrder(CCmdUI* pCmdUI) {
  CVARNSerie* serie = GetCurrentSerie();
  // Enabling and checking are independent: a series that does not allow the command still shows
  // whether its order is inverted.
  pCmdUI->Enable(serie && serie->IsVolumeModality() && !serie->IsHPSerie());
  pCmdUI->SetCheck(serie && serie->IsInvertedOrder());
}

void CVARNViewerView::OnNoAction() {}

// ---------------------------------------------------------------- refreshes and cine


void CVARNViewerView::ReapplyZoom() { ++m_counters.reapplyZoom; }

// The windowing, flips, inversion, zoom and reset commands of the active image are in
// ViewDisplayCommands.cpp; the cine and the mouse in ViewMouse.cpp.

// ---- operations of the keyboard

void CVARNViewerView::SelectTool(const char* name, int mode) {
  Record(name, mode);
  // The mode is kept by the application, not by this view, so the chosen tool is not tied to one
  // pane.
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(mode);
}

// Return (and command 16179): the active image's key-image mark is toggled; the marked
// images go to the film composer by Shift+F4.
void CVARNViewerView::OnMarkKeyImage() {
  Record("OnMarkKeyImage");
  // The image need not be loaded to be marked; without a current series there is nothing to mark.
  CViewerImage* image = GetCurrentSerie() ? GetActiveImage(false) : nullptr;
  // When the toggle reports failure the cell is not redrawn, since its mark is unchanged.
  if (!image || !viewer::ToggleKeyImageMark(image)) return;
  UpdateCase(GetActiveCaseIndex(), image, true);
}

void CVARNViewerView::OnActionArrow() { SelectTool("OnActionArrow", kArrowMode); }
void CVARNViewerView::OnActionScroll() { SelectTool("OnActionScroll", kScrollMode); }
void CVARNViewerView::OnActionInvertedMagnifier() { SelectTool("OnActionInvertedMagnifier", kInvertedMagnifierMode); }
void CVARNViewerView::OnActionMagnifier() { SelectTool("OnActionMagnifier", kMagnifierMode); }
void CVARNViewerView::OnActionDistance() { SelectTool("OnActionDistance", kDistanceMode); }
void CVARNViewerView::OnActionNeutral() { SelectTool("OnActionNeutral", kNeutralMode); }
void CVARNViewerView::OnActionPan() { SelectTool("OnActionPan", kPanMode); }
void CVARNViewerView::OnActionWindowing() { SelectTool("OnActionWindowing", kWindowingMode); }
// ---- sending images to the film composer (FilmComposerSender)

// Command 16059: the active cell; a hidden composer stays hidden with the care export.
void CVARNViewerView::OnAddToFilmComposer() {
  CVARNViewerApp* app = GetViewerApp();
  SendCaseToFilmComposer(GetActiveCaseIndex(), app && app->IsCareExportEnabled());
}

// Command 1020: shows a hidden composer, hides a visible one.
void CVARNViewerView::OnToggleFilmComposer() {
  if (CVARNViewerApp* app = GetViewerApp()) app->ShowFilmComposer(true, false);
}

// Command 16265: the graphic elements' "what you see is what you get" option toggles, and
// the views are drawn again with it.
void CVARNViewerView::OnToggleWysiwyg() {
  GE_Base::SetWysiwygOption(!GE_Base::GetWysiwygOption());
  // The option is static, hence shared by all elements in the program, so every view of the
  // document is refreshed and not just this one.
  if (CVARNViewerDoc* doc = GetDocument()) doc->RefreshAllViews();
}

// Command 16045: the composer's images go to the image server, one picture per cell. Like its
// button state, it needs the CARE export switch; without a composer there is nothing to send.
void CVARNViewerView::OnCareExport() {
  // The call returns null when the export is not possible, and this is the only test made here
  // before sending.
  CFilmComposeurDlg* composer = FilmComposerSender::CareExportComposer();
  if (!composer) return;
  Record("OnCareExport");
  FilmComposerSender::SendToServer(composer);
}

bool CVARNViewerView::IsFilmComposerUsed() const { return FilmComposerSender::IsComposerUsed(); }

bool CVARNViewerView::AddCellToFilmComposer(CFilmComposeurDlg* composer, int cell) {
  return m_filmComposer->AddCell(composer, cell);
}

void CVARNViewerView::SendCaseToFilmComposer(int cell, bool keepHidden) { m_filmComposer->SendCase(cell, keepHidden); }

void CVARNViewerView::SendImageUnderCursorToFilmComposer(bool careExport) {
  Record("SendImageUnderCursorToFilmComposer", careExport ? 1 : 0);
  m_filmComposer->SendImageUnderCursor(careExport);
}

void CVARNViewerView::SendDisplayedImagesToFilmComposer() {
  Record("SendDisplayedImagesToFilmComposer");
  m_filmComposer->SendDisplayedImages();
}

// Series printing: every N-th image of the complete series at full size.
void CVARNViewerView::OnPrintSerie() {
  Record("OnPrintSerie");
  m_filmComposer->PrintSerie();
}

// Loading the selected images needs the film composer's selection; without one the user
// is told what to do.
LRESULT CVARNViewerView::OnLoadSelectionIntoFilmComposer(WPARAM, LPARAM) {
  Record("LoadSelectionIntoFilmComposer");
  // The helper does the whole work, including the message to the user, so the handler returns 0
  // whether or not anything was loaded.
  m_filmComposer->LoadMarkedImages();
  return 0;
}
