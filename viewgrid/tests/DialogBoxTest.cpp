// The manager dialog box: a control panel in a leaf of the tree. Its controls follow
// size changes by their behaviour flags, OK and Cancel go to the parent window while the
// dialog stays open, and message 1123 exchanges its data in the asked direction.
#include <foundation/GColor.h>
#include <viewgrid/Dsp_CWndManager.h>
#include <viewgrid/Dsp_DialogBox.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_WndManager.h>

#include <mfc/ModuleState.h>
#include <mfcui/afxwin.h>
#include <testsupport/WindowDriver.h>
#include <win32/resources.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

class Panel : public Dsp_CWndManager {
 public:
  Panel() { SetName("Panel"); }
  void DownCopyParams() override {}
  void Initialize() override {}
};

// The host: records the commands its panels post to it.
class Host : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.emplace_back(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The spare template lies in the library's own module.
struct LibraryResources {
  LibraryResources() : previous(AfxGetResourceHandle()) { AfxSetResourceHandle(GetModuleHandleA("viewgrid")); }
  ~LibraryResources() { AfxSetResourceHandle(previous); }
  HINSTANCE previous;
};

// A panel that chooses its own behaviours and records its data exchanges.
class Controls : public Dsp_DialogBox {
 public:
  Controls(Dsp_CWndManager* owner, unsigned okFlags, unsigned cancelFlags)
      : Dsp_DialogBox(DSP_IDD_DIALOG_BOX, owner), m_ok(okFlags), m_cancel(cancelFlags) {}
  std::vector<bool> exchanges;
  void DoDataExchange(CDataExchange* dx) override { exchanges.push_back(dx->m_bSaveAndValidate != 0); }

 protected:
  void InitializeCtrlPosComportement() override {
    SetCtrlBehaviour(IDOK, m_ok);
    SetCtrlBehaviour(IDCANCEL, m_cancel);
  }

 private:
  unsigned m_ok, m_cancel;
};

RECT ChildRect(CWnd& dlg, int id) {
  RECT r;
  dlg.GetDlgItem(id)->GetWindowRect(&r);
  dlg.ScreenToClient(&r);
  return r;
}

class ManagerDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skinned dialog paints in the named application colours.
    for (auto [name, value] : {std::pair{"cBtnFace", RGB(48, 48, 52)}, {"cBtnText", RGB(230, 230, 230)},
                               {"cWindow", RGB(20, 20, 24)}, {"cWindowText", RGB(240, 240, 240)},
                               {"cBtnHighLight", RGB(110, 110, 120)}, {"cBtnShadow", RGB(16, 16, 16)},
                               {"c3DDkShadow", RGB(0, 0, 0)}, {"cGrayText", RGB(120, 120, 120)}})
      FWK::GAppColor::Set(FWK::GAppColor::Add(name), value);
    ASSERT_TRUE(host.CreateEx(0, nullptr, "workspace", WS_POPUP | WS_VISIBLE, 10, 10, 500, 400, nullptr, nullptr));
  }
  void TearDown() override { host.DestroyWindow(); }
  // Creates the panel's window as a child of the host at 0, 0 with the given size.
  void Open(Dsp_DialogBox& dlg, int width, int height) {
    LibraryResources resources;
    ASSERT_TRUE(dlg.Create(DSP_IDD_DIALOG_BOX, &host));
    dlg.MoveWindow(0, 0, width, height, TRUE);
    dlg.ShowWindow(SW_SHOW);
    kxtest::PumpMessages();
  }
  Host host;
};

TEST_F(ManagerDialog, EveryControlStaysCentredByDefaultHalfChangesTruncated) {
  Panel panel;
  auto* dlg = new Dsp_DialogBox(DSP_IDD_DIALOG_BOX, &panel);
  panel.SetCWnd(dlg);
  EXPECT_EQ(dlg->GetWndManager(), &panel);
  EXPECT_TRUE(dlg->IsKindOf(RUNTIME_CLASS(Dsp_DialogBox)));
  EXPECT_TRUE(dlg->IsKindOf(RUNTIME_CLASS(ZRMFC_Dialog)));
  Open(*dlg, 300, 200);
  CString caption;
  dlg->GetWindowText(caption);
  EXPECT_STREQ(caption.GetString(), "Dialog box");
  ASSERT_EQ(dlg->GetCtrlBehaviours().size(), 2u);
  for (const auto& b : dlg->GetCtrlBehaviours()) EXPECT_EQ(b.flags, 3u);
  EXPECT_EQ(dlg->GetCtrlBehaviours()[0].id, IDOK);  // first in z-order first

  const RECT ok = ChildRect(*dlg, IDOK), cancel = ChildRect(*dlg, IDCANCEL);
  // Grows by 5 x 7: the controls move by 2 and 3 (halves truncated).
  dlg->MoveWindow(0, 0, 305, 207, TRUE);
  RECT now = ChildRect(*dlg, IDOK);
  EXPECT_EQ(now.left, ok.left + 2);
  EXPECT_EQ(now.top, ok.top + 3);
  EXPECT_EQ(now.right - now.left, ok.right - ok.left);
  // Shrinks by 5 x 7 again: the truncation goes towards zero both ways.
  dlg->MoveWindow(0, 0, 300, 200, TRUE);
  now = ChildRect(*dlg, IDCANCEL);
  EXPECT_EQ(now.left, cancel.left);
  EXPECT_EQ(now.top, cancel.top);
}

TEST_F(ManagerDialog, FlagsApplyInTheirOrderAndADestroyedControlIsSkipped) {
  Panel panel;
  // OK: centred across and spanning the width (the span wins); Cancel: at the bottom.
  auto* dlg = new Controls(&panel, Dsp_DialogBox::kCentreX | Dsp_DialogBox::kSpanWidth, Dsp_DialogBox::kBottom);
  panel.SetCWnd(dlg);
  Open(*dlg, 300, 200);
  const RECT ok = ChildRect(*dlg, IDOK), cancel = ChildRect(*dlg, IDCANCEL);
  dlg->MoveWindow(0, 0, 341, 251, TRUE);
  RECT r = ChildRect(*dlg, IDOK);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 341);
  EXPECT_EQ(r.top, ok.top);
  r = ChildRect(*dlg, IDCANCEL);
  EXPECT_EQ(r.bottom, 251);
  EXPECT_EQ(r.bottom - r.top, cancel.bottom - cancel.top);
  EXPECT_EQ(r.left, cancel.left);

  // Top flag after a change of behaviour, with OK gone.
  dlg->GetDlgItem(IDOK)->DestroyWindow();
  dlg->MoveWindow(0, 0, 360, 260, TRUE);  // nothing to move for OK: no failure
  EXPECT_EQ(dlg->GetDlgItem(IDOK), nullptr);
  EXPECT_EQ(ChildRect(*dlg, IDCANCEL).bottom, 260);
}

TEST_F(ManagerDialog, EnterAndCancelGoToTheParentAndTheDialogStays) {
  Panel panel;
  auto* dlg = new Dsp_DialogBox(DSP_IDD_DIALOG_BOX, &panel);
  panel.SetCWnd(dlg);
  Open(*dlg, 300, 200);
  // The dialog keys, as the program's message loop hands them to the dialog first.
  kxtest::SetPumpFilter([dlg](MSG& m) { return dlg->PreTranslateMessage(&m) != FALSE; });
  dlg->GetDlgItem(IDCANCEL)->SetFocus();
  kxtest::PumpMessages();
  dlg->GetDlgItem(IDOK)->SetFocus();
  kxtest::KeyClick(dlg->GetSafeHwnd(), Qt::Key_Return);
  ASSERT_TRUE(kxtest::PumpUntil([&] { return !host.commands.empty(); }));
  EXPECT_EQ(host.commands[0].first, static_cast<WPARAM>(IDOK));
  EXPECT_EQ(host.commands[0].second, reinterpret_cast<LPARAM>(dlg->GetSafeHwnd()));
  kxtest::KeyClick(dlg->GetSafeHwnd(), Qt::Key_Escape);
  ASSERT_TRUE(kxtest::PumpUntil([&] { return host.commands.size() >= 2; }));
  EXPECT_EQ(host.commands[1].first, static_cast<WPARAM>(IDCANCEL));
  kxtest::SetPumpFilter({});
  EXPECT_TRUE(::IsWindow(dlg->GetSafeHwnd()));
  EXPECT_TRUE(dlg->IsWindowVisible());
}

TEST_F(ManagerDialog, UpdateMessageExchangesInTheAskedDirection) {
  Panel panel;
  auto* dlg = new Controls(&panel, 3, 3);
  panel.SetCWnd(dlg);
  Open(*dlg, 300, 200);
  dlg->exchanges.clear();
  EXPECT_EQ(dlg->SendMessage(DSP_WM_UPDATE_DATA, TRUE, 0), 0);
  EXPECT_EQ(dlg->SendMessage(DSP_WM_UPDATE_DATA, FALSE, 0), 0);
  EXPECT_EQ(dlg->exchanges, (std::vector<bool>{true, false}));
}

// A control panel in a window manager's leaf: drawing the tree asks the dialog to show
// its members in its controls.
TEST_F(ManagerDialog, DrawingTheTreeLoadsThePanelsControls) {
  struct PanelLeaf : Dsp_WndManager {
    void Initialize() override {}
  };
  Dsp_RootManager root;
  auto leaf = std::make_shared<PanelLeaf>();
  root.AddManager(leaf);
  auto* dlg = new Controls(leaf.get(), 3, 3);
  leaf->SetCWnd(dlg);
  Open(*dlg, 300, 200);
  EXPECT_EQ(leaf->GetDialog(), dlg);
  EXPECT_EQ(leaf->GetWindow(), nullptr);
  dlg->exchanges.clear();
  EXPECT_TRUE(leaf->DrawSubWindows(0));
  ASSERT_TRUE(kxtest::PumpUntil([&] { return !dlg->exchanges.empty(); }));
  EXPECT_EQ(dlg->exchanges, std::vector<bool>{false});
}

}  // namespace
