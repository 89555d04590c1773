// The eigenvalue solver and the vesselness formula behind the vesselness measures.
#pragma once

// Hessian record: Hxx, Hyy, Hzz, Hxy, Hyz, Hxz.
struct TI_Hessian {
  float xx = 0.0f, yy = 0.0f, zz = 0.0f, xy = 0.0f, yz = 0.0f, xz = 0.0f;
};

// Roots of λ³ + a·λ² + b·λ + c in the order (λa, r, λb); false when no real roots form.
bool TI_SolveCubic(float a, float b, float c, float* roots);
// Vesselness of a Hessian: 0 unless it describes a bright tube.
float TI_VesselnessOfHessian(const TI_Hessian& h);
