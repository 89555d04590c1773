/*
 * Shows the analysed vessels in 3D: it cuts the tissue down to the surroundings of the lumen,
 * turns and zooms the view to the vessels, and places markers on the centre line. Initialize does
 * the cutting once and ends in ResetToVessel, which the reset button and a data change reach again
 * through ResetAll. The points, vessels and stenosis mode are read from the shared analysis
 * parameters, while the view goes into the DDD parameters. The stenosis markers are kept in
 * m_splinePoints, by point type and rendering mode, so that UpdateStenosisMode can add and remove
 * them as the mode changes.
 */
#include <lumentrack/VA_DDD_GrpManager.h>

#include <lumentrack/VA_GE_CrossReference.h>
#include <lumentrack/VA_GrpManager.h>
#include <lumentrack/VA_MPR_GrpManager.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_VolData.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <tissue3d/DDD_Renderer.h>
#include <tissue3d/DDD_Tissue.h>
#include <tissue3d/DDD_WndManager.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_Window.h>

#include <libintl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool ResetCallback(void* user, GE_Base*) {
  // The user pointer is cast without a test, so the callback must be registered with the group
  // itself, as InitializeGEM does.
  static_cast<VA_DDD_GrpManager*>(user)->ResetAll();
  return true;
}

}  // namespace

VA_DDD_GrpManager::VA_DDD_GrpManager(const std::string& type) : DDD_GrpManager(type) {}

VA_DDD_GrpManager::~VA_DDD_GrpManager() = default;

bool VA_DDD_GrpManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "VA_DDD_GrpManager") == 0 || DDD_GrpManager::IsKindOf(name);
}
const char* VA_DDD_GrpManager::GClassName() const { return "VA_DDD_GrpManager"; }

std::shared_ptr<VA_BaseParams> VA_DDD_GrpManager::GetVACommonParams() {
  return VA_CommonParamsOf(this);
}

bool VA_DDD_GrpManager::InterpretDspCommand(Dsp_Command* command, bool) {
  if (!command || command->GetFamily() != Dsp_FamilyFramework) return false;
  if (command->GetType() == Dsp_CmdDataChanged) {
    ResetAll();
    return true;
  }
  // Reference point commands are reported as handled though nothing is done, which keeps them from
  // DDD_GrpManager.
  return command->GetType() == Dsp_CmdReferencePoint;
}

bool VA_DDD_GrpManager::InterpretVACommand(Dsp_Command* command, bool) {
  if (!command || command->GetFamily() != Dsp_FamilyVessel || command->GetType() != VA_CmdStenosisChanged) return false;
  UpdateStenosisMode();
  return true;
}

bool VA_DDD_GrpManager::InterpretCommand(Dsp_Command* command, bool onPath) {
  // The second handler runs when the first declines, and the base class when both do. Each handler
  // tests the family itself, so their order does not matter.
  if (InterpretDspCommand(command, onPath) || InterpretVACommand(command, onPath)) return true;
  return DDD_GrpManager::InterpretCommand(command, onPath);
}

void VA_DDD_GrpManager::Initialize() {
  std::shared_ptr<DDD_Params> params = GetDDDParams();
  // The group turns the view to the vessels itself.
  params->SetFitOnInitialize(false);
  DDD_GrpManager::Initialize();

  std::shared_ptr<VA_BaseParams> va = GetVACommonParams();
  TI_VolData* volume = GetShownVolume();
  if (va && volume && volume->GetBox() && va->m_vesselCount >= 1) {
    TI_Box box = *volume->GetBox();
    TI_RealBitVol mask(&box);
    // The mask has to start empty, as the lumens are added to it by OR.
    mask.Clear();
    bool any = false;
    // Every vessel's lumen; with two vessels the current one ends where it was.
    for (int i = 0; i < std::min(va->m_vesselCount, 2); ++i) {
      // Switching comes before the work. With vessel 0 current, the first pass handles vessel 1
      // and the second handles 0, which is then current again. Leaving the loop early would leave
      // the other vessel selected.
      va->SwitchVessel();
      std::shared_ptr<VA_Vessel> vessel = va->GetCurrentVessel();
      if (!vessel) continue;
      // The segmentation is computed before it is fetched; a vessel that yields none adds nothing
      // to the mask.
      vessel->ComputeSegmentation();
      if (TI_RealBitVol* lumen = vessel->GetSegmentation()) {
        mask |= *lumen;
        any = true;
      }
    }
    // Each pass adds the six face neighbours, so the margin is four voxels along an axis but less
    // on a diagonal, where two steps each way use up all four.
    for (int i = 0; i < 4; ++i) mask.Dilate6();
    std::shared_ptr<DDD_Protocol> protocol = params->GetProtocol();
    std::shared_ptr<DDD_Tissue> tissue = protocol ? protocol->GetCurrentTissue() : nullptr;
    // Without any lumen the tissue stays whole rather than showing nothing.
    if (tissue && any) {
      // The tissue is made whole first, so that the mask cuts all of it and not what an earlier
      // cut left.
      tissue->Reset();
      tissue->Leave(mask);
    }
  }
  ResetToVessel();
  params->SetMouseMode(0);
  params->SetQuickReduction(4);
}

void VA_DDD_GrpManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) {
  DDD_GrpManager::InitializeGEM(elements, window);
  if (!elements) return;
  std::shared_ptr<VA_BaseParams> va = GetVACommonParams();
  // Without a vessel there is nothing to mark, but the reset button below is still added.
  if (va && va->m_vesselCount > 0) {
    // The current vessel's centre line and its key point.
    auto* line = new VA_GE_DisplayedSpline();
    line->SetVACommonParams(va);
    elements->AddElement(line);
    auto* key = new VA_GE_SplineRefPoint();
    key->SetVACommonParams(va);
    // The marker needs the volume parameters for the viewing direction when it is dragged. It is
    // not entered in m_splinePoints, so leaving the stenosis mode does not remove it.
    key->SetVolParams(GetDDDParams());
    key->m_pointType = VA_KEY_POINT;
    elements->AddElement(key);
  }
  auto* reset = new GE_TextButton(nullptr, GE_MODE_TEXTBUTTON);
  reset->SetXPos(6);
  reset->SetRelativeYPos(0.13f);
  reset->SetText(0, dgettext("KoltOXU", "R"), -1);
  reset->SetActiveText(0, dgettext("KoltOXU", "Reset"));
  reset->SetCallback(&ResetCallback, this, 0);
  elements->AddElement(reset);
}

void VA_DDD_GrpManager::ResetAll() {
  // The group may have no active window; the view is reset all the same.
  if (Dsp_WndManager* active = GetActiveSubWndManager()) active->ResetWindowing();
  ResetToVessel();
}

void VA_DDD_GrpManager::ResetToVessel() {
  std::shared_ptr<VA_BaseParams> va = GetVACommonParams();
  std::shared_ptr<DDD_Params> params = GetDDDParams();
  TI_VolData* volume = GetShownVolume();
  if (!va || !params || !volume || !volume->GetBox() || va->m_vesselCount < 1) return;
  const int n = va->m_vesselCount;
  const TI_3Vec p0 = va->m_points[0], p1 = va->m_points[1], p2 = va->m_points[2];
  const TI_3Vec u = p1 - p0;
  // The view looks along the normal of the plane through the three points, so the vessels lie flat
  // in the picture. With one vessel the x axis stands in for the second direction: for u = (0, 0,
  // -100) the product is (0, -100, 0), a view along y.
  const TI_3Vec v = n == 1 ? TI_3Vec(1.0f, 0.0f, 0.0f) : p2 - p1;
  TI_3Vec d = TI_Cross(u, v);
  // Points along the first axis (or all three on one line): any view across the vessel.
  if (d.Abs() < 1e-6f) d = TI_Cross(u, TI_3Vec(0.0f, 1.0f, 0.0f));
  // When both ends of u coincide, both products are zero. This last choice keeps Normalize from a
  // vector without length.
  if (d.Abs() < 1e-6f) d = TI_3Vec(0.0f, 1.0f, 0.0f);
  d.Normalize();
  TI_3Vec xAxis, yAxis;
  // A true result means that the axes fit the opposite normal, so d is turned to match them.
  if (TI_CalcPlaneOrientation(&xAxis, &yAxis, d)) d = -d;
  const float rx[3] = {xAxis.x, xAxis.y, xAxis.z}, ry[3] = {yAxis.x, yAxis.y, yAxis.z}, rz[3] = {d.x, d.y, d.z};
  params->SetViewAxes(TI_Mat(rx, ry, rz, nullptr));

  // The far end of the analysis; the centre of the picture takes its height from the
  // middle of start and far end and its breadth from the middle of the two ends.
  TI_3Vec e = p1;
  // The end farther from the start decides, so that the longer vessel fits as well.
  if (n > 1 && (p2 - p0).Abs() > (p1 - p0).Abs()) e = p2;
  const TI_3Vec a = (p0 + e) * 0.5f;
  const TI_3Vec b = (p1 + (n < 2 ? p0 : p2)) * 0.5f;
  // The product with yAxis moves b in height alone. With yAxis = (0, 0, 1), a = (-15, 0, 60) and b
  // = (10, 0, 30), the centre becomes (10, 0, 60).
  const TI_3Vec c = b + yAxis * ((a - b) * yAxis);

  // The vessel's extent fills the group with a fifth to spare (the breadth counts too, so
  // that points on a horizontal line do not make the zoom endless).
  const TI_Rect rect = GetRect();
  // An empty group counts as one pixel, which keeps the divisions below from zero.
  const int w = std::max(rect.width, 1), h = std::max(rect.height, 1);
  const TI_3Vec span = e - p0;
  // The length one pixel has to cover, the larger of both directions. A height of 100 on 600
  // pixels needs 120 / 600 = 0.2, a breadth of 50 on 400 pixels 0.15, so 0.2 is taken. The lower
  // limit keeps the zoom finite when both points coincide.
  const float needed = std::max({std::fabs(span * yAxis) * 1.2f / static_cast<float>(h),
                                 std::fabs(span * xAxis) * 1.2f / static_cast<float>(w), 1e-3f});
  const float unitZoomPixel = DDD_Renderer::PixelSize(volume, 1.0f, w, h);
  // If a pixel covers 0.5 at zoom 1 and 0.2 is needed, the zoom becomes 2.5.
  params->SetZoom(unitZoomPixel / needed);
  // The pan is the way from the picture's centre to the volume's centre, measured along the two
  // picture axes; the depth has no part in it.
  const TI_3Vec toCentre = volume->GetBox()->GetCenter() - c;
  params->SetPan(toCentre * xAxis, toCentre * yAxis);
  params->Invalidate();
}

namespace {

// The slot is the last index of m_splinePoints. Every mode but MIP shares slot 1, so one marker
// per point type can be kept for all of those.
int ModeSlot(DDD_RenderingMode mode) { return mode == DDD_RENDERING_MIP ? 0 : 1; }

// The element manager of the group's window shown in a rendering mode, or null.
GE_Manager* ElementsOf(VA_DDD_GrpManager& group, DDD_RenderingMode mode) {
  DDD_WndManager* window = group.GetWndManager(mode);
  Dsp_Window* w = window ? window->GetWindow() : nullptr;
  return w ? w->GetGEM().get() : nullptr;
}

}  // namespace

void VA_DDD_GrpManager::CreateSplinePoint(GE_Manager* elements, VA_Point_Type type, DDD_RenderingMode mode) {
  if (!elements) return;
  auto* marker = new VA_GE_SplineRefPoint();
  marker->SetVACommonParams(GetVACommonParams());
  marker->SetVolParams(GetDDDParams());
  marker->m_pointType = type;
  // The slot is overwritten without a look at its old content. The caller has to find it empty
  // first, or the earlier marker would stay in the view with no pointer left to delete it by.
  m_splinePoints[type][ModeSlot(mode)] = marker;
  elements->AddElement(marker);
}

void VA_DDD_GrpManager::DeleteSplinePoint(GE_Manager* elements, VA_Point_Type type, DDD_RenderingMode mode) {
  // A reference, so that clearing it below clears the member. A second call then finds null and
  // deletes nothing.
  VA_GE_SplineRefPoint*& slot = m_splinePoints[type][ModeSlot(mode)];
  if (elements && slot) elements->GetContainer()->DeleteElement(slot);
  slot = nullptr;
}

void VA_DDD_GrpManager::UpdateStenosisMode() {
  std::shared_ptr<VA_BaseParams> va = GetVACommonParams();
  if (!va) return;
  for (DDD_RenderingMode mode : {DDD_RENDERING_MIP, DDD_RENDERING_VOLR}) {
    GE_Manager* elements = ElementsOf(*this, mode);
    // A missing window is skipped.
    if (!elements) continue;
    for (VA_Point_Type type : {VA_STENOSIS_BEGIN, VA_STENOSIS_END}) {
      // The command may come again in the same mode: a marker that exists is not doubled, and
      // deleting one that is gone does nothing.
      if (va->m_stenosisMode && !GetSplinePoint(type, mode))
        CreateSplinePoint(elements, type, mode);
      else if (!va->m_stenosisMode)
        DeleteSplinePoint(elements, type, mode);
    }
    if (DDD_WndManager* window = GetWndManager(mode))
      if (Dsp_Window* w = window->GetWindow()) w->InvalidateGEMs();
  }
}
