// Reader of the image server's link files: profile-style text with bracketed section
// headers and key=value lines. A run reads key lines until a line without "=", the end
// of the file, or the line of the end key, handing each non-empty value to ReadData.
#pragma once
#include <cstdio>
#include <string>

class LF_LinkFile {
 public:
  LF_LinkFile() = default;
  LF_LinkFile(const LF_LinkFile&) = default;
  LF_LinkFile& operator=(const LF_LinkFile&) = default;
  virtual ~LF_LinkFile() = default;

  // Reads one run from the file's current position. After each key line the position
  // after it is stored into *position. True when at least one value was handed over.
  bool ReadLinkFile(FILE* file, fpos_t* position);
  // The same run over a link file already read into memory, from *offset; *offset is then
  // the offset after the last key line read.
  bool ReadLinkText(const std::string& text, size_t* offset);


 protected:
  // Stores a value the reader knows; false for a key or value it refuses.
  virtual bool ReadData(const std::string& key, const std::string& value) = 0;

  // Looks for the line that holds exactly the header, from the start of the file or from
  // the current position; *position is then the position after the header line.
  bool FindSection(const char* header, FILE* file, fpos_t* position, bool fromStart);
  // "[name]" or, with an index, "[name<index>]".
  std::string GetFormatedSection(const char* name, unsigned int* index) const;
  bool OpenLinkFile(const char* path, FILE** file, fpos_t* position);

  std::string m_endKey;
};

namespace LF_Text {
// The longest line of a link file, and the longest value a profile lookup answers.
constexpr size_t kLineLength = 259;
// Reads an unsigned decimal number as the readers of the link files do; false when the
// text does not start with a digit (after blanks) or the number does not fit 32 bits.
bool ReadUnsigned(const std::string& text, unsigned int& value);
// Console diagnostics of the readers.
void Diagnostic(const std::string& text);
}  // namespace LF_Text
