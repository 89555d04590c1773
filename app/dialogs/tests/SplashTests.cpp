// The splash screen: the default file written from the resources, the picture composed
// from it (background, frame, title), the display time rules of the timer element, the
// click guard of the first 300 milliseconds, a size without height, a long font face, a
// title that starts with a line break, and a file of entities that would expand without end.
#include <testsupport/DialogFixture.h>

#include <dialogs/CSplashDlg.h>
#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>

#include <sys/stat.h>

namespace {

using namespace kxdlgtest;

// A splash screen whose clock the test sets.
class ClockedSplash : public CSplashDlg {
 public:
  DWORD now = 1000;

 protected:
  DWORD Ticks() const override { return now; }
};

std::string SplashFile(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><splash>" + body + "</splash></root>\n";
}
const char* const kPicture =
    "<backgroundColor colorR=\"200\" colorG=\"200\" colorB=\"200\"/><size width=\"300\" height=\"160\"/>"
    "<title><font face=\"Verdana\" size=\"28\" colorR=\"255\" colorG=\"0\" colorB=\"0\"/><text>Title</text></title>";

// The first row (from the top) of the client area holding a red title pixel, -1 if none.
int FirstRedRow(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  const auto pixels = kxtest::ClientPixels(hwnd);
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 100; x < r.right - 10; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * r.right + x];
      if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) return y;
    }
  return -1;
}

class Splash : public DialogTest {
 protected:
  // Creates the splash screen over a folder holding the given file (none: no file).
  template <class Dlg = CSplashDlg>
  void Open(Dlg& dlg, const char* body) {
    if (body) m_dir.Write("splash.xml", SplashFile(body));
    dlg.SetProgramFolder(m_dir.Path());
    ASSERT_TRUE(dlg.Create(nullptr));
  }
  kxtest::TempDir m_dir{"kx-dialogs-splash"};
};

TEST_F(Splash, TheDefaultFileIsWrittenAndComposedIntoTheWarningPicture) {
  CSplashDlg dlg;
  Open(dlg, nullptr);
  struct stat st {};
  EXPECT_EQ(0, ::stat(m_dir.File("splash.xml").c_str(), &st));
  EXPECT_EQ(640, dlg.GetPictureWidth());
  EXPECT_EQ(320, dlg.GetPictureHeight());
  dlg.ShowCentred(500, 400);
  EXPECT_EQ(10, dlg.GetDisplayTime());
  kxtest::PumpMessages();
  RECT w;
  dlg.GetWindowRect(&w);
  EXPECT_EQ(500 - 320, w.left);
  EXPECT_EQ(400 - 160, w.top);
  dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  kxtest::PumpMessages();
  const auto pixels = kxtest::ClientPixels(dlg.m_hWnd);
  ASSERT_EQ(640u * 320u, pixels.size());
  EXPECT_EQ(0xC8C8C8u, pixels[300u * 640u + 630u]) << std::hex << pixels[300u * 640u + 630u];  // background
  EXPECT_EQ(0x0565B6u, pixels[160u * 640u + 2u]) << std::hex << pixels[160u * 640u + 2u];     // the frame
  EXPECT_GE(FirstRedRow(dlg.m_hWnd), 0) << "the title is drawn in red";
  kxtest::SaveWindowPng(dlg.m_hWnd, kxtest::PictureFolder(), "dialogs_splash_fr");
  dlg.DestroyWindow();
}

TEST_F(Splash, TheTimerElementSetsTheDisplayTimeWithinOneToThirtySeconds) {
  const struct {
    const char* timer;
    int seconds;
  } cases[] = {{"<timer>7</timer>", 7}, {"<timer>0</timer>", 2}, {"<timer>-5</timer>", 2},
               {"<timer>45</timer>", 2}, {"<timer></timer>", 3}, {"", 2}};
  for (const auto& c : cases) {
    CSplashDlg dlg;
    Open(dlg, (std::string(kPicture) + c.timer).c_str());
    dlg.ShowCentred(300, 300);
    EXPECT_EQ(c.seconds, dlg.GetDisplayTime()) << c.timer;
    dlg.DestroyWindow();
  }
}

TEST_F(Splash, AClickHidesItOnlyAfterTheFirst300Milliseconds) {
  ClockedSplash dlg;
  Open(dlg, kPicture);
  dlg.ShowCentred(300, 300);
  kxtest::PumpMessages();
  dlg.now += 100;
  kxtest::Click(dlg.m_hWnd, POINT{50, 50});
  EXPECT_TRUE(dlg.IsWindowVisible());
  dlg.now += 200;
  kxtest::Click(dlg.m_hWnd, POINT{60, 60});
  EXPECT_FALSE(dlg.IsWindowVisible());
  dlg.DestroyWindow();
}

TEST_F(Splash, ASizeWithoutHeightLeavesNoPictureAndTheTimerStillHidesIt) {
  CSplashDlg dlg;
  Open(dlg, "<size width=\"300\"/><timer>1</timer>");
  EXPECT_EQ(0, dlg.GetPictureWidth());
  dlg.ShowCentred(300, 300);
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_TRUE(kxtest::PumpUntil([&] { return !dlg.IsWindowVisible(); }, 10000)) << "the timer hides it";
  dlg.DestroyWindow();
}

TEST_F(Splash, ALongFontFaceIsCutAndALeadingLineBreakLowersTheTitle) {
  CSplashDlg plain;
  Open(plain, kPicture);
  plain.ShowCentred(300, 300);
  kxtest::PumpMessages();
  const int plainRow = FirstRedRow(plain.m_hWnd);
  plain.DestroyWindow();
  CSplashDlg lowered;
  std::string body = kPicture;
  body.replace(body.find("<text>Title"), 11, "<text>\nTitle");
  body.replace(body.find("Verdana"), 7, std::string(40, 'F'));
  Open(lowered, body.c_str());
  lowered.ShowCentred(300, 300);
  kxtest::PumpMessages();
  const int loweredRow = FirstRedRow(lowered.m_hWnd);
  EXPECT_EQ(31u, lowered.GetTitleFace().size());
  lowered.DestroyWindow();
  ASSERT_GE(plainRow, 0);
  EXPECT_GT(loweredRow, plainRow);
}

// A splash file with entities that would expand to gigabytes: no picture is composed, the
// timer still hides the window, the file is left as it was (not written again from the
// resources) and the memory stays bounded.
TEST_F(Splash, AnEntityBombInTheFileLeavesNoPictureAndTheFileAsItWas) {
  const long long before = kxtest::ResidentBytesNow();
  for (const auto& [name, text] : kxtest::EntityBombs("root")) {
    SCOPED_TRACE(name);
    m_dir.Write("splash.xml", text);
    CSplashDlg dlg;
    Open(dlg, nullptr);
    EXPECT_EQ(0, dlg.GetPictureWidth());
    EXPECT_EQ(kxtest::TempDir::Read(m_dir.File("splash.xml")), text);
    dlg.DestroyWindow();
  }
  if (before > 0) {
    EXPECT_LT(kxtest::PeakResidentBytes() - before, 300LL * 1024 * 1024);
  }
}

}  // namespace
