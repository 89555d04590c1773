// The cardiac result graph and text windows in a parent window that hosts them as the image
// window does, on a stenosed vessel and a ventricle analysed by the real algorithms: the
// pictures, the stenosis bar dragged through the real mouse path, the rulers' scales, the
// coalesced redraw requests.
#include "CardioFixture.h"
#include <testsupport/DialogFixture.h>

#include <testsupport/WindowDriver.h>
#include <win32/cnumbers.h>

#include <QImage>

#include <algorithm>

namespace {

using namespace cardiotest;

class ResultWindows : public kxdlgtest::DialogTest {
 protected:
  void TearDown() override {
    host.Close();
    SetLanguage("EN");  // the tests after these read the catalogue in English
    DialogTest::TearDown();
  }
  void Open() {
    ASSERT_TRUE(host.Open(&image));
    Redraw();
  }
  void Redraw() {
    kxtest::PumpMessages();
    RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    kxtest::PumpMessages();
  }
  void Save(const std::string& name) {
    Redraw();
    kxtest::SaveWindowPng(host.m_hWnd, KX_TEST_OUTPUT_DIR, name);
  }
  // Pixels of a child's client area that have the colour (0x00RRGGBB).
  static int Pixels(HWND wnd, uint32_t rgb) {
    const std::vector<uint32_t> px = kxtest::ClientPixels(wnd);
    return static_cast<int>(std::count(px.begin(), px.end(), rgb));
  }
  static uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
  GE_Ruler* Ruler(int k) {
    int seen = 0;
    GE_Container* c = image.graphManager->GetContainer();
    for (int i = 0; i < c->GetElementsNumber(); ++i)
      if (c->GetElement(i)->GetType() == GE_MODE_RULER && seen++ == k) return dynamic_cast<GE_Ruler*>(c->GetElement(i));
    return nullptr;
  }
  // The graph window's x of a centre-line position (the bars' placement).
  int BarX(int position) {
    RECT rc;
    GetClientRect(host.graph->m_hWnd, &rc);
    return static_cast<int>((0.01 + 0.98 * position / image.qca.centreLine.VertexCount()) * rc.right);
  }

  StenosedAngiogram angiogram;
  TestCardioImage image;
  ResultHostWindow host;
};

TEST_F(ResultWindows, StenosisGraphShowsTheProfileAndTheTextsItsNumbers) {
  ASSERT_TRUE(AnalyseVessel(angiogram, image.qca));
  Open();
  Save("cardio_result_qca");
  HWND graph = host.graph->m_hWnd, text = host.text->m_hWnd;
  // The two profiles in their colours, the stenosis bar in the centre colour.
  EXPECT_GT(Pixels(graph, 0x808080), 200);
  EXPECT_GT(Pixels(graph, 0xFF8040), 200);
  EXPECT_GT(Pixels(graph, Rgb(GetStenosisCenterColor())), 100);
  // The separator line of the top edge in the cell's frame colour.
  EXPECT_EQ(kxtest::ClientPixels(graph)[5], Rgb(ResultHostWindow::kFrame));
  // The graph object is set up for printing: the profile, its rectangle and the marks.
  const RECT rc = [&] {
    RECT r;
    GetClientRect(graph, &r);
    return r;
  }();
  EXPECT_EQ(image.qcaGraph.data.GetFLen(), image.qca.profile.GetFLen());
  ASSERT_NE(image.qcaGraph.dc, nullptr);
  EXPECT_NEAR((TI_2Vec(0, image.qcaGraph.yAxisEnd.y) * image.qcaGraph.graphToDevice).y, 22, 1e-3);
  EXPECT_NEAR((TI_2Vec(image.qcaGraph.xAxisEnd.x, 0) * image.qcaGraph.graphToDevice).x, rc.right - 10, 1e-3);
  EXPECT_GT(image.qcaGraph.markers[3][0].x, 0.0f);
  // Ten result lines on the text window, the element showing the same.
  ASSERT_EQ(10, image.text.lines.GetSize());
  ASSERT_NE(image.ElementLines(), nullptr);
  EXPECT_EQ(10, image.ElementLines()->GetSize());
  EXPECT_GT(Pixels(text, Rgb(GetStenosisCenterColor())), 30) << "MLD in the centre colour";
  EXPECT_GT(Pixels(text, 0xFFFFFF), 100);
  // The text width of the cell's sample line.
  EXPECT_GT(host.text->GetTextWidth(), 150);
  CGTextWnd unhosted;
  EXPECT_EQ(0, unhosted.GetTextWidth());
}

TEST_F(ResultWindows, DraggingTheStenosisBarMovesItsPosition) {
  ASSERT_TRUE(AnalyseVessel(angiogram, image.qca));
  Open();
  const std::string mldBefore = image.text.lines.GetAt(4)->m_aText[1].m_strText;
  const int before = image.qca.positions[3];
  HWND graph = host.graph->m_hWnd;
  const int x = BarX(before), y = 150;
  kxtest::MouseMove(graph, POINT{x, y});
  kxtest::MousePress(graph, POINT{x, y});
  EXPECT_EQ(GetCapture(), graph) << "the accepted button-down captures the mouse";
  for (int dx = 10; dx <= 60; dx += 10) kxtest::MouseMove(graph, POINT{x + dx, y});
  kxtest::MouseRelease(graph, POINT{x + 60, y});
  EXPECT_EQ(GetCapture(), nullptr);
  kxtest::PumpMessages();
  const int expected = before + static_cast<int>(60.0 / 0.98 / 420 * image.qca.centreLine.VertexCount());
  EXPECT_NEAR(image.qca.positions[3], expected, 2) << "from " << before;
  EXPECT_GT(host.cellUpdates, 0) << "the cell is re-rendered while the bar moves";
  // The cell's update reached the text window: the MLD is that of the new position.
  const double s = image.qca.profile.GetFirst()[2 * image.qca.positions[3]];
  const std::string mld = KxFormatC("%.2f", std::sqrt(s) * image.pixelSpacing);
  EXPECT_EQ(mld, image.text.lines.GetAt(4)->m_aText[1].m_strText) << "was " << mldBefore;
  Save("cardio_result_qca_bar_dragged");
  // A press away from every bar is not taken.
  kxtest::MousePress(graph, POINT{5, 150});
  EXPECT_NE(GetCapture(), graph);
  kxtest::MouseRelease(graph, POINT{5, 150});
}

TEST_F(ResultWindows, RulersFollowThePixelSpacing) {
  ASSERT_TRUE(AnalyseVessel(angiogram, image.qca));
  Open();
  const float length = image.qca.centreLine.GetCumLen();
  float max = 0;
  for (int i = 0; i < image.qca.profile.GetFLen(); ++i) max = std::max(max, image.qca.profile.GetFVec()[i]);
  struct Case {
    float spacing, h;
  };
  for (const Case& k : {Case{0.2f, 0.2f}, Case{-0.5f, -1.0f}, Case{-1.0f, -1.0f}, Case{0.0f, 0.0f}}) {
    SCOPED_TRACE(k.spacing);
    image.pixelSpacing = k.spacing;
    host.graph->Refresh();
    const float l = k.h * length;
    float area = 0.7853981633975f * k.h * k.h * max;
    if (k.h < 0) area = -area;
    ASSERT_NE(Ruler(0), nullptr);
    ASSERT_NE(Ruler(1), nullptr);
    EXPECT_FLOAT_EQ(Ruler(0)->GetTotalSize(), l / 0.98f);
    EXPECT_FLOAT_EQ(Ruler(0)->GetBeginningValue(), -0.01f * l / 0.98f);
    EXPECT_FLOAT_EQ(Ruler(1)->GetTotalSize(), area / 0.8f);
    EXPECT_FLOAT_EQ(Ruler(1)->GetBeginningValue(), -0.1f * area / 0.8f);
  }
}

TEST_F(ResultWindows, QueuedRequestsCauseOneUpdate) {
  ASSERT_TRUE(AnalyseVessel(angiogram, image.qca));
  Open();
  image.presentationQueries = 0;
  image.availableQueries = 0;
  for (int i = 0; i < 3; ++i) {
    host.graph->PostMessage(CGGraphWnd::kRedrawMessage, 0, 0);
    host.text->PostMessage(CGTextWnd::kRedrawMessage, 0, 0);
  }
  kxtest::PumpMessages();
  EXPECT_EQ(1, image.presentationQueries) << "graph refreshes";
  EXPECT_EQ(1, image.availableQueries) << "text updates";
}

TEST_F(ResultWindows, ContractionChartFollowsTheWallMotionDisplay) {
  AnalyseVentricle(image.vg);
  image.patient = {1.72f, 68.0f, 1.80f};
  image.pixelSpacing = 0.3f;
  Open();
  Save("cardio_result_vg");
  HWND graph = host.graph->m_hWnd;
  std::vector<uint32_t> px = kxtest::ClientPixels(graph);
  const int lit = static_cast<int>(std::count_if(px.begin(), px.end(), [](uint32_t c) { return c != 0 && c != 0x5A8CDC; }));
  EXPECT_GT(lit, 2000) << "the bars of the chart";
  GE_Container* c = image.graphManager->GetContainer();
  ASSERT_EQ(1, c->GetElementsNumber());
  auto* chart = dynamic_cast<Car_GE_BarChart*>(c->GetElement(0));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(50u, chart->GetVertexVector().size());
  EXPECT_EQ(&image.vg.selectedSection, chart->GetSelectedSegment());
  EXPECT_EQ(50, image.vgGraph.data.GetLen());
  EXPECT_EQ(15, image.vgGraph.zoneMarks.GetLen());
  // The text: volumes, ejection fraction and the information block.
  EXPECT_EQ(11, image.text.lines.GetSize());
  // Moving over a bar of the chart selects that section.
  RECT rc;
  GetClientRect(graph, &rc);
  const int bar = 30;
  kxtest::MouseMove(graph, POINT{static_cast<int>((bar + 0.5) * rc.right / 50.0), rc.bottom - 20});
  EXPECT_EQ(bar, image.vg.selectedSection);

  // Without the wall-motion display the chart is emptied, though the contours exist.
  image.wallMotion = false;
  host.graph->SendMessage(CGGraphWnd::kRedrawMessage, 0, 0);
  EXPECT_EQ(0u, chart->GetVertexVector().size());
  EXPECT_EQ(0, image.vgGraph.step);
  EXPECT_EQ(0, image.vgGraph.data.GetLen());
  Save("cardio_result_vg_no_wall_motion");
}

TEST_F(ResultWindows, APlainParentHostsEmptyWindowsOrLendsAHost) {
  CWnd parent;
  LPCSTR cls = AfxRegisterWndClass(0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
  ASSERT_TRUE(parent.CreateEx(0, cls, "Plain", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));
  CGGraphWnd graph;
  CGTextWnd text;
  ASSERT_TRUE(graph.Create(nullptr, "CGGraphWnd", WS_VISIBLE, RECT{200, 0, 400, 200}, &parent, 0));
  ASSERT_TRUE(text.Create(nullptr, "CGTextWnd", WS_VISIBLE, RECT{0, 0, 200, 200}, &parent, 0));
  EXPECT_EQ(&parent, graph.GetOwnerWindow());
  graph.SendMessage(CGGraphWnd::kRedrawMessage, 0, 0);
  text.SendMessage(CGTextWnd::kRedrawMessage, 0, 0);
  kxtest::PumpMessages();
  EXPECT_EQ(nullptr, graph.GetQCAParam());
  EXPECT_EQ(0, text.GetTextWidth());
  // A host lent by the program shows the image in them.
  ASSERT_TRUE(AnalyseVessel(angiogram, image.qca));
  host.image = &image;
  graph.SetHost(&host);
  text.SetHost(&host);
  graph.SendMessage(CGGraphWnd::kRedrawMessage, 0, 0);
  text.SendMessage(CGTextWnd::kRedrawMessage, 0, 0);
  RedrawWindow(parent.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  kxtest::PumpMessages();
  EXPECT_EQ(&image.qca, graph.GetQCAParam());
  EXPECT_GT(Pixels(graph.m_hWnd, 0x808080), 50);
  EXPECT_EQ(10, image.text.lines.GetSize());
  graph.DestroyWindow();
  text.DestroyWindow();
  parent.DestroyWindow();
}

TEST_F(ResultWindows, FrenchLabels) {
  SetLanguage("FR");
  ASSERT_TRUE(AnalyseVessel(angiogram, image.qca));
  Open();
  Save("cardio_result_qca_fr");
  ASSERT_NE(image.ElementLines(), nullptr);
  ASSERT_EQ(10, image.ElementLines()->GetSize());
  EXPECT_EQ("% St\xe9nose en diam\xe8tre", image.ElementLines()->GetAt(0)->m_aText[0].m_strText);
  EXPECT_EQ("DLM", image.ElementLines()->GetAt(4)->m_aText[0].m_strText);
}

TEST_F(ResultWindows, WithoutImageTheWindowsStayCleared) {
  ASSERT_TRUE(AnalyseVessel(angiogram, image.qca));
  Open();
  ASSERT_GT(Pixels(host.graph->m_hWnd, 0x808080), 200);
  host.image = nullptr;
  host.graph->Refresh();
  host.text->SendMessage(CGTextWnd::kRedrawMessage, 0, 0);
  Redraw();
  EXPECT_EQ(0, Pixels(host.graph->m_hWnd, 0x808080)) << "no graph of the image shown before";
  // At QCA state 1 (only the start point placed) the lines are emptied and none are built.
  host.image = &image;
  image.qca.state = 1;
  image.text.lines.Add("kept", 0xFFFFFF, nullptr, 0, nullptr, 0);
  host.text->SendMessage(CGTextWnd::kRedrawMessage, 0, 0);
  EXPECT_EQ(0, image.text.lines.GetSize()) << "emptied before the state test";
}

}  // namespace
