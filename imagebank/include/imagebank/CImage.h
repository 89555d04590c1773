// Base of every image object: the raw bytes of a file about to be decoded (the load
// buffer) and the decoded picture as a packed DIB in one movable global memory block, with
// operations on that DIB (size, resolution, pixels, flips and turns, thumbnail reduction,
// palette contrast, regions, painting).
#pragma once

#include <gdi/gdi.h>
#include <gdi/types.h>
#include <mfc/CRect.h>
#include <win32/types.h>

#include <cstdint>
#include <functional>

class CGBitmap;

enum E_FORMAT_IMAGES : int32_t {
  E_FORMAT_DICOM = 0,
  E_FORMAT_DICOM_LOSSY = 1,
  E_FORMAT_DICOM_2 = 2,
  E_FORMAT_DICOM_5 = 5,
  E_FORMAT_JPEG = 6,
  E_FORMAT_BMP = 8,
  E_FORMAT_BMP_OS2 = 9,
  E_FORMAT_RLE_BMP = 10,
  E_FORMAT_PCX = 11,
  E_FORMAT_GIF = 12,
  E_FORMAT_TGA = 14,
  E_FORMAT_UNKNOWN = 16
};

enum E_TYPE_IMAGES : int32_t {
  E_TYPE_COLOR_24 = 0,
  E_TYPE_PALETTE_8 = 1,
  E_TYPE_PALETTE_4 = 2,
  E_TYPE_GREY_8 = 3,
  E_TYPE_GREY_4 = 4,
  E_TYPE_MONO_1 = 5,
  E_TYPE_UNKNOWN = 6
};

// Region shapes of o_bSetROIDansDIB.
constexpr int kShapeRectangle = 14;
constexpr int kShapeRoundRectangle = 15;
constexpr int kShapeEllipse = 16;

class CImage {
 public:
  CImage();
  CImage(const CImage& other);
  CImage& operator=(const CImage& other);
  CImage& operator=(void* hDIB);
  virtual ~CImage();

  void o_vErase();
  int o_bInit(void* hDIB, E_TYPE_IMAGES type);
  int o_bInit(HINSTANCE module, const char* name, E_TYPE_IMAGES type);
  int o_bSetHDIB(void* hDIB);
  void* o_HGetHDIB() const { return m_hDIB; }
  E_FORMAT_IMAGES o_eGetFormatImage() const { return m_eFormat; }
  E_TYPE_IMAGES o_eGetTypeImage() const { return m_eType; }
  void o_vSetTransparentColor(uint32_t colour, int set) { m_ulTransparentColor = set ? (colour | 0x80000000u) : 0; }
  uint32_t o_ulGetTransparentColor() const { return m_ulTransparentColor; }
  int IsImageInitialised() const { return m_bDecoded; }
  void SetImageInitialised(int v) { m_bDecoded = v; }
  uint32_t o_ulGetSizeOfLoadBuffer() const { return m_ulLoadBufferSize; }
  uint16_t o_usGetImageWidth() const { return m_usWidth; }
  uint16_t o_usGetImageHeight() const { return m_usHeight; }

  int o_bAllocateMemoryForLoadBuffer(uint32_t size);
  int o_vDeleteLoadBuffer();
  unsigned char* o_pGetLoadBuffer() const { return m_pLoadBuffer; }
  int o_bSetLoadBuffer(const unsigned char* data, uint32_t size);
  int o_bLoadFile(const char* path);
  int o_bWriteSaveBuffer(FILE* file, const void* data, uint32_t size);

  uint16_t o_usGetDIBWidth() const;
  uint16_t o_usGetDIBHeight() const;
  uint16_t o_usGetDIBBPP() const;
  int o_nGetDIBResX() const;
  int o_nGetDIBResY() const;
  void o_vSetRes(int x, int y);
  unsigned char* o_pGetDIBBits() const;
  int GetBytesPerLine() const;
  int GetPadding() const;
  CRect o_vCalculeRectForDIB(CRect rect) const;

  int o_bFlipHorDIB();
  int o_bFlipVertDIB();
  int o_bRotateDIB(int kind);
  int o_bInverse24BitsDIB();
  int o_bGetPixelDataFromDIB(unsigned char* out);
  void* o_bReduceDIB(int size);
  int o_bAdjustContrast(int32_t brightness, uint32_t numerator, uint32_t denominator);
  int o_bUpdateLuminositeContraste(int brightness, int contrast);
  int o_bPaintDIB(HDC dc, RECT* destination, RECT* source);

  int o_bModifyRegionDansDIB(void* hPatch, CRect rect);
  int o_bModifyRegionDansDIB(CGBitmap* bitmap, CRect rect);
  unsigned char* o_pGetROIFromDIB(CRect& rect);
  int o_bSetROIDansDIB(CRect rect, int shape, const unsigned char* source, int padded);

 protected:
  uint32_t o_nGetPixel(int x, int row, BITMAPINFOHEADER* header, int colours, int rowLength, unsigned char* bits);
  void o_vSetPixel(int x, int row, uint32_t value, BITMAPINFOHEADER* header, int colours, int rowLength,
                   unsigned char* bits);
  unsigned char o_pGetPixelFromBuffer(const unsigned char* buffer, int width, int height, int x, int y) const;
  static E_TYPE_IMAGES o_nGetDefaultType(int bitsPerPixel);
  // Loads the picture of resource `name` of `type` from `module` through `decode`, which
  // reads the load buffer. On failure the format and transparent colour are restored and 0
  // is returned; on success an unknown format becomes `format` and a missing resolution
  // the default one.
  int LoadResourceThrough(HINSTANCE module, const char* name, E_FORMAT_IMAGES format, const char* type,
                          const std::function<int()>& decode);
  // Copies a DIB block into a new block owned by this image (the old one freed on success).
  bool CopyBlockFrom(HGLOBAL source);
  // Replaces the DIB by one of the given header with rows produced by `fill`.
  bool PasteRegion(const BITMAPINFOHEADER& patchHeader, const unsigned char* patchBits, CRect rect);

  E_FORMAT_IMAGES m_eFormat;
  int m_bDecoded;
  uint32_t m_ulTransparentColor;
  E_TYPE_IMAGES m_eType;
  unsigned char* m_pLoadBuffer;
  HGLOBAL m_hDIB;
  uint16_t m_usWidth;
  uint16_t m_usHeight;
  uint32_t m_ulLoadBufferSize;
};
