// Registry access around one current key: select a root (this machine's, or another
// machine's, which is not reachable here), descend into or create sub-keys, read and
// write DWORD, string and 4-byte binary values, delete keys and values. Every operation
// answers 1 on success and 0 on failure.
#pragma once

#include <mfc/CString.h>
#include <win32/registry.h>

namespace VARN_Utils {

class VARNAccesRegistres {
 public:
  VARNAccesRegistres();
  // A copy holds its own handle to the same key: closing one leaves the other usable.
  VARNAccesRegistres(const VARNAccesRegistres& other);
  VARNAccesRegistres& operator=(const VARNAccesRegistres& other);
  // Closes the current key.
  virtual ~VARNAccesRegistres();

  // The current key becomes a root key of this machine (HKEY_LOCAL_MACHINE ...).
  int o_bOuvertureBaseRegistreLocal(HKEY root);
  // The current key becomes a root key of the named machine.
  int o_bOuvertureBaseRegistreDistant(CString machine, HKEY root);
  // Opens (or creates) a sub-key of the current key, which it replaces (and closes).
  int o_bOuvertureCleRegistre(CString subKey, unsigned long access);
  int o_bCreationCleRegistre(CString subKey, unsigned long access);
  // Closes the current key; afterwards there is none, whether closing succeeded or not.
  int o_bFermetureRegistre();

  // At most 4 bytes of the value, whatever its type.
  int o_bLectureValeurDWORD(CString name, unsigned long& value);
  // The value as text with its %NAME% references expanded; an empty result leaves value.
  int o_bLectureValeurString(CString name, CString& value);
  int o_bEcritureValeurDWORD(CString name, unsigned long value);
  int o_bEcritureValeurString(CString name, CString value);
  // A REG_BINARY value of exactly 4 bytes taken from data.
  int o_bEcritureValeurBINARY(CString name, const unsigned char* data);
  int o_bSuppressionCleRegistre(CString subKey);
  int o_bSuppressionValeurRegistre(CString name);

 private:
  void CloseCurrent();
  void CopyFrom(const VARNAccesRegistres& other);

  HKEY m_hCle;
  DWORD m_dwTaille = 0;
  REGSAM m_access = KEY_ALL_ACCESS;  // the rights the current key was opened with
};

}  // namespace VARN_Utils
