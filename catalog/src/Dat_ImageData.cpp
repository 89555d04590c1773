#include <catalog/Dat_ImageData.h>

#include <corekit/CGuid.h>
#include <intake/HttpGet.h>
#include <imagebank/CDICOMImage.h>
#include <imagebank/DicomTypes.h>
#include <tagmodel/DE_AttributeSet.h>
#include <tagmodel/DE_UidGenerator.h>
#include <win32/diagnostics.h>
#include <win32/files.h>
#include <win32/systime.h>

#include <dcmtk/dcmdata/dctagkey.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <ctime>

namespace {

constexpr E_DE_ATTRIBUTE_NAME Tag(uint32_t value) { return static_cast<E_DE_ATTRIBUTE_NAME>(value); }

// A new UID of the kind under the site root. The entity model's generator refuses a root
// that leaves the toolkit too little room for its components (the default root has 44
// characters): a UID of a new random UUID under 2.25 is then taken, unique without a root.
bool NewUid(const char* kind, char uid[65]) {
  DE_UidGenerator generator(ibdcm::SiteUIDRoot().c_str());
  if (generator.generate(kind, uid) == DE_OK) return true;
  const GUID id = VARN_Utils::CGuid::GenerateId();
  unsigned __int128 value = (static_cast<unsigned __int128>(id.Data1) << 96) |
                            (static_cast<unsigned __int128>(id.Data2) << 80) |
                            (static_cast<unsigned __int128>(id.Data3) << 64);
  for (int i = 0; i < 8; ++i) value |= static_cast<unsigned __int128>(id.Data4[i]) << (56 - 8 * i);
  if (value == 0) return false;
  std::string digits;
  for (; value != 0; value /= 10) digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
  const std::string text = "2.25." + digits;  // at most 44 characters
  std::memcpy(uid, text.c_str(), text.size() + 1);
  return true;
}

// Deletes a downloaded copy, known by its POSIX path.
void RemoveLocalCopy(const std::string& posix) {
  std::string name;
  if (!posix.empty() && KxFromPosixPath(posix, name)) DeleteFileA(name.c_str());
}

}  // namespace

Dat_ImageData::Dat_ImageData(Dat_Data* parent) : Dat_ObjectData(parent), m_image(new CDICOMImage) {}

Dat_ImageData::~Dat_ImageData() {
  if (m_ownsImage) delete m_image;
  RemoveLocalCopy(m_localCopy);
}

// Once a load is queued, the loader thread may write the image at any moment and the
// display thread reads this atomic mirror of the image's flag, set when the image is
// complete. Before that only the owner touches the image (a derived class may fill it
// itself) and its flag is read.
bool Dat_ImageData::IsLoaded() {
  if (m_loaded.load(std::memory_order_acquire)) return true;
  if (m_loadStarted.load(std::memory_order_acquire)) return false;
  return m_image && m_image->ArePixelsLoaded();
}

// Runs on the owner's thread before the loader starts: the image's own flag is read for the
// last time here, so that an image its owner filled stays loaded if its job never runs.
void Dat_ImageData::LoadQueued() {
  if (m_loadStarted.load(std::memory_order_acquire)) return;
  if (m_image && m_image->ArePixelsLoaded()) m_loaded.store(true, std::memory_order_release);
  m_loadStarted.store(true, std::memory_order_release);
}

bool Dat_ImageData::Load() {
  if (!m_image) return false;
  m_loadStarted.store(true, std::memory_order_release);
  const std::string path = GetFilePath();
  std::string source = path;
  bool fetched = true;
  if (IsServerAddress(path)) fetched = FetchServerCopy(path, source);
  if (fetched) m_image->o_bLoadDICOM(source.c_str(), false);
  bool loaded = fetched && m_image->ArePixelsLoaded();
  if (!loaded) KxDiagnosticAt(KxLevel::Error, "Impossible to load image : %s \n\n", path.c_str());
  m_image->o_bDetachPixelData(true);
  m_loaded.store(loaded, std::memory_order_release);
  return loaded;
}

bool Dat_ImageData::IsServerAddress(const std::string& path) {
  auto startsWith = [&path](const char* scheme) {
    const size_t n = std::strlen(scheme);
    if (path.size() <= n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (std::tolower(static_cast<unsigned char>(path[i])) != scheme[i]) return false;
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

// An image of the image server is fetched into a new file of the private temporary folder
// (created exclusively), kept while the object lives: the image reads its source again
// before it is saved. The path's backslashes are the address's slashes.
bool Dat_ImageData::FetchServerCopy(const std::string& address, std::string& copy) {
  char folder[MAX_PATH];
  char name[MAX_PATH];
  DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder || GetTempFileNameA(folder, "img", 0, name) == 0) {
    KxDiagnosticAt(KxLevel::Error, "No temporary file for the image %s\n", address.c_str());
    return false;
  }
  std::string posix;
  if (!KxToPosixPath(name, posix)) {
    DeleteFileA(name);
    return false;
  }
  std::string url = address;
  std::replace(url.begin(), url.end(), '\\', '/');
  const bool https = std::tolower(static_cast<unsigned char>(url[4])) == 's';
  const size_t schemeLength = https ? 5 : 4;
  for (size_t i = 0; i < schemeLength; ++i) url[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  // No size is announced for it: the body is capped at the largest image taken.
  if (!LO_NS_FileLoader::DownloadLinkFile(https, url, posix, intake::kUnannouncedImageMaxBytes)) {
    KxDiagnosticAt(KxLevel::Error, "%s\n", LO_NS_FileLoader::GetLastDownloadError().c_str());
    return false;
  }
  if (m_localCopy != posix) RemoveLocalCopy(m_localCopy);
  m_localCopy = posix;
  copy = posix;
  return true;
}

CDICOMImage* Dat_ImageData::GetDicomImage() { return IsLoaded() ? m_image : nullptr; }

unsigned char* Dat_ImageData::GetPixelData(int frame) { return IsLoaded() ? m_image->o_pucGetFrame(frame) : nullptr; }

void Dat_ImageData::ReleasePixelData(int frame) {
  if (IsLoaded()) m_image->ReleaseFrame(frame);
}

float Dat_ImageData::GetWindowCenter() { return m_image ? static_cast<float>(m_image->o_dGetOriginalWindowLevel()) : 0.0f; }
float Dat_ImageData::GetWindowWidth() { return m_image ? static_cast<float>(m_image->o_dGetOriginalWindowWidth()) : 0.0f; }
float Dat_ImageData::GetRescaleSlope() { return m_image ? static_cast<float>(m_image->o_dGetRescaleSlope()) : 1.0f; }
float Dat_ImageData::GetRescaleIntercept() {
  return m_image ? static_cast<float>(m_image->o_dGetRescaleIntercept()) : -1024.0f;
}

int Dat_ImageData::GetMinPixelValue() const {
  double low = -32766.0, high = 32766.0;
  if (m_image) m_image->GetMinMaxValues(low, high);
  return static_cast<int>(low);
}

int Dat_ImageData::GetMaxPixelValue() const {
  double low = -32766.0, high = 32766.0;
  if (m_image) m_image->GetMinMaxValues(low, high);
  return static_cast<int>(high);
}

std::string Dat_ImageData::GetDicomImageValue(E_DE_ATTRIBUTE_NAME tag, unsigned long position) const {
  std::string value;
  if (!m_image) return value;
  const uint32_t key = static_cast<uint32_t>(tag);
  if (!m_image->GetValue(DcmTagKey(static_cast<Uint16>(key >> 16), static_cast<Uint16>(key & 0xFFFF)), value,
                         position)) {
    return {};
  }
  return value;
}

void Dat_ImageData::AddOptionalValue(E_DE_ATTRIBUTE_NAME tag, DE_ModuleImage& module) {
  module.SetAttribute(DE_Tag(tag), DE_TYPE_STRING, GetDicomImageValue(tag, 0));
}

void Dat_ImageData::InitializeDEModule(DE_ModuleImage& module) {
  const std::string modality = GetDicomImageValue(DE_Modality, 0);
  switch (nsModality::GetModalityTypeEx(modality.c_str())) {
    case nsModality::CT:
      for (uint32_t tag : {0x00180010u, 0x00180060u, 0x00181120u, 0x00181152u}) AddOptionalValue(Tag(tag), module);
      break;
    case nsModality::MR:
      for (uint32_t tag : {0x00180020u, 0x00180021u, 0x00180022u, 0x00180023u, 0x00180080u, 0x00180081u,
                           0x00180091u, 0x00180082u, 0x00180087u, 0x00181060u}) {
        AddOptionalValue(Tag(tag), module);
      }
      break;
    default:
      break;
  }
}

void Dat_ImageData::InitializeDEModule(DE_Patient& module) {
  module.setPatientId(GetDicomImageValue(DE_PatientId, 0).c_str());
  module.setPatientName(GetDicomImageValue(DE_PatientName, 0).c_str());
  module.setPatientBirthDate(GetDicomImageValue(DE_PatientBirthDate, 0).c_str());
  const std::string sex = GetDicomImageValue(DE_PatientSex, 0);
  E_DE_PATIENT_SEX value = DE_SEX_OTHER;
  if (sex == "M" || sex == "m") value = DE_SEX_MALE;
  if (sex == "F" || sex == "f") value = DE_SEX_FEMALE;
  module.setPatientSex(value);
}

void Dat_ImageData::InitializeDEModule(DE_GeneralStudy& module) {
  module.setAttributeValue(DE_Tag(DE_StudyInstanceUid), GetDicomImageValue(DE_StudyInstanceUid, 0).c_str());
  module.setStudyDate(GetDicomImageValue(DE_StudyDate, 0).c_str());
  module.setStudyTime(GetDicomImageValue(DE_StudyTime, 0).c_str());
  module.setReferringPhysicianName(GetDicomImageValue(DE_ReferringPhysicianName, 0).c_str());
  module.setStudyDescription(GetDicomImageValue(DE_StudyDescription, 0).c_str());
  module.setStudyId(GetDicomImageValue(DE_StudyId, 0).c_str());
  module.setAccessionNumber(GetDicomImageValue(DE_AccessionNumber, 0).c_str());
  module.setBodyPartExamined(GetDicomImageValue(DE_BodyPartExamined, 0).c_str());
}

void Dat_ImageData::InitializeDEModule(DE_GeneralSeries& module, bool derived) {
  char uid[65] = {0};
  if (NewUid("SeriesInstanceUid", uid)) module.setSeriesInstanceUID(uid);
  module.setModality(GetDicomImageValue(DE_Modality, 0).c_str());
  module.setFrameOfReference(GetDicomImageValue(DE_FrameOfReferenceUid, 0).c_str());
  module.setPatientPosition(GetDicomImageValue(DE_PatientPosition, 0).c_str());

  int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (KxLocalTime(now, local)) {
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
  }
  // The texts keep at most 9 characters, as a buffer of 10 would.
  char date[40], time[40];
  std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
  std::snprintf(time, sizeof time, "%02d%02d%02d", hour, minute, second);
  module.setSerieDate(std::string(date).substr(0, 9).c_str());
  module.setSerieTime(std::string(time).substr(0, 9).c_str());

  unsigned long number = 1;
  if (derived) {
    Dat_Data* series = GetParent();
    auto* study = series ? dynamic_cast<Dat_StudyData*>(series->GetParent()) : nullptr;
    unsigned int highest = study ? study->GetMaxSerieNumber() : 0;
    number = highest == 0 ? 100 : highest;
  } else {
    // An empty or unreadable Series Number, or a negative one, gives the first series.
    const std::string text = GetDicomImageValue(DE_SeriesNumber, 0);
    size_t start = text.find_first_not_of(' ');
    if (start != std::string::npos && text[start] == '+') ++start;
    unsigned long parsed = 0;
    if (start < text.size()) {
      auto [ptr, error] = std::from_chars(text.data() + start, text.data() + text.size(), parsed);
      if (error == std::errc() && ptr != text.data() + start) number = parsed;
    }
  }
  module.setSeriesNumber(number);
}

void Dat_ImageData::InitializeSOPCommonModule(DE_SopCommon& module, const char sopClassUid[65]) {
  char uid[65] = {0};
  if (NewUid("SopInstanceUid", uid)) module.setSopInstanceUid(uid);
  module.setSopClassUid(sopClassUid);
}
