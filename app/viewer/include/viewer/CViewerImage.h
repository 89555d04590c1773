// One image of a series as the viewer holds it: its entry of the series link file (or its
// local file), its image object, and the loaders the download workers call. The loaded
// and reload flags are written by a worker and read by the user-interface thread.
#pragma once

#include <viewer/CImagePresentation.h>
#include <viewer/CZoomState.h>
#include <viewer/ImageFetcher.h>
#include <viewer/SDownloadSeriesInfos.h>
#include <viewer/ViewerDisplayContext.h>

#include <imagebank/CGArray.h>
#include <imagebank/CGDicomLut.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CAR_CalibManager;
class TI_IDVec;
class ICardioResultImage;
class CAR_GE_Manager;
class CQCAParam;
class CVGParam;
class CWindowingPresets;
class GE_Base;
class GE_Color;
class GE_CineBar;
class GE_Bitmap;
class CDicomProperties;
class CVARNImage;
class CGBitmap;
class CJPEGImage;
class CVARNSerie;

class CViewerImage : public CImageInfoForPresentation,
                     public viewer::IProgressReporter,
                     public IZoomPolicyImage,
                     public IViewerImageCell {
 public:
  // record: the series record the image comes from (copied); may be null.
  explicit CViewerImage(CVARNSerie* series, const SDownloadSeriesInfos* record = nullptr);
  // record: the series record as a listing read it, shared by every image that listing
  // added (it never changes once shared); null is the empty record.
  CViewerImage(CVARNSerie* series, std::shared_ptr<const SDownloadSeriesInfos> record);
  ~CViewerImage() override;
  CViewerImage(const CViewerImage&) = delete;
  CViewerImage& operator=(const CViewerImage&) = delete;

  CVARNSerie* GetSerie() const { return m_series; }
  // The image object, made when first asked for (a listed image not yet loaded holds none).
  CVARNImage* GetImageObject() const { return Image(); }
  const SDownloadSeriesInfos& GetRecord() const { return *m_record; }

  // Reads the key lines of one image section of a series link file from the current
  // position; *position ends after the last key line. False when nothing could be read or
  // the entry names no file.
  bool ReadLinkFileEntry(FILE* file, int index, fpos_t* position);
  // A local DICOM file: position index, image number index + 1.
  bool SetLocalFile(const std::string& path, int index);

  bool LoadLocalFile();
  bool LoadFromFolder(int kind);
  // Downloads the image of that kind into the image object's load buffer. False when it
  // failed; answerMissing stays true when no usable answer came (the image may be tried
  // again) and becomes false when an answer arrived but not whole or was refused.
  bool DownloadToMemory(int kind, bool& answerMissing);
  // Loads the built-in error image (French or English) into the image object.
  bool LoadErrorImage();
  // Thumbnails: the JPEG beside a CD file, in the image folder, or on the image server.
  bool LoadIconFromFile(const std::string& path);
  bool LoadIconFromFolder();
  bool DownloadIcon();
  bool HasIcon() const { return m_iconLoaded.load(); }
  CJPEGImage* GetIcon() const { return m_iconLoaded.load() ? m_icon.get() : nullptr; }

  // Remote name and expected size of a kind; false when the entry has no such file.
  bool GetRemoteName(int kind, std::string& name, long long& size) const;
  bool GetImageFolder(std::string& folder) const;
  bool GetImageBaseURL(int kind, std::string& url) const;

  // Progress of a download: posted to the main window; false when the series stops.
  bool ReportProgress(int percent) override;
  bool ShouldCancel() override;
  // Completes the image after its pixels arrived (frames, numbers); the worker then sets
  // the loaded flag.
  void OnImageLoaded();

  // --- display (user-interface thread once the image is loaded) ---
  // The display state of the current presentation.
  CParametresImage* GetDisplayState() const override;
  // Frames: the cine range is set up once for a multi-frame image; the frame operations
  // keep the current frame inside 0..count-1 (inRange: inside the cine range) and answer
  // whether it changed. Nothing happens without image object.
  void InitCineRange();
  bool NextFrame(bool inRange, bool wrap);
  bool PreviousFrame(bool inRange, bool wrap);
  bool GoToFrame(bool inRange, int frame);
  void SetCineFirstFrame(int frame);
  void SetCineLastFrame(int frame);
  void SetExportFirstFrame(int frame);
  void SetExportLastFrame(int frame);
  // Copies the cine range, frame count, current frame and the in-range flag into the cine
  // bar this image added to its measurement manager (nothing when that manager no longer
  // holds it).
  void UpdateCineBar(bool inRange);
  GE_CineBar* GetCineBar() const;
  int GetCineFirstFrame() const { return m_cineFirst; }
  int GetCineLastFrame() const { return m_cineLast; }
  int GetExportFirstFrame() const { return m_exportFirst; }
  int GetExportLastFrame() const { return m_exportLast; }
  // On the current presentation: the pixel spacing to its measurement and information
  // managers, then its image-information texts built through the viewer's facade.
  void InitPresentationElements();
  // The two texts of a mammogram's thumbnail: above, the study date (the first 10
  // characters of the study's date and time); below, the image's "KindOfImage" property,
  // else its laterality followed by its view when both are known. False (texts empty)
  // outside a mammography series or without a study.
  bool BuildThumbnailTexts(std::string& top, std::string& bottom) const;
  // The overlay planes of the file, merged into one bitmap on the current presentation's
  // measurement manager, when the program shows overlays.
  void AddOverlayBitmaps();
  // The rules evaluated on the image's dataset become its display state's attached
  // parameters (nothing without rules or dataset).
  void ApplyDicomProperties(const CDicomProperties* rules);
  // A presentation change acts only on a loaded image; a presentation other than the
  // default one gets its texts built.
  void ApplyPresentation(IImagePresentationFactory* factory, int index) override;

  // --- the image's own elements ---
  // The reference line where the other image's slice cuts this one, added to the image GE
  // manager with the other image as its source; out = first end - second end. False when
  // an image object is missing, the other image is a localizer or the slices do not cut.
  bool ShowReferenceLine(const CViewerImage& other, POINT& out);
  boost::shared_ptr<GE_Manager> GetImageGEManager() const {
    MakeOwnManagers();
    return m_imageGEManager;
  }
  // The current presentation's managers, then the image GE manager, the calibration
  // manager and the 3D reference manager.
  GE_ManagerArray GetAllGEManagers() const;
  // The manager of the traces of 3D reference points on this slice.
  boost::shared_ptr<GE_Manager> Get3DRefManager() const {
    MakeOwnManagers();
    return m_3DRefManager;
  }
  // Adds the trace of a 3D point shared between views (patient coordinates; not owned,
  // it must outlive the image's elements) on this slice; false without slice geometry.
  bool Add3DReferencePoint(TI_IDVec* point);
  // The study's 3D reference point on this slice, when the study carries one.
  void AddStudyReferencePoint();
  // The user's calibration: the pixel size (mm) of the image object, its measurement and
  // information managers, and the scale's "Manual Calibration" text.
  void SetManualCalibration(float x, float y);
  // Deletes the active element of the measurement manager, else of the annotation manager.
  void DeleteActiveElement();
  void ResetMeasureManager();
  void ClearAnnotationManager();
  void ResetImageGEManager();

  // --- orientation and texts ---
  void UpdateOrientationLabels();
  // Side 0 left, 1 top, 2 right, 3 bottom of the displayed image (turned and mirrored
  // with the display state); empty for other sides.
  std::string GetOrientationLabel(int side) const;
  // The label at an element direction (0 right, 2 top, 4 left, 6 bottom); with mammoNames
  // "R"/"L" of the top and bottom labels become "Externe"/"Interne" by laterality.
  std::string GetSideLabel(int direction, bool mammoNames) const;
  int GetLaterality() const;
  bool IsMammoFootUp() const;
  bool IsMammoMirrored() const;
  void SwitchVerticalFlip();
  // Position code of a text position name (8 for an unknown name); opposite tells whether
  // the mammography opposite side is meant.
  int GetInfoPosition(const std::string& name, bool& opposite) const;
  std::string GetWindowingPresetName() const;
  std::string GetStudyInfoText() const;
  // The text of an image-information item kind (0 image, 1 series, 2 study index, 3 window,
  // 4 width, 5 level, 6 zoom, 7 frame, 8 compression, 9 frame rate, 11/12 orientation at
  // direction, 13 study, 14 partial view, 15 view); false when the item shows nothing.
  // direction is the element's direction for kinds 11 and 12. *highlighted, when given,
  // tells whether the text is drawn in the highlight colour (an update under way, a
  // compressed series, the study label).
  bool GetImageInfoText(int kind, int direction, std::string& text, bool* highlighted = nullptr) const;
  // The colour of highlighted image texts: orange on displays of 24 bits or more, else white.
  static GE_Color HighlightColor();
  // Registered with each image-information text element (user: the image, the element's
  // callback parameter: the item kind); fills the element's text when it is drawn and
  // empties it when the item shows nothing. Answers whether there is a text.
  static bool ImageInfoTextCallback(void* image, GE_Base* element);
  // The series and image index texts ("Se: 2/5", "Im: 3/40", "Seq: 4", with the update
  // status word and, when asked for, the real Series or Instance Number, "St: 1/3" over the
  // document's studies); false without series or study.
  bool BuildIndexTexts(std::string& study, std::string& series, std::string& image) const;
  // Whether the index texts add the real Series and Instance Numbers (the preferences
  // show_real_serie_number and show_real_image_number, set by the main frame).
  static void SetShowRealNumbers(bool seriesNumber, bool imageNumber);
  // The application's study-information switch: the "StudyInfo" item shows only while on.
  static void SetShowStudyInfo(bool on);
  const std::string& GetSeriesNumberText() const { return m_seriesNumber; }
  const std::string& GetInstanceNumberText() const { return m_instanceNumber; }

  // The windowing presets the texts name windows by (set by the main frame; not owned).
  static void SetWindowingPresets(std::shared_ptr<const CWindowingPresets> presets);

  // --- cardiac analyses (CViewerImageCardio.cpp): QCA of a stenosis, calibration on a
  // catheter, ventriculography; steps run on the current frame's pixels and their results
  // become the elements of the image's cardiac managers. User-interface thread only. ---
  // The activation switches answer the new flag: QCA and the stenosis area only on CT, MR
  // and XA series, ventriculography and wall motion only on XA series.
  bool SetQCAActive(bool on);
  bool IsQCAActive() const;
  bool SetStenosisAreaShown(bool on);
  bool IsStenosisAreaShown() const;
  bool SetVGActive(bool on);
  bool IsVGActive() const;
  bool SetWallMotionActive(bool on);
  bool IsWallMotionActive() const;

  // The cardiac analyses' parameters and calibration elements are made at their first use
  // (a listed image that is never analysed holds none); reading one that was never made
  // reads the empty parameters.
  CQCAParam& GetQCAParam();
  CQCAParam& GetCalibrationParam();
  CVGParam& GetVGParam();
  const CQCAParam& GetQCAParam() const;
  const CVGParam& GetVGParam() const;
  int GetStenosisState() const;
  boost::shared_ptr<CAR_CalibManager> GetCalibManager() const;

  // Stenosis.
  void SetStenosisState(int state);
  bool HasStenosisPoints() const;
  bool CanDefineStenosisContour() const;
  bool CanEditStenosisContour() const;
  bool IsOnStenosisFrame() const;
  bool IsStenosisShown() const;
  // The two vessel walls between the block's end points on the current frame (the
  // stenosis or the calibration block); false without pixels, before both end points or
  // when the search fails, which leaves the block as it was.
  bool DetectVesselContours(CQCAParam& params);
  // The centre line of the stenosis walls on their contour frame (with its width profile).
  void ComputeVesselCenterline();
  // The same search on the current frame into spare lists; its status (-1 without pixel
  // description or when it fails, 0 without frame, else the median half-width).
  int CheckVesselCenterline();
  // Centre line if needed, narrowing positions, cross-sections, reference walls.
  void AnalyzeStenosis();
  // The reference (healthy) walls of the narrowing: the side contours of the centre line
  // between the two limits at the vessel's width there, each joined to its wall; empty
  // without a traced stenosis.
  void ComputeReferenceWalls();
  // Moves the walls through (include) or away from (exclude) the block's edit point.
  void EditVesselContour(bool include, CQCAParam& params);
  // The catheter calibration value: the width in pixels of the catheter traced on the
  // calibration walls, read on their centre line (the median distance between the walls);
  // 0 when no catheter was traced or the centre line cannot be found.
  float MeasureCatheterWidth();
  float GetCatheterWidth() const;
  // A pixel size (millimetres, square pixels) set by a calibration: the image object, the
  // display state and the measurement and information managers take it.
  void SetCalibratedPixelSize(float millimetres);

  // Ventriculography (35: end-systolic contour, 36: end-diastolic contour).
  bool HasVGSystolePoints() const;
  bool HasVGDiastolePoints() const;
  bool HasVGPoints() const { return HasVGSystolePoints() || HasVGDiastolePoints(); }
  bool GetVGSystoleMode() const;
  bool GetVGDiastoleMode() const;
  bool AreVGContoursComplete() const;
  bool HasVGSystoleElsewhere() const;
  bool HasVGDiastoleElsewhere() const;
  bool IsVGContourInEdition() const;
  void SetVGSystoleMode(bool on);
  void SetVGDiastoleMode(bool on);
  void TraceVGContour(CVGParam& params);
  void ComputeEjectionFraction(CVGParam& params);
  void ClearVGSystole();
  void ClearVGDiastole();
  void SelectCardioContour();
  // The seed (traced contour) or control point (spline) of the active contour under an
  // image point; index -1 when none.
  bool HitTestVGContour(POINT point, int& index);
  bool HitTestVGSpline(POINT point, int& index);
  bool HitTestVGPoint(POINT point, int& index);

  // Graphics.
  boost::shared_ptr<CAR_GE_Manager> GetCardioManager();
  boost::shared_ptr<GE_Manager> GetCardioGraphManager();
  boost::shared_ptr<GE_Manager> GetTextResultManager();
  void UpdateCardioDisplayStates();
  void UpdateCardioGraphics(bool force);
  void ResetCardioAnalysis();
  // The analysis as the cardiac result windows read it (made on first use, owned by the
  // image, with the graph and text result objects those windows fill).
  ICardioResultImage* GetCardioResult();

  // --- what the zoom policies read ---
  bool GetEdgesBoundingRect(TI_Rect& rect) const override;
  int GetAnalysisFrame() const override;
  int GetFrameCount() const override { return m_frameCount.load(); }
  void SetCurrentFrame(int frame) override { m_currentFrame.store(frame); }
  bool GetBreastRect(TI_Rect& rect) const override;
  int GetImageWidth() const override { return m_width; }
  IZoomPolicyImage* GetSeriesImage(int index) const override;

  int GetPosition() const { return m_position; }
  void SetPosition(int position) { m_position = position; }
  // The hanging-protocol series that gathered the image (it stays in its own series too);
  // none outside such a series.
  CVARNSerie* GetHPSerie() const { return m_hpSerie; }
  void SetHPSerie(CVARNSerie* series) { m_hpSerie = series; }
  int GetImageNumber() const { return m_imageNumber; }
  const std::string& GetSOPInstanceUID() const { return m_uid; }
  const std::string& GetLocalPath() const { return m_localPath; }
  // Frames the series link file lists ("Frm", at least 1).
  int GetListedFrames() const { return m_framesListed; }
  int GetCurrentFrame() const { return m_currentFrame.load(); }
  bool IsKeyObject() const { return m_keyObject; }
  // The user's key-image mark (distinct from the study file's key-object flag).
  bool IsKeyImageMarked() const { return m_keyImageMark; }
  void SetKeyImageMark(bool marked) { m_keyImageMark = marked; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetProgress() const { return m_progress.load(); }
  // 0 none, 1 new, 2 updating, 3 updated.
  int GetUpdateStatus() const { return m_updateStatus.load(); }
  void SetUpdateStatus(int status) { m_updateStatus.store(status); }

  bool IsLoaded() const { return m_loaded.load(); }
  // A loaded image is drawn from its own pixels: the first-frame picture goes.
  void SetLoaded(bool loaded) {
    m_loaded.store(loaded);
    if (loaded) SetFirstFramePicture(nullptr);
  }
  // Frame 1 of a multi-frame image drawn as soon as the load decoded it, while the other
  // frames are still being decoded (null otherwise): the cell shows it until the image is
  // loaded. Made on the loading worker, read on the user-interface thread.
  std::shared_ptr<CGBitmap> GetFirstFramePicture() const;
  bool IsReloading() const { return m_reloading.load(); }
  bool IsShown() const { return m_shown.load(); }
  void SetShown(bool shown) { m_shown.store(shown); }
  // At least one status icon of the cell that shows the image is displayed.
  bool AreIconsShown() const { return m_iconsShown.load(); }
  void SetIconsShown(bool shown) { m_iconsShown.store(shown); }
  // The cell showing the image draws its side controls while one of its status icons is
  // shown: the image's top-left texts then move aside.
  bool ShowsSideControls() const override { return AreIconsShown(); }
  // Loaded and not being reloaded: the cells may show it.
  bool IsAvailable() const { return m_loaded.load() && !m_reloading.load(); }
  bool IsErrorImage() const { return m_errorImage.load(); }

  // Downloads that got no usable answer, counted by the worker for its bounded retries.
  int GetFailedAttempts() const { return m_failedAttempts.load(); }
  int AddFailedAttempt() { return ++m_failedAttempts; }
  void ResetFailedAttempts() { m_failedAttempts.store(0); }

  // Why the last load failed ("" when it did not).
  std::string GetLastError() const;
  void SetLastError(const std::string& text);

 protected:
  // On the loading worker, once the first-frame picture is there: the views redraw their
  // cells (a progress message; the image-loaded one follows with the whole image).
  virtual void OnFirstFrameShown();

 private:
  void SetFirstFramePicture(std::shared_ptr<CGBitmap> picture);
  // The image object and the image's own managers are made on first use (by the loading
  // worker or a caller), once whichever thread asks first: a listing of thousands of
  // images spends nothing on them before an image loads.
  CVARNImage* Image() const;
  void MakeOwnManagers() const;
  // The study of the image's series answers for its presentation-state and CAD series.
  const IPresentationSeriesLookup* GetPresentationLookup() const override;
  void InitDisplayFromImage();
  void InitDisplayStateFromImage();
  int ClampFrame(bool inRange, int frame, bool wrapLow, bool wrapHigh) const;
  // The calibration manager and the three parameter blocks, made with the image.

  CVARNSerie* m_series;
  std::shared_ptr<const SDownloadSeriesInfos> m_record;
  mutable std::unique_ptr<CVARNImage> m_image;
  mutable std::once_flag m_imageMade, m_managersMade;
  std::unique_ptr<CJPEGImage> m_icon;
  std::atomic<bool> m_iconLoaded{false};
  std::string m_uid, m_rs, m_sp, m_localPath;
  long long m_sizeJpeg = -1, m_sizeWavelet = -1, m_sizeDicom = -1, m_sizeNative = -1, m_sizeIcon = -1;
  int m_imageNumber = 0, m_compression = 0, m_width = -1, m_height = -1, m_framesListed = 1;
  int m_position = 0;
  CVARNSerie* m_hpSerie = nullptr;
  bool m_keyObject = false, m_hasDicom = false;
  bool m_keyImageMark = false;
  std::string m_laterality, m_view;
  std::atomic<int> m_frameCount{0}, m_currentFrame{0}, m_progress{0}, m_updateStatus{0}, m_failedAttempts{0};
  std::atomic<bool> m_loaded{false}, m_reloading{false}, m_shown{false}, m_errorImage{false}, m_iconsShown{false};
  mutable boost::shared_ptr<GE_Manager> m_imageGEManager;
  mutable boost::shared_ptr<GE_Manager> m_3DRefManager;
  // Owned by the measurement manager's container it was added to.
  GE_CineBar* m_cineBar = nullptr;
  boost::shared_ptr<GE_Manager> m_cineBarManager;
  // The overlay planes' bitmap, owned by the container of the manager it was added to.
  GE_Bitmap* m_overlayBitmap = nullptr;
  boost::shared_ptr<GE_Manager> m_overlayManager;
  int m_cineFirst = 0, m_cineLast = -1, m_exportFirst = 0, m_exportLast = -1;
  // The labels of the four sides once read from the image (empty before: all " ").
  std::vector<std::string> m_orientation;
  std::string m_seriesNumber, m_instanceNumber;
  // The image's VOI windows as the display state reads them.
  CGArray<VOIWindow> m_voiWindows;
  // Guards the last error and the first-frame picture (each held only to copy a value).
  mutable std::mutex m_stateMutex;
  std::string m_lastError;
  std::shared_ptr<CGBitmap> m_firstFramePicture;

  // Cardiac analyses: their state is made at the first analysis step or setting on the
  // image (a listed image, or one never analysed, holds none); readers of a state never made
  // read the empty one.
  struct CardioState;
  CardioState& Cardio() const;
  const CardioState& CardioOrEmpty() const;
  mutable std::unique_ptr<CardioState> m_cardio;
};
