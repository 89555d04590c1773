// Fuzz target of the viewer's link-file readers: the input is a study link file,
// optionally followed by a line "#SERIES#" and a series link file. The study is read into
// its series (no settings database: its lookups fail and their messages are answered),
// then the series link file is read into the first series' record and image list, and into
// a presentation-state and a CAD report series (their "[PR%d]" and "[%d]" records).
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerieCAD.h>
#include <viewer/CVARNSerieGSPS.h>
#include <viewer/LinkProfile.h>

#include "FuzzFiles.h"

#include <presentation/CadSR.h>
#include <win32/messagebox.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
// The series' link-file reader, reached as the workers reach it.
struct FuzzSerie : CVARNDefaultSerie {
  FuzzSerie() : CVARNDefaultSerie(0) {}
  using CVARNSerieBase::ReadSeriesLinkFile;
};
struct FuzzGsps : CVARNSerieGSPS {
  using CVARNSerieBase::ReadSeriesLinkFile;
};
struct FuzzCad : CVARNSerieCAD {
  using CVARNSerieBase::ReadSeriesLinkFile;
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kxfuzz::MakeFolder("viewer-link", "link.txt");
  KxSetMessageBoxHandler([](HWND, LPCSTR, LPCSTR, UINT) { return IDOK; });
  viewer::CViewerContext::Get().presentationStatesEnabled = true;
  viewer::CViewerContext::Get().cadEnabled = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string study = input, series;
  size_t split = input.find("\n#SERIES#\n");
  if (split != std::string::npos) {
    study = input.substr(0, split + 1);
    series = input.substr(split + 10);
  }
  std::string path = kxfuzz::WriteInput(reinterpret_cast<const uint8_t*>(study.data()), study.size());
  if (path.empty()) return 0;
  {
    CVARNExamen examen;
    examen.ReadStudy(path);
    examen.ReadSeries(path);
    std::vector<std::pair<int, int>> views = {{0, 0}};
    examen.UpdateFromLinkFile(path, views);
    for (int i = 0; i < examen.GetSerieListCount(); ++i)
      if (CVARNSerie* s = examen.GetSerie(i)) (void)s->GetImage(0);
    viewer::CLinkProfile profile(path);
    (void)profile.GetInt("STUDY0", "NbSe", -1);
  }
  if (split == std::string::npos) return 0;
  path = kxfuzz::WriteInput(reinterpret_cast<const uint8_t*>(series.data()), series.size());
  if (path.empty()) return 0;
  FuzzSerie serie;
  serie.SetImageCount(64);
  SDownloadSeriesInfos record;
  record.linkFilePath = path;
  record.server = "127.0.0.1:9";
  serie.Lock();
  serie.ReadSeriesLinkFile(record);
  serie.Unlock();
  for (int i = 0; i < serie.GetImageCount(); ++i) {
    CViewerImage* image = serie.GetImageAt(i);
    std::string name, url;
    long long expected = 0;
    for (int kind : {0, 1, 2, 5, 15}) (void)image->GetRemoteName(kind, name, expected);
    (void)image->GetImageFolder(url);
  }
  // The same file as the link file of a presentation-state and of a CAD report series: the
  // objects they keep name their files by valid UIDs only.
  FuzzGsps states;
  SDownloadSeriesInfos statesRecord = record;
  states.Lock();
  states.ReadSeriesLinkFile(statesRecord);
  states.Unlock();
  for (int i = 0; i < states.GetGspsCount(); ++i)
    if (!CCadSR::IsValidUID(states.GetGsps(i)->GetSOPInstanceUID().GetString())) __builtin_trap();
  FuzzCad reports;
  SDownloadSeriesInfos reportsRecord = record;
  reports.Lock();
  reports.ReadSeriesLinkFile(reportsRecord);
  reports.Unlock();
  for (int i = 0; i < reports.GetCadSRCount(); ++i)
    if (!CCadSR::IsValidUID(reports.GetCadSR(i)->GetUID())) __builtin_trap();
  return 0;
}
