// The dialog manager: dialogs from templates in memory or in a module's resources
// (DLGTEMPLATE and DLGTEMPLATEEX, as the resource compiler writes them), dialog units
// from the dialog font, modal loops that disable the owner, the default dialog procedure
// and the keyboard interface of dialogs (IsDialogMessage: Tab, arrows within groups,
// Enter, Esc, mnemonics), with the control helpers of dialogs.
#pragma once

#include <user/window.h>
#include <win32/messagebox.h>  // IDOK, IDCANCEL, ...

#include <string>
#include <vector>

// ---- dialog styles ------------------------------------------------------------------
#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x0020L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// ---- WM_GETDLGCODE answers ------------------------------------------------------------
#ifndef DLGC_WANTARROWS
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
#endif

// ---- dialog messages ------------------------------------------------------------------
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B
// The class of dialogs made without a CLASS statement ("#32770"); its window extra bytes
// hold DWLP_MSGRESULT, DWLP_DLGPROC and DWLP_USER. A program class for dialogs needs at
// least DLGWINDOWEXTRA extra bytes and a procedure that calls DefDlgProcA.
#define WC_DIALOGA "#32770"
#define WC_DIALOG WC_DIALOGA
#define DLGWINDOWEXTRA 30
// WM_ENTERIDLE's wParam while a dialog's modal loop waits.
#define MSGF_DIALOGBOX 0

// ---- templates ------------------------------------------------------------------------
#pragma pack(push, 2)
// The header of a classic template; the extended one (DLGTEMPLATEEX) starts with the
// version 1 and the signature 0xFFFF and is read through the same pointer type.
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
};
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18);
using LPDLGTEMPLATEA = DLGTEMPLATE*;
using LPCDLGTEMPLATEA = const DLGTEMPLATE*;
using LPCDLGTEMPLATE = LPCDLGTEMPLATEA;

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// ---- creating and ending dialogs ------------------------------------------------------
// A modeless dialog: the template's controls are created, WM_INITDIALOG sent (lParam:
// param), and the dialog shown when its style has WS_VISIBLE. Null on failure.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc,
                                LPARAM param);
// A modal dialog: the owner (the top-level window of parent) is disabled while the
// dialog's own message loop runs; answers the value given to EndDialog, or -1 when the
// dialog cannot be made.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc,
                                LPARAM param);
// Ends a modal dialog's loop with result: the owner is enabled again and the dialog
// hidden at once; it is destroyed when its loop returns.
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Handles the keyboard interface of the dialog for a message of the dialog or one of its
// controls (then dispatched); FALSE for other messages, which the caller dispatches.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg);

// ---- controls of dialogs --------------------------------------------------------------
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// The number in the control's text (spaces around it allowed); *translated FALSE (and 0)
// when the text is no number or does not fit.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
// The next (or previous) control with WS_TABSTOP that is visible and enabled, wrapping
// around; the control itself when there is no other.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled control of the control's group (from a control
// with WS_GROUP to the one before the next such control), wrapping within the group.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// ---- dialog units ---------------------------------------------------------------------
// Horizontal (low word) and vertical (high word) base units of the default dialog font.
LONG GetDialogBaseUnits();
// Dialog units to pixels with the dialog's own font: x * baseX / 4, y * baseY / 8.
BOOL MapDialogRect(HWND dialog, LPRECT rect);

// ---- templates in memory --------------------------------------------------------------
// Size in bytes of a whole template (classic or extended, with its items); 0 when it is
// malformed.
size_t KxDialogTemplateSize(LPCDLGTEMPLATEA tmpl);
// The font a template names (DS_SETFONT); false when it names none.
bool KxGetDialogTemplateFont(LPCDLGTEMPLATEA tmpl, std::string* face, short* pointSize);
// A copy of the template with its font set (DS_SETFONT added), as a program patches a
// template before creating the dialog. pointSize is written as given (a negative size is
// a character height in pixels). Empty when the template is malformed.
std::vector<BYTE> KxSetDialogTemplateFont(LPCDLGTEMPLATEA tmpl, LPCSTR face, short pointSize);

#define CreateDialogParam CreateDialogParamA
#define CreateDialogIndirectParam CreateDialogIndirectParamA
#define CreateDialogA(i, t, p, f) CreateDialogParamA(i, t, p, f, 0)
#define CreateDialog CreateDialogA
#define CreateDialogIndirectA(i, t, p, f) CreateDialogIndirectParamA(i, t, p, f, 0)
#define CreateDialogIndirect CreateDialogIndirectA
#define DialogBoxParam DialogBoxParamA
#define DialogBoxIndirectParam DialogBoxIndirectParamA
#define DialogBoxA(i, t, p, f) DialogBoxParamA(i, t, p, f, 0)
#define DialogBox DialogBoxA
#define DialogBoxIndirectA(i, t, p, f) DialogBoxIndirectParamA(i, t, p, f, 0)
#define DialogBoxIndirect DialogBoxIndirectA
#define DefDlgProc DefDlgProcA
#define IsDialogMessage IsDialogMessageA
#define SetDlgItemText SetDlgItemTextA
#define GetDlgItemText GetDlgItemTextA
#define SendDlgItemMessage SendDlgItemMessageA
