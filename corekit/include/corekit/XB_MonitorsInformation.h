// The display monitors of the desktop with their rectangles, primary flag and physical
// size; the rectangle of the whole desktop and the viewer area (the leading run of
// equally sized monitors on which images are shown).
#pragma once

#include <vector>

namespace VARN_Utils {

struct XB_MonitorRecord {
  int left = 0;                  // in desktop pixels
  int top = 0;
  unsigned int width = 0;        // in pixels
  unsigned int height = 0;
  bool primary = false;
  unsigned int widthMM = 0;      // physical size; 0 when unknown
  unsigned int heightMM = 0;
};

class XB_MonitorsInformation {
 public:
  // Enumerates the monitors; a monitor whose description cannot be read ends the
  // enumeration, those found before it stay.
  XB_MonitorsInformation();
  XB_MonitorsInformation(const XB_MonitorsInformation&) = default;
  XB_MonitorsInformation& operator=(const XB_MonitorsInformation&) = default;
  virtual ~XB_MonitorsInformation() = default;

  unsigned int GetNumberOfMonitors() const { return static_cast<unsigned int>(m_monitors.size()); }
  // The first monitor flagged primary; 0 when none is.
  unsigned int GetMainMonitorIndex() const;
  // The first monitor holding the point (right and bottom edges excluded); -1 when none.
  int GetMonitorIndex(int x, int y) const;
  // False for an index out of range; null pointers are skipped.
  bool GetMonitorCoordinates(unsigned int index, int* left, int* top, unsigned int* width,
                             unsigned int* height) const;
  bool GetMonitorSizesInMillimeter(unsigned int index, unsigned int* width, unsigned int* height) const;
  // The bounding rectangle of all monitors (all zero when there is none).
  void GetDisplayAreaCoordinates(int* left, int* top, unsigned int* width, unsigned int* height) const;
  // The bounding rectangle of the leading run of monitors of one size, the primary left
  // out unless includePrimary (or unless it is the only monitor), only the first with
  // firstOnly; width and height are the size of one of them. False when a monitor of the
  // run has another size than the first.
  bool GetViewerArea(bool includePrimary, bool firstOnly, int* top, int* left, int* bottom, int* right,
                     unsigned int* width, unsigned int* height) const;

 private:
  std::vector<XB_MonitorRecord> m_monitors;
  int m_displayLeft = 0;
  int m_displayTop = 0;
  unsigned int m_displayWidth = 0;
  unsigned int m_displayHeight = 0;
};

}  // namespace VARN_Utils
