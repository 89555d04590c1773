// A hostile or broken image server that announces far more images than any series holds:
// the study's count is cut at the listing cap, and what the series then holds before any
// download (its list of expected images) stays small.
#include <testsupport/ViewerFixture.h>

#include <viewer/SDownloadSeriesInfos.h>

#include <string>

namespace {

class HugeListingTest : public ViewerTest {};

TEST_F(HugeListingTest, AnAnnouncedCountOfMillionsIsCutAtTheCapAndCostsNoMemoryPerImage) {
  const std::string study = m_files.Write(
      "study.lnk",
      "[GENERAL]\nCU=7\nClef=K3y\nPN=DOE^JOHN\nSN=images.example\nSSL=0\n\n[SERIE]\nCTI=1\n"
      "[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\nStudyInstanceUID=1.2.3\nNbSe=1\nSTUDY=55\n"
      "DE=03/04/2009 10:11:12\nDesc=Thorax\nMod0=CT\nN0=3\nNbIm0=5000000\nDesc0=Chest\nDICOM0=1\n");
  const long long before = ResidentBytes();
  CVARNExamen examen;
  examen.SetLinkFileStudy(true);
  ASSERT_TRUE(examen.ReadStudy(study));
  ASSERT_TRUE(examen.ReadSeries(study));
  CVARNSerie* series = examen.GetSerie(0);
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->GetImageCountExpected(), kMaxListedImages) << "the announced count is cut";
  EXPECT_EQ(series->GetLoadedCount(), 0);
  // Announced, nothing listed yet: no memory per announced image.
  if (before > 0) {
    EXPECT_LT(ResidentBytes() - before, 16LL * 1024 * 1024);
  }

}

}  // namespace
