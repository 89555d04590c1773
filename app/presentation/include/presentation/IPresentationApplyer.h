// The receiver of a presentation object's content: a presentation state or a CAD report
// creates each graphic element and hands it to the operation of its kind; the receiver
// decides whether it keeps it (then a manager of its own owns it) and answers true, or
// refuses it and answers false. A null element is always refused.
#pragma once

class GE_Base;

class IPresentationApplyer {
 public:
  virtual ~IPresentationApplyer() = default;

  virtual bool AddArrowText(GE_Base* element) = 0;
  virtual bool AddOverlayBitmap(GE_Base* element) = 0;
  virtual bool AddBoundingBoxText(GE_Base* element) = 0;
  virtual bool AddCircle(GE_Base* element) = 0;
  virtual bool AddEllipse(GE_Base* element) = 0;       // CAD: elliptic mass
  virtual bool AddCadMark(GE_Base* element) = 0;       // CAD: microcalcification
  virtual bool AddPolygon(GE_Base* element) = 0;       // CAD: polygonal mass or cluster outline
  virtual bool AddCadCluster(GE_Base* element) = 0;    // CAD: rectangle around microcalcifications
  virtual bool AddSpline(GE_Base* element) = 0;
  virtual bool AddCadFailure(GE_Base* element) = 0;    // CAD failure or message element
  virtual bool AddBitmapShutter(GE_Base* element) = 0;
  virtual bool AddCircularShutter(GE_Base* element) = 0;
  virtual bool AddPolygonalShutter(GE_Base* element) = 0;
  virtual bool AddRectangularShutter(GE_Base* element) = 0;
};
