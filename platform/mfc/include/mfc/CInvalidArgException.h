// CInvalidArgException: the framework's exception for an argument a function cannot
// work with, thrown as a pointer to a new object by AfxThrowInvalidArgException.
#pragma once

#include <mfc/CException.h>

#include <cstring>

class CInvalidArgException : public CException {
 public:
  BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext = nullptr) const override {
    if (helpContext) *helpContext = 0;
    if (!buffer || size == 0) return FALSE;
    std::strncpy(buffer, "Invalid argument.", size - 1);
    buffer[size - 1] = '\0';
    return TRUE;
  }
};

[[noreturn]] inline void AfxThrowInvalidArgException() { throw new CInvalidArgException; }
