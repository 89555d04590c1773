// The media control interface, for the CD audio device only: opening a CD drive by its
// letter, opening or closing its tray, closing the device. Tray moves go through the
// volume device operations of <win32/volumes.h>.
#pragma once

#include <win32/types.h>

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

#define MCI_OPEN 0x0803
#define MCI_CLOSE 0x0804
#define MCI_SET 0x080D

#define MCI_NOTIFY 0x00000001L
#define MCI_WAIT 0x00000002L
#define MCI_OPEN_SHAREABLE 0x00000100L
#define MCI_OPEN_ELEMENT 0x00000200L
#define MCI_OPEN_TYPE_ID 0x00001000L
#define MCI_OPEN_TYPE 0x00002000L
#define MCI_SET_DOOR_OPEN 0x00000100L
#define MCI_SET_DOOR_CLOSED 0x00000200L

#define MCI_DEVTYPE_CD_AUDIO 516

#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_NULL_PARAMETER_BLOCK (MCIERR_BASE + 41)

struct MCI_OPEN_PARMSA {
  DWORD_PTR dwCallback;
  MCIDEVICEID wDeviceID;
  LPCSTR lpstrDeviceType;  // a type name ("cdaudio"), or a type number with MCI_OPEN_TYPE_ID
  LPCSTR lpstrElementName; // the drive: "d", "d:" or "d:\"
  LPCSTR lpstrAlias;
};
using MCI_OPEN_PARMS = MCI_OPEN_PARMSA;
struct MCI_SET_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwTimeFormat;
  DWORD dwAudio;
};
struct MCI_GENERIC_PARMS {
  DWORD_PTR dwCallback;
};

// 0 on success, else an MCIERR_ code. MCI_OPEN needs MCI_OPEN_TYPE with the CD audio
// type and opens the drive named by the element (the first CD drive without one);
// MCI_SET moves the tray with MCI_SET_DOOR_OPEN or MCI_SET_DOOR_CLOSED; MCI_CLOSE ends.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters);
#define mciSendCommand mciSendCommandA
