// The sectional window of the vessel analysis in an offscreen tree (the view's stand-in,
// the vessel group, its MPR group and the sectional window) on the vessel found on the
// CT-angiography phantom: the section framed around the vessel with its contour,
// diameters and values; a contour corrected with a freehand line drawn by the mouse; the
// threshold moved by a control-drag; the wheel moving the section the other way.
#include <lumentrack/VA_GE_Measure.h>
#include <lumentrack/VA_GrpManager.h>
#include <lumentrack/VA_MPR_GrpManager.h>
#include <lumentrack/VA_SectionalWndManager.h>
#include <reslicer/MPR_SectionalWindow.h>
#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_Managers.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_VolData.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Stage.h>
#include <testsupport/WheelHost.h>
#include <testsupport/WindowDriver.h>
#include <viewgrid/Dsp_Command.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PhantomVessel.h"

namespace {

using vatest::Found;

constexpr int kW = 400, kH = 400;

bool MarkShown(void* flag, RPL_Stage*) {
  *static_cast<char*>(flag) = 1;
  return true;
}

// Area of a closed outline of screen points (shoelace).
double Area(const std::vector<TI_3Vec>& c) {
  double s = 0.0;
  for (size_t i = 0; i < c.size(); ++i) {
    const TI_3Vec& a = c[i];
    const TI_3Vec& b = c[(i + 1) % c.size()];
    s += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return std::fabs(s) / 2.0;
}

// The workspace view's stand-in (it hands the wheel to the window under the cursor).
using Host = kxtest::WheelHost<Dsp_RootManager, Dsp_Window>;

class SectionalTree {
 public:
  explicit SectionalTree(Found& f) {
    if (!view.CreateEx(0, nullptr, "va", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr))
      ADD_FAILURE() << "view window";
    root = std::make_shared<Vol_RootManager>();
    root->SetCWnd(&view);
    view.root = root.get();
    vessel = std::make_shared<VA_GrpManager>();
    std::shared_ptr<VA_BaseParams> p = f.Params();
    p->m_intensities[0] = kxtest::CtAngioPhantom::kLumenHU;
    vessel->SetVACommonParams(p);
    root->AddManager(vessel);
    mpr = std::make_shared<VA_MPR_GrpManager>();
    vessel->AddManager(mpr);
    sectional = std::make_shared<VA_SectionalWndManager>();
    std::string type = "Sectional";
    sectional->SetType(&type);
    sectional->GetLayout()->SetRelativeRect(TI_Rect(0, 0, Dsp_Layout::kSpan, Dsp_Layout::kSpan));
    mpr->AddManager(sectional);
    for (Dsp_Manager* m : {static_cast<Dsp_Manager*>(vessel.get()), static_cast<Dsp_Manager*>(mpr.get())})
      static_cast<Vol_DataStruct*>(m->GetDataStruct(0))->SetVolData(f.phantom.vol.get());
    root->CalculateRect(TI_Rect(0, 0, kW, kH));
    root->Initialize();
  }
  ~SectionalTree() {
    TI_Multithread().StopBackgroundWait(0);
    sectional.reset();
    mpr.reset();
    vessel.reset();
    root.reset();
    view.DestroyWindow();
    TI_Multithread().SetInterruptRequest(false);
  }
  VA_BaseParams& P() { return *vessel->GetVACommonParams(); }
  MPR_Window* Window() { return sectional->GetMPRWindow(); }
  HWND Hwnd() { return sectional->GetWindow()->GetSafeHwnd(); }
  bool Settle() {
    MPR_Window* w = Window();
    if (!w || !kxtest::PumpUntil([&] { return w->GetPipeline(1) != nullptr; }, 5000)) return false;
    char shown = 0;
    w->GetPipeline(1)->GetLastStage()->SetCallback(&MarkShown, &shown);
    w->InvalidateEntirePipeline();
    root->Draw();
    const bool done = kxtest::PumpUntil([&] { return shown != 0; }, 20000);
    kxtest::PumpMessages();
    w->GetPipeline(1)->GetLastStage()->SetCallback(nullptr, nullptr);
    return done;
  }
  TI_3Vec Screen3(const TI_3Vec& p) { return p * Window()->GetPhys2Screen(); }
  POINT OnScreen(const TI_3Vec& p) {
    const TI_3Vec s = Screen3(p);
    const int frame = Window()->GetBorderWidth();
    return POINT{static_cast<LONG>(std::lround(s.x)) + frame, static_cast<LONG>(std::lround(s.y)) + frame};
  }
  std::vector<TI_3Vec> ScreenContour() {
    std::vector<TI_3Vec> out;
    for (const TI_3Vec& q : *P().GetActiveSection()->GetContour()) out.push_back(Screen3(q));
    return out;
  }
  std::string Png(const std::string& name) { return kxtest::SaveWindowPng(Hwnd(), KX_TEST_OUTPUT_DIR, "lumentrack_" + name); }

  Host view;
  std::shared_ptr<Vol_RootManager> root;
  std::shared_ptr<VA_GrpManager> vessel;
  std::shared_ptr<VA_MPR_GrpManager> mpr;
  std::shared_ptr<VA_SectionalWndManager> sectional;
};

TEST(VASectionalWindow, FramesTheSectionWithItsMeasurements) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  SectionalTree t(f);
  ASSERT_TRUE(t.Settle());
  t.Png("sectional");
  // The largest diameter spans 1/1.2 of the window's smaller side.
  std::shared_ptr<MPR_Params> mp = t.sectional->GetMPRParams();
  const float mmpp = mp->GetZoom1MMPP() / mp->GetZoom();
  EXPECT_NEAR(f.vessel->GetMaxDiameter() / mmpp, static_cast<float>(kW) / 1.2f, 2.0f);
  // The window shows the active section: its contour lies in the window's plane, around
  // the view centre.
  std::vector<TI_3Vec> c = t.ScreenContour();
  ASSERT_GE(c.size(), 8u);
  TI_3Vec mean;
  for (const TI_3Vec& q : c) mean = mean + q;
  mean = mean * (1.0f / static_cast<float>(c.size()));
  EXPECT_NEAR(mean.x, kW / 2.0f, 40.0f);
  EXPECT_NEAR(mean.y, kH / 2.0f, 40.0f);
  for (const TI_3Vec& q : c) EXPECT_NEAR(q.z, c.front().z, 1.0f);
  // The windowing centres on the vessel's contrast.
  EXPECT_EQ(mp->GetWindowCentre(), kxtest::CtAngioPhantom::kLumenHU);
  EXPECT_EQ(mp->GetWindowWidth(), 800);
}

TEST(VASectionalWindow, FreehandLineByTheMouseCorrectsTheContour) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  SectionalTree t(f);
  ASSERT_TRUE(t.Settle());
  // The modes menu offers the correction; choosing it puts the window's elements into
  // drawing freehand lines.
  GE_MultiChoiceMenu* modes = t.sectional->GetModeMenu();
  ASSERT_NE(modes, nullptr);
  ASSERT_NE(modes->GetText(kVA_ModeCorrectContour), nullptr);
  EXPECT_STREQ(modes->GetText(kVA_ModeCorrectContour), "Correct contour");
  EXPECT_EQ(modes->GetNStates(), 8);
  modes->SetState(kVA_ModeCorrectContour);
  modes->FireCallback();
  EXPECT_EQ(t.sectional->GetMode(), kVA_ModeCorrectContour);
  EXPECT_EQ(t.Window()->GetGEM()->GetMode(), GE_MODE_FREEHAND);
  VA_CrossSection& s = *t.P().GetActiveSection();
  const std::vector<TI_3Vec> contour = *s.GetContour();
  const double before = Area(t.ScreenContour());
  const float areaBefore = s.GetValue(VA_AREA);
  // A line from one contour point to the one a quarter further, bowed in towards the
  // centre: it cuts a slice off the lumen. It starts an eighth round the contour, away
  // from the curved plane's trace, which runs across the centre and takes a press on it.
  TI_3Vec centre;
  for (const TI_3Vec& q : contour) centre = centre + q;
  centre = centre * (1.0f / static_cast<float>(contour.size()));
  const TI_3Vec a = contour[contour.size() / 8], b = contour[contour.size() * 3 / 8];
  std::vector<POINT> line;
  for (int i = 0; i <= 12; ++i) {
    const float u = static_cast<float>(i) / 12.0f;
    const float bow = 0.5f * std::sin(3.14159265f * u);
    const TI_3Vec onChord = a * (1.0f - u) + b * u;
    line.push_back(t.OnScreen(onChord * (1.0f - bow) + centre * bow));
  }
  kxtest::MouseMove(t.Hwnd(), line.front());
  kxtest::MousePress(t.Hwnd(), line.front());
  for (const POINT& p : line) kxtest::MouseMove(t.Hwnd(), p);
  kxtest::MouseRelease(t.Hwnd(), line.back());
  kxtest::PumpMessages();
  EXPECT_TRUE(s.HasManualCorrection());
  const double after = Area(t.ScreenContour());
  EXPECT_LT(after, before * 0.97);
  EXPECT_LT(s.GetValue(VA_AREA), areaBefore);
  // The line was used and deleted: no freehand line is left in the window.
  GE_Container* elements = t.Window()->GetGEM()->GetContainer();
  for (int i = 0; i < elements->GetElementsNumber(); ++i) EXPECT_NE(elements->GetElement(i)->GetType(), GE_MODE_FREEHAND);
  ASSERT_TRUE(t.Settle());
  t.Png("sectional_corrected");
  // A reset keeps the correction mode.
  t.sectional->GUIReset();
  EXPECT_EQ(t.sectional->GetMode(), kVA_ModeCorrectContour);
}

TEST(VASectionalWindow, ControlDragMovesTheThresholdAndTheWheelTheSection) {
  Found& f = Found::Get();
  ASSERT_TRUE(f.vessel);
  SectionalTree t(f);
  ASSERT_TRUE(t.Settle());
  // The wheel moves the section against the MPR workspace's direction.
  const float pos = t.P().m_sharedPos;
  kxtest::Wheel(t.Hwnd(), POINT{kW / 2, kH / 2}, 120);
  kxtest::PumpMessages();
  EXPECT_NEAR(static_cast<float>(t.P().m_sharedPos), pos - 0.012f, 1e-4f);
  t.sectional->SetMode(MPR_Mode_Neutral);
  const float threshold = f.vessel->GetThreshold();
  const double before = Area(t.ScreenContour());
  const POINT start{150, 100};
  kxtest::MouseMove(t.Hwnd(), start, Qt::ControlModifier);
  kxtest::MousePress(t.Hwnd(), start, Qt::LeftButton, Qt::ControlModifier);
  for (int y : {120, 200}) kxtest::MouseMove(t.Hwnd(), POINT{150, y}, Qt::ControlModifier);
  kxtest::PumpMessages();
  ASSERT_TRUE(t.Settle());
  // During the drag the shown section follows the threshold, while the whole vessel's
  // mask and curves wait for the release.
  EXPECT_TRUE(f.vessel->IsThresholdPreview());
  EXPECT_NE(f.vessel->GetSegmentationID(), f.vessel->GetThresholdID());
  const double dragged = Area(t.ScreenContour());
  EXPECT_GT(dragged, before);
  kxtest::MouseRelease(t.Hwnd(), POINT{150, 200}, Qt::LeftButton, Qt::ControlModifier);
  kxtest::PumpMessages();
  // 100 pixels down: 0.1 more; after the release the whole vessel is measured again.
  EXPECT_NEAR(f.vessel->GetThreshold(), threshold + 0.1f, 0.011f);
  EXPECT_FALSE(f.vessel->IsThresholdPreview());
  EXPECT_EQ(f.vessel->GetSegmentationID(), f.vessel->GetThresholdID());
  EXPECT_GT(Area(t.ScreenContour()), before);
  // The section's value now comes from the curves, close to what the drag showed.
  EXPECT_NEAR(Area(t.ScreenContour()), dragged, 0.05 * dragged);
  ASSERT_TRUE(t.Settle());
  t.Png("sectional_threshold");
  f.vessel->SetThreshold(threshold);
}

}  // namespace
