// Display lookup table: stored pixel value (8-bit: 256 entries, 10- to 16-bit: 65536)
// to the 8-bit grey level drawn, after rescale slope/intercept and a linear window,
// optionally inverted. Also the process-wide new-drawing switch and the RGB-to-grey tables.
#pragma once

#include <cstdint>

class CGDicomLut;

// A 16-bit table that is a monotone window, in arithmetic form: samples clamped to
// [lo, hi], u = sample - lo, grey = base ± ((u · mult + add) >> shift). Found from the
// filled table and checked against every entry of the range, so it gives the same bytes.
struct CGLutRamp {
  bool valid = false;
  bool isSigned = false;    // samples are signed 16-bit values
  bool decreasing = false;  // grey = base - ...
  int32_t lo = 0, hi = 0;
  int32_t mult = 0, add = 0, shift = 0;
  int32_t base = 0;
};

class LutParam {
 public:
  LutParam() = default;
  virtual ~LutParam() = default;
  int32_t nWidth = 0;
  int32_t nCenter = 0;
  int32_t nBits = 0;
  bool bInverted = false;
  bool bSigned = false;
  double dSlope = 1.0;
  double dIntercept = 0.0;
  CGDicomLut* pVoiLut = nullptr;
  CGDicomLut* pModalityLut = nullptr;
  CGDicomLut* pPresentationLut = nullptr;
};

class CGLUT {
 public:
  CGLUT();
  // Copies own their table (the same bytes in a new block).
  CGLUT(const CGLUT& other);
  CGLUT& operator=(const CGLUT& other);
  virtual ~CGLUT();

  void Set(int width, int center, int bits, bool inverted, bool isSigned, double slope, double intercept);
  void Set(LutParam& param);
  void FillLut();
  bool SaveLut(const char* path) const;

  unsigned char* GetLutBuffer() const { return m_pLut; }
  int GetSrcDepth() const { return m_nSrcDepth; }
  bool GetSigned() const { return m_bSigned; }
  int GetLutSize() const { return m_nLutSize; }
  int GetWindowWidth() const { return m_nWindowWidth; }
  int GetWindowCenter() const { return m_nWindowCenter; }
  double GetSlope() const { return m_dSlope; }
  bool IsInverted() const { return m_bInverted; }
  // How many times the table was (re)filled; a rebuild costs 65536 evaluations.
  int GetFillCount() const { return m_nFillCount; }
  // The arithmetic form of the 16-bit table, or null when it has none.
  const CGLutRamp* GetRamp() const { return m_ramp.valid ? &m_ramp : nullptr; }

  static void InitNewDrawing(bool on);
  static bool IsNewDrawing();
  static void InitRGB2GrayScaleBuffers();
  static double* GetRed2GSBuffer() { return m_pBufRed; }
  static double* GetGreen2GSBuffer() { return m_pBufGreen; }
  static double* GetBlue2GSBuffer() { return m_pBufBlue; }

  static double m_pBufRed[256];
  static double m_pBufGreen[256];
  static double m_pBufBlue[256];

 protected:
  bool Allocate();
  void Free();
  void FillNewMode();
  // The input value of table index i (two's complement in 8 or 16 bits when signed).
  int InputValue(int i) const;
  // Looks for the arithmetic form of a freshly filled 16-bit table.
  void FindRamp();
  // A 16-bit table filled before with the same window, sign, inversion, rescale and mode
  // (process-wide, the last few kept): copied with its arithmetic form; false when none.
  bool TakeCachedTable();
  void KeepCachedTable();

  int32_t m_nWindowWidth;
  int32_t m_nWindowCenter;
  int32_t m_nLutSize;
  double m_dSlope;
  double m_dIntercept;
  bool m_bInverted;
  int32_t m_nOutMin;
  int32_t m_nOutMax;
  double m_dOutRange;
  int32_t m_nSrcDepth;
  bool m_bSigned;
  unsigned char* m_pLut;
  CGDicomLut* m_pVoiLut;
  CGDicomLut* m_pModalityLut;
  CGDicomLut* m_pPresentationLut;
  int32_t m_nFillCount;
  CGLutRamp m_ramp;
  bool m_bFilledNewMode = false;  // the fill mode of the table held: a switch refills it
};
