// The context menus of the MPR windows: one factory per kind of MPR view (plain, compare
// mode, curviline, export image, MPR with 3D, panoramic, paraxial, reference image). A menu
// is made of named sections of ACTION buttons (text, icon and state from the button
// registry and the window's applier): some inline, each followed by a separator, the
// others as sub-menus titled with the section's name. The windowing section lists the
// contrast inversion, the automatic windowing and the series' default windowing with the
// presets of its modality, the current one checked.
#pragma once

#include <viewgrid/Dsp_MenuFactory.h>

#include <string>
#include <vector>

class MPR_MenuFactory : public Dsp_MenuFactory {
 public:
  MPR_MenuFactory() = default;
  MPR_MenuFactory(const MPR_MenuFactory&) = default;
  ~MPR_MenuFactory() override;
  static Dsp_MenuFactory* create();

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool BuildMenu(ZRMFC_MenuXP* menu) override;
  // Appends the section of that (translated) name; true when it is a known section (the
  // windowing section: what its builder answers); a separator follows when asked.
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;

  // Commands of the windowing section: the default windowing (1104) and the presets
  // after it, and the automatic windowing. The display framework takes 1104..1122 only,
  // so at most kMaxPresets presets of one modality are listed.
  static constexpr unsigned int kFirstWindowingCommand = 1104;
  static constexpr unsigned int kAutoWindowingCommand = 1123;
  static constexpr unsigned int kMaxPresets = kAutoWindowingCommand - kFirstWindowingCommand - 1;

 protected:
  // The inversion, the automatic windowing, a separator, the default and the presets;
  // false (nothing added) without window manager or group data.
  bool AppendWindowingSection(ZRMFC_MenuXP* menu);
  // The inline sections (each followed by a separator), then the sub-menus; the OR of
  // their answers.
  bool BuildSections(ZRMFC_MenuXP* menu, const std::vector<const char*>& inlineSections,
                     const std::vector<const char*>& subMenus);
  // Appends the listed buttons; a separator after them when asked. True.
  bool AppendButtons(ZRMFC_MenuXP* menu, const std::vector<const char*>& actions, bool separator);
};

class MPR_MenuFactoryCompareMode : public MPR_MenuFactory {
 public:
  static Dsp_MenuFactory* create();
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool BuildMenu(ZRMFC_MenuXP* menu) override;
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;
};

// The curved-reformat layouts: the main functions end with the curve tool.
class MPR_MenuFactoryCurviline : public MPR_MenuFactory {
 public:
  static Dsp_MenuFactory* create();
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;
};

// The stack-end windows of the export: the display section holds the overlay switch only.
class MPR_MenuFactoryExportImage : public MPR_MenuFactory {
 public:
  static Dsp_MenuFactory* create();
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;
};

// The MPR + 3D layout: the clipping and volume-of-interest tools as well.
class MPR_MenuFactoryMPVR3D : public MPR_MenuFactory {
 public:
  static Dsp_MenuFactory* create();
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool BuildMenu(ZRMFC_MenuXP* menu) override;
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;
};

// The panoramic (curved) view: no orientation, rotation, zoom or measurement sections.
class MPR_MenuFactoryPanoramic : public MPR_MenuFactory {
 public:
  static Dsp_MenuFactory* create();
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool BuildMenu(ZRMFC_MenuXP* menu) override;
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;
};

// The sections across the curve: the para modes and the measurements.
class MPR_MenuFactoryParaxialImage : public MPR_MenuFactoryPanoramic {
 public:
  static Dsp_MenuFactory* create();
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool BuildMenu(ZRMFC_MenuXP* menu) override;
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;
};

// The axial, coronal and sagittal reference windows: the reference lines as well.
class MPR_MenuFactoryReferenceImage : public MPR_MenuFactory {
 public:
  static Dsp_MenuFactory* create();
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool BuildMenu(ZRMFC_MenuXP* menu) override;
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool separator) override;
};
