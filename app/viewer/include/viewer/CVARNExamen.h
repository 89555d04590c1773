// A study as the viewer holds it: its identification, the values with which its link
// files are asked for, its series (image series, presentation-state series and
// structured-report series) and, for the hanging-protocol study, a history of study
// dates. Studies live on the user-interface thread; the document owns them.
#pragma once

#include <mfc/CObject.h>
#include <studylink/LF_ServerInfos.h>
#include <viewer/CVARNPresentationSerie.h>
#include <viewer/CVARNSerie.h>

#include <rastercore/TI_ID.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Dat_Data;
class Dat_StudyData;

// No study holds more series than this: a link file listing more shows the first ones and
// says so.
constexpr int kMaxStudySeries = 1000;

class CVARNExamen : public CObject, public IPresentationSeriesLookup {
  DECLARE_DYNAMIC(CVARNExamen)

 public:
  // One change an update brought: kind 1 more images in a known series, 0 otherwise.
  struct ChangeRecord {
    int kind = 0;
    std::string text;
  };

  CVARNExamen();
  ~CVARNExamen() override;

  bool ReadStudy(const std::string& path);
  bool ReadSeries(const std::string& path);
  // views: (study number, series position) of each view; positions move when a new image
  // series takes a place before them.
  std::vector<ChangeRecord> UpdateFromLinkFile(const std::string& path, std::vector<std::pair<int, int>>& views);
  bool OpenDicomFile(const std::string& path);
  CVARNSerie* CreateSerie(int index, int modality, int seriesNumber, const std::string& imageType);
  bool AddSerie(CVARNSerie* series, int modality);
  // A presentation-state (PR) or CAD report (SR) series bound to the study; none for other
  // modalities or when the application has that kind switched off.
  CVARNPresentationSerie* CreatePresentationSerie(int modality);
  // Appended to the presentation-state list (PR) or the structured-report list (SR).
  bool AddPresentationSerie(CVARNPresentationSerie* series);
  CVARNSerie* GetSerie(int index) const;
  int GetSerieListCount() const { return static_cast<int>(m_series.size()); }
  // Image series only; PR and SR series are found with FindPresentationSerie.
  CVARNSerie* FindSerie(int seriesNumber, int modality) const;
  // The PR or SR series whose first record has that server series number.
  CVARNPresentationSerie* FindPresentationSerie(int seriesNumber, int modality) const;
  CVARNSerie* FindMergedSerie(int modality) const;
  int GetMainModality(bool skipKO) const;
  // Series 0 when it is the hanging-protocol series, else none.
  CVARNSerie* GetHPSerie() const;
  bool FillStudyData(Dat_StudyData* node) const;
  // A new study node of a workspace's patient tree (below parent, not added to it) filled
  // from this study: its identity and the image server it was read from, so that the
  // workspace's exports can be archived to that server.
  Dat_StudyData* CreateStudyData(Dat_Data* parent) const;
  void SetPatientSizeAndWeight(double size, double weight);
  void DeleteSeries();
  void DeletePresentationSeries();
  int GetUpdateState() const { return m_updateState; }
  void SetUpdateState(int state) { m_updateState = state; }
  void ReadUpdateFlag(const std::string& path);

  // The 3D reference point the study carries (patient coordinates), shared by the traces
  // its images show; null when it carries none.
  TI_IDVec* GetReferencePoint() const { return m_referencePoint.get(); }
  void SetReferencePoint(const TI_3Vec& point);
  // History of the hanging-protocol study.
  void AddHistoryEntry(const std::string& key);
  int GetHistoryCount() const { return static_cast<int>(m_history.size()); }
  bool GetHistoryEntry(int position, std::string& text, bool raw) const;
  // Stores which history position slot 0 (current) or 1 (prior) shows.
  void SetHistoryOrder(int slot, int position) const;
  static int GetHistoryOrder(int slot);
  static void ResetHistoryOrder();
  // The study date as a sortable key: year, month, day, hour, minute and second.
  std::string GetStudyDateText() const;

  // The series menu: a grey title "< Study n, date description >" (marked UPDATED after an
  // update), then one item per series, the selected one ticked when asked.
  std::string GetSeriesMenuTitle() const;
  bool AppendSeriesMenu(bool checkSelected, ZRMFC_MenuXP& menu, UINT& id);
  // One item of the mammography menu for a history position.
  std::string GetMammoMenuText(int position) const;
  bool AddMammoMenuItems(int position, bool tick, ZRMFC_MenuXP& menu, UINT& id);

  // Starts the downloads of the presentation-state and structured-report series.
  void StartPresentationDownloads();

  // The presentation objects of an image over the presentation-state list (GSPS) and the
  // structured-report list (CAD), walked in order up to an empty entry.
  // Position over the whole list of the object the image shows, -1 when none.
  int GetPresentationObjectPosition(CViewerImage& image) const;
  int GetCadObjectPosition(CViewerImage& image) const;
  int GetPresentationObjectCount(CViewerImage& image) const;
  int GetCadObjectCount(CViewerImage& image) const;
  // The series holding object number position of the image, with the index inside it.
  CVARNPresentationSerie* FindPresentationObject(int position, CViewerImage& image, int& index) const;
  CVARNPresentationSerie* FindCadObject(int position, CViewerImage& image, int& index) const;
  bool HasPresentationObject(CViewerImage& image) const;
  bool HasCadObject(CViewerImage& image) const;
  // Context-menu entries, ids from 31111 (presentation states) and 31211 (CAD).
  bool AppendPresentationMenuItems(ZRMFC_MenuXP& menu, CViewerImage& image) const;
  bool AppendCadMenuItems(ZRMFC_MenuXP& menu, CViewerImage& image) const;
  bool HasActiveGsps(CViewerImage& image) const;
  bool HasActiveCadSR(CViewerImage& image) const;
  // Applies object number position of the image (over the list) to the image; false when
  // there is none.
  bool ApplyPresentationObject(int position, CViewerImage& image) const;
  bool ApplyCadObject(int position, CViewerImage& image) const;
  // What the images ask through CImageInfoForPresentation::HasPresentationOfKind.
  bool HasPresentationStateFor(const std::string& sopInstanceUid) const override;
  bool HasCadReportFor(const std::string& sopInstanceUid) const override;

  // Fields.
  int GetStudyNumber() const { return m_studyNumber; }
  void SetStudyNumber(int number) { m_studyNumber = number; }
  int GetSeriesCountRead() const { return m_seriesCountRead; }
  // Why the study shows fewer series than its link file announces (empty when it shows
  // them all): an announced count beyond kMaxStudySeries, or more series listed than that.
  const std::string& GetListingNotice() const { return m_listingNotice; }
  int GetSelectedSeries() const { return m_selectedSeries; }
  void SetSelectedSeries(int index) { m_selectedSeries = index; }
  int GetSeriesCount() const { return m_seriesCount; }
  void SetSeriesCount(int count) { m_seriesCount = count; }
  int GetLinkType() const { return m_linkType; }
  int GetUserId() const { return m_userId; }
  int GetStudyCode() const { return m_studyCode; }
  bool GetUpdateFlag() const { return m_updateFlag; }
  const std::string& GetKey() const { return m_key; }
  const std::string& GetStudyDate() const { return m_studyDate; }
  void SetStudyDate(const std::string& date) { m_studyDate = date; }
  const std::string& GetDescription() const { return m_description; }
  void SetDescription(const std::string& text) { m_description = text; }
  const std::string& GetPatientName() const { return m_patientName; }
  void SetPatientName(const std::string& name) { m_patientName = name; }
  const std::string& GetStudyInstanceUID() const { return m_studyInstanceUID; }
  void SetStudyInstanceUID(const std::string& uid) { m_studyInstanceUID = uid; }
  const std::string& GetDictationURL() const { return m_dictationURL; }
  bool IsLinkFileStudy() const { return m_linkFileStudy; }
  void SetLinkFileStudy(bool on) { m_linkFileStudy = on; }
  bool GetLoadAllSeries() const { return m_loadAllSeries; }
  const LF_ServerInfos& GetServerInfos() const { return m_serverInfos; }
  const std::vector<CVARNPresentationSerie*>& GetPresentationSeries() const { return m_presentationSeries; }
  const std::vector<CVARNPresentationSerie*>& GetStructuredReportSeries() const { return m_reportSeries; }

 private:
  bool ReadSeriesRecord(const std::string& path, int k, SDownloadSeriesInfos& record) const;
  std::string ReadSeriesModality(const std::string& path, int k) const;
  std::vector<int> SeriesOrder(const std::string& path, int count);
  void ReadServerInfos(const std::string& path);
  std::string Section() const;

  int m_studyNumber = 0;
  int m_seriesCountRead = 0;
  std::string m_listingNotice;
  int m_selectedSeries = 0;
  int m_seriesCount = 0;
  int m_linkType = 0;
  int m_userId = 0;
  int m_studyCode = 0;
  bool m_updateFlag = false;
  std::string m_key;
  std::vector<CVARNSerie*> m_series;              // owned, ordered by series index
  std::vector<CVARNPresentationSerie*> m_presentationSeries;  // owned
  std::vector<CVARNPresentationSerie*> m_reportSeries;        // owned
  std::string m_studyDate, m_description, m_patientName, m_studyInstanceUID, m_dictationURL;
  bool m_linkFileStudy = false;
  bool m_loadAllSeries = false;
  std::vector<std::string> m_history;  // ascending
  std::unique_ptr<TI_IDVec> m_referencePoint;
  LF_ServerInfos m_serverInfos;
  int m_updateState = 0;
};
