// Icon bitmaps drawn with a colour key, the colour-keyed blit of the output bitmap, and the
// translucent spans and rectangles blended through the alpha-blending library.
#include <imagebank/CGBitmap.h>
#include <imagebank/CGIconBitmap.h>

#include <gdi/gdi.h>
#include <mfc/CDC.h>
#include <win32/resources.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// RegisterIcon spells this number again as the text "1600", so the two have to change together or
// the tests would look for an icon that was not registered.
constexpr int kIconId = 1600;
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

// The icon's picture, top row first: '.' black (transparent), 'r' red, 'b' blue.
const char* const kIconRows[] = {"r..b", ".rb.", "bbrr"};
// These have to match the strings above, three rows of four characters, because the loops index
// the strings with them and check nothing.
constexpr int kIconW = 4, kIconH = 3;

// Any character other than 'r' and 'b' becomes black, the colour that the icon tests expect to be
// left out of the drawing.
COLORREF IconColour(char c) { return c == 'r' ? kRed : c == 'b' ? kBlue : RGB(0, 0, 0); }

// A 24-bit .bmp file of the icon, registered once as bitmap resource kIconId of the program.
void RegisterIcon() {
  // Both statics are built on the first call only, although the fixture calls this before each
  // test. The byte vector then lives until the program ends, so the pointer given to Register
  // stays valid.
  static const std::vector<unsigned char> file = [] {
    // Bitmap rows are padded to a multiple of 4 bytes. Here 4 pixels take 12 bytes and need no
    // padding; a width of 5 would take 15 bytes and a stride of 16.
    const int stride = (kIconW * 3 + 3) / 4 * 4;
    // The file header takes 14 bytes, the info header 40 and the pixels 12 * 3 = 36, 90 in all.
    // Starting from zeros leaves the unset fields at 0, which for the compression field means
    // plain pixels.
    std::vector<unsigned char> f(14 + 40 + static_cast<size_t>(stride) * kIconH, 0);
    auto put32 = [&](size_t at, uint32_t v) {
      // Header fields are stored low byte first, so 54 is written as 54, 0, 0, 0 whatever the byte
      // order of the machine.
      for (int i = 0; i < 4; ++i) f[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, kIconW);
    put32(22, kIconH);
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < kIconH; ++y)
      for (int x = 0; x < kIconW; ++x) {
        const COLORREF c = IconColour(kIconRows[y][x]);
        // A positive height in the header means that the bottom row is stored first. Picture row 0
        // therefore goes to stored row 2, at offset 54 + 2 * 12 = 78. The three bytes of a pixel
        // follow as blue, green, red.
        unsigned char* p = &f[54 + static_cast<size_t>(kIconH - 1 - y) * stride + x * 3];
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
      }
    return f;
  }();
  static const bool registered = [] {
    win32res::Register("", "2", "1600", file.data(), static_cast<unsigned long>(file.size()));
    return true;
  }();
  (void)registered;
}

// A 24-bit output bitmap filled with one colour, or with a colour per pixel.
void Paint(CGBitmap& b, COLORREF (*colour)(int x, int y)) {
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x) SetPixel(b.GetDC(), x, y, colour(x, y));
}
// The colour depends on the position, so a pixel copied from the wrong place shows up as a
// difference. The largest target here is 20 x 12, where the values reach 190 and 220 and still fit
// in a byte.
COLORREF Pattern(int x, int y) { return RGB(10 * x, 20 * y, 100); }

// A 24-bit or 8-bit grey DIB section selected in no context (a bitmap sits in one context
// at a time), painted through a context of its own first.
HBITMAP SourceBitmap(int width, int height, int bits, COLORREF (*colour)(int x, int y)) {
  // One buffer serves both depths: it has room for the 256 colours an 8-bit bitmap needs, and a
  // 24-bit one does not use the table. The zero fill also sets the compression field to plain
  // pixels.
  std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(bits);
  auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
  // Entry i is grey level i, so a grey painted into the 8-bit bitmap keeps its exact value.
  for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  void* pixels = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &pixels, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetPixel(dc, x, y, colour(x, y));
  // The bitmap has to be out of the context before the context is deleted, so that the caller can
  // select it elsewhere. The caller owns the returned handle and releases it with DeleteObject.
  SelectObject(dc, old);
  DeleteDC(dc);
  return b;
}

// Loads the icon resource and the blending library before each test. There is no TearDown: the
// library stays loaded from one test to the next, and repeating AllocResources keeps what is
// there.
class Transparent : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterIcon();
    ASSERT_TRUE(CGBitmap::AllocResources());
  }
};

TEST_F(Transparent, IconKeepsTheTargetUnderItsBlackPixels) {
  // White shows whether black icon pixels were drawn; the pattern shows that the pixels left alone
  // are the target's own. The plus sign turns the lambda into a function pointer, so that both
  // list items have the same type.
  for (COLORREF (*background)(int, int) : {+[](int, int) { return kWhite; }, &Pattern}) {
    CGBitmap target;
    ASSERT_TRUE(target.SetSize(10, 8, 24, false, 0, 0));
    Paint(target, background);
    CGIconBitmap icon(kIconId);
    CDC dc;
    dc.Attach(target.GetDC());
    icon.InitIcon(&dc);
    ASSERT_TRUE(icon.IsInit());
    EXPECT_EQ(icon.GetWidth(), kIconW);
    EXPECT_EQ(icon.GetHeight(), kIconH);
    CGBitmap::TransparentBlt(&dc, icon, 3, 2);
    // A CDC deletes the context it still holds when it is destroyed. Detaching gives the context
    // back to the bitmap, which is read through it below.
    dc.Detach();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= 3 && x < 3 + kIconW && y >= 2 && y < 2 + kIconH;
        // Outside the icon the character counts as transparent, so one rule checks the
        // surroundings too. With the icon at (3, 2), pixel (6, 2) is character 3 of row 0, 'b',
        // and must be blue.
        const char c = inside ? kIconRows[y - 2][x - 3] : '.';
        const COLORREF want = c == '.' ? background(x, y) : IconColour(c);
        EXPECT_EQ(GetPixel(target.GetDC(), x, y), want) << x << "," << y;
      }
  }
}

TEST_F(Transparent, VirtualFormInitialisesTheIconAndTheStaticFormNeedsIt) {
  CGBitmap target;
  ASSERT_TRUE(target.SetSize(6, 5, 24, false, 0, 0));
  Paint(target, +[](int, int) { return kWhite; });
  CGIconBitmap fresh(kIconId);
  CDC dc;
  dc.Attach(target.GetDC());
  // The static form has to be tried before the member form, which leaves the icon initialised and
  // would hide that the static one does not prepare it.
  CGBitmap::TransparentBlt(&dc, fresh, 0, 0);
  dc.Detach();
  EXPECT_FALSE(fresh.IsInit());
  EXPECT_EQ(GetPixel(target.GetDC(), 0, 0), kWhite) << "an icon not initialised draws nothing";

  // The icon's top row "r..b" lands on x 1 to 4 of row 1, hence red at 1, the white background at
  // 2 and blue at 4.
  target.TransparentBlt(fresh, 1, 1);
  EXPECT_TRUE(fresh.IsInit());
  EXPECT_EQ(GetPixel(target.GetDC(), 1, 1), kRed);
  EXPECT_EQ(GetPixel(target.GetDC(), 2, 1), kWhite);
  EXPECT_EQ(GetPixel(target.GetDC(), 4, 1), kBlue);
  EXPECT_EQ(GetPixel(target.GetDC(), 0, 0), kWhite);
}

TEST_F(Transparent, IconPreparationRefusesWhatItCannotUse) {
  CGIconBitmap icon(kIconId);
  EXPECT_FALSE(icon.Init(4, 3, nullptr, 0, nullptr, nullptr, false)) << "no device context";
  // A pen is a valid GDI handle of another kind, so this goes beyond the null check and tests the
  // type of the handle.
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_FALSE(icon.Init(4, 3, nullptr, 0, reinterpret_cast<HDC>(pen), nullptr, false)) << "not a context";
  DeleteObject(pen);
  icon.InitIcon(nullptr);
  EXPECT_FALSE(icon.IsInit());
  CGBitmap target;
  ASSERT_TRUE(target.SetSize(4, 4, 24, false, 0, 0));
  CDC dc;
  dc.Attach(target.GetDC());
  CGIconBitmap none(0), missing(4242);
  none.InitIcon(&dc);
  missing.InitIcon(&dc);
  dc.Detach();
  EXPECT_FALSE(none.IsInit());
  EXPECT_FALSE(missing.IsInit());
  FWK::GIcon picture;
  missing.GetGIcon(picture);
  EXPECT_EQ(picture.GetBuffer(), nullptr);
  // InitIcon has failed for this icon, yet its picture is still expected: GetGIcon works from the
  // resource and does not depend on a prepared icon.
  icon.GetGIcon(picture);
  EXPECT_EQ(picture.GetWidth(), static_cast<unsigned>(kIconW));
  EXPECT_EQ(picture.GetTransparentColor(), 0u);
}

// Init with another key colour: the key's pixels are left out, black ones drawn.
TEST_F(Transparent, AnyKeyColour) {
  HBITMAP source = SourceBitmap(3, 1, 24, +[](int x, int) { return x == 0 ? kRed : x == 1 ? RGB(0, 0, 0) : kBlue; });
  CGBitmap target;
  ASSERT_TRUE(target.SetSize(3, 1, 24, false, 0, 0));
  Paint(target, +[](int, int) { return kWhite; });
  CGIconBitmap icon(0);
  ASSERT_TRUE(icon.Init(3, 1, source, kRed, target.GetDC(), nullptr, false));
  // The source goes away before the icon is drawn, so Init must have taken all it needs from it.
  DeleteObject(source);
  CDC dc;
  dc.Attach(target.GetDC());
  CGBitmap::TransparentBlt(&dc, icon, 0, 0);
  dc.Detach();
  EXPECT_EQ(GetPixel(target.GetDC(), 0, 0), kWhite);
  EXPECT_EQ(GetPixel(target.GetDC(), 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(target.GetDC(), 2, 0), kBlue);
}

TEST_F(Transparent, BitmapBlitLeavesOutTheKeyColour) {
  constexpr COLORREF kKey = RGB(255, 0, 255);
  // A chequerboard: pixels with an odd x + y hold the key. The others have blue 7 where the key
  // has 255, so they can't match it by accident.
  const auto sourceColour = +[](int x, int y) { return (x + y) % 2 ? kKey : RGB(30 * x, 40 * y, 7); };
  HBITMAP source = SourceBitmap(6, 5, 24, sourceColour);
  CGBitmap target;
  ASSERT_TRUE(target.SetSize(9, 8, 24, false, 0, 0));
  Paint(target, &Pattern);
  target.TransparentBlt(2, 3, 3, 2, source, 1, 1, kKey, nullptr);
  // A larger second blit needs a larger mask than the first one made.
  target.TransparentBlt(0, 0, 6, 5, source, 0, 0, kKey, nullptr);
  DeleteObject(source);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 9; ++x) {
      // The expected colour is built in the order of the two blits. Pixel (3, 4) gets source (2,
      // 2), RGB(60, 80, 7), from the first; the second has the key there, at source (3, 4), and
      // must leave that colour standing.
      COLORREF want = Pattern(x, y);
      if (x >= 2 && x < 5 && y >= 3 && y < 5 && sourceColour(x - 1, y - 2) != kKey) want = sourceColour(x - 1, y - 2);
      if (x < 6 && y < 5 && sourceColour(x, y) != kKey) want = sourceColour(x, y);
      EXPECT_EQ(GetPixel(target.GetDC(), x, y), want) << x << "," << y;
    }
}

TEST_F(Transparent, BitmapBlitOntoAGreyPicture) {
  // 0 is the key.
  HBITMAP source = SourceBitmap(4, 1, 8, +[](int x, int) { return x == 0 ? RGB(10, 10, 10) : x == 2 ? RGB(200, 200, 200) : RGB(0, 0, 0); });
  CGBitmap target;
  ASSERT_TRUE(target.SetSize(4, 1, 8, false, 0, 0));
  for (int x = 0; x < 4; ++x) SetPixel(target.GetDC(), x, 0, RGB(77, 77, 77));
  target.TransparentBlt(0, 0, 4, 1, source, 0, 0, RGB(0, 0, 0), nullptr);
  DeleteObject(source);
  const unsigned char want[4] = {10, 77, 200, 77};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(target.GetDC(), x, 0), RGB(want[x], want[x], want[x])) << x;
}

// Source over destination with constant alpha, as the drawing layer rounds it.
unsigned char Over(int s, int d, int a) { return static_cast<unsigned char>((s * a + d * (255 - a) + 127) / 255); }

TEST_F(Transparent, AreaSpansArePaintedThenBlended) {
  // A span is its first x, its row and its length. With the area at (5, 4) this one covers x 7 to
  // 10 of row 7 in the view.
  short span[3] = {2, 3, 4};
  for (int alpha : {255, 96}) {
    CGBitmap view;
    ASSERT_TRUE(view.SetSize(20, 12, 24, false, 0, 0));
    Paint(view, &Pattern);
    CDC dc;
    dc.Attach(view.GetDC());
    CGBitmap::DrawTransparentArea(&dc, 24, 10, 6, 5, 4, span, 1, kRed, static_cast<unsigned char>(alpha));
    dc.Detach();
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) {
        const COLORREF under = Pattern(x, y);
        // At alpha 96 pixel (7, 7), RGB(70, 140, 100) underneath, becomes RGB(140, 87, 62).
        COLORREF want = under;
        // Pixels 2 to 5 of row 3 of the area at (5, 4).
        if (y == 4 + 3 && x >= 5 + 2 && x <= 5 + 5)
          want = RGB(Over(255, GetRValue(under), alpha), Over(0, GetGValue(under), alpha),
                     Over(0, GetBValue(under), alpha));
        EXPECT_EQ(GetPixel(view.GetDC(), x, y), want) << "alpha " << alpha << " at " << x << "," << y;
      }
  }
}

TEST_F(Transparent, RectangleIsFilledFramedAndBlended) {
  CGBitmap view;
  ASSERT_TRUE(view.SetSize(12, 10, 24, false, 0, 0));
  Paint(view, +[](int, int) { return kWhite; });
  CDC dc;
  dc.Attach(view.GetDC());
  CGBitmap::DrawTransparentRect(&dc, 0, 5, 4, 3, 2, kBlue, 255);
  dc.Detach();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 3 && x < 8 && y >= 2 && y < 6;
      // The rectangle is 5 x 4 at (3, 2). Its one-pixel black frame lies inside that size and
      // leaves a blue interior of 3 x 2, x 4 to 6 and y 3 to 4.
      const bool frame = inside && (x == 3 || x == 7 || y == 2 || y == 5);
      const COLORREF want = !inside ? kWhite : frame ? RGB(0, 0, 0) : kBlue;
      EXPECT_EQ(GetPixel(view.GetDC(), x, y), want) << x << "," << y;
    }
  // The opaque rectangle is painted over first, since the blend depends on what lies underneath.
  Paint(view, +[](int, int) { return kWhite; });
  dc.Attach(view.GetDC());
  CGBitmap::DrawTransparentRect(&dc, 0, 5, 4, 3, 2, kBlue, 128);
  dc.Detach();
  EXPECT_EQ(GetPixel(view.GetDC(), 5, 3), RGB(Over(0, 255, 128), Over(0, 255, 128), 255));
}

TEST_F(Transparent, WithoutTheLibraryTheTranslucentDrawingsDoNothing) {
  EXPECT_NE(CGBitmap::GetMsimg32(), nullptr);
  EXPECT_NE(CGBitmap::GetAlphaBlend(), nullptr);
  EXPECT_TRUE(CGBitmap::AllocResources()) << "a second call keeps the loaded library";
  CGBitmap::FreeResources();
  EXPECT_EQ(CGBitmap::GetMsimg32(), nullptr);
  EXPECT_EQ(CGBitmap::GetAlphaBlend(), nullptr);
  CGBitmap::FreeResources();  // twice is harmless
  CGBitmap view;
  ASSERT_TRUE(view.SetSize(8, 8, 24, false, 0, 0));
  Paint(view, &Pattern);
  short span[3] = {0, 0, 8};
  CDC dc;
  dc.Attach(view.GetDC());
  // Full opacity would turn the whole first row red if anything were drawn, so an unchanged
  // pattern shows that the call did nothing.
  CGBitmap::DrawTransparentArea(&dc, 24, 8, 8, 0, 0, span, 1, kRed, 255);
  CGBitmap::DrawTransparentRect(&dc, 0, 8, 8, 0, 0, kRed, 255);
  CGBitmap::DrawTransparentArea(nullptr, 24, 8, 8, 0, 0, span, 1, kRed, 255);
  dc.Detach();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(view.GetDC(), x, y), Pattern(x, y));
  // Leaves the library loaded, as the test found it.
  EXPECT_TRUE(CGBitmap::AllocResources());
}

}  // namespace
