// Display LUT: the linear VOI window of the stored values, in two equivalent forms.
#include <imagebank/CGLUT.h>

#include <algorithm>
#include <vector>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace {
// Process-wide choice between the two fill routines. Flipping it touches no existing table: each
// object notices at its next Set, which compares the flag with the mode of its last fill.
std::atomic<bool> g_newDrawing{false};

// Recently filled 16-bit tables, by everything that decides their bytes: the slices of a
// series are drawn through one window, and each fill costs 65536 evaluations and the
// search for the arithmetic form.
struct TableKey {
  // Whatever influences the bytes of a table has to be a field here. A new input to the fill
  // routines that is missing from the key would let two different windows share one table. The
  // doubles are compared exactly, without tolerance.
  bool newMode, inverted, isSigned;
  int32_t width, center, outMin, outMax;
  double slope, intercept, outRange;
  bool operator==(const TableKey&) const = default;
};
struct CachedTable {
  TableKey key;
  std::vector<unsigned char> table;
  CGLutRamp ramp;
  // Stamp from g_tableClock at the last store or hit; the smallest one marks the entry to replace.
  uint64_t used = 0;
};
// Eight tables of 65536 bytes bound the cached bytes to 512 KB.
constexpr size_t kCachedTables = 8;
// Guards both g_tables and g_tableClock.
std::mutex g_tablesMutex;
std::vector<CachedTable> g_tables;
uint64_t g_tableClock = 0;

TableKey MakeKey(bool newMode, bool inverted, bool isSigned, int32_t width, int32_t center, int32_t outMin,
                 int32_t outMax, double slope, double intercept, double outRange) {
  return TableKey{newMode, inverted, isSigned, width, center, outMin, outMax, slope, intercept, outRange};
}
}  // namespace

// Looks for a table with the same key and copies its bytes and ramp into this object. The key is
// built from the members, so Set must have stored the new parameters and allocated m_pLut before
// the call.
bool CGLUT::TakeCachedTable() {
  const TableKey key = MakeKey(IsNewDrawing(), m_bInverted, m_bSigned, m_nWindowWidth, m_nWindowCenter, m_nOutMin,
                                 m_nOutMax, m_dSlope, m_dIntercept, m_dOutRange);
  std::lock_guard<std::mutex> lock(g_tablesMutex);
  for (CachedTable& t : g_tables)
    if (t.key == key && t.table.size() == static_cast<size_t>(m_nLutSize)) {
      std::memcpy(m_pLut, t.table.data(), t.table.size());
      m_ramp = t.ramp;
      t.used = ++g_tableClock;
      return true;
    }
  return false;
}

void CGLUT::KeepCachedTable() {
  // The entry is built before the lock is taken, so copying the table does not hold up other
  // threads.
  CachedTable entry;
  entry.key = MakeKey(IsNewDrawing(), m_bInverted, m_bSigned, m_nWindowWidth, m_nWindowCenter, m_nOutMin, m_nOutMax,
                        m_dSlope, m_dIntercept, m_dOutRange);
  try {
    entry.table.assign(m_pLut, m_pLut + m_nLutSize);
  } catch (const std::bad_alloc&) {
    return;  // the table is only not kept
  }
  entry.ramp = m_ramp;
  std::lock_guard<std::mutex> lock(g_tablesMutex);
  entry.used = ++g_tableClock;
  if (g_tables.size() < kCachedTables) {
    g_tables.push_back(std::move(entry));
    return;
  }
  // The cache is full, so the least recently used entry gives way.
  auto oldest = std::min_element(g_tables.begin(), g_tables.end(),
                                 [](const CachedTable& a, const CachedTable& b) { return a.used < b.used; });
  *oldest = std::move(entry);
}

double CGLUT::m_pBufRed[256];
double CGLUT::m_pBufGreen[256];
double CGLUT::m_pBufBlue[256];

CGLUT::CGLUT()
    : m_nWindowWidth(1), m_nWindowCenter(0), m_nLutSize(0), m_dSlope(1.0), m_dIntercept(0), m_bInverted(false),
      m_nOutMin(0), m_nOutMax(255), m_dOutRange(255.0), m_nSrcDepth(0), m_bSigned(false), m_pLut(nullptr),
      m_pVoiLut(nullptr), m_pModalityLut(nullptr), m_pPresentationLut(nullptr), m_nFillCount(0) {}

CGLUT::CGLUT(const CGLUT& other) : CGLUT() { *this = other; }

CGLUT& CGLUT::operator=(const CGLUT& o) {
  // Without this test, self-assignment would free the very table that is to be copied.
  if (this == &o) return *this;
  Free();
  m_nWindowWidth = o.m_nWindowWidth;
  m_nWindowCenter = o.m_nWindowCenter;
  m_nLutSize = o.m_nLutSize;
  m_dSlope = o.m_dSlope;
  m_dIntercept = o.m_dIntercept;
  m_bInverted = o.m_bInverted;
  m_nOutMin = o.m_nOutMin;
  m_nOutMax = o.m_nOutMax;
  m_dOutRange = o.m_dOutRange;
  m_nSrcDepth = o.m_nSrcDepth;
  m_bSigned = o.m_bSigned;
  // These three tables are shared, not duplicated: only the pointers are copied, and Free releases
  // nothing but m_pLut.
  m_pVoiLut = o.m_pVoiLut;
  m_pModalityLut = o.m_pModalityLut;
  m_pPresentationLut = o.m_pPresentationLut;
  m_nFillCount = o.m_nFillCount;
  m_ramp = o.m_ramp;
  m_bFilledNewMode = o.m_bFilledNewMode;
  // Allocate takes its size from m_nLutSize, so the members have to be copied first. If it fails,
  // this object is left with a null table.
  if (o.m_pLut && Allocate()) std::memcpy(m_pLut, o.m_pLut, static_cast<size_t>(m_nLutSize));
  return *this;
}

CGLUT::~CGLUT() { Free(); }

bool CGLUT::Allocate() {
  Free();
  if (m_nLutSize <= 0) return false;
  // The trailing parentheses clear the table to zero.
  m_pLut = new (std::nothrow) unsigned char[static_cast<size_t>(m_nLutSize)]();
  return m_pLut != nullptr;
}

void CGLUT::Free() {
  delete[] m_pLut;
  m_pLut = nullptr;
}

void CGLUT::InitNewDrawing(bool on) { g_newDrawing.store(on); }
bool CGLUT::IsNewDrawing() { return g_newDrawing.load(); }

void CGLUT::InitRGB2GrayScaleBuffers() {
  for (int i = 0; i < 256; ++i) {
    // The added half makes truncation round to nearest. For i = 255 the three entries are 76.745,
    // 150.185 and 29.57; truncated one by one they give 76, 150 and 29, which add up to 255.
    m_pBufRed[i] = i * 0.299 + 0.5;
    m_pBufGreen[i] = i * 0.587 + 0.5;
    m_pBufBlue[i] = i * 0.114 + 0.5;
  }
}

void CGLUT::Set(int width, int center, int bits, bool inverted, bool isSigned, double slope, double intercept) {
  LutParam p;
  p.nWidth = width;
  p.nCenter = center;
  p.nBits = bits;
  p.bInverted = inverted;
  p.bSigned = isSigned;
  p.dSlope = slope;
  p.dIntercept = intercept;
  Set(p);
}

void CGLUT::Set(LutParam& p) {
  // Both flags compare against the previous parameters, so they must be computed before the
  // members are overwritten.
  const bool depthChanged = p.nBits != m_nSrcDepth;
  const bool changed = p.nWidth != m_nWindowWidth || p.nCenter != m_nWindowCenter || depthChanged ||
                       p.bInverted != m_bInverted || p.bSigned != m_bSigned || p.dSlope != m_dSlope ||
                       p.dIntercept != m_dIntercept || p.pVoiLut != m_pVoiLut || p.pModalityLut != m_pModalityLut ||
                       p.pPresentationLut != m_pPresentationLut || m_bFilledNewMode != IsNewDrawing();
  m_pVoiLut = p.pVoiLut;
  m_pModalityLut = p.pModalityLut;
  m_pPresentationLut = p.pPresentationLut;
  m_nSrcDepth = p.nBits;
  // A zero slope would map all stored values to the intercept, so it is replaced by 1.
  m_dSlope = p.dSlope == 0 ? 1.0 : p.dSlope;
  m_dIntercept = p.dIntercept;
  m_bSigned = p.bSigned;
  m_bInverted = p.bInverted;
  m_nOutMin = 0;
  m_nOutMax = 255;
  m_dOutRange = 255.0;
  // 24-bit data gets a fixed window and leaves before any table is allocated or filled.
  if (p.nBits == 24) {
    m_nWindowWidth = 256;
    m_nWindowCenter = 128;
    return;
  }
  m_nWindowWidth = p.nWidth <= 0 ? 1 : p.nWidth;
  m_nWindowCenter = p.nCenter;
  if (depthChanged || !m_pLut) {
    // Depths above 8 bits get the full 16-bit index range, so 12-bit data also has 65536 entries.
    m_nLutSize = p.nBits <= 8 ? 256 : 65536;
    Allocate();
  }
  if (!changed || !m_pLut) return;
  m_bFilledNewMode = IsNewDrawing();
  // Only the large table is worth caching. A hit still raises the fill count, because the bytes
  // have changed just as after a real fill.
  if (m_nLutSize == 65536 && TakeCachedTable()) {
    ++m_nFillCount;
    return;
  }
  if (!IsNewDrawing())
    FillLut();
  else
    FillNewMode();
  // FindRamp reads the finished table, and the cache stores the ramp with the bytes, so the order
  // is fill, search, keep.
  FindRamp();
  if (m_nLutSize == 65536) KeepCachedTable();
}

// Searches for integers mult and add such that (u · mult + add) >> shift gives the exact table
// steps for u = value − lo between lo and hi. Each early return before a result is stored leaves
// m_ramp in its default state, and the table remains the only form.
void CGLUT::FindRamp() {
  m_ramp = CGLutRamp();
  if (!m_pLut || m_nLutSize != 65536) return;
  const int32_t vmin = m_bSigned ? -32768 : 0, vmax = m_bSigned ? 32767 : 65535;
  // The cast to 16 bits wraps negative values into the upper half of the table: −1 reads entry
  // 65535.
  auto T = [&](int32_t v) { return static_cast<int32_t>(m_pLut[static_cast<uint16_t>(v)]); };
  const int32_t first = T(vmin), last = T(vmax);
  const bool decreasing = last < first;
  // Monotone over the whole range, else no arithmetic form.
  for (int32_t v = vmin + 1; v <= vmax; ++v)
    if (decreasing ? T(v) > T(v - 1) : T(v) < T(v - 1)) return;
  // After the two loops a is the first value that has left the starting level and b the last one
  // before the final level, so the ramp runs from a − 1 to b + 1.
  int32_t a = vmin, b = vmax;
  while (a <= vmax && T(a) == first) ++a;
  while (b >= vmin && T(b) == last) --b;
  CGLutRamp r;
  r.isSigned = m_bSigned;
  r.decreasing = decreasing;
  r.base = first;
  r.shift = 22;  // (u · mult + add) stays below 2^31 for up to 256 steps
  if (a > vmax) {  // constant table
    r.lo = r.hi = vmin;
    r.valid = true;
    m_ramp = r;
    return;
  }
  r.lo = a - 1;
  r.hi = b + 1;
  const int32_t n = r.hi - r.lo;
  // Steps counted upwards from 0 in either direction, so the rest handles a rising ramp only.
  auto D = [&](int32_t u) { return static_cast<int64_t>(decreasing ? first - T(r.lo + u) : T(r.lo + u) - first); };
  // The points where the steps start and end bound every other constraint.
  std::vector<int32_t> points{0};
  for (int32_t u = 1; u <= n; ++u)
    if (D(u) != D(u - 1)) {
      if (points.back() != u - 1) points.push_back(u - 1);
      points.push_back(u);
    }
  if (points.back() != n) points.push_back(n);
  const int64_t one = int64_t{1} << r.shift;
  int64_t mLow = 0, mHigh = INT32_MAX;
  // Slope bounds from pairs of points: each with both ends and its two predecessors. That
  // bounds the slope closely in a linear number of steps; the check below decides.
  auto bound = [&](size_t i, size_t j) {
    if (i >= j) return;
    const int64_t p = points[i], q = points[j], dq = D(static_cast<int32_t>(q)), dp = D(static_cast<int32_t>(p));
    const int64_t span = q - p;
    // Two points whose levels differ by dq − dp allow a rise strictly between one level less and
    // one level more. The +1 and −1 turn the strict limits into inclusive integers, rounded up for
    // the lower and down for the upper. With 3 levels over 6 values and one = 4194304, mult lies
    // between 1398102 and 2796202.
    const int64_t lowNum = (dq - dp - 1) * one + 1, highNum = (dq - dp + 1) * one - 1;
    mLow = std::max(mLow, lowNum <= 0 ? int64_t{0} : (lowNum + span - 1) / span);
    mHigh = std::min(mHigh, highNum / span);
  };
  const size_t count = points.size();
  for (size_t j = 1; j < count; ++j) {
    bound(0, j);
    bound(j, count - 1);
    bound(j - 1, j);
    if (j >= 2) bound(j - 2, j);
  }
  if (mLow > mHigh) return;
  // With the smallest permitted slope fixed, each point confines add to the range that keeps its
  // value within the right step. The final test also keeps the largest sum below 2^31.
  int64_t addLow = 0, addHigh = INT32_MAX;
  for (int32_t u : points) {
    addLow = std::max(addLow, D(u) * one - u * mLow);
    addHigh = std::min(addHigh, (D(u) + 1) * one - 1 - u * mLow);
  }
  if (addLow > addHigh || static_cast<int64_t>(n) * mLow + addLow >= (int64_t{1} << 31)) return;
  r.mult = static_cast<int32_t>(mLow);
  r.add = static_cast<int32_t>(addLow);
  // The bounds used selected pairs only, so it is this pass over all values that makes the ramp
  // exact.
  for (int32_t u = 0; u <= n; ++u)
    if (((static_cast<int64_t>(u) * r.mult + r.add) >> r.shift) != D(u)) return;
  r.valid = true;
  m_ramp = r;
}

int CGLUT::InputValue(int i) const {
  // The upper half of the table holds the negative values: entry 200 of 256 stands for −56.
  if (m_bSigned && i >= m_nLutSize / 2) return i - m_nLutSize;
  return i;
}

void CGLUT::FillLut() {
  if (!m_pLut) return;
  ++m_nFillCount;
  m_ramp = CGLutRamp();
  const double c = m_nWindowCenter, w = m_nWindowWidth;
  // For centre 40 and width 400 the bounds are −160 and 239, and x = 40 gives (0.5 / 399 + 0.5) ·
  // 255 = 127.8, stored as 127. With width 1 both bounds coincide, so the division by w − 1 is not
  // reached.
  const double lowBound = c - 0.5 - (w - 1) / 2, highBound = c - 0.5 + (w - 1) / 2;
  const unsigned char lo = static_cast<unsigned char>(m_bInverted ? m_nOutMax : m_nOutMin);
  const unsigned char hi = static_cast<unsigned char>(m_bInverted ? m_nOutMin : m_nOutMax);
  for (int i = 0; i < m_nLutSize; ++i) {
    const double x = InputValue(i) * m_dSlope + m_dIntercept;
    if (x <= lowBound) {
      m_pLut[i] = lo;
    } else if (x > highBound) {
      m_pLut[i] = hi;
    } else {
      int y = static_cast<int>(((x - (c - 0.5)) / (w - 1) + 0.5) * m_dOutRange);
      y = std::clamp(y, m_nOutMin, m_nOutMax);
      m_pLut[i] = static_cast<unsigned char>(m_bInverted ? m_nOutMax - y : y);
    }
  }
}

// The window as a ramp y = x · gain + offset, limited to the output range; width 1 is the
// hard threshold at c − 0.5.
void CGLUT::FillNewMode() {
  if (!m_pLut) return;
  ++m_nFillCount;
  const double c = m_nWindowCenter, w = m_nWindowWidth;
  if (m_nWindowWidth == 1) {
    for (int i = 0; i < m_nLutSize; ++i) {
      const double x = InputValue(i) * m_dSlope + m_dIntercept;
      const bool low = x <= c - 0.5;
      // The comparison acts as an exclusive or: inversion swaps which side of the threshold gets
      // the low output.
      m_pLut[i] = static_cast<unsigned char>((low != m_bInverted) ? m_nOutMin : m_nOutMax);
    }
    return;
  }
  // This is the expression of FillLut multiplied out, so the loop needs no division. Width 256 and
  // centre 128 give gain 1 and offset 0, hence y = x.
  const double gain = m_dOutRange / (w - 1);
  const double offset = m_dOutRange * (0.5 - (c - 0.5) / (w - 1));
  for (int i = 0; i < m_nLutSize; ++i) {
    const double x = InputValue(i) * m_dSlope + m_dIntercept;
    const double yd = x * gain + offset;
    int y = yd <= m_nOutMin ? m_nOutMin : (yd >= m_nOutMax ? m_nOutMax : static_cast<int>(yd));
    m_pLut[i] = static_cast<unsigned char>(m_bInverted ? m_nOutMax - y : y);
  }
}

bool CGLUT::SaveLut(const char* path) const {
  if (!m_pLut || !path) return false;
  FILE* f = std::fopen(path, "w");
  if (!f) return false;
  std::fprintf(f, "%d\n", m_nLutSize);
  std::fprintf(f, "%d\n", 1);
  // Rows are numbered by table index, so in a signed table the negative values follow in the
  // second half.
  for (int i = 0; i < m_nLutSize; ++i) std::fprintf(f, "%5d\t->\t%5d\n", i, m_pLut[i]);
  // Buffered output may fail only on closing, so the result of fclose decides success.
  return std::fclose(f) == 0;
}
