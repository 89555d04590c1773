// The study and series link files of the image server are profile texts: "[section]"
// lines and key=value lines. This reader answers values the way the private-profile
// functions do: names compared without case, the first occurrence wins, values cut to
// 259 characters, blanks around a value and one pair of enclosing quotes dropped.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace viewer {

class CLinkProfile {
 public:
  CLinkProfile() = default;
  explicit CLinkProfile(const std::string& path) { Load(path); }

  // Reads the whole file; false when it cannot be opened or is larger than a link file can
  // be (every lookup then misses).
  // With a signature, a file that does not begin with it is not read past it.
  bool Load(const std::string& path, const std::string& signature = "");
  bool IsLoaded() const { return m_loaded; }

  // The file as one opening of a study reads it: read from disk once and answered from
  // memory while the file stays the same (same size and modification time, to the
  // nanosecond); a file rewritten by a study update is read again. Never null. Safe from
  // any thread.
  static std::shared_ptr<const CLinkProfile> Read(const std::string& path, const std::string& signature = "");
  // The file's bytes as read (empty when not loaded).
  const std::string& Text() const { return m_text; }
  // How many times Read went to the disk in this process.
  static unsigned long long DiskReads();

  bool HasKey(const std::string& section, const std::string& key) const;
  bool HasSection(const std::string& section) const;
  // The indexes n of the sections named prefix + n, below limit, in increasing order.
  std::vector<int> SectionIndexesHeld(const std::string& prefix, int limit) const;
  // The indexes n held in the section by keys named prefix + n (n decimal, no sign), for
  // each of the prefixes, below limit, in increasing order: what a file holds, whatever
  // count it announces.
  std::vector<int> IndexesHeld(const std::string& section, const std::vector<std::string>& prefixes, int limit) const;
  // The value, or def when the key is missing.
  std::string GetString(const std::string& section, const std::string& key, const std::string& def = "") const;
  // The leading decimal number of the value (optional sign; no digits gives 0), or def
  // when the key is missing.
  int GetInt(const std::string& section, const std::string& key, int def) const;

 private:
  static std::string Fold(const std::string& text);
  bool m_loaded = false;
  std::string m_text;
  std::map<std::string, std::map<std::string, std::string>> m_sections;
};

}  // namespace viewer
