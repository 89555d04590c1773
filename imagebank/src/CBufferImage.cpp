// Pixel buffer: description, allocation, copies, layout conversions and the cached mask.
#include <imagebank/CBufferImage.h>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Raster.h>

#include <cstring>
#include <new>

namespace {
// Holds an image either as one block (grey or packed colour) or as three separate colour planes,
// in memory that it owns or only borrows. Set chooses the layout and adopts the given pixels or
// allocates its own, and the conversions switch between packed and planar colour. Release goes by
// the ownership flag, so that flag may change only after the old memory has been let go. A mask
// object is built from grey pixels on request and cached, and code that changes pixels or shape
// must drop it.
constexpr std::align_val_t kAlign{16};

// Gives null for a size of zero or less and when memory runs out; it does not throw. The block
// must go back through DeleteBytes with the same aligned value, because aligned and plain
// allocations need different delete operators.
unsigned char* NewBytes(int64_t size, bool aligned) {
  if (size <= 0) return nullptr;
  if (aligned) return static_cast<unsigned char*>(::operator new[](static_cast<size_t>(size), kAlign, std::nothrow));
  return new (std::nothrow) unsigned char[static_cast<size_t>(size)];
}

void DeleteBytes(unsigned char* p, bool aligned) {
  if (!p) return;
  if (aligned)
    ::operator delete[](p, kAlign);
  else
    delete[] p;
}
}  // namespace

CBufferImage::CBufferImage()
    : m_pData(nullptr), m_pColorData{nullptr, nullptr, nullptr}, m_pRed(nullptr), m_pGreen(nullptr),
      m_pBlue(nullptr), m_bAligned(false), m_bColor(false), m_nWidth(0), m_nHeight(0), m_nBytesPerLine(0),
      m_nDepth(8), m_nBytesPerPixel(0), m_bSigned(false), m_bInterlaced(false), m_bOwner(true),
      m_nBackground(0), m_pBitVol(nullptr) {}

// The default constructor runs first, so CopyFrom starts from null pointers; it overwrites them
// without releasing anything.
CBufferImage::CBufferImage(const CBufferImage& other) : CBufferImage() { CopyFrom(other); }

CBufferImage& CBufferImage::operator=(const CBufferImage& other) {
  // Without this test, assigning an object to itself would free the pixels before they could be
  // copied.
  if (this != &other) {
    CBufferImage::Free();
    CopyFrom(other);
  }
  return *this;
}

// Deep copy: same description, own memory holding the same bytes (the spare byte too).
void CBufferImage::CopyFrom(const CBufferImage& o) {
  m_bAligned = o.m_bAligned;
  m_bColor = o.m_bColor;
  m_nWidth = o.m_nWidth;
  m_nHeight = o.m_nHeight;
  m_nBytesPerLine = o.m_nBytesPerLine;
  m_nDepth = o.m_nDepth;
  m_nBytesPerPixel = o.m_nBytesPerPixel;
  m_bSigned = o.m_bSigned;
  m_bInterlaced = o.m_bInterlaced;
  m_nBackground = o.m_nBackground;
  m_bOwner = true;
  const int64_t size = PlaneBytes();
  if (o.m_pData && size > 0) {
    m_pData = NewBytes(size + 1, m_bAligned);
    if (m_pData) std::memcpy(m_pData, o.m_pData, static_cast<size_t>(size));
  }
  if (o.m_pRed && o.m_pGreen && o.m_pBlue && size > 0) {
    unsigned char* src[3] = {o.m_pRed, o.m_pGreen, o.m_pBlue};
    for (int i = 0; i < 3; ++i) {
      m_pColorData[i] = NewBytes(size + 1, false);
      if (m_pColorData[i]) std::memcpy(m_pColorData[i], src[i], static_cast<size_t>(size));
    }
    m_pRed = m_pColorData[0];
    m_pGreen = m_pColorData[1];
    m_pBlue = m_pColorData[2];
  }
}

CBufferImage::~CBufferImage() { CBufferImage::Free(); }

// The cached mask describes the pixels as they were when it was built. Once it is dropped, the
// next GetBitVol call builds a new one.
void CBufferImage::DeleteBitVol() {
  delete m_pBitVol;
  m_pBitVol = nullptr;
}

// Derives colour flag and bytes per pixel from m_nDepth and m_bInterlaced, so both must be set
// before the call. Depth 12 takes 2 bytes, so a 100-pixel line has 200; planar colour counts 1
// byte because each plane is sized on its own. An unknown depth returns false and leaves both
// fields as they were.
bool CBufferImage::ClassifyDepth() {
  switch (m_nDepth) {
    case 8:
      m_bColor = false;
      m_nBytesPerPixel = 1;
      break;
    case 10:
    case 12:
    case 14:
    case 16:
      m_bColor = false;
      m_nBytesPerPixel = 2;
      break;
    case 24:
      m_bColor = true;
      m_nBytesPerPixel = m_bInterlaced ? 3 : 1;
      break;
    default:
      return false;
  }
  return true;
}

// With pixels given, the pointer is adopted without a copy, and owner says whether this object
// will delete it. For planar colour, pixels is really the address of an array of three plane
// pointers in red, green, blue order. With null, the object allocates for itself and owner is not
// used.
bool CBufferImage::Set(int width, int height, int depth, bool isSigned, bool interlaced, bool aligned,
                       unsigned char* pixels, bool owner) {
  if (width < 0 || height < 0) return false;
  if (pixels) {
    DeleteBitVol();
    // Must run before m_bOwner changes, since the old flag decides whether the old memory is
    // deleted. Pixels must therefore not be memory this object already owns.
    Free();
    m_bOwner = owner;
    m_nDepth = depth;
    m_bInterlaced = interlaced;
    m_nWidth = width;
    m_nHeight = height;
    m_bSigned = isSigned;
    if (!ClassifyDepth()) {
      m_nBytesPerLine = 0;
      return false;
    }
    m_bAligned = aligned && !m_bColor;
    m_nBytesPerLine = width * m_nBytesPerPixel;
    if (!m_bColor || m_bInterlaced) {
      m_pData = pixels;
    } else {
      unsigned char** planes = reinterpret_cast<unsigned char**>(pixels);
      m_pRed = m_pColorData[0] = planes[0];
      m_pGreen = m_pColorData[1] = planes[1];
      m_pBlue = m_pColorData[2] = planes[2];
    }
    return true;
  }
  DeleteBitVol();
  m_bSigned = isSigned;
  // Worked out before the fields below are overwritten. It compares pixel counts, not shapes, so
  // going from 200 x 100 to 100 x 200 at the same depth and layout reuses the block of 20000
  // pixels.
  const bool keep = IsAllocate() && m_bOwner &&
                    static_cast<int64_t>(width) * height == static_cast<int64_t>(m_nWidth) * m_nHeight &&
                    depth == m_nDepth && interlaced == m_bInterlaced;
  m_nDepth = depth;
  m_bInterlaced = interlaced;
  m_nWidth = width;
  m_nHeight = height;
  if (!ClassifyDepth()) {
    Free();
    m_nBytesPerLine = 0;
    return false;
  }
  m_bAligned = aligned && !m_bColor;
  m_nBytesPerLine = width * m_nBytesPerPixel;
  // The reused memory is not cleared, so the former pixel values are still there.
  if (keep) return true;
  Free();
  return Allocate();
}

// Expects the old memory to be released already, because the pointers are simply overwritten. Each
// block gets one spare byte: 512 x 512 at 16 bits asks for 524289 bytes. With a zero width or
// height nothing is allocated.
bool CBufferImage::Allocate() {
  if (m_nWidth > 0 && m_nHeight > 0) {
    const int64_t size = PlaneBytes() + 1;
    if (!m_bColor || m_bInterlaced) {
      m_pData = NewBytes(size, m_bAligned);
    } else {
      for (auto& p : m_pColorData) p = NewBytes(size, false);
      m_pRed = m_pColorData[0];
      m_pGreen = m_pColorData[1];
      m_pBlue = m_pColorData[2];
      if (!IsAllocate()) FreeColor();
    }
    if (m_bClearOnAllocate) ResetBuffer();
  }
  m_bOwner = true;
  return IsAllocate();
}

void CBufferImage::Free() {
  FreeMonochromeAndPacked();
  FreeColor();
  DeleteBitVol();
}

void CBufferImage::FreeMonochromeAndPacked() {
  // Borrowed memory is only forgotten, not deleted.
  if (m_pData && m_bOwner) DeleteBytes(m_pData, m_bAligned);
  m_pData = nullptr;
  DeleteBitVol();
}

void CBufferImage::FreeColor() {
  // Deletion goes through this array alone; m_pRed, m_pGreen and m_pBlue point at the same planes,
  // and deleting through them too would free each plane twice.
  for (auto& p : m_pColorData) {
    if (p && m_bOwner) DeleteBytes(p, false);
    p = nullptr;
  }
  // Planes not listed in m_pColorData (never the case through Set) are dropped too.
  m_pRed = m_pGreen = m_pBlue = nullptr;
  DeleteBitVol();
}

void CBufferImage::Reset() {
  DeleteBitVol();
  // Zero dimensions with null pixels release the memory and leave an empty, unsigned 8-bit
  // description.
  Set(0, 0, 8, false, false, m_bAligned, nullptr, false);
}

void CBufferImage::ResetBuffer() {
  if (m_nBytesPerLine == 0 || m_nHeight == 0) return;
  if (m_bColor && !m_bInterlaced) {
    // Each plane gets the same low byte of the background value, which makes the fill a shade of
    // grey.
    for (unsigned char* p : {m_pRed, m_pGreen, m_pBlue})
      if (p) std::memset(p, m_nBackground & 0xFF, static_cast<size_t>(PlaneBytes()));
  } else if (m_pData) {
    MemSetValue(m_nBackground);
  }
  DeleteBitVol();
}

void CBufferImage::MemSetValue(int value) {
  DeleteBitVol();
  if (!m_pData) return;
  if (m_nBytesPerPixel == 1) {
    std::memset(m_pData, value & 0xFF, static_cast<size_t>(PlaneBytes()));
  } else if (m_nBytesPerPixel == 2) {
    // Keeps the low 16 bits, so a negative value for signed pixels is stored in two's complement:
    // -1000 becomes 0xFC18.
    const uint16_t v = static_cast<uint16_t>(value & 0xFFFF);
    const int64_t n = static_cast<int64_t>(m_nWidth) * m_nHeight;
    // For example 0x0101 can be filled bytewise, while 0x0100 needs the word loop.
    if ((v & 0xFF) == (v >> 8)) {  // both bytes alike (0 mostly): a byte fill
      std::memset(m_pData, v & 0xFF, static_cast<size_t>(n) * 2);
      return;
    }
    uint16_t* w = reinterpret_cast<uint16_t*>(m_pData);
    for (int64_t i = 0; i < n; ++i) w[i] = v;
  }
}

// Swaps the description only and moves no pixels, so the caller has to put the rotated pixels in
// place. A 640 x 480 image at 16 bits goes from 1280 to 960 bytes per line.
void CBufferImage::RotateSize() {
  std::swap(m_nWidth, m_nHeight);
  m_nBytesPerLine = m_nWidth * m_nBytesPerPixel;
  DeleteBitVol();
}

// Copies pixels into memory that is already allocated, and refuses a source whose width or height
// differs. rowPadding is the number of extra bytes after each source row; the rows of this buffer
// have none.
bool CBufferImage::LoadBuffer(unsigned char* source, int width, int height, bool interleavedSource, bool bgrOrder,
                              int rowPadding) {
  DeleteBitVol();
  if (!IsAllocate() || width != m_nWidth || height != m_nHeight || !source) return false;
  if (height < 1) return true;
  if (m_nDepth != 24) {
    if (!m_pData) return false;
    // With 5-byte lines and a padding of 3, source rows start at 0, 8 and 16, and their copies at
    // 0, 5 and 10.
    for (int r = 0; r < m_nHeight; ++r)
      std::memcpy(m_pData + static_cast<int64_t>(r) * m_nBytesPerLine,
                  source + static_cast<int64_t>(r) * (m_nBytesPerLine + rowPadding), static_cast<size_t>(m_nBytesPerLine));
    return true;
  }
  if (!(m_pRed && m_pGreen && m_pBlue) || m_bInterlaced) return false;
  if (interleavedSource) {
    // Only the outer two channels trade places between the two byte orders; green is in the middle
    // either way.
    unsigned char* first = bgrOrder ? m_pBlue : m_pRed;
    unsigned char* third = bgrOrder ? m_pRed : m_pBlue;
    const unsigned char* s = source;
    int64_t o = 0;
    for (int r = 0; r < m_nHeight; ++r) {
      for (int x = 0; x < m_nWidth; ++x, ++o, s += 3) {
        first[o] = s[0];
        m_pGreen[o] = s[1];
        third[o] = s[2];
      }
      s += rowPadding;
    }
  } else {
    // A planar source is passed as the address of three plane pointers, taken as red, green, blue;
    // bgrOrder has no effect here.
    unsigned char** planes = reinterpret_cast<unsigned char**>(source);
    unsigned char* dst[3] = {m_pRed, m_pGreen, m_pBlue};
    for (int i = 0; i < 3; ++i)
      for (int r = 0; r < m_nHeight; ++r)
        std::memcpy(dst[i] + static_cast<int64_t>(r) * m_nBytesPerLine,
                    planes[i] + static_cast<int64_t>(r) * (m_nBytesPerLine + rowPadding), static_cast<size_t>(m_nBytesPerLine));
  }
  return true;
}

// Returns a new packed copy in red, green, blue order and leaves the object unchanged. The caller
// owns the block, which comes from plain new[]. The result is null unless the image is planar with
// three planes present.
unsigned char* CBufferImage::CreateInterlaced() {
  if (!m_bColor || m_bInterlaced || !(m_pRed && m_pGreen && m_pBlue)) return nullptr;
  const int64_t n = static_cast<int64_t>(m_nWidth) * m_nHeight;
  unsigned char* out = NewBytes(n * 3 + 1, false);
  if (!out) return nullptr;
  for (int64_t i = 0; i < n; ++i) {
    out[3 * i] = m_pRed[i];
    out[3 * i + 1] = m_pGreen[i];
    out[3 * i + 2] = m_pBlue[i];
  }
  return out;
}

bool CBufferImage::PlanarToInterlaced() {
  // Built before anything is released, so a failed allocation leaves the planar image intact.
  unsigned char* packed = CreateInterlaced();
  if (!packed) return false;
  DeleteBitVol();
  FreeColor();
  m_pData = packed;
  m_bAligned = false;
  // Set after FreeColor, which needs the old flag to know whether the planes were borrowed; the
  // packed block is the object's own.
  m_bOwner = true;
  m_bInterlaced = true;
  m_nBytesPerPixel = 3;
  m_nBytesPerLine = m_nWidth * 3;
  return true;
}

// Splits the packed block into three new planes. The padding describes the rows of the current
// block, and bgrOrder says that its first byte is blue. The object changes only once all three
// planes have been allocated.
bool CBufferImage::InterlacedToPlanar(bool bgrOrder, int rowPadding) {
  if (!m_bColor || !m_bInterlaced || !m_pData) return false;
  const int64_t n = static_cast<int64_t>(m_nWidth) * m_nHeight;
  unsigned char* planes[3] = {NewBytes(n + 1, false), NewBytes(n + 1, false), NewBytes(n + 1, false)};
  if (!planes[0] || !planes[1] || !planes[2]) {
    for (auto* p : planes) DeleteBytes(p, false);
    return false;
  }
  unsigned char* first = bgrOrder ? planes[2] : planes[0];
  unsigned char* third = bgrOrder ? planes[0] : planes[2];
  const unsigned char* s = m_pData;
  int64_t o = 0;
  for (int r = 0; r < m_nHeight; ++r) {
    for (int x = 0; x < m_nWidth; ++x, ++o, s += 3) {
      first[o] = s[0];
      planes[1][o] = s[1];
      third[o] = s[2];
    }
    s += rowPadding;
  }
  DeleteBitVol();
  // Comes before m_bOwner is set to true, or a borrowed packed block would be deleted as if it
  // were owned.
  FreeMonochromeAndPacked();
  m_pRed = m_pColorData[0] = planes[0];
  m_pGreen = m_pColorData[1] = planes[1];
  m_pBlue = m_pColorData[2] = planes[2];
  m_bOwner = true;
  m_bInterlaced = false;
  m_nBytesPerPixel = 1;
  m_nBytesPerLine = m_nWidth;
  return true;
}

// For planar colour the result is the address of the plane pointer array, not of pixels, and must
// be cast back before use. Set and LoadBuffer take planar data in the same form.
unsigned char* CBufferImage::GetBuffer() {
  if (m_bColor && !m_bInterlaced) return reinterpret_cast<unsigned char*>(m_pColorData);
  return m_pData;
}

// Builds the mask on first use and keeps it; the object deletes it later, so callers must not.
// Colour images and empty buffers have none and give null.
TI_BitVol* CBufferImage::GetBitVol() {
  if (!m_pBitVol && m_pData && !m_bColor) {
    TI_Raster view;
    view.width = m_nWidth;
    view.height = m_nHeight;
    // Depths 10 to 16 are all stored in two bytes, so the view describes them as 16 bits.
    view.bitsPerPixel = m_nDepth == 8 ? 8 : 16;
    view.isSigned = m_bSigned;
    view.data = m_pData;
    view.lineBytes = m_nBytesPerLine;
    // The view only borrows the pixels, which stay with this buffer; its pointer is cleared again
    // after the mask has been built.
    view.ownsData = false;
    m_pBitVol = new (std::nothrow) TI_BitVol(&view, 0, 0, 0);
    view.data = nullptr;
  }
  return m_pBitVol;
}
