// The dialog manager: creation from templates, dialog units, the default dialog
// procedure, modal loops and the dialog helpers of controls.
#include "UserInternal.h"
#include "dialog_internal.h"

#include <win32/codepage.h>
#include <win32/errors.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// "#" and the number of an item given by number; appended, since GCC 12 reports a false
// overlap (-Wrestrict) in "#" + std::to_string(...) at -O3.
std::string IdName(unsigned number) {
  // Item 101 becomes "#101", the text form that the resource functions accept for a numeric name.
  std::string name(1, '#');
  name += std::to_string(number);
  return name;
}

// What the manager keeps per dialog, beyond the window's extra bytes.
struct DialogInfo {
  // Either a font made for this dialog or one it only borrows; ownsFont tells WM_NCDESTROY whether
  // to delete it.
  HFONT font = nullptr;
  bool ownsFont = false;
  int baseX = 0, baseY = 0;  // base units of the dialog font
  WORD defId = 0;
  // Kept apart from defId so that an id of 0 differs from having no default button.
  bool hasDefId = false;
  bool modal = false;
  // Set by EndDialog and polled by the modal loop; result counts only once this is true.
  bool ended = false;
  INT_PTR result = 0;
  HWND owner = nullptr;
  bool ownerDisabled = false;  // by this dialog's modal loop
  // The control that gets the focus back when the dialog is activated again. It may have been
  // destroyed since, so it is checked with IsWindow before use.
  HWND savedFocus = nullptr;
};

// Guards the map and not the DialogInfo contents. It is held only to find, add or remove an entry,
// never while a message is sent, since handlers call back into InfoOf.
std::mutex g_lock;
std::map<HWND, std::shared_ptr<DialogInfo>>& Dialogs() {
  static auto* m = new std::map<HWND, std::shared_ptr<DialogInfo>>;
  return *m;
}

// Hands out a shared pointer, so a caller can go on reading the record after WM_NCDESTROY has
// removed it from the map; RunModal depends on that. Null means the window is not a registered
// dialog.
std::shared_ptr<DialogInfo> InfoOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = Dialogs().find(hwnd);
  return it == Dialogs().end() ? nullptr : it->second;
}

int MulDivRound(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = static_cast<long long>(a) * b;
  // Half the divisor is added away from zero, so halves round outwards for both signs: 13 * 100 /
  // 8 = 162.5 gives 163, and -162.5 gives -163. The 64-bit product cannot overflow.
  long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
  return static_cast<int>(q);
}

// Base units of a font: the average width of the 52 letters, rounded, and the height.
void BaseUnits(HFONT font, int& baseX, int& baseY) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  GetTextExtentPoint32(dc, letters, 52, &size);
  TEXTMETRICA tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  // Dividing by 26 gives twice the average width, and adding 1 before halving rounds it. A total
  // of 338 gives 13, then 7; a total of 312 gives 12, then 6.
  baseX = (size.cx / 26 + 1) / 2;
  baseY = tm.tmHeight;
  // At least 1, so that sizes in dialog units do not all collapse to zero when the font cannot be
  // measured.
  if (baseX <= 0) baseX = 1;
  if (baseY <= 0) baseY = 1;
}

// owns is true only for a font created here. The stock font is returned in the other cases and
// must not be deleted by the dialog.
HFONT DialogFont(const kxdlg::DialogDesc& d, bool& owns) {
  owns = false;
  if (!d.hasFont || d.pointSize == 0x7FFF) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Points at 96 pixels per inch; a negative size gives a positive (cell) height.
  int height = -MulDivRound(d.pointSize, 96, 72);
  // For example, 8 points give -11: 8 * 96 / 72 is 10.67, rounded to 11.
  HFONT f = CreateFont(height, 0, 0, 0, d.weight ? d.weight : FW_NORMAL, d.italic, 0, 0, d.charset, 0, 0, 0, 0,
                       d.face.c_str());
  if (!f) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  owns = true;
  return f;
}

LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcA(hwnd, msg, wParam, lParam);
}

void RegisterDialogClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = DialogClassProc;
  // Room for the DWLP_ slots, where DefDlgProcA finds the dialog procedure and its message result.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_DIALOGA;
  kxuser::RegisterSystemClass(wc);
}

// The constructor of this static object hands over the registrar during start-up, so no other code
// has to call RegisterDialogClass.
struct ClassRegistration {
  ClassRegistration() { kxuser::AddClassRegistrar(RegisterDialogClass); }
} const g_registration;


// Asks a control which input it wants. With a message the control can decide for that very key; a
// null window answers 0, meaning no wishes.
LRESULT DlgCode(HWND hwnd, const MSG* msg = nullptr) {
  return hwnd ? SendMessageA(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)) : 0;
}

bool IsPushButton(HWND hwnd) { return (DlgCode(hwnd) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

// The controls of a dialog in z-order, descending into WS_EX_CONTROLPARENT children.
void CollectControls(HWND parent, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // A container that is entered is not listed itself. A hidden or disabled one is listed as a
    // single entry and its children are left out, so the keyboard cannot reach into it.
    if ((GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && IsWindowVisible(c) && IsWindowEnabled(c)) {
      CollectControls(c, out);
    } else {
      out.push_back(c);
    }
  }
}

bool Usable(HWND c) { return IsWindowVisible(c) && IsWindowEnabled(c); }

// The default push button follows the focus: a focused push button shows as default,
// otherwise the dialog's default button does.
void UpdateDefaultButton(HWND dlg, HWND newFocus) {
  auto info = InfoOf(dlg);
  if (!info) return;
  HWND def = info->hasDefId ? GetDlgItem(dlg, info->defId) : nullptr;
  // Focus on anything but a push button, or outside the dialog, leaves the look to the button with
  // the default id.
  bool focusIsPush = newFocus && IsChild(dlg, newFocus) && IsPushButton(newFocus);
  std::vector<HWND> all;
  CollectControls(dlg, all);
  for (HWND c : all) {
    LRESULT code = DlgCode(c);
    bool shouldBeDefault = focusIsPush ? c == newFocus : c == def;
    // Only buttons whose look is wrong get a message, which avoids needless repaints. Controls
    // that report neither push button code are left alone.
    if ((code & DLGC_DEFPUSHBUTTON) && !shouldBeDefault)
      SendMessageA(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    else if ((code & DLGC_UNDEFPUSHBUTTON) && shouldBeDefault)
      SendMessageA(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

// Moves the focus to a control of the dialog as the keyboard interface does: an edit's
// text is selected whole, and the default button follows.
void DlgSetFocus(HWND dlg, HWND control) {
  if (!control) return;
  // Runs before the focus moves and takes the coming control as an argument, since GetFocus would
  // still give the old one.
  UpdateDefaultButton(dlg, control);
  SetFocus(control);
  if (DlgCode(control) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
}

// The character after the first single '&' of a text, upper-cased; 0 when none.
char Mnemonic(const std::string& text) {
  // Stops one short of the end, so a trailing '&' with nothing after it is ignored.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    // A doubled '&' stands for a literal one and is skipped as a pair: "R&&D &Plan" gives P.
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return KxFoldLatin9(text[i + 1]);
  }
  return 0;
}

std::string TextOf(HWND hwnd) {
  int n = GetWindowTextLengthA(hwnd);
  // One extra character for the terminating zero, which the resize below takes off again by using
  // the length really copied.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  n = GetWindowTextA(hwnd, s.data(), n + 1);
  s.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return s;
}

// Finds the control whose mnemonic is ch, after the focus (wrapping), and acts on it.
bool DoMnemonic(HWND dlg, char ch) {
  char want = KxFoldLatin9(ch);
  // Characters that fold to 0 are refused, as 0 is also what Mnemonic returns for a text without a
  // mnemonic.
  if (!want) return false;
  std::vector<HWND> all;
  CollectControls(dlg, all);
  if (all.empty()) return false;
  HWND focus = GetFocus();
  size_t start = 0;
  // IsChild covers a focus deep inside a composite control, such as the edit of a combo box. With
  // five controls and the focus on index 2 the search visits 3, 4, 0, 1, 2, so repeating a key
  // cycles through controls that share a letter.
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == focus || IsChild(all[i], focus)) start = i + 1;
  for (size_t k = 0; k < all.size(); ++k) {
    HWND c = all[(start + k) % all.size()];
    if (!IsWindowVisible(c)) continue;
    LRESULT code = DlgCode(c);
    // In a static control with SS_NOPREFIX the '&' is plain text. The bit is not read that way for
    // buttons, where the same style bits have other meanings.
    if ((code & DLGC_STATIC) && (GetWindowLongA(c, GWL_STYLE) & SS_NOPREFIX) && !(code & DLGC_BUTTON)) continue;
    if (Mnemonic(TextOf(c)) != want) continue;
    if ((code & DLGC_STATIC) || !IsWindowEnabled(c)) {
      // A label or a group box: the focus goes to the next control that takes it.
      HWND next = c;
      // Starts right after the label and wraps. Hidden, disabled and static controls are passed
      // over, and a disabled control with the mnemonic is treated like a label.
      for (size_t j = 1; j < all.size(); ++j) {
        HWND n = all[(std::find(all.begin(), all.end(), c) - all.begin() + j) % all.size()];
        if (Usable(n) && !(DlgCode(n) & DLGC_STATIC)) {
          next = n;
          break;
        }
      }
      // If nothing can take the focus it stays put, yet the key still counts as used and the
      // caller does not beep.
      if (next != c) DlgSetFocus(dlg, next);
      return true;
    }
    if (code & DLGC_BUTTON) {
      DlgSetFocus(dlg, c);
      // The click comes last, because its handler may close the dialog.
      SendMessageA(c, BM_CLICK, 0, 0);
      return true;
    }
    DlgSetFocus(dlg, c);
    return true;
  }
  return false;
}

// A disabled button swallows the command with a beep. A missing control does not: the dialog still
// gets the id with a null handle, so Escape sends IDCANCEL without a Cancel button.
void SendCommand(HWND dlg, int id) {
  HWND ctl = GetDlgItem(dlg, id);
  if (ctl && !IsWindowEnabled(ctl)) {
    MessageBeep(0);
    return;
  }
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(ctl));
}

// Creates the dialog window and its controls and sends WM_INITDIALOG.
HWND CreateFromTemplate(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, size_t size, HWND owner, DLGPROC proc,
                        LPARAM param, bool modal) {
  kxdlg::DialogDesc d;
  // size is 0 when the caller had only a pointer to the template and no resource length.
  if (!kxdlg::ParseTemplate(tmpl, size, d)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto info = std::make_shared<DialogInfo>();
  info->modal = modal;
  info->owner = owner;
  info->font = DialogFont(d, info->ownsFont);
  BaseUnits(info->font, info->baseX, info->baseY);

  // The dialog stays hidden until its controls exist and WM_INITDIALOG has run; the template's
  // WS_VISIBLE is honoured at the end.
  DWORD style = d.style & ~WS_VISIBLE;
  DWORD exStyle = d.exStyle;
  if (d.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  // Such a dialog becomes a page inside its parent. WS_EX_CONTROLPARENT lets CollectControls of
  // the outer dialog descend into it for Tab and mnemonics.
  if (d.style & DS_CONTROL) {
    style = (style & ~(WS_CAPTION | WS_SYSMENU | WS_POPUP)) | WS_CHILD;
    exStyle |= WS_EX_CONTROLPARENT;
  }
  HMENU menu = nullptr;
  // For a child window the menu argument of CreateWindowExA is its id, so a menu is loaded only
  // for the others, and only if a loader is installed.
  if (d.menu.present && !(style & WS_CHILD) && kxuser::GetMenuHooks().loadMenu) {
    std::string name = d.menu.isId ? IdName(d.menu.id) : d.menu.name;
    menu = kxuser::GetMenuHooks().loadMenu(instance, name.c_str());
  }
  // Client size in pixels from dialog units, then the frame around it.
  RECT rc{0, 0, MulDivRound(d.cx, info->baseX, 4), MulDivRound(d.cy, info->baseY, 8)};
  // A horizontal dialog unit is a quarter of baseX and a vertical one an eighth of baseY: with a
  // base of 6 by 13, a 200 by 100 template has a client area of 300 by 163. The frame is added
  // around that, which can make left and top negative, hence the subtraction below.
  AdjustWindowRectEx(&rc, style, menu != nullptr, exStyle);
  int width = rc.right - rc.left, height = rc.bottom - rc.top;
  int x = MulDivRound(d.x, info->baseX, 4), y = MulDivRound(d.y, info->baseY, 8);
  if (!(style & WS_CHILD)) {
    if (d.style & (DS_CENTER | DS_CENTERMOUSE)) {
      RECT area{};
      POINT pt{};
      if (d.style & DS_CENTERMOUSE) {
        GetCursorPos(&pt);
      } else if (owner) {
        RECT o{};
        GetWindowRect(owner, &o);
        pt = {(o.left + o.right) / 2, (o.top + o.bottom) / 2};
      }
      MONITORINFO mi{};
      mi.cbSize = sizeof mi;
      // The mouse or the owner picks the monitor; with neither it is the primary one.
      HMONITOR mon = (d.style & DS_CENTERMOUSE) || owner ? MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST)
                                                          : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
      GetMonitorInfoA(mon, &mi);
      area = mi.rcWork;
      // The centre of the work area is known only after the monitor has been queried.
      if (!(d.style & DS_CENTERMOUSE) && !owner) pt = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
      x = pt.x - width / 2;
      y = pt.y - height / 2;
      // Kept inside the work area.
      if (x + width > area.right) x = area.right - width;
      if (y + height > area.bottom) y = area.bottom - height;
      // Left and top are corrected last, so a dialog larger than the work area keeps its title
      // visible: 1000 wide in 0 to 800 gives -200 and then 0.
      if (x < area.left) x = area.left;
      if (y < area.top) y = area.top;
    } else if (!(d.style & DS_ABSALIGN) && owner) {
      POINT origin{0, 0};
      ClientToScreen(owner, &origin);
      x += origin.x;
      y += origin.y;
    }
  }
  std::string cls = d.cls.present ? (d.cls.isId ? IdName(d.cls.id) : d.cls.name) : WC_DIALOGA;
  HWND dlg = CreateWindowExA(exStyle, cls.c_str(), d.title.c_str(), style, x, y, width, height, owner, menu,
                             instance, nullptr);
  if (!dlg) {
    // The record is not in the map yet, so WM_NCDESTROY could not free the font.
    if (info->ownsFont) DeleteObject(info->font);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> g(g_lock);
    Dialogs()[dlg] = info;
  }
  // Set only after creation, so the dialog procedure does not see the messages sent from within
  // CreateWindowExA. DefDlgProcA must cope with a null procedure and a missing record until then.
  SetWindowLongPtrA(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (d.hasFont) SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(info->font), FALSE);

  for (const kxdlg::ItemDesc& it : d.items) {
    // Known class numbers turn into their class names; others are passed on in the "#number" form.
    std::string itemClass = it.cls.isId ? (kxdlg::AtomClassName(it.cls.id) ? kxdlg::AtomClassName(it.cls.id)
                                                                           : IdName(it.cls.id))
                                        : it.cls.name;
    std::string text = it.text.isId ? IdName(it.text.id) : it.text.name;
    int cx = MulDivRound(it.x, info->baseX, 4), cy = MulDivRound(it.y, info->baseY, 8);
    int cw = MulDivRound(it.cx, info->baseX, 4), ch = MulDivRound(it.cy, info->baseY, 8);
    // The id is widened with its sign, so an item numbered -1 reads back as -1 from GetDlgCtrlID.
    HWND c = CreateWindowExA(it.exStyle | WS_EX_NOPARENTNOTIFY, itemClass.c_str(), text.c_str(),
                             it.style | WS_CHILD, cx, cy, cw, ch, dlg,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(static_cast<int32_t>(it.id))), instance,
                             const_cast<BYTE*>(it.creationData));
    if (!c) {
      // With DS_NOFAILCREATE the dialog goes on without the item. Otherwise the whole dialog is
      // destroyed, and its WM_NCDESTROY removes the record and the font.
      if (d.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      return nullptr;
    }
    if (d.hasFont) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(info->font), FALSE);
    // The first item that reports itself as a default push button supplies the default id; later
    // ones do not replace it.
    if (!info->hasDefId && (DlgCode(c) & DLGC_DEFPUSHBUTTON)) {
      info->hasDefId = true;
      info->defId = static_cast<WORD>(it.id);
    }
  }

  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  // A nonzero answer asks for the focus on the first tab stop. Zero means the procedure has dealt
  // with the focus itself.
  LRESULT setFocus = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dlg)) return nullptr;  // destroyed by its own WM_INITDIALOG
  if (setFocus && first) DlgSetFocus(dlg, first);
  // The focus as WM_INITDIALOG left it is the one activation gives back.
  HWND focus = GetFocus();
  if (focus && IsChild(dlg, focus)) info->savedFocus = focus;
  // A dialog ended within WM_INITDIALOG is not shown, so it does not flash up.
  if ((d.style & WS_VISIBLE) && !info->ended) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  return dlg;
}

// A template from a module's resources.
bool FindTemplate(HINSTANCE instance, LPCSTR name, LPCDLGTEMPLATEA& tmpl, size_t& size) {
  HRSRC r = FindResourceA(instance, name, RT_DIALOG);
  if (!r) return false;
  // The pointer leads into the module's resource data, which stays valid while the module is
  // loaded and needs no freeing.
  tmpl = static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(instance, r)));
  size = SizeofResource(instance, r);
  return tmpl != nullptr;
}

HWND ModalOwner(HWND parent) {
  if (!parent) return nullptr;
  // A child window passed as parent is replaced by its top-level window; disabling only the child
  // would leave the rest of that window usable.
  HWND root = GetAncestor(parent, GA_ROOT);
  return root ? root : parent;
}

INT_PTR RunModal(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, size_t size, HWND parent, DLGPROC proc, LPARAM param) {
  HWND owner = ModalOwner(parent);
  // The owner is disabled before the dialog is made, so WM_INITDIALOG already sees it so.
  bool disable = owner && IsWindowEnabled(owner);
  // An owner that was already disabled is not touched, here or later, so a nested dialog does not
  // enable a window that an outer one holds disabled.
  if (disable) EnableWindow(owner, FALSE);
  HWND dlg = CreateFromTemplate(instance, tmpl, size, owner, proc, param, true);
  // The shared pointer keeps result and ended readable even if the window is destroyed during the
  // loop. No record here means creation failed or WM_INITDIALOG destroyed the dialog.
  auto info = dlg ? InfoOf(dlg) : nullptr;
  if (!info) {
    if (disable) EnableWindow(owner, TRUE);
    return -1;
  }
  // ownerDisabled is set only now, so an EndDialog from WM_INITDIALOG did not enable the owner and
  // the next line has to.
  if (disable && !info->ended) info->ownerDisabled = true;
  else if (disable) EnableWindow(owner, TRUE);  // ended in WM_INITDIALOG
  if (!info->ended) {
    // A modal dialog is shown even without WS_VISIBLE in its template; otherwise the user would
    // face a disabled owner and nothing to answer.
    if (!IsWindowVisible(dlg)) ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
    kxuser::ModalLoop([info] { return info->ended; }, [dlg](MSG& m) { return IsWindow(dlg) && IsDialogMessageA(dlg, &m); },
                      (GetWindowLongA(dlg, GWL_STYLE) & DS_NOIDLEMSG) ? nullptr : owner, MSGF_DIALOGBOX, dlg);
  }
  if (info->ownerDisabled) {  // the loop ended without EndDialog (WM_QUIT or destruction)
    info->ownerDisabled = false;
    EnableWindow(owner, TRUE);
  }
  // A loop that stopped without EndDialog yields 0, while -1 is kept for a dialog that could not
  // be made.
  INT_PTR result = info->ended ? info->result : 0;
  // EndDialog only hides the window; it is destroyed here, once the loop has been left.
  if (IsWindow(dlg)) DestroyWindow(dlg);
  return result;
}

}  // namespace

HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc, LPARAM param) {
  return CreateFromTemplate(instance, tmpl, 0, parent, proc, param, false);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  LPCDLGTEMPLATEA tmpl = nullptr;
  size_t size = 0;
  if (!FindTemplate(instance, name, tmpl, size)) return nullptr;
  return CreateFromTemplate(instance, tmpl, size, parent, proc, param, false);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc, LPARAM param) {
  return RunModal(instance, tmpl, 0, parent, proc, param);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  LPCDLGTEMPLATEA tmpl = nullptr;
  size_t size = 0;
  // Same value as a failed creation in RunModal, so callers need to test for -1 only.
  if (!FindTemplate(instance, name, tmpl, size)) return -1;
  return RunModal(instance, tmpl, size, parent, proc, param);
}

// Does not destroy the window: it records the result, hides the dialog and wakes the loop, and
// RunModal does the rest. A modeless dialog is therefore only hidden.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto info = InfoOf(dialog);
  if (!info) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  info->result = result;
  info->ended = true;
  if (info->ownerDisabled) {  // the owner first, so that activation goes back to it
    // Cleared so that RunModal does not enable the owner a second time after the loop.
    info->ownerDisabled = false;
    EnableWindow(info->owner, TRUE);
  }
  ShowWindow(dialog, SW_HIDE);
  PostMessageA(dialog, WM_NULL, 0, 0);  // the modal loop looks at its state again
  return TRUE;
}

LRESULT DefDlgProcA(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dlg, DWLP_DLGPROC));
  if (proc) {
    // Reset before each call, so a value stored for an earlier message is not returned for this
    // one.
    SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 0);
    INT_PTR handled = proc(dlg, msg, wParam, lParam);
    if (handled) {
      switch (msg) {
        // For these messages the procedure's return value is itself the answer, such as a brush;
        // for the others it only means "handled", and the answer lies in DWLP_MSGRESULT.
        case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: case WM_COMPAREITEM:
        case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON: case WM_INITDIALOG:
          return handled;
        default:
          return IsWindow(dlg) ? GetWindowLongPtrA(dlg, DWLP_MSGRESULT) : 0;
      }
    }
    // The procedure may have destroyed the dialog and still returned 0, so the default handling
    // must not touch it.
    if (!IsWindow(dlg)) return 0;
  }
  // Null while the window is still being created, so the cases below test it.
  auto info = InfoOf(dlg);
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // The question goes to the dialog itself, so its procedure can choose the background brush;
      // if it declines, the WM_CTLCOLORDLG case below answers.
      auto brush = reinterpret_cast<HBRUSH>(SendMessageA(dlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dlg)));
      if (!brush) brush = GetSysColorBrush(COLOR_3DFACE);
      RECT rc{};
      GetClientRect(dlg, &rc);
      FillRect(dc, &rc, brush);
      return TRUE;
    }
    case WM_CTLCOLORDLG:
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    case WM_SETFONT:
      if (info) info->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return info ? reinterpret_cast<LRESULT>(info->font) : 0;
    case DM_GETDEFID:
      // The marker in the high word lets a caller tell a default id from the plain 0 returned when
      // there is none.
      if (info && info->hasDefId) return MAKELONG(info->defId, DC_HASDEFID);
      return 0;
    case DM_SETDEFID:
      if (info) {
        info->hasDefId = true;
        info->defId = static_cast<WORD>(wParam);
        HWND focus = GetFocus();
        // A focused push button keeps the default look even though the default id has changed; the
        // new button shows it once the focus leaves.
        UpdateDefaultButton(dlg, focus && IsChild(dlg, focus) && IsPushButton(focus) ? focus : nullptr);
      }
      return TRUE;
    case DM_REPOSITION:
      return 0;
    case WM_NEXTDLGCTL: {
      HWND target;
      // A nonzero low word means wParam is the control itself. Otherwise wParam is only the
      // direction, with nonzero for backwards.
      if (LOWORD(lParam)) {
        target = reinterpret_cast<HWND>(wParam);
      } else {
        HWND focus = GetFocus();
        // A focus outside the dialog counts as none, so the search starts at the first or last
        // control.
        if (focus && !IsChild(dlg, focus)) focus = nullptr;
        target = GetNextDlgTabItem(dlg, focus, wParam != 0);
      }
      DlgSetFocus(dlg, target);
      return 0;
    }
    // Leaving remembers the focused control, and coming back restores it or falls to the first tab
    // stop.
    case WM_ACTIVATE:
      if (info && LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(dlg, focus)) info->savedFocus = focus;
      } else if (info && LOWORD(wParam) != WA_INACTIVE) {
        HWND f = info->savedFocus && IsWindow(info->savedFocus) ? info->savedFocus : GetNextDlgTabItem(dlg, nullptr, FALSE);
        if (f) DlgSetFocus(dlg, f);
      }
      return 0;
    case WM_SETFOCUS: {
      HWND f = info && info->savedFocus && IsWindow(info->savedFocus) ? info->savedFocus
                                                                      : GetNextDlgTabItem(dlg, nullptr, FALSE);
      if (f) DlgSetFocus(dlg, f);
      return 0;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      // Closing is turned into a Cancel command, and the dialog procedure decides what happens. A
      // disabled Cancel button blocks it.
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_NCDESTROY: {
      // Holds the record beyond the lock, so the font is deleted after the map is released and the
      // record is freed only when its last user lets go.
      std::shared_ptr<DialogInfo> gone;
      {
        std::lock_guard<std::mutex> g(g_lock);
        auto it = Dialogs().find(dlg);
        if (it != Dialogs().end()) {
          gone = it->second;
          Dialogs().erase(it);
        }
      }
      if (gone && gone->ownsFont) DeleteObject(gone->font);
      return DefWindowProcA(dlg, msg, wParam, lParam);
    }
    default:
      return DefWindowProcA(dlg, msg, wParam, lParam);
  }
}

BOOL IsDialogMessageA(HWND dlg, LPMSG msg) {
  // FALSE is returned only here, for messages that do not belong to the dialog. After TRUE the
  // message has been handled or dispatched, and the caller must not dispatch it again.
  if (!dlg || !msg || !msg->hwnd || (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd))) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN: {
      LRESULT code = DlgCode(msg->hwnd, msg);
      // The control claims the key: leaving the switch leads to the normal translate and dispatch
      // at the end.
      if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) break;
      switch (msg->wParam) {
        case VK_TAB:
          // Leaves only the inner switch; the break after it then sends the key on to the control.
          if (code & DLGC_WANTTAB) break;
          SendMessageA(dlg, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
          return TRUE;
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          HWND focus = GetFocus();
          if (!focus || !IsChild(dlg, focus)) break;
          HWND next = GetNextDlgGroupItem(dlg, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
          // GetNextDlgGroupItem returns the same control when the group has no other usable one;
          // the key is still swallowed.
          if (next && next != focus) {
            DlgSetFocus(dlg, next);
            // Moving onto an automatic radio button checks it, as a click would.
            if (DlgCode(next) & DLGC_RADIOBUTTON) SendMessageA(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND focus = GetFocus();
          int id;
          // A focused, enabled push button beats the default button.
          if (focus && IsChild(dlg, focus) && IsPushButton(focus) && IsWindowEnabled(focus)) {
            id = GetDlgCtrlID(focus);
          } else {
            LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0);
            // Without a default id the message returns 0, the marker is missing and IDOK is sent.
            id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
          }
          SendCommand(dlg, id);
          return TRUE;
        }
        case VK_ESCAPE:
          SendCommand(dlg, IDCANCEL);
          return TRUE;
        default:
          break;
      }
      break;
    }
    case WM_CHAR: {
      LRESULT code = DlgCode(msg->hwnd, msg);
      if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) break;
      if (msg->wParam == '\t' && (code & DLGC_WANTTAB)) break;
      // These characters belong to keys handled under WM_KEYDOWN; swallowing them avoids a beep
      // for an unknown mnemonic.
      if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27) return TRUE;
      // When the control does not want characters, a letter works as a mnemonic without Alt.
      if (!DoMnemonic(dlg, static_cast<char>(msg->wParam))) MessageBeep(0);
      return TRUE;
    }
    case WM_SYSCHAR:
      // An unmatched Alt key is dispatched without a beep, so the window's own handling, such as a
      // menu, still gets it.
      if (DoMnemonic(dlg, static_cast<char>(msg->wParam))) return TRUE;
      break;
    default:
      break;
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

HWND GetDlgItem(HWND dlg, int id) {
  // Looks at direct children only; if ids repeat, the first in z-order wins.
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetDlgCtrlID(c) == id) return c;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

int GetDlgCtrlID(HWND control) { return static_cast<int>(GetWindowLongPtrA(control, GWLP_ID)); }

BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dlg, int id, LPSTR text, int size) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) {
    // The buffer is emptied if the control is missing, so callers do not read stale text.
    if (text && size > 0) text[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, text, size));
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
  // The same bits print differently: 4294967295 is written as -1 when signed.
  std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemTextA(dlg, id, s.c_str());
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned) {
  // Stays FALSE on each early return, so a caller can tell a failed conversion from a real 0.
  if (translated) *translated = FALSE;
  HWND c = GetDlgItem(dlg, id);
  if (!c) return 0;
  std::string s = TextOf(c);
  size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (isSigned && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  // A digit must follow the sign directly, so "-" and "- 5" fail.
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return 0;
  unsigned long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + static_cast<unsigned>(s[i] - '0');
    // Tested after each digit, so v stays far below the 64-bit limit however long the text is.
    if (v > 0xFFFFFFFFull) return 0;
  }
  // Trailing spaces are accepted, anything else is not: "12 " gives 12 and "12a" fails.
  if (s.find_first_not_of(' ', i) != std::string::npos) return 0;
  if (isSigned) {
    // The negative side reaches one further: -2147483648 passes, 2147483648 does not.
    if ((!negative && v > 0x7FFFFFFFull) || (negative && v > 0x80000000ull)) return 0;
    if (translated) *translated = TRUE;
    // Negative values come back as their unsigned bits, so -5 is 4294967291 until the caller casts
    // it to int.
    return static_cast<UINT>(negative ? -static_cast<long long>(v) : static_cast<long long>(v));
  }
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  SendMessageA(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  return c ? static_cast<UINT>(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

// Ids without a control are skipped, and a checkId outside the range clears the whole range. FALSE
// means no id in it had a control.
BOOL CheckRadioButton(HWND dlg, int firstId, int lastId, int checkId) {
  bool any = false;
  for (int id = firstId; id <= lastId; ++id) {
    HWND c = GetDlgItem(dlg, id);
    if (!c) continue;
    any = true;
    SendMessageA(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return any ? TRUE : FALSE;
}

LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessageA(c, msg, wParam, lParam) : 0;
}

HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous) {
  std::vector<HWND> all;
  CollectControls(dlg, all);
  if (all.empty()) return nullptr;
  const size_t n = all.size();
  size_t at = n;  // position of the control; none: start before the first (or after the last)
  for (size_t i = 0; i < n; ++i)
    if (all[i] == control) at = i;
  for (size_t k = 1; k <= n; ++k) {
    // With four controls and the start at 1, forward visits 2, 3, 0, 1 and backward 0, 3, 2, 1.
    // Adding n keeps the unsigned difference from going below zero.
    size_t i = at == n ? (previous ? n - k : k - 1) : (previous ? (at + n - k) % n : (at + k) % n);
    HWND c = all[i];
    if ((GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) && Usable(c)) return c;
  }
  // Nothing can take the focus, so the caller gets its own control back, or null if it gave none.
  return control;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous) {
  std::vector<HWND> all;
  CollectControls(dlg, all);
  auto pos = std::find(all.begin(), all.end(), control);
  if (pos == all.end()) return control ? control : (all.empty() ? nullptr : all.front());
  size_t at = static_cast<size_t>(pos - all.begin());
  auto startsGroup = [&](size_t i) { return (GetWindowLongA(all[i], GWL_STYLE) & WS_GROUP) != 0; };
  // A group runs from the nearest control with WS_GROUP, at or before this one, up to the next
  // that has it; the ends of the list also bound it.
  size_t first = at;
  while (first > 0 && !startsGroup(first)) --first;
  size_t last = at + 1;
  while (last < all.size() && !startsGroup(last)) ++last;  // one past the group's end
  const size_t size = last - first;
  for (size_t k = 1; k < size; ++k) {
    // Wraps within the group: for indices 4 to 6 and a start at 5, forward tries 6, 4 and backward
    // 4, 6. The control itself is not tried and is returned if no other is usable.
    size_t i = first + (previous ? (at - first + size - k) % size : (at - first + k) % size);
    if (Usable(all[i])) return all[i];
  }
  return control;
}

LONG GetDialogBaseUnits() {
  static int bx = 0, by = 0;
  static std::once_flag once;
  // Measured once with the default GUI font and then reused. A dialog with another font has its
  // own units, which MapDialogRect uses.
  std::call_once(once, [] { BaseUnits(nullptr, bx, by); });
  return MAKELONG(static_cast<WORD>(bx), static_cast<WORD>(by));
}

BOOL MapDialogRect(HWND dlg, LPRECT rect) {
  auto info = InfoOf(dlg);
  if (!info || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // With base units of 6 by 13, a left of 4 becomes 6 pixels and a top of 8 becomes 13.
  rect->left = MulDivRound(rect->left, info->baseX, 4);
  rect->right = MulDivRound(rect->right, info->baseX, 4);
  rect->top = MulDivRound(rect->top, info->baseY, 8);
  rect->bottom = MulDivRound(rect->bottom, info->baseY, 8);
  return TRUE;
}
