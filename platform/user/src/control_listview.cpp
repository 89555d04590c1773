// The list view ("SysListView32") in report style: a header row of columns, items with
// sub-item texts, item states (selected, focused), single or multiple selection, full-row
// selection and grid lines, sorting, vertical scrolling; LVN_ITEMCHANGING/ITEMCHANGED,
// LVN_INSERTITEM/DELETEITEM/DELETEALLITEMS, LVN_COLUMNCLICK, LVN_KEYDOWN, NM_CLICK,
// NM_DBLCLK, NM_RETURN, LVN_ITEMACTIVATE and NM_CUSTOMDRAW with item and sub-item stages.
#include "control_internal.h"

#include <strings.h>

#include <algorithm>

namespace kxctl {
namespace {

struct Column {
  int fmt = LVCFMT_LEFT;
  int cx = 60;
  std::string text;
  int subItem = 0;
};

struct LvItem {
  std::vector<std::string> texts;  // by sub-item (0: the item's own text)
  UINT state = 0;
  LPARAM lParam = 0;
  int image = 0;
  int indent = 0;
};

struct ListViewState : ControlState {
  std::vector<Column> columns;
  std::vector<LvItem> items;
  int top = 0;
  int focus = -1;
  int mark = -1;
  DWORD exStyle = 0;
  COLORREF back = CLR_DEFAULT, text = CLR_DEFAULT, textBack = CLR_DEFAULT;
  HIMAGELIST small = nullptr, normal = nullptr, state = nullptr;
  bool focused = false;
};

int ItemHeight(HWND hwnd, ListViewState& s) {
  int cx = 0, cy = 0;
  if (s.small) ImageList_GetIconSize(s.small, &cx, &cy);
  return std::max<int>(FontHeight(hwnd, s) + 2, cy + 2);
}

int HeaderHeight(HWND hwnd, ListViewState& s) {
  if (Style(hwnd) & LVS_NOCOLUMNHEADER) return 0;
  return FontHeight(hwnd, s) + 6;
}

int Count(const ListViewState& s) { return static_cast<int>(s.items.size()); }

int PerPage(HWND hwnd, ListViewState& s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return std::max(1, (Height(rc) - HeaderHeight(hwnd, s)) / ItemHeight(hwnd, s));
}

RECT RowRect(HWND hwnd, ListViewState& s, int index) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int width = 0;
  for (const Column& c : s.columns) width += c.cx;
  const int h = ItemHeight(hwnd, s);
  const int y = HeaderHeight(hwnd, s) + (index - s.top) * h;
  return RECT{0, y, std::max<int>(width, 0), y + h};
}

RECT CellRect(HWND hwnd, ListViewState& s, int index, int column) {
  RECT r = RowRect(hwnd, s, index);
  int x = 0;
  for (int c = 0; c < column && c < static_cast<int>(s.columns.size()); ++c) x += s.columns[static_cast<size_t>(c)].cx;
  r.left = x;
  r.right = x + (column < static_cast<int>(s.columns.size()) ? s.columns[static_cast<size_t>(column)].cx : 0);
  return r;
}

void UpdateScroll(HWND hwnd, ListViewState& s) {
  if (Style(hwnd) & LVS_NOSCROLL) return;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, Count(s) - 1);
  si.nPage = static_cast<UINT>(PerPage(hwnd, s));
  si.nPos = s.top;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void SetTop(HWND hwnd, ListViewState& s, int top) {
  top = std::clamp(top, 0, std::max(0, Count(s) - PerPage(hwnd, s)));
  if (top == s.top) return;
  s.top = top;
  UpdateScroll(hwnd, s);
  Redraw(hwnd);
}

void EnsureVisible(HWND hwnd, ListViewState& s, int index) {
  if (index < 0 || index >= Count(s)) return;
  if (index < s.top) SetTop(hwnd, s, index);
  else if (index >= s.top + PerPage(hwnd, s)) SetTop(hwnd, s, index - PerPage(hwnd, s) + 1);
}

// Changes an item's state with LVN_ITEMCHANGING (which may refuse) and LVN_ITEMCHANGED.
bool ChangeState(HWND hwnd, ListViewState& s, int index, UINT state, UINT mask) {
  LvItem& it = s.items[static_cast<size_t>(index)];
  const UINT fresh = (it.state & ~mask) | (state & mask);
  if (fresh == it.state) return true;
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.uNewState = fresh;
  nm.uOldState = it.state;
  nm.uChanged = LVIF_STATE;
  nm.lParam = it.lParam;
  if (NotifyParent(hwnd, LVN_ITEMCHANGING, &nm.hdr)) return false;
  const UINT old = it.state;
  it.state = fresh;
  if ((fresh & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
    if (s.focus >= 0 && s.focus != index && s.focus < Count(s)) {
      ChangeState(hwnd, s, s.focus, 0, LVIS_FOCUSED);
    }
    s.focus = index;
  }
  nm.uOldState = old;
  NotifyParent(hwnd, LVN_ITEMCHANGED, &nm.hdr);
  Redraw(hwnd, FALSE);
  return true;
}

// Selects one item alone (single click, arrow keys).
void SelectOnly(HWND hwnd, ListViewState& s, int index) {
  for (int i = 0; i < Count(s); ++i) {
    if (i != index && (s.items[static_cast<size_t>(i)].state & LVIS_SELECTED)) ChangeState(hwnd, s, i, 0, LVIS_SELECTED);
  }
  if (index >= 0) {
    ChangeState(hwnd, s, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    s.mark = index;
    EnsureVisible(hwnd, s, index);
  }
}

int HitItem(HWND hwnd, ListViewState& s, POINT p, int* subItem, UINT* flags) {
  *flags = LVHT_NOWHERE;
  *subItem = -1;
  const int hh = HeaderHeight(hwnd, s);
  if (p.y < hh) return -1;
  const int index = s.top + (p.y - hh) / ItemHeight(hwnd, s);
  if (index < 0 || index >= Count(s)) return -1;
  int x = 0;
  for (size_t c = 0; c < s.columns.size(); ++c) {
    if (p.x >= x && p.x < x + s.columns[c].cx) {
      *subItem = static_cast<int>(c);
      *flags = LVHT_ONITEMLABEL;
      return index;
    }
    x += s.columns[c].cx;
  }
  return (s.exStyle & LVS_EX_FULLROWSELECT) ? (*flags = LVHT_ONITEMLABEL, *subItem = 0, index) : -1;
}

LRESULT CustomDraw(HWND hwnd, NMLVCUSTOMDRAW& cd, DWORD stage) {
  cd.nmcd.dwDrawStage = stage;
  return NotifyParent(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
}

void PaintHeader(HWND hwnd, ListViewState& s, HDC dc) {
  const int hh = HeaderHeight(hwnd, s);
  if (hh == 0) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  RECT band{0, 0, rc.right, hh};
  FillSys(dc, band, COLOR_BTNFACE);
  int x = 0;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (const Column& c : s.columns) {
    RECT r{x, 0, x + c.cx, hh};
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    RECT tr = r;
    InflateRect(&tr, -4, 0);
    const UINT align = (c.fmt & LVCFMT_CENTER) == LVCFMT_CENTER ? DT_CENTER : (c.fmt & LVCFMT_RIGHT) ? DT_RIGHT : DT_LEFT;
    DrawText(dc, c.text.c_str(), static_cast<int>(c.text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align);
    x += c.cx;
  }
}

void Paint(HWND hwnd, ListViewState& s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  const COLORREF back = s.back == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s.back;
  const COLORREF textColor = s.text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : s.text;
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  const LRESULT pre = CustomDraw(hwnd, cd, CDDS_PREPAINT);
  if (!(pre & CDRF_SKIPDEFAULT)) {
    FillColor(dc, rc, back);
    const bool showSel = s.focused || (Style(hwnd) & LVS_SHOWSELALWAYS);
    const int last = std::min(Count(s), s.top + PerPage(hwnd, s) + 1);
    for (int i = s.top; i < last; ++i) {
      LvItem& it = s.items[static_cast<size_t>(i)];
      const bool selected = showSel && (it.state & LVIS_SELECTED);
      cd = NMLVCUSTOMDRAW{};
      cd.nmcd.hdc = dc;
      cd.nmcd.rc = RowRect(hwnd, s, i);
      cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
      cd.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | ((it.state & LVIS_FOCUSED) && s.focused ? CDIS_FOCUS : 0);
      cd.nmcd.lItemlParam = it.lParam;
      cd.clrText = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor;
      cd.clrTextBk = selected ? GetSysColor(COLOR_HIGHLIGHT) : (s.textBack == CLR_DEFAULT ? back : s.textBack);
      LRESULT itemResult = CDRF_DODEFAULT;
      if (pre & CDRF_NOTIFYITEMDRAW) itemResult = CustomDraw(hwnd, cd, CDDS_ITEMPREPAINT);
      if (itemResult & CDRF_SKIPDEFAULT) continue;
      const COLORREF itemText = cd.clrText, itemBack = cd.clrTextBk;
      for (size_t c = 0; c < s.columns.size(); ++c) {
        RECT cell = CellRect(hwnd, s, i, static_cast<int>(c));
        COLORREF ct = itemText, cb = itemBack;
        if (itemResult & CDRF_NOTIFYSUBITEMDRAW) {
          cd.iSubItem = static_cast<int>(c);
          cd.nmcd.rc = cell;
          cd.clrText = itemText;
          cd.clrTextBk = itemBack;
          const LRESULT r = CustomDraw(hwnd, cd, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
          if (r & CDRF_SKIPDEFAULT) continue;
          ct = cd.clrText;
          cb = cd.clrTextBk;
        }
        const bool fill = selected ? (c == 0 || (s.exStyle & LVS_EX_FULLROWSELECT)) : true;
        if (fill) FillColor(dc, cell, selected && !(c == 0 || (s.exStyle & LVS_EX_FULLROWSELECT)) ? back : cb);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, (selected && c != 0 && !(s.exStyle & LVS_EX_FULLROWSELECT)) ? textColor : ct);
        const std::string& t = c < it.texts.size() ? it.texts[c] : std::string();
        RECT tr = cell;
        InflateRect(&tr, -4, 0);
        if (c == 0 && s.small) {
          // The item's small image before its text.
          int icx = 0, icy = 0;
          ImageList_GetIconSize(s.small, &icx, &icy);
          ImageList_Draw(s.small, it.image, dc, cell.left + 2, cell.top + (Height(cell) - icy) / 2, ILD_NORMAL);
          tr.left = cell.left + 2 + icx + 2;
        }
        const int fmt = s.columns[c].fmt;
        const UINT align = (fmt & LVCFMT_CENTER) == LVCFMT_CENTER ? DT_CENTER : (fmt & LVCFMT_RIGHT) ? DT_RIGHT : DT_LEFT;
        DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align);
      }
      if ((it.state & LVIS_FOCUSED) && s.focused) {
        RECT f = RowRect(hwnd, s, i);
        if (!(s.exStyle & LVS_EX_FULLROWSELECT)) f = CellRect(hwnd, s, i, 0);
        DrawFocusRect(dc, &f);
      }
      if (itemResult & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.rc = RowRect(hwnd, s, i);
        CustomDraw(hwnd, cd, CDDS_ITEMPOSTPAINT);
      }
    }
    if (s.exStyle & LVS_EX_GRIDLINES) {
      const int h = ItemHeight(hwnd, s);
      const COLORREF grid = GetSysColor(COLOR_BTNFACE);
      for (int y = HeaderHeight(hwnd, s) + h - 1; y < rc.bottom; y += h) HLine(dc, 0, rc.right, y, grid);
      int x = 0;
      for (const Column& c : s.columns) {
        x += c.cx;
        VLine(dc, x - 1, HeaderHeight(hwnd, s), rc.bottom, grid);
      }
    }
    PaintHeader(hwnd, s, dc);
  }
  if (pre & CDRF_NOTIFYPOSTPAINT) {
    cd = NMLVCUSTOMDRAW{};
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = rc;
    CustomDraw(hwnd, cd, CDDS_POSTPAINT);
  }
  SelectObject(dc, oldFont);
}

void SetText(LvItem& it, int sub, LPCSTR text) {
  if (sub < 0) return;
  if (it.texts.size() <= static_cast<size_t>(sub)) it.texts.resize(static_cast<size_t>(sub) + 1);
  it.texts[static_cast<size_t>(sub)] = (text && text != LPSTR_TEXTCALLBACKA) ? text : "";
}

void GetText(const LvItem& it, int sub, LVITEMA* out) {
  if (!out->pszText || out->cchTextMax <= 0) return;
  const std::string t = (sub >= 0 && static_cast<size_t>(sub) < it.texts.size()) ? it.texts[static_cast<size_t>(sub)] : std::string();
  const size_t n = std::min<size_t>(t.size(), static_cast<size_t>(out->cchTextMax - 1));
  std::memcpy(out->pszText, t.data(), n);
  out->pszText[n] = '\0';
}

bool SetItem(HWND hwnd, ListViewState& s, const LVITEMA* lv) {
  if (!lv || lv->iItem < 0 || lv->iItem >= Count(s)) return false;
  LvItem& it = s.items[static_cast<size_t>(lv->iItem)];
  if (lv->mask & LVIF_TEXT) SetText(it, lv->iSubItem, lv->pszText);
  if (lv->iSubItem == 0) {
    if (lv->mask & LVIF_PARAM) it.lParam = lv->lParam;
    if (lv->mask & LVIF_IMAGE) it.image = lv->iImage;
    if (lv->mask & LVIF_INDENT) it.indent = lv->iIndent;
    if (lv->mask & LVIF_STATE) ChangeState(hwnd, s, lv->iItem, lv->state, lv->stateMask);
  }
  Redraw(hwnd, FALSE);
  return true;
}

int SortedPosition(HWND hwnd, const ListViewState& s, const std::string& text) {
  const LONG style = Style(hwnd);
  if (!(style & (LVS_SORTASCENDING | LVS_SORTDESCENDING))) return -1;
  const bool asc = (style & LVS_SORTASCENDING) != 0;
  for (int i = 0; i < Count(s); ++i) {
    const std::string& other = s.items[static_cast<size_t>(i)].texts.empty() ? std::string() : s.items[static_cast<size_t>(i)].texts[0];
    const int cmp = strcasecmp(text.c_str(), other.c_str());
    if (asc ? cmp < 0 : cmp > 0) return i;
  }
  return Count(s);
}

void DeleteItem(HWND hwnd, ListViewState& s, int index, bool notify) {
  if (notify) {
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.lParam = s.items[static_cast<size_t>(index)].lParam;
    NotifyParent(hwnd, LVN_DELETEITEM, &nm.hdr);
  }
  s.items.erase(s.items.begin() + index);
  if (s.focus == index) s.focus = -1;
  else if (s.focus > index) --s.focus;
  if (s.mark == index) s.mark = -1;
  else if (s.mark > index) --s.mark;
}

int NextItem(const ListViewState& s, int start, UINT flags) {
  for (int i = start + 1; i < Count(s); ++i) {
    const UINT st = s.items[static_cast<size_t>(i)].state;
    if ((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) continue;
    if ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) continue;
    return i;
  }
  return -1;
}

void Activate(HWND hwnd, int index, int sub, POINT p, UINT code) {
  NMITEMACTIVATE nm{};
  nm.iItem = index;
  nm.iSubItem = sub;
  nm.ptAction = p;
  if (GetKeyState(VK_SHIFT) < 0) nm.uKeyFlags |= 0x0004;  // LVKF_SHIFT
  if (GetKeyState(VK_CONTROL) < 0) nm.uKeyFlags |= 0x0002;  // LVKF_CONTROL
  NotifyParent(hwnd, code, &nm.hdr);
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCDESTROY) {
    FreeState(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  ListViewState& s = *EnsureState<ListViewState>(hwnd);
  const bool single = (Style(hwnd) & LVS_SINGLESEL) != 0;
  switch (msg) {
    case WM_CREATE:
      UpdateScroll(hwnd, s);
      return 0;
    case WM_DESTROY:
      while (!s.items.empty()) DeleteItem(hwnd, s, Count(s) - 1, true);
      break;
    case WM_SIZE:
      UpdateScroll(hwnd, s);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintClient(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_SETFONT:
      s.font = reinterpret_cast<HFONT>(wp);
      UpdateScroll(hwnd, s);
      if (LOWORD(lp)) Redraw(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s.font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      FocusNotify(hwnd, s.focused, msg == WM_SETFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const POINT p{XOf(lp), YOf(lp)};
      if (p.y < HeaderHeight(hwnd, s) && msg == WM_LBUTTONDOWN) {
        int x = 0;
        for (size_t c = 0; c < s.columns.size(); ++c) {
          if (p.x >= x && p.x < x + s.columns[c].cx) {
            NMLISTVIEW nm{};
            nm.iItem = -1;
            nm.iSubItem = static_cast<int>(c);
            NotifyParent(hwnd, LVN_COLUMNCLICK, &nm.hdr);
            break;
          }
          x += s.columns[c].cx;
        }
        return 0;
      }
      int sub = -1;
      UINT flags = 0;
      const int index = HitItem(hwnd, s, p, &sub, &flags);
      if (index >= 0) {
        if (!single && (wp & MK_CONTROL)) {
          const bool on = !(s.items[static_cast<size_t>(index)].state & LVIS_SELECTED);
          ChangeState(hwnd, s, index, (on ? LVIS_SELECTED : 0) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
          s.mark = index;
        } else if (!single && (wp & MK_SHIFT) && s.mark >= 0) {
          const int a = std::min(s.mark, index), b = std::max(s.mark, index);
          for (int i = 0; i < Count(s); ++i) {
            const bool on = i >= a && i <= b;
            ChangeState(hwnd, s, i, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
          }
          ChangeState(hwnd, s, index, LVIS_FOCUSED, LVIS_FOCUSED);
        } else {
          SelectOnly(hwnd, s, index);
        }
      } else if (!(wp & (MK_CONTROL | MK_SHIFT))) {
        SelectOnly(hwnd, s, -1);
      }
      Activate(hwnd, index, sub, p, msg == WM_LBUTTONDOWN ? NM_CLICK : NM_RCLICK);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      const POINT p{XOf(lp), YOf(lp)};
      int sub = -1;
      UINT flags = 0;
      const int index = HitItem(hwnd, s, p, &sub, &flags);
      Activate(hwnd, index, sub, p, msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_RDBLCLK);
      if (index >= 0 && msg == WM_LBUTTONDBLCLK) Activate(hwnd, index, sub, p, LVN_ITEMACTIVATE);
      return 0;
    }
    case WM_KEYDOWN: {
      NMLVKEYDOWN kd{};
      kd.wVKey = static_cast<WORD>(wp);
      NotifyParent(hwnd, LVN_KEYDOWN, &kd.hdr);
      int target = s.focus;
      switch (wp) {
        case VK_UP: target = std::max(0, s.focus - 1); break;
        case VK_DOWN: target = std::min(Count(s) - 1, s.focus + 1); break;
        case VK_HOME: target = 0; break;
        case VK_END: target = Count(s) - 1; break;
        case VK_PRIOR: target = std::max(0, s.focus - PerPage(hwnd, s) + 1); break;
        case VK_NEXT: target = std::min(Count(s) - 1, s.focus + PerPage(hwnd, s) - 1); break;
        case VK_RETURN:
          NotifyParent(hwnd, NM_RETURN, nullptr);
          if (s.focus >= 0) Activate(hwnd, s.focus, 0, POINT{0, 0}, LVN_ITEMACTIVATE);
          return 0;
        default:
          return 0;
      }
      if (Count(s) > 0) SelectOnly(hwnd, s, std::max(0, target));
      return 0;
    }
    case WM_MOUSEWHEEL:
      SetTop(hwnd, s, WheelTop(wp, s.top));
      return 0;
    case WM_VSCROLL:
      if (const auto top = VScrollTop(wp, s.top, PerPage(hwnd, s), Count(s))) SetTop(hwnd, s, *top);
      return 0;
    case LVM_INSERTCOLUMNA: {
      const auto* col = reinterpret_cast<const LVCOLUMNA*>(lp);
      if (!col) return -1;
      Column c;
      if (col->mask & LVCF_FMT) c.fmt = col->fmt;
      if (col->mask & LVCF_WIDTH) c.cx = col->cx;
      if ((col->mask & LVCF_TEXT) && col->pszText) c.text = col->pszText;
      const int index = std::clamp(static_cast<int>(wp), 0, static_cast<int>(s.columns.size()));
      c.subItem = (col->mask & LVCF_SUBITEM) ? col->iSubItem : index;
      s.columns.insert(s.columns.begin() + index, c);
      Redraw(hwnd);
      return index;
    }
    case LVM_SETCOLUMNA:
    case LVM_GETCOLUMNA: {
      auto* col = reinterpret_cast<LVCOLUMNA*>(lp);
      const size_t i = wp;
      if (!col || i >= s.columns.size()) return FALSE;
      Column& c = s.columns[i];
      if (msg == LVM_SETCOLUMNA) {
        if (col->mask & LVCF_FMT) c.fmt = col->fmt;
        if (col->mask & LVCF_WIDTH) c.cx = col->cx;
        if ((col->mask & LVCF_TEXT) && col->pszText) c.text = col->pszText;
        if (col->mask & LVCF_SUBITEM) c.subItem = col->iSubItem;
        Redraw(hwnd);
      } else {
        if (col->mask & LVCF_FMT) col->fmt = c.fmt;
        if (col->mask & LVCF_WIDTH) col->cx = c.cx;
        if (col->mask & LVCF_SUBITEM) col->iSubItem = c.subItem;
        if ((col->mask & LVCF_TEXT) && col->pszText && col->cchTextMax > 0) {
          const size_t n = std::min<size_t>(c.text.size(), static_cast<size_t>(col->cchTextMax - 1));
          std::memcpy(col->pszText, c.text.data(), n);
          col->pszText[n] = '\0';
        }
      }
      return TRUE;
    }
    case LVM_DELETECOLUMN:
      if (wp >= s.columns.size()) return FALSE;
      s.columns.erase(s.columns.begin() + static_cast<long>(wp));
      for (LvItem& it : s.items) {
        if (it.texts.size() > wp) it.texts.erase(it.texts.begin() + static_cast<long>(wp));
      }
      Redraw(hwnd);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      return wp < s.columns.size() ? s.columns[wp].cx : 0;
    case LVM_SETCOLUMNWIDTH:
      if (wp >= s.columns.size()) return FALSE;
      s.columns[wp].cx = static_cast<short>(LOWORD(static_cast<uintptr_t>(lp)));
      Redraw(hwnd);
      return TRUE;
    case LVM_INSERTITEMA: {
      const auto* lv = reinterpret_cast<const LVITEMA*>(lp);
      if (!lv || lv->iSubItem != 0) return -1;
      LvItem it;
      if (lv->mask & LVIF_TEXT) SetText(it, 0, lv->pszText);
      if (lv->mask & LVIF_PARAM) it.lParam = lv->lParam;
      if (lv->mask & LVIF_IMAGE) it.image = lv->iImage;
      if (lv->mask & LVIF_INDENT) it.indent = lv->iIndent;
      if (lv->mask & LVIF_STATE) it.state = lv->state & lv->stateMask;
      int index = SortedPosition(hwnd, s, it.texts.empty() ? std::string() : it.texts[0]);
      if (index < 0) index = std::clamp(lv->iItem, 0, Count(s));
      s.items.insert(s.items.begin() + index, it);
      if (s.focus >= index) ++s.focus;
      if (s.mark >= index) ++s.mark;
      if (it.state & LVIS_FOCUSED) s.focus = index;
      NMLISTVIEW nm{};
      nm.iItem = index;
      nm.lParam = it.lParam;
      NotifyParent(hwnd, LVN_INSERTITEM, &nm.hdr);
      UpdateScroll(hwnd, s);
      Redraw(hwnd);
      return index;
    }
    case LVM_SETITEMA:
      return SetItem(hwnd, s, reinterpret_cast<const LVITEMA*>(lp)) ? TRUE : FALSE;
    case LVM_GETITEMA: {
      auto* lv = reinterpret_cast<LVITEMA*>(lp);
      if (!lv || lv->iItem < 0 || lv->iItem >= Count(s)) return FALSE;
      const LvItem& it = s.items[static_cast<size_t>(lv->iItem)];
      if (lv->mask & LVIF_TEXT) GetText(it, lv->iSubItem, lv);
      if (lv->mask & LVIF_PARAM) lv->lParam = it.lParam;
      if (lv->mask & LVIF_IMAGE) lv->iImage = it.image;
      if (lv->mask & LVIF_INDENT) lv->iIndent = it.indent;
      if (lv->mask & LVIF_STATE) lv->state = it.state & lv->stateMask;
      return TRUE;
    }
    case LVM_SETITEMTEXTA: {
      auto* lv = reinterpret_cast<LVITEMA*>(lp);
      if (!lv || static_cast<int>(wp) < 0 || static_cast<int>(wp) >= Count(s)) return FALSE;
      SetText(s.items[wp], lv->iSubItem, lv->pszText);
      Redraw(hwnd, FALSE);
      return TRUE;
    }
    case LVM_GETITEMTEXTA: {
      auto* lv = reinterpret_cast<LVITEMA*>(lp);
      if (!lv || static_cast<int>(wp) < 0 || static_cast<int>(wp) >= Count(s)) return 0;
      GetText(s.items[wp], lv->iSubItem, lv);
      return lv->pszText ? static_cast<LRESULT>(std::strlen(lv->pszText)) : 0;
    }
    case LVM_DELETEITEM:
      if (static_cast<int>(wp) < 0 || static_cast<int>(wp) >= Count(s)) return FALSE;
      DeleteItem(hwnd, s, static_cast<int>(wp), true);
      UpdateScroll(hwnd, s);
      SetTop(hwnd, s, s.top);
      Redraw(hwnd);
      return TRUE;
    case LVM_DELETEALLITEMS: {
      // LVN_DELETEALLITEMS answered TRUE spares the item notifications.
      NMLISTVIEW nm{};
      nm.iItem = -1;
      const bool each = NotifyParent(hwnd, LVN_DELETEALLITEMS, &nm.hdr) == 0;
      while (!s.items.empty()) DeleteItem(hwnd, s, Count(s) - 1, each);
      s.top = 0;
      UpdateScroll(hwnd, s);
      Redraw(hwnd);
      return TRUE;
    }
    case LVM_GETITEMCOUNT:
      return Count(s);
    case LVM_SETITEMSTATE: {
      const auto* lv = reinterpret_cast<const LVITEMA*>(lp);
      if (!lv) return FALSE;
      const int i = static_cast<int>(wp);
      if (i == -1) {
        for (int k = 0; k < Count(s); ++k) ChangeState(hwnd, s, k, lv->state, lv->stateMask);
        return TRUE;
      }
      if (i < 0 || i >= Count(s)) return FALSE;
      return ChangeState(hwnd, s, i, lv->state, lv->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
      if (static_cast<int>(wp) < 0 || static_cast<int>(wp) >= Count(s)) return 0;
      return s.items[wp].state & static_cast<UINT>(lp);
    case LVM_GETNEXTITEM:
      return NextItem(s, static_cast<int>(wp), static_cast<UINT>(LOWORD(static_cast<uintptr_t>(lp))));
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(s.items.begin(), s.items.end(), [](const LvItem& it) { return (it.state & LVIS_SELECTED) != 0; });
    case LVM_ENSUREVISIBLE:
      EnsureVisible(hwnd, s, static_cast<int>(wp));
      return TRUE;
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      const int i = static_cast<int>(wp);
      if (!r || i < 0 || i >= Count(s)) return FALSE;
      *r = (r->left == LVIR_LABEL || r->left == LVIR_ICON) ? CellRect(hwnd, s, i, 0) : RowRect(hwnd, s, i);
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* hit = reinterpret_cast<LVHITTESTINFO*>(lp);
      if (!hit) return -1;
      int sub = -1;
      UINT flags = 0;
      hit->iItem = HitItem(hwnd, s, hit->pt, &sub, &flags);
      hit->flags = flags;
      hit->iSubItem = sub;
      return hit->iItem;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = s.exStyle;
      const DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
      s.exStyle = (s.exStyle & ~mask) | (static_cast<DWORD>(lp) & mask);
      Redraw(hwnd);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return s.exStyle;
    case LVM_SETBKCOLOR:
      s.back = static_cast<COLORREF>(lp);
      Redraw(hwnd);
      return TRUE;
    case LVM_SETIMAGELIST: {
      HIMAGELIST& slot = wp == LVSIL_SMALL ? s.small : wp == LVSIL_STATE ? s.state : s.normal;
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(lp);
      Redraw(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wp == LVSIL_SMALL ? s.small : wp == LVSIL_STATE ? s.state : s.normal);
    case LVM_GETBKCOLOR:
      return s.back == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s.back;
    case LVM_SETTEXTCOLOR:
      s.text = static_cast<COLORREF>(lp);
      Redraw(hwnd);
      return TRUE;
    case LVM_GETTEXTCOLOR:
      return s.text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : s.text;
    case LVM_SETTEXTBKCOLOR:
      s.textBack = static_cast<COLORREF>(lp);
      Redraw(hwnd);
      return TRUE;
    case LVM_GETTEXTBKCOLOR:
      return s.textBack;
    case LVM_GETTOPINDEX:
      return s.top;
    case LVM_GETCOUNTPERPAGE:
      return PerPage(hwnd, s);
    case LVM_SORTITEMS: {
      auto compare = reinterpret_cast<PFNLVCOMPARE>(lp);
      if (!compare) return FALSE;
      std::stable_sort(s.items.begin(), s.items.end(),
                       [&](const LvItem& a, const LvItem& b) { return compare(a.lParam, b.lParam, static_cast<LPARAM>(wp)) < 0; });
      s.focus = -1;
      for (int i = 0; i < Count(s); ++i) {
        if (s.items[static_cast<size_t>(i)].state & LVIS_FOCUSED) s.focus = i;
      }
      Redraw(hwnd);
      return TRUE;
    }
    case LVM_FINDITEMA: {
      const auto* fi = reinterpret_cast<const LVFINDINFOA*>(lp);
      if (!fi) return -1;
      for (int i = static_cast<int>(wp) + 1; i < Count(s); ++i) {
        const LvItem& it = s.items[static_cast<size_t>(i)];
        if ((fi->flags & LVFI_PARAM) && it.lParam == fi->lParam) return i;
        if ((fi->flags & (LVFI_STRING | LVFI_PARTIAL)) && fi->psz) {
          const std::string& t = it.texts.empty() ? std::string() : it.texts[0];
          const bool hit = (fi->flags & LVFI_PARTIAL) ? strncasecmp(t.c_str(), fi->psz, std::strlen(fi->psz)) == 0
                                                      : strcasecmp(t.c_str(), fi->psz) == 0;
          if (hit) return i;
        }
      }
      return -1;
    }
    case LVM_REDRAWITEMS:
      Redraw(hwnd, FALSE);
      return TRUE;
    case LVM_GETSELECTIONMARK:
      return s.mark;
    case LVM_SETSELECTIONMARK: {
      const int old = s.mark;
      s.mark = static_cast<int>(lp);
      return old;
    }
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterListViewClass() { RegisterControlClass(WC_LISTVIEWA, ListViewProc, CS_DBLCLKS, 0, -1); }

}  // namespace kxctl
