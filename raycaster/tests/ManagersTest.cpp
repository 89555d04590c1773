// The volume manager tree: routing of display and volume commands between groups and
// windows, synchronisation modes with the reference group and the registration matrices,
// landmark counts, the factory and the mouse mode; the window manager's synchronisation,
// plane moves, roll reset and volume-of-interest commands; the applier's actions.
#include <raycaster/Vol_Applier.h>
#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_Managers.h>
#include <raycaster/Vol_Params.h>
#include <raycaster/Vol_WndManager.h>

#include <catalog/Dat_Data.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_VolData.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_Dat_GrpData.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One command as a window received it; Tree keeps these in order of delivery.
struct Seen {
  std::string who;
  int family, type, value;
};

// A window manager without a window: its own parameters, every command it is offered logged.
class Window : public Vol_WndManager {
 public:
  Window(std::string name, std::vector<Seen>* log, std::shared_ptr<Vol_Params> params)
      : m_log(log), m_params(std::move(params)) {
    SetName(name);
  }
  // Logs and reports the command as handled without calling the base class. Delivered commands
  // therefore change nothing in the window, and the tests see the routing alone.
  bool InterpretCommand(Dsp_Command* c, bool) override {
    m_log->push_back({GetName(), c->GetFamily(), c->GetType(), c->GetValue()});
    return true;
  }
  Vol_Params* GetVolParams() override { return m_params.get(); }
  void Initialize() override {}
  // Without a real window the test says which window is the active one.
  Dsp_WndManager* GetActiveSubWndManager() override { return active ? this : nullptr; }
  bool active = false;
  std::shared_ptr<Dsp_Params> GetParams() override { return m_params; }

 private:
  // Points to the log of the Tree that made the window, so that the order across all its windows
  // is kept.
  std::vector<Seen>* m_log;
  std::shared_ptr<Vol_Params> m_params;
};

// A series' group data that names its series.
class Data : public Dsp_Dat_GrpData {
 public:
  explicit Data(Dat_SeriesData* series) : Dsp_Dat_GrpData(nullptr), m_series(series) {}
  bool SetObjectLoaded(unsigned int) override { return true; }
  Dat_Data* GetTypicalObject() override { return nullptr; }
  Dat_SeriesData* GetSeriesData() override { return m_series; }

 private:
  // Not owned: the series must outlive the group data.
  Dat_SeriesData* m_series;
};

// A group with its own parameters, a chosen number of landmarks and, on request, a volume. It
// records which landmarks it was asked for.
class Group : public Vol_GrpManager {
 public:
  Group(std::string name, int landmarks) : m_params(std::make_shared<Vol_Params>()), m_landmarks(landmarks) {
    SetName(name);
  }
  std::shared_ptr<Dsp_Params> GetParams() override { return m_params; }
  int GetNLandmarks() override { return m_landmarks; }
  // Indices count from 1 and wrap after five points: 1 and 6 both give the first one. The answer
  // is always true, even above GetNLandmarks, so a test must look at the recorded indices to catch
  // a request too many.
  bool GetLandmark(int index, TI_3Vec* point) override {
    asked.push_back(index);
    // Landmarks on a tetrahedron, moved by the group's offset.
    static const float kPoints[5][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}, {5, 5, 5}};
    const float* q = kPoints[(index - 1) % 5];
    *point = TI_3Vec(q[0] + offset.x, q[1] + offset.y, q[2] + offset.z, 0);
    return true;
  }
  // A volume of the given extent (voxels of 1 mm).
  void SetVolume(int n) {
    // The voxels are not allocated; the synchronisation tests need only the extent, by which the
    // reference group is found.
    TI_Box box(n, n, n);
    m_volume = std::make_unique<TI_VolData>(&box);
    Vol_DataStruct data;
    data.SetVolData(m_volume.get());
    SetDataStruct(0, &data);
  }
  Vol_Params& Params() { return *m_params; }

  TI_3Vec offset{0, 0, 0, 0};
  std::vector<int> asked;

 private:
  std::shared_ptr<Vol_Params> m_params;
  int m_landmarks;
  std::unique_ptr<TI_VolData> m_volume;
};

// A root with the given number of groups and two windows in each. Window w of group g is windows[2
// * g + w] and is named after both, so windows[4] is "g2w0".
struct Tree {
  explicit Tree(int groups, std::vector<int> landmarks = {}) : root(std::make_shared<Vol_RootManager>()) {
    for (int g = 0; g < groups; ++g) {
      // Groups beyond the end of the landmark list get a count of 0.
      auto group = std::make_shared<Group>("g" + std::to_string(g), g < static_cast<int>(landmarks.size()) ? landmarks[g] : 0);
      for (int w = 0; w < 2; ++w) {
        auto params = std::make_shared<Vol_Params>();
        *params = group->Params();  // the windows share the group's plane
        auto window = std::make_shared<Window>(group->GetName() + "w" + std::to_string(w), &log, params);
        windows.push_back(window);
        group->AddManager(window);
      }
      groups_.push_back(group);
      root->AddManager(group);
    }
  }
  // Names come in order of delivery, and a window that got the command twice appears twice.
  std::vector<std::string> Receivers(int family, int type) const {
    std::vector<std::string> out;
    for (const Seen& s : log)
      if (s.family == family && s.type == type) out.push_back(s.who);
    return out;
  }
  void Send(int family, int type, Dsp_Manager* from) {
    Dsp_Command c(family, type);
    Dsp_CommandQueue::GetInstance()->AddCommand(from, &c);
  }

  // Declared first and so destroyed last, after the windows that point to it. For the same
  // pointers a Tree must not be copied or moved.
  std::vector<Seen> log;
  std::shared_ptr<Vol_RootManager> root;
  std::vector<std::shared_ptr<Group>> groups_;
  std::vector<std::shared_ptr<Window>> windows;
};

using Names = std::vector<std::string>;

TEST(VolManagers, VolumeOfInterestCutStaysInItsGroup) {
  Tree t(2);
  // The cut comes from the second window of the first group. Both windows of that group must get
  // it, and the second group must not, even with general synchronisation on.
  for (bool synchronised : {false, true}) {
    t.log.clear();
    t.root->SetSync(Dsp_SyncGeneral, synchronised);
    t.Send(1, 7, t.windows[1].get());
    EXPECT_EQ(t.Receivers(1, 7), (Names{"g0w0", "g0w1"})) << synchronised;
  }
}

TEST(VolManagers, ZoomReachesTheWholeGroupOnlyWhenSynchronised) {
  Tree t(2);
  t.Send(0, 2, t.windows[0].get());
  EXPECT_EQ(t.Receivers(0, 2), (Names{"g0w0"}));
  t.log.clear();
  t.root->SetSync(Dsp_SyncGeneral, true);
  // The sender is among the receivers too: a window gets its own zoom back through the tree.
  t.Send(0, 2, t.windows[0].get());
  EXPECT_EQ(t.Receivers(0, 2), (Names{"g0w0", "g0w1", "g1w0", "g1w1"}));
  t.log.clear();
  t.Send(0, 9, t.windows[2].get());  // the mouse-mode reset reaches every window
  EXPECT_EQ(t.Receivers(0, 9).size(), 4u);
}

TEST(VolManagers, SyncModesRegisterOntoTheLargestVolume) {
  // Declared before the tree, so the series outlive the group data that point to them.
  Dat_SeriesData a(nullptr), b(nullptr), c(nullptr);
  a.SetFrameOfReferenceUID("1.2.3");
  b.SetFrameOfReferenceUID("1.2.3");
  // The first two groups share a frame of reference and the third has another, so only the first
  // can be registered onto the second by the identity.
  c.SetFrameOfReferenceUID("1.2.4");
  Tree t(3);
  t.groups_[0]->SetVolume(8);
  t.groups_[1]->SetVolume(16);  // the reference
  t.groups_[2]->SetVolume(8);
  t.groups_[0]->SetGrpData(new Data(&a));
  t.groups_[1]->SetGrpData(new Data(&b));
  t.groups_[2]->SetGrpData(new Data(&c));
  // Starts the first group off the identity; otherwise the zeros checked below would hold even if
  // synchronising did nothing.
  TI_Mat moved;
  moved.SetTranslation(3, 4, 5);
  *t.groups_[0]->Params().GetMatrixPointer() = moved;

  // The sender is the first window of the third group, which shows that the reference is picked by
  // volume size and not by who asks.
  t.windows[4]->SetSyncMode(Dsp_SyncAuto);
  EXPECT_EQ(t.root->GetSyncMode(), Dsp_SyncAuto);
  const TI_Mat& m0 = *t.groups_[0]->Params().GetMatrixPointer();
  EXPECT_FLOAT_EQ(m0.m12, 0);  // the same frame of reference: the identity
  EXPECT_FLOAT_EQ(m0.m13, 0);
  EXPECT_FLOAT_EQ(m0.m14, 0);
  EXPECT_TRUE(t.root->GetSync(Dsp_SyncGeneral));
  // The sender's window gets the mode, then the sender's view: reference point, zoom,
  // pan and parameters; the windows of the other groups what synchronisation spreads.
  auto order = [&t](const char* who) {
    // Family and type are packed into one number: 4 is family 0, type 4, and 100 is family 1, type
    // 0.
    std::vector<int> out;
    for (const Seen& s : t.log)
      if (s.who == who) out.push_back(s.family * 100 + s.type);
    return out;
  };
  EXPECT_EQ(order("g2w0"), (std::vector<int>{4, 10, 2, 3, 100}));
  // The other groups get neither the mode (4) nor the pan (3).
  EXPECT_EQ(order("g0w0"), (std::vector<int>{10, 2, 100}));

  t.log.clear();
  // SetSyncMode returns after the mode command when the mode is 0, so no zoom follows.
  t.windows[4]->SetSyncMode(Dsp_SyncNone);  // only the mode command, no view
  EXPECT_EQ(t.Receivers(0, 2).size(), 0u);
  EXPECT_EQ(t.Receivers(0, 4), (Names{"g2w0"}));
  EXPECT_FALSE(t.root->GetSync(Dsp_SyncGeneral));
}

TEST(VolManagers, ManualSyncUsesTheCommonLandmarksOrTheCurrentPlanes) {
  Tree t(2, {3, 5});
  t.groups_[0]->SetVolume(16);  // the reference
  t.groups_[1]->SetVolume(8);
  // Moves the second group's landmarks by (10, -4, 2) against the reference's; the registration
  // has to undo exactly this shift.
  t.groups_[1]->offset = TI_3Vec(10, -4, 2, 0);
  // The root answers with the smaller of the two counts, 3 and 5.
  EXPECT_EQ(t.root->GetNLandmarks(), 3);
  EXPECT_FALSE(t.root->IsManualSyncPossible());
  t.windows[0]->SetSyncMode(Dsp_SyncManual);
  // The second group has five landmarks but is asked only for the three that both have.
  EXPECT_EQ(t.groups_[1]->asked, (std::vector<int>{1, 2, 3}));
  const TI_Mat& m = *t.groups_[1]->Params().GetMatrixPointer();
  // The fourth component of 1 makes the translation count: (10, -4, 2) has to land on the
  // reference's first landmark, the origin.
  const TI_3Vec p = TI_3Vec(10, -4, 2, 1) * m;  // the group's first landmark
  EXPECT_NEAR(p.x, 0, 1e-3);
  EXPECT_NEAR(p.y, 0, 1e-3);
  EXPECT_NEAR(p.z, 0, 1e-3);

  Tree u(2);  // no landmarks: the group's plane is mapped onto the reference's
  u.groups_[0]->SetVolume(16);
  u.groups_[1]->SetVolume(8);
  *u.groups_[0]->Params().GetRefPoint() = TI_3Vec(1, 2, 3, 0);
  *u.groups_[1]->Params().GetRefPoint() = TI_3Vec(7, 7, 7, 0);
  EXPECT_TRUE(u.root->IsManualSyncPossible());
  u.windows[0]->SetSyncMode(Dsp_SyncManual);
  // The second group's reference point (7, 7, 7) must land on that of the first, (1, 2, 3).
  const TI_3Vec q = TI_3Vec(7, 7, 7, 1) * *u.groups_[1]->Params().GetMatrixPointer();
  EXPECT_NEAR(q.x, 1, 1e-4);
  EXPECT_NEAR(q.y, 2, 1e-4);
  EXPECT_NEAR(q.z, 3, 1e-4);
}

TEST(VolManagers, FactoryAndMouseMode) {
  Vol_ManagerFactory factory;
  EXPECT_NE(dynamic_cast<Vol_GrpManager*>(factory.CreateManager("Grp").get()), nullptr);
  auto root = factory.CreateManager("Root");
  ASSERT_NE(dynamic_cast<Vol_RootManager*>(root.get()), nullptr);
  EXPECT_EQ(static_cast<Vol_RootManager*>(root.get())->GetSyncMode(), Dsp_SyncNone);
  // The factory makes groups and roots; for a window it answers null.
  EXPECT_EQ(factory.CreateManager("Wnd"), nullptr);

  Vol_MouseMode mouse;
  bool changed = false;
  mouse.ButtonDown(Dsp_MouseMode::kLeft, CPoint(10, 10), 0);
  // Left and middle held together turn the drag into a rotation; the left button alone, below,
  // gives "user".
  mouse.ButtonDown(Dsp_MouseMode::kMiddle, CPoint(10, 10), 0);
  mouse.MouseMove(CPoint(20, 20), &changed, 0);
  EXPECT_TRUE(mouse == "rotation");
  Vol_MouseMode left;
  left.ButtonDown(Dsp_MouseMode::kLeft, CPoint(10, 10), 0);
  left.MouseMove(CPoint(20, 20), &changed, 0);
  EXPECT_TRUE(left == "user");
}

TEST(VolWndManager, PlaneMovesRollAndVolumeOfInterest) {
  Tree t(1);
  Window& w = *t.windows[0];
  Vol_Params& p = *w.GetVolParams();
  *p.GetRefPoint() = TI_3Vec(1, 2, 3, 0);
  *p.GetNormal() = TI_3Vec(0, 1, 0, 0);
  // The normal points along y, so only y changes: the point goes from 2 to 7 and the pan from 0 to
  // -5. The opposite move restores both.
  w.MoveParallel(5);
  EXPECT_FLOAT_EQ(p.GetRefPoint()->y, 7);
  EXPECT_FLOAT_EQ(p.GetPanY(), -5);
  w.MoveParallel(-5);
  EXPECT_FLOAT_EQ(p.GetRefPoint()->y, 2);
  EXPECT_FLOAT_EQ(p.GetPanY(), 0);

  *p.GetOrientation() = TI_3Vec(0, 0, 1, 0);
  // The stamp is taken after the orientation is set by hand, so the change seen below comes from
  // ResetRoll alone.
  const unsigned stamp = p.GetOrientationID();
  w.ResetRoll();
  EXPECT_NE(p.GetOrientationID(), stamp);
  // The product of the two vectors is their dot product; zero means the orientation is
  // perpendicular to the normal.
  EXPECT_NEAR(*p.GetOrientation() * *p.GetNormal(), 0, 1e-6);  // in the plane

  EXPECT_EQ(w.GetVOIType(), 1);  // freehand without a button
  // There is neither a button nor a window here, so the type is kept by the stored mode alone.
  w.SetVOIType(0);
  EXPECT_EQ(w.GetVOIType(), 0);
  EXPECT_EQ(w.GetVOIElementMode(), Vol_WndManager::kVOIRectangle);
  t.log.clear();
  w.ResetVOI();
  w.UndoVOI();
  EXPECT_EQ(t.Receivers(1, 2).size(), 2u);  // every window of the group
  EXPECT_EQ(t.Receivers(1, 3).size(), 2u);
}

TEST(VolApplier, SynchronisationActionsInACompareLayout) {
  // With one group there is nothing to synchronise with, so those actions are unavailable, while
  // the volume-of-interest and orientation resets still are available.
  Tree one(1);
  Vol_Applier single(one.windows[0].get());
  for (const char* action : {"ACTION_TRIVIAL_SYNCHRO", "ACTION_SYNCHRO_AUTO", "ACTION_SYNCHRO_MANUAL"})
    EXPECT_FALSE(single.IsFunctionalityAvailable(action)) << action;
  EXPECT_TRUE(single.IsFunctionalityAvailable("ACTION_RESET_VOI"));
  EXPECT_TRUE(single.IsFunctionalityAvailable("ACTION_RESET_ORIENTATION"));

  Tree two(2);
  two.windows[0]->active = true;
  Vol_Applier applier(two.windows[0].get());
  EXPECT_TRUE(two.windows[0]->ComparativeConfiguration());
  EXPECT_TRUE(applier.IsFunctionalityAvailable("ACTION_SYNCHRO_AUTO"));
  // No mode was set yet, so the desynchronised state is the active one.
  EXPECT_TRUE(applier.IsModeActive("ACTION_DESYNCHRO"));
  EXPECT_TRUE(applier.ApplyFunctionality("ACTION_SYNCHRO_AUTO"));
  EXPECT_EQ(two.root->GetSyncMode(), Dsp_SyncAuto);
  EXPECT_TRUE(applier.IsModeActive("ACTION_SYNCHRO_AUTO"));
  // Applying the active mode a second time switches it off: the root goes from automatic back to
  // none.
  EXPECT_TRUE(applier.ApplyFunctionality("ACTION_SYNCHRO_AUTO"));
  EXPECT_EQ(two.root->GetSyncMode(), Dsp_SyncNone);
}

}  // namespace
