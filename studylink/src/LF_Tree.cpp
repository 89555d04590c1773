/*
 * Builds a tree of patient, studies, series and images from a text link file, and gives each image
 * its file name and path. Control runs downwards: a node's ReadLinkFile lets the base class run
 * over its key lines, which come back through ReadData, then reads its children and keeps those
 * that succeed. The levels down to the series share one open file and one position, so the order
 * of searches and runs matters. A series of 10 or more images downloads a second link file, which
 * lists its images and names the server that holds them.
 */
#include <studylink/LF_Tree.h>

#include <corekit/nsModality.h>
#include <win32/errors.h>
#include <win32/files.h>
#include <win32/guid.h>
#include <win32/handles.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace LF_Text {

// Works byte by byte, so "a b&c" becomes "a%20b%26c". The loop variable is unsigned because a
// negative char would index outside hex once shifted.
std::string EncodeQueryValue(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace LF_Text

namespace {

// Reads "a\b\c" as exactly `count` reals; false (values untouched) otherwise.
bool ReadReals(const std::string& text, size_t count, std::vector<double>& values) {
  // Numbers are gathered here first, so a failure in the last part leaves the caller's vector as
  // it was.
  std::vector<double> parsed;
  size_t start = 0;
  // The bound is inclusive so that an empty part after a final backslash is seen and refused. For
  // "1\2\" start reaches the size and the third part is blank. After a last part that ends the
  // text, start becomes size + 1 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find('\\', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    size_t first = part.find_first_not_of(" \t");
    size_t last = part.find_last_not_of(" \t");
    if (first == std::string::npos) return false;
    part = part.substr(first, last - first + 1);
    // from_chars accepts a minus but no leading plus, so the plus is dropped by hand.
    if (!part.empty() && part[0] == '+') part.erase(0, 1);
    double v = 0;
    auto [ptr, error] = std::from_chars(part.data(), part.data() + part.size(), v);
    // The number must fill its part: "1.5mm" stops before the end and is refused, as is a value
    // out of range.
    if (error != std::errc() || ptr != part.data() + part.size()) return false;
    parsed.push_back(v);
    start = end + 1;
  }
  if (parsed.size() != count) return false;
  values = parsed;
  return true;
}

// Reads a leading integer and is more lenient than ReadReals: blanks and one plus are skipped, and
// text after the digits is ignored, so " +512px" gives 512. Without digits, or beyond the range of
// int, it returns false and leaves value alone.
bool ReadSigned(const std::string& text, int& value) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  const char* first = text.data() + start;
  if (*first == '+') ++first;
  int parsed = 0;
  auto [ptr, error] = std::from_chars(first, text.data() + text.size(), parsed);
  if (error != std::errc() || ptr == first) return false;
  value = parsed;
  return true;
}

}  // namespace

// ---- manager ----------------------------------------------------------------------------

LF_Manager::LF_Manager(Dat_Data* parent) : Dat_Manager(parent) {}

// The patient is created before it is known to be readable. It joins the tree on success and is
// deleted otherwise, so a failed read adds no node.
bool LF_Manager::ReadLinkFile(std::string path) {
  FILE* file = nullptr;
  fpos_t position;
  if (!OpenLinkFile(path.c_str(), &file, &position)) return false;
  auto* patient = new LF_PatientData(this);
  if (patient->ReadLinkFile(file, &position, 0)) {
    AddData(patient);
  } else {
    delete patient;
    LF_Text::Diagnostic("unable to read section Patient in the link file \n");
  }
  std::fclose(file);
  // A manager stands for one file: the result is true when exactly one patient is held, so reading
  // a second file into the same manager would not return true.
  return GetCount() == 1;
}

// ---- patient ----------------------------------------------------------------------------

LF_PatientData::LF_PatientData(Dat_Data* parent) : Dat_PatientData(parent) { m_endKey = "PB"; }

// Serves both runs of ReadLinkFile: COUNT is expected under [STUDY], the personal fields under
// [GENERAL]. PB is also the end key, so what follows it is left for the next reader.
bool LF_PatientData::ReadData(const std::string& key, const std::string& value) {
  if (key == "PN") {
    SetPatientName(value);
  } else if (key == "PS") {
    SetPatientSex(value);
  } else if (key == "PB") {
    SetPatientBirthdate(value);
  } else if (key == "COUNT") {
    unsigned int count = 0;
    if (!LF_Text::ReadUnsigned(value, count)) return false;
    m_studyCount = count;
  } else {
    return false;
  }
  return true;
}

// Takes the study count from [STUDY], then the patient and server fields from [GENERAL], and last
// the studies. The result is false when no study could be read, which makes the manager drop the
// patient.
bool LF_PatientData::ReadLinkFile(FILE* file, fpos_t* position, [[maybe_unused]] unsigned int index) {
  if (!FindSection(GetFormatedSection("STUDY", nullptr).c_str(), file, position, false)) return false;
  if (!LF_LinkFile::ReadLinkFile(file, position)) return false;
  // The last argument makes the search start at the top of the file. It is needed because
  // [GENERAL] may stand before [STUDY], which has just been read.
  if (!FindSection(GetFormatedSection("GENERAL", nullptr).c_str(), file, position, true)) return false;
  if (!LF_LinkFile::ReadLinkFile(file, position)) return false;
  LF_ServerInfos server;
  // Has no search of its own: the patient's run stopped at PB, and the server fields are read from
  // the line after it.
  if (!server.ReadLinkFile(file, position)) return false;
  for (unsigned int i = 0; i < m_studyCount; ++i) {
    auto* study = new LF_StudyData(this);
    // Must come before the study is read, because a large series asks its parent study for the
    // server while it is being read.
    study->SetServeurInfos(server);
    if (study->ReadLinkFile(file, position, i)) {
      AddData(study);
    } else {
      delete study;
      LF_Text::Diagnostic("unable to read section study in the link file \n");
      // Sections are searched forward: past the end every later study fails too, and a
      // count of billions would keep this loop busy for hours.
      if (std::feof(file)) break;
    }
  }
  return GetCount() > 0;
}

// ---- study ------------------------------------------------------------------------------

LF_StudyData::LF_StudyData(Dat_Data* parent) : Dat_StudyData(parent) {}

// Accepts the study's own keys. The series keys of the same section, such as "Desc0", match none
// of them and are refused here; the series pick them up in a later pass.
bool LF_StudyData::ReadData(const std::string& key, const std::string& value) {
  unsigned int number = 0;
  if (key == "STUDY") {
    if (!LF_Text::ReadUnsigned(value, number)) return false;
    m_studyNumber = number;
  } else if (key == "StudyInstanceUID") {
    SetStudyInstanceUID(value.c_str());
  } else if (key == "Desc") {
    SetStudyDescription(value.c_str());
  } else if (key == "DE") {
    // Keeps the first ten characters: "2024-01-31 10:00" becomes "2024-01-31". A shorter value is
    // taken whole.
    SetStudyDate(value.substr(0, 10).c_str());
  } else if (key == "CTI") {
    if (!LF_Text::ReadUnsigned(value, number)) return false;
    m_secondStudyNumber = number;
  } else if (key == "NbSe") {
    if (!LF_Text::ReadUnsigned(value, number)) return false;
    m_seriesCount = number;
  } else {
    return false;
  }
  return true;
}

// Passes over the section twice, since the study's keys and those of its series stand under one
// header. The first pass gives m_seriesCount, which the loop over the series needs.
bool LF_StudyData::ReadLinkFile(FILE* file, fpos_t* position, unsigned int index) {
  if (!FindSection(GetFormatedSection("STUDY", &index).c_str(), file, position, false)) return false;
  fpos_t sectionStart = *position;
  if (!LF_LinkFile::ReadLinkFile(file, position)) return false;
  // Stream and caller's position both go back to the line after the header, so that they agree
  // when series 0 starts reading.
  if (std::fsetpos(file, &sectionStart) != 0) return false;
  *position = sectionStart;
  for (unsigned int j = 0; j < m_seriesCount; ++j) {
    auto* series = new LF_SeriesData(this);
    if (series->ReadLinkFile(file, position, j)) {
      AddData(series);
    } else {
      delete series;
      LF_Text::Diagnostic("unable to read section study " + std::to_string(j) + " in the link file \n");
      if (std::feof(file)) break;  // nothing left for the later series
    }
  }
  // Runs after the loop, so that it sees the series that were kept and none that were dropped.
  InitializeMaxSeriesNumber();
  return GetCount() > 0;
}

// ---- series -----------------------------------------------------------------------------

LF_SeriesData::LF_SeriesData(Dat_Data* parent) : Dat_SeriesData(parent) {}

// A key belongs to this series when it ends in the series index and has a name before it. For
// series 12, "N12" gives the name "N"; for series 2 the same key gives "N1", which matches
// nothing. Series 0 also meets the study's own keys, which carry no index and are refused.
bool LF_SeriesData::ReadData(const std::string& key, const std::string& value) {
  if (key.size() <= m_indexText.size() || key.compare(key.size() - m_indexText.size(), m_indexText.size(), m_indexText) != 0) {
    return false;
  }
  const std::string name = key.substr(0, key.size() - m_indexText.size());
  unsigned int number = 0;
  if (name == "N") {
    if (!LF_Text::ReadUnsigned(value, number)) return false;
    m_serverSeriesNumber = number;
  } else if (name == "Desc") {
    SetSeriesDescription(value.c_str());
  } else if (name == "Mod") {
    SetModality(nsModality::GetModalityTypeEx(value.c_str()));
  } else if (name == "SN") {
    if (!LF_Text::ReadUnsigned(value, number)) return false;
    SetSeriesNumber(number);
  } else if (name == "NbIm") {
    if (!LF_Text::ReadUnsigned(value, number)) return false;
    m_imagesCount = number;
  } else if (name == "DICOM") {
    m_dicomAvailable = value == "1";
  } else if (name == "DICOM NATIF") {
    m_nativeDicomAvailable = value == "1";
  } else if (name == "WAVELET") {
    m_waveletAvailable = value == "1";
  } else {
    return false;
  }
  return true;
}

// Index text and end key must be set before the run, as ReadData compares against the first and
// the run stops at the second. WAVELET therefore has to be the last line of a series: the next
// series reads on from there.
bool LF_SeriesData::ReadLinkFile(FILE* file, fpos_t* position, unsigned int index) {
  m_indexText = std::to_string(index);
  m_endKey = "WAVELET" + m_indexText;
  if (!LF_LinkFile::ReadLinkFile(file, position)) return false;
  if (!ChooseObjectType()) return false;
  // Below 10 images the series succeeds without children and nothing is downloaded. From 10 on, a
  // failed download or an unreadable list fails the whole series.
  if (m_imagesCount < 10) return true;
  return DownloadAndReadImagesLinkFile();
}

// The order of the tests is the order of preference: native DICOM, then DICOM, then wavelet. A
// series with none of them returns false and is dropped by its study.
bool LF_SeriesData::ChooseObjectType() {
  if (m_nativeDicomAvailable) {
    m_objectType = LO_TYPE_NATIVE_DICOM;
  } else if (m_dicomAvailable) {
    m_objectType = LO_TYPE_DICOM;
  } else if (m_waveletAvailable) {
    m_objectType = LO_TYPE_WAVELET;
  } else {
    return false;
  }
  return true;
}

// Creates an empty file and returns its path, or an empty string on failure. The caller has to
// delete the file. Series 30 with type 5 gives "liaison30-5-", six random characters and ".xxx".
std::string LF_SeriesData::GetLinkFileName(LO_E_TYPE_OBJECT type) const {
  // A new file created exclusively in the private temporary folder: a name planted in
  // advance cannot redirect the download.
  char folder[4096];
  DWORD length = GetTempPathA(sizeof folder, folder);
  // When the buffer is too small the call returns the size it needs, so a length at or above the
  // buffer size means that folder holds no usable path.
  if (length == 0 || length >= sizeof folder) return {};
  std::string prefix = std::string(folder) + "liaison" + std::to_string(m_serverSeriesNumber) + "-" +
                       std::to_string(static_cast<int>(type)) + "-";
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    GUID random{};
    if (CoCreateGuid(&random) != S_OK) return {};
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&random);
    std::string path = prefix;
    // 62 is the number of letters and digits, so the array's closing NUL is never picked.
    for (int i = 0; i < 6; ++i) path += kLetters[bytes[i] % 62];
    path += ".xxx";
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return path;
    }
    // A taken name is worth another try with new characters; another error, such as a missing
    // folder, would come back each time.
    if (GetLastError() != ERROR_FILE_EXISTS) return {};
  }
  return {};
}

// Gives an address without a scheme, such as "host/kolt4/link_image.php?42-a%20b%26c-serie-30-5".
// Whether SSL is used is told to the download separately. m_objectType must be chosen first, as
// its number ends the address.
std::string LF_SeriesData::GetURLLinkFile(const LF_ServerInfos& infos) const {
  return infos.GetServeurName() + "/kolt4/link_image.php?" + std::to_string(infos.GetUserID()) + "-" +
         LF_Text::EncodeQueryValue(infos.GetSessionKey()) + "-serie-" + std::to_string(m_serverSeriesNumber) +
         "-" + std::to_string(static_cast<int>(m_objectType));
}

// The server is the one the parent study was given, so a series without a study as parent cannot
// download.
bool LF_SeriesData::GetLinkFile(const std::string& path) {
  auto* study = dynamic_cast<LF_StudyData*>(GetParent());
  if (!study) return false;
  LF_ServerInfos infos;
  infos.Copy(study->GetServeurInfos());
  std::string posix;
  if (!KxToPosixPath(path.c_str(), posix)) return false;
  if (!LO_NS_FileLoader::DownloadLinkFile(infos.IsModeSSL(), GetURLLinkFile(infos), posix)) {
    LF_Text::Diagnostic(LO_NS_FileLoader::GetLastDownloadError() + "\n");
    return false;
  }
  return true;
}

// Downloads the image list into a new temporary file and adds an image for each section that can
// be read. A list without a readable image counts as a failure.
bool LF_SeriesData::DownloadAndReadImagesLinkFile() {
  std::string name = GetLinkFileName(m_objectType);
  if (name.empty()) {
    LF_Text::Diagnostic("The link file was not opened 1 (liaison)\n");
    return false;
  }
  // Declared once the name is known, so its destructor deletes the file on each return below. On
  // the normal path the file has been closed by then.
  struct Remove {
    std::string path;
    ~Remove() { DeleteFileA(path.c_str()); }
  } remove{name};  // the image list is read once and not kept
  if (!GetLinkFile(name)) return false;
  // The images are reached the way the study's server is: the image list names no mode.
  if (auto* study = dynamic_cast<LF_StudyData*>(GetParent())) {
    m_serverInfos.SetServerMode(study->GetServeurInfos().GetServerMode());
  }

  FILE* file = nullptr;
  fpos_t position;
  if (!OpenLinkFile(name.c_str(), &file, &position)) return false;
  // The order matters: server fields from [GENERAL], then a forward search for the first image
  // header. If one step fails, the rest is skipped but the file is still closed below.
  bool ok = FindSection("[GENERAL]", file, &position, true) && m_serverInfos.ReadLinkFile(file, &position) &&
            FindSection("[0]", file, &position, false);
  if (ok) {
    for (unsigned int k = 0; k < m_imagesCount; ++k) {
      auto* image = new LF_ImageData(this);
      // Images are not searched by header. A run ends by consuming the next header line, so image
      // 1 starts right after "[1]"; k serves as a counter and for the message.
      if (image->ReadLinkFile(file, &position, k)) {
        AddData(image);
      } else {
        delete image;
        LF_Text::Diagnostic("unable to read section study " + std::to_string(k) + " in the link file \n");
        if (std::feof(file)) break;  // nothing left for the later images
      }
    }
  }
  std::fclose(file);
  return ok && GetCount() > 0;
}

// Picks the folder or address by the mode copied from the study; the parts it is built from were
// read out of the image list.
std::string LF_SeriesData::GetSeriesPath() const {
  switch (m_serverInfos.GetServerMode()) {
    case LF_SERVER_UNC: return m_serverInfos.GetUNCPath();
    case LF_SERVER_LOCAL: return m_serverInfos.GetLocalPath();
    case LF_SERVER_HTTP: return m_serverInfos.GetHTTPPath();
    case LF_SERVER_HTTPS: return m_serverInfos.GetHTTPSPath();
  }
  return {};
}

// ---- image ------------------------------------------------------------------------------

LF_ImageData::LF_ImageData(Dat_Data* parent) : Dat_ImageData(parent) { GetSlice()->sliceThickness = 1.0f; }

// Values are checked before they are stored, so a refused line leaves the earlier or default value
// in place, and the run goes on with the next key.
bool LF_ImageData::ReadData(const std::string& key, const std::string& value) {
  TI_SlicePhysicalData* slice = GetSlice();
  if (key == "UID") {
    m_uid = value;
  } else if (key == "Wi" || key == "He") {
    int pixels = 0;
    if (!ReadSigned(value, pixels)) return false;
    if (key == "Wi") {
      m_width = static_cast<float>(pixels);
      slice->columns = pixels;
    } else {
      m_height = static_cast<float>(pixels);
      slice->rows = pixels;
    }
  } else if (key == "Frm") {
    unsigned int frames = 0;
    if (!LF_Text::ReadUnsigned(value, frames)) return false;
    m_numberOfFrames = frames;
  } else if (key == "SIco") {
    unsigned int sico = 0;
    if (!LF_Text::ReadUnsigned(value, sico)) return false;
    m_sico = sico;
  } else if (key == "FRUID") {
    m_frameOfReferenceUID = value;
  } else if (key == "IPP") {
    std::vector<double> v;
    if (!ReadReals(value, 3, v)) return false;
    m_imagePosition = value;
    for (int i = 0; i < 3; ++i) slice->position[i] = static_cast<float>(v[i]);
  } else if (key == "IOP") {
    std::vector<double> v;
    if (!ReadReals(value, 6, v)) return false;
    m_imageOrientation = value;
    // The first three numbers are the row direction, the last three the column direction:
    // "1\0\0\0\1\0" gives (1,0,0) and (0,1,0).
    for (int i = 0; i < 3; ++i) {
      slice->rowDirection[i] = static_cast<float>(v[i]);
      slice->columnDirection[i] = static_cast<float>(v[3 + i]);
    }
  } else if (key == "PSX" || key == "PSY" || key == "ST") {
    std::vector<double> v;
    if (!ReadReals(value, 1, v)) return false;
    float real = static_cast<float>(v[0]);
    if (key == "PSX") {
      slice->spacingAlongRow = real;
    } else if (key == "PSY") {
      slice->spacingAlongColumn = real;
    } else {
      slice->sliceThickness = real;
    }
  } else {
    return false;
  }
  return true;
}

bool LF_ImageData::ReadLinkFile(FILE* file, fpos_t* position, [[maybe_unused]] unsigned int index) {
  return LF_LinkFile::ReadLinkFile(file, position);
}

// The ending follows the type chosen for the parent series: image "img3" of a native DICOM series
// is "img3.dicom".
std::string LF_ImageData::GetFileName() {
  auto* series = dynamic_cast<LF_SeriesData*>(GetParent());
  std::string extension;
  switch (series ? static_cast<int>(series->GetObjectType()) : 0) {
    case LO_TYPE_DICOM: extension = "_IMAGE.dic"; break;
    case LO_TYPE_WAVELET: extension = "_IMAGE.mtw"; break;
    case LO_TYPE_JPEG: extension = "_IMAGE.jpg"; break;
    case LO_TYPE_NATIVE_DICOM: extension = ".dicom"; break;
    default: break;
  }
  return m_uid + extension;
}

// The separator is a backslash in all modes, also after an HTTP address, and is added even if the
// folder already ends in one.
std::string LF_ImageData::GetFilePath() {
  auto* series = dynamic_cast<LF_SeriesData*>(GetParent());
  return (series ? series->GetSeriesPath() : std::string()) + "\\" + GetFileName();
}
