/*
 * Draws a numbered reference line and leaves out inactive lines that crowd those already seen.
 * Draw compares each line with a record shared by all lines of the process, by screen distance for
 * parallel lines and by angle for the others, so the result depends on the drawing order.
 * ResetThinning clears that record. A line is active while its source image is the current one;
 * freezing, which Clone does to its copy, fixes that answer.
 */
#include <viewer/VWR_GE_RefLine.h>

#include <foundation/AppColorsViews.h>
#include <foundation/GColor.h>
#include <win32/cnumbers.h>

#include <cmath>
#include <cstring>

namespace {

// The last drawn line of the process, against which the next one is thinned out. Until a
// line (an active line) has been drawn there is nothing to be close to, so the first line
// of a pass is drawn wherever it lies.
struct ThinningState {
  TI_3Vec lastPosition;
  TI_3Vec lastActivePosition;
  float lastAngle = 0.0f;
  float lastActiveAngle = 0.0f;
  bool hasLast = false;
  bool hasLastActive = false;
};
ThinningState g_thinning;

// The distance stays squared to spare a root, so limits compared with it must be squared too:
// offsets of 3 and 4 give 25. Depth is ignored.
float ScreenDistance2(const TI_3Vec& a, const TI_3Vec& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

float AngleGap(float a, float b) {
  float d = std::fabs(a - b);
  if (d > 6.283f) d -= 6.283f;
  return d;
}

// Halves go up for negative values as well: 2.5 gives 3 and -1.5 gives -1, where a plain cast
// would cut toward zero.
int RoundHalfUp(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

}  // namespace

void VWR_GE_RefLine::ResetThinning() { g_thinning = ThinningState(); }

VWR_GE_RefLine::VWR_GE_RefLine()
    : GE_Line(nullptr, GE_MODE_LINE),
      m_parallel(nullptr),
      m_sourceImage(nullptr),
      m_currentImageSlot(nullptr),
      m_number(0),
      m_bFrozenActive(false) {}

VWR_GE_RefLine::VWR_GE_RefLine(const VWR_GE_RefLine& other) = default;
VWR_GE_RefLine& VWR_GE_RefLine::operator=(const VWR_GE_RefLine& other) = default;
VWR_GE_RefLine::~VWR_GE_RefLine() = default;

bool VWR_GE_RefLine::IsKindOf(const char* name) const {
  return (name != nullptr && std::strcmp(name, "VWR_GE_RefLine") == 0) || GE_Line::IsKindOf(name);
}

const char* VWR_GE_RefLine::GClassName() const { return "VWR_GE_RefLine"; }

// Point 1 is set to the middle by hand; Draw takes points 0 and 2 as the ends.
void VWR_GE_RefLine::SetEnds(const TI_3Vec& start, const TI_3Vec& end) {
  InitStatic(end, start);
  SetImageCoords(1, (start + end) * 0.5f);
}

// The slot is a pointer to the current image's pointer, so the answer follows a change of image
// without updating the line. An empty slot never matches, not even a line without a source.
bool VWR_GE_RefLine::IsSourceCurrent() const {
  return m_currentImageSlot != nullptr && *m_currentImageSlot != nullptr && *m_currentImageSlot == m_sourceImage;
}

bool VWR_GE_RefLine::IsActiveLine() const { return IsFrozen() ? m_bFrozenActive : IsSourceCurrent(); }

void VWR_GE_RefLine::Freeze(bool frozen) {
  GE_Line::Freeze(frozen);
  // Recorded at the moment of freezing, since IsActiveLine stops looking at the slot from then on.
  if (frozen) m_bFrozenActive = IsSourceCurrent();
}

GE_Base* VWR_GE_RefLine::Clone() const {
  auto* clone = new VWR_GE_RefLine(*this);
  clone->Freeze(true);
  return clone;
}

// An active line is always drawn. An inactive one must keep the minimum gap both from the last
// recorded line and from the last active one, otherwise the answer is false.
bool VWR_GE_RefLine::Draw(FWK::IGraphics* graphics) {
  const bool active = IsActiveLine();
  const bool parallel = m_parallel != nullptr && *m_parallel;
  if (parallel) {
    const TI_3Vec p = GetScreenCoords(0);
    if (active) {
      g_thinning.lastActivePosition = p;
      g_thinning.hasLastActive = true;
    }
    if (!g_thinning.hasLast || ScreenDistance2(p, g_thinning.lastPosition) >= kMinDistance2) {
      g_thinning.lastPosition = p;
      g_thinning.hasLast = true;
      if (!active && g_thinning.hasLastActive && ScreenDistance2(p, g_thinning.lastActivePosition) < kMinDistance2)
        return false;
    } else if (!active) {
      return false;
    }
  } else {
    const TI_3Vec d = GetImageCoords(0) - GetImageCoords(2);
    const float a = std::atan2(d.y, d.x);
    if (active) {
      g_thinning.lastActiveAngle = a;
      g_thinning.hasLastActive = true;
    }
    if (!g_thinning.hasLast || AngleGap(a, g_thinning.lastAngle) >= kMinAngle) {
      g_thinning.lastAngle = a;
      g_thinning.hasLast = true;
      if (!active && g_thinning.hasLastActive && AngleGap(a, g_thinning.lastActiveAngle) < kMinAngle) return false;
    } else if (!active) {
      return false;
    }
  }
  // Without graphics the call still answers whether the line would be drawn, and still updates the
  // thinning record.
  if (graphics == nullptr) return true;

  GE_Color color(FWK::GAppColor::Get(active ? FWK::AppColors::cSelectedSlices : FWK::AppColors::cPrincipalSlices));
  color.CalcGrayscale();
  const TI_3Vec s = GetScreenCoords(0);
  const TI_3Vec e = GetScreenCoords(2);
  // Parallel lines carry the number at their middle, others at four fifths of the way: from (0, 0)
  // to (100, 0) that is (80, 0), and (86, 6) after the offset.
  TI_3Vec label = parallel ? (s + e) * 0.5f : s * 0.2f + e * 0.8f;
  label = label + TI_3Vec(6.0f, 6.0f, 0.0f, 0.0f);

  char text[16];
  KxSnprintfC(text, sizeof text, "%d", m_number);
  FWK::GFont font = GetTextFont(true);
  font.SetColor(color);
  font.SetGrayscale(color.GetGrayscale());
  graphics->DrawText(text, RoundHalfUp(label.x), RoundHalfUp(label.y), 0, &font);

  FWK::GPen pen = GetPen(true);
  pen.SetColor(color);
  pen.SetGrayscale(color.GetGrayscale());
  graphics->DrawLine(RoundHalfUp(s.x), RoundHalfUp(s.y), RoundHalfUp(e.x), RoundHalfUp(e.y), &pen);
  return true;
}
