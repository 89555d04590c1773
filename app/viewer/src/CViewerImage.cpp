// An image of a series: its image object, its presentations and managers, the first frame
// shown early and the cine range. Its link-file entry and loaders are in
// CViewerImageLoad.cpp, its texts (orientation, information, index) in CViewerImageTexts.cpp.
#include <viewer/CViewerImage.h>

#include <viewer/CVARNExamen.h>
#include <viewer/CViewerImageInfo.h>
#include <viewer/VWR_GE_RefLine.h>
#include <viewer/CVARNSerie.h>
#include <viewer/ViewerContext.h>
#include <viewer/CGspsPresentation.h>

#include "ImageOverlays.h"
#include "ViewerImageCardioState.h"

#include <heartkit/CAR_CalibManager.h>
#include <presentation/DicomProperties.h>
#include <presentation/CardioParams.h>
#include <shapekit/GE_Bars.h>
#include <shapekit/GE_Bitmap.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Point.h>
#include <shapekit/GE_Ruler.h>
#include <shapekit/GE_TextBox.h>

#include <corekit/nsModality.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CVARNImage.h>

#include <libintl.h>

#include <algorithm>
#include <cmath>

#define _(text) gettext(text)

namespace {

// The record of images that come from no series record, shared by all of them.
const std::shared_ptr<const SDownloadSeriesInfos>& EmptyRecord() {
  static const auto empty = std::make_shared<const SDownloadSeriesInfos>();
  return empty;
}

}  // namespace

CViewerImage::CViewerImage(CVARNSerie* series, const SDownloadSeriesInfos* record)
    : CViewerImage(series, record ? std::make_shared<const SDownloadSeriesInfos>(*record) : nullptr) {}

CViewerImage::CViewerImage(CVARNSerie* series, std::shared_ptr<const SDownloadSeriesInfos> record)
    : m_series(series), m_record(record ? std::move(record) : EmptyRecord()) {}

CVARNImage* CViewerImage::Image() const {
  std::call_once(m_imageMade, [this] {
    auto image = std::make_unique<CVARNImage>();
    // A multi-frame file's frame 1 is drawn as soon as it is decoded (whichever load fills
    // the image object: local file, folder or download), so that its cell shows it while the
    // other frames are decoded.
    auto* self = const_cast<CViewerImage*>(this);
    image->SetFirstFrameHandler([self](CDICOMImage& first) {
      auto picture = std::make_shared<CGBitmap>();
      const auto width = static_cast<unsigned>(first.GetWidth()), height = static_cast<unsigned>(first.GetHeight());
      if (width == 0 || height == 0 || !first.CreateBitmap(*picture, width, height, 0, false, nullptr)) return;
      self->SetFirstFramePicture(std::move(picture));
      self->OnFirstFrameShown();
    });
    m_image = std::move(image);
    self->m_imageObject = m_image.get();
  });
  return m_image.get();
}

void CViewerImage::MakeOwnManagers() const {
  std::call_once(m_managersMade, [this] {
    m_imageGEManager.reset(new GE_Manager());
    m_3DRefManager.reset(new GE_Manager());
  });
}

CViewerImage::~CViewerImage() {
  ResetMeasureManager();
  ClearAnnotationManager();
  ResetImageGEManager();
  // The information texts call back into this image when drawn; a cell may still hold the
  // presentation, so they go with the image (and those not yet built are never built).
  if (m_defaultPresentation) m_defaultPresentation->DropDeferredImageInfos();
  for (const auto& presentation : {m_presentation, m_defaultPresentation})
    if (presentation)
      if (auto info = presentation->GetInfoManager()) {
        info->DeleteAllOfLayer(IIBFacade::kScreenLayer);
        info->DeleteAllOfLayer(IIBFacade::kPrintLayer);
      }
}

bool CViewerImage::ShowReferenceLine(const CViewerImage& other, POINT& out) {
  if (!Image() || !other.Image() || other.Image()->IsLocalizerImage()) return false;
  POINT first{}, second{};
  if (!Image()->GetGSlicePlan()->IsInit() || !other.Image()->GetGSlicePlan()->IsInit() ||
      !Image()->GetGSlicePlan()->CalculateIntersection(other.Image()->GetGSlicePlan(), first, second))
    return false;
  auto* line = new VWR_GE_RefLine();
  line->SetEnds(TI_3Vec(static_cast<float>(first.x), static_cast<float>(first.y), 0, 0),
                TI_3Vec(static_cast<float>(second.x), static_cast<float>(second.y), 0, 0));
  line->SetSourceImage(&other);
  line->SetNumber(other.GetImageNumber());
  MakeOwnManagers();
  if (const CVARNSerie* source = other.GetSerie()) {
    line->SetParallelFlag(source->ReferenceLinesParallelSlot());
    line->SetCurrentImageSlot(source->LastShownImageSlot());
  }
  m_imageGEManager->AddElement(line);
  out.x = first.x - second.x;
  out.y = first.y - second.y;
  return true;
}

namespace {
std::shared_ptr<GE_Manager> ShareManager(const boost::shared_ptr<GE_Manager>& manager) {
  if (!manager) return nullptr;
  return std::shared_ptr<GE_Manager>(manager.get(), [keep = manager](GE_Manager*) mutable { keep.reset(); });
}
}  // namespace

GE_ManagerArray CViewerImage::GetAllGEManagers() const {
  MakeOwnManagers();
  GE_ManagerArray managers = Presentation() ? Presentation()->GetAllManagers() : GE_ManagerArray();
  managers.AddManager(ShareManager(m_imageGEManager));
  // The calibration elements (sphere, grid, catheter) are drawn with the image as well.
  managers.AddManager(ShareManager(boost::shared_ptr<GE_Manager>(GetCalibManager())));
  managers.AddManager(ShareManager(m_3DRefManager));
  return managers;
}

bool CViewerImage::Add3DReferencePoint(TI_IDVec* point) {
  MakeOwnManagers();
  CGSlicePlan* plane = Image() ? Image()->GetGSlicePlan() : nullptr;
  if (!point || !plane || !plane->IsInit() || !m_3DRefManager || !m_3DRefManager->GetContainer()) return false;
  // Image to patient: a pixel step along the row and the column, the slice normal, the
  // position of the first pixel (row vectors).
  const float r0[3] = {static_cast<float>(plane->m_rowDirection.x * plane->m_dSpacingX),
                       static_cast<float>(plane->m_rowDirection.y * plane->m_dSpacingX),
                       static_cast<float>(plane->m_rowDirection.z * plane->m_dSpacingX)};
  const float r1[3] = {static_cast<float>(plane->m_columnDirection.x * plane->m_dSpacingY),
                       static_cast<float>(plane->m_columnDirection.y * plane->m_dSpacingY),
                       static_cast<float>(plane->m_columnDirection.z * plane->m_dSpacingY)};
  const float r2[3] = {static_cast<float>(plane->m_normal.x), static_cast<float>(plane->m_normal.y),
                       static_cast<float>(plane->m_normal.z)};
  const float t[3] = {static_cast<float>(plane->m_position.x), static_cast<float>(plane->m_position.y),
                      static_cast<float>(plane->m_position.z)};
  const TI_Mat imageToPatient(r0, r1, r2, t);
  auto* trace = new GE_3DRefPoint(m_3DRefManager->GetContainer());
  trace->Set3DRefPoint(point);
  trace->SetTransformationMatrix(imageToPatient.Inv());
  trace->SetThickness(Image()->GetSliceThickness());
  m_3DRefManager->AddElement(trace);
  return true;
}

void CViewerImage::SetManualCalibration(float x, float y) {
  if (!Image() || !(x > 0 && y > 0)) return;
  Image()->ModifyPixelSize(x, y);
  if (CParametresImage* state = GetDisplayState()) state->SetPixelSpacing(x);
  if (!Presentation()) return;
  for (const auto& manager : {Presentation()->GetMeasureManager(), Presentation()->GetInfoManager()})
    if (manager) manager->SetPixelSize(x, y);
  if (auto info = Presentation()->GetInfoManager(); info && info->GetContainer()) {
    GE_Container* container = info->GetContainer();
    for (int i = 0; i < container->GetElementsNumber(); ++i)
      if (auto* ruler = dynamic_cast<GE_Scale*>(container->GetElement(i))) {
        ruler->SetAdditionalText(dgettext("KoltOXU", "Manual Calibration"));
        ruler->Invalidate();
      }
  }
}

void CViewerImage::AddStudyReferencePoint() {
  CVARNExamen* study = m_series ? m_series->GetStudy() : nullptr;
  if (study && study->GetReferencePoint()) Add3DReferencePoint(study->GetReferencePoint());
}

void CViewerImage::DeleteActiveElement() {
  if (!Presentation()) return;
  for (const auto& manager : {Presentation()->GetMeasureManager(), Presentation()->GetAnnotationManager()}) {
    if (manager && manager->GetContainer() && manager->GetContainer()->GetActiveElement()) {
      manager->DeleteActive(true);
      return;
    }
  }
}

// An image whose presentations are not yet made has nothing to reset (nothing is made for it).
void CViewerImage::ResetMeasureManager() {
  if (m_presentation)
    if (auto manager = m_presentation->GetMeasureManager()) manager->Reset();
}

void CViewerImage::ClearAnnotationManager() {
  if (m_presentation)
    if (auto manager = m_presentation->GetAnnotationManager()) manager->Reset();
}

void CViewerImage::ResetImageGEManager() {
  if (m_imageGEManager) m_imageGEManager->Reset();
}

std::string CViewerImage::GetLastError() const {
  std::lock_guard<std::mutex> lock(m_stateMutex);
  return m_lastError;
}

void CViewerImage::SetLastError(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_stateMutex);
  m_lastError = text;
}

std::shared_ptr<CGBitmap> CViewerImage::GetFirstFramePicture() const {
  std::lock_guard<std::mutex> lock(m_stateMutex);
  return m_firstFramePicture;
}

void CViewerImage::SetFirstFramePicture(std::shared_ptr<CGBitmap> picture) {
  std::lock_guard<std::mutex> lock(m_stateMutex);
  m_firstFramePicture = std::move(picture);
}

void CViewerImage::OnFirstFrameShown() {
  if (m_series) viewer::PostToMainWindow(viewer::UM_IMAGE_LOADED, static_cast<WPARAM>(m_progress.load()), 0);
}

void CViewerImage::OnImageLoaded() {
  if (!m_series || !Image()) return;
  m_frameCount.store(std::max(1, Image()->o_nGetNumberOfFrame()));
  if (m_uid.empty() && Image()->GetSOPInstanceUID()) m_uid = Image()->GetSOPInstanceUID();
  m_sopInstanceUid = m_uid;
  m_width = static_cast<int>(Image()->o_usGetImageWidth());
  m_height = static_cast<int>(Image()->o_usGetImageHeight());
  std::string number;
  m_seriesNumber = Image()->GetValue(DCM_SeriesNumber, number) ? number : std::string();
  m_instanceNumber = Image()->GetValue(DCM_InstanceNumber, number) ? number : std::string();
  // The overlay planes stored in the file (their own group data or unused pixel bits).
  Image()->LoadOverlays();
  InitDisplayFromImage();
  UpdateOrientationLabels();
  InitDisplayStateFromImage();
  AddOverlayBitmaps();
  InitPresentationElements();
  if (CParametresImage* state = GetDisplayState()) {
    std::string date;
    state->SetDateText(Image()->GetValue(DCM_StudyDate, date) ? date : std::string());
  }
  AddStudyReferencePoint();
}

void CViewerImage::AddOverlayBitmaps() {
  if (!Presentation() || !Image() || CGspsPresentation::GetOverlayDisplaySwitch() != 1) return;
  boost::shared_ptr<GE_Manager> measure = Presentation()->GetMeasureManager();
  if (!measure || !measure->GetContainer()) return;
  // A reload replaces the bitmap of the first load.
  if (m_overlayBitmap && m_overlayManager == measure && measure->GetContainer()->Holds(m_overlayBitmap))
    measure->GetContainer()->DeleteElement(m_overlayBitmap);
  m_overlayBitmap = viewer::AddImageOverlayBitmap(Image(), *measure);
  m_overlayManager = m_overlayBitmap ? measure : nullptr;
}

void CViewerImage::ApplyDicomProperties(const CDicomProperties* rules) {
  CParametresImage* state = GetDisplayState();
  DcmFileFormat* file = Image() ? Image()->o_pGetDcmFileFormat() : nullptr;
  if (!rules || !state || !file || !file->getDataset()) return;
  if (std::shared_ptr<FWK::GParameterSet> properties = rules->Evaluate(file->getDataset()))
    state->SetParameterSet(std::move(properties));
}

void CViewerImage::InitPresentationElements() {
  if (!Presentation() || !Image()) return;
  // The default presentation's texts are deferred again below: those of an earlier load
  // that were never shown are not built now. (Under another presentation they stay: it
  // shows the default presentation's texts.)
  const bool deferred = Presentation() == m_defaultPresentation;
  if (deferred) m_defaultPresentation->DropDeferredImageInfos();
  if (Image()->HasPixelSize()) {
    // The default presentation's information manager, made with its texts, takes the pixel
    // size from the facade then.
    const boost::shared_ptr<GE_Manager> none;
    for (const auto& manager : {Presentation()->GetMeasureManager(), deferred ? none : Presentation()->GetInfoManager()})
      if (manager) manager->SetPixelSize(Image()->GetXPixelSize(), Image()->GetYPixelSize());
  }
  if (auto measure = Presentation()->GetMeasureManager(); measure && measure->GetContainer()) {
    // Every layer but the print layer; one cine bar per measurement manager.
    measure->SetDisplayedLayers(CDefaultImagePresentation::kScreenLayers);
    if (GE_CineBar* old = GetCineBar(); old && m_cineBarManager == measure) {
      m_cineBar = nullptr;
      measure->GetContainer()->DeleteElement(old);
    }
    m_cineBar = new GE_CineBar(measure->GetContainer());
    measure->AddElement(m_cineBar);
    m_cineBarManager = measure;
    UpdateCineBar(false);
  }
  // The default presentation's texts of the screen and print layers are built
  // when the image is first shown, printed, filmed or exported: the images of a series that
  // are never shown hold none. Another presentation builds them now.
  if (deferred) {
    m_defaultPresentation->DeferImageInfos(std::make_shared<CViewerImageInfoFacade>(*this));
  } else {
    CViewerImageInfoFacade facade(*this);
    Presentation()->BuildImageInfos(facade);
  }
}

GE_CineBar* CViewerImage::GetCineBar() const {
  if (!m_cineBar || !m_cineBarManager || !m_cineBarManager->GetContainer() ||
      !m_cineBarManager->GetContainer()->Holds(m_cineBar))
    return nullptr;
  return m_cineBar;
}

void CViewerImage::UpdateCineBar(bool inRange) {
  if (GE_CineBar* bar = GetCineBar())
    bar->SetParams(m_currentFrame.load(), m_cineFirst, m_cineLast, m_frameCount.load(), inRange);
}

const IPresentationSeriesLookup* CViewerImage::GetPresentationLookup() const {
  return m_series ? m_series->GetStudy() : nullptr;
}

CParametresImage* CViewerImage::GetDisplayState() const {
  return Presentation() ? &Presentation()->GetParametresImage() : nullptr;
}

void CViewerImage::InitDisplayFromImage() {
  CParametresImage* state = GetDisplayState();
  if (!state || !Image()) return;
  Presentation()->SetImageSize(m_width, m_height);
  if (Image()->HasPixelSize() && Image()->GetXPixelSize() > 0) {
    state->SetPixelAspect(Image()->GetYPixelSize() / Image()->GetXPixelSize());
    state->SetPixelSpacing(Image()->GetXPixelSize());
  }
  state->SetDefaultWindow(Image()->o_dGetOriginalWindowLevel(), std::max(1.0, Image()->o_dGetOriginalWindowWidth()));
  if (state->GetWindowCenter() == -1 || state->GetWindowWidth() == -1) state->ResetWindowingAndColors();
  InitCineRange();
  // A mammogram's kind, laterality and view, by the program's rules: the hanging
  // protocols, the mammography views and the zoom of the same view read them.
  if (m_series && m_series->GetModality() == nsModality::MG) {
    ApplyDicomProperties(viewer::CViewerContext::Get().dicomProperties.load());
    // The breast bounds the pan and centres it vertically; its chest wall (the image edge
    // it stands on) stays against the cell's edge, mirrored or not.
    TI_Rect breast;
    if (GetBreastRect(breast)) {
      state->SetReferenceRect(breast.x, breast.y, breast.width, breast.height);
      const int gapRight = m_width - (breast.x + breast.width);
      state->SetPanConstraint(gapRight <= breast.x ? TI_PAN_KEEP_RIGHT : TI_PAN_KEEP_LEFT);
    }
  }
}

void CViewerImage::InitDisplayStateFromImage() {
  CParametresImage* state = GetDisplayState();
  if (!state || !Image()) return;
  double width = state->GetWindowWidth(), center = state->GetWindowCenter();
  if (width == -1) {
    width = std::max(1.0, Image()->o_dGetOriginalWindowWidth());
    center = Image()->o_dGetOriginalWindowLevel();
  }
  state->SetWindowWidth(width);
  state->UpdateCurrentVOIWindowIndex();
  state->SetWindowCenter(center);
  state->UpdateCurrentVOIWindowIndex();
  state->SetBitsAllocated(Image()->o_usGetBitsAllocated());
  const std::vector<VOIWindow>& windows = Image()->GetVOIWindowArray();
  if (!windows.empty() && m_voiWindows.GetSize() == 0) {
    for (const VOIWindow& window : windows) m_voiWindows.Add(new VOIWindow(window));
    state->SetVOIWindows(&m_voiWindows, 0);
  }
  if (Image()->HasModalityLut()) state->SetModalityLut(Image()->GetModalityLut());
  if (Image()->o_nHasRescaling()) state->SetRescale(Image()->o_dGetRescaleSlope(), Image()->o_dGetRescaleIntercept());
  state->SetDefaultInversion(Image()->IsMonochrome1());
}

void CViewerImage::InitCineRange() {
  if (!Image() || m_cineLast != -1) return;
  int count = std::max(1, Image()->o_nGetNumberOfFrame());
  if (count < 2) return;
  m_frameCount.store(count);
  m_cineLast = m_exportLast = count - 1;
  if (CParametresImage* state = GetDisplayState(); state && Image()->GetFrameTime() > 0)
    state->SetCineFrameDelay(static_cast<int>(std::lround(Image()->GetFrameTime())));
}

int CViewerImage::ClampFrame(bool inRange, int frame, bool wrapLow, bool wrapHigh) const {
  int low = inRange ? m_cineFirst : 0;
  int high = inRange && m_cineLast >= 0 ? m_cineLast : m_frameCount.load() - 1;
  if (high < low) high = low;
  if (frame > high) return wrapHigh ? low : high;
  if (frame < low) return wrapLow ? high : low;
  return frame;
}

bool CViewerImage::NextFrame(bool inRange, bool wrap) {
  if (!Image()) return false;
  int before = m_currentFrame.load();
  int after = ClampFrame(inRange, before + 1, false, wrap);
  m_currentFrame.store(after);
  UpdateCineBar(inRange);
  return after != before;
}

bool CViewerImage::PreviousFrame(bool inRange, bool wrap) {
  if (!Image()) return false;
  int before = m_currentFrame.load();
  int after = ClampFrame(inRange, before - 1, wrap, false);
  m_currentFrame.store(after);
  UpdateCineBar(inRange);
  return after != before;
}

bool CViewerImage::GoToFrame(bool inRange, int frame) {
  if (!Image()) return false;
  int before = m_currentFrame.load();
  int after = ClampFrame(inRange, frame, false, false);
  m_currentFrame.store(after);
  UpdateCineBar(inRange);
  return after != before;
}

void CViewerImage::SetCineFirstFrame(int frame) {
  if (!Image()) return;
  m_cineFirst = std::max(0, std::min(frame, m_cineLast - 1));
  UpdateCineBar(false);
}

void CViewerImage::SetCineLastFrame(int frame) {
  if (!Image()) return;
  m_cineLast = std::min(std::max(frame, m_cineFirst + 1), m_frameCount.load() - 1);
  UpdateCineBar(false);
}

void CViewerImage::SetExportFirstFrame(int frame) {
  if (!Image()) return;
  m_exportFirst = std::max(0, std::min(frame, m_exportLast - 1));
}

void CViewerImage::SetExportLastFrame(int frame) {
  if (!Image()) return;
  m_exportLast = std::min(std::max(frame, m_exportFirst + 1), m_frameCount.load() - 1);
}

void CViewerImage::ApplyPresentation(IImagePresentationFactory* factory, int index) {
  if (!Image() || !m_loaded.load()) return;
  CImageInfoForPresentation::ApplyPresentation(factory, index);
  if (Presentation() != GetDefaultPresentation()) InitPresentationElements();
}

// The rectangle the image library found around the breast when the mammogram loaded (the
// region brighter than the film's padding value); none for other images.
bool CViewerImage::GetBreastRect(TI_Rect& rect) const { return Image() && Image()->GetBoundingRect(&rect); }

IZoomPolicyImage* CViewerImage::GetSeriesImage(int index) const {
  return m_series ? m_series->GetImage(index) : nullptr;
}
