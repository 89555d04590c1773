// Test media: DICOM files written by DCMTK's tools from the pydicom samples (new patient,
// study, series and instance identities) and the DICOMDIR dcmmkdir makes of them.
#pragma once

#include <testsupport/Process.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cdtest {

struct File {
  std::string sample;  // pydicom sample name
  std::string rel;     // path under the medium's folder ('/'-separated, 8-character parts)
  std::string patient, studyUid, seriesUid, sopUid, modality, instance, studyDesc;
  std::string seriesDesc = "";
};

// Writes the files under folder and makes its DICOMDIR; answers whether every tool ran.
inline bool MakeMedium(const std::string& folder, const std::vector<File>& files) {
  const std::string samples = kxtest::PydicomTestFiles();
  std::vector<std::string> dirArgs{"dcmmkdir", "+r", "+id", folder, "+D", folder + "/DICOMDIR"};
  for (const File& f : files) {
    const std::string out = folder + "/" + f.rel;
    std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    if (kxtest::RunProgram({"dcmconv", "+te", samples + "/" + f.sample, out}) != 0) return false;
    std::vector<std::string> mod{"dcmodify", "-nb", "-i", "(0010,0010)=" + f.patient, "-i", "(0010,0020)=" + f.patient,
                                 "-i", "(0020,000d)=" + f.studyUid, "-i", "(0020,000e)=" + f.seriesUid,
                                 "-i", "(0008,0018)=" + f.sopUid, "-i", "(0008,0060)=" + f.modality,
                                 "-i", "(0020,0013)=" + f.instance, "-i", "(0008,1030)=" + f.studyDesc,
                                 "-i", "(0008,0020)=20240315", "-i", "(0008,0030)=101010", "-i", "(0020,0010)=1",
                                 "-i", "(0008,103e)=" + f.seriesDesc, out};
    if (kxtest::RunProgram(mod) != 0) return false;
    dirArgs.push_back(f.rel);
  }
  return kxtest::RunProgram(dirArgs) == 0;
}

}  // namespace cdtest
