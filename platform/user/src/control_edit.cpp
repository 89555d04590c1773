// The "Edit" class: single-line and multi-line text fields with selection, caret,
// horizontal and vertical scrolling, text limit, ES_NUMBER, ES_READONLY, ES_PASSWORD,
// ES_UPPERCASE/LOWERCASE, one level of undo and the clipboard; EN_* notifications.
// Multi-line text keeps "\r\n" line ends, as on Windows; lines wrap at words unless the
// field scrolls horizontally.
#include "control_internal.h"

#include <QClipboard>
#include <QGuiApplication>

#include <win32/codepage.h>

#include <algorithm>
#include <cctype>
#include <climits>

namespace kxctl {
namespace {

constexpr int kMargin = 2;  // pixels between the client edge and the text, left and right
constexpr size_t kDefaultLimit = 0x7FFFFFFE;

struct Line {
  size_t start;  // first character
  size_t length;  // characters shown (without the line end)
};

struct EditState : ControlState {
  std::string text;
  size_t anchor = 0;  // selection: from anchor to caret
  size_t caret = 0;
  size_t limit = 30000;
  bool modified = false;
  bool focused = false;
  bool selecting = false;  // mouse drag in progress
  char passwordChar = 0;
  int leftMargin = kMargin;
  int rightMargin = kMargin;
  int xOffset = 0;  // horizontal scroll in pixels
  int firstLine = 0;  // multi-line: first visible line
  // One level of undo: the text and selection before the last change.
  bool canUndo = false;
  std::string undoText;
  size_t undoAnchor = 0, undoCaret = 0;
  std::vector<Line> lines;
  HDC measure = nullptr;  // memory DC with the font selected, for measuring
  ~EditState() override {
    if (measure) DeleteDC(measure);
  }
};

bool Multi(HWND hwnd) { return (Style(hwnd) & ES_MULTILINE) != 0; }
bool ReadOnly(HWND hwnd) { return (Style(hwnd) & ES_READONLY) != 0; }

size_t SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

HDC MeasureDc(EditState& s) {
  if (!s.measure) s.measure = CreateCompatibleDC(nullptr);
  SelectObject(s.measure, FontOf(s));
  return s.measure;
}

// The characters as shown (password characters in place of the text).
std::string Shown(const EditState& s, size_t start, size_t length) {
  if (s.passwordChar) return std::string(length, s.passwordChar);
  return s.text.substr(start, length);
}

int TextWidth(EditState& s, size_t start, size_t length) {
  if (length == 0) return 0;
  const std::string t = Shown(s, start, length);
  SIZE sz{};
  HDC dc = MeasureDc(s);
  // Tabs expand to eight average characters.
  if (t.find('\t') == std::string::npos) {
    GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &sz);
    return sz.cx;
  }
  TEXTMETRICA tm{};
  GetTextMetrics(dc, &tm);
  const int tab = 8 * tm.tmAveCharWidth;
  int x = 0;
  size_t from = 0;
  for (size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == '\t') {
      if (i > from) {
        GetTextExtentPoint32(dc, t.c_str() + from, static_cast<int>(i - from), &sz);
        x += sz.cx;
      }
      if (i < t.size()) x = tab > 0 ? (x / tab + 1) * tab : x;
      from = i + 1;
    }
  }
  return x;
}

int LineHeight(EditState& s) {
  TEXTMETRICA tm{};
  GetTextMetrics(MeasureDc(s), &tm);
  return std::max<int>(1, tm.tmHeight);
}

RECT FormatRect(HWND hwnd, EditState& s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  rc.left += s.leftMargin;
  rc.right -= s.rightMargin;
  if (!Multi(hwnd)) {
    // A single line is centred vertically when the field is taller than the line.
    const int h = LineHeight(s);
    const int extra = Height(rc) - h;
    if (extra > 0) rc.top += extra / 2;
    rc.bottom = rc.top + h;
  }
  return rc;
}

bool Wraps(HWND hwnd) {
  const LONG style = Style(hwnd);
  return (style & ES_MULTILINE) && !(style & (ES_AUTOHSCROLL | WS_HSCROLL));
}

void Layout(HWND hwnd, EditState& s) {
  s.lines.clear();
  if (!Multi(hwnd)) {
    s.lines.push_back({0, s.text.size()});
    return;
  }
  const bool wrap = Wraps(hwnd);
  const int width = Width(FormatRect(hwnd, s));
  size_t pos = 0;
  const size_t n = s.text.size();
  while (true) {
    size_t end = s.text.find("\r\n", pos);
    if (end == std::string::npos) end = n;
    // Wrap the hard line [pos, end) into visual lines.
    size_t start = pos;
    while (wrap && end > start && TextWidth(s, start, end - start) > width) {
      // The longest prefix that fits, broken after the last blank when there is one.
      size_t fit = start + 1;
      while (fit < end && TextWidth(s, start, fit + 1 - start) <= width) ++fit;
      size_t brk = fit;
      for (size_t i = fit; i > start; --i) {
        if (s.text[i - 1] == ' ') {
          brk = i;
          break;
        }
      }
      s.lines.push_back({start, brk - start});
      start = brk;
    }
    s.lines.push_back({start, end - start});
    if (end >= n) break;
    pos = end + 2;
  }
}

int LineOf(const EditState& s, size_t index) {
  int found = 0;
  for (size_t i = 0; i < s.lines.size(); ++i) {
    if (s.lines[i].start <= index) found = static_cast<int>(i);
    else break;
  }
  return found;
}

int VisibleLines(HWND hwnd, EditState& s) {
  RECT rc = FormatRect(hwnd, s);
  return std::max(1, Height(rc) / LineHeight(s));
}

// Client position of the caret before character `index`.
POINT PosOf(HWND hwnd, EditState& s, size_t index) {
  RECT fr = FormatRect(hwnd, s);
  const int line = LineOf(s, index);
  const Line& l = s.lines[static_cast<size_t>(line)];
  const size_t col = std::min(index - l.start, l.length);
  int x = fr.left - s.xOffset + TextWidth(s, l.start, col);
  const LONG style = Style(hwnd);
  const int lineWidth = TextWidth(s, l.start, l.length);
  if (style & ES_RIGHT) x += Width(fr) - lineWidth;
  else if (style & ES_CENTER) x += (Width(fr) - lineWidth) / 2;
  const int y = fr.top + (line - s.firstLine) * LineHeight(s);
  return POINT{x, y};
}

size_t IndexAt(HWND hwnd, EditState& s, int x, int y) {
  RECT fr = FormatRect(hwnd, s);
  int line = Multi(hwnd) ? s.firstLine + (y - fr.top) / LineHeight(s) : 0;
  if (y < fr.top && Multi(hwnd)) line = s.firstLine - 1;
  line = std::clamp(line, 0, static_cast<int>(s.lines.size()) - 1);
  const Line& l = s.lines[static_cast<size_t>(line)];
  const POINT origin = PosOf(hwnd, s, l.start);
  const int rel = x - origin.x;
  size_t best = 0;
  int prev = 0;
  for (size_t c = 1; c <= l.length; ++c) {
    const int w = TextWidth(s, l.start, c);
    if (rel < (prev + w) / 2) break;
    best = c;
    prev = w;
  }
  return l.start + best;
}

void UpdateScrollBar(HWND hwnd, EditState& s) {
  if (!Multi(hwnd) || !(Style(hwnd) & WS_VSCROLL)) return;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = static_cast<int>(s.lines.size()) - 1;
  si.nPage = static_cast<UINT>(VisibleLines(hwnd, s));
  si.nPos = s.firstLine;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void PlaceCaret(HWND hwnd, EditState& s) {
  if (!s.focused) return;
  const POINT p = PosOf(hwnd, s, s.caret);
  SetCaretPos(p.x, p.y);
}

// Scrolls so that the caret is visible.
void ScrollToCaret(HWND hwnd, EditState& s) {
  const LONG style = Style(hwnd);
  RECT fr = FormatRect(hwnd, s);
  if (!Multi(hwnd) || (style & (ES_AUTOHSCROLL | WS_HSCROLL))) {
    const int line = LineOf(s, s.caret);
    const Line& l = s.lines[static_cast<size_t>(line)];
    const int cx = TextWidth(s, l.start, s.caret - l.start);
    const int w = Width(fr);
    int off = s.xOffset;
    if (cx - off > w - 1) off = cx - w + 1 + w / 4;
    if (cx - off < 0) off = std::max(0, cx - w / 4);
    if (off != s.xOffset) {
      s.xOffset = off;
      if (Multi(hwnd)) NotifyCommand(hwnd, EN_HSCROLL);
    }
  }
  if (Multi(hwnd)) {
    const int line = LineOf(s, s.caret);
    const int vis = VisibleLines(hwnd, s);
    int first = s.firstLine;
    if (line < first) first = line;
    if (line >= first + vis) first = line - vis + 1;
    if (first != s.firstLine) {
      s.firstLine = first;
      NotifyCommand(hwnd, EN_VSCROLL);
    }
    UpdateScrollBar(hwnd, s);
  }
  PlaceCaret(hwnd, s);
}

void Changed(HWND hwnd, EditState& s, bool notify) {
  Layout(hwnd, s);
  ScrollToCaret(hwnd, s);
  if (notify) NotifyCommand(hwnd, EN_UPDATE);
  Redraw(hwnd, TRUE);
  if (notify) NotifyCommand(hwnd, EN_CHANGE);
}

void SaveUndo(EditState& s) {
  s.canUndo = true;
  s.undoText = s.text;
  s.undoAnchor = s.anchor;
  s.undoCaret = s.caret;
}

// Replaces the selection with `insert` within the text limit; answers false when the
// limit cut it (EN_MAXTEXT has been sent).
bool ReplaceSelection(HWND hwnd, EditState& s, std::string insert, bool undoable, bool notify) {
  const size_t a = SelStart(s), b = SelEnd(s);
  const size_t kept = s.text.size() - (b - a);
  bool cut = false;
  if (kept + insert.size() > s.limit) {
    const size_t room = s.limit > kept ? s.limit - kept : 0;
    insert.resize(room);
    cut = true;
  }
  // Without horizontal scrolling a single line takes only what fits.
  if (!Multi(hwnd) && !(Style(hwnd) & ES_AUTOHSCROLL) && !insert.empty()) {
    const int room = Width(FormatRect(hwnd, s));
    std::string trial = s.text.substr(0, a) + insert + s.text.substr(b);
    std::string saved;
    saved.swap(s.text);
    s.text = trial;
    while (!insert.empty() && TextWidth(s, 0, s.text.size()) > room) {
      insert.pop_back();
      s.text = saved.substr(0, a) + insert + saved.substr(b);
      cut = true;
    }
    s.text.swap(saved);
  }
  if (cut) NotifyCommand(hwnd, EN_MAXTEXT);
  if (insert.empty() && a == b) return !cut;
  if (undoable) SaveUndo(s);
  s.text.replace(a, b - a, insert);
  s.anchor = s.caret = a + insert.size();
  s.modified = true;
  Changed(hwnd, s, notify);
  return !cut;
}

void SetSelection(HWND hwnd, EditState& s, size_t anchor, size_t caret) {
  anchor = std::min(anchor, s.text.size());
  caret = std::min(caret, s.text.size());
  // Never inside a line end.
  auto fix = [&](size_t i) {
    if (i > 0 && i < s.text.size() && s.text[i - 1] == '\r' && s.text[i] == '\n') return i - 1;
    return i;
  };
  anchor = fix(anchor);
  caret = fix(caret);
  if (anchor == s.anchor && caret == s.caret) return;
  s.anchor = anchor;
  s.caret = caret;
  ScrollToCaret(hwnd, s);
  Redraw(hwnd, FALSE);
}

std::string Latin9FromClipboard() {
  if (!QGuiApplication::instance()) return std::string();
  const QString t = QGuiApplication::clipboard()->text();
  std::string out;
  for (QChar c : t) {
    const int b = KxUnicodeToLatin9(c.unicode());
    if (b >= 0) out.push_back(static_cast<char>(b));
  }
  return out;
}

void CopyToClipboard(const std::string& text) {
  if (!QGuiApplication::instance()) return;
  QString q;
  for (char c : text) q.append(QChar(static_cast<char32_t>(KxLatin9ToUnicode(static_cast<unsigned char>(c)))));
  QGuiApplication::clipboard()->setText(q);
}

void Paint(HWND hwnd, HDC dc, EditState& s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const bool grey = ReadOnly(hwnd) || !IsWindowEnabled(hwnd);
  HBRUSH back = ControlColor(hwnd, dc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  const COLORREF textColor = IsWindowEnabled(hwnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  const COLORREF backColor = GetBkColor(dc);
  FillRect(dc, &rc, back);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  RECT fr = FormatRect(hwnd, s);
  RECT clip = rc;
  clip.left = fr.left;
  clip.right = fr.right;
  SaveDC(dc);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  const int lh = LineHeight(s);
  const bool showSel = s.focused || (Style(hwnd) & ES_NOHIDESEL);
  const size_t a = SelStart(s), b = SelEnd(s);
  SetBkMode(dc, OPAQUE);
  for (int i = Multi(hwnd) ? s.firstLine : 0; i < static_cast<int>(s.lines.size()); ++i) {
    const Line& l = s.lines[static_cast<size_t>(i)];
    const POINT p = PosOf(hwnd, s, l.start);
    if (p.y >= rc.bottom) break;
    // Three runs: before, inside and after the selection.
    const size_t end = l.start + l.length;
    size_t cuts[4] = {l.start, end, end, end};
    if (showSel && a != b) {
      cuts[1] = std::clamp(a, l.start, l.start + l.length);
      cuts[2] = std::clamp(b, l.start, l.start + l.length);
    }
    for (int run = 0; run < 3; ++run) {
      const size_t from = cuts[run], to = cuts[run + 1];
      if (to <= from) continue;
      const bool sel = run == 1;
      SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
      SetBkColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHT) : backColor);
      const int x = p.x + TextWidth(s, l.start, from - l.start);
      const std::string t = Shown(s, from, to - from);
      if (t.find('\t') == std::string::npos) {
        TextOut(dc, x, p.y, t.c_str(), static_cast<int>(t.size()));
      } else {
        // Tab runs: one piece at a time at the expanded positions.
        for (size_t k = from; k < to; ++k) {
          const int xk = p.x + TextWidth(s, l.start, k - l.start);
          if (s.text[k] == '\t') {
            if (sel) {
              RECT tr{xk, p.y, p.x + TextWidth(s, l.start, k + 1 - l.start), p.y + lh};
              FillColor(dc, tr, GetSysColor(COLOR_HIGHLIGHT));
            }
            continue;
          }
          const std::string c = Shown(s, k, 1);
          TextOut(dc, xk, p.y, c.c_str(), 1);
        }
      }
    }
  }
  RestoreDC(dc, -1);
  SelectObject(dc, oldFont);
}

void MoveCaret(HWND hwnd, EditState& s, size_t to, bool extend) {
  SetSelection(hwnd, s, extend ? s.anchor : to, to);
}

size_t WordLeft(const EditState& s, size_t i) {
  while (i > 0 && std::isspace(static_cast<unsigned char>(s.text[i - 1]))) --i;
  while (i > 0 && !std::isspace(static_cast<unsigned char>(s.text[i - 1]))) --i;
  return i;
}
size_t WordRight(const EditState& s, size_t i) {
  const size_t n = s.text.size();
  while (i < n && !std::isspace(static_cast<unsigned char>(s.text[i]))) ++i;
  while (i < n && std::isspace(static_cast<unsigned char>(s.text[i]))) ++i;
  return i;
}

void KeyDown(HWND hwnd, EditState& s, WPARAM vk) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const int line = LineOf(s, s.caret);
  const Line& l = s.lines[static_cast<size_t>(line)];
  switch (vk) {
    case VK_LEFT:
      if (!shift && s.anchor != s.caret) {
        MoveCaret(hwnd, s, SelStart(s), false);
      } else if (ctrl) {
        MoveCaret(hwnd, s, WordLeft(s, s.caret), shift);
      } else if (s.caret > 0) {
        const size_t step = (s.caret >= 2 && s.text.compare(s.caret - 2, 2, "\r\n") == 0) ? 2 : 1;
        MoveCaret(hwnd, s, s.caret - step, shift);
      }
      break;
    case VK_RIGHT:
      if (!shift && s.anchor != s.caret) {
        MoveCaret(hwnd, s, SelEnd(s), false);
      } else if (ctrl) {
        MoveCaret(hwnd, s, WordRight(s, s.caret), shift);
      } else if (s.caret < s.text.size()) {
        const size_t step = s.text.compare(s.caret, 2, "\r\n") == 0 ? 2 : 1;
        MoveCaret(hwnd, s, s.caret + step, shift);
      }
      break;
    case VK_HOME:
      MoveCaret(hwnd, s, ctrl ? 0 : l.start, shift);
      break;
    case VK_END:
      MoveCaret(hwnd, s, ctrl ? s.text.size() : l.start + l.length, shift);
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (!Multi(hwnd)) {
        // A single line: up and down act as left and right.
        if (vk == VK_UP) KeyDown(hwnd, s, VK_LEFT);
        if (vk == VK_DOWN) KeyDown(hwnd, s, VK_RIGHT);
        break;
      }
      const int page = VisibleLines(hwnd, s);
      int target = line + (vk == VK_UP ? -1 : vk == VK_DOWN ? 1 : vk == VK_PRIOR ? -page : page);
      target = std::clamp(target, 0, static_cast<int>(s.lines.size()) - 1);
      const POINT p = PosOf(hwnd, s, s.caret);
      const POINT t = PosOf(hwnd, s, s.lines[static_cast<size_t>(target)].start);
      MoveCaret(hwnd, s, IndexAt(hwnd, s, p.x, t.y), shift);
      break;
    }
    case VK_DELETE:
      if (ReadOnly(hwnd)) break;
      if (shift) {
        SendMessageA(hwnd, WM_CUT, 0, 0);
      } else if (s.anchor == s.caret) {
        if (s.caret < s.text.size()) {
          const size_t step = s.text.compare(s.caret, 2, "\r\n") == 0 ? 2 : 1;
          s.anchor = s.caret + step;
          ReplaceSelection(hwnd, s, std::string(), true, true);
        }
      } else {
        ReplaceSelection(hwnd, s, std::string(), true, true);
      }
      break;
    case VK_INSERT:
      if (ctrl) SendMessageA(hwnd, WM_COPY, 0, 0);
      else if (shift) SendMessageA(hwnd, WM_PASTE, 0, 0);
      break;
    default:
      break;
  }
}

void Char(HWND hwnd, EditState& s, WPARAM ch) {
  const LONG style = Style(hwnd);
  switch (ch) {
    case 3:  // Ctrl+C
      SendMessageA(hwnd, WM_COPY, 0, 0);
      return;
    case 22:  // Ctrl+V
      SendMessageA(hwnd, WM_PASTE, 0, 0);
      return;
    case 24:  // Ctrl+X
      SendMessageA(hwnd, WM_CUT, 0, 0);
      return;
    case 26:  // Ctrl+Z
      SendMessageA(hwnd, WM_UNDO, 0, 0);
      return;
    case 1:  // Ctrl+A
      SetSelection(hwnd, s, 0, s.text.size());
      return;
    default:
      break;
  }
  if (ReadOnly(hwnd)) {
    MessageBeep(0);
    return;
  }
  if (ch == VK_BACK) {
    if (s.anchor == s.caret) {
      if (s.caret == 0) return;
      const size_t step = (s.caret >= 2 && s.text.compare(s.caret - 2, 2, "\r\n") == 0) ? 2 : 1;
      s.anchor = s.caret - step;
    }
    ReplaceSelection(hwnd, s, std::string(), true, true);
    return;
  }
  if (ch == '\r' || ch == '\n') {
    if (Multi(hwnd)) ReplaceSelection(hwnd, s, "\r\n", true, true);
    return;
  }
  if (ch == '\t' && !Multi(hwnd)) return;
  if (ch < 0x20 && ch != '\t') return;
  char c = static_cast<char>(ch & 0xFF);
  if (style & ES_NUMBER) {
    if (c < '0' || c > '9') {
      MessageBeep(0);
      return;
    }
  }
  if (style & ES_UPPERCASE) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (style & ES_LOWERCASE) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ReplaceSelection(hwnd, s, std::string(1, c), true, true);
}

void SetText(HWND hwnd, EditState& s, const char* text) {
  s.text = text ? text : "";
  if (!Multi(hwnd)) {
    // A single line shows no line ends: keep the text up to the first one.
    const size_t cr = s.text.find_first_of("\r\n");
    if (cr != std::string::npos) s.text.resize(cr);
  }
  s.anchor = s.caret = 0;
  s.xOffset = 0;
  s.firstLine = 0;
  s.modified = false;
  s.canUndo = false;
  // A single-line field reports the change; a multi-line one does not.
  Changed(hwnd, s, !Multi(hwnd));
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCDESTROY) {
    FreeState(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  EditState& s = *EnsureState<EditState>(hwnd);
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      if (Multi(hwnd)) s.limit = kDefaultLimit;
      if (cs && (cs->style & ES_PASSWORD) && !(cs->style & ES_MULTILINE)) s.passwordChar = '*';
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s.text = cs->lpszName;
      if (!Multi(hwnd)) {
        const size_t cr = s.text.find_first_of("\r\n");
        if (cr != std::string::npos) s.text.resize(cr);
      }
      DefWindowProcA(hwnd, msg, wp, lp);
      return TRUE;
    }
    case WM_CREATE:
      Layout(hwnd, s);
      UpdateScrollBar(hwnd, s);
      return 0;
    case WM_SIZE:
      Layout(hwnd, s);
      ScrollToCaret(hwnd, s);
      Redraw(hwnd);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Multi(hwnd)) {
        code |= DLGC_WANTALLKEYS;
        const MSG* m = reinterpret_cast<const MSG*>(lp);
        if (m && (m->message == WM_KEYDOWN || m->message == WM_CHAR)) {
          const WPARAM k = m->wParam;
          if (k == VK_ESCAPE || k == VK_TAB || (k == VK_RETURN && !(Style(hwnd) & ES_WANTRETURN))) {
            code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
          }
        }
      }
      return code;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintClient(hwnd, [&](HDC dc) {
        if (s.focused) HideCaret(hwnd);
        Paint(hwnd, dc, s);
        if (s.focused) ShowCaret(hwnd);
      });
    case WM_SETFONT:
      s.font = reinterpret_cast<HFONT>(wp);
      Layout(hwnd, s);
      if (s.focused) {
        DestroyCaret();
        CreateCaret(hwnd, nullptr, 1, LineHeight(s));
        ShowCaret(hwnd);
      }
      ScrollToCaret(hwnd, s);
      if (LOWORD(lp)) Redraw(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s.font);
    case WM_SETTEXT:
      DefWindowProcA(hwnd, msg, wp, lp);
      SetText(hwnd, s, reinterpret_cast<LPCSTR>(lp));
      return TRUE;
    case WM_GETTEXT: {
      if (wp == 0 || !lp) return 0;
      const size_t n = std::min(s.text.size(), static_cast<size_t>(wp) - 1);
      std::memcpy(reinterpret_cast<char*>(lp), s.text.data(), n);
      reinterpret_cast<char*>(lp)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s.text.size());
    case WM_SETFOCUS:
      s.focused = true;
      CreateCaret(hwnd, nullptr, 1, LineHeight(s));
      PlaceCaret(hwnd, s);
      ShowCaret(hwnd);
      Redraw(hwnd, FALSE);
      NotifyCommand(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s.focused = false;
      s.selecting = false;
      DestroyCaret();
      Redraw(hwnd, FALSE);
      NotifyCommand(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_CHAR:
      Char(hwnd, s, wp);
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, s, wp);
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const size_t i = IndexAt(hwnd, s, XOf(lp), YOf(lp));
      const bool extend = (wp & MK_SHIFT) != 0;
      SetSelection(hwnd, s, extend ? s.anchor : i, i);
      s.selecting = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      // A double click selects the word under the mouse.
      const size_t i = IndexAt(hwnd, s, XOf(lp), YOf(lp));
      size_t a = i, b = i;
      while (a > 0 && !std::isspace(static_cast<unsigned char>(s.text[a - 1]))) --a;
      while (b < s.text.size() && !std::isspace(static_cast<unsigned char>(s.text[b]))) ++b;
      SetSelection(hwnd, s, a, b);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s.selecting && GetCapture() == hwnd) {
        SetSelection(hwnd, s, s.anchor, IndexAt(hwnd, s, XOf(lp), YOf(lp)));
      }
      return 0;
    case WM_LBUTTONUP:
      if (s.selecting) {
        s.selecting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      s.selecting = false;
      return 0;
    case WM_VSCROLL: {
      if (!Multi(hwnd)) return 0;
      const int vis = VisibleLines(hwnd, s);
      int first = s.firstLine;
      switch (LOWORD(wp)) {
        case SB_LINEUP: first -= 1; break;
        case SB_LINEDOWN: first += 1; break;
        case SB_PAGEUP: first -= vis; break;
        case SB_PAGEDOWN: first += vis; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: first = HIWORD(wp); break;
        case SB_TOP: first = 0; break;
        case SB_BOTTOM: first = static_cast<int>(s.lines.size()); break;
        default: break;
      }
      first = std::clamp(first, 0, std::max(0, static_cast<int>(s.lines.size()) - vis));
      if (first != s.firstLine) {
        s.firstLine = first;
        UpdateScrollBar(hwnd, s);
        PlaceCaret(hwnd, s);
        Redraw(hwnd);
        NotifyCommand(hwnd, EN_VSCROLL);
      }
      return 0;
    }
    case EM_GETSEL: {
      const DWORD a = static_cast<DWORD>(SelStart(s)), b = static_cast<DWORD>(SelEnd(s));
      if (wp) *reinterpret_cast<DWORD*>(wp) = a;
      if (lp) *reinterpret_cast<DWORD*>(lp) = b;
      if (a > 0xFFFF || b > 0xFFFF) return -1;
      return MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b));
    }
    case EM_SETSEL: {
      const long long start = static_cast<int>(static_cast<DWORD>(wp));
      const long long end = static_cast<int>(static_cast<DWORD>(lp));
      if (start == -1) {
        SetSelection(hwnd, s, s.caret, s.caret);  // removes the selection
        return 0;
      }
      const size_t n = s.text.size();
      size_t a = start < 0 ? n : static_cast<size_t>(start);
      size_t b = end < 0 ? n : static_cast<size_t>(end);
      SetSelection(hwnd, s, std::min(a, n), std::min(b, n));
      return 0;
    }
    case EM_REPLACESEL:
      ReplaceSelection(hwnd, s, lp ? reinterpret_cast<LPCSTR>(lp) : "", wp != 0, true);
      return 0;
    case EM_LIMITTEXT:
      s.limit = wp == 0 ? kDefaultLimit : static_cast<size_t>(wp);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s.limit);
    case EM_GETMODIFY:
      return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      s.modified = wp != 0;
      return 0;
    case EM_CANUNDO:
      return s.canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO: {
      if (!s.canUndo) return FALSE;
      // Undo is its own redo: swap the two states.
      std::swap(s.text, s.undoText);
      std::swap(s.anchor, s.undoAnchor);
      std::swap(s.caret, s.undoCaret);
      s.modified = true;
      Changed(hwnd, s, true);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      s.canUndo = false;
      s.undoText.clear();
      return 0;
    case EM_SETREADONLY: {
      const LONG style = Style(hwnd);
      SetWindowLongPtrA(hwnd, GWL_STYLE, wp ? (style | ES_READONLY) : (style & ~ES_READONLY));
      Redraw(hwnd);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      if (Multi(hwnd)) return 0;
      s.passwordChar = static_cast<char>(wp);
      {
        const LONG style = Style(hwnd);
        SetWindowLongPtrA(hwnd, GWL_STYLE, wp ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
      }
      Layout(hwnd, s);
      Redraw(hwnd);
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(s.passwordChar);
    case EM_GETLINECOUNT:
      return Multi(hwnd) ? static_cast<LRESULT>(s.lines.size()) : 1;
    case EM_GETFIRSTVISIBLELINE:
      return Multi(hwnd) ? s.firstLine : 0;
    case EM_LINEINDEX: {
      int line = static_cast<int>(wp);
      if (line == -1) line = LineOf(s, s.caret);
      if (line < 0 || line >= static_cast<int>(s.lines.size())) return -1;
      return static_cast<LRESULT>(s.lines[static_cast<size_t>(line)].start);
    }
    case EM_LINEFROMCHAR: {
      const long long i = static_cast<int>(wp);
      return LineOf(s, i < 0 ? SelStart(s) : std::min(static_cast<size_t>(i), s.text.size()));
    }
    case EM_LINELENGTH: {
      const long long i = static_cast<int>(wp);
      if (i < 0) {
        // The unselected characters of the lines holding the selection.
        const int la = LineOf(s, SelStart(s)), lb = LineOf(s, SelEnd(s));
        const Line& first = s.lines[static_cast<size_t>(la)];
        const Line& last = s.lines[static_cast<size_t>(lb)];
        return static_cast<LRESULT>((SelStart(s) - first.start) + (last.start + last.length - SelEnd(s)));
      }
      const int line = LineOf(s, std::min(static_cast<size_t>(i), s.text.size()));
      return static_cast<LRESULT>(s.lines[static_cast<size_t>(line)].length);
    }
    case EM_GETLINE: {
      const int line = Multi(hwnd) ? static_cast<int>(wp) : 0;
      if (!lp || line < 0 || line >= static_cast<int>(s.lines.size())) return 0;
      const WORD max = *reinterpret_cast<WORD*>(lp);
      const Line& l = s.lines[static_cast<size_t>(line)];
      const size_t n = std::min<size_t>(l.length, max);
      std::memcpy(reinterpret_cast<char*>(lp), s.text.data() + l.start, n);
      return static_cast<LRESULT>(n);
    }
    case EM_LINESCROLL:
      if (Multi(hwnd)) {
        const int vis = VisibleLines(hwnd, s);
        s.firstLine = std::clamp(s.firstLine + static_cast<int>(lp), 0,
                                 std::max(0, static_cast<int>(s.lines.size()) - vis));
        UpdateScrollBar(hwnd, s);
        PlaceCaret(hwnd, s);
        Redraw(hwnd);
        return TRUE;
      }
      return FALSE;
    case EM_SCROLLCARET:
      ScrollToCaret(hwnd, s);
      Redraw(hwnd);
      return TRUE;
    case EM_POSFROMCHAR: {
      const size_t i = static_cast<size_t>(wp);
      if (i > s.text.size()) return -1;
      const POINT p = PosOf(hwnd, s, i);
      return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
      const size_t i = IndexAt(hwnd, s, XOf(lp), YOf(lp));
      return MAKELONG(static_cast<WORD>(i), static_cast<WORD>(LineOf(s, i)));
    }
    case EM_SETMARGINS:
      if (wp & EC_LEFTMARGIN) s.leftMargin = LOWORD(lp) == EC_USEFONTINFO ? kMargin : LOWORD(lp);
      if (wp & EC_RIGHTMARGIN) s.rightMargin = HIWORD(lp) == EC_USEFONTINFO ? kMargin : HIWORD(lp);
      Layout(hwnd, s);
      Redraw(hwnd);
      return 0;
    case EM_GETMARGINS:
      return MAKELONG(static_cast<WORD>(s.leftMargin), static_cast<WORD>(s.rightMargin));
    case EM_GETRECT:
      if (lp) *reinterpret_cast<RECT*>(lp) = FormatRect(hwnd, s);
      return 0;
    case WM_CLEAR:
      if (!ReadOnly(hwnd) && s.anchor != s.caret) ReplaceSelection(hwnd, s, std::string(), true, true);
      return 0;
    case WM_COPY:
      if (s.anchor != s.caret && !s.passwordChar) CopyToClipboard(s.text.substr(SelStart(s), SelEnd(s) - SelStart(s)));
      return 0;
    case WM_CUT:
      if (s.anchor != s.caret && !s.passwordChar && !ReadOnly(hwnd)) {
        CopyToClipboard(s.text.substr(SelStart(s), SelEnd(s) - SelStart(s)));
        ReplaceSelection(hwnd, s, std::string(), true, true);
      }
      return 0;
    case WM_PASTE: {
      if (ReadOnly(hwnd)) return 0;
      std::string t = Latin9FromClipboard();
      if (!Multi(hwnd)) {
        const size_t cr = t.find_first_of("\r\n");
        if (cr != std::string::npos) t.resize(cr);
      }
      if (!t.empty()) ReplaceSelection(hwnd, s, t, true, true);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterEditClass() {
  RegisterControlClass(WC_EDITA, EditProc, CS_DBLCLKS, 32513 /* IDC_IBEAM */, -1);
}

}  // namespace kxctl
