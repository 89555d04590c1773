// Test media: DICOM files written by DCMTK's tools from the pydicom samples (new patient,
// study, series and instance identities) and the DICOMDIR dcmmkdir makes of them.
#pragma once

#include <testsupport/Process.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cdtest {

struct File {
  std::string sample;  // pydicom sample name
  std::string rel;     // path under the medium's folder ('/'-separated, 8-character parts)
  std::string patient, studyUid, seriesUid, sopUid, modality, instance, studyDesc;
  std::string seriesDesc = "";
  std::string patientId = "";  // empty: the patient's name stands for the ID too
};

// Writes a key object selection document (dump2dcm) at folder/rel that selects the image
// sopUid of the study, in a series of its own.
inline bool MakeKeyObject(const std::string& folder, const std::string& rel, const std::string& patient,
                          const std::string& studyUid, const std::string& seriesUid, const std::string& sopUid,
                          const std::string& selectedSop) {
  const std::string dump = folder + "/" + rel + ".dump";
  std::filesystem::create_directories(std::filesystem::path(dump).parent_path());
  std::ofstream out(dump);
  out << "(0002,0002) UI =KeyObjectSelectionDocumentStorage\n(0002,0003) UI [" << sopUid << "]\n"
      << "(0002,0010) UI =LittleEndianExplicit\n(0008,0016) UI =KeyObjectSelectionDocumentStorage\n"
      << "(0008,0018) UI [" << sopUid << "]\n(0008,0020) DA [20240315]\n(0008,0023) DA [20240315]\n"
      << "(0008,0030) TM [101010]\n(0008,0033) TM [101010]\n(0008,0050) SH []\n(0008,0060) CS [KO]\n"
      << "(0008,0090) PN []\n(0010,0010) PN [" << patient << "]\n(0010,0020) LO [" << patient << "]\n"
      << "(0010,0030) DA []\n(0010,0040) CS []\n(0020,000d) UI [" << studyUid << "]\n"
      << "(0020,000e) UI [" << seriesUid << "]\n(0020,0010) SH [1]\n(0020,0011) IS [9]\n(0020,0013) IS [1]\n"
      << "(0040,a040) CS [CONTAINER]\n(0040,a043) SQ\n(fffe,e000) na\n(0008,0100) SH [113000]\n"
      << "(0008,0102) SH [DCM]\n(0008,0104) LO [Of Interest]\n(fffe,e00d) na\n(fffe,e0dd) na\n"
      << "(0040,a050) CS [SEPARATE]\n(0040,a375) SQ\n(fffe,e0dd) na\n(0040,a730) SQ\n(fffe,e000) na\n"
      << "(0040,a010) CS [CONTAINS]\n(0040,a040) CS [IMAGE]\n(0008,1199) SQ\n(fffe,e000) na\n"
      << "(0008,1150) UI =CTImageStorage\n(0008,1155) UI [" << selectedSop << "]\n(fffe,e00d) na\n"
      << "(fffe,e0dd) na\n(fffe,e00d) na\n(fffe,e0dd) na\n";
  out.close();
  const bool ok = kxtest::RunProgram({"dump2dcm", dump, folder + "/" + rel}) == 0;
  std::filesystem::remove(dump);
  return ok;
}

// Writes the files under folder and makes its DICOMDIR of them and of the files already
// written at the paths in `written`; answers whether every tool ran.
inline bool MakeMedium(const std::string& folder, const std::vector<File>& files,
                       const std::vector<std::string>& written = {}) {
  const std::string samples = kxtest::PydicomTestFiles();
  std::vector<std::string> dirArgs{"dcmmkdir", "+r", "+id", folder, "+D", folder + "/DICOMDIR"};
  for (const File& f : files) {
    const std::string out = folder + "/" + f.rel;
    std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    if (kxtest::RunProgram({"dcmconv", "+te", samples + "/" + f.sample, out}) != 0) return false;
    std::vector<std::string> mod{"dcmodify", "-nb", "-i", "(0010,0010)=" + f.patient, "-i", "(0010,0020)=" + (f.patientId.empty() ? f.patient : f.patientId),
                                 "-i", "(0020,000d)=" + f.studyUid, "-i", "(0020,000e)=" + f.seriesUid,
                                 "-i", "(0008,0018)=" + f.sopUid, "-i", "(0008,0060)=" + f.modality,
                                 "-i", "(0020,0013)=" + f.instance, "-i", "(0008,1030)=" + f.studyDesc,
                                 "-i", "(0008,0020)=20240315", "-i", "(0008,0030)=101010", "-i", "(0020,0010)=1",
                                 "-i", "(0008,103e)=" + f.seriesDesc, out};
    if (kxtest::RunProgram(mod) != 0) return false;
    dirArgs.push_back(f.rel);
  }
  dirArgs.insert(dirArgs.end(), written.begin(), written.end());
  return kxtest::RunProgram(dirArgs) == 0;
}

}  // namespace cdtest
