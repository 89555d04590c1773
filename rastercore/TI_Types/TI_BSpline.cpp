// Clamped uniform cubic B-spline with an arc-length parameter table.
#include <rastercore/TI_BSpline.h>

#include <win32/cnumbers.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Matrix.h>

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr int kDefaultSamples = 4000;
constexpr int kDefaultSteps = 1000;

using Basis = std::array<float, 16>;
// Four cubic polynomials (u³, u², u, 1) per segment kind.
constexpr Basis kN0 = {-1.0f, 3.0f, -3.0f, 1.0f,  1.75f, -4.5f, 3.0f, 0.0f,
                       -11.0f / 12.0f, 1.5f, 0.0f, 0.0f,  1.0f / 6.0f, 0.0f, 0.0f, 0.0f};
// Each row weights one of the segment's four control points, and the rows add up to 1 at every u.
// Here at u = 0: 1/4 + 7/12 + 1/6 + 0 = 1. An edit that breaks this sum makes the curve drift when
// its points are translated.
constexpr Basis kN1 = {-0.25f, 0.75f, -0.75f, 0.25f,  7.0f / 12.0f, -1.25f, 0.25f, 7.0f / 12.0f,
                       -0.5f, 0.5f, 0.5f, 1.0f / 6.0f,  1.0f / 6.0f, 0.0f, 0.0f, 0.0f};
constexpr Basis kNi = {-1.0f / 6.0f, 0.5f, -0.5f, 1.0f / 6.0f,  0.5f, -1.0f, 0.0f, 2.0f / 3.0f,
                       -0.5f, 0.5f, 0.5f, 1.0f / 6.0f,  1.0f / 6.0f, 0.0f, 0.0f, 0.0f};
constexpr Basis kNn2 = {-1.0f / 6.0f, 0.5f, -0.5f, 1.0f / 6.0f,  0.5f, -1.0f, 0.0f, 2.0f / 3.0f,
                        -7.0f / 12.0f, 0.5f, 0.5f, 1.0f / 6.0f,  0.25f, 0.0f, 0.0f, 0.0f};
// At u = 1 the last row gives 1 and the other three give 0, so a segment using this table ends
// exactly on its last control point.
constexpr Basis kNn1 = {-1.0f / 6.0f, 0.5f, -0.5f, 1.0f / 6.0f,  11.0f / 12.0f, -1.25f, -0.25f, 7.0f / 12.0f,
                        -1.75f, 0.75f, 0.75f, 0.25f,  1.0f, 0.0f, 0.0f, 0.0f};

// First derivatives as (u², u, 1).
constexpr std::array<float, 12> D1(const Basis& n) {
  // The power rule is applied row by row: 1.75·u³ becomes 5.25·u², and the constant term drops
  // out. The derivative tables are computed from the basis tables at compile time, so a change to
  // a basis carries over by itself.
  std::array<float, 12> d{};
  for (int k = 0; k < 4; ++k) {
    d[3 * k] = 3.0f * n[4 * k];
    d[3 * k + 1] = 2.0f * n[4 * k + 1];
    d[3 * k + 2] = n[4 * k + 2];
  }
  return d;
}
// Second derivatives as (u, 1).
constexpr std::array<float, 8> D2(const Basis& n) {
  std::array<float, 8> d{};
  for (int k = 0; k < 4; ++k) {
    d[2 * k] = 6.0f * n[4 * k];
    d[2 * k + 1] = 2.0f * n[4 * k + 1];
  }
  return d;
}

template <size_t N>
void Fill(float* dst, const std::array<float, N>& src) {
  for (size_t i = 0; i < N; ++i) dst[i] = src[i];
}

}  // namespace

// The elements are listed one by one because a plain array member cannot be initialised from a
// std::array.
#define KX_BASIS(name, src)                                                          \
  const float TI_BSpline::s_N_##name[16] = {src[0], src[1], src[2], src[3], src[4], src[5], \
                                             src[6], src[7], src[8], src[9], src[10], src[11], \
                                             src[12], src[13], src[14], src[15]};

KX_BASIS(0, kN0)
KX_BASIS(1, kN1)
KX_BASIS(i, kNi)
KX_BASIS(n_2, kNn2)
KX_BASIS(n_1, kNn1)
#undef KX_BASIS

#define KX_DERIV(name, src)                                                               \
  namespace {                                                                             \
  constexpr auto kD1_##name = D1(src);                                                    \
  constexpr auto kD2_##name = D2(src);                                                    \
  }                                                                                       \
  const float TI_BSpline::s_dN_##name[12] = {kD1_##name[0], kD1_##name[1], kD1_##name[2],  \
                                              kD1_##name[3], kD1_##name[4], kD1_##name[5],  \
                                              kD1_##name[6], kD1_##name[7], kD1_##name[8],  \
                                              kD1_##name[9], kD1_##name[10], kD1_##name[11]}; \
  const float TI_BSpline::s_d2N_##name[8] = {kD2_##name[0], kD2_##name[1], kD2_##name[2],  \
                                              kD2_##name[3], kD2_##name[4], kD2_##name[5],  \
                                              kD2_##name[6], kD2_##name[7]};

KX_DERIV(0, kN0)
KX_DERIV(1, kN1)
KX_DERIV(i, kNi)
KX_DERIV(n_2, kNn2)
KX_DERIV(n_1, kNn1)
#undef KX_DERIV

const float TI_BSpline::s_x[5] = {-0.90617985f, -0.5384693f, 0.0f, 0.5384693f, 0.90617985f};
// Weights of five-point Gauss-Legendre quadrature on [-1, 1], paired by index with the nodes in
// s_x. They add up to 2, the width of that interval, which is why Integral multiplies by half of
// its own range.
const float TI_BSpline::s_w[5] = {0.23692688f, 0.47862867f, 0.5688889f, 0.47862867f, 0.23692688f};

// ---- construction ---------------------------------------------------------------

TI_BSpline::TI_BSpline()
    : nCtrl(0), nSeg(0), ctrl(nullptr), arcTable(nullptr), tableSize(0), length(0.0f), angle(0.0f) {}

TI_BSpline::TI_BSpline(const float* pts, int n) : TI_BSpline() {
  // Too few points or a null pointer leave the empty curve set up by the delegated constructor.
  // Otherwise segment s uses control points s to s + 3, so 10 points make 7 segments.
  if (n < 4 || pts == nullptr) return;
  nCtrl = n;
  nSeg = n - 3;
  ctrl = new float[3 * n];
  std::memcpy(ctrl, pts, sizeof(float) * 3 * n);
  BuildArcTable(kDefaultSamples, kDefaultSteps);
}

TI_BSpline::TI_BSpline(std::deque<TI_3Vec>& pts, int n) : TI_BSpline() {
  std::vector<float> kept;
  kept.reserve(3 * pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    if (i > 0) {
      const TI_3Vec d = pts[i] - pts[i - 1];
      // The limit is a squared distance, so a point must lie more than 0.1 from the one before it
      // in the input. The negated test also drops a point whose distance is not a number.
      if (!(d.x * d.x + d.y * d.y + d.z * d.z > 0.01f)) continue;
    }
    kept.push_back(pts[i].x);
    kept.push_back(pts[i].y);
    kept.push_back(pts[i].z);
  }
  Approximate(kept.data(), static_cast<int>(kept.size() / 3), n);
}

TI_BSpline::TI_BSpline(const TI_BSpline& other)
    : TI_ISpline(other), nCtrl(other.nCtrl), nSeg(other.nSeg), ctrl(nullptr), arcTable(nullptr),
      tableSize(other.tableSize), length(other.length), angle(other.angle) {
  CopyArrays(other, true);
}

// The caller must already have taken over nCtrl and tableSize, which size the new arrays, and must
// have released the old arrays, whose pointers are overwritten here.
void TI_BSpline::CopyArrays(const TI_BSpline& other, bool tableNeedsCtrl) {
  if (other.ctrl) {
    ctrl = new float[3 * nCtrl];
    std::memcpy(ctrl, other.ctrl, sizeof(float) * 3 * nCtrl);
  }
  if (other.arcTable && (other.ctrl || !tableNeedsCtrl)) {
    arcTable = new float[tableSize + 1];
    std::memcpy(arcTable, other.arcTable, sizeof(float) * (tableSize + 1));
  }
}

TI_BSpline::~TI_BSpline() { ResetArrays(); }

TI_BSpline& TI_BSpline::operator=(TI_BSpline& other) {
  // Without this test a self-assignment would free the arrays it is about to copy.
  if (this == &other) return *this;
  ResetArrays();
  nCtrl = other.nCtrl;
  nSeg = other.nSeg;
  tableSize = other.tableSize;
  length = other.length;
  CopyArrays(other, false);
  Invalidate();
  return *this;
}

TI_ISpline* TI_BSpline::Clone() { return new TI_BSpline(*this); }

// Nulling the pointers makes a second call, or the destructor after it, harmless. The counts keep
// their values, so a caller has to set them or clear them as Reset does.
void TI_BSpline::ResetArrays() {
  delete[] ctrl;
  delete[] arcTable;
  ctrl = nullptr;
  arcTable = nullptr;
}

void TI_BSpline::Reset() {
  ResetArrays();
  nCtrl = nSeg = tableSize = 0;
  length = 0.0f;
  Invalidate();
}

// ---- basis --------------------------------------------------------------------------

int TI_BSpline::TableIndex(int s) const {
  // With 7 segments, s = 0 to 6 selects tables 0, 1, 2, 2, 2, 3, 4, and s = 7 gives -1, which the
  // three lookups turn into a null pointer.
  if (1 < s && s < nSeg - 2) return 2;
  if (s == 0) return 0;
  if (s == 1) return 1;
  if (s == nSeg - 2) return 3;
  if (s == nSeg - 1) return 4;
  return -1;
}

const float* TI_BSpline::GetBlendingFunction(int s) const {
  static const float* const tables[5] = {s_N_0, s_N_1, s_N_i, s_N_n_2, s_N_n_1};
  const int k = TableIndex(s);
  return k < 0 ? nullptr : tables[k];
}

const float* TI_BSpline::GetBlendingFunction_D(int s) const {
  static const float* const tables[5] = {s_dN_0, s_dN_1, s_dN_i, s_dN_n_2, s_dN_n_1};
  const int k = TableIndex(s);
  return k < 0 ? nullptr : tables[k];
}

const float* TI_BSpline::GetBlendingFunction_D2(int s) const {
  static const float* const tables[5] = {s_d2N_0, s_d2N_1, s_d2N_i, s_d2N_n_2, s_d2N_n_1};
  const int k = TableIndex(s);
  return k < 0 ? nullptr : tables[k];
}

// The derivative is taken with respect to the local u of one segment, not the arc-length
// parameter, so its magnitude is the speed that Integral sums up. Without a table for s, the
// default vector is returned.
TI_3Vec TI_BSpline::Derivative(int s, float u) const {
  const float* d = GetBlendingFunction_D(s);
  TI_3Vec r;
  if (!d) return r;
  const float u2 = u * u;
  for (int k = 0; k < 4; ++k) {
    const float b = d[3 * k] * u2 + d[3 * k + 1] * u + d[3 * k + 2];
    const float* c = ctrl + 3 * (s + k);
    r.x += b * c[0];
    r.y += b * c[1];
    r.z += b * c[2];
  }
  return r;
}

float TI_BSpline::Integral(int s, float u) const {
  // The nodes on [-1, 1] are mapped to [0, u] by h·x + h. For u = 1, h is 0.5 and the outermost
  // nodes fall at about 0.047 and 0.953; for u = 0 the result is 0.
  const float h = u / 2.0f;
  float sum = 0.0f;
  for (int j = 0; j < 5; ++j) sum += s_w[j] * TI_Abs(Derivative(s, h * s_x[j] + h));
  return h * sum;
}

// ---- arc-length table ----------------------------------------------------------------

void TI_BSpline::BuildArcTable(int samples, int steps) {
  // The old table goes before the arguments are checked, so a rejected call leaves the curve
  // without one, and GetInherentParams then sends every parameter to the start.
  delete[] arcTable;
  arcTable = nullptr;
  if (!ctrl || nSeg < 1 || samples < 2 || steps < 1) return;
  std::vector<float> cum(nSeg + 1, 0.0f);
  // cum[s] is the length from the start of the curve to the start of segment s, so a partial
  // length needs just one more integral.
  for (int s = 0; s < nSeg; ++s) cum[s + 1] = cum[s] + Integral(s, 1.0f);
  length = cum[nSeg];

  // a[j] is the fraction of the length covered at curve parameter nSeg·j/samples, a measure that
  // rises with j. The loop below inverts this relation.
  std::vector<float> a(samples);
  for (int j = 0; j < samples; ++j) {
    const float c = static_cast<float>(nSeg) * static_cast<float>(j) / static_cast<float>(samples);
    const int i = static_cast<int>(c);
    // A curve of no length (all control points equal) is parameterised uniformly.
    a[j] = length > 0.0f ? (cum[i] + Integral(i, c - static_cast<float>(i))) / length
                         : static_cast<float>(j) / static_cast<float>(samples);
  }

  tableSize = steps;
  arcTable = new float[steps + 1];
  // j is not reset between entries: r and a both rise, so one pass over the samples serves the
  // whole table. Its limit of samples - 2 keeps a[j + 1] inside the array.
  int j = 0;
  for (int k = 0; k < steps; ++k) {
    const float r = static_cast<float>(k) / static_cast<float>(steps);
    while (j < samples - 2 && r > a[j]) ++j;
    // The search stops at the first sample not below r, so the line through a[j] and a[j + 1] is
    // usually extended backwards. With a[j] = 0.26, a[j + 1] = 0.28 and r = 0.25, pos is j + 1 -
    // 1.5 = j - 0.5. A flat span would divide by zero and takes j itself.
    const float span = a[j + 1] - a[j];
    const float pos = span > 0.0f ? static_cast<float>(j + 1) - (a[j + 1] - r) / span : static_cast<float>(j);
    arcTable[k] = pos / static_cast<float>(samples) * static_cast<float>(nSeg);
  }
  // The end is stored exactly; GetInherentParams reads it as the right neighbour when t lies in
  // the last table interval.
  arcTable[steps] = static_cast<float>(nSeg);
}

void TI_BSpline::Reparameterize(int count) {
  if (count < 1) return;
  // Four samples per table entry, the same ratio as the default 4000 to 1000.
  BuildArcTable(4 * count, count);
}

void TI_BSpline::ComputeArcLengths(int count, float* out) {
  // out needs room for count values. They are fractions of the length starting at 0, and the end
  // of the curve, fraction 1, is not among them. With no curve, out stays untouched.
  if (!ctrl || nSeg < 1 || count < 1) return;
  std::vector<float> cum(nSeg + 1, 0.0f);
  for (int s = 0; s < nSeg; ++s) cum[s + 1] = cum[s] + Integral(s, 1.0f);
  length = cum[nSeg];
  for (int j = 0; j < count; ++j) {
    const float c = static_cast<float>(nSeg) * static_cast<float>(j) / static_cast<float>(count);
    const int i = static_cast<int>(c);
    out[j] = length > 0.0f ? (cum[i] + Integral(i, c - static_cast<float>(i))) / length : 0.0f;
  }
}

void TI_BSpline::ComputeIntervalArcLengths(float* out) {
  // out needs nSeg + 1 entries. They are lengths in the units of the control points, not
  // fractions, and the last one is the length of the whole curve.
  if (!ctrl || nSeg < 1) return;
  out[0] = 0.0f;
  for (int s = 0; s < nSeg; ++s) out[s + 1] = out[s] + Integral(s, 1.0f);
}

// Turns an arc-length fraction t into a segment and its local parameter by interpolating the
// table. With 1000 steps, t = 0.2504 gives x = 250.4; if entries 250 and 251 are 1.70 and 1.71, v
// is 1.704, so s = 1 and u = 0.704.
void TI_BSpline::GetInherentParams(float t, int& s, float& u) const {
  // A parameter that is not a number counts as the start of the curve.
  if (!(t > 0.0f) || !arcTable) {
    s = 0;
    u = 0.0f;
    return;
  }
  // The end belongs to the last segment at u = 1, because a segment nSeg at u = 0 has no control
  // points.
  if (t >= 1.0f) {
    s = nSeg - 1;
    u = 1.0f;
    return;
  }
  const float x = static_cast<float>(tableSize) * t;
  const int i = static_cast<int>(x);
  const float f = x - static_cast<float>(i);
  const float v = (1.0f - f) * arcTable[i] + f * arcTable[i + 1];
  s = static_cast<int>(v);
  u = v - static_cast<float>(s);
  // Interpolation next to the last entry, which equals nSeg, can round up to it.
  if (s >= nSeg) {
    s = nSeg - 1;
    u = 1.0f;
  }
}

// ---- evaluation ---------------------------------------------------------------------

TI_3Vec TI_BSpline::GetValue(float t) {
  TI_3Vec r;
  if (IsEmpty() || IsNull()) return r;
  int s;
  float u;
  GetInherentParams(t, s, u);
  const float* n = GetBlendingFunction(s);
  if (!n) return r;
  const float u2 = u * u, u3 = u2 * u;
  for (int k = 0; k < 4; ++k) {
    const float b = n[4 * k] * u3 + n[4 * k + 1] * u2 + n[4 * k + 2] * u + n[4 * k + 3];
    const float* c = ctrl + 3 * (s + k);
    r.x += b * c[0];
    r.y += b * c[1];
    r.z += b * c[2];
  }
  return r;
}

TI_3Vec TI_BSpline::GetTangent(float t) {
  if (IsEmpty() || IsNull()) return TI_3Vec();
  int s;
  float u;
  GetInherentParams(t, s, u);
  return Derivative(s, u);
}

// The x axis crossed with the unit tangent gives h, perpendicular to the curve, and b completes
// the plane across it. The angle turns the result within that plane: 0 gives h, a quarter turn
// gives b.
TI_3Vec TI_BSpline::GetNormal(float t) {
  TI_3Vec tangent = GetTangent(t);
  tangent.Normalize();
  TI_3Vec h = TI_Cross(TI_3Vec(1.0f, 0.0f, 0.0f, 0.0f), tangent);
  h.Normalize();
  const TI_3Vec b = TI_Cross(tangent, h);
  TI_3Vec r = h * std::cos(angle) + b * std::sin(angle);
  r.w = 0.0f;
  return r;
}

TI_3Vec TI_BSpline::GetE0(float t) {
  TI_3Vec e = GetTangent(t);
  e.Normalize();
  e.w = 0.0f;
  return e;
}

TI_3Vec TI_BSpline::GetE1(float t) {
  TI_3Vec e = GetNormal(t);
  e.Normalize();
  e.w = 0.0f;
  return e;
}

// The two factors are perpendicular unit vectors, so their product is not normalised again.
TI_3Vec TI_BSpline::GetE2(float t) { return TI_Cross(GetE1(t), GetE0(t)); }

TI_3Vec TI_BSpline::GetStartPoint() {
  if (!ctrl) return TI_3Vec();
  return TI_3Vec(ctrl[0], ctrl[1], ctrl[2], 0.0f);
}

TI_3Vec TI_BSpline::GetEndPoint() {
  if (!ctrl) return TI_3Vec();
  const float* c = ctrl + 3 * (nCtrl - 1);
  return TI_3Vec(c[0], c[1], c[2], 0.0f);
}

// The winning sample index becomes a parameter in steps of 0.001. t may be null, and an empty
// curve returns p itself and leaves t unwritten.
TI_3Vec TI_BSpline::GetNearestPoint(const TI_3Vec* p, float* t) {
  if (IsEmpty()) return *p;
  TI_3Vec best;
  const int i = NearestSample([p](const TI_3Vec& v) { return TI_Abs2(v - *p); }, &best);
  if (t) *t = static_cast<float>(i) / 1000.0f;
  return best;
}

// Works as the overload above, but ranks the samples by distance from the line through p along
// dir.
TI_3Vec TI_BSpline::GetNearestPoint(const TI_3Vec* p, TI_3Vec* dir, float* t) {
  if (IsEmpty()) return *p;
  TI_3Vec best;
  const int i = NearestSample([p, dir](const TI_3Vec& v) { return v.DistanceFromLine(*p, *dir); }, &best);
  if (t) *t = static_cast<float>(i) / 1000.0f;
  return best;
}

// ---- changes ------------------------------------------------------------------------

void TI_BSpline::Transform(const TI_Mat& m) {
  if (ctrl) {
    // Moving the control points moves the whole curve because the basis weights add up to 1. The
    // arc table cannot be carried over, since scaling may stretch some parts more than others; the
    // rebuild also returns to the default number of steps.
    for (int i = 0; i < nCtrl; ++i) TI_Mul(ctrl + 3 * i, m);
    BuildArcTable(kDefaultSamples, kDefaultSteps);
  }
  Invalidate();
}

void TI_BSpline::SetAngle(float a) {
  if (!std::isfinite(a)) return;  // the angle keeps its value
  // One turn is added or removed, which suffices for an angle less than a turn outside the range:
  // -0.5 becomes about 5.783.
  if (a < 0.0f)
    a += kTwoPi;
  else if (a > kTwoPi)
    a -= kTwoPi;
  angle = a;
  Invalidate();
}

void TI_BSpline::ChangeAngle(float d) { SetAngle(angle + d); }

void TI_BSpline::Print() const {
  for (int i = 0; i < nCtrl && ctrl; ++i) KxPrintfC("%f %f %f\n", ctrl[3 * i], ctrl[3 * i + 1], ctrl[3 * i + 2]);
  KxPrintfC("\n");
}

// ---- least-squares fit ---------------------------------------------------------------

void TI_BSpline::Approximate(const float* input, int nPts, int n) {
  if (n < 4 || nPts < 2 || input == nullptr) {
    Reset();
    return;
  }
  // The end points are moved to the right-hand side on a copy: the caller's points stay.
  std::vector<float> pts(input, input + 3 * nPts);

  ResetArrays();
  nCtrl = n;
  // nSeg has to be set before the fit starts, since GetBlendingFunction picks its table by it.
  nSeg = n - 3;
  ctrl = new float[3 * n];
  std::memset(ctrl, 0, sizeof(float) * 3 * n);
  // The first and last control points are pinned to the end points of the data, leaving n - 2
  // unknowns for the solver.
  for (int c = 0; c < 3; ++c) {
    ctrl[c] = pts[c];
    ctrl[3 * (n - 1) + c] = pts[3 * (nPts - 1) + c];
  }

  // Chord-length parameters of the points.
  std::vector<float> chord(nPts, 0.0f);
  for (int i = 1; i < nPts; ++i) {
    const float dx = pts[3 * i] - pts[3 * i - 3], dy = pts[3 * i + 1] - pts[3 * i - 2],
                dz = pts[3 * i + 2] - pts[3 * i - 1];
    chord[i] = chord[i - 1] + std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  const float total = chord[nPts - 1];
  const int rows = nPts - 2, cols = n - 2;
  // Fewer interior points than free control points can never give a positive definite
  // normal matrix, though rounding may hide it: such a fit fails at once.
  if (!(total > 0.0f) || rows < cols) {
    Reset();
    return;
  }
  std::vector<float> param(nPts, 0.0f), local(nPts, 0.0f);
  std::vector<int> seg(nPts, 0);
  for (int i = 1; i <= rows; ++i) {
    // Chord length is scaled to the range of segments: with 5 segments, a point halfway along the
    // chords gets 2.5, so s = 2 and u = 0.5.
    param[i] = chord[i] / total * static_cast<float>(nSeg);
    int s = static_cast<int>(param[i]);
    float u = param[i] - static_cast<float>(s);
    // Points that repeat the last one reach nSeg and are placed at the end of the last segment.
    if (s >= nSeg) {
      s = nSeg - 1;
      u = 1.0f;
    }
    seg[i] = s;
    local[i] = u;
  }

  // One row per interior point and one column per free control point. Control point 0 is no
  // unknown, so control point s + k sits in column s + k - 1.
  TI_Matrix A(rows, cols);
  A.FillZero();
  for (int i = 1; i <= rows; ++i) {
    const int s = seg[i];
    const float u = local[i], u2 = u * u, u3 = u2 * u;
    const float* b = GetBlendingFunction(s);
    for (int k = 0; k < 4; ++k) {
      // These weights belong to the pinned end points, whose columns would be -1 and cols, outside
      // the matrix.
      if ((k == 0 && s == 0) || (k == 3 && s == nSeg - 1)) continue;
      A.at(i - 1, s + k - 1) = b[4 * k] * u3 + b[4 * k + 1] * u2 + b[4 * k + 2] * u + b[4 * k + 3];
    }
  }
  // The parameters never decrease, so the points of the first segment form a prefix. Their known
  // share of the first control point, with weight (1 - u)³ from the first row of kN0, is taken
  // off.
  for (int i = 1; i <= rows && param[i] < 1.0f; ++i) {
    const float w = (1.0f - local[i]) * (1.0f - local[i]) * (1.0f - local[i]);
    for (int c = 0; c < 3; ++c) pts[3 * i + c] -= pts[c] * w;
  }
  // The same from the other end: u³ is the last row of kNn1. A point exactly on the joint has
  // weight 0 and can be skipped.
  for (int i = rows; i >= 1 && param[i] > static_cast<float>(nSeg - 1); --i) {
    const float w = local[i] * local[i] * local[i];
    for (int c = 0; c < 3; ++c) pts[3 * i + c] -= pts[3 * (nPts - 1) + c] * w;
  }
  TI_Matrix B(rows, 3, pts.data() + 3);

  // Normal equations: AtA is cols by cols and symmetric, which Cholesky needs, and the three
  // columns of AtB solve x, y and z with one factor.
  const TI_Matrix At = A.Transpose();
  const TI_Matrix AtA = At * A;
  const TI_Matrix AtB = At * B;
  std::unique_ptr<TI_Matrix> L(AtA.ComputeCholesky());
  if (!L) {
    Reset();
    return;
  }
  std::unique_ptr<TI_Matrix> X(L->SolveCholesky(AtB));
  if (!X) {
    Reset();
    return;
  }
  for (int j = 0; j < cols; ++j)
    for (int c = 0; c < 3; ++c) ctrl[3 * (j + 1) + c] = X->at(j, c);

  BuildArcTable(kDefaultSamples, kDefaultSteps);
  Invalidate();
}
