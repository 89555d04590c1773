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

// A count of series announced by the study is a cap, not a loop bound: a file announcing
// 2^31-1 series and holding two is read in no time into those two, and the study says
// what it cut; one listing more series than a study may hold keeps the first ones.
TEST_F(HugeListingTest, AnAnnouncedSeriesCountOfBillionsReadsTheSeriesTheFileHoldsAndSaysSo) {
  struct Case {
    const char* name;
    std::string series;  // the study's keys after NbSe
    int announced;
    int expectedSeries;
    bool notice;
  };
  std::string many;
  for (int k = 0; k < kMaxStudySeries + 200; ++k)
    many += "Mod" + std::to_string(k) + "=CT\nN" + std::to_string(k) + "=" + std::to_string(k + 1) + "\nNbIm" +
            std::to_string(k) + "=1\n";
  const Case cases[] = {
      {"two held of 2^31-1", "Mod0=CT\nN0=3\nNbIm0=4\nMod1=MR\nN1=4\nNbIm1=2\n", 2147483647, 2, true},
      {"a gap and keys past the count", "Mod0=CT\nN0=3\nNbIm0=4\nMod5=MR\nN5=4\nMod9=CT\nN9=9\n", 6, 2, false},
      {"more held than a study may hold", many, kMaxStudySeries + 200, kMaxStudySeries, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string study = m_files.Write(
        "study.lnk", "[GENERAL]\nCU=7\nSN=images.example\n\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\n"
                     "COUNT=1\n[STUDY0]\nStudyInstanceUID=1.2.3\nSTUDY=55\nNbSe=" +
                         std::to_string(c.announced) + "\n" + c.series);
    const long long before = ResidentBytes();
    CVARNExamen examen;
    examen.SetLinkFileStudy(true);
    ASSERT_TRUE(examen.ReadStudy(study));
    ASSERT_TRUE(examen.ReadSeries(study));
    EXPECT_EQ(examen.GetSerieListCount(), c.expectedSeries);
    EXPECT_EQ(examen.GetSeriesCount(), c.expectedSeries);
    EXPECT_EQ(!examen.GetListingNotice().empty(), c.notice) << examen.GetListingNotice();
    // An update from the same file walks the same series: nothing new, nothing looped over.
    std::vector<std::pair<int, int>> views = {{0, 0}};
    EXPECT_TRUE(examen.UpdateFromLinkFile(study, views).empty());
    EXPECT_EQ(examen.GetSeriesCount(), c.expectedSeries);
    if (before > 0) {
      EXPECT_LT(ResidentBytes() - before, 64LL * 1024 * 1024);
    }
  }
}

}  // namespace
