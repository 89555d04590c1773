// Cursors and icons: a program cursor from the module's resources with its hot spot,
// drawn through the drawing layer with its AND mask and XOR image, and the standard ones.
#include "UserInternal.h"

#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

TEST(Cursors, ProgramCursorFromResourcesKeepsItsHotSpotAndMasks) {
  kxtest::NoCursorSet noCursor;  // another case may have left one set
  HMODULE module = GetModuleHandleA("platform_user_tests");
  HCURSOR c = LoadCursorA(module, MAKEINTRESOURCE(306));
  ASSERT_TRUE(c);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(c), &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 5u);
  EXPECT_EQ(info.yHotspot, 7u);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  // Drawn on a known background: opaque pixels replace it, inverting pixels invert it,
  // the rest leaves it.
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 40, -40, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  HBRUSH bg = CreateSolidBrush(RGB(0x40, 0x80, 0xC0));
  RECT all{0, 0, 40, 40};
  FillRect(dc, &all, bg);
  ASSERT_TRUE(DrawIconEx(dc, 2, 3, reinterpret_cast<HICON>(c), 0, 0, 0, nullptr, DI_NORMAL));
  SelectObject(dc, old);
  const auto px = kxtest::BitmapPixels(bmp);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 40 + x]; };
  EXPECT_EQ(at(2 + 5, 3 + 8), 0xFF0000u);       // the red block
  EXPECT_EQ(at(2 + 21, 3 + 21), 0xBF7F3Fu);     // inverted background
  EXPECT_EQ(at(2 + 0, 3 + 0), 0x4080C0u);       // transparent
  EXPECT_EQ(at(1, 1), 0x4080C0u);               // outside the cursor
  DeleteDC(dc);
  DeleteObject(bmp);
  DeleteObject(bg);
  EXPECT_EQ(SetCursor(c), nullptr);
  EXPECT_EQ(GetCursor(), c);
  EXPECT_EQ(SetCursor(LoadCursorA(nullptr, IDC_ARROW)), c);
  // Missing resources and bad files fail cleanly.
  EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCE(9999)), nullptr);
  EXPECT_EQ(LoadCursorFromFileA("/nonexistent/file.cur"), nullptr);
  const std::string path = std::string(KX_SOURCE_DIR) + "/platform/user/tests/data/probe.cur";
  HCURSOR fromFile = LoadCursorFromFileA(path.c_str());
  ASSERT_TRUE(fromFile);
  EXPECT_TRUE(DestroyCursor(fromFile));
  EXPECT_FALSE(DestroyCursor(fromFile));
}

TEST(Cursors, StandardCursorsAndIconsAreSharedAndDrawable) {
  EXPECT_EQ(LoadCursorA(nullptr, IDC_WAIT), LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_NE(LoadCursorA(nullptr, IDC_WAIT), LoadCursorA(nullptr, IDC_ARROW));
  HICON icon = LoadIconA(nullptr, IDI_QUESTION);
  ASSERT_TRUE(icon);
  EXPECT_TRUE(DestroyIcon(icon));  // shared: stays usable
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_TRUE(info.fIcon);
  BITMAP bm{};
  GetObject(info.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, GetSystemMetrics(SM_CXICON));
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  KxBeginWaitCursor();
  KxBeginWaitCursor();
  KxEndWaitCursor();
  KxEndWaitCursor();
}
