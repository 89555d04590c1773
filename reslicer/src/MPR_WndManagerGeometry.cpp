// How an MPR window manager moves and turns its plane: direction resets, the swivel of a
// drag, the wheel's parallel move, the move to a clicked point, the slab thickness and the
// pan that keeps the windows of a group on one physical point.
#include <reslicer/MPR_WndManager.h>

#include <reslicer/MPR_GE.h>

#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_RPL_Stage.h>

#include <raycaster/Vol_ExportProtocol.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Spline.h>
#include <rastercore/TI_VolData.h>
#include <shapekit/GE_Controls.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_RootManager.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kRadiansPerPixel = 0.01f;
constexpr float kWheelNotch = 120.0f;
constexpr float kObliqueLimit = 0.9999f;  // a normal closer to an axis is not oblique
// Call-site tag of the background stop before a reset moves the plane.
constexpr int kStopPlaneReset = 16;
// Call-site tag of the background stop before the slab's thickness changes.
constexpr int kStopThickness = 19;

// The oblique orientation ResetDir remembers for the whole process (user-interface thread).
struct RememberedOblique {
  TI_3Vec normal;
  TI_3Vec axis;
  bool set = false;
};
RememberedOblique& Remembered() {
  static RememberedOblique remembered;
  return remembered;
}

bool IsParallel(const Vol_ExportProtocol* p) { return p && p->IsKindOf("MPR_ExportParallelProtocol"); }

float LargestAbsComponent(const TI_3Vec& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// The registration matrix of the parameters, or null when they have none.
const TI_Mat* Registration(const MPR_Params& params) { return params.GetMatrixPointer(); }

}  // namespace

void MPR_WndManager::ForgetRememberedOblique() { Remembered() = RememberedOblique(); }

void MPR_WndManager::ResetDir(int orientation) {
  // The direction buttons and commands come outside the image windows' input handlers: a
  // full pass may still be drawing this plane.
  TI_Multithread().StopBackgroundWait(kStopPlaneReset);
  DeleteGEsAfterRotation();
  TI_IDVec* normal = m_params->GetNormal();
  TI_IDVec* axis = m_params->GetOrientation();
  RememberedOblique& remembered = Remembered();
  if (!remembered.set) {
    remembered.normal = normal->Vec();
    remembered.axis = axis->Vec();
    remembered.set = true;
  }
  TI_3Vec newNormal = remembered.normal;
  TI_3Vec newAxis = remembered.axis;
  if (orientation != Vol_Orientation_LastOblique) {
    if (LargestAbsComponent(normal->Vec()) < kObliqueLimit) {
      remembered.normal = normal->Vec();
      remembered.axis = axis->Vec();
    }
    TI_VolData* volume = GetVolData(0);
    if (orientation == Vol_Orientation_Acquisition && volume) {
      newNormal = volume->GetBox()->GetSideVec(2);
      newNormal.w = 0.0f;
      newNormal = newNormal / newNormal.Abs();
    } else {
      const int k = orientation == Vol_Orientation_Axial ? 2 : orientation == Vol_Orientation_Coronal ? 1 : 0;
      newNormal = TI_3Vec(k);
    }
    TI_3Vec column;
    if (TI_CalcPlaneOrientation(&newAxis, &column, newNormal)) newNormal = -newNormal;
  }
  newNormal.w = normal->w;  // the plane constant is left as it was
  *normal = newNormal;
  *axis = newAxis;
  m_params->SetRecenter(0);
  m_params->SetPan(0.0f, 0.0f);
  normal->Invalidate();
}

void MPR_WndManager::ResetOblique() {
  TI_VolData* volume = GetVolData(0);
  if (!volume) return;
  TI_Multithread().StopBackgroundWait(kStopPlaneReset);  // as for a direction
  m_params->Reset();
  TI_Box* box = volume->GetBox();
  TI_3Vec normal = box->GetSideVec(2);
  normal.w = 0.0f;
  normal = normal / normal.Abs();
  TI_3Vec axis, column;
  if (TI_CalcPlaneOrientation(&axis, &column, normal)) normal = -normal;
  *m_params->GetNormal() = normal;
  *m_params->GetOrientation() = axis;
  TI_3Vec centre = box->GetCenter();
  if (const TI_Mat* r = Registration(*m_params)) centre *= *r;
  *m_params->GetRefPoint() = centre;
  m_params->SetOwnThickness(volume->GetThickness());
  m_params->SetThickness(volume->GetThickness());
  GUIResetDir(Vol_Orientation_Acquisition);
  if (m_algorithmMenu) m_algorithmMenu->SetState(m_params->GetAlgorithm());
  if (IsSplineInteractive())
    if (Dsp_Window* window = GetWindow())
      if (auto* elements = dynamic_cast<MPR_GE_Manager*>(window->GetGEM().get())) elements->ResetInteractiveSpline();
}

void MPR_WndManager::Swivel(int dx, int dy) {
  if (!MPR_IsRoleMain(GetRole())) return;
  const TI_Mat q = m_params->GetPlane2Phys();
  const TI_Mat ry = TI_RotMat(-static_cast<float>(dx) * kRadiansPerPixel, 1);
  const TI_Mat rx = TI_RotMat(-static_cast<float>(dy) * kRadiansPerPixel, 0);
  const TI_Mat e = rx * ry;

  TI_IDVec* normalSlot = m_params->GetNormal();
  TI_3Vec normal = TI_3Vec(0.0f, 0.0f, 1.0f, 0.0f).PlaneTransform(e).PlaneTransform(q);
  normal.w = 0.0f;
  normal = normal / normal.Abs();
  *normalSlot = normal;
  normalSlot->w = -(normal * m_params->GetRefPoint()->Vec());
  m_params->SetRecenter(0);
  m_params->SetPan(0.0f, 0.0f);

  TI_3Vec axis = TI_3Vec(1.0f, 0.0f, 0.0f) * e;
  axis.LinearTransform(q);
  axis = TI_Cross(TI_Cross(normal, axis), normal);
  axis.w = 0.0f;
  axis = axis / axis.Abs();
  *m_params->GetOrientation() = axis;
  m_params->SetFixedOrientation(1);
  Send(Dsp_FamilyVolume, MPR_VolCmdOrientation, static_cast<Dsp_Params*>(m_params.get()), 1);
}

void MPR_WndManager::MoveParallel(int delta) {
  DeleteGEsAfterRotation();
  const float f = static_cast<float>(delta) / kWheelNotch;
  const int role = GetRole();
  if (MPR_MinorRole(role) == MPR_Role_AnyStack &&
      (role == MPR_Role_StackFirst || role == MPR_Role_StackLast || IsParallel(m_params->GetExportProtocol()))) {
    if (m_params->MoveParallel(role, f)) RedrawRoot();
    return;
  }
  TI_Box* box = GetVolumeBox();
  if (!box) return;
  TI_IDVec* refPoint = m_params->GetRefPoint();
  TI_3Vec n = m_params->GetNormal()->Vec();
  n.w = 0.0f;
  TI_3Vec o = refPoint->Vec() + n * (box->GetGreatestMMPP() * f);
  const TI_Mat* r = Registration(*m_params);
  if (r) o *= r->Inv();
  // The plane stops at the border of the central part of the volume.
  const TI_PhysBox central = box->GetPartialPhysBox(0.6f, 0.6f, 0.6f);
  central.ReturnToBoxOnLine(&o, &n);
  if (r) o *= *r;
  *refPoint = o;
  m_params->GetNormal()->w = -(n * o);
  m_params->SetRecenter(1);
  TranslateSplineToRefPoint();
  refPoint->Invalidate();
  refPoint->Invalidate();
  m_translation = true;
  Send(Dsp_FamilyFramework, Dsp_CmdReferencePoint, this, 0);
  m_translation = false;
}

void MPR_WndManager::MoveToPoint(TI_3Vec point) {
  TI_Box* box = GetVolumeBox();
  if (!box || !box->IsInBox(&point)) return;
  TI_IDVec* refPoint = m_params->GetRefPoint();
  TI_3Vec n = m_params->GetNormal()->Vec();
  n.w = 0.0f;
  TI_3Vec o = point;
  const TI_Mat* r = Registration(*m_params);
  if (r) o *= r->Inv();
  box->ReturnToBoxOnPlane(&o, &n);
  if (r) o *= *r;
  *refPoint = o;
  m_params->SetRecenter(0);
  refPoint->Invalidate();
  refPoint->Invalidate();
  m_translation = true;
  Send(Dsp_FamilyFramework, Dsp_CmdReferencePoint, this, 0);
  m_translation = false;
}

void MPR_WndManager::TranslateSplineToRefPoint() {
  MPR_GrpManager* group = GetMPRGroup();
  std::shared_ptr<MPR_Params> params = group ? group->GetMPRParams() : m_params;
  // Only a curve the user draws follows the plane; a curve fixed in the volume (a
  // vessel's centre line) stays where it is.
  TI_Spline* curve = params->GetDrawnCurve();
  if (!IsSplineInteractive() || !curve || curve->IsEmpty()) return;
  TI_3Vec n = params->GetNormal()->Vec();
  n.w = 0.0f;
  const float k = (curve->GetStartPoint() - params->GetRefPoint()->Vec()) * n;
  curve->Translate(-k * n.x, -k * n.y, -k * n.z);
  m_params->CurveID().Invalidate();
  params->CurveID().Invalidate();
}

// ---- slab thickness ---------------------------------------------------------------------------

namespace {
float SliceThickness(TI_VolData* volume) { return volume ? volume->GetThickness() : 0.0f; }
}  // namespace

void MPR_WndManager::SetThickness(float thickness) {
  const float tMin = SliceThickness(GetVolData(0));
  if (!(thickness >= tMin)) thickness = tMin;  // a value that is not a number too
  // The toolbar's thickness slider and the menus come outside the image windows' input
  // handlers: a full pass may still be drawing the slab of the old thickness.
  TI_Multithread().StopBackgroundWait(kStopThickness);
  m_params->SetThickness(thickness);
  // An export protocol in use takes the thickness and may adjust it (a contiguous stack
  // keeps its spacing within range).
  if (Vol_ExportProtocol* current = m_params->GetExportProtocol(); current && current->IsKindOf("MPR_ExportProtocol")) {
    auto* protocol = static_cast<MPR_ExportProtocol*>(current);
    protocol->SetSliceThickness(m_params->GetThickness());
    m_params->SetThickness(protocol->GetSliceThickness());
  }
  Send(Dsp_FamilyMPR, MPR_CmdThickness, this, 0);
  RedrawRoot();
}

void MPR_WndManager::ChangeThickness(int delta) {
  const float sign = delta > 0 ? 1.0f : -1.0f;
  const float d = static_cast<float>(delta);
  SetThickness(GetThickness() + sign * d * d / 55555.0f);
}

void MPR_WndManager::ChangeThickness2(int delta) {
  const float tMin = SliceThickness(GetVolData(0));
  const float d = static_cast<float>(delta);
  float t = (1.0f + 0.001f * d) * GetThickness();
  t += d / 30.0f;
  if (!(t >= std::max(0.0f, tMin))) t = tMin;
  m_params->SetThickness(t);
  Send(Dsp_FamilyMPR, MPR_CmdThickness, this, 0);
  RedrawRoot();
}

float MPR_WndManager::GetThickness() const { return m_params ? m_params->GetThickness() : 0.0f; }

void MPR_WndManager::ResetSliceThickness() {
  const float tMin = SliceThickness(GetVolData(0));
  m_params->SetOwnThickness(tMin);
  m_params->SetThickness(tMin);
}

// ---- pan and zoom -------------------------------------------------------------------------------

TI_Mat MPR_WndManager::CalcPhysToPlane() {
  TI_3Vec x, y, n;
  TI_Box* box = GetVolumeBox();
  if (!box || !MPR_RPL_Stage::PlaneAxes(*m_params, &x, &y, &n)) return TI_Mat();
  TI_3Vec centre = box->GetCenter();
  if (const TI_Mat* r = Registration(*m_params)) centre *= *r;
  const TI_Mat m(x.Ptr(), y.Ptr(), n.Ptr(), centre.Ptr());
  TI_Mat inverse = m.OrthoInv();
  const TI_3Vec a = m_params->GetRefPoint()->Vec() * inverse;
  inverse.m14 += a.z;
  return inverse;
}

void MPR_WndManager::SynchronizePanOfOtherWindows() {
  if (!GetVolData(0)) return;
  const TI_3Vec point = TI_3Vec(-m_params->GetPanX(), -m_params->GetPanY(), 0.0f) * CalcPhysToPlane().OrthoInv();
  // The point travels with the command (the queue may deliver it after this call).
  std::shared_ptr<char> buffer(new char[sizeof(TI_3Vec)], std::default_delete<char[]>());
  std::memcpy(buffer.get(), &point, sizeof(TI_3Vec));
  Dsp_Command command(Dsp_FamilyFramework, Dsp_CmdPanSyncPoint);
  command.SetBuffer(buffer);
  Dsp_CommandQueue::GetInstance()->AddCommand(this, &command);
}

void MPR_WndManager::DoZoom(double factor, bool send) {
  const int role = GetRole();
  const bool pass = MPR_IsRoleMain(role) || role == MPR_Role_StackFirst || role == MPR_Role_StackLast;
  Dsp_WndManager::DoZoom(factor, pass && send);
}

void MPR_WndManager::FitToWindow() {
  if (MPR_IsRoleMain(GetRole())) {
    if (MPR_Window* window = GetMPRWindow()) window->FitToScreen();
    return;
  }
  ResetZoomPan();
}

bool MPR_WndManager::GetPhys2Plane(TI_Mat* out) {
  MPR_Window* window = GetMPRWindow();
  if (!out || !window || !MPR_IsRoleMain(GetRole())) return false;
  *out = window->GetPhys2Plane();
  return true;
}

float MPR_WndManager::GetRefImageMMPP() {
  return GetRole() == MPR_Role_Reference ? m_params->GetZoom1MMPP() : 0.0f;
}
