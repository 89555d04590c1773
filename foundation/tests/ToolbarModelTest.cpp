// The toolbar resource model: type tests, the reader operations each class hands itself
// to, the configuration's tables and image settings, and shared children of copies.
#include <foundation/GToolbar.h>
#include <foundation/GToolbarRc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Call = std::pair<std::string, const void*>;

// A reader that records which of its operations were called, with which object.
class RecordingReader : public FWK::GDeserializerBase {
 public:
  // Mutable because the Deserialize overrides below are const yet have to log. The stored
  // addresses are only compared by the tests, never dereferenced.
  mutable std::vector<Call> calls;

// Each use overrides the overload for one class and logs its bare name, without FWK::, plus the
// address exactly as that overload received it. Because of override, a class that has no matching
// virtual operation in GDeserializerBase fails to compile here.
#define KX_RECORD(Class) \
  void Deserialize(FWK::Class* object) const override { calls.emplace_back(#Class, object); }
  // GButtonRc, GSliderRc or GBitmapButton have no entry in this list; the table below expects them
  // to show up only through the operations of their bases.
  KX_RECORD(GTagDicom)
  KX_RECORD(GCriterion)
  KX_RECORD(GContainerSection)
  KX_RECORD(GToolbar)
  KX_RECORD(GContainerWidget)
  KX_RECORD(GContainerData)
  KX_RECORD(GContainerPos)
  KX_RECORD(GContainer)
  KX_RECORD(GPen)
  KX_RECORD(GFont)
  KX_RECORD(GToolbarConfigRc)
  KX_RECORD(GButton)
  KX_RECORD(GBitmapButtonRc)
  KX_RECORD(GToolbarRc)
  KX_RECORD(GComboBoxRc)
  KX_RECORD(GSlider)
  KX_RECORD(GTooltip)
  KX_RECORD(GWidgetBase)
  KX_RECORD(GWidgetBaseRc)
  KX_RECORD(GControl)
  KX_RECORD(GControlRc)
#undef KX_RECORD
};

// One row of expectations about a model class. The type test reads chain and the Deserialize test
// reads operations, so a wrong row fails only the test that uses that part.
struct ModelClass {
  // A factory rather than an instance, so that each test works on a freshly built object in its
  // default state.
  std::function<std::shared_ptr<FWK::GObject>()> make;
  // Only the first position has a meaning for the tests; the remaining names are searched without
  // regard to their order.
  std::vector<std::string> chain;       // own name first, then the bases up to GObject
  // Compared as a whole vector, so a missing, repeated or misplaced call counts as a mismatch.
  std::vector<std::string> operations;  // reader operations called by Deserialize, in order
};

// T needs a default constructor and must derive from GObject: the lambda yields a shared_ptr<T>,
// which std::function converts to the base pointer on return.
template <class T>
std::function<std::shared_ptr<FWK::GObject>()> Maker() {
  return [] { return std::make_shared<T>(); };
}

// Builds the table anew on every call. A class added here is picked up by both table-driven tests
// and, through AllNames, is also tried as a foreign name against all the other classes.
std::vector<ModelClass> ModelClasses() {
  // These three lists serve the classes that add no reader operation of their own, so that what
  // such a class logs is exactly what its bases log.
  const std::vector<std::string> rc = {"GControlRc"};
  const std::vector<std::string> widgetRc = {"GControlRc", "GWidgetBaseRc"};
  const std::vector<std::string> widget = {"GControl", "GWidgetBase"};
  // The two lists run in opposite directions: chain goes from derived to base, operations from
  // base to derived. GBitmapButtonRc has five names in its chain but three operations, because
  // neither GButtonRc nor GObject contributes one; its own comes last.
  return {
      {Maker<FWK::GControlRc>(), {"GControlRc", "GObject"}, rc},
      {Maker<FWK::GWidgetBaseRc>(), {"GWidgetBaseRc", "GControlRc", "GObject"}, widgetRc},
      {Maker<FWK::GButtonRc>(), {"GButtonRc", "GWidgetBaseRc", "GControlRc", "GObject"}, widgetRc},
      {Maker<FWK::GBitmapButtonRc>(),
       {"GBitmapButtonRc", "GButtonRc", "GWidgetBaseRc", "GControlRc", "GObject"},
       {"GControlRc", "GWidgetBaseRc", "GBitmapButtonRc"}},
      {Maker<FWK::GComboBoxRc>(), {"GComboBoxRc", "GWidgetBaseRc", "GControlRc", "GObject"},
       {"GControlRc", "GWidgetBaseRc", "GComboBoxRc"}},
      {Maker<FWK::GSliderRc>(), {"GSliderRc", "GWidgetBaseRc", "GControlRc", "GObject"}, widgetRc},
      {Maker<FWK::GStaticTextRc>(), {"GStaticTextRc", "GWidgetBaseRc", "GControlRc", "GObject"}, widgetRc},
      {Maker<FWK::GContainerWidgetRc>(), {"GContainerWidgetRc", "GWidgetBaseRc", "GControlRc", "GObject"}, widgetRc},
      {Maker<FWK::GContainerRc>(), {"GContainerRc", "GControlRc", "GObject"}, rc},
      {Maker<FWK::GToolbarRc>(), {"GToolbarRc", "GControlRc", "GObject"}, {"GControlRc", "GToolbarRc"}},
      {Maker<FWK::GToolbarConfigRc>(), {"GToolbarConfigRc", "GObject"}, {"GToolbarConfigRc"}},
      {Maker<FWK::GTooltip>(), {"GTooltip", "GObject"}, {"GTooltip"}},
      {Maker<FWK::GControl>(), {"GControl", "GObject"}, {"GControl"}},
      {Maker<FWK::GWidgetBase>(), {"GWidgetBase", "GControl", "GObject"}, widget},
      {Maker<FWK::GButton>(), {"GButton", "GWidgetBase", "GControl", "GObject"}, {"GControl", "GWidgetBase", "GButton"}},
      {Maker<FWK::GBitmapButton>(), {"GBitmapButton", "GButton", "GWidgetBase", "GControl", "GObject"},
       {"GControl", "GWidgetBase", "GButton"}},
      {Maker<FWK::GComboBox>(), {"GComboBox", "GWidgetBase", "GControl", "GObject"}, widget},
      {Maker<FWK::GStaticText>(), {"GStaticText", "GWidgetBase", "GControl", "GObject"}, widget},
      {Maker<FWK::GSlider>(), {"GSlider", "GWidgetBase", "GControl", "GObject"}, {"GControl", "GWidgetBase", "GSlider"}},
      {Maker<FWK::GContainerWidget>(), {"GContainerWidget", "GWidgetBase", "GControl", "GObject"},
       {"GControl", "GWidgetBase", "GContainerWidget"}},
      {Maker<FWK::GContainer>(), {"GContainer", "GControl", "GObject"}, {"GControl", "GContainer"}},
      {Maker<FWK::GContainerData>(), {"GContainerData", "GObject"}, {"GContainerData"}},
      {Maker<FWK::GContainerPos>(), {"GContainerPos", "GObject"}, {"GContainerPos"}},
      {Maker<FWK::GContainerSection>(), {"GContainerSection", "GObject"}, {"GContainerSection"}},
      {Maker<FWK::GCriterion>(), {"GCriterion", "GObject"}, {"GCriterion"}},
      {Maker<FWK::GTagDicom>(), {"GTagDicom", "GObject"}, {"GTagDicom"}},
      {Maker<FWK::GToolbar>(), {"GToolbar", "GControl", "GObject"}, {"GControl", "GToolbar"}},
  };
}

// Every name that is tried against every class. The list is built on first use and kept, since the
// type test asks for it again for each row.
const std::vector<std::string>& AllNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const ModelClass& c : ModelClasses()) all.push_back(c.chain.front());
    // Stands in no chain, so IsKindOf has to refuse it for every class, even though the objects do
    // implement that interface, as the dynamic_cast in the Deserialize test requires.
    all.push_back("ISerializable");
    return all;
  }();
  return names;
}

// Checks the full cross product of classes and names, so that a class which accepts too much is
// caught as well as one which accepts too little.
TEST(ToolbarModelTest, EachClassAcceptsItsChainOnly) {
  for (const ModelClass& c : ModelClasses()) {
    const auto object = c.make();
    // Adds the class name to any failure message in this pass; without it a failure in the loop
    // would not tell which row it came from.
    SCOPED_TRACE(c.chain.front());
    EXPECT_EQ(object->GClassName(), c.chain.front());
    for (const std::string& name : AllNames()) {
      // For GButton this is true for "GWidgetBase", but false for "GBitmapButton", which derives
      // from it, and for "GButtonRc", which merely begins with the same letters.
      const bool inChain = std::find(c.chain.begin(), c.chain.end(), name) != c.chain.end();
      EXPECT_EQ(object->IsKindOf(name.c_str()), inChain) << name;
    }
    // GObject heads no row and is therefore absent from AllNames, so it needs its own check.
    EXPECT_TRUE(object->IsKindOf("GObject"));
    // Type names are unqualified: "GButton" matches where "FWK::GButton" must not.
    EXPECT_FALSE(object->IsKindOf(("FWK::" + c.chain.front()).c_str()));
  }
}

// Pins the order in which an object hands itself to the reader: base parts before derived ones.
// Calling Serialize on the same recorder must then leave no trace.
TEST(ToolbarModelTest, DeserializeCallsTheBaseOperationsFirstAndSerializeNothing) {
  for (const ModelClass& c : ModelClasses()) {
    const auto object = c.make();
    SCOPED_TRACE(c.chain.front());
    // The factory returns a GObject pointer, so the interface is reached by a dynamic cast. A null
    // result ends the whole test, not just this row, because the next lines dereference it.
    auto* serializable = dynamic_cast<FWK::ISerializable*>(object.get());
    ASSERT_NE(serializable, nullptr);
    RecordingReader reader;
    serializable->Deserialize(reader);
    std::vector<std::string> names;
    for (const Call& call : reader.calls) names.push_back(call.first);
    EXPECT_EQ(names, c.operations);
    // Empties the log first; otherwise the calls left by Deserialize would make the emptiness
    // check below fail.
    reader.calls.clear();
    serializable->Serialize(reader);
    EXPECT_TRUE(reader.calls.empty());
  }
}

// The other tests look at the operation names only; this one checks that each operation gets the
// very object being read, not a copy or a temporary.
TEST(ToolbarModelTest, OperationsReceiveTheObjectItself) {
  FWK::GBitmapButtonRc button;
  RecordingReader reader;
  button.Deserialize(reader);
  // Asserted rather than expected, because the indexing below is valid only with three entries.
  ASSERT_EQ(reader.calls.size(), 3u);
  // The cast to the base comes before the cast to void, since a base part may lie at another
  // address than the whole object. The recorder stores the address of the base pointer it was
  // given, so the comparison has to use the same one.
  EXPECT_EQ(reader.calls[0].second, static_cast<const void*>(static_cast<FWK::GControlRc*>(&button)));
  EXPECT_EQ(reader.calls[1].second, static_cast<const void*>(static_cast<FWK::GWidgetBaseRc*>(&button)));
  EXPECT_EQ(reader.calls[2].second, static_cast<const void*>(&button));

  FWK::GToolbar toolbar;
  // The reader is reused, so the log is cleared to make the toolbar's calls start again at index
  // 0.
  reader.calls.clear();
  toolbar.Deserialize(reader);
  ASSERT_EQ(reader.calls.size(), 2u);
  EXPECT_EQ(reader.calls[0].second, static_cast<const void*>(static_cast<FWK::GControl*>(&toolbar)));
  EXPECT_EQ(reader.calls[1].second, static_cast<const void*>(&toolbar));
}

// Relies on default construction alone. Texts start as empty strings, whereas the tooltip and the
// criterion start as null pointers, so code that reads them must check before dereferencing.
TEST(ToolbarModelTest, DefaultsAreZeroAndEmpty) {
  const FWK::GBitmapButtonRc button;
  EXPECT_EQ(button.GetID(), 0u);
  EXPECT_EQ(button.GetName(), "");
  EXPECT_EQ(button.GetActionType(), "");
  EXPECT_EQ(button.GetText(), "");
  EXPECT_EQ(button.GetTooltip(), nullptr);
  EXPECT_EQ(button.GetIDImgSmall(), 0);
  EXPECT_EQ(button.GetIDImgBig(), 0);

  const FWK::GToolbar toolbar;
  EXPECT_EQ(toolbar.GetHeight(), 0u);
  EXPECT_EQ(toolbar.GetStyleDockable(), FWK::DOCK_LEFT);
  EXPECT_EQ(toolbar.GetStyleToolbar(), FWK::TOOLBAR_MONO);
  EXPECT_FALSE(toolbar.IsButtonNormalBlackAndWhite());
  // An exact float comparison is fine here because zero is represented exactly.
  EXPECT_EQ(toolbar.GetButtonNormalAlpha(), 0.0f);
  EXPECT_TRUE(toolbar.GetContainerSection().empty());

  const FWK::GContainerData data;
  EXPECT_EQ(data.GetWidgetAlign(), FWK::ALIGN_FIT2CONTAINER);
  EXPECT_EQ(data.GetNbRows(), 0u);
  EXPECT_TRUE(data.GetWidgetsBase().empty());

  const FWK::GContainerSection section;
  EXPECT_EQ(section.GetCriterion(), nullptr);
  EXPECT_EQ(section.GetSectionDefault(), "");
}

// Each value must come back as it was set. The tooltip is compared by pointer, which shows that
// the object itself is kept and not a duplicate.
TEST(ToolbarModelTest, DescriptionSettersAndGetters) {
  FWK::GComboBoxRc combo;
  combo.SetID(1025);
  combo.SetName("Zoom");
  combo.SetActionType("global");
  combo.SetText("Zoom factor");
  auto tooltip = std::make_shared<FWK::GTooltip>();
  tooltip->SetText("Choose the zoom");
  combo.SetTooltip(tooltip);
  combo.SetItemsText({"50 %", "100 %"});
  combo.SetItemsText({"200 %"});  // replaces the items
  EXPECT_EQ(combo.GetID(), 1025u);
  EXPECT_EQ(combo.GetName(), "Zoom");
  EXPECT_EQ(combo.GetActionType(), "global");
  EXPECT_EQ(combo.GetText(), "Zoom factor");
  EXPECT_EQ(combo.GetTooltip(), tooltip);
  EXPECT_EQ(combo.GetTooltip()->GetText(), "Choose the zoom");
  EXPECT_EQ(combo.GetItemsText(), std::vector<std::string>{"200 %"});

  FWK::GToolbarRc toolbarRc;
  // A negative value shows that the template ID is kept as a signed number.
  toolbarRc.SetTemplateID(-12);
  EXPECT_EQ(toolbarRc.GetTemplateID(), -12);

  FWK::GBitmapButtonRc bitmap;
  bitmap.SetIDImgSmall(301);
  bitmap.SetIDImgBig(302);
  EXPECT_EQ(bitmap.GetIDImgSmall(), 301);
  EXPECT_EQ(bitmap.GetIDImgBig(), 302);
}

// Adding under a name already in use replaces the earlier description. Lookup is case-sensitive,
// and a name that is not found gives a null pointer, as does the empty name.
TEST(ToolbarConfigTest, ControlsByNameLastOneWins) {
  FWK::GToolbarConfigRc config;
  auto first = std::make_shared<FWK::GButtonRc>();
  auto second = std::make_shared<FWK::GBitmapButtonRc>();
  config.AddEntryMapControlsRc("Layout", first);
  config.AddEntryMapControlsRc("Layout", second);
  EXPECT_EQ(config.o_GetControlRc("Layout"), second);
  EXPECT_EQ(config.o_GetControlRc("layout"), nullptr);
  EXPECT_EQ(config.o_GetControlRc("Missing"), nullptr);
  EXPECT_EQ(config.o_GetControlRc(""), nullptr);
}

TEST(ToolbarConfigTest, CommandInfosById) {
  FWK::GToolbarConfigRc config;
  config.AddEntryMapInfosCmd(1025, {"Zoom", "global"});
  config.AddEntryMapInfosCmd(1026, {"Pan", "active"});
  config.AddEntryMapInfosCmd(1025, {"ZoomIn", "mixed"});

  // Filled with marker texts so that a failed lookup can be seen to leave the caller's structure
  // as it was; only a hit overwrites both fields.
  FWK::TAG_sINFOS_CMD infos{"untouched", "kept"};
  EXPECT_FALSE(config.o_GetInfosCmd(1027, infos));
  EXPECT_EQ(infos.name, "untouched");
  EXPECT_EQ(infos.actionType, "kept");
  EXPECT_TRUE(config.o_GetInfosCmd(1025, infos));
  // 1025 was added twice, first as "Zoom" and then as "ZoomIn", and the later entry replaces both
  // name and action type. The entry for 1026, added in between, keeps its own values.
  EXPECT_EQ(infos.name, "ZoomIn");
  EXPECT_EQ(infos.actionType, "mixed");
  EXPECT_TRUE(config.o_GetInfosCmd(1026, infos));
  EXPECT_EQ(infos.name, "Pan");
}

TEST(ToolbarConfigTest, RangeAndFont) {
  FWK::GToolbarConfigRc config;
  config.SetIdAutoRange(33000, 33999);
  EXPECT_EQ(config.GetIdAutoRangeMin(), 33000);
  EXPECT_EQ(config.GetIdAutoRangeMax(), 33999);
  auto font = std::make_shared<FWK::GFont>();
  config.SetFont(font);
  EXPECT_EQ(config.GetFont(), font);
}

// The image settings are readable by derived classes only.
class ImageSettings : public FWK::GToolbarConfigRc {
 public:
  // The accessors are static because the settings belong to the class and not to an object. The
  // index i selects the size, 0 for small and 1 for big, and is passed on unchecked.
  static const std::string& Module() { return m_ButtonModuleRc; }
  static const std::string& Rep(int i) { return m_repRc[i]; }
  static int Norm(int i) { return m_ButtonIDNorm[i]; }
  static int Focused(int i) { return m_ButtonIDFocused[i]; }
  static int Pushed(int i) { return m_ButtonIDPushed[i]; }
  static int TabNorm() { return m_OngletIDNorm; }
  static int TabFocused() { return m_OngletIDFocused; }
  static int TabPushed() { return m_OngletIDPushed; }
};

// These settings outlive the test, so any other test in this process that depends on them has to
// set its own values first.
TEST(ToolbarConfigTest, ImageSettingsAreProcessWideSmallFirst) {
  FWK::GToolbarConfigRc::SetButtonModuleRc("artpack");
  FWK::GToolbarConfigRc::SetRepRc("PNG42X42", "PNG128X128");
  // The numbers 1 to 9 are all different, so a setter that wrote to the wrong state or swapped the
  // two sizes would show up below.
  FWK::GToolbarConfigRc::SetButtonIDNorm(1, 2);
  FWK::GToolbarConfigRc::SetButtonIDFocused(3, 4);
  FWK::GToolbarConfigRc::SetButtonIDPushed(5, 6);
  FWK::GToolbarConfigRc::SetOngletIDNorm(7);
  FWK::GToolbarConfigRc::SetOngletIDFocused(8);
  FWK::GToolbarConfigRc::SetOngletIDPushed(9);
  EXPECT_EQ(ImageSettings::Module(), "artpack");
  EXPECT_EQ(ImageSettings::Rep(0), "PNG42X42");
  EXPECT_EQ(ImageSettings::Rep(1), "PNG128X128");
  EXPECT_EQ(ImageSettings::Norm(0), 1);
  EXPECT_EQ(ImageSettings::Norm(1), 2);
  EXPECT_EQ(ImageSettings::Focused(0), 3);
  EXPECT_EQ(ImageSettings::Focused(1), 4);
  EXPECT_EQ(ImageSettings::Pushed(0), 5);
  EXPECT_EQ(ImageSettings::Pushed(1), 6);
  EXPECT_EQ(ImageSettings::TabNorm(), 7);
  EXPECT_EQ(ImageSettings::TabFocused(), 8);
  EXPECT_EQ(ImageSettings::TabPushed(), 9);
  FWK::GToolbarConfigRc::SetRepRc("PNG", "PNG");
  EXPECT_EQ(ImageSettings::Rep(0), "PNG");
}

TEST(ToolbarConfigTest, CopiesShareDescriptionsAndFont) {
  FWK::GToolbarConfigRc config;
  auto button = std::make_shared<FWK::GButtonRc>();
  config.AddEntryMapControlsRc("Cine", button);
  config.SetFont(std::make_shared<FWK::GFont>());
  config.AddEntryMapInfosCmd(7, {"Cine", "active"});

  FWK::GToolbarConfigRc copy(config);
  FWK::GToolbarConfigRc assigned;
  // Assigned to an object that already exists, so that the assignment operator is exercised as
  // well as the copy constructor.
  assigned = config;
  // Loops over pointers, because an initializer list of the objects themselves would make further
  // copies and test those instead.
  for (FWK::GToolbarConfigRc* c : {&copy, &assigned}) {
    EXPECT_EQ(c->o_GetControlRc("Cine"), button);
    EXPECT_EQ(c->GetFont(), config.GetFont());
    FWK::TAG_sINFOS_CMD infos;
    EXPECT_TRUE(c->o_GetInfosCmd(7, infos));
  }
  // Changes the font through the copy and reads the size through the original: both configurations
  // hold the same font object, so a change in one appears in the other.
  copy.GetFont()->SetSize(30);
  EXPECT_EQ(config.GetFont()->GetSize(), 30u);
  // The tables themselves are copies: a new entry in one is not in the other.
  copy.AddEntryMapControlsRc("Other", button);
  EXPECT_EQ(config.o_GetControlRc("Other"), nullptr);
}

TEST(ToolbarLayoutTest, SectionControlReplacedByANewSharedCopy) {
  FWK::GButton button;
  EXPECT_EQ(button.GetSectionCtrl(), nullptr);
  FWK::sSectionCtrl ctrl{"Tools", "Measure", "Lines"};
  button.AddSectionCtrl(ctrl);
  // The second call replaces the whole entry: "Measure" gives way to "Annotate", and the empty
  // subsection takes the place of "Lines" instead of leaving it.
  button.AddSectionCtrl({"Tools", "Annotate", ""});
  ctrl.group = "changed";
  ASSERT_NE(button.GetSectionCtrl(), nullptr);
  EXPECT_EQ(button.GetSectionCtrl()->group, "Tools");
  EXPECT_EQ(button.GetSectionCtrl()->section, "Annotate");
  EXPECT_EQ(button.GetSectionCtrl()->subsection, "");

  const FWK::GButton copy(button);
  // Compares pointers, not contents: a copied button refers to the same section entry as its
  // source.
  EXPECT_EQ(copy.GetSectionCtrl(), button.GetSectionCtrl());
}

TEST(ToolbarLayoutTest, WidgetCellAndInit) {
  FWK::GSlider slider;
  // The order is row, column, colSpan, rowSpan, with the column span ahead of the row span. Four
  // different values make a swapped pair visible.
  slider.SetPos({2, 3, 4, 5});
  EXPECT_EQ(slider.GetPos().row, 2);
  EXPECT_EQ(slider.GetPos().column, 3);
  EXPECT_EQ(slider.GetPos().colSpan, 4);
  EXPECT_EQ(slider.GetPos().rowSpan, 5);
  // Init puts the cell back to zeros. The slider's own values are set only afterwards, so this
  // test says nothing about what Init does to them.
  slider.Init();
  EXPECT_EQ(slider.GetPos().row, 0);
  EXPECT_EQ(slider.GetPos().column, 0);
  EXPECT_EQ(slider.GetPos().colSpan, 0);
  EXPECT_EQ(slider.GetPos().rowSpan, 0);

  slider.SetRangeMin(-10);
  slider.SetRangeMax(10);
  slider.SetTicFreq(5);
  slider.SetLineSize(1);
  slider.SetPageSize(4);
  EXPECT_EQ(slider.GetRangeMin(), -10);
  EXPECT_EQ(slider.GetRangeMax(), 10);
  EXPECT_EQ(slider.GetTicFreq(), 5);
  EXPECT_EQ(slider.GetLineSize(), 1);
  EXPECT_EQ(slider.GetPageSize(), 4);
}

TEST(ToolbarLayoutTest, ListsKeepEveryElementInOrder) {
  FWK::GContainerData data;
  auto widget = std::make_shared<FWK::GStaticText>();
  data.AddWidget(widget);
  data.AddWidget(widget);
  // Neither repeats nor null pointers are filtered out: three calls give three elements, the last
  // of them null. Code that walks the list has to allow for both.
  data.AddWidget(nullptr);
  ASSERT_EQ(data.GetWidgetsBase().size(), 3u);
  EXPECT_EQ(data.GetWidgetsBase()[0], widget);
  EXPECT_EQ(data.GetWidgetsBase()[1], widget);
  EXPECT_EQ(data.GetWidgetsBase()[2], nullptr);

  data.SetNbRows(2);
  data.SetNbColumns(6);
  data.SetBorderSize(1);
  data.SetMarge(3);
  data.SetWidgetAlign(FWK::ALIGN_CENTER);
  EXPECT_EQ(data.GetNbRows(), 2u);
  EXPECT_EQ(data.GetNbColumns(), 6u);
  EXPECT_EQ(data.GetBorderSize(), 1u);
  EXPECT_EQ(data.GetMarge(), 3u);
  EXPECT_EQ(data.GetWidgetAlign(), FWK::ALIGN_CENTER);

  FWK::GContainerPos pos;
  pos.SetPosXRelativPercent(10);
  pos.SetPosYRelativPercent(20);
  pos.SetWidthPercent(30);
  pos.SetHeightPercent(40);
  auto container = std::make_shared<FWK::GContainer>();
  pos.AddContainer(container);
  pos.AddContainer(container);
  EXPECT_EQ(pos.GetPosXRelativPercent(), 10);
  EXPECT_EQ(pos.GetPosYRelativPercent(), 20);
  EXPECT_EQ(pos.GetWidthPercent(), 30);
  EXPECT_EQ(pos.GetHeightPercent(), 40);
  EXPECT_EQ(pos.GetContainers().size(), 2u);
}

TEST(ToolbarLayoutTest, GridDataIsReplacedAndShared) {
  FWK::GContainer container;
  auto data = std::make_shared<FWK::GContainerData>();
  container.SetData(data);
  auto other = std::make_shared<FWK::GContainerData>();
  // A container holds one grid at a time, so the second call replaces the first grid instead of
  // adding to it.
  container.SetData(other);
  EXPECT_EQ(container.GetData(), other);

  FWK::GContainerWidget widget;
  widget.SetData(data);
  const FWK::GContainerWidget copy(widget);
  EXPECT_EQ(copy.GetData(), data);
}

TEST(ToolbarLayoutTest, CopyOfASectionSharesItsChildren) {
  FWK::GContainerSection section;
  section.SetName("CT");
  section.SetSectionDefault("Main");
  section.SetCriterion(std::make_shared<FWK::GCriterion>());
  section.AddContainerPos(std::make_shared<FWK::GContainerPos>());
  section.AddContainerSection(std::make_shared<FWK::GContainerSection>());

  // Copied while the criterion still has no tags. The tag added later through the copy can
  // therefore reach the original only if both hold the same criterion.
  FWK::GContainerSection copy(section);
  auto tag = std::make_shared<FWK::GTagDicom>();
  // Group 0x0008 with element 0x0060 is the DICOM Modality attribute, for which "CT" is a standard
  // value.
  tag->SetGroup(0x0008);
  tag->SetElement(0x0060);
  tag->SetValue("CT");
  copy.GetCriterion()->AddTagDICOM(tag);
  ASSERT_EQ(section.GetCriterion()->GetTagDICOM().size(), 1u);
  EXPECT_EQ(section.GetCriterion()->GetTagDICOM()[0]->GetGroup(), 0x0008);
  EXPECT_EQ(section.GetCriterion()->GetTagDICOM()[0]->GetElement(), 0x0060);
  EXPECT_EQ(section.GetCriterion()->GetTagDICOM()[0]->GetValue(), "CT");
  EXPECT_EQ(copy.GetContainerPos()[0], section.GetContainerPos()[0]);
  EXPECT_EQ(copy.GetContainersSection()[0], section.GetContainersSection()[0]);
  EXPECT_EQ(copy.GetName(), "CT");
  EXPECT_EQ(copy.GetSectionDefault(), "Main");

  FWK::GContainerSection assigned;
  assigned = section;
  EXPECT_EQ(assigned.GetCriterion(), section.GetCriterion());
  // Replacing the criterion of one object leaves the other's.
  assigned.SetCriterion(std::make_shared<FWK::GCriterion>());
  // SetCriterion changes only which criterion this object points to, whereas AddTagDICOM above
  // changed the shared one and was seen from both sides.
  EXPECT_NE(assigned.GetCriterion(), section.GetCriterion());
}

TEST(ToolbarLayoutTest, ToolbarSettings) {
  FWK::GToolbar toolbar;
  toolbar.SetName("Main");
  toolbar.SetHeight(64);
  toolbar.SetWidth(800);
  toolbar.SetMarge(2);
  toolbar.SetStyleDockable(FWK::DOCK_BOTTOM);
  toolbar.SetStyleToolbar(FWK::TOOLBAR_REPLICATION);
  toolbar.EnableButtonNormalBlackAndWhite(true);
  toolbar.SetButtonNormalAlpha(0.8f);
  auto section = std::make_shared<FWK::GContainerSection>();
  toolbar.AddContainerSection(section);
  EXPECT_EQ(toolbar.GetName(), "Main");
  EXPECT_EQ(toolbar.GetHeight(), 64u);
  EXPECT_EQ(toolbar.GetWidth(), 800u);
  EXPECT_EQ(toolbar.GetMarge(), 2u);
  // Compared with plain numbers to fix the values of the enumerators: DOCK_BOTTOM has to stay 3
  // and TOOLBAR_REPLICATION 2, so reordering either enumeration fails here.
  EXPECT_EQ(toolbar.GetStyleDockable(), 3);
  EXPECT_EQ(toolbar.GetStyleToolbar(), 2);
  EXPECT_TRUE(toolbar.IsButtonNormalBlackAndWhite());
  EXPECT_FLOAT_EQ(toolbar.GetButtonNormalAlpha(), 0.8f);
  ASSERT_EQ(toolbar.GetContainerSection().size(), 1u);
  EXPECT_EQ(toolbar.GetContainerSection()[0], section);

  const FWK::GToolbar copy(toolbar);
  EXPECT_EQ(copy.GetContainerSection()[0], section);
  EXPECT_EQ(copy.GetStyleDockable(), FWK::DOCK_BOTTOM);
}

}  // namespace
