#include <tagmodel/DE_UidGenerator.h>

#include <cstring>

#include <dcmtk/dcmdata/dcuid.h>

DE_UidGenerator::DE_UidGenerator() { buildSiteUidRoot(nullptr); }
DE_UidGenerator::DE_UidGenerator(const char* root) { buildSiteUidRoot(root); }
DE_UidGenerator::~DE_UidGenerator() = default;

void DE_UidGenerator::buildSiteUidRoot(const char* root) { m_siteRoot = root ? root : DE_DEFAULT_SITE_UID_ROOT; }

E_DE_ERROR_CODE DE_UidGenerator::generate(const char* kind, char uid[65]) {
  if (!kind) return DE_ERR_MISSING_ARGUMENT;
  const char* branch = nullptr;
  if (std::strcmp(kind, "StudyInstanceUid") == 0) branch = ".1.2";
  else if (std::strcmp(kind, "SeriesInstanceUid") == 0) branch = ".1.3";
  else if (std::strcmp(kind, "SopInstanceUid") == 0) branch = ".1.4";
  // An unknown kind is an error: the caller must not go on with the buffer it had.
  if (!branch) return DE_ERR_NOT_FOUND;
  const std::string prefix = m_siteRoot + branch;
  return generateUid(prefix.c_str(), uid);
}

E_DE_ERROR_CODE DE_UidGenerator::generateUid(const char* prefix, char uid[65]) {
  if (!prefix) return DE_ERR_MISSING_ARGUMENT;
  if (!uid) return DE_ERR_MISSING_ARGUMENT;
  // DCMTK appends host, process, time and a counter, and cuts what passes 64
  // characters, which would make UIDs repeat: a result that reaches 64 characters may
  // have been cut and is refused.
  const size_t prefixLength = std::strlen(prefix);
  if (prefixLength > 62) return DE_ERR_REFUSED;
  char made[128];
  std::memset(made, 0, sizeof made);
  if (!dcmGenerateUniqueIdentifier(made, prefix)) return DE_ERR_REFUSED;
  const size_t length = std::strlen(made);
  if (length >= 64 || length <= prefixLength + 1 || std::strncmp(made, prefix, prefixLength) != 0 ||
      made[prefixLength] != '.')
    return DE_ERR_REFUSED;
  std::memcpy(uid, made, length + 1);
  return DE_OK;
}
