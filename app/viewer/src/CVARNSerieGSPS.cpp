// The presentation-state series: link records, the load pass, the per-image queries, the
// context-menu entries and the presentation of a state on an image.
#include <viewer/CVARNSerieGSPS.h>

#include <viewer/CGspsPresentation.h>
#include <viewer/CViewerImage.h>

#include <presentation/CadSR.h>
#include <presentation/Vwr_Gsps.h>

#include <imagebank/CVARNImage.h>
#include <win32/diagnostics.h>
#include <win32/messagebox.h>
#include <win32/posixcalls.h>

#include <libintl.h>

#include <cstdio>

#define _(text) gettext(text)

IMPLEMENT_DYNAMIC(CVARNSerieGSPS, CVARNPresentationSerie)

namespace {

// An image that belongs to no series gives an empty string, so the lookups below need no null test
// of their own.
std::string SeriesUidOf(CViewerImage& image) {
  return image.GetSerie() ? image.GetSerie()->GetSeriesInstanceUID() : std::string();
}

// The image's SOP Instance UID: from its link entry, else from its loaded object.
std::string ImageUidOf(CViewerImage& image) {
  if (!image.GetSOPInstanceUID().empty()) return image.GetSOPInstanceUID();
  const CVARNImage* object = image.GetImageObject();
  return object && object->GetSOPInstanceUID() ? object->GetSOPInstanceUID() : std::string();
}

}  // namespace

CVARNSerieGSPS::CVARNSerieGSPS() : PresentationObjectSerie(nsModality::PR) {}

CVARNSerieGSPS::~CVARNSerieGSPS() {
  // The workers use the array: they end first.
  StopDownloadThreads();
  Lock();
  m_gspsArray.clear();
  Unlock();
}

int CVARNSerieGSPS::GetLoadedCount() {
  return CountLoadedObjects(m_gspsArray, [](CGsps& gsps) { return gsps.IsLoad() != 0; });
}

int CVARNSerieGSPS::GetGspsCount() { return CountObjects(m_gspsArray); }

// Returns true both for a record it has read and for a line that starts no such record. False is
// kept for a stream or a record that could not be read, after which *position is not to be relied
// on.
bool CVARNSerieGSPS::ReadLinkRecord(const char* line, FILE* file, int& count, fpos_t* position) {
  if (line == nullptr || !IsRecordHeader(line, "[PR", count)) return true;
  auto gsps = boost::shared_ptr<Vwr_Gsps>(new Vwr_Gsps());
  // The end of the record comes back from ReadLinkFile as a plain offset. An fpos_t is opaque and
  // cannot be made from a number, so the code seeks to that offset and lets fgetpos fill
  // *position.
  const int64_t start = KxTellFile(file);
  int64_t end = start;
  if (start < 0 || !gsps->ReadLinkFile(file, count, end)) return false;
  // The caller goes on from *position: just after the record's last key line.
  if (!KxSeekFile(file, end) || fgetpos(file, position) != 0) return false;
  // The number is used up before the UID is checked, because the next header carries the next
  // number even when this record is dropped. A record read with count 3 leaves count at 4, hence
  // the count - 1 in the message.
  ++count;
  const std::string uid = gsps->GetSOPInstanceUID().GetString();
  // The state's file name is made from its UID: only digits and dots are taken.
  if (!CCadSR::IsValidUID(uid)) {
    KxDiagnosticAt(KxLevel::Warning, "CVARNSerieGSPS::ReadLinkRecord: presentation state %d dropped: its UID is not a valid UID\n",
                 count - 1);
    return true;
  }
  // The result is ignored on purpose: a state that is not added does not make the reading fail.
  AddGsps(gsps);
  return true;
}

// Two states are the same when their UIDs match without regard to case. The second callback sets
// the mark 1 that HasActiveGsps and GetMenuEntryText look for.
bool CVARNSerieGSPS::AddGsps(const boost::shared_ptr<CGsps>& gsps) {
  return AddUniqueObject(
      m_gspsArray, gsps,
      [](CGsps& held, CGsps& added) { return held.GetSOPInstanceUID().CompareNoCase(added.GetSOPInstanceUID()) == 0; },
      [](CGsps& added) {
        if (auto* state = dynamic_cast<Vwr_Gsps*>(&added)) state->SetNew(1);
      });
}

boost::shared_ptr<CGsps> CVARNSerieGSPS::GetGsps(int index) { return ObjectAt(m_gspsArray, index); }

bool CVARNSerieGSPS::LoadSerie(int, int, bool, int) {
  return LoadObjects([this](int i) { return GetGsps(i); },
                     [](CGsps& gsps) { return std::string(gsps.GetSOPInstanceUID().GetString()); }, "_PR.dic",
                     "ERROR (CVARNSerieGSPS::LoadSerie) unable to load gsps");
}

// The lock covers the search only. The results are shared pointers, so the states found stay alive
// after Unlock even if the array is emptied.
bool CVARNSerieGSPS::GetCorrespondingGsps(std::vector<boost::shared_ptr<const CGsps>>& found,
                                          const std::string& seriesUid, const std::string& sopInstanceUid) {
  Lock();
  const bool any = m_gspsArray.FillCorrespondingGspsArray(found, CString(seriesUid.c_str()),
                                                          CString(sopInstanceUid.c_str()));
  Unlock();
  return any;
}

std::vector<boost::shared_ptr<const CGsps>> CVARNSerieGSPS::ObjectsOf(CViewerImage& image) {
  std::vector<boost::shared_ptr<const CGsps>> found;
  GetCorrespondingGsps(found, SeriesUidOf(image), ImageUidOf(image));
  return found;
}

bool CVARNSerieGSPS::HasObjectFor(const std::string& sopInstanceUid) {
  std::vector<boost::shared_ptr<const CGsps>> found;
  return GetCorrespondingGsps(found, std::string(), sopInstanceUid);
}

// States are compared by address, not by UID: another object with the same UID does not count as
// shown.
bool CVARNSerieGSPS::IsPresentedBy(const CImagePresentation* presentation, const CGsps* gsps) {
  if (!IsGspsPresentation(presentation)) return false;
  const auto* shown = dynamic_cast<const CGspsPresentation*>(presentation);
  return shown != nullptr && shown->GetGsps().get() == gsps;
}

bool CVARNSerieGSPS::HasActiveGsps(CViewerImage& image) {
  for (const auto& state : ObjectsOf(image))
    if (const auto* viewerState = dynamic_cast<const Vwr_Gsps*>(state.get()); viewerState && viewerState->GetNew() == 1)
      return true;
  return false;
}

// The index counts within the list ObjectsOf gives for this image, not within m_gspsArray. With
// five states held and two of them for this image, only 0 and 1 are accepted.
bool CVARNSerieGSPS::CanPresent(int index, CViewerImage& image) {
  const std::vector<boost::shared_ptr<const CGsps>> states = ObjectsOf(image);
  if (index < 0 || index >= static_cast<int>(states.size())) return false;
  auto* state = const_cast<CGsps*>(states[static_cast<size_t>(index)].get());
  const std::string uid = ImageUidOf(image);
  if (!state->Match(CString(SeriesUidOf(image).c_str()), CString(uid.c_str()))) return false;
  Lock();
  // Frames count from 0 in the viewer and from 1 in the state, so frame 0 is passed as 1. The
  // square test stays under the same lock, so that no other thread taking it can set another image
  // in between.
  state->SetCurrentImage(uid.c_str(), static_cast<unsigned long>(image.GetCurrentFrame()) + 1);
  const bool square = state->ArePixelsSquare();
  Unlock();
  // The message box waits for the user, so it opens only once the lock is released.
  if (!square) {
    MessageBoxA(nullptr, _("Unable to present this image because the pixels are not square (in the gsps file)"),
                nullptr, MB_OK);
    return false;
  }
  return true;
}

CImagePresentation* CVARNSerieGSPS::NewPresentation(const boost::shared_ptr<const CGsps>& gsps,
                                                    const boost::shared_ptr<CImagePresentation>& byDefault,
                                                    CViewerImage& image) {
  // The cast shares ownership with the caller's pointer and keeps the same object, so the address
  // that IsPresentedBy compares is unchanged.
  return new CGspsPresentation(boost::const_pointer_cast<CGsps>(gsps), byDefault, image.GetImageObject());
}

// Index 2 with the label "Chest" gives "2: Chest", followed by a tab and the translated *NEW* when
// the mark is 1. A null label leaves "2: ", and a text over 1023 characters is cut by snprintf.
std::string CVARNSerieGSPS::GetMenuEntryText(int index, const CGsps& gsps) {
  const char* label = const_cast<CGsps&>(gsps).getPresentationLabel();
  const auto* viewerState = dynamic_cast<const Vwr_Gsps*>(&gsps);
  char text[1024];
  if (viewerState != nullptr && viewerState->GetNew() == 1)
    std::snprintf(text, sizeof text, "%d: %s \t*%s*", index, label ? label : "", _("NEW"));
  else
    std::snprintf(text, sizeof text, "%d: %s", index, label ? label : "");
  return text;
}
