// The journal: dated text log files, one per day (or per hour), each entry stamped with
// the local date and time, chapter and error banners, a level filter and a purge of the
// files older than a keep period. Every entry is echoed to standard output
// (KxConsoleWrite). Each entry reaches its file in one append under a lock of the file
// that every process writing it takes; a writer killed inside its append may leave its
// entry cut, and the next append ends that line first, so no entry is ever glued to a
// fragment. Offered as the class CVARNJournal (many objects sharing one write lock) and
// as the process-wide journal of the namespace logging.
#pragma once

#include <mfc/CString.h>
#include <win32/types.h>

#include <atomic>
#include <mutex>

namespace VARN_Utils {

class CVARNJournal {
 public:
  // No file, empty name, daily files, level 1, keep period 10000 days.
  CVARNJournal();
  // As above with the name, level and hourly flag; no file is opened yet.
  CVARNJournal(const char* name, int level, bool hourly);
  // Copies the settings; each object writes through its own file, opened at its first
  // entry, so neither closes the other's.
  CVARNJournal(const CVARNJournal& other);
  CVARNJournal& operator=(const CVARNJournal& other);
  virtual ~CVARNJournal();

  // One file per hour instead of per day (from the next change of file).
  void SetHourResolution(bool hourly);
  // 1, 2 or 3; any other value gives 1.
  void SetLogLevel(int level);
  // Days during which the purge keeps files; 0 or less leaves the period unchanged.
  void SetLogsKeepPeriod(int days);
  void o_vSetTempsGardeFichiersLogs(int days) { SetLogsKeepPeriod(days); }
  // The path prefix of the files (folder and start of the file name); an open file stays.
  void o_vSetNomJournal(const char* name);
  int o_bIsOpen() const;
  // The system error of the last failed open of the file (0 while it opens): a journal
  // that cannot open its file says so once through the diagnostics hook and tries again
  // at each later entry.
  DWORD GetOpenError() const;

  // Opens the file when none is open; writes the entry when level <= the journal's.
  void WriteVARNLog(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Opens the file when none is open; writes a chapter banner.
  void WriteVARNogChapter(const char* title);
  // A null text does nothing; otherwise a chapter "#ERROR : text" when level <= the journal's.
  void WriteError(int level, const char* text);
  // Deletes this journal's files dated before now minus the keep period.
  void PurgeLogFiles();
  void o_vPurgeFichiersLogs() { PurgeLogFiles(); }

  // The shared write lock is made once per process and lives as long as the process:
  // these make sure it exists and release nothing another object may still use.
  static void InitCriticalSection();
  static void ReleaseCriticalSection();

 protected:
  CString o_sGetCurrentDateString() const;
  int o_bOuvertureJournal();
  bool o_bIsLogFileExpirationDateReached() const;
  void o_replaceLogFile();
  void o_vEcritureEvenementJournal(const char* text);
  void o_vEcritureChapitreJournal(const char* title);
  void o_vFermetureJournal();
  static void o_vIncrementNbINstances();
  static void o_vDecrementNbINstances();

  // The write lock shared by every journal object (recursive for its owner).
  static std::recursive_mutex& m_csEcritureJournal();
  void OpenIfClosed();
  static std::atomic<long> m_lCompteurNbInstances;

 private:
  int m_iLevel = 1;
  int m_iKeepPeriod = 10000;
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  CString m_csDateText;
  CString m_csName;
  bool m_bHourly = false;
  DWORD m_dwOpenError = 0;
};

}  // namespace VARN_Utils

// The process-wide journal: files named name + "DDMMYYYY" + ".log", its own lock.
namespace logging {
// Sets the name and opens the journal (a file open before is closed first).
void o_vSetNomJournal(const char* name);
bool o_bOuvertureJournal();
void o_vFermetureJournal();
// The system error of the last failed open (0 while the journal opens); entries after a
// failure try to open the file again.
DWORD GetOpenError();
void o_vEcritureEvenementJournal(const char* text);
void o_vEcritureChapitreJournal(const char* title);
void o_vEcritureChapitreEncadreJournal(const char* title);
// Days > 0 set the keep period (0 at start, when the purge deletes nothing).
void o_vSetTempsGardeFichiersLogs(int days);
void o_vPurgeFichiersLogs();
}  // namespace logging
