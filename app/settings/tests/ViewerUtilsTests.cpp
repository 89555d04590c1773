// The viewer's small utilities.
#include <settings/ViewerUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <testsupport/WindowDriver.h>
#include <user/window.h>

#include <set>

// Checks small free functions that turn names and numbers into codes and labels, test mouse flags,
// report live keys and buttons, make UIDs, keep a calibration factor and read the program's
// version data. The name and flag tests pass their whole input as arguments, while the key test
// needs a focused window, because the functions it calls take no argument and report state built
// up by the earlier presses and releases. The calibration factor outlives a call, so its test
// clears it again at the end.
TEST(ViewerUtils, NamesLabelsAndCodes) {
  struct Format {
    const char* name;
    int code;
  };
  // Letter case does not matter ("Jpeg" gives 5, "jpeg2000" gives 3). 0 is returned for "dicom" as
  // well as for "MPEG" and the empty name, so it does not tell a known name from an unknown one.
  for (const Format f : {Format{"WAVELET", 1}, Format{"dicom", 0}, Format{"DICOM_NATIF", 2}, Format{"Jpeg", 5},
                         Format{"jpeg2000", 3}, Format{"MPEG", 0}, Format{"", 0}})
    EXPECT_EQ(ImageFormatFromName(f.name), f.code) << f.name;
  struct Name {
    const char* in;
    const char* out;
  };
  // Stacked extensions all go: "x.dic.dcm" ends as "x", not "x.dic".
  for (const Name n : {Name{"scan.dicom", "scan"}, Name{"a.dcm", "a"}, Name{"x.dic.dcm", "x"}, Name{"plain", "plain"}}) {
    std::string s = n.in;
    RemoveDicomExtensions(s);
    EXPECT_EQ(s, n.out) << n.in;
  }
  // The ratio is shown only for format 1 with a nonzero value; format 2 ignores the 5 it is given.
  EXPECT_EQ(GetImageFormatLabel(1, 12), "WAVELET 12:1");
  EXPECT_EQ(GetImageFormatLabel(1, 0), "WAVELET");
  EXPECT_EQ(GetImageFormatLabel(2, 5), "DICOM");
  EXPECT_EQ(GetImageFormatLabel(4, 0), "JPEG2000 LOSSLESS");
  EXPECT_EQ(GetImageFormatLabel(42, 0), "UNKNOWN");
  EXPECT_EQ(MammoViewCodeFromText("CC"), 1);
  EXPECT_EQ(MammoViewCodeFromText("ML"), 2);
  EXPECT_EQ(MammoViewCodeFromText("MLO"), 4);
  // Unlike the format names, view texts are case-sensitive.
  EXPECT_EQ(MammoViewCodeFromText("mlo"), 0);
}

TEST(ViewerUtils, MouseFlags) {
  EXPECT_TRUE(IsSingleMouseButton(1));
  // These are the Win32 MK_ bits: 1 left, 2 right, 4 Shift, 8 Ctrl, 16 middle. Here the middle
  // button is down with Ctrl, which still counts as one button.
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
  // The focus messages are pumped before the first press, so the keys reach this window.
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
  // The left button has been down since the first press. Releasing it with Ctrl still held shows
  // that Ctrl alone is not enough.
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
  // One set serves all three kinds, so the 150 UIDs must also differ between kinds.
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    for (std::string uid : {GenerateStudyInstanceUID(), GenerateSeriesInstanceUID(), GenerateSOPInstanceUID()}) {
      // DICOM limits a UID to 64 characters.
      EXPECT_LE(uid.size(), 64u);
      EXPECT_TRUE(seen.insert(uid).second) << uid;
    }
  }
  EXPECT_NE(GenerateStudyInstanceUID().find(".1.2."), std::string::npos);
  EXPECT_NE(GenerateSeriesInstanceUID().find(".1.3."), std::string::npos);
  EXPECT_NE(GenerateSOPInstanceUID().find(".1.4."), std::string::npos);
}

TEST(ViewerUtils, CalibrationFactorOnlyWhenSet) {
  // 7 is a marker: when no factor is set, the getter must return false and leave the argument
  // untouched.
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
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(info.productVersion.rfind("1, 0", 0), 0u) << info.productVersion;
}
