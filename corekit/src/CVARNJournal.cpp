#include <corekit/CFileOperation.h>
#include <corekit/CVARNJournal.h>

#include "JournalClock.h"

#include <win32/cnumbers.h>
#include <win32/diagnostics.h>
#include <win32/errors.h>
#include <win32/files.h>
#include <win32/handles.h>
#include <win32/systime.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace VARN_Utils {

namespace detail {
std::time_t (*JournalNow)() = [] { return std::time(nullptr); };
}

namespace {

std::tm LocalNow() {
  std::time_t now = detail::JournalNow();
  std::tm local{};
  KxLocalTime(now, local);
  return local;
}

// Time stamps and file names keep the "C" month names whatever the interface language.
std::string FormatTime(const char* format, const std::tm& when) { return KxFormatTimeC(format, when); }

std::string TimeStamp() { return FormatTime("%d %b %y %H:%M:%S - ", LocalNow()); }

std::string VFormat(const char* format, va_list args) {
  return KxVFormatC(format, args);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  return s;
}

bool WriteAll(HANDLE file, const std::string& text) {
  DWORD written = 0;
  return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

// The echo of the entries on the process's console.
void Echo(const std::string& text) { KxConsoleWrite(text.c_str()); }
void EndEchoLine() { KxConsoleWrite("\n"); }

// Says once through the diagnostics hook that a journal file cannot be opened (the
// journal itself cannot carry the news); reported again after the file has opened once
// more. The error is kept first, so that a hook writing to this journal reports nothing
// twice.
void ReportOpenFailure(const std::string& path, DWORD error, DWORD& lastError) {
  const bool first = lastError == 0;
  lastError = error ? error : ERROR_CANTOPEN;
  if (first)
    KxDiagnosticAt(KxLevel::Error, "journal: cannot open %s (error %lu); its entries are lost until it opens\n", path.c_str(),
                 static_cast<unsigned long>(error));
}

HANDLE OpenJournalFile(const std::string& path) {
  // Appending only: every write lands at the end, whoever else writes the file.
  // Shared for writing: several processes append to one journal. Readable: an append
  // first looks at the last byte.
  return CreateFileA(path.c_str(), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The byte every writer of a journal file locks around its append, far past any data.
OVERLAPPED AppendLockRange() {
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;
  return at;
}

// The last byte of the file, or a line end for an empty file.
char LastByte(HANDLE file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart == 0) return '\n';
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>((size.QuadPart - 1) & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
  char last = '\n';
  DWORD read = 0;
  return ReadFile(file, &last, 1, &read, &at) && read == 1 ? last : '\n';
}

// The size of the file up to and with its last line end (0 when it holds none).
bool EndOfLastLine(HANDLE file, long long size, long long& end) {
  char buffer[4096];
  for (long long to = size; to > 0;) {
    const long long from = to > static_cast<long long>(sizeof buffer) ? to - static_cast<long long>(sizeof buffer) : 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(from & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD read = 0;
    if (!ReadFile(file, buffer, static_cast<DWORD>(to - from), &read, &at) || read != static_cast<DWORD>(to - from))
      return false;
    for (long long k = to - from; k > 0; --k)
      if (buffer[k - 1] == '\n') {
        end = from + k;
        return true;
      }
    to = from;
  }
  end = 0;
  return true;
}

// Appends one entry, time stamp and text together, in one write on the append-only
// descriptor, under a lock that every process writing the file takes (it goes with a
// killed holder). A writer killed inside its write (the system may stop a write at a page
// boundary) leaves a fragment without a line end: the next append removes it first, so
// the file holds whole lines only, never a fragment nor an entry glued to one.
bool AppendEntry(HANDLE file, const std::string& text) {
  OVERLAPPED range = AppendLockRange();
  const bool locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &range) != 0;
  std::string entry;
  LARGE_INTEGER size{};
  if (LastByte(file) != '\n' && GetFileSizeEx(file, &size)) {
    // Cut back to the last whole line; only under the lock, where no other writer runs.
    long long end = 0;
    bool removed = locked && EndOfLastLine(file, size.QuadPart, end);
    if (removed) {
      LARGE_INTEGER at{};
      at.QuadPart = end;
      removed = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    }
    // Else the fragment stays, ended so that this entry starts a line of its own.
    if (!removed) entry = "\r\n";
  }
  entry += text;
  const bool ok = WriteAll(file, entry);
  if (locked) UnlockFileEx(file, 0, 1, 0, &range);
  return ok;
}

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Midnight of a calendar day, or false when the day does not exist.
bool DayStart(int year, int month, int day, std::time_t& when) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_isdst = -1;
  when = std::mktime(&t);
  return when != static_cast<std::time_t>(-1);
}

// Now moved back by a number of calendar days (same time of day).
std::time_t Limit(int keepDays) {
  std::tm t = LocalNow();
  t.tm_mday -= keepDays;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

struct Candidate {
  std::string path;
  std::string name;
};

// The files matching name + "*.log", with their full paths, folders left out.
std::vector<Candidate> JournalFiles(const CString& journalName) {
  std::vector<Candidate> files;
  const CString folder = CFileOperation::GetFolderName(journalName);
  const bool hasFolder = folder != journalName;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((journalName + "*.log").GetString(), &fd);
  if (h == INVALID_HANDLE_VALUE) return files;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string path = hasFolder ? std::string(folder.GetString()) + journalName[folder.GetLength()] + fd.cFileName
                                 : std::string(fd.cFileName);
    files.push_back({path, fd.cFileName});
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return files;
}

// The part of a file name after the journal's own file-name prefix, or false when the
// file is not one of this journal's ("job" does not own "JOB..." or "jobs...").
bool DatePart(const std::string& fileName, const CString& journalName, std::string& rest) {
  const std::string prefix = CFileOperation::GetFileName(journalName).GetString();
  if (fileName.compare(0, prefix.size(), prefix) != 0) return false;
  rest = fileName.substr(prefix.size());
  const std::string ext = ".log";
  if (rest.size() < ext.size() || rest.compare(rest.size() - ext.size(), ext.size(), ext) != 0) return false;
  rest.resize(rest.size() - ext.size());
  return true;
}

}  // namespace

std::atomic<long> CVARNJournal::m_lCompteurNbInstances{0};

std::recursive_mutex& CVARNJournal::m_csEcritureJournal() {
  static std::recursive_mutex* lock = new std::recursive_mutex;  // made once, never destroyed under a user
  return *lock;
}

void CVARNJournal::InitCriticalSection() { m_csEcritureJournal(); }
void CVARNJournal::ReleaseCriticalSection() {}

void CVARNJournal::o_vIncrementNbINstances() {
  m_csEcritureJournal();
  ++m_lCompteurNbInstances;
}
void CVARNJournal::o_vDecrementNbINstances() { --m_lCompteurNbInstances; }

CVARNJournal::CVARNJournal() { o_vIncrementNbINstances(); }

CVARNJournal::CVARNJournal(const char* name, int level, bool hourly) : m_bHourly(hourly) {
  o_vIncrementNbINstances();
  SetLogLevel(level);
  o_vSetNomJournal(name);
}

CVARNJournal::CVARNJournal(const CVARNJournal& other)
    : m_iLevel(other.m_iLevel), m_iKeepPeriod(other.m_iKeepPeriod), m_csName(other.m_csName),
      m_bHourly(other.m_bHourly) {
  o_vIncrementNbINstances();
}

CVARNJournal& CVARNJournal::operator=(const CVARNJournal& other) {
  if (this == &other) return *this;
  std::lock_guard<std::recursive_mutex> lock(m_csEcritureJournal());
  o_vFermetureJournal();  // the next entry opens this object's own file under the new name
  m_iLevel = other.m_iLevel;
  m_iKeepPeriod = other.m_iKeepPeriod;
  m_csName = other.m_csName;
  m_bHourly = other.m_bHourly;
  return *this;
}

CVARNJournal::~CVARNJournal() {
  o_vDecrementNbINstances();
  std::lock_guard<std::recursive_mutex> lock(m_csEcritureJournal());
  o_vFermetureJournal();
}

void CVARNJournal::SetHourResolution(bool hourly) { m_bHourly = hourly; }

void CVARNJournal::SetLogLevel(int level) { m_iLevel = (level >= 1 && level <= 3) ? level : 1; }

void CVARNJournal::SetLogsKeepPeriod(int days) {
  if (days > 0) m_iKeepPeriod = days;
}

void CVARNJournal::o_vSetNomJournal(const char* name) { m_csName = name; }

int CVARNJournal::o_bIsOpen() const {
  std::lock_guard<std::recursive_mutex> lock(m_csEcritureJournal());
  return m_hFile != INVALID_HANDLE_VALUE ? 1 : 0;
}

// Opens the journal when it is not open yet; one check and one open under the write
// lock, so threads writing their first entries at once open it only once.
void CVARNJournal::OpenIfClosed() {
  std::lock_guard<std::recursive_mutex> lock(m_csEcritureJournal());
  if (m_hFile == INVALID_HANDLE_VALUE) o_bOuvertureJournal();
}

CString CVARNJournal::o_sGetCurrentDateString() const {
  return CString(FormatTime(m_bHourly ? "%Y%m%d-%H" : "%Y%m%d", LocalNow()));
}

int CVARNJournal::o_bOuvertureJournal() {
  std::lock_guard<std::recursive_mutex> lock(m_csEcritureJournal());
  o_vFermetureJournal();
  const CString date = o_sGetCurrentDateString();
  const std::string path = Format("%s%s.log", m_csName.GetString(), date.GetString());
  m_hFile = OpenJournalFile(path);
  if (m_hFile == INVALID_HANDLE_VALUE) {
    ReportOpenFailure(path, GetLastError(), m_dwOpenError);
    return 0;
  }
  m_dwOpenError = 0;
  m_csDateText = date;
  return 1;
}

DWORD CVARNJournal::GetOpenError() const {
  std::lock_guard<std::recursive_mutex> lock(m_csEcritureJournal());
  return m_dwOpenError;
}

bool CVARNJournal::o_bIsLogFileExpirationDateReached() const { return o_sGetCurrentDateString() != m_csDateText; }

void CVARNJournal::o_replaceLogFile() {
  o_vFermetureJournal();
  o_bOuvertureJournal();
}

void CVARNJournal::o_vFermetureJournal() {
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
}

void CVARNJournal::o_vEcritureEvenementJournal(const char* text) {
  std::lock_guard<std::recursive_mutex> lock(m_csEcritureJournal());
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  if (o_bIsLogFileExpirationDateReached()) o_replaceLogFile();
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  const std::string stamp = TimeStamp();
  if (!AppendEntry(m_hFile, stamp + (text ? text : "") + "\r\n")) return;
  Echo(stamp);
  Echo(text ? text : "");
  EndEchoLine();
}

void CVARNJournal::o_vEcritureChapitreJournal(const char* title) {
  std::lock_guard<std::recursive_mutex> lock(m_csEcritureJournal());
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  if (o_bIsLogFileExpirationDateReached()) o_replaceLogFile();
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  const std::string line(120, '-');
  const std::string titleLine = Format("------------------------ %s ", title ? title : "");
  AppendEntry(m_hFile, "\r\n" + line + "\r\n" + titleLine + "\r\n" + line + "\r\n");
  Echo(titleLine);
  EndEchoLine();
}

void CVARNJournal::WriteVARNLog(int level, const char* format, ...) {
  OpenIfClosed();
  if (level > m_iLevel || format == nullptr) return;
  va_list args;
  va_start(args, format);
  const std::string text = VFormat(format, args);
  va_end(args);
  o_vEcritureEvenementJournal(text.c_str());
}

void CVARNJournal::WriteVARNogChapter(const char* title) {
  OpenIfClosed();
  o_vEcritureChapitreJournal(title);
}

void CVARNJournal::WriteError(int level, const char* text) {
  if (text == nullptr) return;
  OpenIfClosed();
  if (level > m_iLevel) return;
  o_vEcritureChapitreJournal((std::string("#ERROR : ") + text).c_str());
}

void CVARNJournal::PurgeLogFiles() {
  WriteVARNLog(1, "Lancement de la purge des fichiers de logs");
  if (m_iKeepPeriod > 0) {
    const std::time_t limit = Limit(m_iKeepPeriod);
    for (const Candidate& file : JournalFiles(m_csName)) {
      // Only files named as this journal names them: "YYYYMMDD" or "YYYYMMDD-HH".
      std::string rest;
      if (!DatePart(file.name, m_csName, rest)) continue;
      const bool daily = rest.size() == 8 && AllDigits(rest);
      const bool hourly = rest.size() == 11 && AllDigits(rest.substr(0, 8)) && rest[8] == '-' &&
                          AllDigits(rest.substr(9)) && std::atoi(rest.substr(9).c_str()) < 24;
      std::time_t day;
      if ((!daily && !hourly) || !DayStart(std::atoi(rest.substr(0, 4).c_str()), std::atoi(rest.substr(4, 2).c_str()),
                                           std::atoi(rest.substr(6, 2).c_str()), day))
        continue;
      if (day >= limit) continue;
      if (DeleteFileA(file.path.c_str())) WriteVARNLog(1, "Suppression du fichier %s", file.path.c_str());
      else WriteVARNLog(1, "Impossible de supprimer le fichier %s", file.path.c_str());
    }
  }
  WriteVARNLog(1, "Fin de la purge des fichiers de logs");
}

}  // namespace VARN_Utils

// ---------------------------------------------------------------------------------------

namespace logging {

namespace {
using VARN_Utils::CFileOperation;

struct Journal {
  CString name;
  CString dateText;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD openError = 0;  // the last open failed: entries try again
  int keepDays = 0;
  std::recursive_mutex lock;
};
Journal& journal() {
  static Journal* j = new Journal;  // made once, lives as long as the process
  return *j;
}

CString DateText() { return CString(VARN_Utils::FormatTime("%d%m%Y", VARN_Utils::LocalNow())); }

bool OpenLocked(Journal& j) {
  if (j.file != INVALID_HANDLE_VALUE) CloseHandle(j.file);  // never two files open
  j.file = INVALID_HANDLE_VALUE;
  j.dateText = DateText();
  const std::string path = VARN_Utils::Format("%s%s.log", j.name.GetString(), j.dateText.GetString());
  j.file = VARN_Utils::OpenJournalFile(path);
  if (j.file == INVALID_HANDLE_VALUE) {
    VARN_Utils::ReportOpenFailure(path, GetLastError(), j.openError);
    return false;
  }
  j.openError = 0;
  return true;
}

// Under the lock: a new day changes the file, and a file that could not be opened is
// tried again. False when no file is open.
bool Ready(Journal& j) {
  if (j.file == INVALID_HANDLE_VALUE && j.openError != 0) OpenLocked(j);
  if (j.file == INVALID_HANDLE_VALUE) return false;
  if (DateText() != j.dateText) OpenLocked(j);
  return j.file != INVALID_HANDLE_VALUE;
}
}  // namespace

void o_vSetNomJournal(const char* name) {
  Journal& j = journal();
  std::lock_guard<std::recursive_mutex> guard(j.lock);
  j.name = name;
  OpenLocked(j);
}

bool o_bOuvertureJournal() {
  Journal& j = journal();
  std::lock_guard<std::recursive_mutex> guard(j.lock);
  return OpenLocked(j);
}

void o_vFermetureJournal() {
  Journal& j = journal();
  std::lock_guard<std::recursive_mutex> guard(j.lock);
  if (j.file != INVALID_HANDLE_VALUE) CloseHandle(j.file);
  j.file = INVALID_HANDLE_VALUE;
  j.openError = 0;  // closed on purpose: nothing to try again
}

DWORD GetOpenError() {
  Journal& j = journal();
  std::lock_guard<std::recursive_mutex> guard(j.lock);
  return j.openError;
}

void o_vEcritureEvenementJournal(const char* text) {
  Journal& j = journal();
  std::lock_guard<std::recursive_mutex> guard(j.lock);
  if (!Ready(j)) return;
  const std::string stamp = VARN_Utils::TimeStamp();
  if (!VARN_Utils::AppendEntry(j.file, stamp + (text ? text : "") + "\r\n")) return;
  VARN_Utils::Echo(stamp);
  VARN_Utils::Echo(text ? text : "");
  VARN_Utils::EndEchoLine();
}

void o_vEcritureChapitreJournal(const char* title) {
  Journal& j = journal();
  std::lock_guard<std::recursive_mutex> guard(j.lock);
  if (!Ready(j)) return;
  const std::string text = VARN_Utils::Format("\r\n\r\n%s------------------------%s------------------------\r\n",
                                              VARN_Utils::TimeStamp().c_str(), title ? title : "");
  VARN_Utils::AppendEntry(j.file, text);
  VARN_Utils::Echo("\n\n");
  VARN_Utils::Echo(text);
  VARN_Utils::Echo("\n");
  VARN_Utils::EndEchoLine();
}

void o_vEcritureChapitreEncadreJournal(const char* title) {
  std::string t = VARN_Utils::Format(" %s ", title ? title : "");
  if (t.size() % 2) t += ' ';
  const std::string frame(86, '-');
  if (t.size() < frame.size()) {
    const size_t h = (frame.size() - t.size()) / 2;
    t = std::string(h, '-') + t + std::string(h, '-');
  }
  Journal& j = journal();
  std::lock_guard<std::recursive_mutex> guard(j.lock);
  if (!Ready(j)) return;
  const std::string stamp = VARN_Utils::TimeStamp();
  const std::string a = "\r\n\r\n" + stamp + frame, b = "\r\n" + stamp + t + "\r\n", c = stamp + frame + "\r\n";
  VARN_Utils::AppendEntry(j.file, a + b + c);
  VARN_Utils::Echo(a);
  VARN_Utils::Echo(b);
  VARN_Utils::Echo(c);
  VARN_Utils::Echo("\n");
  VARN_Utils::EndEchoLine();
}

void o_vSetTempsGardeFichiersLogs(int days) {
  if (days <= 0) return;
  Journal& j = journal();
  {
    std::lock_guard<std::recursive_mutex> guard(j.lock);
    j.keepDays = days;
  }
  o_vEcritureEvenementJournal(VARN_Utils::Format("Temps de garde des fichiers de logs : %d jours", days).c_str());
}

void o_vPurgeFichiersLogs() {
  Journal& j = journal();
  std::lock_guard<std::recursive_mutex> guard(j.lock);
  const std::string dashes(56, '-');
  o_vEcritureEvenementJournal("");
  o_vEcritureEvenementJournal(dashes.c_str());
  o_vEcritureEvenementJournal("--\t\tLancement de la purge des fichiers de logs");
  o_vEcritureEvenementJournal(dashes.c_str());
  if (j.keepDays > 0) {  // with no keep period set, nothing is old enough to go
    const std::time_t limit = VARN_Utils::Limit(j.keepDays);
    for (const VARN_Utils::Candidate& file : VARN_Utils::JournalFiles(j.name)) {
      std::string rest;  // "DDMMYYYY"
      if (!VARN_Utils::DatePart(file.name, j.name, rest) || rest.size() != 8 || !VARN_Utils::AllDigits(rest)) continue;
      std::time_t day;
      if (!VARN_Utils::DayStart(std::atoi(rest.substr(4, 4).c_str()), std::atoi(rest.substr(2, 2).c_str()),
                                std::atoi(rest.substr(0, 2).c_str()), day) ||
          day >= limit)
        continue;
      if (DeleteFileA(file.path.c_str()))
        o_vEcritureEvenementJournal(VARN_Utils::Format("Suppression du fichier %s", file.path.c_str()).c_str());
      else
        o_vEcritureEvenementJournal(VARN_Utils::Format("Impossible de supprimer le fichier %s", file.path.c_str()).c_str());
    }
  }
  o_vEcritureEvenementJournal("Fin de la purge des fichiers de logs");
}

}  // namespace logging
