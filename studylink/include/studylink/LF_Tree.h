// The data tree of a study link file: a manager with one patient, the patient's studies,
// their series and, for series of 10 images or more, their images, whose list is fetched
// from the image server. Every node is at once a link-file reader and a tree node.
#pragma once
#include <catalog/Dat_Data.h>
#include <catalog/Dat_ImageData.h>
#include <intake/LO_Loader.h>
#include <studylink/LF_LinkFile.h>
#include <studylink/LF_ServerInfos.h>

#include <cstdint>
#include <string>

class LF_Manager : public LF_LinkFile, public Dat_Manager {
 public:
  explicit LF_Manager(Dat_Data* parent);
  // Reads the whole link file: true when the manager then holds its patient.
  virtual bool ReadLinkFile(std::string path);

 protected:
  bool ReadData(const std::string&, const std::string&) override { return false; }
};

class LF_PatientData : public LF_LinkFile, public Dat_PatientData {
 public:
  explicit LF_PatientData(Dat_Data* parent);
  using LF_LinkFile::ReadLinkFile;
  virtual bool ReadLinkFile(FILE* file, fpos_t* position, unsigned int index);

 protected:
  bool ReadData(const std::string& key, const std::string& value) override;

 private:
  uint32_t m_studyCount = 0;
};

class LF_StudyData : public LF_LinkFile, public Dat_StudyData {
 public:
  explicit LF_StudyData(Dat_Data* parent);
  using LF_LinkFile::ReadLinkFile;
  virtual bool ReadLinkFile(FILE* file, fpos_t* position, unsigned int index);
  void SetServeurInfos(const LF_ServerInfos& infos) { m_serverInfos.Copy(infos); }
  const LF_ServerInfos& GetServeurInfos() const { return m_serverInfos; }
  unsigned int GetSeriesCount() const { return m_seriesCount; }

 protected:
  bool ReadData(const std::string& key, const std::string& value) override;

 private:
  LF_ServerInfos m_serverInfos;
  uint32_t m_seriesCount = 0;
};

class LF_SeriesData : public LF_LinkFile, public Dat_SeriesData {
 public:
  explicit LF_SeriesData(Dat_Data* parent);
  using LF_LinkFile::ReadLinkFile;
  virtual bool ReadLinkFile(FILE* file, fpos_t* position, unsigned int index);
  // Fetches the series' image list from the image server and reads its images.
  bool DownloadAndReadImagesLinkFile();
  // Where the series' images are: the folders or server of its image list, reached the
  // way its study's server is (UNC share, local folder, HTTP or HTTPS).
  std::string GetSeriesPath() const;

  LO_E_TYPE_OBJECT GetObjectType() const { return m_objectType; }
  void SetObjectType(LO_E_TYPE_OBJECT type) { m_objectType = type; }
  unsigned int GetImagesCountInLF() const { return m_imagesCount; }
  unsigned int GetServerSeriesNumber() const { return m_serverSeriesNumber; }
  const LF_ServerInfos& GetServeurInfos() const { return m_serverInfos; }

 protected:
  bool ReadData(const std::string& key, const std::string& value) override;
  bool ChooseObjectType();
  // A new file of the private temporary folder, named after the series and object type.
  std::string GetLinkFileName(LO_E_TYPE_OBJECT type) const;
  std::string GetURLLinkFile(const LF_ServerInfos& infos) const;
  bool GetLinkFile(const std::string& path);

 private:
  uint32_t m_serverSeriesNumber = 0;
  std::string m_indexText = "0";
  LO_E_TYPE_OBJECT m_objectType = LO_TYPE_NATIVE_DICOM;
  uint32_t m_imagesCount = 0;
  LF_ServerInfos m_serverInfos;
};

class LF_ImageData : public LF_LinkFile, public Dat_ImageData {
 public:
  explicit LF_ImageData(Dat_Data* parent);
  using LF_LinkFile::ReadLinkFile;
  virtual bool ReadLinkFile(FILE* file, fpos_t* position, unsigned int index);
  std::string GetFileName() override;
  std::string GetFilePath() override;
  std::string GetUID() const { return m_uid; }
  unsigned int GetSIco() const { return m_sico; }

 protected:
  bool ReadData(const std::string& key, const std::string& value) override;

 private:
  std::string m_uid;
  uint32_t m_sico = 0;
};

namespace LF_Text {
// Percent-encodes a value put into an address query (RFC 3986 unreserved characters stay).
std::string EncodeQueryValue(const std::string& value);
}  // namespace LF_Text
