/*
 * Holds the MPR_Params shared by a group of MPR windows and routes commands between those windows.
 * Children are told apart by the role of their layout. PropagateCommand answers, child by child,
 * whether a command may reach that window, while InterpretCommand merges a command into the
 * group's own parameters. Initialize gives those parameters a normal, an empty curve and a
 * thickness, and InitParams adds the first windowing once the data can supply it.
 */
#include <reslicer/MPR_GrpManager.h>

#include <reslicer/MPR_ExportDlgManager.h>

#include <raycaster/Vol_ExportProtocol.h>

#include <imagebank/CDICOMImage.h>
#include <rastercore/TI_Spline.h>
#include <rastercore/TI_VolData.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_Dat_GrpData.h>
#include <viewgrid/Dsp_WndManager.h>

#include <cstring>

namespace {

// Null for a missing manager or for parameters of another class; callers use this as the test for
// an MPR window.
MPR_Params* MPRParamsOf(Dsp_Manager* manager) {
  return manager ? dynamic_cast<MPR_Params*>(manager->GetParams().get()) : nullptr;
}


bool IsRadial(const Vol_ExportProtocol* protocol) {
  return protocol && protocol->IsKindOf("MPR_ExportRadialProtocol");
}

}  // namespace

// Answers -1 without a manager or with a layout of another class, so callers take a negative role
// as "no role".
int MPR_LayoutRole(Dsp_Manager* manager) {
  auto* layout = manager ? dynamic_cast<Dsp_WndLayout*>(manager->GetLayout()) : nullptr;
  return layout ? layout->GetRole() : -1;
}

MPR_GrpManager::MPR_GrpManager() : Vol_GrpManager(nullptr), m_params(std::make_shared<MPR_Params>()) {}

// Shares the MPR_Params instead of duplicating it: afterwards both groups point to one object, and
// a change through either shows in both. The assignment below does the same.
MPR_GrpManager::MPR_GrpManager(const MPR_GrpManager& other) = default;

MPR_GrpManager& MPR_GrpManager::operator=(const MPR_GrpManager& other) {
  if (this == &other) return *this;
  Vol_GrpManager::operator=(other);
  m_params = other.m_params;
  m_paramsInitialised = other.m_paramsInitialised;
  return *this;
}

MPR_GrpManager::~MPR_GrpManager() {
  // A running export renders through clones of the windows' pipelines: it ends before the
  // windows go.
  for (auto& child : m_children)
    if (auto* dialog = dynamic_cast<MPR_ExportDlgManager*>(child.get())) dialog->StopExport();
}

bool MPR_GrpManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "MPR_GrpManager") == 0 || Vol_GrpManager::IsKindOf(name);
}

const char* MPR_GrpManager::GClassName() const { return "MPR_GrpManager"; }

// ---- windows of the group ----------------------------------------------------------------

std::shared_ptr<Dsp_Manager> MPR_GrpManager::GetSubManagerByRole(int role) {
  for (auto& child : m_children) {
    // The export dialog is passed over whatever its role; of the remaining children, the first
    // with the wanted role wins.
    if (!child || child->GetManagerType() == MPR_ManagerTypeExportDialog) continue;
    if (MPRParamsOf(child.get()) && MPR_LayoutRole(child.get()) == role) return child;
  }
  return {};
}

// The result follows the order of m_children, not that of the roles asked for. The pointers are
// borrowed from the children and must not outlive them.
std::vector<MPR_Params*> MPR_GrpManager::ParamsOfRoles(std::initializer_list<int> roles) {
  std::vector<MPR_Params*> found;
  for (auto& child : m_children) {
    MPR_Params* params = MPRParamsOf(child.get());
    if (!params) continue;
    const int role = MPR_LayoutRole(child.get());
    for (int r : roles)
      if (role == r) found.push_back(params);
  }
  return found;
}

// Hands the same raw pointer to the group and to its MPR children. PropagateDspCommand reads the
// group's one to recognise a radial export.
void MPR_GrpManager::LinkExportProtocol(Vol_ExportProtocol* protocol) {
  m_params->SetExportProtocol(protocol);
  for (auto& child : m_children)
    if (MPR_Params* params = MPRParamsOf(child.get())) params->SetExportProtocol(protocol);
}

void MPR_GrpManager::SwitchFromParallelToAngularExport() {
  for (MPR_Params* params : ParamsOfRoles({MPR_Role_StackFirst, MPR_Role_StackLast})) params->LocalizeThickness();
  UpdateStackDlgParams();
}

// Ties both stack ends to the thickness of the group's parameters, then refreshes the dialog,
// since the value it shows may have changed with that.
void MPR_GrpManager::SwitchFromAngularToParallelExport() {
  for (MPR_Params* params : ParamsOfRoles({MPR_Role_StackFirst, MPR_Role_StackLast})) params->ShareThickness(*m_params);
  UpdateStackDlgParams();
}

// Answers -1 when there is no stack end. With two, the one standing later in m_children decides,
// whichever role it has.
float MPR_GrpManager::GetExportSliceThickness() {
  const std::vector<MPR_Params*> ends = ParamsOfRoles({MPR_Role_StackFirst, MPR_Role_StackLast});
  return ends.empty() ? -1.0f : ends.back()->GetThickness();
}

void MPR_GrpManager::UpdateStackDlgParams() {
  const float t = GetExportSliceThickness();
  // The limit lies between the -1 of "no stack end" and 0, which avoids an exact float comparison
  // and still lets a thickness of 0 through.
  if (t < -0.1f) return;
  for (MPR_Params* params : ParamsOfRoles({MPR_Role_StackDialog})) params->SetThickness(t);
}

// ---- data -----------------------------------------------------------------------------------

CDICOMImage* MPR_GrpManager::GetDicomImage() {
  Dsp_Dat_GrpData* data = GetGrpData();
  if (!data) return nullptr;
  TI_VolData* volume = GetVolData(0);
  // The middle slice stands for the series: 100 or 101 slices both give index 50, and without a
  // volume index 0 is asked for.
  const int slices = volume ? volume->GetBox()->GetZ() : 0;
  return data->GetDicomImage(static_cast<unsigned int>(slices / 2));
}

bool MPR_GrpManager::IsLossyCompressed() {
  CDICOMImage* image = GetDicomImage();
  return image && image->o_bEstUnFichierDicomVARNLossy() != 0;
}

// The flag is set only after the data has delivered a windowing, so a call that came too early can
// be repeated. Once it is set, further calls leave the windowing alone.
void MPR_GrpManager::InitParams(unsigned int, unsigned int) {
  if (m_paramsInitialised) return;
  Dsp_Dat_GrpData* data = GetGrpData();
  int centre = 0, width = 0;
  bool inverted = false;
  if (!data || !data->GetInitParam(&centre, &width, &inverted)) return;
  m_params->SetWindowing(centre, width, inverted);
  m_paramsInitialised = true;
  DownCopyParams();
}

bool MPR_GrpManager::GetLandmark(int index, TI_3Vec* point) {
  std::shared_ptr<Dsp_Manager> main = GetSubManagerByRole(MPR_Role_Main);
  return main ? main->GetLandmark(index, point) : false;
}

int MPR_GrpManager::GetNLandmarks() {
  std::shared_ptr<Dsp_Manager> main = GetSubManagerByRole(MPR_Role_Main);
  return main ? main->GetNLandmarks() : 0;
}

void MPR_GrpManager::Initialize() {
  TI_IDVec* normal = m_params->GetNormal();
  TI_IDVec* refPoint = m_params->GetRefPoint();
  TI_3Vec n(0.0f, 0.0f, 1.0f);
  n.Normalize();
  *normal = n;
  m_params->SetCurve(std::make_shared<TI_Spline>());
  if (TI_VolData* volume = GetVolData(0)) {
    m_params->SetOwnThickness(volume->GetThickness());
    // Stores the plane's offset in w, so that n * x + w = 0 holds at the reference point: normal
    // (0, 0, 1) and point (10, 20, 30) give w = -30.
    normal->w = -(normal->Vec() * refPoint->Vec());
  }
  Vol_GrpManager::Initialize();
  UpdateStackDlgParams();
}

// ---- commands -------------------------------------------------------------------------------

bool MPR_GrpManager::PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) {
  if (!command) return false;
  switch (command->GetFamily()) {
    case Dsp_FamilyFramework:
      return PropagateDspCommand(command, child, origin);
    case Dsp_FamilyMPR:
      return PropagateMPRCommand(command, child, origin);
    // Volume commands go to whichever child is asked about, without a look at its role.
    case Dsp_FamilyVolume:
      return true;
    default:
      return Vol_GrpManager::PropagateCommand(command, child, origin);
  }
}

// Children without MPR parameters or role, and the stack dialog, receive no framework command at
// all.
bool MPR_GrpManager::PropagateDspCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) {
  if (!MPRParamsOf(child)) return false;
  const int role = MPR_LayoutRole(child);
  if (role < 0 || role == MPR_Role_StackDialog) return false;
  const int originRole = MPR_LayoutRole(origin);
  const bool radial = IsRadial(m_params->GetExportProtocol());
  switch (command->GetType()) {
    case Dsp_CmdMouseMode:
      return role != MPR_Role_Reference;
    case Dsp_CmdWindowing:
      // A non-zero value sends the windowing to all windows that passed the checks above; zero
      // keeps it within the origin's major role.
      if (command->GetValue() != 0) return true;
      if (!origin || originRole < 0 || MPR_MajorRole(originRole) != MPR_MajorRole(role)) return false;
      // During a radial export main and non-main windows keep separate windowing, even under the
      // same major role.
      return !radial || MPR_IsRoleMain(originRole) == MPR_IsRoleMain(role);
    case Dsp_CmdZoom:
    case Dsp_CmdPan: {
      if (!origin) return GetSync(Dsp_SyncGeneral);
      if (radial) {
        if (child == origin) return true;
        // In a radial export the two stack ends zoom together but pan alone: a zoom in the first
        // also reaches the last, a pan stays in the window where it was made.
        const bool ends = (role == MPR_Role_StackFirst && originRole == MPR_Role_StackLast) ||
                          (role == MPR_Role_StackLast && originRole == MPR_Role_StackFirst);
        return command->GetType() == Dsp_CmdZoom && ends;
      }
      return originRole >= 0 && MPR_MajorRole(originRole) == MPR_MajorRole(role);
    }
    default:
      return true;
  }
}

bool MPR_GrpManager::PropagateMPRCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) {
  if (!MPRParamsOf(child)) return false;
  const int role = MPR_LayoutRole(child);
  if (role < 0) return false;
  switch (command->GetType()) {
    case MPR_CmdMode:
      return role != MPR_Role_Reference;
    case MPR_CmdResetOblique:
      return child == origin;
    // The dialog hears of each thickness change, but a stack end only follows the other end,
    // itself or the dialog. A change made in the main window thus leaves both ends as they are.
    case MPR_CmdThickness: {
      if (role == MPR_Role_StackDialog) return true;
      if (role != MPR_Role_StackFirst && role != MPR_Role_StackLast) return false;
      const int originRole = MPR_LayoutRole(origin);
      return origin && (originRole == MPR_Role_StackFirst || originRole == MPR_Role_StackLast ||
                        originRole == MPR_Role_StackDialog);
    }
    default:
      return true;
  }
}

// The base class acts first and its answer is dropped. False means that the group took nothing
// further from the command: it was null, or the group was off its path with general
// synchronisation switched off.
bool MPR_GrpManager::InterpretCommand(Dsp_Command* command, bool onPath) {
  if (!command) return false;
  Vol_GrpManager::InterpretCommand(command, onPath);
  const int family = command->GetFamily();
  const int type = command->GetType();
  // Stands before the synchronisation test below, so the sender's thickness is adopted whatever
  // that test says.
  if (family == Dsp_FamilyFramework && type == Dsp_CmdSyncMode && command->GetValue() != 0) {
    if (MPR_Params* sender = MPRParamsOf(static_cast<Dsp_Manager*>(command->GetPointer())))
      m_params->SetThickness(sender->GetThickness());
    InvalidateSubManagers();
  }
  if (!onPath && !GetSync(Dsp_SyncGeneral)) return false;
  const bool thickness = family == Dsp_FamilyMPR && type == MPR_CmdThickness;
  const bool refPoint = family == Dsp_FamilyFramework && type == Dsp_CmdReferencePoint;
  if (thickness || refPoint) {
    // The pointer's type depends on the command: a manager here, a Dsp_Params for the orientation
    // commands further down. The casts are unchecked, so senders must keep to this.
    auto* sender = static_cast<Dsp_Manager*>(command->GetPointer());
    Dsp_GrpManager* senderGroup = sender ? sender->GetParent() : nullptr;
    MPR_Params* s = senderGroup ? MPRParamsOf(senderGroup) : nullptr;
    if (s && thickness) {
      m_params->SetRecenter(s->GetRecenter());
      m_params->SetThickness(s->GetThickness());
      // Neither the point nor the curve gets a new value here; they are only marked as changed
      // along with the thickness.
      m_params->GetRefPoint()->Invalidate();
      m_params->CurveID().Invalidate();
    } else if (s && refPoint && s != m_params.get()) {
      *m_params->GetRefPoint() = s->GetRefPoint()->Vec();
    }
  }
  if (family == Dsp_FamilyVolume && (type == MPR_VolCmdOrientation || type == MPR_VolCmdOrientation1)) {
    auto* sender = dynamic_cast<Vol_Params*>(static_cast<Dsp_Params*>(command->GetPointer()));
    // When the sender's parameters are the group's own, there is nothing to copy.
    if (sender && sender != m_params.get()) {
      m_params->SetFixedOrientation(command->GetValue());
      *m_params->GetOrientation() = sender->GetOrientation()->Vec();
      *m_params->GetNormal() = sender->GetNormal()->Vec();
    }
  }
  return true;
}
