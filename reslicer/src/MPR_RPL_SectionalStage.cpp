#include <reslicer/MPR_RPL_SectionalStage.h>

#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Spline.h>

#include <cmath>
#include <cstring>

namespace {

bool Usable(TI_ISpline* curve) { return curve && !curve->IsEmpty() && curve->GetLength() > 0.0f; }

bool Normalised(TI_3Vec* v) {
  const float len2 = *v * *v;
  if (!std::isfinite(len2) || !(len2 > 1e-12f)) return false;
  *v = *v / std::sqrt(len2);
  v->w = 0.0f;
  return true;
}

}  // namespace

bool MPR_RPL_SectionalStage::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_RPL_SectionalStage") || MPR_RPL_Stage::IsKindOf(name);
}

const char* MPR_RPL_SectionalStage::GClassName() const { return "MPR_RPL_SectionalStage"; }

void MPR_RPL_SectionalStage::SetParaMode(int mode) {
  if (mode == m_paraMode) return;
  m_paraMode = mode;
  Invalidate();
}

unsigned int MPR_RPL_SectionalStage::SectionalStamp() {
  if (!m_params) return 0;
  TI_ISpline* curve = m_params->GetCurve().get();
  return m_params->GetID() + m_params->SectionalPos().GetID() + (curve ? curve->GetID() : 0u) -
         static_cast<unsigned>(m_validation);
}

bool MPR_RPL_SectionalStage::ParamsChanged() { return static_cast<int>(SectionalStamp()) != m_paramsID; }

int MPR_RPL_SectionalStage::CurrentParamsID() { return m_params ? static_cast<int>(SectionalStamp()) : m_paramsID; }

void MPR_RPL_SectionalStage::Render(bool sizeOnly) {
  AllocateOutputRasters(0, sizeOnly);
  if (!m_params || !Usable(m_params->GetCurve().get())) {
    Invalidate();
    if (!sizeOnly) Work(0);
    // The work is recorded: the stages after this one take the cleared raster (else the
    // window would keep showing the last view of a curve that is gone).
    UpdateIDs();
    return;
  }
  // The stamp this render saw, for ParamsChanged; written here, by the pass that renders,
  // and not by the up-to-date check, which other threads also make.
  m_paramsID = static_cast<int>(SectionalStamp());
  if (IsUpToDate()) return;
  if (!sizeOnly) Work(0);
  if (Interrupted(19)) return;
  UpdateIDs();
}

bool MPR_RPL_SectionalStage::ResliceSection(int slot, short* out, int width, int height, int quality) {
  if (!out || width <= 0 || height <= 0) return false;
  TI_ISpline* curve = m_params ? m_params->GetCurve().get() : nullptr;
  MPR_Params& global = m_global ? *m_global : *m_params;
  TI_3Vec v = m_params ? global.GetNormal()->Vec() : TI_3Vec();
  float pos = m_params ? static_cast<float>(m_params->SectionalPos()) : 0.0f;
  if (!std::isfinite(pos)) pos = 0.5f;
  pos = std::min(1.0f, std::max(0.0f, pos));
  TI_3Vec t = Usable(curve) ? curve->GetTangent(pos) : TI_3Vec();
  if (!Usable(curve) || !Normalised(&t) || !Normalised(&v)) {
    std::memset(out, 128, static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(short));
    m_dataRect = TI_Rect();
    return true;
  }
  MPR_Params& q = *m_params;
  // A frozen copy for an export keeps the plane it was given.
  if (q.GetRecenter() == 3) return Reslice(slot, out, width, height, quality);
  q.SetRecenter(0);
  TI_3Vec u = TI_Cross(v, t);
  const bool across = Normalised(&u);
  TI_3Vec normal, first;
  switch (m_paraMode) {
    case ParaCoronal:
      normal = across ? u : t;  // a curve along the projection direction has no para-coronal plane
      first = t;
      break;
    case ParaSagittal:
      normal = v;
      first = t;
      break;
    default: {
      TI_3Vec second;
      if (TI_CalcPlaneOrientation(&first, &second, t)) t = -t;
      normal = t;
      break;
    }
  }
  *q.GetNormal() = normal;
  static_cast<TI_3Vec&>(*q.GetOrientation()) = first;
  *q.GetRefPoint() = curve->GetValue(pos);
  if (!Reslice(slot, out, width, height, quality)) return false;
  // The width the section line on the other views is drawn with. A window's full-quality
  // pass runs on the background thread while the user-interface thread draws that line:
  // it leaves the shared width to the quick pass, which stored the same width for the same
  // parameters and raster. A stage in no pipeline renders on its caller's thread and stores.
  if (quality == 0 || !GetPipeline()) {
    q.SectionalWidth() = q.GetZoom1MMPP() / q.GetZoom() * static_cast<float>(width);
    q.SectionalWidth().Invalidate();
  }
  return true;
}

RPL_Stage* MPR_RPL_SectionalStage::Clone() {
  auto* s = new MPR_RPL_SectionalStage(*this);
  s->RPL_Stage::Copy(*this);
  if (m_params) {
    s->m_params.reset(static_cast<MPR_Params*>(m_params->Clone(0)));
    s->m_params->SetRecenter(3);
  }
  if (m_global) s->m_global.reset(static_cast<MPR_Params*>(m_global->Clone(0)));
  return s;
}
