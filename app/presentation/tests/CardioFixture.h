// Cardiac analyses for the result-window tests: a synthetic angiogram with a stenosed
// vessel analysed by the real wall search, centre line and thickness analysis; two
// ventricle contours analysed by the real volume, radial-movement and zone functions; an
// image that holds them as the viewer image does; and a parent window that hosts the
// graph and text windows as the image window does.
#pragma once

#include <presentation/CGGraphWnd.h>
#include <presentation/CGTextWnd.h>
#include <presentation/CTextResult.h>
#include <presentation/CardioGraphs.h>
#include <presentation/CardioParams.h>
#include <presentation/CardioResultHost.h>

#include <heartkit/Car_GE_Charts.h>
#include <mfc/CGdiObject.h>
#include <mfcui/CWnd.h>
#include <rastercore/TI_LeftVentricle.h>
#include <rastercore/TI_VesselWalls.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Zone.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace cardiotest {

// A dark vessel across a grey image, 7 pixels in half-width, narrowed to 3 around x = 130.
struct StenosedAngiogram {
  static constexpr int kWidth = 260;
  static constexpr int kHeight = 120;
  std::vector<unsigned char> pixels;

  static double Centre(double x) { return 60.0 + 10.0 * std::sin(2.0 * M_PI * x / 520.0); }
  static double HalfWidth(double x) { return 7.0 - 4.0 * std::exp(-std::pow((x - 130.0) / 14.0, 2.0)); }

  StenosedAngiogram() : pixels(static_cast<size_t>(kWidth) * kHeight) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const double d = std::fabs(y + 0.5 - Centre(x + 0.5));
        const double inside = std::clamp(HalfWidth(x + 0.5) + 0.5 - d, 0.0, 1.0);
        pixels[static_cast<size_t>(y) * kWidth + x] = static_cast<unsigned char>(std::lround(170.0 - 120.0 * inside));
      }
  }
};

// The viewer's QCA steps on the angiogram between x = 30 and x = 230: wall search,
// smoothing, centre line and profile, the four positions and the cross-sections.
inline bool AnalyseVessel(const StenosedAngiogram& image, CQCAParam& qca) {
  qca.Reset();
  qca.search.image = image.pixels.data();
  qca.search.width = StenosedAngiogram::kWidth;
  qca.search.height = StenosedAngiogram::kHeight;
  qca.search.depth = 8;
  qca.endPoints[0] = 30;
  qca.endPoints[1] = static_cast<int>(std::lround(StenosedAngiogram::Centre(30)));
  qca.endPoints[2] = 230;
  qca.endPoints[3] = static_cast<int>(std::lround(StenosedAngiogram::Centre(230)));
  if (!TI_VesselContours(&qca.search)) return false;
  qca.wall1.Smoothen(2);
  qca.wall2.Smoothen(2);
  if (qca.centreLine.Centerline2D(&qca.wall1, &qca.wall2, image.pixels.data(), StenosedAngiogram::kWidth, 8,
                                  &qca.profile, StenosedAngiogram::kHeight) <= 0)
    return false;
  qca.profile.Smoothen(2);
  int left = 0, right = 0, low = 0, high = 0;
  qca.profile.AnalyzeThickness(&left, &right, &low, &high);
  qca.positions[0] = left;
  qca.positions[1] = right;
  qca.positions[2] = high;
  qca.positions[3] = low;
  qca.ComputeSegments();
  qca.state = 2;
  qca.contourFrame = 0;
  return true;
}

inline TI_List Ellipse(int n, double cx, double cy, double rx, double ry) {
  TI_List l;
  for (int i = 0; i < n; ++i) {
    const double a = 0.15 + (2.0 * M_PI - 0.3) * i / (n - 1);  // open at the valve plane
    l.EndAdd(static_cast<short>(std::lround(cx + rx * std::sin(a))));
    l.EndAdd(static_cast<short>(std::lround(cy - ry * std::cos(a))));
  }
  return l;
}

// The viewer's ventriculography steps on two traced contours: volumes, ejection fraction,
// 50 radial sections with their contraction, zones of the diastole contour.
inline void AnalyseVentricle(CVGParam& vg) {
  vg.Reset();
  vg.diastoleContour = Ellipse(300, 150, 150, 60, 95);
  // The systole contract more at the apex (bottom) than at the base.
  TI_List systole;
  const TI_List& d = vg.diastoleContour;
  for (int i = 0; i < d.VertexCount(); ++i) {
    const double dx = d.X(i) - 150.0, dy = d.Y(i) - 150.0;
    const double k = dy > 0 ? 0.55 : 0.8;
    systole.EndAdd(static_cast<short>(std::lround(150.0 + k * dx)));
    systole.EndAdd(static_cast<short>(std::lround(150.0 + k * dy)));
  }
  vg.systoleContour = systole;
  for (TI_List* seeds : {&vg.systoleSeeds, &vg.diastoleSeeds})
    for (int k = 0; k < 4; ++k) {
      seeds->EndAdd(static_cast<short>(100 + 30 * k));
      seeds->EndAdd(static_cast<short>(80 + 20 * k));
    }
  vg.systoleMode = vg.diastoleMode = 0;
  vg.systoleState = vg.diastoleState = 4;
  vg.diastoleVolume = TI_LVVolume(&vg.diastoleContour);
  vg.systoleVolume = TI_LVVolume(&vg.systoleContour);
  vg.ejectionFraction = 1.0f - vg.systoleVolume / vg.diastoleVolume;
  vg.sectionCount = 50;
  TI_LVMovementRadial(&vg.systoleContour, &vg.diastoleContour, 50, &vg.systoleSections, &vg.diastoleSections,
                      &vg.contraction);
  TI_InterpretLVZones(&vg.diastoleContour, &vg.zones);
}

// An image as the viewer image holds it: the analysis blocks, the result objects and the
// two element managers built on first use.
class TestCardioImage : public ICardioResultImage {
 public:
  bool IsAvailable() const override {
    ++availableQueries;
    return available;
  }
  bool HasLoadedPresentation() const override {
    ++presentationQueries;
    return available;
  }
  bool GetPatientData(CardioPatientData& data) const override {
    if (!loaded) return false;
    data = patient;
    return true;
  }
  float GetPixelSpacing() const override { return pixelSpacing; }
  bool IsWallMotionActive() const override { return wallMotion; }
  CQCAParam& GetQCAParam() override { return qca; }
  CVGParam& GetVGParam() override { return vg; }
  CQCAGraph& GetQCAGraph() override { return qcaGraph; }
  CVGGraph& GetVGGraph() override { return vgGraph; }
  CTextResult& GetTextResult() override { return text; }
  void ComputeVesselCenterline() override { ++centrelineRequests; }
  std::shared_ptr<GE_Manager> GetCardioGraphManager() override {
    if (!graphManager) graphManager = std::make_shared<GE_Manager>();
    if (graphManager->GetElementsNumber() == 0) {
      if (qca.state > 0) {
        for (int i = 0; i < 2; ++i) graphManager->AddElement(new Car_GE_Graph(nullptr));
        for (int i = 0; i < 4; ++i) graphManager->AddElement(new Car_GE_Bar(nullptr));
        for (GE_Dir anchor : {GE_DIR_BOTTOM, GE_DIR_LEFT}) {
          auto* ruler = new Car_GE_Ruler(nullptr);
          ruler->SetOriginalPosition(anchor);
          graphManager->AddElement(ruler);
        }
      } else if (vg.systoleContour.GetLen() > 0 || vg.diastoleContour.GetLen() > 0) {
        graphManager->AddElement(new Car_GE_BarChart(nullptr));
      }
    }
    return graphManager;
  }
  std::shared_ptr<GE_Manager> GetTextResultManager() override {
    if (!textManager) textManager = std::make_shared<GE_Manager>();
    if (withTextElement && textManager->GetElementsNumber() == 0 &&
        (qca.state > 0 || vg.systoleContour.GetLen() > 0 || vg.diastoleContour.GetLen() > 0))
      textManager->AddElement(new GE_TextResult(nullptr));
    return textManager;
  }
  const CGInfoTextArray* ElementLines() const {
    if (!textManager || textManager->GetElementsNumber() == 0) return nullptr;
    auto* e = dynamic_cast<GE_TextResult*>(textManager->GetContainer()->GetElement(0));
    return e ? e->GetResults() : nullptr;
  }

  bool available = true;
  bool loaded = true;
  bool wallMotion = true;
  bool withTextElement = true;
  float pixelSpacing = 0.2f;
  CardioPatientData patient;
  mutable int presentationQueries = 0;
  mutable int availableQueries = 0;
  int centrelineRequests = 0;
  CQCAParam qca;
  CVGParam vg;
  CQCAGraph qcaGraph;
  CVGGraph vgGraph;
  CTextResult text;
  std::shared_ptr<GE_Manager> graphManager;
  std::shared_ptr<GE_Manager> textManager;
};

// A parent window laid out as an image window of wide mode: the text window on the left,
// the graph window on the right. A change of the graph re-renders "the cell", which asks
// both children to redraw as the image window does.
class ResultHostWindow : public CWnd, public ICardioResultHost {
 public:
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 300;
  static constexpr int kTextWidth = 300;
  static constexpr COLORREF kFrame = RGB(80, 140, 220);

  bool Open(ICardioResultImage* shown) {
    image = shown;
    LPCSTR cls = AfxRegisterWndClass(0, LoadCursorA(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
    if (!CreateEx(0, cls, "Cell", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight, nullptr, nullptr))
      return false;
    text = std::make_unique<CGTextWnd>();
    graph = std::make_unique<CGGraphWnd>();
    if (!text->Create(nullptr, "CGTextWnd", WS_VISIBLE, RECT{0, 0, kTextWidth, kHeight}, this, 0)) return false;
    if (!graph->Create(nullptr, "CGGraphWnd", WS_VISIBLE, RECT{kTextWidth, 0, kWidth, kHeight}, this, 0)) return false;
    ::SetForegroundWindow(m_hWnd);
    return true;
  }
  void Close() {
    graph.reset();
    text.reset();
    if (m_hWnd) DestroyWindow();
  }

  ICardioResultImage* GetCardioResultImage() override { return image; }
  COLORREF GetFrameColor() const override { return kFrame; }
  bool SelectScaledFont(CDC* dc, float scale, int weight) override {
    font = std::make_unique<CFont>();
    font->CreateFont(-static_cast<int>(std::lround(15 * scale)), 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                     "Arial");
    dc->SelectObject(font.get());
    return true;
  }
  std::string GetResultTextSample() const override { return "Densitometric Reference Area : 000.00 mm\xb2"; }
  void UpdateCellWindow() override {
    ++cellUpdates;
    if (graph) graph->PostMessage(CGGraphWnd::kRedrawMessage, 0, 0);
    if (text) text->PostMessage(CGTextWnd::kRedrawMessage, 0, 0);
  }

  ICardioResultImage* image = nullptr;
  std::unique_ptr<CGTextWnd> text;
  std::unique_ptr<CGGraphWnd> graph;
  std::unique_ptr<CFont> font;
  int cellUpdates = 0;
};

}  // namespace cardiotest
