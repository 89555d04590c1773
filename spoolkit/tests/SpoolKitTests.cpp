// The spooler client: task files read back by an independent XML reader (Python's
// xml.etree, tests/read_task.py), spooler.conf, the exchange folders and the task manager.
#include <spoolkit/Config.h>
#include <spoolkit/ExchangeFile.h>
#include <spoolkit/TaskManager.h>

#include <corekit/CGuid.h>
#include <testsupport/Diagnostics.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <win32/diagnostics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using export_::TransferTask;
using spooler::client::ClientTaskManager;
using spooler::common::Task;

namespace {

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string GuidJson(const GUID& g) {
  std::string out = "{\"Data1\": " + std::to_string(g.Data1) + ", \"Data2\": " + std::to_string(g.Data2) +
                    ", \"Data3\": " + std::to_string(g.Data3) + ", \"Data4\": [";
  for (int i = 0; i < 8; ++i) out += (i ? ", " : "") + std::to_string(g.Data4[i]);
  return out + "]}";
}

// What the independent reader must print for a transfer task (its keys sorted).
std::string ExpectedJson(const TransferTask& t) {
  std::string files = "[";
  bool first = true;
  for (const auto& f : t.files()) {
    files += std::string(first ? "" : ", ") + "{\"destinationDirName\": " + Quote(f->destinationDirName) +
             ", \"destinationFileName\": " + Quote(f->destinationFileName) +
             ", \"sourceDirName\": " + Quote(f->sourceDirName) + ", \"sourceFileName\": " + Quote(f->sourceFileName) +
             "}";
    first = false;
  }
  files += "]";
  return "{\"Descriptor\": " + Quote(t.descriptor()) + ", \"deleteAfterTransfert\": " +
         std::to_string(t.deleteAfter() ? 1 : 0) + ", \"destinationServerName\": " + Quote(t.serverName()) +
         ", \"destination_http_Post\": " + std::to_string(t.httpDestination()) +
         ", \"exportKey\": \"export_::TransferTask\", \"files\": " + files +
         ", \"historyCount\": 0, \"https\": " + std::to_string(t.useHttps() ? 1 : 0) + ", \"id\": " + GuidJson(t.id()) +
         ", \"state\": " + std::to_string(static_cast<int>(t.state())) + "}\n";
}

std::string ReadBack(const fs::path& file) {
  std::string output;
  const int status =
      kxtest::RunProgram({KX_PYTHON, KX_SOURCE_DIR "/spoolkit/tests/read_task.py", file.string()}, &output, true);
  EXPECT_EQ(status, 0) << output;
  return output;
}

std::string Slurp(const fs::path& p) { return kxtest::TempDir::Read(p.string()); }

// A private spooler.conf and application-data folder for each test.
class SpoolerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    conf = dir.File("conf/spooler.conf");
    fs::create_directories(dir.File("conf"));
    config::setConfigurationFilePath(conf);
    setenv("XDG_DATA_DIRS", dir.File("common").c_str(), 1);
    fs::create_directories(dir.File("common"));
    root = dir.File("exchange");
  }
  void TearDown() override { config::setConfigurationFilePath(""); }
  void WriteConf(const std::string& text) { std::ofstream(conf, std::ios::binary) << text; }
  void UseRoot() { WriteConf("Exchange directory root path = " + root + "\nExport path = /x\n"); }

  kxtest::TempDir dir{"spoolkit"};
  std::string conf;
  std::string root;
};

}  // namespace

TEST_F(SpoolerFixture, SubmittedTransferTaskReadsBackFieldByField) {
  UseRoot();
  // Table of tasks: empty list, one file, several files with reserved characters.
  std::vector<std::shared_ptr<TransferTask>> tasks;
  tasks.push_back(std::make_shared<TransferTask>("pacs.example", true, false, 0));
  auto one = std::make_shared<TransferTask>("gw1", true, true, 0);
  one->addFile("/tmp/archive/a", "IM0001.dcm", "/ImportationGateway", "IM0001.dcm");
  one->setDescriptor("Archive of film 3");
  tasks.push_back(one);
  auto many = std::make_shared<TransferTask>("gw<2>&\"x\"", false, true, 7);
  many->addFile("/d & e", "a<b>.dcm", "dir'q", "c\"d.dcm");
  many->addFile("", "", "", "");
  many->addFile("/tmp/x", "3.dcm", "/y", "z.dcm");
  many->setDescriptor("Tom & Jerry <upload>");
  tasks.push_back(many);

  ClientTaskManager manager;
  for (const auto& task : tasks) {
    const fs::path file = manager.submit(task);
    EXPECT_EQ(file, fs::path(root) / "scheduling" / (VARN_Utils::CGuid::Id2string(task->id()) + ".xml"));
    EXPECT_EQ(ReadBack(file), ExpectedJson(*task));
  }
  // Nothing but the finished task files in the folder (the partial files were renamed).
  int count = 0;
  for (const auto& e : fs::directory_iterator(fs::path(root) / "scheduling")) {
    EXPECT_EQ(e.path().extension(), ".xml") << e.path();
    ++count;
  }
  EXPECT_EQ(count, 3);
}

// Accented texts (the system's code page, ISO-8859-15) are kept as their bytes in a file
// that declares that encoding: an independent parser reads it as well-formed XML and gives
// back the same characters, field by field.
TEST_F(SpoolerFixture, AccentedTextsAreWellFormedAndReadBackAsTheSameCharacters) {
  UseRoot();
  // "Caf\u00e9 Stra\u00dfe" and friends, as ISO-8859-15 bytes.
  const std::string e = "\xe9", ss = "\xdf";
  auto task = std::make_shared<TransferTask>("serveur-" + e + "t" + e, true, false, 0);
  task->setDescriptor("Caf" + e + " Stra" + ss + "e & <film>");
  task->addFile("/tmp/r" + e + "sultats", "gro" + ss + ".dcm", "/Importation", "d" + e + "j" + e + ".dcm");
  ClientTaskManager manager;
  const fs::path file = manager.submit(task);
  const std::string text = Slurp(file);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-15\" standalone=\"yes\" ?>\n", 0), 0u);
  EXPECT_NE(text.find("<Descriptor>Caf" + e + " Stra" + ss + "e &amp; &lt;film&gt;</Descriptor>"), std::string::npos)
      << "the bytes are kept";
  const std::string json = ReadBack(file);
  EXPECT_NE(json.find("\"Descriptor\": \"Caf\\u00e9 Stra\\u00dfe & <film>\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"destinationServerName\": \"serveur-\\u00e9t\\u00e9\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"sourceDirName\": \"/tmp/r\\u00e9sultats\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"sourceFileName\": \"gro\\u00df.dcm\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"destinationFileName\": \"d\\u00e9j\\u00e9.dcm\""), std::string::npos) << json;
  // xmllint, a second parser, finds it well-formed too when it is there.
  std::string lint;
  if (kxtest::RunProgram({"sh", "-c", "command -v xmllint"}, &lint, true) == 0) {
    EXPECT_EQ(kxtest::RunProgram({"xmllint", "--noout", file.string()}, &lint, true), 0) << lint;
  }
  // A message task with an accented text: the same.
  auto message = std::make_shared<spooler::client::MessageTask>(task->id(), "termin" + e + " gro" + ss);
  const fs::path messageFile = manager.submit(message);
  EXPECT_NE(ReadBack(messageFile).find("\"message\": \"termin\\u00e9 gro\\u00df\""), std::string::npos);
}

// A carriage return reads back as itself; a control character no XML file can hold
// refuses the task with a message and leaves no file.
TEST_F(SpoolerFixture, ControlCharactersReadBackOrRefuseTheTask) {
  UseRoot();
  auto returned = std::make_shared<TransferTask>("gw", true, false, 0);
  returned->setDescriptor("two\rlines");
  ClientTaskManager manager;
  const fs::path file = manager.submit(returned);
  EXPECT_NE(ReadBack(file).find("\"Descriptor\": \"two\\rlines\""), std::string::npos);
  for (const char* text : {"bell\x07", "nul\x01x", "escape\x1b[0m"}) {
    auto refused = std::make_shared<TransferTask>("gw", true, false, 0);
    refused->addFile("/tmp", text, "/y", "z.dcm");
    EXPECT_THROW(manager.submit(refused), std::invalid_argument) << text;
  }
  int count = 0;
  for (const auto& e : fs::directory_iterator(fs::path(root) / "scheduling")) {
    EXPECT_EQ(e.path(), file);
    ++count;
  }
  EXPECT_EQ(count, 1);
}

TEST_F(SpoolerFixture, ArchiveFramingAndEmptyListText) {
  auto task = std::make_shared<TransferTask>("h", true, false, 0);
  const std::string text = spooler::common::exchangeFileText(task);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
                       "<boost_serialization signature=\"serialization::archive\" version=\"4\">\n",
                       0),
            0u);
  EXPECT_NE(text.find("<count>0</count>\n\t\t\t\t<item_version>0</item_version>\n\t\t\t</history>"), std::string::npos);
  EXPECT_NE(text.find("<transfertFileList class_id=\"5\" tracking_level=\"0\" version=\"0\">\n\t\t\t<count>0</count>"),
            std::string::npos);
  EXPECT_NE(text.find("<Descriptor>HTTP transfert</Descriptor>\n\t\t\t<state>1</state>"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 23), "</boost_serialization>\n");
}

TEST_F(SpoolerFixture, MessageTaskReadsBack) {
  UseRoot();
  const GUID about = VARN_Utils::CGuid::GenerateId();
  auto message = std::make_shared<spooler::client::MessageTask>(about, "done & <ok>");
  ClientTaskManager manager;
  const std::string json = ReadBack(manager.submit(message));
  EXPECT_NE(json.find("\"idTask\": " + GuidJson(about)), std::string::npos) << json;
  EXPECT_NE(json.find("\"message\": \"done & <ok>\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"exportKey\": \"spooler::client::MessageTask\""), std::string::npos);
}

TEST_F(SpoolerFixture, CloneIsTheSameTaskAndSecondSubmitReplacesTheFile) {
  UseRoot();
  auto task = std::make_shared<TransferTask>("h", true, false, 0);
  task->addFile("/a", "b", "/c", "d");
  auto copy = std::dynamic_pointer_cast<TransferTask>(task->clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->fileName(), task->fileName());
  ASSERT_EQ(copy->files().size(), 1u);
  EXPECT_NE(copy->files()[0], task->files()[0]);  // equal entries, not shared ones
  EXPECT_EQ(spooler::common::exchangeFileText(copy), spooler::common::exchangeFileText(task));

  ClientTaskManager manager;
  const fs::path first = manager.submit(task);
  copy->setDescriptor("second");
  copy->addFile("/e", "f", "/g", "h");
  const fs::path second = manager.submit(copy);
  EXPECT_EQ(first, second);
  EXPECT_EQ(ReadBack(second), ExpectedJson(*copy));
}

TEST_F(SpoolerFixture, OneTaskManagerAtATime) {
  UseRoot();
  {
    ClientTaskManager first;
    try {
      ClientTaskManager second;
      FAIL() << "a second manager was made";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Trying to construct another instance of singleton");
    }
    EXPECT_TRUE(fs::is_directory(first.schedulingDirectory().path()));
  }
  ClientTaskManager again;  // after the first is gone
  for (const auto& d : {again.schedulingDirectory(), again.notificationsDirectory(), again.proceedingDirectory(),
                        again.archiveDirectory()})
    EXPECT_TRUE(fs::is_directory(d.path())) << d.path();
  EXPECT_EQ(again.schedulingDirectory().owner(), 1);
  EXPECT_EQ(again.schedulingDirectory().category(), 1);
  EXPECT_EQ(again.notificationsDirectory().owner(), 2);
  EXPECT_EQ(again.notificationsDirectory().category(), 1);
  EXPECT_EQ(again.proceedingDirectory().category(), 2);
  EXPECT_EQ(again.archiveDirectory().category(), 2);
  // Only the program's own folder takes its task files.
  EXPECT_THROW(again.notificationsDirectory().write(1, std::make_shared<TransferTask>("h", true, false, 0)),
               std::logic_error);
}

TEST_F(SpoolerFixture, BackslashRootGivesGenericPaths) {
  // The root itself is made when missing; its parent must exist.
  fs::create_directories(dir.File("ex"));
  WriteConf("Exchange directory root path = " + dir.File("ex\\change") + "\nExport path = /x\n");
  ClientTaskManager manager;
  const fs::path file = manager.submit(std::make_shared<TransferTask>("h", true, false, 0));
  EXPECT_EQ(file.parent_path(), fs::path(dir.File("ex/change/scheduling")));
  EXPECT_TRUE(fs::exists(file));
}

// spooler.conf: what is read, and when the file is written anew (CR LF lines).
TEST_F(SpoolerFixture, ConfigurationFileCases) {
  const std::string defRoot = dir.File("common") + "/Varnworks/Spooler";
  struct Case {
    const char* name;
    bool exists;
    std::string content;
    std::string root, exportPath;
    bool rewritten;
  };
  const Case cases[] = {
      {"missing", false, "", defRoot, "/ImportationGateway", true},
      {"export only", true, "Export path = /Exp\n", defRoot, "/Exp", true},
      {"both", true, "# comment\n\nExchange directory root path =  /r/s \nExport path=/e\n", "/r/s", "/e", false},
      {"both, CR LF", true, "Exchange directory root path = /r\r\nExport path = /e\r\n", "/r", "/e", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(conf);
    if (c.exists) WriteConf(c.content);
    const SpoolerConfig configuration;
    EXPECT_EQ(configuration.exchangeRootPath(), c.root);
    EXPECT_EQ(configuration.exportPath(), c.exportPath);
    if (c.rewritten) {
      EXPECT_EQ(Slurp(conf), "Exchange directory root path = " + c.root + "\r\nExport path = " + c.exportPath + "\r\n");
      EXPECT_TRUE(fs::is_directory(defRoot));
      // What was written reads back unchanged and is left alone then.
      const SpoolerConfig again;
      EXPECT_EQ(again.exchangeRootPath(), c.root);
      EXPECT_EQ(again.exportPath(), c.exportPath);
    } else {
      EXPECT_EQ(Slurp(conf), c.content);
    }
  }
}

// A file that exists but does not parse holds the site's values all the same: it is
// refused with its path and the parser's reason, where the spooler is asked for (the
// configuration and the task manager), and never written over with the defaults.
TEST_F(SpoolerFixture, AConfigurationFileThatDoesNotParseIsRefusedAndKept) {
  const std::string site = "Exchange directory root path = " + root + "\nExport path = /site\n";
  struct Case {
    const char* name;
    std::string content;
    const char* reason;
  };
  const Case cases[] = {
      {"unknown name", site + "Other = 1\n", "the name \"Other\" is unknown"},
      {"twice", site + "Export path = /f\n", "the name \"Export path\" is given more than once"},
      {"no equals", "Exchange directory root path\n" + site, "the line \"Exchange directory root path\" is not"},
      // The parser's own message fills its placeholders in while one is left: a name holding
      // one never ended (found by the fuzz target).
      {"a placeholder as the name", "option '%canonical_option%'=# co=mm" + site, "%canonical_option%"},
      {"a placeholder in a line", "%invalid_line% %option% %value%\n" + site, "%invalid_line% %option% %value%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConf(c.content);
    try {
      const SpoolerConfig configuration;
      ADD_FAILURE() << "read as " << configuration.exchangeRootPath() << ", " << configuration.exportPath();
    } catch (const config::FileError& e) {
      EXPECT_EQ(e.path(), conf);
      EXPECT_NE(std::string(e.what()).find(conf), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_THROW(ClientTaskManager manager, config::FileError);
    EXPECT_EQ(Slurp(conf), c.content);
    EXPECT_FALSE(fs::exists(root)) << "no exchange folder is made from a refused file";
    EXPECT_FALSE(fs::exists(dir.File("common/Varnworks"))) << "nor the default one";
  }
}

// Something that cannot be read in place of the file: a folder, a FIFO (refused without
// being opened, which would wait for a writer for good), a file its user may not read
// (read by the unprivileged account 65534 in a child process when the tests run as root,
// for whom every file is readable). Each is refused naming it and left as it was.
TEST_F(SpoolerFixture, AConfigurationFileThatCannotBeReadIsRefusedAndKept) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* reason;
  };
  const std::string site = "Exchange directory root path = /site/root\nExport path = /site\n";
  const Case cases[] = {
      {"folder", [&] { fs::create_directory(conf); }, "not a regular file"},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(conf.c_str(), 0600), 0); }, "not a regular file"},
      {"unreadable", [&] { WriteConf(site); fs::permissions(conf, fs::perms::none); }, "ermission denied"},
  };
  // Whether the configuration, read by this process or as another user, is refused with
  // the file's path and the reason; "" when it is, else what went wrong.
  const auto refused = [&](const char* reason) -> std::string {
    try {
      const SpoolerConfig configuration;
      return "read as " + configuration.exchangeRootPath();
    } catch (const config::FileError& e) {
      if (e.path() != conf) return "refused naming " + e.path();
      if (std::string(e.what()).find(reason) == std::string::npos) return std::string("refused: ") + e.what();
    } catch (const std::exception& e) {
      return std::string("refused otherwise: ") + e.what();
    }
    return "";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(conf);
    c.make();
    const fs::file_type type = fs::symlink_status(conf).type();
    if (std::string(c.name) == "unreadable" && ::geteuid() == 0) {
      ::chmod(dir.Path().c_str(), 0755);
      ::chmod(dir.File("conf").c_str(), 0755);
      bool enterable = true;
      for (fs::path p = dir.Path(); !p.empty() && p != p.parent_path(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && (st.st_mode & S_IXOTH) == 0) enterable = false;
      }
      if (!enterable) {
        ::chmod(conf.c_str(), 0600);
        continue;  // another user cannot reach the file: the case cannot be made here
      }
      const pid_t pid = ::fork();
      if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(20);
        const std::string why = refused(c.reason);
        if (!why.empty()) std::fprintf(stderr, "%s\n", why.c_str());
        ::_exit(why.empty() ? 0 : 21);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0) << "20: no user switch, 21: not refused as it should be";
    } else {
      EXPECT_EQ(refused(c.reason), "");
    }
    EXPECT_EQ(fs::symlink_status(conf).type(), type);
    if (type == fs::file_type::regular) {
      fs::permissions(conf, fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(Slurp(conf), site);
    }
    EXPECT_FALSE(fs::exists(dir.File("common/Varnworks")));
  }
  fs::remove_all(conf);
}

TEST_F(SpoolerFixture, ProgramFolderConfigurationIsMadeOnFirstUse) {
  config::setConfigurationFilePath("");
  const SpoolerConfig configuration;
  const fs::path made = config::configurationFilePath();
  EXPECT_EQ(made.filename(), "spooler.conf");
  EXPECT_EQ(made.parent_path().filename(), "conf");
  EXPECT_TRUE(fs::exists(made));
}

TEST(SpoolerFolders, CreateDirectoriesMakesEveryLevelAndFailsWithoutAnyComponent) {
  kxtest::TempDir dir("spoolkit");
  config::createDirectories(dir.File("a/b/c"));
  EXPECT_TRUE(fs::is_directory(dir.File("a/b/c")));
  config::createDirectories(dir.File("a/b/c"));  // already there
  dir.Write("file", "x");
  EXPECT_THROW(config::createDirectories(dir.File("file/sub")), fs::filesystem_error);
  EXPECT_THROW(config::createDirectories(dir.File("file")), fs::filesystem_error);
}

TEST(SpoolerTasks, TransferExecutionTriesEveryFileDeletesThePostedAndFails) {
  kxtest::TempDir dir("spoolkit");
  for (const char* name : {"1.dcm", "2.dcm", "3.dcm"}) dir.Write(name, "x");
  TransferTask task("srv", true, true, 0);
  for (const char* name : {"1.dcm", "2.dcm", "3.dcm"}) task.addFile(dir.Path(), name, "/in", name);
  std::vector<std::string> calls;
  TransferTask::setUploader(
      [&](const std::string& empty, const std::string& folder, const std::string& name, const std::string& server,
          int https, int32_t code, const std::string& destination) {
        EXPECT_EQ(empty, "");
        EXPECT_EQ(folder, dir.Path());
        EXPECT_EQ(server, "srv");
        EXPECT_EQ(https, 1);
        EXPECT_EQ(code, 0);
        calls.push_back(name + ">" + destination);
        return name == std::string("2.dcm") ? 0 : 1;
      },
      [] { return std::string("upload refused"); });
  auto capture = std::make_unique<kxtest::DiagnosticCapture>();
  EXPECT_THROW(task.execute(), spooler::common::Failure);
  const auto messages = capture->Messages();
  const std::string diagnostics = capture->Take();
  capture.reset();
  // The message names the library that sent it, found from the calling code.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].module, "spoolkit");
  EXPECT_EQ(messages[0].level, KxLevel::Error);
  EXPECT_EQ(calls, (std::vector<std::string>{"1.dcm>1.dcm", "2.dcm>2.dcm", "3.dcm>3.dcm"}));
  EXPECT_FALSE(fs::exists(dir.File("1.dcm")));
  EXPECT_TRUE(fs::exists(dir.File("2.dcm")));
  EXPECT_FALSE(fs::exists(dir.File("3.dcm")));
  EXPECT_EQ(diagnostics, "upload refused\n");

  // No entries: nothing uploaded, success. Already gone source: skipped silently.
  TransferTask empty("srv", true, false, 0);
  EXPECT_NO_THROW(empty.execute());
  TransferTask gone("srv", true, true, 0);
  gone.addFile(dir.Path(), "1.dcm", "", "1.dcm");
  EXPECT_NO_THROW(gone.execute());
  TransferTask::setUploader(nullptr, nullptr);
}

TEST(SpoolerTasks, MessageTaskNotifiesItsListener) {
  struct Listener : spooler::common::TaskListener {
    void notify(GUID id, std::string text) override {
      got = VARN_Utils::CGuid::Id2string(id) + " " + text;
    }
    std::string got;
  } listener;
  const GUID about = VARN_Utils::CGuid::GenerateId();
  spooler::client::MessageTask message(about, "hello");
  message.execute();  // no listener: nothing
  message.setListener(&listener);
  message.execute();
  EXPECT_EQ(listener.got, VARN_Utils::CGuid::Id2string(about) + " hello");
}

// An ordinary user, of a program installed where it may not write and of a machine whose
// shared data folder it may not write: the configuration goes to the user's data folder's
// koltoxu/Program/conf and the exchange root to its Varnworks/Spooler, both made, instead
// of "Permission denied" on the program's conf or the shared folder. The user is the
// unprivileged account 65534 in a child process (the tests may run as root, for whom
// every folder is writable).
TEST(SpoolerFolders, AnOrdinaryUserGetsFoldersOfItsOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  kxtest::TempDir dir("spoolkit-user");
  const std::string home = dir.File("home");
  const std::string shared = dir.File("shared");
  fs::create_directories(home);
  fs::create_directories(shared);
  ::chmod(dir.Path().c_str(), 0755);
  for (fs::path p = dir.Path(); !p.empty() && p != p.parent_path(); p = p.parent_path())
    if (::access(p.c_str(), F_OK) == 0) {
      struct stat st {};
      ::stat(p.c_str(), &st);
      if ((st.st_mode & S_IXOTH) == 0)
        GTEST_SKIP() << p << " cannot be entered by other users: set TMPDIR to a folder they may enter";
    }
  ::chmod(shared.c_str(), 0755);
  ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(20);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", shared.c_str(), 1);
    config::setConfigurationFilePath("");
    try {
      const SpoolerConfig configuration;
      if (config::configurationFilePath() != home + "/koltoxu/Program/conf/spooler.conf") ::_exit(21);
      if (!fs::exists(config::configurationFilePath())) ::_exit(22);
      if (configuration.exchangeRootPath() != home + "/Varnworks/Spooler") ::_exit(23);
      if (!fs::is_directory(configuration.exchangeRootPath())) ::_exit(24);
      // What was written is what the next start reads.
      const SpoolerConfig again;
      if (again.exchangeRootPath() != configuration.exchangeRootPath()) ::_exit(25);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      ::_exit(26);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "20: no user switch, 21-22: configuration file, 23-25: exchange root, 26: thrown";
  EXPECT_TRUE(fs::is_empty(shared)) << "nothing in the shared folder";
  // Without a data folder it may write (nobody's account's home does not exist) the user
  // is refused with the reason, where the spooler is asked for, rather than given a
  // shared folder.
  const pid_t homeless = ::fork();
  if (homeless == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(20);
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/nonexistent", 1);
    ::setenv("XDG_DATA_DIRS", shared.c_str(), 1);
    config::setConfigurationFilePath(home + "/given.conf");
    try {
      const SpoolerConfig configuration;
    } catch (const fs::filesystem_error& e) {
      ::_exit(e.code() == std::errc::permission_denied || e.code() == std::errc::no_such_file_or_directory ? 0 : 31);
    }
    ::_exit(30);
  }
  ASSERT_EQ(::waitpid(homeless, &status, 0), homeless);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "30: not refused, 31: refused for another reason";
  EXPECT_TRUE(fs::is_empty(shared));
}
