// A loaded viewer image drawn through the pipeline with its image-information texts: the
// window text and the four orientation labels are elements of the presentation's
// information manager filled by the image's text callback when drawn. The labels turn
// when the display turns and mirrors. Pictures viewer_image_texts_*.png.
#include "DisplayFixture.h"
#include "LutChain.h"

#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/CViewerImageInfo.h>
#include <viewer/ViewerContext.h>
#include <viewer/ViewerDisplayContext.h>
#include <viewer/Vwr_GE_StaticText.h>

#include <settings/WindowingPresets.h>
#include <widgetkit/ZRMFC_GAFactory.h>
#include <viewgrid/IIB_ImageInfoBuilder.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Ruler.h>

#include <foundation/GParameterSet.h>

#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_ZoomPan.h>

#include <corekit/nsModality.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CVARNImage.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <testsupport/ImageEnvironment.h>
#include <testsupport/RecordingGraphics.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

constexpr int W = 320, H = 240;
constexpr COLORREF kBackground = RGB(40, 0, 40);

class ViewerImageDrawTest : public displaytest::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    path = dir.File("CT_small.dcm");
    fs::copy_file(fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm", path);
    ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-i", "(0028,1050)=40", "-i", "(0028,1051)=400", path}), 0);
    ASSERT_NO_FATAL_FAILURE(PrepareFile());
    auto presets = std::make_shared<CWindowingPresets>();
    CWindowingPresetsCollection ct;
    CPreset abdomen;
    abdomen.SetLevel(40);
    abdomen.SetWidth(400);
    abdomen.SetName("EN", "Abdomen");
    ct.Add(abdomen);
    presets->AddModality("CT", ct);
    CViewerImage::SetWindowingPresets(presets);

    series.SetSourceKind(viewer::KIND_SINGLE_FILE);
    image = new CViewerImage(&series);
    ASSERT_TRUE(image->SetLocalFile(path, 0));
    series.InsertImage(image);
    ASSERT_TRUE(series.LoadImage(image, viewer::FORMAT_OWN));
    ASSERT_TRUE(image->GetImageObject()->GetRaster(&frame, 0));

    CParametresImage* state = image->GetDisplayState();
    CGLUT lut;
    lut.Set(static_cast<int>(state->GetWindowWidth()), static_cast<int>(state->GetWindowCenter()), 16, false, true,
            state->GetRescaleSlope(), state->GetRescaleIntercept());
    table.resize(65536);
    for (int v = -32768; v < 32768; ++v)
      table[static_cast<size_t>(v + 32768)] = lut.GetLutBuffer()[static_cast<uint16_t>(v)];

    ASSERT_TRUE(chain.Build(&frame, table, true, W, H, canvas.dc()));

    // The texts as the image-information factory makes them: kind 3 bottom right, the
    // patient orientation (kind 11) at the four sides.
    GE_ManagerArray managers = image->GetPresentation()->GetAllManagers();
    info = managers[2];
    windowText = AddText(GE_DIR_BOTTOMRIGHT, 3);
    const GE_Dir sides[4] = {GE_DIR_LEFT, GE_DIR_TOP, GE_DIR_RIGHT, GE_DIR_BOTTOM};
    for (int i = 0; i < 4; ++i) labels[i] = AddText(sides[i], 11);
    chain.ge->SetGEMs(info, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    if (frame.data) image->GetImageObject()->ReleaseFrame(0);
    CViewerImage::SetWindowingPresets(nullptr);
    ViewerTest::TearDown();
  }

  // A change to the image file before it is loaded.
  virtual void PrepareFile() {}

  Vwr_GE_StaticText* AddText(GE_Dir direction, int kind) {
    auto* text = new Vwr_GE_StaticText(nullptr, direction, false, nullptr);
    text->SetCallback(&CViewerImage::ImageInfoTextCallback, image, kind);
    // Layer 1: a rebuild of the configured texts (layers 4 and 32) leaves them alone.
    text->SetLayers(1);
    info->AddElement(text);
    return text;
  }

  void Render(const std::string& picture) {
    CParametresImage* state = image->GetDisplayState();
    state->SetOutputSize(W, H);
    state->SetZoomState(0);
    state->ApplyZoomPolicyFactor();
    state->ApplyZoomPolicy(image, frame, chain.out);
    TI_ZoomParams params(*state);
    chain.zoom->SetZoomParams(&params);
    canvas.dc()->FillSolidRect(0, 0, W, H, kBackground);
    chain.pipeline.Invalidate(RPL_TYPE_SOURCE);
    chain.pipeline.Render(false);
    canvas.Save(picture);
  }

  std::vector<std::string> LabelTexts() const {
    return {labels[0]->GetText(), labels[1]->GetText(), labels[2]->GetText(), labels[3]->GetText()};
  }

  // Drawn pixels left of the fitted image (columns 0..29 show only the background and
  // the left label).
  int LeftLabelPixels() {
    int n = 0;
    for (int y = H / 2 - 12; y < H / 2 + 12; ++y)
      for (int x = 0; x < 30; ++x) n += canvas.At(x, y) != kBackground;
    return n;
  }

  kxtest::TempDir dir{"kx-viewer-draw"};
  std::string path;
  CVARNDefaultSerie series{nsModality::CT};
  CViewerImage* image = nullptr;
  TI_Raster frame;
  std::vector<uint8_t> table;
  viewertest::LutChain chain;
  displaytest::Canvas canvas{W, H, kBackground};
  std::shared_ptr<GE_Manager> info;
  Vwr_GE_StaticText* windowText = nullptr;
  Vwr_GE_StaticText* labels[4] = {};
};

TEST_F(ViewerImageDrawTest, CornerTextsAndOrientationLabelsTurnWithTheImage) {
  Render("viewer_image_texts_upright");
  EXPECT_EQ(windowText->GetText(), "L : 40, W : 400 (Abdomen)");
  EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"R", "A", "L", "P"}));
  EXPECT_GT(LeftLabelPixels(), 0);

  CParametresImage* state = image->GetDisplayState();
  state->RotateClockwize();
  image->SwitchVerticalFlip();
  Render("viewer_image_texts_turned");
  // Turned a quarter and mirrored: the former top label is on the left.
  EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"A", "R", "P", "L"}));
  EXPECT_GT(LeftLabelPixels(), 0);
  EXPECT_EQ(windowText->GetText(), "L : 40, W : 400 (Abdomen)");
  // A window no preset has: the text loses the name at the next drawing.
  state->SetWindowCenter(100);
  Render("viewer_image_texts_turned");
  EXPECT_EQ(windowText->GetText(), "L : 100, W : 400");
}

// The screen and print configurations as the main frame loads them: DICOM lines and the
// viewer's own items at the corners and the four sides.
const char kImageInfos[] = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<root>
  <ImageInfos>
    <Config name="default">
      <ItemGroup pos="TopLeft">
        <item><tag group="0010" element="0010"/></item>
        <item><i18n>Se.: </i18n><tag group="0020" element="0011"/></item>
      </ItemGroup>
      <ItemGroup pos="BottomRight">
        <item NonDicomInfo="ZoomFactor"/>
        <item NonDicomInfo="WindowLevelAndWidth"/>
      </ItemGroup>
      <ItemGroup pos="LeftMiddle"><item NonDicomInfo="PatientOrientation"/></ItemGroup>
      <ItemGroup pos="TopMiddle"><item NonDicomInfo="PatientOrientation"/></ItemGroup>
      <ItemGroup pos="RightMiddle"><item NonDicomInfo="PatientOrientation"/></ItemGroup>
      <ItemGroup pos="BottomMiddle"><item NonDicomInfo="PatientOrientation"/></ItemGroup>
      <ItemGroup pos="BottomLeft"><item NonDicomInfo="NoSuchItem"/></ItemGroup>
    </Config>
  </ImageInfos>
  <PrintInfos>
    <Config name="default">
      <ItemGroup pos="TopLeft"><item><tag group="0010" element="0020"/></item></ItemGroup>
    </Config>
  </PrintInfos>
</root>)";

class ViewerImageInfosTest : public ViewerImageDrawTest {
 protected:
  void SetUp() override {
    auto screen = std::make_shared<IIB::CImageInfoBuilder>();
    auto print = std::make_shared<IIB::CImageInfoBuilder>();
    ASSERT_TRUE(screen->Load(kImageInfos, sizeof kImageInfos - 1, "ImageInfos"));
    ASSERT_TRUE(print->Load(kImageInfos, sizeof kImageInfos - 1, "PrintInfos"));
    CViewerImageInfoFacade::SetBuilders(screen, print);
    ViewerImageDrawTest::SetUp();
  }
  void TearDown() override {
    CViewerImageInfoFacade::SetBuilders(nullptr, nullptr);
    ViewerImageDrawTest::TearDown();
  }
  // The texts of the information manager built from the configuration (the fixture's own
  // five elements left out), by layer.
  std::vector<GE_StaticText*> Built(int layer) const {
    std::vector<GE_StaticText*> texts;
    GE_Container* container = info->GetContainer();
    for (int i = 0; i < container->GetElementsNumber(); ++i) {
      auto* text = dynamic_cast<GE_StaticText*>(container->GetElement(i));
      if (!text || text == windowText || std::find(std::begin(labels), std::end(labels), text) != std::end(labels))
        continue;
      if (text->GetLayers() & layer) texts.push_back(text);
    }
    return texts;
  }
};

TEST_F(ViewerImageInfosTest, TheBuilderMakesTheCornerTextsOfTheLoadedImage) {
  // The texts were built when the managers were first asked for (the fixture's set-up); a
  // rebuild replaces them.
  ASSERT_EQ(Built(4).size(), 9u);
  image->InitPresentationElements();
  std::vector<GE_StaticText*> screen = Built(4);
  ASSERT_EQ(screen.size(), 9u);
  std::vector<GE_StaticText*> print = Built(32);
  ASSERT_EQ(print.size(), 1u);
  EXPECT_EQ(print[0]->GetText(), image->GetImageObject()->GetValue(DCM_PatientID, path) ? path : "");

  // Drawing fills the viewer's items by callback; an unknown item stays empty.
  windowText->SetText("");
  windowText->SetCallback(nullptr, nullptr, -1);
  for (auto* label : labels) label->SetCallback(nullptr, nullptr, -1);
  Render("viewer_image_infos_builder");
  EXPECT_EQ(screen[1]->GetText(), "Se.: 1");
  EXPECT_EQ(screen[3]->GetText(), "L : 40, W : 400 (Abdomen)");
  EXPECT_EQ(screen[3]->GetOriginalDirection(), GE_DIR_BOTTOMRIGHT);
  std::vector<std::string> sides;
  for (int i = 4; i < 8; ++i) sides.push_back(screen[static_cast<size_t>(i)]->GetText());
  EXPECT_EQ(sides, (std::vector<std::string>{"R", "A", "L", "P"}));
  EXPECT_EQ(screen[8]->GetText(), "");
  EXPECT_FALSE(screen[2]->GetText().empty());  // the zoom text

  image->GetDisplayState()->RotateClockwize();
  Render("viewer_image_infos_builder_turned");
  sides.clear();
  for (int i = 4; i < 8; ++i) sides.push_back(screen[static_cast<size_t>(i)]->GetText());
  EXPECT_EQ(sides, (std::vector<std::string>{"P", "R", "A", "L"}));
}

// Only the factory's top-left texts know the image as their cell: drawn in a container with
// a side inset, they move aside while the cell shows a status icon; the other corners stay.
TEST_F(ViewerImageInfosTest, TheFactorysTopLeftTextsMoveAsideForTheCellsSideControls) {
  CViewerImageInfoFactory factory(*image);
  const struct {
    const char* position;
    int shift;  // x change of the drawn text when the cell shows its side controls
  } kCases[] = {{"TopLeft", 24}, {"TopRight", 0}, {"BottomLeft", 0}, {"BottomRight", 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.position);
    const auto drawnAt = [&](bool icons) {
      image->SetIconsShown(icons);
      GE_Manager m;
      SetView(m, 300, 200);
      m.GetContainer()->SetSideInset(24);
      GE_StaticText* text = factory.CreateStaticText(c.position);
      EXPECT_NE(text, nullptr);
      if (!text) return -1000;
      const auto* corner = dynamic_cast<Vwr_GE_StaticText*>(text);
      EXPECT_NE(corner, nullptr);
      if (corner) {
        EXPECT_EQ(corner->GetViewerImage() != nullptr, c.shift != 0);
      }
      text->SetText("W : 400");
      m.AddElement(text);
      kxtest::RecordingGraphics g;
      text->Draw(&g);
      const auto texts = g.Find("DrawTextShadow");
      return texts.empty() ? -1000 : texts[0].args[0];
    };
    const int plain = drawnAt(false);
    ASSERT_NE(plain, -1000);
    EXPECT_EQ(drawnAt(true) - plain, c.shift);
  }
  image->SetIconsShown(false);
}

// The factory's objects and computed items by position and image: the scale bar only at
// the middle anchors, frame items only for several frames, DICOM properties read once.
TEST_F(ViewerImageInfosTest, TheFactoryMakesScalesAtTheMiddleAnchorsAndReadsDicomProperties) {
  CViewerImageInfoFactory factory(*image);
  const struct {
    const char* position;
    bool scale;
    GE_Dir anchor;
  } kScales[] = {{"TopLeft", false, GE_DIR_CENTER},         {"TopRight", false, GE_DIR_CENTER},
                 {"BottomLeft", false, GE_DIR_CENTER},      {"BottomRight", false, GE_DIR_CENTER},
                 {"RightMiddle", true, GE_DIR_RIGHT},     {"LeftMiddle", true, GE_DIR_LEFT},
                 {"TopMiddle", true, GE_DIR_TOP},         {"BottomMiddle", true, GE_DIR_BOTTOM},
                 {"NoSuchPlace", true, GE_DIR_CENTER},      {"MammoOppositeSide", true, GE_DIR_LEFT}};
  for (const auto& c : kScales) {
    std::unique_ptr<GE_Static> object(factory.CreateObject("scale", c.position, 4));
    ASSERT_EQ(object != nullptr, c.scale) << c.position;
    if (!object) continue;
    EXPECT_NE(dynamic_cast<GE_Scale*>(object.get()), nullptr);
    EXPECT_EQ(object->GetOriginalDirection(), c.anchor) << c.position;
    EXPECT_EQ(object->GetLayers(), 4);
  }
  EXPECT_EQ(factory.CreateObject("arrow", "RightMiddle", 4), nullptr) << "only scales are made";

  // One frame: the frame number and rate have nothing to show and get no callback.
  GE_StaticText element(nullptr, GE_DIR_BOTTOMLEFT, false);
  EXPECT_FALSE(factory.BuildNonDicomString("FrameNumber", element));
  EXPECT_FALSE(factory.BuildNonDicomString("FrameRate", element));
  EXPECT_TRUE(factory.BuildNonDicomString("ImageIndex", element));
  EXPECT_EQ(element.GetCBParam(), 0);

  // A DICOM property is written once, without callback; without properties it stays.
  GE_StaticText property(nullptr, GE_DIR_TOPLEFT, false);
  property.SetText("before");
  EXPECT_FALSE(factory.BuildNonDicomString("DicomProperty:Laterality", property));
  EXPECT_EQ(property.GetText(), "before");
  auto properties = std::make_shared<FWK::GParameterSet>();
  properties->AddStringValue("Laterality", "R");
  image->GetDisplayState()->SetParameterSet(properties);
  EXPECT_FALSE(factory.BuildNonDicomString("DicomProperty:Laterality", property));
  EXPECT_EQ(property.GetText(), "R");
  EXPECT_FALSE(factory.BuildNonDicomString("DicomProperty:ViewPosition", property));
  EXPECT_EQ(property.GetText(), "") << "a key the image does not have empties the text";
  image->GetDisplayState()->SetParameterSet(nullptr);

  // The mammography positions follow the image side, the corners do not.
  std::unique_ptr<GE_StaticText> opposite(factory.CreateNonDicomText("ImageIndex", "MammoTopOpposite", 4));
  std::unique_ptr<GE_StaticText> corner(factory.CreateNonDicomText("ImageIndex", "TopLeft", 4));
  EXPECT_TRUE(opposite->IsRotatable());
  EXPECT_FALSE(corner->IsRotatable());
}

// The configurations the program ships: every screen and print configuration in the
// order the first match needs, and a CT image drawn with the "default" texts.
TEST_F(ViewerImageInfosTest, TheShippedConfigurationsGiveACtImageItsTextsAndScale) {
  auto screen = std::make_shared<IIB::CImageInfoBuilder>();
  auto print = std::make_shared<IIB::CImageInfoBuilder>();
  ASSERT_TRUE(screen->Load(KX_SHIPPED_IMAGE_INFOS, "ImageInfos"));
  ASSERT_TRUE(print->Load(KX_SHIPPED_IMAGE_INFOS, "PrintInfos"));
  const std::vector<std::string> screenNames = {"Mammo", "Radio", "Radio Num", "Dynamic sequence", "CAD", "default"};
  const std::vector<std::string> printNames = {"Mammo", "CAD", "Radio", "Radio num", "Angio", "default"};
  for (size_t i = 0; i < screenNames.size(); ++i)
    EXPECT_EQ(screen->FindConfigByName(screenNames[i].c_str()), static_cast<int>(i)) << screenNames[i];
  for (size_t i = 0; i < printNames.size(); ++i)
    EXPECT_EQ(print->FindConfigByName(printNames[i].c_str()), static_cast<int>(i)) << printNames[i];
  EXPECT_EQ(screen->FindConfigForImage(*image->GetImageObject()), 5) << "a single-frame CT takes \"default\"";
  EXPECT_EQ(print->FindConfigForImage(*image->GetImageObject()), 5);

  CViewerImageInfoFacade::SetBuilders(screen, print);
  image->InitPresentationElements();
  windowText->SetCallback(nullptr, nullptr, -1);
  windowText->SetText("");
  for (auto* label : labels) label->SetCallback(nullptr, nullptr, -1);
  Render("viewer_image_infos_shipped_default");
  std::vector<std::string> texts;
  for (GE_StaticText* text : Built(4)) texts.push_back(text->GetText());
  auto has = [&](const std::string& wanted) { return std::find(texts.begin(), texts.end(), wanted) != texts.end(); };
  EXPECT_TRUE(has("L : 40, W : 400 (Abdomen)"));
  std::string id;
  ASSERT_TRUE(image->GetImageObject()->GetValue(DCM_PatientID, id));
  EXPECT_TRUE(has("PID: " + id));
  EXPECT_TRUE(has("R") && has("A") && has("P")) << "the orientation labels of three sides";
  EXPECT_FALSE(has("L")) << "the right side holds the scale bar alone";
  EXPECT_TRUE(has("")) << "TR and TE of a CT are absent: the line stays empty";
  int scales = 0;
  GE_Container* container = info->GetContainer();
  for (int i = 0; i < container->GetElementsNumber(); ++i)
    if (auto* scale = dynamic_cast<GE_Scale*>(container->GetElement(i)); scale && (scale->GetLayers() & 4)) {
      ++scales;
      EXPECT_EQ(scale->GetOriginalDirection(), GE_DIR_RIGHT);
    }
  EXPECT_EQ(scales, 1);
}

// The texts of both layers as one element: where, which layer, its text or the item its
// callback fills when drawn.
std::vector<std::string> Described(GE_Manager& manager) {
  std::vector<std::string> described;
  GE_Container* container = manager.GetContainer();
  for (int i = 0; i < container->GetElementsNumber(); ++i) {
    GE_Base* element = container->GetElement(i);
    auto* text = dynamic_cast<GE_StaticText*>(element);
    if (!text && !dynamic_cast<GE_Scale*>(element)) continue;
    if (!(element->GetLayers() & (IIBFacade::kScreenLayer | IIBFacade::kPrintLayer))) continue;
    std::string line = std::to_string(element->GetLayers());
    if (text) {
      line.append(" ").append(std::to_string(static_cast<int>(text->GetOriginalDirection())));
      line.append(" [").append(text->GetText()).append("] item ").append(std::to_string(text->GetCBParam()));
    } else {
      line.append(" scale");
    }
    described.push_back(line);
  }
  std::sort(described.begin(), described.end());
  return described;
}

// An image's texts are made when its information manager is first read (to show, print,
// film or export it), not when it loads: a loaded image never shown holds none, and the
// texts made later are those its load made before, in both layers.
TEST_F(ViewerImageInfosTest, TheTextsAreMadeAtTheirFirstReadAsTheLoadMadeThem) {
  auto* later = new CViewerImage(&series);
  ASSERT_TRUE(later->SetLocalFile(path, 1));
  series.InsertImage(later);
  ASSERT_TRUE(series.LoadImage(later, viewer::FORMAT_OWN));
  boost::shared_ptr<CImagePresentation> presentation = later->GetDefaultPresentation();
  EXPECT_TRUE(presentation->AreImageInfosDeferred()) << "loaded, never shown: no texts yet";

  // What the load built before: the facade's build of both layers into a manager.
  GE_Manager atLoad;
  CViewerImageInfoFacade facade(*later);
  ASSERT_TRUE(facade.BuildInfos(IIBFacade::kScreenLayer, atLoad));
  ASSERT_TRUE(facade.BuildInfos(IIBFacade::kPrintLayer, atLoad));
  const std::vector<std::string> expected = Described(atLoad);
  ASSERT_EQ(expected.size(), 10u) << "nine screen texts and the print layer's patient ID";

  // The first read (the cell's managers, the film's or the printer's information manager)
  // makes them once; the next reads find the same elements.
  boost::shared_ptr<GE_Manager> texts = presentation->GetInfoManager();
  ASSERT_NE(texts, nullptr);
  EXPECT_FALSE(presentation->AreImageInfosDeferred());
  EXPECT_EQ(Described(*texts), expected);
  // Made with its texts, the manager has the image's pixel size (its scale reads it).
  ASSERT_TRUE(later->GetImageObject()->HasPixelSize());
  float x = 0, y = 0;
  texts->GetPixelSize(x, y);
  EXPECT_EQ(x, later->GetImageObject()->GetXPixelSize());
  EXPECT_EQ(y, later->GetImageObject()->GetYPixelSize());
  const int count = texts->GetContainer()->GetElementsNumber();
  GE_ManagerArray managers = later->GetAllGEManagers();
  EXPECT_EQ(texts->GetContainer()->GetElementsNumber(), count);
  EXPECT_EQ(Described(*texts), expected);

  // Once made, a reload makes them again at once (a cell draws the managers it holds), in
  // place of the first ones.
  later->InitPresentationElements();
  EXPECT_FALSE(presentation->AreImageInfosDeferred());
  EXPECT_EQ(Described(*texts), expected);
  EXPECT_EQ(texts->GetContainer()->GetElementsNumber(), count);
}

// An image freed before it was ever shown leaves its presentation without texts, and its
// texts are never built from the freed image.
TEST_F(ViewerImageInfosTest, AnImageFreedBeforeItWasShownBuildsNoTexts) {
  CVARNDefaultSerie other{nsModality::CT};
  other.SetSourceKind(viewer::KIND_SINGLE_FILE);
  auto* unseen = new CViewerImage(&other);
  ASSERT_TRUE(unseen->SetLocalFile(path, 0));
  other.InsertImage(unseen);
  ASSERT_TRUE(other.LoadImage(unseen, viewer::FORMAT_OWN));
  boost::shared_ptr<CImagePresentation> kept = unseen->GetDefaultPresentation();
  ASSERT_TRUE(kept->AreImageInfosDeferred());
  other.ClearImages();  // frees the image, as a closing study does
  EXPECT_FALSE(kept->AreImageInfosDeferred());
  EXPECT_TRUE(Described(*kept->GetInfoManager()).empty());
}

TEST_F(ViewerImageInfosTest, APresentationThatOutlivesItsImageKeepsNoTextsThatCallIt) {
  boost::shared_ptr<CImagePresentation> kept = image->GetPresentation();
  ASSERT_EQ(Built(4).size(), 9u);
  for (auto* element : labels) element->SetCallback(nullptr, nullptr, -1);
  windowText->SetCallback(nullptr, nullptr, -1);
  image->GetImageObject()->ReleaseFrame(0);
  frame.data = nullptr;
  series.ClearImages();  // frees the image, as a closing study does
  image = nullptr;
  EXPECT_TRUE(Built(4).empty());
  EXPECT_TRUE(Built(32).empty());
}

// The study index, compression and partial-view texts and the zoom text's millimetre
// suffix, filled when the cell draws the image. Pictures viewer_image_texts_study_*.png.
class TrueColourApplication : public IViewerApplication {
 public:
  int GetDisplayMode() const override { return 1; }
  int GetWorkingMode() const override { return 0; }
  int GetMammoSyncMode() const override { return 0; }
};

class ViewerImageStudyTextsTest : public ViewerImageDrawTest {
 protected:
  void PrepareFile() override {
    // A mammography-style partial view: the image shows part of the organ.
    ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-i", "(0028,1350)=YES", "-i",
                                  "(0028,1352)[0].(0008,0100)=R-102D6", path}),
              0);
  }
  void SetUp() override {
    ViewerImageDrawTest::SetUp();
    series.SetStudy(&study);
    studyText = AddText(GE_DIR_TOPRIGHT, 2);
    compressionText = AddText(GE_DIR_BOTTOMLEFT, 8);
    zoomText = AddText(GE_DIR_TOPLEFT, 6);
    partialText = AddText(GE_DIR_BOTTOM, 14);
    IViewerApplication::SetCurrent(&application);
  }
  void TearDown() override {
    IViewerApplication::SetCurrent(nullptr);
    series.SetStudy(nullptr);
    viewer::CViewerContext::Get().documentStudyCount.store(0);
    ViewerImageDrawTest::TearDown();
  }
  // The series as a study link file sends it: its first record names the image format,
  // the image's entry its sizes and compression.
  void Served(int format, const std::string& entry) {
    if (!series.GetFirstRecord()) series.AddSeriesRecord(new SDownloadSeriesInfos);
    series.GetFirstRecord()->imageFormat = format;
    const std::string file = dir.File("entry.txt");
    std::FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs(entry.c_str(), out);
    std::fclose(out);
    std::FILE* in = std::fopen(file.c_str(), "r");
    ASSERT_NE(in, nullptr);
    fpos_t position;
    EXPECT_TRUE(image->ReadLinkFileEntry(in, 0, &position));
    std::fclose(in);
  }

  CVARNExamen study;
  TrueColourApplication application;
  Vwr_GE_StaticText* studyText = nullptr;
  Vwr_GE_StaticText* compressionText = nullptr;
  Vwr_GE_StaticText* zoomText = nullptr;
  Vwr_GE_StaticText* partialText = nullptr;
};

TEST_F(ViewerImageStudyTextsTest, TheStudyIndexCountsTheDocumentsStudiesAndShowsItsUpdate) {
  const GE_Color plain = studyText->GetColor();
  viewer::CViewerContext::Get().documentStudyCount.store(3);
  study.SetStudyNumber(1);
  Render("viewer_image_texts_study_index");
  EXPECT_EQ(studyText->GetText(), "St: 2/3");
  EXPECT_EQ(static_cast<unsigned>(studyText->GetColor()), static_cast<unsigned>(plain));

  // A study being brought up to date: its status word, in orange.
  study.SetUpdateState(2);
  Render("viewer_image_texts_study_updating");
  EXPECT_EQ(studyText->GetText(), "St: 2/3 Updating... ");
  EXPECT_EQ(static_cast<unsigned>(studyText->GetColor()), 0x0080FFu);
  EXPECT_GT(studyText->GetColor().GetGrayscale(), 0);

  // The update done: the text's own colour again, with the text itself.
  study.SetUpdateState(0);
  Render("viewer_image_texts_study_updated");
  EXPECT_EQ(studyText->GetText(), "St: 2/3");
  EXPECT_EQ(static_cast<unsigned>(studyText->GetColor()), static_cast<unsigned>(plain));
  // Every update status from 1 to 3 highlights it, and only those.
  for (int status : {1, 3, 4, 0}) {
    study.SetUpdateState(status);
    Render("viewer_image_texts_study_status");
    const bool updating = status >= 1 && status <= 3;
    EXPECT_EQ(static_cast<unsigned>(studyText->GetColor()), updating ? 0x0080FFu : static_cast<unsigned>(plain))
        << status;
  }

  // Without a study the image shows no index texts.
  series.SetStudy(nullptr);
  Render("viewer_image_texts_study_none");
  EXPECT_EQ(studyText->GetText(), "");
}

TEST_F(ViewerImageStudyTextsTest, AServedSeriesNamesItsCompression) {
  // CT_small: 128 x 128 grey pixels, 16384 bytes at one byte a sample.
  const struct {
    int format;
    const char* entry;
    const char* shown;
  } kCases[] = {
      {viewer::FORMAT_DICOM, "SWL=32768\nUID=1.2.3\n", ""},
      {viewer::FORMAT_DICOM_NATIVE, "SDN=32768\nUID=1.2.3\n", ""},
      {viewer::FORMAT_WAVELET, "SWLs=3000\nTxComp=10\nUID=1.2.3\n", "WAVELET 10:1"},
      {viewer::FORMAT_WAVELET, "SWLs=16000\nUID=1.2.3\n", "WAVELET"},
      {viewer::FORMAT_JPEG, "SJL=2048\nUID=1.2.3\n", "JPEG 8:1"},
      {viewer::FORMAT_JPEG, "SJL=3000\nUID=1.2.3\n", "JPEG 5:1"},
      {viewer::FORMAT_JPEG2000, "SWLs=3000\nUID=1.2.3\n", "JPEG2000"},
      {viewer::FORMAT_DICOM, "SWL=32768\nUID=1.2.3\n", ""},
  };
  // The text keeps its own colour, set once: from one series to the next the highlight
  // comes and goes with the compression shown (the last case a plain DICOM series again).
  compressionText->SetColor(GE_Color(0xFFFFFFu));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.entry);
    ASSERT_NO_FATAL_FAILURE(Served(c.format, c.entry));
    Render(std::string("viewer_image_texts_study_compression_") + std::to_string(c.format));
    EXPECT_EQ(compressionText->GetText(), c.shown);
    const unsigned expected = *c.shown ? 0x0080FFu : 0xFFFFFFu;
    EXPECT_EQ(static_cast<unsigned>(compressionText->GetColor()), expected);
  }
}

TEST_F(ViewerImageStudyTextsTest, TheZoomTextOfProjectionImagesGivesMillimetresPerScreenPixel) {
  CParametresImage* state = image->GetDisplayState();
  const struct {
    int modality;
    float spacing;
    bool suffix;
  } kCases[] = {{nsModality::CR, 0.5f, true}, {nsModality::DX, 0.5f, true}, {nsModality::MG, 0.5f, true},
                {nsModality::CT, 0.5f, false}, {nsModality::CR, 0.0f, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(c.modality)));
    series.SetModality(c.modality);
    state->SetPixelSpacing(c.spacing);
    // The cell's own update: two screen pixels an image pixel, 0.2 mm screen pixels.
    state->SetMagnification(2.0f);
    state->SetScreenPixelSize(0.2f);
    Render("viewer_image_texts_study_zoom");
    const std::string base = state->GetZoomText();
    // 0.5 mm / 2 = 0.25 mm a screen pixel; 0.2 mm screen pixels: 80 %.
    EXPECT_EQ(zoomText->GetText(), c.suffix ? base + "[0.250 mm], (80%) " : base);
  }
  series.SetModality(nsModality::CT);
}

TEST_F(ViewerImageStudyTextsTest, APartialViewNamesItsSection) {
  Render("viewer_image_texts_study_partial");
  EXPECT_EQ(partialText->GetText().rfind("SECTION = ", 0), 0u) << partialText->GetText();
  EXPECT_GT(partialText->GetText().size(), std::string("SECTION = ").size());
}

}  // namespace
