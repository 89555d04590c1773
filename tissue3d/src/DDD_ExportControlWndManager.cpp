/*
 * Runs a panel that lists the export protocols of a 3D group and previews the selected one in the
 * group's views. Initialize creates the window and its form, and Refresh fills the form from the
 * group. The group calls Refresh again once it has read its protocols, since the panel may be
 * built earlier. A selection in the form travels through the window's OnCmdMsg to
 * OnFormNotification, which applies the protocol and redraws.
 */
#include <tissue3d/DDD_ExportControlWndManager.h>

#include <tissue3d/DDD_ExportProtocol.h>
#include <tissue3d/DDD_GrpManager.h>
#include <tissue3d/DDD_Params.h>
#include <tissue3d/DDD_WndManager.h>

#include <raycaster/Vol_ProtocolForm.h>

#include <viewgrid/Dsp_MsgWindow.h>
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_RootManager.h>

#include <cstring>
#include <list>

namespace {

// The panel's window: a plain display window whose child is the form; the form's
// notifications reach the manager.
class ExportControlWindow : public Dsp_MsgWindow {
 public:
  explicit ExportControlWindow(DDD_ExportControlWndManager* manager) : Dsp_MsgWindow(manager), m_owner(manager) {}
  // Only plain command notifications are taken; MFC passes handlerInfo when it merely asks for a
  // handler, and that goes to the base class. The cast through short restores the sign of a 16-bit
  // code: 65534 becomes -2.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override {
    if (id == DDD_ExportControlWndManager::kFormId && !extra && !handlerInfo && m_owner)
      return m_owner->OnFormNotification(static_cast<int>(static_cast<short>(code))) ? TRUE : FALSE;
    return Dsp_MsgWindow::OnCmdMsg(id, code, extra, handlerInfo);
  }

 private:
  DDD_ExportControlWndManager* m_owner;
};

}  // namespace

DDD_ExportControlWndManager::DDD_ExportControlWndManager() : m_params(std::make_shared<Dsp_Params>()) {
  SetInitiallyActivePriority(0);
}

DDD_ExportControlWndManager::~DDD_ExportControlWndManager() {
  // The form is a child of the panel's window: it goes first.
  if (m_form && m_form->GetSafeHwnd()) m_form->DestroyWindow();
  m_form.reset();
}

bool DDD_ExportControlWndManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "DDD_ExportControlWndManager") == 0 || Dsp_WndManager::IsKindOf(name);
}
const char* DDD_ExportControlWndManager::GClassName() const { return "DDD_ExportControlWndManager"; }

void DDD_ExportControlWndManager::Initialize() {
  // Shared by all panels and raised before use, so each window gets its own id: 0xD3C1 first, then
  // 0xD3C2.
  static UINT id = 0xD3C0;
  auto* window = new ExportControlWindow(this);
  SetCWnd(window);
  // RECT wants edges, not sizes: x = 10 with width 200 gives a right edge of 210.
  RECT r{m_rect.x, m_rect.y, m_rect.x + m_rect.width, m_rect.y + m_rect.height};
  CWnd* parent = GetRootManager() ? GetRootManager()->GetCWnd() : nullptr;
  window->MyCreate(nullptr, GetName().c_str(), WS_CHILD | WS_VISIBLE, r, parent, ++id);
  m_form = std::make_unique<Vol_ProtocolForm>(window);
  // If creation fails the form is dropped, and the null m_form makes the later methods return
  // early.
  if (!m_form->Create(POINT{0, 0}, kFormId, window)) {
    m_form.reset();
    return;
  }
  Refresh();
}

// Taking the outermost group lets a panel inside a nested group drive all the views, not just its
// neighbours.
DDD_GrpManager* DDD_ExportControlWndManager::GetDDDGroup() {
  return DDD_GrpManager::OutermostAbove(this);
}

void DDD_ExportControlWndManager::Refresh() {
  DDD_GrpManager* group = GetDDDGroup();
  if (!m_form || !group) return;
  std::list<Vol_ExportProtocol*> protocols;
  for (const auto& p : group->GetExportProtocols()) protocols.push_back(p.get());
  m_form->SetProtocols(protocols);
  // The group's current protocol is kept if the form can select it; otherwise the first in the
  // list is chosen.
  Vol_ExportProtocol* current = group->GetDDDParams()->GetExportProtocol();
  if (!current || !m_form->SelectProto(current))
    if (!protocols.empty()) m_form->SelectProto(protocols.front());
  ApplyCurrentProtocol();
}

// Returns false without a group, a 3D protocol or any picture. The group's current protocol is set
// before the picture count is tested.
bool DDD_ExportControlWndManager::ApplyCurrentProtocol() {
  DDD_GrpManager* group = GetDDDGroup();
  auto* protocol = m_form ? dynamic_cast<DDD_ExportProtocol*>(m_form->GetCurrentProtocol()) : nullptr;
  if (!group || !protocol) return false;
  // The group's own protocol of that name becomes its current one (the form holds copies).
  for (const auto& p : group->GetExportProtocols())
    if (p->GetName() == protocol->GetName()) group->GetDDDParams()->SetExportProtocol(p.get());
  const unsigned int count = protocol->GetPictureCount();
  if (count == 0) return false;
  const float first = protocol->GetPictureAngle(0), last = protocol->GetPictureAngle(count - 1);
  // For 13 pictures this is index 6, the exact middle; for two it is index 1, the same as the
  // last.
  const float middle = protocol->GetPictureAngle(count / 2);
  for (DDD_WndManager* w : group->GetWndManagers()) {
    const DDD_WndManager::ExportPicture which = w->GetExportPicture();
    // Views without an export role keep their angle and projection.
    if (which == DDD_WndManager::kNoExportPicture) continue;
    const std::shared_ptr<DDD_Params> params = w->GetDDDParams();
    params->SetYawOffset(which == DDD_WndManager::kExportFirst ? first
                         : which == DDD_WndManager::kExportLast ? last
                                                                : middle);
    if (params->GetProjection() != protocol->GetAlgorithm()) {
      params->SetProjection(protocol->GetAlgorithm());
      w->ResetWindowing();
    }
    params->Invalidate();
  }
  if (Dsp_RootManager* root = GetRootManager()) root->Draw();
  return true;
}

// True means the code was recognised, even if no protocol could be applied.
bool DDD_ExportControlWndManager::OnFormNotification(int code) {
  if (code == Vol_ProtocolForm::kSelectionChanged || code == Vol_ProtocolForm::kResetPressed) {
    ApplyCurrentProtocol();
    return true;
  }
  return false;
}
