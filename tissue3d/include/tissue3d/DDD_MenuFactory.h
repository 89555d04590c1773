// The context menus of the 3D windows, built of named sections of ACTION buttons (text,
// icon and state from the button registry and the window's applier): the plain 3D menu,
// its variants in the MPR + 3D layout and in the compare layouts, and the three
// volume-rendering variants, which add the rendering presets. A section is appended only
// when at least one of its actions is available in the window.
#pragma once

#include <viewgrid/Dsp_MenuFactory.h>

#include <string>
#include <vector>

class DDD_MenuFactory : public Dsp_MenuFactory {
 public:
  DDD_MenuFactory() = default;
  DDD_MenuFactory(const DDD_MenuFactory&) = default;
  ~DDD_MenuFactory() override;
  static Dsp_MenuFactory* create();

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // One AppendSection per section of the factory, each followed by a separator.
  bool BuildMenu(ZRMFC_MenuXP* menu) override;

  // The sections in menu order (untranslated titles) and the actions of one of them (by
  // its translated title, as AppendSection receives it).
  virtual std::vector<std::string> Sections() const;
  virtual std::vector<std::string> SectionActions(const std::string& title) const;

  // Commands of the rendering presets in the volume-rendering menus.
  static constexpr unsigned int kFirstPresetCommand = 1600;

 protected:
  // True exactly when entries were appended; a separator follows them when asked.
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;
  bool IsAvailable(const std::string& action) const;
};

// In the MPR + 3D layout: the clipping and volume-of-interest tools come first.
class DDD_MenuFactoryMPVR3D : public DDD_MenuFactory {
 public:
  static Dsp_MenuFactory* create();
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  std::vector<std::string> Sections() const override;
};

// In the compare layouts: the synchronisation of the compared studies as well.
class DDD_MenuFactoryCompareMode : public DDD_MenuFactory {
 public:
  static Dsp_MenuFactory* create();
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  std::vector<std::string> Sections() const override;
};

// The volume-rendering variants: the rendering protocol (presets, reset, light) as well.
class DDD_MenuFactoryVRT : public DDD_MenuFactory {
 public:
  static Dsp_MenuFactory* create();
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  std::vector<std::string> Sections() const override;

 protected:
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;
};

class DDD_MenuFactoryVRTMPVR3D : public DDD_MenuFactoryVRT {
 public:
  static Dsp_MenuFactory* create();
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  std::vector<std::string> Sections() const override;
};

class DDD_MenuFactoryVRTCompareMode : public DDD_MenuFactoryVRT {
 public:
  static Dsp_MenuFactory* create();
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  std::vector<std::string> Sections() const override;
};
