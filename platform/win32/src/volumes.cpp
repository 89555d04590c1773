/*
 * Maps drive letters to Linux devices and carries out volume control requests on them.
 * KxOpenVolumeA finds a letter's device in the drive table, opens it through the current
 * KxVolumeDevice and wraps the token in a handle; DeviceIoControl looks that handle up and turns
 * control codes into calls on the same device object. The table and the current device object
 * share one State under one lock. Device methods return 0 or an errno value, which becomes the
 * last error on the way out.
 */
#include <win32/errors.h>
#include <win32/handles.h>
#include <win32/volumes.h>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

// The kernel's devices: block devices opened without waiting for a medium, CD-ROM
// ioctls for the door and the tray, unmounting for exclusive use.
class KernelVolumeDevice : public KxVolumeDevice {
 public:
  int Open(const std::string& device, bool write, int& token) override {
    const int fd = ::open(device.c_str(), (write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    std::lock_guard<std::mutex> guard(m_lock);
    // The token is the file descriptor itself, so the ioctl methods use it without consulting the
    // map.
    token = fd;
    // An exclusive descriptor of -1 means the volume is not locked.
    m_open[fd] = Entry{device, -1};
    return 0;
  }
  // Also closes the exclusive descriptor, so a lock ends with its handle even if Unlock was not
  // called. An unknown token is ignored.
  void Close(int token) override {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_open.find(token);
    if (it == m_open.end()) return;
    if (it->second.exclusive >= 0) ::close(it->second.exclusive);
    ::close(token);
    m_open.erase(it);
  }
  // Takes exclusive use in two steps, unmounting and then an exclusive open. The mutex is released
  // meanwhile, so slow device work does not hold up other volumes. Locking a token twice succeeds
  // and opens nothing new.
  int Lock(int token) override {
    std::string device;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      auto it = m_open.find(token);
      if (it == m_open.end()) return EBADF;
      if (it->second.exclusive >= 0) return 0;
      device = it->second.device;
    }
    if (int err = UnmountAll(token)) return err;
    // On a block device O_EXCL without O_CREAT fails with EBUSY while the system uses it, for
    // example while it is mounted, which is why unmounting comes first. Keeping this descriptor
    // open is the lock.
    const int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_EXCL | O_CLOEXEC);
    if (fd < 0) return errno;
    std::lock_guard<std::mutex> guard(m_lock);
    m_open[token].exclusive = fd;
    return 0;
  }
  int Unlock(int token) override {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_open.find(token);
    if (it == m_open.end()) return EBADF;
    if (it->second.exclusive < 0) return ENOLCK;
    ::close(it->second.exclusive);
    it->second.exclusive = -1;
    return 0;
  }
  int Dismount(int token) override { return UnmountAll(token); }
  int PreventRemoval(int token, bool prevent) override {
    return ::ioctl(token, CDROM_LOCKDOOR, prevent ? 1 : 0) == 0 ? 0 : errno;
  }
  int Eject(int token) override { return ::ioctl(token, CDROMEJECT, 0) == 0 ? 0 : errno; }
  int CloseTray(int token) override { return ::ioctl(token, CDROMCLOSETRAY, 0) == 0 ? 0 : errno; }

 private:
  struct Entry {
    std::string device;
    int exclusive;
  };

  // Unmounts, innermost first, every file system mounted from the device of the token.
  static int UnmountAll(int token) {
    struct stat st {};
    if (::fstat(token, &st) != 0) return errno;
    if (!S_ISBLK(st.st_mode)) return 0;  // nothing can be mounted from it
    std::vector<std::string> mounts;
    std::ifstream info("/proc/self/mountinfo");
    std::string line;
    while (std::getline(info, line)) {
      std::istringstream fields(line);
      std::string id, parent, majorMinor, root, mountPoint;
      // The third field is the device number, such as "11:0", and the fifth the mount point; the
      // rest of the line is not needed.
      fields >> id >> parent >> majorMinor >> root >> mountPoint;
      unsigned major = 0, minor = 0;
      if (std::sscanf(majorMinor.c_str(), "%u:%u", &major, &minor) != 2) continue;
      // Matching by number finds the mounts whatever path the device was opened under.
      if (major != ::major(st.st_rdev) || minor != ::minor(st.st_rdev)) continue;
      mounts.push_back(Unescape(mountPoint));
    }
    // Going backwards removes later mounts before the ones they may sit on, which would otherwise
    // be busy. EINVAL, given when the path is not a mount point, is passed over; another error
    // stops the loop with the earlier mounts already gone.
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
      if (::umount2(it->c_str(), 0) != 0 && errno != EINVAL) return errno;
    return 0;
  }
  // Mount points escape blanks and backslashes as \ooo.
  static std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
        // "\040" is octal 40, that is 32, a blank. The index skips the three digits and the loop
        // steps past the backslash.
        out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 3), nullptr, 8)));
        i += 3;
      } else {
        out.push_back(s[i]);
      }
    }
    return out;
  }

  std::mutex m_lock;
  std::map<int, Entry> m_open;
};

struct Drive {
  UINT type;
  std::string device;
};

struct State {
  std::mutex lock;
  std::shared_ptr<KxVolumeDevice> device;
  std::map<char, Drive> drives;
};

// A file that is missing or holds no number counts as false.
bool ReadFlag(const std::filesystem::path& file) {
  std::ifstream in(file);
  int value = 0;
  return (in >> value) && value != 0;
}

// C: is the root file system; CD drives from D: on, then removable disks.
std::map<char, Drive> SystemDrives() {
  namespace fs = std::filesystem;
  std::map<char, Drive> drives;
  drives['c'] = Drive{DRIVE_FIXED, "/"};
  std::vector<std::string> cds, removable;
  std::error_code ec;
  // With the error code a missing /sys/block gives an empty range instead of an exception, leaving
  // C: alone.
  for (const auto& entry : fs::directory_iterator("/sys/block", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("sr", 0) == 0)
      cds.push_back(name);
    else if (name.rfind("loop", 0) != 0 && name.rfind("ram", 0) != 0 && name.rfind("zram", 0) != 0 &&
             ReadFlag(entry.path() / "removable"))
      removable.push_back(name);
  }
  // Shorter names go first, so "sr2" comes before "sr10", which plain string order would reverse.
  auto byNumber = [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  };
  std::sort(cds.begin(), cds.end(), byNumber);
  std::sort(removable.begin(), removable.end(), byNumber);
  char letter = 'd';
  for (const auto& name : cds) {
    // D to Z give 23 letters; devices beyond that get none, and removable disks lose out first
    // because CD drives are served before them.
    if (letter > 'z') break;
    drives[letter++] = Drive{DRIVE_CDROM, "/dev/" + name};
  }
  for (const auto& name : removable) {
    if (letter > 'z') break;
    drives[letter++] = Drive{DRIVE_REMOVABLE, "/dev/" + name};
  }
  return drives;
}

State& state() {
  // The first caller runs this once, even with several threads, and pays for the device scan.
  static State* s = [] {
    auto* st = new State;  // lives until exit: handles may close from static destructors
    st->device = std::make_shared<KernelVolumeDevice>();
    st->drives = SystemDrives();
    return st;
  }();
  return *s;
}

// The letter of "d:", "d:\", "d:/" (a root) or "\\.\d:" (a device name); 0 otherwise.
char LetterOfRoot(LPCSTR root) {
  if (!root) return 0;
  const std::string s(root);
  if (s.size() < 2 || s.size() > 3 || !std::isalpha(static_cast<unsigned char>(s[0])) || s[1] != ':') return 0;
  if (s.size() == 3 && s[2] != '\\' && s[2] != '/') return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
}

char LetterOfDevice(LPCSTR name) {
  if (!name) return 0;
  const std::string s(name);
  // Exactly six characters are accepted, so a trailing slash that LetterOfRoot would allow is
  // refused here.
  if (s.size() != 6 || s.compare(0, 4, "\\\\.\\") != 0) return 0;
  return LetterOfRoot(s.c_str() + 4);
}

// Ties an open token to the object that issued it. The shared pointer keeps that object alive
// until Close, even after KxSetVolumeDevice has installed another.
class VolumeObject : public KxKernelObject {
 public:
  VolumeObject(std::shared_ptr<KxVolumeDevice> device, int token) : m_device(std::move(device)), m_token(token) {}
  ~VolumeObject() override { m_device->Close(m_token); }
  KxVolumeDevice& Device() { return *m_device; }
  int Token() const { return m_token; }

 private:
  std::shared_ptr<KxVolumeDevice> m_device;
  int m_token;
};

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

BOOL Result(int err) {
  if (err == 0) return TRUE;
  // ENOTTY is how a driver says it does not know the ioctl, as when a plain disk is asked to close
  // a tray.
  return Fail(err == ENOTTY ? static_cast<DWORD>(ERROR_NOT_SUPPORTED) : Win32ErrorFromErrno(err));
}

}  // namespace

UINT GetDriveTypeA(LPCSTR root) {
  const char letter = LetterOfRoot(root);
  // KxGetDrive leaves the type untouched for an unknown letter, so this default is what the caller
  // then gets.
  UINT type = DRIVE_NO_ROOT_DIR;
  if (letter) KxGetDrive(letter, &type, nullptr);
  return type;
}

HANDLE KxOpenVolumeA(LPCSTR deviceName, DWORD access) {
  const char letter = LetterOfDevice(deviceName);
  UINT type = DRIVE_NO_ROOT_DIR;
  std::string device;
  // Fixed drives are refused like unknown letters; the device entry of C: is the directory "/",
  // not a block device.
  if (!letter || !KxGetDrive(letter, &type, &device) || (type != DRIVE_CDROM && type != DRIVE_REMOVABLE)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::shared_ptr<KxVolumeDevice> ops = KxGetVolumeDevice();
  int token = -1;
  if (int err = ops->Open(device, (access & GENERIC_WRITE) != 0, token)) {
    // An empty drive is reported as not ready rather than as a general failure.
    SetLastError(err == ENOMEDIUM ? static_cast<DWORD>(ERROR_NOT_READY) : Win32ErrorFromErrno(err));
    return INVALID_HANDLE_VALUE;
  }
  return KxRegisterHandle(std::make_shared<VolumeObject>(std::move(ops), token));
}

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, [[maybe_unused]] LPVOID out, [[maybe_unused]] DWORD outSize,
                     LPDWORD returned, LPOVERLAPPED overlapped) {
  // None of the supported codes returns data, so the count stays 0 and the output buffer is left
  // alone.
  if (returned) *returned = 0;
  auto volume = KxLookupHandleAs<VolumeObject>(device);
  if (!volume) return Fail(ERROR_INVALID_HANDLE);
  if (overlapped) return Fail(ERROR_NOT_SUPPORTED);
  KxVolumeDevice& ops = volume->Device();
  switch (code) {
    case FSCTL_LOCK_VOLUME: return Result(ops.Lock(volume->Token()));
    case FSCTL_UNLOCK_VOLUME: return Result(ops.Unlock(volume->Token()));
    case FSCTL_DISMOUNT_VOLUME: return Result(ops.Dismount(volume->Token()));
    case IOCTL_STORAGE_MEDIA_REMOVAL:
      if (!in || inSize < sizeof(PREVENT_MEDIA_REMOVAL)) return Fail(ERROR_INVALID_PARAMETER);
      return Result(ops.PreventRemoval(volume->Token(), static_cast<PREVENT_MEDIA_REMOVAL*>(in)->PreventMediaRemoval != 0));
    case IOCTL_STORAGE_EJECT_MEDIA: return Result(ops.Eject(volume->Token()));
    case IOCTL_STORAGE_LOAD_MEDIA: return Result(ops.CloseTray(volume->Token()));
    default: return Fail(ERROR_INVALID_FUNCTION);
  }
}

void KxSetVolumeDevice(std::shared_ptr<KxVolumeDevice> device) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  // A null pointer brings the kernel's devices back. Volumes already open keep the object they
  // were opened with.
  s.device = device ? std::move(device) : std::make_shared<KernelVolumeDevice>();
}

std::shared_ptr<KxVolumeDevice> KxGetVolumeDevice() {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.device;
}

// Adds or replaces a letter, or removes it when the type is DRIVE_NO_ROOT_DIR. Letters are stored
// in lower case, as KxGetDrive looks them up.
void KxSetDrive(char letter, UINT type, const char* device) {
  if (!std::isalpha(static_cast<unsigned char>(letter))) return;
  letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (type == DRIVE_NO_ROOT_DIR)
    s.drives.erase(letter);
  else
    s.drives[letter] = Drive{type, device ? device : ""};
}

void KxResetDrives() {
  // The scan runs before the lock is taken, so readers of the table do not wait for it. Entries
  // made with KxSetDrive are lost.
  auto drives = SystemDrives();
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.drives = std::move(drives);
}

// Copies the entry out under the lock, so callers keep no reference into a table that may change.
// On failure both outputs stay as they were.
bool KxGetDrive(char letter, UINT* type, std::string* device) {
  letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.drives.find(letter);
  if (it == s.drives.end()) return false;
  if (type) *type = it->second.type;
  if (device) *device = it->second.device;
  return true;
}
