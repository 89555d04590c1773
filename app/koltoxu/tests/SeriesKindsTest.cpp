// The presentation-state switch ("EnablePR" of the registry) and the CAD-controls flag of
// the started application reach the studies: a study link file's PR entry becomes a
// presentation-state series only with the switch set at start, its SR entry a CAD series
// only while the flag is set. Each test starts the application in its own process.
#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>

#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CVARNSerieCAD.h>
#include <viewer/CVARNSerieGSPS.h>
#include <viewer/ViewerContext.h>

#include <corekit/nsModality.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <string>

CMainFrame* KxStartedFrame();
CVARNViewerApp& KxTestApplication();
void KxUseRegistryDword(const std::string& name, DWORD value);

namespace {

// One study of an MG series, two presentation states and a CAD report.
const char kLinkFile[] =
    "[GENERAL]\nCU=7\nClef=K\nSN=images.example\n\n[SERIE]\nCTI=1\nInd=0\n[ERREUR]\nStatus=Valide\n"
    "[STUDY]\nCOUNT=1\n[STUDY0]\nNbSe=4\nN=1\nMod0=PR\nN0=900\nNbIm0=2\nDesc0=States\nMod1=MG\nN1=3\nNbIm1=4\n"
    "Mod2=SR\nN2=901\nNbIm2=1\nMod3=PR\nN3=902\nNbIm3=1\n";

struct Read {
  int images = -1, states = -1, reports = -1;
};

// Reads the link file into the started application's document and counts the series of
// its study by kind.
Read ReadLinkFile(CVARNViewerDoc& doc, const kxtest::TempDir& dir) {
  Read read;
  doc.RemoveAllExamens();
  if (!doc.ReadStudies(dir.Write("study.lnk", kLinkFile)) || doc.GetExamenCount() != 1) return read;
  CVARNExamen* study = doc.GetExamen(0);
  read.images = study->GetSeriesCount();
  read.states = static_cast<int>(study->GetPresentationSeries().size());
  read.reports = static_cast<int>(study->GetStructuredReportSeries().size());
  for (CVARNPresentationSerie* series : study->GetPresentationSeries())
    EXPECT_NE(dynamic_cast<CVARNSerieGSPS*>(series), nullptr);
  for (CVARNPresentationSerie* series : study->GetStructuredReportSeries())
    EXPECT_NE(dynamic_cast<CVARNSerieCAD*>(series), nullptr);
  doc.RemoveAllExamens();
  return read;
}

TEST(SeriesKinds, EnablePRAtStartGivesTheLinkFilesPresentationStatesTheirSeries) {
  KxUseRegistryDword("EnablePR", 1);
  CMainFrame* frame = KxStartedFrame();
  ASSERT_NE(frame, nullptr);
  CVARNViewerApp& app = KxTestApplication();
  if (!app.GetRegistryOptions().enablePR) GTEST_SKIP() << "the application was started earlier in this process";
  CVARNViewerDoc* doc = frame->GetViewerDocument();
  ASSERT_NE(doc, nullptr);
  const auto& context = viewer::CViewerContext::Get();
  EXPECT_TRUE(context.presentationStatesEnabled.load());
  EXPECT_FALSE(context.cadEnabled.load()) << "the CAD-controls flag is off at start";
  kxtest::TempDir dir("kx-series-kinds");
  Read read = ReadLinkFile(*doc, dir);
  EXPECT_EQ(read.images, 1);
  EXPECT_EQ(read.states, 2);
  EXPECT_EQ(read.reports, 0);

  // The CAD-controls flag set: the CAD report has its series too; cleared, it has none.
  app.SetCadControls(1);
  EXPECT_TRUE(app.IsSeriesKindEnabled(15));
  read = ReadLinkFile(*doc, dir);
  EXPECT_EQ(read.images, 1);
  EXPECT_EQ(read.states, 2);
  EXPECT_EQ(read.reports, 1);
  app.SetCadControls(0);
  read = ReadLinkFile(*doc, dir);
  EXPECT_EQ(read.reports, 0);
  EXPECT_EQ(read.states, 2);
}

TEST(SeriesKinds, WithoutEnablePRTheLinkFileGivesNoPresentationSeries) {
  // A value other than 1 is off, as a missing one is.
  KxUseRegistryDword("EnablePR", 2);
  CMainFrame* frame = KxStartedFrame();
  ASSERT_NE(frame, nullptr);
  CVARNViewerApp& app = KxTestApplication();
  if (app.GetRegistryOptions().enablePR) GTEST_SKIP() << "the application was started earlier in this process";
  CVARNViewerDoc* doc = frame->GetViewerDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(app.IsSeriesKindEnabled(9));
  EXPECT_FALSE(viewer::CViewerContext::Get().presentationStatesEnabled.load());
  kxtest::TempDir dir("kx-series-kinds");
  const Read read = ReadLinkFile(*doc, dir);
  EXPECT_EQ(read.images, 1) << "the image series is read all the same";
  EXPECT_EQ(read.states, 0);
  EXPECT_EQ(read.reports, 0);
}

}  // namespace
