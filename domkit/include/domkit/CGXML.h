// The XML document of the system over the Xerces-C DOM: loading (file or memory, with
// validation always or automatic), creating, editing and saving, with an error list, and
// static functions that find nodes and read texts and attributes as typed values.
// Texts cross this interface in the local code page (ISO-8859-15); nodes are the
// library's DOM nodes, on which callers may also call DOM operations directly.
#pragma once

#include <domkit/XMLErrors.h>
#include <domkit/XStr.h>

#include <xercesc/dom/DOM.hpp>

#include <map>
#include <string>
#include <type_traits>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class XercesDOMParser;
class InputSource;
XERCES_CPP_NAMESPACE_END

namespace XML {

using xercesc::DOMAttr;
using xercesc::DOMDocument;
using xercesc::DOMElement;
using xercesc::DOMNode;

// Callback of LoopElements: called with the element, its name, its text content, the
// values of the requested attributes (valid during the call only) and the caller's data.
class TFunctor {
 public:
  virtual bool operator()(DOMNode* node, std::string name, std::string text, std::string* attributes,
                          void* data) = 0;
  virtual ~TFunctor() = default;
};

// A TFunctor that calls a member function of an object.
template <class T>
class TSpecificFunctor : public TFunctor {
 public:
  using Method = bool (T::*)(DOMNode*, std::string, std::string, std::string*, void*);
  TSpecificFunctor(T* object, Method method) : m_pMethod(method), m_pObject(object) {}
  bool operator()(DOMNode* node, std::string name, std::string text, std::string* attributes,
                  void* data) override {
    return (m_pObject->*m_pMethod)(node, std::move(name), std::move(text), attributes, data);
  }

 private:
  Method m_pMethod;
  T* m_pObject;
};

// The bounds of what entities may add to a document (see Load).
constexpr std::size_t kMaxEntityExpansions = 10000;
constexpr std::size_t kMaxEntityValue = 4096;

class CGXML {
 public:
  // Process-wide start and end of the XML layer: initXmlAPI once before any document is
  // used, TerminateXmlAPI once after the last one is gone. initXmlAPI prints the library's
  // message and answers false when the library cannot start.
  static bool initXmlAPI();
  static void TerminateXmlAPI();

  CGXML();
  ~CGXML();
  CGXML(const CGXML&) = delete;
  CGXML& operator=(const CGXML&) = delete;

  // Parses a file (either separator, ISO-8859-15 name); validate true validates always
  // against the grammar the document names, false only when it names one. False when
  // anything at all was recorded, a warning included; the document the parser built is
  // kept either way. External entities, DTDs and schemas are read only from the
  // document's own folder; any other (another folder, a network address) is refused
  // and recorded as an error. Entities are bounded: a document whose entities expand
  // more than kMaxEntityExpansions times, or that declares an internal entity longer than
  // kMaxEntityValue characters, is refused (recorded as an error).
  bool Load(const char* path, bool validate = false);
  // Parses a whole document held in memory (system id "toto", automatic validation); it
  // may name no external entity, DTD or schema.
  bool Load(const void* buffer, unsigned int size);
  // A text with a size is not a file name: Load(text, size) does not compile. Pass the
  // buffer of an in-memory document as const void*.
  template <class Size>
    requires std::is_integral_v<Size> && (!std::is_same_v<Size, bool>)
  bool Load(const char* path, Size size) = delete;

  // Writes the whole document, or a node and its subtree, to a file: pretty-printed when
  // canonical is false, in the library's canonical form when it accepts it.
  bool Save(const char* path, bool canonical);
  bool Save(const char* path, const DOMNode* node, bool canonical);

  // Drops what the object holds and makes a new document with that root element.
  bool CreateDoc(const char* rootName);

  DOMDocument* GetDocument() { return m_pDocument; }
  const CError* GetErrors() const { return m_pErrors; }

  // The first child of the document whose name is name (null and nothing recorded when
  // none matches).
  DOMNode* GetRootNode(std::string name);

  DOMElement* AddNewElementNode(const std::string& name, DOMNode* parent);
  DOMElement* AddNewElementNode(const std::string& name, const std::string& value, DOMNode* parent);
  DOMAttr* AddNewAttribute(const std::string& name, const std::string& value, DOMElement* element);
  DOMAttr* ModifyAttribute(const std::string& name, const std::string& value, DOMElement* element);
  bool AddChildNodeValue(DOMNode* parent, const char* name, const char* value);
  bool AddChildNodeValue(DOMNode* parent, const char* name, unsigned int value);
  DOMNode* RemoveChildNode(DOMNode* parent, DOMNode* oldChild);

  // ---- Node functions: no document object, no error list ----
  // Direct children (of any kind) by name.
  static DOMNode* GetNode(DOMNode* node, const char* name);
  static DOMNode* GetFirstSubNode(const DOMNode* node, const char* name);
  // Descendant elements by tag name, at any depth, in document order (elements only).
  static DOMNode* GetFirstNode(const DOMNode* element, const char* name);
  static bool GetNbChildInNode(const DOMNode* element, const char* name, unsigned int& count);
  static bool GetNbChildInNodeWithoutRecursive(const DOMNode* element, const char* name, unsigned int& count);

  // Text content of a node (the text of all its descendants).
  static bool GetValue(const DOMNode* node, std::string& out);
  // The text content in the local code page, each byte widened to its wide character.
  static bool GetValue(const DOMNode* node, std::wstring& out);
  static bool GetValue(const DOMNode* node, std::u16string& out);
  static bool GetValue(const DOMNode* node, const std::string& name, std::string* out);
  static bool GetChildValue(const DOMNode* node, const char* name, std::string& out);
  static bool GetChildValue(const DOMNode* node, const char* name, int& out);
  static bool GetChildValue(const DOMNode* node, const char* name, float& out);
  static bool GetChildValue(const DOMNode* node, const char* name, bool& out);
  static bool GetArrayOfTagValues(const DOMNode* element, const char* tag, std::vector<std::string>& values);

  // Attributes as typed values: true when the attribute exists; a missing one leaves the
  // output unchanged (string reference: emptied; char buffer: zero-filled).
  static bool GetAttributeValue(const DOMNode* node, const char* name, bool& out);
  static bool GetAttributeValue(const DOMNode* node, const char* name, int& out);
  static bool GetAttributeValue(const DOMNode* node, const char* name, long& out);
  static bool GetAttributeValue(const DOMNode* node, const char* name, unsigned short& out);
  static bool GetAttributeValue(const DOMNode* node, const char* name, unsigned long& out);
  static bool GetAttributeValue(const DOMNode* node, const char* name, unsigned int& out);
  static bool GetAttributeValue(const DOMNode* node, const char* name, float& out);
  static bool GetAttributeValue(const DOMNode* node, const char* name, std::string& out);
  static bool GetAttributeValue(const DOMNode* node, const char* name, std::string* out);
  // The value is cut to size - 1 bytes so that it always ends with a zero in the buffer.
  static bool GetAttributeValue(const DOMNode* node, const char* name, char* buffer, int size);
  static bool GetAttributeValues(const DOMNode* node, const std::string* names, std::string* values,
                                 const int& count, bool stopAtMissing);
  static bool HasAttributeSpecificValue(const DOMNode* node, const char* name, const char* value);
  // Sets an attribute the node already has; never creates one.
  static bool SetAttributeValue(const DOMNode* node, const char* name, const char* value);
  static bool o_GetDictionaryFromNode(const DOMNode* node, std::map<std::string, std::string>& dictionary);
  // Calls functor for each direct child named like the last part of a backslash-separated
  // path below node, with the values of the named attributes.
  static bool LoopElements(TFunctor* functor, DOMNode* node, std::string path, std::string* attributeNames,
                           int attributeCount, void* data, bool stopOnTrue, bool stopOnFalse, bool requireAll);

 private:
  void InitializeParser(bool validate);
  void CreateHanderErrorIfNecessary();
  void ReleaseAll();
  void RecordException(const char* text);
  bool Parse(const xercesc::InputSource* source, const XMLCh* systemId, bool validate);

  xercesc::XercesDOMParser* m_pParser;
  CError* m_pErrors;
  DOMDocument* m_pDocument;
};

}  // namespace XML
