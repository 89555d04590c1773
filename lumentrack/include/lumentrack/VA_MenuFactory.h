// The context menus of the vessel workspace: the MPR workspace's menus of the MPR,
// sectional (paraxial) and curve (panoramic) windows and the 3D workspace's menu of the
// 3D windows, with the vessel-analysis entries added and the entries that do not apply
// removed. The library registers the four factories under their keys
// ("VA_MPR_MENUFACTORY", "VA_SECTIONAL_MENUFACTORY", "VA_CURVE_MENUFACTORY",
// "VA_DDD_MENUFACTORY") when it is loaded.
#pragma once

#include <reslicer/MPR_MenuFactory.h>
#include <tissue3d/DDD_MenuFactory.h>

class VA_MPR_MenuFactory : public MPR_MenuFactory {
 public:
  VA_MPR_MenuFactory() = default;
  VA_MPR_MenuFactory(const VA_MPR_MenuFactory&) = default;
  ~VA_MPR_MenuFactory() override;
  static Dsp_MenuFactory* create();

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // "Main display": the MPR entries with their separator, then the vessel entries.
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;
  // Definition step: the landmark tool, and its reset once a landmark is placed; analysis
  // step: the stenosis and the iliac switch. True.
  bool AppendVASection(ZRMFC_MenuXP* menu);
};

class VA_Sectional_MenuFactory : public MPR_MenuFactoryParaxialImage {
 public:
  VA_Sectional_MenuFactory() = default;
  VA_Sectional_MenuFactory(const VA_Sectional_MenuFactory&) = default;
  ~VA_Sectional_MenuFactory() override;
  static Dsp_MenuFactory* create();

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Main functions end with the contour correction; main display adds the vessel
  // entries; the paraxial orientations ("Curve Display") are not offered.
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;
  bool AppendVASection(ZRMFC_MenuXP* menu);
  bool ExtendVAMainFunctionsSection(ZRMFC_MenuXP* menu);
};

class VA_Curve_MenuFactory : public MPR_MenuFactoryPanoramic {
 public:
  VA_Curve_MenuFactory() = default;
  VA_Curve_MenuFactory(const VA_Curve_MenuFactory&) = default;
  ~VA_Curve_MenuFactory() override;
  static Dsp_MenuFactory* create();

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Main display adds the vessel entries; "Curve Display" offers the panoramic rotation
  // instead of the fits.
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;
  bool AppendVASection(ZRMFC_MenuXP* menu);
};

class VA_DDD_MenuFactory : public DDD_MenuFactory {
 public:
  VA_DDD_MenuFactory() = default;
  VA_DDD_MenuFactory(const VA_DDD_MenuFactory&) = default;
  ~VA_DDD_MenuFactory() override;
  static Dsp_MenuFactory* create();

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool AppendVASection(ZRMFC_MenuXP* menu);

 protected:
  // Definition step: the 3D menu with a separator after every section. Analysis step:
  // main display adds the vessel entries, no clipping, the volume of interest only reset
  // and undone.
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;
};
