// The error carrier of corekit: a text and a system error number (0 when the error has
// none). Thrown as a pointer to a new object; the catcher copies what it needs and
// deletes it. File, folder and GUID classes derive from it to keep their last error.
#pragma once

#include <string>

namespace VARN_Utils {

class CFExeption {
 public:
  // The system's message text for the code (line end included; empty when the system
  // has no text for it), with the code kept.
  explicit CFExeption(unsigned long code);
  // A text of this library's own, with code 0.
  explicit CFExeption(const std::string& text) : m_sErrorString(text), m_ulErrorCode(0) {}
  CFExeption(const CFExeption&) = default;
  CFExeption& operator=(const CFExeption&) = default;

  const std::string& GetErrorString() const { return m_sErrorString; }
  unsigned long GetErrorCode() const { return m_ulErrorCode; }

 protected:
  CFExeption() : m_sErrorString("No error"), m_ulErrorCode(0) {}

  std::string m_sErrorString;
  unsigned long m_ulErrorCode;
};

}  // namespace VARN_Utils
