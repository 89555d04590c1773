// The vessel-analysis group: the stenosis action of its applier in both steps, the
// placement of the stenosis sections, the stenosis command reaching every window, the
// series lock of the analysis step, the reference point of each step and the sharing of
// the parameters between copies.
#include <lumentrack/VA_GrpManager.h>

#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_Params.h>
#include <raycaster/Vol_WndManager.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_ShortestPath.h>
#include <rastercore/TI_VolData.h>
#include <rastercore/TI_RealBitVol.h>
#include <testsupport/CtAngioPhantom.h>
#include <tissue3d/DDD_Params.h>
#include <tissue3d/DDD_Tissue.h>
#include <tissue3d/DDD_WndManager.h>
#include <viewgrid/Dsp_Command.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A window manager without a window that logs the vessel commands it is offered.
class Window : public Vol_WndManager {
 public:
  Window(std::string name, std::vector<std::string>* log) : m_log(log) { SetName(name); }
  bool InterpretCommand(Dsp_Command* c, bool) override {
    if (c->GetFamily() == Dsp_FamilyVessel && c->GetType() == VA_CmdStenosisChanged) m_log->push_back(GetName());
    return true;
  }
  void Initialize() override {}
  Vol_Params* GetVolParams() override { return &m_params; }

 private:
  std::vector<std::string>* m_log;
  Vol_Params m_params;
};

// The group with volume parameters and, on request, a volume of 1 mm voxels.
class Group : public VA_GrpManager {
 public:
  Group() : m_volParams(std::make_shared<Vol_Params>()) {}
  std::shared_ptr<Dsp_Params> GetParams() override { return m_volParams; }
  void SetVolume(int nx, int ny, int nz) {
    TI_Box box(nx, ny, nz);
    m_volume = std::make_unique<TI_VolData>(&box);
    SetVolume(m_volume.get());
  }
  void SetVolume(TI_VolData* volume) {
    Vol_DataStruct data;
    data.SetVolData(volume);
    SetDataStruct(0, &data);
  }
  TI_3Vec RefPoint() { return m_volParams->GetRefPoint()->Vec(); }
  TI_VolData* Volume() { return m_volume.get(); }

 private:
  std::shared_ptr<Vol_Params> m_volParams;
  std::unique_ptr<TI_VolData> m_volume;
};

struct Tree {
  Tree() : group(std::make_shared<Group>()) {
    for (const char* name : {"a", "b"}) {
      auto w = std::make_shared<Window>(name, &log);
      group->AddManager(w);
      windows.push_back(w);
    }
    group->Initialize();
  }
  VA_BaseParams& P() { return *group->GetVACommonParams(); }
  Dsp_Applier& Applier() { return *group->GetApplier(); }

  std::vector<std::string> log;
  std::shared_ptr<Group> group;
  std::vector<std::shared_ptr<Window>> windows;
};

const std::string kStenosis = "ACTION_ADD_STENOSIS";

TEST(VAGrpManager, StenosisActionOnlyInTheAnalysisStep) {
  Tree t;
  ASSERT_NE(dynamic_cast<VA_GrpApplier*>(t.group->GetApplier().get()), nullptr);
  EXPECT_FALSE(t.Applier().IsFunctionalityAvailable(kStenosis));
  EXPECT_FALSE(t.Applier().ApplyFunctionality(kStenosis));
  EXPECT_FALSE(t.P().m_stenosisMode);
  EXPECT_FALSE(t.Applier().IsModeActive(kStenosis));
  EXPECT_TRUE(t.log.empty());

  t.P().m_step = 2;
  EXPECT_TRUE(t.Applier().IsFunctionalityAvailable(kStenosis));
  EXPECT_FALSE(t.Applier().IsModeActive(kStenosis));
  EXPECT_TRUE(t.Applier().ApplyFunctionality(kStenosis));
  EXPECT_TRUE(t.P().m_stenosisMode);
  EXPECT_TRUE(t.Applier().IsModeActive(kStenosis));
  // Every window of the group heard of the change.
  EXPECT_EQ(t.log, (std::vector<std::string>{"a", "b"}));

  // Other actions are the display applier's: unknown here.
  EXPECT_FALSE(t.Applier().IsFunctionalityAvailable("ACTION_NO_SUCH"));
  EXPECT_FALSE(t.Applier().ApplyFunctionality("ACTION_NO_SUCH"));
}

TEST(VAGrpManager, StenosisSectionsAroundTheActiveOneClampedToTheVessel) {
  struct Case {
    float key, begin, end;
  };
  for (const Case& c : {Case{0.05f, 0.0f, 0.15f}, Case{0.95f, 0.85f, 1.0f}, Case{0.5f, 0.4f, 0.6f}}) {
    Tree t;
    t.P().m_step = 2;
    t.P().GetSection(VA_KEY_POINT)->SetFracPos(c.key);
    const unsigned beginStamp = t.P().GetSection(VA_STENOSIS_BEGIN)->GetFracPos()->GetID();
    t.group->ToggleStenosis();
    EXPECT_NEAR(*t.P().GetSection(VA_STENOSIS_BEGIN)->GetFracPos(), c.begin, 1e-6) << c.key;
    EXPECT_NEAR(*t.P().GetSection(VA_STENOSIS_END)->GetFracPos(), c.end, 1e-6) << c.key;
    EXPECT_NE(t.P().GetSection(VA_STENOSIS_BEGIN)->GetFracPos()->GetID(), beginStamp) << c.key;
    // The key point itself did not move.
    EXPECT_NEAR(*t.P().GetSection(VA_KEY_POINT)->GetFracPos(), c.key, 1e-6) << c.key;
  }
}

TEST(VAGrpManager, SecondToggleMakesTheKeyPointActiveAgain) {
  Tree t;
  t.P().m_step = 2;
  ASSERT_TRUE(t.Applier().ApplyFunctionality(kStenosis));
  // The user works on the stenosis end: it takes the shared position.
  t.P().GetSection(VA_STENOSIS_END)->SetActive();
  t.P().m_activeSection = VA_STENOSIS_END;
  ASSERT_TRUE(t.Applier().ApplyFunctionality(kStenosis));
  EXPECT_FALSE(t.P().m_stenosisMode);
  EXPECT_EQ(t.P().m_activeSection, VA_KEY_POINT);
  EXPECT_EQ(t.P().GetActiveSection(), t.P().GetSection(VA_KEY_POINT));
  EXPECT_EQ(t.P().GetSection(VA_KEY_POINT)->GetFracPos(), &t.P().m_sharedPos);
  EXPECT_NE(t.P().GetSection(VA_STENOSIS_END)->GetFracPos(), &t.P().m_sharedPos);
  EXPECT_EQ(t.log.size(), 4u);
}

TEST(VAGrpManager, SeriesChangesOnlyWhileTheVesselIsDefined) {
  Tree t;
  EXPECT_TRUE(t.group->AllowSeriesChange());
  t.P().m_step = 2;
  EXPECT_FALSE(t.group->AllowSeriesChange());
}

TEST(VAGrpManager, CopiesShareTheParameters) {
  Tree t;
  VA_GrpManager copy(*t.group);
  EXPECT_EQ(copy.GetVACommonParams(), t.group->GetVACommonParams());
  auto other = std::make_shared<VA_BaseParams>();
  copy.SetVACommonParams(other);
  EXPECT_EQ(copy.GetVACommonParams(), other);
  EXPECT_NE(t.group->GetVACommonParams(), other);
  EXPECT_FALSE(copy.GetSearchResult());
}

TEST(VAGrpManager, ReferencePointOfEachStep) {
  Tree t;
  t.group->SetVolume(40, 60, 100);
  const TI_Box* box = t.group->Volume()->GetBox();
  t.group->InitData(static_cast<Dat_SeriesData*>(nullptr));
  const TI_3Vec low = TI_3Vec(0.5f, 0.5f, 0.2f) * box->GetFromNormTrans();
  const TI_3Vec centre = box->GetCenter();
  EXPECT_NEAR((t.group->RefPoint() - low).Abs(), 0.0f, 1e-3);
  // 20 % along the third axis, centred on the other two.
  EXPECT_GT((centre - low).Abs(), 25.0f);

  t.P().m_step = 2;
  t.group->InitData(static_cast<Dat_SeriesData*>(nullptr));
  EXPECT_NEAR((t.group->RefPoint() - centre).Abs(), 0.0f, 1e-3);
}

// The MIP view of the first step, without a window.
class Mip : public DDD_WndManager {
 public:
  Mip() : DDD_WndManager("MIP") {
    std::string type = "MIP";
    SetType(&type);
  }
  void Initialize() override {}
};

TEST(VAGrpManager, FirstStepShowsTheWholeVolumeInTheMip) {
  for (int step : {1, 2}) {
    auto group = std::make_shared<Group>();
    auto mip = std::make_shared<Mip>();
    group->AddManager(mip);
    group->GetVACommonParams()->m_step = step;
    std::shared_ptr<DDD_Tissue> tissue = mip->GetDDDParams()->GetProtocol()->GetCurrentTissue();
    TI_Box box(8, 8, 8);
    TI_RealBitVol mask(&box);
    tissue->Leave(mask);
    ASSERT_FALSE(tissue->IsWholeVolume());
    group->Initialize();
    EXPECT_EQ(tissue->IsWholeVolume(), step == 1) << step;
  }
  // A MIP view without a protocol is left alone.
  auto group = std::make_shared<Group>();
  auto mip = std::make_shared<Mip>();
  group->AddManager(mip);
  mip->GetDDDParams()->SetProtocol(nullptr);
  group->Initialize();
  EXPECT_NE(group->GetApplier(), nullptr);
}

using kxtest::CtAngioPhantom;

TEST(VAGrpManager, VesselSearchOnTheAngioPhantom) {
  CtAngioPhantom phantom;
  Tree t;
  t.group->SetVolume(phantom.vol.get());
  t.P().m_points[0] = CtAngioPhantom::Axis(CtAngioPhantom::kZ0);
  t.P().m_points[1] = CtAngioPhantom::Axis(CtAngioPhantom::kZ1);
  t.P().m_vesselCount = 1;
  ASSERT_EQ(t.group->GetVolData(0), phantom.vol.get());
  // As the progress dialog does before it starts the worker (stopping the background
  // passes while the tree was built left the request raised).
  TI_ShortestPath().SetInterruptRequest(false);
  ASSERT_TRUE(t.group->ComputeVesselsBG());
  EXPECT_TRUE(t.group->GetSearchResult());
  EXPECT_FALSE(t.P().m_vessels[0]) << "the worker left the parameters alone";
  t.group->TakeFoundVessels();
  ASSERT_TRUE(t.P().m_vessels[0]);
  EXPECT_FALSE(t.P().m_vessels[1]);
  // The centre line runs from landmark to landmark along the tube.
  TI_BSpline* line = t.P().m_vessels[0]->GetCenterLine();
  ASSERT_NE(line, nullptr);
  const TI_3Vec a = line->GetValue(0.0f), b = line->GetValue(1.0f);
  const float toStart = std::min((a - t.P().m_points[0]).Abs(), (b - t.P().m_points[0]).Abs());
  const float toEnd = std::min((a - t.P().m_points[1]).Abs(), (b - t.P().m_points[1]).Abs());
  EXPECT_LT(toStart, 2.0f);
  EXPECT_LT(toEnd, 2.0f);
  // The contrast plateau of the search lies above soft tissue.
  EXPECT_GT(t.P().m_intensities[2], t.P().m_intensities[0]);
  EXPECT_GT(t.P().m_intensities[1], 100);

  // A second search on a worker thread while this thread reads the analysis, as the views
  // draw it during the search (here and on the background rendering thread): the
  // parameters keep the earlier vessel until the found one is handed over after the
  // search (under ThreadSanitizer the worker's writing them was a data race).
  const std::shared_ptr<VA_Vessel> before = t.P().m_vessels[0];
  std::atomic<bool> done{false};
  std::thread worker([&] {
    t.group->ComputeVesselsBG();
    done = true;
  });
  int reads = 0;
  while (!done) {
    const std::shared_ptr<VA_Vessel> shown = t.P().GetCurrentVessel();
    EXPECT_EQ(shown, before);
    if (shown) {
      EXPECT_GT(shown->GetCenterLine()->GetLength(), 0.0f);
    }
    ++reads;
  }
  worker.join();
  EXPECT_GT(reads, 0);
  ASSERT_TRUE(t.group->GetSearchResult());
  EXPECT_EQ(t.P().m_vessels[0], before);
  t.group->TakeFoundVessels();
  ASSERT_TRUE(t.P().m_vessels[0]);
  EXPECT_NE(t.P().m_vessels[0], before) << "the new search's vessel";

  // An interrupted search fails and keeps the vessel of the earlier one.
  const std::shared_ptr<VA_Vessel> last = t.P().m_vessels[0];
  TI_ShortestPath().SetInterruptRequest(true);
  EXPECT_FALSE(t.group->ComputeVesselsBG());
  TI_ShortestPath().SetInterruptRequest(false);
  EXPECT_FALSE(t.group->GetSearchResult());
  t.group->TakeFoundVessels();
  EXPECT_EQ(t.P().m_vessels[0], last);
}

TEST(VAGrpManager, NoSearchWithoutVolumeOrWithABadVesselCount) {
  struct Case {
    bool volume;
    int count;
  };
  CtAngioPhantom phantom;
  for (const Case& c : {Case{false, 1}, Case{true, 0}, Case{true, 3}, Case{true, -1}}) {
    Tree t;
    if (c.volume) t.group->SetVolume(phantom.vol.get());
    t.P().m_points[0] = CtAngioPhantom::Axis(CtAngioPhantom::kZ0);
    t.P().m_points[1] = CtAngioPhantom::Axis(CtAngioPhantom::kZ1);
    t.P().m_vesselCount = c.count;
    TI_ShortestPath().SetInterruptRequest(false);
    EXPECT_FALSE(t.group->ComputeVesselsBG()) << c.volume << " " << c.count;
    t.group->TakeFoundVessels();
    EXPECT_FALSE(t.P().m_vessels[0]);
    EXPECT_FALSE(t.P().m_vessels[1]);
  }
}

}  // namespace
