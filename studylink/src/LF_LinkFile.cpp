#include <studylink/LF_LinkFile.h>

#include <win32/diagnostics.h>
#include <win32/files.h>

#include <charconv>
#include <cstring>

namespace {

constexpr int kLineSize = 260;  // at most 259 characters and the terminator

// A line without its end: the newline, and the carriage return that files written on
// the server's side carry before it.
std::string WithoutLineEnd(const char* line) {
  std::string text(line);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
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
  bool read = false;
  char line[kLineSize];
  while (std::fgets(line, sizeof line, file)) {
    const char* equals = std::strchr(line, '=');
    if (!equals) break;
    std::string key(line, static_cast<size_t>(equals - line));
    std::string value = WithoutLineEnd(equals + 1);
    if (!value.empty()) {
      ReadData(key, value);
      read = true;
    }
    if (!m_endKey.empty() && m_endKey == key) break;
    if (std::fgetpos(file, position) != 0) break;
  }
  return read;
}

bool LF_LinkFile::FindSection(const char* header, FILE* file, fpos_t* position, bool fromStart) {
  if (!header || !file || !position) return false;
  if (fromStart) std::rewind(file);
  char line[kLineSize];
  bool found = false;
  while (std::fgets(line, sizeof line, file)) {
    size_t length = std::strlen(line);
    // Only a whole line that ends with its newline counts as the header line.
    if (length == 0 || line[length - 1] != '\n') continue;
    if (WithoutLineEnd(line) == header) {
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
  if (section.size() > 259) section.resize(259);  // the header buffer holds 260 characters
  return section;
}

bool LF_LinkFile::OpenLinkFile(const char* path, FILE** file, fpos_t* position) {
  if (!file || !position) return false;
  // The path is a system path (either separator, ISO-8859-15): converted at the edge.
  std::string posix;
  *file = (path && KxToPosixPath(path, posix)) ? std::fopen(posix.c_str(), "r") : nullptr;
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
