// What the menu tests of the MPR windows share (the MPR library's and the workspace's tests): an
// applier of a window's own kind that records what reaches it, put into the manager's slot
// of the tree, and one windowing preset of the CT modality.
#pragma once

#include <reslicer/MPR_Applier.h>
#include <reslicer/MPR_CurveWndManager.h>
#include <reslicer/MPR_SectionalWndManager.h>
#include <reslicer/MPR_WndManager.h>

#include <foundation/GParameterSet.h>
#include <viewgrid/Dsp_Manager.h>
#include <viewgrid/Dsp_ParameterSet.h>

#include <memory>
#include <string>
#include <vector>

namespace mprtest {

// What a window's applier was asked to carry out, and what it answered.
struct Record {
  std::vector<std::string> applied;
  std::vector<std::string> refused;
};

// An applier of the window's kind on the same manager, recording into `record`.
template <class Applier, class Manager>
class Recording : public Applier {
 public:
  Recording(Manager* manager, Record* record) : Applier(manager), m_record(record) {}
  bool ApplyFunctionality(std::string action) override {
    m_record->applied.push_back(action);
    const bool done = Applier::ApplyFunctionality(action);
    if (!done) m_record->refused.push_back(action);
    return done;
  }

 private:
  Record* m_record;
};

// Puts an applier into a manager (the tree's own slot, as the manager's Initialize does).
struct ApplierSlot : Dsp_Manager {
  static void Set(Dsp_Manager& manager, std::shared_ptr<Dsp_Applier> applier) {
    std::shared_ptr<Dsp_Applier> Dsp_Manager::*slot = &ApplierSlot::m_applier;
    manager.*slot = std::move(applier);
  }
};

// The recording applier of the window's kind (curved, sectional or planar) in its slot.
inline void RecordApplier(MPR_WndManager& w, Record* record) {
  if (auto* curve = dynamic_cast<MPR_CurveWndManager*>(&w))
    ApplierSlot::Set(w, std::make_shared<Recording<MPR_CurveApplier, MPR_CurveWndManager>>(curve, record));
  else if (auto* sectional = dynamic_cast<MPR_SectionalWndManager*>(&w))
    ApplierSlot::Set(w, std::make_shared<Recording<MPR_SectionalApplier, MPR_SectionalWndManager>>(sectional, record));
  else
    ApplierSlot::Set(w, std::make_shared<Recording<MPR_Applier, MPR_WndManager>>(&w, record));
}

// One preset for CT, "Lung" -600 / 1500.
inline void OneCtPreset() {
  auto presets = std::make_shared<FWK::GParameterSet>();
  auto ct = std::make_shared<FWK::GParameterSet>();
  auto preset = std::make_shared<FWK::GParameterSet>();
  preset->AddIntValue("LEVEL", -600);
  preset->AddIntValue("WIDTH", 1500);
  auto names = std::make_shared<FWK::GParameterSet>();
  names->AddStringValue("NAME", "Lung");
  preset->AddParameterSetValue("NAMES", names);
  ct->AddParameterSetValue("1", preset);
  presets->AddParameterSetValue("CT", ct);
  Dsp_ParameterSet::Instance().ClearValue("WINDOWING_PRESET");
  Dsp_ParameterSet::Instance().AddParameterSetValue("WINDOWING_PRESET", presets);
}

}  // namespace mprtest
