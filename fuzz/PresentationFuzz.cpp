// Fuzz target of the viewer's presentation readers: the input is read as a CAD structured
// report (and the report's coverage and texts asked), as a report's link-file record, as
// a property-rule file (then evaluated on a small dataset) and as a hanging-protocol file.
#include "FuzzFiles.h"

#include <presentation/CadSR.h>
#include <presentation/DicomProperties.h>
#include <presentation/HPConfig.h>

#include <domkit/CGXML.h>
#include <imagebank/CDICOMImage.h>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/oflog/oflog.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  XML::CGXML::initXmlAPI();
  kxfuzz::MakeFolder("presentation", "input_SR.dic");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = kxfuzz::WriteInput(data, size);
  if (path.empty()) return 0;

  CCadSR report;
  if (report.Load(path.c_str())) {
    report.GetSummaryOfDetections();
    report.GetSummaryOfAnalyses();
    const CCadSR::CMammographyCadReport& content = report.GetReport();
    if (content.m_imageLibrary && content.m_findingsSummary)
      for (const auto& impression : content.m_findingsSummary->m_impressions)
        for (const auto& finding : impression->m_findings)
          for (const auto& graphic : finding->m_graphicData)
            if (graphic->m_reference) content.m_imageLibrary->GetReferencedSOP(*graphic->m_reference);
  }
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    fpos_t position;
    if (std::fgetpos(file, &position) == 0) report.ReadLinkRecord(file, &position);
    std::fclose(file);
  }

  CDicomProperties rules;
  rules.Load(path);
  DcmDataset dataset;
  dataset.putAndInsertString(DCM_ImageLaterality, "R");
  dataset.putAndInsertString(DCM_SeriesDescription, "Face D");
  rules.Evaluate(&dataset);

  HP::CHPConfig config;
  config.Load(path);
  for (unsigned int i = 0; i < config.GetNbHP(); ++i) {
    HP::CHP protocol = config.SelectHP(i);
    for (unsigned int s = 0; s < protocol.GetNbSequences(); ++s) protocol.SelectSequence(s).GetTranslatedName();
  }
  return 0;
}
