// TI_List: the 2D contour of the raster core. A growable list of 16-bit integers, read
// as (x, y) pixel pairs unless an operation takes another tuple size, that grows at
// both ends without moving its contents, plus an optional smoothed float copy used for
// drawing.
#pragma once

#include <climits>

#include <rastercore/TI_Vec.h>

class TI_BitVol;
class TI_Spline;

class TI_List {
public:
  TI_List();
  TI_List(const TI_List& other);
  TI_List& operator=(const TI_List& other);
  virtual ~TI_List();

  // A new heap copy, owned by the caller.
  TI_List* Clone() const;

  // ---- container -------------------------------------------------------------
  short* GetFirst() { return buffer + start; }
  short* GetLast() { return buffer + end; }
  const short* GetFirst() const { return buffer + start; }
  const short* GetLast() const { return buffer + end; }
  int GetLen() const { return end - start; }
  float* GetFVec() { return floats; }
  const float* GetFVec() const { return floats; }
  int GetFLen() const { return floatCount; }

  void StartAdd(short v);
  void EndAdd(short v);
  void StartRemove(int n) { start += n; }
  void EndRemove(int n) { end -= n; }
  // Positions and counts in shorts, positions relative to the first used short.
  void Remove(int pos, int n);
  void InsertSpace(int pos, int n);
  void EndConcat(const TI_List* other);
  void StartConcat(const TI_List* other);
  void Reset();
  // Mode 2 reverses the order of the (x, y) pairs; other modes are refused.
  void Invert(int mode);
  void Debug(int n) const;

  // ---- measures --------------------------------------------------------------
  void GetBounds(int offset, int stride, int* min, int* max) const;
  int FindNearestVertex(int n, const short* tuple, int* offset) const;
  // Counts how many of the landmark tuples occur in order within the first scanLength
  // shorts; landmarkCount bounds the landmark array when the caller knows its size.
  int GetLMIndex(int n, int scanLength, const short* landmarks, int landmarkCount = INT_MAX) const;
  float CalcEnclosedArea() const;
  float GetCumLen(int a, int b) const;
  float GetCumLen() const;

  // ---- intersections ---------------------------------------------------------
  int Intersect(const TI_List* other) const;
  float Intersect(const float* P, const float* D) const;
  int DenseIntersect(const float* P, const float* D) const;

  // ---- rasterisation and smoothing ---------------------------------------------
  void CreateSegments(const TI_List* polyline);
  void DrawOnBV(TI_BitVol* volume, int ox, int oy, int closed) const;
  void GetBVSegments(TI_BitVol* volume);
  void FixContour(const TI_List* other);
  TI_2Vec CenterOfMass() const;
  void Smoothen(int a);
  void Smoothen(int n, int a);
  void Convert(TI_Spline* spline, int mode);

  // ---- vessel analysis -------------------------------------------------------
  bool IsoDistance(int d, TI_List* side1, TI_List* side2) const;
  bool SideContours(int width, int i0, int i1, TI_List* side1, TI_List* side2) const;
  // depth 8: 8-bit samples, otherwise 16-bit. imageHeight, when known, keeps the
  // background samples inside the image rows.
  int Centerline2D(const TI_List* wall1, const TI_List* wall2, const void* image, int lineWidth,
                   int depth, TI_List* profile, int imageHeight = -1);
  void GetXSection(int i, const TI_List* wall1, const TI_List* wall2, float* end1, float* end2) const;
  void AnalyzeThickness(int* left, int* right, int* minIndex, int* maxIndex) const;

  // Number of (x, y) vertices.
  int VertexCount() const { return (end - start) / 2; }
  short X(int i) const { return buffer[start + 2 * i]; }
  short Y(int i) const { return buffer[start + 2 * i + 1]; }

  short* buffer;
  float* floats;
  int floatCount;
  int start;
  int end;
  int capacity;

protected:
  // Moves the used range into a new buffer of newCapacity shorts, starting at
  // (newCapacity - old capacity) / 2.
  void Realloc(int newCapacity);

private:
  void Grow(int newCapacity, int newStart);
  void FreeFloats();
  void CopyFrom(const TI_List& other);
  void AppendChain(int x0, int y0, int x1, int y1);
  void PrependChain(int x0, int y0, int x1, int y1);
};
