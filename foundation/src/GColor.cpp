#include <foundation/GColor.h>

#include <cstdio>
#include <cstring>
#include <vector>
#include <win32/diagnostics.h>

namespace FWK {

// ---- GColor

GColor::GColor() : m_value(0), m_configurable(true) {}

GColor::~GColor() = default;

bool GColor::IsKindOf(const char* name) const {
  return SameClassName(name, "GColor") || GObject::IsKindOf(name);
}

const char* GColor::GClassName() const { return "GColor"; }

namespace {
const char* const kGroupNames[] = {"Principal", "Interface", "DD", "Vol", "Cardio"};
}  // namespace

std::string GColor::GetColorGrpChar(E_COLOR_GROUPE group) {
  if (group >= COLOR_GRP_PRINCIPAL && group <= COLOR_GRP_CARDIO) return kGroupNames[group - 1];
  return std::string();
}

E_COLOR_GROUPE GColor::GetColorGrpEnum(const std::string& name) {
  for (int i = 0; i < 5; ++i) {
    if (name == kGroupNames[i]) return static_cast<E_COLOR_GROUPE>(i + 1);
  }
  return COLOR_GRP_NONE;
}

// ---- GAppColor

namespace {

// The table, owned by this library and freed when it unloads. Built on first use, so
// that modules initialised before this translation unit can still register.
std::vector<GColor>& Table() {
  static std::vector<GColor> table;
  return table;
}

bool InRange(int index) { return index >= 0 && static_cast<size_t>(index) < Table().size(); }

// The warning's words are the table's own, whatever channel carries them (UTF-8).
void WarnUnknown(int index) { KxDiagnosticAt(KxLevel::Warning, "WARNING : %d ne correspond \xC3\xA0 aucune couleur.\n", index); }

}  // namespace

int GAppColor::IndexOf(const char* name) {
  if (name == nullptr) return -1;
  const std::vector<GColor>& table = Table();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].m_name == name) return static_cast<int>(i);
  }
  return -1;
}

int GAppColor::Add(const char* name) {
  if (name == nullptr) return -1;
  const int found = IndexOf(name);
  if (found >= 0) return found;
  std::vector<GColor>& table = Table();
  GColor color;
  color.m_value = kUnset;
  color.m_name = name;
  table.push_back(color);
  return static_cast<int>(table.size() - 1);
}

const char* GAppColor::NameOf(int index) {
  return InRange(index) ? Table()[static_cast<size_t>(index)].m_name.c_str() : nullptr;
}

COLORREF GAppColor::Get(int index) {
  return InRange(index) ? Table()[static_cast<size_t>(index)].m_value : kUnset;
}

void GAppColor::Set(int index, COLORREF value) {
  if (!InRange(index)) {
    WarnUnknown(index);
    return;
  }
  Table()[static_cast<size_t>(index)].m_value = value;
}

void GAppColor::Set(const char* name, COLORREF value) {
  const int index = IndexOf(name);
  if (index < 0) {
    WarnUnknown(-1);
    return;
  }
  Table()[static_cast<size_t>(index)].m_value = value;
}

COLORREF GAppColor::GetAttenuateColor(const COLORREF& color, const float& factor) {
  auto scale = [&](unsigned shift) -> COLORREF {
    const float product = static_cast<float>((color >> shift) & 0xFF) * factor;
    // Cut towards zero, keep the low 8 bits (products of 256 or more wrap); a product
    // that no integer holds (a NaN or huge factor) counts as 0.
    const bool representable = product > -9.0e18f && product < 9.0e18f;
    const auto whole = representable ? static_cast<int64_t>(product) : int64_t{0};
    return static_cast<COLORREF>(static_cast<uint64_t>(whole) & 0xFF) << shift;
  };
  return scale(0) | scale(8) | scale(16);
}

}  // namespace FWK
