// The vessel workspace's step change through the real input path, on the CT-angiography
// phantom in an offscreen tree (the view's stand-in, the vessel group, its MPR group with
// the main window and the wizard panel): two landmarks clicked on the main window, the
// panel's proceed button, the path search under the progress dialog, its cancel, the
// messages for points that cannot be searched; then the analysis step's main window: the
// plane through the points with the centre line, the key point moved by a double-click.
#include <lumentrack/VA_GE_SectionalOnOblique.h>
#include <lumentrack/VA_GrpManager.h>
#include <lumentrack/VA_MPR_Appliers.h>
#include <lumentrack/VA_MPR_GrpManager.h>
#include <lumentrack/VA_MPR_WndManager.h>
#include <lumentrack/VA_Wiz_WndManager.h>

#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_Window.h>

#include <raycaster/Vol_DataStruct.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_VolData.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Table.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Stage.h>
#include <testsupport/CtAngioPhantom.h>
#include <testsupport/WindowDriver.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_ProgressDialog.h>
#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kxtest::CtAngioPhantom;

constexpr int kW = 1000, kH = 500;

// The workspace view's stand-in: it runs the step change when the panel asks for it, and
// acts on modal dialogs from its timer (a timer message reaches it inside their loops).
class View : public CWnd {
 public:
  std::function<void()> onNextStep;
  std::function<void()> onTimer;
  int nextStepPosts = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UM_VA_NEXT_STEP) {
      ++nextStepPosts;
      if (onNextStep) onNextStep();
      return 0;
    }
    if (message == WM_TIMER && onTimer) {
      onTimer();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The message boxes shown meanwhile, collected instead of shown (answered OK).
class MessageBoxes {
 public:
  MessageBoxes() {
    m_previous = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      m_texts.emplace_back(text ? text : "");
      return IDOK;
    });
  }
  ~MessageBoxes() { KxSetMessageBoxHandler(m_previous); }
  const std::vector<std::string>& Texts() const { return m_texts; }

 private:
  KxMessageBoxHandler m_previous;
  std::vector<std::string> m_texts;
};

bool MarkShown(void* flag, RPL_Stage*) {
  *static_cast<char*>(flag) = 1;
  return true;
}

// One step's tree: the vessel group over the MPR group with the main window (left) and,
// in the definition step, the wizard panel (right).
class Workspace {
 public:
  // withAxial: an axial reference window shares the main window's half of the view.
  Workspace(TI_VolData* volume, std::shared_ptr<VA_BaseParams> params, int step, bool withAxial = false) {
    if (!view.CreateEx(0, nullptr, "va", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr))
      ADD_FAILURE() << "view window";
    root = std::make_shared<Vol_RootManager>();
    root->SetCWnd(&view);
    vessel = std::make_shared<VA_GrpManager>();
    if (params) vessel->SetVACommonParams(params);
    vessel->GetVACommonParams()->m_step = step;
    root->AddManager(vessel);
    mpr = std::make_shared<VA_MPR_GrpManager>();
    vessel->AddManager(mpr);
    main = std::make_shared<VA_MPR_WndManager>("Main");
    std::string type = "Main";
    main->SetType(&type);
    const int split = step == 1 ? Dsp_Layout::kSpan / 2 : Dsp_Layout::kSpan;
    main->GetLayout()->SetRelativeRect(TI_Rect(0, 0, withAxial ? split / 2 : split, Dsp_Layout::kSpan));
    mpr->AddManager(main);
    if (withAxial) {
      axial = std::make_shared<VA_MPR_WndManager>("Axial");
      std::string a = "Axial";
      axial->SetType(&a);
      axial->GetLayout()->SetRelativeRect(TI_Rect(split / 2, 0, split - split / 2, Dsp_Layout::kSpan));
      mpr->AddManager(axial);
    }
    if (step == 1) {
      wizard = std::make_shared<VA_Wiz_WndManager>();
      std::string wiz = "Wiz";
      wizard->SetType(&wiz);
      wizard->GetLayout()->SetRelativeRect(TI_Rect(split, 0, Dsp_Layout::kSpan - split, Dsp_Layout::kSpan));
      vessel->AddManager(wizard);
    }
    for (Dsp_Manager* m : {static_cast<Dsp_Manager*>(vessel.get()), static_cast<Dsp_Manager*>(mpr.get())})
      static_cast<Vol_DataStruct*>(m->GetDataStruct(0))->SetVolData(volume);
    root->CalculateRect(TI_Rect(0, 0, kW, kH));
    root->Initialize();
  }
  ~Workspace() {
    TI_Multithread().StopBackgroundWait(0);  // no pass may still be drawing the tree
    wizard.reset();
    axial.reset();
    main.reset();
    mpr.reset();
    vessel.reset();
    root.reset();
    view.DestroyWindow();
    TI_Multithread().SetInterruptRequest(false);
  }
  VA_BaseParams& P() { return *vessel->GetVACommonParams(); }
  MPR_Window* Window() { return main->GetMPRWindow(); }
  HWND Hwnd() { return main->GetWindow()->GetSafeHwnd(); }
  // Draws the tree and waits for the main window's full picture.
  bool Settle() {
    MPR_Window* w = Window();
    if (!kxtest::PumpUntil([&] { return w->GetPipeline(1) != nullptr; }, 5000)) return false;
    char shown = 0;
    w->GetPipeline(1)->GetLastStage()->SetCallback(&MarkShown, &shown);
    w->InvalidateEntirePipeline();
    root->Draw();
    const bool done = kxtest::PumpUntil([&] { return shown != 0; }, 20000);
    kxtest::PumpMessages();
    w->GetPipeline(1)->GetLastStage()->SetCallback(nullptr, nullptr);
    return done;
  }
  // Where a physical point shows in the main window's client area.
  POINT OnScreen(const TI_3Vec& p) {
    const TI_3Vec s = p * Window()->GetPhys2Screen();
    const int frame = Window()->GetBorderWidth();
    return POINT{static_cast<LONG>(std::lround(s.x)) + frame, static_cast<LONG>(std::lround(s.y)) + frame};
  }
  // The landmarks clicked on the main window, turned to the coronal plane through the
  // tube (the definition step starts on the axial plane, across the tube).
  void ClickLandmarks(std::initializer_list<TI_3Vec> points, float zoom = 0.9f) {
    main->GUIResetDir(Vol_Orientation_Coronal);
    // The whole section in view (the axial plane's zoom would cut the tube's ends off).
    main->GetMPRParams()->SetZoom(zoom);
    ASSERT_TRUE(Settle());
    for (const TI_3Vec& p : points) {
      const POINT s = OnScreen(p);
      kxtest::MouseMove(Hwnd(), s);
      kxtest::Click(Hwnd(), s);
      kxtest::PumpMessages();
    }
  }
  // The wizard panel's proceed button, by the mouse.
  void Proceed() {
    HWND panel = wizard->GetWindow()->GetSafeHwnd();
    RECT r;
    ::GetClientRect(panel, &r);
    const POINT p{static_cast<LONG>(0.1 * r.right) + 12, static_cast<LONG>(0.82 * r.bottom) + 6};
    kxtest::MouseMove(panel, p);
    kxtest::Click(panel, p);
    kxtest::PumpMessages();
  }
  std::string Png(HWND hwnd, const std::string& name) {
    return kxtest::SaveWindowPng(hwnd, KX_TEST_OUTPUT_DIR, "lumentrack_" + name);
  }

  View view;
  std::shared_ptr<Vol_RootManager> root;
  std::shared_ptr<VA_GrpManager> vessel;
  std::shared_ptr<VA_MPR_GrpManager> mpr;
  std::shared_ptr<VA_MPR_WndManager> main;
  std::shared_ptr<VA_MPR_WndManager> axial;
  std::shared_ptr<VA_Wiz_WndManager> wizard;
};

// Largest distance of the centre line from the tube's axis, over its inner 90 %.
float DistanceToTruth(TI_BSpline* line) {
  float worst = 0.0f;
  for (int i = 5; i <= 95; ++i) {
    const TI_3Vec p = line->GetValue(static_cast<float>(i) / 100.0f);
    worst = std::max(worst, (p - CtAngioPhantom::Axis(p.z)).Abs());
  }
  return worst;
}

TEST(VAWizard, PanelShowsTheInstructionsAndTheDefinitionStepStartsOnTheLandmarks) {
  CtAngioPhantom phantom;
  Workspace w(phantom.vol.get(), nullptr, 1);
  ASSERT_TRUE(w.Settle());
  kxtest::PumpMessages();
  ASSERT_NE(w.wizard->GetInstructions(), nullptr);
  EXPECT_EQ(w.wizard->GetInstructions()->GetNRows(), 8);
  EXPECT_EQ(w.wizard->GetInstructions()->GetRow(4)->m_cells[0].m_text, "Please click on the MPR image at 2 or 3 points");
  EXPECT_EQ(w.wizard->GetInstructions()->GetRow(4)->m_cells[0].m_alignment, 0);
  EXPECT_EQ(w.wizard->GetInstructions()->GetRow(0)->m_cells[0].m_alignment, 1);
  // The panel takes no command.
  Dsp_Command c(Dsp_FamilyFramework, Dsp_CmdResetWindowing);
  EXPECT_FALSE(w.wizard->InterpretCommand(&c, true));
  w.Png(w.wizard->GetWindow()->GetSafeHwnd(), "wizard_panel");
  // The main window: landmark mode, axial plane 20 % up the volume, at most three
  // landmarks, no curve tool.
  EXPECT_EQ(w.main->GetMode(), MPR_Mode_Landmark);
  MPR_Params& p = *w.main->GetMPRParams();
  EXPECT_EQ(p.GetNormal()->Vec(), TI_3Vec(0, 0, 1));
  EXPECT_NEAR(p.GetRefPoint()->z, 0.2f * CtAngioPhantom::kNz, 1e-3);
  auto* elements = dynamic_cast<MPR_GE_Manager*>(w.Window()->GetGEM().get());
  ASSERT_NE(elements, nullptr);
  EXPECT_EQ(elements->GetLandmarkLimit(), 3);
  ASSERT_NE(w.main->GetModeMenu(), nullptr);
  EXPECT_FALSE(w.main->GetModeMenu()->GetEnabled(MPR_Mode_Curve));
  EXPECT_NE(w.main->GetRefPointElement(), nullptr);
  // Nothing to go on with before two landmarks.
  EXPECT_FALSE(w.main->GetApplier()->IsFunctionalityAvailable("ACTION_VA_NEXT_STEP"));
  EXPECT_FALSE(w.vessel->PrepareNextStep());
  EXPECT_EQ(w.P().m_vesselCount, 0);
}

TEST(VAWizard, TwoClickedLandmarksAndTheProceedButtonFindTheTube) {
  CtAngioPhantom phantom;
  const TI_3Vec start = CtAngioPhantom::Axis(CtAngioPhantom::kZ0), end = CtAngioPhantom::Axis(CtAngioPhantom::kZ1);
  Workspace w(phantom.vol.get(), nullptr, 1);
  ASSERT_TRUE(w.Settle());
  ASSERT_NO_FATAL_FAILURE(w.ClickLandmarks({start, end}));
  EXPECT_EQ(w.main->GetNLandmarks(), 2);
  EXPECT_TRUE(w.main->GetApplier()->IsFunctionalityAvailable("ACTION_VA_NEXT_STEP"));
  w.Png(w.Hwnd(), "wizard_landmarks");
  bool stepped = false;
  MessageBoxes boxes;
  w.view.onNextStep = [&] { stepped = w.vessel->PrepareNextStep(); };
  w.Proceed();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return w.view.nextStepPosts > 0; }, 5000));
  EXPECT_EQ(w.view.nextStepPosts, 1);
  ASSERT_TRUE(stepped);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_FALSE(w.vessel->WasCancelled());
  EXPECT_EQ(w.P().m_vesselCount, 1);
  // The clicked points (on the coronal plane through the tube) became the analysis' points.
  EXPECT_NEAR((w.P().m_points[0] - start).Abs(), 0.0f, 1.0f);
  EXPECT_NEAR((w.P().m_points[1] - end).Abs(), 0.0f, 1.0f);
  ASSERT_TRUE(w.P().m_vessels[0]);
  TI_BSpline* line = w.P().m_vessels[0]->GetCenterLine();
  ASSERT_NE(line, nullptr);
  EXPECT_LT(DistanceToTruth(line), 1.0f);
}

// Points the search cannot join or start from, clicked and proceeded by the mouse: no
// contrast-filled vessel between them, one above the volume's top (the coronal plane
// shows the space around the section), or two clicks within a millimetre of each other
// (zoomed in, so that the second click does not grab the first landmark). A message tells
// which, and the definition step stays with its points.
TEST(VAWizard, PointsThatNoVesselJoinsGiveAMessageAndTheStepStays) {
  struct Case {
    const char* what;
    TI_3Vec a, b;
    const char* message;
    float zoom;
  };
  CtAngioPhantom phantom;
  const TI_3Vec start = CtAngioPhantom::Axis(CtAngioPhantom::kZ0), end = CtAngioPhantom::Axis(CtAngioPhantom::kZ1);
  // The middle of the tube lies near the middle of the view.
  const TI_3Vec middle = CtAngioPhantom::Axis(0.5f * (CtAngioPhantom::kZ0 + CtAngioPhantom::kZ1));
  const Case cases[] = {
      {"no_vessel_joins_them", start, TI_3Vec(4.0f, 20.0f, 60.0f), "No vessel was found", 0.9f},
      // A second point in soft tissue: the search ends there through tissue.
      {"ending_in_soft_tissue", start, TI_3Vec(30.0f, 20.0f, 40.0f), "No vessel was found", 0.9f},
      {"above_the_volume", start, TI_3Vec(end.x, end.y, static_cast<float>(CtAngioPhantom::kNz) + 2.0f),
       "outside the volume", 0.9f},
      {"on_one_another", middle, middle + TI_3Vec(0.6f, 0.0f, 0.0f), "on one another", 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w(phantom.vol.get(), nullptr, 1);
    ASSERT_TRUE(w.Settle());
    ASSERT_NO_FATAL_FAILURE(w.ClickLandmarks({c.a, c.b}, c.zoom));
    ASSERT_EQ(w.main->GetNLandmarks(), 2);
    ASSERT_TRUE(w.Settle());
    w.Png(w.Hwnd(), std::string("wizard_points_") + c.what);
    bool stepped = true;
    MessageBoxes boxes;
    w.view.onNextStep = [&] { stepped = w.vessel->PrepareNextStep(); };
    w.Proceed();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return w.view.nextStepPosts > 0; }, 5000));
    EXPECT_FALSE(stepped);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(c.message), std::string::npos) << boxes.Texts()[0];
    EXPECT_FALSE(w.P().m_vessels[0]);
    EXPECT_EQ(w.P().m_step, 1);
    EXPECT_EQ(w.main->GetNLandmarks(), 2);
  }
}

// A long straight tube in a large volume: a search long enough to be cancelled.
std::unique_ptr<TI_VolData> LongTube(TI_Box* box, int n, int depth) {
  auto volume = std::make_unique<TI_VolData>(box);
  volume->Allocate();
  volume->SetRescaleSlope(1.0f);
  volume->SetRescaleIntercept(-1024.0f);
  const float c = static_cast<float>(n) / 2.0f;
  for (int z = 0; z < depth; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
        const bool lumen = dx * dx + dy * dy < 16.0f;
        volume->GetSlices()[z][y * n + x] = static_cast<int16_t>((lumen ? 350 : 40) + 1024 + ((x * 7 + y * 3 + z) % 11) - 5);
      }
  return volume;
}

TEST(VAWizard, CancelInTheProgressDialogKeepsTheDefinitionStep) {
  constexpr int n = 320, depth = 400;
  TI_Box box(n, n, depth);
  std::unique_ptr<TI_VolData> volume = LongTube(&box, n, depth);
  Workspace w(volume.get(), nullptr, 1);
  ASSERT_TRUE(w.Settle());
  ASSERT_NO_FATAL_FAILURE(w.ClickLandmarks({TI_3Vec(n / 2.0f, n / 2.0f, 3.0f), TI_3Vec(n / 2.0f, n / 2.0f, depth - 3.0f)}));
  ASSERT_EQ(w.main->GetNLandmarks(), 2);
  // The dialog's Cancel button, pressed by the mouse as soon as the dialog is up.
  bool clicked = false;
  w.view.onTimer = [&] {
    auto* dialog = dynamic_cast<Dsp_ProgressDialog*>(CWnd::GetActiveWindow());
    if (clicked || !dialog || !dialog->GetSafeHwnd()) return;
    CWnd* cancel = dialog->GetDlgItem(IDCANCEL);
    if (!cancel || !cancel->GetSafeHwnd()) return;
    clicked = true;
    w.Png(dialog->GetSafeHwnd(), "wizard_progress");
    RECT r;
    cancel->GetClientRect(&r);
    kxtest::Click(cancel->GetSafeHwnd(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  };
  w.view.SetTimer(1, 10);
  MessageBoxes boxes;
  const auto begin = std::chrono::steady_clock::now();
  const bool found = w.vessel->PrepareNextStep();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  w.view.KillTimer(1);
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(found) << seconds << " s";
  EXPECT_TRUE(w.vessel->WasCancelled());
  EXPECT_FALSE(w.P().m_vessels[0]);
  EXPECT_TRUE(boxes.Texts().empty());
  // The cancel left no request behind that would cut the views' next pictures short.
  EXPECT_FALSE(TI_Multithread().InterruptRequest(0));
}

}  // namespace

namespace {

// The definition step on a volume: the landmarks clicked, the step change run; the
// analysis' parameters (shared with the next step's group) or null when it failed.
std::shared_ptr<VA_BaseParams> Define(TI_VolData* volume, std::initializer_list<TI_3Vec> points) {
  Workspace w(volume, nullptr, 1);
  if (!w.Settle()) return nullptr;
  w.ClickLandmarks(points);
  if (!w.vessel->PrepareNextStep()) return nullptr;
  return w.vessel->GetVACommonParams();
}

TEST(VAAnalysisStep, MainWindowShowsThePlaneThroughThePointsAndTheKeyPointFollowsADoubleClick) {
  CtAngioPhantom phantom;
  const TI_3Vec start = CtAngioPhantom::Axis(CtAngioPhantom::kZ0), end = CtAngioPhantom::Axis(CtAngioPhantom::kZ1);
  std::shared_ptr<VA_BaseParams> params = Define(phantom.vol.get(), {start, end});
  ASSERT_TRUE(params);
  Workspace w(phantom.vol.get(), params, 2);
  ASSERT_TRUE(w.Settle());
  MPR_Params& p = *w.main->GetMPRParams();
  const TI_3Vec p0 = params->m_points[0], p1 = params->m_points[1];
  // The plane holds the segment and the first axis; the view is centred on its middle.
  TI_3Vec n = p.GetNormal()->Vec();
  n.w = 0.0f;
  EXPECT_NEAR(n.Abs(), 1.0f, 1e-4);
  EXPECT_NEAR(n * (p1 - p0), 0.0f, 1e-3);
  EXPECT_NEAR(n * TI_3Vec(1, 0, 0), 0.0f, 1e-3);
  EXPECT_NEAR((p.GetRefPoint()->Vec() - (p0 + p1) / 2.0f).Abs(), 0.0f, 1e-3);
  EXPECT_NEAR(p.GetNormal()->w, -(n * p.GetRefPoint()->Vec()), 1e-3);
  // Vessel windowing; no reference point to drag; the centre line drawn.
  int centre = 0, width = 0;
  bool inverted = true;
  p.GetWindowing(centre, width, inverted);
  EXPECT_EQ(centre, params->m_intensities[0]);
  EXPECT_EQ(width, 800);
  EXPECT_FALSE(inverted);
  EXPECT_EQ(w.main->GetRefPointElement(), nullptr);
  GE_Container* container = w.Window()->GetGEM()->GetContainer();
  bool drawn = false;
  for (int i = 0; i < container->GetElementsNumber(); ++i)
    drawn = drawn || dynamic_cast<GE_DisplayedSpline*>(container->GetElement(i)) != nullptr;
  EXPECT_TRUE(drawn);
  // The whole segment on screen, the longer way up the window.
  RECT client;
  ::GetClientRect(w.Hwnd(), &client);
  for (const TI_3Vec& q : {p0, p1}) {
    const POINT s = w.OnScreen(q);
    EXPECT_TRUE(s.x > 0 && s.x < client.right && s.y > 0 && s.y < client.bottom) << s.x << " " << s.y;
  }
  EXPECT_GT(std::abs(w.OnScreen(p0).y - w.OnScreen(p1).y), client.bottom / 2);
  // The analysis step offers its own actions.
  EXPECT_TRUE(w.main->GetApplier()->IsFunctionalityAvailable("ACTION_VA_PREVIOUS_STEP"));
  EXPECT_TRUE(w.main->GetApplier()->IsFunctionalityAvailable("ACTION_SEGMENTATION_THRESHOLD"));

  // A double-click on the tube moves the key point (the active section) there.
  TI_BSpline* line = params->GetCurrentVessel()->GetCenterLine();
  for (float z : {20.0f, 45.0f}) {
    const TI_3Vec target = CtAngioPhantom::Axis(z);
    kxtest::DoubleClick(w.Hwnd(), w.OnScreen(target));
    kxtest::PumpMessages();
    float expected = 0.0f;
    line->GetNearestPoint(&target, &expected);
    const float pos = *params->GetActiveSection()->GetFracPos();
    EXPECT_NEAR(pos, expected, 0.02f) << z;
    // It is the MPR windows' sectional position too.
    EXPECT_FLOAT_EQ(static_cast<float>(w.mpr->GetMPRParams()->SectionalPos()), pos) << z;
    EXPECT_NEAR((line->GetValue(pos) - target).Abs(), 0.0f, 1.5f) << z;
  }
  ASSERT_TRUE(w.Settle());
  w.Png(w.Hwnd(), "analysis_main");
}

TEST(VAAnalysisStep, ThreeClicksFindTheBifurcationAndTheViewShowsBothBranches) {
  kxtest::CtAngioBifurcation phantom;
  using B = kxtest::CtAngioBifurcation;
  std::shared_ptr<VA_BaseParams> params = Define(phantom.vol.get(), {B::Start(), B::End(0), B::End(1)});
  ASSERT_TRUE(params);
  EXPECT_EQ(params->m_vesselCount, 2);
  for (int b = 0; b < 2; ++b) {
    ASSERT_TRUE(params->m_vessels[b]) << b;
    TI_BSpline* line = params->m_vessels[b]->GetCenterLine();
    const TI_3Vec a = line->GetValue(0.0f), e = line->GetValue(1.0f);
    EXPECT_LT(std::min((a - B::End(b)).Abs(), (e - B::End(b)).Abs()), 2.0f) << b;
    EXPECT_LT(std::min((a - B::Start()).Abs(), (e - B::Start()).Abs()), 2.0f) << b;
  }
  Workspace w(phantom.vol.get(), params, 2);
  ASSERT_TRUE(w.Settle());
  // The plane through the three points (all in the phantom's y = 16 plane).
  TI_3Vec n = w.main->GetMPRParams()->GetNormal()->Vec();
  n.w = 0.0f;
  EXPECT_NEAR(std::fabs(n.y), 1.0f, 1e-3);
  RECT client;
  ::GetClientRect(w.Hwnd(), &client);
  for (const TI_3Vec& q : {B::Start(), B::End(0), B::End(1)}) {
    const POINT s = w.OnScreen(q);
    EXPECT_TRUE(s.x > 0 && s.x < client.right && s.y > 0 && s.y < client.bottom) << s.x << " " << s.y;
  }
  w.Png(w.Hwnd(), "analysis_bifurcation");
}

}  // namespace

namespace {

TEST(VAMprWindow, ResetsReturnToEachStepsView) {
  CtAngioPhantom phantom;
  const TI_3Vec start = CtAngioPhantom::Axis(CtAngioPhantom::kZ0), end = CtAngioPhantom::Axis(CtAngioPhantom::kZ1);
  {
    // Definition step: a reset of the oblique plane goes back to the axial plane low in
    // the volume, whatever the user turned it to.
    Workspace w(phantom.vol.get(), nullptr, 1);
    ASSERT_TRUE(w.Settle());
    w.main->GUIResetDir(Vol_Orientation_Coronal);
    ASSERT_NE(w.main->GetMPRParams()->GetNormal()->Vec(), TI_3Vec(0, 0, 1));
    w.main->GUIResetOblique();
    MPR_Params& p = *w.main->GetMPRParams();
    EXPECT_EQ(p.GetNormal()->Vec(), TI_3Vec(0, 0, 1));
    EXPECT_EQ(p.GetOrientation()->Vec(), TI_3Vec(1, 0, 0));
    EXPECT_NEAR(p.GetRefPoint()->z, 0.2f * CtAngioPhantom::kNz, 1e-3);
    // A vessel command of another type is not this window's.
    Dsp_Command other(Dsp_FamilyVessel, 5);
    EXPECT_FALSE(w.main->InterpretVACommand(&other));
    Dsp_Command stenosis(Dsp_FamilyVessel, VA_CmdStenosisChanged);
    EXPECT_TRUE(w.main->InterpretVACommand(&stenosis));
  }
  {
    // The reference windows reset with the main window, as in the MPR workspace: an axial
    // window zoomed, panned and windowed returns to its first view.
    Workspace w(phantom.vol.get(), nullptr, 1, true);
    ASSERT_TRUE(w.Settle());
    MPR_Params& a = *w.axial->GetMPRParams();
    ASSERT_EQ(a.GetZoom(), 1.0f);
    int centre0 = 0, width0 = 0;
    bool inverted0 = false;
    a.GetWindowing(centre0, width0, inverted0);
    a.SetZoom(3.0f);
    w.axial->SetWindowing(centre0 + 100, width0 / 2, false);
    w.main->GUIResetOblique();
    EXPECT_EQ(a.GetZoom(), 1.0f);
    // The windowing is the reference window's own reset, not the one it was given.
    int centre = 0, width = 0;
    bool inverted = true;
    a.GetWindowing(centre, width, inverted);
    EXPECT_FALSE(centre == centre0 + 100 && width == width0 / 2);
    w.axial->SetWindowing(centre0 + 100, width0 / 2, false);
    w.axial->ResetWindowing();
    int ownCentre = 0, ownWidth = 0;
    a.GetWindowing(ownCentre, ownWidth, inverted);
    EXPECT_EQ(centre, ownCentre);
    EXPECT_EQ(width, ownWidth);
    ASSERT_TRUE(w.Settle());
    w.Png(w.axial->GetWindow()->GetSafeHwnd(), "definition_axial_after_reset");
  }
  std::shared_ptr<VA_BaseParams> params = Define(phantom.vol.get(), {start, end});
  ASSERT_TRUE(params);
  Workspace w(phantom.vol.get(), params, 2);
  ASSERT_TRUE(w.Settle());
  MPR_Params& p = *w.main->GetMPRParams();
  const TI_3Vec normal = p.GetNormal()->Vec(), ref = p.GetRefPoint()->Vec();
  // A direction button turns the plane and fits the points in it: axial through the
  // middle of the segment, the zoom kept within its limits.
  w.main->GUIResetDir(Vol_Orientation_Axial);
  EXPECT_NEAR(std::fabs(p.GetNormal()->z), 1.0f, 1e-4);
  EXPECT_NEAR((p.GetRefPoint()->Vec() - (params->m_points[0] + params->m_points[1]) / 2.0f).Abs(), 0.0f, 1e-3);
  EXPECT_GE(p.GetZoom(), 0.5f);
  EXPECT_LE(p.GetZoom(), 30.0f);
  // The reset of the analysis step returns to the plane through the points.
  w.main->GUIResetOblique();
  EXPECT_NEAR((p.GetNormal()->Vec() - normal).Abs(), 0.0f, 1e-4);
  EXPECT_NEAR((p.GetRefPoint()->Vec() - ref).Abs(), 0.0f, 1e-3);
  // The key point stays on the vessel: a double-click far from it takes the nearest place.
  kxtest::DoubleClick(w.Hwnd(), w.OnScreen(CtAngioPhantom::Axis(30.0f) + TI_3Vec(12.0f, 0.0f, 0.0f)));
  kxtest::PumpMessages();
  const float pos = *params->GetActiveSection()->GetFracPos();
  EXPECT_GE(pos, 0.0f);
  EXPECT_LE(pos, 1.0f);
}

}  // namespace

namespace {

TEST(VAMprWindow, StenosisModeAddsAndRemovesTheStenosisMarkers) {
  CtAngioPhantom phantom(5.0f, 11, true);
  const TI_3Vec start = CtAngioPhantom::Axis(CtAngioPhantom::kZ0), end = CtAngioPhantom::Axis(CtAngioPhantom::kZ1);
  std::shared_ptr<VA_BaseParams> params = Define(phantom.vol.get(), {start, end});
  ASSERT_TRUE(params);
  Workspace w(phantom.vol.get(), params, 2);
  ASSERT_TRUE(w.Settle());
  GE_Container* container = w.Window()->GetGEM()->GetContainer();
  auto count = [&] {
    int n = 0;
    for (int i = 0; i < container->GetElementsNumber(); ++i)
      n += dynamic_cast<VA_GE_SectionalOnOblique*>(container->GetElement(i)) != nullptr;
    return n;
  };
  // The key point's marker comes with the window.
  ASSERT_NE(w.main->GetMarker(VA_KEY_POINT), nullptr);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(w.main->GetMarker(VA_STENOSIS_BEGIN), nullptr);
  // The stenosis action of the group's applier reaches the window through the tree, also
  // when the tree's last command came from outside the MPR group (as from the graph or the
  // 3D view of the workspace).
  Dsp_Command elsewhere(Dsp_FamilyVessel, VA_CmdStenosisChanged + 99);
  w.vessel->SendUpCommand(&elsewhere, w.vessel.get());
  ASSERT_TRUE(w.vessel->GetApplier()->ApplyFunctionality("ACTION_ADD_STENOSIS"));
  ASSERT_NE(w.main->GetMarker(VA_STENOSIS_BEGIN), nullptr);
  ASSERT_NE(w.main->GetMarker(VA_STENOSIS_END), nullptr);
  EXPECT_EQ(count(), 3);
  // As wide as a sectional view of 20 mm would be (the tree here has none).
  w.mpr->GetMPRParams()->SectionalWidth() = 20.0f;
  w.mpr->GetMPRParams()->SectionalWidth().Invalidate();
  ASSERT_TRUE(w.Settle());
  w.Png(w.Hwnd(), "analysis_stenosis_markers");
  ASSERT_TRUE(w.vessel->GetApplier()->ApplyFunctionality("ACTION_ADD_STENOSIS"));
  EXPECT_EQ(w.main->GetMarker(VA_STENOSIS_BEGIN), nullptr);
  EXPECT_EQ(w.main->GetMarker(VA_STENOSIS_END), nullptr);
  EXPECT_EQ(count(), 1);
  // Switched on twice in a row (a repeated command), still two stenosis markers.
  params->m_stenosisMode = true;
  w.main->UpdateStenosisMode();
  w.main->UpdateStenosisMode();
  EXPECT_EQ(count(), 3);
}

}  // namespace
