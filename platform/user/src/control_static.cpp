// The "Static" class: text (left, centred, right, simple, no word wrap, centred image),
// pictures (SS_BITMAP, SS_ICON), rectangles, frames and etched lines, owner-drawn
// statics (WM_DRAWITEM), and SS_NOTIFY clicks; colours from WM_CTLCOLORSTATIC.
#include "control_internal.h"

namespace kxctl {
namespace {

struct StaticState : ControlState {
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

UINT TypeOf(HWND hwnd) { return static_cast<UINT>(Style(hwnd)) & SS_TYPEMASK; }

void PaintText(HWND hwnd, HDC dc, const RECT& rc, UINT type) {
  const LONG style = Style(hwnd);
  HBRUSH back = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
  if (type != SS_SIMPLE || back) FillRect(dc, &rc, back);
  const std::string text = WindowText(hwnd);
  UINT fmt = DT_EXPANDTABS;
  switch (type) {
    case SS_CENTER: fmt |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: fmt |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP:
    case SS_SIMPLE: fmt |= DT_LEFT | DT_SINGLELINE; break;
    default: fmt |= DT_LEFT | DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  if (style & SS_CENTERIMAGE) {
    // One line, vertically centred.
    fmt = (fmt & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
  }
  if (style & SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
  SetBkMode(dc, TRANSPARENT);
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  RECT r = rc;
  DrawPrefixedText(dc, text, &r, fmt);
}

void PaintImage(HWND hwnd, HDC dc, const StaticState& s, const RECT& rc) {
  HBRUSH back = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &rc, back);
  if (!s.image) return;
  const bool centre = (Style(hwnd) & SS_CENTERIMAGE) != 0;
  if (s.imageType == IMAGE_ICON) {
    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    const int x = centre ? rc.left + (Width(rc) - cx) / 2 : rc.left;
    const int y = centre ? rc.top + (Height(rc) - cy) / 2 : rc.top;
    DrawIconEx(dc, x, y, static_cast<HICON>(s.image), 0, 0, 0, nullptr, DI_NORMAL);
    return;
  }
  DrawBitmapIn(dc, s.image, rc, centre);
}

void Paint(HWND hwnd, HDC dc, StaticState& s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  const UINT type = TypeOf(hwnd);
  switch (type) {
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_STATIC;
      dis.CtlID = static_cast<UINT>(CtlId(hwnd));
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = rc;
      SendMessageA(NotifyTarget(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      break;
    }
    case SS_BITMAP:
    case SS_ICON:
      PaintImage(hwnd, dc, s, rc);
      break;
    case SS_BLACKRECT: FillSys(dc, rc, COLOR_3DDKSHADOW); break;
    case SS_GRAYRECT: FillSys(dc, rc, COLOR_BTNSHADOW); break;
    case SS_WHITERECT: FillSys(dc, rc, COLOR_BTNHIGHLIGHT); break;
    case SS_BLACKFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW)); break;
    case SS_GRAYFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); break;
    case SS_ETCHEDHORZ: {
      RECT r = rc;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
      break;
    }
    case SS_ETCHEDVERT: {
      RECT r = rc;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
      break;
    }
    case SS_ETCHEDFRAME: {
      RECT r = rc;
      DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
      break;
    }
    default:
      PaintText(hwnd, dc, rc, type);
      break;
  }
  SelectObject(dc, oldFont);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCDESTROY) {
    FreeState(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  StaticState& s = *EnsureState<StaticState>(hwnd);
  switch (msg) {
    case WM_CREATE: {
      // SS_ICON/SS_BITMAP: the window name names the resource.
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      const UINT type = TypeOf(hwnd);
      if (cs && cs->lpszName && (type == SS_ICON || type == SS_BITMAP)) {
        if (type == SS_ICON) {
          s.image = LoadIconA(cs->hInstance, cs->lpszName);
          s.imageType = IMAGE_ICON;
        } else {
          s.image = LoadBitmap(cs->hInstance, cs->lpszName);
          s.imageType = IMAGE_BITMAP;
        }
      }
      return 0;
    }
    case WM_NCHITTEST:
      // Without SS_NOTIFY a static is transparent to the mouse.
      if (!(Style(hwnd) & SS_NOTIFY)) return HTTRANSPARENT;
      break;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintClient(hwnd, [&](HDC dc) { Paint(hwnd, dc, s); });
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_SETTEXT:
      return TextControlMessage(hwnd, s, msg, wp, lp);
    case WM_ENABLE:
      Redraw(hwnd);
      if (Style(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, wp ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_LBUTTONDOWN:
      if (Style(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Style(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE:
    case STM_SETICON:
      return SwapImage(hwnd, s.image, s.imageType,
                       reinterpret_cast<HANDLE>(msg == STM_SETICON ? wp : static_cast<WPARAM>(lp)),
                       msg == STM_SETICON ? IMAGE_ICON : static_cast<UINT>(wp));
    case STM_GETIMAGE:
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(s.image);
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterStaticClass() { RegisterControlClass(WC_STATICA, StaticProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, -1); }

}  // namespace kxctl
