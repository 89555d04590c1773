#include "shell/CommandLine.h"

#include <strings.h>
#include <win32/posixcalls.h>

#include <string>

#include <cstring>

void CVARNCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) {
  if (!pszParam) pszParam = "";
  // Absolute paths begin with '/' here: an argument that names a path (it holds a further
  // '/' or names an existing entry) is the file to open, unless it is the DICOMDIR switch.
  std::string asPath;
  if (bFlag && ::strncasecmp(pszParam, "dicomdir:", 9) != 0) {
    asPath = std::string("/") + pszParam;
    if (std::strchr(pszParam, '/') || KxPosixPathExists(asPath)) bFlag = FALSE;
  }
  if (bFlag) ParseSwitch(pszParam);
  else ParseParamNotFlag(asPath.empty() ? pszParam : asPath.c_str());
  // The base's last-argument step also recomputes the splash flag from its own embedding
  // flags, which this parser never sets: the splash flag stays as the switches left it.
  const BOOL splash = m_bShowSplash;
  ParseLast(bLast);
  m_bShowSplash = splash;
}

void CVARNCommandLineInfo::ParseSwitch(const char* text) {
  // Printing and DDE are accepted but never started; registration is not offered.
  if (std::strcmp(text, "pt") == 0 || std::strcmp(text, "p") == 0) {
  } else if (std::strcmp(text, "dde") == 0) {
    m_switches.oleUserControl = false;
  } else if (::strcasecmp(text, "Unregister") == 0 || ::strcasecmp(text, "Unregserver") == 0 ||
             ::strcasecmp(text, "Register") == 0) {
  } else if (::strcasecmp(text, "Embedding") == 0) {
    m_switches.oleUserControl = false;
    m_bShowSplash = FALSE;
  } else if (::strcasecmp(text, "Automation") == 0) {
    m_switches.oleUserControl = false;
    m_bRunAutomated = TRUE;
    m_bShowSplash = FALSE;
  }
  // These two are tested for every switch, whatever matched above.
  if (::strncasecmp(text, "dicomdir:", 9) == 0) m_switches.dicomDirPath = text + 9;
  if (::strncasecmp(text, "record", 6) == 0) m_switches.record = true;
}
