// The system's UID generator: form, refusals, what the number carries, uniqueness across
// threads and processes, and speed under a host name that does not resolve.
#include <win32/uids.h>

#include <testsupport/Process.h>

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using u128 = unsigned __int128;

u128 Number(const std::string& digits) {
  u128 v = 0;
  for (char c : digits) v = v * 10 + static_cast<unsigned>(c - '0');
  return v;
}

// Generates count UIDs on each of threads threads; false on any failure or repeat.
bool ManyFromThreads(const std::string& prefix, int threads, int count, std::set<std::string>& all) {
  std::vector<std::vector<std::string>> made(static_cast<size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < count; ++i) {
        std::string uid;
        if (KxNewDicomUid(prefix, uid)) made[static_cast<size_t>(t)].push_back(uid);
      }
    });
  for (std::thread& w : workers) w.join();
  bool ok = true;
  for (const auto& list : made) {
    ok = ok && list.size() == static_cast<size_t>(count);
    for (const std::string& uid : list) ok = ok && KxIsValidUid(uid) && all.insert(uid).second;
  }
  return ok;
}

}  // namespace

TEST(Uids, ValidityOfTexts) {
  for (const char* good : {"1", "0", "1.2.840.10008.1.2", "0.1.0", "2.25.1"})
    EXPECT_TRUE(KxIsValidUid(good)) << good;
  for (const char* bad : {"", ".1", "1.", "1..2", "1.02", "01", "1.a", "1 .2", "-1"}) EXPECT_FALSE(KxIsValidUid(bad)) << bad;
  EXPECT_TRUE(KxIsValidUid(std::string(64, '1')));
  EXPECT_FALSE(KxIsValidUid(std::string(65, '1')));
}

TEST(Uids, EveryPrefixLengthThatLeavesRoomGivesAValidUidWithinSixtyFourCharacters) {
  for (size_t length = 1; length + KX_UID_MIN_UNIQUE_ROOM <= 64; ++length) {
    std::string prefix = "1";
    while (prefix.size() < length) prefix += prefix.size() + 2 <= length ? ".9" : "7";
    ASSERT_EQ(prefix.size(), length);
    std::string a, b;
    ASSERT_TRUE(KxNewDicomUid(prefix, a)) << prefix;
    ASSERT_TRUE(KxNewDicomUid(prefix, b)) << prefix;
    EXPECT_NE(a, b);
    for (const std::string& uid : {a, b}) {
      EXPECT_TRUE(KxIsValidUid(uid)) << uid;
      EXPECT_LE(uid.size(), 64u);
      EXPECT_EQ(uid.rfind(prefix + ".", 0), 0u) << uid;
    }
  }
}

TEST(Uids, PrefixesThatAreNoUidOrLeaveNoRoomAreRefused) {
  const std::string root44 = "2.25.302782370373255600468214861168971374165";
  for (const std::string& prefix : {std::string(), std::string("1..2"), std::string("1.02"), std::string("1.2."),
                                    std::string("abc"), std::string(58, '1'), std::string(64, '1')}) {
    std::string uid = "stale";
    EXPECT_FALSE(KxNewDicomUid(prefix, uid)) << prefix;
    EXPECT_FALSE(KxNewRandomDicomUid(prefix, uid)) << prefix;
    EXPECT_EQ(uid, "stale");
  }
  // No room for the packed number: refused, where random digits still fit.
  for (const std::string& prefix : {std::string(38, '1'), root44 + ".1.4"}) {
    std::string uid = "stale";
    EXPECT_FALSE(KxNewDicomUid(prefix, uid)) << prefix;
    EXPECT_EQ(uid, "stale");
    EXPECT_TRUE(KxNewRandomDicomUid(prefix, uid)) << prefix;
  }
}

// Random digits fill the room under a prefix too long for the packed number.
TEST(Uids, RandomDigitsFillTheRoomUnderALongPrefix) {
  for (const std::string& prefix : {std::string("1.2.840.113619.2.55.3.604688.123.4567.8910"),  // 42
                                    std::string(50, '1')}) {  // 13 random digits
    std::set<std::string> all;
    for (int i = 0; i < 2000; ++i) {
      std::string uid;
      ASSERT_TRUE(KxNewRandomDicomUid(prefix, uid)) << prefix;
      EXPECT_EQ(uid.size(), 64u) << uid;
      EXPECT_TRUE(KxIsValidUid(uid)) << uid;
      EXPECT_EQ(uid.rfind(prefix + ".", 0), 0u);
      all.insert(uid);
    }
    EXPECT_EQ(all.size(), 2000u);
  }
}

TEST(Uids, TheNumberCarriesNodeProcessSecondAndCounter) {
  const std::string prefix = "1.2.276.0.7230010.3.1.4";
  std::string a, b;
  ASSERT_TRUE(KxNewDicomUid(prefix, a));
  ASSERT_TRUE(KxNewDicomUid(prefix, b));
  const u128 x = Number(a.substr(prefix.size() + 1)), y = Number(b.substr(prefix.size() + 1));
  EXPECT_EQ(static_cast<uint64_t>(y & 0xFFFFFFFFu), static_cast<uint64_t>(x & 0xFFFFFFFFu) + 1);  // the counter
  EXPECT_EQ(static_cast<uint64_t>((x >> 32) & 0x3FFFFF), static_cast<uint64_t>(getpid()));
  EXPECT_EQ(x >> 54, y >> 54);  // the same second of start and node
  EXPECT_EQ(static_cast<uint64_t>(x >> 84), static_cast<uint64_t>(KxUidNode() & 0xFFFFFFFFu));
  const uint64_t second = static_cast<uint64_t>((x >> 54) & 0x3FFFFFFF);
  // The same clock as the generator's: time() reads a coarse clock that can lag a few
  // milliseconds behind and still name the previous second.
  const uint64_t now = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() -
      1704067200);
  EXPECT_LE(second, now);
  EXPECT_GE(second + 24 * 3600, now);  // began within this run of the tests
}

TEST(Uids, UniqueAcrossThreadsAndProcesses) {
  std::set<std::string> all;
  EXPECT_TRUE(ManyFromThreads("1.2.3", 8, 5000, all));
  EXPECT_EQ(all.size(), 40000u);
  // A child forked after this process made UIDs, and its own child, go on uniquely.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    std::string text;
    for (int i = 0; i < 5000; ++i) {
      std::string uid;
      if (!KxNewDicomUid("1.2.3", uid)) _exit(2);
      text += uid + "\n";
    }
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(out[1], text.data() + done, text.size() - done);
      if (n <= 0) _exit(3);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(out[1]);
  std::set<std::string> mine;
  EXPECT_TRUE(ManyFromThreads("1.2.3", 2, 5000, mine));  // at the same time
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  size_t lines = 0;
  for (size_t pos = 0, nl; (nl = text.find('\n', pos)) != std::string::npos; pos = nl + 1, ++lines)
    EXPECT_TRUE(all.insert(text.substr(pos, nl - pos)).second);
  EXPECT_EQ(lines, 5000u);
  for (const std::string& uid : mine) EXPECT_TRUE(all.insert(uid).second) << uid;
  EXPECT_EQ(all.size(), 55000u);
}

// An offline machine whose name no resolver knows: 200,000 UIDs on eight threads, far
// within the limit (a generator that looks the name up takes about 100 ms a UID there).
TEST(Uids, FullSpeedAndUniqueUnderAHostNameThatDoesNotResolve) {
  const int result = kxtest::RunUnderHostName("kx-offline-workstation-q7z", [] {
    char name[256] = {0};
    if (gethostname(name, sizeof name - 1) != 0 || std::string(name) != "kx-offline-workstation-q7z") return 10;
    std::set<std::string> all;
    if (!ManyFromThreads("1.2.276.0.7230010.3.1.4", 8, 25000, all)) return 11;
    return all.size() == 200000u ? 0 : 12;
  }, 120);
  ASSERT_NE(result, -2) << "no host-name namespace can be made here";
  EXPECT_EQ(result, 0);
}
