// The process-wide button registry: one nested parameter set per button name (keys
// "BUTTON_ID", "BUTTON_NAME", "BUTTON_ACTION_TYPE", "BUTTON_ID_BIG", "BUTTON_ID_SMALL",
// "BUTTON_TEXT", "BUTTON_TOOLTIP"), created once per process. The library also carries
// the PNG button images as resources of types "PNG42X42", "PNG128X128" and "PNG".
#pragma once

#include <artpack/RC_ButtonDesc.h>
#include <foundation/GParameterSet.h>

#include <memory>
#include <mutex>

class RC_Library {
 public:
  RC_Library() = delete;
  RC_Library(const RC_Library&) = delete;
  RC_Library& operator=(const RC_Library&) = delete;

  // The registry, created on first use.
  static FWK::GParameterSet& Buttons();
  // The first button, in name order, whose "BUTTON_ID" is id; the default description
  // (id -1) when none has it.
  static RC_ButtonDesc Button(unsigned int id);
  // The button stored under that name, or the default description.
  static RC_ButtonDesc Button(const char* name);
  // Installs a new empty registry (called directly, it empties the registry).
  static void InitButton();

 private:
  static std::unique_ptr<FWK::GParameterSet> m_buttons;
  static std::once_flag m_flag;
};
