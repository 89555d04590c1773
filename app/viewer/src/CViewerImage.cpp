// An image of a series: its link-file entry, its image object and its loaders.
#include <viewer/CViewerImage.h>

#include <viewer/CVARNExamen.h>
#include <viewer/CViewerImageInfo.h>
#include <viewer/VWR_GE_RefLine.h>
#include <viewer/CVARNSerie.h>
#include <viewer/ViewerContext.h>
#include <viewer/CGspsPresentation.h>

#include "ImageOverlays.h"

#include <heartkit/CAR_CalibManager.h>
#include <presentation/DicomProperties.h>
#include <presentation/CardioParams.h>
#include <settings/ViewerUtils.h>
#include <settings/WindowingPresets.h>
#include <shapekit/GE_Bars.h>
#include <shapekit/GE_Bitmap.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Point.h>
#include <shapekit/GE_Ruler.h>
#include <shapekit/GE_TextBox.h>

#include <corekit/nsModality.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CJPEGImage.h>
#include <imagebank/CVARNImage.h>
#include <win32/cnumbers.h>
#include <win32/diagnostics.h>
#include <win32/files.h>
#include <win32/resources.h>

#include <libintl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#define _(text) gettext(text)

namespace {

long long ToNumber(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || errno == ERANGE) return 0;
  return value;
}

// The image's load buffer made to the size and filled.
bool FillLoadBuffer(CImage* image, const unsigned char* data, size_t size) {
  if (!image || size == 0 || size > 0xffffffffULL) return false;
  auto length = static_cast<uint32_t>(size);
  return image->o_bAllocateMemoryForLoadBuffer(length) && image->o_bSetLoadBuffer(data, length);
}

std::string MammoLabel(const std::string& value) {
  std::string text = value;
  if (CDICOMImage::mammoImageViewToCodeValueCodeMeaning(&text) && !text.empty()) return text;
  return value;
}

std::atomic<bool> g_showRealSeriesNumber{false}, g_showRealImageNumber{false}, g_showStudyInfo{false};

// The word of an update status (1 new, 2 updating, 3 updated); null for none.
const char* StatusWord(int status) {
  switch (status) {
    case 1: return _("New");
    case 2: return _("Updating...");
    case 3: return _("Updated");
    default: return nullptr;
  }
}

// "name: n/count" or "name: n/count status ", left-trimmed.
std::string IndexText(const char* name, int number, int count, int status) {
  char buffer[1024];
  const char* word = StatusWord(status);
  if (count < 0) {
    if (word) std::snprintf(buffer, sizeof buffer, "%s: %d %s ", name, number, word);
    else std::snprintf(buffer, sizeof buffer, "%s: %d", name, number);
  } else {
    if (word) std::snprintf(buffer, sizeof buffer, "%s: %d/%d %s ", name, number, count, word);
    else std::snprintf(buffer, sizeof buffer, "%s: %d/%d", name, number, count);
  }
  std::string text = buffer;
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// " (#n)" when the real number is known and differs from the shown one.
std::string RealNumber(const std::string& real, int shown) {
  if (real.empty() || ToNumber(real) == shown) return std::string();
  char buffer[1024];
  std::string format = std::string(_("(#")) + "%s)";
  std::snprintf(buffer, sizeof buffer, format.c_str(), real.c_str());
  return std::string(" ") + buffer;
}

std::shared_ptr<const CWindowingPresets>& Presets() {
  static std::shared_ptr<const CWindowingPresets> presets;
  return presets;
}

}  // namespace

CViewerImage::CViewerImage(CVARNSerie* series, const SDownloadSeriesInfos* record)
    : m_series(series), m_image(std::make_unique<CVARNImage>()) {
  if (record) m_record = *record;
  m_imageObject = m_image.get();
  // A multi-frame file's frame 1 is drawn as soon as it is decoded (whichever load fills
  // the image object: local file, folder or download), so that its cell shows it while the
  // other frames are decoded.
  m_image->SetFirstFrameHandler([this](CDICOMImage& first) {
    auto picture = std::make_shared<CGBitmap>();
    const auto width = static_cast<unsigned>(first.GetWidth()), height = static_cast<unsigned>(first.GetHeight());
    if (width == 0 || height == 0 || !first.CreateBitmap(*picture, width, height, 0, false, nullptr)) return;
    SetFirstFramePicture(std::move(picture));
    OnFirstFrameShown();
  });
  // The measurement manager never draws the print texts (layer 32).
  if (auto manager = m_presentation->GetMeasureManager())
    manager->SetDisplayedLayers(CDefaultImagePresentation::kScreenLayers);
}

CViewerImage::~CViewerImage() {
  ResetMeasureManager();
  ClearAnnotationManager();
  ResetImageGEManager();
  // The information texts call back into this image when drawn; a cell may still hold the
  // presentation, so they go with the image.
  for (const auto& presentation : {m_presentation, m_defaultPresentation})
    if (presentation)
      if (auto info = presentation->GetInfoManager()) {
        info->DeleteAllOfLayer(IIBFacade::kScreenLayer);
        info->DeleteAllOfLayer(IIBFacade::kPrintLayer);
      }
}

bool CViewerImage::ShowReferenceLine(const CViewerImage& other, POINT& out) {
  if (!m_image || !other.m_image || other.m_image->IsLocalizerImage()) return false;
  POINT first{}, second{};
  if (!m_image->GetGSlicePlan()->IsInit() || !other.m_image->GetGSlicePlan()->IsInit() ||
      !m_image->GetGSlicePlan()->CalculateIntersection(other.m_image->GetGSlicePlan(), first, second))
    return false;
  auto* line = new VWR_GE_RefLine();
  line->SetEnds(TI_3Vec(static_cast<float>(first.x), static_cast<float>(first.y), 0, 0),
                TI_3Vec(static_cast<float>(second.x), static_cast<float>(second.y), 0, 0));
  line->SetSourceImage(&other);
  line->SetNumber(other.GetImageNumber());
  if (const CVARNSerie* source = other.GetSerie()) {
    line->SetParallelFlag(source->ReferenceLinesParallelSlot());
    line->SetCurrentImageSlot(source->LastShownImageSlot());
  }
  m_imageGEManager->AddElement(line);
  out.x = first.x - second.x;
  out.y = first.y - second.y;
  return true;
}

namespace {
std::shared_ptr<GE_Manager> ShareManager(const boost::shared_ptr<GE_Manager>& manager) {
  if (!manager) return nullptr;
  return std::shared_ptr<GE_Manager>(manager.get(), [keep = manager](GE_Manager*) mutable { keep.reset(); });
}
}  // namespace

GE_ManagerArray CViewerImage::GetAllGEManagers() const {
  GE_ManagerArray managers = m_presentation ? m_presentation->GetAllManagers() : GE_ManagerArray();
  managers.AddManager(ShareManager(m_imageGEManager));
  // The calibration elements (sphere, grid, catheter) are drawn with the image as well.
  managers.AddManager(ShareManager(boost::shared_ptr<GE_Manager>(GetCalibManager())));
  managers.AddManager(ShareManager(m_3DRefManager));
  return managers;
}

bool CViewerImage::Add3DReferencePoint(TI_IDVec* point) {
  CGSlicePlan* plane = m_image ? m_image->GetGSlicePlan() : nullptr;
  if (!point || !plane || !plane->IsInit() || !m_3DRefManager || !m_3DRefManager->GetContainer()) return false;
  // Image to patient: a pixel step along the row and the column, the slice normal, the
  // position of the first pixel (row vectors).
  const float r0[3] = {static_cast<float>(plane->m_rowDirection.x * plane->m_dSpacingX),
                       static_cast<float>(plane->m_rowDirection.y * plane->m_dSpacingX),
                       static_cast<float>(plane->m_rowDirection.z * plane->m_dSpacingX)};
  const float r1[3] = {static_cast<float>(plane->m_columnDirection.x * plane->m_dSpacingY),
                       static_cast<float>(plane->m_columnDirection.y * plane->m_dSpacingY),
                       static_cast<float>(plane->m_columnDirection.z * plane->m_dSpacingY)};
  const float r2[3] = {static_cast<float>(plane->m_normal.x), static_cast<float>(plane->m_normal.y),
                       static_cast<float>(plane->m_normal.z)};
  const float t[3] = {static_cast<float>(plane->m_position.x), static_cast<float>(plane->m_position.y),
                      static_cast<float>(plane->m_position.z)};
  const TI_Mat imageToPatient(r0, r1, r2, t);
  auto* trace = new GE_3DRefPoint(m_3DRefManager->GetContainer());
  trace->Set3DRefPoint(point);
  trace->SetTransformationMatrix(imageToPatient.Inv());
  trace->SetThickness(m_image->GetSliceThickness());
  m_3DRefManager->AddElement(trace);
  return true;
}

void CViewerImage::SetManualCalibration(float x, float y) {
  if (!m_image || !(x > 0 && y > 0)) return;
  m_image->ModifyPixelSize(x, y);
  if (CParametresImage* state = GetDisplayState()) state->SetPixelSpacing(x);
  if (!m_presentation) return;
  for (const auto& manager : {m_presentation->GetMeasureManager(), m_presentation->GetInfoManager()})
    if (manager) manager->SetPixelSize(x, y);
  if (auto info = m_presentation->GetInfoManager(); info && info->GetContainer()) {
    GE_Container* container = info->GetContainer();
    for (int i = 0; i < container->GetElementsNumber(); ++i)
      if (auto* ruler = dynamic_cast<GE_Scale*>(container->GetElement(i))) {
        ruler->SetAdditionalText(dgettext("KoltOXU", "Manual Calibration"));
        ruler->Invalidate();
      }
  }
}

void CViewerImage::AddStudyReferencePoint() {
  CVARNExamen* study = m_series ? m_series->GetStudy() : nullptr;
  if (study && study->GetReferencePoint()) Add3DReferencePoint(study->GetReferencePoint());
}

void CViewerImage::DeleteActiveElement() {
  if (!m_presentation) return;
  for (const auto& manager : {m_presentation->GetMeasureManager(), m_presentation->GetAnnotationManager()}) {
    if (manager && manager->GetContainer() && manager->GetContainer()->GetActiveElement()) {
      manager->DeleteActive(true);
      return;
    }
  }
}

void CViewerImage::ResetMeasureManager() {
  if (m_presentation)
    if (auto manager = m_presentation->GetMeasureManager()) manager->Reset();
}

void CViewerImage::ClearAnnotationManager() {
  if (m_presentation)
    if (auto manager = m_presentation->GetAnnotationManager()) manager->Reset();
}

void CViewerImage::ResetImageGEManager() {
  if (m_imageGEManager) m_imageGEManager->Reset();
}

std::string CViewerImage::GetLastError() const {
  std::lock_guard<std::mutex> lock(m_errorMutex);
  return m_lastError;
}

void CViewerImage::SetLastError(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_errorMutex);
  m_lastError = text;
}

std::shared_ptr<CGBitmap> CViewerImage::GetFirstFramePicture() const {
  std::lock_guard<std::mutex> lock(m_firstFrameMutex);
  return m_firstFramePicture;
}

void CViewerImage::SetFirstFramePicture(std::shared_ptr<CGBitmap> picture) {
  std::lock_guard<std::mutex> lock(m_firstFrameMutex);
  m_firstFramePicture = std::move(picture);
}

void CViewerImage::OnFirstFrameShown() {
  if (m_series) viewer::PostToMainWindow(viewer::UM_IMAGE_LOADED, static_cast<WPARAM>(m_progress.load()), 0);
}

bool CViewerImage::ReadLinkFileEntry(FILE* file, int index, fpos_t* position) {
  m_sizeJpeg = m_sizeWavelet = m_sizeDicom = m_sizeNative = m_sizeIcon = -1;
  m_imageNumber = 0;
  m_compression = 0;
  m_uid.clear();
  m_rs.clear();
  m_sp.clear();
  m_keyObject = false;
  m_width = m_height = -1;
  m_position = index;
  if (!file || !position) return false;
  char line[260];
  bool readAny = false;
  for (;;) {
    if (fgetpos(file, position) != 0) {
      KxDiagnosticAt(KxLevel::Error, "fgetpos error\n");
      return false;
    }
    if (!std::fgets(line, sizeof line, file)) break;
    readAny = true;
    const char* equal = std::strchr(line, '=');
    if (!equal) break;
    std::string key(line, static_cast<size_t>(equal - line));
    std::string value(equal + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    if (value.empty()) continue;
    if (key == "SJL") m_sizeJpeg = ToNumber(value);
    else if (key == "SWLs") m_sizeWavelet = ToNumber(value);
    else if (key == "SWL") m_sizeDicom = ToNumber(value);
    else if (key == "SDN") m_sizeNative = ToNumber(value);
    else if (key == "Num") m_imageNumber = static_cast<int>(ToNumber(value));
    else if (key == "UID") m_uid = value;
    else if (key == "SIco") m_sizeIcon = ToNumber(value);
    else if (key == "TxComp") m_compression = static_cast<int>(ToNumber(value));
    else if (key == "KO") m_keyObject = ToNumber(value) != 0;
    else if (key == "RS") m_rs = value;
    else if (key == "SP") m_sp = value;
    else if (key == "Wi") m_width = static_cast<int>(ToNumber(value));
    else if (key == "He") m_height = static_cast<int>(ToNumber(value));
    else if (key == "Frm") m_framesListed = std::max(1, static_cast<int>(ToNumber(value)));
    else if (key == "00540220") m_view = MammoLabel(value);
    else if (key == "00200060") m_laterality = MammoLabel(value);
  }
  if (!readAny) return false;
  m_hasDicom = m_sizeDicom != -1 || m_sizeNative != -1;
  bool valid = !(m_sizeJpeg == -1 && m_sizeWavelet == -1 && m_sizeDicom == -1 && m_sizeNative == -1);
  if (valid) m_iconPath = m_uid + "_ICONE.jpg";
  return valid && m_image != nullptr;
}

bool CViewerImage::SetLocalFile(const std::string& path, int index) {
  if (!m_image) return false;
  m_localPath = path;
  m_position = index;
  m_imageNumber = index + 1;
  return true;
}

bool CViewerImage::LoadLocalFile() {
  if (!m_image || m_localPath.empty()) return false;
  if (GetFileAttributesA(m_localPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
    SetLastError(_("The image file does not exist"));
    return false;
  }
  if (!m_image->o_bLoadDICOM(m_localPath.c_str(), true)) {
    SetLastError(m_image->GetLoadError());
    return false;
  }
  m_frameCount.store(m_image->o_nGetNumberOfFrame());
  m_progress.store(100);
  return true;
}

bool CViewerImage::GetRemoteName(int kind, std::string& name, long long& size) const {
  name.clear();
  size = -1;
  switch (kind) {
    case 0:
    case 2: {
      if (m_sizeDicom == -1 && m_sizeNative == -1) return false;
      const std::string& type = m_record.downloadType;
      bool native = (type == "ImagesNatives" && m_sizeNative != -1) ||
                    (type == "ImagesCompresseesSeuil" && m_sizeNative != -1 &&
                     m_sizeNative > static_cast<long long>(m_record.nativeThreshold) * 1024) ||
                    m_sizeDicom == -1;
      name = "/" + m_uid + (native ? ".dicom" : "_IMAGE.dic");
      size = native ? m_sizeNative : m_sizeDicom;
      return true;
    }
    case 1:
      name = "/" + m_uid + "_IMAGE.mtw";
      size = m_sizeWavelet;
      return true;
    case 5:
      name = "&SOPUID=" + m_uid;
      size = 0;
      return true;
    case 15:
      name = "/" + m_uid + "_ICONE.jpg";
      size = m_sizeIcon;
      return true;
    default:
      return false;
  }
}

bool CViewerImage::GetImageFolder(std::string& folder) const {
  folder.clear();
  if (!m_series) return false;
  SDownloadSeriesInfos* first = m_series->GetFirstRecord();
  if (!first) return false;
  folder = m_sp.empty() ? m_record.imageFolder : first->patientsFolder + m_sp;
  return true;
}

bool CViewerImage::GetImageBaseURL(int kind, std::string& url) const {
  url.clear();
  if (!m_series) return false;
  SDownloadSeriesInfos* first = m_series->GetFirstRecord();
  if (!first) return false;
  std::string scheme = first->imageSource == viewer::SOURCE_HTTPS ? "https" : "http";
  if (m_rs.empty())
    url = (kind == 5 && first->HasJpegOnly()) ? m_record.conversionURL : m_record.baseURL;
  else
    url = scheme + "://" + first->server + "/" + m_rs;
  return !url.empty();
}

bool CViewerImage::LoadFromFolder(int kind) {
  if (!m_image) return false;
  m_reloading.store(true);
  std::string name, folder;
  long long size = 0;
  if (!GetRemoteName(kind, name, size) || !GetImageFolder(folder)) {
    SetLastError(_("The image has no file in the image folder"));
    m_reloading.store(false);
    return false;
  }
  bool ok = m_image->o_bLoadDICOM((folder + name).c_str(), true) != 0;
  if (!ok && kind == 2 && GetRemoteName(0, name, size))
    ok = m_image->o_bLoadDICOM((m_record.imageFolder + name).c_str(), true) != 0;
  if (!ok) SetLastError(m_image->GetLoadError());
  else m_frameCount.store(m_image->o_nGetNumberOfFrame());
  m_reloading.store(false);
  m_shown.store(false);
  return ok;
}

bool CViewerImage::DownloadToMemory(int kind, bool& answerMissing) {
  if (!m_image) return false;
  m_reloading.store(true);
  std::string name, base;
  long long expected = -1;
  if (!GetRemoteName(kind, name, expected) || !GetImageBaseURL(kind, base)) {
    // Nothing can be asked for: no answer will ever come.
    answerMissing = false;
    SetLastError(_("The image has no file on the image server"));
    m_reloading.store(false);
    return false;
  }
  std::vector<unsigned char> body;
  // The body may pass the size the link file announces by a small margin only; an image
  // of the conversion service (kind 5) has no announced size.
  const long long cap = kind == 5 || expected < 0 ? intake::kUnannouncedImageMaxBytes
                                                  : expected + intake::kImageSizeMarginBytes;
  viewer::FetchResult result =
      viewer::FetchUrl(base + name, m_record.server, body, this, kind == 5 ? -1 : expected, cap);
  if (!result.complete) {
    SetLastError(result.error);
    // A refusal (4xx/5xx but for "not found") or a cut answer is final; no answer, a
    // "not found" and a cancel may be tried again.
    bool final = (result.answered && result.status != 404 && !result.cancelled) ||
                 result.error == _("The server's answer ended before the whole file arrived");
    if (final) answerMissing = false;
    m_reloading.store(false);
    return false;
  }
  if (body.size() == 15 && std::memcmp(body.data(), "URL introuvable", 15) == 0) {
    SetLastError(_("The image server does not have this image"));
    m_reloading.store(false);
    return false;
  }
  if (kind == 5) expected = static_cast<long long>(body.size());
  if (expected < 0 || static_cast<long long>(body.size()) != expected) {
    answerMissing = false;
    SetLastError(_("The image server's answer does not have the size the series link file gives"));
    m_progress.store(0);
    m_reloading.store(false);
    return false;
  }
  if (!FillLoadBuffer(m_image.get(), body.data(), body.size())) {
    answerMissing = false;
    SetLastError(_("Not enough memory for the image"));
    m_reloading.store(false);
    return false;
  }
  m_progress.store(100);
  m_reloading.store(false);
  m_shown.store(false);
  return true;
}

bool CViewerImage::LoadErrorImage() {
  if (!m_image) return false;
  KxDiagnosticAt(KxLevel::Trace, "--------------- Load Error Image --------------- \n");
  int id = viewer::CViewerContext::Get().GetLanguage() == "FR" ? 2323 : 2324;
  HMODULE module = GetModuleHandleA("koltoxu_viewer");
  HRSRC found = FindResourceA(module, MAKEINTRESOURCE(id), "DCM");
  if (!found) {
    KxDiagnosticAt(KxLevel::Error, "the error image resource %d is missing\n", id);
    return false;
  }
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  DWORD size = SizeofResource(module, found);
  if (!data || size == 0) return false;
  if (!FillLoadBuffer(m_image.get(), static_cast<const unsigned char*>(data), size)) return false;
  m_image->SetSpecialErrorImage(true);
  bool ok = m_image->o_bLoadDICOM() != 0;
  if (!ok) KxDiagnosticAt(KxLevel::Error, "error image: %s\n", m_image->GetLoadError().c_str());
  if (ok) {
    m_errorImage.store(true);
    m_frameCount.store(m_image->o_nGetNumberOfFrame());
  }
  m_reloading.store(false);
  return ok;
}

bool CViewerImage::ReportProgress(int percent) {
  m_progress.store(percent);
  if (!m_series) return true;
  return m_series->ReportProgress(percent);
}

bool CViewerImage::ShouldCancel() { return m_series && m_series->ShouldStop(); }

void CViewerImage::OnImageLoaded() {
  if (!m_series || !m_image) return;
  m_frameCount.store(std::max(1, m_image->o_nGetNumberOfFrame()));
  if (m_uid.empty() && m_image->GetSOPInstanceUID()) m_uid = m_image->GetSOPInstanceUID();
  m_sopInstanceUid = m_uid;
  m_width = static_cast<int>(m_image->o_usGetImageWidth());
  m_height = static_cast<int>(m_image->o_usGetImageHeight());
  std::string number;
  m_seriesNumber = m_image->GetValue(DCM_SeriesNumber, number) ? number : std::string();
  m_instanceNumber = m_image->GetValue(DCM_InstanceNumber, number) ? number : std::string();
  // The overlay planes stored in the file (their own group data or unused pixel bits).
  m_image->LoadOverlays();
  InitDisplayFromImage();
  UpdateOrientationLabels();
  InitDisplayStateFromImage();
  AddOverlayBitmaps();
  InitPresentationElements();
  if (CParametresImage* state = GetDisplayState()) {
    std::string date;
    state->SetDateText(m_image->GetValue(DCM_StudyDate, date) ? date : std::string());
  }
  AddStudyReferencePoint();
}

bool CViewerImage::BuildThumbnailTexts(std::string& top, std::string& bottom) const {
  top.clear();
  bottom.clear();
  CVARNExamen* study = m_series ? m_series->GetStudy() : nullptr;
  if (!study || m_series->GetModality() != nsModality::MG) return false;
  top = study->GetStudyDate().substr(0, 10);
  const CParametresImage* state = GetDisplayState();
  const std::shared_ptr<FWK::GParameterSet> properties = state ? state->GetParameterSet() : nullptr;
  const auto property = [&](const char* name) {
    const char* value = properties ? properties->GetStringValue(name) : nullptr;
    return std::string(value ? value : "");
  };
  bottom = property("KindOfImage");
  if (bottom.empty()) {
    // The link file's texts, else the property rules' reading of the dataset.
    const std::string laterality = m_laterality.empty() ? property("Laterality") : m_laterality;
    const std::string view = m_view.empty() ? property("View") : m_view;
    if (!laterality.empty() && !view.empty()) bottom = laterality + view;
  }
  return true;
}

void CViewerImage::AddOverlayBitmaps() {
  if (!m_presentation || !m_image || CGspsPresentation::GetOverlayDisplaySwitch() != 1) return;
  boost::shared_ptr<GE_Manager> measure = m_presentation->GetMeasureManager();
  if (!measure || !measure->GetContainer()) return;
  // A reload replaces the bitmap of the first load.
  if (m_overlayBitmap && m_overlayManager == measure && measure->GetContainer()->Holds(m_overlayBitmap))
    measure->GetContainer()->DeleteElement(m_overlayBitmap);
  m_overlayBitmap = viewer::AddImageOverlayBitmap(m_image.get(), *measure);
  m_overlayManager = m_overlayBitmap ? measure : nullptr;
}

void CViewerImage::ApplyDicomProperties(const CDicomProperties* rules) {
  CParametresImage* state = GetDisplayState();
  DcmFileFormat* file = m_image ? m_image->o_pGetDcmFileFormat() : nullptr;
  if (!rules || !state || !file || !file->getDataset()) return;
  if (std::shared_ptr<FWK::GParameterSet> properties = rules->Evaluate(file->getDataset()))
    state->SetParameterSet(std::move(properties));
}

void CViewerImage::InitPresentationElements() {
  if (!m_presentation || !m_image) return;
  if (m_image->HasPixelSize()) {
    for (const auto& manager : {m_presentation->GetMeasureManager(), m_presentation->GetInfoManager()})
      if (manager) manager->SetPixelSize(m_image->GetXPixelSize(), m_image->GetYPixelSize());
  }
  if (auto measure = m_presentation->GetMeasureManager(); measure && measure->GetContainer()) {
    // Every layer but the print layer; one cine bar per measurement manager.
    measure->SetDisplayedLayers(CDefaultImagePresentation::kScreenLayers);
    if (GE_CineBar* old = GetCineBar(); old && m_cineBarManager == measure) {
      m_cineBar = nullptr;
      measure->GetContainer()->DeleteElement(old);
    }
    m_cineBar = new GE_CineBar(measure->GetContainer());
    measure->AddElement(m_cineBar);
    m_cineBarManager = measure;
    UpdateCineBar(false);
  }
  CViewerImageInfoFacade facade(*this);
  m_presentation->BuildImageInfos(facade);
}

GE_CineBar* CViewerImage::GetCineBar() const {
  if (!m_cineBar || !m_cineBarManager || !m_cineBarManager->GetContainer() ||
      !m_cineBarManager->GetContainer()->Holds(m_cineBar))
    return nullptr;
  return m_cineBar;
}

void CViewerImage::UpdateCineBar(bool inRange) {
  if (GE_CineBar* bar = GetCineBar())
    bar->SetParams(m_currentFrame.load(), m_cineFirst, m_cineLast, m_frameCount.load(), inRange);
}

const IPresentationSeriesLookup* CViewerImage::GetPresentationLookup() const {
  return m_series ? m_series->GetStudy() : nullptr;
}

CParametresImage* CViewerImage::GetDisplayState() const {
  return m_presentation ? &m_presentation->GetParametresImage() : nullptr;
}

void CViewerImage::InitDisplayFromImage() {
  CParametresImage* state = GetDisplayState();
  if (!state || !m_image) return;
  m_presentation->SetImageSize(m_width, m_height);
  if (m_image->HasPixelSize() && m_image->GetXPixelSize() > 0) {
    state->SetPixelAspect(m_image->GetYPixelSize() / m_image->GetXPixelSize());
    state->SetPixelSpacing(m_image->GetXPixelSize());
  }
  state->SetDefaultWindow(m_image->o_dGetOriginalWindowLevel(), std::max(1.0, m_image->o_dGetOriginalWindowWidth()));
  if (state->GetWindowCenter() == -1 || state->GetWindowWidth() == -1) state->ResetWindowingAndColors();
  InitCineRange();
  // A mammogram's kind, laterality and view, by the program's rules: the hanging
  // protocols, the mammography views and the zoom of the same view read them.
  if (m_series && m_series->GetModality() == nsModality::MG) {
    ApplyDicomProperties(viewer::CViewerContext::Get().dicomProperties.load());
    // The breast bounds the pan and centres it vertically; its chest wall (the image edge
    // it stands on) stays against the cell's edge, mirrored or not.
    TI_Rect breast;
    if (GetBreastRect(breast)) {
      state->SetReferenceRect(breast.x, breast.y, breast.width, breast.height);
      const int gapRight = m_width - (breast.x + breast.width);
      state->SetPanConstraint(gapRight <= breast.x ? TI_PAN_KEEP_RIGHT : TI_PAN_KEEP_LEFT);
    }
  }
}

void CViewerImage::InitDisplayStateFromImage() {
  CParametresImage* state = GetDisplayState();
  if (!state || !m_image) return;
  double width = state->GetWindowWidth(), center = state->GetWindowCenter();
  if (width == -1) {
    width = std::max(1.0, m_image->o_dGetOriginalWindowWidth());
    center = m_image->o_dGetOriginalWindowLevel();
  }
  state->SetWindowWidth(width);
  state->UpdateCurrentVOIWindowIndex();
  state->SetWindowCenter(center);
  state->UpdateCurrentVOIWindowIndex();
  state->SetBitsAllocated(m_image->o_usGetBitsAllocated());
  const std::vector<VOIWindow>& windows = m_image->GetVOIWindowArray();
  if (!windows.empty() && m_voiWindows.GetSize() == 0) {
    for (const VOIWindow& window : windows) m_voiWindows.Add(new VOIWindow(window));
    state->SetVOIWindows(&m_voiWindows, 0);
  }
  if (m_image->HasModalityLut()) state->SetModalityLut(m_image->GetModalityLut());
  if (m_image->o_nHasRescaling()) state->SetRescale(m_image->o_dGetRescaleSlope(), m_image->o_dGetRescaleIntercept());
  state->SetDefaultInversion(m_image->IsMonochrome1());
}

void CViewerImage::InitCineRange() {
  if (!m_image || m_cineLast != -1) return;
  int count = std::max(1, m_image->o_nGetNumberOfFrame());
  if (count < 2) return;
  m_frameCount.store(count);
  m_cineLast = m_exportLast = count - 1;
  if (CParametresImage* state = GetDisplayState(); state && m_image->GetFrameTime() > 0)
    state->SetCineFrameDelay(static_cast<int>(std::lround(m_image->GetFrameTime())));
}

int CViewerImage::ClampFrame(bool inRange, int frame, bool wrapLow, bool wrapHigh) const {
  int low = inRange ? m_cineFirst : 0;
  int high = inRange && m_cineLast >= 0 ? m_cineLast : m_frameCount.load() - 1;
  if (high < low) high = low;
  if (frame > high) return wrapHigh ? low : high;
  if (frame < low) return wrapLow ? high : low;
  return frame;
}

bool CViewerImage::NextFrame(bool inRange, bool wrap) {
  if (!m_image) return false;
  int before = m_currentFrame.load();
  int after = ClampFrame(inRange, before + 1, false, wrap);
  m_currentFrame.store(after);
  UpdateCineBar(inRange);
  return after != before;
}

bool CViewerImage::PreviousFrame(bool inRange, bool wrap) {
  if (!m_image) return false;
  int before = m_currentFrame.load();
  int after = ClampFrame(inRange, before - 1, wrap, false);
  m_currentFrame.store(after);
  UpdateCineBar(inRange);
  return after != before;
}

bool CViewerImage::GoToFrame(bool inRange, int frame) {
  if (!m_image) return false;
  int before = m_currentFrame.load();
  int after = ClampFrame(inRange, frame, false, false);
  m_currentFrame.store(after);
  UpdateCineBar(inRange);
  return after != before;
}

void CViewerImage::SetCineFirstFrame(int frame) {
  if (!m_image) return;
  m_cineFirst = std::max(0, std::min(frame, m_cineLast - 1));
  UpdateCineBar(false);
}

void CViewerImage::SetCineLastFrame(int frame) {
  if (!m_image) return;
  m_cineLast = std::min(std::max(frame, m_cineFirst + 1), m_frameCount.load() - 1);
  UpdateCineBar(false);
}

void CViewerImage::SetExportFirstFrame(int frame) {
  if (!m_image) return;
  m_exportFirst = std::max(0, std::min(frame, m_exportLast - 1));
}

void CViewerImage::SetExportLastFrame(int frame) {
  if (!m_image) return;
  m_exportLast = std::min(std::max(frame, m_exportFirst + 1), m_frameCount.load() - 1);
}

void CViewerImage::ApplyPresentation(IImagePresentationFactory* factory, int index) {
  if (!m_image || !m_loaded.load()) return;
  CImageInfoForPresentation::ApplyPresentation(factory, index);
  if (m_presentation != m_defaultPresentation) InitPresentationElements();
}

void CViewerImage::UpdateOrientationLabels() {
  if (!m_image) return;
  std::vector<CString> labels;
  m_image->GetOrientation(labels);
  for (size_t i = 0; i < 4 && i < labels.size(); ++i) m_orientation[i] = labels[i].GetString();
}

std::string CViewerImage::GetOrientationLabel(int side) const {
  if (side < 0 || side > 3) return std::string();
  std::vector<std::string> labels = m_orientation;
  if (const CParametresImage* state = GetDisplayState()) {
    if (state->IsRotated()) labels = {labels[3], labels[0], labels[1], labels[2]};
    if (state->GetVerticalFlip()) std::swap(labels[0], labels[2]);
    if (state->GetHorizontalFlip()) std::swap(labels[1], labels[3]);
  }
  return labels[static_cast<size_t>(side)];
}

std::string CViewerImage::GetSideLabel(int direction, bool mammoNames) const {
  int side = direction == 0 ? 2 : direction == 2 ? 1 : direction == 4 ? 0 : direction == 6 ? 3 : -1;
  if (side < 0) return std::string();
  std::string label = GetOrientationLabel(side);
  if (mammoNames && (direction == 2 || direction == 6)) {
    int laterality = GetLaterality();
    if (laterality == E_LAT_RIGHT) {
      if (label == "R") label = _("Externe");
      else if (label == "L") label = _("Interne");
    } else if (laterality == E_LAT_LEFT) {
      if (label == "R") label = _("Interne");
      else if (label == "L") label = _("Externe");
    }
  }
  return label;
}

int CViewerImage::GetLaterality() const {
  if (!m_image) return 0;
  int code = m_image->GetLaterality();
  if (code != E_LAT_NONE) return code;
  if (!m_laterality.empty()) return CDICOMImage::GetLaterality(m_laterality.c_str());
  return 0;
}

bool CViewerImage::IsMammoFootUp() const {
  return m_series && m_series->GetModality() == nsModality::MG && GetOrientationLabel(1).rfind('F', 0) == 0;
}

bool CViewerImage::IsMammoMirrored() const {
  const CParametresImage* state = GetDisplayState();
  return m_series && m_series->GetModality() == nsModality::MG && state && state->GetVerticalFlip();
}

void CViewerImage::SwitchVerticalFlip() {
  if (CParametresImage* state = GetDisplayState()) state->SwitchVerticalFlip();
}

int CViewerImage::GetInfoPosition(const std::string& name, bool& opposite) const {
  static const struct {
    const char* name;
    int code;
    bool opposite;
  } kPositions[] = {{"RightMiddle", 0, false},       {"TopRight", 1, false},          {"TopMiddle", 2, false},
                    {"TopLeft", 3, false},           {"LeftMiddle", 4, false},        {"BottomLeft", 5, false},
                    {"BottomMiddle", 6, false},      {"BottomRight", 7, false},       {"MammoTopOpposite", 3, true},
                    {"MammoBottomOpposite", 5, true}, {"MammoOppositeSide", 4, true}};
  int code = 8;
  for (const auto& position : kPositions)
    if (name == position.name) {
      code = position.code;
      if (position.opposite) opposite = true;
    }
  if (IsMammoFootUp()) {
    // Foot up: the top and bottom rows change places.
    static const int kSwapped[9] = {0, 7, 6, 5, 4, 3, 2, 1, 8};
    code = kSwapped[code];
  }
  return code;
}

void CViewerImage::SetWindowingPresets(std::shared_ptr<const CWindowingPresets> presets) {
  Presets() = std::move(presets);
}

std::string CViewerImage::GetWindowingPresetName() const {
  const CParametresImage* state = GetDisplayState();
  if (!state || !m_image) return std::string();
  std::string found;
  std::shared_ptr<const CWindowingPresets> presets = Presets();
  int modality = m_series ? m_series->GetModality() : m_image->GetModalityType();
  CWindowingPresetsCollection collection;
  if (presets && presets->GetModalityPresets(nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(modality)),
                                             collection)) {
    std::string language = viewer::CViewerContext::Get().GetLanguage();
    for (int i = 0; i < collection.GetCount(); ++i) {
      const CPreset& preset = collection.GetAt(i);
      if (preset.GetLevel() == state->GetWindowCenter() &&
          static_cast<double>(preset.GetWidth()) == state->GetWindowWidth())
        found = preset.GetName(language.empty() ? "EN" : language);
    }
  }
  if (found.empty() && state->GetWindowCenter() == m_image->o_dGetOriginalWindowLevel() &&
      state->GetWindowWidth() == m_image->o_dGetOriginalWindowWidth())
    found = _("default");
  return found;
}

std::string CViewerImage::GetStudyInfoText() const {
  CVARNExamen* study = m_series ? m_series->GetStudy() : nullptr;
  if (!study) return std::string();
  if (m_series->GetSourceKind() == viewer::KIND_CD) return _("Study On CD");
  if (study->GetStudyNumber() == 0) return std::string();
  return std::string(_("Study N-")) + std::to_string(study->GetStudyNumber());
}

GE_Color CViewerImage::HighlightColor() {
  GE_Color color(IViewerApplication::CurrentDisplayBitDepth() >= 24 ? 0x0080FFu : 0xFFFFFFu);
  color.CalcGrayscale();
  return color;
}

bool CViewerImage::GetImageInfoText(int kind, int direction, std::string& text, bool* highlighted) const {
  text.clear();
  bool highlight = false;
  if (highlighted) *highlighted = false;
  const CParametresImage* state = GetDisplayState();
  CVARNExamen* study = m_series ? m_series->GetStudy() : nullptr;
  if (!m_image || !state || !m_series) return false;
  char buffer[1024];
  auto round = [](double value) { return static_cast<int>(std::lround(value)); };
  auto updating = [](int status) { return status >= 1 && status <= 3; };
  bool multiFrame = m_frameCount.load() > 1;
  switch (kind) {
    case 0:
    case 1:
    case 2: {
      std::string studyText, seriesText, imageText;
      if (!BuildIndexTexts(studyText, seriesText, imageText)) return false;
      text = kind == 0 ? imageText : kind == 1 ? seriesText : studyText;
      highlight = updating(kind == 0   ? m_updateStatus.load()
                           : kind == 1 ? m_series->GetState()
                                       : (study ? study->GetUpdateState() : 0));
      if (highlighted) *highlighted = highlight;
      return !text.empty();
    }
    case 3: {
      std::string preset = GetWindowingPresetName();
      if (preset.empty())
        std::snprintf(buffer, sizeof buffer, "L : %d, W : %d", round(state->GetWindowCenter()),
                      round(state->GetWindowWidth()));
      else
        std::snprintf(buffer, sizeof buffer, "L : %d, W : %d (%s)", round(state->GetWindowCenter()),
                      round(state->GetWindowWidth()), preset.c_str());
      break;
    }
    case 4:
      std::snprintf(buffer, sizeof buffer, "W: %d", round(state->GetWindowWidth()));
      break;
    case 5:
      std::snprintf(buffer, sizeof buffer, "L: %d", round(state->GetWindowCenter()));
      break;
    case 6: {
      text = state->GetZoomText();
      // Projection radiographs and mammograms also give the millimetres one screen pixel
      // shows and the size against the detector, when the pixel spacing is known.
      const int modality = m_series->GetModality();
      if ((modality == nsModality::CR || modality == nsModality::DX || modality == nsModality::MG) &&
          state->HasPixelSpacing() && state->GetMagnification() > 0) {
        const double perScreenPixel = state->GetPixelSpacing() / state->GetMagnification();
        char suffix[256];
        KxSnprintfC(suffix, sizeof suffix, "[%5.3f mm], (%d%%) ", perScreenPixel,
                      round(100.0 * state->GetScreenPixelSize() / perScreenPixel));
        text += suffix;
      }
      return true;
    }
    case 7:
      if (!multiFrame) return false;
      std::snprintf(buffer, sizeof buffer, "Frm:%4d/%d", m_currentFrame.load() + 1, m_frameCount.load());
      break;
    case 8: {
      // Only a series sent compressed names its compression.
      if (!m_series->HasCompressedFormat()) return false;
      const SDownloadSeriesInfos* first = m_series->GetFirstRecord();
      int format = first ? first->imageFormat : viewer::FORMAT_OWN;
      if (format == viewer::FORMAT_OWN) format = m_image->o_eGetFormatImage();
      int ratio = 0;
      if (format == viewer::FORMAT_WAVELET) {
        ratio = m_compression;
      } else if (format == viewer::FORMAT_JPEG && m_sizeJpeg > 0) {
        const double samples = m_image->o_bIsMonochrome() ? 1.0 : 3.0;
        ratio = round(static_cast<double>(m_image->GetUnstrechedImageWidth()) * m_image->GetUnstrechedImageHeight() *
                      samples / static_cast<double>(m_sizeJpeg));
      }
      text = GetImageFormatLabel(format, 0);
      if (ratio > 0) text += " " + std::to_string(ratio) + ":1";
      if (highlighted) *highlighted = true;
      return true;
    }
    case 9:
      if (!multiFrame || m_image->GetFrameTime() <= 0) return false;
      std::snprintf(buffer, sizeof buffer, "%2d frm/s", static_cast<int>(1000 / m_image->GetFrameTime()));
      break;
    case 11:
    case 12:
      text = GetSideLabel(direction, kind == 12);
      return !text.empty();
    case 13:
      if (!g_showStudyInfo.load()) return false;
      text = GetStudyInfoText();
      if (highlighted) *highlighted = !text.empty();
      return !text.empty();
    case 14: {
      if (!m_image->HasPartialView()) return false;
      std::string code = m_image->GetPartialViewCodeSequence();
      code.erase(0, code.find_first_not_of(' '));
      std::snprintf(buffer, sizeof buffer, "%s = %s", _("SECTION"), code.c_str());
      break;
    }
    case 15:
      text = state->GetZoomLabel();
      return true;
    default:
      return false;
  }
  text = buffer;
  return true;
}

void CViewerImage::SetShowStudyInfo(bool on) { g_showStudyInfo.store(on); }

void CViewerImage::SetShowRealNumbers(bool seriesNumber, bool imageNumber) {
  g_showRealSeriesNumber.store(seriesNumber);
  g_showRealImageNumber.store(imageNumber);
}

bool CViewerImage::BuildIndexTexts(std::string& study, std::string& series, std::string& image) const {
  study.clear();
  series.clear();
  image.clear();
  CVARNExamen* exam = m_series ? m_series->GetStudy() : nullptr;
  if (!exam) return false;
  // The study's place among the document's studies (its study number is that place).
  const int studies = std::max(viewer::CViewerContext::Get().documentStudyCount.load(), exam->GetStudyNumber() + 1);
  study = IndexText(_("St"), exam->GetStudyNumber() + 1, studies, exam->GetUpdateState());
  int seriesShown = m_series->GetSeriesIndex() + 1;
  series = IndexText(_("Se"), seriesShown, std::max(exam->GetSeriesCount(), exam->GetSerieListCount()),
                     m_series->GetState());
  if (g_showRealSeriesNumber.load()) series += RealNumber(m_seriesNumber, seriesShown);
  if (m_frameCount.load() > 1) {
    image = IndexText(_("Seq"), m_position + 1, -1, m_updateStatus.load());
  } else {
    int imageShown = m_series->GetDisplayIndex(const_cast<CViewerImage*>(this)) + 1;
    image = IndexText(_("Im"), imageShown, m_series->GetImageCount(), m_updateStatus.load());
    if (g_showRealImageNumber.load()) image += RealNumber(m_instanceNumber, imageShown);
  }
  return true;
}

bool CViewerImage::ImageInfoTextCallback(void* image, GE_Base* element) {
  auto* text = dynamic_cast<GE_StaticText*>(element);
  if (!text) return false;
  std::string value;
  bool highlighted = false;
  bool shown = image && static_cast<const CViewerImage*>(image)->GetImageInfoText(
                            text->GetCBParam(), static_cast<int>(text->GetOriginalDirection()), value, &highlighted);
  text->SetText(shown ? value : std::string());
  if (shown && highlighted) text->SetColor(HighlightColor());
  return shown;
}

// The rectangle the image library found around the breast when the mammogram loaded (the
// region brighter than the film's padding value); none for other images.
bool CViewerImage::GetBreastRect(TI_Rect& rect) const { return m_image && m_image->GetBoundingRect(&rect); }

IZoomPolicyImage* CViewerImage::GetSeriesImage(int index) const {
  return m_series ? m_series->GetImage(index) : nullptr;
}

bool CViewerImage::LoadIconFromFile(const std::string& path) {
  if (m_iconLoaded.load()) return true;
  auto icon = std::make_unique<CJPEGImage>();
  if (!icon->o_bLoadJPEG(path.c_str())) return false;
  m_icon = std::move(icon);
  m_iconLoaded.store(true);
  return true;
}

bool CViewerImage::LoadIconFromFolder() {
  std::string folder, name;
  long long size = 0;
  if (!GetImageFolder(folder) || !GetRemoteName(15, name, size)) return false;
  return LoadIconFromFile(folder + name);
}

bool CViewerImage::DownloadIcon() {
  if (m_iconLoaded.load()) return true;
  std::string base, name;
  long long size = 0;
  if (m_sizeIcon == -1 || !GetImageBaseURL(15, base) || !GetRemoteName(15, name, size)) return false;
  std::vector<unsigned char> body;
  viewer::FetchResult result =
      viewer::FetchUrl(base + name, m_record.server, body, nullptr, m_sizeIcon, m_sizeIcon + intake::kImageSizeMarginBytes);
  if (!result.complete || static_cast<long long>(body.size()) != m_sizeIcon || body.size() > 0xffffffffULL)
    return false;
  auto icon = std::make_unique<CJPEGImage>();
  if (!FillLoadBuffer(icon.get(), body.data(), body.size()) || icon->o_bLoadJPEG() != 1)
    return false;
  m_icon = std::move(icon);
  m_iconLoaded.store(true);
  return true;
}
