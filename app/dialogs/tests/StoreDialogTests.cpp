// The DICOM store image export driven through its controls against DCMTK's storescp: a
// send that succeeds with its counter and bar, a refused association and a damaged file
// reported in the failure box, Cancel during a send that keeps the dialog open and aborts
// the association, and a dialog without files.
#include <testsupport/DialogFixture.h>

#include <dialogs/CStoreDlg.h>
#include <dialogs/DialogIds.h>

#include <testsupport/CtSeries.h>
#include <testsupport/StorePeer.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

using namespace kxdlgtest;
namespace fs = std::filesystem;

class StoreDialog : public DialogTest {};

// A step that waits (at most a minute) until the condition holds, then runs the action.
Step WaitThen(std::function<bool(HWND)> condition, std::function<void(HWND)> action) {
  auto start = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  return [=](HWND h) {
    const bool late = std::chrono::steady_clock::now() - *start > std::chrono::seconds(60);
    if (!condition(h) && !late) return false;
    EXPECT_FALSE(late) << "the send did not end";
    action(h);
    return true;
  };
}

bool Ended(HWND h) { return IsEnabled(h, IDOK); }
int BarPosition(HWND h) { return static_cast<int>(SendMessageA(Item(h, IDC_SD_PROGRESS), PBM_GETPOS, 0, 0)); }

void Configure(CStoreDlg& dlg, int port) {
  dlg.m_destinationHost = "127.0.0.1";
  dlg.m_destinationAeTitle = "KXSCP";
  dlg.m_destinationPort = static_cast<uint32_t>(port);
  dlg.m_storeOption = TRUE;
  dlg.m_settings.connectTimeoutSeconds = 5;
}

size_t FilesIn(const std::string& folder) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.is_regular_file();
  return n;
}

TEST_F(StoreDialog, SendsTheFilesAndShowsTheCounterAndBar) {
  kxtest::TempDir dir("storedlg");
  const auto files = kxtest::WriteCtSeries(dir.File("ct"), 4, 64);
  ASSERT_EQ(files.size(), 4u);
  kxtest::StoreScp scp({"+xa"});
  ASSERT_TRUE(scp.Ready());
  for (const char* lang : {"EN", "FR"}) {
    SCOPED_TRACE(lang);
    SetLanguage(lang);
    CStoreDlg dlg;
    Configure(dlg, scp.Port());
    for (const auto& f : files) EXPECT_EQ(dlg.AddFile(f), 1);
    std::string status, counter;
    int bar = -1;
    bool cancelEnabled = true;
    const INT_PTR result = RunModal(
        dlg, {WaitThen(Ended,
                       [&](HWND h) {
                         kxtest::PumpMessages();
                         status = ItemText(h, IDC_SD_STATUS);
                         counter = ItemText(h, IDC_SD_COUNTER);
                         bar = BarPosition(h);
                         cancelEnabled = IsEnabled(h, IDCANCEL);
                         SavePicture(h, "store_done");
                         // A progress message of 3 files of 4.
                         SendMessageA(h, KX_WM_STORE_PROGRESS, 3, 0);
                         EXPECT_EQ(ItemText(h, IDC_SD_COUNTER), "3 / 4");
                         EXPECT_EQ(BarPosition(h), 75);
                       }),
              [](HWND h) {
                ClickItem(h, IDOK);
                return true;
              }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(status, std::string(lang) == "EN" ? "Transfer successful" : "Transfert r\xe9ussi");
    EXPECT_EQ(counter, "4 / 4");
    EXPECT_EQ(bar, 100);
    EXPECT_FALSE(cancelEnabled);
    EXPECT_EQ(dlg.Result(), 0);
    ASSERT_EQ(dlg.Outcomes().size(), 4u);
    EXPECT_TRUE(dlg.EverythingSent());
  }
  EXPECT_EQ(FilesIn(scp.Folder()), 4u);
}

TEST_F(StoreDialog, FailuresShowTheReasonAndEachFileThatDidNotArrive) {
  kxtest::TempDir dir("storedlg");
  const auto files = kxtest::WriteCtSeries(dir.File("ct"), 2, 64);
  const std::string damaged = dir.Write("damaged.dcm", std::string(300, 'z'));
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> files;
    std::string boxStart;
    std::string mentions;
  };
  const Case cases[] = {
      {"refused", {"--refuse"}, files, "Transfer failure : Association rejected error\n", "ct000.dcm : not sent"},
      {"damaged file", {"+xa"}, {files[0], damaged, files[1]}, "Transfer failure : \n", "damaged.dcm : "},
      // Nobody listens: the send fails at once, before the dialog's loop first shows it.
      {"nobody listens", {}, files, "Transfer failure : ", "ct000.dcm : not sent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<kxtest::StoreScp> scp;
    if (!c.options.empty()) {
      scp = std::make_unique<kxtest::StoreScp>(c.options);
      ASSERT_TRUE(scp->Ready());
    }
    MessageBoxes boxes;
    CStoreDlg dlg;
    Configure(dlg, scp ? scp->Port() : kxtest::FreeLoopbackPort());
    for (const auto& f : c.files) dlg.AddFile(f);
    std::string status, counter;
    RunModal(dlg, {WaitThen([&](HWND h) { return Ended(h) && !boxes.Texts().empty(); },
                            [&](HWND h) {
                              status = ItemText(h, IDC_SD_STATUS);
                              counter = ItemText(h, IDC_SD_COUNTER);
                              ClickItem(h, IDOK);
                            })});
    EXPECT_EQ(status, "Transfer failure");
    EXPECT_EQ(counter, "");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0].rfind(c.boxStart, 0), 0u) << boxes.Texts()[0];
    EXPECT_NE(boxes.Texts()[0].find(c.mentions), std::string::npos) << boxes.Texts()[0];
    // Even a send that fails at once shows the dialog under its box.
    EXPECT_TRUE(boxes.OwnerShown()[0]);
  }
}

// Files cut short in their pixels (their kind still readable, so they reach the send): a
// send in which none arrives leaves the bar at 0 (it stood at 100 %), one in which half
// arrive at 50, whatever the peer was asked.
TEST_F(StoreDialog, TheBarShowsWhatArrived) {
  kxtest::TempDir dir("storedlg");
  const auto files = kxtest::WriteCtSeries(dir.File("ct"), 2, 64);
  ASSERT_EQ(files.size(), 2u);
  std::vector<std::string> cut;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string bytes = kxtest::TempDir::Read(files[i]);
    cut.push_back(dir.Write("cut" + std::to_string(i) + ".dcm", bytes.substr(0, bytes.size() - 2000)));
  }
  struct Case {
    const char* name;
    std::vector<std::string> files;
    int bar;
    size_t arrived;
  };
  const Case cases[] = {{"none arrives", cut, 0, 0}, {"half arrive", {files[0], cut[1]}, 50, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kxtest::StoreScp scp({"+xa"});
    ASSERT_TRUE(scp.Ready());
    MessageBoxes boxes;
    CStoreDlg dlg;
    Configure(dlg, scp.Port());
    for (const auto& f : c.files) dlg.AddFile(f);
    int bar = -1;
    RunModal(dlg, {WaitThen([&](HWND h) { return Ended(h) && !boxes.Texts().empty(); },
                            [&](HWND h) {
                              kxtest::PumpMessages();
                              bar = BarPosition(h);
                              SavePicture(h, std::string("store_arrived_") + (c.arrived ? "half" : "none"));
                              ClickItem(h, IDOK);
                            })});
    EXPECT_EQ(bar, c.bar);
    EXPECT_EQ(dlg.Result(), kStoreSomeFilesFailed);
    EXPECT_EQ(FilesIn(scp.Folder()), c.arrived);
  }
}

TEST_F(StoreDialog, CancelStopsTheSendAndKeepsTheDialogOpen) {
  kxtest::TempDir dir("storedlg");
  const auto files = kxtest::WriteCtSeries(dir.File("ct"), 10, 64);
  kxtest::StoreScp scp({"+xa", "--sleep-during", "1"});
  ASSERT_TRUE(scp.Ready());
  CStoreDlg dlg;
  Configure(dlg, scp.Port());
  for (const auto& f : files) dlg.AddFile(f);
  bool openAfterCancel = false, cancelEnabled = true;
  std::string status;
  auto start = std::chrono::steady_clock::now();
  RunModal(dlg, {[&](HWND h) {
                   // Once the first file is on its way.
                   if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500)) return false;
                   ClickItem(h, IDCANCEL);
                   return true;
                 },
                 WaitThen([](HWND h) { return ItemText(h, IDC_SD_STATUS) == "Transfer cancelled"; },
                          [&](HWND h) {
                            openAfterCancel = IsWindowVisible(h) != FALSE;
                            cancelEnabled = IsEnabled(h, IDCANCEL);
                            status = ItemText(h, IDC_SD_STATUS);
                            ClickItem(h, IDOK);
                          })});
  EXPECT_TRUE(openAfterCancel);
  EXPECT_FALSE(cancelEnabled);
  EXPECT_EQ(status, "Transfer cancelled");
  EXPECT_EQ(dlg.Result(), 0);
  // Each file says whether it went; those that did not are marked cancelled, and the send
  // does not count as done.
  EXPECT_FALSE(dlg.EverythingSent());
  ASSERT_EQ(dlg.Outcomes().size(), 10u);
  size_t stored = 0, cancelled = 0;
  for (const auto& o : dlg.Outcomes()) {
    stored += o.status == CDicomStoreSCU::FileOutcome::Stored;
    cancelled += o.status == CDicomStoreSCU::FileOutcome::Cancelled;
  }
  EXPECT_EQ(stored + cancelled, 10u);
  EXPECT_GT(cancelled, 0u);
  EXPECT_LE(stored, FilesIn(scp.Folder()));  // one in flight may have arrived unanswered
  EXPECT_LT(FilesIn(scp.Folder()), 10u);
  // The peer sleeps while it stores the file on its way, so it notices the abort (and
  // logs it) only when it wakes: wait for its log rather than read it at once.
  std::string log = scp.Log();
  for (int i = 0; i < 100 && log.find("Association Aborted") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    log = scp.Log();
  }
  EXPECT_NE(log.find("Association Aborted"), std::string::npos) << log;
  EXPECT_EQ(log.find("Association Release"), std::string::npos) << log;
}

// A refusal that ends the send before the modal loop first went idle (the loop still busy
// with what was queued before it started) is reported in a box over the shown dialog, not
// in a box alone with the dialog hidden behind its loop.
constexpr UINT kBusy = WM_APP + 77;
LRESULT BusyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != kBusy) return DefWindowProcA(h, m, w, l);
  // Busy until the sender's end is queued.
  const auto start = std::chrono::steady_clock::now();
  MSG queued;
  while (!PeekMessageA(&queued, nullptr, KX_WM_STORE_ENDED, KX_WM_STORE_ENDED, PM_NOREMOVE) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return 0;
}

TEST_F(StoreDialog, AFailureBeforeTheDialogFirstShowedIsReportedOverTheShownDialog) {
  kxtest::TempDir dir("storedlg");
  const auto files = kxtest::WriteCtSeries(dir.File("ct"), 1, 64);
  kxtest::StoreScp scp({"--refuse"});
  ASSERT_TRUE(scp.Ready());
  WNDCLASSA wc{};
  wc.lpfnWndProc = BusyProc;
  wc.lpszClassName = "StoreDialogBusy";
  RegisterClassA(&wc);
  HWND busy = CreateWindowExA(0, "StoreDialogBusy", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(busy);
  MessageBoxes boxes;
  CStoreDlg dlg;
  Configure(dlg, scp.Port());
  dlg.AddFile(files[0]);
  PostMessageA(busy, kBusy, 0, 0);
  RunModal(dlg, {WaitThen([&](HWND h) { return Ended(h) && !boxes.Texts().empty(); },
                          [&](HWND h) { ClickItem(h, IDOK); })});
  DestroyWindow(busy);
  ASSERT_EQ(boxes.OwnerShown().size(), 1u);
  EXPECT_TRUE(boxes.OwnerShown()[0]) << "the failure box was shown while the dialog was hidden";
  EXPECT_EQ(dlg.Result(), 5);  // association rejected
}

TEST_F(StoreDialog, WithoutFilesNothingIsSent) {
  CStoreDlg dlg;
  std::string status;
  RunModal(dlg, {[&](HWND h) {
    status = ItemText(h, IDC_SD_STATUS);
    EXPECT_TRUE(IsEnabled(h, IDOK));
    EXPECT_FALSE(IsEnabled(h, IDCANCEL));
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ(status, "No image to send");
  EXPECT_EQ(dlg.Result(), -1);
}

// A destination's row becomes where and how the sender sends: the response time-out governs
// both the association's answer and each image's, and a time-out of 0 (a row edited by hand)
// keeps the sender's default rather than waiting for ever.
TEST(StoreDestination, TheRowGivesTheSenderItsCompressionTlsAndTimeOuts) {
  StoreSettings row;
  row.hostName = "pacs.local";
  row.port = 2762;
  row.aeTitle = "PACS";
  row.transferSyntax = "1.2.840.10008.1.2.4.80";
  row.tls = true;
  row.tlsPrivateKeyFile = "k.pem";
  row.tlsCertificateFile = "c.pem";
  row.tlsTrustedCertificatesFile = "ca.pem";
  row.connectTimeout = 4;
  row.responseTimeout = 9;
  CStoreDlg dlg;
  dlg.SetDestination(row);
  EXPECT_EQ(std::string(dlg.m_destinationHost.GetString()), "pacs.local");
  EXPECT_EQ(dlg.m_destinationPort, 2762u);
  EXPECT_EQ(std::string(dlg.m_destinationAeTitle.GetString()), "PACS");
  const StoreSenderSettings& s = dlg.m_settings;
  EXPECT_EQ(s.compressionTransferSyntax, "1.2.840.10008.1.2.4.80");
  EXPECT_TRUE(s.tls);
  EXPECT_EQ(s.tlsPrivateKeyFile + s.tlsCertificateFile + s.tlsTrustedCertificateFile, "k.pemc.pemca.pem");
  EXPECT_EQ(std::vector<int>({s.connectTimeoutSeconds, s.acseTimeoutSeconds, s.dimseTimeoutSeconds}),
            std::vector<int>({4, 9, 9}));
  row.connectTimeout = 0;
  row.responseTimeout = -1;
  const StoreSenderSettings defaults, kept = CStoreDlg::SenderSettings(row);
  EXPECT_EQ(std::vector<int>({kept.connectTimeoutSeconds, kept.acseTimeoutSeconds, kept.dimseTimeoutSeconds}),
            std::vector<int>({defaults.connectTimeoutSeconds, defaults.acseTimeoutSeconds,
                              defaults.dimseTimeoutSeconds}));
}

}  // namespace
