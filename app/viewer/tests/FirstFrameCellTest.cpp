// A multi-frame file loaded by the series' worker shows its first frame in its cell as soon
// as that frame is decoded: the worker is held right after frame 1 was drawn (before any
// other frame is decoded), and the cell's pixels then are DCMTK's picture of frame 1
// (dcmj2pnm +F 1; its min-max window, as the file gives none, and the window of the picture).
// Files: a 16-frame native MR of 256 x 256 (12 bits stored) written by dump2dcm, loaded whole
// in both multi-frame modes, and its RLE form made by dcmcrle, which the viewer's loads read
// frame by frame (its frame 1 is decoded alone when the cell shows it). Pictures of each
// cell under test-output/.
#include <viewer/CVARNSerie.h>

#include "CellView.h"
#include "DisplayFixture.h"
#include "ToolkitPicture.h"

#include <viewer/CGWnd.h>
#include <viewer/CUneImage.h>
#include <viewer/CViewerImage.h>
#include <viewer/DeviceManager.h>

#include <corekit/nsModality.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CVARNImage.h>
#include <shapekit/GE_Icon.h>
#include <testsupport/CtSeries.h>
#include <testsupport/ImageEnvironment.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef LoadImage
#undef LoadImage
#endif

namespace {

namespace fs = std::filesystem;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

constexpr int N = 256;
constexpr int kFrames = 16;

// A viewer image whose loading worker stops once the first-frame picture is there, until the
// test lets it go on.
class GatedImage : public CViewerImage {
 public:
  using CViewerImage::CViewerImage;
  void OnFirstFrameShown() override {
    CViewerImage::OnFirstFrameShown();
    std::unique_lock<std::mutex> lock(mutex);
    // The window frame 1 was drawn with (the object holds that frame alone here).
    centre = GetImageObject()->o_dGetOriginalWindowLevel();
    width = GetImageObject()->o_dGetOriginalWindowWidth();
    shown = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool shown = false, released = false, done = false;
  double centre = 0, width = 0;
};

struct Case {
  const char* name;
  bool rle;         // the dcmcrle form
  bool viewerMode;  // multi-frame files as the program loads them
  bool newDrawing;  // stored values through the display LUT
  bool frameWise;   // the load reads one frame (no first-frame picture needed)
};

class FirstFrameCellTest : public displaytest::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    for (const char* tool : {"dump2dcm", "dcmcrle", "dcmj2pnm"})
      if (!kxtest::OnPath(tool)) GTEST_SKIP() << tool << " missing";
    app.displayMode = 2;  // 24-bit output
    DeviceManager::RegisterScreenDevices();
    KxSetMessageBoxHandler([](HWND, LPCSTR, LPCSTR, UINT) { return IDOK; });
  }
  void TearDown() override {
    KxSetMessageBoxHandler({});
    CGLUT::InitNewDrawing(false);
    CDICOMImage::SetNewMultiFrame(false);
    view.cells.clear();
    if (view.m_hWnd) view.DestroyWindow();
    ViewerTest::TearDown();
  }

  // The 16-frame MR (each frame another slice of the phantom) and its RLE form.
  bool WriteFiles() {
    {
      std::ofstream raw(dir.File("mr16.raw"), std::ios::binary);
      for (int f = 0; f < kFrames; ++f) {
        const std::vector<uint16_t> px = kxtest::CtPhantomSlice(f * 7, N);
        raw.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size() * 2));
      }
    }
    std::ofstream(dir.File("mr16.dump")) << "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.4]\n"
                                            "(0008,0018) UI [1.2.826.0.1.3680043.9.7433.11.7]\n"
                                            "(0008,0060) CS [MR]\n"
                                            "(0020,000d) UI [1.2.826.0.1.3680043.9.7433.2]\n"
                                            "(0020,000e) UI [1.2.826.0.1.3680043.9.7433.11]\n"
                                            "(0028,0002) US 1\n"
                                            "(0028,0004) CS [MONOCHROME2]\n"
                                            "(0028,0008) IS [16]\n"
                                            "(0028,0010) US 256\n"
                                            "(0028,0011) US 256\n"
                                            "(0028,0100) US 16\n"
                                            "(0028,0101) US 12\n"
                                            "(0028,0102) US 11\n"
                                            "(0028,0103) US 0\n"
                                            "(7fe0,0010) OW ="
                                         << dir.File("mr16.raw") << "\n";
    return kxtest::RunProgram({"dump2dcm", "-q", "+te", dir.File("mr16.dump"), dir.File("mr16.dcm")}) == 0 &&
           kxtest::RunProgram({"dcmcrle", "-q", dir.File("mr16.dcm"), dir.File("mr16_rle.dcm")}) == 0;
  }

  CUneImage* ShowCell(CVARNSerie& series) { return view.ShowFirstImage(series, N); }

  // Grey levels of the cell's image area that differ from the picture (worst difference).
  static int Compare(CGWnd* wnd, const viewertest::Pgm& expected, int& differing) {
    const CRect area = wnd->GetImageRect();
    CRect client;
    wnd->GetClientRect(&client);
    const std::vector<uint32_t> px = kxtest::ClientPixels(wnd->m_hWnd);
    int worst = 0;
    differing = 0;
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        const uint32_t shown = px[static_cast<size_t>((y + area.top) * client.Width() + x + area.left)];
        const int diff = std::abs(static_cast<int>((shown >> 16) & 255) - expected.At(x, y));
        worst = std::max(worst, diff);
        differing += diff != 0;
      }
    return worst;
  }

  kxtest::TempDir dir{"kx-viewer-first-frame"};
  viewertest::TestView view;
};

TEST_F(FirstFrameCellTest, CellShowsFrameOneBeforeTheOtherFramesAreDecoded) {
  ASSERT_TRUE(WriteFiles()) << "a DCMTK tool failed";
  const std::vector<Case> cases = {
      {"native_whole", false, false, false, false},
      {"native_whole_new_drawing", false, false, true, false},
      {"native_viewer_mode", false, true, true, false},
      {"rle_whole", true, false, false, true},
      {"rle_viewer_mode", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.rle ? "mr16_rle.dcm" : "mr16.dcm");
    const std::string pgm = dir.File(std::string(c.name) + ".pgm");
    ASSERT_EQ(0, kxtest::RunProgram({"dcmj2pnm", "-q", "+F", "1", "+Wm", path, pgm}));
    viewertest::Pgm expected;
    ASSERT_TRUE(expected.Read(pgm));
    ASSERT_EQ(expected.width, N);

    CGLUT::InitNewDrawing(c.newDrawing);
    CDICOMImage::SetNewMultiFrame(c.viewerMode);
    CVARNDefaultSerie series(nsModality::MR);
    // The cells go before the series they show.
    struct Cells {
      viewertest::TestView& view;
      ~Cells() {
        view.cells.clear();
        view.series = nullptr;
      }
    } cells{view};
    series.SetSourceKind(viewer::KIND_SINGLE_FILE);
    auto* image = new GatedImage(&series);
    ASSERT_TRUE(image->SetLocalFile(path, 0));
    series.InsertImage(image);
    series.SetImageCount(series.GetImageCount());

    bool loaded = false;
    std::thread worker([&] {
      loaded = series.LoadImage(image, viewer::FORMAT_OWN);
      std::lock_guard<std::mutex> lock(image->mutex);
      image->done = true;
      image->changed.notify_all();
    });
    // Whatever fails below, the worker is let go and joined before the series goes.
    struct Join {
      GatedImage* image;
      std::thread& worker;
      ~Join() {
        image->Release();
        if (worker.joinable()) worker.join();
      }
    } join{image, worker};
    {
      std::unique_lock<std::mutex> lock(image->mutex);
      ASSERT_TRUE(image->changed.wait_for(lock, std::chrono::seconds(120), [&] { return image->shown || image->done; }))
          << "the load neither showed a first frame nor ended";
    }
    if (!c.frameWise) {
      // The worker waits in the first-frame step: no other frame is decoded yet.
      ASSERT_TRUE(image->shown) << "the load ended without a first-frame picture";
      EXPECT_FALSE(image->IsAvailable());
      ASSERT_NE(image->GetFirstFramePicture(), nullptr);
      CUneImage* cell = ShowCell(series);
      CGWnd* wnd = cell->GetWnd();
      kxtest::SaveWindowPng(wnd->m_hWnd, KX_TEST_OUTPUT_DIR, std::string("first_frame_") + c.name);
      ASSERT_EQ(wnd->GetImageRect().Width(), N);
      ASSERT_EQ(wnd->GetImageRect().Height(), N);
      int differing = 0;
      // DCMTK's min-max window of frame 1 and ours differ by rounding (a grey level or two);
      // with the window the picture was drawn with, DCMTK's frame 1 is the same picture but
      // for the display table's own rounding (one grey level, as every picture of ours).
      EXPECT_LE(Compare(wnd, expected, differing), 2) << differing << " pixels differ from DCMTK's frame 1";
      const std::string windowed = dir.File(std::string(c.name) + "_window.pgm");
      ASSERT_GT(image->width, 0);
      ASSERT_EQ(0, kxtest::RunProgram({"dcmj2pnm", "-q", "+F", "1", "+Ww", std::to_string(image->centre),
                                       std::to_string(image->width), path, windowed}));
      viewertest::Pgm same;
      ASSERT_TRUE(same.Read(windowed));
      EXPECT_LE(Compare(wnd, same, differing), 1) << differing << " pixels differ from DCMTK's frame 1 in that window";
      image->Release();
      worker.join();
      ASSERT_TRUE(loaded);
      // Loaded whole: the picture goes, the image's own pixels are shown.
      EXPECT_TRUE(image->IsAvailable());
      EXPECT_EQ(image->GetFirstFramePicture(), nullptr);
      EXPECT_EQ(image->GetFrameCount(), kFrames);
    } else {
      worker.join();
      ASSERT_TRUE(loaded);
      EXPECT_FALSE(image->shown);
      EXPECT_TRUE(image->GetImageObject()->IsFrameWise());
      EXPECT_EQ(image->GetCurrentFrame(), 0);
      CUneImage* cell = ShowCell(series);
      CGWnd* wnd = cell->GetWnd();
      kxtest::SaveWindowPng(wnd->m_hWnd, KX_TEST_OUTPUT_DIR, std::string("first_frame_") + c.name);
      ASSERT_EQ(wnd->GetImageRect().Width(), N);
      ASSERT_EQ(wnd->GetImageRect().Height(), N);
      int differing = 0;
      // The cell's own chain shows frame 1, decoded alone when the cell asked for it, in the
      // image's window (rounding as above).
      const int worst = Compare(wnd, expected, differing);
      RecordProperty(std::string(c.name) + "_worst", worst);
      EXPECT_LE(worst, 2) << differing << " pixels differ from DCMTK's frame 1";
    }
  }
}

}  // namespace
