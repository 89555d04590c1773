// What the viewer's display classes read of the objects around them that live in other
// parts of the program: the application's display mode and current working mode, and
// whether the cell that shows an image draws its side controls. The application object
// and the viewer image implement these; until one is installed the answers are 0 / false.
#pragma once

class IViewerApplication {
 public:
  virtual ~IViewerApplication() = default;
  // The display mode of the program (3: medical monitors with 10-bit grey levels).
  virtual int GetDisplayMode() const = 0;
  // The working mode (interaction code) the user is in, such as the gonometry steps 44 to 51.
  virtual int GetWorkingMode() const = 0;
  // The interaction a held mouse button keeps under way (0 when none): the cardiac tools
  // of the image windows act by it.
  virtual int GetInteractionUnderWay() const { return 0; }
  // The mammography synchronisation preference: 0 off, 1 all images, 2 images of the same view.
  virtual int GetMammoSyncMode() const = 0;
  // Bits per pixel of the image windows' output: 8 in display mode 0, 10 in mode 3 (10-bit
  // grey levels), 24 otherwise.
  virtual int GetDisplayBitDepth() const {
    const int mode = GetDisplayMode();
    return mode == 0 ? 8 : mode == 3 ? 10 : 24;
  }

  // The process-wide application; null removes it. Not owned. User-interface thread only.
  static void SetCurrent(IViewerApplication* application);
  // The current application's answers, 0 without one.
  static int CurrentDisplayMode();
  static int CurrentWorkingMode();
  static int CurrentInteractionUnderWay();
  static int CurrentMammoSyncMode();
  // The current application's output depth; 8 without one (display mode 0).
  static int CurrentDisplayBitDepth();
};

// The part of a viewer image that its corner texts ask about.
class IViewerImageCell {
 public:
  virtual ~IViewerImageCell() = default;
  // True while the layout cell showing the image draws its side controls.
  virtual bool ShowsSideControls() const = 0;
};
