// The report of a patient CD (command 996, the toolbar button "Compte Rendu"): the CD's
// portable-data folder beside the program's folder holds the report of study 1 as PDF or
// HTML, or of study 2 as PDF; the first one present opens in the desktop's program for it.
#pragma once

#include <win32/types.h>

#include <string>
#include <vector>

class CdReport {
 public:
  // The report files looked for, in this order, relative to the current folder (on a CD,
  // the program's folder).
  static const std::vector<std::string>& Candidates();

  // The first candidate present as a file, by the name the mounted medium gives it (lower
  // case, or with its ISO 9660 version); "" when there is none.
  static std::string Find();

  enum class Outcome { NoReport, AlreadyOpen, Opened, NotOpened };
  // The command: no report, the translated "No report on this CD."; a report that another
  // holder has open (it cannot be opened for reading with exclusive sharing), the
  // translated "CD report is already open."; otherwise the report goes to the shell's
  // "open" verb, shown maximised, and is released when the command ends. NotOpened when
  // the shell refused it (a developer diagnostic says why).
  static Outcome Open(HWND owner);
};
