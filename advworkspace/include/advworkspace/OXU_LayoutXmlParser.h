// Reader of the workspace's layout file (OxuLayouts.xml, validated against OxuLayouts.xsd
// next to it) for the display framework's tree builder: for a manager name its project
// and type, and one by one its sub-managers with their rectangles.
#pragma once

#include <viewgrid/Dsp_LayoutParser.h>

#include <map>
#include <string>
#include <vector>

class OXU_LayoutXmlParser : public Dsp_LayoutParser {
 public:
  // The beginning of the message shown when the file does not load or fails its schema.
  static constexpr const char* kGrammarError = "Error in grammar file Layout.xml : ";
  // No layout makes more managers (the built-in layouts make at most a few tens).
  static constexpr size_t kMaxManagers = 1000;

  OXU_LayoutXmlParser();
  OXU_LayoutXmlParser(const OXU_LayoutXmlParser& other);
  OXU_LayoutXmlParser& operator=(const OXU_LayoutXmlParser& other);
  ~OXU_LayoutXmlParser() override;

  // Loads the file with schema validation and adds every manager whose name is not known
  // yet (a parser keeps the first definition of a name for its whole life). A file that
  // is missing or fails its schema shows the grammar message naming the file and the
  // first error, adds nothing and answers false (GetError tells why). So does a file in
  // which a layout would make more than kMaxManagers managers (names of this file and of
  // the files read before, each manager counted where the tree builder makes it: a few
  // kilobytes of blocks naming each other ten times over would make millions).
  bool FileOpen(std::string path) override;
  void FileClose() override {}
  // Makes the named entry current and rewinds its sub-managers; false when unknown.
  bool SeekLabel(std::string name) override;
  // A copy of the next sub-manager of the current entry (the caller deletes it), or null.
  Dsp_SubManagerInfo* GetNextSubManagerInfo() override;
  void GetManagerInfo(Dsp_ManagerInfo* info) override;

  size_t GetManagerCount() const { return m_entries.size(); }

 private:
  struct Entry {
    Dsp_ManagerInfo info;
    std::vector<Dsp_SubManagerInfo> subs;
    size_t cursor = 0;
  };
  // Counts in made the managers the tree of name makes, up to just past kMaxManagers.
  static void CountManagers(const std::map<std::string, Entry>& entries, const std::string& name, int depth,
                            size_t& made);
  std::map<std::string, Entry> m_entries;
  std::string m_current;  // empty: no current entry
  bool m_hasCurrent = false;
  std::string m_lastReported;  // the last load failure shown to the user
};
