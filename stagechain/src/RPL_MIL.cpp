/*
 * Gives the two board-bound stages a form that works with no board: both hand on the raster of
 * their input untouched, so a chain holding them still passes its image through. The windowing
 * stage goes one step further and records the window's width and centre with the input's depth and
 * sign, but no pixel changes.
 */
#include <stagechain/RPL_MIL.h>
#include <stagechain/RPL_Pipeline.h>

#include <win32/diagnostics.h>

#include <atomic>

// ---- RPL_MILGE --------------------------------------------------------------------------

RPL_MILGE::RPL_MILGE(RPL_Stage* input) : RPL_BaseGE(input), m_wnd(nullptr) { m_type = RPL_TYPE_GE | RPL_TYPE_BLT; }

// A copy starts with no window of its own: m_wnd is reset, not shared with the stage it was cloned
// from.
RPL_MILGE::RPL_MILGE(const RPL_MILGE& other) : RPL_BaseGE(other), m_wnd(nullptr) {}

bool RPL_MILGE::IsKindOf(const char* name) const { return SameClassName(name, "RPL_MILGE") || RPL_BaseGE::IsKindOf(name); }
const char* RPL_MILGE::GClassName() const { return "RPL_MILGE"; }

TI_Raster* RPL_MILGE::GetOutRaster(int i) { return InputRaster(i); }

void RPL_MILGE::CalcOutRasterProps(int i, TI_Raster* r) {
  if (RPL_Stage* in = GetInputStage(0)) in->CalcOutRasterProps(i, r);
}

// Without a board there is no board LUT or bitmap to answer.
bool RPL_MILGE::GetParam(RPL_ParamType kind, void* p) {
  if (kind == RPL_PARAM_MIL_LUT || kind == RPL_PARAM_MIL_BITMAP) return false;
  return RPL_BaseGE::GetParam(kind, p);
}

RPL_Stage* RPL_MILGE::Clone() { return new RPL_MILGE(*this); }

void RPL_MILGE::Work([[maybe_unused]] int i) {
  // The image stays in the input raster: no board bitmap to fill or show.
}

// ---- RPL_MILWindowing -------------------------------------------------------------------

RPL_MILWindowing::RPL_MILWindowing(RPL_Stage* input)
    : RPL_BaseWindowing(input), m_boardWidth(0), m_boardCentre(0), m_boardDepth(0), m_boardSigned(false) {
  m_from = 0;
  m_to = 1000;
}

bool RPL_MILWindowing::IsKindOf(const char* name) const {
  return SameClassName(name, "RPL_MILWindowing") || RPL_BaseWindowing::IsKindOf(name);
}
const char* RPL_MILWindowing::GClassName() const { return "RPL_MILWindowing"; }

void RPL_MILWindowing::Render([[maybe_unused]] bool sizeOnly) {
  // The IDs are updated only after Work, so a further Render returns here until something makes
  // the stage out of date again.
  if (IsUpToDate()) return;
  Work(0);
  UpdateIDs();
}

TI_Raster* RPL_MILWindowing::GetOutRaster(int i) { return InputRaster(i); }

RPL_Stage* RPL_MILWindowing::Clone() {
  auto* s = new RPL_MILWindowing(*this);
  return s;
}

void RPL_MILWindowing::Work([[maybe_unused]] int i) {
  static std::atomic<bool> busy{false};
  bool expected = false;
  // The flag is shared by all instances: a call that finds another one at work returns at once,
  // without waiting, and leaves its board values as they were.
  if (!busy.compare_exchange_strong(expected, true)) return;
  TI_Raster r;
  if (RPL_Stage* in = GetInputStage(0)) in->CalcOutRasterProps(0, &r);
  // With the constructor's range of 0 to 1000 this gives width 1000 and centre 500.
  m_boardWidth = m_to - m_from;
  m_boardCentre = (m_from + m_to) / 2;
  m_boardDepth = r.bitsPerPixel;
  m_boardSigned = r.isSigned;
  // The window would be programmed into the board's LUT; no board answers here.
  busy = false;
}
