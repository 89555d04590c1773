/*
 * Pairs a value with a counter that goes up when the value changes, so that whoever remembers an
 * older id can tell that the value has moved on.
 */
#include <rastercore/TI_ID.h>

#include <cfloat>
#include <cmath>

unsigned int TI_ID::GetID() { return m_id; }

void TI_ID::SetID(unsigned int id) { m_id = id; }

void TI_ID::Invalidate() { ++m_id; }

void TI_ID::SetID(TI_ID* other) { SetID(other->GetID()); }

TI_IDInt& TI_IDInt::operator=(const TI_IDInt& b) {
  TI_ID::operator=(b);
  m_value = b.m_value;
  return *this;
}

TI_IDInt& TI_IDInt::operator=(int v) {
  if (v != m_value) Invalidate();
  m_value = v;
  return *this;
}

TI_IDFloat::TI_IDFloat() : m_value(0.0f), m_precision(FLT_EPSILON) {}

TI_IDFloat& TI_IDFloat::operator=(const TI_IDFloat& b) {
  TI_ID::operator=(b);
  m_value = b.m_value;
  m_precision = b.m_precision;
  return *this;
}

TI_IDFloat& TI_IDFloat::operator=(float v) {
  if (std::fabs(v - m_value) > m_precision) Invalidate();
  m_value = v;
  return *this;
}

// Counts on from this object's own id, even when b holds the same vector; the id of b is not taken
// over.
TI_IDVec& TI_IDVec::operator=(const TI_IDVec& b) {
  TI_3Vec::operator=(b);
  Invalidate();
  return *this;
}

TI_IDVec& TI_IDVec::operator=(const TI_3Vec& b) {
  TI_3Vec::operator=(b);
  Invalidate();
  return *this;
}
