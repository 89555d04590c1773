// Colour-keyed blits of the output bitmap and icons, and translucent spans and rectangles
// blended through the alpha-blending library loaded at run time.
#include <imagebank/CGBitmap.h>
#include <imagebank/CGIconBitmap.h>

#include <gdi/gdi.h>
#include <mfc/CDC.h>
#include <win32/libraries.h>

#include "GreyPalette.h"

#include <mutex>
#include <vector>

std::atomic<HMODULE> CGBitmap::g_hMsimg32{nullptr};
std::atomic<KxAlphaBlendProc> CGBitmap::g_fnAlphaBlend{nullptr};

namespace {

std::mutex& ResourceMutex() {
  static std::mutex m;
  return m;
}

// Draws a prepared image and mask onto dc: the mask's 0 pixels blacken the target (AND
// with white background, black text), then the image is ORed in; its black transparent
// pixels leave the target as it was.
void DrawKeyed(HDC dc, int x, int y, int width, int height, HDC image, HDC mask) {
  const COLORREF background = SetBkColor(dc, RGB(255, 255, 255));
  const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
  BitBlt(dc, x, y, width, height, mask, 0, 0, SRCAND);
  BitBlt(dc, x, y, width, height, image, 0, 0, SRCPAINT);
  SetBkColor(dc, background);
  SetTextColor(dc, text);
}

// The private bitmaps of the two translucent drawings: made on first use, kept to the end
// of the process (drawing happens on the user-interface thread).
CGBitmap& AreaBitmap() {
  static CGBitmap* b = new CGBitmap;
  return *b;
}
CGBitmap& RectBitmap() {
  static CGBitmap* b = new CGBitmap;
  return *b;
}

}  // namespace

void CGBitmap::TransparentBlt(int x, int y, int width, int height, HBITMAP source, int srcX, int srcY,
                              unsigned long transparent, HPALETTE palette) {
  if (!m_hDC || !source || width <= 0 || height <= 0) return;
  HDC sourceDC = CreateCompatibleDC(m_hDC), colourDC = CreateCompatibleDC(m_hDC), maskDC = CreateCompatibleDC(m_hDC);
  HBITMAP colour = CreateCompatibleBitmap(m_hDC, width, height);
  // The mask is kept for later calls; a larger blit makes a new one (the old one would
  // cover only its own size).
  if (m_hMask && (width > m_nMaskWidth || height > m_nMaskHeight)) {
    DeleteObject(m_hMask);
    m_hMask = nullptr;
  }
  if (!m_hMask) {
    m_hMask = CreateBitmap(width, height, 1, 1, nullptr);
    m_nMaskWidth = m_hMask ? width : 0;
    m_nMaskHeight = m_hMask ? height : 0;
  }
  HGDIOBJ oldSource = nullptr, oldColour = nullptr, oldMask = nullptr;
  if (sourceDC && colourDC && maskDC && colour && m_hMask) {
    oldSource = SelectObject(sourceDC, source);
    oldColour = SelectObject(colourDC, colour);
    oldMask = SelectObject(maskDC, m_hMask);
  }
  if (oldSource && oldColour && oldMask) {
    // Grey palette rule: a grey palette for an 8-bit picture, else the given one, on a
    // palette device only.
    HPALETTE grey = m_nDepth == 8 ? CreateGreyPalette() : nullptr;
    const HPALETTE use = grey ? grey : palette;
    HPALETTE previousTarget = nullptr, previousColour = nullptr;
    if (use && (GetDeviceCaps(m_hDC, RASTERCAPS) & RC_PALETTE)) {
      previousTarget = SelectPalette(m_hDC, use, FALSE);
      RealizePalette(m_hDC);
      previousColour = SelectPalette(colourDC, use, FALSE);
    }
    BitBlt(colourDC, 0, 0, width, height, sourceDC, srcX, srcY, SRCCOPY);
    SetBkColor(colourDC, static_cast<COLORREF>(transparent));
    BitBlt(maskDC, 0, 0, width, height, colourDC, 0, 0, SRCCOPY);
    SetBkColor(colourDC, RGB(0, 0, 0));
    SetTextColor(colourDC, RGB(255, 255, 255));
    BitBlt(colourDC, 0, 0, width, height, maskDC, 0, 0, SRCAND);
    DrawKeyed(m_hDC, x, y, width, height, colourDC, maskDC);
    if (previousTarget) SelectPalette(m_hDC, previousTarget, FALSE);
    if (previousColour) SelectPalette(colourDC, previousColour, FALSE);
    if (grey) DeleteObject(grey);
  }
  if (oldSource) SelectObject(sourceDC, oldSource);
  if (oldColour) SelectObject(colourDC, oldColour);
  if (oldMask) SelectObject(maskDC, oldMask);
  for (HDC dc : {sourceDC, colourDC, maskDC})
    if (dc) DeleteDC(dc);
  if (colour) DeleteObject(colour);
}

void CGBitmap::TransparentBlt(CDC* dc, CGIconBitmap& icon, int x, int y) {
  if (!dc || !dc->GetSafeHdc() || !icon.IsInit() || !icon.GetImageDC() || !icon.GetMaskDC()) return;
  DrawKeyed(dc->GetSafeHdc(), x, y, icon.GetWidth(), icon.GetHeight(), icon.GetImageDC()->GetSafeHdc(),
            icon.GetMaskDC()->GetSafeHdc());
}

void CGBitmap::TransparentBlt(CGIconBitmap& icon, int x, int y) {
  if (!m_hDC) return;
  CDC own;
  own.Attach(m_hDC);
  if (!icon.IsInit()) icon.InitIcon(&own);
  TransparentBlt(&own, icon, x, y);
  own.Detach();
}

void CGBitmap::DrawTransparentArea(CDC* dc, int depth, int width, int height, int x, int y, short* spans,
                                   int spanCount, unsigned long colour, unsigned char alpha) {
  if (!dc || !dc->GetSafeHdc()) return;
  CGBitmap& area = AreaBitmap();
  if (!area.SetSize(width, height, depth, false, 0, 0)) return;
  const KxAlphaBlendProc blend = g_fnAlphaBlend.load();
  if (!blend) return;
  const HDC memory = area.GetDC();
  BitBlt(memory, 0, 0, width, height, dc->GetSafeHdc(), x, y, SRCCOPY);
  HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(colour));
  HGDIOBJ previous = SelectObject(memory, pen);
  for (int i = 0; spans && i < spanCount; ++i) {
    const short* s = spans + 3 * i;
    MoveToEx(memory, s[0], s[1], nullptr);
    LineTo(memory, s[0] + s[2], s[1]);
  }
  SelectObject(memory, previous);
  DeleteObject(pen);
  blend(dc->GetSafeHdc(), x, y, width, height, memory, 0, 0, width, height, BLENDFUNCTION{AC_SRC_OVER, 0, alpha, 0});
}

void CGBitmap::DrawTransparentRect(CDC* dc, [[maybe_unused]] int unused, int width, int height, int x, int y,
                                   unsigned long colour, unsigned char alpha) {
  if (!dc || !dc->GetSafeHdc()) return;
  const KxAlphaBlendProc blend = g_fnAlphaBlend.load();
  if (!blend) return;
  CGBitmap& rect = RectBitmap();
  if (!rect.SetSize(width, height, 24, false, 0, 0)) return;
  const HDC memory = rect.GetDC();
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(colour));
  HGDIOBJ previous = SelectObject(memory, brush);
  Rectangle(memory, 0, 0, width, height);
  SelectObject(memory, previous);
  DeleteObject(brush);
  blend(dc->GetSafeHdc(), x, y, width, height, memory, 0, 0, width, height, BLENDFUNCTION{AC_SRC_OVER, 0, alpha, 0});
}

bool CGBitmap::AllocResources() {
  std::lock_guard<std::mutex> lock(ResourceMutex());
  if (g_hMsimg32.load() && g_fnAlphaBlend.load()) return true;
  HMODULE library = LoadLibraryA("msimg32.dll");
  if (!library) return false;
  auto entry = reinterpret_cast<KxAlphaBlendProc>(GetProcAddress(library, "AlphaBlend"));
  if (!entry) {
    FreeLibrary(library);
    return false;
  }
  g_hMsimg32 = library;
  g_fnAlphaBlend = entry;
  return true;
}

void CGBitmap::FreeResources() {
  std::lock_guard<std::mutex> lock(ResourceMutex());
  g_fnAlphaBlend = nullptr;
  if (HMODULE library = g_hMsimg32.exchange(nullptr)) FreeLibrary(library);
}
