// The DICOMDIR of a medium read as a tree: the reader (one per DICOMDIR file) and small
// value wrappers of its patient, study, series, image and key-object records. Wrappers
// borrow the toolkit's records: they stay valid while their reader holds the same file.
//
// A DICOMDIR is refused at open when a record holds a text longer than the accessors'
// buffers (kDicomDirTextMax) or a Referenced File ID that could leave the DICOMDIR's folder
// (an empty, "." or ".." component, or a separator inside a component), and before the
// toolkit reads it when a Directory Record Type has a component longer than 16 characters
// followed by another (the toolkit would throw while building its tree).
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctagkey.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <mfc/CArray.h>
#include <mfc/CString.h>

#include <cstddef>
#include <string>
#include <vector>

class DcmDicomDir;
class DcmDirectoryRecord;

using CStringArray = CArray<CString, const CString&>;

// Size of the accessors' buffers, terminating zero included.
constexpr size_t kDicomDirTextMax = 260;

class CDicomDirPatient;

class CDicomDirRecord {
 public:
  CDicomDirRecord() = default;
  CDicomDirRecord(const CDicomDirRecord& other) { o_copy(other); }
  CDicomDirRecord& operator=(const CDicomDirRecord& other) {
    if (this != &other) o_copy(other);
    return *this;
  }
  virtual ~CDicomDirRecord() = default;
  virtual void o_vSetDcmDirectoryRecord(DcmDirectoryRecord* record) {
    o_Clean();
    m_pRecord = record;
  }
  virtual void o_copy(const CDicomDirRecord& other) { o_vSetDcmDirectoryRecord(other.m_pRecord); }
  virtual void o_Clean() { m_pRecord = nullptr; }

  DcmDirectoryRecord* GetDicomDirRecord() const { return m_pRecord; }
  // The toolkit's record type of the wrapped record; -1 for an empty wrapper.
  int GetDicomDirType() const;
  unsigned o_uiGetNbSousElements() const;
  DcmDirectoryRecord* o_pGetSousElement(unsigned index) const;

 protected:
  // First value (or all values joined by '\') of an attribute, copied whole into out of
  // `size` bytes. Empty wrapper: false, out unchanged. Missing, unreadable or too long
  // for out: false with an empty string in out.
  bool o_bGetStringVR(const DcmTagKey& tag, char* out, size_t size = kDicomDirTextMax) const;
  bool o_bGetStringArrayVR(const DcmTagKey& tag, char* out, size_t size = kDicomDirTextMax) const;

  DcmDirectoryRecord* m_pRecord = nullptr;
};

class CDicomDirImage : public CDicomDirRecord {
 public:
  int o_bGetInstanceNumber(char* out, size_t size = kDicomDirTextMax) const;
  int o_bGetReferencedFileID(char* out, size_t size = kDicomDirTextMax) const;
  int o_bGetReferencedSOPInstanceUIDInFile(char* out, size_t size = kDicomDirTextMax) const;
};

class CDicomDirKODoc : public CDicomDirRecord {
 public:
  int o_bGetReferencedFileID(char* out, size_t size = kDicomDirTextMax) const;
  // Items of the record's Content Sequence whose Value Type is "IMAGE" (stops at the first
  // item without a readable Value Type).
  int o_nGetImagenumber() const;
  // The Referenced SOP Instance UID of IMAGE item `index` of the Content Sequence.
  int o_bGetReferencedInstanceUID(CString& uid, int index) const;
  // Appends the images the record's document file (folder + Referenced File ID) selects.
  int o_iFillInstanceUIDArray(CString folder, CStringArray& uids) const;
  // Appends the instance UIDs of the CONTAINS/IMAGE items of the document file at path.
  static int bGetImageInstanceUIDFromKOObject(CStringArray& uids, const char* path, E_TransferSyntax xfer);
};

class CDicomDirSerie : public CDicomDirRecord {
 public:
  CDicomDirSerie() = default;
  CDicomDirSerie(const CDicomDirSerie& other) : CDicomDirRecord() { o_copy(other); }
  CDicomDirSerie& operator=(const CDicomDirSerie& other) {
    if (this != &other) o_copy(other);
    return *this;
  }
  void o_vSetDcmDirectoryRecord(DcmDirectoryRecord* record) override {
    o_Clean();
    m_pRecord = record;
  }
  using CDicomDirRecord::o_copy;
  virtual void o_copy(const CDicomDirSerie& other) {
    o_Clean();
    m_pRecord = other.m_pRecord;
  }
  unsigned o_uiGetNbImages() const { return o_uiGetNbSousElements(); }
  unsigned GetRecordCount() const { return o_uiGetNbSousElements(); }
  int o_iGetObjectCount() const { return static_cast<int>(o_uiGetNbSousElements()); }
  CDicomDirImage o_GetImage(unsigned index) const;
  CDicomDirKODoc o_GetKODoc(unsigned index) const;
  int o_bGetModality(char* out, size_t size = kDicomDirTextMax) const;
  int o_bGetSeriesInstanceUID(char* out, size_t size = kDicomDirTextMax) const;
  int o_bGetSeriesDescription(char* out, size_t size = kDicomDirTextMax) const;
  int o_bGetSeriesNumber(char* out, size_t size = kDicomDirTextMax) const;
};

class CDicomDirExamen : public CDicomDirRecord {
 public:
  unsigned o_uiGetNbSeries() const { return o_uiGetNbSousElements(); }
  CDicomDirSerie o_GetSerie(unsigned index) const;
  int o_bGetStudyDate(char* out, size_t size = kDicomDirTextMax) const;
  int o_bGetStudyTime(char* out, size_t size = kDicomDirTextMax) const;
  int o_bGetStudyDescription(char* out, size_t size = kDicomDirTextMax) const;
  int o_bGetStudyID(char* out, size_t size = kDicomDirTextMax) const;
  int o_bGetStudyInstanceUID(char* out, size_t size = kDicomDirTextMax) const;
};

class CDicomDirPatient : public CDicomDirRecord {
 public:
  unsigned o_uiGetNbExamens() const { return o_uiGetNbSousElements(); }
  CDicomDirExamen o_GetExamen(unsigned index) const;
  int o_bGetPatientID(char* out, size_t size = kDicomDirTextMax) const;
  int o_bGetPatientBirthDate(char* out, size_t size = kDicomDirTextMax) const;
  int o_bGetPatientSex(char* out, size_t size = kDicomDirTextMax) const;
  // The formatted name ("given middle family, suffix" as the toolkit formats it).
  int o_bGetPatientsName(char* out, size_t size = kDicomDirTextMax) const;
  int o_bGetPatientLastNameFirstName(char* last, char* first, size_t size = kDicomDirTextMax) const;
};

class CDicomDir {
 public:
  CDicomDir() = default;
  explicit CDicomDir(const char* path) { o_bSetFichier(path); }
  CDicomDir(const CDicomDir& other) { o_copy(other); }
  CDicomDir& operator=(const CDicomDir& other) {
    if (this != &other) o_copy(other);
    return *this;
  }
  virtual ~CDicomDir();
  virtual void o_copy(const CDicomDir& other);
  virtual void o_Clean();

  // 1 when the file was read and passed the checks, else 0.
  int o_bSetFichier(const char* path);
  const CString& o_GetDicomDirName() const { return m_strName; }
  unsigned o_uiGetNbPatients() const;
  CDicomDirPatient o_GetPatient(unsigned index) const;
  // Appends the Referenced File ID of every record below every series, after the
  // DICOMDIR's folder when fullPath.
  void o_GetFiles(std::vector<std::string>& files, bool fullPath) const;
  // Why the last open failed (empty after a successful one).
  const std::string& o_GetError() const { return m_strError; }

 private:
  DcmDicomDir* m_pDicomDir = nullptr;
  DcmDirectoryRecord* m_pRoot = nullptr;
  CString m_strName;
  std::string m_strError;
};

// True when a Referenced File ID (components joined by '\') stays inside its folder.
bool IsSafeReferencedFileID(const std::string& id);
