// Display parameters: the view state's resets, backups and windowing; the model tree
// that shares one parameter object between the slots of a workspace; the process-wide set.
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_ParamsModel.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

Dsp_Params Changed() {
  Dsp_Params p;
  p.SetZoom(3.0f);
  p.SetPan(4.0f, -5.0f);
  p.SetViewValue(6.0f);
  p.SetType(2);
  p.SetWindowing(40, 400, true);
  return p;
}

TEST(Params, DefaultsAndReset) {
  Dsp_Params p;
  EXPECT_FLOAT_EQ(p.GetZoom(), 1.0f);
  EXPECT_EQ(p.GetMouseMode(), 1);
  EXPECT_EQ(p.GetWindowCentre(), 100);
  EXPECT_EQ(p.GetWindowWidth(), 333);
  EXPECT_FALSE(p.IsInverted());
  EXPECT_EQ(p.GetMatrixPointer(), &p.GetOwnMatrix());
  const unsigned before = p.GetID();
  p = Changed();
  p.LocalizePointers();
  const unsigned changed = p.GetID();
  p.Reset();
  EXPECT_NE(p.GetID(), changed);
  EXPECT_NE(p.GetID(), before);
  EXPECT_FLOAT_EQ(p.GetZoom(), 1.0f);
  EXPECT_FLOAT_EQ(p.GetPanX(), 0);
  EXPECT_FLOAT_EQ(p.GetPanY(), 0);
  EXPECT_FLOAT_EQ(p.GetViewValue(), 0);
  EXPECT_EQ(p.GetWindowCentre(), 40);  // windowing is not part of the view reset
}

TEST(Params, WindowingRefusesAWidthBelowOne) {
  struct Case {
    int centre, width;
    bool inverted, result;
    int storedCentre, storedWidth;
  };
  for (const Case& c : {Case{200, 0, true, false, 500, 1000}, Case{200, -3, false, false, 500, 1000},
                        Case{200, 1, false, true, 200, 1}, Case{-1000, 4000, true, true, -1000, 4000}}) {
    Dsp_Params p;
    const unsigned stamp = p.GetID();
    EXPECT_EQ(p.SetWindowing(c.centre, c.width, c.inverted), c.result);
    int centre, width;
    bool inverted;
    p.GetWindowing(centre, width, inverted);
    EXPECT_EQ(centre, c.storedCentre);
    EXPECT_EQ(width, c.storedWidth);
    EXPECT_EQ(inverted, c.inverted);
    EXPECT_EQ(p.GetID(), stamp);  // no recompute asked for
  }
}

TEST(Params, BackupTakesTypeAndInversionRecoverKeepsThem) {
  Dsp_Params source = Changed();
  Dsp_Params backup;
  const unsigned stamp = backup.GetID();
  backup.Backup(&source);
  EXPECT_NE(backup.GetID(), stamp);
  EXPECT_EQ(backup.GetType(), 2);
  EXPECT_TRUE(backup.IsInverted());
  EXPECT_FLOAT_EQ(backup.GetZoom(), 3.0f);
  EXPECT_FLOAT_EQ(backup.GetPanY(), -5.0f);
  EXPECT_FLOAT_EQ(backup.GetViewValue(), 6.0f);

  Dsp_Params receiver;
  receiver.SetType(7);
  receiver.RecoverFromBackup(&source);
  EXPECT_FALSE(receiver.IsInverted());
  EXPECT_EQ(receiver.GetType(), 7);
  EXPECT_EQ(receiver.GetWindowCentre(), 40);
  EXPECT_EQ(receiver.GetWindowWidth(), 400);
  EXPECT_FLOAT_EQ(receiver.GetPanX(), 4.0f);
}

TEST(Params, LocalizeStopsFollowingTheParentsMatrix) {
  Dsp_Params parent, child;
  parent.GetOwnMatrix().m[12] = 42.0f;
  child.SetMatrixPointer(parent.GetMatrixPointer());
  EXPECT_FLOAT_EQ(child.GetMatrixPointer()->m[12], 42.0f);
  child.Localize();
  EXPECT_EQ(child.GetMatrixPointer(), &child.GetOwnMatrix());
  EXPECT_FLOAT_EQ(child.GetOwnMatrix().m[12], 42.0f);
  parent.GetOwnMatrix().m[12] = 1.0f;
  EXPECT_FLOAT_EQ(child.GetMatrixPointer()->m[12], 42.0f);

  // A copy follows the same matrix as the original; the clone is a default object.
  Dsp_Params follower;
  follower.SetMatrixPointer(&parent.GetOwnMatrix());
  Dsp_Params copy(follower);
  EXPECT_EQ(copy.GetMatrixPointer(), &parent.GetOwnMatrix());
  std::unique_ptr<Dsp_Params> clone(Changed().Clone(0));
  EXPECT_FLOAT_EQ(clone->GetZoom(), 1.0f);
  EXPECT_EQ(clone->GetType(), 0);
}

// A workspace's model: a root slot of type 0 with sons of types 1 and 2; slot 1 has a
// son of type 3.
class Model : public Dsp_ParamsModel {
 public:
  int GetNumOfSons() override { return GetType() == 0 ? 2 : GetType() == 1 ? 1 : 0; }
  int GetTypeOfSon(int index) override { return GetType() == 0 ? index + 1 : 3; }
  Dsp_ParamsModel* Clone() override { return new Model(); }
};

Dsp_Params Typed(int type, float zoom) {
  Dsp_Params p;
  p.SetType(type);
  p.SetZoom(zoom);
  return p;
}

TEST(ParamsModel, GrowsFromTheSonsItsClassReports) {
  Model root;
  root.CreateSubMPs();
  ASSERT_EQ(root.GetSubModels().size(), 2u);
  EXPECT_EQ(root.GetSubModels()[0]->GetType(), 1);
  EXPECT_EQ(root.GetSubModels()[1]->GetType(), 2);
  ASSERT_EQ(root.GetSubModels()[0]->GetSubModels().size(), 1u);
  EXPECT_EQ(root.GetSubModels()[0]->GetSubModels()[0]->GetType(), 3);
  EXPECT_EQ(root.GetSubModels()[0]->GetSubModels()[0]->GetParentModel(), root.GetSubModels()[0]);
}

TEST(ParamsModel, TeachingKeepsTheFirstExample) {
  Model root;
  root.CreateSubMPs();
  Dsp_Params first = Typed(3, 2.0f), second = Typed(3, 5.0f), stranger = Typed(9, 1.0f);
  EXPECT_FALSE(root.TeachExample(nullptr));
  EXPECT_TRUE(root.TeachExample(&first));
  EXPECT_TRUE(root.TeachExample(&second));
  EXPECT_FALSE(root.TeachExample(&stranger));
  auto slot = root.SeekType(3);
  ASSERT_TRUE(slot);
  EXPECT_NE(slot.get(), &first);  // a backup, not the example itself
  EXPECT_FLOAT_EQ(slot->GetZoom(), 2.0f);
  EXPECT_FALSE(root.SeekType(9));
}

TEST(ParamsModel, SeekStopsAtTheFirstSlotOfTheType) {
  // Two slots of type 1 depth first: the first one has no parameters, the deeper does.
  Dsp_ParamsModel root;
  auto* shallow = new Dsp_ParamsModel();
  shallow->SetType(1);
  auto* deep = new Dsp_ParamsModel();
  deep->SetType(1);
  deep->SetParams(std::make_shared<Dsp_Params>());
  auto* other = new Dsp_ParamsModel();
  other->SetType(2);
  root.SetType(0);
  root.AddSubPM(shallow);
  shallow->AddSubPM(deep);
  root.AddSubPM(other);
  EXPECT_FALSE(root.SeekType(1));
  EXPECT_FALSE(root.SeekType(2));
  EXPECT_EQ(deep->GetParentModel(), shallow);
}

TEST(ParamsModel, FillSubtreeSharesTheNearestTaughtObject) {
  // Root with two sons, only the second taught: one object, three holders.
  {
    Model root;
    root.CreateSubMPs();
    Dsp_Params example = Typed(2, 4.0f);
    ASSERT_TRUE(root.TeachExample(&example));
    root.FillSubtree();
    auto taught = root.SeekType(2);
    ASSERT_TRUE(taught);
    EXPECT_EQ(root.GetParams(), taught);
    EXPECT_EQ(root.GetSubModels()[0]->GetParams(), taught);
    EXPECT_EQ(root.GetSubModels()[0]->GetSubModels()[0]->GetParams(), taught);
  }
  // Two taught slots: each empty slot takes the nearer one.
  {
    Model root;
    root.CreateSubMPs();
    Dsp_Params deep = Typed(3, 3.0f), side = Typed(2, 2.0f);
    ASSERT_TRUE(root.TeachExample(&deep));
    ASSERT_TRUE(root.TeachExample(&side));
    root.FillSubtree();
    auto three = root.SeekType(3), two = root.SeekType(2);
    ASSERT_TRUE(three && two);
    EXPECT_NE(three, two);
    EXPECT_EQ(root.GetSubModels()[0]->GetParams(), three);  // one step from slot 3
    // The root is one step from slot 2 and two from slot 3.
    EXPECT_EQ(root.GetParams(), two);
  }
}

TEST(ParamsModel, ACopySharesSubModelsWithoutDeletingThem) {
  auto* original = new Model();
  original->CreateSubMPs();
  {
    Model copy(*original);
    EXPECT_EQ(copy.GetSubModels(), original->GetSubModels());
  }
  // The copy is gone; the original's sub-models are still whole.
  EXPECT_EQ(original->GetSubModels()[0]->GetType(), 1);
  delete original;
}

TEST(ParameterSet, OneSetForTheWholeProcess) {
  std::vector<FWK::GParameterSet*> seen(4, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&seen, i] { seen[i] = &Dsp_ParameterSet::Instance(); });
  for (auto& t : threads) t.join();
  for (auto* set : seen) EXPECT_EQ(set, &Dsp_ParameterSet::Instance());
  Dsp_ParameterSet::Instance().AddBoolValue("INVERT_MENU", true);
  EXPECT_TRUE(Dsp_ParameterSet::Instance().GetBoolValue("INVERT_MENU"));
  Dsp_ParameterSet::Instance().ClearValue("INVERT_MENU");
}

}  // namespace
