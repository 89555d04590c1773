#include <advworkspace/OXU_ManagerTreeFactory.h>

#include <corekit/CRessourcesManagement.h>
#include <mfc/ModuleState.h>
#include <win32/files.h>
#include <win32/libraries.h>
#include <win32/resources.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

// The volume and 3D libraries this build has, as CMake names them (OXU_HAVE_*): a
// definition, not a header test, so that a cached object never outlives a library
// that joined the build.
#ifdef OXU_HAVE_VOL
#include <raycaster/Vol_Managers.h>
#endif
#ifdef OXU_HAVE_DDD
#include <tissue3d/DDD_ManagerFactory.h>
#endif
#ifdef OXU_HAVE_MPR
#include <reslicer/MPR_ManagerFactory.h>
#endif
#ifdef OXU_HAVE_VA
#include <lumentrack/VA_ManagerFactory.h>
#endif

OXU_ManagerTreeFactory::~OXU_ManagerTreeFactory() = default;

namespace {

std::map<std::string, std::function<Dsp_ManagerFactory*()>>& RegisteredProjects() {
  static auto* projects = new std::map<std::string, std::function<Dsp_ManagerFactory*()>>();
  return *projects;
}

}  // namespace

void OXU_ManagerTreeFactory::RegisterProject(const std::string& project, std::function<Dsp_ManagerFactory*()> creator) {
  RegisteredProjects()[project] = std::move(creator);
}

Dsp_ManagerFactory* OXU_ManagerTreeFactory::CreateProjectFactory(std::string project) {
  auto registered = RegisteredProjects().find(project);
  if (registered != RegisteredProjects().end() && registered->second) return registered->second();
  if (project == "DSP") return new Dsp_ManagerFactory();
#ifdef OXU_HAVE_VOL
  if (project == "Vol") return new Vol_ManagerFactory();
#endif
#ifdef OXU_HAVE_DDD
  if (project == "DDD") return new DDD_ManagerFactory();
#endif
#ifdef OXU_HAVE_MPR
  if (project == "MPR") return new MPR_ManagerFactory();
#endif
#ifdef OXU_HAVE_VA
  if (project == "VA") return new VA_ManagerFactory();
#endif
  return nullptr;
}

bool OXU_ManagerTreeFactory::HasProject(const std::string& project) {
  OXU_ManagerTreeFactory probe;
  std::unique_ptr<Dsp_ManagerFactory> factory(probe.CreateProjectFactory(project));
  return factory != nullptr;
}

OXU_ManagerTreeFactory& OXU_ManagerTreeFactory::Instance() {
  static OXU_ManagerTreeFactory* instance = new OXU_ManagerTreeFactory();  // kept to the end
  return *instance;
}

namespace {

bool WriteResource(HMODULE module, int id, const std::string& path) {
  int size = 0;
  void* data = VARN_Utils::CRessourcesManagement::LoadFromRessource(
      module, MAKEINTRESOURCEA(id), "XML", size);
  if (!data) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), size);
  delete[] static_cast<unsigned char*>(data);
  return static_cast<bool>(out.flush());
}

// Whether the file holds exactly the other's bytes (a site's copy of the built-in file:
// reading the built-in layouts again would fail as it did).
bool SameContents(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  if (!first || !second) return false;
  return std::string(std::istreambuf_iterator<char>(first), {}) == std::string(std::istreambuf_iterator<char>(second), {});
}

}  // namespace

OXU_BuiltInLayouts::OXU_BuiltInLayouts() {
  HMODULE module = GetModuleHandleA("advworkspace");
  char temp[4096] = {0};
  if (!module || GetTempPathA(sizeof temp, temp) == 0) return;
  if (!KxCreateUniqueFolder((std::string(temp) + "oxulayouts-").c_str(), m_folder)) return;
  const std::string layout = m_folder + "/OxuLayouts.xml";
  const std::string schema = m_folder + "/OxuLayouts.xsd";
  if (WriteResource(module, 11005, layout) && WriteResource(module, 11011, schema)) {
    m_file = layout;
    m_schema = schema;
  }
}

OXU_BuiltInLayouts::~OXU_BuiltInLayouts() {
  if (m_folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(m_folder, ignored);
}

std::shared_ptr<Dsp_Manager> OXU_BuildLayout(Dsp_ManagerTreeFactory& factory, const std::string& layoutFile,
                                             const std::string& rootName, std::string* error) {
  // A factory without a parser gets its own, freed with the factory.
  if (!factory.GetParser()) factory.SetParser(std::make_unique<OXU_LayoutXmlParser>());
  factory.SetFile(layoutFile);
  std::shared_ptr<Dsp_Manager> root = factory.CreateManagerStructure(rootName);
  if (root) return root;
  std::string why = factory.GetError();
  // The built-in layouts are written for this reading only: the folder goes when it ends.
  const OXU_BuiltInLayouts written;
  const std::string& builtIn = written.File();
  if (builtIn.empty() || SameContents(builtIn, layoutFile)) {
    if (error) *error = why;
    return nullptr;
  }
  // The built-in layouts have their own reader: the site's reader keeps what it read.
  static OXU_LayoutXmlParser* builtInParser = new OXU_LayoutXmlParser();
  Dsp_LayoutParser* siteParser = factory.GetParser();
  factory.SetParser(builtInParser);
  factory.SetFile(builtIn);
  root = factory.CreateManagerStructure(rootName);
  std::string builtInWhy = factory.GetError();
  // A file that did not load has been reported by its reader already.
  factory.SetParser(siteParser);
  factory.SetFile(layoutFile);
  if (root && !siteParser->HasError()) {
    // Which file and why, then the workspace goes on with the built-in layout.
    std::string message = "The layout \"" + rootName + "\" could not be built from " + layoutFile + ": " + why +
                          "\nThe built-in layout is used instead.";
    AfxMessageBox(message.c_str(), MB_OK | MB_ICONWARNING);
  } else if (error) {
    *error = why + "; built-in layouts: " + builtInWhy;
  }
  return root;
}
