// Operations on removable and CD drives by drive letter: opening a drive's volume,
// locking and dismounting it, preventing or allowing media removal, ejecting the medium,
// and opening, closing or unlocking the trays of every CD drive. Problems are printed on
// standard output.
#pragma once

namespace VARN_Utils {

class CCDROMUtilities {
 public:
  CCDROMUtilities() = default;
  CCDROMUtilities(const CCDROMUtilities&) = default;
  CCDROMUtilities& operator=(const CCDROMUtilities&) = default;
  virtual ~CCDROMUtilities() = default;

  // Prints "Error <last system error>: <text>".
  static void ReportError(const char* text);
  // The volume of a removable drive (read and write) or CD drive (read only); the
  // invalid handle for any other drive or when it cannot be opened.
  static void* OpenVolume(char letter);
  // Up to 20 tries, 500 ms apart; non-zero on success.
  static int LockVolume(void* volume);
  static int LockCDROM(void* volume);  // prevents media removal
  static int DismountVolume(void* volume);
  static int PreventRemovalOfVolume(void* volume, int prevent);
  static int AutoEjectVolume(void* volume);
  static int CloseVolume(void* volume);
  // Locks, dismounts, allows removal and ejects; non-zero only when the medium came out.
  static int EjectVolume(char letter);
  // Allows media removal; on success closes the volume and answers the close's result.
  static int UnLockCDROM(void* volume);
  // Opens (open non-zero) or closes the tray of the CD drive named by device ("d").
  static void o_CDRomOpen(int open, const char* device);
  static void o_OpenAllCDROM();
  static void o_CloseAllCDROM();
  static void o_UnLockAllCDROM();
};

}  // namespace VARN_Utils
