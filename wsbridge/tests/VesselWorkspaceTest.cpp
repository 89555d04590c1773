// The vessel analysis in the running workspace: the CT-angiography phantoms written as
// DICOM series and handed over as the viewer does, the layout "VA_Root" chosen from the
// menu, landmarks clicked on the main MPR window, the wizard panel's proceed button
// turning the workspace to the analysis step, the key section dragged on the panorama,
// the toolbar's previous-step button going back to the definition step with the points
// kept, and its next-step button going on again.
#include <wsbridge/Ext_Interface.h>
#include <wsbridge/Ext_OXU_Frame.h>
#include <wsbridge/Ext_OXU_View.h>

#include "WorkspaceSite.h"

#include <advworkspace/OXU_ManagerTreeFactory.h>
#include <artpack/RC_Library.h>
#include <foundation/AppColorsSystem.h>
#include <foundation/GParameterSet.h>
#include <lumentrack/VA_GE_Graph.h>
#include <lumentrack/VA_GraphWndManager.h>
#include <lumentrack/VA_GrpManager.h>
#include <lumentrack/VA_Vessel.h>
#include <lumentrack/VA_MPR_WndManager.h>
#include <lumentrack/VA_Wiz_WndManager.h>
#include <raycaster/Vol_Params.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Multithread.h>
#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_Window.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Stage.h>
#include <testsupport/CtAngioPhantom.h>
#include <testsupport/CtSeries.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <viewgrid/Dsp_MenuFactory.h>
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
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using kxtest::CtAngioBifurcation;
using kxtest::CtAngioPhantom;

// A phantom volume (raw = HU + 1024, 1 mm voxels) as one DICOM file per slice, each
// voxel's centre where the phantom has it (half a millimetre into the voxel).
std::vector<std::string> WriteVolume(const std::string& folder, TI_VolData& volume, int nx, int ny, int nz) {
  std::vector<kxtest::CtSliceGeometry> slices(static_cast<size_t>(nz));
  for (int z = 0; z < nz; ++z) {
    kxtest::CtSliceGeometry& g = slices[static_cast<size_t>(z)];
    g.position[0] = g.position[1] = 0.5;
    g.position[2] = z + 0.5;
    g.size = nx;
    g.rows = ny;
    g.spacing = 1.0;
    g.thickness = 1.0;
    const int16_t* raw = volume.GetSlices()[z];
    for (int i = 0; i < nx * ny; ++i) g.pixels.push_back(static_cast<uint16_t>(std::clamp<int>(raw[i], 0, 4095)));
    // Air in the first voxel, as outside every body: a slice of soft tissue alone has so
    // narrow a range that the viewer keeps it in 8 bits, which no volume takes.
    g.pixels[0] = 24;
  }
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
    site.Write("config/OxuLayouts.xml", kxtest::TempDir::Read(OXU_BuiltInLayoutFile()));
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
  ZRMFC_VarnToolBarSection* Toolbar() { return static_cast<Ext_OXU_Frame*>(entry->getWnd())->GetToolbar(); }
  HWND VisibleControl(int id) {
    CWndID* found = Toolbar()->o_GetCtrlArray().o_Find(id);
    for (int i = 0; found && i < found->m_windows.GetSize(); ++i)
      if (found->m_windows[i] && ::IsWindowVisible(found->m_windows[i]->GetSafeHwnd()))
        return found->m_windows[i]->GetSafeHwnd();
    return nullptr;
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
};

// Largest distance of a centre line from a truth, over its inner 90 %.
float WorstDistance(TI_BSpline* line, const std::function<float(const TI_3Vec&)>& distance) {
  float worst = 0.0f;
  for (int i = 5; i <= 95; ++i) worst = std::max(worst, distance(line->GetValue(static_cast<float>(i) / 100.0f)));
  return worst;
}

TEST_F(VesselWorkspace, ProceedFindsTheTubeAndThePreviousStepKeepsThePoints) {
  CtAngioPhantom phantom;
  wstest::ViewerSeries series([&](const std::string& folder) {
    return WriteVolume(folder, *phantom.vol, CtAngioPhantom::kNx, CtAngioPhantom::kNy, CtAngioPhantom::kNz);
  });
  ASSERT_EQ(series.files.size(), static_cast<size_t>(CtAngioPhantom::kNz));
  ASSERT_NO_FATAL_FAILURE(OpenVesselAnalysis(series));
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
  int thresholdId = 0;
  for (int id = 49999; id <= 51000 && !thresholdId; ++id) {
    int probe = id;
    TAG_sINFOS_CMD infos;
    if (Toolbar()->o_GetInfosCmd(probe, infos) && infos.name == "ACTION_SEGMENTATION_THRESHOLD") thresholdId = probe;
  }
  ASSERT_NE(thresholdId, 0);
  RefreshToolbar();
  HWND slider = VisibleControl(thresholdId);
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

// Acts on the popup menu a few timer ticks after it shows (inside the menu's own loop).
class ShownMenu : public CWnd {
 public:
  std::function<void(HWND)> action;
  bool Create() { return CreateEx(0, nullptr, "menu driver", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr) != FALSE; }
  void Arm() { SetTimer(1, 30, nullptr); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER) {
      HWND popup = ::FindWindowA("#32768", nullptr);
      if (popup && ::IsWindowVisible(popup) && action && ++m_ticks > 5) {
        auto run = std::move(action);
        action = nullptr;
        run(popup);
      } else if (!action && ++m_after > 100) {
        // A menu the action did not close is closed, so that a failure cannot hang.
        KillTimer(1);
        if (popup) ::EndMenu();
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  int m_ticks = 0;
  int m_after = 0;
};

// The stenosed tube by the mouse: the graph's narrowest bars lie at the stenosis, a double
// click there takes the key section to it, the toolbar's stenosis button sets the
// stenosis ends around it, and the table gives the percentage of the 50 % stenosis.
TEST_F(VesselWorkspace, TheGraphAndTheTableShowTheStenosisWhereAndHowNarrowItIs) {
  CtAngioPhantom phantom(5.0f, 17, true);
  wstest::ViewerSeries series([&](const std::string& folder) {
    return WriteVolume(folder, *phantom.vol, CtAngioPhantom::kNx, CtAngioPhantom::kNy, CtAngioPhantom::kNz);
  });
  ASSERT_NO_FATAL_FAILURE(OpenVesselAnalysis(series));
  VA_GrpManager* definition = Vessel();
  ASSERT_TRUE(Settle());
  ASSERT_NO_FATAL_FAILURE(
      ClickLandmarks({CtAngioPhantom::Axis(CtAngioPhantom::kZ0), CtAngioPhantom::Axis(CtAngioPhantom::kZ1)}));
  Proceed();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return Vessel() && Vessel() != definition; }, 30000)) << messages.size();
  std::shared_ptr<VA_BaseParams> params = Vessel()->GetVACommonParams();
  std::shared_ptr<VA_Vessel> vessel = params->GetCurrentVessel();
  ASSERT_TRUE(vessel);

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
  int stenosisId = 0;
  for (int id = 49999; id <= 51000 && !stenosisId; ++id) {
    TAG_sINFOS_CMD infos;
    if (Toolbar()->o_GetInfosCmd(id, infos) && infos.name == "ACTION_ADD_STENOSIS") stenosisId = id;
  }
  ASSERT_NE(stenosisId, 0);
  RefreshToolbar();
  HWND button = VisibleControl(stenosisId);
  ASSERT_NE(button, nullptr);
  RECT b{};
  ::GetClientRect(button, &b);
  kxtest::Click(button, POINT{b.right / 2, b.bottom / 2});
  kxtest::PumpMessages();
  ASSERT_TRUE(params->m_stenosisMode);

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
      RECT item{};
      for (uintptr_t h = reinterpret_cast<uintptr_t>(probe) + 4, end = h + 4 * 4000; h < end && !clicked; h += 4) {
        if (!::GetMenuItemRect(nullptr, reinterpret_cast<HMENU>(h), position, &item)) continue;
        POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        ::ScreenToClient(popup, &p);
        // The mouse's messages as the popup's queue receives them: over the entry, pressed
        // and released there.
        const LPARAM at = MAKELPARAM(p.x, p.y);
        ::PostMessageA(popup, WM_MOUSEMOVE, 0, at);
        ::PostMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessageA(popup, WM_LBUTTONUP, 0, at);
        clicked = true;
      }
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

TEST_F(VesselWorkspace, ThreeClicksFindTheBifurcation) {
  CtAngioBifurcation phantom;
  wstest::ViewerSeries series([&](const std::string& folder) {
    return WriteVolume(folder, *phantom.vol, CtAngioBifurcation::kNx, CtAngioBifurcation::kNy, CtAngioBifurcation::kNz);
  });
  ASSERT_NO_FATAL_FAILURE(OpenVesselAnalysis(series));
  ASSERT_TRUE(Settle());
  ASSERT_NO_FATAL_FAILURE(
      ClickLandmarks({CtAngioBifurcation::Start(), CtAngioBifurcation::End(0), CtAngioBifurcation::End(1)}));
  ASSERT_EQ(Landmarks().size(), 3u);
  VA_GrpManager* definition = Vessel();
  Proceed();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return Vessel() && Vessel() != definition; }, 30000)) << messages.size();
  std::shared_ptr<VA_BaseParams> params = Vessel()->GetVACommonParams();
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
}

TEST_F(VesselWorkspace, PointsThatNoVesselJoinsLeaveTheWorkspaceInTheDefinitionStep) {
  CtAngioPhantom phantom;
  wstest::ViewerSeries series([&](const std::string& folder) {
    return WriteVolume(folder, *phantom.vol, CtAngioPhantom::kNx, CtAngioPhantom::kNy, CtAngioPhantom::kNz);
  });
  ASSERT_NO_FATAL_FAILURE(OpenVesselAnalysis(series));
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
