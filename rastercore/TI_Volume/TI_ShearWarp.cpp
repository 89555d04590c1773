// Shear-warp geometry: principal axis, layout, shear and warp matrices, intermediate
// rasters and their phase folds, refinement by two for the save-memory paths.
#include <rastercore/TI_ClippingBoundsManager.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_ShearWarp.h>
#include <rastercore/TI_ShearZoom.h>
#include <rastercore/TI_VolData.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace {

// The box of the refined working volume of the save-memory paths: factor times the
// voxels on every axis, placed where its elements are. Element r of an axis is centred at
// (r + ½)/factor voxels of its box while it copies voxel r/factor, centred at r/factor + ½:
// the box moves by ½ − ½/factor voxel along each axis (a quarter voxel when refined by two).
TI_Box RefinedBox(const TI_Box& box, int factor) {
  const int* n = box.GetDims();
  // A factor of 1 leaves the box in place, and a factor of 4 moves it by 0.375 voxel.
  const float move = 0.5f - 0.5f / static_cast<float>(factor);
  TI_PhysBox placed(static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]));
  // The move is counted in voxels, so it has to come before the transform to physical space.
  placed.Translate(move, move, move);
  placed.Transform(box.GetIntToPhysTrans());
  return TI_Box(placed, n[0] * factor, n[1] * factor, n[2] * factor);
}

}  // namespace

TI_ShearWarp::TI_ShearWarp()
    : m_bFastProjection(true),
      m_bInterruptible(false),
      m_nRefineFactor(1),
      m_pZoom(nullptr),
      m_vShift{0.0f, 0.0f, 0.0f},
      m_pOutRaster(nullptr),
      m_nShearPixelWords(1),
      m_bTransposed(0),
      m_nShearCase(1),
      m_nPrincipalAxis(2),
      m_pVolData(nullptr),
      m_pWorkVolData(nullptr),
      m_pClippingBoundsManager(new TI_ClippingBoundsManager),
      m_bDummyProjection(false),
      m_bMinAsBackground(false) {
  for (TI_Raster& r : m_ShearRaster) {
    r.bitsPerPixel = 16;
    r.isSigned = true;
  }
}

TI_ShearWarp::TI_ShearWarp(const TI_ShearWarp& o)
    : m_pWorkVolData(nullptr), m_pClippingBoundsManager(nullptr) {
  CopyFrom(o);
}

TI_ShearWarp& TI_ShearWarp::operator=(const TI_ShearWarp& o) {
  // Assigning an object to itself would free its own intermediate rasters and then copy the
  // emptied ones.
  if (this != &o) CopyFrom(o);
  return *this;
}

// Copies settings and matrices but shares the zoom, output raster and volume by pointer. The shear
// rasters are shared too, so a copy's view of them is good only while the source keeps its pixels
// allocated.
void TI_ShearWarp::CopyFrom(const TI_ShearWarp& o) {
  m_bFastProjection = o.m_bFastProjection;
  m_bInterruptible = o.m_bInterruptible;
  m_nRefineFactor = o.m_nRefineFactor;
  m_pZoom = o.m_pZoom;
  for (int i = 0; i < 3; ++i) m_vShift[i] = o.m_vShift[i];
  m_matPhysToScreen = o.m_matPhysToScreen;
  m_matRotation = o.m_matRotation;
  m_pOutRaster = o.m_pOutRaster;
  // Views of the source's intermediate pixels: the copy never frees them.
  for (int i = 0; i < 8; ++i) {
    m_ShearRaster[i].Free();
    m_ShearRaster[i] = o.m_ShearRaster[i];
    m_ShearRaster[i].ownsData = false;
  }
  m_spMask = o.m_spMask;
  m_nShearPixelWords = o.m_nShearPixelWords;
  m_matShear = o.m_matShear;
  m_matShearToScreen = o.m_matShearToScreen;
  m_ShearBox = o.m_ShearBox;
  m_bTransposed = o.m_bTransposed;
  m_nShearCase = o.m_nShearCase;
  m_nPrincipalAxis = o.m_nPrincipalAxis;
  m_MT = o.m_MT;
  m_bDummyProjection = o.m_bDummyProjection;
  m_bMinAsBackground = o.m_bMinAsBackground;
  // Own working volume and clipping manager, so that each destructor frees its own.
  TI_ClippingBoundsManager* cbm = new TI_ClippingBoundsManager(*o.m_pClippingBoundsManager);
  delete m_pClippingBoundsManager;
  m_pClippingBoundsManager = cbm;
  delete m_pWorkVolData;
  m_pWorkVolData = nullptr;
  m_pVolData = o.m_pVolData;
  // The working volume is built afresh from the box rather than copied from the source.
  if (m_pVolData) {
    TI_Box b = RefinedBox(*m_pVolData->GetBox(), m_nRefineFactor);
    m_pWorkVolData = new TI_VolData(&b);
  }
}

// The stored volume is left alone, since it may be shared with copies; only DeleteVolData frees
// it.
TI_ShearWarp::~TI_ShearWarp() {
  delete m_pWorkVolData;
  delete m_pClippingBoundsManager;
}

// Replaces the stored volume without freeing the old one and builds a matching refined working
// volume. The clipping manager gets the box of whichever of the two GetVolData currently selects.
void TI_ShearWarp::SetVolData(TI_VolData* v) {
  m_pVolData = v;
  delete m_pWorkVolData;
  m_pWorkVolData = nullptr;
  if (!v) return;
  TI_Box b = RefinedBox(*v->GetBox(), m_nRefineFactor);
  m_pWorkVolData = new TI_VolData(&b);
  m_pClippingBoundsManager->SetBox(*GetVolData()->GetBox());
}

// Frees the stored volume itself. Objects copied from this one hold the same pointer and must not
// use it afterwards.
void TI_ShearWarp::DeleteVolData() {
  delete m_pVolData;
  delete m_pWorkVolData;
  m_pVolData = nullptr;
  m_pWorkVolData = nullptr;
}

namespace {

// A digest of every word of a mask (FNV-1a over the words), to notice bits changed in place.
uint64_t MaskDigest(const TI_BitVol& m) {
  uint64_t h = 1469598103934665603ull;
  const int words = m.GetSliceWords();
  for (int z = 0; z < m.GetZ(); ++z) {
    const unsigned* w = m.GetSliceP(z);
    for (int i = 0; i < words; ++i) h = (h ^ w[i]) * 1099511628211ull;
  }
  return h;
}

}  // namespace

// Gives the mask in the voxel order of the current layout, building the transposed form on demand
// and keeping it. The object keeps ownership, and a later call may replace the transposed mask, so
// callers should not hold on to the pointer.
TI_RealBitVol* TI_ShearWarp::GetLayoutMask() {
  if (!m_spMask) return nullptr;
  if (!m_bTransposed || !m_pVolData) return m_spMask.get();
  const TI_Box* stored = m_pVolData->GetBox();
  const TI_RealBitVol& mask = *m_spMask;
  // A mask whose size differs from the stored volume cannot be swapped voxel for voxel, so it is
  // handed out as it is.
  if (mask.GetX() != stored->GetX() || mask.GetY() != stored->GetY() || mask.GetZ() != stored->GetZ())
    return m_spMask.get();
  const uint64_t digest = MaskDigest(mask);
  // The cached mask is reused only for the same mask object with the same bits. The weak pointer
  // does not keep an old mask alive, and unlike a bare address it cannot match a new mask placed
  // in the same memory.
  if (m_spTransposedMask && m_wpTransposedFrom.lock() == m_spMask && m_nTransposedDigest == digest)
    return m_spTransposedMask.get();
  // Voxel (x, y, z) of the stored layout is voxel (y, x, z) of the transposed one.
  auto t = std::make_shared<TI_RealBitVol>(m_pVolData->GetTransposedBox());
  const int nx = mask.GetX(), ny = mask.GetY(), nz = mask.GetZ();
  const int lineWords = mask.GetLineWords();
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y) {
      const unsigned* row = mask.GetLineAddress(y, z);
      for (int w = 0; w < lineWords; ++w) {
        unsigned bits = row[w];
        // Visits set bits only, lowest first: the word 1010 in binary gives b = 1, then b = 3.
        // Clearing the lowest bit each time ends the loop.
        while (bits) {
          const int b = __builtin_ctz(bits);
          bits &= bits - 1;
          const int x = 32 * w + b;
          // The last word of a line can hold padding bits beyond nx, which would fall outside the
          // transposed box.
          if (x < nx) t->SetBitOn(y, x, z);
        }
      }
    }
  m_spTransposedMask = std::move(t);
  m_wpTransposedFrom = m_spMask;
  m_nTransposedDigest = digest;
  return m_spTransposedMask.get();
}

// The fast projection works on the stored volume, the save-memory paths on the refined one. GetBox
// and GetSlices refer to the stored volume in both cases.
TI_VolData* TI_ShearWarp::GetVolData() { return m_bFastProjection ? m_pVolData : m_pWorkVolData; }

TI_Box* TI_ShearWarp::GetBox() {
  return m_bTransposed ? m_pVolData->GetTransposedBox() : m_pVolData->GetBox();
}

short** TI_ShearWarp::GetSlices() {
  return m_bTransposed ? m_pVolData->GetTransposedSlices() : m_pVolData->GetSlices();
}

short* TI_ShearWarp::CalcClippingBounds() {
  // The table must describe the current layout's voxels, whichever volume became current.
  m_pClippingBoundsManager->SetTransposed(false);
  if (GetVolData() && !(m_pClippingBoundsManager->GetBox() == *GetVolData()->GetBox()))
    m_pClippingBoundsManager->SetBox(*GetVolData()->GetBox());
  m_pClippingBoundsManager->SetSaveMemoryMode(!m_bFastProjection);
  m_pClippingBoundsManager->SetTransposed(m_bTransposed != 0);
  return m_pClippingBoundsManager->GetCBounds(true);
}

bool TI_ShearWarp::CanProject() {
  if (!m_pVolData || !GetVolData() || !m_pOutRaster || !m_pZoom) return false;
  if (m_pOutRaster->width <= 0 || m_pOutRaster->height <= 0 || !m_pOutRaster->data) return false;
  TI_Box* b = m_pVolData->GetBox();
  if (b->GetX() < 1 || b->GetY() < 1 || b->GetZ() < 1 || !m_pVolData->GetSlices()) return false;
  for (int k = 0; k < b->GetZ(); ++k)
    if (!m_pVolData->GetSlices()[k]) return false;
  // m_ShearBox is filled by CalcProjDir, so the view has to be set before this can succeed. A
  // single slice along the principal axis is refused.
  return m_ShearBox.GetZ() >= 2 && m_ShearBox.GetX() >= 1 && m_ShearBox.GetY() >= 1;
}

void TI_ShearWarp::CalcRasterSize(float aspect) {
  TI_VolData* v = GetVolData();
  if (!v || !m_pOutRaster || !m_pZoom) return;
  TI_Box* b = v->GetBox();
  const float R = b->GetBoundingSphereRadius(), p = b->GetSmallestMMPP();
  // Keeps the shorter side constant: with R = 100, p = 0.5 and zoom 1, an aspect of 2 gives 800 by
  // 400 and an aspect of 0.5 gives 400 by 800.
  const float m = std::min(aspect, 1.0f);
  const float a = R / (p * 0.5f * *m_pZoom * m);
  m_pOutRaster->width = static_cast<int>(aspect * a + 0.5f);
  m_pOutRaster->height = static_cast<int>(a + 0.5f);
}

void TI_ShearWarp::CalcTransFromRot(TI_Mat& rotation) {
  TI_VolData* v = GetVolData();
  if (!v || !m_pOutRaster || !m_pZoom) return;
  const int w = m_pOutRaster->width, h = m_pOutRaster->height;
  const float R = v->GetBox()->GetBoundingSphereRadius();
  float s = (static_cast<float>(w) / static_cast<float>(h) < 1.0f) ? static_cast<float>(w) / R
                                                                   : static_cast<float>(h) / R;
  s *= *m_pZoom;
  TI_Mat M = rotation;
  // Drops any translation that came with the rotation; the only shift applied is m_vShift, which
  // acts before the rotation.
  M.m12 = M.m13 = M.m14 = 0.0f;
  const TI_Mat shifted = TI_TransMat(m_vShift) * M;
  m_matPhysToScreen = shifted;
  m_matPhysToScreen *= s;
  // The screen centre is added after the scaling, so the zoom does not move it. CalcProjDir reads
  // the finished matrix and must therefore run last.
  m_matPhysToScreen.m12 += static_cast<float>(w / 2) + 0.25f;
  m_matPhysToScreen.m13 += static_cast<float>(h / 2) + 0.25f;
  m_matRotation = shifted;
  CalcProjDir();
}

void TI_ShearWarp::CalcProjDir() {
  TI_VolData* v = GetVolData();
  if (!v) return;
  m_nPrincipalAxis = -1;
  const TI_Mat I2P = v->GetBox()->GetIntToPhysTrans();
  float best = 0.0f;
  for (int i = 0; i < 3; ++i) {
    TI_3Vec e(i);
    e.LinearTransform(I2P);
    e.Normalize();
    e.LinearTransform(m_matPhysToScreen);
    // Squared length of the unit axis as seen on the screen. The axis that looks shortest points
    // most nearly along the view and becomes the principal one; a tie goes to the lower index.
    const float q = e.x * e.x + e.y * e.y;
    if (m_nPrincipalAxis < 0 || q < best) {
      best = q;
      m_nPrincipalAxis = i;
    }
  }
  m_bTransposed = m_nPrincipalAxis == 0 ? 1 : 0;
  // Axis 2 gives case 1, while axes 0 and 1 both give case 2. Axis 0 first becomes the second axis
  // through the transposed layout, and the swap below then moves the second axis to third place,
  // so slices are stacked along the principal axis in each case.
  m_nShearCase = 3 - m_bTransposed - m_nPrincipalAxis;
  m_ShearBox = m_bTransposed ? *v->GetTransposedBox() : *v->GetBox();
  if (m_nShearCase == 2) {
    TI_3Vec* c = m_ShearBox.GetVecs();
    std::swap(c[2], c[3]);
    std::swap(m_ShearBox.GetDims()[1], m_ShearBox.GetDims()[2]);
  }
}

void TI_ShearWarp::CalcShearTrans(bool reallocate, bool allPhases) {
  const TI_Box& B = m_ShearBox;
  const int nx = B.GetX(), ny = B.GetY(), nz = B.GetZ();
  const TI_Mat& S = m_matPhysToScreen;
  const TI_3Vec P0 = B.GetVertex(0) * S, P1 = B.GetVertex(1) * S, P2 = B.GetVertex(2) * S;
  const TI_3Vec P4 = B.GetVertex(4) * S;
  const TI_3Vec r0 = P1 - P0, r1 = P2 - P0;
  const TI_Mat F(r0.Ptr(), r1.Ptr(), P0.Ptr(), P0.Ptr());
  const TI_Mat A = F.Inv2D() * TI_Mat(static_cast<float>(nx), static_cast<float>(ny), 1.0f);
  // A takes screen positions to pixels of the first slice, so D tells how far the far end of the
  // stack has slid, in slice pixels.
  const TI_3Vec D = P4 * A;
  const float dx = D.x, dy = D.y;
  // Room for the slices and their slide, rounded up to a multiple of 8: nx = 512 and dx = 12.5
  // give 512 + 18 = 530, hence W = 536.
  const int W = (nx + static_cast<int>(std::fabs(dx) + 6.0733294f) + 7) & ~7;
  const int f = static_cast<int>(std::fabs(dy) + 3.1963863f);
  const int H = ny + f;
  // A stack sliding right starts at the left margin, and one sliding left starts near the right
  // edge: nx = 512, dx = -10 and W = 528 give a start at 15 and an end at 5, so offsets stay
  // positive.
  const float tx = static_cast<double>(dx) > 0.00123 ? 4.0f : static_cast<float>(W - nx - 1);
  const float ty = static_cast<double>(dy) > 0.00123 ? 1.0f : static_cast<float>(f - 1);
  const float div = static_cast<float>(nz - 1);
  const float sx = nz > 1 ? dx / div : 0.0f, sy = nz > 1 ? dy / div : 0.0f;
  m_matShear = TI_Mat();
  m_matShear.m8 = sx;
  m_matShear.m9 = sy;
  m_matShear.m12 = tx;
  m_matShear.m13 = ty;
  m_matShear.m14 = 0.0f;
  if (reallocate) {
    // The raster width counts 16-bit words, not pixels, which GetShearRasterWidthInPixels undoes.
    // Without reallocate only the matrices change, so the rasters must already have the right
    // size.
    for (int i = 0; i < (allPhases ? 8 : 1); ++i) m_ShearRaster[i].Reallocate(W * m_nShearPixelWords, H);
  }
  // Read from left to right: undo the shear, go from voxels to physical space, then to the screen.
  m_matShearToScreen = m_matShear.Inv() * B.GetIntToPhysTrans() * S;
}

void TI_ShearWarp::ProjectShear() {}

void TI_ShearWarp::UnShear() {
  if (!m_pOutRaster || !m_pOutRaster->data || !m_ShearRaster[0].data || !m_pVolData) return;
  int src[2] = {m_ShearRaster[0].width, m_ShearRaster[0].height};
  int dst[2] = {m_pOutRaster->width, m_pOutRaster->height};
  const int bg = m_bMinAsBackground ? m_pVolData->GetMinPixelValue() : -32768;
  TI_LinShearZoom(static_cast<short*>(m_ShearRaster[0].data), static_cast<short*>(m_pOutRaster->data), src, dst,
                  m_matShearToScreen.Inv(), bg);
}

TI_3Vec TI_ShearWarp::Relate([[maybe_unused]] TI_3Vec point, [[maybe_unused]] TI_3Vec direction) {
  return TI_3Vec(0.0f, 0.0f, 0.0f, 0.0f);
}

void TI_ShearWarp::MergeRastersP3(TI_Raster* r) {
  TI_Raster* next = r + 1;
  if (!r->data || !next->data) return;
  const long long total = static_cast<long long>(r->width) * r->height;
  // Both rasters are treated as one run of pixels, shifted by one against each other, so they must
  // have the same size. A total of 100 gives n = 96, which updates pixels 1 to 95.
  const long long n = ((total - 4) / 4) * 4;
  short* a = static_cast<short*>(r->data);
  const short* b = static_cast<const short*>(next->data);
  for (long long i = 1; i < n; ++i) a[i] = std::max(a[i], b[i - 1]);
}

void TI_ShearWarp::SumRastersP3(TI_Raster* r) {
  TI_Raster* next = r + 1;
  if (!r->data || !next->data) return;
  // The width is in 16-bit words, so half of it counts the 32-bit sums. Unsigned addition also
  // keeps an overflow well defined.
  const long long total = static_cast<long long>(r->width / 2) * r->height;
  const long long n = ((total - 2) / 2) * 2;
  uint32_t* a = static_cast<uint32_t*>(r->data);
  const uint32_t* b = static_cast<const uint32_t*>(next->data);
  for (long long i = 1; i < n; ++i) a[i] += b[i - 1];
}

int TI_ShearWarp::GetShearRasterWidthInPixels() const {
  const int w = m_ShearRaster[0].width;
  return (m_nShearPixelWords == 1 || m_nShearPixelWords == 2 || m_nShearPixelWords == 4) ? w / m_nShearPixelWords
                                                                                       : w;
}

// Doubles a row to 2n values: 10, 20, 31 becomes 10, 15, 20, 25, 31, 31. The last value has no
// right neighbour and is repeated. The output must not overlap the source, which is still being
// read.
void TI_RefineRow(const short* src, int n, short* dst) {
  if (n <= 0) return;
  for (int i = 0; i < n - 1; ++i) {
    dst[2 * i] = src[i];
    // Averages in 32 bits: a 16-bit sum would wrap for large values.
    dst[2 * i + 1] = static_cast<short>((src[i] + src[i + 1]) >> 1);
  }
  dst[2 * n - 2] = dst[2 * n - 1] = src[n - 1];
}

const uint16_t* TI_BitDoublingTable() {
  static uint16_t table[256];
  static std::once_flag once;
  // Each bit of the index becomes two equal bits: 5, binary 101, gives binary 110011. The one-time
  // guard lets several threads ask for the table at once, and it is not changed afterwards.
  std::call_once(once, [] {
    for (int v = 0; v < 256; ++v) {
      uint16_t w = 0;
      for (int b = 0; b < 8; ++b)
        if (v & (1 << b)) w |= static_cast<uint16_t>(3u << (2 * b));
      table[v] = w;
    }
  });
  return table;
}
