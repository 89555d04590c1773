// Per-thread message queues and window handles.
//
// Every thread that asks gets its own queue. A queue hands out messages in Windows'
// order of levels: messages sent by other threads (handled at once, inside the call),
// posted messages, WM_QUIT once no posted message is left, input messages (mouse and
// keys; consecutive mouse moves to one window are merged), WM_PAINT for a window of the
// thread that needs painting, and WM_TIMER for a due timer (one pending message per
// timer whatever the periods missed). GetMessage/PeekMessage read it, filtered by window
// and message range. SendMessage to a window of the calling thread calls its procedure
// at once; to a window of another thread it waits until that thread has handled it
// (while waiting, messages sent to the waiting thread are still handled).
// A thread that runs another event loop (the user-interface thread runs Qt's) installs
// a wait handler: the queue then waits inside that loop, and posts from any thread wake
// it through the wake handler.
#pragma once

#include <win32/types.h>

#include <functional>

#define WM_NULL 0x0000
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_PAINT 0x000F
#define WM_TIMER 0x0113
#define WM_SYSTIMER 0x0118
#define WM_USER 0x0400
#define WM_APP 0x8000

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Kinds of messages in a queue (GetQueueStatus, MsgWaitForMultipleObjects).
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_RAWINPUT 0x0400
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY | QS_RAWINPUT)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)
#define PM_QS_INPUT (QS_INPUT << 16)
#define PM_QS_POSTMESSAGE ((QS_POSTMESSAGE | QS_HOTKEY | QS_TIMER) << 16)
#define PM_QS_PAINT (QS_PAINT << 16)
#define PM_QS_SENDMESSAGE (QS_SENDMESSAGE << 16)

// SendMessageTimeout flags.
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008
#define SMTO_ERRORONEXIT 0x0020

// InSendMessageEx answers.
#define ISMEX_NOSEND 0x00000000
#define ISMEX_SEND 0x00000001
#define ISMEX_NOTIFY 0x00000002
#define ISMEX_CALLBACK 0x00000004
#define ISMEX_REPLIED 0x00000008

#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif
#ifndef WAIT_TIMEOUT
#define WAIT_TIMEOUT 258L
#endif

#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_TIMEOUT 1460L
#define ERROR_INVALID_MESSAGE 1002L
#define ERROR_NOT_ALL_ASSIGNED 1300L

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;
using PMSG = MSG*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// The calling thread's identifier (never 0), stable for the thread's lifetime.
DWORD GetCurrentThreadId();
// Milliseconds since an arbitrary start (the time stamp of messages).
DWORD GetTickCount();

// ---- window handles ---------------------------------------------------------------------
// Windows made by the window layer carry this flag: DestroyWindow goes through the layer.
#define KX_WINDOW_MANAGED 0x0001

// A window handle owned by the calling thread, whose messages go to proc (may be null:
// such a window only receives posted messages). userData is kept with the handle.
HWND KxCreateWindowHandle(WNDPROC proc, void* userData = nullptr, DWORD flags = 0);
// Removes the handle from the table (its timers and queued input go with it); the
// window layer calls it at the end of its destruction.
BOOL KxDestroyWindowHandle(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
void* KxGetWindowUserData(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
// The procedure a window's messages are delivered to (GWLP_WNDPROC).
WNDPROC KxGetWindowProc(HWND hwnd);
WNDPROC KxSetWindowProc(HWND hwnd, WNDPROC proc);

// ---- posting, sending, reading ----------------------------------------------------------
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Blocks until a matching message arrives; FALSE (0) for WM_QUIT, -1 on an invalid window.
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
// Calls the window's procedure; a WM_TIMER with a TIMERPROC in lParam calls that instead.
LRESULT DispatchMessageA(const MSG* msg);
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Like SendMessage, but to another thread's window it returns at once (the message is
// handled there at the sent level).
BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Like SendMessage with a limit on the wait for another thread: answers 0 (last error
// ERROR_TIMEOUT) when the time passes first; the result goes to *result.
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result);
// Inside a procedure: TRUE while handling a message another thread sent.
BOOL InSendMessage();
DWORD InSendMessageEx(LPVOID reserved);
// Releases the thread that sent the message being handled, with this result.
BOOL ReplyMessage(LRESULT result);
// HIWORD: kinds of messages in the queue; LOWORD: kinds added since the last call of
// GetQueueStatus, GetMessage or PeekMessage (both limited to `flags`).
DWORD GetQueueStatus(UINT flags);
// Waits until a message arrives that was not there at the last look into the queue.
BOOL WaitMessage();
// Time and cursor position of the last message read from the queue.
LONG GetMessageTime();
DWORD GetMessagePos();

// ---- timers -----------------------------------------------------------------------------
// A timer of the window (or of the thread, hwnd null: a new id is answered); an existing
// id of the window is replaced. WM_TIMER comes at the timer level of the queue; one is
// pending at most per timer.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- hooks of the window layer ----------------------------------------------------------
// Makes sure the calling thread has a queue, so that other threads can post to it.
void KxEnsureMessageQueue();
// Called (on the posting thread) whenever a message is queued for threadId from another
// thread: the user-interface layer uses it to wake its event loop. An empty function
// removes it.
void KxSetQueueWakeHandler(DWORD threadId, std::function<void()> wake);
// Installed by a thread that waits inside another event loop: called on that thread
// instead of blocking, to process the loop's events for at most timeoutMs (INFINITE: until
// woken; 0: only what is ready).
void KxSetQueueWaitHandler(DWORD threadId, std::function<void(DWORD timeoutMs)> wait);
// Wakes a thread waiting in GetMessage/WaitMessage/KxMsgWait so that it looks again.
void KxWakeQueue(DWORD threadId);
// Appends an input message (mouse or keyboard) for a window at the input level of its
// thread's queue. A WM_MOUSEMOVE or WM_NCMOUSEMOVE replaces a move of the same kind to
// the same window with the same wParam that is still last in the input queue.
BOOL KxPostInputMessage(const MSG& msg);
// The window layer's part in the queue: DestroyWindow of managed windows; the window
// that needs painting (a window of threadId matching the filter window, or null); a call
// when an input message has been removed from the queue (keyboard state, activation by
// a click; the answer FALSE drops it); the cursor
// position that posted messages carry; the end of a thread that had a queue.
struct KxWindowHooks {
  BOOL (*destroyWindow)(HWND hwnd) = nullptr;
  HWND (*findPaint)(DWORD threadId, HWND filter) = nullptr;
  BOOL (*inputRemoved)(MSG& msg) = nullptr;  // FALSE: the message is dropped (eaten)
  void (*cursorPos)(POINT* pt) = nullptr;
  void (*threadEnded)(DWORD threadId) = nullptr;  // its windows are gone with it
};
void KxSetWindowHooks(const KxWindowHooks& hooks);
// Waits until the calling thread's queue holds a message of a QS_* kind in wakeMask (0
// answered), `ready` answers true (1 answered; it is asked after every wake-up, see
// KxWakeQueue), or the time passes (WAIT_TIMEOUT). Sent messages are handled meanwhile.
// The base of MsgWaitForMultipleObjects.
DWORD KxMsgWait(DWORD wakeMask, DWORD timeoutMs, const std::function<bool()>& ready);

#define PostMessage PostMessageA
#define PostThreadMessage PostThreadMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define SendMessage SendMessageA
#define SendNotifyMessage SendNotifyMessageA
#define SendMessageTimeout SendMessageTimeoutA
