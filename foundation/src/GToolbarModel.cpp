/*
 * Gives the toolbar classes their constructors, run-time type tests and loading steps, for two
 * parallel families: descriptions read from resources and the run-time layout. Loading is a double
 * dispatch: a reader calls or is handed an object's Deserialize, and the object passes itself back
 * as a pointer whose static type picks the reader's overload. Classes with a deeper base chain
 * load the base part first and their own part last. GToolbarConfigRc ties the descriptions
 * together with lookup tables per object, plus button settings that are static and therefore
 * shared between configurations.
 */
#include <foundation/GToolbar.h>
#include <foundation/GToolbarRc.h>

namespace FWK {

// The class-name text of Class is its bare name; the type test then defers to Base.
#define KX_FWK_CLASS_NAME(Class, Base)                                                   \
  bool Class::IsKindOf(const char* name) const {                                         \
    return SameClassName(name, #Class) || Base::IsKindOf(name);                          \
  }                                                                                      \
  const char* Class::GClassName() const { return #Class; }

// ---- Resource descriptions

GTooltip::GTooltip() = default;
// The type test generated below uses a qualified Base::IsKindOf call, which is not dispatched
// virtually. An unqualified call would come straight back to the most derived class and recurse
// without end.
GTooltip::~GTooltip() = default;
KX_FWK_CLASS_NAME(GTooltip, GObject)
void GTooltip::Deserialize(const GDeserializerBase& reader) { reader.Deserialize(this); }
void GTooltip::Serialize(const GDeserializerBase&) {}

// The id starts at 0, so a description that no reader has filled still holds a defined value.
GControlRc::GControlRc() : m_id(0) {}
GControlRc::~GControlRc() = default;
KX_FWK_CLASS_NAME(GControlRc, GObject)
void GControlRc::Deserialize(const GDeserializerBase& reader) { reader.Deserialize(this); }
void GControlRc::Serialize(const GDeserializerBase&) {}

GWidgetBaseRc::GWidgetBaseRc() = default;
GWidgetBaseRc::~GWidgetBaseRc() = default;
KX_FWK_CLASS_NAME(GWidgetBaseRc, GControlRc)
void GWidgetBaseRc::Deserialize(const GDeserializerBase& reader) {
  // The cast selects the reader's overload for the base part. It has the same effect as
  // GControlRc::Deserialize, which makes this one call.
  reader.Deserialize(static_cast<GControlRc*>(this));
  // Here the pointer already has this type; the cast spells out which part is loaded. A derived
  // object that arrives through its own Deserialize is still passed as a GWidgetBaseRc at this
  // point.
  reader.Deserialize(static_cast<GWidgetBaseRc*>(this));
}

GButtonRc::GButtonRc() = default;
GButtonRc::~GButtonRc() = default;
KX_FWK_CLASS_NAME(GButtonRc, GWidgetBaseRc)

GBitmapButtonRc::GBitmapButtonRc() : m_idImgSmall(0), m_idImgBig(0) {}
GBitmapButtonRc::~GBitmapButtonRc() = default;
// The second argument must be the direct base, because the name test climbs one level per class.
// Asking a GBitmapButtonRc for "GControlRc" compares with GBitmapButtonRc, GButtonRc and
// GWidgetBaseRc, then matches at the fourth level.
KX_FWK_CLASS_NAME(GBitmapButtonRc, GButtonRc)
void GBitmapButtonRc::Deserialize(const GDeserializerBase& reader) {
  // Goes straight to the widget level, so the reader gets the object three times: as GControlRc,
  // as GWidgetBaseRc and, in the next line, as GBitmapButtonRc. There is no separate pass for
  // GButtonRc.
  GWidgetBaseRc::Deserialize(reader);
  reader.Deserialize(this);
}

GComboBoxRc::GComboBoxRc() = default;
GComboBoxRc::~GComboBoxRc() = default;
KX_FWK_CLASS_NAME(GComboBoxRc, GWidgetBaseRc)
void GComboBoxRc::Deserialize(const GDeserializerBase& reader) {
  // The control and widget parts come first, so the combo box step can rely on them being loaded.
  GWidgetBaseRc::Deserialize(reader);
  reader.Deserialize(this);
}

GSliderRc::GSliderRc() = default;
GSliderRc::~GSliderRc() = default;
KX_FWK_CLASS_NAME(GSliderRc, GWidgetBaseRc)

GStaticTextRc::GStaticTextRc() = default;
GStaticTextRc::~GStaticTextRc() = default;
KX_FWK_CLASS_NAME(GStaticTextRc, GWidgetBaseRc)

GContainerWidgetRc::GContainerWidgetRc() = default;
GContainerWidgetRc::~GContainerWidgetRc() = default;
KX_FWK_CLASS_NAME(GContainerWidgetRc, GWidgetBaseRc)

GContainerRc::GContainerRc() = default;
GContainerRc::~GContainerRc() = default;
KX_FWK_CLASS_NAME(GContainerRc, GControlRc)

GToolbarRc::GToolbarRc() : m_templateID(0) {}
GToolbarRc::~GToolbarRc() = default;
KX_FWK_CLASS_NAME(GToolbarRc, GControlRc)
void GToolbarRc::Deserialize(const GDeserializerBase& reader) {
  // A toolbar description is a control but not a widget, so the reader gets it twice: as
  // GControlRc and then as GToolbarRc.
  GControlRc::Deserialize(reader);
  reader.Deserialize(this);
}

// ---- Configuration

std::string GToolbarConfigRc::m_ButtonModuleRc;
// In the two-element arrays slot 0 belongs to the small variant and slot 1 to the big one, the
// order in which the setters below fill them. These members are static: a change made through one
// configuration is seen by the others.
std::string GToolbarConfigRc::m_repRc[2];
int32_t GToolbarConfigRc::m_ButtonIDNorm[2] = {0, 0};
int32_t GToolbarConfigRc::m_ButtonIDFocused[2] = {0, 0};
int32_t GToolbarConfigRc::m_ButtonIDPushed[2] = {0, 0};
int32_t GToolbarConfigRc::m_OngletIDNorm = 0;
int32_t GToolbarConfigRc::m_OngletIDFocused = 0;
int32_t GToolbarConfigRc::m_OngletIDPushed = 0;

// Sets up the per-object ids alone. The static button settings keep whatever was set before, so a
// new configuration does not reset them.
GToolbarConfigRc::GToolbarConfigRc() : m_idAutoRangeMin(0), m_idAutoRangeMax(0) {}
GToolbarConfigRc::~GToolbarConfigRc() = default;
KX_FWK_CLASS_NAME(GToolbarConfigRc, GObject)
void GToolbarConfigRc::Deserialize(const GDeserializerBase& reader) { reader.Deserialize(this); }
void GToolbarConfigRc::Serialize(const GDeserializerBase&) {}

// Adding a name a second time replaces the earlier control. The configuration shares ownership of
// the description, and moving the by-value parameter avoids another change of the reference count.
void GToolbarConfigRc::AddEntryMapControlsRc(const std::string& name, std::shared_ptr<GControlRc> control) {
  m_mapControlsRc[name] = std::move(control);
}

// An unknown name gives an empty pointer and leaves the map unchanged, which operator[] would not
// do. An entry stored with an empty pointer looks the same to the caller. The returned pointer
// shares ownership, so the description outlives a later replacement of its entry.
std::shared_ptr<GControlRc> GToolbarConfigRc::o_GetControlRc(const std::string& name) const {
  const auto it = m_mapControlsRc.find(name);
  return it == m_mapControlsRc.end() ? std::shared_ptr<GControlRc>() : it->second;
}

// As with the controls, a second entry for the same id overwrites the first.
void GToolbarConfigRc::AddEntryMapInfosCmd(int id, TAG_sINFOS_CMD infos) { m_mapInfosCmd[id] = std::move(infos); }

// Returns false for an unknown id and then leaves infos as the caller passed it, so the result
// must be tested before infos is used. On success the caller gets a copy, and changing it does not
// affect the table.
bool GToolbarConfigRc::o_GetInfosCmd(int id, TAG_sINFOS_CMD& infos) const {
  const auto it = m_mapInfosCmd.find(id);
  if (it == m_mapInfosCmd.end()) return false;
  infos = it->second;
  return true;
}

void GToolbarConfigRc::SetButtonModuleRc(const std::string& module) { m_ButtonModuleRc = module; }

// Both variants are set together; there is no way here to change one and keep the other.
void GToolbarConfigRc::SetRepRc(const std::string& small, const std::string& big) {
  m_repRc[0] = small;
  m_repRc[1] = big;
}

void GToolbarConfigRc::SetButtonIDNorm(int small, int big) {
  m_ButtonIDNorm[0] = small;
  m_ButtonIDNorm[1] = big;
}

void GToolbarConfigRc::SetButtonIDFocused(int small, int big) {
  m_ButtonIDFocused[0] = small;
  m_ButtonIDFocused[1] = big;
}

void GToolbarConfigRc::SetButtonIDPushed(int small, int big) {
  m_ButtonIDPushed[0] = small;
  m_ButtonIDPushed[1] = big;
}

// The onglet ids have no small and big variant, so a single number per state is enough.
void GToolbarConfigRc::SetOngletIDNorm(int id) { m_OngletIDNorm = id; }
void GToolbarConfigRc::SetOngletIDFocused(int id) { m_OngletIDFocused = id; }
void GToolbarConfigRc::SetOngletIDPushed(int id) { m_OngletIDPushed = id; }

// ---- Run-time layout

GControl::GControl() = default;
GControl::~GControl() = default;
KX_FWK_CLASS_NAME(GControl, GObject)
void GControl::Deserialize(const GDeserializerBase& reader) { reader.Deserialize(this); }
void GControl::Serialize(const GDeserializerBase&) {}

// The four position values start at 0 until the reader fills them.
GWidgetBase::GWidgetBase() : m_pos{0, 0, 0, 0} {}
GWidgetBase::~GWidgetBase() = default;
KX_FWK_CLASS_NAME(GWidgetBase, GControl)
void GWidgetBase::Deserialize(const GDeserializerBase& reader) {
  // Same two steps as in GWidgetBaseRc: the GControl part first, then the widget part.
  reader.Deserialize(static_cast<GControl*>(this));
  reader.Deserialize(static_cast<GWidgetBase*>(this));
}

GButton::GButton() = default;
GButton::~GButton() = default;
KX_FWK_CLASS_NAME(GButton, GWidgetBase)
void GButton::Deserialize(const GDeserializerBase& reader) {
  // Runs the two widget steps before the button's own, three reader calls in total.
  GWidgetBase::Deserialize(reader);
  reader.Deserialize(static_cast<GButton*>(this));
}
// Stores a heap copy, so the caller's structure may go out of scope after the call. Despite the
// name nothing accumulates: a second call replaces the first section.
void GButton::AddSectionCtrl(const sSectionCtrl& sectionCtrl) {
  m_sectionCtrl = std::make_shared<sSectionCtrl>(sectionCtrl);
}

GBitmapButton::GBitmapButton() = default;
GBitmapButton::~GBitmapButton() = default;
KX_FWK_CLASS_NAME(GBitmapButton, GButton)

GComboBox::GComboBox() = default;
GComboBox::~GComboBox() = default;
KX_FWK_CLASS_NAME(GComboBox, GWidgetBase)

GStaticText::GStaticText() = default;
GStaticText::~GStaticText() = default;
KX_FWK_CLASS_NAME(GStaticText, GWidgetBase)

GSlider::GSlider() : m_rangeMin(0), m_rangeMax(0), m_ticFreq(0), m_lineSize(0), m_pageSize(0) {}
GSlider::~GSlider() = default;
KX_FWK_CLASS_NAME(GSlider, GWidgetBase)
void GSlider::Deserialize(const GDeserializerBase& reader) {
  // The five slider numbers zeroed in the constructor belong to the slider's own step, after the
  // control and widget parts.
  GWidgetBase::Deserialize(reader);
  reader.Deserialize(this);
}

GContainerWidget::GContainerWidget() = default;
GContainerWidget::~GContainerWidget() = default;
KX_FWK_CLASS_NAME(GContainerWidget, GWidgetBase)
void GContainerWidget::Deserialize(const GDeserializerBase& reader) {
  // A container widget sits in the widget branch and takes three reader calls; GContainer below
  // derives from GControl directly and takes two.
  GWidgetBase::Deserialize(reader);
  reader.Deserialize(this);
}

GContainer::GContainer() = default;
GContainer::~GContainer() = default;
KX_FWK_CLASS_NAME(GContainer, GControl)
void GContainer::Deserialize(const GDeserializerBase& reader) {
  GControl::Deserialize(reader);
  reader.Deserialize(this);
}

// Starts with no rows or columns and with widgets fitted to the container, the alignment that
// holds unless loading changes it.
GContainerData::GContainerData()
    : m_nbRows(0), m_nbColumns(0), m_borderSize(0), m_marge(0), m_widgetAlign(ALIGN_FIT2CONTAINER) {}
GContainerData::~GContainerData() = default;
KX_FWK_CLASS_NAME(GContainerData, GObject)
void GContainerData::Deserialize(const GDeserializerBase& reader) { reader.Deserialize(this); }
void GContainerData::Serialize(const GDeserializerBase&) {}

GContainerPos::GContainerPos()
    : m_posXRelativPercent(0), m_posYRelativPercent(0), m_widthPercent(0), m_heightPercent(0) {}
GContainerPos::~GContainerPos() = default;
KX_FWK_CLASS_NAME(GContainerPos, GObject)
void GContainerPos::Deserialize(const GDeserializerBase& reader) { reader.Deserialize(this); }
void GContainerPos::Serialize(const GDeserializerBase&) {}

// An unfilled tag is group 0, element 0.
GTagDicom::GTagDicom() : m_group(0), m_element(0) {}
GTagDicom::~GTagDicom() = default;
KX_FWK_CLASS_NAME(GTagDicom, GObject)
void GTagDicom::Deserialize(const GDeserializerBase& reader) { reader.Deserialize(this); }
void GTagDicom::Serialize(const GDeserializerBase&) {}

GCriterion::GCriterion() = default;
GCriterion::~GCriterion() = default;
KX_FWK_CLASS_NAME(GCriterion, GObject)
void GCriterion::Deserialize(const GDeserializerBase& reader) { reader.Deserialize(this); }
void GCriterion::Serialize(const GDeserializerBase&) {}

GContainerSection::GContainerSection() = default;
GContainerSection::~GContainerSection() = default;
KX_FWK_CLASS_NAME(GContainerSection, GObject)
void GContainerSection::Deserialize(const GDeserializerBase& reader) { reader.Deserialize(this); }
void GContainerSection::Serialize(const GDeserializerBase&) {}

// Defaults that hold until loading: docked left, the TOOLBAR_MONO style, zero sizes, and normal
// buttons neither black and white nor given a non-zero alpha.
GToolbar::GToolbar()
    : m_height(0),
      m_width(0),
      m_marge(0),
      m_styleDockable(DOCK_LEFT),
      m_styleToolbar(TOOLBAR_MONO),
      m_buttonNormalBlackAndWhite(false),
      m_buttonNormalAlpha(0.0f) {}
GToolbar::~GToolbar() = default;
KX_FWK_CLASS_NAME(GToolbar, GControl)
void GToolbar::Deserialize(const GDeserializerBase& reader) {
  // The control part is loaded before the toolbar's own fields, matching the order in GToolbarRc.
  GControl::Deserialize(reader);
  reader.Deserialize(this);
}

#undef KX_FWK_CLASS_NAME

}  // namespace FWK
