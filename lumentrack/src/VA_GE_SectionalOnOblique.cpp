// The cross-section marker of the vessel analysis's MPR views.
#include <lumentrack/VA_GE_SectionalOnOblique.h>

#include <lumentrack/VA_GE_CrossReference.h>

#include <foundation/GPen.h>
#include <foundation/IGraphics.h>
#include <rastercore/TI_BSpline.h>

namespace {

int Px(float v) { return static_cast<int>(v + 0.5f); }

}  // namespace

VA_GE_SectionalOnOblique::VA_GE_SectionalOnOblique(GE_Container* container) : MPR_GE_SectionalOnOblique(container) {
  SetLayers(kVA_GE_Layers);
}

VA_GE_SectionalOnOblique::~VA_GE_SectionalOnOblique() = default;

TI_IDFloat* VA_GE_SectionalOnOblique::GetFracPos() {
  // The section of this point type must exist whenever parameters are set, as it is dereferenced
  // unchecked.
  return m_params ? m_params->GetSection(m_pointType)->GetFracPos() : nullptr;
}

void VA_GE_SectionalOnOblique::SetFracPos(float position) {
  if (TI_IDFloat* f = GetFracPos()) {
    *f = position;
    // The value is written straight into the section's own position object, so other readers of
    // that section see the move. Invalidate then marks the position as changed.
    f->Invalidate();
  }
}

bool VA_GE_SectionalOnOblique::Draw(FWK::IGraphics* graphics) {
  // A frozen marker keeps its stored coordinates; a live one recomputes them and gives up when
  // that fails.
  if (!m_frozen && !CalcImageCoords()) return false;
  if (!graphics) return true;
  const GE_Color c = va_marker::MarkerColor(m_pointType, m_bActive);
  FWK::GPen pen = GetPen(true);
  pen.SetColor(DarkenColorIfNecessary(c));
  pen.SetGrayscale(c.GetGrayscale());
  // The active section stands out by double width: a pen of 1 becomes 2.
  if (m_params && m_params->m_activeSection == m_pointType) pen.SetSize(pen.GetSize() * 2);
  const GE_Vertex a = GetScreenCoords(0), b = GetScreenCoords(2);
  graphics->DrawLineShadow(Px(a.x), Px(a.y), Px(b.x), Px(b.y), &pen);
  return true;
}

GE_Base* VA_GE_SectionalOnOblique::Clone() const {
  auto* c = new VA_GE_SectionalOnOblique(m_container);
  c->GE_Base::Copy(static_cast<const GE_Base*>(this));
  if (m_params) c->m_params.reset(m_params->Clone());
  c->m_pointType = m_pointType;
  // Freezing stops Draw from recalculating, so the clone stays where its coordinates were.
  c->FreezeCoords();
  return c;
}

bool VA_GE_SectionalOnOblique::LButtonUp(TI_3Vec&) {
  if (m_params && va_marker::Select(*m_params, m_pointType)) Invalidate();
  return true;
}

void VA_GE_SectionalOnOblique::Modify(const GE_Vertex& mouse) {
  // TakeDrag has to agree before the base class moves anything.
  if (!m_params || !va_marker::TakeDrag(*m_params, m_pointType)) return;
  MPR_GE_SectionalOnOblique::Modify(mouse);
}

unsigned int VA_GE_SectionalOnOblique::GetID() {
  unsigned id = TI_ID::GetID();
  if (!m_params) return id;
  std::shared_ptr<VA_Vessel> vessel = m_params->GetCurrentVessel();
  std::shared_ptr<VA_CrossSection> section = m_params->GetSection(m_pointType);
  if (!vessel || !section) return id;
  // The stamps of the four sections go in, not just this marker's own, so a change to another
  // section also alters the ID. The sections are all expected to exist here.
  for (int i = 0; i < 4; ++i) id += m_params->GetSection(static_cast<VA_Point_Type>(i))->GetID();
  if (vessel->GetCenterLine()) id += vessel->GetCenterLine()->GetID();
  return id + section->GetFracPos()->GetID();
}
