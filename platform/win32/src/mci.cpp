#include <win32/mci.h>
#include <win32/volumes.h>

#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>

namespace {

struct Devices {
  std::mutex lock;
  MCIDEVICEID next = 1;
  std::map<MCIDEVICEID, std::string> open;  // device id -> block device
};

Devices& devices() {
  static Devices* d = new Devices;
  return *d;
}

bool IsCdAudio(DWORD_PTR flags, LPCSTR type) {
  if (!(flags & MCI_OPEN_TYPE)) return false;
  if (flags & MCI_OPEN_TYPE_ID)
    return LOWORD(reinterpret_cast<uintptr_t>(type)) == MCI_DEVTYPE_CD_AUDIO;
  return type && strcasecmp(type, "cdaudio") == 0;
}

// The CD drive named by an element ("d", "d:", "d:\"), or the first CD drive.
bool FindDrive(LPCSTR element, std::string& device) {
  UINT type = 0;
  if (element && *element) {
    const std::string e(element);
    if (!std::isalpha(static_cast<unsigned char>(e[0])) || (e.size() > 1 && e[1] != ':') || e.size() > 3 ||
        (e.size() == 3 && e[2] != '\\' && e[2] != '/'))
      return false;
    return KxGetDrive(e[0], &type, &device) && type == DRIVE_CDROM;
  }
  for (char letter = 'a'; letter <= 'z'; ++letter)
    if (KxGetDrive(letter, &type, &device) && type == DRIVE_CDROM) return true;
  return false;
}

MCIERROR MoveTray(const std::string& device, bool open) {
  auto ops = KxGetVolumeDevice();
  int token = -1;
  if (ops->Open(device, false, token) != 0) return MCIERR_HARDWARE;
  const int err = open ? ops->Eject(token) : ops->CloseTray(token);
  ops->Close(token);
  return err == 0 ? 0 : MCIERR_HARDWARE;
}

}  // namespace

MCIERROR mciSendCommandA(MCIDEVICEID id, UINT message, DWORD_PTR flags, DWORD_PTR parameters) {
  Devices& d = devices();
  switch (message) {
    case MCI_OPEN: {
      auto* p = reinterpret_cast<MCI_OPEN_PARMSA*>(parameters);
      if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
      if (!IsCdAudio(flags, p->lpstrDeviceType)) return MCIERR_INVALID_DEVICE_NAME;
      std::string device;
      if (!FindDrive(flags & MCI_OPEN_ELEMENT ? p->lpstrElementName : nullptr, device))
        return MCIERR_INVALID_DEVICE_NAME;
      std::lock_guard<std::mutex> guard(d.lock);
      p->wDeviceID = d.next++;
      d.open[p->wDeviceID] = device;
      return 0;
    }
    case MCI_SET: {
      std::string device;
      {
        std::lock_guard<std::mutex> guard(d.lock);
        auto it = d.open.find(id);
        if (it == d.open.end()) return MCIERR_INVALID_DEVICE_ID;
        device = it->second;
      }
      if (flags & MCI_SET_DOOR_OPEN) return MoveTray(device, true);
      if (flags & MCI_SET_DOOR_CLOSED) return MoveTray(device, false);
      return MCIERR_UNSUPPORTED_FUNCTION;
    }
    case MCI_CLOSE: {
      std::lock_guard<std::mutex> guard(d.lock);
      return d.open.erase(id) ? 0 : MCIERR_INVALID_DEVICE_ID;
    }
    default: return MCIERR_UNSUPPORTED_FUNCTION;
  }
}
