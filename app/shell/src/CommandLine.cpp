#include "shell/CommandLine.h"

#include <win32/files.h>

#include <strings.h>
#include <win32/posixcalls.h>

#include <string>

#include <cerrno>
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

bool CheckFileToOpen(const std::string& path, std::string& why) {
  why.clear();
  std::string posix;
  if (path.empty() || !KxToPosixPath(path.c_str(), posix)) {
    why = "No file name was given to open";
    return false;
  }
  int err = 0;
  int64_t size = 0;
  switch (KxProbeFile(posix, &size, &err)) {
    case KxFileKind::CannotOpen:
      why = "The file " + path + " cannot be opened: " + std::strerror(err);
      break;
    case KxFileKind::CannotRead:
      why = "The file " + path + " cannot be read: " + std::strerror(err);
      break;
    case KxFileKind::Folder:
      why = "The file " + path + " is a folder, not a file: it cannot be opened";
      break;
    case KxFileKind::NamedPipe:
      why = "The file " + path + " is a named pipe, not a file: it cannot be opened";
      break;
    case KxFileKind::Device:
      why = "The file " + path + " is a device, not a file: it cannot be opened";
      break;
    case KxFileKind::Socket:
      why = "The file " + path + " is a socket, not a file: it cannot be opened";
      break;
    case KxFileKind::Other:
      why = "The file " + path + " is not a regular file: it cannot be opened";
      break;
    case KxFileKind::Regular:
      if (size == 0) why = "The file " + path + " is empty: there is nothing to open";
      break;
  }
  return why.empty();
}
