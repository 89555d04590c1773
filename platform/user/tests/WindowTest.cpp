// Windows: creation and destruction messages in Windows' order, SetWindowPos, the tree,
// subclassing, and input through the real path (capture, double clicks, keys,
// accelerators).
#include "Recorder.h"
#include "UserInternal.h"

#include <testsupport/WindowDriver.h>
#include <win32/errors.h>

#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Top puts its windows in `owned` for TearDown. Those from Child are not listed, because
// destroying the parent destroys them too.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { rec::Clear(); }
  void TearDown() override {
    // A test may have destroyed the window itself, or it may have gone together with its owner
    // earlier in this loop, so each handle is checked first.
    for (HWND h : owned)
      if (IsWindow(h)) DestroyWindow(h);
    kxtest::PumpMessages();
  }
  // The rectangle is the outer one in screen coordinates, turned into the position and size
  // CreateWindowExA wants: the default {100, 80, 500, 380} gives a 400 x 300 window at (100, 80).
  HWND Top(const char* name, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT r = RECT{100, 80, 500, 380},
           bool dbl = false) {
    HWND h = CreateWindowExA(0, rec::ClassName(dbl), name, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             nullptr, nullptr, nullptr, nullptr);
    owned.push_back(h);
    return h;
  }
  // For a WS_CHILD window the menu argument carries the child's identifier, which GWLP_ID and
  // WM_PARENTNOTIFY report later. The rectangle is in the parent's client coordinates.
  HWND Child(HWND parent, int id, RECT r, DWORD style = WS_CHILD | WS_VISIBLE, bool dbl = false) {
    return CreateWindowExA(0, rec::ClassName(dbl), "child", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
  std::vector<HWND> owned;
};

// Used as a filter, so that activation, painting and other messages outside the list don't disturb
// the exact comparisons.
const std::vector<UINT> kLife = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                 WM_PARENTNOTIFY, WM_SHOWWINDOW, WM_DESTROY, WM_NCDESTROY};

}  // namespace

TEST_F(WindowTest, CreationMessagesComeInWindowsOrder) {
  // The style leaves out WS_VISIBLE, which is why the expected list has no WM_SHOWWINDOW. The
  // child below is made visible and does get one.
  HWND top = Top("top", WS_OVERLAPPEDWINDOW);
  ASSERT_TRUE(top);
  EXPECT_EQ(rec::MessagesOf(top, kLife),
            (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
  // From here the log holds only what the child's creation causes, in both windows, so one list
  // can check the order across the two.
  rec::Clear();
  HWND child = Child(top, 5, RECT{1, 2, 41, 32});
  ASSERT_TRUE(child);
  // The child's creation, then its parent hears of it, then it shows.
  const auto all = rec::Messages(kLife);
  const std::vector<std::pair<HWND, UINT>> expected = {{child, WM_NCCREATE}, {child, WM_NCCALCSIZE}, {child, WM_CREATE},
                                                       {child, WM_SIZE},     {child, WM_MOVE},       {top, WM_PARENTNOTIFY},
                                                       {child, WM_SHOWWINDOW}};
  EXPECT_EQ(all, expected);
  const auto entries = rec::Entries();
  for (const rec::Entry& e : entries)
    if (e.hwnd == top && e.msg == WM_PARENTNOTIFY) {
      // The low word of wParam names the event, the high word is the child's identifier (the 5
      // given above), and lParam is the child's handle.
      EXPECT_EQ(LOWORD(e.wParam), WM_CREATE);
      EXPECT_EQ(HIWORD(e.wParam), 5);
      EXPECT_EQ(reinterpret_cast<HWND>(e.lParam), child);
    }
  EXPECT_EQ(GetWindowLongPtrA(child, GWLP_ID), 5);
}

// Each case registers a class whose procedure refuses one creation message. CreateWindowExA must
// then return null, and the half-made window must still receive WM_DESTROY and WM_NCDESTROY.
// Refusing WM_NCCREATE stops things before WM_NCCALCSIZE; refusing WM_CREATE comes after it.
TEST_F(WindowTest, CreationFailsWhenNcCreateOrCreateRefuses) {
  struct Case {
    const char* name;
    UINT refuse;
    LRESULT answer;
    std::vector<UINT> expected;
  };
  const std::vector<Case> cases = {
      {"WM_NCCREATE false", WM_NCCREATE, FALSE, {WM_NCCREATE, WM_DESTROY, WM_NCDESTROY}},
      {"WM_CREATE -1", WM_CREATE, -1, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec::Clear();
    // Static because a lambda used as a WNDPROC can capture nothing, yet it may name a static
    // local. It must be set before CreateWindowExA, which runs the procedure.
    static const Case* current;
    current = &c;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // One name per case, since a second registration under the same name would fail and leave the
    // earlier class in use.
    wc.lpszClassName = c.refuse == WM_NCCREATE ? "KxRefuseNc" : "KxRefuseCreate";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      // Logged under a null window because the failed creation gives the test no handle to look
      // for; MessagesOf(nullptr, ...) below picks these entries out.
      rec::TheLog().entries.push_back(rec::Entry{nullptr, m, w, l});
      if (m == current->refuse) return current->answer;
      return DefWindowProcA(h, m, w, l);
    };
    RegisterClassExA(&wc);
    HWND h = CreateWindowExA(0, wc.lpszClassName, "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(rec::MessagesOf(nullptr, kLife), c.expected);
  }
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  // The class exists this time, but a WS_CHILD window without a parent is refused.
  EXPECT_EQ(CreateWindowExA(0, rec::ClassName(), "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

// The tree is top with children a (holding a1) and b (holding b1), plus a popup owned by top.
// WM_DESTROY visits the tree from the parent down, one branch after the other, and WM_NCDESTROY
// comes back from the leaves up, with top last. The owned popup goes through both messages before
// top gets its first.
TEST_F(WindowTest, DestructionSendsDestroyParentsFirstAndNcDestroyChildrenFirst) {
  HWND top = Top("top");
  HWND a = Child(top, 1, RECT{0, 0, 50, 50});
  HWND a1 = Child(a, 11, RECT{0, 0, 10, 10});
  HWND b = Child(top, 2, RECT{60, 0, 110, 50});
  HWND b1 = Child(b, 21, RECT{0, 0, 10, 10});
  // With WS_POPUP the parent argument makes top the owner, not the parent. The local name hides
  // the fixture's list, so this window is not in it; destroying top takes it along.
  HWND owned = CreateWindowExA(0, rec::ClassName(), "owned", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, top, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
  rec::Clear();
  ASSERT_TRUE(DestroyWindow(top));
  const auto got = rec::Messages({WM_DESTROY, WM_NCDESTROY});
  const std::vector<std::pair<HWND, UINT>> expected = {
      {owned, WM_DESTROY}, {owned, WM_NCDESTROY},                                           // owned windows first
      {top, WM_DESTROY},   {a, WM_DESTROY},    {a1, WM_DESTROY},    {b, WM_DESTROY}, {b1, WM_DESTROY},  // parents first
      {a1, WM_NCDESTROY},  {a, WM_NCDESTROY},  {b1, WM_NCDESTROY},  {b, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(got, expected);
  for (HWND h : {top, a, a1, b, b1, owned}) EXPECT_FALSE(IsWindow(h));
  // The handle is dead by now, so a second destruction has to report failure.
  EXPECT_FALSE(DestroyWindow(top));
}

// Activating a frame keeps what it owns above it, and what those windows own above them:
// a message box over a dialog over the frame stays on top (it went under the frame, and the
// program seemed to hang behind an invisible box).
TEST_F(WindowTest, ActivatingAnOwnerKeepsEveryWindowItOwnsAboveIt) {
  HWND frame = Top("frame");
  // The window passed as parent becomes the owner, so the calls below build a chain: frame owns
  // dialog, and dialog owns box and hidden.
  auto popup = [&](const char* name, HWND owner, DWORD style = WS_POPUP | WS_VISIBLE) {
    HWND h = CreateWindowExA(0, rec::ClassName(), name, style, 120, 100, 100, 80, owner, nullptr, nullptr, nullptr);
    owned.push_back(h);
    return h;
  };
  HWND dialog = popup("dialog", frame);
  HWND box = popup("box", dialog);
  HWND hidden = popup("hidden", dialog, WS_POPUP);
  // Made visible last, so it starts in front of the others, and the first case has to bring the
  // whole frame group over it.
  HWND other = Top("other");
  struct Case {
    const char* what;
    HWND activated;
    std::vector<HWND> topFirst;  // the visible windows' order afterwards, top first
  };
  // The cases run on the same windows, each starting from the order the previous one left.
  // Activating `other` puts it in front, but box, dialog and frame keep their order among
  // themselves; activating the frame again lifts all three.
  const Case cases[] = {
      {"the frame", frame, {box, dialog, frame, other}},
      {"another window, then the frame again", other, {other, box, dialog, frame}},
      {"the frame once more", frame, {box, dialog, frame, other}},
      {"the dialog", dialog, {box, dialog, frame, other}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetActiveWindow(c.activated);
    std::vector<HWND> order;
    // Walks the frame's siblings from the top down. Any other top-level window in the list is
    // skipped, so only the relative order of these four counts.
    for (HWND h = GetWindow(frame, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
      if (h == frame || h == dialog || h == box || h == other) order.push_back(h);
    EXPECT_EQ(order, c.topFirst);
  }
  EXPECT_FALSE(IsWindowVisible(hidden));
}

TEST_F(WindowTest, SetWindowPosFlagsSendTheMessagesTheySay) {
  HWND top = Top("top");
  HWND child = Child(top, 1, RECT{10, 10, 110, 60});
  struct Case {
    const char* name;
    int x, y, cx, cy;
    UINT flags;
    std::vector<UINT> expected;
    RECT after;  // in the parent's client coordinates
  };
  // Each case starts from the rectangle the one before left. The child begins at (10, 10) with
  // size 100 x 50: "move" makes it {20, 30, 120, 80}, then "size" to 50 x 40 makes it {20, 30, 70,
  // 70}. WM_NCCALCSIZE is expected only when the size changes or SWP_FRAMECHANGED asks for it, and
  // WM_MOVE or WM_SIZE only for a real change.
  const std::vector<Case> cases = {
      {"move", 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}, {20, 30, 120, 80}},
      {"size", 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER,
       {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}, {20, 30, 70, 70}},
      {"both", 5, 6, 30, 20, SWP_NOZORDER,
       {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}, {5, 6, 35, 26}},
      {"nothing changes", 5, 6, 30, 20, SWP_NOZORDER, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}, {5, 6, 35, 26}},
      {"no changing message", 7, 6, 31, 20, SWP_NOZORDER | SWP_NOSENDCHANGING,
       {WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}, {7, 6, 38, 26}},
      {"frame changed", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED,
       {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED}, {7, 6, 38, 26}},
      {"hide", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW,
       {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}, {7, 6, 38, 26}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec::Clear();
    ASSERT_TRUE(SetWindowPos(child, nullptr, c.x, c.y, c.cx, c.cy, c.flags));
    EXPECT_EQ(rec::MessagesOf(child, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              c.expected);
    RECT r;
    GetWindowRect(child, &r);
    // GetWindowRect answers in screen coordinates. Mapping the two corners as two points brings
    // them into top's client area, where the expected values are given.
    MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, c.after.left);
    EXPECT_EQ(r.top, c.after.top);
    EXPECT_EQ(r.right, c.after.right);
    EXPECT_EQ(r.bottom, c.after.bottom);
  }
  // The last case hid the child with SWP_HIDEWINDOW while its rectangle stayed the same.
  EXPECT_FALSE(IsWindowVisible(child));
  // WM_WINDOWPOSCHANGING may change the position.
  rec::Handle(child, [](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
    // Edits the WINDOWPOS in place and returns false, so default processing still follows. The
    // call below asks for x = 1 and the window must end at 99.
    if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->x = 99;
    return false;
  });
  SetWindowPos(child, nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT r;
  GetWindowRect(child, &r);
  POINT o{0, 0};
  ClientToScreen(top, &o);
  EXPECT_EQ(r.left - o.x, 99);
}

TEST_F(WindowTest, MinMaxInfoLimitsTheSizeOfResizableWindows) {
  HWND top = Top("limits", WS_OVERLAPPEDWINDOW);
  rec::Handle(top, [](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
    if (m != WM_GETMINMAXINFO) return false;
    auto* mm = reinterpret_cast<MINMAXINFO*>(l);
    mm->ptMinTrackSize = POINT{200, 150};
    mm->ptMaxTrackSize = POINT{600, 400};
    // Returning true keeps DefWindowProcA from handling the message, so the limits set here are
    // the answer.
    return true;
  });
  struct Case {
    int cx, cy, wantCx, wantCy;
  };
  // One size below the minimum, one between the limits and one above the maximum: 100 x 100 grows
  // to 200 x 150, 300 x 300 stays, and 900 x 900 shrinks to 600 x 400.
  for (const Case& c : std::vector<Case>{{100, 100, 200, 150}, {300, 300, 300, 300}, {900, 900, 600, 400}}) {
    MoveWindow(top, 0, 0, c.cx, c.cy, TRUE);
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.right - r.left, c.wantCx);
    EXPECT_EQ(r.bottom - r.top, c.wantCy);
  }
}

TEST_F(WindowTest, ClientAreaAndAdjustWindowRectAgree) {
  struct Case {
    DWORD style, exStyle;
  };
  const std::vector<Case> cases = {{WS_OVERLAPPEDWINDOW, 0},
                                   {WS_POPUP | WS_BORDER, 0},
                                   {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME},
                                   {WS_POPUP, WS_EX_CLIENTEDGE},
                                   {WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // This starts as the wanted client area and AdjustWindowRectEx grows it by the frame, so left
    // and top turn negative or stay zero. The window is created with the outer size, and its
    // client area must come back as 320 x 200.
    RECT want{0, 0, 320, 200};
    AdjustWindowRectEx(&want, c.style, FALSE, c.exStyle);
    HWND h = CreateWindowExA(c.exStyle, rec::ClassName(), "adj", c.style, 50, 50, want.right - want.left,
                             want.bottom - want.top, nullptr, nullptr, nullptr, nullptr);
    owned.push_back(h);
    RECT client;
    GetClientRect(h, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    // The client area starts one frame thickness inside the window: if want.left were -8, the
    // origin would be at 50 + 8 = 58.
    EXPECT_EQ(origin.x, 50 - want.left);
    EXPECT_EQ(origin.y, 50 - want.top);
  }
}

// A window created smaller than its frame (a view made at 0 x 0 and sized later, with a
// client edge or a border) has an empty client area, never one of negative size.
TEST_F(WindowTest, AWindowSmallerThanItsFrameHasAnEmptyClientArea) {
  for (DWORD exStyle : {static_cast<DWORD>(WS_EX_CLIENTEDGE), static_cast<DWORD>(0)}) {
    SCOPED_TRACE(exStyle);
    // With the client edge the window is 0 x 0, and with the border alone it is 1 x 0; both are
    // less than the frame needs.
    HWND h = CreateWindowExA(exStyle, rec::ClassName(), "small", WS_POPUP | WS_BORDER, 10, 10, exStyle ? 0 : 1, 0,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    owned.push_back(h);
    // Filled with -1 so the zeros checked below must have been written by GetClientRect.
    RECT client{-1, -1, -1, -1};
    GetClientRect(h, &client);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);
    // Sized up and down again to less than its frame.
    MoveWindow(h, 10, 10, 100, 80, FALSE);
    GetClientRect(h, &client);
    // Only a lower bound, because the width left over from 100 depends on how thick the edges of
    // each style are.
    EXPECT_GT(client.right, 90);
    MoveWindow(h, 10, 10, 1, 0, FALSE);
    GetClientRect(h, &client);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);
  }
}

TEST_F(WindowTest, TreeZOrderAndSearch) {
  HWND top = Top("tree");
  HWND a = Child(top, 1, RECT{0, 0, 10, 10});
  HWND b = Child(top, 2, RECT{20, 0, 30, 10});
  HWND c = Child(top, 3, RECT{40, 0, 50, 10});
  // Creation order is the order of GW_CHILD / GW_HWNDNEXT.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  // The children stand as a, b, c here, and the moves that follow build on that order.
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
  // HWND_TOP gives c, a, b, and HWND_BOTTOM then restores a, b, c.
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), c);
  SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
  // The second argument is the window to be placed behind, so a goes after b. The order is now b,
  // a, c, which the enumeration and the search below expect.
  SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);
  EXPECT_EQ(GetParent(a), top);
  EXPECT_TRUE(IsChild(top, a));
  EXPECT_EQ(GetAncestor(a, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  std::vector<HWND> seen;
  // The callback can't capture, so the vector travels through the LPARAM. Returning TRUE keeps the
  // enumeration going to the last child.
  EnumChildWindows(top, [](HWND h, LPARAM l) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{b, a, c}));
  EXPECT_EQ(FindWindowA("KxRec", "tree"), top);
  // The search starts behind a, so it skips b and finds c. The class name matches whatever its
  // case, and a null title matches every window.
  EXPECT_EQ(FindWindowExA(top, a, "kxrec", nullptr), c);
  // In top's client coordinates the point lies inside b, which spans x 20 to 30 and y 0 to 10.
  // WindowFromPoint wants screen coordinates, hence the conversion before it.
  POINT inB{25, 5};
  EXPECT_EQ(ChildWindowFromPoint(top, inB), b);
  ClientToScreen(top, &inB);
  EXPECT_EQ(WindowFromPoint(inB), b);
  // Re-parenting moves the window between the lists.
  HWND other = Top("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{600, 100, 700, 200});
  // SetParent returns the previous parent.
  EXPECT_EQ(SetParent(a, other), top);
  EXPECT_EQ(GetParent(a), other);
  EXPECT_FALSE(IsChild(top, a));
  // Window longs and subclassing.
  EXPECT_EQ(GetWindowLongPtrA(b, GWLP_ID), 2);
  SetWindowLongPtrA(b, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtrA(b, GWLP_USERDATA), 1234);
  SetWindowLongPtrA(b, 8, 0x5555);
  EXPECT_EQ(GetWindowLongPtrA(b, 8), 0x5555);
  EXPECT_EQ(GetWindowLongPtrA(b, 16), 0);  // beyond the extra bytes
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  // Static for the same reason as in the creation test: the new procedure can't capture. The
  // vector is cleared because a static would keep its contents if the test ran again in this
  // process.
  static WNDPROC old;
  static std::vector<UINT> sub;
  sub.clear();
  old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(b, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(
      +[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        sub.push_back(m);
        if (m == WM_USER + 1) return 42;
        return CallWindowProcA(old, h, m, w, l);
      })));
  EXPECT_EQ(old, rec::Proc);
  // The new procedure answers this message itself and doesn't pass it on; everything else goes
  // through CallWindowProcA to rec::Proc.
  EXPECT_EQ(SendMessageA(b, WM_USER + 1, 0, 0), 42);
  rec::Clear();
  SetWindowTextA(b, "hello");
  char text[16];
  EXPECT_EQ(GetWindowTextA(b, text, sizeof text), 5);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(GetWindowTextLengthA(b), 5);
  // These entries come from rec::Proc, so they show that the messages still reach the old
  // procedure, while `sub` shows that the new one saw WM_SETTEXT as well.
  EXPECT_EQ(rec::MessagesOf(b, {WM_SETTEXT, WM_GETTEXT}), (std::vector<UINT>{WM_SETTEXT, WM_GETTEXT}));
  EXPECT_NE(std::find(sub.begin(), sub.end(), static_cast<UINT>(WM_SETTEXT)), sub.end());
  // Styles.
  rec::Clear();
  SetWindowLongPtrA(b, GWL_STYLE, GetWindowLongPtrA(b, GWL_STYLE) | WS_BORDER);
  EXPECT_EQ(rec::MessagesOf(b, {WM_STYLECHANGING, WM_STYLECHANGED}), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  EXPECT_TRUE(GetWindowLongPtrA(b, GWL_STYLE) & WS_BORDER);
  // Enabling.
  rec::Clear();
  // EnableWindow returns whether the window was disabled before the call: FALSE the first time,
  // TRUE the second. Disabling it again changes nothing and sends nothing, so the three calls
  // leave only two WM_ENABLE messages.
  EXPECT_FALSE(EnableWindow(b, FALSE));
  EXPECT_TRUE(EnableWindow(b, FALSE));
  EXPECT_FALSE(IsWindowEnabled(b));
  EXPECT_TRUE(EnableWindow(b, TRUE));
  EXPECT_EQ(rec::MessagesOf(b, {WM_ENABLE}), (std::vector<UINT>{WM_ENABLE, WM_ENABLE}));
}

TEST_F(WindowTest, CaptureKeepsMouseMovesComingOutsideTheWindow) {
  HWND top = Top("capture");
  HWND view = Child(top, 1, RECT{20, 20, 120, 120});
  // Capture is taken on the press and given up on the release, as a control does while dragging.
  // Returning false leaves the default processing in place.
  rec::Handle(view, [](HWND self, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m == WM_LBUTTONDOWN) SetCapture(self);
    if (m == WM_LBUTTONUP) ReleaseCapture();
    return false;
  });
  // Lets messages left from creation run before the log is cleared, so they can't mix with those
  // of the mouse.
  kxtest::PumpMessages();
  rec::Clear();
  kxtest::MousePress(view, POINT{50, 50});
  EXPECT_EQ(GetCapture(), view);
  kxtest::MouseMove(view, POINT{150, 130});  // over the parent, outside the view
  // Positions left of or above the view have negative client coordinates. GET_X_LPARAM keeps the
  // sign when they are read back, where LOWORD would turn -20 into 65516.
  kxtest::MouseMove(view, POINT{-20, -5});
  kxtest::MouseMove(view, POINT{300, 200});  // outside the top-level window too
  kxtest::MouseRelease(view, POINT{300, 200});
  EXPECT_EQ(GetCapture(), nullptr);
  std::vector<std::pair<int, int>> moves;
  for (const rec::Entry& e : rec::Entries())
    if (e.hwnd == view && e.msg == WM_MOUSEMOVE) moves.emplace_back(GET_X_LPARAM(e.lParam), GET_Y_LPARAM(e.lParam));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{150, 130}, {-20, -5}, {300, 200}}));
  EXPECT_TRUE(rec::MessagesOf(top, {WM_MOUSEMOVE}).empty());
  // WM_CAPTURECHANGED comes last because the handler calls ReleaseCapture while it is dealing with
  // WM_LBUTTONUP.
  EXPECT_EQ(rec::MessagesOf(view, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CAPTURECHANGED}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CAPTURECHANGED}));
  // Without the capture a move over the parent goes to the parent.
  rec::Clear();
  // The point is the same as in the first captured move. The view is 100 x 100 at (20, 20), so
  // this lies at (170, 150) in top, outside the view.
  kxtest::MouseMove(view, POINT{150, 130});
  EXPECT_EQ(rec::MessagesOf(top, {WM_MOUSEMOVE}).size(), 1u);
  EXPECT_TRUE(rec::MessagesOf(view, {WM_MOUSEMOVE}).empty());
}

TEST_F(WindowTest, DoubleClicksOnlyForClassesThatAskForThem) {
  HWND top = Top("dbl");
  HWND plain = Child(top, 1, RECT{0, 0, 50, 50});
  // The last argument selects the KxRecDbl class, the one registered with CS_DBLCLKS.
  HWND dbl = Child(top, 2, RECT{60, 0, 110, 50}, WS_CHILD | WS_VISIBLE, true);
  kxtest::PumpMessages();
  rec::Clear();
  kxtest::DoubleClick(plain, POINT{10, 10});
  kxtest::DoubleClick(dbl, POINT{10, 10});
  const std::vector<UINT> buttons = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  // Both windows get the same input. Without the class style the second press is an ordinary
  // WM_LBUTTONDOWN; with it, WM_LBUTTONDBLCLK takes the place of that press and the releases are
  // unchanged.
  EXPECT_EQ(rec::MessagesOf(plain, buttons), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_EQ(rec::MessagesOf(dbl, buttons), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

TEST_F(WindowTest, ClickActivatesAndKeysGoToTheFocusWindow) {
  HWND first = Top("first", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 210, 160});
  HWND second = Top("second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{300, 10, 500, 160});
  HWND edit = Child(first, 7, RECT{5, 5, 105, 30});
  // The window shown last holds the activation, so the click below has to move it to the other
  // frame.
  EXPECT_EQ(GetActiveWindow(), second);
  rec::Clear();
  kxtest::Click(edit, POINT{3, 3});
  EXPECT_EQ(GetActiveWindow(), first);
  // The order matters: the window is asked about activation, then about the cursor, before it
  // hears of the press. One more WM_SETCURSOR follows the press.
  EXPECT_EQ(rec::MessagesOf(edit, {WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN}),
            (std::vector<UINT>{WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_SETCURSOR}));
  EXPECT_EQ(rec::MessagesOf(first, {WM_ACTIVATE}), (std::vector<UINT>{WM_ACTIVATE}));
  for (const rec::Entry& e : rec::Entries()) {
    if (e.hwnd == first && e.msg == WM_ACTIVATE) {
      EXPECT_EQ(LOWORD(e.wParam), WA_CLICKACTIVE);
    }
  }
  SetFocus(edit);
  EXPECT_EQ(GetFocus(), edit);
  rec::Clear();
  kxtest::KeyClick(edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  kxtest::KeyPress(edit, Qt::Key_Shift, Qt::ShiftModifier);
  kxtest::KeyClick(edit, Qt::Key_B, Qt::ShiftModifier, QStringLiteral("B"));
  // GetKeyState sets the top bit of its SHORT while the key is down, so "down" reads as a negative
  // number.
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  kxtest::KeyRelease(edit, Qt::Key_Shift, Qt::NoModifier);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  kxtest::KeyClick(edit, Qt::Key_E, Qt::NoModifier, QString(QChar(0x20AC)));  // the euro sign of a keyboard layout
  std::vector<std::pair<UINT, WPARAM>> keys;
  for (const rec::Entry& e : rec::Entries())
    if (e.hwnd == edit && (e.msg == WM_KEYDOWN || e.msg == WM_KEYUP || e.msg == WM_CHAR)) keys.emplace_back(e.msg, e.wParam);
  // WM_KEYDOWN and WM_KEYUP carry the virtual key, which is 'A' with or without shift, while
  // WM_CHAR carries the character typed, here 'a'. The shift key sends no WM_CHAR. The euro sign
  // arrives as the single byte 0xA4, not as 0x20AC.
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}, {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'B'}, {WM_CHAR, 'B'},
      {WM_KEYUP, 'B'},   {WM_KEYUP, VK_SHIFT}, {WM_KEYDOWN, 'E'}, {WM_CHAR, 0xA4}, {WM_KEYUP, 'E'}};
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(rec::MessagesOf(first, {WM_KEYDOWN}).empty());
}

TEST_F(WindowTest, AcceleratorsTurnKeysIntoCommands) {
  HWND top = Top("accel");
  SetFocus(top);
  // Entries with FVIRTKEY match a virtual key together with its exact modifiers, so the two for
  // 'S' stay apart as 100 and 103, and S alone matches neither. The entry without it matches the
  // character 'x' from WM_CHAR.
  ACCEL table[] = {{FVIRTKEY | FCONTROL, 'S', 100}, {FVIRTKEY, VK_F5, 101}, {0, 'x', 102}, {FVIRTKEY | FSHIFT | FCONTROL, 'S', 103}};
  HACCEL accel = CreateAcceleratorTableA(table, 4);
  ASSERT_TRUE(accel);
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString text;
    int command;  // 0: none
  };
  const std::vector<Case> cases = {
      {"ctrl+s", Qt::Key_S, Qt::ControlModifier, QString(QChar(0x13)), 100},
      {"f5", Qt::Key_F5, Qt::NoModifier, QString(), 101},
      {"character x", Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), 102},
      {"ctrl+shift+s", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x13)), 103},
      {"plain s", Qt::Key_S, Qt::NoModifier, QStringLiteral("s"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The modifiers are keys of their own.
    if (c.mods & Qt::ControlModifier) kxtest::KeyPress(top, Qt::Key_Control, Qt::ControlModifier);
    if (c.mods & Qt::ShiftModifier) kxtest::KeyPress(top, Qt::Key_Shift, c.mods);
    QWidget* v = kxuser::ViewOf(top);
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods, c.text);
    // The press goes straight to the view's widget, so that the loop below can take the resulting
    // message from the queue and offer it to the accelerator table.
    QApplication::sendEvent(v, &press);
    rec::Clear();
    MSG m;
    int command = 0;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      // A translated key has already become a WM_COMMAND and must not be dispatched as well. For
      // "character x" the key message matches nothing; TranslateMessage then posts a WM_CHAR, and
      // a later turn of the loop matches that.
      if (TranslateAcceleratorA(top, accel, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    for (const rec::Entry& e : rec::Entries())
      if (e.msg == WM_COMMAND) {
        command = LOWORD(e.wParam);
        // A high word of 1 marks a command from an accelerator; one from a menu has 0.
        EXPECT_EQ(HIWORD(e.wParam), 1);
      }
    EXPECT_EQ(command, c.command);
    // Released in the reverse order of the presses, so no modifier is still down when the next
    // case starts.
    kxtest::KeyRelease(top, c.key, c.mods, c.text);
    if (c.mods & Qt::ShiftModifier) kxtest::KeyRelease(top, Qt::Key_Shift, Qt::NoModifier);
    if (c.mods & Qt::ControlModifier) kxtest::KeyRelease(top, Qt::Key_Control, Qt::NoModifier);
  }
  ACCEL copy[8];
  // With a null buffer the call returns the number of entries. The second call copies all four in
  // table order, so index 3 is the ctrl+shift+S entry.
  EXPECT_EQ(CopyAcceleratorTableA(accel, nullptr, 0), 4);
  EXPECT_EQ(CopyAcceleratorTableA(accel, copy, 8), 4);
  EXPECT_EQ(copy[3].cmd, 103);
  EXPECT_TRUE(DestroyAcceleratorTable(accel));
  EXPECT_FALSE(DestroyAcceleratorTable(accel));
}

TEST_F(WindowTest, ShowWindowStatesAndActivation) {
  HWND a = Top("a", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 200});
  rec::Clear();
  // ShowWindow returns whether the window was visible before: FALSE here, TRUE for the maximize
  // and hide calls further down.
  EXPECT_FALSE(ShowWindow(a, SW_SHOWNORMAL));
  EXPECT_TRUE(IsWindowVisible(a));
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(rec::MessagesOf(a, {WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}),
            (std::vector<UINT>{WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(GetFocus(), a);
  EXPECT_TRUE(ShowWindow(a, SW_MAXIMIZE));
  EXPECT_TRUE(IsZoomed(a));
  RECT work, r;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(a, &r);
  // A maximized window covers the work area exactly, and restoring it must bring back the width of
  // 300 it was created with.
  EXPECT_TRUE(EqualRect(&r, &work));
  ShowWindow(a, SW_RESTORE);
  GetWindowRect(a, &r);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_FALSE(IsZoomed(a));
  HWND popup = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOPMOST, rec::ClassName(), "menu", WS_POPUP, 10, 10, 50, 50, a,
                               nullptr, nullptr, nullptr);
  ShowWindow(popup, SW_SHOWNA);
  EXPECT_EQ(GetActiveWindow(), a);  // a popup that never takes activation
  // WS_EX_NOACTIVATE keeps the popup from becoming active, so asking for the focus there leaves it
  // with the owner.
  SetFocus(popup);
  EXPECT_EQ(GetFocus(), a);
  EXPECT_TRUE(ShowWindow(a, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(a));
  EXPECT_TRUE(IsWindowVisible(popup));  // an owned popup keeps its own state
  DestroyWindow(popup);
}

// Hiding by SetWindowPos leaves the activation where it is, as the desktop does (only
// ShowWindow's hide and destruction hand it on): the end of a modal loop hides the dialog
// while its owner is still disabled, then enables the owner and activates it again. Handed
// on at the hide, the activation went to another frame, which came over the owner.
TEST_F(WindowTest, HidingBySetWindowPosKeepsTheActivationForTheOwnerToTakeBack) {
  HWND other = Top("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 210, 160});
  HWND owner = Top("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{300, 10, 500, 160});
  HWND dialog = CreateWindowExA(WS_EX_DLGMODALFRAME, rec::ClassName(), "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                50, 50, 100, 80, owner, nullptr, nullptr, nullptr);
  HWND field = Child(dialog, 4, RECT{5, 5, 50, 25});
  // The focus is put in a child of the dialog, so the hide has something to take away: the dialog
  // stays active, yet the focus may not remain inside a hidden window.
  SetFocus(field);
  ASSERT_EQ(GetActiveWindow(), dialog);
  // The same steps as at the end of a modal loop: the owner is disabled, the dialog is hidden, the
  // owner is enabled, and only then is it activated.
  EnableWindow(owner, FALSE);
  SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_EQ(GetActiveWindow(), dialog) << "the hide handed the activation on";
  EXPECT_EQ(GetFocus(), nullptr) << "the focus stayed in the hidden dialog";
  EnableWindow(owner, TRUE);
  SetActiveWindow(owner);
  EXPECT_EQ(GetActiveWindow(), owner);
  std::vector<HWND> order;
  for (HWND h = GetWindow(owner, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
    if (h == owner || h == other) order.push_back(h);
  // The owner has to be in front of the other frame, which shows that the activation didn't pass
  // through that frame on the way.
  EXPECT_EQ(order, (std::vector<HWND>{owner, other}));
  // The hidden dialog is no longer active, so its destruction must leave the activation with the
  // owner.
  DestroyWindow(dialog);
  EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(WindowTest, HidingOrDestroyingTheActiveWindowActivatesAnotherAndMovesTheFocus) {
  HWND first = Top("first", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 210, 160});
  HWND second = Top("second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{300, 10, 500, 160});
  HWND field = Child(second, 3, RECT{5, 5, 50, 25});
  SetFocus(field);
  ASSERT_EQ(GetActiveWindow(), second);
  rec::Clear();
  // Hiding the focus window gives the focus to its parent.
  ShowWindow(field, SW_HIDE);
  EXPECT_EQ(GetFocus(), second);
  EXPECT_EQ(rec::MessagesOf(field, {WM_KILLFOCUS}), (std::vector<UINT>{WM_KILLFOCUS}));
  // Hiding the active window activates the next visible one.
  ShowWindow(second, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(GetFocus(), first);
  // SW_SHOW activates the window as well as showing it, which sets up the dialog steps that
  // follow.
  ShowWindow(second, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), second);
  // A window owned by the active one takes activation and gives it back to its owner.
  HWND dialog = CreateWindowExA(WS_EX_DLGMODALFRAME, rec::ClassName(), "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                50, 50, 100, 80, second, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetActiveWindow(), dialog);
  // The owner remembers which of its popups was active last.
  EXPECT_EQ(GetLastActivePopup(second), dialog);
  DestroyWindow(dialog);
  EXPECT_EQ(GetActiveWindow(), second);
  // Disabled windows keep neither focus nor capture.
  SetFocus(second);
  // Capture and focus are both given to the window first, so disabling it has to take both away,
  // leaving no window with either.
  SetCapture(second);
  EnableWindow(second, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EnableWindow(second, TRUE);
}

// The window system connected ahead of the first window: the connecting thread is the
// user-interface thread (again and again), another thread is not made one, and a top-level
// window made afterwards shows on the connection made.
TEST_F(WindowTest, TheWindowSystemConnectedAheadStaysWithTheUserInterfaceThread) {
  EXPECT_TRUE(KxConnectWindowSystem());
  // Called a second time on purpose: a repeated call on the same thread must succeed too.
  EXPECT_TRUE(KxConnectWindowSystem());
  // Starts as TRUE, so the check passes only if the other thread really stored FALSE. The join
  // comes before the read, so the two threads never touch the variable at once.
  BOOL elsewhere = TRUE;
  std::thread other([&] { elsewhere = KxConnectWindowSystem(); });
  other.join();
  EXPECT_FALSE(elsewhere);
  HWND h = Top("after the connection");
  ASSERT_NE(h, nullptr);
  kxtest::PumpMessages();
  EXPECT_TRUE(IsWindowVisible(h));
  // Qt's application object must still belong to this thread after another thread has asked for
  // the connection.
  EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
}
