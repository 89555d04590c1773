#include <catalog/Dat_Data.h>

#include <libintl.h>

#include <cstdio>

namespace {
constexpr const char* kTextDomain = "KoltOXU";
const char* Translate(const char* text) { return dgettext(kTextDomain, text); }

// The lookups without a type check hand over whatever node stands there, as the class
// asked for. A node of that class is converted properly; any other keeps its address
// (the node classes derive from Dat_Data alone, at offset 0), without the downcast that
// would be undefined for it.
template <class T>
T* Unchecked(Dat_Data* node) {
  if (T* typed = dynamic_cast<T*>(node)) return typed;
  return reinterpret_cast<T*>(node);
}
}  // namespace

Dat_Data::Dat_Data(Dat_Data* parent) : m_parent(parent) {}

// The base destructor releases the children itself: a derived DeleteData has already
// run its own part by then.
Dat_Data::~Dat_Data() { ReleaseChildren(); }

void Dat_Data::DeleteData() { ReleaseChildren(); }

void Dat_Data::ReleaseChildren() {
  // Take the list first: a child's destructor must not see a half-emptied list.
  std::vector<Dat_Data*> children;
  children.swap(m_children);
  for (Dat_Data* child : children) {
    if (child) child->Release();
  }
}

void Dat_Data::AddData(Dat_Data* child) {
  m_children.push_back(child);
  if (child) child->SetParent(this);
}

Dat_Data* Dat_Data::GetData(unsigned int index) const {
  return index < m_children.size() ? m_children[index] : nullptr;
}

// The path is read from its back: the last element indexes this node's children.
Dat_Data* Dat_Data::GetData(std::vector<unsigned int> path) const {
  const Dat_Data* node = this;
  if (path.empty()) return nullptr;
  while (!path.empty()) {
    unsigned int index = path.back();
    path.pop_back();
    Dat_Data* child = node->GetData(index);
    if (!child) return nullptr;
    node = child;
  }
  return const_cast<Dat_Data*>(node);
}

// Depth-first running index: this node is entry 0, every node below one entry in order.
Dat_Data* Dat_Data::GetData(unsigned int depth, unsigned int* index) const {
  if (!index) return nullptr;
  *index -= 1u;
  if (depth <= 1) {
    if (*index < m_children.size()) return m_children[*index];
    *index -= static_cast<unsigned int>(m_children.size());
    return nullptr;
  }
  for (Dat_Data* child : m_children) {
    if (!child) continue;
    if (Dat_Data* found = child->GetData(depth - 1, index)) return found;
  }
  return nullptr;
}

void Dat_Data::DatCopy(Dat_Data* source) {
  if (!source || source == this) return;
  m_parent = source->m_parent;
  m_children = source->m_children;
  for (Dat_Data* child : m_children) {
    if (!child) continue;
    child->AddRef();
    child->SetParent(this);
  }
}

Dat_Manager::Dat_Manager(Dat_Data* parent) : Dat_Data(parent) {}

Dat_PatientData* Dat_Manager::GetPatientData(unsigned int patient) {
  return Unchecked<Dat_PatientData>(GetData(patient));
}

Dat_StudyData* Dat_Manager::GetStudyData(unsigned int patient, unsigned int study) {
  return Unchecked<Dat_StudyData>(GetData(std::vector<unsigned int>{study, patient}));
}

Dat_SeriesData* Dat_Manager::GetSeriesData(unsigned int patient, unsigned int study, unsigned int series) {
  return dynamic_cast<Dat_SeriesData*>(GetData(std::vector<unsigned int>{series, study, patient}));
}

Dat_SeriesData* Dat_Manager::GetSeriesData(unsigned int* index) {
  return Unchecked<Dat_SeriesData>(GetData(3, index));
}

Dat_PatientData::Dat_PatientData(Dat_Data* parent) : Dat_Data(parent) {}

Dat_StudyData::Dat_StudyData(Dat_Data* parent) : Dat_Data(parent) {}

std::string Dat_StudyData::GetMenuTitle() {
  std::string title = Translate("     < Examen ");
  title += GetStudyDescription();
  title += Translate(" du ");
  title += GetStudyDate();
  title += " >";
  return title;
}

void Dat_StudyData::InitializeMaxSeriesNumber() {
  for (Dat_Data* child : GetData()) {
    // Every child of a study answers its number through the series interface.
    auto* series = dynamic_cast<Dat_SeriesData*>(child);
    if (!series) continue;
    unsigned int number = series->GetSeriesNumber();
    if (number > m_maxSeriesNumber) m_maxSeriesNumber = number;
  }
}

Dat_SeriesData::Dat_SeriesData(Dat_Data* parent) : Dat_Data(parent) {}

std::string Dat_SeriesData::GetMenuTitle() {
  char count[16];
  std::snprintf(count, sizeof count, Translate(" (%d im)"), static_cast<int>(GetCount()));
  return "         - " + GetSeriesDescription() + count;
}

void Dat_SeriesData::SetWindowing(int centre, int width, bool inverted) {
  m_windowCentre = centre;
  m_windowWidth = width;
  m_windowingInverted = inverted;
  m_windowingSet = true;
}

bool Dat_SeriesData::IsSameFrameOfReferenceUID(Dat_SeriesData* other) const {
  if (!other) return false;
  if (m_frameOfReferenceUID.empty() || other->m_frameOfReferenceUID.empty()) return false;
  return m_frameOfReferenceUID == other->m_frameOfReferenceUID;
}

void Dat_SeriesData::SeriesCopy(Dat_SeriesData* source) {
  if (!source || source == this) return;
  DatCopy(source);
  m_seriesDescription = source->m_seriesDescription;
  m_modality = source->m_modality;
  m_seriesNumber = source->m_seriesNumber;
  m_dicomAvailable = source->m_dicomAvailable;
  m_nativeDicomAvailable = source->m_nativeDicomAvailable;
  m_waveletAvailable = source->m_waveletAvailable;
  m_windowCentre = source->m_windowCentre;
  m_windowWidth = source->m_windowWidth;
  m_windowingSet = source->m_windowingSet;
  m_windowingInverted = source->m_windowingInverted;
  m_frameOfReferenceUID = source->m_frameOfReferenceUID;
}

Dat_SeriesData* Dat_SeriesData::Clone() {
  auto* clone = new Dat_SeriesData(nullptr);
  clone->SeriesCopy(this);
  return clone;
}
