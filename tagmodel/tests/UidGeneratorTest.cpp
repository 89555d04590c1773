// UID generation: prefixes, length, errors, uniqueness across threads and processes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <tagmodel/DE_UidGenerator.h>
#include <testsupport/Process.h>

namespace {

// Checks generated UIDs for form, prefix and uniqueness, first in one thread, then across threads
// and across forked processes. Every UID that is checked for form goes through one validator that
// applies the DICOM rules: at most 64 characters, only digits and dots, no empty component and no
// leading zero. The concurrent tests collect UIDs as text, put them in a set and compare its size
// with the number made, so a single repeat shows. Child processes send their UIDs through pipes
// and report failure by exit status, because a failed expectation in a child would not reach the
// parent's test result.
bool ValidUid(const std::string& uid) {
  if (uid.empty() || uid.size() > 64 || uid.front() == '.' || uid.back() == '.') return false;
  // A component that is just 0 passes, so 1.0.2 is valid while 1.02 is not.
  for (size_t i = 0; i < uid.size(); ++i) {
    const char c = uid[i];
    if (c == '.') {
      // The next index exists, since a dot in last place was refused above.
      if (uid[i + 1] == '.') return false;
    } else if (c < '0' || c > '9') {
      return false;
    } else if (c == '0' && (i == 0 || uid[i - 1] == '.') && i + 1 < uid.size() && uid[i + 1] != '.') {
      return false;  // no leading zero in a component
    }
  }
  return true;
}

std::string Generate(DE_UidGenerator& generator, const char* kind) {
  // Room for 64 characters and the terminator. The zero fill makes a failed call return an empty
  // string, which the validator refuses.
  char uid[65] = {0};
  EXPECT_EQ(generator.generate(kind, uid), DE_OK) << kind;
  return uid;
}

}  // namespace

TEST(UidGenerator, KindsGiveTheirBranchBelowTheRoot) {
  struct Case {
    const char* kind;
    const char* branch;
  } cases[] = {{"StudyInstanceUid", ".1.2."}, {"SeriesInstanceUid", ".1.3."}, {"SopInstanceUid", ".1.4."}};
  for (const char* root : {"1.2.826.0.1.3680043.2.1143", "2.25.1234"}) {
    DE_UidGenerator generator(root);
    for (const Case& c : cases) {
      const std::string a = Generate(generator, c.kind);
      const std::string b = Generate(generator, c.kind);
      EXPECT_NE(a, b);
      for (const std::string& uid : {a, b}) {
        // rfind with position 0 tests only the start of the string, so 0 means that the UID begins
        // with the root and the branch.
        EXPECT_EQ(uid.rfind(std::string(root) + c.branch, 0), 0u) << uid;
        EXPECT_TRUE(ValidUid(uid)) << uid;
      }
    }
  }
  DE_UidGenerator byDefault, byNull(nullptr);
  EXPECT_EQ(byDefault.siteRoot(), DE_DEFAULT_SITE_UID_ROOT);
  // A null root means the same as no root at all.
  EXPECT_EQ(byNull.siteRoot(), byDefault.siteRoot());
  EXPECT_EQ(Generate(byNull, "SopInstanceUid").rfind(DE_DEFAULT_SITE_UID_ROOT ".1.4.", 0), 0u);
  DE_UidGenerator copy(DE_UidGenerator("1.2.3"));
  EXPECT_EQ(copy.siteRoot(), "1.2.3");
}

TEST(UidGenerator, ErrorsLeaveTheBufferAlone) {
  DE_UidGenerator generator;
  char uid[65];
  // The known content lets each error case show that the buffer was not written to.
  std::strcpy(uid, "stale");
  EXPECT_EQ(generator.generate(nullptr, uid), DE_ERR_MISSING_ARGUMENT);
  EXPECT_STREQ(uid, "stale");
  // An unknown kind, also one that differs only in case, is an error, not a success
  // with the stale buffer.
  for (const char* kind : {"studyinstanceuid", "SOPInstanceUID", "", "FrameOfReferenceUid"}) {
    EXPECT_EQ(generator.generate(kind, uid), DE_ERR_NOT_FOUND) << kind;
    EXPECT_STREQ(uid, "stale");
  }
  EXPECT_EQ(generator.generate("SopInstanceUid", nullptr), DE_ERR_MISSING_ARGUMENT);
}

TEST(UidGenerator, RootTooLongForAUniqueUidIsRefused) {
  // DCMTK would cut such UIDs at 64 characters, so that they repeat.
  const std::string longRoot = "1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21.22.23.24";
  // This root is 62 characters long. With the branch ".1.4." it would reach 67, past the limit of
  // 64 before any unique part is added.
  DE_UidGenerator generator(longRoot.c_str());
  char uid[65];
  std::strcpy(uid, "stale");
  EXPECT_EQ(generator.generate("SopInstanceUid", uid), DE_ERR_REFUSED);
  EXPECT_STREQ(uid, "stale");
  // The string is destroyed at the end of this statement, so the generator must hold its own copy
  // of the root for the call below.
  DE_UidGenerator huge(std::string(200, '1').c_str());
  EXPECT_EQ(huge.generate("StudyInstanceUid", uid), DE_ERR_REFUSED);
  EXPECT_STREQ(uid, "stale");
}

TEST(UidGenerator, UniqueAcrossThreads) {
  constexpr int kThreads = 8, kEach = 500;
  // Sized before the threads start, and each thread appends only to its own element, so no lock is
  // needed. Every thread also has its own generator, so uniqueness cannot rest on state kept in
  // one instance.
  std::vector<std::vector<std::string>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&made, t] {
      DE_UidGenerator generator;
      for (int i = 0; i < kEach; ++i) {
        char uid[65] = {0};
        // Failures are not reported here; they show after the join as a list shorter than kEach.
        if (generator.generate("SopInstanceUid", uid) == DE_OK) made[t].push_back(uid);
      }
    });
  for (std::thread& t : threads) t.join();
  std::set<std::string> all;
  for (const auto& list : made) {
    EXPECT_EQ(list.size(), static_cast<size_t>(kEach));
    all.insert(list.begin(), list.end());
  }
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(UidGenerator, UniqueAcrossTwoProcessesGeneratingAtOnce) {
  constexpr int kEach = 2000;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  int results[2][2];
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(pipe(results[c]), 0);
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      // Both children wait on the same pipe, then generate at once.
      close(start[1]);
      char go;
      if (read(start[0], &go, 1) != 1) _exit(2);
      DE_UidGenerator generator;
      std::string out;
      for (int i = 0; i < kEach; ++i) {
        char uid[65] = {0};
        if (generator.generate("SeriesInstanceUid", uid) != DE_OK) _exit(3);
        out += uid;
        out += '\n';
      }
      size_t done = 0;
      // A write may take only part of the data, so the loop goes on from where it stopped.
      while (done < out.size()) {
        const ssize_t n = ::write(results[c][1], out.data() + done, out.size() - done);
        if (n <= 0) _exit(4);
        done += static_cast<size_t>(n);
      }
      // _exit leaves at once, so the child neither runs the remaining tests nor flushes output
      // buffers inherited from the parent.
      _exit(0);
    }
    // Closed before the next fork, so the second child does not inherit it. The read loop below
    // ends only when no process holds this write end any more.
    close(results[c][1]);
  }
  close(start[0]);
  // One byte for each child, as each reads exactly one.
  ASSERT_EQ(::write(start[1], "gg", 2), 2);
  close(start[1]);
  std::set<std::string> all;
  size_t total = 0;
  for (int c = 0; c < 2; ++c) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(results[c][0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(results[c][0]);
    int status = 0;
    // Waiting comes after the pipe is drained. 2000 UIDs can come to 2000 * 65 = 130000 bytes, and
    // a child blocked on a full pipe would not exit.
    waitpid(children[c], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    size_t pos = 0, nl;
    while ((nl = text.find('\n', pos)) != std::string::npos) {
      const std::string uid = text.substr(pos, nl - pos);
      EXPECT_TRUE(ValidUid(uid)) << uid;
      all.insert(uid);
      ++total;
      pos = nl + 1;
    }
  }
  EXPECT_EQ(total, static_cast<size_t>(2 * kEach));
  EXPECT_EQ(all.size(), total);
}

// An offline workstation whose host name no resolver knows: study, series and instance
// UIDs at full speed from eight threads and from a second process at once, all unique
// (a generator that looks the name up takes about 100 ms a UID there).
TEST(UidGenerator, UniqueAndFastUnderAHostNameThatDoesNotResolve) {
  const int result = kxtest::RunUnderHostName("kx-offline-workstation-q7z", [] {
    int out[2];
    if (pipe(out) != 0) return 10;
    // The fork comes before any thread is started, because a forked process keeps only the calling
    // thread. Both processes then run the same generating code and part ways at the child check
    // below.
    const pid_t other = fork();
    const bool child = other == 0;
    std::vector<std::vector<std::string>> made(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < made.size(); ++t)
      threads.emplace_back([&made, t] {
        DE_UidGenerator generator("1.2.826.0.1.3680043.2.1143");
        const char* kinds[] = {"StudyInstanceUid", "SeriesInstanceUid", "SopInstanceUid"};
        // Each thread makes 2000 UIDs of each kind. At 100 ms a UID its 6000 would take 600
        // seconds.
        for (int i = 0; i < 6000; ++i) {
          char uid[65] = {0};
          if (generator.generate(kinds[i % 3], uid) == DE_OK) made[t].push_back(uid);
        }
      });
    for (std::thread& t : threads) t.join();
    std::string text;
    for (const auto& list : made)
      for (const std::string& uid : list) text += uid + "\n";
    if (child) {
      for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(out[1], text.data() + done, text.size() - done);
        if (n <= 0) _exit(1);
        done += static_cast<size_t>(n);
      }
      _exit(0);
    }
    // Without this the parent's own write end would keep the read loop from reaching end of file.
    close(out[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    int status = 0;
    waitpid(other, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 11;
    std::set<std::string> all;
    size_t count = 0;
    // The text holds the parent's UIDs followed by the child's, so one set finds repeats within
    // and between the processes. A malformed or repeated UID gives 12.
    for (size_t pos = 0, nl; (nl = text.find('\n', pos)) != std::string::npos; pos = nl + 1, ++count)
      if (!ValidUid(text.substr(pos, nl - pos)) || !all.insert(text.substr(pos, nl - pos)).second) return 12;
    // Two processes of eight threads make 2 * 8 * 6000 = 96000 UIDs; a failed generate call leaves
    // the count short and gives 13.
    return count == 2 * 8 * 6000 ? 0 : 13;
  }, 120);
  ASSERT_NE(result, -2) << "no host-name namespace can be made here";
  EXPECT_EQ(result, 0);
}
