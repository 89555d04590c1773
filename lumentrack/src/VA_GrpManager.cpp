#include <lumentrack/VA_GrpManager.h>
#include <lumentrack/VA_MPR_WndManager.h>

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

#include <libintl.h>
#include <mfc/ModuleState.h>
#include <rastercore/TI_Multithread.h>

namespace {

const char kStenosisAction[] = "ACTION_ADD_STENOSIS";
// The progress value that closes the progress dialog (anything above 100 does).
constexpr int kCloseProgress = 130;

const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// Landmarks closer than this (millimetres) are taken for one point.
constexpr float kMinPointDistance = 1.0f;

// Contrast-filled blood in a CT angiography lies above this (Hounsfield units); a path
// whose centre line runs mostly below it crosses soft tissue, not a vessel.
constexpr int kContrastHU = 150;
// The background rendering stopped before the found vessels replace the old ones.
constexpr int kVA_StopSearchResult = 2102;
// ... and before the stenosis mode changes the sections and the views' lines it draws.
constexpr int kVA_StopStenosisToggle = 2103;
// The share of the centre line (sampled every millimetre) allowed below it: a stenosis
// or a calcified plaque narrows the lumen without filling it.
constexpr float kMaxShareBelowContrast = 0.2f;

// The found centre line runs through contrast-filled lumen.
bool RunsThroughContrast(TI_VolData* volume, TI_BSpline* line) {
  if (!volume || !line || line->IsEmpty()) return false;
  const int samples = std::max(2, static_cast<int>(line->GetLength()) + 1);
  int below = 0;
  for (int i = 0; i < samples; ++i) {
    int raw = 0;
    const TI_3Vec p = line->GetValue(static_cast<float>(i) / static_cast<float>(samples - 1));
    if (!volume->GetValueAtPhysCoords(&raw, p) || volume->RawToHU(raw) < kContrastHU) ++below;
  }
  return static_cast<float>(below) <= kMaxShareBelowContrast * static_cast<float>(samples);
}

// The body of the progress dialog's worker thread.
bool SearchWorker(void* manager) { return static_cast<VA_GrpManager*>(manager)->ComputeVesselsBG(); }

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
  // The toggle comes from the toolbar or a menu, outside the image windows' input
  // handlers: a full picture may still be drawn in the background from these sections and
  // lines.
  TI_Multithread().StopBackgroundWait(kVA_StopStenosisToggle);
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

Dsp_Window* VA_GrpManager::ProgressWindow() {
  Dsp_RootManager* root = GetRootManager();
  Dsp_WndManager* active = root ? root->GetActiveSubWndManager() : nullptr;
  Dsp_Window* window = active ? active->GetWindow() : nullptr;
  if (window && window->GetSafeHwnd()) return window;
  std::string mainType = "Main";
  auto* main = dynamic_cast<Dsp_WndManager*>(SeekSubManagerByType(&mainType));
  window = main ? main->GetWindow() : nullptr;
  return window && window->GetSafeHwnd() ? window : nullptr;
}

void VA_GrpManager::UpdateProgressBar(int percent) {
  // During a search the worker thread posts to the dialog's window chosen before it
  // started, without walking the tree.
  Dsp_Window* window = m_progressWindow ? m_progressWindow : ProgressWindow();
  if (window)
    window->PostMessage(DSP_WM_PROGRESS, static_cast<WPARAM>(std::max(0, percent)), 0);
}

bool VA_GrpManager::ComputeVesselsBG() {
  bool result = false;
  const VA_BaseParams& p = *m_params;
  TI_VolData* volume = GetVolData(0);
  for (auto& found : m_found) found.reset();
  if (volume && p.m_points && p.m_vesselCount >= 1 && p.m_vesselCount <= 2) {
    TI_ShortestPath search(volume);
    search.SetCallback(&ReportSearchProgress, this, -1);
    std::vector<TI_Vessel> records(static_cast<size_t>(p.m_vesselCount), TI_Vessel(volume->GetBox()));
    result = search.Compute(p.m_points, records);
    if (result) VA_OrientSearchResults(records, p.m_points);
    for (size_t i = 0; i < records.size(); ++i) {
      if (result) {
        // The vessel takes over the record's centre line and path data.
        auto vessel = std::make_shared<VA_Vessel>(&records[i]);
        vessel->KeepGreyValues(volume);
        m_found[i] = vessel;
      } else {
        // A failed search may leave partial results in the records: they are freed here.
        std::unique_ptr<TI_BSpline> line(records[i].GetCenterLine());
        std::unique_ptr<TI_SPData> data(records[i].GetSPData());
      }
    }
    if (result) search.GetIntensities(m_foundIntensities);
  }
  UpdateProgressBar(kCloseProgress);
  m_searchResult = result;
  return result;
}

void VA_GrpManager::TakeFoundVessels() {
  if (!m_searchResult) return;
  TI_Multithread().StopBackgroundWait(kVA_StopSearchResult);
  for (int i = 0; i < 2; ++i)
    if (m_found[i]) m_params->m_vessels[i] = std::move(m_found[i]);
  std::copy(m_foundIntensities, m_foundIntensities + 4, m_params->m_intensities);
  // The views' next pictures run whole.
  TI_Multithread().SetInterruptRequest(false);
}

std::string VA_GrpManager::CheckPoints() {
  TI_VolData* volume = GetVolData(0);
  const VA_BaseParams& p = *m_params;
  const int n = std::clamp(p.m_vesselCount, 0, 2) + 1;
  for (int i = 0; volume && i < n; ++i) {
    TI_3Vec point = p.m_points[i];
    if (!volume->GetBox()->IsInBox(&point)) return Tr("A point lies outside the volume: place every point on the vessel.");
  }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if ((p.m_points[i] - p.m_points[j]).Abs() < kMinPointDistance)
        return Tr("Two points lie on one another: place them apart along the vessel.");
  return {};
}

bool VA_GrpManager::ComputeVessels() {
  m_searchResult = false;
  m_cancelled = false;
  if (Dsp_Window* window = ProgressWindow()) {
    m_progressWindow = window;
    m_cancelled = window->ProgressBar(&SearchWorker, this) != 0;
    m_progressWindow = nullptr;
    // The user's cancel must not cut the views' next pictures short.
    if (m_cancelled) TI_Multithread().SetInterruptRequest(false);
  } else {
    // No window to show the progress on (a tree without windows): the search runs here.
    ComputeVesselsBG();
  }
  TakeFoundVessels();
  return m_searchResult;
}

bool VA_GrpManager::PrepareNextStep() {
  std::string mainType = "Main";
  auto* main = dynamic_cast<VA_MPR_WndManager*>(SeekSubManagerByType(&mainType));
  if (!main || !main->FillVAParams(m_params)) return false;
  m_searchResult = false;
  m_cancelled = false;
  if (!GetVolData(0)) return false;
  const std::string problem = CheckPoints();
  if (!problem.empty()) {
    AfxMessageBox(problem.c_str(), MB_OK | MB_ICONWARNING);
    return false;
  }
  // A search that ends on soft tissue leaves the analysis as it was.
  std::shared_ptr<VA_Vessel> before[2] = {m_params->m_vessels[0], m_params->m_vessels[1]};
  int16_t intensities[4];
  std::copy(m_params->m_intensities, m_params->m_intensities + 4, intensities);
  bool found = ComputeVessels();
  for (int i = 0; found && i < m_params->m_vesselCount; ++i) {
    std::shared_ptr<VA_Vessel> vessel = m_params->m_vessels[i];
    found = vessel && RunsThroughContrast(GetVolData(0), vessel->GetCenterLine());
  }
  if (!found && m_searchResult) {
    for (int i = 0; i < 2; ++i) m_params->m_vessels[i] = before[i];
    std::copy(intensities, intensities + 4, m_params->m_intensities);
    m_searchResult = false;
  }
  if (!found && !m_cancelled)
    AfxMessageBox(Tr("No vessel was found between the points: place them inside the contrast-filled vessel."),
                  MB_OK | MB_ICONWARNING);
  return found;
}

bool VA_GrpManager::RestorePoints(const VA_BaseParams& earlier) {
  std::string mainType = "Main";
  auto* main = dynamic_cast<VA_MPR_WndManager*>(SeekSubManagerByType(&mainType));
  if (!main || !m_params || !main->RestoreLandmarks(earlier)) return false;
  std::copy(earlier.m_points, earlier.m_points + earlier.m_vesselCount + 1, m_params->m_points);
  m_params->m_vesselCount = earlier.m_vesselCount;
  return true;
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
