/*
 * Holds one image and converts, fills, crops and draws on it. A 24-bit image is either
 * interleaved, with 3 bytes per pixel, or planar, where data points to an array of three plane
 * pointers. Size, depth and line length are set first, and AllocateStorage derives the block from
 * them; a lineBytes of 0 stands for a length that GetLineBytes works out. Copies of a raster share
 * the pixels, and ownsData together with m_allocKind decides what Free deletes.
 */
#include <rastercore/TI_Raster.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <new>
#include <utility>

#include <emmintrin.h>
#include <omp.h>

#include <rastercore/TI_Align.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_Vec.h>

// While set, Reallocate, RoundWidth and ConvertRGBA2RGB keep the present lineBytes instead of
// rounding the line to 4 bytes.
bool TI_Raster::s0CLIENT = false;

namespace {

// Line loops of at least this many bytes in total are split over OpenMP threads.
constexpr long long kParallelBytes = 1 << 18;

int BytesPerPixel(int bpp) { return (bpp + 7) / 8; }

int RoundUp4(int v) { return (v + 3) & ~3; }

unsigned char* Bytes(void* p) { return static_cast<unsigned char*>(p); }

unsigned char* Plane(const TI_Raster& r, int k) { return static_cast<unsigned char*>(static_cast<void**>(r.data)[k]); }

bool IsPlanar24(const TI_Raster& r) { return r.bitsPerPixel == 24 && !r.interleaved; }

}  // namespace

TI_Raster::TI_Raster()
    : width(0),
      height(0),
      bitsPerPixel(0),
      isSigned(false),
      data(nullptr),
      lineBytes(0),
      interleaved(false),
      ownsData(false),
      bgValue(0),
      rawBlock(nullptr),
      m_allocKind(kNone),
      m_capacity(0) {}

// A borrowed view: the new raster uses the pixels of src without owning them, so they must not be
// touched after the owner has freed them.
TI_Raster::TI_Raster(const TI_Raster& src)
    : width(src.width),
      height(src.height),
      bitsPerPixel(src.bitsPerPixel),
      isSigned(src.isSigned),
      data(src.data),
      lineBytes(src.lineBytes),
      interleaved(src.interleaved),
      ownsData(false),
      bgValue(src.bgValue),
      rawBlock(nullptr),
      m_allocKind(kNone),
      m_capacity(0) {}

TI_Raster::~TI_Raster() { Free(); }

TI_Raster& TI_Raster::operator=(const TI_Raster& src) {
  if (this == &src) return *this;
  width = src.width;
  height = src.height;
  bitsPerPixel = src.bitsPerPixel;
  isSigned = src.isSigned;
  data = src.data;
  lineBytes = src.lineBytes;
  interleaved = src.interleaved;
  bgValue = src.bgValue;
  ownsData = false;
  rawBlock = nullptr;
  m_allocKind = kNone;
  m_capacity = 0;
  return *this;
}

// Compares size and layout, neither pixels nor isSigned. The interleaved flag counts only at 24
// bits.
bool TI_Raster::operator==(const TI_Raster& b) const {
  if (lineBytes != b.lineBytes || bgValue != b.bgValue || width != b.width || height != b.height ||
      bitsPerPixel != b.bitsPerPixel)
    return false;
  if (bitsPerPixel == 24 && interleaved != b.interleaved) return false;
  return true;
}

bool TI_Raster::operator!=(const TI_Raster& b) const { return !(*this == b); }

// Does not free earlier storage, so Free must come first. Pixels are left uninitialised, and
// m_capacity becomes the bytes of one plane for planar images and of the whole image otherwise.
void TI_Raster::AllocateStorage() {
  if (bitsPerPixel == 1) {
    // Lines fill whole 32-bit words: 33 pixels take 2 words, 8 bytes.
    long long n = static_cast<long long>((width + 31) >> 5) * 4 * height;
    data = new unsigned char[n];
    m_allocKind = kBlock;
    m_capacity = n;
  } else if (IsPlanar24(*this)) {
    long long n = static_cast<long long>(lineBytes ? lineBytes : width) * height;
    // The pointers start as null, so the handler can delete all three after a failure halfway
    // through.
    void** planes = new void*[3]();
    try {
      for (int k = 0; k < 3; ++k) planes[k] = new unsigned char[n];
    } catch (...) {
      for (int k = 0; k < 3; ++k) delete[] static_cast<unsigned char*>(planes[k]);
      delete[] planes;
      throw;
    }
    data = planes;
    m_allocKind = kPlanes;
    m_capacity = n;
  } else {
    long long n = static_cast<long long>(lineBytes ? lineBytes : BytesPerPixel(bitsPerPixel) * width) * height;
    // The 16 spare bytes leave room to move data up to an aligned address; rawBlock keeps the
    // pointer that delete[] needs.
    unsigned char* raw = new unsigned char[n + 16];
    void* p = raw;
    rawBlock = raw;
    data = TI_AlignPointer(p, 16, 0);
    m_allocKind = kAligned;
    m_capacity = n;
  }
  ownsData = true;
}

void TI_Raster::Allocate() {
  Free();
  AllocateStorage();
}

// Deletes in the form the storage was allocated in; borrowed pixels are just let go. Size and
// format stay, which Allocate relies on when it frees first and then allocates.
void TI_Raster::Free() {
  if (ownsData) {
    switch (m_allocKind) {
      case kPlanes: {
        void** planes = static_cast<void**>(data);
        for (int k = 0; k < 3; ++k) delete[] static_cast<unsigned char*>(planes[k]);
        delete[] planes;
        break;
      }
      case kAligned:
        delete[] static_cast<unsigned char*>(rawBlock);
        break;
      case kBlock:
        delete[] static_cast<unsigned char*>(data);
        break;
      case kNone:
        break;
    }
  }
  data = nullptr;
  rawBlock = nullptr;
  ownsData = false;
  m_allocKind = kNone;
  m_capacity = 0;
}

bool TI_Raster::StorageHolds(long long bytes) const {
  // Storage this raster did not allocate is taken as the caller describes it.
  if (!ownsData || m_allocKind == kNone) return true;
  return bytes <= m_capacity;
}

// Keeps the storage when neither side grows and the block is large enough, but the pixels are not
// rearranged for the new line length, so the contents count as lost. A 24-bit interleaved 100 x 50
// image cut to 50 x 50 needs 152 * 50 = 7600 of its 15000 bytes and is reused.
void TI_Raster::Reallocate(int w, int h) {
  const int B = BytesPerPixel(bitsPerPixel);
  if (width >= w && height >= h) {
    int newLine = s0CLIENT ? lineBytes : RoundUp4(B * w);
    long long need = static_cast<long long>(newLine ? newLine : B * w) * h;
    if (StorageHolds(need)) {
      width = w;
      height = h;
      lineBytes = newLine;
      return;
    }
  }
  width = w;
  height = h;
  Free();
  if (!s0CLIENT) lineBytes = RoundUp4(B * w);
  AllocateStorage();
}

// Changes only the line length and moves no pixels, so it belongs before an allocation: 5 pixels
// of 24 bits give 16 bytes.
void TI_Raster::RoundWidth() {
  if (!s0CLIENT) lineBytes = RoundUp4(BytesPerPixel(bitsPerPixel) * width);
}

// An explicit lineBytes wins. Without it, 1-bit lines fill 32-bit words, a planar line counts the
// bytes of one plane, and depths of 2 to 7 bits return -1.
int TI_Raster::GetLineBytes() const {
  if (lineBytes != 0) return lineBytes;
  if (bitsPerPixel == 1) return ((width + 31) / 32) * 4;
  if (bitsPerPixel >= 8 && bitsPerPixel < 24) return BytesPerPixel(bitsPerPixel) * width;
  if (bitsPerPixel >= 24) return interleaved ? BytesPerPixel(bitsPerPixel) * width : width;
  return -1;
}

// For planar images this is the size of a single plane.
int TI_Raster::GetSize() const { return GetLineBytes() * height; }

int TI_Raster::GetLastLineByteOffset() const { return GetLineBytes() * (height - 1); }

int TI_Raster::GetLastLineOffset() const { return (height - 1) * width; }

int TI_Raster::GetPadding() const { return lineBytes ? lineBytes - BytesPerPixel(bitsPerPixel) * width : 0; }

// Gives an 8-bit view of plane i with packed lines. Other layouts give a view of the whole image
// and ignore i.
TI_Raster TI_Raster::GetPlane(int i) const {
  TI_Raster r(*this);
  if (bitsPerPixel == 24 && !interleaved) {
    r.data = static_cast<void**>(data)[i];
    r.bitsPerPixel = 8;
    r.lineBytes = 0;
  }
  return r;
}

// Copies into the existing storage without resizing, so src needs at least as many lines. The flip
// argument has an effect only when planes are interlaced into 3-byte pixels.
bool TI_Raster::CopyData(TI_Raster& src, bool flip) {
  if (bitsPerPixel == 24 && interleaved && IsPlanar24(src)) {
    int padding = lineBytes ? lineBytes - 3 * width : 0;
    TI_RGBInterlace(width, height, static_cast<char*>(data), reinterpret_cast<char*>(Plane(src, 0)),
                    reinterpret_cast<char*>(Plane(src, 1)), reinterpret_cast<char*>(Plane(src, 2)), src.width,
                    padding, flip);
    return true;
  }
  if (IsPlanar24(*this)) {
    if (IsPlanar24(src)) {
      size_t n = static_cast<size_t>(lineBytes ? lineBytes : width) * height;
      for (int k = 0; k < 3; ++k) std::memcpy(Plane(*this, k), Plane(src, k), n);
    }
    return true;
  }
  const int Ld = GetLineBytes(), Ls = src.GetLineBytes();
  unsigned char* d = Bytes(data);
  const unsigned char* s = Bytes(src.data);
  if (Ld == Ls) {
    std::memcpy(d, s, static_cast<size_t>(Ld) * height);
  } else {
    // Line lengths differ, for example 15 packed bytes against 16: only the shorter length is
    // copied, so no line runs into the next.
    const size_t n = static_cast<size_t>(std::min(Ld, Ls));
    for (int y = 0; y < height; ++y) std::memcpy(d + static_cast<size_t>(y) * Ld, s + static_cast<size_t>(y) * Ls, n);
  }
  return true;
}

// Only 32 to 24 bits is handled; other pairs leave the destination as it was.
void TI_Raster::ConvertFrom(TI_Raster& src) {
  if (src.bitsPerPixel == 32 && bitsPerPixel == 24) ConvertRGBA2RGB(src);
}

namespace {

void RGBA2RGBLineScalar(const unsigned char* s, unsigned char* d, int from, int n) {
  for (int j = from; j < n; ++j) {
    d[3 * j] = s[4 * j + 1];
    d[3 * j + 1] = s[4 * j + 2];
    d[3 * j + 2] = s[4 * j + 3];
  }
}

// Four pixels per step: drop byte 0 of each 32-bit pixel and pack the other three.
int RGBA2RGBLineSSE2(const unsigned char* s, unsigned char* d, int n) {
  // Within each half, lo32 keeps the first pixel in bytes 0..2 and mid24 the second in bytes 3..5;
  // first6 and next6 then select bytes 0..5 and 6..11 of the result.
  const __m128i lo32 = _mm_set_epi32(0, -1, 0, -1);
  const __m128i mid24 = _mm_set_epi32(0x0000FFFF, static_cast<int>(0xFF000000), 0x0000FFFF, static_cast<int>(0xFF000000));
  const __m128i first6 = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
  const __m128i next6 = _mm_set_epi32(0, -1, static_cast<int>(0xFFFF0000), 0);
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * j));
    __m128i p = _mm_srli_epi32(v, 8);  // each lane: the three kept bytes
    // Per 64-bit half: p0 | p1 << 24 in its six low bytes.
    __m128i h = _mm_or_si128(_mm_and_si128(p, lo32), _mm_and_si128(_mm_srli_epi64(p, 8), mid24));
    // Join the two halves: bytes 8..13 move to 6..11.
    __m128i r = _mm_or_si128(_mm_and_si128(h, first6), _mm_and_si128(_mm_srli_si128(h, 2), next6));
    // Written as 8 + 4 bytes: a 16-byte store would run 4 bytes past the last pixel at the end of
    // a line.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 3 * j), r);
    int tail = _mm_cvtsi128_si32(_mm_srli_si128(r, 8));
    std::memcpy(d + 3 * j + 8, &tail, 4);
  }
  return j;
}

}  // namespace

// Expects bitsPerPixel to be 24 already, as ConvertFrom checks; only size, line length and storage
// are adapted here.
void TI_Raster::ConvertRGBA2RGB(TI_Raster& src) {
  // The result is 3-byte pixels: a planar destination becomes interleaved storage.
  bool mustAllocate = src.width > width || src.height > height || !interleaved;
  if (!interleaved) {
    Free();
    interleaved = true;
  }
  int newLine = s0CLIENT ? lineBytes : RoundUp4(3 * src.width);
  if (!mustAllocate) {
    long long need = static_cast<long long>(newLine ? newLine : 3 * src.width) * src.height;
    mustAllocate = !StorageHolds(need) || data == nullptr;
  }
  width = src.width;
  height = src.height;
  lineBytes = newLine;
  if (mustAllocate) {
    Free();
    AllocateStorage();
  }
  // Each line is written by one thread, so the order does not matter. A 256 x 256 source has
  // 262144 bytes, just enough to use several threads.
  const int Ls = src.GetLineBytes(), Ld = GetLineBytes();
  const unsigned char* s = Bytes(src.data);
  unsigned char* d = Bytes(data);
  const int w = width, h = height;
#pragma omp parallel for schedule(dynamic, 16) if (static_cast<long long>(Ls) * h >= kParallelBytes)
  for (int y = 0; y < h; ++y) {
    const unsigned char* sl = s + static_cast<size_t>(y) * Ls;
    unsigned char* dl = d + static_cast<size_t>(y) * Ld;
    int j = RGBA2RGBLineSSE2(sl, dl, w);
    RGBA2RGBLineScalar(sl, dl, j, w);
  }
}

// Swaps bytes 0 and 2 of each pixel and turns the image upside down. Both images are read with
// this raster's size and line length, so src must match it, and src needs storage of its own
// because line h - 1 - i is written while it may still be unread.
void TI_Raster::ConvertRGBDirectY2BGRInvertedY(TI_Raster& src) {
  const int L = GetLineBytes();
  const int w = width, h = height;
  const unsigned char* s = Bytes(src.data);
  unsigned char* d = Bytes(data);
#pragma omp parallel for schedule(dynamic, 16) if (static_cast<long long>(L) * h >= kParallelBytes)
  for (int i = 0; i < h; ++i) {
    const unsigned char* sl = s + static_cast<size_t>(i) * L;
    unsigned char* dl = d + static_cast<size_t>(h - 1 - i) * L;
    for (int j = 0; j < w; ++j) {
      dl[3 * j] = sl[3 * j + 2];
      dl[3 * j + 1] = sl[3 * j + 1];
      dl[3 * j + 2] = sl[3 * j];
    }
  }
}

void TI_Raster::Crop(const TI_Rect& r) {
  const int B = BytesPerPixel(bitsPerPixel);
  const int L = GetLineBytes();
  TI_Raster shape(*this);
  shape.width = r.width;
  shape.lineBytes = 0;
  const int Ln = shape.GetLineBytes();
  unsigned char* d = Bytes(data);
  for (int i = 0; i < r.height; ++i)
    std::memmove(d + static_cast<size_t>(i) * Ln, d + static_cast<size_t>(r.y + i) * L + static_cast<size_t>(r.x) * B,
                 static_cast<size_t>(B) * r.width);
  width = r.width;
  height = r.height;
  lineBytes = Ln;
}

void TI_Raster::FlipY() {
  // Here data holds plane pointers, not pixels, so planar images are left unchanged.
  if (IsPlanar24(*this)) return;
  const int L = GetLineBytes();
  unsigned char* d = Bytes(data);
  unsigned char* tmp = new unsigned char[L];
  for (int y = 0; y < height / 2; ++y) {
    unsigned char* a = d + static_cast<size_t>(y) * L;
    unsigned char* b = d + static_cast<size_t>(height - 1 - y) * L;
    std::memcpy(tmp, a, L);
    std::memcpy(a, b, L);
    std::memcpy(b, tmp, L);
  }
  delete[] tmp;
}

void TI_Raster::Turn180Degrees() {
  const int L = GetLineBytes();
  unsigned char* d = Bytes(data);
  if (width <= 0 || height <= 0) return;
  if (bitsPerPixel <= 8) {
    size_t n = static_cast<size_t>(L) * (height - 1) + static_cast<size_t>(BytesPerPixel(bitsPerPixel)) * (width - 1) + 1;
    std::reverse(d, d + n);
  } else if (bitsPerPixel <= 16) {
    for (int y = 0; y < height / 2; ++y) {
      uint16_t* a = reinterpret_cast<uint16_t*>(d + static_cast<size_t>(y) * L);
      uint16_t* b = reinterpret_cast<uint16_t*>(d + static_cast<size_t>(height - 1 - y) * L);
      for (int x = 0; x < width; ++x) std::swap(a[x], b[width - 1 - x]);
    }
    if (height & 1) {
      uint16_t* m = reinterpret_cast<uint16_t*>(d + static_cast<size_t>(height / 2) * L);
      std::reverse(m, m + width);
    }
  } else if (bitsPerPixel <= 24) {
    size_t run = static_cast<size_t>(L) * (height - 1) + 3 * static_cast<size_t>(width);
    size_t n = run / 6;
    for (size_t k = 0; k < n; ++k) {
      unsigned char* a = d + 3 * k;
      unsigned char* b = d + run - 3 * (k + 1);
      for (int c = 0; c < 3; ++c) std::swap(a[c], b[c]);
    }
  }
}

void TI_Raster::SetBgValue(int value, void* mask) {
  const int L = GetLineBytes();
  const size_t size = static_cast<size_t>(L) * height;
  const unsigned v = static_cast<unsigned>(value);
  if (bitsPerPixel == 1 || bitsPerPixel == 8 || bitsPerPixel == 16) {
    std::memset(data, static_cast<int>(v & 0xFF), size);
  } else if (bitsPerPixel == 24 && !interleaved) {
    for (int k = 0; k < 3; ++k) std::memset(Plane(*this, k), static_cast<int>((v >> (8 * k)) & 0xFF), size);
  } else if (bitsPerPixel == 24) {
    unsigned b0 = v & 0xFF, b1 = (v >> 8) & 0xFF, b2 = (v >> 16) & 0xFF;
    if (b0 == b1 && b1 == b2 && (v >> 24) == 0) std::memset(data, static_cast<int>(b0), size);
  } else if (bitsPerPixel == 32) {
    // Mask bits of 1 take the value, bits of 0 keep the old pixel: 0x00FFFFFF leaves the top byte
    // alone. Without a mask the whole pixel is replaced.
    const uint32_t M = mask ? *static_cast<uint32_t*>(mask) : 0xFFFFFFFFu;
    unsigned char* d = Bytes(data);
    for (int y = 0; y < height; ++y) {
      uint32_t* line = reinterpret_cast<uint32_t*>(d + static_cast<size_t>(y) * L);
      for (int x = 0; x < width; ++x) line[x] = (v & M) | (line[x] & ~M);
    }
  }
}

// No clipping is done, so the rectangle must lie inside the image; a null r stands for the whole
// of it. At 24 bits the lowest byte of value goes to byte 0 of the pixel or to plane 0.
void TI_Raster::FillRectangle(unsigned value, TI_Rect* r) {
  const int L = GetLineBytes();
  // A 1-bit line counts bytes: the whole raster is its full line bytes wide.
  TI_Rect whole(0, 0, bitsPerPixel == 1 ? L : width, height);
  const TI_Rect& q = r ? *r : whole;
  unsigned char* d = Bytes(data);
  if (bitsPerPixel == 1 || bitsPerPixel == 8) {
    for (int i = 0; i < q.height; ++i)
      std::memset(d + static_cast<size_t>(q.y + i) * L + q.x, static_cast<int>(value & 0xFF), q.width);
  } else if (bitsPerPixel == 16) {
    const uint16_t v = static_cast<uint16_t>(value);
    for (int i = 0; i < q.height; ++i) {
      uint16_t* line = reinterpret_cast<uint16_t*>(d + static_cast<size_t>(q.y + i) * L) + q.x;
      std::fill(line, line + q.width, v);
    }
  } else if (bitsPerPixel == 24 && interleaved) {
    const unsigned char b[3] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16)};
    for (int i = 0; i < q.height; ++i) {
      unsigned char* line = d + static_cast<size_t>(q.y + i) * L + 3 * static_cast<size_t>(q.x);
      for (int j = 0; j < q.width; ++j) std::memcpy(line + 3 * j, b, 3);
    }
  } else if (bitsPerPixel == 24) {
    for (int k = 0; k < 3; ++k) {
      unsigned char* p = Plane(*this, k);
      for (int i = 0; i < q.height; ++i)
        std::memset(p + static_cast<size_t>(q.y + i) * L + q.x, static_cast<int>((value >> (8 * k)) & 0xFF), q.width);
    }
  }
}

// Cuts the outside into four bands that do not overlap: full-width ones above and below, and side
// bands only as high as r. For 100 x 80 and r = 10,20,30,40 the bottom band starts at y = 60 and
// the right one at x = 40.
void TI_Raster::FillOutsideOfRectangle(TI_Rect* r, unsigned value) {
  const int W = width, H = height;
  if (r->y > 0) {
    TI_Rect b(0, 0, W, r->y);
    FillRectangle(value, &b);
  }
  if (r->y + r->height < H) {
    TI_Rect b(0, r->y + r->height, W, H - r->y - r->height);
    FillRectangle(value, &b);
  }
  if (r->x > 0) {
    TI_Rect b(0, r->y, r->x, r->height);
    FillRectangle(value, &b);
  }
  if (r->x + r->width < W) {
    TI_Rect b(r->x + r->width, r->y, W - r->x - r->width, r->height);
    FillRectangle(value, &b);
  }
}

void TI_Raster::DrawPoint(int x, int y, unsigned value) {
  // Points outside are dropped, which lets DrawLine run past the edges.
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  unsigned char* d = Bytes(data);
  const size_t L = static_cast<size_t>(GetLineBytes());
  switch (bitsPerPixel) {
    case 32: {
      uint32_t v = value;
      std::memcpy(d + y * L + 4 * static_cast<size_t>(x), &v, 4);
      break;
    }
    case 24:
      // Planar storage holds plane pointers at data: nothing to draw there.
      if (interleaved) {
        unsigned char* p = d + y * L + 3 * static_cast<size_t>(x);
        p[0] = static_cast<unsigned char>(value);
        p[1] = static_cast<unsigned char>(value >> 8);
        p[2] = static_cast<unsigned char>(value >> 16);
      }
      break;
    case 16:
      reinterpret_cast<uint16_t*>(d)[static_cast<size_t>(y) * width + x] = static_cast<uint16_t>(value);
      break;
    case 8:
      d[y * L + x] = static_cast<unsigned char>(value);
      break;
    default:
      break;
  }
}

// Takes one step per pixel along the longer axis. Starting at a pixel centre makes the truncation
// round: from 0,0 to 4,2 y runs 0.5, 1, 1.5, 2, 2.5 and gives rows 0, 1, 1, 2, 2. The early return
// avoids dividing by n = 0.
void TI_Raster::DrawLine(int x0, int y0, int x1, int y1, unsigned value) {
  int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  if (n == 0) {
    DrawPoint(x0, y0, value);
    return;
  }
  float fx = static_cast<float>(x0) + 0.5f, fy = static_cast<float>(y0) + 0.5f;
  const float sx = static_cast<float>(x1 - x0) / static_cast<float>(n);
  const float sy = static_cast<float>(y1 - y0) / static_cast<float>(n);
  for (int i = 0; i <= n; ++i) {
    DrawPoint(static_cast<int>(fx), static_cast<int>(fy), value);
    fx += sx;
    fy += sy;
  }
}

// src must fit at x, y, as nothing is clipped. 32-bit sources are blended by their byte 3,
// interleaved 24-bit ones are copied to 24 bits, and other pairs do nothing.
void TI_Raster::WriteOver(TI_Raster* src, int x, int y) {
  if (!src || !interleaved) return;
  const int Ld = GetLineBytes(), Ls = src->GetLineBytes();
  const int Bd = BytesPerPixel(bitsPerPixel);
  unsigned char* d = Bytes(data);
  const unsigned char* s = Bytes(src->data);
  const int sb = src->bitsPerPixel, db = bitsPerPixel;
  if (sb == 32 && (db == 32 || db == 24)) {
    // One loop per destination depth, its pixel size fixed at compile time, so that the
    // compiler can vectorise the blend (the toolbar's buttons are composed this way at
    // every paint).
    auto blend = [&](auto depth) {
      constexpr int B = decltype(depth)::value;
      for (int j = 0; j < src->height; ++j) {
        const unsigned char* sp = s + static_cast<size_t>(j) * Ls;
        unsigned char* dp = d + static_cast<size_t>(y + j) * Ld + static_cast<size_t>(x) * B;
        for (int i = 0; i < src->width; ++i) {
          const unsigned char* q = sp + 4 * i;
          unsigned char* p = dp + B * i;
          const int a = q[3];
          // A weighted mean, so it stays within a byte: 100 towards 200 with a = 128 gives 38400
          // >> 8 = 150. Even with a = 255 a 1/256 share of the old pixel remains.
          for (int k = 0; k < 3; ++k) p[k] = static_cast<unsigned char>((256 * p[k] + a * (q[k] - p[k])) >> 8);
          if constexpr (B == 4) p[3] = static_cast<unsigned char>((256 * p[3] + a * (255 - p[3])) >> 8);
        }
      }
    };
    if (Bd == 4)
      blend(std::integral_constant<int, 4>{});
    else
      blend(std::integral_constant<int, 3>{});
  } else if (sb == 24 && db == 24 && src->interleaved) {
    for (int j = 0; j < src->height; ++j)
      std::memcpy(d + static_cast<size_t>(y + j) * Ld + 3 * static_cast<size_t>(x), s + static_cast<size_t>(j) * Ls,
                  3 * static_cast<size_t>(src->width));
  }
}

void TI_Raster::AttenuateChannel(float factor, int channel) {
  if (bitsPerPixel < 24) return;
  const float prod = 65536.0f * factor;
  // The factor as 16.16 fixed point: 0.5 becomes 32768 and turns 200 into 100, and 1.0 changes
  // nothing. Above 1 a bright byte can exceed 255 and wrap.
  const uint32_t k = static_cast<uint32_t>(static_cast<double>(prod) + 0.5);
  const int L = GetLineBytes();
  unsigned char* d = Bytes(data);
  for (int y = 0; y < height; ++y) {
    unsigned char* line = d + static_cast<size_t>(y) * L;
    for (int j = 0; j < width; ++j) {
      unsigned char& b = line[4 * j + channel];
      b = static_cast<unsigned char>((b * k) >> 16);
    }
  }
}

namespace {
unsigned char Grey(int r, int g, int b) {
  // The weights add up to 1024, so equal channels keep their value. Pure red of 255 would fall to
  // 54; the 0.7 share lifts it to 178.
  int a = (218 * r + 732 * g + 74 * b) >> 10;
  int c = static_cast<int>(0.7 * r);
  return static_cast<unsigned char>(std::max(a, c));
}
}  // namespace

// Expects 4-byte pixels with red in byte 2; byte 3 is kept.
void TI_Raster::ToGreyscale() {
  const int L = GetLineBytes();
  unsigned char* d = Bytes(data);
  for (int y = 0; y < height; ++y) {
    unsigned char* p = d + static_cast<size_t>(y) * L;
    for (int j = 0; j < width; ++j, p += 4) {
      unsigned char g = Grey(p[2], p[1], p[0]);
      p[0] = p[1] = p[2] = g;
    }
  }
}

void TI_Raster::ColorTranform(TI_Mat* m) {
  const int L = GetLineBytes();
  unsigned char* d = Bytes(data);
  const TI_3Vec lo(0.1f, 0.1f, 0.1f, 0.0f), hi(255.9f, 255.9f, 255.9f, 0.0f);
  for (int y = 0; y < height; ++y) {
    unsigned char* p = d + static_cast<size_t>(y) * L;
    for (int j = 0; j < width; ++j, p += 4) {
      TI_3Vec c(p[0], p[1], p[2], 0.0f);
      c *= *m;
      // Limited before the cast, since a float outside the byte range has no defined conversion;
      // 0.1 and 255.9 truncate to 0 and 255.
      c.Max(lo);
      c.Min(hi);
      p[0] = static_cast<unsigned char>(c.x);
      p[1] = static_cast<unsigned char>(c.y);
      p[2] = static_cast<unsigned char>(c.z);
    }
  }
}

void TI_Raster::ColorTranformInHSVSpace(TI_Mat* m) {
  const int L = GetLineBytes();
  unsigned char* d = Bytes(data);
  for (int y = 0; y < height; ++y) {
    unsigned char* px = d + static_cast<size_t>(y) * L;
    for (int j = 0; j < width; ++j, px += 4) {
      // Black has V = 0, which would be a divisor below; it stays black whatever m holds.
      if (px[0] == 0 && px[1] == 0 && px[2] == 0) continue;
      const float r = px[0] / 255.1f, g = px[1] / 255.1f, b = px[2] / 255.1f;
      const float V = std::max(r, std::max(g, b));
      const float delta = V - std::min(r, std::min(g, b));
      float H;
      if (delta <= 0.0001f)
        H = 0.0f;
      else if (r > g && r > b)
        H = 60.0f * (g - b) / delta + (g <= b ? 360.0f : 0.0f);
      else if (g > b)
        H = 120.0f + 60.0f * (b - r) / delta;
      else
        H = 240.0f + 60.0f * (r - g) / delta;
      const float S = delta / V;
      TI_3Vec hsv(H, S, V, 0.0f);
      hsv *= *m;
      const float h = hsv.x;
      const float s = std::min(1.0f, std::max(0.0f, hsv.y));
      const float v = std::min(1.0f, std::max(0.0f, hsv.z));
      const double f = std::floor(static_cast<double>(h / 60.0f));
      // Hues of 360 and more fold back: 390 gives f = 6, sector 0 and t = 0.5.
      const int sector = (static_cast<int>(f + 0.5) + 6666) % 6;
      const double t = static_cast<double>(h / 60.0f) - f;
      const double P = v * (1.0 - s), Q = v * (1.0 - s * t), U = v * (1.0 - s * (1.0 - t));
      double c[3];
      // v is the largest channel and P the smallest; Q falls and U rises across a sector, so
      // neighbouring sectors meet without a jump.
      switch (sector) {
        case 0: c[0] = v; c[1] = U; c[2] = P; break;
        case 1: c[0] = Q; c[1] = v; c[2] = P; break;
        case 2: c[0] = P; c[1] = v; c[2] = U; break;
        case 3: c[0] = P; c[1] = Q; c[2] = v; break;
        case 4: c[0] = U; c[1] = P; c[2] = v; break;
        default: c[0] = v; c[1] = P; c[2] = Q; break;
      }
      for (int k = 0; k < 3; ++k) px[k] = static_cast<unsigned char>(255.99 * c[k]);
    }
  }
}

// flip does two things: it writes the lines bottom up and swaps planes 0 and 2 within each pixel.
// planeStep is the bytes per plane line, and padding the bytes skipped after each output line, so
// width 5 with padding 1 gives lines of 16 bytes.
void TI_RGBInterlace(int width, int height, char* out, char* plane0, char* plane1, char* plane2, int planeStep,
                     int padding, bool flip) {
  const long long outLine = 3LL * width + padding;
  const char* p[3] = {plane0, plane1, plane2};
  const int first = flip ? 2 : 0, last = flip ? 0 : 2;
#pragma omp parallel for schedule(dynamic, 16) if (outLine * height >= kParallelBytes)
  for (int i = 0; i < height; ++i) {
    const char* a = p[first] + static_cast<long long>(i) * planeStep;
    const char* g = p[1] + static_cast<long long>(i) * planeStep;
    const char* c = p[last] + static_cast<long long>(i) * planeStep;
    char* o = out + (flip ? (height - 1 - i) : i) * outLine;
    for (int j = 0; j < width; ++j) {
      o[3 * j] = a[j];
      o[3 * j + 1] = g[j];
      o[3 * j + 2] = c[j];
    }
  }
}
