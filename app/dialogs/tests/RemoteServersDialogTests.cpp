// The remote servers configuration driven through its controls over a settings database:
// adding, showing with the password placeholder, Set keeping or replacing the stored
// password, the validation messages, duplicates, the mode rules, Delete, and the
// connection test against a local HTTP server (OK only for 2xx, 401, 404, unreachable).
#include <testsupport/DialogFixture.h>

#include <dialogs/CRemoteServersConfiguration.h>
#include <dialogs/DialogIds.h>
#include <settings/PasswordProtection.h>
#include <settings/ServerSettings.h>
#include <testsupport/HttpServer.h>

namespace {

using namespace kxdlgtest;

// LVM_GETITEMRECT reads the wanted part of the row from the left member and then overwrites the
// whole rectangle, so left goes in holding LVIR_BOUNDS. The point is centred vertically but stays
// 20 pixels from the row's left edge: a row from top 20 to bottom 36 is clicked at y = 28.
POINT RowCentre(HWND list, int row) {
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  return POINT{r.left + 20, (r.top + r.bottom) / 2};
}
// Selects a row by a mouse click on the list, so the dialog reacts as it does for a user. Rows
// count from 0, from the top of the list.
void ClickRow(HWND h, int row) { kxtest::Click(Item(h, IDC_RS_LIST), RowCentre(Item(h, IDC_RS_LIST), row)); }
int RowCount(HWND h) { return static_cast<int>(SendMessageA(Item(h, IDC_RS_LIST), LVM_GETITEMCOUNT, 0, 0)); }

// Input for one filling of the form. The defaults are values the dialog accepts, so a case names
// just the fields it is about. Tests initialise it by position, and most members are plain
// strings: moving one would still compile but would send, for example, the thread count into the
// delay field.
struct Form {
  const char* description;
  const char* address;
  bool apache = false;
  const char* login = "";
  const char* password = "";
  const char* confirm = "";
  const char* threads = "2";
  const char* delay = "2";
};

// Types a Form into the open dialog without pressing Add or Set, which is left to the caller.
void Fill(HWND h, const Form& f) {
  TypeInto(h, IDC_RS_DESCRIPTION, f.description);
  TypeInto(h, IDC_RS_ADDRESS, f.address);
  if (f.apache != IsChecked(h, IDC_RS_APACHE_AUTH)) {
    // A new form starts with the check box disabled; choosing the HTTP/HTTPS mode (from
    // another one) enables it.
    if (!IsEnabled(h, IDC_RS_APACHE_AUTH)) {
      // Entry 1 is UNC and entry 0 is HTTP/HTTPS. Ending on 0 leaves the form in the mode the
      // check box belongs to.
      SelectComboEntry(h, IDC_RS_MODE, 1);
      SelectComboEntry(h, IDC_RS_MODE, 0);
    }
    // A click toggles the box, so it is sent only when the current state differs from the wanted
    // one.
    ClickItem(h, IDC_RS_APACHE_AUTH);
  }
  // Without the box ticked, the form's login, password and confirmation are ignored, whatever the
  // case holds.
  if (f.apache) {
    TypeInto(h, IDC_RS_LOGIN, f.login);
    TypeInto(h, IDC_RS_PASSWORD, f.password);
    TypeInto(h, IDC_RS_CONFIRM, f.confirm);
  }
  TypeInto(h, IDC_RS_THREADS, f.threads);
  TypeInto(h, IDC_RS_UPDATE_DELAY, f.delay);
}

class RemoteServersDialog : public DatabaseDialogTest {
 protected:
  // One test also calls this itself between its two language passes, so that the second pass does
  // not meet the rows of the first as duplicates.
  void ResetTables() override { settings::Execute("DELETE FROM RemoteServers"); }
  // Adds a server row as the dialog would.
  int AddServer(const char* description, const char* address, const char* password = "", bool apache = false,
                const char* mode = "HTTP/HTTPS") {
    RemoteServerSettings s;
    s.description = description;
    s.address = address;
    s.connectionMode = mode;
    // Every row with identification gets the login "doctor"; the tests that check the login or the
    // credentials sent rely on that name.
    s.login = apache ? "doctor" : "";
    s.password = password;
    s.useApacheAuth = apache;
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(DbInsertRemoteServer(s));
    // Read after the insert, since the caller uses this code to load the same row again.
    return s.code;
  }
};

TEST_F(RemoteServersDialog, AddStoresTheServerWithAProtectedPasswordAndShowsItWithThePlaceholder) {
  for (const char* lang : {"FR", "EN"}) {
    SetLanguage(lang);
    ResetTables();
    // An existing server comes first, so the one added through the form is row 1 and the list must
    // count 2.
    AddServer("Archive", "archive.example.org");
    CRemoteServersConfiguration dlg;
    MessageBoxes boxes;
    // Filled inside the callback, while the controls exist, and compared after the dialog has
    // closed.
    std::string password, confirm, description, mode;
    bool loginEnabled = false;
    RunModal(dlg, {[&](HWND h) {
      Fill(h, {"Radiology", "pacs.example.org", true, "doctor", "s3cret", "s3cret", "4", "5"});
      ClickItem(h, IDC_RS_LOAD_ALL_SERIES);
      ClickItem(h, IDC_RS_ADD);
      EXPECT_EQ(2, RowCount(h));
      // Selecting the row makes the dialog fill its fields again from the server. Without this
      // click the password fields would be read without showing what a stored server looks like.
      ClickRow(h, 1);
      description = ItemText(h, IDC_RS_DESCRIPTION);
      password = ItemText(h, IDC_RS_PASSWORD);
      confirm = ItemText(h, IDC_RS_CONFIRM);
      loginEnabled = IsEnabled(h, IDC_RS_LOGIN);
      SavePicture(h, "remote_servers");
      ClickItem(h, IDOK);
      return true;
    }});
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
    EXPECT_EQ("Radiology", description);
    EXPECT_EQ(kPasswordPlaceholder, password);
    EXPECT_EQ(kPasswordPlaceholder, confirm);
    EXPECT_TRUE(loginEnabled);
    // ImagesNatives and 1000 are not typed by the test: they are what the untouched UNC controls
    // store. The other values come from the form, with YES twice for the two ticked boxes and 4
    // and 5 for threads and delay.
    EXPECT_EQ((std::vector<std::string>{"pacs.example.org|HTTP/HTTPS|doctor|YES|ImagesNatives|1000|YES|4|5"}),
              Rows("SELECT AdresseIP, ConnectionMode, Login, UseApacheAuth, UNCDownloadType, SeuilImagesNatives, "
                   "NeedToLoadAllSeries, MaxDownloadThreads, StudyUpdateDelay FROM RemoteServers WHERE Description = "
                   "'Radiology'"));
    // Reads the raw column. It must not contain the typed text, yet must give it back through
    // UnprotectPassword; either check alone would miss a password stored in clear or one that
    // can't be recovered.
    const std::string stored = Value("SELECT Password FROM RemoteServers WHERE Description = 'Radiology'");
    EXPECT_EQ(std::string::npos, stored.find("s3cret"));
    std::string clear;
    ASSERT_TRUE(UnprotectPassword(stored, clear));
    EXPECT_EQ("s3cret", clear);
  }
}

TEST_F(RemoteServersDialog, SetKeepsTheStoredPasswordUnlessANewOneIsTyped) {
  const int code = AddServer("Radiology", "pacs.example.org", "first", true);
  // The protected text as stored. Comparing it unchanged after Set proves that the placeholder in
  // the password field was not saved as a new password.
  const std::string before = Value("SELECT Password FROM RemoteServers");
  CRemoteServersConfiguration dlg;
  MessageBoxes boxes;
  RunModal(dlg, {[&](HWND h) {
    ClickRow(h, 0);
    TypeInto(h, IDC_RS_THREADS, "6");
    ClickItem(h, IDC_RS_SET);
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ("6", Value("SELECT MaxDownloadThreads FROM RemoteServers"));
  EXPECT_EQ(before, Value("SELECT Password FROM RemoteServers"));
  // A second dialog object starts from what the first one left in the database, not from its
  // memory.
  CRemoteServersConfiguration again;
  RunModal(again, {[&](HWND h) {
    ClickRow(h, 0);
    TypeInto(h, IDC_RS_PASSWORD, "second");
    // Both fields hold the placeholder at this point, so both are replaced; differing texts are
    // refused with "Password wrong...".
    TypeInto(h, IDC_RS_CONFIRM, "second");
    ClickItem(h, IDC_RS_SET);
    ClickItem(h, IDOK);
    return true;
  }});
  RemoteServerSettings s;
  // The loaded settings carry the password in clear, while the raw column checked below must not.
  ASSERT_TRUE(DbLoadRemoteServer(code, s));
  EXPECT_EQ("second", s.password);
  EXPECT_EQ(std::string::npos, Value("SELECT Password FROM RemoteServers").find("second"));
}

TEST_F(RemoteServersDialog, InvalidInputShowsItsMessageAndStoresNothing) {
  // Each case breaks one rule and leaves the other fields acceptable, so the message can be tied
  // to that rule. An empty confirmation counts as an empty password, and "ARCHIVE" against the
  // stored "Archive" shows that descriptions are compared without regard to case.
  struct Case {
    Form form;
    const char* message;
  } cases[] = {
      {{"A", "a.example.org", true, "", "p", "p"}, "Empty login..."},
      {{"A", "a.example.org", true, "user", "", "p"}, "Empty password..."},
      {{"A", "a.example.org", true, "user", "p", ""}, "Empty password..."},
      {{"A", "a.example.org", true, "user", "p", "q"}, "Password wrong..."},
      {{"", "a.example.org"}, "Please fill all fields"},
      {{"A", ""}, "Please fill all fields"},
      {{"A", "a.example.org", false, "", "", "", "-1"}, "Maximum number of download threads must be positive"},
      {{"A", "a.example.org", false, "", "", "", "2", "0"}, "Please enter an integer between 1 and 30."},
      {{"A", "a.example.org", false, "", "", "", "2", "31"}, "Please enter an integer between 1 and 30."},
      {{"Archive", "b.example.org"}, "This description already exists. Please choose a different one."},
      {{"ARCHIVE", "b.example.org"}, "This description already exists. Please choose a different one."},
      {{"B", "archive.example.org"}, "This IP address (or hostname) already exists. Please choose a different one."},
  };
  // The row the duplicate cases collide with. It is also the 1 in the count below: any other
  // number means a refused form was stored.
  AddServer("Archive", "archive.example.org");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // A fresh dialog for each case, so no text or check box state carries over from the previous
    // one.
    CRemoteServersConfiguration dlg;
    MessageBoxes boxes;
    bool threadsFocused = false;
    RunModal(dlg, {[&](HWND h) {
      Fill(h, c.form);
      ClickItem(h, IDC_RS_ADD);
      // Taken right after Add, before the dialog closes and the focus moves away.
      threadsFocused = GetFocus() == Item(h, IDC_RS_THREADS);
      ClickItem(h, IDCANCEL);  // the title bar's close button: Close would refuse an out-of-range value
      return true;
    }});
    // Stops here when no message was shown, because front() needs at least one.
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(c.message, boxes.Texts().front());
    EXPECT_EQ("1", Value("SELECT COUNT(*) FROM RemoteServers"));
    if (std::string(c.form.threads) == "-1") {
      EXPECT_TRUE(threadsFocused);
    }
  }
  // No thread at all is accepted.
  CRemoteServersConfiguration dlg;
  MessageBoxes boxes;
  RunModal(dlg, {[&](HWND h) {
    // The seventh value is the thread count. "-1" is refused above while "0" passes, so the lower
    // bound is 0 although the message speaks of a positive number.
    Fill(h, {"Zero", "zero.example.org", false, "", "", "", "0"});
    ClickItem(h, IDC_RS_ADD);
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ("0", Value("SELECT MaxDownloadThreads FROM RemoteServers WHERE Description = 'Zero'"));
}

TEST_F(RemoteServersDialog, SwitchingToUncClearsTheIdentificationWhichSetStores) {
  AddServer("Radiology", "pacs.example.org", "pw", true);
  CRemoteServersConfiguration dlg;
  // Six readings in order. Before the switch: identification ticked, UNC choice disabled. After
  // it: identification cleared, UNC choice enabled, threshold field disabled. After choosing the
  // threshold option: threshold field enabled.
  std::vector<bool> states;
  RunModal(dlg, {[&](HWND h) {
    ClickRow(h, 0);
    states.push_back(IsChecked(h, IDC_RS_APACHE_AUTH));
    states.push_back(IsEnabled(h, IDC_RS_UNC_NATIVE));
    SelectComboEntry(h, IDC_RS_MODE, 1);
    states.push_back(IsChecked(h, IDC_RS_APACHE_AUTH));
    states.push_back(IsEnabled(h, IDC_RS_UNC_NATIVE));
    states.push_back(IsEnabled(h, IDC_RS_THRESHOLD));
    ClickItem(h, IDC_RS_UNC_THRESHOLD);
    states.push_back(IsEnabled(h, IDC_RS_THRESHOLD));
    // Typed after the option is chosen, since the field is disabled until then.
    TypeInto(h, IDC_RS_THRESHOLD, "2500");
    ClickItem(h, IDC_RS_SET);
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ((std::vector<bool>{true, false, false, true, false, true}), states);
  // UseApacheAuth was YES when the row was added; NO here shows that Set stores the box cleared by
  // the mode switch.
  EXPECT_EQ((std::vector<std::string>{"UNC|NO|ImagesCompresseesSeuil|2500"}),
            Rows("SELECT ConnectionMode, UseApacheAuth, UNCDownloadType, SeuilImagesNatives FROM RemoteServers"));
}

TEST_F(RemoteServersDialog, DeleteSelectsTheRowAtTheSamePlaceOrTheNewLast) {
  AddServer("A", "a.example.org");
  AddServer("B", "b.example.org");
  AddServer("C", "c.example.org");
  CRemoteServersConfiguration dlg;
  std::vector<std::string> shown;
  RunModal(dlg, {[&](HWND h) {
    // C is the last of three rows. Once it is gone there is no row 2, so the selection falls back
    // to B, the new last one.
    ClickRow(h, 2);
    ClickItem(h, IDC_RS_DELETE);
    shown.push_back(ItemText(h, IDC_RS_DESCRIPTION));
    // With A deleted from place 0, B moves up into that place and is selected.
    ClickRow(h, 0);
    ClickItem(h, IDC_RS_DELETE);
    shown.push_back(ItemText(h, IDC_RS_DESCRIPTION));
    // No click before this Delete: it works on the selection left by the previous one. The list is
    // then empty and so is the description, giving "|0".
    ClickItem(h, IDC_RS_DELETE);
    shown.push_back(ItemText(h, IDC_RS_DESCRIPTION) + "|" + std::to_string(RowCount(h)));
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ((std::vector<std::string>{"B", "B", "|0"}), shown);
  EXPECT_EQ("0", Value("SELECT COUNT(*) FROM RemoteServers"));
}

TEST_F(RemoteServersDialog, AHeaderClickLeavesTheRowsInTheOrderOfTheQuery) {
  // This insertion order matches no alphabetical order, rising or falling, with or without regard
  // to case, so a sort by description would show.
  AddServer("Zeta", "z.example.org");
  AddServer("alpha", "a.example.org");
  AddServer("Mid", "m.example.org");
  CRemoteServersConfiguration dlg;
  std::vector<std::vector<std::string>> orders;
  // Reads the first column from top to bottom. The zeroed item leaves iSubItem at 0, which is the
  // description.
  auto column = [](HWND h) {
    std::vector<std::string> out;
    for (int i = 0; i < RowCount(h); ++i) {
      char text[128] = {0};
      LVITEMA item{};
      // The list writes the text into this buffer, up to the size given in cchTextMax.
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(Item(h, IDC_RS_LIST), LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
      out.emplace_back(text);
    }
    return out;
  };
  RunModal(dlg, {[&](HWND h) {
    orders.push_back(column(h));
    // Two places along the header strip at the top of the list, so that more than one column gets
    // a click.
    for (int x : {5, 200}) {
      kxtest::Click(Item(h, IDC_RS_LIST), POINT{x, 4});
      orders.push_back(column(h));
    }
    ClickItem(h, IDOK);
    return true;
  }});
  // Compared with what the database returns rather than a fixed list, as the query has no ORDER BY
  // and the order is the database's own.
  const auto query = Rows("SELECT Description FROM RemoteServers");
  EXPECT_EQ((std::vector<std::vector<std::string>>{query, query, query}), orders);
}

TEST_F(RemoteServersDialog, SetFindsTheRowByItsDescriptionElseTheSelectedOneElseSaysSo) {
  AddServer("Archive", "archive.example.org");
  AddServer("Radiology", "pacs.example.org");
  AddServer("Odd", "odd.example.org", "", false, "HTTP");  // a mode the list does not offer
  CRemoteServersConfiguration dlg;
  MessageBoxes boxes;
  std::vector<std::vector<std::string>> texts;
  RunModal(dlg, {[&](HWND h) {
    TypeInto(h, IDC_RS_DESCRIPTION, "Nowhere");
    TypeInto(h, IDC_RS_ADDRESS, "nowhere.example.org");
    ClickItem(h, IDC_RS_SET);  // no such description and no selection
    // Recorded and then cleared, so that the second entry holds just the messages of the later
    // steps.
    texts.push_back(boxes.Texts());
    boxes.Clear();
    ClickRow(h, 1);
    // No stored row has this description, so Set falls back to the selected row 1, Radiology.
    TypeInto(h, IDC_RS_DESCRIPTION, "Radiology 2");  // retyped: the selected row is changed
    ClickItem(h, IDC_RS_SET);
    // Showing the row with the unlisted mode raises the second expected message. As it is the sole
    // entry, the Set before it raised none.
    ClickRow(h, 2);
    texts.push_back(boxes.Texts());
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"Please select an item for modification."},
                                                   {"error : unable to find the connection mode"}}),
            texts);
  // Archive and Odd are unchanged, so Set touched the selected row and no other.
  EXPECT_EQ((std::vector<std::string>{"Archive|archive.example.org", "Odd|odd.example.org",
                                      "Radiology 2|pacs.example.org"}),
            Rows("SELECT Description, AdresseIP FROM RemoteServers ORDER BY Description"));
}

TEST_F(RemoteServersDialog, ConnectionTestIsOkOnlyForA2xxAnswer) {
  kxtest::TempDir dir("kx-dialogs-http");
  kxtest::HttpServer ok({{"/kolt4/login.php", {200, "login"}}}, dir.Path());
  kxtest::HttpServer refused({{"/kolt4/login.php", {401, "no"}}}, dir.Path());
  // No page is registered here, so the login page is answered with 404.
  kxtest::HttpServer missing({}, dir.Path());
  ASSERT_TRUE(ok.Started() && refused.Started() && missing.Started());
  const std::string okAddress = "127.0.0.1:" + std::to_string(ok.Port());
  AddServer("OK", okAddress.c_str());
  AddServer("Refused", ("127.0.0.1:" + std::to_string(refused.Port())).c_str());
  AddServer("Missing", ("127.0.0.1:" + std::to_string(missing.Port())).c_str());
  // Port 1 on the local machine stands for an address where no server answers.
  AddServer("Unreachable", "127.0.0.1:1");
  CRemoteServersConfiguration dlg;
  MessageBoxes boxes;
  // Starts as true so that the check fails if the callback does not run.
  bool testsEnabled = true;
  RunModal(dlg, {[&](HWND h) {
    testsEnabled = IsEnabled(h, IDC_RS_HTTP_TEST) || IsEnabled(h, IDC_RS_HTTPS_TEST);  // nothing selected yet
    // Rows appear in the order they were added, so message n belongs to row n: OK, Refused,
    // Missing, Unreachable.
    for (int row = 0; row < 4; ++row) {
      ClickRow(h, row);
      ClickItem(h, IDC_RS_HTTP_TEST);
    }
    ClickItem(h, IDOK);
    return true;
  }});
  const auto texts = boxes.Texts();
  EXPECT_FALSE(testsEnabled);
  // The indexing below needs exactly one message per row.
  ASSERT_EQ(4u, texts.size()) << ::testing::PrintToString(texts);
  EXPECT_EQ("Connection OK", texts[0]);
  EXPECT_EQ("Error 0 : Authentification with the HTTP server error. Please configure login and password in the server "
            "configuration",
            texts[1]);
  EXPECT_EQ("Error 0 : The server answered with the HTTP status 404", texts[2]);
  // rfind with position 0 tests for a prefix: 0 means the text starts with it, npos that it does
  // not. Together the two checks demand an error number other than 0 without fixing which one.
  EXPECT_EQ(0u, texts[3].rfind("Error ", 0)) << texts[3];  // the transfer's own code and text
  EXPECT_EQ(std::string::npos, texts[3].rfind("Error 0 : ", 0)) << texts[3];
  EXPECT_NE(std::string::npos, ok.Requests().find("/kolt4/login.php"));
}

TEST_F(RemoteServersDialog, TheTestOfAServerShowingThePlaceholderSendsItsStoredPassword) {
  kxtest::TempDir dir("kx-dialogs-http");
  // The last value of the page is the login and password pair that matches the row added below.
  kxtest::HttpServer server({{"/kolt4/login.php", {200, "login", "", "doctor:stored"}}}, dir.Path());
  ASSERT_TRUE(server.Started());
  // A row that allows credentials over plain HTTP (its mode written as "HTTP").
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  AddServer("Plain", address.c_str(), "stored", true, "HTTP");
  CRemoteServersConfiguration dlg;
  MessageBoxes boxes;
  std::string shown;
  RunModal(dlg, {[&](HWND h) {
    ClickRow(h, 0);
    shown = ItemText(h, IDC_RS_PASSWORD);
    boxes.Clear();  // the mode the list does not offer is reported when the row is shown
    ClickItem(h, IDC_RS_HTTP_TEST);
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ(kPasswordPlaceholder, shown);
  // The field shows the placeholder, yet the server accepts the login, so the dialog must have
  // taken the password from the stored row.
  EXPECT_EQ((std::vector<std::string>{"Connection OK"}), boxes.Texts());
  EXPECT_NE(std::string::npos, server.Requests().find("/kolt4/login.php"));
}

TEST_F(RemoteServersDialog, CredentialsAreNotSentOverPlainHttpToAWebServer) {
  kxtest::TempDir dir("kx-dialogs-http");
  kxtest::HttpServer server({{"/kolt4/login.php", {200, "login", "", "doctor:stored"}}}, dir.Path());
  ASSERT_TRUE(server.Started());
  // The same page and credentials as in the previous test, but with the default mode HTTP/HTTPS;
  // that mode is what makes the dialog refuse.
  AddServer("Auth", ("127.0.0.1:" + std::to_string(server.Port())).c_str(), "stored", true);
  CRemoteServersConfiguration dlg;
  MessageBoxes boxes;
  RunModal(dlg, {[&](HWND h) {
    ClickRow(h, 0);
    ClickItem(h, IDC_RS_HTTP_TEST);
    ClickItem(h, IDOK);
    return true;
  }});
  ASSERT_EQ(1u, boxes.Texts().size());
  EXPECT_EQ("Error 0 : The login and password of this server are sent over HTTPS only", boxes.Texts()[0]);
  // The message alone would not show that nothing was sent. An empty request log proves the
  // refusal came before any request.
  EXPECT_EQ("", server.Requests());
}

}  // namespace
