#include <tissue3d/DDD_ManagerFactory.h>

#include <tissue3d/DDD_ExportControlWndManager.h>
#include <tissue3d/DDD_GrpManager.h>
#include <tissue3d/DDD_ProtocolWndManager.h>
#include <tissue3d/DDD_WndManager.h>

namespace {
constexpr float kExportTurnDegrees = 180.0f;
}  // namespace

DDD_ManagerFactory::DDD_ManagerFactory() = default;
DDD_ManagerFactory::~DDD_ManagerFactory() = default;

std::shared_ptr<Dsp_Manager> DDD_ManagerFactory::CreateManager(std::string type) {
  if (type == "Grp" || type == "VolRGrp" || type == "ExportGrp") return std::make_shared<DDD_GrpManager>(type);
  if (type == "MIP" || type == "Sum" || type == "VolR") return std::make_shared<DDD_WndManager>(type);
  if (type == "Protocol") return std::make_shared<DDD_ProtocolWndManager>();
  // The three pictures of a 3D export: the middle one and the two ends of the turn (the
  // built-in protocol turns 180 degrees about the vertical), rendered as volume.
  if (type == "ExportDDDMain" || type == "ExportDDDFirst" || type == "ExportDDDLast") {
    auto window = std::make_shared<DDD_WndManager>("VolR");
    const float half = kExportTurnDegrees / 2.0f;
    window->GetDDDParams()->SetYawOffset(type == "ExportDDDFirst" ? -half : (type == "ExportDDDLast" ? half : 0.0f));
    window->SetExportPicture(type == "ExportDDDFirst"  ? DDD_WndManager::kExportFirst
                             : type == "ExportDDDLast" ? DDD_WndManager::kExportLast
                                                       : DDD_WndManager::kExportMain);
    return window;
  }
  // The export protocol panel beside them: choosing a protocol sets their turn.
  if (type == "ExportDDDControl") return std::make_shared<DDD_ExportControlWndManager>();
  return nullptr;
}
