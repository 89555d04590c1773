// Presentation state of the viewer over the toolkit's presentation state, and the list of
// a study's presentation states.
#include <imagebank/CGsps.h>

#include "DicomToolkit.h"

#include <rastercore/TI_Overlay.h>
#include <win32/codepage.h>
#include <win32/diagnostics.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcvrlo.h>
#include <dcmtk/dcmdata/dcvrus.h>
#include <dcmtk/dcmpstat/dvpsda.h>
#include <dcmtk/dcmpstat/dvpsov.h>
#include <dcmtk/dcmpstat/dvpssv.h>

#include <cmath>
#include <cstring>

namespace {

// A LUT element as an unsigned short element (LUT Data may come as OW).
bool AsUnsignedShort(DcmElement* e, DcmUnsignedShort& out) {
  // Failure leaves nothing usable in out, so callers must test the result before building a table
  // from it.
  if (!e) return false;
  Uint16* words = nullptr;
  if (e->getUint16Array(words).bad() || !words) return false;
  // The element's length is in bytes, two for each value.
  return out.putUint16Array(words, e->getLength() / 2).good();
}

// Overlay bits are packed from the lowest bit of each byte: k = 10 is bit 2 of byte 1. Bits past
// the end of the data read as clear, so short data needs no check by the callers.
bool BitSet(const Uint8* data, size_t bytes, uint64_t k) {
  return (k >> 3) < bytes && ((data[k >> 3] >> (k & 7)) & 1) != 0;
}

}  // namespace

CGsps::CGsps() : DVPresentationState() {
  m_voiLuts.SetFreeResource(true);
  m_voiWindows.SetFreeResource(true);
}

CGsps::~CGsps() {
  m_voiLuts.Free();
  m_voiWindows.Free();
  // Drops bare pointers; the planes themselves belong to m_ownedPlanes.
  m_overlays.clear();
}

// Reads the file once: after a success further calls return true without looking at the path.
bool CGsps::Load(const char* path) {
  if (m_bLoaded) return true;
  if (!path) return false;
  if (!ibdcm::IsRegularFileToRead(KxLatin9ToUtf8(path))) return false;
  if (m_fileFormat.loadFile(KxLatin9ToUtf8(path).c_str(), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect).bad())
    return false;
  // loadFile leaves values longer than 4096 bytes in the file; they are brought into memory here,
  // before the state is parsed.
  if (m_fileFormat.loadAllDataIntoMemory().bad()) return false;
  // Fills the inherited lists and flags that the three loaders below work from, so it has to come
  // first.
  if (DVPresentationState::read(*m_fileFormat.getDataset()).bad()) return false;
  LoadBitmapShutterOverlays();
  LoadOverlaysData();
  LoadLUTs();
  // Set last, so a failed load can be tried again.
  m_bLoaded = true;
  return true;
}

// ---- identity and link records --------------------------------------------------------

bool CGsps::ReadLinkFile(FILE* file, [[maybe_unused]] int recordNumber, int64_t& position) {
  // Reads one record of key=value lines. The record ends at a line without '=' or at the end of
  // the file; keys other than the three known ones are skipped.
  if (!file) return false;
  char line[260];
  if (!std::fgets(line, sizeof line, file)) return false;
  while (true) {
    const char* eq = std::strchr(line, '=');
    if (!eq) return true;
    const std::string key(line, static_cast<size_t>(eq - line));
    std::string value;
    // Drops the line break that fgets keeps, which would otherwise make the UID comparisons fail.
    for (const char* p = eq + 1; *p; ++p)
      if (*p != '\n') value += *p;
    if (key == "RSoIUID")
      m_arrReferencedImageUIDs.Add(CString(value.c_str()));
    else if (key == "SeUID")
      m_arrReferencedSeriesUIDs.Add(CString(value.c_str()));
    else if (key == "UID")
      m_strSOPInstanceUID = value.c_str();
    // Position follows the last key line read, so it stays in front of the line that ends the
    // record. It is left unchanged when the first line has no '='.
    const off_t here = ftello(file);
    if (here < 0) return false;
    position = static_cast<int64_t>(here);
    if (!std::fgets(line, sizeof line, file)) return true;
  }
}

bool CGsps::MatchImage(CString imageUID) const {
  for (INT_PTR i = 0; i < m_arrReferencedImageUIDs.GetSize(); ++i)
    if (m_arrReferencedImageUIDs[i].CompareNoCase(imageUID) == 0) return true;
  return false;
}

bool CGsps::MatchSeries(const CString& seriesUID) const {
  for (INT_PTR i = 0; i < m_arrReferencedSeriesUIDs.GetSize(); ++i)
    if (m_arrReferencedSeriesUIDs[i].CompareNoCase(seriesUID) == 0) return true;
  return false;
}

// The image alone decides; the series is ignored.
bool CGsps::Match([[maybe_unused]] CString seriesUID, CString imageUID) const { return MatchImage(imageUID); }

void CGsps::SetCurrentImage(const char* sopInstanceUID, unsigned long frame) {
  // A null UID removes the explicit choice, and the lookups return to the attached image.
  m_strCurrentImage = sopInstanceUID ? sopInstanceUID : "";
  // Frames count from 1, so 0 is taken as the first.
  m_ulCurrentFrame = frame ? frame : 1;
}

std::string CGsps::CurrentImageUID() {
  if (!m_strCurrentImage.empty()) return m_strCurrentImage;
  const char* attached = getAttachedImageSOPInstanceUID();
  return attached ? attached : "";
}

// Tests the same condition as CurrentImageUID, so that UID and frame come from the same source:
// both from SetCurrentImage, or both from the toolkit's state.
unsigned long CGsps::CurrentFrame() {
  if (!m_strCurrentImage.empty()) return m_ulCurrentFrame;
  const unsigned long f = getSelectedImageFrameNumber();
  return f ? f : 1;
}

bool CGsps::ArePixelsSquare() {
  const std::string uid = CurrentImageUID();
  DVPSDisplayedArea* area = displayedAreaSelectionList.findDisplayedArea(uid.c_str(), CurrentFrame());
  // Without a displayed area nothing contradicts square pixels.
  if (!area) return true;
  double x = 0, y = 0, ratio = 1.0;
  const bool spacing = area->getPresentationPixelSpacing(x, y).good();
  if (spacing) {
    // A zero x would divide by zero. The ratio is set to 1 and the decision left to the difference
    // test below: x = 0, y = 0.2 is still reported as not square.
    ratio = x == 0 ? 1.0 : y / x;
  } else {
    ratio = area->getPresentationPixelAspectRatio();
  }
  if (std::fabs(ratio - 1.0) > 0.00001) return false;
  if (spacing && std::fabs(x - y) > 0.00001) return false;
  return true;
}

// ---- grey-level chain -----------------------------------------------------------------

void CGsps::LoadLUTs() {
  if (m_bLutsLoaded) return;
  // A rescale takes precedence over a modality table. Slope and intercept are taken over together
  // or not at all.
  if (useModalityRescale) {
    Float64 slope = 1.0, intercept = 0.0;
    if (rescaleSlope.getFloat64(slope).good() && rescaleIntercept.getFloat64(intercept).good()) {
      m_dRescaleSlope = slope;
      m_dRescaleIntercept = intercept;
    }
  } else if (useModalityLUT) {
    m_modalityLut.LoadLUT(modalityLUTDescriptor, modalityLUTExplanation, modalityLUTData, E_LUT_MODALITY_SEQUENCE);
    if (m_modalityLut.HasLut()) KxDiagnosticAt(KxLevel::Trace, " PS: Modality lut is presented \n");
  }
  // The presentation LUT table, read from the state's own data set.
  DcmItem* item = nullptr;
  // Goes back to the raw data set, which the file object still holds after parsing.
  DcmDataset* ds = m_fileFormat.getDataset();
  DcmElement* descriptor = nullptr;
  DcmElement* data = nullptr;
  // The descriptor must have its three values and the data must not be empty; otherwise the branch
  // for states without a table runs.
  if (ds && ds->findAndGetSequenceItem(DCM_PresentationLUTSequence, item, 0).good() && item &&
      item->findAndGetElement(DCM_LUTDescriptor, descriptor).good() && descriptor->getVM() == 3 &&
      item->findAndGetElement(DCM_LUTData, data).good() && data->getLength() > 0) {
    OFString text;
    if (item->findAndGetOFString(DCM_LUTExplanation, text).bad() || text.empty()) text = "Unnamed Presentation LUT";
    DcmLongString explanation(DCM_LUTExplanation);
    explanation.putOFStringArray(text);
    DcmUnsignedShort desc(DcmTag(DCM_LUTDescriptor, EVR_US)), table(DcmTag(DCM_LUTData, EVR_US));
    if (AsUnsignedShort(descriptor, desc) && AsUnsignedShort(data, table))
      m_presentationLut.LoadLUT(desc, explanation, table, E_LUT_PRESENTATION);
    if (m_presentationLut.HasLut()) KxDiagnosticAt(KxLevel::Trace, " PS: presentation lut is presented \n");
  } else {
    // Without a table just the choice between inverse and not inverse is kept.
    m_bInversePresentationLut = getPresentationLUT() == DVPSP_inverse;
  }
  m_bLutsLoaded = true;
}

// Walks the grey chain in order: modality, VOI, presentation. Output depth and sign of one stage
// are the input of the next; if a 12-bit signed image passes a modality table with 8-bit output,
// the VOI stage is set up for 8 bits unsigned. LoadLUTs must have run.
void CGsps::SetLUTParams(int bitsStored, bool isSigned, int smallest, int largest, [[maybe_unused]] int frame) {
  if (!m_bLutsLoaded) return;
  int bits = bitsStored;
  bool sgn = isSigned;
  if (useModalityRescale) {
    // For a rescale the table is made for this image's pixel range, so it must be set up again
    // when smallest or largest change.
    if (m_modalityLut.CreateModalityLut(bits, sgn, smallest, largest, m_dRescaleSlope, m_dRescaleIntercept)) {
      sgn = m_modalityLut.IsOutputSigned();
      bits = m_modalityLut.GetOutputDepth();
    }
  } else if (m_modalityLut.HasLut() && m_modalityLut.SetLUTParams(bits, sgn, false)) {
    // Table output counts as unsigned, whatever the sign of the pixels.
    sgn = false;
    bits = m_modalityLut.GetOutputDepth();
  }
  // VOI entries depend on the current image and frame, so SetCurrentImage has to come before this
  // method.
  LoadVoiLuts();
  for (INT_PTR i = 0; i < m_voiLuts.GetSize(); ++i) {
    CGDicomLut* lut = m_voiLuts[i];
    if (lut && lut->SetLUTParams(bits, sgn, false)) {
      bits = lut->GetOutputDepth();
      sgn = false;
    }
  }
  if (m_presentationLut.HasLut()) m_presentationLut.SetLUTParams(bits, sgn, false);
}

void CGsps::LoadVoiLuts() {
  // Emptied before the search, so an image without its own VOI doesn't keep the previous image's.
  m_voiLuts.Free();
  m_voiWindows.Free();
  if (softcopyVOIList.size() == 0) return;
  const std::string uid = CurrentImageUID();
  DVPSSoftcopyVOI* voi = softcopyVOIList.findSoftcopyVOI(uid.c_str(), CurrentFrame());
  if (!voi) return;
  // A VOI entry yields either a table or a window, not both.
  if (voi->haveLUT()) {
    DcmLongString explanation(DCM_LUTExplanation);
    const char* text = voi->getCurrentVOIDescription();
    explanation.putString(text ? text : "");
    // Held by the smart pointer until the table proves usable; then the list takes it over,
    // otherwise it is freed here.
    std::unique_ptr<CGDicomLut> lut(new CGDicomLut());
    lut->LoadLUT(voi->getLUTDescriptor(), explanation, voi->getLUTData(), E_LUT_VOI);
    if (lut->HasLut()) {
      m_voiLuts.Add(lut.release());
      KxDiagnosticAt(KxLevel::Trace, " PS: VOI lut is presented \n");
    }
  } else {
    double width = 0, center = 0;
    if (voi->getCurrentWindowWidth(width).bad() || voi->getCurrentWindowCenter(center).bad()) return;
    const char* text = voi->getCurrentVOIDescription();
    std::string explanation = text ? text : "";
    m_voiWindows.Add(new VOIWindow(center, width, explanation));
    KxDiagnosticAt(KxLevel::Trace, " PS: VOI woindowing is presented width = %f, center = %f  \n", width, center);
  }
}

CGDicomLut* CGsps::GetVoiLut(int index) {
  // An index past the end gives null, which is also the answer when the VOI is a window.
  if (index >= m_voiLuts.GetSize()) return nullptr;
  return m_voiLuts.GetAt(index);
}

// ---- overlays and the bitmap shutter ---------------------------------------------------

long CGsps::ShutterOverlayIndex() {
  Uint16 group = 0;
  if (shutterOverlayGroup.getUint16(group).bad()) return -1;
  for (size_t i = 0; i < overlayList.size(); ++i) {
    DVPSOverlay* ov = overlayList.getOverlay(i);
    // The toolkit gives the group without its 0x6000 base, so 2 stands for group 0x6002.
    if (ov && 0x6000 + ov->getOverlayGroup() == group) return static_cast<long>(i);
  }
  return -1;
}

void CGsps::LoadOverlaysData() {
  for (size_t i = 0; i < overlayList.size(); ++i) {
    DVPSOverlay* ov = overlayList.getOverlay(i);
    Uint8* bytes = nullptr;
    // Asking for the array makes DCMTK load the value; the pointer itself isn't needed.
    if (ov) ov->getData().getUint8Array(bytes);
  }
}

void CGsps::LoadBitmapShutterOverlays() {
  // Cleared first, so every early return below leaves no shutter behind.
  m_bitmapShutter.Reset();
  m_shutterBytes.clear();
  if (!haveShutter(DVPSU_bitmap)) return;
  KxDiagnosticAt(KxLevel::Trace, " SHUTTER BITMAP PRESENT \n");
  const long idx = ShutterOverlayIndex();
  if (idx < 0) return;
  DVPSOverlay* ov = overlayList.getOverlay(static_cast<size_t>(idx));
  Sint16 ox = 0, oy = 0;
  Uint16 cols = 0, rows = 0;
  Uint8* data = nullptr;
  if (ov->getValues(ox, oy, cols, rows).bad() || rows == 0 || cols == 0 || ov->getData().getUint8Array(data).bad() ||
      !data)
    return;
  const size_t bytes = ov->getData().getLength();
  m_shutterBytes.assign(static_cast<size_t>(rows) * cols, 0);
  // One bit becomes one byte, 0 or 255, giving a plain 8-bit plane.
  for (uint64_t k = 0; k < m_shutterBytes.size(); ++k)
    if (BitSet(data, bytes, k)) m_shutterBytes[k] = 255;
  m_bitmapShutter.Set(cols, rows, 8, false, false, false, m_shutterBytes.data(), false);
}

void CGsps::LoadOverlays(int width, int height) {
  // The list is rebuilt on each call; planes are reused by group and size.
  m_overlays.clear();
  if (width <= 0 || height <= 0) return;
  const long shutter = ShutterOverlayIndex();
  for (size_t i = 0; i < overlayList.size(); ++i) {
    // The shutter's overlay masks the image and isn't drawn as an overlay as well.
    if (static_cast<long>(i) == shutter) continue;
    DVPSOverlay* ov = overlayList.getOverlay(i);
    if (!ov) continue;
    // Origin as row then column, 1-based; rows and columns as stored.
    DcmItem scratch;
    // The overlay is written to a temporary item so that its raw elements can be read by tag.
    if (ov->write(scratch).bad()) continue;
    const Uint16 group = static_cast<Uint16>(0x6000 + ov->getOverlayGroup());
    Sint16 originRow = 0, originCol = 0;
    if (scratch.findAndGetSint16(DcmTagKey(group, 0x0050), originRow, 0).bad() ||
        scratch.findAndGetSint16(DcmTagKey(group, 0x0050), originCol, 1).bad())
      continue;
    const int r0 = originRow - 1, c0 = originCol - 1;
    Uint16 rows = 0, cols = 0;
    scratch.findAndGetUint16(DcmTagKey(group, 0x0010), rows);
    scratch.findAndGetUint16(DcmTagKey(group, 0x0011), cols);
    // The overlay must end inside the image: with 512 image rows and origin row 11, r0 is 10 and
    // at most 502 rows pass. An origin before the image passes, and its outer bits are dropped
    // below.
    if (!(rows <= height - r0 && cols <= width - c0)) continue;
    Uint8* data = nullptr;
    if (ov->getData().getUint8Array(data).bad() || !data || ov->getData().getLength() == 0) continue;
    const size_t bytes = ov->getData().getLength();
    TI_Overlay* plane = nullptr;
    // A plane already placed in the list during this call is passed over, so two overlays of the
    // same group and size don't share one.
    for (const auto& p : m_ownedPlanes)
      if (p->GetGroup() == group && p->GetX() == width && p->GetY() == height &&
          std::find(m_overlays.begin(), m_overlays.end(), p.get()) == m_overlays.end()) {
        plane = p.get();
        break;
      }
    if (!plane) {
      m_ownedPlanes.emplace_back(new TI_Overlay(width, height, group));
      plane = m_ownedPlanes.back().get();
    }
    // A reused plane still carries the bits of an earlier call.
    plane->Clear();
    // Bits falling outside the image (an origin before the first row or column) are dropped.
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        if (BitSet(data, bytes, static_cast<uint64_t>(r) * cols + c)) plane->SafeSetBitOn(c0 + c, r0 + r, 0);
    m_overlays.push_back(plane);
  }
}

// ---- list ------------------------------------------------------------------------------

bool CGSPSArray::FillCorrespondingGspsArray(std::vector<boost::shared_ptr<const CGsps>>& out, CString seriesUID,
                                            CString imageUID) const {
  bool any = false;
  const size_t n = size();
  for (size_t i = 0; i < n; ++i) {
    const boost::shared_ptr<CGsps>& s = (*this)[i];
    // A null entry ends the search; entries after it are not looked at.
    if (!s) break;
    if (s->Match(seriesUID, imageUID)) {
      // Matches are appended without clearing out, and share ownership with this list.
      out.push_back(s);
      any = true;
    }
  }
  return any;
}
