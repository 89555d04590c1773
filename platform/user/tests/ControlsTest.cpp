// The standard controls driven through the real input path: buttons, statics, edits,
// combo boxes, list boxes and trackbars, with the notifications, owner-draw records and
// colour messages their parent receives, and their pixels.
#include "ControlFixture.h"

using kxtest::ControlTest;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 160, 0);

QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

// ---- buttons ----------------------------------------------------------------------------

TEST_F(ControlTest, PushButtonClickSendsBnClickedWithItsId) {
  HWND b = Child(WC_BUTTONA, "&Apply", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 90, 26, 1234);
  Pump();
  Click(b, 20, 10);
  ASSERT_EQ(CountCommands(1234, BN_CLICKED), 1);
  EXPECT_EQ(commands.back().from, b);
  EXPECT_EQ(GetFocus(), b) << "a click gives the button the focus";

  // Pressed inside, released outside: no click; the button shows unpressed again.
  Clear();
  MouseDown(b, 20, 10);
  EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  MouseMove(b, 200, 100, MK_LBUTTON);
  EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  MouseUp(b, 200, 100);
  EXPECT_EQ(CountCommands(1234, BN_CLICKED), 0);

  // Space on the focused button, and BM_CLICK.
  Key(VK_SPACE);
  EXPECT_EQ(CountCommands(1234, BN_CLICKED), 1);
  SendMessageA(b, BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(CountCommands(1234, BN_CLICKED), 2);

  // A disabled button gets no input.
  EnableWindow(b, FALSE);
  Click(b, 20, 10);
  EXPECT_EQ(CountCommands(1234, BN_CLICKED), 2);
  EnableWindow(b, TRUE);
  SavePng(Shown(parent), "Controls_PushButton");
}

// The same through Qt: a QTest click on the top-level widget, our translation and hit
// test, the queue and the button's handler; typing through QTest key events.
TEST_F(ControlTest, QtMouseAndKeyEventsReachTheControls) {
  HWND b = Child(WC_BUTTONA, "OK", BS_DEFPUSHBUTTON, 10, 10, 80, 26, 1);
  HWND e = Child(WC_EDITA, "", WS_BORDER | ES_AUTOHSCROLL, 10, 50, 150, 22, 2);
  kxtest::Click(b, POINT{30, 12});
  EXPECT_EQ(CountCommands(1, BN_CLICKED), 1);
  kxtest::Click(e, POINT{5, 5});
  EXPECT_EQ(GetFocus(), e);
  kxtest::TypeText(e, "Qt 1");
  EXPECT_EQ(Text(e), "Qt 1");
}

TEST_F(ControlTest, AutomaticCheckBoxesCycleAndPlainOnesOnlyNotify) {
  struct Case {
    LONG style;
    std::vector<UINT> after;  // check state after each click
  };
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED}},
  };
  int id = 300;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    HWND c = Child(WC_BUTTONA, "Check", k.style, 10, 10, 120, 20, ++id);
    Clear();
    for (size_t i = 0; i < k.after.size(); ++i) {
      Click(c, 5, 10);
      EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), static_cast<LRESULT>(k.after[i])) << "click " << i;
    }
    EXPECT_EQ(CountCommands(id, BN_CLICKED), static_cast<int>(k.after.size()));
    DestroyWindow(c);
  }
  // BM_SETCHECK on a two-state box turns "indeterminate" into "checked".
  HWND two = Child(WC_BUTTONA, "Two", BS_AUTOCHECKBOX, 10, 40, 120, 20, 399);
  SendMessageA(two, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(SendMessageA(two, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ControlTest, AutomaticRadioButtonsCheckOnePerGroup) {
  HWND a = Child(WC_BUTTONA, "A", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 20, 401);
  HWND b = Child(WC_BUTTONA, "B", BS_AUTORADIOBUTTON, 10, 32, 80, 20, 402);
  HWND c = Child(WC_BUTTONA, "C", BS_AUTORADIOBUTTON, 10, 54, 80, 20, 403);
  HWND d = Child(WC_BUTTONA, "D", BS_AUTORADIOBUTTON | WS_GROUP, 10, 90, 80, 20, 404);
  SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(d, BM_SETCHECK, BST_CHECKED, 0);
  Click(b, 5, 10);
  EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(d, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group keeps its choice";
  EXPECT_EQ(CountCommands(402, BN_CLICKED), 1);
  Click(c, 5, 10);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  SavePng(Shown(parent), "Controls_RadioButtons");
}

TEST_F(ControlTest, OwnerDrawnButtonAsksItsParentToDrawAtEachStateChange) {
  onDrawItem = [](DRAWITEMSTRUCT* dis) {
    HBRUSH br = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? kBlue : kRed);
    FillRect(dis->hDC, &dis->rcItem, br);
    DeleteObject(br);
    HGDIOBJ old = SelectObject(dis->hDC, GetStockObject(WHITE_BRUSH));
    Ellipse(dis->hDC, 10, 5, 50, 25);
    SelectObject(dis->hDC, old);
  };
  HWND b = Child(WC_BUTTONA, "", BS_OWNERDRAW, 20, 20, 60, 30, 77);
  UpdateWindow(b);
  Pump();
  ASSERT_FALSE(draws.empty());
  const DRAWITEMSTRUCT first = draws.front();
  EXPECT_EQ(first.CtlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(first.CtlID, 77u);
  EXPECT_EQ(first.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(first.hwndItem, b);
  EXPECT_EQ(first.rcItem.right, 60);
  EXPECT_EQ(first.rcItem.bottom, 30);
  EXPECT_EQ(first.itemState & (ODS_SELECTED | ODS_FOCUS), 0u);

  // The button's pixels are the parent's drawing, byte for byte.
  const QImage expected = DrawnInMemory(60, 30, [](HDC dc) {
    HBRUSH br = CreateSolidBrush(kRed);
    RECT r{0, 0, 60, 30};
    FillRect(dc, &r, br);
    DeleteObject(br);
    HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Ellipse(dc, 10, 5, 50, 25);
    SelectObject(dc, old);
  });
  EXPECT_EQ(Differences(Shown(b), expected), 0);

  // Pressing redraws with ODA_SELECT and ODS_SELECTED (and ODS_FOCUS: it took the focus).
  Clear();
  MouseDown(b, 5, 5);
  bool selected = false, focused = false;
  for (const DRAWITEMSTRUCT& d : draws) {
    selected |= d.itemAction == ODA_SELECT && (d.itemState & ODS_SELECTED);
    focused |= (d.itemState & ODS_FOCUS) != 0;
  }
  EXPECT_TRUE(selected);
  EXPECT_TRUE(focused);
  EXPECT_EQ(Shown(b).pixel(2, 2) & 0xFFFFFF, Rgb(kBlue) & 0xFFFFFF);
  MouseUp(b, 5, 5);
  EXPECT_EQ(CountCommands(77, BN_CLICKED), 1);
  EXPECT_EQ(Shown(b).pixel(2, 2) & 0xFFFFFF, Rgb(kRed) & 0xFFFFFF);
}

// ---- statics ----------------------------------------------------------------------------

TEST_F(ControlTest, StaticUsesTheBrushAndColourOfWmCtlColorStatic) {
  staticBrush = CreateSolidBrush(kGreen);
  staticText = kBlue;
  HWND s = Child(WC_STATICA, "Hello", SS_LEFT, 10, 10, 100, 20, 501);
  const QImage img = Shown(s);
  int green = 0, blue = 0, other = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y) & 0xFFFFFF;
      if (p == (Rgb(kGreen) & 0xFFFFFF)) ++green;
      else if (p == (Rgb(kBlue) & 0xFFFFFF)) ++blue;
      else ++other;
    }
  EXPECT_GT(green, 100 * 20 / 2) << "the background is the parent's brush";
  EXPECT_GT(blue, 10) << "the text is in the parent's colour";
  EXPECT_EQ(other, 0) << "no antialiasing, no other colour";
  bool asked = false;
  for (UINT m : messages) asked |= m == WM_CTLCOLORSTATIC;
  EXPECT_TRUE(asked);

  // SS_NOTIFY clicks notify; plain statics let the click through to the parent.
  HWND n = Child(WC_STATICA, "Click", SS_LEFT | SS_NOTIFY, 10, 40, 100, 20, 502);
  Click(n, 5, 5);
  EXPECT_EQ(CountCommands(502, STN_CLICKED), 1);
  Clear();
  Click(s, 5, 5);
  EXPECT_EQ(CountCommands(501, STN_CLICKED), 0);
  SavePng(Shown(parent), "Controls_Statics");
  DeleteObject(staticBrush);
  staticBrush = nullptr;
}

TEST_F(ControlTest, OwnerDrawnStaticSendsDrawItem) {
  HWND s = Child(WC_STATICA, "", SS_OWNERDRAW, 10, 10, 40, 20, 503);
  UpdateWindow(s);
  Pump();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().CtlType, static_cast<UINT>(ODT_STATIC));
  EXPECT_EQ(draws.back().CtlID, 503u);
  EXPECT_EQ(draws.back().hwndItem, s);
  EXPECT_EQ(draws.back().rcItem.right, 40);
}

// ---- edits ------------------------------------------------------------------------------

TEST_F(ControlTest, EditTypingSelectionAndNotifications) {
  HWND e = Child(WC_EDITA, "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 150, 22, 601);
  SetFocus(e);
  Pump();
  Clear();
  Type("Hello");
  EXPECT_EQ(Text(e), "Hello");
  EXPECT_EQ(CountCommands(601, EN_CHANGE), 5);
  EXPECT_EQ(CountCommands(601, EN_UPDATE), 5);
  // EN_UPDATE comes before EN_CHANGE for each change.
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands[0].code, EN_UPDATE);
  EXPECT_EQ(commands[1].code, EN_CHANGE);
  DWORD a = 0, b = 0;
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 5u);
  EXPECT_EQ(b, 5u);

  // Shift+Left twice selects "lo"; typing replaces the selection.
  KeyDown(VK_SHIFT);
  Key(VK_LEFT);
  Key(VK_LEFT);
  KeyUp(VK_SHIFT);
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 3u);
  EXPECT_EQ(b, 5u);
  Type("p!");
  EXPECT_EQ(Text(e), "Help!");
  Key(VK_BACK);
  EXPECT_EQ(Text(e), "Help");
  Key(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(Text(e), "elp");

  // EM_SETSEL and EM_REPLACESEL; undo restores the text before the last change.
  SendMessageA(e, EM_SETSEL, 0, -1);
  SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("World"));
  EXPECT_EQ(Text(e), "World");
  EXPECT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
  SendMessageA(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), "elp");
  EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));

  // WM_SETTEXT of a single-line field resets the modified flag and reports the change.
  Clear();
  SetWindowTextA(e, "Text");
  EXPECT_EQ(Text(e), "Text");
  EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  EXPECT_EQ(CountCommands(601, EN_CHANGE), 1);

  // Clicking places the caret: a click at the far left puts it before the first character.
  Click(e, 1, 10);
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 0u);
  Type("*");
  EXPECT_EQ(Text(e), "*Text");
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 1u);
  // The selection shows in the highlight colours, and only the selection.
  auto highlighted = [&] {
    const QImage img = Shown(e);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (Rgb(GetSysColor(COLOR_HIGHLIGHT)) & 0xFFFFFF);
    return n;
  };
  EXPECT_EQ(highlighted(), 0);
  SendMessageA(e, EM_SETSEL, 0, -1);
  const int all = highlighted();
  EXPECT_GT(all, 0);
  SendMessageA(e, EM_SETSEL, 0, 1);
  EXPECT_GT(highlighted(), 0);
  EXPECT_LT(highlighted(), all);
  SavePng(Shown(parent), "Controls_Edit");
}

TEST_F(ControlTest, EditLimitsNumbersAndReadOnly) {
  struct Case {
    LONG style;
    int limit;
    std::string typed;
    std::string expected;
    int maxText;  // EN_MAXTEXT notifications
  };
  const Case cases[] = {
      {ES_AUTOHSCROLL, 5, "abcdefg", "abcde", 2},
      {ES_AUTOHSCROLL | ES_NUMBER, 0, "1a2-3", "123", 0},
      {ES_AUTOHSCROLL | ES_READONLY, 0, "abc", "", 0},
      {ES_AUTOHSCROLL | ES_UPPERCASE, 0, "aBc", "ABC", 0},
      {ES_AUTOHSCROLL | ES_PASSWORD, 0, "pw", "pw", 0},
  };
  int id = 610;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    HWND e = Child(WC_EDITA, "", WS_BORDER | k.style, 10, 10, 150, 22, ++id);
    if (k.limit) SendMessageA(e, EM_LIMITTEXT, static_cast<WPARAM>(k.limit), 0);
    SetFocus(e);
    Clear();
    Type(k.typed);
    EXPECT_EQ(Text(e), k.expected);
    EXPECT_EQ(CountCommands(id, EN_MAXTEXT), k.maxText);
    if (k.style & ES_PASSWORD) {
      EXPECT_EQ(SendMessageA(e, EM_GETPASSWORDCHAR, 0, 0), '*');
    }
    DestroyWindow(e);
  }
}

TEST_F(ControlTest, EditSubclassSeesAndFiltersWmChar) {
  HWND e = Child(WC_EDITA, "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 150, 22, 620);
  static WNDPROC original = nullptr;
  static std::string seen;
  seen.clear();
  // A subclass that swallows 'x' and passes everything else on.
  original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(
      +[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CHAR) {
          seen.push_back(static_cast<char>(w));
          if (w == 'x') return 0;
        }
        return CallWindowProcA(original, h, m, w, l);
      })));
  SetFocus(e);
  Type("axbx");
  EXPECT_EQ(seen, "axbx");
  EXPECT_EQ(Text(e), "ab");
}

TEST_F(ControlTest, MultiLineEditKeepsLineEndsAndLines) {
  HWND e = Child(WC_EDITA, "", WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, 10, 10, 200, 80,
                 630);
  SetFocus(e);
  Type("one");
  Key(VK_RETURN);
  Type("two");
  EXPECT_EQ(Text(e), "one\r\ntwo");
  EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 1, 0), 5);
  EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, 5, 0), 3);
  EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, 6, 0), 1);
  Key(VK_UP);
  Type("!");
  EXPECT_EQ(Text(e), "one!\r\ntwo");
  // WM_SETTEXT of a multi-line field does not report a change.
  Clear();
  SetWindowTextA(e, "a\r\nb\r\nc");
  EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(CountCommands(630, EN_CHANGE), 0);
  char line[16] = {};
  *reinterpret_cast<WORD*>(line) = sizeof(line);
  EXPECT_EQ(SendMessageA(e, EM_GETLINE, 2, reinterpret_cast<LPARAM>(line)), 1);
  EXPECT_EQ(line[0], 'c');
}
