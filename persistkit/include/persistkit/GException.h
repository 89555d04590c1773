// The exception of the toolbar model reader for an element it does not know. It is
// thrown as a pointer to a new object: the catcher deletes it.
#pragma once

#include <exception>
#include <string>

namespace FWKS {

class GException : public std::exception {
 public:
  explicit GException(const char* message);
  explicit GException(const std::string& message);
  GException(const GException& other);
  GException& operator=(const GException& other);
  ~GException() override;

  const char* what() const noexcept override;

 private:
  std::string m_message;
};

}  // namespace FWKS
