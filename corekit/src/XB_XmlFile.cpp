#include <corekit/XB_XmlFile.h>

#include <corekit/CFileOperation.h>
#include <corekit/CRessourcesManagement.h>

#include <mfc/ModuleState.h>
#include <win32/resources.h>

#include <win32/codepage.h>

#include <memory>

namespace VARN_Utils {
namespace {

// A module named as its Windows library file ("advworkspace.dll") is the module of that
// library here.
std::string ModuleName(std::string name) {
  const std::string ext = name.size() > 4 ? KxFoldLatin9(name.substr(name.size() - 4)) : std::string();
  if (ext == ".DLL" || ext == ".EXE")
    name.resize(name.size() - 4);
  return name;
}

}  // namespace

XB_XmlFile::~XB_XmlFile() { delete m_pXml; }

bool XB_XmlFile::Initialize(const char* path, const char* module, unsigned short identifier) {
  const char* p = path ? path : "";
  m_strFolder = CFileOperation::GetFolderName(p).str();
  m_strFileName = CFileOperation::GetFileName(p).str();
  m_strModuleName = module ? module : "";
  m_usResourceId = identifier;
  return true;
}

std::string XB_XmlFile::GetFilePath() { return m_strFolder + "\\" + m_strFileName; }

XML::CGXML* XB_XmlFile::GetXml() {
  if (!m_pXml) Open();
  return m_pXml;
}

XML::DOMNode* XB_XmlFile::GetRoot() {
  XML::CGXML* xml = GetXml();
  return xml ? xml->GetRootNode("root") : nullptr;
}

XML::DOMNode* XB_XmlFile::GetFirstNode(const char* name) { return XML::CGXML::GetFirstNode(GetRoot(), name); }

bool XB_XmlFile::Open() {
  if (CFileOperation::IsFileExist(GetFilePath().c_str())) {
    m_bLoadedFromFile = LoadFromFile();
    return m_bLoadedFromFile;
  }
  return m_usResourceId != 0 && LoadFromResource();
}

bool XB_XmlFile::LoadFromFile() {
  auto xml = std::make_unique<XML::CGXML>();
  if (!xml->Load(GetFilePath().c_str(), false)) return false;
  delete m_pXml;
  m_pXml = xml.release();
  return true;
}

bool XB_XmlFile::LoadFromResource() {
  const HINSTANCE previous = AfxGetResourceHandle();
  if (!m_strModuleName.empty()) AfxSetResourceHandle(GetModuleHandleA(ModuleName(m_strModuleName).c_str()));
  int size = 0;
  std::unique_ptr<BYTE[]> bytes(static_cast<BYTE*>(
      CRessourcesManagement::LoadFromRessource(AfxGetResourceHandle(), MAKEINTRESOURCE(m_usResourceId), "XML", size)));
  if (!m_strModuleName.empty()) AfxSetResourceHandle(previous);
  if (!bytes) return false;
  auto xml = std::make_unique<XML::CGXML>();
  if (!xml->Load(bytes.get(), static_cast<unsigned int>(size))) return false;
  delete m_pXml;
  m_pXml = xml.release();
  return true;
}

bool XB_XmlFile::CreateDirectories() {
  if (CFileOperation::IsDirectoryExist(m_strFolder.c_str())) return true;
  CFileOperation files;
  return files.createRecursiveFolder(m_strFolder.c_str());
}

bool XB_XmlFile::Save() {
  if (!m_pXml) return false;
  if (!CreateDirectories()) return false;
  return m_pXml->Save(GetFilePath().c_str(), false);
}

void XB_XmlFile::Terminate() {
  if (m_bToBeSaved) Save();
}

}  // namespace VARN_Utils
