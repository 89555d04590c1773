/*
 * Gives toolbar controls their common loading code: name, grid cell, spans, font, command id and
 * an optional link to a section come from the XML element, checked against the identifier tables.
 * Kinds of control map to XML names through parallel arrays, and the factory uses a registered
 * creator for a kind or else builds a plain cell control. A control is placed by asking its parent
 * container for the rectangle of its cell, and reaches the toolbar through that same parent.
 */
#include <widgetkit/ZRMFC_CContainer.h>
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_ConfigIDTagXML.h>
#include <widgetkit/ZRMFC_ControlBase.h>

#include "XmlLookup.h"

using namespace zrmfc_xml;

ZRMFC_ControlBase::ZRMFC_ControlBase() : ZRMFC_ControlBase(ZRMFC_FontDesc{}) {}

ZRMFC_ControlBase::ZRMFC_ControlBase(const ZRMFC_FontDesc& font) : m_parent(nullptr), m_font(font), m_rect{0, 0, 0, 0} {
  Reset();
}

ZRMFC_ControlBase::~ZRMFC_ControlBase() = default;

// Font, parent and rectangle are left alone, so a font given before loading serves as the default
// for missing attributes.
void ZRMFC_ControlBase::Reset() {
  m_sectionGroup.clear();
  m_section.clear();
  m_subSection.clear();
  m_hasSectionControl = false;
  m_id = -1;
  m_row = m_column = -1;
  m_rowSpan = m_colSpan = 1;
  m_name = "default name";
}

bool ZRMFC_ControlBase::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids, const char* group,
                                            const char* item) {
  Reset();
  std::string name;
  bool result = false;
  if (ReadName(element, "name", name)) {
    m_name = name;
    // Row and Column are both required; the spans and font below are optional and their results
    // are ignored.
    result = ReadInt(element, "Row", m_row) && ReadInt(element, "Column", m_column);
    if (result) {
      ReadInt(element, "RowSpan", m_rowSpan);
      ReadInt(element, "ColSpan", m_colSpan);
      ZRMFC_CXmlCommonQuery::o_GetLangAttributes(element, m_font.faceName, m_font.size);
    }
  } else {
    m_name.clear();  // stored empty when absent
  }
  // A control is valid only if the identifier configuration declares it under the same group, item
  // and name.
  result = result && ids.o_GetNode(group, item, m_name) != nullptr;

  const std::string itemName(item ? item : "");
  if (itemName == "Button" || itemName == "ButtonText") {
    if (XML::DOMElement* section = FirstInSubtree(element, "SectionControl")) {
      const bool hasGroup = ReadName(section, "group", m_sectionGroup);
      const bool hasSection = ReadName(section, "section", m_section);
      ReadName(section, "subsection", m_subSection);
      result = result && hasGroup && hasSection;
      // Leaving here keeps m_hasSectionControl false and m_id at -1, also when the failure came
      // from an earlier step. A missing subsection is no failure.
      if (!result) return false;
      m_hasSectionControl = true;
    }
  }
  if (result) ids.o_GetInfosID(m_name, m_id);
  return result;
}

// Does nothing without a section link, a parent or a toolbar. A link with a subsection selects
// both levels at once.
void ZRMFC_ControlBase::o_ApplySectionControl() {
  if (!m_hasSectionControl || !m_parent) return;
  ZRMFC_IToolbarHost* toolbar = m_parent->o_GetToolbarHost();
  if (!toolbar) return;
  if (!m_subSection.empty())
    toolbar->o_SetSubSection(m_sectionGroup, m_section, m_subSection);
  else
    toolbar->o_SetSection(m_sectionGroup, m_section);
}

namespace {
// The three arrays are indexed by ZRMFC_eControlKind, so their order must follow the enum.
const char* const kElements[ZRMFC_KIND_COUNT] = {"Button",   "Slider",     "ButtonText",
                                                 "ComboBox", "StaticText", "ListIcones"};
const char* const kGroups[ZRMFC_KIND_COUNT] = {"ButtonsID",  "SliderID",     "ButtonTextID",
                                               "ComboBoxID", "StaticTextID", "ListIconesID"};
// The list of icons has no language group, hence the empty name.
const char* const kLangGroups[ZRMFC_KIND_COUNT] = {"ButtonLang",    "SliderLang",     "ButtonTextLang",
                                                   "ComboBoxLang", "StaticTextLang", ""};
bool ValidKind(ZRMFC_eControlKind kind) { return kind >= 0 && kind < ZRMFC_KIND_COUNT; }

// A null entry means that Create falls back to ZRMFC_CellControl.
ZRMFC_ControlFactory::Creator g_creators[ZRMFC_KIND_COUNT] = {};
}  // namespace

// An unknown kind gives an empty string, never null.
const char* ZRMFC_ControlElementName(ZRMFC_eControlKind kind) { return ValidKind(kind) ? kElements[kind] : ""; }
const char* ZRMFC_ControlGroupName(ZRMFC_eControlKind kind) { return ValidKind(kind) ? kGroups[kind] : ""; }
const char* ZRMFC_ControlLangGroupName(ZRMFC_eControlKind kind) { return ValidKind(kind) ? kLangGroups[kind] : ""; }

// Passing null brings back the default control for that kind.
void ZRMFC_ControlFactory::SetCreator(ZRMFC_eControlKind kind, Creator creator) {
  if (ValidKind(kind)) g_creators[kind] = creator;
}

ZRMFC_ControlFactory::Creator ZRMFC_ControlFactory::GetCreator(ZRMFC_eControlKind kind) {
  return ValidKind(kind) ? g_creators[kind] : nullptr;
}

// Null for an invalid kind. The default control comes from a plain new, so the caller takes over
// its ownership.
ZRMFC_ToolbarControl* ZRMFC_ControlFactory::Create(ZRMFC_eControlKind kind, const ZRMFC_FontDesc& font) {
  if (!ValidKind(kind)) return nullptr;
  if (g_creators[kind]) return g_creators[kind](kind, font);
  return new ZRMFC_CellControl(kind, font);
}

bool ZRMFC_CellControl::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                            const ZRMFC_ConfigLangTagXml&) {
  return ZRMFC_ControlBase::o_bSerializeFromXml(element, ids, ZRMFC_ControlGroupName(m_kind),
                                                ZRMFC_ControlElementName(m_kind));
}

void ZRMFC_CellControl::o_UpdateDisplayRect() {
  // The column span goes before the row span here, the reverse of row and column. Without a parent
  // the old rectangle stays.
  if (m_parent) m_rect = m_parent->o_GetCellRect(m_row, m_column, m_colSpan, m_rowSpan);
}

bool ZRMFC_CellControl::o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml&) { return true; }
