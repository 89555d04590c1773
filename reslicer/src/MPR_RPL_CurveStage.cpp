/*
 * Produces the picture of a volume sampled along the parameter set's curve. SetUpEngine turns the
 * parameters into an engine for both ResliceCurve, which fills the pixels, and Phys2Screen, which
 * maps points, so the two work from the same geometry. Render skips the work while nothing has
 * changed.
 */
#include <reslicer/MPR_RPL_CurveStage.h>

#include <rastercore/TI_MPR.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Spline.h>
#include <rastercore/TI_VolData.h>
#include <stagechain/RPL_Pipeline.h>

#include <algorithm>
#include <cmath>

MPR_RPL_CurveStage::MPR_RPL_CurveStage(RPL_Stage* input) : MPR_RPL_Stage(input) { m_i2s = TI_Mat(); }

bool MPR_RPL_CurveStage::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_RPL_CurveStage") || MPR_RPL_Stage::IsKindOf(name);
}

const char* MPR_RPL_CurveStage::GClassName() const { return "MPR_RPL_CurveStage"; }

// Without parameters the recorded ID is returned, so no change is seen. Otherwise the result
// follows the curve's own stamp and the stamp of the curve ID.
int MPR_RPL_CurveStage::CurrentParamsID() {
  if (!m_params) return m_paramsID;
  TI_ISpline* curve = m_params->GetCurve().get();
  const unsigned stamp = (curve ? curve->GetID() : 0u) - m_params->CurveID().GetID();
  return static_cast<int>(stamp);
}

void MPR_RPL_CurveStage::Render(bool sizeOnly) {
  AllocateOutputRasters(0, sizeOnly);
  TI_ISpline* curve = m_params ? m_params->GetCurve().get() : nullptr;
  if (!curve || curve->IsEmpty()) {
    Invalidate();
    if (!sizeOnly) Work(0);
    // The work is recorded: the stages after this one take the cleared raster (else the
    // window would keep showing the last view of a curve that is gone).
    UpdateIDs();
    return;
  }
  if (IsUpToDate()) return;
  if (!sizeOnly) Work(0);
  // Returning before UpdateIDs leaves an interrupted pass unrecorded, so the next Render does the
  // work again.
  if (Interrupted(9)) return;
  UpdateIDs();
}

bool MPR_RPL_CurveStage::SetUpEngine(int slot, int width, int height, int quality, TI_MPR* engine) {
  if (slot < 0 || slot > 1 || !m_vol[slot] || !m_params || width <= 0 || height <= 0) return false;
  MPR_Params& q = *m_params;
  TI_Box volBox = *m_vol[slot]->GetBox();
  if (const TI_Mat* m = q.GetMatrixPointer()) volBox.Transform(*m);
  TI_PhysBox pb(static_cast<float>(width), static_cast<float>(height), 1.0f);
  pb.Translate(-0.5f * static_cast<float>(width), -0.5f * static_cast<float>(height), 0.0f);
  TI_3Vec n = q.GetNormal()->Vec();
  // A zero or non-finite normal has no direction to build axes from, so the engine keeps the plane
  // matrix it was constructed with.
  if (std::isfinite(n * n) && n * n > 1e-12f) {
    TI_Mat z = n.CreateZVecMat();
    const TI_3Vec c = volBox.GetCenter();
    z.SetTranslation(c.x, c.y, c.z);
    engine->m_matPlane = z.Inv();
  }
  engine->m_OutBox = TI_Box(pb, width, height, 1);
  engine->m_pVolData = m_vol[slot];
  engine->m_VolBox = volBox;
  float thickness = q.GetThickness();
  if (!std::isfinite(thickness) || thickness < 0.0f) thickness = 0.0f;
  const float diagonal = 2.0f * volBox.GetBoundingSphereRadius();
  // The engine gets half the thickness, with the whole capped at the volume's diagonal: for a
  // diagonal of 300, a thickness of 20 gives 10 and one of 500 gives 150.
  engine->m_fThickness = 0.5f * std::min(thickness, diagonal);
  engine->m_nInterpolation = 1;
  engine->m_nCurveMode = q.GetPanoramicZoomType();
  engine->m_bKeepOrientation = q.GetFixedPanoramicOrientation();
  engine->m_bMIP = q.GetAlgorithm() == MPR_Algorithm_MIP;
  engine->m_bMinIP = q.GetAlgorithm() == MPR_Algorithm_MinIP;
  engine->m_bQuick = quality == 0;
  engine->m_bNoInterrupt = m_interruptsDisabled;
  return true;
}

bool MPR_RPL_CurveStage::ResliceCurve(int slot, short* out, int width, int height, int quality) {
  TI_MPR engine;
  if (!out || !SetUpEngine(slot, width, height, quality, &engine)) return false;
  engine.m_pOut = out;
  engine.CalcCurved(m_params->GetCurve().get());
  m_dataRect = engine.m_OutRect;
  m_displayRect[0] = 0;
  m_displayRect[1] = 0;
  m_displayRect[2] = width;
  m_displayRect[3] = height;
  m_params->SetCurveMMPerColumn(engine.m_fMMPerColumn);
  return true;
}

TI_3Vec MPR_RPL_CurveStage::Phys2Screen(TI_3Vec p, bool inverse) {
  TI_Raster* r = GetOutRaster(0);
  TI_ISpline* curve = m_params ? m_params->GetCurve().get() : nullptr;
  TI_MPR engine;
  // On failure the result is a default vector, which the caller cannot tell from a mapped point.
  if (!r || !curve || !SetUpEngine(0, r->width, r->height, 1, &engine)) return TI_3Vec();
  return engine.Phys2Screen(curve, p, inverse);
}

RPL_Stage* MPR_RPL_CurveStage::Clone() {
  // The copy only refers to this stage's volumes, so they must outlive it; its parameter set is
  // replaced below by a clone, so later changes here do not reach it.
  auto* s = new MPR_RPL_CurveStage(*this);
  s->RPL_Stage::Copy(*this);
  if (m_params) {
    s->m_params.reset(static_cast<MPR_Params*>(m_params->Clone(0)));
    s->m_params->SetRecenter(3);
  }
  return s;
}
