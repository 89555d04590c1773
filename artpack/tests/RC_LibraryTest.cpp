// The button registry: lookups by command identifier and by name, defaults, entries of
// the wrong shape, and emptying.
#include <artpack/RC_Library.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::shared_ptr<FWK::GParameterSet> Entry(const char* name, int id, int big = 12004, int small = 12001) {
  auto set = std::make_shared<FWK::GParameterSet>();
  set->AddStringValue("BUTTON_NAME", name);
  set->AddIntValue("BUTTON_ID", id);
  set->AddStringValue("BUTTON_ACTION_TYPE", "mixed");
  set->AddIntValue("BUTTON_ID_BIG", big);
  set->AddIntValue("BUTTON_ID_SMALL", small);
  set->AddStringValue("BUTTON_TEXT", "Z");
  set->AddStringValue("BUTTON_TOOLTIP", "Zoom");
  return set;
}

void ExpectDefault(const RC_ButtonDesc& d) {
  EXPECT_EQ(-1, d.id);
  EXPECT_EQ("", d.name);
  EXPECT_EQ("", d.actionType);
  EXPECT_EQ("", d.text);
  EXPECT_EQ("", d.tooltip);
  EXPECT_EQ(0, d.bigImageId);
  EXPECT_EQ(0, d.smallImageId);
}

class RC_LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RC_Library::Buttons();  // created once, then emptied for each test
    RC_Library::InitButton();
  }
};

TEST_F(RC_LibraryTest, FindsButtonsByIdentifierAndName) {
  FWK::GParameterSet& buttons = RC_Library::Buttons();
  buttons.AddParameterSetValue("ACTION_ZOOM", Entry("ACTION_ZOOM", 1026, 12006, 12005));
  buttons.AddParameterSetValue("Quitter", Entry("Quitter", 997));
  const RC_ButtonDesc zoom = RC_Library::Button(1026u);
  EXPECT_EQ("ACTION_ZOOM", zoom.name);
  EXPECT_EQ(1026, zoom.id);
  EXPECT_EQ("mixed", zoom.actionType);
  EXPECT_EQ("Z", zoom.text);
  EXPECT_EQ("Zoom", zoom.tooltip);
  EXPECT_EQ(12006, zoom.bigImageId);
  EXPECT_EQ(12005, zoom.smallImageId);
  EXPECT_TRUE(zoom.IsKindOf("RC_ButtonDesc"));
  EXPECT_TRUE(zoom.IsKindOf("GObject"));
  EXPECT_STREQ("RC_ButtonDesc", zoom.GClassName());
  EXPECT_EQ(997, RC_Library::Button("Quitter").id);
  ExpectDefault(RC_Library::Button(4242u));
  ExpectDefault(RC_Library::Button("NoSuchButton"));
  ExpectDefault(RC_Library::Button(static_cast<const char*>(nullptr)));
  // A description is a copy: changing it leaves the registry as it was.
  RC_ButtonDesc copy = RC_Library::Button("Quitter");
  copy.id = 5;
  EXPECT_EQ(997, RC_Library::Button("Quitter").id);
}

TEST_F(RC_LibraryTest, TwoButtonsWithOneIdentifierAnswerTheFirstByName) {
  FWK::GParameterSet& buttons = RC_Library::Buttons();
  buttons.AddParameterSetValue("ACTION_ZOOM", Entry("ACTION_ZOOM", 1026));
  buttons.AddParameterSetValue("ACTION_PAN", Entry("ACTION_PAN", 1026));
  EXPECT_EQ("ACTION_PAN", RC_Library::Button(1026u).name);
}

TEST_F(RC_LibraryTest, EntriesOfAnotherShape) {
  FWK::GParameterSet& buttons = RC_Library::Buttons();
  // An entry without "BUTTON_ID" is found by the identifier 0.
  auto noId = std::make_shared<FWK::GParameterSet>();
  noId->AddStringValue("BUTTON_NAME", "noid");
  noId->AddIntValue("BUTTON_TEXT", 12);  // a text stored as an int reads empty
  buttons.AddParameterSetValue("noid", noId);
  // An entry whose first value is an int is passed over by the identifier lookup.
  buttons.AddIntValue("plain", 0);
  const RC_ButtonDesc found = RC_Library::Button(0u);
  EXPECT_EQ("noid", found.name);
  EXPECT_EQ(0, found.id);
  EXPECT_EQ("", found.text);
  ExpectDefault(RC_Library::Button("plain"));
}

TEST_F(RC_LibraryTest, InitButtonEmptiesTheRegistry) {
  RC_Library::Buttons().AddParameterSetValue("Quitter", Entry("Quitter", 997));
  EXPECT_EQ(1u, RC_Library::Buttons().GetSize());
  RC_Library::InitButton();
  EXPECT_EQ(0u, RC_Library::Buttons().GetSize());
  ExpectDefault(RC_Library::Button(997u));
}

TEST(RC_ButtonDesc, FillsEveryFieldFromASetAndCopies) {
  FWK::GParameterSet set;
  set.AddStringValue("BUTTON_NAME", "x");
  RC_ButtonDesc d;
  d.id = 9;
  d.tooltip = "old";
  d = set;
  EXPECT_EQ(0, d.id);  // absent keys overwrite the numbers with 0
  EXPECT_EQ("", d.tooltip);
  EXPECT_EQ("x", d.name);
  RC_ButtonDesc copy(d);
  EXPECT_EQ("x", copy.name);
}

}  // namespace
