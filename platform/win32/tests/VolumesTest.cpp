/*
 * Fills an in-memory drive map through KxSetDrive and checks how drive typing, volume opening,
 * device requests and MCI commands answer for the mapped letters. The devices are missing paths or
 * a plain temporary file, so no test needs a real drive. The map outlives a single test, so the
 * fixture resets it after each one.
 */
#include <win32/errors.h>
#include <win32/handles.h>
#include <win32/mci.h>
#include <win32/volumes.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class VolumesTest : public ::testing::Test {
 protected:
  // GoogleTest runs this even after a failed ASSERT has left the test body early, so a broken test
  // does not leak its drives into the next.
  void TearDown() override {
    KxSetVolumeDevice(nullptr);
    KxResetDrives();
  }
};

}  // namespace

TEST_F(VolumesTest, DriveTypesFollowTheMap) {
  // Letters are set and queried in mixed case on purpose: 'd' is found as "D:/" and 'F' as "f:\\".
  KxSetDrive('d', DRIVE_CDROM, "/dev/sr9");
  KxSetDrive('F', DRIVE_REMOVABLE, "/dev/sdz");
  // A letter mapped to DRIVE_NO_ROOT_DIR counts as absent: its root has no type and KxGetDrive
  // fails for it below.
  KxSetDrive('q', DRIVE_NO_ROOT_DIR, nullptr);
  // A root is a letter and a colon, with an optional slash of either kind. A longer path, a lone
  // slash, a digit or null gives DRIVE_NO_ROOT_DIR. C: is fixed without being set here.
  struct Case { const char* root; UINT type; } cases[] = {
      {"c:\\", DRIVE_FIXED},      {"C:", DRIVE_FIXED},        {"d:\\", DRIVE_CDROM},
      {"D:/", DRIVE_CDROM},       {"f:\\", DRIVE_REMOVABLE},  {"q:\\", DRIVE_NO_ROOT_DIR},
      {"d:\\x", DRIVE_NO_ROOT_DIR}, {"/", DRIVE_NO_ROOT_DIR}, {"1:\\", DRIVE_NO_ROOT_DIR},
      {nullptr, DRIVE_NO_ROOT_DIR},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDriveTypeA(c.root), c.type) << (c.root ? c.root : "(null)");
  std::string device;
  UINT type = 0;
  ASSERT_TRUE(KxGetDrive('D', &type, &device));
  EXPECT_EQ(device, "/dev/sr9");
  EXPECT_FALSE(KxGetDrive('q', nullptr, nullptr));
}

TEST_F(VolumesTest, OnlyCdAndRemovableDrivesOpenAsVolumes) {
  KxSetDrive('d', DRIVE_CDROM, "/nonexistent/sr0");
  // A fixed drive is refused with the same error as a drive whose device is missing.
  EXPECT_EQ(KxOpenVolumeA("\\\\.\\c:", GENERIC_READ), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(KxOpenVolumeA("d:", GENERIC_READ), INVALID_HANDLE_VALUE);  // not a device name
  EXPECT_EQ(KxOpenVolumeA("\\\\.\\d:", GENERIC_READ), INVALID_HANDLE_VALUE);  // the device is missing
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(VolumesTest, TheKernelDeviceRefusesDriveRequestsOnAPlainFile) {
  // A plain file stands for a drive that is not a CD drive: it opens, nothing is mounted
  // from it, and the CD-ROM requests are refused.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("kx-volume-" + std::to_string(getpid()))).string();
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // volume is opened.
  std::ofstream(path) << "not a drive";
  KxSetDrive('d', DRIVE_CDROM, path.c_str());
  HANDLE volume = KxOpenVolumeA("\\\\.\\d:", GENERIC_READ);
  ASSERT_NE(volume, INVALID_HANDLE_VALUE);
  // A non-zero start value shows that the successful call really writes 0 to the count.
  DWORD returned = 7;
  EXPECT_TRUE(DeviceIoControl(volume, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(returned, 0u);
  PREVENT_MEDIA_REMOVAL allow{0};
  EXPECT_FALSE(DeviceIoControl(volume, IOCTL_STORAGE_MEDIA_REMOVAL, &allow, sizeof allow, nullptr, 0, &returned,
                               nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_FALSE(DeviceIoControl(volume, IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0, nullptr, 0, &returned, nullptr));
  // Bad requests.
  EXPECT_FALSE(DeviceIoControl(volume, IOCTL_STORAGE_MEDIA_REMOVAL, nullptr, 0, nullptr, 0, &returned, nullptr));
  // A missing input buffer is reported differently from the well-formed request above, which got
  // ERROR_NOT_SUPPORTED.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DeviceIoControl(volume, 0x12345, nullptr, 0, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  EXPECT_TRUE(CloseHandle(volume));
  // The variable still holds the closed handle's value, which must no longer be accepted.
  EXPECT_FALSE(DeviceIoControl(volume, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  std::filesystem::remove(path);
}

TEST_F(VolumesTest, MediaControlOpensOnlyCdDrives) {
  KxSetDrive('d', DRIVE_CDROM, "/nonexistent/sr0");
  KxSetDrive('f', DRIVE_REMOVABLE, "/nonexistent/sdz");
  MCI_OPEN_PARMSA p{};
  // With MCI_OPEN_TYPE_ID this field carries a numeric device type in place of a string pointer,
  // hence the cast.
  p.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MCI_DEVTYPE_CD_AUDIO));
  p.lpstrElementName = "f";
  const DWORD_PTR byType = MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_ELEMENT;
  EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, byType, reinterpret_cast<DWORD_PTR>(&p)),
            static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_NAME));
  p.lpstrElementName = "d:";
  // Opening succeeds although the device path does not exist; the failure shows only when the tray
  // is moved.
  ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, byType, reinterpret_cast<DWORD_PTR>(&p)), 0u);
  // The drive's device is missing: moving the tray fails as a hardware error.
  EXPECT_EQ(mciSendCommandA(p.wDeviceID, MCI_SET, MCI_SET_DOOR_OPEN, 0), static_cast<MCIERROR>(MCIERR_HARDWARE));
  EXPECT_EQ(mciSendCommandA(p.wDeviceID, MCI_CLOSE, MCI_WAIT, 0), 0u);
  EXPECT_EQ(mciSendCommandA(p.wDeviceID, MCI_CLOSE, MCI_WAIT, 0), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_ID));
  // By type name, without an element: the first CD drive.
  MCI_OPEN_PARMSA named{};
  named.lpstrDeviceType = "cdaudio";
  ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&named)), 0u);
  // The closed id is still in p, so this checks that it is not handed out again at once.
  EXPECT_NE(named.wDeviceID, p.wDeviceID);
  EXPECT_EQ(mciSendCommandA(named.wDeviceID, MCI_CLOSE, MCI_WAIT, 0), 0u);
  named.lpstrDeviceType = "waveaudio";
  EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&named)),
            static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_NAME));
  EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, 0), static_cast<MCIERROR>(MCIERR_NULL_PARAMETER_BLOCK));
}
