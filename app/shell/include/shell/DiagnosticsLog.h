// The program's diagnostics log: the library code's diagnostic messages (KxDiagnostic)
// go to a file of the user's own instead of the terminal, one line each with its time,
// process, module and level, in UTF-8 (a message in the libraries' ISO-8859-15 is
// converted).
#pragma once

#include <string>

// $XDG_STATE_HOME/koltoxu/koltoxu.log (~/.local/state/koltoxu/koltoxu.log); "" without
// a home folder.
std::string DefaultDiagnosticsLogPath();
// Makes the file's folder (mode 0700) and the file (0600, appended to, never through a
// link) and points the diagnostics at it. False, with the reason, when it cannot: the
// messages then keep going to standard error.
bool InstallDiagnosticsLog(const std::string& path, std::string* error = nullptr);
// Points the diagnostics back at standard error and closes the file.
void RemoveDiagnosticsLog();
// Quiets modules as the KOLTOXU_LOG environment variable asks ("dcmtk=error,*=info": the
// least level each module's messages need to be logged). A malformed value is reported
// in the log and changes nothing (false).
bool ConfigureDiagnosticsFromEnvironment();
