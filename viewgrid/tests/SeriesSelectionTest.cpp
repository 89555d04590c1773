// The root's loading of a chosen series and its series menu over the data tree: running
// numbers shared by patients, studies and series, a number that names no series, the
// data-changed announcement, and disabled items for nodes that are not active.
#include "TreeFixture.h"

#include <viewgrid/Dsp_DataStruct.h>

#include <catalog/Dat_Data.h>
#include <catalog/Dat_ObjectData.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include <gtest/gtest.h>

using namespace vgtest;

namespace {

// A data structure that records the series it was built from.
struct SeriesStruct : Dsp_DataStruct {
  explicit SeriesStruct(Dat_SeriesData** seen) : seen(seen) {}
  bool Init(Dsp_Manager*, Dat_SeriesData* series) override {
    *seen = series;
    return series != nullptr;
  }
  Dsp_DataStruct* Clone() override { return new SeriesStruct(*this); }
  Dat_SeriesData** seen;
};

// An image node that is never loaded: the menu counts it, nothing reads it.
struct Object : Dat_ObjectData {
  explicit Object(Dat_Data* parent) : Dat_ObjectData(parent) {}
  std::string GetFileName() override { return {}; }
  bool IsLoaded() override { return false; }
  bool Load() override { return false; }
};

// One patient, one study with a series of 12 images and a series of 3.
class SeriesSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    data = new Dat_Manager(nullptr);
    auto* patient = new Dat_PatientData(data);
    patient->SetPatientName("DOE^JANE");
    data->AddData(patient);
    auto* study = new Dat_StudyData(patient);
    study->SetStudyDescription("CT THORAX");
    patient->AddData(study);
    for (int count : {12, 3}) {
      auto* series = new Dat_SeriesData(study);
      series->SetSeriesDescription(count == 12 ? "AXIAL" : "SCOUT");
      for (int i = 0; i < count; ++i) series->AddData(new Object(series));
      study->AddData(series);
      (count == 12 ? big : small) = series;
    }
    root.SetDataManager(data);
    left = AddLeaf(root, "L", &log, TI_Rect(0, 0, 180, 360));
    right = AddLeaf(root, "R", &log, TI_Rect(180, 0, 180, 360));
    SeriesStruct structure(&seen);
    left->SetDataStruct(0, &structure);
    right->SetDataStruct(0, &structure);
  }
  void TearDown() override {
    root.DeleteSubManagers();
    data->Release();
  }
  std::vector<Delivery> log;
  Dsp_RootManager root;
  Dat_Manager* data = nullptr;
  Dat_SeriesData *big = nullptr, *small = nullptr, *seen = nullptr;
  std::shared_ptr<Leaf> left, right;
};

TEST_F(SeriesSelection, ARunningNumberLoadsItsSeriesAndAnnouncesIt) {
  // 1 the patient, 2 the study, 3 and 4 the series.
  EXPECT_FALSE(root.SelectData(right.get(), 2u));
  EXPECT_EQ(root.GetCurSeriesIndex(), -1);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(root.SelectData(right.get(), 4u));
  EXPECT_EQ(seen, small);
  EXPECT_EQ(root.GetCurSeriesIndex(), 4);
  // The data-changed command goes down from the root: nothing came up before it, so it
  // reaches the branches only when they are synchronised.
  EXPECT_TRUE(log.empty());
  root.SetSync(Dsp_SyncGeneral, true);
  EXPECT_TRUE(root.SelectData(right.get(), 4u));
  ASSERT_EQ(log.size(), 2u);
  for (const Delivery& d : log) {
    EXPECT_EQ(d.family, 0);
    EXPECT_EQ(d.type, Dsp_CmdDataChanged);
  }
  EXPECT_FALSE(root.SelectData(right.get(), 5u));  // beyond the tree
  EXPECT_FALSE(root.SelectData(static_cast<Dsp_Manager*>(nullptr), 3u));
  EXPECT_EQ(root.GetCurSeriesIndex(), 4);

  // By child index: by running number or by position; invalid indices load nothing.
  seen = nullptr;
  EXPECT_TRUE(root.SelectData(0u, 3u));
  EXPECT_EQ(seen, big);
  EXPECT_FALSE(root.SelectData(2u, 3u));
  EXPECT_FALSE(root.SelectData(0u, 1u));
  EXPECT_TRUE(root.SelectData(1u, 0u, 0u, 1u));
  EXPECT_EQ(seen, small);
  EXPECT_FALSE(root.SelectData(1u, 0u, 1u, 0u));
  EXPECT_FALSE(root.SelectData(5u, 0u, 0u, 0u));

  // Without data manager nothing loads.
  root.SetDataManager(nullptr);
  EXPECT_FALSE(root.SelectData(0u, 3u));
  EXPECT_FALSE(root.SelectData(left.get(), 3u));
  EXPECT_FALSE(root.SelectData(0u, 0u, 0u, 0u));
}

TEST_F(SeriesSelection, TheSeriesMenuNumbersPatientsStudiesAndSeriesTogether) {
  ZRMFC_MenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  unsigned int id = 1224;
  EXPECT_TRUE(root.FillGeneralMenu(&id, &menu));
  EXPECT_EQ(id, 1228u);
  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(menu.GetMenuItemID(i), 1225u + i);
  // A series too short to make a volume is not active: its item is disabled.
  EXPECT_EQ(menu.GetMenuState(1227, MF_BYCOMMAND) & MF_DISABLED, 0u);
  EXPECT_NE(menu.GetMenuState(1228, MF_BYCOMMAND) & MF_DISABLED, 0u);
  // The chosen item's number, less the first identifier, loads the series it names.
  EXPECT_TRUE(root.SelectData(left.get(), 1227u - 1224u));
  EXPECT_EQ(seen, big);

  unsigned int none = 0;
  EXPECT_FALSE(root.FillGeneralMenu(&none, &menu, nullptr));
  menu.DestroyMenu();
}

}  // namespace
