// Lookup table that windows deep stored values on the imaging board. The table (the DICOM
// linear window function over every stored value) is computed in memory, then uploaded to
// the board's table buffer when the board path is in use.
#pragma once

#include <imagebank/CMilData.h>

#include <cstdint>
#include <vector>

class CGMilLUT {
 public:
  CGMilLUT() = default;
  // The board table belongs to one object: copies are not made.
  CGMilLUT(const CGMilLUT&) = delete;
  CGMilLUT& operator=(const CGMilLUT&) = delete;
  virtual ~CGMilLUT();

  // Stores the window and representation; recomputes the table when any of them changed
  // (depths 10, 12, 14 and 16 only) and makes a new board table when the depth crosses 8
  // bits or the signedness changes.
  void Set(int width, int centre, int depth, bool reverse, bool isSigned, double slope, double intercept);
  // Three ramps into the board table: below, across and above the window.
  void FillLut();
  // Computes the table in memory and uploads it to the board table.
  void FillLutWithoutMil();
  // Makes the table the display's (depths other than 8, when the board table exists).
  void Select(MIL_ID display);

  int GetBlackValue() const { return m_bReverse ? m_nMaxInput : m_nMinInput; }
  int GetWhiteValue() const { return m_bReverse ? m_nMinInput : m_nMaxInput; }
  MIL_ID GetMilID() const { return m_lLut; }
  int GetDepth() const { return m_nDepth; }
  bool IsSigned() const { return m_bSigned; }
  bool IsReverse() const { return m_bReverse; }

  // The table as last computed: 2^depth entries, a negative stored value s at 2^depth + s.
  const std::vector<uint16_t>& GetTable() const { return m_table; }
  int GetMinInput() const { return m_nMinInput; }
  int GetMaxInput() const { return m_nMaxInput; }
  int GetLowOutput() const { return m_nLowOutput; }
  int GetHighOutput() const { return m_nHighOutput; }
  int GetWindowStartIndex() const { return m_nWindowStartIndex; }
  int GetWindowEndIndex() const { return m_nWindowEndIndex; }
  int GetLowThreshold() const { return m_nLowThreshold; }
  int GetHighThreshold() const { return m_nHighThreshold; }

 protected:
  bool Allocate();
  void Free();

  MIL_ID m_lLut = 0;
  int32_t m_nWidth = 1;
  int32_t m_nCentre = 0;
  double m_dSlope = 1.0;
  double m_dIntercept = 0.0;
  bool m_bReverse = false;
  double m_dOutputMaximum = 1023.0;
  int32_t m_nWindowStartIndex = 0;
  int32_t m_nWindowEndIndex = 0;
  int32_t m_nDepth = 0;
  int32_t m_nMinInput = 0;
  int32_t m_nMaxInput = 255;
  int32_t m_nLowOutput = 0;
  int32_t m_nHighOutput = 0;
  int32_t m_nLowThreshold = 0;
  int32_t m_nHighThreshold = 0;
  bool m_bSigned = false;

 private:
  std::vector<uint16_t> m_table;
};
