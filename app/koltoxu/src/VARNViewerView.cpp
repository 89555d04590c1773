#include <koltoxu/VARNViewerView.h>

#include <film/CFilmComposeurDlg.h>
#include <film/CFilmCFGImpressionSerie.h>
#include <film/FilmCells.h>
#include <settings/LayoutPresets.h>
#include <viewer/CVARNSerie.h>
#include <viewer/KeyImages.h>
#include <viewer/CGWnd.h>
#include <viewer/CViewerImage.h>
#include <viewer/CVARNExamen.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/ViewLayout.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <settings/ContextMenuSettings.h>
#include <settings/LayoutPresets.h>

#include <imagebank/CVARNImage.h>
#include <rastercore/TI_Raster.h>
#include <mfcui/CCmdTarget.h>
#include <cdbrowse/GIconView.h>
#include <mfcui/WindowDC.h>
#include <win32/messagebox.h>

#include <libintl.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {
// Messages the view sends or posts beyond those of ViewerMessages.h.
constexpr UINT UM_PRINT_DIALOG_QUERY = WM_USER + 170;  // 1194 from the DICOM print dialog
constexpr UINT UM_SHOW_SERIE = WM_USER + 341;          // 1365 from the main frame
constexpr UINT_PTR kWheelTimer = 1, kPresentationTimer = 3;

// Commands of the grid and navigation handled here.
constexpr UINT ID_SHOW_ICONS = 1001;
constexpr UINT ID_PREVIOUS_STUDY = 16147, ID_NEXT_STUDY = 16148;

CMainFrame* MainFrame() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? app->GetMainFrame() : nullptr;
}
}  // namespace

// The series as the thumbnail strip reads it: one thumbnail per display position, made of
// the loaded image's current frame stretched over its grey range (8 bits), or its colours.
class CSerieThumbnailSource : public cdbrowse::ICdThumbnailSource {
 public:
  explicit CSerieThumbnailSource(CVARNSerie* serie) : m_serie(serie) {}
  CVARNSerie* Serie() const { return m_serie; }
  int GetImageCount() override { return m_serie ? m_serie->GetImageCountExpected() : 0; }
  bool GetSerieImage(int index, bool loadedOnly, cdbrowse::CdThumbnailImage& out) override {
    (void)loadedOnly;  // an image that is not loaded has no pixels to show
    CViewerImage* image = m_serie ? m_serie->GetImage(index) : nullptr;
    if (!image || !image->IsAvailable() || !image->GetImageObject()) return false;
    CVARNImage* object = image->GetImageObject();
    const int frame = std::max(image->GetCurrentFrame(), 0);
    TI_Raster raster;
    if (!object->GetRaster(&raster, static_cast<unsigned>(frame))) return false;
    out = cdbrowse::CdThumbnailImage();
    out.width = raster.width;
    out.height = raster.height;
    out.frames = std::max(image->GetFrameCount(), 1);
    const size_t n = static_cast<size_t>(raster.width) * static_cast<size_t>(raster.height);
    bool ok = true;
    if (raster.bitsPerPixel == 24) {
      out.bitsPerPixel = 24;
      const auto* p = static_cast<const uint8_t*>(raster.data);
      out.pixels.assign(p, p + n * 3);
    } else if (raster.bitsPerPixel == 8 || raster.bitsPerPixel == 16) {
      out.bitsPerPixel = 8;
      std::vector<int> values(n);
      for (size_t i = 0; i < n; ++i) {
        if (raster.bitsPerPixel == 8)
          values[i] = raster.isSigned ? static_cast<const int8_t*>(raster.data)[i] : static_cast<const uint8_t*>(raster.data)[i];
        else
          values[i] =
              raster.isSigned ? static_cast<const int16_t*>(raster.data)[i] : static_cast<const uint16_t*>(raster.data)[i];
      }
      const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
      const int low = values.empty() ? 0 : *lo, span = values.empty() ? 1 : std::max(1, *hi - *lo);
      out.pixels.resize(n);
      for (size_t i = 0; i < n; ++i) out.pixels[i] = static_cast<uint8_t>((values[i] - low) * 255 / span);
    } else {
      ok = false;
    }
    object->ReleaseFrame(frame);
    // A mammogram's thumbnail names its study date above and its kind or view below.
    std::string top, bottom;
    if (ok && image->BuildThumbnailTexts(top, bottom)) {
      if (!top.empty()) out.texts.push_back({top, 4});
      if (!bottom.empty()) out.texts.push_back({bottom, 5});
    }
    return ok && n > 0;
  }

 private:
  CVARNSerie* m_serie;
};

IMPLEMENT_DYNCREATE(CVARNViewerView, CView)

BEGIN_MESSAGE_MAP(CVARNViewerView, CView)
  // Previous and next series (1010, 1016) and the inverted order (1272) are the main frame's
  // commands: it calls the active view (and locks the order button), the view only answers
  // their update handlers.
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_SETCURSOR()
  ON_WM_TIMER()
  ON_MESSAGE(UM_PRINT_DIALOG_QUERY, OnPrintDialogQuery)
  ON_MESSAGE(UM_SHOW_IMAGE, OnShowImage)
  ON_MESSAGE(UM_SHOW_SERIE, OnShowSerie)
  ON_MESSAGE(UM_SHOW_POSITION, OnShowPosition)
  ON_MESSAGE(UM_LOAD_SELECTION_TO_FILM_COMPOSER, OnLoadSelectionIntoFilmComposer)
  ON_MESSAGE(UM_SWITCH_PRESENTATION_STATE, OnSwitchPresentationState)
  ON_COMMAND_RANGE(1579, 1579, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1579, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1580, 1580, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1580, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1581, 1581, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1581, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1583, 1583, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1583, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1584, 1584, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1584, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1586, 1586, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1586, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1379, 1379, OnImageLayoutCommand)
  ON_COMMAND_RANGE(1588, 1588, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1588, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1587, 1587, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1587, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1590, 1590, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1590, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1592, 1592, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1592, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1593, 1593, OnImageLayoutCommand)
  ON_COMMAND_RANGE(1595, 1595, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1595, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1683, 1683, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1683, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1685, 1685, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1685, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1687, 1687, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1687, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1689, 1689, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1689, OnUpdateImageLayout)
  ON_COMMAND_RANGE(1691, 1691, OnImageLayoutCommand)
  ON_UPDATE_COMMAND_UI(1691, OnUpdateImageLayout)
  ON_COMMAND_RANGE(16156, 16156, OnImageLayoutCommand)
  ON_COMMAND_RANGE(1693, 1693, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(1693, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(1694, 1694, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(1694, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(1695, 1695, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(1695, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(1696, 1696, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(1696, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(1699, 1699, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(1699, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(16195, 16195, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(16195, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(16196, 16196, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(16196, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(16283, 16283, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(16283, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(16324, 16324, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(16324, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(16327, 16327, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(16327, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(16325, 16325, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(16325, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(16328, 16328, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(16328, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(16329, 16329, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(16329, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(16326, 16326, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(16326, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(16322, 16322, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(16322, OnUpdateSeriesLayout)
  ON_COMMAND_RANGE(16323, 16323, OnSeriesLayoutCommand)
  ON_UPDATE_COMMAND_UI(16323, OnUpdateSeriesLayout)
  ON_UPDATE_COMMAND_UI(1697, OnUpdateSeriesLayout)
  ON_COMMAND(ID_SHOW_ICONS, OnShowIconsCommand)
  ON_COMMAND(16059, OnAddToFilmComposer)
  ON_COMMAND(1020, OnToggleFilmComposer)
  ON_COMMAND(16045, OnCareExport)
  ON_COMMAND(ID_NEXT_STUDY, OnNextStudy)
  ON_COMMAND(ID_PREVIOUS_STUDY, OnPreviousStudy)
  ON_UPDATE_COMMAND_UI(ID_NEXT_STUDY, OnUpdateNextStudy)
  ON_UPDATE_COMMAND_UI(ID_PREVIOUS_STUDY, OnUpdatePreviousStudy)
  ON_UPDATE_COMMAND_UI(ID_NEXT_SERIES, OnUpdateNextSerie)
  ON_UPDATE_COMMAND_UI(ID_PREVIOUS_SERIES, OnUpdatePreviousSerie)
  ON_COMMAND(ID_PREVIOUS_PAGE, OnPreviousPageCommand)
  ON_COMMAND(ID_NEXT_PAGE, OnNextPageCommand)
  ON_UPDATE_COMMAND_UI(ID_PREVIOUS_PAGE, OnUpdatePreviousPage)
  ON_UPDATE_COMMAND_UI(ID_NEXT_PAGE, OnUpdateNextPage)
  ON_COMMAND(ID_PREVIOUS_IMAGE, OnPreviousImageCommand)
  ON_COMMAND(ID_NEXT_IMAGE, OnNextImageCommand)
  ON_UPDATE_COMMAND_UI(ID_INVERT_ORDER, OnUpdateInvertImageOrder)
  ON_COMMAND(16149, OnNoAction)
  ON_COMMAND(16288, OnNoAction)
  ON_COMMAND(16289, OnNoAction)
  ON_COMMAND(16290, OnNoAction)
  ON_COMMAND(32769, OnNoAction)
  // ---- image display commands and synchronisation ----
  ON_COMMAND(1007, OnHorizontalFlipCommand)
  ON_COMMAND(1008, OnVerticalFlipCommand)
  ON_COMMAND(1009, OnRotateClockwise)
  ON_COMMAND(1011, OnRotateCounterClockwise)
  ON_COMMAND(1015, OnContrastInversionCommand)
  ON_UPDATE_COMMAND_UI(1015, OnUpdateContrastInversion)
  ON_COMMAND(1025, OnResetCommand)
  ON_COMMAND(994, OnResetCommand)
  ON_COMMAND(1064, OnEraseMeasurements)
  ON_COMMAND(1369, OnFitCommand)
  ON_COMMAND(1371, OnOneToOneCommand)
  ON_COMMAND(1018, ReloadAsDicom)
  ON_UPDATE_COMMAND_UI(1018, OnUpdateReloadAsDicom)
  ON_COMMAND(16084, OnMovieExportCommand)
  ON_COMMAND(31311, ToggleFilter)
  ON_COMMAND(31060, DeleteActiveAnnotation)
  ON_COMMAND_RANGE(ContextMenuIds::kVoiWindowsFirst, ContextMenuIds::kVoiWindowsFirst + ContextMenuIds::kBlockSize - 1,
                   OnVOIWindowCommand)
  ON_COMMAND_RANGE(ContextMenuIds::kVoiLutsFirst, ContextMenuIds::kVoiLutsFirst + ContextMenuIds::kBlockSize - 1,
                   OnDicomLutCommand)
  ON_COMMAND(1303, OnShowReferenceLines)
  ON_UPDATE_COMMAND_UI(1303, OnUpdateShowReferenceLines)
  ON_COMMAND(1033, OnSeriesSynchro)
  ON_UPDATE_COMMAND_UI(1033, OnUpdateSeriesSynchro)
  ON_COMMAND(1079, OnStudiesSynchro)
  ON_UPDATE_COMMAND_UI(1079, OnUpdateStudiesSynchro)
  ON_COMMAND(16152, OnSynchroZoom)
  ON_UPDATE_COMMAND_UI(16152, OnUpdateSynchroZoom)
  // ---- end of image display commands and synchronisation ----
  // ---- context menus and study update ----
  ON_COMMAND(16330, OnStudyUpdateCommand)
  // ---- end of context menus and study update ----
  // ---- working modes, mouse input and cine
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_MBUTTONDOWN()
  ON_WM_MBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSEWHEEL()
  ON_MESSAGE(WM_USER + 221, OnCineTick)
  ON_COMMAND_RANGE(303, 303, OnWorkingModeCommand)
  ON_COMMAND_RANGE(305, 305, OnWorkingModeCommand)
  ON_COMMAND_RANGE(308, 308, OnWorkingModeCommand)
  ON_COMMAND_RANGE(1005, 1006, OnWorkingModeCommand)
  ON_COMMAND_RANGE(1022, 1022, OnWorkingModeCommand)
  ON_COMMAND_RANGE(1026, 1026, OnWorkingModeCommand)
  ON_COMMAND_RANGE(1039, 1039, OnWorkingModeCommand)
  ON_COMMAND_RANGE(1418, 1419, OnWorkingModeCommand)
  ON_COMMAND_RANGE(10405, 10405, OnWorkingModeCommand)
  ON_COMMAND_RANGE(16042, 16044, OnWorkingModeCommand)
  ON_COMMAND_RANGE(16060, 16062, OnWorkingModeCommand)
  ON_COMMAND_RANGE(16078, 16079, OnWorkingModeCommand)
  ON_COMMAND_RANGE(16162, 16162, OnWorkingModeCommand)
  ON_COMMAND_RANGE(16178, 16178, OnWorkingModeCommand)
  ON_COMMAND_RANGE(16233, 16233, OnWorkingModeCommand)
  ON_COMMAND_RANGE(16251, 16252, OnWorkingModeCommand)
  ON_COMMAND_RANGE(16306, 16307, OnWorkingModeCommand)
  ON_UPDATE_COMMAND_UI(303, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI(305, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI(308, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI_RANGE(1005, 1006, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI(1022, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI(1026, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI(1039, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI_RANGE(1418, 1419, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI(10405, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI_RANGE(16042, 16044, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI_RANGE(16060, 16062, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI_RANGE(16078, 16079, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI(16162, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI(16178, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI(16233, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI_RANGE(16251, 16252, OnUpdateWorkingMode)
  ON_UPDATE_COMMAND_UI_RANGE(16306, 16307, OnUpdateWorkingMode)
  ON_COMMAND(16160, OnSynchroMagnifierCommand)
  ON_UPDATE_COMMAND_UI(16160, OnUpdateSynchroMagnifier)
  ON_COMMAND(1505, OnCineLoopCommand)
  ON_COMMAND(16146, OnCineSpeedResetCommand)
  ON_UPDATE_COMMAND_UI(1239, OnUpdateCinePlay)
  ON_UPDATE_COMMAND_UI(1243, OnUpdateCinePlay)
  ON_UPDATE_COMMAND_UI(1245, OnUpdateCineStop)
  ON_UPDATE_COMMAND_UI(1505, OnUpdateCineLoop)
  ON_UPDATE_COMMAND_UI(16146, OnUpdateCineSpeedReset)
  ON_UPDATE_COMMAND_UI(1313, OnUpdatePreviousNextImage)
  ON_UPDATE_COMMAND_UI(1507, OnUpdatePreviousNextImage)
  ON_COMMAND(16253, OnGonometry)
  ON_COMMAND(16091, OnValidateCalibration)
  // ---- end of working modes, mouse input and cine
  // ---- hanging protocols, mammography views, presentation navigation ----
  ON_COMMAND(16206, OnMammoCCCommand)
  ON_COMMAND(16207, OnMammoMLCommand)
  ON_COMMAND(16208, OnMammoMLOCommand)
  ON_COMMAND(16159, OnFitBreastCommand)
  ON_COMMAND(16291, OnFirstCadCommand)
  ON_COMMAND(16292, OnNextPresentationStateCommand)
  ON_COMMAND_RANGE(31111, 31209, OnPresentationStateEntry)
  ON_COMMAND_RANGE(31211, 31309, OnCadEntry)
  ON_MESSAGE(UM_NEXT_CAD_OBJECT, OnNextCadObject)
  // ---- end of hanging protocols, mammography views, presentation navigation ----
  // ---- cardiac analyses ----
  ON_COMMAND(16040, OnStenosisAnalysis)
  ON_COMMAND(1390, OnVGAnalysis)
  ON_COMMAND(16054, OnStenosisArea)
  ON_COMMAND(16053, OnWallMotion)
  ON_COMMAND(1388, OnCardioReset)
  ON_COMMAND(16035, OnStenosisZoom)
  ON_COMMAND(16177, OnHeightAndWeight)
  ON_UPDATE_COMMAND_UI(16040, OnUpdateStenosisAnalysis)
  ON_UPDATE_COMMAND_UI(1390, OnUpdateVGAnalysis)
  ON_UPDATE_COMMAND_UI(16054, OnUpdateStenosisArea)
  ON_UPDATE_COMMAND_UI(16053, OnUpdateWallMotion)
  ON_UPDATE_COMMAND_UI(16035, OnUpdateStenosisZoom)
  ON_UPDATE_COMMAND_UI(1380, OnUpdateDefineStenosisContour)
  ON_UPDATE_COMMAND_UI(1382, OnUpdateEditStenosisContour)
  ON_UPDATE_COMMAND_UI(1384, OnUpdateEditStenosisContour)
  ON_UPDATE_COMMAND_UI(1385, OnUpdateVGContourEdition)
  ON_UPDATE_COMMAND_UI(1736, OnUpdateActiveImageCommand)
  // ---- end of cardiac analyses ----
  // ---- toolbar and command state ----
  ON_UPDATE_COMMAND_UI(ID_ZOOM_MODE, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(ID_ZOOM_RECTANGLE, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI_RANGE(ID_INTERIOR_SHUTTER, ID_EXTERIOR_SHUTTER, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(16091, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(ID_MIP_MPR_COMPARE, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(16200, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(16253, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(16265, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI_RANGE(16288, 16290, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(16149, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(16159, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(16180, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI_RANGE(16298, 16299, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI_RANGE(1007, 1009, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(1011, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(1369, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(1371, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(1020, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(ID_HELP_DIALOG, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(1546, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(ID_MIP_MPR, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(ID_SHOW_ICONS, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI_RANGE(16291, 16292, OnUpdateCommandState)
  ON_COMMAND(16302, OnDisplay3dOnControlScreen)
  ON_UPDATE_COMMAND_UI(16302, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(ID_STUDY_UPDATE, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(16045, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(16177, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(16084, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI_RANGE(16206, 16208, OnUpdateMammoViewButton)
  ON_UPDATE_COMMAND_UI(ID_IMAGE_SLIDER, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI_RANGE(16254, 16257, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI_RANGE(16082, 16083, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI_RANGE(16271, 16279, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(ID_CINE_RATE_SLIDER, OnUpdateCommandState)
  ON_UPDATE_COMMAND_UI(1071, OnUpdateCommandState)
  // ---- end of toolbar and command state ----
  // ---- printing ----
  ON_COMMAND(57607, CView::OnFilePrint)
  ON_COMMAND(57608, CView::OnFilePrintDirect)
  ON_COMMAND(57609, CView::OnFilePrintPreview)
  // ---- end printing ----
END_MESSAGE_MAP()

CVARNViewerView::CVARNViewerView() { SelectLastPrinter(); }

CVARNViewerView::~CVARNViewerView() {
  DestroyCases();
  m_pIconView.reset();
}

CVARNViewerDoc* CVARNViewerView::GetDocument() const { return dynamic_cast<CVARNViewerDoc*>(m_pDocument); }

// ---------------------------------------------------------------- lifecycle

void CVARNViewerView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  m_nDragStartX = -1;
  m_bInitialUpdateDone = 1;
  if (GetDocument() && m_hWnd) {
    CRect client;
    GetClientRect(&client);
    PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    SetFocus();
  }
}

void CVARNViewerView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  if (!m_bInitialUpdateDone) return;
  if (cx < 0 || cy < 0) return;
  GetClientRect(&m_rcLayout);
  // The cells take their new size and show their images again at that size.
  if (HasCells()) {
    RecalcLayout();
    SetCasesModified();
    UpdateAllCases();
  }
}

BOOL CVARNViewerView::OnEraseBkgnd(CDC* pDC) {
  if (m_nCurrentSerie == -1 && pDC) {
    CRect client;
    GetClientRect(&client);
    if (IsIconViewShown()) {
      CRect strip;
      m_pIconView->GetWindowRect(&strip);
      if (GetViewerApp() && GetViewerApp()->GetPreferences().displayIconsVertically)
        client.right -= strip.Width();
      else
        client.bottom -= strip.Height();
    }
    pDC->FillSolidRect(&client, RGB(0, 0, 0));
  }
  return TRUE;
}

BOOL CVARNViewerView::OnSetCursor(CWnd*, UINT, UINT) { return TRUE; }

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
  return doc && m_nCurrentExamen >= 0 ? doc->GetExamen(m_nCurrentExamen) : nullptr;
}

int CVARNViewerView::GetSerieCount() const {
  CVARNExamen* study = GetCurrentExamen();
  return study ? study->GetSerieListCount() : 0;
}

bool CVARNViewerView::IsCurrentSerieCine() const {
  CVARNViewerApp* app = GetViewerApp();
  CVARNSerie* serie = GetCurrentSerie();
  return app && app->GetPreferences().launchCineAtStart && serie && serie->IsCineModality();
}

CVARNSerie* CVARNViewerView::GetCurrentSerie() const {
  if (m_pOutsideSerie) return m_pOutsideSerie;
  CVARNExamen* study = GetCurrentExamen();
  return study && m_nCurrentSerie >= 0 ? study->GetSerie(m_nCurrentSerie) : nullptr;
}

void CVARNViewerView::SetCurrentSerie(CVARNSerie* serie) {
  m_pOutsideSerie = serie;
  if (!serie) {
    // The document's studies are going: nothing of them stays shown.
    m_nCurrentExamen = m_nCurrentSerie = -1;
    m_pLastActiveImage = nullptr;
    for (int i = 0; i < m_nCaseCount; ++i) m_pParametresCase[i].m_nImageIndex = -1;
    if (m_pIconView) {
      if (m_pIconView->m_hWnd) m_pIconView->DestroyWindow();
      m_pIconView.reset();
      m_pIconViewSerie = nullptr;
    }
    UpdateAllCases();
  }
}

CDICOMImage* CVARNViewerView::GetActiveDicomImage() const {
  if (m_activeImageOverride) return m_activeImageOverride;
  CViewerImage* image = GetActiveImage(true);
  return image ? image->GetImageObject() : nullptr;
}

CParametresImage* CVARNViewerView::GetActiveImageParameters() const {
  if (m_activeStateOverride) return m_activeStateOverride;
  return GetActiveParametresImage();
}

// ---------------------------------------------------------------- accessors

int CVARNViewerView::GetActiveCaseIndex() const {
  return koltoxu::ActiveCaseIndex(m_nActiveRow, m_nActiveColumn, m_nColumns, m_nRows);
}

CUneImage* CVARNViewerView::GetCase(int index) const {
  if (!HasCells() || index < 0 || index >= m_nCaseCount) return nullptr;
  return m_pParametresCase[index].m_pUneImage;
}

CUneImage* CVARNViewerView::GetActiveCase() const { return GetCase(GetActiveCaseIndex()); }

CGWnd* CVARNViewerView::GetActiveWnd() const {
  CUneImage* cell = GetActiveCase();
  return cell ? cell->GetWnd() : nullptr;
}

int CVARNViewerView::GetCasePosition(int index) const {
  if (!HasCells() || index < 0 || index >= m_nCaseCount) return -1;
  return m_pParametresCase[index].m_nImageIndex;
}

int CVARNViewerView::GetActiveCaseImageIndex() const { return GetCasePosition(GetActiveCaseIndex()); }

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

bool CVARNViewerView::IsLocalizerImage() const {
  CVARNSerie* serie = GetCurrentSerie();
  CViewerImage* first = serie ? serie->GetImage(0) : nullptr;
  return first && first->IsAvailable() && first->GetImageObject() && first->GetImageObject()->IsLocalizerImage();
}

bool CVARNViewerView::IsMammoLayout() const {
  CVARNSerie* serie = GetCurrentSerie();
  return serie && serie->GetModality() == nsModality::MG && m_nMammoViewType != 0;
}

int CVARNViewerView::GetCaseIndex(const CUneImage* cell) const {
  if (!cell || !HasCells()) return -1;
  for (int i = 0; i < m_nCaseCount; ++i)
    if (m_pParametresCase[i].m_pUneImage == cell) return i;
  return -1;
}

int CVARNViewerView::GetCaseCount() const { return HasCells() ? m_nCaseCount : 0; }

int CVARNViewerView::FindCaseOfImage(const CViewerImage* image) const {
  if (!image || !HasCells()) return -1;
  for (int i = 0; i < m_nCaseCount; ++i)
    if (GetCaseImage(i) == image) return i;
  return -1;
}

int CVARNViewerView::GetCaseAtPoint(POINT viewPoint) const {
  if (!HasCells() || !m_hWnd) return -1;
  POINT screen = viewPoint;
  ::ClientToScreen(m_hWnd, &screen);
  for (int i = 0; i < m_nCaseCount; ++i) {
    RECT r{};
    if (CUneImage* cell = GetCase(i); cell && cell->GetWindowRect(&r) && ::PtInRect(&r, screen)) return i;
  }
  return -1;
}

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

int CVARNViewerView::FirstPageImage() const {
  CVARNSerie* serie = GetCurrentSerie();
  return serie ? std::max(serie->GetFirstImage(), 0) : 0;
}

// ---------------------------------------------------------------- the frame's notifications

void CVARNViewerView::NotifyFrameSerieChanged() {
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
  DestroyCases();
  if (count < 1 || !m_hWnd) return false;
  m_pParametresCase = new CParametresCase[count];
  m_nCaseCount = count;
  for (int i = 0; i < count; ++i) {
    CUneImage* cell = m_pParametresCase[i].m_pUneImage;
    if (!cell || !cell->Create(this)) {
      DestroyCases();
      return false;
    }
  }
  return true;
}

void CVARNViewerView::DestroyCases() {
  delete[] m_pParametresCase;
  m_pParametresCase = nullptr;
  m_nCaseCount = 0;
}

void CVARNViewerView::FillCasesFrom(int first) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!HasCells() || !serie) return;
  const std::vector<int> positions = koltoxu::PagePositions(first, m_nCaseCount, serie->GetImageCountExpected());
  for (int k = 0; k < m_nCaseCount; ++k) {
    m_pParametresCase[k].m_nImageIndex = positions[static_cast<size_t>(k)];
    if (positions[static_cast<size_t>(k)] >= 0) m_pParametresCase[k].m_pUneImage->SetRefillPending(true);
  }
}

bool CVARNViewerView::SetLayout(int columns, int rows) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  m_nRequestedColumns = columns;
  m_nRequestedRows = rows;
  CVARNViewerDoc* doc = GetDocument();
  CVARNExamen* study = GetCurrentExamen();
  CVARNSerie* serie = GetCurrentSerie();
  if (!doc || !study || !serie) return false;
  int first = -1;
  if (columns != m_nColumns || rows != m_nRows) {
    first = HasCells() ? GetActiveCaseImageIndex() : -1;
    m_nColumns = columns;
    m_nRows = rows;
    m_nActiveColumn = m_nActiveRow = 0;
    if (m_hWnd) GetClientRect(&m_rcLayout);
  }
  if (first < 0) first = FirstPageImage();
  DestroyCases();
  if (!CreateCases(columns * rows)) return false;
  FillCasesFrom(first);
  PlaceHangingProtocolImages(true);  // hanging protocols, mammography views
  if (m_nCineCase >= columns * rows) m_nCineCase = 0;
  RecalcLayout();
  SetActiveCase(m_nActiveRow, m_nActiveColumn);
  UpdateAllCases();
  return true;
}

bool CVARNViewerView::IsThumbnailStripWanted(CVARNSerie* serie) const {
  CVARNViewerApp* app = GetViewerApp();
  return serie && serie->GetThumbnailsShown() && app && app->GetPreferences().showIcons &&
         koltoxu::ModalityAllowsThumbnails(serie->GetModality());
}

bool CVARNViewerView::IsIconViewShown() const {
  return m_pIconView && m_pIconView->m_hWnd && m_pIconView->IsWindowVisible();
}

int CVARNViewerView::ThumbnailStripWidth() const {
  if (!IsIconViewShown()) return 0;
  CRect r;
  m_pIconView->GetWindowRect(&r);
  return r.Width();
}

int CVARNViewerView::ThumbnailStripHeight() const {
  if (!IsIconViewShown()) return 0;
  CRect r;
  m_pIconView->GetWindowRect(&r);
  return r.Height();
}

void CVARNViewerView::RecalcLayout() {
  ++m_counters.recalcLayout;
  if (!m_hWnd) return;
  ShowIconView();
  CVARNViewerApp* app = GetViewerApp();
  const bool vertical = app ? app->GetPreferences().displayIconsVertically : true;
  int tree = 0;
  if (CMainFrame* frame = MainFrame(); frame && frame->IsTreeBarShown()) tree = frame->GetTreeBarWidth();
  const int width = m_rcLayout.right - m_rcLayout.left, height = m_rcLayout.bottom - m_rcLayout.top;
  const int stripW = ThumbnailStripWidth(), stripH = ThumbnailStripHeight();
  if (HasCells()) {
    const std::vector<RECT> rects =
        koltoxu::ComputeCaseRects(width, height, m_nColumns, m_nRows, tree, stripW, stripH, vertical);
    for (int i = 0; i < m_nCaseCount && i < static_cast<int>(rects.size()); ++i)
      m_pParametresCase[i].m_pUneImage->MoveWindow(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
  }
  // The area outside the cells (the remainders of a strip) is black.
  CRect client;
  GetClientRect(&client);
  if (vertical)
    client.right -= stripW;
  else
    client.bottom -= stripH;
  if (HasCells()) {
    // Cells lie edge to edge from (0, 0): what is left is at the right and at the bottom.
    RECT last{};
    CRect cellsRect(0, 0, 0, 0);
    for (int i = 0; i < m_nCaseCount; ++i)
      if (m_pParametresCase[i].m_pUneImage->GetWnd() && m_pParametresCase[i].m_pUneImage->GetWindowRect(&last)) {
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&last.left));
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&last.right));
        cellsRect.right = std::max<int>(cellsRect.right, last.right);
        cellsRect.bottom = std::max<int>(cellsRect.bottom, last.bottom);
      }
    CClientDC dc(this);
    if (cellsRect.right < client.right)
      dc.FillSolidRect(CRect(cellsRect.right, client.top, client.right, client.bottom), RGB(0, 0, 0));
    if (cellsRect.bottom < client.bottom)
      dc.FillSolidRect(CRect(client.left, cellsRect.bottom, std::min<int>(cellsRect.right, client.right), client.bottom),
                       RGB(0, 0, 0));
  }
  if (IsIconViewShown()) {
    if (CViewerImage* image = GetActiveImage(false)) {
      const int index = PositionOfImage(GetCurrentSerie(), image);
      if (index >= 0) m_pIconView->SetActiveIcon(index, true);
    }
  }
  UpdateCasesSelection();
}

void CVARNViewerView::SetActiveCase(int row, int column) {
  CViewerImage* before = GetActiveImage(false);
  if (row >= 0 && row < m_nRows && column >= 0 && column < m_nColumns) {
    m_nActiveRow = row;
    m_nActiveColumn = column;
  }
  if (CVARNSerie* serie = GetCurrentSerie(); serie && HasCells()) {
    const int first = GetActiveCaseImageIndex() - GetActiveCaseIndex();
    serie->SetFirstImage(std::max(first, 0));
  }
  if (IsIconViewShown()) {
    const int index = GetActiveCaseImageIndex();
    if (index >= 0) m_pIconView->SetActiveIcon(index, true);
  }
  UpdateCasesSelection();
  if (GetActiveImage(false) != before) OnActiveImageChanged();
}

void CVARNViewerView::OnActiveImageChanged() {
  m_pLastActiveImage = GetActiveImage(false);
  RefreshFrameCounters();
  SyncOtherViewsAfterImageChange(true, true);
}

bool CVARNViewerView::ApplySerieLayout(CVARNSerie* serie, bool force) {
  if (!serie) return false;
  int columns = 1, rows = 1;
  const std::string modality = nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(serie->GetModality()));
  int c = 0, r = 0;
  if (DbGetImageTypeLayout(modality, StoredImageType(serie->GetImageType()), c, r) && c > 0 && r > 0) {
    columns = c;
    rows = r;
  } else {
    int imageRows = 0, imageColumns = 0, seriesRows = 0, seriesColumns = 0;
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
    if (!modality.empty() && !type.empty()) DbSaveImageTypeLayout(modality, type, columns, rows);
  }
  DbSetLastImageLayout(columns, rows);
  if (CMainFrame* frame = MainFrame())
    frame->SetImageLayout(columns, rows);
  else
    SetLayout(columns, rows);
}

void CVARNViewerView::UpdateCase(int caseIndex, CViewerImage* image, bool now) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie || !HasCells()) return;
  if (caseIndex == -1) {
    if (!image) return;
    caseIndex = FindCaseOfImage(image);
    if (caseIndex < 0) return;
  }
  if (caseIndex < 0 || caseIndex >= m_nCaseCount) return;
  CGWnd* wnd = m_pParametresCase[caseIndex].m_pUneImage->GetWnd();
  if (wnd && wnd->m_hWnd) wnd->PostMessage(CGWnd::kUpdateMessage, now ? 1 : 0, 0);
}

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

void CVARNViewerView::SetCasesModified() {
  ++m_counters.casesModified;
  for (int i = 0; i < m_nCaseCount; ++i) m_pParametresCase[i].m_pUneImage->SetRefillPending(true);
}

void CVARNViewerView::UpdateCasesSelection() {
  if (!HasCells()) return;
  bool selectedView = true;
  if (CMainFrame* frame = MainFrame(); frame && frame->m_hWnd) {
    CVARNViewerView* active = frame->GetActiveViewPane();
    selectedView = !active || active == this;
  }
  CVARNViewerApp* app = GetViewerApp();
  const bool brightness = app && app->GetPreferences().useBrightnessForSelection;
  const int activeIndex = GetActiveCaseIndex();
  for (int i = 0; i < m_nCaseCount; ++i) {
    CUneImage* cell = m_pParametresCase[i].m_pUneImage;
    const bool wasActive = cell->IsActive();
    const bool changed = cell->SetHighlight(i == activeIndex, selectedView);
    if ((changed || wasActive != (i == activeIndex)) && brightness) UpdateCase(i, nullptr, false);
  }
  if (IsIconViewShown()) {
    const int index = GetActiveCaseImageIndex();
    if (index >= 0) m_pIconView->SetActiveIcon(index, true);
  }
  UpdateAviExportDialog();
}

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
    if (i == 0) {
      if (wnd && wnd->IsCineRunning()) continue;
      if (serie->HasNewImages()) {
        if (serie->IsFullyLoaded())
          UpdateCase(0, image, false);
        else
          seriesProgress = true;
      }
    }
    if (remote) imageProgress = image->IsReloading() || (!image->IsLoaded() && image->GetProgress() == 100);
    if ((seriesProgress || imageProgress) && wnd && wnd->m_hWnd)
      wnd->PostMessage(CGWnd::kProgressMessage, seriesProgress ? 1 : 0, imageProgress ? 1 : 0);
  }
}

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
  record->studyNumber = m_nCurrentExamen + 1;
  record->studyCount = doc->GetExamenCount();
  record->seriesNumber = m_nCurrentSerie + 1;
  record->seriesCount = study->GetSerieListCount();
  record->imageCount = serie->GetImageCountExpected();
  if (!loadedOnly) {
    record->referenceLinesShown = HasSynchronizedView();
    record->seriesSynchronised = false;
    record->showSeriesProgress = !serie->IsFullyLoaded() && serie->LoadAllImages();
    record->showImageProgress =
        image && (image->IsReloading() || (!image->IsLoaded() && image->GetProgress() == 100));
  }
  if (m_bCineRequested) {
    const bool cardiac = image && (image->IsQCAActive() || image->IsVGActive());
    const bool usable = image && image->IsAvailable();
    if (cardiac || (image && image->GetFrameCount() <= 1 && (serie->GetSourceKind() != viewer::KIND_CD || usable)))
      m_bCineRequested = 0;
    record->startCine = m_bCineRequested != 0;
  }
  return true;
}

void CVARNViewerView::StartDownloadFromPage(bool restart, bool thumbnail) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie || !HasCells()) return;
  if (thumbnail && IsThumbnailStripWanted(serie) && IsIconViewShown()) {
    const int index = GetActiveCaseImageIndex();
    if (index >= 0) m_pIconView->SetActiveIcon(index, true);
  }
  UpdateAviExportDialog();
  if (serie->IsFullyLoaded() && serie->GetModality() != nsModality::SR) return;
  int smallest = std::numeric_limits<int>::max();
  for (int i = 0; i < m_nCaseCount; ++i) {
    const int position = m_pParametresCase[i].m_nImageIndex;
    if (position < 0) continue;
    CViewerImage* image = serie->GetImage(position);
    if (image && image->IsAvailable()) continue;
    smallest = std::min(smallest, position);
  }
  if (smallest != std::numeric_limits<int>::max())
    serie->StartDownload(smallest, true, viewer::FORMAT_OWN);
  else if (restart)
    serie->StartDownload(0, true, viewer::FORMAT_OWN);
}

// ---------------------------------------------------------------- the thumbnail strip

bool CVARNViewerView::EnsureIconView() {
  CVARNSerie* serie = GetCurrentSerie();
  if (!IsThumbnailStripWanted(serie) || !m_hWnd) return m_pIconView != nullptr;
  if (m_pIconView && m_pIconViewSerie == serie) {
    m_pIconView->RecalcLayout();
    return true;
  }
  if (m_pIconView) {
    if (m_pIconView->m_hWnd) m_pIconView->DestroyWindow();
    m_pIconView.reset();
  }
  CVARNViewerApp* app = GetViewerApp();
  auto strip = std::make_shared<cdbrowse::CGIconView>(app ? app->GetPreferences().displayIconsVertically : true);
  if (!strip->Create(this)) {
    m_pIconViewSerie = nullptr;
    return false;
  }
  m_pThumbnailSource = std::make_unique<CSerieThumbnailSource>(serie);
  strip->SetSerie(m_pThumbnailSource.get());
  m_pIconView = strip;
  m_pIconViewSerie = serie;
  return true;
}

void CVARNViewerView::ShowIconView() {
  if (IsThumbnailStripWanted(GetCurrentSerie())) {
    if (EnsureIconView() && m_pIconView->m_hWnd) m_pIconView->ShowWindow(SW_SHOW);
  } else if (m_pIconView && m_pIconView->m_hWnd) {
    m_pIconView->ShowWindow(SW_HIDE);
  }
  for (int i = 0; i < m_nCaseCount; ++i) m_pParametresCase[i].m_pUneImage->SetRefillPending(true);
}

void CVARNViewerView::UpdateIconView() {
  ++m_counters.updateIconView;
  CVARNSerie* serie = GetCurrentSerie();
  if (!m_pIconView || !m_pIconView->m_hWnd || !serie || m_pIconViewSerie != serie) return;
  if (m_pIconView->ImageCount() == serie->GetImageCountExpected()) {
    m_pIconView->UpdateAllIcons();
    return;
  }
  m_pIconView->SetSerie(m_pThumbnailSource.get());
  int found = 0;
  if (CViewerImage* active = GetActiveImage(false)) {
    const int wanted = serie->GetDisplayIndex(active);
    for (int k = 0; k < m_pIconView->ImageCount(); ++k) {
      CViewerImage* image = serie->GetImage(k);
      if (!image || !image->IsAvailable()) break;
      if (k == wanted) {
        found = k;
        break;
      }
    }
  }
  m_pIconView->SetActiveIcon(found, true);
  RecalcLayout();
}

void CVARNViewerView::OnShowIcons() {
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie) return;
  serie->SetThumbnailsShown(!IsIconViewShown() && koltoxu::ModalityAllowsThumbnails(serie->GetModality()));
  RecalcLayout();
  UpdateAllCases();
}

// ---------------------------------------------------------------- series display

bool CVARNViewerView::DisplaySerie(int study, int serie, CVARNSerie* series) {
  Record("DisplaySerie", study * 1000LL + serie);
  (void)series;
  return DisplaySerie(study, serie, false, true);
}

bool CVARNViewerView::DisplaySerie(int study, int serie, bool force, bool startDownloads) {
  CVARNViewerDoc* doc = GetDocument();
  if (!doc) return false;
  m_pOutsideSerie = nullptr;
  CVARNExamen* examen = doc->GetExamen(study);
  CVARNSerie* series = nullptr;
  if (examen) {
    examen->StartPresentationDownloads();
    series = examen->GetSerie(serie);
  }
  ExitMammoView();  // hanging protocols, mammography views
  if (!examen || !series) {
    m_nCurrentExamen = m_nCurrentSerie = -1;
    UpdateAllCases();
    return false;
  }
  const bool same = study == m_nCurrentExamen && serie == m_nCurrentSerie;
  m_nCurrentExamen = study;
  m_nCurrentSerie = serie;
  if (m_nCineDirection != 0) SetCine(0);
  const bool laidOut = ApplySerieLayout(series, force);
  // A series of the same grid keeps the cells; they show its page.
  if (!same && !laidOut && HasCells()) {
    FillCasesFrom(FirstPageImage());
    SetActiveCase(m_nActiveRow, m_nActiveColumn);
  }
  CMainFrame* frame = MainFrame();
  if (!frame || !frame->m_hWnd) return true;
  frame->PostMessage(UM_SERIES_MODALITY, static_cast<WPARAM>(series->GetModality()), 0);
  if (same) {
    UpdateAllCases();
    return true;
  }
  SetCasesModified();
  if (startDownloads) StartDownloadFromPage(true, false);
  doc->RefreshAllViews();
  if (m_hWnd) SetFocus();
  UpdateFrameImageSlider();
  frame->SendMessage(UM_SERIES_DISPLAYED, 0, 0);
  return true;
}

void CVARNViewerView::ShowPageFrom(int first) {
  FillCasesFrom(first);
  if (CVARNSerie* serie = GetCurrentSerie()) serie->SetFirstImage(std::max(first, 0));
  StartDownloadFromPage(false, true);
  if (m_hWnd) SetFocus();
  RefreshFrameCounters();
  UpdateAllCases();
  OnActiveImageChanged();
}

void CVARNViewerView::OnNextPage() {
  Record("OnNextPage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  const int first = koltoxu::NextPageStart(GetCasePosition(0) >= 0 ? GetCasePosition(0) : FirstPageImage(),
                                           m_nCaseCount, serie->GetImageCountExpected());
  if (first >= 0) ShowPageFrom(first);
}

void CVARNViewerView::OnPreviousPage() {
  Record("OnPreviousPage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  const int first = koltoxu::PreviousPageStart(GetCasePosition(0) >= 0 ? GetCasePosition(0) : 0, m_nCaseCount);
  if (first >= 0) ShowPageFrom(first);
}

void CVARNViewerView::OnLastPage() {
  Record("OnLastPage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  ShowPageFrom(koltoxu::LastPageStart(m_nCaseCount, serie->GetImageCountExpected()));
}

void CVARNViewerView::OnFirstPage() {
  Record("OnFirstPage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  m_nActiveRow = m_nActiveColumn = 0;
  UpdateCasesSelection();
  ShowPageFrom(0);
}

void CVARNViewerView::ScrollForwardOneImage() {
  Record("ScrollForwardOneImage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  const int first = koltoxu::ForwardOneImageStart(std::max(GetCasePosition(0), 0), m_nCaseCount,
                                                  serie->GetImageCountExpected());
  if (first >= 0) ShowPageFrom(first);
}

void CVARNViewerView::ScrollBackOneImage() {
  Record("ScrollBackOneImage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  const int first = koltoxu::BackOneImageStart(std::max(GetCasePosition(0), 0));
  if (first >= 0) ShowPageFrom(first);
}

bool CVARNViewerView::ShowImage(int position, bool updateDocument, bool force) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return false;
  if (position < 0 || position >= serie->GetImageCountExpected()) return false;
  if (position == GetActiveCaseImageIndex() && !(force && GetActiveCaseIndex() != 0)) return false;
  const bool synchronised = serie->GetGeometrySync() && serie->GetModality() != nsModality::MG;
  if (!synchronised) {
    CUneImage* active = GetActiveCase();
    if (!active) return false;
    int shownIn = -1;
    for (int i = 0; i < m_nCaseCount; ++i)
      if (m_pParametresCase[i].m_nImageIndex == position) shownIn = i;
    if (shownIn >= 0 && serie->HasMultiFrameImage()) {
      SetActiveCase(shownIn / m_nColumns, shownIn % m_nColumns);
    } else {
      m_pParametresCase[GetActiveCaseIndex()].m_nImageIndex = position;
      active->SetRefillPending(true);
    }
    UpdateCase(GetActiveCaseIndex(), nullptr, false);
    if (IsIconViewShown()) m_pIconView->SetActiveIcon(position, true);
    StartDownloadFromPage(false, true);
  } else {
    FillCasesFrom(position);
    serie->SetFirstImage(position);
    m_nActiveRow = m_nActiveColumn = 0;
    UpdateCasesSelection();
    StartDownloadFromPage(false, true);
    UpdateAllCases();
  }
  if (updateDocument && m_hWnd) SetFocus();
  RefreshFrameCounters();
  OnActiveImageChanged();
  return true;
}

void CVARNViewerView::ShowImageObject(CViewerImage* image) {
  if (!image || !HasCells()) return;
  const int position = PositionOfImage(GetCurrentSerie(), image);
  if (position >= 0 && position != GetCasePosition(0)) ShowImage(position, false, true);
}

void CVARNViewerView::ShowImageMatching(CViewerImage* other) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!other || !serie || !other->GetImageObject()) return;
  CGSlicePlan* plane = other->GetImageObject()->GetGSlicePlan();
  if (!plane || !plane->IsInit()) return;
  if (CViewerImage* best = serie->FindNearestParallelImage(*plane)) ShowImageObject(best);
}

bool CVARNViewerView::ShowImageAtPlane(const CGSlicePlan& plane, const TI_3Vec& reference) {
  // The other view moved its point by d from where the two series were put in step; this
  // series moves as far from its own step plane (the other way round when the two stacks
  // run in opposite directions).
  CVARNSerie* serie = GetCurrentSerie();
  CVARNViewerDoc* doc = GetDocument();
  const CGSlicePlan* own = doc && serie ? doc->GetSynchroPlane(serie) : nullptr;
  if (!own || !own->IsInit() || !own->IsParallel(&plane)) return false;
  const CGPoint d(plane.m_position.x - reference.x, plane.m_position.y - reference.y, plane.m_position.z - reference.z);
  const double s = own->m_normal.scalar(plane.m_normal);
  const CGPoint origin = s > 0 ? own->m_position - d : own->m_position + d;
  const CGSlicePlan target(origin, own->m_rowDirection, own->m_columnDirection, own->m_dWidth, own->m_dHeight,
                           own->m_dSpacingX, own->m_dSpacingY);
  if (CViewerImage* nearest = serie->FindNearestParallelImage(target)) ShowImageObject(nearest);
  return false;
}

void CVARNViewerView::ShowMiddleImage() {
  Record("ShowMiddleImage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie || !serie->GetGeometrySync()) return;
  ShowImage(serie->GetImageCountExpected() / 2, false, false);
}

void CVARNViewerView::AlignPageOnActiveImage() {
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  const int position = GetActiveCaseImageIndex();
  const int first = std::max(position - GetActiveCaseIndex(), 0);
  FillCasesFrom(first);
  serie->SetFirstImage(first);
  StartDownloadFromPage(false, true);
  UpdateAllCases();
}

void CVARNViewerView::OnInvertImageOrder() {
  Record("OnInvertImageOrder");
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie) return;
  serie->ToggleInvertedOrder();
  StartDownloadFromPage(false, true);
  SetCasesModified();
  UpdateAllCases();
  UpdateImageCounter();
}

void CVARNViewerView::CloseCurrentSerie() {
  Record("CloseCurrentSerie");
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie || serie->IsHPSerie()) return;
  serie->PauseDownload();
  m_nCurrentSerie = -1;
  m_pOutsideSerie = nullptr;
  for (int i = 0; i < m_nCaseCount; ++i) {
    m_pParametresCase[i].m_nImageIndex = -1;
    m_pParametresCase[i].m_pUneImage->SetRefillPending(true);
  }
  UpdateAllCases();
  if (m_pIconView) {
    if (m_pIconView->m_hWnd) m_pIconView->DestroyWindow();
    m_pIconView.reset();
    m_pIconViewSerie = nullptr;
  }
  SetActiveCase(m_nActiveRow, m_nActiveColumn);
  if (m_hWnd) Invalidate(TRUE);
}

bool CVARNViewerView::IsSeriesPerViewMode() const {
  const CViewerDisplayState& state = ViewerDisplayState();
  return state.columns * state.rows > 1;
}

// ---------------------------------------------------------------- messages

LRESULT CVARNViewerView::OnPrintDialogQuery(WPARAM, LPARAM) { return 1; }

LRESULT CVARNViewerView::OnShowImage(WPARAM wParam, LPARAM) {
  const int position = static_cast<int>(static_cast<INT_PTR>(wParam));
  ShowImage(position, true, false);
  return 0;
}

LRESULT CVARNViewerView::OnShowSerie(WPARAM wParam, LPARAM) {
  if (CVARNViewerDoc* doc = GetDocument())
    doc->DisplayExamen(m_nCurrentExamen, static_cast<int>(wParam), false, true, this);
  return 0;
}

LRESULT CVARNViewerView::OnShowPosition(WPARAM wParam, LPARAM lParam) {
  CVARNViewerDoc* doc = GetDocument();
  if (!doc) return 0;
  if (lParam == 1) {
    // Film paging: series wParam of this view's study here, the next ones in the views after.
    // Showing the films moves the focus; the keys stay with the view they went to.
    HWND focus = ::GetFocus();
    if (m_nCurrentExamen >= 0 && static_cast<int>(wParam) < GetSerieCount())
      doc->DisplayExamen(m_nCurrentExamen, static_cast<int>(wParam), false, true, this);
    if (focus && ::IsWindow(focus)) ::SetFocus(focus);
    NotifyFrameSerieChanged();
    return 0;
  }
  // The running list: each study followed by its series.
  int entry = static_cast<int>(wParam);
  for (int s = 0; s < doc->GetExamenCount(); ++s) {
    CVARNExamen* study = doc->GetExamen(s);
    if (!study) continue;
    if (entry == 0) {
      doc->DisplayExamen(s, 0, false, true, this);
      break;
    }
    --entry;
    if (entry < study->GetSerieListCount()) {
      doc->DisplayExamen(s, entry, false, false, this);
      break;
    }
    entry -= study->GetSerieListCount();
  }
  NotifyFrameSerieChanged();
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
  pCmdUI->Enable(id == 1579 || id == 1580 || id == 1581 || id == 1583 || id == 1584 || id == 1586);
  pCmdUI->SetCheck(columns == m_nRequestedColumns && rows == m_nRequestedRows);
}

void CVARNViewerView::OnSeriesLayoutCommand(UINT nID) {
  int columns = 0, rows = 0;
  if (!koltoxu::SeriesLayoutOfCommand(nID, columns, rows)) return;
  if (CMainFrame* frame = MainFrame(); frame && frame->m_hWnd) frame->BeginStudyLoading(columns, rows);
}

void CVARNViewerView::OnUpdateSeriesLayout(CCmdUI* pCmdUI) {
  int columns = 0, rows = 0;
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

void CVARNViewerView::OnNextStudy() {
  CVARNViewerDoc* doc = GetDocument();
  if (doc && m_nCurrentExamen + 1 < doc->GetExamenCount())
    doc->DisplayExamen(m_nCurrentExamen + 1, 0, false, true, this);
}

void CVARNViewerView::OnPreviousStudy() {
  CVARNViewerDoc* doc = GetDocument();
  if (doc && m_nCurrentExamen > 0) doc->DisplayExamen(m_nCurrentExamen - 1, 0, false, true, this);
}

void CVARNViewerView::OnUpdateNextStudy(CCmdUI* pCmdUI) {
  CVARNViewerDoc* doc = GetDocument();
  pCmdUI->Enable(doc && m_nCurrentExamen < doc->GetExamenCount() - 1 && !IsCurrentSerieHP());
}

void CVARNViewerView::OnUpdatePreviousStudy(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_nCurrentExamen > 0 && !IsCurrentSerieHP());
}

void CVARNViewerView::OnNextSerie() {
  Record("OnNextSerie");
  CVARNViewerDoc* doc = GetDocument();
  if (doc && m_nCurrentSerie + 1 < GetSerieCount())
    doc->DisplayExamen(m_nCurrentExamen, m_nCurrentSerie + 1, false, false, this);
}

void CVARNViewerView::OnPreviousSerie() {
  Record("OnPreviousSerie");
  CVARNViewerDoc* doc = GetDocument();
  if (doc && m_nCurrentSerie != 0) doc->DisplayExamen(m_nCurrentExamen, m_nCurrentSerie - 1, false, false, this);
}

void CVARNViewerView::OnUpdateNextSerie(CCmdUI* pCmdUI) {
  const int count = GetSerieCount();
  CVARNSerie* serie = GetCurrentSerie();
  bool enable = count > 0 && serie && serie->GetImageCountExpected() > 0 && count > 1 && m_nCurrentSerie != -1;
  if (IsSeriesPerViewMode())
    enable = enable && m_nCurrentSerie - m_column < count - 1;
  else
    enable = enable && m_nCurrentSerie < count - 1 && !IsCurrentSerieHP();
  pCmdUI->Enable(enable);
}

void CVARNViewerView::OnUpdatePreviousSerie(CCmdUI* pCmdUI) {
  bool enable = GetSerieCount() >= 2 && m_nCurrentSerie != -1;
  if (IsSeriesPerViewMode())
    enable = enable && m_nCurrentSerie - m_column > 0;
  else
    enable = enable && m_nCurrentSerie > 0 && !IsCurrentSerieHP();
  pCmdUI->Enable(enable);
}

// The page commands reach the active view first; in film mode the frame pages the grid.
void CVARNViewerView::OnPreviousPageCommand() {
  if (CMainFrame* frame = MainFrame(); frame && frame->PageByFilm(-1)) return;
  OnPreviousPage();
}
void CVARNViewerView::OnNextPageCommand() {
  if (CMainFrame* frame = MainFrame(); frame && frame->PageByFilm(1)) return;
  OnNextPage();
}

void CVARNViewerView::OnUpdatePreviousPage(CCmdUI* pCmdUI) {
  // In film mode the frame pages the grid by films.
  if (CVARNViewerApp* app = GetViewerApp(); app && app->IsFilmMode()) {
    pCmdUI->Enable(TRUE);
    return;
  }
  const bool special = !IsSeriesPerViewMode() && (IsCurrentSerieHP() || IsMammoLayout());
  pCmdUI->Enable(!special && GetCasePosition(0) > 0);
}

void CVARNViewerView::OnUpdateNextPage(CCmdUI* pCmdUI) {
  if (CVARNViewerApp* app = GetViewerApp(); app && app->IsFilmMode()) {
    pCmdUI->Enable(TRUE);
    return;
  }
  CVARNSerie* serie = GetCurrentSerie();
  const bool special = !IsSeriesPerViewMode() && (IsCurrentSerieHP() || IsMammoLayout());
  bool enable = false;
  if (serie && HasCells() && !special && GetActiveCaseImageIndex() >= 0) {
    const int count = serie->GetImageCountExpected();
    const int limit = IsSeriesPerViewMode() ? count - 1 : count;
    enable = m_nCaseCount < limit && GetCasePosition(m_nCaseCount - 1) < count - 1;
  }
  pCmdUI->Enable(enable);
}

void CVARNViewerView::OnPreviousImageCommand() { OnPreviousImage(false); }
void CVARNViewerView::OnNextImageCommand() { OnNextImage(false); }

void CVARNViewerView::OnUpdateInvertImageOrder(CCmdUI* pCmdUI) {
  CVARNSerie* serie = GetCurrentSerie();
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
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(mode);
}

void CVARNViewerView::OnMarkKeyImage() { Record("OnMarkKeyImage"); }

void CVARNViewerView::OnActionArrow() { SelectTool("OnActionArrow", kArrowMode); }
void CVARNViewerView::OnActionScroll() { SelectTool("OnActionScroll", kScrollMode); }
void CVARNViewerView::OnActionInvertedMagnifier() { SelectTool("OnActionInvertedMagnifier", kInvertedMagnifierMode); }
void CVARNViewerView::OnActionMagnifier() { SelectTool("OnActionMagnifier", kMagnifierMode); }
void CVARNViewerView::OnActionDistance() { SelectTool("OnActionDistance", kDistanceMode); }
void CVARNViewerView::OnActionNeutral() { SelectTool("OnActionNeutral", kNeutralMode); }
void CVARNViewerView::OnActionPan() { SelectTool("OnActionPan", kPanMode); }
void CVARNViewerView::OnActionWindowing() { SelectTool("OnActionWindowing", kWindowingMode); }
// ---- sending images to the film composer

namespace {

// The composer's film record takes the study's key, user code and study code before the
// first cell of an operation.
CFilmComposeurDlg* ComposerForStudy(CVARNViewerApp* app, CVARNExamen* study, bool keepHidden) {
  if (!app) return nullptr;
  app->ShowFilmComposer(false, keepHidden);
  CFilmComposeurDlg* composer = app->GetFilmComposer();
  if (composer && study) {
    composer->SetStudy(study->GetKey(), study->GetUserId(), study->GetStudyCode());
    composer->SetStudyOrigin(study->GetSeriesCount(), study->GetServerInfos().GetServeurName());
    composer->SetCareExport(app->IsCareExportEnabled(), app->GetCareImageWidth(), app->GetCareImageHeight());
  }
  return composer;
}

}  // namespace

// Command 16059: the active cell; a hidden composer stays hidden with the care export.
void CVARNViewerView::OnAddToFilmComposer() {
  CVARNViewerApp* app = GetViewerApp();
  SendCaseToFilmComposer(GetActiveCaseIndex(), app && app->IsCareExportEnabled());
}

// Command 1020: shows a hidden composer, hides a visible one.
void CVARNViewerView::OnToggleFilmComposer() {
  if (CVARNViewerApp* app = GetViewerApp()) app->ShowFilmComposer(true, false);
}

// Command 16045: the composer's images go to the image server, one picture per cell. Like its
// button state, it needs the CARE export switch; without a composer there is nothing to send.
void CVARNViewerView::OnCareExport() {
  CVARNViewerApp* app = GetViewerApp();
  if (!app || !app->IsCareExportEnabled()) return;
  CFilmComposeurDlg* composer = app->GetFilmComposer();
  if (!composer) return;
  Record("OnCareExport");
  composer->SetCareExport(true, app->GetCareImageWidth(), app->GetCareImageHeight());
  composer->SendPagesToServer();
}

bool CVARNViewerView::IsFilmComposerUsed() const {
  CVARNViewerApp* app = GetViewerApp();
  CFilmComposeurDlg* composer = app ? app->GetFilmComposer() : nullptr;
  return composer && composer->GetImageCount() > 0;
}

bool CVARNViewerView::AddCellToFilmComposer(CFilmComposeurDlg* composer, int cell) {
  CUneImage* viewerCell = GetCase(cell);
  CGWnd* wnd = viewerCell ? viewerCell->GetWnd() : nullptr;
  CViewerImage* image = viewerCell ? viewerCell->GetImage(true) : nullptr;
  if (!composer || !wnd || !image || !image->IsAvailable()) return false;
  CImageBox* box = film::NewCellFromViewerCell(viewerCell, image, wnd->GetImageRect());
  if (!box) return false;
  composer->AddImage(box);
  return true;
}

void CVARNViewerView::SendCaseToFilmComposer(int cell, bool keepHidden) {
  if (cell < 0) return;
  CVARNViewerApp* app = GetViewerApp();
  if (!app || !GetDocument() || !GetCurrentExamen() || !GetCurrentSerie() || !HasCells()) return;
  CFilmComposeurDlg* composer = ComposerForStudy(app, GetCurrentExamen(), keepHidden);
  if (AddCellToFilmComposer(composer, cell)) composer->UpdateControls();
}

void CVARNViewerView::SendImageUnderCursorToFilmComposer(bool careExport) {
  Record("SendImageUnderCursorToFilmComposer", careExport ? 1 : 0);
  POINT cursor{};
  ::GetCursorPos(&cursor);
  for (int i = 0; i < GetCaseCount(); ++i) {
    CUneImage* cell = GetCase(i);
    CGWnd* wnd = cell ? cell->GetWnd() : nullptr;
    RECT r{};
    if (wnd && wnd->m_hWnd && ::GetWindowRect(wnd->m_hWnd, &r) && cursor.x >= r.left && cursor.x < r.right &&
        cursor.y >= r.top && cursor.y < r.bottom) {
      SendCaseToFilmComposer(i, careExport);
      return;
    }
  }
}

void CVARNViewerView::SendDisplayedImagesToFilmComposer() {
  Record("SendDisplayedImagesToFilmComposer");
  CVARNViewerApp* app = GetViewerApp();
  if (!app || !GetDocument() || !GetCurrentExamen() || !GetCurrentSerie() || !HasCells()) return;
  CFilmComposeurDlg* composer = ComposerForStudy(app, GetCurrentExamen(), false);
  for (int i = 0; i < m_nColumns * m_nRows && i < GetCaseCount(); ++i) {
    CUneImage* cell = GetCase(i);
    CViewerImage* image = cell ? cell->GetImage(false) : nullptr;
    // The cells in order, up to the first whose image is missing or still loading.
    if (!image || !image->IsLoaded() || image->IsReloading()) break;
    if (!AddCellToFilmComposer(composer, i)) break;
  }
  if (composer) composer->UpdateControls();
}

// Series printing: every N-th image of the complete series at full size.
void CVARNViewerView::OnPrintSerie() {
  Record("OnPrintSerie");
  CVARNSerie* series = GetCurrentSerie();
  if (m_bSeriesPrintOpen || !series) return;
  if (!series->IsFullyLoaded()) {
    ::MessageBoxA(m_hWnd, dgettext("KoltOXU", "The series is currently downloading.\nPlease wait..."), "KOLTOXU",
                  MB_OK | MB_ICONERROR);
    return;
  }
  CFilmCFGImpressionSerie dialog(this);
  int step = 1;
  if (!DbGetAddImagesFrequency(step) || step < 1) step = 1;
  dialog.m_step = step;
  m_bSeriesPrintOpen = true;
  HWND focus = ::GetFocus();
  const INT_PTR answer = dialog.DoModal();
  m_bSeriesPrintOpen = false;
  // The keyboard goes back where it was before the dialog.
  if (focus && ::IsWindow(focus)) ::SetFocus(focus);
  if (answer != IDOK) return;
  step = dialog.m_step;
  DbSetAddImagesFrequency(step);
  CFilmComposeurDlg* composer = ComposerForStudy(GetViewerApp(), GetCurrentExamen(), false);
  if (!composer) return;
  const int count = series->GetImageCount();
  for (int i = 0; i < count; i += step) {
    CImageBox* box = film::NewCellAtFullSize(series->GetImage(i));
    if (!box) break;
    composer->AddImage(box);
  }
  composer->UpdateControls();
}

// Loading the selected images needs the film composer's selection; without one the user
// is told what to do.
LRESULT CVARNViewerView::OnLoadSelectionIntoFilmComposer(WPARAM, LPARAM) {
  Record("LoadSelectionIntoFilmComposer");
  CVARNExamen* study = GetCurrentExamen();
  std::vector<CViewerImage*> marked;
  if (study) viewer::CollectMarkedImages(study, marked);
  marked.erase(std::remove_if(marked.begin(), marked.end(),
                              [](CViewerImage* image) { return !image || !image->IsAvailable(); }),
               marked.end());
  if (marked.empty()) {
    ::MessageBoxA(m_hWnd,
                  dgettext("KoltOXU", "In order to load images into the Film Composer, you first have to select images."),
                  "KOLTOXU", MB_OK);
    return 0;
  }
  CFilmComposeurDlg* composer = ComposerForStudy(GetViewerApp(), study, false);
  if (!composer) return 0;
  for (CViewerImage* image : marked) {
    CImageBox* box = film::NewCellAtFullSize(image);
    if (!box) break;
    composer->AddImage(box);
  }
  composer->UpdateControls();
  viewer::ClearKeyImageMarks(study);
  if (CDocument* document = GetDocument()) document->UpdateAllViews(nullptr);
  return 0;
}

