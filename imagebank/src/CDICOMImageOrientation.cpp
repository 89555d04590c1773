// Orientation labels, laterality, mammography view codes, flips and the breast rectangle
// of the DICOM image object.
#include <imagebank/CDICOMImage.h>

#include <imagebank/CGLUT.h>
#include <win32/diagnostics.h>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_CircleFinding.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// One pair of code value and short view label, searched in both directions by the two
// mammoImageView functions.
struct ViewCode {
  const char* code;
  const char* label;
};
// Both searches are linear and stop at the first match, so a new entry needs a code and a label
// not already in the table.
const ViewCode kViewCodes[] = {
    {"R-10224", "ML"},       {"R-10226", "MLO"},      {"R-10228", "LM"},      {"R-10230", "LMO"},
    {"R-10242", "CC"},       {"R-10244", "FB"},       {"R-102D0", "SIO"},     {"R-102CF", "XCC"},
    {"R-1024A", "XCCL"},     {"R-1024B", "XCCM"},     {"R-404CC", "Anterior"}, {"R-404CE", "Posterior"},
    {"R-42191", "Superior"}, {"R-4094A", "Inferior"}, {"R-404D5", "Medial"},  {"G-A104", "Lateral"},
    {"G-A110", "Central"},   {"R-102D2", "CV"},       {"R-102D1", "AT"},      {"R-102D3", "RL"},
    {"R-102D4", "RM"},       {"R-102CA", "RI"},       {"R-102C9", "RS"},      {"R-102D5", "ID"},
    {"R-102D6", "M"},        {"R-102D7", "S"},        {"R-102C2", "TAN"}};

}  // namespace

const CString CDICOMImage::m_sOrientationList = "LPRAHF";
// Matches m_sOrientationList position by position, each letter facing its opposite: L-R, P-A, R-L,
// A-P, H-F, F-H. Changing the order of one string alone would break TranslateOrientation.
const CString CDICOMImage::m_sOrientationListInversed = "RALPFH";

void CDICOMImage::InitOrientation() {
  DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
  // Cleared first, so a missing dataset leaves nine zeros and no values of an earlier image.
  std::fill(std::begin(m_orientation.v), std::end(m_orientation.v), 0.0f);
  if (!ds) return;
  for (int i = 0; i < 6; ++i) {
    Float64 v = 0;
    // A component that cannot be read stays 0.
    ds->findAndGetFloat64(DCM_ImageOrientationPatient, v, static_cast<unsigned long>(i));
    m_orientation.v[i] = static_cast<float>(v);
  }
  const float* r = m_orientation.v;
  const float* c = m_orientation.v + 3;
  if (std::any_of(r, r + 6, [](float f) { return f != 0.0f; })) {
    // Elements 6 to 8 take the slice normal, the cross product of row and column directions:
    // (1,0,0) and (0,1,0) give (0,0,1). With all six components zero it is not computed.
    m_orientation.v[6] = r[1] * c[2] - r[2] * c[1];
    m_orientation.v[7] = r[2] * c[0] - r[0] * c[2];
    m_orientation.v[8] = r[0] * c[1] - r[1] * c[0];
  }
}

// Maps each letter from its place in m_sOrientationList to the same place in the given table: "LP"
// with the inversed list gives "RA". Passing m_sOrientationList itself keeps the known letters and
// drops the others.
CString CDICOMImage::TranslateOrientation(CString text, CString table) {
  std::string out;
  const std::string from(static_cast<const char*>(m_sOrientationList));
  const std::string to(static_cast<const char*>(table));
  for (const char ch : std::string(static_cast<const char*>(text))) {
    const size_t pos = from.find(ch);
    if (pos != std::string::npos && pos < to.size()) out += to[pos];
  }
  // A single space stands for "no label"; GetOrientation tests for exactly this text.
  if (out.empty()) out.assign(1, ' ');
  return CString(out.c_str());
}

// Adds one axis letter according to its size. A new largest goes in front, a new smallest at the
// end, and anything else after the first letter. Sizes 0.9, 0.2, 0.3 for L, P, H build "L", "LP",
// then "LHP".
void CDICOMImage::InsertOrientation(float& smallest, float& largest, CString& text, float value, CString letter) {
  const float m = std::fabs(value);
  std::string t(static_cast<const char*>(text));
  const std::string l(static_cast<const char*>(letter));
  if (m > largest) {
    t = l + t;
    largest = m;
  } else if (m < smallest) {
    t += l;
    smallest = m;
  } else if (t.size() > 1) {
    t.insert(1, l);
  }
  text = t.c_str();
}

int CDICOMImage::o_bGetPatientOrientation(CString& row, CString& column) const {
  std::string a, b;
  if (!GetValue(DCM_PatientOrientation, a, 0) || !GetValue(DCM_PatientOrientation, b, 1)) return 0;
  // An element present without its two letters says nothing: the orientation vectors do.
  if (a.empty() || b.empty()) return 0;
  // Longer values still answer 1 but leave row and column as the caller passed them.
  if (a.size() <= 3 && b.size() <= 3) {
    row = a.c_str();
    column = b.c_str();
  }
  return 1;
}

// Fills four edge labels in the order left, top, right, bottom. The row direction points to the
// right edge and the column direction to the bottom, so the opposite edges get the inverted
// letters: row "A" and column "F" give "P", "H", "A", "F".
int CDICOMImage::GetOrientation(std::vector<CString>& labels) {
  if (labels.size() < 4) labels.resize(4);
  for (int i = 0; i < 4; ++i) labels[i] = ' ';
  CString row, column;
  if (!o_bGetPatientOrientation(row, column)) {
    DcmDataset* ds = m_pFileFormat ? m_pFileFormat->getDataset() : nullptr;
    double v[6] = {};
    // Without a dataset the six values stay 0, no letter is added below, and the labels end up
    // blank.
    for (int i = 0; ds && i < 6; ++i) ds->findAndGetFloat64(DCM_ImageOrientationPatient, v[i], static_cast<unsigned long>(i));
    auto build = [this](const double* d, CString& text) {
      // Starting smallest at 1 lets the first weaker component after the leading one be appended.
      float largest = 0, smallest = 1;
      text = "";
      // Signs follow the DICOM patient axes: x grows to the left, y to the back, z to the head.
      // Components up to 0.08 count as noise, so (0.9, 0.3, 0.05) gives "LP" and not "LPH".
      const char* positive[3] = {"L", "P", "H"};
      const char* negative[3] = {"R", "A", "F"};
      for (int k = 0; k < 3; ++k)
        if (std::fabs(d[k]) > 0.08)
          InsertOrientation(smallest, largest, text, static_cast<float>(d[k]), d[k] > 0 ? positive[k] : negative[k]);
    };
    build(v, row);
    build(v + 3, column);
  }
  labels[0] = TranslateOrientation(row, m_sOrientationListInversed);
  labels[1] = TranslateOrientation(column, m_sOrientationListInversed);
  labels[2] = TranslateOrientation(row, m_sOrientationList);
  labels[3] = TranslateOrientation(column, m_sOrientationList);
  // Only the left label is tested, so the flag depends on the row direction alone. The flip tests
  // rely on it.
  m_bHasOrientation = std::strcmp(labels[0], " ") != 0;
  return 1;
}

// Stores the edge labels in m_patientPosition. The flip tests and IsOriginalyMammoPosteriorOnLeft
// read this copy, so it has to run again when the dataset changes.
void CDICOMImage::InitPatientPosition() { GetOrientation(m_patientPosition); }

// Reads the Patient Position attribute, for example "HFS". It has nothing to do with the edge
// labels held in m_patientPosition.
int CDICOMImage::o_bGetPatientPosition(CString& text) const {
  std::string v;
  if (!m_pDicomImage || !GetValue(DCM_PatientPosition, v, 0)) return 0;
  text = v.c_str();
  return 1;
}

std::string CDICOMImage::GetLaterality(E_LATERALITY l) {
  switch (l) {
    case E_LAT_LEFT: return "L";
    case E_LAT_RIGHT: return "R";
    case E_LAT_BOTH: return "BOTH";
    default: return "";
  }
}

E_LATERALITY CDICOMImage::GetLaterality(const char* text) {
  // The comparison is exact and case-sensitive; null and unknown text both give E_LAT_NONE.
  if (!text) return E_LAT_NONE;
  if (std::strcmp(text, "L") == 0) return E_LAT_LEFT;
  if (std::strcmp(text, "R") == 0) return E_LAT_RIGHT;
  if (std::strcmp(text, "BOTH") == 0) return E_LAT_BOTH;
  return E_LAT_NONE;
}

E_LATERALITY CDICOMImage::o_eGetImageLaterality() const {
  std::string v;
  if (!m_pDicomImage || !GetValue(DCM_ImageLaterality, v, 0)) return E_LAT_NONE;
  return GetLaterality(v.c_str());
}

E_LATERALITY CDICOMImage::GetSerieLaterality() const { return GetLaterality(DatasetString(DCM_Laterality).c_str()); }

E_LATERALITY CDICOMImage::GetLaterality() const {
  const E_LATERALITY l = o_eGetImageLaterality();
  // The image's own laterality wins, and the series value is used only when the image gives none.
  return l != E_LAT_NONE ? l : GetSerieLaterality();
}

// Replaces a code by its label in place, "R-10226" becoming "MLO". Text not in the table is left
// unchanged and still answers true; only null or empty text answers false.
bool CDICOMImage::mammoImageViewToCodeValueCodeMeaning(std::string* text) {
  if (!text) return false;
  for (const ViewCode& v : kViewCodes)
    if (*text == v.code) {
      *text = v.label;
      break;
    }
  return !text->empty();
}

// The reverse lookup, with the same treatment of unknown and empty text.
bool CDICOMImage::mammoImageViewCodeMeaningToCodeValue(std::string* text) {
  if (!text) return false;
  for (const ViewCode& v : kViewCodes)
    if (*text == v.label) {
      *text = v.code;
      break;
    }
  return !text->empty();
}

const char* CDICOMImage::o_sGetViewCodeSequenceValue() const {
  DcmItem* item = nullptr;
  const char* code = nullptr;
  if (!m_pFileFormat || !m_pFileFormat->getDataset() ||
      m_pFileFormat->getDataset()->findAndGetSequenceItem(DCM_ViewCodeSequence, item, 0).bad() || !item ||
      item->findAndGetString(DCM_CodeValue, code).bad() || !code)
    return "";
  // The pointer refers to the dataset's own string, so copy it if it must outlive a change to the
  // dataset or the file object.
  return code;
}

// The modifier sequence is nested inside the first view code item, so it is found only through
// that item. The returned pointer has the same lifetime as the one from
// o_sGetViewCodeSequenceValue.
const char* CDICOMImage::o_sGetViewModifierCodeSequence() const {
  DcmItem *item = nullptr, *sub = nullptr;
  const char* code = nullptr;
  if (!m_pFileFormat || !m_pFileFormat->getDataset() ||
      m_pFileFormat->getDataset()->findAndGetSequenceItem(DCM_ViewCodeSequence, item, 0).bad() || !item ||
      item->findAndGetSequenceItem(DCM_ViewModifierCodeSequence, sub, 0).bad() || !sub ||
      sub->findAndGetString(DCM_CodeValue, code).bad() || !code)
    return "";
  return code;
}

std::string CDICOMImage::GetPartialViewCodeSequence() const {
  std::string out;
  DcmSequenceOfItems* seq = nullptr;
  if (!m_pFileFormat || !m_pFileFormat->getDataset() ||
      m_pFileFormat->getDataset()->findAndGetSequence(DCM_PartialViewCodeSequence, seq).bad() || !seq)
    return out;
  for (unsigned long i = 0; i < seq->card(); ++i) {
    OFString code;
    // Items without a code value are skipped and do not end the list.
    if (seq->getItem(i)->findAndGetOFString(DCM_CodeValue, code).bad()) continue;
    std::string text = code.c_str();
    mammoImageViewToCodeValueCodeMeaning(&text);
    // Every entry brings its own leading space, so a single "R-102C2" gives " TAN". Codes not in
    // the table appear as they are.
    out += " " + text;
  }
  return out;
}

bool CDICOMImage::HasPartialView() const { return DatasetString(DCM_PartialView) == "YES"; }

bool CDICOMImage::NeedToBeFlipHorizontaly() const {
  // True when the top edge label begins with F, that is, when the feet are at the top.
  return m_eModality == 5 && m_bHasOrientation && m_patientPosition.size() > 1 &&
         static_cast<const char*>(m_patientPosition[1])[0] == 'F';
}

bool CDICOMImage::NeedToBeFlipVerticaly() const {
  if (m_eModality != 5 || !m_bHasOrientation || m_patientPosition.size() < 3) return false;
  const E_LATERALITY l = GetLaterality();
  const char* right = m_patientPosition[2];
  // A left image with "P" on the right edge, or a right image with "A" there, needs the flip. The
  // labels must match exactly, so an oblique "PL" does not count, nor does an image of unknown
  // laterality.
  return (l == E_LAT_LEFT && std::strcmp(right, "P") == 0) || (l == E_LAT_RIGHT && std::strcmp(right, "A") == 0);
}

bool CDICOMImage::IsOriginalyMammoPosteriorOnLeft() const {
  // Throws where the flip tests answer false, so InitPatientPosition has to come first.
  if (m_patientPosition.size() < 3) throw CImageBankException("invalid argument: fewer than three edge labels");
  return std::strcmp(m_patientPosition[2], "P") != 0;
}

bool CDICOMImage::InitBoundingRect() {
  if (m_eModality != 5 || !m_bHasPixelPadding) return false;
  // A rectangle with non-zero width and height is taken as already computed and is not looked for
  // again.
  if (m_boundingRect[2] != 0 && m_boundingRect[3] != 0) return true;
  const int w = GetUnstrechedImageWidth(), h = GetUnstrechedImageHeight();
  unsigned char* px = o_pucGetFrame(0);
  if (!px || w <= 0 || h <= 0) {
    ReleaseFrame(0);
    return false;
  }
  TI_Raster raster;
  raster.width = w;
  raster.height = h;
  raster.bitsPerPixel = o_iGetDepth();
  raster.isSigned = IsSigned();
  raster.data = px;
  raster.ownsData = false;
  const bool mono1 = IsMonochrome1();
  // The threshold lies one step outside the padding range, on the side of the tissue values: a
  // padding range of 0 to 0 gives 1. For MONOCHROME1 it lies below the range and the mask is then
  // inverted.
  const int threshold = mono1 ? GetMinPixelPaddingValueRange() - 1 : GetMaxPixelPaddingValueRange() + 1;
  TI_BitVol mask(&raster, threshold, 1, 0);
  if (mono1) mask.Negate();
  TI_Rect r = TI_BoundingRectMammo(&mask);
  // Back to image columns: the mask has one margin column on each side.
  const int x0 = std::max(r.x, 1), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.width, 1 + w), y1 = std::min(r.y + r.height, h);
  m_boundingRect[0] = x0 - 1;
  m_boundingRect[1] = y0;
  // A box wholly outside the image would give a negative size; it is stored as 0, which means "no
  // rectangle".
  m_boundingRect[2] = std::max(0, x1 - x0);
  m_boundingRect[3] = std::max(0, y1 - y0);
  mask.ClearBoundary(0);
  // Values under the mask, read only where the mask lies on the image (its margin columns
  // have no pixels behind them).
  int mn = 65536, mx = -65536;
  for (int y = 0; y < h; ++y)
    for (int x = 1; x <= w; ++x)
      if (mask.SafeGetBit(x, y, 0)) {
        const size_t at = static_cast<size_t>(y) * w + (x - 1);
        int v = px[at];
        if (raster.bitsPerPixel == 16) {
          // Samples of 16 bits are read as signed, through memcpy so that no alignment is assumed.
          int16_t s16;
          std::memcpy(&s16, px + at * 2, 2);
          v = s16;
        }
        mn = std::min(mn, v);
        mx = std::max(mx, v);
      }
  // With no mask bit on the image, mn keeps its start value above mx and nothing is traced. These
  // values do not affect the rectangle.
  if (mn <= mx) KxDiagnosticAt(KxLevel::Trace, "hole values %d - %d\n", mn, mx);
  // The raster lets go of the borrowed pixels before the frame is released, as they may not stay
  // in place after that.
  raster.data = nullptr;
  ReleaseFrame(0);
  return m_boundingRect[2] != 0 && m_boundingRect[3] != 0;
}

bool CDICOMImage::GetBoundingRect(TI_Rect* rect) const {
  // A zero width or height means InitBoundingRect found no rectangle or has not run; rect is then
  // left untouched.
  if (!rect || m_boundingRect[2] == 0 || m_boundingRect[3] == 0) return false;
  rect->x = m_boundingRect[0];
  rect->y = m_boundingRect[1];
  rect->width = m_boundingRect[2];
  rect->height = m_boundingRect[3];
  return true;
}

// Value `index` of a multi-valued attribute as text; the answer is its multiplicity.
static unsigned long ValueAndMultiplicity(DcmFileFormat* file, const DcmTagKey& tag, CString& text, unsigned long index) {
  DcmElement* e = nullptr;
  if (!file || !file->getDataset() || file->getDataset()->findAndGetElement(tag, e).bad() || !e) return 0;
  OFString v;
  // An index past the last value leaves text unchanged, yet the multiplicity is still returned:
  // index 6 of a six-value attribute answers 6. An answer of 0 can mean that the element is
  // absent.
  if (e->getOFString(v, index).good()) text = v.c_str();
  return e->getVM();
}

unsigned long CDICOMImage::o_ulGetImageOrientationPatient(CString& text, unsigned long index) const {
  return ValueAndMultiplicity(m_pFileFormat, DCM_ImageOrientationPatient, text, index);
}

unsigned long CDICOMImage::o_ulGetImagePositionPatient(CString& text, unsigned long index) const {
  return ValueAndMultiplicity(m_pFileFormat, DCM_ImagePositionPatient, text, index);
}
