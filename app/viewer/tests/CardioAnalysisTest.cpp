// The cardiac analyses of a viewer image on real pixels: pydicom's CT_small for the QCA
// steps (vessel walls, centre line, narrowing, cross-sections), MR_small shown as an XA
// series for the ventricle traces and the 15-frame rtdose for the contour frames; the
// results turned into the cardiac elements and drawn over the image
// (viewer_cardio_stenosis.png, viewer_cardio_ventricle.png).
#include "DisplayFixture.h"

#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>

#include <presentation/CardioParams.h>

#include <heartkit/CAR_QCA_Area.h>
#include <heartkit/Car_GE_WallMotion.h>
#include <shapekit/GE_Cross.h>
#include <heartkit/CAR_CalibManager.h>
#include <heartkit/CAR_GE_Manager.h>
#include <heartkit/Car_GE_Charts.h>
#include <heartkit/Car_GE_Points.h>

#include <corekit/nsModality.h>
#include <imagebank/CVARNImage.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Zone.h>
#include <testsupport/ImageEnvironment.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <widgetkit/ZRMFC_Graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

constexpr unsigned int kAnalyze = 0x00FFFFFF;
constexpr unsigned int kEdition = 0x0000FFFF;

class CardioTest : public displaytest::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    FWK::GAppColor::Set(FWK::GAppColor::Add("cQCAVGAnalyzeContour"), kAnalyze);
    FWK::GAppColor::Set(FWK::GAppColor::Add("cQCAVGEditionContour"), kEdition);
    FWK::GAppColor::Set(FWK::GAppColor::Add("cCardioCross"), 0x004080FF);
  }

  // The image as the series' worker loads it, from a copy of the sample changed by
  // dcmodify's insertions.
  CViewerImage* Load(CVARNDefaultSerie& series, const std::string& name, const std::vector<std::string>& changes = {}) {
    const std::string path = dir.File(std::to_string(++copies) + "_" + name);
    fs::copy_file(fs::path(kxtest::PydicomTestFiles()) / name, path);
    if (!changes.empty()) {
      std::vector<std::string> args{"dcmodify", "-nb"};
      for (const std::string& change : changes) {
        args.push_back("-i");
        args.push_back(change);
      }
      args.push_back(path);
      EXPECT_EQ(kxtest::RunProgram(args), 0);
    }
    series.SetSourceKind(viewer::KIND_SINGLE_FILE);
    auto* image = new CViewerImage(&series);
    EXPECT_TRUE(image->SetLocalFile(path, 0));
    series.InsertImage(image);
    EXPECT_TRUE(series.LoadImage(image, viewer::FORMAT_OWN));
    EXPECT_TRUE(image->IsAvailable());
    return image;
  }

  // The frame in grey levels (its own minimum to maximum) at scale s, then the manager
  // drawn over it; saved as test-output/<name>.png.
  void Draw(CViewerImage* image, GE_Manager& manager, int s, const std::string& name) {
    CVARNImage* object = image->GetImageObject();
    const int w = object->GetUnstrechedImageWidth(), h = object->GetUnstrechedImageHeight();
    displaytest::Canvas canvas(w * s, h * s, RGB(0, 0, 0));
    const unsigned char* pixels = object->o_pucGetFrame(image->GetCurrentFrame());
    ASSERT_NE(pixels, nullptr);
    const bool wide = object->GetInternalBufferDepth() == 16;
    auto sample = [&](int i) {
      return wide ? static_cast<int>(reinterpret_cast<const int16_t*>(pixels)[i]) : static_cast<int>(pixels[i]);
    };
    int lo = sample(0), hi = sample(0);
    for (int i = 0; i < w * h; ++i) {
      lo = std::min(lo, sample(i));
      hi = std::max(hi, sample(i));
    }
    for (int y = 0; y < h * s; ++y)
      for (int x = 0; x < w * s; ++x) {
        const int v = hi > lo ? (sample((y / s) * w + x / s) - lo) * 255 / (hi - lo) : 0;
        canvas.dc()->SetPixel(x, y, RGB(v, v, v));
      }
    object->ReleaseFrame(image->GetCurrentFrame());
    SetView(manager, w * s, h * s, static_cast<float>(s));
    manager.SetDC(canvas.dc());
    ZRMFC_Graphics graphics(canvas.dc());
    manager.Draw(&graphics);
    canvas.Save(name);
    manager.SetDC(nullptr);
  }

  // MR_small as an angiography image.
  CViewerImage* LoadXA(CVARNDefaultSerie& series) { return Load(series, "MR_small.dcm", {"(0008,0060)=XA"}); }

  kxtest::TempDir dir{"kx-viewer-cardio"};
  int copies = 0;
};

// The activation rules by series modality (and without series).
TEST_F(CardioTest, AnalysesSwitchOnOnlyForTheirModalities) {
  struct Case {
    int modality;
    bool qca, vg;
  } cases[] = {{nsModality::CT, true, false}, {nsModality::MR, true, false}, {nsModality::XA, true, true},
               {nsModality::CR, false, false}, {nsModality::US, false, false}};
  for (const Case& c : cases) {
    CVARNDefaultSerie series(c.modality);
    CViewerImage image(&series);
    EXPECT_EQ(image.SetQCAActive(true), c.qca) << c.modality;
    EXPECT_EQ(image.IsQCAActive(), c.qca);
    EXPECT_EQ(image.SetStenosisAreaShown(true), c.qca);
    EXPECT_EQ(image.SetVGActive(true), c.vg) << c.modality;
    EXPECT_EQ(image.SetWallMotionActive(true), false) << "no volumes yet: wall motion goes off again";
    EXPECT_FALSE(image.SetQCAActive(false));
    EXPECT_FALSE(image.SetVGActive(false));
  }
  CViewerImage alone(nullptr);
  EXPECT_FALSE(alone.SetQCAActive(true));
  EXPECT_FALSE(alone.SetStenosisAreaShown(true));
  EXPECT_FALSE(alone.SetVGActive(true));
  EXPECT_FALSE(alone.SetWallMotionActive(true));
}

TEST_F(CardioTest, EjectionFractionFromTheTwoVolumes) {
  CVARNDefaultSerie series(nsModality::XA);
  CViewerImage image(&series);
  CVGParam& vg = image.GetVGParam();
  vg.systoleVolume = 30.0f;
  vg.diastoleVolume = 120.0f;
  image.ComputeEjectionFraction(vg);
  EXPECT_FLOAT_EQ(vg.ejectionFraction, 0.75f);
  EXPECT_EQ(vg.sectionCount, 50);

  // A volume of 0 switches wall motion off and keeps the fraction of before.
  vg.sectionCount = 0;
  vg.systoleVolume = 0.0f;
  image.ComputeEjectionFraction(vg);
  EXPECT_FLOAT_EQ(vg.ejectionFraction, 0.75f);
  EXPECT_FALSE(image.IsWallMotionActive());
  EXPECT_EQ(vg.sectionCount, 0);
}

TEST_F(CardioTest, StenosisStatesAndTheWorkingMode) {
  CVARNDefaultSerie series(nsModality::CT);
  CViewerImage* image = Load(series, "CT_small.dcm");
  EXPECT_FALSE(image->HasStenosisPoints());
  image->SetStenosisState(2);
  EXPECT_TRUE(image->HasStenosisPoints());
  app.workingMode = 0;
  EXPECT_TRUE(image->CanDefineStenosisContour());
  EXPECT_FALSE(image->CanEditStenosisContour());
  for (int mode : {30, 31, 32}) {
    app.workingMode = mode;
    EXPECT_FALSE(image->CanDefineStenosisContour()) << mode;
    EXPECT_TRUE(image->CanEditStenosisContour()) << mode;
  }
  image->SetStenosisState(3);
  EXPECT_FALSE(image->CanEditStenosisContour());
  // No contour frame yet: not on the stenosis frame, not shown.
  image->SetStenosisState(2);
  EXPECT_FALSE(image->IsOnStenosisFrame());
  EXPECT_FALSE(image->IsStenosisShown());
  image->GetQCAParam().contourFrame = 0;
  EXPECT_TRUE(image->IsOnStenosisFrame());
  EXPECT_TRUE(image->IsStenosisShown());
}

// Two clicks along the bright lamina of the CT slice: the walls are found on the current
// frame, the centre line lies between them, the narrowing positions and cross-sections
// follow, and the elements are drawn over the image.
TEST_F(CardioTest, TwoPointsTraceTheWallsAndTheStenosisOfARealImage) {
  CVARNDefaultSerie series(nsModality::CT);
  CViewerImage* image = Load(series, "CT_small.dcm");
  ASSERT_TRUE(image->SetQCAActive(true));
  ASSERT_TRUE(image->SetStenosisAreaShown(true));
  CQCAParam& q = image->GetQCAParam();

  // Before both end points: no search, nothing changed.
  q.state = 1;
  q.startPoint = CG2DPoint(42.3, 60.2);
  EXPECT_FALSE(image->DetectVesselContours(q));
  EXPECT_EQ(q.wall1.VertexCount(), 0);

  q.endPoint = CG2DPoint(80.6, 60.4);
  q.state = 2;
  ASSERT_TRUE(image->DetectVesselContours(q));
  EXPECT_EQ(q.contourFrame, 0);
  EXPECT_EQ(q.contourDisplay, 2);
  EXPECT_EQ(q.search.image, nullptr) << "no pointer to the released frame is kept";
  ASSERT_GT(q.wall1.VertexCount(), 10);
  ASSERT_GT(q.wall2.VertexCount(), 10);
  EXPECT_GT(q.wall1.GetFLen(), 0) << "walls are smoothed";
  // Each wall runs from near one click to near the other.
  for (const TI_List* wall : {&q.wall1, &q.wall2}) {
    const int n = wall->VertexCount();
    const int left = std::min<int>(wall->X(0), wall->X(n - 1)), right = std::max<int>(wall->X(0), wall->X(n - 1));
    EXPECT_NEAR(left, 42, 12);
    EXPECT_NEAR(right, 81, 12);
  }
  TI_Rect bounds;
  ASSERT_TRUE(image->GetEdgesBoundingRect(bounds));
  EXPECT_GT(bounds.width, 20);
  EXPECT_EQ(image->GetAnalysisFrame(), 0);

  EXPECT_GT(image->CheckVesselCenterline(), 0);
  image->AnalyzeStenosis();
  const int n = q.centreLine.VertexCount();
  ASSERT_GT(n, 10);
  EXPECT_EQ(q.profile.VertexCount(), n);
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(q.centreLine.X(i), bounds.x - 1);
    EXPECT_LE(q.centreLine.X(i), bounds.x + bounds.width + 1);
  }
  // The narrowest and the widest places of the width profile, the limits around the first.
  int narrowest = 0;
  for (int i = 1; i < n; ++i)
    if (q.profile.X(i) < q.profile.X(narrowest)) narrowest = i;
  EXPECT_EQ(q.positions[3], narrowest);
  EXPECT_LE(q.positions[0], q.positions[3]);
  EXPECT_GE(q.positions[1], q.positions[3]);
  for (const CGSegment* s : {&q.stenosisSegment, &q.referenceSegment, &q.limitSegment1, &q.limitSegment2})
    EXPECT_GT(std::hypot(s->m_end.x - s->m_start.x, s->m_end.y - s->m_start.y), 1.0);
  EXPECT_GT(q.referenceWall1.VertexCount(), 0);
  EXPECT_GT(q.referenceWall2.VertexCount(), 0);
  // The diameters: the cross-section at the narrowing is not wider than the reference one.
  auto length = [](const CGSegment& s) { return std::hypot(s.m_end.x - s.m_start.x, s.m_end.y - s.m_start.y); };
  EXPECT_LE(length(q.stenosisSegment), length(q.referenceSegment));

  image->UpdateCardioGraphics(false);
  auto manager = image->GetCardioManager();
  auto* wallList = dynamic_cast<GE_List*>(manager->GetGEObj(1));
  ASSERT_NE(wallList, nullptr);
  EXPECT_FALSE(wallList->GetList().empty());
  EXPECT_FALSE(wallList->IsDashed());
  auto* centre = dynamic_cast<GE_List*>(manager->GetGEObj(3));
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->GetList().size(), 2u);
  EXPECT_EQ(static_cast<unsigned int>(centre->GetColor()) & 0xFFFFFF, GetStenosisCenterColor());
  ASSERT_NE(manager->GetCross(0), nullptr);
  EXPECT_TRUE(manager->GetCross(0)->GetDisplayedFlag());
  EXPECT_TRUE(manager->GetCross(1)->GetDisplayedFlag());
  ASSERT_NE(manager->GetStenosisArea(), nullptr);
  EXPECT_GT(manager->GetStenosisArea()->GetList(0)->GetLen(), 0);
  Draw(image, *manager, 4, "viewer_cardio_stenosis");

  // The graph and result managers get their elements once there is an analysis.
  auto graphs = image->GetCardioGraphManager();
  EXPECT_EQ(graphs->GetElementsNumber(), 8);
  auto* bar = dynamic_cast<Car_GE_Bar*>(graphs->GetContainer()->GetElement(2));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetQCASegmentPos(), &q.positions[0]);
  EXPECT_EQ(image->GetTextResultManager()->GetElementsNumber(), 1);

  // Reset: parameters and managers emptied.
  image->ResetCardioAnalysis();
  EXPECT_EQ(q.state, 0);
  EXPECT_EQ(q.wall1.VertexCount(), 0);
  EXPECT_EQ(image->GetCardioGraphManager()->GetElementsNumber(), 0);
  EXPECT_EQ(image->GetTextResultManager()->GetElementsNumber(), 0);
  // The cardiac manager is back to its fourteen empty elements.
  EXPECT_EQ(manager->GetElementsNumber(), CAR_GE_Manager::kElementCount);
  auto* emptied = dynamic_cast<GE_List*>(manager->GetGEObj(1));
  ASSERT_NE(emptied, nullptr);
  EXPECT_TRUE(emptied->GetList().empty());
  EXPECT_NE(manager->GetCross(0), nullptr);
}

// A wall moved through a clicked point: the nearer wall passes by it, the centre line and
// its profile are dropped until the analysis runs again.
TEST_F(CardioTest, AnIncludedPointMovesTheNearerWall) {
  CVARNDefaultSerie series(nsModality::CT);
  CViewerImage* image = Load(series, "CT_small.dcm");
  CQCAParam& q = image->GetQCAParam();
  q.state = 2;
  q.startPoint = CG2DPoint(42.3, 60.2);
  q.endPoint = CG2DPoint(80.6, 60.4);
  ASSERT_TRUE(image->DetectVesselContours(q));
  image->AnalyzeStenosis();
  ASSERT_GT(q.centreLine.VertexCount(), 0);

  // A point 3 pixels beyond the middle of the first wall, away from the second.
  const int m = q.wall1.VertexCount() / 2;
  const int x = q.wall1.X(m);
  int y2 = q.wall2.Y(0);
  for (int i = 0; i < q.wall2.VertexCount(); ++i)
    if (q.wall2.X(i) == x) y2 = q.wall2.Y(i);
  const int y = q.wall1.Y(m) + (q.wall1.Y(m) < y2 ? -3 : 3);
  auto distance = [&](const TI_List& wall) {
    int best = 1 << 30;
    for (int i = 0; i < wall.VertexCount(); ++i)
      best = std::min(best, (wall.X(i) - x) * (wall.X(i) - x) + (wall.Y(i) - y) * (wall.Y(i) - y));
    return best;
  };
  ASSERT_GE(distance(q.wall1), 4);
  q.auxPoint = CG2DPoint(x, y);
  image->EditVesselContour(true, q);
  EXPECT_LE(distance(q.wall1), 1) << "the wall passes through the point";
  EXPECT_EQ(q.centreLine.VertexCount(), 0);
  EXPECT_EQ(q.profile.VertexCount(), 0);
  EXPECT_GT(q.wall1.GetFLen(), 0);
  EXPECT_EQ(q.search.image, nullptr);
}

// An end point outside the image: the search fails and leaves the block as it was.
TEST_F(CardioTest, AFailedSearchLeavesTheBlockUnchanged) {
  CVARNDefaultSerie series(nsModality::CT);
  CViewerImage* image = Load(series, "CT_small.dcm");
  CQCAParam& q = image->GetQCAParam();
  q.state = 2;
  q.startPoint = CG2DPoint(20, 20);
  q.endPoint = CG2DPoint(400, 20);
  q.wall1.EndAdd(1);
  q.wall1.EndAdd(2);
  EXPECT_FALSE(image->DetectVesselContours(q));
  EXPECT_EQ(q.state, 2);
  EXPECT_EQ(q.contourFrame, -1);
  ASSERT_EQ(q.wall1.VertexCount(), 1);
  EXPECT_EQ(q.wall1.X(0), 1);

  // Without pixels nothing is searched.
  CViewerImage empty(&series);
  empty.GetQCAParam() = q;
  EXPECT_FALSE(empty.DetectVesselContours(empty.GetQCAParam()));
  EXPECT_EQ(empty.CheckVesselCenterline(), -1);
}

// Seed clicks around the bright ring of MR_small (shown as an XA series) trace both
// contours; their volumes give the ejection fraction, wall motion fills its lists.
TEST_F(CardioTest, SeedPointsTraceBothContoursAndGiveAnEjectionFraction) {
  CVARNDefaultSerie series(nsModality::XA);
  CViewerImage* image = LoadXA(series);
  ASSERT_TRUE(image->SetVGActive(true));
  CVGParam& vg = image->GetVGParam();
  vg.Reset();
  vg.systoleMode = vg.diastoleMode = 0;
  // End-diastolic: a wide ring of seeds; end-systolic: a narrower one.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{30, 38}, {36, 27}, {47, 28}, {52, 38}, {46, 48}, {36, 48}})
    vg.AddDiastolicSeedPoint(x, y, 0);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{35, 38}, {39, 32}, {45, 33}, {48, 38}, {44, 44}, {38, 44}})
    vg.AddSystolicSeedPoint(x, y, 0);
  vg.systoleState = vg.diastoleState = 3;

  app.workingMode = 36;
  image->TraceVGContour(vg);
  EXPECT_EQ(image->GetCardioManager()->GetActiveContour(), 1);
  ASSERT_GT(vg.diastoleContour.VertexCount(), 10);
  EXPECT_GT(vg.diastoleVolume, 0.0f);
  EXPECT_EQ(vg.diastoleSplineFrame, 0);
  EXPECT_EQ(vg.diastoleAux1, 2);

  app.workingMode = 35;
  image->TraceVGContour(vg);
  EXPECT_EQ(image->GetCardioManager()->GetActiveContour(), 0);
  ASSERT_GT(vg.systoleContour.VertexCount(), 10);
  ASSERT_GT(vg.systoleVolume, 0.0f);
  EXPECT_NEAR(vg.ejectionFraction, 1.0f - vg.systoleVolume / vg.diastoleVolume, 1e-6f);
  EXPECT_EQ(vg.sectionCount, 50);
  EXPECT_TRUE(image->AreVGContoursComplete());

  // Wall motion on: the radial lists and the zones are computed.
  EXPECT_TRUE(image->SetWallMotionActive(true));
  EXPECT_GT(vg.systoleSections.VertexCount(), 0);
  EXPECT_GT(vg.zones.GetLen(), 0);

  // Drawn traced contours are those of state 4 (set by the click handling).
  vg.systoleState = vg.diastoleState = 4;
  app.workingMode = 0;
  image->UpdateCardioGraphics(false);
  auto manager = image->GetCardioManager();
  auto* systole = dynamic_cast<GE_List*>(manager->GetGEObj(CAR_GE_Manager::kSystoleList));
  auto* diastole = dynamic_cast<GE_List*>(manager->GetGEObj(CAR_GE_Manager::kDiastoleList));
  ASSERT_NE(systole, nullptr);
  ASSERT_NE(diastole, nullptr);
  EXPECT_FALSE(systole->GetList().empty());
  EXPECT_FALSE(diastole->GetList().empty());
  EXPECT_EQ(image->GetCardioGraphManager()->GetElementsNumber(), 1);
  Draw(image, *manager, 6, "viewer_cardio_ventricle");

  // Spline mode: the traced contour becomes 12 control points that the markers follow in
  // mode 35; leaving spline mode clears it.
  app.workingMode = 35;
  image->SetVGSystoleMode(true);
  EXPECT_TRUE(image->GetVGSystoleMode());
  EXPECT_EQ(vg.systoleSpline.GetNVertices(), 12);
  EXPECT_EQ(vg.systoleState, 1);
  EXPECT_TRUE(image->IsVGContourInEdition());
  image->UpdateCardioGraphics(false);
  ASSERT_NE(manager->GetSplinePoints(), nullptr);
  EXPECT_NE(manager->GetSplinePoints()->GetMarker(11), nullptr);
  // The first control point within 5 pixels answers.
  const float* vertex = vg.systoleSpline.GetVertex(0);
  int index = -1;
  EXPECT_TRUE(image->HitTestVGContour(POINT{static_cast<int>(vertex[0]) + 2, static_cast<int>(vertex[1]) - 2}, index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(image->HitTestVGContour(POINT{-50, -50}, index));
  EXPECT_EQ(index, -1);
  image->SetVGSystoleMode(false);
  EXPECT_FALSE(image->GetVGSystoleMode());
  EXPECT_EQ(vg.systoleState, 0);

  // Traced mode: the seeds (from the fourth on) are found within 3 pixels.
  app.workingMode = 36;
  EXPECT_TRUE(image->HitTestVGContour(POINT{47, 50}, index));
  EXPECT_EQ(index, 8) << "the fifth seed (46, 48)";
  EXPECT_FALSE(image->HitTestVGContour(POINT{36, 27}, index)) << "the first three seeds are not searched";
  app.workingMode = 0;
  EXPECT_FALSE(image->HitTestVGContour(POINT{47, 50}, index));

  // Clearing the end-diastolic contour: wall motion off, elements updated.
  image->ClearVGDiastole();
  EXPECT_FALSE(image->HasVGDiastolePoints());
  EXPECT_FALSE(image->IsWallMotionActive());
}

// On a multi-frame image the end-systolic contour keeps the frame of its first trace; the
// end-diastolic one moves to the frame of its last trace.
TEST_F(CardioTest, ContourFramesOfTracesOnAnotherFrame) {
  CVARNDefaultSerie series(nsModality::XA);
  CViewerImage* image = Load(series, "rtdose.dcm", {"(0008,0060)=XA", "(0008,0016)=1.2.840.10008.5.1.4.1.1.7.3"});
  ASSERT_EQ(image->GetFrameCount(), 15);
  CVGParam& vg = image->GetVGParam();
  for (int k = 0; k < 3; ++k) {
    vg.AddSystolicSeedPoint(2 + 3 * k, 3, 0);
    vg.AddDiastolicSeedPoint(2 + 3 * k, 6, 0);
  }
  vg.systoleState = vg.diastoleState = 3;
  vg.systoleMode = vg.diastoleMode = 0;
  image->SetCurrentFrame(2);
  for (int mode : {35, 36}) {
    app.workingMode = mode;
    image->TraceVGContour(vg);
  }
  image->SetCurrentFrame(5);
  for (int mode : {35, 36}) {
    app.workingMode = mode;
    image->TraceVGContour(vg);
  }
  EXPECT_EQ(vg.systoleSplineFrame, 2);
  EXPECT_EQ(vg.diastoleSplineFrame, 5);
  // The seeds were clicked on frame 0: both contours lie elsewhere.
  EXPECT_TRUE(image->HasVGSystoleElsewhere());
  EXPECT_TRUE(image->HasVGDiastoleElsewhere());

  // Display states: the traced end-systolic contour on frame 2 is dashed on frame 5.
  app.workingMode = 0;
  image->UpdateCardioDisplayStates();
  EXPECT_EQ(vg.systoleAux1, 1);
  EXPECT_EQ(vg.diastoleAux1, 2);
}

TEST_F(CardioTest, UpdateWithoutAnalysisLeavesTheManagersAlone) {
  CVARNDefaultSerie series(nsModality::XA);
  CViewerImage* image = LoadXA(series);
  auto manager = image->GetCardioManager();
  const unsigned int stamp = manager->GetContainer()->GetID();
  image->UpdateCardioGraphics(false);
  EXPECT_EQ(manager->GetContainer()->GetID(), stamp);
  EXPECT_FALSE(manager->GetCross(0)->GetDisplayedFlag());
  // Forced, the crosses are set from the (empty) analysis: hidden.
  image->UpdateCardioGraphics(true);
  EXPECT_FALSE(manager->GetCross(0)->GetDisplayedFlag());
  // The container colour follows the edition state.
  EXPECT_EQ(manager->GetContainer()->GetProperties()->GetColor(GE_COLOR_STATIC) & 0xFFFFFFu, kAnalyze);
}

// Crosses: one for the first stenosis point, both for two, the seeds of a contour being
// traced in place of them.
TEST_F(CardioTest, CrossesFollowTheClicksOfTheAnalysisUnderWay) {
  CVARNDefaultSerie series(nsModality::XA);
  CViewerImage* image = LoadXA(series);
  CQCAParam& q = image->GetQCAParam();
  auto manager = image->GetCardioManager();
  q.startPoint = CG2DPoint(10, 12);
  q.endPoint = CG2DPoint(30, 32);
  q.state = 1;
  image->UpdateCardioGraphics(false);
  EXPECT_TRUE(manager->GetCross(0)->GetDisplayedFlag());
  EXPECT_FALSE(manager->GetCross(1)->GetDisplayedFlag());
  q.state = 2;
  image->UpdateCardioGraphics(false);
  EXPECT_TRUE(manager->GetCross(1)->GetDisplayedFlag());

  q.Reset();
  CVGParam& vg = image->GetVGParam();
  vg.systoleMode = 0;
  vg.AddSystolicSeedPoint(20, 22, 0);
  vg.systoleState = 1;
  image->UpdateCardioGraphics(false);
  EXPECT_TRUE(manager->GetCross(0)->GetDisplayedFlag());
  EXPECT_FALSE(manager->GetCross(1)->GetDisplayedFlag());
}

// Calibration block: its display follows only in mode 37.
TEST_F(CardioTest, CalibrationContoursShowOnlyInCalibrationMode) {
  CVARNDefaultSerie series(nsModality::XA);
  CViewerImage* image = LoadXA(series);
  CQCAParam& c = image->GetCalibrationParam();
  c.state = 2;
  c.contourFrame = 0;
  app.workingMode = 0;
  image->UpdateCardioDisplayStates();
  EXPECT_EQ(c.contourDisplay, 0);
  EXPECT_EQ(c.calibrationHighlight, 0);
  app.workingMode = 37;
  image->UpdateCardioDisplayStates();
  EXPECT_EQ(c.contourDisplay, 2);
  EXPECT_EQ(c.calibrationHighlight, 1);
  EXPECT_NE(image->GetCalibManager(), nullptr);
}

// The analyses' parameters are made at their first use: listed images that are shown, paged
// through and drawn without an analysis all read the same empty parameters, and the first
// edit gives the image its own.
TEST_F(CardioTest, ParametersAreMadeAtTheirFirstUse) {
  CVARNDefaultSerie series(nsModality::XA);
  CViewerImage* image = Load(series, "CT_small.dcm");
  auto* listed = new CViewerImage(&series);
  series.InsertImage(listed);
  const CViewerImage& shown = *image;
  image->UpdateCardioGraphics(false);
  (void)image->GetTextResultManager();
  (void)image->GetCardioGraphManager();
  EXPECT_EQ(shown.GetStenosisState(), 0);
  EXPECT_FALSE(image->HasVGPoints());
  EXPECT_EQ(&shown.GetQCAParam(), &static_cast<const CViewerImage&>(*listed).GetQCAParam());
  EXPECT_EQ(&shown.GetVGParam(), &static_cast<const CViewerImage&>(*listed).GetVGParam());

  image->SetStenosisState(1);
  EXPECT_EQ(shown.GetStenosisState(), 1);
  EXPECT_EQ(&shown.GetQCAParam(), &image->GetQCAParam());
  EXPECT_NE(&shown.GetQCAParam(), &static_cast<const CViewerImage&>(*listed).GetQCAParam());
  EXPECT_EQ(static_cast<const CViewerImage&>(*listed).GetStenosisState(), 0);
  image->GetVGParam().systoleState = 1;
  EXPECT_TRUE(image->HasVGPoints());
  EXPECT_FALSE(listed->HasVGPoints());
  image->ResetCardioAnalysis();
  EXPECT_EQ(shown.GetStenosisState(), 0);
  EXPECT_FALSE(image->HasVGPoints());
}

}  // namespace
