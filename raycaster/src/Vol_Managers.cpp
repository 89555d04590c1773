/*
 * Keeps the views of a volume group on one reference point and aligns several groups with each
 * other at the root. A group centres the point on its volume, then gives the vector of its Main
 * view to the MIP and VolR views. On a sync mode command the root computes a registration matrix
 * for the groups against the one with the largest box, while a group copies the sender's point and
 * normal or, when sync ends, undoes its matrix. The PropagateCommand methods decide by family,
 * type, origin and general sync whether a command passes.
 */
#include <raycaster/Vol_Managers.h>

#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_Params.h>

#include <catalog/Dat_Data.h>
#include <rastercore/TI_FastRegistration.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_VolData.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_Dat_GrpData.h>

#include <algorithm>
#include <vector>

namespace {

TI_VolData* VolumeOf(const Dsp_Manager* manager, int index) {
  // The cast of a null pointer gives null, so a missing manager, a missing structure and one of
  // another type all end in the same null result.
  auto* data = dynamic_cast<Vol_DataStruct*>(manager ? manager->GetDataStruct(index) : nullptr);
  return data ? data->GetVolData() : nullptr;
}

Vol_Params* VolParamsOf(Dsp_Manager* manager) {
  return manager ? dynamic_cast<Vol_Params*>(manager->GetParams().get()) : nullptr;
}

// The reference point of the parameters moves to the centre of the volume's box.
void CentreOnVolume(Vol_Params* params, TI_VolData* volume) {
  if (!params || !params->GetRefPoint() || !volume) return;
  *params->GetRefPoint() = volume->GetBox()->GetCenter();
}

Dat_SeriesData* SeriesOf(Dsp_Manager* manager) {
  Dsp_Dat_GrpData* data = manager ? manager->GetGrpData() : nullptr;
  return data ? data->GetSeriesData() : nullptr;
}

constexpr int kMaxLandmarks = 99;

}  // namespace

// ---- group ----------------------------------------------------------------------------

Vol_GrpManager::Vol_GrpManager(Dsp_Layout* layout) : Dsp_GrpManager(layout) {
  Vol_DataStruct data;
  SetDataStruct(0, &data);
}

Vol_GrpManager::~Vol_GrpManager() = default;

bool Vol_GrpManager::IsKindOf(const char* name) const {
  return SameClassName(name, "Vol_GrpManager") || Dsp_GrpManager::IsKindOf(name);
}

const char* Vol_GrpManager::GClassName() const { return "Vol_GrpManager"; }

TI_VolData* Vol_GrpManager::GetVolData(int index) const { return VolumeOf(this, index); }

Vol_Params* Vol_GrpManager::GetVolParams() { return VolParamsOf(this); }

bool Vol_GrpManager::InitData(Dat_SeriesData* series) {
  const bool done = Dsp_GrpManager::InitData(series);
  // Centring follows the base call, so it works with the volume that call leaves at index 0.
  // Without a volume the point stays where it is.
  CentreOnVolume(GetVolParams(), GetVolData(0));
  return done;
}

void Vol_GrpManager::Initialize() {
  Dsp_GrpManager::Initialize();
  CentreOnVolume(GetVolParams(), GetVolData(0));
  std::string mainType = "Main", mipType = "MIP", volrType = "VolR";
  Vol_Params* main = VolParamsOf(SeekSubManagerByType(&mainType));
  // The address of the vector is passed on, not its value, so a point written by one view is seen
  // by the others. It has to stay valid for as long as they use it. Without a Main view they are
  // handed null.
  TI_IDVec* shared = main ? main->GetRefPoint() : nullptr;
  for (std::string* type : {&mipType, &volrType}) {
    Dsp_Manager* view = SeekSubManagerByType(type);
    if (!view) continue;
    if (Vol_Params* params = VolParamsOf(view)) params->SetRefPointPointer(shared);
  }
}

bool Vol_GrpManager::PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) {
  if (!command) return false;
  const int type = command->GetType();
  // True when the child passing the command on is also the manager where it began. A zoom that
  // began elsewhere therefore needs general sync to pass, while a changed reference point passes
  // in either case.
  const bool fromHere = child == origin;
  switch (command->GetFamily()) {
    case Dsp_FamilyVolume:
      if (type == 2 || type == 3 || type == 5 || type == 7) return true;
      return fromHere || GetSync(Dsp_SyncGeneral);
    case Dsp_FamilyFramework:
      if (type == Dsp_CmdDataChanged || type == Dsp_CmdResetInteraction || type == Dsp_CmdReferencePoint) return true;
      if (type == Dsp_CmdZoom || type == Dsp_CmdPanSyncPoint) return fromHere || GetSync(Dsp_SyncGeneral);
      return fromHere;
    default:
      return fromHere;
  }
}

bool Vol_GrpManager::InterpretCommand(Dsp_Command* command, bool) {
  if (!command || command->GetFamily() != Dsp_FamilyFramework || command->GetType() != Dsp_CmdSyncMode) return false;
  if (Vol_Params* params = GetVolParams()) {
    if (command->GetValue() != Dsp_SyncNone) {
      // The command carries its sender as a pointer. A group that is itself the sender already has
      // the values and copies nothing.
      Vol_Params* sender = VolParamsOf(static_cast<Dsp_Manager*>(command->GetPointer()));
      if (sender && sender != params) {
        if (params->GetRefPoint() && sender->GetRefPoint()) *params->GetRefPoint() = sender->GetRefPoint()->Vec();
        if (params->GetNormal() && sender->GetNormal()) *params->GetNormal() = sender->GetNormal()->Vec();
      }
    } else {
      // Sync ends: the point is brought back through the inverse registration, and after that the
      // matrix becomes the identity. In the opposite order the shift would be lost. With a
      // registration of +10 in x, a point at x = 50 returns to 40.
      params->Localize();
      TI_Mat* registration = params->GetMatrixPointer();
      if (params->GetRefPoint() && registration) {
        *params->GetRefPoint() = params->GetRefPoint()->Vec() * registration->Inv();
        *registration = TI_Mat();
      }
    }
  }
  // The views are invalidated in each handled case, also when the group has no volume parameters.
  InvalidateSubManagers();
  return true;
}

// ---- root -----------------------------------------------------------------------------

namespace {
constexpr int kSiteRootGoes = 1901;  // the site named when the root stops the passes
}  // namespace

Vol_RootManager::Vol_RootManager(Dsp_Layout* layout) : Dsp_RootManager(layout) {}

// A background pass may still call the tree's virtual functions: it ends before the
// object's type unwinds to its bases' (the base's own stop comes after that).
Vol_RootManager::~Vol_RootManager() { TI_Multithread().StopBackgroundWait(kSiteRootGoes); }

bool Vol_RootManager::IsKindOf(const char* name) const {
  return SameClassName(name, "Vol_RootManager") || Dsp_RootManager::IsKindOf(name);
}

const char* Vol_RootManager::GClassName() const { return "Vol_RootManager"; }

bool Vol_RootManager::PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) {
  if (command && command->GetFamily() == Dsp_FamilyVolume) {
    const int type = command->GetType();
    // Unlike in the group, types 2, 3 and 7 stop here unless they began in the child itself, even
    // with general sync on. Type 5 follows the general rule below.
    if (type == 2 || type == 3 || type == 7) return child == origin;
    return child == origin || GetSync(Dsp_SyncGeneral);
  }
  return Dsp_RootManager::PropagateCommand(command, child, origin);
}

int Vol_RootManager::GetNLandmarks() {
  if (m_children.empty()) return 0;
  // The smallest count is the number of landmarks that all children have: counts of 5, 3 and 4
  // give 3.
  int smallest = m_children.front()->GetNLandmarks();
  for (auto& child : m_children) smallest = std::min(smallest, child->GetNLandmarks());
  return smallest;
}

bool Vol_RootManager::IsManualSyncPossible() {
  if (m_children.size() < 2) return false;
  // Equal counts are enough, and zero everywhere counts as equal, since manual sync then aligns
  // the planes instead of landmarks.
  const int first = m_children.front()->GetNLandmarks();
  for (auto& child : m_children)
    if (child->GetNLandmarks() != first) return false;
  return true;
}

bool Vol_RootManager::InterpretCommand(Dsp_Command* command, bool) {
  if (!command || command->GetFamily() != Dsp_FamilyFramework || command->GetType() != Dsp_CmdSyncMode) return false;
  // The mode is stored before the number of children is tested, so it is kept even when there is
  // nothing to align and the answer is false.
  m_syncMode = static_cast<Dsp_SyncMode>(command->GetValue());
  if (m_children.size() < 2) return false;

  // The reference: the group whose volume's box is largest (the first of equal ones).
  Dsp_Manager* reference = nullptr;
  // Starting below zero lets a box of zero volume still become the reference.
  float best = -1.0f;
  for (auto& child : m_children) {
    TI_VolData* volume = VolumeOf(child.get(), 0);
    if (!volume) continue;
    const float size = volume->GetBox()->GetVolume();
    if (size > best) {
      best = size;
      reference = child.get();
    }
  }
  if (reference) {
    for (auto& child : m_children) {
      Dsp_Manager* group = child.get();
      TI_VolData* volume = VolumeOf(group, 0);
      // The reference defines the common space, so its own matrix is not written here.
      if (group == reference || !volume) continue;
      TI_Mat m;  // the identity
      switch (m_syncMode) {
        case Dsp_SyncAuto: {
          Dat_SeriesData* own = SeriesOf(group);
          Dat_SeriesData* theirs = SeriesOf(reference);
          // Series with the same frame of reference already share coordinates and keep the
          // identity. If either series is missing they count as different and registration is
          // tried; should it fail, the identity remains as well.
          const bool sameFrame = own && theirs && own->IsSameFrameOfReferenceUID(theirs);
          TI_3Vec translation(0.0f, 0.0f, 0.0f, 0.0f);
          if (!sameFrame && TI_FastRegister(volume, VolumeOf(reference, 0), &translation, 400, 10.0f))
            m.SetTranslation(translation.x, translation.y, translation.z);
          break;
        }
        case Dsp_SyncManual: {
          // Landmarks are paired by number, so the shorter list sets the limit: 5 and 3 landmarks
          // give 3 pairs. GetLandmark counts from 1, the vectors from 0.
          const int n = std::min({group->GetNLandmarks(), reference->GetNLandmarks(), kMaxLandmarks});
          if (n > 0) {
            std::vector<TI_3Vec> own(static_cast<size_t>(n)), theirs(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
              group->GetLandmark(i + 1, &own[static_cast<size_t>(i)]);
              reference->GetLandmark(i + 1, &theirs[static_cast<size_t>(i)]);
            }
            m = TI_CalcRegistrationTrans(own.data(), theirs.data(), n);
          } else {
            Vol_Params* own = VolParamsOf(group);
            Vol_Params* theirs = VolParamsOf(reference);
            // Without landmarks the two current planes are laid on each other. Vectors multiply
            // from the left, so a position goes into the group's own plane first and from there
            // into the reference's space; the group's reference point lands on that of the
            // reference.
            if (own && theirs) m = own->GetPhys2Plane() * theirs->GetPlane2Phys();
          }
          break;
        }
        default:
          break;
      }
      // With sync off the matrix is left alone, because the group needs its old value to bring its
      // point back in its own InterpretCommand.
      if (m_syncMode != Dsp_SyncNone)
        if (Vol_Params* params = VolParamsOf(group))
          if (params->GetMatrixPointer()) *params->GetMatrixPointer() = m;
    }
  }
  // Queued: it reaches the managers once the mode command has gone everywhere.
  Dsp_Command done(Dsp_FamilyFramework, Dsp_CmdSyncApplied);
  Dsp_CommandQueue::GetInstance()->AddCommand(this, &done);
  return true;
}

// ---- factory and mouse ----------------------------------------------------------------

Vol_ManagerFactory::~Vol_ManagerFactory() = default;

std::shared_ptr<Dsp_Manager> Vol_ManagerFactory::CreateManager(std::string type) {
  if (type == "Grp") return std::make_shared<Vol_GrpManager>();
  if (type == "Root") return std::make_shared<Vol_RootManager>();
  return {};
}

Vol_MouseMode::~Vol_MouseMode() = default;

std::string Vol_MouseMode::CalcMode() const {
  // The comparison is exact: a third button held as well leaves the choice to the base class.
  if (GetButtons() == (kLeft | kMiddle)) return "rotation";
  return Dsp_MouseMode::CalcMode();
}
