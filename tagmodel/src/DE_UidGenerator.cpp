#include <tagmodel/DE_UidGenerator.h>

#include <cstring>

#include <win32/uids.h>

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
  // The system's generator: no host name is looked up; a prefix that is no UID, or that
  // leaves too little room for its unique number within 64 characters, is refused (the
  // caller may then take a UID under 2.25).
  std::string made;
  if (!KxNewDicomUid(prefix, made) || made.size() > 64) return DE_ERR_REFUSED;
  std::memcpy(uid, made.c_str(), made.size() + 1);
  return DE_OK;
}
