// The common base of the presentation-state and CAD report series: where an object's file
// is, and the factory by modality.
#include <viewer/CVARNPresentationSerie.h>

#include <viewer/CVARNSerieCAD.h>
#include <viewer/CVARNSerieGSPS.h>
#include <viewer/ImageFetcher.h>

#include <presentation/CadSR.h>

#include <widgetkit/ZRMFC_MenuXP.h>

#include <win32/diagnostics.h>

#include <cstdio>
#include <cstring>

IMPLEMENT_DYNAMIC(CVARNPresentationSerie, CVARNSerieBase)

CVARNPresentationSerie::CVARNPresentationSerie(int modality) : m_modality(modality) {}

// The threads must end while the members they may use still exist.
CVARNPresentationSerie::~CVARNPresentationSerie() { StopDownloadThreads(); }

bool CVARNPresentationSerie::LoadObjectFile(const std::string& uid, const char* suffix,
                                            const std::function<bool(const char*)>& load, const char* failure) {
  bool temporary = false;
  const std::string path = GetObjectFile(uid, suffix, temporary);
  // Locked only now: GetObjectFile takes the lock itself and may wait for the network. The load
  // callback runs with the lock held.
  Lock();
  const bool loaded = !path.empty() && load(path.c_str());
  Unlock();
  // A fetched copy is removed whether the load succeeded or not; a file in the study's folder is
  // left alone.
  if (temporary) std::remove(path.c_str());
  if (!loaded) KxDiagnosticAt(KxLevel::Warning, "%s\n", failure);
  return loaded;
}

std::string CVARNPresentationSerie::GetObjectFile(const std::string& uid, const char* suffix, bool& temporary) {
  temporary = false;
  // The file name is made from the UID: only digits and dots are taken.
  if (!CCadSR::IsValidUID(uid)) return std::string();
  Lock();
  SDownloadSeriesInfos* first = GetFirstRecord();
  // Copied under the lock, so that the folder or URL can be used after Unlock without holding it
  // during a fetch. Later, the pointer itself is only compared with null.
  const SDownloadSeriesInfos record = first ? *first : SDownloadSeriesInfos();
  Unlock();
  if (first == nullptr) return std::string();
  const std::string name = uid + suffix;
  switch (record.imageSource) {
    case viewer::SOURCE_UNC:
    case viewer::SOURCE_LOCAL: {
      if (record.imageFolder.empty()) return std::string();
      std::string folder = record.imageFolder;
      // Either kind of separator at the end is accepted; otherwise a slash is added.
      if (folder.back() != '/' && folder.back() != '\\') folder += '/';
      return folder + name;
    }
    case viewer::SOURCE_HTTP:
    case viewer::SOURCE_HTTPS: {
      if (record.baseURL.empty()) return std::string();
      std::string path;
      const viewer::FetchResult result = viewer::FetchUrlToTempFile(record.baseURL + "/" + name, record.server, path);
      if (!result.complete || path.empty()) {
        KxDiagnosticAt(KxLevel::Warning, "presentation object %s could not be fetched: %s\n", name.c_str(), result.error.c_str());
        return std::string();
      }
      // Set only after a complete fetch; it tells the caller that the file is theirs to delete.
      temporary = true;
      return path;
    }
    default:
      return std::string();
  }
}

// The caller owns the new object; other modalities give null.
CVARNPresentationSerie* CreatePresentationSerieByModality(int modality) {
  if (modality == nsModality::PR) return new CVARNSerieGSPS();
  if (modality == nsModality::SR) return new CVARNSerieCAD();
  return nullptr;
}

// The id is advanced in the caller's variable, so several lists can follow one another in one menu
// without sharing ids. The result is false when there was nothing to add.
bool CVARNPresentationSerie::AppendObjectEntries(ZRMFC_MenuXP& menu, UINT& id, size_t count,
                                                 const std::function<bool(size_t)>& shown,
                                                 const std::function<std::string(size_t)>& text) {
  for (size_t i = 0; i < count; ++i) {
    UINT flags = MF_STRING;
    if (shown(i)) flags |= MF_CHECKED;
    menu.AppendMenuString(flags, id, text(i), 0, 0);
    ++id;
  }
  return count > 0;
}

// The whole line must match: prefix "[OBJ" with count 3 accepts "[OBJ3]" followed by a line end of
// either kind, and refuses "[OBJ31]", trailing text or a missing line end.
bool CVARNPresentationSerie::IsRecordHeader(const char* line, const char* prefix, int count) {
  const std::string expected = std::string(prefix) + std::to_string(count) + "]";
  const size_t n = expected.size();
  if (std::strncmp(line, expected.c_str(), n) != 0) return false;
  return std::strcmp(line + n, "\n") == 0 || std::strcmp(line + n, "\r\n") == 0;
}
