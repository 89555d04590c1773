// The GDI screen device: a pipeline's graphic-element and blit stages hand it their work.
// Its "RPL_GE" strategy copies the image into the stage's bitmap and lets the managers
// draw on it; its "RPL_Blt" strategy puts that bitmap on the window's device context.
#pragma once

#include <foundation/GDevice.h>

class CDC;
class RPL_GE;
class RPL_Blt;

class ZRMFC_ScreenDevice : public FWK::GDevice {
 public:
  ZRMFC_ScreenDevice();
  ZRMFC_ScreenDevice(const ZRMFC_ScreenDevice& other);
  ZRMFC_ScreenDevice& operator=(const ZRMFC_ScreenDevice& other);
  ~ZRMFC_ScreenDevice() override;

  // A new device of 8 bits per channel, 3 channels; the caller owns it.
  static FWK::GDevice* create();

  bool IsKindOf(const char* name) const override;  // "ZRMFC_ScreenDevice", then the base's
  const char* GClassName() const override;        // "ZRMFC_ScreenDevice"

  // Where the blit strategy draws; set by each strategy run, not owned.
  CDC* GetOutputDC() const { return m_outputDC; }
  void SetOutputDC(CDC* dc) { m_outputDC = dc; }

 protected:
  // "RPL_Blt", then "RPL_GE".
  void RegisterStrategies() override;

 private:
  CDC* m_outputDC;
};

class ZRMFC_ScreenDevice_RPLGE_Strategy : public FWK::GDeviceStrategy {
 public:
  static FWK::GDeviceStrategy* create();
  // DoWork(1, output index): the image into the stage's bitmap, then each manager over it
  // at a text size that follows the bitmap. Always false.
  bool DoWork(int count, ...) override;
  ZRMFC_ScreenDevice* GetDevice() const;
  RPL_GE* GetStage() const;

  // The text size for a bitmap: a 65th of its smaller side, at least 10, but never more
  // than the stage's maximum in millimetres on a screen of that pixel size.
  static int TextSize(int bitmapWidth, int bitmapHeight, float mmPerPixel);
};

class ZRMFC_ScreenDevice_RPLBlt_Strategy : public FWK::GDeviceStrategy {
 public:
  static FWK::GDeviceStrategy* create();
  // DoWork(0): the graphic-element stage's bitmap onto the pipeline's output context at
  // the stage's offset plus the pipeline's output position. Always false.
  bool DoWork(int count, ...) override;
  ZRMFC_ScreenDevice* GetDevice() const;
  RPL_Blt* GetStage() const;
};
