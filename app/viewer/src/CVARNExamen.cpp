// Studies: reading the study link file, the series lists, updates and the history.
#include <viewer/CVARNExamen.h>

#include <viewer/LinkProfile.h>

#include <catalog/Dat_Data.h>
#include <imagebank/CVARNImage.h>
#include <corekit/CDateHeure.h>
#include <settings/LayoutPresets.h>
#include <settings/ServerSettings.h>
#include <studylink/LF_Tree.h>
#include <win32/diagnostics.h>

#include <libintl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#define _(text) gettext(text)

using namespace viewer;

IMPLEMENT_DYNAMIC(CVARNExamen, CObject)

namespace {
// Which history entries are shown as "current" (0) and "prior" (1).
int g_historyOrder[2] = {0, 1};
// Guards both slots of g_historyOrder. That pair is one for the whole process, not one per study,
// so a change made through one study shows in the others.
std::mutex g_historyMutex;

// Nearly every method branches on this test: modalities that pass it live in m_presentationSeries
// or m_reportSeries and take no series index, the rest live in m_series and are numbered from 0.
bool IsPresentationModality(int modality) { return modality == nsModality::PR || modality == nsModality::SR; }

int ModalityOf(const std::string& code) { return nsModality::GetModalityTypeEx(code.c_str()); }
}  // namespace

CVARNExamen::CVARNExamen() = default;

// The study owns its series through raw pointers in three lists, so both deletions are needed; a
// series taken out of a list must be deleted by whoever takes it.
CVARNExamen::~CVARNExamen() {
  DeleteSeries();
  DeletePresentationSeries();
}

// Section of this study in the link file: study number 2 reads its keys from "STUDY2".
std::string CVARNExamen::Section() const { return "STUDY" + std::to_string(m_studyNumber); }

void CVARNExamen::ReadServerInfos(const std::string& path) {
  // The block after the line "[GENERAL]" goes to the server-information reader, from the
  // copy of the file this opening has read.
  const std::shared_ptr<const CLinkProfile> profile = CLinkProfile::Read(path);
  const std::string& text = profile->Text();
  size_t offset = 0;
  while (offset < text.size()) {
    size_t end = text.find('\n', offset);
    // A last line without a newline ends the search, so a header there has no block to hand over.
    if (end == std::string::npos) break;
    std::string line = text.substr(offset, end - offset);
    offset = end + 1;
    // Lines longer than LF_Text::kLineLength are passed over without being compared.
    if (line.size() > LF_Text::kLineLength) continue;
    // Lines are cut at the newline alone, so a file with Windows line ends still carries the
    // carriage return here.
    if (line == "[GENERAL]" || line == "[GENERAL]\r") {
      // The offset already points past the header, at the first line of the block, because it was
      // moved on before the comparison.
      m_serverInfos.ReadLinkText(text, &offset);
      break;
    }
  }
}

// Fills the study's own fields and must run before ReadSeries, which starts from m_seriesCount and
// m_selectedSeries. The result is true whatever the file holds; absent numbers show as the default
// given with each key, mostly -1.
bool CVARNExamen::ReadStudy(const std::string& path) {
  const std::shared_ptr<const CLinkProfile> loaded = CLinkProfile::Read(path);
  const CLinkProfile& profile = *loaded;
  const std::string s = Section();
  ReadServerInfos(path);
  m_userId = profile.GetInt("GENERAL", "CU", -1);
  m_key = profile.GetString("GENERAL", "Clef");
  m_patientName = profile.GetString("GENERAL", "PN");
  m_studyInstanceUID = profile.GetString(s, "StudyInstanceUID");
  m_seriesCountRead = profile.GetInt(s, "NbSe", -1);
  // Two counts start out equal: m_seriesCountRead keeps what the file announced, while
  // m_seriesCount is replaced in ReadSeries by the number of image series indexes given out.
  m_seriesCount = m_seriesCountRead;
  m_linkType = profile.GetInt("SERIE", "CTI", -1);
  m_studyCode = profile.GetInt(s, "STUDY", -1);
  m_updateFlag = profile.GetInt(s, "UPDATE", -1) == 1;
  m_studyDate = profile.GetString(s, "DE");
  m_description = profile.GetString(s, "Desc");
  m_dictationURL = profile.GetString(s, "DICTATION");
  m_loadAllSeries = DbGetNeedToLoadAllSeries(profile.GetString("GENERAL", "SN"));
  // At this point the value is a series number k of the link file. ReadSeries turns it into the
  // index of a series in the study.
  m_selectedSeries = profile.GetInt(s, "N", 0);
  return true;
}

std::string CVARNExamen::ReadSeriesModality(const std::string& path, int k) const {
  return CLinkProfile::Read(path)->GetString(Section(), "Mod" + std::to_string(k));
}

// Fills the record from the keys that end in k. It fails only when the profile is not loaded; a
// key that is absent leaves its default, such as -1 for the series number.
bool CVARNExamen::ReadSeriesRecord(const std::string& path, int k, SDownloadSeriesInfos& record) const {
  const std::shared_ptr<const CLinkProfile> loaded = CLinkProfile::Read(path);
  const CLinkProfile& profile = *loaded;
  if (!profile.IsLoaded()) return false;
  const std::string s = Section(), n = std::to_string(k);
  record.imageType = profile.GetString(s, "ImageType" + n);
  record.description = profile.GetString(s, "Desc" + n);
  record.nativeDicom = profile.GetInt(s, "DICOM NATIF" + n, 0) == 1;
  record.dicom = profile.GetInt(s, "DICOM" + n, 0) == 1;
  record.wavelet = profile.GetInt(s, "WAVELET" + n, 0) == 1;
  record.jpeg = profile.GetInt(s, "JPEG" + n, 0) == 1;
  record.seriesNumber = profile.GetInt(s, "N" + n, -1);
  record.server = profile.GetString("GENERAL", "SN");
  std::string v2 = profile.GetString(s, "NbImV2_" + n);
  // The NbImV2_ count wins unless it is absent or zero. With NbImV2_3 = 0 and NbIm3 = 40 the
  // record gets 40; with NbImV2_3 = 25 it gets 25 whatever NbIm3 says.
  if (!v2.empty() && profile.GetInt(s, "NbImV2_" + n, 0) != 0) record.imageCount = profile.GetInt(s, "NbImV2_" + n, 0);
  else if (profile.HasKey(s, "NbIm" + n)) record.imageCount = profile.GetInt(s, "NbIm" + n, 0);
  else record.imageCount = 0;
  // The announced number is kept before the clamp, so the two fields differ when the server lists
  // more images than the clamp lets through.
  record.announcedCount = record.imageCount;
  record.imageCount = ClampListedImageCount(record.imageCount);
  return true;
}

// Gives the file indexes to walk, presentation states and reports ahead of the images. ReadSeries
// and UpdateFromLinkFile both take their order from here, so a first opening and an update number
// the series by the same rule.
std::vector<int> CVARNExamen::SeriesOrder(const std::string& path, int count) {
  // The count the server announces ("NbSe") bounds the indexes, it drives no loop: the
  // series walked are those the file holds a key of, at most kMaxStudySeries of them.
  const std::shared_ptr<const CLinkProfile> loaded = CLinkProfile::Read(path);
  const CLinkProfile& profile = *loaded;
  static const std::vector<std::string> kSeriesKeys = {"Mod",   "N",           "NbIm", "NbImV2_", "Desc", "ImageType",
                                                       "DICOM", "DICOM NATIF", "WAVELET", "JPEG"};
  // A missing count arrives as -1 and is raised to 0 before it serves as the bound.
  std::vector<int> held = profile.IndexesHeld(Section(), kSeriesKeys, std::max(0, count));
  std::string notice;
  if (held.size() > static_cast<size_t>(kMaxStudySeries)) {
    held.resize(kMaxStudySeries);
    notice = _("The server lists more series in this study than a study may hold: only the first ") +
             std::to_string(kMaxStudySeries) + _(" are shown");
  } else if (count > kMaxStudySeries) {
    notice = _("The server announces more series in this study than a study may hold (") + std::to_string(count) +
             _("): only the ") + std::to_string(held.size()) + _(" series its link file holds are shown");
  }
  if (!notice.empty()) {
    // The link file is read again at updates, so a notice equal to the last one is not logged a
    // second time. An empty notice resets this, and a later one is logged again.
    if (notice != m_listingNotice)
      KxDiagnosticAt(KxLevel::Warning, "study %s: %s\n", m_studyInstanceUID.c_str(), notice.c_str());
  }
  m_listingNotice = notice;
  std::vector<int> order;
  order.reserve(held.size());
  for (int k : held) {
    int modality = ModalityOf(profile.GetString(Section(), "Mod" + std::to_string(k)));
    // Each of these goes to the very front, so they end up in reverse file order while the images
    // keep theirs: CT, PR, CT, SR at indexes 0 to 3 come out as 3, 1, 0, 2.
    if (IsPresentationModality(modality)) order.insert(order.begin(), k);
    else order.push_back(k);
  }
  return order;
}

// Builds the series objects from the link file after ReadStudy. Series of a merged modality are
// gathered into one object with several records; the others get an object each, and indexes are
// given out in walking order.
bool CVARNExamen::ReadSeries(const std::string& path) {
  const std::shared_ptr<const CLinkProfile> loaded = CLinkProfile::Read(path);
  const CLinkProfile& profile = *loaded;
  int firstImage = profile.GetInt("SERIE", "Ind", -1);
  // "Ind" counts as a first image only from 1 upwards; zero, negative and missing values all
  // become 0.
  if (firstImage < 1) firstImage = 0;
  // Copied before the loop because m_selectedSeries is overwritten with a series index as soon as
  // the selected series is met, while k must still be compared with the file's number.
  const int selectedNumber = m_selectedSeries;
  int next = 0;
  for (int k : SeriesOrder(path, std::max(0, m_seriesCount))) {
    int modality = ModalityOf(ReadSeriesModality(path, k));
    bool mergeable = CVARNSerie::IsMergedModality(modality);
    auto record = std::make_unique<SDownloadSeriesInfos>();
    if (!ReadSeriesRecord(path, k, *record)) continue;
    if (IsPresentationModality(modality)) {
      // Presentation states and CAD reports: a series of their own, apart from the images.
      CVARNPresentationSerie* objects = CreatePresentationSerie(modality);
      if (!objects) continue;
      objects->SetSeriesNumber(record->seriesNumber);
      objects->SetImageCount(record->imageCount);
      objects->SetConnectionInfo(*record);
      objects->SetDescription(record->description);
      // The series takes the record over, and the pointer is empty after release(), so whatever is
      // read from the record must be read above this line.
      objects->AddSeriesRecord(record.release());
      AddPresentationSerie(objects);
      continue;
    }
    CVARNSerie* target = nullptr;
    bool merged = false;
    // A series of a merged modality joins the first one of that modality; when there is none yet,
    // it is created below and becomes the target for those that follow.
    if (mergeable && (target = FindMergedSerie(modality)) != nullptr) {
      merged = true;
    } else {
      target = CreateSerie(next, modality, record->seriesNumber, record->imageType);
      if (!IsPresentationModality(modality)) ++next;
    }
    if (!target) continue;
    // Taken before the count grows: it is both the offset of the new images inside a merged series
    // and the base of the new total.
    int before = target->GetImageCountExpected();
    if (k == selectedNumber && !IsPresentationModality(modality)) {
      record->selected = true;
      // In a merged series the first image is counted after those already there: with 40 images
      // before and "Ind" 5, the series opens at 45.
      target->SetFirstImage(firstImage + (merged ? before : 0));
      m_selectedSeries = target->GetSeriesIndex();
    }
    target->SetImageCount(merged ? before + record->imageCount : record->imageCount);
    target->SetConnectionInfo(*record);
    target->SetDescription(record->description);
    target->AddSeriesRecord(record.release());
    target->UpdateFastScrollStep();
    // A merged target is already in m_series; adding it again would list it twice and delete it
    // twice.
    if (!merged) AddSerie(target, modality);
  }
  m_seriesCount = next;
  return true;
}

CVARNSerie* CVARNExamen::CreateSerie(int index, int modality, int seriesNumber, const std::string& imageType) {
  // Presentation states and CAD reports are no image series (CreatePresentationSerie).
  if (IsPresentationModality(modality)) return nullptr;
  // The new series belongs to the caller until AddSerie puts it into m_series.
  CVARNSerie* series = CreateSerieByModality(modality);
  if (!series) return nullptr;
  if (!IsPresentationModality(modality)) {
    series->SetSeriesIndex(index);
    series->SetSeriesNumber(seriesNumber);
    series->SetImageType(imageType);
    bool bilinear = false;
    // The zoom setting is looked up by modality name and image type; without an entry the series
    // keeps its own default.
    if (DbGetUseBilinearZoom(nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(modality)), imageType,
                             bilinear))
      series->SetBilinearZoom(bilinear);
  }
  series->SetStudy(this);
  return series;
}

// Returns null when the viewer context has this kind of object switched off, and callers then skip
// the series. The flags are read at each call, so a change counts for series created afterwards.
CVARNPresentationSerie* CVARNExamen::CreatePresentationSerie(int modality) {
  const CViewerContext& context = CViewerContext::Get();
  if (modality == nsModality::PR && !context.presentationStatesEnabled.load()) return nullptr;
  if (modality == nsModality::SR && !context.cadEnabled.load()) return nullptr;
  CVARNPresentationSerie* series = CreatePresentationSerieByModality(modality);
  if (series) series->SetStudy(this);
  return series;
}

bool CVARNExamen::AddPresentationSerie(CVARNPresentationSerie* series) {
  if (!series) return false;
  if (series->GetModality() == nsModality::PR) m_presentationSeries.push_back(series);
  else m_reportSeries.push_back(series);
  return true;
}

// Puts the series at the place its index names, or at the end when the index is outside the list.
// With indexes 0, 1, 2 and a new series at 1, the old 1 and 2 become 2 and 3, and a selection of 2
// becomes 3. m_seriesCount is left to the caller.
bool CVARNExamen::AddSerie(CVARNSerie* series, int modality) {
  if (!series) return false;
  (void)modality;
  int i = series->GetSeriesIndex();
  if (i >= 0 && i < static_cast<int>(m_series.size())) {
    m_series.insert(m_series.begin() + i, series);
    if (i < m_selectedSeries) ++m_selectedSeries;
    for (size_t j = i + 1; j < m_series.size(); ++j) m_series[j]->SetSeriesIndex(m_series[j]->GetSeriesIndex() + 1);
  } else {
    m_series.push_back(series);
  }
  return true;
}

// Looks for the stored index, not the place in the list. As the bound is m_seriesCount, a series
// just added beyond it is found only once the caller has raised the count.
CVARNSerie* CVARNExamen::GetSerie(int index) const {
  // Valid indexes are 0 .. count - 1; a series numbered at the count is not one of the study's.
  if (index < 0 || index >= m_seriesCount) return nullptr;
  for (CVARNSerie* series : m_series)
    if (series->GetSeriesIndex() == index) return series;
  return nullptr;
}

CVARNPresentationSerie* CVARNExamen::FindPresentationSerie(int seriesNumber, int modality) const {
  if (!IsPresentationModality(modality)) return nullptr;
  for (CVARNPresentationSerie* series : modality == nsModality::PR ? m_presentationSeries : m_reportSeries) {
    // The number compared is that of the first record; a series that has no record yet cannot
    // match.
    SDownloadSeriesInfos* first = series->GetFirstRecord();
    if (first && first->seriesNumber == seriesNumber) return series;
  }
  return nullptr;
}

CVARNSerie* CVARNExamen::FindSerie(int seriesNumber, int modality) const {
  if (IsPresentationModality(modality)) return nullptr;
  for (CVARNSerie* series : m_series)
    if (series->GetSeriesNumber() == seriesNumber) return series;
  // A merged series carries the number of the series it was created from, so the numbers of those
  // that joined later are found only in its records. Without this pass an update would take them
  // for new ones.
  if (CVARNSerie::IsMergedModality(modality))
    for (CVARNSerie* series : m_series)
      if (series->GetSeriesRecord(seriesNumber)) return series;
  return nullptr;
}

CVARNSerie* CVARNExamen::FindMergedSerie(int modality) const {
  if (!CVARNSerie::IsMergedModality(modality)) return nullptr;
  for (CVARNSerie* series : m_series)
    if (series->GetModality() == modality) return series;
  return nullptr;
}

// Modality of the selected series, or OT when no series has the selected index. With skipKO a
// selected KO series gives way to the first series of another modality; if all are KO the answer
// stays KO.
int CVARNExamen::GetMainModality(bool skipKO) const {
  int modality = nsModality::OT;
  for (CVARNSerie* series : m_series)
    if (series->GetSeriesIndex() == m_selectedSeries) {
      modality = series->GetModality();
      break;
    }
  if (skipKO && modality == nsModality::KO) {
    for (CVARNSerie* series : m_series)
      if (series->GetModality() != nsModality::KO) return series->GetModality();
  }
  return modality;
}

CVARNSerie* CVARNExamen::GetHPSerie() const {
  CVARNSerie* first = GetSerie(0);
  return first && first->IsHPSerie() ? first : nullptr;
}

bool CVARNExamen::FillStudyData(Dat_StudyData* node) const {
  // No node is not an error: there is nothing to fill and the result is still true.
  if (!node) return true;
  node->SetStudyInstanceUID(m_studyInstanceUID.c_str());
  node->SetStudyDate(m_studyDate.c_str());
  node->SetStudyDescription(m_description.c_str());
  // Only a node of the link-file type can take the server information; other nodes get the three
  // study fields alone.
  if (auto* linkNode = dynamic_cast<LF_StudyData*>(node)) linkNode->SetServeurInfos(m_serverInfos);
  return true;
}

Dat_StudyData* CVARNExamen::CreateStudyData(Dat_Data* parent) const {
  auto* node = new LF_StudyData(parent);
  FillStudyData(node);
  return node;
}

void CVARNExamen::SetPatientSizeAndWeight(double size, double weight) {
  for (CVARNSerie* series : m_series) {
    for (int i = 0; i < series->GetImageCount(); ++i) {
      CViewerImage* image = series->GetImageAt(i);
      // Images not loaded at the time of the call are passed over, so the values have to be set
      // again for those that arrive later.
      if (image && image->IsLoaded() && image->GetImageObject())
        image->GetImageObject()->SetSizeAndWeight(static_cast<float>(size), static_cast<float>(weight));
    }
  }
}

void CVARNExamen::DeleteSeries() {
  for (CVARNSerie* series : m_series) delete series;
  // Emptying the list keeps a second call, such as the destructor's, from deleting the same series
  // again.
  m_series.clear();
}

void CVARNExamen::DeletePresentationSeries() {
  for (CVARNPresentationSerie* series : m_presentationSeries) delete series;
  for (CVARNPresentationSerie* series : m_reportSeries) delete series;
  m_presentationSeries.clear();
  m_reportSeries.clear();
}

void CVARNExamen::ReadUpdateFlag(const std::string& path) {
  m_updateFlag = CLinkProfile::Read(path)->GetInt(Section(), "UPDATE", -1) == 1;
}

// Compares the link file with the series held and applies what is new. Each change carries 1 for a
// series that grew or 0 for one that was added, with a text for display. Series that have gone
// from the file are not removed.
std::vector<CVARNExamen::ChangeRecord> CVARNExamen::UpdateFromLinkFile(const std::string& path,
                                                                       std::vector<std::pair<int, int>>& views) {
  std::vector<ChangeRecord> changes;
  const std::shared_ptr<const CLinkProfile> loaded = CLinkProfile::Read(path);
  const CLinkProfile& profile = *loaded;
  const std::string s = Section();
  int seriesRead = profile.GetInt(s, "NbSe", -1);
  // A file without the status "Valide" or without a series count changes nothing: the counts and
  // the update flag keep their values.
  if (profile.GetString("ERREUR", "Status") != "Valide" || seriesRead == -1) return changes;
  int count = 0;
  for (int k : SeriesOrder(path, seriesRead)) {
    const std::string n = std::to_string(k);
    int modality = ModalityOf(profile.GetString(s, "Mod" + n));
    int number = profile.GetInt(s, "N" + n, -1);
    bool image = !IsPresentationModality(modality);
    CVARNSerieBase* known = image ? static_cast<CVARNSerieBase*>(FindSerie(number, modality))
                                  : static_cast<CVARNSerieBase*>(FindPresentationSerie(number, modality));
    if (known) {
      int fresh = profile.HasKey(s, "NbImV2_" + n) ? profile.GetInt(s, "NbImV2_" + n, -1)
                                                   : profile.GetInt(s, "NbIm" + n, -1);
      // Cut before the comparison, so that a series whose record already holds kMaxListedImages is
      // not reported as grown at each reading.
      if (fresh > kMaxListedImages) fresh = kMaxListedImages;
      SDownloadSeriesInfos* record = known->GetSeriesRecord(number);
      int old = record ? record->imageCount : 0;
      // Only growth counts; a smaller number or a missing one, read as -1, is ignored. From 30 to
      // 42 images the text ends in "(+12)".
      if (record && fresh > old) {
        known->SetRecordImageCount(fresh, number);
        m_updateState = 3;
        changes.push_back({1, std::to_string(known->GetSeriesNumber()) + ": " + known->GetDescription() + " (+" +
                                  std::to_string(fresh - old) + ")"});
      }
      if (image) ++count;
      continue;
    }
    auto record = std::make_unique<SDownloadSeriesInfos>();
    if (!ReadSeriesRecord(path, k, *record)) continue;
    if (!image) {
      // A new presentation-state or CAD series: its objects are fetched at once.
      CVARNPresentationSerie* objects = CreatePresentationSerie(modality);
      if (!objects) continue;
      objects->SetSeriesNumber(number);
      objects->SetConnectionInfo(*record);
      objects->SetImageCount(record->imageCount);
      objects->SetDescription(record->description);
      // The text is built while the record is still at hand; after release() the pointer is empty.
      std::string text = std::to_string(number) + ": " + record->description;
      objects->AddSeriesRecord(record.release());
      objects->SetState(1);
      AddPresentationSerie(objects);
      objects->StartDownload(0, true, FORMAT_OWN);
      m_updateState = 3;
      changes.push_back({0, text});
      continue;
    }
    // The search gives null for modalities that are not merged, so those go on to the creation of
    // a series below.
    if (CVARNSerie* merged = FindMergedSerie(modality)) {
      merged->SetConnectionInfo(*record);
      int added = record->imageCount;
      merged->SetImageCount(merged->GetImageCountExpected() + added);
      merged->AddSeriesRecord(record.release());
      // When images of the merged series are already loaded, its download is restarted here to
      // take in the added ones; otherwise only the state is set and no download is started by this
      // method.
      if (merged->GetLoadedCount() > 0) {
        merged->SetState(2);
        merged->RestartDownload(0, true, FORMAT_OWN);
      } else {
        merged->SetState(3);
      }
      merged->SetThumbnailsShown(true);
      m_updateState = 3;
      changes.push_back({0, std::to_string(merged->GetSeriesNumber()) + ": " + merged->GetDescription() +
                                _(" - STUDY MODE -")});
      continue;
    }
    // The running count serves as the index of the new series. If the file holds A, new, B and the
    // study has A at 0 and B at 1, the new one gets 1 and AddSerie moves B to 2.
    CVARNSerie* created = CreateSerie(count, modality, number, record->imageType);
    if (!created) continue;
    created->SetConnectionInfo(*record);
    created->SetImageCount(record->imageCount);
    created->SetDescription(record->description);
    std::string text = std::to_string(number) + ": " + record->description;
    created->AddSeriesRecord(record.release());
    created->SetState(1);
    created->UpdateFastScrollStep();
    if (!image) {
      created->StartDownload(0, true, FORMAT_OWN);
    } else {
      ++count;
      for (auto& view : views)
        if (view.first == m_studyNumber && view.second >= k) ++view.second;
    }
    AddSerie(created, modality);
    m_updateState = 3;
    changes.push_back({0, text});
  }
  // The counts are stored after the walk, so GetSerie works with the old bound while series are
  // still being inserted.
  m_seriesCountRead = seriesRead;
  m_seriesCount = count;
  ReadUpdateFlag(path);
  return changes;
}

bool CVARNExamen::OpenDicomFile(const std::string& path) {
  CVARNSerie* series = CreateSerieByModality(nsModality::OT);
  if (!series) return false;
  series->SetStudy(this);
  if (!series->AddImagesFromFile(path)) {
    // The series is not in m_series yet, so nothing else would delete it.
    delete series;
    return false;
  }
  // Index 0 places the opened file ahead of series already present, and AddSerie moves those up by
  // one.
  series->SetSeriesIndex(0);
  AddSerie(series, nsModality::OT);
  // AddSerie does not raise the count, and without this GetSerie would not reach the last series
  // of the list.
  m_seriesCount = std::max(m_seriesCount, GetSerieListCount());
  return true;
}

// Keeps the keys sorted and free of duplicates; GetHistoryEntry relies on that order.
void CVARNExamen::AddHistoryEntry(const std::string& key) {
  auto at = std::lower_bound(m_history.begin(), m_history.end(), key);
  if (at != m_history.end() && *at == key) return;
  m_history.insert(at, key);
}

// Positions count from the largest key down: of the keys A, B, C, position 0 gives C and 2 gives
// A. Unless raw is asked for, positions 0 and 1 first go through the order shared by all studies.
bool CVARNExamen::GetHistoryEntry(int position, std::string& text, bool raw) const {
  text.clear();
  if (m_history.empty()) return false;
  if (!raw && (position == 0 || position == 1)) position = GetHistoryOrder(position);
  // Checked after the mapping, because the shared order may have been set from a study with a
  // longer history than this one.
  if (position < 0 || position >= static_cast<int>(m_history.size())) return false;
  text = m_history[m_history.size() - 1 - position];
  return true;
}

// The position is checked against this study's history; an invalid slot or position leaves the
// order as it was. The method can be const because it changes the shared pair, not the study.
void CVARNExamen::SetHistoryOrder(int slot, int position) const {
  if ((slot != 0 && slot != 1) || position < 0 || position >= static_cast<int>(m_history.size())) return;
  std::lock_guard<std::mutex> lock(g_historyMutex);
  g_historyOrder[slot] = position;
}

int CVARNExamen::GetHistoryOrder(int slot) {
  if (slot != 0 && slot != 1) return -1;
  std::lock_guard<std::mutex> lock(g_historyMutex);
  return g_historyOrder[slot];
}

void CVARNExamen::ResetHistoryOrder() {
  std::lock_guard<std::mutex> lock(g_historyMutex);
  g_historyOrder[0] = 0;
  g_historyOrder[1] = 1;
}

// Sortable text of the date: 5 March 2024, 14:07:09 gives "20240305140709". The zero padding makes
// the order of the texts the order in time. An invalid date gives -1 in each of the six fields.
std::string CVARNExamen::GetStudyDateText() const {
  // Year, month, day, hour, minute and second: two studies of one day are told apart
  // and ordered by their time.
  VARN_Utils::CFrenchDateHeure date(m_studyDate.c_str());
  bool valid = date.o_bIsValid();
  char text[64];
  std::snprintf(text, sizeof text, "%d%02d%02d%02d%02d%02d", valid ? date.GetYear() : -1,
                valid ? date.GetMonth() : -1, valid ? date.GetDay() : -1, valid ? date.GetHour() : -1,
                valid ? date.GetMinute() : -1, valid ? date.GetSecond() : -1);
  return text;
}

void CVARNExamen::StartPresentationDownloads() {
  // One series that is not fully loaded makes the download start for the whole list, loaded ones
  // included. Each list is judged by itself, and an empty one starts nothing.
  auto startAll = [](const std::vector<CVARNPresentationSerie*>& list) {
    bool complete = true;
    for (CVARNPresentationSerie* series : list) complete = complete && series->IsFullyLoaded();
    if (!complete)
      for (CVARNPresentationSerie* series : list) series->StartDownload(0, true, FORMAT_OWN);
  };
  startAll(m_presentationSeries);
  startAll(m_reportSeries);
}

// The point is created at the first call, so m_referencePoint may be null before it.
void CVARNExamen::SetReferencePoint(const TI_3Vec& point) {
  // The traces hold the point itself: it is changed in place, never replaced.
  if (!m_referencePoint) m_referencePoint = std::make_unique<TI_IDVec>();
  *m_referencePoint = point;
}
