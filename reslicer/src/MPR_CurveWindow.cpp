/*
 * Gives a curved reslice its window. It supplies curve stages to the base window's pipelines,
 * refreshes the elements' pixel size from within each pass, and converts points between physical
 * space and the panorama through stage 0.
 */
#include <reslicer/MPR_CurveWindow.h>

#include <reslicer/MPR_RPL_CurveStage.h>

#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_GE.h>

IMPLEMENT_DYNAMIC(MPR_CurveWindow, MPR_Window)

MPR_RPL_Stage* MPR_CurveWindow::NewStage() { return new MPR_RPL_CurveStage(nullptr); }

MPR_RPL_CurveStage* MPR_CurveWindow::GetCurveStage(int index) const {
  // The index is masked to its lowest bit, so 2 reads slot 0 again. The cast is unchecked: both
  // slots must hold stages made by NewStage.
  return static_cast<MPR_RPL_CurveStage*>(m_stages[index & 1]);
}

void MPR_CurveWindow::CreatePipeline(int index) {
  if (index != 0 && index != 1) return;
  MPR_Window::CreatePipeline(index);
  // The pixel size is known only after the reslice of this pass: set it just before the
  // elements are drawn.
  if (m_geStages[index]) m_geStages[index]->SetCallback(&MPR_CurveWindow::BeforeElements, this);
}

bool MPR_CurveWindow::BeforeElements(void* window, RPL_Stage*) {
  static_cast<MPR_CurveWindow*>(window)->SetGEMScaleFactor();
  return true;
}

void MPR_CurveWindow::SetGEMScaleFactor() {
  const std::shared_ptr<MPR_Params> params = GetParams();
  if (!params || !m_gem) return;
  const float s = params->GetCurveMMPerColumn();
  m_gem->SetPixelSize(s, s);
}

TI_3Vec MPR_CurveWindow::Phys2Screen(TI_3Vec point) {
  if (!m_stages[0] || m_raster.width <= 0 || m_raster.height <= 0) return TI_3Vec(0.0f, 0.0f, 0.0f);
  return GetCurveStage(0)->Phys2Screen(point, false);
}

TI_3Vec MPR_CurveWindow::Screen2Phys(TI_3Vec point) {
  // Both directions use the same stage method, with true asking for the inverse.
  if (!m_stages[0] || m_raster.width <= 0 || m_raster.height <= 0) return TI_3Vec(0.0f, 0.0f, 0.0f);
  return GetCurveStage(0)->Phys2Screen(point, true);
}
