// Remote image servers (table RemoteServers, selected by their address) and the HTTP and
// HTTPS gateways (table gateway, selected by host name), with the stores of DICOM
// transfers (table store).
#pragma once

#include <string>
#include <vector>

bool DbGetNeedToLoadAllSeries(const std::string& address);
bool DbGetUNCDownloadSettings(const std::string& address, std::string& downloadType, int& threshold);
bool DbGetServerConnectionMode(const std::string& address, std::string& mode);
// Login and clear password of the HTTP/HTTPS server; true when it uses HTTP authentication.
bool DbGetServerCredentials(const std::string& address, std::string& login, std::string& password);
// True when the server's own row says plain HTTP: only then may its credentials travel
// over HTTP (every other server sends them over HTTPS only).
bool DbServerAllowsPlainHttpCredentials(const std::string& address);
int DbGetStudyUpdateDelay(const char* address);
int DbGetMaxDownloadThreads(const std::string& address);

std::string ProtocolNameFromCode(int code);
int ProtocolCodeFromName(const std::string& name);
bool DbGetGatewayProtocol(const std::string& hostName, int& code);
bool DbGatewayExists(const std::string& hostName, bool& exists);
void DbInsertGateway(const std::string& description, const std::string& hostName, int protocol);
void DbSetGatewayProtocol(const std::string& hostName, int protocol);

// A whole RemoteServers row as the server configuration edits it; the password in clear.
struct RemoteServerSettings {
  int code = 0;
  std::string description, address, connectionMode = "HTTP/HTTPS", login, password;
  bool useApacheAuth = false;
  std::string uncDownloadType = "ImagesNatives";
  int threshold = 1000;
  bool needToLoadAllSeries = false;
  int maxDownloadThreads = 2;
  int studyUpdateDelay = 2;
};
// Every server in the order of the table, passwords left empty.
bool DbLoadRemoteServers(std::vector<RemoteServerSettings>& servers);
// The server of that code with its clear password.
bool DbLoadRemoteServer(int code, RemoteServerSettings& server);
// Adds a server; a password entry that holds the placeholder counts as nothing entered.
// The password is stored protected. True when the row was added (its code set).
bool DbInsertRemoteServer(RemoteServerSettings& server);
// Rewrites a server's row by its code; the stored password stays when the entry holds
// the placeholder, else it is replaced (protected).
bool DbUpdateRemoteServer(const RemoteServerSettings& server);
bool DbDeleteRemoteServer(int code);

struct GatewaySettings {
  int code = 0;
  std::string description, hostName;
  int protocol = 0;
};
bool DbLoadGateways(std::vector<GatewaySettings>& gateways);
bool DbDeleteGateway(int code);

// A DICOM store destination: where it is, the compression it asks for, whether it speaks
// TLS (with the files TLS needs, named by path; the peer is always verified against the
// trusted certificates, no key is built in), and the time-outs of its association.
struct StoreSettings {
  int code = 0;
  std::string description, aeTitle, hostName;
  int port = 104;
  // The transfer syntax UID the destination asks for (empty: the files' own syntax).
  std::string transferSyntax;
  bool tls = false;
  std::string tlsPrivateKeyFile, tlsCertificateFile, tlsTrustedCertificatesFile;
  // Seconds to wait for the connection, and for each answer of the peer.
  int connectTimeout = 15, responseTimeout = 60;
};
bool DbLoadStores(std::vector<StoreSettings>& stores);
// The store destination of that description; false when there is none.
bool DbLoadStore(const std::string& description, StoreSettings& store);
bool DbInsertStore(StoreSettings& store);
bool DbUpdateStore(const StoreSettings& store);
bool DbDeleteStore(int code);
