// The workspace document: the data manager of the patients handed over by the viewer and
// the workspace configuration (config.xml, with the export protocols of the 3D and MPR
// workspaces). On creation it puts the layout file and its schema in place, written from
// the built-in resources when missing (a file edited on site is never overwritten).
#pragma once

#include <mfcui/CDocument.h>

#include <memory>
#include <string>

namespace VARN_Utils {
class XB_XmlFile;
}
class Dat_Manager;

class OXU_Doc : public CDocument {
 public:
  // Resource identifiers of advworkspace (type "XML").
  static constexpr unsigned short kConfigResource = 139;
  static constexpr unsigned short kLayoutResource = 11005;
  static constexpr unsigned short kLayoutSchemaResource = 11011;

  OXU_Doc();
  ~OXU_Doc() override;  // out of line: the configuration file's class is complete there

  virtual std::string GetConfigFilePath() = 0;
  virtual std::string GetLayoutFilePath() = 0;
  virtual std::string GetLayoutSchemaPath() = 0;

  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCSTR path) override;

  VARN_Utils::XB_XmlFile* GetConfigFile() { return m_configFile.get(); }
  Dat_Manager* GetDataManager() { return m_dataManager; }

  // Writes the built-in layout file and schema where they are missing; always true (a
  // file that cannot be written shows when the layouts are read).
  static bool CreateXmlLayoutFileAndSchema(std::string layoutPath, std::string schemaPath);

 protected:
  bool InitConfigFile();
  void TerminateConfigFile();
  // Takes the reference of the creator.
  void SetDataManager(Dat_Manager* manager);

 private:
  std::unique_ptr<VARN_Utils::XB_XmlFile> m_configFile;
  Dat_Manager* m_dataManager = nullptr;
};
