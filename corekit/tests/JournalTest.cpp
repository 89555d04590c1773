/*
 * Tests two journals that append time-stamped entries to dated files: CVARNJournal objects, and
 * the process-wide journal in the logging namespace. A fake clock makes stamps and file names
 * predictable, so whole files can be compared byte by byte. The first tests cover naming, levels,
 * chapters, purging and copies; the later ones run threads and forked processes against one file
 * and kill writers in the middle of an entry. Those tests write entries whose content can be
 * computed again from the numbers at their start, so a torn, glued, lost or repeated entry can be
 * recognised.
 */
#include <corekit/CVARNJournal.h>

#include "../src/JournalClock.h"

#include <testsupport/TempDir.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <filesystem>
#include <fstream>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <testsupport/Diagnostics.h>

namespace fs = std::filesystem;
using VARN_Utils::CVARNJournal;

namespace {

// The time the journals see. A test moves it by assignment, and forked children inherit the value,
// so their stamps match too.
std::time_t g_now = 0;
std::time_t FakeNow() { return g_now; }

std::time_t At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 lets mktime work out daylight saving itself. The fields are local time, so the expected
  // stamps hold in any time zone.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Gives each test an empty folder and the fixed time 15 March 2007, 14:05:09.
class Journal : public ::testing::Test {
 protected:
  void SetUp() override {
    m_tmp = std::make_unique<kxtest::TempDir>("kx-journal");
    root = m_tmp->Path();
    VARN_Utils::detail::JournalNow = FakeNow;
    g_now = At(2007, 3, 15, 14, 5, 9);
  }
  void TearDown() override {
    // The process-wide journal outlives a test, so it is closed here; otherwise the next test
    // would start with it open on a file of this folder.
    logging::o_vFermetureJournal();
    // A lambda without captures converts to the plain function pointer; this puts the real clock
    // back.
    VARN_Utils::detail::JournalNow = [] { return std::time(nullptr); };
    m_tmp.reset();
  }
  std::string P(const std::string& rel) const { return root + "/" + rel; }
  std::string Read(const std::string& rel) const { return kxtest::TempDir::Read(P(rel)); }
  // The set sorts the names, so the order in which the system lists the folder does not matter.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(root)) names.insert(e.path().filename());
    return names;
  }
  void Touch(const std::string& rel) const { std::ofstream(P(rel)) << "old"; }
  std::unique_ptr<kxtest::TempDir> m_tmp;
  std::string root;
};

const std::string kChapterLine(120, '-');

}  // namespace

TEST_F(Journal, EntriesLandInTheFileOfTheDayExactlyAsNamed) {
  {
    // The arguments are the path prefix, the highest level written and whether a new file starts
    // every hour. The block closes the journal before its file is read.
    CVARNJournal j((root + "\\job").c_str(), 1, false);
    EXPECT_FALSE(j.o_bIsOpen());  // nothing opened before the first entry
    j.WriteVARNLog(1, "Patient %s, %d images", "DOE^JOHN", 12);
    EXPECT_TRUE(j.o_bIsOpen());
    j.WriteVARNLog(2, "too detailed");
    j.WriteVARNogChapter("Export");
    j.WriteError(1, "disk full");
    // A null error text writes nothing at all, not even an empty chapter, as the expected content
    // shows.
    j.WriteError(1, nullptr);
    j.WriteError(2, "filtered");
  }
  EXPECT_EQ(Files(), std::set<std::string>{"job20070315.log"});
  // Only plain entries carry a time stamp. Chapters and errors are framed by 120 dashes and begin
  // with an empty line.
  EXPECT_EQ(Read("job20070315.log"),
            "15 Mar 07 14:05:09 - Patient DOE^JOHN, 12 images\r\n"
            "\r\n" + kChapterLine + "\r\n------------------------ Export \r\n" + kChapterLine + "\r\n"
            "\r\n" + kChapterLine + "\r\n------------------------ #ERROR : disk full \r\n" + kChapterLine + "\r\n");
}

TEST_F(Journal, HourlyFilesAndChangesOfDay) {
  CVARNJournal hourly(P("hour").c_str(), 3, true);
  hourly.WriteVARNLog(3, "a");
  // The file is chosen again for each entry, so moving the clock into the next hour is enough to
  // start the -15 file.
  g_now = At(2007, 3, 15, 15, 0, 0);
  hourly.WriteVARNLog(3, "b");

  CVARNJournal daily(P("day").c_str(), 1, false);
  g_now = At(2007, 3, 15, 23, 59, 59);
  daily.WriteVARNLog(1, "late");
  g_now = At(2007, 3, 16, 0, 0, 1);
  daily.WriteVARNLog(1, "early");
  EXPECT_EQ(Files(), (std::set<std::string>{"hour20070315-14.log", "hour20070315-15.log", "day20070315.log",
                                            "day20070316.log"}));
  EXPECT_EQ(Read("day20070315.log"), "15 Mar 07 23:59:59 - late\r\n");
  EXPECT_EQ(Read("day20070316.log"), "16 Mar 07 00:00:01 - early\r\n");
  EXPECT_EQ(Read("hour20070315-15.log"), "15 Mar 07 15:00:00 - b\r\n");
}

TEST_F(Journal, LevelsAndKeepPeriod) {
  struct Case {
    int set;
    // Levels outside 1 to 3 are ignored and leave the default of 1, so 0, 4 and -3 each write a
    // single line.
    int written;
  } cases[] = {{0, 1}, {4, 1}, {-3, 1}, {1, 1}, {2, 2}, {3, 3}};
  for (const Case& c : cases) {
    // Adding 10 gives each case its own file name without a minus sign, for example lvl7_ for -3.
    const std::string name = P("lvl" + std::to_string(c.set + 10) + "_");
    {
      CVARNJournal j;
      j.o_vSetNomJournal(name.c_str());
      j.SetLogLevel(c.set);
      // One entry per level, so the number of lines written equals the level in effect.
      for (int level = 1; level <= 3; ++level) j.WriteVARNLog(level, "L%d", level);
    }
    std::string content = Read(fs::path(name + "20070315.log").filename());
    int lines = 0;
    for (size_t p = 0; (p = content.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    EXPECT_EQ(lines, c.written) << "SetLogLevel(" << c.set << ")";
  }
  // A filtered entry still opens the file.
  CVARNJournal quiet(P("quiet").c_str(), 1, false);
  quiet.WriteVARNLog(2, "x");
  EXPECT_TRUE(quiet.o_bIsOpen());
  EXPECT_EQ(Read("quiet20070315.log"), "");
}

TEST_F(Journal, PurgeDeletesOnlyOldJournalFiles) {
  for (const char* f : {"job20070101.log", "job20070305.log", "job20070306.log", "job20070314.log",
                        "job20070301-09.log", "jobABC.log", "job20071345.log", "JOB20070101.log",
                        "jobs20070101.log", "other20070101.log", "job20070101.txt"})
    Touch(f);
  CVARNJournal j(P("job").c_str(), 1, false);
  j.SetLogsKeepPeriod(0);  // ignored: the period stays
  // Ten days before the fixed time is 5 March, 14:05. The hourly file of 1 March goes too,
  // although this journal writes daily files.
  j.SetLogsKeepPeriod(10);
  j.PurgeLogFiles();
  // The limit is now less ten days, 5 March 14:05: a file of 5 March (from midnight) is older.
  EXPECT_EQ(Files(), (std::set<std::string>{"job20070306.log", "job20070314.log", "job20070315.log", "jobABC.log",
                                            "job20071345.log", "JOB20070101.log", "jobs20070101.log",
                                            "other20070101.log", "job20070101.txt"}));
  const std::string log = Read("job20070315.log");
  EXPECT_NE(log.find("Lancement de la purge des fichiers de logs\r\n"), std::string::npos);
  EXPECT_NE(log.find("Suppression du fichier " + P("job20070101.log") + "\r\n"), std::string::npos);
  EXPECT_NE(log.find("Suppression du fichier " + P("job20070301-09.log") + "\r\n"), std::string::npos);
  EXPECT_NE(log.find("Fin de la purge des fichiers de logs\r\n"), std::string::npos);

  // With a one-day period only today's files stay; the default period keeps everything.
  CVARNJournal keepAll(P("job").c_str(), 1, false);
  keepAll.PurgeLogFiles();
  EXPECT_TRUE(fs::exists(P("job20070306.log")));
  j.SetLogsKeepPeriod(1);
  j.PurgeLogFiles();
  // One day back is 14 March, 14:05, and a file counts from midnight of its date, so the one of
  // the 14th is already too old.
  EXPECT_FALSE(fs::exists(P("job20070314.log")));
  EXPECT_TRUE(fs::exists(P("job20070315.log")));
}

TEST_F(Journal, CopiesWriteThroughTheirOwnFiles) {
  auto* first = new CVARNJournal(P("copy").c_str(), 2, false);
  first->WriteVARNLog(1, "one");
  CVARNJournal second(*first);
  CVARNJournal third;
  // Copying and assigning take over the name and the level: the later entries of level 2 would be
  // dropped at the default level 1.
  third = *first;
  delete first;  // closes only its own file
  second.WriteVARNLog(2, "two");
  third.WriteVARNLog(2, "three");
  // Both copies are still open at this point, so each entry must have reached the file when the
  // write call returned.
  EXPECT_EQ(Read("copy20070315.log"),
            "15 Mar 07 14:05:09 - one\r\n15 Mar 07 14:05:09 - two\r\n15 Mar 07 14:05:09 - three\r\n");
}

TEST_F(Journal, EntriesFromManyThreadsNeverInterleave) {
  CVARNJournal a(P("mt").c_str(), 1, false);
  CVARNJournal b(P("mt").c_str(), 1, false);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Threads share two objects on one file, so the test covers locking inside an object as well
      // as between objects.
      CVARNJournal& j = t % 2 ? a : b;
      for (int i = 0; i < 200; ++i) j.WriteVARNLog(1, "thread %d entry %03d %s", t, i, std::string(50, 'x').c_str());
    });
  for (auto& t : threads) t.join();
  std::istringstream in(Read("mt20070315.log"));
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    // Each entry has the same width, because the thread number has one digit and the entry number
    // three. The 50 is the filler and the 1 is the '\r' that getline leaves.
    EXPECT_EQ(line.size(), std::string("15 Mar 07 14:05:09 - thread 0 entry 000 ").size() + 50 + 1) << line;
  }
  EXPECT_EQ(count, 800);
}

TEST_F(Journal, ProcessWideJournal) {
  logging::o_vEcritureEvenementJournal("dropped: not open");
  logging::o_vSetNomJournal(P("proc").c_str());
  logging::o_vEcritureEvenementJournal("first");
  logging::o_vEcritureChapitreJournal("Phase");
  // The title stands between two full rules of 86 dashes. "AB" with a space on each side takes 4
  // characters, which leaves 41 dashes on both sides.
  logging::o_vEcritureChapitreEncadreJournal("AB");
  logging::o_vSetNomJournal(P("other").c_str());  // the first file is closed, the second opened
  logging::o_vEcritureEvenementJournal("second");
  logging::o_vFermetureJournal();
  logging::o_vEcritureEvenementJournal("dropped: closed");
  // The process-wide journal names its files day first, DDMMYYYY, unlike the YYYYMMDD of the
  // objects.
  EXPECT_EQ(Files(), (std::set<std::string>{"proc15032007.log", "other15032007.log"}));
  const std::string stamp = "15 Mar 07 14:05:09 - ";
  const std::string frame(86, '-');
  const std::string framed = std::string(41, '-') + " AB " + std::string(41, '-');
  EXPECT_EQ(framed.size(), 86u);
  EXPECT_EQ(Read("proc15032007.log"), stamp + "first\r\n" + "\r\n\r\n" + stamp + "------------------------Phase" +
                                          "------------------------\r\n" + "\r\n\r\n" + stamp + frame + "\r\n" +
                                          stamp + framed + "\r\n" + stamp + frame + "\r\n");
  EXPECT_EQ(Read("other15032007.log"), stamp + "second\r\n");

  // An odd title gets one more space; a title wider than the frame is not cut.
  logging::o_vSetNomJournal(P("frame").c_str());
  logging::o_vEcritureChapitreEncadreJournal("ABC");
  logging::o_vEcritureChapitreEncadreJournal(std::string(100, 'T').c_str());
  const std::string content = Read("frame15032007.log");
  // An odd title cannot be centred evenly: 40 dashes, " ABC  " with its 6 characters and 40 dashes
  // make 86 again.
  EXPECT_NE(content.find(std::string(40, '-') + " ABC  " + std::string(40, '-') + "\r\n"), std::string::npos);
  EXPECT_NE(content.find(stamp + " " + std::string(100, 'T') + " \r\n"), std::string::npos);
}

TEST_F(Journal, ProcessWidePurge) {
  for (const char* f : {"np01012007.log", "np05032007.log", "np14032007.log", "np45012007.log", "npXY.log"}) Touch(f);
  logging::o_vSetNomJournal(P("np").c_str());
  logging::o_vPurgeFichiersLogs();  // no keep period yet: nothing goes
  EXPECT_TRUE(fs::exists(P("np01012007.log")));
  // Zero is ignored and, as checked below, not even logged, while the 5 on the next line is.
  logging::o_vSetTempsGardeFichiersLogs(0);
  logging::o_vSetTempsGardeFichiersLogs(5);
  logging::o_vPurgeFichiersLogs();
  // Five days back is 10 March, so the files of 1 January and 5 March go. Day 45 is no date, so
  // that file is not touched.
  EXPECT_EQ(Files(), (std::set<std::string>{"np14032007.log", "np15032007.log", "np45012007.log", "npXY.log"}));
  const std::string log = Read("np15032007.log");
  EXPECT_NE(log.find("Temps de garde des fichiers de logs : 5 jours\r\n"), std::string::npos);
  EXPECT_EQ(log.find("Temps de garde des fichiers de logs : 0 jours"), std::string::npos);
  EXPECT_NE(log.find("--\t\tLancement de la purge des fichiers de logs\r\n"), std::string::npos);
  EXPECT_NE(log.find("Suppression du fichier " + P("np05032007.log") + "\r\n"), std::string::npos);
  EXPECT_NE(log.find(std::string(56, '-') + "\r\n"), std::string::npos);
}

// ---- Journals shared between processes --------------------------------------------------

namespace {

// Checks that a journal file holds whole entries only: each "<stamp>P<p> T<t> E<i> x...x"
// with as many x as the entry was written with; answers the entries found.
std::set<std::string> WholeEntries(const std::string& text, const std::string& stamp) {
  std::set<std::string> entries;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a line without its end: " << text.substr(start, 80);
    // Without an end there is no next line to look for, so the check stops after reporting.
    if (end == std::string::npos) break;
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    int p = -1, t = -1, i = -1, n = 0;
    const bool parsed = line.compare(0, stamp.size(), stamp) == 0 &&
                        std::sscanf(line.c_str() + stamp.size(), "P%d T%d E%d %n", &p, &t, &i, &n) == 3;
    EXPECT_TRUE(parsed) << "a torn line: " << line.substr(0, 80);
    if (!parsed) continue;
    const std::string filler = line.substr(stamp.size() + static_cast<size_t>(n));
    // The length must be the one Entry used: entry 10 has 40 + 370 % 300 = 110 letters. A shorter
    // or longer run shows a cut or mixed entry.
    EXPECT_EQ(filler, std::string(static_cast<size_t>(40 + (i * 37) % 300), 'x')) << line.substr(0, 80);
    // The numbers at the front identify an entry, so a second insertion of the same ones means
    // that it was written twice.
    EXPECT_TRUE(entries.insert(line.substr(stamp.size(), static_cast<size_t>(n))).second) << "twice: " << line;
  }
  return entries;
}

// Builds the text that WholeEntries takes apart; the length formula must stay the same in both.
// Entry 3 gets 40 + 111 = 151 letters.
std::string Entry(int p, int t, int i) {
  std::string entry(1, 'P');
  entry.append(std::to_string(p)).append(" T").append(std::to_string(t)).append(" E").append(std::to_string(i));
  return entry.append(1, ' ').append(static_cast<size_t>(40 + (i * 37) % 300), 'x');
}

}  // namespace

TEST_F(Journal, ProcessesSharingAFileWriteWholeLines) {
  constexpr int kProcesses = 6, kThreads = 4, kEntries = 150;
  const std::string name = P("shared");
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Keeps the child's output out of the test report. The child leaves through _exit, so it
      // neither runs the rest of the test program nor flushes buffers copied from the parent.
      if (!std::freopen("/dev/null", "w", stdout)) ::_exit(3);
      // Even processes write through journal objects, odd ones through the process-wide journal.
      CVARNJournal journal(name.c_str(), 1, false);
      if (p % 2) logging::o_vSetNomJournal(name.c_str());
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
          for (int i = 0; i < kEntries; ++i) {
            const std::string text = Entry(p, t, i);
            if (p % 2) logging::o_vEcritureEvenementJournal(text.c_str());
            else journal.WriteVARNLog(1, "%s", text.c_str());
          }
        });
      for (auto& th : threads) th.join();
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The parent reads the files only after each child has ended normally, so a crashed writer is
    // reported here and not just as missing entries.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string stamp = "15 Mar 07 14:05:09 - ";
  const auto objects = WholeEntries(Read("shared20070315.log"), stamp);
  const auto processWide = WholeEntries(Read("shared15032007.log"), stamp);
  // The two kinds of journal write to different file names, so both counts are added: 6 processes,
  // 4 threads and 150 entries give 3600.
  EXPECT_EQ(objects.size() + processWide.size(), static_cast<size_t>(kProcesses * kThreads * kEntries));
}

TEST_F(Journal, AWriterKilledAtAnyMomentLeavesWholeLines) {
  const std::string name = P("killed");
  for (int round = 0; round < 6; ++round) {
    // Through this pipe the child reports that its first entry is written; killing it earlier
    // might hit it before it had opened the file.
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (!std::freopen("/dev/null", "w", stdout)) ::_exit(3);
      CVARNJournal journal(name.c_str(), 1, false);
      // The loop has no end of its own; the child runs until it is killed.
      for (int i = 0;; ++i) {
        journal.WriteVARNLog(1, "%s", Entry(round, 0, i).c_str());
        if (i == 0 && ::write(started[1], "s", 1) != 1) ::_exit(4);
      }
    }
    char c;
    // The wait before the kill grows from 1 ms in round 0 to 16 ms in round 5, so the kills fall
    // at different points.
    ASSERT_EQ(::read(started[0], &c, 1), 1);  // writing: killed somewhere in the next entries
    ::close(started[0]);
    ::close(started[1]);
    ::usleep(static_cast<useconds_t>(1000 + 3000 * round));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  // A kill inside a write may cut that one entry (the system copies a write page by page);
  // the next writer removes the fragment, so every line is whole and none is glued.
  const std::string text = Read("killed20070315.log");
  const std::string stamp = "15 Mar 07 14:05:09 - ";
  ASSERT_FALSE(text.empty());
  int whole = 0, cut = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;  // the last writer's cut entry, ended by no one yet
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    // A stamp anywhere but at the start means that a new entry was appended directly to a
    // fragment.
    EXPECT_EQ(line.find(stamp, 1), std::string::npos) << "glued entries: " << line.substr(0, 120);
    int p = -1, t = -1, i = -1, n = 0;
    if (std::sscanf(line.c_str(), "15 Mar 07 14:05:09 - P%d T%d E%d %n", &p, &t, &i, &n) == 3 && n > 0 &&
        line == stamp + Entry(p, t, i))
      ++whole;
    else
      ++cut;
  }
  // Each of the six rounds finishes at least one entry before its kill, so a higher count shows
  // that writing went on after the first ones.
  EXPECT_GT(whole, 6);
  EXPECT_EQ(cut, 0);
}

namespace {

// An entry of several pages, so that a kill often lands inside its append: "W<w> E<i> "
// and a filler whose length and letter depend on both numbers.
// Entries of the writer about to be killed are the longer ones ("W<w> B<i> ").
std::string LongEntry(int w, int i, bool big = false) {
  const size_t length = big ? 65536 + static_cast<size_t>((i * 7919 + w * 104729) % 196608)
                            : 4000 + static_cast<size_t>((i * 7919 + w * 104729) % 20000);
  std::string entry(1, 'W');
  entry.append(std::to_string(w)).append(big ? " B" : " E").append(std::to_string(i)).append(1, ' ');
  return entry.append(length, static_cast<char>('a' + (w + i) % 26));
}

// The parent's view of one child process: its id and the parent's ends of two pipes.
struct Writer {
  pid_t pid = -1;
  // Never reused when a writer is replaced; together with the entry number it identifies an entry
  // in the file.
  int id = 0;
  int go = -1;   // one byte: write the next entry ('b': a long one)
  int ack = -1;  // one byte back once that entry is written
  // Counted by the parent, in step with the child's own loop counter, since both advance once per
  // entry.
  int next = 0;  // number of the next entry
};

Writer StartWriter(const std::string& name, int id) {
  int go[2], ack[2];
  // On failure the default Writer goes back, and its pid of -1 is caught by the caller's check.
  if (::pipe(go) != 0 || ::pipe(ack) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(go[1]);
    ::close(ack[0]);
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(3);
    CVARNJournal journal(name.c_str(), 1, false);
    char c;
    // Each byte received allows one entry, so the parent decides when the writers compete. The
    // loop also ends when the pipe is closed.
    for (int i = 0; ::read(go[0], &c, 1) == 1; ++i) {
      journal.WriteVARNLog(1, "%s", LongEntry(id, i, c == 'b').c_str());
      // Sent only after the write call has returned, so the byte proves that the entry is
      // complete.
      if (::write(ack[1], "a", 1) != 1) ::_exit(4);
    }
    ::_exit(0);
  }
  ::close(go[0]);
  ::close(ack[1]);
  Writer w;
  w.pid = pid;
  w.id = id;
  w.go = go[1];
  w.ack = ack[0];
  return w;
}

// Ends the child, collects it so that no zombie remains, and closes the parent's pipe ends.
void StopWriter(Writer& w) {
  ::kill(w.pid, SIGKILL);
  ::waitpid(w.pid, nullptr, 0);
  ::close(w.go);
  ::close(w.ack);
}

}  // namespace

// Three writers hold one journal open; again and again all three write an entry of
// several pages and one of them is killed at a random moment of its entry, then replaced.
// The fragment a killed append leaves is removed by the next append: every line ended is
// a whole entry (only the file's unended tail may be the last victim's fragment), and
// every entry that a writer finished is there whole.
TEST_F(Journal, WritersKilledAgainAndAgainNeverGlueAnEntryToAFragment) {
  constexpr int kWriters = 3, kKills = 2000;
  const std::string name = P("torn");
  std::vector<Writer> writers;
  int ids = 0;
  for (int w = 0; w < kWriters; ++w) writers.push_back(StartWriter(name, ids++));
  for (const Writer& w : writers) ASSERT_GT(w.pid, 0);
  // Entries that were acknowledged, as pairs of writer id and entry number; each of them must be
  // in the file at the end.
  std::set<std::pair<int, int>> finished;
  // The fixed seed repeats the same series of random factors in each run, although the exact
  // timing still varies.
  std::mt19937 random(35);
  double delay = 500;  // microseconds from the go to the kill
  for (int kill = 0; kill < kKills; ++kill) {
    Writer& victim = writers[static_cast<size_t>(kill % kWriters)];
    // The three writers are released together, so the victim's long append runs against two
    // shorter ones.
    for (Writer& w : writers) ASSERT_EQ(::write(w.go, &w == &victim ? "b" : "g", 1), 1);
    // Somewhere around the end of the victim's entry: the delay follows what the last
    // kills found (an entry already finished: shorter; none: longer).
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(static_cast<long>(delay * (0.5 + (random() % 1000) / 1000.0)));
    // Busy waiting, because a sleep would overshoot waits this short. With a delay of 500 the kill
    // comes after 250 to about 750 microseconds.
    while (std::chrono::steady_clock::now() < until) {
    }
    ::kill(victim.pid, SIGKILL);
    for (Writer& w : writers) {
      if (&w == &victim) continue;
      char c;
      // Waits until both survivors are done, so the next round starts with idle writers and only
      // acknowledged entries are recorded.
      ASSERT_EQ(::read(w.ack, &c, 1), 1);
      finished.insert({w.id, w.next++});
    }
    ::waitpid(victim.pid, nullptr, 0);
    char done;
    // The victim is dead, so the read gives its byte if the entry was finished and 0 otherwise. A
    // delay of 500 then becomes 425 or 575, kept between 20 and 20000.
    delay = ::read(victim.ack, &done, 1) == 1 ? std::max(20.0, delay * 0.85) : std::min(20000.0, delay * 1.15);
    // The victim is already dead and collected; what is left to do here is to close its two pipe
    // ends.
    StopWriter(victim);
    // The replacement counts its entries from 0 again, so it needs a new id to keep the pairs
    // unique.
    victim = StartWriter(name, ids++);
    ASSERT_GT(victim.pid, 0);
  }
  for (Writer& w : writers) StopWriter(w);  // idle, waiting for their next turn

  const std::string text = Read("torn20070315.log");
  const std::string stamp = "15 Mar 07 14:05:09 - ";
  int whole = 0, cut = 0;
  std::set<std::pair<int, int>> found;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    const bool ended = end != std::string::npos;
    if (!ended) end = text.size();  // the file may end in the last victim's fragment
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    // Stops the test at once, since after a glued line the remaining results would mean little.
    ASSERT_EQ(line.find(stamp, 1), std::string::npos) << "an entry glued to a fragment: " << line.substr(0, 80);
    int w = -1, i = -1;
    char kind = 0;
    const bool numbered = line.size() > stamp.size() &&
                          std::sscanf(line.c_str() + stamp.size(), "W%d %c%d ", &w, &kind, &i) == 3 && w >= 0 &&
                          i >= 0 && (kind == 'B' || kind == 'E');
    // The text the line should have in full, or just the stamp when the numbers cannot be read.
    const std::string full = numbered ? stamp + LongEntry(w, i, kind == 'B') : stamp;
    if (line == full) {
      ++whole;
      EXPECT_TRUE(found.insert({w, i}).second) << "twice: W" << w << " E" << i;
    } else {
      ++cut;
      EXPECT_FALSE(ended) << "a cut entry inside the file: " << line.substr(0, 80);
      // A fragment must be the beginning of its entry. This holds even when the cut falls inside
      // the number, as "B1" from "B12" also begins entry 1.
      if (numbered) ASSERT_EQ(full.compare(0, line.size(), line), 0) << "a line that is no entry: " << line.substr(0, 80);
      else  // cut before its numbers were whole
        ASSERT_TRUE(line.size() < stamp.size() + 24 && stamp.compare(0, std::min(line.size(), stamp.size()),
                                                                      line, 0, std::min(line.size(), stamp.size())) == 0)
            << "a line that is no entry: " << line.substr(0, 80);
      EXPECT_LT(line.size(), full.size());
    }
  }
  // Removing a fragment must not take away an entry that was finished before it; a finished entry
  // missing from the file shows up here.
  for (const auto& [w, i] : finished) EXPECT_EQ(found.count({w, i}), 1u) << "lost: W" << w << " E" << i;
  EXPECT_LE(cut, 1);
  std::printf("%d whole entries, %d cut by a kill\n", whole, cut);
}

TEST_F(Journal, AJournalThatCannotOpenItsFileSaysSoOnceAndKeepsTrying) {
  // A plain file in the place of a folder makes the second path impossible to open, whereas the
  // first is merely missing.
  Touch("plainfile");
  for (const std::string& folder : {P("not-yet"), P("plainfile/sub")}) {
    SCOPED_TRACE(folder);
    CVARNJournal journal((folder + "/job").c_str(), 1, false);
    kxtest::CaptureDiagnostics();
    journal.WriteVARNLog(1, "first");
    // A second entry that fails in the same way; the exact comparison below allows one message for
    // both.
    journal.WriteError(1, "second");
    const std::string reported = kxtest::GetCapturedDiagnostics();
    EXPECT_EQ(reported, "journal: cannot open " + folder + "/job20070315.log (error " +
                            std::to_string(journal.GetOpenError()) + "); its entries are lost until it opens\n");
    EXPECT_EQ(journal.o_bIsOpen(), 0);
    EXPECT_NE(journal.GetOpenError(), 0u);
  }
  // Once the folder exists, the next entry opens the file.
  CVARNJournal journal((P("not-yet") + "/job").c_str(), 1, false);
  kxtest::CaptureDiagnostics();
  journal.WriteVARNLog(1, "lost");
  fs::create_directories(P("not-yet"));
  journal.WriteVARNLog(1, "kept");
  kxtest::GetCapturedDiagnostics();
  EXPECT_EQ(journal.o_bIsOpen(), 1);
  EXPECT_EQ(journal.GetOpenError(), 0u);
  // The entry written before the folder existed is not kept for later, so the file holds only the
  // second one.
  EXPECT_EQ(Read("not-yet/job20070315.log"), "15 Mar 07 14:05:09 - kept\r\n");

  // The process-wide journal likewise.
  kxtest::CaptureDiagnostics();
  logging::o_vSetNomJournal(P("later/proc").c_str());
  logging::o_vEcritureEvenementJournal("lost");
  const std::string reported = kxtest::GetCapturedDiagnostics();
  EXPECT_NE(reported.find("journal: cannot open " + P("later/proc") + "15032007.log"), std::string::npos) << reported;
  EXPECT_NE(logging::GetOpenError(), 0u);
  fs::create_directories(P("later"));
  logging::o_vEcritureEvenementJournal("kept");
  // A successful open sets the error back to 0, so the value describes the latest attempt and not
  // an earlier failure.
  EXPECT_EQ(logging::GetOpenError(), 0u);
  EXPECT_EQ(Read("later/proc15032007.log"), "15 Mar 07 14:05:09 - kept\r\n");
}
