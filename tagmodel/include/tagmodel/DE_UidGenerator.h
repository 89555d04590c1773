// New Study, Series and SOP Instance UIDs under a site UID root, one branch per kind
// (".1.2", ".1.3", ".1.4"), the unique part made by the system's UID generator
// (<win32/uids.h>), which looks up no host name.
#pragma once

#include <string>

#include <tagmodel/DE_Attribute.h>

// The root used when none is configured: the one DCMTK itself uses for sites that have
// registered none. Installations pass their own registered root (a setting).
#define DE_DEFAULT_SITE_UID_ROOT "1.2.276.0.7230010.3"

class DE_UidGenerator {
 public:
  DE_UidGenerator();
  // A null root takes the default root.
  explicit DE_UidGenerator(const char* root);
  DE_UidGenerator(const DE_UidGenerator&) = default;
  DE_UidGenerator& operator=(const DE_UidGenerator&) = default;
  virtual ~DE_UidGenerator();

  // kind is "StudyInstanceUid", "SeriesInstanceUid" or "SopInstanceUid" (exact case).
  // 1 for a null kind, 5 for an unknown kind, 2 when the root is no UID or leaves too
  // little room for a unique UID of at most 64 characters (a root of more than 33
  // characters); the buffer is only written on success.
  E_DE_ERROR_CODE generate(const char* kind, char uid[65]);

  const std::string& siteRoot() const { return m_siteRoot; }

 private:
  void buildSiteUidRoot(const char* root);
  E_DE_ERROR_CODE generateUid(const char* prefix, char uid[65]);

  std::string m_siteRoot;
};
