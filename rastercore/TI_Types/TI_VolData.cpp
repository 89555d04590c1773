/*
 * Stores a volume of 16-bit voxels as one pointer per z slice, with a TI_Box that places the grid
 * in space. Slices are either allocated by the volume (ownsSlices) or borrowed, and a placeholder
 * slice marks entries not yet supplied. Transposed slices are built on demand and kept, while
 * reduced and doubled volumes are new objects computed from the slices. Save and Load move the
 * data through a fixed little-endian record followed by the raw slices. The generators at the end
 * paint test shapes into slices that must already be present.
 */
#include <rastercore/TI_VolData.h>

#include <win32/diagnostics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <rastercore/TI_Align.h>
#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_Mat.h>

namespace {

constexpr char kMagic[10] = {'T', 'I', '_', 'V', 'o', 'l', 'D', 'a', 't', '2'};
constexpr int kRecordSize = 212;
// SliceOffset and the alignment shift of transposed lines both come out of these bytes, so
// together they must never exceed them.
constexpr unsigned kSpareBytes = 1024;

size_t SliceBytes(int nx, int ny) { return static_cast<size_t>(nx) * static_cast<size_t>(ny) * 2u; }

int RoundHalfAway(float x) { return x > 0.0f ? static_cast<int>(x + 0.5f) : static_cast<int>(x - 0.5f); }

// Little-endian fields of the volume record.
void PutI32(unsigned char* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}
void PutF32(unsigned char* p, float f) {
  int32_t v;
  std::memcpy(&v, &f, 4);
  PutI32(p, v);
}
int32_t GetI32(const unsigned char* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}
float GetF32(const unsigned char* p) {
  const int32_t v = GetI32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// A box fills 76 bytes: four vectors of 16 bytes, then three dimensions at offset 64. Save puts
// boxes at 12 and 92, so the second ends at 168, right where the ownership byte lies.
void WriteBox(unsigned char* p, const TI_Box& b) {
  for (int i = 0; i < 4; ++i) {
    const TI_3Vec& v = b.GetVecs()[i];
    PutF32(p + 16 * i, v.x);
    PutF32(p + 16 * i + 4, v.y);
    PutF32(p + 16 * i + 8, v.z);
    PutF32(p + 16 * i + 12, v.w);
  }
  for (int k = 0; k < 3; ++k) PutI32(p + 64 + 4 * k, b.GetDims()[k]);
}

TI_Box ReadBox(const unsigned char* p) {
  float pts[4][3];
  float w[4];
  for (int i = 0; i < 4; ++i) {
    for (int c = 0; c < 3; ++c) pts[i][c] = GetF32(p + 16 * i + 4 * c);
    w[i] = GetF32(p + 16 * i + 12);
  }
  TI_PhysBox pb(pts);
  for (int i = 0; i < 4; ++i) pb.GetVecs()[i].w = w[i];
  return TI_Box(pb, GetI32(p + 64), GetI32(p + 68), GetI32(p + 72));
}

// Uniform integers 0..32767 for the noisy phantom.
struct Rand15 {
  uint32_t state;
  int operator()() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fff);
  }
};

// A Gaussian-like sample around mean (polar draw of two uniforms in the unit disc).
int16_t NoiseSample(Rand15& rnd, float mean) {
  float u, w;
  // Draws again when u is 0, whose logarithm is infinite, or when the pair falls outside the disc.
  do {
    u = static_cast<float>(rnd()) / 32767.0f;
    w = static_cast<float>(rnd()) / 32767.0f;
  } while (u * u + w * w > 1.0f || u <= 0.0f);
  // The root equals 100 times sqrt(-2 ln u), so u = 0.5 gives about 117.7. The smallest u,
  // 1/32767, gives about 456, which with the means used here stays well inside 16 bits.
  const float s = std::sqrt(-20000.0f * std::log(u)) * std::cos(62831.855f * w) + mean;
  return static_cast<int16_t>(static_cast<int>(s));
}

// Calls f(x0, x1, y, z) for every row of the volume whose line through the voxel
// centres along x crosses the cylinder about the axis through a with direction b.
template <class F>
void ForCylinderRuns(TI_Box* box, TI_3Vec& a, TI_3Vec& b, float radius, F f) {
  // The tested lines run at y + 0.5 and z + 0.5, so a, b and radius are in voxel units, not
  // physical ones.
  const int nx = box->GetX(), ny = box->GetY(), nz = box->GetZ();
  const TI_3Vec dir(1.0f, 0.0f, 0.0f, 0.0f);
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y) {
      const TI_3Vec p(0.5f, static_cast<float>(y) + 0.5f, static_cast<float>(z) + 0.5f, 0.0f);
      TI_3Vec q1, q2;
      const int n = TI_CylinderAndLineIntersections(a, b, radius, p, dir, &q1, &q2);
      if (n == 1) {
        // A line along the axis direction meets nothing usable.
        if (!std::isfinite(q1.x)) continue;
        if (q1.x >= 0.0f && q1.x < static_cast<float>(nx)) {
          const int x = static_cast<int>(q1.x);
          f(x, x, y, z);
        }
      } else if (n == 2) {
        if (!std::isfinite(q1.x) || !std::isfinite(q2.x)) continue;
        // Pulling both crossings in by almost half a voxel and truncating keeps the voxels whose
        // centres lie inside: crossings at 2.6 and 6.8 become 3.099 and 6.301, giving voxels 3 to
        // 6.
        const float lo = std::min(q1.x, q2.x) + 0.499f, hi = std::max(q1.x, q2.x) - 0.499f;
        // Tested before the casts, because truncation would turn -0.4 into voxel 0.
        if (hi < 0.0f || lo > static_cast<float>(nx)) continue;
        const int x0 = std::max(0, static_cast<int>(lo));
        const int x1 = std::min(nx - 1, static_cast<int>(hi));
        if (x0 <= x1) f(x0, x1, y, z);
      }
    }
}

// Transposes an nx × ny slice into ny-long lines of dst: dst[x·ny + y] = src[y·nx + x].
void TransposeSlice(const int16_t* src, int16_t* dst, int nx, int ny) {
  if (nx == 512 && ny == 512) {
    // 4 × 4 blocks moved as four 64-bit rows in, four 64-bit columns out.
    for (int y = 0; y < ny; y += 4)
      for (int x = 0; x < nx; x += 4) {
        uint64_t r[4];
        for (int i = 0; i < 4; ++i) std::memcpy(&r[i], src + (y + i) * nx + x, 8);
        for (int j = 0; j < 4; ++j) {
          const int s = 16 * j;
          // Collects the voxels of column x + j from four rows into one word, first row lowest.
          // Taking lane j by a shift of 16 * j relies on a little-endian host.
          const uint64_t c = ((r[0] >> s) & 0xffffu) | (((r[1] >> s) & 0xffffu) << 16) |
                             (((r[2] >> s) & 0xffffu) << 32) | (((r[3] >> s) & 0xffffu) << 48);
          std::memcpy(dst + (x + j) * ny + y, &c, 8);
        }
      }
    return;
  }
  for (int y = 0; y < ny; ++y) {
    const int16_t* row = src + static_cast<size_t>(y) * nx;
    for (int x = 0; x < nx; ++x) dst[static_cast<size_t>(x) * ny + y] = row[x];
  }
}

// Calls op(out[y·nx + x], v) for every source voxel v of the f × f × f block of each
// voxel (x, y) of the reduced slice z.
template <class T, class Op>
void ForEachBlockVoxel(int16_t* const* src, int snx, int f, int z, int nx, int ny, T* out, Op op) {
  // The reduced sizes are rounded down by the caller, so source voxels beyond f times a reduced
  // size are never read: with 513 columns and f = 2, column 512 is left out.
  for (int dz = 0; dz < f; ++dz) {
    const int16_t* slice = src[f * z + dz];
    for (int y = 0; y < ny; ++y)
      for (int dy = 0; dy < f; ++dy) {
        const int16_t* row = slice + static_cast<size_t>(f * y + dy) * snx;
        T* o = out + static_cast<size_t>(y) * nx;
        for (int x = 0; x < nx; ++x)
          for (int dx = 0; dx < f; ++dx) op(o[x], row[f * x + dx]);
      }
  }
}

}  // namespace

// Sets up the box and a slice table but no voxels. Allocate, Init or pointers lent by another
// volume must fill the table before voxels are read.
TI_VolData::TI_VolData(TI_Box* b)
    : lowRes(nullptr),
      box(*b),
      transposedBox(*b),
      ownsSlices(false),
      slices(nullptr),
      transposedSlices(nullptr),
      transposedBlocks(nullptr),
      sliceCount(b->GetZ()),
      minPixelValue(0),
      maxPixelValue(0),
      placeholder(nullptr),
      thickness(0.0f),
      rescaleSlope(1.0f),
      rescaleIntercept(0.0f) {
  transposedBox.TransposeXY();
  // The trailing parentheses null the entries; the placeholder is null too until Init runs, so
  // IsLoaded reports such entries as missing.
  slices = new int16_t*[sliceCount > 0 ? sliceCount : 0]();
}

TI_VolData::~TI_VolData() {
  Free();
  delete[] placeholder;
}

// Returns a pointer SliceOffset(k) bytes into the malloc block, so only FreeSlice with the same k
// can release it. The voxels are left uninitialised.
int16_t* TI_VolData::NewSlice(int k, int nx, int ny) {
  char* block = static_cast<char*>(std::malloc(SliceBytes(nx, ny) + kSpareBytes));
  if (!block) throw std::bad_alloc();
  return reinterpret_cast<int16_t*>(block + SliceOffset(k));
}

void TI_VolData::FreeSlice(int16_t* slice, int k) {
  if (slice) std::free(reinterpret_cast<char*>(slice) - SliceOffset(k));
}

// Releases voxels only when the volume owns them; borrowed ones stay with their lender. sliceCount
// must still be the count the tables were made with, so Load and ResetToEmpty change it only
// afterwards.
void TI_VolData::Free() {
  if (slices) {
    if (ownsSlices)
      for (int k = 0; k < sliceCount; ++k)
        if (slices[k] != placeholder) FreeSlice(slices[k], k);
    delete[] slices;
    slices = nullptr;
  }
  ownsSlices = false;
  if (transposedBlocks)
    for (int k = 0; k < sliceCount; ++k) std::free(transposedBlocks[k]);
  delete[] transposedSlices;
  delete[] transposedBlocks;
  transposedSlices = nullptr;
  transposedBlocks = nullptr;
  delete lowRes;
  lowRes = nullptr;
}

void TI_VolData::Allocate() {
  // Slices this volume allocated before are replaced, not leaked.
  if (ownsSlices)
    for (int k = 0; k < sliceCount; ++k)
      if (slices[k] != placeholder) FreeSlice(slices[k], k);
  ownsSlices = true;
  for (int k = 0; k < sliceCount; ++k) slices[k] = NewSlice(k, box.GetX(), box.GetY());
}

// Points every entry at one shared slice whose bytes are all 0x80, so each voxel reads -32640
// until a real slice replaces the pointer. IsLoaded and GetTransposedSlices recognise missing
// slices by this pointer, not by its contents.
void TI_VolData::Init() {
  // Slices allocated by the volume give way to the slices the builder supplies.
  if (ownsSlices) {
    for (int k = 0; k < sliceCount; ++k)
      if (slices[k] != placeholder) FreeSlice(slices[k], k);
    ownsSlices = false;
  }
  // The old pointer is kept so that transposed entries marked with it can be moved to the new
  // placeholder; left alone, they would look like built lines.
  int16_t* old = placeholder;
  placeholder = new int16_t[SliceBytes(box.GetX(), box.GetY()) / 2];
  std::memset(placeholder, 0x80, SliceBytes(box.GetX(), box.GetY()));
  for (int k = 0; k < sliceCount; ++k) slices[k] = placeholder;
  // Transposed entries still marked "not built" keep that mark.
  if (transposedSlices)
    for (int k = 0; k < sliceCount; ++k)
      if (transposedSlices[k] == old) transposedSlices[k] = placeholder;
  delete[] old;
}

bool TI_VolData::IsLoaded() const {
  for (int k = 0; k < sliceCount; ++k)
    if (slices[k] == placeholder) return false;
  return true;
}

// Slice spacing is the distance between box corners 0 and 3 over the slice count: 100 units over
// 50 slices gives 2. A larger stored thickness wins.
float TI_VolData::GetThickness() {
  const TI_3Vec* v = box.GetVecs();
  const float spacing = TI_Abs(v[3] - v[0]) / static_cast<float>(box.GetZ());
  return std::max(thickness, spacing);
}

int TI_VolData::RawToHU(int v) const { return RoundHalfAway(static_cast<float>(v) * rescaleSlope + rescaleIntercept); }

int TI_VolData::HUToRaw(int v) const { return RoundHalfAway((static_cast<float>(v) - rescaleIntercept) / rescaleSlope); }

bool TI_VolData::GetValueAtIntCoords(int* out, TI_3Vec p, int) {
  // Truncation toward zero: -0.5 reads voxel 0. Compared as floats first, so that no
  // coordinate out of the int range is ever converted.
  if (!(p.x > -1.0f && p.y > -1.0f && p.z > -1.0f)) return false;
  const float n[3] = {static_cast<float>(box.GetX()), static_cast<float>(box.GetY()), static_cast<float>(box.GetZ())};
  // The negated form also turns away NaN, for which these comparisons are false.
  if (!(p.x < n[0] && p.y < n[1] && p.z < n[2])) return false;
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y), z = static_cast<int>(p.z);
  *out = slices[z][static_cast<size_t>(y) * box.GetX() + x];
  return true;
}

bool TI_VolData::GetValueAtPhysCoords(int* out, TI_3Vec p, int unused) {
  p *= box.GetPhysToIntTrans();
  return GetValueAtIntCoords(out, p, unused);
}

void TI_VolData::Transform(const TI_Mat& m) { box.Transform(m); }

// Writes through the slice pointers, so volumes sharing them see the change too, while transposed
// or reduced copies built earlier keep their old values.
void TI_VolData::ClearData(int16_t v) {
  const size_t n = SliceBytes(box.GetX(), box.GetY()) / 2;
  for (int k = 0; k < sliceCount; ++k) std::fill(slices[k], slices[k] + n, v);
}

void TI_VolData::SetValue(TI_BitVol* mask, int16_t v) {
  const size_t nx = static_cast<size_t>(box.GetX());
  TI_BVSeqIterator* it = mask->CreateIterator();
  while (it->z >= 0) {
    // One run of set voxels along the line at a time.
    int16_t* row = slices[it->z] + static_cast<size_t>(it->y) * nx;
    row[it->x] = v;
    while ((*it)++) row[it->x] = v;
  }
  delete it;
}

// Fills a cube of side n: n = 3 around x = 10 covers 9 to 11, n = 4 covers 8 to 11. Nothing is
// clipped, so the whole cube must lie inside the volume.
void TI_VolData::WriteValue(int x, int y, int z, int16_t v, int n) {
  const int x0 = x - n / 2, y0 = y - n / 2, z0 = z - n / 2;
  const size_t nx = static_cast<size_t>(box.GetX());
  for (int k = z0; k < z0 + n; ++k)
    for (int j = y0; j < y0 + n; ++j)
      for (int i = x0; i < x0 + n; ++i) slices[k][static_cast<size_t>(j) * nx + i] = v;
}

// Shares the voxels rather than copying them: ownsSlices stays false in the clone, so the source
// must outlive it.
TI_VolData* TI_VolData::Clone() {
  TI_VolData* c = new TI_VolData(&box);
  for (int k = 0; k < sliceCount; ++k) c->slices[k] = slices[k];
  c->rescaleSlope = rescaleSlope;
  c->rescaleIntercept = rescaleIntercept;
  c->minPixelValue = minPixelValue;
  c->maxPixelValue = maxPixelValue;
  return c;
}

// Keeps the middle slice of each group of s and drops an incomplete last group: 10 slices with s =
// 3 keep slices 1, 4 and 7, and the box shrinks to 9/10 of its z extent.
TI_VolData* TI_VolData::CreateZSparseVoldata(int s) {
  if (s < 1) return nullptr;
  const int nz = box.GetZ();
  const int nzs = nz / s;
  const int c = (s - 1) / 2;
  TI_PhysBox pb(1.0f, 1.0f, static_cast<float>(s * nzs) / static_cast<float>(nz));
  pb.Transform(box.GetFromNormTrans());
  TI_Box sb(pb, box.GetX(), box.GetY(), nzs);
  TI_VolData* v = new TI_VolData(&sb);
  // Built on the source first so that both volumes share them; the new one has no block table and
  // so frees none of them.
  int16_t** t = GetTransposedSlices();
  v->transposedSlices = new int16_t*[nzs > 0 ? nzs : 0];
  for (int j = 0; j < nzs; ++j) {
    v->slices[j] = slices[c + j * s];
    v->transposedSlices[j] = t[c + j * s];
  }
  return v;
}

// Builds missing transposed lines on demand. An entry equal to the placeholder means not built,
// which also works while the placeholder is still null.
int16_t** TI_VolData::GetTransposedSlices() {
  const int n = sliceCount;
  if (!transposedSlices) {
    transposedSlices = new int16_t*[n > 0 ? n : 0];
    for (int k = 0; k < n; ++k) transposedSlices[k] = placeholder;
  }
  // A volume holding another's transposed slices records only the ones it builds itself.
  if (!transposedBlocks) transposedBlocks = new char*[n > 0 ? n : 0]();
  const int nx = box.GetX(), ny = box.GetY();
  const size_t bytes = SliceBytes(nx, ny) + kSpareBytes;
#pragma omp parallel for schedule(static)
  for (int k = 0; k < n; ++k) {
    if (transposedSlices[k] != placeholder || slices[k] == placeholder) continue;
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block) continue;  // stays not built; a later call tries again
    transposedBlocks[k] = block;
    void* start = block + SliceOffset(k);
    // The aligned address cannot be freed, so the block itself is kept in transposedBlocks.
    int16_t* dst = static_cast<int16_t*>(TI_AlignPointer(start, 32, 0));
    TransposeSlice(slices[k], dst, nx, ny);
    transposedSlices[k] = dst;
  }
  return transposedSlices;
}

// Replaces the reduced copy; f below 1 just removes it. Sizes round down: 512 × 512 × 101 with f =
// 2 gives 256 × 256 × 50, covering the first 100 slices.
void TI_VolData::CreateLowRes(bool maximum, int f) {
  delete lowRes;
  lowRes = nullptr;
  if (f < 1) return;
  const int nx = box.GetX() / f, ny = box.GetY() / f, nz = box.GetZ() / f;
  TI_PhysBox pb(static_cast<float>(f * nx), static_cast<float>(f * ny), static_cast<float>(f * nz));
  pb.Transform(box.GetIntToPhysTrans());
  TI_Box lb(pb, nx, ny, nz);
  TI_VolData* low = new TI_VolData(&lb);
  low->Allocate();
  if (maximum) {
    // The maximum routines compare with what is already in the slice, so it must start low: 0x80
    // bytes read as -32640.
    for (int k = 0; k < nz; ++k) std::memset(low->slices[k], 0x80, SliceBytes(nx, ny));
    if (f == 2)
      low->CalcLowResMax2(this);
    else if (f == 3)
      low->CalcLowResMax3(this);
    else
      low->CalcLowResMax(this, f);
  } else {
    if (f == 2)
      low->CalcLowResAvg2(this);
    else if (f == 3)
      low->CalcLowResAvg3(this);
    else
      low->CalcLowResAvg(this, f);
  }
  low->minPixelValue = minPixelValue;
  low->maxPixelValue = maxPixelValue;
  lowRes = low;
}

void TI_VolData::CalcLowResAvg(TI_VolData* source, int f) {
  const int nx = box.GetX(), ny = box.GetY(), nz = box.GetZ();
  // A 32-bit sum holds for f up to 40: 64000 voxels of -32768 total about -2.1 billion, still in
  // range.
  const int volume = f * f * f;
  // One output slice at a time, summed in 32 bits.
  std::vector<int32_t> sum(static_cast<size_t>(nx) * ny);
  for (int z = 0; z < nz; ++z) {
    std::fill(sum.begin(), sum.end(), 0);
    ForEachBlockVoxel(source->slices, source->box.GetX(), f, z, nx, ny, sum.data(), [](int32_t& a, int16_t v) { a += v; });
    int16_t* out = slices[z];
    // Half the block size is added before dividing: eight voxels summing to 12 give (12 + 4) / 8 =
    // 2.
    for (size_t i = 0; i < sum.size(); ++i) out[i] = static_cast<int16_t>((sum[i] + volume / 2) / volume);
  }
}

void TI_VolData::CalcLowResMax(TI_VolData* source, int f) {
  const int nx = box.GetX(), ny = box.GetY(), nz = box.GetZ();
  for (int z = 0; z < nz; ++z)
    ForEachBlockVoxel(source->slices, source->box.GetX(), f, z, nx, ny, slices[z],
                      [](int16_t& a, int16_t v) { a = std::max(a, v); });
}

void TI_VolData::CalcLowResAvg2(TI_VolData* source) { CalcLowResAvg(source, 2); }
void TI_VolData::CalcLowResAvg3(TI_VolData* source) { CalcLowResAvg(source, 3); }
void TI_VolData::CalcLowResMax2(TI_VolData* source) { CalcLowResMax(source, 2); }
void TI_VolData::CalcLowResMax3(TI_VolData* source) { CalcLowResMax(source, 3); }

// Doubles each dimension within the same physical extent: even positions copy a source voxel, odd
// ones average their two neighbours, and the last repeats the one before it.
TI_VolData* TI_VolData::CreateDoubleRes() {
  const int nx = box.GetX(), ny = box.GetY(), nz = box.GetZ();
  const int ox = 2 * nx, oy = 2 * ny, oz = 2 * nz;
  TI_PhysBox pb(1.0f, 1.0f, 1.0f);
  pb.Transform(box.GetFromNormTrans());
  TI_Box db(pb, ox, oy, oz);
  TI_VolData* d = new TI_VolData(&db);
  d->Allocate();
  const size_t oSlice = static_cast<size_t>(ox) * oy;
  // Adding as int cannot overflow, and the shift rounds down: 3 and 4 give 3, -3 and -4 give -4.
  auto mean = [](int a, int b) { return static_cast<int16_t>((a + b) >> 1); };
  for (int k = 0; k < nz; ++k) {
    int16_t* out = d->slices[2 * k];
    const int16_t* src = slices[k];
    for (int j = 0; j < ny; ++j) {
      const int16_t* s = src + static_cast<size_t>(j) * nx;
      int16_t* o = out + static_cast<size_t>(2 * j) * ox;
      // A row of 10, 20, 40 becomes 10, 15, 20, 30, 40, 40.
      for (int i = 0; i < nx - 1; ++i) {
        o[2 * i] = s[i];
        o[2 * i + 1] = mean(s[i], s[i + 1]);
      }
      o[ox - 2] = o[ox - 1] = s[nx - 1];
    }
    // Odd rows average the finished even rows on either side, so the loop above must have run for
    // the whole slice.
    for (int j = 1; j < ny; ++j) {
      const int16_t* a = out + static_cast<size_t>(2 * j - 2) * ox;
      const int16_t* b = out + static_cast<size_t>(2 * j) * ox;
      int16_t* o = out + static_cast<size_t>(2 * j - 1) * ox;
      for (int i = 0; i < ox; ++i) o[i] = mean(a[i], b[i]);
    }
    std::memcpy(out + static_cast<size_t>(oy - 1) * ox, out + static_cast<size_t>(oy - 2) * ox, ox * 2u);
  }
  for (int k = 1; k < nz; ++k) {
    const int16_t* a = d->slices[2 * k - 2];
    const int16_t* b = d->slices[2 * k];
    int16_t* o = d->slices[2 * k - 1];
    for (size_t i = 0; i < oSlice; ++i) o[i] = mean(a[i], b[i]);
  }
  std::memcpy(d->slices[oz - 1], d->slices[oz - 2], oSlice * 2u);
  return d;
}

bool TI_VolData::Save(const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (!f) {
    KxDiagnosticAt(KxLevel::Error, "error write opening file : %s\n", path);
    return false;
  }
  unsigned char rec[kRecordSize] = {};
  WriteBox(rec + 12, box);
  WriteBox(rec + 92, transposedBox);
  // Load does not read this back: loaded slices are owned by the volume in any case.
  rec[168] = ownsSlices ? 1 : 0;
  PutI32(rec + 184, sliceCount);
  PutI32(rec + 188, minPixelValue);
  PutI32(rec + 192, maxPixelValue);
  PutF32(rec + 200, thickness);
  PutF32(rec + 204, rescaleSlope);
  PutF32(rec + 208, rescaleIntercept);
  if (std::fwrite(kMagic, 1, sizeof kMagic, f) != sizeof kMagic || std::fwrite(rec, 1, kRecordSize, f) != kRecordSize) {
    KxDiagnosticAt(KxLevel::Error, "error writing\n");
    std::fclose(f);
    return false;
  }
  const size_t n = SliceBytes(box.GetX(), box.GetY()) / 2;
  std::vector<unsigned char> buf(n * 2);
  for (int k = 0; k < sliceCount; ++k) {
    for (size_t i = 0; i < n; ++i) {
      const uint16_t v = static_cast<uint16_t>(slices[k][i]);
      buf[2 * i] = static_cast<unsigned char>(v);
      buf[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    if (std::fwrite(buf.data(), 1, buf.size(), f) != buf.size()) {
      KxDiagnosticAt(KxLevel::Error, "error writing slice %d\n", k);
      std::fclose(f);
      return false;
    }
  }
  // A failed flush on close is a failed write too.
  if (std::fclose(f) != 0) {
    KxDiagnosticAt(KxLevel::Error, "error writing\n");
    return false;
  }
  return true;
}

// Leaves a volume with zero slices and a valid table, on which loops over sliceCount do nothing
// and Free can run again.
void TI_VolData::ResetToEmpty() {
  Free();
  sliceCount = 0;
  slices = new int16_t*[0];
  TI_Box empty;
  empty.SetX(0);
  empty.SetY(0);
  empty.SetZ(0);
  box = empty;
  transposedBox = empty;
}

// Releases the old contents before opening the file, so a failed load leaves an empty volume, not
// the previous one.
bool TI_VolData::Load(const char* path) {
  Free();
  delete[] placeholder;
  placeholder = nullptr;
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    KxDiagnosticAt(KxLevel::Error, "error read opening file : %s\n", path);
    ResetToEmpty();
    return false;
  }
  char magic[sizeof kMagic];
  unsigned char rec[kRecordSize];
  if (std::fread(magic, 1, sizeof magic, f) != sizeof magic) {
    KxDiagnosticAt(KxLevel::Error, "error reading\n");
    std::fclose(f);
    ResetToEmpty();
    return false;
  }
  if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
    KxDiagnosticAt(KxLevel::Error, "Not a TI_VolData 9/5/11 file\n");
    std::fclose(f);
    ResetToEmpty();
    return false;
  }
  if (std::fread(rec, 1, kRecordSize, f) != static_cast<size_t>(kRecordSize)) {
    KxDiagnosticAt(KxLevel::Error, "error reading\n");
    std::fclose(f);
    ResetToEmpty();
    return false;
  }
  TI_Box b = ReadBox(rec + 12);
  TI_Box tb = ReadBox(rec + 92);
  const int count = GetI32(rec + 184);
  // A record whose dimensions cannot describe the slices that follow is refused.
  if (b.GetX() <= 0 || b.GetY() <= 0 || b.GetZ() < 0 || count != b.GetZ()) {
    KxDiagnosticAt(KxLevel::Error, "error reading\n");
    std::fclose(f);
    ResetToEmpty();
    return false;
  }
  box = b;
  transposedBox = tb;
  sliceCount = count;
  minPixelValue = GetI32(rec + 188);
  maxPixelValue = GetI32(rec + 192);
  thickness = GetF32(rec + 200);
  rescaleSlope = GetF32(rec + 204);
  rescaleIntercept = GetF32(rec + 208);
  // Null entries let ResetToEmpty release a partly read volume: slices not reached yet are
  // skipped.
  slices = new int16_t*[count]();
  ownsSlices = true;
  // What is left of the file bounds the slices: nothing is allocated for data that is
  // not there.
  long here = std::ftell(f);
  // A negative value means the size is unknown; then only the read itself decides.
  long long remaining = -1;
  if (here >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
    const long end = std::ftell(f);
    remaining = end - here;
    std::fseek(f, here, SEEK_SET);
  }
  const size_t bytes = SliceBytes(box.GetX(), box.GetY());
  std::vector<unsigned char> buf;
  for (int i = 0; i < count; ++i) {
    KxDiagnosticAt(KxLevel::Trace, "%d / %d \r", i, count);
    // Checked before buf grows, so a short file with a huge box fails without a large allocation.
    bool ok = remaining < 0 || static_cast<unsigned long long>(remaining) >= bytes;
    if (ok) {
      buf.resize(bytes);
      ok = std::fread(buf.data(), 1, bytes, f) == bytes;
    }
    if (!ok) {
      KxDiagnosticAt(KxLevel::Error, "error reading slice %d\n", i);
      std::fclose(f);
      ResetToEmpty();
      return false;
    }
    if (remaining >= 0) remaining -= static_cast<long long>(bytes);
    slices[i] = NewSlice(i, box.GetX(), box.GetY());
    for (size_t k = 0; k < bytes / 2; ++k)
      slices[i][k] = static_cast<int16_t>(static_cast<uint16_t>(buf[2 * k] | (buf[2 * k + 1] << 8)));
  }
  std::fclose(f);
  return true;
}

// centre and radius are physical. The value runs linearly from inner at the centre to outer at the
// surface: inner 100, outer 200 and radius 10 give 150 at distance 5.
void TI_VolData::GenerateGradualSphere(TI_3Vec centre, float radius, float inner, float outer) {
  const TI_Mat g = box.GetIntToPhysTrans();
  const int nx = box.GetX(), ny = box.GetY(), nz = box.GetZ();
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) {
        TI_3Vec p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, static_cast<float>(z) + 0.5f, 0.0f);
        p *= g;
        const float d = TI_Abs(p - centre);
        // The strict test also keeps a zero radius from reaching the division below.
        if (d * d < radius * radius)
          slices[z][static_cast<size_t>(y) * nx + x] =
              static_cast<int16_t>(static_cast<int>(inner + d * (outer - inner) / radius));
      }
}

void TI_VolData::GenerateVirtualCylinder(TI_3Vec& a, TI_3Vec& b, float radius, int16_t v) {
  const size_t nx = static_cast<size_t>(box.GetX());
  ForCylinderRuns(&box, a, b, radius, [&](int x0, int x1, int y, int z) {
    int16_t* row = slices[z] + y * nx;
    for (int x = x0; x <= x1; ++x) row[x] = v;
  });
}

// Fills the whole volume around 100, then overwrites the cylinder around 400, drawing from one
// running sequence. The seed is the time in seconds, so the noise differs from run to run.
void TI_VolData::GenerateNoisyVirtualCylinder(TI_3Vec& a, TI_3Vec& b, float radius) {
  Rand15 rnd{static_cast<uint32_t>(std::time(nullptr))};
  const size_t n = static_cast<size_t>(box.GetX()) * box.GetY();
  for (int k = 0; k < sliceCount; ++k)
    for (size_t i = 0; i < n; ++i) slices[k][i] = NoiseSample(rnd, 100.0f);
  const size_t nx = static_cast<size_t>(box.GetX());
  ForCylinderRuns(&box, a, b, radius, [&](int x0, int x1, int y, int z) {
    int16_t* row = slices[z] + y * nx;
    for (int x = x0; x <= x1; ++x) row[x] = NoiseSample(rnd, 400.0f);
  });
}
