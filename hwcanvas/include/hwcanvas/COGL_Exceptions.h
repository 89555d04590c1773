// Errors of the OpenGL device, thrown by value and caught at the device strategy's
// boundary, which falls back to the GDI device for that paint.
#pragma once

#include <exception>
#include <string>

class COGL_ManagerException : public std::exception {
 public:
  explicit COGL_ManagerException(std::string message) : m_message(std::move(message)) {}
  const char* what() const noexcept override { return m_message.c_str(); }

 private:
  std::string m_message;
};

// Drawing or swapping on unset contexts, shader programs used or released out of order.
class COGL_BadHandlesException : public COGL_ManagerException {
 public:
  using COGL_ManagerException::COGL_ManagerException;
};

// A bad argument (a pixel buffer of no size).
class COGL_BadArgumentException : public COGL_ManagerException {
 public:
  using COGL_ManagerException::COGL_ManagerException;
};
