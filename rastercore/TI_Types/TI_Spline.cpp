// Hermite spline curve through user-drawn vertices.
#include <rastercore/TI_Spline.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <rastercore/TI_List.h>
#include <rastercore/TI_Mat.h>
#include <win32/cnumbers.h>
#include <win32/diagnostics.h>

TI_Spline::TI_Spline()
    : vertexCapacity(0), vertices(nullptr), lengthCapacity(0), sampleLengths(nullptr), segmentLengths(nullptr),
      length(0.0f), vertexCount(0), curVertex(0), closed(false), normal() {}

// Only the vertices and settings are copied. The length tables are rebuilt by Update, and
// curVertex starts again at 0.
TI_Spline::TI_Spline(const TI_Spline& other) : TI_Spline() {
  if (other.vertices) {
    vertexCapacity = other.vertexCapacity;
    vertices = new float[3 * vertexCapacity];
    std::memcpy(vertices, other.vertices, sizeof(float) * 3 * other.vertexCount);
    vertexCount = other.vertexCount;
  }
  closed = other.closed;
  normal = other.normal;
  Update();
}

TI_Spline::~TI_Spline() { FreeArrays(); }

void TI_Spline::FreeArrays() {
  delete[] vertices;
  delete[] sampleLengths;
  delete[] segmentLengths;
  vertices = nullptr;
  sampleLengths = nullptr;
  segmentLengths = nullptr;
}

TI_Spline& TI_Spline::operator=(const TI_Spline& other) {
  if (this == &other) return *this;
  if (!other.vertices) {
    // Nothing to share: this curve becomes an empty copy of the other's settings.
    FreeArrays();
    vertexCapacity = lengthCapacity = 0;
    length = other.length;
    vertexCount = 0;
    curVertex = 0;
    closed = other.closed;
    normal = other.normal;
    TI_ID::operator=(other);
    return *this;
  }
  // The vertex array is replaced at once, but the length tables stay allocated, because Update
  // reuses them and enlarges them only when the new vertex count needs it.
  delete[] vertices;
  vertexCount = other.vertexCount;
  vertexCapacity = 4 * vertexCount + 4;
  vertices = new float[3 * vertexCapacity];
  std::memcpy(vertices, other.vertices, sizeof(float) * 3 * vertexCount);
  TI_ID::operator=(other);
  closed = other.closed;
  normal = other.normal;
  curVertex = 0;
  Update();
  return *this;
}

TI_ISpline* TI_Spline::Clone() { return new TI_Spline(*this); }

// Frees the arrays and zeroes the capacities with them, so that the next AddVertex and Update
// allocate again. The closed flag and the normal survive.
void TI_Spline::Reset() {
  FreeArrays();
  vertexCapacity = lengthCapacity = 0;
  vertexCount = 0;
  curVertex = 0;
  length = 0.0f;
}

void TI_Spline::AddVertex(const float* xyz) {
  const int n = vertexCount;
  // Grows while one slot is still free: the capacity goes from 0 to 4 on the first vertex and to
  // 16 when the fourth is added. The length tables aren't touched here, so Update has to run after
  // the last vertex is added and before the curve is evaluated by a parameter over its whole
  // length.
  if (n + 1 >= vertexCapacity) {
    const int capacity = 4 * n + 4;
    float* grown = new float[3 * capacity];
    if (n > 0) std::memcpy(grown, vertices, sizeof(float) * 3 * n);
    delete[] vertices;
    vertices = grown;
    vertexCapacity = capacity;
  }
  vertices[3 * n] = xyz[0];
  vertices[3 * n + 1] = xyz[1];
  vertices[3 * n + 2] = xyz[2];
  vertexCount = n + 1;
}

void TI_Spline::AddVertex(float x, float y, float z) {
  const float v[3] = {x, y, z};
  AddVertex(v);
}

void TI_Spline::RemoveVertex(int i) {
  if (i < 0 || i >= vertexCount) return;
  // The ranges overlap, hence memmove; removing the last vertex moves nothing. As with adding, the
  // length tables are left for the caller to refresh through Update.
  std::memmove(vertices + 3 * i, vertices + 3 * (i + 1), sizeof(float) * 3 * (vertexCount - i - 1));
  --vertexCount;
  if (curVertex >= vertexCount) curVertex = vertexCount > 0 ? vertexCount - 1 : 0;
}

void TI_Spline::Transform(const TI_Mat& m) {
  for (int i = 0; i < vertexCount; ++i) TI_Mul(vertices + 3 * i, m);
  Update();
}

void TI_Spline::Debug() const {
  KxPrintfC("TI_Spline = %p, vertices = %p, lengths = %p, nvertices = %d\n", static_cast<const void*>(this),
              static_cast<const void*>(vertices), static_cast<const void*>(segmentLengths), vertexCount);
}

// ---- segments -----------------------------------------------------------------------

const float* TI_Spline::Vertex(int j) const {
  // Lets a segment ask for neighbours beyond either end. With five vertices, a closed curve maps
  // -1 to 3 and 5 to 1, while an open one maps them to 0 and 4.
  const int n = vertexCount;
  if (closed && n > 1) {
    // The first vertex is repeated as the last: the curve has period n - 1.
    while (j < 0) j += n - 1;
    while (j > n - 1) j -= n - 1;
  } else {
    if (j < 0) j = 0;
    if (j > n - 1) j = n - 1;
  }
  return vertices + 3 * j;
}

// Delivers the end points and end tangents of segment i. Each tangent takes its direction from the
// vertices on either side of its point and its length from the chord P1 to P2. With P0 = (0,0), P1
// = (4,0) and P2 = (4,3), T1 starts as (2,1.5), of length 2.5, and is stretched to the chord
// length 3, giving (2.4,1.8).
void TI_Spline::SegmentFrame(int i, TI_3Vec* p1, TI_3Vec* p2, TI_3Vec* t1, TI_3Vec* t2, bool* degenerate) const {
  if (i < 0) i = 0;
  if (i > vertexCount - 1) i = vertexCount - 1;
  const float* v0 = Vertex(i - 1);
  const float* v1 = Vertex(i);
  const float* v2 = Vertex(i + 1);
  const float* v3 = Vertex(i + 2);
  const TI_3Vec P0(v0[0], v0[1], v0[2], 0.0f), P1(v1[0], v1[1], v1[2], 0.0f);
  const TI_3Vec P2(v2[0], v2[1], v2[2], 0.0f), P3(v3[0], v3[1], v3[2], 0.0f);
  TI_3Vec T1 = (P2 - P0) * 0.5f, T2 = (P3 - P1) * 0.5f;
  // The flags must be taken before the rescaling below, which would hide how short the raw tangent
  // was.
  degenerate[0] = TI_Abs2(T1) < 1e-5f;
  degenerate[1] = TI_Abs2(T2) < 1e-5f;
  const float L = TI_Abs(P2 - P1);
  // A zero tangent has no direction and stays zero instead of being normalized.
  if (TI_Abs2(T1) > 0.0f) {
    T1.Normalize();
    T1 *= L;
  }
  if (TI_Abs2(T2) > 0.0f) {
    T2.Normalize();
    T2 *= L;
  }
  *p1 = P1;
  *p2 = P2;
  *t1 = T1;
  *t2 = T2;
}

// Evaluates the cubic Hermite form on one segment: t = 0 gives P1 and t = 1 gives P2, since the
// other three weights vanish there. If an end tangent is degenerate, the whole segment collapses
// to a single point, P1 when the first one is and otherwise P2.
TI_3Vec TI_Spline::GetValue(int i, float t) const {
  if (vertexCount == 0) return TI_3Vec();
  TI_3Vec P1, P2, T1, T2;
  bool degenerate[2];
  SegmentFrame(i, &P1, &P2, &T1, &T2, degenerate);
  if (degenerate[0]) return P1;
  if (degenerate[1]) return P2;
  const float t2 = t * t, t3 = t2 * t;
  const float h00 = 1.0f - 3.0f * t2 + 2.0f * t3;
  const float h01 = 3.0f * t2 - 2.0f * t3;
  const float h10 = t * (t - 1.0f) * (t - 1.0f);
  const float h11 = t2 * (t - 1.0f);
  TI_3Vec r = h00 * P1 + h01 * P2 + h10 * T1 + h11 * T2;
  r.w = 0.0f;
  return r;
}

TI_3Vec TI_Spline::GetTangent(int i, float t) const {
  if (vertexCount == 0) return TI_3Vec();
  TI_3Vec P1, P2, T1, T2;
  bool degenerate[2];
  SegmentFrame(i, &P1, &P2, &T1, &T2, degenerate);
  // The derivative with respect to t of the polynomial in GetValue. It isn't normalized, and the
  // degenerate flags play no part here.
  TI_3Vec r = (6.0f * t * (t - 1.0f)) * (P1 - P2) + ((3.0f * t - 1.0f) * (t - 1.0f)) * T1 +
              ((3.0f * t - 2.0f) * t) * T2;
  r.w = 0.0f;
  return r;
}

// ---- length tables --------------------------------------------------------------------

void TI_Spline::Update() {
  // Measures the curve by chords between two samples per segment, at t = 0.495 and 0.995. The
  // running sum goes into sampleLengths, which fills 2n - 1 entries including the leading 0, and
  // its value at the end of segment i goes into segmentLengths[i]. Anything that moves a vertex
  // must call this again, or lookups by length use the old shape.
  const int n = vertexCount;
  if (n == 0 || !vertices) return;
  if (n >= lengthCapacity) {
    lengthCapacity = 4 * n + 4;
    delete[] sampleLengths;
    delete[] segmentLengths;
    sampleLengths = new float[2 * lengthCapacity - 1];
    segmentLengths = new float[lengthCapacity - 1];
  }
  TI_3Vec prev(vertices[0], vertices[1], vertices[2], 0.0f);
  sampleLengths[0] = 0.0f;
  float sum = 0.0f;
  int e = 1;
  for (int i = 0; i <= n - 2; ++i) {
    for (float t : {0.495f, 0.995f}) {
      const TI_3Vec p = GetValue(i, t);
      sum += TI_Abs(p - prev);
      sampleLengths[e++] = sum;
      prev = p;
    }
    segmentLengths[i] = sum;
  }
  length = sum;
}

// Turns a length s along the curve into a segment, which is returned, and its local t. Entry pair
// k, k + 1 of sampleLengths covers half a segment, so the segment is k / 2 and odd k is the second
// half. With entries 0, 1, 2, 3, 4 and s = 2.5, k is 2 and f is 0.5, giving segment 1 at t = 0.25.
int TI_Spline::Lookup(float s, float* t, bool fromValue) const {
  const int last = 2 * vertexCount - 2;
  const float* e = sampleLengths;
  int lo = 0, hi = last;
  // Bisection stops once the bracket is at most two entries wide; the linear scan below finishes
  // the job, so more than two steps there get reported.
  while (hi > 2 && lo < hi - 2) {
    const int mid = (lo + hi) / 2;
    if (e[mid] > s)
      hi = mid;
    else
      lo = mid;
  }
  int steps = 0;
  bool left = false;
  while (s > e[lo]) {
    if (lo == last) {
      left = true;
      break;
    }
    ++lo;
    ++steps;
  }
  const int k = lo > 0 ? lo - 1 : 0;
  if (fromValue) {
    // GetValue clamps u before it calls, so running past the table's end is reported for that
    // caller only.
    if (left || steps > 2) KxDiagnosticAt(KxLevel::Error, "BUG!!!\n");
    if (steps > 2) KxDiagnosticAt(KxLevel::Error, "uh?!\n");
  } else if (steps > 2) {
    KxDiagnosticAt(KxLevel::Error, "uh?!\n");
    KxDiagnosticAt(KxLevel::Error, "c = %d, imin=%d, imax=%d, nvertices=%d, i=%d\n", steps, lo, hi, vertexCount, k);
  }
  const float span = e[k + 1] - e[k];
  // Coincident samples make a span of zero; f = 0 then avoids the division.
  const float f = span > 0.0f ? (s - e[k]) / span : 0.0f;
  *t = (f + static_cast<float>(k % 2)) / 2.0f;
  return k / 2;
}

// Takes u as a fraction of the total length, from 0 to 1, not of the vertex count. It also moves
// curVertex to the segment hit, which GetNearestVertex relies on.
TI_3Vec TI_Spline::GetValue(float u) {
  if (vertexCount == 0) return TI_3Vec();
  if (vertexCount == 1 || !sampleLengths) return TI_3Vec(vertices[0], vertices[1], vertices[2], 0.0f);
  if (!(u >= 0.0f)) u = 0.0f;  // not a number counts as the start
  if (u > 1.0f) u = 1.0f;
  float t;
  const int segment = Lookup(u * length, &t, true);
  curVertex = segment;
  return GetValue(segment, t);
}

TI_3Vec TI_Spline::GetTangent(float u) {
  if (vertexCount < 2 || !sampleLengths) return TI_3Vec();
  // Only NaN is replaced here. Values outside 0 to 1 are not clamped and carry on from the first
  // or last half segment. curVertex stays as it is.
  if (std::isnan(u)) u = 0.0f;
  float t;
  const int segment = Lookup(u * length, &t, false);
  return GetTangent(segment, t);
}

int TI_Spline::GetInterval(float u) const {
  const float s = u * length;
  for (int i = 0; i < vertexCount - 1; ++i) {
    // segmentLengths is cumulative, so the first entry not below s names the segment; a length
    // exactly on a boundary belongs to the earlier one.
    if (s <= segmentLengths[i]) return i;
  }
  return vertexCount > 1 ? vertexCount - 2 : 0;
}

TI_3Vec TI_Spline::GetStartPoint() {
  if (vertexCount == 0) return TI_3Vec();
  return TI_3Vec(vertices[0], vertices[1], vertices[2], 0.0f);
}

TI_3Vec TI_Spline::GetEndPoint() {
  if (vertexCount == 0) return TI_3Vec();
  const float* v = vertices + 3 * (vertexCount - 1);
  return TI_3Vec(v[0], v[1], v[2], 0.0f);
}

// Compares just the two ends of segment curVertex, so a call that sets curVertex for the same
// point, such as GetNearestPoint, has to come first.
int TI_Spline::GetNearestVertex(const TI_3Vec* p) const {
  if (curVertex >= vertexCount - 1) return curVertex;
  const float* a = vertices + 3 * curVertex;
  const float* b = a + 3;
  const TI_3Vec A(a[0], a[1], a[2], 0.0f), B(b[0], b[1], b[2], 0.0f);
  return TI_Abs2(B - *p) < TI_Abs2(A - *p) ? curVertex + 1 : curVertex;
}

TI_3Vec TI_Spline::GetNearestPoint(const TI_3Vec* p, float* u) {
  if (vertexCount == 0) return *p;
  if (vertexCount == 1) return TI_3Vec(vertices[0], vertices[1], vertices[2], 0.0f);
  TI_3Vec best;
  // The sample index times 0.001 is the curve parameter, so index 250 means u = 0.25.
  const float bestU =
      static_cast<float>(NearestSample([p](const TI_3Vec& v) { return TI_Abs2(v - *p); }, &best)) * 0.001f;
  GetValue(bestU);  // leaves curVertex on the winning segment
  if (u) *u = bestU;
  return best;
}

// Same search as above, but measured against the line through a with direction d rather than a
// point.
TI_3Vec TI_Spline::GetNearestPoint(const TI_3Vec* a, TI_3Vec* d, float* u) {
  if (vertexCount == 0) return *a;
  if (vertexCount == 1) return TI_3Vec(vertices[0], vertices[1], vertices[2], 0.0f);
  TI_3Vec best;
  const float bestU =
      static_cast<float>(NearestSample([a, d](const TI_3Vec& v) { return v.DistanceFromLine(*a, *d); }, &best)) *
      0.001f;
  GetValue(bestU);
  if (u) *u = bestU;
  return best;
}

// ---- contours -------------------------------------------------------------------------

void TI_Spline::Approximate(TI_List* contour, int n) {
  const int P = contour->VertexCount();
  if (n < 2 || P < 1) return;
  FreeArrays();
  // FreeArrays leaves the capacities alone. Without this zero, Update could take the freed tables
  // for large enough and write through null pointers.
  lengthCapacity = 0;
  vertexCapacity = n;
  vertices = new float[3 * n];
  vertexCount = n;
  curVertex = 0;
  for (int i = 0; i < n; ++i) {
    // Spreads the vertices evenly over the contour and hits both its ends: 101 points and n = 5
    // give 0, 25, 50, 75, 100. The 64-bit product keeps long contours from overflowing.
    const int k = static_cast<int>(static_cast<long long>(i) * (P - 1) / (n - 1));
    vertices[3 * i] = static_cast<float>(contour->X(k)) + 0.5f;
    vertices[3 * i + 1] = static_cast<float>(contour->Y(k)) + 0.5f;
    vertices[3 * i + 2] = 0.0f;
  }
  Update();
  OptimizeApproximation(contour);
}

// Sums the squared distances from 99 curve points to nearby contour points. Each search starts at
// the previous match, so matches never run backwards, which relies on the curve and contour having
// the same direction.
float TI_Spline::CalcDistance(TI_List* contour) {
  const int P = contour->VertexCount();
  float cost = 0.0f;
  int match = 0;
  for (int k = 1; k <= 99; ++k) {
    const TI_3Vec v = GetValue(static_cast<float>(k) * 0.01f);
    float best = 3.4e38f;
    int misses = 0;
    int found = match;
    // Looks at every tenth contour point and gives up after three that bring no improvement;
    // misses are not reset by a later hit.
    for (int j = match; j < P && misses < 3; j += 10) {
      const float dx = v.x - (static_cast<float>(contour->X(j)) + 0.5f);
      const float dy = v.y - (static_cast<float>(contour->Y(j)) + 0.5f);
      const float dz = v.z;
      const float d = dx * dx + dy * dy + dz * dz;
      if (d < best) {
        best = d;
        found = j;
      } else {
        ++misses;
      }
    }
    match = found;
    cost += best < 3.4e38f ? best : 0.0f;
  }
  return cost;
}

// Gradient descent on CalcDistance, at most ten steps. Only x and y of the inner vertices move;
// the end vertices stay where they are.
void TI_Spline::OptimizeApproximation(TI_List* contour) {
  const int n = vertexCount;
  float previous = 1e22f;
  std::vector<float> saved(3 * n), g(2 * n, 0.0f);
  for (int step = 0; step < 10; ++step) {
    const float cost = CalcDistance(contour);
    if (cost > previous) {
      // The last move made the fit worse, so the vertices from before it come back, and the tables
      // with them.
      std::memcpy(vertices, saved.data(), sizeof(float) * 3 * n);
      Update();
      return;
    }
    previous = cost;
    float G = 0.0f;
    for (int i = 1; i <= n - 2; ++i) {
      for (int c = 0; c < 2; ++c) {
        // The slope is measured by shifting one coordinate a whole pixel. Update is needed for
        // each probe because CalcDistance samples by length.
        vertices[3 * i + c] += 1.0f;
        Update();
        const float gi = CalcDistance(contour) - cost;
        vertices[3 * i + c] -= 1.0f;
        g[2 * i + c] = gi;
        G += gi * gi;
      }
    }
    // A flat cost (perfect fit, or no inner vertex) gives no direction: the fit ends.
    if (!(G > 0.0f)) {
      // The tables still describe the last probe, whose shift has since been undone.
      Update();
      return;
    }
    // Makes the combined move 10 pixels long however steep the cost is: slopes 3 and 4 give G =
    // 25, size = 2 and shifts of -6 and -8.
    const float size = 10.0f / std::sqrt(G);
    std::memcpy(saved.data(), vertices, sizeof(float) * 3 * n);
    for (int i = 1; i <= n - 2; ++i)
      for (int c = 0; c < 2; ++c) vertices[3 * i + c] -= g[2 * i + c] * size;
    Update();
  }
}

void TI_Spline::CreateList(TI_List* out, float step) {
  out->Reset();
  if (vertexCount < 2 || !(length > 0.0f) || !(step > 0.0f)) return;
  const float du = step / length;
  // Points are sampled in eighths of a pixel; a curve too far out for 16-bit eighths is
  // sampled in whole pixels instead of wrapping around.
  int scale = 8, shift = 3;
  for (int attempt = 0; attempt < 2; ++attempt) {
    out->Reset();
    bool fits = true;
    int px = 0, py = 0;
    bool first = true;
    // Starts half a step in: length 100 and step 2 give u = 0.01, 0.03 and so on.
    for (float u = du / 2.0f; u < 1.0f; u += du) {
      const TI_3Vec p = GetValue(u);
      const int X = static_cast<int>(static_cast<float>(scale) * p.x + 0.5f);
      const int Y = static_cast<int>(static_cast<float>(scale) * p.y + 0.5f);
      if (X < -32768 || X > 32767 || Y < -32768 || Y > 32767) {
        fits = false;
        break;
      }
      // Neighbouring samples that round to the same position are stored once.
      if (first || X != px || Y != py) {
        out->EndAdd(static_cast<short>(X));
        out->EndAdd(static_cast<short>(Y));
        px = X;
        py = Y;
        first = false;
      }
    }
    // If whole pixels don't fit either, the list keeps the points before the first one out of
    // range.
    if (fits) break;
    scale = 1;
    shift = 0;
  }
  // Smoothing has to run while the points are still in scaled units; afterwards the float and
  // short values are both brought back to pixels.
  out->Smoothen(2);
  const float back = 1.0f / static_cast<float>(scale);
  float* f = out->GetFVec();
  for (int i = 0; i < out->GetFLen(); ++i) f[i] *= back;
  for (short* s = out->GetFirst(); s != out->GetLast(); ++s) *s = static_cast<short>(*s >> shift);
}
