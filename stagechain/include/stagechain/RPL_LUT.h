// Maps every pixel of its input through a look-up table into its output: grey inputs of
// 8 or 16 bits and 24-bit colour inputs, into 8-bit, 9- to 16-bit or 24-bit outputs.
// Only the display rectangle of the zoom stage is looked up; the rest of the output
// takes the background value. Also the base of the windowing stages, which build their
// table in PrepareLUT.
#pragma once

#include <stagechain/RPL_Stage.h>

#include <cstdint>
#include <vector>

class RPL_LUT : public RPL_Stage {
 public:
  explicit RPL_LUT(RPL_Stage* input = nullptr);
  RPL_LUT(const RPL_LUT& other) = default;
  RPL_LUT& operator=(const RPL_LUT& other) = default;
  ~RPL_LUT() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void CalcOutRasterProps(int i, TI_Raster* r) override;
  bool GetParam(RPL_ParamType kind, void* p) override;
  RPL_Stage* Clone() override;
  bool IsInvisible() override;
  bool InapplicableForRaster(int i) override;
  void Work(int i) override;

  virtual void RecalcLUT() { m_tableReady = false; }
  virtual void WorkOut8(int i);
  virtual void WorkOut16(int i);
  virtual void WorkOut24(int i);
  virtual void PrepareLUT() {}

  // Installs a table of count entries for the input values first .. first + count - 1
  // (entries of 1 byte for outputs up to 8 bits and 24-bit outputs, 2 bytes for 9 to 16
  // bits). Values below take the first entry, values above the last. A null table hides
  // the stage. False when nothing changed.
  bool SetLUT(void* table, int first, int count, int inDepth, bool inSigned, int outDepth, bool outSigned);
  void SetOutputType(int depth, bool isSigned);
  // The depth of the output for an input of that depth.
  int OutputDepth(int inDepth) const;
  // Whether a look-up can write its output over its input's pixels (they share them):
  // grey samples of 8 or 16 bits into an output of the same size whose pixels and lines
  // are at least as long (8, 16 or interleaved 24 bits). The rows are then looked up from
  // the last one up, each pixel read before it is written, then turned over when the rows
  // are inverted.
  static bool WritesInPlace(const TI_Raster& in, const TI_Raster& out);
  void SetYInversion(bool on) { m_yInversion = on; }
  bool GetYInversion() const { return m_yInversion; }
  // The main table's storage (null without one).
  void* GetLUT() { return m_table.empty() ? nullptr : m_table.data(); }
  bool HasChannelTables() const { return !m_channels.empty(); }
  int GetTableEntries() const { return m_entries; }
  int GetZeroPoint() const { return m_zero; }
  // Entry of the main table for input value v (clamped to the table).
  int TableEntry(int v) const;
  // Entry i of channel table k (0 blue, 1 green, 2 red); i itself without tables.
  int ChannelEntry(int k, int i) const {
    return m_channels.empty() ? i : m_channels[static_cast<size_t>(k) * 256 + static_cast<size_t>(i & 255)];
  }

 protected:
  // Shapes the tables for the stored input depth and output depth; frees them first.
  void Allocate();
  void Free();
  void FillOutside(const void* table, int first, int count);
  void FillOutside8(uint8_t first, uint8_t last, int from, int to);
  void FillOutside16(uint16_t first, uint16_t last, int from, int to);
  // The display rectangle of the zoom stage, clamped to the given size.
  void DisplayRect(int W, int H, int* x, int* y, int* w, int* h);
  // Writes the background value to every pixel of the output outside the rectangle.
  void FillBackground(TI_Raster* out, int x, int y, int w, int h, bool flip);

  std::vector<uint8_t> m_table;     // main table, m_entries entries of m_entrySize bytes
  int m_entries;
  int m_entrySize;
  int m_zero;                       // index of the entry for input value 0
  std::vector<uint8_t> m_channels;  // 3 x 256 bytes for 24-bit input, memory byte order
  bool m_tableReady;
  bool m_yInversion;
  int m_inDepth;
  bool m_inSigned;
  int m_outDepth;
  bool m_outSigned;
  bool m_outTypeSet;
  const void* m_sourceTable;
};
