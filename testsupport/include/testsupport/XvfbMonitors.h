// Test fixture: a private Xvfb server on a free display number, whose screen is divided
// into the given RandR monitors, with DISPLAY pointing at it for the fixture's lifetime.
// Xvfb picks its own free display (-displayfd), so tests can run in parallel.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace kxtest {

struct TestMonitor {
  const char* name;
  int x, y, width, height;
  int widthMM, heightMM;
  bool primary;
};

class XvfbMonitors {
 public:
  // Starts the server (its screen of that depth: 24, or 30 for 10 bits per colour) and
  // defines the monitors; Ready() tells whether it worked, and Why() says what was missing
  // when it did not.
  explicit XvfbMonitors(const std::vector<TestMonitor>& monitors, int depth = 24);
  ~XvfbMonitors();
  XvfbMonitors(const XvfbMonitors&) = delete;
  XvfbMonitors& operator=(const XvfbMonitors&) = delete;

  bool Ready() const { return m_ready; }
  const std::string& Why() const { return m_why; }
  // Gives the screen's output (the one the first monitor takes) an EDID property with
  // these bytes, as a connected monitor's driver does; false when it could not.
  bool SetOutputEdid(const std::vector<unsigned char>& edid);

 private:
  bool Start(const std::vector<TestMonitor>& monitors, int depth);
  bool Define(const std::vector<TestMonitor>& monitors);

  bool m_ready = false;
  bool m_hadDisplay = false;
  std::string m_oldDisplay;
  std::string m_display;
  std::string m_why;
  pid_t m_pid = -1;
};

// A 128-byte EDID base block (header, a maker code, checksum) whose monitor name
// descriptor holds the name (at most 13 characters).
std::vector<unsigned char> EdidBlock(const std::string& monitorName);

}  // namespace kxtest
