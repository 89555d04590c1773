#include "CAR_Internal.h"

#include <foundation/GColor.h>
#include <gdi/gdi.h>
#include <mfc/CDC.h>

namespace car {

GE_Color NamedColor(const char* name) {
  GE_Color colour(static_cast<unsigned int>(FWK::GAppColor::Get(FWK::GAppColor::Add(name))));
  colour.CalcGrayscale();
  return colour;
}

void DrawTransparentArea(CDC* dc, int bits, int width, int height, int x, int y, const short* runs, int count,
                         unsigned long colour, unsigned char alpha) {
  if (dc == nullptr || dc->GetSafeHdc() == nullptr || width <= 0 || height <= 0) return;
  if (bits != 24 && bits != 32) bits = 24;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bits);
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc->GetSafeHdc(), &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bitmap == nullptr) return;
  HDC memory = CreateCompatibleDC(dc->GetSafeHdc());
  if (memory == nullptr) {
    DeleteObject(bitmap);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, dc->GetSafeHdc(), x, y, SRCCOPY);
  HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(colour));
  HGDIOBJ oldPen = SelectObject(memory, pen);
  for (int i = 0; runs != nullptr && i < count; ++i) {
    const short* r = runs + 3 * i;
    MoveToEx(memory, r[0], r[1], nullptr);
    LineTo(memory, r[0] + r[2], r[1]);
  }
  SelectObject(memory, oldPen);
  DeleteObject(pen);
  BLENDFUNCTION blend{};
  blend.BlendOp = AC_SRC_OVER;
  blend.SourceConstantAlpha = alpha;
  AlphaBlend(dc->GetSafeHdc(), x, y, width, height, memory, 0, 0, width, height, blend);
  SelectObject(memory, oldBitmap);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

}  // namespace car
