// Curved reslicing: the volume unfolded along a curve, one output line across the curve
// per curve sample, sampled along the curve's normal (optionally as a slab).
#include <rastercore/TI_HighLevelZoom.h>
#include <rastercore/TI_ISpline.h>
#include <rastercore/TI_MPR.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_VolData.h>

#include "TI_VolumeSampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace TI_VolumeSampling;

namespace {

// Written over the whole output before any sampling, so pixels beside the curve or outside the
// volume keep this value.
constexpr short kCurveBackground = -32640;

TI_3Vec Unit(TI_3Vec v) {
  v.Normalize();
  return v;
}

// Used for directions and offsets, which must not pick up the matrix's translation; points go
// through operator* instead.
TI_3Vec Linear(TI_3Vec v, const TI_Mat& m) {
  v.LinearTransform(m);
  return v;
}

// Narrows [lo, hi] to the part of the line q + s·d inside the unit cube; exactly two
// face hits are required, anything else empties the interval.
void ClipUnitCube(const TI_3Vec& q, const TI_3Vec& d, float* lo, float* hi) {
  float hits[6];
  int n = 0;
  const float* qp = q.Ptr();
  const float* dp = d.Ptr();
  for (int a = 0; a < 3; ++a) {
    // A squared component up to 1e-10 counts as parallel to this axis's two faces, which keeps the
    // divisions below finite.
    if (dp[a] * dp[a] <= 1e-10f) continue;
    // Parameters where the line meets the faces at 0 and 1: qp 0.5 with dp 0.25 gives s = -2 and s
    // = 2.
    const float s2[2] = {-qp[a] / dp[a], (1.0f - qp[a]) / dp[a]};
    for (float s : s2) {
      bool inside = true;
      for (int b = 0; b < 3; ++b) {
        if (b == a) continue;
        const float c = qp[b] + s * dp[b];
        if (c < 0.0f || c > 1.0f) inside = false;
      }
      if (inside && n < 6) hits[n++] = s;
    }
  }
  if (n != 2) {
    *lo = 1.0f;
    *hi = 0.0f;
    return;
  }
  *lo = std::max(*lo, std::min(hits[0], hits[1]));
  *hi = std::min(*hi, std::max(hits[0], hits[1]));
}

// Per-sample extents of N curve samples; returns false when no sample meets the volume.
bool Extents(TI_ISpline* c, int N, float h, const TI_Mat& N0, std::vector<float>* lo, std::vector<float>* hi,
             float* glo, float* ghi) {
  lo->assign(N, 1.0f);
  hi->assign(N, 0.0f);
  *glo = 1e9f;
  *ghi = -1e9f;
  for (int i = 0; i < N; ++i) {
    // Samples sit at the centres of N equal parts, so the curve's ends are not sampled: N = 4
    // gives t = 0.125, 0.375, 0.625 and 0.875.
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(N);
    const TI_3Vec p = c->GetValue(t) * N0;
    // The normal gets unit length before the transform, so s along d still counts physical length
    // and the intervals turn into columns by a factor O alone.
    const TI_3Vec d = Linear(Unit(c->GetNormal(t)), N0);
    float l = -9e9f, r = 9e9f;
    // The interval keeps what both outer lines of the slab, p + U and p - U, have in common, so
    // the whole slab stays inside. A negative h clips the centre line alone.
    if (h >= 0.0f) {
      const TI_3Vec u = Unit(c->GetTangent(t)) * h;
      const TI_3Vec U = Linear(TI_Cross(u, TI_3Vec(0.0f, 0.0f, 1.0f)), N0);
      ClipUnitCube(p + U, d, &l, &r);
      if (l <= r) ClipUnitCube(p - U, d, &l, &r);
    } else {
      ClipUnitCube(p, d, &l, &r);
    }
    (*lo)[i] = l;
    (*hi)[i] = r;
    if (l < r) {
      *glo = std::min(*glo, l);
      *ghi = std::max(*ghi, r);
    }
  }
  return *glo < *ghi;
}

// FirstRow and LastRow pick whole columns inside the interval: lo * O = 2.3 gives 3 and -2.3 gives
// -2, while hi * O = 2.3 gives 2 and -2.3 gives -3. The empty interval (1, 0) yields a first of at
// least 1 and a last of 0, so it stays empty.
int FirstRow(float lo, float O) { return lo >= 0.0f ? static_cast<int>(1.0f + lo * O) : static_cast<int>(lo * O); }
int LastRow(float hi, float O) { return hi >= 0.0f ? static_cast<int>(hi * O) : static_cast<int>(hi * O - 1.0f); }

}  // namespace

// Derives the geometry that CalcCurved draws with and Phys2Screen maps with, so the two agree as
// long as the box, volume, thickness and mode are unchanged between them. On false, L may be
// partly filled and must not be used.
bool TI_MPR::CurveLayoutFor(TI_ISpline* curve, CurveLayout* L) {
  if (!curve || curve->IsEmpty() || !m_pVolData) return false;
  const int nx = m_OutBox.GetX(), ny = m_OutBox.GetY();
  if (nx <= 0 || ny <= 0) return false;
  TI_Box* B = m_pVolData->GetBox();
  if (B->GetX() < 1 || B->GetY() < 1 || B->GetZ() < 1) return false;
  L->K = curve->GetLength();
  // A curve shorter than a millimetre has no usable normal or sample spacing.
  if (!(L->K >= 1.0f) || !std::isfinite(L->K)) return false;
  const TI_Mat N0 = B->GetPartialPhysBox(0.6f, 0.6f, 0.6f).GetToNormTrans();
  const TI_3Vec chord = curve->GetEndPoint() - curve->GetStartPoint();
  const int a = chord.GreatestElem();
  const bool cpos = chord.Ptr()[a] > 0.0f;
  TI_3Vec n = curve->GetNormal(0.5f);
  n.Ptr()[a] = 0.0f;
  const int b = n.GreatestElem();
  bool tr = false, hf = false, vf = cpos;
  if (m_bKeepOrientation) {
    vf = false;
  } else if (b == 2) {
    tr = true;
    hf = true;
    vf = !cpos;
  } else if (b == 1) {
    if (a == 0) {
      tr = true;
      vf = !cpos;
    }
  } else {
    hf = true;
    vf = (a == 1) != cpos;
  }
  const bool fill = m_nCurveMode == 1;
  if (fill && !m_bKeepOrientation) {
    const float r = static_cast<float>(nx) / static_cast<float>(ny);
    // Fill mode on a clearly oblong output runs the curve along the longer side: 800 by 400 gives
    // r = 2, so an untransposed layout becomes transposed and T is 800. Ratios from 0.75 to
    // 1.33333 keep the orientation chosen above.
    if ((r < 0.75f || r > 1.33333f) && ((nx > ny) != tr)) {
      tr = !tr;
      hf = !hf;
    }
  }
  L->transpose = tr;
  L->hflip = hf;
  L->vflip = vf;
  L->T = tr ? nx : ny;
  L->W = tr ? ny : nx;
  float glo, ghi;
  L->N = L->T;
  if (!Extents(curve, L->N, m_fThickness, N0, &L->lo, &L->hi, &glo, &ghi)) return false;
  const float M = ghi - glo;
  const float TW = static_cast<float>(L->T) / static_cast<float>(L->W);
  // With one scale for both directions, T samples would make the widest extent overflow W. N
  // becomes W * K / M: T = W = 400, K = 100 and M = 200 give N = 200, hence 0.5 mm per sample and
  // 400 columns for the 200 mm. The sample positions move with N, so the extents are computed
  // again.
  if (!fill && TW > L->K / M) {
    L->N = static_cast<int>(static_cast<float>(L->T) * (L->K / M) / TW);
    if (L->N < 1) return false;
    if (!Extents(curve, L->N, m_fThickness, N0, &L->lo, &L->hi, &glo, &ghi)) return false;
  }
  L->mmPerSample = L->K / static_cast<float>(L->N);
  L->O = 1.0f / L->mmPerSample;
  const int first = FirstRow(glo, L->O), last = LastRow(ghi, L->O);
  L->V = (L->T - L->N) / 2;
  // Column of the curve itself, chosen to centre the used columns: first = -100, last = 299 and W
  // = 400 give Y = 100, so they land on 0 to 399. Fill mode keeps the curve in the middle and
  // crops what sticks out.
  L->Y = fill ? L->W / 2 : -((first + last - L->W) / 2);
  return true;
}

void TI_MPR::CalcCurved(TI_ISpline* curve) {
  const int nx = m_OutBox.GetX(), ny = m_OutBox.GetY();
  if (!m_pOut || nx <= 0 || ny <= 0) return;
  std::fill(m_pOut, m_pOut + static_cast<size_t>(nx) * ny, kCurveBackground);
  if (!curve || curve->IsEmpty()) return;
  m_OutRect = TI_Rect();
  CurveLayout L;
  if (!m_pVolData || !m_pVolData->GetSlices() || !CurveLayoutFor(curve, &L)) return;
  // Checked up front because the parallel loop hands the slice array to the samplers without
  // testing it.
  for (int k = 0; k < m_pVolData->GetBox()->GetZ(); ++k)
    if (!m_pVolData->GetSlices()[k]) return;
  m_fMMPerColumn = L.mmPerSample;
  if (m_nInterpolation != 0 && m_nInterpolation != 1) return;
  TI_Box* B = m_pVolData->GetBox();
  TI_Mat Mvox = B->GetPhysToIntTrans();
  // The trilinear sampler needs voxel centres on whole numbers, so the centre at 3.5 moves to 3.
  // It also reads the next voxel on each axis, hence the reach of 1; the nearest sampler needs
  // neither.
  if (m_nInterpolation == 1) Mvox = Mvox * TI_TransMat(-0.5f, -0.5f, -0.5f);
  const int reach = m_nInterpolation == 1 ? 1 : 0;
  const int* dims = B->GetDims();
  short* const* slices = m_pVolData->GetSlices();

  std::vector<short> separate;
  short* work = m_pOut;
  // The working image has T rows of W pixels, which is the output turned on its side, so it needs
  // its own buffer until the final transpose.
  if (L.transpose) {
    separate.assign(static_cast<size_t>(nx) * ny, kCurveBackground);
    work = separate.data();
  }
  const int T = L.T, W = L.W, N = L.N;
  TI_Rect rects[32];
  const bool fill = m_nCurveMode == 1;
#pragma omp parallel for schedule(static)
  for (int blk = 0; blk < 32; ++blk) {
    int minI = W, maxJ = -1, firstK = -1, lastK = -1;
    const bool skip = !m_bQuick && m_MT.InterruptRequest(14);
    // The integer bounds share out the samples without gap or overlap: N = 100 gives 0 to 2 for
    // block 0 and 96 to 99 for block 31. Each block writes its own rows and its own entry of
    // rects, so no locking is needed.
    for (int k = blk * N / 32; !skip && k < (blk + 1) * N / 32; ++k) {
      int I = FirstRow(L.lo[k], L.O), J = LastRow(L.hi[k], L.O);
      if (fill) {
        I = std::max(I, -L.Y);
        J = std::min(J, W - L.Y - 1);
      }
      // Columns stay inside the working row whatever the rounding of the extents.
      I = std::max(I, -L.Y);
      J = std::min(J, W - L.Y - 1);
      if (I > J) continue;
      const float t = (static_cast<float>(k) + 0.5f) / static_cast<float>(N);
      const TI_3Vec P = curve->GetValue(t) * Mvox;
      const TI_3Vec r = Linear(Unit(curve->GetNormal(t)) * m_fMMPerColumn, Mvox);
      const TI_3Vec start = P + r * static_cast<float>(I);
      const TI_3Vec u = Unit(curve->GetTangent(t)) * m_fThickness;
      const TI_3Vec U = Linear(TI_Cross(u, TI_3Vec(0.0f, 0.0f, 1.0f)), Mvox);
      const int g = U.GreatestElem();
      // Enough steps that each moves at most one voxel on the dominant axis: a component of 3.4
      // gives H = 4, steps of 0.85 and 9 samples from one face to the other. Quick mode turns that
      // into H = 3 and 7 samples.
      int H = static_cast<int>(std::fabs(U.Ptr()[g]) + 1.0f);
      if (m_bQuick) H = H / 2 + 1;
      const TI_3Vec S = U / static_cast<float>(H);
      const TI_3Vec s0 = start - U;
      int32_t F[3], R[3], Sf[3];
      for (int a = 0; a < 3; ++a) {
        F[a] = ToFix(s0.Ptr()[a]);
        R[a] = ToFix(r.Ptr()[a]);
        Sf[a] = ToFix(S.Ptr()[a]);
      }
      const int samples = 2 * H + 1;
      // Guard the fixed-point rounding at the faces: both ends of the line, both slab faces.
      auto ok = [&](int j) {
        // Positions are linear in j and m and the volume is a box, so testing the first and last
        // slab sample at both ends of the line covers everything between. The products are taken
        // in 64 bits to avoid overflow before the sum is narrowed.
        for (int m : {0, samples - 1}) {
          int32_t q[3];
          for (int a = 0; a < 3; ++a)
            q[a] = static_cast<int32_t>(F[a] + static_cast<int64_t>(j) * R[a] + static_cast<int64_t>(m) * Sf[a]);
          if (!Inside(q[0], q[1], q[2], dims, reach)) return false;
        }
        return true;
      };
      int j0 = 0, j1 = J - I;
      while (j0 <= j1 && !ok(j0)) ++j0;
      while (j1 >= j0 && !ok(j1)) --j1;
      if (j0 > j1) continue;
      short* row = work + static_cast<size_t>(k + L.V) * W + (L.Y + I);
      int32_t p[3];
      for (int a = 0; a < 3; ++a) p[a] = static_cast<int32_t>(F[a] + static_cast<int64_t>(j0) * R[a]);
      for (int j = j0; j <= j1; ++j) {
        int32_t q[3] = {p[0], p[1], p[2]};
        // The maximum starts below the 16-bit range, so the first sample replaces it.
        int32_t acc = m_bMIP ? -99999 : 0;
        for (int m = 0; m < samples; ++m) {
          const int v = reach ? TrilinearSample(slices, dims[0], q[0], q[1], q[2])
                              : NearestSample(slices, dims[0], q[0], q[1], q[2]);
          acc = m_bMIP ? std::max(acc, v) : acc + v;
          for (int a = 0; a < 3; ++a) q[a] += Sf[a];
        }
        row[j] = static_cast<short>(m_bMIP ? acc : acc / samples);
        for (int a = 0; a < 3; ++a) p[a] += R[a];
      }
      minI = std::min(minI, I + j0);
      maxJ = std::max(maxJ, I + j1);
      if (firstK < 0) firstK = k;
      lastK = k;
    }
    rects[blk] = TI_Rect(minI, firstK, maxJ - minI + 1, lastK - firstK + 1);
  }
  TI_Rect rect = rects[31];
  for (int blk = 30; blk >= 0; --blk) {
    TI_Rect r = rects[blk];
    r |= rect;
    rect = r;
  }
  rect.x += L.Y;
  rect.y += L.V;
  TI_Raster wr;
  wr.bitsPerPixel = 16;
  wr.isSigned = true;
  wr.width = W;
  wr.height = T;
  wr.data = work;
  // The raster only borrows the working pixels; owning them would free memory held by the vector
  // or by the caller's output.
  wr.ownsData = false;
  // Both flips are defined on the W by T working image, so they come before the transpose, and the
  // rectangle goes through the same steps as the pixels.
  if (L.hflip) {
    HFlipImage(&wr);
    rect.FlipX(W);
  }
  if (L.vflip) {
    VFlipImage(&wr);
    rect.FlipY(T);
  }
  if (L.transpose) {
    TI_Raster out(wr);
    out.width = T;
    out.height = W;
    out.data = m_pOut;
    TransposeImage(&wr, &out);
    rect.Transpose();
  }
  m_OutRect = rect;
}

// Maps a physical point to the screen, or a screen pixel back to a physical point when inverse is
// set. The layout is rebuilt on each call, and a failure returns all zeros.
TI_3Vec TI_MPR::Phys2Screen(TI_ISpline* curve, TI_3Vec q, bool inverse) {
  CurveLayout L;
  if (!CurveLayoutFor(curve, &L) || L.N <= 0) return TI_3Vec(0.0f, 0.0f, 0.0f, 0.0f);
  const int nx = m_OutBox.GetX(), ny = m_OutBox.GetY();
  const float step = L.K / static_cast<float>(L.N);
  if (inverse) {
    // Undoes the steps of CalcCurved in reverse order, the transpose first and then the flips, to
    // get back to a column and row of the working image.
    int along = L.transpose ? static_cast<int>(q.y) : static_cast<int>(q.x);
    if (L.hflip) along = (L.transpose ? ny : nx) - along - 1;
    int row = L.transpose ? static_cast<int>(q.x) : static_cast<int>(q.y);
    if (L.vflip) row = (L.transpose ? nx : ny) - row - 1;
    const float t = (static_cast<float>(row - L.V) + 0.5f) / static_cast<float>(L.N);
    const TI_3Vec P = curve->GetValue(t);
    const TI_3Vec r = Unit(curve->GetNormal(t)) * step;
    // Fill mode places the curve on the middle line as well: the same offset applies.
    TI_3Vec res = P + r * static_cast<float>(along - L.Y);
    res.w = 0.0f;
    return res;
  }
  float best = 8999999488.0f;
  int bi = -1;
  TI_3Vec bestFoot, bestP, bestR;
  for (int i = 0; i < L.N; ++i) {
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(L.N);
    const TI_3Vec P = curve->GetValue(t);
    const TI_3Vec r = Unit(curve->GetNormal(t)) * step;
    TI_3Vec F;
    const float d = q.DistanceFromLine(P, r, &F);
    // Each sample's normal is taken as an endless line, so a point beyond the drawn extent still
    // gets a position. On equal distances the earlier sample wins.
    if (d < best) {
      best = d;
      bi = i;
      bestFoot = F;
      bestP = P;
      bestR = r;
    }
  }
  if (bi < 0) return TI_3Vec(0.0f, 0.0f, 0.0f, 0.0f);
  // The step r is one column long, so projecting on it and dividing by its square counts columns:
  // 5 mm along the normal with a step of 0.5 gives 2.5 / 0.25 = 10.
  int along = static_cast<int>(((bestFoot - bestP) * bestR) / (bestR * bestR) + static_cast<float>(L.Y));
  int row = bi + L.V;
  if (L.hflip) along = (L.transpose ? ny : nx) - along - 1;
  if (L.vflip) row = (L.transpose ? nx : ny) - row - 1;
  const float x = static_cast<float>(L.transpose ? row : along) + 0.5f;
  const float y = static_cast<float>(L.transpose ? along : row) + 0.5f;
  return TI_3Vec(x, y, 0.5f, 0.0f);
}
