// A presentation state shown on an image: its display state set up from the state, and
// the managers that receive the state's elements.
#include <viewer/CGspsPresentation.h>

#include <viewer/CViewerImage.h>
#include <viewer/ViewerDisplayContext.h>

#include "ImageOverlays.h"

#include <presentation/Vwr_Gsps.h>

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CGsps.h>
#include <rastercore/TI_Overlay.h>
#include <shapekit/GE_Bitmap.h>
#include <shapekit/GE_Container.h>
#include <stagechain/RPL_Windowing.h>
#include <win32/diagnostics.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace {

std::atomic<int> g_overlayDisplaySwitch{1};

// Shares a boost-held manager as the std::shared_ptr entry of a manager array; the entry
// keeps the manager alive.
std::shared_ptr<GE_Manager> Share(const boost::shared_ptr<GE_Manager>& manager) {
  if (!manager) return nullptr;
  return std::shared_ptr<GE_Manager>(manager.get(), [keep = manager](GE_Manager*) mutable { keep.reset(); });
}

// A copy of the image's attributes with blank 8-bit pixels of the same rows, columns and
// frames: what the toolkit needs to attach the image to a presentation state (its pixel
// data is decoded into the image's frames and no longer in the dataset). Null when the
// image has no size.
DcmDataset* MakeStandInDataset(DcmDataset& source) {
  Uint16 rows = 0, columns = 0;
  if (source.findAndGetUint16(DCM_Rows, rows).bad() || source.findAndGetUint16(DCM_Columns, columns).bad() ||
      rows == 0 || columns == 0)
    return nullptr;
  Sint32 frames = 1;
  if (source.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1) frames = 1;
  auto standIn = std::make_unique<DcmDataset>();
  for (unsigned long i = 0; i < source.card(); ++i) {
    DcmElement* element = source.getElement(i);
    if (element == nullptr) continue;
    const DcmTagKey tag = element->getTag();
    if (tag == DCM_PixelData || tag.getGroup() == 0x7FE0 || tag == DCM_PlanarConfiguration ||
        tag == DCM_RedPaletteColorLookupTableDescriptor || tag == DCM_ICCProfile)
      continue;
    standIn->insert(static_cast<DcmElement*>(element->clone()), true);
  }
  standIn->putAndInsertUint16(DCM_SamplesPerPixel, 1);
  standIn->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
  standIn->putAndInsertUint16(DCM_BitsAllocated, 8);
  standIn->putAndInsertUint16(DCM_BitsStored, 8);
  standIn->putAndInsertUint16(DCM_HighBit, 7);
  standIn->putAndInsertUint16(DCM_PixelRepresentation, 0);
  size_t bytes = static_cast<size_t>(rows) * columns * static_cast<size_t>(frames);
  bytes += bytes & 1;
  std::vector<Uint8> blank(bytes, 0);
  if (standIn->putAndInsertUint8Array(DCM_PixelData, blank.data(), static_cast<unsigned long>(bytes)).bad())
    return nullptr;
  standIn->updateOriginalXfer();
  return standIn.release();
}

}  // namespace

bool IsGspsPresentation(const CImagePresentation* presentation) {
  return presentation != nullptr && presentation->GetTypeName() == "GSPS";
}

// ---- display state -----------------------------------------------------------------------

CGspsPresentation::CParametresImageGsps::~CParametresImageGsps() = default;

bool CGspsPresentation::CParametresImageGsps::AcceptsWorkingMode(int mode) {
  return mode != 1 && mode != 2 && mode != 4 && mode != 6 && mode != 7;
}

bool CGspsPresentation::CParametresImageGsps::AllowsWorkingMode() const {
  return AcceptsWorkingMode(IViewerApplication::CurrentWorkingMode());
}

std::list<TI_Overlay*> CGspsPresentation::CParametresImageGsps::GetOverlays() const {
  return m_gsps ? m_gsps->GetOverlays() : std::list<TI_Overlay*>();
}

void CGspsPresentation::CParametresImageGsps::SetGsps(CDICOMImage* image, boost::shared_ptr<CGsps> gsps, int frame) {
  if (gsps == m_gsps || image == nullptr) return;
  Reset();
  SetDicomLuts(nullptr, -1);
  SelectDicomLut(-1);
  m_presentationLut = nullptr;
  m_gsps = std::move(gsps);
  if (!m_gsps) return;
  CGsps& state = *m_gsps;

  // The texts, graphics and displayed areas the toolkit gives are those of the attached
  // image and frame. The image keeps its pixels in its own frames, not in its dataset: the
  // state gets a stand-in of its own.
  DcmFileFormat* file = image->o_pGetDcmFileFormat();
  DcmDataset* standIn = file != nullptr ? MakeStandInDataset(*file->getDataset()) : nullptr;
  if (standIn == nullptr || state.attachImage(standIn, OFTrue).bad()) {
    KxDiagnosticAt(KxLevel::Warning, "CParametresImageGsps::SetGsps: the image could not be attached to the presentation state\n");
  } else {
    state.selectImageFrameNumber(static_cast<unsigned long>(frame) + 1);
  }
  state.SetCurrentImage(image->GetSOPInstanceUID(), static_cast<unsigned long>(frame) + 1);
  const int width = static_cast<int>(image->GetWidth()), height = static_cast<int>(image->GetHeight());

  Sint32 tlx = 0, tly = 0, brx = 0, bry = 0;
  if (state.getImageRelativeDisplayedArea(tlx, tly, brx, bry).good()) {
    switch (state.getDisplayedAreaPresentationSizeMode()) {
      case DVPSD_scaleToFit:
        SetZoomState(0);
        break;
      case DVPSD_trueSize:
        SetZoomState(2);
        break;
      case DVPSD_magnify: {
        SetZoomState(4);
        double ratio = 1.0;
        if (state.getDisplayedAreaPresentationPixelMagnificationRatio(ratio).good() && ratio > 0.0)
          SetZoomFactor(static_cast<float>(ratio));
        else
          SetZoomFactor(1.0f);
        break;
      }
    }
    // 1-based inclusive corners, in any order, kept inside the image; stored 0-based
    // with exclusive right and bottom.
    int left = std::min(tlx, brx), right = std::max(tlx, brx);
    int top = std::min(tly, bry), bottom = std::max(tly, bry);
    left = std::max(left, 1);
    top = std::max(top, 1);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    SetDisplayedArea(left - 1, top - 1, right, bottom);

    switch (state.getRotation()) {
      case DVPSR_90_deg:
        RotateClockwize();
        break;
      case DVPSR_180_deg:
        RotateClockwize();
        RotateClockwize();
        break;
      case DVPSR_270_deg:
        RotateClockwize();
        RotateClockwize();
        RotateClockwize();
        break;
      default:
        break;
    }
    // The flip mirrors the turned image left to right.
    if (state.getFlip()) SwitchVerticalFlip();

    double sx = 0.0, sy = 0.0;
    if (state.getDisplayedAreaPresentationPixelSpacing(sx, sy).good() && sx > 0.0)
      SetPixelSpacing(static_cast<float>(sx));
    else if (image->HasPixelSize())
      SetPixelSpacing(image->GetXPixelSize());
    const double aspect = state.getDisplayedAreaPresentationPixelAspectRatio();
    if (aspect > 0.0) SetPixelAspect(static_cast<float>(aspect));
  }

  // The cell's chain reads the frame's samples: stored values with the new drawing; with the
  // classic drawing, values the image's own rescale has already made (signed 16-bit for a
  // signed CT). The state's modality transformation is taken from those samples, over the
  // range a sample of the frame can hold (the toolkit's range of a rescaled CT reaches past
  // it, and a first entry outside 16 bits would come back with another sign).
  const int depth = image->GetInternalBufferDepth();
  const bool frameSigned = image->IsSigned();
  const int sampleMin = frameSigned ? -(1 << (depth - 1)) : 0;
  const int sampleMax = frameSigned ? (1 << (depth - 1)) - 1 : (1 << depth) - 1;
  const int first = std::clamp(static_cast<int>(image->o_dGetAbsMinimum()), sampleMin, sampleMax);
  const int last = std::clamp(static_cast<int>(image->o_dGetAbsMaximum()), sampleMin, sampleMax);
  state.SetLUTParams(image->o_usGetBitsStored(), frameSigned, first, last, frame);

  m_frameModalityLut.reset();
  // The range of the state's modality output over every value a stored sample can hold:
  // the window of a state without VOI.
  bool rescaled = false;
  double outputLow = 0.0, outputHigh = 0.0;
  // With the classic drawing the frame holds s0 * stored + i0 (the image's own rescale).
  Float64 s0 = 1.0, i0 = 0.0;
  if (!CGLUT::IsNewDrawing()) {
    DcmDataset* own = file != nullptr ? file->getDataset() : nullptr;
    if (own == nullptr || own->findAndGetFloat64(DCM_RescaleSlope, s0).bad() || s0 == 0.0) s0 = 1.0;
    if (own == nullptr || own->findAndGetFloat64(DCM_RescaleIntercept, i0).bad()) i0 = 0.0;
  }
  if (state.HasRescaling()) {
    double slope = state.GetRescaleSlope(), intercept = state.GetRescaleIntercept();
    // The state's output is slope / s0 * (frame - i0) + intercept.
    intercept -= slope * i0 / s0;
    slope /= s0;
    const double a = slope * image->o_dGetAbsMinimum() + intercept, b = slope * image->o_dGetAbsMaximum() + intercept;
    outputLow = std::min(a, b);
    outputHigh = std::max(a, b);
    rescaled = true;
    // Equal rescales leave the frame's samples as they are: no table.
    auto lut = std::make_shared<CGDicomLut>();
    if (lut->CreateModalityLut(depth, frameSigned, first, last, slope, intercept)) m_frameModalityLut = lut;
    SetModalityLut(m_frameModalityLut.get());
    if (CGLUT::IsNewDrawing()) SetRescale(state.GetRescaleSlope(), state.GetRescaleIntercept());
  } else if (state.HasModalityLut()) {
    // The state's table is indexed by stored values: frames that hold rescaled samples
    // read it through the image's rescale turned back.
    auto lut = std::make_shared<CGDicomLut>();
    if (CGLUT::IsNewDrawing() || (s0 == 1.0 && i0 == 0.0))
      SetModalityLut(state.GetModalityLut());
    else if (lut->CreateModalityLutThrough(depth, frameSigned, first, last, 1.0 / s0, -i0 / s0,
                                           *state.GetModalityLut())) {
      m_frameModalityLut = lut;
      SetModalityLut(m_frameModalityLut.get());
    }
  }
  if (state.HasVoiLutSequence()) {
    SetDicomLuts(state.GetVoiLutList(), 0);
    SelectDicomLut(0);
  }
  bool inverse = false;
  if (state.HasPresentationLut())
    m_presentationLut = state.GetPresentationLut();
  else
    inverse = state.HasInversePresentationLUT();

  double center = 0.0, windowWidth = 0.0;
  const CGDicomLut* voiLut = state.HasVoiLutSequence() ? state.GetVoiLut(0) : nullptr;
  if (state.HasVoiWindow()) {
    const VOIWindow* first = state.GetVOIWindowArray()[0];
    center = first ? first->m_dCenter : 1.0;
    windowWidth = first ? first->m_dWidth : 1.0;
  } else if (voiLut != nullptr && voiLut->HasLut()) {
    // The window that follows a VOI LUT spans the LUT's output range (as the image's own
    // VOI LUT does).
    center = voiLut->GetCenter();
    windowWidth = voiLut->GetWitdh();
  } else if (rescaled) {
    windowWidth = outputHigh - outputLow;
    center = outputHigh - windowWidth * 0.5;
  } else if (GetModalityLut() != nullptr) {
    center = GetModalityLut()->GetCenter();
    windowWidth = GetModalityLut()->GetWitdh();
  } else {
    windowWidth = image->o_dGetAbsMaximum() - image->o_dGetAbsMinimum();
    center = image->o_dGetAbsMinimum() + windowWidth * 0.5;
  }
  windowWidth = std::max(windowWidth, 1.0);
  SetDefaultWindow(center, windowWidth);
  ResetWindowingAndColors();
  // The presentation LUT shape alone decides the polarity of the shown grey levels: the
  // image's own MONOCHROME1 inversion is replaced by it. Set after the window reset, which
  // clears the inversion.
  SetInversion(GetDefaultInversion() != inverse ? 1 : 0);

  state.LoadOverlays(width, height);
}

// ---- presentation ----------------------------------------------------------------------

void CGspsPresentation::SetOverlayDisplaySwitch(int value) { g_overlayDisplaySwitch.store(value); }
int CGspsPresentation::GetOverlayDisplaySwitch() { return g_overlayDisplaySwitch.load(); }

CGspsPresentation::CGspsPresentation(boost::shared_ptr<CGsps> gsps,
                                     boost::shared_ptr<CImagePresentation> defaultPresentation, CDICOMImage* image)
    : CImagePresentationDecorator(std::move(defaultPresentation)),
      m_graphicsManager(new GE_Manager()),
      m_shutterManager(new GE_Manager()),
      m_imageUid(image != nullptr && image->GetSOPInstanceUID() != nullptr ? image->GetSOPInstanceUID() : "") {
  const CImagePresentationDecorator& self = *this;
  if (GetDecorated()) static_cast<CParametresImage&>(m_displayState).Copy(self.GetSourceParametresImage());
  m_displayState.SetGsps(image, gsps, 0);
  AddImageOverlays(image);
  if (!gsps) return;
  if (m_displayState.HasDisplayedArea()) {
    const int* area = m_displayState.GetDisplayedArea();
    TI_Rect rect{area[0], area[1], area[2] - area[0], area[3] - area[1]};
    m_graphicsManager->GetContainer()->SetDisplayArea(&rect);
  }
  if (auto* viewerState = dynamic_cast<Vwr_Gsps*>(gsps.get())) viewerState->Apply(this, image);
}

CGspsPresentation::~CGspsPresentation() {
  // The state stays with its series: it no longer points at this image's dataset once the
  // presentation has gone.
  boost::shared_ptr<CGsps> gsps = m_displayState.GetGsps();
  if (gsps && !m_imageUid.empty()) {
    const char* attached = gsps->getAttachedImageSOPInstanceUID();
    if (attached != nullptr && m_imageUid == attached) gsps->detachImage();
  }
}

void CGspsPresentation::AddImageOverlays(CDICOMImage* image) {
  if (image == nullptr || g_overlayDisplaySwitch.load() != 1) return;
  const std::list<TI_Overlay*>& own = image->GetOverlays();
  if (own.empty()) return;
  std::set<uint16_t> replaced;
  for (TI_Overlay* plane : m_displayState.GetOverlays())
    if (plane != nullptr) replaced.insert(plane->GetGroup());
  // Drawn with the state's own graphics, which are shown while the state is: the default
  // presentation's managers are not drawn meanwhile, and would gather one bitmap per state
  // shown. Every plane may be replaced by one of the state: nothing of the image is shown.
  viewer::AddImageOverlayBitmap(image, *m_graphicsManager, replaced);
}

GE_ManagerArray CGspsPresentation::GetAllManagers() const {
  GE_ManagerArray managers;
  managers.AddManager(Share(GetAnnotationManager()));
  managers.AddManager(Share(GetMeasureManager()));
  managers.AddManager(Share(GetInfoManager()));
  return managers;
}

bool CGspsPresentation::IsOfKind(int kind) const {
  return kind == kKindPresentationState || CImagePresentationDecorator::IsOfKind(kind);
}

void CGspsPresentation::SetImageSize(int width, int height) {
  CImagePresentationDecorator::SetImageSize(width, height);
  m_displayState.SetImageSize(width, height);
}

// The applier has already shown or hidden the text frames by the bounding-box setting;
// the arrow of an arrow text comes with its container. A kept spline is reported as kept
// (true), like every other kept element.
bool CGspsPresentation::Receive(Kind kind, GE_Base* element) {
  switch (kind) {
    case Kind::CadCluster:
    case Kind::CadFailure:
      delete element;  // a CAD element: not taken
      return false;
    case Kind::BitmapShutter:
    case Kind::CircularShutter:
    case Kind::PolygonalShutter:
    case Kind::RectangularShutter:
      m_shutterManager->AddElement(element);
      return true;
    case Kind::Circle:
      element->SetDisplayText(false);
      break;
    default:
      break;
  }
  m_graphicsManager->AddElement(element);
  return true;
}

void FeedPresentationTable(RPL_BaseWindowing& windowing, const CParametresImage* state, CViewerImage* image) {
  using GspsState = CGspsPresentation::CParametresImageGsps;
  const auto* gsps = dynamic_cast<const GspsState*>(state);
  if (!gsps && image) gsps = dynamic_cast<const GspsState*>(image->GetDisplayState());
  const CGDicomLut* lut = gsps ? gsps->GetPresentationLut() : nullptr;
  std::vector<uint16_t> entries;
  if (lut && lut->HasLut()) {
    entries.resize(static_cast<size_t>(lut->GetNumberOfEntry()));
    for (int i = 0; i < lut->GetNumberOfEntry(); ++i)
      entries[static_cast<size_t>(i)] = static_cast<uint16_t>(lut->GetEntry(i));
  }
  windowing.SetPresentationTable(entries, lut ? lut->GetNumberOfBits() : 0);
}
