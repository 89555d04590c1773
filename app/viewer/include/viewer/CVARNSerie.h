// A series as the viewer holds it: its images in display order, its identification and
// modality, the records of the study link file that say where its images are, and its own
// download workers (std::threads, each with its own message queue).
//
// Threads: the user-interface thread owns the series and asks its workers to start, pause,
// restart or stop through thread messages. Workers append images and set loaded flags; the
// image list and the records are guarded by the series' critical section, every flag and
// counter that crosses threads is atomic. A stop joins the workers of the generation, so
// nothing a worker touches is freed while it runs.
#pragma once

#include <corekit/nsModality.h>
#include <mfc/CObject.h>
#include <viewer/CViewerImage.h>
#include <viewer/SDownloadSeriesInfos.h>
#include <viewer/ViewerContext.h>
#include <win32/sync.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CGSlicePlan;
class CVARNExamen;
class Dat_SeriesData;
class CVARNPresentationSerie;
class ZRMFC_MenuXP;

namespace viewer {
// The request carried by UM_DT_DOWNLOAD; the worker that takes it deletes it.
struct CDownloadRequest {
  int firstImage = 0;
  int allImages = 1;
  int format = FORMAT_OWN;
  int workerIndex = 0;
  int reserved = 1;
};
// Removes every UM_DT_DOWNLOAD from the calling thread's queue, deleting its request.
void DiscardDownloadRequests();
// True when the calling thread's queue holds a worker command (not removed).
bool HasPendingDownloadMessage();
}  // namespace viewer

// The worker bookkeeping of a series.
class CVARNDownloadThread {
 public:
  CVARNDownloadThread();
  virtual ~CVARNDownloadThread();
  CVARNDownloadThread(const CVARNDownloadThread&) = delete;
  CVARNDownloadThread& operator=(const CVARNDownloadThread&) = delete;

  // Starts count workers unless the series has some; true when any runs.
  bool StartThreads(int count);
  int GetWorkerCount() const { return m_workerCount.load(); }
  bool HasWorkers() const { return m_workerCount.load() > 0; }
  int GetExitedWorkers() const { return m_exitedWorkers.load(); }
  // Thread ids of the current workers (user-interface thread).
  std::vector<DWORD> GetWorkerIds() const { return m_workerIds; }

  int GetImageSource() const { return m_imageSource.load(); }
  int GetSourceKind() const { return m_sourceKind.load(); }
  void SetSourceKind(int kind) { m_sourceKind.store(kind); }
  bool IsStopRequested() const { return m_stop.load(); }

  void Lock() { EnterCriticalSection(&m_cs); }
  void Unlock() { LeaveCriticalSection(&m_cs); }

 protected:
  // The download procedure of worker index.
  virtual void RunWorker(int index) = 0;
  // Ends the current generation: exit posted, the stop broadcast, the workers joined
  // (the user-interface thread's queue pumped meanwhile), their queues' requests freed.
  void JoinWorkers();

  std::atomic<int> m_imageSource{0};
  std::atomic<bool> m_serverAuthentication{false};
  std::vector<DWORD> m_workerIds;
  std::atomic<int> m_workerCount{0};
  std::atomic<int> m_exitedWorkers{0};
  // The thread waiting in JoinWorkers, woken by each worker that ends.
  std::atomic<DWORD> m_joiningThread{0};
  std::atomic<int> m_nativeThreshold{1000};
  CRITICAL_SECTION m_cs;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_sourceKind{viewer::KIND_SERVER};
  std::vector<std::thread> m_threads;
  bool m_joining = false;  // a stop is under way (user-interface thread)
  // Manual-reset event of this series, set while its workers are told to stop: it ends
  // their waits for the server or CD semaphore (and only theirs).
  HANDLE m_stopEvent = nullptr;
};

class CVARNSerieBase : public CVARNDownloadThread, public CObject {
  DECLARE_DYNAMIC(CVARNSerieBase)

 public:
  CVARNSerieBase();
  ~CVARNSerieBase() override;

  virtual void SetState(int state) { m_state.store(state); }
  int GetState() const { return m_state.load(); }
  virtual bool IsFullyLoaded();
  virtual bool LoadAllImages() { return true; }
  virtual void StartDownload(int firstImage, bool allWorkers, int format);
  virtual void SetImageCount(int count) { m_imageCount.store(count); }
  virtual void RestartDownload(int firstImage, bool allWorkers, int format);
  virtual int GetLoadedCount() = 0;
  // One line of a series link file: an image header "[n]" with the expected number makes
  // and reads an image. False when the image could not be read (reading ends).
  virtual bool ParseImageSection(const char* line, FILE* file, fpos_t* position, int& expected,
                                 const SDownloadSeriesInfos& record) = 0;
  virtual bool IsWorkerShareLoaded(int worker) { (void)worker; return false; }
  virtual void RenumberImages() {}
  virtual bool IsImageSeries() const = 0;
  virtual bool LoadSerie(int format, int worker, bool allImages, int firstImage) = 0;

  // Download control.
  void StopDownloadThreads();
  bool PostToWorker(int worker, UINT message, WPARAM wParam, LPARAM lParam);
  bool ShouldStop();
  bool ReportProgress(int percent);
  bool VerifyLinkInfo();

  // Records of the study link file.
  void SetConnectionInfo(SDownloadSeriesInfos& record);
  void AddSeriesRecord(SDownloadSeriesInfos* record);
  SDownloadSeriesInfos* GetSeriesRecord(int seriesNumber);
  SDownloadSeriesInfos* GetFirstRecord();
  // The first record exists and its image format is neither DICOM (0) nor native DICOM (2):
  // the images were sent compressed and their texts say how.
  bool HasCompressedFormat();
  bool SetRecordImageCount(int count, int seriesNumber);
  int GetRecordCount();

  int GetImageCountExpected() const { return m_imageCount.load(); }
  int GetSeriesIndex() const { return m_seriesIndex.load(); }
  void SetSeriesIndex(int index) { m_seriesIndex = index; }
  int GetSeriesNumber() const { return m_seriesNumber; }
  void SetSeriesNumber(int number) { m_seriesNumber = number; }
  CVARNExamen* GetStudy() const { return m_study; }
  bool SetStudy(CVARNExamen* study);
  std::string GetDescription() const;
  void SetDescription(const std::string& text);
  std::string GetSeriesInstanceUID() const;
  bool IsLinkVerified() const { return m_linkVerified.load(); }
  bool HasNativeDicom() const { return m_formats[0]; }
  bool HasDicom() const { return m_formats[1]; }
  bool HasWavelet() const { return m_formats[2]; }
  bool HasJpeg() const { return m_formats[3]; }
  std::string GetDownloadType() const { return m_downloadType; }

  // The reason of the last failed link verification or image download, for the views.
  std::string GetDownloadError() const;
  void SetDownloadError(const std::string& text);
  // Why the listing was cut at the cap (empty when it was not): kept apart from the last
  // download error, which a later image failure replaces, so that the views can show it
  // over a series that has images.
  std::string GetListingNotice() const;

 protected:
  // Reads one series link file into the record and the image list.
  bool ReadSeriesLinkFile(SDownloadSeriesInfos& record);
  // The record an image listed from it keeps: while ReadSeriesLinkFile reads that record's
  // image sections, one copy shared by all the images it adds (a listed image then costs
  // no record of its own); else a copy of its own.
  std::shared_ptr<const SDownloadSeriesInfos> ListedRecord(const SDownloadSeriesInfos& record) const;
  void RunWorker(int index) override;

  bool m_formats[4] = {false, false, false, false};
  std::string m_seriesInstanceUID;
  std::string m_description;
  std::atomic<int> m_seriesIndex{0};  // read by the workers' diagnostics
  int m_seriesNumber = 0;
  CVARNExamen* m_study = nullptr;
  std::atomic<int> m_imageCount{0};
  std::atomic<bool> m_linkVerified{false};
  std::vector<std::unique_ptr<SDownloadSeriesInfos>> m_records;
  std::string m_downloadType;
  std::atomic<int> m_state{0};
  mutable std::mutex m_textMutex;
  std::string m_downloadError;
  std::string m_listingNotice;
  // The record being listed and its shared copy, under the series' lock while
  // ReadSeriesLinkFile reads the image sections (null outside).
  const SDownloadSeriesInfos* m_listedRecordSource = nullptr;
  std::shared_ptr<const SDownloadSeriesInfos> m_listedRecord;
  // One worker of the series reads the link files while the others wait for it.
  std::mutex m_verifyMutex;
};

class CVARNSerie : public CVARNSerieBase {
  DECLARE_DYNAMIC(CVARNSerie)

 public:
  explicit CVARNSerie(int modality);
  ~CVARNSerie() override;

  // Base slots.
  bool LoadAllImages() override;
  void StartDownload(int firstImage, bool allWorkers, int format) override;
  void SetImageCount(int count) override;
  int GetLoadedCount() override;
  bool ParseImageSection(const char* line, FILE* file, fpos_t* position, int& expected,
                         const SDownloadSeriesInfos& record) override;
  bool IsWorkerShareLoaded(int worker) override;
  void RenumberImages() override;
  bool IsImageSeries() const override;
  bool LoadSerie(int format, int worker, bool allImages, int firstImage) override;

  // Own slots.
  virtual void Clear();
  virtual CViewerImage* GetImage(int displayIndex);
  virtual bool AddImageFromSection(FILE* file, fpos_t* position, int index, const SDownloadSeriesInfos& record);
  virtual bool IsHPSerie() const = 0;
  virtual int AppendImage(CViewerImage* image);

  // Modality and its behaviour.
  int GetModality() const { return m_modality.load(); }
  void SetModality(int modality);
  static bool IsMergedModality(int modality);
  bool IsVolumeModality() const;
  bool IsVolumeCandidate() const;
  bool IsGreyscaleModality() const;
  bool IsCineModality() const;
  bool IsXASerie() const { return GetModality() == nsModality::XA; }
  bool HasThumbnailModality() const;
  bool IsRemoteSource() const;
  bool IsNeitherXANorUS() const;
  bool IsNeitherCRDXNorMG() const;
  bool IsCTMROrXA() const;

  // Images and order.
  int GetImageCount();
  CViewerImage* GetImageAt(int listIndex);
  int InsertImage(CViewerImage* image);
  int GetDisplayIndex(CViewerImage* image);
  int GetListIndex(CViewerImage* image);
  int StepImageIndex(int index, int step);
  void ToggleInvertedOrder() { m_invertedOrder.store(!m_invertedOrder.load()); }
  bool IsInvertedOrder() const { return m_invertedOrder; }
  int GetNextMultiFrameImage(int displayIndex);
  CViewerImage* FindBySOPInstanceUID(const std::string& uid);
  bool HasNewImages();
  // Clears the key-image mark of every image (under the critical section).
  void ClearKeyImageMarks();
  void ClearImages();
  // Deletes the images from that list index on (under the critical section).
  void ClearImagesFrom(int listIndex);
  bool AddImagesFromFile(const std::string& path);
  void UpdateFastScrollStep();
  int GetFastScrollStep() const { return m_fastScrollStep; }
  int GetFirstImage() const { return m_firstImage; }
  // The image a cell showed last (compared only, never owned).
  void SetLastShownImage(CViewerImage* image) { m_lastShownImage = image; }
  CViewerImage* GetLastShownImage() const { return m_lastShownImage; }
  void SetFirstImage(int image) { m_firstImage = image; }
  int GetSeriesFormat() const { return m_seriesFormat; }
  void SetSeriesFormat(int format) { m_seriesFormat = format; }

  // Flags.
  bool HasMultiFrameImage() const { return m_hasMultiFrame.load(); }
  int GetMultiFrameCount() const { return m_multiFrameCount.load(); }
  bool AreThumbnailsIncomplete();
  bool GetThumbnailsShown() const { return m_thumbnailsShown; }
  void SetThumbnailsShown(bool shown) { m_thumbnailsShown = shown; }
  bool GetGeometrySync() const;
  bool GetWindowingSync() const { return m_windowingSync; }
  bool GetVOISync() const { return m_voiSync; }
  // The stored geometry flag, without the Shift inversion of GetGeometrySync.
  bool GetStoredGeometrySync() const { return m_geometrySync; }
  void SetGeometrySync(bool on) { m_geometrySync = on; }
  void SetWindowingSync(bool on) { m_windowingSync = on; }
  void SetVOISync(bool on) { m_voiSync = on; }
  // Reference lines: every image of the other series gets the line where each image of
  // this series cuts it; the other series' flag tells whether any line was drawn there.
  void ShowReferenceLines(CVARNSerie* other);
  void ClearReferenceLines();
  bool GetReferenceLinesShown() const { return m_referenceLinesShown; }
  // Whether the first two directions of the last computed lines were the same (slices of
  // this series parallel to each other as seen on the other series).
  bool GetReferenceLinesParallel() const { return m_referenceLinesParallel; }
  // What the lines drawn from this series' images read while they draw: the parallel flag
  // (their thinning) and the image shown last (their highlight).
  const bool* ReferenceLinesParallelSlot() const { return &m_referenceLinesParallel; }
  CViewerImage* const* LastShownImageSlot() const { return &m_lastShownImage; }
  void SetIconViewPosition(int first, int last) { m_iconRange[0] = first; m_iconRange[1] = last; }
  void GetIconViewPosition(int& first, int& last) const { first = m_iconRange[0]; last = m_iconRange[1]; }
  bool GetLoopSequences() const { return m_loopSequences.load(); }
  void SetLoopSequences(bool on) { m_loopSequences.store(on); }
  int GetThumbnailLoads() const { return m_thumbnailLoads.load(); }
  bool IsSameFrameOfReference(const std::string& uid) const;
  // The loaded image whose slice plane is parallel to `plane` and nearest to its origin
  // (closer than 10 metres; the first one on a tie); null when none qualifies.
  CViewerImage* FindNearestParallelImage(const CGSlicePlan& plane);
  std::string GetFrameOfReferenceUID() const;
  void TakeFrameOfReference(CVARNImage* image);
  void SetImageType(const std::string& type) { m_imageType = type; }
  const std::string& GetImageType() const { return m_imageType; }
  bool GetBilinearZoom() const { return m_bilinearZoom; }
  void SetBilinearZoom(bool on) { m_bilinearZoom = on; }
  void SetManualCalibration(float x, float y);
  void GetManualCalibration(float& x, float& y) const { x = m_calibration[0]; y = m_calibration[1]; }

  // The series' default display state; PropagateDisplayState copies a display change to
  // it (series synchronisation 0 or 1) and then to every image's display state.
  CParametresImage& GetDisplayState() { return m_displayState; }
  void PropagateDisplayState(const CParametresImage& state, bool windowing, bool inversionAndVOI, bool geometry,
                             bool filter);
  void ResetZoomStates();
  int GetMammoViews() const { return m_mammoViews.load(); }
  // Every image that the presentation object (index among the image's objects of that
  // series) applies to takes it as its presentation; with no series every image returns
  // to its default presentation.
  void ApplyPresentationObject(CVARNPresentationSerie* series, int index);
  // Inserts every existing image of the study's MG series; true when any was gathered.
  bool GatherMammoImages(CVARNExamen* study);

  // The advanced workspace's data of the series: a data-tree series node of the viewer's
  // images (9 bits or deeper), built once the series is fully loaded and kept by the
  // series, its windowing refreshed from the middle image at each call; null for a series
  // that forms no volume or is still loading. The workspace takes its own reference.
  Dat_SeriesData* GetSeriesData();
  // Whether the series forms a volume the workspace can open (fully loaded, its images
  // a regular stack); the answer is kept, a "no" asked again after a change of state.
  bool CanOpenInWorkspace();
  void SetState(int state) override;

  // The series' item of the series menu: "Series n: name (count Im)" or its NEW, UPDATING,
  // UPDATED form; greyed without images. The id is incremented.
  std::string GetMenuText() const;
  bool AppendMenuItem(ZRMFC_MenuXP& menu, UINT& id, UINT flags);

  // Downloads.
  void PauseDownload();
  void PostExitToWorkers();
  void PostToAllWorkers(UINT message, WPARAM wParam, LPARAM lParam);
  bool LoadImage(CViewerImage* image, int format);
  bool LoadErrorImage(CViewerImage* image);
  bool LoadThumbnail(CViewerImage* image);

 protected:
  // One pass of a worker over its share (see the download workers' description).
  void Run(int start, int worker, bool stepping, int format, bool semaphore, bool notify, bool cdLocking);
  void ImageLoop(int start, int worker, bool stepping, int format, bool semaphore);
  // Waits for the semaphore or the series' stop; true only when the semaphore was taken.
  bool AcquireOrStop(HANDLE semaphore);
  // Waits the back-off of a retried image; false when the series stops meanwhile.
  bool WaitBackoff(int attempt);
  bool LoadServerImage(CViewerImage* image, int format);
  void PrepareLoadedImage(CViewerImage* image);

  int m_firstImage = 0;
  CViewerImage* m_lastShownImage = nullptr;
  int m_seriesFormat = viewer::FORMAT_OWN;
  float m_calibration[2] = {-1.0f, -1.0f};
  std::atomic<bool> m_hasMultiFrame{false};
  std::atomic<bool> m_invertedOrder{false};  // read by the workers (first image of a loop)
  mutable std::mutex m_frameMutex;
  std::string m_frameOfReferenceUID;
  bool m_referenceLinesShown = false;
  bool m_referenceLinesParallel = false;
  int m_fastScrollStep = 1;
  int m_lastLoadedCount = 0;
  std::atomic<int> m_thumbnailLoads{0};
  std::atomic<int> m_modality{nsModality::OT};
  bool m_thumbnailsShown = false;
  bool m_geometrySync = true, m_windowingSync = true, m_voiSync = true;
  int m_iconRange[2] = {1, -1};
  std::atomic<bool> m_loopSequences{false};
  std::atomic<int> m_multiFrameCount{0};
  std::vector<CViewerImage*> m_images;  // owned; guarded by the critical section
  std::string m_imageType;
  bool m_bilinearZoom = false;
  std::atomic<int> m_mammoViews{0};
  CParametresImage m_displayState;
  // The workspace's data (one reference held) and whether it was built; the volume check
  // (-1 not asked, 0 no, 1 yes).
  // The series' images into the node: copies of them (the workspace's own), or with
  // `borrow` nodes that read the viewer's images themselves (the volume check alone).
  bool FillSeriesData(Dat_SeriesData& node, bool borrow = false);
  Dat_SeriesData* m_seriesData = nullptr;
  bool m_seriesDataBuilt = false;
  std::atomic<int> m_volumeCheck{-1};  // reset by the workers' state changes
};

// The ordinary series made from study link files, DICOM files and DICOMDIRs.
class CVARNDefaultSerie : public CVARNSerie {
  DECLARE_DYNAMIC(CVARNDefaultSerie)

 public:
  explicit CVARNDefaultSerie(int modality);
  ~CVARNDefaultSerie() override;
  bool IsHPSerie() const override { return false; }
};

// A new series for a modality: an ordinary series; none for presentation-state and
// structured-report series while their kinds are not available.
CVARNSerie* CreateSerieByModality(int modality);
