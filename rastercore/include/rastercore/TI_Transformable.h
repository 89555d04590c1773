// Abstract base of every object that lives in physical space and is moved by a matrix:
// translations, rotations and scalings become one matrix handed to Transform. They act
// about the coordinate origin, not about the object's centre.
#pragma once

class TI_Mat;

class TI_Transformable {
public:
  TI_Transformable() {}
  TI_Transformable(const TI_Transformable&) {}
  TI_Transformable& operator=(const TI_Transformable&) { return *this; }
  // Not virtual: transformable objects are deleted through their own classes.
  ~TI_Transformable() {}

  virtual void Transform(const TI_Mat& m) = 0;
  virtual void Translate(float* d);
  virtual void Translate(float dx, float dy, float dz);
  virtual void Rotate(float angle, int axis);
  virtual void Scale(float sx, float sy, float sz);
  virtual void Scale(float s);
};
