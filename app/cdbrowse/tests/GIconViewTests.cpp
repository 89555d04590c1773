// The thumbnail strip: its grid for the view sizes that matter, the strip and thumbnails in
// a real view window, thumbnails drawn from the pixels of a real CT image, the active frame,
// the multi-frame marker, scrolling and the click that asks the view for an image.
#include <cdbrowse/GIconView.h>

#include <testsupport/Process.h>
#include <testsupport/WindowDriver.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <set>

namespace {

using cdbrowse::CdThumbnailImage;
using cdbrowse::CGIconView;
using cdbrowse::ComputeIconGrid;

TEST(IconGrid, FollowsTheViewSizeAndOrientation) {
  struct Case {
    bool vertical;
    int n, W, H;
    int size, columns, rows;
    bool vScroll, hScroll;
    int stripWidth, stripHeight, rangeMax, page;
  };
  const Case cases[] = {
      // A vertical strip of 12 in 800 × 600: one column of 98, a scroll bar, 116 wide.
      {true, 12, 800, 600, 98, 1, 12, true, false, 116, 600, 11, 6},
      // A horizontal strip of 21 in 1300 × 1400: two rows of 130, eleven columns.
      {false, 21, 1300, 1400, 130, 11, 2, false, true, 1300, 278, 10, 10},
      // Few images fit without a scroll bar.
      {true, 3, 500, 700, 66, 1, 3, false, false, 66, 700, 0, 0},
      // A wide view with a vertical strip takes two columns.
      {true, 30, 1600, 1000, 130, 2, 15, true, false, 278, 1000, 14, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vertical << " n=" << c.n << " " << c.W << "x" << c.H);
    const auto g = ComputeIconGrid(c.vertical, c.n, c.W, c.H, 1, 1);
    EXPECT_TRUE(g.valid);
    EXPECT_EQ(g.size, c.size);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_EQ(g.vScroll, c.vScroll);
    EXPECT_EQ(g.hScroll, c.hScroll);
    EXPECT_EQ(g.strip.right - g.strip.left, c.stripWidth);
    EXPECT_EQ(g.strip.bottom - g.strip.top, c.stripHeight);
    EXPECT_EQ(g.strip.right, c.W) << "bottom-right corner at the view's";
    EXPECT_EQ(g.strip.bottom, c.H);
    EXPECT_EQ(g.rangeMax, c.rangeMax);
    EXPECT_EQ(g.page, c.page);
  }
  // A cross dimension of 300 pixels or less gives size 0 and keeps the former grid.
  const auto small = ComputeIconGrid(true, 12, 300, 900, 2, 6);
  EXPECT_EQ(small.size, 0);
  EXPECT_EQ(small.columns, 2);
  EXPECT_EQ(small.rows, 6);
  // A view without height does not divide by it.
  EXPECT_EQ(ComputeIconGrid(true, 12, 800, 0, 1, 1).size, 0);
}

// The CT sample's pixels windowed to 8 bits, as the view would hand them.
CdThumbnailImage CtImage() {
  CdThumbnailImage img;
  DcmFileFormat file;
  if (file.loadFile((kxtest::PydicomTestFiles() + "/CT_small.dcm").c_str()).bad()) return img;
  DcmDataset* ds = file.getDataset();
  Uint16 rows = 0, cols = 0;
  const Uint16* px = nullptr;
  unsigned long count = 0;
  ds->findAndGetUint16(DCM_Rows, rows);
  ds->findAndGetUint16(DCM_Columns, cols);
  if (ds->findAndGetUint16Array(DCM_PixelData, px, &count).bad() || count < static_cast<unsigned long>(rows) * cols) return img;
  std::vector<int> v(px, px + static_cast<size_t>(rows) * cols);
  for (int& x : v) x = static_cast<int16_t>(x);
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  img.width = cols;
  img.height = rows;
  img.bitsPerPixel = 8;
  for (int x : v) img.pixels.push_back(static_cast<uint8_t>((x - *lo) * 255 / std::max(1, *hi - *lo)));
  return img;
}

class Series : public cdbrowse::ICdThumbnailSource {
 public:
  int count = 12;
  int multiFrameIndex = -1;
  int textIndex = -1;
  CdThumbnailImage ct = CtImage();
  int GetImageCount() override { return count; }
  bool GetSerieImage(int index, bool, CdThumbnailImage& out) override {
    out = ct;
    out.frames = index == multiFrameIndex ? 25 : 1;
    if (index == textIndex) out.texts = {{"Im 4", 2}, {"1/25", 3}};
    return !out.pixels.empty();
  }
};

class ShowRecorder : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> shown;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == cdbrowse::kMsgShowImage) shown.emplace_back(w, l);
    return CWnd::WindowProc(m, w, l);
  }
};

class StripTest : public ::testing::Test {
 protected:
  void Open(int width, int height, bool vertical) {
    LPCSTR cls = AfxRegisterWndClass(0, LoadCursorA(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
    ASSERT_TRUE(view.CreateEx(0, cls, "View", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height, nullptr, nullptr));
    strip = std::make_unique<CGIconView>(vertical);
    ASSERT_TRUE(strip->Create(&view));
    SetForegroundWindow(view.m_hWnd);
  }
  void TearDown() override {
    strip.reset();
    if (view.m_hWnd) view.DestroyWindow();
  }
  // The thumbnail's pixels as the screen shows them, in view coordinates.
  uint32_t At(const QImage& px, int x, int y) { return px.pixel(x, y) & 0xFFFFFF; }
  POINT Origin(int index) {
    RECT r{};
    ::GetWindowRect(strip->Icon(index)->m_hWnd, &r);
    POINT p{r.left, r.top};
    ::ScreenToClient(view.m_hWnd, &p);
    return p;
  }
  ShowRecorder view;
  std::unique_ptr<CGIconView> strip;
  Series series;
};

TEST_F(StripTest, VerticalStripDrawsRealPixelsFramesTheActiveImageAndAsksForAClickedOne) {
  ASSERT_FALSE(series.ct.pixels.empty());
  Open(800, 600, true);
  series.multiFrameIndex = 1;
  series.textIndex = 3;
  ASSERT_TRUE(strip->SetSerie(&series));
  EXPECT_EQ(strip->ImageCount(), 12);
  RECT s{};
  ::GetWindowRect(strip->m_hWnd, &s);
  EXPECT_EQ(s.right - s.left, 116);
  EXPECT_EQ(s.bottom - s.top, 600);
  POINT o0 = Origin(0);
  EXPECT_EQ(o0.x, 800 - 116);
  EXPECT_EQ(Origin(3).y, 3 * 98);
  strip->SetActiveIcon(0, true);
  kxtest::PumpMessages();
  const QImage px = kxtest::WindowImage(view.m_hWnd);
  EXPECT_TRUE(strip->Icon(0)->IsRendered());
  // Real pixels: many grey levels inside the thumbnail, all grey.
  std::set<uint32_t> levels;
  for (int y = 10; y < 88; ++y)
    for (int x = 10; x < 88; ++x) {
      const uint32_t c = At(px, o0.x + x, o0.y + y);
      EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);
      levels.insert(c);
    }
  EXPECT_GT(levels.size(), 40u);
  // The active thumbnail's frame has the active-border colour, the others are black.
  EXPECT_EQ(At(px, o0.x, o0.y + 50), ::GetSysColor(COLOR_ACTIVEBORDER) & 0xFFFFFF);
  POINT o2 = Origin(2);
  EXPECT_EQ(At(px, o2.x, o2.y + 50), 0u);
  // The multi-frame marker on image 1 only (amber at (2, 2) of the picture = (3, 3)).
  POINT o1 = Origin(1);
  EXPECT_EQ(At(px, o1.x + 3, o1.y + 3), 0xFFC800u);
  EXPECT_NE(At(px, o2.x + 3, o2.y + 3), 0xFFC800u);
  // Thumbnail 3 carries its texts in the bottom corners: the same picture as thumbnail 2
  // elsewhere, white text pixels there.
  POINT o3 = Origin(3);
  int differ = 0, white = 0;
  for (int y = 2; y < 96; ++y)
    for (int x = 2; x < 96; ++x) {
      const bool same = At(px, o2.x + x, o2.y + y) == At(px, o3.x + x, o3.y + y);
      if (!same) {
        ++differ;
        white += At(px, o3.x + x, o3.y + y) == 0xFFFFFF;
        EXPECT_GT(y, 60) << "texts only in the bottom corners";
      }
    }
  EXPECT_GT(white, 10);
  EXPECT_EQ(white, differ);
  kxtest::SaveWindowPng(view.m_hWnd, KX_TEST_OUTPUT_DIR, "CdBrowse_ThumbnailStripVertical");
  // A click on thumbnail 2 asks the view for image 2.
  kxtest::Click(strip->Icon(2)->m_hWnd, POINT{40, 40});
  kxtest::PumpUntil([&] { return !view.shown.empty(); });
  ASSERT_EQ(view.shown.size(), 1u);
  EXPECT_EQ(view.shown[0].first, 2u);
  EXPECT_EQ(view.shown[0].second, 1);
  // Activating thumbnail 8 scrolls it into view (6 fit in 600 pixels).
  strip->SetActiveIcon(8, true);
  EXPECT_EQ(strip->ScrollPos(), 3);
  EXPECT_EQ(Origin(8).y, 5 * 98);
  EXPECT_TRUE(strip->Icon(8)->IsActive());
  EXPECT_FALSE(strip->Icon(0)->IsActive());
  // Scroll bar requests: page up by the page, line down by one, never past the end.
  ::SendMessageA(strip->m_hWnd, WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_EQ(strip->ScrollPos(), 0);
  for (int i = 0; i < 20; ++i) ::SendMessageA(strip->m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(strip->ScrollPos(), 6) << "range 0 .. 11 with a page of 6";
  ::SendMessageA(strip->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 2), 0);
  EXPECT_EQ(strip->ScrollPos(), 2);
}

TEST_F(StripTest, HorizontalStripOfTwoRowsScrollsBackToTheColumnOfImageEleven) {
  Open(1300, 1400, false);
  series.count = 21;
  ASSERT_TRUE(strip->SetSerie(&series));
  const auto& g = strip->Grid();
  EXPECT_EQ(g.size, 130);
  EXPECT_EQ(g.rows, 2);
  EXPECT_EQ(g.columns, 11);
  strip->SetActiveIcon(10, true);
  EXPECT_EQ(strip->ScrollPos(), 1) << "column 10 lies past the ten that fit";
  strip->SetActiveIcon(11, true);
  EXPECT_EQ(strip->ScrollPos(), 0);
  EXPECT_EQ(Origin(11).x, 0);
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(view.m_hWnd, KX_TEST_OUTPUT_DIR, "CdBrowse_ThumbnailStripHorizontal");
}

TEST_F(StripTest, NoParentOrNoSeriesGivesNoThumbnails) {
  CGIconView orphan;
  EXPECT_FALSE(orphan.SetSerie(&series));
  EXPECT_EQ(orphan.ImageCount(), 0);
  Open(400, 400, true);
  series.count = 0;
  EXPECT_TRUE(strip->SetSerie(&series));
  EXPECT_EQ(strip->ImageCount(), 0);
}

}  // namespace
