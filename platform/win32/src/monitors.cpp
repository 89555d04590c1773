#include <win32/errors.h>
#include <win32/monitors.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// The X libraries are loaded when first needed, so that programs without a display (and
// machines without the libraries) run with the default monitor and nothing links them.
namespace {

struct XApi {
  decltype(&XOpenDisplay) openDisplay = nullptr;
  decltype(&XCloseDisplay) closeDisplay = nullptr;
  decltype(&XDefaultRootWindow) defaultRootWindow = nullptr;
  decltype(&XDefaultScreen) defaultScreen = nullptr;
  decltype(&XDisplayWidth) displayWidth = nullptr;
  decltype(&XDisplayHeight) displayHeight = nullptr;
  decltype(&XDisplayWidthMM) displayWidthMM = nullptr;
  decltype(&XDisplayHeightMM) displayHeightMM = nullptr;
  decltype(&XGetAtomName) getAtomName = nullptr;
  decltype(&XInternAtom) internAtom = nullptr;
  decltype(&XGetWindowProperty) getWindowProperty = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XRRQueryExtension) rrQueryExtension = nullptr;
  decltype(&XRRQueryVersion) rrQueryVersion = nullptr;
  decltype(&XRRGetMonitors) rrGetMonitors = nullptr;
  decltype(&XRRFreeMonitors) rrFreeMonitors = nullptr;
  decltype(&XRRGetOutputProperty) rrGetOutputProperty = nullptr;
  bool haveX11 = false;
  bool haveRandr = false;
};

template <class F>
bool Bind(void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  return fn != nullptr;
}

const XApi& Api() {
  static XApi api;
  static std::once_flag once;
  std::call_once(once, [] {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return;
    api.haveX11 = Bind(x11, "XOpenDisplay", api.openDisplay) && Bind(x11, "XCloseDisplay", api.closeDisplay) &&
                  Bind(x11, "XDefaultRootWindow", api.defaultRootWindow) &&
                  Bind(x11, "XDefaultScreen", api.defaultScreen) && Bind(x11, "XDisplayWidth", api.displayWidth) &&
                  Bind(x11, "XDisplayHeight", api.displayHeight) &&
                  Bind(x11, "XDisplayWidthMM", api.displayWidthMM) &&
                  Bind(x11, "XDisplayHeightMM", api.displayHeightMM) && Bind(x11, "XGetAtomName", api.getAtomName) &&
                  Bind(x11, "XInternAtom", api.internAtom) &&
                  Bind(x11, "XGetWindowProperty", api.getWindowProperty) && Bind(x11, "XFree", api.free);
    if (!api.haveX11) return;
    void* xrandr = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
    api.haveRandr = xrandr && Bind(xrandr, "XRRQueryExtension", api.rrQueryExtension) &&
                    Bind(xrandr, "XRRQueryVersion", api.rrQueryVersion) &&
                    Bind(xrandr, "XRRGetMonitors", api.rrGetMonitors) &&
                    Bind(xrandr, "XRRFreeMonitors", api.rrFreeMonitors) &&
                    Bind(xrandr, "XRRGetOutputProperty", api.rrGetOutputProperty);
  });
  return api;
}

struct Monitor {
  std::string device;
  RECT rect{};
  RECT work{};
  bool primary = false;
  bool reachable = false;  // a display device answers for it
  int widthMM = 0;
  int heightMM = 0;
  bool operator==(const Monitor& o) const {
    return device == o.device && rect.left == o.rect.left && rect.top == o.rect.top &&
           rect.right == o.rect.right && rect.bottom == o.rect.bottom && work.left == o.work.left &&
           work.top == o.work.top && work.right == o.work.right && work.bottom == o.work.bottom &&
           primary == o.primary && reachable == o.reachable && widthMM == o.widthMM && heightMM == o.heightMM;
  }
};

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return a;  // no overlap: the panel area says nothing here
  return r;
}

// The desktop's work area (_NET_WORKAREA of the current desktop), when the desktop sets one.
bool WorkArea(const XApi& x, Display* display, Window root, RECT& area) {
  const Atom atom = x.internAtom(display, "_NET_WORKAREA", True);
  if (atom == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (x.getWindowProperty(display, root, atom, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
          Success ||
      !data)
    return false;
  bool ok = false;
  if (type == XA_CARDINAL && format == 32 && count >= 4) {
    const long* v = reinterpret_cast<const long*>(data);  // format 32 items are longs
    area = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[0] + v[2]),
                static_cast<LONG>(v[1] + v[3])};
    ok = v[2] > 0 && v[3] > 0;
  }
  x.free(data);
  return ok;
}

std::vector<Monitor> AskDisplay() {
  std::vector<Monitor> found;
  const XApi& x = Api();
  Display* display = x.haveX11 ? x.openDisplay(nullptr) : nullptr;
  if (!display) {
    Monitor m;
    m.device = "DISPLAY1";
    m.rect = RECT{0, 0, 1920, 1080};
    m.work = m.rect;
    m.primary = true;
    found.push_back(m);
    return found;
  }
  const Window root = x.defaultRootWindow(display);
  int event = 0, error = 0, major = 0, minor = 0;
  if (x.haveRandr && x.rrQueryExtension(display, &event, &error) && x.rrQueryVersion(display, &major, &minor) &&
      (major > 1 || (major == 1 && minor >= 5))) {
    int count = 0;
    XRRMonitorInfo* monitors = x.rrGetMonitors(display, root, True, &count);
    for (int i = 0; monitors && i < count; ++i) {
      const XRRMonitorInfo& mi = monitors[i];
      if (mi.width <= 0 || mi.height <= 0) continue;
      Monitor m;
      if (char* name = mi.name != None ? x.getAtomName(display, mi.name) : nullptr) {
        m.device = name;
        x.free(name);
      }
      if (m.device.empty()) m.device = "DISPLAY" + std::to_string(i + 1);
      m.rect = RECT{mi.x, mi.y, mi.x + mi.width, mi.y + mi.height};
      m.primary = mi.primary;
      m.reachable = true;
      m.widthMM = mi.mwidth;
      m.heightMM = mi.mheight;
      found.push_back(m);
    }
    if (monitors) x.rrFreeMonitors(monitors);
  }
  if (found.empty()) {  // no RandR monitors: the whole screen is one monitor
    const int screen = x.defaultScreen(display);
    Monitor m;
    m.device = "SCREEN" + std::to_string(screen);
    m.rect = RECT{0, 0, x.displayWidth(display, screen), x.displayHeight(display, screen)};
    m.primary = true;
    m.reachable = true;
    m.widthMM = x.displayWidthMM(display, screen);
    m.heightMM = x.displayHeightMM(display, screen);
    found.push_back(m);
  }
  RECT desk{};
  const bool haveWork = WorkArea(x, display, root, desk);
  for (Monitor& m : found) m.work = haveWork ? Intersect(m.rect, desk) : m.rect;
  x.closeDisplay(display);

  // Exactly one primary monitor, as the system has: the flagged one, else the one at the
  // origin, else the first.
  auto primary = std::find_if(found.begin(), found.end(), [](const Monitor& m) { return m.primary; });
  if (primary == found.end())
    primary = std::find_if(found.begin(), found.end(), [](const Monitor& m) {
      return m.rect.left <= 0 && m.rect.top <= 0 && m.rect.right > 0 && m.rect.bottom > 0;
    });
  if (primary == found.end()) primary = found.begin();
  for (auto it = found.begin(); it != found.end(); ++it) it->primary = it == primary;
  return found;
}

// The monitors of the display, asked again once the last answer is older than a second or
// the display named by DISPLAY has changed. Each question opens a connection to the X server
// (its set-up and the RandR queries are round trips): a window that places its children,
// its tooltips and its menus asked it dozens of times in a row (about 50 ms of the
// workspace's opening on a 300-slice series went there). A monitor plugged in or moved is
// seen within the second, as by any later enumeration.
using Clock = std::chrono::steady_clock;
struct Answer {
  std::mutex lock;
  bool valid = false;
  std::string display;
  Clock::time_point at;
  std::vector<Monitor> monitors;
};

Answer& LastAnswer() {
  static Answer* last = new Answer;  // lives until exit, as the handles' registry
  return *last;
}

std::vector<Monitor> QueryDisplay() {
  Answer* last = &LastAnswer();
  const char* env = std::getenv("DISPLAY");
  const std::string display = env ? env : "";
  const Clock::time_point now = Clock::now();
  {
    std::lock_guard<std::mutex> guard(last->lock);
    if (last->valid && last->display == display && now - last->at < std::chrono::seconds(1)) return last->monitors;
  }
  std::vector<Monitor> found = AskDisplay();
  std::lock_guard<std::mutex> guard(last->lock);
  last->valid = true;
  last->display = display;
  last->at = now;
  last->monitors = found;
  return found;
}

// Every monitor seen by the process keeps one handle (its index + 1) for as long as its
// description does not change, so handles stay valid across enumerations.
struct Registry {
  std::mutex lock;
  std::vector<Monitor> monitors;
};

Registry& registry() {
  static Registry* r = new Registry;  // lives until exit: handles may be used from static destructors
  return *r;
}

HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1)); }

bool Lookup(HMONITOR handle, Monitor& out) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  if (value == 0 || value > r.monitors.size()) return false;
  out = r.monitors[value - 1];
  return true;
}

}  // namespace

void KxForgetDisplayMonitors() {
  Answer& last = LastAnswer();
  std::lock_guard<std::mutex> guard(last.lock);
  last.valid = false;
}

BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<Monitor> found = QueryDisplay();
  std::vector<std::pair<HMONITOR, RECT>> visit;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const Monitor& m : found) {
      auto it = std::find(r.monitors.begin(), r.monitors.end(), m);
      if (it == r.monitors.end()) it = r.monitors.insert(r.monitors.end(), m);
      visit.emplace_back(HandleOf(static_cast<size_t>(it - r.monitors.begin())), m.rect);
    }
  }
  for (auto& [handle, rect] : visit) {
    if (clip && (rect.right <= clip->left || rect.left >= clip->right || rect.bottom <= clip->top ||
                 rect.top >= clip->bottom))
      continue;
    RECT r = rect;
    if (!proc(handle, dc, &r, data)) break;
  }
  return TRUE;
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
  if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXA))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Monitor m;
  if (!Lookup(monitor, m)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  info->rcMonitor = m.rect;
  info->rcWork = m.work;
  info->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
  if (info->cbSize == sizeof(MONITORINFOEXA)) {
    auto* ex = static_cast<MONITORINFOEXA*>(info);
    std::memset(ex->szDevice, 0, sizeof ex->szDevice);
    std::strncpy(ex->szDevice, m.device.c_str(), sizeof ex->szDevice - 1);
  }
  return TRUE;
}

BOOL KxGetDisplayDeviceSizeMM(LPCSTR device, int* widthMM, int* heightMM) {
  if (!device) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  // The latest description of that device.
  for (auto it = r.monitors.rbegin(); it != r.monitors.rend(); ++it) {
    if (it->device.compare(0, CCHDEVICENAME - 1, device) != 0 || !it->reachable) continue;
    if (widthMM) *widthMM = it->widthMM;
    if (heightMM) *heightMM = it->heightMM;
    return TRUE;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return FALSE;
}

int KxGetDisplayDeviceEDID(LPCSTR device, unsigned char* buffer, int size) {
  if (!device || !buffer || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const XApi& x = Api();
  Display* display = x.haveX11 && x.haveRandr ? x.openDisplay(nullptr) : nullptr;
  if (!display) return -1;
  int answer = -1, event = 0, error = 0, major = 0, minor = 0;
  const Window root = x.defaultRootWindow(display);
  if (x.rrQueryExtension(display, &event, &error) && x.rrQueryVersion(display, &major, &minor) &&
      (major > 1 || (major == 1 && minor >= 5))) {
    const Atom edid = x.internAtom(display, "EDID", True);
    int count = 0;
    XRRMonitorInfo* monitors = x.rrGetMonitors(display, root, True, &count);
    for (int i = 0; monitors && i < count && answer < 0; ++i) {
      const XRRMonitorInfo& mi = monitors[i];
      std::string name;
      if (char* atom = mi.name != None ? x.getAtomName(display, mi.name) : nullptr) {
        name = atom;
        x.free(atom);
      }
      if (name != device) continue;
      answer = 0;
      // The first output of the monitor that carries the block (a connected screen's
      // EDID property: 128 bytes and its extensions).
      for (int o = 0; edid != None && o < mi.noutput && answer == 0; ++o) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (x.rrGetOutputProperty(display, mi.outputs[o], edid, 0, 256, False, False, AnyPropertyType, &type, &format,
                                  &items, &after, &data) == Success &&
            data) {
          if (format == 8 && items > 0) {
            answer = static_cast<int>(std::min<unsigned long>(items, static_cast<unsigned long>(size)));
            std::memcpy(buffer, data, static_cast<size_t>(answer));
          }
          x.free(data);
        }
      }
    }
    if (monitors) x.rrFreeMonitors(monitors);
  }
  x.closeDisplay(display);
  return answer;
}
