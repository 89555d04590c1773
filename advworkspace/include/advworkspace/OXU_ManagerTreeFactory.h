// The process's manager-tree factory of the workspace: it turns a layout's project name
// into the manager factory of that project ("DSP", "Vol", "DDD", "MPR", "VA"), so that one
// manager tree mixes the managers of the workspace libraries. A project whose library is
// not part of this build gives no factory, and a layout naming it is refused.
#pragma once

#include <advworkspace/OXU_LayoutXmlParser.h>
#include <viewgrid/Dsp_ManagerFactory.h>

#include <functional>
#include <memory>
#include <string>

class OXU_ManagerTreeFactory : public Dsp_ManagerTreeFactory {
 public:
  OXU_ManagerTreeFactory() = default;
  ~OXU_ManagerTreeFactory() override;

  // A new factory for the project (exact, case-sensitive names), owned by the caller;
  // null for an unknown project or one whose library this build lacks.
  Dsp_ManagerFactory* CreateProjectFactory(std::string project) override;
  // Whether this build creates managers of that project.
  static bool HasProject(const std::string& project);
  // A project whose factory the program adds (a library it links that this one cannot
  // name); a project registered twice keeps its last creator. User-interface thread only.
  static void RegisterProject(const std::string& project, std::function<Dsp_ManagerFactory*()> creator);

  // The process's instance, created on the first call and kept to the end.
  static OXU_ManagerTreeFactory& Instance();
};

// The layouts built into the workspace, written with their schema into a new folder of
// the user's private temporary folder, so that they are read and validated as a site's
// file is; the folder and both files go with the object. File() is empty when they could
// not be written (nothing is then left behind either).
class OXU_BuiltInLayouts {
 public:
  OXU_BuiltInLayouts();
  ~OXU_BuiltInLayouts();
  OXU_BuiltInLayouts(const OXU_BuiltInLayouts&) = delete;
  OXU_BuiltInLayouts& operator=(const OXU_BuiltInLayouts&) = delete;

  // OxuLayouts.xml, and its schema OxuLayouts.xsd beside it.
  const std::string& File() const { return m_file; }
  const std::string& SchemaFile() const { return m_schema; }

 private:
  std::string m_folder;
  std::string m_file;
  std::string m_schema;
};

// Builds the named root layout from the site's layout file through the given factory;
// when the file does not load, fails its schema or names a manager that cannot be made
// (an unknown project or type, a missing name), the user is told which file and why and
// the layout is built from the built-in layouts instead (written for that reading only).
// Empty when neither builds it; error then holds every reason.
std::shared_ptr<Dsp_Manager> OXU_BuildLayout(Dsp_ManagerTreeFactory& factory, const std::string& layoutFile,
                                             const std::string& rootName, std::string* error = nullptr);
