// Element manager: scripted press, move and release sequences creating, dragging,
// hovering over and deleting elements; tools without elements; clones and copies.
#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Point.h>
#include <shapekit/GE_Text.h>

#include "ShapeFixture.h"

#include <memory>

using shapetest::Px;
using shapetest::ShapeTest;
using shapetest::View;

namespace {

// Press at a, drag through b, release at b.
bool Stroke(GE_Manager& m, POINT a, POINT b) {
  m.LButtonDown(a);
  m.MouseMove(b);
  return m.LButtonUp(b);
}

}  // namespace

TEST_F(ShapeTest, AClickWithoutDragLeavesNoLine) {
  View view;
  GE_Manager& m = view.manager;
  m.SetMode(GE_MODE_LINE);
  EXPECT_TRUE(m.LButtonDown(Px(100, 100)));
  ASSERT_EQ(m.GetElementsNumber(), 1);
  EXPECT_EQ(m.GetActive()->GetSerialNumber(), 1);
  EXPECT_TRUE(m.GetActive()->IsDeletable());
  EXPECT_TRUE(m.LButtonUp(Px(100, 100)));
  EXPECT_EQ(m.GetElementsNumber(), 0);
  EXPECT_EQ(m.GetActive(), nullptr);
  // The next line is number 1 again.
  Stroke(m, Px(100, 100), Px(140, 100));
  ASSERT_EQ(m.GetElementsNumber(), 1);
  EXPECT_EQ(m.GetContainer()->GetElement(0)->GetSerialNumber(), 1);
  // Too short to live: 2 + 2 pixels.
  Stroke(m, Px(300, 300), Px(302, 302));
  EXPECT_EQ(m.GetElementsNumber(), 1);
}

TEST_F(ShapeTest, ADragCreatesAnActiveLineWithHandles) {
  View view(shapetest::Scale(2.0f));
  GE_Manager& m = view.manager;
  m.SetMode(GE_MODE_LINE);
  m.SetPixelSize(0.5f, 0.5f);
  EXPECT_FALSE(Stroke(m, Px(100, 100), Px(120, 100)));
  ASSERT_EQ(m.GetElementsNumber(), 1);
  auto* line = dynamic_cast<GE_Line*>(m.GetActive());
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->IsActive());
  EXPECT_TRUE(line->AreVerticesVisible());
  // The press point is the end that stays; vertex 0 followed the drag.
  EXPECT_FLOAT_EQ(line->GetVertex(2).x, 50.25f);
  EXPECT_FLOAT_EQ(line->GetVertex(0).x, 60.25f);
  EXPECT_EQ(line->GetLengthText(), "5.0 mm");

  // Drawing through the manager: the line in the highlight colour, its handles, its text.
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(m.Draw(&g));
  ASSERT_EQ(g.Count("DrawLineShadow"), 1u) << g.Dump();
  EXPECT_EQ(g.Find("DrawLineShadow")[0].args, (std::vector<int>{121, 101, 101, 101}));
  EXPECT_EQ(g.Find("DrawLineShadow")[0].pen->GetColor(), shapetest::kHighlight);
  EXPECT_EQ(g.Count("DrawTextShadow"), 1u);
  EXPECT_EQ(g.Count("DrawCrossShadow") + g.Count("DrawRectangle"), 4u);

  // Dragging the far end by pressing on it.
  EXPECT_TRUE(m.LButtonDown(Px(100, 100)));
  EXPECT_EQ(m.GetElementsNumber(), 1);
  EXPECT_EQ(line->GetActiveVertexIndex(), 2);
  m.MouseMove(Px(100, 160));
  m.LButtonUp(Px(100, 160));
  EXPECT_FLOAT_EQ(line->GetVertex(2).y, 80.25f);
  EXPECT_FLOAT_EQ(line->GetVertex(1).y, (80.25f + 50.25f) / 2.0f);
}

TEST_F(ShapeTest, HoverActivatesOnceAndLeavingClears) {
  View view;
  GE_Manager& m = view.manager;
  m.SetMode(GE_MODE_LINE);
  Stroke(m, Px(100, 100), Px(200, 100));
  Stroke(m, Px(100, 300), Px(200, 300));
  ASSERT_EQ(m.GetElementsNumber(), 2);
  EXPECT_TRUE(m.MouseMove(Px(400, 500)));  // away from both: the active one is dropped
  EXPECT_EQ(m.GetActive(), nullptr);
  EXPECT_FALSE(m.MouseMove(Px(401, 500)));
  EXPECT_TRUE(m.MouseMove(Px(101, 101)));
  GE_Interactive* first = m.GetActive();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(m.MouseMove(Px(101, 101)));
  EXPECT_TRUE(m.MouseMove(Px(101, 301)));
  EXPECT_NE(m.GetActive(), first);
  EXPECT_FALSE(m.MouseMove(Px(102, 301)));

  // Leaving the tool: the next Draw clears the active element and every handle.
  m.SetMode(GE_MODE_NONE);
  kxtest::RecordingGraphics g;
  m.Draw(&g);
  EXPECT_EQ(m.GetActive(), nullptr);
  for (int i = 0; i < m.GetElementsNumber(); ++i)
    EXPECT_FALSE(static_cast<GE_Interactive*>(m.GetContainer()->GetElement(i))->AreVerticesVisible());
  // Without a tool, presses create nothing and hovering activates nothing.
  EXPECT_FALSE(m.LButtonDown(Px(101, 101)));
  m.LButtonUp(Px(101, 101));
  EXPECT_EQ(m.GetElementsNumber(), 2);
  m.MouseMove(Px(101, 101));
  EXPECT_EQ(m.GetActive(), nullptr);
  // SetActiveElement ignores the tool; over empty space with nothing active it is true.
  EXPECT_TRUE(m.SetActiveElement(Px(600, 500)));
  EXPECT_TRUE(m.SetActiveElement(Px(101, 101)));
  EXPECT_NE(m.GetActive(), nullptr);
}

TEST_F(ShapeTest, TextToolNeedsATextAndDropsAnEmptyOne) {
  View view;
  GE_Manager& m = view.manager;
  m.SetMode(GE_MODE_TEXT);
  EXPECT_TRUE(m.LButtonDown(Px(50, 50)));
  EXPECT_TRUE(m.GetTextNeeded());
  m.LButtonUp(Px(50, 50));
  EXPECT_EQ(m.GetElementsNumber(), 1);  // one vertex: always viable
  EXPECT_FALSE(m.SetText(""));
  EXPECT_EQ(m.GetElementsNumber(), 0);
  EXPECT_FALSE(m.GetTextNeeded());
  m.LButtonDown(Px(50, 50));
  m.LButtonUp(Px(50, 50));
  EXPECT_TRUE(m.SetText("Lesion\nright"));
  auto* text = dynamic_cast<GE_Text*>(m.GetActive());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetLineCount(), 2);
}

TEST_F(ShapeTest, ZoomToolShowsATargetWhilePressed) {
  View view;
  GE_Manager& m = view.manager;
  m.SetMode(GE_MODE_ZOOM);
  EXPECT_FALSE(m.LButtonDown(Px(200, 150)));
  EXPECT_EQ(m.GetElementsNumber(), 0);
  ASSERT_NE(m.GetZoomTarget(), nullptr);
  kxtest::RecordingGraphics g;
  m.Draw(&g);
  EXPECT_EQ(g.Count("DrawCircleShadow"), 0u);  // not shown before a move
  m.MouseMove(Px(210, 150));
  EXPECT_TRUE(m.IsZoomTargetShown());
  g.Clear();
  m.Draw(&g);
  ASSERT_EQ(g.Count("DrawCircleShadow"), 1u) << g.Dump();
  const auto circle = g.Find("DrawCircleShadow")[0];
  EXPECT_EQ(circle.args, (std::vector<int>{201, 151, 10}));
  EXPECT_EQ(circle.pen->GetColor(), 0xFFFFFFu);
  EXPECT_EQ(g.Count("DrawLineShadow"), 4u);
  EXPECT_EQ(g.Find("DrawLineShadow")[0].args, (std::vector<int>{206, 151, 216, 151}));
  m.LButtonUp(Px(210, 150));
  EXPECT_EQ(m.GetZoomTarget(), nullptr);
  g.Clear();
  m.Draw(&g);
  EXPECT_EQ(g.Count("DrawCircleShadow"), 0u);
  // Without the display-zoom switch the target is never shown.
  m.SetDisplayZoom(false);
  m.LButtonDown(Px(200, 150));
  m.MouseMove(Px(210, 150));
  EXPECT_FALSE(m.IsZoomTargetShown());
  m.LButtonUp(Px(210, 150));
}

TEST_F(ShapeTest, PixelValueToolReadsTheRasterUnderThePointer) {
  View view;
  GE_Manager& m = view.manager;
  std::vector<uint8_t> pixels(16 * 8);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i);
  TI_Raster raster;
  raster.width = 16;
  raster.height = 8;
  raster.bitsPerPixel = 8;
  raster.data = pixels.data();
  m.SetRaster(raster);
  m.SetMode(GE_MODE_PIXELVALUE);
  EXPECT_TRUE(m.MouseMove(Px(10, 3)));
  kxtest::RecordingGraphics g;
  m.Draw(&g);
  ASSERT_EQ(g.Count("DrawTextShadow"), 1u) << g.Dump();
  EXPECT_EQ(g.Find("DrawTextShadow")[0].text, "58");  // row 3, column 10
  EXPECT_EQ(g.Find("DrawTextShadow")[0].args[2], 2);
  m.SetPointerStringFormat("v=%d");
  g.Clear();
  m.Draw(&g);
  EXPECT_EQ(g.Find("DrawTextShadow")[0].text, "v=58");
  // A click leaves a read-out element; its clone keeps the value.
  m.LButtonDown(Px(10, 3));
  m.LButtonUp(Px(10, 3));
  ASSERT_EQ(m.GetElementsNumber(), 1);
  m.MouseMove(Px(12, 3));
  g.Clear();
  m.Draw(&g);
  std::unique_ptr<GE_Base> frozen(m.GetContainer()->GetElement(0)->Clone());
  pixels[3 * 16 + 10] = 200;
  frozen->SetContainer(m.GetContainer());
  g.Clear();
  frozen->Draw(&g);
  EXPECT_EQ(g.Find("DrawTextShadow")[0].text, "58");
  // Outside the raster: no text.
  m.MouseMove(Px(40, 3));
  g.Clear();
  m.Draw(&g);
  EXPECT_EQ(g.Count("DrawTextShadow"), 1u);  // only the element inside the raster
  m.MouseLeave();
  EXPECT_FALSE(m.GetPointerElement()->GetDisplayedFlag());
}

TEST_F(ShapeTest, DeleteActiveRespectsTheFactoryMark) {
  View view;
  GE_Manager& m = view.manager;
  m.SetMode(GE_MODE_CROSS);
  auto* owned = new GE_Cross(m.GetContainer());
  owned->SetImageCoords(0, TI_3Vec(300, 300, 0));
  m.AddElement(owned);
  m.MouseMove(Px(300, 300));
  ASSERT_EQ(m.GetActive(), owned);
  m.DeleteActive(true);
  EXPECT_EQ(m.GetElementsNumber(), 1);  // not created by the factory
  m.DeleteActive(false);
  EXPECT_EQ(m.GetElementsNumber(), 0);
  EXPECT_EQ(m.GetActive(), nullptr);
  // TidyUp removes an unfinished element; MouseLeave ends the special mode.
  m.LButtonDown(Px(50, 50));
  m.SetSpecialMode(true);
  m.TidyUp();
  EXPECT_EQ(m.GetElementsNumber(), 0);
  EXPECT_FALSE(m.IsSpecialMode());
  m.LButtonDown(Px(50, 50));
  m.SetSpecialMode(true);
  m.MouseLeave();
  EXPECT_EQ(m.GetElementsNumber(), 0);
  // Bulk deletion forgets the active element.
  Stroke(m, Px(60, 60), Px(60, 60));
  ASSERT_NE(m.GetActive(), nullptr);
  m.DeleteAllOfType(GE_MODE_CROSS);
  EXPECT_EQ(m.GetActive(), nullptr);
  EXPECT_EQ(m.GetElementsNumber(), 0);
}

TEST_F(ShapeTest, ResetKeepsFixedElementsAndForgetsTheActiveOne) {
  View view;
  GE_Manager& m = view.manager;
  m.SetMode(GE_MODE_LINE);
  Stroke(m, Px(100, 100), Px(200, 100));
  m.AddElement(new GE_DisplayedSpline(m.GetContainer(), nullptr));
  ASSERT_NE(m.GetActive(), nullptr);
  m.Reset();
  EXPECT_EQ(m.GetActive(), nullptr);
  ASSERT_EQ(m.GetElementsNumber(), 1);
  EXPECT_EQ(m.GetContainer()->GetElement(0)->GetType(), GE_MODE_DISPLAYEDSPLINE);
}

TEST_F(ShapeTest, CloneAndCopyGiveIndependentElements) {
  View view;
  GE_Manager& m = view.manager;
  m.SetMode(GE_MODE_LINE);
  m.SetPixelSize(0.5f, 0.5f);
  Stroke(m, Px(100, 100), Px(200, 100));
  Stroke(m, Px(100, 200), Px(200, 200));
  m.SetMode(GE_MODE_CROSS);
  Stroke(m, Px(300, 300), Px(300, 300));
  m.SetWindowActive(false);
  auto* extra = new GE_Cross(m.GetContainer());
  m.SetAdditionalElement(extra);
  ASSERT_EQ(m.GetElementsNumber(), 3);

  std::unique_ptr<GE_Manager> clone(m.Clone());
  EXPECT_EQ(clone->GetElementsNumber(), 3);
  EXPECT_EQ(clone->GetMode(), GE_MODE_NONE);
  EXPECT_EQ(clone->GetActive(), nullptr);
  EXPECT_TRUE(clone->IsWindowActive());
  float px, py;
  clone->GetPixelSize(px, py);
  EXPECT_FLOAT_EQ(px, 0.5f);
  ASSERT_NE(clone->GetAdditionalElement(), nullptr);
  EXPECT_NE(clone->GetAdditionalElement(), extra);  // a clone, owned by the new manager
  for (int i = 0; i < 3; ++i) {
    GE_Base* mine = m.GetContainer()->GetElement(i);
    GE_Base* theirs = clone->GetContainer()->GetElement(i);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(theirs->GetContainer(), clone->GetContainer());
    EXPECT_EQ(theirs->GetType(), mine->GetType());
    EXPECT_EQ(theirs->GetSerialNumber(), mine->GetSerialNumber());
  }
  // Editing the clone leaves the source alone.
  auto* line = static_cast<GE_Line*>(clone->GetContainer()->GetElementOfType(GE_MODE_LINE, 1));
  const float before = static_cast<GE_Line*>(m.GetContainer()->GetElementOfType(GE_MODE_LINE, 1))->GetVertex(0).x;
  line->SetImageCoords(0, TI_3Vec(5, 5, 0));
  EXPECT_FLOAT_EQ(static_cast<GE_Line*>(m.GetContainer()->GetElementOfType(GE_MODE_LINE, 1))->GetVertex(0).x, before);
  clone->SetMode(GE_MODE_LINE);
  Stroke(*clone, Px(400, 400), Px(450, 450));
  EXPECT_EQ(clone->GetElementsNumber(), 4);
  EXPECT_EQ(m.GetElementsNumber(), 3);

  // Copying again over an existing manager replaces its elements and its owned clone.
  clone->Copy(&m);
  EXPECT_EQ(clone->GetElementsNumber(), 3);
  m.SetAdditionalElement(nullptr);
  delete extra;
  clone.reset();  // frees the clone of the additional element (AddressSanitizer checks)
}

TEST_F(ShapeTest, IdentifierFollowsTheElements) {
  View view;
  GE_Manager& m = view.manager;
  m.SetMode(GE_MODE_LINE);
  Stroke(m, Px(100, 100), Px(200, 100));
  const unsigned int id = m.GetID();
  m.GetContainer()->GetElement(0)->Invalidate();
  EXPECT_EQ(m.GetID(), id + 1);
  m.SetWindowActive(false);
  EXPECT_EQ(m.GetID(), id + 2);
}

TEST_F(ShapeTest, ScriptedDebugManagerDrawsTwoLines) {
  GE_ManagerDbg m;
  TI_Raster out;
  out.width = 800;
  out.height = 600;
  m.SetOutRaster(out);
  TI_Mat i2s = shapetest::Scale(1.0f, 10.0f, 10.0f);
  m.SetI2SMat(i2s);
  m.Init();
  ASSERT_EQ(m.GetElementsNumber(), 2);
  auto* second = static_cast<GE_Line*>(m.GetContainer()->GetElementOfType(GE_MODE_LINE, 2));
  ASSERT_NE(second, nullptr);
  EXPECT_NEAR(second->GetVertex(2).x, 100.5f, 1e-3f);
  EXPECT_NEAR(second->GetVertex(0).y, 100.5f, 1e-3f);
}

TEST(GE_ManagerArrayTest, SharesManagers) {
  auto manager = std::make_shared<GE_Manager>();
  GE_ManagerArray array;
  array.AddManager(manager);
  GE_ManagerArray copy = array;
  EXPECT_EQ(copy.Size(), 1u);
  EXPECT_EQ(copy[0].get(), manager.get());
  EXPECT_EQ(manager.use_count(), 3);  // the local pointer and the two arrays
  array.Clear();
  EXPECT_EQ(array.Size(), 0u);
  EXPECT_EQ(array[3], nullptr);
}
