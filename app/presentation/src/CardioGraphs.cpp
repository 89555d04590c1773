// The cardiac result graphs drawn with GDI: transform, grid and axes, curves, bars, the
// stenosis marks of the vessel profile and the zone labels of the contraction chart.
#include <presentation/CardioGraphs.h>

#include <presentation/CardioParams.h>

#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Stands for "no transform yet": Reset and a failed SetRect store it in graphToDevice.
TI_Mat ZeroMatrix() { return TI_Mat(0.0f); }

// Points are row vectors, so the matrix stands on the right. The cast cuts towards zero instead of
// rounding: 10.9 becomes 10 and -0.5 becomes 0.
POINT ToDevice(const TI_2Vec& p, const TI_Mat& m) {
  const TI_2Vec d = p * m;
  return POINT{static_cast<LONG>(d.x), static_cast<LONG>(d.y)};
}

// Flips the three colour bytes and clears the top one, so the result stays a plain RGB COLORREF:
// 0x4080FF gives 0xBF7F00.
COLORREF Complement(COLORREF c) { return ~c & 0xFFFFFF; }

// Selects a pen for the scope of the object.
class PenScope {
 public:
  PenScope(CDC* dc, int style, int width, COLORREF colour) : m_dc(dc), m_pen(style, width, colour) {
    m_old = m_dc->SelectObject(&m_pen);
  }
  // Runs before m_pen is destroyed, so the pen is out of the device context when its GDI handle is
  // deleted.
  ~PenScope() { m_dc->SelectObject(m_old); }
  // A copy would own the same selection and put the old pen back twice.
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;

 private:
  CDC* m_dc;
  CPen m_pen;
  CPen* m_old;
};

// The box of value v at index i, normalised (left <= right, top <= bottom).
RECT BarBox(int i, int v, const TI_Mat& m) {
  // The box spans from the value to zero on either side of the base line: 5 covers 0 to 5, -3
  // covers -3 to 0, and 0 gives a box without height.
  const POINT a = ToDevice(TI_2Vec(static_cast<float>(i), static_cast<float>(std::max(v, 0))), m);
  const POINT b = ToDevice(TI_2Vec(static_cast<float>(i + 1), static_cast<float>(std::min(v, 0))), m);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Guards g_contourModeQuery, which is shared by all CQCAGraph objects.
std::mutex g_queryMutex;
std::function<bool()> g_contourModeQuery;

bool InContourMode() {
  std::function<bool()> query;
  {
    // The query is copied under the lock and called after it is released. std::mutex is not
    // recursive, so a query that itself calls SetContourModeQuery would otherwise deadlock.
    std::lock_guard<std::mutex> lock(g_queryMutex);
    query = g_contourModeQuery;
  }
  return query && query();
}

// One label per triplet of zone marks, in the order of the triplets. CVGGraph::Draw caps its loop
// at 5 to stay inside this array.
const char* const kZoneLabels[5] = {"A.B.", "A.A.", "API.", "I.A.", "I.B."};

}  // namespace

// ---- CGraph -------------------------------------------------------------------------

CGraph::CGraph() { CGraph::Reset(); }

CGraph::~CGraph() = default;

// Puts the graph in a state where it cannot draw: dc is null and the transform is zero. SetData, a
// successful SetRect and a device context are needed before Draw shows data.
void CGraph::Reset() {
  graphToDevice = ZeroMatrix();
  deviceToGraph = ZeroMatrix();
  axisColour = 0;
  curveColour1 = 0;
  curveColour2 = 255;
  xAxisStart = xAxisEnd = yAxisStart = yAxisEnd = TI_2Vec(0.0f, 0.0f);
  gridOn = 0;
  gridDivisionsX = gridDivisionsY = 0;
  step = 1;
  dataIsFloat = false;
  dc = nullptr;
  invertOn = 0;
  invertColour = 0;
  penWidth = 1;
  data.Reset();
  data = TI_List();
  invertCurve = false;
  title = "";
}

// The mouse handlers return true when the event changed the graph's selection, drag or marker
// state. The base graph has nothing to select.
bool CGraph::OnLButtonDown(int, int) { return false; }
bool CGraph::OnLButtonUp(int, int) { return false; }
bool CGraph::OnMouseMove(int, int) { return false; }

// Stores the list without measuring it. Axes and transform still belong to the former data until
// SetRect runs. The step is the count of numbers per sample, 2 for two interleaved series.
void CGraph::SetData(const TI_List& list, int stepValue, bool isFloat) {
  data = list;
  step = stepValue;
  dataIsFloat = isFloat;
}

// Fits the data into the rectangle and sets axes and both matrices. Ten shorts from 5 to 48 with
// step 1 in a 240 by 100 rectangle at the origin give xMax 12, yMin 0, yMax 50, sx 20 and sy -2.
// Value 48 then lands at y = 100 - 96 = 4 and zero at y = 100.
bool CGraph::SetRect(const RECT& rect) {
  if (step <= 0) return false;
  int n = 0;
  float minimum = 0.0f, maximum = 0.0f;
  if (dataIsFloat) {
    const int count = data.GetFLen();
    const float* f = data.GetFVec();
    if (count <= 0 || !f) return false;
    n = count / step;
    // The limits start crossed so that the first ordinary value replaces both. The scan covers all
    // interleaved numbers, which puts every series on one common scale. A NaN fails both
    // comparisons and is passed over.
    minimum = 16777215.0f;
    maximum = -16777215.0f;
    for (int i = 0; i < count; ++i) {
      minimum = std::min(minimum, f[i]);
      maximum = std::max(maximum, f[i]);
    }
  } else {
    const int count = data.GetLen();
    if (count <= 0) return false;
    const short* s = data.GetFirst();
    n = count / step;
    int lo = 32767, hi = -32767;
    for (int i = 0; i < count; ++i) {
      lo = std::min(lo, static_cast<int>(s[i]));
      hi = std::max(hi, static_cast<int>(s[i]));
    }
    minimum = static_cast<float>(lo);
    maximum = static_cast<float>(hi);
  }
  // Flat data, such as a list of equal values, has no range to scale and is refused. Written as a
  // negated test, it also refuses limits that are still crossed. The axes and deviceToGraph keep
  // their former values here.
  if (!(maximum > minimum)) {
    graphToDevice = ZeroMatrix();
    return false;
  }
  // Two spare units are left to the right of the samples and above the maximum. With zero or the
  // minimum as lower end, yMax - yMin is above 2, so the divisions below cannot meet a zero.
  const float xMax = static_cast<float>(n + 2);
  const float yMin = std::min(minimum, 0.0f);
  const float yMax = maximum + 2.0f;
  SetAxes(TI_2Vec(0.0f, xMax), TI_2Vec(yMin, yMax));
  const float sx = static_cast<float>(rect.right - rect.left) / xMax;
  // Negative because graph y grows upwards and device y downwards.
  const float sy = -static_cast<float>(rect.bottom - rect.top) / (yMax - yMin);
  TI_Mat m(sx, sy, 1.0f);
  // The shift puts yMax exactly on rect.top: yMax * sy + top - sy * yMax = top.
  m.SetTranslation(static_cast<float>(rect.left), static_cast<float>(rect.top) - sy * yMax, 0.0f);
  graphToDevice = m;
  // The way back from pixels to graph units, which CQCAGraph::OnMouseMove needs to drag a marker.
  deviceToGraph = m.Inv();
  return true;
}

// Each argument is a range (from, to), not a point. The x axis lies on y = 0 and the y axis on x =
// 0, so they meet at the graph's origin.
void CGraph::SetAxes(const TI_2Vec& xRange, const TI_2Vec& yRange) {
  xAxisStart = TI_2Vec(xRange.x, 0.0f);
  xAxisEnd = TI_2Vec(xRange.y, 0.0f);
  yAxisStart = TI_2Vec(0.0f, yRange.x);
  yAxisEnd = TI_2Vec(0.0f, yRange.y);
}

// Changes just the one colour that equals invertColour, so that a line does not vanish into it:
// with invertOn set and invertColour 0, black becomes 0xFFFFFF and red stays red.
COLORREF CGraph::MapColour(COLORREF c) const { return invertOn && c == invertColour ? Complement(c) : c; }

void CGraph::DrawLine(CDC* dc, const TI_2Vec& p1, const TI_2Vec& p2, const TI_Mat& matrix, COLORREF colour, int style,
                      int width, bool arrows) {
  if (!dc) return;
  const POINT a = ToDevice(p1, matrix), b = ToDevice(p2, matrix);
  PenScope pen(dc, style, width, colour);
  dc->MoveTo(a);
  dc->LineTo(b);
  // Still inside the pen's scope, so the arrows take the line's pen. They sit 10 pixels inside the
  // line when p1 is its lower end on the screen, as it is for the markers.
  if (arrows) {
    DrawDoubleArrow(dc, a.x, a.y + 10);
    DrawDoubleArrow(dc, b.x, b.y - 10);
  }
}

// Draws a horizontal arrow with two heads, reaching 12 pixels to each side of (x, y), with
// whatever pen is currently selected in dc.
void CGraph::DrawDoubleArrow(CDC* dc, int x, int y) {
  if (!dc) return;
  const int segments[5][4] = {{x - 12, y, x - 7, y - 5},
                              {x - 12, y, x - 7, y + 5},
                              {x - 9, y, x + 10, y},
                              {x + 12, y, x + 7, y - 5},
                              {x + 12, y, x + 7, y + 5}};
  for (const auto& s : segments) {
    dc->MoveTo(s[0], s[1]);
    dc->LineTo(s[2], s[3]);
  }
}

// Draws one of several interleaved float series; a list without floats draws nothing. The series
// number counts from 1: with step 2, sample 3 of series 2 is f[3 * 2 + 2 - 1] = f[7].
void CGraph::DrawCurve(CDC* dc, const TI_List* list, int step, int series, const TI_Mat& matrix, int width,
                       COLORREF colour) {
  if (!dc || !list || step <= 0 || series <= 0 || !list->GetFVec()) return;
  // Integer division drops an incomplete last sample, so the index in the loop below stays within
  // the list.
  const int n = list->GetFLen() / step;
  if (n < 1 || series > step) return;
  const float* f = list->GetFVec();
  std::vector<POINT> points;
  points.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    points.push_back(ToDevice(TI_2Vec(static_cast<float>(i), f[i * step + series - 1]), matrix));
  PenScope pen(dc, PS_SOLID, width, colour);
  // Polyline needs at least two points, so one sample takes its own path.
  if (n == 1) {
    // A single sample: a dot of the pen's width.
    dc->MoveTo(points[0]);
    dc->LineTo(points[0].x + 1, points[0].y);
    return;
  }
  dc->Polyline(points.data(), n);
}

void CGraph::DrawBars(CDC* dc, const TI_List* list, const TI_Mat& matrix, int width, COLORREF outlineColour, bool fill,
                      COLORREF fillColour) {
  if (!dc || !list) return;
  const short* v = list->GetFirst();
  CBrush brush(fillColour);
  PenScope pen(dc, PS_SOLID, width, outlineColour);
  for (int i = 0; i < list->GetLen(); ++i) {
    const RECT box = BarBox(i, v[i], matrix);
    if (fill) {
      // FillRect leaves out the right and bottom edges. For a box from 10 to 30 the fill covers 11
      // to 29, which leaves a one-pixel outline visible on both sides.
      RECT inner{box.left + 1, box.top + 1, box.right, box.bottom};
      // A value of 0 gives a flat box: there is nothing to fill, but its outline still shows as a
      // line on the base.
      if (inner.right > inner.left && inner.bottom > inner.top) dc->FillRect(&inner, &brush);
    }
    dc->MoveTo(box.left, box.top);
    dc->LineTo(box.right, box.top);
    dc->LineTo(box.right, box.bottom);
    dc->LineTo(box.left, box.bottom);
    dc->LineTo(box.left, box.top);
  }
}

// Paints one bar again in a highlight colour, over what DrawBars left. An index of -1, meaning no
// selection, falls out at the range check.
void CGraph::DrawBar(CDC* dc, const TI_List* list, const TI_Mat& matrix, int index, COLORREF colour) {
  if (!dc || !list || index < 0 || index >= list->GetLen()) return;
  const int v = list->GetFirst()[index];
  const POINT a = ToDevice(TI_2Vec(static_cast<float>(index), static_cast<float>(v)), matrix);
  const POINT b = ToDevice(TI_2Vec(static_cast<float>(index + 1), 0.0f), matrix);
  // From one pixel inside the value's corner towards the base line.
  RECT r{std::min(a.x + 1, b.x), std::min(a.y + 1, b.y), std::max(a.x + 1, b.x), std::max(a.y + 1, b.y)};
  if (r.right <= r.left || r.bottom <= r.top) return;
  CBrush brush(colour);
  dc->FillRect(&r, &brush);
}

void CGraph::DrawGridAndAxes(CDC* dc, const TI_Mat& matrix, COLORREF colour, int width) const {
  if (!dc) return;
  if (gridOn && gridDivisionsX > 0 && gridDivisionsY > 0) {
    const int xStep = static_cast<int>((xAxisEnd.x - xAxisStart.x) / static_cast<float>(gridDivisionsX));
    const int yStep = static_cast<int>((yAxisEnd.y - yAxisStart.y) / static_cast<float>(gridDivisionsY));
    const float xLength = static_cast<float>(gridDivisionsX * xStep);
    const float yLength = static_cast<float>(gridDivisionsY * yStep);
    // With more divisions than units the step becomes 0, and the loops below would never advance.
    if (xStep > 0 && yStep > 0) {
      // Both y loops start at zero and move outwards, so a grid line falls on the base line
      // whatever the axis limits are.
      if (yAxisStart.y < 0.0f)
        for (float y = 0.0f; y >= yAxisStart.y; y -= static_cast<float>(yStep))
          DrawLine(dc, TI_2Vec(0.0f, y), TI_2Vec(xLength, y), matrix, 0x606460, PS_SOLID, penWidth, false);
      if (yAxisEnd.y > 0.0f)
        for (float y = 0.0f; y < yAxisEnd.y; y += static_cast<float>(yStep))
          DrawLine(dc, TI_2Vec(0.0f, y), TI_2Vec(xLength, y), matrix, 0x606460, PS_SOLID, penWidth, false);
      for (float x = 0.0f; x <= xAxisEnd.x; x += static_cast<float>(xStep))
        DrawLine(dc, TI_2Vec(x, 0.0f), TI_2Vec(x, yLength), matrix, 0x606460, PS_SOLID, penWidth, false);
    }
  }
  // The axes come after the grid and are one pixel wider, so they stay visible on top of it.
  DrawLine(dc, xAxisStart, xAxisEnd, matrix, MapColour(colour), PS_SOLID, width + 1, false);
  DrawLine(dc, yAxisStart, yAxisEnd, matrix, MapColour(colour), PS_SOLID, width + 1, false);
}

// Copies data, axes, grid and colours on top of a Reset. Transform, device context, pen width and
// inversion settings stay at their defaults, so a copy needs its own dc and SetRect before
// drawing.
void CGraph::CopyBase(const CGraph& other) {
  Reset();
  axisColour = other.axisColour;
  curveColour1 = other.curveColour1;
  curveColour2 = other.curveColour2;
  xAxisStart = other.xAxisStart;
  xAxisEnd = other.xAxisEnd;
  yAxisStart = other.yAxisStart;
  yAxisEnd = other.yAxisEnd;
  gridOn = other.gridOn;
  gridDivisionsX = other.gridDivisionsX;
  gridDivisionsY = other.gridDivisionsY;
  data = other.data;
  step = other.step;
  dataIsFloat = other.dataIsFloat;
  title = other.title;
}

// ---- CQCAGraph ----------------------------------------------------------------------

CQCAGraph::CQCAGraph() { CQCAGraph::Reset(); }

CQCAGraph::~CQCAGraph() = default;

void CQCAGraph::Reset() {
  // The base goes first because it also sets the two curve colours, which are replaced below.
  CGraph::Reset();
  selectedMarker = -1;
  // -1 means no drag, 0 means that selectedMarker follows the mouse.
  dragState = -1;
  for (auto& m : markers) m[0] = m[1] = TI_2Vec(0.0f, 0.0f);
  curveColour1 = 0x808080;
  curveColour2 = 0x4080FF;
}

// The query is shared by all vessel graphs, not held per object. An empty function counts as "not
// in contour mode".
void CQCAGraph::SetContourModeQuery(std::function<bool()> query) {
  std::lock_guard<std::mutex> lock(g_queryMutex);
  g_contourModeQuery = std::move(query);
}

void CQCAGraph::Draw() {
  if (!dc) return;
  DrawGridAndAxes(dc, graphToDevice, axisColour, penWidth);
  // The second series is drawn first, so the first one lies on top where they cross.
  DrawCurve(dc, &data, step, 2, graphToDevice, penWidth, MapColour(curveColour2));
  DrawCurve(dc, &data, step, 1, graphToDevice, penWidth,
            invertCurve ? Complement(invertColour) : MapColour(curveColour1));
  if (!title.IsEmpty()) {
    // The text's lower left corner is placed at the top end of the y axis, so the title stands
    // above the plot. Mode, colour and alignment are put back because the context is not the
    // graph's own.
    const POINT top = ToDevice(yAxisEnd, graphToDevice);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(axisColour);
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
    dc->TextOut(top.x, top.y, title);
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
  }
  // In contour mode the curves and title remain but the four markers are left out.
  if (InContourMode()) return;
  const COLORREF centre = invertCurve ? Complement(invertColour) : GetStenosisCenterColor();
  // The order must match markers and SetMarkerPositions: the two limits, the reference, then the
  // stenosis.
  const COLORREF colours[4] = {GetStenosisLimitColor(), GetStenosisLimitColor(), GetStenosisReferenceColor(), centre};
  const int styles[4] = {PS_DOT, PS_DOT, PS_SOLID, PS_SOLID};
  for (int i = 0; i < 4; ++i)
    DrawLine(dc, markers[i][0], markers[i][1], graphToDevice, colours[i], styles[i], 2 * penWidth, i == selectedMarker);
}

// The caller owns the new graph. It starts without a selection or a drag; the markers are copied
// after CopyBase because that begins with a Reset.
CGraph* CQCAGraph::Clone() const {
  auto* copy = new CQCAGraph;
  copy->CopyBase(*this);
  for (int i = 0; i < 4; ++i) {
    copy->markers[i][0] = markers[i][0];
    copy->markers[i][1] = markers[i][1];
  }
  return copy;
}

// Places the four markers from indexes into the point list. Call it after SetRect, since the line
// height comes from yAxisEnd.
void CQCAGraph::SetMarkerPositions(int limit1, int limit2, int reference, int stenosis) {
  if (step <= 0) return;
  const int floats = data.GetFVec() ? data.GetFLen() : 0;
  const int pairs = data.GetLen() / 2;
  int k = 1;
  // k is the number of samples per step between points when the float curve is denser than the
  // point list. With 202 floats (101 samples) and 26 points, k = (101 - 26) / 25 + 1 = 4, so index
  // 10 lands at x = 40. The test for more than one pair avoids a division by zero.
  if (floats > 0 && pairs > 1) k = (floats / 2 - pairs) / (pairs - 1) + 1;
  if (floats / step < stenosis) return;
  const int positions[4] = {limit1, limit2, reference, stenosis};
  for (int i = 0; i < 4; ++i) {
    const float x = static_cast<float>(positions[i] * k);
    markers[i][0] = TI_2Vec(x, 0.0f);
    markers[i][1] = TI_2Vec(x, yAxisEnd.y);
  }
}

int CQCAGraph::HitMarker(int x, int y) const {
  for (int i = 0; i < 4; ++i) {
    const POINT b = ToDevice(markers[i][0], graphToDevice);
    const POINT t = ToDevice(markers[i][1], graphToDevice);
    const int top = std::min(b.y, t.y), bottom = std::max(b.y, t.y);
    // A marker is caught 10 pixels to either side: at x = 50 it takes 40 to 59. Where two overlap,
    // the lower index wins.
    if (x >= b.x - 10 && x < b.x + 10 && y >= top && y < bottom) return i;
  }
  return -1;
}

// A press on a marker starts a drag; a press elsewhere, or during a drag, is refused.
bool CQCAGraph::OnLButtonDown(int x, int y) {
  if (dragState != -1) return false;
  const int hit = HitMarker(x, y);
  if (hit < 0) return false;
  selectedMarker = hit;
  dragState = 0;
  return true;
}

bool CQCAGraph::OnLButtonUp(int, int) {
  if (dragState == 0) {
    selectedMarker = -1;
    dragState = -1;
    return true;
  }
  dragState = -1;
  return false;
}

bool CQCAGraph::OnMouseMove(int x, int y) {
  if (dragState == 0 && selectedMarker >= 0) {
    // Just x is used, because the markers are vertical lines. Both ends get the same value, and a
    // purely vertical mouse move therefore reports no change.
    const float gx = (TI_2Vec(static_cast<float>(x), static_cast<float>(y)) * deviceToGraph).x;
    if (gx == markers[selectedMarker][0].x) return false;
    markers[selectedMarker][0].x = gx;
    markers[selectedMarker][1].x = gx;
    return true;
  }
  // Without a drag, moving the mouse selects the marker under it, which Draw then shows with
  // arrows.
  const int hit = HitMarker(x, y);
  if (hit == selectedMarker) return false;
  selectedMarker = hit;
  return true;
}

// ---- CVGGraph -----------------------------------------------------------------------

CVGGraph::CVGGraph() = default;

CVGGraph::~CVGGraph() = default;

void CVGGraph::Draw() {
  if (!dc) return;
  DrawBars(dc, &data, graphToDevice, penWidth, 0x646464, true, 0x787878);
  // selectedBar is -1 when the mouse is over no bar; DrawBar then does nothing.
  DrawBar(dc, &data, graphToDevice, selectedBar, 255);
  // Counts complete triplets, so leftover marks at the end are ignored.
  const int triplets = std::min(zoneMarks.GetLen() / 3, 5);
  if (triplets > 0) {
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(axisColour);
    const UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_BOTTOM);
    const short* z = zoneMarks.GetFirst();
    for (int k = 0; k < triplets; ++k) {
      // The first mark of a triplet is a position in thousandths of the bar count: 250 with 100
      // bars gives x = 25.
      const float x = static_cast<float>(z[3 * k]) * static_cast<float>(data.GetLen()) / 1000.0f;
      const POINT at = ToDevice(TI_2Vec(x, 0.0f), graphToDevice);
      dc->TextOut(at.x, at.y, kZoneLabels[k], static_cast<int>(strlen(kZoneLabels[k])));
    }
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
  }
  // Drawn last here, so that the bars do not cover the axes.
  DrawGridAndAxes(dc, graphToDevice, axisColour, penWidth);
}

CGraph* CVGGraph::Clone() const {
  auto* copy = new CVGGraph;
  copy->CopyFrom(*this);
  return copy;
}

void CVGGraph::CopyFrom(const CVGGraph& other) {
  // CopyBase resets the target before it reads the source, so a self-copy would wipe the data.
  if (&other == this) return;
  CopyBase(other);
  zoneMarks = other.zoneMarks;
}

// Edges do not count as hits, so a bar of value 0, which has no height, cannot be selected.
int CVGGraph::HitBar(int x, int y) const {
  const short* v = data.GetFirst();
  for (int i = 0; i < data.GetLen(); ++i) {
    const RECT box = BarBox(i, v[i], graphToDevice);
    if (x > box.left && x < box.right && y > box.top && y < box.bottom) return i;
  }
  return -1;
}

bool CVGGraph::OnMouseMove(int x, int y) {
  const int hit = HitBar(x, y);
  if (hit == selectedBar) return false;
  selectedBar = hit;
  return true;
}

// A press selects just as hovering does, so the bar is also found when no move came before it.
bool CVGGraph::OnLButtonDown(int x, int y) { return OnMouseMove(x, y); }

bool CVGGraph::OnLButtonUp(int, int) { return false; }
