// The common controls and later additions driven through the real input path: progress
// bars, up-down controls, report list views, tree views with image lists, tooltips, the
// dropped list's colours, trackbar selections, drop-down combos, bitmap statics, edits that
// scroll, wrap and use the clipboard, and a gallery of every control drawn (the buttons,
// statics, edits, lists and trackbars: ControlsTest.cpp).
#include "ControlFixture.h"

using kxtest::ControlTest;
using namespace controltest;

// ---- progress, up-down, list view, tree view, tooltip -------------------------------------

TEST_F(ControlTest, ProgressBarRangePositionAndSteps) {
  // PBS_SMOOTH makes the fill one continuous bar instead of separate blocks; the pixel count at
  // the end relies on that.
  HWND p = Child(PROGRESS_CLASSA, "", PBS_SMOOTH | WS_BORDER, 10, 10, 202, 16, 1001);
  // PBM_SETRANGE32 answers with the range it replaces, minimum in the low word and maximum in the
  // high word, so this checks the default of 0 to 100.
  EXPECT_EQ(SendMessageA(p, PBM_SETRANGE32, 0, 200), MAKELONG(0, 100));
  // PBM_SETPOS and PBM_DELTAPOS both return the position before the change: 0, then 50, while the
  // bar itself moves on to 75.
  EXPECT_EQ(SendMessageA(p, PBM_SETPOS, 50, 0), 0);
  EXPECT_EQ(SendMessageA(p, PBM_DELTAPOS, 25, 0), 50);
  EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), 75);
  // A step of 100 from 75 lands on 175, inside the range, so the wrap that PBM_STEPIT makes past
  // the maximum does not come into play.
  SendMessageA(p, PBM_SETSTEP, 100, 0);
  SendMessageA(p, PBM_STEPIT, 0, 0);
  EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), 175);
  // A position beyond the range is clamped to its end, 200, not refused.
  SendMessageA(p, PBM_SETPOS, 500, 0);
  EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), 200);
  SendMessageA(p, PBM_SETPOS, 100, 0);
  SendMessageA(p, PBM_SETBARCOLOR, 0, kBlue);
  // Half the bar is filled with the bar colour.
  const QImage img = Shown(p);
  RECT cr;
  GetClientRect(p, &cr);
  int filled = 0;
  // Each comparison adds 0 or 1, so the sum counts the bar-coloured pixels along the middle row.
  // The masks drop the alpha byte, which is no part of the colour.
  for (int x = 0; x < img.width(); ++x) filled += (img.pixel(x, img.height() / 2) & 0xFFFFFF) == (Rgb(kBlue) & 0xFFFFFF);
  // The expected fill leaves two pixels of the client width out of account. With a one-pixel
  // border on each side of the 202 pixel window the client is 200 wide, and position 100 of 200
  // gives (200 - 2) / 2 = 99.
  EXPECT_EQ(filled, (cr.right - 2) / 2);
}

TEST_F(ControlTest, UpDownStepsItsBuddyAndMayBeRefused) {
  HWND e = Child(WC_EDITA, "", WS_BORDER | ES_NUMBER, 10, 10, 80, 22, 1101);
  // UDS_SETBUDDYINT writes the position into the buddy's text, UDS_ARROWKEYS lets the buddy's up
  // and down keys step, and UDS_NOTHOUSANDS keeps separators out of that text.
  HWND u = Child(UPDOWN_CLASSA, "", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 0, 16, 22, 1102);
  // The buddy is attached before the position is set, so that UDM_SETPOS32 has a window to write
  // its "5" into.
  SendMessageA(u, UDM_SETBUDDY, reinterpret_cast<WPARAM>(e), 0);
  SendMessageA(u, UDM_SETRANGE32, 1, 32767);
  SendMessageA(u, UDM_SETPOS32, 0, 5);
  EXPECT_EQ(Text(e), "5");
  RECT ur, er;
  GetWindowRect(u, &ur);
  GetWindowRect(e, &er);
  EXPECT_EQ(ur.left, er.right) << "placed at the buddy's right, which gave up the room";
  // The upper arrow steps up; UDN_DELTAPOS tells the step first.
  Clear();
  // y = 3 lies in the upper half of the 22 pixel high control, which is the up arrow.
  Click(u, 8, 3);
  EXPECT_EQ(Text(e), "6");
  ASSERT_FALSE(notifies.empty());
  EXPECT_EQ(notifies[0].code, static_cast<UINT>(UDN_DELTAPOS));
  // The proposed change is +1, taking the position from 5 to 6.
  EXPECT_EQ(notifies[0].extra, 1);
  ASSERT_FALSE(scrolls.empty());
  // After the step is accepted the parent also gets a scroll message with the new position, and
  // SB_ENDSCROLL closes the sequence once the button is released.
  EXPECT_EQ(scrolls[0].code, SB_THUMBPOSITION);
  EXPECT_EQ(scrolls[0].pos, 6);
  EXPECT_EQ(scrolls.back().code, SB_ENDSCROLL);
  // The buddy's arrow keys step too; a typed value is read back before stepping.
  SetFocus(e);
  // The text is changed behind the control's back while its own position is still 6. A step from
  // the stored value would give 7; 42 proves that the buddy's 41 was read first.
  SetWindowTextA(e, "41");
  Key(VK_UP);
  EXPECT_EQ(Text(e), "42");
  // A parent answering TRUE to UDN_DELTAPOS refuses the step.
  onNotify = [](NMHDR* nm) -> LRESULT { return nm->code == static_cast<UINT>(UDN_DELTAPOS) ? TRUE : 0; };
  Key(VK_DOWN);
  EXPECT_EQ(Text(e), "42");
  onNotify = nullptr;
  // The refusal must leave the stored position alone as well as the text, or the two would drift
  // apart.
  EXPECT_EQ(static_cast<int>(SendMessageA(u, UDM_GETPOS32, 0, 0)), 42);
  // The default range runs from 100 down to 0.
  HWND d = Child(UPDOWN_CLASSA, "", 0, 100, 10, 16, 22, 1103);
  // UDM_GETRANGE packs the maximum in the low word and the minimum in the high word, so this value
  // means maximum 0 and minimum 100.
  EXPECT_EQ(SendMessageA(d, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
}

TEST_F(ControlTest, ReportListViewColumnsItemsSelectionAndNotifications) {
  HWND lv = Child(WC_LISTVIEWA, "", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER, 10, 10, 300, 150, 1201);
  // wParam is the mask of the bits to change and lParam their new values. LVS_EX_FULLROWSELECT
  // matters below: the clicks at x = 150 fall in the second column, where a plain report view
  // would not select the row.
  SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 120;
  col.pszText = const_cast<LPSTR>("Patient");
  // The return value is the index of the new column, -1 on failure.
  EXPECT_EQ(SendMessageA(lv, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col)), 0);
  col.pszText = const_cast<LPSTR>("Study");
  EXPECT_EQ(SendMessageA(lv, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&col)), 1);
  const char* names[] = {"Doe^John", "Roe^Jane", "Poe^Ed"};
  for (int i = 0; i < 3; ++i) {
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = i;
    it.pszText = const_cast<LPSTR>(names[i]);
    it.lParam = 100 + i;
    // The answer is the row where the item ended up. No sort style is set, so it equals the
    // requested index.
    EXPECT_EQ(SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)), i);
    it.iSubItem = 1;
    it.pszText = const_cast<LPSTR>("CT");
    // LVM_SETITEMTEXTA takes the row from wParam and reads only the column and text from the
    // structure, so the item used for the insertion can be reused.
    SendMessageA(lv, LVM_SETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
  }
  EXPECT_EQ(SendMessageA(lv, LVM_GETITEMCOUNT, 0, 0), 3);
  char buf[32] = {};
  LVITEMA get{};
  get.iSubItem = 1;
  get.pszText = buf;
  get.cchTextMax = sizeof(buf);
  // The row again comes from wParam; the structure supplies the column, the buffer and its size,
  // which bounds the copy.
  SendMessageA(lv, LVM_GETITEMTEXTA, 2, reinterpret_cast<LPARAM>(&get));
  EXPECT_STREQ(buf, "CT");

  // A click on the second row selects it: LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK.
  RECT row{};
  // LVM_GETITEMRECT reads from the left field which part of the row is wanted, then overwrites the
  // whole rectangle with the answer.
  row.left = LVIR_BOUNDS;
  SendMessageA(lv, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  // Inserting and measuring may have left entries in the record; clearing it makes codes[0] below
  // the first notification of the click itself.
  Clear();
  Click(lv, 150, row.top + 2);
  // Starting from -1 makes the search include row 0, so the answer is the first selected row, or
  // -1 if there is none.
  EXPECT_EQ(SendMessageA(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  EXPECT_EQ(SendMessageA(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  std::vector<UINT> codes;
  for (const auto& n : notifies) {
    // Painting and focus changes send notifications of their own, which would disturb the order
    // checked here, so they are filtered out.
    if (n.code != NM_CUSTOMDRAW && n.code != NM_SETFOCUS) codes.push_back(n.code);
  }
  // Other notifications may come between; only the first two and the last have a fixed place. The
  // assertion also guards the indexing that follows.
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[0], static_cast<UINT>(LVN_ITEMCHANGING));
  EXPECT_EQ(codes[1], static_cast<UINT>(LVN_ITEMCHANGED));
  EXPECT_EQ(codes.back(), static_cast<UINT>(NM_CLICK));
  Clear();
  // The row is already selected, so this is about NM_DBLCLK and the activation that a double click
  // brings, not about a change of selection.
  DoubleClick(lv, 150, row.top + 2);
  bool dbl = false, activate = false;
  for (const auto& n : notifies) {
    dbl |= n.code == static_cast<UINT>(NM_DBLCLK);
    activate |= n.code == static_cast<UINT>(LVN_ITEMACTIVATE);
  }
  EXPECT_TRUE(dbl);
  EXPECT_TRUE(activate);
  Key(VK_DOWN);
  EXPECT_EQ(SendMessageA(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  SavePng(Shown(parent), "Controls_ListView");
  // Deleting an item notifies and moves the rest up.
  Clear();
  // Row 2 is selected at this point. Once row 0 is gone the same item is row 1, so the selection
  // must follow the item and not stay at its old index.
  EXPECT_TRUE(SendMessageA(lv, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(SendMessageA(lv, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
}

TEST_F(ControlTest, TreeViewExpandsSelectsAndCustomDraws) {
  HWND tv = Child(WC_TREEVIEWA, "", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER, 10, 10,
                  250, 180, 1301);
  // Appends an item as the last child of parentItem and returns its handle, null on failure. The
  // data value is what the notification handlers below use to recognise an item: 1 for the
  // patient, 2 for the study, 3 for the series.
  auto insert = [&](HTREEITEM parentItem, const char* text, LPARAM data) {
    TVINSERTSTRUCTA ins{};
    ins.hParent = parentItem;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<LPSTR>(text);
    ins.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessageA(tv, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
  };
  HTREEITEM patient = insert(TVI_ROOT, "Doe^John", 1);
  HTREEITEM study = insert(patient, "CT Chest", 2);
  HTREEITEM series = insert(study, "Series 1", 3);
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(SendMessageA(tv, TVM_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tv, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(patient))), study);
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tv, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(study))), patient);

  // Expanding notifies before and after; a refusal keeps the item closed.
  Clear();
  onNotify = [](NMHDR* nm) -> LRESULT {
    // A nonzero answer to TVN_ITEMEXPANDING refuses the expansion. Only the item with data 2, the
    // study, is refused; the patient opens normally.
    if (nm->code == static_cast<UINT>(TVN_ITEMEXPANDINGA)) return reinterpret_cast<NMTREEVIEWA*>(nm)->itemNew.lParam == 2;
    return 0;
  };
  SendMessageA(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(patient));
  SendMessageA(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(study));
  onNotify = nullptr;
  TVITEMA state{};
  state.mask = TVIF_STATE;
  state.hItem = patient;
  // stateMask names the state bits being asked for, and hItem selects the item; the same structure
  // is then reused for the study.
  state.stateMask = TVIS_EXPANDED;
  SendMessageA(tv, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&state));
  EXPECT_TRUE(state.state & TVIS_EXPANDED);
  state.hItem = study;
  SendMessageA(tv, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&state));
  EXPECT_FALSE(state.state & TVIS_EXPANDED) << "the parent refused";
  int expanding = 0, expanded = 0;
  for (const auto& n : notifies) {
    expanding += n.code == static_cast<UINT>(TVN_ITEMEXPANDINGA);
    expanded += n.code == static_cast<UINT>(TVN_ITEMEXPANDEDA);
  }
  // Both items announce the attempt, but only the patient gets as far as the notification after
  // it.
  EXPECT_EQ(expanding, 2);
  EXPECT_EQ(expanded, 1);

  // A click on a label selects it (TVN_SELCHANGING, TVN_SELCHANGED); Right expands.
  RECT label{};
  std::memcpy(&label, &study, sizeof(study));  // TVM_GETITEMRECT takes the item in the rectangle
  // TRUE asks for the rectangle of the text alone, so the click lands on the label and not on the
  // expand button or the lines. The call fails for an item that is not visible, hence the earlier
  // expansion of the patient.
  ASSERT_TRUE(SendMessageA(tv, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
  Clear();
  Click(tv, label.left + 3, label.top + 2);
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tv, TVM_GETNEXTITEM, TVGN_CARET, 0)), study);
  bool changing = false, changed = false;
  for (const auto& n : notifies) {
    changing |= n.code == static_cast<UINT>(TVN_SELCHANGINGA);
    changed |= n.code == static_cast<UINT>(TVN_SELCHANGEDA);
  }
  EXPECT_TRUE(changing);
  EXPECT_TRUE(changed);
  // The first Right opens the study, which nothing refuses any more; on an item already open, the
  // second moves the selection to its first child, the series.
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tv, TVM_GETNEXTITEM, TVGN_CARET, 0)), series);

  // Custom draw: the parent colours the series row's text.
  onNotify = [](NMHDR* nm) -> LRESULT {
    if (nm->code != NM_CUSTOMDRAW) return 0;
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(nm);
    // Item stages are sent only if the answer to CDDS_PREPAINT asks for them; without this return
    // the branch below would never run.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    // Data value 1 belongs to the root item "Doe^John", whose level is 0. It is not the selected
    // item, so its text is drawn in clrText and not in the selection's colour.
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.lItemlParam == 1) {
      cd->clrText = kRed;
      EXPECT_EQ(cd->iLevel, 0);
    }
    return CDRF_DODEFAULT;
  };
  Clear();
  InvalidateRect(tv, nullptr, TRUE);
  const QImage img = Shown(tv);
  int items = 0;
  // All three items are visible now that the patient and the study are open, so one painting pass
  // gives one CDDS_ITEMPREPAINT for each.
  for (const auto& n : notifies) items += n.code == NM_CUSTOMDRAW && n.stage == CDDS_ITEMPREPAINT;
  EXPECT_EQ(items, 3);
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) red += (img.pixel(x, y) & 0xFFFFFF) == (Rgb(kRed) & 0xFFFFFF);
  // The exact number of red pixels depends on the font, so only a lower bound is checked.
  EXPECT_GT(red, 10) << "the patient's name in the parent's colour";
  SavePng(Shown(parent), "Controls_TreeView");
  onNotify = nullptr;
  // Deleting the root's item deletes its subtree with one TVN_DELETEITEM each.
  Clear();
  SendMessageA(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(patient));
  int deleted = 0;
  for (const auto& n : notifies) deleted += n.code == static_cast<UINT>(TVN_DELETEITEMA);
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(SendMessageA(tv, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(ControlTest, TooltipAsksItsTextAndShowsAfterTheDelay) {
  HWND b = Child(WC_BUTTONA, "Tool", BS_PUSHBUTTON, 10, 10, 80, 26, 1401);
  HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  // The window was created with no extended style at all, so the control has to add
  // WS_EX_NOACTIVATE itself.
  EXPECT_TRUE(GetWindowLongPtrA(tip, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  TOOLINFOA ti{};
  ti.cbSize = sizeof(ti);
  // TTF_IDISHWND says that uId is a window handle and that the tool is that whole window.
  // TTF_SUBCLASS lets the tip watch the tool's mouse messages by itself, so nobody has to relay
  // them.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(b);
  // With this marker in place of a text, the tip asks the window in ti.hwnd through
  // TTN_GETDISPINFO when it needs one.
  ti.lpszText = LPSTR_TEXTCALLBACKA;
  ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  // Ten milliseconds keeps the test short; the 3000 given to PumpUntil is only the limit after
  // which the wait fails.
  SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 10);
  onNotify = [](NMHDR* nm) -> LRESULT {
    // szText is a fixed array of 80 characters inside the notification, so a short text can be
    // copied there and no separate buffer has to outlive the handler.
    if (nm->code == static_cast<UINT>(TTN_GETDISPINFOA)) std::strcpy(reinterpret_cast<NMTTDISPINFOA*>(nm)->szText, "Apply the preset");
    return 0;
  };
  Clear();
  MouseMove(b, 20, 10);
  ASSERT_TRUE(kxtest::PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 3000));
  bool asked = false, shown = false;
  for (const auto& n : notifies) {
    // Because of TTF_IDISHWND the notification identifies the tool by the button's handle, not by
    // its control identifier 1401.
    asked |= n.code == static_cast<UINT>(TTN_GETDISPINFOA) && n.id == reinterpret_cast<UINT_PTR>(b);
    shown |= n.code == static_cast<UINT>(TTN_SHOW);
  }
  EXPECT_TRUE(asked);
  EXPECT_TRUE(shown);
  EXPECT_EQ(GetActiveWindow(), parent) << "the tip does not take activation";
  SavePng(Shown(tip), "Controls_Tooltip");
  // A press hides it.
  MouseDown(b, 20, 10);
  EXPECT_FALSE(IsWindowVisible(tip));
  MouseUp(b, 20, 10);
  onNotify = nullptr;
  DestroyWindow(tip);
}

// The dropped list asks the combo box's parent for its colours, naming itself, so that a
// dialog tells "ComboLBox" from "ComboBox" by the class of lParam.
TEST_F(ControlTest, DroppedListAsksTheComboParentForListColours) {
  std::vector<std::string> classes;
  // The handler notes which message came together with the class of the window in lParam, so the
  // final checks test the pair and not just that both messages occurred.
  onOther = [&](UINT msg, WPARAM, LPARAM lp) -> LRESULT {
    if (msg == WM_CTLCOLORLISTBOX || msg == WM_CTLCOLOREDIT) {
      char cls[32] = {};
      GetClassNameA(reinterpret_cast<HWND>(lp), cls, sizeof(cls));
      classes.push_back(std::string(msg == WM_CTLCOLORLISTBOX ? "list:" : "edit:") + cls);
    }
    return -1;
  };
  HWND c = Child(WC_COMBOBOXA, "", CBS_DROPDOWNLIST, 10, 10, 120, 120, 703);
  SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
  // Painting the closed combo box makes it ask for its field's colours. A CBS_DROPDOWNLIST has no
  // edit child, so the window it names is the combo box itself.
  UpdateWindow(c);
  SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
  // The dropped list has to be painted before it is closed again, or it might never ask for its
  // colours.
  Pump();
  SendMessageA(c, CB_SHOWDROPDOWN, FALSE, 0);
  // The handler holds a reference to the local vector, so it is removed before the vector goes out
  // of scope.
  onOther = nullptr;
  EXPECT_NE(std::find(classes.begin(), classes.end(), "edit:ComboBox"), classes.end());
  EXPECT_NE(std::find(classes.begin(), classes.end(), "list:ComboLBox"), classes.end());
}

// The selection range fills the channel between the thumb positions of its ends: from
// channel left + h + u × f, with h half the thumb's width and u the channel width less
// one thumb, as an owner drawing the channel computes it.
TEST_F(ControlTest, TrackbarSelectionRangeLiesUnderTheThumbPositions) {
  HWND t = Child(TRACKBAR_CLASSA, "", TBS_NOTICKS | TBS_ENABLESELRANGE, 10, 10, 230, 30, 904);
  // The low word is the minimum and the high word the maximum. FALSE leaves out the redraw, since
  // more settings follow.
  SendMessageA(t, TBM_SETRANGE, FALSE, MAKELPARAM(0, 50));
  SendMessageA(t, TBM_SETSEL, TRUE, MAKELPARAM(10, 30));
  // The thumb is parked at the maximum, away from the range 10 to 30, so that it does not cover
  // the ends being measured.
  SendMessageA(t, TBM_SETPOS, TRUE, 50);
  RECT ch{}, th{};
  SendMessageA(t, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&ch));
  SendMessageA(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&th));
  const int h = (th.right - th.left) / 2;
  // For example, a channel 200 wide and a thumb 10 wide give h = 5 and u = 190. The range then
  // starts 5 + 38 = 43 pixels and ends 5 + 114 = 119 pixels from the channel's left.
  const int u = (ch.right - ch.left) - 2 * h;
  const int from = ch.left + h + static_cast<int>(u * (10.0f / 50.0f));
  const int to = ch.left + h + static_cast<int>(u * (30.0f / 50.0f));
  EXPECT_EQ((th.left + th.right) / 2, ch.left + h + u) << "the thumb at the maximum";
  const QImage img = Shown(t);
  const int y = (ch.top + ch.bottom) / 2;
  const QRgb hi = Rgb(GetSysColor(COLOR_HIGHLIGHT)) & 0xFFFFFF;
  int first = -1, last = -1;
  for (int x = 0; x < img.width(); ++x) {
    // Scanning the channel's middle row keeps the first and the last pixel in the highlight
    // colour; -1 remains in both if there is none.
    if ((img.pixel(x, y) & 0xFFFFFF) != hi) continue;
    if (first < 0) first = x;
    last = x;
  }
  EXPECT_EQ(first, from);
  // last is the final coloured pixel itself while the computed end is exclusive, hence the + 1.
  EXPECT_EQ(last + 1, to);
}

TEST_F(ControlTest, DropDownComboEditsItsFieldAndShowsTheChosenItem) {
  HWND c = Child(WC_COMBOBOXA, "", CBS_DROPDOWN | CBS_AUTOHSCROLL, 10, 10, 150, 120, 704);
  for (const char* s : {"10", "20", "50"}) SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  HWND edit = GetDlgItem(c, 1001);
  ASSERT_NE(edit, nullptr) << "the edit field, identifier 1001";
  Click(edit, 5, 5);
  EXPECT_EQ(GetFocus(), edit);
  // The focus is in the inner edit field, yet the parent hears of it once, from the combo box and
  // under its identifier 704.
  EXPECT_EQ(CountCommands(704, CBN_SETFOCUS), 1);
  Clear();
  Type("35");
  EXPECT_EQ(Text(c), "35");
  // Each of the two characters typed sends one CBN_EDITUPDATE and one CBN_EDITCHANGE.
  EXPECT_EQ(CountCommands(704, CBN_EDITCHANGE), 2);
  EXPECT_EQ(CountCommands(704, CBN_EDITUPDATE), 2);
  // Choosing an item from the list puts its text in the field.
  Key(VK_DOWN);
  // Typing "35" selected no item, so the first Down goes to index 0, "10", even though the list is
  // closed.
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Text(c), "10");
  EXPECT_EQ(CountCommands(704, CBN_SELCHANGE), 1);
  // A press on the arrow drops the list.
  RECT cr;
  GetClientRect(c, &cr);
  // Five pixels in from the right edge is inside the arrow button.
  Click(c, cr.right - 5, cr.bottom / 2);
  EXPECT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  Key(VK_ESCAPE);
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  // Setting the combo box's text passes it on to the edit field, free text included, since
  // CBS_DROPDOWN does not limit it to the list's items.
  SetWindowTextA(c, "free text");
  EXPECT_EQ(Text(edit), "free text");
}

TEST_F(ControlTest, BitmapStaticShowsItsPictureCentred) {
  // A 16 x 8 bitmap: left half red, right half blue.
  HDC screen = GetDC(nullptr);
  // The bitmap is made to match the screen: a new memory DC holds a monochrome bitmap, and one
  // compatible with that would lose the colours.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 8);
  ReleaseDC(nullptr, screen);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT left{0, 0, 8, 8}, right{8, 0, 16, 8};
  HBRUSH r = CreateSolidBrush(kRed), b = CreateSolidBrush(kBlue);
  FillRect(mem, &left, r);
  FillRect(mem, &right, b);
  // A bitmap can be selected into only one DC at a time, so it is released here before the control
  // and the comparison drawing use it.
  SelectObject(mem, old);
  DeleteDC(mem);
  HWND s = Child(WC_STATICA, "", SS_BITMAP | SS_CENTERIMAGE, 10, 10, 40, 20, 504);
  SendMessageA(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp));
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(s, STM_GETIMAGE, IMAGE_BITMAP, 0)), bmp);
  const QImage shown = Shown(s);
  const QImage expected = DrawnInMemory(40, 20, [&](HDC dc) {
    RECT all{0, 0, 40, 20};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ o = SelectObject(src, bmp);
    // Centring a 16 x 8 picture in 40 x 20 leaves (40 - 16) / 2 = 12 on the left and (20 - 8) / 2
    // = 6 above.
    BitBlt(dc, 12, 6, 16, 8, src, 0, 0, SRCCOPY);
    SelectObject(src, o);
    DeleteDC(src);
  });
  EXPECT_EQ(Differences(shown, expected), 0);
  // The control goes first, because it still shows the bitmap that is deleted next.
  DestroyWindow(s);
  DeleteObject(bmp);
  DeleteObject(r);
  DeleteObject(b);
}

// A field that scrolls keeps the caret in view; one that does not takes only what fits.
TEST_F(ControlTest, SingleLineEditScrollsOrStopsAtItsWidth) {
  HWND scrolling = Child(WC_EDITA, "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 60, 22, 640);
  SetFocus(scrolling);
  const std::string text(30, 'w');
  Type(text);
  EXPECT_EQ(Text(scrolling), text);
  RECT cr;
  GetClientRect(scrolling, &cr);
  const LRESULT last = SendMessageA(scrolling, EM_POSFROMCHAR, 29, 0);
  const LRESULT first = SendMessageA(scrolling, EM_POSFROMCHAR, 0, 0);
  // EM_POSFROMCHAR packs x in the low word and y in the high word. The cast to short keeps the
  // sign; without it a character scrolled out to the left would seem to lie far to the right.
  EXPECT_LT(static_cast<short>(LOWORD(last)), cr.right) << "the end is in view";
  EXPECT_LT(static_cast<short>(LOWORD(first)), 0) << "the start scrolled out to the left";
  // Home puts the caret before the first character, and keeping the caret in view scrolls the text
  // back.
  Key(VK_HOME);
  EXPECT_GE(static_cast<short>(LOWORD(SendMessageA(scrolling, EM_POSFROMCHAR, 0, 0))), 0);

  HWND fixed = Child(WC_EDITA, "", WS_BORDER, 10, 40, 60, 22, 641);
  SetFocus(fixed);
  Clear();
  Type(text);
  const std::string kept = Text(fixed);
  EXPECT_LT(kept.size(), text.size());
  // The lower bound shows that the field took what fitted and did not refuse typing altogether.
  EXPECT_GT(kept.size(), 2u);
  // EN_MAXTEXT tells the parent that a character was turned away for lack of room.
  EXPECT_GE(CountCommands(641, EN_MAXTEXT), 1);
}

// Every kind of control side by side, for a person to look at; each shows something other
// than the dialog face it stands on.
TEST_F(ControlTest, GalleryOfControlsDrawsEachOne) {
  // The parent is enlarged because the controls reach to x = 470 and y = 320.
  MoveWindow(parent, 40, 40, 560, 400, TRUE);
  std::vector<HWND> all;
  all.push_back(Child(WC_BUTTONA, "&Push", BS_PUSHBUTTON, 10, 10, 80, 24, 1));
  all.push_back(Child(WC_BUTTONA, "&Default", BS_DEFPUSHBUTTON, 100, 10, 80, 24, 2));
  HWND check = Child(WC_BUTTONA, "&Check", BS_AUTOCHECKBOX, 10, 44, 90, 18, 3);
  SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
  HWND three = Child(WC_BUTTONA, "&Three", BS_AUTO3STATE, 100, 44, 90, 18, 4);
  SendMessageA(three, BM_SETCHECK, BST_INDETERMINATE, 0);
  HWND radio = Child(WC_BUTTONA, "&Radio", BS_AUTORADIOBUTTON | WS_GROUP, 10, 68, 90, 18, 5);
  SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
  all.insert(all.end(), {check, three, radio});
  all.push_back(Child(WC_BUTTONA, "Group", BS_GROUPBOX, 200, 6, 150, 84, 6));
  all.push_back(Child(WC_STATICA, "Static &text", SS_LEFT, 210, 30, 130, 18, 7));
  all.push_back(Child(WC_STATICA, "", SS_ETCHEDHORZ, 210, 60, 130, 2, 8));
  HWND edit = Child(WC_EDITA, "Edit text", WS_BORDER | ES_AUTOHSCROLL, 10, 100, 150, 22, 9);
  HWND disabled = Child(WC_EDITA, "Disabled", WS_BORDER, 170, 100, 100, 22, 10);
  EnableWindow(disabled, FALSE);
  all.insert(all.end(), {edit, disabled});
  HWND combo = Child(WC_COMBOBOXA, "", CBS_DROPDOWNLIST, 280, 100, 120, 150, 11);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Combo item"));
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  all.push_back(combo);
  HWND list = Child(WC_LISTBOXA, "", WS_BORDER | LBS_NOTIFY, 10, 132, 120, 80, 12);
  for (const char* s : {"Axial", "Coronal", "Sagittal"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  all.push_back(list);
  HWND track = Child(TRACKBAR_CLASSA, "", TBS_AUTOTICKS, 140, 132, 200, 32, 13);
  SendMessageA(track, TBM_SETPOS, TRUE, 40);
  all.push_back(track);
  HWND progress = Child(PROGRESS_CLASSA, "", WS_BORDER, 140, 172, 200, 16, 14);
  SendMessageA(progress, PBM_SETPOS, 60, 0);
  all.push_back(progress);
  HWND buddy = Child(WC_EDITA, "", WS_BORDER | ES_NUMBER, 350, 132, 60, 22, 15);
  // The position 0, 0 is provisional: attaching the buddy moves the control to the edit's right
  // edge.
  HWND spin = Child(UPDOWN_CLASSA, "", UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 16, 22, 16);
  SendMessageA(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
  SendMessageA(spin, UDM_SETRANGE32, 0, 99);
  SendMessageA(spin, UDM_SETPOS32, 0, 7);
  all.insert(all.end(), {buddy, spin});
  HWND lv = Child(WC_LISTVIEWA, "", LVS_REPORT | WS_BORDER, 10, 220, 250, 100, 17);
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 120;
  col.pszText = const_cast<LPSTR>("Name");
  SendMessageA(lv, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
  // Zero initialisation also sets the item and subitem index, so this becomes row 0, first column.
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<LPSTR>("Row");
  SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  all.push_back(lv);
  HWND tv = Child(WC_TREEVIEWA, "", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER, 270, 220, 200, 100, 18);
  TVINSERTSTRUCTA ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = const_cast<LPSTR>("Study");
  HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageA(tv, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
  ins.hParent = root;
  ins.item.pszText = const_cast<LPSTR>("Series");
  SendMessageA(tv, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins));
  // The expansion comes after the child is inserted, because an item without children has nothing
  // to open.
  SendMessageA(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  all.push_back(tv);
  const QRgb face = Rgb(GetSysColor(COLOR_BTNFACE)) & 0xFFFFFF;
  for (HWND w : all) {
    const QImage img = Shown(w);
    int drawn = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) drawn += (img.pixel(x, y) & 0xFFFFFF) != face;
    char cls[32] = {};
    GetClassNameA(w, cls, sizeof(cls));
    // One pixel that differs from the dialog face is enough. The class and identifier in the
    // message tell which of the controls stayed blank.
    EXPECT_GT(drawn, 0) << cls << " " << GetDlgCtrlID(w);
  }
  SavePng(Shown(parent), "Controls_Gallery");
}

// Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z reach the clipboard and the undo of an edit; Latin-9
// characters survive the trip through the clipboard.
TEST_F(ControlTest, EditClipboardAndUndoFromTheKeyboard) {
  // In Latin-9 the byte A4 is the euro sign, where Latin-1 has the general currency sign, so a
  // conversion with the wrong table can lose or change it.
  HWND a = Child(WC_EDITA, "Caf\xE9 \xA4", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 150, 22, 650);
  HWND b = Child(WC_EDITA, "", WS_BORDER | ES_AUTOHSCROLL, 10, 40, 150, 22, 651);
  SetFocus(a);
  SendMessageA(a, EM_SETSEL, 0, -1);
  // Ctrl goes down before the letter and up after it, so the edit sees it held while it handles
  // the key. Pump then lets the injected input be processed before the next check.
  auto ctrl = [](UINT vk) {
    kxuser::InjectKey(VK_CONTROL, true, false, false);
    kxuser::InjectKey(vk, true, false, false);
    kxuser::InjectKey(vk, false, false, false);
    kxuser::InjectKey(VK_CONTROL, false, false, false);
    Pump();
  };
  ctrl('C');
  SetFocus(b);
  ctrl('V');
  EXPECT_EQ(Text(b), "Caf\xE9 \xA4");
  // Characters 0 to 3, end excluded, are "Caf". The cut leaves the rest in the field and puts
  // those three on the clipboard; the undo brings back the text but not the former clipboard.
  SendMessageA(b, EM_SETSEL, 0, 3);
  ctrl('X');
  EXPECT_EQ(Text(b), "\xE9 \xA4");
  ctrl('Z');
  EXPECT_EQ(Text(b), "Caf\xE9 \xA4");
  // A password field gives nothing to the clipboard: it still holds the cut "Caf".
  HWND p = Child(WC_EDITA, "secret", WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL, 10, 70, 150, 22, 652);
  SetFocus(p);
  SendMessageA(p, EM_SETSEL, 0, -1);
  ctrl('C');
  SetFocus(b);
  // Selecting everything first makes the paste replace the whole field, so its text is exactly
  // what the clipboard holds.
  SendMessageA(b, EM_SETSEL, 0, -1);
  ctrl('V');
  EXPECT_EQ(Text(b), "Caf");
}

// An image list from a strip with a mask colour draws each image transparent where the
// strip had that colour; a tree view with the list draws the item's image before its text.
TEST_F(ControlTest, ImageListFromAStripDrawsInTreeItems) {
  // Two 8 x 8 images: a red square with a magenta (transparent) border, and a blue one.
  HDC screen = GetDC(nullptr);
  HBITMAP strip = CreateCompatibleBitmap(screen, 16, 8);
  ReleaseDC(nullptr, screen);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, strip);
  const COLORREF magenta = RGB(255, 0, 255);
  // The right and bottom edges are exclusive, so each square is 6 x 6, or 36 pixels, with a
  // one-pixel magenta border inside its 8 x 8 image. The second image starts at x = 8, so its
  // square starts at 9.
  RECT all{0, 0, 16, 8}, red{1, 1, 7, 7}, blue{9, 1, 15, 7};
  HBRUSH mb = CreateSolidBrush(magenta), rb = CreateSolidBrush(kRed), bb = CreateSolidBrush(kBlue);
  FillRect(mem, &all, mb);
  FillRect(mem, &red, rb);
  FillRect(mem, &blue, bb);
  // The strip must not be selected in a DC when ImageList_AddMasked reads it.
  SelectObject(mem, old);
  DeleteDC(mem);
  HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 2, 2);
  ASSERT_NE(list, nullptr);
  // The return value is the index of the first image added. The strip's width of 16 divided by the
  // image width of 8 gives the two images counted next.
  EXPECT_EQ(ImageList_AddMasked(list, strip, magenta), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  const QImage drawn = DrawnInMemory(20, 10, [&](HDC dc) {
    RECT r{0, 0, 20, 10};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Image 1 drawn at (2, 1) puts its corner, a border pixel, at (2, 1) and its pixel (3, 3),
    // inside the blue square, at (5, 4). These are the two points tested.
    ImageList_Draw(list, 1, dc, 2, 1, ILD_NORMAL);
  });
  EXPECT_EQ(drawn.pixel(2, 1) & 0xFFFFFF, 0xFFFFFFu) << "the border is transparent";
  EXPECT_EQ(drawn.pixel(5, 4) & 0xFFFFFF, Rgb(kBlue) & 0xFFFFFF);
  // The images are numbered 0 and 1, so index 2 lies past the end.
  EXPECT_FALSE(ImageList_Draw(list, 2, nullptr, 0, 0, ILD_NORMAL));

  HWND tv = Child(WC_TREEVIEWA, "", TVS_HASLINES | TVS_LINESATROOT | WS_BORDER, 10, 10, 200, 100, 1302);
  // The message returns the image list it replaces; null here, as there was none.
  EXPECT_EQ(SendMessageA(tv, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list)), 0);
  TVINSERTSTRUCTA ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  ins.item.pszText = const_cast<LPSTR>("Red");
  ins.item.iImage = 0;
  ins.item.iSelectedImage = 1;
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(tv, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
  ASSERT_NE(item, nullptr);
  // Counts the pixels of one colour in the window that tv holds at the moment of the call. The
  // capture is by reference, which is why assigning another handle to tv later is enough to
  // examine that window.
  auto count = [&](COLORREF c) {
    const QImage img = Shown(tv);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (Rgb(c) & 0xFFFFFF);
    return n;
  };
  // Nothing is selected yet, so iImage applies. An exact 36 means that the square is drawn once,
  // unscaled, and that its border adds nothing.
  EXPECT_EQ(count(kRed), 36) << "the item's image, 6 x 6";
  SendMessageA(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  EXPECT_EQ(count(kBlue), 36) << "the selected image";
  RECT label{};
  std::memcpy(&label, &item, sizeof(item));
  SendMessageA(tv, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
  // The text must leave room for the image's 8 pixels and at least 3 more.
  EXPECT_GE(label.left, 8 + 3) << "the text after the image";
  DestroyWindow(tv);
  // A report list view draws the item's small image in its first column.
  HWND lv = Child(WC_LISTVIEWA, "", LVS_REPORT | WS_BORDER, 10, 120, 200, 80, 1203);
  SendMessageA(lv, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list));
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 100;
  col.pszText = const_cast<LPSTR>("Name");
  SendMessageA(lv, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
  LVITEMA it{};
  it.mask = LVIF_TEXT | LVIF_IMAGE;
  it.pszText = const_cast<LPSTR>("Row");
  it.iImage = 0;
  SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
  // From here on count looks at the list view; the tree view's handle is no longer valid.
  tv = lv;
  EXPECT_EQ(count(kRed), 36);
  DestroyWindow(lv);
  // The first call must succeed, so the list has to survive the destruction of both controls that
  // used it. The second must fail because the handle is already gone.
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
  DeleteObject(strip);
  DeleteObject(mb);
  DeleteObject(rb);
  DeleteObject(bb);
}

// A multi-line field without horizontal scrolling wraps its lines at blanks; the text keeps
// no added line ends.
TEST_F(ControlTest, MultiLineEditWrapsAtWords) {
  HWND e = Child(WC_EDITA, "", WS_BORDER | ES_MULTILINE, 10, 10, 90, 80, 660);
  const std::string text = "one two three four five six seven";
  SetWindowTextA(e, text.c_str());
  // The breaks made by wrapping exist only in the display, so the text read back equals the text
  // set, character for character.
  EXPECT_EQ(Text(e), text);
  const LRESULT lines = SendMessageA(e, EM_GETLINECOUNT, 0, 0);
  // Where the lines break depends on the font, so the exact number is left open.
  EXPECT_GT(lines, 2);
  // Each line starts at a word.
  for (LRESULT l = 1; l < lines; ++l) {
    const LRESULT start = SendMessageA(e, EM_LINEINDEX, static_cast<WPARAM>(l), 0);
    // This also protects the next line: a start of 0, or the -1 returned for a missing line, would
    // index before the string's beginning.
    ASSERT_GT(start, 0);
    // If the first line held "one two ", the second would start at index 8, and text[7] is the
    // blank before "three".
    EXPECT_EQ(text[static_cast<size_t>(start) - 1], ' ') << "line " << l;
  }
  // With ES_AUTOHSCROLL the same text is one line.
  HWND h = Child(WC_EDITA, "", WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL, 110, 10, 90, 80, 661);
  SetWindowTextA(h, text.c_str());
  EXPECT_EQ(SendMessageA(h, EM_GETLINECOUNT, 0, 0), 1);
  SavePng(Shown(parent), "Controls_MultiLineEdit");
}
