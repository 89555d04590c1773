// Key images of the shown study and the key object selection document made from them.
#include <viewer/KeyImages.h>

#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/FileUpload.h>
#include <viewer/ViewerContext.h>

#include <settings/ServerLogin.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <imagebank/CVARNImage.h>
#include <imagebank/CVARNKO.h>
#include <win32/errors.h>
#include <win32/files.h>
#include <win32/handles.h>
#include <win32/messagebox.h>
#include <win32/systime.h>

#include <libintl.h>

#include <atomic>
#include <cstdio>
#include <ctime>

#define _(text) gettext(text)

namespace viewer {

namespace {

// One switch for the whole process, off at the start: CreateKeySeries does nothing until it is
// turned on. It is atomic, so threads may set and read it without a lock.
std::atomic<bool> g_keyObjectSwitch{false};

// A mark counts only while its image is available. The searches and collectors below share this
// test, so they agree on which images belong to the document.
bool IsUsableMark(const CViewerImage* image) { return image && image->IsKeyImageMarked() && image->IsAvailable(); }

// Appends to the list and tells whether this series added something, not whether the list holds
// anything; callers may pass a list that is already filled.
bool CollectFromSerie(CVARNSerie* series, std::vector<CViewerImage*>& images) {
  if (!series) return false;
  const size_t before = images.size();
  const int count = series->GetImageCount();
  for (int i = 0; i < count; ++i)
    if (CViewerImage* image = series->GetImageAt(i); IsUsableMark(image)) images.push_back(image);
  return images.size() > before;
}

// A null image, a missing image object and an absent tag all read as an empty string, so callers
// have one case to test.
std::string Attribute(const CViewerImage* image, const DcmTagKey& tag) {
  std::string text;
  if (!image || !image->GetImageObject() || !image->GetImageObject()->GetInfoInDataset(tag, &text)) return "";
  return text;
}

void Warn(const std::string& text) { MessageBoxA(nullptr, text.c_str(), "KOLT OXU", MB_OK | MB_ICONWARNING); }

// A new file "VARNKeyObject<h><m><s>.dic" of the private temporary folder, created there
// exclusively: a name already taken gets a counter, so no document ever overwrites or
// follows another file. Empty when none can be made.
std::string CreateKeyObjectFile(std::string& folder, std::string& name) {
  char temp[MAX_PATH] = {};
  if (GetTempPathA(MAX_PATH, temp) == 0) return "";
  folder = temp;
  std::tm now{};
  KxLocalTime(std::time(nullptr), now);
  char base[64];
  // The numbers are not padded, so 1:23:04 and 12:03:04 both give VARNKeyObject1234; the counter
  // below keeps such names apart.
  std::snprintf(base, sizeof base, "VARNKeyObject%d%d%d", now.tm_hour, now.tm_min, now.tm_sec);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    name = attempt == 0 ? std::string(base) + ".dic" : std::string(base) + "-" + std::to_string(attempt) + ".dic";
    const std::string path = folder + name;
    // CREATE_NEW makes the test for an existing file and the creation one step. The empty file
    // then holds the name until the document is saved into it.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return path;
    }
    // Only a taken name is worth another attempt; an error such as a missing folder would come
    // back for each of the 1000 names.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return "";
  }
  return "";
}

}  // namespace

KeyObjectTitle GetKeyObjectTitle(int index) {
  // An index outside the table falls back to entry 0, with its meaning as stored in the table; a
  // valid index has its meaning translated.
  if (index < 0 || index >= kKeyObjectTitleCount)
    return {kKeyObjectTitles[0].codeValue, kKeyObjectTitleScheme, kKeyObjectTitles[0].codeMeaning};
  const KeyObjectTitleCode& title = kKeyObjectTitles[index];
  return {title.codeValue, kKeyObjectTitleScheme, gettext(title.codeMeaning)};
}

// Availability is not asked here: an image that is not available can be marked, but IsUsableMark
// leaves it out until it is.
bool ToggleKeyImageMark(CViewerImage* image) {
  if (!image || !image->GetSerie()) return false;
  image->SetKeyImageMark(!image->IsKeyImageMarked());
  return true;
}

// Goes by series order, then image order. The image found also supplies the patient and study
// attributes in FillKeyObjectDocument, so this order decides whose values the document carries.
CViewerImage* FindFirstMarkedImage(const CVARNExamen* study) {
  if (!study) return nullptr;
  for (int s = 0; s < study->GetSerieListCount(); ++s) {
    CVARNSerie* series = study->GetSerie(s);
    if (!series) continue;
    const int count = series->GetImageCount();
    for (int i = 0; i < count; ++i)
      if (CViewerImage* image = series->GetImageAt(i); IsUsableMark(image)) return image;
  }
  return nullptr;
}

bool CollectMarkedImages(const CVARNExamen* study, std::vector<CViewerImage*>& images) {
  if (study)
    for (int s = 0; s < study->GetSerieListCount(); ++s) CollectFromSerie(study->GetSerie(s), images);
  // Entries that were in the list before the call count too, so pass an empty list to learn
  // whether the study has marks.
  return !images.empty();
}

bool CollectSerieMarkedImages(const CVARNExamen* study, int seriesIndex, std::vector<CViewerImage*>& images) {
  CVARNSerie* series = study ? study->GetSerie(seriesIndex) : nullptr;
  // A missing series gives false even when the list already holds images.
  if (!series) return false;
  CollectFromSerie(series, images);
  return !images.empty();
}

bool HasMarkedImageOutsideServer(const CVARNExamen* study) {
  if (!study) return false;
  for (int s = 0; s < study->GetSerieListCount(); ++s) {
    CVARNSerie* series = study->GetSerie(s);
    // Series from the server are passed over, so one usable mark in a series of another source is
    // enough for true.
    if (!series || series->GetSourceKind() == KIND_SERVER) continue;
    std::vector<CViewerImage*> images;
    if (CollectFromSerie(series, images)) return true;
  }
  return false;
}

void ClearKeyImageMarks(CVARNExamen* study) {
  if (!study) return;
  for (int s = 0; s < study->GetSerieListCount(); ++s)
    if (CVARNSerie* series = study->GetSerie(s)) series->ClearKeyImageMarks();
}

CViewerImage* FindSingleKeyImage(const std::vector<CViewerImage*>& shownImages) {
  CViewerImage* found = nullptr;
  for (CViewerImage* image : shownImages) {
    if (!IsUsableMark(image)) continue;
    // Two different marked images make the choice ambiguous and give null, as no mark does. The
    // same image shown in two windows is still single: A, A gives A, while A, B gives null.
    if (found && found != image) return nullptr;
    found = image;
  }
  return found;
}

void SetKeyObjectSwitch(bool on) { g_keyObjectSwitch.store(on); }
bool IsKeyObjectSwitchOn() { return g_keyObjectSwitch.load(); }

// Returns false, with the document untouched, only when no usable mark exists. True does not
// promise that every marked image is referenced, since a series with missing UIDs is left out
// below.
bool FillKeyObjectDocument(const CVARNExamen* study, const KeyObjectChoice& choice, CVARNKO& document) {
  const CViewerImage* first = FindFirstMarkedImage(study);
  if (!first) return false;
  const KeyObjectTitle title = GetKeyObjectTitle(choice.titleIndex);
  document.o_vSetKOTitle(title.codeMeaning.c_str(), title.codeValue.c_str(), title.codingScheme.c_str());
  // An author or a description left empty adds no item: an item without its value is
  // not a valid document (a person name or text item must have its value).
  if (!choice.author.empty()) document.o_vAddObserverNameSequence(choice.author.c_str());
  document.o_vAddObserverTypeSequence("1000", "DCM", "ObserverType");
  if (!choice.description.empty()) document.o_vAddKODescriptionSequence(choice.description.c_str());
  document.o_vAddContentTemplateSequence("DCMR", "2010");
  // Patient and study values are taken once, from the first marked image, and stand for the whole
  // document.
  document.o_vSetPatientsName(Attribute(first, DCM_PatientName).c_str());
  document.o_vSetPatientsBirthDate(Attribute(first, DCM_PatientBirthDate).c_str());
  document.o_vSetPatientsSex(Attribute(first, DCM_PatientSex).c_str());
  document.o_vSetStudyDate(Attribute(first, DCM_StudyDate).c_str());
  document.o_vSetPatientID(Attribute(first, DCM_PatientID).c_str());
  document.o_vSetStudyInstanceUID(Attribute(first, DCM_StudyInstanceUID).c_str());
  document.o_vSetAccessionNumber(Attribute(first, DCM_AccessionNumber).c_str());

  for (int s = 0; s < study->GetSerieListCount(); ++s) {
    std::vector<CViewerImage*> images;
    if (!CollectFromSerie(study->GetSerie(s), images)) continue;
    CStringArray classes, instances;
    bool complete = true;
    for (CViewerImage* image : images) {
      const std::string sopClass = Attribute(image, DCM_SOPClassUID);
      const std::string sopInstance = Attribute(image, DCM_SOPInstanceUID);
      // One image without its class or instance UID drops the whole series, before anything of it
      // reaches the document, so a series is referenced with all its usable marked images or not
      // at all.
      if (sopClass.empty() || sopInstance.empty()) {
        complete = false;
        break;
      }
      classes.Add(sopClass.c_str());
      instances.Add(sopInstance.c_str());
    }
    if (!complete) continue;
    // The first image speaks for its series: the UIDs of the others are not compared with it.
    const std::string seriesUid = Attribute(images.front(), DCM_SeriesInstanceUID);
    const std::string studyUid = Attribute(images.front(), DCM_StudyInstanceUID);
    if (seriesUid.empty() || studyUid.empty()) continue;
    document.o_vAddCurrentRequestedProcedureEvidenceSequence(studyUid.c_str(), seriesUid.c_str(), &instances,
                                                             &classes);
    // Classes and instances are paired by index, which is why the loop above adds to both arrays
    // together.
    for (int i = 0; i < classes.GetSize(); ++i) document.o_vAddImageReferenceSequence(classes[i], instances[i]);
  }
  return true;
}

// The checks run from cheap to costly: switch, marks and source come before the dialog, so the
// user is not asked for a title that cannot be used, and no file is made until the dialog is
// accepted. With the switch off the report comes back in its default state.
KeyObjectReport CreateKeySeries(const CVARNExamen* study, int titleIndex, const KeyObjectDialog& dialog) {
  KeyObjectReport report;
  if (!IsKeyObjectSwitchOn()) return report;
  if (!FindFirstMarkedImage(study)) {
    report.outcome = KeyObjectOutcome::NoMarkedImage;
    Warn(_("You first have to select images in order to create key images"));
    return report;
  }
  if (HasMarkedImageOutsideServer(study)) {
    report.outcome = KeyObjectOutcome::MarkedOutsideServer;
    Warn(_("You have selected images stored on the CDROM - you cannot create a key series with these key images."));
    return report;
  }
  KeyObjectChoice choice;
  choice.titleIndex = titleIndex;
  if (!dialog || !dialog(titleIndex, choice)) {
    report.outcome = KeyObjectOutcome::Cancelled;
    return report;
  }
  CVARNKO document;
  FillKeyObjectDocument(study, choice, document);

  std::string folder, name;
  report.path = CreateKeyObjectFile(folder, name);
  // Set ahead of the two steps that can fail on disk, so both return NotWritten; later steps
  // replace it.
  report.outcome = KeyObjectOutcome::NotWritten;
  if (report.path.empty()) {
    report.error = _("No temporary file could be made for the key images");
    Warn(report.error);
    return report;
  }
  // The file holds patient data: it goes whatever the outcome.
  struct Remover {
    const std::string& path;
    ~Remover() { DeleteFileA(path.c_str()); }
  } remover{report.path};
  if (!document.o_vSaveDatasetIntoFile(report.path.c_str())) {
    report.error = _("The key images document could not be written");
    Warn(report.error);
    return report;
  }
  const std::string identity = BuildUserAgent();
  // Without an identity nothing is sent. The outcome alone tells the caller, as no message box is
  // shown.
  if (identity.empty()) {
    report.outcome = KeyObjectOutcome::NoIdentity;
    return report;
  }
  const CViewerContext& context = CViewerContext::Get();
  // Folder and name go separately because PostFileToServer joins them to find the file and also
  // sends the bare name as the name of the uploaded file.
  const UploadResult upload =
      PostFileToServer(identity, folder, name, context.GetCurrentServer(), context.IsCurrentServerSSL(), 0, "");
  if (!upload.posted) {
    report.outcome = KeyObjectOutcome::UploadFailed;
    report.error = upload.error;
    Warn(std::string(_("The key images could not be sent to the image server: ")) + upload.error);
    return report;
  }
  report.outcome = KeyObjectOutcome::Uploaded;
  return report;
}

}  // namespace viewer
