// No library writes to the process's console but the diagnostics hook's own sink
// (platform/win32/src/diagnostics.cpp): messages go through KxDiagnostic, dumps and the
// journal's echo through KxConsoleWrite. Every source of every library folder is read
// (tests, benchmarks, fuzz targets, the test helpers and the build-time programs of tools/
// folders, which report to their console as a compiler does, left out), its comments and
// literals blanked, and each write to standard output or error is named by file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The text with comments, string and character literals replaced by blanks (line breaks
// kept, so that line numbers stay).
std::string Blanked(const std::string& text) {
  std::string out = text;
  enum { kCode, kLine, kBlock, kString, kChar, kRaw } state = kCode;
  std::string rawEnd;
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = text[i], next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (state) {
      case kCode:
        if (c == '/' && next == '/') {
          state = kLine;
          out[i] = ' ';
        } else if (c == '/' && next == '*') {
          state = kBlock;
          out[i] = ' ';
        } else if (c == 'R' && next == '"' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
          const size_t open = text.find('(', i + 2);
          if (open == std::string::npos) break;
          rawEnd = ")" + text.substr(i + 2, open - i - 2) + "\"";
          state = kRaw;
        } else if (c == '"') {
          state = kString;
        } else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1])))) {
          state = kChar;  // not a digit separator (1'000)
        }
        break;
      case kLine:
        if (c == '\n') state = kCode;
        else out[i] = ' ';
        break;
      case kBlock:
        if (c == '*' && next == '/') {
          out[i] = out[i + 1] = ' ';
          ++i;
          state = kCode;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
      case kString:
      case kChar:
        if (c == '\\') {
          out[i] = ' ';
          if (i + 1 < out.size() && text[i + 1] != '\n') out[++i] = ' ';
        } else if ((state == kString && c == '"') || (state == kChar && c == '\'')) {
          state = kCode;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
      case kRaw:
        if (text.compare(i, rawEnd.size(), rawEnd) == 0) {
          i += rawEnd.size() - 1;
          state = kCode;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
    }
  }
  return out;
}

// The lines (1-based) of a source that write to standard output or error.
std::vector<int> ConsoleWrites(const std::string& source) {
  static const std::regex kWrites(
      R"((^|[^A-Za-z0-9_.>])(std::|::)?(printf|vprintf|puts|putchar|perror|putchar_unlocked)\s*\()"
      R"(|\bstd::(cout|cerr|clog|wcout|wcerr|wclog)\b)"
      R"(|\b(stdout|stderr|STDOUT_FILENO|STDERR_FILENO)\b)"
      R"(|\b(write|::write)\s*\(\s*[12]\s*,)");
  // Every match holds one of these words: the (slow) expression reads only the lines that
  // hold one, which keeps the scan of every source short in unoptimised sanitizer builds.
  static const char* const kWords[] = {"printf", "puts",   "putchar",       "perror",        "cout", "cerr",
                                       "clog",   "stdout", "STDOUT_FILENO", "STDERR_FILENO", "stderr", "write"};
  const auto mayWrite = [](const std::string& line) {
    for (const char* word : kWords)
      if (line.find(word) != std::string::npos) return true;
    return false;
  };
  std::vector<int> lines;
  std::istringstream in(Blanked(source));
  std::string line;
  for (int n = 1; std::getline(in, line); ++n)
    if (mayWrite(line) && std::regex_search(line, kWrites)) lines.push_back(n);
  return lines;
}

bool IsSource(const fs::path& p) {
  static const std::set<std::string> kExtensions = {".cpp", ".cc", ".c", ".h", ".hpp", ".inl"};
  return kExtensions.count(p.extension().string()) != 0;
}

}  // namespace

TEST(ConsoleWrites, TheScannerFindsWritesAndNothingElse) {
  struct Case {
    const char* text;
    bool writes;
  } cases[] = {
      {"std::printf(\"x\");", true},
      {"printf(\"%d\", 1);", true},
      {"  if (a) ::printf(\"x\");", true},
      {"std::fprintf(stderr, \"x\");", true},
      {"std::fputs(text.c_str(), stdout);", true},
      {"std::fflush(stdout);", true},
      {"std::cerr << \"Error\";", true},
      {"std::cout << x;", true},
      {"perror(\"open\");", true},
      {"puts(\"x\");", true},
      {"::write(2, buf, n);", true},
      {"write(STDERR_FILENO, buf, n);", true},
      {"KxPrintfC(\"x\");", false},
      {"std::snprintf(buffer, size, \"%d\", n);", false},
      {"KxDiagnostic(\"printf(%s)\", stdoutName);", false},
      {"// printf(\"x\") on stdout", false},
      {"/* std::cerr << x;\n   stderr */ int a;", false},
      {"const char* s = \"std::cout << stderr\";", false},
      {"char c = '\"'; int n = 1'000; printf2(x);", false},
      {"auto r = R\"(printf(stdout))\";", false},
      {"object.printf(x); p->puts(y);", false},
      {"::write(fd, buf, n);", false},
  };
  for (const Case& c : cases) EXPECT_EQ(!ConsoleWrites(c.text).empty(), c.writes) << c.text;
  EXPECT_EQ(ConsoleWrites("int a;\n// x\nstd::printf(\"\\n\");\n"), std::vector<int>{3});
}

TEST(ConsoleWrites, NoLibrarySourceWritesToTheConsoleButTheDiagnosticsSink) {
  const fs::path root = KX_SOURCE_ROOT;
  const fs::path sink = root / "platform" / "win32" / "src" / "diagnostics.cpp";
  static const std::set<std::string> kNotLibraries = {"tests", "bench", "fuzz", "testsupport", "docs",
                                                       "scripts", "cmake", "tools"};
  std::vector<std::string> offenders;
  int scanned = 0;
  for (const fs::directory_entry& top : fs::directory_iterator(root)) {
    const std::string name = top.path().filename().string();
    if (!top.is_directory() || kNotLibraries.count(name) || name.rfind("build", 0) == 0 || name[0] == '.') continue;
    for (auto it = fs::recursive_directory_iterator(top.path()); it != fs::recursive_directory_iterator(); ++it) {
      const std::string part = it->path().filename().string();
      if (it->is_directory()) {
        if (part == "tests" || part == "bench" || part == "fuzz" || part == "tools") it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file() || !IsSource(it->path()) || fs::equivalent(it->path(), sink)) continue;
      std::ifstream in(it->path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ++scanned;
      std::vector<std::string> lines;
      std::istringstream original(text);
      for (std::string l; std::getline(original, l);) lines.push_back(l);
      for (int n : ConsoleWrites(text))
        offenders.push_back(fs::relative(it->path(), root).string() + ":" + std::to_string(n) + ": " +
                            lines[static_cast<size_t>(n - 1)]);
    }
  }
  EXPECT_GT(scanned, 300) << "the library sources were not found below " << root;
  std::string report;
  for (const std::string& o : offenders) report += o + "\n";
  EXPECT_TRUE(offenders.empty()) << offenders.size()
                                 << " writes to standard output or error outside the diagnostics hook:\n"
                                 << report;
}
