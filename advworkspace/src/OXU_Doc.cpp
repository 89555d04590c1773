/*
 * Ties the configuration file, the layout files and the patient data to the life of the document.
 * Creating and opening a document take the same path: the base class first, then the
 * configuration, then the layout files, and a failure in the first two stops the rest. The
 * configuration object is kept from one document to the next and is terminated only in the
 * destructor, after the views are gone.
 */
#include <advworkspace/OXU_Doc.h>

#include <catalog/Dat_Data.h>
#include <corekit/CRessourcesManagement.h>
#include <corekit/XB_XmlFile.h>
#include <mfc/ModuleState.h>
#include <win32/files.h>
#include <win32/libraries.h>

#include <filesystem>
#include <system_error>

#include <filesystem>
#include <system_error>

namespace {

bool FileExists(const std::string& path) {
  std::error_code error;
  // The error code overload does not throw: a path that cannot be queried counts as missing, as
  // does a directory.
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

OXU_Doc::OXU_Doc() = default;

OXU_Doc::~OXU_Doc() {
  // A view still attached goes first: it holds the manager tree over this data.
  while (!m_viewList.empty()) {
    CView* view = m_viewList.front();
    // Detaching shortens the list, which ends the loop; a view without a window is only detached.
    RemoveView(view);
    if (view && view->GetSafeHwnd()) view->DestroyWindow();
  }
  TerminateConfigFile();
  SetDataManager(nullptr);
}

BOOL OXU_Doc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  if (!InitConfigFile()) return FALSE;
  return CreateXmlLayoutFileAndSchema(GetLayoutFilePath(), GetLayoutSchemaPath()) ? TRUE : FALSE;
}

BOOL OXU_Doc::OnOpenDocument(LPCSTR path) {
  if (!CDocument::OnOpenDocument(path)) return FALSE;
  if (!InitConfigFile()) return FALSE;
  return CreateXmlLayoutFileAndSchema(GetLayoutFilePath(), GetLayoutSchemaPath()) ? TRUE : FALSE;
}

bool OXU_Doc::InitConfigFile() {
  if (m_configFile) return true;
  m_configFile = std::make_unique<VARN_Utils::XB_XmlFile>();
  // Saved to its path when terminated; read lazily, from the file or else the resource.
  m_configFile->ToBeSave();
  return m_configFile->Initialize(GetConfigFilePath().c_str(), "advworkspace", kConfigResource);
}

void OXU_Doc::TerminateConfigFile() {
  if (!m_configFile) return;
  m_configFile->Terminate();
  m_configFile.reset();
}

void OXU_Doc::SetDataManager(Dat_Manager* manager) {
  if (m_dataManager) m_dataManager->Release();
  // No reference is added here, so the caller must not release the one it handed over; null just
  // drops the current manager.
  m_dataManager = manager;
}

bool OXU_Doc::CreateXmlLayoutFileAndSchema(std::string layoutPath, std::string schemaPath) {
  // Each file is tested on its own: with the layout present and the schema missing, only the
  // schema is written.
  bool layoutMissing = !FileExists(layoutPath);
  bool schemaMissing = !FileExists(schemaPath);
  if (!layoutMissing && !schemaMissing) return true;
  // The program's configuration folder is made when missing, as the program makes its own.
  std::error_code ignored;
  for (const std::string& path : {layoutPath, schemaPath})
    if (!path.empty()) std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  // The generating calls name no module, so advworkspace is made the resource module around them
  // and the previous one is put back afterwards.
  HINSTANCE previous = AfxGetResourceHandle();
  if (HMODULE module = GetModuleHandleA("advworkspace")) AfxSetResourceHandle(module);
  if (layoutMissing) VARN_Utils::CRessourcesManagement::GenerateFileFromRessource(layoutPath.c_str(), kLayoutResource, "XML");
  if (schemaMissing)
    VARN_Utils::CRessourcesManagement::GenerateFileFromRessource(schemaPath.c_str(), kLayoutSchemaResource, "XML");
  AfxSetResourceHandle(previous);
  return true;
}
