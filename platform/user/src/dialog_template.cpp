// Dialog templates: reading DLGTEMPLATE / DLGTEMPLATEEX with their items, and patching
// the font of a template in memory.
#include "dialog_internal.h"

#include <win32/codepage.h>

#include <cstring>
#include <limits>

namespace kxdlg {
namespace {

// Bounds-checked reader of little-endian data. A read past limit_ clears ok_ for good, and later
// reads answer 0 without moving, so ParseTemplate can read a run of fields unchecked and ask ok()
// afterwards.
class Cursor {
 public:
  Cursor(const BYTE* base, size_t limit) : base_(base), limit_(limit) {}
  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  const BYTE* here() const { return base_ + pos_; }
  void Need(size_t n) {
    if (pos_ + n > limit_) ok_ = false;
  }
  DWORD U8() {
    Need(1);
    if (!ok_) return 0;
    return base_[pos_++];
  }
  DWORD U16() {
    Need(2);
    if (!ok_) return 0;
    DWORD v = base_[pos_] | (base_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  // Two statements fix the order of the reads, low word first; one expression would leave it open.
  DWORD U32() {
    DWORD lo = U16();
    return lo | (U16() << 16);
  }
  short S16() { return static_cast<short>(U16()); }
  // Consumes the closing zero WORD too. A surrogate pair takes two units but yields one '?': D83D
  // DE00 becomes a single '?'.
  std::string Text() {
    std::string out;
    for (;;) {
      DWORD c = U16();
      if (!ok_ || c == 0) return out;
      int b = (c >= 0xD800 && c < 0xE000) ? -1 : KxUnicodeToLatin9(static_cast<char32_t>(c));
      if (c >= 0xD800 && c < 0xDC00) U16();  // the pair's second half
      out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
  }
  NameOrId Name() {
    NameOrId n;
    Need(2);
    if (!ok_) return n;
    // The WORD is peeked at without moving: 0 means absent, 0xFFFF announces an id in the next
    // WORD, and another value is already the first character, which Text() must read again.
    DWORD first = base_[pos_] | (base_[pos_ + 1] << 8);
    if (first == 0) {
      pos_ += 2;
      return n;
    }
    n.present = true;
    if (first == 0xFFFF) {
      pos_ += 2;
      n.isId = true;
      n.id = static_cast<WORD>(U16());
      return n;
    }
    n.name = Text();
    return n;
  }
  // Rounds the offset from the template's start, not the address: 50 becomes 52, 52 stays. The
  // result may pass the limit; the next read then fails in Need.
  void AlignDword() { pos_ = (pos_ + 3) & ~size_t{3}; }
  void Skip(size_t n) {
    Need(n);
    if (ok_) pos_ += n;
  }

 private:
  const BYTE* base_;
  size_t limit_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

const char* AtomClassName(WORD atom) {
  switch (atom) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
    default: return nullptr;
  }
}

bool ParseTemplate(LPCDLGTEMPLATEA tmpl, size_t maxSize, DialogDesc& out) {
  if (!tmpl) return false;
  // A maxSize of 0 means the size is unknown. Half the range of size_t serves as the limit then,
  // so that pos_ + n in Need does not wrap around.
  Cursor c(reinterpret_cast<const BYTE*>(tmpl), maxSize ? maxSize : std::numeric_limits<size_t>::max() / 2);
  out = DialogDesc{};
  DWORD first = c.U16(), second = c.U16();
  // In the classic form these two WORDs are the halves of the style, which is why they are joined
  // again below.
  out.extended = first == 1 && second == 0xFFFF;
  if (out.extended) {
    out.helpId = c.U32();
    out.exStyle = c.U32();
    out.style = c.U32();
  } else {
    out.style = first | (second << 16);
    out.exStyle = c.U32();
  }
  DWORD count = c.U16();
  out.x = c.S16();
  out.y = c.S16();
  out.cx = c.S16();
  out.cy = c.S16();
  out.menu = c.Name();
  out.cls = c.Name();
  out.title = c.Text();
  // fontOffset and fontEnd enclose the font block that KxSetDialogTemplateFont replaces; without
  // DS_SETFONT they are equal.
  out.fontOffset = c.pos();
  if (out.style & DS_SETFONT) {
    out.hasFont = true;
    out.pointSize = c.S16();
    if (out.extended) {
      out.weight = static_cast<WORD>(c.U16());
      out.italic = static_cast<BYTE>(c.U8());
      out.charset = static_cast<BYTE>(c.U8());
    }
    out.face = c.Text();
  }
  out.fontEnd = c.pos();
  for (DWORD i = 0; i < count && c.ok(); ++i) {
    c.AlignDword();
    ItemDesc it;
    if (out.extended) {
      it.helpId = c.U32();
      it.exStyle = c.U32();
      it.style = c.U32();
    } else {
      it.style = c.U32();
      it.exStyle = c.U32();
    }
    it.x = c.S16();
    it.y = c.S16();
    it.cx = c.S16();
    it.cy = c.S16();
    it.id = out.extended ? c.U32() : c.U16();
    // Classic ids have 16 bits; widening 0xFFFF makes it equal to -1 as a 32-bit id, as in the
    // extended form.
    if (!out.extended && it.id == 0xFFFF) it.id = static_cast<DWORD>(-1);
    it.cls = c.Name();
    it.text = c.Name();
    // Taken before the size WORD is read, so creationData points at that WORD and not at the bytes
    // after it. A size of 6 then skips 4 more bytes in a classic template and 6 in an extended
    // one.
    const BYTE* data = c.here();
    DWORD extra = c.U16();
    if (extra) {
      it.creationData = data;
      c.Skip(out.extended ? extra : (extra >= 2 ? extra - 2 : 0));  // the classic size counts its own WORD
    }
    out.items.push_back(std::move(it));
  }
  out.size = c.pos();
  return c.ok();
}

}  // namespace kxdlg

size_t KxDialogTemplateSize(LPCDLGTEMPLATEA tmpl) {
  kxdlg::DialogDesc d;
  return kxdlg::ParseTemplate(tmpl, 0, d) ? d.size : 0;
}

bool KxGetDialogTemplateFont(LPCDLGTEMPLATEA tmpl, std::string* face, short* pointSize) {
  kxdlg::DialogDesc d;
  if (!kxdlg::ParseTemplate(tmpl, 0, d) || !d.hasFont) return false;
  if (face) *face = d.face;
  if (pointSize) *pointSize = d.pointSize;
  return true;
}

// Builds a copy: the bytes before the font, a new font block, then the items. An unreadable
// template gives an empty vector. An extended template keeps its weight, italic and charset, or
// gets 0, 0 and 1 if it had no font.
std::vector<BYTE> KxSetDialogTemplateFont(LPCDLGTEMPLATEA tmpl, LPCSTR face, short pointSize) {
  kxdlg::DialogDesc d;
  if (!kxdlg::ParseTemplate(tmpl, 0, d)) return {};
  const BYTE* src = reinterpret_cast<const BYTE*>(tmpl);
  std::vector<BYTE> out(src, src + d.fontOffset);
  // The new font block.
  auto u16 = [&out](DWORD v) {
    out.push_back(static_cast<BYTE>(v & 0xFF));
    out.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
  };
  u16(static_cast<WORD>(pointSize));
  if (d.extended) {
    u16(d.hasFont ? d.weight : 0);
    out.push_back(d.hasFont ? d.italic : 0);
    out.push_back(d.hasFont ? d.charset : 1);
  }
  for (const char* p = face ? face : ""; *p; ++p) u16(KxLatin9ToUnicode(static_cast<unsigned char>(*p)));
  u16(0);
  // The items keep their bytes; only the padding before the first one changes.
  size_t itemsStart = (d.fontEnd + 3) & ~size_t{3};
  if (!d.items.empty()) {
    while (out.size() % 4) out.push_back(0);
    out.insert(out.end(), src + itemsStart, src + d.size);
  }
  // DS_SETFONT in the style.
  size_t styleAt = d.extended ? 12 : 0;
  out[styleAt] |= static_cast<BYTE>(DS_SETFONT);
  return out;
}
