#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_RootManager.h>

#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_WndManager.h>

#include <catalog/Dat_Data.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

Dsp_IClientNotifier::~Dsp_IClientNotifier() = default;

namespace {
// Call-site number of the stop when the tree is destroyed.
constexpr int kSiteTreeGoes = 355;
}  // namespace

Dsp_RootManager::Dsp_RootManager(Dsp_Layout* layout) : Dsp_GrpManager(layout) {}

// The background pass walks the whole tree through virtual calls: it ends before any
// part of the tree starts to go.
Dsp_RootManager::~Dsp_RootManager() { m_background.StopBackgroundWait(kSiteTreeGoes); }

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

namespace {
// The series of a running number (patients, studies and series numbered together, depth
// first, from 1); null for a number that designates a patient or a study.
Dat_SeriesData* SeriesOfNumber(Dat_Manager* data, unsigned int number) {
  if (!data) return nullptr;
  unsigned int index = number;
  return dynamic_cast<Dat_SeriesData*>(static_cast<Dat_Data*>(data->GetSeriesData(&index)));
}
}  // namespace

bool Dsp_RootManager::SelectData(unsigned int index, unsigned int seriesNumber) {
  if (index >= m_children.size() || !m_dataManager) return false;
  Dat_SeriesData* series = SeriesOfNumber(m_dataManager, seriesNumber);
  if (!series) return false;
  return m_children[index]->InitData(series);
}

bool Dsp_RootManager::SelectData(Dsp_Manager* manager, unsigned int seriesNumber) {
  if (!m_dataManager || !manager) return false;
  Dat_SeriesData* series = SeriesOfNumber(m_dataManager, seriesNumber);
  if (!series || !manager->InitData(series)) return false;
  Dsp_Command changed(Dsp_FamilyFramework, Dsp_CmdDataChanged);
  changed.SetValue(0);
  SendDownCommand(&changed, true);
  m_currentSeries = static_cast<int>(seriesNumber);
  return true;
}

bool Dsp_RootManager::SelectData(unsigned int index, unsigned int patient, unsigned int study, unsigned int series) {
  if (!m_dataManager) return false;
  Dat_SeriesData* found = m_dataManager->GetSeriesData(patient, study, series);
  if (!found || index >= m_children.size()) return false;
  return m_children[index]->InitData(found);
}

bool Dsp_RootManager::FillGeneralMenu(unsigned int* id, ZRMFC_MenuXP* menu, Dat_Data* node) {
  if (!node || !id || !menu) return false;
  const std::string title = node->GetMenuTitle();
  if (!title.empty()) {
    ++*id;
    menu->AppendMenuString(node->IsActive() ? 0u : static_cast<UINT>(MF_DISABLED), *id, title);
  }
  for (Dat_Data* child : node->CopyData())
    if (!FillGeneralMenu(id, menu, child)) return false;
  return true;
}

bool Dsp_RootManager::FillGeneralMenu(unsigned int* id, ZRMFC_MenuXP* menu) {
  return FillGeneralMenu(id, menu, m_dataManager);
}

void Dsp_RootManager::NotifyActiveWindow(CWnd& window) {
  if (!m_clientNotifier) return;
  // The run-time type's name, as the host compares it: "class MPR_Window".
  const char* mangled = typeid(window).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  const std::string name = std::string("class ") + (status == 0 && plain ? plain : mangled);
  std::free(plain);
  m_clientNotifier->Notify("NOTIFICATION_ACTIVE_WINDOW_NATURE", name.c_str());
}

void Dsp_RootManager::Initialize() {
  // The managers may make their windows again: a pass drawing the old ones ends first.
  m_background.StopBackgroundWait(kSiteTreeGoes);
  Dsp_GrpManager::Initialize();
  Dsp_WndManager* first = GetInitiallyActiveSubManager();
  Dsp_Window* window = first ? first->GetWindow() : nullptr;
  if (!window || window->IsActive()) return;
  // Tells the window's elements and the host, and marks the window active.
  window->SetActive(true);
}
