#include <rastercore/TI_RealBitVol.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Vec.h>
#include <win32/diagnostics.h>

#include "TI_BitVolBits.h"

namespace {

TI_Box SparseBox(TI_RealBitVol* v, int s) {
  TI_Box* b = v->GetBox();
  const int nz = b->GetZ();
  const int nzs = s > 0 ? nz / s : 0;
  TI_PhysBox pb(1.0f, 1.0f, nz > 0 ? static_cast<float>(s * nzs) / static_cast<float>(nz) : 0.0f);
  pb.Transform(b->GetFromNormTrans());
  return TI_Box(pb, b->GetX(), b->GetY(), nzs);
}

// Bits lo..hi (0..31) of a word.
unsigned int RangeMask(int lo, int hi) {
  const unsigned int upper = hi == 31 ? ~0u : (1u << (hi + 1)) - 1u;
  return upper & (~0u << lo);
}

// Narrows each row's column range [bounds[2y], bounds[2y + 1]] to the voxels whose
// centre (x + 0.5, y + 0.5) satisfies a·x + b·y + c <= 0; reset first opens every row.
// Empty rows get last = -1. (The raster routine for this drops or keeps one column too
// many when a boundary parallel to the rows lies within half a voxel of x = 0, which
// would lose a whole face of voxels here.)
void ClipRows(short* bounds, int nx, int ny, float a, float b, float c, bool reset) {
  if (reset)
    for (int y = 0; y < ny; ++y) {
      bounds[2 * y] = 0;
      bounds[2 * y + 1] = static_cast<short>(nx - 1);
    }
  const float n = std::sqrt(a * a + b * b);
  if (n > 1e-5f) {
    a /= n;
    b /= n;
    c /= n;
  }
  for (int y = 0; y < ny; ++y) {
    const float yc = static_cast<float>(y) + 0.5f;
    if (std::fabs(a) < 1e-6f) {
      // The boundary runs along the rows: a row is kept or removed whole.
      if (b * yc + c > 0.0f) bounds[2 * y + 1] = -1;
      continue;
    }
    // Column where the boundary crosses the row, as a voxel index: x + 0.5 = xb.
    const float xi = -(b * yc + c) / a - 0.5f;
    if (a < 0.0f) {
      // Keeps x >= xi: the first column is ceil(xi).
      const float f = std::ceil(xi);
      if (f > static_cast<float>(nx)) bounds[2 * y + 1] = -1;
      else if (f > bounds[2 * y]) bounds[2 * y] = static_cast<short>(f);
    } else {
      // Keeps x <= xi: the last column is floor(xi).
      const float l = std::floor(xi);
      if (l < 0.0f) bounds[2 * y + 1] = -1;
      else if (l < bounds[2 * y + 1]) bounds[2 * y + 1] = static_cast<short>(l);
    }
  }
}

// Truncation toward zero of a fixed-point scaling, in 64 bits so that no large volume
// overflows.
int64_t Fixed(float v, float scale) { return static_cast<int64_t>(v * scale); }

}  // namespace

TI_RealBitVol::TI_RealBitVol(TI_Box* b) : TI_BitVol(b->GetDims()), box(*b), infinite_depth(false) {}

TI_RealBitVol::TI_RealBitVol(TI_PhysBox* p, TI_BitVol* v)
    : TI_BitVol(*v), box(*p, v->GetX(), v->GetY(), v->GetZ()), infinite_depth(false) {}

TI_RealBitVol::TI_RealBitVol(TI_Raster* r) : TI_BitVol(r, 0, 0, 0), infinite_depth(false) {
  TI_PhysBox pb(static_cast<float>(r->width), static_cast<float>(r->height), 1.0f);
  box = TI_Box(pb, r->width, r->height, 1);
}

TI_RealBitVol::TI_RealBitVol(TI_RealBitVol* v, int s) : TI_BitVol(v, s), box(SparseBox(v, s)), infinite_depth(false) {}

TI_RealBitVol::TI_RealBitVol(const TI_RealBitVol& o) : TI_BitVol(o), box(o.box), infinite_depth(o.infinite_depth) {}

TI_RealBitVol& TI_RealBitVol::operator=(TI_RealBitVol& o) {
  box = o.box;
  infinite_depth = o.infinite_depth;
  TI_BitVol::operator=(o);
  return *this;
}

TI_RealBitVol::~TI_RealBitVol() {}

int TI_RealBitVol::RealGetBit(TI_3Vec* p) {
  TI_3Vec q = *p * box.GetPhysToIntTrans();
  // Compared as floats first so that no far point is converted out of the int range.
  if (!(q.x > -1.0f && q.y > -1.0f && q.z > -1.0f)) return 0;
  if (!(q.x < static_cast<float>(GetX()) && q.y < static_cast<float>(GetY()) && q.z < static_cast<float>(GetZ())))
    return 0;
  return GetBit(static_cast<int>(q.x), static_cast<int>(q.y), static_cast<int>(q.z));
}

void TI_RealBitVol::RealSphere(float* centre, float radius) {
  float r[3];
  for (int k = 0; k < 3; ++k) r[k] = radius / (box.GetSize(k) / static_cast<float>(box.GetDims()[k]));
  TI_3Vec c(centre[0], centre[1], centre[2], 0.0f);
  c *= box.GetPhysToIntTrans();
  Sphere(c.Ptr(), r[0], r[1], r[2]);
}

TI_RealBitVol& TI_RealBitVol::Tighten(int margin) {
  int size[3], low[3];
  CalcBoundingBox(size, low);
  if (size[0] == 0 || size[1] == 0 || size[2] == 0) return *this;
  const bool growZ = size[2] != 1;
  for (int a = 0; a < 3; ++a) {
    if (a == 2 && !growZ) continue;
    low[a] -= margin;
    size[a] += 2 * margin;
  }
  TI_PhysBox pb(static_cast<float>(size[0]), static_cast<float>(size[1]), static_cast<float>(size[2]));
  pb.Translate(static_cast<float>(low[0]), static_cast<float>(low[1]), static_cast<float>(low[2]));
  pb.Transform(box.GetIntToPhysTrans());
  TI_BitVol bits(size);
  bits.CopySubVolume(this, low);
  bits.ClearBoundary(margin);
  box = TI_Box(pb, size[0], size[1], size[2]);
  TI_BitVol::operator=(bits);
  return *this;
}

TI_RealBitVol* TI_RealBitVol::Shrink() {
  TI_PhysBox pb(static_cast<float>(GetX() & ~1), static_cast<float>(GetY() & ~1), static_cast<float>(GetZ() & ~1));
  pb.Transform(box.GetIntToPhysTrans());
  KxDiagnosticAt(KxLevel::Trace, "original = %d\n", static_cast<int>(CountBits()));
  TI_BitVol* half = TI_BitVol::Shrink();
  KxDiagnosticAt(KxLevel::Trace, "shrunk = %d\n", static_cast<int>(half->CountBits()));
  TI_RealBitVol* out = new TI_RealBitVol(&pb, half);
  delete half;
  KxDiagnosticAt(KxLevel::Trace, "rbv = %d\n", static_cast<int>(out->CountBits()));
  return out;
}

TI_RealBitVol& TI_RealBitVol::operator|=(TI_RealBitVol& o) {
  Combine(o, Op::kOr);
  return *this;
}

TI_RealBitVol& TI_RealBitVol::Or(TI_RealBitVol& o, int interpolate) {
  Combine(o, interpolate ? Op::kOrInterpolated : Op::kOr);
  return *this;
}

TI_RealBitVol& TI_RealBitVol::OrNot(TI_RealBitVol& o) {
  Combine(o, Op::kOrNot);
  return *this;
}

TI_RealBitVol& TI_RealBitVol::operator&=(TI_RealBitVol& o) {
  if (box == o.box) {
    TI_BitVol::operator&=(o);
    return *this;
  }
  Combine(o, Op::kAnd);
  return *this;
}

TI_RealBitVol& TI_RealBitVol::operator-=(TI_RealBitVol& o) {
  Combine(o, Op::kAndNot);
  return *this;
}

void TI_RealBitVol::Combine(TI_RealBitVol& o, Op op) {
  const int nx = GetX(), ny = GetY(), nz = GetZ();
  if (nx <= 0 || ny <= 0 || nz <= 0) return;
  const bool interpolated = op == Op::kOrInterpolated;
  const bool flat = o.infinite_depth && (op == Op::kAnd || op == Op::kAndNot);

  // The other's integer space into this one's, and back.
  const TI_Mat M = o.box.GetIntToPhysTrans() * box.GetPhysToIntTrans();
  const TI_Mat N = M.Inv();

  // The faces of the other's box pulled in by the margin, as planes of this space.
  const float margin = interpolated ? 0.6f : 0.1f;
  std::vector<TI_3Vec> planes;
  for (int a = 0; a < (flat ? 2 : 3); ++a) {
    const float n = static_cast<float>(o.GetDims()[a]);
    TI_3Vec lowFace(a), highFace(a);
    lowFace = lowFace * -1.0f;
    lowFace.w = margin;
    highFace.w = -(n - margin);
    for (TI_3Vec* f : {&lowFace, &highFace}) {
      TI_3Vec p = f->PlaneTransform(M);
      p.Normalize();
      planes.push_back(p);
    }
  }

  // Fixed-point sampling positions: 18 fraction bits, 17 for the nearest OR.
  const int shift = op == Op::kOr ? 17 : 18;
  const float scale = static_cast<float>(1 << shift);
  const int64_t n0[3] = {Fixed(N.m0, scale), Fixed(N.m1, scale), flat ? 0 : Fixed(N.m2, scale)};
  const int64_t n1[3] = {Fixed(N.m4, scale), Fixed(N.m5, scale), flat ? 0 : Fixed(N.m6, scale)};
  const int ox = o.GetX(), oy = o.GetY(), oz = o.GetZ();

  auto runSlice = [&](int k, short* bounds) {
    const float zc = static_cast<float>(k) + 0.5f;
    for (size_t i = 0; i < planes.size(); ++i) {
      const TI_3Vec& p = planes[i];
      ClipRows(bounds, nx, ny, p.x, p.y, p.z * zc + p.w, i == 0);
    }
    TI_3Vec p0(0.5f, 0.5f, zc, 0.0f);
    p0 *= N;
    int64_t row[3] = {Fixed(p0.x, scale), Fixed(p0.y, scale), flat ? 0 : Fixed(p0.z, scale)};
    for (int y = 0; y < ny; ++y, row[0] += n1[0], row[1] += n1[1], row[2] += n1[2]) {
      const int first = bounds[2 * y], last = bounds[2 * y + 1];
      if (last < first) {
        if (op == Op::kAnd) SetLineOff(0, y, k, nx - 1);
        continue;
      }
      if (op == Op::kAnd) {
        if (first > 0) SetLineOff(0, y, k, first - 1);
        if (last < nx - 1) SetLineOff(last + 1, y, k, nx - 1);
      }
      unsigned int* words = GetLineAddress(y, k);
      int64_t pos[3] = {row[0] + first * n0[0], row[1] + first * n0[1], row[2] + first * n0[2]};
      for (int w = first >> 5; w <= last >> 5; ++w) {
        const int xs = first > 32 * w ? first : 32 * w;
        const int xe = last < 32 * w + 31 ? last : 32 * w + 31;
        unsigned int sample = 0;
        for (int x = xs; x <= xe; ++x, pos[0] += n0[0], pos[1] += n0[1], pos[2] += n0[2]) {
          int bit;
          if (interpolated) {
            bit = o.TriLinGetBit(static_cast<int>(pos[0]), static_cast<int>(pos[1]), static_cast<int>(pos[2]), 1 << 17);
          } else {
            const int64_t sx = pos[0] >> shift, sy = pos[1] >> shift, sz = pos[2] >> shift;
            // The clipping keeps samples inside; a rounding slip at a face reads clear.
            bit = sx >= 0 && sy >= 0 && sz >= 0 && sx < ox && sy < oy && sz < oz
                      ? o.GetBit(static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(sz))
                      : 0;
          }
          sample |= static_cast<unsigned int>(bit) << (x & 31);
        }
        const unsigned int mask = RangeMask(xs & 31, xe & 31);
        switch (op) {
          case Op::kOr:
          case Op::kOrInterpolated: words[w] |= sample & mask; break;
          case Op::kOrNot: words[w] |= ~sample & mask; break;
          case Op::kAnd: words[w] &= sample | ~mask; break;
          case Op::kAndNot: words[w] &= ~(sample & mask); break;
        }
      }
    }
  };

  if (op == Op::kAndNot) {
    // Each thread writes whole slices of this mask and only reads the other. A mask of a
    // slice or a few small ones (the vessel's section screens, a hundred of them for each
    // curve) stays on this thread: a team started for it costs more than the work, and on a
    // loaded machine its end waits for threads the system runs late.
    [[maybe_unused]] const bool threads = TI_BitVolBits::WorthThreads(GetSliceWords(), nz);  // unused without OpenMP
#pragma omp parallel if (threads)
    {
      std::vector<short> bounds(2 * static_cast<size_t>(ny));
#pragma omp for schedule(static)
      for (int k = 0; k < nz; ++k) runSlice(k, bounds.data());
    }
  } else {
    std::vector<short> bounds(2 * static_cast<size_t>(ny));
    for (int k = 0; k < nz; ++k) runSlice(k, bounds.data());
  }
}
