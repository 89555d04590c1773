// Maximum-intensity projection (and sum / soft-maximum projections) by shear-warp.
#include <rastercore/TI_ClippingBoundsManager.h>
#include <rastercore/TI_ClippingObject.h>
#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_MIP.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_ShearZoom.h>
#include <rastercore/TI_VolData.h>

#include "TI_VolumeKernels.h"
#include "TI_VolumeRefine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(_OPENMP)
#include <omp.h>
#endif

namespace {

int MaxThreads() {
#if defined(_OPENMP)
  return omp_get_max_threads();
#else
  return 1;
#endif
}

int ThreadNum() {
#if defined(_OPENMP)
  return omp_get_thread_num();
#else
  return 0;
#endif
}

// The mask in the layout of the projected slices (the projector's GetLayoutMask) when it
// fits them, or null. A mask on another grid cannot be read voxel for voxel: it lets
// nothing through (see MaskRefused).
TI_RealBitVol* LayoutMask(TI_RealBitVol* mask, const TI_Box* layout) {
  if (!mask) return nullptr;
  if (mask->GetX() != layout->GetX() || mask->GetY() != layout->GetY() || mask->GetZ() != layout->GetZ())
    return nullptr;
  return mask;
}

// LayoutMask returns null both for no mask and for a mask that does not fit; this tells the two
// apart, since the first lets all voxels through and the second none.
bool MaskRefused(TI_RealBitVol* mask, const TI_Box* layout) { return mask && !LayoutMask(mask, layout); }

}  // namespace

TI_MIP::TI_MIP() : m_eProjectionType(TI_PROJ_MAX) {
  m_nShearPixelWords = 1;
  m_nRefineFactor = 2;
}

TI_MIP::TI_MIP(const TI_MIP& o) : TI_ShearWarp(o), m_eProjectionType(o.m_eProjectionType) {}

TI_MIP& TI_MIP::operator=(const TI_MIP& o) {
  TI_ShearWarp::operator=(o);
  m_eProjectionType = o.m_eProjectionType;
  return *this;
}

TI_MIP::~TI_MIP() {}

// Maxima fit in one 16-bit word, while sums and powers need 32-bit pixels, hence two words.
// Refinement by 2 goes with the maximum alone, the type SlowProjectShear handles.
void TI_MIP::SetProjectionType(TI_ProjectionType t) {
  m_eProjectionType = t;
  m_nShearPixelWords = t == TI_PROJ_MAX ? 1 : 2;
  m_nRefineFactor = t == TI_PROJ_MAX ? 2 : 1;
}

// Sends each voxel row to its sheared place in the intermediate image and combines it there by
// maximum, sum or power sum. The result ends up in raster 0, from which UnShear makes the output
// picture.
void TI_MIP::ProjectShear() {
  if (m_bInterruptible && m_MT.InterruptRequest(0)) return;
  if (!m_pVolData || !GetVolData()) return;
  CalcShearTrans(true, true);
  if (m_bDummyProjection || !CanProject()) return;
  if (!m_bFastProjection) {
    SlowProjectShear();
    return;
  }
  const TI_ProjectionType type = m_eProjectionType;
  switch (type) {
    case TI_PROJ_MAX: {
      // The warp's background, so that pixels no voxel reached blend into it seamlessly.
      const short bg = static_cast<short>(m_bMinAsBackground ? m_pVolData->GetMinPixelValue() : -32768);
      for (int i = 0; i < 8; ++i) {
        short* d = static_cast<short*>(m_ShearRaster[i].data);
        std::fill(d, d + static_cast<size_t>(m_ShearRaster[i].width) * m_ShearRaster[i].height, bg);
      }
      break;
    }
    case TI_PROJ_SUM:
      for (int i = 0; i < 4; ++i) std::memset(m_ShearRaster[i].data, 0, m_ShearRaster[i].GetSize());
      break;
    case TI_PROJ_NORM4:
    case TI_PROJ_NORM16:
      std::memset(m_ShearRaster[0].data, 0, m_ShearRaster[0].GetSize());
      break;
    default:
      return;
  }
  const int nx = m_ShearBox.GetX(), ny = m_ShearBox.GetY(), nz = m_ShearBox.GetZ();
  short** slices = GetSlices();
  // p0 is where the centre of voxel (0, 0, 0) lands and s the shift from one slice to the next, so
  // slice k needs only p0 + k * s and no matrix product.
  const TI_3Vec p0 = TI_3Vec(0.5f, 0.5f, 0.5f) * m_matShear;
  TI_3Vec s(0.0f, 0.0f, 1.0f);
  s.LinearTransform(m_matShear);
  const short* bounds = CalcClippingBounds();
  // Added to a raw value, this gives a scale on which air is about 0 when the slope is 1:
  // intercept -1024 makes a = -24, so raw 1000 counts as 976. Negative results are clamped to 0
  // below.
  const int a = static_cast<int>(m_pVolData->GetRescaleIntercept()) + 1000;
  const int W = GetShearRasterWidthInPixels(), H = m_ShearRaster[0].height;
  const int pa = m_nPrincipalAxis;
  TI_RealBitVol* given = GetLayoutMask();
  TI_RealBitVol* mask = LayoutMask(given, GetBox());
  // A mask that does not fit the volume lets nothing through: the cleared rasters stay.
  const int bands = MaskRefused(given, GetBox()) ? 0 : H / 8 + 1;
  std::atomic<bool> interrupted{false};
#pragma omp parallel for schedule(dynamic, 1)
  for (int b = 0; b < bands; ++b) {
    // An interruptible pass stops between bands (the picture is then left unfinished).
    if (m_bInterruptible && (interrupted.load(std::memory_order_relaxed) || m_MT.InterruptRequest(0))) {
      interrupted.store(true, std::memory_order_relaxed);
      continue;
    }
    // Bands share their borders, so each image row belongs to exactly one: H = 20 makes 3 bands,
    // rows 0 to 5, 6 to 12 and 13 to 19. Threads therefore never write the same pixel and need no
    // lock.
    const int r0 = b * H / bands, r1 = (b + 1) * H / bands;
    for (int k = 0; k < nz; ++k) {
      const TI_3Vec p = p0 + s * static_cast<float>(k);
      const int X = static_cast<int>(p.x), Y = static_cast<int>(p.y);
      const int j0 = std::max(0, r0 - Y), j1 = std::min(ny, r1 - Y);
      for (int j = j0; j < j1; ++j) {
        // The depth index k picks the stored slice when the principal axis is 2; otherwise it
        // picks the row and j the slice.
        const short* src = pa == 2 ? slices[k] + static_cast<ptrdiff_t>(j) * nx : slices[j] + static_cast<ptrdiff_t>(k) * nx;
        int first = 0, last = nx - 1;
        if (bounds) {
          // Two shorts per stored row, first and last column inclusive, ordered by stored slice
          // and then row.
          const short* pr = bounds + 2 * (pa == 2 ? static_cast<ptrdiff_t>(k) * ny + j : static_cast<ptrdiff_t>(j) * nz + k);
          first = pr[0];
          last = std::min<int>(pr[1], nx - 1);
        }
        // Columns landing outside the intermediate row are never written.
        first = std::max(first, -X);
        last = std::min(last, W - 1 - X);
        if (last < first) continue;
        const unsigned* mrow = nullptr;
        // Masks hold 32 voxels per word: column 37 is bit 5 of word 1.
        if (mask) mrow = pa == 2 ? mask->GetLineAddress(j, k) : mask->GetLineAddress(k, j);
        const long long m = static_cast<long long>(Y + j) * W + X;
        if (type == TI_PROJ_MAX) {
          // The pixel index modulo 8 picks the raster, and the row pointer moves back by that
          // phase so it starts on a multiple of 8 pixels, or 16 bytes: m = 305 goes to raster 1 at
          // 304. The sum does the same with 4 pixels of 4 bytes. The merge after the loop must
          // undo the shift.
          const int ph = static_cast<int>(m % 8);
          short* d = static_cast<short*>(m_ShearRaster[ph].data) + (m - ph);
          if (!mrow) {
            TI_VolumeKernels::MaxRow(d + first, src + first, last - first + 1);
          } else {
            for (int i = first; i <= last; ++i)
              if ((mrow[i >> 5] >> (i & 31)) & 1u) d[i] = std::max(d[i], src[i]);
          }
        } else if (type == TI_PROJ_SUM) {
          const int ph = static_cast<int>(m % 4);
          uint32_t* d = static_cast<uint32_t*>(m_ShearRaster[ph].data) + (m - ph);
          for (int i = first; i <= last; ++i)
            if (!mrow || ((mrow[i >> 5] >> (i & 31)) & 1u)) d[i] += static_cast<uint32_t>(std::max(0, src[i] + a));
        } else {
          float* d = static_cast<float*>(m_ShearRaster[0].data) + m;
          for (int i = first; i <= last; ++i) {
            if (mrow && !((mrow[i >> 5] >> (i & 31)) & 1u)) continue;
            const float x = static_cast<float>(std::max(0, src[i] + a));
            if (type == TI_PROJ_NORM4) {
              d[i] += x * x * x * x;
            } else {
              // Scaling by 1/64 keeps the sixteenth power inside float: 4000 becomes 62.5, whose
              // power is about 5e28, while 4000 itself would reach 4e57. UnShear multiplies the 64
              // back.
              const float q = x / 64.0f;
              const float q2 = q * q, q4 = q2 * q2, q8 = q4 * q4;
              d[i] += q8 * q8;
            }
          }
        }
      }
    }
  }
  if (interrupted.load()) return;
  if (type == TI_PROJ_SUM) {
    // Running from the highest phase down carries each raster into the one before it until raster
    // 0 holds all of them.
    for (int i = 2; i >= 0; --i) SumRastersP3(&m_ShearRaster[i]);
  } else if (type == TI_PROJ_MAX) {
    for (int i = 6; i >= 0; --i) MergeRastersP3(&m_ShearRaster[i]);
  }
}

// Maximum projection on a grid refined by two, with bilinear interpolation between voxel centres
// instead of the nearest pixel. Other projection types are not handled and return with the rasters
// untouched.
void TI_MIP::SlowProjectShear() {
  if (m_MT.InterruptRequest(132)) return;
  if (!CanProject() || m_eProjectionType != TI_PROJ_MAX) return;
  const short bg = static_cast<short>(m_bMinAsBackground ? m_pVolData->GetMinPixelValue() : -32768);
  for (int i = 0; i < 8; ++i) {
    short* d = static_cast<short*>(m_ShearRaster[i].data);
    std::fill(d, d + static_cast<size_t>(m_ShearRaster[i].width) * m_ShearRaster[i].height, bg);
  }
  const int nx = m_ShearBox.GetX(), ny = m_ShearBox.GetY(), nz = m_ShearBox.GetZ();
  const TI_3Vec p0 = TI_3Vec(0.5f, 0.5f, 0.5f) * m_matShear;
  TI_3Vec s(0.0f, 0.0f, 1.0f);
  s.LinearTransform(m_matShear);
  const short* bounds = CalcClippingBounds();
  const int W = GetShearRasterWidthInPixels(), H = m_ShearRaster[0].height;
  const int pa = m_nPrincipalAxis;
  TI_Box* stored = GetBox();
  TI_VolumeRefine::Layout lay;
  lay.slices = GetSlices();
  lay.nxs = stored->GetX();
  lay.principalZ = pa == 2;
  lay.nK = pa == 2 ? stored->GetZ() : stored->GetY();
  lay.nJ = pa == 2 ? stored->GetY() : stored->GetZ();
  TI_RealBitVol* given = GetLayoutMask();
  TI_RealBitVol* mask = LayoutMask(given, stored);
  // A mask that does not fit the volume lets nothing through: the background stays.
  const int bands = MaskRefused(given, stored) ? 0 : H / 32 + 1;
  const int rowLen = 2 * lay.nxs + 16;
  const int threads = MaxThreads();
  // Per thread: two refined rows and two scratch rows.
  std::vector<std::vector<short>> scratch(threads, std::vector<short>(4 * static_cast<size_t>(rowLen)));
  volatile bool interrupted = false;
#pragma omp parallel for schedule(dynamic, 1)
  for (int b = 0; b < bands; ++b) {
    if (interrupted) continue;
    const int r0 = b * H / bands, r1 = (b + 1) * H / bands;
    short* buf = scratch[ThreadNum()].data();
    short* rowA = buf;
    short* rowB = buf + rowLen;
    short* t1 = buf + 2 * rowLen;
    short* t2 = buf + 3 * rowLen;
    // Within a band each slice has one phase, so the eight passes together visit it once, and each
    // pass writes to a single raster.
    for (int f = 0; f < 8 && !interrupted; ++f) {
      for (int k = 0; k < nz; ++k) {
        if (k % 256 == 0 && m_MT.InterruptRequest(132)) {
          interrupted = true;
          break;
        }
        const TI_3Vec p = p0 + s * static_cast<float>(k);
        int iy = static_cast<int>(p.y), ix = static_cast<int>(p.x);
        const float fy = p.y - static_cast<float>(iy), fx = p.x - static_cast<float>(ix);
        float wy, wx;
        // Finds the pixel whose centre lies between row j and row j + 1, and the weight wy of row
        // j. A fraction of 0.7 gives the next pixel and weight 0.2, as its centre is 0.8 past row
        // j; 0.3 keeps the pixel with weight 0.8. The x direction works alike.
        if (fy >= 0.5f) {
          iy += 1;
          wy = fy - 0.5f;
        } else {
          wy = fy + 0.5f;
        }
        if (fx >= 0.5f) {
          ix += 1;
          wx = fx - 0.5f;
        } else {
          wx = fx + 0.5f;
        }
        // Each output row needs rows j and j + 1, so j stops one short of the last row.
        const int jlo = std::max(0, r0 - iy), jhi = std::min(ny - 1, r1 - iy);
        if (jhi - jlo < 1) continue;
        // Adding 8 before the second modulo keeps the phase within 0 to 7 when ix is negative.
        const long long ph = ((static_cast<long long>(std::max(iy, r0)) * W + ix) % 8 + 8) % 8;
        if (ph != f) continue;
        // Weights carry 15 bits, so 0.8 becomes 26214. The largest difference of two shorts,
        // 65535, times 32767 is 2147385345 and still fits in int.
        const int wx15 = std::min(32767, static_cast<int>(wx * 65536.0f) >> 1);
        const int wy15 = std::min(32767, static_cast<int>(wy * 65536.0f) >> 1);
        // Only the first row is computed ahead; the swap at the end of the loop turns row j + 1
        // into row j, so a band computes each refined row of a slice once.
        lay.Row(k, jlo, rowA, t1, t2);
        for (int j = jlo; j < jhi; ++j) {
          lay.Row(k, j + 1, rowB, t1, t2);
          int first = 0, last = nx - 1;
          if (bounds) {
            const short* pa0 = bounds + 2 * (pa == 2 ? static_cast<ptrdiff_t>(k) * ny + j : static_cast<ptrdiff_t>(j) * nz + k);
            const short* pa1 = bounds + 2 * (pa == 2 ? static_cast<ptrdiff_t>(k) * ny + j + 1
                                                     : static_cast<ptrdiff_t>(j + 1) * nz + k);
            first = std::max(pa0[0], pa1[0]);
            last = std::min(pa0[1], pa1[1]);
          }
          last = std::min(last, nx - 1);
          first = std::max(first, -ix);
          last = std::min(last, W - 1 - ix);
          const unsigned* mrow = nullptr;
          // The mask has the stored resolution, hence the halved indices.
          if (mask) mrow = pa == 2 ? mask->GetLineAddress(j / 2, k / 2) : mask->GetLineAddress(k / 2, j / 2);
          const long long m = static_cast<long long>(iy + j) * W + ix;
          short* d = static_cast<short*>(m_ShearRaster[f].data) + (m - f);
          for (int i = first; i + 1 <= last; ++i) {
            if (mrow && !((mrow[(i / 2) >> 5] >> ((i / 2) & 31)) & 1u)) continue;
            // wx15 is the weight of column i: a value of 100 beside 200 at weight 0.8 gives 120.
            const int top = rowA[i + 1] + (((rowA[i] - rowA[i + 1]) * wx15) >> 15);
            const int bot = rowB[i + 1] + (((rowB[i] - rowB[i + 1]) * wx15) >> 15);
            const int v = bot + (((top - bot) * wy15) >> 15);
            if (v > d[i]) d[i] = static_cast<short>(v);
          }
          std::swap(rowA, rowB);
        }
      }
    }
  }
  if (!interrupted)
    for (int i = 6; i >= 0; --i) MergeRastersP3(&m_ShearRaster[i]);
}

// The maximum is warped by the base class. The other types are first brought down to 16-bit values
// and then resampled to the screen.
void TI_MIP::UnShear() {
  if (m_bDummyProjection || !m_pOutRaster || !m_pOutRaster->data || !m_ShearRaster[0].data || !m_pVolData) return;
  if (m_eProjectionType == TI_PROJ_MAX) {
    TI_ShearWarp::UnShear();
    return;
  }
  if (m_eProjectionType < TI_PROJ_MAX || m_eProjectionType > TI_PROJ_NORM16) return;
  const int W = GetShearRasterWidthInPixels(), H = m_ShearRaster[0].height;
  const float intercept = m_pVolData->GetRescaleIntercept();
  // The raw value that stands for 0 HU at slope 1: intercept -1024 gives 1024.
  const int back = static_cast<int>(0.0f - intercept);
  std::vector<short> tmp(static_cast<size_t>(W) * H, static_cast<short>(back));
  const long long n = static_cast<long long>(W) * H;
  if (m_eProjectionType == TI_PROJ_SUM) {
    const TI_3Vec c0(m_matPhysToScreen.m0, m_matPhysToScreen.m4, m_matPhysToScreen.m8);
    const TI_3Vec c1(m_matPhysToScreen.m1, m_matPhysToScreen.m5, m_matPhysToScreen.m9);
    // c0 and c1 yield screen x and y from a physical direction, so their cross product is the
    // direction that changes neither: the line of sight.
    const TI_3Vec d = TI_Cross(c0, c1);
    TI_3Vec f4[5], f5[5], I1, I2;
    m_ShearBox.GetFace(4, f4);
    m_ShearBox.GetFace(5, f5);
    const TI_3Vec o(0.0f, 0.0f, 0.0f);
    float t = 0.0f;
    if (TI_PlaneAndLineIntersection(f4[4], o, d, &I1) && TI_PlaneAndLineIntersection(f5[4], o, d, &I2))
      t = (I1 - I2).Abs() / static_cast<float>(m_ShearBox.GetZ());
    const float L = m_pVolData->GetBox()->GetSideVec(1).Abs();
    const uint32_t K = static_cast<uint32_t>((t / L) * 65535.9f);
    const uint32_t* s = static_cast<const uint32_t*>(m_ShearRaster[0].data);
    const long long cnt = ((n - 8) / 8) * 8;
    for (long long i = 0; i < cnt; ++i) {
      const uint64_t v = (static_cast<uint64_t>(s[i]) * K) >> 32;
      const int sat = static_cast<int>(std::min<uint64_t>(v, 32767));
      tmp[i] = static_cast<short>(static_cast<uint16_t>(sat + back));
    }
  } else {
    const float* s = static_cast<const float*>(m_ShearRaster[0].data);
    // The root undoes the power, so the largest voxel dominates: two equal values of 200 give
    // 237.8 with the fourth power and 208.9 with the sixteenth, before truncation and offset.
    for (long long i = 0; i < n; ++i) {
      if (m_eProjectionType == TI_PROJ_NORM4)
        tmp[i] = static_cast<short>(static_cast<short>(static_cast<int>(std::pow(s[i], 0.25f))) - back);
      else
        tmp[i] = static_cast<short>(static_cast<int>(std::pow(s[i], 0.0625f) * 64.0f));
    }
  }
  int src[2] = {W, H};
  int dst[2] = {m_pOutRaster->width, m_pOutRaster->height};
  TI_LinShearZoom(tmp.data(), static_cast<short*>(m_pOutRaster->data), src, dst, m_matShearToScreen.Inv(), back);
}

// Finds the brightest voxel along the line through point and returns its physical position. A line
// that misses the inner box or the clipping objects gives the nearest box point; a line with no
// readable voxel gives point itself.
TI_3Vec TI_MIP::Relate(TI_3Vec point, TI_3Vec direction) {
  // The working volume of the save-memory path holds no voxels: the given volume is read.
  TI_VolData* V = m_pVolData;
  if (!V || !V->GetSlices()) return point;
  TI_Box* box = V->GetBox();
  const int* n = box->GetDims();
  bool maskTransposed = false, maskFits = true;
  TI_RealBitVol* mask = m_spMask.get();
  if (mask) {
    TI_3Vec a = mask->GetBox()->GetSideVec(0), b = box->GetSideVec(0);
    a.Normalize();
    b.Normalize();
    // The first sides of volume and mask are parallel, giving 1, or swapped, giving 0, so 0.5
    // separates the two layouts.
    maskTransposed = a * b < 0.5f;
    // A mask on another grid lets no voxel through, as in the projection.
    maskFits = mask->GetX() == n[maskTransposed ? 1 : 0] && mask->GetY() == n[maskTransposed ? 0 : 1] &&
               mask->GetZ() == n[2];
  }
  float t1 = 0.0f, t2 = 0.0f;
  const TI_PhysBox inner = box->GetPartialPhysBox(0.1f, 0.1f, 0.1f);
  if (!inner.LineIntersect(point, direction, &t1, &t2)) return box->NearestPointToLine(&point, &direction);
  TI_ClippingObjectManager* com = m_pClippingBoundsManager->GetClippingObjectManager();
  if (com && !com->LineIntersect(&point, &direction, &t1, &t2, false))
    return box->NearestPointToLine(&point, &direction);
  const TI_Mat P2I = box->GetPhysToIntTrans();
  TI_3Vec A = (point + direction * t1) * P2I, B = (point + direction * t2) * P2I;
  TI_3Vec D = B - A;
  const int g = D.GreatestElem();
  // The loop below counts upwards along axis g, so the ends are swapped when the line runs
  // downwards.
  if (D.Ptr()[g] < 0.0f) {
    std::swap(A, B);
    D = B - A;
  }
  if (D.Ptr()[g] == 0.0f) return point;
  // Moves 0.2 voxels along the main axis and no more along the others: D = (10, 5, 0) gives (0.2,
  // 0.1, 0).
  const TI_3Vec step = D / (5.0f * D.Ptr()[g]);
  const TI_3Vec end = B - step * 0.5f;
  int best = -65536;
  bool found = false;
  TI_3Vec bestPos;
  for (TI_3Vec q = A + step * 0.5f; q.Ptr()[g] < end.Ptr()[g]; q += step) {
    const int x = static_cast<int>(q.x), y = static_cast<int>(q.y), z = static_cast<int>(q.z);
    if (x < 0 || y < 0 || z < 0 || x >= n[0] || y >= n[1] || z >= n[2]) continue;
    if (mask) {
      if (!maskFits) continue;
      const int mx = maskTransposed ? y : x, my = maskTransposed ? x : y;
      if (!mask->GetBit(mx, my, z)) continue;
    }
    if (!V->GetSlices()[z]) continue;
    found = true;
    const int v = V->GetSlices()[z][static_cast<ptrdiff_t>(y) * n[0] + x];
    // The strict comparison keeps the first of equal maxima in walking order, which need not be
    // the one nearest the viewer.
    if (v > best) {
      best = v;
      bestPos = q;
    }
  }
  if (!found) return point;
  TI_3Vec r = bestPos * box->GetIntToPhysTrans();
  r.w = 0.0f;
  return r;
}
