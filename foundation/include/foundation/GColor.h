// Named application colours: GColor is one named colour with its label and configurable
// flag, as the colours file and the preferences handle it; GAppColor is the process-wide
// table that maps each colour name to a fixed index and a current COLORREF value.
#pragma once

#include <foundation/GObject.h>
#include <win32/types.h>

#include <cstdint>
#include <string>

namespace FWK {

// Groups of the colours file and of the colour preferences (0: no group).
enum E_COLOR_GROUPE : int32_t {
  COLOR_GRP_NONE = 0,
  COLOR_GRP_PRINCIPAL = 1,
  COLOR_GRP_INTERFACE = 2,
  COLOR_GRP_DD = 3,
  COLOR_GRP_VOL = 4,
  COLOR_GRP_CARDIO = 5,
};

class GColor : public GObject {
 public:
  GColor();
  GColor(const GColor& other) = default;
  GColor& operator=(const GColor& other) = default;
  ~GColor() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  // "Principal", "Interface", "DD", "Vol", "Cardio" for 1 to 5; empty otherwise.
  static std::string GetColorGrpChar(E_COLOR_GROUPE group);
  // The number of one of those five names (case-sensitive); 0 for any other text.
  static E_COLOR_GROUPE GetColorGrpEnum(const std::string& name);

  uint32_t m_value;      // COLORREF 0x00BBGGRR
  std::string m_name;    // colour name, such as cMenu
  std::string m_label;   // text shown to the user (the i18n element of the file)
  bool m_configurable;   // false when the user may not change this colour
};

// The process-wide colour table. Entries are only appended, so an index stays valid for
// the life of the process. No lock: registration runs during module initialisation and
// later changes come from the user-interface thread.
class GAppColor {
 public:
  static constexpr COLORREF kUnset = 0xFF00FF;  // magenta: unknown or not yet set

  // The index of name, registering it with the value magenta when it is new.
  static int Add(const char* name);
  // The index of the entry with exactly that name, or -1.
  static int IndexOf(const char* name);
  // The entry's name, or null for an index out of range; valid until the next Add.
  static const char* NameOf(int index);
  // The entry's value; magenta for an index out of range.
  static COLORREF Get(int index);
  // Stores the value; an unknown index or name changes nothing and prints a warning.
  static void Set(int index, COLORREF value);
  static void Set(const char* name, COLORREF value);
  // Each of red, green and blue multiplied by factor, cut to an integer, low 8 bits kept.
  static COLORREF GetAttenuateColor(const COLORREF& color, const float& factor);

  GAppColor& operator=(const GAppColor&) { return *this; }
};

}  // namespace FWK
