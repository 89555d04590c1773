// In-image controls driven through the element manager: anchors, hit areas, drawings,
// state cycling and callbacks of text buttons, check boxes and menus; the slider.
#include <shapekit/GE_Controls.h>

#include <foundation/GColor.h>

#include "ShapeFixture.h"

#include <memory>
#include <vector>

using shapetest::Px;
using shapetest::ShapeTest;
using shapetest::View;

namespace {

// The two colours differ, so a drawing shows whether the normal or the active look was used.
constexpr unsigned int kUiNormal = 0x00C0C0C0;
constexpr unsigned int kUiHighlight = 0x0000FFFF;
// A tool of a workspace: controls are activable only while the manager has a tool.
const GE_Mode kWorkspaceTool = static_cast<GE_Mode>(101);

// Goes to the controls as the user pointer, so it must live as long as a control may still call
// back.
struct Calls {
  int count = 0;
  int parameter = -1;
  void* control = nullptr;
  static bool Record(void* user, GE_Base* element) {
    auto* calls = static_cast<Calls*>(user);
    ++calls->count;
    // Read during the call, so it shows the parameter the control had set before calling.
    calls->parameter = element->GetCBParam();
    calls->control = element;
    return true;
  }
  static bool RecordMenu(void* user, void* control) {
    auto* calls = static_cast<Calls*>(user);
    ++calls->count;
    calls->control = control;
    return true;
  }
};

class ControlsTest : public ShapeTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, then the two named colours are registered, because the controls
    // look them up when drawing.
    ShapeTest::SetUp();
    // Add returns the handle that Set needs, so the name is registered before its value is stored.
    FWK::GAppColor::Set(FWK::GAppColor::Add("cUserInterfaceNormal"), kUiNormal);
    FWK::GAppColor::Set(FWK::GAppColor::Add("cUserInterfaceHighlight"), kUiHighlight);
  }
};

}  // namespace

TEST_F(ControlsTest, AnchorAbsoluteRelativeAndFromTheFarEdges) {
  // A negative position counts from the far edge: 400 - 10 = 390 and 300 - 30 = 270. The text is
  // drawn 5 higher, half the text size of 10, hence 265. A relative 0.5 gives 200 and 150 - 5 =
  // 145.
  struct Case {
    float x, y;
    bool relative;
    std::vector<int> text;
  } cases[] = {{-10, -30, false, {390, 265, 0}}, {0.5f, 0.5f, true, {200, 145, 0}}, {50, 20, false, {50, 15, 0}}};
  View view(TI_Mat(), 400, 300);
  view.manager.SetTextSize(10);
  for (const Case& c : cases) {
    GE_TextButton button(view.container());
    button.SetText(0, "Go", -1);
    if (c.relative) {
      button.SetRelativeXPos(c.x);
      button.SetRelativeYPos(c.y);
    } else {
      // The case table holds floats for both kinds of position, and the absolute setters take
      // whole pixels.
      button.SetXPos(static_cast<int>(c.x));
      button.SetYPos(static_cast<int>(c.y));
    }
    kxtest::RecordingGraphics g;
    EXPECT_TRUE(button.Draw(&g));
    const auto texts = g.Find("DrawTextShadow");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].args, c.text);
    EXPECT_EQ(texts[0].font->GetColor(), kUiNormal);
  }
}

TEST_F(ControlsTest, HitAreaFollowsTheLongestText) {
  View view(TI_Mat(), 400, 300);
  GE_TextButton button(view.container());
  button.SetXPos(100);
  button.SetYPos(100);
  button.SetText(0, "Long", -1);
  button.SetText(1, "ab", -1);
  // The width of the hit area comes from the longest entry, so the state shown does not change
  // where the button can be hit. Four characters make it 40 wide here, with both side edges
  // outside.
  ASSERT_EQ(button.GetLongestText(), 4);
  struct Case {
    float dx, dy;
    bool on;
  } cases[] = {{1, 0, true}, {39, 9, true}, {0, 0, false}, {40, 0, false}, {20, 10, false}, {20, -10, false}, {20, -9.5f, true}};
  for (const Case& c : cases) {
    bool changed = false;
    const float d = button.Distance2(TI_3Vec(100 + c.dx, 100 + c.dy, 0), &changed);
    // Distance2 answers on the scale of the hit threshold: below 225 is a hit, whatever the real
    // distance.
    EXPECT_EQ(d < 225.0f, c.on) << c.dx << "," << c.dy;
    // The call also sets the active vertex, 0 on the area and -1 off it, so asking for the
    // distance changes the control.
    EXPECT_EQ(button.GetActiveVertexIndex(), c.on ? 0 : -1);
  }
  bool changed = false;
  // The left edge itself is already outside, and a miss gives a fixed large value instead of a
  // real distance.
  EXPECT_FLOAT_EQ(button.Distance2(TI_3Vec(100, 104, 0), &changed), 9999.0f);
  changed = false;
  // Inside, the height offset is scaled: 4 x 225 / 20 = 45, well below the threshold.
  EXPECT_FLOAT_EQ(button.Distance2(TI_3Vec(110, 104, 0), &changed), 4.0f * 225.0f / 20.0f);
  // The pointer came from outside, so the control's look changes.
  EXPECT_TRUE(changed);
  changed = false;
  // A move within the area changes nothing, so no redrawing is asked for.
  button.Distance2(TI_3Vec(111, 104, 0), &changed);
  EXPECT_FALSE(changed);

  // The active text shows while active; the hit area stays with the short texts.
  GE_MultiChoiceMenu menu(view.container());
  menu.SetText(0, "ab", -1);
  menu.SetActiveText(0, "abcde");
  EXPECT_STREQ(menu.GetFullText(0), "abcde");
  EXPECT_STREQ(menu.GetText(0), "ab");
  menu.SetActive(true);
  kxtest::RecordingGraphics g;
  menu.Draw(&g);
  EXPECT_EQ(g.Find("DrawTextShadow").at(0).text, "abcde");
  EXPECT_EQ(g.Find("DrawTextShadow").at(0).font->GetColor(), kUiHighlight);
  menu.SetXPos(0);
  menu.SetYPos(0);
  // Two characters reach to just below 25. Had the five of the active text counted, 25 would hit
  // as well, and the area would grow under the pointer.
  EXPECT_LT(menu.Distance2(TI_3Vec(24, 0, 0), &changed), 225.0f);
  EXPECT_GE(menu.Distance2(TI_3Vec(25, 0, 0), &changed), 225.0f);
}

TEST_F(ControlsTest, EntriesByLabel) {
  View view;
  GE_TextButton button(view.container());
  button.SetText(5, "abcde", -1);
  // Counts entries, not labels: the single entry has label 5 and index 0.
  EXPECT_EQ(button.GetNStates(), 1);
  EXPECT_EQ(button.GetLabel(0), 5);
  EXPECT_EQ(button.GetLongestText(), 5);
  EXPECT_EQ(button.GetText(7), nullptr);
  EXPECT_EQ(button.GetFullText(7), nullptr);
  EXPECT_FALSE(button.GetEnabled(7));
  // Enabling or disabling an unknown label must not create an entry.
  button.SetEnabled(7, false);
  EXPECT_EQ(button.GetNStates(), 1);
  EXPECT_TRUE(button.GetEnabled(5));
  // The third argument limits the characters kept, and -1 means no limit. The longest text drops
  // from 5 to 3, so it is worked out again and not just raised.
  button.SetText(5, "abcdefgh", 3);
  EXPECT_STREQ(button.GetText(5), "abc");
  EXPECT_EQ(button.GetLongestText(), 3);
  button.SetActiveText(5, "Full name");
  // With a null text the short form is cut from the active text: the first 4 characters of "Full
  // name".
  button.SetText(5, nullptr, 4);
  EXPECT_STREQ(button.GetText(5), "Full");
  button.SetText(5, nullptr, -1);
  EXPECT_EQ(button.GetText(5), nullptr);
  EXPECT_EQ(button.GetLongestText(), 4);  // not recomputed for a removed text
  // A state without an entry shows the first entry and takes its label.
  button.SetState(9);
  kxtest::RecordingGraphics g;
  // The drawing itself replaces the unknown state 9 by label 5, so the state may change without a
  // click.
  button.Draw(&g);
  EXPECT_EQ(button.GetCurState(), 5);
}

TEST_F(ControlsTest, DrawingStrokesEndAtNegativeX) {
  View view;
  GE_TextButton button(view.container());
  button.SetXPos(100);
  button.SetYPos(50);
  // Pairs of x and y. A negative x marks the last point of a stroke and its sign is dropped: -5, 1
  // is the point 5, 1 and ends the first stroke.
  const int pairs[] = {1, 1, -5, 1, 1, 3, -5, 3};
  // The count is in points, so 4 stands for 8 numbers.
  button.SetSegments(0, pairs, 4);
  button.SetText(0, "Go", -1);
  kxtest::RecordingGraphics g;
  button.Draw(&g);
  const auto strokes = g.Find("DrawPolyline");
  // Two strokes and a last call without points, made after the final stroke was closed.
  ASSERT_EQ(strokes.size(), 3u);
  const std::vector<FWK::Point> first(strokes[0].points.begin(), strokes[0].points.end());
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].x, 101);
  // Points are relative to the anchor: 100 + 5 = 105 across and 50 + 1 = 51 down.
  EXPECT_EQ(first[1].x, 105);
  EXPECT_EQ(first[1].y, 51);
  EXPECT_EQ(strokes[1].points.size(), 2u);
  EXPECT_TRUE(strokes[2].points.empty());
  // The text moves by the text offset (3, -5) after a drawing.
  EXPECT_EQ(g.Find("DrawTextShadow").at(0).args[0], 103);
  EXPECT_EQ(g.Count("DrawVertices"), 0u);
}

TEST_F(ControlsTest, TextButtonCyclesThroughTheManager) {
  View view(TI_Mat(), 400, 300);
  view.manager.SetMode(kWorkspaceTool);
  auto* button = new GE_TextButton(view.container());
  button->SetXPos(100);
  button->SetYPos(100);
  for (int i = 0; i < 3; ++i) button->SetText(i, "View", -1);
  // Starts in the last state, so that the first press shows the wrap from 2 to 0.
  button->SetState(2);
  Calls calls;
  button->SetCallback(&Calls::Record, &calls, 7);
  view.manager.AddElement(button);

  // The move has to come first: it makes the button active, and the manager passes the press to
  // its active element.
  EXPECT_TRUE(view.manager.MouseMove(Px(110, 100)));
  EXPECT_EQ(view.manager.GetActive(), button);
  EXPECT_TRUE(view.manager.LButtonDown(Px(110, 100)));
  EXPECT_EQ(button->GetCurState(), 0);
  EXPECT_EQ(calls.count, 1);
  // The new state has replaced the parameter 7 given with the callback, so the owner learns the
  // state from it.
  EXPECT_EQ(calls.parameter, 0);
  view.manager.LButtonUp(Px(110, 100));
  EXPECT_EQ(view.manager.GetElementsNumber(), 1);  // never removed as too small
  view.manager.LButtonDown(Px(110, 100));
  EXPECT_EQ(button->GetCurState(), 1);
  EXPECT_EQ(calls.parameter, 1);
  view.manager.LButtonUp(Px(110, 100));
  // Reset clears drawn elements but leaves controls, which belong to the workspace.
  view.manager.Reset();
  EXPECT_EQ(view.manager.GetElementsNumber(), 1);

  // Without a tool the control is not activable.
  View idle(TI_Mat(), 400, 300);
  auto* still = new GE_TextButton(idle.container());
  still->SetText(0, "x", -1);
  still->SetXPos(100);
  still->SetYPos(100);
  idle.manager.AddElement(still);
  // The pointer is on the text, so it is the missing tool that keeps the control inactive.
  idle.manager.MouseMove(Px(105, 100));
  EXPECT_EQ(idle.manager.GetActive(), nullptr);

  // One entry: the state stays, the parameter stays, the callback still comes.
  GE_TextButton single(view.container());
  single.SetText(0, "Only", -1);
  Calls once;
  single.SetCallback(&Calls::Record, &once, 42);
  // Called directly, without a manager, since the stepping does not depend on being active.
  EXPECT_TRUE(single.LButtonDown(GE_Vertex()));
  EXPECT_EQ(single.GetCurState(), 0);
  EXPECT_EQ(once.count, 1);
  EXPECT_EQ(once.parameter, 42);
  GE_TextButton none(view.container());
  EXPECT_FALSE(none.LButtonDown(GE_Vertex()));  // nothing to step through
}

TEST_F(ControlsTest, CheckBoxToggles) {
  View view(TI_Mat(), 400, 300);
  view.manager.SetMode(kWorkspaceTool);
  auto* box = new GE_CheckBox(view.container());
  box->SetText(0, "Show", -1);
  box->SetText(1, "Show", -1);
  box->SetXPos(20);
  box->SetYPos(20);
  Calls calls;
  box->SetCallback(&Calls::Record, &calls, 5);
  view.manager.AddElement(box);
  // A new box starts checked, so the first click goes from 1 to 0.
  EXPECT_EQ(box->GetCurState(), 1);
  kxtest::RecordingGraphics g;
  box->Draw(&g);
  EXPECT_EQ(g.Count("DrawPolyline"), 4u);  // square, two diagonals, and the closing call
  EXPECT_EQ(g.Find("DrawTextShadow").at(0).args[0], 34);  // text offset 14

  view.manager.MouseMove(Px(25, 20));
  ASSERT_EQ(view.manager.GetActive(), box);
  view.manager.LButtonDown(Px(25, 20));
  view.manager.LButtonUp(Px(25, 20));
  EXPECT_EQ(box->GetCurState(), 0);
  EXPECT_EQ(calls.parameter, 0);
  g.Clear();
  box->Draw(&g);
  // One call for the square and the closing one; the diagonals are gone.
  EXPECT_EQ(g.Count("DrawPolyline"), 2u);  // the empty square
  // The pointer still rests on the box after the release, so it stays active and highlighted.
  EXPECT_EQ(g.Find("DrawPolyline")[0].pen->GetColor(), kUiHighlight);

  std::unique_ptr<GE_Base> clone(box->Clone());
  auto* copy = static_cast<GE_CheckBox*>(clone.get());
  // A clone keeps entries, state and position but starts hidden, so its owner has to display it.
  EXPECT_FALSE(copy->GetDisplayedFlag());
  EXPECT_EQ(copy->GetNStates(), 2);
  EXPECT_EQ(copy->GetCurState(), 0);
  EXPECT_FLOAT_EQ(copy->GetPosition().x, 20.0f);
  EXPECT_FLOAT_EQ(copy->GetTextOffset().x, 14.0f);
  // The entries are copied in depth: a change in the clone must not reach the source.
  copy->SetText(0, "Changed", -1);
  EXPECT_STREQ(box->GetText(0), "Show");
}

TEST_F(ControlsTest, MenuCallsBackOnReleaseAndSelects) {
  View view(TI_Mat(), 400, 300);
  view.manager.SetMode(kWorkspaceTool);
  auto* menu = new GE_MultiChoiceMenu(view.container());
  EXPECT_EQ(menu->GetType(), GE_MODE_MULTICHOICEMENU);
  menu->SetText(10, "Axial", -1);
  menu->SetText(20, "Coronal", -1);
  menu->SetXPos(200);
  menu->SetYPos(200);
  Calls shown, chosen;
  // Two separate callbacks: this one asks the owner to open the menu, the other reports the choice
  // made.
  menu->SetCallbackMenu(&Calls::RecordMenu, &shown);
  menu->SetCallback(&Calls::Record, &chosen, 0);
  view.manager.AddElement(menu);
  view.manager.MouseMove(Px(210, 200));
  ASSERT_EQ(view.manager.GetActive(), menu);
  const unsigned int before = menu->GetID();
  view.manager.LButtonDown(Px(210, 200));
  EXPECT_EQ(shown.count, 0);  // a press changes nothing
  EXPECT_EQ(menu->GetCurState(), 0);
  view.manager.LButtonUp(Px(210, 200));
  EXPECT_EQ(shown.count, 1);
  EXPECT_EQ(shown.control, menu);
  // The release moves the stamp, so a view that compares stamps draws the menu again.
  EXPECT_GT(menu->GetID(), before);
  // Takes the index of an entry, not its label: index 1 is the entry labelled 20, and the label
  // becomes both the state and the callback parameter.
  menu->SelectChoice(1);
  EXPECT_EQ(menu->GetCurState(), 20);
  EXPECT_EQ(chosen.parameter, 20);
  EXPECT_EQ(chosen.count, 1);
  menu->SelectChoice(5);  // outside the entries: ignored
  EXPECT_EQ(menu->GetCurState(), 20);
  EXPECT_EQ(chosen.count, 1);
  std::unique_ptr<GE_Base> clone(menu->Clone());
  TI_3Vec p;
  // Called on a clone, which would raise the source's count to 2 if the menu callback had been
  // copied.
  static_cast<GE_MultiChoiceMenu*>(clone.get())->LButtonUp(p);
  EXPECT_EQ(shown.count, 1);  // the clone has no menu callback
}

TEST_F(ControlsTest, SliderFollowsTheDrag) {
  View view(TI_Mat(), 1000, 500);
  TI_Raster input;
  input.width = 1000;
  input.height = 500;
  input.bitsPerPixel = 8;
  view.manager.SetRaster(input);
  view.manager.SetMode(kWorkspaceTool);
  auto* slider = new GE_Slider(view.container());
  Calls calls;
  slider->SetCallback(&Calls::Record, &calls, 0);
  view.manager.AddElement(slider);
  bool changed = false;
  // The slider spans 100 to 700 across and 392.5 to 407.5 down, edges included, and gives 0
  // anywhere on it.
  EXPECT_FLOAT_EQ(slider->Distance2(TI_3Vec(100, 392.5f, 0), &changed), 0.0f);
  EXPECT_FLOAT_EQ(slider->Distance2(TI_3Vec(700, 407.5f, 0), &changed), 0.0f);
  // Half a pixel below the edge gives 450, twice the hit threshold, so a miss is clear cut.
  EXPECT_FLOAT_EQ(slider->Distance2(TI_3Vec(700, 408, 0), &changed), 450.0f);
  EXPECT_TRUE(changed);

  EXPECT_TRUE(view.manager.MouseMove(Px(300, 400)));
  ASSERT_EQ(view.manager.GetActive(), slider);
  EXPECT_TRUE(view.manager.LButtonDown(Px(300, 400)));
  EXPECT_FLOAT_EQ(slider->GetVal(), 0.5f);  // a press alone does not move the thumb
  view.manager.MouseMove(Px(400, 400));
  // The thumb is taken at the pixel's middle: 400.5 - 100 = 300.5 of the 600 pixel length.
  EXPECT_NEAR(slider->GetVal(), 300.5f / 600.0f, 1e-6f);
  EXPECT_EQ(calls.count, 1);
  // Beyond the right end the value stops at 1, and beyond the left end at 0. The drag goes on
  // although the pointer has left the slider.
  view.manager.MouseMove(Px(900, 400));
  EXPECT_FLOAT_EQ(slider->GetVal(), 1.0f);
  view.manager.MouseMove(Px(10, 400));
  EXPECT_FLOAT_EQ(slider->GetVal(), 0.0f);
  view.manager.LButtonUp(Px(10, 400));
  EXPECT_EQ(view.manager.GetElementsNumber(), 1);

  // Value 0 with the fill on: outline and thumb only.
  slider->SetActive(false);
  kxtest::RecordingGraphics g;
  slider->Draw(&g);
  const auto lines = g.Find("DrawLine");
  // Four lines for the outline and seven for the thumb. At value 0 there is no room for hatching.
  ASSERT_EQ(lines.size(), 4u + 7u);
  EXPECT_EQ(lines[0].args, (std::vector<int>{100, 393, 100, 408}));
  EXPECT_EQ(lines[4].args, (std::vector<int>{97, 393, 97, 408}));  // thumb from 3 left of the value
  EXPECT_EQ(lines[0].pen->GetColor(), kUiNormal);
  slider->SetVal(0.5f);
  g.Clear();
  slider->Draw(&g);
  // At 0.5 the value lies at 100 + 300 = 400 and the thumb begins at 397, so the hatching covers
  // 297 pixels: 297 / 3 = 99 lines.
  EXPECT_EQ(g.Count("DrawLine"), 4u + 7u + 99u);  // hatched every 3 pixels below 397
  slider->SetActive(true);
  g.Clear();
  slider->Draw(&g);
  // Red and green are already 255 in the highlight colour, so the blend only lifts blue from 0 to
  // 127, 7F hex.
  EXPECT_EQ(g.Find("DrawLine")[0].pen->GetColor(), 0x007FFFFFu);  // highlight half-way to white
}

// A menu whose popup takes the pointer out of the window while it is open: the manager lets
// go of its active element (MouseLeave) inside the release, which then ends without it (it
// used to read the element it no longer had and crash) and asks for a redrawing.
TEST_F(ControlsTest, AMenuWhosePopupTakesThePointerAwayEndsTheReleaseCleanly) {
  View view(TI_Mat(), 400, 300);
  view.manager.SetMode(kWorkspaceTool);
  auto* menu = new GE_MultiChoiceMenu(view.container());
  menu->SetText(10, "Axial", -1);
  menu->SetText(20, "Coronal", -1);
  menu->SetXPos(200);
  menu->SetYPos(200);
  struct Popup {
    GE_Manager* manager;
    int shown = 0;
    static bool Show(void* user, void* control) {
      auto* self = static_cast<Popup*>(user);
      ++self->shown;
      // Runs while the manager is still inside LButtonUp, so after the callback returns the
      // manager must look at its active element anew.
      self->manager->MouseLeave();  // the pointer went into the popup
      // The choice is made after the manager has let go of the menu, and still has to count. The
      // cast relies on the callback being registered on a menu.
      static_cast<GE_MultiChoiceMenu*>(control)->SelectChoice(1);
      return true;
    }
  } popup{&view.manager};
  menu->SetCallbackMenu(&Popup::Show, &popup);
  view.manager.AddElement(menu);
  view.manager.MouseMove(Px(210, 200));
  ASSERT_EQ(view.manager.GetActive(), menu);
  view.manager.LButtonDown(Px(210, 200));
  // True asks for a redrawing, although no element is active any more by the end of the release.
  EXPECT_TRUE(view.manager.LButtonUp(Px(210, 200)));
  EXPECT_EQ(popup.shown, 1);
  EXPECT_EQ(view.manager.GetActive(), nullptr);
  EXPECT_EQ(menu->GetCurState(), 20);
  EXPECT_EQ(view.manager.GetElementsNumber(), 1) << "the menu stays";
}
