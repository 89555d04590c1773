// Process-wide state of the XML layer kept beside Xerces: the ISO-8859-15 transcoder and
// the file manager that opens files by their UTF-8 names.
#pragma once

#include <domkit/XMLErrors.h>

#include <xercesc/util/XMLEntityResolver.hpp>

#include <string>

namespace XML::detail {

// A file name of the system (ISO-8859-15, either separator) as the library's UTF-16 form
// of its POSIX name, through the platform's one path rule; false when it has none.
bool SystemPath(const char* path, std::u16string& out);

// Answers the external entities, DTDs and schemas a document names: only files of the
// document's own folder (documentId is the document's full path; null for a document in
// memory, which may name none). Every other one (another folder, any URL but a local
// file, a public identifier alone) is refused: recorded in errors and read as empty.
class FolderEntities : public xercesc::XMLEntityResolver {
 public:
  FolderEntities(const XMLCh* documentId, CError* errors);
  xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resource) override;

 private:
  std::string m_folder;  // real path of the document's folder; empty: none
  CError* m_errors;
};

// Called by CGXML::initXmlAPI after the library started, and by TerminateXmlAPI before
// it stops; counted like the library's own initialisation.
void StartLayer();
void StopLayer();

}  // namespace XML::detail
