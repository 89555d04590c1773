// The error list of a document and the parser's error handler.
#include <domkit/XMLErrors.h>
#include <domkit/XStr.h>

#include <xercesc/sax/SAXParseException.hpp>

namespace XML {

CError::~CError() = default;

// A null text is stored as an empty string. Entries keep their arrival order, so the first one is
// the oldest, not the gravest.
void CError::AddError(E_TYPE_ERROR type, const char* text) {
  m_vErrors.push_back(sError{type, text ? text : ""});
}

// On an empty list this returns false and leaves out exactly as the caller set it.
bool CError::GetFirstError(sError& out) const {
  if (m_vErrors.empty()) return false;
  out = m_vErrors.front();
  return true;
}

std::string CError::GetFirstErrorString() const {
  return m_vErrors.empty() ? std::string() : m_vErrors.front().m_strText;
}

HandlerError::~HandlerError() = default;

void HandlerError::warning(const xercesc::SAXParseException& exc) { Record(ERR_WARNING, exc); }
void HandlerError::error(const xercesc::SAXParseException& exc) { Record(ERR_ERROR, exc); }
void HandlerError::fatalError(const xercesc::SAXParseException& exc) { Record(ERR_FATAL, exc); }
void HandlerError::resetErrors() { ResetError(); }

// The text reads like "toto, lig=1 col=9, expected end of tag 'b'": system id, position, message.
// Tests compare it literally, so a change to a separator breaks them.
void HandlerError::Record(E_TYPE_ERROR type, const xercesc::SAXParseException& exc) {
  std::string text = ToLocal(exc.getSystemId());
  text += ", lig=";
  text += std::to_string(exc.getLineNumber());
  text += " col=";
  text += std::to_string(exc.getColumnNumber());
  text += ", ";
  text += ToLocal(exc.getMessage());
  AddError(type, text.c_str());
}

}  // namespace XML
