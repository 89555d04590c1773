// The stored export protocols of the MPR workspace: the element "ProtocoleExportList"
// inside "MPRConfig" of the workspace configuration document, one "ProtocoleExport" per
// protocol.
#pragma once

#include <reslicer/MPR_ExportProtocol.h>

#include <domkit/CGXML.h>

#include <string>
#include <vector>

// Reads and writes the stored export protocols ("ProtocoleExportList" in "MPRConfig").
class MPR_ExportXMLSerializer {
 public:
  MPR_ExportXMLSerializer() = default;
  virtual ~MPR_ExportXMLSerializer() = default;

  // Replaces the list below `mprConfig` (found at any depth) by a new list, a direct child
  // of `mprConfig`, holding the protocols in order. False when an element could not be
  // created (later protocols are then written as empty elements).
  bool Write(XML::DOMNode* mprConfig, const std::vector<Vol_ExportProtocol*>& protocols, XML::CGXML& doc);
  // Appends the protocols of the list below `mprConfig` to `out` (the caller owns them).
  // False when there is no list or when an entry was not read completely; a protocol read
  // in part is still appended, an entry of no known kind is not. Each fault is described
  // in `errors` when given.
  bool Read(const XML::DOMNode* mprConfig, std::vector<Vol_ExportProtocol*>& out,
            std::vector<std::string>* errors = nullptr);

  // The "version" attribute of the list last read (empty when absent).
  const std::string& GetVersion() const { return m_version; }

 private:
  std::string m_version;
};
