// The manager tree: rectangles from layout units, single and normal layouts, area lent
// by hidden siblings, searches, data responsibility and the group's forwarding.
#include "TreeFixture.h"

#include <viewgrid/Dsp_DataStruct.h>

#include <gtest/gtest.h>

using namespace vgtest;

namespace {

// Sub places a rectangle given in layout units, 360 to a full side, inside a pixel parent. Both
// neighbours must get the same number for their shared edge: at width 361, two halves scaled and
// cut on their own would be 180 each and leave one pixel column uncovered. The parent's corner 7,
// 11 shows that results include the parent's offset.
TEST(ManagerRect, AdjacentChildrenShareEdgesForAnyParentWidth) {
  Leaf leaf("a", nullptr);
  for (int width : {1, 359, 360, 361, 719, 1001, 1920}) {
    SCOPED_TRACE(width);
    TI_Rect parent(7, 11, width, 333);
    TI_Rect left = leaf.Sub(parent, TI_Rect(0, 0, 180, 360));
    TI_Rect right = leaf.Sub(parent, TI_Rect(180, 0, 180, 360));
    EXPECT_EQ(left.x, 7);
    EXPECT_EQ(left.x + left.width, right.x);
    EXPECT_EQ(right.x + right.width, 7 + width);
    EXPECT_EQ(left.height, 333);
    EXPECT_EQ(leaf.Sub(parent, TI_Rect(0, 0, 360, 360)), parent);
  }
}

TEST(ManagerRect, HiddenSiblingAtSameRowWidensTheHeir) {
  Leaf leaf("b", nullptr);
  leaf.GetLayout()->SetAdditionalRect(TI_Rect(0, 0, 180, 360));
  // The child's own units 180..360 and the lent 0..180 join to the full 0..360, so it takes all
  // 400 pixels.
  EXPECT_EQ(leaf.Sub(TI_Rect(0, 0, 400, 200), TI_Rect(180, 0, 180, 360)), TI_Rect(0, 0, 400, 200));
  // A lender in another row and column changes only the corner.
  leaf.GetLayout()->SetAdditionalRect(TI_Rect(0, 180, 180, 180));
  // The corner takes the smaller x and the smaller y, both 0, while the size stays 180 by 180.
  // With a parent of 360 by 360, one unit is one pixel.
  EXPECT_EQ(leaf.Sub(TI_Rect(0, 0, 360, 360), TI_Rect(180, 0, 180, 180)), TI_Rect(0, 0, 180, 180));
}

class Tree : public ::testing::Test {
 protected:
  // Root -> Top (upper half: A | B), Bottom (lower half: C | D).
  void SetUp() override {
    root.SetName("Root");
    top = AddGroup(root, "Top", TI_Rect(0, 0, 360, 180));
    bottom = AddGroup(root, "Bottom", TI_Rect(0, 180, 360, 180));
    a = AddLeaf(*top, "A", &log, TI_Rect(0, 0, 180, 360));
    b = AddLeaf(*top, "B", &log, TI_Rect(180, 0, 180, 360));
    c = AddLeaf(*bottom, "C", &log, TI_Rect(0, 0, 180, 360));
    d = AddLeaf(*bottom, "D", &log, TI_Rect(180, 0, 180, 360));
  }
  // Declared before the leaves, which are given its address, so it is destroyed after them.
  std::vector<Delivery> log;
  Dsp_RootManager root;
  std::shared_ptr<Dsp_GrpManager> top, bottom;
  std::shared_ptr<Leaf> a, b, c, d;
};

TEST_F(Tree, PlacesTwoByTwoAndFindsManagers) {
  // The middle edge is 801 * 180 / 360 = 400.5, cut to 400, so the right column gets the odd
  // pixel: 801 - 400 = 401.
  root.CalcAbsRect(TI_Rect(0, 0, 801, 600));
  EXPECT_EQ(a->GetRect(), TI_Rect(0, 0, 400, 300));
  EXPECT_EQ(b->GetRect(), TI_Rect(400, 0, 401, 300));
  EXPECT_EQ(d->GetRect(), TI_Rect(400, 300, 401, 300));
  root.CalculateRect(TI_Rect(0, 0, 360, 360));
  EXPECT_EQ(c->GetRect(), TI_Rect(0, 180, 180, 180));

  EXPECT_EQ(root.SeekSubManagerByName("C"), c.get());
  // The search tests the manager it starts from as well as those below it.
  EXPECT_EQ(root.SeekSubManagerByName("Root"), &root);
  EXPECT_EQ(root.SeekSubManagerByName("E"), nullptr);
  std::string type = "Cell";
  EXPECT_EQ(root.SeekSubManagerByType(&type), nullptr);  // no manager has a type yet
  d->SetType(&type);
  EXPECT_EQ(root.SeekSubManagerByType(&type), d.get());
  EXPECT_EQ(d->GetRootManager(), &root);
  EXPECT_EQ(root.GetRootManager(), &root);
  EXPECT_EQ(c->GetSharedPointer(), c);
  // 9 is no valid index here, so the 1 expected below must have been written by the call.
  unsigned index = 9;
  EXPECT_TRUE(bottom->GetManagerIndex(&index, d.get()));
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(top->GetManagerIndex(&index, d.get()));
}

TEST_F(Tree, SingleLayoutLeavesOneVisibleChildPerLevelAndNormalRestores) {
  // Called on C, this changes the tree above it too: at each level below the root the branch
  // holding C becomes Entire and its sibling Empty.
  c->SetLayoutSingle(c.get());
  EXPECT_EQ(top->GetLayout()->GetMode(), Dsp_LayoutEmpty);
  EXPECT_EQ(bottom->GetLayout()->GetMode(), Dsp_LayoutEntire);
  EXPECT_EQ(c->GetLayout()->GetMode(), Dsp_LayoutEntire);
  EXPECT_EQ(d->GetLayout()->GetMode(), Dsp_LayoutEmpty);
  EXPECT_EQ(a->GetLayout()->GetMode(), Dsp_LayoutNormal);  // below a hidden branch: untouched
  root.CalcAbsRect(TI_Rect(0, 0, 800, 600));
  // Entire sets the group's own rectangle aside: Bottom, normally the lower half, fills the whole
  // root.
  EXPECT_EQ(bottom->GetRect(), TI_Rect(0, 0, 800, 600));
  EXPECT_EQ(top->GetRect(), TI_Rect(0, 0, 0, 0));

  c->SetLayoutNormal();
  EXPECT_EQ(bottom->GetLayout()->GetMode(), Dsp_LayoutNormal);
  EXPECT_EQ(d->GetLayout()->GetMode(), Dsp_LayoutNormal);
  root.CalcAbsRect(TI_Rect(0, 0, 800, 600));
  // The layout units survived the single layout: y = 600 * 180 / 360 = 300 and width = 800 * 180 /
  // 360 = 400.
  EXPECT_EQ(c->GetRect(), TI_Rect(0, 300, 400, 300));
}

TEST_F(Tree, HiddenChildLendsItsAreaToTheManagerItNames) {
  // The heir is given by name, and the loan counts while A is Empty: B's pixels 400..800 grow by
  // A's 0..400 to the full 800.
  a->GetLayout()->SetExtendLayout("B");
  a->GetLayout()->SetMode(Dsp_LayoutEmpty);
  root.CalcAbsRect(TI_Rect(0, 0, 800, 600));
  EXPECT_EQ(b->GetRect(), TI_Rect(0, 0, 800, 300));
  // The first placement already counts as a change of rectangle, hence one invalidation.
  EXPECT_EQ(b->invalidations, 1);
  root.CalcAbsRect(TI_Rect(0, 0, 800, 600));
  EXPECT_EQ(b->invalidations, 1);  // nothing changed, nothing invalidated
  a->GetLayout()->SetMode(Dsp_LayoutNormal);
  root.CalcAbsRect(TI_Rect(0, 0, 800, 600));
  // With A visible again the loan must be dropped, or B would still cover A.
  EXPECT_EQ(b->GetRect(), TI_Rect(400, 0, 400, 300));
  EXPECT_EQ(b->invalidations, 2);
}

TEST_F(Tree, RemoveSubTreeTakesOnlyDirectChildren) {
  // A is a grandchild of the root, so the call is refused and both children stay.
  EXPECT_FALSE(root.RemoveSubTree(a.get()));
  EXPECT_EQ(root.GetNSubManagers(), 2);
  EXPECT_TRUE(root.RemoveSubTree(top.get()));
  EXPECT_EQ(root.GetNSubManagers(), 1);
  // Bottom moves from index 1 to 0, so an index taken before a removal no longer fits.
  EXPECT_EQ(root.GetSubManager(0), bottom);
  // Top can still be read because the fixture holds a shared pointer to it.
  EXPECT_EQ(top->GetParent(), nullptr);
  EXPECT_EQ(root.SeekSubManagerByName("A"), nullptr);
}

TEST_F(Tree, DrawingStopsAtAFailureOnlyWithTheStopBit) {
  // A pending interrupt request (left by any earlier stop of background work) abandons
  // the drawing before the first child; a new drawing starts with it cleared.
  root.GetBackground().StopBackgroundWait(0);
  EXPECT_FALSE(root.DrawSubWindows(0));
  EXPECT_EQ(a->draws, 0);
  root.GetBackground().SetInterruptRequest(false);
  b->drawResult = false;
  // Without the stop bit B's failure neither ends the drawing nor shows in the result.
  EXPECT_TRUE(root.DrawSubWindows(0));
  EXPECT_EQ(d->draws, 1);
  EXPECT_FALSE(root.DrawSubWindows(Dsp_GrpManager::kDrawStopOnFailure));
  // The interrupted call drew nothing, so A's two draws come from the two calls after it. The stop
  // also passes from Top up to the root, which then skips Bottom.
  EXPECT_EQ(a->draws, 2);
  EXPECT_EQ(b->draws, 2);
  EXPECT_EQ(c->draws, 1);  // the bottom branch was not drawn the second time
}

TEST_F(Tree, PullVariableSkipsHiddenChildrenAndAsksUpward) {
  int clipping = 0, hidden = 0;
  c->pulled = &clipping;
  a->pulled = &hidden;
  top->GetLayout()->SetMode(Dsp_LayoutEmpty);
  // Seen from the root, Top is hidden, so A's value is passed over and C's is found. Top's own
  // mode does not matter when the search starts at Top.
  EXPECT_EQ(root.PullVariable(Dsp_VarClippingObjectManager, false), &clipping);
  EXPECT_EQ(top->PullVariable(Dsp_VarClippingObjectManager, false), &hidden);  // A itself is visible
  a->pulled = nullptr;
  // With true, Top finds nothing below itself and asks upward, which leads through Bottom to C;
  // with false the search ends in null.
  EXPECT_EQ(top->PullVariable(Dsp_VarClippingObjectManager, true), &clipping);
  EXPECT_EQ(top->PullVariable(Dsp_VarClippingObjectManager, false), nullptr);
}

// The value decides whether Init succeeds and is copied into each clone, so a leaf's structure can
// be traced to the one it came from.
struct CountingStruct : Dsp_DataStruct {
  explicit CountingStruct(int v) : value(v) {}
  bool Init(Dsp_Manager*, Dat_SeriesData*) override { return value > 0; }
  Dsp_DataStruct* Clone() override { return new CountingStruct(*this); }
  int value;
};

TEST_F(Tree, DataStructuresAreClonedDownAndInitDataNeedsOne) {
  EXPECT_FALSE(root.InitData(static_cast<Dat_SeriesData*>(nullptr)));  // no structure
  CountingStruct failing(0);
  root.SetDataStruct(0, &failing);
  // Init sees 0 > 0, returns false, and InitData reports that failure.
  EXPECT_FALSE(root.InitData(static_cast<Dat_SeriesData*>(nullptr)));
  CountingStruct good(5);
  root.SetDataStruct(0, &good);
  EXPECT_NE(root.GetDataStruct(0), &good);  // a clone is kept
  EXPECT_TRUE(root.InitData(static_cast<Dat_SeriesData*>(nullptr)));
  for (auto* leaf : {a.get(), b.get(), c.get(), d.get()}) {
    auto* data = dynamic_cast<CountingStruct*>(leaf->GetDataStruct(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->value, 5);
    // One update after three InitData calls, of which the last alone succeeded.
    EXPECT_EQ(leaf->dataUpdates, 1);
  }
  // Each leaf has its own clone, so a change to one structure does not reach another leaf.
  EXPECT_NE(a->GetDataStruct(0), b->GetDataStruct(0));
}

TEST_F(Tree, DataResponsibilityResolvesUpwardUntilAGroupClearsIt) {
  EXPECT_EQ(d->GetDataResponsibleManager(), &root);
  bottom->SetDataResponsibility(false);
  // Clearing the flag on Bottom cuts the way up for its children, so D answers for itself.
  // Bottom's own lookup still goes to the root.
  EXPECT_EQ(d->GetDataResponsibleManager(), d.get());
  EXPECT_EQ(bottom->GetDataResponsibleManager(), &root);
  EXPECT_EQ(a->GetDataResponsibleManager(), &root);
}

TEST_F(Tree, SyncFlagsOfTheRootGovernEveryManager) {
  EXPECT_FALSE(c->GetSync(Dsp_SyncGeneral));
  root.SetSync(Dsp_SyncGeneral | Dsp_SyncWindowing, true);
  EXPECT_TRUE(c->GetSync(Dsp_SyncWindowing));
  // Flags are separate bits: clearing one leaves the other set.
  root.SetSync(Dsp_SyncWindowing, false);
  EXPECT_FALSE(c->GetSync(Dsp_SyncWindowing));
  EXPECT_TRUE(c->GetSync(Dsp_SyncGeneral));
}

TEST(ManagerCopy, CopyKeepsOwnNameAndTypeAndIgnoresOtherKinds) {
  Leaf source("Source", nullptr, TI_Rect(0, 0, 90, 90));
  std::string type = "Cell";
  source.SetType(&type);
  source.SetDataResponsibility(false);
  Leaf named("Mine", nullptr);
  named.Copy(source);
  EXPECT_EQ(named.GetName(), "Mine");
  ASSERT_NE(named.GetType(), nullptr);
  // The type is taken over here because the receiver had none; its non-empty name was kept.
  EXPECT_EQ(*named.GetType(), "Cell");
  EXPECT_EQ(named.GetLayout()->GetRelativeRect(), TI_Rect(0, 0, 90, 90));
  EXPECT_FALSE(named.IsResponsibleForData());
  Leaf unnamed("", nullptr);
  unnamed.Copy(source);
  EXPECT_EQ(unnamed.GetName(), "Source");

  // A copy owns its own layout: both can be destroyed.
  auto copy = std::make_unique<Leaf>(source);
  EXPECT_NE(copy->GetLayout(), source.GetLayout());
  EXPECT_EQ(copy->GetLayout()->GetRelativeRect(), TI_Rect(0, 0, 90, 90));
}

TEST(Applier, BaseAnswersNoAndTheMainModeIsActive) {
  // Overriding the main mode is enough, since the base's IsModeActive compares the action with it.
  struct ZoomApplier : Dsp_Applier {
    std::string GetMainMode() override { return "ZOOM"; }
  } zoom;
  Dsp_Applier plain;
  EXPECT_FALSE(plain.ApplyFunctionality("ZOOM"));
  EXPECT_FALSE(plain.IsFunctionalityAvailable("ZOOM"));
  EXPECT_TRUE(plain.IsModeActive(""));  // the base's main mode is the empty text
  // Preset values show that a refused query leaves the caller's variables untouched.
  int value = 3;
  std::string text = "kept";
  EXPECT_FALSE(plain.GetIntValue("x", value));
  EXPECT_FALSE(plain.GetStringValue("x", text));
  EXPECT_EQ(value, 3);
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(zoom.IsModeActive("ZOOM"));
  EXPECT_FALSE(zoom.IsModeActive("PAN"));
  EXPECT_FALSE(zoom.IsManagerActive());  // no manager
  Leaf leaf("L", nullptr);
  zoom.SetManager(&leaf);
  EXPECT_FALSE(zoom.IsManagerActive());  // a leaf without active window manager
  EXPECT_EQ(leaf.GetSharedPointer(), nullptr);  // no parent holds it
}

TEST(Exporter, FlagIsSetWhileAnExporterExists) {
  EXPECT_FALSE(Dsp_Exporter::IsCurrentlyExporting());
  {
    // The inner block ends the engine's life before the last check, which needs its destructor to
    // have run.
    struct Engine : Dsp_Exporter {};
    Engine engine;
    EXPECT_TRUE(Dsp_Exporter::IsCurrentlyExporting());
  }
  EXPECT_FALSE(Dsp_Exporter::IsCurrentlyExporting());
}

}  // namespace
