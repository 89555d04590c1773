// The vessel analysis in the running workspace: the CT-angiography phantoms written as
// DICOM series and handed over as the viewer does, the layout "VA_Root" chosen from the
// menu, landmarks clicked on the main MPR window, the wizard panel's proceed button
// turning the workspace to the analysis step, the key section dragged on the panorama,
// the toolbar's previous-step button going back to the definition step with the points
// kept, and its next-step button going on again.
#include <wsbridge/Ext_Interface.h>
#include <wsbridge/Ext_OXU_Frame.h>
#include <wsbridge/Ext_OXU_View.h>

#include "ShownMenu.h"
#include "WorkspaceSite.h"

#include <advworkspace/OXU_ManagerTreeFactory.h>
#include <artpack/RC_ButtonDesc.h>
#include <artpack/RC_Library.h>
#include <foundation/AppColorsSystem.h>
#include <foundation/GParameterSet.h>
#include <lumentrack/VA_CurveWndManager.h>
#include <lumentrack/VA_DDD_GrpManager.h>
#include <lumentrack/VA_GE_CrossReference.h>
#include <lumentrack/VA_GE_Graph.h>
#include <lumentrack/VA_GE_Measure.h>
#include <lumentrack/VA_GE_SectionalOnOblique.h>
#include <lumentrack/VA_GraphWndManager.h>
#include <lumentrack/VA_GrpManager.h>
#include <lumentrack/VA_Vessel.h>
#include <lumentrack/VA_MPR_WndManager.h>
#include <lumentrack/VA_Wiz_WndManager.h>
#include <raycaster/Vol_Params.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Multithread.h>
#include <reslicer/MPR_GE.h>
#include <shapekit/GE_Controls.h>
#include <reslicer/MPR_Window.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Stage.h>
#include <testsupport/CtAngioPhantom.h>
#include <testsupport/CtSeries.h>
#include <testsupport/ObliqueAngioPhantom.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <viewgrid/Dsp_Interaction.h>
#include <viewgrid/Dsp_InteractionSpread.h>
#include <viewgrid/Dsp_MenuFactory.h>
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_WndManager.h>
#include <rastercore/TI_Raster.h>
#include <widgetkit/ZRMFC_MenuXP.h>
#include <widgetkit/ZRMFC_ToolbarTypes.h>
#include <widgetkit/ZRMFC_VARNButton.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <win32/cnumbers.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using kxtest::CtAngioBifurcation;
using kxtest::CtAngioPhantom;

// A phantom volume as one DICOM file per slice, with air in the first voxel of each, as
// outside every body: a slice of soft tissue alone has so narrow a range that the viewer
// keeps it in 8 bits, which no volume takes.
std::vector<std::string> WriteVolume(const std::string& folder, TI_VolData& volume, int nx, int ny, int nz) {
  std::vector<kxtest::CtSliceGeometry> slices = kxtest::CtAngioSlices(volume, nx, ny, nz);
  for (kxtest::CtSliceGeometry& g : slices) g.pixels[0] = 24;
  return kxtest::WriteCtSeries(folder, slices, "1.2.826.0.1.3680043.9.7433.60", "va");
}

bool MarkShown(void* flag, RPL_Stage*) {
  *static_cast<char*>(flag) = 1;
  return true;
}

class VesselWorkspace : public wstest::Workspace {
 protected:
  void SetUp() override {
    wstest::Workspace::SetUp();
    site.Write("config/OxuLayouts.xml", kxtest::TempDir::Read(OXU_BuiltInLayouts().File()));
  }
  void TearDown() override {
    TI_Multithread().StopBackgroundWait(0);
    if (entry) entry->Close();
    kxtest::PumpMessages();
    wstest::Workspace::TearDown();
    TI_Multithread().SetInterruptRequest(false);
  }
  // The workspace on the series, turned to the vessel analysis by its menu command.
  void OpenVesselAnalysis(wstest::ViewerSeries& series) {
    ASSERT_TRUE(Open(series)) << (View() ? View()->GetLayoutError() : std::string("no view"));
    entry->getWnd()->SendMessage(WM_COMMAND, 32796, 0);
    ASSERT_EQ(View()->GetLayoutName(), "VA_Root") << View()->GetLayoutError();
    ASSERT_EQ(View()->GetMode(), OXU_MODE_VA);
  }
  std::shared_ptr<Dsp_RootManager> Root() { return View()->GetRootManager(); }
  template <class T>
  T* Seek(const char* type) {
    std::string name = type;
    return Root() ? dynamic_cast<T*>(Root()->SeekSubManagerByType(&name)) : nullptr;
  }
  VA_GrpManager* Vessel() { return Seek<VA_GrpManager>("VA_Grp"); }
  VA_MPR_WndManager* Main() { return Seek<VA_MPR_WndManager>("Main"); }
  HWND MainHwnd() { return Main()->GetWindow()->GetSafeHwnd(); }
  // Draws the tree and waits for the main window's full picture.
  bool Settle() {
    MPR_Window* w = Main() ? Main()->GetMPRWindow() : nullptr;
    if (!w) return false;
    if (!kxtest::PumpUntil([&] { return w->GetPipeline(1) != nullptr; }, 5000)) return false;
    char shown = 0;
    w->GetPipeline(1)->GetLastStage()->SetCallback(&MarkShown, &shown);
    w->InvalidateEntirePipeline();
    Root()->Draw();
    const bool done = kxtest::PumpUntil([&] { return shown != 0; }, 20000);
    kxtest::PumpMessages();
    w->GetPipeline(1)->GetLastStage()->SetCallback(nullptr, nullptr);
    return done;
  }
  POINT OnScreen(const TI_3Vec& p) {
    MPR_Window* w = Main()->GetMPRWindow();
    const TI_3Vec s = p * w->GetPhys2Screen();
    const int frame = w->GetBorderWidth();
    return POINT{static_cast<LONG>(std::lround(s.x)) + frame, static_cast<LONG>(std::lround(s.y)) + frame};
  }
  // The landmarks clicked on the main window turned to the coronal plane through the
  // vessel (the definition step starts on an axial plane, across it).
  void ClickLandmarks(std::initializer_list<TI_3Vec> points) {
    Main()->GUIResetDir(Vol_Orientation_Coronal);
    Main()->GetMPRParams()->SetZoom(0.9f);
    ASSERT_TRUE(Settle());
    for (const TI_3Vec& p : points) {
      const POINT s = OnScreen(p);
      kxtest::MouseMove(MainHwnd(), s);
      kxtest::Click(MainHwnd(), s);
      kxtest::PumpMessages();
    }
  }
  // The wizard panel's proceed button, by the mouse; the view takes its message.
  void Proceed() {
    auto* wizard = Seek<VA_Wiz_WndManager>("Wiz");
    ASSERT_NE(wizard, nullptr);
    HWND panel = wizard->GetWindow()->GetSafeHwnd();
    RECT r;
    ::GetClientRect(panel, &r);
    const POINT p{static_cast<LONG>(0.1 * r.right) + 12, static_cast<LONG>(0.82 * r.bottom) + 6};
    kxtest::MouseMove(panel, p);
    kxtest::Click(panel, p);
    kxtest::PumpMessages();
  }
  // A phantom's volume handed over as the viewer's series, and the vessel analysis chosen
  // from the menu; the series lives as long as the test.
  template <class Phantom>
  void OpenPhantom(Phantom& phantom) {
    series = std::make_unique<wstest::ViewerSeries>([&](const std::string& folder) {
      return WriteVolume(folder, *phantom.vol, Phantom::kNx, Phantom::kNy, Phantom::kNz);
    });
    OpenVesselAnalysis(*series);
  }
  // The points clicked on the definition step's main window and the panel's proceed
  // button: the analysis step's parameters, or null when that step did not come (a message
  // tells why).
  std::shared_ptr<VA_BaseParams> Analyse(std::initializer_list<TI_3Vec> points) {
    VA_GrpManager* definition = Vessel();
    if (!definition || !Settle()) return nullptr;
    ClickLandmarks(points);
    if (HasFatalFailure() || Landmarks().size() != points.size()) return nullptr;
    Proceed();
    const bool analysed = kxtest::PumpUntil(
        [&] { return Vessel() && Vessel() != definition && Vessel()->GetVACommonParams()->m_step == 2; }, 30000);
    return analysed ? Vessel()->GetVACommonParams() : nullptr;
  }
  // The phantom with its stenosis (noise 5, seed 17) opened and analysed from
  // one end of its axis to the other: the analysis step's parameters and its vessel.
  void AnalyseStenosedTube(std::shared_ptr<VA_BaseParams>& params, std::shared_ptr<VA_Vessel>& vessel) {
    CtAngioPhantom phantom(5.0f, 17, true);
    ASSERT_NO_FATAL_FAILURE(OpenPhantom(phantom));
    params = Analyse({CtAngioPhantom::Axis(CtAngioPhantom::kZ0), CtAngioPhantom::Axis(CtAngioPhantom::kZ1)});
    ASSERT_TRUE(params) << (messages.empty() ? std::string("no analysis step") : messages.front());
    vessel = params->GetCurrentVessel();
    ASSERT_TRUE(vessel);
  }
  // The oblique, tilted, reverse-ordered series (stacked the other way on request) as the
  // viewer's series, and the vessel analysis chosen from the menu.
  void OpenOblique(bool otherWay) {
    kxtest::ObliqueAngioPhantom::Options o;
    o.otherWay = otherWay;
    const kxtest::ObliqueAngioPhantom phantom(o);
    series = std::make_unique<wstest::ViewerSeries>([&](const std::string& folder) {
      return kxtest::WriteCtSeries(folder, phantom.Slices(), "1.2.826.0.1.3680043.9.7433.61", "va");
    });
    ASSERT_EQ(series->images.size(), static_cast<size_t>(kxtest::ObliqueAngioPhantom::kSlices));
    OpenVesselAnalysis(*series);
  }
  // As Analyse, each point clicked on the main window turned to the coronal plane moved
  // through it (the points of an oblique vessel lie on no one plane).
  std::shared_ptr<VA_BaseParams> AnalyseThrough(std::initializer_list<TI_3Vec> points) {
    VA_GrpManager* definition = Vessel();
    if (!definition || !Settle()) return nullptr;
    for (const TI_3Vec& p : points) {
      Main()->GUIResetDir(Vol_Orientation_Coronal);
      std::shared_ptr<MPR_Params> params = Main()->GetMPRParams();
      *params->GetRefPoint() = p;
      params->GetRefPoint()->Invalidate();
      TI_IDVec* normal = params->GetNormal();
      normal->w = -(normal->Vec() * p);
      normal->Invalidate();
      params->SetZoom(0.9f);
      if (!Settle()) return nullptr;
      const POINT s = OnScreen(p);
      kxtest::MouseMove(MainHwnd(), s);
      kxtest::Click(MainHwnd(), s);
      kxtest::PumpMessages();
    }
    if (Landmarks().size() != points.size()) return nullptr;
    Proceed();
    const bool analysed = kxtest::PumpUntil(
        [&] { return Vessel() && Vessel() != definition && Vessel()->GetVACommonParams()->m_step == 2; }, 30000);
    return analysed ? Vessel()->GetVACommonParams() : nullptr;
  }
  ZRMFC_VarnToolBarSection* Toolbar() { return static_cast<Ext_OXU_Frame*>(entry->getWnd())->GetToolbar(); }
  HWND VisibleControl(int id) {
    CWndID* found = Toolbar()->o_GetCtrlArray().o_Find(id);
    for (int i = 0; found && i < found->m_windows.GetSize(); ++i)
      if (found->m_windows[i] && ::IsWindowVisible(found->m_windows[i]->GetSafeHwnd()))
        return found->m_windows[i]->GetSafeHwnd();
    return nullptr;
  }
  // The shown toolbar control of an action, its state brought up to date; null when the
  // toolbar has none.
  HWND ToolbarControl(const std::string& action) {
    int found = 0;
    for (int id = 49999; id <= 51000 && !found; ++id) {
      int probe = id;
      TAG_sINFOS_CMD infos;
      if (Toolbar()->o_GetInfosCmd(probe, infos) && infos.name == action) found = probe;
    }
    if (!found) return nullptr;
    RefreshToolbar();
    return VisibleControl(found);
  }
  void RefreshToolbar() {
    Toolbar()->SetUpdateCmdUI(true);
    Toolbar()->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  }
  std::vector<TI_3Vec> Landmarks() {
    std::vector<TI_3Vec> found;
    TI_3Vec p;
    for (int n = 1; Main() && Main()->GetLandmark(n, &p); ++n) found.push_back(p);
    return found;
  }
  std::string Png(const std::string& name) {
    kxtest::PumpUntil([] { return false; }, 600);
    return kxtest::SaveWindowPng(entry->getWnd()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "wsbridge_vessel_" + name);
  }
  std::unique_ptr<wstest::ViewerSeries> series;
};

// Largest distance of a centre line from a truth, over its inner 90 %.
float WorstDistance(TI_BSpline* line, const std::function<float(const TI_3Vec&)>& distance) {
  float worst = 0.0f;
  for (int i = 5; i <= 95; ++i) worst = std::max(worst, distance(line->GetValue(static_cast<float>(i) / 100.0f)));
  return worst;
}

TEST_F(VesselWorkspace, ProceedFindsTheTubeAndThePreviousStepKeepsThePoints) {
  CtAngioPhantom phantom;
  ASSERT_NO_FATAL_FAILURE(OpenPhantom(phantom));
  ASSERT_EQ(series->files.size(), static_cast<size_t>(CtAngioPhantom::kNz));
  VA_GrpManager* definition = Vessel();
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(definition->GetVACommonParams()->m_step, 1);
  ASSERT_NE(Main(), nullptr);
  ASSERT_TRUE(Settle());

  // Two landmarks on the tube's ends, then the panel's proceed button.
  const TI_3Vec start = CtAngioPhantom::Axis(CtAngioPhantom::kZ0), end = CtAngioPhantom::Axis(CtAngioPhantom::kZ1);
  ASSERT_NO_FATAL_FAILURE(ClickLandmarks({start, end}));
  ASSERT_EQ(Landmarks().size(), 2u);
  Png("definition_landmarks");
  Proceed();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return Vessel() && Vessel() != definition; }, 30000)) << messages.size();
  EXPECT_TRUE(messages.empty()) << messages.front();

  // The analysis step's group took the definition step's place with the same analysis.
  VA_GrpManager* analysis = Vessel();
  std::shared_ptr<VA_BaseParams> params = analysis->GetVACommonParams();
  EXPECT_EQ(params->m_step, 2);
  EXPECT_EQ(params->m_vesselCount, 1);
  EXPECT_EQ(Seek<VA_Wiz_WndManager>("Wiz"), nullptr);
  for (const char* type : {"Sectional", "Curve", "Graph", "Table", "Main"})
    EXPECT_NE(Seek<Dsp_Manager>(type), nullptr) << type;
  EXPECT_EQ(View()->GetLayoutName(), "VA_Root");
  EXPECT_NEAR((params->m_points[0] - start).Abs(), 0.0f, 1.0f);
  EXPECT_NEAR((params->m_points[1] - end).Abs(), 0.0f, 1.0f);
  ASSERT_TRUE(params->m_vessels[0]);
  TI_BSpline* line = params->m_vessels[0]->GetCenterLine();
  ASSERT_NE(line, nullptr);
  EXPECT_LT(WorstDistance(line, [](const TI_3Vec& p) { return (p - CtAngioPhantom::Axis(p.z)).Abs(); }), 1.0f);
  const TI_3Vec first[2] = {params->m_points[0], params->m_points[1]};
  // Every view of the analysis step has its place in the view.
  RECT client;
  ::GetClientRect(View()->GetSafeHwnd(), &client);
  for (const char* type : {"Sectional", "Curve", "Graph", "Main"}) {
    Dsp_Manager* m = Seek<Dsp_Manager>(type);
    const TI_Rect r = m->GetRect();
    EXPECT_GT(r.width, 20) << type;
    EXPECT_GT(r.height, 20) << type;
    EXPECT_LE(r.x + r.width, client.right) << type;
    EXPECT_LE(r.y + r.height, client.bottom) << type;
  }
  Png("analysis");
  // The vessel section's step buttons show their pictures from the button library.
  ZRMFC_VarnToolBarSection* toolbar = static_cast<Ext_OXU_Frame*>(entry->getWnd())->GetToolbar();
  for (int id : {13012, 13013}) {
    CWndID* controls = toolbar->o_GetCtrlArray().o_Find(id);
    ASSERT_NE(controls, nullptr) << id;
    ASSERT_GT(controls->m_windows.GetSize(), 0) << id;
    for (INT_PTR i = 0; i < controls->m_windows.GetSize(); ++i) {
      auto* button = dynamic_cast<ZRMFC_VARNButton*>(controls->m_windows[i]);
      ASSERT_NE(button, nullptr) << id;
      TI_Raster* picture = button->o_GetbuttonRcManager()->o_GetRasterNorm(ZRMFC_IMAGE_SMALL);
      ASSERT_NE(picture, nullptr) << id;
      EXPECT_EQ(picture->width, 42) << id;
    }
  }

  // The toolbar's threshold slider (hundredths of the threshold, 0 to 100) dragged by the
  // mouse to its end, its moves reaching the view through the frame as the toolbar posts
  // them: while the thumb moves the vessel stays in its preview (only the shown sections
  // measure); the release measures the whole vessel at the slider's value, at most 1.
  HWND slider = ToolbarControl("ACTION_SEGMENTATION_THRESHOLD");
  ASSERT_NE(slider, nullptr);
  EXPECT_TRUE(::IsWindowEnabled(slider));
  EXPECT_EQ(::SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(::SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 100);
  VA_Vessel* vessel = params->m_vessels[0].get();
  const float threshold = vessel->GetThreshold();
  EXPECT_EQ(::SendMessageA(slider, TBM_GETPOS, 0, 0), std::lround(threshold * 100.0f)) << "the slider shows the vessel's";
  {
    RECT thumb{}, channel{};
    ::SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    ::SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const int y = (thumb.top + thumb.bottom) / 2, x = (thumb.left + thumb.right) / 2;
    kxtest::SetPumpFilter([](MSG& m) { return AfxPreTranslateMessage(&m) != FALSE; });
    kxtest::MouseMove(slider, POINT{x, y});
    kxtest::MousePress(slider, POINT{x, y});
    kxtest::MouseMove(slider, POINT{(x + channel.right) / 2, y});
    kxtest::PumpMessages();
    EXPECT_TRUE(vessel->IsThresholdPreview()) << "the whole vessel measured during the drag";
    EXPECT_GT(vessel->GetThreshold(), threshold);
    kxtest::MouseMove(slider, POINT{channel.right + 40, y});
    kxtest::MouseRelease(slider, POINT{channel.right + 40, y});
    kxtest::PumpMessages();
    kxtest::SetPumpFilter({});
  }
  EXPECT_FALSE(vessel->IsThresholdPreview()) << "the release left the vessel in its preview";
  EXPECT_EQ(::SendMessageA(slider, TBM_GETPOS, 0, 0), 100);
  EXPECT_FLOAT_EQ(vessel->GetThreshold(), 1.0f);
  Png("analysis_threshold_slider");
  // The rest measures at the search's threshold, written with the views' background
  // drawing (which reads it) stopped, as the toolbar's threshold does.
  TI_Multithread().StopBackgroundWait(0);
  vessel->SetThreshold(threshold);

  // The key section dragged along the panorama by the mouse: the analysis' shared position
  // follows, and with it every view's marker (the picture after the drag).
  Dsp_Window* curve = Seek<Dsp_WndManager>("Curve")->GetWindow();
  ASSERT_NE(curve, nullptr);
  auto rowOf = [](Dsp_Window* w, float pos) {
    return w->GetBorderWidth() + static_cast<int>(pos * static_cast<float>(w->GetRaster()->height) + 0.5f);
  };
  const float before = static_cast<float>(params->m_sharedPos);
  const float after = before > 0.5f ? before - 0.3f : before + 0.3f;
  HWND h = curve->GetSafeHwnd();
  const int x = curve->GetRaster()->width / 4, from = rowOf(curve, before), to = rowOf(curve, after);
  kxtest::MouseMove(h, POINT{x + 10, from + 30});
  kxtest::MousePress(h, POINT{x, from});
  kxtest::MouseMove(h, POINT{x, (from + to) / 2});
  kxtest::MouseMove(h, POINT{x, to});
  kxtest::MouseRelease(h, POINT{x, to});
  kxtest::PumpMessages();
  EXPECT_NEAR(static_cast<float>(params->m_sharedPos), after, 0.02f);
  EXPECT_NEAR(*params->GetSection(VA_KEY_POINT)->GetFracPos(), after, 0.02f);
  View()->GetRootManager()->Draw();
  Png("analysis_section_dragged");

  // The toolbar's previous-step button, by the mouse: the definition step again, its
  // landmarks where the user had put them.
  RefreshToolbar();
  HWND previous = VisibleControl(13012);
  ASSERT_NE(previous, nullptr);
  EXPECT_TRUE(::IsWindowEnabled(previous));
  RECT r;
  ::GetClientRect(previous, &r);
  kxtest::Click(previous, POINT{r.right / 2, r.bottom / 2});
  kxtest::PumpMessages();
  ASSERT_NE(Vessel(), nullptr);
  EXPECT_EQ(Vessel()->GetVACommonParams()->m_step, 1);
  EXPECT_NE(Seek<VA_Wiz_WndManager>("Wiz"), nullptr);
  const std::vector<TI_3Vec> kept = Landmarks();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NEAR((kept[0] - start).Abs(), 0.0f, 1.0f);
  EXPECT_NEAR((kept[1] - end).Abs(), 0.0f, 1.0f);
  EXPECT_EQ(Main()->GetNLandmarks(), 2);
  ASSERT_TRUE(Settle());
  Png("back_to_definition");

  // And on again by the toolbar's next-step button, without a click on the image: the
  // same points find the same tube.
  definition = Vessel();
  RefreshToolbar();
  HWND next = VisibleControl(13013);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(::IsWindowEnabled(next));
  ::GetClientRect(next, &r);
  kxtest::Click(next, POINT{r.right / 2, r.bottom / 2});
  kxtest::PumpMessages();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return Vessel() && Vessel() != definition; }, 30000));
  params = Vessel()->GetVACommonParams();
  EXPECT_EQ(params->m_step, 2);
  for (int i = 0; i < 2; ++i) EXPECT_LT((params->m_points[i] - first[i]).Abs(), 1e-3f) << i;
  ASSERT_TRUE(params->m_vessels[0]);
  EXPECT_LT(WorstDistance(params->m_vessels[0]->GetCenterLine(),
                          [](const TI_3Vec& p) { return (p - CtAngioPhantom::Axis(p.z)).Abs(); }),
            1.0f);
}

// The stenosed tube by the mouse: the graph's narrowest bars lie at the stenosis, a double
// click there takes the key section to it, the toolbar's stenosis button sets the
// stenosis ends around it, and the table gives the percentage of the 50 % stenosis.
TEST_F(VesselWorkspace, TheGraphAndTheTableShowTheStenosisWhereAndHowNarrowItIs) {
  std::shared_ptr<VA_BaseParams> params;
  std::shared_ptr<VA_Vessel> vessel;
  ASSERT_NO_FATAL_FAILURE(AnalyseStenosedTube(params, vessel));

  // The narrowest short axis along the inner 80 % of the vessel: at the stenosis.
  const std::vector<float>& shortAxis = *vessel->GetMinDiameters();
  ASSERT_GT(shortAxis.size(), 20u);
  size_t at = shortAxis.size() / 10;
  for (size_t i = shortAxis.size() / 10; i < shortAxis.size() * 9 / 10; ++i)
    if (shortAxis[i] < shortAxis[at]) at = i;
  const float narrowest = static_cast<float>(at) / static_cast<float>(shortAxis.size() - 1);
  const float z = vessel->GetCenterLine()->GetValue(narrowest).z;
  EXPECT_GE(z, CtAngioPhantom::kStenosisZ0 - 2.0f);
  EXPECT_LE(z, CtAngioPhantom::kStenosisZ1 + 2.0f);

  // A double click on the graph at that height (top: the start of the centre line).
  Dsp_Window* graph = Seek<Dsp_WndManager>("Graph")->GetWindow();
  ASSERT_NE(graph, nullptr);
  RECT g{};
  ::GetClientRect(graph->GetSafeHwnd(), &g);
  const int frame = graph->GetBorderWidth();
  const int inner = g.bottom - 2 * frame;
  const POINT onGraph{g.right / 2, frame + static_cast<LONG>(std::lround(narrowest * static_cast<float>(inner)))};
  kxtest::MouseMove(graph->GetSafeHwnd(), onGraph);
  kxtest::DoubleClick(graph->GetSafeHwnd(), onGraph);
  kxtest::PumpMessages();
  const float length = vessel->GetCenterLine()->GetLength();
  EXPECT_NEAR(static_cast<float>(params->m_sharedPos) * length, narrowest * length, 2.0f);

  // The toolbar's stenosis button, clicked.
  HWND button = ToolbarControl("ACTION_ADD_STENOSIS");
  ASSERT_NE(button, nullptr);
  RECT b{};
  ::GetClientRect(button, &b);
  kxtest::Click(button, POINT{b.right / 2, b.bottom / 2});
  kxtest::PumpMessages();
  ASSERT_TRUE(params->m_stenosisMode);
  // Every view marks the stenosis ends: the main window, the panorama, the graph and both
  // 3D windows.
  for (VA_Point_Type end : {VA_STENOSIS_BEGIN, VA_STENOSIS_END}) {
    SCOPED_TRACE(end);
    EXPECT_NE(Main()->GetMarker(end), nullptr);
    EXPECT_NE(Seek<VA_CurveWndManager>("Curve")->GetLine(end), nullptr);
    EXPECT_NE(Seek<VA_GraphWndManager>("Graph")->GetLine(end), nullptr);
    auto* ddd = Seek<VA_DDD_GrpManager>("DDD_Grp");
    ASSERT_NE(ddd, nullptr);
    EXPECT_NE(ddd->GetSplinePoint(end, DDD_RENDERING_MIP), nullptr);
  }

  // The table: the key point's short axis against the ends' in the healthy tube.
  auto* table = Seek<VA_TableWndManager>("Table");
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->GetTable(), nullptr);
  table->GetTable()->UpdateCells();
  const std::string percent = table->GetTable()->GetCellText(4, 1);
  ASSERT_NE(percent.find('%'), std::string::npos) << percent;
  EXPECT_NEAR(KxStrtodC(percent.c_str(), nullptr), 50.0, 5.0) << percent;
  const std::string keyShortAxis = table->GetTable()->GetCellText(2, 1);
  EXPECT_NEAR(KxStrtodC(keyShortAxis.c_str(), nullptr), 2.0 * CtAngioPhantom::kStenosisRadius, 0.5) << keyShortAxis;
  ASSERT_TRUE(Settle());
  Png("stenosis");

  // Every vessel window's action menu, opened by the middle button: its stenosis entry,
  // chosen by the mouse in the open menu, toggles the stenosis mode. The program's menu
  // colours and sizes.
  for (const auto& c : {std::make_pair("cMenu", RGB(36, 36, 40)), std::make_pair("cMenuText", RGB(225, 225, 225)),
                        std::make_pair("cMenuIconBG", RGB(60, 60, 66)), std::make_pair("cHighlight", RGB(40, 90, 160)),
                        std::make_pair("cHighlightText", RGB(255, 255, 255)), std::make_pair("cGrayText", RGB(120, 120, 120))})
    FWK::GAppColor::Set(FWK::GAppColor::Add(c.first), c.second);
  for (const char* monitor : {"MAIN_MONITOR", "OTHER_MONITOR"}) {
    auto sizes = std::make_shared<FWK::GParameterSet>();
    sizes->AddStringValue("MENU_FONT_NAME", "Verdana");
    sizes->AddIntValue("MENU_FONT_SIZE", 11);
    sizes->AddIntValue("MENU_ICON_SIZE", 20);
    auto set = std::make_shared<FWK::GParameterSet>();
    set->AddParameterSetValue("MENU_CONTEXTUEL", sizes);
    Dsp_ParameterSet::Instance().ClearValue(monitor);
    Dsp_ParameterSet::Instance().AddParameterSetValue(monitor, set);
  }
  std::vector<std::pair<std::string, Dsp_Window*>> windows;
  for (const char* type : {"Main", "Sectional", "Curve"}) windows.emplace_back(type, Seek<Dsp_WndManager>(type)->GetWindow());
  for (const char* name : {"DDD_Window_MIP", "DDD_VolR_near_Protocols_Vertically"}) {
    auto* m = Root() ? dynamic_cast<Dsp_WndManager*>(Root()->SeekSubManagerByName(name)) : nullptr;
    Dsp_Window* w = m ? m->GetWindow() : nullptr;
    if (w && ::IsWindowVisible(w->GetSafeHwnd())) windows.emplace_back("3D", w);
  }
  ASSERT_EQ(windows.size(), 4u);
  for (const auto& [name, window] : windows) {
    SCOPED_TRACE(name);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetActionMenuFactory(), nullptr);
    // The menu as the window builds it: the keyboard steps over the selectable entries.
    ZRMFC_MenuXP built;
    ASSERT_TRUE(built.CreatePopupMenu());
    ASSERT_TRUE(window->GetActionMenuFactory()->BuildMenu(&built));
    UINT position = built.GetMenuItemCount();
    for (UINT i = 0; i < built.GetMenuItemCount() && position == built.GetMenuItemCount(); ++i)
      if (!built.GetSubMenu(static_cast<int>(i)) &&
          RC_Library::Button(built.GetMenuItemID(static_cast<int>(i))).name == "ACTION_ADD_STENOSIS")
        position = i;
    ASSERT_LT(position, built.GetMenuItemCount());
    // Menus made from here on have later handles: the one shown is the open menu whose
    // entry at that position has a place on the screen.
    HMENU probe = ::CreatePopupMenu();
    ::DestroyMenu(probe);
    const bool before = params->m_stenosisMode;
    ShownMenu driver;
    ASSERT_TRUE(driver.Create());
    bool shown = false, clicked = false;
    driver.action = [&](HWND popup) {
      shown = true;
      kxtest::SaveWindowPng(popup, KX_TEST_OUTPUT_DIR, "wsbridge_vessel_menu_" + name);
      clicked = ClickShownEntry(popup, probe, position);
    };
    driver.Arm();
    RECT r{};
    ::GetClientRect(window->GetSafeHwnd(), &r);
    kxtest::Click(window->GetSafeHwnd(), POINT{r.right / 2 + 5, r.bottom / 2 + 5}, Qt::MiddleButton);
    kxtest::PumpUntil([&] { return shown && !::FindWindowA("#32768", nullptr); }, 5000);
    kxtest::PumpMessages();
    driver.DestroyWindow();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(clicked);
    EXPECT_NE(params->m_stenosisMode, before);
  }
  for (const char* monitor : {"MAIN_MONITOR", "OTHER_MONITOR"}) Dsp_ParameterSet::Instance().ClearValue(monitor);
}

// Reddish: a section's key-point marker (red, lighter when active), never grey or blue.
bool Reddish(uint32_t c) {
  const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
  return r > 150 && r - g > 60 && r - b > 60;
}

// The pixels of a client row that pass the test.
int CountInRow(HWND hwnd, int y, const std::function<bool(uint32_t)>& accept) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  const std::vector<uint32_t> px = kxtest::ClientPixels(hwnd);
  int n = 0;
  for (int x = 0; y >= 0 && y < r.bottom && x < r.right; ++x)
    if (accept(px[static_cast<size_t>(y) * r.right + x] & 0xFFFFFF)) ++n;
  return n;
}

// The pixels of a client row between two columns that pass the test.
int CountInRowIf(HWND hwnd, int y, int x0, int x1, const std::function<bool(uint32_t)>& accept) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  const std::vector<uint32_t> px = kxtest::ClientPixels(hwnd);
  int n = 0;
  for (int x = std::max(0, x0); y >= 0 && y < r.bottom && x <= x1 && x < r.right; ++x)
    if (accept(px[static_cast<size_t>(y) * r.right + x] & 0xFFFFFF)) ++n;
  return n;
}

// The number a text gives after its colon ("S. Axis.: 7.98 mm" gives 7.98), or after its
// blanks ("  7.98 mm"); NaN without one.
double NumberIn(const std::string& text) {
  const size_t colon = text.find(':');
  const char* at = text.c_str() + (colon == std::string::npos ? 0 : colon + 1);
  char* end = nullptr;
  const double v = KxStrtodC(at, &end);
  return end == at ? std::nan("") : v;
}

// The key section dragged by the mouse in each view that shows its marker (the panorama,
// the graph, the main window and the 3D view) and stepped by the wheel in the sectional
// view: after each move every view shows it at its new place (the key line's row in the
// panorama and the graph, the marker across the centre line in the main window, the dot
// on the centre line in the 3D view, the section's contour and values in the sectional
// view), and the table and the graph show the values the sectional view's elements give.
// The views' pictures after each move are left as PNGs.
TEST_F(VesselWorkspace, AKeySectionMovedInAnyViewMovesInEveryViewWithTheSameValues) {
  std::shared_ptr<VA_BaseParams> params;
  std::shared_ptr<VA_Vessel> vessel;
  ASSERT_NO_FATAL_FAILURE(AnalyseStenosedTube(params, vessel));
  TI_BSpline* line = vessel->GetCenterLine();
  ASSERT_NE(line, nullptr);

  Dsp_Window* curve = Seek<Dsp_WndManager>("Curve")->GetWindow();
  Dsp_Window* graph = Seek<Dsp_WndManager>("Graph")->GetWindow();
  Dsp_Window* sectional = Seek<Dsp_WndManager>("Sectional")->GetWindow();
  auto* table = Seek<VA_TableWndManager>("Table");
  auto* ddd = Seek<VA_DDD_GrpManager>("DDD_Grp");
  ASSERT_TRUE(curve && graph && sectional && table && table->GetTable() && ddd);
  Dsp_Window* view3D = nullptr;
  for (const char* name : {"DDD_Window_MIP", "DDD_VolR_near_Protocols_Vertically"}) {
    auto* m = dynamic_cast<Dsp_WndManager*>(Root()->SeekSubManagerByName(name));
    if (m && m->GetWindow() && ::IsWindowVisible(m->GetWindow()->GetSafeHwnd()) && !view3D) view3D = m->GetWindow();
  }
  ASSERT_NE(view3D, nullptr);
  // The key section's dot among the 3D view's elements.
  VA_GE_SplineRefPoint* dot = nullptr;
  GE_Container* in3D = view3D->GetGEM()->GetContainer();
  for (int i = 0; i < in3D->GetElementsNumber() && !dot; ++i)
    if (auto* d = dynamic_cast<VA_GE_SplineRefPoint*>(in3D->GetElement(i)); d && d->m_pointType == VA_KEY_POINT) dot = d;
  ASSERT_NE(dot, nullptr);
  VA_GE_SectionalOnOblique* marker = dynamic_cast<VA_GE_SectionalOnOblique*>(Main()->GetMarker(VA_KEY_POINT));
  ASSERT_NE(marker, nullptr);
  std::vector<VA_GE_DiameterText*> texts;
  GE_Container* onSection = sectional->GetGEM()->GetContainer();
  for (int i = 0; i < onSection->GetElementsNumber(); ++i)
    if (auto* t = dynamic_cast<VA_GE_DiameterText*>(onSection->GetElement(i))) texts.push_back(t);
  ASSERT_EQ(texts.size(), 3u) << "the sectional view's short axis, maximum diameter and area";

  // Rows of the panorama and the graph: the start of the centre line at the top.
  const auto rowOf = [](Dsp_Window* w, float pos) {
    return w->GetBorderWidth() + static_cast<int>(pos * static_cast<float>(w->GetRaster()->height) + 0.5f);
  };
  // A window's client point of a physical point, through its elements' image-to-screen
  // matrix (the MPR and 3D views draw their elements in physical coordinates).
  const auto onWindow = [](Dsp_Window* w, const TI_3Vec& p) {
    TI_3Vec q = p;
    q.w = 1.0f;
    q *= w->GetGEM()->GetContainer()->GetI2SMat();
    return POINT{static_cast<LONG>(std::lround(q.x)) + w->GetBorderWidth(),
                 static_cast<LONG>(std::lround(q.y)) + w->GetBorderWidth()};
  };
  const auto drag = [](HWND h, POINT from, POINT to) {
    kxtest::MouseMove(h, POINT{from.x + 12, from.y + 30});
    kxtest::MouseMove(h, from);
    kxtest::MousePress(h, from);
    for (int step = 1; step <= 4; ++step)
      kxtest::MouseMove(h, POINT{from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4});
    kxtest::MouseRelease(h, to);
    kxtest::PumpMessages();
  };
  const std::pair<const char*, Dsp_Window*> views[] = {{"sectional", sectional}, {"panorama", curve}, {"graph", graph},
                                                       {"main", Main()->GetWindow()}, {"3d", view3D},
                                                       {"table", table->GetWindow()}};
  // Every view at the key section's position `at`, after the move named `how`.
  const auto everyViewShows = [&](float at, const std::string& how) {
    SCOPED_TRACE(how);
    EXPECT_NEAR(static_cast<float>(params->m_sharedPos), at, 0.02f);
    const float t = static_cast<float>(params->m_sharedPos);
    ASSERT_TRUE(Settle());
    kxtest::PumpUntil([] { return false; }, 400);
    for (const auto& [name, w] : views)
      kxtest::SaveWindowPng(w->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "wsbridge_vessel_moved_by_" + how + "_" + name);
    const TI_3Vec centre = line->GetValue(t);
    // The panorama and the graph: the key line across the row of the position, none a
    // tenth of the vessel away.
    for (Dsp_Window* w : {curve, graph}) {
      const int row = rowOf(w, t), width = w->GetRaster()->width;
      int across = 0;
      for (int y = row - 2; y <= row + 2; ++y) across = std::max(across, CountInRow(w->GetSafeHwnd(), y, Reddish));
      EXPECT_GT(across, width / 2) << (w == curve ? "panorama" : "graph") << " row " << row;
      const int away = rowOf(w, t > 0.5f ? t - 0.1f : t + 0.1f);
      EXPECT_LT(CountInRow(w->GetSafeHwnd(), away, Reddish), width / 10) << (w == curve ? "panorama" : "graph");
    }
    // The main window: the marker's middle on the centre line's point, its red drawn there.
    const GE_Vertex middle = marker->GetScreenCoords(1);
    const POINT expected = OnScreen(centre);
    const int frame = Main()->GetMPRWindow()->GetBorderWidth();
    EXPECT_NEAR(middle.x + static_cast<float>(frame), static_cast<float>(expected.x), 2.0f);
    EXPECT_NEAR(middle.y + static_cast<float>(frame), static_cast<float>(expected.y), 2.0f);
    int red = 0;
    for (int y = expected.y - 3; y <= expected.y + 3; ++y)
      red += CountInRow(Main()->GetWindow()->GetSafeHwnd(), y, Reddish);
    EXPECT_GT(red, 4) << "no marker drawn at the section in the main window";
    // The 3D view: the dot on the centre line's point, drawn there.
    EXPECT_LT((dot->GetVertex(0).Position() - centre).Abs(), 1e-3f);
    const POINT onDot = onWindow(view3D, centre);
    int dotRed = 0;
    for (int y = onDot.y - 3; y <= onDot.y + 3; ++y)
      dotRed += CountInRowIf(view3D->GetSafeHwnd(), y, onDot.x - 3, onDot.x + 3, Reddish);
    EXPECT_GT(dotRed, 4) << "no dot drawn at the section in the 3D view";
    // The sectional view: the active section is the key section at that position, its
    // contour around the centre line's point there.
    std::shared_ptr<VA_CrossSection> key = params->GetSection(VA_KEY_POINT);
    EXPECT_EQ(params->GetActiveSection(), key);
    GE_Container* c = sectional->GetGEM()->GetContainer();
    for (int i = 0; i < c->GetElementsNumber(); ++i)
      if (auto* contour = dynamic_cast<VA_GE_VesselContour*>(c->GetElement(i))) {
        ASSERT_FALSE(contour->GetContour().empty());
        TI_3Vec mean(0.0f, 0.0f, 0.0f);
        for (const TI_3Vec& q : contour->GetContour()) mean = mean + q;
        mean = mean * (1.0f / static_cast<float>(contour->GetContour().size()));
        EXPECT_LT((mean - centre).Abs(), 1.5f) << "the contour is not the section's";
      }
    // The same values in the sectional view's texts, the table's key row and the section.
    const VA_Value_Type kinds[3] = {VA_SHORT_AXIS, VA_MAX_DIAMETER, VA_AREA};
    table->GetTable()->UpdateCells();
    for (VA_GE_DiameterText* text : texts) text->UpdateText();
    for (int k = 0; k < 3; ++k) {
      const float value = key->GetValue(kinds[k]);
      ASSERT_FALSE(std::isnan(value)) << k;
      const double inTable = NumberIn(table->GetTable()->GetCellText(2, k + 1));
      double inText = std::nan("");
      const char* prefix = k == 0 ? "S. Axis." : k == 1 ? "D. Max." : "Area";
      for (VA_GE_DiameterText* text : texts)
        if (text->GetText().rfind(prefix, 0) == 0) inText = NumberIn(text->GetText());
      const double tolerance = k == 2 ? 1.0 : 0.006;
      EXPECT_NEAR(inTable, value, tolerance) << table->GetTable()->GetCellText(2, k + 1);
      EXPECT_NEAR(inText, value, tolerance) << prefix;
    }
    // The graph's bars beside the line (a few rows off it) end where the vessel's curves
    // say, sampled as the graph samples them (row r shows sample r (N - 1.01) / (H - 1),
    // between two samples in proportion), in its scale (the largest maximum diameter across
    // the whole width): the short axis (dark blue) ends where the maximum diameter (light
    // blue) starts, that one where the background does (the area curve, white, may cross).
    const std::vector<float>& minD = *vessel->GetMinDiameters();
    const std::vector<float>& maxD = *vessel->GetMaxDiameters();
    const float widest = *std::max_element(maxD.begin(), maxD.end());
    const int W = graph->GetRaster()->width, H = graph->GetRaster()->height, border = graph->GetBorderWidth();
    const double rowStep = (static_cast<double>(maxD.size()) - 1.01) / (H - 1);
    const auto sampled = [&](const std::vector<float>& v, int row) {
      const double at = row * rowStep;
      const size_t i = std::min(static_cast<size_t>(at), v.size() - 2);
      return static_cast<double>(v[i]) + (v[i + 1] - v[i]) * (at - static_cast<double>(i));
    };
    RECT client{};
    ::GetClientRect(graph->GetSafeHwnd(), &client);
    const std::vector<uint32_t> px = kxtest::ClientPixels(graph->GetSafeHwnd());
    // The scale's texts and ticks (magenta, with a black shadow) are drawn over the bars:
    // rows at least two rows away from them.
    const auto scaleIn = [&](int row) {
      for (int y = std::max(0, row - 2); y <= std::min(H - 1, row + 2); ++y)
        for (int x = 0; x < W; ++x) {
          const uint32_t c = px[static_cast<size_t>(y + border) * client.right + x + border] & 0xFFFFFF;
          if ((c >> 16) > 100 && (c & 0xFF) > 100 && ((c >> 8) & 0xFF) < 80) return true;
        }
      return false;
    };
    for (int side : {-1, 1}) {
      int row = std::clamp(rowOf(graph, t) - border + 5 * side, 30, H - 30);  // off the rulers' texts
      for (int step = 0; step < 10 && scaleIn(row); ++step) row = std::clamp(row + 2 * side, 30, H - 30);
      // Where a bar ends: the first pixel of what follows it, or, when the area curve
      // (white, three pixels wide) lies over the end (on a round lumen the curves of the
      // healthy tube all end near the width), anywhere under that white run.
      const auto endOf = [&](const std::function<bool(uint32_t)>& stop) {
        const auto at = [&](int x) { return px[static_cast<size_t>(row + border) * client.right + x + border] & 0xFFFFFF; };
        for (int x = 0; x < W; ++x) {
          if (stop(at(x))) return std::pair<int, int>(x, x);
          if (at(x) == 0xFFFFFFu) {
            int e = x;
            while (e < W && at(e) == 0xFFFFFFu) ++e;
            if (e >= W || stop(at(e))) return std::pair<int, int>(x, e);
            x = e - 1;
          }
        }
        return std::pair<int, int>(W, W);
      };
      const auto within = [](std::pair<int, int> range, double expected) {
        return expected > range.first - 2.0 && expected < range.second + 2.0;
      };
      const auto innerEnd = endOf([](uint32_t c) { return c == 0x06DEF4u || c == 0u; });
      const auto outerEnd = endOf([](uint32_t c) { return c == 0u; });
      EXPECT_TRUE(within(innerEnd, sampled(minD, row) * W / widest))
          << "short axis, row " << row << ": " << innerEnd.first << ".." << innerEnd.second << " for "
          << sampled(minD, row) * W / widest;
      EXPECT_TRUE(within(outerEnd, sampled(maxD, row) * W / widest))
          << "maximum diameter, row " << row << ": " << outerEnd.first << ".." << outerEnd.second << " for "
          << sampled(maxD, row) * W / widest;
    }
  };
  ASSERT_NO_FATAL_FAILURE(everyViewShows(static_cast<float>(params->m_sharedPos), "analysis"));

  // The panorama's key line dragged up to a quarter of the vessel.
  {
    const float from = static_cast<float>(params->m_sharedPos);
    const int x = curve->GetRaster()->width / 4;
    drag(curve->GetSafeHwnd(), POINT{x, rowOf(curve, from)}, POINT{x, rowOf(curve, 0.25f)});
    everyViewShows(0.25f, "panorama");
  }
  // The graph's key line dragged down to 0.6.
  {
    const int x = graph->GetRaster()->width / 3;
    drag(graph->GetSafeHwnd(), POINT{x, rowOf(graph, 0.25f)}, POINT{x, rowOf(graph, 0.6f)});
    everyViewShows(0.6f, "graph");
  }
  // The main window's marker dragged along the centre line to 0.8.
  {
    drag(Main()->GetWindow()->GetSafeHwnd(), OnScreen(line->GetValue(0.6f)), OnScreen(line->GetValue(0.8f)));
    everyViewShows(0.8f, "main");
  }
  // The 3D view's dot dragged along the centre line to the stenosis.
  const float stenosis = CtAngioPhantom::PathLength(CtAngioPhantom::kZ0, 37.0f) /
                         CtAngioPhantom::PathLength(CtAngioPhantom::kZ0, CtAngioPhantom::kZ1);
  {
    drag(view3D->GetSafeHwnd(), onWindow(view3D, line->GetValue(0.8f)), onWindow(view3D, line->GetValue(stenosis)));
    everyViewShows(stenosis, "3d");
    EXPECT_NEAR(params->GetSection(VA_KEY_POINT)->GetValue(VA_SHORT_AXIS), 2.0f * CtAngioPhantom::kStenosisRadius, 0.5f);
  }
  // Two wheel notches over the sectional view: the section steps along the vessel.
  {
    const float from = static_cast<float>(params->m_sharedPos);
    RECT r{};
    ::GetClientRect(sectional->GetSafeHwnd(), &r);
    kxtest::Wheel(sectional->GetSafeHwnd(), POINT{r.right / 2, r.bottom / 2}, -240);
    kxtest::PumpMessages();
    const float to = static_cast<float>(params->m_sharedPos);
    EXPECT_GT(std::fabs(to - from), 0.01f) << "the wheel moved no section";
    everyViewShows(to, "sectional_wheel");
  }
}

TEST_F(VesselWorkspace, ThreeClicksFindTheBifurcation) {
  CtAngioBifurcation phantom;
  ASSERT_NO_FATAL_FAILURE(OpenPhantom(phantom));
  std::shared_ptr<VA_BaseParams> params =
      Analyse({CtAngioBifurcation::Start(), CtAngioBifurcation::End(0), CtAngioBifurcation::End(1)});
  ASSERT_TRUE(params) << (messages.empty() ? std::string("no analysis step") : messages.front());
  EXPECT_EQ(params->m_vesselCount, 2);
  for (int branch = 0; branch < 2; ++branch) {
    ASSERT_TRUE(params->m_vessels[branch]) << branch;
    // The trunk, then the branch of that end; the centre line rounds the corner within
    // a trunk's diameter of the junction.
    auto toTruth = [branch](const TI_3Vec& p) {
      if ((p - CtAngioBifurcation::Junction()).Abs() < 2.0f * CtAngioBifurcation::kTrunkRadius) return 0.0f;
      return std::min(CtAngioBifurcation::SegmentDistance(p, CtAngioBifurcation::Start(), CtAngioBifurcation::Junction()),
                      CtAngioBifurcation::SegmentDistance(p, CtAngioBifurcation::Junction(), CtAngioBifurcation::End(branch)));
    };
    TI_BSpline* line = params->m_vessels[branch]->GetCenterLine();
    // The truth's plane (y = 16) lies on a voxel boundary: the line may keep to either side
    // of it, half a voxel off, on top of the one voxel allowed.
    EXPECT_LT(WorstDistance(line, toTruth), 1.5f) << branch;
    const TI_3Vec a = line->GetValue(0.0f), e = line->GetValue(1.0f);
    EXPECT_LT(std::min((a - CtAngioBifurcation::Start()).Abs(), (e - CtAngioBifurcation::Start()).Abs()), 2.0f);
    EXPECT_LT(std::min((a - CtAngioBifurcation::End(branch)).Abs(), (e - CtAngioBifurcation::End(branch)).Abs()), 2.0f);
  }
  Png("bifurcation");

  // The toolbar's iliac switch, clicked: the other branch is the current vessel, and the
  // panorama's curve its centre line.
  HWND button = ToolbarControl("ACTION_SWITCH_ILIAC");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(::IsWindowEnabled(button));
  const int before = params->m_currentVessel;
  ASSERT_TRUE(Settle());
  kxtest::PumpUntil([] { return false; }, 500);
  // What the windows show before: the views must show the other branch without being told.
  Dsp_Window* curve = Seek<Dsp_WndManager>("Curve")->GetWindow();
  auto* ddd = dynamic_cast<Dsp_WndManager*>(Root()->SeekSubManagerByName("DDD_Window_MIP"));
  ASSERT_TRUE(curve && ddd && ddd->GetWindow());
  const std::vector<uint32_t> mainBefore = kxtest::ClientPixels(MainHwnd()),
                              curveBefore = kxtest::ClientPixels(curve->GetSafeHwnd()),
                              dddBefore = kxtest::ClientPixels(ddd->GetWindow()->GetSafeHwnd());
  RECT b{};
  ::GetClientRect(button, &b);
  kxtest::Click(button, POINT{b.right / 2, b.bottom / 2});
  kxtest::PumpMessages();
  EXPECT_NE(params->m_currentVessel, before) << "the switch left the current vessel";
  kxtest::PumpUntil([] { return false; }, 1500);
  EXPECT_NE(kxtest::ClientPixels(MainHwnd()), mainBefore) << "the main window still shows the first branch";
  EXPECT_NE(kxtest::ClientPixels(curve->GetSafeHwnd()), curveBefore) << "the panorama still shows the first branch";
  EXPECT_NE(kxtest::ClientPixels(ddd->GetWindow()->GetSafeHwnd()), dddBefore) << "the 3D view still shows the first branch";
  Png("bifurcation_other_branch");
}

// The lumen's extent in the panorama, top to bottom: the rows of its bright (lumen) grey
// from the first to the last, and the middle of the rows where it narrows below three
// quarters of its healthy width (-1 without a narrowing). Rows that a coloured line (a
// section's marker) crosses, and their neighbours, are left out.
struct PanoramaLumen {
  int first = -1, last = -1;
  double narrowing = -1.0;
};
PanoramaLumen ReadPanorama(HWND hwnd) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  const std::vector<uint32_t> px = kxtest::ClientPixels(hwnd);
  const auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * r.right + x] & 0xFFFFFF; };
  const auto grey = [](uint32_t c) {
    const int red = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
    return red == g && g == b ? g : -1;
  };
  std::vector<int> greys;
  for (int y = 4; y < r.bottom - 4; ++y)
    for (int x = 4; x < r.right - 4; ++x)
      if (grey(at(x, y)) > 10) greys.push_back(grey(at(x, y)));
  PanoramaLumen lumen;
  if (greys.empty()) return lumen;
  std::sort(greys.begin(), greys.end());
  const int tissue = greys[greys.size() / 2], bright = greys[greys.size() * 99 / 100];
  const int threshold = (tissue + bright) / 2;
  std::vector<int> width(static_cast<size_t>(r.bottom), 0);
  std::vector<bool> crossed(static_cast<size_t>(r.bottom), false);
  for (int y = 4; y < r.bottom - 4; ++y) {
    int coloured = 0;
    for (int x = 4; x < r.right - 4; ++x) {
      const int g = grey(at(x, y));
      coloured += g < 0 ? 1 : 0;
      width[static_cast<size_t>(y)] += g > threshold ? 1 : 0;
    }
    if (coloured > r.right / 3)
      for (int d = -3; d <= 3; ++d) crossed[static_cast<size_t>(std::clamp(y + d, 0, static_cast<int>(r.bottom) - 1))] = true;
  }
  for (int y = 4; y < r.bottom - 4; ++y)
    if (width[static_cast<size_t>(y)] >= 3) {
      if (lumen.first < 0) lumen.first = y;
      lumen.last = y;
    }
  if (lumen.first < 0) return lumen;
  std::vector<int> inner;
  const int span = lumen.last - lumen.first;
  for (int y = lumen.first + span / 10; y <= lumen.last - span / 10; ++y)
    if (!crossed[static_cast<size_t>(y)]) inner.push_back(width[static_cast<size_t>(y)]);
  if (inner.empty()) return lumen;
  std::vector<int> sorted = inner;
  std::sort(sorted.begin(), sorted.end());
  const int healthy = sorted[sorted.size() * 3 / 4];
  int from = -1, till = -1;
  for (int y = lumen.first + span / 10; y <= lumen.last - span / 10; ++y) {
    if (crossed[static_cast<size_t>(y)] || width[static_cast<size_t>(y)] >= healthy * 3 / 4) continue;
    if (from < 0) from = y;
    till = y;
  }
  if (from >= 0) lumen.narrowing = 0.5 * (from + till);
  return lumen;
}

// Where the narrowest short axis lies along the vessel, as a fraction of its samples (the
// graph's abscissa, 0 at the vessel's start).
float NarrowestFraction(VA_Vessel& v) {
  const std::vector<float>& d = *v.GetMinDiameters();
  size_t at = d.size() / 10;
  for (size_t i = d.size() / 10; i < d.size() * 9 / 10; ++i)
    if (d[i] > 0.0f && d[i] < d[at]) at = i;
  return static_cast<float>(at) / static_cast<float>(d.size() - 1);
}

// Two points on the oblique series' helix, the first at height `z0`, the second at `z1`
// (chosen so that the stenosis lies nearer one end): the centre line runs from the first
// point to the second within a millimetre of the helix's axis; the panorama shows the
// vessel from the first point at its top, the stenosis's narrowing where it lies along the
// vessel from there, and the graph's curves (the short axis) likewise.
class VesselWorkspaceOblique : public VesselWorkspace {
 public:
  void Run(bool otherWay, float z0, float z1, const std::string& name) {
    using P = kxtest::ObliqueAngioPhantom;
    ASSERT_NO_FATAL_FAILURE(OpenOblique(otherWay));
    std::shared_ptr<VA_BaseParams> params = AnalyseThrough({P::Helix(z0), P::Helix(z1)});
    ASSERT_TRUE(params) << (messages.empty() ? std::string("no analysis step") : messages.front());
    std::shared_ptr<VA_Vessel> vessel = params->GetCurrentVessel();
    ASSERT_TRUE(vessel);
    TI_BSpline* line = vessel->GetCenterLine();
    ASSERT_NE(line, nullptr);
    EXPECT_LT((line->GetValue(0.0f) - P::Helix(z0)).Abs(), 1.5f) << "the centre line does not start at the first point";
    EXPECT_LT((line->GetValue(1.0f) - P::Helix(z1)).Abs(), 1.5f) << "the centre line does not end at the second point";
    EXPECT_LT(WorstDistance(line, [](const TI_3Vec& p) { return P::HelixAxisDistance(p); }), 1.0f);
    // Where the stenosis's middle lies along the vessel from the first point.
    const float stenosis = 0.5f * (P::kStenosisZ0 + P::kStenosisZ1);
    const float expected = std::fabs(stenosis - z0) / std::fabs(z1 - z0);
    EXPECT_NEAR(NarrowestFraction(*vessel), expected, 0.06f) << "the graph does not run from the first point";
    ASSERT_TRUE(Settle());
    Dsp_Window* curve = Seek<Dsp_WndManager>("Curve")->GetWindow();
    ASSERT_NE(curve, nullptr);
    kxtest::PumpUntil([] { return TI_Multithread::IsIdle(); }, 30000);
    kxtest::PumpUntil([] { return false; }, 800);
    kxtest::SaveWindowPng(curve->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "wsbridge_vessel_oblique_panorama_" + name);
    Png("oblique_" + name);
    const PanoramaLumen lumen = ReadPanorama(curve->GetSafeHwnd());
    ASSERT_GE(lumen.first, 0) << "the panorama shows no vessel";
    ASSERT_GE(lumen.narrowing, 0.0) << "the panorama shows no narrowing";
    const double along = (lumen.narrowing - lumen.first) / std::max(1, lumen.last - lumen.first);
    EXPECT_NEAR(along, expected, 0.08) << "the panorama does not run from the first point (rows " << lumen.first << ".."
                                       << lumen.last << ", narrowing at " << lumen.narrowing << ")";
  }
};

// The four ways: each end first, on the series stacked either way (the search itself runs
// from the lowest slice, which is the first point in only two of them).
TEST_F(VesselWorkspaceOblique, TwoPointsFromTheLowEndGiveThePanoramaFromTheFirstPoint) {
  Run(false, kxtest::ObliqueAngioPhantom::kLandmarkZ0, 60.0f, "up");
}
TEST_F(VesselWorkspaceOblique, TwoPointsFromTheHighEndGiveThePanoramaFromTheFirstPoint) {
  Run(false, 60.0f, kxtest::ObliqueAngioPhantom::kLandmarkZ0, "down");
}
TEST_F(VesselWorkspaceOblique, TwoPointsFromTheLowEndOnTheSeriesStackedTheOtherWayGiveThePanoramaFromTheFirstPoint) {
  Run(true, kxtest::ObliqueAngioPhantom::kLandmarkZ0, 60.0f, "up_other_way");
}
TEST_F(VesselWorkspaceOblique, TwoPointsFromTheHighEndOnTheSeriesStackedTheOtherWayGiveThePanoramaFromTheFirstPoint) {
  Run(true, 60.0f, kxtest::ObliqueAngioPhantom::kLandmarkZ0, "down_other_way");
}

// Three points on the oblique series' bifurcation (the trunk's start, then the two
// branches' ends), on the series stacked the other way: each vessel runs from the trunk's
// start through the junction to its own branch's end; the toolbar's branch switch makes
// the other one current, again the trunk and a branch (not a V over the two branches),
// and the panorama's "Right Branch" brings the first back.
TEST_F(VesselWorkspaceOblique, ThreePointsOnTheBifurcationGiveTheTrunkAndEachBranch) {
  using P = kxtest::ObliqueAngioPhantom;
  ASSERT_NO_FATAL_FAILURE(OpenOblique(true));
  std::shared_ptr<VA_BaseParams> params = AnalyseThrough({P::Start(), P::End(0), P::End(1)});
  ASSERT_TRUE(params) << (messages.empty() ? std::string("no analysis step") : messages.front());
  ASSERT_EQ(params->m_vesselCount, 2);
  const auto check = [&](int vessel, int branch) {
    SCOPED_TRACE(vessel);
    ASSERT_TRUE(params->m_vessels[vessel]);
    TI_BSpline* line = params->m_vessels[vessel]->GetCenterLine();
    ASSERT_NE(line, nullptr);
    EXPECT_LT((line->GetValue(0.0f) - P::Start()).Abs(), 2.0f) << "the vessel does not start at the trunk's start";
    EXPECT_LT((line->GetValue(1.0f) - P::End(branch)).Abs(), 2.0f) << "the vessel does not end at its branch's end";
    EXPECT_LT(WorstDistance(line,
                            [&](const TI_3Vec& p) {
                              if ((p - P::Junction()).Abs() < 2.0f * P::kTrunkRadius) return 0.0f;
                              return P::BranchAxisDistance(p, branch);
                            }),
              1.0f);
  };
  check(0, 0);
  check(1, 1);
  const int before = params->m_currentVessel;
  HWND button = ToolbarControl("ACTION_SWITCH_ILIAC");
  ASSERT_NE(button, nullptr);
  RECT b{};
  ::GetClientRect(button, &b);
  kxtest::Click(button, POINT{b.right / 2, b.bottom / 2});
  kxtest::PumpMessages();
  ASSERT_NE(params->m_currentVessel, before) << "the switch left the current vessel";
  check(params->m_currentVessel, params->m_currentVessel);
  ASSERT_TRUE(Settle());
  Png("oblique_bifurcation_other_branch");

  // The panorama's branch choice, clicked, and "Right Branch" chosen from its menu where
  // that entry shows: the right branch (the first end, at the patient's right) is current
  // again, the trunk and that branch, and the panorama's curve is its centre line.
  auto* curveManager = Seek<VA_CurveWndManager>("Curve");
  ASSERT_NE(curveManager, nullptr);
  GE_MultiChoiceMenu* choice = curveManager->GetBranchMenu();
  ASSERT_NE(choice, nullptr) << "the panorama has no branch choice";
  UINT position = 0;
  for (int i = 0; i < choice->GetNStates(); ++i)
    if (choice->GetLabel(i) == 0) position = static_cast<UINT>(i);
  HMENU probe = ::CreatePopupMenu();
  ::DestroyMenu(probe);
  ShownMenu driver;
  ASSERT_TRUE(driver.Create());
  bool shown = false, clicked = false;
  driver.action = [&](HWND popup) {
    shown = true;
    clicked = ClickShownEntry(popup, probe, position);
  };
  driver.Arm();
  const HWND panorama = curveManager->GetWindow()->GetSafeHwnd();
  const POINT at{static_cast<LONG>(choice->GetPosition().x) + 14, static_cast<LONG>(choice->GetPosition().y)};
  kxtest::MouseMove(panorama, at);
  kxtest::Click(panorama, at);
  kxtest::PumpUntil([&] { return shown && !::FindWindowA("#32768", nullptr); }, 5000);
  kxtest::PumpMessages();
  driver.DestroyWindow();
  ASSERT_TRUE(shown) << "the branch choice shows no menu";
  ASSERT_TRUE(clicked);
  EXPECT_EQ(params->m_currentVessel, 0) << "\"Right Branch\" did not make the right branch current";
  check(params->m_currentVessel, params->m_currentVessel);
  auto* shownCurve = dynamic_cast<TI_BSpline*>(curveManager->GetMPRParams()->GetCurve().get());
  ASSERT_NE(shownCurve, nullptr);
  TI_BSpline* right = params->m_vessels[0]->GetCenterLine();
  for (float t : {0.0f, 0.5f, 1.0f})
    EXPECT_LT((shownCurve->GetValue(t) - right->GetValue(t)).Abs(), 0.01f) << "the panorama shows another curve, t " << t;
  ASSERT_TRUE(Settle());
  Png("oblique_bifurcation_right_branch");
}

// An entry's action that counts the appliers which carry it out.
class CarriedAction : public Dsp_ActionModeChanger {
 public:
  using Dsp_ActionModeChanger::Dsp_ActionModeChanger;
  bool Process(Dsp_Applier& applier) override {
    const bool done = Dsp_ActionModeChanger::Process(applier);
    if (done) ++carriedOut;
    return done;
  }
  int carriedOut = 0;
};

// The window managers of a tree whose windows are shown and have a context menu.
class MenuWindows : public Dsp_Visitor {
 public:
  using Dsp_Visitor::Visit;
  void Visit(Dsp_GrpManager& group) override {
    for (int i = 0; i < group.GetNSubManagers(); ++i)
      if (std::shared_ptr<Dsp_Manager> child = group.GetSubManager(i)) child->Accept(*this);
  }
  void Visit(Dsp_WndManager& manager) override {
    Dsp_Window* w = manager.GetWindow();
    RECT r{};
    if (w) ::GetClientRect(w->GetSafeHwnd(), &r);
    // A view stacked under another (the 3D group's hidden one) has no place on the screen.
    if (w && w->GetActionMenuFactory() && ::IsWindowVisible(w->GetSafeHwnd()) && r.right > 0 && r.bottom > 0)
      found.push_back(&manager);
  }
  std::vector<Dsp_WndManager*> found;
};

struct MenuEntry {
  UINT id;
  std::string name;
  bool grayed;
};

void CollectEntries(CMenu* menu, std::vector<MenuEntry>& out) {
  for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
    const UINT state = menu->GetMenuState(i, MF_BYPOSITION);
    if (state & MF_SEPARATOR) continue;
    if (CMenu* sub = menu->GetSubMenu(static_cast<int>(i))) {
      CollectEntries(sub, out);
      continue;
    }
    const UINT id = menu->GetMenuItemID(static_cast<int>(i));
    out.push_back({id, RC_Library::Button(id).name, (state & (MF_GRAYED | MF_DISABLED)) != 0});
  }
}

// Every entry of every context menu of the workspace, in both steps of a three-point
// analysis (the bifurcation: the iliac switch has a second branch), chosen as the menu
// chooses it: a toolbar button's entry is spread over the tree as the window's command
// handler spreads it, and at least one window's applier must carry it out; the windowing
// entries window the image; the film composer's entry hands the window's picture to the
// caller. Entries the menu shows disabled cannot be chosen and are left.
TEST_F(VesselWorkspace, EveryContextMenuEntryOfBothStepsReachesItsAction) {
  CtAngioBifurcation phantom;
  ASSERT_NO_FATAL_FAILURE(OpenPhantom(phantom));
  ASSERT_TRUE(Settle());
  const std::initializer_list<TI_3Vec> points = {CtAngioBifurcation::Start(), CtAngioBifurcation::End(0),
                                                 CtAngioBifurcation::End(1)};
  ASSERT_NO_FATAL_FAILURE(ClickLandmarks(points));
  ASSERT_EQ(Landmarks().size(), 3u);

  // What an entry needs done before it, when it has nothing to act on.
  const std::map<std::string, std::string> preparations = {{"ACTION_CLIPPING_TO_VOI", "ACTION_CLIPPING_SPHERE"},
                                                            {"ACTION_UNDO_VOI", "ACTION_CLIPPING_TO_VOI"}};
  const auto everyEntry = [&](const char* step, const std::vector<std::string>& expectedWindows) {
    SCOPED_TRACE(step);
    // The windows shown now; one whose menu was gone through is not taken again (an entry
    // may show another: the 3D group's volume rendering in place of its MIP).
    std::vector<Dsp_WndManager*> done;
    const auto nextWindow = [&]() -> Dsp_WndManager* {
      MenuWindows visit;
      static_cast<Dsp_Manager*>(Root().get())->Accept(visit);
      for (Dsp_WndManager* w : visit.found)
        if (std::find(done.begin(), done.end(), w) == done.end()) return w;
      return nullptr;
    };
    int chosen = 0;
    while (Dsp_WndManager* w = nextWindow()) {
      done.push_back(w);
      const std::string type = w->GetType() ? *w->GetType() : "";
      SCOPED_TRACE(type);
      Dsp_Window* window = w->GetWindow();
      w->SetWindowActive();
      ZRMFC_MenuXP menu;
      ASSERT_TRUE(menu.CreatePopupMenu());
      ASSERT_TRUE(window->GetActionMenuFactory()->BuildMenu(&menu));
      std::vector<MenuEntry> entries;
      CollectEntries(&menu, entries);
      EXPECT_GT(entries.size(), 5u);
      // The entry's button spread over the tree as the window's command handler spreads
      // it: how many appliers carried it out (-1: a button of no known spread).
      const auto spread = [&](const std::string& name) {
        const RC_ButtonDesc button = RC_Library::Button(name.c_str());
        CarriedAction action(name);
        std::unique_ptr<Dsp_InteractionSpread> over(Dsp_InteractionSpreadFactory::CreateNew(&action, button.actionType.c_str()));
        if (over) static_cast<Dsp_Manager*>(Root().get())->Accept(*over);
        return over ? action.carriedOut : -1;
      };
      // An entry whose action has nothing to act on now (nothing to undo, no clipping
      // shape to cut to) is first given it, as the user would: a clipping sphere (its
      // entry switches it on or off), the volume of interest cut to it.
      const std::shared_ptr<Dsp_Applier> own = w->GetApplier();
      std::function<void(const std::string&)> makeAvailable = [&](const std::string& name) {
        const auto before = preparations.find(name);
        for (int attempt = 0; before != preparations.end() && own && !own->IsFunctionalityAvailable(name) && attempt < 2;
             ++attempt) {
          makeAvailable(before->second);
          EXPECT_GT(spread(before->second), 0) << before->second;
        }
      };
      // No applier takes a name it does not know (the count means something).
      EXPECT_EQ(spread("ACTION_NO_SUCH_ENTRY"), 0);
      for (const MenuEntry& e : entries) {
        SCOPED_TRACE(e.name.empty() ? std::to_string(e.id) : e.name);
        // Disabled entries cannot be chosen (the dictation while it is switched off).
        if (e.grayed) continue;
        w->SetWindowActive();
        makeAvailable(e.name);
        ++chosen;
        // What the window's command handler does first: no background pass runs meanwhile.
        TI_Multithread().StopBackgroundWait(0);
        w->SetWindowActive();
        if (e.id >= 49999 && e.id <= 50999) {
          ASSERT_FALSE(e.name.empty());
          EXPECT_GT(spread(e.name), 0) << "no applier carries it out";
          if (e.name == "ACTION_RESET_LANDMARK") {
            EXPECT_EQ(Main()->GetNLandmarks(), 0);
          }
        } else if (e.id >= 1104 && e.id <= 1123) {
          w->SetWindowing(11, 22, false);
          ::SendMessageA(window->GetSafeHwnd(), WM_COMMAND, e.id, 0);
          int centre = 0, width = 0;
          bool inverted = false;
          w->GetParams()->GetWindowing(centre, width, inverted);
          EXPECT_TRUE(centre != 11 || width != 22) << "the windowing entry did not window the image";
        } else if (e.name == "ACTION_ADD_TO_FILM_COMPOSER") {
          const size_t before = caller.received.size();
          ::SendMessageA(window->GetSafeHwnd(), WM_COMMAND, e.id, 0);
          kxtest::PumpMessages();
          ASSERT_GT(caller.received.size(), before);
          EXPECT_EQ(caller.received.back(), static_cast<UINT>(UM_WS_ADD_FILE));
        } else {
          ADD_FAILURE() << "an entry of command " << e.id << " that this test does not know";
        }
        kxtest::PumpMessages();
        EXPECT_TRUE(messages.empty()) << messages.front();
        messages.clear();
      }
    }
    std::vector<std::string> types;
    for (Dsp_WndManager* w : done) types.push_back(w->GetType() ? *w->GetType() : "");
    std::vector<std::string> expected = expectedWindows;
    std::sort(types.begin(), types.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(types, expected);
    EXPECT_GT(chosen, 40);
    std::printf("%s: %d entries chosen in %zu windows (%s)\n", step, chosen, done.size(),
                [&] { std::string t; for (const std::string& n : types) t += n + " "; return t; }().c_str());
  };

  // The definition step: the four MPR windows and the 3D view.
  Dsp_Window* panel = Seek<VA_Wiz_WndManager>("Wiz")->GetWindow();
  const int shownLayers = panel->GetDisplayedLayers();
  everyEntry("definition", {"Axial", "Coronal", "Sagittal", "Main", "MIP"});
  // The overlay entries (they reach every window) hid the panel's instructions and its
  // button: shown again as the user would, by the same entry.
  for (int i = 0; i < 3 && panel->GetDisplayedLayers() != shownLayers; ++i)
    Dsp_MenuFactory::ApplyButtonAction(Main(), static_cast<unsigned>(RC_Library::Button("ACTION_SHOW_HIDE_OVERLAY").id));
  ASSERT_EQ(panel->GetDisplayedLayers(), shownLayers);
  // The landmarks' reset entry left the main window without points: placed again in the
  // landmark mode.
  ASSERT_EQ(Landmarks().size(), 0u);
  ASSERT_TRUE(Main()->GetApplier()->ApplyFunctionality("ACTION_LANDMARK"));
  ASSERT_NO_FATAL_FAILURE(ClickLandmarks(points));
  ASSERT_EQ(Landmarks().size(), 3u);
  VA_GrpManager* definition = Vessel();
  Proceed();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return Vessel() && Vessel() != definition; }, 30000)) << messages.size();
  ASSERT_EQ(Vessel()->GetVACommonParams()->m_vesselCount, 2);
  ASSERT_TRUE(Settle());
  // The analysis step: the main, sectional and curve windows and the 3D view.
  everyEntry("analysis", {"Main", "Sectional", "Curve", "MIP"});
}

TEST_F(VesselWorkspace, PointsThatNoVesselJoinsLeaveTheWorkspaceInTheDefinitionStep) {
  CtAngioPhantom phantom;
  ASSERT_NO_FATAL_FAILURE(OpenPhantom(phantom));
  ASSERT_TRUE(Settle());
  // Both points in the soft tissue beside the tube.
  ASSERT_NO_FATAL_FAILURE(ClickLandmarks({TI_3Vec(6.0f, 20.0f, 10.0f), TI_3Vec(6.0f, 20.0f, 60.0f)}));
  ASSERT_EQ(Landmarks().size(), 2u);
  VA_GrpManager* definition = Vessel();
  Proceed();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return !messages.empty(); }, 30000));
  EXPECT_NE(messages.front().find("No vessel was found"), std::string::npos) << messages.front();
  kxtest::PumpMessages();
  EXPECT_EQ(Vessel(), definition);
  EXPECT_EQ(Vessel()->GetVACommonParams()->m_step, 1);
  EXPECT_NE(Seek<VA_Wiz_WndManager>("Wiz"), nullptr);
  EXPECT_EQ(Landmarks().size(), 2u);
}

}  // namespace
