/*
 * Builds one record for each display device attached to the desktop, probes which accelerated
 * pixel formats it offers and decides whether the monitors in use can together show 10 bits per
 * channel. The default constructor runs the whole enumeration: rectangle and vendor first, then
 * the format probe, then a per-vendor pass that reads the EDID and judges the board. m_monitors
 * owns the records, while m_usedMonitors and the vendor maps only borrow pointers to them. A
 * separate helper loads the OpenGL entry points through GLEW. It shares one dummy window class
 * with the format probe, so each of them must unregister the class before the other can run.
 */
#include <hwcanvas/COGL_MonitorsHelper.h>

#include <GL/glew.h>

#include <mfc/CDC.h>
#include <user/dialogs.h>
#include <user/wgl.h>
#include <user/window.h>
#include <win32/diagnostics.h>
#include <win32/monitors.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

constexpr const char* kPixelBanner = "******************** COGLManager::InitializePixelFormats ********************\n\n";
constexpr const char* kExtBanner = "******************** COGLExtensionsFacade::InitializeExtensions ********************\n\n";

const char* const kNVidiaBoards[] = {"1800", "3700", "3800", "4600", "4800", "5600", "5800"};
const char* const kAtiBoards[] = {"V3600", "V5600", "V7600", "V8650", "V8600"};

// The cast to unsigned char matters: std::toupper is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

LRESULT DummyProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// Registration fails while the class is still registered, so every successful call needs a
// matching UnregisterClassA after its window is destroyed. CS_OWNDC gives the window a private
// device context, which keeps the pixel format set on it for as long as the window lives.
bool RegisterDummyClass() {
  WNDCLASSA wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = DummyProc;
  wc.lpszClassName = "OGLDummyClass";
  return RegisterClassA(&wc) != 0;
}

}  // namespace

// ---- records and lists ------------------------------------------------------------------

COGL_MonitorsHelper::COGL_MonitorsHelper() {
  // The lists must be filled first, because the enumeration searches them for the monitor models.
  InitializeLists();
  EnumerateMonitors();
}

// Works on given records instead of the hardware. Each one is copied, so the caller keeps its own.
// When two records carry the same display name the first stays and the later copy is deleted.
COGL_MonitorsHelper::COGL_MonitorsHelper(const std::vector<COGL_MonitorCapabilities>& records) {
  InitializeLists();
  for (const auto& r : records) {
    auto* copy = new COGL_MonitorCapabilities(r);
    auto [it, added] = m_monitors.emplace(copy->m_displayName, copy);
    if (!added) delete copy;
  }
}

// Frees the records through the owning map only. The entries of m_usedMonitors point to the same
// objects and must not be deleted as well.
COGL_MonitorsHelper::~COGL_MonitorsHelper() {
  for (auto& m : m_monitors) delete m.second;
}

// Class 1 and class 2 models. The find functions return positions in these vectors and
// SetMonitorModel indexes them with the result, so a search and its lookup must use the same list.
// Where several entries match, the earlier one wins.
void COGL_MonitorsHelper::InitializeLists() {
  m_medicalMonitors = {"Dome E2", "Dome E3", "Dome E5", "Dome Z10", "GS520",
                       "MD205MG-1", "MD213MG", "MD21GS-3MP", "MD21GS-2MP", "IF2105PM"};
  m_secondMonitors = {"R31"};
}

// The first name is accepted anywhere in the text and is tested before the second, which must
// stand as a separate word. Case does not matter, since the search runs on an upper-case copy.
E_OGL_GraphicAdapterVendor COGL_MonitorsHelper::GetGraphicAdapterVendor(const std::string& description) {
  const std::string upper = Upper(description);
  if (upper.find("NVIDIA") != std::string::npos) return OGL_VENDOR_NVIDIA;
  // "ATI" as a word of its own: "Corporation" or "Workstation" name no ATI board.
  for (size_t i = 0; (i = upper.find("ATI", i)) != std::string::npos; ++i) {
    // In "WORKSTATION" the match starts at index 6 and index 5 holds a T, so it is rejected. The
    // start and the end of the text count as word borders.
    const bool before = i == 0 || !std::isalnum(static_cast<unsigned char>(upper[i - 1]));
    const bool after = i + 3 >= upper.size() || !std::isalnum(static_cast<unsigned char>(upper[i + 3]));
    if (before && after) return OGL_VENDOR_ATI;
  }
  return OGL_VENDOR_OTHER;
}

// A case-sensitive substring search, so the board number may stand anywhere in the adapter
// description.
bool COGL_MonitorsHelper::NVApiIsGrayscaleGPU(const std::string& name) {
  return std::any_of(std::begin(kNVidiaBoards), std::end(kNVidiaBoards),
                     [&](const char* n) { return name.find(n) != std::string::npos; });
}

bool COGL_MonitorsHelper::AtiIsGrayscaleGPU(const std::string& name) {
  return std::any_of(std::begin(kAtiBoards), std::end(kAtiBoards),
                     [&](const char* n) { return name.find(n) != std::string::npos; });
}

// Looks for each list entry as raw text anywhere in the EDID bytes and returns the index of the
// first entry found, or -1. The order of the list decides, not the position in the bytes.
int COGL_MonitorsHelper::NVApiFindMonitor(const unsigned char* bytes, size_t length, const std::vector<std::string>& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string& entry = list[i];
    // An empty entry matches at once, even when there are no bytes to search.
    if (entry.empty()) return static_cast<int>(i);
    // Entries longer than the data are skipped, as are all non-empty ones when bytes is null.
    if (!bytes || entry.size() > length) continue;
    // With 128 bytes and a 7-character entry, start runs from 0 to 121, so memcmp never reads past
    // the end.
    for (size_t start = 0; start + entry.size() <= length; ++start)
      if (std::memcmp(bytes + start, entry.data(), entry.size()) == 0) return static_cast<int>(i);
  }
  return -1;
}

// Unlike the byte search above, the whole name must be equal, including case and spaces.
int COGL_MonitorsHelper::AtiFindMonitor(const std::string& name, const std::vector<std::string>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == name) return static_cast<int>(i);
  return -1;
}

// ---- enumeration --------------------------------------------------------------------------

void COGL_MonitorsHelper::EnumerateMonitors() {
  // These maps borrow the records for the vendor passes below. Boards of other vendors go into
  // neither map and so get no EDID lookup.
  MonitorMap nvidia, ati;
  bool probeFailed = false;
  for (DWORD index = 0;; ++index) {
    DISPLAY_DEVICEA device{};
    device.cb = sizeof device;
    // A failing call marks the end of the device list. Detached devices are skipped with continue,
    // so the index still moves on past them.
    if (!EnumDisplayDevicesA(nullptr, index, &device, 0)) break;
    if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;
    // The current mode of the device: its monitor's rectangle on the desktop.
    struct Find {
      const char* name;
      RECT rect;
      bool found;
    } find{device.DeviceName, {}, false};
    // The callback has no captures, so the search state travels through the LPARAM. Passing the
    // address of a local works because the enumeration finishes before the call returns.
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR m, HDC, LPRECT, LPARAM data) -> BOOL {
          auto* f = reinterpret_cast<Find*>(data);
          MONITORINFOEXA mi{};
          // The size tells GetMonitorInfoA that the extended structure is passed. Without it
          // szDevice would not be filled and no name could match.
          mi.cbSize = sizeof mi;
          if (GetMonitorInfoA(m, &mi) && std::strcmp(mi.szDevice, f->name) == 0) {
            f->rect = mi.rcMonitor;
            f->found = true;
            // FALSE ends the enumeration as soon as the monitor is found.
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    auto* record = new COGL_MonitorCapabilities;
    record->m_displayName = device.DeviceName;
    record->m_adapterDescription = device.DeviceString;
    record->m_primary = (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
    record->m_vendor = GetGraphicAdapterVendor(record->m_adapterDescription);
    // A device without a matching monitor keeps the zero rectangle, so its position and size are
    // all 0.
    record->m_left = find.rect.left;
    record->m_top = find.rect.top;
    record->m_width = find.rect.right - find.rect.left;
    record->m_height = find.rect.bottom - find.rect.top;
    // Desktop coordinates may be negative: a monitor from -1280 to 0 gets left -1280, width 1280
    // and right 0.
    record->m_right = record->m_left + record->m_width;
    record->m_bottom = record->m_top + record->m_height;
    if (record->m_vendor == OGL_VENDOR_NVIDIA) nvidia[record->m_displayName] = record;
    if (record->m_vendor == OGL_VENDOR_ATI) ati[record->m_displayName] = record;
    // A probe that throws is logged and remembered, and the loop goes on, so the remaining devices
    // still get their records.
    try {
      InitializePixelFormats(*record);
    } catch (const std::exception& e) {
      KxDiagnosticAt(KxLevel::Warning, "%s%s\n", kPixelBanner, e.what());
      probeFailed = true;
    }
    // From here on m_monitors owns the record, unless the name is already taken.
    auto [it, added] = m_monitors.emplace(record->m_displayName, record);
    if (!added) {
      // The vendor maps were filled before the insertion, so the name must leave them before the
      // record is deleted. Otherwise the passes below would follow a dangling pointer.
      nvidia.erase(record->m_displayName);
      ati.erase(record->m_displayName);
      delete record;
    }
  }
  try {
    if (!nvidia.empty()) EnumerateNVidiaDeviceCaps(nvidia);
    if (!ati.empty()) EnumerateATIDeviceCaps(ati);
  } catch (const std::exception& e) {
    KxDiagnosticAt(KxLevel::Warning, "%s\n", e.what());
    m_can10bits = false;
    return;
  }
  // One failed probe turns 10 bits off for the system as a whole, not just for its own device.
  if (probeFailed) m_can10bits = false;
}

void COGL_MonitorsHelper::InitializePixelFormats(COGL_MonitorCapabilities& record) {
  // -1 means that no format was found. Both start that way because every failure below simply
  // leaves them untouched. The probe then has two stages: an ordinary 32-bit format gives a
  // context, and that context gives access to the function that can ask for 10 bits per channel.
  record.m_thirtyBitsPixelFormat = -1;
  record.m_thirtyTwoBitsPixelFormat = -1;
  if (!RegisterDummyClass()) {
    KxDiagnosticAt(KxLevel::Warning, "%s********************  ********************\n", kPixelBanner);
    MessageBoxA(GetFocus(), "Unable to register dummy window class.", "COGLManager::InitializePixelFormats",
                MB_ICONINFORMATION);
    return;
  }
  // The window covers the rectangle of the monitor under test, so the formats are asked for on
  // that part of the desktop.
  HWND window = CreateWindowExA(0, "OGLDummyClass", "Dummy", WS_OVERLAPPEDWINDOW, record.m_left, record.m_top,
                                record.m_width, record.m_height, nullptr, nullptr, nullptr, nullptr);
  HDC dc = window ? GetDC(window) : nullptr;
  if (!window) KxDiagnosticAt(KxLevel::Warning, "%s********************  ********************\n", kPixelBanner);
  else if (!dc) KxDiagnosticAt(KxLevel::Warning, "%s******************** Unable to get hDC on the dummy window ********************\n", kPixelBanner);
  if (dc) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cAlphaBits = 8;
    const int format = ChoosePixelFormat(dc, &pfd);
    // ChoosePixelFormat only returns the closest match, so the format is described again to see
    // what it really offers. PFD_GENERIC_FORMAT marks the software implementation of GDI, which is
    // turned down along with formats lacking OpenGL support.
    PIXELFORMATDESCRIPTOR got{};
    bool ok = false;
    if (!format) {
      KxDiagnosticAt(KxLevel::Warning, "%s******************** Unable to retrieve 32bits pixel format. ********************\n", kPixelBanner);
    } else if (!DescribePixelFormat(dc, format, sizeof got, &got) || (got.dwFlags & PFD_GENERIC_FORMAT) ||
               !(got.dwFlags & PFD_SUPPORT_OPENGL)) {
      KxDiagnosticAt(KxLevel::Warning, "%s******************** Unable to get a hw accelerated 32 bits pixelformat ********************\n",
                   kPixelBanner);
    } else if (SetPixelFormat(dc, format, &got) != 1) {
      KxDiagnosticAt(KxLevel::Warning, "%s******************** Unable to set the 32 bits pixelformat ********************\n", kPixelBanner);
    } else {
      // Recorded only once the format has been set on the window, not when it was merely proposed.
      record.m_thirtyTwoBitsPixelFormat = format;
      ok = true;
    }
    if (ok) {
      // wglGetProcAddress returns extension functions only while a context is current, so one is
      // needed even though nothing is drawn.
      HGLRC rc = wglCreateContext(dc);
      if (!rc || !wglMakeCurrent(dc, rc)) {
        KxDiagnosticAt(KxLevel::Warning, "%s******************** Unable to create an OpenGL rendering context ********************\n",
                     kPixelBanner);
      } else {
        using ExtensionsString = const char* (*)(HDC);
        using ChooseFormat = BOOL (*)(HDC, const int*, const float*, UINT, int*, UINT*);
        using GetAttribs = BOOL (*)(HDC, int, int, UINT, const int*, int*);
        auto extensions = reinterpret_cast<ExtensionsString>(wglGetProcAddress("wglGetExtensionsStringARB"));
        auto choose = reinterpret_cast<ChooseFormat>(wglGetProcAddress("wglChoosePixelFormatARB"));
        auto attribs = reinterpret_cast<GetAttribs>(wglGetProcAddress("wglGetPixelFormatAttribivARB"));
        const char* text = extensions ? extensions(dc) : nullptr;
        // The blanks on both sides make the search match a whole name. Without them a longer name
        // such as WGL_ARB_pixel_format_float would pass for the extension.
        const std::string padded = std::string(" ") + (text ? text : "") + " ";
        if (!choose || !attribs || padded.find(" WGL_ARB_pixel_format ") == std::string::npos) {
          KxDiagnosticAt(KxLevel::Warning, "%s******************** WGL_ARB_pixel_format not supported ********************\n", kPixelBanner);
        } else {
          // Name and value pairs, ended by a single 0. The colour depths are minimums, while full
          // acceleration has to match exactly.
          const int want[] = {WGL_DRAW_TO_WINDOW_ARB, 1, WGL_DOUBLE_BUFFER_ARB, 1,
                              WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB, WGL_RED_BITS_ARB, 10,
                              WGL_GREEN_BITS_ARB, 10, WGL_BLUE_BITS_ARB, 10, 0};
          int chosen = 0;
          UINT count = 0;
          // The call can succeed and still find nothing, so the return value and count are tested
          // separately.
          if (!choose(dc, want, nullptr, 1, &chosen, &count)) {
            KxDiagnosticAt(KxLevel::Warning, "%s******************** wglChoosePixelFormat failed ********************\n", kPixelBanner);
          } else if (count == 0) {
            KxDiagnosticAt(KxLevel::Warning, "%s******************** No 10 bit per channel WGL_ARB_pixel_formats found ********************\n",
                         kPixelBanner);
          } else {
            const int redName = WGL_RED_BITS_ARB;
            // Starts at 0 so that a failed query reads as a missing channel and the format is not
            // recorded.
            int red = 0;
            attribs(dc, chosen, 0, 1, &redName, &red);
            if (red == 0)
              KxDiagnosticAt(KxLevel::Warning, "%s******************** Red bits channel should have 10 bits ********************\n",
                           kPixelBanner);
            else record.m_thirtyBitsPixelFormat = chosen;
          }
        }
      }
      // The context is taken off the thread before it is deleted. This also runs when
      // wglMakeCurrent failed, and rc is tested because its creation may have failed too.
      wglMakeCurrent(nullptr, nullptr);
      if (rc) wglDeleteContext(rc);
    }
    ReleaseDC(window, dc);
  }
  // Derived from the format number, so it is set after all the branches that may store one.
  record.m_thirtyBitsFormatFound = record.m_thirtyBitsPixelFormat != -1;
  // The window goes before the class, because a class with a living window cannot be unregistered
  // and the next RegisterDummyClass would fail.
  if (window) DestroyWindow(window);
  UnregisterClassA("OGLDummyClass", nullptr);
}

// The board query libraries of the drivers are not used here: the board's name is the
// renderer string of its OpenGL driver (in the adapter description) and each monitor's EDID
// comes from the X server (RandR), which is what those libraries would have read.
void COGL_MonitorsHelper::EnumerateNVidiaDeviceCaps(MonitorMap& map) {
  for (auto& [name, record] : map) {
    // Room for the 128-byte base block of the EDID and one extension block.
    unsigned char edid[256];
    const int length = KxGetDisplayDeviceEDID(name.c_str(), edid, static_cast<int>(sizeof edid));
    // A negative length is reported as a read error, while 0 passes silently. In both cases the
    // model stays as it was and the board is still judged below.
    if (length < 0) KxDiagnosticAt(KxLevel::Warning, "NVApiCheckError : %s\n", "the monitor's EDID cannot be read");
    if (length > 0) SetMonitorModel(*record, NVApiFindMonitor(edid, static_cast<size_t>(length), m_medicalMonitors),
                                    NVApiFindMonitor(edid, static_cast<size_t>(length), m_secondMonitors));
    record->m_greyCapableBoard = NVApiIsGrayscaleGPU(record->m_adapterDescription);
  }
}

void COGL_MonitorsHelper::EnumerateATIDeviceCaps(MonitorMap& map) {
  for (auto& [name, record] : map) {
    unsigned char edid[256];
    const int length = KxGetDisplayDeviceEDID(name.c_str(), edid, static_cast<int>(sizeof edid));
    if (length < 0) KxDiagnosticAt(KxLevel::Warning, "ADL Initialization Error!\n");
    if (length > 0) {
      // Here the name is first taken out of its EDID descriptor and then compared as a whole,
      // whereas the other vendor's pass searches all the bytes.
      const std::string model = EdidMonitorName(edid, static_cast<size_t>(length));
      SetMonitorModel(*record, AtiFindMonitor(model, m_medicalMonitors), AtiFindMonitor(model, m_secondMonitors));
    }
    record->m_greyCapableBoard = AtiIsGrayscaleGPU(record->m_adapterDescription);
  }
}

// Takes the two search results, where -1 means not found. A hit in the medical list wins over one
// in the second list, and with neither the record keeps its model and class.
void COGL_MonitorsHelper::SetMonitorModel(COGL_MonitorCapabilities& record, int medical, int second) const {
  if (medical >= 0) {
    record.m_monitorModel = m_medicalMonitors[static_cast<size_t>(medical)];
    record.m_monitorClass = 1;
  } else if (second >= 0) {
    record.m_monitorModel = m_secondMonitors[static_cast<size_t>(second)];
    record.m_monitorClass = 2;
  }
}

std::string COGL_MonitorsHelper::EdidMonitorName(const unsigned char* edid, size_t length) {
  // The four 18-byte descriptors of the base block; a display descriptor (first three bytes
  // zero) of tag 0xFC holds up to 13 characters of the name, ended by a line feed.
  for (size_t at = 54; at + 18 <= std::min<size_t>(length, 126); at += 18) {
    // The descriptors start at 54, 72, 90 and 108, and the last one ends at 126. If only 100 bytes
    // were read, the ones at 54 and 72 are examined and the loop stops at 90, since 90 + 18
    // exceeds 100.
    const unsigned char* d = edid + at;
    if (d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != 0xFC) continue;
    std::string name;
    // The text occupies bytes 5 to 17. A zero byte ends it as well as a line feed, and the padding
    // blanks are cut afterwards so that the exact comparison can succeed.
    for (size_t i = 5; i < 18 && d[i] != 0x0A && d[i] != 0; ++i) name += static_cast<char>(d[i]);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  }
  return std::string();
}

// ---- used monitors and the check ------------------------------------------------------------

void COGL_MonitorsHelper::CheckSystem10bitsCompatibility() {
  // With no monitor in use the earlier verdict and vendor are kept.
  if (m_usedMonitors.empty()) return;
  // The first monitor's vendor serves as the reference. Two capable boards of that vendor give
  // true and one incapable board among them gives false. Only the board is judged here; whether a
  // 30-bit format was found is left to IsMonitorSupporting10bitsOpenGL.
  auto it = m_usedMonitors.begin();
  const E_OGL_GraphicAdapterVendor reference = it->second->m_vendor;
  bool result = it->second->m_greyCapableBoard;
  for (++it; it != m_usedMonitors.end(); ++it) {
    result = result && it->second->m_greyCapableBoard;
    if (it->second->m_vendor != reference) {
      m_can10bits = false;  // boards of two vendors: the vendor stays as it was
      return;
    }
  }
  m_can10bits = result;
  m_vendor10bits = reference;
  // Overrides the verdict for an unsupported vendor, whose record may still be marked capable when
  // it came in through the constructor that takes records.
  if (reference == OGL_VENDOR_OTHER) m_can10bits = false;
}

// The name must match the key exactly. The returned pointer is borrowed from the map, and nullptr
// means that the name is unknown.
COGL_MonitorCapabilities* COGL_MonitorsHelper::GetMonitorByDisplayName(const std::string& name,
                                                                       const MonitorMap& map) const {
  auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}

COGL_MonitorCapabilities* COGL_MonitorsHelper::GetHostMonitorByPoint(const FWK::Point& p) const {
  for (const auto& m : m_monitors) {
    const COGL_MonitorCapabilities& r = *m.second;
    if (r.m_left <= p.x && p.x <= r.m_right && r.m_top <= p.y && p.y <= r.m_bottom) return m.second;
  }
  return nullptr;
}

// A window belongs to the monitor that holds the centre of its client area, even if it reaches
// over onto others. A null dc, a dc without a handle or one without a window gives nullptr.
COGL_MonitorCapabilities* COGL_MonitorsHelper::GetHostMonitorByDC(CDC* dc) const {
  if (!dc || !dc->GetSafeHdc()) return nullptr;
  HWND window = WindowFromDC(dc->GetSafeHdc());
  if (!window) return nullptr;
  RECT client{};
  GetClientRect(window, &client);
  // The client rectangle is relative to the window: the monitors are on the desktop.
  POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  // With an 800 by 600 client area whose corner lies at (1920, 0), the centre (400, 300) becomes
  // (2320, 300) on the desktop.
  ClientToScreen(window, &centre);
  return GetHostMonitorByPoint(FWK::Point{centre.x, centre.y});
}

// All four edges must equal those of a known monitor; a rectangle that merely lies inside one
// returns false.
bool COGL_MonitorsHelper::SetUsedMonitorByCoordinates(const RECT& r) {
  for (const auto& m : m_monitors) {
    const COGL_MonitorCapabilities& c = *m.second;
    if (c.m_left != r.left || c.m_top != r.top || c.m_right != r.right || c.m_bottom != r.bottom) continue;
    // A monitor already in use counts as success and needs no new check, because the set has not
    // changed.
    if (m_usedMonitors.count(c.m_displayName)) return true;
    m_usedMonitors[c.m_displayName] = m.second;
    CheckSystem10bitsCompatibility();
    return true;
  }
  return false;
}

// Takes the monitor out of the used set only. Its record stays in m_monitors and can be selected
// again.
bool COGL_MonitorsHelper::RemoveUsedMonitorByCoordinates(const RECT& r) {
  for (auto it = m_usedMonitors.begin(); it != m_usedMonitors.end(); ++it) {
    const COGL_MonitorCapabilities& c = *it->second;
    if (c.m_left == r.left && c.m_top == r.top && c.m_right == r.right && c.m_bottom == r.bottom) {
      m_usedMonitors.erase(it);
      // Returning straight away also avoids touching the iterator, which erase has made invalid.
      return true;
    }
  }
  return false;
}

// Both are needed: a board known to be capable, and a 30-bit format actually found on this
// monitor.
bool COGL_MonitorsHelper::IsMonitorSupporting10bitsOpenGL(const COGL_MonitorCapabilities& record) {
  return record.m_greyCapableBoard && record.m_thirtyBitsFormatFound;
}

// ---- extension entry points ----------------------------------------------------------------

int COGL_ExtensionsHelper::InitializeExtensions() {
  // Logs the line and returns 0. Only the first use returns that value; the later ones rely on
  // result still being 0, so that control reaches the shared cleanup.
  auto fail = [](const char* line) {
    KxDiagnosticAt(KxLevel::Trace, "%s%s", kExtBanner, line);
    return 0;
  };
  if (!RegisterDummyClass()) return fail("******************** Unable to register dummy window class ********************\n");
  int result = 0;
  HWND window = CreateWindowExA(0, "OGLDummyClass", "Dummy", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  HDC dc = window ? GetDC(window) : nullptr;
  // Set as soon as the context is created, so the cleanup also deletes it when making it current
  // fails.
  HGLRC rc = nullptr;
  if (!window) {
    fail("******************** Unable to create the OpenGL dummy window ********************\n");
  } else if (!dc) {
    fail("******************** ERROR: Unable to get the window hDC ********************\n");
  } else {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 24;
    const int format = ChoosePixelFormat(dc, &pfd);
    PIXELFORMATDESCRIPTOR got{};
    if (!format) {
      fail("******************** Unable to retrieve 24bits pixel format ********************\n");
    } else if (!DescribePixelFormat(dc, format, sizeof got, &got) || (got.dwFlags & PFD_GENERIC_FORMAT) ||
               !(got.dwFlags & PFD_SUPPORT_OPENGL)) {
      fail("******************** Unable to get a hw accelerated pixelformat ********************\n");
    } else if (!SetPixelFormat(dc, format, &got) || !(rc = wglCreateContext(dc)) || !wglMakeCurrent(dc, rc)) {
      fail("******************** Unable to create an OpenGL rendering context ********************\n");
    } else if (!wglGetProcAddress("wglGetExtensionsStringARB")) {
      fail("******************** Unable to get wglGetExtensionsStringARB function pointer ********************\n");
    } else {
      // Must be set before glewInit. It makes GLEW load entry points even where the driver's
      // extension string does not list them.
      glewExperimental = GL_TRUE;
      result = glewInit() == GLEW_OK ? 1 : 0;
      // glewInit can leave an error behind. The queue is emptied so that later error checks do not
      // report it as their own.
      while (glGetError() != GL_NO_ERROR) {
      }
    }
  }
  // The cleanup runs in reverse order of creation and tests each handle, so it serves every branch
  // above.
  wglMakeCurrent(nullptr, nullptr);
  if (rc) wglDeleteContext(rc);
  if (dc) ReleaseDC(window, dc);
  if (window) DestroyWindow(window);
  UnregisterClassA("OGLDummyClass", nullptr);
  return result;
}
