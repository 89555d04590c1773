// Changes the current folder of the whole process and restores, on destruction, the one
// that was current at construction. Every relative path in every thread resolves
// against the folder set meanwhile.
#pragma once

#include <corekit/CFExeption.h>
#include <mfc/CString.h>

namespace VARN_Utils {

class CDirectory : public CFExeption {
 public:
  CDirectory();
  CDirectory(const CDirectory&) = default;
  CDirectory& operator=(const CDirectory&) = default;
  // Changes the process's folder back to the backup folder.
  virtual ~CDirectory();

  // An empty path only reads the process's current folder; otherwise '/' becomes '\'
  // and the process's folder changes to the path. False (error kept) on failure.
  bool SetCurentFolder(const CString& path);
  CString GetCurentFolder() const { return m_csCurrentFolder; }
  CString GetBackupFolder() const { return m_csBackupFolder; }

 private:
  CString m_csCurrentFolder;
  CString m_csBackupFolder;
};

}  // namespace VARN_Utils
