// What each desktop monitor offers for the 10-bit grey display (board vendor, 10-bit
// capable workstation board, monitor model, OpenGL pixel formats), the registry of the
// monitors in use, and the decision whether 10-bit OpenGL display is possible.
#pragma once

#include <foundation/GPoint.h>
#include <foundation/Singleton.h>
#include <win32/types.h>

#include <map>
#include <string>
#include <vector>

class CDC;

enum E_OGL_GraphicAdapterVendor { OGL_VENDOR_ATI = 0, OGL_VENDOR_NVIDIA = 1, OGL_VENDOR_OTHER = 2 };

class COGL_MonitorCapabilities {
  friend class COGL_MonitorsHelper;

 public:
  COGL_MonitorCapabilities(const COGL_MonitorCapabilities&) = default;
  COGL_MonitorCapabilities& operator=(const COGL_MonitorCapabilities&) = default;

  E_OGL_GraphicAdapterVendor GetVendor() const { return m_vendor; }
  bool IsPrimary() const { return m_primary; }
  const std::string& GetDisplayName() const { return m_displayName; }
  const std::string& GetAdapterDescription() const { return m_adapterDescription; }
  const std::string& GetMonitorModel() const { return m_monitorModel; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetLeft() const { return m_left; }
  int GetTop() const { return m_top; }
  int GetRight() const { return m_right; }
  int GetBottom() const { return m_bottom; }
  int GetMonitorClass() const { return m_monitorClass; }
  bool IsGreyCapableBoard() const { return m_greyCapableBoard; }
  bool IsThirtyBitsFormatFound() const { return m_thirtyBitsFormatFound; }
  int GetThirtyBitsPixelFormatIndex() const { return m_thirtyBitsPixelFormat; }
  int GetThirtyTwoBitsPixelFormatIndex() const { return m_thirtyTwoBitsPixelFormat; }

 protected:
  COGL_MonitorCapabilities() = default;

  E_OGL_GraphicAdapterVendor m_vendor = OGL_VENDOR_OTHER;
  bool m_primary = false;
  std::string m_displayName = "Unknown";
  std::string m_adapterDescription = "Unknown";
  std::string m_monitorModel = "Unknown";
  int m_width = 0, m_height = 0;
  int m_left = 0, m_top = 0;
  int m_right = 0, m_bottom = 0;
  int m_monitorClass = 0;
  bool m_greyCapableBoard = false;
  bool m_thirtyBitsFormatFound = false;
  int m_thirtyBitsPixelFormat = -1;
  int m_thirtyTwoBitsPixelFormat = -1;
};

class COGL_MonitorsHelper : public FWK::Singleton<COGL_MonitorsHelper> {
 public:
  using MonitorMap = std::map<std::string, COGL_MonitorCapabilities*>;

  // Fills the monitor lists and enumerates the desktop's monitors.
  COGL_MonitorsHelper();
  // Takes copies of the given records in place of the enumeration (programs and tests
  // that describe their monitors themselves).
  explicit COGL_MonitorsHelper(const std::vector<COGL_MonitorCapabilities>& records);
  ~COGL_MonitorsHelper();
  COGL_MonitorsHelper(const COGL_MonitorsHelper&) = delete;
  COGL_MonitorsHelper& operator=(const COGL_MonitorsHelper&) = delete;

  bool CanDisplay10bitsOGL() const { return m_can10bits; }
  E_OGL_GraphicAdapterVendor Get10bitsOGLDisplayVendor() const { return m_vendor10bits; }
  const MonitorMap& GetMonitorsMap() const { return m_monitors; }
  const MonitorMap& GetUsedMonitorsMap() const { return m_usedMonitors; }
  COGL_MonitorCapabilities* GetMonitorByDisplayName(const std::string& name, const MonitorMap& map) const;
  // The first monitor (display-name order) whose rectangle, edges included, holds the
  // point in desktop coordinates.
  COGL_MonitorCapabilities* GetHostMonitorByPoint(const FWK::Point& point) const;
  // The monitor at the centre of the client area of the context's window.
  COGL_MonitorCapabilities* GetHostMonitorByDC(CDC* dc) const;
  bool SetUsedMonitorByCoordinates(const RECT& r);
  bool RemoveUsedMonitorByCoordinates(const RECT& r);
  static bool IsMonitorSupporting10bitsOpenGL(const COGL_MonitorCapabilities& record);

  // Vendor of a board description: "NVIDIA" anywhere, else the word "ATI".
  static E_OGL_GraphicAdapterVendor GetGraphicAdapterVendor(const std::string& description);
  static bool NVApiIsGrayscaleGPU(const std::string& name);
  static bool AtiIsGrayscaleGPU(const std::string& name);
  // Index of the first list entry found in the bytes (an empty entry matches at once), -1.
  static int NVApiFindMonitor(const unsigned char* bytes, size_t length, const std::vector<std::string>& list);
  // Index of the list entry equal to the name, -1.
  static int AtiFindMonitor(const std::string& name, const std::vector<std::string>& list);
  // The monitor name an EDID block gives in its name descriptor (trailing blanks taken
  // off); empty when it has none.
  static std::string EdidMonitorName(const unsigned char* edid, size_t length);
  const std::vector<std::string>& GetMedicalMonitorList() const { return m_medicalMonitors; }
  const std::vector<std::string>& GetSecondMonitorList() const { return m_secondMonitors; }

 protected:
  void InitializeLists();
  void EnumerateMonitors();
  void InitializePixelFormats(COGL_MonitorCapabilities& record);
  void EnumerateNVidiaDeviceCaps(MonitorMap& map);
  void EnumerateATIDeviceCaps(MonitorMap& map);
  void CheckSystem10bitsCompatibility();
  // The model of the first list that matched (medical: class 1, second: class 2); nothing
  // when neither index is found (-1).
  void SetMonitorModel(COGL_MonitorCapabilities& record, int medical, int second) const;

 private:
  MonitorMap m_monitors;
  MonitorMap m_usedMonitors;
  std::vector<std::string> m_medicalMonitors;
  std::vector<std::string> m_secondMonitors;
  bool m_can10bits = false;
  E_OGL_GraphicAdapterVendor m_vendor10bits = OGL_VENDOR_OTHER;
};

class COGL_ExtensionsHelper {
 public:
  // Loads the OpenGL extension entry points through a dummy window: 1 when done, else 0.
  static int InitializeExtensions();
};
