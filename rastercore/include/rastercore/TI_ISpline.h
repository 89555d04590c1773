// TI_ISpline: the abstract 3D curve of the system, parameterised on [0, 1] by arc
// length, with values, tangents, normals, end points, length and nearest-point search.
// A curve is moved by matrices (TI_Transformable) and stamps its changes (TI_ID).
#pragma once

#include <rastercore/TI_ID.h>
#include <rastercore/TI_Transformable.h>
#include <rastercore/TI_Vec.h>

class TI_ISpline : public TI_Transformable, public TI_ID {
public:
  TI_ISpline() : TI_ID(0u) {}
  TI_ISpline(const TI_ISpline& other) : TI_Transformable(other), TI_ID(other) {}
  TI_ISpline& operator=(const TI_ISpline& other) {
    TI_ID::operator=(other);
    return *this;
  }

  void Transform(const TI_Mat& m) override = 0;
  virtual ~TI_ISpline() {}

  virtual TI_ISpline* Clone() = 0;
  virtual bool IsEmpty() = 0;
  virtual float GetLength() = 0;
  virtual TI_3Vec GetStartPoint() = 0;
  virtual TI_3Vec GetEndPoint() = 0;
  virtual TI_3Vec GetValue(float t) = 0;
  virtual TI_3Vec GetTangent(float t) = 0;
  virtual TI_3Vec GetNormal(float t) = 0;
  // The curve point nearest to the line through p with direction dir.
  virtual TI_3Vec GetNearestPoint(const TI_3Vec* p, TI_3Vec* dir, float* t) = 0;
  // The curve point nearest to p.
  virtual TI_3Vec GetNearestPoint(const TI_3Vec* p, float* t) = 0;
  virtual void Reset() = 0;

protected:
  // Scans the 1001 samples u = i / 1000 of the curve and returns the index of the first
  // with the strictly smallest distance (starting from 9e9); point receives its value.
  template <class Distance>
  int NearestSample(Distance distance, TI_3Vec* point) {
    float best = 9e9f;
    int bestIndex = 0;
    for (int i = 0; i <= 1000; ++i) {
      const TI_3Vec v = GetValue(static_cast<float>(i) * 0.001f);
      const float d = distance(v);
      if (d < best) {
        best = d;
        bestIndex = i;
        *point = v;
      }
    }
    return bestIndex;
  }
};
