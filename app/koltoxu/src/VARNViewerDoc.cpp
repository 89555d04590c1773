/*
 * Holds the open studies of the viewer and moves them between files, server and views. OpenFile
 * classifies a path, empties the document and then reads either a study link file or a single
 * image file; the tree bar adds its studies through a link object instead. Both ways end in
 * AddExamen, which owns the study and gives it its number, and DisplayExamen then hands series to
 * the views and restarts downloads. m_studies, m_dictationStudies, m_studyCount and the count in
 * the viewer context must change together. Before studies are removed, their downloads are stopped
 * and the views let go of their series.
 */
#include <koltoxu/CinePlayer.h>
#include <koltoxu/VARNViewerDoc.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CVARNSerieHP.h>
#include <viewer/ImageFetcher.h>
#include <viewer/LinkProfile.h>
#include <viewer/ViewerContext.h>

#include <viewer/CImagePresentation.h>
#include <imagebank/CGSlicePlan.h>
#include <imagebank/CVARNImage.h>
#include <viewer/CViewerImage.h>

#include <cdbrowse/CdBrowseDocument.h>
#include <corekit/nsModality.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

#include <presentation/DicomProperties.h>
#include <presentation/HPConfig.h>

#include <corekit/CFileOperation.h>
#include <corekit/CRessourcesManagement.h>

#include <settings/LayoutPresets.h>
#include <settings/ServerLogin.h>
#include <settings/ServerSettings.h>

#include <mfcui/CWinApp.h>
#include <win32/cnumbers.h>
#include <win32/diagnostics.h>
#include <win32/files.h>
#include <win32/libraries.h>
#include <win32/resources.h>

#include <libintl.h>
#include <win32/messagebox.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <strings.h>

// Lets the document template create the document from its run-time class, which is why the
// constructor takes no argument and does its own loading.
IMPLEMENT_DYNCREATE(CVARNViewerDoc, CDocument)

// What the dictation link reads of one open study.
class CVARNViewerDoc::DictationStudy : public IDictationStudy {
 public:
  explicit DictationStudy(CVARNExamen* study) : m_study(study) {}
  int GetCode() const override { return m_study->GetStudyCode(); }
  CString GetDateText() const override { return CString(m_study->GetStudyDate().substr(0, 10).c_str()); }
  CString GetDescription() const override { return CString(m_study->GetDescription().c_str()); }
  CString GetDictationAddress() const override { return CString(m_study->GetDictationURL().c_str()); }
  // Not owned. The wrapper sits at the same position in m_dictationStudies as the study in
  // m_studies, and has to go when the study is deleted.
  CVARNExamen* m_study;
};

namespace {
// The program's main window; before the frame exists, the window the viewer's workers report to.
HWND MainWindow() {
  // The m_hWnd test matters during startup and shutdown, when the window object can exist without
  // a window behind it.
  CWnd* main = AfxGetMainWnd();
  return main && main->m_hWnd ? main->m_hWnd : viewer::CViewerContext::Get().GetMainWindow();
}
// Returns only after the window has handled the message, so a caller can rely on its effect in the
// next statement. Without a window the message is dropped.
void SendToMain(UINT message, WPARAM wParam, LPARAM lParam) {
  if (HWND window = MainWindow()) ::SendMessageA(window, message, wParam, lParam);
}
// Returns at once; the window handles the message when its loop next runs, after the current call
// has unwound. Grid changes go this way.
void PostToMain(UINT message, WPARAM wParam, LPARAM lParam) {
  if (HWND window = MainWindow()) ::PostMessageA(window, message, wParam, lParam);
}
// Days since 1970-01-01 of a civil date.
long long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}
// The date of the first 10 characters of a study date (day/month/year as the link files
// give it, or year-month-day), as seconds since 1970; false when it is no valid date.
bool ParseStudyDate(const std::string& text, long long& seconds) {
  const std::string head = text.substr(0, 10);
  int a = 0, b = 0, c = 0;
  char s1 = 0, s2 = 0, rest = 0;
  int y = 0, m = 0, d = 0;
  // Exactly five conversions must succeed: a sixth means that text follows the date within the
  // first 10 characters, as in "5/3/2021 1", and such a text is refused. The two separators may be
  // any character, but must be the same.
  if (std::sscanf(head.c_str(), "%d%c%d%c%d%c", &a, &s1, &b, &s2, &c, &rest) != 5 || s1 != s2) return false;
  // No day exceeds 31, so a larger first number can only be a year.
  if (a > 31) {
    y = a, m = b, d = c;
  } else {
    d = a, m = b, y = c;
  }
  // February is given 29 days here; the leap year test below then refuses the 29th in ordinary
  // years, such as 1900, and accepts it in 2000.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1601 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m == 2 && d == 29 && !leap) return false;
  seconds = DaysFromCivil(y, m, d) * 86400;
  return true;
}
const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// The comparison is case-sensitive, and a text shorter than the tail never matches.
bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Writes the shipped copy (resource "XML" of the presentation module) to a missing file;
// true when the file exists afterwards. Created exclusively: an existing file is kept.
bool WriteShippedFileIfMissing(const std::string& path, unsigned short resource) {
  if (VARN_Utils::CFileOperation::IsFileExist(path.c_str())) return true;
  HMODULE module = GetModuleHandleA("koltoxu_presentation");
  int size = 0;
  std::unique_ptr<unsigned char[]> bytes(static_cast<unsigned char*>(
      VARN_Utils::CRessourcesManagement::LoadFromRessource(module, MAKEINTRESOURCEA(resource), "XML", size)));
  if (!bytes || size <= 0) return false;
  std::string native;
  // When the path cannot be converted, it is tried as it stands.
  if (!KxToPosixPath(path.c_str(), native)) native = path;
  FILE* out = std::fopen(native.c_str(), "wbx");
  if (!out) return false;
  const bool written = std::fwrite(bytes.get(), 1, static_cast<size_t>(size), out) == static_cast<size_t>(size);
  // fclose comes first in the condition so that the file is closed even after a short write, and
  // because buffered data may fail to reach the disk only then. A partial file is removed;
  // otherwise the next run would find it and take it for a complete one.
  if (std::fclose(out) != 0 || !written) {
    std::remove(native.c_str());
    return false;
  }
  return true;
}
}  // namespace

CVARNViewerDoc::CVARNViewerDoc() {
  // The application has read its program folder (and started the XML library) before the
  // document template makes the document; an application not started loads nothing.
  CVARNViewerApp* app = GetViewerApp();
  if (app && !app->GetProgramPath().empty()) LoadConfiguration(app->GetConfigFolder());
}

// Can be called again with another folder: what was loaded before is dropped first. When the
// folder neither exists nor can be created, the document is left with no rules and no hanging
// protocols.
void CVARNViewerDoc::LoadConfiguration(const std::string& folder) {
  // The context holds a plain pointer to the object m_dicomProperties owns, so it is cleared
  // before the object is destroyed.
  viewer::CViewerContext::Get().dicomProperties.store(nullptr);
  m_dicomProperties.reset();
  m_hpConfig.reset();
  if (!VARN_Utils::CFileOperation::IsDirectoryExist(folder.c_str()) &&
      !VARN_Utils::CFileOperation().CreateRecursiveFolder(folder.c_str()))
    return;
  const std::string rules = folder + "\\DicomProperties.xml";
  if (WriteShippedFileIfMissing(rules, 2311)) {
    // The object is kept and published even when Load reports an error, which is only logged. The
    // pointer is stored after Load has run, so readers of the context do not meet an object still
    // being filled.
    m_dicomProperties = std::make_unique<CDicomProperties>();
    if (!m_dicomProperties->Load(rules))
      KxDiagnosticAt(KxLevel::Warning, "KOLTOXU: %s\n", m_dicomProperties->GetLastError().c_str());
    viewer::CViewerContext::Get().dicomProperties.store(m_dicomProperties.get());
  }
  const std::string protocols = folder + "\\HP.xml";
  if (WriteShippedFileIfMissing(protocols, 2173)) {
    // As with the rules above, a protocol file that loads only in part still leaves an object in
    // m_hpConfig; it stays null only when the file could not be put in place.
    m_hpConfig = std::make_shared<HP::CHPConfig>();
    if (!m_hpConfig->Load(protocols)) KxDiagnosticAt(KxLevel::Warning, "KOLTOXU: the hanging protocols of %s do not load whole\n", protocols.c_str());
  }
}

// The studies go first, while the rules and the views' document still exist. The context pointer
// is cleared only if it is this document's own, so that rules published by another owner stay in
// place.
CVARNViewerDoc::~CVARNViewerDoc() {
  RemoveAllExamens();
  if (viewer::CViewerContext::Get().dicomProperties.load() == m_dicomProperties.get())
    viewer::CViewerContext::Get().dicomProperties.store(nullptr);
}

BOOL CVARNViewerDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  return TRUE;
}

// Replaces the framework's own reading of the file: the base class is not called, and a null path
// is treated as an empty one.
BOOL CVARNViewerDoc::OnOpenDocument(LPCSTR lpszPathName) {
  return OpenFile(lpszPathName ? lpszPathName : "") ? TRUE : FALSE;
}

// ---------------------------------------------------------------- opening and reading

int CVARNViewerDoc::GetFileKind(const std::string& path) {
  // A study link file is read here, once, for the whole opening.
  const std::shared_ptr<const viewer::CLinkProfile> link = viewer::CLinkProfile::Read(path, "[GENERAL]");
  if (link->IsLoaded()) {
    const std::string status = link->GetString("ERREUR", "Status", "NOT A LINKFILE");
    // A file that loads as a profile but carries neither word in its status is not treated as a
    // link file; its name then decides between 3 and 4.
    if (status.find("Invalide") != std::string::npos) return 1;
    if (status.find("Valide") != std::string::npos) return 0;
    return EndsWith(path, "DICOMDIR") ? 4 : 3;
  }
  char head[9] = {};
  {
    std::ifstream in(path, std::ios::binary);
    // A failed read still leaves in gcount the number of bytes obtained, and head is zero-filled
    // beyond them. A 7-byte file starting with "[NAV]" therefore gives 2, while any other file
    // under 9 bytes gives 1.
    if (!in || !in.read(head, sizeof head)) {
      // Fewer than 9 bytes: still a navigation file when it begins with "[NAV]".
      if (!in.is_open() || in.gcount() < 5 || std::memcmp(head, "[NAV]", 5) != 0) return 1;
      return 2;
    }
  }
  if (std::memcmp(head, "[NAV]", 5) == 0) return 2;
  if (EndsWith(path, "DICOMDIR")) return 4;
  return 3;
}

// The former studies are closed before the new path is even checked, so a refused file leaves an
// empty document. True means that the file was accepted; a navigation file is accepted without
// adding any study.
bool CVARNViewerDoc::OpenFile(const std::string& path) {
  SetModifiedFlag(FALSE);
  RemoveAllExamens();
  // Never a named pipe (it would hold the interface for ever), a folder, a device or an
  // empty file: the reason is shown and nothing opens.
  if (std::string why; !CheckFileToOpen(path, why)) {
    ::MessageBoxA(MainWindow(), why.c_str(), "KOLTOXU", MB_OK | MB_ICONWARNING);
    RefreshAllViews();
    return false;
  }
  // The frame starts loading on a grid of one view.
  if (CVARNViewerApp* app = GetViewerApp()) {
    // Only a study link file can bring film pages.
    app->SetFilmMode(false);
    if (CMainFrame* frame = app->GetMainFrame(); frame && frame->m_hWnd) frame->BeginStudyLoading(1, 1);
  }
  // Cases that `break` share the failure path after the switch; those that succeed return
  // directly.
  switch (GetFileKind(path)) {
    case 0: {
      const std::shared_ptr<const viewer::CLinkProfile> loaded = viewer::CLinkProfile::Read(path);
      const viewer::CLinkProfile& profile = *loaded;
      // Film mode, image size, server and language come from the link file and are set before
      // OpenLinkFile, which reads the current server from the context to register it and to size
      // the download semaphore.
      if (CVARNViewerApp* app = GetViewerApp()) {
        app->SetFilmMode(!profile.GetString("FILM", "NbFi").empty());
        app->SetCareImageSize(profile.GetInt("CARE", "ImWi", -1), profile.GetInt("CARE", "ImHe", -1));
      }
      viewer::CViewerContext::Get().SetCurrentServer(profile.GetString("GENERAL", "SN"),
                                                     profile.GetInt("GENERAL", "SSL", 0) == 1);
      const std::string language = profile.GetString("GENERAL", "LG");
      if (CVARNViewerApp* app = GetViewerApp(); app && !language.empty()) {
        // The link file fixes the language for the whole run.
        app->GetInternationalization().SetLanguage(language);
        app->GetInternationalization().SetEnabled(false);
      }
      const bool opened = OpenLinkFile(path);
      if (opened) WarnIfAllStudiesOld();
      // Posted whether or not the studies were read: without a study at the linked index, the grid
      // falls back to one view.
      PostStudyLayout();
      if (opened) return true;
      break;
    }
    case 3: {
      if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) break;
      PostToMain(UM_SET_SERIES_GRID, 1, 1);
      if (CVARNViewerApp* app = GetViewerApp())
        if (CMainFrame* frame = app->GetMainFrame()) frame->SetImageLayout(1, 1);
      // Owned here until AddExamen takes it, hence the delete when the file cannot be read.
      auto* study = new CVARNExamen();
      if (!study->OpenDicomFile(path)) {
        delete study;
        break;
      }
      AddExamen(study);
      m_documentPath = path;
      // The list was emptied at the start, so the study just added is number 0. Its first series
      // goes to the first view only.
      DisplayExamen(0, 0, false, false, nullptr);
      return true;
    }
    case 2:
      return true;
    default:
      break;
  }
  // ReadStudies can fail after adding some studies; they are removed here so that a failed opening
  // never leaves a partly filled document.
  RemoveAllExamens();
  RefreshAllViews();
  return false;
}

// Expects the current server to be set in the viewer context already. The order counts: the
// semaphore is opened with the server's thread limit before the studies are read, and m_updating
// is looked at only afterwards, because ReadStudies sets it.
bool CVARNViewerDoc::OpenLinkFile(const std::string& path) {
  RegisterServerAsGateway();
  m_documentPath = path;
  const std::shared_ptr<const viewer::CLinkProfile> loaded = viewer::CLinkProfile::Read(path);
  const viewer::CLinkProfile& profile = *loaded;
  m_updateRequested = profile.HasKey("STUDY0", "UPDATE");
  SendToMain(UM_SERIES_DISPLAYED, 0, 0);
  const std::string server = viewer::CViewerContext::Get().GetCurrentServer();
  viewer::CViewerContext::Get().OpenServerSemaphore(DbGetMaxDownloadThreads(server));
  const bool read = ReadStudies(path);
  if (m_updating && MainWindow()) SendToMain(UM_START_STUDY_UPDATE, 1, 0);
  return read;
}

void CVARNViewerDoc::WarnIfAllStudiesOld() { WarnIfAllStudiesOld(static_cast<long long>(std::time(nullptr))); }

// Takes the present time as a parameter, so the age can be computed for any moment. Only the
// newest study counts: one recent study is enough to suppress the warning.
void CVARNViewerDoc::WarnIfAllStudiesOld(long long now) {
  // Serves as the "no date found" mark. Studies without a valid date, or dated 1900 or earlier, do
  // not raise it, and if none does, no warning is given.
  const long long origin = DaysFromCivil(1900, 1, 1) * 86400;
  long long newest = origin;
  for (CVARNExamen* study : m_studies) {
    long long date = 0;
    if (ParseStudyDate(study->GetStudyDate(), date)) newest = std::max(newest, date);
  }
  CVARNViewerApp* app = GetViewerApp();
  if (!app || newest == origin) return;
  const CViewerPreferences& preferences = app->GetPreferences();
  if (!preferences.displayOldStudy || !preferences.avertiseOldStudy) return;
  const int period = preferences.periodToConsiderStudyAsOld;
  // With a period of 30, a newest study of 30 days and 15 hours gives an age of 30 and stays
  // silent; from 31 full days on the warning appears. A date in the future gives zero or a
  // negative age.
  const long long age = (now - newest) / 86400;  // whole days, truncated toward zero
  if (age <= period) return;
  char text[512];
  std::snprintf(text, sizeof text, Tr("Warning, all the studies are oldest than %d days"), period);
  ::MessageBoxA(MainWindow(), text, "KOLTOXU", MB_OK | MB_ICONWARNING);
}

// Stops with false at the first study that cannot be read; those added before it stay in the
// document and are left for the caller to remove.
bool CVARNViewerDoc::ReadStudies(const std::string& path) {
  const std::shared_ptr<const viewer::CLinkProfile> loaded = viewer::CLinkProfile::Read(path);
  const viewer::CLinkProfile& profile = *loaded;
  const int count = profile.GetInt("STUDY", "COUNT", 0);
  if (count < 1) return false;
  // The count announced bounds the study numbers; the studies read are the sections the
  // file holds (a count of billions reads the few there are), at most kMaxStudySeries.
  std::vector<int> held = profile.SectionIndexesHeld("STUDY", count);
  if (held.size() > static_cast<size_t>(kMaxStudySeries)) {
    KxDiagnosticAt(KxLevel::Warning, "%s lists %zu studies: only the first %d are read\n", path.c_str(), held.size(),
                   kMaxStudySeries);
    held.resize(kMaxStudySeries);
  }
  for (int i : held) {
    auto* study = new CVARNExamen();
    // While the file is being read, the number is that of the study's section. AddExamen then
    // replaces it with the position in the list: sections 0, 2 and 5 become studies 0, 1 and 2.
    // ReadStudy and ReadSeries must therefore both run before AddExamen.
    study->SetStudyNumber(i);
    study->SetLinkFileStudy(true);
    if (!study->ReadStudy(path)) {
      delete study;
      return false;
    }
    // One study that asks for updates is enough to switch them on for the document.
    if (study->GetUpdateFlag()) m_updating = true;
    study->ReadSeries(path);
    AddExamen(study);
  }
  // The general section names the study the file was made for. The comparison ignores case, and
  // the first match supplies the study and series remembered as the linked ones; without a match
  // both members keep their values.
  const std::string uid = profile.GetString("GENERAL", "StudyInstanceUID").substr(0, 260);
  for (int i = 0; i < m_studyCount; ++i)
    if (strcasecmp(m_studies[i]->GetStudyInstanceUID().c_str(), uid.c_str()) == 0) {
      m_linkFileStudy = i;
      m_linkFileSerie = m_studies[i]->GetSelectedSeries();
      break;
    }
  return true;
}

// Keeps the stored protocol in step with the way the server was reached: 1 for SSL, 0 otherwise.
// Nothing is written when the lookup itself fails, since it is then unknown whether to insert or
// to update.
void CVARNViewerDoc::RegisterServerAsGateway() {
  const auto& context = viewer::CViewerContext::Get();
  const std::string server = context.GetCurrentServer();
  if (server.empty()) return;
  bool exists = false;
  if (!DbGatewayExists(server, exists)) return;
  const int protocol = context.IsCurrentServerSSL() ? 1 : 0;
  if (exists)
    DbSetGatewayProtocol(server, protocol);
  else
    DbInsertGateway(server, server, protocol);
}

bool CVARNViewerDoc::DownloadStudyLinkFile(const std::string& server, int userId, const std::string& key,
                                           int studyCode, int type, std::string& path, bool https) {
  return DownloadLinkFile(true, server, userId, key, studyCode, type, path, https);
}

bool CVARNViewerDoc::DownloadSeriesLinkFile(const std::string& server, int userId, const std::string& key,
                                            int studyCode, int type, std::string& path, bool https) {
  return DownloadLinkFile(false, server, userId, key, studyCode, type, path, https);
}

// Fetches the link file into the temporary folder and returns its name in `path`. On success the
// file belongs to the caller, who has to delete it, as UpdateAllStudies does. `path` is already
// set when a later step fails, so only the return value tells whether the file is there.
bool CVARNViewerDoc::DownloadLinkFile(bool study, const std::string& server, int userId, const std::string& key,
                                      int studyCode, int type, std::string& path, bool https) {
  char folder[MAX_PATH] = {};
  if (GetTempPathA(MAX_PATH, folder) == 0) return false;
  char name[MAX_PATH + 64] = {};
  // Study code 42 with type 3 gives LF-EXAMEN-42-3.xxx for a study and liaison42-3.xxx for a
  // series. GetTempPathA ends the folder with a backslash, so none is added.
  std::snprintf(name, sizeof name, study ? "%sLF-EXAMEN-%d-%d.xxx" : "%sliaison%d-%d.xxx", folder, studyCode, type);
  path = name;
  ::DeleteFileA(path.c_str());
  const std::string url = study ? BuildStudyLinkPhpUrl(server, userId, key, studyCode, type, https)
                                : BuildLinkImageUrl(server, userId, key, studyCode, type, https);
  std::vector<unsigned char> body;
  const viewer::FetchResult result = viewer::FetchUrl(url, server, body);
  if (!result.complete) return false;
  // Created exclusively: a file planted under this name since the delete is never written through.
  FILE* out = std::fopen(path.c_str(), "wbx");
  if (!out) return false;
  const bool written = std::fwrite(body.data(), 1, body.size(), out) == body.size();
  // Closed in its own statement so that this happens after a short write too; an open file could
  // not be deleted below on Windows.
  const bool closed = std::fclose(out) == 0;
  if (!(written && closed)) {
    ::DeleteFileA(path.c_str());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- studies

IDictationStudy* CVARNViewerDoc::GetExamen(int index) const {
  if (index < 0 || index >= static_cast<int>(m_dictationStudies.size())) return nullptr;
  return m_dictationStudies[index].get();
}

CVARNExamen* CVARNViewerDoc::GetExamen(int index) {
  if (index < 0 || index >= m_studyCount) return nullptr;
  return m_studies[index];
}

CVARNSerie* CVARNViewerDoc::GetSerie(int study, int serie) {
  CVARNExamen* examen = GetExamen(study);
  return examen ? examen->GetSerie(serie) : nullptr;
}

CVARNExamen* CVARNViewerDoc::FindExamenByStudyUID(const std::string& uid) {
  for (CVARNExamen* study : m_studies)
    if (study->GetStudyInstanceUID() == uid) return study;
  return nullptr;
}

// The study is recognised by its first series alone, so an empty study is passed over. Null when
// no protocol is applied.
CVARNExamen* CVARNViewerDoc::GetHangingProtocolExamen() {
  // Added after the studies it gathers, so it is usually the last one.
  for (CVARNExamen* study : m_studies) {
    CVARNSerie* first = study->GetSerie(0);
    if (first && first->IsHPSerie()) return study;
  }
  return nullptr;
}

// Builds an extra study whose single series gathers images of the open ones, and shows it in the
// active view. Returns null, with nothing added, when no study contributes an image; a previous
// protocol study is gone by then in any case.
CVARNExamen* CVARNViewerDoc::AddHangingProtocolExamen(const HP::CHP& protocol) {
  // Done first so that the new series does not gather from the old one, and so that at most one
  // such study exists.
  RemoveHangingProtocolExamen();
  auto study = std::make_unique<CVARNExamen>();
  auto* series = new CVARNSerieHP(protocol);
  series->SetSeriesIndex(0);
  series->SetStudy(study.get());
  // The series belongs to the study once AddSerie succeeds. Before that it must be deleted by
  // hand; afterwards the study's unique_ptr disposes of both.
  if (!study->AddSerie(series, nsModality::MG)) {
    delete series;
    return nullptr;
  }
  study->SetSeriesCount(1);
  bool gathered = false;
  for (CVARNExamen* open : m_studies) {
    CVARNSerie* first = open->GetSerie(0);
    // Studies from the tree bar are left out; the source kind of the first series stands for the
    // whole study.
    if (!first || first->GetSourceKind() == viewer::KIND_CD) continue;
    if (series->GatherMammoImages(open)) {
      study->AddHistoryEntry(open->GetStudyDateText());
      gathered = true;
    }
  }
  if (!gathered) return nullptr;
  series->SetImageCount(series->GetImageCount());
  CVARNExamen* added = study.release();
  AddExamen(added);
  CMainFrame* frame = GetViewerApp() ? GetViewerApp()->GetMainFrame() : nullptr;
  if (CVARNViewerView* view = frame ? frame->GetActiveViewPane() : nullptr)
    view->DisplaySerie(added->GetStudyNumber(), 0, added->GetSerie(0));
  return added;
}

bool CVARNViewerDoc::RemoveHangingProtocolExamen() {
  CVARNExamen* study = GetHangingProtocolExamen();
  if (!study) return false;
  const auto at = std::find(m_studies.begin(), m_studies.end(), study);
  const int index = static_cast<int>(at - m_studies.begin());
  // Views showing the study let go of its series, and its downloads stop, before anything is
  // deleted; otherwise they would go on using freed memory.
  for (CVARNViewerView* view : Views())
    if (view->GetCurrentExamenIndex() == index) view->SetCurrentSerie(nullptr);
  if (CVARNSerie* first = study->GetSerie(0)) first->StopDownloadThreads();
  // Both lists lose the same position, the wrapper before the study it points to. `at` stays valid
  // because this erase works on the other vector.
  m_dictationStudies.erase(m_dictationStudies.begin() + index);
  m_studies.erase(at);
  delete study;
  m_studyCount = static_cast<int>(m_studies.size());
  viewer::CViewerContext::Get().documentStudyCount.store(m_studyCount);
  // The studies after it take their new positions.
  for (int i = index; i < m_studyCount; ++i) m_studies[i]->SetStudyNumber(i);
  return true;
}

// Takes ownership of the study and appends it. A hanging protocol study at the end is deleted
// first: with A, B and a protocol study open, adding C gives A, B, C, with C as number 2. The
// protocol has to be applied again to include C.
bool CVARNViewerDoc::AddExamen(CVARNExamen* study) {
  if (!m_studies.empty()) {
    CVARNSerie* first = m_studies.back()->GetSerie(0);
    if (first && first->IsHPSerie()) {
      first->StopDownloadThreads();
      delete m_studies.back();
      m_studies.pop_back();
      m_dictationStudies.pop_back();
    }
  }
  study->SetStudyNumber(static_cast<int>(m_studies.size()));
  m_studies.push_back(study);
  m_dictationStudies.push_back(std::make_unique<DictationStudy>(study));
  m_studyCount = static_cast<int>(m_studies.size());
  viewer::CViewerContext::Get().documentStudyCount.store(m_studyCount);
  return true;
}

// The order is what makes this work: downloads stop, views drop their series, and only then are
// the studies deleted, from the last to the first, each after its dictation wrapper.
void CVARNViewerDoc::RemoveAllExamens() {
  StopAllDownloads();
  for (CVARNViewerView* view : Views()) view->SetCurrentSerie(nullptr);
  while (!m_studies.empty()) {
    m_dictationStudies.pop_back();
    delete m_studies.back();
    m_studies.pop_back();
  }
  m_studyCount = 0;
  viewer::CViewerContext::Get().documentStudyCount.store(0);
}

// D:\cd\DICOMDIR gives D:\cd, and either kind of slash is accepted. A bare file name gives an
// empty string.
std::string CVARNViewerDoc::GetDocumentFolder() const {
  const size_t end = m_documentPath.find_last_of("\\/");
  return end == std::string::npos ? std::string() : m_documentPath.substr(0, end);
}

// Places series from view `first` onward, or from the first view when it is null or not found.
// fillAll places all series from `serie` on, otherwise just that one; continueNext goes on with
// the following studies if the preference allows it. False when there is no view or no such study,
// though reference lines are cleared even then.
bool CVARNViewerDoc::DisplayExamen(int study, int serie, bool continueNext, bool fillAll, CVARNViewerView* first) {
  CVARNViewerApp* app = GetViewerApp();
  continueNext = continueNext && app && app->GetPreferences().openNextStudy;
  m_referenceLines = false;
  ClearReferenceLines();
  RefreshAllViews();
  std::vector<CVARNViewerView*> views = Views();
  CVARNExamen* examen = GetExamen(study);
  if (views.empty() || !examen) return false;
  // Series that leave the screen should not compete with the new ones. UpdateAllSeriesCounters at
  // the end starts the downloads of what is then displayed.
  PauseDownloads();
  for (CVARNViewerView* view : views)
    if (view->GetCineDirection() != 0) view->SetCine(0);
  size_t at = 0;
  if (first) {
    auto found = std::find(views.begin(), views.end(), first);
    if (found != views.end()) at = static_cast<size_t>(found - views.begin());
  }
  serie = std::max(serie, 0);
  int toPlace = fillAll ? examen->GetSerieListCount() - serie : 1;
  bool cineSet = false;
  while (toPlace > 0 && at < views.size()) {
    CVARNViewerView* view = views[at++];
    view->DisplaySerie(study, serie, examen->GetSerie(serie));
    // Only the first existing series placed by this call decides whether cine starts at display.
    if (!cineSet && examen->GetSerie(serie)) {
      view->Cine().SetAtDisplay(view->IsCurrentSerieCine());
      cineSet = true;
    }
    ++serie;
    --toPlace;
  }
  // Goes on only when this study is fully placed and a view is left. With six views, fillAll, and
  // studies of four and three series, the first takes views 0 to 3 and the second puts its first
  // two series in views 4 and 5; its third finds no view, so the chain ends.
  if (toPlace <= 0 && at < views.size() && continueNext && study + 1 < m_studyCount)
    DisplayExamen(study + 1, 0, continueNext, fillAll, views[at]);
  return UpdateAllSeriesCounters();
}

void CVARNViewerDoc::PostStudyLayout() { PostStudyLayout(m_linkFileStudy); }

// The grid follows the stored layout for the study's main modality. A missing study, a failed
// lookup or a zero count leaves one column and one row.
void CVARNViewerDoc::PostStudyLayout(int index) {
  int columns = 1, rows = 1;
  if (CVARNExamen* study = GetExamen(index)) {
    int c = 0, r = 0;
    if (DbGetModalitySeriesLayoutByCode(static_cast<nsModality::E_MODALITIES>(study->GetMainModality(true)), c, r) &&
        c > 0 && r > 0) {
      columns = c;
      rows = r;
    }
  }
  PostToMain(UM_SET_SERIES_GRID, static_cast<WPARAM>(columns), static_cast<LPARAM>(rows));
}

// Fetches one fresh link file with the first study's identifiers and lets every open study take
// its changes from it. Returns true when at least one study reported a change.
bool CVARNViewerDoc::UpdateAllStudies() {
  CVARNExamen* first = GetExamen(0);
  if (!first) return false;
  const auto& context = viewer::CViewerContext::Get();
  std::string path;
  if (!DownloadStudyLinkFile(context.GetCurrentServer(), first->GetUserId(), first->GetKey(), first->GetStudyCode(),
                             first->GetLinkType(), path, context.IsCurrentServerSSL()))
    return false;
  bool changed = false, allComplete = true;
  std::vector<CVARNViewerView*> views = Views();
  // One list for the whole update: what every study received.
  m_updateRecords.clear();
  for (CVARNExamen* study : m_studies) {
    // Taken anew for each study, because an earlier one in the loop may have caused the views to
    // be displayed again. The same positions are then used to look up the series once more, as the
    // update may have changed the study's list.
    std::vector<std::pair<int, int>> placed;
    for (CVARNViewerView* view : views) placed.push_back({view->GetDisplayedStudy(), view->GetDisplayedSerie()});
    auto records = study->UpdateFromLinkFile(path, placed);
    for (const auto& record : records) m_updateRecords.push_back({record.kind, record.text});
    if (!records.empty()) {
      for (size_t i = 0; i < views.size(); ++i)
        views[i]->DisplaySerie(placed[i].first, placed[i].second, GetSerie(placed[i].first, placed[i].second));
      RefreshAllViews();
      changed = true;
    }
    if (study->GetUpdateFlag()) allComplete = false;
  }
  ::DeleteFileA(path.c_str());
  // Updating ends only if it was running and no study still carries its update flag. In all other
  // cases it is switched on.
  if (m_updating && allComplete) {
    SendToMain(UM_STOP_STUDY_UPDATE, 1, 0);
    m_updating = false;
  } else {
    SendToMain(UM_START_STUDY_UPDATE, 1, 0);
    m_updating = true;
  }
  return changed;
}

// ---------------------------------------------------------------- downloads

void CVARNViewerDoc::StopAllDownloads() {
  for (CVARNExamen* study : m_studies)
    for (int i = 0; i < study->GetSerieListCount(); ++i)
      if (CVARNSerie* serie = study->GetSerie(i)) serie->StopDownloadThreads();
}

// Complete series are skipped, as they have nothing left to pause. UpdateAllSeriesCounters and
// ResumeNextDownload are the counterparts that start downloads again.
void CVARNViewerDoc::PauseDownloads() {
  for (CVARNExamen* study : m_studies)
    for (int i = 0; i < study->GetSerieListCount(); ++i)
      if (CVARNSerie* serie = study->GetSerie(i); serie && !serie->IsFullyLoaded()) serie->PauseDownload();
}

// A view without a series counts as done, so an empty grid gives true.
bool CVARNViewerDoc::AreViewSeriesDownloaded() const {
  for (CVARNViewerView* view : Views())
    if (CVARNSerie* serie = view->GetCurrentSerie(); serie && !serie->IsFullyLoaded()) return false;
  return true;
}

// Background loading waits until every displayed series is complete. Then each study marked to
// load all its series starts its first incomplete one: the break leaves only the inner loop, so
// several studies can load side by side.
void CVARNViewerDoc::ResumeNextDownload() {
  if (!AreViewSeriesDownloaded()) return;
  for (CVARNExamen* study : m_studies) {
    if (!study->GetLoadAllSeries()) continue;
    for (int i = 0; i < study->GetSerieListCount(); ++i)
      if (CVARNSerie* serie = study->GetSerie(i); serie && !serie->IsFullyLoaded()) {
        serie->StartDownload(0, true, viewer::FORMAT_OWN);
        break;
      }
  }
}

// Starts the download of each displayed, incomplete series at the image its view is showing, so
// that this one comes first. An active index of -1 becomes 0. The call to ResumeNextDownload has
// an effect only when nothing displayed is still incomplete.
bool CVARNViewerDoc::UpdateAllSeriesCounters() {
  for (CVARNViewerView* view : Views())
    if (CVARNSerie* serie = view->GetCurrentSerie(); serie && !serie->IsFullyLoaded())
      serie->StartDownload(std::max(view->GetActiveCaseImageIndex(), 0), true, viewer::FORMAT_OWN);
  ResumeNextDownload();
  return true;
}

// Starts at most one download: the first view, in view order, whose series is in state 1 and
// incomplete. `finished` is passed over, even when another view shows it as well.
bool CVARNViewerDoc::StartNextViewDownload(const CVARNSerie* finished) {
  for (CVARNViewerView* view : Views()) {
    CVARNSerie* serie = view->GetCurrentSerie();
    if (!serie || serie == finished || serie->GetState() != 1 || serie->IsFullyLoaded()) continue;
    serie->StartDownload(std::max(view->GetActiveCaseImageIndex(), 0), true, viewer::FORMAT_OWN);
    return true;
  }
  return false;
}

// Gives the series about to start the connection to itself. The result counts the pauses
// requested, and a null `starting` spares no view.
int CVARNViewerDoc::PauseOtherViewDownloads(const CVARNSerie* starting) {
  int paused = 0;
  for (CVARNViewerView* view : Views()) {
    CVARNSerie* serie = view->GetCurrentSerie();
    if (!serie || serie == starting || serie->GetState() != 1) continue;
    serie->PauseDownload();
    ++paused;
  }
  return paused;
}

// The mask is kept in the document and pushed to the images that exist at this moment. Each step
// down to the container may be missing, hence the chain of null tests.
void CVARNViewerDoc::SetDisplayedLayers(uint32_t mask) {
  m_displayedLayers = mask;
  for (CVARNExamen* study : m_studies)
    for (int i = 0; i < study->GetSerieListCount(); ++i) {
      CVARNSerie* serie = study->GetSerie(i);
      if (!serie) continue;
      for (int k = 0; k < serie->GetImageCount(); ++k) {
        CViewerImage* image = serie->GetImageAt(k);
        if (!image) continue;
        // The measurement and annotation managers of the image's current presentation.
        const boost::shared_ptr<CImagePresentation> presentation = image->GetPresentation();
        if (!presentation) continue;
        for (const auto& manager : {presentation->GetMeasureManager(), presentation->GetAnnotationManager()})
          if (manager && manager->GetContainer()) manager->GetContainer()->SetDisplayedLayers(static_cast<int>(mask));
      }
    }
}

namespace {
// The loaded image at the view's active cell, or null.
CViewerImage* ActiveImageOf(CVARNViewerView* view) {
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  const int index = view ? view->GetActiveCaseImageIndex() : -1;
  if (!serie || index < 0 || index >= serie->GetImageCount()) return nullptr;
  CViewerImage* image = serie->GetImage(index);
  return image && image->IsLoaded() ? image : nullptr;
}
}  // namespace

void CVARNViewerDoc::ClearReferenceLines() {
  for (CVARNViewerView* view : Views()) {
    CVARNSerie* serie = view->GetCurrentSerie();
    if (!serie) continue;
    for (int k = 0; k < serie->GetImageCount(); ++k)
      if (CViewerImage* image = serie->GetImageAt(k)) image->ResetImageGEManager();
  }
}


// ---------------------------------------------------------------- manual synchronisation

namespace {
// The slice plane of an image, or null when it has none.
CGSlicePlan* PlaneOf(CViewerImage* image) {
  CVARNImage* object = image ? image->GetImageObject() : nullptr;
  CGSlicePlan* plane = object ? object->GetGSlicePlan() : nullptr;
  return plane && plane->IsInit() ? plane : nullptr;
}
}  // namespace

// Null stands for both no mark and several marks, since neither tells which image to align on.
CViewerImage* CVARNViewerDoc::FindSingleKeyImage(CVARNViewerView* view) {
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  if (!serie) return nullptr;
  CViewerImage* found = nullptr;
  for (int k = 0; k < serie->GetImageCount(); ++k) {
    CViewerImage* image = serie->GetImageAt(k);
    if (!image || !image->IsKeyImageMarked()) continue;
    if (found) return nullptr;  // more than one
    found = image;
  }
  return found;
}

// Needed to forget a former setup: SetupManualSynchro adds or replaces entries but does not empty
// the map.
void CVARNViewerDoc::ResetManualSynchro() { m_synchroPlanes.clear(); }

// The series pointer serves only as a key. The plane stays owned by the document and is valid
// until the next reset or setup.
const CGSlicePlan* CVARNViewerDoc::GetSynchroPlane(const CVARNSerie* serie) const {
  auto it = m_synchroPlanes.find(serie);
  return it == m_synchroPlanes.end() ? nullptr : it->second.get();
}

// Checks everything first and stores afterwards, so a failure leaves the planes of an earlier
// setup as they were. With `marked` the reference is the single marked image of each series,
// otherwise the image in the active cell. On false, `message` holds the translated reason and
// method.
bool CVARNViewerDoc::SetupManualSynchro(CVARNViewerView* view, std::string& message, bool marked) {
  message.clear();
  // `reason` is translated; the method that follows it too.
  const auto fail = [&](const char* reason) {
    message = std::string(reason) +
              (marked ? Tr(" \nMETHOD: you must mark exactly one image in each series you want to synchronize.\n"
                           "The series must be parallel and must contain at least 10 images")
                      : Tr(" \nMETHOD: Open at least 2 parallel series containing at least 10 images each."));
    return false;
  };
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  if (!serie) return fail(Tr("The current series is empty"));
  // Nine images are refused and ten accepted; the same limit applies to the other series below.
  if (serie->GetImageCount() <= 9)
    return fail(Tr("The current series does not contain enough images. The volume must contain at least 10 images"));
  CViewerImage* reference = marked ? FindSingleKeyImage(view) : ActiveImageOf(view);
  if (!reference)
    return fail(marked ? Tr("Please MARK an image in the active series")
                       : Tr("There is no SELECTED image in the active series"));
  CGSlicePlan* plane = PlaneOf(reference);
  if (!plane)
    return fail(marked ? Tr("The series corresponding to the MARKED image cannot be synchronized")
                       : Tr("The SELECTED series cannot be synchronized"));
  int succeeded = 0;
  // Holds copies of the planes until all views have passed, so that nothing is stored for a setup
  // that fails halfway.
  std::vector<std::pair<const CVARNSerie*, CGSlicePlan>> found;
  for (CVARNViewerView* other : Views()) {
    CVARNSerie* otherSerie = other->GetCurrentSerie();
    // Empty views are ignored, but a view that has a series must also supply an image, or the
    // whole setup fails.
    if (other == view || !otherSerie) continue;
    CViewerImage* image = marked ? FindSingleKeyImage(other) : ActiveImageOf(other);
    if (!image)
      return fail(marked ? Tr("The current series is empty") : Tr("There is no selected image in the second series"));
    CGSlicePlan* otherPlane = PlaneOf(image);
    if (!otherPlane) return fail(Tr("One of the MARKED images cannot be synchronized"));
    if (!plane->IsParallel(otherPlane)) return fail(Tr("The series are not parallel"));
    if (otherSerie->GetImageCount() <= 9) return fail(Tr("All synchronized series should have at least 10 images"));
    found.push_back({otherSerie, *otherPlane});
    ++succeeded;
  }
  if (succeeded == 0) return fail(Tr("There is no selected image in the second series"));
  for (auto& [s, p] : found) m_synchroPlanes[s] = std::make_unique<CGSlicePlan>(p);
  // The marks of the reference series have served their purpose. They are cleared only here, so
  // after a failed attempt the user still finds them.
  if (marked)
    for (int k = 0; k < serie->GetImageCount(); ++k)
      if (CViewerImage* image = serie->GetImageAt(k)) image->SetKeyImageMark(false);
  m_synchroPlanes[serie] = std::make_unique<CGSlicePlan>(*plane);
  return true;
}

// ---------------------------------------------------------------- the DICOMDIR tree bar

// The tree bar's view of the document: the studies it describes become studies of CD
// series (one image per file, read when shown).
class CVARNViewerDoc::CdBrowseLink : public cdbrowse::ICdBrowseDocument {
 public:
  explicit CdBrowseLink(CVARNViewerDoc& doc) : m_doc(doc) {}

  // Returns the study number, which equals its position in the list, or -1 when the study is not
  // open.
  int FindExamenByStudyUID(const std::string& uid) override {
    CVARNExamen* study = m_doc.FindExamenByStudyUID(uid);
    return study ? study->GetStudyNumber() : -1;
  }

  // Builds the complete study before handing it to the document, whose index it returns. An
  // unknown modality still gets a series, created as OT; a modality for which no series can be
  // created is skipped without using up an index.
  int AddExamen(const cdbrowse::CdStudy& described) override {
    auto study = std::make_unique<CVARNExamen>();
    study->SetStudyInstanceUID(described.instanceUID);
    study->SetDescription(described.description);
    study->SetStudyDate(described.date);
    study->SetPatientName(described.patientName);
    int index = 0;
    for (const cdbrowse::CdSeries& s : described.series) {
      const int modality = nsModality::GetModalityTypeEx(s.modality.c_str());
      CVARNSerie* serie = CreateSerieByModality(modality < 0 ? nsModality::OT : modality);
      if (!serie) continue;  // presentation objects are not image series
      serie->SetSourceKind(viewer::KIND_CD);
      serie->SetStudy(study.get());
      serie->SetSeriesIndex(index);
      serie->SetDescription(s.description);
      int position = 0;
      for (const cdbrowse::CdImage& file : s.images) {
        auto* image = new CViewerImage(serie);
        // Positions advance only for files that are accepted: of three files with the second
        // refused, the others get 0 and 1 and the count is 2.
        if (!image->SetLocalFile(file.path, position)) {
          delete image;
          continue;
        }
        serie->InsertImage(image);
        ++position;
      }
      serie->SetImageCount(position);
      serie->UpdateFastScrollStep();
      study->AddSerie(serie, modality);
      ++index;
    }
    study->SetSeriesCount(study->GetSerieListCount());
    if (described.selectedSeries >= 0) study->SetSelectedSeries(described.selectedSeries);
    // The series hold a plain pointer to the study, and it stays valid through the release because
    // the object does not move.
    CVARNExamen* added = study.release();
    if (!m_doc.AddExamen(added)) {
      delete added;
      return -1;
    }
    return added->GetStudyNumber();
  }

  void PostStudyLayout(int study) override { m_doc.PostStudyLayout(study); }

  void DisplayExamen(int study, int series, bool wholeRoot, bool studyOnly) override {
    // The whole root continues with the next studies; a study fills the views with its series.
    m_doc.DisplayExamen(study, std::max(series, 0), wholeRoot, studyOnly, nullptr);
  }

  // Besides the title, this sets the path from which GetDocumentFolder derives its folder.
  void SetPathName(const std::string& path) override {
    m_doc.m_documentPath = path;
    m_doc.SetTitle(path.c_str());
  }

  void RefreshAllViews() override { m_doc.RefreshAllViews(); }

  std::vector<cdbrowse::CdServerStudy> GetServerStudies() override {
    std::vector<cdbrowse::CdServerStudy> studies;
    for (CVARNExamen* study : m_doc.m_studies) {
      // Only studies read from a link file are reported, which leaves out those the tree bar added
      // itself.
      if (!study->IsLinkFileStudy()) continue;
      cdbrowse::CdServerStudy out;
      out.patientName = study->GetPatientName();
      out.dateText = study->GetStudyDate().substr(0, 10);
      out.description = study->GetDescription();
      for (int i = 0; i < study->GetSerieListCount(); ++i) {
        CVARNSerie* serie = study->GetSerie(i);
        if (!serie) continue;
        cdbrowse::CdServerSeries s;
        s.modality = nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(serie->GetModality()));
        s.description = serie->GetDescription();
        // The count the study link file announces (no image exists before the series'
        // download starts) and the formats the server holds the series in.
        s.imageCount = std::max(serie->GetImageCountExpected(), serie->GetImageCount());
        s.nativeDicom = serie->HasNativeDicom() || serie->HasDicom();
        s.wavelet = serie->HasWavelet();
        s.jpeg = serie->HasJpeg();
        out.series.push_back(std::move(s));
      }
      studies.push_back(std::move(out));
    }
    return studies;
  }

  bool IsMergedModality(const std::string& modality) override {
    const int code = nsModality::GetModalityTypeEx(modality.c_str());
    // An unknown modality has a negative code and is answered with false before the lookup.
    return code >= 0 && CVARNSerie::IsMergedModality(code);
  }

 private:
  CVARNViewerDoc& m_doc;
};

// Created at first use and kept for the life of the document, which owns it. The link refers back
// to the document, so callers must not hold it longer than that.
cdbrowse::ICdBrowseDocument* CVARNViewerDoc::GetCdBrowseDocument() {
  if (!m_cdBrowse) m_cdBrowse = std::make_unique<CdBrowseLink>(*this);
  return m_cdBrowse.get();
}

// ---------------------------------------------------------------- views

std::vector<CVARNViewerView*> CVARNViewerDoc::Views() const {
  std::vector<CVARNViewerView*> views;
  POSITION pos = GetFirstViewPosition();
  while (pos)
    if (auto* view = dynamic_cast<CVARNViewerView*>(GetNextView(pos))) views.push_back(view);
  return views;
}

void CVARNViewerDoc::RefreshAllViews() {
  for (CVARNViewerView* view : Views()) view->UpdateAllCases();
}

void CVARNViewerDoc::ReapplyZoomInAllViews() {
  for (CVARNViewerView* view : Views()) view->ReapplyZoom();
}

// Tells a view which way a synchronized cine is already running elsewhere; the first one found
// decides, and 0 means that none is.
int CVARNViewerDoc::GetLinkedCineDirection(CVARNViewerView* view) const {
  for (CVARNViewerView* other : Views())
    if (other != view && other->GetCineDirection() != 0 && other->HasSynchronizedView())
      return other->GetCineDirection();
  return 0;
}

// The view itself is stopped whether synchronized or not, the others only when they are
// synchronized. The loop does not end at the first change, since each linked view has to be
// stopped; the result is true if at least one SetCine reported a change.
bool CVARNViewerDoc::StopLinkedCines(CVARNViewerView* view) {
  bool changed = view && view->SetCine(0) != 0;
  for (CVARNViewerView* other : Views())
    if (other != view && other->HasSynchronizedView() && other->SetCine(0) != 0) changed = true;
  return changed;
}
