#include <reslicer/MPR_Export.h>

#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_GE_Fan.h>
#include <reslicer/MPR_RPL_Stage.h>

#include <widgetkit/ZRMFC_GAFactory.h>

#include <rastercore/TI_Geometry.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Properties.h>
#include <stagechain/RPL_GE.h>
#include <rastercore/TI_VolData.h>
#include <stagechain/RPL_Pipeline.h>

#include <algorithm>
#include <cmath>

namespace {

const float kDegToRad = 0.017453292f;

TI_3Vec Row(const TI_Mat& m, int r) { return TI_3Vec(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2], 0.0f); }

TI_Mat Rows(const TI_3Vec& x, const TI_3Vec& y, const TI_3Vec& n, const TI_3Vec& t) {
  const float r0[3] = {x.x, x.y, x.z}, r1[3] = {y.x, y.y, y.z}, r2[3] = {n.x, n.y, n.z};
  const float tr[3] = {t.x, t.y, t.z};
  return TI_Mat(r0, r1, r2, tr);
}

TI_3Vec Unit(TI_3Vec v) {
  const float len = std::sqrt(v * v);
  return len > 0.0f ? v * (1.0f / len) : v;
}

// The pixel count of an extent at spacing s: trunc(L / s + 1), raised to a multiple of 4.
int GridCount(float extent, float s) {
  const int n = static_cast<int>(extent / s + 1.0f);
  return (n + 3) / 4 * 4;
}

MPR_RPL_Stage* ResliceStage(RPL_Pipeline* pipeline) {
  RPL_Stage* s = pipeline ? pipeline->GetStageByType(RPL_TYPE_SOURCE) : nullptr;
  return s && s->IsKindOf("MPR_RPL_Stage") ? static_cast<MPR_RPL_Stage*>(s) : nullptr;
}

}  // namespace

MPR_Export::MPR_Export() = default;

MPR_Export::~MPR_Export() {
  m_cancel.store(true);
  Wait();
  delete m_pipeline;
  delete m_vol;
}

void MPR_Export::SetState(ExportState state) {
  if (m_state.load() == state) return;
  m_state.store(state);
  Notify();
}

void MPR_Export::SetVolData(TI_VolData* vol) {
  if (vol == m_vol) return;
  delete m_vol;
  m_vol = vol;
}

void MPR_Export::SetPipeline(RPL_Pipeline* pipeline) {
  if (pipeline == m_pipeline) return;
  delete m_pipeline;
  m_pipeline = pipeline;
  m_params.reset();
  if (!m_pipeline) return;
  m_pipeline->SetExportClass(this);
  m_pipeline->DisableInterrupts();
  // The rendered raster keeps the volume's raw values: no windowing, a plain copy out.
  if (RPL_Stage* windowing = m_pipeline->GetStageByType(RPL_TYPE_WINDOWING)) windowing->SetPlaceHolder(true);
  if (RPL_Stage* blt = m_pipeline->GetStageByType(RPL_TYPE_BLT); blt && blt->IsKindOf("RPL_Blt"))
    static_cast<RPL_Blt*>(blt)->SetRenderMode(0);
  if (MPR_RPL_Stage* stage = ResliceStage(m_pipeline)) m_params = stage->GetParams();
  // The elements are drawn with the export's parameters (its protocol, its flags).
  if (MPR_GE_Manager* gem = ElementManager(); gem && m_params) gem->SetParams(m_params);
}

MPR_GE_Manager* MPR_Export::ElementManager() const {
  RPL_Stage* s = m_pipeline ? m_pipeline->GetStageByType(RPL_TYPE_GE) : nullptr;
  if (!s || !s->IsKindOf("RPL_BaseGE")) return nullptr;
  return dynamic_cast<MPR_GE_Manager*>(static_cast<RPL_BaseGE*>(s)->GetGEM(0).get());
}

void MPR_Export::HideElements() {
  if (RPL_Stage* s = m_pipeline ? m_pipeline->GetStageByType(RPL_TYPE_GE) : nullptr) {
    s->SetPlaceHolder(true);
    s->SetGraphics(nullptr);
  }
}

MPR_ExportProtocol* MPR_Export::GetProtocol() const {
  Vol_ExportProtocol* p = m_params ? m_params->GetExportProtocol() : nullptr;
  return p && p->IsKindOf("MPR_ExportProtocol") ? static_cast<MPR_ExportProtocol*>(p) : nullptr;
}

int MPR_Export::GetImageCount() const {
  MPR_ExportProtocol* p = GetProtocol();
  return p ? static_cast<int>(p->GetNbSlices()) : 0;
}

int MPR_Export::GetImagesTotal() const { return GetImageCount() + (m_addRefImages ? GetRefImageCount() : 0); }

bool MPR_Export::PreExport() {
  MPR_RPL_Stage* stage = ResliceStage(m_pipeline);
  MPR_ExportProtocol* protocol = GetProtocol();
  // Fewer than two images leave no spacing between the planes.
  if (!m_vol || !stage || !m_params || !protocol || protocol->GetNbSlices() < 2) return false;

  // No pixel-value pointer goes into an exported image.
  if (MPR_GE_Manager* gem = ElementManager(); gem && gem->GetContainer())
    gem->GetContainer()->DeleteAllOfType(static_cast<GE_Mode>(19));

  // The source view's area on its plane, as the view shows it (not the box the clone
  // samples, which is resampled to the volume's finest spacing about its first corner).
  const TI_Box view = stage->GetViewBox();
  const TI_Mat toPhys = stage->GetPhys2Plane().Inv();
  const int order[4] = {0, 3, 1, 2};  // (0, 0), (w, h), (w, 0), (0, h)
  for (int k = 0; k < 4; ++k) m_corners[k] = view.GetVertex(order[k]) * toPhys;
  // The view's left, right, top and bottom edges as planes, positive outside.
  const TI_3Vec across = Unit(m_corners[2] - m_corners[0]), down = Unit(m_corners[3] - m_corners[0]);
  const TI_3Vec planes[4] = {-1.0f * across, across, -1.0f * down, down};
  const TI_3Vec through[4] = {m_corners[0], m_corners[2], m_corners[0], m_corners[3]};
  for (int k = 0; k < 4; ++k) {
    TI_3Vec q = planes[k];
    q.w = -(planes[k] * through[k]);
    m_params->GetClipPlanes()[k] = q;
  }

  // The exported pixels are sampled as the series describes them: the slab of the
  // export's thickness, combined by the protocol's algorithm.
  if (m_sliceThickness > 0.0f) {
    m_params->LocalizeThickness();
    m_params->SetThickness(m_sliceThickness);
  }
  const int algorithm = protocol->GetProjectionMode();
  if (algorithm >= MPR_Algorithm_Average && algorithm <= MPR_Algorithm_MinIP) {
    m_params->LocalizeAlgorithm();
    m_params->SetAlgorithm(algorithm);
  }

  m_mainPlane = m_plane.Inv();
  return m_angular ? AngularPreExport() : LinearPreExport();
}

void MPR_Export::SetGrid(float ex, float ey, float cx, float cy) {
  const float s = m_vol->GetBox()->GetSmallestMMPP();
  const int w = GridCount(ex, s), h = GridCount(ey, s);
  const float wx = static_cast<float>(w) * s, hy = static_cast<float>(h) * s;
  // Centred on (cx, cy); the depth runs from 0 to 1 so that the sampled plane is the
  // plane z = 0 itself (a box centred in depth too would sample half a millimetre off it).
  TI_PhysBox pb(wx, hy, 1.0f);
  pb.Translate(cx - 0.5f * wx, cy - 0.5f * hy, 0.0f);
  m_outBox = TI_Box(pb, w, h, 1);
  m_raster.bitsPerPixel = 16;
  m_raster.isSigned = true;
  m_raster.interleaved = false;
  m_raster.Reallocate(w, h);
}

bool MPR_Export::LinearPreExport() {
  MPR_ExportProtocol* protocol = GetProtocol();
  const TI_3Vec N = Unit(Row(m_mainPlane, 2)), O = Row(m_mainPlane, 3);
  const float d = -(N * O);
  float e0 = 0.0f, e1 = 0.0f;
  protocol->GetExtremRelativePosition(e0, e1);
  const int n = static_cast<int>(protocol->GetNbSlices());
  TI_Box volBox = *m_vol->GetBox();
  if (const TI_Mat* m = m_params->GetMatrixPointer()) volBox.Transform(*m);
  bool any = false;
  TI_3Vec lo, hi;
  for (int i = 0; i < n; ++i) {
    float plane[4] = {N.x, N.y, N.z, d + e0 + static_cast<float>(i) * (e1 - e0) / static_cast<float>(n - 1)};
    TI_3Vec points[20];
    const int count = volBox.PlaneIntersect(plane, points);
    for (int k = 0; k < count; ++k) {
      const TI_3Vec p = points[k] * m_plane;
      if (!any) {
        lo = hi = p;
        any = true;
      }
      lo.x = std::min(lo.x, p.x);
      lo.y = std::min(lo.y, p.y);
      hi.x = std::max(hi.x, p.x);
      hi.y = std::max(hi.y, p.y);
    }
  }
  if (!any) return false;
  // Never more than the main view shows.
  const TI_3Vec A = m_corners[0] * m_plane, B = m_corners[1] * m_plane;
  lo.x = std::max(lo.x, std::min(A.x, B.x));
  lo.y = std::max(lo.y, std::min(A.y, B.y));
  hi.x = std::min(hi.x, std::max(A.x, B.x));
  hi.y = std::min(hi.y, std::max(A.y, B.y));
  if (!(hi.x > lo.x) || !(hi.y > lo.y)) return false;
  SetGrid(hi.x - lo.x, hi.y - lo.y, 0.5f * (lo.x + hi.x), 0.5f * (lo.y + hi.y));
  return true;
}

bool MPR_Export::AngularPreExport() {
  const TI_3Vec w = m_corners[0] - m_corners[2], h = m_corners[0] - m_corners[3];
  SetGrid(std::sqrt(w * w), std::sqrt(h * h), 0.0f, 0.0f);
  return true;
}

void MPR_Export::LinearExport(int i) {
  MPR_ExportProtocol* protocol = GetProtocol();
  float e0 = 0.0f, e1 = 0.0f;
  protocol->GetExtremRelativePosition(e0, e1);
  const int n = static_cast<int>(protocol->GetNbSlices());
  const float di = (static_cast<float>(n - 1 - i) * e0 + static_cast<float>(i) * e1) / static_cast<float>(n - 1);
  m_plane = (TI_TransMat(0.0f, 0.0f, -di) * m_mainPlane).OrthoInv();
}

void MPR_Export::AngularExport(int i) { m_plane = AngularCalcPlane2Phys(i).Inv(); }

TI_Mat MPR_Export::AngularCalcPlane2Phys(int i) const {
  MPR_ExportProtocol* protocol = GetProtocol();
  float e0 = 0.0f, e1 = 0.0f;
  protocol->GetExtremRelativePosition(e0, e1);
  e0 *= kDegToRad;
  e1 *= kDegToRad;
  const int n = static_cast<int>(protocol->GetNbSlices());
  const float u = (static_cast<float>(n - 1 - i) * e0 + static_cast<float>(i) * e1) / static_cast<float>(n - 1);
  const TI_3Vec C = m_params->GetRefPoint() ? m_params->GetRefPoint()->Vec() : Row(m_mainPlane, 3);
  return AngularCalcPlane2Phys(e0, u, Row(m_mainPlane, 0), Row(m_mainPlane, 1), Row(m_mainPlane, 2), C);
}

TI_Mat MPR_Export::AngularCalcPlane2Phys(float a0, float a, const TI_3Vec& X, const TI_3Vec& Y, const TI_3Vec& N,
                                         const TI_3Vec& C) {
  const TI_3Vec c = X * std::cos(a) + Y * std::sin(a);
  const TI_3Vec b = X * std::cos(a0) + Y * std::sin(a0);
  TI_3Vec t, o;
  TI_CalcPlaneOrientation(&t, &o, TI_Cross(b, N));
  const float p = N * t, q = N * o;
  const TI_3Vec t1 = b * q + N * p, o1 = -1.0f * b * p + N * q;
  TI_3Vec x1 = c * q + N * p, y1 = -1.0f * c * p + N * q;
  if (t * t1 < 0.0f) x1 = -1.0f * x1;
  if (o * o1 < 0.0f) y1 = -1.0f * y1;
  const TI_3Vec n1 = TI_Cross(x1, y1);
  return Rows(x1, y1, n1, C);
}

bool MPR_Export::Render() {
  if (!m_pipeline || !m_raster.data) return false;
  m_pipeline->SetOutputRaster(&m_raster, 0, 0);
  // Every image has its own plane: the reslice stage works again whatever its stamps say.
  if (RPL_Stage* s = m_pipeline->GetStageByType(RPL_TYPE_SOURCE)) s->Invalidate();
  m_pipeline->Render(false);
  return true;
}

bool MPR_Export::Generate(int i) {
  if (!m_params || i < 0 || i >= GetImageCount() || !m_raster.data) return false;
  if (m_angular)
    AngularExport(i);
  else
    LinearExport(i);
  m_params->ModifyFlag(0, MPR_Flag_ExportRendering);
  bool ok = Render();
  // A plane near the volume's end whose slab passes it has no pixel with a whole slab inside
  // the volume: the image would be empty although its plane cuts the volume. Its slab is
  // thinned (halved, down to the plane alone) until it fits; the image's thickness says so.
  MPR_RPL_Stage* stage = ResliceStage(m_pipeline);
  const float asked = m_params->GetThickness();
  for (float t = asked; ok && stage && t > 0.0f && stage->GetDataRect().width <= 0;) {
    t = MPR_RPL_Stage::ThinnerSlab(t, asked, m_vol ? m_vol->GetThickness() : 0.0f);
    m_params->SetThickness(t);
    ok = Render();
  }
  m_imageThickness = m_params->GetThickness();
  if (m_params->GetThickness() != asked) m_params->SetThickness(asked);
  m_params->ModifyFlag(MPR_Flag_ExportRendering, 0);
  return ok;
}

bool MPR_Export::GenerateRefImage(int i) {
  if (!m_params || !m_vol || i < 0 || i >= GetRefImageCount()) return false;
  m_imageThickness = -1.0f;
  // The rake of the series (parallel): a plane line of the export's parameters without its
  // main line, drawn by the element stage into the raster.
  RPL_Stage* geStage = m_pipeline ? m_pipeline->GetStageByType(RPL_TYPE_GE) : nullptr;
  MPR_GE_Manager* gem = ElementManager();
  if (geStage && gem && gem->GetContainer()) {
    GE_Container* container = gem->GetContainer();
    if (!m_angular && !m_refLineAdded) {
      const int before = container->GetElementsNumber();
      gem->AddLine(MPR_GE_Line_Oblique, m_params);
      for (int k = before; k < container->GetElementsNumber(); ++k)
        if (auto* line = dynamic_cast<MPR_GE_Line*>(container->GetElement(k))) line->SetDisplayMainLine(false);
      m_refLineAdded = true;
    }
    // The fan of a radial series: its planes as lines through the reference point.
    if (m_angular && !m_refLineAdded) {
      gem->AddElement(new MPR_GE_Fan(container));
      m_refLineAdded = true;
    }
    if (GE_Properties* gp = container->GetProperties()) {
      gp->SetGrayScale(m_vol->GetMaxPixelValue(), GE_COLOR_INTERACTIVE);
      gp->SetGrayScale(m_vol->GetMaxPixelValue(), GE_COLOR_STATIC);
      gp->SetGrayScale(m_vol->GetMinPixelValue(), GE_COLOR_CONTRAST);
    }
    container->SetDisplayedLayers(container->GetDisplayedLayers() & ~(4 | 8));
    if (!m_graphics) m_graphics = std::make_unique<ZRMFC_GAFactory>();
    geStage->SetGraphics(m_graphics.get());
    geStage->SetPlaceHolder(false);
  }
  m_params->ModifyFlag(0, MPR_Flag_ExportReference);
  // The plane through the reference point across the main view's first axis (parallel
  // image 0), its second axis (parallel image 1) or along its normal (radial).
  TI_3Vec m = Row(m_mainPlane, m_angular ? 2 : i);
  TI_3Vec x, y;
  if (TI_CalcPlaneOrientation(&x, &y, m)) m = -1.0f * m;
  const TI_3Vec C = m_params->GetRefPoint() ? m_params->GetRefPoint()->Vec() : Row(m_mainPlane, 3);
  const TI_Mat plane2Phys = Rows(x, y, m, C);
  m_plane = plane2Phys.Inv();
  TI_Box volBox = *m_vol->GetBox();
  if (const TI_Mat* t = m_params->GetMatrixPointer()) volBox.Transform(*t);
  TI_Box box;
  bool ok = volBox.CalcBoundingPictBox(plane2Phys, &box);
  if (ok) {
    // The sampled plane is z = 0 of the box (see SetGrid).
    const TI_3Vec v0 = box.GetVertex(0);
    box.Translate(0.0f, 0.0f, -v0.z);
    m_outBox = box;
    m_raster.bitsPerPixel = 16;
    m_raster.isSigned = true;
    m_raster.Reallocate(box.GetX(), box.GetY());
    ok = Render();
  }
  if (gem && gem->GetContainer()) gem->GetContainer()->DeleteAllOfType(static_cast<GE_Mode>(19));
  m_params->ModifyFlag(MPR_Flag_ExportReference, 0);
  return ok;
}

MPR_ExportImageGeometry MPR_Export::GetImageGeometry() const {
  MPR_ExportImageGeometry g;
  g.columns = m_outBox.GetX();
  g.rows = m_outBox.GetY();
  // The engine samples pixel (i, j) at (i + 0.5, j + 0.5, 0) of the box's voxel grid.
  const TI_Mat toPhys = m_outBox.GetIntToPhysTrans() * m_plane.Inv();
  const TI_3Vec p00 = TI_3Vec(0.5f, 0.5f, 0.0f) * toPhys;
  const TI_3Vec p10 = TI_3Vec(1.5f, 0.5f, 0.0f) * toPhys;
  const TI_3Vec p01 = TI_3Vec(0.5f, 1.5f, 0.0f) * toPhys;
  g.position = p00;
  const TI_3Vec dx = p10 - p00, dy = p01 - p00;
  g.columnSpacing = std::sqrt(dx * dx);
  g.rowSpacing = std::sqrt(dy * dy);
  g.rowDirection = Unit(dx);
  g.columnDirection = Unit(dy);
  g.normal = TI_Cross(g.rowDirection, g.columnDirection);
  // The slab sampled (that of this image, thinned at the volume's ends); a thin slice has
  // the resolution of the volume's slices.
  g.sliceThickness = m_imageThickness >= 0.0f ? m_imageThickness : m_params ? m_params->GetThickness() : m_sliceThickness;
  if (!(g.sliceThickness > 0.0f) && m_vol) g.sliceThickness = m_vol->GetThickness();
  return g;
}

void MPR_Export::Run(MPR_ExportSink& sink) {
  m_outcome.store(MPR_ExportOutcome::Running);
  m_done.store(0);
  if (GetState() != ExportState_Idle) SetState(ExportState_Idle);
  SetState(ExportState_Started);
  MPR_ExportOutcome outcome = MPR_ExportOutcome::Completed;
  if (!PreExport()) outcome = MPR_ExportOutcome::Failed;
  // The series geometry of PreExport, restored after the reference images.
  const TI_Box box = m_outBox;
  const TI_Mat plane = m_plane;
  if (outcome == MPR_ExportOutcome::Completed && m_addRefImages) {
    for (int r = 0; r < GetRefImageCount(); ++r) {
      if (m_cancel.load()) {
        outcome = MPR_ExportOutcome::Cancelled;
        break;
      }
      if (!GenerateRefImage(r) || !sink.TakeImage(true, r, m_raster, GetImageGeometry())) {
        outcome = MPR_ExportOutcome::Failed;
        break;
      }
      ++m_done;
    }
    m_outBox = box;
    m_plane = plane;
    m_raster.Reallocate(box.GetX(), box.GetY());
  }
  HideElements();
  for (int i = 0; outcome == MPR_ExportOutcome::Completed && i < GetImageCount(); ++i) {
    if (m_cancel.load()) {
      outcome = MPR_ExportOutcome::Cancelled;
      break;
    }
    if (!Generate(i) || !sink.TakeImage(false, i, m_raster, GetImageGeometry())) {
      outcome = MPR_ExportOutcome::Failed;
      break;
    }
    ++m_done;
  }
  m_plane = plane;
  m_outcome.store(outcome);
  SetState(ExportState_Finished);
}

bool MPR_Export::Start(MPR_ExportSink& sink) {
  if (m_worker.joinable()) return false;
  m_cancel.store(false);
  m_worker = std::thread([this, &sink] { Run(sink); });
  return true;
}

void MPR_Export::Wait() {
  if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) m_worker.join();
}
