// kxrc: compiles a resource script (DIALOG/DIALOGEX, MENU, ACCELERATORS and STRINGTABLE
// blocks, with #define constants and #include of headers of ids) into the binary formats
// Windows documents: DLGTEMPLATE/DLGTEMPLATEEX with their items, the standard menu
// template, accelerator table entries and string blocks of 16 counted strings; 16-bit text
// is UTF-16 little endian.
//
//   kxrc -o <blob> -m <manifest> [-d <depfile>] [-I <dir>]... <script.rc>
//
// The blob holds every resource, each at a 16-byte boundary; the manifest lists them as
// KX_RESOURCE_ENTRY("type", "name", offset, size) lines, which the registration code that
// cmake/kx.cmake generates turns into embedded resources of the library. The script is
// UTF-8; an error prints "file:line: error: ..." and writes nothing.
#include "Kxrc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct CompileError {
  std::string file;
  int line;
  std::string message;
};

struct Token {
  enum Kind { Ident, Number, String, Punct, End } kind = End;
  std::string text;    // identifier or punctuation
  int64_t value = 0;   // number
  std::u16string str;  // string literal
  std::string file;
  int line = 0;
};

[[noreturn]] void Fail(const Token& at, const std::string& message) { throw CompileError{at.file, at.line, message}; }
[[noreturn]] void Fail(const std::string& file, int line, const std::string& message) {
  throw CompileError{file, line, message};
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void AppendCodePoint(std::u16string& out, uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// Splits one logical line (comments already removed) into tokens.
class Lexer {
 public:
  Lexer(const std::string& text, std::string file, int line) : s_(text), file_(std::move(file)), line_(line) {}

  std::vector<Token> All() {
    std::vector<Token> out;
    for (;;) {
      Token t = Next();
      if (t.kind == Token::End) return out;
      out.push_back(std::move(t));
    }
  }

 private:
  Token Make(Token::Kind k) {
    Token t;
    t.kind = k;
    t.file = file_;
    t.line = line_;
    return t;
  }

  uint32_t DecodeUtf8(size_t& i) {
    unsigned char c = static_cast<unsigned char>(s_[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s_.size() + (extra == 0 ? 1 : 0)) Fail(file_, line_, "text is not valid UTF-8");
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(s_[i + k]);
      if ((d & 0xC0) != 0x80) Fail(file_, line_, "text is not valid UTF-8");
      cp = (cp << 6) | (d & 0x3F);
    }
    i += extra + 1;
    return cp;
  }

  Token Next() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    if (pos_ >= s_.size()) return Make(Token::End);
    char c = s_[pos_];
    if ((c == 'L' || c == 'l') && pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
      ++pos_;
      return StringLiteral();
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      Token t = Make(Token::Ident);
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
        t.text.push_back(s_[pos_++]);
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) return NumberLiteral();
    if (c == '"') return StringLiteral();
    if (c == '\'') {
      Token t = Make(Token::Number);
      ++pos_;
      std::u16string v;
      ReadCharacters(v, '\'');
      if (v.size() != 1) Fail(t, "a character constant holds one character");
      t.value = v[0];
      return t;
    }
    static const char* const twoChar[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
    Token t = Make(Token::Punct);
    for (const char* op : twoChar) {
      if (s_.compare(pos_, 2, op) == 0) {
        t.text = op;
        pos_ += 2;
        return t;
      }
    }
    if (std::strchr(",|&+-*/%~!()<>{}^?:=#", c) == nullptr)
      Fail(t, std::string("unexpected character '") + c + "'");
    t.text = std::string(1, c);
    ++pos_;
    return t;
  }

  Token NumberLiteral() {
    Token t = Make(Token::Number);
    size_t start = pos_;
    int base = 10;
    if (s_[pos_] == '0' && pos_ + 1 < s_.size() && (s_[pos_ + 1] == 'x' || s_[pos_ + 1] == 'X')) {
      base = 16;
      pos_ += 2;
    }
    uint64_t v = 0;
    size_t digits = 0;
    while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_]))) {
      char d = s_[pos_];
      int dv = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::toupper(d) - 'A' + 10;
      if (dv >= base) break;
      v = v * base + dv;
      if (v > 0xFFFFFFFFull) Fail(t, "number too large: " + s_.substr(start, pos_ - start + 1));
      ++pos_;
      ++digits;
    }
    if (digits == 0) Fail(t, "malformed number");
    while (pos_ < s_.size() && std::strchr("uUlL", s_[pos_])) ++pos_;
    if (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
      Fail(t, "malformed number: " + s_.substr(start, pos_ - start + 1));
    t.value = static_cast<int64_t>(v);
    return t;
  }

  void ReadCharacters(std::u16string& out, char quote) {
    for (;;) {
      if (pos_ >= s_.size()) Fail(file_, line_, "text not closed before the end of the line");
      char c = s_[pos_];
      if (c == quote) {
        if (quote == '"' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {  // "" is a quote
          out.push_back(u'"');
          pos_ += 2;
          continue;
        }
        ++pos_;
        return;
      }
      if (c == '\\' && pos_ + 1 < s_.size()) {
        char e = s_[pos_ + 1];
        pos_ += 2;
        switch (e) {
          case 'n': out.push_back(u'\n'); break;
          case 't': out.push_back(u'\t'); break;
          case 'r': out.push_back(u'\r'); break;
          case 'a': out.push_back(u'\a'); break;
          case '\\': out.push_back(u'\\'); break;
          case '"': out.push_back(u'"'); break;
          case '\'': out.push_back(u'\''); break;
          case 'x': case 'X': {
            uint32_t v = 0;
            int n = 0;
            while (n < 4 && pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_]))) {
              char d = s_[pos_++];
              v = v * 16 + (std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::toupper(d) - 'A' + 10);
              ++n;
            }
            if (n == 0) Fail(file_, line_, "\\x without hexadecimal digits");
            out.push_back(static_cast<char16_t>(v));
            break;
          }
          default:
            if (e >= '0' && e <= '7') {
              uint32_t v = e - '0';
              int n = 1;
              while (n < 3 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7') {
                v = v * 8 + (s_[pos_++] - '0');
                ++n;
              }
              out.push_back(static_cast<char16_t>(v));
            } else {
              Fail(file_, line_, std::string("unknown escape \\") + e);
            }
        }
        continue;
      }
      AppendCodePoint(out, DecodeUtf8(pos_));
    }
  }

  Token StringLiteral() {
    Token t = Make(Token::String);
    ++pos_;  // opening quote
    ReadCharacters(t.str, '"');
    return t;
  }

  const std::string& s_;
  size_t pos_ = 0;
  std::string file_;
  int line_;
};

// Evaluates integer expressions with C's precedence over a token list.
class Expr {
 public:
  // When undefinedIsZero, a remaining identifier counts 0 (#if); otherwise it is an error.
  Expr(const std::vector<Token>& toks, size_t& pos, bool undefinedIsZero)
      : t_(toks), pos_(pos), undefinedIsZero_(undefinedIsZero) {}
  int64_t Parse(int minPrec = 0) {
    int64_t lhs = Unary();
    for (;;) {
      const Token* op = Peek();
      int prec = op && op->kind == Token::Punct ? Precedence(op->text) : -1;
      if (prec < minPrec || prec < 0) return lhs;
      ++pos_;
      if (op->text == "?") {
        int64_t a = Parse(0);
        Expect(":");
        int64_t b = Parse(prec);
        lhs = lhs ? a : b;
        continue;
      }
      int64_t rhs = Parse(prec + 1);
      lhs = Apply(*op, lhs, rhs);
    }
  }
  // Stops before a top-level '|' (style expressions treat '|' and NOT themselves).
  int64_t ParseAboveOr() { return Parse(Precedence("^")); }

 private:
  const Token* Peek() const { return pos_ < t_.size() ? &t_[pos_] : nullptr; }
  void Expect(const char* p) {
    const Token* t = Peek();
    if (!t || t->kind != Token::Punct || t->text != p)
      Fail(t ? *t : t_.back(), std::string("expected '") + p + "' in expression");
    ++pos_;
  }
  static int Precedence(const std::string& op) {
    static const std::map<std::string, int> table = {
        {"?", 1}, {"||", 2}, {"&&", 3}, {"|", 4}, {"^", 5}, {"&", 6}, {"==", 7}, {"!=", 7},
        {"<", 8}, {">", 8}, {"<=", 8}, {">=", 8}, {"<<", 9}, {">>", 9}, {"+", 10}, {"-", 10},
        {"*", 11}, {"/", 11}, {"%", 11}};
    auto it = table.find(op);
    return it == table.end() ? -1 : it->second;
  }
  static int64_t Apply(const Token& op, int64_t a, int64_t b) {
    const std::string& o = op.text;
    if (o == "||") return a || b;
    if (o == "&&") return a && b;
    if (o == "|") return a | b;
    if (o == "^") return a ^ b;
    if (o == "&") return a & b;
    if (o == "==") return a == b;
    if (o == "!=") return a != b;
    if (o == "<") return a < b;
    if (o == ">") return a > b;
    if (o == "<=") return a <= b;
    if (o == ">=") return a >= b;
    if (o == "<<") return a << (b & 63);
    if (o == ">>") return a >> (b & 63);
    if (o == "+") return a + b;
    if (o == "-") return a - b;
    if (o == "*") return a * b;
    if (b == 0) Fail(op, "division by zero");
    return o == "/" ? a / b : a % b;
  }
  int64_t Unary() {
    const Token* t = Peek();
    if (!t) Fail(t_.empty() ? Token{} : t_.back(), "expression expected");
    if (t->kind == Token::Punct) {
      ++pos_;
      if (t->text == "-") return -Unary();
      if (t->text == "+") return Unary();
      if (t->text == "~") return ~Unary();
      if (t->text == "!") return !Unary();
      if (t->text == "(") {
        int64_t v = Parse(0);
        Expect(")");
        return v;
      }
      Fail(*t, "unexpected '" + t->text + "' in expression");
    }
    ++pos_;
    if (t->kind == Token::Number) return t->value;
    if (t->kind == Token::Ident) {
      if (undefinedIsZero_) return 0;
      Fail(*t, "undefined symbol '" + t->text + "'");
    }
    Fail(*t, "a number was expected here, not a text");
  }

  const std::vector<Token>& t_;
  size_t& pos_;
  bool undefinedIsZero_;
};

class Preprocessor {
 public:
  explicit Preprocessor(std::vector<std::string> includeDirs) : includeDirs_(std::move(includeDirs)) {
    for (const kxrc::Builtin& b : kxrc::Builtins()) {
      Token t;
      t.file = "<built-in>";
      if (b.text) {
        t.kind = Token::String;
        for (const char* p = b.text; *p; ++p) t.str.push_back(static_cast<char16_t>(*p));
      } else {
        t.kind = Token::Number;
        t.value = b.value;
      }
      macros_[b.name] = {t};
    }
  }

  void Run(const std::string& path) { File(path, false, 0); }
  std::vector<Token>& Tokens() { return out_; }
  const std::vector<std::string>& Dependencies() const { return deps_; }

 private:
  struct Cond {
    bool parentActive;
    bool active;
    bool taken;
    bool sawElse;
  };

  bool Active() const { return conds_.empty() || conds_.back().active; }

  void File(const std::string& path, bool headerOnly, int depth) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(includedFrom_.empty() ? path : includedFrom_.back().first, includedFrom_.empty() ? 0 : includedFrom_.back().second,
                  "cannot open '" + path + "'");
    deps_.push_back(fs::absolute(path).lexically_normal().string());
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

    const size_t condDepth = conds_.size();
    bool inComment = false;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
      // One logical line: physical lines joined at a trailing backslash.
      int startLine = ++lineNo;
      std::string line;
      for (;;) {
        size_t nl = text.find('\n', pos);
        std::string phys = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        if (!phys.empty() && phys.back() == '\r') phys.pop_back();
        if (!phys.empty() && phys.back() == '\\' && pos < text.size()) {
          phys.pop_back();
          line += phys;
          ++lineNo;
          continue;
        }
        line += phys;
        break;
      }
      line = StripComments(line, inComment, path, startLine);
      size_t first = line.find_first_not_of(" \t");
      if (first != std::string::npos && line[first] == '#') {
        Directive(line.substr(first + 1), path, startLine, headerOnly, depth);
        continue;
      }
      if (!Active() || headerOnly || first == std::string::npos) continue;
      std::vector<Token> toks = Lexer(line, path, startLine).All();
      std::set<std::string> expanding;
      Expand(toks, out_, expanding);
    }
    if (inComment) Fail(path, lineNo, "comment not closed at the end of the file");
    if (conds_.size() != condDepth) Fail(path, lineNo, "#if without #endif");
  }

  static std::string StripComments(const std::string& line, bool& inComment, const std::string& file, int lineNo) {
    std::string out;
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (inComment) {
        if (line.compare(i, 2, "*/") == 0) {
          inComment = false;
          ++i;
          out.push_back(' ');
        }
        continue;
      }
      char c = line[i];
      if (inString) {
        out.push_back(c);
        if (c == '\\' && i + 1 < line.size()) out.push_back(line[++i]);
        else if (c == '"') inString = false;
        continue;
      }
      if (c == '"') inString = true;
      if (line.compare(i, 2, "//") == 0) break;
      if (line.compare(i, 2, "/*") == 0) {
        inComment = true;
        ++i;
        continue;
      }
      out.push_back(c);
    }
    (void)file;
    (void)lineNo;
    return out;
  }

  void Expand(const std::vector<Token>& in, std::vector<Token>& out, std::set<std::string>& expanding) {
    for (const Token& t : in) {
      auto it = t.kind == Token::Ident ? macros_.find(t.text) : macros_.end();
      if (it == macros_.end() || expanding.count(t.text)) {
        out.push_back(t);
        continue;
      }
      expanding.insert(t.text);
      std::vector<Token> body = it->second;
      for (Token& b : body) {  // errors point at the use
        b.file = t.file;
        b.line = t.line;
      }
      Expand(body, out, expanding);
      expanding.erase(t.text);
    }
  }

  void Directive(const std::string& rest, const std::string& file, int line, bool headerOnly, int depth) {
    size_t i = rest.find_first_not_of(" \t");
    if (i == std::string::npos) return;  // a lone '#'
    size_t j = i;
    while (j < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[j])) || rest[j] == '_')) ++j;
    std::string name = rest.substr(i, j - i);
    std::string args = rest.substr(j);

    if (name == "ifdef" || name == "ifndef") {
      std::vector<Token> t = Lexer(args, file, line).All();
      if (t.size() != 1 || t[0].kind != Token::Ident) Fail(file, line, "#" + name + " needs one name");
      bool defined = macros_.count(t[0].text) != 0;
      bool cond = name == "ifdef" ? defined : !defined;
      bool parent = Active();
      conds_.push_back({parent, parent && cond, cond, false});
      return;
    }
    if (name == "if") {
      bool parent = Active();
      bool cond = parent && Evaluate(args, file, line);
      conds_.push_back({parent, parent && cond, cond, false});
      return;
    }
    if (name == "elif" || name == "else") {
      if (conds_.empty() || conds_.back().sawElse) Fail(file, line, "#" + name + " without #if");
      Cond& c = conds_.back();
      bool cond = name == "else" || (c.parentActive && !c.taken && Evaluate(args, file, line));
      c.active = c.parentActive && !c.taken && cond;
      c.taken = c.taken || cond;
      c.sawElse = name == "else";
      return;
    }
    if (name == "endif") {
      if (conds_.empty()) Fail(file, line, "#endif without #if");
      conds_.pop_back();
      return;
    }
    if (!Active()) return;
    if (name == "define") {
      size_t k = args.find_first_not_of(" \t");
      size_t e = k;
      while (e < args.size() && (std::isalnum(static_cast<unsigned char>(args[e])) || args[e] == '_')) ++e;
      if (k == std::string::npos || k == e || std::isdigit(static_cast<unsigned char>(args[k])))
        Fail(file, line, "#define needs a name");
      std::string macro = args.substr(k, e - k);
      if (e < args.size() && args[e] == '(') {
        if (headerOnly) return;  // function-like macros of headers are of no use here
        Fail(file, line, "macros with arguments are not supported: " + macro);
      }
      macros_[macro] = Lexer(args.substr(e), file, line).All();
      return;
    }
    if (name == "undef") {
      std::vector<Token> t = Lexer(args, file, line).All();
      if (t.size() != 1 || t[0].kind != Token::Ident) Fail(file, line, "#undef needs one name");
      macros_.erase(t[0].text);
      return;
    }
    if (name == "include") {
      size_t k = args.find_first_not_of(" \t");
      if (k == std::string::npos || (args[k] != '"' && args[k] != '<')) Fail(file, line, "#include needs \"file\" or <file>");
      char close = args[k] == '"' ? '"' : '>';
      size_t e = args.find(close, k + 1);
      if (e == std::string::npos) Fail(file, line, "#include name not closed");
      std::string target = args.substr(k + 1, e - k - 1);
      std::vector<fs::path> candidates;
      if (close == '"') candidates.push_back(fs::path(file).parent_path() / target);
      for (const std::string& dir : includeDirs_) candidates.push_back(fs::path(dir) / target);
      for (const fs::path& p : candidates) {
        if (!fs::is_regular_file(p)) continue;
        if (depth > 32) Fail(file, line, "#include nested too deeply");
        std::string ext = Upper(p.extension().string());
        includedFrom_.emplace_back(file, line);
        File(p.string(), !(ext == ".RC" || ext == ".RC2" || ext == ".DLG"), depth + 1);
        includedFrom_.pop_back();
        return;
      }
      Fail(file, line, "cannot find include file '" + target + "'");
    }
    if (name == "pragma" || name == "line") return;
    if (name == "error") Fail(file, line, "#error" + args);
    Fail(file, line, "unknown directive #" + name);
  }

  bool Evaluate(const std::string& args, const std::string& file, int line) {
    std::vector<Token> raw = Lexer(args, file, line).All();
    // "defined NAME" and "defined(NAME)" before expansion.
    std::vector<Token> resolved;
    for (size_t k = 0; k < raw.size(); ++k) {
      if (raw[k].kind == Token::Ident && raw[k].text == "defined") {
        bool paren = k + 1 < raw.size() && raw[k + 1].kind == Token::Punct && raw[k + 1].text == "(";
        size_t n = k + (paren ? 2 : 1);
        if (n >= raw.size() || raw[n].kind != Token::Ident) Fail(file, line, "defined needs a name");
        Token v = raw[n];
        v.kind = Token::Number;
        v.value = macros_.count(raw[n].text) ? 1 : 0;
        resolved.push_back(v);
        k = n + (paren ? 1 : 0);
        continue;
      }
      resolved.push_back(raw[k]);
    }
    std::vector<Token> expanded;
    std::set<std::string> expanding;
    Expand(resolved, expanded, expanding);
    if (expanded.empty()) Fail(file, line, "#if needs an expression");
    size_t pos = 0;
    int64_t v = Expr(expanded, pos, true).Parse();
    if (pos != expanded.size()) Fail(expanded[pos], "unexpected text after the expression");
    return v != 0;
  }

  std::vector<std::string> includeDirs_;
  std::map<std::string, std::vector<Token>> macros_;
  std::vector<Cond> conds_;
  std::vector<Token> out_;
  std::vector<std::string> deps_;
  std::vector<std::pair<std::string, int>> includedFrom_;
};

// Little-endian binary writer with DWORD alignment relative to the resource's start.
struct Bytes {
  std::vector<uint8_t> b;
  void U8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Text(const std::u16string& s) {
    for (char16_t c : s) U16(c);
    U16(0);
  }
  void AlignDword() {
    while (b.size() % 4) U8(0);
  }
};

// A name or an ordinal (sz_Or_Ord of the templates).
struct NameOrId {
  bool isId = false;
  uint32_t id = 0;
  std::u16string name;
  bool present = false;
  void Write(Bytes& out) const {
    if (!present) {
      out.U16(0);
    } else if (isId) {
      out.U16(0xFFFF);
      out.U16(id);
    } else {
      out.Text(name);
    }
  }
};

struct Control {
  NameOrId cls;
  NameOrId text;
  uint32_t id = 0;
  int64_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t style = 0, exStyle = 0, helpId = 0;
};

struct Resource {
  uint32_t type;
  bool numericName;
  uint32_t id;
  std::string name;
  std::vector<uint8_t> data;
  Token at;
};

struct ControlKind {
  const char* keyword;
  enum Form { TextForm, IdForm, IconForm, ControlForm } form;
  uint16_t atom;
  uint32_t style;
};

constexpr uint32_t WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_TABSTOP = 0x00010000,
                   WS_GROUP = 0x00020000, WS_BORDER = 0x00800000, WS_POPUP = 0x80000000,
                   WS_SYSMENU = 0x00080000, WS_CAPTION = 0x00C00000, DS_SETFONT = 0x40;

const ControlKind kControls[] = {
    {"LTEXT", ControlKind::TextForm, 0x82, 0x0 | WS_GROUP},
    {"CTEXT", ControlKind::TextForm, 0x82, 0x1 | WS_GROUP},
    {"RTEXT", ControlKind::TextForm, 0x82, 0x2 | WS_GROUP},
    {"PUSHBUTTON", ControlKind::TextForm, 0x80, 0x0 | WS_TABSTOP},
    {"DEFPUSHBUTTON", ControlKind::TextForm, 0x80, 0x1 | WS_TABSTOP},
    {"CHECKBOX", ControlKind::TextForm, 0x80, 0x2 | WS_TABSTOP},
    {"AUTOCHECKBOX", ControlKind::TextForm, 0x80, 0x3 | WS_TABSTOP},
    {"RADIOBUTTON", ControlKind::TextForm, 0x80, 0x4 | WS_TABSTOP},
    {"STATE3", ControlKind::TextForm, 0x80, 0x5 | WS_TABSTOP},
    {"AUTO3STATE", ControlKind::TextForm, 0x80, 0x6 | WS_TABSTOP},
    {"GROUPBOX", ControlKind::TextForm, 0x80, 0x7},
    {"AUTORADIOBUTTON", ControlKind::TextForm, 0x80, 0x9 | WS_TABSTOP},
    {"PUSHBOX", ControlKind::TextForm, 0x80, 0xA | WS_TABSTOP},
    {"EDITTEXT", ControlKind::IdForm, 0x81, 0x0 | WS_BORDER | WS_TABSTOP},
    {"COMBOBOX", ControlKind::IdForm, 0x85, 0x1 | WS_TABSTOP},
    {"LISTBOX", ControlKind::IdForm, 0x83, 0x1 | WS_BORDER},
    {"SCROLLBAR", ControlKind::IdForm, 0x84, 0x0},
    {"ICON", ControlKind::IconForm, 0x82, 0x3},
    {"CONTROL", ControlKind::ControlForm, 0, 0},
};

const struct {
  const char* name;
  uint16_t atom;
} kClassAtoms[] = {{"BUTTON", 0x80}, {"EDIT", 0x81}, {"STATIC", 0x82}, {"LISTBOX", 0x83},
                   {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

class Parser {
 public:
  explicit Parser(std::vector<Token>& toks) : t_(toks) {}

  std::vector<Resource> Run() {
    while (!AtEnd()) Statement();
    EmitStringBlocks(resources_);
    return std::move(resources_);
  }

 private:
  bool AtEnd() const { return pos_ >= t_.size(); }
  const Token& Peek(size_t ahead = 0) const {
    static Token end;
    if (pos_ + ahead < t_.size()) return t_[pos_ + ahead];
    end.file = t_.empty() ? "" : t_.back().file;
    end.line = t_.empty() ? 0 : t_.back().line;
    return end;
  }
  const Token& Next() {
    const Token& t = Peek();
    if (AtEnd()) Fail(t, "unexpected end of the script");
    ++pos_;
    return t;
  }
  bool IsKeyword(const Token& t, const char* kw) const { return t.kind == Token::Ident && Upper(t.text) == kw; }
  bool IsPunct(const Token& t, const char* p) const { return t.kind == Token::Punct && t.text == p; }
  bool AcceptPunct(const char* p) {
    if (!IsPunct(Peek(), p)) return false;
    ++pos_;
    return true;
  }
  void ExpectComma() {
    if (!AcceptPunct(",")) Fail(Peek(), "expected ',' before '" + Describe(Peek()) + "'");
  }
  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case Token::Ident: case Token::Punct: return t.text;
      case Token::Number: return std::to_string(t.value);
      case Token::String: return "\"" + Narrow(t.str) + "\"";
      default: return "end of script";
    }
  }
  bool IsBegin(const Token& t) const { return IsKeyword(t, "BEGIN") || IsPunct(t, "{"); }
  bool IsEndBlock(const Token& t) const { return IsKeyword(t, "END") || IsPunct(t, "}"); }
  void ExpectBegin() {
    if (!IsBegin(Peek())) Fail(Peek(), "expected BEGIN or '{' before '" + Describe(Peek()) + "'");
    ++pos_;
  }

  int64_t Number() {
    Expr e(t_, pos_, false);
    return e.Parse();
  }
  int64_t Short(const char* what) {
    const Token& at = Peek();
    int64_t v = Number();
    if (v < -32768 || v > 32767) Fail(at, std::string(what) + " out of range: " + std::to_string(v));
    return v;
  }
  uint32_t Word(const char* what) {
    const Token& at = Peek();
    int64_t v = Number();
    if (v < -32768 || v > 65535) Fail(at, std::string(what) + " out of range: " + std::to_string(v));
    return static_cast<uint32_t>(v) & 0xFFFF;
  }
  std::u16string Text(const char* what) {
    const Token& t = Peek();
    if (t.kind != Token::String) Fail(t, std::string("expected the ") + what + " in quotes, not '" + Describe(t) + "'");
    ++pos_;
    return t.str;
  }

  // A style expression: terms joined by '|'; "NOT x" removes x from what is set so far.
  uint32_t Style(uint32_t value) {
    for (;;) {
      if (IsKeyword(Peek(), "NOT")) {
        ++pos_;
        Expr e(t_, pos_, false);
        value &= ~static_cast<uint32_t>(e.ParseAboveOr());
      } else {
        Expr e(t_, pos_, false);
        value |= static_cast<uint32_t>(e.ParseAboveOr());
      }
      if (!AcceptPunct("|")) return value;
    }
  }

  NameOrId NameOrNumber() {
    NameOrId n;
    n.present = true;
    const Token& t = Peek();
    if (t.kind == Token::String) {
      n.name = Text("name");
    } else if (t.kind == Token::Ident && !IsKeyword(t, "NOT")) {
      n.name.assign(t.text.begin(), t.text.end());
      for (char16_t& c : n.name) c = static_cast<char16_t>(std::toupper(c));
      ++pos_;
    } else {
      n.isId = true;
      n.id = Word("id");
    }
    return n;
  }

  void Statement() {
    const Token& first = Peek();
    if (IsKeyword(first, "LANGUAGE")) {
      ++pos_;
      Number();
      ExpectComma();
      Number();
      return;
    }
    if (IsKeyword(first, "STRINGTABLE")) {
      StringTable();
      return;
    }
    Resource r;
    r.at = first;
    if (first.kind == Token::Ident && Peek(1).kind == Token::Ident) {
      r.numericName = false;
      r.name = Upper(first.text);
      ++pos_;
    } else if (first.kind == Token::String) {
      r.numericName = false;
      r.name = Narrow(first.str);
      ++pos_;
    } else {
      r.numericName = true;
      const Token& at = Peek();
      int64_t v = Number();
      if (v < 0 || v > 65535) Fail(at, "resource id out of range: " + std::to_string(v));
      r.id = static_cast<uint32_t>(v);
    }
    const Token& type = Next();
    std::string kw = type.kind == Token::Ident ? Upper(type.text) : "";
    static const char* const memoryFlags[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD",
                                               "LOADONCALL", "SHARED", "NONSHARED"};
    auto skipFlags = [&] {
      while (std::any_of(std::begin(memoryFlags), std::end(memoryFlags),
                         [&](const char* f) { return IsKeyword(Peek(), f); }))
        ++pos_;
    };
    skipFlags();
    if (kw == "DIALOG" || kw == "DIALOGEX") {
      r.type = 5;
      r.data = Dialog(kw == "DIALOGEX");
    } else if (kw == "MENU") {
      r.type = 4;
      r.data = Menu();
    } else if (kw == "ACCELERATORS") {
      r.type = 9;
      r.data = Accelerators();
    } else {
      Fail(type, "unknown or unsupported resource type '" + Describe(type) +
                     "' (dialogs, menus, accelerators and string tables only)");
    }
    for (const Resource& o : resources_) {
      if (o.type == r.type && o.numericName == r.numericName && o.id == r.id && Upper(o.name) == Upper(r.name))
        Fail(first, "resource defined twice (first at " + o.at.file + ":" + std::to_string(o.at.line) + ")");
    }
    resources_.push_back(std::move(r));
  }

  std::vector<uint8_t> Dialog(bool ex) {
    int64_t x = Short("x"), y, cx, cy;
    ExpectComma();
    y = Short("y");
    ExpectComma();
    cx = Short("width");
    ExpectComma();
    cy = Short("height");
    uint32_t helpId = 0;
    if (ex && AcceptPunct(",")) helpId = static_cast<uint32_t>(Number());

    bool haveStyle = false, haveFont = false;
    uint32_t style = 0, exStyle = 0;
    std::u16string caption, face;
    bool haveCaption = false;
    NameOrId menu, cls;
    int64_t pointSize = 0, weight = 0, italic = 0, charset = 1;
    while (!IsBegin(Peek())) {
      const Token& opt = Next();
      std::string o = opt.kind == Token::Ident ? Upper(opt.text) : "";
      if (o == "STYLE") {
        style = Style(0);
        haveStyle = true;
      } else if (o == "EXSTYLE") {
        exStyle = Style(0);
      } else if (o == "CAPTION") {
        caption = Text("caption");
        haveCaption = true;
      } else if (o == "FONT") {
        const Token& at = Peek();
        pointSize = Number();
        if (pointSize < -32768 || pointSize > 65535) Fail(at, "font size out of range");
        ExpectComma();
        face = Text("font name");
        if (ex && AcceptPunct(",")) {
          weight = Number();
          if (AcceptPunct(",")) {
            italic = Number();
            if (AcceptPunct(",")) charset = Number();
          }
        }
        haveFont = true;
      } else if (o == "MENU") {
        menu = NameOrNumber();
      } else if (o == "CLASS") {
        cls = NameOrNumber();
      } else if (o == "CHARACTERISTICS" || o == "VERSION") {
        Number();
      } else if (o == "LANGUAGE") {
        Number();
        ExpectComma();
        Number();
      } else {
        Fail(opt, "unknown dialog statement '" + Describe(opt) + "'");
      }
    }
    ExpectBegin();
    if (!haveStyle) style = WS_POPUP | 0x00800000 /*WS_BORDER*/ | WS_SYSMENU;
    if (haveCaption) style |= WS_CAPTION;
    if (haveFont) style |= DS_SETFONT;

    std::vector<Control> controls;
    while (!IsEndBlock(Peek())) controls.push_back(ControlStatement(ex));
    ++pos_;
    if (controls.size() > 65535) Fail(Peek(), "too many controls");

    Bytes out;
    if (ex) {
      out.U16(1);
      out.U16(0xFFFF);
      out.U32(helpId);
      out.U32(exStyle);
      out.U32(style);
    } else {
      out.U32(style);
      out.U32(exStyle);
    }
    out.U16(static_cast<uint32_t>(controls.size()));
    out.U16(static_cast<uint32_t>(x));
    out.U16(static_cast<uint32_t>(y));
    out.U16(static_cast<uint32_t>(cx));
    out.U16(static_cast<uint32_t>(cy));
    menu.Write(out);
    cls.Write(out);
    out.Text(caption);
    if (style & DS_SETFONT) {
      out.U16(static_cast<uint32_t>(pointSize));
      if (ex) {
        out.U16(static_cast<uint32_t>(weight));
        out.U8(static_cast<uint32_t>(italic));
        out.U8(static_cast<uint32_t>(charset));
      }
      out.Text(face);
    }
    for (const Control& c : controls) {
      out.AlignDword();
      if (ex) {
        out.U32(c.helpId);
        out.U32(c.exStyle);
        out.U32(c.style);
      } else {
        out.U32(c.style);
        out.U32(c.exStyle);
      }
      out.U16(static_cast<uint32_t>(c.x));
      out.U16(static_cast<uint32_t>(c.y));
      out.U16(static_cast<uint32_t>(c.cx));
      out.U16(static_cast<uint32_t>(c.cy));
      if (ex) out.U32(c.id);
      else out.U16(c.id & 0xFFFF);
      c.cls.Write(out);
      c.text.Write(out);
      out.U16(0);  // no creation data
    }
    return out.b;
  }

  NameOrId ControlText() {
    NameOrId n;
    n.present = true;
    if (Peek().kind == Token::String) {
      n.name = Text("text");
    } else {
      n.isId = true;
      n.id = Word("text id");
    }
    return n;
  }

  uint32_t ControlId() {
    const Token& at = Peek();
    int64_t v = Number();
    if (v < -1 || v > 0xFFFFFFFFll) Fail(at, "control id out of range: " + std::to_string(v));
    return static_cast<uint32_t>(v);
  }

  Control ControlStatement(bool ex) {
    const Token& kwTok = Next();
    const ControlKind* kind = nullptr;
    for (const ControlKind& k : kControls)
      if (IsKeyword(kwTok, k.keyword)) kind = &k;
    if (!kind) Fail(kwTok, "unknown control statement '" + Describe(kwTok) + "'");
    Control c;
    c.style = WS_CHILD | WS_VISIBLE | kind->style;
    if (kind->atom) {
      c.cls.present = c.cls.isId = true;
      c.cls.id = kind->atom;
    }
    auto rect = [&](bool sizeOptional) {
      c.x = Short("x");
      ExpectComma();
      c.y = Short("y");
      if (sizeOptional && !AcceptPunct(",")) return false;
      if (!sizeOptional) ExpectComma();
      c.cx = Short("width");
      ExpectComma();
      c.cy = Short("height");
      return true;
    };
    auto tail = [&](bool withStyle) {
      if (withStyle) {
        if (!AcceptPunct(",")) return;
        c.style = Style(c.style);
      }
      if (!AcceptPunct(",")) return;
      c.exStyle = Style(0);
      if (ex && AcceptPunct(",")) c.helpId = static_cast<uint32_t>(Number());
    };
    switch (kind->form) {
      case ControlKind::TextForm:
        c.text = ControlText();
        ExpectComma();
        c.id = ControlId();
        ExpectComma();
        rect(false);
        tail(true);
        break;
      case ControlKind::IdForm:
        c.text.present = true;  // empty text
        c.id = ControlId();
        ExpectComma();
        rect(false);
        tail(true);
        break;
      case ControlKind::IconForm:
        c.text = ControlText();
        ExpectComma();
        c.id = ControlId();
        ExpectComma();
        if (rect(true)) tail(true);
        break;
      case ControlKind::ControlForm: {
        c.text = ControlText();
        ExpectComma();
        c.id = ControlId();
        ExpectComma();
        const Token& clsTok = Peek();
        c.cls.present = true;
        std::string name = clsTok.kind == Token::String ? Upper(Narrow(clsTok.str))
                           : clsTok.kind == Token::Ident ? Upper(clsTok.text) : "";
        if (name.empty()) Fail(clsTok, "expected a window class name, not '" + Describe(clsTok) + "'");
        ++pos_;
        c.cls.isId = false;
        for (const auto& a : kClassAtoms) {
          if (name == a.name) {
            c.cls.isId = true;
            c.cls.id = a.atom;
          }
        }
        if (!c.cls.isId) {
          if (clsTok.kind != Token::String) Fail(clsTok, "unknown window class '" + clsTok.text + "' (give its name in quotes)");
          c.cls.name = clsTok.str;
        }
        ExpectComma();
        c.style = Style(c.style);
        ExpectComma();
        rect(false);
        tail(false);
        break;
      }
    }
    if (!ex && c.id > 0xFFFF && c.id != 0xFFFFFFFF) Fail(kwTok, "control id above 65535 needs DIALOGEX");
    if (IsBegin(Peek())) Fail(Peek(), "control data blocks are not supported");
    return c;
  }

  struct MenuItem {
    bool popup = false, separator = false;
    uint32_t flags = 0;
    uint32_t id = 0;
    std::u16string text;
    std::vector<MenuItem> children;
  };

  uint32_t MenuOptions() {
    uint32_t flags = 0;
    for (;;) {
      AcceptPunct(",");
      const Token& t = Peek();
      if (IsKeyword(t, "CHECKED")) flags |= 0x0008;
      else if (IsKeyword(t, "GRAYED")) flags |= 0x0001;
      else if (IsKeyword(t, "INACTIVE")) flags |= 0x0002;
      else if (IsKeyword(t, "HELP")) flags |= 0x4000;
      else if (IsKeyword(t, "MENUBARBREAK")) flags |= 0x0020;
      else if (IsKeyword(t, "MENUBREAK")) flags |= 0x0040;
      else return flags;
      ++pos_;
    }
  }

  std::vector<MenuItem> MenuItems() {
    const Token& begin = Peek();
    ExpectBegin();
    std::vector<MenuItem> items;
    while (!IsEndBlock(Peek())) {
      const Token& kw = Next();
      MenuItem item;
      if (IsKeyword(kw, "POPUP")) {
        item.popup = true;
        item.text = Text("menu text");
        item.flags = MenuOptions();
        item.children = MenuItems();
      } else if (IsKeyword(kw, "MENUITEM")) {
        if (IsKeyword(Peek(), "SEPARATOR")) {
          ++pos_;
          item.separator = true;
        } else {
          item.text = Text("menu text");
          ExpectComma();
          item.id = Word("command id");
          item.flags = MenuOptions();
        }
      } else {
        Fail(kw, "expected POPUP or MENUITEM, not '" + Describe(kw) + "'");
      }
      items.push_back(std::move(item));
    }
    ++pos_;
    if (items.empty()) Fail(begin, "empty menu block");
    return items;
  }

  static void WriteMenu(Bytes& out, const std::vector<MenuItem>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
      const MenuItem& m = items[i];
      uint32_t flags = m.flags | (i + 1 == items.size() ? 0x0080 /*MF_END*/ : 0);
      if (m.popup) {
        out.U16(flags | 0x0010 /*MF_POPUP*/);
        out.Text(m.text);
        WriteMenu(out, m.children);
      } else {
        out.U16(flags | (m.separator ? 0x0800 /*MF_SEPARATOR*/ : 0));
        out.U16(m.id);
        out.Text(m.text);
      }
    }
  }

  std::vector<uint8_t> Menu() {
    std::vector<MenuItem> items = MenuItems();
    Bytes out;
    out.U16(0);  // version
    out.U16(0);  // header size
    WriteMenu(out, items);
    return out.b;
  }

  std::vector<uint8_t> Accelerators() {
    ExpectBegin();
    struct Entry {
      uint32_t flags, key, id;
    };
    std::vector<Entry> entries;
    while (!IsEndBlock(Peek())) {
      const Token& ev = Peek();
      bool isText = ev.kind == Token::String;
      std::u16string text;
      uint32_t key = 0;
      if (isText) {
        text = Text("key");
      } else {
        key = Word("key code");
      }
      ExpectComma();
      uint32_t id = Word("command id");
      bool virtkey = false, ascii = false;
      uint32_t flags = 0;
      while (AcceptPunct(",")) {
        const Token& o = Next();
        if (IsKeyword(o, "VIRTKEY")) virtkey = true;
        else if (IsKeyword(o, "ASCII")) ascii = true;
        else if (IsKeyword(o, "NOINVERT")) flags |= 0x02;
        else if (IsKeyword(o, "SHIFT")) flags |= 0x04;
        else if (IsKeyword(o, "CONTROL")) flags |= 0x08;
        else if (IsKeyword(o, "ALT")) flags |= 0x10;
        else Fail(o, "unknown accelerator option '" + Describe(o) + "'");
      }
      if (virtkey && ascii) Fail(ev, "an accelerator is either ASCII or VIRTKEY");
      if (!virtkey && (flags & 0x0C)) Fail(ev, "SHIFT and CONTROL need VIRTKEY");
      if (isText) {
        if (text.size() == 2 && text[0] == u'^') {
          if (virtkey) Fail(ev, "a control character (^X) cannot be VIRTKEY");
          char16_t c = static_cast<char16_t>(std::toupper(text[1]));
          if (c < u'@' || c > u'_') Fail(ev, "invalid control character");
          key = c - 0x40;
        } else if (text.size() == 1) {
          key = virtkey ? static_cast<uint32_t>(std::toupper(text[0])) : text[0];
        } else {
          Fail(ev, "an accelerator key is one character or ^ and a letter");
        }
      }
      entries.push_back({flags | (virtkey ? 0x01u : 0u), key, id});
    }
    ++pos_;
    Bytes out;
    for (size_t i = 0; i < entries.size(); ++i) {
      out.U16(entries[i].flags | (i + 1 == entries.size() ? 0x80 : 0));
      out.U16(entries[i].key);
      out.U16(entries[i].id);
      out.U16(0);
    }
    return out.b;
  }

  // STRINGTABLE [options] BEGIN id, "text" ... END: the strings go into blocks of 16
  // (block n + 1 holds ids 16n..16n+15), written when the script is done.
  void StringTable() {
    ++pos_;
    while (!IsBegin(Peek())) {
      const Token& opt = Next();
      if (opt.kind != Token::Ident) Fail(opt, "expected BEGIN after STRINGTABLE");
      if (IsKeyword(opt, "LANGUAGE")) {
        Number();
        ExpectComma();
        Number();
      }
    }
    ++pos_;
    while (!IsEndBlock(Peek())) {
      const Token& at = Peek();
      uint32_t id = Word("string id");
      AcceptPunct(",");
      std::u16string text = Text("string");
      auto found = strings_.find(id);
      if (found != strings_.end())
        Fail(at, "string " + std::to_string(id) + " defined twice (first at " + found->second.second.file + ":" +
                     std::to_string(found->second.second.line) + ")");
      strings_[id] = {text, at};
    }
    ++pos_;
  }

 public:
  // The string blocks, once the whole script is read.
  void EmitStringBlocks(std::vector<Resource>& out) const {
    std::map<uint32_t, std::vector<std::pair<uint32_t, const std::u16string*>>> blocks;
    for (const auto& [id, entry] : strings_) blocks[id / 16 + 1].push_back({id % 16, &entry.first});
    for (const auto& [block, entries] : blocks) {
      std::vector<const std::u16string*> slots(16, nullptr);
      for (const auto& [slot, text] : entries) slots[slot] = text;
      Bytes b;
      for (const std::u16string* t : slots) {
        if (!t) {
          b.U16(0);
          continue;
        }
        if (t->size() > 0xFFFF) Fail(strings_.at((block - 1) * 16).second, "string too long");
        b.U16(static_cast<uint32_t>(t->size()));
        for (char16_t c : *t) b.U16(c);
      }
      Resource r;
      r.type = 6;
      r.numericName = true;
      r.id = block;
      r.data = b.b;
      r.at = entries.empty() ? Token{} : strings_.at((block - 1) * 16 + entries.front().first).second;
      out.push_back(std::move(r));
    }
  }

 private:
  std::vector<Token>& t_;
  size_t pos_ = 0;
  std::vector<Resource> resources_;
  std::map<uint32_t, std::pair<std::u16string, Token>> strings_;
};

std::string CString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out + "\"";
}

std::string DepEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '#') out.push_back('\\');
    if (c == '$') out.push_back('$');
    out.push_back(c);
  }
  return out;
}

void WriteFileAtomically(const std::string& path, const std::string& content) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw CompileError{path, 0, "cannot write the output"};
  }
  fs::rename(tmp, path);
}

int Usage() {
  std::fprintf(stderr, "usage: kxrc -o <blob> -m <manifest> [-d <depfile>] [-I <dir>]... <script.rc>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string blobPath, manifestPath, depPath, script;
  std::vector<std::string> includes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "-o") blobPath = value();
    else if (a == "-m") manifestPath = value();
    else if (a == "-d") depPath = value();
    else if (a == "-I") includes.push_back(value());
    else if (a.rfind("-I", 0) == 0) includes.push_back(a.substr(2));
    else if (!a.empty() && a[0] != '-' && script.empty()) script = a;
    else return Usage();
  }
  if (blobPath.empty() || manifestPath.empty() || script.empty()) return Usage();

  try {
    Preprocessor pp(includes);
    pp.Run(script);
    std::vector<Resource> resources = Parser(pp.Tokens()).Run();

    std::string blob, manifest = "// Generated by kxrc from " + script + ": do not edit.\n";
    for (const Resource& r : resources) {
      while (blob.size() % 16) blob.push_back('\0');
      std::string name = r.numericName ? std::to_string(r.id) : r.name;
      manifest += "KX_RESOURCE_ENTRY(\"" + std::to_string(r.type) + "\", " + CString(name) + ", " +
                  std::to_string(blob.size()) + ", " + std::to_string(r.data.size()) + ")\n";
      blob.append(r.data.begin(), r.data.end());
    }
    WriteFileAtomically(blobPath, blob);
    WriteFileAtomically(manifestPath, manifest);
    if (!depPath.empty()) {
      std::string dep = DepEscape(fs::absolute(blobPath).lexically_normal().string()) + ":";
      for (const std::string& d : pp.Dependencies()) dep += " " + DepEscape(d);
      WriteFileAtomically(depPath, dep + "\n");
    }
  } catch (const CompileError& e) {
    std::fprintf(stderr, "%s:%d: error: %s\n", e.file.c_str(), e.line, e.message.c_str());
    std::error_code ec;
    fs::remove(blobPath, ec);
    fs::remove(manifestPath, ec);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: error: %s\n", script.c_str(), e.what());
    return 1;
  }
  return 0;
}
