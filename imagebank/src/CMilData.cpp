// Run-time loading of the imaging-board library and the wrappers of its entry points.
#include <imagebank/CMilData.h>

#include <win32/diagnostics.h>
#include <win32/libraries.h>
#include <win32/messagebox.h>

#include <iterator>

HMODULE CMilData::g_hMilLib = nullptr;
MIL_ID CMilData::g_MilApp = 0;
MIL_ID CMilData::g_MilSystem = 0;
bool CMilData::g_IsMilUsed = false;
const char* CMilData::g_pszLibraryName = "mil.dll";

MIL_ID (*CMilData::g_fnMappAlloc)(LONG, MIL_ID*) = nullptr;
void (*CMilData::g_fnMappHookFunction)(LONG, MilHookFunction, void*) = nullptr;
void (*CMilData::g_fnMappControl)(LONG, LONG) = nullptr;
void (*CMilData::g_fnMappFree)(MIL_ID) = nullptr;
LONG (*CMilData::g_fnMappGetHookInfo)(MIL_ID, LONG, void*) = nullptr;
MIL_ID (*CMilData::g_fnMsysAlloc)(const char*, LONG, LONG, MIL_ID*) = nullptr;
void (*CMilData::g_fnMsysFree)(MIL_ID) = nullptr;
MIL_ID (*CMilData::g_fnMdispAlloc)(MIL_ID, LONG, const char*, LONG, MIL_ID*) = nullptr;
void (*CMilData::g_fnMdispSelect)(MIL_ID, MIL_ID) = nullptr;
void (*CMilData::g_fnMdispFree)(MIL_ID) = nullptr;
void (*CMilData::g_fnMdispSelectWindow)(MIL_ID, MIL_ID, HWND) = nullptr;
void (*CMilData::g_fnMdispControl)(MIL_ID, LONG, double) = nullptr;
void (*CMilData::g_fnMbufFree)(MIL_ID) = nullptr;
MIL_ID (*CMilData::g_fnMbufAlloc2d)(MIL_ID, LONG, LONG, LONG, MIL_INT64, MIL_ID*) = nullptr;
void (*CMilData::g_fnMbufClear)(MIL_ID, double) = nullptr;
void (*CMilData::g_fnMbufPut2d)(MIL_ID, LONG, LONG, LONG, LONG, void*) = nullptr;
void (*CMilData::g_fnMbufPut1d)(MIL_ID, LONG, LONG, void*) = nullptr;
void (*CMilData::g_fnMbufControl)(MIL_ID, LONG, double) = nullptr;
MIL_ID (*CMilData::g_fnMbufAlloc1d)(MIL_ID, LONG, LONG, MIL_INT64, MIL_ID*) = nullptr;
LONG (*CMilData::g_fnMbufInquire)(MIL_ID, LONG, void*) = nullptr;
void (*CMilData::g_fnMgenLutRamp)(MIL_ID, LONG, double, LONG, double) = nullptr;
void (*CMilData::g_fnMdispLut)(MIL_ID, MIL_ID) = nullptr;
void (*CMilData::g_fnMgraText)(MIL_ID, MIL_ID, LONG, LONG, const char*) = nullptr;
void (*CMilData::g_fnMgraControl)(MIL_ID, LONG, double) = nullptr;
void (*CMilData::g_fnMgraLine)(MIL_ID, MIL_ID, LONG, LONG, LONG, LONG) = nullptr;
void (*CMilData::g_fnMgraRect)(MIL_ID, MIL_ID, LONG, LONG, LONG, LONG) = nullptr;
void (*CMilData::g_fnMgraArc)(MIL_ID, MIL_ID, LONG, LONG, LONG, LONG, double, double) = nullptr;
void (*CMilData::g_fnMgraClear)(MIL_ID, MIL_ID) = nullptr;
void (*CMilData::g_fnMgraColor)(MIL_ID, double) = nullptr;

namespace {

constexpr LONG kDefault = 0x10000000;
constexpr LONG kErrorHook = 0x40000002;
constexpr LONG kErrorHookRemove = 0x44000002;
constexpr LONG kErrorPrinting = 0x40000000;

// The library's errors are consumed here: nothing is shown or logged.
LONG SwallowErrors(LONG, LONG, void*) { return 0; }

// One entry point of the table: its name and the static that receives it.
struct Entry {
  const char* name;
  void** slot;
};

template <class F>
void** Slot(F& pointer) {
  return reinterpret_cast<void**>(&pointer);
}

// The entry points in their resolution order.
const Entry* Entries(size_t& count) {
  static const Entry entries[] = {
      {"MappAlloc", Slot(CMilData::g_fnMappAlloc)},
      {"MappHookFunction", Slot(CMilData::g_fnMappHookFunction)},
      {"MappControl", Slot(CMilData::g_fnMappControl)},
      {"MappFree", Slot(CMilData::g_fnMappFree)},
      {"MappGetHookInfo", Slot(CMilData::g_fnMappGetHookInfo)},
      {"MsysAlloc", Slot(CMilData::g_fnMsysAlloc)},
      {"MsysFree", Slot(CMilData::g_fnMsysFree)},
      {"MdispAlloc", Slot(CMilData::g_fnMdispAlloc)},
      {"MdispSelect", Slot(CMilData::g_fnMdispSelect)},
      {"MdispFree", Slot(CMilData::g_fnMdispFree)},
      {"MdispSelectWindow", Slot(CMilData::g_fnMdispSelectWindow)},
      {"MdispControl", Slot(CMilData::g_fnMdispControl)},
      {"MbufFree", Slot(CMilData::g_fnMbufFree)},
      {"MbufAlloc2d", Slot(CMilData::g_fnMbufAlloc2d)},
      {"MbufClear", Slot(CMilData::g_fnMbufClear)},
      {"MbufPut2d", Slot(CMilData::g_fnMbufPut2d)},
      {"MbufPut1d", Slot(CMilData::g_fnMbufPut1d)},
      {"MbufControl", Slot(CMilData::g_fnMbufControl)},
      {"MbufAlloc1d", Slot(CMilData::g_fnMbufAlloc1d)},
      {"MbufInquire", Slot(CMilData::g_fnMbufInquire)},
      {"MgenLutRamp", Slot(CMilData::g_fnMgenLutRamp)},
      {"MdispLut", Slot(CMilData::g_fnMdispLut)},
      {"MgraText", Slot(CMilData::g_fnMgraText)},
      {"MgraControl", Slot(CMilData::g_fnMgraControl)},
      {"MgraLine", Slot(CMilData::g_fnMgraLine)},
      {"MgraRect", Slot(CMilData::g_fnMgraRect)},
      {"MgraArc", Slot(CMilData::g_fnMgraArc)},
      {"MgraClear", Slot(CMilData::g_fnMgraClear)},
      {"MgraColor", Slot(CMilData::g_fnMgraColor)},
  };
  count = std::size(entries);
  return entries;
}

}  // namespace

CMilData::~CMilData() = default;

bool CMilData::GetFunctions() {
  size_t count = 0;
  const Entry* entries = Entries(count);
  for (size_t i = 0; i < count; ++i) {
    FARPROC entry = g_hMilLib ? GetProcAddress(g_hMilLib, entries[i].name) : nullptr;
    if (!entry) return false;
    *entries[i].slot = reinterpret_cast<void*>(entry);
  }
  return true;
}

bool CMilData::AllocResources() {
  KxDiagnosticAt(KxLevel::Trace, "CMilData::AllocResources\n");
  bool ok = false;
  if (!g_hMilLib) g_hMilLib = LoadLibraryA(g_pszLibraryName);
  if (!g_hMilLib) {
    MessageBoxA(nullptr, "Can't load mil.dll", nullptr, MB_OK);
  } else if ((g_fnMgraColor || GetFunctions()) && GMappAlloc(kDefault, &g_MilApp) != 0 && g_MilApp != 0) {
    GMappHookFunction(kErrorHook, &SwallowErrors, this);
    GMappControl(kErrorPrinting, 0);
    if (GMsysAlloc("\\\\.\\M_DEFAULT", kDefault, 0, &g_MilSystem) != 0 && g_MilSystem != 0) {
      GMgraControl(kMilDefaultGraphicContext, 12, 16777305.0);
      g_IsMilUsed = true;
      ok = true;
    }
  }
  if (ok || g_IsMilUsed) return true;
  FreeResources();
  KxDiagnosticAt(KxLevel::Warning, "Can't used mil\n");
  MessageBoxA(nullptr, "Can't used mil", nullptr, MB_OK);
  return false;
}

void CMilData::FreeResources() {
  if (g_MilSystem) GMsysFree(g_MilSystem);
  if (g_MilApp) {
    GMappControl(kErrorPrinting, 1);
    GMappHookFunction(kErrorHookRemove, &SwallowErrors, nullptr);
    GMappFree(g_MilApp);
  }
  g_MilSystem = 0;
  g_MilApp = 0;
  g_IsMilUsed = false;
  size_t count = 0;
  const Entry* entries = Entries(count);
  for (size_t i = 0; i < count; ++i) *entries[i].slot = nullptr;
  if (g_hMilLib) FreeLibrary(g_hMilLib);
  g_hMilLib = nullptr;
}

// ---- wrappers: the entry point when resolved, else nothing (0 where a value is due) ----

MIL_ID GMappAlloc(LONG initFlag, MIL_ID* application) {
  return CMilData::g_fnMappAlloc ? CMilData::g_fnMappAlloc(initFlag, application) : 0;
}
void GMappHookFunction(LONG hookType, MilHookFunction hook, void* userData) {
  if (CMilData::g_fnMappHookFunction) CMilData::g_fnMappHookFunction(hookType, hook, userData);
}
void GMappControl(LONG controlType, LONG value) {
  if (CMilData::g_fnMappControl) CMilData::g_fnMappControl(controlType, value);
}
void GMappFree(MIL_ID application) {
  if (CMilData::g_fnMappFree) CMilData::g_fnMappFree(application);
}
LONG GMappGetHookInfo(MIL_ID eventId, LONG infoType, void* value) {
  return CMilData::g_fnMappGetHookInfo ? CMilData::g_fnMappGetHookInfo(eventId, infoType, value) : 0;
}
MIL_ID GMsysAlloc(const char* descriptor, LONG number, LONG initFlag, MIL_ID* system) {
  return CMilData::g_fnMsysAlloc ? CMilData::g_fnMsysAlloc(descriptor, number, initFlag, system) : 0;
}
void GMsysFree(MIL_ID system) {
  if (CMilData::g_fnMsysFree) CMilData::g_fnMsysFree(system);
}
MIL_ID GMdispAlloc(MIL_ID system, LONG number, const char* format, LONG initFlag, MIL_ID* display) {
  return CMilData::g_fnMdispAlloc ? CMilData::g_fnMdispAlloc(system, number, format, initFlag, display) : 0;
}
void GMdispSelect(MIL_ID display, MIL_ID image) {
  if (CMilData::g_fnMdispSelect) CMilData::g_fnMdispSelect(display, image);
}
void GMdispFree(MIL_ID display) {
  if (CMilData::g_fnMdispFree) CMilData::g_fnMdispFree(display);
}
void GMdispSelectWindow(MIL_ID display, MIL_ID image, HWND window) {
  if (CMilData::g_fnMdispSelectWindow) CMilData::g_fnMdispSelectWindow(display, image, window);
}
void GMdispControl(MIL_ID display, LONG controlType, double value) {
  if (CMilData::g_fnMdispControl) CMilData::g_fnMdispControl(display, controlType, value);
}
void GMbufFree(MIL_ID buffer) {
  if (CMilData::g_fnMbufFree) CMilData::g_fnMbufFree(buffer);
}
MIL_ID GMbufAlloc2d(MIL_ID system, LONG width, LONG height, LONG type, MIL_INT64 attribute, MIL_ID* buffer) {
  return CMilData::g_fnMbufAlloc2d ? CMilData::g_fnMbufAlloc2d(system, width, height, type, attribute, buffer) : 0;
}
void GMbufClear(MIL_ID buffer, double colour) {
  if (CMilData::g_fnMbufClear) CMilData::g_fnMbufClear(buffer, colour);
}
void GMbufPut2d(MIL_ID buffer, LONG x, LONG y, LONG width, LONG height, void* data) {
  if (CMilData::g_fnMbufPut2d) CMilData::g_fnMbufPut2d(buffer, x, y, width, height, data);
}
void GMbufPut1d(MIL_ID buffer, LONG offset, LONG count, void* data) {
  if (CMilData::g_fnMbufPut1d) CMilData::g_fnMbufPut1d(buffer, offset, count, data);
}
void GMbufControl(MIL_ID buffer, LONG controlType, double value) {
  if (CMilData::g_fnMbufControl) CMilData::g_fnMbufControl(buffer, controlType, value);
}
MIL_ID GMbufAlloc1d(MIL_ID system, LONG size, LONG type, MIL_INT64 attribute, MIL_ID* buffer) {
  return CMilData::g_fnMbufAlloc1d ? CMilData::g_fnMbufAlloc1d(system, size, type, attribute, buffer) : 0;
}
LONG GMbufInquire(MIL_ID buffer, LONG inquireType, void* value) {
  return CMilData::g_fnMbufInquire ? CMilData::g_fnMbufInquire(buffer, inquireType, value) : 0;
}
void GMgenLutRamp(MIL_ID lut, LONG startIndex, double startValue, LONG endIndex, double endValue) {
  if (CMilData::g_fnMgenLutRamp) CMilData::g_fnMgenLutRamp(lut, startIndex, startValue, endIndex, endValue);
}
void GMdispLut(MIL_ID display, MIL_ID lut) {
  if (CMilData::g_fnMdispLut) CMilData::g_fnMdispLut(display, lut);
}
void GMgraText(MIL_ID graphicContext, MIL_ID image, LONG x, LONG y, const char* text) {
  if (CMilData::g_fnMgraText) CMilData::g_fnMgraText(graphicContext, image, x, y, text);
}
void GMgraControl(MIL_ID graphicContext, LONG controlType, double value) {
  if (CMilData::g_fnMgraControl) CMilData::g_fnMgraControl(graphicContext, controlType, value);
}
void GMgraLine(MIL_ID graphicContext, MIL_ID image, LONG x1, LONG y1, LONG x2, LONG y2) {
  if (CMilData::g_fnMgraLine) CMilData::g_fnMgraLine(graphicContext, image, x1, y1, x2, y2);
}
void GMgraRect(MIL_ID graphicContext, MIL_ID image, LONG x1, LONG y1, LONG x2, LONG y2) {
  if (CMilData::g_fnMgraRect) CMilData::g_fnMgraRect(graphicContext, image, x1, y1, x2, y2);
}
void GMgraArc(MIL_ID graphicContext, MIL_ID image, LONG x, LONG y, LONG radiusX, LONG radiusY, double start,
              double end) {
  if (CMilData::g_fnMgraArc) CMilData::g_fnMgraArc(graphicContext, image, x, y, radiusX, radiusY, start, end);
}
void GMgraClear(MIL_ID graphicContext, MIL_ID image) {
  if (CMilData::g_fnMgraClear) CMilData::g_fnMgraClear(graphicContext, image);
}
void GMgraColor(MIL_ID graphicContext, double colour) {
  if (CMilData::g_fnMgraColor) CMilData::g_fnMgraColor(graphicContext, colour);
}
