// Fuzz target of the XML document layer: the input is parsed as a document held in
// memory, every node is read through the node functions (texts and attributes transcoded
// to ISO-8859-15), and the document is written out again.
#include <domkit/CGXML.h>

#include <xercesc/dom/DOM.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <unistd.h>

namespace {
std::string g_folder;

void Walk(XML::DOMNode* node, int depth) {
  if (!node || depth > 256) return;
  std::string text;
  XML::CGXML::GetValue(node, text);
  if (node->getNodeType() == XML::DOMNode::ELEMENT_NODE) {
    std::map<std::string, std::string> attributes;
    XML::CGXML::o_GetDictionaryFromNode(node, attributes);
    for (const auto& [name, value] : attributes) {
      std::string again;
      XML::CGXML::GetAttributeValue(node, name.c_str(), again);
      int number = 0;
      XML::CGXML::GetAttributeValue(node, name.c_str(), number);
    }
    unsigned int count = 0;
    XML::CGXML::GetNbChildInNodeWithoutRecursive(node, "item", count);
    XML::CGXML::GetFirstSubNode(node, "item");
  }
  for (XML::DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) Walk(child, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!XML::CGXML::initXmlAPI()) std::abort();
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kx-fuzz-xml-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  g_folder = pattern;
  std::atexit([] {
    std::remove((g_folder + "/out.xml").c_str());
    ::rmdir(g_folder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XML::CGXML document;
  document.Load(static_cast<const void*>(data), static_cast<unsigned int>(size));
  if (XML::DOMDocument* d = document.GetDocument()) {
    Walk(d->getDocumentElement(), 0);
    document.Save((g_folder + "/out.xml").c_str(), false);
  }
  return 0;
}
