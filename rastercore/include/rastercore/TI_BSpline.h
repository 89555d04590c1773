// TI_BSpline: clamped uniform cubic B-spline (knots 0,0,0,0,1,..,nSeg,nSeg,nSeg,nSeg)
// fitted by least squares to a sampled path. It passes through its first and last
// control points; the curve parameter t in [0, 1] runs with arc length through a
// 1001-entry table, so evaluation needs no integration.
#pragma once

#include <deque>

#include <rastercore/TI_ISpline.h>

class TI_BSpline : public TI_ISpline {
public:
  TI_BSpline();
  // Takes n control points (x, y, z each) as they are.
  TI_BSpline(const float* pts, int n);
  // Fits nCtrl control points to the points of the queue, skipping points within 0.1 mm
  // of the point before them; the queue is not changed.
  TI_BSpline(std::deque<TI_3Vec>& pts, int nCtrl);
  TI_BSpline(const TI_BSpline& other);
  ~TI_BSpline() override;

  virtual TI_BSpline& operator=(TI_BSpline& other);

  TI_ISpline* Clone() override;
  bool IsEmpty() override { return arcTable == nullptr; }
  bool IsNull() const { return ctrl == nullptr; }
  float GetLength() override { return length; }
  TI_3Vec GetStartPoint() override;
  TI_3Vec GetEndPoint() override;
  TI_3Vec GetValue(float t) override;
  TI_3Vec GetTangent(float t) override;
  TI_3Vec GetNormal(float t) override;
  TI_3Vec GetNearestPoint(const TI_3Vec* p, TI_3Vec* dir, float* t) override;
  TI_3Vec GetNearestPoint(const TI_3Vec* p, float* t) override;
  void Reset() override;
  void Transform(const TI_Mat& m) override;
  using TI_Transformable::Rotate;
  using TI_Transformable::Scale;
  using TI_Transformable::Translate;

  // Least-squares fit of nCtrl control points to nPts points (x, y, z each). The end
  // control points are the first and last input points. The input is not changed. A
  // fit whose normal matrix is not positive definite leaves the curve empty.
  void Approximate(const float* pts, int nPts, int nCtrl);

  // Local frame: normalised tangent, normalised normal, and their cross product.
  TI_3Vec GetE0(float t);
  TI_3Vec GetE1(float t);
  TI_3Vec GetE2(float t);

  // Rotation of the normal about the tangent, wrapped once into [0, 2π].
  void SetAngle(float a);
  void ChangeAngle(float d);
  float GetAngle() const { return angle; }

  void Print() const;
  // Rebuilds the arc-length table with count steps from 4 × count samples.
  void Reparameterize(int count);
  // out[j] = normalised arc length at spline parameter nSeg·j/count, j < count.
  void ComputeArcLengths(int count, float* out);
  // out[s] = arc length from the start to the beginning of segment s, s = 0..nSeg.
  void ComputeIntervalArcLengths(float* out);
  // Segment and local parameter of curve parameter t.
  void GetInherentParams(float t, int& s, float& u) const;

  // Basis tables of segment s (four cubic, quadratic or linear polynomials, highest
  // power first); null for a segment outside the curve.
  const float* GetBlendingFunction(int s) const;
  const float* GetBlendingFunction_D(int s) const;
  const float* GetBlendingFunction_D2(int s) const;

  int GetNCtrl() const { return nCtrl; }
  const float* GetCtrl() const { return ctrl; }

  static const float s_N_0[16], s_N_1[16], s_N_i[16], s_N_n_2[16], s_N_n_1[16];
  static const float s_dN_0[12], s_dN_1[12], s_dN_i[12], s_dN_n_2[12], s_dN_n_1[12];
  static const float s_d2N_0[8], s_d2N_1[8], s_d2N_i[8], s_d2N_n_2[8], s_d2N_n_1[8];
  static const float s_x[5], s_w[5];

protected:
  int nCtrl;
  int nSeg;
  float* ctrl;
  float* arcTable;
  int tableSize;
  float length;
  float angle;

private:
  int TableIndex(int s) const;
  TI_3Vec Derivative(int s, float u) const;
  float Integral(int s, float u) const;
  void BuildArcTable(int samples, int steps);
  void ResetArrays();
  // Deep copies of the other curve's arrays (its table only with control points when
  // tableNeedsCtrl), into arrays this curve no longer holds.
  void CopyArrays(const TI_BSpline& other, bool tableNeedsCtrl);
};
