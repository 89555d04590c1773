// CException: the base of the MFC exceptions, thrown as pointers to new objects; the
// catcher calls Delete() when done with one.
#pragma once

#include <win32/types.h>

class CException {
 public:
  CException() = default;
  virtual ~CException() = default;
  // Frees an exception caught by pointer.
  void Delete() { delete this; }
  // Copies the message text into buffer (at most size bytes with the terminator);
  // FALSE when there is no text.
  virtual BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext = nullptr) const;
};
