// The root: comparison layouts, group data given to a child, placement of the children
// in the root's whole area, and the two-pass drawing of the tree.
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace vgtest;

namespace {

// A leaf that records which passes drew it (pass 1 comes from the background worker).
class PassLeaf : public Leaf {
 public:
  PassLeaf() : Leaf("P", nullptr) {}
  bool DrawSubWindows(int pass) override {
    (pass == 0 ? pass0 : pass1).fetch_add(1);
    return true;
  }
  std::atomic<int> pass0{0}, pass1{0};
};

TEST(RootManager, ComparisonPlacementAndGroupDataOfAChild) {
  std::vector<Delivery> log;
  Dsp_RootManager root;
  auto left = AddLeaf(root, "L", &log, TI_Rect(0, 0, 180, 360));
  EXPECT_FALSE(root.ComparativeConfiguration());
  EXPECT_FALSE(left->ComparativeConfiguration());
  auto right = AddLeaf(root, "R", &log, TI_Rect(180, 0, 180, 360));
  EXPECT_TRUE(left->ComparativeConfiguration());

  root.CalculateRect(TI_Rect(0, 0, 720, 360));
  EXPECT_EQ(right->GetRect(), TI_Rect(360, 0, 360, 360));

  root.SetDataResponsibility(false);  // each child holds its own data
  EXPECT_FALSE(root.SetGrpData(2u, nullptr));
  EXPECT_FALSE(root.SetGrpData(1u, nullptr));  // a child without data
  EXPECT_EQ(root.GetCurSeriesIndex(), -1);
}

TEST(RootManager, DrawRunsPassZeroAtOnceAndPassOneInTheBackground) {
  Dsp_RootManager root;
  auto leaf = std::make_shared<PassLeaf>();
  root.AddManager(leaf);
  root.GetBackground().SetBgEnabled(true);
  root.Draw();
  EXPECT_EQ(leaf->pass0.load(), 1);  // on this thread, before Draw returned
  for (int spins = 0; spins < 5000 && leaf->pass1.load() == 0; ++spins)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(leaf->pass1.load(), 1);
  root.GetBackground().StopBackgroundWait(0);
  root.GetBackground().SetBgEnabled(false);
  root.Draw();
  EXPECT_EQ(leaf->pass0.load(), 2);
  root.GetBackground().StopBackgroundWait(0);
  EXPECT_EQ(leaf->pass1.load(), 1);  // background passes switched off
  root.GetBackground().SetBgEnabled(true);  // the process-wide default
  root.GetBackground().SetInterruptRequest(false);
}

}  // namespace
