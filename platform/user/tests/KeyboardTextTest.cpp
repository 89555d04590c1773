// Every printable character of the keyboard layout types into the edit fields: the key
// events as X hands them to Qt (the shifted key's own key code and modifiers, the character
// in the text, Shift pressed before and let go after), dead keys and compose sequences as
// the input method's committed text, and AltGr's characters as ordinary characters.
#include "ControlFixture.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

using kxtest::ControlTest;

namespace {

QWidget* ViewOfField(HWND field) { return kxuser::ViewOf(GetAncestor(field, GA_ROOT)); }

void Send(QWidget* view, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text) {
  QKeyEvent e(type, key, mods, 0, 0, 0, text);
  QApplication::sendEvent(view, &e);
}

// One key of a layout as X delivers it: the modifiers pressed first, the key with the
// character's key code and text, then everything let go in reverse.
void XKey(HWND field, char32_t character, bool shift, bool altGr = false) {
  QWidget* view = ViewOfField(field);
  ASSERT_NE(view, nullptr);
  const QString text = QString::fromUcs4(&character, 1);
  const QString upper = text.toUpper();
  const int key = upper.size() == 1 ? upper.at(0).unicode() : static_cast<int>(character);
  Qt::KeyboardModifiers mods;
  if (shift) {
    Send(view, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, {});
    mods |= Qt::ShiftModifier;
  }
  if (altGr) {
    Send(view, QEvent::KeyPress, Qt::Key_AltGr, mods | Qt::GroupSwitchModifier, {});
    mods |= Qt::GroupSwitchModifier;
  }
  Send(view, QEvent::KeyPress, key, mods, text);
  Send(view, QEvent::KeyRelease, key, mods, text);
  if (altGr) {
    mods &= ~Qt::KeyboardModifiers(Qt::GroupSwitchModifier);
    Send(view, QEvent::KeyRelease, Qt::Key_AltGr, mods, {});
  }
  if (shift) Send(view, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, {});
  kxtest::PumpMessages();
}

// The input method's committed text (what a dead key and the next key, or a compose
// sequence, give), after the dead key's own event, which carries no text.
void Composed(HWND field, int deadKey, char32_t character) {
  QWidget* view = ViewOfField(field);
  ASSERT_NE(view, nullptr);
  Send(view, QEvent::KeyPress, deadKey, Qt::NoModifier, {});
  Send(view, QEvent::KeyRelease, deadKey, Qt::NoModifier, {});
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUcs4(&character, 1));
  QApplication::sendEvent(view, &commit);
  kxtest::PumpMessages();
}

// The US layout: each key's character, unshifted and shifted.
constexpr const char* kUnshifted = "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./ ";
constexpr const char* kShifted = "~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?";

std::string Field(HWND w) {
  char buffer[512] = {};
  GetWindowTextA(w, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

TEST_F(ControlTest, EveryCharacterOfTheLayoutTypesIntoEveryEditField) {
  struct FieldCase {
    const char* name;
    LPCSTR cls;
    DWORD style;
    bool combo;
  };
  const FieldCase fields[] = {
      {"single-line edit", WC_EDITA, WS_BORDER | ES_AUTOHSCROLL, false},
      {"multi-line edit", WC_EDITA, WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, false},
      {"drop-down combo's field", WC_COMBOBOXA, CBS_DROPDOWN | CBS_AUTOHSCROLL, true},
  };
  int id = 900;
  for (const FieldCase& f : fields) {
    SCOPED_TRACE(f.name);
    HWND c = Child(f.cls, "", f.style, 10, 10, 380, f.combo ? 200 : 60, ++id);
    HWND field = f.combo ? GetDlgItem(c, 1001) : c;
    ASSERT_NE(field, nullptr);
    SetFocus(field);
    Pump();
    ASSERT_EQ(GetFocus(), field);

    for (const char* p = kUnshifted; *p; ++p) XKey(field, static_cast<unsigned char>(*p), false);
    EXPECT_EQ(Field(c), kUnshifted);
    SetWindowTextA(c, "");
    for (const char* p = kShifted; *p; ++p) XKey(field, static_cast<unsigned char>(*p), true);
    EXPECT_EQ(Field(c), kShifted) << "the shifted digits and minus type their characters";
    SetWindowTextA(c, "");

    // Other layouts: French accented letters, German sharp s and AltGr's at sign and euro,
    // the Latin-9 letters that Latin-1 lacks. A character outside the code page (one half)
    // types nothing rather than something else.
    XKey(field, U'\u00E9', false);       // é
    XKey(field, U'\u00E0', false);       // à
    XKey(field, U'\u00DF', false);       // ß
    XKey(field, U'@', false, true);      // AltGr+Q
    XKey(field, U'\u20AC', false, true); // AltGr+E
    XKey(field, U'\u0153', false);       // œ
    XKey(field, U'\u0160', true);        // Š
    XKey(field, U'\u00BD', false);       // ½, not in the code page
    Composed(field, Qt::Key_Dead_Circumflex, U'\u00EA');  // dead ^ then e: ê
    Composed(field, Qt::Key_Dead_Diaeresis, U'\u0178');   // dead ¨ then Shift+y: Ÿ
    Composed(field, Qt::Key_Multi_key, U'\u00E6');        // Compose a e: æ
    EXPECT_EQ(Field(c), "\xE9\xE0\xDF@\xA4\xBD\xA6\xEA\xBE\xE6") << "the Latin-9 bytes of the characters";
    SetWindowTextA(c, "");

    // A patient name's caret and a password's exclamation mark, with AltGr let go: the
    // next plain key types plainly (Ctrl does not stay down).
    XKey(field, U'^', true);
    XKey(field, U'!', true);
    XKey(field, U'x', false);
    EXPECT_EQ(Field(c), "^!x");
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    SetWindowTextA(c, "!@#$%^&()_ \xE9\xA4\xEA");
    Pump();
    SavePng(Shown(parent), std::string("Controls_EveryCharacterTypes_") + std::to_string(id));
    DestroyWindow(c);
    Pump();
  }
}
