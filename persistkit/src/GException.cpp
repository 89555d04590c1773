/*
 * Keeps the message text inside the exception, taking a null message as empty, so the pointer from
 * what() stays valid until the exception is assigned to or destroyed.
 */
#include <persistkit/GException.h>

namespace FWKS {

GException::GException(const char* message) : m_message(message ? message : "") {}
GException::GException(const std::string& message) : m_message(message) {}
GException::GException(const GException& other) : std::exception(other), m_message(other.m_message) {}
GException& GException::operator=(const GException& other) {
  m_message = other.m_message;
  return *this;
}
GException::~GException() = default;

const char* GException::what() const noexcept { return m_message.c_str(); }

}  // namespace FWKS
