#include <reslicer/MPR_ExportDlgGeneration.h>

#include <reslicer/MPR_ExportProtocol.h>
#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_Window.h>
#include <reslicer/MPR_WndManager.h>

#include <catalog/Dat_ImageData.h>
#include <rastercore/TI_VolData.h>
#include <stagechain/RPL_GE.h>
#include <viewgrid/Dsp_Params.h>
#include <stagechain/RPL_Pipeline.h>
#include <corekit/VARNAccesRegistres.h>
#include <corekit/nsModality.h>
#include <imagebank/DicomTypes.h>
#include <imagebank/NewUID.h>
#include <dcmwriter/DS_DicomObjectSerializer.h>
#include <spoolkit/Config.h>
#include <spoolkit/Task.h>
#include <spoolkit/TaskManager.h>
#include <tagmodel/DE_Module.h>
#include <tagmodel/DE_Object.h>
#include <win32/cnumbers.h>
#include <win32/files.h>
#include <win32/guid.h>
#include <win32/messages.h>

#include <libintl.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Tr(const char* text) { return dgettext("KoltOXU", text); }

std::string NewGuidText() {
  GUID guid{};
  CoCreateGuid(&guid);
  RPC_CSTR text = nullptr;
  std::string out;
  if (UuidToStringA(&guid, &text) == 0 && text) {
    out = reinterpret_cast<const char*>(text);
    RpcStringFreeA(&text);
  }
  return out;
}

// The number of significant bits of a non-negative whole number (0 for 0).
int SignificantBits(long long value) {
  int bits = 0;
  while (value > 0) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

// The value "ConfFile" of HKEY_LOCAL_MACHINE\SOFTWARE\Varnworks\Spooler, its %NAME%
// references expanded; empty when the key or the value is missing.
std::string SpoolerConfigurationFile() {
  VARN_Utils::VARNAccesRegistres registry;
  CString value;
  if (!registry.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE) ||
      !registry.o_bOuvertureCleRegistre("SOFTWARE\\Varnworks\\Spooler", KEY_READ) ||
      !registry.o_bLectureValeurString("ConfFile", value))
    return std::string();
  return value.GetString();
}

fs::path DefaultSpoolFolder() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(MAX_PATH, buffer);
  return fs::path(std::string(buffer, length < MAX_PATH ? length : MAX_PATH)) / "VARN_SPOOLER";
}

}  // namespace

struct MPR_ExportDlgGeneration::Modules {
  DE_Patient patient;
  DE_GeneralStudy study;
  DE_GeneralSeries series;
  std::vector<DE_SopCommon> references;  // of the reference images written
};

MPR_ExportDlgGeneration::MPR_ExportDlgGeneration(MPR_ExportDlgSettings settings)
    : m_settings(std::move(settings)), m_modules(std::make_unique<Modules>()) {}

MPR_ExportDlgGeneration::~MPR_ExportDlgGeneration() = default;

int MPR_ExportDlgGeneration::BitsStored(float minimum, float maximum) {
  int bits = 0;
  if (minimum >= 0.0f) {
    bits = SignificantBits(static_cast<long long>(std::trunc(maximum)));
  } else {
    const int negative = SignificantBits(static_cast<long long>(std::trunc(-minimum - 1.0f)));
    const int positive = maximum <= 0.0f ? 0 : SignificantBits(static_cast<long long>(std::trunc(maximum)));
    bits = 1 + (negative > positive ? negative : positive);
  }
  if (bits % 2) ++bits;
  return bits < 8 ? 8 : bits;
}

bool MPR_ExportDlgGeneration::Begin(int referenceImages, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  Dat_ImageData* source = m_settings.source;
  if (!source) return fail(Tr("no source image"));
  if (m_settings.archive && m_settings.serverName.empty())
    return fail(Tr("the study names no image server to archive to"));
  m_referenceImages = referenceImages;

  // The export's own folder, made here and nowhere else (a name already taken is never
  // reused), for the user only.
  try {
    const fs::path spool = m_settings.spoolFolder.empty() ? DefaultSpoolFolder() : m_settings.spoolFolder;
    config::createDirectories(spool);
    for (int attempt = 0; attempt < 8 && m_folder.empty(); ++attempt) {
      const fs::path candidate = spool / ("mpr-export-" + NewGuidText());
      if (fs::create_directory(candidate)) m_folder = candidate;
    }
    if (m_folder.empty()) return fail(Tr("no private export folder could be made in ") + spool.string());
    fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::replace);
  } catch (const std::exception& e) {
    return fail(e.what());
  }

  const std::string modality = source->GetDicomImageValue(DE_Modality, 0);
  m_mr = nsModality::GetModalityTypeEx(modality.c_str()) == nsModality::MR;
  m_sopClass = m_mr ? "1.2.840.10008.5.1.4.1.1.4" : "1.2.840.10008.5.1.4.1.1.2";
  source->InitializeDEModule(m_modules->patient);
  source->InitializeDEModule(m_modules->study);
  source->InitializeDEModule(m_modules->series, true);
  m_modules->series.setDescriptor(m_settings.descriptor.c_str());
  // The planes lie in the source's patient coordinates, whose frame of reference the
  // images name. A source without one (a secondary capture, a hand-made series) gives the
  // series a frame of its own: an image with a position and orientation needs one.
  m_frameOfReference = source->GetDicomImageValue(DE_FrameOfReferenceUid, 0);
  if (m_frameOfReference.empty()) m_frameOfReference = ibdcm::NewUniqueUID(ibdcm::SeriesUIDPrefix());
  return true;
}

fs::path MPR_ExportDlgGeneration::NewFile(const char* prefix) const {
  for (;;) {
    fs::path path = m_folder / (std::string(prefix) + NewGuidText() + ".dcm");
    if (!fs::exists(path)) return path;
  }
}

bool MPR_ExportDlgGeneration::TakeImage(bool reference, int index, const TI_Raster& raster,
                                        const MPR_ExportImageGeometry& g) {
  Dat_ImageData* source = m_settings.source;
  if (!source || m_folder.empty() || !raster.data || raster.width <= 0 || raster.height <= 0) return false;

  char sopClass[65] = {};
  std::strncpy(sopClass, m_sopClass.c_str(), sizeof sopClass - 1);
  DE_SopCommon sop;
  source->InitializeSOPCommonModule(sop, sopClass);

  DE_ModuleImage image;
  source->InitializeDEModule(image);
  // Where the pixels came from: the plane and grid the engine sampled.
  image.SetImagePosition(g.position.x, g.position.y, g.position.z);
  image.SetImageOrientation(g.rowDirection.x, g.rowDirection.y, g.rowDirection.z, g.columnDirection.x,
                            g.columnDirection.y, g.columnDirection.z);
  image.SetPixelSpacing(g.rowSpacing, g.columnSpacing);
  // A thin plane samples the voxels between its neighbours: it is as thick as they are
  // (a thickness of 0 is no valid value).
  image.SetSliceThickness(g.sliceThickness > 0.0f ? g.sliceThickness : m_settings.volumeSliceThickness);
  // The series' frame of reference (the planes are in the source's patient coordinates) and
  // the acquisition attributes a CT or MR image must carry, as the source has them.
  image.SetAttribute(DE_Tag(DE_FrameOfReferenceUid), DE_TYPE_STRING, m_frameOfReference);
  for (uint32_t tag : {0x00201040u, 0x00200012u, 0x00180060u, 0x00185100u})
    image.SetAttribute(DE_Tag(static_cast<unsigned short>(tag >> 16), static_cast<unsigned short>(tag & 0xFFFFu)),
                       DE_TYPE_STRING, source->GetDicomImageValue(static_cast<E_DE_ATTRIBUTE_NAME>(tag), 0));
  const int instance = reference ? index + 1 : index + 1 + m_referenceImages;
  image.SetInstanceNumber(instance);

  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  if (localtime_r(&now, &local)) {
    image.SetContentDate(static_cast<unsigned>(local.tm_year + 1900), static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(local.tm_mday));
    image.SetContentTime(KxFormatC("%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec).c_str());
  }

  image.SetSamplePerPixel(1);
  image.SetPhotometricInterpretation(DE_MONOCHROME2);
  image.SetColumns(static_cast<unsigned short>(raster.width));
  image.SetRows(static_cast<unsigned short>(raster.height));
  image.SetBitsAllocated(16);
  image.SetPixelRepresentation(m_settings.volumeMin < 0.0f ? 1 : 0);
  const int stored = BitsStored(m_settings.volumeMin, m_settings.volumeMax);
  unsigned int flags = 0;
  const std::string modality = source->GetDicomImageValue(DE_Modality, 0);
  const nsModality::E_MODALITIES type = nsModality::GetModalityTypeEx(modality.c_str());
  if (type == nsModality::CT || type == nsModality::MR) {
    image.SetBitsStored(static_cast<unsigned short>(stored));
    image.SetHighBit(static_cast<unsigned short>(stored - 1));
    flags = DE_IMAGE_TYPE_DERIVED | DE_IMAGE_TYPE_SECONDARY | (type == nsModality::CT ? DE_IMAGE_TYPE_AXIAL : DE_IMAGE_TYPE_MPR);
  } else {
    // Another modality gets no bits stored from the volume's range, but its pixel module
    // keeps the two values it must carry: the raster's full 16 bits (an image without them
    // is refused by the toolkit's image reader, so the viewer could not show it).
    image.SetBitsStored(16);
    image.SetHighBit(15);
  }
  if (type == nsModality::CT) {
    // The pixels are the volume's raw values: its own rescale gives their Hounsfield units
    // (the volume may already hold them, when the source's rescale would be wrong).
    image.SetRescaleIntercept(m_settings.rescaleIntercept);
    image.SetRescaleSlope(m_settings.rescaleSlope);
  }
  // The algorithm's word (code strings allow no hyphen and no lower case).
  static const char* const kAlgorithm[] = {"MPVR_MPR", "MPVR_MIP", "MPVR_MINIP"};
  std::string extra = m_settings.algorithm >= 0 && m_settings.algorithm <= 2 ? kAlgorithm[m_settings.algorithm] : "";
  if (reference) extra += extra.empty() ? "REFERENCE_IMAGE" : "\\REFERENCE_IMAGE";
  image.SetImageType(flags, extra.c_str());
  image.SetWindowCenter(KxFormatC("%ld", m_settings.windowCentre).c_str());
  image.SetWindowWidth(KxFormatC("%ld", m_settings.windowWidth).c_str());

  // The pixels without the rows' padding.
  const size_t rowBytes = static_cast<size_t>(raster.width) * 2;
  const size_t stride = raster.lineBytes > 0 ? static_cast<size_t>(raster.lineBytes) : rowBytes;
  std::string pixels(rowBytes * static_cast<size_t>(raster.height), '\0');
  for (int row = 0; row < raster.height; ++row)
    std::memcpy(&pixels[static_cast<size_t>(row) * rowBytes], static_cast<const char*>(raster.data) + row * stride, rowBytes);
  image.SetPixelData(pixels.data(), static_cast<int>(pixels.size()));
  if (!reference)
    for (const DE_SopCommon& ref : m_modules->references) image.AddRefImage(ref);

  DE_Image object;
  object.setPatientModule(m_modules->patient);
  object.setGeneralStudyModule(m_modules->study);
  object.setGeneralSeriesModule(m_modules->series);
  object.setSopCommonModule(sop);
  object.setImageModule(image);
  std::unique_ptr<DS_DicomObjectSerializer> writer(DS_DicomObjectSerializerFactory::create("Image"));
  const fs::path path = NewFile(reference ? "imgref_" : "img_");
  const bool written = writer && writer->write(path.c_str(), modality.c_str(), &object, 0, 0) == 0;
  if (!written) return false;  // the engine stops: no half series goes out
  if (reference) m_modules->references.push_back(sop);
  m_files.push_back(path);
  if (m_settings.film) HandToFilm(path);
  return true;
}

void MPR_ExportDlgGeneration::HandToFilm(const fs::path& written) {
  if (!m_settings.filmWindow) return;
  fs::path handed = written;
  if (m_settings.archive) {
    // The upload deletes its own file: the film composer gets a copy of its own.
    handed = NewFile("img_");
    std::error_code failed;
    fs::copy_file(written, handed, fs::copy_options::overwrite_existing, failed);
    if (failed) return;
    m_filmCopies.push_back(handed);
  }
  std::string path = handed.string();
  ::SendMessageA(m_settings.filmWindow, MPR_kAddFileToFilmComposer, reinterpret_cast<WPARAM>(&path),
                 m_settings.filmTarget);
}

bool MPR_ExportDlgGeneration::Finish(MPR_ExportOutcome outcome, std::string* error) {
  std::error_code ignored;
  auto removeUploads = [&] {
    // Files handed to the film composer are its own now; the others go.
    if (m_settings.archive) {
      for (const fs::path& file : m_files) fs::remove(file, ignored);
      m_files.clear();
    }
    fs::remove(m_folder, ignored);  // only when nothing else is left in it
  };
  if (outcome != MPR_ExportOutcome::Completed) {
    removeUploads();
    return false;
  }
  if (!m_settings.archive || m_files.empty()) {
    // The film composer may have taken every file already: its folder goes when empty.
    fs::remove(m_folder, ignored);
    return true;
  }
  try {
    // The spooler's configuration file is the one the machine's registry names; when it
    // names none, the process's own (the default file beside the program unless the process
    // chose another).
    if (const std::string named = SpoolerConfigurationFile(); !named.empty()) config::setConfigurationFilePath(named);
    SpoolerConfig spooler;  // reads and completes the configuration file
    auto task = std::make_shared<export_::TransferTask>(m_settings.serverName, true, m_settings.https, 0);
    for (const fs::path& file : m_files)
      task->addFile(m_folder.string(), file.filename().string(), spooler.exportPath(), file.filename().string());
    const std::string study = m_settings.source ? m_settings.source->GetDicomImageValue(DE_StudyDescription, 0) : "";
    task->setDescriptor(Tr("Export") + " - " + study);
    spooler::client::ClientTaskManager manager;
    m_taskFile = manager.submit(task);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    removeUploads();
    return false;
  }
}

// ---------------------------------------------------------------- one export of a group

MPR_ExportDlgJob::MPR_ExportDlgJob(MPR_ExportDlgSettings settings)
    : m_settings(settings), m_generation(std::move(settings)) {}

MPR_ExportDlgJob::~MPR_ExportDlgJob() {
  if (m_export) {
    m_export->Cancel();
    m_export->Wait();
    m_export->Detach(this);
  }
}

bool MPR_ExportDlgJob::Start(MPR_GrpManager& group, const MPR_ExportProtocol& protocol, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (m_export) return fail(Tr("this export has already been started"));
  if (Dsp_Exporter::IsCurrentlyExporting()) return fail(Tr("another export is running"));
  const bool radial = protocol.IsKindOf("MPR_ExportRadialProtocol");
  auto* main = dynamic_cast<MPR_WndManager*>(group.GetSubManagerByRole(MPR_Role_StackMain).get());
  auto* source = radial ? dynamic_cast<MPR_WndManager*>(group.GetSubManagerByRole(MPR_Role_StackFirst).get()) : main;
  TI_Mat plane;
  if (!main || !source || !main->GetPhys2Plane(&plane)) return fail(Tr("the layout has no stack view"));
  MPR_Window* window = source->GetMPRWindow();
  RPL_Pipeline* full = window ? window->GetPipeline(1) : nullptr;
  TI_VolData* volume = group.GetVolData();
  if (!full || !volume) return fail(Tr("the stack view shows no volume"));

  // The export's pipeline: a clone of the view's full-quality pipeline (its plane frozen,
  // its parameters and volumes private); the engine makes it render raw values, with the
  // graphic elements on the reference images only.
  auto engine = std::make_unique<MPR_Export>();
  engine->SetPipeline(full->Clone());
  // What the files must say of the pixels: the volume's range and rescale, the view's window.
  m_settings.volumeMin = static_cast<float>(volume->GetMinPixelValue());
  m_settings.volumeMax = static_cast<float>(volume->GetMaxPixelValue());
  m_settings.rescaleSlope = volume->GetRescaleSlope();
  m_settings.rescaleIntercept = volume->GetRescaleIntercept();
  m_settings.volumeSliceThickness = volume->GetThickness();
  if (std::shared_ptr<Dsp_Params> view = main->GetParams()) {
    m_settings.windowCentre = view->GetWindowCentre();
    m_settings.windowWidth = view->GetWindowWidth();
  }
  m_settings.algorithm = protocol.GetProjectionMode();
  m_generation.SetSettings(m_settings);
  engine->SetVolData(volume->Clone());
  engine->SetPlaneMatrix(plane);
  engine->SetSliceThickness(group.GetExportSliceThickness());
  engine->SetAngular(radial);
  engine->SetDescriptor(m_settings.descriptor);
  engine->SetSourceImage(m_settings.source);
  engine->SetArchive(m_settings.archive);
  engine->SetFilm(m_settings.film);
  engine->SetAddRefImages(protocol.GetAddRefImage());
  if (!engine->GetParams()) return fail(Tr("the stack view has no reslice stage"));
  // The engine's own copy of the protocol, owned by this job through the parameters' slot.
  Vol_ExportProtocolDesc* copy = const_cast<MPR_ExportProtocol&>(protocol).Clone();
  m_protocol.reset(static_cast<MPR_ExportProtocol*>(copy));
  engine->GetParams()->SetExportProtocol(m_protocol.get());
  if (!engine->PreExport()) return fail(Tr("export series creation failed"));
  if (!m_generation.Begin(engine->GetAddRefImages() ? engine->GetRefImageCount() : 0, error)) return false;

  m_export = std::move(engine);
  m_export->Attach(this);
  if (!m_export->Start(m_generation)) {
    m_export->Detach(this);
    m_generation.Finish(MPR_ExportOutcome::Failed, nullptr);
    m_export.reset();
    return fail(Tr("the export could not start"));
  }
  return true;
}

void MPR_ExportDlgJob::Cancel() {
  if (m_export) m_export->Cancel();
}

void MPR_ExportDlgJob::Wait() {
  if (m_export) m_export->Wait();
}

bool MPR_ExportDlgJob::IsRunning() const { return m_export && m_export->GetState() != ExportState_Finished; }

MPR_ExportOutcome MPR_ExportDlgJob::GetOutcome() const {
  return m_export ? m_export->GetOutcome() : MPR_ExportOutcome::Running;
}

std::string MPR_ExportDlgJob::GetOutputMessage() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_message;
}

void MPR_ExportDlgJob::SetMessage(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_message = text;
  }
  if (m_settings.statusWindow) ::PostMessageA(m_settings.statusWindow, MPR_kExportStatusChanged, 0, 0);
}

void MPR_ExportDlgJob::Update(FWK::GSubject* subject) {
  auto* engine = dynamic_cast<MPR_Export*>(subject);
  if (!engine) return;
  switch (engine->GetState()) {
    case ExportState_Started: SetMessage(Tr("Export started")); break;
    case ExportState_InProgress: SetMessage(Tr("Export in progress...")); break;
    case ExportState_Finished: {
      // The hand-over ends here, on the worker thread, before the end is told.
      std::string error;
      const MPR_ExportOutcome outcome = engine->GetOutcome();
      const bool handed = m_generation.Finish(outcome, &error);
      if (outcome == MPR_ExportOutcome::Cancelled) {
        SetMessage(Tr("Export cancelled."));
      } else if (outcome != MPR_ExportOutcome::Completed || !handed) {
        SetMessage(Tr("Export failed.") + (error.empty() ? std::string() : " " + error));
      } else {
        SetMessage(m_settings.archive ? Tr("All images stored in the queue.")
                                      : Tr("All images are present on film composer."));
      }
      break;
    }
    default: break;
  }
}
