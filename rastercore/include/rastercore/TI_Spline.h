// TI_Spline: the smooth curve through a list of 3D vertices that users draw and edit. A
// chain of cubic Hermite segments whose end tangents point along the Catmull-Rom
// directions with the length of the segment's chord; arc length is tabulated at two
// samples per segment and the global parameter in [0, 1] is mapped through that table.
#pragma once

#include <rastercore/TI_ISpline.h>

class TI_List;

class TI_Spline : public TI_ISpline {
public:
  TI_Spline();
  TI_Spline(const TI_Spline& other);
  ~TI_Spline() override;
  TI_Spline& operator=(const TI_Spline& other);

  TI_ISpline* Clone() override;
  void Reset() override;

  // Appends a vertex; the length tables are rebuilt by Update.
  void AddVertex(const float* xyz);
  void AddVertex(float x, float y, float z);
  void RemoveVertex(int i);
  void Update();
  void Transform(const TI_Mat& m) override;
  using TI_Transformable::Rotate;
  using TI_Transformable::Scale;
  using TI_Transformable::Translate;
  void SetClosed(bool c) { closed = c; }
  void SetNormal(const TI_3Vec& n) { normal = n; }
  int GetNVertices() const { return vertexCount; }
  float* GetVertex(int i) { return vertices + 3 * i; }
  const float* GetVertex(int i) const { return vertices + 3 * i; }
  int GetCurVertex() const { return curVertex; }
  void Debug() const;

  // Point and derivative (with respect to t) of segment i at t; i is clamped.
  TI_3Vec GetValue(int i, float t) const;
  TI_3Vec GetTangent(int i, float t) const;
  // Global parameter u in [0, 1] along the arc length.
  TI_3Vec GetValue(float u) override;
  TI_3Vec GetTangent(float u) override;
  TI_3Vec GetNormal([[maybe_unused]] float u) override { return normal; }
  float GetLength() override { return length; }
  float GetLength(int i) const { return segmentLengths[i]; }
  int GetInterval(float u) const;
  bool IsEmpty() override { return vertexCount < 2; }
  TI_3Vec GetStartPoint() override;
  TI_3Vec GetEndPoint() override;
  int GetNearestVertex(const TI_3Vec* p) const;
  TI_3Vec GetNearestPoint(const TI_3Vec* p, float* u) override;
  TI_3Vec GetNearestPoint(const TI_3Vec* a, TI_3Vec* d, float* u) override;

  // Replaces the vertices by n vertices fitted to the contour (pixel centres, z = 0).
  void Approximate(TI_List* contour, int n);
  // Resets out and fills it with the curve sampled every step along the arc length.
  void CreateList(TI_List* out, float step);

protected:
  int vertexCapacity;
  float* vertices;
  int lengthCapacity;
  float* sampleLengths;
  float* segmentLengths;
  float length;
  int vertexCount;
  int curVertex;
  bool closed;
  TI_3Vec normal;

private:
  void OptimizeApproximation(TI_List* contour);
  float CalcDistance(TI_List* contour);
  const float* Vertex(int j) const;
  void SegmentFrame(int i, TI_3Vec* p1, TI_3Vec* p2, TI_3Vec* t1, TI_3Vec* t2, bool* degenerate) const;
  // Segment k and local parameter of the arc length s; the diagnostics of the lookup
  // go through the diagnostics hook.
  int Lookup(float s, float* t, bool fromValue) const;
  void FreeArrays();
};
