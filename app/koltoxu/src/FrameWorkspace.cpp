// The advanced workspace opened from the viewer: commands 1429 (the current series) and
// 2305 (comparative: the document's second study, the one compared), the F7 key that runs
// 1429, and the workspace's messages to the frame. The workspace runs in this thread in a frame of its own; the frame keeps at most
// one entry object and forgets it when the workspace frame is destroyed.
#include "FrameParts.h"

#include <viewer/ViewerContext.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>

#include <catalog/Dat_Data.h>
#include <film/CFilmComposeurDlg.h>
#include <film/FilmCells.h>
#include <shapekit/GE_Manager.h>
#include <mfc/ModuleState.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <wsbridge/Ext_Interface.h>
#include <wsbridge/Ext_Messages.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// The current series as the patient tree the workspace takes: the series' own workspace
// data (its images as loaded by the viewer) under a patient of the workspace's and the
// viewer's study. Null for a series it cannot open: the switch is off, or the series forms no
// volume or is still loading (the comparative command asks only for the data).
Dat_PatientData* WorkspacePatientData(CVARNSerie* serie, bool gated) {
  if (!serie || (gated && !serie->CanOpenInWorkspace())) return nullptr;
  Dat_SeriesData* data = serie->GetSeriesData();
  if (!data) return nullptr;
  auto* patient = new Dat_PatientData(nullptr);
  CVARNExamen* study = serie->GetStudy();
  if (study) patient->SetPatientName(study->GetPatientName());
  // The study as the viewer read it, its image server included (the workspace's exports
  // are archived to that server).
  Dat_StudyData* studyNode = study ? study->CreateStudyData(patient) : new Dat_StudyData(patient);
  patient->AddData(studyNode);
  // The study's reference to the node is the workspace's own; the series keeps its one.
  data->AddRef();
  studyNode->AddData(data);
  return patient;
}

// The series the workspace opens on for study `index` of the view's document: the current
// series when it belongs to that study, else the study's first series that forms a volume
// candidate; null when the document has no such study. Study 0 is the current series'
// own (command 1429); the comparative command takes study 1, the study compared with it.
CVARNSerie* WorkspaceSerie(CVARNViewerView& view, int index) {
  CVARNSerie* current = view.GetCurrentSerie();
  if (index == 0) return current;
  CVARNViewerDoc* document = view.GetDocument();
  CVARNExamen* study = document ? document->GetExamen(index) : nullptr;
  if (!study) return nullptr;
  if (current && current->GetStudy() == study) return current;
  for (int i = 0; i < study->GetSerieListCount(); ++i)
    if (CVARNSerie* serie = study->GetSerie(i); serie && serie->IsVolumeCandidate()) return serie;
  return nullptr;
}

}  // namespace

void FrameWorkspace::Open(bool comparative) {
  if (m_workspace) {
    // The close half of the toggle.
    Ext_Interface* workspace = m_workspace;
    Closing();
    workspace->Close();  // its frame's destruction may delete it (message 1327)
    if (m_workspace == workspace) {
      delete workspace;
      m_workspace = nullptr;
    }
    return;
  }
  CVARNViewerView* view = ActiveView();
  if (!view) return;
  CVARNViewerApp* app = static_cast<CVARNViewerApp*>(AfxGetApp());
  // Command 1429 opens only with the MIP and MPR switch on.
  if (!comparative && app && !app->GetRegistryOptions().mipMprEnabled) return;
  // The comparative command hands the workspace the compared study (index 1).
  CVARNSerie* serie = WorkspaceSerie(*view, comparative ? 1 : 0);
  // The compared study is seldom the one shown, and its images may not be read yet: its
  // volume cannot be made then (the command did nothing and said nothing). Its reading
  // starts, and the user is told to open it again once it is done.
  if (comparative && serie && serie->IsVolumeCandidate() && !serie->IsFullyLoaded()) {
    serie->StartDownload(0, true, serie->GetSeriesFormat());
    AfxMessageBox(FrameText("The compared study is still being loaded: open it again once its images are loaded."),
                  MB_OK | MB_ICONINFORMATION);
    return;
  }
  Dat_PatientData* patient = WorkspacePatientData(serie, !comparative);
  if (!patient) return;
  const E_OXU_DISPLAY_MODE mode = app && app->IsControlScreenEnabled() ? DM_FIRST_VIEWER_MONITOR : DM_MAIN_MONITOR;
  const std::string language =
      app ? app->GetConfigFolder() + "\\" + "Lang" + app->GetInternationalization().GetLanguage() + ".xml" : "";
  m_workspace = new Ext_Interface();
  // The workspace's MPR export (command 32776) is offered unless the study's link file
  // says SSL 1 (it was always offered).
  const bool mprExport = !viewer::CViewerContext::Get().IsCurrentServerSSL();
  if (!m_workspace->CreateFrame(mode, language, mprExport)) {
    patient->Release();
    delete m_workspace;
    m_workspace = nullptr;
    return;
  }
  if (!m_workspace->Show(patient)) {
    // No layout of the workspace takes the series: the workspace is not left open empty.
    AfxMessageBox(FrameText("Cannot create volume from this series"), MB_OK | MB_ICONWARNING);
    Ext_Interface* workspace = m_workspace;
    workspace->Close();
    if (m_workspace == workspace) {
      delete workspace;
      m_workspace = nullptr;
    }
    return;
  }
  m_workspace->SetCallerWindow(m_frame.GetSafeHwnd());
  // A composer on the screen goes over the workspace (made again under its window).
  if (app && app->IsFilmComposerVisible())
    if (CWnd* window = m_workspace->getWnd()) app->ShowFilmComposer(false, false, window);
}

void FrameWorkspace::CloseAtExit() {
  if (!m_workspace) return;
  Ext_Interface* workspace = m_workspace;
  m_workspace = nullptr;
  workspace->SetCallerWindow(nullptr);
  workspace->Close();
  delete workspace;
}

void FrameWorkspace::Destroyed() {
  if (m_workspace) {
    delete m_workspace;
    m_workspace = nullptr;
  }
  m_frame.ShowWindow(SW_SHOW);
  if (CVARNViewerView* view = ActiveView()) view->SetFocus();
}

// The film composer goes back under the main frame when it was shown over the workspace.
void FrameWorkspace::Closing() {
  auto* app = static_cast<CVARNViewerApp*>(AfxGetApp());
  if (app && app->IsFilmComposerVisible()) app->ShowFilmComposer(true, false, &m_frame);
}

void FrameWorkspace::ShowFilmComposer(CWnd* over) {
  auto* app = static_cast<CVARNViewerApp*>(AfxGetApp());
  if (app) app->ShowFilmComposer(true, false, over);
}

// A DICOM file a workspace wrote becomes a film cell on the current page; the file is
// deleted once loaded (left in place when it cannot be).
int FrameWorkspace::AddFile(Ext_AddFileRequest* request, CWnd* over) {
  if (!request) return 0;
  std::shared_ptr<GE_Manager> elements(request->m_pGEManager);
  request->m_pGEManager = nullptr;
  return AddCell(request->m_strFilePath, elements, over);
}

// The export's images come without annotations: each gets the viewer's information texts.
// The film composer hides from the workspace that runs the export.
int FrameWorkspace::AddExportedFile(const std::string* path) {
  if (!path) return 0;
  CWnd* workspace = m_workspace ? m_workspace->getWnd() : nullptr;
  return AddCell(*path, nullptr, workspace ? workspace : &m_frame);
}

int FrameWorkspace::AddCell(const std::string& path, std::shared_ptr<GE_Manager> elements, CWnd* over) {
  auto* app = static_cast<CVARNViewerApp*>(AfxGetApp());
  if (!app) return 0;
  int result = 0;
  CImageBox* cell = film::NewCellFromFile(path, elements, result);
  if (!cell) return result;
  std::error_code error;
  std::filesystem::remove(path, error);
  app->ShowFilmComposer(false, false, over);
  CFilmComposeurDlg* composer = app->GetFilmComposer();
  composer->AddImage(cell);
  composer->UpdateControls();
  return result;
}
