#include <reslicer/MPR_ExportDlgManager.h>

#include <reslicer/MPR_Commands.h>
#include <reslicer/MPR_ExportDlg.h>
#include <reslicer/MPR_ExportProtocol.h>
#include <reslicer/MPR_ExportXMLSerializer.h>
#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_Window.h>

#include <catalog/Dat_ImageData.h>
#include <raycaster/Vol_Dat_GrpData.h>
#include <studylink/LF_Tree.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_RootManager.h>

#include <win32/messages.h>
#include <win32/sleep.h>

#include <libintl.h>

#include <cstring>

namespace {

MPR_WndLayout* DialogLayout() {
  auto* layout = new MPR_WndLayout();
  layout->SetRole(MPR_Role_StackDialog);
  return layout;
}

bool IsRadial(const Vol_ExportProtocol* protocol) {
  return protocol && protocol->IsKindOf("MPR_ExportRadialProtocol");
}

}  // namespace

MPR_ExportDlgManager::MPR_ExportDlgManager()
    : Dsp_CWndManager(DialogLayout()), m_params(std::make_shared<MPR_Params>()) {}

void MPR_ExportDlgManager::LayoutIsAboutToChange() {
  StopExport();
  Dsp_CWndManager::LayoutIsAboutToChange();
}

MPR_ExportDlgManager::~MPR_ExportDlgManager() {
  // A running export ends before the dialog it reports to goes.
  StopExport();
  if (m_dialog && m_dialog->GetSafeHwnd()) m_dialog->DestroyWindow();
  m_window = nullptr;  // the dialog is owned here, not by the base
  m_dialog.reset();
}

void MPR_ExportDlgManager::StopExport() {
  if (!m_job) return;
  m_job->Cancel();
  // The worker may be handing a file to the film composer, a message this thread must answer
  // (only sent messages are asked for while the layout goes).
  while (m_job->IsRunning()) {
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    Sleep(2);
  }
  m_job->Wait();
}

bool MPR_ExportDlgManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "MPR_ExportDlgManager") == 0 || Dsp_CWndManager::IsKindOf(name);
}
const char* MPR_ExportDlgManager::GClassName() const { return "MPR_ExportDlgManager"; }

int MPR_ExportDlgManager::GetManagerType() { return MPR_ManagerTypeExportDialog; }

// A finished export's engine lives on with its job (its outcome and files stay readable), so
// the process-wide flag alone would still say "exporting".
bool MPR_ExportDlgManager::IsCurrentlyExporting() {
  return m_job ? m_job->IsRunning() : Dsp_Exporter::IsCurrentlyExporting();
}

MPR_GrpManager* MPR_ExportDlgManager::GetMPRGroup() const {
  return dynamic_cast<MPR_GrpManager*>(const_cast<MPR_ExportDlgManager*>(this)->GetParent());
}

Vol_ExportProtocol* MPR_ExportDlgManager::Adopt(Vol_ExportProtocol* protocol) {
  if (protocol) m_inUse.emplace_back(protocol);
  return protocol;
}

void MPR_ExportDlgManager::Initialize() {
  if (m_dialog) return;
  MPR_GrpManager* group = GetMPRGroup();
  if (group && group->GetMPRParams()) {
    // The group's parameters, with a thickness of the dialog's own.
    m_params = group->GetMPRParams();
    m_params->LocalizeThickness();
    m_params->SetLayoutObject(GetLayout());
  }
  m_dialog = std::make_unique<MPR_ExportDlg>(this);

  // The stored protocols of the workspace's configuration.
  Dsp_RootManager* root = GetRootManager();
  XML::CGXML* document = root ? root->o_GetGXML() : nullptr;
  XML::DOMNode* mprConfig = nullptr;
  if (document && document->GetDocument() && document->GetDocument()->getDocumentElement())
    mprConfig = XML::CGXML::GetFirstNode(document->GetDocument()->getDocumentElement(), "MPRConfig");
  std::vector<Vol_ExportProtocol*> protocols;
  std::vector<std::string> errors;
  if (mprConfig) MPR_ExportXMLSerializer().Read(mprConfig, protocols, &errors);
  // What the user is told when the list cannot be read (a damaged config.xml reads as no
  // document at all): the dialog would otherwise stay empty and its buttons do nothing.
  if (!document || !document->GetDocument() || !document->GetDocument()->getDocumentElement())
    m_configProblem = dgettext("KoltOXU", "the workspace configuration (config.xml) could not be read");
  else if (!mprConfig)
    m_configProblem = dgettext("KoltOXU", "the workspace configuration (config.xml) has no \"MPRConfig\" element");
  else if (!errors.empty())
    m_configProblem = std::string(dgettext("KoltOXU", "the workspace configuration (config.xml) is damaged: ")) + errors.front();
  else if (protocols.empty())
    m_configProblem = dgettext("KoltOXU", "the workspace configuration (config.xml) lists no export protocol");

  // The first one, fitted to the current view, is put in use.
  if (!protocols.empty() && group) {
    auto* clone = static_cast<Vol_ExportProtocol*>(protocols.front()->Clone());
    Adopt(clone);
    clone->SetOrientation(m_params->GetOrientation()->Vec());
    clone->SetNormal(m_params->GetNormal()->Vec());
    const float t = m_params->GetThickness();
    if (auto* mpr = dynamic_cast<MPR_ExportProtocol*>(clone)) {
      auto* parallel = dynamic_cast<MPR_ExportParallelProtocol*>(clone);
      if (IsRadial(clone)) {
        mpr->SetSliceThickness(t);
      } else if (parallel && parallel->IsContiguous()) {
        parallel->SetMesureBetweenExtremValue(static_cast<float>(parallel->GetNbSlices() - 1) * t);
        parallel->SetMesureBetweenSlice(t);
      } else {
        mpr->SetMesureBetweenSlice(t / 2.0f);
        mpr->SetSliceThickness(t);
      }
    }
    group->LinkExportProtocol(clone);
  }
  m_dialog->SetProtocols(protocols);
  for (Vol_ExportProtocol* p : protocols) delete p;

  m_dialog->SerializeFromXml(mprConfig);
  m_dialog->SetGXML(document);
  if (!m_dialog->MyCreate(root ? root->GetCWnd() : nullptr)) return;
  m_window = m_dialog.get();
  PlaceWindow();
  m_dialog->GetDlgState();
}

bool MPR_ExportDlgManager::DrawSubWindows(int flags) {
  if (m_dialog && m_dialog->GetSafeHwnd() && flags != 1) m_dialog->SetDlgState();
  return false;
}

void MPR_ExportDlgManager::DownCopyParams() {
  if (m_dialog && m_dialog->GetSafeHwnd()) m_dialog->SetDlgState();
}

bool MPR_ExportDlgManager::InterpretCommand(Dsp_Command* command, bool) {
  if (!command || command->GetFamily() != Dsp_FamilyMPR || command->GetType() != MPR_CmdThickness) return false;
  auto* sender = static_cast<Dsp_Manager*>(command->GetPointer());
  auto* params = sender ? dynamic_cast<MPR_Params*>(sender->GetParams().get()) : nullptr;
  if (!params) return false;
  const int role = MPR_LayoutRole(sender);
  if (role == MPR_Role_StackDialog) return false;
  Vol_ExportProtocol* protocol = m_params->GetExportProtocol();
  if (IsRadial(protocol) && role != MPR_Role_StackFirst && role != MPR_Role_StackLast) return false;
  m_params->SetThickness(params->GetThickness());
  if (auto* mpr = dynamic_cast<MPR_ExportProtocol*>(protocol)) mpr->SetSliceThickness(params->GetThickness());
  return false;
}

std::string MPR_ExportDlgManager::GetOutputMessage() const {
  return m_job ? m_job->GetOutputMessage() : m_lastError;
}

bool MPR_ExportDlgManager::Export(const std::string& descriptor, bool archive, bool film, std::string* error) {
  std::string why;
  if (!error) error = &why;
  // The previous export, when it has ended, makes room for the new one.
  if (m_job && !m_job->IsRunning()) {
    m_job->Wait();
    m_job.reset();
  }
  if (Dsp_Exporter::IsCurrentlyExporting()) {
    *error = dgettext("KoltOXU", "another export is running");
    return false;
  }
  MPR_GrpManager* group = GetMPRGroup();
  auto* protocol = dynamic_cast<MPR_ExportProtocol*>(m_params->GetExportProtocol());
  if (!group || !protocol) {
    *error = dgettext("KoltOXU", "no export protocol");
    return false;
  }
  MPR_ExportDlgSettings s;
  if (auto* data = dynamic_cast<Vol_Dat_GrpData*>(group->GetGrpData()))
    s.source = dynamic_cast<Dat_ImageData*>(data->GetTypicalObject());
  s.descriptor = descriptor;
  s.archive = archive;
  s.film = film;
  if (CWnd* main = m_mainWindow ? m_mainWindow : AfxGetMainWnd()) {
    s.filmWindow = main->GetSafeHwnd();
    s.filmTarget = reinterpret_cast<LPARAM>(main);
  }
  // The image server the study came from (a study read elsewhere has none: no upload).
  for (Dat_Data* d = s.source; d; d = d->GetParent())
    if (auto* study = dynamic_cast<LF_StudyData*>(d)) {
      s.serverName = study->GetServeurInfos().GetServeurName();
      s.https = study->GetServeurInfos().IsModeSSL();
      break;
    }
  s.statusWindow = m_dialog ? m_dialog->GetSafeHwnd() : nullptr;
  m_job = std::make_unique<MPR_ExportDlgJob>(s);
  if (!m_job->Start(*group, *protocol, error)) {
    m_job.reset();
    m_lastError = *error;
    return false;
  }
  return true;
}
