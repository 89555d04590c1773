// Display surface of the imaging board.
#include <imagebank/CGMilBitmap.h>
#include <imagebank/CGZoomBuffer.h>

#include <win32/diagnostics.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr LONG kDefault = 0x10000000;
constexpr LONG kSignedBuffer = static_cast<LONG>(0x80000000u);

}  // namespace

// A failed allocation leaves m_lDisplay at 0, and FillBitmap then tries again.
CGMilBitmap::CGMilBitmap() { AllocateMilDisplay(); }

CGMilBitmap::~CGMilBitmap() { Free(); }

bool CGMilBitmap::SetSize(int width, int height, HWND window) {
  if (width == m_nWidth && height == m_nHeight && window == m_hWindow && m_lDisplay) return true;
  KxDiagnosticAt(KxLevel::Trace, "10 DisplaySizeBit = %d\n", width);
  m_nWidth = width;
  m_nHeight = height;
  m_hWindow = window;
  return true;
}

bool CGMilBitmap::AllocateMilDisplay() {
  KxDiagnosticAt(KxLevel::Trace, "   at CGMilBitmap::AllocateMilDisplay (%d, %p)...", static_cast<int>(CMilData::g_MilSystem),
               reinterpret_cast<void*>(static_cast<intptr_t>(m_lDisplay)));
  KxDiagnosticAt(KxLevel::Trace, "9 DisplaySizeBit = %d\n", static_cast<int>(m_lDisplay));
  // The old display has to go first, since the allocation below overwrites its identifier.
  FreeDisplay();
  GMdispAlloc(CMilData::g_MilSystem, 1, "M_DEFAULT", kDefault, &m_lDisplay);
  KxDiagnosticAt(KxLevel::Trace, m_lDisplay ? "success\n" : "failure\n");
  return m_lDisplay != 0;
}

bool CGMilBitmap::AllocateMilImage(int depth, bool isSigned) {
  KxDiagnosticAt(KxLevel::Trace, "8 DisplaySizeBit = %d\n", depth);
  FreeImage();
  m_nDepth = depth;
  m_bSigned = isSigned;
  LONG type = 0;
  // Depths from 10 to 16 bits share a 16-bit buffer and 24-bit data takes 32 bits. Other depths
  // leave the type at 0.
  if (depth == 8) type = 8;
  else if (depth == 10 || depth == 12 || depth == 14 || depth == 16) type = 16;
  else if (depth == 24) type = 32;
  // The sign flag is the top bit. Adding it in unsigned arithmetic avoids signed overflow; 16
  // becomes 0x80000010.
  if (isSigned) type = static_cast<LONG>(static_cast<uint32_t>(type) + 0x80000000u);
  const MIL_INT64 attribute = (MIL_INT64{4} << 32) | 0x24;
  GMbufAlloc2d(CMilData::g_MilSystem, m_nWidth, m_nHeight, type, attribute, &m_lImage);
  if (m_lImage) {
    m_bAllocationPending = 0;
    return true;
  }
  KxDiagnosticAt(KxLevel::Error, "GMbufAlloc2d failure\n");
  // This releases the display too, so the next FillBitmap rebuilds both.
  Free();
  return false;
}

void CGMilBitmap::FillBitmap(unsigned char* pixels, RECT rectangle, CGMilLUT* lut, [[maybe_unused]] CGZoomBuffer* unused) {
  KxDiagnosticAt(KxLevel::Trace, "6 DisplaySizeBit = %d\n", m_nWidth);
  if (!pixels || !lut) return;
  // Kept for SetOverlayColor, which draws with the values of the latest fill.
  m_nWhiteValue = lut->GetWhiteValue();
  m_nBlackValue = lut->GetBlackValue();
  // A new depth or sign replaces the display first and then the image. m_nDepth and m_bSigned
  // change only in AllocateMilImage, so the second test below still sees the difference.
  if (!m_lDisplay || lut->GetDepth() != m_nDepth || lut->IsSigned() != m_bSigned) {
    KxDiagnosticAt(KxLevel::Trace, "AllocateMilDisplay...");
    const bool ok = AllocateMilDisplay();
    KxDiagnosticAt(KxLevel::Trace, ok ? "Success\n" : "Failure\n");
    if (!ok) return;
  }
  if (!m_lImage || lut->GetDepth() != m_nDepth || lut->IsSigned() != m_bSigned) {
    KxDiagnosticAt(KxLevel::Trace, "AllocateMilImage...");
    const bool ok = AllocateMilImage(lut->GetDepth(), lut->IsSigned());
    KxDiagnosticAt(KxLevel::Trace, ok ? "Success\n" : "Failure\n");
    if (!ok) return;
  }
  // Pixels are transferred for depths 8 to 16 only; at other depths the image keeps its contents.
  if (lut->GetDepth() >= 8 && lut->GetDepth() <= 16)
    GMbufPut2d(m_lImage, rectangle.left, rectangle.top, std::abs(rectangle.right - rectangle.left),
               std::abs(rectangle.bottom - rectangle.top), pixels);
  KxDiagnosticAt(KxLevel::Trace, "before GMbufControl\n");
  GMbufControl(m_lImage, 0x4000000, static_cast<double>(MaxImageValue(lut->GetDepth())));
}

void CGMilBitmap::FillBitmap(CGZoomBuffer* buffer, RECT rectangle, CGMilLUT* lut, CGZoomBuffer* unused) {
  KxDiagnosticAt(KxLevel::Trace, "7 DisplaySizeBit = %d\n", m_nWidth);
  if (!buffer || !lut) return;
  FillBitmap(buffer->GetData(), rectangle, lut, unused);
}

void CGMilBitmap::SetLUT(CGMilLUT* lut) {
  KxDiagnosticAt(KxLevel::Trace, "4 DisplaySizeBit = %d\n", m_nDepth);
  // The table is attached only above 8 bits, according to the depth of the allocated image rather
  // than that of the table.
  if (lut && m_nDepth > 8) GMdispControl(m_lDisplay, 1015, static_cast<double>(lut->GetMilID()));
}

void CGMilBitmap::Draw() {
  KxDiagnosticAt(KxLevel::Trace, "1 DisplaySizeBit = %d\n", m_nWidth);
  GMdispSelectWindow(m_lDisplay, m_lImage, m_hWindow);
}

void CGMilBitmap::DisableDisplay() {
  KxDiagnosticAt(KxLevel::Trace, "2 DisplaySizeBit = %d\n", m_nWidth);
  GMdispControl(m_lDisplay, 3199, -9999);
}

void CGMilBitmap::EnableDisplay() {
  KxDiagnosticAt(KxLevel::Trace, "3 DisplaySizeBit = %d\n", m_nWidth);
  GMdispControl(m_lDisplay, 3199, -9997);
}

void CGMilBitmap::DrawOverlayText([[maybe_unused]] CStringArray& texts) {
  GMdispControl(m_lDisplay, 3199, -9999);
  GMdispControl(m_lDisplay, 3199, -9997);
}

void CGMilBitmap::DrawTextA(int a, int b, CString text) {
  // The two integers are handed on in swapped order, b before a, unlike the coordinates in
  // DrawLine.
  GMgraText(kMilDefaultGraphicContext, m_lImage, b, a, static_cast<const char*>(text));
}

void CGMilBitmap::DrawLine(int x1, int y1, int x2, int y2) {
  GMgraLine(kMilDefaultGraphicContext, m_lImage, x1, y1, x2, y2);
}

void CGMilBitmap::DrawRect(int x1, int y1, int x2, int y2) {
  GMgraRect(kMilDefaultGraphicContext, m_lImage, x1, y1, x2, y2);
}

void CGMilBitmap::DrawEllipse(long x, long y, long rx, long ry) {
  // The sweep from 0 to 360 degrees closes the arc into a full ellipse.
  GMgraArc(kMilDefaultGraphicContext, m_lImage, static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(rx),
           static_cast<LONG>(ry), 0.0, 360.0);
}

void CGMilBitmap::ClearOverlay() { GMgraClear(kMilDefaultGraphicContext, m_lImage); }

void CGMilBitmap::SetOverlayColor(bool black) {
  // The colour goes into the default graphic context that all drawing methods here use, so it must
  // be set before drawing and holds for other bitmaps as well.
  GMgraColor(kMilDefaultGraphicContext, static_cast<double>(black ? m_nBlackValue : m_nWhiteValue));
}

long CGMilBitmap::MaxImageValue(long bits, long bufferBits) {
  // The narrower of the two depths counts: 12 bits in a 16-bit buffer give 4095. The limit of 30
  // keeps the shift within a long, and 16 full bits are capped at 65534 instead of 65535.
  const long used = std::clamp(std::min(bits, bufferBits), 0L, 30L);
  return std::min((1L << used) - 1, 0xfffeL);
}

long CGMilBitmap::MaxImageValue(long bits) {
  KxDiagnosticAt(KxLevel::Trace, "5 DisplaySizeBit = %d\n", static_cast<int>(bits));
  // Starting at 0 makes the maximum 0 if the inquiry writes nothing.
  LONG bufferBits = 0;
  GMbufInquire(m_lImage, 1007, &bufferBits);
  return MaxImageValue(bits, bufferBits);
}

void CGMilBitmap::RemoveFromDisplay() {
  if (m_lDisplay && m_lImage) GMdispSelect(m_lDisplay, 0);
}

void CGMilBitmap::GMdispInquire() {}

void CGMilBitmap::FreeImage() {
  // The image is taken off the display before its buffer is freed.
  RemoveFromDisplay();
  if (m_lImage) GMbufFree(m_lImage);
  m_lImage = 0;
}

void CGMilBitmap::FreeDisplay() {
  RemoveFromDisplay();
  if (m_lDisplay) GMdispFree(m_lDisplay);
  m_lDisplay = 0;
}

void CGMilBitmap::Free() {
  // Image first: RemoveFromDisplay needs both identifiers, so the display must still exist for the
  // image to be deselected.
  FreeImage();
  FreeDisplay();
}
