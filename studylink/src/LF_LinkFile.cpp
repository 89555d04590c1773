#include <studylink/LF_LinkFile.h>

#include <win32/posixcalls.h>

#include <win32/diagnostics.h>
#include <win32/files.h>

#include <charconv>
#include <functional>

namespace {

using LF_Text::kLineLength;

// The characters of a file, or of a text read before.
struct FileSource {
  FILE* file;
  int Get() { return std::getc(file); }
};
struct TextSource {
  const std::string& text;
  size_t offset;
  int Get() { return offset < text.size() ? static_cast<unsigned char>(text[offset++]) : EOF; }
};

enum class LineRead { kLine, kEnd, kOverlong, kBinary };

// Reads one line without its end (the newline, and the carriage return that files written
// on the server's side carry before it). A longer line is consumed whole and reported:
// read in pieces, the rest of a long value would pass for a key line or a header of its
// own. A line holding a NUL byte is not text.
template <class Source>
LineRead ReadLine(Source& source, std::string& line, bool* endsWithNewline = nullptr) {
  line.clear();
  bool any = false, binary = false, newline = false, overlong = false;
  int c;
  while ((c = source.Get()) != EOF) {
    any = true;
    if (c == '\n') {
      newline = true;
      break;
    }
    if (c == '\0') binary = true;
    // A carriage return before the newline is the line's end, not one of its characters.
    if (line.size() > kLineLength || (line.size() == kLineLength && c != '\r')) overlong = true;
    if (!overlong) line.push_back(static_cast<char>(c));
  }
  if (endsWithNewline) *endsWithNewline = newline;
  if (!any) return LineRead::kEnd;
  if (overlong) return LineRead::kOverlong;
  if (binary) return LineRead::kBinary;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kLineLength) return LineRead::kOverlong;
  return LineRead::kLine;
}

// One run of key lines (see ReadLinkFile); mark() is called after each key line.
template <class Source, class Mark>
bool ReadRun(Source& source, Mark mark, const std::string& endKey,
             const std::function<bool(const std::string&, const std::string&)>& store) {
  bool read = false;
  std::string line;
  for (;;) {
    const LineRead status = ReadLine(source, line);
    if (status == LineRead::kEnd) break;
    if (status == LineRead::kOverlong || status == LineRead::kBinary) {
      LF_Text::Diagnostic(status == LineRead::kOverlong
                              ? "The link file has a line longer than 259 characters\n"
                              : "The link file has a line that is not text\n");
      return false;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) break;
    std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    if (!value.empty()) {
      store(key, value);
      read = true;
    }
    if (!endKey.empty() && endKey == key) break;
    if (!mark()) break;
  }
  return read;
}

}  // namespace

namespace LF_Text {

bool ReadUnsigned(const std::string& text, unsigned int& value) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;
  unsigned int parsed = 0;
  auto [end, error] = std::from_chars(first, last, parsed);
  if (error != std::errc() || end == first) return false;
  value = parsed;
  return true;
}

void Diagnostic(const std::string& text) { KxDiagnostic("%s", text.c_str()); }

}  // namespace LF_Text

bool LF_LinkFile::ReadLinkFile(FILE* file, fpos_t* position) {
  if (!file || !position) return false;
  FileSource source{file};
  return ReadRun(
      source, [&] { return std::fgetpos(file, position) == 0; }, m_endKey,
      [this](const std::string& key, const std::string& value) { return ReadData(key, value); });
}

bool LF_LinkFile::ReadLinkText(const std::string& text, size_t* offset) {
  if (!offset || *offset > text.size()) return false;
  TextSource source{text, *offset};
  return ReadRun(
      source,
      [&] {
        *offset = source.offset;
        return true;
      },
      m_endKey, [this](const std::string& key, const std::string& value) { return ReadData(key, value); });
}

bool LF_LinkFile::FindSection(const char* header, FILE* file, fpos_t* position, bool fromStart) {
  if (!header || !file || !position) return false;
  if (fromStart) std::rewind(file);
  std::string line;
  bool found = false;
  for (;;) {
    bool newline = false;
    FileSource source{file};
    const LineRead status = ReadLine(source, line, &newline);
    if (status == LineRead::kEnd) break;
    // Only a whole line that ends with its newline counts as the header line.
    if (status == LineRead::kLine && newline && line == header) {
      found = true;
      break;
    }
  }
  if (!found || std::fgetpos(file, position) != 0) {
    LF_Text::Diagnostic(std::string("The link file does not contain secion ") + header + "\n");
    return false;
  }
  return true;
}

std::string LF_LinkFile::GetFormatedSection(const char* name, unsigned int* index) const {
  std::string section = "[";
  section += name ? name : "";
  if (index) section += std::to_string(*index);
  section += "]";
  if (section.size() > kLineLength) section.resize(kLineLength);  // the header buffer holds 260 characters
  return section;
}

bool LF_LinkFile::OpenLinkFile(const char* path, FILE** file, fpos_t* position) {
  if (!file || !position) return false;
  // The path is a system path (either separator, ISO-8859-15): converted at the edge.
  std::string posix;
  // Only a regular file is opened (a named pipe with no writer would hold the open for
  // ever); it is looked at without blocking first.
  int64_t size = 0;
  int err = 0;
  const bool regular = path && KxToPosixPath(path, posix) && KxProbeFile(posix, &size, &err) == KxFileKind::Regular;
  *file = regular ? std::fopen(posix.c_str(), "r") : nullptr;
  if (!*file) {
    LF_Text::Diagnostic(std::string("The link file was not opened 1 (") + (path ? path : "") + ")\n");
    return false;
  }
  if (std::fseek(*file, 0, SEEK_SET) != 0 || std::fgetpos(*file, position) != 0) {
    LF_Text::Diagnostic(std::string("The link file was not opened 2 (") + path + ")\n");
    std::fclose(*file);
    *file = nullptr;
    return false;
  }
  return true;
}
