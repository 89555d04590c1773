#include <win32/codepage.h>
#include <win32/errors.h>
#include <win32/diagnostics.h>
#include <win32/registry.h>
#include <win32/systime.h>

#include <dirent.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace {

// The machine hive's folder, writable by administrators only.
constexpr const char* kMachineRegistryFolder = "/etc/koltoxu/registry";

// A hive file: "KXREG 2 <generation>", the keys and values, then "#END <checksum>" over
// every byte before that line, so that a file cut short or damaged is seen as such.
// Files of the first format ("KXREG 1", no end line) are still read.
constexpr const char* kHeaderV1 = "KXREG 1";
constexpr const char* kHeaderV2 = "KXREG 2 ";
constexpr const char* kEndLine = "#END ";
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;

struct Value {
  std::string name;  // as first written
  DWORD type = REG_NONE;
  std::string data;
};

struct Key {
  std::string name;
  std::map<std::string, std::unique_ptr<Key>> subkeys;  // by folded name
  std::map<std::string, Value> values;                  // by folded name
};

// One hive file and the tree last read from it.
struct Hive {
  const char* fileName;
  mode_t fileMode;           // the machine hive is readable by every user
  std::string folder{};      // the folder the state below belongs to
  Key root{};
  bool known = false;        // root holds what text says
  std::string text{};        // the file's bytes when last read (empty: no file)
  uint64_t generation = 0;   // counts the saves of the file
  bool corrupt = false;      // damaged, and neither repaired nor replaced by its previous generation
  bool swept = false;        // stale temporary copies removed by this process
};

struct Handle {
  int hive;
  std::vector<std::string> path;  // names as opened
  REGSAM access;
};

struct State {
  std::mutex mutex;
  Hive hives[2] = {{"HKEY_LOCAL_MACHINE.reg", 0644}, {"HKEY_CURRENT_USER.reg", 0600}};
  std::unordered_map<uintptr_t, Handle> handles;
  uintptr_t next = 0x100;
};
State& state() {
  static State* s = new State;  // lives to the end of the process
  return *s;
}

int RootIndex(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return 0;
  if (key == HKEY_CURRENT_USER) return 1;
  return -1;
}
bool IsPredefined(HKEY key) { return (reinterpret_cast<uintptr_t>(key) & 0xFFFFFFF0UL) == 0x80000000UL; }

// --- encoding of the hive file -------------------------------------------------------

std::string Encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (c <= 0x20 || c >= 0x7F || c == '%' || c == '=' || c == '[' || c == ']' || c == '\\') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Decode(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size()) return false;
    int h = HexDigit(s[i + 1]), l = HexDigit(s[i + 2]);
    if (h < 0 || l < 0) return false;
    out += static_cast<char>(h * 16 + l);
    i += 2;
  }
  return true;
}

bool DecodeHex(const std::string& s, std::string& out) {
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int h = HexDigit(s[i]), l = HexDigit(s[i + 1]);
    if (h < 0 || l < 0) return false;
    out += static_cast<char>(h * 16 + l);
  }
  return true;
}

void Write(const Key& key, const std::string& path, std::string& out) {
  static const char* hex = "0123456789ABCDEF";
  out += "[" + path + "]\n";
  for (const auto& [folded, v] : key.values) {
    out += Encode(v.name) + "=" + std::to_string(v.type) + ":";
    for (unsigned char c : v.data) {
      out += hex[c >> 4];
      out += hex[c & 15];
    }
    out += "\n";
  }
  for (const auto& [folded, sub] : key.subkeys)
    Write(*sub, path.empty() ? Encode(sub->name) : path + "\\" + Encode(sub->name), out);
}

Key* Child(Key& key, const std::string& name, bool create) {
  const std::string folded = KxFoldLatin9(name);
  auto it = key.subkeys.find(folded);
  if (it != key.subkeys.end()) return it->second.get();
  if (!create) return nullptr;
  auto k = std::make_unique<Key>();
  k->name = name;
  Key* raw = k.get();
  key.subkeys.emplace(folded, std::move(k));
  return raw;
}

uint64_t Checksum(std::string_view bytes) {
  uint64_t h = 14695981039346656037ULL;  // FNV-1a
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string Hex16(uint64_t v) {
  static const char* hex = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = hex[v & 15];
  return out;
}

// The body of a hive file when its header and end line check, else why not.
bool CheckFile(const std::string& text, std::string& body, uint64_t& generation, std::string& why) {
  generation = 0;
  const size_t v1 = std::strlen(kHeaderV1), v2 = std::strlen(kHeaderV2), endSize = std::strlen(kEndLine);
  if (text.compare(0, v1, kHeaderV1) == 0 && (text.size() == v1 || text[v1] == '\n')) {
    body = text;  // the first format has no end line
    return true;
  }
  if (text.compare(0, v2, kHeaderV2) != 0) {
    why = "no header";
    return false;
  }
  const size_t headerEnd = text.find('\n');
  if (headerEnd == std::string::npos) {
    why = "no end line";
    return false;
  }
  const std::string number = text.substr(v2, headerEnd - v2);
  char* end = nullptr;
  generation = std::strtoull(number.c_str(), &end, 10);
  if (number.empty() || *end != '\0') {
    why = "a broken header";
    return false;
  }
  if (text.back() != '\n' || text.size() < headerEnd + 2) {
    why = "no end line";
    return false;
  }
  const size_t endLine = text.rfind('\n', text.size() - 2) + 1;
  if (endLine <= headerEnd || text.compare(endLine, endSize, kEndLine) != 0) {
    why = "no end line";
    return false;
  }
  const std::string sum = text.substr(endLine + endSize, text.size() - 1 - endLine - endSize);
  if (sum != Hex16(Checksum(std::string_view(text).substr(0, endLine)))) {
    why = "a wrong checksum";
    return false;
  }
  body = text.substr(headerEnd + 1, endLine - headerEnd - 1);
  return true;
}

// The keys and values of a checked body.
bool Parse(const std::string& body, Key& root) {
  std::istringstream in(body);
  std::string line;
  if (body.compare(0, std::strlen(kHeaderV1), kHeaderV1) == 0) std::getline(in, line);
  Key* current = nullptr;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']') return false;
      current = &root;
      std::string body = line.substr(1, line.size() - 2);
      size_t start = 0;
      while (!body.empty() && start <= body.size()) {
        size_t end = body.find('\\', start);
        if (end == std::string::npos) end = body.size();
        std::string name;
        if (!Decode(body.substr(start, end - start), name) || name.empty()) return false;
        current = Child(*current, name, true);
        start = end + 1;
      }
      continue;
    }
    if (current == nullptr) return false;
    size_t eq = line.find('='), colon = line.find(':', eq == std::string::npos ? 0 : eq);
    if (eq == std::string::npos || colon == std::string::npos) return false;
    Value v;
    char* end = nullptr;
    std::string typeText = line.substr(eq + 1, colon - eq - 1);
    unsigned long type = std::strtoul(typeText.c_str(), &end, 10);
    if (typeText.empty() || *end != '\0' || type > 0xFFFFFFFFUL) return false;
    v.type = static_cast<DWORD>(type);
    if (!Decode(line.substr(0, eq), v.name) || !DecodeHex(line.substr(colon + 1), v.data)) return false;
    current->values[KxFoldLatin9(v.name)] = std::move(v);
  }
  return true;
}

// --- the folder, its lock and the hive files -----------------------------------------

bool CreateFolders(const std::string& folder, mode_t mode) {
  for (size_t p = 1; p <= folder.size(); ++p) {
    if (p < folder.size() && folder[p] != '/') continue;
    if (::mkdir(folder.substr(0, p).c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// The bytes of a file; false when it does not exist or cannot be read (exists says which).
bool ReadWhole(const std::string& path, std::string& text, bool& exists) {
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  exists = fd >= 0 || errno != ENOENT;
  if (fd < 0) return false;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// Parses a whole hive file; why says what is wrong when it is damaged.
bool Load(const std::string& text, Key& root, uint64_t& generation, std::string& why) {
  std::string body;
  root = Key();
  if (!CheckFile(text, body, generation, why)) return false;
  if (!Parse(body, root)) {
    root = Key();
    why = "an unreadable line";
    return false;
  }
  return true;
}

void Report(const std::string& text) { KxDiagnosticAt(KxLevel::Warning, "registry: %s\n", text.c_str()); }

LONG Save(const std::string& folder, Hive& hive);

// Removes the temporary copies that writers killed during a save left behind. Run under
// the exclusive lock, when no writer is between writing its copy and renaming it.
void SweepTemporaryCopies(const std::string& folder, const Hive& hive) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = std::string(".") + hive.fileName + ".";
  while (dirent* e = ::readdir(dir))
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) ::unlinkat(::dirfd(dir), e->d_name, 0);
  ::closedir(dir);
}

// A damaged hive file: set aside under a new name, its previous generation loaded and
// written back as the hive, the damage reported. Without the right to change the folder
// the previous generation serves from memory, and the file is left as it is.
void Recover(const std::string& folder, Hive& hive, const std::string& text, const std::string& why, bool canChange) {
  const std::string path = folder + "/" + hive.fileName;
  const std::string previous = path + ".prev";
  std::string prevText, prevWhy;
  bool prevExists = false;
  Key prevRoot;
  uint64_t prevGeneration = 0;
  const bool prevGood = ReadWhole(previous, prevText, prevExists) && Load(prevText, prevRoot, prevGeneration, prevWhy);
  std::string aside;
  if (canChange) {
    std::tm now{};
    KxLocalTime(std::time(nullptr), now);
    aside = path + ".damaged-" + KxFormatTimeC("%Y%m%d-%H%M%S", now) + "-" + std::to_string(::getpid());
    if (::rename(path.c_str(), aside.c_str()) != 0) aside.clear();
  }
  std::string message = path + " is damaged (" + why + ")";
  message += aside.empty() ? "; it is left in place" : "; it was set aside as " + aside;
  if (prevGood) {
    message += "; its previous generation (" + std::to_string(prevGeneration) +
               ") was loaded: changes saved after it are lost";
  } else {
    message += prevExists ? "; its previous generation is damaged too" : "; it has no previous generation";
    message += aside.empty() ? ": the hive cannot be used" : ": the hive starts empty";
  }
  Report(message);
  hive.root = prevGood ? std::move(prevRoot) : Key();
  hive.generation = prevGood ? prevGeneration : 0;
  hive.known = true;
  if (aside.empty()) {
    hive.text = text;  // served as it is until the file changes
    hive.corrupt = !prevGood;
    return;
  }
  hive.text.clear();
  hive.corrupt = false;
  if (Save(folder, hive) != ERROR_SUCCESS) Report("the repaired " + path + " could not be written");
}

// Reads the hive file again when its bytes changed since this process last read it. The
// contents are compared, not the file's identity: a reused inode number or a coarse clock
// never passes an old copy for the current one.
void Refresh(const std::string& folder, Hive& hive, int lock, bool& exclusive) {
  const std::string path = folder + "/" + hive.fileName;
  std::string text;
  bool exists = false;
  const bool readable = ReadWhole(path, text, exists);
  if (hive.known && readable && text == hive.text) return;
  if (!exists) {
    hive.root = Key();
    hive.text.clear();
    hive.generation = 0;
    hive.corrupt = false;
    hive.known = true;
    return;
  }
  std::string why = "unreadable";
  if (readable && Load(text, hive.root, hive.generation, why)) {
    hive.text = std::move(text);
    hive.corrupt = false;
    hive.known = true;
    return;
  }
  // Damaged: repaired under the exclusive lock, after a second look (another process may
  // have repaired it meanwhile).
  if (lock >= 0 && !exclusive) {
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    exclusive = true;
    hive.known = false;
    Refresh(folder, hive, lock, exclusive);
    return;
  }
  Recover(folder, hive, text, why, lock >= 0 && ::access(folder.c_str(), W_OK) == 0);
}

LONG Save(const std::string& folder, Hive& hive) {
  const uint64_t generation = hive.generation + 1;
  std::string text = std::string(kHeaderV2) + std::to_string(generation) + "\n";
  Write(hive.root, "", text);
  text += std::string(kEndLine) + Hex16(Checksum(text)) + "\n";
  // The writer's process number in the name says whose copy it is.
  std::string tmpl = folder + "/." + hive.fileName + "." + std::to_string(::getpid()) + ".XXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return errno == EACCES || errno == EROFS ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) ok = false;
    else done += static_cast<size_t>(w);
  }
  ok = ok && ::fchmod(fd, hive.fileMode) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  const std::string path = folder + "/" + hive.fileName;
  if (ok && !hive.text.empty()) {
    // The current good file stays beside the new one as the previous generation.
    const std::string previous = path + ".prev";
    ::unlink(previous.c_str());
    if (::link(path.c_str(), previous.c_str()) != 0) Report("no previous generation kept for " + path);
  }
  if (!ok || ::rename(tmpl.c_str(), path.c_str()) != 0) {
    ::unlink(tmpl.c_str());
    hive.known = false;  // read the file again: the change did not land
    return ERROR_CANTWRITE;
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  hive.text = std::move(text);
  hive.generation = generation;
  hive.known = true;
  return ERROR_SUCCESS;
}

// Runs op on a hive, under the process lock and the folder's file lock (shared to read,
// exclusive to change); op sets changed when the hive must be written back. A folder this
// user may only read (the machine hive's) is read without the file lock: its files are
// only ever replaced whole, by rename.
template <class Op>
LONG WithHive(int index, bool write, Op op) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  Hive& hive = s.hives[index];
  const std::string folder = index == 0 ? KxMachineRegistryFolder() : KxRegistryFolder();
  if (folder != hive.folder) {
    hive.folder = folder;
    hive.known = false;
    hive.swept = false;
    hive.text.clear();
    hive.generation = 0;
  }
  struct stat st;
  const bool folderExists = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (!folderExists && write && !CreateFolders(folder, (hive.fileMode & 0044) ? 0755 : 0700))
    return errno == EACCES || errno == EROFS ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
  int lock = -1;
  bool exclusive = false;
  if (folderExists || write) {
    lock = ::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 && write) return errno == EACCES || errno == EROFS ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
    if (lock >= 0) {
      exclusive = write || !hive.swept;
      while (::flock(lock, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
      }
    }
  }
  if (lock >= 0 && exclusive && !hive.swept) {
    SweepTemporaryCopies(folder, hive);
    hive.swept = true;
  }
  Refresh(folder, hive, lock, exclusive);
  LONG rc;
  if (hive.corrupt) {
    rc = ERROR_BADDB;
  } else {
    bool changed = false;
    rc = op(hive.root, changed);
    if (rc == ERROR_SUCCESS && changed) rc = Save(folder, hive);
  }
  if (lock >= 0) ::close(lock);  // releases the file lock
  return rc;
}

// --- handles and paths ---------------------------------------------------------------

bool SplitPath(LPCSTR subKey, std::vector<std::string>& parts) {
  parts.clear();
  if (subKey == nullptr) return true;
  std::string s(subKey);
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('\\', start);
    if (end == std::string::npos) end = s.size();
    if (end > start) {
      if (end - start > kMaxKeyName) return false;
      parts.push_back(s.substr(start, end - start));
    }
    start = end + 1;
  }
  return true;
}

// The hive and path of a handle; ERROR_INVALID_HANDLE when it is not a key handle.
LONG Resolve(HKEY key, int& hive, std::vector<std::string>& path, REGSAM& access) {
  int root = RootIndex(key);
  if (root >= 0) {
    hive = root;
    path.clear();
    access = KEY_ALL_ACCESS;
    return ERROR_SUCCESS;
  }
  State& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  auto it = s.handles.find(reinterpret_cast<uintptr_t>(key));
  if (it == s.handles.end()) return ERROR_INVALID_HANDLE;
  hive = it->second.hive;
  path = it->second.path;
  access = it->second.access;
  return ERROR_SUCCESS;
}

Key* Walk(Key& root, const std::vector<std::string>& path, size_t count, bool create) {
  Key* k = &root;
  for (size_t i = 0; i < count && k; ++i) k = Child(*k, path[i], create);
  return k;
}

HKEY NewHandle(int hive, std::vector<std::string> path, REGSAM access) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  uintptr_t value = s.next;
  s.next += 4;
  s.handles.emplace(value, Handle{hive, std::move(path), access});
  return reinterpret_cast<HKEY>(value);
}

// Runs op on the key of a handle, checking the right it needs.
template <class Op>
LONG OnKey(HKEY key, REGSAM needed, bool write, Op op) {
  int hive;
  std::vector<std::string> path;
  REGSAM access;
  LONG rc = Resolve(key, hive, path, access);
  if (rc != ERROR_SUCCESS) return rc;
  if ((access & needed) != needed) return ERROR_ACCESS_DENIED;
  return WithHive(hive, write, [&](Key& root, bool& changed) {
    Key* k = Walk(root, path, path.size(), false);
    if (k == nullptr) return static_cast<LONG>(ERROR_KEY_DELETED);
    return op(*k, changed);
  });
}

std::string ValueKey(LPCSTR name) { return KxFoldLatin9(name ? name : ""); }

LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD size) {
  if (size == nullptr || buffer == nullptr) return ERROR_INVALID_PARAMETER;
  if (*size <= name.size()) {
    return ERROR_MORE_DATA;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LONG CopyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (type) *type = v.type;
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  if (dataSize == nullptr) return ERROR_SUCCESS;
  const DWORD size = static_cast<DWORD>(v.data.size());
  if (data == nullptr) {
    *dataSize = size;
    return ERROR_SUCCESS;
  }
  if (*dataSize < size) {
    *dataSize = size;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, v.data.data(), size);
  *dataSize = size;
  return ERROR_SUCCESS;
}

bool IsThisMachine(std::string name) {
  while (!name.empty() && (name.front() == '\\' || name.front() == '/')) name.erase(0, 1);
  if (name.empty() || name == "." || name == "127.0.0.1" || name == "::1") return true;
  const std::string folded = KxFoldLatin9(name);
  if (folded == "LOCALHOST") return true;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) {
    std::string h = KxFoldLatin9(host);
    if (folded == h || folded == h.substr(0, h.find('.'))) return true;
  }
  return false;
}

}  // namespace

std::string KxMachineRegistryFolder() {
  if (const char* dir = std::getenv("KX_MACHINE_REGISTRY_DIR"); dir && dir[0] == '/') return dir;
  if (const char* dir = std::getenv("KX_REGISTRY_DIR"); dir && dir[0] == '/') return dir;
  return kMachineRegistryFolder;
}

std::string KxRegistryFolder() {
  if (const char* dir = std::getenv("KX_REGISTRY_DIR"); dir && dir[0] == '/') return dir;
  std::string config;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') {
    config = x;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      passwd* pw = ::getpwuid(::geteuid());
      home = pw && pw->pw_dir ? pw->pw_dir : "/";
    }
    config = std::string(home) + "/.config";
  }
  return config + "/koltoxu/registry";
}

namespace {
// The hive and full path of key + subKey, and the rights held on key.
LONG Target(HKEY key, LPCSTR subKey, int& hive, std::vector<std::string>& path, REGSAM& keyAccess,
            size_t& keyDepth) {
  std::vector<std::string> parts;
  LONG rc = Resolve(key, hive, path, keyAccess);
  if (rc != ERROR_SUCCESS) return rc;
  if (!SplitPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
  keyDepth = path.size();
  path.insert(path.end(), parts.begin(), parts.end());
  return ERROR_SUCCESS;
}
}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, [[maybe_unused]] DWORD options, REGSAM access, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  int hive;
  std::vector<std::string> path;
  REGSAM parentAccess;
  size_t parentDepth;
  LONG rc = Target(key, subKey, hive, path, parentAccess, parentDepth);
  if (rc != ERROR_SUCCESS) return rc;
  rc = WithHive(hive, false, [&](Key& root, bool&) {
    return Walk(root, path, path.size(), false) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
  if (rc == ERROR_SUCCESS) *result = NewHandle(hive, std::move(path), access);
  return rc;
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, [[maybe_unused]] DWORD options, REGSAM access,
                        LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  if (result == nullptr || subKey == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  int hive;
  std::vector<std::string> path;
  REGSAM parentAccess;
  size_t parentDepth;
  LONG rc = Target(key, subKey, hive, path, parentAccess, parentDepth);
  if (rc != ERROR_SUCCESS) return rc;
  bool created = false;
  rc = WithHive(hive, true, [&](Key& root, bool& changed) {
    if (Walk(root, path, parentDepth, false) == nullptr) return static_cast<LONG>(ERROR_KEY_DELETED);
    if (Walk(root, path, path.size(), false) != nullptr) return static_cast<LONG>(ERROR_SUCCESS);
    if ((parentAccess & KEY_CREATE_SUB_KEY) == 0) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    Walk(root, path, path.size(), true);
    created = changed = true;
    return static_cast<LONG>(ERROR_SUCCESS);
  });
  if (rc != ERROR_SUCCESS) return rc;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(hive, std::move(path), access);
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return ERROR_SUCCESS;
  State& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  return s.handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  return OnKey(key, KEY_QUERY_VALUE, false, [&](Key& k, bool&) {
    auto it = k.values.find(ValueKey(name));
    if (it == k.values.end()) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    return CopyData(it->second, type, data, dataSize);
  });
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
  if (name && std::strlen(name) > kMaxValueName) return ERROR_INVALID_PARAMETER;
  return OnKey(key, KEY_SET_VALUE, true, [&](Key& k, bool& changed) {
    Value& v = k.values[ValueKey(name)];
    if (v.name.empty()) v.name = name ? name : "";
    v.type = type;
    v.data.assign(reinterpret_cast<const char*>(data), dataSize);
    changed = true;
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  std::vector<std::string> parts;
  if (subKey == nullptr || !SplitPath(subKey, parts)) return ERROR_INVALID_PARAMETER;
  if (parts.empty()) return ERROR_ACCESS_DENIED;  // the key itself is not deleted through its name ""
  return OnKey(key, 0, true, [&](Key& k, bool& changed) {
    Key* parent = Walk(k, parts, parts.size() - 1, false);
    if (parent == nullptr) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    auto it = parent->subkeys.find(KxFoldLatin9(parts.back()));
    if (it == parent->subkeys.end()) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    if (!it->second->subkeys.empty()) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    parent->subkeys.erase(it);
    changed = true;
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR name) {
  return OnKey(key, KEY_SET_VALUE, true, [&](Key& k, bool& changed) {
    if (k.values.erase(ValueKey(name)) == 0) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    changed = true;
    return static_cast<LONG>(ERROR_SUCCESS);
  });
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass,
                      LPDWORD classSize, LPFILETIME lastWrite) {
  return OnKey(key, KEY_ENUMERATE_SUB_KEYS, false, [&](Key& k, bool&) {
    if (index >= k.subkeys.size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
    auto it = k.subkeys.begin();
    std::advance(it, index);
    if (classSize) {
      if (keyClass && *classSize > 0) keyClass[0] = '\0';
      *classSize = 0;
    }
    if (lastWrite) *lastWrite = FILETIME{0, 0};
    return CopyName(it->second->name, name, nameSize);
  });
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
  return OnKey(key, KEY_QUERY_VALUE, false, [&](Key& k, bool&) {
    if (index >= k.values.size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
    auto it = k.values.begin();
    std::advance(it, index);
    LONG rc = CopyName(it->second.name, name, nameSize);
    if (rc != ERROR_SUCCESS) return rc;
    return CopyData(it->second, type, data, dataSize);
  });
}

LSTATUS RegConnectRegistryA(LPCSTR machine, HKEY key, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (machine != nullptr && !IsThisMachine(machine)) return ERROR_BAD_NETPATH;
  if (RootIndex(key) < 0) return ERROR_INVALID_HANDLE;
  *result = key;
  return ERROR_SUCCESS;
}
