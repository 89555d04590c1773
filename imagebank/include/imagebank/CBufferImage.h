// Pixel buffer of one image: 8-bit grey (one byte per pixel), 10- to 16-bit grey (one
// 16-bit word per pixel, machine byte order) or 24-bit RGB, interlaced ("packed": R, G, B
// per pixel in one buffer) or planar (three 8-bit planes). Rows carry no padding. The
// buffer owns its memory or points at memory its creator keeps.
#pragma once

#include <cstdint>

class TI_BitVol;

class CBufferImage {
 public:
  CBufferImage();
  // Copies own their pixels: the copy gets its own memory with the same bytes, so that no
  // block is ever released twice. The cached bit volume is rebuilt on demand.
  CBufferImage(const CBufferImage& other);
  CBufferImage& operator=(const CBufferImage& other);
  virtual ~CBufferImage();

  // Describes the buffer; with pixels it adopts them (owner decides who releases them),
  // without it keeps or (re)allocates its own memory.
  bool Set(int width, int height, int depth, bool isSigned, bool interlaced, bool aligned,
           unsigned char* pixels, bool owner);
  // Copies pixels into the already sized buffer; a 24-bit buffer must be planar.
  bool LoadBuffer(unsigned char* source, int width, int height, bool interleavedSource, bool bgrOrder,
                  int rowPadding);
  void Reset();
  void ResetBuffer();
  void SetBackgroundColor(int value) { m_nBackground = value; }
  // Whether new memory is filled with the background (the default); off for a buffer that
  // is written whole before it is read.
  void SetClearOnAllocate(bool on) { m_bClearOnAllocate = on; }

  unsigned char* CreateInterlaced();
  bool PlanarToInterlaced();
  bool InterlacedToPlanar(bool bgrOrder, int rowPadding);

  virtual unsigned char* GetBuffer();
  unsigned char* GetData() const { return m_pData; }
  unsigned char* GetColorData() { return reinterpret_cast<unsigned char*>(m_pColorData); }
  unsigned char* GetRedData() const { return m_pRed; }
  unsigned char* GetGreenData() const { return m_pGreen; }
  unsigned char* GetBlueData() const { return m_pBlue; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetDepth() const { return m_nDepth; }
  int GetBytesPerLine() const { return m_nBytesPerLine; }
  int GetBytesPerPixel() const { return m_nBytesPerPixel; }
  int GetBackground() const { return m_nBackground; }
  int GetNumberOfPlans() const { return (m_bColor && !m_bInterlaced) ? 3 : 1; }
  bool IsAllocate() const { return m_pData != nullptr || (m_pRed && m_pGreen && m_pBlue); }
  bool IsSigned() const { return m_bSigned; }
  bool IsColor() const { return m_bColor; }
  bool IsPlanar() const { return !m_bInterlaced; }
  bool IsOwner() const { return m_bOwner; }
  // One-slice mask of the pixels above 0, built on first use; the buffer keeps it.
  TI_BitVol* GetBitVol();

 protected:
  virtual bool Allocate();
  virtual void Free();
  virtual void FreeMonochromeAndPacked();
  virtual void FreeColor();
  void RotateSize();
  void MemSetValue(int value);
  void FreeSourceColor() {}
  void DeleteBitVol();
  // Classifies m_nDepth into grey/colour and bytes per pixel; false for an unsupported depth.
  bool ClassifyDepth();
  // Bytes of one plane (or of the single buffer): height × bytes per line.
  int64_t PlaneBytes() const { return static_cast<int64_t>(m_nHeight) * m_nBytesPerLine; }
  void CopyFrom(const CBufferImage& other);

  unsigned char* m_pData;
  unsigned char* m_pColorData[3];
  unsigned char* m_pRed;
  unsigned char* m_pGreen;
  unsigned char* m_pBlue;
  bool m_bAligned;
  bool m_bColor;
  int32_t m_nWidth;
  int32_t m_nHeight;
  int32_t m_nBytesPerLine;
  int32_t m_nDepth;
  int32_t m_nBytesPerPixel;
  bool m_bSigned;
  bool m_bInterlaced;
  bool m_bOwner;
  int32_t m_nBackground;
  TI_BitVol* m_pBitVol;
  // Allocate fills new memory with the background; a subclass that writes every byte at
  // once (decoded frames) switches it off around its own allocation.
  bool m_bClearOnAllocate = true;
};
