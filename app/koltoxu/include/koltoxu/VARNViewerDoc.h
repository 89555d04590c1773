// The one document of the viewer: the studies that are open (owned), the recognition of
// the files handed to it (link file, DICOM or other image file, navigation file,
// DICOMDIR), the reading of a link file or a DICOM file into studies, their placing in
// the views, the downloads of link files from the image server, the study-update state
// the main frame's timer follows, and the coordination of the views for the frame.
// A plain document: the program serves no embedded-object containers.
#pragma once

#include <shell/DictationLink.h>

#include <mfcui/CDocument.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CVARNViewerView;
class CVARNExamen;
class CDicomProperties;
namespace HP {
class CHP;
class CHPConfig;
}
class CVARNSerie;
class CViewerImage;
class CGSlicePlan;
namespace cdbrowse {
class ICdBrowseDocument;
}
class CParametresImage;

class CVARNViewerDoc : public CDocument, public IDictationDocument {
  DECLARE_DYNCREATE(CVARNViewerDoc)

 public:
  CVARNViewerDoc();
  ~CVARNViewerDoc() override;

  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCSTR lpszPathName) override;
  void SetModifiedFlag(BOOL bModified = TRUE) override { m_bModified = bModified; }

  // ---- configuration: the DICOM property rules ("DicomProperties.xml") and the hanging
  // protocols ("HP.xml") of the configuration folder, each written from the shipped copy
  // when missing (an existing file is never overwritten). A folder that cannot be made
  // leaves both unloaded; a file that cannot be written or read leaves its part unloaded.
  void LoadConfiguration(const std::string& folder);
  std::shared_ptr<HP::CHPConfig> GetHPConfig() const { return m_hpConfig; }
  const CDicomProperties* GetDicomProperties() const { return m_dicomProperties.get(); }

  // ---- opening and reading
  // 1 not openable or refused link file, 0 valid link file, 2 navigation file,
  // 4 DICOMDIR, 3 any other file.
  static int GetFileKind(const std::string& path);
  bool OpenFile(const std::string& path);
  bool OpenLinkFile(const std::string& path);
  bool ReadStudies(const std::string& path);
  void RegisterServerAsGateway();
  // Warns when the newest study is older than the PeriodToConsiderStudyAsOld preference
  // (with DisplayOldStudy and AvertiseOldStudy set); now is the time compared with.
  void WarnIfAllStudiesOld();
  void WarnIfAllStudiesOld(long long now);
  // Downloads a study link file (or a series image list) of the image server into a new
  // file of the private temporary folder; false without a message on any failure.
  bool DownloadStudyLinkFile(const std::string& server, int userId, const std::string& key, int studyCode, int type,
                             std::string& path, bool https);
  bool DownloadSeriesLinkFile(const std::string& server, int userId, const std::string& key, int studyCode, int type,
                              std::string& path, bool https);

  // ---- studies (the dictation link reads them through its own interface)
  int GetExamenCount() const override { return m_studyCount; }
  IDictationStudy* GetExamen(int index) const override;
  CVARNExamen* GetExamen(int index);
  CVARNSerie* GetSerie(int study, int serie);
  CVARNExamen* FindExamenByStudyUID(const std::string& uid);
  bool AddExamen(CVARNExamen* study);
  void RemoveAllExamens();
  // The study whose first series is a hanging-protocol series (there is at most one), or null.
  CVARNExamen* GetHangingProtocolExamen();
  // A new study of one hanging-protocol series on the protocol, gathering the MG images
  // of every open study that is not on a CD (each gathering study's date goes into its
  // history); appended to the list and shown in the frame's active view. Null without a
  // study to gather from.
  CVARNExamen* AddHangingProtocolExamen(const HP::CHP& protocol);
  // Removes and deletes the hanging-protocol study; the views that showed it show nothing.
  // False when there is none.
  bool RemoveHangingProtocolExamen();
  // The document path up to its last backslash or slash, empty without one.
  std::string GetDocumentFolder() const;
  const std::string& GetDocumentPath() const { return m_documentPath; }
  // Places series of study N from series I, one per view from the first view (or the
  // given one); with continuation the next study fills the remaining views.
  bool DisplayExamen(int study, int serie, bool continueNext, bool fillAll, CVARNViewerView* first);
  // Posts the series grid of the link-file study's main modality (1164).
  void PostStudyLayout();
  // The same for the main modality of study `study` (1 by 1 when it has no preset).
  void PostStudyLayout(int study);
  // The document as the DICOMDIR tree bar sees it (studies described by the bar are built
  // into CD series here). Owned by the document.
  cdbrowse::ICdBrowseDocument* GetCdBrowseDocument();
  // The study update: a fresh link file merged into every study; true when one changed.
  bool UpdateAllStudies();

  bool IsUpdating() const { return m_updating; }
  bool IsUpdateRequested() const { return m_updateRequested; }
  const std::vector<std::pair<int, std::string>>& GetUpdateRecords() const { return m_updateRecords; }
  // Hands over what the last update added (kind 0 a new series, 1 new images, with a
  // text) and empties the document's list.
  std::vector<std::pair<int, std::string>> TakeUpdateRecords() { return std::exchange(m_updateRecords, {}); }
  int GetLinkFileStudy() const { return m_linkFileStudy; }

  // ---- downloads of the series
  void StopAllDownloads();
  void PauseDownloads();
  bool AreViewSeriesDownloaded() const;
  void ResumeNextDownload();
  bool UpdateAllSeriesCounters();
  // Message 1362: the first view whose current series is another one, waiting (state 1)
  // and not complete, gets its download started; true when one started.
  bool StartNextViewDownload(const CVARNSerie* finished);
  // Message 1363: pauses the waiting (state 1) current series of the other views; the
  // number paused.
  int PauseOtherViewDownloads(const CVARNSerie* starting);

  // ---- the frame's coordination of the views
  void RefreshAllViews();
  void ReapplyZoomInAllViews();
  // Resets the graphic elements of the series shown in the views.
  void ResetShownSeriesGraphics() {}
  // The active view's grid position, reset when the grid changes.
  void ResetFirstViewIndexes() { m_activeRow = m_activeColumn = 0; }
  int GetLinkedCineDirection(CVARNViewerView* view) const;
  bool StopLinkedCines(CVARNViewerView* view);
  // Gives the graphic-element containers of every image of every series of every study
  // that layer mask (command 1017).
  void SetDisplayedLayers(uint32_t mask);
  uint32_t GetDisplayedLayers() const { return m_displayedLayers; }
  bool GetReferenceLines() const { return m_referenceLines; }
  // Removes the reference-line elements of the images of every view's series.
  void ClearReferenceLines();

  // ---- synchronisation of the views ----
  // Whether another view can locate images from, or draw the reference lines of, `view`.
  bool HasLocalizationSource(const CVARNViewerView* view) const;
  bool HasReferenceLineSource(const CVARNViewerView* view) const;
  // Copies a display state to the series of every view that can share `view`'s display.
  void PropagateDisplayState(CVARNViewerView* view, const CParametresImage& state, bool windowing,
                             bool inversionAndVOI, bool geometry, bool filter);
  void SetAllViewsModified(bool geometry);
  void RefreshViewsWithSameFrameOfReference(CVARNSerie* serie);
  void ShowMatchingImageInOtherViews(CVARNViewerView* view);
  bool LocalizeInOtherViews(CVARNViewerView* view);
  // Switches the reference lines; switched on, lines are computed between the views that
  // match, and the flag goes back off when none could be drawn.
  void ToggleReferenceLines(CVARNViewerView* view);
  // ---- manual synchronisation of parallel series (frame command 1640)
  // Forgets the synchronisation plane of every series.
  void ResetManualSynchro();
  // Sets it up from the view: with `marked`, from the one key image of each view's series,
  // else from each view's active image. Every other view's series must be parallel to the
  // view's and hold at least 10 images. False with the reason (and the method) in message.
  bool SetupManualSynchro(CVARNViewerView* view, std::string& message, bool marked);
  // The series' synchronisation plane, or null.
  const CGSlicePlan* GetSynchroPlane(const CVARNSerie* serie) const;
  // The one image of the view's series that carries the key-image mark, or null.
  static CViewerImage* FindSingleKeyImage(CVARNViewerView* view);

 private:
  class DictationStudy;
  class CdBrowseLink;
  std::vector<CVARNViewerView*> Views() const;
  bool DownloadLinkFile(bool study, const std::string& server, int userId, const std::string& key, int studyCode,
                        int type, std::string& path, bool https);

  std::string m_documentPath;
  std::vector<std::pair<int, std::string>> m_updateRecords;
  bool m_updating = false;
  bool m_updateRequested = false;
  bool m_referenceLines = false;
  int32_t m_linkFileStudy = 0, m_linkFileSerie = 0;
  std::shared_ptr<HP::CHPConfig> m_hpConfig;
  std::unique_ptr<CDicomProperties> m_dicomProperties;
  int32_t m_studyCount = 0;
  std::vector<CVARNExamen*> m_studies;  // owned; each study's index is its position
  std::vector<std::unique_ptr<DictationStudy>> m_dictationStudies;
  int32_t m_activeRow = 0, m_activeColumn = 0;
  uint32_t m_displayedLayers = 1073741791u;
  std::unique_ptr<CdBrowseLink> m_cdBrowse;
  // Synchronisation planes of the manually synchronised series.
  std::map<const CVARNSerie*, std::unique_ptr<CGSlicePlan>> m_synchroPlanes;
};
