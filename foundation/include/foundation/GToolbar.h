// The run-time layout of a configurable toolbar: a toolbar of sections; a section may
// carry a criterion (DICOM attributes and the values they must have) and holds containers
// placed by percent rectangles, and nested sections; a container holds a grid of widgets.
// Data only: children are held through shared pointers, so copies share them.
#pragma once

#include <foundation/GDeserializerBase.h>
#include <foundation/GObject.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace FWK {

// Placement of the widgets in their cells.
enum E_WIDGETS_ALIGN : int32_t {
  ALIGN_FIT2CONTAINER = 0,  // "Fit2Container"
  ALIGN_LEFT = 1,           // "LeftAligned"
  ALIGN_RIGHT = 2,          // "RightAligned"
  ALIGN_CENTER = 3,         // "Center"
};

// Side a toolbar docks to.
enum E_STYLE_DOCKABLE : int32_t {
  DOCK_LEFT = 0,
  DOCK_RIGHT = 1,
  DOCK_TOP = 2,
  DOCK_BOTTOM = 3,
};

// One value per toolbar: the numbers are consecutive, not bits, so they can't be OR-ed together as
// the font styles can.
enum E_STYLE_TOOLBAR : int32_t {
  TOOLBAR_MONO = 0,         // "mono"
  TOOLBAR_ETENDUE = 1,      // "etendue"
  TOOLBAR_REPLICATION = 2,  // "replication"
};

// The cell of a widget in its container's grid.
struct sPosContainerCtrl {
  int32_t row;
  int32_t column;
  // Init stores 0 in both spans, so code that lays out the grid has to expect 0 here, not just 1
  // and above.
  int32_t colSpan;
  int32_t rowSpan;
};

// The part of the toolbar that a button brings to the front.
struct sSectionCtrl {
  // The target is named by text, not by pointer: nothing here checks that such a section exists,
  // and renaming a section doesn't update the buttons that name it.
  std::string group;       // a section group
  std::string section;     // a section of that group
  std::string subsection;  // a sub-section of that section
};

// Declared early to break a cycle: containers and container widgets point to a grid, and the
// grid's definition needs GWidgetBase. A shared_ptr member accepts the incomplete type, but code
// that creates a grid needs the full definition further down.
class GContainerData;

// Named base of toolbars, containers and widgets. Delete through GObject or a class derived from
// it: the destructor of ISerializable is protected and not virtual, so that interface can't be
// used to destroy a control.
class GControl : public GObject, public ISerializable {
 public:
  GControl();
  GControl(const GControl&) = default;
  GControl& operator=(const GControl&) = default;
  ~GControl() override;

  // A new derived class has to override this and GClassName together. If it doesn't, it answers
  // with the text of its base and can't be told apart from it.
  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;
  // Receives the same const reader as Deserialize because the interface declares it so. The
  // classes derived from GControl in this header declare no Serialize of their own, so they all
  // inherit this one.
  void Serialize(const GDeserializerBase& reader) override;

  void SetName(const std::string& name) { m_name = name; }
  // A reference into the control: it shows later SetName calls and dangles once the control is
  // destroyed, so copy the string to keep it.
  const std::string& GetName() const { return m_name; }

 protected:
  std::string m_name;
};

// The element type of a grid: it adds to a named control the cell it occupies. A widget has no
// link back to the container that holds it.
class GWidgetBase : public GControl {
 public:
  GWidgetBase();
  GWidgetBase(const GWidgetBase&) = default;
  GWidgetBase& operator=(const GWidgetBase&) = default;
  ~GWidgetBase() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;

  // Copies all four numbers unchecked. The widget doesn't know its grid, so row 5 is accepted even
  // if the grid has 2 rows; keeping the cell inside the grid is up to the caller.
  void SetPos(const sPosContainerCtrl& pos) { m_pos = pos; }
  const sPosContainerCtrl& GetPos() const { return m_pos; }
  // Sets row, column and both spans to 0.
  void Init() { m_pos = sPosContainerCtrl{0, 0, 0, 0}; }

 protected:
  sPosContainerCtrl m_pos;
};

// A widget that can also name the part of the toolbar it brings to the front.
class GButton : public GWidgetBase {
 public:
  GButton();
  GButton(const GButton&) = default;
  GButton& operator=(const GButton&) = default;
  ~GButton() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;

  // Replaces the section control by a new shared copy of the given one.
  void AddSectionCtrl(const sSectionCtrl& sectionCtrl);
  // Can be null, since a shared_ptr is empty until something is assigned, so test it before use.
  // Writing through the pointer changes each button copied from this one, while AddSectionCtrl
  // gives this button a new object and leaves the copies with the old one.
  const std::shared_ptr<sSectionCtrl>& GetSectionCtrl() const { return m_sectionCtrl; }

 protected:
  std::shared_ptr<sSectionCtrl> m_sectionCtrl;
};

// Adds no data and no Deserialize, so a reader fills it through GButton's override; its own class
// text is what sets it apart from a plain button.
class GBitmapButton : public GButton {
 public:
  GBitmapButton();
  GBitmapButton(const GBitmapButton&) = default;
  GBitmapButton& operator=(const GBitmapButton&) = default;
  ~GBitmapButton() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
};

// Has no state beyond name and cell and inherits GWidgetBase's Deserialize; a list of entries has
// no place in this class.
class GComboBox : public GWidgetBase {
 public:
  GComboBox();
  GComboBox(const GComboBox&) = default;
  GComboBox& operator=(const GComboBox&) = default;
  ~GComboBox() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
};

// Like the combo box, it is read as a plain widget. There is no separate field for the text to
// show, only the inherited name.
class GStaticText : public GWidgetBase {
 public:
  GStaticText();
  GStaticText(const GStaticText&) = default;
  GStaticText& operator=(const GStaticText&) = default;
  ~GStaticText() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
};

// Holds the settings of a slider, not its current position.
class GSlider : public GWidgetBase {
 public:
  GSlider();
  GSlider(const GSlider&) = default;
  GSlider& operator=(const GSlider&) = default;
  ~GSlider() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;

  // Stored without comparing it to the maximum, so the two limits can be set in either order, and
  // a minimum of 10 with a maximum of 5 is kept as it is.
  void SetRangeMin(int value) { m_rangeMin = value; }
  // Returns a reference to the field, as the other numeric getters here do: bound to a const
  // reference it follows later changes, copied into an int it keeps the present value.
  const int32_t& GetRangeMin() const { return m_rangeMin; }
  void SetRangeMax(int value) { m_rangeMax = value; }
  const int32_t& GetRangeMax() const { return m_rangeMax; }
  // Zero and negative values are stored too, so test the value before dividing a range by it.
  void SetTicFreq(int value) { m_ticFreq = value; }
  const int32_t& GetTicFreq() const { return m_ticFreq; }
  void SetLineSize(int value) { m_lineSize = value; }  // step of the arrow keys
  const int32_t& GetLineSize() const { return m_lineSize; }
  void SetPageSize(int value) { m_pageSize = value; }  // step of the page keys
  const int32_t& GetPageSize() const { return m_pageSize; }

 protected:
  int32_t m_rangeMin;
  int32_t m_rangeMax;
  int32_t m_ticFreq;
  int32_t m_lineSize;
  int32_t m_pageSize;
};

// A widget that holds a grid of widgets of its own.
class GContainerWidget : public GWidgetBase {
 public:
  GContainerWidget();
  GContainerWidget(const GContainerWidget&) = default;
  GContainerWidget& operator=(const GContainerWidget&) = default;
  ~GContainerWidget() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;

  // The parameter is a non-const reference, so pass a named variable of exactly this pointer type;
  // the result of std::make_shared won't bind to it. The pointer is copied, and the caller keeps
  // its own share.
  void SetData(std::shared_ptr<GContainerData>& data) { m_data = data; }
  const std::shared_ptr<GContainerData>& GetData() const { return m_data; }

 protected:
  // This closes a recursion: a grid holds widgets, and this widget holds a grid. A grid that ends
  // up inside itself would keep itself alive through the shared pointers and make a recursive walk
  // endless.
  std::shared_ptr<GContainerData> m_data;
};

// Holds a grid as GContainerWidget does, but isn't a GWidgetBase: it has no cell and goes into a
// GContainerPos rather than into another grid.
class GContainer : public GControl {
 public:
  GContainer();
  GContainer(const GContainer&) = default;
  GContainer& operator=(const GContainer&) = default;
  ~GContainer() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;

  // Takes a named pointer variable, as in GContainerWidget. On a copied container it redirects
  // that copy alone, whereas a change made through GetData shows in both.
  void SetData(std::shared_ptr<GContainerData>& data) { m_data = data; }
  const std::shared_ptr<GContainerData>& GetData() const { return m_data; }

 protected:
  std::shared_ptr<GContainerData> m_data;
};

// The grid of a container: its size, border, margin, alignment and widgets.
class GContainerData : public GObject, public ISerializable {
 public:
  GContainerData();
  GContainerData(const GContainerData&) = default;
  GContainerData& operator=(const GContainerData&) = default;
  ~GContainerData() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;
  void Serialize(const GDeserializerBase& reader) override;

  // The row count is independent of the widgets: AddWidget doesn't raise it, and lowering it
  // removes no widget.
  void SetNbRows(const unsigned int& rows) { m_nbRows = rows; }
  const uint32_t& GetNbRows() const { return m_nbRows; }
  void SetNbColumns(const unsigned int& columns) { m_nbColumns = columns; }
  const uint32_t& GetNbColumns() const { return m_nbColumns; }
  void SetBorderSize(const unsigned int& size) { m_borderSize = size; }
  const uint32_t& GetBorderSize() const { return m_borderSize; }
  void SetMarge(const unsigned int& marge) { m_marge = marge; }
  const uint32_t& GetMarge() const { return m_marge; }
  // A single alignment serves the whole grid; widgets have no setting of their own.
  void SetWidgetAlign(E_WIDGETS_ALIGN align) { m_widgetAlign = align; }
  const E_WIDGETS_ALIGN& GetWidgetAlign() const { return m_widgetAlign; }
  // Appends without looking at the cell, so two widgets can claim the same one. Null pointers and
  // duplicates are kept as well.
  void AddWidget(std::shared_ptr<GWidgetBase> widget) { m_widgets.push_back(std::move(widget)); }
  // In order of addition, not of row and column. Don't call AddWidget while looping over this
  // reference: the vector may reallocate and invalidate the iterators. The elements are typed as
  // the base, so use IsKindOf to find out what each one is.
  const std::vector<std::shared_ptr<GWidgetBase>>& GetWidgetsBase() const { return m_widgets; }

 protected:
  uint32_t m_nbRows;
  uint32_t m_nbColumns;
  uint32_t m_borderSize;
  uint32_t m_marge;
  E_WIDGETS_ALIGN m_widgetAlign;
  std::vector<std::shared_ptr<GWidgetBase>> m_widgets;
};

// Containers placed in a rectangle given in percent of the enclosing area.
class GContainerPos : public GObject, public ISerializable {
 public:
  GContainerPos();
  GContainerPos(const GContainerPos&) = default;
  GContainerPos& operator=(const GContainerPos&) = default;
  ~GContainerPos() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;
  void Serialize(const GDeserializerBase& reader) override;

  // In an enclosing area 400 pixels wide, 25 here with a width of 50 spans pixels 100 to 300.
  // Nothing limits the sum: 60 with a width of 50 is stored although it ends at 110 percent.
  void SetPosXRelativPercent(const int& percent) { m_posXRelativPercent = percent; }
  const int32_t& GetPosXRelativPercent() const { return m_posXRelativPercent; }
  void SetPosYRelativPercent(const int& percent) { m_posYRelativPercent = percent; }
  const int32_t& GetPosYRelativPercent() const { return m_posYRelativPercent; }
  void SetWidthPercent(const int& percent) { m_widthPercent = percent; }
  const int32_t& GetWidthPercent() const { return m_widthPercent; }
  void SetHeightPercent(const int& percent) { m_heightPercent = percent; }
  const int32_t& GetHeightPercent() const { return m_heightPercent; }
  // Several containers can be added to one position, and they all share its single rectangle.
  void AddContainer(std::shared_ptr<GContainer> container) { m_containers.push_back(std::move(container)); }
  const std::vector<std::shared_ptr<GContainer>>& GetContainers() const { return m_containers; }

 protected:
  int32_t m_posXRelativPercent;
  int32_t m_posYRelativPercent;
  int32_t m_widthPercent;
  int32_t m_heightPercent;
  std::vector<std::shared_ptr<GContainer>> m_containers;
};

// A DICOM attribute and the value it must have, as text.
class GTagDicom : public GObject, public ISerializable {
 public:
  GTagDicom();
  GTagDicom(const GTagDicom&) = default;
  GTagDicom& operator=(const GTagDicom&) = default;
  ~GTagDicom() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;
  void Serialize(const GDeserializerBase& reader) override;

  // Group and element together identify the attribute: Modality, (0008,0060), has group 0x0008 and
  // element 0x0060. Both are 16 bits wide, so a larger number is cut silently, 0x10008 becoming
  // 0x0008.
  void SetGroup(const unsigned short& group) { m_group = group; }
  const uint16_t& GetGroup() const { return m_group; }
  void SetElement(const unsigned short& element) { m_element = element; }
  const uint16_t& GetElement() const { return m_element; }
  // Text even for numeric attributes, so "1" and "1.0" are two different values here.
  void SetValue(const std::string& value) { m_value = value; }
  const std::string& GetValue() const { return m_value; }

 protected:
  uint16_t m_group;
  uint16_t m_element;
  std::string m_value;
};

// The DICOM attribute values an image must have for a section to be meant for it.
class GCriterion : public GObject, public ISerializable {
 public:
  GCriterion();
  GCriterion(const GCriterion&) = default;
  GCriterion& operator=(const GCriterion&) = default;
  ~GCriterion() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;
  void Serialize(const GDeserializerBase& reader) override;

  // Only collects the tag; the comparison with an image is left to the code that reads the list,
  // which also has to settle what an empty list means.
  void AddTagDICOM(std::shared_ptr<GTagDicom> tag) { m_tags.push_back(std::move(tag)); }
  const std::vector<std::shared_ptr<GTagDicom>>& GetTagDICOM() const { return m_tags; }

 protected:
  std::vector<std::shared_ptr<GTagDicom>> m_tags;
};

// A node of the section tree: it can hold positioned containers, further sections, or both. It has
// a name but isn't a GControl, so it can't be passed where a control is expected.
class GContainerSection : public GObject, public ISerializable {
 public:
  GContainerSection();
  GContainerSection(const GContainerSection&) = default;
  GContainerSection& operator=(const GContainerSection&) = default;
  ~GContainerSection() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;
  void Serialize(const GDeserializerBase& reader) override;

  void SetName(const std::string& name) { m_name = name; }
  const std::string& GetName() const { return m_name; }
  // The name of the nested section shown first.
  void SetSectionDefault(const std::string& name) { m_sectionDefault = name; }
  // Kept as text and not looked up, so it can be set before the nested sections are added; a
  // reader must cope with a name that matches none of them.
  const std::string& GetSectionDefault() const { return m_sectionDefault; }
  // Passing null removes the criterion.
  void SetCriterion(std::shared_ptr<GCriterion> criterion) { m_criterion = std::move(criterion); }
  // Null when the section carries no criterion, so test it before asking for its tags.
  const std::shared_ptr<GCriterion>& GetCriterion() const { return m_criterion; }
  void AddContainerPos(std::shared_ptr<GContainerPos> pos) { m_positions.push_back(std::move(pos)); }
  const std::vector<std::shared_ptr<GContainerPos>>& GetContainerPos() const { return m_positions; }
  // Never add a section to itself or to one of its descendants: the shared pointers would form a
  // ring that is not freed, and a recursive walk would not end.
  void AddContainerSection(std::shared_ptr<GContainerSection> section) { m_sections.push_back(std::move(section)); }
  const std::vector<std::shared_ptr<GContainerSection>>& GetContainersSection() const { return m_sections; }

 protected:
  std::string m_name;
  std::vector<std::shared_ptr<GContainerPos>> m_positions;
  std::vector<std::shared_ptr<GContainerSection>> m_sections;
  std::shared_ptr<GCriterion> m_criterion;
  std::string m_sectionDefault;
};

// Root of the layout: drawing code starts here and goes down through sections, positions and
// containers to the widgets in their grids.
class GToolbar : public GControl {
 public:
  GToolbar();
  GToolbar(const GToolbar&) = default;
  GToolbar& operator=(const GToolbar&) = default;
  ~GToolbar() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Deserialize(const GDeserializerBase& reader) override;

  void SetHeight(const unsigned int& height) { m_height = height; }
  const uint32_t& GetHeight() const { return m_height; }
  void SetWidth(const unsigned int& width) { m_width = width; }
  const uint32_t& GetWidth() const { return m_width; }
  void SetMarge(const unsigned int& marge) { m_marge = marge; }
  const uint32_t& GetMarge() const { return m_marge; }
  void SetStyleDockable(const E_STYLE_DOCKABLE& side) { m_styleDockable = side; }
  const E_STYLE_DOCKABLE& GetStyleDockable() const { return m_styleDockable; }
  void SetStyleToolbar(const E_STYLE_TOOLBAR& type) { m_styleToolbar = type; }
  const E_STYLE_TOOLBAR& GetStyleToolbar() const { return m_styleToolbar; }
  // Draw buttons in their normal state in black and white.
  void EnableButtonNormalBlackAndWhite(const bool& enable) { m_buttonNormalBlackAndWhite = enable; }
  const bool& IsButtonNormalBlackAndWhite() const { return m_buttonNormalBlackAndWhite; }
  // Opacity of buttons in their normal state.
  void SetButtonNormalAlpha(float alpha) { m_buttonNormalAlpha = alpha; }
  // The value as it was set, without clamping.
  const float& GetButtonNormalAlpha() const { return m_buttonNormalAlpha; }
  void AddContainerSection(std::shared_ptr<GContainerSection> section) { m_sections.push_back(std::move(section)); }
  const std::vector<std::shared_ptr<GContainerSection>>& GetContainerSection() const { return m_sections; }

 protected:
  uint32_t m_height;
  uint32_t m_width;
  uint32_t m_marge;
  E_STYLE_DOCKABLE m_styleDockable;
  E_STYLE_TOOLBAR m_styleToolbar;
  bool m_buttonNormalBlackAndWhite;
  float m_buttonNormalAlpha;
  // A copied toolbar gets its own list of the same sections: adding a section to the copy leaves
  // the original's list alone, but renaming a shared section shows in both.
  std::vector<std::shared_ptr<GContainerSection>> m_sections;
};

}  // namespace FWK
