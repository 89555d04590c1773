// The DICOMDIR reader and its record wrappers.
#include <imagebank/CDicomDir.h>

#include "DicomToolkit.h"
#include <win32/diagnostics.h>

#include <corekit/CFileOperation.h>
#include <win32/files.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdicdir.h>
#include <dcmtk/dcmdata/dcdirrec.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrpn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>


namespace {

// Copies a value with its terminating zero when it fits; otherwise an empty string.
bool CopyOut(const OFString& value, char* out, size_t size) {
  if (!out || size == 0) return false;
  if (value.length() + 1 > size) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, value.c_str(), value.length() + 1);
  return true;
}

std::string PosixPath(const char* path) {
  std::string posix;
  if (!path || !KxToPosixPath(path, posix)) return std::string();
  return posix;
}

// A record passes when its texts fit the accessors' buffers and its file reference stays
// inside the DICOMDIR's folder; its lower-level records are checked the same way.
bool CheckRecord(DcmDirectoryRecord* rec, std::string& why, int depth = 0) {
  if (!rec) return true;
  if (depth > 16) {
    why = "directory records nested too deeply";
    return false;
  }
  for (unsigned long i = 0; i < rec->card(); ++i) {
    DcmElement* e = rec->getElement(i);
    if (!e || !e->isaString()) continue;
    OFString value;
    if (e->getOFStringArray(value).bad()) continue;
    if (value.length() + 1 > kDicomDirTextMax) {
      why = std::string("a value of ") + DcmTag(e->getTag()).getTagName() + " is longer than " +
            std::to_string(kDicomDirTextMax - 1) + " characters";
      return false;
    }
    if (e->getTag() == DCM_ReferencedFileID && !IsSafeReferencedFileID(value.c_str())) {
      why = std::string("the Referenced File ID \"") + value.c_str() + "\" leaves the DICOMDIR's folder";
      return false;
    }
  }
  for (unsigned long i = 0; i < rec->cardSub(); ++i)
    if (!CheckRecord(rec->getSub(i), why, depth + 1)) return false;
  return true;
}

// Walks a DICOMDIR's bytes for the Directory Record Types of its records before the
// toolkit reads it: the toolkit shortens an over-long record type while it builds the
// record tree, and throws (leaving the half-built tree unreleased) on some damaged ones.
// Only what the walk understands is checked; anything else is left to the toolkit's own
// reading and errors.
class RecordTypeScan {
 public:
  explicit RecordTypeScan(const std::string& bytes)
      : m_p(reinterpret_cast<const unsigned char*>(bytes.data())), m_size(bytes.size()) {}

  // False when a record's Directory Record Type holds a zero byte and a component longer
  // than 16 characters, or when the meta header names the deflated syntax; Why() then
  // tells which.
  bool Check() {
    std::vector<size_t> starts{0};
    if (m_size >= 132 && std::memcmp(m_p + 128, "DICM", 4) == 0) {
      // The meta header: explicit VR, little endian; it names the data set's syntax. The
      // data set starts after the header's elements, or where the header's group length
      // says (the toolkit's way); both are walked when they differ.
      size_t start = 132;
      std::string syntax;
      while (start + 8 <= m_size && U16(start, false) == 0x0002) {
        const bool longForm = LongForm(start + 4);
        const size_t header = longForm ? 12 : 8;
        if (start + header > m_size) break;
        const size_t length = longForm ? U32(start + 8, false) : U16(start + 6, false);
        if (length > m_size - start - header) break;
        if (U16(start + 2, false) == 0x0010) syntax.assign(reinterpret_cast<const char*>(m_p + start + header), length);
        start += header + length;
      }
      while (!syntax.empty() && (syntax.back() == '\0' || syntax.back() == ' ')) syntax.pop_back();
      if (syntax == "1.2.840.10008.1.2.1.99") {
        // The toolkit reads a deflated DICOMDIR without its records' links (and throws on
        // damaged ones); a DICOMDIR is explicit VR little endian by definition.
        m_why = kDeflated;
        return false;
      }
      starts = {start};
      if (m_size >= 144 && U16(132, false) == 0x0002 && U16(134, false) == 0x0000 && U16(138, false) == 4) {
        const size_t byLength = 144 + static_cast<size_t>(U32(140, false));
        if (byLength != start && byLength < m_size) starts.push_back(byLength);
      }
    }
    // The toolkit reads the data set in the syntax the meta header names, or in one it
    // guesses from the bytes (no header, an unknown or a wrong syntax): the data set is
    // walked in every uncompressed syntax. Misread bytes practically never show a record
    // sequence with a damaged record type.
    for (const size_t start : starts) {
      for (const bool big : {false, true}) {
        for (const bool explicitVr : {true, false}) {
          m_big = big;
          m_explicit = explicitVr;
          size_t pos = start;
          Elements(pos, m_size, false, 0);
          if (m_damaged) {
            m_why = kDamagedRecordType;
            return false;
          }
        }
      }
    }
    return true;
  }

  const std::string& Why() const { return m_why; }

 private:
  static constexpr uint32_t kUndefined = 0xFFFFFFFFu;
  static constexpr const char* kDeflated =
      "the DICOMDIR is refused: it is written in the deflated transfer syntax (1.2.840.10008.1.2.1.99), which is not "
      "supported for DICOMDIRs";
  static constexpr const char* kDamagedRecordType =
      "the DICOMDIR is refused: a Directory Record Type is damaged (a zero byte in a value longer than 16 characters)";


  unsigned U16(size_t at, bool big) const {
    return big ? (m_p[at] << 8 | m_p[at + 1]) : (m_p[at] | m_p[at + 1] << 8);
  }
  uint32_t U32(size_t at, bool big) const {
    return big ? (uint32_t(U16(at, true)) << 16 | U16(at + 2, true)) : (U16(at, false) | uint32_t(U16(at + 2, false)) << 16);
  }
  // Explicit VRs whose length takes four bytes after two reserved ones.
  bool LongForm(size_t at) const {
    static const char* const kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"};
    for (const char* vr : kLong)
      if (m_p[at] == vr[0] && m_p[at + 1] == vr[1]) return true;
    return false;
  }

  // The elements from pos up to end (an item's or the file's) or to an item delimiter;
  // false stops the walk. As in the toolkit, an element that starts before the end is read
  // whole even when it runs past it (up to the end of the file).
  bool Elements(size_t& pos, size_t end, bool inRecord, int depth) {
    if (depth > 64) return false;
    while (pos < end && pos + 8 <= m_size) {
      const unsigned group = U16(pos, m_big), element = U16(pos + 2, m_big);
      if (group == 0xFFFE) {  // the item's (or a misplaced) delimiter ends the item
        pos += 8;
        return true;
      }
      size_t length = 0;
      bool sequence = false;
      if (m_explicit) {
        const bool longForm = LongForm(pos + 4);
        if (longForm && pos + 12 > m_size) return false;
        sequence = m_p[pos + 4] == 'S' && m_p[pos + 5] == 'Q';
        length = longForm ? U32(pos + 8, m_big) : U16(pos + 6, m_big);
        pos += longForm ? 12 : 8;
      } else {
        length = U32(pos + 4, m_big);
        sequence = length == kUndefined || DcmTag(DcmTagKey(group, element)).getEVR() == EVR_SQ;
        pos += 8;
      }
      if (sequence) {
        const bool undefined = length == kUndefined;
        const size_t sequenceEnd = undefined || length > m_size - pos ? m_size : pos + length;
        if (!Items(pos, sequenceEnd, group == 0x0004 && element == 0x1220, depth + 1)) return false;
        continue;
      }
      if (length == kUndefined || length > m_size - pos) return false;
      if (inRecord && group == 0x0004 && element == 0x1430 &&
          !RecordTypeFits(reinterpret_cast<const char*>(m_p + pos), length)) {
        m_damaged = true;
        return false;
      }
      pos += length;
    }
    pos = std::max(pos, end);
    return true;
  }

  // The items of a sequence from pos up to end or to the sequence delimiter.
  bool Items(size_t& pos, size_t end, bool records, int depth) {
    while (pos < end && pos + 8 <= m_size) {
      const unsigned group = U16(pos, m_big), element = U16(pos + 2, m_big);
      const uint32_t length = U32(pos + 4, m_big);
      pos += 8;
      if (group == 0xFFFE && element == 0xE0DD) return true;
      if (group != 0xFFFE || element != 0xE000) return false;
      const size_t itemEnd = length == kUndefined || length > m_size - pos ? m_size : pos + length;
      if (!Elements(pos, itemEnd, records, depth)) return false;
    }
    pos = std::max(pos, end);
    return true;
  }

  // The toolkit's correction throws on a value with a zero byte and a component longer
  // than 16 characters (found by fuzzing and confirmed on the toolkit's own correction);
  // such a record type is damaged in any case.
  static bool RecordTypeFits(const char* value, size_t length) {
    const std::string text(value, length);
    if (text.find('\0') == std::string::npos) return true;
    size_t start = 0;
    while (true) {
      const size_t end = text.find('\\', start);
      if ((end == std::string::npos ? text.size() : end) - start > 16) return false;
      if (end == std::string::npos) return true;
      start = end + 1;
    }
  }

  const unsigned char* m_p;
  size_t m_size;
  bool m_explicit = true;
  bool m_big = false;
  bool m_damaged = false;
  std::string m_why;
};

}  // namespace

bool IsSafeReferencedFileID(const std::string& id) {
  if (id.empty()) return false;
  size_t start = 0;
  while (true) {
    const size_t end = id.find('\\', start);
    const std::string part = id.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// ---- record wrappers -------------------------------------------------------------------

int CDicomDirRecord::GetDicomDirType() const { return m_pRecord ? static_cast<int>(m_pRecord->getRecordType()) : -1; }

unsigned CDicomDirRecord::o_uiGetNbSousElements() const {
  return m_pRecord ? static_cast<unsigned>(m_pRecord->cardSub()) : 0;
}

DcmDirectoryRecord* CDicomDirRecord::o_pGetSousElement(unsigned index) const {
  if (!m_pRecord || index >= m_pRecord->cardSub()) return nullptr;
  return m_pRecord->getSub(index);
}

bool CDicomDirRecord::o_bGetStringVR(const DcmTagKey& tag, char* out, size_t size) const {
  if (!m_pRecord || !out || size == 0) return false;
  OFString value;
  if (m_pRecord->findAndGetOFString(tag, value, 0, OFFalse).bad()) {
    out[0] = '\0';
    return false;
  }
  return CopyOut(value, out, size);
}

bool CDicomDirRecord::o_bGetStringArrayVR(const DcmTagKey& tag, char* out, size_t size) const {
  if (!m_pRecord || !out || size == 0) return false;
  OFString value;
  if (m_pRecord->findAndGetOFStringArray(tag, value, OFFalse).bad()) {
    out[0] = '\0';
    return false;
  }
  return CopyOut(value, out, size);
}

int CDicomDirImage::o_bGetInstanceNumber(char* out, size_t size) const {
  return o_bGetStringVR(DCM_InstanceNumber, out, size);
}
int CDicomDirImage::o_bGetReferencedFileID(char* out, size_t size) const {
  return o_bGetStringArrayVR(DCM_ReferencedFileID, out, size);
}
int CDicomDirImage::o_bGetReferencedSOPInstanceUIDInFile(char* out, size_t size) const {
  return o_bGetStringVR(DCM_ReferencedSOPInstanceUIDInFile, out, size);
}
int CDicomDirKODoc::o_bGetReferencedFileID(char* out, size_t size) const {
  return o_bGetStringArrayVR(DCM_ReferencedFileID, out, size);
}

int CDicomDirKODoc::o_nGetImagenumber() const {
  if (!m_pRecord) return 0;
  int count = 0;
  for (unsigned long i = 0;; ++i) {
    DcmItem* item = nullptr;
    if (m_pRecord->findAndGetSequenceItem(DCM_ContentSequence, item, static_cast<signed long>(i)).bad() || !item)
      break;
    OFString type;
    if (item->findAndGetOFString(DCM_ValueType, type).bad()) break;
    if (type == "IMAGE") ++count;
  }
  return count;
}

int CDicomDirKODoc::o_bGetReferencedInstanceUID(CString& uid, int index) const {
  uid.Empty();
  if (!m_pRecord || index < 0) return 0;
  DcmItem* item = nullptr;
  OFString type, value;
  if (m_pRecord->findAndGetSequenceItem(DCM_ContentSequence, item, index).good() && item &&
      item->findAndGetOFString(DCM_ValueType, type).good() && type == "IMAGE") {
    DcmItem* ref = nullptr;
    if (item->findAndGetSequenceItem(DCM_ReferencedSOPSequence, ref, 0).good() && ref &&
        ref->findAndGetOFString(DCM_ReferencedSOPInstanceUID, value).good())
      uid = value.c_str();
  }
  return uid.IsEmpty() ? 0 : 1;
}

int CDicomDirKODoc::o_iFillInstanceUIDArray(CString folder, CStringArray& uids) const {
  char id[kDicomDirTextMax];
  if (!m_pRecord || !o_bGetReferencedFileID(id, sizeof id)) return 0;
  if (!IsSafeReferencedFileID(id)) return 0;
  // The object as the medium holds it: its name may be in lower case or carry a version.
  std::string path = static_cast<const char*>(folder + id);
  if (std::string found; KxFindOnMedium(path.c_str(), found)) path = found;
  bGetImageInstanceUIDFromKOObject(uids, path.c_str(), EXS_Unknown);
  return 0;
}

int CDicomDirKODoc::bGetImageInstanceUIDFromKOObject(CStringArray& uids, const char* path, E_TransferSyntax xfer) {
  const std::string posix = PosixPath(path);
  if (posix.empty()) return 0;
  if (!ibdcm::IsRegularFileToRead(posix)) return 0;
  DcmFileFormat file;
  if (file.loadFile(posix.c_str(), xfer, EGL_noChange, 4096, ERM_autoDetect).bad()) return 0;
  DcmSequenceOfItems* seq = nullptr;
  const OFCondition st = file.getDataset()->findAndGetSequence(DCM_ContentSequence, seq, OFTrue);
  if (st.bad() || !seq) {
    if (st.bad() && st != EC_TagNotFound)
      KxDiagnosticAt(KxLevel::Warning, "Error: cannot find %s (%s)\n", DcmTag(DCM_ContentSequence).getTagName(), st.text());
    return 0;
  }
  for (unsigned long i = 0; i < seq->card(); ++i) {
    DcmItem* item = seq->getItem(i);
    OFString rel, type, uid;
    if (!item || item->findAndGetOFString(DCM_RelationshipType, rel).bad() || rel != "CONTAINS") continue;
    if (item->findAndGetOFString(DCM_ValueType, type).bad() || type != "IMAGE") continue;
    DcmItem* ref = nullptr;
    if (item->findAndGetSequenceItem(DCM_ReferencedSOPSequence, ref, 0).bad() || !ref) continue;
    if (ref->findAndGetOFString(DCM_ReferencedSOPInstanceUID, uid).good()) uids.Add(CString(uid.c_str()));
  }
  return 0;
}

CDicomDirImage CDicomDirSerie::o_GetImage(unsigned index) const {
  CDicomDirImage r;
  r.o_vSetDcmDirectoryRecord(o_pGetSousElement(index));
  return r;
}
CDicomDirKODoc CDicomDirSerie::o_GetKODoc(unsigned index) const {
  CDicomDirKODoc r;
  r.o_vSetDcmDirectoryRecord(o_pGetSousElement(index));
  return r;
}
int CDicomDirSerie::o_bGetModality(char* out, size_t size) const { return o_bGetStringVR(DCM_Modality, out, size); }
int CDicomDirSerie::o_bGetSeriesInstanceUID(char* out, size_t size) const {
  return o_bGetStringVR(DCM_SeriesInstanceUID, out, size);
}
int CDicomDirSerie::o_bGetSeriesDescription(char* out, size_t size) const {
  return o_bGetStringVR(DCM_SeriesDescription, out, size);
}
int CDicomDirSerie::o_bGetSeriesNumber(char* out, size_t size) const {
  return o_bGetStringVR(DCM_SeriesNumber, out, size);
}

CDicomDirSerie CDicomDirExamen::o_GetSerie(unsigned index) const {
  CDicomDirSerie r;
  r.o_vSetDcmDirectoryRecord(o_pGetSousElement(index));
  return r;
}
int CDicomDirExamen::o_bGetStudyDate(char* out, size_t size) const { return o_bGetStringVR(DCM_StudyDate, out, size); }
int CDicomDirExamen::o_bGetStudyTime(char* out, size_t size) const { return o_bGetStringVR(DCM_StudyTime, out, size); }
int CDicomDirExamen::o_bGetStudyDescription(char* out, size_t size) const {
  return o_bGetStringVR(DCM_StudyDescription, out, size);
}
int CDicomDirExamen::o_bGetStudyID(char* out, size_t size) const { return o_bGetStringVR(DCM_StudyID, out, size); }
int CDicomDirExamen::o_bGetStudyInstanceUID(char* out, size_t size) const {
  return o_bGetStringVR(DCM_StudyInstanceUID, out, size);
}

CDicomDirExamen CDicomDirPatient::o_GetExamen(unsigned index) const {
  CDicomDirExamen r;
  r.o_vSetDcmDirectoryRecord(o_pGetSousElement(index));
  return r;
}
int CDicomDirPatient::o_bGetPatientID(char* out, size_t size) const { return o_bGetStringVR(DCM_PatientID, out, size); }
int CDicomDirPatient::o_bGetPatientBirthDate(char* out, size_t size) const {
  return o_bGetStringVR(DCM_PatientBirthDate, out, size);
}
int CDicomDirPatient::o_bGetPatientSex(char* out, size_t size) const { return o_bGetStringVR(DCM_PatientSex, out, size); }

int CDicomDirPatient::o_bGetPatientsName(char* out, size_t size) const {
  if (!m_pRecord || !out || size == 0) return 0;
  DcmStack stack;
  if (m_pRecord->search(DCM_PatientName, stack, ESM_fromHere, OFTrue).bad()) return 0;
  DcmPersonName* pn = dynamic_cast<DcmPersonName*>(stack.top());
  if (!pn) return 0;
  OFString formatted;
  pn->getFormattedName(formatted, 0, 0);
  if (formatted.length() + 1 > size) {
    out[0] = '\0';
    return 0;
  }
  CopyOut(formatted, out, size);
  return 1;
}

int CDicomDirPatient::o_bGetPatientLastNameFirstName(char* last, char* first, size_t size) const {
  if (!m_pRecord || !last || !first || size == 0) return 0;
  DcmStack stack;
  if (m_pRecord->search(DCM_PatientName, stack, ESM_fromHere, OFTrue).bad()) return 0;
  DcmPersonName* pn = dynamic_cast<DcmPersonName*>(stack.top());
  if (!pn) return 0;
  OFString l, f, m, p, s;
  if (pn->getNameComponents(l, f, m, p, s, 0, 0).bad()) return 0;
  if (l.length() + 1 > size || f.length() + 1 > size) return 0;
  CopyOut(l, last, size);
  CopyOut(f, first, size);
  return 1;
}

// ---- reader ----------------------------------------------------------------------------

CDicomDir::~CDicomDir() { CDicomDir::o_Clean(); }

void CDicomDir::o_Clean() {
  delete m_pDicomDir;
  m_pDicomDir = nullptr;
  m_pRoot = nullptr;
  m_strName.Empty();
}

void CDicomDir::o_copy(const CDicomDir& other) {
  o_Clean();
  m_strName = other.m_strName;
  if (other.m_pDicomDir && !m_strName.IsEmpty()) o_bSetFichier(CString(m_strName));
}

int CDicomDir::o_bSetFichier(const char* path) {
  delete m_pDicomDir;
  m_pDicomDir = nullptr;
  m_pRoot = nullptr;
  m_strError.clear();
  m_strName = path ? path : "";
  // Only an existing file is read: the toolkit would make (and later write) a new
  // DICOMDIR for a missing one.
  const std::string posix = PosixPath(path);
  const DWORD attributes = path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
  if (posix.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    m_strError = "no DICOMDIR file at this path";
    return 0;
  }
  if (std::string why; !ibdcm::IsRegularFileToRead(posix, &why)) {
    m_strError = "the DICOMDIR is " + why;
    return 0;
  }
  std::ifstream in(posix, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  RecordTypeScan scan(bytes);
  if (!scan.Check()) {
    m_strError = scan.Why();
    return 0;
  }
  // The toolkit can throw on a damaged record (a value shorter than its type needs).
  try {
    m_pDicomDir = new DcmDicomDir(posix.c_str());
  } catch (const std::exception& e) {
    m_strError = std::string("the DICOMDIR cannot be read: ") + e.what();
    return 0;
  }
  const OFCondition cond = m_pDicomDir->error();
  if (cond != EC_Normal) {
    m_strError = std::string("the DICOMDIR cannot be read: ") + cond.text();
    return 0;
  }
  DcmDirectoryRecord* root = &m_pDicomDir->getRootRecord();
  std::string why;
  if (!CheckRecord(root, why)) {
    m_strError = "the DICOMDIR is refused: " + why;
    return 0;
  }
  m_pRoot = root;
  return 1;
}

unsigned CDicomDir::o_uiGetNbPatients() const { return m_pRoot ? static_cast<unsigned>(m_pRoot->cardSub()) : 0; }

CDicomDirPatient CDicomDir::o_GetPatient(unsigned index) const {
  CDicomDirPatient p;
  if (m_pRoot && index < m_pRoot->cardSub()) p.o_vSetDcmDirectoryRecord(m_pRoot->getSub(index));
  return p;
}

void CDicomDir::o_GetFiles(std::vector<std::string>& files, bool fullPath) const {
  CString folder;
  if (fullPath) {
    CString name = m_strName;
    name.Replace('/', '\\');
    if (name.Find('\\') >= 0) {
      folder = VARN_Utils::CFileOperation::GetFolderName(name);
      VARN_Utils::CFileOperation::EnsureEndBackSlashDirectoryPath(folder);
    }
  }
  for (unsigned p = 0; p < o_uiGetNbPatients(); ++p) {
    const CDicomDirPatient patient = o_GetPatient(p);
    for (unsigned s = 0; s < patient.o_uiGetNbExamens(); ++s) {
      const CDicomDirExamen study = patient.o_GetExamen(s);
      for (unsigned r = 0; r < study.o_uiGetNbSeries(); ++r) {
        const CDicomDirSerie series = study.o_GetSerie(r);
        for (unsigned i = 0; i < series.o_uiGetNbImages(); ++i) {
          char id[kDicomDirTextMax];
          if (!series.o_GetImage(i).o_bGetReferencedFileID(id, sizeof id)) continue;
          files.push_back(fullPath ? std::string(static_cast<const char*>(folder)) + id : std::string(id));
        }
      }
    }
  }
}
