#include <corekit/CCDROMUtilities.h>
#include <testsupport/Diagnostics.h>

#include <win32/errors.h>
#include <win32/handles.h>
#include <win32/volumes.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using VARN_Utils::CCDROMUtilities;

namespace {

// A drive that records every request and fails the ones it is told to fail.
class FakeDrives : public KxVolumeDevice {
 public:
  int Open(const std::string& device, bool write, int& token) override {
    Log("open " + device + (write ? " rw" : " r"));
    if (failOpen) return ENOENT;
    token = next++;
    devices[token] = device;
    return 0;
  }
  void Close(int token) override { Log("close " + devices[token]); }
  int Lock(int token) override {
    Log("lock " + devices[token]);
    if (lockFailures > 0) {
      --lockFailures;
      return EBUSY;
    }
    return 0;
  }
  int Unlock(int token) override { Log("unlock " + devices[token]); return 0; }
  int Dismount(int token) override { Log("dismount " + devices[token]); return failDismount ? EBUSY : 0; }
  int PreventRemoval(int token, bool prevent) override {
    Log((prevent ? "prevent " : "allow ") + devices[token]);
    return failRemoval ? EIO : 0;
  }
  int Eject(int token) override { Log("eject " + devices[token]); return failEject ? EIO : 0; }
  int CloseTray(int token) override { Log("closetray " + devices[token]); return 0; }

  std::vector<std::string> calls;
  int lockFailures = 0;
  bool failOpen = false, failDismount = false, failRemoval = false, failEject = false;

 private:
  void Log(const std::string& s) {
    std::lock_guard<std::mutex> guard(m_lock);
    calls.push_back(s);
  }
  std::mutex m_lock;
  std::map<int, std::string> devices;
  int next = 100;
};

class CdromTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = std::make_shared<FakeDrives>();
    KxSetVolumeDevice(fake);
    for (char letter = 'a'; letter <= 'z'; ++letter) KxSetDrive(letter, DRIVE_NO_ROOT_DIR, nullptr);
    KxSetDrive('c', DRIVE_FIXED, "/");
    KxSetDrive('d', DRIVE_CDROM, "/dev/fake-cd0");
    KxSetDrive('e', DRIVE_CDROM, "/dev/fake-cd1");
    KxSetDrive('f', DRIVE_REMOVABLE, "/dev/fake-usb");
    KxSetDrive('z', DRIVE_CDROM, "/dev/fake-cd-z");  // the drive scans stop at y
  }
  void TearDown() override {
    KxSetVolumeDevice(nullptr);
    KxResetDrives();
  }
  using Calls = std::vector<std::string>;
  std::shared_ptr<FakeDrives> fake;
};

}  // namespace

TEST_F(CdromTest, EjectDrivesTheDeviceThroughLockDismountUnlockAndEject) {
  kxtest::CaptureDiagnostics();
  EXPECT_EQ(CCDROMUtilities::EjectVolume('d'), 1);
  EXPECT_EQ(kxtest::GetCapturedDiagnostics(), "Media in Drive d has been ejected safely.\n");
  EXPECT_EQ(fake->calls, (Calls{"open /dev/fake-cd0 r", "lock /dev/fake-cd0", "dismount /dev/fake-cd0",
                                "allow /dev/fake-cd0", "eject /dev/fake-cd0", "close /dev/fake-cd0"}));
}

TEST_F(CdromTest, EjectOutcomesWhenAStepFails) {
  struct Case {
    const char* name;
    void (*setup)(FakeDrives&);
    int result;
    const char* printed;
  } cases[] = {
      {"dismount refused", [](FakeDrives& f) { f.failDismount = true; }, 0, ""},
      {"removal refused", [](FakeDrives& f) { f.failRemoval = true; }, 0, "Media in Drive d can be safely removed.\n"},
      {"eject refused", [](FakeDrives& f) { f.failEject = true; }, 0, "Media in Drive d can be safely removed.\n"},
      {"busy twice, then locked", [](FakeDrives& f) { f.lockFailures = 2; }, 1,
       "Media in Drive d has been ejected safely.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake = std::make_shared<FakeDrives>();
    KxSetVolumeDevice(fake);
    c.setup(*fake);
    kxtest::CaptureDiagnostics();
    EXPECT_EQ(CCDROMUtilities::EjectVolume('d'), c.result);
    EXPECT_EQ(kxtest::GetCapturedDiagnostics(), c.printed);
    EXPECT_EQ(fake->calls.back(), "close /dev/fake-cd0");  // the volume is always closed
  }
}

TEST_F(CdromTest, AVolumeInUseIsTriedTwentyTimesAndNothingIsEjected) {
  fake->lockFailures = 1000;
  kxtest::CaptureDiagnostics();
  EXPECT_EQ(CCDROMUtilities::EjectVolume('d'), 0);
  EXPECT_EQ(kxtest::GetCapturedDiagnostics(), "");
  int locks = 0;
  for (const auto& call : fake->calls) locks += call == "lock /dev/fake-cd0";
  EXPECT_EQ(locks, 20);
  EXPECT_EQ(fake->calls.back(), "close /dev/fake-cd0");
}

TEST_F(CdromTest, OnlyRemovableAndCdDrivesOpen) {
  kxtest::CaptureDiagnostics();
  EXPECT_EQ(CCDROMUtilities::OpenVolume('c'), INVALID_HANDLE_VALUE);  // a fixed disk
  EXPECT_EQ(CCDROMUtilities::EjectVolume('c'), 0);
  EXPECT_EQ(CCDROMUtilities::OpenVolume('q'), INVALID_HANDLE_VALUE);  // no drive
  EXPECT_EQ(kxtest::GetCapturedDiagnostics(),
            "Cannot eject.  Drive type is incorrect.\n"
            "Cannot eject.  Drive type is incorrect.\n"
            "Cannot eject.  Drive type is incorrect.\n");
  EXPECT_TRUE(fake->calls.empty());

  void* usb = CCDROMUtilities::OpenVolume('F');
  ASSERT_NE(usb, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CCDROMUtilities::CloseVolume(usb), 1);
  void* cd = CCDROMUtilities::OpenVolume('d');
  ASSERT_NE(cd, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CCDROMUtilities::CloseVolume(cd), 1);
  EXPECT_EQ(fake->calls, (Calls{"open /dev/fake-usb rw", "close /dev/fake-usb", "open /dev/fake-cd0 r",
                                "close /dev/fake-cd0"}));
}

TEST_F(CdromTest, AFailedOpenIsReportedWithTheSystemError) {
  fake->failOpen = true;
  kxtest::CaptureDiagnostics();
  EXPECT_EQ(CCDROMUtilities::OpenVolume('d'), INVALID_HANDLE_VALUE);
  EXPECT_EQ(CCDROMUtilities::EjectVolume('e'), 0);
  EXPECT_EQ(kxtest::GetCapturedDiagnostics(), "Error 2: CreateFile\nError 2: CreateFile\n");
}

TEST_F(CdromTest, LockAndUnlockTheDoor) {
  void* cd = CCDROMUtilities::OpenVolume('d');
  ASSERT_NE(cd, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CCDROMUtilities::LockCDROM(cd), 1);
  EXPECT_EQ(CCDROMUtilities::UnLockCDROM(cd), 1);  // allows removal and closes the volume
  EXPECT_EQ(fake->calls, (Calls{"open /dev/fake-cd0 r", "prevent /dev/fake-cd0", "allow /dev/fake-cd0",
                                "close /dev/fake-cd0"}));
  // The volume is closed: further requests fail.
  EXPECT_EQ(CCDROMUtilities::AutoEjectVolume(cd), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(CCDROMUtilities::UnLockCDROM(INVALID_HANDLE_VALUE), 0);

  fake->failRemoval = true;
  void* again = CCDROMUtilities::OpenVolume('d');
  EXPECT_EQ(CCDROMUtilities::UnLockCDROM(again), 0);  // stays open on failure
  EXPECT_EQ(CCDROMUtilities::CloseVolume(again), 1);
}

TEST_F(CdromTest, TraysOfEveryCdDriveFromAToY) {
  CCDROMUtilities::o_OpenAllCDROM();
  EXPECT_EQ(fake->calls, (Calls{"open /dev/fake-cd0 r", "eject /dev/fake-cd0", "close /dev/fake-cd0",
                                "open /dev/fake-cd1 r", "eject /dev/fake-cd1", "close /dev/fake-cd1"}));
  fake->calls.clear();
  CCDROMUtilities::o_CloseAllCDROM();
  EXPECT_EQ(fake->calls, (Calls{"open /dev/fake-cd0 r", "closetray /dev/fake-cd0", "close /dev/fake-cd0",
                                "open /dev/fake-cd1 r", "closetray /dev/fake-cd1", "close /dev/fake-cd1"}));
  fake->calls.clear();
  CCDROMUtilities::o_UnLockAllCDROM();
  EXPECT_EQ(fake->calls, (Calls{"open /dev/fake-cd0 r", "allow /dev/fake-cd0", "close /dev/fake-cd0",
                                "open /dev/fake-cd1 r", "allow /dev/fake-cd1", "close /dev/fake-cd1"}));
  // A drive whose door cannot be unlocked is closed all the same.
  fake->calls.clear();
  fake->failRemoval = true;
  CCDROMUtilities::o_UnLockAllCDROM();
  EXPECT_EQ(fake->calls.size(), 6u);
  EXPECT_EQ(fake->calls[2], "close /dev/fake-cd0");

  // One tray by its letter; a drive that is not a CD drive is left alone.
  fake->calls.clear();
  CCDROMUtilities::o_CDRomOpen(1, "e");
  CCDROMUtilities::o_CDRomOpen(1, "f");
  EXPECT_EQ(fake->calls, (Calls{"open /dev/fake-cd1 r", "eject /dev/fake-cd1", "close /dev/fake-cd1"}));
}

TEST_F(CdromTest, WithoutCdDrivesTheScansDoNothing) {
  KxSetDrive('d', DRIVE_NO_ROOT_DIR, nullptr);
  KxSetDrive('e', DRIVE_NO_ROOT_DIR, nullptr);
  CCDROMUtilities::o_OpenAllCDROM();
  CCDROMUtilities::o_CloseAllCDROM();
  CCDROMUtilities::o_UnLockAllCDROM();
  EXPECT_TRUE(fake->calls.empty());
}

TEST(Cdrom, ReportErrorPrintsTheLastSystemError) {
  SetLastError(21);
  kxtest::CaptureDiagnostics();
  CCDROMUtilities::ReportError("DeviceIoControl");
  EXPECT_EQ(kxtest::GetCapturedDiagnostics(), "Error 21: DeviceIoControl\n");
}
