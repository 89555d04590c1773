// Planar and thick-slab reslicing of a 16-bit volume.
#include <rastercore/TI_MPR.h>
#include <rastercore/TI_PlaneRoutines.h>
#include <rastercore/TI_ShearZoom.h>
#include <rastercore/TI_VolData.h>

#include "TI_VolumeSampling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace TI_VolumeSampling;

namespace {

constexpr int kWorkSide = 256;
constexpr int kAhead = 8;

// A fixed-point position p0 + y·row + x·pixel, computed without intermediate overflow.
struct FixLine {
  int32_t p0[3], row[3], pix[3];
  void At(int x, int y, int32_t* out) const {
    for (int a = 0; a < 3; ++a)
      out[a] = static_cast<int32_t>(static_cast<int64_t>(p0[a]) + static_cast<int64_t>(y) * row[a] +
                                    static_cast<int64_t>(x) * pix[a]);
  }
};

bool TooFar(const TI_3Vec& p) {
  return std::fabs(p.x) > 5000.0f || std::fabs(p.y) > 5000.0f || std::fabs(p.z) > 5000.0f;
}

}  // namespace

TI_MPR::TI_MPR()
    : m_pVolData(nullptr),
      m_pOut(nullptr),
      m_fThickness(200.0f),
      m_nInterpolation(1),
      m_nCurveMode(0),
      m_bQuick(false),
      m_bMIP(false),
      m_bMinIP(false),
      m_fMMPerColumn(1.0f),
      m_bNoInterrupt(false),
      m_bKeepOrientation(false),
      m_fRotAngle(0.0f),
      m_fAvgScale(1.0f),
      m_nMainAxis(2),
      m_pWork(new short[kWorkSide * kWorkSide]),
      m_nWorkSide(kWorkSide) {}

TI_MPR::TI_MPR(const TI_MPR& o) : m_pWork(nullptr), m_nWorkSide(0) { *this = o; }

TI_MPR& TI_MPR::operator=(const TI_MPR& o) {
  if (this == &o) return *this;
  m_matPlane = o.m_matPlane;
  m_OutBox = o.m_OutBox;
  m_pVolData = o.m_pVolData;
  m_VolBox = o.m_VolBox;
  m_pOut = o.m_pOut;
  m_fThickness = o.m_fThickness;
  m_nInterpolation = o.m_nInterpolation;
  m_nCurveMode = o.m_nCurveMode;
  m_bQuick = o.m_bQuick;
  m_MT = o.m_MT;
  m_bMIP = o.m_bMIP;
  m_bMinIP = o.m_bMinIP;
  m_fMMPerColumn = o.m_fMMPerColumn;
  m_bNoInterrupt = o.m_bNoInterrupt;
  m_OutRect = o.m_OutRect;
  m_bKeepOrientation = o.m_bKeepOrientation;
  m_fRotAngle = o.m_fRotAngle;
  m_matRotPlane = o.m_matRotPlane;
  m_WorkBox = o.m_WorkBox;
  m_fAvgScale = o.m_fAvgScale;
  m_nMainAxis = o.m_nMainAxis;
  // The intermediate buffer is never shared: a copy gets its own of the same capacity.
  short* work = new short[static_cast<size_t>(o.m_nWorkSide) * o.m_nWorkSide];
  delete[] m_pWork;
  m_pWork = work;
  m_nWorkSide = o.m_nWorkSide;
  return *this;
}

TI_MPR::~TI_MPR() { delete[] m_pWork; }

bool TI_MPR::VolumeUsable() const {
  if (!m_pVolData || !m_pVolData->GetSlices()) return false;
  const TI_Box* vb = m_pVolData->GetBox();
  for (int a = 0; a < 3; ++a)
    if (m_VolBox.GetDims()[a] < 1 || m_VolBox.GetDims()[a] != vb->GetDims()[a]) return false;
  for (int k = 0; k < m_VolBox.GetZ(); ++k)
    if (!m_pVolData->GetSlices()[k]) return false;
  return true;
}

void TI_MPR::SetOutRectFromBounds(const short* bounds) {
  const int nx = m_OutBox.GetX(), ny = m_OutBox.GetY();
  int left = nx, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < ny; ++y) {
    const int f = bounds[2 * y], l = bounds[2 * y + 1];
    if (f > l) continue;
    left = std::min(left, f);
    right = std::max(right, l);
    if (top < 0) top = y;
    bottom = y;
  }
  const int w = right - left + 1, h = bottom - top + 1;
  m_OutRect = (w < 1 || h < 1 || top < 0) ? TI_Rect() : TI_Rect(left, top, w, h);
}

void TI_MPR::PrepareCBounds(short* bounds, float offset, bool init) {
  const TI_Mat M = m_VolBox.GetFromNormTrans() * m_matPlane * TI_TransMat(0.0f, 0.0f, offset) *
                   m_OutBox.GetPhysToIntTrans();
  const int nx = m_OutBox.GetX(), ny = m_OutBox.GetY();
  const bool trilinear = m_nInterpolation != 0 || m_fThickness > 0.0f;
  bool first = true;
  for (int a = 0; a < 3; ++a) {
    const float n = static_cast<float>(m_VolBox.GetDims()[a]);
    const float d = 0.01f / n + (trilinear ? 0.5f / n : 0.0f);
    TI_3Vec lo(0.0f, 0.0f, 0.0f, d), hi(0.0f, 0.0f, 0.0f, -(1.0f - d));
    lo.Ptr()[a] = -1.0f;
    hi.Ptr()[a] = 1.0f;
    for (TI_3Vec* face : {&lo, &hi}) {
      TI_3Vec p = face->PlaneTransform(M);
      p.Normalize();
      TI_ClipBounds(bounds, nx, ny, p.Ptr(), init && first);
      first = false;
    }
  }
}

void TI_MPR::CalcRotation() {
  TI_Mat L = m_VolBox.GetIntToPhysTrans() * m_matPlane;
  L.ResetTranslation();
  TI_3Vec Y = TI_3Vec(0.0f, 1.0f, 0.0f) * L, Z = TI_3Vec(0.0f, 0.0f, 1.0f) * L;
  double a;
  if (10.0f * (Y.x * Y.x + Y.y * Y.y) > Z.x * Z.x + Z.y * Z.y)
    a = std::atan2(static_cast<double>(Y.y), static_cast<double>(Y.x));
  else
    a = std::atan2(static_cast<double>(Z.y), static_cast<double>(Z.x));
  m_fRotAngle = static_cast<float>(1.570796326795 - a);
  const TI_3Vec c = m_OutBox.GetCenter();
  const float Wx = m_OutBox.GetSideVec(0).Abs(), Wy = m_OutBox.GetSideVec(1).Abs();
  const float D = std::sqrt(Wx * Wx + Wy * Wy);
  m_matRotPlane = m_matPlane * TI_TransMat(-c.x, -c.y, -c.z) * TI_RotMat(m_fRotAngle, 2);
  const float ppmm = static_cast<float>(m_OutBox.GetX()) / Wx;
  float f = 1.0f;
  if (m_fThickness > 80.0f)
    f = 3.0f;
  else if (m_fThickness > 20.0f)
    f = 1.0f + (m_fThickness - 20.0f) * 2.0f / 60.0f;
  f = std::max(f, std::min(3.0f, std::sqrt(9.5367431640625e-07f * ppmm * ppmm * D * D)));
  const int H = std::max(1, static_cast<int>(ppmm * D / f));
  if (H > m_nWorkSide) {
    const int side = static_cast<int>(H * 1.1);
    short* work = new short[static_cast<size_t>(side) * side];
    delete[] m_pWork;
    m_pWork = work;
    m_nWorkSide = side;
  }
  TI_PhysBox pb(D, D, 1.0f);
  pb.Centralize();
  m_WorkBox = TI_Box(pb, H, H, 1);
}

void TI_MPR::CalcRaster() {
  const TI_Mat savedPlane = m_matPlane;
  const TI_Box savedBox = m_OutBox;
  short* const savedOut = m_pOut;
  const int onx = m_OutBox.GetX(), ony = m_OutBox.GetY();
  m_OutRect = TI_Rect();
  if (!m_pOut || onx <= 0 || ony <= 0) return;
  if (!VolumeUsable()) {
    // Nothing to sample: the background of the volume, or 0x8080 without one.
    const short bg = static_cast<short>(m_pVolData ? m_pVolData->GetMinPixelValue() : -32640);
    std::fill(m_pOut, m_pOut + static_cast<size_t>(onx) * ony, bg);
    return;
  }
  TI_Mat W;
  // The quick pass samples a rotated intermediate raster of reduced resolution and warps it
  // to the output. When that raster would hold as many pixels as the output or more (a thin
  // or thin-slab plane on an output up to about 1024 pixels a side: its side is the output's
  // diagonal), it buys nothing: the output is sampled directly, as by the full pass, which
  // costs no more samples and no warp (the quick pass of a turning 512 x 512 plane took
  // twice the full pass's time). Nothing polls for interruption either way.
  bool warp = false;
  if (m_bQuick) {
    CalcRotation();
    warp = static_cast<int64_t>(m_WorkBox.GetX()) * m_WorkBox.GetY() < static_cast<int64_t>(onx) * ony;
  }
  if (warp) {
    W = m_OutBox.GetIntToPhysTrans() * m_matPlane.Inv() * m_matRotPlane * m_WorkBox.GetPhysToIntTrans();
    m_matPlane = m_matRotPlane;
    m_OutBox = m_WorkBox;
    m_pOut = m_pWork;
  }
  const int nx = m_OutBox.GetX(), ny = m_OutBox.GetY();
  std::fill(m_pOut, m_pOut + static_cast<size_t>(nx) * ny, static_cast<short>(m_pVolData->GetMinPixelValue()));
  std::vector<short> bounds(2 * static_cast<size_t>(ny));
  if (m_fThickness > 0.0f) {
    PrepareCBounds(bounds.data(), m_fThickness * 0.5f, true);
    PrepareCBounds(bounds.data(), -m_fThickness * 0.5f, false);
  } else {
    PrepareCBounds(bounds.data(), 0.0f, true);
  }
  if (warp) {
    const TI_3Vec planes[4] = {TI_3Vec(-1.0f, 0.0f, 0.0f, -4.0f), TI_3Vec(1.0f, 0.0f, 0.0f, -4.0f - onx),
                               TI_3Vec(0.0f, -1.0f, 0.0f, -4.0f), TI_3Vec(0.0f, 1.0f, 0.0f, -4.0f - ony)};
    for (const TI_3Vec& q : planes) {
      TI_3Vec p = q.PlaneTransform(W);
      TI_ClipBounds(bounds.data(), nx, ny, p.Ptr(), false);
    }
  } else {
    SetOutRectFromBounds(bounds.data());
  }
  if (m_fThickness > 0.0f) {
    TI_3Vec step;
    const int h = CalcZVec(&step);
    CalcImageAvgTriLin(bounds.data(), h, step.Ptr());
  } else if (m_nInterpolation == 0) {
    CalcImageNN(bounds.data());
  } else if (m_nInterpolation == 1) {
    CalcImageTriLin(bounds.data());
  }
  if (warp) {
    m_matPlane = savedPlane;
    m_OutBox = savedBox;
    m_pOut = savedOut;
    // The whole output raster receives the warped intermediate image.
    m_OutRect = TI_Rect(0, 0, onx, ony);
    int srcSize[2] = {nx, ny}, dstSize[2] = {onx, ony};
    TI_LinShearZoom(m_pWork, m_pOut, srcSize, dstSize, W, 0x8080);
  }
}

namespace {

// Fixed-point line of the output grid through U (output integer to volume integer).
bool MakeLine(const TI_Mat& U, bool half, FixLine* L) {
  TI_3Vec p0 = TI_3Vec(0.5f, 0.5f, 0.0f) * U;
  if (half) {
    p0.x -= 0.5f;
    p0.y -= 0.5f;
    p0.z -= 0.5f;
  }
  if (TooFar(p0)) return false;
  const float* pp = p0.Ptr();
  for (int a = 0; a < 3; ++a) {
    L->p0[a] = ToFix(pp[a]);
    L->pix[a] = ToFix(U.m[a]);
    L->row[a] = ToFix(U.m[4 + a]);
  }
  return true;
}

// Narrows a row segment to the pixels whose samples stay inside the volume: the float
// bounds already do, this only guards their rounding at the faces.
void Tighten(const FixLine& L, int y, const int32_t* slab, int samples, const int* n, int reach, int* first,
             int* last) {
  auto ok = [&](int x) {
    int32_t p[3];
    L.At(x, y, p);
    if (!Inside(p[0], p[1], p[2], n, reach)) return false;
    if (slab && samples > 1) {
      int32_t q[3];
      for (int a = 0; a < 3; ++a)
        q[a] = static_cast<int32_t>(p[a] + static_cast<int64_t>(samples - 1) * slab[a]);
      if (!Inside(q[0], q[1], q[2], n, reach)) return false;
    }
    return true;
  };
  while (*first <= *last && !ok(*first)) ++*first;
  while (*last >= *first && !ok(*last)) --*last;
}

}  // namespace

void TI_MPR::CalcImageNN(short* bounds) {
  const TI_Mat U = (m_VolBox.GetIntToPhysTrans() * m_matPlane * m_OutBox.GetPhysToIntTrans()).Inv();
  FixLine L;
  if (!MakeLine(U, false, &L)) return;
  const int nx = m_OutBox.GetX(), ny = m_OutBox.GetY();
  short* const* slices = m_pVolData->GetSlices();
  const int* n = m_VolBox.GetDims();
  for (int y = 0; y < ny; ++y) {
    int first = std::max<int>(bounds[2 * y], 0), last = std::min<int>(bounds[2 * y + 1], nx - 1);
    Tighten(L, y, nullptr, 1, n, 0, &first, &last);
    if (first > last) continue;
    int32_t p[3];
    L.At(first, y, p);
    short* d = m_pOut + static_cast<size_t>(y) * nx;
    for (int x = first; x <= last; ++x, p[0] += L.pix[0], p[1] += L.pix[1], p[2] += L.pix[2])
      d[x] = static_cast<short>(NearestSample(slices, n[0], p[0], p[1], p[2]));
  }
}

void TI_MPR::CalcImageTriLin(short* bounds) {
  const TI_Mat U = (m_VolBox.GetIntToPhysTrans() * m_matPlane * m_OutBox.GetPhysToIntTrans()).Inv();
  FixLine L;
  if (!MakeLine(U, true, &L)) return;
  const int nx = m_OutBox.GetX(), ny = m_OutBox.GetY();
  short* const* slices = m_pVolData->GetSlices();
  const int* n = m_VolBox.GetDims();
#pragma omp parallel for schedule(static)
  for (int b = 0; b < 16; ++b) {
    for (int y = b * ny / 16; y < (b + 1) * ny / 16; ++y) {
      int first = std::max<int>(bounds[2 * y], 0), last = std::min<int>(bounds[2 * y + 1], nx - 1);
      Tighten(L, y, nullptr, 1, n, 1, &first, &last);
      if (first > last) continue;
      int32_t p[3];
      L.At(first, y, p);
      short* d = m_pOut + static_cast<size_t>(y) * nx;
      for (int x = first; x <= last; ++x, p[0] += L.pix[0], p[1] += L.pix[1], p[2] += L.pix[2]) {
        if (x + kAhead <= last) {
          const int32_t X = p[0] + kAhead * L.pix[0], Y = p[1] + kAhead * L.pix[1], Z = p[2] + kAhead * L.pix[2];
          const ptrdiff_t o = static_cast<ptrdiff_t>(Y >> 18) * n[0] + (X >> 18);
          __builtin_prefetch(slices[Z >> 18] + o);
          __builtin_prefetch(slices[Z >> 18] + o + n[0]);
          __builtin_prefetch(slices[(Z >> 18) + 1] + o);
          __builtin_prefetch(slices[(Z >> 18) + 1] + o + n[0]);
        }
        d[x] = static_cast<short>(TrilinearSample(slices, n[0], p[0], p[1], p[2]));
      }
    }
  }
}

// ---- thick slabs ----

int TI_MPR::CalcZVec(TI_3Vec* step) {
  TI_Mat P = m_matPlane.Inv();
  P.ResetTranslation();
  const TI_3Vec u = TI_3Vec(1.0f, 0.0f, 0.0f) * P, v = TI_3Vec(0.0f, 1.0f, 0.0f) * P;
  TI_3Vec n = TI_Cross(u, v);
  n.Normalize();
  TI_Mat G = m_VolBox.GetPhysToIntTrans();
  G.ResetTranslation();
  TI_3Vec s = n;
  s.LinearTransform(G);
  m_nMainAxis = s.GreatestElem();
  const float o = s.Ptr()[m_nMainAxis];
  if (step) *step = s * (1.0f / o);
  // The whole steps of 1/|o| mm within half the slab. The quotient of a slab that is an exact
  // multiple of twice the step (5 mm on 1.25 mm slices) comes out a rounding error below the
  // whole number; truncating it would lose the outermost sample on each side.
  const double steps = (static_cast<double>(m_fThickness) * 0.5) * std::fabs(static_cast<double>(o));
  if (!(steps > 0.0)) return 0;
  if (steps > 1e6) return 1000000;
  return static_cast<int>(steps + 1e-4);
}

namespace {

// The average slab of one row segment. The step S advances the main axis by exactly one
// voxel, so every sample of a pixel shares the fraction f along it: the pixel is the lerp
// by f of two sums of bilinear samples, one taken on the planes i0 .. i0 + n - 1 across
// the main axis, the other on the planes one voxel further, each at the sample's position
// in the other two axes (lower axis first). The planes are addressed by pointer steps of
// the main axis, fixed at compile time, instead of per-sample index arithmetic.
template <int Axis>
void AvgSlabRow(short* const* slices, int vnx, int count, int samples, float scale, short* d, const int32_t* p0,
                const int32_t* S, const int32_t* pix) {
  constexpr int a1 = Axis == 0 ? 1 : 0, a2 = Axis == 2 ? 1 : 2;
  // Offset of the next voxel along the first in-plane axis, and of the next plane along
  // the main axis within one slice (the z axis changes slice instead).
  const ptrdiff_t d1 = a1 == 0 ? 1 : vnx;
  const ptrdiff_t e1 = Axis == 0 ? 1 : Axis == 1 ? vnx : 0;
  int32_t p[3] = {p0[0], p0[1], p0[2]};
  for (int i = 0; i < count; ++i) {
    const int i0 = p[Axis] >> 18, f = Weight(p[Axis]);
    int32_t u1 = p[a1], u2 = p[a2];
    int32_t sum0 = 0, sum1 = 0;
    for (int j = 0; j < samples; ++j, u1 += S[a1], u2 += S[a2]) {
      const int c1 = u1 >> 18, c2 = u2 >> 18, w1 = Weight(u1), w2 = Weight(u2);
      const short *A0, *A1, *B0, *B1;  // plane i0 + j (A) and i0 + j + 1 (B), at c2 and c2 + 1
      if constexpr (Axis == 2) {
        const ptrdiff_t o = static_cast<ptrdiff_t>(c2) * vnx + c1;
        A0 = slices[i0 + j] + o;
        B0 = slices[i0 + j + 1] + o;
        A1 = A0 + vnx;
        B1 = B0 + vnx;
      } else {
        const int m = i0 + j;
        const ptrdiff_t o = Axis == 1 ? static_cast<ptrdiff_t>(m) * vnx + c1 : static_cast<ptrdiff_t>(c1) * vnx + m;
        A0 = slices[c2] + o;
        A1 = slices[c2 + 1] + o;
        B0 = A0 + e1;
        B1 = A1 + e1;
      }
      sum0 += Lerp(Lerp(A0[0], A0[d1], w1), Lerp(A1[0], A1[d1], w1), w2);
      sum1 += Lerp(Lerp(B0[0], B0[d1], w1), Lerp(B1[0], B1[d1], w1), w2);
    }
    // 64-bit product: many samples with steep neighbour differences exceed 32 bits.
    const int32_t r = sum0 + static_cast<int32_t>((static_cast<int64_t>(sum1 - sum0) * f) >> 15);
    d[i] = static_cast<short>(static_cast<int>(static_cast<float>(r) * scale));
    p[0] += pix[0];
    p[1] += pix[1];
    p[2] += pix[2];
  }
}

}  // namespace

void TI_MPR::CalcImageAvgTriLin(short* bounds, int half, float* step) {
  const int n = 2 * half + 1;
  m_fAvgScale = 1.0f / static_cast<float>(n);
  const TI_Mat U = (m_VolBox.GetIntToPhysTrans() * m_matPlane * m_OutBox.GetPhysToIntTrans()).Inv();
  FixLine L;
  if (!MakeLine(U, true, &L)) return;
  int32_t S[3];
  for (int a = 0; a < 3; ++a) {
    S[a] = ToFix(step[a]);
    L.p0[a] = static_cast<int32_t>(L.p0[a] - static_cast<int64_t>(half) * S[a]);
  }
  const int nx = m_OutBox.GetX(), ny = m_OutBox.GetY();
  short* const* slices = m_pVolData->GetSlices();
  const int* dims = m_VolBox.GetDims();
  const int vnx = dims[0];
  const int axis = m_nMainAxis;
  const bool poll = !m_bQuick && !m_bNoInterrupt;
  const bool average = !m_bMIP && !m_bMinIP;
  // Set by the first thread that sees the interrupt request, read by all of them.
  std::atomic<bool> interrupted{false};
  // Rows differ in length (the slab must lie inside the volume): the blocks are handed out
  // as the threads come free.
#pragma omp parallel for schedule(dynamic)
  for (int b = 0; b < 256; ++b) {
    if (poll) {
      if (!interrupted.load(std::memory_order_relaxed) && m_MT.InterruptRequest(12))
        interrupted.store(true, std::memory_order_relaxed);
      if (interrupted.load(std::memory_order_relaxed)) continue;
    }
    for (int y = b * ny / 256; y < (b + 1) * ny / 256; ++y) {
      int first = std::max<int>(bounds[2 * y], 0), last = std::min<int>(bounds[2 * y + 1], nx - 1);
      Tighten(L, y, S, n, dims, 1, &first, &last);
      if (average && first <= last) {
        // The averaging kernels step the main axis by whole voxels from the first sample.
        auto mainOk = [&](int x) {
          int32_t p[3];
          L.At(x, y, p);
          const int i0 = p[axis] >> 18;
          return i0 >= 0 && i0 + n <= dims[axis] - 1;
        };
        while (first <= last && !mainOk(first)) ++first;
        while (last >= first && !mainOk(last)) --last;
      }
      if (first > last) continue;
      const int count = last - first + 1;
      int32_t p[3];
      L.At(first, y, p);
      short* d = m_pOut + static_cast<size_t>(y) * nx + first;
      if (m_bMIP) {
        CalcLineMIP(count, n, d, p[0], p[1], p[2], S[0], S[1], S[2], L.pix[0], L.pix[1], L.pix[2]);
      } else if (m_bMinIP) {
        CalcLineMin(count, n, d, p[0], p[1], p[2], S[0], S[1], S[2], L.pix[0], L.pix[1], L.pix[2]);
      } else if (axis == 0) {
        AvgSlabRow<0>(slices, vnx, count, n, m_fAvgScale, d, p, S, L.pix);
      } else if (axis == 1) {
        AvgSlabRow<1>(slices, vnx, count, n, m_fAvgScale, d, p, S, L.pix);
      } else {
        AvgSlabRow<2>(slices, vnx, count, n, m_fAvgScale, d, p, S, L.pix);
      }
    }
  }
}

namespace {

// Lines order of the maximum / minimum slab: one layer of samples swept across the
// whole segment before the next.
template <bool Max>
void SlabLines(short* const* slices, int nx, int count, int samples, short* dst, int32_t x, int32_t y,
               int32_t z, int32_t sx, int32_t sy, int32_t sz, int32_t px, int32_t py, int32_t pz) {
  std::fill(dst, dst + count, static_cast<short>(Max ? -32640 : 32639));
  for (int j = 0; j < samples; ++j) {
    int32_t X = x + j * sx, Y = y + j * sy, Z = z + j * sz;
    if (std::abs(py) < 3) {
      const int iy = Y >> 18, fy = Weight(Y);
      for (int i = 0; i < count; ++i, X += px, Z += pz) {
        const int ix = X >> 18, iz = Z >> 18, fx = Weight(X), fz = Weight(Z);
        const ptrdiff_t o = static_cast<ptrdiff_t>(iy) * nx + ix;
        const short* a = slices[iz] + o;
        const short* b = slices[iz + 1] + o;
        const int c0 = Lerp(Lerp(a[0], a[1], fx), Lerp(a[nx], a[nx + 1], fx), fy);
        const int c1 = Lerp(Lerp(b[0], b[1], fx), Lerp(b[nx], b[nx + 1], fx), fy);
        const int v = Lerp(c0, c1, fz);
        if (Max ? v > dst[i] : v < dst[i]) dst[i] = static_cast<short>(v);
      }
    } else if (std::abs(pz) >= 3) {
      for (int i = 0; i < count; ++i, X += px, Y += py, Z += pz) {
        const int v = TrilinearSample(slices, nx, X, Y, Z);
        if (Max ? v > dst[i] : v < dst[i]) dst[i] = static_cast<short>(v);
      }
    } else {
      const int iz = Z >> 18, fz = Weight(Z);
      const short* A = slices[iz];
      const short* B = slices[iz + 1];
      for (int i = 0; i < count; ++i, X += px, Y += py) {
        const int ix = X >> 18, iy = Y >> 18, fx = Weight(X), fy = Weight(Y);
        const ptrdiff_t o = static_cast<ptrdiff_t>(iy) * nx + ix;
        const short* a = A + o;
        const short* b = B + o;
        const int c0 = Lerp(Lerp(a[0], a[1], fx), Lerp(a[nx], a[nx + 1], fx), fy);
        const int c1 = Lerp(Lerp(b[0], b[1], fx), Lerp(b[nx], b[nx + 1], fx), fy);
        const int v = Lerp(c0, c1, fz);
        if (Max ? v > dst[i] : v < dst[i]) dst[i] = static_cast<short>(v);
      }
    }
  }
}

template <bool Max>
void SlabRays(short* const* slices, int nx, int count, int samples, short* dst, int32_t x, int32_t y,
              int32_t z, int32_t sx, int32_t sy, int32_t sz, int32_t px, int32_t py, int32_t pz) {
  for (int i = 0; i < count; ++i, x += px, y += py, z += pz) {
    int32_t acc = Max ? -88888 : 88888;
    int32_t X = x, Y = y, Z = z;
    for (int j = 0; j < samples; ++j, X += sx, Y += sy, Z += sz) {
      const int v = TrilinearSample(slices, nx, X, Y, Z);
      acc = Max ? std::max(acc, v) : std::min(acc, v);
    }
    dst[i] = static_cast<short>(acc);
  }
}

}  // namespace

void TI_MPR::CalcLineMIP(int count, int samples, short* dst, int x, int y, int z, int sx, int sy, int sz,
                         int px, int py, int pz) {
  if (std::abs(sx) > 65536) {
    CalcLineMIPRays(count, samples, dst, x, y, z, sx, sy, sz, px, py, pz);
    return;
  }
  SlabLines<true>(m_pVolData->GetSlices(), m_pVolData->GetBox()->GetX(), count, samples, dst, x, y, z, sx, sy,
                  sz, px, py, pz);
}

void TI_MPR::CalcLineMIPRays(int count, int samples, short* dst, int x, int y, int z, int sx, int sy, int sz,
                             int px, int py, int pz) {
  SlabRays<true>(m_pVolData->GetSlices(), m_pVolData->GetBox()->GetX(), count, samples, dst, x, y, z, sx, sy, sz,
                 px, py, pz);
}

void TI_MPR::CalcLineMin(int count, int samples, short* dst, int x, int y, int z, int sx, int sy, int sz,
                         int px, int py, int pz) {
  short* const* slices = m_pVolData->GetSlices();
  const int nx = m_pVolData->GetBox()->GetX();
  if (std::abs(sx) > 65536)
    SlabRays<false>(slices, nx, count, samples, dst, x, y, z, sx, sy, sz, px, py, pz);
  else
    SlabLines<false>(slices, nx, count, samples, dst, x, y, z, sx, sy, sz, px, py, pz);
}
