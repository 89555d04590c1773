// The dialog manager's own parts: templates read into descriptions, and the control
// messages it sends (taken from the controls' header when it is there).
#pragma once

#include <user/dialogs.h>

#if __has_include(<user/controls.h>)
#include <user/controls.h>
#endif

#include <string>
#include <vector>

#ifndef BM_GETCHECK
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#endif
#ifndef BST_CHECKED
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#endif
#ifndef BS_PUSHBUTTON
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_TYPEMASK 0x0000000FL
#endif
#ifndef BN_CLICKED
#define BN_CLICKED 0
#endif
#ifndef EM_SETSEL
#define EM_SETSEL 0x00B1
#endif
#ifndef SS_NOPREFIX
#define SS_NOPREFIX 0x00000080L
#endif

namespace kxdlg {

// A name or an ordinal of a template (sz_Or_Ord), narrowed to ISO-8859-15.
struct NameOrId {
  bool present = false;
  bool isId = false;
  WORD id = 0;
  std::string name;
};

struct ItemDesc {
  DWORD helpId = 0, exStyle = 0, style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  NameOrId cls, text;
  const BYTE* creationData = nullptr;  // starts with its WORD size; null when none
};

struct DialogDesc {
  bool extended = false;
  DWORD helpId = 0, exStyle = 0, style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  NameOrId menu, cls;
  std::string title;
  bool hasFont = false;
  short pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0, charset = 1;
  std::string face;
  size_t fontOffset = 0;  // where the font block starts in the template
  size_t fontEnd = 0;     // and where it ends (the first item's alignment not included)
  std::vector<ItemDesc> items;
  size_t size = 0;  // of the whole template
};

// Reads a classic or extended template; false when it is malformed. maxSize bounds the
// reading when the size is known (resources), else the template is trusted.
bool ParseTemplate(LPCDLGTEMPLATEA tmpl, size_t maxSize, DialogDesc& out);

// The window class name of a predefined control atom (0x80 "Button" ... 0x85 "ComboBox").
const char* AtomClassName(WORD atom);

}  // namespace kxdlg
