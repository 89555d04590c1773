// The DICOM image object's attributes: readers and writers of data-set values, windows
// and LUTs, pixel representation and value range, pixel geometry and acquisition texts.
#include <imagebank/CDICOMImage.h>
#include "DicomToolkit.h"

#include <imagebank/CGLUT.h>
#include "WaveletFile.h"
#include <imagebank/NewUID.h>

#include <corekit/nsModality.h>
#include <rastercore/TI_Raster.h>
#include <win32/codepage.h>
#include <win32/diagnostics.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrat.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmdata/dcvrobow.h>
#include <dcmtk/dcmimgle/dcmimage.h>


#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include "CDICOMImageShared.h"

using ibimage::IsColourInterpretation;
using ibimage::SpacingCategory;
using ibimage::Trim;

// ---- attributes ------------------------------------------------------------------------

bool CDICOMImage::GetValue(const DcmTagKey& tag, unsigned short& value, unsigned long pos) const {
  // Reads need the rendered image as well as the file object here; the o_b readers further down
  // ask for the file object alone. On failure the DCMTK getter stores 0 in its output, so the
  // caller's value does not survive a false return in this overload.
  DcmDataset* ds = (m_pDicomImage && m_pFileFormat) ? m_pFileFormat->getDataset() : nullptr;
  return ds && ds->findAndGetUint16(tag, value, pos).good();
}
// A local Sint32 takes the result, so the caller's value stays as it was when the tag is missing,
// pos is past the last value or the text is no integer.
bool CDICOMImage::GetValue(const DcmTagKey& tag, long& value, unsigned long pos) const {
  DcmDataset* ds = (m_pDicomImage && m_pFileFormat) ? m_pFileFormat->getDataset() : nullptr;
  Sint32 v = 0;
  if (!ds || ds->findAndGetSint32(tag, v, pos).bad()) return false;
  value = v;
  return true;
}
bool CDICOMImage::GetValue(const DcmTagKey& tag, double& value, unsigned long pos) const {
  DcmDataset* ds = (m_pDicomImage && m_pFileFormat) ? m_pFileFormat->getDataset() : nullptr;
  return ds && ds->findAndGetFloat64(tag, value, pos).good();
}
bool CDICOMImage::GetValue(const DcmTagKey& tag, short& value, unsigned long pos) const {
  DcmDataset* ds = (m_pDicomImage && m_pFileFormat) ? m_pFileFormat->getDataset() : nullptr;
  Sint16 v = 0;
  if (!ds || ds->findAndGetSint16(tag, v, pos).bad()) return false;
  value = v;
  return true;
}
// A present but empty element counts as success and clears value, so a caller can tell "empty"
// from "absent". GetStringVREx differs: there an empty value returns false.
bool CDICOMImage::GetValue(const DcmTagKey& tag, std::string& value, unsigned long pos) const {
  DcmDataset* ds = (m_pDicomImage && m_pFileFormat) ? m_pFileFormat->getDataset() : nullptr;
  OFString v;
  if (!ds) return false;
  DcmElement* e = nullptr;
  if (ds->findAndGetElement(tag, e).bad() || !e) return false;
  // The length is tested before getOFString so that an empty element succeeds whatever pos is
  // asked for.
  if (e->getLength() == 0) {
    value.clear();
    return true;
  }
  if (e->getOFString(v, pos).bad()) return false;
  value = v.c_str();
  return true;
}
// Counts the values stored under the tag, which bounds the pos argument of the GetValue overloads.
// 0 stands for a missing tag or no file object.
unsigned long CDICOMImage::getVM(const DcmTagKey& tag) const {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  DcmElement* e = nullptr;
  return (ds && ds->findAndGetElement(tag, e).good() && e) ? e->getVM() : 0;
}

int CDICOMImage::o_bGetUnsignedShortVR(const DcmTagKey& tag, unsigned short& value) const {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  return (ds && ds->findAndGetUint16(tag, value).good()) ? 1 : 0;
}
int CDICOMImage::o_bGetIntegerStringVR(const DcmTagKey& tag, long& value, int pos) const {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  Sint32 v = 0;
  if (!ds || ds->findAndGetSint32(tag, v, static_cast<unsigned long>(pos)).bad()) return 0;
  value = v;
  return 1;
}
// Returns the first value of the tag. An empty value still overwrites text but returns false, so
// false does not promise an unchanged string; only a failed lookup leaves it alone. A nonzero
// searchSequences lets the lookup descend into sequence items.
bool CDICOMImage::GetStringVREx(const DcmTagKey& tag, std::string& text, bool fromMeta, int searchSequences) const {
  if (!m_pFileFormat) return false;
  // The file meta header holds the group 0002 elements. The flag alone is not enough: with
  // fromMeta set, a tag of another group is still looked up in the data set.
  DcmItem* item = (fromMeta && tag.getGroup() == 0x0002) ? static_cast<DcmItem*>(m_pFileFormat->getMetaInfo())
                                                          : static_cast<DcmItem*>(m_pFileFormat->getDataset());
  OFString v;
  if (!item || item->findAndGetOFString(tag, v, 0, searchSequences != 0).bad()) return false;
  text = v.c_str();
  return !text.empty();
}
int CDICOMImage::GetStringVR(const DcmTagKey& tag, CString& text, bool fromMeta) const {
  // Cleared first, so a failed read leaves an empty text and not the caller's old one.
  text.Empty();
  std::string s;
  if (!GetStringVREx(tag, s, fromMeta, 0)) return 0;
  text = s.c_str();
  return 1;
}
// Returns the values of a multi-valued element joined by backslashes, where GetStringVREx gives
// the first one. An empty element is a success here.
bool CDICOMImage::GetStringArrayVREx(const DcmTagKey& tag, std::string& text, bool fromMeta) const {
  if (!m_pFileFormat) return false;
  DcmItem* item = (fromMeta && tag.getGroup() == 0x0002) ? static_cast<DcmItem*>(m_pFileFormat->getMetaInfo())
                                                          : static_cast<DcmItem*>(m_pFileFormat->getDataset());
  OFString v;
  if (!item || item->findAndGetOFStringArray(tag, v).bad()) return false;
  text = v.c_str();
  return true;
}
int CDICOMImage::GetStringArrayVR(const DcmTagKey& tag, CString& text, bool fromMeta) const {
  text.Empty();
  std::string s;
  if (!GetStringArrayVREx(tag, s, fromMeta)) return 0;
  text = s.c_str();
  return 1;
}
// Chooses by the VR that the DICOM dictionary gives for the tag: for a sequence the answer is the
// Code Value of its first item, otherwise the plain string. A sequence with no item, or whose
// first item has no Code Value, returns false.
bool CDICOMImage::GetInfoInDataset(const DcmTagKey& tag, std::string* text) const {
  if (!text || !m_pFileFormat || !m_pFileFormat->getDataset()) return false;
  if (DcmTag(tag).getEVR() == EVR_SQ) {
    DcmItem* item = nullptr;
    OFString code;
    if (m_pFileFormat->getDataset()->findAndGetSequenceItem(tag, item, 0).bad() || !item ||
        item->findAndGetOFString(DCM_CodeValue, code).bad())
      return false;
    *text = code.c_str();
    return true;
  }
  return GetStringVREx(tag, *text, false, 0);
}
// Collects the Code Values found two levels down: the first item of the outer sequence, then the
// items of subSequence inside it. The list is cleared at the start, so a false return comes with
// an empty list.
bool CDICOMImage::GetSubValues(const DcmTagKey& sequence, const DcmTagKey& subSequence,
                               std::list<std::string>& values) const {
  values.clear();
  DcmItem* first = nullptr;
  if (!m_pFileFormat || !m_pFileFormat->getDataset() ||
      m_pFileFormat->getDataset()->findAndGetSequenceItem(sequence, first, 0).bad() || !first)
    return false;
  // No item count is read first; the loop ends when the toolkit finds no item at index i. An item
  // without a Code Value is passed over and the walk goes on.
  for (signed long i = 0;; ++i) {
    DcmItem* sub = nullptr;
    if (first->findAndGetSequenceItem(subSequence, sub, i).bad() || !sub) break;
    OFString code;
    if (sub->findAndGetOFString(DCM_CodeValue, code).good()) values.emplace_back(code.c_str());
  }
  return !values.empty();
}

// Replaces or creates the element in the data set in memory. Nothing is written to disk, and
// members filled earlier from the same tag keep their values unless the caller updates them, as
// o_bSetSOPInstanceUID does.
int CDICOMImage::o_bSetStringVR(const DcmTagKey& tag, CString value) {
  if (!m_pFileFormat || !m_pFileFormat->getDataset()) return 0;
  return m_pFileFormat->getDataset()->putAndInsertString(tag, value).good() ? 1 : 0;
}
int CDICOMImage::o_bSetPatientsName(CString v) { return o_bSetStringVR(DCM_PatientName, v); }
int CDICOMImage::o_bSetPatientID(CString v) { return o_bSetStringVR(DCM_PatientID, v); }
int CDICOMImage::o_bSetStudyInstanceUID(CString v) { return o_bSetStringVR(DCM_StudyInstanceUID, v); }
int CDICOMImage::o_bSetSeriesInstanceUID(CString v) { return o_bSetStringVR(DCM_SeriesInstanceUID, v); }
// The UID is held twice, in the data set and in m_szSOPInstanceUID, and both must change together.
// The member is touched after the data set has accepted the value, so a failure leaves the two in
// step.
int CDICOMImage::o_bSetSOPInstanceUID(CString v) {
  const int r = o_bSetStringVR(DCM_SOPInstanceUID, v);
  if (r) {
    // A DICOM UID has at most 64 characters. strncpy adds no terminator when the source fills all
    // 64, hence the explicit zero at index 64; the array needs room for 65 characters.
    std::strncpy(m_szSOPInstanceUID, v, 64);
    m_szSOPInstanceUID[64] = '\0';
  }
  return r;
}

// Gives a value ready for comparison: it goes through Trim, and a missing tag, data set or file
// object yields an empty string. It reads m_pFileFormat, not a file handed to the calling method.
std::string CDICOMImage::DatasetString(const DcmTagKey& tag) const {
  OFString v;
  if (!m_pFileFormat || !m_pFileFormat->getDataset() || m_pFileFormat->getDataset()->findAndGetOFString(tag, v).bad())
    return std::string();
  return Trim(v.c_str());
}

// Works on the file passed in. When the Modality tag is missing, m_eModality keeps its earlier
// value.
void CDICOMImage::InitModality(DcmFileFormat* file) {
  OFString m;
  if (file && file->getDataset() && file->getDataset()->findAndGetOFString(DCM_Modality, m).good())
    m_eModality = nsModality::GetModalityTypeEx(Trim(m.c_str()).c_str());
}

// Fills the members taken from the file, in an order the steps depend on. InitPixelSpacing sets
// m_bHasSpacing and the sizes that InitPixelRatio reads; InitWindows fills the list InitLutPath
// chooses from; InitModality comes before the padding step inside InitLutPath, which tests
// m_eModality. Some steps read the passed file and others m_pFileFormat, so m_pFileFormat must
// already be set.
void CDICOMImage::InitInfo(DcmFileFormat* file) {
  if (!file) return;
  InitModality(file);
  const std::string marker = ibdcm::WaveletMarker(file);
  m_eFormat = marker == ibdcm::kWaveletLossyMarker ? E_FORMAT_DICOM_LOSSY : E_FORMAT_DICOM;
  DcmDataset* ds = file->getDataset();
  OFString v;
  if (ds && ds->findAndGetOFString(DCM_SOPInstanceUID, v).good()) {
    std::strncpy(m_szSOPInstanceUID, v.c_str(), 64);
    m_szSOPInstanceUID[64] = '\0';
  }
  if (ds && ds->findAndGetOFString(DCM_Manufacturer, v).good()) m_strManufacturer = v.c_str();
  if (ds && ds->findAndGetOFString(DCM_ManufacturerModelName, v).good()) m_strModelName = v.c_str();
  LoadSourceImageSequence(file);
  // Size and spacing wait for a rendered image, because width and height are the toolkit's and not
  // the tags' own values.
  if (m_pDicomImage) {
    m_usWidth = static_cast<uint16_t>(m_pDicomImage->getWidth());
    m_usHeight = static_cast<uint16_t>(m_pDicomImage->getHeight());
    InitPixelSpacing();
  }
  InitWindows(file);
  InitPatientPosition();
  InitPixelRatio();
  // The LUT path serves the new drawing mode and monochrome images. In the old mode the windowing
  // is done by InitFenetrageOldDisplay.
  if (CGLUT::IsNewDrawing() && o_bIsMonochrome()) InitLutPath(file);
}

// Rebuilds m_windows from the file's window centres and widths, paired by position. The list is
// emptied before the first return, so a file without windows, or one that
// IsInvalidVOIWindowSpecialCase rejects, ends with none.
void CDICOMImage::InitWindows(DcmFileFormat* file) {
  m_windows.clear();
  DcmDataset* ds = file ? file->getDataset() : nullptr;
  if (!ds || IsInvalidVOIWindowSpecialCase(file)) return;
  DcmElement *ce = nullptr, *we = nullptr;
  if (ds->findAndGetElement(DCM_WindowCenter, ce).bad() || ds->findAndGetElement(DCM_WindowWidth, we).bad()) return;
  // The shorter element sets the count: three centres with two widths give two windows, and the
  // third centre is dropped.
  const unsigned long n = std::min(ce->getVM(), we->getVM());
  for (unsigned long i = 0; i < n; ++i) {
    Float64 c = 0, w = 0;
    ce->getFloat64(c, i);
    we->getFloat64(w, i);
    OFString text;
    // The explanation is optional; where there is none the window is kept with an empty text,
    // which GetVoiWindowIndex treats as the end of its search.
    ds->findAndGetOFString(DCM_WindowCenterWidthExplanation, text, i);
    std::string expl = text.c_str();
    if (w > 0.5) m_windows.emplace_back(c, w, expl);
  }
}

// Prepares the chain from stored samples to display: rescale or modality LUT first, then the VOI
// LUTs, then the original centre and width, then padding. It expects a non-null file with a data
// set, and InitWindows must have run because m_windows is both read and, when empty, extended
// here.
void CDICOMImage::InitLutPath(DcmFileFormat* file) {
  DcmDataset* ds = file->getDataset();
  // A reload starts from the file alone: no VOI LUT or rescale of an earlier load stays.
  m_voiLuts.clear();
  m_voiLutsOwned.clear();
  m_dRescaleSlope = 1.0;
  m_dRescaleIntercept = 0.0;
  m_bHasRescaling = false;
  Float64 slope = 1, intercept = 0;
  if (ds->findAndGetFloat64(DCM_RescaleSlope, slope).good()) {
    m_dRescaleSlope = slope;
    if (ds->findAndGetFloat64(DCM_RescaleIntercept, intercept).good()) {
      m_dRescaleIntercept = intercept;
      // Rescaling counts when both tags are present and they are not the identity within 0.00001.
      // Slope 1 with intercept -1024 sets the flag; slope 1 with intercept 0 does not, and the
      // modality LUT sequence is then tried instead.
      m_bHasRescaling = std::fabs(1 - slope) >= 0.00001 || std::fabs(intercept) >= 0.00001;
    }
  }
  Uint16 rep = 0;
  bool isSigned = ds->findAndGetUint16(DCM_PixelRepresentation, rep).good() && rep == 1;
  Uint16 stored = 8;
  // The default is set again on failure because the DCMTK getter puts 0 in its output when the tag
  // is missing.
  if (ds->findAndGetUint16(DCM_BitsStored, stored).bad()) stored = 8;
  int bits = stored;
  int mn = 0, mx = 0;
  // The range feeds the LUT built from slope and intercept below, and later the fallback window.
  // Both ends stay 0 when the toolkit gives no range.
  GetMinMaxValues(mn, mx);
  // A rescale takes precedence: the file's modality LUT is loaded when m_bHasRescaling is false.
  // Whichever applies, bits and isSigned are then replaced by those of its output, since that
  // output is what the VOI LUTs receive.
  if (!m_bHasRescaling) {
    if (m_modalityLut.LoadLUT(ds, DCM_ModalityLUTSequence, 0)) {
      m_modalityLut.SetLUTParams(bits, isSigned, false);
      isSigned = m_modalityLut.IsOutputSigned();
      bits = m_modalityLut.GetOutputDepth();
      KxDiagnosticAt(KxLevel::Trace, " Modality lut is presented \n");
    }
  } else if (m_modalityLut.CreateModalityLut(bits, isSigned, mn, mx, m_dRescaleSlope, m_dRescaleIntercept)) {
    isSigned = m_modalityLut.IsOutputSigned();
    bits = m_modalityLut.GetOutputDepth();
  }
  // With a sigmoid VOI function the VOI LUT sequence is left unread, so m_voiLuts stays empty and
  // the choice below falls to the windows.
  if (!IsVOILUTSigmoid()) {
    DcmSequenceOfItems* seq = nullptr;
    if (ds->findAndGetSequence(DCM_VOILUTSequence, seq).good() && seq) {
      for (unsigned long i = 0; i < seq->card(); ++i) {
        auto lut = std::make_unique<CGDicomLut>();
        if (lut->LoadLUT(ds, DCM_VOILUTSequence, static_cast<int>(i)) && lut->HasLut()) {
          // bits and isSigned now describe the values after the modality step, which is why this
          // loop must follow it.
          lut->SetLUTParams(bits, isSigned, false);
          // The plain pointer is taken before the move; after std::move the local unique_ptr is
          // empty and get() would give null.
          m_voiLuts.push_back(lut.get());
          m_voiLutsOwned.push_back(std::move(lut));
          KxDiagnosticAt(KxLevel::Trace, " VOI lut is presented \n");
        }
      }
    }
  }
  double centre = 0, width = 1;
  // The original window comes from the first source that exists: the first VOI LUT, the first
  // window of the file, the modality LUT's own window, the histogram window, and last the full
  // value range.
  if (!m_voiLuts.empty()) {
    width = m_voiLuts.front()->GetWitdh();
    centre = m_voiLuts.front()->GetCenter();
  } else if (!m_windows.empty()) {
    centre = m_windows.front().m_dCenter;
    width = m_windows.front().m_dWidth;
  } else {
    if (m_modalityLut.HasLut()) {
      width = m_modalityLut.GetWitdh();
      centre = m_modalityLut.GetCenter();
    } else if (!GetOptimumWindowing(centre, width)) {
      // The range as read (32-bit samples can pass the int form's bounds).
      double low = mn, high = mx;
      GetMinMaxValues(low, high);
      // A range of -1000 to 3000 gives width 4000 and centre 1000.
      width = high - low;
      centre = low + width / 2;
    }
    std::string text = "Calculated Windowing";
    // A calculated window joins m_windows like one from the file, so later users of the list find
    // an entry. An image with a single value, say 500, has width 0 and adds none; the original
    // width is then raised to 1 below with the centre at 500.
    if (width > 0.5) m_windows.emplace_back(centre, width, text);
  }
  if (width < 1) width = 1;
  m_dOriginalCenter = centre;
  m_dOriginalWidth = width;
  // The padding range is worked out when no VOI LUT was loaded. It reads m_bHasRescaling, so it
  // has to come after the rescale part above.
  if (m_voiLuts.empty()) InitBackGroundPadding();
  InitBoundingRect();
}

// Asks the toolkit for a histogram-based window. False means "no answer" and sends InitLutPath to
// the plain minimum and maximum; the CR images of one manufacturer are sent there on purpose. A
// true return has also changed the window set on m_pDicomImage.
bool CDICOMImage::GetOptimumWindowing(double& centre, double& width) {
  if (DatasetString(DCM_Modality) == "CR" && DatasetString(DCM_Manufacturer) == "FUJIFILM Corporation") return false;
  // A copy taking its information over a shared image leaves the toolkit's window alone (it
  // takes its source's windows); else the window is set on an image of its own.
  if (m_bInitOverShared || !OwnRendered()) return false;
  if (!m_pDicomImage || !m_pDicomImage->isMonochrome()) return false;
  if (!ibdcm::SetHistogramWindow(m_pDicomImage, 0.01)) return false;
  return m_pDicomImage->getWindow(centre, width) != 0;
}

// Sets up the window for the old drawing mode, in which the toolkit's own current window is used.
// Colour images skip the windowing and take just size and format. False means there is no usable
// rendered image, and the members are then untouched.
bool CDICOMImage::InitFenetrageOldDisplay(DcmFileFormat* file) {
  if (!m_pDicomImage || m_pDicomImage->getStatus() != EIS_Normal) return false;
  if (m_pDicomImage->isMonochrome()) {
    // Index 0, the first window, is the general choice. One manufacturer's mammograms prefer the
    // window explained as "SOFTER"; the search runs over m_windows, which must be filled before,
    // and gives 0 again when that text is not found.
    int index = 0;
    if (DatasetString(DCM_Modality) == "MG" && DatasetString(DCM_Manufacturer) == "GE MEDICAL SYSTEMS")
      index = GetVoiWindowIndex("SOFTER");
    // The count is compared before setWindow is called, so an index the toolkit does not hold
    // leads to the fallbacks.
    bool ok = !IsInvalidVOIWindowSpecialCase(file) && m_pDicomImage->getWindowCount() > static_cast<unsigned long>(index) &&
              m_pDicomImage->setWindow(static_cast<unsigned long>(index));
    if (!ok) {
      if (DatasetString(DCM_Modality) == "CR" && DatasetString(DCM_Manufacturer) == "FUJIFILM Corporation")
        ok = m_pDicomImage->setRoiWindow(0, 0, m_pDicomImage->getWidth(), m_pDicomImage->getHeight()) != 0;
      else
        ok = ibdcm::SetHistogramWindow(m_pDicomImage, 0.01);
      // Last resort in two steps: the minimum-maximum window without the extreme values, and if
      // that cannot be set, the one that includes them.
      if (!ok && !m_pDicomImage->setMinMaxWindow(1)) m_pDicomImage->setMinMaxWindow(0);
    }
    double c = 0, w = 0;
    // The members take what the toolkit really uses after the fallbacks, not the numbers in the
    // file.
    if (m_pDicomImage->getWindow(c, w)) {
      m_dOriginalCenter = c;
      m_dOriginalWidth = w;
    }
  }
  m_usWidth = static_cast<uint16_t>(m_pDicomImage->getWidth());
  m_usHeight = static_cast<uint16_t>(m_pDicomImage->getHeight());
  m_eFormat = ibdcm::WaveletMarker(file) == ibdcm::kWaveletLossyMarker ? E_FORMAT_DICOM_LOSSY : E_FORMAT_DICOM;
  return true;
}

// An index past the end is an ordinary "none" and gives null, while a negative one is a caller's
// error and throws. The LUT still belongs to this object, and the pointer ends with the next
// InitLutPath, which destroys the list.
CGDicomLut* CDICOMImage::GetVoiLut(int index) {
  if (index < 0) throw CImageBankException("invalid argument: negative VOI LUT index");
  return static_cast<size_t>(index) < m_voiLuts.size() ? m_voiLuts[static_cast<size_t>(index)] : nullptr;
}

int CDICOMImage::o_nHasRescaling() const {
  if (CGLUT::IsNewDrawing()) return m_bHasRescaling ? 1 : 0;
  return 0;  // the toolkit has applied the rescale to the samples it hands out
}
// Slope and intercept follow o_nHasRescaling: in the old mode they are 1 and 0, so a caller that
// computes value * slope + intercept leaves samples unchanged that already carry the rescale.
double CDICOMImage::o_dGetRescaleSlope() const { return CGLUT::IsNewDrawing() ? m_dRescaleSlope : 1.0; }
double CDICOMImage::o_dGetRescaleIntercept() const { return CGLUT::IsNewDrawing() ? m_dRescaleIntercept : 0.0; }

// Finds a window by its exact explanation. With "NORMAL", "HARDER", "SOFTER" in the list, "SOFTER"
// gives 2. No match also gives 0, so the result cannot tell "first window" from "not found".
int CDICOMImage::GetVoiWindowIndex(const char* explanation) const {
  if (!explanation) return 0;
  for (size_t i = 0; i < m_windows.size(); ++i) {
    // A window without explanation ends the search; entries behind it are not looked at.
    if (m_windows[i].m_strExplanation.empty()) break;
    if (m_windows[i].m_strExplanation == explanation) return static_cast<int>(i);
  }
  return 0;
}

// Applies the same preference as InitFenetrageOldDisplay, so that the index reported and the
// window chosen there follow one rule. The two must be changed together.
int CDICOMImage::GetOriginalVoiWindowIndex() const {
  if (m_windows.empty()) return 0;
  if (DatasetString(DCM_Modality) == "MG" && DatasetString(DCM_Manufacturer) == "GE MEDICAL SYSTEMS")
    return GetVoiWindowIndex("SOFTER");
  return 0;
}

bool CDICOMImage::IsVOILUTSigmoid() const { return DatasetString(DCM_VOILUTFunction) == "SIGMOID"; }

// One device model that also carries a modality LUT has its file windows ignored. The model name
// is compared as read, without Trim, and both conditions are needed. InitWindows and
// InitFenetrageOldDisplay both ask here.
bool CDICOMImage::IsInvalidVOIWindowSpecialCase(DcmFileFormat* file) {
  if (!file || !file->getDataset()) return false;
  OFString model;
  return file->getDataset()->findAndGetOFString(DCM_ManufacturerModelName, model).good() &&
         model == "P H I L I P S INTEGRIS H" && file->getDataset()->tagExists(DCM_ModalityLUTSequence);
}

// Computes a fresh window, stores it in the members and in the data set, then saves to path.
// Colour images return 0 before any save. When the toolkit's image is not in normal state, the
// window part is skipped and the save still takes place.
int CDICOMImage::o_bCalculateNewWindowing(CString path) {
  if (!OwnRendered() || !m_pDicomImage) return 0;
  if (m_pDicomImage->getStatus() == EIS_Normal) {
    if (!m_pDicomImage->isMonochrome()) return 0;
    if (!ibdcm::SetHistogramWindow(m_pDicomImage, 0.01) && !m_pDicomImage->setMinMaxWindow(1)) m_pDicomImage->setMinMaxWindow(0);
    double c = 0, w = 0;
    if (m_pDicomImage->getWindow(c, w) && m_pFileFormat && m_pFileFormat->getDataset()) {
      m_dOriginalCenter = c;
      m_dOriginalWidth = w;
      // Decimal strings in the C form whatever the locale.
      auto decimal = [](double v) {
        char text[64];
        // The conversion is given one byte less than the buffer, which leaves room for the
        // terminator at r.ptr. 40.5 becomes "40.500000".
        const auto r = std::to_chars(text, text + sizeof text - 1, v, std::chars_format::fixed, 6);
        *r.ptr = '\0';
        return std::string(text);
      };
      m_pFileFormat->getDataset()->putAndInsertString(DCM_WindowWidth, decimal(w).c_str());
      m_pFileFormat->getDataset()->putAndInsertString(DCM_WindowCenter, decimal(c).c_str());
    }
  }
  // The result of the save is the result: a failed write is reported as a failure.
  return SaveDicomImage(path);
}

// ---- representation -----------------------------------------------------------------

int CDICOMImage::o_bIsMonochrome() const { return (m_pDicomImage && m_pDicomImage->isMonochrome()) ? 1 : 0; }

// The new mode reads the tag of the file, the old mode asks the toolkit's image.
bool CDICOMImage::IsMonochrome1() const {
  if (CGLUT::IsNewDrawing()) return DatasetString(DCM_PhotometricInterpretation) == "MONOCHROME1";
  return o_eGetInterpretationPhotometrique() == VPI_Monochrome1;
}

// Translates the toolkit's enumeration into the program's own, so callers need not know the DCMTK
// type. No image and an unlisted value both give VPI_Unknown.
E_VarnInterpretation CDICOMImage::o_eGetInterpretationPhotometrique() const {
  if (!m_pDicomImage) return VPI_Unknown;
  switch (m_pDicomImage->getPhotometricInterpretation()) {
    case EPI_Monochrome1: return VPI_Monochrome1;
    case EPI_Monochrome2: return VPI_Monochrome2;
    case EPI_PaletteColor: return VPI_PaletteColor;
    case EPI_RGB: return VPI_RGB;
    case EPI_HSV: return VPI_HSV;
    case EPI_ARGB: return VPI_ARGB;
    case EPI_CMYK: return VPI_CMYK;
    case EPI_YBR_Full: return VPI_YBR_Full;
    case EPI_YBR_Full_422: return VPI_YBR_Full_422;
    case EPI_YBR_Partial_422: return VPI_YBR_Partial_422;
    default: return VPI_Unknown;
  }
}

// Reports the sign as the file declares it, with a missing tag taken as unsigned. IsSigned answers
// for the toolkit's converted samples instead, and the two can differ: unsigned stored values with
// a negative intercept may become signed ones.
E_PIXEL_REPRESENTATION CDICOMImage::o_eGetSignePixel() const {
  Uint16 v = 0;
  if (!m_pFileFormat || !m_pFileFormat->getDataset() ||
      m_pFileFormat->getDataset()->findAndGetUint16(DCM_PixelRepresentation, v).bad() || v == 0)
    return E_PIXREP_UNSIGNED;
  return v == 1 ? E_PIXREP_SIGNED : E_PIXREP_OTHER;
}

E_VarnRepresentation CDICOMImage::o_eGetInternalRepresentation() const {
  ibdcm::InterPixels px;
  // Without pixels the answer is signed 16 bit, so GetInternalBufferDepth then reports 16 and
  // IsSigned reports true.
  if (!InterPixels(px)) return VPR_Sint16;
  switch (px.bytesPerSample) {
    case 1: return px.isSigned ? VPR_Sint8 : VPR_Uint8;
    case 2: return px.isSigned ? VPR_Sint16 : VPR_Uint16;
    default: return px.isSigned ? VPR_Sint32 : VPR_Uint32;
  }
}

int CDICOMImage::GetInternalBufferDepth() const {
  const E_VarnRepresentation r = o_eGetInternalRepresentation();
  return (r == VPR_Uint8 || r == VPR_Sint8) ? 8 : 16;
}

bool CDICOMImage::IsSigned() const {
  const E_VarnRepresentation r = o_eGetInternalRepresentation();
  return r == VPR_Sint8 || r == VPR_Sint16 || r == VPR_Sint32;
}

// Anything that is not monochrome counts as 24 bits, and that includes VPI_Unknown, the answer
// when there is no image.
int CDICOMImage::o_iGetDepth() const {
  const E_VarnInterpretation pi = o_eGetInterpretationPhotometrique();
  if (pi != VPI_Monochrome1 && pi != VPI_Monochrome2) return 24;
  return GetInternalBufferDepth();
}

unsigned short CDICOMImage::o_usGetBitsAllocated() const {
  Uint16 v = 8;
  // The literal 8 is returned on failure, not v, because the getter has set v to 0 by then.
  if (!m_pDicomImage || !m_pFileFormat || m_pFileFormat->getDataset()->findAndGetUint16(DCM_BitsAllocated, v).bad()) return 8;
  return v;
}
unsigned short CDICOMImage::o_usGetBitsStored() const {
  Uint16 v = 8;
  if (!m_pDicomImage || !m_pFileFormat || m_pFileFormat->getDataset()->findAndGetUint16(DCM_BitsStored, v).bad()) return 8;
  return v;
}

// Mode 0 asks for the extremes of the pixel values present. When there is no image or the toolkit
// fails, min and max are left alone, so callers must set them beforehand. Colour images report 0
// to 255.
void CDICOMImage::GetMinMaxValues(double& min, double& max) const {
  if (!m_pDicomImage) return;
  if (!m_pDicomImage->isMonochrome()) {
    min = 0;
    max = 255;
    return;
  }
  double a = 0, b = 0;
  if (m_pDicomImage->getMinMaxValues(a, b, 0)) {
    min = a;
    max = b;
  }
}

void CDICOMImage::GetMinMaxValues(int& min, int& max) const {
  // The caller's values seed the doubles, which keeps the rule that a failed query changes
  // nothing. Results are rounded to the nearest integer.
  double a = min, b = max;
  GetMinMaxValues(a, b);
  min = static_cast<int>(std::lround(a));
  max = static_cast<int>(std::lround(b));
}

// Derives the number of bits from the real value range, not from the Bits Stored tag. The result
// is even and at least 8.
int CDICOMImage::GetStoredBits() const {
  double mn = 0, mx = 0;
  GetMinMaxValues(mn, mx);
  auto bits = [](double v) {
    int64_t n = static_cast<int64_t>(v);
    int b = 0;
    while (n > 0) {
      ++b;
      n >>= 1;
    }
    return b;
  };
  // A negative minimum needs a sign bit, and -mn - 1 is used because two's complement reaches one
  // further below zero. For 0 to 4095 the result is 12. For -1024 to 3071 the parts need 10 and 12
  // bits, so 12 + 1 = 13, rounded up to 14 below.
  int d = mn >= 0 ? bits(mx) : std::max(bits(-mn - 1), mx > 0 ? bits(mx) : 0) + 1;
  d = (d + 1) / 2 * 2;
  return d > 6 ? d : 8;
}

// Fixes the range of sample values treated as background. It applies to unrescaled monochrome
// images of one modality; others return at once. A padding value from the file is used if it
// passes the test below, otherwise the darkest value present: the minimum, or the maximum for
// MONOCHROME1.
void CDICOMImage::InitBackGroundPadding() {
  if (!o_bIsMonochrome() || m_bHasRescaling || m_eModality != 5) return;
  int mn = 0, mx = 0;
  GetMinMaxValues(mn, mx);
  DcmDataset* ds = m_pFileFormat->getDataset();
  const bool mono1 = IsMonochrome1();
  bool accepted = false;
  int low = 0;
  if (ds && Get16BitValue(DCM_PixelPaddingValue, IsSigned(), low)) {
    // The range limit is optional, and Get16BitValue leaves high alone when the tag is missing, so
    // a single padding value becomes a range of one.
    int high = low;
    Get16BitValue(DCM_PixelPaddingRangeLimit, IsSigned(), high);
    // In MONOCHROME1 the range runs downwards from at or above the image maximum: with maximum
    // 4095, value 4095 and limit 4000 are accepted. Otherwise the value must not lie above the
    // limit.
    accepted = mono1 ? (low >= mx && low >= high && high != 0) : (low <= high);
    if (accepted) {
      m_nPaddingLow = low;
      m_nPaddingHigh = high;
    }
  }
  if (!accepted) m_nPaddingLow = m_nPaddingHigh = mono1 ? mx : mn;
  // Set for the derived value too, so the flag does not say whether the file has a padding tag.
  m_bHasPixelPadding = true;
}

// ---- pixel geometry ------------------------------------------------------------------

void CDICOMImage::SetPixelSize(float x, float y) {
  // Both sizes must be positive; otherwise the earlier pair and its flag stay, and the two are not
  // mixed.
  if (x > 0 && y > 0) {
    m_fXPixelSize = x;
    m_fYPixelSize = y;
    m_bHasPixelSize = true;
  }
}

// Finds the size of a pixel, with Pixel Spacing preferred to Imager Pixel Spacing. The second is
// measured at the detector and is divided by the magnification to give the size at the patient.
// ModifyPixelSize writes tags that this method reads back, so the two must agree.
void CDICOMImage::InitPixelSpacing() {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  OFString uid;
  m_bHasSpacing = false;
  if (!ds || ds->findAndGetOFString(DCM_SOPClassUID, uid).bad()) return;
  const int category = SpacingCategory(uid.c_str());
  double mag = 0, w = 0, h = 0;
  Float64 a = 0, b = 0;
  // The factor is source-to-detector over source-to-patient distance: 1000 and 800 give 1.25, and
  // an imager spacing of 0.2 becomes 0.16. A zero patient distance is ruled out before the
  // division.
  if (category == 1 && ds->findAndGetFloat64(DCM_DistanceSourceToDetector, a).good() &&
      ds->findAndGetFloat64(DCM_DistanceSourceToPatient, b).good() && b != 0)
    mag = a / b;
  // A factor stated in the file replaces the one computed from the distances.
  if (ds->findAndGetFloat64(DCM_EstimatedRadiographicMagnificationFactor, a).good()) mag = a;
  if (ds->findAndGetFloat64(DCM_ImagerPixelSpacing, a, 0).good() && ds->findAndGetFloat64(DCM_ImagerPixelSpacing, b, 1).good()) {
    // The first value of a spacing pair is the distance between rows, thus the height of a pixel;
    // the second is the width.
    h = a;
    w = b;
    if (mag > 0) {
      h /= mag;
      w /= mag;
    }
    m_bHasSpacing = true;
  }
  // Read last so that it overwrites the imager values; no magnification is applied to it.
  if (ds->findAndGetFloat64(DCM_PixelSpacing, a, 0).good() && ds->findAndGetFloat64(DCM_PixelSpacing, b, 1).good()) {
    h = a;
    w = b;
    m_bHasSpacing = true;
  }
  if (m_bHasSpacing) SetPixelSize(static_cast<float>(w), static_cast<float>(h));
}

// The ratio is pixel width over pixel height, and GetWidth and GetHeight stretch by it. Known
// spacing wins over the Pixel Aspect Ratio tag, and with neither the ratio is 1.
void CDICOMImage::InitPixelRatio() {
  m_fPixelRatio = 1.0f;
  if (m_bHasSpacing && m_fYPixelSize > 0) {
    m_fPixelRatio = m_fXPixelSize / m_fYPixelSize;
    return;
  }
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  Sint32 a = 0, b = 0;
  if (ds && ds->findAndGetSint32(DCM_PixelAspectRatio, a, 0).good() && ds->findAndGetSint32(DCM_PixelAspectRatio, b, 1).good() &&
      a != 0)
    m_fPixelRatio = static_cast<float>(b) / static_cast<float>(a);
}

bool CDICOMImage::HasPixelRatio() const { return std::fabs(1 - m_fPixelRatio) > 0.00001f; }
int CDICOMImage::GetUnstrechedImageWidth() const { return m_pDicomImage ? static_cast<int>(m_pDicomImage->getWidth()) : 0; }
int CDICOMImage::GetUnstrechedImageHeight() const { return m_pDicomImage ? static_cast<int>(m_pDicomImage->getHeight()) : 0; }

// Passes position, orientation, image size and pixel size to the slice plan. The sizes must have
// been set before, and without a pixel size the plan is not initialised. Coordinates that the file
// lacks go in as 0.
void CDICOMImage::InitSlice() {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  if (!ds) return;
  double orientation[6] = {}, position[3] = {};
  for (int i = 0; i < 6; ++i) ds->findAndGetFloat64(DCM_ImageOrientationPatient, orientation[i], static_cast<unsigned long>(i));
  for (int i = 0; i < 3; ++i) ds->findAndGetFloat64(DCM_ImagePositionPatient, position[i], static_cast<unsigned long>(i));
  if (m_bHasPixelSize) m_slicePlan.Init(position, orientation, m_usWidth, m_usHeight, m_fXPixelSize, m_fYPixelSize);
}

void CDICOMImage::InitSizeAndWeight() {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  if (!ds) return;
  Float64 v = 0;
  if (ds->findAndGetFloat64(DCM_PatientSize, v).good()) m_fPatientSize = static_cast<float>(v);
  if (ds->findAndGetFloat64(DCM_PatientWeight, v).good()) m_fPatientWeight = static_cast<float>(v);
  // -1 marks an unknown size or weight, and the surface needs both. This is the Du Bois formula
  // with height in centimetres, hence the factor 100 on a size in metres: 1.75 m and 70 kg give
  // about 1.85 square metres.
  if (m_fPatientSize != -1.0f && m_fPatientWeight != -1.0f)
    m_fBodySurface = static_cast<float>(0.007184 * std::pow(m_fPatientSize * 100.0, 0.725) * std::pow(m_fPatientWeight, 0.425));
}

void CDICOMImage::LoadSourceImageSequence(DcmFileFormat* file) {
  m_sourceImages.clear();  // a reload lists the last file's sources only
  DcmSequenceOfItems* seq = nullptr;
  if (!file || !file->getDataset() || file->getDataset()->findAndGetSequence(DCM_SourceImageSequence, seq).bad() || !seq)
    return;
  for (unsigned long i = 0; i < seq->card(); ++i) {
    DcmItem* item = seq->getItem(i);
    OFString uid, preserved;
    // An item without a referenced UID could not be found by the lookups, so it is skipped and the
    // rest are still read.
    if (!item || item->findAndGetOFString(DCM_ReferencedSOPInstanceUID, uid).bad()) continue;
    SourceImageSequenceItem entry;
    entry.m_strUID = uid.c_str();
    // Locations count as preserved unless the tag says exactly "NO"; a missing tag means true.
    entry.m_bSpatialLocationPreserved =
        !(item->findAndGetOFString(DCM_SpatialLocationsPreserved, preserved).good() && preserved == "NO");
    m_sourceImages.push_back(entry);
  }
}

// ---- representation: value range and padding ------------------------------------------

unsigned short CDICOMImage::o_nGetPlanarConfiguration() const {
  // 0, the fallback, means that the colour samples are interleaved pixel by pixel.
  Uint16 v = 0;
  if (!m_pFileFormat || !m_pFileFormat->getDataset() ||
      m_pFileFormat->getDataset()->findAndGetUint16(DCM_PlanarConfiguration, v).bad())
    return 0;
  return v;
}

int CDICOMImage::GetDepth() const {
  if (!m_pDicomImage || m_pDicomImage->getStatus() != EIS_Normal) return 0;
  const int d = m_pDicomImage->getDepth();
  // Rounds an odd depth up to the next even one: 7 becomes 8, and 12 stays 12.
  return (d + 1) / 2 * 2;
}

// Mode 1 asks for the range the samples could take, where GetMinMaxValues asks with mode 0 for the
// values present. Colour images and failures give 0, which cannot be told from a real minimum of
// 0.
double CDICOMImage::o_dGetAbsMinimum() const {
  double mn = 0, mx = 0;
  if (!m_pDicomImage || !m_pDicomImage->isMonochrome() || !m_pDicomImage->getMinMaxValues(mn, mx, 1)) return 0;
  return mn;
}

double CDICOMImage::o_dGetAbsMaximum() const {
  double mn = 0, mx = 0;
  if (!m_pDicomImage || !m_pDicomImage->isMonochrome() || !m_pDicomImage->getMinMaxValues(mn, mx, 1)) return 0;
  return mx;
}

double CDICOMImage::o_dGetAbsMaxRange() const {
  double mn = 0, mx = 0;
  if (!m_pDicomImage || !m_pDicomImage->isMonochrome() || !m_pDicomImage->getMinMaxValues(mn, mx, 1)) return 0;
  // Counts the values with both ends included: -1024 to 3071 gives 4096.
  return mx - mn + 1;
}

// The toolkit's range back in stored values. With the display-LUT path the toolkit leaves
// the rescale out, so its values already are stored values and are not rescaled back.
static int ToStoredValue(double v, bool rescaled, double slope, double intercept) {
  // Inverts value = stored * slope + intercept; with slope 1 and intercept -1024, -24 comes back
  // as 1000. A zero slope cannot be inverted and passes the value through. The cast cuts off
  // decimals toward zero.
  if (!rescaled || slope == 0) return static_cast<int>(v);
  return static_cast<int>((v - intercept) / slope);
}

int CDICOMImage::o_nGetMinPixelValue() const {
  const bool rescaled = o_nHasRescaling() != 0 && !CGLUT::IsNewDrawing();
  return ToStoredValue(o_dGetAbsMinimum(), rescaled, o_dGetRescaleSlope(), o_dGetRescaleIntercept());
}

int CDICOMImage::o_nGetMaxPixelValue() const {
  const bool rescaled = o_nHasRescaling() != 0 && !CGLUT::IsNewDrawing();
  return ToStoredValue(o_dGetAbsMaximum(), rescaled, o_dGetRescaleSlope(), o_dGetRescaleIntercept());
}

// Reads one 16-bit value whose VR may be US or SS and lets the caller decide on the sign. value is
// written on success alone, which InitBackGroundPadding relies on for its optional limit.
bool CDICOMImage::Get16BitValue(const DcmTagKey& tag, bool asSigned, int& value) const {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  DcmElement* e = nullptr;
  if (!ds || ds->findAndGetElement(tag, e).bad() || !e || e->getLength() < 2) return false;
  uint16_t raw = 0;
  Uint16 u = 0;
  Sint16 v = 0;
  // The toolkit's getter fails when the element has the other signedness, so both are tried and
  // the bits kept in raw.
  if (e->getUint16(u).good()) raw = u;
  else if (e->getSint16(v).good()) raw = static_cast<uint16_t>(v);
  else return false;
  // The same bits give two numbers: 63536 read as signed is -2000. asSigned decides here, not the
  // VR in the file.
  value = asSigned ? static_cast<int>(static_cast<int16_t>(raw)) : static_cast<int>(raw);
  return true;
}

int CDICOMImage::o_bGetPixelPaddingValue(int& value) const {
  // The sign comes from the file's Pixel Representation, while InitBackGroundPadding uses that of
  // the toolkit's samples.
  return Get16BitValue(DCM_PixelPaddingValue, o_eGetSignePixel() != E_PIXREP_UNSIGNED, value) ? 1 : 0;
}

// ---- attributes: more readers and writers ----------------------------------------------

int CDICOMImage::GetIntegerStringVREx(DcmFileFormat* file, const DcmTagKey& tag, long& value, int pos) const {
  DcmDataset* ds = file ? file->getDataset() : nullptr;
  Sint32 v = 0;
  // A negative pos is refused before the cast, which would turn it into a huge index.
  if (!ds || pos < 0 || ds->findAndGetSint32(tag, v, static_cast<unsigned long>(pos)).bad()) return 0;
  value = v;
  return 1;
}

bool CDICOMImage::GetStringVREx(DcmFileFormat* file, const DcmTagKey& tag, std::string& text, bool fromMeta,
                                int searchSequences) {
  // Same rules as the overload without a file argument, but for a file object that need not be the
  // one this image holds: the meta header for group 0002 on request, and false for an empty text.
  if (!file) return false;
  DcmItem* item = (fromMeta && tag.getGroup() == 0x0002) ? static_cast<DcmItem*>(file->getMetaInfo())
                                                          : static_cast<DcmItem*>(file->getDataset());
  OFString v;
  if (!item || item->findAndGetOFString(tag, v, 0, searchSequences != 0).bad()) return false;
  text = v.c_str();
  return !text.empty();
}

bool CDICOMImage::GetStringArrayVREx(DcmFileFormat* file, const DcmTagKey& tag, std::string& text, bool fromMeta) {
  if (!file) return false;
  DcmItem* item = (fromMeta && tag.getGroup() == 0x0002) ? static_cast<DcmItem*>(file->getMetaInfo())
                                                          : static_cast<DcmItem*>(file->getDataset());
  OFString v;
  if (!item || item->findAndGetOFStringArray(tag, v).bad()) return false;
  text = v.c_str();
  return true;
}

// Reads a byte-valued element as text. The bytes carry no terminator of their own, so the length
// is found by searching within count. An element without bytes gives length 0.
int CDICOMImage::GetOB_VRArray(const DcmTagKey& tag, CString& text, bool fromMeta) const {
  text.Empty();
  if (!m_pFileFormat) return 0;
  DcmItem* item = (fromMeta && tag.getGroup() == 0x0002) ? static_cast<DcmItem*>(m_pFileFormat->getMetaInfo())
                                                          : static_cast<DcmItem*>(m_pFileFormat->getDataset());
  const Uint8* bytes = nullptr;
  unsigned long count = 0;
  if (!item || item->findAndGetUint8Array(tag, bytes, &count).bad()) return 0;
  // The value up to its first zero byte, never past its end.
  const unsigned long n = bytes ? static_cast<unsigned long>(std::find(bytes, bytes + count, 0) - bytes) : 0;
  text = std::string(reinterpret_cast<const char*>(bytes), n).c_str();
  return 1;
}

bool CDICOMImage::o_strGetInfoInDataset(const DcmTagKey& tag, CString* text) const {
  std::string s;
  // Pointer and lookup are checked before the assignment, so a false return leaves the caller's
  // text alone.
  if (!text || !GetInfoInDataset(tag, &s)) return false;
  *text = s.c_str();
  return true;
}

bool CDICOMImage::IsSequencePresent(DcmFileFormat* file, const DcmTagKey& tag) {
  return file && file->getDataset() && file->getDataset()->tagExists(tag);
}

int CDICOMImage::GetAcquisitionNumber() const {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  Sint32 v = 0;
  // 0 also stands for a missing or unreadable number, so it is not proof that the file says 0.
  if (!ds || ds->findAndGetSint32(DCM_AcquisitionNumber, v).bad()) return 0;
  return v;
}

// Stores count copies of one value; it does not take an array from the caller. The toolkit copies
// the data into the element, so the local vector may end with the method. The two 16-bit variants
// work alike.
int CDICOMImage::o_bSetUintArray8VR(const DcmTagKey& tag, unsigned char value, unsigned long count) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  if (!ds) return 0;
  const std::vector<Uint8> values(count, value);
  return ds->putAndInsertUint8Array(tag, values.data(), count).good() ? 1 : 0;
}
int CDICOMImage::o_bSetUint16ArrayVR(const DcmTagKey& tag, unsigned short value, unsigned long count) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  if (!ds) return 0;
  const std::vector<Uint16> values(count, value);
  return ds->putAndInsertUint16Array(tag, values.data(), count).good() ? 1 : 0;
}
int CDICOMImage::o_bSetSint16ArrayVR(const DcmTagKey& tag, short value, unsigned long count) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  if (!ds) return 0;
  const std::vector<Sint16> values(count, value);
  return ds->putAndInsertSint16Array(tag, values.data(), count).good() ? 1 : 0;
}
// These typed setters succeed when the tag's VR fits the type; the toolkit refuses a mismatch, and
// the result is then 0. They change the data set in memory and no cached member.
int CDICOMImage::o_bSetSint16VR(const DcmTagKey& tag, short value) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  return (ds && ds->putAndInsertSint16(tag, value).good()) ? 1 : 0;
}
int CDICOMImage::o_bSetUint32VR(const DcmTagKey& tag, unsigned int value) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  return (ds && ds->putAndInsertUint32(tag, value).good()) ? 1 : 0;
}
int CDICOMImage::o_bSetSint32VR(const DcmTagKey& tag, int value) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  return (ds && ds->putAndInsertSint32(tag, value).good()) ? 1 : 0;
}
int CDICOMImage::o_bSetFloat32VR(const DcmTagKey& tag, float value) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  return (ds && ds->putAndInsertFloat32(tag, value).good()) ? 1 : 0;
}
int CDICOMImage::o_bSetFloat64VR(const DcmTagKey& tag, double value) {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  return (ds && ds->putAndInsertFloat64(tag, value).good()) ? 1 : 0;
}
int CDICOMImage::o_bSetInstitutionName(CString v) { return o_bSetStringVR(DCM_InstitutionName, v); }
int CDICOMImage::o_bSetPatientsBirthDate(CString v) { return o_bSetStringVR(DCM_PatientBirthDate, v); }
int CDICOMImage::o_bSetSeriesNumber(CString v) { return o_bSetStringVR(DCM_SeriesNumber, v); }
int CDICOMImage::o_bSetSeriesDescription(CString v) { return o_bSetStringVR(DCM_SeriesDescription, v); }
int CDICOMImage::o_bSetInstanceNumber(CString v) { return o_bSetStringVR(DCM_InstanceNumber, v); }

// ---- pixel geometry: calibration, stretched size, source images, texts ---------------

void CDICOMImage::ModifyPixelSize(float x, float y) {
  // The pixel ratio is set on an image of this object's own (before the sizes, which a new
  // rendering would read again from the file object).
  if (x > 0 && y > 0) OwnRendered();
  // Records a manual calibration in the members, in the toolkit's image and in the data set. The
  // tags are written so that InitPixelSpacing gets the same sizes back from them.
  if (x > 0 && y > 0) {
    m_fXPixelSize = x;
    m_fYPixelSize = y;
    m_bHasPixelSize = true;
  }
  m_bManualCalibration = true;
  // Sizes that are not positive change nothing else: zero spacings are never written.
  if (!m_pDicomImage || !(x > 0 && y > 0)) return;
  // The toolkit is given width over height, the same direction as m_fPixelRatio.
  m_pDicomImage->setWidthHeightRatio(static_cast<double>(x) / static_cast<double>(y));
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  OFString uid;
  if (!ds || ds->findAndGetOFString(DCM_SOPClassUID, uid).bad()) return;
  // Row spacing first, then column spacing, six decimals in the C form.
  char text[96];
  // The first number is limited to 40 characters, so the backslash and the second one still fit.
  // Width 0.2 and height 0.1 give "0.100000\0.200000".
  char* end = std::to_chars(text, text + 40, static_cast<double>(y), std::chars_format::fixed, 6).ptr;
  *end++ = '\\';
  end = std::to_chars(end, text + sizeof text - 1, static_cast<double>(x), std::chars_format::fixed, 6).ptr;
  *end = '\0';
  const int category = SpacingCategory(uid.c_str());
  if (category == 2) {
    ds->putAndInsertString(DCM_PixelSpacing, text);
    // The competing tags are removed, so Pixel Spacing stays the single statement of the size.
    ds->findAndDeleteElement(DCM_ImagerPixelSpacing);
    ds->findAndDeleteElement(DCM_PixelAspectRatio);
    return;
  }
  if (category == 0 || category == 1) {
    // InitPixelSpacing divides the imager spacing by the magnification. With a factor of 1 and no
    // distances to compute another from, the calibrated sizes are read back unchanged.
    ds->putAndInsertString(DCM_EstimatedRadiographicMagnificationFactor, "1");
    ds->findAndDeleteElement(DCM_DistanceSourceToDetector);
    ds->findAndDeleteElement(DCM_DistanceSourceToPatient);
  }
  ds->putAndInsertString(DCM_ImagerPixelSpacing, text);
  // InitPixelSpacing prefers this tag, so an old value left here would override the calibration
  // just written.
  ds->findAndDeleteElement(DCM_PixelSpacing);
  ds->findAndDeleteElement(DCM_PixelAspectRatio);
}

// Width as displayed with square pixels. One side is enlarged and the other kept, so no samples
// are lost: a ratio of 1.5 turns 512 columns into 768. Adding 0.5 rounds to the nearest integer.
unsigned long CDICOMImage::GetWidth() const {
  const int w = GetUnstrechedImageWidth();
  if (m_fPixelRatio > 1) return static_cast<unsigned long>(w * static_cast<double>(m_fPixelRatio) + 0.5);
  return static_cast<unsigned long>(w);
}

unsigned long CDICOMImage::GetHeight() const {
  const int h = GetUnstrechedImageHeight();
  // The counterpart for pixels higher than wide: a ratio of 0.5 turns 512 rows into 1024. The test
  // for above 0 protects the division.
  if (m_fPixelRatio < 1 && m_fPixelRatio > 0) return static_cast<unsigned long>(h / static_cast<double>(m_fPixelRatio) + 0.5);
  return static_cast<unsigned long>(h);
}

void CDICOMImage::SetSizeAndWeight(float size, float weight) {
  m_fPatientSize = size;
  m_fPatientWeight = weight;
  // With either value unknown, the members take what was passed, but the data set and
  // m_fBodySurface stay as they were.
  if (size == -1.0f || weight == -1.0f) return;
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  auto twoDecimals = [](float v) {
    char text[48];
    *std::to_chars(text, text + sizeof text - 1, static_cast<double>(v), std::chars_format::fixed, 2).ptr = '\0';
    return std::string(text);
  };
  if (ds) {
    // The file receives two decimals, so 1.753 is stored as "1.75", while the surface below uses
    // the unrounded values.
    ds->putAndInsertString(DCM_PatientWeight, twoDecimals(weight).c_str());
    ds->putAndInsertString(DCM_PatientSize, twoDecimals(size).c_str());
  }
  m_fBodySurface = 0.007184f * std::pow(size * 100.0f, 0.725f) * std::pow(weight, 0.425f);
}

// Null past the end lets a caller step through the list without asking its size. The pointer
// refers into m_sourceImages and is void after the next LoadSourceImageSequence.
const SourceImageSequenceItem* CDICOMImage::GetSourceImagesSequence(unsigned int index) const {
  return index < m_sourceImages.size() ? &m_sourceImages[index] : nullptr;
}

bool CDICOMImage::IsUidReferencedInSourceImageSequence(CString uid) const {
  for (const auto& item : m_sourceImages)
    if (item.m_strUID == uid) return true;
  return false;
}

// False covers two cases, a UID that is not listed and one listed as not preserved.
// IsUidReferencedInSourceImageSequence tells them apart.
bool CDICOMImage::GetUidSpatialLocationPreserved(CString uid) const {
  for (const auto& item : m_sourceImages)
    if (item.m_strUID == uid) return item.m_bSpatialLocationPreserved;
  return false;
}

int CDICOMImage::IsLocalizerImage() const {
  std::string types;
  // Image Type has several values and the word may stand in a later one, as in
  // "ORIGINAL\PRIMARY\LOCALIZER", so the joined string is searched.
  return GetStringArrayVREx(DCM_ImageType, types, false) && types.find("LOCALIZER") != std::string::npos ? 1 : 0;
}

// Reads the first value of a decimal string with a dot as separator whatever the locale. value is
// written on success alone. The parse stops at the first character that is no part of the number,
// and what follows is ignored.
bool CDICOMImage::DatasetNumber(const DcmTagKey& tag, double& value) const {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  OFString text;
  if (!ds || ds->findAndGetOFString(tag, text).bad()) return false;
  const std::string t = Trim(text.c_str());
  if (t.empty()) return false;
  const char* first = t.c_str();
  // Decimal strings may start with a plus sign, which from_chars does not accept.
  if (*first == '+') ++first;
  double v = 0;
  const auto r = std::from_chars(first, t.c_str() + t.size(), v);
  if (r.ec != std::errc()) return false;
  value = v;
  return true;
}

float CDICOMImage::GetSliceThickness() const {
  double v = 0;
  return DatasetNumber(DCM_SliceThickness, v) ? static_cast<float>(v) : 0.0f;
}

bool CDICOMImage::GetFrameOfReferenceUID(std::string* uid) const {
  return uid && GetStringVREx(DCM_FrameOfReferenceUID, *uid, false, 0);
}

int CDICOMImage::o_bGetFrameOfReferenceUID(CString& uid) const {
  std::string s;
  if (!GetFrameOfReferenceUID(&s)) return 0;
  uid = s.c_str();
  return 1;
}

// Common base of the short overlay texts below. format must hold exactly one floating-point
// conversion, since a double is passed to it; text is left alone when the tag gives no number. A
// thickness of 5 becomes "ST: 5.0".
int CDICOMImage::ShortText(const DcmTagKey& tag, const char* format, CString& text) const {
  double v = 0;
  if (!DatasetNumber(tag, v)) return 0;
  text.Format(format, v);
  return 1;
}

int CDICOMImage::o_bGetSliceThickness(CString& text) const { return ShortText(DCM_SliceThickness, "ST: %2.1f", text); }
int CDICOMImage::o_bGetSliceLocation(CString& text) const { return ShortText(DCM_SliceLocation, "SL: %2.1f", text); }
int CDICOMImage::o_bGetSpacingBetweenSlices(CString& text) const {
  return ShortText(DCM_SpacingBetweenSlices, "SP: %2.1f", text);
}
int CDICOMImage::o_bGetReconstructionDiameter(CString& text) const {
  return ShortText(DCM_ReconstructionDiameter, "FoV: %2.0f", text);
}
int CDICOMImage::o_bGetGantryDetectorTilt(CString& text) const {
  return ShortText(DCM_GantryDetectorTilt, "Tilt: %2.0f", text);
}
int CDICOMImage::o_bGetKVP(CString& text) const { return ShortText(DCM_KVP, "kV %2.0f", text); }
int CDICOMImage::o_bGetNumberOfAverages(CString& text) const { return ShortText(DCM_NumberOfAverages, "NA: %1.0f", text); }
int CDICOMImage::o_bGetRepetitionTime(CString& text) const { return ShortText(DCM_RepetitionTime, "TR: %2.0f", text); }
int CDICOMImage::o_bGetEchoTime(CString& text) const { return ShortText(DCM_EchoTime, "TE: %2.0f", text); }

int CDICOMImage::o_bGetMagneticFieldStrength(CString& text) const {
  double v = 0;
  if (!DatasetNumber(DCM_MagneticFieldStrength, v)) return 0;
  // The size of the number decides the unit: above 10 it is taken as gauss. 15000 gives "1.5 T",
  // and 3 gives "3.0 T".
  if (v > 10) v /= 10000;  // gauss to tesla
  text.Format("%2.1f T", v);
  return 1;
}

// Takes the most direct source first: the exposure in microampere seconds, then in milliampere
// seconds, then the product of tube current and time, and last whichever of those two exists.
int CDICOMImage::o_bGetExposure(CString& text) const {
  double v = 0, current = 0, time = 0;
  if (DatasetNumber(DCM_ExposureInuAs, v)) {
    text.Format("%2.0f micAs", v);
    return 1;
  }
  if (DatasetNumber(DCM_Exposure, v)) {
    text.Format("%2.1f mAs", v);
    return 1;
  }
  const bool hasCurrent = DatasetNumber(DCM_XRayTubeCurrent, current);
  const bool hasTime = DatasetNumber(DCM_ExposureTime, time);
  if (hasCurrent && hasTime) {
    // Milliamperes times milliseconds over 1000 gives mAs: 200 and 50 make 10.0 mAs. Below 0.1 the
    // text changes to the smaller unit, so that 0.05 shows as "50 micAs" and does not lose its
    // digits.
    const double e = current * time / 1000;
    if (e < 0.1) text.Format("%2.0f micAs", e * 1000);
    else text.Format("%2.1f mAs", e);
    return 1;
  }
  if (hasCurrent) {
    text.Format("%2.1f mA", current);
    return 1;
  }
  if (hasTime) {
    text.Format("%2.1f s", time);
    return 1;
  }
  return 0;
}

int CDICOMImage::o_bGetImageComments(CString& text) const {
  // The order of the list is the order of preference: the first tag that can be read supplies the
  // text and ends the search. With none of them, text is unchanged.
  for (const DcmTagKey& tag : {DCM_AcquisitionDeviceProcessingDescription, DCM_ContrastBolusAgent, DCM_ImageComments}) {
    DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
    OFString v;
    if (ds && ds->findAndGetOFString(tag, v).good()) {
      text = v.c_str();
      return 1;
    }
  }
  return 0;
}
