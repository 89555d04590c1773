// A receiver of a presentation object's elements that decides on every kind in one place:
// each operation of the applier interface refuses a null element (false, nothing kept) and
// hands any other, with its kind, to Receive, which keeps it (a manager of the receiver then
// owns it) and answers true, or deletes it and answers false.
#pragma once

#include <presentation/IPresentationApplyer.h>

class ElementReceiver : public IPresentationApplyer {
 public:
  // One kind per operation of the interface, in the interface's order.
  enum class Kind {
    ArrowText,
    OverlayBitmap,
    BoundingBoxText,
    Circle,
    Ellipse,
    CadMark,
    Polygon,
    CadCluster,
    Spline,
    CadFailure,
    BitmapShutter,
    CircularShutter,
    PolygonalShutter,
    RectangularShutter,
  };

  bool AddArrowText(GE_Base* element) final { return Take(Kind::ArrowText, element); }
  bool AddOverlayBitmap(GE_Base* element) final { return Take(Kind::OverlayBitmap, element); }
  bool AddBoundingBoxText(GE_Base* element) final { return Take(Kind::BoundingBoxText, element); }
  bool AddCircle(GE_Base* element) final { return Take(Kind::Circle, element); }
  bool AddEllipse(GE_Base* element) final { return Take(Kind::Ellipse, element); }
  bool AddCadMark(GE_Base* element) final { return Take(Kind::CadMark, element); }
  bool AddPolygon(GE_Base* element) final { return Take(Kind::Polygon, element); }
  bool AddCadCluster(GE_Base* element) final { return Take(Kind::CadCluster, element); }
  bool AddSpline(GE_Base* element) final { return Take(Kind::Spline, element); }
  bool AddCadFailure(GE_Base* element) final { return Take(Kind::CadFailure, element); }
  bool AddBitmapShutter(GE_Base* element) final { return Take(Kind::BitmapShutter, element); }
  bool AddCircularShutter(GE_Base* element) final { return Take(Kind::CircularShutter, element); }
  bool AddPolygonalShutter(GE_Base* element) final { return Take(Kind::PolygonalShutter, element); }
  bool AddRectangularShutter(GE_Base* element) final { return Take(Kind::RectangularShutter, element); }

 protected:
  // A non-null element of the kind: kept (true) or deleted (false).
  virtual bool Receive(Kind kind, GE_Base* element) = 0;

 private:
  bool Take(Kind kind, GE_Base* element) { return element != nullptr && Receive(kind, element); }
};
