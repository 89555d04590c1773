// Names the mouse drags of an MPR window: the middle button alone thickens the slab, the
// middle button with another pans, the rest as in every volume window.
#pragma once

#include <raycaster/Vol_Managers.h>

#include <string>

class MPR_MouseMode : public Vol_MouseMode {
 public:
  MPR_MouseMode() = default;
  ~MPR_MouseMode() override;

 protected:
  std::string CalcMode() const override;
};
