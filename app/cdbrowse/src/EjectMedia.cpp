// Ejecting the medium of a CD or removable drive through the platform's volume calls.
#include <cdbrowse/EjectMedia.h>

#include <win32/diagnostics.h>
#include <win32/errors.h>
#include <win32/handles.h>
#include <win32/sleep.h>
#include <win32/volumes.h>

#include <cstdio>

bool EjectMedia(char letter) {
  char root[8];
  std::snprintf(root, sizeof root, "%c:\\", letter);
  UINT type = GetDriveTypeA(root);
  DWORD access;
  if (type == DRIVE_REMOVABLE) access = GENERIC_READ | GENERIC_WRITE;
  else if (type == DRIVE_CDROM) access = GENERIC_READ;
  else {
    KxDiagnosticAt(KxLevel::Warning, "Cannot eject.  Drive type is incorrect.\n");
    return false;
  }
  char device[16];
  std::snprintf(device, sizeof device, "\\\\.\\%c:", letter);
  HANDLE volume = KxOpenVolumeA(device, access);
  if (volume == INVALID_HANDLE_VALUE) {
    KxDiagnosticAt(KxLevel::Error, "Error %d: %s\n", static_cast<int>(GetLastError()), "CreateFile");
    return false;
  }
  DWORD returned = 0;
  bool locked = false;
  for (int attempt = 0; attempt < 20 && !locked; ++attempt) {
    locked = DeviceIoControl(volume, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr);
    if (!locked && attempt < 19) Sleep(500);
  }
  if (!locked) {
    // Another program holds the volume: nothing is ejected, and the caller is told so.
    KxDiagnosticAt(KxLevel::Warning, "Cannot eject.  The volume of drive %c cannot be locked.\n", letter);
    CloseHandle(volume);
    return false;
  }
  bool removable = false, ejected = false;
  if (DeviceIoControl(volume, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr)) {
    removable = true;
    PREVENT_MEDIA_REMOVAL allow{FALSE};
    ejected = DeviceIoControl(volume, IOCTL_STORAGE_MEDIA_REMOVAL, &allow, sizeof allow, nullptr, 0, &returned, nullptr) &&
              DeviceIoControl(volume, IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0, nullptr, 0, &returned, nullptr);
  }
  if (!CloseHandle(volume)) return false;
  if (ejected) KxDiagnostic("Media in Drive %c has been ejected safely.\n", letter);
  else if (removable) KxDiagnostic("Media in Drive %c can be safely removed.\n", letter);
  return true;
}
