#include <tissue3d/DDD_GrpManager.h>

#include <tissue3d/DDD_ExportControlWndManager.h>
#include <tissue3d/DDD_ExportProtocol.h>
#include <tissue3d/DDD_Tissue.h>
#include <tissue3d/DDD_WndManager.h>

#include <raycaster/Vol_GE.h>
#include <shapekit/GE_Manager.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_Layout.h>
#include <viewgrid/Dsp_RootManager.h>

#include <domkit/CGXML.h>
#include <win32/diagnostics.h>

#include <cstdio>
#include <viewgrid/Dsp_Window.h>

#include <cstring>
#include <functional>

namespace {

// Calls fn for every 3D window manager below the manager, in tree order.
void ForEachWindow(Dsp_Manager* manager, const std::function<void(DDD_WndManager*)>& fn) {
  if (auto* w = dynamic_cast<DDD_WndManager*>(manager)) {
    fn(w);
    return;
  }
  if (auto* g = dynamic_cast<Dsp_GrpManager*>(manager))
    for (int i = 0; i < g->GetNSubManagers(); ++i) ForEachWindow(g->GetSubManager(i).get(), fn);
}

// Refreshes every export panel below the manager from its group's protocols.
void ForEachExportControl(Dsp_Manager* manager) {
  if (auto* c = dynamic_cast<DDD_ExportControlWndManager*>(manager)) {
    c->Refresh();
    return;
  }
  if (auto* g = dynamic_cast<Dsp_GrpManager*>(manager))
    for (int i = 0; i < g->GetNSubManagers(); ++i) ForEachExportControl(g->GetSubManager(i).get());
}

// Whether the child (a window or a group) holds the volume-rendering window.
bool HoldsVolR(Dsp_Manager* child) {
  bool found = false;
  ForEachWindow(child, [&](DDD_WndManager* w) { found = found || w->IsVolR(); });
  return found;
}

bool Holds3DWindow(Dsp_Manager* child) {
  bool found = false;
  ForEachWindow(child, [&](DDD_WndManager*) { found = true; });
  return found;
}

}  // namespace

DDD_GrpManager::DDD_GrpManager(const std::string& type)
    : Vol_GrpManager(nullptr), m_type(type), m_params(std::make_shared<DDD_Params>()), m_mode(DDD_RENDERING_MIP), m_volume(nullptr) {
  m_params->SetProtocol(std::make_shared<DDD_Protocol>());
}

DDD_GrpManager::~DDD_GrpManager() = default;

bool DDD_GrpManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "DDD_GrpManager") == 0 || Vol_GrpManager::IsKindOf(name);
}
const char* DDD_GrpManager::GClassName() const { return "DDD_GrpManager"; }

DDD_GrpManager* DDD_GrpManager::OutermostAbove(Dsp_Manager* manager) {
  DDD_GrpManager* found = nullptr;
  for (Dsp_Manager* m = manager ? manager->GetParent() : nullptr; m; m = m->GetParent())
    if (auto* g = dynamic_cast<DDD_GrpManager*>(m)) found = g;
  return found;
}

std::vector<DDD_WndManager*> DDD_GrpManager::GetWndManagers() {
  std::vector<DDD_WndManager*> list;
  for (auto& child : m_children) ForEachWindow(child.get(), [&](DDD_WndManager* w) { list.push_back(w); });
  return list;
}

DDD_WndManager* DDD_GrpManager::GetWndManager(DDD_RenderingMode mode) {
  for (DDD_WndManager* w : GetWndManagers())
    if (w->IsVolR() == (mode == DDD_RENDERING_VOLR)) return w;
  return nullptr;
}

TI_VolData* DDD_GrpManager::GetShownVolume() {
  if (m_volume) return m_volume;
  if (TI_VolData* own = GetVolData(0)) return own;
  // A 3D group inside another 3D group (the volume-rendering part) shows its parent's.
  if (auto* parent = dynamic_cast<DDD_GrpManager*>(GetParent())) return parent->GetShownVolume();
  return nullptr;
}

void DDD_GrpManager::Initialize() {
  Vol_GrpManager::Initialize();
  // The export protocols of the 3D views, from the configuration the host hands the root.
  Dsp_RootManager* root = GetRootManager();
  XML::DOMNode* config = root ? root->o_getNodeConfig() : nullptr;
  const XML::DOMNode* ddd = config ? XML::CGXML::GetFirstNode(config, "DDDConfig") : nullptr;
  if (ddd) {
    std::vector<std::string> errors;
    m_exportProtocols = DDD_ExportProtocol::ReadList(ddd, &errors);
    for (const std::string& e : errors) KxDiagnosticAt(KxLevel::Warning, "3D export protocols: %s", e.c_str());
    for (auto& p : m_exportProtocols)
      if (!p->IsPermanent()) {
        m_params->SetExportProtocol(p.get());
        break;
      }
  }
  // The export panels below were made before the list was read: they take it now.
  for (auto& child : m_children) ForEachExportControl(child.get());
  // A 3D group inside another one follows its parent's view and protocol.
  if (auto* parent = dynamic_cast<DDD_GrpManager*>(GetParent())) {
    m_params->ShareViewOf(*parent->GetDDDParams());
    m_params->SetProtocol(parent->GetDDDParams()->GetProtocol());
  }
  if (m_params->GetFitOnInitialize()) {
    m_params->SetViewAxes(DDD_View::AnteriorAxes());
    m_params->SetZoom(1.0f);
    m_params->SetPan(0.0f, 0.0f);
  }
  for (DDD_WndManager* w : GetWndManagers()) {
    std::shared_ptr<DDD_Params> p = w->GetDDDParams();
    p->ShareViewOf(*m_params);
    p->SetProtocol(m_params->GetProtocol());
    p->SetQuickReduction(m_params->GetQuickReduction());
    if (m_params->GetFitOnInitialize()) w->ResetAll();
  }
  // The first of the stacked views of the layout is the one shown.
  DDD_RenderingMode first = m_mode;
  for (auto& child : m_children)
    if (Holds3DWindow(child.get())) {
      first = HoldsVolR(child.get()) ? DDD_RENDERING_VOLR : DDD_RENDERING_MIP;
      break;
    }
  SetRenderingMode(first);
}

void DDD_GrpManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) {
  // The group's own elements first: the reference point in its 3D windows.
  if (auto* w = dynamic_cast<DDD_WndManager*>(window)) AddGERefPoint(w);
  Vol_GrpManager::InitializeGEM(elements, window);
}

bool DDD_GrpManager::InterpretCommand(Dsp_Command* command, bool onPath) {
  if (command && command->GetFamily() == Dsp_FamilyFramework && command->GetType() == Dsp_CmdDataChanged) {
    ResetAll();
    return true;
  }
  return Vol_GrpManager::InterpretCommand(command, onPath);
}

void DDD_GrpManager::SetRenderingMode(DDD_RenderingMode mode) {
  if (mode != DDD_RENDERING_MIP && mode != DDD_RENDERING_VOLR) return;
  m_mode = mode;
  // Only the children that hold a 3D view are switched; the others (a protocol panel
  // beside the views) follow the part they belong to.
  bool anyVolR = false, anyMip = false;
  for (auto& child : m_children) {
    if (!Holds3DWindow(child.get())) continue;
    (HoldsVolR(child.get()) ? anyVolR : anyMip) = true;
  }
  if (!anyVolR || !anyMip) return;  // nothing stacked: every child stays shown
  for (auto& child : m_children) {
    Dsp_Layout* layout = child->GetLayout();
    if (!layout || !Holds3DWindow(child.get())) continue;
    const bool shown = HoldsVolR(child.get()) == (mode == DDD_RENDERING_VOLR);
    layout->SetMode(shown ? Dsp_LayoutNormal : Dsp_LayoutEmpty);
  }
  if (GetRect().width > 0) {
    CalcAbsRect(m_parent ? m_parent->GetRect() : GetRect());
    for (auto& child : m_children) child->CalcAbsRect(GetRect());
  }
}

DDD_RenderingMode DDD_GrpManager::GetRenderingMode() { return m_mode; }

void DDD_GrpManager::AddGERefPoint(DDD_WndManager* window) {
  GE_Manager* elements = window ? window->GetGEM() : nullptr;
  TI_IDVec* point = window ? window->GetDDDParams()->GetRefPoint() : nullptr;
  if (!elements || !point) return;
  auto* marker = new Vol_GE_RefPoint(elements->GetContainer());
  marker->SetRefPoint(point);
  elements->AddElement(marker);
}

void DDD_GrpManager::ResetAll() {
  m_params->SetViewAxes(DDD_View::AnteriorAxes());
  if (auto protocol = m_params->GetProtocol())
    if (auto tissue = protocol->GetCurrentTissue()) tissue->Reset();
  for (DDD_WndManager* w : GetWndManagers()) w->ResetAll();
}
