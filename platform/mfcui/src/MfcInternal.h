// The framework's per-thread state shared by its sources.
#pragma once

#include <mfcui/CWnd.h>

#include <map>
#include <memory>
#include <vector>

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

#ifndef MSGF_DIALOGBOX
#define MSGF_DIALOGBOX 0
#endif
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif

namespace afx {

struct ThreadState {
  MSG lastSent{};                 // the message being handled (Default, reflection)
  CWnd* pWndInit = nullptr;       // the CWnd waiting for its handle (creation hook)
  HWND hLockoutNotifyWindow = nullptr;  // UpdateData in progress: its notifications are ignored
  std::map<HWND, std::unique_ptr<CWnd>> tempWnds;
  HMENU hTrackingMenu = nullptr;  // the popup menu TrackPopupMenu shows
};
ThreadState& State();

// The CWnd map of permanent objects (process-wide).
void MapPermanent(HWND hWnd, CWnd* pWnd);
void UnmapPermanent(HWND hWnd);

// Frees the temporary CMenu objects of this thread.
void DeleteTempMenus();

}  // namespace afx
