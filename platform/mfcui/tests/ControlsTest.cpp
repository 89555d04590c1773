// The control classes over the standard controls' messages: what each sets comes back
// through its getters, created as children of a framework window.
#include <mfcui/afxwin.h>

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh visible popup as parent. Controls are locals of the test body, so they
// go out of scope before TearDown destroys the parent.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fatal assertion makes the test stop here if the parent can't be created, since the
    // controls depend on it.
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "controls", WS_POPUP | WS_VISIBLE, 10, 10, 500, 400, nullptr, nullptr));
  }
  void TearDown() override { m_parent.DestroyWindow(); }
  CWnd m_parent;
};

TEST_F(ControlsTest, ListAndComboBoxesKeepTheirItems) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(5, 5, 150, 200), &m_parent, 11));
  EXPECT_EQ(combo.AddString("beta"), 0);
  // Without CBS_SORT new strings are appended, so "alpha" lands after "beta".
  EXPECT_EQ(combo.AddString("alpha"), 1);
  // Inserting at 0 shifts the rest: the order is now "first", "beta", "alpha", and the indices
  // below rely on it.
  EXPECT_EQ(combo.InsertString(0, "first"), 0);
  EXPECT_EQ(combo.GetCount(), 3);
  combo.SetItemData(2, 77);
  EXPECT_EQ(combo.GetItemData(2), 77u);
  // The search ignores case, and -1 starts it at the first item.
  EXPECT_EQ(combo.FindStringExact(-1, "ALPHA"), 2);
  // SelectString matches by prefix and also selects what it finds, as the next check confirms.
  EXPECT_EQ(combo.SelectString(-1, "be"), 1);
  EXPECT_EQ(combo.GetCurSel(), 1);
  CString text;
  combo.GetLBText(1, text);
  EXPECT_EQ(text, "beta");
  // DeleteString returns the number of items left, not an index.
  EXPECT_EQ(combo.DeleteString(0), 2);
  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);

  CListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(5, 220, 150, 380), &m_parent, 12));
  list.AddString("one");
  list.AddString("two");
  EXPECT_EQ(list.SetCurSel(1), 1);
  EXPECT_EQ(list.GetCurSel(), 1);
  list.GetText(0, text);
  EXPECT_EQ(text, "one");
  EXPECT_EQ(list.GetTextLen(1), 3);
  EXPECT_EQ(list.FindString(-1, "tw"), 1);
}

TEST_F(ControlsTest, RangeControlsKeepRangesAndPositions) {
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(160, 5, 400, 35), &m_parent, 21));
  slider.SetRange(-10, 90);
  slider.SetPos(120);  // clamped to the range
  EXPECT_EQ(slider.GetRangeMin(), -10);
  EXPECT_EQ(slider.GetRangeMax(), 90);
  EXPECT_EQ(slider.GetPos(), 90);
  slider.SetLineSize(3);
  slider.SetPageSize(25);
  EXPECT_EQ(slider.GetLineSize(), 3);
  EXPECT_EQ(slider.GetPageSize(), 25);

  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(160, 40, 400, 60), &m_parent, 22));
  progress.SetRange32(0, 200);
  progress.SetPos(50);
  progress.SetStep(30);
  // One step adds the step size: 50 + 30 = 80. The offset of 5 below then gives 85.
  progress.StepIt();
  EXPECT_EQ(progress.GetPos(), 80);
  progress.OffsetPos(5);
  EXPECT_EQ(progress.GetPos(), 85);

  CEdit buddy;
  ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(160, 70, 220, 90), &m_parent, 23));
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(220, 70, 236, 90), &m_parent, 24));
  spin.SetBuddy(&buddy);
  // Comparing addresses shows that the buddy's handle maps back to the same C++ object, not to a
  // temporary wrapper.
  EXPECT_EQ(spin.GetBuddy(), &buddy);
  spin.SetRange32(-5, 500);
  spin.SetPos32(250);
  int lo = 0, hi = 0;
  spin.GetRange32(lo, hi);
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 500);
  EXPECT_EQ(spin.GetPos32(), 250);
}

TEST_F(ControlsTest, ReportListAndTreeKeepTheirItems) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(250, 100, 490, 250), &m_parent, 31));
  EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 100), 0);
  EXPECT_EQ(list.InsertColumn(1, "Size", LVCFMT_RIGHT, 60), 1);
  EXPECT_EQ(list.InsertItem(0, "a.dcm"), 0);
  EXPECT_EQ(list.InsertItem(1, "b.dcm"), 1);
  // Row 1, column 1: the "Size" cell of "b.dcm". Column 0 holds the item's own text.
  EXPECT_TRUE(list.SetItemText(1, 1, "512"));
  EXPECT_TRUE(list.SetItemData(0, 42));
  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetItemText(1, 1), "512");
  EXPECT_EQ(list.GetItemText(0, 0), "a.dcm");
  EXPECT_EQ(list.GetItemData(0), 42u);
  EXPECT_EQ(list.GetColumnWidth(1), 60);
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  // Row 1 is the sole selected row, so the position is non-null; fetching it finds no further
  // selection and sets pos to null.
  POSITION pos = list.GetFirstSelectedItemPosition();
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(list.GetNextSelectedItem(pos), 1);
  EXPECT_EQ(pos, nullptr);
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(list.GetItemCount(), 1);

  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(5, 100, 240, 390), &m_parent, 32));
  HTREEITEM patient = tree.InsertItem("Patient");
  // Each item is the parent of the next, giving a chain three levels deep.
  HTREEITEM study = tree.InsertItem("Study", patient);
  HTREEITEM series = tree.InsertItem("Series", study);
  ASSERT_NE(series, nullptr);
  EXPECT_TRUE(tree.SetItemData(series, 9));
  EXPECT_EQ(tree.GetRootItem(), patient);
  EXPECT_EQ(tree.GetChildItem(patient), study);
  EXPECT_EQ(tree.GetParentItem(series), study);
  EXPECT_EQ(tree.GetItemText(study), "Study");
  EXPECT_EQ(tree.GetItemData(series), 9u);
  EXPECT_TRUE(tree.ItemHasChildren(patient));
  EXPECT_FALSE(tree.ItemHasChildren(series));
  EXPECT_EQ(tree.GetCount(), 3u);
  EXPECT_TRUE(tree.SelectItem(study));
  EXPECT_EQ(tree.GetSelectedItem(), study);
  // Deleting an item removes its subtree as well: "Series" goes along with "Study", so 3 items
  // become 1.
  EXPECT_TRUE(tree.DeleteItem(study));
  EXPECT_EQ(tree.GetCount(), 1u);
}

TEST_F(ControlsTest, ToolTipCountsItsTools) {
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&m_parent));
  CButton button;
  ASSERT_TRUE(button.Create("Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 60, 30), &m_parent, 41));
  EXPECT_TRUE(tips.AddTool(&button, "Starts"));
  EXPECT_EQ(tips.GetToolCount(), 1);
  // Must name the tool in the same way as AddTool did, since the control finds it by window and
  // id.
  tips.DelTool(&button);
  EXPECT_EQ(tips.GetToolCount(), 0);
  // At the end of the scope button would be destroyed before tips, so the tooltip is closed first,
  // while its tool still exists.
  tips.DestroyWindow();
}

}  // namespace

namespace {

// An owner-drawn list box of variable item heights: the parent's measure and draw
// requests are reflected to the list box's own MeasureItem and DrawItem.
class SwatchList : public CListBox {
 public:
  std::vector<UINT> measured, drawn;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    measured.push_back(mis->itemID);
    // Heights differ by item: 10, 15 and 20 for items 0, 1 and 2. The checks on the item height
    // and rectangle below depend on these values.
    mis->itemHeight = 10 + 5 * mis->itemID;
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    // Items may be drawn more than once, so the test checks for a minimum number of entries.
    drawn.push_back(dis->itemID);
    CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, RGB(0, 0, 255));
  }
};

TEST_F(ControlsTest, OwnerDrawnListBoxMeasuresAndDrawsItsItemsThroughReflection) {
  SwatchList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                          CRect(10, 10, 200, 200), &m_parent, 51));
  list.AddString("a");
  list.AddString("b");
  list.AddString("c");
  // With variable heights the list box asks for a measurement as each string is added, so the
  // items are recorded in order before any painting.
  EXPECT_EQ(list.measured, (std::vector<UINT>{0, 1, 2}));
  EXPECT_EQ(list.GetItemHeight(2), 20);
  list.Invalidate();
  // Paints at once instead of waiting for the message loop, which the test doesn't run. The three
  // items take 45 pixels in height and fit into the box, so all get drawn.
  list.UpdateWindow();
  ASSERT_GE(list.drawn.size(), 3u);
  CRect second;
  list.GetItemRect(1, &second);
  // Item 1 starts where item 0 ends, at 10, and is 10 + 5 * 1 = 15 high.
  EXPECT_EQ(second.top, 10);
  EXPECT_EQ(second.Height(), 15);
}

}  // namespace
