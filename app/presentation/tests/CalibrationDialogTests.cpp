// The calibration dialog driven through its controls in both languages: presets, typed
// sizes and lengths, the number check with the previous text restored, the OK check,
// "Apply" with the previous result, the enabling by mode, and the pictures.
#include <testsupport/DialogFixture.h>

#include <presentation/CCalibrationDlg.h>
#include <presentation/CalibrationIds.h>

#include <win32/cnumbers.h>

namespace {

using namespace kxdlgtest;

// Each test sets mode, measured size and sometimes a previous result on a dialog object, then
// hands RunModal a step that works the controls and ends by clicking a button that closes the
// dialog. The step copies control texts and states into locals while the window exists, and the
// expectations run after RunModal returns. A MessageBoxes object declared before the run supplies
// the message texts to compare. The setters must come before RunModal, since the enabling checked
// at opening depends on them.
class CalibrationDialog : public DialogTest {};

// Puts the caret at the end of an edit and types the text there.
void TypeAtEnd(HWND dialog, int id, const std::string& text) {
  HWND edit = Item(dialog, id);
  // The click gives the edit the focus, but leaves the caret near its corner, so the selection
  // still has to be moved.
  kxtest::Click(edit, POINT{4, 4});
  // Start and end are equal and beyond the short text, so Windows clamps both to its end: nothing
  // is selected, and typing appends instead of replacing.
  SendMessageA(edit, EM_SETSEL, 0x7FFF, 0x7FFF);
  kxtest::TypeText(edit, text);
  kxtest::PumpMessages();
}

const int kPresetIds[] = {IDC_CAL_PRESET_4, IDC_CAL_PRESET_5,   IDC_CAL_PRESET_5_2, IDC_CAL_PRESET_5_5,
                          IDC_CAL_PRESET_6, IDC_CAL_PRESET_6_5, IDC_CAL_PRESET_7};

std::vector<int> Checked(HWND h) {
  std::vector<int> out;
  // The result follows the order of kPresetIds, and comparing it with a one-element vector proves
  // both that this preset is marked and that no other is.
  for (int id : kPresetIds)
    if (IsChecked(h, id)) out.push_back(id);
  return out;
}

TEST_F(CalibrationDialog, CatheterPresetGivesTheResultAndIsMarked) {
  for (const char* lang : {"EN", "FR"}) {
    SetLanguage(lang);
    MessageBoxes boxes;
    CCalibrationDlg dlg;
    dlg.SetCalibrationMode(37);
    dlg.SetMeasuredSize(20.0f);
    // Differs from the 0.1 that the preset gives, so a result taken from the wrong source would
    // show.
    dlg.SetPreviousResult(0.15f);
    std::string opened, size, result, caption, unit;
    std::vector<int> marked;
    // Both start opposite to the expected value, so a step that never ran fails the test.
    bool lengthOn = true, applyOn = false;
    const INT_PTR answer = RunModal(dlg, {[&](HWND h) {
      opened = ItemText(h, IDC_CAL_CATHETER_SIZE);
      caption = Text(h);
      unit = ItemText(h, IDC_CAL_RESULT_GROUP);
      lengthOn = IsEnabled(h, IDC_CAL_LENGTH);
      applyOn = IsEnabled(h, IDC_CAL_APPLY_PREVIOUS);
      ClickItem(h, IDC_CAL_PRESET_6);
      size = ItemText(h, IDC_CAL_CATHETER_SIZE);
      result = ItemText(h, IDC_CAL_RESULT);
      marked = Checked(h);
      SavePicture(h, "calibration_catheter");
      ClickItem(h, IDOK);
      return true;
    }});
    EXPECT_EQ(IDOK, answer);
    EXPECT_EQ("0.0", opened);
    EXPECT_EQ("6.0", size);
    // Catheter mode divides the size by the measured size and by 3: 6 / 20 / 3 = 0.1.
    EXPECT_EQ("0.1", result);
    EXPECT_EQ((std::vector<int>{IDC_CAL_PRESET_6}), marked);
    EXPECT_FALSE(lengthOn);
    EXPECT_TRUE(applyOn);
    EXPECT_FLOAT_EQ(0.1f, dlg.GetResult());
    EXPECT_FALSE(dlg.GetApplyToAll());
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(std::string(lang) == "EN" ? "Calibration" : "Calibrage", caption);
    EXPECT_EQ(std::string(lang) == "EN" ? "Result" : "R\xe9sultat", unit);
  }
}

TEST_F(CalibrationDialog, TypedCatheterSizeMarksItsPresetAndACommaIsRefused) {
  MessageBoxes boxes;
  CCalibrationDlg dlg;
  dlg.SetCalibrationMode(37);
  dlg.SetMeasuredSize(20.0f);
  std::string result, afterComma, afterEmpty;
  std::vector<int> marked;
  std::vector<std::string> texts;
  RunModal(dlg, {[&](HWND h) {
    TypeInto(h, IDC_CAL_CATHETER_SIZE, "5.2");
    result = ItemText(h, IDC_CAL_RESULT);
    marked = Checked(h);
    TypeAtEnd(h, IDC_CAL_CATHETER_SIZE, ",");
    afterComma = ItemText(h, IDC_CAL_CATHETER_SIZE);
    // An empty size is refused like the comma, whereas the length field accepts being emptied.
    TypeInto(h, IDC_CAL_CATHETER_SIZE, "");
    afterEmpty = ItemText(h, IDC_CAL_CATHETER_SIZE);
    // Copied before the last clicks, so the comparison covers just the two messages caused by
    // typing.
    texts = boxes.Texts();
    ClickItem(h, IDC_CAL_APPLY_ALL);
    ClickItem(h, IDOK);
    return true;
  }});
  // About 0.0866667, which has no short decimal form, so the result text is rounded and needs a
  // tolerance.
  const float expected = (5.2f / 20.0f) / 3.0f;
  // OK reads the controls once more: the result comes back from its 7-digit text.
  EXPECT_NEAR(expected, static_cast<float>(KxAtofC(result.c_str())), 1e-7);
  EXPECT_FLOAT_EQ(static_cast<float>(KxAtofC(result.c_str())), dlg.GetResult());
  EXPECT_EQ((std::vector<int>{IDC_CAL_PRESET_5_2}), marked);
  EXPECT_EQ("5.2", afterComma);
  EXPECT_EQ("5.2", afterEmpty);
  EXPECT_EQ((std::vector<std::string>{"Please enter a number", "Please enter a number"}), texts);
  EXPECT_TRUE(dlg.GetApplyToAll());
}

TEST_F(CalibrationDialog, DistanceAndSphereUseTheLength) {
  for (int mode : {39, 38}) {
    SetLanguage(mode == 38 ? "FR" : "EN");
    MessageBoxes boxes;
    CCalibrationDlg dlg;
    dlg.SetCalibrationMode(mode);
    dlg.SetMeasuredSize(250.0f);
    std::string label, result, emptied;
    bool presetsOn = true, sizeOn = true, applyOn = true;
    RunModal(dlg, {[&](HWND h) {
      label = ItemText(h, IDC_CAL_LENGTH_LABEL);
      presetsOn = IsEnabled(h, IDC_CAL_PRESET_4);
      sizeOn = IsEnabled(h, IDC_CAL_CATHETER_SIZE);
      applyOn = IsEnabled(h, IDC_CAL_APPLY_PREVIOUS);
      // Here the result is length over measured size, without the division by 3: 50 / 250 = 0.2 in
      // both modes.
      TypeInto(h, IDC_CAL_LENGTH, "50");
      result = ItemText(h, IDC_CAL_RESULT);
      SavePicture(h, mode == 38 ? "calibration_sphere" : "calibration_distance");
      ClickItem(h, IDOK);
      return true;
    }});
    // The \xe8 escape ends before the t, which is no hex digit; a following letter from a to f
    // would be read as part of it.
    EXPECT_EQ(mode == 38 ? "Diam\xe8tre" : "Length", label);
    EXPECT_FALSE(presetsOn);
    EXPECT_FALSE(sizeOn);
    EXPECT_FALSE(applyOn);  // no previous result
    EXPECT_EQ("0.2", result);
    EXPECT_FLOAT_EQ(0.2f, dlg.GetResult());
    EXPECT_TRUE(boxes.Texts().empty());
  }
  // An emptied length is accepted and gives 0; a negative one passes the check.
  MessageBoxes boxes;
  CCalibrationDlg dlg;
  dlg.SetCalibrationMode(39);
  dlg.SetMeasuredSize(250.0f);
  std::string emptied, negative;
  RunModal(dlg, {[&](HWND h) {
    TypeInto(h, IDC_CAL_LENGTH, "50");
    TypeInto(h, IDC_CAL_LENGTH, "");
    emptied = ItemText(h, IDC_CAL_RESULT);
    // -25 / 250 = -0.1, and OK then closes the dialog with this value and no message.
    TypeInto(h, IDC_CAL_LENGTH, "-25");
    negative = ItemText(h, IDC_CAL_RESULT);
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ("0", emptied);
  EXPECT_EQ("-0.1", negative);
  EXPECT_FLOAT_EQ(-0.1f, dlg.GetResult());
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(CalibrationDialog, OkWithoutASizeIsRefusedAndApplyTakesThePreviousResult) {
  MessageBoxes boxes;
  CCalibrationDlg dlg;
  dlg.SetCalibrationMode(37);
  dlg.SetMeasuredSize(20.0f);
  dlg.SetPreviousResult(0.15f);
  bool stillOpen = false;
  const INT_PTR answer = RunModal(dlg, {[&](HWND h) {
    // No size has been entered yet, so OK shows a message and must leave the dialog open for the
    // steps below.
    ClickItem(h, IDOK);
    stillOpen = IsWindowVisible(h) != FALSE;
    // This size would give 6 / 20 / 3 = 0.1, so the final 0.15 can come only from the previous
    // result.
    TypeInto(h, IDC_CAL_CATHETER_SIZE, "6");
    ClickItem(h, IDC_CAL_APPLY_PREVIOUS);  // whatever the inputs say
    return true;
  }});
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ((std::vector<std::string>{"Incorrect value"}), boxes.Texts());
  // Applying the previous result closes the dialog with the same answer as OK, so a caller cannot
  // tell them apart by it.
  EXPECT_EQ(IDOK, answer);
  EXPECT_FLOAT_EQ(0.15f, dlg.GetResult());
}

TEST_F(CalibrationDialog, WithoutMeasuredSizeOnlyApplyAndCancelRemain) {
  MessageBoxes boxes;
  CCalibrationDlg dlg;
  dlg.SetCalibrationMode(0);
  // The measured size is the divisor in the other tests' results, so with 0 there is nothing to
  // compute and the inputs are expected off.
  dlg.SetMeasuredSize(0.0f);
  std::vector<bool> enabled;
  const INT_PTR answer = RunModal(dlg, {[&](HWND h) {
    for (int id : kPresetIds) enabled.push_back(IsEnabled(h, id));
    enabled.push_back(IsEnabled(h, IDC_CAL_CATHETER_SIZE));
    enabled.push_back(IsEnabled(h, IDC_CAL_LENGTH));
    // No previous result was set, so this button is expected off too.
    enabled.push_back(IsEnabled(h, IDC_CAL_APPLY_PREVIOUS));
    ClickItem(h, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(IDCANCEL, answer);
  // Seven presets plus size, length and apply make ten entries; a new preset in kPresetIds changes
  // this count. A step that never ran would leave the vector empty and fail.
  EXPECT_EQ(std::vector<bool>(10, false), enabled);
  EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
