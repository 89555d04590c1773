// The magnifier window and its base, an image window with a display state and a pipeline
// of its own.
#include <viewer/CMagnifyWnd.h>

#include <viewer/CGWnd.h>
#include <viewer/CGspsPresentation.h>
#include <viewer/CUneImage.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerDisplayContext.h>

#include "PipelineFeed.h"

#include <settings/ViewerUtils.h>

#include <heartkit/CAR_CalibManager.h>
#include <imagebank/CVARNImage.h>
#include <mfcui/WindowDC.h>
#include <foundation/GFont.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Properties.h>
#include <shapekit/GE_Ruler.h>
#include <shapekit/GE_TextBox.h>
#include <stagechain/RPL_Flatten.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_Windowing.h>
#include <stagechain/RPL_ZoomPan.h>
#include <widgetkit/ZRMFC_GAFactory.h>
#include <win32/cnumbers.h>

#include <algorithm>
#include <cmath>

namespace {

// Bits 0 to 29 are set except bit 5: 0x3fffffff minus 0x20.
constexpr int kAllLayersButFive = 0x3fffffdf;

// A display LUT into a labelled stage (no table hides it); answers SetLUT's answer.
bool SetStageLut(RPL_Pipeline* pipeline, const char* label, CGDicomLut* lut) {
  // A missing stage and a missing table both answer false, so Render takes the window from a LUT
  // only when the stage accepted it.
  auto* stage = dynamic_cast<RPL_LUT*>(pipeline->GetStageByLabel(label));
  if (!stage) return false;
  if (lut && lut->HasLut())
    return stage->SetLUT(const_cast<unsigned char*>(lut->GetLut()), lut->GetFirstEntry(), lut->GetNumberOfEntry(),
                         lut->GetInputDepth(), lut->IsInputSigned(), lut->GetOutputDepth(), lut->IsOutputSigned());
  stage->SetLUT(nullptr, 0, 0, 0, false, 0, false);
  return false;
}

// Image pixels per screen pixel at zoom 1 and no pan for a state's image and output sizes.
float ImagePixelsPerScreenPixel(const CParametresImage& state) { return state.GetFitScale(); }

}  // namespace

// ---- base ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CBaseWnd::CBaseWnd() : m_geManager(std::make_shared<GE_Manager>()) {}

CBaseWnd::~CBaseWnd() {
  // The pipeline goes before the element manager, because its graphics stage was handed that
  // manager through SetGEMs.
  delete m_pPipeline;
  m_pPipeline = nullptr;
  m_geManager.reset();
  if (m_hWnd) DestroyWindow();
}

void CBaseWnd::SetParametres(const CParametresImage* state) {
  if (state) m_state = *state;
}

void CBaseWnd::GetViewSize(int& width, int& height) {
  CRect rc;
  if (m_hWnd) GetClientRect(&rc);
  // The border is taken off on both sides: a client width of 200 with a border of 2 leaves 196. A
  // window smaller than its borders gives 0, not a negative size.
  width = std::max(0, rc.Width() - 2 * m_nBorderWidth);
  height = std::max(0, rc.Height() - 2 * m_nBorderWidth);
}

RPL_Pipeline* CBaseWnd::GetPipeline() {
  // Made on first use and kept from then on. Without an image there is nothing to build for, so
  // the result can be null and callers have to check it.
  if (m_pPipeline || !GetImage()) return m_pPipeline;
  RPL_GE* ge = nullptr;
  m_pPipeline = CUneImage::NewCellPipeline(m_nBorderWidth, &ge);
  // The image's measurements, the own elements and the calibration managers to start with.
  CViewerImage* image = GetImage();
  std::shared_ptr<GE_Manager> measure;
  if (auto presentation_ = image->GetPresentation())
    if (auto m = presentation_->GetMeasureManager())
      measure = std::shared_ptr<GE_Manager>(m.get(), [keep = m](GE_Manager*) mutable { keep.reset(); });
  std::shared_ptr<GE_Manager> calibration;
  if (boost::shared_ptr<CAR_CalibManager> c = image->GetCalibManager())
    calibration = std::shared_ptr<GE_Manager>(c.get(), [keep = c](GE_Manager*) mutable { keep.reset(); });
  // These managers are a starting set; SetImage replaces them with the ones it is given.
  ge->SetGEMs(measure, m_geManager, calibration, nullptr);
  return m_pPipeline;
}

bool CBaseWnd::SetImage(bool refill, int frame, CVARNImage* object, CParametresImage* state,
                        std::shared_ptr<GE_Manager> first, std::shared_ptr<GE_Manager> second,
                        std::shared_ptr<GE_Manager> third) {
  CViewerImage* image = GetImage();
  if (!image || !object || !state || !object->o_pGetDicomImage()) return false;
  const viewer::SourceFormat format = viewer::PrepareSource(*object, *state);
  // This locks the frame. From here on, each way out of the method has to release it, the failing
  // ones included.
  unsigned char* pixels = object->o_pucGetFrame(frame);
  if (!pixels) return false;
  RPL_Pipeline* pipeline = GetPipeline();
  auto* source = pipeline ? dynamic_cast<RPL_2DSource*>(pipeline->GetStageByType(RPL_TYPE_SOURCE)) : nullptr;
  auto* ge = pipeline ? dynamic_cast<RPL_BaseGE*>(pipeline->GetStageByType(RPL_TYPE_GE)) : nullptr;
  auto* windowing = pipeline ? dynamic_cast<RPL_Windowing*>(pipeline->GetStageByType(RPL_TYPE_WINDOWING)) : nullptr;
  if (!source || !ge || !windowing) {
    object->ReleaseFrame(frame);
    return false;
  }
  const TI_Raster src = viewer::FeedSource(*source, *windowing, *object, format, pixels, refill, *state);
  ge->SetGEMs(first, second, third, nullptr);

  int w = 0, h = 0;
  GetViewSize(w, h);
  TI_Raster out;
  out.width = w;
  out.height = h;
  out.bitsPerPixel = CGWnd::ScreenOutputBits();
  out.interleaved = true;
  // Rounding may change the width, so the state, the zoom and the matrix below use out.width
  // rather than w. They would otherwise disagree with the raster the pipeline writes to.
  out.RoundWidth();
  pipeline->SetOutputRaster(&out, 0, 0);

  float calibration = 0.0f;
  if (!GetGlobalCalibrationFactor(calibration)) calibration = 0.0f;
  state->SetScreenPixelSize(calibration);
  // The output size has to be in the state before the zoom policy runs, as the zoom and pan
  // calculations read it.
  state->SetOutputSize(out.width, out.height);
  const std::shared_ptr<CZoomState>& policy = state->GetZoomState();
  // Type 0 is fit to output: zoom 1 and no pan, with a correction when a rotation swaps the sides.
  // Other types leave the factor and the pan to their policy.
  if (!policy || state->GetZoomType() == 0) {
    TI_Raster shown = out;
    state->SetZoomFactor(state->IsRotated() ? TI_RotatedImageZoomCorrection(&src, &shown) : 1.0f);
    state->SetPan(0.0f, 0.0f);
  } else {
    state->ApplyZoomPolicyFactor();
    state->ApplyZoomPolicy(image, src, out);
  }
  // Axis -1 with a delta of 0 moves nothing. It brings pan y back within half an image when there
  // is no constraint, and otherwise reapplies the constraint to pan x.
  state->MovePan(-1, 0.0f, 0.5f);
  m_matImageToScreen = viewer::ImageToScreen(*state, *object, src, out);
  if (refill) {
    if (!m_zoomBuffer.Set(w, h, format.depth, format.isSigned, false, false, nullptr, false)) {
      object->ReleaseFrame(frame);
      return false;
    }
    // The saved matrix belongs to the last refill, so a call without refill updates
    // m_matImageToScreen alone.
    m_matSaved = m_matImageToScreen;
  }
  object->ReleaseFrame(frame);
  return true;
}

void CBaseWnd::Render(CDC* dc, CViewerImage* image, CVARNImage* object) {
  RPL_Pipeline* pipeline = GetPipeline();
  if (!pipeline || !dc || !object) return;
  if (RPL_Stage* stretch = pipeline->GetStageByType(RPL_TYPE_STRETCH)) {
    // Pixels that are square to within 0.0001 need no stretching, so the stage is hidden for them.
    stretch->SetInvisible(std::fabs(object->GetPixelRatio() - 1.0f) < 0.0001f);
    if (auto* s = dynamic_cast<RPL_Stretch*>(stretch))
      s->SetRasterSize(object->GetUnstrechedImageWidth(), object->GetUnstrechedImageHeight(), m_state.GetImageWidth(),
                       m_state.GetImageHeight());
  }
  SetStageLut(pipeline, "ModalityLUT", m_state.GetModalityLut());
  CGDicomLut* voi = m_state.GetCurrentVOILutIndex() >= 0 ? m_state.GetCurrentDicomLut() : nullptr;
  // A VOI LUT that was accepted brings its own centre and width. They go into the state here,
  // before the windowing stage reads them further down.
  if (SetStageLut(pipeline, "VOILUT", voi)) {
    m_state.SetWindowCenter(voi->GetCenter());
    m_state.SetWindowWidth(voi->GetWitdh());
  }
  if (auto* zoom = dynamic_cast<RPL_ZoomPan*>(pipeline->GetStageByType(RPL_TYPE_ZOOM))) {
    TI_ZoomParams params(m_state);
    // The state's own pan y may be relative to the reference rectangle, while the stage needs it
    // relative to the image.
    params.panY = m_state.GetEffectivePanY();
    zoom->SetZoomParams(&params);
    zoom->SetParamsID(m_state.GetGeometryStamp());
  }
  if (auto* windowing = dynamic_cast<RPL_Windowing*>(pipeline->GetStageByType(RPL_TYPE_WINDOWING))) {
    if (object->HasPixelPaddingValue())
      windowing->SetBlackRange(object->GetMinPixelPaddingValueRange(), object->GetMaxPixelPaddingValueRange());
    else
      windowing->ResetBlackRange();
    const double c = m_state.GetWindowCenter(), w = m_state.GetWindowWidth();
    // The window becomes a range of pixel values: centre 40 and width 400 give -160 to 240. The
    // casts cut fractions toward zero.
    windowing->SetFrom(static_cast<int>(c - w * 0.5));
    windowing->SetTo(static_cast<int>(c + w * 0.5));
    // Inversion is an exclusive or: a MONOCHROME1 image that the user inverts is shown without
    // inversion, since the two cancel out.
    windowing->SetInversion(object->IsMonochrome1() != (m_state.GetInversion() == 1));
    windowing->SetParamsID(m_state.GetWindowingStamp());
    windowing->SetSigmoid(object->IsVOILUTSigmoid());
    FeedPresentationTable(*windowing, &m_state, GetImage());
  }
  pipeline->SetOutputDC(dc);
  auto* ge = dynamic_cast<RPL_BaseGE*>(pipeline->GetStageByType(RPL_TYPE_GE));
  // The factory lives on this stack frame and the DC belongs to the caller, so the stage and the
  // pipeline must let go of both after rendering. Otherwise they would keep pointers to objects
  // that are gone.
  ZRMFC_GAFactory factory;
  if (ge) ge->SetGraphics(&factory);
  pipeline->Render(false);
  if (ge) ge->SetGraphics(nullptr);
  pipeline->SetOutputDC(nullptr);
  (void)image;
}

int CBaseWnd::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Elements are created once the window exists; a failed base creation returns before that.
  CreateElements();
  return 0;
}

void CBaseWnd::OnPaint() {
  // Constructed before the early returns, because it validates the update region. Without it
  // Windows would keep sending WM_PAINT for as long as there is no image.
  CPaintDC dc(this);
  CViewerImage* image = GetImage();
  CVARNImage* object = image ? image->GetImageObject() : nullptr;
  if (!object) return;
  // The frame stays locked through the feed and the render.
  const int frame = image->GetCurrentFrame();
  if (!object->o_pucGetFrame(frame)) return;
  // The zoom has to be settled before SetImage, which applies the zoom policy and derives the
  // image-to-screen matrix from it.
  AdjustZoom();
  if (SetImage(true, frame, object, &m_state, m_geManager, nullptr, nullptr)) Render(&dc, image, object);
  object->ReleaseFrame(frame);
}

BOOL CBaseWnd::OnEraseBkgnd(CDC* dc) {
  if (!dc) return TRUE;
  CRect rc;
  GetClientRect(&rc);
  CPen pen(PS_SOLID, 1, RGB(64, 64, 64));
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
  // This draws nested one-pixel frames, one per border pixel, and leaves the inside alone.
  // Returning TRUE tells Windows that no further erasing is needed, which avoids a flash before
  // the image is drawn.
  for (int i = 0; i < m_nBorderWidth; ++i) dc->Rectangle(rc.left + i, rc.top + i, rc.right - i, rc.bottom - i);
  // The old pen goes back before the local one is destroyed, as a GDI object must not be deleted
  // while it is selected.
  dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);
  return TRUE;
}

// ---- magnifier ---------------------------------------------------------------------------------

CViewerImage* CMagnifyWnd::GetImage() { return m_pImageWnd ? m_pImageWnd->GetImage(true) : nullptr; }

bool CMagnifyWnd::SetImage(bool refill, int frame, CVARNImage* object, CParametresImage* state,
                           std::shared_ptr<GE_Manager> first, std::shared_ptr<GE_Manager> second,
                           std::shared_ptr<GE_Manager> third) {
  return CBaseWnd::SetImage(refill, frame, object, state, std::move(first), std::move(second), std::move(third));
}

void CMagnifyWnd::CreateElements() {
  GE_Container* container = m_geManager->GetContainer();
  container->SetDisplayedLayers(kAllLayersButFive);
  auto* scale = new GE_Scale(container);
  scale->SetOriginalPosition(GE_DIR_RIGHT);
  m_geManager->AddElement(scale);
  container->GetProperties()->SetTextFont(FWK::GFont("Verdana", 10, 0xFFFFFF, 0));
  auto* ratio = new GE_StaticText(container, GE_DIR_BOTTOMRIGHT, false);
  ratio->SetLayers(kAllLayersButFive);
  ratio->SetTextScaling(2.0f);
  // The texts are filled in by their callbacks each time they are drawn, so they follow the state
  // without being set on every zoom. The callbacks get this window as a raw pointer, so the
  // elements must not be drawn after it is gone.
  ratio->SetCallback(&CMagnifyWnd::ScaleTextCallback, this, 0);
  ratio->SetFireCallbackWhenDrawn(true);
  m_geManager->AddElement(ratio);
  auto* zoom = new GE_StaticText(container, GE_DIR_BOTTOMLEFT, false);
  zoom->SetLayers(kAllLayersButFive);
  zoom->SetTextScaling(1.8f);
  zoom->SetCallback(&CMagnifyWnd::ZoomTextCallback, this, 0);
  zoom->SetFireCallbackWhenDrawn(true);
  m_geManager->AddElement(zoom);
}

bool CMagnifyWnd::ScaleTextCallback(void* user, GE_Base* element) {
  auto* self = static_cast<CMagnifyWnd*>(user);
  auto* text = dynamic_cast<GE_StaticText*>(element);
  if (!self || !text) return false;
  // A magnification of 1.5 reads "1 : 1.50".
  text->SetText(KxFormatC(" 1 : %4.2f ", self->m_state.GetMagnification()).c_str());
  return true;
}

bool CMagnifyWnd::ZoomTextCallback(void* user, GE_Base* element) {
  auto* self = static_cast<CMagnifyWnd*>(user);
  auto* text = dynamic_cast<GE_StaticText*>(element);
  if (!self || !text) return false;
  text->SetText(KxFormatC("X %1.1f", self->m_fZoomFactor).c_str());
  return true;
}

// Picks the zoom at which the magnifier enlarges m_fZoomFactor times what the image window shows.
// It runs before each paint, so it follows zoom changes in that window.
void CMagnifyWnd::AdjustZoom() {
  CViewerImage* image = GetImage();
  CParametresImage* shown = image ? image->GetDisplayState() : nullptr;
  if (!shown) return;
  m_state.SetZoomState(4);
  m_state.SetUseReferenceRect(false);
  int w = 0, h = 0;
  GetViewSize(w, h);
  m_state.SetOutputSize(w, h);
  const float mB = ImagePixelsPerScreenPixel(m_state);
  const float iB = ImagePixelsPerScreenPixel(*shown);
  const float iZ = shown->GetZoomFactor();
  if (mB <= 0.0f || iZ <= 0.0f) return;
  // Image pixels per screen pixel as the image window shows them now. The magnifier shows mB / Z,
  // and setting that equal to r / m_fZoomFactor gives the first term of Z below.
  const float r = iB / iZ;
  const float fit = (m_state.GetImageWidth() > 0 && m_state.GetImageHeight() > 0)
                        ? std::min(static_cast<float>(h) / m_state.GetImageHeight(),
                                   static_cast<float>(w) / m_state.GetImageWidth())
                        : 1.0f;
  // The second term keeps the magnifier from shrinking image pixels below screen pixels. With mB
  // 10, r 2 and fit 0.1, a factor of 3 gives Z = 15, but a factor of 1 gives 5, which is raised to
  // 10.001.
  const float Z = std::max(mB * m_fZoomFactor / r, fit > 0.0f ? 1.0001f / fit : 1.0001f);
  // The factor is worked back from the zoom really used, so the text shows what is on screen. In
  // the raised case above it becomes 2.0002.
  m_fZoomFactor = r * Z / mB;
  m_state.SetZoomFactor(Z);
}

BOOL CMagnifyWnd::PreTranslateMessage(MSG* msg) {
  // The range covers mouse moves and the left, right and middle buttons; wheel messages lie above
  // it. The parent gets a posted copy in its own client coordinates, and the message is still
  // handled here as well.
  if (msg && msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONDBLCLK && msg->hwnd == m_hWnd) {
    if (CWnd* parent = GetParent()) {
      // The casts to short keep the sign, since coordinates go negative left of or above the
      // window: 0xFFFF is -1, not 65535.
      POINT pt{static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
      ::MapWindowPoints(m_hWnd, parent->GetSafeHwnd(), &pt, 1);
      parent->PostMessage(msg->message, msg->wParam, MAKELPARAM(pt.x, pt.y));
    }
  }
  return CBaseWnd::PreTranslateMessage(msg);
}

void CMagnifyWnd::MoveTo(int x, int y) {
  if (!m_hWnd) return;
  CRect rc;
  CWnd::GetWindowRect(&rc);
  const int w = rc.Width(), h = rc.Height();
  // The window is centred on the point: at 300,300 a window of 200 by 100 has its corner at
  // 200,250.
  MoveWindow(x - w / 2, y - h / 2, w, h, TRUE);
  if (!m_pImageWnd) return;
  CPoint image;
  m_pImageWnd->ClientToImage(CPoint(x, y), image);
  TI_Raster raster;
  raster.width = m_state.GetImageWidth();
  raster.height = m_state.GetImageHeight();
  TI_GeometricTransformations g = m_state;
  // The pan is worked out on a copy that starts unpanned. If that fails, the state keeps its old
  // pan although the window has already moved.
  g.SetPan(0.0f, 0.0f);
  const TI_3Vec point(static_cast<float>(image.x), static_cast<float>(image.y), 0.0f, 0.0f);
  if (!TI_CalcPanFromImageCoord(&g, &raster, &point)) return;
  // MovePan adds to the current pan, so it is zeroed first to make the two calls set absolute
  // values, each held to at most 1 either way.
  m_state.SetPan(0.0f, 0.0f);
  m_state.MovePan(0, g.GetPanX(), 1.0f);
  m_state.MovePan(1, g.GetPanY(), 1.0f);
  m_state.SetGeometryModified();
}

void CMagnifyWnd::ApplySize() {
  if (!m_hWnd || (m_nWidth == 0 && m_nHeight == 0)) return;
  CRect rc;
  CWnd::GetWindowRect(&rc);
  // The centre stays where it is on screen. A window of 100 by 100 at 50,50 that grows to 200 by
  // 160 gets its corner at 0,20. MoveWindow wants parent coordinates, hence the conversion.
  const int cx = rc.left + rc.Width() / 2, cy = rc.top + rc.Height() / 2;
  CPoint corner(cx - m_nWidth / 2, cy - m_nHeight / 2);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&corner);
  MoveWindow(corner.x, corner.y, m_nWidth, m_nHeight, TRUE);
}

void CMagnifyWnd::Refresh() {
  if (!m_hWnd) return;
  Invalidate(TRUE);
  // UpdateWindow paints at once instead of waiting for the message queue, so the magnifier is up
  // to date before the image window is painted.
  UpdateWindow();
  if (m_pImageWnd && m_pImageWnd->GetSafeHwnd()) {
    m_pImageWnd->UpdateWindow();
    CUneImage* cell = m_pImageWnd->GetCell();
    if (cell && cell->GetPipeline()) cell->GetPipeline()->Invalidate(RPL_TYPE_BLT);
  }
}
