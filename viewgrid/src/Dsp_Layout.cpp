#include <viewgrid/Dsp_Layout.h>

Dsp_Layout::Dsp_Layout() : m_mode(Dsp_LayoutNormal), m_additional(0, 0, 0, 0) { Initialize(); }

Dsp_Layout::Dsp_Layout(const Dsp_Layout& other)
    : FWK::GObject(other),
      m_mode(other.m_mode),
      m_relative(other.m_relative),
      m_typeName(other.m_typeName),
      m_additional(other.m_additional),
      m_extendLayout(other.m_extendLayout) {}

Dsp_Layout::~Dsp_Layout() = default;

bool Dsp_Layout::IsKindOf(const char* name) const {
  return SameClassName(name, "Dsp_Layout") || FWK::GObject::IsKindOf(name);
}

const char* Dsp_Layout::GClassName() const { return "Dsp_Layout"; }

Dsp_Layout& Dsp_Layout::operator=(const Dsp_Layout& other) {
  Copy(other);
  return *this;
}

const char* Dsp_Layout::GetType() { return m_typeName.c_str(); }

void Dsp_Layout::Copy(const Dsp_Layout& other) {
  m_relative = other.m_relative;
  m_typeName = other.m_typeName;
}

Dsp_Layout* Dsp_Layout::Clone() {
  auto* layout = new Dsp_Layout();
  layout->Copy(*this);
  return layout;
}

void Dsp_Layout::Debug() {}

void Dsp_Layout::Initialize() { m_relative = TI_Rect(0, 0, kSpan, kSpan); }

TI_Rect Dsp_Layout::GetRect() const {
  switch (m_mode) {
    case Dsp_LayoutEntire:
      return TI_Rect(0, 0, kSpan, kSpan);
    case Dsp_LayoutEmpty:
      return TI_Rect(0, 0, 0, 0);
    default:
      return m_relative;
  }
}

bool Dsp_Layout::SetAdditionalRect(TI_Rect rect) {
  bool changed = rect != m_additional;
  m_additional = rect;
  return changed;
}
