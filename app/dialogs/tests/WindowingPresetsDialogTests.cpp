// The windowing presets dialog driven through its controls: the "Default" entry, the
// three checks of Add, Set moving the preset to the end and keeping its other names,
// Delete, the Add limit, Cancel, and the pictures in both languages.
#include <testsupport/DialogFixture.h>

#include <dialogs/CModifiePrefenetresDlg.h>
#include <dialogs/DialogIds.h>

namespace {

using namespace kxdlgtest;

// Builds a preset with a name in both languages. The level is signed and the width unsigned,
// matching the types the checks below compare with.
CPreset Preset(int level, unsigned width, const char* fr, const char* en) {
  CPreset p;
  p.SetLevel(level);
  p.SetWidth(width);
  p.SetName("FR", fr);
  p.SetName("EN", en);
  return p;
}

// The default CT list of the presets file.
CWindowingPresetsCollection DefaultCt() {
  CWindowingPresetsCollection c;
  c.Add(Preset(40, 400, "Abdomen", "Abdomen"));
  c.Add(Preset(35, 100, "T\xeate", "Head"));
  c.Add(Preset(-700, 1000, "Poumon", "Lungs"));
  // The literal is split after the escape because 'd' is a hexadecimal digit and would be taken as
  // part of it. "T\xeate" needs no split, as 't' is not one.
  c.Add(Preset(40, 350, "M\xe9" "diastin", "Mediastin"));
  c.Add(Preset(35, 300, "Colon", "Colon"));
  c.Add(Preset(350, 2000, "Vert\xe8" "bre", "Vertebrae"));
  return c;
}

// Copies the list box in display order. Entry 0 is the "Default" line, so list entry i stands for
// the preset at i - 1 of the collection: entry 2 is GetAt(1), "Head". An entry must fit in 255
// characters, as LB_GETTEXT takes no buffer size.
std::vector<std::string> Entries(HWND dialog) {
  HWND list = Item(dialog, IDC_WP_LIST);
  std::vector<std::string> out;
  const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[256] = {0};
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    out.emplace_back(text);
  }
  return out;
}
// Gives -1 (LB_ERR) when no entry is selected.
int Selection(HWND dialog) { return static_cast<int>(SendMessageA(Item(dialog, IDC_WP_LIST), LB_GETCURSEL, 0, 0)); }

class WindowingPresetsDialog : public DialogTest {};

// The current window, 55/420, differs from the default one, 40/400, so the values in the edits
// show which of the two the dialog opens with. No entry is selected yet: the name is empty and the
// three buttons are enabled.
TEST_F(WindowingPresetsDialog, OpensWithDefaultFirstAndTheCurrentWindow) {
  for (const char* lang : {"EN", "FR"}) {
    SetLanguage(lang);
    CWindowingPresetsCollection presets = DefaultCt();
    CModifiePrefenetresDlg dlg(&presets);
    dlg.SetCurrentWindow(55, 420);
    dlg.SetDefaultWindow(40, 400);
    std::vector<std::string> entries;
    bool addOn = false, setOn = false, delOn = false;
    std::string level, width, name, caption;
    const INT_PTR result = RunModal(dlg, {[&](HWND h) {
      entries = Entries(h);
      addOn = IsEnabled(h, IDC_WP_ADD);
      setOn = IsEnabled(h, IDC_WP_SET);
      delOn = IsEnabled(h, IDC_WP_DELETE);
      level = ItemText(h, IDC_WP_LEVEL);
      width = ItemText(h, IDC_WP_WIDTH);
      name = ItemText(h, IDC_WP_NAME);
      caption = Text(h);
      // Show the second preset for the picture.
      ClickListBoxEntry(h, IDC_WP_LIST, 2);
      SavePicture(h, "windowing_presets");
      ClickItem(h, IDCANCEL);
      return true;
    }});
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(addOn && setOn && delOn);
    EXPECT_EQ("55", level);
    EXPECT_EQ("420", width);
    EXPECT_EQ("", name);
    if (std::string(lang) == "EN") {
      EXPECT_EQ("Windowing preset modification", caption);
      EXPECT_EQ((std::vector<std::string>{"Default", "Abdomen", "Head", "Lungs", "Mediastin", "Colon", "Vertebrae"}),
                entries);
    } else {
      EXPECT_NE("Windowing preset modification", caption);
      // An ASSERT, since the lines below index the vector.
      ASSERT_EQ(7u, entries.size());
      EXPECT_EQ("T\xeate", entries[2]);
      EXPECT_EQ("Par d\xe9" "faut", entries[0]);
    }
  }
}

// A preset entry shows its own values and allows Set and Delete; the "Default" entry shows the
// window given by SetDefaultWindow and disables both.
TEST_F(WindowingPresetsDialog, SelectingShowsThePresetOrTheDefaultWindow) {
  CWindowingPresetsCollection presets = DefaultCt();
  CModifiePrefenetresDlg dlg(&presets);
  dlg.SetDefaultWindow(-12, 345);
  std::vector<std::string> seen;
  // Each flag starts at the value that fails its check, so a script that did not run cannot pass.
  bool setOnDefault = true, setOnPreset = false;
  RunModal(dlg, {[&](HWND h) {
    ClickListBoxEntry(h, IDC_WP_LIST, 3);
    seen.push_back(ItemText(h, IDC_WP_NAME) + "|" + ItemText(h, IDC_WP_LEVEL) + "|" + ItemText(h, IDC_WP_WIDTH));
    // "And" here and "or" for the default entry: together they show that both buttons are on for a
    // preset and both are off for "Default".
    setOnPreset = IsEnabled(h, IDC_WP_SET) && IsEnabled(h, IDC_WP_DELETE);
    ClickListBoxEntry(h, IDC_WP_LIST, 0);
    seen.push_back(ItemText(h, IDC_WP_NAME) + "|" + ItemText(h, IDC_WP_LEVEL) + "|" + ItemText(h, IDC_WP_WIDTH));
    setOnDefault = IsEnabled(h, IDC_WP_SET) || IsEnabled(h, IDC_WP_DELETE);
    ClickItem(h, IDCANCEL);
    return true;
  }});
  EXPECT_EQ((std::vector<std::string>{"Lungs|-700|1000", "Default|-12|345"}), seen);
  EXPECT_TRUE(setOnPreset);
  EXPECT_FALSE(setOnDefault);
}

// Each case runs on a fresh copy of the six default presets. A refusal shows a message, leaves the
// collection at six and keeps the dialog open, so that OK still closes it.
TEST_F(WindowingPresetsDialog, AddRefusesTakenEmptyAndOutOfRangeValues) {
  // The word "range" stands for the long message built below. "Default" is refused but "default"
  // accepted, as names are compared with their case. The limits are tested from both sides: level
  // -32768 is refused and -32767 accepted, width 65536 refused and 65535 accepted.
  struct Case {
    const char* name;
    const char* level;
    const char* width;
    const char* message;  // empty: accepted
  } cases[] = {
      {"Head", "10", "20", "Description already exists"},
      {"Default", "10", "20", "Description already exists"},
      {"", "10", "20", "Description is empty. Please enter it"},
      {"Bone", "65536", "20", "range"},
      {"Bone", "-32768", "20", "range"},
      {"Bone", "10", "0", "range"},
      {"Bone", "10", "65536", "range"},
      {"default", "10", "20", ""},
      {"Edge", "-32767", "65535", ""},
  };
  const std::string range = "The brightness must be between -32767 and 65536,\nand the contrast between 1 and 65536";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.level + " " + c.width);
    CWindowingPresetsCollection presets = DefaultCt();
    CModifiePrefenetresDlg dlg(&presets);
    MessageBoxes boxes;
    // LB_GETCURSEL answers -1 or an index, so -2 can still be seen to mean that the script did not
    // get this far.
    int selection = -2;
    std::string level;
    const INT_PTR result = RunModal(dlg, {[&](HWND h) {
      TypeInto(h, IDC_WP_NAME, c.name);
      TypeInto(h, IDC_WP_LEVEL, c.level);
      TypeInto(h, IDC_WP_WIDTH, c.width);
      // Read before Add, to see what the edit really kept of the typed digits.
      level = ItemText(h, IDC_WP_LEVEL);
      ClickItem(h, IDC_WP_ADD);
      selection = Selection(h);
      ClickItem(h, IDOK);
      return true;
    }});
    EXPECT_EQ(IDOK, result);
    if (std::string(c.level) == "65536") {
      // The level edit refuses the keystroke that leaves its range (-32768 to 65534): the
      // last digit is undone, so the typed value falls back inside it and is accepted.
      EXPECT_EQ("6553", level);
      continue;
    }
    if (!*c.message) {
      EXPECT_TRUE(boxes.Texts().empty());
      ASSERT_EQ(7, presets.GetCount());
      EXPECT_EQ(c.name, presets.GetAt(6).GetName("EN"));
      // A new preset gets a name in the current language alone, here English; the French one is
      // not filled in.
      EXPECT_EQ(1u, presets.GetAt(6).GetNbNames());
      EXPECT_EQ(atoi(c.level), presets.GetAt(6).GetLevel());
      EXPECT_EQ(static_cast<unsigned>(atoi(c.width)), presets.GetAt(6).GetWidth());
      // Seven presets after the "Default" line occupy entries 1 to 7, so 7 is the entry just
      // added.
      EXPECT_EQ(7, selection);
    } else {
      ASSERT_FALSE(boxes.Texts().empty());
      const std::string expected = std::string(c.message) == "range" ? range : c.message;
      EXPECT_EQ(expected, boxes.Texts().back());
      EXPECT_EQ(6, presets.GetCount());
    }
  }
}

// Set takes the preset out of its place and appends it. "Head" goes from index 1 to 5 and "Poumon"
// moves up from 2 to 1, so an index kept from before Set no longer fits. Only the name of the
// current language changes.
TEST_F(WindowingPresetsDialog, SetMovesThePresetToTheEndAndKeepsItsOtherNames) {
  SetLanguage("FR");
  CWindowingPresetsCollection presets = DefaultCt();
  CModifiePrefenetresDlg dlg(&presets);
  int selection = 0;
  RunModal(dlg, {[&](HWND h) {
    ClickListBoxEntry(h, IDC_WP_LIST, 2);  // "Tête"
    TypeInto(h, IDC_WP_NAME, "Crane");
    TypeInto(h, IDC_WP_LEVEL, "50");
    TypeInto(h, IDC_WP_WIDTH, "120");
    ClickItem(h, IDC_WP_SET);
    selection = Selection(h);
    ClickItem(h, IDOK);
    return true;
  }});
  // No entry is left selected after Set, so a second Set would first need a new selection.
  EXPECT_EQ(-1, selection);
  ASSERT_EQ(6, presets.GetCount());
  const CPreset& moved = presets.GetAt(5);
  EXPECT_EQ("Crane", moved.GetName("FR"));
  EXPECT_EQ("Head", moved.GetName("EN"));
  EXPECT_EQ(50, moved.GetLevel());
  EXPECT_EQ(120u, moved.GetWidth());
  EXPECT_EQ("Poumon", presets.GetAt(1).GetName("FR"));
}

// Add is disabled when the collection reaches nine presets and enabled again once one is deleted.
TEST_F(WindowingPresetsDialog, DeleteSelectsDefaultAndAddStopsAtNinePresets) {
  CWindowingPresetsCollection presets = DefaultCt();
  CModifiePrefenetresDlg dlg(&presets);
  std::vector<bool> addStates;
  RunModal(dlg, {[&](HWND h) {
    for (const char* name : {"P7", "P8", "P9"}) {
      TypeInto(h, IDC_WP_NAME, name);
      TypeInto(h, IDC_WP_WIDTH, "100");
      ClickItem(h, IDC_WP_ADD);
      addStates.push_back(IsEnabled(h, IDC_WP_ADD));
    }
    ClickListBoxEntry(h, IDC_WP_LIST, 1);
    ClickItem(h, IDC_WP_DELETE);
    // Two values follow the three of the loop: Add enabled again at eight presets, then "Default"
    // selected.
    addStates.push_back(IsEnabled(h, IDC_WP_ADD));
    addStates.push_back(Selection(h) == 0);
    ClickItem(h, IDOK);
    return true;
  }});
  // Starting from six: seven and eight presets keep Add enabled, nine disables it. Deleting
  // "Abdomen" (entry 1) leaves eight, with "Head" first and "P9" last.
  EXPECT_EQ((std::vector<bool>{true, true, false, true, true}), addStates);
  ASSERT_EQ(8, presets.GetCount());
  EXPECT_EQ("Head", presets.GetAt(0).GetName("EN"));
  EXPECT_EQ("P9", presets.GetAt(7).GetName("EN"));
}

// Twelve presets are above the limit of nine, yet Add is enabled at opening; the selection is what
// brings the limit into effect.
TEST_F(WindowingPresetsDialog, AModalityWithTwelvePresetsKeepsAddUntilTheFirstSelection) {
  CWindowingPresetsCollection presets;
  // Gives the English names N0 to N11. The temporary string behind c_str() lives until the end of
  // this full statement, long enough for the call.
  for (int i = 0; i < 12; ++i) presets.Add(Preset(i, 10 + i, "x", std::string(1, 'N').append(std::to_string(i)).c_str()));
  CModifiePrefenetresDlg dlg(&presets);
  bool before = false, after = true;
  RunModal(dlg, {[&](HWND h) {
    before = IsEnabled(h, IDC_WP_ADD);
    ClickListBoxEntry(h, IDC_WP_LIST, 4);
    after = IsEnabled(h, IDC_WP_ADD);
    ClickItem(h, IDCANCEL);
    return true;
  }});
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
}

// Without a selection Set does not turn the typed name into a new preset and Delete removes
// nothing, so the collection is still empty after OK.
TEST_F(WindowingPresetsDialog, EmptyModalityShowsOnlyDefaultAndSetDoesNothingWithoutSelection) {
  CWindowingPresetsCollection presets;
  CModifiePrefenetresDlg dlg(&presets);
  std::vector<std::string> entries;
  RunModal(dlg, {[&](HWND h) {
    entries = Entries(h);
    TypeInto(h, IDC_WP_NAME, "X");
    ClickItem(h, IDC_WP_SET);
    ClickItem(h, IDC_WP_DELETE);
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ((std::vector<std::string>{"Default"}), entries);
  EXPECT_EQ(0, presets.GetCount());
}

}  // namespace
