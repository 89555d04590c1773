/*
 * Ejects, locks and unlocks drives through control requests on a volume handle, and moves CD drive
 * doors through MCI commands. OpenVolume yields the handle that the volume methods work on, and
 * the caller owns it until CloseVolume. EjectVolume runs the whole sequence from open to close for
 * one letter, while the methods for all drives scan the letters and act on those reported as CD
 * drives.
 */
#include <corekit/CCDROMUtilities.h>

#include <win32/diagnostics.h>

#include <win32/errors.h>
#include <win32/handles.h>
#include <win32/mci.h>
#include <win32/sleep.h>
#include <win32/volumes.h>

#include <cstdio>

namespace VARN_Utils {
namespace {

// Twenty tries have 19 waits of 500 ms between them, so a volume in use can hold the caller for
// about 9.5 seconds before LockVolume gives up.
constexpr int kLockTries = 20;
constexpr DWORD kLockRetryMs = 500;

BOOL Request(void* volume, DWORD code, void* in = nullptr, DWORD inSize = 0) {
  DWORD returned = 0;
  return DeviceIoControl(volume, code, in, inSize, nullptr, 0, &returned, nullptr);
}

bool IsCdDrive(char letter) {
  char root[4] = {letter, ':', '\\', '\0'};
  return GetDriveTypeA(root) == DRIVE_CDROM;
}

}  // namespace

void CCDROMUtilities::ReportError(const char* text) {
  // The error code is per thread and a later system call may overwrite it, so this must run
  // straight after the failed call.
  KxDiagnosticAt(KxLevel::Error, "Error %d: %s\n", static_cast<int>(GetLastError()), text ? text : "");
}

void* CCDROMUtilities::OpenVolume(char letter) {
  char root[4] = {letter, ':', '\\', '\0'};
  DWORD access = 0;
  switch (GetDriveTypeA(root)) {
    case DRIVE_REMOVABLE: access = GENERIC_READ | GENERIC_WRITE; break;
    case DRIVE_CDROM: access = GENERIC_READ; break;
    default:
      KxDiagnosticAt(KxLevel::Warning, "Cannot eject.  Drive type is incorrect.\n");
      return INVALID_HANDLE_VALUE;
  }
  char device[8];
  std::snprintf(device, sizeof device, "\\\\.\\%c:", letter);
  HANDLE volume = KxOpenVolumeA(device, access);
  if (volume == INVALID_HANDLE_VALUE) ReportError("CreateFile");
  return volume;
}

int CCDROMUtilities::LockVolume(void* volume) {
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    if (Request(volume, FSCTL_LOCK_VOLUME)) return 1;
    if (attempt + 1 < kLockTries) Sleep(kLockRetryMs);
  }
  return 0;
}

int CCDROMUtilities::LockCDROM(void* volume) { return PreventRemovalOfVolume(volume, 1); }

int CCDROMUtilities::DismountVolume(void* volume) { return Request(volume, FSCTL_DISMOUNT_VOLUME) ? 1 : 0; }

int CCDROMUtilities::PreventRemovalOfVolume(void* volume, int prevent) {
  PREVENT_MEDIA_REMOVAL removal{static_cast<BOOLEAN>(prevent ? 1 : 0)};
  return Request(volume, IOCTL_STORAGE_MEDIA_REMOVAL, &removal, sizeof removal) ? 1 : 0;
}

int CCDROMUtilities::AutoEjectVolume(void* volume) { return Request(volume, IOCTL_STORAGE_EJECT_MEDIA) ? 1 : 0; }

int CCDROMUtilities::CloseVolume(void* volume) { return CloseHandle(volume) ? 1 : 0; }

int CCDROMUtilities::EjectVolume(char letter) {
  void* volume = OpenVolume(letter);
  if (volume == INVALID_HANDLE_VALUE) return 0;
  bool safeToRemove = false, ejected = false;
  // The order matters: the lock keeps other users off the volume before it is dismounted, and the
  // eject request comes last. A failed lock or dismount leaves both flags false, so no message is
  // written.
  if (LockVolume(volume) && DismountVolume(volume)) {
    safeToRemove = true;
    ejected = PreventRemovalOfVolume(volume, 0) && AutoEjectVolume(volume);
  }
  // Closing the handle also releases the volume lock. If closing fails, the result is 0 even when
  // the medium came out.
  if (!CloseVolume(volume)) return 0;
  if (ejected)
    KxDiagnostic("Media in Drive %c has been ejected safely.\n", letter);
  else if (safeToRemove)
    KxDiagnostic("Media in Drive %c can be safely removed.\n", letter);
  // Success means the medium came out; a drive that stayed locked or closed fails.
  return ejected ? 1 : 0;
}

int CCDROMUtilities::UnLockCDROM(void* volume) {
  // On failure here the handle stays open and still belongs to the caller.
  if (!PreventRemovalOfVolume(volume, 0)) return 0;
  return CloseVolume(volume);
}

void CCDROMUtilities::o_CDRomOpen(int open, const char* device) {
  MCI_OPEN_PARMSA parameters{};
  // With MCI_OPEN_TYPE_ID this field carries a numeric device type instead of a string pointer,
  // hence the casts.
  parameters.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MCI_DEVTYPE_CD_AUDIO));
  parameters.lpstrElementName = device;
  if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_ELEMENT,
                      reinterpret_cast<DWORD_PTR>(&parameters)) != 0)
    return;
  mciSendCommandA(parameters.wDeviceID, MCI_SET, open ? MCI_SET_DOOR_OPEN : MCI_SET_DOOR_CLOSED, 0);
  // Runs whatever the door command returned, so the device opened above is not left open.
  mciSendCommandA(parameters.wDeviceID, MCI_CLOSE, MCI_WAIT, 0);
}

void CCDROMUtilities::o_OpenAllCDROM() {
  for (char letter = 'a'; letter <= 'y'; ++letter) {
    if (!IsCdDrive(letter)) continue;
    const char device[2] = {letter, '\0'};
    o_CDRomOpen(1, device);
  }
}

void CCDROMUtilities::o_CloseAllCDROM() {
  for (char letter = 'a'; letter <= 'y'; ++letter) {
    if (!IsCdDrive(letter)) continue;
    const char device[2] = {letter, '\0'};
    o_CDRomOpen(0, device);
  }
}

void CCDROMUtilities::o_UnLockAllCDROM() {
  for (char letter = 'a'; letter <= 'y'; ++letter) {
    if (!IsCdDrive(letter)) continue;
    void* volume = OpenVolume(letter);
    // A volume that could not be unlocked is still open: close it rather than leak it.
    if (volume != INVALID_HANDLE_VALUE && !UnLockCDROM(volume)) CloseVolume(volume);
  }
}

}  // namespace VARN_Utils
