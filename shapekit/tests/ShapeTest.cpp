// Closed shapes: region statistics against independently computed values on padded
// rasters, measurement texts, shutters, and the ellipse, circle, three-point circle and
// rectangle built through the manager as a user draws them.
#include <shapekit/GE_Ellipse.h>

#include "ShapeFixture.h"

#include <libintl.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using shapetest::Px;
using shapetest::ShapeTest;
using shapetest::View;

namespace {

// A raster with rows padded to 4 bytes; the padding holds a value that must never be
// read. value(x, y) gives the stored sample.
struct PaddedRaster {
  // Owns the samples that raster.data points to, so this object must outlive every use of the
  // raster. A copied PaddedRaster would still point into the buffer of the original.
  std::vector<uint8_t> bytes;
  TI_Raster raster;
  // Fills the image row by row, stepping by the padded line length. For 5 x 3 pixels of 8 bits a
  // row takes 8 bytes, so the buffer has 24 and the last 3 of each row keep 0xEE; a reader that
  // steps by the plain width soon picks up wrong values.
  template <class F>
  PaddedRaster(int width, int height, int bits, bool isSigned, F value) {
    raster.width = width;
    raster.height = height;
    raster.bitsPerPixel = bits;
    raster.isSigned = isSigned;
    // Has to come before GetLineBytes is used, since the buffer size and the row offsets rely on
    // the padded line.
    raster.RoundWidth();
    bytes.assign(static_cast<size_t>(raster.GetLineBytes()) * height, 0xEE);
    // A depth of 12 bits also takes two bytes per sample.
    const int sample = bits > 8 ? 2 : 1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int v = value(x, y);
        uint8_t* p = bytes.data() + static_cast<size_t>(y) * raster.GetLineBytes() + static_cast<size_t>(x) * sample;
        if (sample == 2) {
          // Keeps the low 16 bits, so -5000 is stored in two's complement and 0xFFFF later reads
          // as -1 or 65535 depending on the raster's sign flag.
          const uint16_t raw = static_cast<uint16_t>(v);
          std::memcpy(p, &raw, 2);
        } else {
          *p = static_cast<uint8_t>(v);
        }
      }
    // Set after assign, which allocates the buffer; an address taken earlier would not be the one
    // in use.
    raster.data = bytes.data();
  }
};

// Mean and population deviation of the samples for which inside(x, y) holds.
template <class V, class In>
void Expected(int width, int height, V value, In inside, double& mean, double& sd, long long& n) {
  // Sums in double, straight from the value function and not from the stored bytes, so errors in
  // reading the raster cannot cancel out.
  double s = 0, q = 0;
  n = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (inside(x, y)) {
        const double v = value(x, y);
        s += v;
        q += v * v;
        ++n;
      }
  // Divides by n, not n - 1, which is what makes this the population deviation. If no pixel is
  // inside, both results are NaN and the caller's comparison fails.
  mean = s / n;
  sd = std::sqrt(q / n - mean * mean);
}

// Concrete shape whose area and statistics are set by hand, so the text can be checked without
// geometry or a raster.
class ShapeProbe : public GE_Shape {
 public:
  explicit ShapeProbe(GE_Container* c) : GE_Shape(c, 1, GE_MODE_POLYGON) {}
  GE_Base* Clone() const override { return new ShapeProbe(*this); }
  // Writes the inherited results directly; valid decides whether the mean and deviation lines
  // appear in the text.
  void Set(float mean, float sd, bool valid) { m_mean = mean; m_stdDev = sd; m_bStatsValid = valid; }
  float area = -1.0f;
  float GetArea() const override { return area; }
};

}  // namespace

TEST_F(ShapeTest, LineStatisticsClipAndReadStoredValues) {
  View view;
  // The last column stands out with 255, so a span that misses it or runs one byte into the
  // padding gives a different sum.
  PaddedRaster r8(5, 3, 8, false, [](int x, int) { return x == 4 ? 255 : x; });
  view.manager.SetRaster(r8.raster);
  ShapeProbe shape(view.container());
  double sum = 0, squares = 0;
  // Columns -3 to 10 are clipped to 0 to 4, so five samples are counted.
  EXPECT_EQ(shape.CalcLineStatistics(1, -3, 10, &sum, &squares), 5);
  EXPECT_DOUBLE_EQ(sum, 0 + 1 + 2 + 3 + 255);
  EXPECT_DOUBLE_EQ(squares, 1 + 4 + 9 + 255.0 * 255);
  // Rows above and below the image count nothing and leave the sums alone; the total checked
  // further down relies on that.
  EXPECT_EQ(shape.CalcLineStatistics(3, 0, 5, &sum, &squares), 0);
  EXPECT_EQ(shape.CalcLineStatistics(-1, 0, 5, &sum, &squares), 0);
  EXPECT_EQ(shape.CalcLineStatistics(0, 4, 10, &sum, &squares), 1);
  // The sums add up over calls: 261 from row 1 plus 255 from column 4 of row 0. A caller has to
  // zero them before a new region.
  EXPECT_DOUBLE_EQ(sum, 261 + 255);
  // The span starts beyond the last column and ends before its start; it counts as empty, not as a
  // negative number.
  EXPECT_EQ(shape.CalcLineStatistics(0, 7, 3, &sum, &squares), 0);

  // The odd sample sits in row 1, so a wrong line length would miss it. In this signed raster
  // 0xFFFF counts as -1.
  PaddedRaster s16(3, 2, 16, true, [](int x, int y) { return x == 1 && y == 1 ? 0xFFFF : 7; });
  view.manager.SetRaster(s16.raster);
  sum = squares = 0;
  EXPECT_EQ(shape.CalcLineStatistics(1, 0, 3, &sum, &squares), 3);
  EXPECT_DOUBLE_EQ(sum, 7 - 1 + 7);
  PaddedRaster u16(3, 2, 12, false, [](int x, int y) { return x == 1 && y == 1 ? 0xFFFF : 7; });
  view.manager.SetRaster(u16.raster);
  sum = squares = 0;
  shape.CalcLineStatistics(1, 0, 3, &sum, &squares);
  // Unsigned 12-bit data is taken with its full 16 stored bits: 65535 is not masked down to 12.
  EXPECT_DOUBLE_EQ(sum, 7 + 65535 + 7);

  // Shares the 8-bit buffer and changes the depth alone. A depth of 24 bits is not evaluated, so
  // the count is 0.
  TI_Raster deep = r8.raster;
  deep.bitsPerPixel = 24;
  view.manager.SetRaster(deep);
  EXPECT_EQ(shape.CalcLineStatistics(0, 0, 3, &sum, &squares), 0);
}

TEST_F(ShapeTest, MeasurementTextByPixelSizeAndArea) {
  // Pins the message language, so the expected "Mean:" does not depend on the machine's settings.
  std::setlocale(LC_MESSAGES, "C");
  struct Case {
    bool pixelSize;
    float area;
    bool valid;
    const char* text;
  } cases[] = {
      {true, 150.7f, true, "Mean:102\ns.d.:3\n150 mm\xB2"},
      {true, 12345.6f, false, "123 cm\xB2"},
      {true, 12345.6f, true, "Mean:102\ns.d.:3\n123 cm\xB2"},
      {true, 56.789f, false, "56.79 mm\xB2"},
      {true, 10000.0f, false, "10000 mm\xB2"},
      {true, 100.0f, false, "100.00 mm\xB2"},
      {true, -1.0f, false, "-1.00 mm\xB2"},
      {false, 99.9f, false, "99 pixel\xB2"},
      {false, 314.159f, true, "Mean:102\ns.d.:3\n314 pixel\xB2"},
  };
  // Whole numbers are truncated: 102.9 gives 102, 3.6 gives 3 and 150.7 gives 150. Up to and
  // including 100 mm the area has two decimals, above that none, and beyond 10000 it changes to
  // square centimetres, so 12345.6 becomes 123 while 10000 stays in millimetres. Without a pixel
  // size the area is in pixels, truncated even when small.
  for (const Case& c : cases) {
    View view;
    if (c.pixelSize) view.manager.SetPixelSize(1.0f, 1.0f);
    ShapeProbe shape(view.container());
    shape.area = c.area;
    shape.Set(102.9f, 3.6f, c.valid);
    EXPECT_EQ(shape.GetShapeText(), c.text) << c.area;
    kxtest::RecordingGraphics g;
    shape.DrawShapeText(&g, TI_3Vec(10.4f, 20.6f, 0, 0));
    ASSERT_EQ(g.Count("DrawTextShadow"), 1u);
    // The position is rounded, not truncated: 20.6 becomes 21.
    EXPECT_EQ(g.Find("DrawTextShadow")[0].args, (std::vector<int>{10, 21, 1}));
  }
}

TEST_F(ShapeTest, MeanPrefixIsTranslated) {
  const char* oldLocale = std::setlocale(LC_MESSAGES, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string it returned.
  const std::string previous = oldLocale ? oldLocale : "C";
  // gettext ignores LANGUAGE in the plain "C" locale, so another locale has to be active before
  // French can be chosen.
  ASSERT_NE(std::setlocale(LC_MESSAGES, "C.UTF-8"), nullptr);
  setenv("LANGUAGE", "fr", 1);
  bindtextdomain("KoltOXU", KX_BINARY_DIR "/locale");
  // Asks for single-byte text, the encoding in which \xB2 is the superscript two used in the
  // expected string.
  bind_textdomain_codeset("KoltOXU", "ISO-8859-15");
  View view;
  ShapeProbe shape(view.container());
  shape.area = 20.0f;
  shape.Set(1.0f, 2.0f, true);
  EXPECT_EQ(shape.GetShapeText(), "Moy.:1\ns.d.:2\n20 pixel\xB2");
  // Undone so that the tests that follow do not get French texts.
  unsetenv("LANGUAGE");
  std::setlocale(LC_MESSAGES, previous.c_str());
}

TEST_F(ShapeTest, CircleSpansAndStatisticsOnPaddedRasters) {
  struct Case {
    int width, bits;
    bool isSigned;
  } cases[] = {{101, 8, false}, {99, 16, true}, {97, 12, false}, {100, 16, true}};
  // The widths vary the padding: 101 bytes need 3 more, 99 and 97 two-byte samples need 2 more,
  // and 100 two-byte samples need none.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.width << "x" << k.bits << (k.isSigned ? " signed" : ""));
    auto value = [&k](int x, int y) {
      const int v = (x * 7 + y * 13) % 251;
      // Signed samples run from -5000 to 5000. The 12-bit ones reach 50000, beyond both 12 bits
      // and the signed range, so masking or a wrong sign would shift the mean.
      return k.bits == 8 ? v : (k.isSigned ? v * 40 - 5000 : v * 200);
    };
    PaddedRaster r(k.width, 100, k.bits, k.isSigned, value);
    View view;
    view.manager.SetRaster(r.raster);
    GE_Circle circle(view.container(), 2, GE_MODE_CIRCLE);
    GE_Vertex centre(TI_3Vec(50.3f, 40.0f, 0), GE_COORDS_IMAGE);
    // The qualified name picks the base class's Init, whatever the circle declares itself.
    circle.GE_Interactive::Init(centre);
    circle.SetActiveVertexIndex(1);
    // Dragging vertex 1 to 10 pixels from the centre sets the radius. The statistics are expected
    // to be valid from this call alone, as nothing else asks for them.
    circle.Modify(GE_Vertex(TI_3Vec(60.3f, 40.0f, 0), GE_COORDS_IMAGE));
    EXPECT_FLOAT_EQ(circle.GetRadius(), 10.0f);
    // Independently: row y holds the columns whose centres... as the rule states, the
    // span of row y runs from round(x1) to round(x2) exclusive where x1, x2 cross the rim.
    auto inside = [](int x, int y) {
      const double dy = y - 40.0;
      if (std::fabs(dy) >= 10.0) return false;
      const double half = std::sqrt(100.0 - dy * dy);
      // Row 40, through the centre: the rim is crossed at 40.3 and 60.3, which round to 40 and 60,
      // so columns 40 to 59 count.
      return x >= static_cast<int>(50.3 - half + 0.5) && x < static_cast<int>(50.3 + half + 0.5);
    };
    double mean, sd;
    long long n;
    auto doubleValue = [&value, &k](int x, int y) {
      const int v = value(x, y);
      return static_cast<double>(k.bits > 8 && k.isSigned ? static_cast<int16_t>(v) : v);
    };
    Expected(k.width, 100, doubleValue, inside, mean, sd, n);
    EXPECT_TRUE(inside(40, 40));
    EXPECT_TRUE(inside(59, 40));
    EXPECT_FALSE(inside(60, 40));
    EXPECT_TRUE(circle.AreStatisticsValid());
    // The shape returns float results, so the tolerance grows with the value; the small constant
    // covers a mean near zero.
    EXPECT_NEAR(circle.GetMean(), mean, std::fabs(mean) * 1e-5 + 1e-3);
    EXPECT_NEAR(circle.GetStdDev(), sd, sd * 1e-4 + 1e-3);
  }
  View view;
  GE_Circle circle(view.container(), 2, GE_MODE_CIRCLE);
  circle.SetParams(GE_Vertex(TI_3Vec(50.3f, 40.0f, 0), GE_COORDS_IMAGE), 10.0f);
  // No raster is set in this view, so the text holds the area alone: 3.14159 x 100, truncated to
  // 314.
  EXPECT_EQ(circle.GetShapeText(), "314 pixel\xB2");
}

TEST_F(ShapeTest, EllipseDrawnThroughTheManager) {
  View view;
  GE_Manager& m = view.manager;
  PaddedRaster r(63, 200, 8, false, [](int x, int y) { return (x + 3 * y) & 0xFF; });
  m.SetRaster(r.raster);
  m.SetMode(GE_MODE_ELLIPSE);
  // Screen pixels are image pixels + 0.5 here: press at C, drag the corner by (10, 10).
  m.LButtonDown(Px(30, 50));
  m.MouseMove(Px(40, 60));
  EXPECT_FALSE(m.LButtonUp(Px(40, 60)));
  auto* ellipse = dynamic_cast<GE_Ellipse*>(m.GetActive());
  ASSERT_NE(ellipse, nullptr);
  EXPECT_NEAR(ellipse->GetAngle(), 3.14159265f / 2, 1e-5f);
  // The radius is the distance dragged along one axis, 10, not the diagonal of about 14.1. Vertex
  // 3 ends up below the centre and vertex 2 to its right.
  EXPECT_NEAR(ellipse->GetRadius(), 10.0f, 1e-4f);
  EXPECT_NEAR(ellipse->GetVertex(3).x, 30.5f, 1e-4f);
  EXPECT_NEAR(ellipse->GetVertex(3).y, 60.5f, 1e-4f);
  EXPECT_NEAR(ellipse->GetVertex(2).x, 40.5f, 1e-4f);
  EXPECT_NEAR(ellipse->GetVertex(2).y, 50.5f, 1e-4f);
  EXPECT_TRUE(ellipse->AreStatisticsValid());

  // Stretch the second semi-axis to 5: a 10 x 5 ellipse turned by 90 degrees.
  ellipse->SetActiveVertexIndex(2);
  // Vertex 2 goes from 10 to 5 pixels beside the centre while the other semi-axis stays at 10,
  // hence the ratio 0.5.
  ellipse->Modify(GE_Vertex(TI_3Vec(35.5f, 50.5f, 0), GE_COORDS_IMAGE));
  EXPECT_NEAR(ellipse->GetRatio(), 0.5f, 1e-5f);
  auto inside = [](int x, int y) {
    // Semi-axis 10 along y, 5 along x, centred at (30.5, 50.5).
    const double dy = y - 50.5;
    if (std::fabs(dy) >= 10.0) return false;
    const double half = 5.0 * std::sqrt(1.0 - dy * dy / 100.0);
    // Row 50 as an example: the half width is about 4.99, the bounds round to 26 and 35, and
    // columns 26 to 34 count.
    return x >= static_cast<int>(30.5 - half + 0.5) && x < static_cast<int>(30.5 + half + 0.5);
  };
  double mean, sd;
  long long n;
  Expected(63, 200, [](int x, int y) { return static_cast<double>((x + 3 * y) & 0xFF); }, inside, mean, sd, n);
  EXPECT_NEAR(ellipse->GetMean(), mean, 1e-3);
  EXPECT_NEAR(ellipse->GetStdDev(), sd, 1e-3);
  EXPECT_NEAR(ellipse->GetArea(), 10.0f * 10.0f * 0.5f * 3.14159f, 1e-3f);

  kxtest::RecordingGraphics g;
  m.Draw(&g);
  const auto outline = g.Find("DrawPolylineShadow");
  ASSERT_EQ(outline.size(), 1u);
  // 100 steps around the ellipse need 101 points, the last one lying back at the start.
  ASSERT_EQ(outline[0].points.size(), 101u);
  // The outline closes on itself (the last angle is 2 x 3.14159, a hair short of a turn).
  EXPECT_LE(std::abs(outline[0].points.front().x - outline[0].points.back().x), 1);
  EXPECT_EQ(outline[0].points.front().y, outline[0].points.back().y);
  EXPECT_EQ(g.Count("DrawTextShadow"), 1u);
  // The text sits 5 pixels below the lowest point of the outline.
  EXPECT_EQ(g.Find("DrawTextShadow")[0].args[1], static_cast<int>(50.5f + 10.0f + 5.0f + 0.5f));

  // After SetParams the outline moves but area and statistics stay.
  const float area = ellipse->GetArea();
  ellipse->SetParams(TI_3Vec(0, 0, 0), TI_3Vec(20, 20, 0), TI_3Vec(), TI_3Vec(20, 0, 0));
  EXPECT_FLOAT_EQ(ellipse->GetArea(), area);
  // The opposite corners (0, 0) and (20, 20) put the centre, vertex 0, at (10, 10).
  EXPECT_FLOAT_EQ(ellipse->GetVertex(0).x, 10.0f);

  std::unique_ptr<GE_Base> clone(ellipse->Clone());
  auto* copy = dynamic_cast<GE_Ellipse*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->GetRatio(), 0.5f);
  EXPECT_FLOAT_EQ(copy->GetMean(), ellipse->GetMean());
  // The original is active at this point; a clone takes its shape and results but not that state.
  EXPECT_FALSE(copy->IsActive());
}

TEST_F(ShapeTest, EllipseHandlesShowWithinTwentyPixelsOfTheBox) {
  View view;
  GE_Ellipse ellipse(view.container(), 4, GE_MODE_ELLIPSE);
  GE_Vertex c(TI_3Vec(100, 100, 0), GE_COORDS_IMAGE);
  ellipse.Init(c, 10.0f);
  GE_Vertex near(TI_3Vec(129, 100, 0), GE_COORDS_SCREEN);
  GE_Vertex far(TI_3Vec(131, 100, 0), GE_COORDS_SCREEN);
  EXPECT_TRUE(ellipse.TestVertexVisibility(near));
  // The box ends at x = 110, so 129 lies within the 20 pixels and 131 outside. This call also
  // returns true although it leaves the handles hidden: the result is not the visibility itself,
  // which has to be asked for separately.
  EXPECT_TRUE(ellipse.TestVertexVisibility(far));
  EXPECT_FALSE(ellipse.AreVerticesVisible());
  EXPECT_FLOAT_EQ(ellipse.GetVertex(3).x, 110.0f);
}

TEST_F(ShapeTest, ThreePointCircleThroughTheManager) {
  struct Case {
    TI_Mat i2s;
    POINT p[3];
    bool kept;
  } cases[] = {
      {TI_Mat(), {{100, 100}, {110, 100}, {100, 110}}, true},
      {shapetest::Scale(0.5f), {{0, 0}, {500, 0}, {0, 500}}, false},  // radius 707 > 512
      {TI_Mat(), {{100, 100}, {150, 100}, {200, 100}}, false},       // one line: no centre
  };
  // In the first case the right angle lies at the first point, so the circle's diameter is the
  // line between the other two. In the second, the radius is about 354 on the screen and 707 in
  // the image, which shows that the limit applies to image units.
  for (const Case& c : cases) {
    View view(c.i2s);
    GE_Manager& m = view.manager;
    m.SetMode(GE_MODE_3POINTCIRCLE);
    for (int i = 0; i < 3; ++i) {
      m.MouseMove(c.p[i]);
      m.LButtonDown(c.p[i]);
      m.LButtonUp(c.p[i]);
      if (i < 2) {
        EXPECT_TRUE(m.IsSpecialMode());
      }
    }
    // The third click ends the mode whether the circle is kept or dropped, and no half-built
    // element may stay behind as the special one.
    EXPECT_FALSE(m.IsSpecialMode());
    EXPECT_EQ(m.GetSpecialElement(), nullptr);
    ASSERT_EQ(m.GetElementsNumber(), c.kept ? 1 : 0);
    if (!c.kept) continue;
    auto* circle = dynamic_cast<GE_3PointCircle*>(m.GetContainer()->GetElement(0));
    ASSERT_NE(circle, nullptr);
    // Once finished, the three clicked points are replaced by two vertices, as in an ordinary
    // circle.
    EXPECT_EQ(circle->GetNImageCoords(), 2);
    // The clicks mean (110.5, 100.5) and (100.5, 110.5) in the image; their midpoint is the centre
    // and half their distance, 7.07, the radius.
    EXPECT_NEAR(circle->GetCenter().x, 105.5f, 1e-3f);
    EXPECT_NEAR(circle->GetCenter().y, 105.5f, 1e-3f);
    EXPECT_NEAR(circle->GetRadius(), 7.0711f, 1e-3f);
    kxtest::RecordingGraphics g;
    circle->Draw(&g);
    ASSERT_EQ(g.Count("DrawCircle"), 1u);
    EXPECT_EQ(g.Find("DrawCircle")[0].args, (std::vector<int>{106, 106, 5}));
    EXPECT_EQ(g.Count("DrawPolylineShadow"), 1u);
    std::unique_ptr<GE_Base> clone(circle->Clone());
    // A copy is a plain circle: the three-point form matters while the circle is being built.
    EXPECT_EQ(dynamic_cast<GE_3PointCircle*>(clone.get()), nullptr);
    EXPECT_NE(dynamic_cast<GE_Circle*>(clone.get()), nullptr);
  }
}

TEST_F(ShapeTest, RectangleStatisticsAndArea) {
  struct Case {
    TI_3Vec a, b;
    int x0, y0, w, h;
  } cases[] = {
      {TI_3Vec(10.2f, 20.7f, 0), TI_3Vec(30.9f, 40.1f, 0), 10, 20, 20, 20},
      {TI_3Vec(-5, -5, 0), TI_3Vec(3, 3, 0), 0, 0, 3, 3},
      {TI_3Vec(98, 98, 0), TI_3Vec(120, 120, 0), 98, 98, 2, 2},
  };
  PaddedRaster r(100, 100, 16, true, [](int x, int y) { return (x * 31 + y * 17) % 4000 - 2000; });
  // Corners are truncated and the far side is exclusive: 10.2 to 30.9 covers columns 10 to 29. The
  // second rectangle is clipped at 0 and keeps columns 0 to 2; the third is clipped at 100 and
  // keeps 98 and 99.
  for (const auto& c : cases) {
    View view;
    view.manager.SetRaster(r.raster);
    GE_Rectangle rect(view.container());
    rect.SetRectangleParams(c.a, c.b);
    rect.CalcStatistics();
    double mean, sd;
    long long n;
    Expected(100, 100, [](int x, int y) { return static_cast<double>((x * 31 + y * 17) % 4000 - 2000); },
             [&c](int x, int y) { return x >= c.x0 && x < c.x0 + c.w && y >= c.y0 && y < c.y0 + c.h; }, mean, sd, n);
    EXPECT_TRUE(rect.AreStatisticsValid());
    EXPECT_NEAR(rect.GetMean(), mean, 1e-2);
    EXPECT_NEAR(rect.GetStdDev(), sd, 1e-2);
  }
  View view;
  GE_Rectangle rect(view.container());
  rect.SetRectangleParams(TI_3Vec(10.2f, 20.7f, 0), TI_3Vec(30.9f, 40.1f, 0));
  // The area uses the exact corners, 20.7 x 19.4 = 401.58, whereas the statistics cover 20 x 20
  // whole pixels.
  EXPECT_EQ(rect.GetShapeText(), "401 pixel\xB2");
  // Wholly outside the raster: no statistics.
  view.manager.SetRaster(r.raster);
  rect.SetRectangleParams(TI_3Vec(200, 200, 0), TI_3Vec(220, 220, 0));
  rect.CalcStatistics();
  EXPECT_FALSE(rect.AreStatisticsValid());
}

TEST_F(ShapeTest, RectangleCornersFollowTheScreenAxes) {
  View view;
  GE_Rectangle rect(view.container());
  rect.SetRectangleParams(TI_3Vec(0, 0, 0), TI_3Vec(10, 10, 0));
  rect.SetActiveVertexIndex(2);
  // Corner 2 moves while the opposite corner 0 stays at (0, 0). Corners 1 and 3 take one
  // coordinate from each, and vertex 4 is the centre.
  rect.Modify(GE_Vertex(TI_3Vec(20, 5, 0), GE_COORDS_IMAGE));
  EXPECT_FLOAT_EQ(rect.GetVertex(1).x, 20.0f);
  EXPECT_FLOAT_EQ(rect.GetVertex(1).y, 0.0f);
  EXPECT_FLOAT_EQ(rect.GetVertex(3).x, 0.0f);
  EXPECT_FLOAT_EQ(rect.GetVertex(3).y, 5.0f);
  EXPECT_FLOAT_EQ(rect.GetVertex(4).x, 10.0f);
  EXPECT_FLOAT_EQ(rect.GetVertex(4).y, 2.5f);
  rect.SetActiveVertexIndex(4);
  // The centre goes from (10, 2.5) to (11, 3.5), so the corners shift by (1, 1) and the size is
  // kept.
  rect.Modify(GE_Vertex(TI_3Vec(11, 3.5f, 0), GE_COORDS_IMAGE));
  EXPECT_FLOAT_EQ(rect.GetVertex(0).x, 1.0f);
  EXPECT_FLOAT_EQ(rect.GetVertex(2).y, 6.0f);
  // Handles: inside the rectangle grown by 50 pixels.
  GE_Vertex near(TI_3Vec(70, 3, 0), GE_COORDS_SCREEN);
  // The rectangle now spans x = 1 to 21, which puts the limit at 71: 70 is inside and 72 outside.
  // As with the ellipse, both calls return true.
  GE_Vertex far(TI_3Vec(72, 3, 0), GE_COORDS_SCREEN);
  EXPECT_TRUE(rect.TestVertexVisibility(near));
  EXPECT_TRUE(rect.TestVertexVisibility(far));
}

TEST_F(ShapeTest, RectangleDrawnThroughTheManagerWithItsShutters) {
  View view;
  GE_Manager& m = view.manager;
  PaddedRaster r(200, 100, 8, false, [](int, int) { return 9; });
  m.SetRaster(r.raster);
  m.SetMode(GE_MODE_RECTANGLE);
  m.LButtonDown(Px(20, 30));
  m.MouseMove(Px(60, 50));
  m.LButtonUp(Px(60, 50));
  auto* rect = dynamic_cast<GE_Rectangle*>(m.GetActive());
  ASSERT_NE(rect, nullptr);
  EXPECT_TRUE(rect->AreStatisticsValid());
  EXPECT_FLOAT_EQ(rect->GetMean(), 9.0f);
  kxtest::RecordingGraphics g;
  m.Draw(&g);
  ASSERT_EQ(g.Count("DrawRectangleShadow"), 1u) << g.Dump();
  // The mouse positions mean 20.5 to 60.5 and 30.5 to 50.5 in the image, and the outline rounds
  // them up. The dragged corner comes first.
  EXPECT_EQ(g.Find("DrawRectangleShadow")[0].args, (std::vector<int>{61, 51, 21, 31}));
  EXPECT_FALSE(g.Find("DrawRectangleShadow")[0].brush.has_value());
  ASSERT_EQ(g.Count("DrawTextShadow"), 1u);
  // Centred below the rectangle: x = 40.5 rounds to 41, and 5 pixels below the edge at 50.5 gives
  // 55.5, rounded to 56.
  EXPECT_EQ(g.Find("DrawTextShadow")[0].args, (std::vector<int>{41, 56, 1}));

  // Shutters: inside, then outside (the image spans 0..200 x 0..100 on the screen),
  // blended only while the rectangle is active.
  rect->SetShutterMode(GE_SHUTTER_INSIDE);
  g.Clear();
  rect->Draw(&g);
  EXPECT_EQ(g.Count("DrawRectangleShadow"), 0u);
  // The count is unsigned, so fewer than four rectangles would wrap to a huge number and fail the
  // check too.
  ASSERT_EQ(g.Count("DrawRectangle") - 4u, 1u) << g.Dump();  // four handles besides
  EXPECT_EQ(g.Calls()[0].op, "BeginAlphaBlend");
  EXPECT_EQ(g.Calls()[0].args[0], 127);
  // The shutter truncates where the outline rounds, so 20.5 becomes 20 here and 21 there. The
  // blend is closed again right after this one rectangle, before the handles are drawn.
  EXPECT_EQ(g.Calls()[1].args, (std::vector<int>{20, 30, 60, 50}));
  EXPECT_EQ(g.Calls()[1].brush->GetColor(), 0u);
  EXPECT_EQ(g.Calls()[2].op, "EndAlphaBlend");
  rect->SetActive(false);
  rect->SetShutterMode(GE_SHUTTER_OUTSIDE);
  rect->SetShutterBlack(false);
  g.Clear();
  rect->DrawShutter(&g);
  std::vector<std::vector<int>> bands;
  for (const auto& call : g.Find("DrawRectangle")) bands.push_back(call.args);
  // The order is top, left, right, bottom. The top and bottom bands take the full width, and the
  // side bands fill just the rows between them, so no area is painted twice.
  EXPECT_EQ(bands, (std::vector<std::vector<int>>{{0, 0, 200, 30}, {0, 30, 20, 50}, {61, 30, 200, 50}, {0, 50, 200, 100}}));
  // With the black setting off, the shutter takes the shape's own colour instead of 0.
  EXPECT_EQ(g.Find("DrawRectangle")[0].brush->GetColor(), shapetest::kInteractive);
  rect->SetAlphaBehaviorForShutter(GE_Shape::ALPHA_ALWAYS);
  g.Clear();
  rect->Draw(&g);
  // The rectangle is still inactive, so this blend comes from the changed setting and not from the
  // active state.
  EXPECT_EQ(g.Count("BeginAlphaBlend"), 1u);
  rect->SetAlphaBehaviorForShutter(static_cast<GE_Shape::E_ALPHA_BEHAVIOR_FOR_SHUTTER>(5));
  g.Clear();
  rect->Draw(&g);
  EXPECT_EQ(g.Count("BeginAlphaBlend"), 0u);

  // A rectangle flush with the left edge has no left band.
  rect->SetRectangleParams(TI_3Vec(0, 30, 0), TI_3Vec(60, 50, 0));
  g.Clear();
  rect->DrawShutter(&g);
  EXPECT_EQ(g.Count("DrawRectangle"), 3u);

  // The manager's shutter mode goes into new shapes.
  m.SetShutterMode(GE_SHUTTER_OUTSIDE);
  m.SetMode(GE_MODE_CIRCLE);
  m.MouseMove(Px(150, 20));
  m.LButtonDown(Px(150, 20));
  m.MouseMove(Px(160, 20));
  m.LButtonUp(Px(160, 20));
  auto* circle = dynamic_cast<GE_Circle*>(m.GetActive());
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->GetShutterMode(), GE_SHUTTER_OUTSIDE);
  g.Clear();
  circle->DrawShutter(&g);
  // Covered pixel by pixel, each run one pixel high: the row through the centre (150.5,
  // 20.5) stays open over the circle's width, pixel centres 140.5 .. 160.5 (those on the
  // circle stay open).
  EXPECT_EQ(g.Count("DrawSegments"), 0u);
  bool left = false, right = false;
  for (const auto& run : g.Find("DrawRectangle")) {
    EXPECT_EQ(run.args[1], run.args[3]);
    if (run.args[1] != 20) continue;
    // Column 139 ends the covered run left of the circle and 161 starts the one to its right, so
    // pixels 140 to 160 stay open.
    left = left || run.args[2] == 139;
    right = right || run.args[0] == 161;
    EXPECT_TRUE(run.args[2] < 140 || run.args[0] > 160) << run.args[0] << ".." << run.args[2];
  }
  // Both flags are needed: had no run been drawn in row 20, the check inside the loop would not
  // have been reached for it.
  EXPECT_TRUE(left && right);
}
