// The film composer: cells and pages, selection, layouts, the commands of the dialog.
#include <film/CFilmComposeurDlg.h>

#include <film/FilmIds.h>

#include "FilmSupport.h"

#include <imagebank/CGBitmap.h>
#include <imagebank/CVARNImage.h>
#include <settings/LayoutPresets.h>
#include <settings/ServerSettings.h>
#include <win32/cnumbers.h>

#include <algorithm>

using kxfilm::Tr;

namespace {
// Keeps a film as one flat row of places, cut into pages of columns times rows, with a parallel
// row of selection flags. The page count includes one empty page at the end, so a new image finds
// room; the title and the page buttons leave that page out. Editing commands change the cells,
// draw the preview and call UpdateControls, which compacts the pages and then refreshes title and
// buttons. The dialog owns the cells from AddImage on. Printer settings are stored after many of
// the choices and once more when the window closes.
const std::array<CFilmComposeurDlg::LayoutButton, 9> kLayouts = {{
    {IDC_FILM_LAYOUT_1X1, 1, 1, N_("1x1 Image Layout"), 12063, 12046},
    {IDC_FILM_LAYOUT_1X2, 1, 2, N_("1x2 Image Layout"), 12064, 12047},
    {IDC_FILM_LAYOUT_2X1, 2, 1, N_("2x1 Image Layout"), 12065, 12048},
    {IDC_FILM_LAYOUT_2X2, 2, 2, N_("2x2 Image Layout"), 12066, 12049},
    {IDC_FILM_LAYOUT_2X3, 2, 3, N_("2x3 Image Layout"), 12067, 12050},
    {IDC_FILM_LAYOUT_3X3, 3, 3, N_("3x3 Image Layout"), 12442, 12440},
    {IDC_FILM_LAYOUT_3X4, 3, 4, N_("3x4 Image Layout"), 12070, 12053},
    {IDC_FILM_LAYOUT_4X4, 4, 4, N_("4x4 Image Layout"), 12072, 12055},
    {IDC_FILM_LAYOUT_4X5, 4, 5, N_("4x5 Image Layout"), 12107, 12118},
}};
}  // namespace

// The table has static lifetime, so the reference stays valid for the whole run of the program.
const std::array<CFilmComposeurDlg::LayoutButton, 9>& CFilmComposeurDlg::LayoutButtons() { return kLayouts; }

// The 3x3 button has an entry of its own beside the range from 1x1 to 4x5. Both lead to
// OnLayoutButton, which looks the id up in kLayouts, so an id of the range that is missing there
// leaves the layout as it is. The two messages at the end run the same handlers as the archive and
// print buttons.
BEGIN_MESSAGE_MAP(CFilmComposeurDlg, ZRMFC_Dialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEWHEEL()
ON_BN_CLICKED(IDC_FILM_PREVIOUS, OnPrevious)
ON_BN_CLICKED(IDC_FILM_NEXT, OnNext)
ON_BN_CLICKED(IDC_FILM_IMAGE, OnDeleteImage)
ON_BN_CLICKED(IDC_FILM_FILM, OnDeleteFilm)
ON_BN_CLICKED(IDC_FILM_PRINT, OnPrint)
ON_BN_CLICKED(IDC_FILM_SAVE_AS, OnSaveAs)
ON_BN_CLICKED(IDC_FILM_ARCHIVE, OnArchive)
ON_BN_CLICKED(IDC_FILM_ADD_TO_REPORT, OnAddToReport)
ON_COMMAND_RANGE(IDC_FILM_LAYOUT_3X3, IDC_FILM_LAYOUT_3X3, OnLayoutButton)
ON_COMMAND_RANGE(IDC_FILM_LAYOUT_1X1, IDC_FILM_LAYOUT_4X5, OnLayoutButton)
ON_CBN_SELCHANGE(IDC_FILM_FORMATS, OnFormatChange)
ON_COMMAND_RANGE(IDC_FILM_INFO_PRINTER, IDC_FILM_INFO_VIEWER, OnInformation)
ON_BN_CLICKED(IDC_FILM_WHITE_BACKGROUND, OnWhiteBackground)
ON_BN_CLICKED(IDC_FILM_COLOR_TO_GRAY, OnColorToGray)
ON_BN_CLICKED(IDC_FILM_DELETE_AND_SHIFT, OnDeleteAndShift)
ON_BN_CLICKED(IDC_FILM_KEEP_FILM, OnKeepFilm)
ON_BN_CLICKED(IDC_FILM_PREVIEW, OnPreviewCheck)
ON_COMMAND_RANGE(IDC_FILM_DICOM_PRINTERS, IDC_FILM_WINDOWS_PRINTERS, OnPrinterKind)
ON_CBN_SELCHANGE(IDC_FILM_PRINTER_LIST, OnPrinterChange)
ON_CBN_SELCHANGE(IDC_FILM_ZOOM_PRESETS, OnZoomPresetChange)
ON_BN_CLICKED(IDC_FILM_PREDEFINED_ZOOM, OnPredefinedZoom)
ON_BN_CLICKED(IDC_FILM_CONFIGURATION, OnConfiguration)
ON_MESSAGE(CFilmComposeurDlg::kArchiveMessage, OnArchiveMessage)
ON_MESSAGE(CFilmComposeurDlg::kPrintMessage, OnPrintMessage)
END_MESSAGE_MAP()

CFilmComposeurDlg::CFilmComposeurDlg(CWnd* parent) : ZRMFC_Dialog(IDD_FILM_COMPOSER, parent) {
  // Two pages of one place: the first receives the images, the second stays empty.
  m_cells.assign(2, nullptr);
  // The flags run parallel to m_cells: whatever resizes, shifts or clears one must do the same to
  // the other, because both are read with the same place index.
  m_selected.assign(2, false);
}

// The cells are owned here. Deleting one also gives back its fetched frame, since the destructor
// of CImageBox calls ReleaseFrame.
CFilmComposeurDlg::~CFilmComposeurDlg() {
  for (CImageBox*& cell : m_cells) {
    delete cell;
    cell = nullptr;
  }
}

// The first argument is ignored and a null parent becomes the main window. The resource guard must
// live through the creation, and the first preview is drawn after OnInitDialog has measured the
// page.
BOOL CFilmComposeurDlg::Create(UINT, CWnd* parent) {
  kxfilm::LibraryResources resources;
  if (!ZRMFC_Dialog::Create(IDD_FILM_COMPOSER, parent ? parent : AfxGetMainWnd())) return FALSE;
  UpdateControls();
  RenderPreview(kPreview);
  return TRUE;
}

// ---- cells and pages ----------------------------------------------------------------------

CImageBox* CFilmComposeurDlg::GetCell(int place) const {
  // Null stands both for an empty place and for an index outside the film.
  return place >= 0 && place < GetPlaceCount() ? m_cells[static_cast<size_t>(place)] : nullptr;
}

bool CFilmComposeurDlg::IsSelected(int place) const {
  return place >= 0 && place < GetPlaceCount() && m_selected[static_cast<size_t>(place)];
}

int CFilmComposeurDlg::GetImageCount() const {
  return static_cast<int>(std::count_if(m_cells.begin(), m_cells.end(), [](CImageBox* c) { return c != nullptr; }));
}

// Cells, flags and page count grow together. The new places are empty, which gives the film a new
// empty last page when an image is about to use the old one.
void CFilmComposeurDlg::GrowOnePage() {
  m_cells.resize(m_cells.size() + static_cast<size_t>(GetPlacesPerPage()), nullptr);
  m_selected.resize(m_cells.size(), false);
  ++m_pageCount;
}

// Takes over the cell; a null one is ignored. The search starts at the current page, not at the
// first, and takes the first empty place from there, so gaps left by a deletion are filled before
// later pages. The current page follows the image. Gaps on earlier pages stay.
void CFilmComposeurDlg::AddImage(CImageBox* cell) {
  if (!cell) return;
  const bool wasLastPage = m_currentPage + 1 == m_pageCount;
  const int perPage = GetPlacesPerPage();
  int place = -1;
  for (int page = m_currentPage; page != m_pageCount && place < 0; ++page) {
    const int first = page * perPage, last = first + perPage - 1;
    // Reaching the last page means an image may land on it, so another page is added first. With
    // one place per page and two places, a second image looks at place 1: 1 >= 1, and the film
    // grows to three places.
    if (last >= GetPlaceCount() - 1) GrowOnePage();
    for (int i = first; i <= last; ++i)
      if (!m_cells[static_cast<size_t>(i)]) {
        place = i;
        m_currentPage = page;
        break;
      }
  }
  if (place < 0) {  // cannot happen: the last page is always empty
    delete cell;
    return;
  }
  m_cells[static_cast<size_t>(place)] = cell;
  m_selected[static_cast<size_t>(place)] = false;
  // The composer writes the window texts of the cell's information elements.
  InstallTextCallbacks(cell);
  if (place / perPage == m_currentPage) RenderPlace(place, kPreview);
  if (place % perPage == 0 || !wasLastPage) RenderPreview(kPreview);
  UpdateActionButtons();
}

// Empties one place without moving the others, drawing or compacting; callers do that. The index
// must be valid, as it isn't checked. An empty place is accepted and merely loses its selection.
// The callbacks and the frame are given up while the cell still exists.
void CFilmComposeurDlg::RemoveCell(int place) {
  CImageBox*& cell = m_cells[static_cast<size_t>(place)];
  if (cell) {
    RemoveTextCallbacks(cell);
    cell->ReleaseFrame();
  }
  delete cell;
  cell = nullptr;
  m_selected[static_cast<size_t>(place)] = false;
}

// Sets the length of the film to the pages in use plus one empty page. It also lengthens: after a
// layout change the number of places may be too small for, or no multiple of, the new page size.
void CFilmComposeurDlg::CompactPages() {
  const int perPage = GetPlacesPerPage();
  int last = -1;
  for (int i = GetPlaceCount() - 1; i >= 0; --i)
    if (m_cells[static_cast<size_t>(i)]) {
      last = i;
      break;
    }
  // With four places per page and the last image at place 5, 5 / 4 + 2 gives three pages, so 12
  // places. A film without images keeps two pages.
  const size_t places = static_cast<size_t>(perPage * ((last < 0 ? 0 : last / perPage) + 2));
  // Only empty places are cut: the last image lies on the second last page.
  m_cells.resize(places, nullptr);
  m_selected.resize(places, false);
  m_pageCount = static_cast<int>(places) / perPage;
  // The current page may have been cut off or be the empty last one. With three pages left, index
  // 2 becomes 1, and the preview is drawn again because another page is now shown.
  if (m_currentPage > m_pageCount - 2) {
    m_currentPage = std::max(m_pageCount - 2, 0);
    RenderPreview(kPreview);
  }
}

// The empty last page is not counted: three pages with the first one shown give " 1 / 2". Call it
// after CompactPages, which brings the page count and the current page into range.
std::string CFilmComposeurDlg::Title() const {
  std::string title = Tr("Film Composer: Film");
  if (GetImageCount() == 0) return title + " 1";
  char text[64];
  KxSnprintfC(text, sizeof text, " %d / %d", m_currentPage + 1, m_pageCount - 1);
  return title + text;
}

// Places without a cell or without an image are passed over, so an empty film answers true. A
// single image without a pixel size, or with a negative one, makes the answer false for the whole
// film.
bool CFilmComposeurDlg::EveryImageHasPixelSpacing() const {
  for (CImageBox* cell : m_cells) {
    CDICOMImage* image = cell ? cell->GetDicomImage() : nullptr;
    if (!image) continue;
    if (!image->HasPixelSize() || image->GetXPixelSize() < 0 || image->GetYPixelSize() < 0) return false;
  }
  return true;
}

// Brings the dialog in line with the film after a change. Compaction runs even while there is no
// window, so the page count is right before the dialog opens. It must come before the page buttons
// and the title, which use the page count and the current page it may change.
void CFilmComposeurDlg::UpdateControls() {
  // "Predefined zoom" sizes the images by their pixel spacing at the printer's presets: it
  // is offered only with presets and when every image has a spacing.
  const bool spacing = EveryImageHasPixelSpacing();
  const bool offered = !m_zoomPresetValues.empty() && spacing;
  if (!offered) {
    // Read before the flag is cleared, since the redraw below depends on whether the zoom was on
    // until now.
    const bool wasOn = m_predefinedZoom;
    m_predefinedZoom = false;
    if (wasOn && !spacing) RenderPreview(kPreview);
  }
  if (m_hWnd) {
    if (CWnd* check = GetDlgItem(IDC_FILM_PREDEFINED_ZOOM)) check->EnableWindow(offered);
    if (CWnd* presets = GetDlgItem(IDC_FILM_ZOOM_PRESETS)) presets->EnableWindow(offered && m_predefinedZoom);
  }
  if (m_hWnd) UpdateData(FALSE);
  CompactPages();
  if (!m_hWnd) return;
  // The second last page is the last one with images: of three pages, Next is enabled on index 0
  // and disabled on index 1.
  if (CWnd* next = GetDlgItem(IDC_FILM_NEXT)) next->EnableWindow(m_currentPage < m_pageCount - 2);
  if (CWnd* previous = GetDlgItem(IDC_FILM_PREVIOUS)) previous->EnableWindow(m_currentPage > 0);
  SetWindowText(Title().c_str());
  UpdateActionButtons();
  InvalidateRect(&m_previewRect, FALSE);
}

void CFilmComposeurDlg::UpdateActionButtons() {
  if (!m_hWnd) return;
  const bool any = GetImageCount() > 0;
  for (UINT id : {IDC_FILM_PRINT, IDC_FILM_ARCHIVE, IDC_FILM_SAVE_AS, IDC_FILM_ADD_TO_REPORT})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(any);
}

// Walks the places until as many were removed as were selected at the start. Without shifting, the
// removed places stay as gaps; their flag is now false, so the next pass moves on. With shifting,
// selecting B and C in A B C D removes B, finds C at the same index, removes it too and leaves A
// D.
void CFilmComposeurDlg::DeleteSelectedImages() {
  int n = static_cast<int>(std::count(m_selected.begin(), m_selected.end(), true));
  int i = 0;
  while (n > 0 && i < GetPlaceCount()) {
    if (!m_selected[static_cast<size_t>(i)]) {
      ++i;
      continue;
    }
    RemoveCell(i);
    if (m_deleteAndShift) {
      // Later cells move one place back, across page boundaries; place i is looked at again.
      std::move(m_cells.begin() + i + 1, m_cells.end(), m_cells.begin() + i);
      // Moving raw pointers copies them, so the last place is cleared to keep two places from
      // owning one cell.
      m_cells.back() = nullptr;
      for (size_t k = static_cast<size_t>(i); k + 1 < m_selected.size(); ++k) m_selected[k] = m_selected[k + 1];
      m_selected.back() = false;
    }
    --n;
  }
  std::fill(m_selected.begin(), m_selected.end(), false);
  RenderPreview(kPreview);
  UpdateControls();
}

// Removes the images of the shown page, selected or not. Without shifting, a page in the middle
// stays in the film as an empty page; CompactPages cuts only behind the last image.
void CFilmComposeurDlg::DeleteCurrentPage() {
  const int perPage = GetPlacesPerPage(), first = m_currentPage * perPage;
  for (int i = first; i < first + perPage && i < GetPlaceCount(); ++i) RemoveCell(i);
  // The last page with images needs no shift, as nothing follows it; the view steps back instead.
  // The first page has none before it and stays.
  if (m_currentPage == m_pageCount - 2 && m_currentPage != 0) {
    --m_currentPage;
  } else if (m_deleteAndShift) {
    // Whole pages move forward by one page length, so each image keeps its position on its page:
    // pages A B C become A C when B is deleted. The places freed at the end are then cleared, for
    // cells and flags alike.
    std::move(m_cells.begin() + first + perPage, m_cells.end(), m_cells.begin() + first);
    std::fill(m_cells.end() - perPage, m_cells.end(), nullptr);
    std::move(m_selected.begin() + first + perPage, m_selected.end(), m_selected.begin() + first);
    std::fill(m_selected.end() - perPage, m_selected.end(), false);
  }
  RenderPreview(kPreview);
  UpdateControls();
}

// Turns a click in the page rectangle into a place and changes the selection. Clicks outside the
// page or on a page without area change nothing. Empty places can be selected like filled ones.
void CFilmComposeurDlg::SelectAt(CPoint point, bool shift, bool ctrl) {
  if (m_cells.empty() || !m_pageRect.PtInRect(point) || m_pageRect.Width() <= 0 || m_pageRect.Height() <= 0) return;
  const int x = point.x - m_pageRect.left, y = point.y - m_pageRect.top;
  // Multiplying before dividing keeps the integer result exact: on a page 300 wide with 3 columns,
  // x = 150 gives 450 / 300 = 1. The limit keeps the index inside the last column.
  const int column = std::min(x * m_columns / m_pageRect.Width(), m_columns - 1);
  const int row = std::min(y * m_rows / m_pageRect.Height(), m_rows - 1);
  // On a 2x2 layout, column 1 of row 0 on page index 1 is place 1 + 2 * (0 + 2 * 1) = 5.
  const int place = column + m_columns * (row + m_rows * m_currentPage);
  if (place >= GetPlaceCount()) return;
  if (shift) {
    std::fill(m_selected.begin(), m_selected.end(), false);
    for (int i = m_selectionAnchor; i <= place; ++i) m_selected[static_cast<size_t>(i)] = true;
  } else if (ctrl) {
    // A ctrl click and a plain click move the anchor; a shift click leaves it, so the next range
    // starts from the same place.
    m_selectionAnchor = place;
    m_selected[static_cast<size_t>(place)] = !m_selected[static_cast<size_t>(place)];
  } else {
    std::fill(m_selected.begin(), m_selected.end(), false);
    m_selectionAnchor = place;
    m_selected[static_cast<size_t>(place)] = true;
  }
  UpdateControls();
}

void CFilmComposeurDlg::PreviousPage() {
  if (m_currentPage <= 0) return;
  --m_currentPage;
  RenderPreview(kPreview);
  UpdateControls();
}

// The step may reach the empty last page. UpdateControls then has CompactPages lead the view back:
// with images on two of three pages, index 1 goes to 2 and returns to 1.
void CFilmComposeurDlg::NextPage() {
  if (m_currentPage >= m_pageCount - 1) return;
  ++m_currentPage;
  RenderPreview(kPreview);
  UpdateControls();
}

// Changes the page size while the cells keep their flat order, so images may move to another page
// but never change their sequence. Sizes below one are refused.
void CFilmComposeurDlg::SetLayout(int columns, int rows) {
  if (columns < 1 || rows < 1) return;
  // From the empty last page the view goes back one page, so that the place remembered next lies
  // among the images.
  if (m_currentPage == m_pageCount - 1 && m_currentPage != 0) --m_currentPage;
  const int first = GetPlacesPerPage() * m_currentPage;
  m_columns = columns;
  m_rows = rows;
  if (m_formats.m_hWnd) {
    // Columns sit above the low 16 bits and rows in them, the form OnFormatChange takes apart
    // again: 3 columns and 4 rows give 196612. A layout missing from the list leaves its selection
    // as it was.
    const DWORD_PTR data = static_cast<DWORD_PTR>(columns) * 65536 + static_cast<DWORD_PTR>(rows);
    for (int i = 0; i < m_formats.GetCount(); ++i)
      if (m_formats.GetItemData(i) == data) m_formats.SetCurSel(i);
  }
  // The new page is the one that holds the first place shown before. From page index 2 of a 2x2
  // layout, place 8 falls on 8 / 9 = 0 in a 3x3 layout.
  m_currentPage = first / (columns * rows);
  // The places are counted again for the new page size (the compaction below).
  UpdateControls();
  ComputePageLayout();
  RenderPreview(kPreview);
  UpdateLayoutButtons();
}

// Each cell is removed before the rows are assigned anew, because assigning null over the pointers
// would not delete them. What remains is one page for images and the empty last page.
void CFilmComposeurDlg::ClearFilm() {
  for (int i = 0; i < GetPlaceCount(); ++i) RemoveCell(i);
  m_cells.assign(static_cast<size_t>(2 * GetPlacesPerPage()), nullptr);
  m_selected.assign(m_cells.size(), false);
  m_pageCount = 2;
  m_currentPage = 0;
  RenderPreview(kPreview);
}

// Ends a finished command: unless the film is to be kept, it is emptied and the dialog closes
// through OnCancel, which stores settings and position. Force overrides the wish to keep it.
void CFilmComposeurDlg::EndCommand(bool force) {
  if (!m_keepFilm || force) {
    ClearFilm();
    if (m_hWnd) OnCancel();
  } else {
    UpdateControls();
  }
}

// True means the user was told and the caller must stop.
bool CFilmComposeurDlg::RefuseWithoutImage() {
  if (GetImageCount() > 0) return false;
  ::MessageBoxA(GetSafeHwnd(), m_noImageMessage.c_str(), "KOLTOXU", MB_OK | MB_ICONINFORMATION);
  return true;
}

// Lists each source name once, in film order, however many cells show the error picture for it.
// Cells without a name share one empty entry.
std::vector<std::string> CFilmComposeurDlg::ErrorImageFiles() const {
  std::vector<std::string> files;
  for (CImageBox* cell : m_cells)
    if (cell && cell->ShowsErrorImage() && std::find(files.begin(), files.end(), cell->GetSourceName()) == files.end())
      files.push_back(cell->GetSourceName());
  return files;
}

// True means at least one cell shows the error picture and the caller must stop. The outcome text
// leads the message, followed by the files.
bool CFilmComposeurDlg::RefuseErrorImages(const std::string& outcome) {
  const std::vector<std::string> files = ErrorImageFiles();
  if (files.empty()) return false;
  // Short lines: the box keeps a long file name whole on its line.
  std::string text = outcome;
  text.append(1, '\n').append(Tr("These files could not be read:"));
  for (const std::string& file : files) text.append(1, '\n').append(file.empty() ? Tr("(a file without name)") : file);
  text.append(1, '\n').append(Tr("The film shows the error picture in their place.")).append(1, '\n');
  text.append(Tr("Remove them from the film, then try again."));
  ::MessageBoxA(GetSafeHwnd(), text.c_str(), nullptr, MB_OK | MB_ICONSTOP);
  return true;
}

// ---- the dialog ----------------------------------------------------------------------------

void CFilmComposeurDlg::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  // The layout buttons are the composer's own skinned buttons.
  for (size_t i = 0; i < kLayouts.size(); ++i) DDX_Control(pDX, static_cast<int>(kLayouts[i].id), m_layoutButtons[i]);
  DDX_Control(pDX, IDC_FILM_FORMATS, m_formats);
  DDX_Control(pDX, IDC_FILM_PRINTER_LIST, m_printers);
  DDX_Control(pDX, IDC_FILM_ZOOM_PRESETS, m_zoomPresets);
  int information = m_information;
  // The choice goes through a local copy that is not written back: the exchange shows
  // m_information, and OnInformation changes it.
  DDX_Radio(pDX, IDC_FILM_INFO_NONE, information);
  // DDX_Check needs an integer variable, so each bool passes through this one. When the exchange
  // runs towards the controls, the value comes back unchanged.
  BOOL check = m_whiteBackground;
  DDX_Check(pDX, IDC_FILM_WHITE_BACKGROUND, check);
  m_whiteBackground = check != FALSE;
  check = m_colorToGray;
  DDX_Check(pDX, IDC_FILM_COLOR_TO_GRAY, check);
  m_colorToGray = check != FALSE;
  check = m_deleteAndShift;
  DDX_Check(pDX, IDC_FILM_DELETE_AND_SHIFT, check);
  m_deleteAndShift = check != FALSE;
  check = m_keepFilm;
  DDX_Check(pDX, IDC_FILM_KEEP_FILM, check);
  m_keepFilm = check != FALSE;
  check = m_preview;
  DDX_Check(pDX, IDC_FILM_PREVIEW, check);
  m_preview = check != FALSE;
}

// One store or one gateway is enough. The gateways are read only if no store was found, and a
// failed load counts as none.
bool CFilmComposeurDlg::HasArchiveDestination() {
  std::vector<StoreSettings> stores;
  std::vector<GatewaySettings> gateways;
  return (DbLoadStores(stores) && !stores.empty()) || (DbLoadGateways(gateways) && !gateways.empty());
}

BOOL CFilmComposeurDlg::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  m_noImageMessage = Tr("There is no image in the Film Composer") + "\n" + Tr("Operation Cancelled");
  SetCareExport(m_careExport, m_careImageWidth, m_careImageHeight);  // the upload button's caption
  for (auto& button : m_layoutButtons) InitButton(button, "");
  m_printerKind = 0;
  m_predefinedZoom = false;
  LoadDicomPrinters();
  LoadStartValues();
  CheckRadioButton(IDC_FILM_DICOM_PRINTERS, IDC_FILM_WINDOWS_PRINTERS, IDC_FILM_WINDOWS_PRINTERS);
  // The dialog opens with the Windows printers chosen, matching printer kind 0, so the DICOM list
  // starts disabled.
  if (CWnd* printers = GetDlgItem(IDC_FILM_PRINTER_LIST)) printers->EnableWindow(FALSE);
  if (CWnd* area = GetDlgItem(IDC_FILM_PREVIEW_AREA)) {
    area->GetWindowRect(&m_previewRect);
    ScreenToClient(&m_previewRect);
    m_previewRect = InsetRect(m_previewRect, 1);
    // The area only gives the page view its place: the composer paints it.
    area->ShowWindow(SW_HIDE);
  }
  m_tooltipsMade = m_tooltips.Create(this) != FALSE;
  if (m_tooltipsMade) {
    for (size_t i = 0; i < kLayouts.size(); ++i)
      m_tooltips.AddTool(&m_layoutButtons[i], Tr(kLayouts[i].tooltip).c_str());
    m_tooltips.Activate(TRUE);
  }
  LoadPrinterSettings();
  // Stands after the settings are loaded, so the dialog opens with the zoom off whatever they left
  // in the flag.
  m_predefinedZoom = false;
  UpdateData(FALSE);
  ComputePageLayout();
  // The controls stand where the template put them for its own client size; the next size
  // change moves them from there.
  CRect client;
  GetClientRect(&client);
  m_lastClientSize = CSize(client.Width(), client.Height());
  // Set once the start size is recorded and before the stored placement is applied, as that may
  // resize the window.
  m_initialised = true;
  int x = 0, y = 0, w = 0, h = 0;
  if (DbGetFilmComposerPlacement(x, y, w, h)) PlaceWindow(x, y, w, h);
  // These controls are hidden first and some are shown again below when their condition holds, so
  // this must stay ahead of those checks.
  for (UINT id : {IDC_FILM_DICOM_PRINTERS, IDC_FILM_PRINTER_LIST, IDC_FILM_ADD_TO_REPORT, IDC_FILM_ARCHIVE,
                  IDC_FILM_PREVIEW, IDC_FILM_PREDEFINED_ZOOM, IDC_FILM_ZOOM_PRESETS})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  // Archive is the one road by which the user sends images on to a PACS or a gateway (no
  // other program here sends the archive message): it shows once a destination exists.
  if (CWnd* archive = GetDlgItem(IDC_FILM_ARCHIVE); archive && HasArchiveDestination()) archive->ShowWindow(SW_SHOW);
  // Likewise the DICOM film printers: the radio button and the printer list are the only
  // road to them (nothing else sets the printer kind), so they show once the settings hold
  // a printer; the list stays disabled until "DICOM printers" is chosen.
  if (!m_dicomPrinters.empty())
    for (UINT id : {IDC_FILM_DICOM_PRINTERS, IDC_FILM_PRINTER_LIST})
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_SHOW);
  UpdateLayoutButtons();
  return TRUE;
}

// At most one button is checked, as no two table entries share columns and rows. A format chosen
// from the list that has no button leaves them all unchecked.
void CFilmComposeurDlg::UpdateLayoutButtons() {
  for (size_t i = 0; i < kLayouts.size(); ++i)
    if (m_layoutButtons[i].m_hWnd)
      m_layoutButtons[i].SetCheck(kLayouts[i].columns == m_columns && kLayouts[i].rows == m_rows ? BST_CHECKED
                                                                                                  : BST_UNCHECKED);
}

// Sees key presses before the focused control does, so the page and delete keys work wherever the
// focus is. TRUE ends the handling of a message.
BOOL CFilmComposeurDlg::PreTranslateMessage(MSG* msg) {
  if (m_tooltipsMade) m_tooltips.RelayEvent(msg);
  if (msg->message == WM_KEYDOWN) {
    switch (msg->wParam) {
      // Posted, not called, so the window closes after this message has been dealt with.
      case VK_F6: PostMessage(WM_CLOSE, 0, 0); return TRUE;
      case VK_PRIOR: PreviousPage(); return TRUE;
      case VK_NEXT: NextPage(); return TRUE;
      case VK_DELETE: DeleteSelectedImages(); return TRUE;
      // This includes Tab, Enter and Escape, which therefore do not reach the dialog's own key
      // handling while another main window exists.
      default:
        // Other keys belong to the viewer.
        if (CWnd* main = AfxGetMainWnd(); main && main != this) {
          main->PostMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
          return TRUE;
        }
    }
  }
  return ZRMFC_Dialog::PreTranslateMessage(msg);
}

// Settings and position are saved before the base call, while the window and its controls can
// still be read.
void CFilmComposeurDlg::OnCancel() {
  StorePrinterSettings();
  SaveWindowPosition();
  ZRMFC_Dialog::OnCancel();
}

// Saves again because a window can be destroyed without passing through OnCancel, for example
// together with its parent.
void CFilmComposeurDlg::OnDestroy() {
  StorePrinterSettings();
  SaveWindowPosition();
  // A window made again starts from the template's places.
  m_initialised = false;
  m_arrangement = 0;
  ZRMFC_Dialog::OnDestroy();
}

void CFilmComposeurDlg::OnShowWindow(BOOL show, UINT status) {
  if (!show) SaveWindowPosition();
  ZRMFC_Dialog::OnShowWindow(show, status);
}

void CFilmComposeurDlg::OnLButtonDown(UINT flags, CPoint point) {
  SelectAt(point, (flags & MK_SHIFT) != 0, (flags & MK_CONTROL) != 0);
  ZRMFC_Dialog::OnLButtonDown(flags, point);
}

// One wheel message turns one page, however large the delta: towards the user goes forward, away
// goes back.
BOOL CFilmComposeurDlg::OnMouseWheel(UINT, short delta, CPoint) {
  if (delta < 0)
    NextPage();
  else if (delta > 0)
    PreviousPage();
  return TRUE;
}

void CFilmComposeurDlg::OnPrevious() { PreviousPage(); }
void CFilmComposeurDlg::OnNext() { NextPage(); }
void CFilmComposeurDlg::OnDeleteImage() { DeleteSelectedImages(); }
void CFilmComposeurDlg::OnDeleteFilm() { DeleteCurrentPage(); }

void CFilmComposeurDlg::OnLayoutButton(UINT id) {
  for (const LayoutButton& layout : kLayouts)
    if (layout.id == id) SetLayout(layout.columns, layout.rows);
  StorePrinterSettings();
}

void CFilmComposeurDlg::OnFormatChange() {
  const int item = m_formats.GetCurSel();
  if (item < 0) return;
  // Takes the pair packed by column and row apart: 196612 gives 3 columns and 4 rows.
  const DWORD_PTR data = m_formats.GetItemData(item);
  SetLayout(static_cast<int>(data / 65536), static_cast<int>(data % 65536));
  StorePrinterSettings();
}

void CFilmComposeurDlg::OnInformation(UINT id) {
  // The numbers are the positions in the radio group, as DDX_Radio uses them when UpdateControls
  // shows the value.
  m_information = id == IDC_FILM_INFO_NONE ? 0 : id == IDC_FILM_INFO_PRINTER ? 1 : 2;
  RenderPreview(kPreview);
  UpdateControls();
  StorePrinterSettings();
}

void CFilmComposeurDlg::OnWhiteBackground() {
  // Brings the new state of the box into the member first, since storing and drawing work from
  // members.
  UpdateData(TRUE);
  StorePrinterSettings();
  RenderPreview(kPreview);
  UpdateControls();
}

void CFilmComposeurDlg::OnColorToGray() {
  UpdateData(TRUE);
  InvalidateRect(&m_previewRect, FALSE);
  ComputePageLayout();
  RenderPreview(kPreview);
}

void CFilmComposeurDlg::OnDeleteAndShift() {
  UpdateData(TRUE);
  RenderPreview(kPreview);
  UpdateControls();
}

void CFilmComposeurDlg::OnKeepFilm() {
  UpdateData(TRUE);
  StoreKeepFilm();
}

void CFilmComposeurDlg::OnPreviewCheck() {
  UpdateData(TRUE);
  ComputePageLayout();
  RenderPreview(kPreview);
  Invalidate(FALSE);
}

// Kind 1 stands for the DICOM printers and 0 for the Windows printers, as set in OnInitDialog.
void CFilmComposeurDlg::OnPrinterKind(UINT id) { SetPrinterKind(id == IDC_FILM_DICOM_PRINTERS ? 1 : 0); }

void CFilmComposeurDlg::OnPrinterChange() {
  const int item = m_printers.GetCurSel();
  // The printer's number comes from the item data, so it need not equal the row in the list.
  if (item != CB_ERR) SelectDicomPrinter(static_cast<int>(m_printers.GetItemData(item)));
}

void CFilmComposeurDlg::OnZoomPresetChange() {
  RenderPreview(kPreview);
  UpdateControls();
  StorePrinterSettings();
}

void CFilmComposeurDlg::OnPredefinedZoom() {
  // This box has no entry in DoDataExchange, so its state is read directly. UpdateControls may
  // clear the flag again when the zoom is not offered, hence the preview is drawn after it.
  m_predefinedZoom = IsDlgButtonChecked(IDC_FILM_PREDEFINED_ZOOM) == BST_CHECKED;
  if (CWnd* presets = GetDlgItem(IDC_FILM_ZOOM_PRESETS)) presets->EnableWindow(m_predefinedZoom);
  UpdateControls();
  RenderPreview(kPreview);
  StorePrinterSettings();
}

void CFilmComposeurDlg::OnConfiguration() { Configure(); }

// Printing, saving, archiving and uploading are drawn by the printing and export side of
// the composer; without images each command refuses first.
void CFilmComposeurDlg::OnPrint() {
  if (RefuseWithoutImage()) return;
  PrintFilm();
}

void CFilmComposeurDlg::OnSaveAs() {
  if (RefuseWithoutImage()) return;
  SaveAs();
}

void CFilmComposeurDlg::OnArchive() { Archive(); }

void CFilmComposeurDlg::OnAddToReport() { SendPagesToServer(); }

// Answers 1 whatever became of the command, so the sender learns only that the message was
// handled.
LRESULT CFilmComposeurDlg::OnArchiveMessage(WPARAM, LPARAM) {
  OnArchive();
  return 1;
}

LRESULT CFilmComposeurDlg::OnPrintMessage(WPARAM, LPARAM) {
  OnPrint();
  return 1;
}
