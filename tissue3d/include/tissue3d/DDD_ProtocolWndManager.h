// The rendering-protocol panel beside the volume-rendering window (layout type
// "Protocol"): one in-image button per transfer-function preset (bone, vessels, soft
// tissue) and one that puts the protocol back to its start; a click applies the preset to
// the protocol of the 3D group and brings the rendering's window to the preset's own.
#pragma once

#include <viewgrid/Dsp_WndManager.h>

#include <memory>

class DDD_GrpManager;
class GE_TextButton;

class DDD_ProtocolWndManager : public Dsp_WndManager {
 public:
  DDD_ProtocolWndManager();
  ~DDD_ProtocolWndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  std::shared_ptr<Dsp_Params> GetParams() override { return m_params; }
  void Initialize() override;
  // The preset buttons, after the framework's standard elements.
  void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) override;

  // What a click on button `index` does (0 bone, 1 vessels, 2 soft tissue, 3 reset).
  bool ApplyButton(int index);

 private:
  static bool ButtonCallback(void* user, GE_Base* element);
  DDD_GrpManager* GetDDDGroup();

  std::shared_ptr<Dsp_Params> m_params;
  GE_TextButton* m_buttons[4];  // owned by the element manager
  bool m_buttonsAdded;
};
