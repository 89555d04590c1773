// Reader of the layout text file: one labelled block per manager giving its factory
// project and manager type, then one line per child with its rectangle and label.
#pragma once

#include <cstdio>
#include <string>

struct Dsp_ManagerInfo {
  std::string project;  // key of the manager factory ("DSP", "MPR", "Vol", "VA", "DDD")
  std::string type;     // the manager type that factory creates
};

struct Dsp_SubManagerInfo {
  int x = 0, y = 0, w = 0, h = 0;  // layout units of the parent
  std::string submanager;          // label of the child's own block
  std::string extendLayout;        // empty in the text format
};

class Dsp_LayoutParser {
 public:
  // The longest line read; the rest of a longer line is ignored.
  static constexpr size_t kMaxLine = 255;

  Dsp_LayoutParser();
  virtual ~Dsp_LayoutParser();
  Dsp_LayoutParser(const Dsp_LayoutParser&) = delete;
  Dsp_LayoutParser& operator=(const Dsp_LayoutParser&) = delete;

  // False (with an error text) when the file cannot be opened; it then reads as empty.
  virtual bool FileOpen(std::string path);
  virtual void FileClose();
  // Moves to the first line from the top that begins with the label and skips the line
  // after it; false when no line matches.
  virtual bool SeekLabel(std::string label);
  // The next child of the current block (the caller deletes it), or null at the closing
  // line, at the end of the file, or at a line that is not a child line (an error).
  virtual Dsp_SubManagerInfo* GetNextSubManagerInfo();
  // Reads the block's manager line; a line without both fields leaves the record empty
  // and sets the error.
  virtual void GetManagerInfo(Dsp_ManagerInfo* info);

  // The first fault met since FileOpen (empty when none): what and on which line.
  bool HasError() const { return !m_error.empty(); }
  const std::string& GetError() const { return m_error; }

 protected:
  // One line without its end, cut to kMaxLine characters; false at the end of the file.
  bool ReadLine(std::string& line);
  void Fail(const std::string& text);

 private:
  FILE* m_file = nullptr;
  std::string m_path;
  int m_lineNumber = 0;
  std::string m_error;
};
