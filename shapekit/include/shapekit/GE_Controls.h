// Controls drawn inside the image area and operated with the mouse through the element
// manager: multiple-choice controls with a text and a small line drawing per state, text
// buttons that step on each press, check boxes, menu controls whose owner shows a pop-up
// of the states, and a horizontal slider.
#pragma once

#include <shapekit/GE_Interactive.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The colours of the in-image controls: the user-interface colours of the application,
// highlighted while the control is under the mouse.
class GE_UserInterface : public GE_Interactive {
 public:
  GE_UserInterface(GE_Container* container, GE_Mode type);
  GE_UserInterface(const GE_UserInterface&) = default;
  GE_UserInterface& operator=(const GE_UserInterface&) = default;
  ~GE_UserInterface() override;

  FWK::GFont GetTextFont(bool zoom) override;
  FWK::GPen GetPen(bool zoom) override;
};

// One state of a multiple choice: its label, texts and line drawing.
class GE_MultiChoiceEntry {
 public:
  GE_MultiChoiceEntry() = default;
  GE_MultiChoiceEntry(const GE_MultiChoiceEntry&) = default;
  GE_MultiChoiceEntry& operator=(const GE_MultiChoiceEntry&) = default;
  virtual ~GE_MultiChoiceEntry() = default;

  // Makes this entry an independent duplicate of the other.
  void Copy(const GE_MultiChoiceEntry* other) {
    if (other) *this = *other;
  }
  const char* GetText() const { return m_bHasText ? m_text.c_str() : nullptr; }
  const char* GetActiveText() const { return m_bHasActiveText ? m_activeText.c_str() : nullptr; }

  std::string m_text;
  bool m_bHasText = false;
  std::string m_activeText;
  bool m_bHasActiveText = false;
  bool m_bEnabled = true;
  std::vector<int> m_points;  // (x, y) pairs relative to the anchor; a negative x ends a stroke
  int32_t m_label = 0;
};

class GE_MultiChoice : public GE_UserInterface {
 public:
  GE_MultiChoice(GE_Container* container, GE_Mode type = GE_MODE_MULTICHOICE);
  GE_MultiChoice(const GE_MultiChoice& other);
  GE_MultiChoice& operator=(const GE_MultiChoice& other);
  ~GE_MultiChoice() override;

  // The current entry's drawing and text at the anchor; true.
  bool Draw(FWK::IGraphics* graphics) override;
  bool IsResettable() const override;
  void DrawVertices(FWK::IGraphics* graphics) override;
  void Modify(const GE_Vertex& mouse) override;
  // On the control: a value below the hit threshold; elsewhere 9999.
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;
  virtual void DrawActiveVertex();
  using GE_UserInterface::Copy;
  // Entries, state, position and offsets of the other control; the copy starts hidden.
  virtual void Copy(const GE_MultiChoice* other);

  // A negative length takes the whole text; no text with a length copies that many
  // characters of the active text.
  void SetText(int label, const char* text, int length);
  void SetActiveText(int label, const char* text);
  // count (x, y) pairs; null or 0 removes the drawing.
  void SetSegments(int label, const int* points, int count);
  void SetEnabled(int label, bool enabled);
  bool GetEnabled(int label) const;
  // Null without such an entry.
  const char* GetText(int label) const;
  const char* GetFullText(int label) const;
  int GetNStates() const { return static_cast<int>(m_entries.size()); }
  // The label of entry index; -1 outside the entries.
  int GetLabel(int index) const;
  // No callback; invalidates when the state changes.
  void SetState(int label);
  int GetCurState() const { return m_state; }
  void SetXPos(int x);
  void SetYPos(int y);
  void SetRelativeXPos(float fx);
  void SetRelativeYPos(float fy);
  void SetTextOffset(float dx, float dy) { m_textOffset = TI_3Vec(dx, dy, 0.0f); }
  const TI_3Vec& GetPosition() const { return m_position; }
  const TI_3Vec& GetTextOffset() const { return m_textOffset; }
  int GetLongestText() const { return m_longestText; }

 protected:
  void Init();
  // The anchor in screen pixels: fractions of the view when relative, negative
  // coordinates counted from the right or bottom edge.
  TI_3Vec CalcScreenCoord() const;
  GE_MultiChoiceEntry* FindEntryByLabel(int label) const;
  GE_MultiChoiceEntry* FindOrCreateEntry(int label);
  // The entry of the state, else the first entry (which becomes the state); null
  // without entries.
  GE_MultiChoiceEntry* GetCurrentEntry();
  void UpdateLongestText();

  std::vector<std::unique_ptr<GE_MultiChoiceEntry>> m_entries;
  std::map<int, int> m_labelIndex;
  const char* m_displayedText;
  int32_t m_state;
  int32_t m_longestText;
  TI_3Vec m_position;
  TI_3Vec m_textOffset;
  bool m_bRelativeX;
  bool m_bRelativeY;
};

// Steps to the next state on each press and tells its owner.
class GE_TextButton : public GE_MultiChoice {
 public:
  GE_TextButton(GE_Container* container, GE_Mode type = GE_MODE_TEXTBUTTON);
  GE_TextButton(const GE_TextButton&) = default;
  GE_TextButton& operator=(const GE_TextButton&) = default;
  ~GE_TextButton() override;

  GE_Base* Clone() const override;
  using GE_MultiChoice::LButtonDown;
  // State := (state + 1) mod states, then the callback; false without entries.
  bool LButtonDown(const GE_Vertex& mouse) override;
};

// A text button with an empty box (state 0) and a crossed box (state 1).
class GE_CheckBox : public GE_TextButton {
 public:
  GE_CheckBox(GE_Container* container, GE_Mode type = GE_MODE_CHECKBOX);
  GE_CheckBox(const GE_CheckBox&) = default;
  GE_CheckBox& operator=(const GE_CheckBox&) = default;
  ~GE_CheckBox() override;

  GE_Base* Clone() const override;
};

// Calls the menu callback when the button is released over it; the owner shows the
// states and selects the chosen one with SelectChoice.
class GE_MultiChoiceMenu : public GE_MultiChoice {
 public:
  using MenuCallback = bool (*)(void* user, void* control);

  GE_MultiChoiceMenu(GE_Container* container, GE_Mode type = GE_MODE_MULTICHOICEMENU);
  GE_MultiChoiceMenu(const GE_MultiChoiceMenu&) = default;
  GE_MultiChoiceMenu& operator=(const GE_MultiChoiceMenu&) = default;
  ~GE_MultiChoiceMenu() override;

  // The clone has no menu callback.
  GE_Base* Clone() const override;
  using GE_MultiChoice::LButtonUp;
  bool LButtonUp(TI_3Vec& imagePoint) override;
  // Entry index becomes the state and the callback parameter; ignored outside the entries.
  void SelectChoice(int index) override;
  void SetCallbackMenu(MenuCallback callback, void* user) {
    m_menuCallback = callback;
    m_menuUser = user;
  }

 protected:
  MenuCallback m_menuCallback;
  void* m_menuUser;
};

// A horizontal slider with a value from 0 (left end) to 1 (right end), laid out in
// fractions of the manager's input raster.
class GE_Slider : public GE_UserInterface {
 public:
  GE_Slider(GE_Container* container, GE_Mode type = GE_MODE_SLIDER);
  GE_Slider(const GE_Slider&) = default;
  GE_Slider& operator=(const GE_Slider&) = default;
  ~GE_Slider() override;

  bool Draw(FWK::IGraphics* graphics) override;
  // The slider's fields keep their defaults in the clone.
  GE_Base* Clone() const override;
  // The value follows the mouse along the track, then the callback.
  void Modify(const GE_Vertex& mouse) override;
  // 0 inside the slider's box, twice the hit threshold elsewhere.
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;

  void SetVal(float value);
  float GetVal() const { return m_value; }
  void SetY(float y) { m_y = y; }
  void SetFilled(bool filled) { m_bFilled = filled; }

 protected:
  // The box in screen pixels: x0, x1, y0, y1.
  void GetBox(float* x0, float* x1, float* y0, float* y1) const;
  bool InBox(const TI_3Vec& screen) const;

  bool m_bFilled;
  float m_value;
  float m_width;
  float m_centerX;
  float m_y;
  int32_t m_height;
};
