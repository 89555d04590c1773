// The desktop's monitors as the system's monitor-information records, with the primary
// monitor's rectangle and unions of monitor rectangles.
#pragma once

#include <mfc/CArray.h>
#include <mfc/CRect.h>
#include <win32/monitors.h>

namespace VARN_Utils {

class CXB_Screens {
 public:
  // Reads every monitor of the desktop, in the system's order.
  CXB_Screens();
  virtual ~CXB_Screens() = default;

  int GetNumberOfMonitors() const { return static_cast<int>(m_arMonitors.GetSize()); }
  // The rectangle of the first record flagged exactly primary; all zero when none is.
  CRect GetMainMonitorSize() const;
  // With excludePrimary and more than one monitor: the first secondary monitor, or the
  // union of all secondary ones with allSecondary. Otherwise the union of all monitors.
  // Throws a new CInvalidArgException when there is no monitor at all.
  CRect ComputeMaxSize(bool excludePrimary, bool allSecondary) const;

 private:
  CArray<MONITORINFO, const MONITORINFO&> m_arMonitors;
};

}  // namespace VARN_Utils
