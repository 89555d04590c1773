// The wizard panel of the vessel definition step: a window with the instructions (click
// two or three points on the MPR image) and the button that leads to the analysis step.
// The button posts UM_VA_NEXT_STEP to the workspace view, which runs the step change.
#pragma once

#include <raycaster/Vol_Params.h>
#include <raycaster/Vol_WndManager.h>

#include <memory>

class GE_Table;
class GE_TextButton;

// Posted to the workspace view: go on to the analysis step (wParam and lParam 0).
constexpr unsigned UM_VA_NEXT_STEP = 34692;

class VA_Wiz_WndManager : public Vol_WndManager {
 public:
  VA_Wiz_WndManager();
  VA_Wiz_WndManager(const VA_Wiz_WndManager&) = default;
  VA_Wiz_WndManager& operator=(const VA_Wiz_WndManager&) = default;
  ~VA_Wiz_WndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Its window, once: a message window in the wizard's colour over the manager's place.
  void Initialize() override;
  // The instruction table and the proceed button, once.
  void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) override;
  // The panel takes no command of the tree.
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  void RefreshData(unsigned int object) override;
  void ToggleSingleWindow() override;
  void GUIResetDir(int direction) override;
  std::shared_ptr<Dsp_Params> GetParams() override { return m_params; }
  Vol_Params* GetVolParams() override { return m_params.get(); }

  GE_Table* GetInstructions() const { return m_instructions; }

 private:
  static bool ProceedCallback(void* user, GE_Base* element);

  std::shared_ptr<Vol_Params> m_params = std::make_shared<Vol_Params>();
  GE_Table* m_instructions = nullptr;  // owned by the window's element manager
  GE_TextButton* m_proceed = nullptr;  // idem
};
