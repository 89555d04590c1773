// Window table of the imaging board, computed in memory.
#include <imagebank/CGMilLUT.h>

#include <algorithm>
#include <cmath>

CGMilLUT::~CGMilLUT() { Free(); }

void CGMilLUT::Set(int width, int centre, int depth, bool reverse, bool isSigned, double slope, double intercept) {
  const bool reallocate = (m_nDepth <= 8) != (depth <= 8) || isSigned != m_bSigned;
  // Evaluated before the assignments below, which overwrite the values it compares with.
  const bool recompute = reallocate || width != m_nWidth || centre != m_nCentre || slope != m_dSlope ||
                         intercept != m_dIntercept || reverse != m_bReverse;
  m_dSlope = slope;
  m_dIntercept = intercept;
  m_nDepth = depth;
  m_bSigned = isSigned;
  m_bReverse = reverse;
  // Other depths, 8 and 24 among them, record these settings but get neither a window nor a table.
  if (depth != 10 && depth != 12 && depth != 14 && depth != 16) return;
  m_nWidth = std::max(width, 1);
  m_nCentre = centre;
  if (recompute) {
    // For 12 bits the input runs from 0 to 4095, or from −2048 to 2047 when signed.
    int64_t maxInput = (int64_t{1} << depth) - 1;
    if (isSigned) maxInput /= 2;
    m_nMaxInput = static_cast<int32_t>(maxInput);
    m_nMinInput = isSigned ? static_cast<int32_t>(-maxInput - 1) : 0;
    m_nLowOutput = 0;
    m_nHighOutput = static_cast<int32_t>(std::min(static_cast<double>(maxInput), m_dOutputMaximum));
    // Swapping the outputs here reverses both flat ends; FillLutWithoutMil mirrors only the part
    // in between itself.
    if (reverse) std::swap(m_nLowOutput, m_nHighOutput);
    const double u = (m_nWidth - 1) / 2.0;
    // A zero slope has no stored value for a window end: the whole range is taken.
    const auto index = [&](double end, int32_t fallback) {
      if (slope == 0) return fallback;
      // Undoes the rescaling to find the stored value at a window end. Centre 40, width 400, slope
      // 1 and intercept −1024 give ends −160 and 239, hence indices 864 and 1263.
      const double v = std::trunc((std::trunc(end) - intercept) / slope);
      return static_cast<int32_t>(std::clamp(v, static_cast<double>(m_nMinInput), static_cast<double>(m_nMaxInput)));
    };
    m_nWindowStartIndex = index(centre - 0.5 - u, m_nMinInput);
    m_nWindowEndIndex = index(centre - 0.5 + u, m_nMaxInput);
  }
  // The buffer must exist before the fill, which finishes by uploading the table into it.
  if (reallocate) Allocate();
  if (recompute) FillLutWithoutMil();
}

bool CGMilLUT::Allocate() {
  Free();
  // Without a board system there is no buffer, yet the table is still computed in m_table.
  if (!CMilData::g_MilSystem) return false;
  const LONG entries = static_cast<LONG>(1) << m_nDepth;
  GMbufAlloc1d(CMilData::g_MilSystem, entries, m_nDepth <= 8 ? 8 : 16, 0x40000, &m_lLut);
  if (m_lLut) GMbufControl(m_lLut, 0x4000000, 1024);
  return true;
}

void CGMilLUT::Free() {
  if (m_lLut) GMbufFree(m_lLut);
  m_lLut = 0;
}

void CGMilLUT::FillLutWithoutMil() {
  if (m_nDepth < 1 || m_nDepth > 16) return;
  const double c = m_nCentre - 0.5, w = m_nWidth - 1;
  // Both thresholds are cut to integers toward zero. With width 1 they are equal, so the division
  // by w below is not reached.
  m_nLowThreshold = static_cast<int32_t>(std::trunc(c - w / 2));
  m_nHighThreshold = static_cast<int32_t>(std::trunc(c + w / 2));
  const int32_t size = 1 << m_nDepth;
  const int32_t first = m_bSigned ? -(size / 2) : 0;
  m_table.assign(static_cast<size_t>(size), 0);
  for (int32_t s = first; s < first + size; ++s) {
    const double x = s * m_dSlope + m_dIntercept;
    int32_t entry;
    if (x <= m_nLowThreshold) {
      entry = m_nLowOutput;
    } else if (x > m_nHighThreshold) {
      entry = m_nHighOutput;
    } else {
      const double y = m_dOutputMaximum * ((x - c) / w + 0.5);
      entry = m_bReverse ? static_cast<int32_t>(std::trunc(m_dOutputMaximum)) - static_cast<int32_t>(std::trunc(y))
                         : static_cast<int32_t>(std::trunc(y));
    }
    // Negative stored values sit at the top of the table (two's complement).
    m_table[static_cast<size_t>(s < 0 ? size + s : s)] = static_cast<uint16_t>(entry);
  }
  if (m_lLut) GMbufPut1d(m_lLut, 0, size, m_table.data());
}

void CGMilLUT::FillLut() {
  if (!m_lLut) return;
  // Three ramps meet at the window ends: flat low output, the slope, then flat high output. The
  // indices come from the last recompute in Set.
  GMgenLutRamp(m_lLut, m_nMinInput, m_nLowOutput, m_nWindowStartIndex, m_nLowOutput);
  GMgenLutRamp(m_lLut, m_nWindowStartIndex, m_nLowOutput, m_nWindowEndIndex, m_nHighOutput);
  GMgenLutRamp(m_lLut, m_nWindowEndIndex, m_nHighOutput, m_nMaxInput, m_nHighOutput);
}

void CGMilLUT::Select(MIL_ID display) {
  if (m_nDepth != 8 && m_lLut) GMdispLut(display, m_lLut);
}
