// Fuzz target of the MPR export protocol list of the workspace configuration: the input is
// parsed as the configuration document, its protocols are read from "MPRConfig", written
// back into the document and read again: the second reading gives as many protocols.
#include <reslicer/MPR_ExportXMLSerializer.h>

#include <domkit/CGXML.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!XML::CGXML::initXmlAPI()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XML::CGXML xml;
  xml.Load(static_cast<const void*>(data), static_cast<unsigned int>(size));
  if (!xml.GetDocument() || !xml.GetDocument()->getDocumentElement()) return 0;
  XML::DOMNode* config = XML::CGXML::GetFirstNode(xml.GetDocument()->getDocumentElement(), "MPRConfig");
  if (!config) return 0;
  std::vector<Vol_ExportProtocol*> protocols;
  std::vector<std::string> errors;
  MPR_ExportXMLSerializer reader;
  reader.Read(config, protocols, &errors);
  MPR_ExportXMLSerializer writer;
  if (writer.Write(config, protocols, xml)) {
    std::vector<Vol_ExportProtocol*> again;
    MPR_ExportXMLSerializer rereader;
    rereader.Read(config, again);
    if (again.size() != protocols.size()) __builtin_trap();
    for (Vol_ExportProtocol* p : again) delete p;
  }
  for (Vol_ExportProtocol* p : protocols) delete p;
  return 0;
}
