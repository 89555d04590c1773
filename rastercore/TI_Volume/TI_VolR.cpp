// Shear-warp volume rendering: colour-opacity table, compositing over bands of rows,
// depth-buffer lighting, warp and picking.
#include <rastercore/TI_ClippingBoundsManager.h>
#include <rastercore/TI_ClippingObject.h>
#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_ShearZoom.h>
#include <rastercore/TI_VolData.h>
#include <rastercore/TI_VolR.h>
#include <rastercore/TI_VolRLUT.h>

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

using TI_VolumeKernels::LineRecord;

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

// Viewing direction in physical space: the cross product of the first two columns of
// the 3×3 part of the physical-to-screen matrix.
TI_3Vec ViewDirection(const TI_Mat& m) {
  return TI_Cross(TI_3Vec(m.m0, m.m4, m.m8), TI_3Vec(m.m1, m.m5, m.m9));
}

}  // namespace

TI_VolR::TI_VolR()
    : m_iDefaultCenter(500),
      m_iDefaultWidth(1000),
      m_bLighting(true),
      m_pSliceOffsets(nullptr),
      m_pZBuffer(new TI_Raster),
      m_pLUT(nullptr),
      m_pSavedLUT(nullptr),
      m_ownsVolume(true),
      m_lastReversed(false) {
  m_nShearPixelWords = 4;
  m_nRefineFactor = 2;
  m_pZBuffer->bitsPerPixel = 16;
}

TI_VolR::TI_VolR(const TI_VolR& o)
    : TI_ShearWarp(o), m_pSliceOffsets(nullptr), m_pZBuffer(new TI_Raster), m_pLUT(nullptr), m_pSavedLUT(nullptr) {
  m_pZBuffer->bitsPerPixel = 16;
  CopyOwned(o);
}

TI_VolR& TI_VolR::operator=(const TI_VolR& o) {
  if (this == &o) return *this;
  if (m_ownsVolume) delete m_pVolData;
  TI_ShearWarp::operator=(o);
  CopyOwned(o);
  return *this;
}

void TI_VolR::CopyOwned(const TI_VolR& o) {
  m_iDefaultCenter = o.m_iDefaultCenter;
  m_iDefaultWidth = o.m_iDefaultWidth;
  m_bLighting = o.m_bLighting;
  m_ownsVolume = false;
  m_lastReversed = o.m_lastReversed;
  delete[] m_pSliceOffsets;
  m_pSliceOffsets = nullptr;
  const int nz = m_ShearBox.GetZ();
  if (o.m_pSliceOffsets && nz > 0) {
    m_pSliceOffsets = new short[2 * static_cast<size_t>(nz)];
    std::memcpy(m_pSliceOffsets, o.m_pSliceOffsets, sizeof(short) * 2 * nz);
  }
  m_pZBuffer->Free();
  if (o.m_pZBuffer->data && o.m_pZBuffer->width > 0 && o.m_pZBuffer->height > 0) {
    m_pZBuffer->Reallocate(o.m_pZBuffer->width, o.m_pZBuffer->height);
    std::memcpy(m_pZBuffer->data, o.m_pZBuffer->data, o.m_pZBuffer->GetSize());
  }
  delete m_pLUT;
  delete m_pSavedLUT;
  m_pLUT = o.m_pLUT ? o.m_pLUT->Clone() : nullptr;
  m_pSavedLUT = o.m_pSavedLUT ? o.m_pSavedLUT->Clone() : nullptr;
  if (m_pLUT) m_pLUT->CalcLUT();
}

TI_VolR::~TI_VolR() {
  delete[] m_pSliceOffsets;
  delete m_pZBuffer;
  delete m_pSavedLUT;
  delete m_pLUT;
  if (m_ownsVolume) delete m_pVolData;
  m_pVolData = nullptr;
}

void TI_VolR::SetLUT(TI_VolRBaseLUT* lut) {
  if (lut != m_pLUT) delete m_pLUT;
  m_pLUT = lut;
  delete m_pSavedLUT;
  m_pSavedLUT = lut ? lut->Clone() : nullptr;
  if (lut) lut->CalcLUT();
}

void TI_VolR::RevertLUT() {
  if (!m_pSavedLUT) return;
  delete m_pLUT;
  m_pLUT = m_pSavedLUT->Clone();
  m_pLUT->CalcLUT();
}

void TI_VolR::prepare_lut(uint32_t* table, float s) {
  const int lo = m_iDefaultCenter - m_iDefaultWidth / 2, hi = m_iDefaultCenter + m_iDefaultWidth / 2;
  const int width = m_iDefaultWidth;
  std::vector<uint16_t> alphaBlock(65536);
  uint16_t* alpha = alphaBlock.data() + 32768;
  for (int v = -32768; v <= 32767; ++v) {
    if (v < lo) {
      table[v] = 0;
      alpha[v] = 0;
    } else if (v >= hi) {
      table[v] = 0xFFFFFFFFu;
      alpha[v] = 4095;
    } else {
      table[v] = 0xFF000000u | (static_cast<uint32_t>(static_cast<double>(v - lo) * 255.9 / width) << 16);
      alpha[v] = static_cast<uint16_t>(static_cast<float>(v - lo) * 4095.9f / static_cast<float>(width));
    }
  }
  if (m_pLUT) m_pLUT->GetLUT(table, alpha);
  uint8_t c[4096];
  const int n = m_bFastProjection ? static_cast<int>((1.0 - std::pow(0.97265625, 1.0 / s)) * 4096.0) : 0;
  for (int i = 0; i < 4096; ++i) {
    const float u = 1.0f - (static_cast<float>(i) + 0.5f) / 4096.0f;
    if (i < n)
      c[i] = static_cast<uint8_t>(2 * static_cast<int>(static_cast<double>(1.0f - std::pow(u, s / 2.0f)) * 255.99));
    else
      c[i] = static_cast<uint8_t>(static_cast<int>(static_cast<double>(1.0f - std::pow(u, s)) * 255.99));
  }
  for (int v = -32768; v <= 32767; ++v) table[v] = (table[v] & 0xFFFFFF00u) | c[std::min<int>(alpha[v], 4095)];
}

void TI_VolR::ProjectShear() { Project(false); }

void TI_VolR::ProjectShearWithBV() { Project(true); }

void TI_VolR::Project(bool masked) {
  const bool interruptible = !m_bFastProjection || m_bInterruptible;
  if (interruptible && m_MT.InterruptRequest(0)) return;
  if (!m_pVolData || !GetVolData()) return;
  CalcProjDir();
  CalcShearTrans(true, false);
  if (m_bDummyProjection || !CanProject()) return;
  const short* bounds = CalcClippingBounds();
  TI_Raster& R0 = m_ShearRaster[0];
  const int stride = R0.GetLineBytes() / 2, H = R0.height, Wpx = R0.width / 4;
  for (int y = 0; y < H; ++y) {
    uint16_t* row = static_cast<uint16_t*>(R0.data) + static_cast<size_t>(y) * stride;
    std::memset(row, 0, sizeof(uint16_t) * stride);
    for (int x = 0; x < Wpx; ++x) row[4 * x] = 65535;
  }
  m_pZBuffer->bitsPerPixel = 16;
  m_pZBuffer->Reallocate(Wpx, H);
  const int zStride = m_pZBuffer->GetLineBytes() / 2;
  std::memset(m_pZBuffer->data, 0, m_pZBuffer->GetSize());
  if (m_spMask && !masked) {
    ProjectShearWithBV();
    return;
  }
  const int nx = m_ShearBox.GetX(), ny = m_ShearBox.GetY(), nz = m_ShearBox.GetZ();
  TI_3Vec o = TI_3Vec(0.5f, 0.5f, 0.5f) * m_matShear;
  TI_3Vec s(0.0f, 0.0f, 1.0f);
  s.LinearTransform(m_matShear);
  const TI_3Vec d = ViewDirection(m_matPhysToScreen);
  const bool reversed = m_ShearBox.GetSideVec(2) * d < 0.0f;
  m_lastReversed = reversed;
  if (reversed) {
    o = o + s * static_cast<float>(nz - 1);
    s = -s;
  }
  delete[] m_pSliceOffsets;
  m_pSliceOffsets = new short[2 * static_cast<size_t>(nz)];
  float spacing = 1.0f;
  {
    TI_3Vec f4[5], f5[5], p4, p5;
    m_ShearBox.GetFace(4, f4);
    m_ShearBox.GetFace(5, f5);
    const TI_3Vec origin(0.0f, 0.0f, 0.0f);
    if (TI_PlaneAndLineIntersection(f4[4], origin, d, &p4) && TI_PlaneAndLineIntersection(f5[4], origin, d, &p5))
      spacing = (p5 - p4).Abs() / static_cast<float>(nz);
  }
  std::vector<uint32_t> lutBlock(65536);
  uint32_t* lut = lutBlock.data() + 32768;
  prepare_lut(lut, spacing);

  const bool fast = m_bFastProjection;
  const int pa = m_nPrincipalAxis;
  short** slices = GetSlices();
  TI_Box* stored = GetBox();
  TI_VolumeRefine::Layout lay;
  lay.slices = slices;
  lay.nxs = stored->GetX();
  lay.principalZ = pa == 2;
  lay.nK = pa == 2 ? stored->GetZ() : stored->GetY();
  lay.nJ = pa == 2 ? stored->GetY() : stored->GetZ();
  // The mask in the layout of the slices projected (transposed with them).
  TI_RealBitVol* given = masked ? GetLayoutMask() : nullptr;
  TI_RealBitVol* mask = nullptr;
  if (given && given->GetX() == stored->GetX() && given->GetY() == stored->GetY() && given->GetZ() == stored->GetZ())
    mask = given;
  // A mask that does not fit the volume lets nothing through: the image stays empty.
  const bool maskOff = masked && !mask;
  const int B = H / 8 + 1;
  const int bandRows = H / B + 5;
  const int rowLen = ((nx + 16 + 7) / 8) * 8;
  const int threads = MaxThreads();
  std::vector<std::vector<short>> scratch(fast ? 0 : threads);
  for (auto& v : scratch) v.assign(static_cast<size_t>(bandRows + 2) * rowLen + 8, 0);
  const int maskWords = (nx + 31) / 32 + 8;
  std::vector<std::vector<uint32_t>> maskScratch(mask ? threads : 0);
  for (auto& v : maskScratch) v.assign(static_cast<size_t>(bandRows) * maskWords, 0u);
  const uint16_t* dbl = TI_BitDoublingTable();
  std::atomic<bool> interrupted{false};
  uint16_t* image = static_cast<uint16_t*>(R0.data);
  uint16_t* zbuf = static_cast<uint16_t*>(m_pZBuffer->data);
#pragma omp parallel for schedule(dynamic, 1)
  for (int b = 0; b < B; ++b) {
    if (interruptible && (interrupted.load(std::memory_order_relaxed) || m_MT.InterruptRequest(0))) {
      interrupted.store(true, std::memory_order_relaxed);
      continue;
    }
    const int bs = b * H / B, be = (b + 1) * H / B;
    std::vector<LineRecord> recs(bandRows);
    std::vector<short> clip(2 * static_cast<size_t>(bandRows));
    short* buf = fast ? nullptr : scratch[ThreadNum()].data();
    TI_3Vec pos = o;
    for (int i = 0; i < nz; ++i, pos += s) {
      const int k = reversed ? nz - 1 - i : i;
      const int X = static_cast<int>(pos.x), Y = static_cast<int>(pos.y);
      if (b == 0) {
        m_pSliceOffsets[2 * i] = static_cast<short>(X);
        m_pSliceOffsets[2 * i + 1] = static_cast<short>(Y);
      }
      if (maskOff) continue;
      const int j0 = std::max(0, bs - Y), j1 = std::min(ny, be - Y);
      if (j1 <= j0 || X < 0 || X + nx > Wpx) continue;
      const int rows = j1 - j0;
      for (int r = 0; r < rows; ++r) {
        const int j = j0 + r;
        LineRecord& L = recs[r];
        if (fast) {
          L.voxels = pa == 2 ? slices[k] + static_cast<ptrdiff_t>(j) * nx : slices[j] + static_cast<ptrdiff_t>(k) * nx;
        } else {
          // Scratch rows start on 16-byte boundaries.
          short* row = buf + static_cast<size_t>(r) * rowLen;
          short* t1 = buf + static_cast<size_t>(bandRows) * rowLen;
          short* t2 = t1 + rowLen;
          lay.Row(k, j, row, t1, t2);
          L.voxels = row;
        }
        L.zbuffer = zbuf + static_cast<size_t>(Y + j) * zStride + X;
        L.mask = nullptr;
        if (mask) {
          if (fast) {
            L.mask = pa == 2 ? mask->GetLineAddress(j, k) : mask->GetLineAddress(k, j);
          } else {
            const unsigned* src = pa == 2 ? mask->GetLineAddress(j / 2, k / 2) : mask->GetLineAddress(k / 2, j / 2);
            uint32_t* out = maskScratch[ThreadNum()].data() + static_cast<size_t>(r) * maskWords;
            std::memset(out, 0, sizeof(uint32_t) * maskWords);
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(src);
            const int nbytes = (nx / 2 + 7) / 8;
            uint16_t* o16 = reinterpret_cast<uint16_t*>(out);
            for (int q = 0; q < nbytes; ++q) o16[q] = dbl[bytes[q]];
            L.mask = out;
          }
        }
        if (bounds) {
          const short* pr = bounds + 2 * (pa == 2 ? static_cast<ptrdiff_t>(k) * ny + j : static_cast<ptrdiff_t>(j) * nz + k);
          clip[2 * r] = pr[0];
          clip[2 * r + 1] = pr[1];
        }
      }
      uint16_t* px = image + static_cast<size_t>(Y + j0) * stride + 4 * static_cast<size_t>(X);
      const uint16_t z = static_cast<uint16_t>(i + 1);
      if (mask)
        TI_VolumeKernels::CompositeLinesBV(recs.data(), bounds ? clip.data() : nullptr, rows, px, stride, nx, lut, z);
      else
        TI_VolumeKernels::CompositeLines(recs.data(), bounds ? clip.data() : nullptr, rows, px, stride, nx, lut, z);
    }
  }
  if (interruptible && (interrupted.load() || m_MT.InterruptRequest(0))) return;
  if (m_bLighting) {
    if (fast)
      LightZBuf(reversed);
    else
      SlowLightZBuf(reversed);
  }
}

namespace {

// Brightness factor from the squared cosine between gradient and view.
inline float LightFactor(float c2) {
  const float X = c2 > 0.95f ? 4.0f * c2 - 3.0f : c2 * 0.84210527f;
  float Y = 0.5f + 0.5f * X;
  if (Y < 0.55f) Y = 0.3f + 5.0f * (Y - 0.5f);
  return Y;
}

struct Volume {
  short* const* slices;
  int n[3];
  int V(int x, int y, int z) const { return slices[z][static_cast<ptrdiff_t>(y) * n[0] + x]; }
};

// Gradient at an interior or near-border voxel, or the face rule. Inside, the difference
// two voxels either side along each axis is averaged over the 3 x 3 neighbouring lines
// (weights 1 2 1 in both other axes): a single line's difference only knows 0 or the full
// step at a sharp surface, which quantises the normals of hard-edged objects to a few
// directions and shades a round surface in flat bands.
void Gradient(const Volume& v, const int* c, float* g) {
  bool interior = true, near = true;
  for (int a = 0; a < 3; ++a) {
    if (c[a] < 2 || c[a] >= v.n[a] - 2) interior = false;
    if (c[a] < 1 || c[a] > v.n[a] - 2) near = false;
  }
  if (interior) {
    static const int kWeight[3] = {1, 2, 1};
    for (int a = 0; a < 3; ++a) {
      const int b = (a + 1) % 3, d = (a + 2) % 3;
      int sum = 0;
      for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
          int lo[3] = {c[0], c[1], c[2]}, hi[3] = {c[0], c[1], c[2]};
          lo[a] -= 2;
          hi[a] += 2;
          lo[b] += i;
          hi[b] += i;
          lo[d] += j;
          hi[d] += j;
          sum += kWeight[i + 1] * kWeight[j + 1] * (v.V(hi[0], hi[1], hi[2]) - v.V(lo[0], lo[1], lo[2]));
        }
      g[a] = static_cast<float>(sum) / 16.0f;
    }
    return;
  }
  for (int a = 0; a < 3; ++a) {
    int lo[3] = {c[0], c[1], c[2]}, hi[3] = {c[0], c[1], c[2]};
    if (near) {
      lo[a] = c[a] >= 2 ? c[a] - 2 : c[a] - 1;
      hi[a] = c[a] + 2 <= v.n[a] - 1 ? c[a] + 2 : c[a] + 1;
      g[a] = static_cast<float>(v.V(hi[0], hi[1], hi[2]) - v.V(lo[0], lo[1], lo[2]));
      if (c[a] == 1 || c[a] == v.n[a] - 2) g[a] *= 1.3333334f;
    } else {
      g[a] = c[a] == 0 ? 1.0f : (c[a] == v.n[a] - 1 ? -1.0f : 0.0f);
    }
  }
}

}  // namespace

namespace {

struct LightSetup {
  TI_Mat N;
  int perm[3];  // perm[axis] = which of (u, v, w) gives that volume axis
};

LightSetup MakeLightSetup(const TI_Mat& physToScreen, const TI_Box& box, int transposed, int shearCase,
                          int principal) {
  const TI_3Vec c0(physToScreen.m0, physToScreen.m4, physToScreen.m8);
  const TI_3Vec c1(physToScreen.m1, physToScreen.m5, physToScreen.m9);
  TI_3Vec d = TI_Cross(c0, c1);
  d.Normalize();
  TI_3Vec e1 = TI_Cross(c0, d);
  e1.Normalize();
  const TI_3Vec e2 = TI_Cross(d, e1);
  TI_Mat F;
  F.m0 = e1.x;
  F.m4 = e1.y;
  F.m8 = e1.z;
  F.m1 = e2.x;
  F.m5 = e2.y;
  F.m9 = e2.z;
  F.m2 = d.x;
  F.m6 = d.y;
  F.m10 = d.z;
  TI_Mat A = box.GetIntToPhysTrans() * F;
  A.ResetTranslation();
  LightSetup s;
  s.N = A.Inv().Transpose();
  s.perm[transposed] = 0;
  s.perm[shearCase] = 1;
  s.perm[principal] = 2;
  return s;
}

inline void Shade(uint16_t* p, const float* g, const TI_Mat& N) {
  TI_3Vec n(g[0], g[1], g[2]);
  n.LinearTransform(N);
  const float den = n.x * n.x + n.y * n.y + n.z * n.z;
  // A flat neighbourhood has no direction to shade by: the colour stays.
  if (!(den > 0.0f)) return;
  const float Y = LightFactor(n.z * n.z / den);
  for (int c = 1; c < 4; ++c) p[c] = static_cast<uint16_t>(static_cast<int>(static_cast<float>(p[c]) * Y));
}

}  // namespace

void TI_VolR::LightZBuf(bool reversed) {
  if (!m_pSliceOffsets || !m_pZBuffer->data || !m_pVolData) return;
  const LightSetup ls = MakeLightSetup(m_matPhysToScreen, *GetVolData()->GetBox(), m_bTransposed, m_nShearCase,
                                       m_nPrincipalAxis);
  Volume vol{m_pVolData->GetSlices(), {m_pVolData->GetBox()->GetX(), m_pVolData->GetBox()->GetY(),
                                       m_pVolData->GetBox()->GetZ()}};
  TI_Raster& R0 = m_ShearRaster[0];
  const int stride = R0.GetLineBytes() / 2, H = R0.height, Wpx = R0.width / 4;
  const int zStride = m_pZBuffer->GetLineBytes() / 2;
  const int nz = m_ShearBox.GetZ();
#pragma omp parallel for schedule(static)
  for (int r = 0; r < H; ++r) {
    uint16_t* row = static_cast<uint16_t*>(R0.data) + static_cast<size_t>(r) * stride;
    const uint16_t* zr = static_cast<const uint16_t*>(m_pZBuffer->data) + static_cast<size_t>(r) * zStride;
    for (int c = 0; c < Wpx; ++c) {
      if (zr[c] == 0) continue;
      const int i = zr[c] - 1;
      if (i >= nz) continue;
      const int uvw[3] = {c - m_pSliceOffsets[2 * i], r - m_pSliceOffsets[2 * i + 1], reversed ? nz - 1 - i : i};
      int p[3];
      bool inside = true;
      for (int a = 0; a < 3; ++a) {
        p[a] = uvw[ls.perm[a]];
        if (p[a] < 0 || p[a] >= vol.n[a]) inside = false;
      }
      if (!inside) continue;
      float g[3];
      Gradient(vol, p, g);
      Shade(row + 4 * c, g, ls.N);
    }
  }
}

void TI_VolR::SlowLightZBuf(bool reversed) {
  if (!m_pSliceOffsets || !m_pZBuffer->data || !m_pVolData || !GetVolData()) return;
  const LightSetup ls = MakeLightSetup(m_matPhysToScreen, *GetVolData()->GetBox(), m_bTransposed, m_nShearCase,
                                       m_nPrincipalAxis);
  Volume vol{m_pVolData->GetSlices(), {m_pVolData->GetBox()->GetX(), m_pVolData->GetBox()->GetY(),
                                       m_pVolData->GetBox()->GetZ()}};
  TI_Raster& R0 = m_ShearRaster[0];
  const int stride = R0.GetLineBytes() / 2, H = R0.height, Wpx = R0.width / 4;
  const int zStride = m_pZBuffer->GetLineBytes() / 2;
  const int nz = m_ShearBox.GetZ();
  volatile bool stop = false;
#pragma omp parallel for schedule(static)
  for (int r = 0; r < H; ++r) {
    if (stop) continue;
    if (r % 4 == 0 && m_MT.InterruptRequest(0)) {
      stop = true;
      continue;
    }
    uint16_t* row = static_cast<uint16_t*>(R0.data) + static_cast<size_t>(r) * stride;
    const uint16_t* zr = static_cast<const uint16_t*>(m_pZBuffer->data) + static_cast<size_t>(r) * zStride;
    for (int c = 0; c < Wpx; ++c) {
      if (zr[c] == 0) continue;
      const int i = zr[c] - 1;
      if (i >= nz) continue;
      const int uvw[3] = {c - m_pSliceOffsets[2 * i], r - m_pSliceOffsets[2 * i + 1], reversed ? nz - 1 - i : i};
      int lo[3], hi[3];
      bool inside = true;
      for (int a = 0; a < 3; ++a) {
        const int q = uvw[ls.perm[a]];
        lo[a] = q / 2;
        hi[a] = (q + 1) / 2;
        if (q < 0 || lo[a] >= vol.n[a]) inside = false;
        hi[a] = std::min(hi[a], vol.n[a] - 1);
      }
      if (!inside) continue;
      bool interior = true, near = true;
      for (int a = 0; a < 3; ++a) {
        if (lo[a] < 2 || hi[a] >= vol.n[a] - 2) interior = false;
        if (lo[a] < 1 || lo[a] > vol.n[a] - 2) near = false;
      }
      float g[3];
      if (interior) {
        float g2[3];
        Gradient(vol, lo, g);
        Gradient(vol, hi, g2);
        for (int a = 0; a < 3; ++a) g[a] += g2[a];
      } else if (near) {
        Gradient(vol, lo, g);
      } else {
        for (int a = 0; a < 3; ++a) g[a] = lo[a] == 0 ? 1.0f : (lo[a] == vol.n[a] - 1 ? -1.0f : 0.0f);
      }
      Shade(row + 4 * c, g, ls.N);
    }
  }
}

void TI_VolR::UnShear() {
  if (m_bDummyProjection || !m_pOutRaster || !m_pOutRaster->data || !m_ShearRaster[0].data) return;
  const TI_Mat M = m_matShearToScreen.Inv();
  if (m_bFastProjection)
    TI_LinRGBA2RGBShearZoom(&m_ShearRaster[0], m_pOutRaster, M);
  else
    TI_SlowLinRGBAShearZoom(&m_ShearRaster[0], m_pOutRaster, M);
}

TI_3Vec TI_VolR::Relate(TI_3Vec point, TI_3Vec direction) {
  // The working volume of the save-memory path holds no voxels: the given volume is read.
  TI_VolData* V = m_pVolData;
  if (!V || !V->GetSlices() || !m_pLUT) return point;
  TI_Box* box = V->GetBox();
  const int* n = box->GetDims();
  TI_RealBitVol* mask = m_spMask.get();
  bool transposed = false, maskFits = true;
  if (mask) {
    TI_3Vec a = box->GetSideVec(0), b = mask->GetBox()->GetSideVec(0);
    a.Normalize();
    b.Normalize();
    transposed = a * b < 0.5f;
    // A mask on another grid lets no voxel through, as in the projection.
    maskFits = mask->GetX() == n[transposed ? 1 : 0] && mask->GetY() == n[transposed ? 0 : 1] &&
               mask->GetZ() == n[2];
  }
  const TI_Mat P = box->GetPhysToIntTrans();
  float t0 = 0.0f, t1 = 0.0f;
  TI_ClippingObjectManager* com = m_pClippingBoundsManager->GetClippingObjectManager();
  if (box->LineIntersect(point, direction, &t0, &t1) && (!com || com->LineIntersect(&point, &direction, &t0, &t1, false))) {
    const TI_3Vec a = (point + direction * t0) * P, b = (point + direction * t1) * P;
    const TI_3Vec ab = b - a;
    const float big = std::fabs(ab.Ptr()[ab.GreatestElem()]);
    if (!(big > 0.0f)) return point;
    const TI_3Vec step = ab / big;
    TI_3Vec back = step;
    back.LinearTransform(P.Inv());
    const float len = back.Abs();
    TI_3Vec q = a + ab * 0.0001f;
    float tau = 1.0f;
    const uint16_t* alpha = m_pLUT->GetAlphaLUT();
    for (;;) {
      const int i = static_cast<int>(q.x), j = static_cast<int>(q.y), k = static_cast<int>(q.z);
      if (q.x < 0.0f || q.y < 0.0f || q.z < 0.0f || i >= n[0] || j >= n[1] || k >= n[2]) return point;
      bool on = true;
      if (mask) {
        const int mx = transposed ? j : i, my = transposed ? i : j;
        on = maskFits && mask->GetBit(mx, my, k);
      }
      if (on && V->GetSlices()[k]) {
        const int v = V->GetSlices()[k][static_cast<ptrdiff_t>(j) * n[0] + i];
        const float al = (static_cast<float>(alpha[v]) + 0.5f) / 4096.0f;
        tau *= std::pow(1.0f - al, len);
        if (tau < 0.5f) {
          TI_3Vec r = q * box->GetIntToPhysTrans();
          r.w = 0.0f;
          return r;
        }
      }
      q += step;
    }
  }
  return box->NearestPointToLine(&point, &direction);
}
