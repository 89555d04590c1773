// Change stamps: an object counts its own changes so that a consumer that remembers the
// stamp it built a cached result with can tell when to rebuild. Stamped values advance
// their stamp when a new value is assigned.
#pragma once

#include <cstdint>

#include <rastercore/TI_Vec.h>

class TI_ID {
public:
  TI_ID() : m_id(0) {}
  explicit TI_ID(unsigned int id) : m_id(id) {}
  TI_ID(const TI_ID& b) : m_id(b.m_id) {}
  TI_ID& operator=(const TI_ID& b) {
    m_id = b.m_id;
    return *this;
  }
  // Not virtual: stamped objects are never deleted through a TI_ID pointer.
  ~TI_ID() {}

  virtual unsigned int GetID();
  virtual void SetID(unsigned int id);
  virtual void Invalidate();

  // Takes the other object's stamp through both objects' virtual operations.
  void SetID(TI_ID* other);
  void ResetID() { m_id = 0; }

protected:
  uint32_t m_id;
};

class TI_IDInt : public TI_ID {
public:
  TI_IDInt() : m_value(0) {}
  TI_IDInt(const TI_IDInt& b) : TI_ID(b), m_value(b.m_value) {}
  ~TI_IDInt() {}
  TI_IDInt& operator=(const TI_IDInt& b);
  TI_IDInt& operator=(int v);
  operator int() const { return m_value; }

protected:
  int32_t m_value;
};

class TI_IDFloat : public TI_ID {
public:
  TI_IDFloat();
  TI_IDFloat(const TI_IDFloat& b) : TI_ID(b), m_value(b.m_value), m_precision(b.m_precision) {}
  ~TI_IDFloat() {}
  TI_IDFloat& operator=(const TI_IDFloat& b);
  // A move larger than the precision advances the stamp; the value is stored always.
  TI_IDFloat& operator=(float v);
  operator float() const { return m_value; }
  void SetPrecision(float p) { m_precision = p; }

protected:
  float m_value;
  float m_precision;
};

class TI_IDVec : public TI_ID, public TI_3Vec {
public:
  TI_IDVec() {}
  explicit TI_IDVec(const float* v) : TI_3Vec(v) {}
  TI_IDVec(float ax, float ay, float az, float aw) : TI_3Vec(ax, ay, az, aw) {}
  TI_IDVec(const TI_IDVec& b) : TI_ID(b), TI_3Vec(b) {}
  ~TI_IDVec() {}
  // Both assignments copy the vector and always advance this object's own stamp.
  TI_IDVec& operator=(const TI_IDVec& b);
  TI_IDVec& operator=(const TI_3Vec& b);
  TI_3Vec Vec() const { return TI_3Vec(x, y, z, w); }
};
