// Windowing: stored pixel values to display grey levels. A window from a lower to an
// upper value (in rescaled units) is spread over the output range; it can invert, blank a
// range of stored values, weight the colours of RGB images, use a sigmoid instead of the
// ramp, or a CT-to-radiograph curve. The table is built in PrepareLUT and cached until a
// parameter or the source changes; every build in the process takes one lock.
#pragma once

#include <stagechain/RPL_LUT.h>

#include <cstdint>
#include <vector>

class RPL_BaseWindowing : public RPL_LUT {
 public:
  explicit RPL_BaseWindowing(RPL_Stage* input = nullptr);
  RPL_BaseWindowing(const RPL_BaseWindowing& other) = default;
  RPL_BaseWindowing& operator=(const RPL_BaseWindowing& other) = default;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void RecalcLUT() override {}
  void Reset() override;

  // A window proposed from the histogram of the displayed part of the input.
  virtual void GetAuto(int* from, int* to);
  virtual int GetFrom() const { return m_from; }
  virtual int GetTo() const { return m_to; }
  virtual bool SetFrom(int v);
  virtual bool SetTo(int v);
  virtual bool SetRedLevel(int v);
  virtual bool SetGreenLevel(int v);
  virtual bool SetBlueLevel(int v);
  virtual bool SetInversion(bool v);
  virtual bool SetBlackRange(int from, int to);
  virtual bool ResetBlackRange();
  // Window bounds in stored pixel values.
  virtual float GetEffectiveFrom() const;
  virtual float GetEffectiveTo() const;

  void SetSigmoid(bool on);
  bool GetSigmoid() const { return m_sigmoid; }
  void SetCT2RadioMode(bool on);
  bool GetCT2RadioMode() const { return m_ct2Radio; }
  void SetAttenuation(float x);
  void SetSlope(float s) { m_slope = s; }
  void SetIntercept(float i) { m_intercept = i; }
  float GetSlope() const { return m_slope; }
  bool GetInversion() const { return m_inversion; }
  int GetRedLevel() const { return m_red; }
  int GetGreenLevel() const { return m_green; }
  int GetBlueLevel() const { return m_blue; }
  bool IsBlackRangeOn() const { return m_blackOn; }
  // A presentation LUT applied to the window's grey levels (the DICOM order: the window,
  // then the presentation LUT): its entries, unsigned, of that many bits. The window's
  // output range is spread over the entries, and each entry's range over the output range.
  // An empty table removes it. True when it changed.
  virtual bool SetPresentationTable(const std::vector<uint16_t>& entries, int bits);

 protected:
  int m_from;
  int m_to;
  float m_slope;
  float m_intercept;
  bool m_inversion;
  bool m_ct2Radio;
  bool m_sigmoid;
  float m_attenuation;
  bool m_blackOn;
  int m_blackFrom;
  int m_blackTo;
  int m_red;
  int m_green;
  int m_blue;
  std::vector<uint16_t> m_presentation;
  int m_presentationBits = 0;
};

class RPL_Windowing : public RPL_BaseWindowing {
 public:
  explicit RPL_Windowing(RPL_Stage* input = nullptr);
  RPL_Windowing(const RPL_Windowing& other) = default;
  RPL_Windowing& operator=(const RPL_Windowing& other) = default;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool SetFrom(int v) override;
  bool SetTo(int v) override;
  bool SetRedLevel(int v) override;
  bool SetGreenLevel(int v) override;
  bool SetBlueLevel(int v) override;
  bool SetInversion(bool v) override;
  bool SetBlackRange(int from, int to) override;
  bool ResetBlackRange() override;
  bool SetPresentationTable(const std::vector<uint16_t>& entries, int bits) override;
  void PrepareLUT() override;
  RPL_Stage* Clone() override;
  void CalcOutRasterProps(int i, TI_Raster* r) override;
  bool IsInvisible() override { return m_invisible; }

  void ShiftedBits(bool on) { m_shiftedBits = on; }
  bool IsShiftedBits() const { return m_shiftedBits; }
  bool IsTableReady() const { return m_tableReady; }

  // Builds the table for an input of that depth and sign into an output of outDepth
  // bits (what PrepareLUT does with the chain's rasters).
  void BuildTable(int inDepth, bool inSigned, int outDepth);

 protected:
  // The window's own table (grey levels), before the presentation table.
  void BuildWindowTable(int inDepth, bool inSigned, int outDepth);
  // Every grey level of the main table through the presentation table.
  void ApplyPresentationTable(int outDepth);
  bool m_shiftedBits;
};
