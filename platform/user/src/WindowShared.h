// Helpers of the window files (Window.cpp, WindowTree.cpp, WindowLongs.cpp, WindowPos.cpp)
// that more than one of them needs; private to those files.
#pragma once

#include "Core.h"

#include <string>

namespace kxuser {

// The name in lower case (class and property names compare without case).
std::string LowerName(LPCSTR name);
// "#" and the number: the name of a resource or property given by number. Appended, since
// GCC 12 reports a false overlap (-Wrestrict) in "#" + std::to_string(...) at -O3.
inline std::string NumberName(uintptr_t number) {
  std::string name(1, '#');
  name += std::to_string(number);
  return name;
}

// Takes w out of its sibling list.
void RemoveFromSiblings(Wnd& w);

// Inserts w into its sibling list after `after` (HWND_TOP, HWND_BOTTOM, HWND_TOPMOST,
// HWND_NOTOPMOST or a sibling). Topmost top-level windows stay above the others.
void InsertInSiblings(Wnd& w, HWND after);

LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Sends WM_GETMINMAXINFO with the defaults and answers it.
MINMAXINFO MinMax(HWND hwnd);

}  // namespace kxuser
