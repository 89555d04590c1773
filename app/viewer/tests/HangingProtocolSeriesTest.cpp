// The hanging-protocol series: gathering the MG images of a study keeps them in their own
// series, appending saves each image's own position, releasing or destroying the series
// gives the positions back and deletes no image; it holds a copy of its protocol.
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CVARNSerieHP.h>

#include <presentation/HPConfig.h>

#include <corekit/nsModality.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A study of an MG series of `mg` images and a CT series of 2, positions 0..n-1.
struct MammoStudy {
  CVARNExamen study;
  CVARNDefaultSerie* mg = nullptr;
  CVARNDefaultSerie* ct = nullptr;
  std::vector<CViewerImage*> mgImages;
  explicit MammoStudy(int mgCount) {
    ct = new CVARNDefaultSerie(nsModality::CT);
    mg = new CVARNDefaultSerie(nsModality::MG);
    ct->SetSeriesIndex(0);
    mg->SetSeriesIndex(1);
    EXPECT_TRUE(study.AddSerie(ct, nsModality::CT));
    EXPECT_TRUE(study.AddSerie(mg, nsModality::MG));
    study.SetSeriesCount(2);
    for (int i = 0; i < 2; ++i) {
      auto* image = new CViewerImage(ct);
      image->SetPosition(i);
      ct->AppendImage(image);
    }
    ct->SetImageCount(2);
    for (int i = 0; i < mgCount; ++i) {
      auto* image = new CViewerImage(mg);
      image->SetPosition(i);
      mg->AppendImage(image);
      mgImages.push_back(image);
    }
    mg->SetImageCount(mgCount);
  }
};

TEST(HangingProtocolSeriesTest, GatheringTakesTheMGImagesAndDestroyingGivesThePositionsBack) {
  MammoStudy s(4);
  {
    CVARNSerieHP hp{HP::CHP()};
    EXPECT_TRUE(hp.IsHPSerie());
    EXPECT_EQ(hp.GetModality(), nsModality::MG);
    // A CT image placed first in the list shifts the MG images' new positions.
    auto* other = new CViewerImage(s.mg);
    other->SetPosition(7);
    EXPECT_EQ(hp.AppendImage(other), 0);
    EXPECT_TRUE(hp.GatherMammoImages(&s.study));
    ASSERT_EQ(hp.GetImageCount(), 5);
    EXPECT_EQ(hp.GetImageCountExpected(), 5);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(hp.GetImage(i + 1), s.mgImages[static_cast<size_t>(i)]);
      EXPECT_EQ(s.mgImages[static_cast<size_t>(i)]->GetPosition(), i + 1) << "the new index";
      EXPECT_EQ(s.mgImages[static_cast<size_t>(i)]->GetHPSerie(), &hp);
      EXPECT_EQ(s.mgImages[static_cast<size_t>(i)]->GetSerie(), s.mg) << "still of its own series";
      EXPECT_EQ(hp.GetSavedPosition(i + 1), i);
    }
    EXPECT_EQ(hp.GetSavedPosition(0), 7);
    EXPECT_EQ(hp.GetSavedPosition(5), -1);
    // It never downloads: the call leaves it without workers.
    hp.StartDownload(0, true, viewer::FORMAT_OWN);
    EXPECT_FALSE(hp.HasWorkers());
    hp.ReleaseImages();
    EXPECT_EQ(hp.GetImageCount(), 0);
    EXPECT_EQ(other->GetPosition(), 7);
    EXPECT_EQ(other->GetHPSerie(), nullptr);
    delete other;
    EXPECT_TRUE(hp.GatherMammoImages(&s.study));
    EXPECT_EQ(s.mgImages[3]->GetPosition(), 3);
  }
  // Destroyed: the images are still those of their series, at their own positions.
  ASSERT_EQ(s.mg->GetImageCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.mg->GetImage(i), s.mgImages[static_cast<size_t>(i)]);
    EXPECT_EQ(s.mgImages[static_cast<size_t>(i)]->GetPosition(), i);
    EXPECT_EQ(s.mgImages[static_cast<size_t>(i)]->GetHPSerie(), nullptr);
  }
  EXPECT_EQ(s.ct->GetImageCount(), 2);
}

TEST(HangingProtocolSeriesTest, AStudyWithoutMGImagesGathersNothing) {
  MammoStudy s(0);
  CVARNSerieHP hp{HP::CHP()};
  EXPECT_FALSE(hp.GatherMammoImages(&s.study));
  EXPECT_FALSE(hp.GatherMammoImages(nullptr));
  EXPECT_EQ(hp.GetImageCount(), 0);
  // Clearing the series releases (never deletes) the images of other series.
  MammoStudy t(2);
  EXPECT_TRUE(hp.GatherMammoImages(&t.study));
  hp.Clear();
  EXPECT_EQ(hp.GetImageCount(), 0);
  EXPECT_EQ(t.mg->GetImage(1), t.mgImages[1]);
  EXPECT_EQ(t.mgImages[1]->GetPosition(), 1);
}

TEST(HangingProtocolSeriesTest, ItHoldsACopyOfItsProtocol) {
  HP::CHP protocol;
  CVARNSerieHP hp(protocol);
  std::shared_ptr<HP::CHP> first = hp.GetHangingProtocol();
  std::shared_ptr<HP::CHP> second = hp.GetHangingProtocol();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get()) << "each call hands out its own copy";
  EXPECT_EQ(first->GetNbSequences(), 0u);
  EXPECT_EQ(first->GetCurrentSequence(), nullptr);
}

}  // namespace
