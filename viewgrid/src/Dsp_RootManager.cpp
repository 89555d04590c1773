#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_RootManager.h>

namespace {
constexpr int kSiteDestroy = 1;
}  // namespace

Dsp_RootManager::Dsp_RootManager(Dsp_Layout* layout) : Dsp_GrpManager(layout) {}

// A background pass walks the tree from the root: it ends before any of the tree goes.
Dsp_RootManager::~Dsp_RootManager() { m_background.StopBackgroundWait(kSiteDestroy); }

bool Dsp_RootManager::SendUpCommand(Dsp_Command* command, Dsp_Manager* from) {
  m_lastSender = from;
  return SendDownCommand(command, true);
}

bool Dsp_RootManager::PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) {
  if (child == origin) return true;  // the command always returns to the branch that raised it
  if (!command) return false;
  if (command->GetType() == 0) return true;  // mode changes of every family reach every window
  if (command->GetFamily() == Dsp_FamilyFramework && command->GetType() == Dsp_CmdResetInteraction) return true;
  const bool windowing = command->GetFamily() == Dsp_FamilyFramework && command->GetType() == Dsp_CmdWindowing;
  return GetSync(windowing ? Dsp_SyncWindowing : Dsp_SyncGeneral);
}

bool Dsp_RootManager::GetSync(int mask) { return (m_syncFlags & static_cast<uint32_t>(mask)) != 0; }

void Dsp_RootManager::Accept(Dsp_Visitor& visitor) { visitor.Visit(*this); }

namespace {
constexpr int kSitePlacement = 2;
}  // namespace

void Dsp_RootManager::InitData(Dsp_Manager*) {}

bool Dsp_RootManager::DrawPass(void* root, int pass) {
  return static_cast<Dsp_RootManager*>(root)->DrawSubWindows(pass);
}

void Dsp_RootManager::Draw() { m_background.Calc(&Dsp_RootManager::DrawPass, this); }

void Dsp_RootManager::CalculateRect(TI_Rect area) {
  m_background.StopBackgroundWait(kSitePlacement);
  CalcClientRect(area);
  for (auto& child : m_children) child->CalculateRect(area);
}

bool Dsp_RootManager::ComparativeConfiguration() { return m_children.size() >= 2; }

bool Dsp_RootManager::SetGrpData(unsigned int index, Dsp_Dat_GrpData* data) {
  if (index >= m_children.size()) return false;
  m_children[index]->SetGrpData(data);
  return m_children[index]->GetGrpData() != nullptr;
}
