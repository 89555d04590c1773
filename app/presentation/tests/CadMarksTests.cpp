// CAD marks: visibility by sensitivity, hit tests of the outlines, the cluster frame and
// the triangles, the failure frame, the CAD message's lifetime and the tooltip element,
// drawn on a recording surface over a manager of known size and zoom.
#include <presentation/CadMarks.h>

#include <foundation/GColor.h>
#include <rastercore/TI_Raster.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <testsupport/RecordingGraphics.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace {

// A manager over a view of the given size, image-to-screen scale s.
struct View {
  // With the default scale of 1, image and screen coordinates coincide, so tests can compare
  // screen results directly with the image points they set.
  GE_Manager manager;
  explicit View(float s = 1.0f, int width = 1000, int height = 800) {
    TI_Raster out;
    out.width = width;
    out.height = height;
    out.bitsPerPixel = 32;
    manager.SetOutRaster(out);
    TI_Mat m(s, s, 1.0f);
    manager.SetI2SMat(m);
  }
  GE_Container* container() { return manager.GetContainer(); }
  template <class T>
  T* Add(T* element) {
    // Tests never delete what they add. They keep the returned pointer and use it while the View,
    // and with it the manager and its container, is alive.
    container()->AddElement(element, true);
    return element;
  }
};

// Colours and sensitivities are set through static functions, so they outlive a single test. Each
// test starts from known colours, and TearDown puts the sensitivities back for the next one.
class CadMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fill and border get different values so that the cluster test can tell from a pen which of
    // the two colours a drawing call took.
    FWK::GAppColor::Set(FWK::GAppColor::Add("cCadMicroFillColor"), 0x0000FF);
    FWK::GAppColor::Set(FWK::GAppColor::Add("cCadMicroBorderColor"), 0xFFFF00);
    FWK::GAppColor::Set(FWK::GAppColor::Add("cInteractiveElement"), 0x00FF00);
    FWK::GAppColor::Set(FWK::GAppColor::Add("cStaticElement"), 0x00FF00);
  }
  void TearDown() override {
    // At 100 any threshold from 0 up is visible, so a test that sets no sensitivity sees its
    // marks.
    CCadSensitivity::SetMassesSensitivity(100);
    CCadSensitivity::SetMicrosSensitivity(100);
  }
};

using Mass = Vwr_GE_CadAnnotation<Vwr_GE_CadPolygonalMass>;
using Ellipse = Vwr_GE_CadAnnotation<Vwr_GE_CadEllipticMass>;
using Cluster = Vwr_GE_CadAnnotation<Vwr_GE_CadMicroCluster>;
using Micro = Vwr_GE_CadSensitive<Vwr_GE_CadMicro>;

// A message whose creation time the test moves back.
struct AgedMessage : Vwr_GE_CadMessage {
  using Vwr_GE_CadMessage::Vwr_GE_CadMessage;
  // Times count 10000 units to the millisecond, so two seconds are 2000 * 10000.
  void MadeAt(uint64_t time) { m_creationTime = time; }
};

TEST_F(CadMarks, VisibilityFollowsTheSensitivityOfTheKind) {
  // A mark shows when its threshold is negative or at least 100 - sensitivity. 49 at 51 shows
  // because 49 >= 49, while 49 at 50 is hidden because 49 < 50. Thresholds above 100 are accepted
  // too, so 250 shows even at sensitivity 0.
  struct Case {
    int threshold, sensitivity;
    bool visible;
  } cases[] = {{0, 100, true}, {99, 0, false}, {100, 0, true}, {-1, 0, true}, {49, 51, true},
               {49, 50, false}, {-7, 0, true}, {250, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threshold) + " at " + std::to_string(c.sensitivity));
    EXPECT_EQ(c.visible, ISensitiveObject::IsVisibleAt(c.threshold, c.sensitivity));
    CCadSensitivity::SetMassesSensitivity(c.sensitivity);
    // Micros stay at 100 while the masses vary, so a mass that read the other kind's setting would
    // fail the hidden cases.
    CCadSensitivity::SetMicrosSensitivity(100);
    EXPECT_EQ(c.visible, Mass(c.threshold).IsVisible());
    EXPECT_TRUE(Micro(c.threshold).IsVisible());  // micros follow their own sensitivity
    // Now the micros' setting changes too, and the cluster must follow it: a cluster counts as a
    // micro mark, not as a mass.
    CCadSensitivity::SetMicrosSensitivity(c.sensitivity);
    EXPECT_EQ(c.visible, Cluster(c.threshold).IsVisible());
  }
}

TEST_F(CadMarks, HiddenMarksAreNeitherDrawnNorHitAndCloneHidden) {
  View view;
  // Threshold 30 needs a sensitivity of at least 70, so the 50 and 80 used below fall on either
  // side of the limit.
  auto* mass = view.Add(new Mass(30));
  for (auto p : {TI_3Vec(100, 100, 0), TI_3Vec(200, 100, 0), TI_3Vec(200, 200, 0), TI_3Vec(100, 200, 0),
                 TI_3Vec(100, 100, 0)})
    mass->AddVertex(GE_Vertex(p, GE_COORDS_IMAGE));
  mass->Close();
  EXPECT_FALSE(mass->IsDeletable());
  EXPECT_FALSE(mass->IsResettable());
  EXPECT_TRUE(mass->IsActivable());
  EXPECT_EQ(33, mass->GetLayers());
  GE_Vertex click(TI_3Vec(150, 150, 0), GE_COORDS_IMAGE);
  // The mark is still visible here and the click lies in its middle, yet the button press is not
  // taken.
  EXPECT_FALSE(mass->LButtonDown(click));

  CCadSensitivity::SetMassesSensitivity(50);  // 30 < 50: hidden
  kxtest::RecordingGraphics g;
  EXPECT_FALSE(mass->Draw(&g));
  EXPECT_EQ(0u, g.Count("DrawPolyline"));
  bool changed = false;
  // The point is inside the square, so the large distance comes from the mark being hidden. A
  // small one would let the hit test pick a mark the user cannot see.
  EXPECT_FLOAT_EQ(100000.0f, mass->Distance2(TI_3Vec(150, 150, 0), &changed));
  // The clone is not added to the container, so the test owns it. Its displayed flag records the
  // visibility at the time of cloning, as the second clone below shows from the other side.
  std::unique_ptr<GE_Base> clone(mass->Clone());
  ASSERT_NE(nullptr, clone);
  EXPECT_FALSE(clone->GetDisplayedFlag());

  CCadSensitivity::SetMassesSensitivity(80);  // 30 >= 20: shown, with its black border first
  EXPECT_TRUE(mass->Draw(&g));
  // The recorder was not cleared, but the hidden drawing left no polyline, so both found here come
  // from the second Draw.
  const auto lines = g.Find("DrawPolyline");
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(0x000000u, lines[0].pen->GetColor());
  // The border pen is 2 wider and drawn first. The coloured line then covers its middle and leaves
  // a black edge on both sides; in the other order black would cover the colour.
  EXPECT_EQ(lines[1].pen->GetSize() + 2, lines[0].pen->GetSize());
  EXPECT_FALSE(mass->AreVerticesVisible());
  std::unique_ptr<GE_Base> shown(mass->Clone());
  EXPECT_TRUE(shown->GetDisplayedFlag());
}

TEST_F(CadMarks, RectangleOutlineCatchesItsInsideOtherPolygonsOnlyTheirVertices) {
  View view;
  // A negative threshold keeps the marks visible at any sensitivity, so the distances here depend
  // on geometry alone.
  auto* rect = view.Add(new Mass(-1));
  auto* hexagon = view.Add(new Mass(-1));
  for (auto p : {TI_3Vec(100, 100, 0), TI_3Vec(300, 100, 0), TI_3Vec(300, 300, 0), TI_3Vec(100, 300, 0),
                 TI_3Vec(100, 100, 0)})
    rect->AddVertex(GE_Vertex(p, GE_COORDS_IMAGE));
  for (auto p : {TI_3Vec(500, 100, 0), TI_3Vec(700, 100, 0), TI_3Vec(750, 200, 0), TI_3Vec(700, 300, 0),
                 TI_3Vec(500, 300, 0), TI_3Vec(450, 200, 0)})
    hexagon->AddVertex(GE_Vertex(p, GE_COORDS_IMAGE));
  EXPECT_FLOAT_EQ(0.0f, rect->Distance2(TI_3Vec(200, 200, 0), nullptr));
  EXPECT_FLOAT_EQ(0.0f, rect->Distance2(TI_3Vec(309, 200, 0), nullptr));  // within the 10-pixel margin
  // The right edge is at 300, so the margin ends at 310: 309 still hits and 311 does not.
  EXPECT_GT(rect->Distance2(TI_3Vec(311, 200, 0), nullptr), 0.0f);
  // The nearest corners, such as (700, 100), are about 141 pixels away.
  EXPECT_GT(hexagon->Distance2(TI_3Vec(600, 200, 0), nullptr), 0.0f);  // centre: far from every vertex
  // This point is 1.4 pixels from the corner (500, 100), which keeps the result below 10 whether
  // or not the distance is squared.
  EXPECT_LT(hexagon->Distance2(TI_3Vec(501, 101, 0), nullptr), 10.0f);
}

TEST_F(CadMarks, EllipseCatchesItsInsideAndBoundary) {
  View view;
  auto* ellipse = view.Add(new Ellipse(-1));
  // Centre (200, 200), axes 100 along x and 50 along y.
  ellipse->SetImageCoords(0, TI_3Vec(200, 200, 0));
  // Point 0 is the centre, point 1 the corner of the bounding box, and points 2 and 3 the ends of
  // the two half axes.
  ellipse->SetImageCoords(1, TI_3Vec(300, 250, 0));
  ellipse->SetImageCoords(2, TI_3Vec(300, 200, 0));
  ellipse->SetImageCoords(3, TI_3Vec(200, 250, 0));
  EXPECT_FLOAT_EQ(0.0f, ellipse->Distance2(TI_3Vec(200, 200, 0), nullptr));
  EXPECT_FLOAT_EQ(0.0f, ellipse->Distance2(TI_3Vec(300, 200, 0), nullptr));  // on the boundary (s² + t² = 1)
  EXPECT_FLOAT_EQ(0.0f, ellipse->Distance2(TI_3Vec(200, 250, 0), nullptr));
  // Here s = 101 / 100, so the sum is 1.0201 and just misses. At (290, 240) s = 0.9 and t = 0.8
  // give 1.45. A miss answers 500000, unlike the 100000 of a hidden mark.
  EXPECT_FLOAT_EQ(500000.0f, ellipse->Distance2(TI_3Vec(301, 200, 0), nullptr));
  EXPECT_FLOAT_EQ(500000.0f, ellipse->Distance2(TI_3Vec(290, 240, 0), nullptr));  // inside the box, outside the ellipse
}

TEST_F(CadMarks, ClusterFrameStandsClearAndHidesItsTrianglesWhenHovered) {
  View view;
  auto* cluster = view.Add(new Cluster(-1));
  // The larger corner is passed first, yet corner 0 must come out as the top left one, so the
  // argument order does not turn the frame round.
  cluster->SetRectangleParams(TI_3Vec(300, 300, 0), TI_3Vec(200, 200, 0));
  TI_3Vec corners[4];
  cluster->GetScreenCoords(corners, 4);
  // The frame stands 18.75 off the top, left and right but 12.5 off the bottom: x runs from 181.25
  // to 318.75 and y ends at 312.5.
  EXPECT_FLOAT_EQ(200 - 18.75f, corners[0].x);
  EXPECT_FLOAT_EQ(200 - 18.75f, corners[0].y);
  EXPECT_FLOAT_EQ(300 + 18.75f, corners[2].x);
  EXPECT_FLOAT_EQ(300 + 12.5f, corners[2].y);
  // The hit area reaches twice the frame's margin: 37.5 on the left, to x = 162.5, and 25 at the
  // bottom, to y = 325. Both limits still count as hits, and beyond them the answer is FLT_MAX.
  EXPECT_FLOAT_EQ(0.0f, cluster->Distance2(TI_3Vec(200 - 37.5f, 250, 0), nullptr));
  EXPECT_FLOAT_EQ(FLT_MAX, cluster->Distance2(TI_3Vec(200 - 38.0f, 250, 0), nullptr));
  EXPECT_FLOAT_EQ(0.0f, cluster->Distance2(TI_3Vec(250, 325, 0), nullptr));
  EXPECT_FLOAT_EQ(FLT_MAX, cluster->Distance2(TI_3Vec(250, 326, 0), nullptr));

  auto* micro = view.Add(new Micro(-1));
  micro->SetImageCoords(0, TI_3Vec(250, 250, 0));
  micro->SetCrossSize(15);
  // The triangle looks at its cluster's active state when it draws, so this link is what hides it
  // at the end of the test.
  micro->SetParentCluster(cluster);
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(micro->Draw(&g));
  auto arrows = g.Find("DrawArrow");
  ASSERT_EQ(1u, arrows.size());
  EXPECT_EQ(0x0000FFu, arrows[0].pen->GetColor());  // fill colour
  ASSERT_EQ(1u, g.Count("DrawPolygon"));
  EXPECT_EQ(0xFFFF00u, g.Find("DrawPolygon")[0].pen->GetColor());
  EXPECT_EQ(FWK::FULL, arrows[0].arrowType);

  // Recorded calls add up, so each state is counted from an empty recording.
  g.Clear();
  micro->SetActive(true);  // hovered: colours exchanged
  micro->Draw(&g);
  ASSERT_EQ(1u, g.Count("DrawArrow"));
  EXPECT_EQ(0xFFFF00u, g.Find("DrawArrow")[0].pen->GetColor());
  // The triangle's own hover is taken back first, so the cluster's is the only one left to explain
  // the empty drawing.
  micro->SetActive(false);

  g.Clear();
  cluster->SetActive(true);  // the frame hovered: no triangle
  micro->Draw(&g);
  EXPECT_EQ(0u, g.Count("DrawArrow"));
  EXPECT_EQ(0u, g.Count("DrawPolygon"));
}

TEST_F(CadMarks, FailureFrameInsetByTheSmallerMargin) {
  View view(1.0f, 1000, 800);
  auto* failure = view.Add(new Vwr_GE_CadFailure());
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(failure->Draw(&g));
  const auto lines = g.Find("DrawLine");
  ASSERT_EQ(6u, lines.size());
  // The first four arguments are the two end points. A 20-pixel inset in a 1000 by 800 view gives
  // edges at 980 and 780.
  EXPECT_EQ((std::vector<int>{20, 20, 980, 20}), std::vector<int>(lines[0].args.begin(), lines[0].args.begin() + 4));
  // The last two lines are the diagonals that cross the frame, from top left to bottom right and
  // from top right to bottom left.
  EXPECT_EQ((std::vector<int>{20, 20, 980, 780}), std::vector<int>(lines[4].args.begin(), lines[4].args.begin() + 4));
  EXPECT_EQ((std::vector<int>{980, 20, 20, 780}), std::vector<int>(lines[5].args.begin(), lines[5].args.begin() + 4));
  const auto texts = g.Find("DrawTextShadow");
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ("  CAD Failed", texts[0].text);
  EXPECT_EQ(25u, texts[0].font->GetSize());
}

TEST_F(CadMarks, MessageExpiresAfterTwoSecondsAndIsRemovedAfterTheDrawing) {
  View view;
  auto* message = view.Add(new Vwr_GE_CadMessage(view.container(), -1.0f));
  message->SetText("CADs are available");
  EXPECT_EQ(10000, message->GetPriority());
  const uint64_t t0 = message->GetCreationTime();
  // IsExpiredAt takes the time as an argument, so the limit is checked without waiting: 1999 ms is
  // still alive, and exactly 2000 ms is expired.
  EXPECT_FALSE(message->IsExpiredAt(t0 + 1999 * 10000ull));
  EXPECT_TRUE(message->IsExpiredAt(t0 + 2000 * 10000ull));
  EXPECT_TRUE(message->IsExpiredAt(t0 - 10000ull));  // clock set back: huge elapsed time

  kxtest::RecordingGraphics g;
  // Draw goes by the current time, so this must be reached within two seconds of making the
  // message.
  EXPECT_TRUE(message->Draw(&g));  // just made: drawn, one font size above the middle
  const auto texts = g.Find("DrawTextShadow");
  ASSERT_EQ(1u, texts.size());
  const int size = static_cast<int>(texts[0].font->GetSize());
  EXPECT_EQ((std::vector<int>{500, 400 - size}), std::vector<int>(texts[0].args.begin(), texts[0].args.begin() + 2));
  EXPECT_EQ(1u, g.Count("BeginAlphaBlend"));

  // An expired message draws nothing and stays in the container until the drawing is over.
  auto* old = view.Add(new AgedMessage(view.container(), 0.0f));
  // Counted after adding, so the number includes both messages.
  const int before = view.container()->GetElementsNumber();
  // The age is exactly at the limit, which already counts as expired, and the time passing until
  // Draw only adds to it.
  old->MadeAt(Vwr_GE_VolatileText::Now() - 2000 * 10000ull);  // made two seconds ago
  g.Clear();
  // Draw only marks the message. Taking it out here would change the container while its elements
  // are being drawn.
  EXPECT_FALSE(old->Draw(&g));
  EXPECT_EQ(0u, g.Count("DrawTextShadow"));
  EXPECT_TRUE(old->IsMarkedExpired());
  EXPECT_EQ(before, view.container()->GetElementsNumber());
  // The answer is the number removed: the old message goes and the fresh one stays. The old
  // pointer is not used after this call.
  EXPECT_EQ(1, Vwr_GE_VolatileText::RemoveExpired(view.container()));
  EXPECT_EQ(before - 1, view.container()->GetElementsNumber());
  EXPECT_TRUE(view.container()->Holds(message));
}

TEST_F(CadMarks, TooltipPublishesTheActiveMarksText) {
  View view;
  // A non-empty start value shows that drawing without an active mark clears the text instead of
  // leaving the last one.
  std::string target = "stale";
  auto* tooltip = view.Add(new Vwr_GE_Tooltip(view.container(), &target));
  EXPECT_EQ(12, tooltip->GetLayers());
  EXPECT_EQ(nullptr, tooltip->Clone());
  kxtest::RecordingGraphics g;
  EXPECT_FALSE(tooltip->Draw(&g));
  EXPECT_TRUE(target.empty());
  EXPECT_TRUE(g.Calls().empty());

  auto* mass = view.Add(new Mass(87));
  mass->AddVertex(GE_Vertex(TI_3Vec(10, 10, 0), GE_COORDS_IMAGE));
  mass->AddVertex(GE_Vertex(TI_3Vec(50, 10, 0), GE_COORDS_IMAGE));
  mass->SetInformation("F-01796\n111047: 87\n");
  // The point is one pixel below the line from (10, 10) to (50, 10), close enough for the mark to
  // become the active one.
  view.manager.MouseMove(POINT{20, 11});  // hovering the mark activates it
  ASSERT_EQ(mass, view.manager.GetActive());
  EXPECT_TRUE(tooltip->Draw(&g));
  // The tooltip draws no text on the surface itself; it hands the text over through the target
  // string.
  EXPECT_EQ(0u, g.Find("DrawText").size());
  // rfind with position 0 matches only at the start, so this checks that the text opens with two
  // line breaks.
  ASSERT_EQ(0u, target.rfind("\r\n\r\n", 0));
  EXPECT_NE(std::string::npos, target.find("111047: 87"));
}

}  // namespace
