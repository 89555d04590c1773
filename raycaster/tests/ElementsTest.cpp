// The volume views' graphic elements: the reference-point marker linked to the shared
// point, the voxel probe and its frozen clone, and the orientation letters.
#include <raycaster/Vol_GE.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_VolData.h>
#include <shapekit/GE_Container.h>
#include <testsupport/RecordingGraphics.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An element manager over a 10 mm cube of 1 mm voxels holding raw value 1000 + x
// (rescale: slope 1, intercept -1024).
struct View {
  View() : box(10, 10, 10), volume(&box) {
    volume.Allocate();
    for (int z = 0; z < 10; ++z)
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) volume.GetSlices()[z][y * 10 + x] = static_cast<int16_t>(1000 + x);
    volume.SetRescaleIntercept(-1024);
    elements.SetVolData(&volume);
    TI_Mat identity;
    elements.GetContainer()->SetI2SMat(identity);
  }
  TI_Box box;
  TI_VolData volume;
  Vol_GE_Manager elements;
};

TEST(VolElements, ReferencePointMarkerFollowsTheSharedPoint) {
  View view;
  Vol_GE_RefPoint unlinked(view.elements.GetContainer());
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(unlinked.Draw(&g));
  EXPECT_EQ(g.Count("DrawSegments"), 0u);
  unlinked.Modify(GE_Vertex(TI_3Vec(1, 2, 3, 0), GE_COORDS_IMAGE));  // ignored
  EXPECT_FALSE(unlinked.IsLinked());

  TI_IDVec shared(5, 6, 7, 0);
  Vol_GE_RefPoint a(view.elements.GetContainer()), b(view.elements.GetContainer());
  a.SetRefPoint(&shared);
  b.SetRefPoint(&shared);
  const unsigned ia = a.GetID(), ib = b.GetID();
  a.Modify(GE_Vertex(TI_3Vec(20, 30, 7, 0), GE_COORDS_IMAGE));
  EXPECT_FLOAT_EQ(shared.x, 20);
  EXPECT_NE(a.GetID(), ia);
  EXPECT_NE(b.GetID(), ib);  // every marker of the point redraws

  ASSERT_TRUE(b.Draw(&g));
  const auto calls = g.Find("DrawSegments");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].points.size(), 16u);  // four arms: a tick and a stub each
  auto it = calls[0].points.begin();
  EXPECT_EQ(it->x, 30);  // the right arm's tick at 10 pixels, from y + 2 to y - 3
  EXPECT_EQ(it->y, 32);
  ++it;
  EXPECT_EQ(it->x, 30);
  EXPECT_EQ(it->y, 27);
  for (const FWK::Point& p : calls[0].points)  // nothing nearer to the centre than 10
    EXPECT_GE(std::max(std::abs(p.x - 20), std::abs(p.y - 30)), 10);

  std::unique_ptr<GE_Base> frozen(b.Clone());
  shared = TI_3Vec(0, 0, 0, 0);
  EXPECT_FLOAT_EQ(static_cast<Vol_GE_RefPoint*>(frozen.get())->GetRefPoint().x, 20);
  EXPECT_FALSE(frozen->IsDisplayed());
  EXPECT_FALSE(frozen->IsResettable());
}

TEST(VolElements, VoxelProbeShowsHounsfieldUnitsAndItsCloneKeepsThem) {
  View view;
  struct Probe : Vol_GE_VoxelValue {
    using Vol_GE_VoxelValue::RetrieveValue;
    using Vol_GE_VoxelValue::Vol_GE_VoxelValue;
  };
  Probe probe(view.elements.GetContainer(), static_cast<GE_Mode>(Vol_GE_ModeVoxelValue));
  probe.SetImageCoords(0, TI_3Vec(3.5f, 2.5f, 4.5f, 0));
  int value = 0;
  ASSERT_TRUE(probe.RetrieveValue(value));
  EXPECT_EQ(value, 1003 - 1024);
  std::unique_ptr<GE_Base> clone(probe.Clone());
  auto* frozen = static_cast<Probe*>(clone.get());
  frozen->SetImageCoords(0, TI_3Vec(50, 50, 50, 0));
  probe.SetImageCoords(0, TI_3Vec(50, 50, 50, 0));
  EXPECT_FALSE(probe.RetrieveValue(value));  // outside: no value
  ASSERT_TRUE(frozen->RetrieveValue(value));  // the clone keeps the one it had
  EXPECT_EQ(value, -21);
}

TEST(VolElements, OrientationLettersOfAnAxialView) {
  View view;
  Vol_GE_Directions letters(view.elements.GetContainer());
  kxtest::RecordingGraphics g;
  ASSERT_TRUE(letters.Draw(&g));
  // Image x towards the patient's left, y towards posterior: right at the left edge,
  // anterior at the top.
  EXPECT_EQ(letters.GetLeftLetters(), "R");
  EXPECT_EQ(letters.GetTopLetters(), "A");
  EXPECT_EQ(g.Count("DrawTextShadow"), 2u);
  EXPECT_FALSE(letters.IsResettable());
}

// A drawn volume-of-interest shape goes to the window and leaves the view; the mouse mode
// is reset afterwards. Other shapes stay with the base's handling.
TEST(VolElements, FinishedVolumeOfInterestShapeGoesToTheWindow) {
  struct Calls {
    int voi = 0, reset = 0;
    int voiMode = -1;
    GE_Interactive* resetWith = reinterpret_cast<GE_Interactive*>(1);
  } calls;
  View view;
  view.elements.SetVOICB([](void* u, GE_Interactive* e) {
    auto* c = static_cast<Calls*>(u);
    ++c->voi;
    c->voiMode = e->GetType();
  }, &calls);
  view.elements.SetResetModeCB([](void* u, GE_Interactive* e) {
    auto* c = static_cast<Calls*>(u);
    ++c->reset;
    c->resetWith = e;
  }, &calls);
  auto drag = [&view](GE_Mode mode) {
    view.elements.SetMode(mode);
    view.elements.LButtonDown(POINT{10, 10});
    view.elements.MouseMove(POINT{25, 20});
    view.elements.MouseMove(POINT{40, 30});
    view.elements.LButtonUp(POINT{40, 30});
  };
  drag(GE_MODE_RECTANGLE);
  EXPECT_EQ(calls.voi, 1);
  EXPECT_EQ(calls.voiMode, GE_MODE_RECTANGLE);
  EXPECT_EQ(calls.reset, 1);
  EXPECT_EQ(calls.resetWith, nullptr);
  EXPECT_EQ(view.elements.GetContainer()->GetElementsNumber(), 0);
  EXPECT_EQ(view.elements.GetActive(), nullptr);

  drag(GE_MODE_LINE);
  EXPECT_EQ(view.elements.GetContainer()->GetElementsNumber(), 1);  // the line stays
  EXPECT_EQ(calls.voi, 1);
  EXPECT_EQ(calls.reset, 1);
}

}  // namespace
