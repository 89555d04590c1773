// An exception carrying a code and a text.
#pragma once

#include <exception>
#include <string>

class XB_Exception : public std::exception {
 public:
  // The text stays empty, so only getCode() tells such exceptions apart.
  explicit XB_Exception(int code) : m_nCode(code) {}
  // A null text becomes an empty one, since a std::string must not be built from null.
  explicit XB_Exception(const char* text) : m_nCode(0), m_strText(text ? text : "") {}
  XB_Exception(const XB_Exception&) = default;
  XB_Exception& operator=(const XB_Exception&) = default;
  ~XB_Exception() override = default;

  const char* what() const noexcept override { return m_strText.c_str(); }
  int getCode() const { return m_nCode; }

 private:
  int m_nCode;
  std::string m_strText;
};
