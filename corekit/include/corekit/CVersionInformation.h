// The version block of the running program: its product version and product name.
#pragma once

#include <mfc/CString.h>

#include <vector>

namespace VARN_Utils {

class CVersionInformation {
 public:
  // Reads the version block of the executable at that path (the running program's);
  // there is no block when it cannot be read.
  explicit CVersionInformation(const char* executablePath);
  // Copies own their block.
  CVersionInformation(const CVersionInformation&) = default;
  CVersionInformation& operator=(const CVersionInformation&) = default;
  virtual ~CVersionInformation() = default;

  // "ProductVersion": "a.b.c.d" from the fixed part; "ProductName": the product name of
  // the first translation; any other key (or null): an empty text.
  CString getVersionInformation(const char* key);

 private:
  CString getProductVersion();
  CString getProductName();
  bool getLanguageAndCodePage(unsigned short& language, unsigned short& codePage);
  CString getLanguageAndCodePage();  // "%04x%04x"; empty without a translation

  std::vector<unsigned char> m_block;  // empty when the block could not be read
};

}  // namespace VARN_Utils
