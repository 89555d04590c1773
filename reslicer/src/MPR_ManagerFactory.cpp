/*
 * Turns a type name into a new manager. The group and the planar windows can always be built,
 * while the curved, sectional and export dialog managers depend on macros set at build time. An
 * unknown name, or one whose macro is not defined, yields an empty pointer, so callers must test
 * the result.
 */
#include <reslicer/MPR_ManagerFactory.h>

#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_WndManager.h>

// The curved and sectional window managers and the export dialog come with their windows.
#ifdef KX_HAVE_MPR_CURVEWNDMANAGER
#include <reslicer/MPR_CurveWndManager.h>
#endif
#ifdef KX_HAVE_MPR_SECTIONALWNDMANAGER
#include <reslicer/MPR_SectionalWndManager.h>
#endif
#ifdef KX_HAVE_MPR_EXPORTDLGMANAGER
#include <reslicer/MPR_ExportDlgManager.h>
#endif

MPR_ManagerFactory::~MPR_ManagerFactory() = default;

std::shared_ptr<Dsp_Manager> MPR_ManagerFactory::CreateManager(std::string type) {
  static const char* const kPlanar[] = {"Main",    "Main_Horizontal", "Main_Vertical", "Axial",     "Coronal",
                                        "Sagittal", "Stack_Main",     "Stack_First",   "Stack_Last"};
  if (type == "Grp") return std::make_shared<MPR_GrpManager>();
  // These names share one class, so the name is passed on to the constructor to tell the windows
  // apart.
  for (const char* name : kPlanar)
    if (type == name) return std::make_shared<MPR_WndManager>(type);
#ifdef KX_HAVE_MPR_CURVEWNDMANAGER
  if (type == "Curve") return std::make_shared<MPR_CurveWndManager>();
#endif
#ifdef KX_HAVE_MPR_SECTIONALWNDMANAGER
  if (type == "Sectional") return std::make_shared<MPR_SectionalWndManager>();
#endif
#ifdef KX_HAVE_MPR_EXPORTDLGMANAGER
  if (type == "Stack_Dialog") return std::make_shared<MPR_ExportDlgManager>();
#endif
  return {};
}
