// Containers of a toolbar layout ("Container" elements): a cell grid placed in percent of
// the toolbar or in a cell of an enclosing container, holding controls and nested
// containers, with a title, a border and colours resolved through its parents. A
// container list is a named list of top-level containers (the toolbar's, a section's,
// a subsection's).
#pragma once

#include <widgetkit/ZRMFC_ControlBase.h>

#include <domkit/CGXML.h>
#include <win32/types.h>

#include <memory>
#include <string>
#include <vector>

class CDC;
class ZRMFC_ContainerList;
class ZRMFC_Section;

// How the cells of a container are laid out horizontally.
enum ZRMFC_eModePosControls : int32_t {
  ZRMFC_FIT2CONTAINER = 0,
  ZRMFC_LEFTALIGNED = 1,
  ZRMFC_RIGHTALIGNED = 2,
  ZRMFC_CENTER = 3,
};

class ZRMFC_CContainer {
 public:
  ZRMFC_CContainer();
  explicit ZRMFC_CContainer(const ZRMFC_FontDesc& font);
  ZRMFC_CContainer(const ZRMFC_CContainer&) = delete;
  ZRMFC_CContainer& operator=(const ZRMFC_CContainer&) = delete;
  virtual ~ZRMFC_CContainer();
  virtual RECT o_GetRect() const { return m_rect; }
  // Fills the area inside the border with the background, draws the title and the
  // border, then the nested containers over it.
  virtual void o_Draw(CDC* dc);

  // Reads a "Container" element (xOffset is added to "posXRelativPercent"); false when
  // a required attribute is missing or a control fails, keeping what was read.
  bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids, const ZRMFC_ConfigLangTagXml& lang,
                           int xOffset);
  // Computes the rectangle and the title band, then lays out the controls and nested
  // containers (toolbar height, width and margin).
  void o_UpdateDisplayRect(int height, int width, int margin);
  // The pixel rectangle of a cell range (right and bottom inclusive).
  RECT o_GetCellRect(int row, int column, int colSpan, int rowSpan) const;
  bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang);
  bool o_Create(HWND parent);
  void o_Show();
  void o_Hide();

  COLORREF o_GetColorText() const;
  COLORREF o_GetBgColor() const;
  COLORREF o_GetColorHorizontalSeparator() const;
  COLORREF o_GetColorVerticalSeparator() const;

  // Parents: the enclosing container (placed by cell) or the list (placed by percent).
  void o_SetParent(ZRMFC_CContainer* parent);
  void o_SetParent(ZRMFC_ContainerList* list);
  ZRMFC_CContainer* o_GetParentContainer() const { return m_parentContainer; }
  ZRMFC_ContainerList* o_GetParentList() const { return m_parentList; }
  // The toolbar this container belongs to, through its parents; null when none.
  ZRMFC_IToolbarHost* o_GetToolbarHost() const;
  void o_SetFont(const ZRMFC_FontDesc& font) { m_font = font; }
  const ZRMFC_FontDesc& o_GetFont() const { return m_font; }

  const std::string& o_GetName() const { return m_name; }
  const std::wstring& o_GetTitle() const { return m_title; }
  int o_GetTitleHeight() const { return m_titleHeight; }
  bool o_IsVisible() const { return m_visible; }
  bool o_IsPlacedByPercent() const { return m_placedByPercent; }
  int o_GetModePosControls() const { return m_mode; }
  int o_GetBorderSize() const { return m_borderSize; }
  int o_GetNbRows() const { return m_rows; }
  int o_GetNbColumns() const { return m_columns; }
  int o_GetMarge() const { return m_gap; }
  int o_GetXPercent() const { return m_xPercent; }
  bool o_HasOwnBackground() const { return m_hasOwnBackground; }
  // Sets the rectangle directly (a caller that places the container itself).
  void o_SetRect(const RECT& r) { m_rect = r; }

  // The controls of a kind and the nested containers.
  int o_GetNbControls(ZRMFC_eControlKind kind) const { return static_cast<int>(m_controls[kind].size()); }
  ZRMFC_ToolbarControl* o_GetControl(ZRMFC_eControlKind kind, int i) const { return m_controls[kind][i].get(); }
  int o_GetNbContainers() const { return static_cast<int>(m_containers.size()); }
  ZRMFC_CContainer* o_GetContainer(int i) const { return m_containers[i].get(); }

 private:
  void Reset();
  bool ReadPlacement(XML::DOMNode* element, int xOffset);
  void ApplyTitle(const ZRMFC_ConfigLangTagXml& lang);

  int32_t m_widthPercent, m_heightPercent;
  int32_t m_borderSize;
  std::string m_name;
  std::wstring m_title;
  int32_t m_rows, m_columns, m_gap;
  int32_t m_xPercent, m_yPercent;
  ZRMFC_FontDesc m_font;
  COLORREF m_ownBackground;
  bool m_placedByPercent;
  int32_t m_column, m_row, m_colSpan, m_rowSpan;
  int32_t m_mode;
  std::vector<std::unique_ptr<ZRMFC_ToolbarControl>> m_controls[ZRMFC_KIND_COUNT];
  std::vector<std::unique_ptr<ZRMFC_CContainer>> m_containers;
  RECT m_rect;
  int32_t m_titleHeight;
  bool m_visible;
  ZRMFC_CContainer* m_parentContainer;
  ZRMFC_ContainerList* m_parentList;
  bool m_hasOwnBackground;
};

// Who owns a container list.
enum ZRMFC_eOwnerKind : int32_t {
  ZRMFC_OWNER_TOOLBAR = 0,
  ZRMFC_OWNER_SECTION = 1,
  ZRMFC_OWNER_NONE = 2,
};

class ZRMFC_ContainerList {
 public:
  ZRMFC_ContainerList();
  ZRMFC_ContainerList(const ZRMFC_ContainerList&) = delete;
  ZRMFC_ContainerList& operator=(const ZRMFC_ContainerList&) = delete;
  virtual ~ZRMFC_ContainerList();

  // Reads "name" (required), the font attributes and the direct "Container" children;
  // true when the name was present, whatever the containers' own results.
  virtual bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                   const ZRMFC_ConfigLangTagXml& lang, int xOffset);
  virtual void o_UpdateDisplayRect(int height, int width, int margin);
  virtual bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang);
  virtual bool o_Create(HWND parent);
  virtual void o_Draw(CDC* dc);
  virtual void o_Show();
  virtual void o_Hide();

  void o_SetOwner(ZRMFC_IToolbarHost* toolbar);
  void o_SetOwner(ZRMFC_Section* section);
  int o_GetOwnerKind() const { return m_ownerKind; }
  ZRMFC_IToolbarHost* o_GetToolbarHost() const;
  void o_SetFont(const ZRMFC_FontDesc& font) { m_font = font; }
  const ZRMFC_FontDesc& o_GetFont() const { return m_font; }
  const std::string& o_GetName() const { return m_name; }
  int o_GetNbContainers() const { return static_cast<int>(m_containers.size()); }
  ZRMFC_CContainer* o_GetContainer(int i) const { return m_containers[i].get(); }

  COLORREF o_GetColorText() const;
  COLORREF o_GetBgColor() const;
  COLORREF o_GetColorHorizontalSeparator() const;
  COLORREF o_GetColorVerticalSeparator() const;

 protected:
  ZRMFC_FontDesc m_font;
  std::string m_name;
  std::vector<std::unique_ptr<ZRMFC_CContainer>> m_containers;
  ZRMFC_IToolbarHost* m_toolbar;
  ZRMFC_Section* m_section;
  int32_t m_ownerKind;
};

// The system's button-face colour, the background of a container that has no parent.
constexpr COLORREF ZRMFC_BUTTONFACE_COLOR = 0x00F0F0F0;
