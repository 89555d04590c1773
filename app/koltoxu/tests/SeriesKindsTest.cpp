// The presentation-state switch ("EnablePR" of the registry) and the CAD-controls flag of
// the started application reach the studies: a study link file's PR entry becomes a
// presentation-state series only with the switch set at start, its SR entry a CAD series
// only while the flag is set. The preferences the series and views read reach them from
// the settings at start and from the preferences dialog's OK. Each test starts the
// application in its own process.
#include "StartedFrameFixture.h"

#include <koltoxu/ViewerMessages.h>

#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CVARNSerieCAD.h>
#include <viewer/CVARNSerieGSPS.h>
#include <viewer/ViewerContext.h>
#include <viewer/ViewerDisplayContext.h>

#include <dialogs/DialogIds.h>

#include <corekit/nsModality.h>
#include <testsupport/TempDir.h>
#include <testsupport/OwnProcess.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

void KxUseRegistryDword(const std::string& name, DWORD value);
void KxUsePreference(const std::string& column, const std::string& value);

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
  if (!kxtest::InAProcessOfItsOwn()) return;
  KxUseRegistryDword("EnablePR", 1);
  CMainFrame* frame = KxStartedFrame();
  ASSERT_NE(frame, nullptr);
  CVARNViewerApp& app = KxTestApplication();
  ASSERT_TRUE(app.GetRegistryOptions().enablePR) << "the application took the registry value at its start";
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
  if (!kxtest::InAProcessOfItsOwn()) return;
  // A value other than 1 is off, as a missing one is.
  KxUseRegistryDword("EnablePR", 2);
  CMainFrame* frame = KxStartedFrame();
  ASSERT_NE(frame, nullptr);
  CVARNViewerApp& app = KxTestApplication();
  ASSERT_FALSE(app.GetRegistryOptions().enablePR) << "the application took the registry value at its start";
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

struct Published {
  bool studyMode, showIcons, loopSequences, brightness;
};

Published ContextValues() {
  const auto& c = viewer::CViewerContext::Get();
  return {c.studyMode.load(), c.showIcons.load(), c.loopSequences.load(), c.useBrightnessForSelection.load()};
}

TEST(SeriesKinds, PreferencesReachTheViewerAtStartAndAfterThePreferencesDialogsOk) {
  if (!kxtest::InAProcessOfItsOwn()) return;
  // Each stored value is the opposite of the viewer context's own default.
  KxUsePreference("StudyMode", "YES");
  KxUsePreference("ShowIcons", "NO");
  KxUsePreference("LoopSequences", "YES");
  KxUsePreference("UseBrightnessForSelection", "NO");
  CMainFrame* frame = KxStartedFrame();
  ASSERT_NE(frame, nullptr);
  CVARNViewerApp& app = KxTestApplication();
  ASSERT_TRUE(app.GetPreferences().studyMode) << "the application took the stored preferences at its start";

  Published at = ContextValues();
  EXPECT_TRUE(at.studyMode);
  EXPECT_FALSE(at.showIcons);
  EXPECT_TRUE(at.loopSequences);
  EXPECT_FALSE(at.brightness);
  EXPECT_EQ(viewer::CViewerContext::Get().mammoSyncMode.load(), app.GetMammoSyncMode());
  EXPECT_EQ(IViewerApplication::CurrentMammoSyncMode(), app.GetMammoSyncMode());
  {
    // What a series made now takes from them.
    CVARNDefaultSerie cr(nsModality::CR);
    EXPECT_TRUE(cr.GetLoopSequences());
    EXPECT_FALSE(cr.GetThumbnailsShown()) << "ShowIcons off";
    EXPECT_TRUE(CVARNSerie::IsMergedModality(nsModality::CR)) << "StudyMode on";
  }

  // The four boxes of the dialog ticked the other way, then OK.
  auto script = std::make_unique<FrameDialogScript>(frame);
  ASSERT_TRUE(script->Started());
  const auto runDialog = [&](int closeWith) {
    script->steps = {[closeWith](HWND h) {
      for (int id : {IDC_PREF_STUDY_MODE, IDC_PREF_SHOW_ICONS, IDC_PREF_LOOP_SEQUENCES, IDC_PREF_BRIGHTNESS_SELECTION})
        ClickDialogItem(h, id);
      ClickDialogItem(h, closeWith);
    }};
    frame->SendMessage(WM_COMMAND, ID_PREFERENCES, 0);
    EXPECT_TRUE(script->steps.empty()) << "the dialog did not open";
    script->steps.clear();
  };
  // Cancel changes nothing.
  runDialog(IDCANCEL);
  EXPECT_EQ(frame->GetLastDialogResult(), IDCANCEL);
  Published after = ContextValues();
  EXPECT_TRUE(after.studyMode && after.loopSequences);
  EXPECT_FALSE(after.showIcons || after.brightness);

  runDialog(IDOK);
  script.reset();
  EXPECT_EQ(frame->GetLastDialogResult(), IDOK);
  EXPECT_FALSE(app.GetPreferences().studyMode);
  after = ContextValues();
  EXPECT_FALSE(after.studyMode);
  EXPECT_TRUE(after.showIcons);
  EXPECT_FALSE(after.loopSequences);
  EXPECT_TRUE(after.brightness);
  EXPECT_EQ(viewer::CViewerContext::Get().mammoSyncMode.load(), app.GetMammoSyncMode())
      << "the mammography choice has no immediate effect";
  CVARNDefaultSerie cr(nsModality::CR);
  EXPECT_FALSE(cr.GetLoopSequences());
  EXPECT_TRUE(cr.GetThumbnailsShown());
  EXPECT_FALSE(CVARNSerie::IsMergedModality(nsModality::CR));
}

}  // namespace
