/*
 * Follows a dictation address from the study to the browser process: which addresses are accepted,
 * which study is taken, how the browser is started and which messages appear. Study and Document
 * supply the data, MessageCapture answers message boxes, and StandInBrowser is a real script that
 * leaves its arguments in a file which the test polls for. The helpers change the process's
 * message handler and PATH and put them back in their destructors, so these tests cannot share a
 * process in parallel. The last test also runs a listening CSingleInstance.
 */
#include "shell/DictationLink.h"
#include "shell/SingleInstance.h"

#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <mfc/ModuleState.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class Study : public IDictationStudy {
 public:
  Study(int code, const char* date, const char* description, const char* address)
      : m_code(code), m_date(date), m_description(description), m_address(address) {}
  int GetCode() const override { return m_code; }
  CString GetDateText() const override { return m_date; }
  CString GetDescription() const override { return m_description; }
  CString GetDictationAddress() const override { return m_address; }

 private:
  int m_code;
  CString m_date, m_description, m_address;
};

class Document : public IDictationDocument {
 public:
  // The pointers are not owned; the studies must outlive the document.
  std::vector<Study*> studies;  // a null entry is a gap
  int GetExamenCount() const override { return static_cast<int>(studies.size()); }
  IDictationStudy* GetExamen(int index) const override { return studies[static_cast<size_t>(index)]; }
};

// Collects the message boxes shown while it lives (answering OK).
struct MessageCapture {
  MessageCapture() {
    // The handler keeps this object's address, so a MessageCapture must not be copied or moved
    // while it is installed.
    m_previous = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      texts.emplace_back(text ? text : "");
      return IDOK;
    });
  }
  ~MessageCapture() { KxSetMessageBoxHandler(m_previous); }
  std::vector<std::string> texts;
  KxMessageBoxHandler m_previous;
};

// A stand-in browser: a script that writes each of its arguments on a line of a file.
// Put on PATH as "xdg-open" while it lives, or named as the configured browser.
struct StandInBrowser {
  StandInBrowser() : dir("shell-browser") {
    // The arguments go to args.tmp, which is then renamed to args, so a reader that sees args
    // finds it complete. With one line per argument, an address split in two would show as two
    // lines.
    script = dir.Write("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                           dir.File("args.tmp") + "\"\nmv \"" + dir.File("args.tmp") + "\" \"" +
                                           dir.File("args") + "\"\n");
    ::chmod(script.c_str(), 0755);
    // The script's folder goes in front of the old PATH: "xdg-open" is found there first, and the
    // script itself still finds mv.
    if (const char* path = std::getenv("PATH")) oldPath = path;
    ::setenv("PATH", (dir.File("bin") + ":" + oldPath).c_str(), 1);
  }
  ~StandInBrowser() { ::setenv("PATH", oldPath.c_str(), 1); }
  // The arguments the browser was started with, once it has written them (empty when it
  // was not started within the time).
  std::string Arguments(int timeoutMs = 5000) const {
    // The browser runs as a separate process, so its file is polled for until the deadline, on a
    // clock that changes of the system time do not move.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      if (::access(dir.File("args").c_str(), F_OK) == 0) return kxtest::TempDir::Read(dir.File("args"));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
  }
  bool Started() const { return ::access(dir.File("args").c_str(), F_OK) == 0; }
  kxtest::TempDir dir;
  std::string script;
  std::string oldPath;
};

TEST(DictationLink, OnlyWebAddressesAreAccepted) {
  struct Case {
    const char* address;
    bool accepted;
  };
  const Case cases[] = {
      {"http://server/dictation?study=12", true},
      {"HTTPS://server:8443/d/12", true},
      {"https://h/a;b&c=`id`|$(id)", true},  // no shell: these are plain characters
      {"", false},
      {"http://", false},
      {"https:///path", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--new-window http://h", false},
      {"http://h/a b", false},
      {"http://h/\x01", false},
      {"http://h/\nnext", false},
      {"ftp://h/x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAcceptedDictationAddress(c.address), c.accepted) << c.address;
  // A null address is refused like an empty one.
  EXPECT_FALSE(IsAcceptedDictationAddress(nullptr));
}

TEST(DictationLink, OneStudyOpensItsAddressInTheDesktopBrowserAsOneArgument) {
  StandInBrowser browser;
  MessageCapture messages;
  // If a shell ever expanded this address, it would create /tmp/kx-never. ${IFS} takes the place
  // of a space, which would get the address refused before any browser started.
  Study study(7, "2026-01-02", "CT thorax", "https://kolt/dictate?id=7&x=$(touch${IFS}/tmp/kx-never)");
  Document doc;
  doc.studies = {&study};
  // An empty browser path means the desktop's xdg-open, here the script found through PATH.
  OpenDictationPage(&doc, &study, "");
  // The single line shows that the address arrived as one argument, with its "&" and "$("
  // untouched.
  EXPECT_EQ(browser.Arguments(), "https://kolt/dictate?id=7&x=$(touch${IFS}/tmp/kx-never)\n");
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_NE(::access("/tmp/kx-never", F_OK), 0);
}

TEST(DictationLink, ConfiguredBrowserIsStartedWithTheAddress) {
  StandInBrowser browser;
  MessageCapture messages;
  Study study(7, "", "", "http://kolt/d/7");
  Document doc;
  doc.studies = {&study};
  OpenDictationPage(&doc, &study, browser.script);
  // The configured browser gets the address alone, with no option before it.
  EXPECT_EQ(browser.Arguments(), "http://kolt/d/7\n");
}

TEST(DictationLink, NothingToOpenShowsOneMessageAndStartsNoBrowser) {
  struct Case {
    const char* name;
    const char* address;
    std::string browserPath;
    std::string message;
  };
  // Messages are compared whole, so the space after the code in the last one counts. A browser
  // that cannot be started is reported with its path and the address.
  const Case cases[] = {
      {"empty", "", "", "The dictation URL is empty"},
      {"not web", "file:///etc/passwd", "", "The dictation URL is not a web address (http or https)"},
      {"option", "-o http://x", "", "The dictation URL is not a web address (http or https)"},
      {"no browser", "http://kolt/d/1", "/nonexistent/browser",
       "Error while launching the web browser (/nonexistent/browser http://kolt/d/1) : code 2 "},
  };
  for (const Case& c : cases) {
    StandInBrowser browser;
    MessageCapture messages;
    Study study(1, "", "", c.address);
    Document doc;
    doc.studies = {&study};
    OpenDictationPage(&doc, &study, c.browserPath);
    // An ASSERT, because texts[0] is read next.
    ASSERT_EQ(messages.texts.size(), 1u) << c.name;
    EXPECT_EQ(messages.texts[0], c.message) << c.name;
    // Nothing is expected here, so the whole wait is spent in each row; 200 ms keeps that short.
    EXPECT_EQ(browser.Arguments(200), "") << c.name;
  }
}

TEST(DictationLink, SeveralStudiesAskWhichOne) {
  Study a(11, "2026-01-01", "MR", "http://kolt/d/11");
  Study b(12, "2026-01-02", "CT", "");
  Study c(13, "2026-01-03", "US", "http://kolt/d/13");
  Document doc;
  // The row counts in the offered list, not in the document: without the gap, row 2 is c, which is
  // entry 3 of the document.
  doc.studies = {&a, nullptr, &b, &c};  // the gap is skipped
  struct Case {
    const char* name;
    INT_PTR result;
    int row;
    std::string address;
    std::vector<std::string> messages;
  };
  // On cancel, row 0 has an address and is still ignored: the result is judged before the row, and
  // no message is shown.
  const Case cases[] = {
      {"third row", IDOK, 2, "http://kolt/d/13", {}},
      {"no row", IDOK, -1, "", {"No study was selected"}},
      {"row without address", IDOK, 1, "", {"The dictation URL is empty"}},
      {"cancel", IDCANCEL, 0, "", {}},
  };
  for (const Case& k : cases) {
    MessageCapture messages;
    std::vector<IDictationStudy*> offered;
    int currentCode = 0;
    // The callback takes the dialog's place: it hands back the row through its reference parameter
    // and the button as its return value.
    const CString address = DictationAddressToOpen(
        &doc, &b, [&](const std::vector<IDictationStudy*>& studies, int code, int& row) {
          offered = studies;
          currentCode = code;
          row = k.row;
          return k.result;
        });
    EXPECT_EQ(std::string(static_cast<const char*>(address)), k.address) << k.name;
    EXPECT_EQ(messages.texts, k.messages) << k.name;
    // b is offered although it has no address; that matters only once its row is chosen.
    EXPECT_EQ(offered, (std::vector<IDictationStudy*>{&a, &b, &c})) << k.name;
    // The callback receives the current study's code, 12 for b, and not its row.
    EXPECT_EQ(currentCode, 12) << k.name;
  }
  // Without a current study there is nothing to ask.
  MessageCapture messages;
  // With several studies but no current one, the call must return an empty address before it
  // reaches the callback.
  bool asked = false;
  EXPECT_TRUE(DictationAddressToOpen(&doc, nullptr, [&](auto&, int, int&) {
                asked = true;
                return static_cast<INT_PTR>(IDOK);
              }).IsEmpty());
  EXPECT_FALSE(asked);
}

TEST(DictationLink, BrowserInheritsNoSocketOfTheInstance) {
  // A browser that kept the instance socket open would hold up the next start's takeover.
  kxtest::TempDir dir("shell-fds");
  ::mkdir(dir.File("run").c_str(), 0700);
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // Copied, because the pointer from getenv may no longer hold the old value after setenv.
  const std::string saved = old ? old : "";
  ::setenv("XDG_RUNTIME_DIR", dir.File("run").c_str(), 1);
  CSingleInstance instance;
  std::string error;
  // Listen reads XDG_RUNTIME_DIR when it is called, so the variable is set first; the socket then
  // lies in the test's folder, away from a running instance of the user.
  ASSERT_TRUE(instance.Listen(&error)) << error;
  // The script lists what its own open descriptors point to. On Linux the link of a socket reads
  // "socket:[number]", so an inherited one can be found by that text.
  const std::string script = dir.Write("browser", "#!/bin/sh\nfor f in /proc/$$/fd/*; do readlink \"$f\"; done > \"" +
                                                      dir.File("fds.tmp") + "\"\nmv \"" + dir.File("fds.tmp") + "\" \"" +
                                                      dir.File("fds") + "\"\n");
  ::chmod(script.c_str(), 0755);
  unsigned code = 0;
  ASSERT_TRUE(StartBrowser(script, "http://kolt/d/1", &code)) << code;
  // StartBrowser does not wait for the script to finish, so the list is polled for.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (::access(dir.File("fds").c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string fds = kxtest::TempDir::Read(dir.File("fds"));
  // An empty list would let the next check pass without having looked at a single descriptor.
  EXPECT_FALSE(fds.empty());
  EXPECT_EQ(fds.find("socket:"), std::string::npos) << fds;
  // Ends the serving thread and removes the socket file. The destructor calls Stop again, which
  // returns at once because the listener is already -1.
  instance.Stop();
  // old serves only to tell whether the variable was set; the value comes from the copy.
  if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
