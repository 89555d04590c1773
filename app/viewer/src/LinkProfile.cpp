// Profile-text reader of the link files.
#include <viewer/LinkProfile.h>

#include <cctype>
#include <fstream>

namespace viewer {

namespace {
constexpr size_t kMaxValue = 259;
// A line is read up to this length; the rest of a longer line is skipped unread into memory.
constexpr size_t kMaxLine = 4096;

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

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  return text.substr(begin, end - begin);
}
}  // namespace

std::string CLinkProfile::Fold(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool CLinkProfile::Load(const std::string& path) {
  m_sections.clear();
  m_loaded = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  std::map<std::string, std::string>* current = nullptr;
  while (ReadBoundedLine(in, line)) {
    std::string text = Trim(line);
    if (text.empty() || text[0] == ';') continue;
    if (text[0] == '[') {
      size_t close = text.find(']');
      if (close == std::string::npos) continue;
      current = &m_sections[Fold(Trim(text.substr(1, close - 1)))];
      continue;
    }
    size_t equal = text.find('=');
    if (!current || equal == std::string::npos) continue;
    std::string key = Fold(Trim(text.substr(0, equal)));
    std::string value = Trim(text.substr(equal + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (value.size() > kMaxValue) value.resize(kMaxValue);
    current->emplace(key, value);  // the first occurrence wins
  }
  m_loaded = true;
  return true;
}

bool CLinkProfile::HasKey(const std::string& section, const std::string& key) const {
  auto s = m_sections.find(Fold(section));
  return s != m_sections.end() && s->second.count(Fold(key)) != 0;
}

std::string CLinkProfile::GetString(const std::string& section, const std::string& key, const std::string& def) const {
  auto s = m_sections.find(Fold(section));
  if (s == m_sections.end()) return def;
  auto k = s->second.find(Fold(key));
  return k == s->second.end() ? def : k->second;
}

int CLinkProfile::GetInt(const std::string& section, const std::string& key, int def) const {
  if (!HasKey(section, key)) return def;
  std::string value = GetString(section, key);
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  long long n = 0;
  while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]))) {
    n = n * 10 + (value[i++] - '0');
    if (n > 0x7fffffffLL) break;
  }
  if (n > 0x7fffffffLL) n = 0x7fffffffLL;
  return static_cast<int>(negative ? -n : n);
}

}  // namespace viewer
