// The window of a volume view: windowing held in Hounsfield units and handed to the
// windowing stages as raw voxel values, automatic windowing on the keypad's multiply key,
// a double click that moves the planes to the clicked point, and the volume-of-interest
// cut drawn with the mouse. Abstract: derived windows build their pipelines and give the
// physical-to-screen matrix of their plane.
#pragma once

#include <viewgrid/Dsp_Window.h>

#include <rastercore/TI_Mat.h>

class GE_Interactive;
class TI_VolData;
class Vol_WndManager;

class Vol_Window : public Dsp_Window {
  DECLARE_DYNAMIC(Vol_Window)

 public:
  // The window decodes its mouse buttons with a volume mouse mode.
  explicit Vol_Window(Dsp_WndManager* manager);
  ~Vol_Window() override;

  // Centre and width in Hounsfield units.
  void SetWindowing(int centre, int width, bool inverted) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

  // The volume of the window's data structure, or null.
  virtual TI_VolData* GetVolData();
  // Physical millimetres to screen pixels of this window's plane.
  virtual TI_Mat GetPhys2Screen() = 0;
  // Turns the finished shape into a one-slice mask and sends the cut (1, 7) up.
  virtual void ApplyVOI(GE_Interactive* element);
  // Sends (0, 9) up: every window returns to its default mouse mode.
  virtual void ResetMode();

  Vol_WndManager* GetVolWndManager() const;

  // Callbacks of the volume graphic-element manager (user data: the window).
  static void ApplyVOICallback(void* window, GE_Interactive* element);
  static void ResetModeCallback(void* window, GE_Interactive* element);
};
