// Pixel buffer: allocation, adoption, copies, layout conversions, loading and the mask.
#include <imagebank/CBufferImage.h>

#include <gtest/gtest.h>
#include <rastercore/TI_BitVol.h>

#include <cstring>
#include <vector>

namespace {

// Drives CBufferImage through its public calls, each test on buffers of its own, so nothing
// carries over between tests. Set fixes size, depth, sign and layout, and either allocates the
// pixels or takes over memory passed in; its last argument says who owns that memory. Colour
// pixels live either in three separate planes or packed in one block, and the conversions, copies
// and LoadBuffer are checked against both layouts. The mask from GetBitVol is derived from the
// pixels and has to be dropped with ResetBuffer once they change.
TEST(BufferImage, AllocatesSigned12BitFilledWithBackground) {
  CBufferImage b;
  // The colour has to be in place before Set, because the pixels are checked straight after it
  // with no separate fill call. 0x1234 needs 13 bits, so the test also shows that the fill isn't
  // cut down to the 12-bit depth.
  b.SetBackgroundColor(0x1234);
  ASSERT_TRUE(b.Set(512, 512, 12, true, false, false, nullptr, false));
  // A 12-bit pixel takes a whole 16-bit word: 512 * 2 = 1024 bytes.
  EXPECT_EQ(b.GetBytesPerLine(), 1024);
  EXPECT_TRUE(b.IsSigned());
  EXPECT_TRUE(b.IsOwner());
  const uint16_t* w = reinterpret_cast<const uint16_t*>(b.GetData());
  for (int i = 0; i < 512 * 512; ++i) ASSERT_EQ(w[i], 0x1234) << i;
}

TEST(BufferImage, RefusesOddDepths) {
  for (int depth : {9, 11, 13, 15, 32, 1}) {
    // A new buffer for each depth, so that IsAllocate reflects the refused Set alone.
    CBufferImage b;
    EXPECT_FALSE(b.Set(4, 4, depth, false, false, false, nullptr, false)) << depth;
    EXPECT_FALSE(b.IsAllocate()) << depth;
  }
}

TEST(BufferImage, SameCountOtherShapeKeepsMemory) {
  CBufferImage b;
  ASSERT_TRUE(b.Set(100, 200, 8, false, false, false, nullptr, false));
  unsigned char* before = b.GetData();
  // Both shapes need 20000 bytes, so the block is kept and just the line length changes, from 100
  // to 200.
  ASSERT_TRUE(b.Set(200, 100, 8, false, false, false, nullptr, false));
  EXPECT_EQ(b.GetData(), before);
  EXPECT_EQ(b.GetBytesPerLine(), 200);
}

TEST(BufferImage, AdoptedMemoryWithoutOwnershipIsNotReleased) {
  std::vector<unsigned char> pixels(16, 7);
  {
    CBufferImage b;
    // GetBuffer hands back the vector's own pointer, so the pixels are used in place, not copied;
    // the vector therefore has to outlive the buffer, hence the inner block.
    ASSERT_TRUE(b.Set(4, 4, 8, false, false, false, pixels.data(), false));
    EXPECT_EQ(b.GetBuffer(), pixels.data());
  }
  EXPECT_EQ(pixels[15], 7);  // still ours (a double free would abort under the sanitizers)
}

// Copies used to share the pixel memory and freed it twice: now each copy owns its bytes.
TEST(BufferImage, CopiesOwnTheirPixels) {
  CBufferImage a;
  ASSERT_TRUE(a.Set(3, 2, 16, false, false, false, nullptr, false));
  uint16_t* w = reinterpret_cast<uint16_t*>(a.GetData());
  for (int i = 0; i < 6; ++i) w[i] = static_cast<uint16_t>(1000 + i);
  CBufferImage b(a);
  ASSERT_NE(b.GetData(), a.GetData());
  EXPECT_EQ(std::memcmp(b.GetData(), a.GetData(), 12), 0);
  CBufferImage c;
  c = a;
  // The source is changed only after both copies exist: had the assignment shared memory, c would
  // now read 1 instead of 1000.
  w[0] = 1;
  EXPECT_EQ(reinterpret_cast<uint16_t*>(c.GetData())[0], 1000);
  // Planar colour copies too.
  CBufferImage p;
  ASSERT_TRUE(p.Set(2, 2, 24, false, false, false, nullptr, false));
  // Index 3 is the last pixel of the 2 x 2 plane, so a copy that stops short would show.
  p.GetRedData()[3] = 9;
  CBufferImage q = p;
  EXPECT_NE(q.GetRedData(), p.GetRedData());
  EXPECT_EQ(q.GetRedData()[3], 9);
  EXPECT_EQ(q.GetNumberOfPlans(), 3);
}

TEST(BufferImage, PlanarAndInterlacedConversions) {
  CBufferImage b;
  ASSERT_TRUE(b.Set(2, 1, 24, false, false, false, nullptr, false));
  EXPECT_EQ(b.GetNumberOfPlans(), 3);
  EXPECT_TRUE(b.IsPlanar());
  // For planar colour GetBuffer returns a table of three plane pointers, not pixels. Code that
  // treats it as pixel data must check the layout first; after PlanarToInterlaced it equals
  // GetData again.
  unsigned char** planes = reinterpret_cast<unsigned char**>(b.GetBuffer());
  EXPECT_EQ(planes[0], b.GetRedData());
  EXPECT_EQ(planes[2], b.GetBlueData());
  b.GetRedData()[0] = 1; b.GetGreenData()[0] = 2; b.GetBlueData()[0] = 3;
  b.GetRedData()[1] = 4; b.GetGreenData()[1] = 5; b.GetBlueData()[1] = 6;
  // The packed array is a separate allocation that the caller releases with delete[], and the
  // buffer itself stays planar, which is why the in-place conversion below can still succeed.
  unsigned char* packed = b.CreateInterlaced();
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(packed, packed + 6), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
  delete[] packed;
  ASSERT_TRUE(b.PlanarToInterlaced());
  EXPECT_EQ(b.GetBuffer(), b.GetData());
  EXPECT_EQ(b.GetNumberOfPlans(), 1);
  EXPECT_EQ(b.GetBytesPerLine(), 6);
  EXPECT_FALSE(b.PlanarToInterlaced());
}

TEST(BufferImage, InterlacedToPlanarWithBgrAndRowPadding) {
  // Two rows of 2 pixels stored B, G, R with 2 padding bytes after each row.
  std::vector<unsigned char> rows = {30, 20, 10, 31, 21, 11, 0xEE, 0xEE, 32, 22, 12, 33, 23, 13, 0xEE, 0xEE};
  // Ownership is handed over here (last argument true), so the memory must be a heap block of its
  // own; the vector's storage would be released twice.
  unsigned char* adopted = new unsigned char[rows.size()];
  std::memcpy(adopted, rows.data(), rows.size());
  CBufferImage b;
  ASSERT_TRUE(b.Set(2, 2, 24, false, true, false, adopted, true));
  // The arguments are the B, G, R order and the padding per row. A source row is 2 * 3 + 2 = 8
  // bytes, so row two starts at 32; without the skip 0xEE would end up in the planes.
  ASSERT_TRUE(b.InterlacedToPlanar(true, 2));
  EXPECT_EQ(std::vector<unsigned char>(b.GetBlueData(), b.GetBlueData() + 4), (std::vector<unsigned char>{30, 31, 32, 33}));
  EXPECT_EQ(std::vector<unsigned char>(b.GetRedData(), b.GetRedData() + 4), (std::vector<unsigned char>{10, 11, 12, 13}));
  EXPECT_EQ(b.GetBytesPerLine(), 2);
}

TEST(BufferImage, LoadBufferChecksSizeAndKind) {
  CBufferImage empty;
  unsigned char src[64] = {};
  EXPECT_FALSE(empty.LoadBuffer(src, 0, 0, false, false, 0));
  CBufferImage b;
  ASSERT_TRUE(b.Set(4, 3, 8, false, false, false, nullptr, false));
  EXPECT_FALSE(b.LoadBuffer(src, 4, 2, false, false, 0));
  for (int i = 0; i < 18; ++i) src[i] = static_cast<unsigned char>(i);
  ASSERT_TRUE(b.LoadBuffer(src, 4, 3, false, false, 2));  // rows of 4 + 2 padding
  EXPECT_EQ(std::vector<unsigned char>(b.GetData(), b.GetData() + 12),
            (std::vector<unsigned char>{0, 1, 2, 3, 6, 7, 8, 9, 12, 13, 14, 15}));
  CBufferImage packed;
  ASSERT_TRUE(packed.Set(2, 2, 24, false, true, false, nullptr, false));
  // The size matches, so it is the packed layout that is refused: colour rows load into a planar
  // buffer, as shown next.
  EXPECT_FALSE(packed.LoadBuffer(src, 2, 2, true, false, 0));
  CBufferImage planar;
  ASSERT_TRUE(planar.Set(2, 1, 24, false, false, false, nullptr, false));
  unsigned char bgr[6] = {3, 2, 1, 6, 5, 4};
  ASSERT_TRUE(planar.LoadBuffer(bgr, 2, 1, true, true, 0));
  EXPECT_EQ(planar.GetRedData()[1], 4);
  EXPECT_EQ(planar.GetBlueData()[0], 3);
}

TEST(BufferImage, BitVolIsCachedUntilPixelsChange) {
  CBufferImage b;
  ASSERT_TRUE(b.Set(8, 8, 16, true, false, false, nullptr, false));
  int16_t* w = reinterpret_cast<int16_t*>(b.GetData());
  w[9] = 5;
  w[10] = -5;  // not above 0
  // Only w[9] counts. The pixels must be read as signed, since -5 taken as unsigned would be 65531
  // and set a second bit.
  TI_BitVol* first = b.GetBitVol();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->CountBits(), 1u);
  EXPECT_EQ(b.GetBitVol(), first);
  b.ResetBuffer();
  TI_BitVol* second = b.GetBitVol();
  // The pointer is not compared with the first one: a rebuilt mask may well be placed at the same
  // address.
  ASSERT_NE(second, nullptr);
  CBufferImage none;
  EXPECT_EQ(none.GetBitVol(), nullptr);
}

}  // namespace
