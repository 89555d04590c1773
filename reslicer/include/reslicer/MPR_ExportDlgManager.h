// The manager of the layout cell "Stack_Dialog" of the MPR workspace: it hosts the export
// dialog (MPR_ExportDlg.h), loads the stored export protocols from the workspace's
// configuration ("MPRConfig"), puts the first one in use, keeps the protocol's slice
// thickness in step with the stack views and starts the exports (one at a time, generated
// on a worker thread by MPR_ExportDlgJob while the user goes on working).
#pragma once

#include <reslicer/MPR_ExportDlgGeneration.h>
#include <reslicer/MPR_Params.h>

#include <viewgrid/Dsp_CWndManager.h>

#include <memory>
#include <string>
#include <vector>

class MPR_ExportDlg;
class MPR_GrpManager;
class Vol_ExportProtocol;

class MPR_ExportDlgManager : public Dsp_CWndManager {
 public:
  MPR_ExportDlgManager();
  // Cancels a running export and waits for it (the job calls back into the dialog).
  ~MPR_ExportDlgManager() override;
  MPR_ExportDlgManager(const MPR_ExportDlgManager&) = delete;
  MPR_ExportDlgManager& operator=(const MPR_ExportDlgManager&) = delete;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Once: shares the group's parameters, creates the dialog over the root's window, gives it
  // the stored protocols and puts the first one, fitted to the current view, in use.
  void Initialize() override;
  // The parameters go into the current protocol (not on pass 1).
  bool DrawSubWindows(int flags) override;
  void DownCopyParams() override;
  // Slab thickness commands of the stack views reach the current protocol.
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  std::shared_ptr<Dsp_Params> GetParams() override { return m_params; }
  std::shared_ptr<MPR_Params> GetMPRParams() const { return m_params; }
  int GetManagerType() override;
  bool IsCurrentlyExporting() override;
  // The layout is about to go (the host says so before it destroys the tree): a running
  // export ends now, while the tree it reads is still whole.
  void LayoutIsAboutToChange() override;

  MPR_ExportDlg* GetWindow() const { return m_dialog.get(); }
  MPR_GrpManager* GetMPRGroup() const;
  std::string GetOutputMessage() const;
  // Why no stored export protocol could be read from the workspace configuration (no
  // document, no "MPRConfig", damaged entries); empty when the list read whole.
  const std::string& GetConfigurationProblem() const { return m_configProblem; }
  // Starts an export of the current protocol with the series description; false (with the
  // reason) when one runs already or it cannot start.
  bool Export(const std::string& descriptor, bool archive, bool film, std::string* error = nullptr);
  // The window that receives the film composer's files (the application's main window
  // unless set).
  void SetMainWindow(CWnd* window) { m_mainWindow = window; }
  // Cancels a running export and waits for its end (the group's windows must outlive it).
  void StopExport();
  // The last export started (null before the first).
  MPR_ExportDlgJob* GetJob() const { return m_job.get(); }
  // Keeps a protocol in use alive as long as the manager (the parameters only point at it).
  Vol_ExportProtocol* Adopt(Vol_ExportProtocol* protocol);

 private:
  std::unique_ptr<MPR_ExportDlg> m_dialog;
  std::unique_ptr<MPR_ExportDlgJob> m_job;
  std::shared_ptr<MPR_Params> m_params;
  std::vector<std::unique_ptr<Vol_ExportProtocol>> m_inUse;
  std::string m_lastError;
  std::string m_configProblem;
  CWnd* m_mainWindow = nullptr;  // not owned
};
