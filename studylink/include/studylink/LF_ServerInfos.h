// Where the images of a study live: a UNC share, a local folder, or the image server
// over HTTP or HTTPS, read from the server keys of a link file (the run ends at "Clef").
#pragma once
#include <studylink/LF_LinkFile.h>

#include <cstdint>
#include <string>

enum LF_E_SERVER_MODE {
  LF_SERVER_UNC = 1,
  LF_SERVER_LOCAL = 2,
  LF_SERVER_HTTP = 3,
  LF_SERVER_HTTPS = 4,
};

class LF_ServerInfos : public LF_LinkFile {
 public:
  LF_ServerInfos();
  LF_ServerInfos(const LF_ServerInfos&) = default;
  LF_ServerInfos& operator=(const LF_ServerInfos&) = default;

  void Copy(const LF_ServerInfos& other);

  std::string GetServeurName() const { return m_serverName; }
  std::string GetSourceDirectory() const { return m_sourceDirectory; }
  std::string GetSeriesPath() const { return m_seriesPath; }
  std::string GetLocalPatientsFolder() const { return m_localPatientsFolder; }
  std::string GetUNCPatientsFolder() const { return m_uncPatientsFolder; }
  unsigned int GetUserID() const { return m_userId; }
  std::string GetSessionKey() const { return m_sessionKey; }
  LF_E_SERVER_MODE GetServerMode() const { return m_serverMode; }
  void SetServerMode(LF_E_SERVER_MODE mode) { m_serverMode = mode; }
  bool IsModeSSL() const { return m_serverMode == LF_SERVER_HTTPS; }

  // Patients folder + series path (the texts carry their own separators).
  std::string GetLocalPath() const;
  std::string GetUNCPath() const;
  // scheme "://" server name + source directory.
  std::string GetHTTPPath() const;
  std::string GetHTTPSPath() const;

 protected:
  bool ReadData(const std::string& key, const std::string& value) override;

 private:
  std::string m_serverName;
  std::string m_sourceDirectory;
  std::string m_seriesPath;
  std::string m_localPatientsFolder;
  std::string m_uncPatientsFolder;
  uint32_t m_userId = 0;
  std::string m_sessionKey;
  LF_E_SERVER_MODE m_serverMode = LF_SERVER_UNC;
};
