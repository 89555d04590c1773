// The image window of a layout cell: feeding the cell's stage chain from an image, painting
// it through the chosen screen device, the layout of the image and the cardiac result
// windows, the update and progress requests, the cine of a multi-frame image, coordinate
// conversions and the forwarding of mouse messages to the view.
#include <viewer/CGWnd.h>
#include <viewer/CGspsPresentation.h>

#include <viewer/CMagnifyWnd.h>

#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/DeviceManager.h>
#include <viewer/ViewerDisplayContext.h>

#include "PipelineFeed.h"

#include <presentation/CGGraphWnd.h>
#include <presentation/CardioParams.h>
#include <presentation/CGTextWnd.h>
#include <settings/LayoutPresets.h>
#include <settings/ViewerUtils.h>

// The cardiac manager's header reaches its fixed elements through inline casts: their
// classes first.
#include <heartkit/CAR_QCA_Area.h>
#include <heartkit/Car_GE_WallMotion.h>
#include <shapekit/GE_Cross.h>
#include <heartkit/CAR_CalibManager.h>
#include <heartkit/CAR_GE_Manager.h>
#include <heartkit/Car_GE_Points.h>

#include <corekit/nsModality.h>
#include <foundation/GColor.h>
#include <foundation/GDevice.h>
#include <hwcanvas/COGL_Device.h>
#include <hwcanvas/COGL_MonitorsHelper.h>
#include <hwcanvas/COGL_RenderingHelper.h>
#include <hwcanvas/COGL_Renderer.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CVARNImage.h>
#include <mfcui/WindowDC.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <shapekit/GE_Base.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Properties.h>
#include <stagechain/RPL_Flatten.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_Windowing.h>
#include <stagechain/RPL_ZoomPan.h>
#include <widgetkit/ZRMFC_GAFactory.h>

#include <algorithm>
#include <cmath>

namespace {

// Holds a frame of an image object locked until it goes out of scope.
class FrameLock {
 public:
  FrameLock() = default;
  FrameLock(const FrameLock&) = delete;
  FrameLock& operator=(const FrameLock&) = delete;
  ~FrameLock() { Release(); }
  // A lock already held is given back first, so one FrameLock holds at most one frame. With a null
  // object, or a frame the object does not deliver, the result is null and there is nothing to
  // release.
  unsigned char* Take(CVARNImage* object, int frame) {
    Release();
    m_data = object ? object->o_pucGetFrame(frame) : nullptr;
    if (m_data) {
      m_object = object;
      m_frame = frame;
    }
    return m_data;
  }
  // Harmless to call twice: m_object is set only by a successful Take and cleared here, so one
  // Take leads to one ReleaseFrame.
  void Release() {
    if (m_object) m_object->ReleaseFrame(m_frame);
    m_object = nullptr;
    m_data = nullptr;
  }
  unsigned char* Data() const { return m_data; }

 private:
  // Not owned; the image object must outlive the lock. Non-null exactly while a frame is locked.
  CVARNImage* m_object = nullptr;
  int m_frame = 0;
  unsigned char* m_data = nullptr;
};

// These modalities are shown without the one-pixel border. The border width, the border drawing
// and the output origin in UpdatePipeline all ask here, so that they agree.
bool IsFramelessModality(int modality) {
  return modality == nsModality::CR || modality == nsModality::DX || modality == nsModality::MG;
}

// A display LUT into a labelled LUT stage; no table hides the stage. Answers whether a
// table was set.
bool SetStageLut(RPL_Pipeline* pipeline, const char* label, CGDicomLut* lut) {
  // The cast of a null stage is null too, so a label absent from the chain and a stage of another
  // type both end in false, with nothing changed.
  auto* stage = dynamic_cast<RPL_LUT*>(pipeline->GetStageByLabel(label));
  if (!stage) return false;
  if (lut && lut->HasLut()) {
    stage->SetLUT(const_cast<unsigned char*>(lut->GetLut()), lut->GetFirstEntry(), lut->GetNumberOfEntry(),
                  lut->GetInputDepth(), lut->IsInputSigned(), lut->GetOutputDepth(), lut->IsOutputSigned());
    return true;
  }
  stage->SetLUT(nullptr, 0, 0, 0, false, 0, false);
  return false;
}

// A missing manager, container or property set is skipped, so callers may pass what the image
// returns without testing it.
void SetManagerColor(const boost::shared_ptr<GE_Manager>& manager, COLORREF color, GE_ColorMode mode) {
  if (manager && manager->GetContainer() && manager->GetContainer()->GetProperties())
    manager->GetContainer()->GetProperties()->SetColor(static_cast<unsigned long>(color), mode);
}

// A manager the image holds through boost, as the element stage takes it.
template <class Manager>
std::shared_ptr<GE_Manager> ShareManager(const boost::shared_ptr<Manager>& manager) {
  if (!manager) return nullptr;
  // The deleter carries a copy of the boost pointer and resets that copy instead of deleting the
  // manager. Both kinds of pointer thus share one lifetime: the manager goes when the last of
  // either is gone, and is deleted once.
  return std::shared_ptr<GE_Manager>(manager.get(), [keep = manager](GE_Manager*) mutable { keep.reset(); });
}

COLORREF AppColor(const char* name) { return FWK::GAppColor::Get(FWK::GAppColor::Add(name)); }

// Zero stands for a screen without a calibration factor.
float GlobalCalibration() {
  float factor = 0.0f;
  return GetGlobalCalibrationFactor(factor) ? factor : 0.0f;
}

}  // namespace

BEGIN_MESSAGE_MAP(CGWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_MESSAGE(CGWnd::kCineTickMessage, OnCineTick)
  ON_MESSAGE(CGWnd::kUpdateMessage, OnUpdateRequest)
  ON_MESSAGE(CGWnd::kProgressMessage, OnProgressRequest)
END_MESSAGE_MAP()

CGWnd::CGWnd(CUneImage* cell) : m_pCell(cell), m_pSelector(new CViewerDeviceSelector()) {}

// The timer goes first, so that no tick is produced while the members are taken apart.
CGWnd::~CGWnd() {
  m_timer.DestroyTimer();
  m_nCineDirection = 0;
  delete m_pMagnifier;
  m_pMagnifier = nullptr;
  delete m_pGraphWnd;
  m_pGraphWnd = nullptr;
  delete m_pTextWnd;
  m_pTextWnd = nullptr;
  // The cell's pipeline may still point at the selector: it is told to forget it.
  if (m_pCell && m_pCell->GetPipeline()) m_pCell->GetPipeline()->SetDeviceSelector(nullptr);
  delete m_pSelector;
  m_pSelector = nullptr;
  // Done here and not left to the base destructor: while this destructor runs the object is still
  // a CGWnd, so the messages of the destruction reach its own handlers, OnDestroy among them.
  // Those handlers find the child window pointers already null.
  if (m_hWnd) DestroyWindow();
}

BOOL CGWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                   CCreateContext* context) {
  // Stored before the window exists, because creation already sends messages to this class's
  // handlers.
  m_pParent = parent;
  return CWnd::Create(className, windowName, style, rect, parent, id, context);
}

BOOL CGWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  // Clipping the children keeps the image's drawing off the graph, text and magnifier windows
  // lying on top of it.
  cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x20;
  return CWnd::PreCreateWindow(cs);
}

// The range runs from mouse moves to the middle button's double click and so leaves out the wheel.
// The parent gets a copy of the message in its own coordinates, and this window then handles the
// message as usual.
BOOL CGWnd::PreTranslateMessage(MSG* msg) {
  // Only this window's own messages: the magnifier posts its mouse messages here, so a
  // message for a child forwarded as well would reach the view twice.
  if (msg && msg->hwnd == m_hWnd && msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONDBLCLK && m_pParent &&
      m_pParent->GetSafeHwnd()) {
    // The casts through short keep the sign: with the mouse captured, a position left of or above
    // the window is negative. A low word of 0xFFFB must read as -5, not 65531.
    POINT pt{static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
    ::MapWindowPoints(msg->hwnd, m_pParent->GetSafeHwnd(), &pt, 1);
    // Sent, not posted: the parent has finished with the mouse message before this window's own
    // handling of it goes on.
    m_pParent->SendMessage(msg->message, msg->wParam, MAKELPARAM(pt.x, pt.y));
  }
  return CWnd::PreTranslateMessage(msg);
}

// Asks for a paint without a background erase, so this call does not request the border, which
// OnEraseBkgnd draws. The argument has no effect.
void CGWnd::InvalidateImage(bool /*all*/) {
  if (m_hWnd) Invalidate(FALSE);
}

// ---- the pipeline feed --------------------------------------------------------------------

void CGWnd::UpdatePipeline(CViewerImage* image, bool refill, CParametresImage* state) {
  // Cleared even when the feed stops early, so that the next ShowBlank does its work again instead
  // of believing the blank is still in place.
  m_bBlankShown = false;
  if (!m_pCell || !image || !state) return;
  CVARNImage* object = image->GetImageObject();
  if (!object || !object->o_pGetDicomImage()) return;

  // Source depth and sign, the default window and the filter; the inversion shown.
  const viewer::SourceFormat format = viewer::PrepareSource(*object, *state);
  const int depth = format.depth;
  const bool inversion = state->IsShownInverted();

  FrameLock frame;
  // Without pixels the feed ends here, before a stage has been touched.
  if (!frame.Take(object, image->GetCurrentFrame())) return;

  if (!m_pCell->GetPipeline()) m_pCell->BuildPipeline();
  RPL_Pipeline* pipeline = m_pCell->GetPipeline();
  // The stages are looked up at each feed and not kept, since BuildPipeline and SetPipeline can
  // change the cell's chain in between.
  auto* source = dynamic_cast<RPL_2DSource*>(pipeline->GetStageByType(RPL_TYPE_SOURCE));
  auto* windowing = dynamic_cast<RPL_Windowing*>(pipeline->GetStageByType(RPL_TYPE_WINDOWING));
  auto* ge = dynamic_cast<RPL_BaseGE*>(pipeline->GetStageByType(RPL_TYPE_GE));
  auto* zoom = dynamic_cast<RPL_ZoomPan*>(pipeline->GetStageByType(RPL_TYPE_ZOOM));
  auto* stretch = dynamic_cast<RPL_Stretch*>(pipeline->GetStageByType(RPL_TYPE_STRETCH));
  auto* flatten = dynamic_cast<RPL_Flatten*>(pipeline->GetStageByType(RPL_TYPE_FLATTEN));
  // Stretch and flatten may be missing and are tested where they are used; the feed cannot go on
  // without the other four.
  if (!source || !windowing || !ge || !zoom) return;

  // Source raster: the frame as the image object holds it.
  const TI_Raster src = viewer::FeedSource(*source, *windowing, *object, format, frame.Data(), refill, *state);
  // OnPaint draws an image from its pixels only if it is the one noted here, and DrawAtSize reads
  // it to learn whether the feed came this far. A return further down leaves it set.
  m_pFedImage = image;

  // Graphic elements: the image's managers (its calibration elements among them), its
  // cardiac elements, then the cell's own.
  GE_ManagerArray managers = image->GetAllGEManagers();
  if (image->GetStenosisState() > 0 || image->HasVGPoints()) managers.AddManager(ShareManager(image->GetCardioManager()));
  managers.AddManager(m_pCell->GetGEManager());
  ge->SetGEMs(managers);

  // Output raster: the image rectangle at the output depth.
  TI_Raster out;
  out.width = m_rcImage.Width();
  out.height = m_rcImage.Height();
  out.bitsPerPixel = m_nOutputBits;
  out.isSigned = false;
  out.interleaved = true;
  out.lineBytes = 0;
  out.RoundWidth();
  CVARNSerie* series = GetCurrentSerie();
  // For a framed modality the output origin is moved back by the border: an image rectangle
  // starting at (1, 1) gives the origin (0, 0). Without a series, or for a frameless modality,
  // there is no shift.
  const int d = series && !IsFramelessModality(series->GetModality()) ? 1 : 0;
  pipeline->SetOutputRaster(&out, m_rcImage.left - d, m_rcImage.top - d);

  // Display state geometry.
  state->SetScreenPixelSize(GlobalCalibration());
  // Taken from the raster after RoundWidth, so the display state and the output stage work with
  // the same size.
  state->SetOutputSize(out.width, out.height);
  state->ApplyZoomPolicyFactor();
  state->ApplyZoomPolicy(image, src, out);
  state->MovePan(-1, 0.0f, 0.5f);

  // Built once the zoom policy and the pan are settled in the display state; ScreenToImage inverts
  // this matrix, so mouse positions follow the geometry just fed.
  m_matImageToScreen = viewer::ImageToScreen(*state, *object, src, out);

  if (refill) {
    // A new image is fed only into a cell with an area and at a depth the display takes
    // (grey levels of 8 to 16 bits, 24-bit colour); else the chain keeps what it had.
    const bool displayable = depth == 8 || depth == 10 || depth == 12 || depth == 14 || depth == 16 || depth == 24;
    if (out.width <= 0 || out.height <= 0 || !displayable) return;
    // Interpolation order 1 while a cine runs, or when the series does not ask for bilinear zoom;
    // otherwise 3. It changes on a refill only, which is why DrawAtSize, feeding without one, sets
    // the order itself.
    int order = 1;
    if (!IsCineRunning() && series && series->GetBilinearZoom()) order = 3;
    zoom->SetOrder(order);
  }

  if (stretch) {
    // A pixel ratio within 0.0001 of 1 needs no stretch and the stage is hidden; the comparison
    // has a tolerance because the ratio is a float.
    stretch->SetInvisible(std::fabs(object->GetPixelRatio() - 1.0f) < 0.0001f);
    stretch->SetRasterSize(src.width, src.height, state->GetImageWidth(), state->GetImageHeight());
    TI_Mat m;
    if (stretch->GetParam(RPL_PARAM_I2S_MATRIX, &m)) m_matStretch = m;
  }

  SetStageLut(pipeline, "ModalityLUT", state->GetModalityLut());
  // A negative index means no VOI table is chosen: null then hides the stage. The answer is kept
  // because a table in use switches the sigmoid off further down.
  const bool voiTable =
      SetStageLut(pipeline, "VOILUT", state->GetCurrentVOILutIndex() >= 0 ? state->GetCurrentDicomLut() : nullptr);

  // Starts from the display state's values, then sets zoom and pan explicitly; the vertical pan is
  // the effective one, not the plain pan of the state.
  TI_ZoomParams params(*state);
  params.zoomFactor = state->GetZoomFactor();
  params.panX = state->GetPanX();
  params.panY = state->GetEffectivePanY();
  zoom->SetZoomParams(&params);
  zoom->SetParamsID(state->GetGeometryStamp());

  if (flatten) flatten->SetColor(static_cast<int>(AppColor("cOverlayDICOM")));

  if (boost::shared_ptr<CImagePresentation> presentation = image->GetPresentation()) {
    SetManagerColor(presentation->GetMeasureManager(), AppColor("cInteractiveElement"), GE_COLOR_INTERACTIVE);
    SetManagerColor(presentation->GetMeasureManager(), m_crText, GE_COLOR_STATIC);
    SetManagerColor(presentation->GetInfoManager(), m_crText, GE_COLOR_STATIC);
  }
  SetManagerColor(image->GetImageGEManager(), AppColor("cInteractiveElement"), GE_COLOR_INTERACTIVE);

  // The chain is reused from image to image, so the black range has to be reset for an image
  // without padding, or it would keep the range of the one before.
  if (object->HasPixelPaddingValue())
    windowing->SetBlackRange(object->GetMinPixelPaddingValueRange(), object->GetMaxPixelPaddingValueRange());
  else
    windowing->ResetBlackRange();
  const double centre = state->GetWindowCenter(), width = state->GetWindowWidth();
  // The window becomes a pair of bounds: centre 40 and width 400 give -160 and 240. The casts cut
  // towards zero, so centre 40.5 and width 80 give 0 and 80.
  windowing->SetFrom(static_cast<int>(centre - width * 0.5));
  windowing->SetTo(static_cast<int>(centre + width * 0.5));
  windowing->SetRedLevel(state->GetRedLevel());
  windowing->SetGreenLevel(state->GetGreenLevel());
  windowing->SetBlueLevel(state->GetBlueLevel());
  // A VOI table takes precedence over the sigmoid curve: the two are not applied together.
  windowing->SetSigmoid(object->IsVOILUTSigmoid() && !voiTable);
  windowing->SetInversion(inversion);
  FeedPresentationTable(*windowing, state, image);
  windowing->SetParamsID(state->GetWindowingStamp());

  m_pCell->UpdateCardiacContours(image);

  // Icons stand on the left, except for a mirrored mammogram, where they go to the right.
  GE_Dir anchor = GE_DIR_LEFT;
  if (series && series->GetModality() == nsModality::MG && image->IsMammoMirrored()) anchor = GE_DIR_RIGHT;
  m_pCell->SetIconAnchor(anchor);
  // The source stage still points at these pixels after the release. Drawing is therefore allowed
  // only under a new lock: OnPaint takes the frame again and corrects the pointer if the pixels
  // have moved.
  frame.Release();
  m_bBlankShown = false;
}

void CGWnd::ShowBlank() {
  // Repeated calls cost nothing while the blank is in place; UpdatePipeline and OnProgressRequest
  // clear the flag.
  if (m_bBlankShown) return;
  m_bBlankShown = true;
  // With no fed image, OnPaint stays on its blank path until the next feed.
  m_pFedImage = nullptr;
  RPL_Pipeline* pipeline = m_pCell ? m_pCell->GetPipeline() : nullptr;
  if (!pipeline) return;
  // The cell keeps its chain: every stage lets its rasters go and works again on the blank.
  pipeline->Reset();
  if (auto* source = dynamic_cast<RPL_2DSource*>(pipeline->GetStageByType(RPL_TYPE_SOURCE))) {
    source->SetOutRaster(0, CUneImage::GetBlankRaster());
    source->Invalidate();
  }
}

// Gives the chain what a blank needs to be drawn: an output raster of the image area's size, and
// none of the last image's stretch, tables or elements. OnPaint calls it when there is no usable
// fed image and when the chain has no output width yet.
void CGWnd::PrepareBlankDisplay() {
  RPL_Pipeline* pipeline = m_pCell ? m_pCell->GetPipeline() : nullptr;
  if (!pipeline) return;
  TI_Raster out;
  out.width = m_rcImage.Width();
  out.height = m_rcImage.Height();
  // Asked from the display at this moment, not taken from m_nOutputBits.
  out.bitsPerPixel = ScreenOutputBits();
  out.interleaved = true;
  out.RoundWidth();
  pipeline->SetOutputRaster(&out, 0, 0);
  if (RPL_Stage* stretch = pipeline->GetStageByType(RPL_TYPE_STRETCH)) stretch->SetInvisible(true);
  // A table left from the last image would change the grey of the blank raster.
  for (const char* label : {"ModalityLUT", "VOILUT", "PresentationLUT"}) SetStageLut(pipeline, label, nullptr);
  ShowBlank();
  // Only the cell's own overlays stay: the elements of an image no longer shown are not
  // drawn over the blank raster.
  if (auto* ge = dynamic_cast<RPL_BaseGE*>(pipeline->GetStageByType(RPL_TYPE_GE)))
    ge->SetGEMs(m_pCell->GetGEManager(), nullptr, nullptr, nullptr);
}

// ---- drawing at another size (the printed page) -------------------------------------------

namespace {

// Paper is drawn through the GDI device, whatever device the screen uses.
struct GdiDeviceSelector : FWK::InstanceSelector<std::string> {
  void Init(int, ...) override {}
  std::string Select() override { return kGdiScreenDeviceName; }
};

// True when at least one element shares a bit with the given layers; null elements are passed over
// and an empty container answers false.
bool HoldsLayer(const GE_Container& container, int layer) {
  for (int i = 0; i < container.GetElementsNumber(); ++i)
    if (const GE_Base* element = container.GetElement(i); element && (element->GetLayers() & layer)) return true;
  return false;
}

}  // namespace

// Draws the cell's image into a rectangle of another device context by borrowing the screen's
// feed: a temporary chain and temporary values of the members go through UpdatePipeline and
// Render, then the screen's own are put back. The answer tells whether the image reached the
// chain.
bool CGWnd::DrawAtSize(CDC* dc, const CRect& target, bool printTexts) {
  // The target must be larger than its two borders in both directions: with a border of 1, a width
  // of 2 would leave an image area of 0.
  if (!dc || !m_pCell || target.Width() <= 2 * m_nFrameWidth || target.Height() <= 2 * m_nFrameWidth) return false;
  CViewerImage* image = GetImage(true);
  CParametresImage* shown = image ? image->GetDisplayState() : nullptr;
  CVARNImage* object = image ? image->GetImageObject() : nullptr;
  if (!shown || !object || !image->IsAvailable()) return false;
  FrameLock frame;
  // A lock besides the one UpdatePipeline takes, which ends inside that call; this one has to last
  // until Render has read the pixels.
  if (!frame.Take(object, image->GetCurrentFrame())) return false;

  // What the screen's feed set, put back afterwards: the chain, the image rectangle, the
  // transforms and the output depth.
  const CRect screenImageRect = m_rcImage;
  const TI_Mat screenMatrix = m_matImageToScreen, screenStretch = m_matStretch;
  CViewerImage* const screenFed = m_pFedImage;
  const bool screenBlank = m_bBlankShown;
  const int screenBits = m_nOutputBits;
  // From here until SetPipeline below there must be no early return: the cell would keep the
  // temporary chain, and this window the page's rectangle and transforms.
  RPL_Pipeline* screen = m_pCell->TakePipeline();
  int order = 3;
  // The page is drawn with the interpolation the screen uses, or with order 3 when the cell had no
  // chain.
  if (auto* zoom = screen ? dynamic_cast<RPL_ZoomPan*>(screen->GetStageByType(RPL_TYPE_ZOOM)) : nullptr)
    order = zoom->GetOrder();

  // A chain of the cell's stages fed for the target's size, with a copy of the display
  // state (the zoom policy fits the image to this rectangle, not to the screen's).
  m_pCell->BuildPipeline();
  bool graphShown = false, textShown = false;
  int mode = 16;
  // The same layout rules as on screen, at the target's size. Of the three rectangles only the
  // image's is used here; those of the graph and text are dropped.
  ResultWindowsFor(target.Width(), target.Height(), graphShown, textShown, mode);
  CRect graphRect, textRect;
  ComputeLayout(target.Width(), target.Height(), graphShown, textShown, mode, m_rcImage, graphRect, textRect);
  // ComputeLayout works from the origin, so the result is shifted to the target: a left edge of 1
  // in a target starting at 100 becomes 101.
  m_rcImage = CRect(m_rcImage.left + target.left, m_rcImage.top + target.top, m_rcImage.right + target.left,
                    m_rcImage.bottom + target.top);
  m_nOutputBits = 24;
  // The feed writes output size, zoom and pan into the state it is given; on a copy, these stay
  // off the screen's display state.
  CParametresImage state(*shown);
  m_pFedImage = nullptr;
  UpdatePipeline(image, false, &state);
  // A feed that stopped before the image's frame reached the chain draws nothing.
  const bool fed = m_pFedImage == image;
  RPL_Pipeline* pipeline = m_pCell->GetPipeline();
  if (auto* zoom = dynamic_cast<RPL_ZoomPan*>(pipeline->GetStageByType(RPL_TYPE_ZOOM))) zoom->SetOrder(order);
  // The source reads the frame held here for the whole drawing.
  if (auto* source = dynamic_cast<RPL_2DSource*>(pipeline->GetStageByType(RPL_TYPE_SOURCE)))
    if (TI_Raster* raster = source->GetOutRaster(0); raster && raster->data != frame.Data()) {
      TI_Raster moved = *raster;
      moved.data = frame.Data();
      source->SetOutRaster(0, &moved);
    }

  // The print texts in place of the screen texts, when the image has them.
  boost::shared_ptr<CImagePresentation> presentation = image->GetPresentation();
  // The info manager belongs to the image's presentation, so changing its layers also changes what
  // the screen would draw; the former value is kept for putting back after the render.
  boost::shared_ptr<GE_Manager> info = presentation ? presentation->GetInfoManager() : nullptr;
  GE_Container* texts = info ? info->GetContainer() : nullptr;
  const int screenLayers = texts ? texts->GetDisplayedLayers() : 0;
  // Without print texts the screen texts stay, so that the page does not lose its texts
  // altogether.
  const bool swapTexts = printTexts && texts && HoldsLayer(*texts, IIBFacade::kPrintLayer);
  // Replaces the screen layer's bits by the print layer's and leaves the other layers as they are.
  if (swapTexts) texts->SetDisplayedLayers((screenLayers & ~IIBFacade::kScreenLayer) | IIBFacade::kPrintLayer);

  GdiDeviceSelector gdi;
  ZRMFC_GAFactory factory;
  auto* ge = dynamic_cast<RPL_BaseGE*>(pipeline->GetStageByType(RPL_TYPE_GE));
  if (ge) {
    ge->SetGraphics(&factory);
    ge->SetOutRasterMMPerPixel(GlobalCalibration());
  }
  pipeline->SetDeviceSelector(&gdi);
  pipeline->SetOutputDC(dc);
  if (fed) pipeline->Render(false);
  // The device context, the selector and the graphics factory are the caller's or local to this
  // method, so the chain is detached from them before they end.
  pipeline->SetOutputDC(nullptr);
  pipeline->SetDeviceSelector(nullptr);
  if (ge) ge->SetGraphics(nullptr);
  if (swapTexts) texts->SetDisplayedLayers(screenLayers);
  frame.Release();

  m_pCell->SetPipeline(screen);
  m_rcImage = screenImageRect;
  m_matImageToScreen = screenMatrix;
  m_matStretch = screenStretch;
  m_pFedImage = screenFed;
  m_bBlankShown = screenBlank;
  m_nOutputBits = screenBits;
  // The elements keep the geometry they were last drawn with (hit tests read it): the
  // screen draws them again with its own.
  if (screen && m_hWnd) m_pCell->Refresh(false, false);
  return fed;
}

// Only a depth of 10 is ever lowered; other values pass as reported. The monitors are asked only
// when an OpenGL device exists.
int CGWnd::ScreenOutputBits() {
  const int bits = IViewerApplication::CurrentDisplayBitDepth();
  // Ten bits only reach a monitor through the OpenGL device; the GDI device, chosen when no
  // monitor shows them, draws eight.
  if (bits == 10 && !(DeviceManager::HasOpenGLDevice() && COGL_SingletonFacade::GetMonitorsHelper().CanDisplay10bitsOGL()))
    return 8;
  return bits;
}

// ---- accessors ---------------------------------------------------------------------------

CViewerImage* CGWnd::GetImage(bool loadedOnly) { return m_pCell ? m_pCell->GetImage(loadedOnly) : nullptr; }

// Null without a cell, a host or a current series; callers have to test it.
CVARNSerie* CGWnd::GetCurrentSerie() const {
  ICaseInfoHost* host = m_pCell ? m_pCell->GetHost() : nullptr;
  return host ? host->GetCurrentSerie() : nullptr;
}

// True only when the width differs from before, which makes Layout rebuild the chain. Without a
// series the last width stays.
bool CGWnd::UpdateFrameWidth() {
  CVARNSerie* series = GetCurrentSerie();
  if (!series) return false;
  const int width = IsFramelessModality(series->GetModality()) ? 0 : 1;
  const bool changed = width != m_nFrameWidth;
  m_nFrameWidth = width;
  return changed;
}

void CGWnd::DrawFrame(COLORREF color) {
  if (!m_hWnd || m_nFrameWidth == 0) return;
  CVARNSerie* series = GetCurrentSerie();
  // The stored width dates from the last layout, and the series may have changed since, so the
  // modality is tested again.
  if (series && IsFramelessModality(series->GetModality())) return;
  // A cell without a series gets a black border, whatever colour was asked for.
  if (!series) color = RGB(0, 0, 0);
  CWindowDC dc(this);
  CRect rc;
  CWnd::GetWindowRect(&rc);
  // A window device context counts from the window's own corner, so the screen rectangle is
  // reduced to its size at (0, 0).
  rc = CRect(0, 0, rc.Width(), rc.Height());
  CPen pen(PS_SOLID, 1, color);
  CPen* oldPen = dc.SelectObject(&pen);
  // The hollow brush leaves the inside alone: the rectangle is an outline around the image.
  CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
  dc.Rectangle(&rc);
  // The pen is destroyed before the device context, being declared after it, so it must not be
  // selected any more at that point.
  dc.SelectObject(oldPen);
  if (oldBrush) dc.SelectObject(oldBrush);
}

// ---- coordinates ---------------------------------------------------------------------------

bool CGWnd::ClientToImageRect(CPoint client, CPoint& out) const {
  // The point is written even when it lies outside, where it can be negative; the result tells
  // whether it was inside.
  out = CPoint(client.x - m_rcImage.left, client.y - m_rcImage.top);
  return m_rcImage.PtInRect(client) != 0;
}

CPoint CGWnd::ImageRectToClient(CPoint point) const { return CPoint(point.x + m_rcImage.left, point.y + m_rcImage.top); }

CPoint CGWnd::ImageRectToScreen(CPoint point) const {
  CPoint p = ImageRectToClient(point);
  // Without a window the point stays in client coordinates.
  if (m_hWnd) ClientToScreen(&p);
  return p;
}

// The point counts from the corner of the image rectangle, not from the monitor's; ClientToImage
// does that subtraction first. Before the first feed the output is left untouched; afterwards it
// is written even for a point outside the image, and the result tells the two apart.
bool CGWnd::ScreenToImage(CPoint point, CPoint& image) const {
  if (TI_Det2(m_matImageToScreen) == 0.0f) return false;  // no feed yet
  const TI_Mat inverse = m_matImageToScreen.Inv();
  // Half a pixel is added so that the centre of the screen pixel is converted, not its corner.
  const TI_3Vec v = TI_3Vec(point.x + 0.5f, point.y + 0.5f, 0.0f, 0.0f) * inverse;
  // Rounded down, not cut: -0.3 must become -1, outside the image, where a plain cast would give
  // 0, its first column.
  image = CPoint(static_cast<int>(std::floor(v.x)), static_cast<int>(std::floor(v.y)));
  CViewerImage* shown = m_pFedImage ? m_pFedImage : (m_pCell ? m_pCell->GetLastImage() : nullptr);
  CParametresImage* state = shown ? shown->GetDisplayState() : nullptr;
  if (!state) return false;
  // Tested on the unrounded values. The upper limits are exclusive: in an image 512 wide, 511.9 is
  // inside and 512.0 is not.
  return v.x >= 0 && v.x < state->GetImageWidth() && v.y >= 0 && v.y < state->GetImageHeight();
}

bool CGWnd::ClientToImage(CPoint client, CPoint& image) const {
  return ScreenToImage(CPoint(client.x - m_rcImage.left, client.y - m_rcImage.top), image);
}

bool CGWnd::ClientRectToImage(CPoint a, CPoint b, CRect& image) const {
  CPoint p, q;
  // Both corners are converted before the results are combined; calling the second inside the ||
  // would skip it whenever the first lies in the image.
  const bool first = ClientToImage(a, p);
  const bool second = ClientToImage(b, q);
  // The corners keep the order of the two points, so a drag towards the upper left gives a
  // rectangle whose left exceeds its right.
  image = CRect(p.x, p.y, q.x, q.y);
  return first || second;
}

// ---- cine ------------------------------------------------------------------------------------

bool CGWnd::SetCine(int direction, bool restart) {
  CViewerImage* image = GetImage(true);
  if (!image) return false;
  if (!IsCineRunning() && direction != 0) {
    // At least 1 ms. A cine already running keeps its timer, and a new direction takes effect at
    // its next tick.
    const int delay = std::max(1, GetCineDelay());
    m_timer.SetTimerCallback(m_hWnd, kCineTickMessage, 0, static_cast<unsigned>(delay), nullptr);
  }
  // Setting 0 on a running cine does not stop the timer here: the next tick that is not dropped
  // finds no direction and calls StopCine.
  m_nCineDirection = direction;
  if (restart) image->GoToFrame(false, image->GetCineFirstFrame());
  // If the timer could not be started, no direction must remain behind.
  if (!IsCineRunning()) m_nCineDirection = 0;
  return IsCineRunning();
}

bool CGWnd::StopCine() {
  m_timer.DestroyTimer();
  m_nCineDirection = 0;
  return true;
}

int CGWnd::GetCineDirection() const { return IsCineRunning() ? m_nCineDirection : 0; }

// A multi-frame image has its own delay; otherwise the interval of the host counts. Where neither
// gives a positive value, 83 ms are used, about 12 images a second (1000 / 83).
int CGWnd::GetCineDelay() {
  CViewerImage* image = GetImage(false);
  if (image && image->GetFrameCount() > 1) {
    CParametresImage* state = image->GetDisplayState();
    const int delay = state ? state->GetCineFrameDelay() : 0;
    return delay > 0 ? delay : 83;
  }
  ICaseInfoHost* host = m_pCell ? m_pCell->GetHost() : nullptr;
  const int interval = host ? host->GetCineInterval() : 83;
  return interval > 0 ? interval : 83;
}

// Writes to the place GetCineDelay reads from, the image's state or the host, and adjusts a
// running timer without restarting the cine. Zero and negative delays are ignored.
void CGWnd::SetCineDelay(int ms) {
  if (ms <= 0) return;
  CViewerImage* image = GetImage(false);
  if (image && image->GetFrameCount() > 1) {
    if (CParametresImage* state = image->GetDisplayState()) state->SetCineFrameDelay(ms);
  } else if (ICaseInfoHost* host = m_pCell ? m_pCell->GetHost() : nullptr) {
    host->SetCineInterval(ms);
  }
  if (IsCineRunning()) m_timer.UpdateDelay(static_cast<unsigned>(ms));
}

LRESULT CGWnd::OnCineTick(WPARAM, LPARAM) {
  // A slow display skips frames: the tick is dropped while other messages wait.
  MSG waiting;
  if (::PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE) || !m_pCell) return 0;
  CViewerImage* image = GetImage(true);
  if (!image) return 0;
  bool changed = false;
  if (m_nCineDirection == -1) {
    changed = image->PreviousFrame(true, true);
  } else if (m_nCineDirection == 1) {
    // The frame number before the step shows a wrap: going from frame 19 to frame 0 gives 0 < 19,
    // so the loop has ended.
    const int before = image->GetCurrentFrame();
    changed = image->NextFrame(true, true);
    const bool wrapped = changed && image->GetCurrentFrame() < before;
    CVARNSerie* series = image->GetSerie();
    if (wrapped && series && series->GetLoopSequences() && m_pParent && m_pParent->GetSafeHwnd()) {
      const int next = series->GetNextMultiFrameImage(series->GetDisplayIndex(image));
      // Posted, so that the view handles the change of image after this tick has finished with the
      // current one. A negative index is sent as 0.
      m_pParent->PostMessage(kNextMultiFrameMessage, static_cast<WPARAM>(std::max(0, next)), 0);
    }
  } else {
    // Reached when the direction is neither 1 nor -1, as after SetCine with 0.
    StopCine();
    return 0;
  }
  if (changed) {
    // Marked before the update, so that the update finds the new frame due for feeding.
    m_pCell->SetRefillPending(true);
    m_pCell->UpdateWindow(false);
  }
  return 0;
}

// ---- layout, paint and requests --------------------------------------------------------------

void CGWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout(cx, cy);
}

// Decides which result windows the image needs and how they are placed. QCA is tested last, so its
// mode replaces the 20 set before when both are active.
void CGWnd::ResultWindowsFor(int cx, int cy, bool& graphShown, bool& textShown, int& mode) {
  graphShown = textShown = false;
  mode = 16;
  CViewerImage* image = GetImage(true);
  if (image && image->GetSerie()) {
    if (image->IsVGActive()) {
      graphShown = textShown = true;
      mode = 20;
    }
    if (image->IsQCAActive()) {
      graphShown = textShown = true;
      // A cell more than twice as wide as high gets the text as a column: 1300 x 600 gives 6,
      // while 800 x 600 gives 16.
      mode = cx <= 2 * cy ? 16 : 6;
    }
  }
}

// Divides the client area inside the border. In mode 6 the text is a full-height column on the
// left, in mode 16 a strip below the graph, and otherwise it stands left of the graph in the lower
// band. Member state is only read, so DrawAtSize can use it for a page.
void CGWnd::ComputeLayout(int cx, int cy, bool graphShown, bool textShown, int mode, CRect& image, CRect& graph,
                          CRect& text) const {
  const int f = m_nFrameWidth;
  const int W = cx - 2 * f, H = cy - 2 * f;
  CRect imageRect(f, f, f + W, f + H), graphRect = imageRect, textRect = imageRect;
  if (graphShown) {
    // The graph takes two ninths of the height at the bottom. For 902 x 902 with a border of 1, H
    // is 900 and g is 200: the image spans 1 to 701 and the graph 701 to 901.
    const int g = 2 * H / 9;
    imageRect.bottom = imageRect.top + H - g;
    graphRect.top = f + H - g;
    graphRect.bottom = graphRect.top + g;
  }
  if (textShown) {
    // The width comes from the text window itself, so Layout creates that window first; without it
    // the column has no width.
    const int t = m_pTextWnd ? m_pTextWnd->GetTextWidth() : 0;
    if (mode == 6) {
      textRect = CRect(f, f, f + t, f + H);
      imageRect.left = f + t;
      imageRect.right = f + W;
      graphRect.left = f + t;
      graphRect.right = f + W;
    } else if (mode == 16) {
      // One more ninth goes to the text, and image and graph move up for it. In the example above
      // s is 100: the image ends at 601, the graph spans 601 to 801 and the text 801 to 901.
      const int s = H / 9;
      graphRect.top -= s;
      graphRect.bottom -= s;
      imageRect.bottom -= s;
      textRect = CRect(graphRect.left, graphRect.bottom, graphRect.right, graphRect.bottom + s);
    } else {
      textRect = CRect(graphRect.left, graphRect.top, graphRect.left + t, graphRect.bottom);
      graphRect.left += t;
      graphRect.right = f + W;
    }
  }
  // A text column wider than the cell would put left beyond right, so the edges are sorted and the
  // image rectangle never has a negative size. The other two rectangles are passed on as computed.
  image = CRect(std::min(imageRect.left, imageRect.right), std::min(imageRect.top, imageRect.bottom),
                std::max(imageRect.left, imageRect.right), std::max(imageRect.top, imageRect.bottom));
  graph = graphRect;
  text = textRect;
}

void CGWnd::Layout(int cx, int cy) {
  // A window of no size, as when minimised, keeps its last layout.
  if (cx == 0 || cy == 0 || !m_pCell) return;
  bool graphShown = false, textShown = false;
  int mode = 16;
  ResultWindowsFor(cx, cy, graphShown, textShown, mode);
  // The result windows are created when first needed and afterwards only hidden or shown. They
  // start with no size, as MoveWindow below places them; if one cannot be created, the former
  // layout stays.
  if (graphShown && !m_pGraphWnd) {
    auto* graph = new CGGraphWnd();
    if (!graph->Create(nullptr, "CGGraphWnd", WS_VISIBLE, CRect(0, 0, 0, 0), this, 0)) {
      delete graph;
      return;
    }
    m_pGraphWnd = graph;
  }
  if (textShown && !m_pTextWnd) {
    auto* text = new CGTextWnd();
    if (!text->Create(nullptr, "CGTextWnd", WS_VISIBLE, CRect(0, 0, 0, 0), this, 0)) {
      delete text;
      return;
    }
    m_pTextWnd = text;
  }
  m_bGraphShown = graphShown;
  m_bTextShown = textShown;

  // The border width must be up to date before ComputeLayout, which subtracts it on both sides.
  if (UpdateFrameWidth() || !m_pCell->GetPipeline()) m_pCell->BuildPipeline();

  CRect graphRect, textRect;
  ComputeLayout(cx, cy, graphShown, textShown, mode, m_rcImage, graphRect, textRect);

  if (m_pTextWnd) {
    m_pTextWnd->SetBorderStyle(mode);
    m_pTextWnd->ShowWindow(textShown ? SW_SHOW : SW_HIDE);
    if (textShown) m_pTextWnd->MoveWindow(&textRect);
  }
  if (m_pGraphWnd) {
    m_pGraphWnd->ShowWindow(graphShown ? SW_SHOW : SW_HIDE);
    if (graphShown) m_pGraphWnd->MoveWindow(&graphRect);
  }
}

void CGWnd::OnPaint() {
  // Created before the early return: it validates the window, and without that Windows would keep
  // sending paint messages.
  CPaintDC dc(this);
  RPL_Pipeline* pipeline = m_pCell ? m_pCell->GetPipeline() : nullptr;
  if (!pipeline) return;

  FrameLock frame;
  CViewerImage* image = GetImage(false);
  // Only the image fed last, and only while it is usable, is drawn from its pixels: a
  // reload may be replacing them, and another image's pixels are not in the chain.
  if (!image || image != m_pFedImage || !image->IsAvailable()) {
    PrepareBlankDisplay();
  } else {
    CVARNImage* object = image->GetImageObject();
    if (frame.Take(object, image->GetCurrentFrame())) {
      auto* source = dynamic_cast<RPL_2DSource*>(pipeline->GetStageByType(RPL_TYPE_SOURCE));
      TI_Raster* raster = source ? source->GetOutRaster(0) : nullptr;
      if (raster && raster->data != frame.Data()) {
        // Only the pointer to the pixels is replaced; the size and format set by the last feed
        // stay.
        TI_Raster moved = *raster;
        moved.data = frame.Data();
        source->SetOutRaster(0, &moved);
      }
    }
    if (pipeline->GetOutputRaster()->width == 0) PrepareBlankDisplay();
  }

  pipeline->SetOutputDC(&dc);
  auto* ge = dynamic_cast<RPL_BaseGE*>(pipeline->GetStageByType(RPL_TYPE_GE));
  ZRMFC_GAFactory factory;
  if (ge) {
    ge->SetGraphics(&factory);
    ge->SetOutRasterMMPerPixel(GlobalCalibration());
  }
  // The selector has to be in place before the output device is asked for, as it makes the choice.
  // It stays set after the paint, so the destructor takes it away from the chain.
  pipeline->SetDeviceSelector(m_pSelector);
  FWK::GDevice* device = pipeline->GetOutputDevice();
  if (device && device->IsKindOf("COGL_Device")) {
    auto* gl = static_cast<COGL_Device*>(device);
    // The OpenGL device is given the paint context separately from the chain, and both references
    // are dropped at the end of the paint.
    gl->SetOutputDC(&dc);
    COGL_Renderer* adapter = gl->GetOpenGLViewAdapter();
    if (adapter && adapter->IsKindOf("COGL_ATIViewAdapter"))
      if (auto* windowing = dynamic_cast<RPL_Windowing*>(pipeline->GetStageByType(RPL_TYPE_WINDOWING)))
        windowing->ShiftedBits(true);
  }
  pipeline->Render(false);
  // The factory is local to this paint, so the element stage must not keep its address.
  if (ge) ge->SetGraphics(nullptr);
  // A multi-frame image still loading shows its first frame as soon as it is decoded.
  if (image && !image->IsAvailable()) DrawFirstFramePicture(dc, *image);

  if (image) {
    CVARNSerie* series = image->GetSerie();
    if (image->IsReloading() || (!image->IsLoaded() && series && !series->IsFullyLoaded()))
      m_pCell->DrawProgress(true, false);
  }
  // Comes after the render, so the heights read by GetLowerTextsHeight are those of the texts just
  // drawn.
  DrawDownloadError(dc);
  // Held until here because the render reads the source pixels directly from the locked frame.
  frame.Release();
  // The paint context ends with the paint.
  pipeline->SetOutputDC(nullptr);
  if (device && device->IsKindOf("COGL_Device")) static_cast<COGL_Device*>(device)->SetOutputDC(nullptr);
}

void CGWnd::DrawFirstFramePicture(CDC& dc, const CViewerImage& image) {
  const std::shared_ptr<CGBitmap> picture = image.GetFirstFramePicture();
  if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0 || m_rcImage.IsRectEmpty()) return;
  // Fitted into the image area with its proportions, centred; drawn 1:1 where it fits whole
  // at that size in one direction (the usual first zoom of a cell).
  const double scale = std::min(static_cast<double>(m_rcImage.Width()) / picture->GetWidth(),
                                static_cast<double>(m_rcImage.Height()) / picture->GetHeight());
  const int width = std::max(1, static_cast<int>(std::lround(picture->GetWidth() * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(picture->GetHeight() * scale)));
  picture->DrawStretch(dc.GetSafeHdc(), m_rcImage.left + (m_rcImage.Width() - width) / 2,
                       m_rcImage.top + (m_rcImage.Height() - height) / 2, width, height);
}

std::string CGWnd::GetDownloadNotice(bool* centred) const {
  // A series whose images could not be listed (its link file was refused) says why in its
  // first cell, which has no image to show; a series whose listing was cut at the cap says
  // so at the foot of its first cell, over the image.
  ICaseInfoHost* host = m_pCell ? m_pCell->GetHost() : nullptr;
  CVARNSerie* series = GetCurrentSerie();
  // Only the host's cell of index 0 carries the notice. In other cells the result is empty and the
  // flag is not written, so callers set it beforehand.
  if (!host || !series || host->GetCaseIndex(m_pCell) != 0) return std::string();
  const bool empty = series->GetImageCount() == 0;
  if (centred) *centred = empty;
  if (empty) return series->GetDownloadError();
  std::string notice = series->GetListingNotice();
  // The notice of the series goes before that of its study.
  if (notice.empty() && series->GetStudy()) notice = series->GetStudy()->GetListingNotice();
  return notice;
}

// Returns the tallest stack of the three lower anchors over the element stage's managers, not
// their sum. It reflects the last draw of the elements, and is 0 without an element stage.
int CGWnd::GetLowerTextsHeight() const {
  // The corner texts stack from their anchor and count the height they took in their
  // container's counters (29 + anchor) at each draw of the elements.
  constexpr int kStackedTextCounter = 29;
  RPL_Pipeline* pipeline = m_pCell ? m_pCell->GetPipeline() : nullptr;
  auto* ge = pipeline ? dynamic_cast<RPL_BaseGE*>(pipeline->GetStageByType(RPL_TYPE_GE)) : nullptr;
  int taken = 0;
  for (int k = 0; ge && k < ge->GetNumberOfGeManager(); ++k) {
    std::shared_ptr<GE_Manager> manager = ge->GetGEM(k);
    GE_Container* container = manager ? manager->GetContainer() : nullptr;
    if (!container) continue;
    for (int anchor : {GE_DIR_BOTTOMLEFT, GE_DIR_BOTTOM, GE_DIR_BOTTOMRIGHT})
      taken = std::max(taken, static_cast<int>(container->GetCounters()[kStackedTextCounter + anchor]));
  }
  return taken;
}

CRect CGWnd::NoticeRect(CDC& dc, const std::string& text, bool centred) const {
  CRect rc = m_rcImage;
  rc.left += 8;
  rc.right -= 8;
  if (rc.Width() <= 0) return CRect(0, 0, 0, 0);
  CRect measured = rc;
  // With DT_CALCRECT nothing is drawn: the call only wraps the text to the width and returns the
  // height it needs.
  const int height = dc.DrawText(text.c_str(), -1, &measured, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  if (centred) {
    rc.top += std::max(0, (rc.Height() - height) / 2);
    rc.bottom = std::min(rc.bottom, rc.top + height);
    return rc;
  }
  // Over the image, in its own band above the texts of the lower corners (their margin
  // below them is a fifth of a line): those stay readable whatever the cell's size.
  const int lower = GetLowerTextsHeight();
  // With 50 pixels of corner texts the band ends 4 + 50 + 10 + 2 = 66 pixels above the foot of the
  // image; without such texts, 4.
  rc.bottom -= 4 + (lower > 0 ? lower + lower / 5 + 2 : 0);
  // A text too tall for the room starts at the top of the image area instead of above it.
  rc.top = std::max(static_cast<int>(m_rcImage.top), static_cast<int>(rc.bottom) - height);
  return rc;
}

// Uses the same text and the same NoticeRect as the painting, so the place of the notice can be
// known without a paint; empty when there is no notice or no window.
CRect CGWnd::GetDownloadNoticeRect() {
  bool centred = false;
  const std::string text = GetDownloadNotice(&centred);
  if (text.empty() || !m_hWnd) return CRect(0, 0, 0, 0);
  CClientDC dc(this);
  return NoticeRect(dc, text, centred);
}

void CGWnd::DrawDownloadError(CDC& dc) {
  bool centred = false;
  const std::string text = GetDownloadNotice(&centred);
  if (text.empty()) return;
  CRect rc = NoticeRect(dc, text, centred);
  if (rc.IsRectEmpty()) return;
  dc.SetBkMode(TRANSPARENT);
  // A text colour of 0, which is black, is replaced by white.
  dc.SetTextColor(m_crText ? m_crText : RGB(255, 255, 255));
  dc.DrawText(text.c_str(), -1, &rc, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
}

// Only the border is drawn; answering TRUE keeps Windows from filling the background, which would
// flicker before the image is painted over it.
BOOL CGWnd::OnEraseBkgnd(CDC* /*dc*/) {
  DrawFrame(m_pCell ? m_pCell->GetFrameColor() : RGB(0, 0, 0));
  return TRUE;
}

void CGWnd::OnDestroy() {
  // The timer posts to this window's handle, which is about to become invalid.
  m_timer.DestroyTimer();
  m_nCineDirection = 0;
  CWnd::OnDestroy();
}

// A wParam of 1 asks for a forced redraw. One such request among those merged is enough to force
// the whole.
LRESULT CGWnd::OnUpdateRequest(WPARAM wParam, LPARAM) {
  // Requests queued behind this one are merged into it.
  bool force = wParam == 1;
  MSG more;
  while (::PeekMessageA(&more, m_hWnd, kUpdateMessage, kUpdateMessage, PM_REMOVE)) force = force || more.wParam == 1;
  if (!m_pCell) return 0;
  m_pCell->UpdateWindow(false);
  if (force) RequestRedraw(false);
  return 0;
}

LRESULT CGWnd::OnProgressRequest(WPARAM wParam, LPARAM lParam) {
  WPARAM series = wParam;
  LPARAM image = lParam;
  MSG more;
  // Unlike the update requests, these are not combined: the last one queued replaces the earlier
  // ones.
  while (::PeekMessageA(&more, m_hWnd, kProgressMessage, kProgressMessage, PM_REMOVE)) {
    series = more.wParam;
    image = more.lParam;
  }
  if (m_pCell) m_pCell->DrawProgress(series == 1, image == 1);
  // The progress has been drawn in the cell, so the blank may no longer count as being in place.
  m_bBlankShown = false;
  return 0;
}

// Renews the layout, marks the image for feeding and tells the result windows to redraw; the image
// itself is not painted here. The argument decides only whether the result windows are redrawn
// before this returns.
void CGWnd::RequestRedraw(bool synchronous) {
  if (m_hWnd) {
    CRect rc;
    GetClientRect(&rc);
    Layout(rc.Width(), rc.Height());
  }
  if (m_pCell) m_pCell->SetRefillPending(true);
  if (m_pGraphWnd && m_pGraphWnd->GetSafeHwnd()) {
    if (synchronous) m_pGraphWnd->SendMessage(CGGraphWnd::kRedrawMessage, 0, 0);
    else m_pGraphWnd->PostMessage(CGGraphWnd::kRedrawMessage, 0, 0);
  }
  if (m_pTextWnd && m_pTextWnd->GetSafeHwnd()) {
    if (synchronous) m_pTextWnd->SendMessage(CGTextWnd::kRedrawMessage, 0, 0);
    else m_pTextWnd->PostMessage(CGTextWnd::kRedrawMessage, 0, 0);
  }
}

// Repaints the result windows without the layout or the redraw message of RequestRedraw.
void CGWnd::InvalidateResultWindows() {
  if (m_pGraphWnd && m_pGraphWnd->GetSafeHwnd()) m_pGraphWnd->Invalidate(FALSE);
  if (m_pTextWnd && m_pTextWnd->GetSafeHwnd()) m_pTextWnd->Invalidate(FALSE);
}

void CGWnd::ClearGEManagers() {
  RPL_Pipeline* pipeline = m_pCell ? m_pCell->GetPipeline() : nullptr;
  auto* ge = pipeline ? dynamic_cast<RPL_BaseGE*>(pipeline->GetStageByType(RPL_TYPE_GE)) : nullptr;
  if (!ge) return;
  // Empty pointers take the place of the managers; the next UpdatePipeline hands over the real
  // ones again.
  std::shared_ptr<GE_Manager> empty[8];
  ge->SetGEMs(empty, 8);
}

// ---- magnifier ----------------------------------------------------------------------------------

bool CGWnd::CreateMagnifier() {
  // One magnifier serves the whole life of this window: it is hidden between uses and deleted in
  // the destructor.
  if (m_pMagnifier) return true;
  if (!m_hWnd || !GetImage(true)) return false;
  CRect rc;
  GetClientRect(&rc);
  // A square whose side is the shorter side of the client area divided by 2.5: 800 x 600 gives
  // 240.
  const int s = static_cast<int>(std::min(rc.Width(), rc.Height()) / 2.5);
  auto* magnifier = new CMagnifyWnd();
  magnifier->SetImageWnd(this);
  magnifier->SetBorderWidth(1);
  if (!magnifier->Create(nullptr, "CMagnifyWnd", WS_VISIBLE, CRect(0, 0, s, s), this, 0)) {
    delete magnifier;
    return false;
  }
  m_pMagnifier = magnifier;
  return true;
}

bool CGWnd::ShowMagnifier(int x, int y, int columns, int rows) {
  CViewerImage* image = GetImage(true);
  if (!image || !CreateMagnifier()) return false;
  m_pMagnifier->SetParametres(image->GetDisplayState());
  if (IViewerApplication::CurrentWorkingMode() == 9) {
    // The inverted magnifier shows the opposite inversion of the cell.
    CParametresImage* state = m_pMagnifier->GetParametres();
    state->SetInversion(state->GetInversion() == 0 ? 1 : 0);
    state->SetModified();
  }
  int size = 0;
  float zoom = 0.0f;
  // Size and zoom are stored per layout of columns and rows by HideMagnifier. Without an entry the
  // size follows the current cell and the zoom factor is left as it is.
  if (DbGetMagnifierSettings(columns, rows, size, zoom)) {
    m_pMagnifier->SetSize(size, size);
    m_pMagnifier->SetZoomFactor(zoom);
  } else {
    CRect rc;
    GetClientRect(&rc);
    const int s = static_cast<int>(std::min(rc.Width(), rc.Height()) / 2.5);
    m_pMagnifier->SetSize(s, s);
  }
  m_pMagnifier->MoveTo(x, y);
  m_pMagnifier->ApplySize();
  m_pMagnifier->SetFocus();
  m_pMagnifier->ShowWindow(SW_SHOW);
  m_pMagnifier->Refresh();
  return true;
}

void CGWnd::MoveMagnifier(int x, int y) {
  if (!m_pMagnifier) return;
  m_pMagnifier->MoveTo(x, y);
  m_pMagnifier->Refresh();
}

void CGWnd::HideMagnifier(int columns, int rows) {
  if (m_pMagnifier) {
    CRect rc;
    // The width alone is saved as the size, since ShowMagnifier sets width and height from one
    // value.
    m_pMagnifier->CWnd::GetWindowRect(&rc);
    DbSetMagnifierSettings(columns, rows, rc.Width(), m_pMagnifier->GetZoomFactor());
    m_pMagnifier->ShowWindow(SW_HIDE);
  }
  // The capture is given back only if this window holds it, so that another window's capture is
  // not broken.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// ---- what the result windows read ---------------------------------------------------------------

ICardioResultImage* CGWnd::GetCardioResultImage() {
  CViewerImage* image = GetImage(true);
  return image ? image->GetCardioResult() : nullptr;
}

COLORREF CGWnd::GetFrameColor() const { return m_pCell ? m_pCell->GetFrameColor() : RGB(0, 0, 0); }

bool CGWnd::SelectScaledFont(CDC* dc, float scale, int weight) {
  if (!m_pCell || !dc) return false;
  (void)weight;  // the cell's text font has the normal weight
  // Built in a separate object, so that a failure leaves the font in use as it was.
  auto font = std::make_unique<CFont>();
  ICaseInfoHost* host = m_pCell->GetHost();
  if (!CUneImage::MakeScaledFont(*font, dc, scale, host ? host->GetCaseCount() : 1)) return false;
  // The new font is selected before the assignment below deletes the former one; a font must not
  // be deleted while a device context still has it selected. The new one stays in the caller's
  // context, so it is kept in a member.
  dc->SelectObject(font.get());
  m_resultFont = std::move(font);
  return true;
}

std::string CGWnd::GetResultTextSample() const {
  return m_pCell ? std::string(static_cast<const char*>(m_pCell->GetResultTextSample())) : std::string();
}

void CGWnd::UpdateCellWindow() {
  if (m_pCell) m_pCell->UpdateWindow(false);
  RequestRedraw(false);
}
