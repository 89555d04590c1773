// The shared patient / study / series / object tree. Nodes are reference counted;
// AddData hands the creator's reference to the parent, which releases its children
// when it is deleted. The tree is built on one thread; only the counts are shared.
#pragma once
#include <catalog/XB_ObjectCounter.h>
#include <corekit/nsModality.h>

#include <cstdint>
#include <string>
#include <vector>

// Parents own their children through the reference counts, while m_parent is a plain pointer that
// holds no reference. Copying is deleted because a member-wise copy would list the same children
// without counting them; DatCopy duplicates a node instead.
class Dat_Data : public XB_ObjectCounter {
 public:
  explicit Dat_Data(Dat_Data* parent);
  ~Dat_Data() override;
  Dat_Data(const Dat_Data&) = delete;
  Dat_Data& operator=(const Dat_Data&) = delete;

  virtual std::string GetMenuTitle() = 0;
  virtual bool IsActive() { return true; }

  Dat_Data* GetParent() const { return m_parent; }
  void SetParent(Dat_Data* parent) { m_parent = parent; }
  // A null child is still appended: it takes up an index and counts in GetCount.
  void AddData(Dat_Data* child);
  unsigned int GetCount() const { return static_cast<unsigned int>(m_children.size()); }
  // The live list: a pointer pushed here gets no parent and no extra reference, so
  // Dat_GrpData::AddObjectData calls AddRef itself first.
  std::vector<Dat_Data*>& GetData() { return m_children; }
  std::vector<Dat_Data*> CopyData() const { return m_children; }
  Dat_Data* GetData(unsigned int index) const;
  // The path lists the deepest index first: {2, 0, 1} means child 1 of this node, its child 0,
  // then that node's child 2. An empty path or a missing node gives null.
  Dat_Data* GetData(std::vector<unsigned int> path) const;
  // Counts *index down in the caller's variable, one per visited node. With one patient, one study
  // and two series, depth 3 and *index 4 go to 3, 2, then 1, which returns the second series; on a
  // hit *index is left as the position in the parent's list.
  Dat_Data* GetData(unsigned int depth, unsigned int* index) const;
  // Shares the children instead of cloning them: each gets one more reference and now names this
  // node as its parent, although the source still lists it.
  void DatCopy(Dat_Data* source);

 protected:
  virtual void DeleteData();

 private:
  // Leaves the list empty, so a second call, such as the one from ~Dat_Data after a derived
  // DeleteData, releases nothing twice.
  void ReleaseChildren();

  Dat_Data* m_parent;
  std::vector<Dat_Data*> m_children;
};

class Dat_PatientData;
class Dat_StudyData;
class Dat_SeriesData;

class Dat_Manager : public Dat_Data {
 public:
  explicit Dat_Manager(Dat_Data* parent);
  std::string GetMenuTitle() override { return {}; }
  virtual Dat_PatientData* GetPatientData(unsigned int patient);
  virtual Dat_StudyData* GetStudyData(unsigned int patient, unsigned int study);
  // A node that is not a series gives null here, whereas the other lookups of this class do not
  // check the type.
  virtual Dat_SeriesData* GetSeriesData(unsigned int patient, unsigned int study, unsigned int series);
  Dat_SeriesData* GetSeriesData(unsigned int* index);
};

class Dat_PatientData : public Dat_Data {
 public:
  explicit Dat_PatientData(Dat_Data* parent);
  std::string GetMenuTitle() override { return m_patientName; }
  virtual std::string GetPatientName() { return m_patientName; }
  virtual void SetPatientName(const std::string& name) { m_patientName = name; }
  virtual std::string GetPatientSex() { return m_patientSex; }
  virtual void SetPatientSex(const std::string& sex) { m_patientSex = sex; }
  virtual std::string GetPatientBirthdate() { return m_patientBirthdate; }
  virtual void SetPatientBirthdate(const std::string& date) { m_patientBirthdate = date; }

 protected:
  std::string m_patientName;
  std::string m_patientSex;
  std::string m_patientBirthdate;
};

class Dat_StudyData : public Dat_Data {
 public:
  explicit Dat_StudyData(Dat_Data* parent);
  std::string GetMenuTitle() override;
  virtual unsigned int GetMaxSerieNumber() { return m_maxSeriesNumber; }
  virtual std::string GetStudyInstanceUID() { return m_studyInstanceUID; }
  virtual void SetStudyInstanceUID(const char* uid) { m_studyInstanceUID = uid ? uid : ""; }
  virtual std::string GetStudyDate() { return m_studyDate; }
  virtual void SetStudyDate(const char* date) { m_studyDate = date ? date : ""; }
  virtual std::string GetStudyDescription() { return m_studyDescription; }
  virtual void SetStudyDescription(const char* text) { m_studyDescription = text ? text : ""; }

  // Raises the highest series number to the largest number a child reports; never lowers it.
  void InitializeMaxSeriesNumber();
  uint32_t GetStudyNumber() const { return m_studyNumber; }
  uint32_t GetSecondStudyNumber() const { return m_secondStudyNumber; }

 protected:
  uint32_t m_studyNumber = 0;
  std::string m_studyInstanceUID;
  std::string m_studyDescription;
  std::string m_studyDate;
  uint32_t m_secondStudyNumber = 0;
  // Stays 0 until InitializeMaxSeriesNumber finds a larger number; Dat_ImageData then numbers a
  // derived series 100.
  uint32_t m_maxSeriesNumber = 0;
};

class Dat_SeriesData : public Dat_Data {
 public:
  explicit Dat_SeriesData(Dat_Data* parent);
  std::string GetMenuTitle() override;
  bool IsActive() override { return MayBeVolume(); }
  virtual unsigned int GetSeriesNumber() { return m_seriesNumber; }
  virtual void SetSeriesNumber(unsigned int number) { m_seriesNumber = number; }
  virtual std::string GetSeriesDescription() { return m_seriesDescription; }
  virtual void SetSeriesDescription(const char* text) { m_seriesDescription = text ? text : ""; }

  nsModality::E_MODALITIES GetModality() const { return m_modality; }
  void SetModality(nsModality::E_MODALITIES modality) { m_modality = modality; }
  void SetWindowing(int centre, int width, bool inverted);
  int GetWindowCenter() const { return m_windowCentre; }
  int GetWindowWidth() const { return m_windowWidth; }
  bool DoesWindowingExist() const { return m_windowingSet; }
  bool IsWindowingInverted() const { return m_windowingInverted; }
  void SetFrameOfReferenceUID(const char* uid) { m_frameOfReferenceUID = uid ? uid : ""; }
  std::string GetFrameOfReferenceUID() const { return m_frameOfReferenceUID; }
  // An empty UID on either side never matches, so two series without one are not taken as sharing
  // a frame.
  bool IsSameFrameOfReferenceUID(Dat_SeriesData* other) const;
  // A series of 10 objects or more may be built into a volume.
  bool MayBeVolume() const { return GetCount() >= 10; }
  void SeriesCopy(Dat_SeriesData* source);
  // The caller holds the clone's one reference. The clone names the same parent as this series but
  // is not added to that parent's list.
  Dat_SeriesData* Clone();

  bool IsDicomAvailable() const { return m_dicomAvailable; }
  bool IsNativeDicomAvailable() const { return m_nativeDicomAvailable; }
  bool IsWaveletAvailable() const { return m_waveletAvailable; }

 protected:
  std::string m_seriesDescription;
  nsModality::E_MODALITIES m_modality = nsModality::MODALITY_UNKNOWN;
  uint32_t m_seriesNumber = 0;
  bool m_dicomAvailable = false;
  bool m_nativeDicomAvailable = false;
  bool m_waveletAvailable = false;
  int32_t m_windowCentre = 0;
  int32_t m_windowWidth = 1;
  // Tells a windowing that was set from the defaults of centre 0 and width 1.
  bool m_windowingSet = false;
  bool m_windowingInverted = false;
  std::string m_frameOfReferenceUID;
};
