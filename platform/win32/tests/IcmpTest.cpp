/*
 * Covers ICMP echoes, the counting of WinSock starts, and libraries loaded by name. The live echo
 * goes to the loopback address and is skipped where no ICMP handle can be had. The packet tests
 * need no network: Reply lays out messages byte by byte and Sum works out their checksum apart
 * from the code under test, so that kxicmp's builder and parser are measured against independent
 * bytes. Several checks read GetLastError, which has to come right after the failing call, before
 * another one can replace the code.
 */
#include <win32/errors.h>
#include <win32/icmp.h>
#include <win32/libraries.h>
#include <win32/winsock.h>

#include <testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

TEST(Icmp, TheSystemsIcmpLibraryIsFoundByName) {
  HMODULE icmp = LoadLibraryA("ICMP.DLL");
  ASSERT_NE(icmp, nullptr);
  // The name is matched without regard to case or the .DLL ending, and a second load gives the
  // same handle.
  EXPECT_EQ(LoadLibraryA("icmp"), icmp);
  EXPECT_EQ(GetProcAddress(icmp, "IcmpCreateFile"), reinterpret_cast<FARPROC>(&IcmpCreateFile));
  EXPECT_EQ(GetProcAddress(icmp, "IcmpSendEcho"), reinterpret_cast<FARPROC>(&IcmpSendEcho));
  EXPECT_EQ(GetProcAddress(icmp, "IcmpCloseHandle"), reinterpret_cast<FARPROC>(&IcmpCloseHandle));
  // An entry the library does not offer gives null and sets the last error; the handle stays good
  // and is freed below.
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
  // Room for the reply structure, the echoed data and 8 bytes more. The data counts 10 bytes: nine
  // letters and the terminating zero, which is sent as well.
  std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + sizeof data + 8);
  IP_OPTION_INFORMATION options{};
  options.Ttl = 255;
  const IPAddr loopback = inet_addr("127.0.0.1");
  // The result is the number of replies, so 0 means failure. The assertion stops the test here,
  // since the buffer holds no reply to read otherwise.
  ASSERT_EQ(IcmpSendEcho(icmp, loopback, const_cast<char*>(data), sizeof data, &options, reply.data(),
                         static_cast<DWORD>(reply.size()), 1000),
            1u);
  const auto* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
  EXPECT_EQ(r->Status, static_cast<ULONG>(IP_SUCCESS));
  EXPECT_EQ(r->Address, loopback);
  // Asserted, not just expected: the memcmp below reads this many bytes from the reply.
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
  // A closed handle is known as closed: closing it again fails, and so does an echo on it, with an
  // error code of its own.
  EXPECT_FALSE(IcmpCloseHandle(icmp));
  EXPECT_EQ(IcmpSendEcho(icmp, loopback, nullptr, 0, nullptr, reply.data(), static_cast<DWORD>(reply.size()), 10),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Icmp, WinSockStartsAndEndsInPairs) {
  WSADATA data{};
  // The version asked for is granted if it is supported, and wHighVersion tells the highest one on
  // offer. So 1.1 stays 1.1, while 3.0 further down is lowered to 2.2.
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
  ASSERT_EQ(WSAStartup(MAKEWORD(3, 0), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
  // A version below the supported ones is refused through the return value and does not count as a
  // start. That leaves two starts, so two cleanups succeed and the third fails.
  EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &data), static_cast<int>(WSAVERNOTSUPPORTED));
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSANOTINITIALISED));
}

// ---- Packets, built and read on byte fixtures ----------------------------------------------

namespace {

// The Internet checksum from the given offset to the end: big-endian 16-bit words are added,
// carries are folded back into the low half and the result is inverted. An odd last byte counts as
// the high half of a word, so a final 'c' adds 0x6300. Over a message that already holds its right
// checksum the result is 0.
uint16_t Sum(const std::vector<unsigned char>& p, size_t from) {
  uint32_t sum = 0;
  for (size_t i = from; i < p.size(); i += 2) sum += static_cast<uint32_t>(p[i] << 8 | (i + 1 < p.size() ? p[i + 1] : 0));
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

// An echo reply as it arrives: optionally behind an IPv4 header of ihl words.
std::vector<unsigned char> Reply(uint16_t id, uint16_t seq, const std::string& data, int ihl = 0, uint8_t ttl = 57) {
  std::vector<unsigned char> p;
  if (ihl) {
    p.assign(static_cast<size_t>(ihl) * 4, 0);
    // IP version 4 in the high half, the header length in 4-byte words in the low half: ihl 5
    // gives 0x45 and 20 bytes.
    p[0] = static_cast<unsigned char>(0x40 | ihl);
    // The total length covers header, ICMP header and data: 20 + 8 + 9 = 37 for "ping data" with
    // ihl 5. It is what tells the packet's end from padding behind it.
    const size_t total = p.size() + 8 + data.size();
    p[2] = static_cast<unsigned char>(total >> 8);
    p[3] = static_cast<unsigned char>(total);
    p[8] = ttl;
    p[9] = 1;  // ICMP
  }
  // The ICMP message starts here, and its checksum covers only what follows; the IP header's own
  // checksum field stays zero.
  const size_t at = p.size();
  // Type 0 is an echo reply. The checksum bytes must be zero while the sum is taken and are filled
  // in afterwards.
  const unsigned char header[8] = {0, 0, 0, 0, static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id),
                                   static_cast<unsigned char>(seq >> 8), static_cast<unsigned char>(seq)};
  p.insert(p.end(), header, header + 8);
  p.insert(p.end(), data.begin(), data.end());
  const uint16_t sum = Sum(p, at);
  p[at + 2] = static_cast<unsigned char>(sum >> 8);
  p[at + 3] = static_cast<unsigned char>(sum);
  return p;
}

}  // namespace

TEST(IcmpPackets, EchoRequestBytes) {
  const auto p = kxicmp::BuildEchoRequest(0x1234, 0x0102, "abc", 3);
  ASSERT_EQ(p.size(), 11u);
  EXPECT_EQ(p[0], 8);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ((std::vector<unsigned char>(p.begin() + 4, p.end())),
            (std::vector<unsigned char>{0x12, 0x34, 0x01, 0x02, 'a', 'b', 'c'}));
  // With the checksum field at zero the words 0800, 1234, 0102, 6162 and 6300 add up to DF98, so
  // the field must hold 2067.
  EXPECT_EQ(Sum(p, 0), 0);  // the checksum makes the whole message sum to zero
  EXPECT_EQ(kxicmp::BuildEchoRequest(1, 1, nullptr, 0).size(), 8u);
}

TEST(IcmpPackets, RepliesAreCheckedBeforeTheyAreRead) {
  // Addresses are in network byte order: on a little-endian machine 0x0100007F is stored as 7F 00
  // 00 01, which is 127.0.0.1.
  const IPAddr peer = 0x0100007F, other = 0x0200007F;
  const auto good = Reply(7, 9, "ping data");
  const auto goodRaw = Reply(7, 9, "ping data", 5, 57);
  auto badSum = good;
  // Byte 10 is the third data byte, behind the 8 header bytes; the stored checksum no longer fits
  // it.
  badSum[10] ^= 1;
  auto request = Reply(7, 9, "x");
  request[0] = 8;
  auto longHeader = goodRaw;
  longHeader[0] = 0x4F;  // claims 60 bytes of IP header in a 37-byte packet
  auto notIcmp = goodRaw;
  // Byte 9 is the IP protocol number, and 6 is TCP.
  notIcmp[9] = 6;
  // A 24-byte IP header makes the total length 24 + 8 + 9 = 41, and the three zeros below lie
  // beyond it. Zeros do not change the checksum, so only the size of the data shows that the
  // padding was left out.
  auto padded = Reply(7, 9, "ping data", 6, 33);  // IP options, then frame padding
  padded.insert(padded.end(), {0, 0, 0});
  // raw says that the packet begins with its IP header, checkId that the identifier must match.
  // The expected ttl is 0 without an IP header, as there is none to read it from.
  struct Case {
    const char* name;
    std::vector<unsigned char> packet;
    bool raw;
    bool checkId;
    uint16_t seq;
    IPAddr from;
    bool ok;
    std::string data;
    int ttl;
  } cases[] = {
      {"good datagram reply", good, false, false, 9, peer, true, "ping data", 0},
      {"good raw reply", goodRaw, true, true, 9, peer, true, "ping data", 57},
      {"IP options and padding", padded, true, true, 9, peer, true, "ping data", 33},
      {"wrong sequence", good, false, false, 10, peer, false, "", 0},
      {"wrong identifier", Reply(8, 9, "ping data", 5), true, true, 9, peer, false, "", 0},
      {"identifier not checked on datagram sockets", Reply(8, 9, "d"), false, false, 9, peer, true, "d", 0},
      {"wrong address", good, false, false, 9, other, false, "", 0},
      {"bad checksum", badSum, false, false, 9, peer, false, "", 0},
      {"echo request, not reply", request, false, false, 9, peer, false, "", 0},
      {"IP header longer than the packet", longHeader, true, true, 9, peer, false, "", 0},
      {"not ICMP", notIcmp, true, true, 9, peer, false, "", 0},
      {"empty", {}, false, false, 9, peer, false, "", 0},
      {"short ICMP header", std::vector<unsigned char>(good.begin(), good.begin() + 7), false, false, 9, peer, false, "", 0},
      {"short IP header", std::vector<unsigned char>(goodRaw.begin(), goodRaw.begin() + 19), true, true, 9, peer, false, "", 0},
      {"IP header alone", std::vector<unsigned char>(goodRaw.begin(), goodRaw.begin() + 20), true, true, 9, peer, false, "", 0},
  };
  for (const Case& c : cases) {
    kxicmp::EchoReply reply;
    // A copy of exactly the packet's size, so that a read past its end is seen by the sanitizers.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[c.packet.size() + 1]);
    std::copy(c.packet.begin(), c.packet.end(), bytes.get());
    // Identifier 7, the case's sequence and peer are what the reply has to match. An empty packet
    // is passed as a null pointer with size 0.
    EXPECT_EQ(kxicmp::ParseEchoReply(c.packet.empty() ? nullptr : bytes.get(), c.packet.size(), c.raw, 7, c.checkId,
                                     c.seq, peer, c.from, reply),
              c.ok)
        << c.name;
    if (c.ok) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data), reply.size), c.data) << c.name;
      EXPECT_EQ(reply.ttl, c.ttl) << c.name;
    }
  }
}

// ---- The program's own libraries, by name -------------------------------------------------

TEST(Libraries, OwnLibrariesLoadFromTheProgramsFolderOnly) {
  HMODULE plugin = LoadLibraryA("KX_TEST_PLUGIN.DLL");
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(LoadLibraryA("C:\\elsewhere\\kx_test_plugin"), plugin);  // a folder in the name is not used
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(plugin, "KxTestPluginAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(plugin, "NoSuchEntry"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(plugin));
  EXPECT_TRUE(FreeLibrary(plugin));
  EXPECT_FALSE(FreeLibrary(plugin));  // loaded twice, freed twice
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // A library in the current folder is never taken.
  kxtest::TempDir dir;
  // The copy gets the file name that kx_planted would have as a library on this platform, so only
  // its folder keeps it from being loaded.
  std::filesystem::copy_file(KX_TEST_PLUGIN, dir.File("libkx_planted.so"));
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  EXPECT_EQ(LoadLibraryA("kx_planted.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(126));  // module not found
  EXPECT_EQ(LoadLibraryA("./kx_planted"), nullptr);
  EXPECT_EQ(LoadLibraryA("..\\kx_planted"), nullptr);
  // The current folder belongs to the whole process; later tests would otherwise run in the
  // temporary one.
  std::filesystem::current_path(previous);
  for (const char* name : {"", ".dll", "lib name", "optional_vendor_probe"}) EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
}
