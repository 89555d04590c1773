// The key object selection document made in the started program through the key-object
// title dialog: images of a served series marked, message 1344 and command 16298 reach the
// view, the title dialog shows (its list open on the eleven titles, or fixed to the
// command's title), its controls are used by clicks and keys, and the document posted to a
// local image server passes dciodvfy and carries the title, author and description chosen
// and a reference to each marked image. Picture: test-output/koltoxu_key_object_dialog.png.
#include "StartedFrameFixture.h"

#include <dialogs/DialogIds.h>
#include <koltoxu/ViewerMessages.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/FileUpload.h>
#include <viewer/KeyImages.h>
#include <viewer/ViewerContext.h>

#include <testsupport/HttpServer.h>
#include <testsupport/Process.h>

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kUidRoot = "1.2.826.0.1.3680043.9.7433.62.7.";

class KeyObjectDocument : public StartedFrameFixture {
 public:
  KeyObjectDocument() : StartedFrameFixture("kx-key-object") {}
  void SetUp() override {
    StartedFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    if (!kxtest::OnPath("dciodvfy") || !kxtest::OnPath("dsrdump")) GTEST_SKIP() << "dicom3tools or DCMTK missing";
    OpenLocalSeries(WriteCtCopies(3, kUidRoot), 3, 1);
    if (HasFatalFailure()) return;
    // The series as the image server's: key images are made of served images alone.
    view->GetCurrentSerie()->SetSourceKind(viewer::KIND_SERVER);
    kxtest::HttpServer::Answer taken;
    taken.body = "OK";
    server = std::make_unique<kxtest::HttpServer>(std::map<std::string, kxtest::HttpServer::Answer>{{viewer::kUploadPage, taken}},
                                                  m_files.Path());
    ASSERT_TRUE(server->Started());
    previousServer = viewer::CViewerContext::Get().GetCurrentServer();
    viewer::CViewerContext::Get().SetCurrentServer("127.0.0.1:" + std::to_string(server->Port()), false);
    viewer::SetKeyObjectSwitch(true);
    ASSERT_TRUE(driver.Create());
  }
  void TearDown() override {
    viewer::SetKeyObjectSwitch(false);
    if (server) viewer::CViewerContext::Get().SetCurrentServer(previousServer, false);
    if (driver.m_hWnd) driver.DestroyWindow();
    StartedFrameFixture::TearDown();
  }

  // The document of the last post, written to a file.
  std::string PostedDocument(size_t expectedPosts) {
    const std::vector<std::string> bodies = server->PostedBodies();
    EXPECT_EQ(bodies.size(), expectedPosts);
    if (bodies.size() != expectedPosts) return "";
    return m_files.Write("posted" + std::to_string(expectedPosts) + ".dcm", kxtest::MultipartField(bodies.back(), "file"));
  }

  std::unique_ptr<kxtest::HttpServer> server;
  std::string previousServer;
  ShownWindowDriver driver;
};

TEST_F(KeyObjectDocument, TheTitleDialogsChoiceMakesADocumentThatPassesDciodvfy) {
  ASSERT_TRUE(viewer::ToggleKeyImageMark(view->GetCaseImage(0)));
  ASSERT_TRUE(viewer::ToggleKeyImageMark(view->GetCaseImage(2)));
  // Message 1344: the default title, which the user may change in the list.
  int entries = 0;
  bool listEnabled = false;
  driver.Arm([] { return ::FindWindowA(nullptr, "Key image selection"); },
             [&](HWND h) {
               HWND list = ::GetDlgItem(h, IDC_KO_TITLE);
               entries = static_cast<int>(::SendMessageA(list, CB_GETCOUNT, 0, 0));
               listEnabled = ::IsWindowEnabled(list) != FALSE;
               // "For Teaching": the fifth title, by the list's keys.
               kxtest::Click(list, POINT{5, 5});
               kxtest::KeyClick(list, Qt::Key_Home);
               for (int i = 0; i < 4; ++i) kxtest::KeyClick(list, Qt::Key_Down);
               kxtest::KeyClick(list, Qt::Key_Return);
               for (const auto& [id, text] : {std::pair<int, std::string>{IDC_KO_AUTHOR, "Dr Kx"},
                                              std::pair<int, std::string>{IDC_KO_DESCRIPTION, "Two teaching images"}}) {
                 HWND edit = ::GetDlgItem(h, id);
                 kxtest::Click(edit, POINT{4, 4});
                 kxtest::TypeText(edit, text);
               }
               kxtest::PumpMessages();
               kxtest::SaveWindowPng(h, KX_TEST_OUTPUT_DIR, "koltoxu_key_object_dialog");
               ClickDialogItem(h, IDOK);
             });
  ::SendMessageA(view->m_hWnd, UM_CREATE_KEY_SERIES, 0, 0);
  EXPECT_EQ(entries, 11) << "the eleven titles";
  EXPECT_TRUE(listEnabled) << "the default title may be changed";

  const std::string posted = PostedDocument(1);
  ASSERT_FALSE(posted.empty());
  for (const std::string& error : kxtest::DciodvfyErrors(posted)) ADD_FAILURE() << error;
  std::string dump;
  ASSERT_EQ(kxtest::RunProgram({"dsrdump", "+Pc", posted}, &dump, true), 0) << dump;
  EXPECT_NE(dump.find("Key Object Selection"), std::string::npos) << dump;
  EXPECT_NE(dump.find("(113004,DCM,\"For Teaching\")"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Two teaching images"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Dr Kx"), std::string::npos) << dump;
  const std::regex image("IMAGE:");
  EXPECT_EQ(std::distance(std::sregex_iterator(dump.begin(), dump.end(), image), std::sregex_iterator()), 2) << dump;
  std::string references;
  ASSERT_EQ(kxtest::RunProgram({"dcmdump", "+P", "0008,1155", posted}, &references, true), 0) << references;
  EXPECT_NE(references.find(std::string(kUidRoot) + "0]"), std::string::npos) << references;
  EXPECT_NE(references.find(std::string(kUidRoot) + "2]"), std::string::npos) << references;
  EXPECT_EQ(references.find(std::string(kUidRoot) + "1]"), std::string::npos) << "an image not marked";

  // Command 16298: the title fixed to "Rejected for Quality Reasons"; the list refuses a change.
  std::string shown;
  bool fixedEnabled = true;
  driver.Arm([] { return ::FindWindowA(nullptr, "Key image selection"); },
             [&](HWND h) {
               HWND list = ::GetDlgItem(h, IDC_KO_TITLE);
               char text[256] = {};
               ::GetWindowTextA(list, text, sizeof text);
               shown = text;
               fixedEnabled = ::IsWindowEnabled(list) != FALSE;
               kxtest::Click(list, POINT{5, 5});
               kxtest::KeyClick(list, Qt::Key_Down);
               ClickDialogItem(h, IDOK);
             });
  ::SendMessageA(view->m_hWnd, WM_COMMAND, 16298, 0);
  EXPECT_EQ(shown, "Rejected for Quality Reasons");
  EXPECT_FALSE(fixedEnabled);
  const std::string rejected = PostedDocument(2);
  ASSERT_FALSE(rejected.empty());
  for (const std::string& error : kxtest::DciodvfyErrors(rejected)) ADD_FAILURE() << error;
  ASSERT_EQ(kxtest::RunProgram({"dsrdump", "+Pc", rejected}, &dump, true), 0) << dump;
  EXPECT_NE(dump.find("(113001,DCM,\"Rejected for Quality Reasons\")"), std::string::npos) << dump;

  // Cancel sends nothing.
  driver.Arm([] { return ::FindWindowA(nullptr, "Key image selection"); },
             [](HWND h) { ClickDialogItem(h, IDCANCEL); });
  ::SendMessageA(view->m_hWnd, WM_COMMAND, 16299, 0);
  EXPECT_EQ(server->PostedBodies().size(), 2u) << "a cancelled dialog posts nothing";
}

}  // namespace
