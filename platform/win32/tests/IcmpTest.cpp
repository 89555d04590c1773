#include <win32/errors.h>
#include <win32/icmp.h>
#include <win32/libraries.h>
#include <win32/winsock.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(Icmp, TheSystemsIcmpLibraryIsFoundByName) {
  HMODULE icmp = LoadLibraryA("ICMP.DLL");
  ASSERT_NE(icmp, nullptr);
  EXPECT_EQ(LoadLibraryA("icmp"), icmp);
  EXPECT_EQ(GetProcAddress(icmp, "IcmpCreateFile"), reinterpret_cast<FARPROC>(&IcmpCreateFile));
  EXPECT_EQ(GetProcAddress(icmp, "IcmpSendEcho"), reinterpret_cast<FARPROC>(&IcmpSendEcho));
  EXPECT_EQ(GetProcAddress(icmp, "IcmpCloseHandle"), reinterpret_cast<FARPROC>(&IcmpCloseHandle));
  EXPECT_EQ(GetProcAddress(icmp, "IcmpParseReplies"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(icmp));
  EXPECT_EQ(LoadLibraryA("nvapi.dll"), nullptr);  // libraries the platform does not provide
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST(Icmp, EchoOfTheLoopbackAddressAnswers) {
  HANDLE icmp = IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE) GTEST_SKIP() << "this user may open no ICMP socket";
  const char data[] = "ping data";
  std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + sizeof data + 8);
  IP_OPTION_INFORMATION options{};
  options.Ttl = 255;
  const IPAddr loopback = inet_addr("127.0.0.1");
  ASSERT_EQ(IcmpSendEcho(icmp, loopback, const_cast<char*>(data), sizeof data, &options, reply.data(),
                         static_cast<DWORD>(reply.size()), 1000),
            1u);
  const auto* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
  EXPECT_EQ(r->Status, static_cast<ULONG>(IP_SUCCESS));
  EXPECT_EQ(r->Address, loopback);
  ASSERT_EQ(r->DataSize, sizeof data);
  EXPECT_EQ(std::memcmp(r->Data, data, sizeof data), 0);
  EXPECT_LT(r->RoundTripTime, 1000u);

  // Several echoes on one handle, without data.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(IcmpSendEcho(icmp, loopback, nullptr, 0, nullptr, reply.data(), sizeof(ICMP_ECHO_REPLY) + 8, 1000), 1u);

  // A reply buffer without room for the reply is refused.
  EXPECT_EQ(IcmpSendEcho(icmp, loopback, nullptr, 0, nullptr, reply.data(), sizeof(ICMP_ECHO_REPLY) - 1, 1000), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(IP_BUF_TOO_SMALL));
  EXPECT_TRUE(IcmpCloseHandle(icmp));
  EXPECT_FALSE(IcmpCloseHandle(icmp));
  EXPECT_EQ(IcmpSendEcho(icmp, loopback, nullptr, 0, nullptr, reply.data(), static_cast<DWORD>(reply.size()), 10),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Icmp, WinSockStartsAndEndsInPairs) {
  WSADATA data{};
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
  ASSERT_EQ(WSAStartup(MAKEWORD(3, 0), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
  EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &data), static_cast<int>(WSAVERNOTSUPPORTED));
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSANOTINITIALISED));
}
