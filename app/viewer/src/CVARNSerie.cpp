// Series: the image list, the records' image counts, the modality behaviour, the display
// state shared by the series' images and the ordinary series. The download workers are in
// CVARNSerieDownload.cpp, the link files' records in CVARNSerieLinks.cpp.
#include <viewer/CVARNSerie.h>

#include <viewer/CVARNExamen.h>
#include <viewer/CVARNPresentationSerie.h>

#include <catalog/Dat_Data.h>
#include <imagebank/CGSlicePlan.h>
#include <imagebank/CVARNImage.h>
#include <raycaster/Vol_Dat_GrpData.h>
#include <settings/LayoutPresets.h>
#include <settings/ViewerUtils.h>
#include <wsbridge/Ext_ImageData.h>

#include <libintl.h>

#include <algorithm>
#include <mutex>
#include <vector>
#include <cmath>

// Keeps a series' images in one locked list and derives from it what can be shown, synchronised or
// opened as a volume. Images enter through InsertImage, the download workers reach them by list
// index, and GetImage turns a display index into a list index when the order is inverted. The
// modality given to SetModality decides thumbnails, synchronisation and whether a volume is
// possible. Once the expected images are loaded, CanOpenInWorkspace and GetSeriesData build a node
// from them and keep the outcome. Workers must be stopped before images are deleted, because they
// go on using a pointer after the list is unlocked.
#define _(text) gettext(text)

using namespace viewer;

// ---- series base ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CVARNSerieBase, CObject)
IMPLEMENT_DYNAMIC(CVARNSerie, CVARNSerieBase)
IMPLEMENT_DYNAMIC(CVARNDefaultSerie, CVARNSerie)

CVARNSerieBase::CVARNSerieBase() = default;

CVARNSerieBase::~CVARNSerieBase() {
  // RunWorker reads the records under this lock, so they are cleared under it too.
  Lock();
  m_records.clear();
  Unlock();
}

// Compares with the count expected for the series, not with the list's length: with 20 expected
// and 12 listed, 12 loaded images still give false. Error images count as loaded, so one failed
// image does not hold the series back.
bool CVARNSerieBase::IsFullyLoaded() { return GetLoadedCount() == m_imageCount.load(); }

bool CVARNSerieBase::SetStudy(CVARNExamen* study) {
  m_study = study;
  // A check made under the former study no longer counts. Until the link information is verified
  // again, IsWorkerShareLoaded goes by the expected count for a server series.
  m_linkVerified.store(false);
  return true;
}

// The text getters return copies made under m_textMutex: a worker may replace a string, as
// LoadErrorImage does with the download error, while another thread reads it.
std::string CVARNSerieBase::GetDescription() const {
  std::lock_guard<std::mutex> lock(m_textMutex);
  return m_description;
}

void CVARNSerieBase::SetDescription(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_textMutex);
  m_description = text;
}

std::string CVARNSerieBase::GetSeriesInstanceUID() const {
  std::lock_guard<std::mutex> lock(m_textMutex);
  return m_seriesInstanceUID;
}

std::string CVARNSerieBase::GetDownloadError() const {
  std::lock_guard<std::mutex> lock(m_textMutex);
  return m_downloadError;
}

std::string CVARNSerieBase::GetListingNotice() const {
  std::lock_guard<std::mutex> lock(m_textMutex);
  return m_listingNotice;
}

void CVARNSerieBase::SetDownloadError(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_textMutex);
  m_downloadError = text;
}

// ---- image series ---------------------------------------------------------------------

CVARNSerie::CVARNSerie(int modality) {
  m_loopSequences.store(CViewerContext::Get().loopSequences.load());
  SetModality(modality);
}

CVARNSerie::~CVARNSerie() {
  // Workers use the image pointers, so they end before anything is released. After
  // ~CVARNDefaultSerie, whose Clear has already stopped them, this call finds no threads and
  // returns.
  StopDownloadThreads();
  // The workspace's data goes first: its images wrap the series' image objects.
  if (m_seriesData) m_seriesData->Release();
  m_seriesData = nullptr;
  ClearImagesFrom(0);
}

void CVARNSerie::SetState(int state) {
  CVARNSerieBase::SetState(state);
  // A series that changes (an update brings images) may form a volume now.
  int no = 0;
  // m_volumeCheck is negative while unchecked, 0 for no and 1 for yes. The exchange turns only a 0
  // back into -1, so a series found volumetric keeps its answer; a plain store would make
  // CanOpenInWorkspace repeat the whole check.
  m_volumeCheck.compare_exchange_strong(no, -1);
}

// Adds one entry per listed image, in list order, and gives up at the first image that has no
// object or has 8 or fewer bits allocated. The node then still holds the entries added before, so
// callers release it on false.
bool CVARNSerie::FillSeriesData(Dat_SeriesData& node, bool borrow) {
  const int count = GetImageCount();
  for (int i = 0; i < count; ++i) {
    CViewerImage* image = GetImageAt(i);
    CVARNImage* object = image ? image->GetImageObject() : nullptr;
    if (!object || object->o_usGetBitsAllocated() < 9) return false;
    node.AddData(borrow ? new Ext_ImageData(object, &node, Ext_ImageData::Borrowed{})
                        : new Ext_ImageData(object, &node));
  }
  node.SetSeriesDescription(GetDescription().c_str());
  // A negative index would wrap to a huge unsigned number, hence the floor at 0.
  node.SetSeriesNumber(static_cast<unsigned int>(std::max(GetSeriesIndex(), 0)));
  node.SetModality(static_cast<nsModality::E_MODALITIES>(GetModality()));
  node.SetFrameOfReferenceUID(GetFrameOfReferenceUID().c_str());
  return true;
}

// Builds the node at the first call that finds the images loaded and keeps it, or keeps nullptr
// when no volume can be formed. While images are missing, m_seriesDataBuilt stays false and a
// later call tries again. The destructor releases the node. Parent and windowing are set anew at
// each call that returns it.
Dat_SeriesData* CVARNSerie::GetSeriesData() {
  if (!m_seriesDataBuilt) {
    if (!IsVolumeCandidate()) {
      m_seriesDataBuilt = true;
    } else if (IsFullyLoaded()) {
      if (m_seriesData) m_seriesData->Release();
      m_seriesData = new Dat_SeriesData(nullptr);
      Vol_Dat_GrpData check(nullptr);
      if (!FillSeriesData(*m_seriesData) || !check.SetData(m_seriesData, nullptr, 0, 0)) {
        m_seriesData->Release();
        m_seriesData = nullptr;
      }
      m_seriesDataBuilt = true;
    }
  }
  if (!m_seriesData) return nullptr;
  // A workspace that held the node hung it under a study of its own, gone with it.
  m_seriesData->SetParent(nullptr);
  const int count = GetImageCount();
  for (int k = 0; k < count; ++k) {
    // Starts at the middle image and wraps round until one has an object: with 10 images the order
    // is 5, 6, 7, 8, 9, then 0 to 4.
    CViewerImage* image = GetImageAt((count / 2 + k) % count);
    CVARNImage* object = image ? image->GetImageObject() : nullptr;
    if (!object) continue;
    const CParametresImage* state = image->GetDisplayState();
    double centre = state ? state->GetWindowCenter() : object->o_dGetOriginalWindowLevel();
    double width = state ? state->GetWindowWidth() : -1.0;
    // A width of -1 means that the display state gives no windowing, so the centre is replaced
    // along with it: the two values are only meaningful as a pair.
    if (width == -1.0) {
      centre = object->o_dGetOriginalWindowLevel();
      width = object->o_dGetOriginalWindowWidth();
    }
    m_seriesData->SetWindowing(static_cast<int>(centre), static_cast<int>(width), state && state->GetInversion() == 1);
    break;
  }
  return m_seriesData;
}

// Answers from m_volumeCheck once that is 0 or 1. A candidate whose images are still arriving gets
// false with nothing stored, so the question stays open until the last one is loaded.
bool CVARNSerie::CanOpenInWorkspace() {
  if (m_volumeCheck.load() < 0) {
    if (!IsVolumeCandidate()) {
      m_volumeCheck.store(0);
    } else {
      if (!IsFullyLoaded()) return false;
      // The check reads the images' slice geometry and samples' form: the node reads the
      // images themselves (no copies, which would cost each image's header and tables at
      // the moment the last image arrives) and goes before anything else can touch them.
      auto* node = new Dat_SeriesData(nullptr);
      Vol_Dat_GrpData check(nullptr);
      m_volumeCheck.store(FillSeriesData(*node, true) && check.IsVolumetric(node) ? 1 : 0);
      node->Release();
    }
  }
  return m_volumeCheck.load() == 1;
}

void CVARNSerie::SetModality(int modality) {
  using namespace nsModality;
  // Stored first, because HasThumbnailModality below reads the modality back through GetModality.
  m_modality.store(modality);
  m_thumbnailsShown = HasThumbnailModality() && CViewerContext::Get().showIcons.load();
  // The three lists differ: XA and XC synchronise windowing and VOI but not geometry, MG
  // synchronises only the VOI, and CR, DX and US none of the three.
  m_geometrySync = !(modality == CR || modality == DX || modality == XA || modality == XC || modality == US ||
                     modality == MG);
  m_windowingSync = !(modality == CR || modality == DX || modality == MG || modality == US);
  m_voiSync = !(modality == CR || modality == DX || modality == US);
}

// True only in study mode. InsertImage then appends images of these modalities without looking at
// their position.
bool CVARNSerie::IsMergedModality(int modality) {
  using namespace nsModality;
  return CViewerContext::Get().studyMode.load() &&
         (modality == CR || modality == DX || modality == MG || modality == RF || modality == XA);
}

bool CVARNSerie::IsVolumeModality() const {
  using namespace nsModality;
  int m = GetModality();
  return m == CT || m == MR || m == NM || m == PT;
}

bool CVARNSerie::IsVolumeCandidate() const {
  using namespace nsModality;
  int m = GetModality();
  // At least 10 expected images are needed; 9 are refused. OT passes here without being a volume
  // modality, and the check of the images themselves decides later.
  return (IsVolumeModality() || m == OT) && m_imageCount.load() > 9;
}

bool CVARNSerie::IsGreyscaleModality() const {
  using namespace nsModality;
  switch (GetModality()) {
    case CT: case CR: case DS: case DX: case MG: case MR: case NM: case OT: case PT: case RF: case XA: return true;
    default: return false;
  }
}

bool CVARNSerie::IsCineModality() const {
  using namespace nsModality;
  int m = GetModality();
  return m == RF || m == XA || m == US;
}

bool CVARNSerie::HasThumbnailModality() const {
  using namespace nsModality;
  switch (GetModality()) {
    case CR: case DX: case KO: case MG: case RF: case XA: case XC: case US: return true;
    default: return false;
  }
}

bool CVARNSerie::IsRemoteSource() const {
  int source = GetImageSource();
  return source == SOURCE_HTTP || source == SOURCE_HTTPS || source == SOURCE_FTP;
}

bool CVARNSerie::IsNeitherXANorUS() const {
  int m = GetModality();
  return m != nsModality::XA && m != nsModality::US;
}

bool CVARNSerie::IsNeitherCRDXNorMG() const {
  int m = GetModality();
  return m != nsModality::CR && m != nsModality::DX && m != nsModality::MG;
}

bool CVARNSerie::IsCTMROrXA() const {
  int m = GetModality();
  return m == nsModality::CT || m == nsModality::MR || m == nsModality::XA;
}

// Outside CDs, StartDownload gives more than one worker only to a series that passes this test.
bool CVARNSerie::IsImageSeries() const {
  int m = GetModality();
  return m != nsModality::PR && m != nsModality::SR && m >= 0 && m <= 18;
}

// False for a cine series on a CD: StartDownload copies the answer into the request, and ImageLoop
// then stops after the one image asked for.
bool CVARNSerie::LoadAllImages() { return !(GetSourceKind() == KIND_CD && IsCineModality()); }

void CVARNSerie::StartDownload(int firstImage, bool allWorkers, int format) {
  // A full series ignores the request only when the format is the same too; another format is
  // passed on.
  if (IsFullyLoaded() && format == m_seriesFormat) return;
  CVARNSerieBase::StartDownload(firstImage, allWorkers, format);
}

void CVARNSerie::SetImageCount(int count) {
  CVARNSerieBase::SetImageCount(count);
  m_iconRange[1] = count;
}

int CVARNSerie::GetLoadedCount() {
  Lock();
  int count = 0;
  for (CViewerImage* image : m_images)
    if (image && image->IsLoaded()) ++count;
  Unlock();
  return count;
}

int CVARNSerie::GetImageCount() {
  Lock();
  int count = static_cast<int>(m_images.size());
  Unlock();
  return count;
}

// Takes a position in the list, which knows nothing of the inverted order; GetImage takes the
// displayed one. An index outside the list gives nullptr. The lock covers the lookup alone, so the
// pointer is usable only until the image is cleared from the list.
CViewerImage* CVARNSerie::GetImageAt(int listIndex) {
  Lock();
  CViewerImage* image =
      listIndex >= 0 && listIndex < static_cast<int>(m_images.size()) ? m_images[listIndex] : nullptr;
  Unlock();
  return image;
}

CViewerImage* CVARNSerie::GetImage(int displayIndex) {
  Lock();
  CViewerImage* image = nullptr;
  int count = m_imageCount.load();
  if (displayIndex >= 0 && displayIndex < count) {
    // Mirrors against the expected count, not the list's length, so an image keeps its display
    // index while others are appended. With 20 expected, display index 0 is list index 19, which
    // gives nullptr while only 12 are listed.
    int index = m_invertedOrder ? count - 1 - displayIndex : displayIndex;
    if (index >= 0 && index < static_cast<int>(m_images.size())) image = m_images[index];
  }
  Unlock();
  return image;
}

int CVARNSerie::GetListIndex(CViewerImage* image) {
  Lock();
  auto it = std::find(m_images.begin(), m_images.end(), image);
  int index = it == m_images.end() ? -1 : static_cast<int>(it - m_images.begin());
  Unlock();
  return index;
}

int CVARNSerie::GetDisplayIndex(CViewerImage* image) {
  int index = GetListIndex(image);
  if (index < 0) return -1;
  // Undoes the mapping in GetImage with the same expected count, so the two have to change
  // together.
  return m_invertedOrder ? m_imageCount.load() - 1 - index : index;
}

int CVARNSerie::StepImageIndex(int index, int step) {
  int next = m_invertedOrder ? index + step : index - step;
  return next < 0 || next >= m_imageCount.load() ? -1 : next;
}

int CVARNSerie::GetNextMultiFrameImage(int displayIndex) {
  for (int i = displayIndex + 1; i < m_imageCount.load(); ++i) {
    CViewerImage* image = GetImage(i);
    if (!image) continue;
    // On a CD an image not yet loaded also qualifies, since LoadImage finds a CD image's frames
    // only on loading. The search does not wrap, and 0 is the answer when nothing follows.
    if (image->GetFrameCount() > 1 || (GetSourceKind() == KIND_CD && !image->IsLoaded())) return i;
  }
  return 0;
}

CViewerImage* CVARNSerie::FindBySOPInstanceUID(const std::string& uid) {
  Lock();
  CViewerImage* found = nullptr;
  for (CViewerImage* image : m_images)
    if (image && image->GetSOPInstanceUID() == uid) {
      found = image;
      break;
    }
  Unlock();
  return found;
}

int CVARNSerie::AppendImage(CViewerImage* image) {
  Lock();
  m_images.push_back(image);
  int index = static_cast<int>(m_images.size()) - 1;
  Unlock();
  return index;
}

// Takes the image over: a duplicate is deleted and the answer is still 1, so a caller must not use
// its pointer afterwards. Only null gives 0. Duplicates are looked for in state 2 alone; in other
// states the image is simply appended.
int CVARNSerie::InsertImage(CViewerImage* image) {
  if (!image) return 0;
  const int state = GetState();
  if (IsMergedModality(GetModality())) {
    // The whole list is searched for the UID here, whereas the branch below compares only with the
    // image at the same position.
    if (state == 2 && FindBySOPInstanceUID(image->GetSOPInstanceUID())) {
      delete image;
      return 1;
    }
    AppendImage(image);
  } else if (state == 2) {
    // Held from the lookup at p to the insertion, so that p still means the same place when the
    // list changes.
    Lock();
    int p = image->GetPosition();
    CViewerImage* r = p >= 0 && p < static_cast<int>(m_images.size()) ? m_images[p] : nullptr;
    if (!r) {
      m_images.push_back(image);
    } else if (r->GetRecord().seriesNumber == image->GetRecord().seriesNumber) {
      if (r->GetSOPInstanceUID() == image->GetSOPInstanceUID()) {
        Unlock();
        delete image;
        return 1;
      }
      image->SetUpdateStatus(1);
      // Moves the image at p and those after it up by one: in a list of 5 with p = 2, the new
      // image takes index 2 and the former 2 to 4 become 3 to 5. Their stored positions do not
      // follow until RenumberImages runs.
      m_images.insert(m_images.begin() + p, image);
    } else {
      m_images.push_back(image);
    }
    Unlock();
  } else {
    AppendImage(image);
  }
  if (state == 1 || state == 2) image->SetUpdateStatus(1);
  if (image->GetListedFrames() > 1) {
    ++m_multiFrameCount;
    m_hasMultiFrame.store(true);
  }
  return 1;
}

// Takes the pointers out under the lock and deletes them after it, so GetImageAt cannot hand out
// an image being deleted and no image destructor runs inside this lock. A negative index clears
// the whole list, one past the end nothing.
void CVARNSerie::ClearImagesFrom(int listIndex) {
  Lock();
  std::vector<CViewerImage*> removed;
  if (listIndex < static_cast<int>(m_images.size())) {
    removed.assign(m_images.begin() + std::max(0, listIndex), m_images.end());
    m_images.erase(m_images.begin() + std::max(0, listIndex), m_images.end());
  }
  Unlock();
  for (CViewerImage* image : removed) delete image;
}

void CVARNSerie::ClearImages() {
  ClearImagesFrom(0);
  m_referenceLinesShown = false;
}

void CVARNSerie::Clear() {
  // ImageLoop keeps using an image after GetImageAt has unlocked the list, so the workers have to
  // be gone first.
  StopDownloadThreads();
  ClearImages();
}

bool CVARNSerie::HasNewImages() {
  // Once the last count seen equals the expected one, the list is no longer walked. Before that,
  // each change is reported once: going from 4 to 5 loaded gives true, and the next call false
  // until the count moves again.
  if (m_lastLoadedCount == m_imageCount.load()) return false;
  int loaded = GetLoadedCount();
  bool changed = loaded != m_lastLoadedCount;
  m_lastLoadedCount = loaded;
  return changed;
}

void CVARNSerie::ClearKeyImageMarks() {
  Lock();
  for (CViewerImage* image : m_images)
    if (image) image->SetKeyImageMark(false);
  Unlock();
}

void CVARNSerie::RenumberImages() {
  Lock();
  for (size_t i = 0; i < m_images.size(); ++i)
    if (m_images[i]) m_images[i]->SetPosition(static_cast<int>(i));
  Unlock();
}

void CVARNSerie::UpdateFastScrollStep() {
  int count = m_imageCount.load();
  // Integer division: 30 images step by 1, 31 by 2 and 100 by 6.
  m_fastScrollStep = count <= 30 ? 1 : count / 15;
}

bool CVARNSerie::AddImagesFromFile(const std::string& path) {
  // LoadImage chooses its way of loading by the source kind, and the count of 1 lets IsFullyLoaded
  // become true after a single load. Both stay set when the file is missing.
  SetSourceKind(KIND_SINGLE_FILE);
  SetImageCount(1);
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    SetDownloadError(_("The image file does not exist"));
    return false;
  }
  auto* image = new CViewerImage(this);
  if (!image->SetLocalFile(path, 0)) {
    // The image is not in the list yet, so nothing else would delete it.
    delete image;
    return false;
  }
  InsertImage(image);
  UpdateFastScrollStep();
  return true;
}

bool CVARNSerie::AreThumbnailsIncomplete() {
  // LoadThumbnail counts failed attempts too, so a missing thumbnail does not keep the series
  // incomplete.
  return HasThumbnailModality() && m_thumbnailsShown && m_thumbnailLoads.load() != m_imageCount.load();
}

// Shift reverses the answer while it is held down and leaves m_geometrySync unchanged.
bool CVARNSerie::GetGeometrySync() const { return IsShiftKeyDown() ? !m_geometrySync : m_geometrySync; }

bool CVARNSerie::IsSameFrameOfReference(const std::string& uid) const {
  std::lock_guard<std::mutex> lock(m_frameMutex);
  // Two empty UIDs do not match: not knowing either frame of reference does not make them the
  // same.
  return !uid.empty() && !m_frameOfReferenceUID.empty() && uid == m_frameOfReferenceUID;
}

CViewerImage* CVARNSerie::FindNearestParallelImage(const CGSlicePlan& plane) {
  CViewerImage* best = nullptr;
  // Also acts as the limit: a parallel image at a distance of 10000 or more is not returned. The
  // strict comparison below keeps the first of equally distant images in display order.
  double bestDistance = 10000.0;
  const int count = GetImageCountExpected();
  for (int i = 0; i < count; ++i) {
    CViewerImage* image = GetImage(i);
    if (!image || !image->IsAvailable() || !image->GetImageObject()) continue;
    CGSlicePlan* own = image->GetImageObject()->GetGSlicePlan();
    if (!own || !own->IsInit() || !own->IsParallel(&plane)) continue;
    const double d = own->DistanceFromPointInPlan(plane.m_position);
    if (d < bestDistance) {
      bestDistance = d;
      best = image;
    }
  }
  return best;
}

std::string CVARNSerie::GetFrameOfReferenceUID() const {
  std::lock_guard<std::mutex> lock(m_frameMutex);
  return m_frameOfReferenceUID;
}

void CVARNSerie::TakeFrameOfReference(CVARNImage* image) {
  if (!image) return;
  // Read into a local string first, so the mutex covers only the assignment; when the image has no
  // UID to give, the known one stays.
  std::string uid;
  if (!image->GetFrameOfReferenceUID(&uid)) return;
  std::lock_guard<std::mutex> lock(m_frameMutex);
  m_frameOfReferenceUID = uid;
}

void CVARNSerie::SetManualCalibration(float x, float y) {
  // Kept for images that arrive later: PrepareLoadedImage applies the pair to them when both
  // values are above 0.
  m_calibration[0] = x;
  m_calibration[1] = y;
  for (int i = 0; i < GetImageCount(); ++i)
    if (CViewerImage* image = GetImageAt(i); image && image->IsAvailable()) image->SetManualCalibration(x, y);
}

void CVARNSerie::PropagateDisplayState(const CParametresImage& state, bool windowing, bool inversionAndVOI,
                                       bool geometry, bool filter) {
  int mode = CViewerContext::Get().seriesSynchronisation.load();
  if (mode == 0 || mode == 1) m_displayState.Copy(state);
  for (int i = 0; i < GetImageCount(); ++i) {
    CViewerImage* image = GetImageAt(i);
    if (!image) continue;
    CParametresImage* target = image->GetDisplayState();
    // The state being spread may belong to one of these images, which must not be copied onto
    // itself.
    if (!target || target == &state) continue;
    if (geometry) target->SyncGeometry(state);
    if (windowing) target->CopyWindowing(state);
    if (inversionAndVOI) target->CopyInversionAndVOI(state);
    if (filter) {
      target->SetFilterType(state.GetFilterType());
      target->SetUnsharpStrength(state.GetUnsharpStrength());
    }
  }
}

// Tries each available image here against each one of the other series, so the work grows with the
// product: 100 and 200 images make 20000 calls. The shown flag is set on the other series, whose
// images draw the lines.
void CVARNSerie::ShowReferenceLines(CVARNSerie* other) {
  if (!other) return;
  std::vector<CGVector> directions;
  for (int i = 0; i < GetImageCount(); ++i) {
    CViewerImage* source = GetImageAt(i);
    if (!source || !source->IsAvailable()) continue;
    for (int j = 0; j < other->GetImageCount(); ++j) {
      CViewerImage* target = other->GetImageAt(j);
      if (!target || target == source || !target->IsAvailable()) continue;
      POINT out{};
      if (!target->ShowReferenceLine(*source, out)) continue;
      other->m_referenceLinesShown = true;
      const double length = std::hypot(static_cast<double>(out.x), static_cast<double>(out.y));
      if (directions.size() < 3 && length > 0.0) {
        directions.push_back(CGVector(out.x / length, out.y / length, 0.0));
        // Both directions have length 1, (3, 4) having become (0.6, 0.8), so the scalar product is
        // the cosine of their angle. Above 0.9999 they lie within about 0.8 degrees. Only the
        // first two directions of non-zero length decide.
        if (directions.size() == 2) m_referenceLinesParallel = directions[0].scalar(directions[1]) > 0.9999;
      }
    }
  }
}

void CVARNSerie::ClearReferenceLines() {
  for (int i = 0; i < GetImageCount(); ++i)
    if (CViewerImage* image = GetImageAt(i)) image->ResetImageGEManager();
  m_referenceLinesShown = false;
}

void CVARNSerie::ResetZoomStates() {
  for (int i = 0; i < GetImageCount(); ++i)
    if (CViewerImage* image = GetImageAt(i))
      if (CParametresImage* state = image->GetDisplayState()) state->SetZoomState(0);
}

// ---- ordinary series ------------------------------------------------------------------

void CVARNSerie::ApplyPresentationObject(CVARNPresentationSerie* series, int index) {
  // A null series puts the default presentation back on each image. Otherwise an image that the
  // series cannot present at this index keeps what it shows.
  for (int i = 0; i < GetImageCount(); ++i) {
    CViewerImage* image = GetImageAt(i);
    if (!image) continue;
    if (!series)
      image->RestoreDefaultPresentation();
    else if (series->CanPresent(index, *image))
      image->ApplyPresentation(series, index);
  }
}

bool CVARNSerie::GatherMammoImages(CVARNExamen* study) {
  if (!study) return false;
  bool gathered = false;
  for (int s = 0; s < study->GetSerieListCount(); ++s) {
    CVARNSerie* series = study->GetSerie(s);
    if (!series || series == this || series->GetModality() != nsModality::MG) continue;
    const int count = series->GetImageCount();
    for (int i = 0; i < count; ++i)
      if (CViewerImage* image = series->GetImage(i)) gathered = InsertImage(image) == 1 || gathered;
  }
  return gathered;
}

CVARNDefaultSerie::CVARNDefaultSerie(int modality) : CVARNSerie(modality) {}

// Stops the workers while the object is still complete: once the base destructors run, a worker's
// virtual call would reach the base class's version.
CVARNDefaultSerie::~CVARNDefaultSerie() { Clear(); }

// The caller owns the new series and has to expect nullptr for PR and SR.
CVARNSerie* CreateSerieByModality(int modality) {
  if (modality == nsModality::PR || modality == nsModality::SR) return nullptr;
  return new CVARNDefaultSerie(modality);
}
