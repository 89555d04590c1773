/*
 * Answers questions about display and working modes from the one installed application, or with
 * fixed values while there is none: 8 for the bit depth, 0 for the rest.
 */
#include <viewer/ViewerDisplayContext.h>

namespace {
IViewerApplication* g_application = nullptr;
}

// The pointer is not owned; null uninstalls the application.
void IViewerApplication::SetCurrent(IViewerApplication* application) { g_application = application; }
int IViewerApplication::CurrentDisplayMode() { return g_application ? g_application->GetDisplayMode() : 0; }
int IViewerApplication::CurrentWorkingMode() { return g_application ? g_application->GetWorkingMode() : 0; }
int IViewerApplication::CurrentInteractionUnderWay() {
  return g_application ? g_application->GetInteractionUnderWay() : 0;
}
int IViewerApplication::CurrentMammoSyncMode() { return g_application ? g_application->GetMammoSyncMode() : 0; }
int IViewerApplication::CurrentDisplayBitDepth() { return g_application ? g_application->GetDisplayBitDepth() : 8; }
