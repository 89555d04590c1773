// The plain description of one toolbar button of the button registry: its name, action
// type, texts in the user's language, command identifier and image resource identifiers.
#pragma once

#include <foundation/GObject.h>
#include <foundation/GParameterSet.h>

#include <cstdint>
#include <string>

class RC_ButtonDesc : public FWK::GObject {
 public:
  RC_ButtonDesc();
  RC_ButtonDesc(const RC_ButtonDesc& other);
  RC_ButtonDesc& operator=(const RC_ButtonDesc& other);
  // Fills every field from a registry entry; an absent key or a value of another type
  // gives 0 for the numbers and an empty text.
  RC_ButtonDesc& operator=(const FWK::GParameterSet& set);
  ~RC_ButtonDesc() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  std::string name;
  std::string actionType;
  std::string text;
  std::string tooltip;
  int32_t id;
  int32_t bigImageId;    // resource type "PNG128X128"
  int32_t smallImageId;  // resource type "PNG42X42"
};
