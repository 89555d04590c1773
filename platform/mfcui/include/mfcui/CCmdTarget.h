// Message maps and command targets.
//
// A class with DECLARE_MESSAGE_MAP lists its handlers between BEGIN_MESSAGE_MAP and
// END_MESSAGE_MAP. Every entry carries a small thunk made by its macro: it converts the
// message's parameters and calls the handler through a member pointer of exactly the
// signature the framework documents for that entry, so a handler with another signature
// does not compile. Lookup walks the class's map, then its base classes' maps.
//
// Commands (WM_COMMAND, notifications, update-command-UI requests) go through OnCmdMsg,
// which the window classes override to route them on: view, document, template, frame,
// application.
#pragma once

#include <mfc/CObject.h>
#include <mfc/CString.h>

// A place in a list of the framework (documents, views, templates).
struct KxPosition_;
using POSITION = KxPosition_*;

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;
struct AFX_MSGCALL;

// Notification codes that OnCmdMsg routes besides the controls' own.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (static_cast<UINT>(-1))
#define CN_UPDATE_COMMAND_UI_CODE 0xFFFFu
// Reflected messages are looked up as WM_REFLECT_BASE + message in the child's map.
#define WM_REFLECT_BASE 0xBC00
// Registered-message entries keep the address of the message number variable in nSig.
#define AFX_REGISTERED_MESSAGE 0xC000

// Calls one handler: answers whether the entry handled the message (only the _EX
// entries can decline); the result goes to call.result.
using AFX_THUNK = BOOL (*)(CCmdTarget* target, AFX_MSGCALL& call);

enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSig_msg,       // a window message
  AfxSig_cmd,       // command or control notification, no arguments
  AfxSig_cmdEx,     // command handler that answers whether it handled it
  AfxSig_cmdRange,  // command with the id as argument
  AfxSig_cmdUI,     // update-command-UI
  AfxSig_notify,    // WM_NOTIFY
  AfxSig_notifyEx,  // WM_NOTIFY, may decline
  AfxSig_thread,    // thread message
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;   // window message, or WM_COMMAND / WM_NOTIFY (+ WM_REFLECT_BASE)
  UINT nCode;      // notification code (LOWORD), 0 for window messages
  UINT nID;        // first control or command id
  UINT nLastID;    // last id of a range
  UINT_PTR nSig;   // AfxSig kind, or the registered message's variable
  AFX_THUNK pfn;   // null at the end of the map
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// What a handler needs to read its message.
struct AFX_MSGCALL {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  UINT nID = 0;         // commands: the id
  int nCode = 0;        // commands: the notification code
  void* pExtra = nullptr;  // CCmdUI* for updates, AFX_NOTIFY* for notifications
  LRESULT result = 0;
};

// Asked of OnCmdMsg to find (not call) a command's handler.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget = nullptr;
  const AFX_MSGMAP_ENTRY* pEntry = nullptr;
};

// Extra data of a WM_NOTIFY routed through OnCmdMsg (pNMHDR points to the NMHDR).
struct AFX_NOTIFY {
  LRESULT* pResult;
  void* pNMHDR;
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                 \
 protected:                                   \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  virtual const AFX_MSGMAP* GetMessageMap() const;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }     \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                     \
    using ThisClass [[maybe_unused]] = theClass;                                        \
    using TheBaseClass = baseClass;                                                     \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                               \
  {0, 0, 0, 0, AfxSig_end, nullptr}                                                     \
  };                                                                                    \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                   \
  }

// A thunk running the statements given (over `p`, the target as ThisClass*, `c`, the
// AFX_MSGCALL, and `pmf`, the handler as a member pointer of the parenthesised type:
// a handler of another signature does not compile).
#define AFX_UNPAREN(...) __VA_ARGS__
#define AFX_THUNK_OF(type, member, ...)                                    \
  [](CCmdTarget* t, AFX_MSGCALL& c) -> BOOL {                             \
    using Pmf = AFX_UNPAREN type;                                          \
    ThisClass* p = static_cast<ThisClass*>(t);                            \
    Pmf pmf = static_cast<Pmf>(&ThisClass::member);                       \
    (void)p; (void)c; (void)pmf;                                           \
    __VA_ARGS__;                                                           \
  }

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  // Routes a command (nCode: CN_COMMAND, CN_UPDATE_COMMAND_UI or a control's
  // notification, with the message in the high word for WM_NOTIFY and reflected ones).
  // With handler info, only finds the handler.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // Runs the wait cursor around a long operation.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  // The first entry of the maps for a window message (registered ones included).
  static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT nCode, UINT nID);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// The user-interface state of a command: a menu item or a control of a control bar.
class CCmdUI {
 public:
  CCmdUI() = default;
  virtual ~CCmdUI() = default;

  UINT m_nID = 0;
  UINT m_nIndex = 0;         // menu item position
  CMenu* m_pMenu = nullptr;  // the menu of the item, or null
  CMenu* m_pSubMenu = nullptr;  // the popup the item opens, or null
  CMenu* m_pParentMenu = nullptr;
  CWnd* m_pOther = nullptr;  // the control, or null
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
  UINT m_nIndexMax = 0;

  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);  // 0 unchecked, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCSTR lpszText);
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Asks the target to update this command; when no handler changed the enabled state
  // and bDisableIfNoHndler is set, disables the command unless a handler exists.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// Collects the enabled state without touching any user interface (used to refuse a
// disabled command before it is routed).
class CTestCmdUI : public CCmdUI {
 public:
  BOOL m_bEnabled = TRUE;
  void Enable(BOOL bOn) override { m_bEnabled = bOn; m_bEnableChanged = TRUE; }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCSTR) override {}
};

// ---- command entries ------------------------------------------------------------------
#define ON_COMMAND(id, memberFxn)                                                               \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_cmd,           \
   AFX_THUNK_OF((void (ThisClass::*)()), memberFxn, (p->*pmf)(); return TRUE)},
#define ON_COMMAND_EX(id, memberFxn)                                                            \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_cmdEx,         \
   AFX_THUNK_OF((BOOL (ThisClass::*)(UINT)), memberFxn, return (p->*pmf)(c.nID))},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                 \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), AfxSig_cmdRange,  \
   AFX_THUNK_OF((void (ThisClass::*)(UINT)), memberFxn, (p->*pmf)(c.nID); return TRUE)},
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn)                                              \
  {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), AfxSig_cmdEx,     \
   AFX_THUNK_OF((BOOL (ThisClass::*)(UINT)), memberFxn, return (p->*pmf)(c.nID))},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                     \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI_CODE, static_cast<UINT>(id), static_cast<UINT>(id),        \
   AfxSig_cmdUI,                                                                                \
   AFX_THUNK_OF((void (ThisClass::*)(CCmdUI*)), memberFxn,                                        \
                (p->*pmf)(static_cast<CCmdUI*>(c.pExtra)); return TRUE)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                       \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI_CODE, static_cast<UINT>(id), static_cast<UINT>(idLast),    \
   AfxSig_cmdUI,                                                                                \
   AFX_THUNK_OF((void (ThisClass::*)(CCmdUI*)), memberFxn,                                        \
                (p->*pmf)(static_cast<CCmdUI*>(c.pExtra)); return TRUE)},
// A control's notification through WM_COMMAND.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                  \
  {WM_COMMAND, static_cast<WORD>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id),   \
   AfxSig_cmd, AFX_THUNK_OF((void (ThisClass::*)()), memberFxn, (p->*pmf)(); return TRUE)},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                    \
  {WM_COMMAND, static_cast<WORD>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(idLast), \
   AfxSig_cmdRange, AFX_THUNK_OF((void (ThisClass::*)(UINT)), memberFxn, (p->*pmf)(c.nID); return TRUE)},
// WM_NOTIFY from a control.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                   \
  {WM_NOTIFY, static_cast<WORD>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id),    \
   AfxSig_notify,                                                                               \
   AFX_THUNK_OF((void (ThisClass::*)(NMHDR*, LRESULT*)), memberFxn,                               \
                { auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);                                 \
                  (p->*pmf)(static_cast<NMHDR*>(n->pNMHDR), n->pResult); return TRUE; })},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                     \
  {WM_NOTIFY, static_cast<WORD>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(idLast), \
   AfxSig_notify,                                                                               \
   AFX_THUNK_OF((void (ThisClass::*)(UINT, NMHDR*, LRESULT*)), memberFxn,                         \
                { auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);                                 \
                  (p->*pmf)(c.nID, static_cast<NMHDR*>(n->pNMHDR), n->pResult); return TRUE; })},
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                \
  {WM_NOTIFY, static_cast<WORD>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id),    \
   AfxSig_notifyEx,                                                                             \
   AFX_THUNK_OF((BOOL (ThisClass::*)(UINT, NMHDR*, LRESULT*)), memberFxn,                         \
                { auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);                                 \
                  return (p->*pmf)(c.nID, static_cast<NMHDR*>(n->pNMHDR), n->pResult); })},
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                  \
  {WM_NOTIFY, static_cast<WORD>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(idLast), \
   AfxSig_notifyEx,                                                                             \
   AFX_THUNK_OF((BOOL (ThisClass::*)(UINT, NMHDR*, LRESULT*)), memberFxn,                         \
                { auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);                                 \
                  return (p->*pmf)(c.nID, static_cast<NMHDR*>(n->pNMHDR), n->pResult); })},

// Reflected notifications, handled by the control itself.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                              \
  {WM_COMMAND + WM_REFLECT_BASE, static_cast<WORD>(wNotifyCode), 0, 0, AfxSig_cmd,             \
   AFX_THUNK_OF((void (ThisClass::*)()), memberFxn, (p->*pmf)(); return TRUE)},
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                           \
  {WM_COMMAND + WM_REFLECT_BASE, static_cast<WORD>(wNotifyCode), 0, 0, AfxSig_cmdEx,           \
   AFX_THUNK_OF((BOOL (ThisClass::*)()), memberFxn, return (p->*pmf)())},
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                               \
  {WM_NOTIFY + WM_REFLECT_BASE, static_cast<WORD>(wNotifyCode), 0, 0, AfxSig_notify,           \
   AFX_THUNK_OF((void (ThisClass::*)(NMHDR*, LRESULT*)), memberFxn,                               \
                { auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);                                 \
                  (p->*pmf)(static_cast<NMHDR*>(n->pNMHDR), n->pResult); return TRUE; })},
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                            \
  {WM_NOTIFY + WM_REFLECT_BASE, static_cast<WORD>(wNotifyCode), 0, 0, AfxSig_notifyEx,         \
   AFX_THUNK_OF((BOOL (ThisClass::*)(NMHDR*, LRESULT*)), memberFxn,                               \
                { auto* n = static_cast<AFX_NOTIFY*>(c.pExtra);                                 \
                  return (p->*pmf)(static_cast<NMHDR*>(n->pNMHDR), n->pResult); })},
// The update-command-UI request that UpdateDialogControls first offers to the control.
#define ON_UPDATE_COMMAND_UI_REFLECT(memberFxn)                                                 \
  {WM_COMMAND + WM_REFLECT_BASE, CN_UPDATE_COMMAND_UI_CODE, 0, 0, AfxSig_cmdUI,                \
   AFX_THUNK_OF((void (ThisClass::*)(CCmdUI*)), memberFxn,                                        \
                (p->*pmf)(static_cast<CCmdUI*>(c.pExtra)); return TRUE)},

// Private and registered messages.
#define ON_MESSAGE(message, memberFxn)                                                          \
  {static_cast<UINT>(message), 0, 0, 0, AfxSig_msg,                                             \
   AFX_THUNK_OF((LRESULT (ThisClass::*)(WPARAM, LPARAM)), memberFxn,                              \
                c.result = (p->*pmf)(c.wParam, c.lParam); return TRUE)},
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                      \
  {AFX_REGISTERED_MESSAGE, 0, 0, 0, reinterpret_cast<UINT_PTR>(&(nMessageVariable)),            \
   AFX_THUNK_OF((LRESULT (ThisClass::*)(WPARAM, LPARAM)), memberFxn,                              \
                c.result = (p->*pmf)(c.wParam, c.lParam); return TRUE)},
#define ON_THREAD_MESSAGE(message, memberFxn)                                                   \
  {static_cast<UINT>(message), 0, 0, 0, AfxSig_thread,                                          \
   AFX_THUNK_OF((void (ThisClass::*)(WPARAM, LPARAM)), memberFxn,                                 \
                (p->*pmf)(c.wParam, c.lParam); return TRUE)},
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn)                               \
  {AFX_REGISTERED_MESSAGE, 0, 0, 0, reinterpret_cast<UINT_PTR>(&(nMessageVariable)),            \
   AFX_THUNK_OF((void (ThisClass::*)(WPARAM, LPARAM)), memberFxn,                                 \
                (p->*pmf)(c.wParam, c.lParam); return TRUE)},
