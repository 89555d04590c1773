// kxrc's compilation of the preprocessed tokens: the little-endian writer, the dialog
// controls' keywords and class atoms, and the parser of DIALOG/DIALOGEX, MENU,
// ACCELERATORS and STRINGTABLE statements into the binary resource templates.
#pragma once

#include "Preprocessor.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kxrc {

// Turns the token list into binary Windows resources in one pass. Run reads statement after
// statement; each one finds its type, a method for that type parses the body and writes it through
// Bytes, and the result joins one list. String tables are the exception: their strings are
// gathered over the whole script and become resources after the last statement. The methods share
// one position in the tokens, which Expr also moves when it reads a number, so the order of calls
// is the order of the grammar. Errors leave through Fail, which throws, so a faulty script yields
// no list at all.
struct Bytes {
  std::vector<uint8_t> b;
  void U8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
  // Low byte first, whatever the host: 0x1234 gives 34 12. Higher bits are dropped without a
  // check, which is how negative coordinates pass: -1 cast to uint32_t comes out as FF FF.
  void U16(uint32_t v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // An empty string is one zero word, the same bytes as an absent NameOrId. String blocks do not
  // use this method, as they store a length instead of a closing zero.
  void Text(const std::u16string& s) {
    for (char16_t c : s) U16(c);
    U16(0);
  }
  // Pads relative to the start of b, so it is right only while b holds the template from its first
  // byte: 26 bytes become 28.
  void AlignDword() {
    while (b.size() % 4) U8(0);
  }
};

// A name or an ordinal (sz_Or_Ord of the templates).
struct NameOrId {
  // present false overrides the other fields; otherwise isId picks between id and name.
  bool isId = false;
  uint32_t id = 0;
  std::u16string name;
  bool present = false;
  // The first word tells a reader which form follows: 0 for nothing, 0xFFFF for an ordinal in the
  // next word, otherwise the first character of a text. Class 0x80 gives FF FF 80 00.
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

// One control as parsed, held back until the whole block is read, because the template states the
// number of controls before the first of them.
struct Control {
  NameOrId cls;
  NameOrId text;
  uint32_t id = 0;
  int64_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t style = 0, exStyle = 0, helpId = 0;
};

// numericName tells whether id or name identifies the resource. data holds the finished template
// bytes, and at is a copy of the token that began the definition, so that a message about a second
// one can name the place of the first.
struct Resource {
  uint32_t type;
  bool numericName;
  uint32_t id;
  std::string name;
  std::vector<uint8_t> data;
  Token at;
};

// One row per control keyword: form selects the order of operands in ControlStatement, atom the
// window class, style the bits added to WS_CHILD and WS_VISIBLE. An atom of 0 means that the
// statement names the class itself, as CONTROL does.
struct ControlKind {
  const char* keyword;
  enum Form { TextForm, IdForm, IconForm, ControlForm } form;
  uint16_t atom;
  uint32_t style;
};

// The values of the Windows constants with these names. WS_CAPTION contains the bit of WS_BORDER,
// so a dialog with a caption gets a border as well.
constexpr uint32_t WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_TABSTOP = 0x00010000,
                   WS_GROUP = 0x00020000, WS_BORDER = 0x00800000, WS_POPUP = 0x80000000,
                   WS_SYSMENU = 0x00080000, WS_CAPTION = 0x00C00000, DS_SETFONT = 0x40;

// Keywords must be in capitals, since IsKeyword compares them with the token in upper case. Rows
// with the same class, such as the buttons with 0x80, differ in the low bits of their style.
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

// Classes that a CONTROL statement gives by name but the template stores as an ordinal. The
// script's name is compared in upper case, so "Button" finds 0x80.
const struct {
  const char* name;
  uint16_t atom;
} kClassAtoms[] = {{"BUTTON", 0x80}, {"EDIT", 0x81}, {"STATIC", 0x82}, {"LISTBOX", 0x83},
                   {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};

// Each UTF-16 unit from 0x80 up becomes one '?', so a character held as a surrogate pair gives
// two. The result suits messages and ASCII comparisons, not text that must survive unchanged.
inline std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

class Parser {
 public:
  // Keeps a reference, so the tokens must outlive the parser and stay unchanged: methods hold
  // references to single tokens while they read on.
  explicit Parser(std::vector<Token>& toks) : t_(toks) {}

  // Good for one call: the list is moved out and the position stays at the end. String blocks come
  // last, since a later STRINGTABLE may still add to a block that an earlier one began.
  std::vector<Resource> Run() {
    while (!AtEnd()) Statement();
    EmitStringBlocks(resources_);
    return std::move(resources_);
  }

 private:
  bool AtEnd() const { return pos_ >= t_.size(); }
  // Past the end it gives a token of kind End with the place of the last token, so keyword tests
  // fail to match and errors still name a line. That token is static and is written again by each
  // later call past the end.
  const Token& Peek(size_t ahead = 0) const {
    static Token end;
    if (pos_ + ahead < t_.size()) return t_[pos_ + ahead];
    end.file = t_.empty() ? "" : t_.back().file;
    end.line = t_.empty() ? 0 : t_.back().line;
    return end;
  }
  // Fails at the end of the script instead of returning an End token. This is what stops the loops
  // that read with it until BEGIN or END when a block is never opened or closed.
  const Token& Next() {
    const Token& t = Peek();
    if (AtEnd()) Fail(t, "unexpected end of the script");
    ++pos_;
    return t;
  }
  // kw must be in capitals. Quoted text does not match, so the string "BEGIN" opens no block.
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

  // Expr takes pos_ by reference and leaves it on the first token that does not belong to the
  // expression, such as a comma or a keyword. A name still standing here was not a macro and is an
  // error.
  int64_t Number() {
    Expr e(t_, pos_, false);
    return e.Parse();
  }
  // The range of a signed word, so that the cut to 16 bits in U16 loses nothing. The token is
  // noted before Number moves on, so an error points at the start of the expression.
  int64_t Short(const char* what) {
    const Token& at = Peek();
    int64_t v = Number();
    if (v < -32768 || v > 32767) Fail(at, std::string(what) + " out of range: " + std::to_string(v));
    return v;
  }
  // Takes the signed and the unsigned spelling of a 16-bit value: -1 and 65535 both give 0xFFFF.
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
    // Terms act on value from left to right. An LTEXT starts with 0x50020000; NOT 0x00020000 | 0x1
    // clears that to 0x50000000 and then gives 0x50000001. Each Expr has to stop before '|', or it
    // would take the next term along and meet a NOT there as an undefined symbol.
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

  // Serves a dialog's menu and class. A bare name is put in capitals, a quoted one keeps its case.
  // NOT is not taken as a name; it goes to Word, where it fails as an undefined symbol.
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
    // The language is read and has no effect on the output. This test and the one for STRINGTABLE
    // come before the name is read, as these statements have none.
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
    // Two identifiers in a row are a name and a type. A name that #define maps to a number arrives
    // as that number and takes the last branch, where the expression ends at the type keyword: 100
    // + 1 DIALOG has the id 101.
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
    // These words may follow the type and are passed over; nothing of them reaches the resource.
    auto skipFlags = [&] {
      while (std::any_of(std::begin(memoryFlags), std::end(memoryFlags),
                         [&](const char* f) { return IsKeyword(Peek(), f); }))
        ++pos_;
    };
    skipFlags();
    // 5, 4 and 9 are the Windows resource types of dialogs, menus and accelerators;
    // EmitStringBlocks uses 6 for string blocks.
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

  // Everything is read into locals first and written after the end of the block, since the header
  // holds the control count and a style that depends on CAPTION and FONT. These options may come
  // in any order, and a repeated STYLE or CAPTION replaces the earlier one.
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
    // weight, italic and charset are read and written for DIALOGEX only; charset stays 1 unless
    // FONT gives its fifth operand.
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
    // Without STYLE the style is 0x80880000; a caption makes that 0x80C80000, and a font as well
    // 0x80C80040. The caption and font bits are also added to a style that the script gives.
    if (!haveStyle) style = WS_POPUP | 0x00800000 /*WS_BORDER*/ | WS_SYSMENU;
    if (haveCaption) style |= WS_CAPTION;
    if (haveFont) style |= DS_SETFONT;

    std::vector<Control> controls;
    while (!IsEndBlock(Peek())) controls.push_back(ControlStatement(ex));
    ++pos_;
    if (controls.size() > 65535) Fail(Peek(), "too many controls");

    Bytes out;
    // The two headers differ in order as well as in length: DIALOGEX starts with 1 and 0xFFFF and
    // puts the extended style before the style, while DIALOG starts with the style. Up to the end
    // of the rectangle that makes 26 bytes against 18.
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
    // Tests the style bit and not haveFont, because that bit announces these fields to the reader
    // of the template. A STYLE that holds 0x40 without a FONT statement writes size 0 and an empty
    // face name.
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
      // Windows expects each control on a multiple of four bytes, and the texts before it can end
      // off one. Padding goes in front of a control, so none follows the last.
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
      // DIALOG has room for 16 bits of the id. ControlStatement has refused larger ones except
      // 0xFFFFFFFF, which becomes 0xFFFF here.
      if (ex) out.U32(c.id);
      else out.U16(c.id & 0xFFFF);
      c.cls.Write(out);
      c.text.Write(out);
      out.U16(0);  // no creation data
    }
    return out.b;
  }

  // A number is the ordinal of a resource, as in ICON 101, 5, 10, 10, and is written after the
  // word 0xFFFF.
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

  // -1 is allowed and becomes 0xFFFFFFFF, the customary id of static controls that the program
  // never addresses.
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
    // These defaults are the start value handed to Style, so the script adds to them and can take
    // single bits away with NOT.
    c.style = WS_CHILD | WS_VISIBLE | kind->style;
    if (kind->atom) {
      c.cls.present = c.cls.isId = true;
      c.cls.id = kind->atom;
    }
    // Returns false only if the size was left out, which ICON allows: width and height then stay
    // 0, and the caller skips tail, as the comma it would look for is not there.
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
    // Reads what may follow the rectangle: style, extended style and, in DIALOGEX, a help id, each
    // possible only after the one before it. CONTROL passes false, because its style stands before
    // the rectangle.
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
        // A known class is stored by its atom, quoted or not. Another one must be quoted, and its
        // text is then taken from the token, since name is in capitals and has lost the non-ASCII
        // characters.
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

  // Commas between options may be left out, and the first token that is no option stays for the
  // caller. The values are bits of the template's flag word, so options combine: CHECKED, GRAYED
  // gives 0x0009.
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

  // Calls itself for each POPUP, so the items nest as the blocks do. An empty block is refused
  // because a level's end is marked on its last item, and without one WriteMenu could not mark it.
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

  // Writes depth first; a popup has no id, and its children follow its text directly. A sole POPUP
  // "File" with MENUITEM "Open", 10 and a separator gives 0x0090 "File", 0x0000 10 "Open", 0x0880
  // 0 and an empty text. The bit 0x0080 ends each level separately.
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
    // Entries are gathered before writing because the last one carries the end mark 0x80.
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
      // 0x0C covers SHIFT and CONTROL; ALT and NOINVERT pass without VIRTKEY.
      if (!virtkey && (flags & 0x0C)) Fail(ev, "SHIFT and CONTROL need VIRTKEY");
      if (isText) {
        // "^C" gives 3, as 'C' is 0x43, and "^c" gives the same because the letter is raised
        // first. A single "^" has size 1 and stands for the character itself.
        if (text.size() == 2 && text[0] == u'^') {
          if (virtkey) Fail(ev, "a control character (^X) cannot be VIRTKEY");
          char16_t c = static_cast<char16_t>(std::toupper(text[1]));
          if (c < u'@' || c > u'_') Fail(ev, "invalid control character");
          key = c - 0x40;
        } else if (text.size() == 1) {
          // The virtual-key code of a letter is that of its capital, so "a" gives 0x41 with
          // VIRTKEY and 0x61 without.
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
    // Identifiers before BEGIN are accepted and ignored, memory flags included; LANGUAGE needs its
    // own case because its operands are not identifiers.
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
      // strings_ spans all STRINGTABLE statements, so an id used again in another table is found
      // too.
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
    // Id 35 goes to block 35 / 16 + 1 = 3, slot 3. strings_ is sorted by id, so blocks come out in
    // rising order and the first entry of a block has its lowest id. The pointers lead into
    // strings_, which must not change until the blocks are written.
    for (const auto& [id, entry] : strings_) blocks[id / 16 + 1].push_back({id % 16, &entry.first});
    for (const auto& [block, entries] : blocks) {
      // A block has 16 slots even for a single string, since a reader finds a string by counting
      // from the first. A gap is a zero length; "Hi" is written as 2, 'H', 'i' with no closing
      // zero.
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
  // By id: the text and the token where the id stood, which the message about a second definition
  // needs.
  std::map<uint32_t, std::pair<std::u16string, Token>> strings_;
};


}  // namespace kxrc
