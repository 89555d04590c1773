// The group manager of the vessel analysis wizard: one for the vessel-definition step and
// one for the analysis step, both holding the same shared parameters of the analysis. It
// keeps the series fixed after the first step, switches the stenosis mode and tells the
// whole tree when it changed; its applier answers the stenosis action of the toolbar.
#pragma once

#include <lumentrack/VA_BaseParams.h>

#include <raycaster/Vol_Managers.h>

#include <cstdint>
#include <memory>
#include <string>

class Dsp_Window;

// The one type of the vessel-analysis command family: the stenosis mode changed.
enum { VA_CmdStenosisChanged = 0 };

class VA_GrpManager : public Vol_GrpManager {
 public:
  VA_GrpManager();
  // Copies share the same parameter object.
  VA_GrpManager(const VA_GrpManager&) = default;
  VA_GrpManager& operator=(const VA_GrpManager&) = default;
  ~VA_GrpManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // The base's result; the reference point goes to 20 % up the volume's third axis,
  // centred on the other two, in the first step, and to the volume's centre in the second.
  bool InitData(Dat_SeriesData* series) override;
  using Vol_GrpManager::InitData;
  // Vessel-analysis commands reach every manager; the others as in a volume group.
  bool PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) override;
  // Installs the stenosis applier when there is none; in the first step the MIP view
  // shows the whole volume (its protocol's current tissue is reset).
  void Initialize() override;
  // Only while the vessel is being defined.
  bool AllowSeriesChange() override;

  std::shared_ptr<VA_BaseParams> GetVACommonParams() const { return m_params; }
  void SetVACommonParams(std::shared_ptr<VA_BaseParams> params) { m_params = std::move(params); }
  bool GetSearchResult() const { return m_searchResult; }

  // The step change of the wizard: the main MPR window's landmarks become the analysis'
  // points, then the vessels are searched between them under the progress dialog. False
  // (the wizard stays where it is) with fewer than two landmarks, without a volume, for
  // points outside the volume or on one another, when no vessel joins them (each of
  // these last three with a message) or when the user cancelled the search.
  virtual bool PrepareNextStep();
  // Going back to the definition step: the points of the earlier analysis become this
  // group's points and its main window's landmarks again, so that the user corrects them
  // instead of placing them all anew. False without a main window or earlier points.
  bool RestorePoints(const VA_BaseParams& earlier);
  // The last search was cancelled by the user.
  bool WasCancelled() const { return m_cancelled; }

  // Flips the stenosis mode: off, the key-point section is active again; on, the
  // stenosis sections are placed 0.1 before and after the active section. The tree is told.
  void ToggleStenosis();

  // The vessel search between the parameters' points (vessel count + 1 of them) on the
  // volume of data slot 0, run on the progress dialog's worker thread: on success the
  // found vessels and the path search's four intensities are kept aside for the user
  // interface's thread, which hands them to the parameters once the worker has ended
  // (the views draw the parameters meanwhile, on that thread and on the background
  // rendering thread). It reports its progress to the dialog and closes it at its end,
  // whatever the result; the result is also kept as the search result. An interrupt,
  // rejected points, a missing volume or a vessel count other than 1 or 2 give false and
  // keep nothing.
  bool ComputeVesselsBG();
  // Hands the vessels and intensities the last successful search kept aside to the
  // parameters, with the background rendering stopped (it reads them); on the user
  // interface's thread once the search has ended. Nothing after a failed search.
  void TakeFoundVessels();
  // Posts the progress (0..100; above 100 closes the dialog) to the window of the root's
  // active window manager, where the progress dialog runs; nothing without that window.
  void UpdateProgressBar(int percent);

 private:
  // The vessel search on the worker thread of the progress dialog of the window that
  // shows the progress; the search result.
  bool ComputeVessels();
  // Where the progress dialog runs: the root's active window, else the main MPR window's.
  Dsp_Window* ProgressWindow();
  // Why the points cannot be searched (outside the volume, on one another); empty when
  // they can.
  std::string CheckPoints();

  std::shared_ptr<VA_BaseParams> m_params;
  bool m_searchResult = false;
  bool m_cancelled = false;
  // The window of the running search's progress dialog (the worker posts only to it).
  Dsp_Window* m_progressWindow = nullptr;
  // What the last successful search found, written by the worker alone until it ends.
  std::shared_ptr<VA_Vessel> m_found[2];
  int16_t m_foundIntensities[4] = {};
};

// Answers the stenosis action ("ACTION_ADD_STENOSIS") of the analysis step; every other
// action goes to the display applier.
class VA_GrpApplier : public Dsp_Applier {
 public:
  explicit VA_GrpApplier(VA_GrpManager* manager);
  ~VA_GrpApplier() override;

  bool ApplyFunctionality(std::string action) override;
  bool IsFunctionalityAvailable(std::string action) const override;
  bool IsModeActive(std::string action) const override;

 private:
  VA_GrpManager* m_manager;
  std::shared_ptr<VA_BaseParams> m_params;
};
