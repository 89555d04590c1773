/*
 * Shows export protocols in a combo box and reports the user's actions to the parent window as
 * WM_COMMAND codes. The form owns clones of the protocols in a list, plus a separate clone of the
 * current one, which the parent fetches or replaces by two messages. Combo entries find their
 * protocol by a list index stored as item data, so the combo is refilled after the list changes.
 * New, save and reset are merely reported; deleting is done here and then reported.
 */
#include <raycaster/Vol_ProtocolForm.h>

#include <raycaster/Vol_ExportProtocol.h>

#include <foundation/GColor.h>
#include <mfc/ModuleState.h>
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <win32/textmark.h>

#include <libintl.h>

#include <iterator>

namespace {

// The library's module is the resource handle while the form is made.
class LibraryResources {
 public:
  LibraryResources() : m_previous(AfxGetResourceHandle()) {
    // If the module is not found the former handle stays in use, and the destructor setting it
    // again changes nothing.
    if (HMODULE module = GetModuleHandleA("raycaster")) AfxSetResourceHandle(module);
  }
  ~LibraryResources() { AfxSetResourceHandle(m_previous); }
  LibraryResources(const LibraryResources&) = delete;
  LibraryResources& operator=(const LibraryResources&) = delete;

 private:
  HINSTANCE m_previous;
};

// The result belongs to the caller; null gives null.
Vol_ExportProtocol* CloneOf(Vol_ExportProtocol* protocol) {
  return protocol ? static_cast<Vol_ExportProtocol*>(protocol->Clone()) : nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(Vol_ProtocolForm, ZRMFC_Dialog)

BEGIN_MESSAGE_MAP(Vol_ProtocolForm, ZRMFC_Dialog)
ON_CBN_SELCHANGE(Vol_ProtocolForm::kCombo, OnSelectionChange)
ON_BN_CLICKED(Vol_ProtocolForm::kNew, OnNew)
ON_BN_CLICKED(Vol_ProtocolForm::kSave, OnSave)
ON_BN_CLICKED(Vol_ProtocolForm::kDelete, OnDelete)
ON_BN_CLICKED(Vol_ProtocolForm::kReset, OnResetProtocol)
ON_MESSAGE(Vol_ProtocolForm::kGetProtocols, OnGetProtocols)
ON_MESSAGE(Vol_ProtocolForm::kSetProtocols, OnSetProtocols)
END_MESSAGE_MAP()

Vol_ProtocolForm::Vol_ProtocolForm(CWnd* parent) : ZRMFC_Dialog(IDD, parent) {}

Vol_ProtocolForm::~Vol_ProtocolForm() = default;

BOOL Vol_ProtocolForm::Create(POINT point, UINT controlId, CWnd* parent) {
  BOOL created = FALSE;
  {
    // The block ends the switch of resources right after creation, on failure too, so later code
    // finds the former handle again.
    LibraryResources resources;
    created = ZRMFC_Dialog::Create(IDD, parent);
  }
  if (!created) return FALSE;
  // Notify sends this ID to the parent, which tells the form apart by it.
  SetDlgCtrlID(static_cast<int>(controlId));
  ShowWindow(SW_SHOW);
  SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return created;
}

BOOL Vol_ProtocolForm::OnInitDialog() {
  // The base call runs the data exchange that attaches the combo and buttons to their windows, so
  // it has to come first.
  ZRMFC_Dialog::OnInitDialog();
  m_tooltip = std::make_unique<CToolTipCtrl>();
  // A tooltip window that cannot be created is dropped, and PreTranslateMessage tests for that.
  if (!m_tooltip->Create(this)) m_tooltip.reset();
  if (m_tooltip) {
    struct Button {
      ZRMFC_VARNButton* button;
      int id;
      const char* tip;
      int small, big;
    };
    // artpack's pictures of the four buttons, small and big.
    const Button buttons[] = {{&m_new, kNew, N_("Create a new protocol"), 12485, 12486},
                              {&m_save, kSave, N_("Save protocol values"), 12487, 12488},
                              {&m_delete, kDelete, N_("Delete export protocol"), 12489, 12490},
                              {&m_reset, kReset, N_("Reset to protocol default values"), 12491, 12492}};
    for (const Button& b : buttons) {
      b.button->ModifyStyle(0, BS_OWNERDRAW);
      b.button->o_UpdateRectInterne();
      b.button->o_SetBkColor(FWK::GAppColor::Get(FWK::GAppColor::Add("cBtnFace")));
      b.button->o_GetbuttonRcManager()->SetIDRcNorm(ZRMFC_IMAGE_SMALL, b.small);
      b.button->o_GetbuttonRcManager()->SetIDRcNorm(ZRMFC_IMAGE_BIG, b.big);
      // N_ merely marks the texts in the table for translation; the lookup happens here.
      const char* tip = dgettext("KoltOXU", b.tip);
      b.button->o_SetTooltipText(ZRMFC_ToWide(tip));
      m_tooltip->AddTool(b.button, tip);
    }
    m_tooltip->Activate(TRUE);
  }
  FillCombo();
  if (!m_protocols.empty()) {
    m_combo.SetCurSel(0);
    // Windows sends no selection message when code sets the selection, so the handler is called by
    // hand.
    OnSelectionChange();
  }
  return TRUE;
}

void Vol_ProtocolForm::DoDataExchange(CDataExchange* exchange) {
  ZRMFC_Dialog::DoDataExchange(exchange);
  DDX_Control(exchange, kCombo, m_combo);
  DDX_Control(exchange, kNew, m_new);
  DDX_Control(exchange, kSave, m_save);
  DDX_Control(exchange, kDelete, m_delete);
  DDX_Control(exchange, kReset, m_reset);
}

BOOL Vol_ProtocolForm::PreTranslateMessage(MSG* message) {
  // The tooltip control learns of mouse moves over the buttons through this relay; without it no
  // tip would appear.
  if (m_tooltip && m_tooltip->m_hWnd) m_tooltip->RelayEvent(message);
  return ZRMFC_Dialog::PreTranslateMessage(message);
}

void Vol_ProtocolForm::SetProtocols(const std::list<Vol_ExportProtocol*>& protocols) {
  // Pointers handed out earlier by GetProtocols become invalid here. Before the window exists just
  // the list is filled, and OnInitDialog fills the combo later.
  m_protocols.clear();
  for (Vol_ExportProtocol* p : protocols)
    if (p) m_protocols.emplace_back(CloneOf(p));
  FillCombo();
}

void Vol_ProtocolForm::GetProtocols(std::list<Vol_ExportProtocol*>& protocols) const {
  protocols.clear();
  // These pointers are lent: the form keeps ownership, and they hold until their protocols leave
  // the list.
  for (const auto& p : m_protocols) protocols.push_back(p.get());
}

bool Vol_ProtocolForm::HaveProtoNamed(const std::string& name) const {
  // The search covers all entries and, as usual in Win32, ignores case, so "Chest" and "chest"
  // count as one name. Before the window exists the answer is false.
  return m_combo.m_hWnd && m_combo.FindStringExact(-1, name.c_str()) != CB_ERR;
}

void Vol_ProtocolForm::AddNewProto(Vol_ExportProtocol* protocol) {
  if (!protocol) return;
  m_protocols.emplace_back(CloneOf(protocol));
  // The combo has to contain the new name before SelectProto can look for it.
  FillCombo();
  SelectProto(protocol);
  OnSelectionChange();
}

bool Vol_ProtocolForm::SelectProto(Vol_ExportProtocol* protocol) {
  if (!protocol || !m_combo.m_hWnd) return false;
  const int entry = m_combo.FindStringExact(-1, protocol->GetName().c_str());
  if (entry == CB_ERR) return false;
  m_combo.SetCurSel(entry);
  TakeCurrent(Selected());
  return true;
}

void Vol_ProtocolForm::FillCombo() {
  if (!m_combo.m_hWnd) return;
  m_combo.ResetContent();
  int index = 0;
  for (const auto& p : m_protocols) {
    const int entry = m_combo.AddString(p->GetName().c_str());
    // A sorting combo may place an entry elsewhere than the list does. With "Spine" and "Abdomen"
    // in the list, "Abdomen" would be entry 0 but carry index 1. The index also advances after a
    // failed insertion, so later entries still match.
    if (entry >= 0) m_combo.SetItemData(entry, static_cast<DWORD_PTR>(index));
    ++index;
  }
}

// The result points into the form's list, not to m_current, and is null without a selection or
// with an index beyond the list.
Vol_ExportProtocol* Vol_ProtocolForm::Selected() const {
  if (!m_combo.m_hWnd) return nullptr;
  const int entry = m_combo.GetCurSel();
  if (entry == CB_ERR) return nullptr;
  const auto index = static_cast<size_t>(m_combo.GetItemData(entry));
  if (index >= m_protocols.size()) return nullptr;
  return std::next(m_protocols.begin(), static_cast<long>(index))->get();
}

void Vol_ProtocolForm::TakeCurrent(Vol_ExportProtocol* protocol) {
  // The clone is made before the old one is freed. Permanent protocols, or none at all, disable
  // Save and Delete.
  m_current.reset(CloneOf(protocol));
  const BOOL editable = m_current && !m_current->IsPermanent();
  if (m_save.m_hWnd) m_save.EnableWindow(editable);
  if (m_delete.m_hWnd) m_delete.EnableWindow(editable);
}

void Vol_ProtocolForm::Notify(int code) {
  CWnd* parent = GetParent();
  if (!parent) return;
  // The low word is the control ID and the high word the code. SendMessage returns after the
  // parent has handled it, so the parent can query the form meanwhile.
  parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), static_cast<WORD>(code)),
                      reinterpret_cast<LPARAM>(m_hWnd));
}

void Vol_ProtocolForm::OnSelectionChange() {
  TakeCurrent(Selected());
  Notify(kSelectionChanged);
}

void Vol_ProtocolForm::OnNew() { Notify(kNewPressed); }

void Vol_ProtocolForm::OnSave() {
  if (Selected()) Notify(kSavePressed);
}

void Vol_ProtocolForm::OnDelete() {
  Vol_ExportProtocol* selected = Selected();
  if (!selected) return;
  m_combo.DeleteString(static_cast<UINT>(m_combo.GetCurSel()));
  m_protocols.remove_if([selected](const std::unique_ptr<Vol_ExportProtocol>& p) { return p.get() == selected; });
  // The list entry is gone and selected must no longer be used, but m_current still holds its
  // clone, which the parent can fetch while handling this code.
  Notify(kDeleted);
  // Removal shifts the indexes: after deleting index 1 of three, an entry still carries 2 while
  // the list ends at 1. Refilling numbers them anew.
  FillCombo();
}

void Vol_ProtocolForm::OnResetProtocol() { Notify(kResetPressed); }

// The caller receives a clone of its own: the form keeps its current protocol.
LRESULT Vol_ProtocolForm::OnGetProtocols(WPARAM wParam, LPARAM) {
  // With an entry selected, the current protocol is cloned afresh from the list; with none, the
  // last one taken is handed out.
  if (Selected()) TakeCurrent(Selected());
  auto** out = reinterpret_cast<Vol_ExportProtocol**>(wParam);
  if (out) *out = CloneOf(m_current.get());
  return m_current ? 1 : 0;
}

LRESULT Vol_ProtocolForm::OnSetProtocols(WPARAM wParam, LPARAM lParam) {
  auto* given = reinterpret_cast<Vol_ExportProtocol*>(wParam);
  // The form takes a clone, so the given protocol stays with the sender. Null clears the current
  // protocol.
  TakeCurrent(given);
  if (given && lParam == 1)
    if (Vol_ExportProtocol* selected = Selected()) given->Copy(selected);
  return 0;
}

void Vol_ProtocolForm::OnOK() { OnCancel(); }

void Vol_ProtocolForm::OnCancel() {
  // The base class is not called, so the form stays open until the parent acts. Posting lets this
  // handler finish before the parent reacts, perhaps by destroying the form.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(m_hWnd));
}
