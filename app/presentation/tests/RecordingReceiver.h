// A receiver for the appliers' tests: keeps every element it is given, with the name of the
// operation that received it ("ArrowText", "Circle", ...).
#pragma once

#include <presentation/ElementReceiver.h>

#include <shapekit/GE_Base.h>

#include <memory>
#include <string>
#include <vector>

namespace prestest {

class RecordingReceiver : public ElementReceiver {
 public:
  std::vector<std::string> ops;
  std::vector<std::unique_ptr<GE_Base>> kept;

  std::vector<std::string> Ops() const { return ops; }
  template <class T>
  T* Get(size_t i) {
    return dynamic_cast<T*>(kept.at(i).get());
  }

 protected:
  bool Receive(Kind kind, GE_Base* element) override {
    static const char* const kNames[] = {
        "ArrowText", "OverlayBitmap", "BoundingBoxText", "Circle",          "Ellipse",          "CadMark",
        "Polygon",   "CadCluster",    "Spline",          "CadFailure",      "BitmapShutter",    "CircularShutter",
        "PolygonalShutter", "RectangularShutter"};
    ops.push_back(kNames[static_cast<int>(kind)]);
    kept.emplace_back(element);
    return true;
  }
};

}  // namespace prestest
