// Drive letters, volume handles and volume device control over Linux block devices.
// Each drive letter maps to a device: by default C: is the fixed root file system, the
// CD drives (/dev/sr0, /dev/sr1, ...) take the letters from D: on, then the removable
// disks. Device requests go through a replaceable set of device operations, so that a
// program (or a test) can drive another device than the kernel's.
#pragma once

#include <win32/files.h>
#include <win32/types.h>

#include <memory>
#include <string>

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

#ifndef ERROR_INVALID_FUNCTION
#define ERROR_INVALID_FUNCTION 1L
#endif

// Volume device control requests.
#define FSCTL_LOCK_VOLUME 0x00090018
#define FSCTL_UNLOCK_VOLUME 0x0009001C
#define FSCTL_DISMOUNT_VOLUME 0x00090020
#define IOCTL_STORAGE_MEDIA_REMOVAL 0x002D4804
#define IOCTL_STORAGE_EJECT_MEDIA 0x002D4808
#define IOCTL_STORAGE_LOAD_MEDIA 0x002D480C

struct PREVENT_MEDIA_REMOVAL {
  BOOLEAN PreventMediaRemoval;
};

// The type of the drive of a root ("d:\", "d:" or "d:/", any letter case).
// DRIVE_NO_ROOT_DIR for a letter without a drive or a text that is not a drive root.
UINT GetDriveTypeA(LPCSTR root);
#define GetDriveType GetDriveTypeA

// Opens the volume of a drive given in its device form "\\.\d:" (GENERIC_READ and/or
// GENERIC_WRITE); INVALID_HANDLE_VALUE with the last error set when it cannot. The
// handle is closed with CloseHandle, which also ends a lock taken through it.
HANDLE KxOpenVolumeA(LPCSTR deviceName, DWORD access);

// Carries out a volume request on a handle of KxOpenVolumeA:
// - FSCTL_LOCK_VOLUME: exclusive use of the device; its file systems are unmounted,
//   which is refused while files on them are open, and the device is held open
//   exclusively until the handle closes (or FSCTL_UNLOCK_VOLUME);
// - FSCTL_DISMOUNT_VOLUME: unmounts every file system of the device (none left: success);
// - IOCTL_STORAGE_MEDIA_REMOVAL: locks or unlocks the drive's door (input: one
//   PREVENT_MEDIA_REMOVAL byte);
// - IOCTL_STORAGE_EJECT_MEDIA / IOCTL_STORAGE_LOAD_MEDIA: opens or closes the tray.
// FALSE with the last error set on failure; overlapped operation is not supported.
BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, LPOVERLAPPED overlapped);

// The device operations behind volume handles. Each returns 0 or an errno value.
class KxVolumeDevice {
 public:
  virtual ~KxVolumeDevice() = default;
  // Opens the device (read only, or read and write) and answers a token for it.
  virtual int Open(const std::string& device, bool write, int& token) = 0;
  virtual void Close(int token) = 0;
  virtual int Lock(int token) = 0;
  virtual int Unlock(int token) = 0;
  virtual int Dismount(int token) = 0;
  virtual int PreventRemoval(int token, bool prevent) = 0;
  virtual int Eject(int token) = 0;
  virtual int CloseTray(int token) = 0;
};

// Replaces the device operations of the volumes opened from now on; null restores the
// kernel's. Answers the operations in force.
void KxSetVolumeDevice(std::shared_ptr<KxVolumeDevice> device);
std::shared_ptr<KxVolumeDevice> KxGetVolumeDevice();

// The drive map. KxSetDrive maps a letter to a device of the given type
// (DRIVE_NO_ROOT_DIR removes the letter); KxResetDrives returns to the system's map.
void KxSetDrive(char letter, UINT type, const char* device);
void KxResetDrives();
// The device of a drive letter and its type; false when the letter has no drive.
bool KxGetDrive(char letter, UINT* type, std::string* device);
