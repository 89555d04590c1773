// The leaf that hosts a window: the window follows the manager's rectangle, belongs to
// the manager, and the visitor reaches the leaf's own overload.
#include <viewgrid/Dsp_CWndManager.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_RootManager.h>

#include <mfcui/afxwin.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

namespace {

class Panel : public Dsp_CWndManager {
 public:
  explicit Panel(const std::string& name, TI_Rect relative) {
    SetName(name);
    SetRelativeRect(relative);
  }
  void DownCopyParams() override {}
  void Initialize() override {}
};

// A hosted window that says when it is destroyed.
class TrackedWnd : public CWnd {
 public:
  explicit TrackedWnd(bool* destroyed) : m_destroyed(destroyed) {}
  ~TrackedWnd() override {
    *m_destroyed = true;
    DestroyWindow();
  }

 private:
  bool* m_destroyed;
};

CRect WindowInParent(CWnd& window, CWnd& parent) {
  CRect outer, host;
  window.GetWindowRect(&outer);
  parent.GetWindowRect(&host);
  return CRect(outer.left - host.left, outer.top - host.top, outer.right - host.left, outer.bottom - host.top);
}

TEST(CWndManager, HostedWindowsFollowTheLayoutAndBelongToTheirManager) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "panels", WS_POPUP | WS_VISIBLE, 20, 20, 401, 300, nullptr, nullptr));
  bool leftGone = false, rightGone = false;
  {
    Dsp_RootManager root;
    auto left = std::make_shared<Panel>("Left", TI_Rect(0, 0, 180, 360));
    auto right = std::make_shared<Panel>("Right", TI_Rect(180, 0, 180, 360));
    root.AddManager(left);
    root.AddManager(right);
    for (auto& [panel, gone] : {std::pair{left.get(), &leftGone}, std::pair{right.get(), &rightGone}}) {
      auto* window = new TrackedWnd(gone);
      ASSERT_TRUE(window->CreateEx(0, "STATIC", panel->GetName().c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 10,
                                   10, host.GetSafeHwnd(), nullptr));
      panel->SetCWnd(window);
    }
    root.CalcAbsRect(TI_Rect(0, 0, 401, 300));
    EXPECT_EQ(WindowInParent(*left->GetCWnd(), host), CRect(0, 0, 200, 300));
    EXPECT_EQ(WindowInParent(*right->GetCWnd(), host), CRect(200, 0, 401, 300));
    kxtest::PumpMessages();
    kxtest::SaveWindowPng(host.GetSafeHwnd(), KX_BINARY_DIR "/test-output", "viewgrid_panels");

    // The left panel hidden and lending its area: the right one takes the whole host.
    left->GetLayout()->SetExtendLayout("Right");
    left->GetLayout()->SetMode(Dsp_LayoutEmpty);
    root.CalcAbsRect(TI_Rect(0, 0, 401, 300));
    EXPECT_EQ(WindowInParent(*right->GetCWnd(), host), CRect(0, 0, 401, 300));

    // Split positions inside a panel's horizontal extent are refused.
    left->GetLayout()->SetMode(Dsp_LayoutNormal);
    right->SetRect(TI_Rect(100, 0, 50, 10));
    for (auto [position, compatible] : {std::pair{99, true}, {100, false}, {148, false}, {149, true}})
      EXPECT_EQ(right->IsCompatibleWithHorizontalSplit(position), compatible) << position;

    struct Counter : Dsp_Visitor {
      using Dsp_Visitor::Visit;
      void Visit(Dsp_CWndManager&) override { ++leaves; }
      void Visit(Dsp_Manager&) override { ++others; }
      int leaves = 0, others = 0;
    } counter;
    root.Accept(counter);  // root -> group -> manager
    left->Accept(counter);
    EXPECT_EQ(counter.leaves, 1);
    EXPECT_EQ(counter.others, 1);
    EXPECT_TRUE(left->IsKindOf("Dsp_CWndManager"));
    EXPECT_TRUE(left->IsKindOf("Dsp_Manager"));
    EXPECT_FALSE(left->IsKindOf("Dsp_GrpManager"));

    Panel copy(*left);  // the copy does not take the window
    EXPECT_EQ(copy.GetCWnd(), nullptr);
  }
  EXPECT_TRUE(leftGone);
  EXPECT_TRUE(rightGone);
  host.DestroyWindow();
}

}  // namespace
