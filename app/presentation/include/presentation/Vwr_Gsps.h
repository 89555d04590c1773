// The viewer's presentation state: imagebank's state completed with the operation that
// turns its overlays, shutters, texts and graphics into graphic elements and hands each
// one to an IPresentationApplyer (the presentation that shows the state).
#pragma once

#include <presentation/IPresentationApplyer.h>

#include <imagebank/CGsps.h>

#include <cstdint>
#include <vector>

class CDICOMImage;
class GE_Base;
class TI_3Vec;
class TI_BitVol;

// Builds the elements and passes them to the target; elements built while no target is
// set are destroyed at once.
class CGspsPresentationApplyer {
 public:
  CGspsPresentationApplyer() = default;
  CGspsPresentationApplyer(const CGspsPresentationApplyer&) = delete;
  CGspsPresentationApplyer& operator=(const CGspsPresentationApplyer&) = delete;
  virtual ~CGspsPresentationApplyer();

  void SetTarget(IPresentationApplyer* target) { m_pTarget = target; }
  IPresentationApplyer* GetTarget() const { return m_pTarget; }

  // Each answers what the target answered (false without a target).
  bool AddArrowText(GE_Base* element);
  bool AddOverlayBitmap(GE_Base* element);
  bool AddBoundingBoxText(GE_Base* element);
  bool AddCircle(GE_Base* element);
  bool AddEllipse(GE_Base* element);
  bool AddPolygon(GE_Base* element);
  bool AddSpline(GE_Base* element);
  bool AddBitmapShutter(GE_Base* element);
  bool AddCircularShutter(GE_Base* element);
  bool AddPolygonalShutter(GE_Base* element);
  bool AddRectangularShutter(GE_Base* element);

 private:
  bool Hand(GE_Base* element, bool (IPresentationApplyer::*operation)(GE_Base*));

  IPresentationApplyer* m_pTarget = nullptr;
};

class Vwr_Gsps : public CGsps {
 public:
  Vwr_Gsps();
  ~Vwr_Gsps() override;

  // Sets the target, then hands over the overlay bitmap, the shutters (circular,
  // rectangular, polygonal, bitmap), the text objects and the graphic objects; true.
  bool Apply(IPresentationApplyer* target, CDICOMImage* image);
  // imagebank's apply operation: the same on the target last set, for that frame
  // (0-based) of the image.
  bool Apply(int frame, CDICOMImage* image) override;

  // White without a recommended display value; else the grey of the recommended grey
  // value, replaced by the recommended RGB value (high bytes) when there is one.
  unsigned int GetLayerColor(size_t layer);

  int GetNew() const { return m_nNew; }
  void SetNew(int mark) { m_nNew = mark; }

  // The grey colour (0x00BBGGRR) of a 16-bit DICOM value.
  static unsigned int GreyOf(unsigned int value) { return (value >> 8) * 65793u; }

 protected:
  void AddOverlayBitmap(CDICOMImage* image);
  void AddShutters();
  void AddTextObjects(CDICOMImage* image);
  void AddGraphicObjects();

 private:
  CGspsPresentationApplyer m_applyer;
  int32_t m_nNew = 0;
};
