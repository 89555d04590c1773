// The shared parameters of one vessel analysis.
#include <lumentrack/VA_BaseParams.h>

#include <algorithm>

#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Multithread.h>

VA_BaseParams::VA_BaseParams() : m_points(new TI_3Vec[3]) {
  m_sharedPos = 0.5f;
  for (auto& s : m_sections) {
    s = std::make_shared<VA_CrossSection>();
    s->SetVAParams(this);
    // SetActive below copies the section's own position into the shared one, so the 0.5 must
    // already be here.
    s->m_ownPos = static_cast<float>(m_sharedPos);
  }
  m_sections[VA_KEY_POINT]->SetActive();
  m_activeSection = VA_KEY_POINT;
}

VA_BaseParams::~VA_BaseParams() { delete[] m_points; }

VA_BaseParams* VA_BaseParams::Clone() {
  VA_BaseParams* c = new VA_BaseParams();
  c->m_step = m_step;
  c->m_currentVessel = m_currentVessel;
  c->m_vesselCount = m_vesselCount;
  // This stamp is part of the sum by which a section decides whether its measurements are still
  // current.
  c->m_changeID.SetID(m_changeID.GetID());
  c->m_sharedPos = m_sharedPos;
  c->m_stenosisMode = m_stenosisMode;
  c->m_activeSection = m_activeSection;
  std::copy(m_points, m_points + 3, c->m_points);
  std::copy(m_intensities, m_intensities + 4, c->m_intensities);
  for (int i = 0; i < 4; ++i) c->m_sections[i].reset(m_sections[i]->Clone(c));
  for (int i = 0; i < std::min(m_vesselCount, 2); ++i)
    if (m_vessels[i]) c->m_vessels[i].reset(m_vessels[i]->LightClone());
  return c;
}

// Without two existing vessels nothing changes, not even the change stamp.
void VA_BaseParams::SwitchVessel() {
  if (m_vesselCount < 2 || !m_vessels[0] || !m_vessels[1]) return;
  TI_Multithread().StopBackgroundWait(2101);
  VA_Vessel& from = *m_vessels[m_currentVessel];
  VA_Vessel& to = *m_vessels[1 - m_currentVessel];
  const float b = from.GetJunctionParam(), c = to.GetJunctionParam();
  // A junction at 0 leaves no trunk to scale by, so the positions then keep their fractions.
  if (b != 0.0f && c != 0.0f) {
    for (auto& s : m_sections) {
      TI_IDFloat* pos = s->GetFracPos();
      // With b = 0.4 and c = 0.5, position 0.2 becomes 0.25 and 0.7 becomes 0.75; b = 1 never
      // reaches the division by 1 - b while d stays within 0..1.
      const float d = *pos;
      // On the shared trunk the same anatomical place; on the branch the same share of it.
      *pos = d <= b ? c * d / b : c + (d - b) * (1.0f - c) / (1.0f - b);
      pos->Invalidate();
    }
  }
  m_currentVessel = 1 - m_currentVessel;
  to.SetThreshold(from.GetThreshold());
  if (from.GetCenterLine() && to.GetCenterLine()) to.GetCenterLine()->SetAngle(from.GetCenterLine()->GetAngle());
  // Makes every section measure itself on the new vessel at its next request, which also drops
  // manual contour corrections.
  m_changeID.Invalidate();
}
