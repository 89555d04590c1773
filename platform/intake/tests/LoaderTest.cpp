/*
 * Runs LO_Loader's background jobs and LO_NS_FileLoader's downloads for real and checks what they
 * leave behind. The loader tests hand over a list of function-and-object pairs whose functions
 * record their progress in atomics, since the test thread reads them while jobs may still run, and
 * results come back as messages posted to a window. The download tests share a fixture that gives
 * each test its own temporary folder, in which a local server is started and files are fetched.
 * Order matters throughout: items must outlive the loader, and process-wide state such as the
 * counters and SSL_CERT_FILE is reset by the test that depends on it.
 */
#include <intake/LO_Loader.h>
#include <testsupport/HttpServer.h>
#include <win32/messages.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The atomics make an Item impossible to copy or move, so the tests size their vectors once and
// never grow them. That also keeps the pointers given to the jobs valid.
struct Item {
  int id;
  std::atomic<bool> loaded{false};
  std::atomic<int> order{-1};
};
// Shared by all jobs: the value an item takes from it is its place in the run, starting at 0 after
// a reset.
std::atomic<int> g_sequence{0};

bool LoadItem(void* object) {
  auto* item = static_cast<Item*>(object);
  // The order is stored before the flag, so a thread that sees loaded as true also sees the final
  // order.
  item->order = g_sequence++;
  item->loaded = true;
  return item->id >= 0;  // a negative id stands for a file that cannot be read
}

// The delay makes a long list last far longer than a test waits, so a stop falls in the middle of
// the run.
bool SlowLoad(void* object) {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return LoadItem(object);
}

std::atomic<int> g_callbacks{0};
bool CountCallback(void*, void*) {
  ++g_callbacks;
  return true;
}

// Waits for `count` posted messages to the window and returns them in arrival order.
std::vector<MSG> Collect(HWND window, size_t count) {
  // On timeout the list is shorter than asked for, so the caller must check its size before
  // indexing. The sleep between empty polls keeps the wait from spinning.
  std::vector<MSG> messages;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (messages.size() < count && std::chrono::steady_clock::now() < deadline) {
    MSG msg;
    if (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
      messages.push_back(msg);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return messages;
}

TEST(Loader, RunsJobsInOrderAndReportsEachToItsWindow) {
  KxEnsureMessageQueue();
  HWND window = KxCreateWindowHandle(nullptr);
  std::vector<Item> items(5);
  // Item 3 alone gets a negative id, so LoadItem runs for it but answers false.
  for (int i = 0; i < 5; ++i) items[i].id = (i == 3) ? -1 : i;
  // The counters outlive a test, and SlowLoad in the other tests advances g_sequence too.
  g_sequence = 0;
  g_callbacks = 0;
  auto* jobs = new std::vector<LO_LoadObject>;
  // A shuffled order tells list order apart from index order: item 2 must record position 0, item
  // 3 position 1 and item 0 position 4.
  const unsigned int order[] = {2, 3, 1, 4, 0};
  for (unsigned int i : order) jobs->emplace_back(LoadItem, &items[i], window, i == 0 ? 1026u : 1500u, i, 77);

  LO_Loader loader;
  ASSERT_TRUE(loader.StartLoading(jobs, CountCallback, &loader, window, 1600));
  // Five job messages, the failed job's included, and one for the end of the run.
  std::vector<MSG> messages = Collect(window, 6);
  ASSERT_EQ(messages.size(), 6u);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(messages[k].wParam, order[k]);
    EXPECT_EQ(messages[k].lParam, 77);
    EXPECT_EQ(messages[k].message, order[k] == 0 ? 1026u : 1500u);
    EXPECT_EQ(items[order[k]].order.load(), static_cast<int>(k));
  }
  EXPECT_EQ(messages[5].message, 1600u);  // the end of the run, with one failure
  EXPECT_EQ(messages[5].lParam, 1);
  EXPECT_EQ(g_callbacks.load(), 4);  // the failed job is not handed to the callback
  loader.StopLoading();
  DestroyWindow(window);
}

TEST(Loader, StopWaitsForTheRunningJobAndStartsNoOther) {
  // Value-initialised items have id 0, so their jobs succeed. At 20 ms each, 200 jobs run one
  // after another need at least 4 s.
  std::vector<Item> items(200);
  auto* jobs = new std::vector<LO_LoadObject>;
  for (auto& item : items) jobs->emplace_back(SlowLoad, &item, nullptr, 0, 0, 0);
  LO_Loader loader;
  ASSERT_TRUE(loader.StartLoading(jobs, nullptr, nullptr, nullptr, 0));
  EXPECT_FALSE(loader.StartLoading(new std::vector<LO_LoadObject>, nullptr, nullptr, nullptr, 0) &&
               loader.IsLoading());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  loader.StopLoading();
  EXPECT_FALSE(loader.IsLoading());
  int loaded = 0;
  for (auto& item : items) loaded += item.loaded.load();
  // Longer than two jobs take, so a job still running after the stop would raise the second count.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int later = 0;
  for (auto& item : items) later += item.loaded.load();
  EXPECT_LT(loaded, 200);
  EXPECT_EQ(loaded, later);  // nothing ran after StopLoading returned
}

TEST(Loader, DestroyingARunningLoaderStopsIt) {
  std::vector<Item> items(100);
  {
    auto* jobs = new std::vector<LO_LoadObject>;
    for (auto& item : items) jobs->emplace_back(SlowLoad, &item, nullptr, 0, 0, 0);
    // Declared inside the block, the loader is destroyed at its end while the items live on, so
    // the jobs' pointers stay valid until it has stopped.
    LO_Loader loader;
    loader.StartLoading(jobs, nullptr, nullptr, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  int loaded = 0;
  for (auto& item : items) loaded += item.loaded.load();
  EXPECT_LT(loaded, 100);
}

class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, which is why the pattern
    // is a writable string and is copied to folder only afterwards.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/intake-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }
  // A file that cannot be opened reads as an empty string, so comparing with the expected text
  // also catches a missing file.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string folder;
  const std::map<std::string, kxtest::HttpServer::Answer> routes = {
      {"/kolt4/link_image.php?7-k-serie-3-5", {200, "[GENERAL]\nSN=host\nClef=k\n[0]\nUID=a\n"}},
      {"/denied", {401, "login required"}},
  };
};

TEST_F(Download, FetchesOverHttpAndRefusesErrors) {
  kxtest::HttpServer server(routes, folder);
  ASSERT_TRUE(server.Started());
  std::string host = "127.0.0.1:" + std::to_string(server.Port());
  std::string file = folder + "/list.xxx";

  // An address without a scheme is accepted; the false flag selects plain HTTP.
  EXPECT_TRUE(LO_NS_FileLoader::DownloadLinkFile(false, host + "/kolt4/link_image.php?7-k-serie-3-5", file));
  EXPECT_EQ(Read(file), "[GENERAL]\nSN=host\nClef=k\n[0]\nUID=a\n");

  EXPECT_FALSE(LO_NS_FileLoader::DownloadLinkFile(false, "http://" + host + "/denied", file));
  EXPECT_NE(LO_NS_FileLoader::GetLastDownloadError().find("401"), std::string::npos);
  // The earlier successful download wrote to this same path, so the refusal must also have removed
  // that older file.
  EXPECT_FALSE(fs::exists(file));  // no half-written or error page left behind
  EXPECT_FALSE(LO_NS_FileLoader::DownloadLinkFile(false, host + "/missing", file));
  EXPECT_FALSE(fs::exists(file));
  // Another protocol than the one asked for is refused before anything is fetched.
  EXPECT_FALSE(LO_NS_FileLoader::DownloadLinkFile(false, "file:///etc/hostname", file));
  EXPECT_FALSE(LO_NS_FileLoader::DownloadLinkFile(true, "http://" + host + "/denied", file));
}

TEST_F(Download, NeverWritesThroughALink) {
  kxtest::HttpServer server(routes, folder);
  ASSERT_TRUE(server.Started());
  std::string target = folder + "/victim";
  std::ofstream(target) << "keep me";
  fs::create_symlink(target, folder + "/planted.xxx");
  // The same route succeeds in the test above, so what differs here is the destination, an
  // existing symbolic link.
  EXPECT_FALSE(LO_NS_FileLoader::DownloadLinkFile(
      false, "127.0.0.1:" + std::to_string(server.Port()) + "/kolt4/link_image.php?7-k-serie-3-5",
      folder + "/planted.xxx"));
  EXPECT_EQ(Read(target), "keep me");
}

TEST_F(Download, HttpsChecksTheCertificate) {
  std::string cert = folder + "/cert.pem", key = folder + "/key.pem";
  if (!kxtest::MakeSelfSignedCertificate(cert, key)) GTEST_SKIP() << "openssl is not available";
  kxtest::HttpServer server(routes, folder, cert, key);
  ASSERT_TRUE(server.Started());
  std::string address = "localhost:" + std::to_string(server.Port()) + "/kolt4/link_image.php?7-k-serie-3-5";
  std::string file = folder + "/list.xxx";

  // Unknown issuer: refused.
  unsetenv("SSL_CERT_FILE");
  // A value inherited from the environment could change the outcome, hence the unset before this
  // call.
  EXPECT_FALSE(LO_NS_FileLoader::DownloadLinkFile(true, address, file));
  EXPECT_FALSE(fs::exists(file));
  // Trusted through SSL_CERT_FILE: fetched.
  setenv("SSL_CERT_FILE", cert.c_str(), 1);
  // A self-signed certificate is its own issuer, so naming it as the trusted file is enough for
  // the same address to pass.
  EXPECT_TRUE(LO_NS_FileLoader::DownloadLinkFile(true, address, file));
  EXPECT_EQ(Read(file), "[GENERAL]\nSN=host\nClef=k\n[0]\nUID=a\n");
  unsetenv("SSL_CERT_FILE");
}

}  // namespace
