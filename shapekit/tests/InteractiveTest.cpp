// Vertices and interactive elements: coordinate conversions, hit tests, handle
// visibility, viability, handles drawn, information texts, static anchors.
#include <shapekit/GE_Interactive.h>

#include "ShapeFixture.h"

#include <rastercore/TI_Mat.h>

#include <cmath>

using shapetest::ShapeTest;
using shapetest::View;

namespace {

// Adds only a constructor and Clone to GE_Interactive, so the tests below exercise the base class
// behaviour itself. The vertex count is chosen by each test, down to 0 for the one that needs only
// the information text.
class Probe : public GE_Interactive {
 public:
  Probe(GE_Container* c, int n) : GE_Interactive(c, n, GE_MODE_CROSS) {}
  GE_Base* Clone() const override { return new Probe(*this); }
};

// A static element with a chosen anchor. It turns with the view until SetRotatable(false) is
// called, which the anchor test further down relies on.
class StaticProbe : public GE_Static {
 public:
  StaticProbe(GE_Container* c, GE_Dir dir) : GE_Static(c, GE_MODE_STATICTEXT, dir, true) {}
  GE_Base* Clone() const override { return new StaticProbe(*this); }
};

// Compares x and y only; z is left out, so a test that cares about depth must check it separately.
void ExpectVec(const TI_3Vec& v, float x, float y) {
  EXPECT_NEAR(v.x, x, 1e-4f);
  EXPECT_NEAR(v.y, y, 1e-4f);
}

}  // namespace

TEST_F(ShapeTest, CoordinateModesConvertThroughTheScreen) {
  // Screen = 2 * image + (10, 20) here, in a view of 800 x 600 pixels. The unequal offsets make a
  // swapped axis or a forgotten translation show up in the numbers.
  View view(shapetest::Scale(2.0f, 10.0f, 20.0f));
  Probe e(view.container(), 1);
  const GE_Vertex fraction(TI_3Vec(0.5f, 0.5f, 0.0f), GE_COORDS_VIEW_FRACTION);
  const GE_Vertex centre(TI_3Vec(0.1f, -0.2f, 0.0f), GE_COORDS_CENTER_OFFSET);
  const GE_Vertex screen(TI_3Vec(400.0f, 300.0f, 0.0f), GE_COORDS_SCREEN);
  const GE_Vertex image(TI_3Vec(5.0f, 7.0f, 0.0f), GE_COORDS_IMAGE);

  ExpectVec(e.TransformCoord(fraction, GE_COORDS_SCREEN), 400.0f, 300.0f);
  // Both centre offsets are multiplied by the view height, 600: 400 + 0.1 * 600 = 460 and 300 -
  // 0.2 * 600 = 180. Using the width for x would give 480.
  ExpectVec(e.TransformCoord(centre, GE_COORDS_SCREEN), 460.0f, 180.0f);
  ExpectVec(e.TransformCoord(screen, GE_COORDS_CENTER_OFFSET), 0.0f, 0.0f);
  ExpectVec(e.TransformCoord(screen, GE_COORDS_VIEW_FRACTION), 0.5f, 0.5f);
  // Forward through the matrix: 2 * 5 + 10 = 20 and 2 * 7 + 20 = 34. The next two checks go
  // backwards: (400 - 10) / 2 = 195 and (300 - 20) / 2 = 140.
  ExpectVec(e.TransformCoord(image, GE_COORDS_SCREEN), 20.0f, 34.0f);
  ExpectVec(e.TransformCoord(screen, GE_COORDS_IMAGE), 195.0f, 140.0f);
  ExpectVec(e.TransformCoord(fraction, GE_COORDS_IMAGE), 195.0f, 140.0f);
  EXPECT_EQ(e.TransformCoord(centre, GE_COORDS_IMAGE).GetCoordsMode(), GE_COORDS_IMAGE);
  ExpectVec(e.TransformCoord(image, GE_COORDS_VIEW_FRACTION), 20.0f / 800.0f, 34.0f / 600.0f);

  // Same mode: unchanged, flags and tags included; undefined stays undefined.
  GE_Vertex tagged(TI_3Vec(1, 2, 3), GE_COORDS_UNDEFINED);
  tagged.SetTags(4, 5);
  tagged.SetVisible(false);
  const GE_Vertex same = e.TransformCoord(tagged, GE_COORDS_UNDEFINED);
  EXPECT_EQ(same.GetTag1(), 4);
  EXPECT_FALSE(same.IsVisible());
  ExpectVec(same, 1.0f, 2.0f);
  // A vertex of undefined mode has no meaning on the screen, so asking for another mode returns an
  // undefined vertex rather than invented coordinates.
  EXPECT_EQ(e.TransformCoord(tagged, GE_COORDS_SCREEN).GetCoordsMode(), GE_COORDS_UNDEFINED);

  // Display-area fractions (the area is in image coordinates).
  TI_Rect area(10, 20, 100, 50);
  // The rectangle is read as left, top, width, height: the fraction (0.5, 1.0) is image point (10
  // + 50, 20 + 50) = (60, 70), and on screen (2 * 60 + 10, 2 * 70 + 20) = (130, 160).
  view.manager.SetDisplayArea(&area);
  ExpectVec(e.TransformCoord(GE_Vertex(TI_3Vec(0.5f, 1.0f, 0), GE_COORDS_DISPLAYAREA), GE_COORDS_SCREEN), 130.0f,
            160.0f);

  // An empty output raster gives no conversion from view fractions.
  View empty(TI_Mat(), 0, 0);
  Probe f(empty.container(), 1);
  EXPECT_EQ(f.TransformCoord(fraction, GE_COORDS_SCREEN).GetCoordsMode(), GE_COORDS_UNDEFINED);
}

TEST_F(ShapeTest, ScreenAndImageCoordinatesOfVertices) {
  View view(shapetest::Scale(2.0f));
  Probe e(view.container(), 2);
  // Screen coordinates are stored converted to image coordinates, (40, 60) / 2 = (20, 30), so the
  // vertex follows the image when the view changes.
  e.SetScreenCoords(0, TI_3Vec(40.0f, 60.0f, 0.0f));
  EXPECT_EQ(e.GetVertex(0).GetCoordsMode(), GE_COORDS_IMAGE);
  ExpectVec(e.GetVertex(0), 20.0f, 30.0f);
  ExpectVec(e.GetScreenCoords(0), 40.0f, 60.0f);
  e.SetVertex(1, GE_Vertex(TI_3Vec(0.25f, 0.5f, 0), GE_COORDS_VIEW_FRACTION));
  // The vertex keeps its view-fraction mode and is converted on reading: (0.25 * 800, 0.5 * 600) =
  // (200, 300) on screen, halved to (100, 150) in the image.
  ExpectVec(e.GetImageCoords(1), 100.0f, 150.0f);
  // An out-of-range index touches nothing.
  e.SetImageCoords(5, TI_3Vec(1, 1, 1));
  EXPECT_EQ(e.GetNImageCoords(), 2);
  // A bad index yields an undefined vertex, so a caller can recognise it by its mode.
  EXPECT_EQ(e.GetVertex(-1).GetCoordsMode(), GE_COORDS_UNDEFINED);
}

TEST_F(ShapeTest, HitTestThresholdsAndTies) {
  struct Case {
    TI_Mat i2s;
    const char* name;
  } matrices[] = {{shapetest::Scale(1.0f), "diagonal"}, {TI_RotMat(0.3f, 2), "rotated"}};
  // The checks are the same for both matrices because a rotation keeps lengths; only a hit test
  // that mishandles the off-diagonal terms would differ between them.
  for (const Case& m : matrices) {
    SCOPED_TRACE(m.name);
    View view(m.i2s);
    Probe e(view.container(), 2);
    e.SetImageCoords(0, TI_3Vec(100, 100, 0));
    e.SetImageCoords(1, TI_3Vec(128, 100, 0));
    bool changed = false;
    // The point is 14 pixels from either vertex, and the result is the squared distance, 14 * 14 =
    // 196.
    EXPECT_NEAR(e.Distance2(TI_3Vec(114, 100, 0), &changed), 196.0f, 1e-2f);
    EXPECT_EQ(e.GetActiveVertexIndex(), 0);  // tie: the first vertex
    EXPECT_FALSE(changed);
    // 14.1 squared is 198.81 and still a hit. At 15.1 the square would be 228.01, but a miss
    // returns the fixed value 226 and resets the active vertex to -1, which is reported as a
    // change.
    EXPECT_NEAR(e.Distance2(TI_3Vec(100, 85.9f, 0), &changed), 198.81f, 1e-2f);
    EXPECT_FLOAT_EQ(e.Distance2(TI_3Vec(100, 84.9f, 0), &changed), 226.0f);
    EXPECT_EQ(e.GetActiveVertexIndex(), -1);
    EXPECT_TRUE(changed);
    // The point used next lies exactly on vertex 0, so the miss can only come from the vertices
    // being hidden. They stay hidden for the rest of the loop body.
    e.GetVertex(0).SetVisible(false);
    e.GetVertex(1).SetVisible(false);
    EXPECT_FLOAT_EQ(e.Distance2(TI_3Vec(100, 100, 0), nullptr), 226.0f);
    e.SetInteractive(false);
    EXPECT_FLOAT_EQ(e.Distance2(TI_3Vec(100, 100, 0), nullptr), 226.0f);
    TI_3Vec p(100, 100, 0);
    EXPECT_FALSE(e.IsElementNearby(p));
    e.SetInteractive(true);
    EXPECT_TRUE(e.IsElementNearby(p));  // hidden vertices count here
    EXPECT_EQ(e.GetActiveVertexIndex(), 0);
  }
}

TEST_F(ShapeTest, ViabilityNeedsFivePixelsOfExtent) {
  View view(shapetest::Scale(1.0f));
  Probe e(view.container(), 2);
  // Width plus height is 2 + 2 = 4 here and 3 + 2 = 5 after the change below, where the element
  // becomes viable although neither side reaches five alone.
  e.SetImageCoords(0, TI_3Vec(10, 10, 0));
  e.SetImageCoords(1, TI_3Vec(12, 12, 0));
  EXPECT_FALSE(e.TestViability());
  e.SetImageCoords(1, TI_3Vec(13, 12, 0));
  EXPECT_TRUE(e.TestViability());
  // An element of one vertex has no extent to measure and is viable as it is.
  Probe single(view.container(), 1);
  EXPECT_TRUE(single.TestViability());
}

TEST_F(ShapeTest, HandlesAppearWithinTheAppearanceDistance) {
  View view(shapetest::Scale(2.0f));  // 50 screen pixels are 25 image units
  Probe e(view.container(), 1);
  e.SetImageCoords(0, TI_3Vec(100, 100, 0));
  // The vertex is at (200, 200) on screen. A distance of 49 shows the handles and exactly 50 hides
  // them, so the limit itself is excluded.
  GE_Vertex near(TI_3Vec(200 + 49, 200, 0), GE_COORDS_SCREEN);
  GE_Vertex far(TI_3Vec(200 + 50, 200, 0), GE_COORDS_SCREEN);
  // The return value tells whether the visibility changed, not whether the handles are visible:
  // repeating the same position returns false. The four calls therefore depend on their order.
  EXPECT_TRUE(e.TestVertexVisibility(near));
  EXPECT_TRUE(e.AreVerticesVisible());
  EXPECT_FALSE(e.TestVertexVisibility(near));
  EXPECT_TRUE(e.TestVertexVisibility(far));
  EXPECT_FALSE(e.AreVerticesVisible());
  EXPECT_FALSE(e.TestVertexVisibility(far));
}

TEST_F(ShapeTest, HandlesAreDrawnAsBoxesAndTheActiveVertexAsACross) {
  View view;
  Probe e(view.container(), 2);
  // The centre is rounded to (10, 21) before the box is built from 3 pixels before it to 4 after
  // it, giving 7, 18, 14, 25.
  e.SetImageCoords(0, TI_3Vec(10.4f, 20.6f, 0));
  e.SetImageCoords(1, TI_3Vec(50, 60, 0));
  e.SetCurPenProperties(GE_Color(0u), 5);
  kxtest::RecordingGraphics g;
  e.DrawVertices(&g);
  EXPECT_TRUE(g.Calls().empty());  // handles hidden
  e.SetVerticesVisibility(true);
  // The element must be active as well as have an active vertex for the cross to replace that
  // vertex's box; once it is inactive, further down, vertex 1 gets a box again.
  e.SetActive(true);
  e.SetActiveVertexIndex(1);
  e.DrawVertices(&g);
  ASSERT_EQ(g.Calls().size(), 2u) << g.Dump();
  const auto& box = g.Calls()[0];
  EXPECT_EQ(box.op, "DrawRectangle");
  EXPECT_EQ(box.args, (std::vector<int>{7, 18, 14, 25}));
  EXPECT_EQ(box.pen->GetColor(), 0u);
  EXPECT_EQ(box.brush->GetColor(), 0xFFFFFFu);
  const auto& cross = g.Calls()[1];
  EXPECT_EQ(cross.op, "DrawCrossShadow");
  EXPECT_EQ(cross.args, (std::vector<int>{50, 60, 3 + 2}));
  EXPECT_FALSE(cross.upright);
  EXPECT_EQ(cross.pen->GetColor(), 0xFFFFFFu);
  // Hidden vertices get no box.
  g.Clear();
  e.SetActive(false);
  e.GetVertex(0).SetVisible(false);
  e.DrawVertices(&g);
  EXPECT_EQ(g.Count("DrawRectangle"), 1u);
}

TEST_F(ShapeTest, InformationTextGetsCarriageReturns) {
  // The text needs neither a container nor vertices.
  Probe e(nullptr, 0);
  e.SetInformation("a\nb");
  EXPECT_EQ(e.GetInformation(), "a\r\nb");
  e.SetInformation("a\r\nb");
  EXPECT_EQ(e.GetInformation(), "a\r\r\nb");
  // A null pointer clears the text instead of keeping the previous one.
  e.SetInformation(nullptr);
  EXPECT_EQ(e.GetInformation(), "");
}

TEST_F(ShapeTest, ProjectionTransformAndModeSetting) {
  View view;
  Probe e(view.container(), 2);
  e.SetImageCoords(0, TI_3Vec(1, 2, 7));
  e.SetImageCoords(1, TI_3Vec(3, 4, -2));
  TI_3Vec plane(0, 0, 1, -5);  // z = 5
  // The plane's normal is the z axis, so both vertices reach z = 5, one from above and one from
  // below, while x and y stay as they were for the shift that follows.
  e.ProjectOnPlane(&plane);
  EXPECT_FLOAT_EQ(e.GetVertex(0).z, 5.0f);
  EXPECT_FLOAT_EQ(e.GetVertex(1).z, 5.0f);
  TI_Mat shift = TI_TransMat(1.0f, 2.0f, 0.0f);
  e.ApplyTransformation(shift);
  ExpectVec(e.GetVertex(0), 2.0f, 4.0f);
  e.SetCoordsMode(GE_COORDS_SCREEN);
  EXPECT_EQ(e.GetVertex(1).GetCoordsMode(), GE_COORDS_SCREEN);
  // Vertex 1 is (3 + 1, 4 + 2) = (4, 6) after the shift, and setting the mode leaves these numbers
  // as they are.
  ExpectVec(e.GetVertex(1), 4.0f, 6.0f);
}

TEST_F(ShapeTest, RotatableStaticAnchorsFollowTheOrientation) {
  struct Case {
    TI_Mat i2s;
    GE_Dir anchor, expected;
  } cases[] = {
      {TI_Mat(-1.0f, 1.0f, 1.0f), GE_DIR_TOPRIGHT, GE_DIR_TOPLEFT},     // horizontal flip
      {TI_RotMat(1.5707964f, 2), GE_DIR_TOPRIGHT, GE_DIR_BOTTOMRIGHT},  // quarter turn
      {TI_Mat(1.0f, -1.0f, 1.0f), GE_DIR_TOPRIGHT, GE_DIR_BOTTOMRIGHT}, // vertical flip
      {TI_Mat(-1.0f, 1.0f, 1.0f), GE_DIR_CENTER, GE_DIR_CENTER},
      {TI_Mat(), GE_DIR_LEFT, GE_DIR_LEFT},
  };
  for (const auto& c : cases) {
    View view(c.i2s);
    StaticProbe s(view.container(), c.anchor);
    // The anchor is read after drawing, and a null graphics object is enough for that. With y
    // pointing down, the quarter turn takes top right (1, -1) to (1, 1), which is bottom right.
    EXPECT_TRUE(s.Draw(nullptr));
    EXPECT_EQ(s.GetCurrentPosition(), c.expected) << "anchor " << c.anchor;
  }
  View view(TI_Mat(-1.0f, 1.0f, 1.0f));
  StaticProbe fixed(view.container(), GE_DIR_TOPRIGHT);
  fixed.SetRotatable(false);
  fixed.Draw(nullptr);
  EXPECT_EQ(fixed.GetCurrentPosition(), GE_DIR_TOPRIGHT);
  // A corner anchor does not count as horizontal, while the plain top anchor below does.
  EXPECT_FALSE(fixed.IsHorizontal());
  StaticProbe top(view.container(), GE_DIR_TOP);
  top.Draw(nullptr);
  EXPECT_TRUE(top.IsHorizontal());
}

TEST_F(ShapeTest, ElementsAreActivableOnlyWithATool) {
  View view;
  Probe e(view.container(), 1);
  for (GE_Mode mode : {GE_MODE_NONE, GE_MODE_ZOOM}) {
    view.manager.SetMode(mode);
    EXPECT_FALSE(e.IsActivable());
  }
  // The element itself was built for GE_MODE_CROSS, so the manager's mode does not have to match
  // the element's type.
  view.manager.SetMode(GE_MODE_LINE);
  EXPECT_TRUE(e.IsActivable());
  e.SetDisplayedFlag(false);
  EXPECT_FALSE(e.IsActivable());
  // Without a container there is no manager whose mode could be asked, and the answer is false.
  Probe orphan(nullptr, 1);
  EXPECT_FALSE(orphan.IsActivable());
}
