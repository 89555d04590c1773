/*
 * Looks for a report file at a few fixed relative paths and hands the first one found to the
 * shell. Opening tests the file with an exclusive handle first, and keeps that handle until the
 * shell call has returned. Each way out gives its own outcome.
 */
#include "CdReport.h"

#include "FrameParts.h"

#include <win32/diagnostics.h>
#include <win32/errors.h>
#include <win32/files.h>
#include <win32/handles.h>
#include <win32/messagebox.h>
#include <win32/shellexecute.h>
#include <user/window.h>

#include <cstdint>

const std::vector<std::string>& CdReport::Candidates() {
  static const std::vector<std::string> candidates = {"..\\IHE_PDI\\PA1\\ST1\\CR.PDF", "..\\IHE_PDI\\PA1\\ST1\\CR.HTM",
                                                      "..\\IHE_PDI\\PA1\\ST2\\CR.PDF"};
  return candidates;
}

// The medium may spell the name differently, so the attributes are read from the name found, not
// from the candidate. A directory of that name is passed over.
std::string CdReport::Find() {
  for (const std::string& candidate : Candidates()) {
    std::string found;
    if (!KxFindOnMedium(candidate.c_str(), found)) continue;
    const DWORD attributes = GetFileAttributesA(found.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return found;
  }
  return {};
}

CdReport::Outcome CdReport::Open(HWND owner) {
  const std::string report = Find();
  if (report.empty()) {
    ::MessageBoxA(owner, FrameText("No report on this CD."), "KOLTOXU", MB_OK | MB_ICONINFORMATION);
    return Outcome::NoReport;
  }
  // Held with exclusive sharing while the shell starts its program: an open elsewhere
  // (another holder reading or writing it) refuses this one.
  const HANDLE held =
      CreateFileA(report.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    ::MessageBoxA(owner, FrameText("CD report is already open."), "KOLTOXU", MB_OK | MB_ICONWARNING);
    return Outcome::AlreadyOpen;
  }
  const intptr_t result =
      reinterpret_cast<intptr_t>(ShellExecuteA(owner, "open", report.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED));
  // Read before CloseHandle, which could replace the error code.
  const DWORD error = GetLastError();
  CloseHandle(held);
  // ShellExecute reports success with a value above 32.
  if (result <= 32) {
    KxDiagnosticAt(KxLevel::Error, "KOLTOXU: the CD report %s could not be opened (shell code %d, error %u)\n",
                   report.c_str(), static_cast<int>(result), static_cast<unsigned>(error));
    return Outcome::NotOpened;
  }
  return Outcome::Opened;
}
