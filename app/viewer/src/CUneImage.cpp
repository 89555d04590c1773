// The layout cell: its window, its stage chain, its own overlay elements (status icons and
// the download progress bar), the highlight colours, the progress bars drawn straight on
// the window, the cine bar's hit testing and the font of the cardiac result texts.
#include <viewer/CUneImage.h>

#include <viewer/CGWnd.h>
#include <viewer/CImagePresentation.h>
#include <viewer/CParametresImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/DeviceManager.h>
#include <viewer/ViewerContext.h>
#include <viewer/ViewerDisplayContext.h>

#include <presentation/CardioParams.h>

#include <foundation/GColor.h>
#include <foundation/GDevice.h>
#include <hwcanvas/COGL_Device.h>
#include <hwcanvas/COGL_MonitorsHelper.h>
#include <hwcanvas/COGL_RenderingHelper.h>
#include <imagebank/CGIconBitmap.h>
#include <imagebank/CVARNImage.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfcui/CWnd.h>
#include <mfcui/WindowDC.h>
#include <shapekit/GE_Bars.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Icon.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_Flatten.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_Windowing.h>
#include <stagechain/RPL_ZoomPan.h>
#include <corekit/nsModality.h>
#include <win32/cnumbers.h>

#include <libintl.h>

#include <algorithm>
#include <map>
#include <mutex>

// Each text wrapped here is also the catalogue key, so editing even a space in the literal loses
// its translation until the catalogue follows.
#define _(text) gettext(text)

namespace {

// Bitmap resources of the ten status icons: big, then little.
constexpr int kIconResources[CUneImage::kIconCount][2] = {
    {1561, 1559}, {1560, 1558}, {1568, 1566}, {1570, 1572}, {1674, 1677},
    {1679, 1681}, {2300, 2299}, {2302, 2301}, {2297, 2298}, {2316, 2317}};

// One icon bitmap per resource for the whole process (the icons only point at them).
CGIconBitmap* IconBitmap(int resource) {
  // The lock covers both lookup and creation, so two threads asking for the same resource get one
  // bitmap. The map owns it; callers must not delete the returned pointer.
  static std::mutex lock;
  static std::map<int, std::unique_ptr<CGIconBitmap>> bitmaps;
  std::lock_guard<std::mutex> guard(lock);
  std::unique_ptr<CGIconBitmap>& slot = bitmaps[resource];
  if (!slot) slot = std::make_unique<CGIconBitmap>(resource);
  return slot.get();
}

// The progress bar of the first cell: (loaded + 1) / images of the series, hidden (100)
// without a loaded image or series.
bool ProgressCallback(void* user, GE_Base* element) {
  auto* cell = static_cast<CUneImage*>(user);
  auto* bar = dynamic_cast<GE_ProgressBar*>(element);
  // False means the callback was attached to the wrong kind of element or has no cell; the element
  // is then left untouched.
  if (!cell || !bar) return false;
  CViewerImage* image = cell->GetImage(true);
  CVARNSerie* series = image ? image->GetSerie() : nullptr;
  const int count = series ? series->GetImageCount() : 0;
  if (!series || count <= 0) {
    bar->SetParam(100.0f);
    return true;
  }
  // The value is a fraction, unlike the 100 above: 9 loaded images of 20 give 10 / 20 = 0.5. With
  // all 20 loaded it is 1.05, just past one.
  bar->SetParam(static_cast<float>(series->GetLoadedCount() + 1) / static_cast<float>(count));
  return true;
}

// The positive answer is what permits the static_cast to COGL_Device in InvalidateDisplay. A null
// device counts as not OpenGL.
bool IsOpenGLDevice(FWK::GDevice* device) { return device && device->IsKindOf("COGL_Device"); }

// A filled progress bar with a one-pixel white frame over its whole width.
void DrawBar(CDC& dc, const CRect& bar, double fraction, COLORREF fill) {
  // Clamping keeps the fill inside the frame whatever the caller's counts say. A bar 200 pixels
  // wide at 0.25 is filled for 50 pixels; at zero only the frame is drawn. The frame comes last so
  // that the fill cannot cover its edge.
  fraction = std::clamp(fraction, 0.0, 1.0);
  const int filled = static_cast<int>(bar.Width() * fraction);
  if (filled > 0) dc.FillSolidRect(bar.left, bar.top, filled, bar.Height(), fill);
  CBrush white;
  white.CreateSolidBrush(RGB(255, 255, 255));
  dc.FrameRect(&bar, &white);
}

// Cine bar sizes (pixels) of the big and the small bar.
struct CineBarSize {
  // rise is the distance from the image's bottom edge up to the buttons' top. otherWidth is the
  // width of the second and third button and also the gap after each button. overhang is how far
  // the range markers stick out above and below the track.
  int rise, firstWidth, otherWidth, buttonHeight, trackHeight, currentWidth, rangeWidth, overhang;
  // These only enlarge hit areas and draw nothing: hitMargin around buttons and markers, the zone
  // pair around the whole bar, the track pair around the track.
  int hitMargin, zoneX, zoneY, trackX, trackY;
};
constexpr CineBarSize kBigBar{22, 10, 20, 12, 5, 5, 3, 8, 5, 10, 5, 10, 7};
constexpr CineBarSize kSmallBar{14, 6, 14, 8, 3, 3, 2, 5, 3, 6, 3, 6, 5};

// The bar for an image rectangle w pixels wide; null when there is none (w / 3 < 100).
const CineBarSize* CineBarFor(int w) {
  // Integer division sets the limits: 299 pixels give 99 and no bar, 300 to 449 give the small
  // bar, and 450 or more the big one.
  if (w / 3 < 100) return nullptr;
  return w / 3 >= 150 ? &kBigBar : &kSmallBar;
}

// The geometry of the cine bar in the image rectangle r.
struct CineBarLayout {
  CRect buttons[3];
  CRect track;
  int frameCount = 0;
  int FrameX(int frame) const {
    // A single frame has no interval to divide by, so it sits at the left end. Otherwise the first
    // and last frame fall on the track's two ends: with a track from 100 to 300 and 5 frames,
    // frame 2 is at 100 + 200 * 2 / 4 = 200.
    if (frameCount <= 1) return track.left;
    return track.left + track.Width() * frame / (frameCount - 1);
  }
  // The frame under x (clamped to the track).
  int FrameAt(int x) const {
    // At least 1, so that an empty track does not divide by zero.
    const int length = std::max(1, track.Width());
    const int frame = frameCount * (std::clamp(x, track.left, track.right) - track.left) / length;
    // The right end itself computes to frameCount, one too many: 5 * 200 / 200 = 5 becomes frame
    // 4. Without frames the result is 0.
    return std::clamp(frame, 0, std::max(0, frameCount - 1));
  }
  CRect Marker(int frame, int width, int top, int bottom) const {
    const int x = FrameX(frame) - width / 2;
    return CRect(x, top, x + width, bottom);
  }
};

// Lays the parts out from left to right between the quarter points of the image. For an image 600
// wide at left 0 with the big sizes, the buttons span 150-160, 180-200 and 220-240, and the track
// 260-450. Clicks are tested against this result, so a change here moves the hit areas too.
CineBarLayout LayOutCineBar(const CRect& r, const CineBarSize& s, int frameCount) {
  CineBarLayout l;
  const int w = r.Width();
  const int x0 = r.left + w / 4, y0 = r.bottom - s.rise;
  l.buttons[0] = CRect(x0, y0, x0 + s.firstWidth, y0 + s.buttonHeight);
  const int x1 = x0 + s.firstWidth + s.otherWidth;
  l.buttons[1] = CRect(x1, y0, x1 + s.otherWidth, y0 + s.buttonHeight);
  const int x2 = x1 + 2 * s.otherWidth;
  l.buttons[2] = CRect(x2, y0, x2 + s.otherWidth, y0 + s.buttonHeight);
  const int trackLeft = x2 + 2 * s.otherWidth, trackRight = r.right - w / 4;
  const int trackTop = y0 + s.buttonHeight / 2 - s.trackHeight / 2;
  // The maximum keeps the track from getting a negative width, which the clamp in FrameAt could
  // not handle.
  l.track = CRect(trackLeft, trackTop, std::max(trackLeft, trackRight), trackTop + s.trackHeight);
  l.frameCount = frameCount;
  return l;
}

CRect Inflated(const CRect& r, int dx, int dy) { return CRect(r.left - dx, r.top - dy, r.right + dx, r.bottom + dy); }
CRect Offset(const CRect& r, int dx, int dy) { return CRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy); }

// PtInRect leaves out the right and bottom edges, so the grown rectangle reaches one pixel less
// far on those sides.
bool Inside(const CRect& rect, int margin, int x, int y) {
  return Inflated(rect, margin, margin).PtInRect(CPoint(x, y)) != 0;
}

int FrameCountOf(CViewerImage* image) { return image ? image->GetFrameCount() : 0; }

}  // namespace

// ---- the cell record ------------------------------------------------------------------------

CParametresCase::CParametresCase() : m_pUneImage(new CUneImage()) {}
// The record creates its cell and owns it; other holders of the pointer must not delete it.
CParametresCase::~CParametresCase() { delete m_pUneImage; }

// ---- the cell ---------------------------------------------------------------------------------

TI_Raster* CUneImage::GetBlankRaster() {
  // Made by the first cell and kept for the process: every cell's source stage may show it.
  static TI_Raster* blank = [] {
    // Static storage, so the address handed to the source stages stays valid after this
    // initialiser returns. It is one shared raster: writing to it would show in each cell that
    // displays it.
    static TI_Raster raster;
    raster.width = 100;
    raster.height = 100;
    raster.bitsPerPixel = 8;
    raster.isSigned = false;
    raster.RoundWidth();
    raster.Allocate();
    if (raster.data) std::fill_n(static_cast<unsigned char*>(raster.data), raster.GetSize(), 0);
    return &raster;
  }();
  return blank;
}

CUneImage::CUneImage() : m_geManager(std::make_shared<GE_Manager>()) { GetBlankRaster(); }

// The stage chain goes before the window, and the element manager after both. The icons and the
// progress bar are not deleted here, since they were handed to the manager.
CUneImage::~CUneImage() {
  delete m_pPipeline;
  m_pPipeline = nullptr;
  if (m_pWnd) {
    CGWnd* wnd = m_pWnd;
    // Cleared before the delete, so that a call reaching the cell while the window is being
    // destroyed finds no window and takes the early exits of the other methods.
    m_pWnd = nullptr;
    delete wnd;  // its destructor destroys the window handle
  }
  m_geManager.reset();
  delete m_pScaledFont;
}

bool CUneImage::Create(CWnd* parentView) {
  if (!parentView) return false;
  m_pView = parentView;
  // A host set earlier is kept. If the view does not implement the interface, m_host stays null
  // and the cell has no image information.
  if (!m_host) m_host = dynamic_cast<ICaseInfoHost*>(parentView);
  auto* wnd = new CGWnd(this);
  // The window starts with an empty rectangle; MoveWindow gives it its real size.
  if (!wnd->Create(nullptr, "CGWnd", WS_VISIBLE, CRect(0, 0, 0, 0), parentView, 0)) {
    delete wnd;
    m_pWnd = nullptr;
    return false;
  }
  m_pWnd = wnd;
  // Only the cell with index 0 gets the progress element, because its callback reports on the
  // series of the cell it belongs to.
  if (m_host && m_host->GetCaseIndex(this) == 0) CreateProgressBar();
  CreateIcons();
  return true;
}

void CUneImage::CreateIcons() {
  for (int i = 0; i < kIconCount; ++i) {
    // Filled slots are skipped, so calling this again adds no second set of icons. New icons stay
    // hidden until ApplyImage decides.
    if (m_pIcons[i]) continue;
    auto* icon = new GE_Icon(m_geManager->GetContainer());
    icon->SetIcon(IconBitmap(kIconResources[i][0]));
    icon->SetLittleIcon(IconBitmap(kIconResources[i][1]));
    icon->SetDisplayedFlag(false);
    m_geManager->AddElement(icon);
    m_pIcons[i] = icon;
  }
}

void CUneImage::CreateProgressBar() {
  if (m_pProgressBar) return;
  auto* bar = new GE_ProgressBar(m_geManager->GetContainer());
  // ProgressCallback casts the user pointer back without a type check, so it must be a CUneImage
  // and must outlive the bar's use of it.
  bar->SetCallback(&ProgressCallback, this, 0);
  bar->SetFireCallbackWhenDrawn(true);
  m_geManager->AddElement(bar);
  m_pProgressBar = bar;
}

// Null also stands for an icon not created yet, so callers must test the result even for a valid
// index.
GE_Icon* CUneImage::GetIcon(int index) const { return index >= 0 && index < kIconCount ? m_pIcons[index] : nullptr; }

// Each stage takes its predecessor in the constructor, so the order of the lines is the order of
// processing, from source to blit. The caller owns the returned pipeline; ge may be null and
// otherwise receives the element stage, which stays part of the pipeline.
RPL_Pipeline* CUneImage::NewCellPipeline(int bltOffset, RPL_GE** ge) {
  auto* pipeline = new RPL_Pipeline();
  auto* source = new RPL_2DSource(nullptr);
  auto* modality = new RPL_LUT(source);
  // Three stages share the type RPL_LUT, so the label is what tells them apart.
  modality->SetLabel("ModalityLUT");
  auto* stretch = new RPL_Stretch(modality);
  stretch->SetInvisible(true);
  auto* zoom = new RPL_ZoomPan(stretch);
  zoom->SetOrder(3);
  // The zoomed image goes straight into the element stage's bitmap, where the windowing
  // maps it in place: the cell keeps no 16-bit raster of its size beside the bitmap.
  zoom->SetSharedOutput(true);
  auto* voi = new RPL_LUT(zoom);
  voi->SetLabel("VOILUT");
  auto* presentation = new RPL_LUT(voi);
  presentation->SetLabel("PresentationLUT");
  auto* windowing = new RPL_Windowing(presentation);
  auto* flatten = new RPL_Flatten(windowing);
  auto* geStage = new RPL_GE(flatten);
  auto* blt = new RPL_Blt(geStage);
  blt->SetOffset(bltOffset);
  // The chain is collected backwards from its last stage, which is why only blt is passed.
  pipeline->AddAllPreviousStages(blt, nullptr);
  if (ge) *ge = geStage;
  return pipeline;
}

void CUneImage::BuildPipeline() {
  delete m_pPipeline;
  // The source begins with the blank raster, so the chain has an input before the first image
  // arrives.
  m_pPipeline = NewCellPipeline(m_pWnd ? m_pWnd->GetFrameWidth() : 0, nullptr);
  if (auto* source = dynamic_cast<RPL_2DSource*>(m_pPipeline->GetStageByType(RPL_TYPE_SOURCE)))
    source->AddOutRaster(GetBlankRaster());
}

// The cell takes ownership. Passing the current pipeline must do nothing, or it would be deleted
// and then kept; null leaves the cell without one.
void CUneImage::SetPipeline(RPL_Pipeline* pipeline) {
  if (pipeline == m_pPipeline) return;
  delete m_pPipeline;
  m_pPipeline = pipeline;
}

bool CUneImage::GetCaseInfo(CaseImageInfo* record, bool loadedOnly) {
  if (!m_host || !record) return false;
  return m_host->GetCaseInfo(this, record, loadedOnly);
}

// The cell stores no current image but asks the host each time, so null covers a missing host as
// well as an empty cell.
CViewerImage* CUneImage::GetImage(bool loadedOnly) {
  CaseImageInfo info;
  return GetCaseInfo(&info, loadedOnly) ? info.image : nullptr;
}

// False means nothing was applied. m_bRefill then stays set, so a pending refill is carried over
// to the next successful call.
bool CUneImage::ApplyImage(CaseImageInfo& record) {
  CViewerImage* image = record.image;
  if (!m_pWnd || !image || image->IsReloading() || !image->IsLoaded()) return false;
  CVARNImage* object = image->GetImageObject();
  if (!object) return false;

  int bits = CGWnd::ScreenOutputBits();
  // A running cine of a monochrome multi-frame image is output at 8 bits; other cases use the
  // screen's depth.
  if (object->o_nGetNumberOfFrame() > 1 && object->o_bIsMonochrome() && m_pWnd->IsCineRunning()) bits = 8;
  m_pWnd->SetOutputBits(bits);
  m_pWnd->UpdatePipeline(image, m_bRefill != 0, image->GetDisplayState());

  // The entries follow the order of kIconResources, so both lists must change together.
  const bool shown[kIconCount] = {image->IsKeyImageMarked(),
                                  image->IsKeyObject(),
                                  record.referenceLinesShown,
                                  record.seriesSynchronised,
                                  image->HasPresentationOfKind(4),
                                  image->HasPresentationOfKind(5),
                                  image->HasPresentationOfKind(6),
                                  image->HasPresentationOfKind(7),
                                  false,
                                  false};
  bool any = false;
  for (int i = 0; i < kIconCount; ++i) {
    if (!m_pIcons[i]) continue;
    // Icons 8 and 9 are not switched here and keep the state set elsewhere, but they still count
    // when looking for a displayed icon.
    if (i < 8) m_pIcons[i]->SetDisplayedFlag(shown[i]);
    any = any || m_pIcons[i]->IsDisplayed();
  }
  image->SetIconsShown(any);
  m_bRefill = 0;
  image->SetShown(true);
  return true;
}

void CUneImage::UpdateWindow(bool force) {
  if (!m_host) return;
  CaseImageInfo info;
  if (GetCaseInfo(&info, true) && info.image) {
    CViewerImage* image = info.image;
    if (CVARNSerie* series = image->GetSerie()) series->SetLastShownImage(image);
    // Compared before m_pLastImage is updated below; moving that assignment up would make each
    // image look already shown.
    if ((image != m_pLastImage || force) && m_pWnd) m_pWnd->RequestRedraw(force);
    ApplyImage(info);
    if (info.startCine) m_host->PlayCine(1);
    // Runs when an active cell gets its first image, not on later changes.
    if (!m_pLastImage && m_bActive) m_host->UpdateToolbarSections();
    m_pLastImage = image;
    m_host->UpdateAviExportDialog();
  }
  // Reached without a loaded image too, so the frame and the result windows are still repainted.
  Refresh(false, false);
}

int CUneImage::Refresh(bool blankFirst, bool blitOnly) {
  if (!m_pWnd) return 0;
  if (blankFirst) {
    // A cell that is already blank has nothing to repaint, and 0 tells the caller so.
    if (m_pWnd->IsBlankShown()) return 0;
    m_pWnd->ShowBlank();
  }
  m_pWnd->DrawFrame(GetFrameColor());
  m_pWnd->InvalidateResultWindows();
  return InvalidateDisplay(blitOnly);
}

int CUneImage::InvalidateDisplay(bool blitOnly) {
  if (!m_pWnd || !m_pPipeline) return 0;
  FWK::GDevice* device = m_pPipeline->GetOutputDevice();
  if (IsOpenGLDevice(device)) static_cast<COGL_Device*>(device)->InvalidateBackImage();
  m_pPipeline->Invalidate(RPL_TYPE_GE);
  m_pPipeline->Invalidate(blitOnly ? RPL_TYPE_BLT : RPL_TYPE_GE);
  if (m_pWnd->GetSafeHwnd()) {
    m_pWnd->InvalidateImage(true);
    // Paints at once instead of waiting for the message queue. The marker drag in OnCineBarClick
    // relies on this, since its loop dispatches no messages.
    m_pWnd->CWnd::UpdateWindow();
  }
  return 1;
}

// The result reports a change of the selection only: turning an unselected cell active returns
// false, although its frame colour changes.
bool CUneImage::SetHighlight(bool active, bool selected) {
  const bool changed = selected != m_bSelected;
  m_bActive = active;
  m_bSelected = selected;
  if (m_pWnd) {
    if (m_pWnd->GetSafeHwnd()) m_pWnd->DrawFrame(GetFrameColor());
    m_pWnd->InvalidateResultWindows();
    m_pWnd->SetTextColor(GetTextColor());
  }
  return changed;
}

COLORREF CUneImage::GetFrameColor() const {
  const COLORREF border = FWK::GAppColor::Get(FWK::GAppColor::Add("cWindowActiveBorder"));
  // The active cell uses the border colour, at half strength when not selected; inactive cells use
  // a lighter or darker grey.
  if (m_bActive) return m_bSelected ? border : FWK::GAppColor::GetAttenuateColor(border, 0.5f);
  return m_bSelected ? RGB(92, 92, 92) : RGB(33, 33, 33);
}

COLORREF CUneImage::GetTextColor() const {
  const COLORREF text = FWK::GAppColor::Get(FWK::GAppColor::Add("cStaticElement"));
  // Text is dimmed only when the user setting asks for it. Unlike the frame, it ignores whether
  // the cell is active.
  if (!m_bSelected && viewer::CViewerContext::Get().useBrightnessForSelection.load())
    return FWK::GAppColor::GetAttenuateColor(text, 0.5f);
  return text;
}

void CUneImage::SetIconAnchor(GE_Dir anchor) {
  for (GE_Icon* icon : m_pIcons)
    if (icon) icon->SetPosition(anchor);
}

void CUneImage::MoveWindow(int left, int top, int right, int bottom) {
  if (!m_pWnd || !m_pWnd->GetSafeHwnd()) return;
  // The parameters are edges, while the window call wants a size: left 100 and right 400 give a
  // width of 300.
  m_pWnd->MoveWindow(left, top, right - left, bottom - top, TRUE);
}

bool CUneImage::GetWindowRect(RECT* rect) const {
  if (!m_pWnd || !m_pWnd->GetSafeHwnd() || !rect) return false;
  m_pWnd->CWnd::GetWindowRect(rect);
  return true;
}

// The rectangle starts at 0, 0 wherever the image lies in the window; OnCineBarClick adds the
// origin offset itself.
CRect CUneImage::GetImageRect() const {
  if (!m_pWnd) return CRect(0, 0, 0, 0);
  return CRect(0, 0, m_pWnd->GetImageWidth(), m_pWnd->GetImageHeight());
}

CPoint CUneImage::ImageToScreen(CPoint point) const {
  if (!m_pWnd) return point;
  return m_pWnd->ImageRectToScreen(point);
}

void CUneImage::DrawProgress(bool series, bool image) {
  if (!m_pWnd || !m_pWnd->GetSafeHwnd()) return;
  CaseImageInfo info;
  // Images still loading are accepted here, as they are the ones with progress to show.
  if (!GetCaseInfo(&info, false) || !info.image) return;
  const bool showImage = image && info.showImageProgress;
  const bool showSeries = series && info.showSeriesProgress;
  if (!showImage && !showSeries) return;

  const CRect r = m_pWnd->GetImageRect();
  const int w = r.Width(), h = r.Height();
  const COLORREF fill = m_pWnd->GetOutputBits() < 24 ? RGB(127, 127, 127) : RGB(45, 176, 210);
  CClientDC dc(m_pWnd);
  if (showImage) {
    // GetProgress is a percentage and DrawBar wants a fraction. The image bar takes precedence:
    // when it is drawn, the series bar is not.
    DrawBar(dc, CRect(w / 4, h / 2, w / 4 + w / 2, h / 2 + 8), info.image->GetProgress() / 100.0, fill);
    return;
  }
  CVARNSerie* owner = info.image->GetSerie();
  const int count = owner ? owner->GetImageCount() : 0;
  // Plain loaded / count, without the extra one that ProgressCallback adds; a series without
  // images gives an empty bar.
  const double fraction = count > 0 ? static_cast<double>(owner->GetLoadedCount()) / count : 0.0;
  DrawBar(dc, CRect(r.left + w * 30 / 100, r.top + 8, r.left + w * 70 / 100 + 1, r.top + 17), fraction, fill);
}

bool CUneImage::IsInCineBar(CViewerImage* image, int x, int y) {
  if (!m_pWnd || FrameCountOf(image) <= 1) return false;
  const CRect r = GetImageRect();
  const int w = r.Width(), h = r.Height();
  const CineBarSize* size = CineBarFor(w);
  if (!size) return false;
  // Growing by zoneY and shifting up by the same amount extends the zone upwards only. For an
  // image of 600 x 400 it runs from 140 to 460 across and from 368 to 400 down, so it ends at the
  // image's bottom edge.
  const CRect zone = Offset(Inflated(CRect(w / 4, h - 22, w - w / 4, h), size->zoneX, size->zoneY), 0, -size->zoneY);
  return zone.PtInRect(CPoint(x, y)) != 0;
}

// False is returned only after a marker drag that changed the current frame or the cine range.
// Buttons, a jump on the track and clicks that hit nothing return true.
bool CUneImage::OnCineBarClick(CViewerImage* image, int x, int y) {
  if (!m_pWnd || !image || FrameCountOf(image) <= 1) return true;
  CRect r = GetImageRect();
  const CineBarSize* size = CineBarFor(r.Width());
  if (!size) return true;
  r = Offset(r, GetOriginOffset().x, GetOriginOffset().y);
  const CineBarLayout bar = LayOutCineBar(r, *size, FrameCountOf(image));
  const int m = size->hitMargin;

  const int direction = m_host ? m_host->GetCineState() : 0;
  if (Inside(bar.buttons[0], m, x, y)) {
    if (m_host) m_host->PlayCine(direction == 0 ? 1 : 0);
    return true;
  }
  if (Inside(bar.buttons[1], m, x, y)) {
    if (m_host) m_host->PreviousImage(direction == 1);
    return true;
  }
  if (Inside(bar.buttons[2], m, x, y)) {
    if (m_host) m_host->NextImage(direction == -1);
    return true;
  }

  // The markers: current frame over the buttons' height, first and last frame of the
  // cine range reaching over and under the track.
  enum class Drag { None, Current, First, Last } drag = Drag::None;
  const CRect current =
      bar.Marker(image->GetCurrentFrame(), size->currentWidth, bar.buttons[0].top, bar.buttons[0].bottom);
  const int rangeTop = bar.track.top - size->overhang, rangeBottom = bar.track.bottom + size->overhang;
  const CRect first = bar.Marker(image->GetCineFirstFrame(), size->rangeWidth, rangeTop, rangeBottom);
  const CRect last = bar.Marker(std::max(0, image->GetCineLastFrame()), size->rangeWidth, rangeTop, rangeBottom);
  // Where markers overlap, the current frame wins, then the first. A covered range marker can
  // still be grabbed above or below the current one, because it reaches further past the track.
  if (Inside(current, m, x, y)) drag = Drag::Current;
  else if (Inside(first, m, x, y)) drag = Drag::First;
  else if (Inside(last, m, x, y)) drag = Drag::Last;

  if (drag != Drag::None) {
    bool changed = false;
    // The capture keeps mouse moves coming when the pointer leaves the window during the drag.
    m_pWnd->SetCapture();
    MSG msg;
    for (;;) {
      const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
      if (got <= 0) {
        // WM_QUIT was taken from the queue here, so it is posted again for the application's main
        // loop. An error, -1, just ends the drag.
        if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      // Whichever of these ends the drag, the frame or range reached so far is kept; nothing is
      // rolled back.
      if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONDOWN || msg.message == WM_RBUTTONUP ||
          msg.wParam == 27)
        break;
      if (msg.message != WM_MOUSEMOVE) continue;
      // The casts to short keep the sign: left of the window, a low word of 65526 means -10.
      CPoint client(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
      // For another window lParam is relative to that window, so the screen position is converted
      // instead.
      if (msg.hwnd != m_pWnd->GetSafeHwnd()) {
        client = CPoint(msg.pt);
        m_pWnd->ScreenToClient(&client);
      }
      CPoint point;
      m_pWnd->ClientToImageRect(client, point);
      const int frame = bar.FrameAt(point.x);
      switch (drag) {
        case Drag::Current:
          if (image->GoToFrame(false, frame)) {
            m_bRefill = 1;
            changed = true;
          }
          break;
        case Drag::First: {
          // The value is read before and after the setter, so a call that leaves the range as it
          // was does not count as a change.
          const int before = image->GetCineFirstFrame();
          image->SetCineFirstFrame(frame);
          changed = changed || before != image->GetCineFirstFrame();
          break;
        }
        default: {
          const int before = image->GetCineLastFrame();
          image->SetCineLastFrame(frame);
          changed = changed || before != image->GetCineLastFrame();
          break;
        }
      }
      UpdateWindow(false);
    }
    ::ReleaseCapture();
    return !changed;
  }

  // Tested after the markers, so a click near one starts a drag instead of a jump.
  if (Inflated(bar.track, size->trackX, size->trackY).PtInRect(CPoint(x, y))) {
    image->GoToFrame(false, bar.FrameAt(x));
    m_bRefill = 1;
    UpdateWindow(false);
  }
  return true;
}

bool CUneImage::MakeScaledFont(CFont& font, CDC* dc, double scale, int cellCount) {
  if (!dc || !dc->GetSafeHdc()) return false;
  const int n = std::max(1, cellCount);
  // The point size shrinks as the layout gets more cells and never drops below 1: 4 cells give
  // 10.37, cut to 10, and 10 cells give 9.
  const int points = std::max(1, static_cast<int>(11.210526315789474 - 0.21052631578947367 * n));
  // A negative height asks GDI for the character height without internal leading. 10 points at 96
  // dpi give -13.
  const int height = -(points * dc->GetDeviceCaps(LOGPIXELSY) / 72);
  // The height is scaled for printer contexts only; this window layer has none.
  (void)scale;
  // Stroke output and clip precision, draft quality (values of the font request).
  constexpr BYTE kOutStrokePrecis = 3, kClipStrokePrecis = 2, kDraftQuality = 1;
  return font.CreateFont(height, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, kOutStrokePrecis, kClipStrokePrecis,
                         kDraftQuality, 0, "Verdana") != 0;
}

// Works as a pair. Without restore it selects a new font and returns the previous one; passing
// that back as restore undoes the selection and frees the scaled font.
CFont* CUneImage::CreateScaledFont(CDC* dc, double scale, CFont* restore) {
  if (!dc) return nullptr;
  if (restore) {
    CFont* replaced = dc->SelectObject(restore);
    // Handles are compared because SelectObject may return a temporary wrapper rather than the
    // same CFont. The font is deleted only now that it is out of the context.
    if (replaced && m_pScaledFont && replaced->GetSafeHandle() == m_pScaledFont->GetSafeHandle()) {
      delete m_pScaledFont;
      m_pScaledFont = nullptr;
      return nullptr;  // the scaled font is gone
    }
    return replaced;
  }
  auto font = std::make_unique<CFont>();
  // On failure the context keeps its font and an existing scaled font stays valid.
  if (!MakeScaledFont(*font, dc, scale, m_host ? m_host->GetCaseCount() : 1)) return nullptr;
  if (m_pScaledFont) m_retiredFonts.emplace_back(m_pScaledFont);  // may still be selected somewhere
  m_pScaledFont = font.release();
  return dc->SelectObject(m_pScaledFont);
}

CString CUneImage::GetResultTextSample() {
  CViewerImage* image = GetImage(true);
  if (!image) return CString("              ");
  // A stenosis result takes precedence over ventricle points. The digits are fixed samples, not
  // measurements.
  if (image->GetStenosisState() > 0)
    return CString(KxFormatC("%s: 2222.22 mm\xb2", _("densitometric stenosis area")).c_str());
  if (image->HasVGPoints()) return CString(KxFormatC(" %s: 222.22 ml", _("End-Diastolic Volume EDV")).c_str());
  return CString(_(" Reference area densitometry: 2222,22 mm\xb2"));
}

void CUneImage::UpdateCardiacContours(CViewerImage* image) {
  if (!image) return;
  // The reference walls first, so that the stenosis area drawn with this feed is current.
  if (image->GetStenosisState() == 2) image->ComputeReferenceWalls();
  // Runs for state 2 as well, after the walls were recomputed.
  if (image->GetStenosisState() > 0 || image->HasVGPoints()) image->UpdateCardioGraphics(false);
}
