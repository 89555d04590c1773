// The cardiac result graph window: pipeline, set-up of the QCA profile graph and of the
// contraction chart, and the mouse on the graph's bars.
#include <presentation/CGGraphWnd.h>

#include <presentation/CTextResult.h>
#include <presentation/CardioGraphs.h>
#include <presentation/CardioParams.h>

#include <heartkit/Car_GE_Charts.h>
#include <mfcui/WindowDC.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>

#include <algorithm>
#include <vector>

namespace {

// The elements of a mode in the container's order.
std::vector<GE_Base*> ElementsOfMode(const GE_Manager& manager, GE_Mode mode) {
  // Stays empty without a container, so callers check the size before they index the list.
  std::vector<GE_Base*> out;
  const GE_Container* container = manager.GetContainer();
  if (!container) return out;
  for (int i = 0; i < container->GetElementsNumber(); ++i)
    if (GE_Base* e = container->GetElement(i); e && e->GetType() == mode) out.push_back(e);
  return out;
}

GE_Color Grey(unsigned int colour) {
  GE_Color c(colour);
  c.CalcGrayscale();
  return c;
}

// Maps x to sx * x + tx and y to sy * y + ty. Callers pass a negative sy because values grow
// upwards while screen rows grow downwards.
TI_Mat ScaleAndTranslation(float sx, float sy, float tx, float ty) {
  TI_Mat m(sx, sy, 1.0f);
  m.SetTranslation(tx, ty, 0.0f);
  return m;
}

}  // namespace

// Size changes and redraw requests meet in Refresh, which has UpdateContents load the current
// image's data into its graph elements and then repaints. OnPaint renders those elements through
// the pipeline. Mouse events go to the same element manager, so the image's manager is the state
// that drawing and dragging share.
BEGIN_MESSAGE_MAP(CGGraphWnd, CWnd)
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_PAINT()
ON_MESSAGE(CGGraphWnd::kRedrawMessage, OnRedraw)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CGGraphWnd::CGGraphWnd() { m_bitmap.SetBackgroundColor(50); }

// The device context belongs to m_bitmap, so it is detached before the wrapper's destructor could
// delete it. The window is destroyed here, while the members its message handlers use still exist.
CGGraphWnd::~CGGraphWnd() {
  m_bitmapDC.Detach();
  DestroyWindow();
}

BOOL CGGraphWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        CCreateContext* context) {
  m_owner = parent;
  // A host set beforehand wins over the parent. If the parent is no host either, Image() answers
  // null and no graph is shown.
  if (!m_host) m_host = dynamic_cast<ICardioResultHost*>(parent);
  return CWnd::Create(className, windowName, style, rect, parent, id, context);
}

ICardioResultImage* CGGraphWnd::Image() const { return m_host ? m_host->GetCardioResultImage() : nullptr; }

CQCAParam* CGGraphWnd::GetQCAParam() const {
  ICardioResultImage* image = Image();
  if (!image || image->GetQCAParam().state <= 1) return nullptr;
  return &image->GetQCAParam();
}

// Needs both contours, systole and diastole; with one of them missing the answer is null.
CVGParam* CGGraphWnd::GetVGParam() const {
  ICardioResultImage* image = Image();
  if (!image) return nullptr;
  CVGParam& vg = image->GetVGParam();
  return vg.IsSystoleComplete() && vg.IsDiastoleComplete() ? &vg : nullptr;
}

void CGGraphWnd::OnDestroy() { CWnd::OnDestroy(); }

// Draws only the separator in row 0 and reports the background as erased, which avoids flicker
// because OnPaint fills the rows below. LineTo leaves out its end point, so ending at the width
// still covers the last column.
BOOL CGGraphWnd::OnEraseBkgnd(CDC* dc) {
  CRect rc;
  GetClientRect(&rc);
  CPen pen(PS_SOLID, 1, m_host ? m_host->GetFrameColor() : 0);
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(0, 0);
  dc->LineTo(rc.Width(), 0);
  dc->SelectObject(old);
  return TRUE;
}

void CGGraphWnd::AttachBitmapDC() {
  // The wrapper must let go of its old handle before it can take another; the bitmap's context may
  // have changed with its size.
  m_bitmapDC.Detach();
  if (m_bitmap.GetDC()) m_bitmapDC.Attach(m_bitmap.GetDC());
}

void CGGraphWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A minimised window reports a zero size; the bitmap then keeps its last one.
  if (cx == 0 || cy == 0) return;
  m_bitmap.SetSize(cx, cy, 24, false, 0, 0);
  AttachBitmapDC();
  Refresh();
}

LRESULT CGGraphWnd::OnRedraw(WPARAM, LPARAM) {
  // Requests queued meanwhile are met by this one refresh.
  MSG msg;
  while (::PeekMessageA(&msg, GetSafeHwnd(), kRedrawMessage, kRedrawMessage, PM_REMOVE)) {
  }
  Refresh();
  return 0;
}

void CGGraphWnd::Refresh() {
  UpdateContents();
  Invalidate(FALSE);
  UpdateWindow();
}

void CGGraphWnd::BuildPipeline() {
  auto pipeline = std::make_unique<RPL_Pipeline>();
  // Each stage takes the one before it as input: black background, graphic elements, then output
  // to the window.
  auto* black = new RPL_Black(nullptr);
  auto* ge = new RPL_GE(black);
  auto* blt = new RPL_Blt(ge);
  pipeline->AddAllPreviousStages(blt, nullptr);
  if (ICardioResultImage* image = Image()) {
    if (std::shared_ptr<GE_Manager> manager = image->GetCardioGraphManager()) ge->SetGEMs(manager, nullptr, nullptr, nullptr);
  }
  m_pipeline = std::move(pipeline);  // the old pipeline, if any, is deleted
}

void CGGraphWnd::OnPaint() {
  CPaintDC dc(this);
  if (!m_pipeline) BuildPipeline();
  // Marks the output stage as outdated at each paint, so an uncovered window is filled again even
  // when the graph has not changed.
  m_pipeline->Invalidate(RPL_TYPE_BLT);
  CRect rc;
  GetClientRect(&rc);
  // One row belongs to the separator, so a height of 1 leaves nothing to render.
  if (rc.Width() <= 0 || rc.Height() <= 1) return;
  TI_Raster out;
  out.width = rc.right - rc.left;
  out.height = rc.bottom - rc.top - 1;
  out.bitsPerPixel = 24;
  out.RoundWidth();
  m_pipeline->SetOutputRaster(&out, 0, 1);  // the separator line of the top edge stays
  m_pipeline->SetOutputDC(&dc);
  if (RPL_Stage* ge = m_pipeline->GetStageByType(RPL_TYPE_GE)) ge->SetGraphics(&m_factory);
  m_pipeline->Render(false);
  // The paint context is a local object, so the pipeline must not keep its address after this
  // call.
  m_pipeline->SetOutputDC(nullptr);
}

void CGGraphWnd::UpdateContents() {
  m_bitmap.Clear();
  ICardioResultImage* image = Image();
  if (!image || !image->HasLoadedPresentation()) {
    // Without an image the window shows no graph (not one of an image shown before).
    if (m_pipeline)
      if (auto* ge = dynamic_cast<RPL_BaseGE*>(m_pipeline->GetStageByType(RPL_TYPE_GE))) {
        GE_ManagerArray none;
        ge->SetGEMs(none);
        ge->Invalidate();
      }
    return;
  }
  // A QCA result takes precedence over the contraction chart, which also needs both contours and
  // active wall motion. In the remaining cases the chart is emptied.
  if (image->GetQCAParam().state > 1)
    SetUpQCAGraph(*image);
  else if (image->GetVGParam().IsSystoleComplete() && image->GetVGParam().IsDiastoleComplete() &&
           image->IsWallMotionActive())
    SetUpContractionChart(*image);
  else
    EmptyContractionChart(*image);
  if (m_pipeline)
    if (auto* ge = dynamic_cast<RPL_BaseGE*>(m_pipeline->GetStageByType(RPL_TYPE_GE))) {
      // The manager is set anew each time because the current image may have changed. Before the
      // first paint there is no pipeline yet, and BuildPipeline fetches the manager itself.
      GE_ManagerArray managers;
      if (std::shared_ptr<GE_Manager> manager = image->GetCardioGraphManager()) managers.AddManager(manager);
      ge->SetGEMs(managers);
      ge->Invalidate();
    }
}

void CGGraphWnd::SetUpQCAGraph(ICardioResultImage& image) {
  CQCAParam& qca = image.GetQCAParam();
  // Must come first: the graph data, curves and rulers below all read the profile and the centre
  // line.
  if (qca.profile.GetLen() == 0) image.ComputeVesselCenterline();

  const int bw = m_bitmap.GetWidth(), bh = m_bitmap.GetHeight();
  CQCAGraph& graph = image.GetQCAGraph();
  graph.gridDivisionsY = 6;
  graph.gridDivisionsX = 10;
  graph.gridOn = 1;
  graph.dc = m_bitmapDC.GetSafeHdc() ? &m_bitmapDC : nullptr;
  graph.title = "";
  graph.SetData(qca.profile, 2, true);
  graph.SetRect(RECT{10, 22, bw - 10, bh - 18});
  graph.axisColour = 0xFFFFFF;
  graph.curveColour1 = 0x808080;
  graph.curveColour2 = 0x4080FF;
  graph.SetMarkerPositions(qca.positions[0], qca.positions[1], qca.positions[2], qca.positions[3]);

  std::shared_ptr<GE_Manager> manager = image.GetCardioGraphManager();
  if (!manager) return;
  const std::vector<GE_Base*> graphs = ElementsOfMode(*manager, GE_MODE_GRAPH);
  const std::vector<GE_Base*> rulers = ElementsOfMode(*manager, GE_MODE_RULER);
  const std::vector<GE_Base*> bars = ElementsOfMode(*manager, GE_MODE_BAR);
  // The order in the container gives the roles: first and second curve, bottom and left ruler,
  // then the four bars. Unless all are present and of the expected type, no element is changed.
  if (graphs.size() < 2 || rulers.size() < 2 || bars.size() < 4) return;
  auto* curve1 = dynamic_cast<Car_GE_Graph*>(graphs[0]);
  auto* curve2 = dynamic_cast<Car_GE_Graph*>(graphs[1]);
  auto* bottom = dynamic_cast<GE_Ruler*>(rulers[0]);
  auto* left = dynamic_cast<GE_Ruler*>(rulers[1]);
  Car_GE_Bar* marks[4];
  for (int i = 0; i < 4; ++i) marks[i] = dynamic_cast<Car_GE_Bar*>(bars[static_cast<size_t>(i)]);
  if (!curve1 || !curve2 || !bottom || !left || !marks[0] || !marks[1] || !marks[2] || !marks[3]) return;

  // The squared widths s on the first curve, the densitometric values g on the second.
  const int n = qca.profile.GetFVec() ? qca.profile.GetFLen() : 0;
  Car_GE_Graph* curves[2] = {curve1, curve2};
  for (Car_GE_Graph* c : curves) c->GetVertexVector().assign(static_cast<size_t>(n / 2), GE_Vertex(GE_COORDS_IMAGE));
  float max = -16777215.0f;
  const float* f = qca.profile.GetFVec();
  for (int i = 0; i < n; ++i) {
    // Values alternate between the two curves, and an odd last one is dropped: with n = 7 each
    // curve has 3 points and i = 6 stops the loop.
    if ((i / 2) >= n / 2) break;
    curves[i % 2]->SetVertex(i / 2, GE_Vertex(TI_3Vec(static_cast<float>(i / 2), f[i], 0.0f), GE_COORDS_IMAGE));
    max = std::max(max, f[i]);
  }
  // A profile of zeros (or none) has no height of its own: it lies on the base line.
  const float height = max > 0.0f ? max : 1.0f;
  const float samples = n > 0 ? static_cast<float>(n) : 1.0f;
  // Each curve has n / 2 points, so 1.96 / n spreads them over 0.98 of the width, starting at
  // 0.01. Vertically, zero lies at 0.9 and the maximum at 0.1. With n = 200, point 50 lands at
  // 0.5.
  const TI_Mat curveMatrix = ScaleAndTranslation(1.96f / samples, -0.8f / height, 0.01f, 0.9f);
  for (Car_GE_Graph* c : curves) {
    c->SetImageToNormalizedScreenTrans(curveMatrix);
    c->Invalidate();
  }

  // Rulers: the length along the vessel at the bottom, the area on the left.
  float h = image.GetPixelSpacing();
  // Any negative spacing becomes -1, so the sizes count in pixels and carry a minus sign: a centre
  // line of 300 pixels gives -300. Squaring h loses the sign, hence the separate negation of the
  // area.
  if (h < 0.0f) h = -1.0f;
  const float length = h * qca.centreLine.GetCumLen();
  // A circular section is pi/4 times the squared width: spacing 0.2 and a maximum of 100 give
  // about 3.14.
  float area = 0.7853981633975f * h * h * (max > -16777215.0f ? max : 0.0f);
  if (h < 0.0f) area = -area;
  // The rulers are stretched to match the margins of the curves. A length of 98 gives a total of
  // 100 starting at -1, so 0 falls at 0.01 and 98 at 0.99. An area of 8 gives 10 starting at -1,
  // with 0 on the base line at 0.9.
  bottom->SetTotalSize(length / 0.98f);
  bottom->SetBeginningValue(-0.01f * length / 0.98f);
  left->SetTotalSize(area / 0.8f);
  left->SetBeginningValue(-0.1f * area / 0.8f);
  bottom->Invalidate();
  left->Invalidate();

  curve1->SetColor(Grey(0x808080));
  curve2->SetColor(Grey(0x4080FF));

  const float m = qca.centreLine.GetLen() > 0 ? static_cast<float>(qca.centreLine.GetLen()) : 1.0f;
  // Uses the same horizontal margins as the curves, so a bar stands under the profile point it
  // marks; a zero area would otherwise divide by zero.
  const TI_Mat barMatrix = ScaleAndTranslation(1.96f / m, area != 0.0f ? 1.0f / area : 1.0f, 0.01f, 0.9f);
  const unsigned int colours[4] = {GetStenosisLimitColor(), GetStenosisLimitColor(), GetStenosisReferenceColor(),
                                   GetStenosisCenterColor()};
  for (int i = 0; i < 4; ++i) {
    marks[i]->SetImageToNormalizedScreenTrans(barMatrix);
    // Passes the address of the image's own position, not a copy, so the positions must stay in
    // place while the bars use them.
    marks[i]->SetQCASegmentPos(&qca.positions[i]);
    marks[i]->SetColor(Grey(colours[i]));
    marks[i]->Invalidate();
  }
}

void CGGraphWnd::SetUpContractionChart(ICardioResultImage& image) {
  CVGParam& vg = image.GetVGParam();
  if (vg.contraction.GetLen() == 0) return;
  CVGGraph& graph = image.GetVGGraph();
  graph.SetData(vg.contraction, 1, false);
  graph.zoneMarks = vg.zones;
  graph.dc = m_bitmapDC.GetSafeHdc() ? &m_bitmapDC : nullptr;
  graph.title = "";
  graph.axisColour = 0xFFFFFF;
  graph.SetRect(RECT{15, 10, m_bitmap.GetWidth() - 25, m_bitmap.GetHeight() - 10});

  std::shared_ptr<GE_Manager> manager = image.GetCardioGraphManager();
  if (!manager) return;
  const std::vector<GE_Base*> charts = ElementsOfMode(*manager, GE_MODE_BARCHART);
  auto* chart = charts.empty() ? nullptr : dynamic_cast<Car_GE_BarChart*>(charts.front());
  if (!chart) return;
  chart->Invalidate();
  // The chart element is reused, so the old vertices go before one is added for each contraction
  // value.
  chart->GetVertexVector().clear();
  chart->SetSelectedSegment(&vg.selectedSection);
  float max = 0.0f;
  const short* v = vg.contraction.GetFirst();
  const int count = vg.contraction.GetLen();
  for (int i = 0; i < count; ++i) {
    // All vertices have x = 0; their order in the list tells the sections apart.
    chart->AddVertex(GE_Vertex(TI_3Vec(0.0f, static_cast<float>(v[i]), 0.0f), GE_COORDS_IMAGE));
    max = std::max(max, static_cast<float>(v[i]));
  }
  // Contractions of zero or less only: the scale of a unit height.
  const float height = max > 0.0f ? max : 1.0f;
  // Zero lies on the bottom edge and the largest value at 0.1: with a maximum of 40, a contraction
  // of 20 lands at 0.55.
  chart->SetImageToNormalizedScreenTrans(ScaleAndTranslation(2.0f / static_cast<float>(count), -0.9f / height, 0.0f, 1.0f));
}

void CGGraphWnd::EmptyContractionChart(ICardioResultImage& image) {
  image.GetVGGraph().SetData(TI_List(), 0, false);
  std::shared_ptr<GE_Manager> manager = image.GetCardioGraphManager();
  if (!manager) return;
  const std::vector<GE_Base*> charts = ElementsOfMode(*manager, GE_MODE_BARCHART);
  if (auto* chart = charts.empty() ? nullptr : dynamic_cast<GE_Interactive*>(charts.front())) {
    chart->Invalidate();
    // Only the vertices go; the element stays in its manager for SetUpContractionChart to fill
    // again.
    chart->GetVertexVector().clear();
  }
}

std::shared_ptr<GE_Manager> CGGraphWnd::MouseManager(UINT flags) const {
  ICardioResultImage* image = Image();
  if (!image) return nullptr;
  std::shared_ptr<GE_Manager> manager = image->GetCardioGraphManager();
  if (!manager) return nullptr;
  // Set before each mouse event is passed on, so that the manager works on bars whatever mode it
  // was in.
  manager->SetMode(GE_MODE_BAR);
  manager->SetCtrlState((flags & MK_CONTROL) != 0);
  return manager;
}

void CGGraphWnd::OnLButtonDown(UINT flags, CPoint point) {
  if (std::shared_ptr<GE_Manager> manager = MouseManager(flags)) {
    // The pipeline's picture starts one line down (below the separator line).
    if (manager->LButtonDown(POINT{point.x, point.y - 1})) {
      // Capture keeps moves and the button release coming to this window when the pointer leaves
      // it during a drag.
      SetCapture();
      Refresh();
    }
  }
  CWnd::OnLButtonDown(flags, point);
}

void CGGraphWnd::OnMouseMove(UINT flags, CPoint point) {
  if (std::shared_ptr<GE_Manager> manager = MouseManager(flags)) {
    // A move that changes something is reported to the host, which updates its cell window; this
    // handler does not refresh the graph itself.
    if (manager->MouseMove(POINT{point.x, point.y - 1}) && m_host) m_host->UpdateCellWindow();
  }
  CWnd::OnMouseMove(flags, point);
}

// Capture is released even without a manager, so it cannot stay here if the image went away during
// a drag.
void CGGraphWnd::OnLButtonUp(UINT flags, CPoint point) {
  if (std::shared_ptr<GE_Manager> manager = MouseManager(flags)) {
    if (manager->LButtonUp(POINT{point.x, point.y - 1})) Refresh();
  }
  ::ReleaseCapture();
  CWnd::OnLButtonUp(flags, point);
}
