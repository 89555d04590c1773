// The viewer's small utilities.
#include <settings/ViewerUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <testsupport/WindowDriver.h>
#include <user/window.h>
#include <win32/volumes.h>

#include <set>
#include <testsupport/Diagnostics.h>

TEST(ViewerUtils, NamesLabelsAndCodes) {
  struct Format {
    const char* name;
    int code;
  };
  for (const Format f : {Format{"WAVELET", 1}, Format{"dicom", 0}, Format{"DICOM_NATIF", 2}, Format{"Jpeg", 5},
                         Format{"jpeg2000", 3}, Format{"MPEG", 0}, Format{"", 0}})
    EXPECT_EQ(ImageFormatFromName(f.name), f.code) << f.name;
  struct Name {
    const char* in;
    const char* out;
  };
  for (const Name n : {Name{"scan.dicom", "scan"}, Name{"a.dcm", "a"}, Name{"x.dic.dcm", "x"}, Name{"plain", "plain"}}) {
    std::string s = n.in;
    RemoveDicomExtensions(s);
    EXPECT_EQ(s, n.out) << n.in;
  }
  EXPECT_EQ(GetImageFormatLabel(1, 12), "WAVELET 12:1");
  EXPECT_EQ(GetImageFormatLabel(1, 0), "WAVELET");
  EXPECT_EQ(GetImageFormatLabel(2, 5), "DICOM");
  EXPECT_EQ(GetImageFormatLabel(4, 0), "JPEG2000 LOSSLESS");
  EXPECT_EQ(GetImageFormatLabel(42, 0), "UNKNOWN");
  EXPECT_EQ(MammoViewCodeFromText("CC"), 1);
  EXPECT_EQ(MammoViewCodeFromText("ML"), 2);
  EXPECT_EQ(MammoViewCodeFromText("MLO"), 4);
  EXPECT_EQ(MammoViewCodeFromText("mlo"), 0);
}

TEST(ViewerUtils, MouseFlags) {
  EXPECT_TRUE(IsSingleMouseButton(1));
  EXPECT_TRUE(IsSingleMouseButton(16 | 8));
  EXPECT_FALSE(IsSingleMouseButton(3));
  EXPECT_FALSE(IsSingleMouseButton(8));
  EXPECT_TRUE(AreLeftAndRightButtons(3 | 16));
  EXPECT_FALSE(AreLeftAndRightButtons(1));
  EXPECT_TRUE(IsNoMouseButton(8));
  EXPECT_FALSE(IsNoMouseButton(16));
  EXPECT_TRUE(IsControlFlag(9));
  EXPECT_FALSE(IsControlFlag(7));
}

namespace {
LRESULT PlainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
}  // namespace

// Keys and buttons pressed on a window through the real input path.
TEST(ViewerUtils, KeysAndButtonsAsTheQueueSeesThem) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PlainWindowProc;
  wc.lpszClassName = "ViewerUtilsKeys";
  RegisterClassExA(&wc);
  HWND hwnd = CreateWindowExA(0, "ViewerUtilsKeys", "Keys", WS_POPUP | WS_VISIBLE, 0, 0, 120, 90, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  SetFocus(hwnd);
  kxtest::PumpMessages();
  EXPECT_FALSE(IsShiftKeyDown());
  EXPECT_FALSE(IsControlKeyDown());
  EXPECT_FALSE(IsAltKeyDown());
  EXPECT_FALSE(IsCtrlLeftOrBothButtonsDown());

  // Left button alone: neither Ctrl with the left button nor both buttons.
  kxtest::MousePress(hwnd, {10, 10}, Qt::LeftButton);
  EXPECT_FALSE(IsCtrlLeftOrBothButtonsDown());
  // Left and right together.
  kxtest::MousePress(hwnd, {10, 10}, Qt::RightButton);
  EXPECT_TRUE(IsCtrlLeftOrBothButtonsDown());
  kxtest::MouseRelease(hwnd, {10, 10}, Qt::RightButton);
  EXPECT_FALSE(IsCtrlLeftOrBothButtonsDown());
  // Ctrl held: the left button alone is enough.
  kxtest::KeyPress(hwnd, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_TRUE(IsControlKeyDown());
  EXPECT_FALSE(IsShiftKeyDown());
  EXPECT_TRUE(IsCtrlLeftOrBothButtonsDown());
  kxtest::MouseRelease(hwnd, {10, 10}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_FALSE(IsCtrlLeftOrBothButtonsDown());
  kxtest::KeyRelease(hwnd, Qt::Key_Control);
  EXPECT_FALSE(IsControlKeyDown());

  kxtest::KeyPress(hwnd, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_TRUE(IsShiftKeyDown());
  kxtest::KeyRelease(hwnd, Qt::Key_Shift);
  EXPECT_FALSE(IsShiftKeyDown());
  kxtest::KeyPress(hwnd, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_TRUE(IsAltKeyDown());
  kxtest::KeyRelease(hwnd, Qt::Key_Alt);
  EXPECT_FALSE(IsAltKeyDown());
  DestroyWindow(hwnd);
}

TEST(ViewerUtils, UidsAreNewAndUnderTheirBranch) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    for (std::string uid : {GenerateStudyInstanceUID(), GenerateSeriesInstanceUID(), GenerateSOPInstanceUID()}) {
      EXPECT_LE(uid.size(), 64u);
      EXPECT_TRUE(seen.insert(uid).second) << uid;
    }
  }
  EXPECT_NE(GenerateStudyInstanceUID().find(".1.2."), std::string::npos);
  EXPECT_NE(GenerateSeriesInstanceUID().find(".1.3."), std::string::npos);
  EXPECT_NE(GenerateSOPInstanceUID().find(".1.4."), std::string::npos);
}

namespace {
struct FakeDrive : KxVolumeDevice {
  std::vector<std::string> calls;
  int Open(const std::string& device, bool write, int& token) override {
    calls.push_back(std::string("open ") + device + (write ? " rw" : " r"));
    token = 1;
    return 0;
  }
  void Close(int) override { calls.push_back("close"); }
  int Lock(int) override {
    calls.push_back("lock");
    return lockFails ? 16 : 0;  // EBUSY: another program holds the volume
  }
  bool lockFails = false;
  int Unlock(int) override { return 0; }
  int Dismount(int) override { calls.push_back("dismount"); return 0; }
  int PreventRemoval(int, bool prevent) override { calls.push_back(prevent ? "prevent" : "allow"); return 0; }
  int Eject(int) override { calls.push_back("eject"); return 0; }
  int CloseTray(int) override { return 0; }
};
}  // namespace

TEST(ViewerUtils, EjectMediaOnCdAndFixedDrives) {
  auto fake = std::make_shared<FakeDrive>();
  KxSetVolumeDevice(fake);
  KxSetDrive('Q', DRIVE_CDROM, "/dev/fake-cd");
  KxSetDrive('R', DRIVE_FIXED, "/dev/fake-disk");
  kxtest::DiagnosticCapture diagnostics;
  EXPECT_TRUE(EjectMedia('Q'));
  EXPECT_FALSE(EjectMedia('R'));
  std::string console = diagnostics.Take();
  KxResetDrives();
  KxSetVolumeDevice(nullptr);
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"open /dev/fake-cd r", "lock", "dismount", "allow", "eject", "close"}));
  EXPECT_EQ(console, "Media in Drive Q has been ejected safely.\nCannot eject.  Drive type is incorrect.\n");
}

// A volume that stays locked by another program is not ejected, and the eject says it failed.
TEST(ViewerUtils, EjectMediaReportsFailureWhenTheVolumeCannotBeLocked) {
  auto fake = std::make_shared<FakeDrive>();
  fake->lockFails = true;
  KxSetVolumeDevice(fake);
  KxSetDrive('Q', DRIVE_CDROM, "/dev/fake-cd");
  kxtest::DiagnosticCapture diagnostics;
  EXPECT_FALSE(EjectMedia('Q'));
  const std::string console = diagnostics.Take();
  KxResetDrives();
  KxSetVolumeDevice(nullptr);
  EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "lock"), 20) << "it retries before giving up";
  EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "eject"), 0);
  EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "dismount"), 0);
  EXPECT_EQ(fake->calls.back(), "close");
  EXPECT_EQ(console, "Cannot eject.  The volume of drive Q cannot be locked.\n");
}

TEST(ViewerUtils, CalibrationFactorOnlyWhenSet) {
  float factor = 7.0f;
  SetGlobalCalibrationFactor(false);
  EXPECT_FALSE(GetGlobalCalibrationFactor(factor));
  EXPECT_FLOAT_EQ(factor, 7.0f);
  SetGlobalCalibrationFactor(true, 0.25f);
  EXPECT_TRUE(GetGlobalCalibrationFactor(factor));
  EXPECT_FLOAT_EQ(factor, 0.25f);
  SetGlobalCalibrationFactor(false);
}

TEST(ViewerUtils, VersionBlockOfTheProgram) {
  ProgramVersionInfo info;
  EXPECT_TRUE(ReadProgramVersionInfo(info));
  EXPECT_EQ(info.productName, "KoltOXU");
  EXPECT_EQ(info.version[0], 1);
  EXPECT_EQ(info.productVersion.rfind("1, 0", 0), 0u) << info.productVersion;
}
