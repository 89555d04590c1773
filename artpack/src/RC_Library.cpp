/*
 * Copies button entries out of one lazily created, process-wide parameter set into independent
 * descriptions. Both lookups reach the set through Buttons() and fill their result by the
 * assignment from a parameter set, so a miss leaves the constructor's defaults.
 */
#include <artpack/RC_Library.h>

RC_ButtonDesc::RC_ButtonDesc() : id(-1), bigImageId(0), smallImageId(0) {}
RC_ButtonDesc::RC_ButtonDesc(const RC_ButtonDesc& other) = default;
RC_ButtonDesc& RC_ButtonDesc::operator=(const RC_ButtonDesc& other) = default;
RC_ButtonDesc::~RC_ButtonDesc() = default;

RC_ButtonDesc& RC_ButtonDesc::operator=(const FWK::GParameterSet& set) {
  auto text = [&set](const char* key) {
    // The null check matters because std::string must not be built from a null pointer.
    const char* value = set.GetStringValue(key, 0);
    return value ? std::string(value) : std::string();
  };
  id = set.GetIntValue("BUTTON_ID", 0);
  name = text("BUTTON_NAME");
  actionType = text("BUTTON_ACTION_TYPE");
  bigImageId = set.GetIntValue("BUTTON_ID_BIG", 0);
  smallImageId = set.GetIntValue("BUTTON_ID_SMALL", 0);
  // The lambda hides the member of the same name, hence this->.
  this->text = text("BUTTON_TEXT");
  tooltip = text("BUTTON_TOOLTIP");
  return *this;
}

bool RC_ButtonDesc::IsKindOf(const char* name) const {
  return SameClassName(name, "RC_ButtonDesc") || FWK::GObject::IsKindOf(name);
}
const char* RC_ButtonDesc::GClassName() const { return "RC_ButtonDesc"; }

std::unique_ptr<FWK::GParameterSet> RC_Library::m_buttons;
std::once_flag RC_Library::m_flag;

// Replacing the pointer destroys the old set, so references obtained earlier from Buttons()
// dangle. A direct call leaves m_flag unset: a later first Buttons() replaces the set again.
void RC_Library::InitButton() { m_buttons = std::make_unique<FWK::GParameterSet>(); }

FWK::GParameterSet& RC_Library::Buttons() {
  std::call_once(m_flag, &RC_Library::InitButton);
  return *m_buttons;
}

RC_ButtonDesc RC_Library::Button(unsigned int id) {
  RC_ButtonDesc desc;
  FWK::GParameterSet& buttons = Buttons();
  const unsigned int count = buttons.GetSize();
  for (unsigned int i = 0; i < count; ++i) {
    if (buttons.GetValueType(i) != FWK::TYPE_PARAMETERSET) continue;
    const char* key = buttons.GetKey(i);
    if (!key) continue;
    FWK::EPS_ERROR_CODE error = FWK::EPS_OK;
    std::shared_ptr<FWK::GParameterSet> entry = buttons.GetParameterSetValue(key, 0, &error);
    if (error != FWK::EPS_OK || !entry) continue;
    // Compared as unsigned 32-bit values, so a stored -1 matches 4294967295.
    if (static_cast<uint32_t>(entry->GetIntValue("BUTTON_ID", 0)) == static_cast<uint32_t>(id)) {
      desc = *entry;
      return desc;
    }
  }
  return desc;
}

RC_ButtonDesc RC_Library::Button(const char* name) {
  RC_ButtonDesc desc;
  if (!name) return desc;
  FWK::EPS_ERROR_CODE error = FWK::EPS_OK;
  std::shared_ptr<FWK::GParameterSet> entry = Buttons().GetParameterSetValue(name, 0, &error);
  if (error == FWK::EPS_OK && entry) desc = *entry;
  return desc;
}
