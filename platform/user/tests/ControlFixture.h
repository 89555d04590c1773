// A parent window that records what its controls and menus send it (commands,
// notifications, owner-draw and colour messages, scroll codes, menu messages) and
// drives them through the real input path: input queued by the window layer's own
// hit test, then TranslateMessage and DispatchMessage.
#pragma once

#include "UserInternal.h"

#include <testsupport/WindowDriver.h>

#include <user/winuser.h>

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kxtest {

struct Command {
  int id;
  int code;
  HWND from;
};
struct Notify {
  UINT_PTR id;
  UINT code;
  DWORD stage;       // NM_CUSTOMDRAW: the drawing stage
  DWORD_PTR item;    // NM_CUSTOMDRAW: the item spec
  int extra;         // UDN_DELTAPOS: the delta
};
struct Scroll {
  UINT message;
  int code;
  int pos;
  HWND from;
};

class ControlTest : public ::testing::Test {
 public:
  // What the parent answers; tests set them before acting.
  std::function<LRESULT(NMHDR*)> onNotify;
  std::function<void(DRAWITEMSTRUCT*)> onDrawItem;
  std::function<void(MEASUREITEMSTRUCT*)> onMeasureItem;
  std::function<LRESULT(UINT, WPARAM, LPARAM)> onOther;  // any other message; -1: not handled
  HBRUSH staticBrush = nullptr;
  COLORREF staticText = 0;

  std::vector<Command> commands;
  std::vector<Notify> notifies;
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<MEASUREITEMSTRUCT> measures;
  std::vector<Scroll> scrolls;
  std::vector<UINT> messages;  // every message the parent received, in order

  HWND parent = nullptr;

  static ControlTest*& Current() {
    static ControlTest* current = nullptr;
    return current;
  }

  static LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    ControlTest* t = Current();
    if (!t) return DefWindowProcA(hwnd, msg, wp, lp);
    t->messages.push_back(msg);
    switch (msg) {
      case WM_COMMAND:
        t->commands.push_back(Command{LOWORD(wp), static_cast<short>(HIWORD(wp)), reinterpret_cast<HWND>(lp)});
        return 0;
      case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lp);
        Notify n{nm->idFrom, nm->code, 0, 0, 0};
        if (nm->code == NM_CUSTOMDRAW) {
          auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(lp);
          n.stage = cd->dwDrawStage;
          n.item = cd->dwItemSpec;
        }
        if (nm->code == UDN_DELTAPOS) n.extra = reinterpret_cast<NMUPDOWN*>(lp)->iDelta;
        t->notifies.push_back(n);
        return t->onNotify ? t->onNotify(nm) : 0;
      }
      case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        t->draws.push_back(*dis);
        if (t->onDrawItem) t->onDrawItem(dis);
        return TRUE;
      }
      case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        if (t->onMeasureItem) t->onMeasureItem(mis);
        t->measures.push_back(*mis);
        return TRUE;
      }
      case WM_CTLCOLORSTATIC:
        if (t->staticBrush) {
          SetTextColor(reinterpret_cast<HDC>(wp), t->staticText);
          SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
          return reinterpret_cast<LRESULT>(t->staticBrush);
        }
        break;
      case WM_HSCROLL:
      case WM_VSCROLL:
        t->scrolls.push_back(Scroll{msg, LOWORD(wp), static_cast<short>(HIWORD(wp)), reinterpret_cast<HWND>(lp)});
        return 0;
      default:
        break;
    }
    if (t->onOther) {
      const LRESULT r = t->onOther(msg, wp, lp);
      if (r != -1) return r;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
  }

 protected:
  void SetUp() override {
    Current() = this;
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &ParentProc;
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
      wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      wc.lpszClassName = "KxControlTestParent";
      ASSERT_NE(RegisterClassExA(&wc), 0);
      registered = true;
    }
    parent = CreateWindowExA(0, "KxControlTestParent", "Controls", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 420,
                             320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    SetForegroundWindow(parent);
    SetActiveWindow(parent);
    Pump();
  }

  void TearDown() override {
    if (IsWindow(parent)) DestroyWindow(parent);
    Pump();
    Current() = nullptr;
    SetCursor(nullptr);  // the mouse over the controls set their cursors: leave none behind
  }

  void Clear() {
    commands.clear();
    notifies.clear();
    draws.clear();
    measures.clear();
    scrolls.clear();
    messages.clear();
  }

  HWND Child(LPCSTR cls, LPCSTR text, DWORD style, int x, int y, int w, int h, int id, DWORD exStyle = 0) {
    HWND c = CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(c, nullptr) << cls;
    return c;
  }

  // Every queued message handled, as an application's loop would.
  static void Pump() {
    MSG msg;
    for (int round = 0; round < 3; ++round) {
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
  }

  static POINT ScreenOf(HWND w, int x, int y) {
    POINT p{x, y};
    ClientToScreen(w, &p);
    return p;
  }

  // Mouse input at a client point of a window, through the layer's hit test and queue.
  static void MouseMove(HWND w, int x, int y, UINT keys = 0) {
    kxuser::InjectMouse(ScreenOf(w, x, y), 0, false, false, keys);
    Pump();
  }
  static void MouseDown(HWND w, int x, int y, int button = 1) {
    const POINT p = ScreenOf(w, x, y);
    kxuser::InjectMouse(p, 0, false, false, 0);
    kxuser::InjectMouse(p, button, true, false, button == 1 ? MK_LBUTTON : MK_RBUTTON);
    Pump();
  }
  static void MouseUp(HWND w, int x, int y, int button = 1) {
    kxuser::InjectMouse(ScreenOf(w, x, y), button, false, false, 0);
    Pump();
  }
  static void Click(HWND w, int x, int y, int button = 1) {
    MouseDown(w, x, y, button);
    MouseUp(w, x, y, button);
  }
  static void DoubleClick(HWND w, int x, int y) {
    Click(w, x, y);
    const POINT p = ScreenOf(w, x, y);
    kxuser::InjectMouse(p, 1, true, true, MK_LBUTTON);
    kxuser::InjectMouse(p, 1, false, false, 0);
    Pump();
  }
  static void KeyDown(UINT vk) {
    kxuser::InjectKey(vk, true, false, false);
    Pump();
  }
  static void KeyUp(UINT vk) {
    kxuser::InjectKey(vk, false, false, false);
    Pump();
  }
  static void Key(UINT vk) {
    kxuser::InjectKey(vk, true, false, false);
    kxuser::InjectKey(vk, false, false, false);
    Pump();
  }
  // Typed text: each character's key with Shift when its key needs it.
  static void Type(const std::string& text) {
    for (char c : text) {
      const SHORT scan = VkKeyScanA(c);
      ASSERT_NE(scan, -1) << "no key for " << c;
      const bool shift = (scan >> 8) & 1;
      if (shift) kxuser::InjectKey(VK_SHIFT, true, false, false);
      kxuser::InjectKey(LOBYTE(scan), true, false, false);
      kxuser::InjectKey(LOBYTE(scan), false, false, false);
      if (shift) kxuser::InjectKey(VK_SHIFT, false, false, false);
      Pump();
    }
  }

  static std::string Text(HWND w) {
    char buf[512] = {};
    GetWindowTextA(w, buf, sizeof(buf));
    return buf;
  }

  int CountCommands(int id, int code) const {
    int n = 0;
    for (const Command& c : commands) n += c.id == id && c.code == code;
    return n;
  }

  // The window's pixels as shown (its top-level composed), cropped to the window.
  static QImage Shown(HWND w) {
    UpdateWindow(GetAncestor(w, GA_ROOT));
    Pump();
    HWND root = GetAncestor(w, GA_ROOT);
    QImage all = kxuser::ComposeWindow(root);
    RECT wr, rr;
    GetWindowRect(w, &wr);
    GetWindowRect(root, &rr);
    return all.copy(wr.left - rr.left, wr.top - rr.top, wr.right - wr.left, wr.bottom - wr.top);
  }

  static void SavePng(const QImage& image, const std::string& name) {
    const QString dir = QString::fromUtf8(KX_BINARY_DIR) + QStringLiteral("/test-output");
    QDir().mkpath(dir);
    image.save(dir + QStringLiteral("/") + QString::fromStdString(name) + QStringLiteral(".png"));
  }

  // A memory picture of the given size drawn by `draw`, as 32-bit pixels.
  static QImage DrawnInMemory(int w, int h, const std::function<void(HDC)>& draw) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    draw(dc);
    QImage img(static_cast<const uchar*>(bits), w, h, w * 4, QImage::Format_RGB32);
    QImage copy = img.copy();
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    return copy;
  }

  // Pixels that differ between two pictures of one size (alpha ignored).
  static int Differences(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
  }
};

}  // namespace kxtest

// The colours the controls' tests paint with, and a colour as the pixels read back hold it.
namespace controltest {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 160, 0);

inline QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace controltest
