// Per-server settings read by address, gateways, stores, and whole server rows with their
// protected passwords.
#include <settings/ServerSettings.h>
#include <win32/diagnostics.h>

#include <settings/DbAccess.h>
#include <settings/PasswordProtection.h>

#include "SettingsGuard.h"

#include <cstdio>
#include <strings.h>

using nVARNBaseEmbedded::CQueryException;
using nVARNBaseEmbedded::Params;
using settings::Execute;
using settings::FirstRow;
using settings::Guarded;
using settings::IntOr;
using settings::IsYes;
using settings::LeadingInt;

namespace {

std::string Text(const settings::Row& row, size_t i) { return row[i].value_or(""); }

}  // namespace

bool DbGetNeedToLoadAllSeries(const std::string& address) {
  return Guarded([&] {
    auto row = FirstRow("SELECT NeedToLoadAllSeries FROM RemoteServers WHERE AdresseIP = ?", {address});
    return row && (*row)[0] && strcasecmp((*row)[0]->c_str(), "YES") == 0;
  });
}

bool DbGetUNCDownloadSettings(const std::string& address, std::string& downloadType, int& threshold) {
  downloadType = "ImagesNatives";
  threshold = 1000;
  return Guarded([&] {
    auto row = FirstRow("SELECT UNCDownloadType, SeuilImagesNatives FROM RemoteServers WHERE AdresseIP = ? AND "
                        "ConnectionMode = 'UNC'", {address});
    if (!row) return false;
    if ((*row)[0]) downloadType = *(*row)[0];
    if ((*row)[1]) threshold = LeadingInt((*row)[1]);
    return true;
  });
}

bool DbGetServerConnectionMode(const std::string& address, std::string& mode) {
  if (address.empty()) return false;
  return Guarded([&] {
    auto row = FirstRow("SELECT ConnectionMode FROM RemoteServers WHERE AdresseIP = ?", {address});
    if (!row) return false;
    mode = (*row)[0].value_or("");
    return true;
  });
}

bool DbGetServerCredentials(const std::string& address, std::string& login, std::string& password) {
  return Guarded([&] {
    auto row = FirstRow("SELECT Login, Password, UseApacheAuth FROM RemoteServers WHERE AdresseIP = ? AND "
                        "ConnectionMode = 'HTTP/HTTPS'", {address});
    if (!row) return false;
    login = Text(*row, 0);
    std::string clear, error;
    if (!UnprotectPassword(Text(*row, 1), clear, &error)) KxDiagnosticAt(KxLevel::Error, "settings: %s\n", error.c_str());
    password = clear;
    return IsYes((*row)[2]);
  });
}

bool DbServerAllowsPlainHttpCredentials(const std::string& address) {
  return Guarded([&] {
    auto row = FirstRow("SELECT ConnectionMode FROM RemoteServers WHERE AdresseIP = ?", {address});
    return row && (*row)[0] && *(*row)[0] == "HTTP";
  });
}

int DbGetStudyUpdateDelay(const char* address) {
  int delay = 2;
  if (!address) return 2;
  if (!DbReadInt(delay, "remoteservers", "StudyUpdateDelay", DbCondition{"AdresseIP", address})) return 2;
  return delay;
}

int DbGetMaxDownloadThreads(const std::string& address) {
  int threads = 0;
  if (address.empty()) return 0;
  if (!DbReadInt(threads, "remoteservers", "MaxDownloadThreads", DbCondition{"AdresseIP", address})) return 0;
  return threads;
}

std::string ProtocolNameFromCode(int code) { return code == 0 ? "HTTP" : code == 1 ? "HTTPS" : ""; }
int ProtocolCodeFromName(const std::string& name) { return name == "HTTPS" ? 1 : 0; }

bool DbGetGatewayProtocol(const std::string& hostName, int& code) {
  return Guarded([&] {
    auto row = FirstRow("SELECT ConnectionMode FROM gateway WHERE hostname = ?", {hostName});
    if (!row || !(*row)[0]) return false;
    if (*(*row)[0] == "HTTP") code = 0;
    else if (*(*row)[0] == "HTTPS") code = 1;
    else return false;
    return true;
  });
}

bool DbGatewayExists(const std::string& hostName, bool& exists) {
  exists = false;
  return Guarded([&] {
    auto row = FirstRow("SELECT COUNT(*) FROM gateway WHERE hostname = ?", {hostName});
    if (!row) return false;
    exists = LeadingInt((*row)[0]) > 0;
    return true;
  });
}

void DbInsertGateway(const std::string& description, const std::string& hostName, int protocol) {
  Guarded([&] {
    Execute("INSERT INTO gateway SET description = ?, hostname = ?, ConnectionMode = ?",
            {description, hostName, ProtocolNameFromCode(protocol)});
    return true;
  });
}

void DbSetGatewayProtocol(const std::string& hostName, int protocol) {
  Guarded([&] {
    Execute("UPDATE gateway SET ConnectionMode = ? WHERE hostname = ?", {ProtocolNameFromCode(protocol), hostName});
    return true;
  });
}

namespace {

const char kServerColumns[] =
    "CodeRemoteServer, Description, AdresseIP, ConnectionMode, Login, Password, UseApacheAuth, UNCDownloadType, "
    "SeuilImagesNatives, NeedToLoadAllSeries, MaxDownloadThreads, StudyUpdateDelay";

RemoteServerSettings ServerFromRow(const settings::Row& r) {
  RemoteServerSettings s;
  s.code = LeadingInt(r[0]);
  s.description = Text(r, 1);
  s.address = Text(r, 2);
  s.connectionMode = Text(r, 3);
  s.login = Text(r, 4);
  s.useApacheAuth = IsYes(r[6]);
  s.uncDownloadType = Text(r, 7);
  s.threshold = LeadingInt(r[8]);
  s.needToLoadAllSeries = IsYes(r[9]);
  s.maxDownloadThreads = LeadingInt(r[10]);
  s.studyUpdateDelay = IntOr(r[11], 2);
  return s;
}

// The stored form of a password entry; the placeholder means none was typed.
std::string StoredPassword(const std::string& entry) {
  if (entry == kPasswordPlaceholder) return "";
  std::string stored, error;
  if (!ProtectPassword(entry, stored, &error)) throw CQueryException(2004, error);
  return stored;
}

// The row's values, then the extra values a statement adds after them.
Params ServerValues(const RemoteServerSettings& s, std::initializer_list<nVARNBaseEmbedded::Param> extra) {
  Params values{s.description, s.address, s.connectionMode, s.login, settings::YesNo(s.useApacheAuth),
                s.uncDownloadType, s.threshold, settings::YesNo(s.needToLoadAllSeries), s.maxDownloadThreads,
                s.studyUpdateDelay};
  values.insert(values.end(), extra.begin(), extra.end());
  return values;
}

const char kServerSet[] =
    "Description = ?, AdresseIP = ?, ConnectionMode = ?, Login = ?, UseApacheAuth = ?, UNCDownloadType = ?, "
    "SeuilImagesNatives = ?, NeedToLoadAllSeries = ?, MaxDownloadThreads = ?, StudyUpdateDelay = ?";

}  // namespace

bool DbLoadRemoteServers(std::vector<RemoteServerSettings>& servers) {
  return Guarded([&] {
    servers.clear();
    for (const auto& r : settings::AllRows((std::string("SELECT ") + kServerColumns + " FROM RemoteServers").c_str()))
      servers.push_back(ServerFromRow(r));
    return true;
  });
}

bool DbLoadRemoteServer(int code, RemoteServerSettings& server) {
  return Guarded([&] {
    auto row = FirstRow((std::string("SELECT ") + kServerColumns + " FROM RemoteServers WHERE CodeRemoteServer = ?").c_str(),
                        {code});
    if (!row) return false;
    server = ServerFromRow(*row);
    std::string error;
    if (!UnprotectPassword(Text(*row, 5), server.password, &error))
      KxDiagnosticAt(KxLevel::Error, "settings: %s\n", error.c_str());
    return true;
  });
}

bool DbInsertRemoteServer(RemoteServerSettings& server) {
  return Guarded([&] {
    auto r = Execute((std::string("INSERT INTO RemoteServers SET ") + kServerSet + ", Password = ?").c_str(),
                     ServerValues(server, {StoredPassword(server.password)}));
    if (r.m_nNbLignesAffectees <= 0) return false;
    server.code = r.m_nIdGenere;
    return true;
  });
}

bool DbUpdateRemoteServer(const RemoteServerSettings& server) {
  return Guarded([&] {
    std::string sql = std::string("UPDATE RemoteServers SET ") + kServerSet;
    if (server.password == kPasswordPlaceholder) {
      // The placeholder: the stored password stays.
      Execute((sql + " WHERE CodeRemoteServer = ?").c_str(), ServerValues(server, {server.code}));
    } else {
      Execute((sql + ", Password = ? WHERE CodeRemoteServer = ?").c_str(),
              ServerValues(server, {StoredPassword(server.password), server.code}));
    }
    return true;
  });
}

bool DbDeleteRemoteServer(int code) {
  return Guarded([&] {
    Execute("DELETE FROM RemoteServers WHERE CodeRemoteServer = ?", {code});
    return true;
  });
}

bool DbLoadGateways(std::vector<GatewaySettings>& gateways) {
  return Guarded([&] {
    gateways.clear();
    for (const auto& r : settings::AllRows("SELECT code_gateway, description, hostname, ConnectionMode FROM gateway"))
      gateways.push_back({LeadingInt(r[0]), Text(r, 1), Text(r, 2), ProtocolCodeFromName(Text(r, 3))});
    return true;
  });
}

bool DbDeleteGateway(int code) {
  return Guarded([&] {
    Execute("DELETE FROM gateway WHERE code_gateway = ?", {code});
    return true;
  });
}

namespace {

const char kStoreColumns[] =
    "code_store, description, ae_title, hostname, port, transfer_syntax, use_tls, tls_private_key_file, "
    "tls_certificate_file, tls_trusted_certificates_file, connect_timeout, response_timeout";
const char kStoreSet[] =
    "description = ?, ae_title = ?, hostname = ?, port = ?, transfer_syntax = ?, use_tls = ?, "
    "tls_private_key_file = ?, tls_certificate_file = ?, tls_trusted_certificates_file = ?, connect_timeout = ?, "
    "response_timeout = ?";

StoreSettings StoreFromRow(const settings::Row& r) {
  StoreSettings s;
  s.code = LeadingInt(r[0]);
  s.description = Text(r, 1);
  s.aeTitle = Text(r, 2);
  s.hostName = Text(r, 3);
  s.port = IntOr(r[4], 104);
  s.transferSyntax = Text(r, 5);
  s.tls = IsYes(r[6]);
  s.tlsPrivateKeyFile = Text(r, 7);
  s.tlsCertificateFile = Text(r, 8);
  s.tlsTrustedCertificatesFile = Text(r, 9);
  s.connectTimeout = IntOr(r[10], 15);
  s.responseTimeout = IntOr(r[11], 60);
  return s;
}

Params StoreValues(const StoreSettings& s, std::initializer_list<nVARNBaseEmbedded::Param> extra) {
  Params values{s.description, s.aeTitle, s.hostName, s.port, s.transferSyntax, settings::YesNo(s.tls),
                s.tlsPrivateKeyFile, s.tlsCertificateFile, s.tlsTrustedCertificatesFile, s.connectTimeout,
                s.responseTimeout};
  values.insert(values.end(), extra.begin(), extra.end());
  return values;
}

}  // namespace

bool DbLoadStores(std::vector<StoreSettings>& stores) {
  return Guarded([&] {
    stores.clear();
    for (const auto& r : settings::AllRows((std::string("SELECT ") + kStoreColumns + " FROM store").c_str()))
      stores.push_back(StoreFromRow(r));
    return true;
  });
}

bool DbLoadStore(const std::string& description, StoreSettings& store) {
  return Guarded([&] {
    auto row = FirstRow((std::string("SELECT ") + kStoreColumns + " FROM store WHERE description = ?").c_str(),
                        {description});
    if (!row) return false;
    store = StoreFromRow(*row);
    return true;
  });
}

bool DbInsertStore(StoreSettings& store) {
  return Guarded([&] {
    auto r = Execute((std::string("INSERT INTO store SET ") + kStoreSet).c_str(), StoreValues(store, {}));
    store.code = r.m_nIdGenere;
    return r.m_nNbLignesAffectees > 0;
  });
}

bool DbUpdateStore(const StoreSettings& store) {
  return Guarded([&] {
    Execute((std::string("UPDATE store SET ") + kStoreSet + " WHERE code_store = ?").c_str(),
            StoreValues(store, {store.code}));
    return true;
  });
}

bool DbDeleteStore(int code) {
  return Guarded([&] {
    Execute("DELETE FROM store WHERE code_store = ?", {code});
    return true;
  });
}
