/*
 * Shows a panel of four text buttons that set the rendering protocol of the surrounding 3D group.
 * InitializeGEM creates the buttons and remembers their pointers; a click reaches the static
 * ButtonCallback, which finds the button's index and passes it to ApplyButton. That changes the
 * group's shared protocol, resets the windowing of its volume-rendered views and redraws
 * everything from the root.
 */
#include <tissue3d/DDD_ProtocolWndManager.h>

#include <tissue3d/DDD_GrpManager.h>
#include <tissue3d/DDD_Tissue.h>
#include <tissue3d/DDD_WndManager.h>

#include <viewgrid/Dsp_MsgWindow.h>
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_RootManager.h>

#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <win32/textmark.h>

#include <libintl.h>

#include <cstring>

namespace {

struct ButtonDef {
  const char* title;
  int preset;  // 0: the protocol's start (bone)
};
// The order ties three things together: the row on the panel, the slot in m_buttons and the index
// given to ApplyButton.
const ButtonDef kButtons[4] = {{N_("Bone"), DDD_PRESET_BONE},
                               {N_("Vessels"), DDD_PRESET_VESSELS},
                               {N_("Soft tissue"), DDD_PRESET_SOFT_TISSUE},
                               {N_("Reset"), 0}};

}  // namespace

DDD_ProtocolWndManager::DDD_ProtocolWndManager()
    : m_params(std::make_shared<Dsp_Params>()), m_buttons{nullptr, nullptr, nullptr, nullptr}, m_buttonsAdded(false) {
  SetInitiallyActivePriority(0);
}

DDD_ProtocolWndManager::~DDD_ProtocolWndManager() = default;

bool DDD_ProtocolWndManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "DDD_ProtocolWndManager") == 0 || Dsp_WndManager::IsKindOf(name);
}
const char* DDD_ProtocolWndManager::GClassName() const { return "DDD_ProtocolWndManager"; }

void DDD_ProtocolWndManager::Initialize() {
  // Static, so that panels created one after another get different window ids; the first receives
  // 0xD381.
  static UINT id = 0xD380;
  auto* window = new Dsp_MsgWindow(this);
  SetCWnd(window);
  RECT r{m_rect.x, m_rect.y, m_rect.x + m_rect.width, m_rect.y + m_rect.height};
  CWnd* parent = GetRootManager() ? GetRootManager()->GetCWnd() : nullptr;
  window->MyCreate(nullptr, GetName().c_str(), WS_CHILD | WS_VISIBLE, r, parent, ++id);
}

void DDD_ProtocolWndManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) {
  // Later calls are ignored, as they would add a second set of buttons and overwrite the pointers
  // by which clicks are recognised.
  if (!elements || m_buttonsAdded) return;
  m_buttonsAdded = true;
  for (int i = 0; i < 4; ++i) {
    auto* button = new GE_TextButton(elements->GetContainer(), GE_MODE_TEXTBUTTON);
    button->SetText(0, dgettext("KoltOXU", kButtons[i].title), -1);
    button->SetRelativeXPos(0.1f);
    // The rows stand at 0.15, 0.35, 0.55 and 0.75 of the height.
    button->SetRelativeYPos(0.15f + 0.2f * static_cast<float>(i));
    button->SetCallback(&DDD_ProtocolWndManager::ButtonCallback, this, i);
    elements->AddElement(button);
    m_buttons[i] = button;
  }
  (void)window;
}

DDD_GrpManager* DDD_ProtocolWndManager::GetDDDGroup() {
  return DDD_GrpManager::OutermostAbove(this);
}

bool DDD_ProtocolWndManager::ApplyButton(int index) {
  if (index < 0 || index > 3) return false;
  DDD_GrpManager* group = GetDDDGroup();
  if (!group) return false;
  std::shared_ptr<DDD_Protocol> protocol = group->GetDDDParams()->GetProtocol();
  if (!protocol) return false;
  // Reset carries preset 0 and falls back to bone, so it acts just as the Bone button does.
  protocol->SetPreset(kButtons[index].preset ? kButtons[index].preset : DDD_PRESET_BONE);
  // This runs even if the preset was already current: SetPreset then does nothing, but a window
  // the user has moved is still reset.
  for (DDD_WndManager* w : group->GetWndManagers())
    if (w->IsVolR()) w->ResetWindowing();
  if (Dsp_RootManager* root = GetRootManager()) root->Draw();
  return true;
}

bool DDD_ProtocolWndManager::ButtonCallback(void* user, GE_Base* element) {
  auto* self = static_cast<DDD_ProtocolWndManager*>(user);
  if (!self) return false;
  // The button is identified by its pointer; an element that is not one of the four is reported as
  // not handled.
  for (int i = 0; i < 4; ++i)
    if (self->m_buttons[i] == element) return self->ApplyButton(i);
  return false;
}
