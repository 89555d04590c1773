// The one process-wide parameter set of the system: the main program and the workspace
// host fill it at start-up; the framework reads its menus, mouse buttons and windowing
// presets from it.
#pragma once

#include <foundation/GParameterSet.h>

#include <memory>
#include <mutex>

class Dsp_ParameterSet {
 public:
  // Created on first use, from any thread; the set itself is used on the user-interface
  // thread.
  static FWK::GParameterSet& Instance();
  // The dictation switch of the application options ("APPLICATION_OPTIONS",
  // "EnableDictation"): every way of starting the dictation (toolbar, menus) follows it.
  // False when the option is missing.
  static bool DictationEnabled();

 protected:
  Dsp_ParameterSet();
  ~Dsp_ParameterSet();

 private:
  static void init();
  static std::unique_ptr<FWK::GParameterSet> s_instance;
  static std::once_flag s_once;
};
