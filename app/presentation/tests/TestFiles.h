// Inputs of the presentation tests: DICOM images made from pydicom's real samples with
// DCMTK's dcmodify, and rule or protocol files written into the test's own folder.
#pragma once

#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace prestest {

inline std::string SourceFile(const std::string& relative) {
  return std::string(KX_SOURCE_DIR) + "/app/presentation/" + relative;
}

inline std::string Pydicom(const std::string& name) { return kxtest::PydicomTestFiles() + "/" + name; }

// Copies a pydicom sample into the folder and changes it with dcmodify: each entry of
// edits is one "tag path=value" insertion ("(0020,0062)=R", "(0054,0220)[0].(0008,0100)=R-10242");
// an entry beginning with "-" is passed as an option ("-e", "(0008,0060)" erases).
inline std::string MakeImage(const kxtest::TempDir& dir, const std::string& name, const std::vector<std::string>& edits,
                             const std::string& sample = "CT_small.dcm") {
  const std::string path = dir.File(name);
  std::ifstream in(Pydicom(sample), std::ios::binary);
  std::ofstream out(path, std::ios::binary);
  out << in.rdbuf();
  out.close();
  if (edits.empty()) return path;
  std::vector<std::string> args{"dcmodify", "-nb", "-q"};
  for (size_t i = 0; i < edits.size(); ++i) {
    if (!edits[i].empty() && edits[i][0] == '-') {
      args.push_back(edits[i]);
      args.push_back(edits[++i]);
    } else {
      args.push_back("-i");
      args.push_back(edits[i]);
    }
  }
  args.push_back(path);
  std::string output;
  const int status = kxtest::RunProgram(args, &output, true);
  EXPECT_EQ(status, 0) << output;
  return path;
}

inline std::unique_ptr<DcmFileFormat> LoadDicom(const std::string& path) {
  auto file = std::make_unique<DcmFileFormat>();
  EXPECT_TRUE(file->loadFile(path.c_str()).good()) << path;
  return file;
}

}  // namespace prestest
