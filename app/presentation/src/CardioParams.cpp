/*
 * Keeps the working state of the vessel and ventricle analyses and the three stenosis colours that
 * the vessel graph draws with. The vessel block owns its lists and hands their addresses to a
 * search record, so that record must be rewired after each copy; ComputeSegments then turns
 * positions on the centre line into segments between the walls. The ventricle block runs the same
 * operations for systole and diastole through a bundle of references to one phase's members. Seeds
 * and spline vertices go in first, and the contour is rebuilt from the spline on request. The
 * colours are process-wide and hold defaults until a colour file is loaded.
 */
#include <presentation/CardioParams.h>

#include <domkit/CGXML.h>
#include <foundation/GColor.h>
#include <persistkit/AppColorXMLSerializer.h>
#include <rastercore/TI_LeftVentricle.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

// ---- QCA ----

CQCAParam::CQCAParam() {
  // The wiring stays valid through later resets, because Reset empties the lists in place and
  // their addresses do not change.
  WireSearch();
  Reset();
}

// Written by hand because search holds pointers into its own block. A new member has to be added
// here and in the assignment operator.
CQCAParam::CQCAParam(const CQCAParam& other)
    : state(other.state),
      startPoint(other.startPoint),
      endPoint(other.endPoint),
      auxPoint(other.auxPoint),
      wall1(other.wall1),
      wall2(other.wall2),
      searchList1(other.searchList1),
      searchList2(other.searchList2),
      searchList3(other.searchList3),
      searchList4(other.searchList4),
      spareList1(other.spareList1),
      spareList2(other.spareList2),
      profile(other.profile),
      centreLine(other.centreLine),
      referenceWall1(other.referenceWall1),
      referenceWall2(other.referenceWall2),
      stenosisSegment(other.stenosisSegment),
      limitSegment1(other.limitSegment1),
      limitSegment2(other.limitSegment2),
      referenceSegment(other.referenceSegment),
      contourFrame(other.contourFrame),
      contourDisplay(other.contourDisplay),
      calibrationHighlight(other.calibrationHighlight),
      search(other.search) {
  std::copy(std::begin(other.endPoints), std::end(other.endPoints), endPoints);
  std::copy(std::begin(other.positions), std::end(other.positions), positions);
  // The copied record still points at the lists of other. Without this call a search would work on
  // the source's data, or on freed memory once the source is gone.
  WireSearch();
}

CQCAParam& CQCAParam::operator=(const CQCAParam& other) {
  if (this == &other) return *this;
  state = other.state;
  startPoint = other.startPoint;
  endPoint = other.endPoint;
  auxPoint = other.auxPoint;
  std::copy(std::begin(other.endPoints), std::end(other.endPoints), endPoints);
  wall1 = other.wall1;
  wall2 = other.wall2;
  searchList1 = other.searchList1;
  searchList2 = other.searchList2;
  searchList3 = other.searchList3;
  searchList4 = other.searchList4;
  spareList1 = other.spareList1;
  spareList2 = other.spareList2;
  profile = other.profile;
  centreLine = other.centreLine;
  referenceWall1 = other.referenceWall1;
  referenceWall2 = other.referenceWall2;
  std::copy(std::begin(other.positions), std::end(other.positions), positions);
  stenosisSegment = other.stenosisSegment;
  limitSegment1 = other.limitSegment1;
  limitSegment2 = other.limitSegment2;
  referenceSegment = other.referenceSegment;
  contourFrame = other.contourFrame;
  contourDisplay = other.contourDisplay;
  calibrationHighlight = other.calibrationHighlight;
  search = other.search;
  // Must follow the assignment of search, which has just overwritten this block's own pointers.
  WireSearch();
  return *this;
}

CQCAParam::~CQCAParam() = default;

// Points the search record at this block's members. The record owns nothing, so what is written
// through it appears directly in endPoints, the walls and the search lists.
void CQCAParam::WireSearch() {
  // The record's point array is this block's four integers (the same bytes, read unsigned).
  search.endPoints = reinterpret_cast<unsigned int*>(endPoints);
  search.walls[0] = &wall1;
  search.walls[1] = &wall2;
  // The numbering crosses over: lists 3 and 4 are the exclusion disks, lists 1 and 2 the
  // landmarks.
  search.exclusionDisks[0] = &searchList3;
  search.exclusionDisks[1] = &searchList4;
  search.landmarks[0] = &searchList1;
  search.landmarks[1] = &searchList2;
}

// Clears the points, lists, segments and display state for a new measurement. The positions,
// auxPoint, the spare lists and the reference walls are left as they are.
void CQCAParam::Reset() {
  state = 0;
  startPoint = CG2DPoint(0, 0);
  endPoint = CG2DPoint(0, 0);
  std::fill(std::begin(endPoints), std::end(endPoints), 0);
  for (TI_List* list : {&wall1, &wall2, &searchList1, &searchList2, &searchList3, &searchList4}) {
    list->Reset();
    *list = TI_List();
  }
  stenosisSegment.Reset();
  limitSegment1.Reset();
  limitSegment2.Reset();
  referenceSegment.Reset();
  // -1 stands for no frame, since 0 can be a real frame index.
  contourFrame = -1;
  contourDisplay = 0;
  calibrationHighlight = 0;
  profile.Reset();
  profile = TI_List();
  centreLine.Reset();
  centreLine = TI_List();
}

// Rebuilds the four segments across the vessel from the positions on the centre line. Run it again
// when positions, walls or centre line change, as the segments are stored results.
int CQCAParam::ComputeSegments() {
  // Entry k belongs to positions[k]: limits at 0 and 1, reference at 2, stenosis at 3.
  CGSegment* targets[4] = {&limitSegment1, &limitSegment2, &referenceSegment, &stenosisSegment};
  const int count = centreLine.VertexCount();
  for (int k = 3; k >= 0; --k) {
    const int p = positions[k];
    CGSegment& target = *targets[k];
    // The cross-section needs a point of the centre line and a point on each wall.
    if (p < 0 || p >= count || wall1.VertexCount() == 0 || wall2.VertexCount() == 0) {
      // Clears the old segment, so that an invalid position does not leave a stale line behind.
      // With an empty centre line count is 0 and all four end here.
      target.Reset();
      continue;
    }
    float first[2] = {0, 0};
    float second[2] = {0, 0};
    centreLine.GetXSection(p, &wall1, &wall2, first, second);
    const CGSegment section(CG2DPoint(first[0], first[1]), CG2DPoint(second[0], second[1]));
    // Two ends and the colour are taken over; other state of the target is left alone.
    target.m_start = section.m_start;
    target.m_end = section.m_end;
    target.m_color = section.m_color;
  }
  return 0;
}

// Spans the first and last vertices of the walls, not the whole outline, so a bulge between the
// ends may lie outside. Ends (10, 40) and (60, 20) give left 10, top 20, width 50, height 20.
void CQCAParam::GetEdgesBoundingRect(TI_Rect& rect) const {
  std::vector<std::pair<int, int>> ends;
  for (const TI_List* wall : {&wall1, &wall2}) {
    const int n = wall->VertexCount();
    if (n == 0) continue;
    ends.emplace_back(wall->X(0), wall->Y(0));
    ends.emplace_back(wall->X(n - 1), wall->Y(n - 1));
  }
  if (ends.empty()) {
    // With both walls empty there is no first point to start from, so the caller gets a default
    // rectangle.
    rect = TI_Rect();
    return;
  }
  int left = ends[0].first, right = ends[0].first, top = ends[0].second, bottom = ends[0].second;
  for (const auto& [x, y] : ends) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  rect = TI_Rect(left, top, right - left, bottom - top);
}

// ---- ventriculography ----

struct CVGParam::Phase {
  // The members are references, so writes through a Phase land in the CVGParam itself, even
  // through a const Phase. It must not outlive that object.
  int32_t& state;
  int32_t& mode;
  TI_Spline& spline;
  TI_List& seeds;
  TI_List& contour;
  int32_t& splineFrame;
  int32_t& seedFrame;
  int32_t& aux1;
  int32_t& aux2;
  float& volume;
};

CVGParam::Phase CVGParam::Systole() {
  // The initialisers go by position and must follow the member order of Phase. Several neighbours
  // share a type, so a swap of two would compile without complaint.
  return {systoleState,     systoleMode,     systoleSpline, systoleSeeds, systoleContour,
          systoleSplineFrame, systoleSeedFrame, systoleAux1,  systoleAux2,  systoleVolume};
}

CVGParam::Phase CVGParam::Diastole() {
  return {diastoleState,      diastoleMode,      diastoleSpline, diastoleSeeds, diastoleContour,
          diastoleSplineFrame, diastoleSeedFrame, diastoleAux1,  diastoleAux2,  diastoleVolume};
}

CVGParam::CVGParam() { Reset(); }

CVGParam::~CVGParam() = default;

void CVGParam::Reset() {
  // The phases are reset first because ResetPhase sets the mode to 0; the value 2 given below has
  // to come after it.
  ResetDiastole();
  ResetSystole();
  systoleSections.Reset();
  diastoleSections.Reset();
  contraction.Reset();
  sectionCount = 0;
  selectedSection = -1;
  ejectionFraction = 0.0f;
  // Mode 2 matches neither case in IsComplete, so a fresh block counts as incomplete in both
  // phases.
  systoleMode = 2;
  diastoleMode = 2;
  selectedVertex = -1;
}

void CVGParam::ResetPhase(const Phase& phase) {
  phase.state = 0;
  phase.seeds.Reset();
  phase.contour.Reset();
  phase.spline.Reset();
  // A negative value cannot be mistaken for a measured volume.
  phase.volume = -1.0f;
  phase.aux1 = 0;
  phase.aux2 = 0;
  // The ejection fraction depends on both phases, so resetting either one makes it void.
  ejectionFraction = 0.0f;
  phase.mode = 0;
  phase.splineFrame = -1;
  phase.seedFrame = -1;
}

void CVGParam::ResetSystole() { ResetPhase(Systole()); }
void CVGParam::ResetDiastole() { ResetPhase(Diastole()); }

// Seeds are stored flat as x, y, x, y in shorts, so coordinates must fit into 16 bits. The frame
// of the latest point replaces the earlier one.
void CVGParam::AddSystolicSeedPoint(int x, int y, int frame) {
  systoleSeeds.EndAdd(static_cast<short>(x));
  systoleSeeds.EndAdd(static_cast<short>(y));
  systoleSeedFrame = frame;
}

void CVGParam::AddDiastolicSeedPoint(int x, int y, int frame) {
  diastoleSeeds.EndAdd(static_cast<short>(x));
  diastoleSeeds.EndAdd(static_cast<short>(y));
  diastoleSeedFrame = frame;
}

// The offset counts list entries, not points, as FindListPoint returns it. It must be even, or the
// x and y of later points would change places.
bool CVGParam::RemoveSeedPoint(int offset, TI_List& seeds) {
  // Only a whole pair inside the list is removed.
  if (offset >= 0 && offset + 2 <= seeds.GetLen()) seeds.Remove(offset, 2);
  return false;
}

// Finds the first point, not the nearest, inside a square of the given tolerance. The result is an
// offset into the flat list, ready for RemoveSeedPoint.
bool CVGParam::FindListPoint(const TI_List& seeds, int x, int y, int& offset, int tolerance) {
  offset = -1;
  const int points = seeds.VertexCount();
  if (points < 4) return false;
  // The first three points cannot be picked, which is why fewer than four points mean no result.
  // Point 3 gives offset 6.
  for (int i = 3; i < points; ++i)
    if (std::abs(seeds.X(i) - x) <= tolerance && std::abs(seeds.Y(i) - y) <= tolerance) {
      offset = 2 * i;
      return true;
    }
  return false;
}

void CVGParam::AddVertex(const Phase& phase, int x, int y, int frame) {
  // The first vertex ties the spline to its frame; vertices added later do not change it.
  if (phase.splineFrame == -1) phase.splineFrame = frame;
  phase.spline.AddVertex(static_cast<float>(x), static_cast<float>(y), 0.0f);
  if (phase.spline.GetNVertices() > 1) {
    // The sort measures along the curve, which needs the spline's lengths of now.
    phase.spline.Update();
    TI_LVSort(&phase.spline);
  }
}

void CVGParam::AddSystolicVertex(int x, int y, int frame) { AddVertex(Systole(), x, y, frame); }
void CVGParam::AddDiastolicVertex(int x, int y, int frame) { AddVertex(Diastole(), x, y, frame); }

// The list is made from the spline's current state, so Update has to run first. Adding or moving a
// vertex does not rebuild the contour, so call this afterwards.
void CVGParam::UpdateContour(const Phase& phase) {
  phase.spline.Update();
  phase.spline.CreateList(&phase.contour, 1.0f);
}

void CVGParam::UpdateSystolicContour() { UpdateContour(Systole()); }
void CVGParam::UpdateDiastolicContour() { UpdateContour(Diastole()); }

void CVGParam::RemoveVertex(const Phase& phase, int i) {
  phase.spline.RemoveVertex(i);
  // Vertices after i move down by one, so a kept index could name the wrong one. Both phases share
  // this selection.
  selectedVertex = -1;
  UpdateContour(phase);
}

void CVGParam::RemoveSystolicVertex(int i) { RemoveVertex(Systole(), i); }
void CVGParam::RemoveDiastolicVertex(int i) { RemoveVertex(Diastole(), i); }

bool CVGParam::FindSplineVertex(const TI_Spline& spline, int x, int y, int& index, int tolerance) {
  index = -1;
  for (int i = 0; i < spline.GetNVertices(); ++i) {
    const float* vertex = spline.GetVertex(i);
    if (std::abs(vertex[0] - static_cast<float>(x)) <= static_cast<float>(tolerance) &&
        std::abs(vertex[1] - static_cast<float>(y)) <= static_cast<float>(tolerance)) {
      index = i;
      return true;
    }
  }
  return false;
}

// Writes straight into the spline's vertex and returns true just when the position changed, so a
// caller can skip the contour rebuild otherwise.
bool CVGParam::MoveSplineVertex(TI_Spline& spline, int i, int x, int y) {
  if (i < 0 || i >= spline.GetNVertices()) return false;
  float* vertex = spline.GetVertex(i);
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  if (vertex[0] == fx && vertex[1] == fy) return false;
  vertex[0] = fx;
  vertex[1] = fy;
  return true;
}

// Turns a finished contour into an editable spline. From state 3 on the spline is fitted to the
// contour and the state drops to 1; below that there is no contour to fit, and the phase starts
// empty.
void CVGParam::Approximate(const Phase& phase) {
  if (phase.state >= 3) {
    phase.spline.Approximate(&phase.contour, 12);
    phase.state = 1;
  } else {
    ResetPhase(phase);
  }
  // Set after both branches because ResetPhase puts the mode back to 0.
  phase.mode = 1;
}

void CVGParam::ApproximateSystole() { Approximate(Systole()); }
void CVGParam::ApproximateDiastole() { Approximate(Diastole()); }

// The meaning of state depends on the mode. In mode 1, state 1 with three vertices is complete and
// with two is not; in mode 0 the state must reach 3 and the vertices do not matter.
bool CVGParam::IsComplete(int32_t mode, int32_t state, const TI_Spline& spline) {
  return (mode == 1 && state > 0 && spline.GetNVertices() > 2) || (mode == 0 && state > 2);
}

bool CVGParam::IsSystoleComplete() const { return IsComplete(systoleMode, systoleState, systoleSpline); }
bool CVGParam::IsDiastoleComplete() const { return IsComplete(diastoleMode, diastoleState, diastoleSpline); }

// ---- stenosis colours ----

namespace {
// The shipped colour file's values until a file is read.
std::atomic<uint32_t> g_centerColor{0x000000FFu};
// Colours are laid out as COLORREF, 0x00BBGGRR, so the defaults are red for the centre, green for
// the reference and a light blue for the limits. Each value is atomic by itself, but a reader may
// see one new and one old colour during a load.
std::atomic<uint32_t> g_referenceColor{0x0000FF00u};
std::atomic<uint32_t> g_limitColor{0x00FF8000u};
}  // namespace

uint32_t GetStenosisCenterColor() { return g_centerColor.load(); }
uint32_t GetStenosisReferenceColor() { return g_referenceColor.load(); }
uint32_t GetStenosisLimitColor() { return g_limitColor.load(); }

// Takes the stenosis colours from the cardio group of a colour file. If the file, its root or the
// Colors node is missing, the current colours stay in force.
void LoadQCAStenosisColors(const std::string& appColorsPath) {
  const std::string group = FWK::GColor::GetColorGrpChar(FWK::COLOR_GRP_CARDIO);
  XML::CGXML document;
  if (!document.Load(appColorsPath.c_str())) return;
  xercesc::DOMNode* root = document.GetRootNode("root");
  if (root == nullptr) return;
  xercesc::DOMNode* colors = XML::CGXML::GetFirstSubNode(root, "Colors");
  if (colors == nullptr) return;
  std::vector<FWK::GColor> records;
  FWKS::AppColorXMLSerializer serializer(records);
  serializer.DeSerializeGroupe(colors, group);
  for (const FWK::GColor& color : records) {
    // A name absent from the file leaves its colour unchanged, and with duplicate names the last
    // record wins.
    if (color.m_name == "cStenosisCenterSegment") g_centerColor = color.m_value;
    if (color.m_name == "cStenosisReferenceSegment") g_referenceColor = color.m_value;
    if (color.m_name == "cStenosisLimitSegments") g_limitColor = color.m_value;
  }
}

// Right and bottom lie one past the area, as GDI expects: origin (10, 20) with size 30 by 40 gives
// right 40 and bottom 60. Returns the same rectangle, so the call can be used inside an
// expression.
RECT& SetRectFromOriginAndSize(RECT& rect, int x, int y, int width, int height) {
  rect.left = x;
  rect.top = y;
  rect.right = x + width;
  rect.bottom = y + height;
  return rect;
}
