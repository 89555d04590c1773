// The shared state of one vessel analysis: the user's landmarks, the vessels found
// between them, the wizard step, the current vessel, the four cross-sections and the
// stenosis mode. One object is shared by every manager and element of the workspace;
// a view that changes a position, a threshold or the current vessel moves the matching
// change stamp and the others see it at their next redraw.
#pragma once

#include <cstdint>
#include <memory>

#include <rastercore/TI_ID.h>
#include <rastercore/TI_Vec.h>

#include <lumentrack/VA_Vessel.h>

enum VA_Point_Type { VA_KEY_POINT = 0, VA_STENOSIS_BEGIN = 1, VA_STENOSIS_END = 2, VA_SPARE_POINT = 3 };

class VA_BaseParams {
public:
  VA_BaseParams();
  VA_BaseParams(const VA_BaseParams&) = delete;
  VA_BaseParams& operator=(const VA_BaseParams&) = delete;
  virtual ~VA_BaseParams();

  // A frozen copy: every section on its own position, light clones of the vessels.
  virtual VA_BaseParams* Clone();

  std::shared_ptr<VA_Vessel> GetCurrentVessel() { return m_vessels[m_currentVessel]; }
  std::shared_ptr<VA_CrossSection> GetActiveSection() { return m_sections[m_activeSection]; }
  std::shared_ptr<VA_CrossSection> GetSection(VA_Point_Type type) { return m_sections[type]; }
  // Switches between the two vessels of a three-point analysis, keeping the sections at
  // their anatomical places.
  void SwitchVessel();

  TI_IDFloat m_sharedPos;
  std::shared_ptr<VA_Vessel> m_vessels[2];
  TI_3Vec* m_points;
  int m_vesselCount = 0;
  int m_step = 1;
  int m_currentVessel = 0;
  TI_ID m_changeID;
  int16_t m_intensities[4] = {0, 0, 0, 0};
  std::shared_ptr<VA_CrossSection> m_sections[4];
  int m_activeSection = 0;
  bool m_stenosisMode = false;
};
