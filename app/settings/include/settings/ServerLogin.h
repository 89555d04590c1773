// The image server's login check and the addresses through which a study's link file
// is requested.
#pragma once

#include <string>

// Opens "<scheme>://<address>/kolt4/login.php" (following redirects) and tells whether
// the server accepted the request: true only for a 2xx answer. With authenticate, the
// login and password are offered to the server; they go over plain HTTP only when
// plainHttpAllowed says the server's own row is an HTTP server, else the check fails
// before anything is sent. A transport failure gives its code and text; a refusal by the
// server gives code 0 and a message.
bool CheckServerLogin(const std::string& address, bool useHttps, bool authenticate, const std::string& login,
                      const std::string& password, int& errorCode, std::string& errorText, bool plainHttpAllowed = false);
// The verdict on an HTTP status: false with a message for 401, 407 and every status
// outside 2xx.
bool CheckHttpAuthentication(long status, std::string& message);
// The text of a transfer error code; "Unknown error" for a code without one.
std::string GetWinINetErrorText(int code);
// The agent name of the requests: "<product>/<major>.<minor> (<system>)"; empty when
// the system text cannot be made.
std::string BuildUserAgent();

// Study link addresses; the key and the address are percent-encoded.
std::string BuildStudyLinkPhpUrl(const std::string& address, int userId, const std::string& key, int studyCode, int type,
                                 bool useHttps);
std::string BuildLinkImageUrl(const std::string& address, int userId, const std::string& key, int studyCode, int type,
                              bool useHttps);
// Percent-encoding of everything but the unreserved characters and those in keep.
std::string PercentEncode(const std::string& text, const char* keep = "");
