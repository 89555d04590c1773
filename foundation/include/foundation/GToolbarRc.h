// Resource descriptions of configurable toolbars: what a toolbar configuration knows about
// each control apart from its place (command id, name, action type, label, tooltip,
// images), and the configuration that files them by name and by command id, with the
// process-wide settings of the button and tab images. Data only: a reader implementing
// GDeserializerBase fills these objects; there is no writer.
#pragma once

#include <foundation/GDeserializerBase.h>
#include <foundation/GFont.h>
#include <foundation/GObject.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FWK {

// Name and action type of a command id.
struct TAG_sINFOS_CMD {
  std::string name;
  std::string actionType;
};

// The tooltip text of a control.
class GTooltip : public GObject, public ISerializable {
 public:
  GTooltip();
  GTooltip(const GTooltip&) = default;
  GTooltip& operator=(const GTooltip&) = default;
  ~GTooltip() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;
  void Serialize(const GDeserializerBase& reader) override;

  void SetText(const std::string& text) { m_text = text; }
  std::string GetText() const { return m_text; }

 protected:
  std::string m_text;
};

class GControlRc : public GObject, public ISerializable {
 public:
  GControlRc();
  GControlRc(const GControlRc&) = default;
  GControlRc& operator=(const GControlRc&) = default;
  ~GControlRc() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;
  void Serialize(const GDeserializerBase& reader) override;

  void SetID(unsigned long id) { m_id = static_cast<uint32_t>(id); }
  const uint32_t& GetID() const { return m_id; }
  void SetName(const std::string& name) { m_name = name; }
  const std::string& GetName() const { return m_name; }
  // The toolbar files use "global", "active" and "mixed".
  void SetActionType(const std::string& actionType) { m_actionType = actionType; }
  const std::string& GetActionType() const { return m_actionType; }

 protected:
  uint32_t m_id;  // command id, 0 until set
  std::string m_name;
  std::string m_actionType;
};

class GWidgetBaseRc : public GControlRc {
 public:
  GWidgetBaseRc();
  GWidgetBaseRc(const GWidgetBaseRc&) = default;
  GWidgetBaseRc& operator=(const GWidgetBaseRc&) = default;
  ~GWidgetBaseRc() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;

  void SetTooltip(std::shared_ptr<GTooltip> tooltip) { m_tooltip = std::move(tooltip); }
  const std::shared_ptr<GTooltip>& GetTooltip() const { return m_tooltip; }
  void SetText(const std::string& text) { m_text = text; }
  std::string GetText() const { return m_text; }

 protected:
  std::shared_ptr<GTooltip> m_tooltip;
  std::string m_text;  // label text
};

class GButtonRc : public GWidgetBaseRc {
 public:
  GButtonRc();
  GButtonRc(const GButtonRc&) = default;
  GButtonRc& operator=(const GButtonRc&) = default;
  ~GButtonRc() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
};

// A button with a small and a big image, resource ids of the button image library.
class GBitmapButtonRc : public GButtonRc {
 public:
  GBitmapButtonRc();
  GBitmapButtonRc(const GBitmapButtonRc&) = default;
  GBitmapButtonRc& operator=(const GBitmapButtonRc&) = default;
  ~GBitmapButtonRc() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;

  void SetIDImgSmall(int id) { m_idImgSmall = id; }
  const int32_t& GetIDImgSmall() const { return m_idImgSmall; }
  void SetIDImgBig(int id) { m_idImgBig = id; }
  const int32_t& GetIDImgBig() const { return m_idImgBig; }

 protected:
  int32_t m_idImgSmall;
  int32_t m_idImgBig;
};

class GComboBoxRc : public GWidgetBaseRc {
 public:
  GComboBoxRc();
  GComboBoxRc(const GComboBoxRc&) = default;
  GComboBoxRc& operator=(const GComboBoxRc&) = default;
  ~GComboBoxRc() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;

  void SetItemsText(const std::vector<std::string>& items) { m_itemsText = items; }
  const std::vector<std::string>& GetItemsText() const { return m_itemsText; }

 protected:
  std::vector<std::string> m_itemsText;  // in display order
};

class GSliderRc : public GWidgetBaseRc {
 public:
  GSliderRc();
  GSliderRc(const GSliderRc&) = default;
  GSliderRc& operator=(const GSliderRc&) = default;
  ~GSliderRc() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
};

class GStaticTextRc : public GWidgetBaseRc {
 public:
  GStaticTextRc();
  GStaticTextRc(const GStaticTextRc&) = default;
  GStaticTextRc& operator=(const GStaticTextRc&) = default;
  ~GStaticTextRc() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
};

class GContainerWidgetRc : public GWidgetBaseRc {
 public:
  GContainerWidgetRc();
  GContainerWidgetRc(const GContainerWidgetRc&) = default;
  GContainerWidgetRc& operator=(const GContainerWidgetRc&) = default;
  ~GContainerWidgetRc() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
};

class GContainerRc : public GControlRc {
 public:
  GContainerRc();
  GContainerRc(const GContainerRc&) = default;
  GContainerRc& operator=(const GContainerRc&) = default;
  ~GContainerRc() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
};

class GToolbarRc : public GControlRc {
 public:
  GToolbarRc();
  GToolbarRc(const GToolbarRc&) = default;
  GToolbarRc& operator=(const GToolbarRc&) = default;
  ~GToolbarRc() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;

  // Resource id of the dialog template on which the toolbar window is built.
  void SetTemplateID(int id) { m_templateID = id; }
  const int32_t& GetTemplateID() const { return m_templateID; }

 protected:
  int32_t m_templateID;
};

// A toolbar configuration: control descriptions by name, command infos by id, the range
// of automatically numbered command ids and the font of the toolbar texts. The image
// settings are process-wide and shared by every configuration (no lock: set them before
// toolbars are built).
class GToolbarConfigRc : public GObject, public ISerializable {
 public:
  GToolbarConfigRc();
  GToolbarConfigRc(const GToolbarConfigRc&) = default;
  GToolbarConfigRc& operator=(const GToolbarConfigRc&) = default;
  ~GToolbarConfigRc() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;
  void Serialize(const GDeserializerBase& reader) override;

  void SetIdAutoRange(int lowerBound, int upperBound) {
    m_idAutoRangeMin = lowerBound;
    m_idAutoRangeMax = upperBound;
  }
  const int32_t& GetIdAutoRangeMin() const { return m_idAutoRangeMin; }
  const int32_t& GetIdAutoRangeMax() const { return m_idAutoRangeMax; }
  void SetFont(std::shared_ptr<GFont> font) { m_font = std::move(font); }
  const std::shared_ptr<GFont>& GetFont() const { return m_font; }

  // Files the description under name, replacing an earlier one of that name.
  void AddEntryMapControlsRc(const std::string& name, std::shared_ptr<GControlRc> control);
  // The description filed under name, or an empty pointer.
  std::shared_ptr<GControlRc> o_GetControlRc(const std::string& name) const;
  // Files a copy of the infos under id, replacing an earlier entry.
  void AddEntryMapInfosCmd(int id, TAG_sINFOS_CMD infos);
  // Copies the infos of id into infos and answers true; false and infos unchanged for an
  // id that is not filed.
  bool o_GetInfosCmd(int id, TAG_sINFOS_CMD& infos) const;

  // Process-wide image settings.
  static void SetButtonModuleRc(const std::string& module);
  static void SetRepRc(const std::string& small, const std::string& big);
  static void SetButtonIDNorm(int small, int big);
  static void SetButtonIDFocused(int small, int big);
  static void SetButtonIDPushed(int small, int big);
  static void SetOngletIDNorm(int id);
  static void SetOngletIDFocused(int id);
  static void SetOngletIDPushed(int id);

 protected:
  int32_t m_idAutoRangeMin;
  int32_t m_idAutoRangeMax;
  std::shared_ptr<GFont> m_font;
  std::map<std::string, std::shared_ptr<GControlRc>> m_mapControlsRc;
  std::map<int32_t, TAG_sINFOS_CMD> m_mapInfosCmd;

  // File name of the module whose resources hold the button images.
  static std::string m_ButtonModuleRc;
  // Resource type names of the images: [0] small, [1] big.
  static std::string m_repRc[2];
  // Image ids of the button background per state: [0] small, [1] big.
  static int32_t m_ButtonIDNorm[2];
  static int32_t m_ButtonIDFocused[2];
  static int32_t m_ButtonIDPushed[2];
  // Image ids of a tab per state.
  static int32_t m_OngletIDNorm;
  static int32_t m_OngletIDFocused;
  static int32_t m_OngletIDPushed;
};

}  // namespace FWK
