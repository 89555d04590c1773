// Frame cache: settings, locking, swap out and back byte-exact, broken swap copies,
// frames made from memory, many threads under a small memory limit, no file left behind.
#include <imagebank/CGDicomFrame.h>
#include <imagebank/CGLUT.h>

#include <testsupport/Process.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TestFrame : public CGDicomFrame {
 public:
  using CGDicomFrame::CGDicomFrame;
  std::string SwapFile() { return m_strSwapFile; }
  bool HoldsPixels() { return IsAllocate(); }
};

std::string Sample(const char* name) { return (fs::path(kxtest::PydicomTestFiles()) / name).string(); }

size_t FilesIn(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

// Stored 16-bit pixels of a single-frame file, straight from its Pixel Data.
std::vector<uint16_t> RawWords(const std::string& file) {
  DcmFileFormat ff;
  EXPECT_TRUE(ff.loadFile(file.c_str()).good());
  const Uint16* words = nullptr;
  unsigned long count = 0;
  EXPECT_TRUE(ff.getDataset()->findAndGetUint16Array(DCM_PixelData, words, &count).good());
  return std::vector<uint16_t>(words, words + count);
}

TEST(FrameCacheSettings, MinFreeMemoryIsSetInMegabytesAndReadInBytes) {
  CGDicomFrame::SetMinFreeMemorySize(128);
  EXPECT_EQ(CGDicomFrame::GetMinFreeMemorySize(), 134217728);
  CGDicomFrame::SetMinFreeMemorySize(32);
  CGDicomFrame::SetProcessMaxMemory(3072);
  EXPECT_EQ(CGDicomFrame::GetProcessMaxMemory(), 3072ull << 20);
  CGDicomFrame::SetProcessMaxMemory(2048);
}

TEST(FrameCacheSettings, UnlockBelowZeroStaysZero) {
  TestFrame f("", ibdcm::VXS_LittleEndianExplicit, 0, 4, 4, 8, false, false);
  f.unlock();
  EXPECT_EQ(f.GetLockCount(), 0);
  EXPECT_EQ(f.GetBuffer(), nullptr);  // no file, no pixels
  f.unlock();
  EXPECT_EQ(f.GetLockCount(), 0);
}

// Everything below runs with memory management on and a ceiling far below the process's
// size, so that every allocation asks to evict every frame nobody holds.
class FrameCache : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(Sample("CT_small.dcm"))) GTEST_SKIP() << "pydicom samples missing";
    CGLUT::InitNewDrawing(true);
    ibdcm::RegisterCodecs();
    ASSERT_TRUE(CGDicomFrame::CreateTempPath("ZVIEWER"));
    folder_ = CGDicomFrame::GetFrameTempPath();
    CGDicomFrame::SetProcessMaxMemory(1);
  }
  void TearDown() override {
    CGDicomFrame::SetProcessMaxMemory(2048);
    CGLUT::InitNewDrawing(false);
    ibdcm::DeregisterCodecs();
  }
  std::string folder_;
};

TEST_F(FrameCache, SwapFolderIsPrivate) {
  struct stat st {};
  ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  EXPECT_NE(fs::path(folder_).filename().string().find("ZVIEWER"), std::string::npos);
  EXPECT_TRUE(CGDicomFrame::IsMemoryManagementEnabled());
}

TEST_F(FrameCache, LockedFrameStaysThenSwapsOutAndBackExactly) {
  const std::vector<uint16_t> raw = RawWords(Sample("CT_small.dcm"));
  TestFrame f(Sample("CT_small.dcm").c_str(), ibdcm::VXS_LittleEndianExplicit, 0, 128, 128, 16, true, false);
  unsigned char* p = f.GetBuffer();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(std::memcmp(p, raw.data(), raw.size() * 2), 0);
  for (int i = 0; i < 3; ++i) CGDicomFrame::ManageMemory(1 << 20);
  EXPECT_TRUE(f.HoldsPixels());
  f.unlock();
  CGDicomFrame::ManageMemory(1 << 20);
  EXPECT_FALSE(f.HoldsPixels());
  EXPECT_TRUE(f.IsSwapped());
  const std::string swap = f.SwapFile();
  ASSERT_FALSE(swap.empty());
  EXPECT_EQ(fs::file_size(swap), 128u * 128u * 2u);
  EXPECT_EQ(fs::path(swap).filename().string().rfind("G-", 0), 0u);
  p = f.GetBuffer();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, raw.data(), raw.size() * 2), 0);
  f.unlock();
  // The second eviction frees without writing again.
  CGDicomFrame::ManageMemory(1 << 20);
  EXPECT_FALSE(f.HoldsPixels());
  EXPECT_EQ(f.SwapFile(), swap);
  EXPECT_EQ(FilesIn(folder_), 1u);
}

TEST_F(FrameCache, ShortSwapReadDecodesTheFileAgain) {
  const std::vector<uint16_t> raw = RawWords(Sample("MR_small.dcm"));
  TestFrame f(Sample("MR_small.dcm").c_str(), ibdcm::VXS_LittleEndianExplicit, 0, 64, 64, 16, true, false);
  ASSERT_NE(f.GetBuffer(), nullptr);
  f.unlock();
  CGDicomFrame::ManageMemory(1 << 20);
  ASSERT_TRUE(f.IsSwapped());
  fs::resize_file(f.SwapFile(), 100);  // a swap copy cut short
  unsigned char* p = f.GetBuffer();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, raw.data(), raw.size() * 2), 0);
  f.unlock();
}

TEST_F(FrameCache, PlanarColourSwapFileHoldsThreePlanes) {
  std::vector<unsigned char> planes[3];
  TestFrame f("", ibdcm::VXS_LittleEndianExplicit, 0, 512, 512, 24, false, false);
  ASSERT_TRUE(f.SetBuffer(512, 512, 24, false, false, false, nullptr));
  unsigned char** p = reinterpret_cast<unsigned char**>(f.GetBuffer());
  ASSERT_NE(p, nullptr);
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 512 * 512; ++i) p[c][i] = static_cast<unsigned char>(i * (c + 3));
    planes[c].assign(p[c], p[c] + 512 * 512);
  }
  f.unlock();
  CGDicomFrame::ManageMemory(1 << 20);
  ASSERT_TRUE(f.IsSwapped());
  EXPECT_EQ(fs::file_size(f.SwapFile()), 786432u);
  p = reinterpret_cast<unsigned char**>(f.GetBuffer());
  ASSERT_NE(p, nullptr);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(std::memcmp(p[c], planes[c].data(), planes[c].size()), 0) << c;
  f.unlock();
}

// A frame made from memory used to be dropped when its swap write failed, and was then
// lost for good: it now keeps its pixels.
TEST_F(FrameCache, FrameFromMemoryIsNeverDroppedWithoutACopy) {
  TestFrame f("", ibdcm::VXS_LittleEndianExplicit, 0, 16, 16, 8, false, false);
  ASSERT_TRUE(f.SetBuffer(16, 16, 8, false, false, false, nullptr));
  unsigned char* p = f.GetBuffer();
  for (int i = 0; i < 256; ++i) p[i] = static_cast<unsigned char>(i);
  f.unlock();
  CGDicomFrame::RemoveTempPath();  // no swap folder: swap writes fail
  CGDicomFrame::ManageMemory(1 << 20);
  ASSERT_TRUE(CGDicomFrame::CreateTempPath("ZVIEWER"));
  EXPECT_FALSE(f.IsSwapped());
  ASSERT_TRUE(f.HoldsPixels());
  p = f.GetBuffer();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(p[i], i);
  f.unlock();
  // With a writable folder it swaps and comes back.
  CGDicomFrame::ManageMemory(1 << 20);
  EXPECT_TRUE(f.IsSwapped());
  p = f.GetBuffer();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(p[i], i);
  f.unlock();
}

TEST_F(FrameCache, DestroyingAFrameRemovesItsSwapFileAndEntries) {
  const size_t before = CGDicomFrame::GetListCount();
  std::string swap;
  {
    TestFrame f(Sample("CT_small.dcm").c_str(), ibdcm::VXS_LittleEndianExplicit, 0, 128, 128, 16, true, false);
    ASSERT_NE(f.GetBuffer(), nullptr);
    f.unlock();
    CGDicomFrame::ManageMemory(1 << 20);
    swap = f.SwapFile();
    ASSERT_FALSE(swap.empty());
    ASSERT_NE(f.GetBuffer(), nullptr);
    f.unlock();
    EXPECT_GT(CGDicomFrame::GetListCount(), before);
  }
  EXPECT_FALSE(fs::exists(swap));
  EXPECT_EQ(CGDicomFrame::GetListCount(), before);
}

// Several threads take frames of several files at once while every allocation evicts
// whatever is not held: each read must give the frame's bytes exactly.
TEST_F(FrameCache, ManyThreadsSwapOutAndBackExactly) {
  struct Source { const char* file; int w, h, depth; bool isSigned; unsigned long frame; };
  const Source sources[] = {{"CT_small.dcm", 128, 128, 16, true, 0},
                            {"MR_small.dcm", 64, 64, 16, true, 0},
                            {"MR_small_RLE.dcm", 64, 64, 16, true, 0},
                            {"SC_rgb_rle_2frame.dcm", 100, 100, 24, false, 1},
                            {"SC_rgb_rle_2frame.dcm", 100, 100, 24, false, 0}};
  std::vector<std::unique_ptr<TestFrame>> frames;
  std::vector<std::vector<unsigned char>> reference;
  for (const Source& s : sources) {
    for (int copy = 0; copy < 2; ++copy) {
      frames.push_back(std::make_unique<TestFrame>(Sample(s.file).c_str(), ibdcm::VXS_Unknown, s.frame, s.w, s.h,
                                                   s.depth, s.isSigned, false));
      unsigned char* p = frames.back()->GetBuffer();
      ASSERT_NE(p, nullptr) << s.file;
      std::vector<unsigned char> bytes;
      if (s.depth == 24) {
        unsigned char** planes = reinterpret_cast<unsigned char**>(p);
        for (int c = 0; c < 3; ++c) bytes.insert(bytes.end(), planes[c], planes[c] + s.w * s.h);
      } else {
        bytes.assign(p, p + s.w * s.h * 2);
      }
      reference.push_back(bytes);
      frames.back()->unlock();
    }
  }
  std::atomic<int> mismatches{0}, nulls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round) {
        const size_t i = static_cast<size_t>((t * 7 + round * 3) % static_cast<int>(frames.size()));
        TestFrame& f = *frames[i];
        unsigned char* p = f.GetBuffer();
        if (!p) {
          ++nulls;
        } else if (f.IsColor()) {
          unsigned char** planes = reinterpret_cast<unsigned char**>(p);
          const size_t n = reference[i].size() / 3;
          for (int c = 0; c < 3; ++c)
            if (std::memcmp(planes[c], reference[i].data() + c * n, n) != 0) ++mismatches;
        } else if (std::memcmp(p, reference[i].data(), reference[i].size()) != 0) {
          ++mismatches;
        }
        f.unlock();
        if (round % 5 == 0) CGDicomFrame::ManageMemory(1 << 20);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(nulls.load(), 0);
  EXPECT_GT(FilesIn(folder_), 0u);  // frames were swapped out on the way
  frames.clear();
  EXPECT_EQ(FilesIn(folder_), 0u);  // every swap file went with its frame
}

// Runs last in this program (by name order it need not): removes the private folder.
TEST(FrameCacheExit, RemoveTempPathLeavesNothing) {
  if (!CGDicomFrame::CreateTempPath("ZVIEWER")) GTEST_SKIP();
  const std::string folder = CGDicomFrame::GetFrameTempPath();
  ASSERT_TRUE(fs::exists(folder));
  CGDicomFrame::RemoveTempPath();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(CGDicomFrame::CreateTempPath("ZVIEWER"));  // a new one can be made
  EXPECT_NE(CGDicomFrame::GetFrameTempPath(), folder);
  CGDicomFrame::RemoveTempPath();
}

// Wide colour samples (16-bit palette output) become the top bits of each sample, at most
// 255, in the vector loop and its tail alike: widths that end inside and on a block of 16,
// every shift from 0 to 8, samples with the top bit set.
TEST(FrameSamples, WideColourSamplesKeepTheirTopBits) {
  for (const int width : {16, 37, 64}) {
    const int height = 3;
    const size_t n = static_cast<size_t>(width) * height;
    for (const int depth : {8, 9, 12, 16}) {
      std::vector<uint16_t> plane[3];
      for (int c = 0; c < 3; ++c) {
        plane[c].resize(n);
        for (size_t i = 0; i < n; ++i) plane[c][i] = static_cast<uint16_t>((i * 2654435761u + 977u * c) >> 7);
        plane[c][0] = 0xFFFF;
        plane[c][n - 1] = 0x8000;
      }
      const void* planes[3] = {plane[0].data(), plane[1].data(), plane[2].data()};
      ibdcm::InterPixels px;
      px.planes = 3;
      px.bytesPerSample = 2;
      px.depth = depth;
      px.data = planes;
      px.count = static_cast<unsigned long>(n);
      CGDicomFrame frame("", ibdcm::VXS_LittleEndianExplicit, 0, width, height, 24, false, false);
      ASSERT_TRUE(frame.SetBufferFromSamples(px));
      unsigned char** out = reinterpret_cast<unsigned char**>(frame.GetBuffer());
      ASSERT_NE(out, nullptr);
      const int shift = depth - 8;
      for (int c = 0; c < 3; ++c)
        for (size_t i = 0; i < n; ++i)
          ASSERT_EQ(out[c][i], std::min<unsigned>(plane[c][i] >> shift, 255u))
              << "width " << width << " depth " << depth << " plane " << c << " sample " << i;
      frame.unlock();
    }
  }
}

}  // namespace
