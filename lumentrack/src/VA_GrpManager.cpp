#include <lumentrack/VA_GrpManager.h>

#include <raycaster/Vol_Params.h>
#include <rastercore/TI_VolData.h>
#include <tissue3d/DDD_Params.h>
#include <tissue3d/DDD_Tissue.h>
#include <tissue3d/DDD_WndManager.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_ShortestPath.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_WndManager.h>

#include <algorithm>
#include <cstring>

namespace {

const char kStenosisAction[] = "ACTION_ADD_STENOSIS";
// The progress value that closes the progress dialog (anything above 100 does).
constexpr int kCloseProgress = 130;

// The path search's progress, in percent, to the dialog; the search goes on.
bool ReportSearchProgress(void* manager, TI_ShortestPath* search) {
  static_cast<VA_GrpManager*>(manager)->UpdateProgressBar(search->GetCBParam());
  return true;
}

}  // namespace

VA_GrpManager::VA_GrpManager() : m_params(std::make_shared<VA_BaseParams>()) {}

VA_GrpManager::~VA_GrpManager() = default;

bool VA_GrpManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "VA_GrpManager") == 0 || Vol_GrpManager::IsKindOf(name);
}

const char* VA_GrpManager::GClassName() const { return "VA_GrpManager"; }

bool VA_GrpManager::InitData(Dat_SeriesData* series) {
  const bool done = Vol_GrpManager::InitData(series);
  Vol_Params* params = GetVolParams();
  TI_VolData* volume = GetVolData(0);
  if (!params || !volume || !params->GetRefPoint()) return done;
  const TI_Box* box = volume->GetBox();
  if (m_params->m_step == 1) {
    // Where an aorta usually starts in a chest or abdomen volume: low on the third axis.
    *params->GetRefPoint() = TI_3Vec(0.5f, 0.5f, 0.2f) * box->GetFromNormTrans();
  } else {
    *params->GetRefPoint() = box->GetCenter();
  }
  return done;
}

bool VA_GrpManager::PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) {
  if (command && command->GetFamily() == Dsp_FamilyVessel) return true;
  return Vol_GrpManager::PropagateCommand(command, child, origin);
}

void VA_GrpManager::Initialize() {
  if (!m_applier) m_applier = std::make_shared<VA_GrpApplier>(this);
  Vol_GrpManager::Initialize();
  if (m_params->m_step != 1) return;
  std::string mip = "MIP";
  auto* view = dynamic_cast<DDD_WndManager*>(SeekSubManagerByType(&mip));
  std::shared_ptr<DDD_Params> params = view ? view->GetDDDParams() : nullptr;
  std::shared_ptr<DDD_Protocol> protocol = params ? params->GetProtocol() : nullptr;
  std::shared_ptr<DDD_Tissue> tissue = protocol ? protocol->GetCurrentTissue() : nullptr;
  if (tissue) tissue->Reset();
}

bool VA_GrpManager::AllowSeriesChange() { return m_params->m_step == 1; }

void VA_GrpManager::ToggleStenosis() {
  VA_BaseParams& p = *m_params;
  const bool wasOn = p.m_stenosisMode;
  p.m_stenosisMode = !wasOn;
  if (wasOn) {
    if (std::shared_ptr<VA_CrossSection> key = p.GetSection(VA_KEY_POINT)) key->SetActive();
    p.m_activeSection = VA_KEY_POINT;
  } else if (std::shared_ptr<VA_CrossSection> active = p.GetActiveSection()) {
    const float at = *active->GetFracPos();
    if (auto begin = p.GetSection(VA_STENOSIS_BEGIN)) begin->SetFracPos(std::max(0.0f, at - 0.1f));
    if (auto end = p.GetSection(VA_STENOSIS_END)) end->SetFracPos(std::min(1.0f, at + 0.1f));
  }
  Dsp_Command changed(Dsp_FamilyVessel, VA_CmdStenosisChanged);
  SendDownCommand(&changed, true);
}

void VA_GrpManager::UpdateProgressBar(int percent) {
  Dsp_RootManager* root = GetRootManager();
  Dsp_WndManager* active = root ? root->GetActiveSubWndManager() : nullptr;
  Dsp_Window* window = active ? active->GetWindow() : nullptr;
  if (window && window->GetSafeHwnd())
    window->PostMessage(DSP_WM_PROGRESS, static_cast<WPARAM>(std::max(0, percent)), 0);
}

bool VA_GrpManager::ComputeVesselsBG() {
  bool result = false;
  VA_BaseParams& p = *m_params;
  TI_VolData* volume = GetVolData(0);
  if (volume && p.m_points && p.m_vesselCount >= 1 && p.m_vesselCount <= 2) {
    TI_ShortestPath search(volume);
    search.SetCallback(&ReportSearchProgress, this, -1);
    std::vector<TI_Vessel> records(static_cast<size_t>(p.m_vesselCount), TI_Vessel(volume->GetBox()));
    result = search.Compute(p.m_points, records);
    for (size_t i = 0; i < records.size(); ++i) {
      if (result) {
        // The vessel takes over the record's centre line and path data.
        p.m_vessels[i] = std::make_shared<VA_Vessel>(&records[i]);
      } else {
        // A failed search may leave partial results in the records: they are freed here.
        std::unique_ptr<TI_BSpline> line(records[i].GetCenterLine());
        std::unique_ptr<TI_SPData> data(records[i].GetSPData());
      }
    }
    if (result) search.GetIntensities(p.m_intensities);
  }
  UpdateProgressBar(kCloseProgress);
  m_searchResult = result;
  return result;
}

VA_GrpApplier::VA_GrpApplier(VA_GrpManager* manager)
    : m_manager(manager), m_params(manager ? manager->GetVACommonParams() : nullptr) {}

VA_GrpApplier::~VA_GrpApplier() = default;

bool VA_GrpApplier::ApplyFunctionality(std::string action) {
  if (action != kStenosisAction) return Dsp_Applier::ApplyFunctionality(action);
  if (!m_params || m_params->m_step < 2 || !m_manager) return false;
  m_manager->ToggleStenosis();
  return true;
}

bool VA_GrpApplier::IsFunctionalityAvailable(std::string action) const {
  if (action != kStenosisAction) return Dsp_Applier::IsFunctionalityAvailable(action);
  return m_params && m_params->m_step > 1;
}

bool VA_GrpApplier::IsModeActive(std::string action) const {
  if (action != kStenosisAction) return Dsp_Applier::IsModeActive(action);
  return m_params && m_params->m_step >= 2 && m_params->m_stenosisMode;
}
