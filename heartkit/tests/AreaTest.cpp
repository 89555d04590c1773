// The translucent stenosis area and the blending of pixel runs it draws with.
#include <heartkit/CAR_QCA_Area.h>

#include <shapekit/GE_Container.h>

#include <imagebank/CGBitmap.h>

#include "../src/CAR_Internal.h"
#include "HeartFixture.h"
#include <testsupport/SurfaceFixture.h>

#include <cmath>

using namespace hearttest;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr unsigned int kAreaColour = 0x000000FF;  // red

// The translucent drawings blend through the alpha-blending library, which the program
// loads at start-up: so do these tests.
class AlphaBlendLibrary : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(CGBitmap::AllocResources()); }
  void TearDown() override { CGBitmap::FreeResources(); }
};
// Registration happens during static initialisation, before the tests start. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const kAlphaBlendLibrary =
    ::testing::AddGlobalTestEnvironment(new AlphaBlendLibrary);

TEST(CarTransparentArea, RunsArePaintedWithTheirLengthAndBlended) {
  kxtest::Canvas canvas(40, 20, kWhite);
  // The triple is x, y and length relative to the area's origin: with origin (5, 6) it covers x 7
  // to 10 in row 9.
  short run[3] = {2, 3, 4};
  CGBitmap::DrawTransparentArea(canvas.dc(), 24, 20, 10, 5, 6, run, 1, kAreaColour, 96);
  const COLORREF blended = BlendColor(kAreaColour, kWhite, 96);
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 20; ++y) {
      const bool inRun = y == 6 + 3 && x >= 5 + 2 && x <= 5 + 5;
      EXPECT_EQ(canvas.At(x, y), inRun ? blended : kWhite) << x << "," << y;
    }
  // Opaque, and without a context or an area: nothing else changes.
  CGBitmap::DrawTransparentArea(canvas.dc(), 24, 20, 10, 5, 6, run, 1, kAreaColour, 255);
  // Opacity 255 replaces the blended pixel with the pure colour.
  EXPECT_EQ(canvas.At(7, 9), RGB(255, 0, 0));
  CGBitmap::DrawTransparentArea(nullptr, 24, 20, 10, 5, 6, run, 1, kAreaColour, 96);
  CGBitmap::DrawTransparentArea(canvas.dc(), 24, 0, 10, 5, 6, run, 1, kAreaColour, 96);
  // Only the 4 pixels of the run differ from white, so the calls with a null context and with a
  // zero width have painted nothing.
  EXPECT_EQ(canvas.Count(kWhite), 40 * 20 - 4);
}

TEST(CarAreaTransform, SmoothsTheInputAndTruncatesTowardZero) {
  struct Case {
    float scale, tx, ty;
  };
  // The second case reaches negative screen values, where truncation and flooring differ: y = 0.5
  // * 1.5 - 20.7 = -19.95 must give -19, not -20.
  for (const Case& c : {Case{2.0f, 3.0f, 4.0f}, Case{1.5f, -10.3f, -20.7f}}) {
    TI_List in = MakeList({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}});
    ASSERT_EQ(in.GetFLen(), 0);
    // The old point (7, 7) would show up in the length check if the output were not cleared first.
    TI_List out = MakeList({{7, 7}});
    CAR_QCA_Area::TransformList(&out, &in, Scale(c.scale, c.tx, c.ty));
    // Five points are 10 values, so more than 10 shows that smoothing has added points.
    ASSERT_GT(in.GetFLen(), 10) << "the input keeps its smoothed points";
    ASSERT_EQ(out.GetLen(), in.GetFLen()) << "one screen pair per smoothed pair, the old content gone";
    const float* f = in.GetFVec();
    for (int i = 0; i < in.GetFLen(); i += 2) {
      EXPECT_EQ(out.GetFirst()[i], static_cast<short>(std::trunc(f[i] * c.scale + c.tx))) << i;
      EXPECT_EQ(out.GetFirst()[i + 1], static_cast<short>(std::trunc(f[i + 1] * c.scale + c.ty))) << i;
    }
    EXPECT_FLOAT_EQ(f[1], 0.5f) << "smoothing adds half a pixel";
  }
}

// A vessel narrowing in its middle, in image coordinates: upper and lower edges from
// x = 10 to 90 and the two closing lines at its ends.
struct Stenosis {
  TI_List upper, closeLeft, lower, closeRight;
  Stenosis() {
    std::vector<std::pair<int, int>> up, down;
    // The bump is 1 at x = 50 and almost 0 at the ends, so the gap between the edges falls from 24
    // (20 to 44) to 8 (28 to 36).
    for (int x = 10; x <= 90; x += 5) {
      const double bump = std::exp(-std::pow((x - 50) / 12.0, 2.0));
      up.emplace_back(x, static_cast<int>(std::lround(20 + 8 * bump)));
      down.emplace_back(x, static_cast<int>(std::lround(44 - 8 * bump)));
    }
    upper = MakeList(up);
    lower = MakeList(down);
    // The closing lines have four points each, since the area refuses any with fewer than three.
    closeLeft = MakeList({{10, 20}, {10, 28}, {10, 36}, {10, 44}});
    closeRight = MakeList({{90, 44}, {90, 36}, {90, 28}, {90, 20}});
  }
};

class CarAreaTest : public HeartTest {
 protected:
  CarAreaTest() : canvas(220, 120, kWhite) {}
  void SetUp() override {
    HeartTest::SetUp();
    // Image (x, y) maps to screen (10 + 2x, 5 + 2y), the form in which the tests below write their
    // pixel positions.
    SetView(manager, Scale(2.0f, 10.0f, 5.0f), 220, 120);
    manager.SetDC(canvas.dc());
  }
  // The canvas is declared before the manager and so destroyed after it, because the manager is
  // given the canvas's device context.
  kxtest::Canvas canvas;
  GE_Manager manager;
};

TEST_F(CarAreaTest, FillsTheEnclosedRegionTranslucently) {
  CAR_QCA_Area area(manager.GetContainer());
  area.SetColor(GE_Color(kAreaColour));
  // Dashed or solid, the area is drawn the same way.
  area.SetDashed(true);
  Stenosis s;
  area.SetLists(&s.upper, &s.closeLeft, &s.lower, &s.closeRight);
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(area.Draw(&g));
  EXPECT_TRUE(g.Calls().empty()) << "the area is blended on the device context";
  canvas.Save("stenosis-area");

  const COLORREF blended = BlendColor(kAreaColour, kWhite, CAR_QCA_Area::kOpacity);
  // Inside: the vessel's centre line between the ends; outside: above, below, beyond.
  for (int x = 40; x <= 180; x += 10) EXPECT_EQ(canvas.At(x, 5 + 2 * 32), blended) << x;
  // Image row 22 lies inside the vessel near its ends, where the upper edge is at 20, but outside
  // it here, where the edge is at 28. The fill must therefore follow the edge and not the bounding
  // box.
  EXPECT_EQ(canvas.At(10 + 2 * 50, 5 + 2 * 22), kWhite) << "above the narrowed upper edge";
  EXPECT_EQ(canvas.At(10 + 2 * 50, 5 + 2 * 42), kWhite) << "below the narrowed lower edge";
  EXPECT_EQ(canvas.At(10 + 2 * 95, 5 + 2 * 32), kWhite) << "beyond the right end";
  EXPECT_EQ(canvas.At(5, 5), kWhite);
  // Only the two colours appear, and the area is smaller where the vessel narrows.
  EXPECT_EQ(canvas.Count(kWhite) + canvas.Count(blended), 220 * 120);
  auto columnHeight = [&](int x) {
    int n = 0;
    for (int y = 0; y < 120; ++y) n += canvas.At(x, y) == blended;
    return n;
  };
  // The gap is about 24 rows at image x 20 and 8 at x 50, so at zoom 2 the columns differ by about
  // 32 pixels. The margin of 20 leaves room for the outline and rounding.
  EXPECT_GT(columnHeight(10 + 2 * 20), columnHeight(10 + 2 * 50) + 20);
}

TEST_F(CarAreaTest, DrawsNothingWithoutEnoughPoints) {
  Stenosis s;
  // Two points are 4 coordinates, one short of the 5 that Draw asks for.
  TI_List twoPoints = MakeList({{10, 20}, {10, 44}});
  TI_List empty;
  struct Case {
    const char* name;
    TI_List *a, *b, *c, *d;
  };
  const Case cases[] = {
      {"closing line of two points", &s.upper, &twoPoints, &s.lower, &s.closeRight},
      {"second closing line of two points", &s.upper, &s.closeLeft, &s.lower, &twoPoints},
      {"no upper edge", &empty, &s.closeLeft, &s.lower, &s.closeRight},
      {"no lower edge", &s.upper, &s.closeLeft, &empty, &s.closeRight},
  };
  for (const Case& c : cases) {
    CAR_QCA_Area area(manager.GetContainer());
    area.SetLists(c.a, c.b, c.c, c.d);
    // A null graphics is enough here, because the area paints on the manager's device context.
    EXPECT_FALSE(area.Draw(nullptr)) << c.name;
  }
  CAR_QCA_Area fresh(manager.GetContainer());
  EXPECT_FALSE(fresh.Draw(nullptr)) << "a new area";
  EXPECT_EQ(canvas.Count(kWhite), 220 * 120);
}

TEST_F(CarAreaTest, KeepsItsListsWhenOneIsMissingAndCopiesThem) {
  Stenosis s;
  CAR_QCA_Area area(manager.GetContainer());
  area.SetLists(&s.upper, &s.closeLeft, &s.lower, &s.closeRight);
  area.SetLists(&s.upper, nullptr, &s.lower, &s.closeRight);
  EXPECT_EQ(area.GetList(1)->GetLen(), s.closeLeft.GetLen()) << "a missing list is refused whole";

  std::unique_ptr<GE_Base> clone(area.Clone());
  auto* copy = dynamic_cast<CAR_QCA_Area*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsKindOf("CAR_QCA_Area"));
  // An empty first list makes the area undrawable, so a clone that still paints cannot be sharing
  // that list.
  s.upper.Reset();
  area.SetLists(&s.upper, &s.closeLeft, &s.lower, &s.closeRight);
  EXPECT_FALSE(area.Draw(nullptr));
  EXPECT_TRUE(copy->Draw(nullptr)) << "the clone holds its own lists";
  EXPECT_NE(canvas.Count(kWhite), 220 * 120);
}

TEST_F(CarAreaTest, NeedsTheManagersDeviceContext) {
  Stenosis s;
  CAR_QCA_Area area(manager.GetContainer());
  area.SetLists(&s.upper, &s.closeLeft, &s.lower, &s.closeRight);
  manager.SetDC(nullptr);
  EXPECT_FALSE(area.Draw(nullptr));
  // Without a container there is no manager to ask for a device context.
  CAR_QCA_Area orphan(nullptr);
  orphan.SetLists(&s.upper, &s.closeLeft, &s.lower, &s.closeRight);
  EXPECT_FALSE(orphan.Draw(nullptr));
}

}  // namespace
