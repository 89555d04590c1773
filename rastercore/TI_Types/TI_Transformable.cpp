/*
 * Translation, rotation and scaling requests all become a matrix passed to Transform, so whatever
 * Transform updates is all that these calls change.
 */
#include <rastercore/TI_Transformable.h>

#include <rastercore/TI_Mat.h>

void TI_Transformable::Translate(float* d) { Translate(d[0], d[1], d[2]); }

void TI_Transformable::Translate(float dx, float dy, float dz) {
  TI_Mat m;
  m.AddTranslation(dx, dy, dz);
  Transform(m);
}

void TI_Transformable::Rotate(float angle, int axis) { Transform(TI_RotMat(angle, axis)); }

void TI_Transformable::Scale(float sx, float sy, float sz) { Transform(TI_Mat(sx, sy, sz)); }

void TI_Transformable::Scale(float s) { Transform(TI_Mat(s, s, s)); }
