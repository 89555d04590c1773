// One series entry of a study link file: where the series' images are and in which forms.
// A series owns its records; several records end in one series when series are merged.
#pragma once

#include <string>

// The most images one series listing may announce: a larger count is taken as this many
// (each listed image holds memory before any is downloaded).
constexpr int kMaxListedImages = 20000;
inline int ClampListedImageCount(int count) { return count < 0 ? 0 : (count > kMaxListedImages ? kMaxListedImages : count); }

struct SDownloadSeriesInfos {
  int seriesNumber = -1;    // N<k>
  int imageCount = 0;       // NbImV2_<k> when present and not 0, else NbIm<k>, else 0; at most kMaxListedImages
  int announcedCount = 0;   // the count as the study link file gave it, before the cap
  bool nativeDicom = false; // DICOM NATIF<k> = 1
  bool dicom = false;       // DICOM<k> = 1
  bool wavelet = false;     // WAVELET<k> = 1
  bool jpeg = false;        // JPEG<k> = 1
  int imageSource = 0;      // viewer::EImageSource
  int imageFormat = 16;     // from the series link file; 16: each image keeps its own
  std::string linkFilePath; // where the series link file was downloaded
  std::string description;  // Desc<k>
  std::string server;       // [GENERAL] SN
  std::string imageFolder;  // share or local folder of the images
  std::string baseURL;      // "<scheme>://<server>/<RS>"
  std::string conversionURL;  // the server's JPEG-to-DICOM page for this series
  std::string downloadType;   // UNC download type
  std::string imageType;      // ImageType<k>
  bool serverAuthentication = false;
  int nativeThreshold = 0;
  std::string patientsFolder;
  bool selected = false;

  bool HasJpegOnly() const { return !nativeDicom && !dicom && !wavelet && jpeg; }
};
