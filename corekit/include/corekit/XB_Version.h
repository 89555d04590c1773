// The running program's version texts (serial number, product name, version, copyright,
// company) and the four numbers of its version, with the operating-system and
// application version texts.
#pragma once

#include <mfc/CString.h>

#include <string>

class XB_Version {
 public:
  XB_Version() = default;
  XB_Version(const XB_Version&) = default;
  XB_Version& operator=(const XB_Version&) = default;

  // Reads the version block of the application's program; always 1. A second reading
  // appends the texts again (the company name is replaced).
  int o_bLectureInfos();

  CString o_strGetSerialNumber() const { return m_strSerialNumber; }
  CString o_strGetProductName() const { return m_strProductName; }
  CString o_strGetVersion() const { return m_strVersion; }
  CString o_strGetCopyright() const { return m_strCopyright; }
  CString o_strGetCompanyName() const { return m_strCompanyName; }
  int o_nGetNumero1_Projet() const { return m_nNumero1_Projet; }
  int o_nGetNumero2_Evolution() const { return m_nNumero2_Evolution; }
  int o_nGetNumero3_Anomalie() const { return m_nNumero3_Anomalie; }
  int o_nGetNumero4_Interne() const { return m_nNumero4_Interne; }

  // The operating system's name and version ("Linux 6.1"); false when the system gives none.
  static bool GetOSVersion(std::string* text);
  // "<product name>/<project number>.<evolution number>"; true.
  static bool GetAppVersion(std::string* text);

 private:
  CString m_strSerialNumber;
  CString m_strProductName;
  CString m_strVersion;
  CString m_strCopyright;
  CString m_strCompanyName;
  int m_nNumero1_Projet = 0;
  int m_nNumero2_Evolution = 0;
  int m_nNumero3_Anomalie = 0;
  int m_nNumero4_Interne = 0;
};
