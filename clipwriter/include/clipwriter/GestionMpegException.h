// The one exception raised inside the movie export; every exported operation catches it
// (and any other) and keeps its text, so nothing leaves the library.
#pragma once

#include <exception>
#include <string>

namespace namespaceVARNGestionMpeg {

class GestionMpegException : public std::exception {
 public:
  explicit GestionMpegException(std::string text) : m_text(std::move(text)) {}
  const char* what() const noexcept override { return m_text.c_str(); }

 private:
  std::string m_text;
};

}  // namespace namespaceVARNGestionMpeg
