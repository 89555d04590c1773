// An XML settings file with a built-in default: the document comes from its file when
// the file exists, otherwise from an "XML" resource of a named module, loaded on first
// use, and is written back to the file when it was marked as changed. Its root element
// is named "root".
#pragma once

#include <domkit/CGXML.h>

#include <string>

namespace VARN_Utils {

class XB_XmlFile {
 public:
  XB_XmlFile() = default;
  // A settings file owns its document: it is neither copied nor assigned.
  XB_XmlFile(const XB_XmlFile&) = delete;
  XB_XmlFile& operator=(const XB_XmlFile&) = delete;
  // Deletes the document without saving it.
  virtual ~XB_XmlFile();

  // Records the file's folder and name, and the module and "XML" resource identifier of
  // the default document (0: no default). Loads nothing; true.
  bool Initialize(const char* path, const char* module, unsigned short identifier);
  // folder + "\" + file name.
  std::string GetFilePath();
  // The document, loaded on first use; null when it cannot be had (tried again next time).
  XML::CGXML* GetXml();
  // The document's element named "root"; null without a document or such an element.
  XML::DOMNode* GetRoot();
  // The first element of that name below the root.
  XML::DOMNode* GetFirstNode(const char* name);
  // Marks the document to be saved by Terminate.
  void ToBeSave() { m_bToBeSaved = true; }
  bool IsLoadedFromFile() const { return m_bLoadedFromFile; }
  // Writes the document to the file (pretty-printed), creating missing folders.
  bool Save();
  // Saves when marked.
  void Terminate();

 protected:
  bool Open();
  bool LoadFromFile();
  bool LoadFromResource();
  bool CreateDirectories();

 private:
  std::string m_strFolder;
  std::string m_strFileName;
  XML::CGXML* m_pXml = nullptr;
  bool m_bToBeSaved = false;
  std::string m_strModuleName;
  unsigned short m_usResourceId = 0;
  bool m_bLoadedFromFile = false;
};

}  // namespace VARN_Utils
