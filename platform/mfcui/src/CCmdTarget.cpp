/*
 * Routes commands and notifications to the handlers listed in message maps, and lets those
 * handlers set the state of menu items and controls. OnCmdMsg splits the code into message and
 * notification, FindMessageEntry searches the maps from the most derived class down to the base,
 * and the entry found is either reported or called. CCmdUI::DoUpdate sends itself along the same
 * route as an update request. A handler answers through Enable, SetCheck, SetRadio or SetText,
 * which act on a menu item if m_pMenu is set and otherwise on the window m_pOther.
 */
#include <mfcui/CCmdTarget.h>
#include <mfcui/CMenu.h>
#include <mfcui/CWnd.h>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The end of the map chain: the single entry has a null pfn, which stops the inner search, and
  // the null base function stops the walk.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT nCode, UINT nID) {
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      UINT entryMessage = e->nMessage;
      if (entryMessage == AFX_REGISTERED_MESSAGE) {
        if (message < AFX_REGISTERED_MESSAGE) continue;
        // A registered message gets its number at run time, so its entry keeps in nSig the address
        // of the variable that holds the number.
        entryMessage = *reinterpret_cast<const UINT*>(e->nSig);
      }
      // The first match wins, so a derived class overrides its base. Both ends of the ID range
      // belong to it.
      if (entryMessage == message && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The message rides in the high word (WM_NOTIFY, reflected messages); none means WM_COMMAND.
  // (CN_UPDATE_COMMAND_UI itself, -1, is a plain WM_COMMAND request.)
  UINT message = 0;
  UINT code = CN_UPDATE_COMMAND_UI_CODE;
  if (nCode != static_cast<int>(CN_UPDATE_COMMAND_UI)) {
    // For example, nCode 0x004EFFFE gives message 0x4E (WM_NOTIFY) and code 0xFFFE, the low word
    // of -2.
    message = HIWORD(static_cast<DWORD>(nCode));
    code = LOWORD(static_cast<DWORD>(nCode));
  }
  if (message == 0) message = WM_COMMAND;
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), message, code, nID);
  if (!e) return FALSE;
  // With pHandlerInfo the caller asks who would handle the command, and no handler runs.
  if (pHandlerInfo) {
    pHandlerInfo->pTarget = this;
    pHandlerInfo->pEntry = e;
    return TRUE;
  }
  AFX_MSGCALL call;
  call.message = message;
  call.nID = nID;
  call.nCode = static_cast<int>(code);
  call.pExtra = pExtra;
  if (e->nSig == AfxSig_cmdUI) {
    // An update handler ends the routing unless it asks to continue.
    auto* cmdUI = static_cast<CCmdUI*>(pExtra);
    if (!cmdUI) return FALSE;
    cmdUI->m_bContinueRouting = FALSE;
    e->pfn(this, call);
    return !cmdUI->m_bContinueRouting;
  }
  return e->pfn(this, call);
}

void CCmdTarget::BeginWaitCursor() { KxBeginWaitCursor(); }
void CCmdTarget::EndWaitCursor() { KxEndWaitCursor(); }
void CCmdTarget::RestoreWaitCursor() { ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }

// ---- CCmdUI ----------------------------------------------------------------------------

void CCmdUI::Enable(BOOL bOn) {
  if (m_pMenu) {
    if (!m_pSubMenu) {
      m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    }
  } else if (m_pOther && m_pOther->m_hWnd) {
    // A control losing its enabled state hands the focus on first.
    if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
      CWnd* parent = m_pOther->GetParent();
      if (CWnd* next = parent ? parent->GetNextDlgTabItem(m_pOther) : nullptr) next->SetFocus();
    }
    m_pOther->EnableWindow(bOn);
  }
  // Set even where a submenu item was left alone, so that DoUpdate does not apply its default on
  // top.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu) {
    if (!m_pSubMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther && m_pOther->m_hWnd) {
    if (m_pOther->SendMessage(WM_GETDLGCODE) & 0x2000 /* DLGC_BUTTON */) {
      m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
    }
  }
}

void CCmdUI::SetRadio(BOOL bOn) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &info);
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    // Added to the type just read, so that the item's other type bits survive the write.
    info.fType |= MFT_RADIOCHECK;
    info.fState = ::GetMenuState(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION) & ~MFS_CHECKED;
    if (bOn) info.fState |= MFS_CHECKED;
    ::SetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &info);
  } else {
    SetCheck(bOn ? 1 : 0);
  }
}

void CCmdUI::SetText(LPCSTR lpszText) {
  if (!lpszText) lpszText = "";
  if (m_pMenu) {
    if (m_pSubMenu) return;
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<LPSTR>(lpszText);
    ::SetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &info);
  } else if (m_pOther && m_pOther->m_hWnd) {
    CString current;
    m_pOther->GetWindowText(current);
    if (current != lpszText) m_pOther->SetWindowText(lpszText);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;  // not a command
  m_bEnableChanged = FALSE;
  const BOOL routed = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
  // No handler called Enable, so the item follows the existence of a command handler. Passing info
  // makes this second OnCmdMsg a query that does not execute the command.
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info;
    const BOOL hasHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(hasHandler);
  }
  return routed;
}
