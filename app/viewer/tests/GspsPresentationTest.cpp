// Presentation states made by DCMTK's dcmpsmk from pydicom's CT and MR samples and changed
// with dcmodify (window, rotation, flip, displayed area, shutters, graphic and text
// annotations), shown on a viewer image through CGspsPresentation and rendered through the
// pipeline with the presentation's display state and shutters: the pixels must equal the
// toolkit's own rendering (dcmp2pgm) within one grey level. The annotations are drawn in
// a second picture. Pictures under test-output/.
#include "DisplayFixture.h"
#include "PresentationRendering.h"
#include "ToolkitPicture.h"

#include <viewer/CGspsPresentation.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <presentation/Vwr_Gsps.h>

#include <shapekit/GE_Bitmap.h>
#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_Polygon.h>

#include <widgetkit/ZRMFC_GAFactory.h>

#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_ZoomPan.h>

#include <imagebank/CGLUT.h>
#include <imagebank/CVARNImage.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_TextBox.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <win32/messagebox.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using viewertest::Pgm;
using viewertest::Shuttered;
using viewertest::ToolkitPixel;

// One row of the comparison table. The state is made from the row's sample by dcmpsmk and then
// changed by the edits; a row with no edits tests the state exactly as the tool writes it.
struct Case {
  const char* name;
  const char* sample;
  // Each string is one "tag path=value" argument. A number in brackets picks a sequence item, and
  // a backslash, doubled here for C++, separates the values of one element.
  std::vector<std::string> edits;  // dcmodify insertions into the presentation state
  // Multiplies both sides of the displayed area to give the output size. With a whole factor the
  // centre of an output pixel falls inside an image pixel: at 2 the centres lie at 0.25 and 0.75
  // of it.
  int zoom;                        // output pixels per displayed pixel
  bool annotated = false;          // the state has texts and graphics to draw
};

// Builds the inputs of the tests from real files and external programs, and skips a test where the
// tools or samples are not installed. GoogleTest makes a new fixture object for each test, so
// tests share no files through dir_.
class GspsPresentationTest : public displaytest::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    // MakeState runs dcmpsmk and dcmodify, and the pixel comparison needs dcmp2pgm as its
    // reference. GTEST_SKIP returns from SetUp at once, so the handler below is then not
    // installed, yet TearDown still runs.
    if (!kxtest::OnPath("dcmpsmk") || !kxtest::OnPath("dcmp2pgm") || !kxtest::OnPath("dcmodify"))
      GTEST_SKIP() << "DCMTK tools missing";
    if (!fs::exists(fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm")) GTEST_SKIP() << "pydicom samples missing";
    // Answers each message box with OK, so that a message raised while loading cannot stop an
    // unattended run.
    KxSetMessageBoxHandler([](HWND, LPCSTR, LPCSTR, UINT) { return IDOK; });
  }
  void TearDown() override {
    // The handler is process-wide state, so it is taken off before the base class is torn down and
    // does not reach later tests.
    KxSetMessageBoxHandler({});
    ViewerTest::TearDown();
  }

  // The image as a download worker completes it.
  std::unique_ptr<CViewerImage> LoadImage(CVARNDefaultSerie& series, const std::string& path) {
    // The image is built on a plain pointer to the series and is not appended to it: the caller
    // owns both. Declare the series before the image, as the tests do, so that the image is
    // destroyed first.
    series.SetSourceKind(viewer::KIND_SINGLE_FILE);
    auto image = std::make_unique<CViewerImage>(&series);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void. A failure is recorded and the function still returns the image.
    EXPECT_TRUE(image->SetLocalFile(path, 0));
    EXPECT_TRUE(image->LoadLocalFile());
    image->OnImageLoaded();
    // The loaded flag goes up last, once the pixels are read and OnImageLoaded has run.
    image->SetLoaded(true);
    return image;
  }

  // Makes the state with dcmpsmk, edits that file in place and returns its path. The name becomes
  // the file name, so two states needed in the same test must have different names. A failed tool
  // is reported here, but the path is returned all the same.
  std::string MakeState(const std::string& image, const std::vector<std::string>& edits, const std::string& name) {
    const std::string ps = dir_.File(name + "_ps.dcm");
    EXPECT_EQ(0, kxtest::RunProgram({"dcmpsmk", "-q", image, ps}));
    if (!edits.empty()) {
      // All edits go into a single dcmodify run, in the order given. The option -nb keeps the tool
      // from leaving a backup copy beside the state.
      std::vector<std::string> args{"dcmodify", "-nb", "-q"};
      for (const std::string& e : edits) {
        args.push_back("-i");
        args.push_back(e);
      }
      args.push_back(ps);
      std::string output;
      // The captured output is printed only when the exit code is not 0, which shows the edit that
      // the tool refused.
      EXPECT_EQ(0, kxtest::RunProgram(args, &output, true)) << output;
    }
    return ps;
  }

  kxtest::TempDir dir_{"kx-gsps-presentation"};
};

// Each case is rendered twice: by the toolkit into a PGM and by the viewer's pipeline, enlarged.
// The centre of each output pixel is then taken back to an image pixel, whose grey is looked up in
// the toolkit's picture. The toolkit's picture therefore needs neither the same zoom nor the same
// area.
TEST_F(GspsPresentationTest, StatesOfTheToolkitGiveTheToolkitsPixels) {
  const std::vector<Case> cases = {
      {"ct_window", "CT_small.dcm",
       {"(0028,3110)[0].(0028,1050)=100", "(0028,3110)[0].(0028,1051)=500"}, 2},
      {"mr_own_window", "MR_small.dcm", {}, 2},
      {"ct_rotate90_flip", "CT_small.dcm",
       {"(0070,0042)=90", "(0070,0041)=Y", "(0028,3110)[0].(0028,1050)=40", "(0028,3110)[0].(0028,1051)=400"}, 2},
      {"mr_rotate180", "MR_small.dcm", {"(0070,0042)=180", "(0070,0041)=N"}, 2},
      {"mr_rotate270_flip", "MR_small.dcm", {"(0070,0042)=270", "(0070,0041)=Y"}, 2},
      {"ct_zoomed_area", "CT_small.dcm",
       {"(0070,005a)[0].(0070,0052)=20\\30", "(0070,005a)[0].(0070,0053)=100\\90",
        "(0028,3110)[0].(0028,1050)=40", "(0028,3110)[0].(0028,1051)=400"}, 3},
      {"mr_rectangular_shutter", "MR_small.dcm",
       {"(0018,1600)=RECTANGULAR", "(0018,1602)=10", "(0018,1604)=50", "(0018,1606)=5", "(0018,1608)=40",
        "(0018,1622)=0"}, 4},
      {"ct_circular_shutter", "CT_small.dcm",
       {"(0018,1600)=CIRCULAR", "(0018,1610)=64\\64", "(0018,1612)=50", "(0018,1622)=65535",
        "(0028,3110)[0].(0028,1050)=40", "(0028,3110)[0].(0028,1051)=400"}, 2},
      {"ct_polygonal_shutter", "CT_small.dcm",
       {"(0018,1600)=POLYGONAL", "(0018,1620)=10\\20\\100\\10\\110\\110\\30\\100", "(0018,1622)=0",
        "(0028,3110)[0].(0028,1050)=40", "(0028,3110)[0].(0028,1051)=400"}, 2},
      {"ct_text_and_polyline", "CT_small.dcm",
       {"(0070,0060)[0].(0070,0002)=NOTES", "(0070,0060)[0].(0070,0062)=1", "(0070,0060)[0].(0070,0066)=65535",
        "(0070,0001)[0].(0070,0002)=NOTES", "(0070,0001)[0].(0070,0009)[0].(0070,0005)=PIXEL",
        "(0070,0001)[0].(0070,0009)[0].(0070,0020)=2", "(0070,0001)[0].(0070,0009)[0].(0070,0021)=3",
        "(0070,0001)[0].(0070,0009)[0].(0070,0022)=10\\10\\100\\20\\60\\110",
        "(0070,0001)[0].(0070,0009)[0].(0070,0023)=POLYLINE", "(0070,0001)[0].(0070,0009)[0].(0070,0024)=N",
        "(0070,0001)[0].(0070,0008)[0].(0070,0003)=PIXEL", "(0070,0001)[0].(0070,0008)[0].(0070,0010)=20\\90",
        "(0070,0001)[0].(0070,0008)[0].(0070,0011)=90\\110", "(0070,0001)[0].(0070,0008)[0].(0070,0012)=LEFT",
        "(0070,0001)[0].(0070,0008)[0].(0070,0006)=Hello", "(0028,3110)[0].(0028,1050)=40",
        "(0028,3110)[0].(0028,1051)=400"},
       2, true},
  };
  // A failed ASSERT in the body ends the whole test, so the later cases are not run. A failed
  // EXPECT lets the loop go on, and the trace names the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case works on its own copy, under its own name, so the installed sample stays as it is.
    const std::string imagePath = dir_.File(std::string(c.name) + ".dcm");
    fs::copy_file(fs::path(kxtest::PydicomTestFiles()) / c.sample, imagePath, fs::copy_options::overwrite_existing);
    const std::string ps = MakeState(imagePath, c.edits, c.name);
    const std::string pgmPath = dir_.File(std::string(c.name) + ".pgm");
    ASSERT_EQ(0, kxtest::RunProgram({"dcmp2pgm", "-q", "-p", ps, imagePath, pgmPath}));
    Pgm expected;
    ASSERT_TRUE(expected.Read(pgmPath));

    // Declared before the image, the state and the presentation, and so destroyed after them at
    // the end of each round.
    CVARNDefaultSerie series(nsModality::OT);
    auto image = LoadImage(series, imagePath);
    ASSERT_TRUE(image->IsLoaded());
    auto state = boost::shared_ptr<CGsps>(new Vwr_Gsps());
    ASSERT_TRUE(state->Load(ps.c_str()));
    // The state must be loaded before this point: the presentation is built from its contents, on
    // top of the image's default presentation.
    auto presentation =
        boost::make_shared<CGspsPresentation>(state, image->GetDefaultPresentation(), image->GetImageObject());
    const CParametresImage& shown = presentation->GetParametresImage();
    const int w = static_cast<int>(image->GetImageObject()->GetWidth());
    const int h = static_cast<int>(image->GetImageObject()->GetHeight());
    // Without a displayed area the whole image is shown.
    int areaW = w, areaH = h;
    // The corners are left, top, right, bottom, with the last two exclusive. In ct_zoomed_area the
    // 1-based corners 20\30 and 100\90 become 19, 29, 100, 90, an area of 81 by 61 and an output
    // of 243 by 183 at zoom 3.
    if (shown.HasDisplayedArea()) {
      areaW = shown.GetDisplayedArea()[2] - shown.GetDisplayedArea()[0];
      areaH = shown.GetDisplayedArea()[3] - shown.GetDisplayedArea()[1];
    }
    // A quarter turn exchanges the sides of the output: an area of 81 by 61 would come out 61 by
    // 81. Both samples are square, so this matters only when a turned case also has an area that
    // is not square.
    if (shown.IsRotated()) std::swap(areaW, areaH);
    // Read from the state and not from the display state that the pipeline renders with, so the
    // lookup in the toolkit's picture does not repeat the viewer's own transform.
    const int rotation = state->getRotation() == DVPSR_90_deg    ? 90
                         : state->getRotation() == DVPSR_180_deg ? 180
                         : state->getRotation() == DVPSR_270_deg ? 270
                                                                 : 0;
    const bool flip = state->getFlip() != OFFalse;

    // Only the annotation manager is handed over. It is the one that holds the shutters, so the
    // picture has the shutters but no texts or graphics, and can be compared with the toolkit's
    // pixel by pixel.
    viewertest::Rendering picture(*image, presentation->GetParametresImage(), areaW * c.zoom, areaH * c.zoom,
                                  {presentation->GetAnnotationManager()},
                                  presentation->GetGspsDisplayState().GetPresentationLut());
    picture.canvas.Save(std::string("gsps_") + c.name);
    // Pixels near a shutter edge are counted in edge only. The other three cover the pixels really
    // compared, with worst kept for the failure message.
    int compared = 0, differing = 0, worst = 0, edge = 0;
    for (int y = 0; y < areaH * c.zoom; ++y) {
      for (int x = 0; x < areaW * c.zoom; ++x) {
        // The centre of the output pixel in the image.
        TI_3Vec centre(x + 0.5f, y + 0.5f, 0.0f);
        // Points are row vectors, multiplied from the left. With an area starting at column 19 and
        // zoom 3, the centres of x = 0, 1 and 2 land at 19.17, 19.5 and 19.83, all in column 19.
        TI_3Vec at = centre * picture.toImage;
        // Floor and not a plain cast: a cast rounds towards zero, so a point at -0.3, outside the
        // image, would be taken for column 0.
        const int ix = static_cast<int>(std::floor(at.x)), iy = static_cast<int>(std::floor(at.y));
        int grey = 0;
        // A point without a counterpart in the toolkit's picture is skipped and counted nowhere.
        // The coverage check after the loops limits how many may be lost this way.
        if (!ToolkitPixel(expected, w, h, rotation, flip, ix, iy, grey)) continue;
        bool near = false;
        // Under a shutter the expected grey is the state's 16-bit shutter value cut to 8 bits:
        // 65535 gives 255 and 0 gives 0. This replaces the toolkit's grey found above.
        if (Shuttered(*state, ix, iy, near)) grey = state->getShutterPresentationValue() >> 8;
        if (near) {
          ++edge;
          continue;
        }
        // The red channel alone stands for the grey; green and blue are not compared here.
        const int ours = GetRValue(picture.canvas.At(x, y));
        ++compared;
        const int diff = std::abs(ours - grey);
        worst = std::max(worst, diff);
        // A difference of 1 passes and a difference of 2 counts, which leaves room for rounding in
        // the two renderings.
        if (diff > 1) ++differing;
      }
    }
    // Without this a mapping that misses the image would compare nothing and still show no
    // differences. For a 128 by 128 area at zoom 2, more than 58982 of the 65536 output pixels
    // must be accounted for.
    EXPECT_GT(compared + edge, areaW * areaH * c.zoom * c.zoom * 9 / 10) << "the displayed area fills the output";
    // The comparison is strict, so it also fails when nothing was compared.
    EXPECT_LT(edge, compared / 10) << "pixels at round or slanted shutter edges, left out";
    EXPECT_EQ(differing, 0) << "pixels more than one grey level away (worst " << worst << ") of " << compared;

    // The texts and graphics in a picture of their own: drawn over the image, which is
    // unchanged around them.
    EXPECT_EQ(presentation->GetMeasureManager()->GetElementsNumber(), c.annotated ? 2 : 0);
    // The second rendering differs from the first only by the added measure manager, so any pixel
    // that changed was drawn by the text or the polyline.
    if (c.annotated) {
      viewertest::Rendering annotated(*image, presentation->GetParametresImage(), areaW * c.zoom, areaH * c.zoom,
                                      {presentation->GetAnnotationManager(), presentation->GetMeasureManager()},
                                      presentation->GetGspsDisplayState().GetPresentationLut());
      annotated.canvas.Save(std::string("gsps_") + c.name + "_annotated");
      int drawn = 0;
      // Adds 1 for each pixel whose colour changed. The whole colour is compared here, not only
      // the red channel.
      for (int y = 0; y < areaH * c.zoom; ++y)
        for (int x = 0; x < areaW * c.zoom; ++x) drawn += annotated.canvas.At(x, y) != picture.canvas.At(x, y);
      EXPECT_GT(drawn, 200) << "the polyline and the text are drawn";
      // At 256 by 256 the limit is 16384 pixels, so an element that covers the picture or shifts
      // the image under it is noticed.
      EXPECT_LT(drawn, areaW * areaH * c.zoom * c.zoom / 4) << "and only they";
      // The polyline in the layer's white, along its first segment (10,10)-(100,20).
      const int x = 55 * c.zoom, y = 15 * c.zoom;
      // The middle of the segment, (55,15), is output pixel (110,30) at zoom 2. The brightest of
      // rows 28 to 32 is taken, so the line may lie up to two rows off.
      int brightest = 0;
      for (int dy = -2; dy <= 2; ++dy) brightest = std::max(brightest, static_cast<int>(GetRValue(annotated.canvas.At(x, y + dy))));
      EXPECT_GT(brightest, 240);
    }
  }
}

// The display state a state sets up, the modes it refuses and what the presentation keeps.
TEST_F(GspsPresentationTest, DisplayStateModesAndElementsOfAPresentation) {
  const std::string imagePath = dir_.File("ct.dcm");
  fs::copy_file(fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm", imagePath, fs::copy_options::overwrite_existing);
  CVARNDefaultSerie series(nsModality::CT);
  auto image = LoadImage(series, imagePath);
  // This share keeps the default presentation alive after the image is reset at the end of the
  // test.
  const boost::shared_ptr<CImagePresentation> byDefault = image->GetDefaultPresentation();
  // Builds each presentation on the same default presentation and image, so that differences
  // between them come from the edits alone.
  auto presentationOf = [&](const std::string& name, const std::vector<std::string>& edits) {
    auto state = boost::shared_ptr<CGsps>(new Vwr_Gsps());
    EXPECT_TRUE(state->Load(MakeState(imagePath, edits, name).c_str()));
    return boost::make_shared<CGspsPresentation>(state, byDefault, image->GetImageObject());
  };

  // Corners given bottom-right first, one at 0, one beyond the image: ordered and clamped.
  auto area = presentationOf("area", {"(0070,005a)[0].(0070,0052)=100\\200", "(0070,005a)[0].(0070,0053)=0\\90",
                                      "(0070,005a)[0].(0070,0100)=MAGNIFY", "(0070,005a)[0].(0070,0103)=2"});
  const CParametresImage& areaState = area->GetParametresImage();
  ASSERT_TRUE(areaState.HasDisplayedArea());
  const int* rect = areaState.GetDisplayedArea();
  // The corners are 1-based and inclusive. Columns 0 to 100 become -1, raised to 0, and an
  // exclusive 100. Rows 90 to 200 become 89 and 200, cut to the image height of 128.
  EXPECT_EQ((std::vector<int>{rect[0], rect[1], rect[2], rect[3]}), (std::vector<int>{0, 89, 100, 128}));
  // MAGNIFY selects zoom type 4, the user's own zoom, and the magnification ratio of 2 becomes its
  // factor.
  EXPECT_EQ(areaState.GetZoomType(), 4);
  EXPECT_FLOAT_EQ(areaState.GetZoomFactor(), 2.0f);
  // The container holds the same area as origin and size rather than two corners: the height is
  // 128 - 89 = 39.
  const TI_Rect& placed = area->GetMeasureManager()->GetContainer()->GetDisplayArea();
  EXPECT_EQ((std::vector<int>{placed.x, placed.y, placed.width, placed.height}), (std::vector<int>{0, 89, 100, 39}))
      << "display units are fractions of the displayed area";
  EXPECT_NE(&area->GetParametresImage(), &byDefault->GetParametresImage()) << "a display state of its own";
  EXPECT_EQ(&area->GetSourceParametresImage(), &byDefault->GetParametresImage());

  // A VOI LUT (the toolkit refuses a state with both a VOI window and a VOI LUT): LUT 0
  // selected.
  auto voi = presentationOf("voi", {"(0028,3110)[0].(0028,3010)[0].(0028,3002)=4\\0\\16",
                                    "(0028,3110)[0].(0028,3010)[0].(0028,3006)=0\\100\\200\\300"});
  const CParametresImage& voiState = voi->GetParametresImage();
  EXPECT_EQ(voiState.GetCurrentVOILutIndex(), 0);
  // Fatal, because the next check uses the pointer.
  ASSERT_NE(voiState.GetCurrentDicomLut(), nullptr);
  EXPECT_TRUE(voiState.GetCurrentDicomLut()->HasLut());
  EXPECT_GE(voiState.GetWindowWidth(), 1.0);

  // Windowing (1, 2), pan (4) and modes 6 and 7 are refused; measurements are not.
  struct Mode {
    int mode;
    bool allowed;
  } modes[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, false}, {5, true}, {6, false}, {7, false}, {30, true}};
  for (const Mode& m : modes) {
    // AllowsWorkingMode takes no argument: it answers for the application's current mode, which
    // has to be set before each question and put back to 0 after the loop.
    app.workingMode = m.mode;
    EXPECT_EQ(voiState.AllowsWorkingMode(), m.allowed) << m.mode;
    EXPECT_TRUE(byDefault->GetParametresImage().AllowsWorkingMode()) << m.mode;
  }
  app.workingMode = 0;

  // The same state again changes nothing.
  auto& own = const_cast<CGspsPresentation::CParametresImageGsps&>(voi->GetGspsDisplayState());
  // A marker value that the state did not set. If the next call applied the state again, the
  // centre would not stay at 5.
  own.SetWindowCenter(5);
  own.SetGsps(image->GetImageObject(), voi->GetGsps(), 0);
  EXPECT_EQ(own.GetWindowCenter(), 5.0);

  // What the presentation keeps: graphics in one manager, shutters in the other; CAD
  // elements refused; a kept spline answers true; null refused.
  EXPECT_TRUE(voi->AddSpline(new GE_Polygon(nullptr)));
  EXPECT_TRUE(voi->AddPolygon(new GE_Polygon(nullptr)));
  EXPECT_TRUE(voi->AddRectangularShutter(new GE_Rectangle(nullptr)));
  EXPECT_FALSE(voi->AddCadCluster(new GE_Rectangle(nullptr)));
  EXPECT_FALSE(voi->AddCadFailure(new GE_Polygon(nullptr)));
  EXPECT_FALSE(voi->AddCircle(nullptr));
  // The spline and the polygon make two, and the rectangular shutter is the single element of the
  // other manager. The refused elements therefore went into neither.
  EXPECT_EQ(voi->GetMeasureManager()->GetElementsNumber(), 2);
  EXPECT_EQ(voi->GetAnnotationManager()->GetElementsNumber(), 1);
  // The order is part of the check: shutters first, then graphics, then the information manager,
  // which is the default presentation's own object and not a copy.
  const GE_ManagerArray all = voi->GetAllManagers();
  ASSERT_EQ(all.Size(), 3u);
  EXPECT_EQ(all[0].get(), voi->GetAnnotationManager().get());
  EXPECT_EQ(all[1].get(), voi->GetMeasureManager().get());
  EXPECT_EQ(all[2].get(), byDefault->GetInfoManager().get());
  EXPECT_TRUE(voi->IsOfKind(CImagePresentation::kKindPresentationState));
  EXPECT_FALSE(voi->IsOfKind(CImagePresentation::kKindCad));
  EXPECT_EQ(voi->GetTypeName(), "GSPS");
  // The size goes through to the default presentation as well, so both report a height of 96.
  voi->SetImageSize(128, 96);
  EXPECT_EQ(voi->GetParametresImage().GetImageHeight(), 96);
  EXPECT_EQ(byDefault->GetParametresImage().GetImageHeight(), 96);

  // A cell may keep a presentation after its image has gone.
  boost::shared_ptr<CGsps> state = voi->GetGsps();
  image.reset();
  // The image is already gone when the presentation is destroyed, and its destructor must cope
  // with that. The reference own points into this presentation and must not be used after this
  // line.
  voi.reset();
  EXPECT_EQ(state->getAttachedImageSOPInstanceUID(), nullptr) << "the state is detached with its presentation";
}

// The image's own overlay planes: shown with the state unless the state brings a plane of
// the same group, which replaces them.
TEST_F(GspsPresentationTest, TheImagesOverlayPlanesShowUnlessTheStateReplacesThem) {
  const std::string imagePath = dir_.File("overlaid.dcm");
  fs::copy_file(fs::path(kxtest::PydicomTestFiles()) / "MR_small.dcm", imagePath, fs::copy_options::overwrite_existing);
  // A filled square, rows 10 to 29 and columns 20 to 39, in overlay group 6000.
  std::string bits(512, '\0');
  // Overlay bits are packed row by row, lowest bit first, and 64 x 64 / 8 gives the 512 bytes. Row
  // 10, column 20 is bit 660, which is bit 4 of byte 82.
  for (int r = 10; r < 30; ++r)
    for (int c = 20; c < 40; ++c) bits[static_cast<size_t>((r * 64 + c) >> 3)] |= static_cast<char>(1 << ((r * 64 + c) & 7));
  const std::string raw = dir_.Write("overlay.raw", bits);
  ASSERT_EQ(0, kxtest::RunProgram({"dcmodify", "-nb", "-q", "-i", "(6000,0010)=64", "-i", "(6000,0011)=64", "-i",
                                   "(6000,0040)=G", "-i", "(6000,0050)=1\\1", "-i", "(6000,0100)=1", "-i",
                                   "(6000,0102)=0", "-if", "(6000,3000)=" + raw, imagePath}));
  CVARNDefaultSerie series(nsModality::MR);
  auto image = LoadImage(series, imagePath);
  // The planes are loaded before any presentation is built. The count of 1 is fatal because the
  // later checks depend on the image really having a plane.
  image->GetImageObject()->LoadOverlays();
  ASSERT_EQ(image->GetImageObject()->GetOverlays().size(), 1u);
  // Overlay planes are kept as GE_Bitmap elements among the graphics. The cast gives null for
  // elements of other types, which are then not counted.
  auto bitmapsIn = [](const boost::shared_ptr<GE_Manager>& manager) {
    int n = 0;
    for (int i = 0; i < manager->GetElementsNumber(); ++i)
      n += dynamic_cast<GE_Bitmap*>(manager->GetContainer()->GetElement(i)) != nullptr;
    return n;
  };
  // Taken before the first presentation is built, to show later that building one adds nothing to
  // the default.
  const int defaultBitmaps = bitmapsIn(image->GetDefaultPresentation()->GetMeasureManager());

  // A state without overlays (dcmpsmk -o): the image's plane is shown with the state.
  const std::string plain = dir_.File("plain_ps.dcm");
  ASSERT_EQ(0, kxtest::RunProgram({"dcmpsmk", "-q", "-o", imagePath, plain}));
  auto state = boost::shared_ptr<CGsps>(new Vwr_Gsps());
  ASSERT_TRUE(state->Load(plain.c_str()));
  auto shown = boost::make_shared<CGspsPresentation>(state, image->GetDefaultPresentation(), image->GetImageObject());
  ASSERT_EQ(bitmapsIn(shown->GetMeasureManager()), 1);
  EXPECT_EQ(bitmapsIn(image->GetDefaultPresentation()->GetMeasureManager()), defaultBitmaps)
      << "nothing gathers in the default presentation";
  // 256 is four output pixels for each of the 64 image pixels.
  viewertest::Rendering picture(*image, shown->GetParametresImage(), 256, 256,
                                {shown->GetAnnotationManager(), shown->GetMeasureManager()});
  picture.canvas.Save("gsps_image_overlay_shown");
  // Column 30, row 20, near the middle of its block of 4 by 4 output pixels. With the axes
  // exchanged the point would be column 20, row 30, just outside the square.
  EXPECT_EQ(GetRValue(picture.canvas.At(30 * 4 + 2, 20 * 4 + 2)), 255) << "inside the square";

  // A state that brings its own plane of group 6000 (dcmpsmk copies it): the image's plane
  // is replaced; the state's own comes from the applier.
  const std::string copied = dir_.File("copied_ps.dcm");
  ASSERT_EQ(0, kxtest::RunProgram({"dcmpsmk", "-q", imagePath, copied}));
  auto own = boost::shared_ptr<CGsps>(new Vwr_Gsps());
  ASSERT_TRUE(own->Load(copied.c_str()));
  auto replaced = boost::make_shared<CGspsPresentation>(own, image->GetDefaultPresentation(), image->GetImageObject());
  // Both the image and the state have a plane of group 6000 here, so a count of 2 would mean that
  // both are shown.
  EXPECT_EQ(bitmapsIn(replaced->GetMeasureManager()), 1) << "the state's plane only";

  // With the program's switch off, the image's planes are not shown.
  CGspsPresentation::SetOverlayDisplaySwitch(0);
  // Uses the state without overlays again, so a bitmap found here could only be the image's plane.
  auto hidden = boost::make_shared<CGspsPresentation>(state, image->GetDefaultPresentation(), image->GetImageObject());
  EXPECT_EQ(bitmapsIn(hidden->GetMeasureManager()), 0);
  // The switch is static and outlives this test, so it is turned on again for those that follow.
  // The check above is not fatal, so this line is reached even when it fails.
  CGspsPresentation::SetOverlayDisplaySwitch(1);
}

}  // namespace
