// The raster buffer: storage and views, line geometry, fills, drawing, blends, colour
// transforms, turns and conversions.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <random>
#include <vector>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>

namespace {

// The geometry is set before Allocate because the block is sized from it. With lineBytes 0 the row
// length follows from width and depth. Tests that look at unwritten pixels clear the buffer first.
TI_Raster Make(int w, int h, int bpp, bool inter = true, int lineBytes = 0) {
  TI_Raster r;
  r.width = w;
  r.height = h;
  r.bitsPerPixel = bpp;
  r.interleaved = inter;
  r.lineBytes = lineBytes;
  r.Allocate();
  return r;
}

// Rounds the depth up to whole bytes, so 24 bits step by 3. That fits interleaved pixels only:
// planar 24-bit rows hold one byte per pixel, and those tests go through GetPlane.
unsigned char* Px(TI_Raster& r, int x, int y) {
  return static_cast<unsigned char*>(r.data) + y * r.GetLineBytes() + x * ((r.bitsPerPixel + 7) / 8);
}

// Also fills any row padding, so later comparisons must look at pixel bytes only.
void FillRandom(TI_Raster& r, std::mt19937& rng) {
  unsigned char* d = static_cast<unsigned char*>(r.data);
  for (int i = 0; i < r.GetSize(); ++i) d[i] = static_cast<unsigned char>(rng());
}

}  // namespace

TEST(TI_Raster, DefaultIsEmpty) {
  TI_Raster r;
  EXPECT_EQ(r.data, nullptr);
  EXPECT_FALSE(r.isSigned);
  EXPECT_FALSE(r.interleaved);
  EXPECT_FALSE(r.ownsData);
  EXPECT_EQ(r.width, 0);
}

TEST(TI_Raster, CopiesAreViews) {
  TI_Raster owner = Make(8, 4, 8);
  ASSERT_TRUE(owner.ownsData);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(owner.data) % 16, 0u);
  std::memset(owner.data, 7, owner.GetSize());
  {
    // A view has no block of its own to release. Both copies are destroyed at the end of this
    // scope, and the owner's pixels must still be readable after it.
    TI_Raster view(owner);
    EXPECT_FALSE(view.ownsData);
    EXPECT_EQ(view.data, owner.data);
    EXPECT_EQ(view.rawBlock, nullptr);
    TI_Raster assigned;
    assigned = owner;
    EXPECT_FALSE(assigned.ownsData);
  }
  EXPECT_EQ(*Px(owner, 7, 3), 7);
  owner.Free();
  EXPECT_EQ(owner.data, nullptr);
  EXPECT_FALSE(owner.ownsData);
}

TEST(TI_Raster, LineBytes) {
  // One-bit rows are made of 32-bit words, so 33 pixels take two words or 8 bytes. A planar 24-bit
  // row counts one plane, 33 bytes, against 99 when interleaved. A depth without a row length
  // gives -1.
  struct Case {
    int bpp;
    bool inter;
    int width;
    int expect;
  } cases[] = {{1, false, 33, 8}, {8, false, 33, 33}, {16, false, 33, 66}, {24, false, 33, 33},
               {24, true, 33, 99}, {32, true, 33, 132}, {4, false, 33, -1}};
  for (const Case& c : cases) {
    TI_Raster r;
    r.bitsPerPixel = c.bpp;
    r.interleaved = c.inter;
    r.width = c.width;
    r.height = 2;
    EXPECT_EQ(r.GetLineBytes(), c.expect) << c.bpp;
  }
  TI_Raster r;
  r.bitsPerPixel = 24;
  r.interleaved = true;
  r.width = 5;
  r.height = 3;
  // 5 pixels × 3 bytes = 15, rounded up to 16, which leaves one byte of padding.
  r.RoundWidth();
  EXPECT_EQ(r.lineBytes, 16);
  EXPECT_EQ(r.GetPadding(), 1);
  EXPECT_EQ(r.GetSize(), 48);
  EXPECT_EQ(r.GetLastLineByteOffset(), 32);
  // This offset counts pixels without padding, 2 rows × 5, while the one above counts bytes, 2 ×
  // 16.
  EXPECT_EQ(r.GetLastLineOffset(), 10);
  // The flag is static and switches rounding off for all rasters. It has to be reset at the end,
  // as other tests in the process rely on rounded rows.
  TI_Raster::s0CLIENT = true;
  r.lineBytes = 0;
  r.RoundWidth();
  EXPECT_EQ(r.lineBytes, 0);
  TI_Raster::s0CLIENT = false;
}

TEST(TI_Raster, ReallocateKeepsOrReplacesStorage) {
  TI_Raster r = Make(16, 16, 8);
  void* before = r.data;
  // 64 bytes fit into the existing 256, so the block and its address stay.
  r.Reallocate(8, 8);
  EXPECT_EQ(r.data, before);
  EXPECT_EQ(r.lineBytes, 8);
  r.Reallocate(20, 4);
  EXPECT_NE(r.data, nullptr);
  EXPECT_TRUE(r.ownsData);
  EXPECT_EQ(r.width, 20);
  EXPECT_EQ(r.lineBytes, 20);
  // Same size but rows rounded up to 4 bytes: the old block is too small and is replaced.
  TI_Raster t = Make(5, 40, 8);
  t.Reallocate(5, 40);
  EXPECT_EQ(t.lineBytes, 8);
  // Writes all 320 bytes, 120 more than the old 5 × 40 block held.
  std::memset(t.data, 1, t.GetSize());
}

TEST(TI_Raster, Equality) {
  TI_Raster a, b;
  a.width = b.width = 4;
  a.height = b.height = 4;
  a.bitsPerPixel = b.bitsPerPixel = 16;
  // Sign and data pointer do not take part in the comparison. Interleaving counts at 24 bits but
  // not at 16, and the background value counts too.
  a.isSigned = true;
  a.interleaved = true;
  int dummy;
  a.data = &dummy;
  EXPECT_TRUE(a == b);
  a.bitsPerPixel = b.bitsPerPixel = 24;
  EXPECT_TRUE(a != b);
  b.interleaved = true;
  EXPECT_TRUE(a == b);
  b.bgValue = 1;
  EXPECT_FALSE(a == b);
}

TEST(TI_Raster, PlanarStorageAndPlanes) {
  TI_Raster r = Make(5, 3, 24, false);
  EXPECT_EQ(r.GetLineBytes(), 5);
  TI_Rect all(0, 0, 5, 3);
  // The lowest colour byte goes to plane 0 and the highest to plane 2.
  r.FillRectangle(0x00112233, &all);
  TI_Raster p0 = r.GetPlane(0), p2 = r.GetPlane(2);
  EXPECT_EQ(p0.bitsPerPixel, 8);
  EXPECT_EQ(static_cast<unsigned char*>(p0.data)[14], 0x33);
  EXPECT_EQ(static_cast<unsigned char*>(r.GetPlane(1).data)[0], 0x22);
  EXPECT_EQ(static_cast<unsigned char*>(p2.data)[7], 0x11);
  // The planes taken earlier are views, so this fill shows through p0 and p2.
  r.SetBgValue(0x00010203, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(p0.data)[3], 0x03);
  EXPECT_EQ(static_cast<unsigned char*>(p2.data)[3], 0x01);
}

TEST(TI_Raster, SetBgValue) {
  TI_Raster r = Make(3, 2, 24);
  std::memset(r.data, 0, r.GetSize());
  r.SetBgValue(0x00505050, nullptr);
  for (int i = 0; i < r.GetSize(); ++i) EXPECT_EQ(static_cast<unsigned char*>(r.data)[i], 0x50);
  // An interleaved 24-bit raster is expected to ignore a value whose three bytes differ, so the
  // 0x50 of the grey fill remains. The planar raster in the test above accepts such a value.
  r.SetBgValue(0x00302010, nullptr);
  EXPECT_EQ(*Px(r, 1, 1), 0x50);
  TI_Raster q = Make(3, 2, 32);
  std::memset(q.data, 0x11, q.GetSize());
  // Only bits set in the mask are replaced: byte 3 becomes 0xAA and byte 0 keeps 0x11.
  uint32_t mask = 0xFF000000;
  q.SetBgValue(static_cast<int>(0xAABBCCDD), &mask);
  EXPECT_EQ(Px(q, 2, 1)[3], 0xAA);
  EXPECT_EQ(Px(q, 2, 1)[0], 0x11);
  q.SetBgValue(0x01020304, nullptr);
  EXPECT_EQ(Px(q, 0, 0)[0], 0x04);
  EXPECT_EQ(Px(q, 0, 0)[3], 0x01);
  TI_Raster s = Make(2, 2, 16);
  // The low byte is repeated in both halves of the 16-bit pixel, so 0x1234 is stored as 0x3434.
  s.SetBgValue(0x1234, nullptr);
  EXPECT_EQ(static_cast<uint16_t*>(s.data)[3], 0x3434);
}

TEST(TI_Raster, FillRectangleAndOutside) {
  TI_Raster r = Make(6, 5, 8);
  std::memset(r.data, 0, r.GetSize());
  // The rectangle is given as x, y, width and height, so it covers columns 1 to 3 and rows 1 to 2.
  TI_Rect in(1, 1, 3, 2);
  r.FillOutsideOfRectangle(&in, 9);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(*Px(r, x, y), in.PointInRect(x, y) ? 0 : 9) << x << "," << y;
  TI_Raster w = Make(4, 2, 16);
  TI_Rect two(1, 1, 2, 1);
  std::memset(w.data, 0, w.GetSize());
  // The value is cut to its low 16 bits. Index 5 is pixel (1, 1) of a row of four; index 4 is its
  // left neighbour, just outside the rectangle.
  w.FillRectangle(0xABCDEF, &two);
  EXPECT_EQ(static_cast<uint16_t*>(w.data)[5], 0xCDEF);
  EXPECT_EQ(static_cast<uint16_t*>(w.data)[4], 0);
  TI_Raster c = Make(2, 2, 24);
  c.FillRectangle(0x00112233, nullptr);
  EXPECT_EQ(Px(c, 1, 1)[0], 0x33);
  EXPECT_EQ(Px(c, 1, 1)[2], 0x11);
  TI_Raster q = Make(2, 2, 32);
  std::memset(q.data, 5, q.GetSize());
  // A 32-bit raster is expected to keep its old bytes here.
  q.FillRectangle(0xFFFFFFFF, nullptr);
  EXPECT_EQ(Px(q, 1, 1)[0], 5);
  // A whole 1-bit raster is its line bytes wide, not one byte per pixel.
  TI_Raster b = Make(40, 3, 1);
  b.FillRectangle(0xFF, nullptr);
  // 40 bits take two words a row, so word 5 is the last of the three rows.
  EXPECT_EQ(static_cast<uint32_t*>(b.data)[5], 0xFFFFFFFFu);
}

TEST(TI_Raster, DrawPointAndLine) {
  TI_Raster r = Make(8, 8, 8);
  std::memset(r.data, 0, r.GetSize());
  // A line with equal ends still draws its one point. Colour 1 makes the byte sum equal to the
  // number of pixels written.
  r.DrawLine(3, 7, 3, 7, 1);
  int count = 0;
  for (int i = 0; i < r.GetSize(); ++i) count += static_cast<unsigned char*>(r.data)[i];
  EXPECT_EQ(count, 1);
  EXPECT_EQ(*Px(r, 3, 7), 1);
  std::memset(r.data, 0, r.GetSize());
  // The part left of the raster is dropped point by point, leaving columns 0 to 2.
  r.DrawLine(-2, 0, 2, 0, 1);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(*Px(r, x, 0), x <= 2 ? 1 : 0) << x;
  // Without a test of x, column 8 would land on the first pixel of the next row and column -1 in
  // front of the buffer.
  r.DrawPoint(8, 0, 5);
  r.DrawPoint(-1, 0, 5);
  EXPECT_EQ(*Px(r, 7, 0), 0);
  std::memset(r.data, 0, r.GetSize());
  r.DrawLine(0, 0, 7, 7, 2);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(*Px(r, i, i), 2);
  TI_Raster c = Make(2, 2, 24);
  c.DrawPoint(1, 1, 0x00AABBCC);
  EXPECT_EQ(Px(c, 1, 1)[0], 0xCC);
  EXPECT_EQ(Px(c, 1, 1)[2], 0xAA);
  TI_Raster w = Make(3, 2, 16, false, 8);
  w.DrawPoint(1, 1, 0x12345);
  EXPECT_EQ(static_cast<uint16_t*>(w.data)[4], 0x2345);  // 16-bit points ignore line padding
}

TEST(TI_Raster, WriteOverBlends) {
  TI_Raster src = Make(1, 1, 32);
  TI_Raster dst = Make(2, 2, 32);
  std::memset(dst.data, 0, dst.GetSize());
  unsigned char* s = static_cast<unsigned char*>(src.data);
  s[0] = s[1] = s[2] = s[3] = 255;
  dst.WriteOver(&src, 1, 1);
  // Full alpha does not quite reach the source value: (256·0 + 255·(255 - 0)) >> 8 = 254. The
  // alpha byte is blended in the same way.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Px(dst, 1, 1)[k], 254);
  EXPECT_EQ(Px(dst, 0, 0)[0], 0);
  s[3] = 0;
  std::memset(dst.data, 77, dst.GetSize());
  dst.WriteOver(&src, 0, 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Px(dst, 0, 0)[k], 77);
  // Half alpha over 24 bits: (256·100 + 128·(200 - 100)) >> 8 = 150.
  s[0] = s[1] = s[2] = 200;
  s[3] = 128;
  TI_Raster d24 = Make(1, 1, 24);
  std::memset(d24.data, 100, 3);
  d24.WriteOver(&src, 0, 0);
  EXPECT_EQ(Px(d24, 0, 0)[1], 150);
  // Planar destinations are not written.
  TI_Raster planar = Make(1, 1, 24, false);
  planar.WriteOver(&src, 0, 0);
  TI_Raster c24 = Make(2, 1, 24);
  c24.FillRectangle(0x00030201, nullptr);
  TI_Raster big = Make(3, 2, 24);
  std::memset(big.data, 0, big.GetSize());
  // A 24-bit source has no alpha and is copied. Placed at (1, 1), its two pixels fill columns 1
  // and 2 of the last row.
  big.WriteOver(&c24, 1, 1);
  EXPECT_EQ(Px(big, 2, 1)[2], 3);
  EXPECT_EQ(Px(big, 0, 1)[0], 0);
}

TEST(TI_Raster, MaskOperations) {
  TI_BitVol bits(5, 3, 1);
  bits.SetBitOn(1, 1, 0);
  bits.SetBitOn(4, 2, 0);
  // The raster does not own its data, so bits has to outlive it.
  TI_Raster mask(&bits);
  EXPECT_EQ(mask.bitsPerPixel, 1);
  EXPECT_EQ(mask.width, 5);
  EXPECT_FALSE(mask.ownsData);

  TI_Raster u16 = Make(5, 3, 16);
  std::memset(u16.data, 0, u16.GetSize());
  // At 16 bits the colour is not used: marked pixels get 65534, or 32767 once the raster is
  // signed.
  u16.BinaryWriteOver(&mask, 0x123456);
  EXPECT_EQ(static_cast<uint16_t*>(u16.data)[1 * 5 + 1], 65534);
  EXPECT_EQ(static_cast<uint16_t*>(u16.data)[2 * 5 + 4], 65534);
  EXPECT_EQ(static_cast<uint16_t*>(u16.data)[0], 0);
  u16.isSigned = true;
  u16.BinaryWriteOver(&mask, 0);
  EXPECT_EQ(static_cast<uint16_t*>(u16.data)[6], 32767);

  TI_Raster g8 = Make(5, 3, 8);
  std::memset(g8.data, 0, g8.GetSize());
  g8.BinaryWriteOver(&mask, 0xFF0000);  // pure red: max(218·255 >> 10, 0.7·255) = 178
  EXPECT_EQ(*Px(g8, 1, 1), 178);
  TI_Raster c24 = Make(5, 3, 24);
  std::memset(c24.data, 0, c24.GetSize());
  // Here the high colour byte goes to byte 0, the reverse of FillRectangle and DrawPoint, which
  // put the low byte there.
  c24.BinaryWriteOver(&mask, 0x102030);
  EXPECT_EQ(Px(c24, 4, 2)[0], 0x10);
  EXPECT_EQ(Px(c24, 4, 2)[2], 0x30);

  TI_Raster s16 = Make(6, 4, 16);
  int16_t* v = static_cast<int16_t*>(s16.data);
  for (int i = 0; i < 24; ++i) v[i] = static_cast<int16_t>(i * 100 - 1000);
  int mn = 12345, mx = 12345;
  // With offset -1, bit (x, y) reads pixel (x + 1, y). The two bits therefore read indices 8 and
  // 17, which hold -200 and 700.
  EXPECT_TRUE(s16.GetBVValues(&bits, -1, 0, &mn, &mx));
  EXPECT_EQ(mn, (1 * 6 + 2) * 100 - 1000);
  EXPECT_EQ(mx, (2 * 6 + 5) * 100 - 1000);
  TI_BitVol empty(5, 3, 1);
  mn = mx = 12345;
  // With no bit set there is no range, so the call returns false and leaves both outputs as they
  // were.
  EXPECT_FALSE(s16.GetBVValues(&empty, 0, 0, &mn, &mx));
  EXPECT_EQ(mn, 12345);
  EXPECT_EQ(mx, 12345);
}

TEST(TI_Raster, ChannelGreyAndColourTransforms) {
  TI_Raster r = Make(2, 1, 32);
  unsigned char* p = static_cast<unsigned char*>(r.data);
  const unsigned char px[8] = {10, 20, 200, 255, 0, 0, 0, 100};
  std::memcpy(p, px, 8);
  // Channel 3 is scaled and truncated, 127.5 to 127; the colour bytes are left alone.
  r.AttenuateChannel(0.5f, 3);
  EXPECT_EQ(p[3], 127);
  EXPECT_EQ(p[7], 50);
  r.ToGreyscale();
  // r = 200, g = 20, b = 10: (43600 + 14640 + 740) >> 10 = 57 < 0.7·200 = 140.
  EXPECT_EQ(p[0], 140);
  EXPECT_EQ(p[2], 140);
  EXPECT_EQ(p[3], 127);

  std::memcpy(p, px, 8);
  // The matrix works on the bytes in storage order, x being byte 0: 10·2 + 1 = 21, 20·1 = 20,
  // 200·0.5 = 100. Alpha is passed through.
  TI_Mat m(2, 1, 0.5f);
  m.SetTranslation(1, 0, 0);
  r.ColorTranform(&m);
  EXPECT_EQ(p[0], 21);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 100);
  EXPECT_EQ(p[3], 255);
  EXPECT_EQ(p[4], 1);  // clamped below at 0.1 before truncation, then translated
  TI_Mat bright(4, 4, 4);
  std::memcpy(p, px, 8);
  r.ColorTranform(&bright);
  EXPECT_EQ(p[2], 255);  // 800 clamps to 255.9

  // The identity in HSV space reproduces the colour within the 255.1/255.99 scaling.
  std::mt19937 rng(9);
  TI_Raster h = Make(64, 1, 32);
  FillRandom(h, rng);
  // The transform works in place, so the input has to be saved for the comparison. Every fourth
  // byte is alpha and must match exactly.
  std::vector<unsigned char> before(static_cast<unsigned char*>(h.data), static_cast<unsigned char*>(h.data) + 256);
  TI_Mat id;
  h.ColorTranformInHSVSpace(&id);
  for (int i = 0; i < 256; ++i) {
    if (i % 4 == 3) {
      EXPECT_EQ(static_cast<unsigned char*>(h.data)[i], before[i]);
      continue;
    }
    EXPECT_NEAR(static_cast<unsigned char*>(h.data)[i], before[i], 1) << i;
  }
  // A hue turn of 120 degrees moves pure byte-0 colour to byte 1.
  TI_Raster one = Make(1, 1, 32);
  unsigned char* o = static_cast<unsigned char*>(one.data);
  o[0] = 255;
  o[1] = o[2] = 0;
  TI_Mat turn;
  // The x translation is the hue shift in degrees. Byte 1 may end at 254 because of the scaling on
  // the way back.
  turn.SetTranslation(120, 0, 0);
  one.ColorTranformInHSVSpace(&turn);
  EXPECT_EQ(o[0], 0);
  EXPECT_GE(o[1], 254);
  EXPECT_EQ(o[2], 0);
  // Black pixels are skipped.
  o[0] = o[1] = o[2] = 0;
  one.ColorTranformInHSVSpace(&turn);
  EXPECT_EQ(o[1], 0);
}

TEST(TI_Raster, Turn180) {
  // Rows are 4 bytes for 3 pixels, so the old pixel (2, 2) is byte 2·4 + 2 = 10. Reversing the
  // whole buffer would bring padding into the image.
  TI_Raster r = Make(3, 3, 8, true, 4);
  unsigned char* d = static_cast<unsigned char*>(r.data);
  for (int i = 0; i < 12; ++i) d[i] = static_cast<unsigned char>(i);
  r.Turn180Degrees();
  EXPECT_EQ(*Px(r, 0, 0), 10);
  EXPECT_EQ(*Px(r, 2, 2), 0);
  EXPECT_EQ(*Px(r, 1, 1), 5);
  // Odd heights have a middle row that must be reversed within itself; even heights only exchange
  // pairs of rows.
  for (int h = 1; h <= 4; ++h) {
    TI_Raster s = Make(3, h, 16);
    uint16_t* v = static_cast<uint16_t*>(s.data);
    for (int i = 0; i < 3 * h; ++i) v[i] = static_cast<uint16_t>(i);
    s.Turn180Degrees();
    for (int i = 0; i < 3 * h; ++i) EXPECT_EQ(v[i], 3 * h - 1 - i) << h;
  }
  TI_Raster c = Make(2, 2, 24);
  unsigned char* cd = static_cast<unsigned char*>(c.data);
  for (int i = 0; i < 12; ++i) cd[i] = static_cast<unsigned char>(i);
  c.Turn180Degrees();
  // Whole pixels move and keep their byte order: the last pixel 9, 10, 11 comes first as 9, 10,
  // 11.
  EXPECT_EQ(cd[0], 9);
  EXPECT_EQ(cd[2], 11);
  EXPECT_EQ(cd[9], 0);
  TI_Raster q = Make(2, 2, 32);
  std::memset(q.data, 0x5A, 16);
  // The copied bytes make the pixels differ, so a turn would be noticed. A 32-bit raster is
  // expected to stay as it is.
  std::memcpy(q.data, cd, 12);
  std::vector<unsigned char> copy(static_cast<unsigned char*>(q.data), static_cast<unsigned char*>(q.data) + 16);
  q.Turn180Degrees();
  EXPECT_EQ(std::memcmp(q.data, copy.data(), 16), 0);
}

TEST(TI_Raster, CropAndFlip) {
  TI_Raster r = Make(4, 3, 8);
  unsigned char* d = static_cast<unsigned char*>(r.data);
  for (int i = 0; i < 12; ++i) d[i] = static_cast<unsigned char>(i);
  r.FlipY();
  EXPECT_EQ(*Px(r, 0, 0), 8);
  EXPECT_EQ(*Px(r, 3, 2), 3);
  r.FlipY();
  // The crop packs the rows at the start of the same block, which is why d can still be read: 5, 6
  // from row 1, then 9, 10 from row 2.
  r.Crop(TI_Rect(1, 1, 2, 2));
  EXPECT_EQ(r.width, 2);
  EXPECT_EQ(r.lineBytes, 2);
  EXPECT_EQ(d[0], 5);
  EXPECT_EQ(d[1], 6);
  EXPECT_EQ(d[2], 9);
  EXPECT_EQ(d[3], 10);
}

TEST(TI_Raster, CopyData) {
  std::mt19937 rng(1);
  TI_Raster a = Make(5, 3, 8), b = Make(5, 3, 8, true, 8);
  FillRandom(a, rng);
  EXPECT_TRUE(b.CopyData(a, false));
  // Rows are compared one by one because b has 3 bytes of padding after each 5 pixels.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(std::memcmp(Px(a, 0, y), Px(b, 0, y), 5), 0);
  TI_Raster planar = Make(3, 2, 24, false);
  for (int k = 0; k < 3; ++k) {
    // The pointer stays valid after the temporary plane is gone, since the plane is only a view of
    // planar's storage.
    unsigned char* p = static_cast<unsigned char*>(planar.GetPlane(k).data);
    for (int i = 0; i < 6; ++i) p[i] = static_cast<unsigned char>(10 * k + i);
  }
  TI_Raster inter = Make(3, 2, 24, true, 12);
  inter.CopyData(planar, false);
  // Pixel (1, 1) is index 4 in each plane, giving bytes 4, 14 and 24.
  EXPECT_EQ(Px(inter, 1, 1)[0], 4);
  EXPECT_EQ(Px(inter, 1, 1)[2], 24);
  inter.CopyData(planar, true);  // bottom-up, red and blue exchanged
  EXPECT_EQ(Px(inter, 0, 1)[0], 20);
  EXPECT_EQ(Px(inter, 0, 1)[2], 0);
  // The top row now comes from source row 1, whose first pixel is index 3, so plane 2 supplies 23.
  EXPECT_EQ(Px(inter, 0, 0)[0], 23);
  TI_Raster planar2 = Make(3, 2, 24, false);
  planar2.CopyData(planar, false);
  EXPECT_EQ(static_cast<unsigned char*>(planar2.GetPlane(2).data)[5], 25);
}

TEST(TI_Raster, RGBInterlaceFlipGivesBottomUpBGR) {
  char r[4] = {1, 2, 3, 4}, g[4] = {11, 12, 13, 14}, b[4] = {21, 22, 23, 24};
  char out[2 * 8] = {};
  TI_RGBInterlace(2, 2, out, r, g, b, 2, 2, true);
  // Each output row is 6 colour bytes and 2 of padding, which keep their zeros. Row 0 comes from
  // source row 1 as blue, green, red: 23, 13, 3.
  const char expect[16] = {23, 13, 3, 24, 14, 4, 0, 0, 21, 11, 1, 22, 12, 2, 0, 0};
  EXPECT_EQ(std::memcmp(out, expect, 16), 0);
}

TEST(TI_Raster, ConvertFromDropsByteZero) {
  // Every width from 0 to 40 (SSE2 groups of four and the scalar rest) against a plain loop.
  std::mt19937 rng(2);
  for (int w = 1; w <= 40; ++w) {
    TI_Raster src = Make(w, 3, 32);
    FillRandom(src, rng);
    TI_Raster dst;
    dst.bitsPerPixel = 24;
    dst.interleaved = true;
    dst.ConvertFrom(src);
    ASSERT_EQ(dst.width, w);
    EXPECT_EQ(dst.lineBytes, (3 * w + 3) & ~3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(Px(dst, x, y)[k], Px(src, x, y)[k + 1]) << w << " " << x;
  }
  // A 24-bit destination that is not 32-bit source does nothing.
  TI_Raster s8 = Make(3, 1, 8), d24 = Make(3, 1, 24);
  void* before = d24.data;
  d24.ConvertFrom(s8);
  // An unchanged pointer shows that the storage was not replaced.
  EXPECT_EQ(d24.data, before);
  // A planar destination becomes interleaved storage.
  TI_Raster src = Make(3, 1, 32);
  FillRandom(src, rng);
  TI_Raster planar = Make(3, 1, 24, false);
  planar.ConvertFrom(src);
  EXPECT_TRUE(planar.interleaved);
  EXPECT_EQ(Px(planar, 2, 0)[2], Px(src, 2, 0)[3]);
}

TEST(TI_Raster, ParallelConversionsMatchOneThread) {
  std::mt19937 rng(4);
  // 1031 leaves three pixels after the groups of four, and 517 rows do not divide evenly among
  // four threads, so both the row ends and uneven shares are covered.
  TI_Raster src = Make(1031, 517, 32);
  FillRandom(src, rng);
  // The thread setting outlives this test, so it is saved here and put back before the checks,
  // whose assertions could leave early.
  const int saved = omp_get_max_threads();
  TI_Raster one, many;
  one.bitsPerPixel = many.bitsPerPixel = 24;
  one.interleaved = many.interleaved = true;
  omp_set_num_threads(1);
  one.ConvertFrom(src);
  omp_set_num_threads(4);
  many.ConvertFrom(src);
  omp_set_num_threads(saved);
  ASSERT_EQ(one.GetSize(), many.GetSize());
  // Only the 3093 pixel bytes of each row are compared, not the 3 bytes of padding.
  for (int y = 0; y < 517; ++y) ASSERT_EQ(std::memcmp(Px(one, 0, y), Px(many, 0, y), 3 * 1031), 0) << y;
  // Checks a sample against the source as well, since both runs could agree on the same wrong
  // result.
  for (int y = 0; y < 517; y += 97)
    for (int x = 0; x < 1031; x += 13)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(Px(many, x, y)[k], Px(src, x, y)[k + 1]);

  TI_Raster flipped = Make(1031, 517, 24, true, many.lineBytes);
  flipped.ConvertRGBDirectY2BGRInvertedY(many);
  for (int y = 0; y < 517; y += 37)
    for (int x = 0; x < 1031; x += 11) {
      // Row y goes to row 516 - y, and bytes 0 and 2 change places.
      EXPECT_EQ(Px(flipped, x, 516 - y)[0], Px(many, x, y)[2]);
      EXPECT_EQ(Px(flipped, x, 516 - y)[2], Px(many, x, y)[0]);
    }
}
