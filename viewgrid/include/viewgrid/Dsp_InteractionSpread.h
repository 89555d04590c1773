// Spreads walk a manager tree from the root and hand one interaction to the appliers of
// the managers they reach: every manager of the tree, or only the chain of active ones.
#pragma once

#include <viewgrid/Dsp_Manager.h>

class Dsp_Interaction;

class Dsp_InteractionSpread : public Dsp_Visitor {
 public:
  // The interaction is not owned and must outlive the spread.
  explicit Dsp_InteractionSpread(Dsp_Interaction& interaction) : m_interaction(&interaction) {}
  using Dsp_Visitor::Visit;

 protected:
  // Processes the interaction on the manager's applier, when it has one.
  void ProcessOn(Dsp_Manager& manager);

  Dsp_Interaction* m_interaction;
};

// Every manager that has an applier, groups before their children, depth first.
class Dsp_InteractionSpreadAllWindows : public Dsp_InteractionSpread {
 public:
  using Dsp_InteractionSpread::Dsp_InteractionSpread;
  using Dsp_InteractionSpread::Visit;
  void Visit(Dsp_GrpManager& manager) override;
  void Visit(Dsp_CWndManager& manager) override;
};

// The root, the chain of groups leading to the active window, and that window's manager.
class Dsp_InteractionSpreadActiveManagers : public Dsp_InteractionSpread {
 public:
  using Dsp_InteractionSpread::Dsp_InteractionSpread;
  using Dsp_InteractionSpread::Visit;
  void Visit(Dsp_GrpManager& manager) override;
  void Visit(Dsp_CWndManager& manager) override;
};

class Dsp_InteractionSpreadFactory {
 public:
  // The spread of a button's action type: "" or "global" all windows, "active" the
  // active managers, "mixed" the active managers for a query and all windows for an
  // action; null (nothing spread) for any other text. New, owned by the caller.
  static Dsp_InteractionSpread* CreateNew(Dsp_Interaction* interaction, const char* spreadType);
};
