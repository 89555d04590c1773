#include <win32/diagnostics.h>
#include <win32/messagebox.h>

#include <cstdio>
#include <mutex>

namespace {

std::mutex& HandlerLock() {
  static std::mutex lock;
  return lock;
}

KxMessageBoxHandler& Handler() {
  static KxMessageBoxHandler handler;
  return handler;
}

}  // namespace

int KxMessageBoxDefaultAnswer(UINT type) {
  static const int buttons[][3] = {
      {IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},      {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
  };
  const UINT kind = type & MB_TYPEMASK;
  const UINT which = (type & MB_DEFMASK) >> 8;
  if (kind > 5) return IDOK;
  return buttons[kind][which > 2 ? 0 : which];
}

KxMessageBoxHandler KxSetMessageBoxHandler(KxMessageBoxHandler handler) {
  std::lock_guard<std::mutex> guard(HandlerLock());
  KxMessageBoxHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  KxMessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> guard(HandlerLock());
    handler = Handler();
  }
  if (handler) return handler(owner, text ? text : "", caption ? caption : "Error", type);
  KxDiagnostic("%s: %s\n", caption ? caption : "Error", text ? text : "");
  return KxMessageBoxDefaultAnswer(type);
}
