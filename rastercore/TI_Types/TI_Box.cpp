/*
 * Models a parallelepiped by four points, an origin corner and the far ends of its three sides,
 * and lays a grid of cells over it. Because the entries are points, Transform can treat all four
 * alike, and sides are taken as differences from m_vecs[0]. Many queries share one path:
 * GetToNormTrans carries the input into unit-cube coordinates, the test is done there, and
 * GetFromNormTrans carries the result back, so skewed boxes work too. TI_Box adds the cell counts
 * in m_dims, which must change together with the sides for its index transforms to hold.
 */
#include <rastercore/TI_Box.h>

#include <win32/cnumbers.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_PlaneRoutines.h>

namespace {

// Vertex numbers as GetVertex takes them; the two ends of an edge differ in exactly one bit, that
// of the side it runs along.
const int kEdges[12][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 2}, {0, 1},
                           {3, 1}, {3, 2}, {4, 6}, {4, 5}, {7, 5}, {7, 6}};

const float kFarAway = 8999999488.0f;  // the float nearest 9e9

// Scales all four components by the reciprocal of the length of the normal.
void DivideByNormalLength(TI_3Vec& p) { p *= 1.0f / p.Abs(); }

}  // namespace

// ---- TI_PhysBox ----

TI_PhysBox::TI_PhysBox() {
  m_vecs[1] = TI_3Vec(1.0f, 0.0f, 0.0f, 0.0f);
  m_vecs[2] = TI_3Vec(0.0f, 1.0f, 0.0f, 0.0f);
  m_vecs[3] = TI_3Vec(0.0f, 0.0f, 1.0f, 0.0f);
}

TI_PhysBox::TI_PhysBox(float sx, float sy, float sz) {
  m_vecs[1] = TI_3Vec(sx, 0.0f, 0.0f, 0.0f);
  m_vecs[2] = TI_3Vec(0.0f, sy, 0.0f, 0.0f);
  m_vecs[3] = TI_3Vec(0.0f, 0.0f, sz, 0.0f);
}

TI_PhysBox::TI_PhysBox(const float pts[4][3]) {
  for (int i = 0; i < 4; ++i) m_vecs[i] = TI_3Vec(pts[i][0], pts[i][1], pts[i][2], 0.0f);
}

TI_PhysBox::TI_PhysBox(const TI_PhysBox& b) : TI_Transformable(b) {
  for (int i = 0; i < 4; ++i) m_vecs[i] = b.m_vecs[i];
}

TI_PhysBox& TI_PhysBox::operator=(const TI_PhysBox& b) {
  for (int i = 0; i < 4; ++i) m_vecs[i] = b.m_vecs[i];
  return *this;
}

void TI_PhysBox::Transform(const TI_Mat& m) {
  for (TI_3Vec& p : m_vecs) p *= m;
}

void TI_PhysBox::Debug() {
  for (int i = 0; i < 4; ++i) {
    KxPrintfC("[%d]: ", i);
    KxPrintfC("%9g  ", m_vecs[i].x);
    KxPrintfC("%9g  ", m_vecs[i].y);
    KxPrintfC("%9g  ", m_vecs[i].z);
    KxPrintfC("\n");
  }
}

void TI_PhysBox::TransposeXY() { std::swap(m_vecs[1], m_vecs[2]); }

TI_3Vec TI_PhysBox::GetVec(int k) const { return m_vecs[k + 1] - m_vecs[0]; }

TI_3Vec TI_PhysBox::GetSideVec(int k) const { return m_vecs[k + 1] - m_vecs[0]; }

float TI_PhysBox::GetSize(int k) const { return GetSideVec(k).Abs(); }

float TI_PhysBox::GetMaxSideLength() const { return std::max(std::max(GetSize(0), GetSize(1)), GetSize(2)); }

float TI_PhysBox::GetVolume() const {
  // The sign of the triple product depends on the order of the sides, which TransposeXY swaps, so
  // only its size is used.
  return std::fabs(GetSideVec(0) * TI_Cross(GetSideVec(1), GetSideVec(2)));
}

// Bit k of v adds side k: 5 is the origin plus sides 0 and 2, and v ^ 7 is the opposite corner.
TI_3Vec TI_PhysBox::GetVertex(int v) const {
  TI_3Vec p = m_vecs[0];
  for (int k = 0; k < 3; ++k)
    if (v & (1 << k)) p += GetSideVec(k);
  return p;
}

TI_3Vec TI_PhysBox::GetCenter() const { return (m_vecs[1] + m_vecs[2] + m_vecs[3] - m_vecs[0]) * 0.5f; }

void TI_PhysBox::GetEdge(int e, TI_3Vec out[2]) const {
  out[0] = GetVertex(kEdges[e][0]);
  out[1] = GetVertex(kEdges[e][1]);
}

// Face f crosses side f / 2 at its start when f is even and at its far end when odd. Corners come
// in bit order, not around the outline: face 3 gives vertices 2, 3, 6, 7. out[4] receives the
// plane with an inward normal, which callers normalize themselves.
void TI_PhysBox::GetFace(int f, TI_3Vec out[5]) const {
  int a = f / 2, s = f & 1;
  int lo = a == 0 ? 1 : 0;
  int hi = a == 2 ? 1 : 2;
  for (int i = 0; i < 4; ++i) {
    int v = ((i & 1) << lo) | (((i >> 1) & 1) << hi) | (s << a);
    out[i] = GetVertex(v);
  }
  TI_3Vec plane(a);
  if (s) {
    plane = -plane;
    plane.w = 1.0f;
  }
  out[4] = plane.PlaneTransform(GetFromNormTrans());
}

float TI_PhysBox::GetBoundingSphereRadius() const {
  float r = 0.0f;
  for (int v = 0; v < 4; ++v) r = std::max(r, (GetVertex(v) - GetVertex(v ^ 7)).Abs());
  return r;
}

// With the box centred on the origin, w of a unit-normal plane is its distance from the centre.
// Opposite faces are equally far, so the even ones suffice: a 2 x 4 x 6 box gives 1, 2 and 3,
// hence 1.
float TI_PhysBox::GetBoundedSphereRadius() const {
  float r = GetSize(0);
  TI_PhysBox c(*this);
  c.Centralize();
  for (int f = 0; f <= 4; f += 2) {
    TI_3Vec face[5];
    c.GetFace(f, face);
    face[4].Normalize();
    r = std::min(r, face[4].w);
  }
  return r;
}

// Maps (u, v, w) to the origin plus u, v and w times the sides. Its inverse exists only while the
// three sides span a volume.
TI_Mat TI_PhysBox::GetFromNormTrans() const {
  TI_3Vec s0 = GetSideVec(0), s1 = GetSideVec(1), s2 = GetSideVec(2);
  return TI_Mat(s0.Ptr(), s1.Ptr(), s2.Ptr(), m_vecs[0].Ptr());
}

TI_Mat TI_PhysBox::GetToNormTrans() const { return GetFromNormTrans().Inv(); }

TI_Mat TI_PhysBox::Get2DToNormTrans() const { return GetFromNormTrans().Inv2D(); }

bool TI_PhysBox::IsInBox(TI_3Vec* p) const {
  TI_3Vec u = *p;
  u *= GetToNormTrans();
  return u.IsInUnitBox();
}

// Clamps in unit-cube coordinates, so in a skewed box the point moves parallel to the sides, not
// by the shortest way. In a box of side 10 at the origin, (12, 5, 5) becomes (1.2, 0.5, 0.5) and
// ends at (10, 5, 5). *p is rewritten even when nothing was clamped.
bool TI_PhysBox::ReturnToBox(TI_3Vec* p) const {
  TI_3Vec u = *p;
  u *= GetToNormTrans();
  bool clamped = false;
  float* c = u.Ptr();
  for (int k = 0; k < 3; ++k) {
    if (c[k] < 0.0f) {
      c[k] = 0.0f;
      clamped = true;
    } else if (c[k] > 1.0f) {
      c[k] = 1.0f;
      clamped = true;
    }
  }
  u *= GetFromNormTrans();
  *p = u;
  return clamped;
}

// Slides an outside point along the line, forwards or backwards, until it meets a face. False
// means it was already inside or the line misses; *p is unchanged then.
bool TI_PhysBox::ReturnToBoxOnLine(TI_3Vec* p, TI_3Vec* d) const {
  TI_Mat inv = GetToNormTrans();
  TI_3Vec u = *p;
  u *= inv;
  if (u.IsInUnitBox()) return false;
  TI_3Vec e = *d;
  e.LinearTransform(inv);
  e.Normalize();
  const float* uc = u.Ptr();
  const float* ec = e.Ptr();
  float best = kFarAway;
  for (int j = 0; j < 3; ++j) {
    if (std::fabs(ec[j]) < 0.00001f || (uc[j] >= 0.0f && uc[j] <= 1.0f)) continue;
    float t = uc[j] < 0.0f ? -uc[j] / ec[j] : -(uc[j] - 1.0f) / ec[j];
    TI_3Vec q = u + t * e;
    const float* qc = q.Ptr();
    int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
    if (qc[j1] >= 0.0f && qc[j1] <= 1.0f && qc[j2] >= 0.0f && qc[j2] <= 1.0f) best = std::min(best, t);
  }
  if (!(best < 1e9f)) return false;
  TI_3Vec r = u + best * e;
  r *= GetFromNormTrans();
  *p = r;
  return true;
}

// The plane runs through *p, so a point outside the box is also outside the cut polygon, and the
// nearest point must lie on its outline. Testing the polygon's edges is therefore enough.
bool TI_PhysBox::ReturnToBoxOnPlane(TI_3Vec* p, TI_3Vec* n) const {
  if (IsInBox(p)) return false;
  TI_3Vec plane(n->x, n->y, n->z, -(*n * *p));
  TI_3Vec pts[17];
  int count = PlaneIntersect(plane.Ptr(), pts);
  if (count == 0) return false;
  float best = kFarAway;
  TI_3Vec nearest = *p;
  for (int i = 0; i < count; ++i) {
    TI_3Vec q;
    float d = p->DistanceFromFiniteLine(pts[i], pts[(i + 1) % count], &q);
    if (d < best) {
      best = d;
      nearest = q;
    }
  }
  *p = nearest;
  return true;
}

// Searches the edges only, so the result lies on an edge even when the line passes through the
// box.
TI_3Vec TI_PhysBox::NearestPointToLine(TI_3Vec* p, TI_3Vec* d) const {
  TI_3Vec result;
  float best = 9e9f;
  TI_3Vec p2 = *p + *d;
  for (int e = 0; e < 12; ++e) {
    TI_3Vec edge[2];
    GetEdge(e, edge);
    TI_3Vec a[2] = {*p, edge[0]};
    TI_3Vec b[2] = {p2, edge[1]};
    TI_3Vec out[2];
    float dist = TI_DistanceBetweenLineAndFiniteLine(a, b, out);
    if (dist < best) {
      best = dist;
      result = out[1];
    }
  }
  return result;
}

// Intersects the three slabs of the unit cube. Since e is not normalized, the results are
// multiples of d itself: a box of side 10 at the origin with p = (-5, 5, 5) and d = (1, 0, 0)
// gives 5 and 15. Touching at a single point counts as a miss.
bool TI_PhysBox::LineIntersect(TI_3Vec p, TI_3Vec d, float* tIn, float* tOut) const {
  TI_Mat inv = GetToNormTrans();
  TI_3Vec u = p;
  u *= inv;
  TI_3Vec e = d;
  e.LinearTransform(inv);
  TI_3Vec en = e;
  en.Normalize();
  *tIn = -1e22f;
  *tOut = 1e22f;
  const float* uc = u.Ptr();
  const float* ec = e.Ptr();
  const float* nc = en.Ptr();
  for (int j = 0; j < 3; ++j) {
    if (std::fabs(nc[j]) > 0.00001f) {
      float t1 = -uc[j] / ec[j], t2 = (1.0f - uc[j]) / ec[j];
      *tIn = std::max(*tIn, std::min(t1, t2));
      *tOut = std::min(*tOut, std::max(t1, t2));
    } else if (uc[j] < 0.0f || uc[j] > 1.0f) {
      return false;
    }
  }
  return *tOut > *tIn;
}

// Cuts the unit cube with the transformed plane and maps the corners back. Behind the n counted
// points, out also receives the centre, minimum and maximum of their bounding box, so it needs
// room for n + 3, which is nine for a hexagon.
int TI_PhysBox::PlaneIntersect(float* plane, TI_3Vec* out) const {
  TI_3Vec pl(plane);
  DivideByNormalLength(pl);
  TI_Mat from = GetFromNormTrans();
  TI_3Vec npl = pl.PlaneTransform(from.Inv());
  DivideByNormalLength(npl);
  float pts[18];
  int n = TI_UnitBoxIntersect(npl.Ptr(), pts);
  if (n == 0) return 0;
  for (int i = 0; i < n; ++i) out[i] = TI_3Vec(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2], 0.0f) * from;
  TI_3Vec lo = out[0], hi = out[0];
  for (int i = 1; i < n; ++i) {
    lo.Min(out[i]);
    hi.Max(out[i]);
  }
  TI_3Vec c = lo + (hi - lo) * 0.5f;
  c.w = out[0].w;
  out[n] = c;
  out[n + 1] = lo;
  out[n + 2] = hi;
  return n;
}

// Intersects two planes and clips the line by all the others. Indices 0 to 5 are the box faces,
// later ones the extra planes, which are normalized in the caller's array. Unlike in GetFace,
// normals point outwards, so inside means n * p + w <= 0.
bool TI_PhysBox::CalcBoundedEdge(int nExtra, TI_3Vec* extra, int faceA, int faceB, bool all, TI_3Vec* out) const {
  static const float kFaces[6][4] = {{-1, 0, 0, 0}, {1, 0, 0, -1}, {0, -1, 0, 0},
                                     {0, 1, 0, -1}, {0, 0, -1, 0}, {0, 0, 1, -1}};
  TI_Mat from = GetFromNormTrans(), to = GetToNormTrans();
  std::vector<TI_3Vec> planes;
  planes.reserve(6 + std::max(nExtra, 0));
  for (const auto& f : kFaces) {
    TI_3Vec p = TI_3Vec(f).PlaneTransform(from, to);
    p.Normalize();
    planes.push_back(p);
  }
  for (int i = 0; i < nExtra; ++i) {
    extra[i].Normalize();
    planes.push_back(extra[i]);
  }
  const TI_3Vec& na = planes[faceA];
  const TI_3Vec& nb = planes[faceB];
  if (!all && na.z > 0.0f && nb.z > 0.0f) return false;
  TI_3Vec K = TI_Cross(na, nb);
  if (K.Abs2() < 0.000001f) return false;
  K.Normalize();
  // Columns na, nb, K: P·M = (na·P, nb·P, K·P).
  TI_Mat M = TI_Mat(na.Ptr(), nb.Ptr(), K.Ptr(), nullptr).Transpose();
  TI_3Vec P = TI_3Vec(-na.w, -nb.w, 0.0f, 0.0f) * M.Inv();
  float tMin = -1e22f, tMax = 1e22f;
  for (int j = 0; j < static_cast<int>(planes.size()); ++j) {
    if (j == faceA || j == faceB) continue;
    const TI_3Vec& pj = planes[j];
    float s = P * pj, w = K * pj;
    if (std::fabs(w) < 0.00001f) {
      if (pj.w + s > 0.0f) return false;
      continue;
    }
    // With w > 0 the line leaves the plane's inner side as t grows, so the hit limits tMax;
    // otherwise it enters and limits tMin.
    float t = (-pj.w - s) / w;
    if (w > 0.0f)
      tMax = std::min(tMax, t);
    else
      tMin = std::max(tMin, t);
    if (tMin > tMax) return false;
  }
  out[0] = P + tMin * K;
  out[1] = P + tMax * K;
  return true;
}

// Gives each box axis the letter pair of a different world axis. The normal with the strongest
// component chooses first, that component is zeroed in the other two, and the stronger of these
// chooses next. Six letters are written without a terminator; a face normal along +x yields R,
// then L.
void TI_PhysBox::GetFaceOrientations(char* letters) const {
  static const char kLetters[] = "LRPAHF";
  struct Record {
    float mag;
    int axis;
    bool neg;
    int comp;
    TI_3Vec n;
  };
  auto make = [](const TI_3Vec& n, int axis) {
    int g = n.GreatestElem();
    float v = n.Ptr()[g];
    return Record{std::fabs(v), axis, v < 0.0f, g, n};
  };
  auto less = [](const Record& a, const Record& b) { return a.mag < b.mag; };
  Record rec[3];
  for (int i = 0; i < 3; ++i) {
    TI_3Vec face[5];
    GetFace(2 * i, face);
    face[4].Normalize();
    rec[i] = make(face[4], i);
  }
  std::stable_sort(rec, rec + 3, less);
  int patient[3];
  bool neg[3];
  int G = rec[2].comp;
  patient[rec[2].axis] = G;
  neg[rec[2].axis] = rec[2].neg;
  for (int i = 0; i < 2; ++i) {
    TI_3Vec n = rec[i].n;
    n.Ptr()[G] = 0.0f;
    rec[i] = make(n, rec[i].axis);
  }
  std::stable_sort(rec, rec + 2, less);
  int m = rec[1].comp;
  patient[rec[1].axis] = m;
  neg[rec[1].axis] = rec[1].neg;
  // The axis numbers sum to 3, so this is the one left over: G = 2 and m = 0 leave 1.
  patient[rec[0].axis] = 3 - G - m;
  neg[rec[0].axis] = rec[0].neg;
  for (int i = 0; i < 3; ++i) {
    char a = kLetters[2 * patient[i]], b = kLetters[2 * patient[i] + 1];
    letters[2 * i] = neg[i] ? a : b;
    letters[2 * i + 1] = neg[i] ? b : a;
  }
}

TI_PhysBox TI_PhysBox::OrthoBoundingBox() const {
  TI_3Vec lo = m_vecs[0], hi = m_vecs[0];
  for (int v = 0; v < 8; ++v) {
    TI_3Vec p = GetVertex(v);
    lo.Min(p);
    hi.Max(p);
  }
  TI_3Vec size = hi - lo;
  TI_PhysBox r(size.x, size.y, size.z);
  r.Translate(lo.Ptr());
  return r;
}

void TI_PhysBox::Centralize() {
  TI_3Vec c = TI_3Vec(0.5f, 0.5f, 0.5f, 0.0f) * GetFromNormTrans();
  TI_3Vec m = -c;
  Translate(m.Ptr());
}

// ---- TI_Box ----

TI_Box::TI_Box() : m_dims{1, 1, 1} {}

TI_Box::TI_Box(int nx, int ny, int nz)
    : TI_PhysBox(static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)), m_dims{nx, ny, nz} {}

TI_Box::TI_Box(TI_PhysBox& box, int nx, int ny, int nz) : TI_PhysBox(box), m_dims{nx, ny, nz} {}

TI_Box::TI_Box(const TI_Box& b) : TI_PhysBox(b), m_dims{b.m_dims[0], b.m_dims[1], b.m_dims[2]} {}

TI_Box& TI_Box::operator=(const TI_Box& b) {
  TI_PhysBox::operator=(b);
  for (int k = 0; k < 3; ++k) m_dims[k] = b.m_dims[k];
  return *this;
}

void TI_Box::Debug() {
  KxPrintfC("dims: ");
  for (int k = 0; k < 3; ++k) {
    KxPrintfC("%d ", m_dims[k]);
    if (k < 2) KxPrintfC("x ");
  }
  KxPrintfC("\n");
  TI_PhysBox::Debug();
}

void TI_Box::TransposeXY() {
  TI_PhysBox::TransposeXY();
  std::swap(m_dims[0], m_dims[1]);
}

float TI_Box::GetMMPP(int k) const { return GetSize(k) / static_cast<float>(m_dims[k]); }

float TI_Box::GetGreatestMMPP() const { return std::max(std::max(GetMMPP(0), GetMMPP(1)), GetMMPP(2)); }

float TI_Box::GetSmallestMMPP() const { return std::min(std::min(GetMMPP(0), GetMMPP(1)), GetMMPP(2)); }

TI_Mat TI_Box::GetIntToPhysTrans() const {
  return TI_Mat(1.0f / static_cast<float>(m_dims[0]), 1.0f / static_cast<float>(m_dims[1]),
                1.0f / static_cast<float>(m_dims[2])) *
         GetFromNormTrans();
}

TI_Mat TI_Box::GetPhysToIntTrans() const { return GetToNormTrans() * TI_Mat(m_dims); }

TI_Mat TI_Box::Get2DPhysToIntTrans() const {
  return Get2DToNormTrans() * TI_Mat(static_cast<float>(m_dims[0]), static_cast<float>(m_dims[1]), 0.0f);
}

// Margins count cells and apply at both ends: 100 cells with mx = 10 leave 80, starting at 10.
// Negative margins enlarge the box.
TI_PhysBox TI_Box::GetPartialPhysBox(float mx, float my, float mz) const {
  TI_PhysBox b(static_cast<float>(m_dims[0]) - 2.0f * mx, static_cast<float>(m_dims[1]) - 2.0f * my,
               static_cast<float>(m_dims[2]) - 2.0f * mz);
  b.Translate(mx, my, mz);
  b.Transform(GetIntToPhysTrans());
  return b;
}

// Limits pos to the range mg to m_dims - mg - 1: with 10 cells and margin 2, 9 becomes 7. The
// result is false only when a clamp happened on an axis with a negative margin; a null margin
// counts as zero.
bool TI_Box::MoveToBox(int* pos, int* margin) const {
  static const int kNoMargin[3] = {0, 0, 0};
  const int* mg = margin ? margin : kNoMargin;
  bool ok = true;
  for (int k = 0; k < 3; ++k) {
    bool clamped = false;
    if (pos[k] < mg[k]) {
      pos[k] = mg[k];
      clamped = true;
    } else if (pos[k] >= m_dims[k] - mg[k]) {
      pos[k] = m_dims[k] - mg[k] - 1;
      clamped = true;
    }
    if (clamped && mg[k] < 0) ok = false;
  }
  return ok;
}

bool TI_Box::operator==(const TI_Box& b) const {
  for (int k = 0; k < 3; ++k)
    if (m_dims[k] != b.m_dims[k]) return false;
  float tol = GetMaxSideLength() * 0.00001f;
  for (int i = 0; i < 4; ++i)
    if ((m_vecs[i] - b.m_vecs[i]).Abs2() > tol * tol) return false;
  return true;
}

void TI_Box::OrthoRealign(TI_PhysBox* box, float step) {
  TI_PhysBox B = box->OrthoBoundingBox();
  TI_3Vec a = B.GetVertex(0), b = B.GetVertex(7);
  float first[3];
  int dims[3];
  for (int k = 0; k < 3; ++k) {
    float ak = a.Ptr()[k], bk = b.Ptr()[k];
    // Rounds outwards, since the cast alone truncates toward zero. With step 2, bounds -3 and 5
    // give -2 and 3, so five cells from -4 to 6.
    int f = ak > 0.0f ? static_cast<int>(ak / step) : static_cast<int>(ak / step - 1.0f);
    int e = bk > 0.0f ? static_cast<int>(bk / step + 1.0f) : static_cast<int>(bk / step);
    first[k] = static_cast<float>(f);
    dims[k] = e - f;
  }
  TI_PhysBox n(static_cast<float>(dims[0]), static_cast<float>(dims[1]), static_cast<float>(dims[2]));
  n.Translate(first);
  // Position and size are counted in steps until here, so scaling must follow the translation.
  n.Scale(step);
  TI_PhysBox::operator=(n);
  for (int k = 0; k < 3; ++k) m_dims[k] = dims[k];
}

// Bounds the cut of this box with the z = 0 plane of frame m. The result is in m's coordinates,
// one cell thick and centred on z = 0; on false *out is untouched.
bool TI_Box::CalcBoundingPictBox(TI_Mat m, TI_Box* out) {
  float s = GetSmallestMMPP();
  TI_3Vec plane = TI_3Vec(0.0f, 0.0f, 1.0f, 0.0f).PlaneTransform(m);
  plane.Normalize();
  TI_3Vec pts[9];
  int n = PlaneIntersect(plane.Ptr(), pts);
  if (n == 0) return false;
  TI_Mat inv = m.Inv();
  TI_3Vec lo, hi;
  for (int i = 0; i < n; ++i) {
    TI_3Vec q = pts[i];
    q *= inv;
    if (i == 0) {
      lo = q;
      hi = q;
    } else {
      lo.Min(q);
      hi.Max(q);
    }
  }
  // Rounds to a multiple of 4 above the truncated extent, so the cut always fits: 10 cells become
  // 12, and so do 8.
  int bx = (static_cast<int>((hi.x - lo.x) / s) + 4) & ~3;
  int by = (static_cast<int>((hi.y - lo.y) / s) + 4) & ~3;
  TI_3Vec c = (lo + hi) * 0.5f;
  TI_PhysBox pb(static_cast<float>(bx) * s, static_cast<float>(by) * s, 1.0f);
  pb.Centralize();
  pb.Translate(c.x, c.y, 0.0f);
  *out = TI_Box(pb, bx, by, 1);
  return true;
}
