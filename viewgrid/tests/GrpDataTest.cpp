// The group of loaded images of one series: initial windowing of loaded images only,
// images by index, and the series they belong to.
#include <viewgrid/Dsp_Dat_GrpData.h>
#include <viewgrid/Dsp_RootManager.h>

#include <catalog/Dat_ImageData.h>
#include <testsupport/TempDir.h>

#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

const char* kSample = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm";

struct Image : Dat_ImageData {
  Image(Dat_Data* parent, const std::string& path) : Dat_ImageData(parent) { SetFilePath(path.c_str()); }
  std::string GetFileName() override { return std::filesystem::path(GetFilePath()).filename().string(); }
};

struct Group : Dsp_Dat_GrpData {
  Group() : Dsp_Dat_GrpData(nullptr) {}
  // The group takes its own reference; the creator's is given back here.
  void Add(Dat_ObjectData* object) {
    AddObjectData(object);
    object->Release();
  }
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
  group->Add(positive);
  group->Add(negative);
  group->Add(pending);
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
  root.SetGrpData(group);  // the same node handed over again: still one reference held
  EXPECT_EQ(group->GetRefCount(), 1);
  group->AddRef();
  root.deleteData();
  EXPECT_EQ(root.GetGrpData(), nullptr);
  EXPECT_EQ(group->GetRefCount(), 1);
  group->Release();
}

}  // namespace

namespace {

TEST(GrpData, BackgroundLoadingFillsTheGroupWhileTheManagerWaits) {
  kxtest::TempDir dir("viewgrid-grpload");
  auto* group = new Group();
  std::vector<Image*> images;
  for (int i = 0; i < 4; ++i) {
    images.push_back(new Image(nullptr, Windowed(dir, std::string(1, 'i').append(std::to_string(i)).append(".dcm"), "55.5", "300")));
    group->Add(images.back());
  }
  Dsp_RootManager root;
  ASSERT_TRUE(root.SetData(group));
  ASSERT_TRUE(group->SetData(nullptr, nullptr, 0, 0));
  // The loader's worker fills the images; the images are looked at once it is done
  // (asking an image whose job has not started yet would race with the worker).
  for (int spins = 0; spins < 20000 && group->GetLoader() && group->GetLoader()->IsLoading(); ++spins)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (unsigned i = 0; i < images.size(); ++i) {
    int centre = 0, width = 0;
    bool inverted = true;
    ASSERT_TRUE(group->GetInitParam(i, &centre, &width, &inverted)) << i;
    EXPECT_EQ(centre, 55);
    EXPECT_EQ(width, 300);
  }
  root.deleteData();  // the last reference: the loader stops before the images go
}

TEST(GrpData, ReleasingWhileLoadingStopsTheLoaderFirst) {
  kxtest::TempDir dir("viewgrid-grpstop");
  auto* group = new Group();
  for (int i = 0; i < 6; ++i)
    group->Add(new Image(nullptr, Windowed(dir, std::string(1, 's').append(std::to_string(i)).append(".dcm"), "1", "2")));
  Dsp_RootManager root;
  ASSERT_TRUE(root.SetData(group));
  ASSERT_TRUE(group->SetData(nullptr, nullptr, 0, 0));
  root.deleteData();  // at once, while the worker may still be reading
  EXPECT_EQ(root.GetGrpData(), nullptr);
}

}  // namespace
