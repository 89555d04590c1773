// Output bitmap: a bottom-up device-independent bitmap section of 8 bits (grey palette) or
// 24 bits (B, G, R) with its own memory device context. Zoom buffers are drawn into it
// through a display LUT, overlay masks painted over it; it is blitted, stretched, flipped
// or written as a JPEG file.
#pragma once

#include <gdi/gdi.h>
#include <gdi/types.h>
#include <mfc/CRect.h>
#include <win32/types.h>

#include <atomic>
#include <cstdint>
#include <string>

class CGZoomBuffer;
class CGLUT;
struct CGLutRamp;
class CGIconBitmap;
class CDC;

// The blending entry point of the alpha-blending library ("msimg32.dll").
using KxAlphaBlendProc = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);

class CGBitmap {
 public:
  CGBitmap();
  // A copy gets its own bitmap section and device context holding the same picture.
  CGBitmap(const CGBitmap& other);
  CGBitmap& operator=(const CGBitmap& other);
  virtual ~CGBitmap();

  bool SetSize(int width, int height, int depth, bool grayOutput, int offsetX, int offsetY);
  bool SetSizeWithInternalBorder(int border, int width, int height, int depth, bool grayOutput, int offsetX,
                                 int offsetY);
  bool SetDstDepth(int depth);
  // SetSize for a caller that fills every picture pixel next: a new bitmap gets only its row
  // padding cleared to the background (the same bytes once the fill is done).
  bool SetSizeForFill(int width, int height, int depth, bool grayOutput, int offsetX, int offsetY);
  void SetBackgroundColor(int r, int g, int b);
  void SetBackgroundColor(int grey) { SetBackgroundColor(grey, grey, grey); }
  int GetGrayscaleBackground() const;
  void Clear();
  void ClearBorder(const CRect& r);
  void FillBitmap(CGZoomBuffer* zoom, POINT at, CGLUT* lut, CGZoomBuffer* overlay, bool clear);
  void FillBitmapEx(CGZoomBuffer* zoom, POINT at, CGLUT* lut, CRect* clip, CGZoomBuffer* overlay1,
                    CGZoomBuffer* overlay2, bool clear);
  bool Draw(HDC dc, int x, int y);
  void DrawStretch(HDC dc, int x, int y, int width, int height);
  void FlipHorizontal();
  void DIB2RGB();
  unsigned char* GetCopyOfDataWithoutPadding() const;
  bool SaveJpeg(const char* path, int quality);
  bool CreateJpeg(char*& data, int& length, int quality);
  std::string o_strGetLastError() const { return m_strLastError; }
  static void SetDicomOverlayColor(unsigned long colour);

  // Colour-keyed blits. The width x height part of source at (srcX, srcY) onto this
  // bitmap at (x, y), leaving out the pixels of the transparent colour.
  void TransparentBlt(int x, int y, int width, int height, HBITMAP source, int srcX, int srcY,
                      unsigned long transparent, HPALETTE palette);
  // An initialised icon onto dc at (x, y); an icon that was not initialised draws nothing.
  static void TransparentBlt(CDC* dc, CGIconBitmap& icon, int x, int y);
  // The icon onto this bitmap, initialised on this bitmap's context first when needed.
  virtual void TransparentBlt(CGIconBitmap& icon, int x, int y);
  // Translucent drawing through the alpha-blending library (nothing while it is not
  // loaded): the width x height area of dc at (x, y) gets the spans (x0, y0, length
  // triples in area coordinates, end excluded) drawn in colour, blended back with the
  // constant opacity alpha (255 opaque).
  static void DrawTransparentArea(CDC* dc, int depth, int width, int height, int x, int y, short* spans,
                                  int spanCount, unsigned long colour, unsigned char alpha);
  // A rectangle filled with colour and framed by a black pen, blended onto dc at (x, y).
  static void DrawTransparentRect(CDC* dc, int unused, int width, int height, int x, int y, unsigned long colour,
                                  unsigned char alpha);
  // Loads the alpha-blending library and its AlphaBlend; false when either is missing.
  static bool AllocResources();
  static void FreeResources();
  static HMODULE GetMsimg32() { return g_hMsimg32.load(); }
  static KxAlphaBlendProc GetAlphaBlend() { return g_fnAlphaBlend.load(); }
  void SetRGBFormat() { m_bBGR = false; }
  bool IsBGRFormat() const { return m_bBGR; }
  void SetOffset(int x, int y) {
    m_nOffsetX = x;
    m_nOffsetY = y;
  }
  SIZE GetOffset() const { return SIZE{m_nOffsetX, m_nOffsetY}; }
  void IncreaseHeight() { m_nExtraLine = 1; }

  HDC GetDC() const { return m_hDC; }
  unsigned char* GetData() const { return m_pBits; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetNBytesPerLine() const { return m_nBytesPerLine; }
  int GetPadding() const { return m_nPadding; }
  int GetDstDepth() const { return m_nDepth; }
  int GetInternalBorder() const { return m_nInternalBorder; }
  HBITMAP GetHandle() const { return m_hBitmap; }
  BITMAPINFO* GetBitmapInfo() const { return reinterpret_cast<BITMAPINFO*>(m_pBitmapInfo); }
  BITMAPINFOHEADER* GetBitmapInfoHeader() const { return reinterpret_cast<BITMAPINFOHEADER*>(m_pBitmapInfo); }
  int GetMemorySize() const { return (m_nHeight + 1) * m_nBytesPerLine; }
  bool IsGrayOutput() const { return m_bGrayOutput; }

 protected:
  bool Allocate();
  void ClearPadding();
  void AllocBitmapInfo();
  void Free();
  // Block geometry shared by the fills: source origin and size inside the zoom buffer.
  struct Block {
    int sx, sy, w, h;
  };
  bool BlockFits(const Block& b, POINT at) const;
  unsigned char* PictureRow(int topDownRow) const;
  void Fill8bits(CGZoomBuffer* zoom, POINT at, const unsigned char* lut, const Block& b);
  void Fill16bits(CGZoomBuffer* zoom, POINT at, const unsigned char* lut, const CGLutRamp* ramp, const Block& b);
  void Fill24bits(CGZoomBuffer* zoom, POINT at, const Block& b);
  void FillPacked24bits(CGZoomBuffer* zoom, POINT at, const Block& b);
  void FillOverlays(CGZoomBuffer* overlay, POINT at, const Block& b);
  void FillAny(CGZoomBuffer* zoom, POINT at, CGLUT* lut, const Block& b);

  unsigned char* m_pBits;
  int32_t m_nWidth;
  int32_t m_nHeight;
  int32_t m_nOffsetX;
  int32_t m_nOffsetY;
  int32_t m_nBytesPerLine;
  int32_t m_nPadding;
  int32_t m_nBytesPerPixel;
  int32_t m_nDepth;
  bool m_bGrayOutput;
  int32_t m_nSavedDC;
  unsigned char* m_pBitmapInfo;
  uint32_t m_nBitmapInfoSize;
  HBITMAP m_hBitmap;
  HDC m_hDC;
  int32_t m_nInternalBorder;
  int32_t m_nBackRed;
  int32_t m_nBackGreen;
  int32_t m_nBackBlue;
  int32_t m_nExtraLine;
  bool m_bBGR;
  bool m_bClearOnAllocate = true;  // false only inside SetSizeForFill
  std::string m_strLastError;
  // 1-bit mask of the colour-keyed blit, kept between calls, and its size.
  HBITMAP m_hMask = nullptr;
  int32_t m_nMaskWidth = 0;
  int32_t m_nMaskHeight = 0;

  static std::atomic<HMODULE> g_hMsimg32;
  static std::atomic<KxAlphaBlendProc> g_fnAlphaBlend;
};
