/*
 * Starts a private Xvfb server, divides its screen into the monitors a test asks for and points
 * DISPLAY at it for the object's lifetime. The constructor goes through Start, which launches the
 * server and learns its display number, and then Define, which sets the monitors over RandR;
 * m_ready becomes true only after both, and m_why tells what failed. The destructor restores
 * DISPLAY and ends the server. SetOutputEdid can afterwards attach a monitor description, such as
 * EdidBlock builds, to the screen's first output.
 */
#include <testsupport/XvfbMonitors.h>

#include <testsupport/Process.h>
#include <win32/monitors.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

extern char** environ;

namespace kxtest {

// The old DISPLAY is saved before any step that can fail, because the destructor restores it in
// every case, also after an early return.
XvfbMonitors::XvfbMonitors(const std::vector<TestMonitor>& monitors, int depth) {
  const char* old = std::getenv("DISPLAY");
  m_hadDisplay = old != nullptr;
  if (old) m_oldDisplay = old;
  if (!Start(monitors, depth)) return;
  setenv("DISPLAY", m_display.c_str(), 1);
  if (!Define(monitors)) {
    m_why = "could not define RandR monitors on " + m_display;
    return;
  }
  // The platform keeps the monitors it last saw for a second: this display is new.
  KxForgetDisplayMonitors();
  m_ready = true;
}

XvfbMonitors::~XvfbMonitors() {
  if (m_hadDisplay)
    setenv("DISPLAY", m_oldDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
  // The test for a positive id matters: Start stores -1 when the launch fails, and kill with -1
  // would signal every process the user may signal. waitpid then collects the ended server so that
  // no zombie remains.
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
  // The monitors remembered from the ended server must not be taken for those of the restored
  // display.
  KxForgetDisplayMonitors();
}

bool XvfbMonitors::Start(const std::vector<TestMonitor>& monitors, int depth) {
  if (!OnPath("Xvfb")) {
    m_why = "Xvfb is not installed";
    return false;
  }
  // The screen is the smallest one from the origin that holds all monitors. With 1920x1080 at x 0
  // and 1280x1024 at x 1920 it is 3200x1080. Starting from 1 keeps the size valid for an empty
  // list.
  int width = 1, height = 1;
  for (const auto& m : monitors) {
    width = std::max(width, m.x + m.width);
    height = std::max(height, m.y + m.height);
  }
  int fds[2];
  if (pipe(fds) != 0) {
    m_why = "no pipe";
    return false;
  }
  // With -displayfd the server picks a free display number itself and writes it to the pipe, so
  // parallel tests do not collide. -noreset keeps it from resetting when its last client leaves;
  // Define closes its connection, and a reset would lose the monitors.
  std::vector<std::string> args = {"Xvfb",    "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten",
                                   "tcp",     "-screen",    "0",
                                   std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth)};
  // The pointers lead into the strings of args, so args must not change from here until the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child closes only the read end. It inherits the write end under the same number, the one
  // named in its arguments.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // Neither output stream stays shared with the test: a test that dies would otherwise
  // leave the server holding the runner's pipe open until its time-out.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int rc = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go: only then does read return 0 if the server dies
  // early, instead of the loop waiting for its time-out.
  close(fds[1]);
  if (rc != 0) {
    m_pid = -1;
    close(fds[0]);
    m_why = "Xvfb could not be started";
    return false;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The number may arrive in pieces, so reading goes on to the line feed. The 15 seconds apply to
  // each wait, not to the whole loop.
  while (number.find('\n') == std::string::npos && poll(&p, 1, 15000) > 0) {
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  // On this failure m_pid stays set, so the destructor still ends the server.
  if (number.empty()) {
    m_why = "Xvfb did not report its display";
    return false;
  }
  m_display = ":" + number;
  return true;
}

// Divides the screen into the monitors (RandR 1.5). The first monitor takes the
// screen's one output, so that the server does not also report the whole screen.
bool XvfbMonitors::Define(const std::vector<TestMonitor>& monitors) {
  // The libraries are loaded at run time and the functions looked up by name; decltype takes each
  // signature from the headers, so nothing has to be linked.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  void* xrandr = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!x11 || !xrandr) return false;
  auto open = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(x11, "XOpenDisplay"));
  auto closeDisplay = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(x11, "XCloseDisplay"));
  auto root = reinterpret_cast<decltype(&XDefaultRootWindow)>(dlsym(x11, "XDefaultRootWindow"));
  auto intern = reinterpret_cast<decltype(&XInternAtom)>(dlsym(x11, "XInternAtom"));
  auto sync = reinterpret_cast<decltype(&XSync)>(dlsym(x11, "XSync"));
  auto resources = reinterpret_cast<decltype(&XRRGetScreenResources)>(dlsym(xrandr, "XRRGetScreenResources"));
  auto freeResources =
      reinterpret_cast<decltype(&XRRFreeScreenResources)>(dlsym(xrandr, "XRRFreeScreenResources"));
  auto allocate = reinterpret_cast<decltype(&XRRAllocateMonitor)>(dlsym(xrandr, "XRRAllocateMonitor"));
  auto setMonitor = reinterpret_cast<decltype(&XRRSetMonitor)>(dlsym(xrandr, "XRRSetMonitor"));
  auto freeMonitors = reinterpret_cast<decltype(&XRRFreeMonitors)>(dlsym(xrandr, "XRRFreeMonitors"));
  if (!open || !closeDisplay || !root || !intern || !sync || !resources || !freeResources || !allocate ||
      !setMonitor || !freeMonitors)
    return false;
  Display* display = open(m_display.c_str());
  if (!display) return false;
  const Window w = root(display);
  XRRScreenResources* res = resources(display, w);
  bool first = true;
  for (const auto& m : monitors) {
    // A monitor is allocated with room for its outputs, so outputs[0] may be written only when one
    // was asked for. Without screen resources or outputs, all monitors are defined with none.
    const bool withOutput = first && res && res->noutput > 0;
    XRRMonitorInfo* info = allocate(display, withOutput ? 1 : 0);
    info->name = intern(display, m.name, False);
    info->primary = m.primary;
    info->automatic = False;
    info->x = m.x;
    info->y = m.y;
    info->width = m.width;
    info->height = m.height;
    info->mwidth = m.widthMM;
    info->mheight = m.heightMM;
    if (withOutput) info->outputs[0] = res->outputs[0];
    setMonitor(display, w, info);
    freeMonitors(info);
    first = false;
  }
  if (res) freeResources(res);
  // Requests are only queued until here. XSync waits until the server has handled them, so the
  // monitors exist before anyone asks for them.
  sync(display, False);
  closeDisplay(display);
  return true;
}

// Replaces the EDID property of the first output. Returns false when the server is not ready, the
// block is empty, a library or function is missing, or the screen has no output. The format is 8,
// so the length counts bytes.
bool XvfbMonitors::SetOutputEdid(const std::vector<unsigned char>& edid) {
  if (!m_ready || edid.empty()) return false;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  void* xrandr = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!x11 || !xrandr) return false;
  auto open = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(x11, "XOpenDisplay"));
  auto closeDisplay = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(x11, "XCloseDisplay"));
  auto root = reinterpret_cast<decltype(&XDefaultRootWindow)>(dlsym(x11, "XDefaultRootWindow"));
  auto intern = reinterpret_cast<decltype(&XInternAtom)>(dlsym(x11, "XInternAtom"));
  auto sync = reinterpret_cast<decltype(&XSync)>(dlsym(x11, "XSync"));
  auto resources = reinterpret_cast<decltype(&XRRGetScreenResources)>(dlsym(xrandr, "XRRGetScreenResources"));
  auto freeResources =
      reinterpret_cast<decltype(&XRRFreeScreenResources)>(dlsym(xrandr, "XRRFreeScreenResources"));
  auto change = reinterpret_cast<decltype(&XRRChangeOutputProperty)>(dlsym(xrandr, "XRRChangeOutputProperty"));
  if (!open || !closeDisplay || !root || !intern || !sync || !resources || !freeResources || !change) return false;
  Display* display = open(m_display.c_str());
  if (!display) return false;
  XRRScreenResources* res = resources(display, root(display));
  const bool ok = res && res->noutput > 0;
  if (ok)
    change(display, res->outputs[0], intern(display, "EDID", False), XA_INTEGER, 8, PropModeReplace, edid.data(),
           static_cast<int>(edid.size()));
  if (res) freeResources(res);
  sync(display, False);
  closeDisplay(display);
  return ok;
}

std::vector<unsigned char> EdidBlock(const std::string& monitorName) {
  std::vector<unsigned char> e(128, 0);
  const unsigned char header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::copy(std::begin(header), std::end(header), e.begin());
  // The two bytes form 0x1023, which is 0 00100 00001 00011 in bits: the letters 4, 1 and 3,
  // counted from A as 1.
  e[8] = 0x10;  // maker "DAC" packed in five-bit letters
  e[9] = 0x23;
  e[18] = 1;  // version 1.4
  e[19] = 4;
  // Descriptor 2 (bytes 72..89): the monitor name, ended by a line feed, padded with blanks.
  unsigned char* d = e.data() + 72;
  // The zero bytes before the tag mark this as a descriptor rather than a timing, and 0xFC marks
  // it as the name. The text has 13 places: "ABC" fills d[5] to d[7], the line feed goes to d[8]
  // and blanks to d[9] to d[17]. A longer name is cut at 13 and has no line feed.
  d[3] = 0xFC;
  for (size_t i = 0; i < 13; ++i)
    d[5 + i] = i < monitorName.size() ? static_cast<unsigned char>(monitorName[i]) : (i == monitorName.size() ? 0x0A : 0x20);
  // All 128 bytes must add up to a multiple of 256. A sum of 1000 leaves 232, so the last byte is
  // 24; the outer remainder turns 256 into 0 when the sum already fits.
  unsigned sum = 0;
  for (size_t i = 0; i < 127; ++i) sum += e[i];
  e[127] = static_cast<unsigned char>((256 - sum % 256) % 256);
  return e;
}

}  // namespace kxtest
