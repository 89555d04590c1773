// The CAD report series: sensitivities, link records, the load pass, the per-image
// queries, the context-menu entries and the presentation of a report on an image.
#include <viewer/CVARNSerieCAD.h>

#include <viewer/CCadPresentation.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CViewerImage.h>

#include <presentation/CadMarks.h>
#include <presentation/CadSR.h>

#include <imagebank/CVARNImage.h>
#include <settings/DbAccess.h>
#include <win32/diagnostics.h>

#include <libintl.h>

#include <cstdint>
#include <cstdio>

// Holds CAD reports and matches them to the images they refer to. ReadLinkRecord fills m_reports
// from link records, LoadSerie loads their content, and the per-image queries go through
// ObjectsOf, so an index given to CanPresent or Created counts within one image's reports and not
// within m_reports. The two sensitivities are held by CCadSensitivity, outside the series, and are
// mirrored in the derniere_config table. The report list is locked where this code walks it
// directly, as workers may be filling it.
#define _(text) gettext(text)

IMPLEMENT_DYNAMIC(CVARNSerieCAD, CVARNPresentationSerie)

CVARNSerieCAD::CVARNSerieCAD() : PresentationObjectSerie(nsModality::SR) {
  try {
    // With no row, too few columns or a database error, the present sensitivities stay and the
    // series is still constructed.
    if (auto row = settings::FirstRow("SELECT masses_sensitivity, micros_sensitivity FROM derniere_config")) {
      if (row->size() >= 2) {
        CCadSensitivity::SetMassesSensitivity(settings::LeadingInt((*row)[0]));
        CCadSensitivity::SetMicrosSensitivity(settings::LeadingInt((*row)[1]));
      }
    }
  } catch (const nVARNBaseEmbedded::CQueryException& e) {
    settings::ReportDbError(e);
  }
}

CVARNSerieCAD::~CVARNSerieCAD() {
  // The workers load into m_reports, so they end before it is cleared, and while their virtual
  // calls still reach this class.
  StopDownloadThreads();
  Lock();
  m_reports.clear();
  Unlock();
}

int CVARNSerieCAD::GetMassesSensitivity() { return CCadSensitivity::GetMassesSensitivity(); }
int CVARNSerieCAD::GetMicrosSensitivity() { return CCadSensitivity::GetMicrosSensitivity(); }

void CVARNSerieCAD::SetSensitivity(const char* column, int value, bool masses) {
  // The cast turns a negative value into a huge unsigned one, so a single test covers both ends: 0
  // to 99 stay as they are, while 100, 250 and -1 all become 100.
  if (static_cast<uint32_t>(value) > 99u) value = 100;
  const int stored = masses ? CCadSensitivity::GetMassesSensitivity() : CCadSensitivity::GetMicrosSensitivity();
  if (value == stored) return;
  try {
    // A placeholder can stand for a value but not for a column name, so the name is joined into
    // the text. It must stay a literal, as in the two callers below.
    settings::Execute((std::string("UPDATE derniere_config SET ") + column + " = ?").c_str(), {value});
  } catch (const nVARNBaseEmbedded::CQueryException& e) {
    // A failed update is only reported: the new value still takes effect in memory below.
    settings::ReportDbError(e);
  }
  if (masses)
    CCadSensitivity::SetMassesSensitivity(value);
  else
    CCadSensitivity::SetMicrosSensitivity(value);
}

void CVARNSerieCAD::SetMassesSensitivity(int value) { SetSensitivity("masses_sensitivity", value, true); }
void CVARNSerieCAD::SetMicrosSensitivity(int value) { SetSensitivity("micros_sensitivity", value, false); }

// True as soon as one report is held, whether or not its content is loaded; GetLoadedCount tells
// that.
bool CVARNSerieCAD::IsFullyLoaded() { return GetCadSRCount() > 0; }

int CVARNSerieCAD::GetLoadedCount() {
  return CountLoadedObjects(m_reports, [](CCadSR& report) { return report.IsLoaded(); });
}

int CVARNSerieCAD::GetCadSRCount() { return CountObjects(m_reports); }

bool CVARNSerieCAD::ReadLinkRecord(const char* line, FILE* file, int& count, fpos_t* position) {
  // A line that is not the header expected for this count is passed over with true; false is kept
  // for a record that could not be read.
  if (line == nullptr || !IsRecordHeader(line, "[", count)) return true;
  auto report = std::make_shared<CCadSR>();
  if (fgetpos(file, position) != 0 || !report->ReadLinkRecord(file, position)) return false;
  // Counted before the UID is looked at, so a record left out still moves on the number used for
  // the next header test.
  ++count;
  // A record whose UID was refused names no file: it is left out.
  if (report->GetUID().empty()) return true;
  AddCadSR(report);
  return true;
}

bool CVARNSerieCAD::AddCadSR(const std::shared_ptr<CCadSR>& report) {
  // Two reports with the same UID are the same report. The mark 1 is the one HasActiveCadSR looks
  // for.
  return AddUniqueObject(
      m_reports, report, [](CCadSR& held, CCadSR& added) { return held.GetUID() == added.GetUID(); },
      [](CCadSR& added) { added.SetNewMark(1); });
}

std::shared_ptr<CCadSR> CVARNSerieCAD::GetCadSR(int index) { return ObjectAt(m_reports, index); }

bool CVARNSerieCAD::LoadSerie(int, int, bool, int) {
  return LoadObjects([this](int i) { return GetCadSR(i); }, [](CCadSR& report) { return report.GetUID(); }, "_SR.dic",
                     "ERROR (CVARNSerieCAD::LoadSerie) unable to load CAD");
}

// The unnamed UID parameter plays no part: the match is made on the image object, so an image
// without one has no reports yet.
bool CVARNSerieCAD::GetCorrespondingCadSR(std::vector<std::shared_ptr<CCadSR>>& found, const std::string&,
                                          CViewerImage& image) {
  const CVARNImage* object = image.GetImageObject();
  if (object == nullptr) return false;
  Lock();
  const bool any = m_reports.FindForImage(found, *object);
  Unlock();
  return any;
}

std::vector<std::shared_ptr<CCadSR>> CVARNSerieCAD::ObjectsOf(CViewerImage& image) {
  std::vector<std::shared_ptr<CCadSR>> found;
  GetCorrespondingCadSR(found, image.GetSerie() ? image.GetSerie()->GetSeriesInstanceUID() : std::string(), image);
  return found;
}

// Works from the UID alone, so it needs no image object, unlike GetCorrespondingCadSR. Letter case
// is ignored, and the walk ends at the first empty entry.
bool CVARNSerieCAD::HasObjectFor(const std::string& sopInstanceUid) {
  CString wanted(sopInstanceUid.c_str());
  Lock();
  bool any = false;
  for (const auto& report : m_reports) {
    if (!report) break;
    for (const std::string& uid : report->GetReferencedSOPInstanceUIDs())
      if (wanted.CompareNoCase(CString(uid.c_str())) == 0) any = true;
  }
  Unlock();
  return any;
}

bool CVARNSerieCAD::IsPresentedBy(const CImagePresentation* presentation, const CCadSR* report) {
  if (!IsCadPresentation(presentation)) return false;
  const auto* shown = dynamic_cast<const CCadPresentation*>(presentation);
  // Compares the objects' addresses, not their UIDs: another CCadSR with the same UID does not
  // count as shown.
  return shown != nullptr && shown->GetCadSR().get() == report;
}

bool CVARNSerieCAD::CanPresent(int index, CViewerImage& image) {
  // The list is gathered afresh for this image, so the same index can mean different reports on
  // two images.
  const auto reports = ObjectsOf(image);
  if (index < 0 || index >= static_cast<int>(reports.size())) return false;
  const CVARNImage* object = image.GetImageObject();
  return object != nullptr && reports[static_cast<size_t>(index)]->ReferencesImage(*object);
}

bool CVARNSerieCAD::HasActiveCadSR(CViewerImage& image) {
  for (const auto& report : ObjectsOf(image))
    if (report->GetNewMark() == 1) return true;
  return false;
}

CImagePresentation* CVARNSerieCAD::NewPresentation(const std::shared_ptr<CCadSR>& report,
                                                   const boost::shared_ptr<CImagePresentation>& byDefault,
                                                   CViewerImage& image) {
  return new CCadPresentation(report, byDefault, image.GetImageObject());
}

void CVARNSerieCAD::Created(CImagePresentation& created, CViewerImage& image, int index) {
  CVARNExamen* study = GetStudy();
  if (study == nullptr) return;
  const int count = study->GetCadObjectCount(image);
  int position = -1, before = 0;
  for (CVARNPresentationSerie* series : study->GetStructuredReportSeries()) {
    if (series == nullptr) break;
    if (series == this) {
      // The reports of the series before this one come first: if those give 2 and 1 presentations
      // for the image, index 0 here is position 3. The position stays -1 when this series is not
      // in the study's list.
      position = before + index;
      break;
    }
    before += series->GetPresentationCount(image);
  }
  // The cast relies on NewPresentation, which makes nothing but CCadPresentation objects.
  static_cast<CCadPresentation&>(created).ShowCadCount(position, count);
}

std::string CVARNSerieCAD::GetLabel(const CCadSR& report) {
  return report.GetSeriesDescription().empty() ? report.GetUID() : report.GetStudyDescription();
}

std::string CVARNSerieCAD::GetMenuEntryText(int index, const CCadSR& report) const {
  // snprintf cuts a longer label to fit and still ends the text with a zero.
  char text[1024];
  const std::string label = GetLabel(report);
  if (GetState() == 1)
    std::snprintf(text, sizeof text, "%d: %s\t*%s*", index, label.c_str(), _("NEW"));
  else
    std::snprintf(text, sizeof text, "%d: %s", index, label.c_str());
  return text;
}
