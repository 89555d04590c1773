/*
 * Checks compiled Windows resources byte by byte, then runs the resource compiler as a separate
 * program to check its diagnostics and side outputs. The template tests look up a resource in the
 * kxrc_tests module by name and type, then walk its bytes with a forward-moving cursor. Reads
 * therefore have to follow the binary layout exactly: one field read with the wrong width shifts
 * everything after it. The expected values mirror resources held in that module, so the two must
 * change together. The remaining tests write small scripts to a temporary directory and judge the
 * exit code, the output text and the files produced.
 */
#include <win32/resources.h>

#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Reads the little-endian fields of a template in order.
class Reader {
 public:
  Reader(const void* data, size_t size) : p_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint32_t U8() { return Need(1), p_[pos_++]; }
  uint32_t U16() {
    Need(2);
    // Low byte first: the bytes C8 00 give 0x00C8.
    uint32_t v = p_[pos_] | (p_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    // The low word is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated, and both reads move the cursor.
    uint32_t lo = U16();
    return lo | (U16() << 16);
  }
  // Narrowing to 16 bits before widening restores the sign, so 0xFFFF becomes -1 and not 65535.
  int32_t S16() { return static_cast<int16_t>(U16()); }
  // Reads UTF-16 units up to a zero word. The zero is consumed but not stored, which leaves the
  // cursor on the field that follows; an empty string still takes two bytes.
  std::u16string Text() {
    std::u16string s;
    while (char16_t c = static_cast<char16_t>(U16())) s.push_back(c);
    return s;
  }
  // A name or an ordinal: ordinals come back as "#<n>", nothing as "".
  std::u16string NameOrId() {
    Need(2);
    // Peeks without moving the cursor, because a first word other than 0xFFFF is already the first
    // character of the string and Text() must read it again. The words FFFF 0080 yield "#128",
    // while a lone 0000 goes through Text() and yields "".
    uint32_t first = p_[pos_] | (p_[pos_ + 1] << 8);
    if (first == 0xFFFF) {
      pos_ += 2;
      std::string n = std::string(1, '#').append(std::to_string(U16()));
      return std::u16string(n.begin(), n.end());
    }
    return Text();
  }
  // Rounds the offset up to a multiple of four: 5 becomes 8 and 8 stays 8. The offset counts from
  // the start of the template, so it matches real DWORD alignment only because Load() checks that
  // the start itself is aligned.
  void AlignDword() { pos_ = (pos_ + 3) & ~size_t{3}; }
  size_t Pos() const { return pos_; }
  bool AtEnd() const { return pos_ == size_; }

 private:
  // Kept as a separate void function because gtest's ASSERT macros return without a value and do
  // not compile in functions that return one.
  void Need(size_t n) { ASSERT_LE(pos_ + n, size_) << "read past the end"; }
  const uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
};

// Gives {nullptr, 0} when the resource is not found, so callers test the pointer before building a
// Reader. The pointer refers to the module's own resource data and is not freed.
std::pair<const void*, size_t> Load(LPCSTR name, LPCSTR type) {
  HMODULE mod = GetModuleHandleA("kxrc_tests");
  HRSRC r = FindResourceA(mod, name, type);
  if (!r) return {nullptr, 0};
  const void* p = LockResource(LoadResource(mod, r));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4, 0u) << "templates must be DWORD aligned";
  return {p, SizeofResource(mod, r)};
}

struct Item {
  uint32_t helpId, exStyle, style;
  int x, y, cx, cy;
  uint32_t id;
  std::u16string cls, text;
};

}  // namespace

TEST(Kxrc, DialogExTemplateHasTheDocumentedLayout) {
  auto [data, size] = Load(MAKEINTRESOURCE(1931), RT_DIALOG);
  ASSERT_NE(data, nullptr);
  Reader r(data, size);
  EXPECT_EQ(r.U16(), 1u);       // dlgVer
  EXPECT_EQ(r.U16(), 0xFFFFu);  // signature
  EXPECT_EQ(r.U32(), 77u);      // helpID
  EXPECT_EQ(r.U32(), 0x80u);    // WS_EX_TOOLWINDOW
  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT (with DS_SETFONT).
  EXPECT_EQ(r.U32(), 0x80C800C8u);
  EXPECT_EQ(r.U16(), 7u);
  EXPECT_EQ(r.S16(), 0);
  EXPECT_EQ(r.S16(), 0);
  EXPECT_EQ(r.S16(), 231);
  EXPECT_EQ(r.S16(), 31);
  EXPECT_EQ(r.NameOrId(), u"");  // menu
  EXPECT_EQ(r.NameOrId(), u"");  // class
  EXPECT_EQ(r.Text(), u"Propri\u00e9t\u00e9s");
  EXPECT_EQ(r.U16(), 8u);    // point size
  EXPECT_EQ(r.U16(), 400u);  // weight
  EXPECT_EQ(r.U8(), 0u);     // italic
  EXPECT_EQ(r.U8(), 1u);     // charset
  EXPECT_EQ(r.Text(), u"MS Shell Dlg");

  // Order matters, since items are compared by position. Classes written as "#n" are the
  // predefined ordinals: 128 is a button, 129 an edit control and 130 a static. The last item has
  // an ordinal as its text too, which is how an icon control names its icon.
  const std::vector<Item> expected = {
      {0, 0, 0x50010001, 114, 7, 50, 17, 1, u"#128", u"OK"},
      {0, 0, 0x50000000, 171, 7, 50, 17, 2, u"#128", u"Cancel"},  // NOT WS_TABSTOP
      {0, 0, 0x50010003, 7, 7, 105, 17, 11001, u"#128", u"Set as &default"},
      {0, 0, 0x50810080, 7, 30, 80, 13, 1001, u"#129", u""},
      {5, 0x20000, 0x50010001, 7, 50, 100, 15, 1017, u"msctls_trackbar32", u""},
      {0, 0, 0x50020000, 7, 70, 40, 8, 0xFFFFFFFF, u"#130", u"Say \"hi\"\tnow"},
      {0, 0, 0x50000003, 200, 40, 0, 0, 1002, u"#130", u"#128"},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    // Each item starts on a DWORD boundary, but the strings before it can end on any even offset.
    // This holds for the first item as well, which follows the font name.
    r.AlignDword();
    Item it{};
    it.helpId = r.U32();
    it.exStyle = r.U32();
    it.style = r.U32();
    it.x = r.S16();
    it.y = r.S16();
    it.cx = r.S16();
    it.cy = r.S16();
    it.id = r.U32();
    it.cls = r.NameOrId();
    it.text = r.NameOrId();
    EXPECT_EQ(r.U16(), 0u);  // creation data
    const Item& e = expected[i];
    EXPECT_EQ(std::tie(it.helpId, it.exStyle, it.style, it.id), std::tie(e.helpId, e.exStyle, e.style, e.id));
    EXPECT_EQ(std::tie(it.x, it.y, it.cx, it.cy), std::tie(e.x, e.y, e.cx, e.cy));
    EXPECT_EQ(it.cls, e.cls);
    EXPECT_EQ(it.text, e.text);
  }
  // No alignment comes before this check, so the template must end directly after the last
  // creation-data word, without padding.
  EXPECT_TRUE(r.AtEnd());
}

// The classic header starts with the style, followed by the extended style. It has no version,
// signature or help ID, and its font block holds just the point size and the face name.
TEST(Kxrc, ClassicDialogAndNamedDialog) {
  auto [data, size] = Load(MAKEINTRESOURCE(13036), RT_DIALOG);
  ASSERT_NE(data, nullptr);
  Reader r(data, size);
  EXPECT_EQ(r.U32(), 0x80C810C0u);  // DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_CENTERMOUSE|DS_SETFONT
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_EQ(r.U16(), 3u);
  EXPECT_EQ(r.S16(), 10);
  EXPECT_EQ(r.S16(), 20);
  EXPECT_EQ(r.S16(), 156);
  EXPECT_EQ(r.S16(), 47);
  EXPECT_EQ(r.NameOrId(), u"");
  EXPECT_EQ(r.NameOrId(), u"");
  EXPECT_EQ(r.Text(), u"");
  EXPECT_EQ(r.U16(), 8u);
  EXPECT_EQ(r.Text(), u"MS Sans Serif");
  struct Classic {
    uint32_t style;
    int x, y, cx, cy;
    uint32_t id;
    std::u16string cls, text;
  };
  const Classic expected[] = {{0x50810080, 14, 9, 128, 13, 13063, u"#129", u""},
                              {0x50010001, 47, 29, 50, 14, 1, u"#128", u"OK"},
                              {0x50210003, 102, 29, 50, 60, 1002, u"#133", u""}};
  for (const Classic& e : expected) {
    r.AlignDword();
    EXPECT_EQ(r.U32(), e.style);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.S16(), e.x);
    EXPECT_EQ(r.S16(), e.y);
    EXPECT_EQ(r.S16(), e.cx);
    EXPECT_EQ(r.S16(), e.cy);
    EXPECT_EQ(r.U16(), e.id);  // a WORD in the classic format
    EXPECT_EQ(r.NameOrId(), e.cls);
    EXPECT_EQ(r.NameOrId(), e.text);
    EXPECT_EQ(r.U16(), 0u);
  }
  EXPECT_TRUE(r.AtEnd());

  auto [named, namedSize] = Load("splash", RT_DIALOG);  // names ignore letter case
  ASSERT_NE(named, nullptr);
  Reader n(named, namedSize);
  // Skips version, signature, help ID and extended style, 12 bytes in all, to reach the style. The
  // comma operator keeps the reads in left-to-right order.
  n.U16(), n.U16(), n.U32(), n.U32();
  EXPECT_EQ(n.U32(), 0x80000000u) << "STYLE replaces the default dialog style";
  EXPECT_EQ(n.U16(), 0u);
}

TEST(Kxrc, MenuTemplateNestsPopupsAndMarksTheLastItems) {
  auto [data, size] = Load(MAKEINTRESOURCE(128), RT_MENU);
  ASSERT_NE(data, nullptr);
  Reader r(data, size);
  EXPECT_EQ(r.U16(), 0u);  // version
  EXPECT_EQ(r.U16(), 0u);  // header size
  struct Entry {
    int depth;
    uint32_t flags;
    uint32_t id;  // 0xFFFFFFFF for popups (they carry none)
    std::u16string text;
  };
  std::vector<Entry> got;
  // Walks one level; popups recurse, MF_END (0x80) ends the level.
  std::function<void(int)> level = [&](int depth) {
    for (;;) {
      uint32_t flags = r.U16();
      Entry e{depth, flags, 0xFFFFFFFF, {}};
      // Bit 0x10 marks a popup, which has no ID word; reading one would swallow the first
      // character of its text.
      if (!(flags & 0x10)) e.id = r.U16();
      e.text = r.Text();
      got.push_back(e);
      // Children follow their popup directly, so they are walked before the popup's own end bit is
      // tested. "&View" (0x4090) carries both bits: its children are read first, and then level 0
      // ends.
      if (flags & 0x10) level(depth + 1);
      if (flags & 0x80) return;
    }
  };
  level(0);
  EXPECT_TRUE(r.AtEnd());
  const std::vector<Entry> expected = {
      {0, 0x0010, 0xFFFFFFFF, u"&File"},
      {1, 0x0000, 0xE101, u"&Open...\tCtrl+O"},
      {1, 0x0800, 0, u""},  // separator
      {1, 0x0081, 2, u"E&xit"},
      {0, 0x4090, 0xFFFFFFFF, u"&View"},
      {1, 0x0008, 32771, u"&Grid"},
      {1, 0x0090, 0xFFFFFFFF, u"&Zoom"},
      {2, 0x00A2, 57664, u"100 %"},
  };
  // Fatal on a mismatch, because the loop below indexes both vectors with the same i.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].depth, expected[i].depth);
    EXPECT_EQ(got[i].flags, expected[i].flags);
    EXPECT_EQ(got[i].id, expected[i].id);
    EXPECT_EQ(got[i].text, expected[i].text);
  }
}

TEST(Kxrc, AcceleratorEntries) {
  auto [data, size] = Load(MAKEINTRESOURCE(129), RT_ACCELERATOR);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(size, 5 * 8u);
  const uint16_t expected[5][3] = {
      {0x0B, 'O', 0xE101},  // VIRTKEY | NOINVERT | CONTROL
      {0x01, 0x70, 57664},  // VK_F1
      {0x15, 'G', 32771},   // VIRTKEY | SHIFT | ALT: letters of virtual keys are upper case
      {0x00, 17, 2},        // "^Q": the control character
      {0x80, 'a', 1},       // ASCII, last entry
  };
  Reader r(data, size);
  for (const auto& e : expected) {
    EXPECT_EQ(r.U16(), e[0]);
    EXPECT_EQ(r.U16(), e[1]);
    EXPECT_EQ(r.U16(), e[2]);
    // Each entry is padded to 8 bytes by a zero word after flags, key and command ID.
    EXPECT_EQ(r.U16(), 0u);
  }
}

// A string's block is id / 16 + 1 and its slot is id % 16, so id 19 sits in block 2, slot 3.
TEST(Kxrc, StringTablesAreBlocksOfSixteenCountedStrings) {
  // Ids 1 and 2 in block 1 (ids 0..15), id 19 in block 2 (ids 16..31).
  struct Case {
    int block;
    std::vector<std::u16string> slots;
  };
  const Case cases[] = {
      {1, {u"", u"Unknown file type", u"Film \u00ab \u00e9t\u00e9 \u00bb"}},
      {2, {u"", u"", u"", u"Caf\u00e9 \u00e0 c\u00f4t\u00e9"}},
  };
  for (const Case& c : cases) {
    auto [data, size] = Load(MAKEINTRESOURCE(c.block), RT_STRING);
    ASSERT_NE(data, nullptr) << c.block;
    Reader r(data, size);
    for (int slot = 0; slot < 16; ++slot) {
      // Strings carry a length and no terminator, so Text() cannot read them. An unused slot is
      // still present as a zero length, which is why all 16 are read.
      uint32_t length = r.U16();
      std::u16string text;
      for (uint32_t k = 0; k < length; ++k) text.push_back(static_cast<char16_t>(r.U16()));
      std::u16string expected = slot < static_cast<int>(c.slots.size()) ? c.slots[slot] : u"";
      EXPECT_EQ(text, expected) << "block " << c.block << " slot " << slot;
    }
    EXPECT_TRUE(r.AtEnd());
  }
  EXPECT_EQ(Load(MAKEINTRESOURCE(3), RT_STRING).first, nullptr);
}

// Dialog 1931 does exist in kxrc_tests, as the first test shows. Each lookup here changes one part
// of that key, first the module and then the type.
TEST(Kxrc, ResourcesBelongToTheirModule) {
  EXPECT_EQ(FindResourceA(GetModuleHandleA("other"), MAKEINTRESOURCE(1931), RT_DIALOG), nullptr);
  EXPECT_EQ(FindResourceA(GetModuleHandleA("kxrc_tests"), MAKEINTRESOURCE(1931), RT_MENU), nullptr);
}

TEST(Kxrc, ErrorsNameFileAndLineAndWriteNothing) {
  struct Case {
    const char* script;
    const char* where;  // "<file>:<line>"
    const char* message;
  };
  const Case cases[] = {
      {"1 DIALOGEX 0,0,10,10\nBEGIN\n  PUSHBUTTON \"x\", 1, 0, 0, 10\nEND\n", "bad.rc:4", "expected ','"},
      {"1 DIALOGEX 0,0,10,10\nBEGIN\n  LTEXT \"x\", IDC_MISSING, 0,0,1,1\nEND\n", "bad.rc:3",
       "undefined symbol 'IDC_MISSING'"},
      {"\n1 BITMAP \"x.bmp\"\n", "bad.rc:2", "unsupported resource type 'BITMAP'"},
      {"1 MENU\nBEGIN\n MENUITEM \"abc, 1\nEND\n", "bad.rc:3", "not closed"},
      {"#include \"nope.h\"\n", "bad.rc:1", "cannot find include file 'nope.h'"},
      {"1 ACCELERATORS\nBEGIN\n \"A\", 1, SHIFT\nEND\n", "bad.rc:3", "SHIFT and CONTROL need VIRTKEY"},
      {"1 MENU\nBEGIN\n MENUITEM \"a\", 1\nEND\n\n1 MENU\nBEGIN\n MENUITEM \"b\", 2\nEND\n", "bad.rc:6",
       "defined twice"},
      {"#include \"hdr.h\"\n", "hdr.h:2", "#error stop here"},
      {"1 DIALOGEX 0,0,1,1\nCAPTION \"\xff\"\nBEGIN\nEND\n", "bad.rc:2", "not valid UTF-8"},
      {"1 DIALOGEX 0,0,40000,1\nBEGIN\nEND\n", "bad.rc:1", "width out of range"},
      {"#ifdef X\n1 MENU\n", "bad.rc:2", "#if without #endif"},
      {"1 DIALOGEX 0,0,1,1\nBEGIN\n  CONTROL \"\", 5, Trackbar, 0, 0,0,1,1\nEND\n", "bad.rc:3",
       "unknown window class 'Trackbar'"},
      {"1 MENU\nBEGIN\nEND\n", "bad.rc:2", "empty menu block"},
      {"1 DIALOG 0,0,1,1\nBEGIN\n  LTEXT \"\", 70000, 0,0,1,1\nEND\n", "bad.rc:3", "needs DIALOGEX"},
      {"STRINGTABLE\nBEGIN\n 5, \"a\"\nEND\nSTRINGTABLE\nBEGIN\n 5, \"b\"\nEND\n", "bad.rc:7",
       "string 5 defined twice (first at "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    kxtest::TempDir dir("kxrc");
    dir.Write("hdr.h", "#define OK 1\n#error stop here\n");
    std::string script = dir.Write("bad.rc", c.script);
    std::string out;
    int rc = kxtest::RunProgram({KXRC_PATH, "-o", dir.File("out.res"), "-m", dir.File("out.inc"), script}, &out, true);
    EXPECT_EQ(rc, 1);
    // A substring search, so the file name may be preceded by a directory.
    EXPECT_NE(out.find(std::string(c.where) + ": error: "), std::string::npos) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    // Both outputs must read back as empty, so a failed run leaves no partial result for a later
    // build step to pick up.
    EXPECT_TRUE(kxtest::TempDir::Read(dir.File("out.res")).empty());
    EXPECT_TRUE(kxtest::TempDir::Read(dir.File("out.inc")).empty());
  }
}

TEST(Kxrc, ManifestAndDependencies) {
  kxtest::TempDir dir("kxrc");
  dir.Write("inc/ids.h", "#pragma once\n#define IDD_A 7\n");
  // The header is reachable only through the -I directory, and the dialog's ID is a macro from it,
  // so the "7" expected in the manifest proves that both the include and the expansion worked.
  std::string script = dir.Write("ok.rc", "#include <ids.h>\nIDD_A DIALOGEX 0,0,1,1\nBEGIN\nEND\nNAMED MENU\nBEGIN\n MENUITEM \"x\", 1\nEND\n");
  std::string out;
  ASSERT_EQ(kxtest::RunProgram({KXRC_PATH, "-o", dir.File("o.res"), "-m", dir.File("o.inc"), "-d", dir.File("o.d"),
                                "-I", dir.File("inc"), script},
                               &out, true),
            0)
      << out;
  std::string manifest = kxtest::TempDir::Read(dir.File("o.inc"));
  // Types appear as their numbers, 5 for RT_DIALOG and 4 for RT_MENU, and the searched text stops
  // after the third argument, leaving the rest of the entry unchecked.
  EXPECT_NE(manifest.find("KX_RESOURCE_ENTRY(\"5\", \"7\", 0, "), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("KX_RESOURCE_ENTRY(\"4\", \"NAMED\", 32, "), std::string::npos) << manifest;
  std::string deps = kxtest::TempDir::Read(dir.File("o.d"));
  EXPECT_NE(deps.find("ok.rc"), std::string::npos) << deps;
  EXPECT_NE(deps.find("inc/ids.h"), std::string::npos) << deps;
  // Bad usage is told, not guessed.
  EXPECT_EQ(kxtest::RunProgram({KXRC_PATH, script}, &out, true), 2);
}
