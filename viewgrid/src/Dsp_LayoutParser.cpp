#include <viewgrid/Dsp_LayoutParser.h>

#include <win32/diagnostics.h>

#include <cerrno>
#include <cstring>

Dsp_LayoutParser::Dsp_LayoutParser() = default;

Dsp_LayoutParser::~Dsp_LayoutParser() { FileClose(); }

bool Dsp_LayoutParser::FileOpen(std::string path) {
  FileClose();
  m_path = path;
  m_lineNumber = 0;
  m_error.clear();
  m_file = std::fopen(path.c_str(), "r");
  if (!m_file) {
    Fail("cannot open the layout file: " + std::string(std::strerror(errno)));
    return false;
  }
  return true;
}

void Dsp_LayoutParser::FileClose() {
  if (m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
}

void Dsp_LayoutParser::Fail(const std::string& text) {
  if (!m_error.empty()) return;
  m_error = m_path;
  if (m_lineNumber > 0) m_error.append(1, ':').append(std::to_string(m_lineNumber));
  m_error.append(": ").append(text);
  KxDiagnosticAt(KxLevel::Error, "layout file %s\n", m_error.c_str());
}

bool Dsp_LayoutParser::ReadLine(std::string& line) {
  line.clear();
  if (!m_file) return false;
  int c;
  bool any = false;
  while ((c = std::fgetc(m_file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++m_lineNumber;
  return true;
}

bool Dsp_LayoutParser::SeekLabel(std::string label) {
  if (m_file) {
    std::rewind(m_file);
    m_lineNumber = 0;
    std::string line;
    while (ReadLine(line)) {
      if (line.compare(0, label.size(), label) == 0) {
        ReadLine(line);  // the opening line, whatever it holds
        return true;
      }
    }
  }
  KxDiagnosticAt(KxLevel::Warning, "label %s not found!\n", label.c_str());
  return false;
}

void Dsp_LayoutParser::GetManagerInfo(Dsp_ManagerInfo* info) {
  if (!info) return;
  std::string line;
  if (!ReadLine(line)) {
    Fail("the file ends before the manager line");
    return;
  }
  char project[kMaxLine + 1] = {0};
  char type[kMaxLine + 1] = {0};
  if (std::sscanf(line.c_str(), " project=%255s type=%255s", project, type) != 2) {
    Fail("expected \" project=<name> type=<name>\", found \"" + line + "\"");
    return;
  }
  info->project = project;
  info->type = type;
}

Dsp_SubManagerInfo* Dsp_LayoutParser::GetNextSubManagerInfo() {
  std::string line;
  if (!ReadLine(line)) {
    Fail("the file ends before the closing \"}\" of a block");
    return nullptr;
  }
  if (!line.empty() && line[0] == '}') return nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  char label[kMaxLine + 1] = {0};
  if (std::sscanf(line.c_str(), " x=%d y=%d w=%d h=%d submanager=%255s", &x, &y, &w, &h, label) != 5) {
    Fail("expected \" x=<n> y=<n> w=<n> h=<n> submanager=<label>\" or \"}\", found \"" + line + "\"");
    return nullptr;
  }
  auto* info = new Dsp_SubManagerInfo();
  info->x = x;
  info->y = y;
  info->w = w;
  info->h = h;
  info->submanager = label;
  return info;
}
