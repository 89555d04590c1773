// The corner texts of an MPR window: the item "Thickness" is the live slab-thickness text
// of its window manager; every other item as the display framework builds it.
#pragma once

#include <viewgrid/Dsp_ImageInfoFactory.h>

#include <string>

class MPR_WndManager;

class MPR_ImageInfoFactory : public Dsp_ImageInfoFactory {
 public:
  explicit MPR_ImageInfoFactory(MPR_WndManager* manager) : m_manager(manager) {}
  ~MPR_ImageInfoFactory() override;

  bool BuildNonDicomString(std::string name, GE_StaticText& element) const override;

 private:
  MPR_WndManager* m_manager;  // not owned
};
