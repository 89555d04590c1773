// The XML document: process-wide start and end of the layer, loading, creating, editing
// and saving, with the error policy of the instance operations.
#include <domkit/CGXML.h>

#include "Transcoding.h"

#include <xercesc/framework/LocalFileFormatTarget.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstdio>
#include <string>
#include <win32/diagnostics.h>

// Owns one DOM document at a time, together with the parser that built it and the list of errors
// met on the way. Loading drops the previous state, sets up a new parser and handler, then parses
// with an entity resolver tied to the file's folder; creating builds a tree with no parser. Edits
// and saves work on that tree. Library exceptions caught on the way become entries through
// CaughtMessage and RecordException, and the caller gets null or false. initXmlAPI has to succeed
// before documents are used, and TerminateXmlAPI belongs after the last one is destroyed.
XERCES_CPP_NAMESPACE_USE

namespace XML {

namespace {

constexpr const char* kNoDocument = "DOMDOCUMENT undefined";
constexpr const char* kNoParent = "ParentNode undefined";
constexpr const char* kNoOldChild = "oldChild undefined";
constexpr const char* kNoAttribute = "unable to find attribute Node with name specified";
constexpr const char* kNoChild = "none child node in DOMDocument";
constexpr const char* kNoNode = "Node undefined";
constexpr const char* kUnknown = "Unknown Error";

// The message of the exception being handled, in the local code page.
std::string CaughtMessage() {
  try {
    // Rethrows the exception in flight so that one function can sort it by type. Outside a catch
    // block there is nothing to rethrow and the process would terminate. Other types, such as
    // std::bad_alloc, end as kUnknown.
    throw;
  } catch (const SAXException& e) {
    return ToLocal(e.getMessage());
  } catch (const XMLException& e) {
    return ToLocal(e.getMessage());
  } catch (const DOMException& e) {
    return ToLocal(e.getMessage());
  } catch (...) {
    return kUnknown;
  }
}

// Turns the serializer's own reports into entries of the document's error list.
class SerializerErrors : public DOMErrorHandler {
 public:
  explicit SerializerErrors(CError* list) : m_list(list) {}
  bool handleError(const DOMError& error) override {
    E_TYPE_ERROR type = ERR_FATAL;
    if (error.getSeverity() == DOMError::DOM_SEVERITY_WARNING)
      type = ERR_WARNING;
    else if (error.getSeverity() == DOMError::DOM_SEVERITY_ERROR)
      type = ERR_ERROR;
    m_list->AddError(type, ToLocal(error.getMessage()).c_str());
    // True tells the serializer to go on: it continues after a warning, and is asked to stop after
    // an error or a fatal error.
    return type == ERR_WARNING;
  }

 private:
  // Not owned: this is the document's list, which must outlive the write.
  CError* m_list;
};

// The parser of every document the system reads, bounded against entities that expand
// without end (a few hundred bytes of nested declarations can ask for gigabytes): at most
// kMaxEntityExpansions expansions per document, each of an internal entity whose value is
// at most kMaxEntityValue characters, so that what entities add to a document stays
// within a few tens of megabytes whatever the file. A document past either is refused
// with a message; documents that use a few entities read as before.
class BoundedParser : public XercesDOMParser {
 public:
  BoundedParser() : XercesDOMParser(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr) {
    m_security.setEntityExpansionLimit(kMaxEntityExpansions);
    // The parser keeps this pointer without owning it, so the manager is a member and lives with
    // the parser.
    setSecurityManager(&m_security);
  }

  void entityDecl(const DTDEntityDecl& declaration, const bool isPEDecl, const bool isIgnored) override {
    // Checked before the base class stores the declaration. A value of exactly kMaxEntityValue
    // characters still passes. External entities have no value at this point and go through the
    // entity resolver instead. The exception leaves the parse and ends as an entry in Load.
    if (!isIgnored && !declaration.isExternal() && declaration.getValueLen() > kMaxEntityValue)
      throw SAXException(ToUnicode("the entity \"" + ToLocal(declaration.getName()) + "\" is longer than " +
                                   std::to_string(kMaxEntityValue) + " characters: the document is refused")
                             .c_str());
    XercesDOMParser::entityDecl(declaration, isPEDecl, isIgnored);
  }

 private:
  SecurityManager m_security;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Process-wide start and end

bool CGXML::initXmlAPI() {
  try {
    // Has to come first: StartLayer uses the transcoding service and the file manager that
    // Initialize creates.
    XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, nullptr, nullptr);
  } catch (const XMLException& e) {
    // On a first start there is no transcoder yet, so ToLocal converts this message through the
    // platform's table.
    KxDiagnosticAt(KxLevel::Error, "%s\n", ToLocal(e.getMessage()).c_str());
    return false;
  }
  // The library and StartLayer both count their starts, so each successful call needs its own
  // TerminateXmlAPI. A call that returned false above has not raised the layer's count.
  detail::StartLayer();
  return true;
}

// Undoes initXmlAPI in reverse: the transcoder came from the library and must be deleted while the
// library is still running.
void CGXML::TerminateXmlAPI() {
  detail::StopLayer();
  XMLPlatformUtils::Terminate();
}

// ---------------------------------------------------------------------------------------
// Construction and ownership

CGXML::CGXML() : m_pParser(nullptr), m_pErrors(nullptr), m_pDocument(nullptr) {}

CGXML::~CGXML() { ReleaseAll(); }

// Runs on destruction and before each load or creation. Node and attribute pointers taken from the
// old document are dead afterwards, and its recorded errors are gone. A second call does nothing,
// because the pointers are null by then.
void CGXML::ReleaseAll() {
  // A loaded document belongs to its parser; a created one to this object.
  if (m_pParser)
    delete m_pParser;
  else if (m_pDocument)
    m_pDocument->release();
  m_pParser = nullptr;
  m_pDocument = nullptr;
  // The parser points to this handler without owning it, so the handler goes after the parser.
  delete m_pErrors;
  m_pErrors = nullptr;
}

// The list can be absent, for instance after CreateDoc, so operations that may record call this
// first. An existing list is kept: entries add up over several calls.
void CGXML::CreateHanderErrorIfNecessary() {
  if (!m_pErrors) m_pErrors = new HandlerError;
}

void CGXML::RecordException(const char* text) {
  CreateHanderErrorIfNecessary();
  m_pErrors->AddError(ERR_EXCEPTION, text);
}

// Leaves a new parser, an empty error list and no document, whatever the object held before. A
// failed load therefore does not fall back to the earlier document.
void CGXML::InitializeParser(bool validate) {
  ReleaseAll();
  m_pParser = new BoundedParser;
  auto* handler = new HandlerError;
  m_pErrors = handler;
  // Val_Always also reports a document that has no grammar; Val_Auto validates when the document
  // names one.
  m_pParser->setValidationScheme(validate ? XercesDOMParser::Val_Always : XercesDOMParser::Val_Auto);
  // Schema processing works on namespace-qualified names, so the two settings go together.
  m_pParser->setDoNamespaces(true);
  m_pParser->setDoSchema(true);
  m_pParser->setValidationSchemaFullChecking(true);
  m_pParser->setErrorHandler(handler);
  // Nothing is fetched behind the resolver's back (no network, no other folder).
  m_pParser->setDisableDefaultEntityResolution(true);
  m_pParser->resetDocumentPool();
}

// ---------------------------------------------------------------------------------------
// Loading

bool CGXML::Load(const char* path, bool validate) {
  // Done before the path is looked at, so that a bad path is recorded on the new list.
  InitializeParser(validate);
  std::u16string systemPath;
  if (!detail::SystemPath(path, systemPath)) {
    RecordException(("invalid file name: " + std::string(path ? path : "")).c_str());
    return false;
  }
  try {
    LocalFileInputSource source(systemPath.c_str());
    // The system identifier that the source made from the path tells Parse which folder external
    // entities may come from.
    Parse(&source, source.getSystemId(), validate);
  } catch (...) {
    RecordException(CaughtMessage().c_str());
  }
  // The answer comes from the list, not from Parse: one warning is enough for false, and so is an
  // entity refused by the resolver. m_pDocument may be set all the same.
  return !(m_pErrors && m_pErrors->HasError());
}

bool CGXML::Load(const void* buffer, unsigned int size) {
  InitializeParser(false);
  try {
    // The last argument leaves the buffer with the caller, who must keep it valid until this call
    // returns.
    MemBufInputSource source(static_cast<const XMLByte*>(buffer), size, "toto", false);
    Parse(&source, nullptr, false);
  } catch (...) {
    RecordException(CaughtMessage().c_str());
  }
  return !(m_pErrors && m_pErrors->HasError());
}

// Parses with the entity resolver of the document's folder (none for a document in
// memory: systemId null).
bool CGXML::Parse(const InputSource* source, const XMLCh* systemId, [[maybe_unused]] bool validate) {
  // The resolver lives in this stack frame, so the parser has to drop its pointer on both ways
  // out, normal return and exception.
  detail::FolderEntities entities(systemId, m_pErrors);
  m_pParser->setXMLEntityResolver(&entities);
  try {
    m_pParser->parse(*source);
  } catch (...) {
    m_pParser->setXMLEntityResolver(nullptr);
    throw;
  }
  m_pParser->setXMLEntityResolver(nullptr);
  // The document stays the parser's property, which is why ReleaseAll deletes the parser instead
  // of releasing it. It is taken even when errors were recorded; after an exception m_pDocument
  // stays null, as InitializeParser left it.
  m_pDocument = m_pParser->getDocument();
  return !m_pErrors->HasError();
}

// ---------------------------------------------------------------------------------------
// Saving

bool CGXML::Save(const char* path, bool canonical) {
  CreateHanderErrorIfNecessary();
  if (!m_pDocument) {
    m_pErrors->AddError(ERR_USAGE, kNoDocument);
    return false;
  }
  return Save(path, m_pDocument, canonical);
}

// Writes the subtree at node, which need not be the whole document. The result speaks for this
// save alone: entries recorded earlier do not make it false, and a serializer warning adds an
// entry without failing the save by itself.
bool CGXML::Save(const char* path, const DOMNode* node, bool canonical) {
  bool result = true;
  CreateHanderErrorIfNecessary();
  if (!m_pDocument) {
    m_pErrors->AddError(ERR_USAGE, kNoDocument);
    return false;
  }
  if (!node) {
    m_pErrors->AddError(ERR_USAGE, kNoNode);
    return false;
  }
  DOMImplementation* implementation = m_pDocument->getImplementation();
  DOMLSSerializer* serializer = implementation->createLSSerializer(XMLPlatformUtils::fgMemoryManager);
  DOMConfiguration* config = serializer->getDomConfig();
  // Support is asked for first because setting an unsupported parameter throws; an option the
  // serializer lacks keeps its default.
  if (canonical) {
    if (config->canSetParameter(XMLUni::fgDOMWRTCanonicalForm, true))
      config->setParameter(XMLUni::fgDOMWRTCanonicalForm, true);
  } else {
    if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true))
      config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
    if (config->canSetParameter(XMLUni::fgDOMWRTWhitespaceInElementContent, false))
      config->setParameter(XMLUni::fgDOMWRTWhitespaceInElementContent, false);
  }
  DOMLSOutput* output = implementation->createLSOutput();
  // Declared outside the try block so that it is still alive when the serializer pointing to it is
  // released.
  SerializerErrors reports(m_pErrors);
  try {
    std::u16string target16;
    if (!detail::SystemPath(path, target16)) {
      m_pErrors->AddError(ERR_USAGE, ("invalid file name: " + std::string(path ? path : "")).c_str());
      // This early return skips the common release at the end, so it releases both objects itself.
      output->release();
      serializer->release();
      return false;
    }
    LocalFileFormatTarget target(target16.c_str());
    output->setByteStream(&target);
    config->setParameter(XMLUni::fgDOMErrorHandler, &reports);
    // A write that fails, or a flush that cannot complete, is a failed save.
    if (!serializer->write(node, output)) result = false;
    // Called explicitly so that a failure throws inside the try block, where it can still be
    // recorded.
    target.flush();
  } catch (...) {
    RecordException(CaughtMessage().c_str());
    result = false;
  }
  output->release();
  serializer->release();
  return result;
}

// ---------------------------------------------------------------------------------------
// Creating and editing

bool CGXML::CreateDoc(const char* rootName) {
  ReleaseAll();
  try {
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"Core");
    if (!implementation) {
      RecordException(kUnknown);
      return false;
    }
    const std::u16string root = ToUnicode(rootName);
    // The null arguments mean no namespace and no document type. m_pParser is null here, which is
    // how ReleaseAll later knows that the document is its own to release.
    m_pDocument = implementation->createDocument(nullptr, root.c_str(), nullptr, XMLPlatformUtils::fgMemoryManager);
  } catch (...) {
    RecordException(CaughtMessage().c_str());
    m_pDocument = nullptr;
    return false;
  }
  return true;
}

// A missing or childless document is recorded, but a root of another name gives null with no
// entry. The comparison is exact: for the root "Order", asking for "order" finds nothing.
DOMNode* CGXML::GetRootNode(std::string name) {
  CreateHanderErrorIfNecessary();
  if (!m_pDocument) {
    m_pErrors->AddError(ERR_USAGE, kNoDocument);
    return nullptr;
  }
  DOMNode* child = m_pDocument->getFirstChild();
  if (!child) {
    m_pErrors->AddError(ERR_USAGE, kNoChild);
    return nullptr;
  }
  const std::u16string wanted = ToUnicode(name);
  // A document type node carries the root element's name too: only elements answer.
  for (; child; child = child->getNextSibling())
    if (child->getNodeType() == DOMNode::ELEMENT_NODE && XMLString::equals(child->getNodeName(), wanted.c_str()))
      return child;
  return nullptr;
}

// Appends the element as the last child of parent; it belongs to the document, so the caller does
// not delete it. An invalid XML name or a parent from another document makes the library throw,
// which gives an ERR_EXCEPTION entry and null.
DOMElement* CGXML::AddNewElementNode(const std::string& name, DOMNode* parent) {
  CreateHanderErrorIfNecessary();
  if (!m_pDocument) {
    m_pErrors->AddError(ERR_USAGE, kNoDocument);
    return nullptr;
  }
  if (!parent) {
    m_pErrors->AddError(ERR_USAGE, kNoParent);
    return nullptr;
  }
  try {
    const std::u16string tag = ToUnicode(name);
    DOMElement* element = m_pDocument->createElement(tag.c_str());
    parent->appendChild(element);
    return element;
  } catch (...) {
    RecordException(CaughtMessage().c_str());
    return nullptr;
  }
}

DOMElement* CGXML::AddNewElementNode(const std::string& name, const std::string& value, DOMNode* parent) {
  DOMElement* element = AddNewElementNode(name, parent);
  // A null element has already been recorded by the overload above.
  if (element) element->setTextContent(ToUnicode(value).c_str());
  return element;
}

// Sets the attribute whether or not the element has one of that name. When it had one, a pointer
// to the old attribute no longer reaches the element's value.
DOMAttr* CGXML::AddNewAttribute(const std::string& name, const std::string& value, DOMElement* element) {
  CreateHanderErrorIfNecessary();
  if (!m_pDocument) {
    m_pErrors->AddError(ERR_USAGE, kNoDocument);
    return nullptr;
  }
  if (!element) {
    m_pErrors->AddError(ERR_USAGE, kNoParent);
    return nullptr;
  }
  try {
    const std::u16string attrName = ToUnicode(name);
    const std::u16string attrValue = ToUnicode(value);
    DOMAttr* attribute = m_pDocument->createAttribute(attrName.c_str());
    attribute->setValue(attrValue.c_str());
    element->setAttributeNode(attribute);  // a replaced attribute stays owned by the document
    return attribute;
  } catch (...) {
    RecordException(CaughtMessage().c_str());
    return nullptr;
  }
}

// Changes an existing attribute and does not add one: an absent name is recorded as ERR_USAGE. No
// document is required, since the element is enough.
DOMAttr* CGXML::ModifyAttribute(const std::string& name, const std::string& value, DOMElement* element) {
  CreateHanderErrorIfNecessary();
  if (!element) {
    m_pErrors->AddError(ERR_USAGE, kNoParent);
    return nullptr;
  }
  try {
    const std::u16string attrName = ToUnicode(name);
    DOMAttr* attribute = element->getAttributeNode(attrName.c_str());
    if (!attribute) {
      m_pErrors->AddError(ERR_USAGE, kNoAttribute);
      return nullptr;
    }
    // The node is the element's own attribute: setting its value is enough.
    attribute->setValue(ToUnicode(value).c_str());
    return attribute;
  } catch (...) {
    RecordException(CaughtMessage().c_str());
    return nullptr;
  }
}

bool CGXML::AddChildNodeValue(DOMNode* parent, const char* name, const char* value) {
  // A std::string cannot be built from a null pointer, so null becomes empty text.
  return AddNewElementNode(name ? name : "", value ? value : "", parent) != nullptr;
}

bool CGXML::AddChildNodeValue(DOMNode* parent, const char* name, unsigned int value) {
  return AddChildNodeValue(parent, name, std::to_string(value).c_str());
}

// The removed node is detached, not freed: it still belongs to the document and can be inserted
// again. An oldChild that is not a child of parent makes the library throw, which is recorded and
// gives null.
DOMNode* CGXML::RemoveChildNode(DOMNode* parent, DOMNode* oldChild) {
  CreateHanderErrorIfNecessary();
  if (!parent) {
    m_pErrors->AddError(ERR_USAGE, kNoParent);
    return nullptr;
  }
  if (!oldChild) {
    m_pErrors->AddError(ERR_USAGE, kNoOldChild);
    return nullptr;
  }
  try {
    return parent->removeChild(oldChild);
  } catch (...) {
    RecordException(CaughtMessage().c_str());
    return nullptr;
  }
}

}  // namespace XML
