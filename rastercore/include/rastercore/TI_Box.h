// Oriented boxes in physical millimetres. A TI_PhysBox is given by its origin corner P0
// and the three corners P1, P2, P3 adjacent to it; side k is P(k+1) - P0. Vertex v is
// P0 plus side k for every bit k of v; face f lies across axis f/2 (even: through P0).
// A TI_Box divides a physical box into nx × ny × nz voxels; voxel i covers the index
// interval [i, i + 1) along its axis.
#pragma once

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Transformable.h>
#include <rastercore/TI_Vec.h>

class TI_PhysBox : public TI_Transformable {
public:
  // The unit cube.
  TI_PhysBox();
  TI_PhysBox(float sx, float sy, float sz);
  explicit TI_PhysBox(const float pts[4][3]);
  TI_PhysBox(const TI_PhysBox& b);
  TI_PhysBox& operator=(const TI_PhysBox& b);
  ~TI_PhysBox() {}

  void Transform(const TI_Mat& m) override;
  using TI_Transformable::Translate;
  using TI_Transformable::Scale;
  virtual void Debug();
  virtual void TransposeXY();

  TI_3Vec* GetVecs() { return m_vecs; }
  const TI_3Vec* GetVecs() const { return m_vecs; }
  TI_3Vec GetVec(int k) const;
  TI_3Vec GetSideVec(int k) const;
  float GetSize(int k) const;
  float GetMaxSideLength() const;
  float GetVolume() const;
  TI_3Vec GetVertex(int v) const;
  TI_3Vec GetCenter() const;
  void GetEdge(int e, TI_3Vec out[2]) const;
  // The four vertices of face f and, fifth, its plane (normal into the box).
  void GetFace(int f, TI_3Vec out[5]) const;
  // Length of the longest space diagonal (a full diagonal, not half of it).
  float GetBoundingSphereRadius() const;
  float GetBoundedSphereRadius() const;
  TI_Mat GetFromNormTrans() const;
  TI_Mat GetToNormTrans() const;
  TI_Mat Get2DToNormTrans() const;

  bool IsInBox(TI_3Vec* p) const;
  bool ReturnToBox(TI_3Vec* p) const;
  bool ReturnToBoxOnLine(TI_3Vec* p, TI_3Vec* d) const;
  bool ReturnToBoxOnPlane(TI_3Vec* p, TI_3Vec* n) const;
  TI_3Vec NearestPointToLine(TI_3Vec* p, TI_3Vec* d) const;
  bool LineIntersect(TI_3Vec p, TI_3Vec d, float* tIn, float* tOut) const;
  // Polygon in which a plane cuts the box, in order around it, followed by the centre,
  // minimum and maximum of its bounds: out must hold n + 3 points (17 suffice).
  int PlaneIntersect(float* plane, TI_3Vec* out) const;
  bool CalcBoundedEdge(int nExtra, TI_3Vec* extra, int faceA, int faceB, bool all, TI_3Vec* out) const;
  // One patient-direction letter per face (six characters, no terminating zero).
  void GetFaceOrientations(char* letters) const;
  TI_PhysBox OrthoBoundingBox() const;
  void Centralize();

protected:
  TI_3Vec m_vecs[4];
};

class TI_Box : public TI_PhysBox {
public:
  // The unit cube with one voxel.
  TI_Box();
  TI_Box(int nx, int ny, int nz);
  TI_Box(TI_PhysBox& box, int nx, int ny, int nz);
  TI_Box(const TI_Box& b);
  TI_Box& operator=(const TI_Box& b);
  ~TI_Box() {}

  void Debug() override;
  void TransposeXY() override;

  int* GetDims() { return m_dims; }
  const int* GetDims() const { return m_dims; }
  int GetX() const { return m_dims[0]; }
  int GetY() const { return m_dims[1]; }
  int GetZ() const { return m_dims[2]; }
  void SetX(int n) { m_dims[0] = n; }
  void SetY(int n) { m_dims[1] = n; }
  void SetZ(int n) { m_dims[2] = n; }
  int GetSliceSize() const { return m_dims[0] * m_dims[1]; }
  int GetNVoxels() const { return m_dims[0] * m_dims[1] * m_dims[2]; }
  float GetMMPP(int k) const;
  float GetGreatestMMPP() const;
  float GetSmallestMMPP() const;
  TI_Mat GetIntToPhysTrans() const;
  TI_Mat GetPhysToIntTrans() const;
  TI_Mat Get2DPhysToIntTrans() const;
  TI_PhysBox GetPartialPhysBox(float mx, float my, float mz) const;
  bool MoveToBox(int* pos, int* margin) const;
  bool operator==(const TI_Box& b) const;
  void OrthoRealign(TI_PhysBox* box, float step);
  bool CalcBoundingPictBox(TI_Mat m, TI_Box* out);

protected:
  int32_t m_dims[3];
};
