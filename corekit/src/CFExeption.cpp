#include <corekit/CFExeption.h>

#include <win32/formatmessage.h>

namespace VARN_Utils {

CFExeption::CFExeption(unsigned long code) : m_ulErrorCode(code) {
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                           reinterpret_cast<LPSTR>(&text), 0, nullptr);
  if (n > 0 && text != nullptr) m_sErrorString.assign(text, n);
  if (text != nullptr) LocalFree(text);
}

}  // namespace VARN_Utils
