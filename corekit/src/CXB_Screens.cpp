#include <corekit/CXB_Screens.h>

#include <mfc/CInvalidArgException.h>

#include <algorithm>

namespace VARN_Utils {
namespace {

BOOL AddScreen(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* screens = reinterpret_cast<CArray<MONITORINFO, const MONITORINFO&>*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) screens->Add(info);
  return TRUE;  // the enumeration always goes on
}

void Extend(CRect& all, const RECT& r, bool& first) {
  if (first) {
    all = r;
    first = false;
    return;
  }
  all.SetRect(std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
              std::max(all.bottom, r.bottom));
}

}  // namespace

CXB_Screens::CXB_Screens() {
  EnumDisplayMonitors(nullptr, nullptr, AddScreen, reinterpret_cast<LPARAM>(&m_arMonitors));
}

CRect CXB_Screens::GetMainMonitorSize() const {
  for (INT_PTR i = 0; i < m_arMonitors.GetSize(); ++i)
    if (m_arMonitors[i].dwFlags == MONITORINFOF_PRIMARY) return CRect(m_arMonitors[i].rcMonitor);
  return CRect();
}

CRect CXB_Screens::ComputeMaxSize(bool excludePrimary, bool allSecondary) const {
  if (m_arMonitors.IsEmpty()) AfxThrowInvalidArgException();
  CRect result;
  bool first = true;
  if (excludePrimary && m_arMonitors.GetSize() > 1) {
    for (INT_PTR i = 0; i < m_arMonitors.GetSize(); ++i) {
      const MONITORINFO& m = m_arMonitors[i];
      if (m.dwFlags == MONITORINFOF_PRIMARY) continue;
      if (!allSecondary) return CRect(m.rcMonitor);
      Extend(result, m.rcMonitor, first);
    }
    if (!first) return result;
  }
  for (INT_PTR i = 0; i < m_arMonitors.GetSize(); ++i) Extend(result, m_arMonitors[i].rcMonitor, first);
  return result;
}

}  // namespace VARN_Utils
