// Display surface of the imaging board: a board display showing an image buffer in a
// window, windowed by a CGMilLUT and annotated with the board's graphics. Without the
// board (CMilData::g_IsMilUsed false) it holds no board objects and every call does
// nothing useful.
#pragma once

#include <imagebank/CGMilLUT.h>
#include <imagebank/CMilData.h>
#include <mfc/CArray.h>
#include <mfc/CString.h>

#include <cstdint>

class CGZoomBuffer;
using CStringArray = CArray<CString, const CString&>;

class CGMilBitmap {
 public:
  CGMilBitmap();
  // The board objects belong to one surface: copies are not made.
  CGMilBitmap(const CGMilBitmap&) = delete;
  CGMilBitmap& operator=(const CGMilBitmap&) = delete;
  virtual ~CGMilBitmap();

  // Records the size used by the next image allocation, and the window; always true.
  bool SetSize(int width, int height, HWND window);
  void FillBitmap(unsigned char* pixels, RECT rectangle, CGMilLUT* lut, CGZoomBuffer* unused);
  void FillBitmap(CGZoomBuffer* buffer, RECT rectangle, CGMilLUT* lut, CGZoomBuffer* unused);
  void SetLUT(CGMilLUT* lut);
  void Draw();
  void DisableDisplay();
  void EnableDisplay();
  void DrawOverlayText(CStringArray& texts);
  void DrawTextA(int a, int b, CString text);
  void DrawLine(int x1, int y1, int x2, int y2);
  void DrawRect(int x1, int y1, int x2, int y2);
  void DrawEllipse(long x, long y, long rx, long ry);
  void ClearOverlay();
  void SetOverlayColor(bool black);
  // 2^min(bits, the image buffer's bits) - 1, at most 0xfffe.
  long MaxImageValue(long bits);
  // The same from the two bit counts.
  static long MaxImageValue(long bits, long bufferBits);

  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  MIL_ID GetMilDisplay() const { return m_lDisplay; }
  MIL_ID GetMilImage() const { return m_lImage; }
  int GetWhiteValue() const { return m_nWhiteValue; }
  int GetBlackValue() const { return m_nBlackValue; }
  bool IsAllocationPending() const { return m_bAllocationPending != 0; }

 protected:
  bool AllocateMilDisplay();
  bool AllocateMilImage(int depth, bool isSigned);
  void Free();
  void FreeDisplay();
  void FreeImage();
  void RemoveFromDisplay();
  void GMdispInquire();

  MIL_ID m_lDisplay = 0;
  MIL_ID m_lImage = 0;
  int32_t m_nWidth = -1;
  int32_t m_nHeight = -1;
  HWND m_hWindow = nullptr;
  int32_t m_nDepth = 16;
  bool m_bSigned = false;
  int32_t m_nWhiteValue = 0xffff;
  int32_t m_nBlackValue = 0;
  int32_t m_bAllocationPending = 1;
};
