#include <corekit/CPing.h>

#include <win32/icmp.h>
#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <string>

using VARN_Utils::CPing;

namespace {

bool IcmpAllowed() {
  HANDLE icmp = IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE) return false;
  IcmpCloseHandle(icmp);
  return true;
}

}  // namespace

TEST(Ping, TheLoopbackAddressAnswers) {
  if (!IcmpAllowed()) GTEST_SKIP() << "this user may open no ICMP socket";
  int boxes = 0;
  auto previous = KxSetMessageBoxHandler([&](HWND, LPCSTR, LPCSTR, UINT) {
    ++boxes;
    return IDOK;
  });
  CPing ping;
  char loopback[] = "127.0.0.1";
  EXPECT_EQ(ping.Ping(loopback), 1);
  char local[] = "localhost";  // a name found by the resolver (the hosts file)
  EXPECT_EQ(ping.Ping(local), 1);

  CPing assigned;
  assigned = ping;
  EXPECT_EQ(assigned.Ping(loopback), 1);
  KxSetMessageBoxHandler(previous);
  EXPECT_EQ(boxes, 0);  // the constructor found everything it needs
}

TEST(Ping, UnknownHostsAndEmptyTextsGiveNothing) {
  CPing ping;
  // A label longer than 63 characters is no host name: the resolver refuses it at once.
  std::string unknown = std::string(70, 'x') + ".invalid";
  EXPECT_EQ(ping.Ping(unknown.data()), 0);
  char empty[] = "";
  EXPECT_EQ(ping.Ping(empty), 0);
  EXPECT_EQ(ping.Ping(nullptr), 0);
}
