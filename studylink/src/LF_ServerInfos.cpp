/*
 * Collects the server keys of a link file and joins them into the paths where images are found.
 * The inherited run calls ReadData for each non-empty value until the end key, and the path
 * getters then join whatever was stored, so a key that was not read leaves its part empty.
 */
#include <studylink/LF_ServerInfos.h>

LF_ServerInfos::LF_ServerInfos() { m_endKey = "Clef"; }

// The end key is not copied; each object has it from its constructor.
void LF_ServerInfos::Copy(const LF_ServerInfos& other) {
  m_serverName = other.m_serverName;
  m_sourceDirectory = other.m_sourceDirectory;
  m_seriesPath = other.m_seriesPath;
  m_localPatientsFolder = other.m_localPatientsFolder;
  m_uncPatientsFolder = other.m_uncPatientsFolder;
  m_userId = other.m_userId;
  m_sessionKey = other.m_sessionKey;
  m_serverMode = other.m_serverMode;
}

bool LF_ServerInfos::ReadData(const std::string& key, const std::string& value) {
  if (key == "SN") {
    m_serverName = value;
  } else if (key == "RS") {
    m_sourceDirectory = value;
  } else if (key == "SP") {
    m_seriesPath = value;
  } else if (key == "LocalPatientsFolder") {
    m_localPatientsFolder = value;
  } else if (key == "UNCPatientsFolder") {
    m_uncPatientsFolder = value;
  } else if (key == "CU") {
    unsigned int id = 0;
    // Digits are read up to the first other character, so "12ab" gives 12; a refused value leaves
    // the earlier id.
    if (!LF_Text::ReadUnsigned(value, id)) return false;
    m_userId = id;
  } else if (key == "Clef") {
    m_sessionKey = value;
  } else {
    return false;
  }
  return true;
}

std::string LF_ServerInfos::GetLocalPath() const { return m_localPatientsFolder + m_seriesPath; }
std::string LF_ServerInfos::GetUNCPath() const { return m_uncPatientsFolder + m_seriesPath; }
std::string LF_ServerInfos::GetHTTPPath() const { return "http://" + m_serverName + m_sourceDirectory; }
std::string LF_ServerInfos::GetHTTPSPath() const { return "https://" + m_serverName + m_sourceDirectory; }
