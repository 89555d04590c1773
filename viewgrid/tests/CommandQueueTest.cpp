// Display commands: their travel up to the root and down by the routing rules, and the
// queue that delivers commands raised during a delivery afterwards, in order.
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vgtest;

namespace {

class Commands : public ::testing::Test {
 protected:
  // Root -> Left (A, B), Right (C).
  void SetUp() override {
    left = AddGroup(root, "Left", TI_Rect(0, 0, 180, 360));
    right = AddGroup(root, "Right", TI_Rect(180, 0, 180, 360));
    a = AddLeaf(*left, "A", &log, TI_Rect(0, 0, 360, 180));
    b = AddLeaf(*left, "B", &log, TI_Rect(0, 180, 360, 180));
    c = AddLeaf(*right, "C", &log);
  }
  std::vector<std::string> Receivers() const {
    std::vector<std::string> names;
    for (const auto& d : log) names.push_back(d.leaf);
    return names;
  }
  std::vector<Delivery> log;
  Dsp_RootManager root;
  std::shared_ptr<Dsp_GrpManager> left, right;
  std::shared_ptr<Leaf> a, b, c;
};

using Names = std::vector<std::string>;

TEST_F(Commands, RootRoutesByFamilyTypeAndSyncFlags) {
  struct Case {
    const char* name;
    int family, type, sync;
    Names receivers;
  } cases[] = {
      {"zoom without sync: origin branch only", 0, Dsp_CmdZoom, 0, {"A", "B"}},
      {"zoom with general sync", 0, Dsp_CmdZoom, Dsp_SyncGeneral, {"A", "B", "C"}},
      {"windowing with general sync only", 0, Dsp_CmdWindowing, Dsp_SyncGeneral, {"A", "B"}},
      {"windowing with windowing sync", 0, Dsp_CmdWindowing, Dsp_SyncWindowing, {"A", "B", "C"}},
      {"mouse mode always everywhere", 0, Dsp_CmdMouseMode, 0, {"A", "B", "C"}},
      {"type 0 of the MPR family everywhere", Dsp_FamilyMPR, 0, 0, {"A", "B", "C"}},
      {"reset interaction everywhere", 0, Dsp_CmdResetInteraction, 0, {"A", "B", "C"}},
      {"MPR reset follows the origin path", Dsp_FamilyMPR, 3, 0, {"A", "B"}},
      {"volume type 4 with general sync", Dsp_FamilyVolume, 4, Dsp_SyncGeneral, {"A", "B", "C"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log.clear();
    root.SetSync(Dsp_SyncGeneral | Dsp_SyncWindowing, false);
    root.SetSync(k.sync, true);
    Dsp_Command command(k.family, k.type);
    b->SendUpCommand(&command, b.get());
    EXPECT_EQ(Receivers(), k.receivers);
  }
}

TEST_F(Commands, OnPathFlagMarksOnlyTheOriginatingBranch) {
  root.SetSync(Dsp_SyncGeneral, true);
  Dsp_Command command(0, Dsp_CmdPan);
  b->SendUpCommand(&command, b.get());
  ASSERT_EQ(log.size(), 3u);
  EXPECT_FALSE(log[0].onPath);  // A: sibling of the origin
  EXPECT_TRUE(log[1].onPath);   // B: the origin
  EXPECT_FALSE(log[2].onPath);  // C: other branch
  EXPECT_EQ(left->GetLastSender(), b.get());
  EXPECT_EQ(root.GetLastSender(), left.get());
}

TEST_F(Commands, BufferIsSharedByCopiesAndReportedAsThePointer) {
  int target = 0;
  Dsp_Command command(0, Dsp_CmdPanSyncPoint);
  command.SetPointer(&target);
  EXPECT_EQ(command.GetPointer(), &target);
  std::shared_ptr<char> buffer(new char[24], std::default_delete<char[]>());
  command.SetBuffer(buffer);
  EXPECT_EQ(command.GetPointer(), buffer.get());
  {
    Dsp_Command copy(command);
    EXPECT_EQ(copy.GetPointer(), buffer.get());
    EXPECT_EQ(buffer.use_count(), 3);
  }
  EXPECT_EQ(buffer.use_count(), 2);  // the copy released only its own reference
  Dsp_Command queued(0, Dsp_CmdPanSyncPoint);
  queued.SetBuffer(buffer);
  Dsp_CommandQueue::GetInstance()->AddCommand(c.get(), &queued);
  EXPECT_EQ(buffer.use_count(), 3);  // the queue's copy is gone after delivery
}

TEST_F(Commands, QueueDeliversCommandsRaisedDuringADeliveryAfterItInOrder) {
  Dsp_CommandQueue* queue = Dsp_CommandQueue::GetInstance();
  // While A interprets the zoom, it raises three more commands from A, C and A.
  bool raised = false;
  std::vector<std::string> order;
  a->onInterpret = [&](Dsp_Command* command) {
    order.push_back("A:" + std::to_string(command->GetType()) + ":" + std::to_string(command->GetValue()));
    if (raised || command->GetType() != Dsp_CmdZoom) return;
    raised = true;
    for (int value : {1, 2, 3}) {
      Dsp_Command next(0, Dsp_CmdMouseMode);
      next.SetValue(value);
      queue->AddCommand(value == 2 ? c.get() : a.get(), &next);
    }
    order.push_back("A:end");  // nothing raised above was delivered inside this call
  };
  c->onInterpret = [&](Dsp_Command* command) {
    order.push_back("C:" + std::to_string(command->GetType()) + ":" + std::to_string(command->GetValue()));
  };
  Dsp_Command zoom(0, Dsp_CmdZoom);
  queue->AddCommand(a.get(), &zoom);
  EXPECT_EQ(order, (Names{"A:2:0", "A:end", "A:0:1", "C:0:1", "A:0:2", "C:0:2", "A:0:3", "C:0:3"}));
  // The queue is idle again: a new command is delivered at once.
  order.clear();
  Dsp_Command pan(0, Dsp_CmdMouseMode);
  queue->AddCommand(c.get(), &pan);
  EXPECT_EQ(order, (Names{"A:0:0", "C:0:0"}));
}

TEST_F(Commands, AFailedDeliveryLeavesTheQueueIdle) {
  Dsp_CommandQueue* queue = Dsp_CommandQueue::GetInstance();
  a->onInterpret = [&](Dsp_Command* command) {
    if (command->GetType() != Dsp_CmdZoom) return;
    Dsp_Command later(0, Dsp_CmdPan);
    queue->AddCommand(a.get(), &later);  // waits behind the failing delivery
    throw std::runtime_error("interpretation failed");
  };
  Dsp_Command zoom(0, Dsp_CmdZoom);
  EXPECT_THROW(queue->AddCommand(a.get(), &zoom), std::runtime_error);
  a->onInterpret = nullptr;
  log.clear();
  Dsp_Command mode(0, Dsp_CmdMouseMode);
  queue->AddCommand(c.get(), &mode);  // delivered at once: nothing is left pending
  EXPECT_EQ(Receivers(), (Names{"A", "B", "C"}));
}

}  // namespace
