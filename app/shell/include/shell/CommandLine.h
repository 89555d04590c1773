// The program's command line: at most one file to open (DICOM, link or study file) and a
// few switches, given with '/' or '-'.
#pragma once

#include <mfcui/CWinApp.h>

#include <string>

// What the command line leaves for the application object to keep. The application
// object holds one of these; the parser writes into it.
struct CVARNStartSwitches {
  CString dicomDirPath;        // the path given with "dicomdir:", empty when none
  bool record = false;         // "record..." was given
  bool oleUserControl = true;  // "dde", "Embedding" and "Automation" turn it off
};

// Whether the file given to open can be read as a document: it is opened without
// blocking (a named pipe never holds the caller) and must be a regular file that is not
// empty. False with the reason, naming the file, in why.
bool CheckFileToOpen(const std::string& path, std::string& why);

class CVARNCommandLineInfo : public CCommandLineInfo {
 public:
  // The switches go into *switches (not owned; it must outlive the parser).
  explicit CVARNCommandLineInfo(CVARNStartSwitches& switches) : m_switches(switches) {}
  ~CVARNCommandLineInfo() override = default;

  // A switch goes to the program's own switch parser (the framework's printing, DDE and
  // registration switches start nothing); a plain argument is the file to open; the
  // last argument turns a named file into an "open" command.
  void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override;

 private:
  void ParseSwitch(const char* text);
  CVARNStartSwitches& m_switches;
};
