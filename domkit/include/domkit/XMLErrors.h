// The error list of an XML document and the parser's error handler that fills it.
#pragma once

#include <xercesc/sax/HandlerBase.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace XML {

// Kind of a recorded entry.
enum E_TYPE_ERROR : int32_t {
  ERR_WARNING = 0,    // the parser reported a warning
  ERR_ERROR = 1,      // the parser reported an error (a validity error, for instance)
  ERR_FATAL = 2,      // the parser reported a fatal error (a document that is not well-formed)
  ERR_EXCEPTION = 3,  // an operation caught an exception
  ERR_USAGE = 4       // an operation was misused (no document, null node, missing attribute)
};

// One recorded entry: its kind and its message in the local code page.
struct sError {
  E_TYPE_ERROR m_eType = ERR_WARNING;
  std::string m_strText;
};

// The entries recorded on a document, in the order they were recorded. Callers show the
// first one.
class CError {
 public:
  CError() = default;
  virtual ~CError();

  void AddError(E_TYPE_ERROR type, const char* text);
  bool HasError() const { return !m_vErrors.empty(); }
  bool GetFirstError(sError& out) const;
  std::string GetFirstErrorString() const;
  void ResetError() { m_vErrors.clear(); }

 protected:
  std::vector<sError> m_vErrors;
};

// Error handler given to the DOM parser: every warning, error and fatal error of a parse
// becomes one entry "<system id>, lig=<line> col=<column>, <message>". It never throws,
// so the parse goes on after warnings and errors.
class HandlerError : public xercesc::HandlerBase, public CError {
 public:
  HandlerError() = default;
  ~HandlerError() override;
  HandlerError(const HandlerError&) = delete;
  HandlerError& operator=(const HandlerError&) = delete;

  void warning(const xercesc::SAXParseException& exc) override;
  void error(const xercesc::SAXParseException& exc) override;
  void fatalError(const xercesc::SAXParseException& exc) override;
  void resetErrors() override;

 private:
  void Record(E_TYPE_ERROR type, const xercesc::SAXParseException& exc);
};

}  // namespace XML
