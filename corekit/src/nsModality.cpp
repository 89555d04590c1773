#include <corekit/nsModality.h>

#include <cstring>

namespace nsModality {

namespace {
struct Entry {
  const char* code;
  E_MODALITIES value;
};
// In the order the codes are compared.
constexpr Entry kCodes[] = {
    {"CT", CT}, {"CR", CR}, {"MR", MR}, {"MG", MG}, {"OT", OT}, {"RG", RG}, {"XA", XA},
    {"RF", RF}, {"NM", NM}, {"DS", DS}, {"DX", DX}, {"US", US}, {"PR", PR}, {"KO", KO},
    {"PT", PT}, {"SR", SR}, {"XC", XC}, {"PX", PX}, {"SC", SC},
};
}  // namespace

E_MODALITIES GetModalityTypeEx(const char* code) {
  if (code == nullptr) return MODALITY_UNKNOWN;
  for (const Entry& e : kCodes)
    if (std::strcmp(code, e.code) == 0) return e.value;
  return MODALITY_UNKNOWN;
}

E_MODALITIES GetModalityType(const CString& code) { return GetModalityTypeEx(code.GetString()); }

std::string GetModalityNameEx(E_MODALITIES modality) {
  for (const Entry& e : kCodes)
    if (e.value == modality) return e.code;
  return std::string();
}

CString GetModalityName(E_MODALITIES modality) { return CString(GetModalityNameEx(modality)); }

bool IsSeriesOfImages(E_MODALITIES modality) {
  return modality >= CT && modality <= US && modality != KO && modality != PR && modality != SR;
}

}  // namespace nsModality
