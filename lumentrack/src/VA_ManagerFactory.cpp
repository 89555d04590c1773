/*
 * Turns a type name into a new window or group manager of the vessel analysis. Names are matched
 * exactly, including case.
 */
#include <lumentrack/VA_ManagerFactory.h>

#include <lumentrack/VA_CurveWndManager.h>
#include <lumentrack/VA_DDD_GrpManager.h>
#include <lumentrack/VA_GraphWndManager.h>
#include <lumentrack/VA_GrpManager.h>
#include <lumentrack/VA_MPR_GrpManager.h>
#include <lumentrack/VA_MPR_WndManager.h>
#include <lumentrack/VA_SectionalWndManager.h>
#include <lumentrack/VA_Wiz_WndManager.h>

VA_ManagerFactory::~VA_ManagerFactory() = default;

std::shared_ptr<Dsp_Manager> VA_ManagerFactory::CreateManager(std::string type) {
  if (type == "VA_Grp") return std::make_shared<VA_GrpManager>();
  if (type == "Wiz") return std::make_shared<VA_Wiz_WndManager>();
  if (type == "MPR_Grp") return std::make_shared<VA_MPR_GrpManager>();
  if (type == "Curve") return std::make_shared<VA_CurveWndManager>();
  if (type == "Sectional") return std::make_shared<VA_SectionalWndManager>();
  if (type == "Graph") return std::make_shared<VA_GraphWndManager>();
  if (type == "DDD_Grp") return std::make_shared<VA_DDD_GrpManager>();
  if (type == "Table") return std::make_shared<VA_TableWndManager>();
  // An unlisted name is no error: it yields a planar window that receives the name as its type. A
  // misspelt name therefore ends up here too, and callers do not get a null pointer.
  return std::make_shared<VA_MPR_WndManager>(type);
}
