// Fuzz target of the spooler's task files: the input gives the texts of a transfer task
// (fields apart by the byte 0x1f: the server, the description, then the files' four names
// each), which is written as a task file and read back by the XML layer. A task the writer
// accepts is well-formed XML whose fields read back as the same bytes; one it refuses
// holds a character no XML file can hold.
#include <spoolkit/ExchangeFile.h>
#include <spoolkit/Task.h>

#include <domkit/CGXML.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
std::string Field(XML::DOMNode* parent, const char* name) {
  XML::DOMNode* node = parent ? XML::CGXML::GetFirstSubNode(parent, name) : nullptr;
  if (!node) __builtin_trap();
  std::string text;
  XML::CGXML::GetValue(node, text);
  return text;
}

bool Writable(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!XML::CGXML::initXmlAPI()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < size && fields.size() < 2 + 4 * 16; ++i) {
    if (data[i] == 0x1f) fields.emplace_back();
    else fields.back() += static_cast<char>(data[i]);
  }
  while (fields.size() < 2 || (fields.size() - 2) % 4 != 0) fields.emplace_back();
  auto task = std::make_shared<export_::TransferTask>(fields[0], size % 2 == 0, size % 3 == 0, 0);
  task->setDescriptor(fields[1]);
  for (size_t f = 2; f < fields.size(); f += 4) task->addFile(fields[f], fields[f + 1], fields[f + 2], fields[f + 3]);
  bool writable = true;
  for (const std::string& field : fields) writable = writable && Writable(field);
  std::string text;
  try {
    text = spooler::common::exchangeFileText(task);
  } catch (const std::invalid_argument&) {
    if (writable) __builtin_trap();  // refused without a cause
    return 0;
  }
  if (!writable) __builtin_trap();  // written though no XML file can hold it
  XML::CGXML xml;
  if (!xml.Load(static_cast<const void*>(text.data()), static_cast<unsigned int>(text.size()))) __builtin_trap();
  XML::DOMNode* px = XML::CGXML::GetFirstNode(xml.GetDocument()->getDocumentElement(), "px");
  XML::DOMNode* base = px ? XML::CGXML::GetFirstSubNode(px, "Task") : nullptr;
  if (Field(base, "Descriptor") != fields[1] || Field(px, "destinationServerName") != fields[0]) __builtin_trap();
  XML::DOMNode* list = XML::CGXML::GetFirstSubNode(px, "transfertFileList");
  size_t f = 2;
  for (XML::DOMNode* item = list ? list->getFirstChild() : nullptr; item; item = item->getNextSibling()) {
    if (item->getNodeType() != XML::DOMNode::ELEMENT_NODE || XML::ToLocal(item->getNodeName()) != "item") continue;
    if (f + 3 >= fields.size()) __builtin_trap();
    if (Field(item, "sourceDirName") != fields[f] || Field(item, "sourceFileName") != fields[f + 1] ||
        Field(item, "destinationDirName") != fields[f + 2] || Field(item, "destinationFileName") != fields[f + 3])
      __builtin_trap();
    f += 4;
  }
  if (f != fields.size()) __builtin_trap();
  return 0;
}
