// Stages of an imaging-board display path (a hardware bitmap with its own look-up table).
// No such board is driven on this system: both stages pass their input through, as the
// path does when the board is absent. RPL_MILWindowing computes the board window it
// would program; RPL_MILGE owns no raster and answers its input's.
#pragma once

#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Windowing.h>

#include <win32/types.h>

class RPL_MILGE : public RPL_BaseGE {
 public:
  explicit RPL_MILGE(RPL_Stage* input = nullptr);
  RPL_MILGE(const RPL_MILGE& other);

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  TI_Raster* GetOutRaster(int i) override;
  void CalcOutRasterProps(int i, TI_Raster* r) override;
  bool GetParam(RPL_ParamType kind, void* p) override;
  RPL_Stage* Clone() override;
  void Work(int i) override;
  bool AllocateOutputRasters([[maybe_unused]] unsigned n, [[maybe_unused]] bool sizeOnly) override { return false; }
  // The board stages allocate nothing of their own.
  virtual bool AllocateOutputRasters([[maybe_unused]] unsigned n) { return false; }

  void SetWnd(HWND wnd) { m_wnd = wnd; }
  HWND GetWnd() const { return m_wnd; }

 protected:
  HWND m_wnd;
};

class RPL_MILWindowing : public RPL_BaseWindowing {
 public:
  explicit RPL_MILWindowing(RPL_Stage* input = nullptr);
  RPL_MILWindowing(const RPL_MILWindowing& other) = default;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  void Render(bool sizeOnly) override;
  TI_Raster* GetOutRaster(int i) override;
  void CalcOutRasterProps([[maybe_unused]] int i, [[maybe_unused]] TI_Raster* r) override {}
  RPL_Stage* Clone() override;
  void Work(int i) override;
  bool AllocateOutputRasters([[maybe_unused]] unsigned n, [[maybe_unused]] bool sizeOnly) override { return false; }
  virtual bool AllocateOutputRasters([[maybe_unused]] unsigned n) { return false; }

  // The board window of the last work: width to - from, centre (from + to) / 2, the
  // depth and sign of the input raster.
  int GetBoardWidth() const { return m_boardWidth; }
  int GetBoardCentre() const { return m_boardCentre; }
  int GetBoardDepth() const { return m_boardDepth; }
  bool GetBoardSigned() const { return m_boardSigned; }

 protected:
  int m_boardWidth;
  int m_boardCentre;
  int m_boardDepth;
  bool m_boardSigned;
};
