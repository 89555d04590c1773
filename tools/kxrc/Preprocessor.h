// kxrc's reading of a script: the tokens and the compile error, the lexer of a logical
// line, the #if expressions and the preprocessor (#define, #include, conditionals, the
// built-in symbols), which hands the parser (Parser.h) the script's tokens.
#pragma once

#include "Kxrc.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kxrc {

namespace fs = std::filesystem;

// Reads a script with its includes and produces one flat token list for the parser. File joins
// continued lines, strips comments and hands each line either to Directive, which keeps the macros
// and the stack of conditions, or to the Lexer and Expand, which add its tokens to the output.
// Built-in symbols are entered as macros before the first file, so they need no special case
// later. Expr evaluates #if lines as well as the parser's numbers, moving a position that its
// caller owns. Errors are thrown with file and line, so the first one ends the work.
struct CompileError {
  std::string file;
  int line;
  std::string message;
};

// kind decides which of text, value and str counts; the others keep their defaults. Each token
// carries its own place, because includes mix tokens of several files in one list.
struct Token {
  enum Kind { Ident, Number, String, Punct, End } kind = End;
  std::string text;    // identifier or punctuation
  int64_t value = 0;   // number
  std::u16string str;  // string literal
  std::string file;
  int line = 0;
};

// Callers rely on this never returning: Expr uses a pointer right after a null check that ends
// here, and Unary closes with a Fail in place of a return value.
[[noreturn]] inline void Fail(const Token& at, const std::string& message) {
  throw CompileError{at.file, at.line, message};
}
// For places where no token exists yet, such as a broken string or a faulty directive.
[[noreturn]] inline void Fail(const std::string& file, int line, const std::string& message) {
  throw CompileError{file, line, message};
}

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// the bytes of UTF-8 text can be where char is signed.
inline std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Code points from 0x10000 up become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
// part 0x3D gives 0xD83D and whose low ten bits 0x200 give 0xDE00.
inline void AppendCodePoint(std::u16string& out, uint32_t cp) {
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
  // Keeps a reference to the text, which must live until All returns. A temporary passed in the
  // same expression, as in Lexer(args.substr(e), file, line).All(), lasts long enough.
  Lexer(const std::string& text, std::string file, int line) : s_(text), file_(std::move(file)), line_(line) {}

  // The End token stops the loop and is not added, so users of the list detect its end by
  // comparing their position with its size.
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

  // Decodes the character at i and moves i behind it. The lead byte gives the number of further
  // bytes: C3 A9 has one, its payload bits are 3 and 0x29, and 3 << 6 | 0x29 is 0xE9. A byte that
  // cannot lead a sequence gives -1 and fails.
  uint32_t DecodeUtf8(size_t& i) {
    unsigned char c = static_cast<unsigned char>(s_[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Refuses a sequence cut off by the end of the line before the loop below could read beyond
    // the text.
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
    // Must come before the identifier test, or the L would become a token of its own. The prefix
    // is dropped, as string tokens hold UTF-16 with or without it.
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
      // Counts UTF-16 units, so a character above U+FFFF, which takes two, is refused as well.
      if (v.size() != 1) Fail(t, "a character constant holds one character");
      t.value = v[0];
      return t;
    }
    // Pairs are tried before single characters, otherwise "<<" would become two '<' tokens.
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

  // Decimal unless 0x stands in front; a leading 0 does not mean octal, so 010 is 10. The scan
  // accepts hexadecimal digits and stops at one too large for the base: 12ab stops at 'a', which
  // the last test then reports as malformed. Suffixes such as UL are skipped.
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
      // Tested after each digit, so v fits in 32 bits before the next multiplication and cannot
      // overflow its 64. The largest number accepted is 4294967295.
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

  // Starts behind the opening quote and leaves pos_ behind the closing one. Numeric escapes add
  // one UTF-16 unit as it stands, while plain text is decoded from UTF-8 and may add two.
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
            // Takes as many digits as follow, up to the four of a UTF-16 unit: \x41 is 'A', but in
            // \x41BC the letters B and C belong to the number.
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
              // The first octal digit is already in e, and at most two more are taken: \101 gives
              // 65, and \0 a zero character.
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
  // Precedence climbing: consumes operators that bind at least as tightly as minPrec and leaves
  // the first other token to the caller. The right side is read one level higher, so equal
  // operators group to the left: 10 - 4 - 3 reads 4 alone, gets 6, and then 3.
  int64_t Parse(int minPrec = 0) {
    int64_t lhs = Unary();
    for (;;) {
      const Token* op = Peek();
      int prec = op && op->kind == Token::Punct ? Precedence(op->text) : -1;
      if (prec < minPrec || prec < 0) return lhs;
      ++pos_;
      // Both arms are evaluated, which also moves the position past them, and one result is kept.
      // Reading the second arm at the same level groups a ? b : c ? d : e to the right.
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
  // At the end of the list the error is placed on the last token, which exists because an operand
  // has been read before any call of this.
  void Expect(const char* p) {
    const Token* t = Peek();
    if (!t || t->kind != Token::Punct || t->text != p)
      Fail(t ? *t : t_.back(), std::string("expected '") + p + "' in expression");
    ++pos_;
  }
  // Gives -1 for punctuation that is no binary operator, such as ',' or ')'. This is how Parse
  // ends there without consuming it.
  static int Precedence(const std::string& op) {
    static const std::map<std::string, int> table = {
        {"?", 1}, {"||", 2}, {"&&", 3}, {"|", 4}, {"^", 5}, {"&", 6}, {"==", 7}, {"!=", 7},
        {"<", 8}, {">", 8}, {"<=", 8}, {">=", 8}, {"<<", 9}, {">>", 9}, {"+", 10}, {"-", 10},
        {"*", 11}, {"/", 11}, {"%", 11}};
    auto it = table.find(op);
    return it == table.end() ? -1 : it->second;
  }
  // Works in 64 bits, so 0x80000000 stays positive. ~0x10 is negative here and becomes 0xFFFFFFEF
  // when the parser casts a style term to 32 bits.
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
    // The mask keeps the count below the width of int64_t, as shifting by 64 or more is undefined
    // in C++.
    if (o == "<<") return a << (b & 63);
    if (o == ">>") return a >> (b & 63);
    if (o == "+") return a + b;
    if (o == "-") return a - b;
    if (o == "*") return a * b;
    if (b == 0) Fail(op, "division by zero");
    return o == "/" ? a / b : a % b;
  }
  // A sign applies to the next Unary only and so binds tighter than binary operators: -2 + 3 is 1.
  // A parenthesis starts again at the lowest level, which is also how a '|' can stand inside a
  // style term.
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
  // Each built-in becomes a macro of a single token, a string if text is set and otherwise a
  // number. A script can therefore test it with #ifdef, replace it or remove it with #undef.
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
  // Refers to the list inside this object, which must therefore stay alive while a Parser built on
  // it is in use.
  std::vector<Token>& Tokens() { return out_; }
  // Absolute paths of the files opened, the script itself first; a file included twice appears
  // twice.
  const std::vector<std::string>& Dependencies() const { return deps_; }

 private:
  // State of one open #if. active is already combined with parentActive, so the innermost entry
  // alone decides. taken records that a branch was chosen and keeps later ones off; sawElse bars
  // any #elif or #else after the #else.
  struct Cond {
    bool parentActive;
    bool active;
    bool taken;
    bool sawElse;
  };

  bool Active() const { return conds_.empty() || conds_.back().active; }

  // Reads one file and, through Directive, calls itself for includes. With headerOnly its
  // directives count, but its other lines yield no tokens, so C declarations in a header never
  // reach the lexer.
  void File(const std::string& path, bool headerOnly, int depth) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(includedFrom_.empty() ? path : includedFrom_.back().first, includedFrom_.empty() ? 0 : includedFrom_.back().second,
                  "cannot open '" + path + "'");
    deps_.push_back(fs::absolute(path).lexically_normal().string());
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    // A UTF-8 byte order mark is removed, or it would hide a '#' at the start of the first line
    // and be an unexpected character elsewhere.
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
        // The carriage return is gone by now, so continuation works with both kinds of line ends.
        // A backslash at the very end of the file has nothing to join and stays in the line.
        // Errors in a joined line name its first physical line.
        if (!phys.empty() && phys.back() == '\\' && pos < text.size()) {
          phys.pop_back();
          line += phys;
          ++lineNo;
          continue;
        }
        line += phys;
        break;
      }
      // Comments go before the search for '#', so a directive may follow a comment and one inside
      // a comment is ignored.
      line = StripComments(line, inComment, path, startLine);
      size_t first = line.find_first_not_of(" \t");
      // Directives are handled even in skipped parts, as nested #if and #endif must still be
      // counted there.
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
    // A file must leave the stack of conditions as deep as it found it, so an #if opened in an
    // include cannot run on into the file that included it.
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
        // A backslash is copied together with the next character, so an escaped quote does not end
        // the string. A doubled quote ends and reopens it at once, which comes to the same.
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

  // Replaces macros recursively and appends the result to out. expanding holds the names being
  // replaced, and such a name is passed on as it is: with A defined as B and B as A, the input A
  // ends as the identifier A instead of recursing forever. The name is released afterwards, so its
  // next use expands again.
  void Expand(const std::vector<Token>& in, std::vector<Token>& out, std::set<std::string>& expanding) {
    for (const Token& t : in) {
      auto it = t.kind == Token::Ident ? macros_.find(t.text) : macros_.end();
      if (it == macros_.end() || expanding.count(t.text)) {
        out.push_back(t);
        continue;
      }
      expanding.insert(t.text);
      // A copy, because the place of use is written into the tokens and the stored macro has to
      // stay as it was.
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
      // In a skipped part the expression is not evaluated, so faults in it raise no error. cond is
      // then false, and parentActive keeps the later branches off.
      bool cond = parent && Evaluate(args, file, line);
      conds_.push_back({parent, parent && cond, cond, false});
      return;
    }
    if (name == "elif" || name == "else") {
      if (conds_.empty() || conds_.back().sawElse) Fail(file, line, "#" + name + " without #if");
      Cond& c = conds_.back();
      // Evaluated only if the branch can still be chosen. After #if 1, an #elif is not looked at,
      // and taken keeps both it and the #else inactive.
      bool cond = name == "else" || (c.parentActive && !c.taken && Evaluate(args, file, line));
      // Has to come before taken is updated, or a branch would shut itself off.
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
    // From here on directives count only in active parts, so a skipped #error, #include or unknown
    // directive does nothing.
    if (!Active()) return;
    if (name == "define") {
      size_t k = args.find_first_not_of(" \t");
      size_t e = k;
      while (e < args.size() && (std::isalnum(static_cast<unsigned char>(args[e])) || args[e] == '_')) ++e;
      if (k == std::string::npos || k == e || std::isdigit(static_cast<unsigned char>(args[k])))
        Fail(file, line, "#define needs a name");
      std::string macro = args.substr(k, e - k);
      // Only a parenthesis directly behind the name makes a macro with arguments; #define X (1)
      // has a space there and is a plain macro.
      if (e < args.size() && args[e] == '(') {
        if (headerOnly) return;  // function-like macros of headers are of no use here
        Fail(file, line, "macros with arguments are not supported: " + macro);
      }
      // The body is stored unexpanded and replaced at each use, so it may name macros defined
      // later. A new definition silently replaces the old one, and an empty body expands to
      // nothing.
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
      // A quoted name is looked up beside the including file first and then in includeDirs_ in
      // their order; a name in <> uses includeDirs_ alone. The first regular file wins.
      if (close == '"') candidates.push_back(fs::path(file).parent_path() / target);
      for (const std::string& dir : includeDirs_) candidates.push_back(fs::path(dir) / target);
      for (const fs::path& p : candidates) {
        if (!fs::is_regular_file(p)) continue;
        // depth belongs to the including file and is 0 for the script given to Run. The limit
        // stops files that include each other without end.
        if (depth > 32) Fail(file, line, "#include nested too deeply");
        std::string ext = Upper(p.extension().string());
        includedFrom_.emplace_back(file, line);
        // Only these three extensions count as scripts whose text yields tokens; any other file is
        // read for its directives. The entry in includedFrom_ lets File report a failure to open
        // at the #include line.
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
      // Has to happen before Expand, which would otherwise replace the very name being asked
      // about. The result is a number token, 1 or 0, at the place of the name.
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
    // Names left after expansion count as 0, so #if FOO > 2 is false when FOO is not defined.
    int64_t v = Expr(expanded, pos, true).Parse();
    // Parse stops at the first token it cannot use, so leftovers, as in #if 1 2, show only by this
    // comparison.
    if (pos != expanded.size()) Fail(expanded[pos], "unexpected text after the expression");
    return v != 0;
  }

  std::vector<std::string> includeDirs_;
  std::map<std::string, std::vector<Token>> macros_;
  std::vector<Cond> conds_;
  std::vector<Token> out_;
  std::vector<std::string> deps_;
  // The #include lines being followed, innermost last, as file and line.
  std::vector<std::pair<std::string, int>> includedFrom_;
};


}  // namespace kxrc
