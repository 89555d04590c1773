// The part that every toolbar control carries: its name, cell, font, command identifier,
// display rectangle and optional section control; and the interface through which a
// container reads, lays out, translates, creates, shows and hides the controls it holds.
// The controls with windows register their creators; until then (and in headless use)
// a container holds cell controls, which read the common attributes and take their cell
// as display rectangle.
#pragma once

#include <widgetkit/ZRMFC_ToolbarTypes.h>

#include <corekit/CCallBack.h>
#include <domkit/CGXML.h>
#include <win32/types.h>

#include <string>

class CDC;
class ZRMFC_CContainer;
class ZRMFC_ConfigIDTagXML;
class ZRMFC_ConfigLangTagXml;
class ZRMFC_IToolbarHost;

class ZRMFC_ControlBase {
 public:
  ZRMFC_ControlBase();
  explicit ZRMFC_ControlBase(const ZRMFC_FontDesc& font);
  ZRMFC_ControlBase(const ZRMFC_ControlBase&) = default;
  ZRMFC_ControlBase& operator=(const ZRMFC_ControlBase&) = default;
  virtual ~ZRMFC_ControlBase();
  virtual RECT o_GetRect() const { return m_rect; }

  // Reads "name", "Row", "Column", "RowSpan", "ColSpan", the font attributes and (for
  // image and text buttons) "SectionControl"; true when row and column were read and the
  // name is an item of that ConfigID group; then the command identifier is looked up.
  bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids, const char* group,
                           const char* item);
  void o_SetFont(const ZRMFC_FontDesc& font) { m_font = font; }
  const ZRMFC_FontDesc& o_GetFont() const { return m_font; }
  // With a section control: shows its section (or subsection) in the sectioned toolbar
  // the control belongs to; nothing without one or outside a sectioned toolbar.
  void o_ApplySectionControl();

  void o_SetParent(ZRMFC_CContainer* parent) { m_parent = parent; }
  ZRMFC_CContainer* o_GetParent() const { return m_parent; }
  const std::string& o_GetName() const { return m_name; }
  int o_GetID() const { return m_id; }
  int o_GetRow() const { return m_row; }
  int o_GetColumn() const { return m_column; }
  int o_GetRowSpan() const { return m_rowSpan; }
  int o_GetColSpan() const { return m_colSpan; }
  bool o_HasSectionControl() const { return m_hasSectionControl; }
  const std::string& o_GetSectionGroup() const { return m_sectionGroup; }
  const std::string& o_GetSection() const { return m_section; }
  const std::string& o_GetSubSection() const { return m_subSection; }
  void o_SetDisplayRect(const RECT& r) { m_rect = r; }

 protected:
  void Reset();

  ZRMFC_CContainer* m_parent;
  std::string m_sectionGroup;
  std::string m_section;
  std::string m_subSection;
  bool m_hasSectionControl;
  int32_t m_id;
  int32_t m_row, m_column;
  int32_t m_rowSpan, m_colSpan;
  ZRMFC_FontDesc m_font;
  RECT m_rect;
  std::string m_name;
};

// The kinds of control a container holds, in the order they are read, created and drawn.
enum ZRMFC_eControlKind : int32_t {
  ZRMFC_KIND_BUTTON = 0,       // "Button", ConfigID group "ButtonsID"
  ZRMFC_KIND_SLIDER = 1,       // "Slider", "SliderID"
  ZRMFC_KIND_BUTTONTEXT = 2,   // "ButtonText", "ButtonTextID"
  ZRMFC_KIND_COMBOBOX = 3,     // "ComboBox", "ComboBoxID"
  ZRMFC_KIND_STATICTEXT = 4,   // "StaticText", "StaticTextID"
  ZRMFC_KIND_LISTICONES = 5,   // "ListIcones", "ListIconesID"
  ZRMFC_KIND_COUNT = 6,
};
// The element name and the ConfigID group of a kind.
const char* ZRMFC_ControlElementName(ZRMFC_eControlKind kind);
const char* ZRMFC_ControlGroupName(ZRMFC_eControlKind kind);
// The ConfigLanguage group of a kind ("ButtonLang", ...; "" for icon lists).
const char* ZRMFC_ControlLangGroupName(ZRMFC_eControlKind kind);

// A control as a container handles it.
class ZRMFC_ToolbarControl : public ZRMFC_ControlBase {
 public:
  using ZRMFC_ControlBase::ZRMFC_ControlBase;
  explicit ZRMFC_ToolbarControl(ZRMFC_eControlKind kind, const ZRMFC_FontDesc& font)
      : ZRMFC_ControlBase(font), m_kind(kind) {}
  ZRMFC_eControlKind o_GetKind() const { return m_kind; }

  // Reads the control's element (common and kind-specific attributes).
  virtual bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                   const ZRMFC_ConfigLangTagXml& lang) = 0;
  // Sets the display rectangle from the parent container's cells.
  virtual void o_UpdateDisplayRect() = 0;
  // Takes its texts from the language document; true when nothing failed.
  virtual bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) = 0;
  // Creates the control's window as a child of parent.
  virtual bool o_Create(HWND parent) = 0;
  // The control's window, or null when it has none.
  virtual HWND o_GetWindow() const = 0;
  virtual void o_Show() = 0;
  virtual void o_Hide() = 0;

 protected:
  ZRMFC_eControlKind m_kind = ZRMFC_KIND_BUTTON;
};

// A control known by its cell only: the common attributes, the cell as display
// rectangle, no window, shown and hidden by a flag.
class ZRMFC_CellControl : public ZRMFC_ToolbarControl {
 public:
  ZRMFC_CellControl(ZRMFC_eControlKind kind, const ZRMFC_FontDesc& font) : ZRMFC_ToolbarControl(kind, font) {}
  bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                           const ZRMFC_ConfigLangTagXml& lang) override;
  void o_UpdateDisplayRect() override;
  bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) override;
  bool o_Create(HWND) override { return true; }
  HWND o_GetWindow() const override { return nullptr; }
  void o_Show() override { m_visible = true; }
  void o_Hide() override { m_visible = false; }
  bool o_IsVisible() const { return m_visible; }

 private:
  bool m_visible = true;
};

// Creators of the controls of each kind; the window layer registers its own. Null
// restores the cell control.
class ZRMFC_ControlFactory {
 public:
  using Creator = ZRMFC_ToolbarControl* (*)(ZRMFC_eControlKind kind, const ZRMFC_FontDesc& font);
  static void SetCreator(ZRMFC_eControlKind kind, Creator creator);
  // The creator set for a kind; null when the cell control is made.
  static Creator GetCreator(ZRMFC_eControlKind kind);
  static ZRMFC_ToolbarControl* Create(ZRMFC_eControlKind kind, const ZRMFC_FontDesc& font);
};

// What a toolbar window offers the model of its layout: its colours, the host's test of
// DICOM attributes, its repaint, and the selection of sections by name.
class ZRMFC_IToolbarHost {
 public:
  virtual ~ZRMFC_IToolbarHost() = default;
  virtual COLORREF o_GetColorText() const = 0;
  virtual COLORREF o_GetBgColor() const = 0;
  virtual COLORREF o_GetColorHorizontalSeparator() const = 0;
  virtual COLORREF o_GetColorVerticalSeparator() const = 0;
  // The host's test of a DICOM attribute (group, element, value pattern).
  virtual VARN_Utils::CBCallBackHandleIntIntStr o_GetCallBackTestTagDicom() const = 0;
  // Repaints the whole toolbar window, erasing it.
  virtual void o_InvalidateToolbar() {}
  // Shows a section, or a subsection, of a section group of the toolbar.
  virtual bool o_SetSection(const std::string& /*group*/, const std::string& /*section*/) { return false; }
  virtual bool o_SetSubSection(const std::string& /*group*/, const std::string& /*section*/,
                               const std::string& /*subsection*/) {
    return false;
  }
};

// The size of a text in a font of that face whose cell height is size, measured on a
// screen device context; (0, 0) for an empty text.
SIZE ZRMFC_GetTextExtent(const std::wstring& text, int size, const std::wstring& face);
// The square of side min(width, height) of rect, centred in it (a picture of square
// size); any other picture size keeps its proportions, centred.
RECT ZRMFC_FitPicture(int pictureWidth, int pictureHeight, const RECT& rect);
