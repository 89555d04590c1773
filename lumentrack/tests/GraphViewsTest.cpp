// The graph and table views of the analysis step on the CT-angiography phantom with its
// 50 % stenosis: the graph's bars and area curve along the vessel (the stenosis where it
// is), its rulers and overlay states, the table's values and percentages against the
// sections, a failed section shown as failed, and both windows in a real tree offscreen
// driven by the wheel.
#include <lumentrack/VA_GE_Graph.h>
#include <lumentrack/VA_GraphWndManager.h>
#include <lumentrack/VA_GrpManager.h>

#include <raycaster/Vol_Managers.h>
#include <raycaster/Vol_Params.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Raster.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_Pipeline.h>
#include <testsupport/CtAngioPhantom.h>
#include <testsupport/RecordingGraphics.h>
#include <testsupport/WindowDriver.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_RootManager.h>

#include "PhantomVessel.h"
#include "WindowTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using kxtest::CtAngioPhantom;

// The stenosed phantom's vessel, searched once for the whole program.
struct Stenosed {
  CtAngioPhantom phantom{5.0f, 11, true};
  std::shared_ptr<VA_Vessel> vessel;
  Stenosed() {
    auto v = vatest::Search(phantom.vol.get(), {CtAngioPhantom::Axis(CtAngioPhantom::kZ0), CtAngioPhantom::Axis(CtAngioPhantom::kZ1)});
    if (!v.empty()) vessel = v[0];
  }
  static Stenosed& Get() {
    static Stenosed s;
    return s;
  }
  // The position of the narrowest short axis away from the capped ends: where the user
  // puts the key point.
  float NarrowestPos() {
    const std::vector<float>& d = *vessel->GetMinDiameters();
    size_t at = d.size() / 10;
    for (size_t i = d.size() / 10; i < d.size() * 9 / 10; ++i)
      if (d[i] < d[at]) at = i;
    return static_cast<float>(at) / static_cast<float>(d.size() - 1);
  }
  // The fraction of the centre line at the middle of the stenosis plateau.
  static float StenosisPos() {
    const float mid = 0.5f * (CtAngioPhantom::kStenosisZ0 + CtAngioPhantom::kStenosisZ1);
    return CtAngioPhantom::PathLength(CtAngioPhantom::kZ0, mid) /
           CtAngioPhantom::PathLength(CtAngioPhantom::kZ0, CtAngioPhantom::kZ1);
  }
};

// Analysis-step parameters over the stenosed vessel.
std::shared_ptr<VA_BaseParams> Params(std::shared_ptr<VA_Vessel> vessel) {
  auto p = std::make_shared<VA_BaseParams>();
  p->m_vessels[0] = std::move(vessel);
  p->m_vesselCount = 1;
  p->m_step = 2;
  p->m_points[0] = CtAngioPhantom::Axis(CtAngioPhantom::kZ0);
  p->m_points[1] = CtAngioPhantom::Axis(CtAngioPhantom::kZ1);
  return p;
}

// An element manager with an output raster of the given size.
std::unique_ptr<GE_Manager> Elements(int w, int h) {
  auto m = std::make_unique<GE_Manager>();
  TI_Raster r;
  r.width = w;
  r.height = h;
  m->SetOutRaster(r);
  return m;
}

TEST(VAGraph, BarsAndAreaCurveFollowTheVesselWithTheStenosisAtItsPlace) {
  Stenosed& s = Stenosed::Get();
  ASSERT_TRUE(s.vessel);
  const int W = 200, H = 300;
  auto m = Elements(W, H);
  auto* graph = new VA_GE_Graph(m->GetContainer(), static_cast<GE_Mode>(202));
  m->AddElement(graph);
  graph->SetVACommonParams(Params(s.vessel));
  EXPECT_EQ(graph->GetPriority(), -87);
  EXPECT_EQ(graph->GetLayers(), 64);
  EXPECT_FALSE(graph->IsResettable());

  kxtest::RecordingGraphics g;
  ASSERT_TRUE(graph->Draw(&g));
  const auto lines = g.Find("DrawLine");
  const std::vector<float>& A = *s.vessel->GetMaxDiameters();
  const size_t N = A.size();
  // One outer and one inner bar per row, then N - 1 pieces of the area curve.
  ASSERT_EQ(lines.size(), static_cast<size_t>(2 * H) + N - 1);
  const float a = *std::max_element(A.begin(), A.end());
  for (int r = 0; r < H; ++r) {
    const auto& outer = lines[static_cast<size_t>(r)];
    const auto& inner = lines[static_cast<size_t>(H + r)];
    EXPECT_EQ(outer.args[1], r);
    EXPECT_EQ(outer.pen->GetColor(), kVAMaxDiameterColour);
    EXPECT_EQ(inner.pen->GetColor(), kVAShortAxisColour);
    EXPECT_LE(inner.args[2], outer.args[2] + 1) << "row " << r;
    EXPECT_LE(outer.args[2], W);
  }
  // Row 0 shows sample 0.
  EXPECT_EQ(lines[0].args[2], static_cast<int>(A[0] * W / a + 0.5f));
  // The area curve runs from the top row to the bottom one (299.99 rounds to 300).
  EXPECT_EQ(lines[2 * H].args[1], 0);
  EXPECT_EQ(lines.back().args[3], H);
  EXPECT_EQ(lines.back().pen->GetSize(), 3u);

  // The narrowest outer bar is the stenosis, at its place along the vessel (2 mm).
  int narrowest = 0;
  for (int r = H / 10; r < H - H / 10; ++r)
    if (lines[static_cast<size_t>(r)].args[2] < lines[static_cast<size_t>(narrowest)].args[2] || narrowest == 0)
      narrowest = r;
  const float length = s.vessel->GetCenterLine()->GetLength();
  const float plateau = (CtAngioPhantom::kStenosisZ1 - CtAngioPhantom::kStenosisZ0) / 2.0f;
  EXPECT_NEAR(static_cast<float>(narrowest) / H * length, Stenosed::StenosisPos() * length, plateau + 2.0f);
  // About half the healthy diameter there.
  EXPECT_NEAR(static_cast<float>(lines[static_cast<size_t>(narrowest)].args[2]) / W, 0.5f, 0.12f);

  // The manager reads millimetres of diameter across and of vessel down.
  float px = 0.0f, py = 0.0f;
  m->GetContainer()->GetPixelSize(px, py);
  EXPECT_NEAR(px, a / W, 1e-4f);
  EXPECT_NEAR(py, length / H, 1e-4f);
}

TEST(VAGraph, NothingDrawnWithoutParametersOrSamples) {
  auto m = Elements(100, 100);
  auto* graph = new VA_GE_Graph(m->GetContainer(), static_cast<GE_Mode>(202));
  m->AddElement(graph);
  auto* ruler = new VA_GE_Ruler(m->GetContainer());
  m->AddElement(ruler);
  kxtest::RecordingGraphics g;
  EXPECT_FALSE(graph->Draw(&g));
  EXPECT_FALSE(ruler->Draw(&g));
  // Parameters before any search: no vessel.
  graph->SetVACommonParams(std::make_shared<VA_BaseParams>());
  ruler->SetVACommonParams(std::make_shared<VA_BaseParams>());
  EXPECT_FALSE(graph->Draw(&g));
  EXPECT_FALSE(ruler->Draw(&g));
  EXPECT_EQ(g.Count("DrawLine") + g.Count("DrawLineShadow"), 0u);
}

TEST(VAGraph, RulersSpanTheGraphsLargestValues) {
  Stenosed& s = Stenosed::Get();
  ASSERT_TRUE(s.vessel);
  auto m = Elements(200, 300);
  struct Case {
    VA_Ruler_Type type;
    GE_Dir dir;
    const char* units;
    const std::vector<float>* curve;
  } cases[] = {{VA_RULER_DIAMETER, GE_DIR_BOTTOM, "mm", s.vessel->GetMaxDiameters()},
               {VA_RULER_AREA, GE_DIR_TOP, "mm\xb2", s.vessel->GetAreas()}};
  for (const Case& c : cases) {
    auto* ruler = new VA_GE_Ruler(m->GetContainer());
    m->AddElement(ruler);
    EXPECT_EQ(ruler->GetLayers(), 64);
    ruler->SetVACommonParams(Params(s.vessel));
    ruler->SetVARulerType(c.type);
    EXPECT_EQ(ruler->GetOriginalDirection(), c.dir);
    EXPECT_EQ(ruler->GetUnits(), c.units);
    kxtest::RecordingGraphics g;
    EXPECT_TRUE(ruler->Draw(&g));
    EXPECT_FLOAT_EQ(ruler->GetTotalSize(), *std::max_element(c.curve->begin(), c.curve->end()));
    EXPECT_GT(g.Count("DrawLineShadow"), 3u);
  }
}

// The table in stenosis mode with the key point in the stenosis and its ends in the
// healthy tube on either side.
struct TableCase {
  std::shared_ptr<VA_BaseParams> p;
  std::unique_ptr<GE_Manager> m = Elements(400, 300);
  VA_GE_Table* table = new VA_GE_Table(nullptr);
  explicit TableCase(std::shared_ptr<VA_Vessel> vessel) : p(Params(std::move(vessel))) {
    m->AddElement(table);
    table->SetVACommonParams(p);
  }
  void Stenosis(float key, float begin, float end) {
    p->m_stenosisMode = true;
    p->m_sharedPos = key;
    p->GetSection(VA_STENOSIS_BEGIN)->SetFracPos(begin);
    p->GetSection(VA_STENOSIS_END)->SetFracPos(end);
  }
};

std::string Mm(const char* format, float v) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, format, static_cast<double>(v));
  return buffer;
}

TEST(VATable, TitlesAndTheKeyPointAloneOutsideStenosisMode) {
  Stenosed& s = Stenosed::Get();
  ASSERT_TRUE(s.vessel);
  TableCase t(s.vessel);
  t.p->m_sharedPos = 0.2f;
  kxtest::RecordingGraphics g;
  t.table->Draw(&g);
  ASSERT_EQ(t.table->GetNRows(), 5);
  ASSERT_EQ(t.table->GetNColumns(), 5);
  const char* titles[5][2] = {{"", "Short\naxis"}, {"Stenosis\nbeginning", ""}, {"Key\npoint", nullptr},
                              {"Stenosis\nend", ""}, {"Percentage\nof stenosis", ""}};
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(t.table->GetCellText(r, 0), titles[r][0]);
    if (titles[r][1]) {
      EXPECT_EQ(t.table->GetCellText(r, 1), titles[r][1]);
    }
  }
  EXPECT_EQ(t.table->GetCellText(0, 4), "Distance");
  auto k = t.p->GetSection(VA_KEY_POINT);
  EXPECT_EQ(t.table->GetCellText(2, 1), Mm("%5.2f mm", k->GetValue(VA_SHORT_AXIS)));
  EXPECT_EQ(t.table->GetCellText(2, 2), Mm("%5.2f mm", k->GetValue(VA_MAX_DIAMETER)));
  EXPECT_EQ(t.table->GetCellText(2, 3), Mm("%5.0f mm\xb2", k->GetValue(VA_AREA)));
  // No distance without the stenosis beginning; nothing in the other rows.
  EXPECT_EQ(t.table->GetCellText(2, 4), "");
  for (int r : {1, 3, 4})
    for (int c = 1; c < 5; ++c) EXPECT_EQ(t.table->GetCellText(r, c), "") << r << "," << c;
  // The healthy tube: 8 mm across.
  EXPECT_NEAR(k->GetValue(VA_SHORT_AXIS), 8.0f, 1.0f);
  // The texts are drawn.
  size_t texts = 0;
  for (const auto& call : g.Calls())
    if (call.op.rfind("DrawText", 0) == 0 && call.text == t.table->GetCellText(2, 1)) ++texts;
  EXPECT_EQ(texts, 1u);
}

TEST(VATable, EveryTextStaysInsideItsCell) {
  Stenosed& s = Stenosed::Get();
  ASSERT_TRUE(s.vessel);
  TableCase t(s.vessel);
  t.Stenosis(0.5f, 0.3f, 0.7f);
  kxtest::RecordingGraphics g;
  t.table->Draw(&g);
  std::vector<int> rows;  // the horizontal grid lines
  for (const auto& call : g.Calls())
    if (call.op == "DrawLineShadow" && call.args[1] == call.args[3]) rows.push_back(call.args[1]);
  ASSERT_GE(rows.size(), 4u);
  size_t twoLine = 0;
  for (const auto& call : g.Calls()) {
    if (call.op != "DrawTextShadow" || call.text.empty()) continue;
    SCOPED_TRACE(call.text);
    twoLine += call.text.find('\n') != std::string::npos;
    ASSERT_TRUE(call.font.has_value());
    int w = 0, h = 0;
    kxtest::RecordingGraphics::MeasureText(&w, &h, call.text.c_str(), *call.font);
    // Centred on the row's middle, the block crosses no grid line.
    EXPECT_TRUE(call.args[2] & FWK::TEXT_VCENTER);
    const int top = call.args[1] - h / 2, bottom = top + h;
    for (int y : rows) EXPECT_FALSE(y >= top && y <= bottom) << "line at " << y << " crosses " << top << ".." << bottom;
  }
  EXPECT_EQ(twoLine, 6u);
}

TEST(VATable, PercentagesOfTheFiftyPercentStenosis) {
  Stenosed& s = Stenosed::Get();
  ASSERT_TRUE(s.vessel);
  TableCase t(s.vessel);
  const float key = s.NarrowestPos();
  t.Stenosis(key, key - 0.25f, key + 0.25f);
  const unsigned before = t.table->GetID();
  t.table->UpdateCells();
  auto b = t.p->GetSection(VA_STENOSIS_BEGIN);
  auto e = t.p->GetSection(VA_STENOSIS_END);
  auto k = t.p->GetSection(VA_KEY_POINT);
  // Each row shows its own section's values.
  EXPECT_EQ(t.table->GetCellText(1, 1), Mm("%5.2f mm", b->GetValue(VA_SHORT_AXIS)));
  EXPECT_EQ(t.table->GetCellText(3, 2), Mm("%5.2f mm", e->GetValue(VA_MAX_DIAMETER)));
  // Distances along the vessel from the stenosis beginning.
  const float length = s.vessel->GetCenterLine()->GetLength();
  EXPECT_EQ(t.table->GetCellText(1, 4), Mm("%5.2f mm", 0.0f));
  EXPECT_EQ(t.table->GetCellText(2, 4), Mm("%5.2f mm", 0.25f * length));
  EXPECT_EQ(t.table->GetCellText(3, 4), Mm("%5.2f mm", 0.5f * length));
  // 50 % of the diameter (within 5 points), 75 % of the area (within 8).
  int diameter = 0, maxDiameter = 0, area = 0;
  ASSERT_EQ(std::sscanf(t.table->GetCellText(4, 1).c_str(), "%d %%", &diameter), 1);
  ASSERT_EQ(std::sscanf(t.table->GetCellText(4, 2).c_str(), "%d %%", &maxDiameter), 1);
  ASSERT_EQ(std::sscanf(t.table->GetCellText(4, 3).c_str(), "%d %%", &area), 1);
  EXPECT_NEAR(diameter, 50, 5);
  // The longest chord of a small digital contour runs corner to corner: a looser bound.
  EXPECT_NEAR(maxDiameter, 50, 10);
  EXPECT_NEAR(area, 75, 8);
  const float p = 1.0f - 2.0f * k->GetValue(VA_SHORT_AXIS) / (b->GetValue(VA_SHORT_AXIS) + e->GetValue(VA_SHORT_AXIS));
  EXPECT_EQ(diameter, static_cast<int>(p * 100.0f + 0.5f));
  EXPECT_EQ(t.table->GetCellText(4, 4), "");
  // Moving a section moves the table's stamp: it redraws.
  t.p->m_sharedPos = key + 0.01f;
  EXPECT_NE(t.table->GetID(), before);
}

// The key point in the healthy tube between ends in the stenosis: the vessel widens there,
// the percentages are negative and are rounded by adding a half and truncating toward zero
// (a widening of 77.7 % reads "-77 %", not "-78 %").
TEST(VATable, NegativePercentagesOfAWideningRoundTowardZero) {
  Stenosed& s = Stenosed::Get();
  ASSERT_TRUE(s.vessel);
  TableCase t(s.vessel);
  const float narrow = s.NarrowestPos();
  t.Stenosis(narrow - 0.25f, narrow - 0.01f, narrow + 0.01f);
  t.table->UpdateCells();
  auto b = t.p->GetSection(VA_STENOSIS_BEGIN);
  auto e = t.p->GetSection(VA_STENOSIS_END);
  auto k = t.p->GetSection(VA_KEY_POINT);
  const VA_Value_Type kinds[3] = {VA_SHORT_AXIS, VA_MAX_DIAMETER, VA_AREA};
  for (int c = 1; c <= 3; ++c) {
    SCOPED_TRACE(c);
    const VA_Value_Type m = kinds[c - 1];
    const float p = 1.0f - 2.0f * k->GetValue(m) / (b->GetValue(m) + e->GetValue(m));
    ASSERT_LT(p, -0.5f);  // a widening of more than half
    const float hundredths = p * 100.0f + 0.5f;
    // The case tells truncation from flooring only off a whole number.
    ASSERT_NE(hundredths, std::floor(hundredths));
    int shown = 0;
    ASSERT_EQ(std::sscanf(t.table->GetCellText(4, c).c_str(), "%d %%", &shown), 1);
    EXPECT_EQ(shown, static_cast<int>(hundredths));
    EXPECT_EQ(shown, static_cast<int>(std::floor(hundredths)) + 1);
  }
}

TEST(VATable, AFailedSectionShowsThatItFailedNotANumber) {
  Stenosed& s = Stenosed::Get();
  ASSERT_TRUE(s.vessel);
  // A vessel of its own: a zero threshold leaves an empty lumen mask, so no contour is found.
  auto v = vatest::Search(s.phantom.vol.get(), {CtAngioPhantom::Axis(CtAngioPhantom::kZ0), CtAngioPhantom::Axis(CtAngioPhantom::kZ1)});
  ASSERT_EQ(v.size(), 1u);
  v[0]->SetThreshold(0.0f);
  TableCase t(v[0]);
  t.Stenosis(0.5f, 0.3f, 0.7f);
  t.table->UpdateCells();
  for (int r : {1, 2, 3})
    for (int c : {1, 2, 3}) EXPECT_EQ(t.table->GetCellText(r, c), "failed") << r << "," << c;
  for (int c : {1, 2, 3}) EXPECT_EQ(t.table->GetCellText(4, c), "failed");
}

// ---- the two windows in a tree ------------------------------------------------------

class VAGraphViews : public ::testing::Test {
 protected:
  static constexpr int kW = 600, kH = 400;
  void SetUp() override {
    Stenosed& s = Stenosed::Get();
    ASSERT_TRUE(s.vessel);
    ASSERT_TRUE(host.CreateEx(0, nullptr, "vessel", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr));
    root = std::make_shared<Vol_RootManager>();
    group = std::make_shared<vatest::Group>();
    root->AddManager(group);
    root->SetCWnd(&host);
    host.root = root.get();
    group->SetVACommonParams(Params(s.vessel));
    graph = std::make_shared<VA_GraphWndManager>();
    table = std::make_shared<VA_TableWndManager>();
    graph->GetLayout()->SetRelativeRect(TI_Rect(0, 0, Dsp_Layout::kSpan / 2, Dsp_Layout::kSpan));
    table->GetLayout()->SetRelativeRect(TI_Rect(Dsp_Layout::kSpan / 2, 0, Dsp_Layout::kSpan / 2, Dsp_Layout::kSpan));
    group->AddManager(graph);
    group->AddManager(table);
    root->CalculateRect(TI_Rect(0, 0, kW, kH));
    root->Initialize();
  }
  void TearDown() override {
    TI_Multithread().StopBackgroundWait(0);
    root.reset();
    group.reset();
    graph.reset();
    table.reset();
    host.DestroyWindow();
    TI_Multithread().SetInterruptRequest(false);
  }
  VA_BaseParams& P() { return *group->GetVACommonParams(); }
  Dsp_Window* GraphWindow() { return graph->GetWindow(); }
  Dsp_Window* TableWindow() { return table->GetWindow(); }
  bool Settle() { return vatest::SettleWindows(*root, {GraphWindow(), TableWindow()}); }
  std::string Png(Dsp_Window* w, const std::string& name) {
    return kxtest::SaveWindowPng(w->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "lumentrack_" + name);
  }
  vatest::Host host;
  std::shared_ptr<Vol_RootManager> root;
  std::shared_ptr<vatest::Group> group;
  std::shared_ptr<VA_GraphWndManager> graph;
  std::shared_ptr<VA_TableWndManager> table;
};

TEST_F(VAGraphViews, TheGraphShowsTheStenosisAndTheTableTheKeyPoint) {
  ASSERT_NE(dynamic_cast<VA_GraphWindow*>(GraphWindow()), nullptr);
  ASSERT_NE(TableWindow(), nullptr);
  P().m_sharedPos = Stenosed::Get().NarrowestPos();
  ASSERT_TRUE(Settle());
  Png(GraphWindow(), "graph");
  Png(TableWindow(), "table");
  // The maximum-diameter bars (light blue, RGB 06 DE F4) are narrower at the stenosis
  // than near the ends of the vessel.
  CRect r;
  GraphWindow()->GetClientRect(&r);
  const int border = GraphWindow()->GetBorderWidth();
  const int h = r.Height() - 2 * border;
  const int atStenosis = border + static_cast<int>(Stenosed::Get().NarrowestPos() * static_cast<float>(h));
  const int healthy = border + h / 5;
  const int outer = 0x06DEF4, inner = 0x0682BE;
  const int wideHealthy = vatest::CountInRow(GraphWindow(), healthy, outer) + vatest::CountInRow(GraphWindow(), healthy, inner);
  const int wideStenosis = vatest::CountInRow(GraphWindow(), atStenosis, outer) + vatest::CountInRow(GraphWindow(), atStenosis, inner);
  EXPECT_GT(wideHealthy, 0);
  EXPECT_LT(wideStenosis, wideHealthy * 3 / 4) << healthy << " vs " << atStenosis;
  // The table holds the key point's values.
  ASSERT_NE(table->GetTable(), nullptr);
  EXPECT_EQ(table->GetTable()->GetCellText(2, 1),
            Mm("%5.2f mm", P().GetSection(VA_KEY_POINT)->GetValue(VA_SHORT_AXIS)));
  EXPECT_NEAR(P().GetSection(VA_KEY_POINT)->GetValue(VA_SHORT_AXIS), 2.0f * CtAngioPhantom::kStenosisRadius, 1.0f);
}

TEST_F(VAGraphViews, TheWheelMovesTheActiveSectionAndControlOrAHeldButtonDoesNot) {
  ASSERT_TRUE(Settle());
  // The position is written here directly, as the application writes it: with the
  // background rendering (which reads it) stopped.
  TI_Multithread().StopBackgroundWait(0);
  P().m_sharedPos = 0.5f;
  const POINT at{50, 50};
  kxtest::Wheel(GraphWindow()->GetSafeHwnd(), at, 120);
  EXPECT_NEAR(static_cast<float>(P().m_sharedPos), 0.488f, 1e-5f);
  kxtest::Wheel(GraphWindow()->GetSafeHwnd(), at, -240);
  EXPECT_NEAR(static_cast<float>(P().m_sharedPos), 0.512f, 1e-5f);
  kxtest::Wheel(GraphWindow()->GetSafeHwnd(), at, 120, Qt::ControlModifier);
  EXPECT_NEAR(static_cast<float>(P().m_sharedPos), 0.512f, 1e-5f);
  // Clamped to the vessel.
  TI_Multithread().StopBackgroundWait(0);
  P().m_sharedPos = 0.0005f;
  graph->MoveParallel(120);
  EXPECT_FLOAT_EQ(static_cast<float>(P().m_sharedPos), 0.0f);
  graph->MoveParallel(-120);
  EXPECT_NEAR(static_cast<float>(P().m_sharedPos), 0.012f, 1e-6f);
  // The table follows the key point.
  ASSERT_TRUE(Settle());
  EXPECT_EQ(table->GetTable()->GetCellText(2, 2),
            Mm("%5.2f mm", P().GetSection(VA_KEY_POINT)->GetValue(VA_MAX_DIAMETER)));
}

TEST_F(VAGraphViews, TheOverlayActionStepsThroughThreeStates) {
  ASSERT_TRUE(Settle());
  auto applier = graph->GetApplier();
  ASSERT_NE(applier, nullptr);
  EXPECT_FALSE(applier->IsFunctionalityAvailable("ACTION_SHOW_HIDE_OVERLAY"));
  EXPECT_FALSE(applier->ApplyFunctionality("ACTION_NO_SUCH"));
  GraphWindow()->SetDisplayedLayers(0x3FFFFFDF);
  const int expected[] = {0x3FFFFF83, 0, 0x3FFFFFDF};
  for (int mask : expected) {
    EXPECT_TRUE(applier->ApplyFunctionality("ACTION_SHOW_HIDE_OVERLAY"));
    EXPECT_EQ(GraphWindow()->GetDisplayedLayers(), mask);
  }
  // With the graph's layers hidden no bar is drawn.
  EXPECT_TRUE(applier->ApplyFunctionality("ACTION_SHOW_HIDE_OVERLAY"));
  ASSERT_TRUE(Settle());
  CRect r;
  GraphWindow()->GetClientRect(&r);
  EXPECT_EQ(vatest::CountInRow(GraphWindow(), r.Height() / 5, 0x06DEF4), 0);
  Png(GraphWindow(), "graph_overlay_hidden");
}

TEST_F(VAGraphViews, TheStenosisCommandFillsTheTablesStenosisRows) {
  ASSERT_TRUE(Settle());
  EXPECT_EQ(table->GetTable()->GetCellText(4, 1), "");
  const float key = Stenosed::Get().NarrowestPos();
  // Written with the background rendering (which reads them) stopped, as the application does.
  TI_Multithread().StopBackgroundWait(0);
  P().m_sharedPos = key;
  P().m_step = 2;
  group->ToggleStenosis();
  ASSERT_TRUE(P().m_stenosisMode);
  P().GetSection(VA_STENOSIS_BEGIN)->SetFracPos(key - 0.25f);
  P().GetSection(VA_STENOSIS_END)->SetFracPos(key + 0.25f);
  ASSERT_TRUE(Settle());
  Png(TableWindow(), "table_stenosis");
  int diameter = 0;
  ASSERT_EQ(std::sscanf(table->GetTable()->GetCellText(4, 1).c_str(), "%d %%", &diameter), 1);
  EXPECT_NEAR(diameter, 50, 5);
  // A vessel command of another type is not the tables'.
  Dsp_Command other(Dsp_FamilyVessel, 3);
  EXPECT_FALSE(table->InterpretVACommand(&other, false));
  EXPECT_FALSE(graph->InterpretVACommand(&other, false));
}

// A part of the window tree whose background drawing holds until the pass is asked to stop,
// noting whether the stenosis mode changed while the pass ran.
class HeldPass : public Dsp_GrpManager {
 public:
  explicit HeldPass(const VA_BaseParams* params) : m_params(params), m_ui(std::this_thread::get_id()) {}
  bool DrawSubWindows(int flags) override {
    if (std::this_thread::get_id() != m_ui && !entered.exchange(true)) {
      const bool before = m_params->m_stenosisMode;
      TI_Multithread mt;
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!mt.InterruptRequest(0) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      changedWhileDrawn = m_params->m_stenosisMode != before;
    }
    return Dsp_GrpManager::DrawSubWindows(flags);
  }
  std::atomic<bool> entered{false}, changedWhileDrawn{false};

 private:
  const VA_BaseParams* m_params;
  std::thread::id m_ui;
};

// The stenosis toggle (a toolbar button or a menu entry, outside the image windows' input
// handlers) comes while a full picture is drawn in the background from the sections and
// the graph's lines: it stops that drawing before it changes them (the lines added and
// removed under the drawing were a use after free under AddressSanitizer).
TEST_F(VAGraphViews, TheStenosisToggleWaitsForThePictureBeingDrawn) {
  ASSERT_TRUE(Settle());
  TI_Multithread().StopBackgroundWait(0);
  P().m_sharedPos = Stenosed::Get().NarrowestPos();
  P().m_step = 2;
  auto held = std::make_shared<HeldPass>(&P());
  group->AddManager(held);
  GraphWindow()->InvalidateEntirePipeline();
  GraphWindow()->InvalidateGEMs();
  root->Draw();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return held->entered.load(); }, 30000)) << "no background pass";
  group->ToggleStenosis();
  EXPECT_FALSE(held->changedWhileDrawn) << "the stenosis mode changed under the background drawing";
  EXPECT_TRUE(P().m_stenosisMode);
  EXPECT_NE(graph->GetLine(VA_STENOSIS_BEGIN), nullptr);
  EXPECT_NE(graph->GetLine(VA_STENOSIS_END), nullptr);
  ASSERT_TRUE(Settle());
}

}  // namespace
