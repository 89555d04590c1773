// A cross-section of the current vessel: its measurements and contour at its position,
// recomputed when the vessel, its threshold, the position or the current vessel change,
// and the user's manual correction of the contour.
#include <lumentrack/VA_BaseParams.h>
#include <lumentrack/VA_Vessel.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include <rastercore/TI_Diameters.h>
#include <rastercore/TI_Mat.h>

#include "VA_LumenEdges.h"

VA_CrossSection::VA_CrossSection() : m_pos(&m_ownPos) {}

VA_CrossSection::VA_CrossSection(const VA_CrossSection& o)
    : TI_ID(o),
      m_params(o.m_params),
      m_pos(o.m_pos == &o.m_ownPos ? &m_ownPos : o.m_pos),
      m_ownPos(o.m_ownPos),
      m_contour(o.m_contour ? std::make_shared<std::vector<TI_3Vec>>(*o.m_contour) : nullptr),
      m_tangent(o.m_tangent),
      m_area(o.m_area),
      m_shortAxis(o.m_shortAxis),
      m_maxDiameter(o.m_maxDiameter),
      m_manualCorrection(o.m_manualCorrection),
      m_correctionID(o.m_correctionID),
      m_computedID(o.m_computedID) {
  std::copy(o.m_diameterPoints, o.m_diameterPoints + 4, m_diameterPoints);
}

VA_CrossSection& VA_CrossSection::operator=(const VA_CrossSection& o) {
  if (this == &o) return *this;
  TI_ID::operator=(o);
  m_params = o.m_params;
  m_ownPos = o.m_ownPos;
  m_pos = o.m_pos == &o.m_ownPos ? &m_ownPos : o.m_pos;
  m_contour = o.m_contour ? std::make_shared<std::vector<TI_3Vec>>(*o.m_contour) : nullptr;
  m_tangent = o.m_tangent;
  m_area = o.m_area;
  m_shortAxis = o.m_shortAxis;
  m_maxDiameter = o.m_maxDiameter;
  std::copy(o.m_diameterPoints, o.m_diameterPoints + 4, m_diameterPoints);
  m_manualCorrection = o.m_manualCorrection;
  m_correctionID = o.m_correctionID;
  m_computedID = o.m_computedID;
  return *this;
}

VA_CrossSection* VA_CrossSection::Clone(VA_BaseParams* params) {
  VA_CrossSection* c = new VA_CrossSection(*this);
  c->m_params = params;
  c->m_ownPos = *m_pos;
  c->m_pos = &c->m_ownPos;
  return c;
}

void VA_CrossSection::SetFracPos(float pos) {
  *m_pos = pos;
  m_pos->Invalidate();
}

void VA_CrossSection::Update() {
  if (!m_params) return;
  std::shared_ptr<VA_Vessel> vessel = m_params->GetCurrentVessel();
  if (!vessel) return;
  auto stamps = [&] {
    return vessel->GetSegmentationID() + vessel->GetThresholdID() + m_pos->GetID() + m_params->m_changeID.GetID();
  };
  if (stamps() == m_computedID.GetID()) return;
  const float p = *m_pos;
  if (vessel->IsThresholdPreview()) {
    // The threshold is being dragged: this section alone is measured, on its contour.
    m_contour.reset(vessel->GetContour(p, &m_tangent, m_diameterPoints, 1));
    if (m_contour && !m_contour->empty()) {
      MeasureCorrectedContour();
    } else {
      m_shortAxis = m_maxDiameter = m_area = std::numeric_limits<float>::quiet_NaN();
    }
    m_manualCorrection = false;
    m_computedID.SetID(stamps());
    return;
  }
  try {
    m_shortAxis = vessel->GetValue(p, VA_SHORT_AXIS);
    m_maxDiameter = vessel->GetValue(p, VA_MAX_DIAMETER);
    m_area = vessel->GetValue(p, VA_AREA);
  } catch (const std::out_of_range&) {
    // A vessel without samples has no measurement: never show a number for it.
    m_shortAxis = m_maxDiameter = m_area = std::numeric_limits<float>::quiet_NaN();
  }
  m_contour.reset(vessel->GetContour(p, &m_tangent, m_diameterPoints, 1));
  if (m_contour && m_contour->empty()) {
    // The lumen was not found here: the section failed, and shows no number (a zero
    // from the curve would read as a measurement).
    m_shortAxis = m_maxDiameter = m_area = std::numeric_limits<float>::quiet_NaN();
  }
  m_manualCorrection = false;
  // The stamps after the computation: reading the values brought the mask up to date,
  // and the section is current for that mask.
  m_computedID.SetID(stamps());
}

float VA_CrossSection::GetValue(VA_Value_Type type) {
  Update();
  switch (type) {
    case VA_SHORT_AXIS:
      return m_shortAxis;
    case VA_MAX_DIAMETER:
      return m_maxDiameter;
    case VA_AREA:
      return m_area;
  }
  return 0.0f;
}

void VA_CrossSection::GetDiameterPosition(VA_Value_Type type, TI_3Vec& a, TI_3Vec& b) {
  Update();
  if (type == VA_SHORT_AXIS || type == VA_MAX_DIAMETER) {
    const int k = type == VA_SHORT_AXIS ? 0 : 2;
    a = m_diameterPoints[k];
    b = m_diameterPoints[k + 1];
  } else {
    a = b = TI_3Vec();
  }
}

std::vector<TI_3Vec>* VA_CrossSection::GetContour() {
  Update();
  return m_contour.get();
}

unsigned VA_CrossSection::GetID() {
  Update();
  return m_correctionID.GetID() + m_computedID.GetID() + TI_ID::GetID();
}

void VA_CrossSection::CorrectContour(std::vector<TI_3Vec>* line) {
  if (!line || line->empty()) return;
  if (line->size() < 2) {
    // A single vertex (a click) joins nothing: the contour stays as it is, yet the
    // section is marked as corrected and measured from that contour. A section without
    // a contour (its lumen was not found) has nothing to measure and stays failed.
    if (!m_contour || m_contour->empty()) return;
    m_manualCorrection = true;
    m_correctionID.Invalidate();
    MeasureCorrectedContour();
    return;
  }
  std::vector<TI_3Vec> c(*line);
  if (!m_contour || m_contour->empty()) {
    m_contour = std::make_shared<std::vector<TI_3Vec>>(c);
  } else {
    std::vector<TI_3Vec>& contour = *m_contour;
    const int n = static_cast<int>(contour.size());
    auto nearest = [&](const TI_3Vec& q) {
      float best = 100000.0f;
      int index = -1;
      for (int i = 0; i < n; ++i) {
        const float d2 = (contour[static_cast<size_t>(i)] - q).Abs2();
        if (d2 < best) best = d2, index = i;
      }
      return index;
    };
    const int e = nearest(c.front()), d = nearest(c.back());
    // An end far from every contour point (over 300 mm) cannot be joined: the line is
    // not a correction of this contour.
    if (e < 0 || d < 0) return;
    const int lo = std::min(d, e), hi = std::max(d, e), h = n / 2;
    if (std::abs(d - e) <= h) {
      if (e > d) std::reverse(c.begin(), c.end());
      contour.erase(contour.begin() + lo, contour.begin() + hi);
      contour.insert(contour.begin() + lo, c.begin(), c.end());
    } else {
      if (e < d) std::reverse(c.begin(), c.end());
      std::vector<TI_3Vec> kept(contour.begin() + lo, contour.begin() + hi);
      kept.insert(kept.end(), c.begin(), c.end());
      contour.swap(kept);
    }
  }
  m_manualCorrection = true;
  m_correctionID.Invalidate();
  MeasureCorrectedContour();
}

void VA_CrossSection::MeasureCorrectedContour() {
  // Measured as the automatic contours are.
  const VA_ContourMeasure m = VA_MeasureContour(*m_contour, m_tangent);
  m_area = m.area;
  m_shortAxis = m.shortAxis;
  m_maxDiameter = m.maxDiameter;
  std::copy(m.ends, m.ends + 4, m_diameterPoints);
}

void VA_CrossSection::Detach() {
  if (m_pos == &m_ownPos) return;
  m_ownPos = *m_pos;
  m_pos = &m_ownPos;
}

void VA_CrossSection::SetActive() {
  if (!m_params) return;
  if (std::shared_ptr<VA_CrossSection> active = m_params->GetActiveSection()) active->Detach();
  TI_IDFloat& shared = m_params->m_sharedPos;
  shared = static_cast<float>(m_ownPos);
  shared.SetID(m_ownPos.GetID());
  m_pos = &shared;
  Invalidate();
}
