/*
 * Keeps the range of slices to export as a start, an end and a count, with the plane's directions
 * in the base description. Spacing, length and balance are not stored but computed from these
 * three, so a setter has to read the old spacing or balance before it writes. When the length or
 * an extremity is edited, a constant count lets the spacing follow; otherwise the spacing is kept
 * and the count is rounded to fit.
 */
#include <raycaster/Vol_ExportProtocol.h>

#include <algorithm>
#include <cmath>

// ---- description ----------------------------------------------------------------------

Vol_ExportProtocolDesc::Vol_ExportProtocolDesc()
    : m_normal(0.0f, 0.0f, 0.0f, 0.0f), m_orientation(0.0f, 0.0f, 0.0f, 0.0f) {}

Vol_ExportProtocolDesc::~Vol_ExportProtocolDesc() = default;

bool Vol_ExportProtocolDesc::IsKindOf(const char* name) const {
  return SameClassName(name, "Vol_ExportProtocolDesc") || FWK::GObject::IsKindOf(name);
}

const char* Vol_ExportProtocolDesc::GClassName() const { return "Vol_ExportProtocolDesc"; }

// Made of New and Copy, both of which the protocol class defines again for its own members. The
// caller owns the result.
Vol_ExportProtocolDesc* Vol_ExportProtocolDesc::Clone() {
  Vol_ExportProtocolDesc* clone = New();
  Copy(clone);
  return clone;
}

void Vol_ExportProtocolDesc::Copy(Vol_ExportProtocolDesc* target) {
  if (target) target->Vol_ExportProtocolDesc::operator=(*this);
}

Vol_ExportProtocolDesc* Vol_ExportProtocolDesc::New() { return new Vol_ExportProtocolDesc(); }

// ---- protocol -------------------------------------------------------------------------

Vol_ExportProtocol::Vol_ExportProtocol() {
  m_count.ResetID();
  Reset();
}

Vol_ExportProtocol::Vol_ExportProtocol(const Vol_ExportProtocol& other) = default;

Vol_ExportProtocol& Vol_ExportProtocol::operator=(const Vol_ExportProtocol& other) {
  // Copy is not const, hence the cast; with this object as target it transfers the protocol's
  // members and then the description's.
  if (this != &other) const_cast<Vol_ExportProtocol&>(other).Copy(this);
  return *this;
}

Vol_ExportProtocol::~Vol_ExportProtocol() = default;

bool Vol_ExportProtocol::IsKindOf(const char* name) const {
  return SameClassName(name, "Vol_ExportProtocol") || Vol_ExportProtocolDesc::IsKindOf(name);
}

const char* Vol_ExportProtocol::GClassName() const { return "Vol_ExportProtocol"; }

void Vol_ExportProtocol::Copy(Vol_ExportProtocolDesc* target) {
  if (!target) return;
  // The class is checked before the cast; a target that is a plain description receives the
  // description part alone.
  if (target->IsKindOf("Vol_ExportProtocol")) {
    auto* t = static_cast<Vol_ExportProtocol*>(target);
    t->m_start = m_start;
    t->m_end = m_end;
    t->m_count = m_count;
    t->m_constantCount = m_constantCount;
    t->m_spacingMin = m_spacingMin;
    t->m_spacingMax = m_spacingMax;
    t->m_totalMin = m_totalMin;
    t->m_totalMax = m_totalMax;
  }
  Vol_ExportProtocolDesc::Copy(target);
}

Vol_ExportProtocolDesc* Vol_ExportProtocol::New() { return new Vol_ExportProtocol(); }

// Eleven slices from -50 to 50 lie 10 apart. The limits on spacing, length and count stay as they
// are.
void Vol_ExportProtocol::Reset() {
  m_start = -50.0f;
  m_end = 50.0f;
  m_count = 11u;
  m_constantCount = true;
  m_normal = TI_3Vec(0.0f, 0.0f, 1.0f, 0.0f);
  m_orientation = TI_3Vec(1.0f, 0.0f, 0.0f, 0.0f);
}

// Should the minimum exceed the maximum, the minimum wins, as it is applied last.
unsigned int Vol_ExportProtocol::ClampCount(unsigned int n) const { return std::max(m_countMin, std::min(m_countMax, n)); }

namespace {

// A quotient of lengths as a whole count, truncated: a quotient out of the unsigned range
// (a spacing of 0 gives an infinite one, two zero lengths no number at all) is held to it
// instead of being converted, which would be undefined.
unsigned int WholeCount(float q) {
  // Written as a negated comparison so that a NaN, which compares false, also ends here.
  if (!(q > 0.0f)) return 0u;
  // The cap leaves room in 32 bits for the 1 that callers add.
  if (q >= 1.0e9f) return 1000000000u;
  return static_cast<unsigned int>(q);
}

}  // namespace

// Balance -1 to 1 places the range around position 0: a total of 100 gives -50 to 50 at balance 0,
// and 0 to 100 at balance 1. Nothing is checked against the limits here.
void Vol_ExportProtocol::Init(float total, bool constantCount, float balance, unsigned int count) {
  const float d = (balance + 1.0f) * 0.5f;
  m_start = (d - 1.0f) * total;
  m_end = d * total;
  m_constantCount = constantCount;
  m_count = count;
}

void Vol_ExportProtocol::GetExtremRelativePosition(float& start, float& end) {
  start = m_start;
  end = m_end;
}

float Vol_ExportProtocol::GetMesureBetweenExtremValue() { return std::fabs(static_cast<float>(m_end) - static_cast<float>(m_start)); }

// n slices enclose n - 1 intervals: 11 slices over 100 are 10 apart.
float Vol_ExportProtocol::GetMesureBetweenSlice() {
  const int intervals = static_cast<int>(static_cast<uint32_t>(m_count)) - 1;
  return GetMesureBetweenExtremValue() / static_cast<float>(intervals);
}

bool Vol_ExportProtocol::IsPositiveProgression() { return static_cast<float>(m_start) < static_cast<float>(m_end); }

unsigned int Vol_ExportProtocol::GetNbSlices() { return m_count; }

void Vol_ExportProtocol::SetMesureExtremValues(float start, float end) {
  m_start = start;
  m_end = end;
}

// The length is first held to its limits. With a constant count, a length whose spacing would
// leave the allowed range is refused and nothing changes.
void Vol_ExportProtocol::SetMesureBetweenExtremValue(float x) {
  if (x < m_totalMin) x = m_totalMin;
  if (x > m_totalMax) x = m_totalMax;
  const float b = GetBalance();
  if (m_constantCount) {
    const float s = x / static_cast<float>(static_cast<uint32_t>(m_count) - 1u);
    if (s < m_spacingMin || s > m_spacingMax) return;
  } else {
    const float s = GetMesureBetweenSlice();
    const unsigned int n = WholeCount(x / s + 0.5f) + 1u;
    m_count = ClampCount(n);
    // The length snaps to whole intervals: at spacing 10 a request for 64 gives 7 slices and a
    // length of 60.
    x = s * static_cast<float>(static_cast<uint32_t>(m_count) - 1u);
  }
  const float d = (b + 1.0f) * 0.5f;
  m_start = (d - 1.0f) * x;
  m_end = d * x;
}

void Vol_ExportProtocol::SetMesureExtremValue(float x, int which) {
  if (which != 0 && which != 1) return;
  // Read before the extremity moves, since the spacing is computed from both extremities.
  const float s = GetMesureBetweenSlice();
  if (which == 0)
    m_start = x;
  else
    m_end = x;
  if (m_constantCount) return;
  const unsigned int n = WholeCount(GetMesureBetweenExtremValue() / s + 0.5f) + 1u;
  m_count = ClampCount(n);
  // The moved extremity is corrected and the other stays put: from -50 to 50 at spacing 10, an end
  // set to 23 gives 8 slices and lands on 20. A descending range needs the length negative.
  float L = s * static_cast<float>(static_cast<uint32_t>(m_count) - 1u);
  if (!IsPositiveProgression()) L = -L;
  if (which == 0)
    m_start = static_cast<float>(m_end) - L;
  else
    m_end = static_cast<float>(m_start) + L;
}

// A spacing outside its limits is ignored. With a constant count the length changes: 11 slices at
// 5 span 50.
void Vol_ExportProtocol::SetMesureBetweenSlice(float s) {
  if (s < m_spacingMin || s > m_spacingMax) return;
  if (m_constantCount) {
    SetMesureBetweenExtremValue(s * static_cast<float>(static_cast<uint32_t>(m_count) - 1u));
    return;
  }
  // The extremities stay, so the resulting spacing may differ from the request: 30 over a length
  // of 100 gives 4 slices, 33.3 apart.
  const unsigned int n = WholeCount(GetMesureBetweenExtremValue() / s + 0.5f) + 1u;
  m_count = ClampCount(n);
}

void Vol_ExportProtocol::SetNbSlices(unsigned int n) {
  unsigned int c = ClampCount(n);
  const float s = GetMesureBetweenSlice();
  // Too many slices for the longest range are cut to what fits, rounded down: at most 80 at
  // spacing 10 allows 9.
  if (!m_constantCount && m_totalMax < static_cast<float>(c - 1u) * s)
    c = ClampCount(WholeCount(m_totalMax / s) + 1u);
  m_count = c;
  if (m_constantCount) return;
  const float L = static_cast<float>(c - 1u) * s;
  // The range grows or shrinks about its middle: going from 11 to 6 slices at spacing 10 turns -50
  // to 50 into -25 to 25.
  const float m = (static_cast<float>(m_start) + static_cast<float>(m_end)) * 0.5f;
  if (IsPositiveProgression()) {
    m_end = m + L / 2.0f;
    m_start = m - L / 2.0f;
  } else {
    m_end = m - L / 2.0f;
    m_start = m + L / 2.0f;
  }
}

// Length and direction are kept: balance 0.5 over 100 gives -25 to 75, or 75 to -25 when
// descending.
void Vol_ExportProtocol::SetBalance(float x) {
  const float X = GetMesureBetweenExtremValue();
  const float d = (x + 1.0f) * 0.5f;
  if (IsPositiveProgression()) {
    m_start = (d - 1.0f) * X;
    m_end = d * X;
  } else {
    m_end = (d - 1.0f) * X;
    m_start = d * X;
  }
}

float Vol_ExportProtocol::GetBalance() {
  const float X = GetMesureBetweenExtremValue();
  // Two equal extremities have no side: the range counts as centred (no division by 0).
  if (X == 0.0f) return 0.0f;
  return std::fabs(static_cast<float>(m_end) / X) * 2.0f - 1.0f;
}

// One step is 1/count of balance, which moves the range by half its length divided by the count:
// about 4.5 for 11 slices over 100.
void Vol_ExportProtocol::ShiftBalance(int k) {
  SetBalance(static_cast<float>(GetBalance() + static_cast<double>(k) / static_cast<double>(static_cast<uint32_t>(m_count))));
}

void Vol_ExportProtocol::InverseOrder() {
  const float oldStart = m_start;
  m_start = m_end;
  m_end = oldStart;
}

void Vol_ExportProtocol::Invalidate(int bits) {
  if (bits & kCountStamp) m_count.Invalidate();
  if (bits & kStartStamp) m_start.Invalidate();
  if (bits & kEndStamp) m_end.Invalidate();
}

// The sum covers the stamps chosen by the bits and does not tell which of them contributed what.
unsigned int Vol_ExportProtocol::GetID(int bits) {
  unsigned int id = 0;
  if (bits & kCountStamp) id += m_count.GetID();
  if (bits & kStartStamp) id += m_start.GetID();
  if (bits & kEndStamp) id += m_end.GetID();
  return id;
}

// The range setters store limits without adjusting the present values; later edits apply them.
void Vol_ExportProtocol::SetMesureBetweenSliceRange(float min, float max) {
  m_spacingMin = min;
  m_spacingMax = max;
}
void Vol_ExportProtocol::GetMesureBetweenSliceRange(float& min, float& max) const {
  min = m_spacingMin;
  max = m_spacingMax;
}
void Vol_ExportProtocol::SetMesureBetweenExtremValueRange(float min, float max) {
  m_totalMin = min;
  m_totalMax = max;
}
void Vol_ExportProtocol::GetMesureBetweenExtremValueRange(float& min, float& max) const {
  min = m_totalMin;
  max = m_totalMax;
}
void Vol_ExportProtocol::SetNbImageRange(unsigned int min, unsigned int max) {
  m_countMin = min;
  m_countMax = max;
}
void Vol_ExportProtocol::GetNbImageRange(unsigned int& min, unsigned int& max) const {
  min = m_countMin;
  max = m_countMax;
}
