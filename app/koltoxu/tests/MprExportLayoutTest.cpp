// The MPR workspace's export layout in the running program: opened from the workspace's
// layout command, it shows the export dialog in its cell beside the stack views.
#include "StartedFrameFixture.h"

#include <koltoxu/ViewerMessages.h>
#include <testsupport/CtSeries.h>
#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MprExportLayoutTest : public StartedFrameFixture {
 public:
  MprExportLayoutTest() : StartedFrameFixture("kx-mpr-export-layout") {}
};

// The dialog's title among the workspace's descendants.
BOOL FindTitle(HWND hwnd, LPARAM found) {
  char text[64] = {};
  ::GetWindowTextA(hwnd, text, sizeof text);
  if (std::string(text) == "EXPORT PROTOCOL") *reinterpret_cast<HWND*>(found) = hwnd;
  return TRUE;
}

TEST_F(MprExportLayoutTest, TheExportLayoutShowsTheExportDialog) {
  CMainFrame* frame = KxStartedFrame();
  ASSERT_NE(frame, nullptr);
  std::vector<std::string> messages;
  KxMessageBoxHandler previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT) {
    messages.push_back(text);
    return IDOK;
  });
  OpenLocalSeries(kxtest::WriteCtSeries(m_files.File("ct"), 16, 128));
  frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
  ASSERT_TRUE(frame->IsWorkspaceOpen()) << (messages.empty() ? "" : messages.back());
  kxtest::PumpUntil([] { return false; }, 500);
  HWND workspace = ::GetForegroundWindow();
  ASSERT_NE(workspace, nullptr);
  // The workspace's layout command of the export layout.
  ::SendMessageA(workspace, WM_COMMAND, 32776, 0);
  kxtest::PumpUntil([] { return false; }, 1500);
  HWND title = nullptr;
  ::EnumChildWindows(workspace, FindTitle, reinterpret_cast<LPARAM>(&title));
  kxtest::SaveWindowPng(workspace, KX_TEST_OUTPUT_DIR, "koltoxu_mpr_export_layout");
  EXPECT_NE(title, nullptr);
  EXPECT_TRUE(title && ::IsWindowVisible(title));
  frame->OpenWorkspace(false);
  KxSetMessageBoxHandler(previous);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
