/*
 * Builds the slice thickness rules of an export protocol on top of Vol_ExportProtocol, for a
 * parallel stack and for a radial fan. The common class keeps a thickness beside the inherited
 * geometry and takes part in the base's copy, invalidate and ID calls. A parallel stack can be
 * contiguous; thickness and spacing are then one value, and the setters that change the spacing
 * bring the thickness along. The radial kind works in angles and turns a new extremity until it
 * lies within half a turn of the other.
 */
#include <reslicer/MPR_ExportProtocol.h>

#include <reslicer/MPR_Params.h>

#include <cmath>

// ---- MPR protocol ---------------------------------------------------------------------

MPR_ExportProtocol::MPR_ExportProtocol() {
  m_sliceThickness = 0.1f;
  SetProjectionMode(MPR_Algorithm_MIP);
}

MPR_ExportProtocol::MPR_ExportProtocol(const MPR_ExportProtocol& other) = default;

MPR_ExportProtocol& MPR_ExportProtocol::operator=(const MPR_ExportProtocol& other) {
  if (this == &other) return *this;
  Vol_ExportProtocol::operator=(other);
  m_sliceThickness = other.m_sliceThickness;
  return *this;
}

MPR_ExportProtocol::~MPR_ExportProtocol() = default;

// Answers true for this name and for those the base accepts, so a derived protocol passes too;
// Copy relies on that before its static_cast.
bool MPR_ExportProtocol::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_ExportProtocol") || Vol_ExportProtocol::IsKindOf(name);
}

const char* MPR_ExportProtocol::GClassName() const { return "MPR_ExportProtocol"; }

// The thickness goes through the target's own setter, so a parallel target applies its contiguous
// rule. A target that is not an MPR protocol gets the base part only.
void MPR_ExportProtocol::Copy(Vol_ExportProtocolDesc* target) {
  if (!target) return;
  if (target->IsKindOf("MPR_ExportProtocol")) static_cast<MPR_ExportProtocol*>(target)->SetSliceThickness(GetSliceThickness());
  Vol_ExportProtocol::Copy(target);
}

void MPR_ExportProtocol::Invalidate(int bits) {
  if (bits & kThicknessStamp) m_sliceThickness.Invalidate();
  Vol_ExportProtocol::Invalidate(bits);
}

// The thickness stamp counts only when bits asks for it, added to the sum of the base.
unsigned int MPR_ExportProtocol::GetID(int bits) {
  unsigned int id = Vol_ExportProtocol::GetID(bits);
  if (bits & kThicknessStamp) id += m_sliceThickness.GetID();
  return id;
}

void MPR_ExportProtocol::SetSliceThickness(float t) { m_sliceThickness = t; }

float MPR_ExportProtocol::GetSliceThickness() { return m_sliceThickness; }

// ---- parallel stack -------------------------------------------------------------------

MPR_ExportParallelProtocol::MPR_ExportParallelProtocol() {
  SetMesureBetweenSliceRange(1.0f, 30.0f);
  SetMesureBetweenExtremValueRange(1.0f, 500.0f);
  SetNbImageRange(2, 1000);
}

MPR_ExportParallelProtocol::MPR_ExportParallelProtocol(const MPR_ExportParallelProtocol& other) = default;

// Assignment goes through Copy so that the contiguous flag and the stored thickness follow a
// single path. Copy is not const, hence the cast.
MPR_ExportParallelProtocol& MPR_ExportParallelProtocol::operator=(const MPR_ExportParallelProtocol& other) {
  if (this != &other) const_cast<MPR_ExportParallelProtocol&>(other).Copy(this);
  return *this;
}

MPR_ExportParallelProtocol::~MPR_ExportParallelProtocol() = default;

bool MPR_ExportParallelProtocol::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_ExportParallelProtocol") || MPR_ExportProtocol::IsKindOf(name);
}

const char* MPR_ExportParallelProtocol::GClassName() const { return "MPR_ExportParallelProtocol"; }

void MPR_ExportParallelProtocol::Copy(Vol_ExportProtocolDesc* target) {
  if (!target) return;
  MPR_ExportProtocol::Copy(target);
  if (target->IsKindOf("MPR_ExportParallelProtocol")) {
    auto* t = static_cast<MPR_ExportParallelProtocol*>(target);
    // Set after the base copy, which therefore ran under the target's former contiguous state.
    t->m_contiguous = m_contiguous;
    // The stored thickness too: a contiguous target took the thickness above as its
    // spacing, which the geometry copied afterwards replaced.
    t->m_sliceThickness = static_cast<float>(m_sliceThickness);
  }
}

Vol_ExportProtocolDesc* MPR_ExportParallelProtocol::New() { return new MPR_ExportParallelProtocol(); }

void MPR_ExportParallelProtocol::Reset() {
  MPR_ExportProtocol::Reset();
  m_contiguous = false;
}

// Turning it on keeps the thickness and the slice count and moves the extremities, centred on 0.
// With thickness 2 and 5 slices, half is 2 * 4 * 0.5 = 4: the stack runs from -4 to 4, four gaps
// of 2. Turning it off leaves the geometry as it is.
void MPR_ExportParallelProtocol::SetContiguous(bool on) {
  m_contiguous = on;
  if (!on) return;
  const float t = m_sliceThickness;
  const float half = t * static_cast<float>(GetNbSlices() - 1u) * 0.5f;
  m_start = -half;
  m_end = half;
}

// While contiguous, a thickness is a request for a spacing, and SetMesureBetweenSlice stores the
// result back as the thickness.
void MPR_ExportParallelProtocol::SetSliceThickness(float t) {
  if (m_contiguous)
    SetMesureBetweenSlice(t);
  else
    m_sliceThickness = t;
}

float MPR_ExportParallelProtocol::GetSliceThickness() {
  return m_contiguous ? GetMesureBetweenSlice() : static_cast<float>(m_sliceThickness);
}

void MPR_ExportParallelProtocol::SetMesureBetweenExtremValue(float total) {
  MPR_ExportProtocol::SetMesureBetweenExtremValue(total);
  // A new total changes the gap between slices, which the thickness of a contiguous stack has to
  // equal.
  if (m_contiguous) m_sliceThickness = GetMesureBetweenSlice();
}

void MPR_ExportParallelProtocol::SetMesureExtremValue(float value, int which) {
  MPR_ExportProtocol::SetMesureExtremValue(value, which);
  // Only 0 and 1 designate an extremity, so another index cannot have changed the spacing.
  if (m_contiguous && (which == 0 || which == 1)) m_sliceThickness = GetMesureBetweenSlice();
}

void MPR_ExportParallelProtocol::SetMesureBetweenSlice(float spacing) {
  MPR_ExportProtocol::SetMesureBetweenSlice(spacing);
  // Read back from the base rather than taken from the argument, so the thickness follows the
  // spacing actually held.
  if (m_contiguous) m_sliceThickness = GetMesureBetweenSlice();
}

// ---- radial fan -----------------------------------------------------------------------

MPR_ExportRadialProtocol::MPR_ExportRadialProtocol() {
  SetMesureBetweenSliceRange(1.0f, 30.0f);
  // Degrees here, with the same half turn as upper limit that SetMesureExtremValue applies between
  // the extremities.
  SetMesureBetweenExtremValueRange(1.0f, 180.0f);
  SetNbImageRange(2, 360);
}

MPR_ExportRadialProtocol::MPR_ExportRadialProtocol(const MPR_ExportRadialProtocol& other) = default;

MPR_ExportRadialProtocol& MPR_ExportRadialProtocol::operator=(const MPR_ExportRadialProtocol& other) {
  MPR_ExportProtocol::operator=(other);
  return *this;
}

MPR_ExportRadialProtocol::~MPR_ExportRadialProtocol() = default;

bool MPR_ExportRadialProtocol::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_ExportRadialProtocol") || MPR_ExportProtocol::IsKindOf(name);
}

const char* MPR_ExportRadialProtocol::GClassName() const { return "MPR_ExportRadialProtocol"; }

Vol_ExportProtocolDesc* MPR_ExportRadialProtocol::New() { return new MPR_ExportRadialProtocol(); }

// Shifts x by whole turns until it is at most 180 degrees from the extremity that stays. With the
// end at 90, a start of -170 is 260 away, becomes 190 and is kept, 100 away. A value that is not
// finite leaves the protocol unchanged.
void MPR_ExportRadialProtocol::SetMesureExtremValue(float x, int which) {
  if (which != 0 && which != 1) return;
  float start = 0.0f, end = 0.0f;
  GetExtremRelativePosition(start, end);
  const float other = which == 0 ? end : start;
  // A value that is not a number would never come within reach of the other extremity.
  if (!std::isfinite(x) || !std::isfinite(other)) return;
  while (std::fabs(other - x) > 180.0f) x += other < x ? -360.0f : 360.0f;
  MPR_ExportProtocol::SetMesureExtremValue(x, which);
}

// Replaces what p owns: the old object is deleted first, so p must be null or an owned protocol
// other than this one. The caller owns the copy.
void MPR_ExportRadialProtocol::Clone(Vol_ExportProtocol*& p) {
  delete p;
  auto* copy = new MPR_ExportRadialProtocol();
  *copy = *this;
  p = copy;
}

