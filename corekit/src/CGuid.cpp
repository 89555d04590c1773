#include <corekit/CGuid.h>

namespace VARN_Utils {

GUID CGuid::GenerateId() {
  GUID id{};
  if (CoCreateGuid(&id) != S_OK) return GUID{};
  return id;
}

std::string CGuid::Id2string(const GUID& id) {
  RPC_CSTR text = nullptr;
  if (UuidToStringA(&id, &text) != RPC_S_OK || !text) return std::string();
  std::string result(reinterpret_cast<const char*>(text));
  RpcStringFreeA(&text);
  return result;
}

GUID CGuid::String2id(const std::string& text) {
  GUID id{};
  std::string copy(text);
  if (UuidFromStringA(reinterpret_cast<RPC_CSTR>(copy.data()), &id) != RPC_S_OK) return GUID{};
  return id;
}

bool CGuid::Lt(const GUID& a, const GUID& b) {
  RPC_STATUS status = RPC_S_OK;
  return UuidCompare(&a, &b, &status) < 0;
}

bool CGuid::GetGuid(std::string& text) {
  try {
    GUID id{};
    if (CoCreateGuid(&id) != S_OK) throw new CFExeption(std::string("erreur CoCreateGuid"));
    RPC_CSTR buffer = nullptr;
    if (UuidToStringA(&id, &buffer) != RPC_S_OK || !buffer) throw new CFExeption(std::string("erreur UuidToString"));
    text = reinterpret_cast<const char*>(buffer);
    RpcStringFreeA(&buffer);
    return true;
  } catch (CFExeption* e) {
    m_sErrorString = e->GetErrorString();
    m_ulErrorCode = e->GetErrorCode();
    delete e;
  } catch (...) {
    m_sErrorString = "erreur inconnue getGuid";
  }
  return false;
}

}  // namespace VARN_Utils
