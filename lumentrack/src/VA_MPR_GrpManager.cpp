#include <lumentrack/VA_MPR_GrpManager.h>

#include <lumentrack/VA_GrpManager.h>

#include <rastercore/TI_BSpline.h>
#include <viewgrid/Dsp_Command.h>
#include <rastercore/TI_VolData.h>

#include <cstring>

std::shared_ptr<VA_BaseParams> VA_CommonParamsOf(Dsp_Manager* manager) {
  for (Dsp_Manager* m = manager; m; m = m->GetParent())
    if (auto* group = dynamic_cast<VA_GrpManager*>(m)) return group->GetVACommonParams();
  return nullptr;
}

VA_MPR_GrpManager::VA_MPR_GrpManager() = default;

VA_MPR_GrpManager::~VA_MPR_GrpManager() = default;

bool VA_MPR_GrpManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "VA_MPR_GrpManager") == 0 || MPR_GrpManager::IsKindOf(name);
}

const char* VA_MPR_GrpManager::GClassName() const { return "VA_MPR_GrpManager"; }

std::shared_ptr<VA_BaseParams> VA_MPR_GrpManager::GetVACommonParams() { return VA_CommonParamsOf(GetParent()); }

bool VA_MPR_GrpManager::PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) {
  // The MPR group passes commands of other families only to the window that raised them:
  // the main window's stenosis markers would then come only when it had sent the last one.
  if (command && command->GetFamily() == Dsp_FamilyVessel) return true;
  return MPR_GrpManager::PropagateCommand(command, child, origin);
}

void VA_MPR_GrpManager::Initialize() {
  std::shared_ptr<MPR_Params> p = GetMPRParams();
  if (TI_VolData* volume = GetVolData(0)) {
    *p->GetRefPoint() = volume->GetBox()->GetCenter();
    p->GetRefPoint()->Invalidate();
    p->SetOwnThickness(volume->GetThickness());
  }
  TI_IDVec* normal = p->GetNormal();
  TI_3Vec n(0.0f, 0.0f, 1.0f);
  n.Normalize();
  *normal = n;
  normal->w = -(normal->Vec() * p->GetRefPoint()->Vec());
  normal->Invalidate();
  std::shared_ptr<VA_BaseParams> v = GetVACommonParams();
  if (v && v->m_vesselCount >= 1) {
    std::shared_ptr<VA_Vessel> vessel = v->GetCurrentVessel();
    TI_BSpline* line = vessel ? vessel->GetCenterLine() : nullptr;
    p->SetCurve(line ? std::shared_ptr<TI_ISpline>(line->Clone()) : nullptr);
    p->CurveID().Invalidate();
    v->m_changeID.Invalidate();
  } else {
    // No vessel yet (the definition step): an empty centre line.
    p->SetCurve(std::make_shared<TI_BSpline>());
  }
  // The section of the sectional and MPR windows is the analysis' active cross-section.
  if (v) p->SetSectionalPosPointer(&v->m_sharedPos);
  Dsp_GrpManager::Initialize();
  UpdateStackDlgParams();
}
