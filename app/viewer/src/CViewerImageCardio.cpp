// The cardiac analyses of a viewer image: QCA of a stenosis and calibration on a catheter
// (vessel walls between two clicked points, centre line, narrowing and cross-sections),
// ventriculography (left-ventricle contours of systole and diastole, volumes, ejection
// fraction, wall motion), and the cardiac graphic elements that show their results.
#include <viewer/CViewerImage.h>

#include "CardioResultObjects.h"
#include "ViewerImageCardioState.h"

#include <viewer/CVARNSerie.h>
#include <viewer/ViewerDisplayContext.h>

#include <presentation/CardioParams.h>
#include <presentation/CardioResultHost.h>
#include <viewer/CParametresImage.h>

// The manager's header reaches its fixed elements through inline casts: their classes first.
#include <heartkit/CAR_QCA_Area.h>
#include <heartkit/Car_GE_WallMotion.h>
#include <shapekit/GE_Cross.h>
#include <heartkit/CAR_CalibManager.h>
#include <heartkit/CAR_GE_Manager.h>
#include <heartkit/Car_GE_Charts.h>
#include <heartkit/Car_GE_Points.h>

#include <corekit/nsModality.h>
#include <foundation/GColor.h>
#include <imagebank/CVARNImage.h>
#include <rastercore/TI_LeftVentricle.h>
#include <rastercore/TI_VesselWalls.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Zone.h>

#include <algorithm>
#include <cmath>

namespace {

// Interaction modes of the cardiac tools.
constexpr int kModeQCADefine = 30;
constexpr int kModeQCAExclude = 32;
constexpr int kModeSystole = 35;
constexpr int kModeDiastole = 36;
constexpr int kModeCalibration = 37;

int WorkingMode() { return IViewerApplication::CurrentWorkingMode(); }

// Both ends count, so the QCA modes are 30, 31 and 32. CanDefineStenosisContour and
// CanEditStenosisContour rest on this range: a contour is defined from outside it and edited from
// inside it.
bool InQCAModes(int mode) { return mode >= kModeQCADefine && mode <= kModeQCAExclude; }

// Rounding of an image point: + 0.5, truncated.
int RoundCoord(double v) { return static_cast<int>(v + 0.5); }

// The grey value is worked out at once because UpdateCardioDisplayStates hands colour and grey
// value to the container separately.
GE_Color NamedColor(const char* name) {
  GE_Color colour(static_cast<unsigned int>(FWK::GAppColor::Get(FWK::GAppColor::Add(name))));
  colour.CalcGrayscale();
  return colour;
}

GE_Color GreyConverted(uint32_t packed) {
  GE_Color colour(packed);
  colour.CalcGrayscale();
  return colour;
}

// The pixels of one frame of the image object, held until the end of the scope. For a
// colour image the frame record holds a pointer to the first sample plane.
class FrameAccess {
 public:
  // With no image or a negative frame nothing is fetched and Pixels() stays null. Pixels() is also
  // null when the image object returns no frame, so callers test it before they read.
  FrameAccess(CVARNImage* image, int frame) : m_image(image), m_frame(frame) {
    if (!m_image || frame < 0) return;
    unsigned char* record = m_image->o_pucGetFrame(frame);
    if (record && !m_image->o_bIsMonochrome()) record = *reinterpret_cast<unsigned char**>(record);
    m_pixels = record;
  }
  ~FrameAccess() {
    // The condition mirrors the constructor's: a frame that was asked for is given back even when
    // no pixels came, and one that was never asked for is not released.
    if (m_image && m_frame >= 0) m_image->ReleaseFrame(m_frame);
  }
  // A copy would release the same frame a second time when it is destroyed.
  FrameAccess(const FrameAccess&) = delete;
  FrameAccess& operator=(const FrameAccess&) = delete;
  unsigned char* Pixels() const { return m_pixels; }

 private:
  CVARNImage* m_image;
  int m_frame;
  unsigned char* m_pixels = nullptr;
};

// The two points of a segment as a list of image pixels.
TI_List SegmentList(const CGSegment& segment) {
  // The list holds x and y in turn, start before end. A segment from (10.4, 20.6) to (30.5, 7.2)
  // gives 10, 21, 31, 7.
  TI_List list;
  list.EndAdd(static_cast<short>(RoundCoord(segment.m_start.x)));
  list.EndAdd(static_cast<short>(RoundCoord(segment.m_start.y)));
  list.EndAdd(static_cast<short>(RoundCoord(segment.m_end.x)));
  list.EndAdd(static_cast<short>(RoundCoord(segment.m_end.y)));
  return list;
}

// Display state and edition flag of a QCA block (stenosis or calibration).
void UpdateQCADisplay(CQCAParam& p, int frame, bool shown) {
  // A block without points keeps its flags as they are. From state 1 on, both flags are set anew
  // at each call.
  if (p.state <= 0) return;
  if (!shown) {
    p.contourDisplay = 0;
    p.calibrationHighlight = 0;
    return;
  }
  // 0 means no contour has been found, 2 that the shown frame is the contour's own, 1 that it is
  // another frame; UpdateCardioGraphics draws 1 dashed. With the contour on frame 12, frame 12
  // gives 2 and frame 13 gives 1.
  p.contourDisplay = p.contourFrame == -1 ? 0 : (p.contourFrame == frame ? 2 : 1);
  p.calibrationHighlight = (p.state == 1 || (p.state == 2 && p.contourFrame == frame)) ? 1 : 0;
}

// Display state (aux1) and edition flag (aux2) of one ventriculography contour; otherMode
// is the interaction mode of the other contour.
void UpdateVGDisplay(int mode, int state, int contourFrame, int& display, int& edition, int frame, int otherMode,
                     int workingMode) {
  // A traced contour (mode 0) is solid on its own frame and dashed on others. A spline contour
  // (mode 1) is solid on any frame unless the other contour's tool is in use. For a systole
  // spline, working mode 35 gives 2 and working mode 36 gives 1.
  if (contourFrame == -1)
    display = 0;
  else if ((mode == 0 && contourFrame == frame) || (mode == 1 && workingMode != otherMode))
    display = 2;
  else
    display = 1;
  // A traced contour can be edited on any frame while its first seeds are being placed (states 1
  // and 2), and after that just on its own frame. A spline can be edited in state 1, whatever the
  // frame.
  if (mode == 0)
    edition = (state == 1 || state == 2 || (state > 2 && contourFrame == frame)) ? 1 : 0;
  else if (mode == 1)
    edition = state == 1 ? 1 : 0;
  else
    edition = 0;
}

}  // namespace

CQCAParam& CViewerImage::GetQCAParam() {
  // The block is made at first use and later emptied in place, not replaced: the graph's cursor
  // bars hold addresses inside it.
  if (!Cardio().qcaParam) Cardio().qcaParam = std::make_unique<CQCAParam>();
  return *Cardio().qcaParam;
}

CQCAParam& CViewerImage::GetCalibrationParam() {
  if (!Cardio().calibrationParam) Cardio().calibrationParam = std::make_unique<CQCAParam>();
  return *Cardio().calibrationParam;
}

CVGParam& CViewerImage::GetVGParam() {
  if (!Cardio().vgParam) Cardio().vgParam = std::make_unique<CVGParam>();
  return *Cardio().vgParam;
}

// The const form makes nothing: an image without an analysis answers from one shared default
// block. A non-const method that calls GetQCAParam() gets the other form, which creates the block.
const CQCAParam& CViewerImage::GetQCAParam() const {
  static const CQCAParam none;
  return CardioOrEmpty().qcaParam ? *CardioOrEmpty().qcaParam : none;
}

const CVGParam& CViewerImage::GetVGParam() const {
  static const CVGParam none;
  return CardioOrEmpty().vgParam ? *CardioOrEmpty().vgParam : none;
}

// Reads the state without creating the block, so that non-const callers such as
// GetCardioGraphManager can ask about a stenosis without allocating one.
int CViewerImage::GetStenosisState() const {
  const CardioState& cardio = CardioOrEmpty();
  return cardio.qcaParam ? cardio.qcaParam->state : 0;
}

// Creates the state even through a const image. Plain queries go through CardioOrEmpty() instead,
// so that an image with no cardiac work does not get one.
CViewerImage::CardioState& CViewerImage::Cardio() const {
  if (!m_cardio) m_cardio = std::make_unique<CardioState>();
  return *m_cardio;
}

const CViewerImage::CardioState& CViewerImage::CardioOrEmpty() const {
  static const CardioState none;
  return m_cardio ? *m_cardio : none;
}

bool CViewerImage::IsQCAActive() const { return CardioOrEmpty().qcaActive != 0; }
bool CViewerImage::IsStenosisAreaShown() const { return CardioOrEmpty().stenosisAreaShown != 0; }
bool CViewerImage::IsVGActive() const { return CardioOrEmpty().vgActive != 0; }
bool CViewerImage::IsWallMotionActive() const { return CardioOrEmpty().wallMotionShown != 0; }
float CViewerImage::GetCatheterWidth() const { return CardioOrEmpty().catheterWidth; }

// GetAllGEManagers asks for this manager, so collecting the managers of an image creates its
// cardiac state as well, whether or not an analysis was started.
boost::shared_ptr<CAR_CalibManager> CViewerImage::GetCalibManager() const {
  if (!Cardio().calibManager) Cardio().calibManager.reset(new CAR_CalibManager());
  return Cardio().calibManager;
}

// ---- activation ----

bool CViewerImage::SetQCAActive(bool on) {
  if (!m_series) return false;
  const int modality = m_series->GetModality();
  // The result is what was really set, not what was asked: switching on for a modality other than
  // CT, MR or XA stores 0 and returns false. Without a series the flag is left as it was.
  Cardio().qcaActive = on && (modality == nsModality::CT || modality == nsModality::MR || modality == nsModality::XA);
  return Cardio().qcaActive != 0;
}

bool CViewerImage::SetStenosisAreaShown(bool on) {
  if (!m_series) return false;
  const int modality = m_series->GetModality();
  Cardio().stenosisAreaShown = on && (modality == nsModality::CT || modality == nsModality::MR || modality == nsModality::XA);
  return Cardio().stenosisAreaShown != 0;
}

bool CViewerImage::SetVGActive(bool on) {
  if (!m_series) return false;
  Cardio().vgActive = on && m_series->IsXASerie();
  return Cardio().vgActive != 0;
}

bool CViewerImage::SetWallMotionActive(bool on) {
  if (m_series) Cardio().wallMotionShown = on && m_series->IsXASerie();
  // The flag is stored first because ComputeEjectionFraction builds the wall sections only when it
  // is set. That call clears the flag again when either volume is missing, which is why the return
  // value is read from the flag afterwards and not from the argument.
  if (Cardio().wallMotionShown) ComputeEjectionFraction(GetVGParam());
  return Cardio().wallMotionShown != 0;
}

// ---- stenosis ----

void CViewerImage::SetStenosisState(int state) { GetQCAParam().state = state; }

bool CViewerImage::HasStenosisPoints() const { return GetQCAParam().state >= 2; }

bool CViewerImage::CanDefineStenosisContour() const { return HasStenosisPoints() && !InQCAModes(WorkingMode()); }

// Editing ends at state 3, while HasStenosisPoints stays true from state 2 upwards.
bool CViewerImage::CanEditStenosisContour() const { return InQCAModes(WorkingMode()) && GetQCAParam().state < 3; }

bool CViewerImage::IsOnStenosisFrame() const {
  return GetQCAParam().state != 0 && GetQCAParam().contourFrame == GetCurrentFrame();
}

bool CViewerImage::IsStenosisShown() const { return GetQCAParam().state == 2 && IsOnStenosisFrame(); }

bool CViewerImage::GetEdgesBoundingRect(TI_Rect& rect) const {
  // One wall is enough to give a rectangle. With both empty, rect is left untouched.
  if (GetQCAParam().wall1.VertexCount() == 0 && GetQCAParam().wall2.VertexCount() == 0) return false;
  GetQCAParam().GetEdgesBoundingRect(rect);
  return true;
}

// -1 stands for no analysis frame: either no stenosis point is set, or the block itself still has
// no contour frame.
int CViewerImage::GetAnalysisFrame() const { return GetQCAParam().state > 0 ? GetQCAParam().contourFrame : -1; }

namespace {
// Whether the image object describes its pixels (rows and columns known).
bool HasPixelDescription(const CVARNImage* image) {
  // The vessel and ventricle searches take these dimensions together with the raw pixels, so they
  // do not start unless both are above zero.
  return image && image->GetUnstrechedImageWidth() > 0 && image->GetUnstrechedImageHeight() > 0;
}
}  // namespace

// Finds the two vessel walls between the block's two points on the frame now shown. It needs both
// points (state 2 or more) and returns false with the block unchanged if the pixels, their
// dimensions or the walls are missing. On success the current frame becomes the contour frame,
// which the centre line, the edits and the display states then rely on.
bool CViewerImage::DetectVesselContours(CQCAParam& params) {
  if (!HasPixelDescription(Image()) || params.state < 2) return false;
  const int frame = GetCurrentFrame();
  FrameAccess pixels(Image(), frame);
  if (!pixels.Pixels()) return false;
  // The search works on a copy, so that a failure leaves the block as it was.
  CQCAParam work(params);
  // The clicked points are kept as fractions; the search takes whole pixels, laid out as x and y
  // of the start, then x and y of the end.
  work.endPoints[0] = RoundCoord(work.startPoint.x);
  work.endPoints[1] = RoundCoord(work.startPoint.y);
  work.endPoints[2] = RoundCoord(work.endPoint.x);
  work.endPoints[3] = RoundCoord(work.endPoint.y);
  work.search.image = pixels.Pixels();
  work.search.width = Image()->GetUnstrechedImageWidth();
  work.search.height = Image()->GetUnstrechedImageHeight();
  work.search.depth = Image()->GetInternalBufferDepth();
  const int modality = m_series ? m_series->GetModality() : -1;
  // Set for CT and MR, clear for other modalities and for an image without a series.
  // EditVesselContour applies the same rule; the two must agree, or an edited wall would be
  // searched under other conditions than the one it was found with.
  work.search.invertPolarity = (modality == nsModality::CT || modality == nsModality::MR) ? 1 : 0;
  const bool found = TI_VesselContours(&work.search);
  // The frame is released with this scope: the block keeps no pointer to it.
  work.search.image = nullptr;
  if (!found) return false;
  work.contourFrame = frame;
  work.contourDisplay = 2;
  work.wall1.Smoothen(2);
  work.wall2.Smoothen(2);
  // The block is overwritten last, after the pixel pointer is cleared and the walls are smoothed,
  // so that the caller receives a finished result.
  params = work;
  return true;
}

void CViewerImage::ComputeVesselCenterline() {
  CQCAParam& p = GetQCAParam();
  // The pixels come from the frame the walls were found on, not from the one now shown, because
  // the user may have moved on since. If a condition fails, the former centre line and profile
  // stay.
  if (p.contourFrame == -1 || !HasPixelDescription(Image())) return;
  FrameAccess pixels(Image(), p.contourFrame);
  if (!pixels.Pixels()) return;
  // The search appends to the list it runs on: a new line starts empty.
  p.centreLine.Reset();
  p.centreLine.Centerline2D(&p.wall1, &p.wall2, pixels.Pixels(), Image()->GetUnstrechedImageWidth(),
                            Image()->GetInternalBufferDepth(), &p.profile, Image()->GetUnstrechedImageHeight());
  p.centreLine.Smoothen(2);
  // The result graph draws the profile's smoothed copy.
  p.profile.Smoothen(2);
}

// A trial run of the centre line on the current frame. It writes to the two spare lists, so the
// analysis's own centre line and profile are not disturbed, and returns the result of the search:
// -1 if the image has no pixel dimensions, 0 if the frame gives no pixels.
int CViewerImage::CheckVesselCenterline() {
  if (!HasPixelDescription(Image())) return -1;
  FrameAccess pixels(Image(), GetCurrentFrame());
  if (!pixels.Pixels()) return 0;
  CQCAParam& p = GetQCAParam();
  p.spareList1.Reset();
  p.spareList2.Reset();
  return p.spareList1.Centerline2D(&p.wall1, &p.wall2, pixels.Pixels(), Image()->GetUnstrechedImageWidth(),
                                   Image()->GetInternalBufferDepth(), &p.spareList2,
                                   Image()->GetUnstrechedImageHeight());
}

void CViewerImage::AnalyzeStenosis() {
  CQCAParam& p = GetQCAParam();
  // An empty centre line is the sign that it must be computed: EditVesselContour empties it after
  // changing a wall, and the next analysis then rebuilds it along with the width profile.
  if (p.centreLine.GetLen() == 0) ComputeVesselCenterline();
  // The narrowing is read on the width profile along the centre line: first and second
  // limit, reference (widest) and stenosis (narrowest), as centre-line indices.
  p.profile.AnalyzeThickness(&p.positions[0], &p.positions[1], &p.positions[3], &p.positions[2]);
  p.ComputeSegments();
  // Must come after the thickness analysis, because it takes the two limits from positions[0] and
  // positions[1].
  ComputeReferenceWalls();
}

void CViewerImage::ComputeReferenceWalls() {
  CQCAParam& p = GetQCAParam();
  // Emptied before any test, so that each early return below leaves no reference walls rather than
  // those of an earlier analysis.
  p.referenceWall1.Reset();
  p.referenceWall2.Reset();
  const int n = p.centreLine.VertexCount();
  // The limits are used as indices into both the centre line and the profile, so the two lists
  // must have the same number of vertices.
  if (p.state != 2 || n == 0 || p.profile.VertexCount() != n || p.wall1.VertexCount() == 0 ||
      p.wall2.VertexCount() == 0)
    return;
  // The healthy vessel through the narrowing: the side contours of the centre line between
  // the two limits, as wide as the vessel at those limits.
  const int i = std::clamp(p.positions[0], 0, n - 1), j = std::clamp(p.positions[1], 0, n - 1);
  // The profile stores squared widths, hence the root; max() keeps a negative value out of it.
  // Stored values of 100 and 49 give widths 10 and 7, whose mean 8.5 is rounded to 9 below.
  const double wi = std::sqrt(std::max(0, static_cast<int>(p.profile.X(i))));
  const double wj = std::sqrt(std::max(0, static_cast<int>(p.profile.X(j))));
  const int width = static_cast<int>((wi + wj) * 0.5 + 0.5);
  TI_List side1, side2;
  // The limits may lie in either order along the line, so they are sorted here. Below a width of 2
  // no side contours are made.
  if (width < 2 || !p.centreLine.SideContours(width, std::min(i, j), std::max(i, j), &side1, &side2)) return;
  if (side1.VertexCount() == 0 || side2.VertexCount() == 0) return;
  // Each side goes with the wall it runs along, and is joined to it at both ends.
  auto distance = [](const TI_List& side, const TI_List& wall) {
    // The search gives an offset into the list of alternating x and y values, so half of it is the
    // vertex number: offset 14 is vertex 7. The middle vertex of the side stands for the whole
    // side, and squared distances are enough for a comparison.
    int offset = 0;
    const short v[2] = {side.X(side.VertexCount() / 2), side.Y(side.VertexCount() / 2)};
    wall.FindNearestVertex(2, v, &offset);
    const int dx = wall.X(offset / 2) - v[0], dy = wall.Y(offset / 2) - v[1];
    return dx * dx + dy * dy;
  };
  if (distance(side1, p.wall1) > distance(side1, p.wall2)) std::swap(side1, side2);
  p.referenceWall1 = side1;
  p.referenceWall1.FixContour(&p.wall1);
  p.referenceWall2 = side2;
  p.referenceWall2.FixContour(&p.wall2);
}

// Moves the walls so that they take in, or leave out, the position in auxPoint, and smooths them
// again. Unlike DetectVesselContours it works on the block itself, not on a copy. Without both
// walls there is nothing to edit and the call does nothing.
void CViewerImage::EditVesselContour(bool include, CQCAParam& params) {
  if (!HasPixelDescription(Image())) return;
  if (params.wall1.VertexCount() == 0 || params.wall2.VertexCount() == 0) return;
  // The walls are searched again on the frame they were found on, whose pixels are held
  // only for this call.
  const int frame = params.contourFrame >= 0 ? params.contourFrame : GetCurrentFrame();
  FrameAccess pixels(Image(), frame);
  if (!pixels.Pixels()) return;
  short position[2] = {static_cast<short>(RoundCoord(params.auxPoint.x)),
                       static_cast<short>(RoundCoord(params.auxPoint.y))};
  params.search.image = pixels.Pixels();
  params.search.width = Image()->GetUnstrechedImageWidth();
  params.search.height = Image()->GetUnstrechedImageHeight();
  params.search.depth = Image()->GetInternalBufferDepth();
  const int modality = m_series ? m_series->GetModality() : -1;
  params.search.invertPolarity = (modality == nsModality::CT || modality == nsModality::MR) ? 1 : 0;
  if (include)
    TI_VesselIncludePos(&params.search, position);
  else
    TI_VesselExcludePos(&params.search, position);
  // The frame is released when this call ends, so the pointer is cleared before the block outlives
  // it.
  params.search.image = nullptr;
  params.wall1.Smoothen(2);
  params.wall2.Smoothen(2);
  // The centre line and the profile belong to the old walls. Emptying them makes AnalyzeStenosis
  // compute them again.
  params.centreLine.Reset();
  params.profile.Reset();
}

float CViewerImage::MeasureCatheterWidth() {
  // Cleared first, so that a measurement that fails leaves 0 (no width known) and not the width of
  // an earlier catheter.
  Cardio().catheterWidth = 0.0f;
  CQCAParam& c = GetCalibrationParam();
  if (c.state < 2 || c.contourFrame < 0 || !HasPixelDescription(Image())) return 0.0f;
  FrameAccess pixels(Image(), c.contourFrame);
  if (!pixels.Pixels()) return 0.0f;
  c.centreLine.Reset();
  // The centre line's median distance to the walls, in chamfer units (two per pixel), is
  // the distance between the walls in pixels.
  const int median = c.centreLine.Centerline2D(&c.wall1, &c.wall2, pixels.Pixels(), Image()->GetUnstrechedImageWidth(),
                                               Image()->GetInternalBufferDepth(), &c.profile,
                                               Image()->GetUnstrechedImageHeight());
  // A median of 14 is 7 pixels from the centre line to each wall, so the catheter is 14 pixels
  // wide and the number can be stored unconverted.
  if (median > 0) Cardio().catheterWidth = static_cast<float>(median);
  return Cardio().catheterWidth;
}

void CViewerImage::SetCalibratedPixelSize(float millimetres) {
  // Written as a negated comparison so that a value that is not a number is refused along with
  // zero and negative ones.
  if (!(millimetres > 0.0f) || !Image()) return;
  Image()->SetPixelSize(millimetres, millimetres);
  if (CParametresImage* state = GetDisplayState()) {
    state->SetPixelSpacing(millimetres);
  }
  // The managers hold a pixel size of their own; without this step their lengths would still be in
  // the former scale.
  if (Presentation())
    for (const auto& manager : {Presentation()->GetMeasureManager(), Presentation()->GetInfoManager()})
      if (manager) manager->SetPixelSize(millimetres, millimetres);
}

// ---- ventriculography ----

bool CViewerImage::HasVGSystolePoints() const { return GetVGParam().systoleState > 0; }
bool CViewerImage::HasVGDiastolePoints() const { return GetVGParam().diastoleState > 0; }
// In mode 0 a contour is traced in the image from its seeds; in mode 1 it is a spline made from
// control points. The systole and diastole modes are independent of each other.
bool CViewerImage::GetVGSystoleMode() const { return GetVGParam().systoleMode == 1; }
bool CViewerImage::GetVGDiastoleMode() const { return GetVGParam().diastoleMode == 1; }
bool CViewerImage::AreVGContoursComplete() const {
  return GetVGParam().IsSystoleComplete() && GetVGParam().IsDiastoleComplete();
}

bool CViewerImage::HasVGSystoleElsewhere() const {
  return GetVGParam().systoleState > 0 && GetVGParam().systoleSeedFrame != GetCurrentFrame();
}

bool CViewerImage::HasVGDiastoleElsewhere() const {
  return GetVGParam().diastoleState > 0 && GetVGParam().diastoleSeedFrame != GetCurrentFrame();
}

bool CViewerImage::IsVGContourInEdition() const {
  // The working mode decides which contour is asked about. A spline is in edition in state 1, a
  // traced contour once its state is above 2; outside the two ventricle tools the answer is false.
  const int mode = WorkingMode();
  const CVGParam& p = GetVGParam();
  if (mode == kModeSystole)
    return (p.systoleMode == 1 && p.systoleState == 1) || (p.systoleMode == 0 && p.systoleState > 2);
  if (mode == kModeDiastole)
    return (p.diastoleMode == 1 && p.diastoleState == 1) || (p.diastoleMode == 0 && p.diastoleState > 2);
  return false;
}

void CViewerImage::SetVGSystoleMode(bool on) {
  CVGParam& p = GetVGParam();
  if (on) {
    // The control points are approximated just on the change from traced to spline. A repeated
    // call with true keeps the points as they are and only refreshes the contour and its volume.
    if (p.systoleMode == 0) p.ApproximateSystole();
    p.UpdateSystolicContour();
    // Set before TraceVGContour, which traces from the seeds unless the mode is 1 and would
    // overwrite the contour just made from the spline.
    p.systoleMode = 1;
    TraceVGContour(p);
  } else {
    // Leaving the spline discards the systole. If the mode is already 0 nothing is reset, so seeds
    // already placed survive a repeated call.
    if (p.systoleMode == 1) p.ResetSystole();
    p.systoleMode = 0;
  }
}

void CViewerImage::SetVGDiastoleMode(bool on) {
  CVGParam& p = GetVGParam();
  if (on) {
    if (p.diastoleMode == 0) p.ApproximateDiastole();
    p.UpdateDiastolicContour();
    p.diastoleMode = 1;
    TraceVGContour(p);
  } else {
    if (p.diastoleMode == 1) p.ResetDiastole();
    p.diastoleMode = 0;
  }
}

// Brings the contour of the active tool up to date, with its frame, its display state and its
// volume, then recomputes the ejection fraction. The choice follows the working mode, not an
// argument: outside the systole and diastole tools no contour changes.
void CViewerImage::TraceVGContour(CVGParam& p) {
  SelectCardioContour();
  p.sectionCount = 0;
  if (!HasPixelDescription(Image())) return;
  const int frame = GetCurrentFrame();
  const int mode = WorkingMode();
  {
    // Held in a scope of its own, so that the frame is given back before the ejection fraction and
    // wall motion, which need no pixels, are computed.
    FrameAccess pixels(Image(), frame);
    int size[2] = {Image()->GetUnstrechedImageWidth(), Image()->GetUnstrechedImageHeight()};
    const int depth = Image()->GetInternalBufferDepth();
    if (mode == kModeSystole) {
      // A spline contour is made from its control points; only a traced one follows the seeds.
      if (p.systoleMode != 1) {
        if (!pixels.Pixels()) return;
        TI_LVTrace(pixels.Pixels(), size, depth, &p.systoleSeeds, &p.systoleContour);
        p.systoleContour.Smoothen(2);
      }
      if (p.systoleSplineFrame == -1) p.systoleSplineFrame = frame;
      p.systoleAux1 = 2;
      // Taken from the final contour, after smoothing for a traced one, so that the volume matches
      // the line that is drawn.
      p.systoleVolume = TI_LVVolume(&p.systoleContour);
    } else if (mode == kModeDiastole) {
      if (p.diastoleMode != 1) {
        if (!pixels.Pixels()) return;
        TI_LVTrace(pixels.Pixels(), size, depth, &p.diastoleSeeds, &p.diastoleContour);
        p.diastoleContour.Smoothen(2);
      }
      p.diastoleSplineFrame = frame;
      p.diastoleAux1 = 2;
      p.diastoleVolume = TI_LVVolume(&p.diastoleContour);
    }
  }
  ComputeEjectionFraction(p);
}

void CViewerImage::ComputeEjectionFraction(CVGParam& p) {
  if (p.systoleVolume > 0.0f && p.diastoleVolume > 0.0f) {
    p.sectionCount = 50;
    // A fraction, not a percentage: a systolic volume of 48 and a diastolic one of 120 give 1 -
    // 0.4 = 0.6. The test above keeps the divisor above zero.
    p.ejectionFraction = 1.0f - p.systoleVolume / p.diastoleVolume;
    if (Cardio().wallMotionShown) {
      TI_LVMovementRadial(&p.systoleContour, &p.diastoleContour, p.sectionCount, &p.systoleSections,
                          &p.diastoleSections, &p.contraction);
      TI_InterpretLVZones(&p.diastoleContour, &p.zones);
    }
  } else {
    // Wall motion compares the two contours, so it is switched off while either volume is missing.
    // The last ejection fraction stays in the block.
    Cardio().wallMotionShown = 0;
  }
}

void CViewerImage::ClearVGSystole() {
  if (HasVGPoints()) GetVGParam().ResetSystole();
  Cardio().wallMotionShown = 0;
  // Forced, because the block may have no points left: an unforced update would return at once and
  // the removed contour would stay on the image.
  UpdateCardioGraphics(true);
}

void CViewerImage::ClearVGDiastole() {
  if (HasVGPoints()) GetVGParam().ResetDiastole();
  Cardio().wallMotionShown = 0;
  UpdateCardioGraphics(true);
}

void CViewerImage::SelectCardioContour() {
  const int mode = WorkingMode();
  // Contour 0 is the systole and 1 the diastole; 2 stands for neither, when another tool is in
  // use.
  GetCardioManager()->SetActiveContour(mode == kModeSystole ? 0 : mode == kModeDiastole ? 1 : 2);
}

bool CViewerImage::HitTestVGContour(POINT point, int& index) {
  index = -1;
  const int mode = WorkingMode();
  if (mode != kModeSystole && mode != kModeDiastole) return false;
  const int definition = mode == kModeSystole ? GetVGParam().systoleMode : GetVGParam().diastoleMode;
  // The mode decides what can be hit. HitTestVGSpline searches the seeds of a traced contour,
  // HitTestVGPoint the control points of a spline.
  if (definition == 0) return HitTestVGSpline(point, index);
  if (definition == 1) return HitTestVGPoint(point, index);
  return false;
}

bool CViewerImage::HitTestVGSpline(POINT point, int& index) {
  const TI_List& seeds = WorkingMode() == kModeDiastole ? GetVGParam().diastoleSeeds : GetVGParam().systoleSeeds;
  return CVGParam::FindListPoint(seeds, point.x, point.y, index, 3);
}

bool CViewerImage::HitTestVGPoint(POINT point, int& index) {
  const bool diastole = WorkingMode() == kModeDiastole;
  const TI_Spline& spline = diastole ? GetVGParam().diastoleSpline : GetVGParam().systoleSpline;
  const int state = diastole ? GetVGParam().diastoleState : GetVGParam().systoleState;
  // The state is tested after the search, so index may have been written although the result is
  // false. Callers must go by the return value.
  return CVGParam::FindSplineVertex(spline, point.x, point.y, index, 5) && state == 1;
}

// ---- graphics ----

boost::shared_ptr<CAR_GE_Manager> CViewerImage::GetCardioManager() {
  if (!Cardio().cardioManager) Cardio().cardioManager.reset(new CAR_GE_Manager());
  return Cardio().cardioManager;
}

boost::shared_ptr<GE_Manager> CViewerImage::GetCardioGraphManager() {
  if (!Cardio().cardioGraphManager) Cardio().cardioGraphManager.reset(new GE_Manager());
  // Filled once: what is chosen here stays until the manager is emptied, as ResetCardioAnalysis
  // does. A stenosis goes before the ventricle when the image has both.
  if (Cardio().cardioGraphManager->GetElementsNumber() == 0) {
    if (GetStenosisState() > 0) {
      CQCAParam& q = GetQCAParam();
      Cardio().cardioGraphManager.reset(new GE_Manager());
      for (int i = 0; i < 2; ++i) Cardio().cardioGraphManager->AddElement(new Car_GE_Graph(nullptr));
      // The four cursor bars follow the narrowing positions of the analysis.
      for (int i = 0; i < 4; ++i) {
        auto* bar = new Car_GE_Bar(nullptr);
        Cardio().cardioGraphManager->AddElement(bar);
        // The bar receives the address of the position, not its value. The QCA block must
        // therefore stay where it is as long as the bar exists.
        bar->SetQCASegmentPos(&q.positions[i]);
      }
      for (int position : {6, 4}) {
        auto* ruler = new Car_GE_Ruler(nullptr);
        ruler->SetOriginalPosition(static_cast<GE_Dir>(position));
        Cardio().cardioGraphManager->AddElement(ruler);
      }
    } else if (HasVGPoints()) {
      auto* chart = new Car_GE_BarChart(nullptr);
      Cardio().cardioGraphManager->AddElement(chart);
      chart->SetSelectedSegment(&GetVGParam().selectedSection);
    }
  }
  return Cardio().cardioGraphManager;
}

boost::shared_ptr<GE_Manager> CViewerImage::GetTextResultManager() {
  if (!Cardio().textResultManager) Cardio().textResultManager.reset(new GE_Manager());
  // The text element is added once there is a stenosis or ventricle point to report; before that
  // the manager is returned empty.
  if (Cardio().textResultManager->GetElementsNumber() == 0 && (GetStenosisState() > 0 || HasVGPoints()))
    Cardio().textResultManager->AddElement(new GE_TextResult(nullptr));
  return Cardio().textResultManager;
}

void CViewerImage::UpdateCardioDisplayStates() {
  const int frame = GetCurrentFrame();
  const int mode = WorkingMode();
  auto manager = GetCardioManager();
  if (GE_Container* container = manager->GetContainer()) {
    // One colour serves the whole container, and it shows whether the contour of the active tool
    // can be changed now or is merely being displayed.
    const GE_Color colour = NamedColor(IsVGContourInEdition() ? "cQCAVGEditionContour" : "cQCAVGAnalyzeContour");
    container->GetProperties()->SetColor(static_cast<unsigned long>(static_cast<unsigned int>(colour)), GE_COLOR_STATIC);
    container->GetProperties()->SetGrayScale(colour.GetGrayscale(), GE_COLOR_STATIC);
  }
  CVGParam& v = GetVGParam();
  if (HasVGPoints()) {
    // Each contour is given the other one's tool as otherMode: a systole spline turns dashed while
    // the diastole tool is in use, and the reverse.
    UpdateVGDisplay(v.systoleMode, v.systoleState, v.systoleSplineFrame, v.systoleAux1, v.systoleAux2, frame,
                    kModeDiastole, mode);
    UpdateVGDisplay(v.diastoleMode, v.diastoleState, v.diastoleSplineFrame, v.diastoleAux1, v.diastoleAux2, frame,
                    kModeSystole, mode);
  }
  UpdateQCADisplay(GetQCAParam(), frame, true);
  // The calibration contour is a working aid: its display flags are cleared as soon as another
  // tool is chosen, while the stenosis keeps its own in any mode.
  UpdateQCADisplay(GetCalibrationParam(), frame, mode == kModeCalibration);
}

void CViewerImage::UpdateCardioGraphics(bool force) {
  // Without force, an image with no cardiac points is left alone. Callers that have just removed
  // points must force the update to have the old elements taken away.
  if (!force && GetStenosisState() <= 0 && !HasVGPoints()) return;
  CQCAParam& q = GetQCAParam();
  CVGParam& v = GetVGParam();
  // Comes before the drawing steps, because the dashed flags below are read from the display
  // states set here.
  UpdateCardioDisplayStates();
  auto manager = GetCardioManager();
  const int mode = WorkingMode();

  // Crosses: the stenosis end points, or the first seeds of a contour being traced.
  TI_3Vec points[2] = {TI_3Vec(static_cast<float>(q.startPoint.x), static_cast<float>(q.startPoint.y), 0, 0),
                       TI_3Vec(static_cast<float>(q.endPoint.x), static_cast<float>(q.endPoint.y), 0, 0)};
  int seedsTaken = 0;
  auto takeSeeds = [&](int definition, int state, const TI_List& seeds) {
    // Seeds are marked while a contour is still being started (mode 0, state 1 or 2). At most two
    // are taken, and they replace the stenosis end points in the array.
    if (definition != 0 || (state != 1 && state != 2)) return;
    seedsTaken = std::min(seeds.VertexCount(), 2);
    for (int i = 0; i < seedsTaken; ++i) points[i] = TI_3Vec(seeds.X(i), seeds.Y(i), 0, 0);
  };
  takeSeeds(v.systoleMode, v.systoleState, v.systoleSeeds);
  takeSeeds(v.diastoleMode, v.diastoleState, v.diastoleSeeds);
  const int count = seedsTaken + (q.state == 1 ? 1 : q.state == 2 ? 2 : 0);
  if (count == 1)
    manager->SetCrosses(&points[0], nullptr);
  else if (count == 2)
    manager->SetCrosses(&points[0], &points[1]);
  else
    manager->SetCrosses(nullptr, nullptr);

  // Stenosis walls and cross-sections.
  if (q.wall1.VertexCount() > 0 && q.wall2.VertexCount() > 0) {
    // Computed again at each update, because the graph's cursor bars hold the addresses of the
    // positions and the cross-sections must match them.
    q.ComputeSegments();
    const bool dashed = q.contourDisplay == 1;
    manager->SetList(1, &q.wall1, dashed);
    manager->SetList(2, &q.wall2, dashed);
    const CGSegment* segments[4] = {&q.stenosisSegment, &q.limitSegment1, &q.limitSegment2, &q.referenceSegment};
    const uint32_t colours[4] = {GetStenosisCenterColor(), GetStenosisLimitColor(), GetStenosisLimitColor(),
                                 GetStenosisReferenceColor()};
    // The two arrays run in parallel and fill lists 3 to 6: 3 is the stenosis, 4 and 5 are the
    // limits, 6 is the reference.
    for (int i = 0; i < 4; ++i) {
      TI_List list = SegmentList(*segments[i]);
      manager->SetList(3 + i, &list, false);
      if (GE_Base* element = manager->GetGEObj(3 + i)) element->SetColor(GreyConverted(colours[i]));
    }
  }

  // Lists 7 and 8: the ventricle contours; the control-point markers follow the spline of
  // the contour being edited.
  bool markersShown = false;
  auto contourList = [&](int index, int definition, int state, int display, TI_Spline& spline, TI_List& contour,
                         int ownMode) {
    // Starts empty and is passed on in every case, so a contour that is neither a spline nor a
    // finished trace (state 4) clears what its list showed before.
    TI_List list;
    bool dashed = false;
    if (definition == 1) {
      spline.CreateList(&list, 1.0f);
      dashed = display == 1;
      if (mode == ownMode) {
        if (Car_GE_Points* markers = manager->GetSplinePoints()) {
          markers->SetPoints(&spline);
          markers->SetActivePoint(v.selectedVertex);
          markersShown = true;
        }
      }
    } else if (definition == 0 && state == 4) {
      list = contour;
      dashed = display == 1;
    }
    manager->SetList(index, &list, dashed);
  };
  contourList(CAR_GE_Manager::kSystoleList, v.systoleMode, v.systoleState, v.systoleAux1, v.systoleSpline,
              v.systoleContour, kModeSystole);
  contourList(CAR_GE_Manager::kDiastoleList, v.diastoleMode, v.diastoleState, v.diastoleAux1, v.diastoleSpline,
              v.diastoleContour, kModeDiastole);
  // No spline belongs to the active tool, so the markers of an earlier edit are taken off.
  if (!markersShown)
    if (Car_GE_Points* markers = manager->GetSplinePoints()) markers->SetPoints(nullptr);

  // Stenosis area.
  if (Cardio().stenosisAreaShown) {
    manager->SetStenosisArea(&q.wall1, &q.wall2, &q.referenceWall1, &q.referenceWall2);
  } else {
    // Empty lists, not null pointers, are what clears the area here. When it is shown, the
    // reference walls come from ComputeReferenceWalls and may themselves be empty.
    TI_List empty[4];
    manager->SetStenosisArea(&empty[0], &empty[1], &empty[2], &empty[3]);
  }

  // Wall motion.
  if (Cardio().wallMotionShown)
    manager->SetWallMotionLists(&v.systoleSections, &v.diastoleSections);
  else
    manager->SetWallMotionLists(nullptr, nullptr);
  // The bar chart holds the address of this same field, so the section selected there and the one
  // highlighted on the image are one value.
  manager->SetWallMotionHighlight(v.selectedSection);
}

void CViewerImage::ResetCardioAnalysis() {
  // Emptied in place and not released, so that references and addresses into the block stay valid.
  // The calibration block, the catheter width and the activation flags are not touched.
  if (Cardio().qcaParam && Cardio().qcaParam->state > 0) Cardio().qcaParam->Reset();
  if (Cardio().vgParam && HasVGPoints()) Cardio().vgParam->Reset();
  GetCardioManager()->Reset();
  if (!Cardio().cardioGraphManager) Cardio().cardioGraphManager.reset(new GE_Manager());
  // An empty manager is what makes GetCardioGraphManager fill it again, so the next analysis gets
  // new graphs; the text results work the same way.
  Cardio().cardioGraphManager->Reset();
  if (!Cardio().textResultManager) Cardio().textResultManager.reset(new GE_Manager());
  Cardio().textResultManager->Reset();
}

// ---- what the cardiac result windows read ----

namespace {

std::shared_ptr<GE_Manager> ShareCardioManager(const boost::shared_ptr<GE_Manager>& manager) {
  if (!manager) return nullptr;
  // Joins the two kinds of shared pointer. The deleter never deletes the manager: it holds a boost
  // reference and drops it when the last std copy goes, so the boost count alone decides the
  // manager's lifetime.
  return std::shared_ptr<GE_Manager>(manager.get(), [keep = manager](GE_Manager*) mutable { keep.reset(); });
}

// The image's analysis as the result windows see it; owns the graph and text result
// objects they fill.
class ViewerImageCardioResult : public ICardioResultImage {
 public:
  explicit ViewerImageCardioResult(CViewerImage& image) : m_image(image) {}

  bool IsAvailable() const override { return m_image.IsAvailable(); }
  // Needs the presentation, the image object and the finished load together. An image object can
  // exist before its file is loaded.
  bool HasLoadedPresentation() const override {
    return m_image.GetPresentation() && m_image.GetImageObject() && m_image.IsLoaded();
  }
  bool GetPatientData(CardioPatientData& data) const override {
    const CVARNImage* object = m_image.GetImageObject();
    // On false, data is left as the caller passed it.
    if (!object || !m_image.IsLoaded()) return false;
    data.size = object->GetPatientsSize();
    data.weight = object->GetPatientsWeight();
    data.bodySurface = object->GetBodySurface();
    return true;
  }
  float GetPixelSpacing() const override {
    const CParametresImage* state = m_image.GetDisplayState();
    // 0 means the spacing cannot be given because the image has no presentation.
    return state ? state->GetPixelSpacing() : 0.0f;
  }
  bool IsWallMotionActive() const override { return m_image.IsWallMotionActive(); }
  CQCAParam& GetQCAParam() override { return m_image.GetQCAParam(); }
  CVGParam& GetVGParam() override { return m_image.GetVGParam(); }
  CQCAGraph& GetQCAGraph() override { return *m_qcaGraph; }
  CVGGraph& GetVGGraph() override { return *m_vgGraph; }
  CTextResult& GetTextResult() override { return *m_text; }
  void ComputeVesselCenterline() override { m_image.ComputeVesselCenterline(); }
  std::shared_ptr<GE_Manager> GetCardioGraphManager() override {
    return ShareCardioManager(m_image.GetCardioGraphManager());
  }
  std::shared_ptr<GE_Manager> GetTextResultManager() override {
    return ShareCardioManager(m_image.GetTextResultManager());
  }

 private:
  // A plain reference: the image owns this object through its cardiac state, so the object must
  // not be used once the image is gone.
  CViewerImage& m_image;
  std::shared_ptr<CQCAGraph> m_qcaGraph = MakeQCAGraph();
  std::shared_ptr<CVGGraph> m_vgGraph = MakeVGGraph();
  std::shared_ptr<CTextResult> m_text = MakeTextResult();
};

}  // namespace

ICardioResultImage* CViewerImage::GetCardioResult() {
  // Made once and kept, so that all result windows of the image fill and read the same graphs and
  // text. The returned pointer stays owned by the image.
  if (!Cardio().cardioResult) Cardio().cardioResult = std::make_shared<ViewerImageCardioResult>(*this);
  return Cardio().cardioResult.get();
}
