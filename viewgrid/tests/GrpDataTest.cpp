// The group of loaded images of one series: initial windowing of loaded images only,
// images by index, and the series they belong to.
#include <viewgrid/Dsp_Dat_GrpData.h>
#include <viewgrid/Dsp_RootManager.h>

#include <catalog/Dat_ImageData.h>
#include <testsupport/TempDir.h>

#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

const char* kSample = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm";

struct Image : Dat_ImageData {
  Image(Dat_Data* parent, const std::string& path) : Dat_ImageData(parent) { SetFilePath(path.c_str()); }
  std::string GetFileName() override { return std::filesystem::path(GetFilePath()).filename().string(); }
};

struct Group : Dsp_Dat_GrpData {
  Group() : Dsp_Dat_GrpData(nullptr) {}
  using Dat_GrpData::AddObjectData;
  bool SetObjectLoaded(unsigned int) override { return true; }
  Dat_Data* GetTypicalObject() override { return GetData(0u); }
};

// A copy of the sample with the given window centre and width.
std::string Windowed(const kxtest::TempDir& dir, const std::string& name, const char* centre, const char* width) {
  DcmFileFormat file;
  EXPECT_TRUE(file.loadFile(kSample).good());
  file.getDataset()->putAndInsertString(DCM_WindowCenter, centre);
  file.getDataset()->putAndInsertString(DCM_WindowWidth, width);
  std::string path = dir.File(name);
  EXPECT_TRUE(file.saveFile(path.c_str()).good());
  return path;
}

TEST(GrpData, InitialWindowingIsTruncatedAndOnlyForLoadedImages) {
  kxtest::TempDir dir("viewgrid-grpdata");
  auto* group = new Group();
  auto* positive = new Image(nullptr, Windowed(dir, "a.dcm", "40.7", "400.9"));
  auto* negative = new Image(nullptr, Windowed(dir, "b.dcm", "-40.7", "80"));
  auto* pending = new Image(nullptr, Windowed(dir, "c.dcm", "10", "20"));
  group->AddObjectData(positive);
  group->AddObjectData(negative);
  group->AddObjectData(pending);
  ASSERT_TRUE(Dat_ObjectData::Load_CB(positive));
  ASSERT_TRUE(Dat_ObjectData::Load_CB(negative));

  int centre = 7, width = 7;
  bool inverted = true;
  ASSERT_TRUE(group->GetInitParam(&centre, &width, &inverted));
  EXPECT_EQ(centre, 40);
  EXPECT_EQ(width, 400);
  EXPECT_FALSE(inverted);
  ASSERT_TRUE(group->GetInitParam(1u, &centre, &width, &inverted));
  EXPECT_EQ(centre, -40);
  EXPECT_EQ(width, 80);
  centre = width = 7;
  EXPECT_FALSE(group->GetInitParam(2u, &centre, &width, &inverted));  // not loaded yet
  EXPECT_FALSE(group->GetInitParam(3u, &centre, &width, &inverted));
  EXPECT_EQ(centre, 7);
  EXPECT_EQ(width, 7);

  EXPECT_NE(group->GetDicomImage(0), nullptr);
  EXPECT_EQ(group->GetDicomImage(3), nullptr);
  EXPECT_EQ(group->GetSeriesData(), nullptr);  // the images were added without a series

  // The root holds the group's one reference and releases it with its data.
  Dsp_RootManager root;
  EXPECT_TRUE(root.SetData(group));
  EXPECT_EQ(root.GetGrpData(), group);
  EXPECT_EQ(group->GetRefCount(), 1);
  group->AddRef();
  root.deleteData();
  EXPECT_EQ(root.GetGrpData(), nullptr);
  EXPECT_EQ(group->GetRefCount(), 1);
  group->Release();
}

}  // namespace
