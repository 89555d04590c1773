// Per-thread posted-message queues and window handles.
//
// Every thread that asks gets its own queue: PostMessage/PostThreadMessage append to the
// queue of the window's or the named thread's owner; GetMessage/PeekMessage read it,
// filtered by window and message range. SendMessage to a window of the calling thread
// calls its procedure at once; to a window of another thread it waits until that thread
// has handled it (while waiting, messages sent to the waiting thread are still handled).
// The user-interface layer pumps the main thread's queue from its own event loop through
// the wake handler.
#pragma once

#include <win32/types.h>

#include <functional>

#define WM_NULL 0x0000
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_TIMER 0x0113
#define WM_USER 0x0400
#define WM_APP 0x8000

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_THREAD_ID 1444L

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// The calling thread's identifier (never 0), stable for the thread's lifetime.
DWORD GetCurrentThreadId();

// A window handle owned by the calling thread, whose messages go to proc (may be null:
// such a window only receives posted messages). userData is kept with the handle.
HWND KxCreateWindowHandle(WNDPROC proc, void* userData = nullptr);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
void* KxGetWindowUserData(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Blocks until a matching message arrives; FALSE (0) for WM_QUIT, -1 on an invalid window.
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Makes sure the calling thread has a queue, so that other threads can post to it.
void KxEnsureMessageQueue();
// Called (on the posting thread) whenever a message is queued for threadId: the
// user-interface layer uses it to wake its event loop. An empty function removes it.
void KxSetQueueWakeHandler(DWORD threadId, std::function<void()> wake);

#define PostMessage PostMessageA
#define PostThreadMessage PostThreadMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define SendMessage SendMessageA
