#include <viewgrid/Dsp_CWndManager.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_Interaction.h>
#include <viewgrid/Dsp_InteractionSpread.h>

#include <cstring>

void Dsp_InteractionSpread::ProcessOn(Dsp_Manager& manager) {
  // The manager's own reference: an applier that changes the tree keeps itself alive.
  if (std::shared_ptr<Dsp_Applier> applier = manager.GetApplier()) m_interaction->Process(*applier);
}

void Dsp_InteractionSpreadAllWindows::Visit(Dsp_GrpManager& manager) {
  ProcessOn(manager);
  // A copy of the list: an action may change the tree while it is spread.
  std::vector<std::shared_ptr<Dsp_Manager>> children;
  for (int i = 0; i < manager.GetNSubManagers(); ++i) children.push_back(manager.GetSubManager(i));
  for (auto& child : children)
    if (child) child->Accept(*this);
}

void Dsp_InteractionSpreadAllWindows::Visit(Dsp_CWndManager& manager) { ProcessOn(manager); }

void Dsp_InteractionSpreadActiveManagers::Visit(Dsp_GrpManager& manager) {
  ProcessOn(manager);
  if (Dsp_Manager* active = manager.GetActiveSubManager()) {
    // Held while it is visited, as the group may let it go meanwhile.
    std::shared_ptr<Dsp_Manager> keep = manager.GetSubManagerSharedPointer(active);
    active->Accept(*this);
  }
}

void Dsp_InteractionSpreadActiveManagers::Visit(Dsp_CWndManager& manager) { ProcessOn(manager); }

Dsp_InteractionSpread* Dsp_InteractionSpreadFactory::CreateNew(Dsp_Interaction* interaction, const char* spreadType) {
  if (!interaction || !spreadType) return nullptr;
  if (std::strcmp(spreadType, "") == 0 || std::strcmp(spreadType, "global") == 0)
    return new Dsp_InteractionSpreadAllWindows(*interaction);
  if (std::strcmp(spreadType, "active") == 0) return new Dsp_InteractionSpreadActiveManagers(*interaction);
  if (std::strcmp(spreadType, "mixed") == 0) {
    if (dynamic_cast<Dsp_Query*>(interaction)) return new Dsp_InteractionSpreadActiveManagers(*interaction);
    return new Dsp_InteractionSpreadAllWindows(*interaction);
  }
  return nullptr;
}
