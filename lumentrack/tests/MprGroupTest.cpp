// The MPR group of the vessel workspace and the appliers of its windows: the curve is the
// current vessel's centre line (an empty one before the vessels exist), the sectional
// position is the analysis' shared position, the wizard's step actions, the threshold in
// hundredths, the panoramic rotation in degrees and the switch between two branches.
#include <lumentrack/VA_GrpManager.h>
#include <lumentrack/VA_MPR_Appliers.h>
#include <lumentrack/VA_MPR_GrpManager.h>

#include <raycaster/Vol_DataStruct.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_ShortestPath.h>
#include <rastercore/TI_VolData.h>

#include <testsupport/HeldPass.h>
#include <testsupport/NoInterruptLeft.h>
#include <testsupport/WindowDriver.h>
#include <user/controls.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A vessel on a straight centre line from (x, 0, 0) up the third axis.
std::shared_ptr<VA_Vessel> Straight(float x, float junction, TI_Box* box) {
  const float pts[] = {x, 0, 0, x, 0, 10, x, 0, 20, x, 0, 30, x, 0, 40};
  TI_Vessel record(box);
  record.Init(new TI_BSpline(pts, 5), nullptr, 10.0f, junction);
  return std::make_shared<VA_Vessel>(&record);
}

// The vessel group over the workspace's MPR group; the MPR window managers hang below it
// without windows (their appliers and parameters are what is tested here).
struct Tree {
  Tree() : box(40, 40, 60) {
    volume = std::make_unique<TI_VolData>(&box);
    vessel->AddManager(mpr);
    Vol_DataStruct data;
    data.SetVolData(volume.get());
    mpr->SetDataStruct(0, &data);
    vessel->SetDataStruct(0, &data);
  }
  VA_BaseParams& P() { return *vessel->GetVACommonParams(); }
  // Vessels as a search would have left them: n of them, the current one first.
  void Analyse(int n) {
    P().m_vessels[0] = Straight(10.0f, n > 1 ? 0.5f : 0.0f, &box);
    if (n > 1) P().m_vessels[1] = Straight(30.0f, 0.5f, &box);
    P().m_vesselCount = n;
    P().m_step = 2;
  }
  // A window manager below the MPR group sharing its parameters, as after its set-up.
  template <class M>
  std::shared_ptr<M> Window(std::shared_ptr<M> m) {
    mpr->AddManager(m);
    *m->GetMPRParams() = *mpr->GetMPRParams();
    return m;
  }

  TI_Box box;
  std::unique_ptr<TI_VolData> volume;
  std::shared_ptr<VA_GrpManager> vessel = std::make_shared<VA_GrpManager>();
  std::shared_ptr<VA_MPR_GrpManager> mpr = std::make_shared<VA_MPR_GrpManager>();
};

TEST(VAMprGroup, DefinitionStepHasAnEmptyCentreLineAndTheSharedPosition) {
  Tree t;
  EXPECT_EQ(t.mpr->GetVACommonParams(), t.vessel->GetVACommonParams());
  EXPECT_EQ(VA_CommonParamsOf(t.mpr.get()), t.vessel->GetVACommonParams());
  t.mpr->Initialize();
  MPR_Params& p = *t.mpr->GetMPRParams();
  ASSERT_NE(dynamic_cast<TI_BSpline*>(p.GetCurve().get()), nullptr);
  EXPECT_TRUE(p.GetCurve()->IsEmpty());
  // Reference point at the volume's centre, slab of one slice, axial plane.
  EXPECT_NEAR((p.GetRefPoint()->Vec() - t.box.GetCenter()).Abs(), 0.0f, 1e-4);
  EXPECT_FLOAT_EQ(p.GetThickness(), t.volume->GetThickness());
  EXPECT_EQ(p.GetNormal()->Vec(), TI_3Vec(0, 0, 1));
  // The MPR section and the analysis' active section are one position.
  EXPECT_EQ(&p.SectionalPos(), &t.P().m_sharedPos);
  t.P().GetActiveSection()->SetFracPos(0.25f);
  EXPECT_FLOAT_EQ(static_cast<float>(p.SectionalPos()), 0.25f);
  p.SectionalPos() = 0.75f;
  EXPECT_FLOAT_EQ(*t.P().GetActiveSection()->GetFracPos(), 0.75f);
}

TEST(VAMprGroup, AnalysisStepCurveIsACopyOfTheCurrentCentreLine) {
  for (int current : {0, 1}) {
    Tree t;
    t.Analyse(2);
    t.P().m_currentVessel = current;
    const unsigned stamp = t.P().m_changeID.GetID();
    t.mpr->Initialize();
    MPR_Params& p = *t.mpr->GetMPRParams();
    TI_BSpline* line = t.P().GetCurrentVessel()->GetCenterLine();
    ASSERT_TRUE(p.GetCurve());
    // A copy, not the vessel's own line.
    EXPECT_NE(p.GetCurve().get(), line);
    for (float u : {0.0f, 0.3f, 1.0f}) EXPECT_NEAR((p.GetCurve()->GetValue(u) - line->GetValue(u)).Abs(), 0.0f, 1e-4);
    EXPECT_NE(t.P().m_changeID.GetID(), stamp);
  }
  // Vessels counted but none current: no curve at all.
  Tree t;
  t.P().m_vesselCount = 1;
  t.P().m_step = 2;
  t.mpr->Initialize();
  EXPECT_FALSE(t.mpr->GetMPRParams()->GetCurve());
}

TEST(VAMprApplier, StepActionsAndLabel) {
  Tree t;
  t.mpr->Initialize();
  auto main = t.Window(std::make_shared<MPR_WndManager>("Main"));
  VA_MPR_Applier a(main.get());
  std::string label;
  struct Case {
    int landmarks;
    bool next;
  };
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}}) {
    main->GetMPRParams()->SetLandmarkCount(c.landmarks);
    EXPECT_EQ(a.IsFunctionalityAvailable("ACTION_VA_NEXT_STEP"), c.next) << c.landmarks;
  }
  EXPECT_FALSE(a.IsFunctionalityAvailable("ACTION_VA_PREVIOUS_STEP"));
  EXPECT_TRUE(a.IsFunctionalityAvailable("TEXT_CURRENT_STEP"));
  ASSERT_TRUE(a.GetStringValue("TEXT_CURRENT_STEP", label));
  EXPECT_EQ(label, "D\xE9" "finition");  // Latin-9, as every text of the windows
  // Exact names only.
  EXPECT_FALSE(a.IsFunctionalityAvailable("action_va_next_step"));
  EXPECT_FALSE(a.GetStringValue("TEXT_CURRENT_STEP ", label));

  t.P().m_step = 2;
  EXPECT_FALSE(a.IsFunctionalityAvailable("ACTION_VA_NEXT_STEP"));
  EXPECT_TRUE(a.IsFunctionalityAvailable("ACTION_VA_PREVIOUS_STEP"));
  ASSERT_TRUE(a.GetStringValue("TEXT_CURRENT_STEP", label));
  EXPECT_EQ(label, "Analyse");
  t.P().m_step = 3;
  EXPECT_FALSE(a.GetStringValue("TEXT_CURRENT_STEP", label));
  // The MPR window's own actions are still answered.
  EXPECT_TRUE(a.IsFunctionalityAvailable("ACTION_THICKNESS"));
}

TEST(VAMprApplier, ThresholdInHundredthsInTheAnalysisStep) {
  Tree t;
  t.mpr->Initialize();
  auto main = t.Window(std::make_shared<MPR_WndManager>("Main"));
  VA_MPR_Applier a(main.get());
  int v = -1;
  // Definition step: unavailable, and the MPR applier knows no such value.
  EXPECT_FALSE(a.IsFunctionalityAvailable("ACTION_SEGMENTATION_THRESHOLD"));
  EXPECT_FALSE(a.GetIntValue("ACTION_SEGMENTATION_THRESHOLD", v));
  EXPECT_FALSE(a.SetIntValue("ACTION_SEGMENTATION_THRESHOLD", 40));

  t.Analyse(1);
  EXPECT_TRUE(a.IsFunctionalityAvailable("ACTION_SEGMENTATION_THRESHOLD"));
  ASSERT_TRUE(a.GetIntValue("ACTION_SEGMENTATION_THRESHOLD", v));
  EXPECT_EQ(v, 30);
  VA_Vessel& vessel = *t.P().GetCurrentVessel();
  const unsigned stamp = vessel.GetThresholdID();
  ASSERT_TRUE(a.SetIntValue("ACTION_SEGMENTATION_THRESHOLD", 45));
  EXPECT_FLOAT_EQ(vessel.GetThreshold(), 0.45f);
  EXPECT_NE(vessel.GetThresholdID(), stamp);
  // Every slider position reads back as written.
  for (int w = 0; w <= 100; ++w) {
    ASSERT_TRUE(a.SetIntValue("ACTION_SEGMENTATION_THRESHOLD", w));
    ASSERT_TRUE(a.GetIntValue("ACTION_SEGMENTATION_THRESHOLD", v));
    EXPECT_EQ(v, w);
  }
  // The thickness stays the MPR applier's.
  ASSERT_TRUE(a.GetIntValue("ACTION_THICKNESS", v));
  EXPECT_EQ(v, static_cast<int>(main->GetThickness() * 1000.0f + 0.5f));
}

// The toolbar's threshold slider lies outside the image windows, whose input handlers stop
// the background passes: its value stops a full pass that draws from the vessel before it
// changes the vessel's threshold (under ThreadSanitizer the change raced with the drawing).
TEST(VAMprApplier, TheThresholdWaitsForThePictureBeingDrawn) {
  kxtest::NoInterruptLeft clearedLast;
  Tree t;
  t.mpr->Initialize();
  auto main = t.Window(std::make_shared<MPR_WndManager>("Main"));
  VA_MPR_Applier a(main.get());
  t.Analyse(1);
  const VA_Vessel* vessel = t.P().GetCurrentVessel().get();
  kxtest::HeldPass drawing([vessel] { return std::to_string(vessel->GetThreshold()); });
  ASSERT_TRUE(drawing.Start()) << "no background pass";
  ASSERT_TRUE(a.SetIntValue("ACTION_SEGMENTATION_THRESHOLD", 45));
  drawing.End();  // a pass still running (the value not waited for) ends here
  EXPECT_FALSE(drawing.ChangedWhileDrawn()) << "the threshold changed under the background drawing";
  EXPECT_FLOAT_EQ(vessel->GetThreshold(), 0.45f);
}

// The toolbar's threshold slider by the real mouse: a trackbar whose scroll notifications
// reach the applier as the workspace frame passes them on (posted, the slider's position
// read when the message is served). While the thumb is dragged only the shown sections
// measure (the vessel is in its preview); the release's notifications end the preview, so
// that the whole vessel measures once at the final threshold. A key step measures the whole
// vessel at once.
struct SliderHost {
  static constexpr UINT kSliderMoved = WM_APP + 1;
  VA_MPR_Applier* applier = nullptr;
  HWND slider = nullptr;
  std::vector<bool> previews;  // the vessel's preview after each value served
  VA_Vessel* vessel = nullptr;
  static SliderHost*& Current() {
    static SliderHost* host = nullptr;
    return host;
  }
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    SliderHost* host = Current();
    if (host && msg == WM_HSCROLL) {
      ::PostMessageA(hwnd, kSliderMoved, 0, lParam);
      return 0;
    }
    if (host && msg == kSliderMoved) {
      const int position = static_cast<int>(::SendMessageA(host->slider, TBM_GETPOS, 0, 0));
      host->applier->SetIntValue("ACTION_SEGMENTATION_THRESHOLD", position);
      host->previews.push_back(host->vessel->IsThresholdPreview());
      return 0;
    }
    return ::DefWindowProcA(hwnd, msg, wParam, lParam);
  }
};

TEST(VAMprApplier, ThresholdSliderMeasuresTheShownSectionsWhileDraggedAndTheVesselOnRelease) {
  Tree t;
  t.mpr->Initialize();
  auto main = t.Window(std::make_shared<MPR_WndManager>("Main"));
  VA_MPR_Applier a(main.get());
  t.Analyse(1);
  SliderHost host;
  host.applier = &a;
  host.vessel = t.P().GetCurrentVessel().get();
  SliderHost::Current() = &host;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = SliderHost::Proc;
  wc.lpszClassName = "KxThresholdSliderHost";
  ::RegisterClassExA(&wc);
  HWND parent = ::CreateWindowExA(0, wc.lpszClassName, "Threshold", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300,
                                  80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  host.slider = ::CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 260, 32,
                                  parent, reinterpret_cast<HMENU>(13100), nullptr, nullptr);
  ASSERT_NE(host.slider, nullptr);
  ::SendMessageA(host.slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  ::SendMessageA(host.slider, TBM_SETPOS, TRUE, 30);
  kxtest::PumpMessages();

  RECT thumb{}, channel{};
  ::SendMessageA(host.slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  ::SendMessageA(host.slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const int y = (thumb.top + thumb.bottom) / 2, x = (thumb.left + thumb.right) / 2;
  kxtest::MousePress(host.slider, POINT{x, y});
  kxtest::PumpMessages();
  for (int step = 1; step <= 4; ++step) {
    kxtest::MouseMove(host.slider, POINT{x + (channel.right - x) * step / 8, y});
    kxtest::PumpMessages();
  }
  ASSERT_FALSE(host.previews.empty()) << "the drag reached no value";
  for (bool p : host.previews) EXPECT_TRUE(p) << "the whole vessel measured during the drag";
  const float dragged = host.vessel->GetThreshold();
  EXPECT_GT(dragged, 0.30f);
  EXPECT_TRUE(host.vessel->IsThresholdPreview());
  host.previews.clear();
  kxtest::MouseRelease(host.slider, POINT{x + (channel.right - x) / 2, y});
  kxtest::PumpMessages();
  ASSERT_FALSE(host.previews.empty()) << "the release reached no value";
  EXPECT_FALSE(host.previews.back()) << "the release left the vessel in its preview";
  EXPECT_FALSE(host.vessel->IsThresholdPreview());
  EXPECT_FLOAT_EQ(host.vessel->GetThreshold(),
                  static_cast<float>(::SendMessageA(host.slider, TBM_GETPOS, 0, 0)) / 100.0f);
  kxtest::SaveWindowPng(parent, KX_TEST_OUTPUT_DIR, "lumentrack_threshold_slider");

  // A key step: the whole vessel at once.
  host.previews.clear();
  ::SetFocus(host.slider);
  kxtest::KeyClick(host.slider, Qt::Key_Right);
  kxtest::PumpMessages();
  ASSERT_FALSE(host.previews.empty());
  for (bool p : host.previews) EXPECT_FALSE(p);

  // A click on the channel beside the thumb pages the slider (the slider holds the mouse
  // while the button is down): its release measures the whole vessel, at the new value.
  host.previews.clear();
  ::SendMessageA(host.slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const POINT page{(thumb.right + channel.right) / 2, y};
  const LRESULT before = ::SendMessageA(host.slider, TBM_GETPOS, 0, 0);
  kxtest::MousePress(host.slider, page);
  kxtest::PumpMessages();
  kxtest::MouseRelease(host.slider, page);
  kxtest::PumpMessages();
  EXPECT_GT(::SendMessageA(host.slider, TBM_GETPOS, 0, 0), before) << "the click did not page the slider";
  ASSERT_FALSE(host.previews.empty()) << "the page step reached no value";
  EXPECT_FALSE(host.previews.back()) << "the release left the vessel in its preview";
  EXPECT_FALSE(host.vessel->IsThresholdPreview());
  EXPECT_FLOAT_EQ(host.vessel->GetThreshold(),
                  static_cast<float>(::SendMessageA(host.slider, TBM_GETPOS, 0, 0)) / 100.0f);
  SliderHost::Current() = nullptr;
  ::DestroyWindow(parent);
}

TEST(VACurveApplier, PanoramicRotationInDegreesOnBothCurves) {
  Tree t;
  t.Analyse(1);
  t.mpr->Initialize();
  auto curve = t.Window(std::make_shared<MPR_CurveWndManager>());
  VA_CurveApplier a(curve.get());
  TI_BSpline* line = t.P().GetCurrentVessel()->GetCenterLine();
  auto* shown = dynamic_cast<TI_BSpline*>(curve->GetMPRParams()->GetCurve().get());
  ASSERT_NE(shown, nullptr);
  line->SetAngle(0.5f);
  int v = -1;
  ASSERT_TRUE(a.GetIntValue("ACTION_PANORAMIC_ROTATE", v));
  EXPECT_EQ(v, 28);
  ASSERT_TRUE(a.SetIntValue("ACTION_PANORAMIC_ROTATE", 90));
  EXPECT_FLOAT_EQ(line->GetAngle(), 1.5707964f);
  EXPECT_FLOAT_EQ(shown->GetAngle(), 1.5707964f);
  // No other value is offered in this window, not even the slab thickness.
  EXPECT_FALSE(a.GetIntValue("ACTION_THICKNESS", v));
  EXPECT_FALSE(a.SetIntValue("ACTION_THICKNESS", 2000));
  EXPECT_TRUE(a.IsFunctionalityAvailable("ACTION_PANORAMIC_ROTATE"));
  EXPECT_TRUE(a.IsFunctionalityAvailable("ACTION_ROTATION_Y"));
  EXPECT_FALSE(a.IsFunctionalityAvailable("ACTION_FIT_TO_CURVE"));
  EXPECT_FALSE(a.IsFunctionalityAvailable("ACTION_FIT_ALL"));
  EXPECT_FALSE(a.ApplyFunctionality("ACTION_FIT_ALL"));
}

// A curve window that records being told of the branch change.
class BranchWindow : public MPR_CurveWndManager, public VA_BranchView {
 public:
  void UpdateBranch() override { ++updates; }
  int updates = 0;
};

TEST(VACurveApplier, SwitchBetweenTheTwoBranches) {
  {
    Tree t;
    t.Analyse(1);
    t.mpr->Initialize();
    auto curve = t.Window(std::make_shared<BranchWindow>());
    VA_CurveApplier a(curve.get());
    EXPECT_FALSE(a.IsFunctionalityAvailable("ACTION_SWITCH_ILIAC"));
    EXPECT_FALSE(a.ApplyFunctionality("ACTION_SWITCH_ILIAC"));
    EXPECT_EQ(t.P().m_currentVessel, 0);
    EXPECT_EQ(curve->updates, 0);
  }
  Tree t;
  t.Analyse(2);
  t.mpr->Initialize();
  auto curve = t.Window(std::make_shared<BranchWindow>());
  auto main = t.Window(std::make_shared<MPR_WndManager>("Main"));
  VA_CurveApplier a(curve.get());
  ASSERT_TRUE(a.IsFunctionalityAvailable("ACTION_SWITCH_ILIAC"));
  const std::shared_ptr<TI_ISpline> shared = t.mpr->GetMPRParams()->GetCurve();
  const unsigned stamp = shared->GetID();
  ASSERT_TRUE(a.ApplyFunctionality("ACTION_SWITCH_ILIAC"));
  EXPECT_EQ(t.P().m_currentVessel, 1);
  EXPECT_EQ(curve->updates, 1);
  // The group's one curve object now runs along the other branch, in every window.
  EXPECT_EQ(main->GetMPRParams()->GetCurve(), shared);
  EXPECT_NEAR(shared->GetValue(0.5f).x, 30.0f, 1e-3);
  EXPECT_NE(shared->GetID(), stamp);
  ASSERT_TRUE(a.ApplyFunctionality("ACTION_SWITCH_ILIAC"));
  EXPECT_EQ(t.P().m_currentVessel, 0);
  EXPECT_NEAR(shared->GetValue(0.5f).x, 10.0f, 1e-3);
  EXPECT_FALSE(a.ApplyFunctionality("ACTION_NO_SUCH"));
}

TEST(VASectionalApplier, ToolsOfTheSectionalWindow) {
  Tree t;
  t.mpr->Initialize();
  auto sectional = t.Window(std::make_shared<MPR_SectionalWndManager>());
  VA_SectionalApplier a(sectional.get());
  struct Case {
    const char* name;
    int mode;
  };
  const Case cases[] = {{"ACTION_DISTANCE", 1}, {"ACTION_ARROW", 2},     {"ACTION_TEXT", 3},
                        {"ACTION_HU_VALUE", 7}, {"ACTION_SCROLL", 10},   {"ACTION_ZOOM", 8},
                        {"ACTION_NEUTRAL", 0},  {"ACTION_WINDOWING", 16}, {"ACTION_CORRECT_CONTOUR", 200}};
  for (const Case& c : cases) {
    int mode = -1;
    EXPECT_TRUE(a.GetMainVAMode(mode, c.name)) << c.name;
    EXPECT_EQ(mode, c.mode) << c.name;
  }
  int mode = -1;
  EXPECT_FALSE(a.GetMainVAMode(mode, "ACTION_PAN"));
  EXPECT_EQ(mode, 0);
  std::string name;
  ASSERT_TRUE(a.GetMainStrMode(name, VA_Mode_CorrectContour));
  EXPECT_EQ(name, "ACTION_CORRECT_CONTOUR");
  ASSERT_TRUE(a.GetMainStrMode(name, MPR_Mode_Distance));
  EXPECT_EQ(name, "ACTION_DISTANCE");
  EXPECT_TRUE(a.IsFunctionalityAvailable("ACTION_CORRECT_CONTOUR"));
  // Without a window the contour correction cannot be active.
  EXPECT_FALSE(a.IsModeActive("ACTION_CORRECT_CONTOUR"));
}

}  // namespace
