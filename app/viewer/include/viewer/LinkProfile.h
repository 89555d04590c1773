// The study and series link files of the image server are profile texts: "[section]"
// lines and key=value lines. This reader answers values the way the private-profile
// functions do: names compared without case, the first occurrence wins, values cut to
// 259 characters, blanks around a value and one pair of enclosing quotes dropped.
#pragma once

#include <map>
#include <string>

namespace viewer {

class CLinkProfile {
 public:
  CLinkProfile() = default;
  explicit CLinkProfile(const std::string& path) { Load(path); }

  // Reads the whole file; false when it cannot be opened (every lookup then misses).
  bool Load(const std::string& path);
  bool IsLoaded() const { return m_loaded; }

  bool HasKey(const std::string& section, const std::string& key) const;
  // The value, or def when the key is missing.
  std::string GetString(const std::string& section, const std::string& key, const std::string& def = "") const;
  // The leading decimal number of the value (optional sign; no digits gives 0), or def
  // when the key is missing.
  int GetInt(const std::string& section, const std::string& key, int def) const;

 private:
  static std::string Fold(const std::string& text);
  bool m_loaded = false;
  std::map<std::string, std::map<std::string, std::string>> m_sections;
};

}  // namespace viewer
