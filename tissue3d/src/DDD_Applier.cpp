/*
 * Answers three questions about a toolbar action given by name: whether it can be used now, what
 * it does, and whether its button shows as pressed. The three methods test the same names and
 * share the tables below, so an action added to one usually needs a place in the others. State
 * lives in the window manager's parameters, its group and the current tissue, not here. Names that
 * match no branch go to the base class. A completed action ends with one redraw from the root
 * manager, while an early false return skips that redraw.
 */
#include <tissue3d/DDD_Applier.h>

#include <tissue3d/DDD_GrpManager.h>
#include <tissue3d/DDD_Tissue.h>
#include <tissue3d/DDD_Window.h>
#include <tissue3d/DDD_WndManager.h>

#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_VolData.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <map>
#include <vector>

namespace {

// The orientation actions and the directions of GUIResetDir.
const std::map<std::string, int>& Directions() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. The numbers go unchanged to GUIResetDir.
  static const std::map<std::string, int> m = {
      {"ACTION_AXIAL_INFERIOR", 0},   {"ACTION_AXIAL_SUPERIOR", 1},    {"ACTION_SAGITTAL_LEFT", 2},
      {"ACTION_SAGITTAL_RIGHT", 3},   {"ACTION_CORONAL_ANTERIOR", 4},  {"ACTION_CORONAL_POSTERIOR", 5},
  };
  return m;
}

// The tool actions and the mouse modes they select.
const std::map<std::string, int>& Tools() {
  // One entry here serves all three queries: the tool becomes available, sets its mouse mode when
  // applied, and reports itself active while that mode is set.
  static const std::map<std::string, int> m = {
      {"ACTION_ROTATION_3D", DDD_MOUSE_ROTATION},
      {"ACTION_NEUTRAL", DDD_MOUSE_NEUTRAL},
      {"ACTION_ZOOM", DDD_MOUSE_ZOOM},
      {"ACTION_PAN", DDD_MOUSE_PAN},
      {"ACTION_WINDOWING", DDD_MOUSE_WINDOWING},
      {"ACTION_VOI_RECTANGLE_KEEP", DDD_MOUSE_VOI_RECT_KEEP},
      {"ACTION_VOI_RECTANGLE_REMOVE", DDD_MOUSE_VOI_RECT_REMOVE},
      {"ACTION_VOI_FREEHAND_KEEP", DDD_MOUSE_VOI_FREEHAND_KEEP},
      {"ACTION_VOI_FREEHAND_REMOVE", DDD_MOUSE_VOI_FREEHAND_REMOVE},
  };
  return m;
}

// Unlike the two tables above, a match here is not enough for an action to be available: presets
// also need a volume-rendering window.
const std::map<std::string, int>& PresetActions() {
  static const std::map<std::string, int> m = {
      {DDD_Applier::kPresetBone, DDD_PRESET_BONE},
      {DDD_Applier::kPresetVessels, DDD_PRESET_VESSELS},
      {DDD_Applier::kPresetSoftTissue, DDD_PRESET_SOFT_TISSUE},
  };
  return m;
}

// Bone: voxels of kBoneHU and above, grown by one voxel along each axis so that the
// partial-volume rim of the bone goes with it.
constexpr float kBoneHU = 200.0f;

// Each voxel at or above the threshold sets its own bit and those of its six face neighbours, so a
// lone inner voxel sets seven bits. Diagonal neighbours are not touched. The caller owns the
// returned mask.
std::unique_ptr<TI_RealBitVol> BoneMask(TI_VolData* volume) {
  TI_Box* box = volume->GetBox();
  auto mask = std::make_unique<TI_RealBitVol>(box);
  const int nx = box->GetX(), ny = box->GetY(), nz = box->GetZ();
  const float raw = volume->HUToRaw(kBoneHU);
  // Voxels are whole numbers, so rounding up keeps the test exact: with a raw limit of 1199.3 the
  // threshold is 1200, and 1199 is rejected. Truncating would let 1199 through.
  const int threshold = static_cast<int>(std::ceil(raw));
  for (int k = 0; k < nz; ++k) {
    const short* slice = volume->GetSlices()[k];
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        // Slices are stored row by row: with nx = 512, the voxel i = 3, j = 2 is element 1027. The
        // cast makes the product in pointer width.
        if (slice[static_cast<ptrdiff_t>(j) * nx + i] < threshold) continue;
        // The test reads the volume and the growth writes only to the mask, so added voxels never
        // grow in turn and the rim stays one voxel wide.
        mask->SetBitOn(i, j, k);
        // Each neighbour is checked against the box first, because a voxel on a face has no
        // neighbour on that side.
        if (i > 0) mask->SetBitOn(i - 1, j, k);
        if (i + 1 < nx) mask->SetBitOn(i + 1, j, k);
        if (j > 0) mask->SetBitOn(i, j - 1, k);
        if (j + 1 < ny) mask->SetBitOn(i, j + 1, k);
        if (k > 0) mask->SetBitOn(i, j, k - 1);
        if (k + 1 < nz) mask->SetBitOn(i, j, k + 1);
      }
  }
  return mask;
}

// Can return null, so callers must test the result before using it. The manager's parameters
// themselves are dereferenced unchecked and must exist.
std::shared_ptr<DDD_Tissue> CurrentTissue(DDD_WndManager* m) {
  auto protocol = m->GetDDDParams()->GetProtocol();
  return protocol ? protocol->GetCurrentTissue() : nullptr;
}

}  // namespace

// The manager must not be null: the methods below use it without a test.
DDD_Applier::DDD_Applier(DDD_WndManager* manager) : Dsp_WndApplier(manager), m_manager(manager) {}
DDD_Applier::~DDD_Applier() = default;

std::string DDD_Applier::GetMainMode() { return "ACTION_ROTATION_3D"; }

// The conditions mirror the early exits of ApplyFunctionality. Keep the two in step, or a button
// is offered that then does nothing.
bool DDD_Applier::IsFunctionalityAvailable(std::string action) const {
  if (action == "ACTION_3D_MIP" || action == "ACTION_3D_SUM" || action == "ACTION_3D_VOLR")
    return m_manager->GetDDDGroup() != nullptr;
  if (Directions().count(action) || Tools().count(action)) return true;
  if (action == "ACTION_FIT_IMAGE_TO_WINDOW" || action == "ACTION_RESET" || action == "ACTION_RESET_VOI" ||
      action == "ACTION_RESET_ORIENTATION")
    return true;
  // Undo is offered only while something has been cut from the volume; a whole volume or a missing
  // tissue disables it.
  if (action == "ACTION_UNDO_VOI") {
    auto tissue = CurrentTissue(m_manager);
    return tissue && !tissue->IsWholeVolume();
  }
  if (PresetActions().count(action) || action == "ACTION_RESET_PROTOCOLE") return m_manager->IsVolR();
  if (action == "ACTION_CLIPPING_SPHERE" || action == "ACTION_CLIPPING_PLANE") return m_manager->GetShownVolume() != nullptr;
  if (action == "ACTION_LIGHT") return m_manager->IsVolR();
  if (action == "ACTION_CLIPPING_SPHERE_ZOOM") return m_manager->GetDDDParams()->GetClippingSphere();
  // Needs a tissue to receive the cut and at least one active shape to define it.
  if (action == "ACTION_CLIPPING_TO_VOI") {
    const auto params = m_manager->GetDDDParams();
    return CurrentTissue(m_manager) && (params->GetClippingSphere() || params->GetClippingPlane());
  }
  if (action == "ACTION_REMOVE_BONES") return m_manager->GetShownVolume() && CurrentTissue(m_manager);
  return Dsp_WndApplier::IsFunctionalityAvailable(action);
}

// Returns false when a precondition fails. Most such exits come before any change and skip the
// redraw; a failed undo is the exception, as it still reaches the redraw at the end.
bool DDD_Applier::ApplyFunctionality(std::string action) {
  // Comes before any parameter is touched, and so also runs for actions that later return false. A
  // manager without a window skips it.
  if (Dsp_Window* window = m_manager->GetWindow()) window->GetBackground().StopBackgroundWait(702);
  std::shared_ptr<DDD_Params> params = m_manager->GetDDDParams();
  DDD_GrpManager* group = m_manager->GetDDDGroup();
  bool done = true;
  if (action == "ACTION_3D_MIP" || action == "ACTION_3D_SUM") {
    if (!group) return false;
    if (DDD_WndManager* mip = group->GetWndManager(DDD_RENDERING_MIP)) {
      const DDD_Projection p = action == "ACTION_3D_SUM" ? DDD_PROJ_SUM : DDD_PROJ_MIP;
      // MIP and SUM share one view and differ only in projection. Windowing is reset only on a
      // real change, so pressing the active button again keeps the user's setting.
      if (mip->GetDDDParams()->GetProjection() != p) {
        mip->GetDDDParams()->SetProjection(p);
        mip->ResetWindowing();
      }
    }
    group->SetRenderingMode(DDD_RENDERING_MIP);
  } else if (action == "ACTION_3D_VOLR") {
    if (!group) return false;
    group->SetRenderingMode(DDD_RENDERING_VOLR);
  } else if (Directions().count(action)) {
    m_manager->GUIResetDir(Directions().at(action));
  } else if (action == "ACTION_RESET_ORIENTATION") {
    params->SetViewAxes(DDD_View::AnteriorAxes());
  } else if (Tools().count(action)) {
    params->SetMouseMode(Tools().at(action));
  } else if (action == "ACTION_FIT_IMAGE_TO_WINDOW") {
    m_manager->FitToWindow();
  } else if (action == "ACTION_RESET") {
    // The group's reset also restores the current tissue and resets every 3D window below the
    // group, not just this one.
    if (group)
      group->ResetAll();
    else
      m_manager->ResetAll();
  } else if (action == "ACTION_RESET_VOI") {
    if (auto tissue = CurrentTissue(m_manager)) tissue->Reset();
  } else if (action == "ACTION_UNDO_VOI") {
    auto tissue = CurrentTissue(m_manager);
    done = tissue && tissue->Undo();
  } else if (PresetActions().count(action) || action == "ACTION_RESET_PROTOCOLE") {
    auto protocol = params->GetProtocol();
    if (!protocol || !m_manager->IsVolR()) return false;
    // ACTION_RESET_PROTOCOLE is not in the preset table, where at() would throw, so it is mapped
    // to the bone preset before the lookup.
    protocol->SetPreset(action == "ACTION_RESET_PROTOCOLE" ? DDD_PRESET_BONE : PresetActions().at(action));
    m_manager->ResetWindowing();
  } else if (action == "ACTION_LIGHT") {
    if (!m_manager->IsVolR()) return false;
    params->SetLighting(!params->GetLighting());
  } else if ((action == "ACTION_CLIPPING_SPHERE" || action == "ACTION_CLIPPING_PLANE") && group &&
             group->GetWndManager(group->GetRenderingMode()) != m_manager) {
    // These buttons reach every window: the view the group shows switches the shape for
    // all its views, once (each view toggling the group would undo the one before).
  } else if (action == "ACTION_CLIPPING_SPHERE") {
    // The sphere of every view of the group together.
    const bool on = !params->GetClippingSphere();
    // The new state is read once from this view and given to all, so views that had drifted apart
    // end up equal.
    if (group)
      for (DDD_WndManager* w : group->GetWndManagers()) w->GetDDDParams()->SetClippingSphere(on);
    else
      params->SetClippingSphere(on);
  } else if (action == "ACTION_CLIPPING_PLANE") {
    // On: a plane through the reference point (the volume's centre while the point lies
    // outside the volume), facing the viewer as the view stands now; what lies in front of
    // it is cut away, for every view of the group. It stays in the patient as the view turns.
    TI_VolData* volume = m_manager->GetShownVolume();
    if (!volume) return false;
    const bool on = !params->GetClippingPlane();
    TI_3Vec point = volume->GetBox()->GetCenter();
    if (TI_IDVec* ref = params->GetRefPoint()) {
      TI_3Vec p = ref->Vec();
      if (volume->GetBox()->IsInBox(&p)) point = p;
    }
    // The normal is the third axis of the view matrix, copied into its own vector before the loop
    // changes any view's parameters.
    const TI_Mat& axes = params->GetView().axes;
    const TI_3Vec normal(axes.m8, axes.m9, axes.m10);
    if (group)
      for (DDD_WndManager* w : group->GetWndManagers()) w->GetDDDParams()->SetClippingPlane(on, point, normal);
    else
      params->SetClippingPlane(on, point, normal);
  } else if (action == "ACTION_CLIPPING_TO_VOI") {
    // What the clipping shapes leave becomes the volume of interest (one undo step), and
    // the shapes go for the whole group: the cut stays as the view turns on.
    auto* window = dynamic_cast<DDD_Window*>(m_manager->GetWindow());
    TI_VolData* volume = m_manager->GetShownVolume();
    auto tissue = CurrentTissue(m_manager);
    // Everything is checked before the first change, so a refusal leaves both the tissue and the
    // shapes as they were.
    if (!window || !volume || !tissue || !(params->GetClippingSphere() || params->GetClippingPlane())) return false;
    // The mask is computed from the shapes in params, so this must come before they are switched
    // off below.
    const std::shared_ptr<TI_RealBitVol> clipped = window->ClippedMask(volume, nullptr, *params);
    if (!clipped) return false;
    tissue->Leave(*clipped);
    // Without a group the list holds just this manager, and one loop covers both cases.
    std::vector<DDD_WndManager*> views = group ? group->GetWndManagers() : std::vector<DDD_WndManager*>{m_manager};
    for (DDD_WndManager* w : views) {
      w->GetDDDParams()->SetClippingSphere(false);
      w->GetDDDParams()->SetClippingPlane(false);
    }
  } else if (action == "ACTION_REMOVE_BONES") {
    TI_VolData* volume = m_manager->GetShownVolume();
    auto tissue = CurrentTissue(m_manager);
    if (!volume || !tissue) return false;
    // The mask is a temporary that dies at the end of this statement; the reference is good only
    // during the call.
    tissue->Remove(*BoneMask(volume));
  } else if (action == "ACTION_CLIPPING_SPHERE_ZOOM") {
    // The sphere fills the window: its diameter spans what the volume's diagonal spans
    // at zoom 1.
    TI_VolData* volume = m_manager->GetShownVolume();
    if (!volume || !params->GetClippingSphere()) return false;
    const float diagonal = volume->GetBox()->GetBoundingSphereRadius();
    // Zoom varies inversely with the radius: halving the sphere doubles the zoom, until the limits
    // of 0.5 and 30 apply. A computed 40 becomes 30.
    params->SetZoom(std::clamp(diagonal / (2.0f * params->GetClippingRadius() * DDD_Renderer::kBaseZoom), 0.5f, 30.0f));
    params->Invalidate();
  } else {
    // The base class result is returned directly, without the redraw below.
    return Dsp_WndApplier::ApplyFunctionality(action);
  }
  if (Dsp_RootManager* root = m_manager->GetRootManager()) root->Draw();
  return done;
}

bool DDD_Applier::IsModeActive(std::string action) const {
  std::shared_ptr<DDD_Params> params = m_manager->GetDDDParams();
  DDD_GrpManager* group = m_manager->GetDDDGroup();
  if (action == "ACTION_3D_VOLR") return group && group->GetRenderingMode() == DDD_RENDERING_VOLR;
  if (action == "ACTION_3D_MIP" || action == "ACTION_3D_SUM") {
    if (!group || group->GetRenderingMode() != DDD_RENDERING_MIP) return false;
    DDD_WndManager* mip = group->GetWndManager(DDD_RENDERING_MIP);
    const DDD_Projection p = mip ? mip->GetDDDParams()->GetProjection() : DDD_PROJ_MIP;
    // Compares two truths, so exactly one of the two buttons is active in this mode: SUM when the
    // projection is the sum, MIP for any other projection.
    return (action == "ACTION_3D_SUM") == (p == DDD_PROJ_SUM);
  }
  if (Tools().count(action)) {
    // In neutral mode both the neutral and the rotation button report active; any other tool
    // matches its own mode only.
    const int mode = params->GetMouseMode();
    // The neutral tool turns the view as the rotation tool does.
    if (action == "ACTION_ROTATION_3D") return mode == DDD_MOUSE_ROTATION || mode == DDD_MOUSE_NEUTRAL;
    return mode == Tools().at(action);
  }
  if (action == "ACTION_CLIPPING_SPHERE") return params->GetClippingSphere();
  if (action == "ACTION_CLIPPING_PLANE") return params->GetClippingPlane();
  // The lighting flag may be set while this window is not volume-rendering; the button then still
  // shows as inactive.
  if (action == "ACTION_LIGHT") return m_manager->IsVolR() && params->GetLighting();
  if (PresetActions().count(action)) {
    auto protocol = params->GetProtocol();
    return protocol && protocol->GetPreset() == PresetActions().at(action);
  }
  return Dsp_WndApplier::IsModeActive(action);
}
