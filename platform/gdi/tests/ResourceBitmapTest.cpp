// Bitmap resources made from .bmp files: the 14-byte file header leaves the bitmap's own
// headers unaligned, and they must still load (a finding of the sanitizer builds).
#include <gdi/gdi.h>
#include <win32/resources.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A 3 x 2, 24-bit .bmp file: bottom row blue, top row red.
std::vector<unsigned char> BmpFile() {
  const unsigned char header[54] = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                                    40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0,
                                    0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<unsigned char> file(header, header + 54);
  const unsigned char rows[2][12] = {{255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0}, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}};
  for (const auto& row : rows) file.insert(file.end(), row, row + 12);
  return file;
}

}  // namespace

TEST(ResourceBitmap, LoadsABmpFileResource) {
  static const std::vector<unsigned char> file = BmpFile();
  // Stored 16-byte aligned, as embedded resources are; its info header then sits at 14.
  alignas(16) static unsigned char stored[128];
  std::memcpy(stored, file.data(), file.size());
  win32res::Register("", "2", "4711", stored, static_cast<unsigned long>(file.size()));
  HBITMAP bitmap = LoadBitmap(GetModuleHandleA(nullptr), MAKEINTRESOURCE(4711));
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  ASSERT_NE(GetObject(bitmap, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}
