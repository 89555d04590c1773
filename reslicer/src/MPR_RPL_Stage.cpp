#include <reslicer/MPR_RPL_Stage.h>

#include <reslicer/MPR_Export.h>

#include <raycaster/Vol_ExportProtocol.h>

#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_MPR.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_VolData.h>
#include <stagechain/RPL_Pipeline.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

bool Finite(const TI_3Vec& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A unit direction, or false when v has none.
bool Unit(TI_3Vec* v) {
  if (!Finite(*v)) return false;
  const float len = std::sqrt(*v * *v);
  if (!(len > 1e-6f)) return false;
  *v = *v / len;
  v->w = 0.0f;
  return true;
}

TI_Mat Rows(const TI_3Vec& x, const TI_3Vec& y, const TI_3Vec& n, const TI_3Vec& t) {
  const float r0[3] = {x.x, x.y, x.z}, r1[3] = {y.x, y.y, y.z}, r2[3] = {n.x, n.y, n.z};
  const float tr[3] = {t.x, t.y, t.z};
  return TI_Mat(r0, r1, r2, tr);
}

}  // namespace

MPR_RPL_Stage::MPR_RPL_Stage(RPL_Stage* input) : RPL_ZoomPan(input) {
  m_type = RPL_TYPE_SOURCE | RPL_TYPE_ZOOM;
  SetHeavy(true);
}

MPR_RPL_Stage::MPR_RPL_Stage(const MPR_RPL_Stage& other) : RPL_ZoomPan(other) { *this = other; }

MPR_RPL_Stage& MPR_RPL_Stage::operator=(const MPR_RPL_Stage& other) {
  if (this == &other) return *this;
  RPL_ZoomPan::operator=(other);
  // Volumes owned by the other stage stay its own: a copy only refers to them.
  m_vol[0] = other.m_vol[0];
  m_vol[1] = other.m_vol[1];
  m_ownsVolumes = false;
  m_params = other.m_params;
  m_screenRefPoint = other.m_screenRefPoint;
  m_phys2Plane = other.m_phys2Plane;
  m_outBox = other.m_outBox;
  m_viewBox = other.m_viewBox;
  m_inputsAtWork = other.m_inputsAtWork;
  m_validation = other.m_validation;
  m_dataRect = other.m_dataRect;
  m_interruptsDisabled = other.m_interruptsDisabled;
  return *this;
}

MPR_RPL_Stage::~MPR_RPL_Stage() {
  if (m_ownsVolumes) {
    delete m_vol[0];
    delete m_vol[1];
  }
}

bool MPR_RPL_Stage::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_RPL_Stage") || RPL_ZoomPan::IsKindOf(name);
}

const char* MPR_RPL_Stage::GClassName() const { return "MPR_RPL_Stage"; }

void MPR_RPL_Stage::SetVolData(TI_VolData* vol) {
  if (m_vol[0] == vol) return;
  m_vol[0] = vol;
  Invalidate();
}

TI_VolData* MPR_RPL_Stage::GetVolData(int i) { return i == 0 || i == 1 ? m_vol[i] : nullptr; }

void MPR_RPL_Stage::CalcScreenRefPoint() {
  if (m_params && m_params->GetRefPoint()) m_screenRefPoint = m_params->GetRefPoint()->Vec() * m_i2s;
}

void MPR_RPL_Stage::CalcOutRasterProps(int, TI_Raster* r) {
  if (const TI_Raster* pipe = GetPipelineOutRaster()) TakeDescription(*r, *pipe);
  r->bitsPerPixel = 16;
  r->isSigned = true;
  r->interleaved = false;
  r->lineBytes = 0;
}

bool MPR_RPL_Stage::GetParam(RPL_ParamType kind, void* p) {
  switch (static_cast<int>(kind)) {
    case RPL_PARAM_I2S_MATRIX: *static_cast<TI_Mat*>(p) = m_i2s; return true;
    case MPR_PARAM_PHYS_BOX: {
      TI_PhysBox b = m_outBox;
      b.Transform(m_phys2Plane.Inv());
      *static_cast<TI_PhysBox*>(p) = b;
      return true;
    }
    case MPR_PARAM_DATA_RECT: {
      int* r = static_cast<int*>(p);
      r[0] = m_dataRect.x;
      r[1] = m_dataRect.y;
      r[2] = m_dataRect.width;
      r[3] = m_dataRect.height;
      return true;
    }
    default: return RPL_ZoomPan::GetParam(kind, p);
  }
}

bool MPR_RPL_Stage::IsUpToDate() {
  if (!m_params) return true;
  return RPL_Stage::IsUpToDate() && CurrentPlaneInputs() == m_inputsAtWork;
}

MPR_RPL_Stage::PlaneInputs MPR_RPL_Stage::CurrentPlaneInputs() const {
  PlaneInputs in;
  if (!m_params) return in;
  in.normal = m_params->GetNormal()->Vec();
  if (Vol_ExportProtocol* protocol = m_params->GetExportProtocol()) {
    in.protocol = protocol;
    protocol->GetExtremRelativePosition(in.start, in.end);
    in.count = protocol->GetNbSlices();
  }
  return in;
}

int MPR_RPL_Stage::CurrentParamsID() {
  if (!m_params) return m_paramsID;
  MPR_Params& q = *m_params;
  unsigned int stamp = q.GetNormal()->GetID() + q.GetRefPoint()->GetID() + q.GetID() - static_cast<unsigned>(m_validation);
  Vol_ExportProtocol* protocol = q.GetExportProtocol();
  switch (q.GetRole()) {
    case MPR_Role_Main: stamp += q.SectionalWidth().GetID(); break;
    case MPR_Role_StackMain:
      stamp += q.GetIDMainImage();
      if (protocol) stamp += protocol->GetID(6);
      break;
    case MPR_Role_StackFirst:
    case MPR_Role_StackLast:
      if (protocol) {
        stamp += protocol->GetID(2);
        if (q.GetRole() == MPR_Role_StackLast) stamp += protocol->GetID(4);
        if (protocol->IsKindOf("MPR_ExportRadialProtocol")) stamp += q.GetRefPoint()->GetID();
      }
      break;
    default: break;
  }
  return static_cast<int>(stamp);
}

bool MPR_RPL_Stage::PlaneAxes(MPR_Params& params, TI_3Vec* x, TI_3Vec* y, TI_3Vec* n, bool store) {
  *n = params.GetNormal()->Vec();
  if (!Unit(n)) return false;
  if (params.GetFixedOrientation()) {
    // The stored first axis, made orthogonal to the normal (a swivel stores it so).
    *x = params.GetOrientation()->Vec();
    *x = *x - (*x * *n) * *n;
    if (!Unit(x)) return false;
    *y = TI_Cross(*n, *x);
  } else if (TI_CalcPlaneOrientation(x, y, *n)) {
    *n = -*n;
  }
  // The first axis in use is kept without moving its stamp (it follows from the normal).
  if (store) static_cast<TI_3Vec&>(*params.GetOrientation()) = *x;
  params.CalcOrthoCoords(x, y, n);
  return Unit(x) && Unit(y) && Unit(n);
}

bool MPR_RPL_Stage::Reslice(int slot, short* out, int width, int height, int quality) {
  if (slot < 0 || slot > 1 || !m_vol[slot] || !m_params || !out || width <= 0 || height <= 0) return false;
  MPR_Params& q = *m_params;
  // An export's pipeline samples the plane and area of the export's image.
  const MPR_Export* exporter = GetPipeline() ? static_cast<const MPR_Export*>(GetPipeline()->GetExportClass()) : nullptr;
  const float mmpp1 = q.GetZoom1MMPP();
  // Not yet computed by the window, or a zoom that shows nothing.
  if (!exporter && (!(mmpp1 > 0.0f) || !(q.GetZoom() > 0.0f) || !std::isfinite(mmpp1 * q.GetZoom()))) return false;

  TI_MPR engine;
  engine.m_nInterpolation = 1;
  engine.m_bMIP = q.GetAlgorithm() == MPR_Algorithm_MIP;
  engine.m_bMinIP = q.GetAlgorithm() == MPR_Algorithm_MinIP;
  float thickness = q.GetThickness();
  if (!std::isfinite(thickness)) thickness = 0.0f;
  engine.m_bQuick = quality == 0;
  engine.m_bNoInterrupt = m_interruptsDisabled;
  engine.m_pOut = out;

  TI_VolData* vol = m_vol[slot];
  // A wide maximum slab on the quick pass reads a half-resolution copy of a large volume.
  if (engine.m_bMIP && quality == 0 && thickness > 80.0f) {
    const TI_Box* b = vol->GetBox();
    if (!vol->GetLowRes() && b->GetX() >= 512 && b->GetY() >= 512) vol->CreateLowRes(true, 2);
    if (vol->GetLowRes()) vol = vol->GetLowRes();
  }
  TI_Box volBox = *vol->GetBox();
  if (const TI_Mat* m = q.GetMatrixPointer()) volBox.Transform(*m);
  // A slab longer than the volume's diagonal reaches no more voxels than the diagonal.
  const float diagonal = 2.0f * volBox.GetBoundingSphereRadius();
  if (thickness > diagonal) thickness = diagonal;
  engine.m_fThickness = thickness;
  engine.m_pVolData = vol;
  engine.m_VolBox = volBox;

  const TI_3Vec o = q.GetRefPoint()->Vec();
  if (!Finite(o)) return false;

  if (exporter) {
    const TI_Box& box = exporter->GetOutBox();
    if (box.GetX() != width || box.GetY() != height) return false;
    engine.m_matPlane = exporter->GetPlaneMatrix();
    engine.m_OutBox = box;
    engine.CalcRaster();
    m_dataRect = engine.m_OutRect;
    m_i2s = exporter->GetPlaneMatrix() * box.GetPhysToIntTrans();
    m_displayRect[0] = 0;
    m_displayRect[1] = 0;
    m_displayRect[2] = width;
    m_displayRect[3] = height;
    return true;
  }

  if (q.GetRecenter() == 3) {
    // A frozen plane renders exactly the stored area.
    if (m_outBox.GetX() != width || m_outBox.GetY() != height) return false;
    engine.m_matPlane = m_phys2Plane;
    engine.m_OutBox = m_outBox;
    engine.CalcRaster();
    m_dataRect = engine.m_OutRect;
    m_i2s = m_phys2Plane * m_outBox.GetPhysToIntTrans();
    m_displayRect[0] = 0;
    m_displayRect[1] = 0;
    m_displayRect[2] = width;
    m_displayRect[3] = height;
    return true;
  }

  const float mmpp = mmpp1 / q.GetZoom();
  TI_PhysBox pb(static_cast<float>(width) * mmpp, static_cast<float>(height) * mmpp, 1.0f);
  pb.Translate(-0.5f * static_cast<float>(width) * mmpp, -0.5f * static_cast<float>(height) * mmpp, 0.0f);
  TI_Box outBox(pb, width, height, 1);

  TI_3Vec x, y, n;
  // The full-quality pass (quality 1) runs on the background thread: it computes the axes
  // into its own copy and leaves the shared first axis to the quick pass.
  if (!PlaneAxes(q, &x, &y, &n, quality == 0)) return false;

  const int role = q.GetRole();
  Vol_ExportProtocol* protocol = q.GetExportProtocol();
  // The radial stack's first and last windows show the fan's first and last planes.
  if ((role == MPR_Role_StackFirst || role == MPR_Role_StackLast) && protocol &&
      protocol->IsKindOf("MPR_ExportRadialProtocol")) {
    float a = 0.0f, b = 0.0f;
    protocol->GetExtremRelativePosition(a, b);
    const float toRad = 3.14159f / 180.0f;
    const TI_Mat m = MPR_Export::AngularCalcPlane2Phys(a * toRad, (role == MPR_Role_StackFirst ? a : b) * toRad, x, y, n, o);
    x = TI_3Vec(m.m[0], m.m[1], m.m[2], 0.0f);
    y = TI_3Vec(m.m[4], m.m[5], m.m[6], 0.0f);
    n = TI_3Vec(m.m[8], m.m[9], m.m[10], 0.0f);
  }

  // In-plane coordinates are measured from the volume's centre; the plane itself passes
  // through the reference point (its depth along the normal is the reference point's).
  const TI_3Vec c = volBox.GetCenter();
  const TI_3Vec origin = c + ((o - c) * n) * n;
  TI_Mat H = Rows(x, y, n, origin).Inv();

  float panX = q.GetPanX(), panY = q.GetPanY();
  if (role != MPR_Role_Reference && q.GetRecenter() == 0) {
    const TI_3Vec a = o * H;
    panX = -a.x;
    panY = -a.y;
    // On an even raster the reference point lands on a pixel centre, not a pixel corner.
    if (width % 2 == 0) panX += 0.5f * mmpp;
    if (height % 2 == 0) panY += 0.5f * mmpp;
  }
  outBox.Translate(-panX, -panY, 0.0f);
  TI_Mat phys2Raster = H * outBox.GetPhysToIntTrans();
  const TI_3Vec O = o * phys2Raster;
  if (role != MPR_Role_Reference && q.GetRecenter() == 1 && Finite(m_screenRefPoint)) {
    // The reference point keeps its place on screen: the pan takes up the difference.
    const float dx = (m_screenRefPoint.x - O.x) * mmpp, dy = (m_screenRefPoint.y - O.y) * mmpp;
    panX += dx;
    panY += dy;
    outBox.Translate(-dx, -dy, 0.0f);
    phys2Raster = H * outBox.GetPhysToIntTrans();
  }
  if (role != MPR_Role_Reference && (q.GetRecenter() == 0 || q.GetRecenter() == 1)) q.SetPan(panX, panY);
  m_i2s = phys2Raster;
  m_screenRefPoint = o * phys2Raster;
  m_phys2Plane = H;

  // The parallel stack previews show the plane at the protocol's positions.
  if (MPR_MinorRole(role) == MPR_Role_AnyStack && protocol &&
      protocol->IsKindOf("MPR_ExportParallelProtocol")) {
    float a = 0.0f, b = 0.0f;
    protocol->GetExtremRelativePosition(a, b);
    float shift = 0.0f;
    if (role == MPR_Role_StackFirst) shift = a;
    if (role == MPR_Role_StackLast) shift = b;
    if (role == MPR_Role_StackMain && static_cast<float>(protocol->GetNbSlices()) - 1.0f > 0.5f) {
      const float t = static_cast<float>(q.GetMainImageNum()) / (static_cast<float>(protocol->GetNbSlices()) - 1.0f);
      shift = (1.0f - t) * a + t * b;
    }
    // A position e lies at -e along the normal, as the export's images and the plane
    // lines' rake place it.
    H = H * TI_TransMat(0.0f, 0.0f, shift);
  }

  engine.m_matPlane = H;
  engine.m_OutBox = outBox;
  engine.CalcRaster();
  // A stack view at the volume's end shows what the export writes there: a slab that passes
  // the end is thinned until it fits.
  if (MPR_MinorRole(role) == MPR_Role_AnyStack && protocol && protocol->IsKindOf("MPR_ExportParallelProtocol"))
    for (float t = engine.m_fThickness; t > 0.0f && engine.m_OutRect.width <= 0;) {
      t = ThinnerSlab(t, thickness, vol->GetThickness());
      engine.m_fThickness = t;
      engine.CalcRaster();
    }
  m_outBox = outBox;
  m_viewBox = outBox;
  m_dataRect = engine.m_OutRect;
  m_displayRect[0] = 0;
  m_displayRect[1] = 0;
  m_displayRect[2] = width;
  m_displayRect[3] = height;
  return true;
}

float MPR_RPL_Stage::ThinnerSlab(float current, float asked, float sliceThickness) {
  const float t = 0.5f * current;
  return t < 0.25f * asked || t < 0.5f * sliceThickness ? 0.0f : t;
}

void MPR_RPL_Stage::Work(int i) {
  m_inputsAtWork = CurrentPlaneInputs();
  TI_Raster* r = GetOutRaster(0);
  if (!r || !r->data || r->width <= 0 || r->height <= 0) return;
  const int quality = GetPipeline() ? GetPipeline()->GetQuality() : 1;
  const size_t line = static_cast<size_t>(r->GetLineBytes());
  const size_t row = static_cast<size_t>(r->width) * sizeof(short);
  if (line == row) {
    Sample(i, static_cast<short*>(r->data), r->width, r->height, quality);
    return;
  }
  // Padded lines: the engine writes packed rows.
  std::vector<short> packed(static_cast<size_t>(r->width) * static_cast<size_t>(r->height));
  if (!Sample(i, packed.data(), r->width, r->height, quality)) return;
  for (int yy = 0; yy < r->height; ++yy)
    std::memcpy(static_cast<char*>(r->data) + line * static_cast<size_t>(yy), packed.data() + static_cast<size_t>(yy) * static_cast<size_t>(r->width), row);
}

void MPR_RPL_Stage::GetAutoDeterminedOutputRaster(TI_Raster* r) {
  if (!m_params || m_params->GetRecenter() != 3) return;
  r->width = m_outBox.GetX();
  r->height = m_outBox.GetY();
}

RPL_Stage* MPR_RPL_Stage::Clone() {
  auto* s = new MPR_RPL_Stage(nullptr);
  s->RPL_Stage::Copy(*this);
  for (int k = 0; k < 2; ++k) s->m_vol[k] = m_vol[k] ? m_vol[k]->Clone() : nullptr;
  s->m_ownsVolumes = true;
  if (m_params) {
    s->m_params.reset(static_cast<MPR_Params*>(m_params->Clone(0)));
    s->m_params->SetRecenter(3);
  }
  s->m_phys2Plane = m_phys2Plane;
  s->m_outBox = m_outBox;
  s->m_viewBox = m_viewBox;
  s->m_i2s = m_i2s;
  // The frozen plane is sampled at the volume's finest spacing.
  if (s->m_vol[0]) {
    const float fine = s->m_vol[0]->GetBox()->GetSmallestMMPP();
    const float ex = s->m_outBox.GetSize(0), ey = s->m_outBox.GetSize(1);
    if (fine > 0.0f && ex > 0.0f && ey > 0.0f) {
      const int w = ((static_cast<int>(ex / fine) + 4) / 4) * 4;
      const int h = ((static_cast<int>(ey / fine) + 4) / 4) * 4;
      const TI_3Vec c = s->m_outBox.GetVertex(0);
      s->m_outBox.Translate(-c.x, -c.y, -c.z);
      s->m_outBox.Scale(fine * static_cast<float>(w) / ex, fine * static_cast<float>(h) / ey, 1.0f);
      s->m_outBox.Translate(c.x, c.y, c.z);
      s->m_outBox.SetX(w);
      s->m_outBox.SetY(h);
    }
  }
  return s;
}
