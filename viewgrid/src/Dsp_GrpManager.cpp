/*
 * Inner node of the manager tree that passes most calls to its children in list order, either to
 * all of them or until one answers. A command is interpreted here first and then travels down,
 * while single-window and normal layout changes climb to the parents. In a layout pass the group
 * settles its own rectangle before the children divide it. Children are held by shared pointer,
 * and background work is stopped before the list changes, because a pass may be walking it.
 */
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_Dat_GrpData.h>
#include <viewgrid/Dsp_DataStruct.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_WndManager.h>

#include <algorithm>

namespace {
// Call-site numbers of the background stops and interrupt polls.
constexpr int kSiteLayout = 2;
constexpr int kSiteDraw = 8;
// The list of children changes: a background pass walking it ends first.
constexpr int kSiteChildren = 9;
}  // namespace

Dsp_GrpManager::Dsp_GrpManager(Dsp_Layout* layout) : Dsp_Manager(layout) {}
Dsp_GrpManager::Dsp_GrpManager(const Dsp_GrpManager& other) = default;
Dsp_GrpManager& Dsp_GrpManager::operator=(const Dsp_GrpManager& other) = default;

Dsp_GrpManager::~Dsp_GrpManager() {
  deleteData();
  DeleteSubManagers();
}

bool Dsp_GrpManager::IsKindOf(const char* name) const {
  return SameClassName(name, "Dsp_GrpManager") || Dsp_Manager::IsKindOf(name);
}

const char* Dsp_GrpManager::GClassName() const { return "Dsp_GrpManager"; }

bool Dsp_GrpManager::DrawSubWindows(int flags) {
  for (auto& child : m_children) {
    // Polled before each child, so an interrupt leaves the remaining children undrawn and answers
    // false.
    if (m_background.InterruptRequest(kSiteDraw)) return false;
    bool drawn = child->DrawSubWindows(flags);
    // Without the stop flag a failed child does not hold up its siblings, and the result stays
    // true.
    if ((flags & kDrawStopOnFailure) && !drawn) return false;
  }
  return true;
}

bool Dsp_GrpManager::SendDownCommand(Dsp_Command* command, bool onPath) {
  InterpretCommand(command, onPath);
  // Only on the command's path does m_lastSender count as its origin. That one child continues
  // with onPath true; its siblings get false.
  Dsp_Manager* origin = onPath ? m_lastSender : nullptr;
  bool received = false;
  // A copy of the list: a command may change the tree while it travels.
  auto children = m_children;
  for (auto& child : children) {
    // The call stands to the left of ||, so a child still gets the command after an earlier one
    // has received it.
    if (PropagateCommand(command, child.get(), origin))
      received = child->SendDownCommand(command, onPath && child.get() == m_lastSender) || received;
  }
  return received;
}

// Shows one direct child alone, then has the parent do the same for this group. With root holding
// A and B, and A holding W and X, a call on A for W empties X, then B. A manager that is not a
// direct child would leave every child with a layout empty.
void Dsp_GrpManager::SetLayoutSingle(Dsp_Manager* manager) {
  for (auto& child : m_children) {
    Dsp_Layout* layout = child->GetLayout();
    if (layout) layout->SetMode(child.get() == manager ? Dsp_LayoutEntire : Dsp_LayoutEmpty);
  }
  if (m_parent) m_parent->SetLayoutSingle(this);
}

// Takes the same way up as SetLayoutSingle, restoring the children of this group and of each
// ancestor. Groups off that path are not entered.
void Dsp_GrpManager::SetLayoutNormal() {
  for (auto& child : m_children)
    if (Dsp_Layout* layout = child->GetLayout()) layout->SetMode(Dsp_LayoutNormal);
  if (m_parent) m_parent->SetLayoutNormal();
}

void Dsp_GrpManager::RefreshData(unsigned int object) {
  if (Dsp_Dat_GrpData* data = GetGrpData()) data->SetObjectLoaded(object);
}

// The index selects the child and is also handed on, so a nested group applies the same index to
// its own children. An index past the end is ignored.
void Dsp_GrpManager::InitParams(unsigned int index, unsigned int value) {
  if (index < m_children.size()) m_children[index]->InitParams(index, value);
}

void Dsp_GrpManager::RecursivelyFillParamsModels(Dsp_ParamsModel* model) {
  Dsp_Manager::RecursivelyFillParamsModels(model);
  for (auto& child : m_children) child->RecursivelyFillParamsModels(model);
}

Dsp_WndManager* Dsp_GrpManager::GetActiveSubWndManager() {
  for (auto& child : m_children)
    if (Dsp_WndManager* active = child->GetActiveSubWndManager()) return active;
  return nullptr;
}

bool Dsp_GrpManager::IsCurrentlyExporting() {
  for (auto& child : m_children)
    if (child->IsCurrentlyExporting()) return true;
  return false;
}

// Depth first: the group itself is tested before its children, and the first match in list order
// wins.
Dsp_Manager* Dsp_GrpManager::SeekSubManagerByType(std::string* type) {
  if (Dsp_Manager* self = Dsp_Manager::SeekSubManagerByType(type)) return self;
  for (auto& child : m_children)
    if (Dsp_Manager* found = child->SeekSubManagerByType(type)) return found;
  return nullptr;
}

void Dsp_GrpManager::LayoutIsAboutToChange() {
  for (auto& child : m_children) child->LayoutIsAboutToChange();
}

Dsp_Manager* Dsp_GrpManager::SeekSubManagerByName(std::string name) {
  if (Dsp_Manager* self = Dsp_Manager::SeekSubManagerByName(name)) return self;
  for (auto& child : m_children)
    if (Dsp_Manager* found = child->SeekSubManagerByName(name)) return found;
  return nullptr;
}

void Dsp_GrpManager::Accept(Dsp_Visitor& visitor) { visitor.Visit(*this); }

void Dsp_GrpManager::CalcAbsRect(TI_Rect parent) {
  // Only a manager without a parent stops the pass, so the recursion through nested groups does
  // not stop it again.
  if (!m_parent) m_background.StopBackgroundWait(kSiteLayout);
  // A group without a layout fills its parent's area, just as in entire mode.
  if (!m_layout || m_layout->GetMode() == Dsp_LayoutEntire)
    m_rect = parent;
  else if (m_layout->GetMode() == Dsp_LayoutEmpty)
    m_rect = TI_Rect(0, 0, 0, 0);
  else
    m_rect = CalcSubRect(parent, m_layout->GetRelativeRect());
  // A hidden child lends its area to the manager its layout names.
  for (auto& child : m_children) {
    Dsp_Layout* layout = child->GetLayout();
    if (!layout || layout->GetExtendLayout().empty()) continue;
    Dsp_Manager* heir = SeekSubManagerByName(layout->GetExtendLayout());
    if (!heir || !heir->GetLayout()) continue;
    // A child that is not hidden lends an empty rectangle, which takes back the area lent while it
    // was hidden.
    TI_Rect lent = layout->GetMode() == Dsp_LayoutEmpty ? layout->GetRelativeRect() : TI_Rect(0, 0, 0, 0);
    if (heir->GetLayout()->SetAdditionalRect(lent)) heir->InvalidateSubManagers();
  }
  // Comes after the loop above, so all additional rectangles are set before any child is placed.
  for (auto& child : m_children) child->CalcAbsRect(m_rect);
}

void Dsp_GrpManager::CalculateRect(TI_Rect parent) {
  CalcClientRect(parent);
  for (auto& child : m_children) child->CalculateRect(m_rect);
}

void Dsp_GrpManager::DataStructUpdate() {
  for (auto& child : m_children) {
    // Handed over before the child updates, so that a nested group already has the structure when
    // it passes it to its own children.
    child->SetDataStruct(0, GetDataStruct(0));
    child->DataStructUpdate();
  }
}

void Dsp_GrpManager::DownCopyParams() {
  // A group without parameters copies nothing; a child without them is skipped with its
  // subtree.
  std::shared_ptr<Dsp_Params> own = GetParams();
  if (!own) return;
  for (auto& child : m_children) {
    std::shared_ptr<Dsp_Params> theirs = child->GetParams();
    if (!theirs) continue;
    // A width of 0 or less gives the child centre 500 and width 1000.
    theirs->SetWindowing(own->GetWindowCentre(), own->GetWindowWidth(), own->IsInverted());
    // Runs after the child's own windowing is set, because a nested group copies from its own
    // parameters.
    child->DownCopyParams();
  }
}

TI_3Vec* Dsp_GrpManager::GetRelatePos() {
  for (auto& child : m_children)
    if (TI_3Vec* pos = child->GetRelatePos()) return pos;
  return nullptr;
}

Dsp_Window* Dsp_GrpManager::GetWindowUnderCursor(int x, int y) {
  for (auto& child : m_children)
    if (Dsp_Window* window = child->GetWindowUnderCursor(x, y)) return window;
  return nullptr;
}

void Dsp_GrpManager::Initialize() {
  InitParams(0, 0);
  for (auto& child : m_children) child->Initialize();
}

void Dsp_GrpManager::CreatePipelines(int kind) {
  for (auto& child : m_children) child->CreatePipelines(kind);
}

void Dsp_GrpManager::InvalidateSubManagers() {
  for (auto& child : m_children) child->InvalidateSubManagers();
}

// One refusing child rules the split out; a group without children accepts any position.
bool Dsp_GrpManager::IsCompatibleWithHorizontalSplit(int position) {
  for (auto& child : m_children)
    if (!child->IsCompatibleWithHorizontalSplit(position)) return false;
  return true;
}

bool Dsp_GrpManager::MouseLeave() {
  bool any = false;
  // The child is called before any is tested, so every child is told even after one has answered
  // true.
  for (auto& child : m_children) any = child->MouseLeave() || any;
  return any;
}

// Searches the children first and climbs only when upward is set. Children are asked with upward
// false, so they cannot climb back into this group. The parent then searches all its children,
// this group included, before it climbs further.
void* Dsp_GrpManager::PullVariable(Dsp_VarType type, bool upward) {
  for (auto& child : m_children) {
    Dsp_Layout* layout = child->GetLayout();
    // Hidden subtrees supply no values.
    if (layout && layout->GetMode() == Dsp_LayoutEmpty) continue;
    if (void* value = child->PullVariable(type, false)) return value;
  }
  if (upward && m_parent) return m_parent->PullVariable(type, true);
  return nullptr;
}

void Dsp_GrpManager::RedrawAllFrames() {
  for (auto& child : m_children) child->RedrawAllFrames();
}

void Dsp_GrpManager::SetAllWindowsInactive() {
  for (auto& child : m_children) child->SetAllWindowsInactive();
}

void Dsp_GrpManager::UnfocusAll() {
  for (auto& child : m_children) child->UnfocusAll();
}

Dsp_WndManager* Dsp_GrpManager::GetInitiallyActiveSubManager() {
  // The highest priority wins; among equal priorities the first found.
  Dsp_WndManager* best = nullptr;
  for (auto& child : m_children) {
    Dsp_WndManager* found = child->GetInitiallyActiveSubManager();
    if (found && (!best || found->GetInitiallyActivePriority() > best->GetInitiallyActivePriority())) best = found;
  }
  return best;
}

// Activates a single window: the choice is made once over the whole subtree, and the chosen leaf
// is called directly.
void Dsp_GrpManager::SetWindowActive() {
  if (Dsp_WndManager* chosen = GetInitiallyActiveSubManager()) chosen->SetWindowActive();
}

std::shared_ptr<Dsp_Manager> Dsp_GrpManager::GetSubManager(int index) {
  return (index >= 0 && index < GetNSubManagers()) ? m_children[static_cast<size_t>(index)] : nullptr;
}

void Dsp_GrpManager::RefreshManager(unsigned int index, unsigned int object) {
  if (index >= m_children.size()) return;
  // A pass may be drawing this child, so it ends before the child's data is refreshed.
  m_background.StopBackgroundWait(kSiteDraw);
  m_children[index]->RefreshData(object);
  m_children[index]->InvalidateSubManagers();
}

// Gives the direct child whose subtree holds the active window, where GetActiveSubWndManager gives
// the window manager itself.
Dsp_Manager* Dsp_GrpManager::GetActiveSubManager() {
  for (auto& child : m_children)
    if (child->GetActiveSubWndManager()) return child.get();
  return nullptr;
}

void Dsp_GrpManager::AddManager(std::shared_ptr<Dsp_Manager> manager) {
  if (!manager) return;
  m_background.StopBackgroundWait(kSiteChildren);
  // The parent is set before the child enters the list, so no walk over the list meets an unlinked
  // child. It must also precede the move, which empties the pointer.
  manager->SetParent(this);
  m_children.push_back(std::move(manager));
}

// Finds the owning pointer for a raw one among the direct children only; null when it is not
// there.
std::shared_ptr<Dsp_Manager> Dsp_GrpManager::GetSubManagerSharedPointer(Dsp_Manager* manager) {
  for (auto& child : m_children)
    if (child.get() == manager) return child;
  return nullptr;
}

bool Dsp_GrpManager::GetManagerIndex(unsigned int* index, Dsp_Manager* manager) {
  for (size_t i = 0; i < m_children.size(); ++i) {
    if (m_children[i].get() == manager) {
      // Written only on a match; on false the caller's value is unchanged.
      if (index) *index = static_cast<unsigned int>(i);
      return true;
    }
  }
  return false;
}

bool Dsp_GrpManager::RemoveSubTree(Dsp_Manager* manager) {
  auto it = std::find_if(m_children.begin(), m_children.end(),
                         [manager](const std::shared_ptr<Dsp_Manager>& child) { return child.get() == manager; });
  if (it == m_children.end()) return false;
  m_background.StopBackgroundWait(kSiteChildren);
  // Keeps the manager alive past the erase, so that its parent can still be cleared. It is
  // destroyed on return unless someone else holds it.
  std::shared_ptr<Dsp_Manager> removed = *it;
  m_children.erase(it);
  // A manager that already belongs to another parent keeps that link.
  if (removed->GetParent() == this) removed->SetParent(nullptr);
  return true;
}

void Dsp_GrpManager::DeleteSubManagers() {
  m_background.StopBackgroundWait(kSiteChildren);
  // Children that live on elsewhere no longer point back to this group.
  for (auto& child : m_children)
    if (child->GetParent() == this) child->SetParent(nullptr);
  m_children.clear();
}

bool Dsp_GrpManager::SetData(Dsp_Dat_GrpData* data) {
  SetGrpData(data);
  // The answer is read back from the group, so it tells whether data is held now.
  return GetGrpData() != nullptr;
}
