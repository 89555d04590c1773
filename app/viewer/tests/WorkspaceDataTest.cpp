// The series' data for the advanced workspace: the data-tree node of its images, built once
// the series is fully loaded and kept by the series, with its windowing from the middle
// image; and the volume check that gates the workspace command, kept once answered and
// asked again after a change of state.
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <catalog/Dat_Data.h>
#include <corekit/nsModality.h>
#include <imagebank/CVARNImage.h>
#include <raycaster/Vol_Dat_GrpData.h>
#include <wsbridge/Ext_ImageData.h>
#include <gtest/gtest.h>
#include <testsupport/CtSeries.h>
#include <testsupport/TempDir.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class WorkspaceData : public ::testing::Test {
 protected:
  // The CT phantom's slices as local images of a CT series; the first `loaded` loaded.
  std::unique_ptr<CVARNDefaultSerie> Series(const std::vector<std::string>& files, int loaded = -1) {
    auto series = std::make_unique<CVARNDefaultSerie>(nsModality::CT);
    series->SetSourceKind(viewer::KIND_SINGLE_FILE);
    series->SetDescription("Thorax");
    series->SetImageCount(static_cast<int>(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
      auto* image = new CViewerImage(series.get());
      EXPECT_TRUE(image->SetLocalFile(files[i], 0));
      series->InsertImage(image);
      if (loaded < 0 || static_cast<int>(i) < loaded) {
        EXPECT_TRUE(series->LoadImage(image, viewer::FORMAT_OWN)) << files[i];
      }
    }
    return series;
  }
  kxtest::TempDir dir{"kx-viewer-workspace-data"};
};

TEST_F(WorkspaceData, ALoadedVolumeSeriesGivesItsImagesAndKeepsTheNode) {
  auto series = Series(kxtest::WriteCtSeries(dir.File("ct"), 12, 64));
  ASSERT_TRUE(series->IsFullyLoaded());
  EXPECT_TRUE(series->CanOpenInWorkspace());
  Dat_SeriesData* data = series->GetSeriesData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetCount(), 12u);
  EXPECT_EQ(data->GetSeriesDescription(), "Thorax");
  EXPECT_EQ(data->GetModality(), nsModality::CT);
  EXPECT_EQ(data->GetFrameOfReferenceUID(), series->GetFrameOfReferenceUID());
  // The middle image's windowing (its display state, else the file's own).
  EXPECT_TRUE(data->DoesWindowingExist());
  EXPECT_GT(data->GetWindowWidth(), 0);
  // The same node again, held by the series alone.
  EXPECT_EQ(series->GetSeriesData(), data);
  EXPECT_EQ(data->GetRefCount(), 1);
}

TEST_F(WorkspaceData, NineImagesAreNoVolumeCandidate) {
  auto series = Series(kxtest::WriteCtSeries(dir.File("ct9"), 9, 64));
  EXPECT_FALSE(series->IsVolumeCandidate());
  EXPECT_FALSE(series->CanOpenInWorkspace());
  EXPECT_EQ(series->GetSeriesData(), nullptr);
}

TEST_F(WorkspaceData, ASeriesStillLoadingIsAskedAgainOnceLoaded) {
  const std::vector<std::string> files = kxtest::WriteCtSeries(dir.File("ct"), 12, 64);
  auto series = Series(files, 6);
  ASSERT_FALSE(series->IsFullyLoaded());
  EXPECT_FALSE(series->CanOpenInWorkspace());
  EXPECT_EQ(series->GetSeriesData(), nullptr);
  for (int i = 6; i < 12; ++i) ASSERT_TRUE(series->LoadImage(series->GetImageAt(i), viewer::FORMAT_OWN));
  ASSERT_TRUE(series->IsFullyLoaded());
  // Nothing was kept while loading: both answer now.
  EXPECT_TRUE(series->CanOpenInWorkspace());
  ASSERT_NE(series->GetSeriesData(), nullptr);
  EXPECT_EQ(series->GetSeriesData()->GetCount(), 12u);
}

TEST_F(WorkspaceData, SlicesThatFormNoStackAreRefusedUntilTheStateChanges) {
  // Twelve slices all at the same place: no stack, the "no" kept.
  std::vector<kxtest::CtSliceGeometry> slices(12);
  for (auto& slice : slices) slice.size = 64;
  auto series = Series(kxtest::WriteCtSeries(dir.File("flat"), slices, "1.2.826.0.1.3680043.9.7433.58"));
  ASSERT_TRUE(series->IsFullyLoaded());
  EXPECT_FALSE(series->CanOpenInWorkspace());
  EXPECT_FALSE(series->CanOpenInWorkspace());
  // An update of the series lets the check run again (and answer the same here).
  series->SetState(2);
  EXPECT_FALSE(series->CanOpenInWorkspace());
}

// The check answers from the images themselves what a node of their copies answered, for
// every form of stack the volume builder knows: regular stacks in any direction or order, a
// gantry tilt, stacks it reduces to a regular run (a gap, a slice of another size, one slice
// out of its place) and stacks it refuses (slices at one place, no two steps alike).
TEST_F(WorkspaceData, TheCheckAnswersAsANodeOfCopiesForEveryFormOfStack) {
  constexpr int kCount = 12, kSize = 32;
  constexpr double kSpacing = 0.8, kHalf = kSize * kSpacing / 2;
  using Slices = std::vector<kxtest::CtSliceGeometry>;
  const auto stack = [&](const char* name) {
    for (const kxtest::CtAcquisition& a : kxtest::CtAcquisitions(kHalf))
      if (std::string(a.name) == name) return kxtest::CtStack(a, kCount, kSize, kSpacing);
    ADD_FAILURE() << name;
    return Slices();
  };
  const struct {
    const char* name;
    std::function<Slices()> slices;
    bool volume;
  } cases[] = {
      {"axial", [&] { return stack("axial"); }, true},
      {"sagittal", [&] { return stack("sagittal"); }, true},
      {"oblique", [&] { return stack("oblique"); }, true},
      {"axial reversed", [&] { return stack("axial reversed"); }, true},
      {"sagittal reversed", [&] { return stack("sagittal reversed"); }, true},
      {"gantry tilt",
       [&] {
         Slices s = stack("axial");
         for (size_t k = 0; k < s.size(); ++k) s[k].position[1] += 0.4 * static_cast<double>(k);
         return s;
       },
       true},
      {"a gap",
       [&] {
         Slices s = stack("axial");
         s.erase(s.begin() + 5);
         return s;
       },
       true},
      {"a slice of another size",
       [&] {
         Slices s = stack("axial");
         s[3].size = kSize / 2;
         return s;
       },
       true},
      {"slices at one place",
       [&] {
         Slices s = stack("axial");
         for (auto& slice : s) slice.position[2] = 0.0;
         return s;
       },
       false},
      // The regular run beside the misplaced slice is taken.
      {"one slice out of its place",
       [&] {
         Slices s = stack("axial");
         s[6].position[2] += 0.5;
         return s;
       },
       true},
      {"every slice at another spacing",
       [&] {
         Slices s = stack("axial");
         double z = 0.0;
         for (size_t k = 0; k < s.size(); ++k) s[k].position[2] = (z += 1.0 + 0.6 * static_cast<double>(k));
         return s;
       },
       false},
  };
  int written = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Slices slices = c.slices();
    auto series = Series(kxtest::WriteCtSeries(dir.File("form" + std::to_string(++written)), slices,
                                               "1.2.826.0.1.3680043.9.7433.59"));
    ASSERT_TRUE(series->IsFullyLoaded());
    // The answer of before: a node of copies of the images, as the workspace gets them.
    auto* copies = new Dat_SeriesData(nullptr);
    for (int i = 0; i < series->GetImageCount(); ++i)
      copies->AddData(new Ext_ImageData(series->GetImageAt(i)->GetImageObject(), copies));
    const bool before = Vol_Dat_GrpData(nullptr).IsVolumetric(copies);
    copies->Release();
    EXPECT_EQ(series->CanOpenInWorkspace(), before);
    EXPECT_EQ(series->CanOpenInWorkspace(), c.volume);
    // The images are as the check found them: the workspace's node of copies builds.
    EXPECT_EQ(series->GetSeriesData() != nullptr, c.volume);
  }
}

}  // namespace
