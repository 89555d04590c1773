// The viewer image over real files: pydicom's CT_small (windowed 40/400 with dcmodify),
// MR_small and the 15-frame rtdose (as a multi-frame image, shown at 25 frames/s): presentations, the display state
// taken from the image, frames and the cine range, orientation labels that turn with the
// display, text positions and the image-corner texts.
#include <viewer/CImagePresentation.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <heartkit/CAR_CalibManager.h>
#include <viewer/VWR_GE_RefLine.h>
#include <viewer/ViewerContext.h>
#include <viewer/Vwr_GE_Manager.h>

#include <settings/WindowingPresets.h>

#include <corekit/nsModality.h>
#include <imagebank/CVARNImage.h>
#include <shapekit/GE_Bars.h>
#include <shapekit/GE_Container.h>
#include <testsupport/ImageEnvironment.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

class ViewerImageTest : public ::testing::Test {
 protected:
  // A copy of a pydicom sample, changed by dcmodify's arguments.
  std::string Sample(const std::string& name, const std::vector<std::string>& changes = {}) {
    std::string path = m_dir.File(name);
    fs::copy_file(fs::path(kxtest::PydicomTestFiles()) / name, path, fs::copy_options::overwrite_existing);
    if (!changes.empty()) {
      std::vector<std::string> args{"dcmodify", "-nb"};
      for (const std::string& change : changes) {
        args.push_back("-i");
        args.push_back(change);
      }
      args.push_back(path);
      EXPECT_EQ(kxtest::RunProgram(args), 0);
    }
    return path;
  }

  // The image as the series' worker loads it: file read, completion, loaded flag.
  CViewerImage* Load(CVARNDefaultSerie& series, const std::string& path) {
    series.SetSourceKind(viewer::KIND_SINGLE_FILE);
    auto* image = new CViewerImage(&series);
    EXPECT_TRUE(image->SetLocalFile(path, 0));
    series.InsertImage(image);
    EXPECT_TRUE(series.LoadImage(image, viewer::FORMAT_OWN));
    EXPECT_TRUE(image->IsAvailable());
    return image;
  }

  kxtest::TempDir m_dir{"kx-viewer-image"};
};

// A presentation made by a factory over the default one, as a presentation state is.
class StatePresentation : public CImagePresentationDecorator {
 public:
  using CImagePresentationDecorator::CImagePresentationDecorator;
  std::string GetTypeName() const override { return "GSPS"; }
  bool IsOfKind(int kind) const override { return kind == kKindPresentationState; }
  void OnLeave() override { ++left; }
  int left = 0;
};

class StateFactory : public IImagePresentationFactory {
 public:
  void CreatePresentation(boost::shared_ptr<CImagePresentation>& presentation, int index,
                          CImageInfoForPresentation& image) override {
    if (index == 0) presentation.reset(new StatePresentation(image.GetDefaultPresentation()));
  }
};

class CountingFacade : public IIBFacade {
 public:
  bool BuildInfos(int layer, GE_Manager& manager) override {
    layers.push_back(layer);
    managers.push_back(&manager);
    return true;
  }
  std::vector<int> layers;
  std::vector<GE_Manager*> managers;
};

TEST_F(ViewerImageTest, DefaultPresentationAndFactoryPresentations) {
  CVARNDefaultSerie series(nsModality::MR);
  CViewerImage fresh(&series);
  // A fresh image shows its default presentation, which hides the print layer.
  ASSERT_TRUE(fresh.GetPresentation());
  EXPECT_EQ(fresh.GetPresentation()->GetTypeName(), "DEFAULT");
  EXPECT_EQ(fresh.GetPresentation(), fresh.GetDefaultPresentation());
  EXPECT_FALSE(fresh.GetPresentation()->IsOfKind(4));
  EXPECT_FALSE(fresh.HasPresentationOfKind(5));
  auto measure = fresh.GetPresentation()->GetMeasureManager();
  ASSERT_TRUE(dynamic_cast<Vwr_GE_Manager*>(measure.get()));
  EXPECT_EQ(measure->GetDisplayedLayers(), 0x3FFFFFDF);
  EXPECT_EQ(measure->GetDisplayedLayers() & 32, 0);
  GE_ManagerArray all = fresh.GetPresentation()->GetAllManagers();
  ASSERT_EQ(all.Size(), 3u);
  EXPECT_EQ(all[0].get(), fresh.GetPresentation()->GetAnnotationManager().get());
  EXPECT_EQ(all[1].get(), measure.get());
  EXPECT_EQ(all[2].get(), fresh.GetPresentation()->GetInfoManager().get());
  EXPECT_EQ(fresh.GetPresentation()->GetMeasureManagers().Size(), 1u);
  // The texts are built on the screen layer, then the print layer, into the info manager.
  CountingFacade facade;
  fresh.GetPresentation()->BuildImageInfos(facade);
  EXPECT_EQ(facade.layers, (std::vector<int>{4, 32}));
  EXPECT_EQ(facade.managers[0], fresh.GetPresentation()->GetInfoManager().get());

  // Presentation changes wait for the image to be loaded.
  StateFactory factory;
  fresh.ApplyPresentation(&factory, 0);
  EXPECT_EQ(fresh.GetPresentation()->GetTypeName(), "DEFAULT");

  CViewerImage* image = Load(series, Sample("MR_small.dcm"));
  image->ApplyPresentation(&factory, 1);  // the factory has nothing for index 1
  EXPECT_EQ(image->GetPresentation(), image->GetDefaultPresentation());
  image->ApplyPresentation(&factory, 0);
  auto state = boost::dynamic_pointer_cast<StatePresentation>(image->GetPresentation());
  ASSERT_TRUE(state);
  EXPECT_TRUE(image->HasPresentationOfKind(4));
  // The decorator forwards what it does not override to the default presentation.
  EXPECT_EQ(&state->GetParametresImage(), &image->GetDefaultPresentation()->GetParametresImage());
  EXPECT_EQ(state->GetInfoManager(), image->GetDefaultPresentation()->GetInfoManager());
  state->SetImageSize(7, 9);
  EXPECT_EQ(image->GetDefaultPresentation()->GetParametresImage().GetImageWidth(), 7);
  // No factory: back to the default, the leaving presentation told so.
  image->ApplyPresentation(nullptr, 0);
  EXPECT_EQ(state->left, 1);
  EXPECT_EQ(image->GetPresentation(), image->GetDefaultPresentation());
  image->ApplyPresentation(nullptr, 0);  // the default's OnLeave does nothing
  EXPECT_EQ(image->GetPresentation()->GetTypeName(), "DEFAULT");
}

TEST_F(ViewerImageTest, DisplayStateComesFromTheImage) {
  CVARNDefaultSerie series(nsModality::MR);
  CViewerImage* image = Load(series, Sample("MR_small.dcm", {"(0020,0011)=12", "(0020,0013)=5"}));
  CParametresImage* state = image->GetDisplayState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state, &image->GetPresentation()->GetParametresImage());
  EXPECT_EQ(state->GetImageWidth(), 64);
  EXPECT_DOUBLE_EQ(state->GetWindowCenter(), 600);
  EXPECT_DOUBLE_EQ(state->GetWindowWidth(), 1600);
  EXPECT_DOUBLE_EQ(state->GetDefaultWindowCenter(), 600);
  EXPECT_NEAR(state->GetPixelSpacing(), 0.3125f, 1e-6);
  EXPECT_EQ(state->GetBitsAllocated(), 16);
  EXPECT_EQ(image->GetSeriesNumberText(), "12");
  EXPECT_EQ(image->GetInstanceNumberText(), "5");
  EXPECT_EQ(image->GetFrameCount(), 1);
  // A single-frame image has no cine range, and its frame stays 0.
  EXPECT_EQ(image->GetCineLastFrame(), -1);
  EXPECT_FALSE(image->NextFrame(false, true));
  EXPECT_EQ(image->GetCurrentFrame(), 0);
}

TEST_F(ViewerImageTest, FramesAndCineRangeOfAMultiFrameImage) {
  CVARNDefaultSerie series(nsModality::RG);
  CViewerImage* image = Load(series, Sample("rtdose.dcm", {"(0008,2144)=25", "(0008,0016)=1.2.840.10008.5.1.4.1.1.7.3"}));
  ASSERT_EQ(image->GetFrameCount(), 15);
  EXPECT_EQ(image->GetCineFirstFrame(), 0);
  EXPECT_EQ(image->GetCineLastFrame(), 14);
  EXPECT_EQ(image->GetExportLastFrame(), 14);
  EXPECT_EQ(image->GetDisplayState()->GetCineFrameDelay(), 40);

  image->SetCineFirstFrame(3);
  image->SetCineLastFrame(5);
  EXPECT_TRUE(image->GoToFrame(true, 0));  // clamped to the range's first frame
  EXPECT_EQ(image->GetCurrentFrame(), 3);
  EXPECT_TRUE(image->NextFrame(true, false));
  EXPECT_TRUE(image->NextFrame(true, false));
  EXPECT_EQ(image->GetCurrentFrame(), 5);
  EXPECT_FALSE(image->NextFrame(true, false));  // on the last frame of the range
  EXPECT_TRUE(image->NextFrame(true, true));    // wraps to the first
  EXPECT_EQ(image->GetCurrentFrame(), 3);
  EXPECT_TRUE(image->PreviousFrame(true, true));  // and back to the last
  EXPECT_EQ(image->GetCurrentFrame(), 5);
  EXPECT_TRUE(image->NextFrame(false, false));  // outside the range: all frames
  EXPECT_EQ(image->GetCurrentFrame(), 6);
  EXPECT_TRUE(image->GoToFrame(false, 99));
  EXPECT_EQ(image->GetCurrentFrame(), 14);
  EXPECT_FALSE(image->NextFrame(false, false));
  // Range limits keep first < last inside the frames.
  image->SetCineLastFrame(1);
  EXPECT_EQ(image->GetCineLastFrame(), 4);
  image->SetCineFirstFrame(10);
  EXPECT_EQ(image->GetCineFirstFrame(), 3);
  image->SetCineLastFrame(40);
  EXPECT_EQ(image->GetCineLastFrame(), 14);
  image->SetExportFirstFrame(-2);
  EXPECT_EQ(image->GetExportFirstFrame(), 0);
  image->SetExportLastFrame(0);
  EXPECT_EQ(image->GetExportLastFrame(), 1);

  // One cine bar in the measurement manager, also after the elements are made again.
  auto countBars = [&] {
    GE_Container* container = image->GetPresentation()->GetMeasureManager()->GetContainer();
    int bars = 0;
    for (int i = 0; i < container->GetElementsNumber(); ++i)
      bars += dynamic_cast<GE_CineBar*>(container->GetElement(i)) != nullptr;
    return bars;
  };
  ASSERT_NE(image->GetCineBar(), nullptr);
  EXPECT_EQ(countBars(), 1);
  image->InitPresentationElements();
  EXPECT_EQ(countBars(), 1);
  // A reset keeps the bar; deleting it by type leaves the image nothing to update.
  image->ResetMeasureManager();
  EXPECT_EQ(countBars(), 1);
  image->GetPresentation()->GetMeasureManager()->GetContainer()->DeleteElement(image->GetCineBar());
  EXPECT_EQ(image->GetCineBar(), nullptr);
  EXPECT_TRUE(image->PreviousFrame(false, false));  // from the last frame
  EXPECT_TRUE(image->NextFrame(false, false));

  std::string text;
  image->GoToFrame(false, 6);
  ASSERT_TRUE(image->GetImageInfoText(7, 0, text));
  EXPECT_EQ(text, "Frm:   7/15");
  ASSERT_TRUE(image->GetImageInfoText(9, 0, text));
  EXPECT_EQ(text, "25 frm/s");
}

TEST_F(ViewerImageTest, OrientationLabelsTurnAndMirrorWithTheDisplay) {
  CVARNDefaultSerie series(nsModality::CT);
  CViewerImage* image = Load(series, Sample("CT_small.dcm"));
  auto labels = [&] {
    return std::vector<std::string>{image->GetOrientationLabel(0), image->GetOrientationLabel(1),
                                    image->GetOrientationLabel(2), image->GetOrientationLabel(3)};
  };
  // An axial slice: the patient's right on the left of the screen, anterior on top.
  const std::vector<std::string> upright{"R", "A", "L", "P"};
  EXPECT_EQ(labels(), upright);
  EXPECT_EQ(image->GetOrientationLabel(4), "");
  CParametresImage* state = image->GetDisplayState();
  state->RotateClockwize();
  ASSERT_TRUE(state->IsRotated());
  EXPECT_EQ(labels(), (std::vector<std::string>{"P", "R", "A", "L"}));
  // Rotated and mirrored left-right: the unturned top label shows on the left.
  image->SwitchVerticalFlip();
  EXPECT_EQ(labels(), (std::vector<std::string>{"A", "R", "P", "L"}));
  EXPECT_EQ(image->GetOrientationLabel(0), upright[1]);
  // Element directions: 0 right, 2 top, 4 left, 6 bottom; others name nothing.
  EXPECT_EQ(image->GetSideLabel(4, false), "A");
  EXPECT_EQ(image->GetSideLabel(2, false), "R");
  EXPECT_EQ(image->GetSideLabel(1, false), "");
  std::string text;
  ASSERT_TRUE(image->GetImageInfoText(11, 0, text));
  EXPECT_EQ(text, "P");
}

TEST_F(ViewerImageTest, TextPositionsByName) {
  CVARNDefaultSerie series(nsModality::CT);
  CViewerImage* image = Load(series, Sample("CT_small.dcm"));
  struct Case {
    const char* name;
    int code;
    bool opposite;
  } cases[] = {{"RightMiddle", 0, false},  {"TopRight", 1, false},          {"TopMiddle", 2, false},
               {"TopLeft", 3, false},      {"LeftMiddle", 4, false},        {"BottomLeft", 5, false},
               {"BottomMiddle", 6, false}, {"BottomRight", 7, false},       {"MammoTopOpposite", 3, true},
               {"MammoBottomOpposite", 5, true}, {"MammoOppositeSide", 4, true}, {"Elsewhere", 8, false}};
  for (const Case& c : cases) {
    bool opposite = false;
    EXPECT_EQ(image->GetInfoPosition(c.name, opposite), c.code) << c.name;
    EXPECT_EQ(opposite, c.opposite) << c.name;
  }
}

TEST_F(ViewerImageTest, FootUpMammographyImageSwapsTopAndBottomPositions) {
  CVARNDefaultSerie series(nsModality::MG);
  // The column direction points to the head: "F" labels the top.
  CViewerImage* image =
      Load(series, Sample("MR_small.dcm", {"(0008,0060)=MG", "(0020,0037)=1\\0\\0\\0\\0\\1", "(0020,0062)=R"}));
  ASSERT_EQ(series.GetModality(), nsModality::MG);
  ASSERT_EQ(image->GetOrientationLabel(1).substr(0, 1), "F");
  EXPECT_TRUE(image->IsMammoFootUp());
  bool opposite = false;
  EXPECT_EQ(image->GetInfoPosition("MammoBottomOpposite", opposite), 3);
  EXPECT_TRUE(opposite);
  opposite = false;
  EXPECT_EQ(image->GetInfoPosition("TopMiddle", opposite), 6);
  EXPECT_EQ(image->GetInfoPosition("RightMiddle", opposite), 0);
  EXPECT_FALSE(opposite);
  EXPECT_FALSE(image->IsMammoMirrored());
  image->SwitchVerticalFlip();
  EXPECT_TRUE(image->IsMammoMirrored());
}

TEST_F(ViewerImageTest, WindowTextsNameThePresetOrTheImageDefault) {
  auto presets = std::make_shared<CWindowingPresets>();
  CWindowingPresetsCollection ct;
  CPreset abdomen;
  abdomen.SetLevel(40);
  abdomen.SetWidth(400);
  abdomen.SetName("EN", "Abdomen");
  abdomen.SetName("FR", "Abdomen");
  ct.Add(abdomen);
  CPreset lung;
  lung.SetLevel(-600);
  lung.SetWidth(1500);
  lung.SetName("EN", "Lung");
  ct.Add(lung);
  presets->AddModality("CT", ct);
  CViewerImage::SetWindowingPresets(presets);

  CVARNDefaultSerie series(nsModality::CT);
  CViewerImage* image = Load(series, Sample("CT_small.dcm", {"(0028,1050)=40", "(0028,1051)=400"}));
  CParametresImage* state = image->GetDisplayState();
  std::string text;
  ASSERT_TRUE(image->GetImageInfoText(3, 0, text));
  EXPECT_EQ(text, "L : 40, W : 400 (Abdomen)");
  state->SetWindowCenter(-600);
  state->SetWindowWidth(1500);
  ASSERT_TRUE(image->GetImageInfoText(3, 0, text));
  EXPECT_EQ(text, "L : -600, W : 1500 (Lung)");
  // No preset: rounded half away from zero, no name.
  state->SetWindowCenter(-12.5);
  state->SetWindowWidth(250.5);
  ASSERT_TRUE(image->GetImageInfoText(3, 0, text));
  EXPECT_EQ(text, "L : -13, W : 251");
  ASSERT_TRUE(image->GetImageInfoText(4, 0, text));
  EXPECT_EQ(text, "W: 251");
  ASSERT_TRUE(image->GetImageInfoText(5, 0, text));
  EXPECT_EQ(text, "L: -13");
  // Multi-frame texts hide on a single frame.
  EXPECT_FALSE(image->GetImageInfoText(7, 0, text));
  CViewerImage::SetWindowingPresets(nullptr);

  // The image's own window without a matching preset reads "default".
  CVARNDefaultSerie mr(nsModality::MR);
  CViewerImage* mrImage = Load(mr, Sample("MR_small.dcm"));
  ASSERT_TRUE(mrImage->GetImageInfoText(3, 0, text));
  EXPECT_EQ(text, "L : 600, W : 1600 (default)");
}

TEST_F(ViewerImageTest, IndexTextsOfSeriesAndImages) {
  CVARNExamen study;
  std::vector<CVARNDefaultSerie*> series;
  for (int i = 0; i < 12; ++i) {
    auto* s = new CVARNDefaultSerie(nsModality::MR);
    s->SetSeriesIndex(i);
    s->SetStudy(&study);
    ASSERT_TRUE(study.AddSerie(s, nsModality::MR));
    series.push_back(s);
  }
  // Series Number 12 shown as the third series, instance 5 as the second of two images.
  Load(*series[2], Sample("MR_small.dcm"));
  const std::string file = Sample("MR_small.dcm", {"(0020,0011)=12", "(0020,0013)=5"});
  CViewerImage* image = Load(*series[2], file);
  CViewerImage* twelfth = Load(*series[11], file);
  std::string st, se, im;
  CViewerImage::SetShowRealNumbers(false, false);
  ASSERT_TRUE(image->BuildIndexTexts(st, se, im));
  EXPECT_EQ(se, "Se: 3/12");
  EXPECT_EQ(im, "Im: 2/2");
  CViewerImage::SetShowRealNumbers(true, true);
  ASSERT_TRUE(image->BuildIndexTexts(st, se, im));
  EXPECT_EQ(se, "Se: 3/12 (#12)");
  EXPECT_NE(im.find("(#5)"), std::string::npos) << im;
  ASSERT_TRUE(twelfth->BuildIndexTexts(st, se, im));
  EXPECT_EQ(se, "Se: 12/12");  // the real number is the one shown
  // An image of a study update carries its status word.
  image->SetUpdateStatus(1);
  ASSERT_TRUE(image->BuildIndexTexts(st, se, im));
  EXPECT_EQ(im, "Im: 2/2 New  (#5)");
  std::string text;
  ASSERT_TRUE(image->GetImageInfoText(1, 0, text));
  EXPECT_EQ(text, "Se: 3/12 (#12)");
  CViewerImage::SetShowRealNumbers(false, false);
  // The study label shows only with the study-information switch on.
  EXPECT_FALSE(image->GetImageInfoText(13, 0, text));
  CViewerImage::SetShowStudyInfo(true);
  EXPECT_FALSE(image->GetImageInfoText(13, 0, text));  // study number 0: no label
  series[2]->SetSourceKind(viewer::KIND_CD);
  ASSERT_TRUE(image->GetImageInfoText(13, 0, text));
  EXPECT_EQ(text, "Study On CD");
  CViewerImage::SetShowStudyInfo(false);
  // Without study there is no index text.
  CVARNDefaultSerie alone(nsModality::MR);
  CViewerImage* lonely = Load(alone, file);
  EXPECT_FALSE(lonely->BuildIndexTexts(st, se, im));
  EXPECT_FALSE(lonely->GetImageInfoText(0, 0, text));
}

TEST_F(ViewerImageTest, ReferenceLineOfASagittalSliceOnTheAxialCT) {
  CVARNDefaultSerie ct(nsModality::CT);
  CViewerImage* axial = Load(ct, Sample("CT_small.dcm"));
  // A sagittal MR slice at x = -116 mm, across the CT slice's plane (z = -75.7 mm).
  CVARNDefaultSerie mr(nsModality::MR);
  CViewerImage* sagittal = Load(mr, Sample("MR_small.dcm", {"(0020,0037)=0\\1\\0\\0\\0\\-1",
                                                            "(0020,0032)=-116\\-179\\-60"}));
  POINT out{};
  ASSERT_TRUE(axial->ShowReferenceLine(*sagittal, out));
  // The cut is the CT column at (-116 + 158.1358) / 0.661468 = 63.7: a vertical line.
  EXPECT_EQ(out.x, 0);
  EXPECT_NE(out.y, 0);
  GE_Container* container = axial->GetImageGEManager()->GetContainer();
  ASSERT_EQ(container->GetElementsNumber(), 1);
  auto* line = dynamic_cast<VWR_GE_RefLine*>(container->GetElement(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetSourceImage(), sagittal);
  // Every manager of the image: the presentation's three, then the image's own, its
  // calibration manager and its 3D reference manager.
  GE_ManagerArray all = axial->GetAllGEManagers();
  ASSERT_EQ(all.Size(), 6u);
  EXPECT_EQ(all[3].get(), axial->GetImageGEManager().get());
  EXPECT_EQ(all[4].get(), static_cast<GE_Manager*>(axial->GetCalibManager().get()));
  EXPECT_EQ(all[5].get(), axial->Get3DRefManager().get());
  axial->ResetImageGEManager();
  EXPECT_EQ(container->GetElementsNumber(), 0);

  // Parallel slices do not cut; an image without object shows nothing.
  CVARNDefaultSerie other(nsModality::CT);
  CViewerImage* parallel = Load(other, Sample("CT_small.dcm"));
  EXPECT_FALSE(axial->ShowReferenceLine(*parallel, out));
  CViewerImage unloaded(&other);
  EXPECT_FALSE(axial->ShowReferenceLine(unloaded, out));
}

TEST_F(ViewerImageTest, TextsOfAnImageWithoutSeriesOrObjectAreHidden) {
  CViewerImage alone(nullptr);
  std::string text;
  EXPECT_FALSE(alone.GetImageInfoText(3, 0, text));
  EXPECT_EQ(alone.GetOrientationLabel(0), " ");
  EXPECT_FALSE(alone.IsMammoFootUp());
  EXPECT_EQ(alone.GetStudyInfoText(), "");
}

}  // namespace
