// A holder of the last error text, for classes that report failures by a text.
#pragma once

#include <mfc/CString.h>

namespace VARN_Utils {

class CXB_Error {
 public:
  CXB_Error() = default;
  CXB_Error(const CXB_Error&) = default;
  CXB_Error& operator=(const CXB_Error&) = default;
  virtual ~CXB_Error() = default;

  CString o_GetLastError() const { return m_strLastError; }
  void o_SetLastError(const char* text) { m_strLastError = text; }

 private:
  CString m_strLastError;
};

}  // namespace VARN_Utils
