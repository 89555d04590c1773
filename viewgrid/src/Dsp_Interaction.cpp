#include <viewgrid/Dsp_Interaction.h>
#include <viewgrid/Dsp_Manager.h>

Dsp_Interaction::~Dsp_Interaction() = default;

Dsp_Interaction& Dsp_ActionModeChanger::Clone() const { return *new Dsp_ActionModeChanger(*this); }
bool Dsp_ActionModeChanger::Process(Dsp_Applier& applier) { return applier.ApplyFunctionality(m_name); }

Dsp_Interaction& Dsp_ActionValueChanger::Clone() const { return *new Dsp_ActionValueChanger(*this); }
bool Dsp_ActionValueChanger::Process(Dsp_Applier& applier) { return applier.SetIntValue(m_name, m_value); }

Dsp_Interaction& Dsp_QueryModeInfo::Clone() const { return *new Dsp_QueryModeInfo(*this); }

bool Dsp_QueryModeInfo::Process(Dsp_Applier& applier) {
  m_available = m_available || applier.IsFunctionalityAvailable(m_name);
  // Activity counts only from the first applier that offers the name on.
  if (!m_available)
    m_active = false;
  else
    m_active = m_active || applier.IsModeActive(m_name);
  return true;
}

Dsp_Interaction& Dsp_QueryIntValue::Clone() const { return *new Dsp_QueryIntValue(*this); }

bool Dsp_QueryIntValue::Process(Dsp_Applier& applier) {
  Dsp_QueryModeInfo::Process(applier);
  return applier.GetIntValue(m_name, m_value);
}

Dsp_Interaction& Dsp_QueryStringValue::Clone() const { return *new Dsp_QueryStringValue(*this); }

bool Dsp_QueryStringValue::Process(Dsp_Applier& applier) {
  m_available = m_available || applier.IsFunctionalityAvailable(m_name);
  m_active = m_active || applier.IsModeActive(m_name);
  if (!m_available) return false;
  return applier.GetStringValue(m_name, m_value);
}
