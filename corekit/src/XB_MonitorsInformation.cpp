#include <corekit/XB_MonitorsInformation.h>

#include <win32/monitors.h>

#include <algorithm>
#include <climits>

namespace VARN_Utils {
namespace {

BOOL AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* monitors = reinterpret_cast<std::vector<XB_MonitorRecord>*>(data);
  MONITORINFOEXA info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return FALSE;  // ends the enumeration
  XB_MonitorRecord r;
  r.left = info.rcMonitor.left;
  r.top = info.rcMonitor.top;
  r.width = static_cast<unsigned int>(info.rcMonitor.right - info.rcMonitor.left);
  r.height = static_cast<unsigned int>(info.rcMonitor.bottom - info.rcMonitor.top);
  r.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  int w = 0, h = 0;
  if (KxGetDisplayDeviceSizeMM(info.szDevice, &w, &h)) {
    r.widthMM = static_cast<unsigned int>(std::max(w, 0));
    r.heightMM = static_cast<unsigned int>(std::max(h, 0));
  }
  monitors->push_back(r);
  return TRUE;
}

}  // namespace

XB_MonitorsInformation::XB_MonitorsInformation() {
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&m_monitors));
  if (m_monitors.empty()) return;
  long long left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const auto& m : m_monitors) {
    left = std::min<long long>(left, m.left);
    top = std::min<long long>(top, m.top);
    right = std::max<long long>(right, static_cast<long long>(m.left) + m.width);
    bottom = std::max<long long>(bottom, static_cast<long long>(m.top) + m.height);
  }
  m_displayLeft = static_cast<int>(left);
  m_displayTop = static_cast<int>(top);
  m_displayWidth = static_cast<unsigned int>(right - left);
  m_displayHeight = static_cast<unsigned int>(bottom - top);
}

unsigned int XB_MonitorsInformation::GetMainMonitorIndex() const {
  for (size_t i = 0; i < m_monitors.size(); ++i)
    if (m_monitors[i].primary) return static_cast<unsigned int>(i);
  return 0;
}

int XB_MonitorsInformation::GetMonitorIndex(int x, int y) const {
  for (size_t i = 0; i < m_monitors.size(); ++i) {
    const auto& m = m_monitors[i];
    if (x >= m.left && static_cast<long long>(x) < static_cast<long long>(m.left) + m.width && y >= m.top &&
        static_cast<long long>(y) < static_cast<long long>(m.top) + m.height)
      return static_cast<int>(i);
  }
  return -1;
}

bool XB_MonitorsInformation::GetMonitorCoordinates(unsigned int index, int* left, int* top, unsigned int* width,
                                                   unsigned int* height) const {
  if (index >= m_monitors.size()) return false;
  const auto& m = m_monitors[index];
  if (left) *left = m.left;
  if (top) *top = m.top;
  if (width) *width = m.width;
  if (height) *height = m.height;
  return true;
}

bool XB_MonitorsInformation::GetMonitorSizesInMillimeter(unsigned int index, unsigned int* width,
                                                         unsigned int* height) const {
  if (index >= m_monitors.size()) return false;
  if (width) *width = m_monitors[index].widthMM;
  if (height) *height = m_monitors[index].heightMM;
  return true;
}

void XB_MonitorsInformation::GetDisplayAreaCoordinates(int* left, int* top, unsigned int* width,
                                                       unsigned int* height) const {
  if (left) *left = m_displayLeft;
  if (top) *top = m_displayTop;
  if (width) *width = m_displayWidth;
  if (height) *height = m_displayHeight;
}

bool XB_MonitorsInformation::GetViewerArea(bool includePrimary, bool firstOnly, int* top, int* left, int* bottom,
                                           int* right, unsigned int* width, unsigned int* height) const {
  int t = 10000, l = 10000, b = -10000, r = -10000;
  unsigned int w = 0, h = 0;
  bool result = true;
  const unsigned int primary = GetMainMonitorIndex();
  const XB_MonitorRecord* previous = nullptr;
  unsigned int referenceWidth = 0;
  for (size_t i = 0; i < m_monitors.size(); ++i) {
    const auto& m = m_monitors[i];
    if (!includePrimary && i == primary && m_monitors.size() >= 2) continue;
    if (!previous) {
      referenceWidth = m.width;
    } else if (m.width != referenceWidth || m.height != previous->height) {
      break;  // the run of equally sized monitors ends here
    }
    previous = &m;
    if (w == 0) w = m.width;
    if (h == 0) h = m.height;
    if (m.width != w || m.height != h) {
      result = false;
      break;
    }
    l = std::min(l, m.left);
    r = std::max(r, m.left + static_cast<int>(m.width));
    t = std::min(t, m.top);
    b = std::max(b, m.top + static_cast<int>(m.height));
    if (firstOnly) break;
  }
  if (top) *top = t;
  if (left) *left = l;
  if (bottom) *bottom = b;
  if (right) *right = r;
  if (width) *width = w;
  if (height) *height = h;
  return result;
}

}  // namespace VARN_Utils
