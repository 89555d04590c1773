// What the DICOMDIR tree bar hands to the program's document: plain descriptions of the
// studies it builds from a DICOMDIR, and the small interface through which it asks the
// document to add and display them.
#pragma once

#include <string>
#include <vector>

namespace cdbrowse {

struct CdImage {
  std::string instanceNumber;
  std::string path;        // DICOMDIR folder followed by the Referenced File ID
  bool keyObject = false;  // an image of the key-object series
};

struct CdSeries {
  std::string modality;
  std::string description;
  std::string instanceUID;
  int indexInStudy = 0;
  std::vector<CdImage> images;  // empty for a presentation-state series
};

struct CdStudy {
  std::string instanceUID;
  std::string description;
  std::string date;         // day/month/year
  std::string patientName;
  int selectedSeries = -1;  // the series chosen in the tree, for the selected study
  std::vector<CdSeries> series;
};

// A series of a study the document holds from the image server.
struct CdServerSeries {
  std::string modality;
  std::string description;
  int imageCount = 0;
  bool nativeDicom = false;  // available as native DICOM or DICOM 3
  bool wavelet = false;
  bool jpeg = false;
};

// A study the document holds from the image server.
struct CdServerStudy {
  std::string patientName;
  std::string dateText;
  std::string description;
  std::vector<CdServerSeries> series;
};

// The document side of the tree bar (implemented by the program's document).
class ICdBrowseDocument {
 public:
  virtual ~ICdBrowseDocument() = default;
  // Index of an open study with this Study Instance UID, or -1.
  virtual int FindExamenByStudyUID(const std::string& uid) = 0;
  // Adds the study; its index, or -1 when the document refuses it.
  virtual int AddExamen(const CdStudy& study) = 0;
  virtual void PostStudyLayout(int study) = 0;
  // Shows a study and series (-1: none chosen). For the server root, study is the position
  // among the server studies; for a DICOMDIR, the document's index of the study.
  virtual void DisplayExamen(int study, int series, bool wholeRoot, bool studyOnly) = 0;
  virtual void SetPathName(const std::string& path) = 0;
  virtual void RefreshAllViews() = 0;
  // The document's studies from the image server, in document order.
  virtual std::vector<CdServerStudy> GetServerStudies() = 0;
  // Whether series of this modality merge into one series item per study.
  virtual bool IsMergedModality(const std::string& modality) = 0;
};

}  // namespace cdbrowse
