// The generation behind the MPR export dialog: every image the export engine renders
// (MPR_Export.h) becomes a CT or MR Image Storage DICOM file written through dcmwriter,
// with the geometry of the plane actually sampled; the files go to the image server
// through the spooler (one upload task in the exchange directory, spoolkit) and/or one by
// one to the viewer's film composer (message 1324 sent to its main window).
//
// Files are created in a folder of this export's own, made exclusively below the spool
// folder and readable by the user only; an upload's files are deleted by the spooler after
// their upload. A cancelled or failed export hands nothing to the spooler and removes the
// files it wrote that were not handed over.
#pragma once

#include <reslicer/MPR_Export.h>

#include <foundation/GSubject.h>

#include <win32/messages.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Dat_ImageData;
class MPR_GrpManager;

// The message that hands one file to the film composer: wParam the address of a
// std::string holding the path, lParam the main window object.
inline constexpr UINT MPR_kAddFileToFilmComposer = 1324;

struct MPR_ExportDlgSettings {
  Dat_ImageData* source = nullptr;  // the series' typical image (patient, study, series)
  std::string descriptor;           // the series description
  bool archive = false;             // upload through the spooler
  bool film = false;                // hand to the film composer
  HWND filmWindow = nullptr;        // the application's main window
  LPARAM filmTarget = 0;            // the main window object
  std::string serverName;           // the image server of the study (archive)
  bool https = false;
  // The spool folder ("" : the temporary folder's "VARN_SPOOLER").
  std::filesystem::path spoolFolder;
  // The volume's raw range (bits stored, pixel representation) and the display window in
  // Hounsfield units (or the modality's values).
  float volumeMin = 0.0f, volumeMax = 0.0f;
  float volumeSliceThickness = 0.0f;  // the thickness of a thin plane
  // The volume's rescale from its raw values to the modality's (Hounsfield units for CT):
  // the exported pixels are the volume's raw values.
  float rescaleSlope = 1.0f, rescaleIntercept = 0.0f;
  long windowCentre = 0, windowWidth = 0;
  int algorithm = 0;  // 0 average, 1 MIP, 2 MinIP
  HWND statusWindow = nullptr;  // receives message 1034 at every change of the status text
};

class MPR_ExportDlgGeneration : public MPR_ExportSink {
 public:
  explicit MPR_ExportDlgGeneration(MPR_ExportDlgSettings settings);
  ~MPR_ExportDlgGeneration() override;

  // Replaces the settings (before Begin).
  void SetSettings(const MPR_ExportDlgSettings& settings) { m_settings = settings; }
  // Makes the export's own folder and the series' shared modules. False, with the reason,
  // when the source is missing, an archive has no server, or the folder cannot be made.
  bool Begin(int referenceImages, std::string* error);
  bool TakeImage(bool reference, int index, const TI_Raster& raster, const MPR_ExportImageGeometry& geometry) override;
  // After the run: a completed archive export submits its upload task (false, with the
  // reason, when the spooler refuses it: the files are then removed); a cancelled or failed
  // one removes what was not handed over.
  bool Finish(MPR_ExportOutcome outcome, std::string* error);

  const std::filesystem::path& Folder() const { return m_folder; }
  // The files written for the upload (or, film only, those handed over), in order.
  const std::vector<std::filesystem::path>& Files() const { return m_files; }
  const std::filesystem::path& TaskFile() const { return m_taskFile; }
  const std::string& SopClassUid() const { return m_sopClass; }

  // Bits stored for a raw range: the significant bits (one more for a sign), raised to
  // an even number and to at least 8.
  static int BitsStored(float minimum, float maximum);

 private:
  std::filesystem::path NewFile(const char* prefix) const;
  void HandToFilm(const std::filesystem::path& written);

  struct Modules;
  MPR_ExportDlgSettings m_settings;
  std::unique_ptr<Modules> m_modules;
  std::string m_sopClass;
  std::string m_frameOfReference;  // the source's, or a new one when it has none
  bool m_mr = false;
  std::filesystem::path m_folder;
  std::vector<std::filesystem::path> m_files;       // for the upload, or the film's
  std::vector<std::filesystem::path> m_filmCopies;  // copies handed to the film composer
  std::filesystem::path m_taskFile;
  int m_referenceImages = 0;
};

// The message that tells the export dialog its status text changed.
inline constexpr UINT MPR_kExportStatusChanged = 1034;

// One export of an MPR group's stack, started from the user-interface thread and generated
// on the engine's worker thread while the user goes on working: the engine gets private
// clones of the stack's main view (its first view for a radial fan), the volume and the
// protocol; the generation writes and hands over the files. The status text follows the
// engine's states; a cancelled or failed export is told as such, never as done.
class MPR_ExportDlgJob : public FWK::GObserver {
 public:
  explicit MPR_ExportDlgJob(MPR_ExportDlgSettings settings);
  // Cancels a running export and waits for its end.
  ~MPR_ExportDlgJob() override;
  MPR_ExportDlgJob(const MPR_ExportDlgJob&) = delete;
  MPR_ExportDlgJob& operator=(const MPR_ExportDlgJob&) = delete;

  // Starts the export of the protocol (cloned). False, with the reason, when another export
  // runs, the group has no stack view or volume, the series cannot be laid out, or the
  // generation cannot begin; nothing is written then.
  bool Start(MPR_GrpManager& group, const MPR_ExportProtocol& protocol, std::string* error);
  void Cancel();
  void Wait();
  bool IsRunning() const;
  MPR_ExportOutcome GetOutcome() const;
  std::string GetOutputMessage() const;
  const MPR_ExportDlgGeneration& Generation() const { return m_generation; }
  // The engine's state changes (on the thread that makes them).
  void Update(FWK::GSubject* subject) override;

 private:
  void SetMessage(const std::string& text);

  MPR_ExportDlgSettings m_settings;
  MPR_ExportDlgGeneration m_generation;
  std::unique_ptr<MPR_ExportProtocol> m_protocol;  // the engine's protocol
  std::unique_ptr<MPR_Export> m_export;
  mutable std::mutex m_lock;
  std::string m_message;
};
