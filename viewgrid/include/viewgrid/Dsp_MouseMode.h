// Tracks the mouse buttons held over an image window and names the interaction a drag
// performs. The name is fixed (latched) only once the mouse has moved far enough from
// the press, so that a click never becomes a drag and a second button pressed shortly
// after the first still counts.
#pragma once

#include <mfc/CPoint.h>

#include <string>

class Dsp_MouseMode {
 public:
  // Button bits, as ButtonDown and ButtonUp take them.
  enum { kLeft = 1, kMiddle = 2, kRight = 4 };
  // Key flags of the mouse messages.
  enum : UINT { kShiftFlag = 0x0004, kControlFlag = 0x0008 };

  Dsp_MouseMode();
  Dsp_MouseMode(const Dsp_MouseMode&) = default;
  Dsp_MouseMode& operator=(const Dsp_MouseMode&) = default;
  virtual ~Dsp_MouseMode();

  // Refused while latched; else the button joins those held.
  virtual bool ButtonDown(int button, CPoint point, UINT flags);
  virtual bool ButtonUp(int button, CPoint point);
  // False while the move is swallowed (the drag has not started); modeChanged is set
  // when the drag latched into a mode that belongs to the view.
  virtual bool MouseMove(CPoint point, bool* modeChanged, UINT flags);
  virtual std::string GetMode();
  virtual bool GetControlButton() const;
  virtual bool GetShiftButton() const;
  // True for "null" and "user": the graphic elements may react to the mouse.
  virtual bool IsModeCompatibleWithGE() const;
  virtual void MouseLeave();

  bool operator==(const std::string& mode) const { return m_mode == mode; }
  bool operator!=(const std::string& mode) const { return m_mode != mode; }

  int GetButtons() const { return m_buttons; }
  bool IsLatched() const { return m_latched; }

 protected:
  // The interaction name of the buttons held.
  virtual std::string CalcMode() const;

  CPoint m_downPoint;
  std::string m_mode;
  int m_buttons;
  bool m_latched;
  bool m_shift;
  bool m_control;
};
