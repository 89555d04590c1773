// Fuzz target of the DICOMDIR tree: the input is written as a DICOMDIR file, opened, and
// every record of the tree is walked.
#include "FuzzFiles.h"

#include <imagebank/CDicomDir.h>

#include <dcmtk/oflog/oflog.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Runs once, before the first input. Malformed input is the normal case here, so the toolkit's log
// is limited to fatal messages.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  kxfuzz::MakeFolder("dicomdir", "DICOMDIR");
  return 0;
}

// An empty path or a file that does not open ends the run early. Otherwise patients, studies,
// series and images are visited by index, each count coming from its parent record; the texts read
// go into one buffer and are discarded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = kxfuzz::WriteInput(data, size);
  if (path.empty()) return 0;
  CDicomDir dir;
  if (!dir.o_bSetFichier(path.c_str())) return 0;
  char text[512];
  for (unsigned p = 0; p < dir.o_uiGetNbPatients(); ++p) {
    const CDicomDirPatient patient = dir.o_GetPatient(p);
    patient.o_bGetPatientsName(text, sizeof text);
    for (unsigned s = 0; s < patient.o_uiGetNbExamens(); ++s) {
      const CDicomDirExamen study = patient.o_GetExamen(s);
      study.o_bGetStudyInstanceUID(text, sizeof text);
      for (unsigned e = 0; e < study.o_uiGetNbSeries(); ++e) {
        const CDicomDirSerie series = study.o_GetSerie(e);
        for (unsigned i = 0; i < series.o_uiGetNbImages(); ++i) series.o_GetImage(i).o_bGetReferencedFileID(text, sizeof text);
      }
    }
  }
  // Collects the files in a separate pass, after the walk.
  std::vector<std::string> files;
  dir.o_GetFiles(files, true);
  return 0;
}
