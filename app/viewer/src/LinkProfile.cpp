// Profile-text reader of the link files.
#include <viewer/LinkProfile.h>

#include <studylink/LF_LinkFile.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace viewer {

namespace {
// Load cuts longer values to this length.
constexpr size_t kMaxValue = LF_Text::kLineLength;
// A line is read up to this length; the rest of a longer line is skipped.
constexpr size_t kMaxLine = 4096;
// No link file is larger (the image server's downloads are capped the same way).
constexpr std::uintmax_t kMaxFileBytes = 16u * 1024 * 1024;

// Counts the loads made by Read, failed ones included; answers from its cache do not count.
std::atomic<unsigned long long> g_diskReads{0};

// Returns false only when nothing was left to read: an empty line and a last line without a
// newline both give true. An overlong line is consumed to its end, so the next call starts on the
// next line.
bool ReadBoundedLine(std::istream& in, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = in.get()) != EOF) {
    any = true;
    if (c == '\n') return true;
    if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
  }
  return any;
}

// The carriage return is stripped at the end only, which handles files with CRLF line ends.
std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  return text.substr(begin, end - begin);
}
}  // namespace

std::string CLinkProfile::Fold(const std::string& text) {
  std::string out = text;
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF. Names are folded when stored and when looked up, so both sides must use this
  // function.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool CLinkProfile::Load(const std::string& path, const std::string& signature) {
  // The old content goes first, so a failed load leaves an empty profile and not the previous
  // file's values.
  m_sections.clear();
  m_text.clear();
  m_loaded = false;
  // Only a regular file is opened: a named pipe with no writer would hold the open for
  // ever, a device would never end.
  {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileBytes) return false;
    if (!signature.empty()) {
      std::string head(signature.size(), '\0');
      // Comparing the head first refuses a file of another kind before the rest is read.
      if (!file.read(head.data(), static_cast<std::streamsize>(head.size())) || head != signature) return false;
      // The signature stays part of the text: Read compares it again with the cached copy.
      file.seekg(0);
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    m_text = bytes.str();
    // The file can grow between the size query and the read, so the limit is tested again on what
    // was read.
    if (m_text.size() > kMaxFileBytes) {
      m_text.clear();
      return false;
    }
  }
  std::istringstream in(m_text);
  std::string line;
  // Points into m_sections. Map elements stay in place when others are inserted, so the pointer
  // holds while sections are added.
  std::map<std::string, std::string>* current = nullptr;
  while (ReadBoundedLine(in, line)) {
    std::string text = Trim(line);
    if (text.empty() || text[0] == ';') continue;
    if (text[0] == '[') {
      size_t close = text.find(']');
      if (close == std::string::npos) continue;
      // A repeated section continues the earlier one: [Image] and [ IMAGE ] both fill "image".
      current = &m_sections[Fold(Trim(text.substr(1, close - 1)))];
      continue;
    }
    // Only the first equal sign splits, so a=b=c gives key a with value b=c. Lines before the
    // first section are dropped.
    size_t equal = text.find('=');
    if (!current || equal == std::string::npos) continue;
    std::string key = Fold(Trim(text.substr(0, equal)));
    std::string value = Trim(text.substr(equal + 1));
    // One matching pair of quotes is removed after trimming, so blanks inside the quotes survive;
    // a value that opens with one kind and closes with the other stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (value.size() > kMaxValue) value.resize(kMaxValue);
    current->emplace(key, value);  // the first occurrence wins
  }
  m_loaded = true;
  return true;
}

// Keeps the last loaded profile and returns it while path, size and write time are unchanged. The
// pointer returned is never null; a failed load shows in IsLoaded.
std::shared_ptr<const CLinkProfile> CLinkProfile::Read(const std::string& path, const std::string& signature) {
  struct Entry {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    std::shared_ptr<const CLinkProfile> profile;
  };
  static std::mutex mutex;
  static Entry last;
  std::error_code sizeError, timeError;
  // Size and time are taken before the load: if the file changes in between, the entry carries the
  // older stamp and the next call reads again.
  const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
  const auto written = std::filesystem::last_write_time(path, timeError);
  const bool known = !sizeError && !timeError;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The entry may come from a call with another signature, so the cached text is checked against
    // this one.
    if (known && last.profile && last.path == path && last.size == size && last.written == written &&
        last.profile->Text().compare(0, signature.size(), signature) == 0)
      return last.profile;
  }
  auto profile = std::make_shared<CLinkProfile>();
  // Loading happens outside the lock, so a slow disk does not hold up other threads. Two threads
  // may load the same file at once; the later one to finish sets the entry.
  profile->Load(path, signature);
  ++g_diskReads;
  std::lock_guard<std::mutex> lock(mutex);
  if (known && profile->IsLoaded()) last = Entry{path, size, written, profile};
  else if (last.path == path) last = Entry{};
  return profile;
}

unsigned long long CLinkProfile::DiskReads() { return g_diskReads.load(); }

bool CLinkProfile::HasKey(const std::string& section, const std::string& key) const {
  auto s = m_sections.find(Fold(section));
  return s != m_sections.end() && s->second.count(Fold(key)) != 0;
}

bool CLinkProfile::HasSection(const std::string& section) const { return m_sections.count(Fold(section)) != 0; }

namespace {
// The decimal index after prefix in name (both folded), below limit; -1 when name is not
// prefix + index ("Mod07" is not the key of series 7).
long long IndexAfter(const std::string& name, const std::string& prefix, int limit) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  size_t i = prefix.size();
  // A lone 0 is a valid index; only a zero followed by more characters is refused.
  if (name[i] == '0' && i + 1 < name.size()) return -1;
  long long n = 0;
  // Stopping once n reaches the limit keeps long digit runs from overflowing. With limit 100,
  // "mod99" gives 99, while "mod100" reaches 100 and gives -1.
  for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && n < limit; ++i)
    n = n * 10 + (name[i] - '0');
  return i == name.size() && n < limit ? n : -1;
}
}  // namespace

std::vector<int> CLinkProfile::IndexesHeld(const std::string& section, const std::vector<std::string>& prefixes,
                                           int limit) const {
  // The set sorts the indexes and drops repeats: an index found under two prefixes is returned
  // once.
  std::set<int> held;
  auto s = m_sections.find(Fold(section));
  if (s == m_sections.end()) return {};
  std::vector<std::string> folded;
  for (const std::string& prefix : prefixes) folded.push_back(Fold(prefix));
  for (const auto& entry : s->second)
    for (const std::string& prefix : folded)
      if (long long n = IndexAfter(entry.first, prefix, limit); n >= 0) held.insert(static_cast<int>(n));
  return std::vector<int>(held.begin(), held.end());
}

// Works as IndexesHeld does, but on the section names themselves.
std::vector<int> CLinkProfile::SectionIndexesHeld(const std::string& prefix, int limit) const {
  std::set<int> held;
  const std::string folded = Fold(prefix);
  for (const auto& entry : m_sections)
    if (long long n = IndexAfter(entry.first, folded, limit); n >= 0) held.insert(static_cast<int>(n));
  return std::vector<int>(held.begin(), held.end());
}

std::string CLinkProfile::GetString(const std::string& section, const std::string& key, const std::string& def) const {
  auto s = m_sections.find(Fold(section));
  if (s == m_sections.end()) return def;
  auto k = s->second.find(Fold(key));
  // A key that is present with an empty value returns the empty string, not def.
  return k == s->second.end() ? def : k->second;
}

int CLinkProfile::GetInt(const std::string& section, const std::string& key, int def) const {
  // The default is for a missing key only: a present value without leading digits gives 0, and
  // "12abc" gives 12.
  if (!HasKey(section, key)) return def;
  std::string value = GetString(section, key);
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  long long n = 0;
  while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]))) {
    n = n * 10 + (value[i++] - '0');
    // Leaving the loop here keeps n far from overflow; the clamp then turns 3000000000 into
    // 2147483647, and -3000000000 into -2147483647.
    if (n > 0x7fffffffLL) break;
  }
  if (n > 0x7fffffffLL) n = 0x7fffffffLL;
  return static_cast<int>(negative ? -n : n);
}

}  // namespace viewer
