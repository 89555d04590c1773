// One image of a series as the viewer holds it: its entry of the series link file (or its
// local file), its image object, and the loaders the download workers call. The loaded
// and reload flags are written by a worker and read by the user-interface thread.
#pragma once

#include <viewer/CParametresImage.h>
#include <viewer/ImageFetcher.h>
#include <viewer/SDownloadSeriesInfos.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

class CVARNImage;
class CJPEGImage;
class CVARNSerie;

class CViewerImage : public viewer::IProgressReporter {
 public:
  // record: the series record the image comes from (copied); may be null.
  explicit CViewerImage(CVARNSerie* series, const SDownloadSeriesInfos* record = nullptr);
  ~CViewerImage() override;
  CViewerImage(const CViewerImage&) = delete;
  CViewerImage& operator=(const CViewerImage&) = delete;

  CVARNSerie* GetSerie() const { return m_series; }
  CVARNImage* GetImageObject() const { return m_image.get(); }
  const SDownloadSeriesInfos& GetRecord() const { return m_record; }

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

  // The display state of the image's current presentation (user-interface thread).
  CParametresImage& GetDisplayState() { return m_displayState; }

  int GetPosition() const { return m_position; }
  void SetPosition(int position) { m_position = position; }
  int GetImageNumber() const { return m_imageNumber; }
  const std::string& GetSOPInstanceUID() const { return m_uid; }
  const std::string& GetLocalPath() const { return m_localPath; }
  int GetFrameCount() const { return m_frameCount.load(); }
  // Frames the series link file lists ("Frm", at least 1).
  int GetListedFrames() const { return m_framesListed; }
  int GetCurrentFrame() const { return m_currentFrame.load(); }
  void SetCurrentFrame(int frame) { m_currentFrame.store(frame); }
  bool IsKeyObject() const { return m_keyObject; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetProgress() const { return m_progress.load(); }
  // 0 none, 1 new, 2 updating, 3 updated.
  int GetUpdateStatus() const { return m_updateStatus.load(); }
  void SetUpdateStatus(int status) { m_updateStatus.store(status); }

  bool IsLoaded() const { return m_loaded.load(); }
  void SetLoaded(bool loaded) { m_loaded.store(loaded); }
  bool IsReloading() const { return m_reloading.load(); }
  bool IsShown() const { return m_shown.load(); }
  void SetShown(bool shown) { m_shown.store(shown); }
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

 private:
  CVARNSerie* m_series;
  SDownloadSeriesInfos m_record;
  std::unique_ptr<CVARNImage> m_image;
  std::unique_ptr<CJPEGImage> m_icon;
  std::atomic<bool> m_iconLoaded{false};
  std::string m_uid, m_rs, m_sp, m_localPath, m_iconPath;
  long long m_sizeJpeg = -1, m_sizeWavelet = -1, m_sizeDicom = -1, m_sizeNative = -1, m_sizeIcon = -1;
  int m_imageNumber = 0, m_compression = 0, m_width = -1, m_height = -1, m_framesListed = 1;
  int m_position = 0;
  bool m_keyObject = false, m_hasDicom = false;
  std::string m_laterality, m_view;
  std::atomic<int> m_frameCount{0}, m_currentFrame{0}, m_progress{0}, m_updateStatus{0}, m_failedAttempts{0};
  std::atomic<bool> m_loaded{false}, m_reloading{false}, m_shown{false}, m_errorImage{false};
  CParametresImage m_displayState;
  mutable std::mutex m_errorMutex;
  std::string m_lastError;
};
