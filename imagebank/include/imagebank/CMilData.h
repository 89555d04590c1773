// The imaging-board library ("mil.dll"), loaded by name at run time: its entry points and
// the application and system identifiers, all class-wide. Each entry point is called
// through a wrapper (GMappAlloc, ...) that does nothing and answers 0 while the entry
// point is not resolved, so that without the library or its board every caller takes its
// normal path. This machine has neither: AllocResources fails and g_IsMilUsed stays false.
#pragma once

#include <win32/types.h>

#include <cstdint>

// Identifiers and values of the board library (32 bits, as its interface has them).
using MIL_ID = LONG;
using MIL_INT64 = int64_t;
using MilHookFunction = LONG (*)(LONG hookType, LONG eventId, void* userData);

class CMilData {
 public:
  CMilData() = default;
  CMilData(const CMilData&) = default;
  CMilData& operator=(const CMilData&) = default;
  virtual ~CMilData();

  // Loads the library, resolves its entry points, allocates the application (with an
  // error hook that swallows the library's errors) and the board system. False, after
  // "Can't used mil" is shown, when any step fails and the path was not already in use.
  bool AllocResources();
  // Frees the system and the application, forgets every entry point, unloads the library.
  static void FreeResources();

  static HMODULE g_hMilLib;
  static MIL_ID g_MilApp;
  static MIL_ID g_MilSystem;
  static bool g_IsMilUsed;

  static MIL_ID (*g_fnMappAlloc)(LONG, MIL_ID*);
  static void (*g_fnMappHookFunction)(LONG, MilHookFunction, void*);
  static void (*g_fnMappControl)(LONG, LONG);
  static void (*g_fnMappFree)(MIL_ID);
  static LONG (*g_fnMappGetHookInfo)(MIL_ID, LONG, void*);
  static MIL_ID (*g_fnMsysAlloc)(const char*, LONG, LONG, MIL_ID*);
  static void (*g_fnMsysFree)(MIL_ID);
  static MIL_ID (*g_fnMdispAlloc)(MIL_ID, LONG, const char*, LONG, MIL_ID*);
  static void (*g_fnMdispSelect)(MIL_ID, MIL_ID);
  static void (*g_fnMdispFree)(MIL_ID);
  static void (*g_fnMdispSelectWindow)(MIL_ID, MIL_ID, HWND);
  static void (*g_fnMdispControl)(MIL_ID, LONG, double);
  static void (*g_fnMbufFree)(MIL_ID);
  static MIL_ID (*g_fnMbufAlloc2d)(MIL_ID, LONG, LONG, LONG, MIL_INT64, MIL_ID*);
  static void (*g_fnMbufClear)(MIL_ID, double);
  static void (*g_fnMbufPut2d)(MIL_ID, LONG, LONG, LONG, LONG, void*);
  static void (*g_fnMbufPut1d)(MIL_ID, LONG, LONG, void*);
  static void (*g_fnMbufControl)(MIL_ID, LONG, double);
  static MIL_ID (*g_fnMbufAlloc1d)(MIL_ID, LONG, LONG, MIL_INT64, MIL_ID*);
  static LONG (*g_fnMbufInquire)(MIL_ID, LONG, void*);
  static void (*g_fnMgenLutRamp)(MIL_ID, LONG, double, LONG, double);
  static void (*g_fnMdispLut)(MIL_ID, MIL_ID);
  static void (*g_fnMgraText)(MIL_ID, MIL_ID, LONG, LONG, const char*);
  static void (*g_fnMgraControl)(MIL_ID, LONG, double);
  static void (*g_fnMgraLine)(MIL_ID, MIL_ID, LONG, LONG, LONG, LONG);
  static void (*g_fnMgraRect)(MIL_ID, MIL_ID, LONG, LONG, LONG, LONG);
  static void (*g_fnMgraArc)(MIL_ID, MIL_ID, LONG, LONG, LONG, LONG, double, double);
  static void (*g_fnMgraClear)(MIL_ID, MIL_ID);
  static void (*g_fnMgraColor)(MIL_ID, double);

 protected:
  // Resolves the entry points in their order; stops at the first one missing.
  static bool GetFunctions();
  // The library's name, "mil.dll" (tests name stand-ins of their own).
  static const char* g_pszLibraryName;
};

// Default graphic context of the board library.
inline constexpr MIL_ID kMilDefaultGraphicContext = 0x10000000;

MIL_ID GMappAlloc(LONG initFlag, MIL_ID* application);
void GMappHookFunction(LONG hookType, MilHookFunction hook, void* userData);
void GMappControl(LONG controlType, LONG value);
void GMappFree(MIL_ID application);
LONG GMappGetHookInfo(MIL_ID eventId, LONG infoType, void* value);
MIL_ID GMsysAlloc(const char* descriptor, LONG number, LONG initFlag, MIL_ID* system);
void GMsysFree(MIL_ID system);
MIL_ID GMdispAlloc(MIL_ID system, LONG number, const char* format, LONG initFlag, MIL_ID* display);
void GMdispSelect(MIL_ID display, MIL_ID image);
void GMdispFree(MIL_ID display);
void GMdispSelectWindow(MIL_ID display, MIL_ID image, HWND window);
void GMdispControl(MIL_ID display, LONG controlType, double value);
void GMbufFree(MIL_ID buffer);
MIL_ID GMbufAlloc2d(MIL_ID system, LONG width, LONG height, LONG type, MIL_INT64 attribute, MIL_ID* buffer);
void GMbufClear(MIL_ID buffer, double colour);
void GMbufPut2d(MIL_ID buffer, LONG x, LONG y, LONG width, LONG height, void* data);
void GMbufPut1d(MIL_ID buffer, LONG offset, LONG count, void* data);
void GMbufControl(MIL_ID buffer, LONG controlType, double value);
MIL_ID GMbufAlloc1d(MIL_ID system, LONG size, LONG type, MIL_INT64 attribute, MIL_ID* buffer);
LONG GMbufInquire(MIL_ID buffer, LONG inquireType, void* value);
void GMgenLutRamp(MIL_ID lut, LONG startIndex, double startValue, LONG endIndex, double endValue);
void GMdispLut(MIL_ID display, MIL_ID lut);
void GMgraText(MIL_ID graphicContext, MIL_ID image, LONG x, LONG y, const char* text);
void GMgraControl(MIL_ID graphicContext, LONG controlType, double value);
void GMgraLine(MIL_ID graphicContext, MIL_ID image, LONG x1, LONG y1, LONG x2, LONG y2);
void GMgraRect(MIL_ID graphicContext, MIL_ID image, LONG x1, LONG y1, LONG x2, LONG y2);
void GMgraArc(MIL_ID graphicContext, MIL_ID image, LONG x, LONG y, LONG radiusX, LONG radiusY, double start,
              double end);
void GMgraClear(MIL_ID graphicContext, MIL_ID image);
void GMgraColor(MIL_ID graphicContext, double colour);
