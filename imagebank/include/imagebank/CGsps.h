// One grey-scale presentation state as the viewer applies it: the toolkit's presentation
// state with the identity its study's link file gives, loading from a file, its grey-level
// chain as the library's LUTs and windows, its overlays as one-bit planes sized to the
// image shown, its bitmap shutter as an 8-bit mask, and the square-pixel test.
#pragma once

#include <imagebank/CBufferImage.h>
#include <imagebank/CGArray.h>
#include <imagebank/CGDicomLut.h>

#include <mfc/CArray.h>
#include <mfc/CString.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmpstat/dvpstat.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CDICOMImage;
class TI_Overlay;

using CStringArray = CArray<CString, const CString&>;

class CGsps : public DVPresentationState {
 public:
  CGsps();
  CGsps(const CGsps&) = delete;
  CGsps& operator=(const CGsps&) = delete;
  ~CGsps() override;
  // Applies the state to an image; the viewer's own class implements it.
  virtual bool Apply(int frame, CDICOMImage* image) = 0;

  // Reads the file once: later calls answer true without reading.
  bool Load(const char* path);
  bool IsLoad() const { return m_bLoaded; }
  CString GetSOPInstanceUID() const { return m_strSOPInstanceUID; }
  // Reads one presentation-state record of a link file (the lines after its header).
  bool ReadLinkFile(FILE* file, int recordNumber, int64_t& position);
  // True when the image UID is one the state applies to (letter case ignored).
  bool Match(CString seriesUID, CString imageUID) const;
  bool ArePixelsSquare();
  const CStringArray& GetReferencedImageUIDs() const { return m_arrReferencedImageUIDs; }
  const CStringArray& GetReferencedSeriesUIDs() const { return m_arrReferencedSeriesUIDs; }

  // The image the image-specific answers are for (its SOP Instance UID and 1-based frame);
  // without one, the image attached to the toolkit state.
  void SetCurrentImage(const char* sopInstanceUID, unsigned long frame);

  void SetLUTParams(int bitsStored, bool isSigned, int smallest, int largest, int frame);
  bool HasRescaling() { return useModalityRescale != OFFalse; }
  double GetRescaleSlope() const { return m_dRescaleSlope; }
  double GetRescaleIntercept() const { return m_dRescaleIntercept; }
  bool HasModalityLut() const { return m_modalityLut.HasLut(); }
  CGDicomLut* GetModalityLut() { return m_modalityLut.HasLut() ? &m_modalityLut : nullptr; }
  bool HasPresentationLut() const { return m_presentationLut.HasLut(); }
  CGDicomLut* GetPresentationLut() { return m_presentationLut.HasLut() ? &m_presentationLut : nullptr; }
  bool HasInversePresentationLUT() const { return m_bInversePresentationLut; }
  bool HasVoiLutSequence() const { return m_voiLuts.GetSize() > 0; }
  CGArray<CGDicomLut>* GetVoiLutList() { return m_voiLuts.GetSize() > 0 ? &m_voiLuts : nullptr; }
  // Null at or beyond the count; a negative index throws the array's out_of_range.
  CGDicomLut* GetVoiLut(int index);
  bool HasVoiWindow() const { return m_voiWindows.GetSize() > 0; }
  CGArray<VOIWindow>& GetVOIWindowArray() { return m_voiWindows; }

  // Builds the planes of the state's overlays (the bitmap shutter's excepted) for an image
  // of that size. Each call rebuilds the list; a plane of the same group and size is reused,
  // so pointers handed out stay valid as long as the state.
  void LoadOverlays(int width, int height);
  std::list<TI_Overlay*> GetOverlays() const { return m_overlays; }
  CBufferImage& GetBitmapOverlayShutter() { return m_bitmapShutter; }

 protected:
  bool MatchImage(CString imageUID) const;
  bool MatchSeries(const CString& seriesUID) const;
  void LoadBitmapShutterOverlays();
  void LoadOverlaysData();
  void LoadLUTs();
  void LoadVoiLuts();

  DcmFileFormat m_fileFormat;
  CString m_strSOPInstanceUID;
  CStringArray m_arrReferencedImageUIDs;
  CStringArray m_arrReferencedSeriesUIDs;
  bool m_bLoaded = false;
  CBufferImage m_bitmapShutter;
  std::list<TI_Overlay*> m_overlays;
  CGArray<CGDicomLut> m_voiLuts;
  CGDicomLut m_modalityLut;
  CGDicomLut m_presentationLut;
  bool m_bInversePresentationLut = false;
  bool m_bLutsLoaded = false;
  double m_dRescaleSlope = 1.0;
  double m_dRescaleIntercept = 0.0;
  CGArray<VOIWindow> m_voiWindows;

 private:
  // The current image: the one named here, else the attached one.
  std::string CurrentImageUID();
  unsigned long CurrentFrame();
  // Index in the state's overlay list of the bitmap shutter's overlay, or -1.
  long ShutterOverlayIndex();

  std::string m_strCurrentImage;
  unsigned long m_ulCurrentFrame = 1;
  std::vector<uint8_t> m_shutterBytes;
  std::vector<std::unique_ptr<TI_Overlay>> m_ownedPlanes;  // every plane ever built
};

// The presentation states of a study, shared with the viewer's windows.
class CGSPSArray : public std::vector<boost::shared_ptr<CGsps>> {
 public:
  CGSPSArray() = default;
  CGSPSArray(const CGSPSArray&) = default;
  CGSPSArray& operator=(const CGSPSArray&) = default;
  virtual ~CGSPSArray() = default;
  // Appends the states that apply to the image; a null element ends the scan. True when
  // anything was appended (out is not emptied first).
  bool FillCorrespondingGspsArray(std::vector<boost::shared_ptr<const CGsps>>& out, CString seriesUID,
                                  CString imageUID) const;
};
