// The standard controls driven through the real input path: buttons, statics, edits,
// combo boxes, list boxes and trackbars, with the notifications, owner-draw records and
// colour messages their parent receives, and their pixels.
#include "ControlFixture.h"

using kxtest::ControlTest;
using namespace controltest;

// ---- buttons ----------------------------------------------------------------------------

TEST_F(ControlTest, PushButtonClickSendsBnClickedWithItsId) {
  // The id 1234 comes back to the parent in its command notifications, so the counts below filter
  // on it. The & in the caption marks the mnemonic and is not shown as text.
  HWND b = Child(WC_BUTTONA, "&Apply", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 90, 26, 1234);
  Pump();
  Click(b, 20, 10);
  // An ASSERT, because commands.back() on the next line needs at least one recorded command.
  ASSERT_EQ(CountCommands(1234, BN_CLICKED), 1);
  EXPECT_EQ(commands.back().from, b);
  EXPECT_EQ(GetFocus(), b) << "a click gives the button the focus";

  // Pressed inside, released outside: no click; the button shows unpressed again.
  Clear();
  // Points are relative to the button, which is 90 by 26, so (200, 100) lies well outside it. The
  // button still has to get the move and the release, because the press captured the mouse.
  MouseDown(b, 20, 10);
  EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // MK_LBUTTON says that the button is still held during the move; the state must drop here
  // already, before the release.
  MouseMove(b, 200, 100, MK_LBUTTON);
  EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  MouseUp(b, 200, 100);
  EXPECT_EQ(CountCommands(1234, BN_CLICKED), 0);

  // Space on the focused button, and BM_CLICK.
  Key(VK_SPACE);
  // The count was cleared before the abandoned press, so Space makes it 1, BM_CLICK makes it 2,
  // and the click on the disabled button must leave it at 2. Space reaches the button because the
  // press above left the focus there.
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
  // The qualified kxtest::Click takes a POINT and goes in through Qt; the plain Click used by the
  // other cases takes x and y and is another function.
  kxtest::Click(b, POINT{30, 12});
  EXPECT_EQ(CountCommands(1, BN_CLICKED), 1);
  kxtest::Click(e, POINT{5, 5});
  EXPECT_EQ(GetFocus(), e);
  // The text has a capital, a small letter, a space and a digit, so the key translation has to get
  // the shift state right as well as the key.
  kxtest::TypeText(e, "Qt 1");
  EXPECT_EQ(Text(e), "Qt 1");
}

// Mouse presses and releases change the pushed state through BM_SETSTATE, so a subclass
// that adds its own flag to every BM_SETSTATE keeps a locked button highlighted.
TEST_F(ControlTest, SubclassHoldingBmSetStateKeepsTheButtonPushed) {
  HWND b = Child(WC_BUTTONA, "Lock", BS_PUSHBUTTON, 10, 10, 80, 26, 1501);
  // Both are static because the window procedure below must be a plain function pointer: a lambda
  // converts to one only if it captures nothing, and it can still use static locals.
  static WNDPROC original = nullptr;
  static std::vector<WPARAM> states;
  // Static data outlives the test body, so a repeated run in one process would otherwise start
  // with the old states.
  states.clear();
  // The unary + turns the lambda into a function pointer, which can then be cast. The replaced
  // procedure is kept because the subclass hands its messages on to it.
  original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(b, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(
      +[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == BM_SETSTATE) {
          // Recorded before the flag is added, so the vector holds what the control itself sent: 1
          // for the press and 0 for the release. The button's own procedure gets 1 both times,
          // since 0 | 1 is 1.
          states.push_back(w);
          w |= 1;  // locked
        }
        return CallWindowProcA(original, h, m, w, l);
      })));
  Click(b, 20, 10);
  EXPECT_EQ(CountCommands(1501, BN_CLICKED), 1);
  // Guards front() and back(), and makes sure that press and release were two separate messages.
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states.front(), 1u) << "pressed";
  EXPECT_EQ(states.back(), 0u) << "released";
  EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED) << "held by the subclass";
}

TEST_F(ControlTest, AutomaticCheckBoxesCycleAndPlainOnesOnlyNotify) {
  struct Case {
    LONG style;
    std::vector<UINT> after;  // check state after each click
  };
  // Each box starts unchecked. The three-state one goes 0, 1, 2 and back to 0 on its third click;
  // BS_CHECKBOX stays at 0, since changing its check is left to the parent.
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED}},
  };
  int id = 300;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    HWND c = Child(WC_BUTTONA, "Check", k.style, 10, 10, 120, 20, ++id);
    // Drops what creating the control may have reported, so that the count after the loop covers
    // the clicks alone.
    Clear();
    for (size_t i = 0; i < k.after.size(); ++i) {
      Click(c, 5, 10);
      EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), static_cast<LRESULT>(k.after[i])) << "click " << i;
    }
    // One notification per click is due whether or not the check changed, so BS_CHECKBOX must
    // report 2 with its state still unchecked.
    EXPECT_EQ(CountCommands(id, BN_CLICKED), static_cast<int>(k.after.size()));
    // The next case puts its control at the same place, so this one has to go first or the two
    // would overlap.
    DestroyWindow(c);
  }
  // BM_SETCHECK on a two-state box turns "indeterminate" into "checked".
  HWND two = Child(WC_BUTTONA, "Two", BS_AUTOCHECKBOX, 10, 40, 120, 20, 399);
  SendMessageA(two, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(SendMessageA(two, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ControlTest, AutomaticRadioButtonsCheckOnePerGroup) {
  // A group runs from a control with WS_GROUP up to the next one that has it, in creation order.
  // A, B and C therefore form one group and D starts another.
  HWND a = Child(WC_BUTTONA, "A", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 20, 401);
  HWND b = Child(WC_BUTTONA, "B", BS_AUTORADIOBUTTON, 10, 32, 80, 20, 402);
  HWND c = Child(WC_BUTTONA, "C", BS_AUTORADIOBUTTON, 10, 54, 80, 20, 403);
  HWND d = Child(WC_BUTTONA, "D", BS_AUTORADIOBUTTON | WS_GROUP, 10, 90, 80, 20, 404);
  // Both groups begin with a choice, so the click on B has one to take away (A) and one that it
  // must leave alone (D).
  SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(d, BM_SETCHECK, BST_CHECKED, 0);
  Click(b, 5, 10);
  EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(d, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group keeps its choice";
  EXPECT_EQ(CountCommands(402, BN_CLICKED), 1);
  // The second click moves the choice from B to C, which shows that the clearing also works
  // backwards in the group and not just for its first member.
  Click(c, 5, 10);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  SavePng(Shown(parent), "Controls_RadioButtons");
}

TEST_F(ControlTest, OwnerDrawnButtonAsksItsParentToDrawAtEachStateChange) {
  // The fill colour carries the state: red when released, blue when selected. The ellipse starts
  // at (10, 5), so the pixel at (2, 2) shows the fill and can be read as the state further down.
  onDrawItem = [](DRAWITEMSTRUCT* dis) {
    HBRUSH br = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? kBlue : kRed);
    FillRect(dis->hDC, &dis->rcItem, br);
    DeleteObject(br);
    HGDIOBJ old = SelectObject(dis->hDC, GetStockObject(WHITE_BRUSH));
    Ellipse(dis->hDC, 10, 5, 50, 25);
    // The brush selected on entry goes back in, because the device context belongs to the caller
    // and is used on after the handler returns.
    SelectObject(dis->hDC, old);
  };
  HWND b = Child(WC_BUTTONA, "", BS_OWNERDRAW, 20, 20, 60, 30, 77);
  // Forces the first paint now instead of waiting for the queue to run dry; the draw records
  // checked below come from it.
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
  // Only these two bits are compared, so other state bits may be set without failing the case.
  EXPECT_EQ(first.itemState & (ODS_SELECTED | ODS_FOCUS), 0u);

  // The button's pixels are the parent's drawing, byte for byte.
  const QImage expected = DrawnInMemory(60, 30, [](HDC dc) {
    // Repeats the calls of the released state in onDrawItem above. The two must be changed
    // together, because the comparison allows no differing pixel.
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
  // Focus and selection may arrive in different draw records, so both flags are gathered over all
  // records of the press instead of being expected in one.
  bool selected = false, focused = false;
  for (const DRAWITEMSTRUCT& d : draws) {
    selected |= d.itemAction == ODA_SELECT && (d.itemState & ODS_SELECTED);
    focused |= (d.itemState & ODS_FOCUS) != 0;
  }
  EXPECT_TRUE(selected);
  EXPECT_TRUE(focused);
  // The mask removes the alpha byte of QRgb, so that only red, green and blue are compared.
  EXPECT_EQ(Shown(b).pixel(2, 2) & 0xFFFFFF, Rgb(kBlue) & 0xFFFFFF);
  MouseUp(b, 5, 5);
  EXPECT_EQ(CountCommands(77, BN_CLICKED), 1);
  EXPECT_EQ(Shown(b).pixel(2, 2) & 0xFFFFFF, Rgb(kRed) & 0xFFFFFF);

  // The default-button toggling of a dialog leaves it owner-drawn.
  for (WPARAM type : {static_cast<WPARAM>(BS_DEFPUSHBUTTON), static_cast<WPARAM>(BS_PUSHBUTTON)}) {
    // A dialog sends BM_SETSTYLE when the default button changes. Taking the new type literally
    // would replace BS_OWNERDRAW, and the parent would no longer be asked to draw.
    SendMessageA(b, BM_SETSTYLE, type, TRUE);
    // The low four bits hold the button type; the mask leaves out WS_CHILD and the other style
    // bits.
    EXPECT_EQ(GetWindowLongA(b, GWL_STYLE) & 0x0F, static_cast<LONG>(BS_OWNERDRAW));
  }
}

// ---- statics ----------------------------------------------------------------------------

TEST_F(ControlTest, StaticUsesTheBrushAndColourOfWmCtlColorStatic) {
  // Brush and text colour are set before the control exists, so its first paint already gets them.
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
  // The static has 100 * 20 = 2000 pixels, so more than 1000 must be background; the text may take
  // the rest.
  EXPECT_GT(green, 100 * 20 / 2) << "the background is the parent's brush";
  EXPECT_GT(blue, 10) << "the text is in the parent's colour";
  // Holds only if the text is drawn without smoothing: a single blended edge pixel would count as
  // other.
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
  // The brush is deleted only after the last picture, since painting the statics asks for it; the
  // null then keeps the deleted handle from being used again.
  DeleteObject(staticBrush);
  staticBrush = nullptr;
}

TEST_F(ControlTest, OwnerDrawnStaticSendsDrawItem) {
  HWND s = Child(WC_STATICA, "", SS_OWNERDRAW, 10, 10, 40, 20, 503);
  // The drawing request comes with the paint, so the window is updated before the records are
  // read.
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
  // Taking the focus notifies the parent as well. Without this, commands[0] would not be the
  // EN_UPDATE of the first letter.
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
  // EM_GETSEL gives the start and the position after the last selected character. Equal values
  // mean a bare caret, here behind the five letters.
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 5u);
  EXPECT_EQ(b, 5u);

  // Shift+Left twice selects "lo"; typing replaces the selection.
  KeyDown(VK_SHIFT);
  Key(VK_LEFT);
  Key(VK_LEFT);
  KeyUp(VK_SHIFT);
  // The anchor stays at 5 while the caret moves to 3; the message reports the lower position
  // first, so the result is 3 and 5 although the selection was made backwards.
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 3u);
  EXPECT_EQ(b, 5u);
  // The p replaces "lo", which gives "Help", and the ! follows at the caret.
  Type("p!");
  EXPECT_EQ(Text(e), "Help!");
  Key(VK_BACK);
  EXPECT_EQ(Text(e), "Help");
  // Home puts the caret at 0, so that Delete takes the H in front of it and not a character at the
  // end.
  Key(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(Text(e), "elp");

  // EM_SETSEL and EM_REPLACESEL; undo restores the text before the last change.
  SendMessageA(e, EM_SETSEL, 0, -1);
  // The TRUE makes the replacement undoable; with FALSE the EM_CANUNDO check below would fail.
  SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("World"));
  EXPECT_EQ(Text(e), "World");
  EXPECT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
  SendMessageA(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), "elp");
  // Undo brings the old text back but does not clear the modified flag.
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
    // Counts the pixels in the highlight colour, compared without alpha. The picture is taken
    // inside the lambda, so each call sees the selection of that moment.
    const QImage img = Shown(e);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (Rgb(GetSysColor(COLOR_HIGHLIGHT)) & 0xFFFFFF);
    return n;
  };
  // The caret stands at 1 with nothing selected, so no pixel may have the highlight colour yet.
  EXPECT_EQ(highlighted(), 0);
  SendMessageA(e, EM_SETSEL, 0, -1);
  const int all = highlighted();
  EXPECT_GT(all, 0);
  // Selects only the "*" of "*Text", so the count must lie above zero and below that of all five
  // characters.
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
  // With a limit of 5 the letters f and g are refused, hence two EN_MAXTEXT. Characters dropped by
  // ES_NUMBER or ES_READONLY are not a matter of length and report none. ES_PASSWORD changes what
  // is shown, not the stored text.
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
    // A 0 in the table means that the control keeps its own default limit; the message is not sent
    // then.
    if (k.limit) SendMessageA(e, EM_LIMITTEXT, static_cast<WPARAM>(k.limit), 0);
    SetFocus(e);
    Clear();
    Type(k.typed);
    EXPECT_EQ(Text(e), k.expected);
    EXPECT_EQ(CountCommands(id, EN_MAXTEXT), k.maxText);
    if (k.style & ES_PASSWORD) {
      // The style alone sets the mask character; no EM_SETPASSWORDCHAR is sent.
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
          // Noted before the filter, so seen holds "axbx" while the edit, which gets only the
          // other two characters, holds "ab".
          seen.push_back(static_cast<char>(w));
          // Returning without calling the original procedure is what keeps the character out of
          // the text.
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
  // ES_WANTRETURN makes Return start a new line; without it the key may go to a dialog's default
  // button instead.
  HWND e = Child(WC_EDITA, "", WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, 10, 10, 200, 80,
                 630);
  SetFocus(e);
  Type("one");
  Key(VK_RETURN);
  Type("two");
  EXPECT_EQ(Text(e), "one\r\ntwo");
  EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 1, 0), 5);
  // EM_LINELENGTH takes a character index, not a line number. Index 5 is the t of "two", so the
  // answer is 3, without any line end.
  EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, 5, 0), 3);
  EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, 6, 0), 1);
  // The caret is behind "two", in column 3; going up keeps the column, so the ! lands behind "one"
  // and before its line end.
  Key(VK_UP);
  Type("!");
  EXPECT_EQ(Text(e), "one!\r\ntwo");
  // WM_SETTEXT of a multi-line field does not report a change.
  Clear();
  SetWindowTextA(e, "a\r\nb\r\nc");
  EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(CountCommands(630, EN_CHANGE), 0);
  // EM_GETLINE reads the room in the buffer from its first WORD, which is therefore set to 16
  // before the call and then overwritten by the text. The message adds no terminating null; the
  // return value gives the length.
  char line[16] = {};
  *reinterpret_cast<WORD*>(line) = sizeof(line);
  EXPECT_EQ(SendMessageA(e, EM_GETLINE, 2, reinterpret_cast<LPARAM>(line)), 1);
  EXPECT_EQ(line[0], 'c');
}

// ---- combo boxes and list boxes ---------------------------------------------------------

TEST_F(ControlTest, DropDownListSelectsWithTheMouseAndTheKeyboard) {
  // For a drop-down combo the height given at creation, 200 here, is that of the dropped control.
  // The closed window picks its own height, as the checks below show.
  HWND c = Child(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 10, 10, 140, 200, 701);
  // There is no CBS_SORT, so the items keep this order: Simple is 0, Simple Fill is 1 and Extra is
  // 2.
  for (const char* s : {"Simple", "Simple Fill", "Extra"}) SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(SendMessageA(c, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), CB_ERR);
  RECT wr;
  GetWindowRect(c, &wr);
  EXPECT_LT(wr.bottom - wr.top, 40) << "the window keeps its closed height";
  RECT dropped{};
  SendMessageA(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 200);

  // A click drops the list, a popup that does not take activation.
  Click(c, 20, 8);
  ASSERT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(CountCommands(701, CBN_DROPDOWN), 1);
  EXPECT_EQ(GetActiveWindow(), parent);
  // The dropped list is a top-level popup and not a child of the combo, so the search starts from
  // no parent.
  HWND list = FindWindowExA(nullptr, nullptr, WC_COMBOLBOXA, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_TRUE(GetWindowLongPtrA(list, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  SavePng(Shown(list), "Controls_ComboDropped");

  // A click on the third item selects it and closes the list.
  RECT item{};
  // The rectangle is in the list's client coordinates, which the mouse helpers take too; two
  // pixels below its top is inside the item.
  SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  Clear();
  MouseMove(list, 10, item.top + 2);
  Click(list, 10, item.top + 2);
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(CountCommands(701, CBN_SELCHANGE), 1);
  EXPECT_EQ(CountCommands(701, CBN_SELENDOK), 1);
  EXPECT_EQ(CountCommands(701, CBN_CLOSEUP), 1);
  EXPECT_EQ(Text(c), "Extra");

  // Arrow keys on the closed combo change the selection and notify; Escape in an open list
  // keeps the old selection.
  Clear();
  SetFocus(c);
  // Extra, item 2, is selected, so Up goes to 1.
  Key(VK_UP);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(CountCommands(701, CBN_SELCHANGE), 1);
  Key(VK_F4);
  ASSERT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  // Moves the mark in the open list from 1 to 2. Escape must throw that away, so the selection
  // read afterwards is 1 again.
  Key(VK_DOWN);
  Key(VK_ESCAPE);
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(CountCommands(701, CBN_SELENDCANCEL), 1);
  // Typing a letter selects the first item starting with it.
  Type("e");
  // The match ignores case: "e" finds "Extra".
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 2);
  // CB_SETCURSEL does not notify; CB_SELECTSTRING finds a prefix without case.
  Clear();
  EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, 0, 0), 0);
  // The start index -1 searches from the top. "Simple" is too short to match "simple f", so the
  // result is item 1 and not 0.
  EXPECT_EQ(SendMessageA(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("simple f")), 1);
  EXPECT_EQ(CountCommands(701, CBN_SELCHANGE), 0);
  // Index 9 is out of range for three items: the call fails and also clears the selection, as the
  // next check shows.
  EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), CB_ERR);
  SendMessageA(c, CB_SETCURSEL, 1, 0);
  SavePng(Shown(parent), "Controls_Combo");
}

TEST_F(ControlTest, OwnerDrawnComboMeasuresTheFieldAndItemsAndDrawsThem) {
  // Set before the combo is created, because it asks for both heights during creation. itemID is
  // unsigned, so -1 has to be cast before it is compared.
  onMeasureItem = [](MEASUREITEMSTRUCT* mis) { mis->itemHeight = mis->itemID == static_cast<UINT>(-1) ? 22 : 18; };
  onDrawItem = [](DRAWITEMSTRUCT* dis) {
    FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  };
  HWND c = Child(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL, 10, 10, 140, 150, 702);
  // The selection field (item -1) and the fixed item height (item 0) are asked at creation.
  ASSERT_GE(measures.size(), 2u);
  EXPECT_EQ(measures[0].CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(measures[0].CtlID, 702u);
  EXPECT_EQ(measures[0].itemID, static_cast<UINT>(-1));
  EXPECT_EQ(measures[1].itemID, 0u);
  EXPECT_EQ(SendMessageA(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 22);
  EXPECT_EQ(SendMessageA(c, CB_GETITEMHEIGHT, 0, 0), 18);
  SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
  SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
  SendMessageA(c, CB_SETCURSEL, 1, 0);
  // Adding items and selecting one may have drawn already; from here on, only the repaint forced
  // below is recorded.
  Clear();
  InvalidateRect(c, nullptr, TRUE);
  UpdateWindow(c);
  Pump();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().CtlType, static_cast<UINT>(ODT_COMBOBOX));
  // Item 1 was selected above, so the closed field is drawn with that item's index.
  EXPECT_EQ(draws.back().itemID, 1u);
  EXPECT_TRUE(draws.back().itemState & ODS_COMBOBOXEDIT);
  EXPECT_EQ(draws.back().hwndItem, c);
  EXPECT_EQ(draws.back().rcItem.bottom - draws.back().rcItem.top, 22) << "the field is as high as measured";
  // Dropped: the items are drawn by the parent with the list's item rectangles.
  Clear();
  SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
  HWND list = FindWindowExA(nullptr, nullptr, WC_COMBOLBOXA, nullptr);
  UpdateWindow(list);
  Pump();
  int items = 0;
  for (const DRAWITEMSTRUCT& d : draws) {
    // Opening the list may redraw the closed field too. Those records have the field's height of
    // 22 and would fail the checks meant for the list's items.
    if (d.itemState & ODS_COMBOBOXEDIT) continue;
    ++items;
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 18);
    // The item names the combo box, not its list: a framework finds the control by this
    // window to let it draw its own items (the dropped list stayed empty otherwise).
    EXPECT_EQ(d.hwndItem, c);
    EXPECT_EQ(d.CtlID, 702u);
  }
  EXPECT_EQ(items, 2);
  // Closes the popup before the case ends, so that no open list is left to the next one.
  SendMessageA(c, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ControlTest, OwnerDrawnVariableListBoxMeasuresEachItem) {
  // Makes each height different: items 0 to 3 get 10, 15, 20 and 25 pixels, so a mix-up of items
  // shows in the rectangles below.
  onMeasureItem = [](MEASUREITEMSTRUCT* mis) { mis->itemHeight = 10 + 5 * mis->itemID; };
  HWND l = Child(WC_LISTBOXA, "", LBS_OWNERDRAWVARIABLE | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, 10, 10, 120, 150, 801);
  measures.clear();
  // Without LBS_HASSTRINGS the last argument is stored as the item's data and not read as a
  // string, so plain numbers from 1000 may be passed.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SendMessageA(l, LB_ADDSTRING, 0, 1000 + i), i);
  ASSERT_EQ(measures.size(), 4u);
  for (UINT i = 0; i < 4; ++i) {
    EXPECT_EQ(measures[i].CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(measures[i].CtlID, 801u);
    EXPECT_EQ(measures[i].itemID, i);
    EXPECT_EQ(measures[i].itemData, static_cast<ULONG_PTR>(1000 + i)) << "without strings the data is the item";
  }
  RECT r{};
  SendMessageA(l, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  // Item 2 starts below items 0 and 1, at 10 + 15 = 25, and is 20 high.
  EXPECT_EQ(r.top, 10 + 15);
  EXPECT_EQ(r.bottom - r.top, 20);
  EXPECT_EQ(SendMessageA(l, LB_GETITEMHEIGHT, 3, 0), 25);
  EXPECT_EQ(SendMessageA(l, LB_GETITEMDATA, 1, 0), 1001);

  // A click selects and notifies; the items are drawn with their data and rectangles.
  Clear();
  // Three pixels below the top of item 2, at y = 28, which is inside its range of 25 to 44.
  Click(l, 10, r.top + 3);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(CountCommands(801, LBN_SELCHANGE), 1);
  UpdateWindow(l);
  Pump();
  bool selectedDrawn = false;
  for (const DRAWITEMSTRUCT& d : draws) {
    if (d.itemID == 2 && (d.itemState & ODS_SELECTED)) {
      selectedDrawn = true;
      EXPECT_EQ(d.itemData, 1002u);
      EXPECT_EQ(d.rcItem.top, r.top);
    }
  }
  EXPECT_TRUE(selectedDrawn);
  DoubleClick(l, 10, r.top + 3);
  EXPECT_EQ(CountCommands(801, LBN_DBLCLK), 1);
  Key(VK_DOWN);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 3);
  // LB_SETITEMHEIGHT of a variable list sets one item.
  SendMessageA(l, LB_SETITEMHEIGHT, 0, 40);
  EXPECT_EQ(SendMessageA(l, LB_GETITEMHEIGHT, 0, 0), 40);
  // WM_DELETEITEM for owner-drawn items when they go.
  int deleted = 0;
  onOther = [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_DELETEITEM) ++deleted;
    return -1;
  };
  SendMessageA(l, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(deleted, 4);
  // The handler refers to the local variable deleted. It has to be removed before the test body
  // ends, because messages sent while the windows are destroyed could still call it.
  onOther = nullptr;
}

TEST_F(ControlTest, ListBoxOfStringsSortsAndFinds) {
  HWND l = Child(WC_LISTBOXA, "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 10, 10, 120, 100, 802);
  // Added out of order on purpose; sorted they become Apple 0, banana 1 and pear 2, and the
  // indexes below rely on that.
  for (const char* s : {"pear", "Apple", "banana"}) SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char buf[32] = {};
  SendMessageA(l, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "Apple");
  SendMessageA(l, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "pear");
  EXPECT_EQ(SendMessageA(l, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BAN")), 1);
  // The exact search ignores case too but wants the whole string, so "ban" does not find "banana".
  EXPECT_EQ(SendMessageA(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ban")), LB_ERR);
  EXPECT_EQ(SendMessageA(l, LB_GETTEXTLEN, 1, 0), 6);
  // Only indexes 0 to 2 exist, so deleting item 5 fails and removes nothing.
  EXPECT_EQ(SendMessageA(l, LB_DELETESTRING, 5, 0), LB_ERR);
  // Without LBS_NOINTEGRALHEIGHT the list's client area holds whole items.
  RECT cr;
  GetClientRect(l, &cr);
  const LRESULT itemHeight = SendMessageA(l, LB_GETITEMHEIGHT, 0, 0);
  ASSERT_GT(itemHeight, 0);
  EXPECT_EQ(cr.bottom % itemHeight, 0);
  // Rounding down to whole items may cost less than one item. With items of 13 pixels, for
  // example, a client height of 91 holds seven of them and is above the bound of 85.
  EXPECT_GT(cr.bottom, 100 - 2 - itemHeight);
  SavePng(Shown(parent), "Controls_ListBox");
}

// ---- trackbars --------------------------------------------------------------------------

TEST_F(ControlTest, TrackbarRangesAndStepsNotifyWithTbCodes) {
  HWND t = Child(TRACKBAR_CLASSA, "", TBS_AUTOTICKS | WS_TABSTOP, 10, 10, 220, 32, 901);
  EXPECT_EQ(SendMessageA(t, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageA(t, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SendMessageA(t, TBM_GETPAGESIZE, 0, 0), 20) << "a fifth of the range by default";
  // MAKELPARAM takes the minimum first and then the maximum, so the range becomes 1 to 10.
  SendMessageA(t, TBM_SETRANGE, TRUE, MAKELPARAM(1, 10));
  SendMessageA(t, TBM_SETTICFREQ, 1, 0);
  EXPECT_EQ(SendMessageA(t, TBM_SETLINESIZE, 0, 1), 1);
  // The default page size was worked out anew for the new range: (10 - 1) / 5 is 1 in whole
  // numbers. The message returns that old value while it sets 3.
  EXPECT_EQ(SendMessageA(t, TBM_SETPAGESIZE, 0, 3), 1) << "the old page size: a fifth of 9";
  // The position was 0, which is now below the minimum, so it was raised to 1.
  EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 1) << "the position follows the range";
  SendMessageA(t, TBM_SETPOS, TRUE, 99);
  EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 10) << "clamped";
  SendMessageA(t, TBM_SETPOS, TRUE, 5);
  EXPECT_EQ(SendMessageA(t, TBM_GETNUMTICS, 0, 0), 10) << "both ends and the eight between";
  EXPECT_TRUE(scrolls.empty()) << "setting the position does not notify";

  SetFocus(t);
  struct Step {
    UINT vk;
    int code;
    int pos;
  };
  // Each step starts where the one before it ended, so the order counts. From 5: right 6, left 5,
  // a page of 3 makes 8, the next page would make 11 and stops at 10, then Home goes to 1 and End
  // to 10.
  const Step steps[] = {{VK_RIGHT, TB_LINEDOWN, 6}, {VK_LEFT, TB_LINEUP, 5}, {VK_NEXT, TB_PAGEDOWN, 8},
                        {VK_NEXT, TB_PAGEDOWN, 10},  {VK_HOME, TB_TOP, 1},    {VK_END, TB_BOTTOM, 10}};
  for (const Step& st : steps) {
    scrolls.clear();
    Key(st.vk);
    ASSERT_EQ(scrolls.size(), 2u) << "the step, then TB_ENDTRACK at the key's release";
    EXPECT_EQ(scrolls[0].message, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(scrolls[0].code, st.code);
    EXPECT_EQ(scrolls[0].from, t);
    EXPECT_EQ(scrolls[1].code, TB_ENDTRACK);
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), st.pos);
  }

  // A press beside the thumb pages towards it; dragging the thumb tracks and ends with
  // its position.
  SendMessageA(t, TBM_SETPOS, TRUE, 1);
  RECT thumb{};
  SendMessageA(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  scrolls.clear();
  Click(t, 200, (thumb.top + thumb.bottom) / 2);
  ASSERT_GE(scrolls.size(), 2u);
  EXPECT_EQ(scrolls.front().code, TB_PAGEDOWN);
  EXPECT_EQ(scrolls.back().code, TB_ENDTRACK);
  EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 4);
  // The thumb moved with the page step, so its rectangle is read again; the old one would make the
  // press miss it.
  SendMessageA(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  scrolls.clear();
  const int cy = (thumb.top + thumb.bottom) / 2, cx = (thumb.left + thumb.right) / 2;
  MouseDown(t, cx, cy);
  RECT channel{};
  SendMessageA(t, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  // The right end of the channel stands for the maximum, so the drag has to end at 10.
  MouseMove(t, channel.right, cy, MK_LBUTTON);
  MouseUp(t, channel.right, cy);
  ASSERT_GE(scrolls.size(), 3u);
  EXPECT_EQ(scrolls[0].code, TB_THUMBTRACK);
  // The last record is TB_ENDTRACK, so the final position is the one before it. The number of
  // TB_THUMBTRACK records in front is left open.
  EXPECT_EQ(scrolls[scrolls.size() - 2].code, TB_THUMBPOSITION);
  EXPECT_EQ(scrolls[scrolls.size() - 2].pos, 10);
  EXPECT_EQ(scrolls.back().code, TB_ENDTRACK);
  EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 10);
  SavePng(Shown(parent), "Controls_Trackbar");

  // A vertical trackbar reports through WM_VSCROLL.
  HWND v = Child(TRACKBAR_CLASSA, "", TBS_VERT, 250, 10, 32, 150, 902);
  SetFocus(v);
  scrolls.clear();
  Key(VK_DOWN);
  ASSERT_FALSE(scrolls.empty());
  // Only the message differs from the horizontal control; the key still sends TB_LINEDOWN.
  EXPECT_EQ(scrolls[0].message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(scrolls[0].code, TB_LINEDOWN);
}

TEST_F(ControlTest, TrackbarCustomDrawStagesAndTheParentsOwnChannel) {
  // The parent asks for item notifications, draws the channel itself after the default
  // drawing is skipped, and asks for the control's post-paint.
  onNotify = [](NMHDR* nm) -> LRESULT {
    if (nm->code != NM_CUSTOMDRAW) return 0;
    auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(nm);
    switch (cd->dwDrawStage) {
      // Without CDRF_NOTIFYITEMDRAW the parent would not hear of the single parts, and without
      // CDRF_NOTIFYPOSTPAINT the closing CDDS_POSTPAINT would not come.
      case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
      case CDDS_ITEMPREPAINT:
        // Only the channel asks for a post-paint, so the fill below needs no test of the item: no
        // other part reaches that stage.
        return cd->dwItemSpec == TBCD_CHANNEL ? CDRF_NOTIFYPOSTPAINT | CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
      case CDDS_ITEMPOSTPAINT: {
        HBRUSH b = CreateSolidBrush(kRed);
        FillRect(cd->hdc, &cd->rc, b);
        DeleteObject(b);
        return CDRF_DODEFAULT;
      }
      default: return CDRF_DODEFAULT;
    }
  };
  HWND t = Child(TRACKBAR_CLASSA, "", TBS_NOTICKS | TBS_ENABLESELRANGE, 10, 10, 200, 30, 903);
  // Painting during creation may have sent stages already; clearing here leaves those of the one
  // forced repaint.
  notifies.clear();
  InvalidateRect(t, nullptr, TRUE);
  UpdateWindow(t);
  Pump();
  std::vector<std::pair<DWORD, DWORD_PTR>> stages;
  for (const auto& n : notifies) {
    if (n.code == NM_CUSTOMDRAW && n.id == 903) stages.emplace_back(n.stage, n.item);
  }
  // The tick stage is announced although the control has TBS_NOTICKS. The channel's two stages
  // come before the thumb, so the thumb is drawn over the parent's red.
  const std::vector<std::pair<DWORD, DWORD_PTR>> expected = {
      {CDDS_PREPAINT, 0},
      {CDDS_ITEMPREPAINT, TBCD_TICS},
      {CDDS_ITEMPREPAINT, TBCD_CHANNEL},
      {CDDS_ITEMPOSTPAINT, TBCD_CHANNEL},
      {CDDS_ITEMPREPAINT, TBCD_THUMB},
      {CDDS_POSTPAINT, 0},
  };
  EXPECT_EQ(stages, expected);
  // The channel is the parent's red, where the thumb does not cover it.
  RECT channel{}, thumb{};
  SendMessageA(t, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  SendMessageA(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const QImage img = Shown(t);
  const int y = (channel.top + channel.bottom) / 2;
  // The position is still at the minimum, so the thumb is at the left and the right end of the
  // channel is uncovered. Two pixels inside the edge is still within the rectangle that the parent
  // filled.
  EXPECT_EQ(img.pixel(channel.right - 2, y) & 0xFFFFFF, Rgb(kRed) & 0xFFFFFF);
  EXPECT_NE(img.pixel((thumb.left + thumb.right) / 2, y) & 0xFFFFFF, Rgb(kRed) & 0xFFFFFF) << "the thumb is drawn over it";
  onNotify = nullptr;
}
