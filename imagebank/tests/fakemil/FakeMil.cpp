// A stand-in for the imaging-board library, for the tests of the board path: it hands out
// identifiers and records every call as a line of text ("MbufAlloc2d 64 32 16 ...").
// Built twice: whole, and without its last entry point (KX_FAKE_MIL_PARTIAL).
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace {

using Id = int32_t;
using Hook = int32_t (*)(int32_t, int32_t, void*);

// Keeps a textual log of library calls, so that a test can compare what the board code asked for
// with what it expected. Nearly every library entry point formats its arguments and appends one
// line through Record; allocators also write an identifier through their out pointer, return it,
// and mostly end their line with it after an arrow. The KxFakeMil functions are the test's side:
// they read the log, clear it, or fire the installed hook. No pixels are stored and nothing is
// drawn.
std::mutex g_lock;
std::string g_calls;
// Counts on for as long as the library stays loaded: KxFakeMilReset clears the log but neither
// this nor the hook. Tests should therefore not expect numbering to restart at 100 after a reset.
Id g_next = 100;
Hook g_hook = nullptr;

// Takes g_lock itself, as Next does. The mutex is not recursive, so neither may be called with the
// lock held; allocators call Next first and Record afterwards.
void Record(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_calls += line;
  g_calls += '\n';
}
// The long long parameter takes 32-bit values, signed or unsigned, and the 64-bit buffer
// attributes without loss.
std::string S(long long v) { return std::to_string(v); }
// Drops the fraction towards zero, so 22.5 is logged as 22 and 0.5 as 0. Expected lines must be
// written the same way.
std::string D(double v) { return std::to_string(static_cast<long long>(v)); }
Id Next() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_next++;
}

}  // namespace

extern "C" {

// The pointer refers to the log's own storage and is good only until the next recorded call or
// reset, so a caller that needs the text longer must copy it. C linkage and default visibility let
// this and the other entry points be looked up by their plain names.
__attribute__((visibility("default"))) const char* KxFakeMilCalls() { return g_calls.c_str(); }
__attribute__((visibility("default"))) void KxFakeMilReset() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_calls.clear();
}
// Sends an error event through the installed hook; answers what the hook answered.
__attribute__((visibility("default"))) int32_t KxFakeMilRaiseError() { return g_hook ? g_hook(1, 7, nullptr) : -1; }

// The application is always 1 and the system always 2, outside the numbering of Next, so displays
// and buffers can never share their identifiers.
__attribute__((visibility("default"))) Id MappAlloc(int32_t flag, Id* app) {
  *app = 1;
  Record("MappAlloc " + S(flag));
  return *app;
}
__attribute__((visibility("default"))) void MappHookFunction(int32_t type, Hook hook, void* user) {
  // Any other type, or a null hook, leaves no hook installed, and KxFakeMilRaiseError then answers
  // -1. The type is logged in decimal, here 1073741826.
  g_hook = (type == 0x40000002) ? hook : nullptr;
  // Only the presence of the pointers is logged, since their addresses could differ between runs.
  // The user pointer is not kept; a raised error passes null.
  Record("MappHookFunction " + S(type) + (hook ? " hook" : " none") + (user ? " user" : " nouser"));
}
__attribute__((visibility("default"))) void MappControl(int32_t type, int32_t value) {
  Record("MappControl " + S(type) + " " + S(value));
}
__attribute__((visibility("default"))) void MappFree(Id app) { Record("MappFree " + S(app)); }
// Leaves no line in the log, and neither does MbufInquire, so expected text must not mention them.
__attribute__((visibility("default"))) int32_t MappGetHookInfo(Id, int32_t, void*) { return 0; }
__attribute__((visibility("default"))) Id MsysAlloc(const char* descriptor, int32_t number, int32_t flag, Id* sys) {
  *sys = 2;
  // The descriptor is joined as a C string and must not be null; the same holds for the display
  // format and the text of MgraText.
  Record(std::string("MsysAlloc ") + descriptor + " " + S(number) + " " + S(flag));
  return *sys;
}
__attribute__((visibility("default"))) void MsysFree(Id sys) { Record("MsysFree " + S(sys)); }
__attribute__((visibility("default"))) Id MdispAlloc(Id sys, int32_t number, const char* format, int32_t flag,
                                                     Id* display) {
  *display = Next();
  Record("MdispAlloc " + S(sys) + " " + S(number) + " " + format + " " + S(flag) + " -> " + S(*display));
  return *display;
}
__attribute__((visibility("default"))) void MdispSelect(Id display, Id image) {
  Record("MdispSelect " + S(display) + " " + S(image));
}
__attribute__((visibility("default"))) void MdispFree(Id display) { Record("MdispFree " + S(display)); }
// The window argument is left out of the line, so the text does not depend on a handle.
__attribute__((visibility("default"))) void MdispSelectWindow(Id display, Id image, void*) {
  Record("MdispSelectWindow " + S(display) + " " + S(image));
}
__attribute__((visibility("default"))) void MdispControl(Id display, int32_t type, double value) {
  Record("MdispControl " + S(display) + " " + S(type) + " " + D(value));
}
// Only logs: identifiers are not tracked, so a second free of the same buffer appears as a second
// line.
__attribute__((visibility("default"))) void MbufFree(Id buffer) { Record("MbufFree " + S(buffer)); }
__attribute__((visibility("default"))) Id MbufAlloc2d(Id sys, int32_t width, int32_t height, int32_t type,
                                                      int64_t attribute, Id* buffer) {
  *buffer = Next();
  // The type is logged as unsigned, so one with the top bit set, such as -2147483632, reads
  // 2147483664. MbufAlloc1d logs its type signed.
  Record("MbufAlloc2d " + S(sys) + " " + S(width) + " " + S(height) + " " + S(static_cast<uint32_t>(type)) + " " +
         S(attribute) + " -> " + S(*buffer));
  return *buffer;
}
__attribute__((visibility("default"))) void MbufClear(Id buffer, double colour) {
  Record("MbufClear " + S(buffer) + " " + D(colour));
}
__attribute__((visibility("default"))) void MbufPut2d(Id buffer, int32_t x, int32_t y, int32_t w, int32_t h,
                                                      void* data) {
  uint16_t first = 0;
  // Copying two bytes avoids any alignment demand on the data. Null data is logged as 0.
  if (data) std::memcpy(&first, data, 2);
  Record("MbufPut2d " + S(buffer) + " " + S(x) + " " + S(y) + " " + S(w) + " " + S(h) + " first " + S(first));
}
__attribute__((visibility("default"))) void MbufPut1d(Id buffer, int32_t offset, int32_t count, void* data) {
  const uint16_t* v = static_cast<const uint16_t*>(data);
  // The end values identify an uploaded table without listing it: 0, 5, 9 with count 3 gives
  // "first 0 last 9". Null data gives 0 for both.
  Record("MbufPut1d " + S(buffer) + " " + S(offset) + " " + S(count) + " first " + S(v ? v[0] : 0) + " last " +
         S(v && count > 0 ? v[count - 1] : 0));
}
__attribute__((visibility("default"))) void MbufControl(Id buffer, int32_t type, double value) {
  Record("MbufControl " + S(buffer) + " " + S(type) + " " + D(value));
}
__attribute__((visibility("default"))) Id MbufAlloc1d(Id sys, int32_t size, int32_t type, int64_t attribute,
                                                      Id* buffer) {
  *buffer = Next();
  Record("MbufAlloc1d " + S(sys) + " " + S(size) + " " + S(type) + " " + S(attribute) + " -> " + S(*buffer));
  return *buffer;
}
// Inquiry 1007: the buffer's bits per sample (16 for every image buffer here).
__attribute__((visibility("default"))) int32_t MbufInquire(Id, int32_t type, void* value) {
  // Other inquiries leave the value untouched and return 0.
  if (type == 1007 && value) *static_cast<int32_t*>(value) = 16;
  return type == 1007 ? 16 : 0;
}
__attribute__((visibility("default"))) void MgenLutRamp(Id lut, int32_t start, double startValue, int32_t end,
                                                        double endValue) {
  // Only the end points are logged; no ramp is computed.
  Record("MgenLutRamp " + S(lut) + " " + S(start) + " " + D(startValue) + " " + S(end) + " " + D(endValue));
}
__attribute__((visibility("default"))) void MdispLut(Id display, Id lut) {
  Record("MdispLut " + S(display) + " " + S(lut));
}
__attribute__((visibility("default"))) void MgraText(Id gc, Id image, int32_t x, int32_t y, const char* text) {
  Record("MgraText " + S(gc) + " " + S(image) + " " + S(x) + " " + S(y) + " " + text);
}
__attribute__((visibility("default"))) void MgraControl(Id gc, int32_t type, double value) {
  Record("MgraControl " + S(gc) + " " + S(type) + " " + D(value));
}
__attribute__((visibility("default"))) void MgraLine(Id gc, Id image, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Record("MgraLine " + S(gc) + " " + S(image) + " " + S(x1) + " " + S(y1) + " " + S(x2) + " " + S(y2));
}
__attribute__((visibility("default"))) void MgraRect(Id gc, Id image, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Record("MgraRect " + S(gc) + " " + S(image) + " " + S(x1) + " " + S(y1) + " " + S(x2) + " " + S(y2));
}
__attribute__((visibility("default"))) void MgraArc(Id gc, Id image, int32_t x, int32_t y, int32_t rx, int32_t ry,
                                                    double start, double end) {
  Record("MgraArc " + S(gc) + " " + S(image) + " " + S(x) + " " + S(y) + " " + S(rx) + " " + S(ry) + " " + D(start) +
         " " + D(end));
}
__attribute__((visibility("default"))) void MgraClear(Id gc, Id image) {
  Record("MgraClear " + S(gc) + " " + S(image));
}
#ifndef KX_FAKE_MIL_PARTIAL
// The one entry point absent from the partial build, where looking it up by name fails. An entry
// point added outside this condition would be present in both builds.
__attribute__((visibility("default"))) void MgraColor(Id gc, double colour) {
  Record("MgraColor " + S(gc) + " " + D(colour));
}
#endif

}  // extern "C"
