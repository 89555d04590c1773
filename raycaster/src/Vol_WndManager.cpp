/*
 * Carries out the view operations of a volume window: synchronisation, plane moves, roll reset and
 * volume-of-interest choices. Plane moves and roll resets edit the view's parameters directly,
 * while synchronisation and volume-of-interest undo or reset go out as queued commands, which the
 * manager tree routes to the windows concerned. The parameters, window and volume may be absent,
 * so they are tested before use.
 */
#include <raycaster/Vol_WndManager.h>

#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_Params.h>

#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_VolData.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>

#include <set>

namespace {

// Every command of the volume views goes through the queue: it is delivered at once
// unless a delivery is running, and then right after it, in order.
void Send(Dsp_Manager* from, int family, int type, void* pointer, int value) {
  Dsp_Command command(family, type);
  command.SetPointer(pointer);
  command.SetValue(value);
  Dsp_CommandQueue::GetInstance()->AddCommand(from, &command);
}

constexpr int kBothSyncBits = Dsp_SyncGeneral | Dsp_SyncWindowing;

}  // namespace

Vol_WndManager::Vol_WndManager(Dsp_Layout* layout) : Dsp_WndManager(layout) {
  Vol_DataStruct data;
  SetDataStruct(0, &data);
}

// The copy refers to the same button as its source, so GetVOIType answers alike for both while a
// button is set.
Vol_WndManager::Vol_WndManager(const Vol_WndManager& other)
    : Dsp_WndManager(other), m_voiButton(other.m_voiButton), m_flipNormal(other.m_flipNormal), m_voiMode(other.m_voiMode) {}

Vol_WndManager& Vol_WndManager::operator=(const Vol_WndManager& other) {
  if (this == &other) return *this;
  Dsp_WndManager::operator=(other);
  m_voiButton = other.m_voiButton;
  m_flipNormal = other.m_flipNormal;
  m_voiMode = other.m_voiMode;
  return *this;
}

Vol_WndManager::~Vol_WndManager() = default;

bool Vol_WndManager::IsKindOf(const char* name) const {
  return SameClassName(name, "Vol_WndManager") || Dsp_WndManager::IsKindOf(name);
}

const char* Vol_WndManager::GClassName() const { return "Vol_WndManager"; }

TI_VolData* Vol_WndManager::GetVolData(int index) const {
  auto* data = dynamic_cast<Vol_DataStruct*>(GetDataStruct(index));
  return data ? data->GetVolData() : nullptr;
}

// The reference point moves to the centre of the volume's box first, so the base class's update
// already finds it there.
void Vol_WndManager::DataStructUpdate() {
  Vol_Params* params = GetVolParams();
  TI_VolData* volume = GetVolData(0);
  if (params && params->GetRefPoint() && volume) *params->GetRefPoint() = volume->GetBox()->GetCenter();
  Dsp_WndManager::DataStructUpdate();
}

void Vol_WndManager::GUIResetDir(int) {}

// The order matters. Both synchronisation bits are on while the mode command runs, even when the
// mode is 0. Handling that command sets the registration matrices, and only then can the reference
// point be mapped and the view sent.
void Vol_WndManager::SetSyncMode(int mode) {
  Dsp_RootManager* root = GetRootManager();
  if (root) root->SetSync(kBothSyncBits, true);
  Send(this, Dsp_FamilyFramework, Dsp_CmdSyncMode, this, mode);
  // The bits now take their lasting state: off for mode 0, on for the others. They must be on
  // before the view commands below, or these would not spread to the other groups.
  if (root) root->SetSync(kBothSyncBits, mode != 0);
  if (mode == 0) return;
  Vol_Params* params = GetVolParams();
  if (params && params->GetRefPoint() && params->GetMatrixPointer())
    *params->GetRefPoint() = params->GetRefPoint()->Vec() * *params->GetMatrixPointer();
  Send(this, Dsp_FamilyFramework, Dsp_CmdReferencePoint, this, 0);
  Send(this, Dsp_FamilyFramework, Dsp_CmdZoom, params, 0);
  Send(this, Dsp_FamilyFramework, Dsp_CmdPan, params, 0);
  Send(this, 1, 0, params, 0);
}

// Brings the in-plane direction back to the one computed from the normal alone. When the computed
// axes come out reversed, exactly one vector is turned: the normal if m_flipNormal is set,
// otherwise the row.
void Vol_WndManager::ResetRoll() {
  Vol_Params* params = GetVolParams();
  if (!params || !params->GetNormal() || !params->GetOrientation()) return;
  TI_IDVec* normal = params->GetNormal();
  TI_3Vec row, col;
  const bool reversed = TI_CalcPlaneOrientation(&row, &col, normal->Vec());
  if (reversed) {
    if (m_flipNormal)
      *normal = -normal->Vec();
    else
      row = -row;
  }
  *params->GetOrientation() = row;
  // Marks the normal as changed even when only the row was replaced.
  normal->Invalidate();
}

// Shifts the plane along its normal and pans by the opposite amount. From point (1, 2, 3) with
// normal (0, 1, 0), a distance of 5 gives y = 7 and lowers the y pan by 5; a distance of -5 undoes
// both. The shift equals the distance only for a normal of length 1.
void Vol_WndManager::MoveParallel(float distance) {
  Vol_Params* params = GetVolParams();
  if (!params || !params->GetNormal()) return;
  const TI_3Vec n = params->GetNormal()->Vec();
  if (params->GetRefPoint()) *params->GetRefPoint() = params->GetRefPoint()->Vec() + n * distance;
  // The third pan component is the parameters' fourth view value.
  params->SetPan(params->GetPanX() - distance * n.x, params->GetPanY() - distance * n.y);
  params->SetViewValue(params->GetViewValue() - distance * n.z);
  params->Invalidate();
}

// A button's state wins over the stored mode. Without one, 0 is the rectangle, 1 freehand and 3
// stands for neither.
int Vol_WndManager::GetVOIType() const {
  if (m_voiButton) return m_voiButton->GetCurState();
  if (m_voiMode == kVOIRectangle) return 0;
  if (m_voiMode == kVOIFreehand) return 1;
  return 3;
}

// A type other than 0 or 1 leaves the stored mode alone but still reaches the button.
void Vol_WndManager::SetVOIType(int type) {
  if (type == 0) m_voiMode = kVOIRectangle;
  if (type == 1) m_voiMode = kVOIFreehand;
  if (m_voiButton) m_voiButton->SetState(type);
  Dsp_Window* window = const_cast<Vol_WndManager*>(this)->GetWindow();
  std::shared_ptr<GE_Manager> elements = window ? window->GetGEM() : nullptr;
  // The element manager switches only if it is already in one of the two volume-of-interest modes;
  // another tool in use is not interrupted.
  if (elements && (elements->GetMode() == kVOIFreehand || elements->GetMode() == kVOIRectangle))
    elements->SetMode(static_cast<GE_Mode>(m_voiMode));
}

void Vol_WndManager::ResetVOI() { Send(this, 1, 2, nullptr, 0); }

void Vol_WndManager::UndoVOI() { Send(this, 1, 3, nullptr, 0); }

// Removes elements by type; those whose type is not in the set stay in the container.
void Vol_WndManager::DeleteGEsAfterRotation() {
  Dsp_Window* window = GetWindow();
  std::shared_ptr<GE_Manager> elements = window ? window->GetGEM() : nullptr;
  GE_Container* container = elements ? elements->GetContainer() : nullptr;
  if (!container) return;
  container->DeleteAllOfType(std::set<GE_Mode>{static_cast<GE_Mode>(22), static_cast<GE_Mode>(3), static_cast<GE_Mode>(2),
                                               static_cast<GE_Mode>(1), static_cast<GE_Mode>(16), static_cast<GE_Mode>(17)});
}
