// The library's application object: frees the button images shared by every image button
// when the library goes away.
#pragma once

#include <mfcui/CWinApp.h>

class ZRMFC_WidgetkitApp : public CWinApp {
 public:
  ZRMFC_WidgetkitApp();
  // Frees the shared button images, then the base clean-up.
  int ExitInstance() override;
};
