// A point of an element with the coordinate space it is expressed in.
#pragma once

#include <shapekit/GE_Types.h>

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Vec.h>

#include <cstdint>

class GE_Vertex : public TI_3Vec {
 public:
  // The mode stays undefined until SetCoordsMode or an assignment from another GE_Vertex sets it;
  // assigning a plain TI_3Vec does not.
  GE_Vertex() : TI_3Vec(), m_bVisible(true), m_tag1(0), m_tag2(0), m_mode(GE_COORDS_UNDEFINED) {}
  explicit GE_Vertex(GE_CoordsMode mode) : TI_3Vec(), m_bVisible(true), m_tag1(0), m_tag2(0), m_mode(mode) {}
  GE_Vertex(const TI_3Vec& p, GE_CoordsMode mode) : TI_3Vec(p), m_bVisible(true), m_tag1(0), m_tag2(0), m_mode(mode) {}
  GE_Vertex(const GE_Vertex&) = default;
  GE_Vertex& operator=(const GE_Vertex&) = default;
  // The position only.
  GE_Vertex& operator=(const TI_3Vec& p) {
    TI_3Vec::operator=(p);
    return *this;
  }
  virtual ~GE_Vertex() = default;

  // New vertices with this vertex's flags, tags and mode and the new position.
  GE_Vertex operator-() const { return With(TI_3Vec::operator-()); }
  GE_Vertex operator-(const TI_3Vec& p) const { return With(::operator-(*this, p)); }
  GE_Vertex operator+(const TI_3Vec& p) const { return With(TI_3Vec::operator+(p)); }
  GE_Vertex operator*(const TI_Mat& m) const { return With(::operator*(static_cast<const TI_3Vec&>(*this), m)); }
  GE_Vertex operator*(float s) const { return With(::operator*(static_cast<const TI_3Vec&>(*this), s)); }

  // Assigning through this reference changes the coordinates alone; the flag, tags and mode stay.
  // GE_Angle::Modify turns its screen vertices this way.
  TI_3Vec& Position() { return *this; }
  const TI_3Vec& Position() const { return *this; }
  bool IsVisible() const { return m_bVisible; }
  void SetVisible(bool visible) { m_bVisible = visible; }
  int GetTag1() const { return m_tag1; }
  void SetTags(int tag1, int tag2) {
    m_tag1 = tag1;
    m_tag2 = tag2;
  }
  GE_CoordsMode GetCoordsMode() const { return m_mode; }
  // Relabels the vertex without converting its coordinates, so the numbers must already belong to
  // the new space.
  void SetCoordsMode(GE_CoordsMode mode) { m_mode = mode; }

 private:
  // Copies the whole vertex, then overwrites just the TI_3Vec part. Vertex (3, 4) with tag 7 in
  // image mode minus (1, 1) becomes (2, 3), still with tag 7 in image mode.
  GE_Vertex With(const TI_3Vec& p) const {
    GE_Vertex v(*this);
    v.TI_3Vec::operator=(p);
    return v;
  }

  bool m_bVisible;
  int32_t m_tag1;
  int32_t m_tag2;
  GE_CoordsMode m_mode;
};
