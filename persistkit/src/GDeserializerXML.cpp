// Reader of the toolbar resource model from XML elements.
#include <persistkit/GDeserializerXML.h>
#include <persistkit/GException.h>

#include "AttributeForms.h"

#include <domkit/CGXML.h>
#include <foundation/GToolbar.h>
#include <foundation/GToolbarRc.h>

#include <boost/lexical_cast.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using xercesc::DOMElement;
using xercesc::DOMNode;
using XML::CGXML;

namespace FWKS {

namespace {

// Text attribute: the value in the local code page, empty when absent.
std::string Text(const DOMNode* node, const char* name) {
  std::string value;
  CGXML::GetAttributeValue(node, name, value);
  return value;
}

// Signed attribute: atoi of the value, 0 when absent.
int Signed(const DOMNode* node, const char* name) {
  int value = 0;
  CGXML::GetAttributeValue(node, name, value);
  return value;
}

// Unsigned attribute: strtoul with base 0 (decimal, 0x hexadecimal, 0 octal), 0 when absent.
unsigned long Unsigned(const DOMNode* node, const char* name) {
  unsigned long value = 0;
  CGXML::GetAttributeValue(node, name, value);
  return value;
}

// Hexadecimal attribute as "%x" reads it, kept in 16 bits; false when absent or not a number.
bool Hex16(const DOMNode* node, const char* name, unsigned short& out) {
  std::string text;
  unsigned int value = 0;
  // On failure out is not touched, so a caller can skip its setter and leave the object's value
  // alone.
  if (!CGXML::GetAttributeValue(node, name, text) || std::sscanf(text.c_str(), "%x", &value) != 1) return false;
  // Higher bits are cut off, not refused: "10008" is stored as 0x0008.
  out = static_cast<unsigned short>(value & 0xFFFF);
  return true;
}

const DOMNode* FirstBelow(const DOMNode* node, const char* name) { return CGXML::GetFirstNode(node, name); }

std::string ElementText(const DOMNode* node) {
  std::string text;
  CGXML::GetValue(node, text);
  return text;
}

// The element children of node, in document order, with their names.
std::vector<std::pair<std::string, const DOMNode*>> Children(const DOMNode* node) {
  std::vector<std::pair<std::string, const DOMNode*>> children;
  // Text and comment nodes are skipped, so the white space of an indented file never reaches the
  // name tests that end in NotImplemented. A null node gives an empty list.
  for (const DOMNode* child = node ? node->getFirstChild() : nullptr; child; child = child->getNextSibling())
    if (child->getNodeType() == DOMNode::ELEMENT_NODE) children.emplace_back(XML::ToLocal(child->getNodeName()), child);
  return children;
}

// A new object filled by a reader of its own on element.
template <class T>
std::shared_ptr<T> Read(const DOMNode* element) {
  auto object = std::make_shared<T>();
  // Each element gets a reader of its own, so m_pNode stays the same during a call and nested
  // reads have nothing to restore. The object is handed the reader, and its own Deserialize
  // decides what is read.
  GDeserializerXML reader(element);
  object->Deserialize(reader);
  return object;
}

// The exception is thrown as a pointer: catch (GException*) matches it, catch (const
// std::exception&) does not. Since this never returns, callers need no return or else after it.
[[noreturn]] void NotImplemented() { throw new GException("Not implemented"); }

// A control description read from its element, filed by name and, with an action
// type, by command id.
template <class T>
void FileDescription(FWK::GToolbarConfigRc* config, const DOMNode* element) {
  // The description has to be read before it is filed, because its name, action type and id all
  // come from the element.
  std::shared_ptr<T> description = Read<T>(element);
  config->AddEntryMapControlsRc(description->GetName(), description);
  // Without an actionType the control can be found by name only, and no command entry is made for
  // its ID.
  if (!description->GetActionType().empty())
    config->AddEntryMapInfosCmd(static_cast<int>(description->GetID()),
                                FWK::TAG_sINFOS_CMD{description->GetName(), description->GetActionType()});
}

// Signed "ID" of the first "ImageSmall" and "ImageBig" below element, 0 when absent.
std::pair<int, int> ImageIds(const DOMNode* element) {
  // The order is small, then big. Callers unpack or pass on first and second relying on it.
  return {Signed(FirstBelow(element, "ImageSmall"), "ID"), Signed(FirstBelow(element, "ImageBig"), "ID")};
}

}  // namespace

GDeserializerXML::GDeserializerXML(const DOMNode* element) : m_pNode(element) {}

GDeserializerXML::~GDeserializerXML() = default;

void GDeserializerXML::DeserializeImageRc(const DOMElement* element, int& small, int& big) {
  // The caller's variables are passed straight in, so an absent ID keeps the value they came with,
  // unlike ImageIds, which starts from 0.
  CGXML::GetAttributeValue(FirstBelow(element, "ImageSmall"), "ID", small);
  CGXML::GetAttributeValue(FirstBelow(element, "ImageBig"), "ID", big);
}

// ---- Resource descriptions ------------------------------------------------------------

void GDeserializerXML::Deserialize(FWK::GControlRc* object) const {
  object->SetName(Text(m_pNode, "name"));
  unsigned long id = 0;
  // SetID is called only when the attribute exists, so a description without one keeps the ID it
  // was built with. The name and action type are set in either case, to empty text when absent.
  if (CGXML::GetAttributeValue(m_pNode, "ID", id)) object->SetID(id);
  object->SetActionType(Text(m_pNode, "actionType"));
}

void GDeserializerXML::Deserialize(FWK::GWidgetBaseRc* object) const {
  if (const DOMNode* tooltipNode = FirstBelow(m_pNode, "Tooltip")) {
    auto tooltip = std::make_shared<FWK::GTooltip>();
    // The tooltip is read by a second reader placed on the Tooltip element, which confines its
    // search for Text to that element.
    GDeserializerXML(tooltipNode).Deserialize(tooltip.get());
    object->SetTooltip(tooltip);
  }
  if (const DOMNode* text = FirstBelow(m_pNode, "Text")) object->SetText(ElementText(text));
}

void GDeserializerXML::Deserialize(FWK::GTooltip* object) const {
  if (const DOMNode* text = FirstBelow(m_pNode, "Text")) object->SetText(ElementText(text));
}

void GDeserializerXML::Deserialize(FWK::GBitmapButtonRc* object) const {
  // The names bind in the order of ImageIds, small first; the setters below are called the other
  // way round.
  auto [small, big] = ImageIds(m_pNode);
  object->SetIDImgBig(big);
  object->SetIDImgSmall(small);
}

void GDeserializerXML::Deserialize(FWK::GComboBoxRc* object) const {
  // Each Text element found becomes one item, and the whole list is handed over in one call.
  std::vector<std::string> items;
  CGXML::GetArrayOfTagValues(m_pNode, "Text", items);
  object->SetItemsText(items);
}

void GDeserializerXML::Deserialize(FWK::GToolbarRc* object) const { object->SetTemplateID(Signed(m_pNode, "TemplateID")); }

void GDeserializerXML::Deserialize(FWK::GToolbarConfigRc* object) const {
  // Children are applied one by one in document order. An unknown name throws, and by then the
  // children before it have already been applied to the object or to the class.
  for (const auto& [name, child] : Children(m_pNode)) {
    if (name == "BitmapButtonStaticRc") {
      // The setters in this branch are static: they store the button images for the class and not
      // in object, so reading another configuration with this element sets them again for
      // everyone.
      FWK::GToolbarConfigRc::SetButtonModuleRc(Text(child, "ModuleRc"));
      FWK::GToolbarConfigRc::SetRepRc(Text(child, "RepRCSmall"), Text(child, "RepRCBig"));
      // The three backgrounds use the same inner names, ImageSmall and ImageBig, so each search
      // starts from its own background element and not from child.
      auto norm = ImageIds(FirstBelow(child, "BackGroundNorm"));
      auto focused = ImageIds(FirstBelow(child, "BackGroundFocused"));
      auto pushed = ImageIds(FirstBelow(child, "BackGroundPushed"));
      // first is the small image and second the big one, in all three calls.
      FWK::GToolbarConfigRc::SetButtonIDNorm(norm.first, norm.second);
      FWK::GToolbarConfigRc::SetButtonIDFocused(focused.first, focused.second);
      FWK::GToolbarConfigRc::SetButtonIDPushed(pushed.first, pushed.second);
      // The Onglet elements carry the ID themselves, with no small and big pair below them.
      FWK::GToolbarConfigRc::SetOngletIDNorm(Signed(FirstBelow(child, "OngletNorm"), "ID"));
      FWK::GToolbarConfigRc::SetOngletIDFocused(Signed(FirstBelow(child, "OngletFocused"), "ID"));
      FWK::GToolbarConfigRc::SetOngletIDPushed(Signed(FirstBelow(child, "OngletPushed"), "ID"));
    } else if (name == "IdAutoRange") {
      // Both ends are read as signed decimal numbers, and an absent end becomes 0.
      object->SetIdAutoRange(Signed(child, "min"), Signed(child, "max"));
    } else if (name == "Font") {
      object->SetFont(Read<FWK::GFont>(child));
    } else if (name == "ContainerRc") {
      // The element name picks the description type. A new kind of control needs a branch of its
      // own here, or its element ends in NotImplemented.
      FileDescription<FWK::GContainerRc>(object, child);
    } else if (name == "ToolBarRc") {
      FileDescription<FWK::GToolbarRc>(object, child);
    } else if (name == "BitmapButtonRc") {
      FileDescription<FWK::GBitmapButtonRc>(object, child);
    } else if (name == "ComboBoxRc") {
      FileDescription<FWK::GComboBoxRc>(object, child);
    } else if (name == "ButtonRc") {
      FileDescription<FWK::GButtonRc>(object, child);
    } else if (name == "SliderRc") {
      FileDescription<FWK::GSliderRc>(object, child);
    } else if (name == "StaticTextRc") {
      FileDescription<FWK::GStaticTextRc>(object, child);
    } else {
      NotImplemented();
    }
  }
}

// ---- Run-time layout ------------------------------------------------------------------

void GDeserializerXML::Deserialize(FWK::GControl* object) const { object->SetName(Text(m_pNode, "name")); }

void GDeserializerXML::Deserialize(FWK::GWidgetBase* object) const {
  // The position is taken out, changed and put back whole, so the fields not read here survive.
  FWK::sPosContainerCtrl pos = object->GetPos();
  CGXML::GetAttributeValue(m_pNode, "Row", pos.row);  // left as it was when absent
  CGXML::GetAttributeValue(m_pNode, "Column", pos.column);
  // The spans do not follow the rule of Row and Column: when absent they become 0. An element with
  // only Row="2" sets row 2, keeps the column and gives both spans 0.
  pos.colSpan = Signed(m_pNode, "ColSpan");
  pos.rowSpan = Signed(m_pNode, "RowSpan");
  object->SetPos(pos);
}

void GDeserializerXML::Deserialize(FWK::GButton* object) const {
  // At most one section is added, from the first SectionControl found; a button without one is
  // left as it is. Absent attributes of that element become empty text.
  if (const DOMNode* section = FirstBelow(m_pNode, "SectionControl"))
    object->AddSectionCtrl(FWK::sSectionCtrl{Text(section, "group"), Text(section, "section"), Text(section, "subsection")});
}

void GDeserializerXML::Deserialize(FWK::GSlider* object) const {
  // All five values are set without a test, so an absent attribute overwrites the slider's own
  // value with 0.
  object->SetRangeMin(Signed(m_pNode, "RangeMin"));
  object->SetRangeMax(Signed(m_pNode, "RangeMax"));
  object->SetTicFreq(Signed(m_pNode, "TicFreq"));
  object->SetLineSize(Signed(m_pNode, "LineSize"));
  object->SetPageSize(Signed(m_pNode, "PageSize"));
}

void GDeserializerXML::Deserialize(FWK::GContainerWidget* object) const {
  // The data is read from this same element, not from a child: the container's attributes and the
  // widgets in it belong to GContainerData.
  std::shared_ptr<FWK::GContainerData> data = Read<FWK::GContainerData>(m_pNode);
  object->SetData(data);
}

void GDeserializerXML::Deserialize(FWK::GContainer* object) const {
  // Same arrangement as for GContainerWidget: one element describes both the container and its
  // data.
  std::shared_ptr<FWK::GContainerData> data = Read<FWK::GContainerData>(m_pNode);
  object->SetData(data);
}

void GDeserializerXML::Deserialize(FWK::GContainerData* object) const {
  // Numbers read through Unsigned follow the base of their prefix: "32" and "0x20" both give 32,
  // but "032" is octal and gives 26.
  object->SetBorderSize(static_cast<unsigned int>(Unsigned(m_pNode, "borderSize")));
  object->SetNbRows(static_cast<unsigned int>(Unsigned(m_pNode, "NbRows")));
  object->SetNbColumns(static_cast<unsigned int>(Unsigned(m_pNode, "NbColumns")));
  object->SetMarge(static_cast<unsigned int>(Unsigned(m_pNode, "marge")));
  // The words are compared exactly. An absent or unknown mode raises no error and leaves the
  // alignment as it was, while an unknown child element below throws.
  const std::string mode = Text(m_pNode, "ModePosControls");
  if (mode == "Fit2Container")
    object->SetWidgetAlign(FWK::ALIGN_FIT2CONTAINER);
  else if (mode == "LeftAligned")
    object->SetWidgetAlign(FWK::ALIGN_LEFT);
  else if (mode == "RightAligned")
    object->SetWidgetAlign(FWK::ALIGN_RIGHT);
  else if (mode == "Center")
    object->SetWidgetAlign(FWK::ALIGN_CENTER);
  // A ContainerWidget leads back to this method through its own GContainerData, so containers nest
  // as deep as the document does. Widgets are added in document order.
  for (const auto& [name, child] : Children(m_pNode)) {
    if (name == "ContainerWidget")
      object->AddWidget(Read<FWK::GContainerWidget>(child));
    else if (name == "BitmapButton")
      object->AddWidget(Read<FWK::GBitmapButton>(child));
    else if (name == "ComboBox")
      object->AddWidget(Read<FWK::GComboBox>(child));
    else if (name == "Button")
      object->AddWidget(Read<FWK::GButton>(child));
    else if (name == "Slider")
      object->AddWidget(Read<FWK::GSlider>(child));
    else if (name == "StaticText")
      object->AddWidget(Read<FWK::GStaticText>(child));
    else
      NotImplemented();
  }
}

void GDeserializerXML::Deserialize(FWK::GContainerPos* object) const {
  object->SetPosXRelativPercent(Signed(m_pNode, "posXRelativPercent"));
  object->SetPosYRelativPercent(Signed(m_pNode, "posYRelativPercent"));
  object->SetWidthPercent(Signed(m_pNode, "widthPercent"));
  object->SetHeightPercent(Signed(m_pNode, "heightPercent"));
  // Only the first child is read, and it must be a container.
  const auto children = Children(m_pNode);
  // A position without any child element is accepted and simply gets no container.
  if (children.empty()) return;
  // NotImplemented does not return, so the next line only sees a Container element.
  if (children.front().first != "Container") NotImplemented();
  object->AddContainer(Read<FWK::GContainer>(children.front().second));
}

void GDeserializerXML::Deserialize(FWK::GContainerSection* object) const {
  object->SetName(Text(m_pNode, "name"));
  object->SetSectionDefault(Text(m_pNode, "DefaultSection"));
  // Sections may hold sections: each nested ContainerSection is read by this same method with a
  // new reader, and its finished object is added to this one.
  for (const auto& [name, child] : Children(m_pNode)) {
    if (name == "Criterion")
      object->SetCriterion(Read<FWK::GCriterion>(child));
    else if (name == "ContainerPos")
      object->AddContainerPos(Read<FWK::GContainerPos>(child));
    else if (name == "ContainerSection")
      object->AddContainerSection(Read<FWK::GContainerSection>(child));
    else
      NotImplemented();
  }
}

void GDeserializerXML::Deserialize(FWK::GCriterion* object) const {
  for (const auto& [name, child] : Children(m_pNode)) {
    // The throw ends the loop, so only TagDicom elements reach the next line. A criterion without
    // children stays without tags.
    if (name != "TagDicom") NotImplemented();
    object->AddTagDICOM(Read<FWK::GTagDicom>(child));
  }
}

void GDeserializerXML::Deserialize(FWK::GTagDicom* object) const {
  // One variable serves both attributes, because Hex16 writes it only when it returns true and
  // each setter runs only then. For example group="0008" sets 0x0008, and "zz" leaves the group
  // alone.
  unsigned short value = 0;
  if (Hex16(m_pNode, "group", value)) object->SetGroup(value);
  if (Hex16(m_pNode, "element", value)) object->SetElement(value);
  // The value to compare is the text of the TagDicom element itself, set even when empty.
  object->SetValue(ElementText(m_pNode));
}

void GDeserializerXML::Deserialize(FWK::GToolbar* object) const {
  object->SetHeight(static_cast<unsigned int>(Unsigned(m_pNode, "height")));
  object->SetWidth(static_cast<unsigned int>(Unsigned(m_pNode, "width")));
  object->SetMarge(static_cast<unsigned int>(Unsigned(m_pNode, "marge")));
  // As with ModePosControls, an absent or unknown word leaves the toolbar's docking unchanged; the
  // same holds for typePos below.
  const std::string docking = Text(m_pNode, "posDocking");
  if (docking == "left")
    object->SetStyleDockable(FWK::DOCK_LEFT);
  else if (docking == "right")
    object->SetStyleDockable(FWK::DOCK_RIGHT);
  else if (docking == "top")
    object->SetStyleDockable(FWK::DOCK_TOP);
  else if (docking == "bottom")
    object->SetStyleDockable(FWK::DOCK_BOTTOM);
  const std::string type = Text(m_pNode, "typePos");
  if (type == "mono")
    object->SetStyleToolbar(FWK::TOOLBAR_MONO);
  else if (type == "etendue")
    object->SetStyleToolbar(FWK::TOOLBAR_ETENDUE);
  else if (type == "replication")
    object->SetStyleToolbar(FWK::TOOLBAR_REPLICATION);
  // lexical_cast is stricter than the attribute readers: "1" and "0" convert to bool, but "true",
  // empty text or blanks around the number throw boost::bad_lexical_cast. That exception is thrown
  // by value, so a handler for GException pointers does not catch it.
  for (const auto& [name, child] : Children(m_pNode)) {
    if (name == "ContainerSection")
      object->AddContainerSection(Read<FWK::GContainerSection>(child));
    else if (name == "EnableButtonNormalBlackAndWhite")
      object->EnableButtonNormalBlackAndWhite(boost::lexical_cast<bool>(ElementText(child)));
    else if (name == "ButtonNormalAlpha")
      object->SetButtonNormalAlpha(boost::lexical_cast<float>(ElementText(child)));
    else
      NotImplemented();
  }
}

// ---- Drawing attributes ---------------------------------------------------------------

void GDeserializerXML::Deserialize(FWK::GPen* object) const {
  // A null object is ignored here, and ReadPen returns at once for a null element, so in both
  // cases nothing is changed.
  if (object) forms::ReadPen(m_pNode, *object);
}

void GDeserializerXML::Deserialize(FWK::GFont* object) const {
  if (object) forms::ReadFont(m_pNode, *object);
}

void GDeserializerXML::Deserialize(FWK::GBrush* object) const {
  if (object) forms::ReadBrush(m_pNode, *object);
}

}  // namespace FWKS
