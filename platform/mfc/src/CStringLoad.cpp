// CString::LoadString: strings of the string tables of the resource modules.
#include <mfc/CString.h>
#include <mfc/ModuleState.h>
#include <win32/resources.h>

namespace {
// A UTF-16 unit in ISO-8859-15 ('?' when it has no byte there).
char ToLatin9(char16_t u) {
  // These eight characters sit at positions where ISO-8859-15 differs from ISO-8859-1.
  switch (u) {
    case 0x20AC: return static_cast<char>(0xA4);
    case 0x0160: return static_cast<char>(0xA6);
    case 0x0161: return static_cast<char>(0xA8);
    case 0x017D: return static_cast<char>(0xB4);
    case 0x017E: return static_cast<char>(0xB8);
    case 0x0152: return static_cast<char>(0xBC);
    case 0x0153: return static_cast<char>(0xBD);
    case 0x0178: return static_cast<char>(0xBE);
    default: break;
  }
  // Other units below 0x100 keep their value as the byte. The eight replaced positions are left
  // out: U+00A4 passed through as 0xA4 would read as the euro sign, so it becomes '?'.
  if (u < 0x100 && u != 0xA4 && u != 0xA6 && u != 0xA8 && u != 0xB4 && u != 0xB8 && u != 0xBC && u != 0xBD &&
      u != 0xBE) {
    return static_cast<char>(u);
  }
  return '?';
}

bool LoadFrom(HINSTANCE module, UINT nID, CString& out) {
  // String tables hold blocks of 16 counted UTF-16 strings; block n+1 holds ids 16n..16n+15.
  HRSRC res = ::FindResourceA(module, MAKEINTRESOURCEA(nID / 16 + 1), RT_STRING);
  if (!res) return false;
  HGLOBAL loaded = ::LoadResource(module, res);
  const auto* p = static_cast<const unsigned char*>(loaded ? ::LockResource(loaded) : nullptr);
  const DWORD size = ::SizeofResource(module, res);
  if (!p) return false;
  DWORD offset = 0;
  for (UINT i = 0; i < 16; ++i) {
    // Both the count and the text are checked against the resource size before being read, so a
    // truncated block ends in false.
    if (offset + 2 > size) return false;
    const UINT length = p[offset] | (p[offset + 1] << 8);
    offset += 2;
    if (offset + length * 2 > size) return false;
    // Id 37 is in block 37 / 16 + 1 = 3, at entry 37 % 16 = 5. The entries before it have to be
    // walked, as their lengths vary.
    if (i == nID % 16) {
      // An empty entry counts as not found, which lets LoadString try its second module. out is
      // not changed before this point.
      if (length == 0) return false;
      out.Empty();
      for (UINT k = 0; k < length; ++k) {
        out += ToLatin9(static_cast<char16_t>(p[offset + 2 * k] | (p[offset + 2 * k + 1] << 8)));
      }
      return true;
    }
    offset += length * 2;
  }
  return false;
}
}  // namespace

BOOL CString::LoadString(UINT nID) {
  // The current resource module has precedence; the program's own module is the fallback.
  return LoadFrom(AfxGetResourceHandle(), nID, *this) || LoadFrom(AfxGetInstanceHandle(), nID, *this);
}

BOOL CString::LoadString(HINSTANCE hInstance, UINT nID) { return LoadFrom(hInstance, nID, *this); }

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT) {
  CString text;
  // A missing text still produces a message, showing the id as a number.
  if (!text.LoadString(nIDPrompt)) text.Format("%u", nIDPrompt);
  return AfxMessageBox(text, nType);
}
