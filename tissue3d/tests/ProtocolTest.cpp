// The rendering protocol's tissues: the whole volume it starts with, the tissues added to
// it in order, the current one among them, and the stamp that moves with them.
#include <tissue3d/DDD_Tissue.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const DDD_Protocol& protocol) {
  std::vector<std::string> names;
  for (const std::shared_ptr<DDD_Tissue>& tissue : protocol.GetTissues()) names.push_back(tissue->GetName());
  return names;
}

TEST(Protocol, ListsTheWholeVolumeItStartsWith) {
  DDD_Protocol protocol;
  ASSERT_EQ(protocol.GetTissues().size(), 1u);
  EXPECT_EQ(protocol.GetTissues().front(), protocol.GetCurrentTissue());
  EXPECT_TRUE(protocol.GetTissues().front()->IsWholeVolume());
  EXPECT_EQ(Names(protocol), std::vector<std::string>{"Volume"});
}

TEST(Protocol, ListsTheTissuesAddedInOrderAndKeepsTheCurrentOne) {
  DDD_Protocol protocol;
  const std::shared_ptr<DDD_Tissue> first = protocol.GetCurrentTissue();
  const unsigned int before = protocol.GetID();
  auto bone = std::make_shared<DDD_Tissue>("Bone");
  auto vessels = std::make_shared<DDD_Tissue>("Vessels");
  protocol.AddTissue(bone);
  protocol.AddTissue(nullptr);  // nothing to list
  protocol.AddTissue(vessels);
  EXPECT_EQ(Names(protocol), (std::vector<std::string>{"Volume", "Bone", "Vessels"}));
  // The listed tissues are the protocol's own, not copies.
  EXPECT_EQ(protocol.GetTissues()[1], bone);
  EXPECT_EQ(protocol.GetTissues()[2], vessels);
  EXPECT_EQ(protocol.GetCurrentTissue(), first);
  EXPECT_NE(protocol.GetID(), before);
  // A change of the current tissue reached through the list moves the protocol's stamp.
  const unsigned int added = protocol.GetID();
  protocol.GetTissues().front()->Reset();
  EXPECT_NE(protocol.GetID(), added);
}

}  // namespace
