// The login check against a local HTTP server, and the link addresses.
#include <settings/ServerLogin.h>

#include <gtest/gtest.h>
#include <testsupport/HttpServer.h>
#include <testsupport/TempDir.h>

namespace {
std::string Address(const kxtest::HttpServer& server) { return "127.0.0.1:" + std::to_string(server.Port()); }
}  // namespace

TEST(ServerLogin, OnlyA2xxAnswerPassesTheCheck) {
  kxtest::TempDir dir("kx-login");
  struct Case {
    int status;
    bool ok;
    const char* message;
  };
  for (const Case c : {Case{200, true, ""}, Case{204, true, ""}, Case{401, false, "Authentification with the HTTP server error"},
                       Case{407, false, "Authentification with the proxy error"},
                       Case{404, false, "The server answered with the HTTP status 404"},
                       Case{500, false, "The server answered with the HTTP status 500"}}) {
    // A new server for every case, so Requests() holds just the request of that case.
    kxtest::HttpServer server({{"/kolt4/login.php", {c.status, "page"}}}, dir.Path());
    ASSERT_TRUE(server.Started());
    // Both outputs start with values the check would not leave behind, so an output it forgot to
    // set shows up.
    int code = -1;
    std::string text = "old";
    EXPECT_EQ(CheckServerLogin(Address(server), false, false, "", "", code, text), c.ok) << c.status;
    // The code is for transport errors: it becomes 0 as soon as a server answers, even with 500.
    // The HTTP status is reported in the text alone.
    EXPECT_EQ(code, 0) << c.status;
    // A prefix comparison: rfind with start 0 can match at index 0 only, so more detail may follow
    // the message.
    EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
    EXPECT_NE(server.Requests().find("/kolt4/login.php"), std::string::npos);
  }
  // A page the server does not have answers 404.
  kxtest::HttpServer empty({}, dir.Path());
  int code = -1;
  std::string text;
  EXPECT_FALSE(CheckServerLogin(Address(empty), false, false, "", "", code, text));
  EXPECT_NE(text.find("404"), std::string::npos);
}

TEST(ServerLogin, CredentialsNeverGoOverPlainHttpUnlessTheServerIsAnHttpServer) {
  kxtest::TempDir dir("kx-login");
  kxtest::HttpServer server({{"/kolt4/login.php", {200, "ok"}}}, dir.Path());
  ASSERT_TRUE(server.Started());
  int code = -1;
  std::string text;
  // The arguments after the address are HTTPS off and credentials on. This pair is refused before
  // a connection is made, hence code 0 with an explanation in the text.
  EXPECT_FALSE(CheckServerLogin(Address(server), false, true, "doctor", "secret", code, text));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(text, "The login and password of this server are sent over HTTPS only");
  EXPECT_EQ(server.Requests(), "");  // nothing was sent
  // The last argument permits credentials over plain HTTP. The same call now passes, and the old
  // refusal is cleared from the text.
  EXPECT_TRUE(CheckServerLogin(Address(server), false, true, "doctor", "secret", code, text, true));
  EXPECT_EQ(text, "");
}

TEST(ServerLogin, RedirectsAreFollowedAndCredentialsChecked) {
  kxtest::TempDir dir("kx-login");
  // The fourth field of a page is the "user:password" it demands. The quote in the password must
  // reach the server unchanged.
  kxtest::HttpServer target({{"/elsewhere", {404, "gone"}}, {"/kolt4/login.php", {200, "ok", "", "doctor:s3cr'et"}}},
                            dir.Path());
  ASSERT_TRUE(target.Started());
  const std::string base = "http://" + Address(target);
  {
    // A redirect to a page that answers 404 is a failure, not "Connection OK".
    kxtest::TempDir other("kx-login");
    kxtest::HttpServer server({{"/kolt4/login.php", {302, "", base + "/elsewhere"}}}, other.Path());
    int code = -1;
    std::string text;
    EXPECT_FALSE(CheckServerLogin(Address(server), false, false, "", "", code, text));
    EXPECT_EQ(text, "The server answered with the HTTP status 404");
    // The request arrived at the second server, so the 404 comes from the redirect's destination
    // and not from the first answer.
    EXPECT_NE(target.Requests().find("/elsewhere"), std::string::npos);
  }
  int code = -1;
  std::string text;
  // The login page wants credentials: none, wrong ones, then the right ones.
  EXPECT_FALSE(CheckServerLogin(Address(target), false, false, "", "", code, text));
  EXPECT_EQ(text.rfind("Authentification with the HTTP server error", 0), 0u);
  // The trailing true is needed here: without it the call would stop at the HTTPS-only refusal and
  // the wrong password would not be tried.
  EXPECT_FALSE(CheckServerLogin(Address(target), false, true, "doctor", "wrong", code, text, true));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(text.rfind("Authentification with the HTTP server error", 0), 0u);
  EXPECT_TRUE(CheckServerLogin(Address(target), false, true, "doctor", "s3cr'et", code, text, true)) << text;
}

TEST(ServerLogin, TransportFailuresGiveTheirCodeAndText) {
  int code = 0;
  std::string text;
  // A closed port on this machine.
  EXPECT_FALSE(CheckServerLogin("127.0.0.1:1", false, false, "", "", code, text));
  EXPECT_EQ(code, 7);
  EXPECT_EQ(text, "Couldn't connect to server");
  // Codes without a text of their own share one fallback, and 0 is among them.
  EXPECT_EQ(GetWinINetErrorText(99999), "Unknown error");
  EXPECT_EQ(GetWinINetErrorText(0), "Unknown error");
  // A server whose certificate nobody vouches for is not trusted.
  kxtest::TempDir dir("kx-login-tls");
  std::string cert = dir.File("cert.pem"), key = dir.File("key.pem");
  // If no certificate can be made on this machine, the TLS part is left out instead of failing the
  // test.
  if (kxtest::MakeSelfSignedCertificate(cert, key)) {
    kxtest::HttpServer tls({{"/kolt4/login.php", {200, "ok"}}}, dir.Path(), cert, key);
    ASSERT_TRUE(tls.Started());
    // Credentials may go over HTTPS without the extra permission, so the failure must come from
    // the certificate.
    EXPECT_FALSE(CheckServerLogin("localhost:" + std::to_string(tls.Port()), true, true, "doctor", "secret", code, text));
    EXPECT_EQ(code, 60) << text;  // peer certificate not verified
  }
  EXPECT_NE(BuildUserAgent().find(" (Linux "), std::string::npos) << BuildUserAgent();
}

TEST(ServerLogin, LinkAddressesAreEncodedWithoutATrailingBlank) {
  EXPECT_EQ(BuildStudyLinkPhpUrl("10.0.0.5", 3, "abc", 120, 2, false),
            "http://10.0.0.5/kolt4/link_image_php.php?user_ID=3&key=abc&action=examen&type=2&study_code=120");
  EXPECT_EQ(BuildStudyLinkPhpUrl("pacs:8443", 3, "a&b c=/?#", 120, 2, true),
            "https://pacs:8443/kolt4/link_image_php.php?user_ID=3&key=a%26b%20c%3D%2F%3F%23&action=examen&type=2&study_code=120");
  EXPECT_EQ(BuildLinkImageUrl("10.0.0.5", 3, "abc", 120, 2, false), "http://10.0.0.5/kolt4/link_image.php?3-abc-serie-120-2-");
  // Slashes in the address are encoded, so "h/../x" stays one host part, "h%2F..%2Fx", while the
  // dots are kept. The byte E9 becomes %E9 as it stands, with no conversion to UTF-8.
  EXPECT_EQ(BuildLinkImageUrl("h/../x", 3, "k-\xE9", 1, 0, true), "https://h%2F..%2Fx/kolt4/link_image.php?3-k-%E9-serie-1-0-");
  EXPECT_EQ(PercentEncode("a b~"), "a%20b~");
}
