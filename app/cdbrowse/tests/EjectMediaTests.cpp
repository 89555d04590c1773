// Ejecting a drive's medium, on a recording volume device.
#include <cdbrowse/EjectMedia.h>

#include <gtest/gtest.h>

#include <testsupport/Diagnostics.h>
#include <win32/volumes.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {
// Runs EjectMedia against a fake volume device that logs its calls as strings, so the tests can
// check both the order of device steps and the printed message. Each test installs the fake and
// its drive letters, captures the diagnostics around the call, then resets the drives and the
// device before comparing.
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
  // Unlock and CloseTray succeed without being logged, so the expected call lists can't show
  // whether they ran.
  int Unlock(int) override { return 0; }
  int Dismount(int) override { calls.push_back("dismount"); return 0; }
  int PreventRemoval(int, bool prevent) override { calls.push_back(prevent ? "prevent" : "allow"); return 0; }
  int Eject(int) override { calls.push_back("eject"); return 0; }
  int CloseTray(int) override { return 0; }
};
}  // namespace

TEST(EjectMedia, OnCdAndFixedDrives) {
  // The shared pointer keeps the fake alive after KxSetVolumeDevice(nullptr), so its log can still
  // be read.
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
  // The single open entry also proves that fixed drive R was turned down before its device was
  // opened.
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"open /dev/fake-cd r", "lock", "dismount", "allow", "eject", "close"}));
  EXPECT_EQ(console, "Media in Drive Q has been ejected safely.\nCannot eject.  Drive type is incorrect.\n");
}

// A volume that stays locked by another program is not ejected, and the eject says it failed.
TEST(EjectMedia, ReportsFailureWhenTheVolumeCannotBeLocked) {
  auto fake = std::make_shared<FakeDrive>();
  fake->lockFails = true;
  KxSetVolumeDevice(fake);
  KxSetDrive('Q', DRIVE_CDROM, "/dev/fake-cd");
  kxtest::DiagnosticCapture diagnostics;
  EXPECT_FALSE(EjectMedia('Q'));
  const std::string console = diagnostics.Take();
  KxResetDrives();
  KxSetVolumeDevice(nullptr);
  // The count is exact: a changed number of lock attempts in EjectMedia fails here.
  EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "lock"), 20) << "it retries before giving up";
  EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "eject"), 0);
  EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "dismount"), 0);
  // The device must be closed on the failure path too.
  EXPECT_EQ(fake->calls.back(), "close");
  EXPECT_EQ(console, "Cannot eject.  The volume of drive Q cannot be locked.\n");
}
