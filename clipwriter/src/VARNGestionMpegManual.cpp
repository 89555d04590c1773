/*
 * Drives an AviGen writer through the two passes of an Xvid encoding. The first pass makes a work
 * folder, writes a by-product movie there and leaves a statistics file; the second reads that file
 * and writes the real output. Each pass is opened, fed with frames and then closed, which deletes
 * the writer so that the next can start. m_pAviGen and m_bCodecOpen together hold the state of the
 * pass. Helpers throw, while the pass steps catch, keep the text in m_strLastError and return
 * false.
 */
#include <clipwriter/AviGen.h>
#include <clipwriter/GestionMpegException.h>
#include <clipwriter/VARNGestionMpegManual.h>

#include <corekit/CFileOperation.h>
#include <corekit/CGuid.h>
#include <win32/diagnostics.h>

namespace namespaceVARNGestionMpeg {

namespace {

void Step(const char* text) { KxDiagnosticAt(KxLevel::Trace, "%s\n", text); }

bool EndsWithSeparator(const std::string& path) { return !path.empty() && (path.back() == '\\' || path.back() == '/'); }

}  // namespace

VARNGestionMpegManual::VARNGestionMpegManual() : m_bCodecOpen(0), m_pAviGen(nullptr), m_iNbFrames(0) {}

// A running pass is not copied: the copy starts closed and without a writer. It does name the same
// work folder and statistics file as the source.
VARNGestionMpegManual::VARNGestionMpegManual(const VARNGestionMpegManual& other)
    : m_strLastError(other.m_strLastError),
      m_bCodecOpen(0),
      m_strFicStatFirstPass(other.m_strFicStatFirstPass),
      m_strSubDirectory(other.m_strSubDirectory),
      m_strWorkFolder(other.m_strWorkFolder),
      m_pAviGen(nullptr),
      m_callback(other.m_callback),
      m_iNbFrames(other.m_iNbFrames) {}

VARNGestionMpegManual& VARNGestionMpegManual::operator=(const VARNGestionMpegManual& other) {
  if (this != &other) {
    // The writer held here is dropped, so a pass open in this object ends. The source's pass is
    // not taken over.
    delete m_pAviGen;
    m_pAviGen = nullptr;
    m_bCodecOpen = 0;
    m_strLastError = other.m_strLastError;
    m_strFicStatFirstPass = other.m_strFicStatFirstPass;
    m_strSubDirectory = other.m_strSubDirectory;
    m_strWorkFolder = other.m_strWorkFolder;
    m_callback = other.m_callback;
    m_iNbFrames = other.m_iNbFrames;
  }
  return *this;
}

VARNGestionMpegManual::~VARNGestionMpegManual() { delete m_pAviGen; }

void VARNGestionMpegManual::o_SetSubDirectory(const char* folder) { m_strSubDirectory = folder ? folder : ""; }

void VARNGestionMpegManual::o_SetProgressCallback(void (*function)(void*), void* context) {
  m_callback.setCallback(function, context);
}

bool VARNGestionMpegManual::Fail(const std::string& text) {
  m_strLastError = text;
  KxDiagnosticAt(KxLevel::Error, "ZMPEG4 ERROR :%s\n", text.c_str());
  return false;
}

// Must come before the statistics name and the bitrate are set, because both are written into the
// codec state loaded here.
void VARNGestionMpegManual::o_LoadConfigCodec(const std::string& folder) {
  if (!m_pAviGen) throw GestionMpegException("m_pAviGen NULL");
  if (!m_pAviGen->LoadCodecConfig(folder.c_str())) throw GestionMpegException(m_pAviGen->GetLastErrorMessage());
}

// Everything the writer needs is set before Open. The flag m_bCodecOpen is raised last, so after a
// failure the writer may exist while frames are still refused.
void VARNGestionMpegManual::o_bEncodeInit(long framesPerSecond, int width, int height, const std::string& file) {
  if (!m_pAviGen) throw GestionMpegException("m_pAviGen NULL");
  m_pAviGen->SetRate(static_cast<int>(framesPerSecond));
  if (!m_pAviGen->SetFrameFormat(width, height, 24))
    throw GestionMpegException("frame size " + std::to_string(width) + " x " + std::to_string(height) +
                               " cannot be written as a movie");
  m_pAviGen->SetCompressor(AviGen::E_COMP_XVID);
  m_pAviGen->SetFileName(file.c_str());
  const HRESULT r = m_pAviGen->Open();
  if (r < 0) throw GestionMpegException(m_pAviGen->GetLastErrorMessage());
  // 1 is S_FALSE, which passes the test for negative results although no movie was opened, so it
  // needs a check of its own.
  if (r == 1) throw GestionMpegException("No format selected, aborted");
  m_bCodecOpen = 1;
}

void VARNGestionMpegManual::o_bEncodeEnd() {
  if (!m_pAviGen) return;
  const bool whole = m_pAviGen->Close();
  // Copied into a string because the writer that supplies the text is deleted before the text is
  // thrown.
  const std::string error = m_pAviGen->GetLastErrorMessage();
  // Cleared for both outcomes: whether or not the movie was completed, no writer is left after
  // this method.
  m_bCodecOpen = 0;
  if (!whole) {
    // A movie that could not be completed is of no use: it goes with the writer.
    m_pAviGen->Discard();
    delete m_pAviGen;
    m_pAviGen = nullptr;
    throw GestionMpegException(error);
  }
  delete m_pAviGen;
  m_pAviGen = nullptr;
}

bool VARNGestionMpegManual::o_InitCodecFirstPasse(const long& framesPerSecond, const int& width, const int& height,
                                                  const char* configFolder, const int& bitrate) {
  try {
    if (!m_pAviGen) m_pAviGen = new AviGen();
    // The count restarts only here, not in the second pass. Ten frames sent through both passes
    // therefore end at 20, which lets a progress display cover the whole run.
    m_iNbFrames = 0;
    Step("ZMPEG 0: Test existence r\xe9pertoires de configuration du codec");
    if (!configFolder || !VARN_Utils::CFileOperation::IsDirectoryExist(CString(configFolder)))
      throw GestionMpegException("le repertoire de configuration Xvid pour la premi\xe8re passe n'existe pas");
    Step("ZMPEG 1: recuperation repertoire temporaire de windows");
    VARN_Utils::CFileOperation files;
    CString temp;
    if (!files.GetWindowDirectoryTemp(temp))
      throw GestionMpegException("erreur pour recuperer le repertoire temporaire de windows :" + files.GetErrorString());
    Step("ZMPEG 2: creation guid");
    VARN_Utils::CGuid guids;
    std::string guid;
    if (!guids.GetGuid(guid)) throw GestionMpegException("erreur getGuid");
    Step("ZMPEG 3: creation repertoire temporaire de travail");
    std::string folder = temp.GetString();
    // The parts are joined with exactly one separator where one is lacking: C:\Temp, subdirectory
    // clips and a guid G give C:\Temp\clips\G. The guid keeps the statistics of separate runs
    // apart.
    if (!EndsWithSeparator(folder)) folder += '\\';
    if (!m_strSubDirectory.empty()) {
      folder += m_strSubDirectory;
      if (!EndsWithSeparator(folder)) folder += '\\';
    }
    folder += guid;
    // Remembered before the folder is created, so that cleanup can find it even when creation
    // stops part way.
    m_strWorkFolder = folder;
    if (!files.createRecursiveFolder(CString(folder.c_str())))
      throw GestionMpegException("Erreur creationRepertoire :" + folder + " msg:" + files.GetErrorString());
    Step("ZMPEG 4: creation nom fichiers temporaires xvid");
    const std::string stats = folder + "\\stats.pass";
    m_strFicStatFirstPass = stats;
    // Only the statistics of this pass are used later; the movie stays in the work folder and is
    // removed with it.
    const std::string movie = folder + "\\resu.avi";
    Step("ZMPEG 5: LoadConfigCodec");
    o_LoadConfigCodec(configFolder);
    Step("ZMPEG 6: SetFicStatFirstPasseXvid");
    // AviGen refuses the name while no codec state is loaded, and also when it is longer than 259
    // characters, so a deep temporary folder can make this step fail.
    if (!m_pAviGen->SetStatFile(stats.c_str()))
      throw GestionMpegException("erreur pour Affecter une valeur au nom de fichier stat");
    Step("ZMPEG 7: o_bSetEncodingPropertiesWithComp");
    m_pAviGen->SetBitrate(bitrate);
    Step("ZMPEG 8: initialisation codec");
    o_bEncodeInit(framesPerSecond, width, height, movie);
    return true;
  } catch (const GestionMpegException& e) {
    return Fail(e.what());
  } catch (...) {
    return Fail("erreur inconnue o_InitCodecFirstPasse");
  }
}

bool VARNGestionMpegManual::o_InitCodecSecondPasse(const long& framesPerSecond, const int& width, const int& height,
                                                   const char* configFolder, const int& bitrate,
                                                   const char* outputFile) {
  try {
    // A writer still present means that the first pass was not closed, so its statistics may be
    // incomplete.
    if (m_pAviGen) throw GestionMpegException("m_pAviGen devrait etre NULL au debut de l initialisation");
    m_pAviGen = new AviGen();
    Step("ZMPEG 0: Test existence r\xe9pertoires de configuration du codec");
    if (!configFolder || !VARN_Utils::CFileOperation::IsDirectoryExist(CString(configFolder)))
      throw GestionMpegException("le repertoire de configuration Xvid pour la seconde passe n existe pas");
    Step("ZMPEG 1: Test existence fichier stat premiere passe");
    // The name comes from o_InitCodecFirstPasse of this object, or from the object it was copied
    // from; without a first pass it is empty.
    if (m_strFicStatFirstPass.empty() ||
        !VARN_Utils::CFileOperation::IsFileExist(CString(m_strFicStatFirstPass.c_str())))
      throw GestionMpegException("le fichier resultat de la premiere passe n existe pas");
    Step("ZMPEG 2: LoadConfigCodec");
    o_LoadConfigCodec(configFolder);
    Step("ZMPEG 3: SetFicStatFirstPasseXvid");
    if (!m_pAviGen->SetStatFile(m_strFicStatFirstPass.c_str()))
      throw GestionMpegException("erreur pour Affecter une valeur au nom de fichier stat");
    Step("ZMPEG 4: o_bSetEncodingPropertiesWithComp");
    m_pAviGen->SetBitrate(bitrate);
    Step("ZMPEG 5: initialisation codec");
    o_bEncodeInit(framesPerSecond, width, height, outputFile ? outputFile : "");
    return true;
  } catch (const GestionMpegException& e) {
    return Fail(e.what());
  } catch (...) {
    return Fail("erreur inconnue o_InitCodecSecondPasse");
  }
}

bool VARNGestionMpegManual::o_AddFrame(unsigned char* pixels) {
  try {
    // Without a writer (after the end of a pass) that is the first thing to say.
    if (!m_pAviGen) throw GestionMpegException("m_pAviGen NULL");
    if (!m_bCodecOpen) throw GestionMpegException("Le codec n'a pas \xe9t\xe9 initialis\xe9 correctement");
    if (m_pAviGen->AddFrame(pixels) != AVIERR_OK) throw GestionMpegException(m_pAviGen->GetLastErrorMessage());
    // Only accepted frames count. The count goes up before the callback runs, so a callback that
    // asks for it sees the current frame included.
    ++m_iNbFrames;
    m_callback.call();
    return true;
  } catch (const GestionMpegException& e) {
    return Fail(e.what());
  } catch (...) {
    return Fail("erreur inconnue o_AddFrame");
  }
}

bool VARNGestionMpegManual::o_NotifieFinPasse() {
  try {
    if (!m_pAviGen) throw GestionMpegException("m_pAviGen NULL");
    // Reached when the writer was created but its opening failed. After a normal end the writer is
    // gone, and a second call stops at the check above.
    if (!m_bCodecOpen) throw GestionMpegException("tentative de fermeture d'un codec d\xe9j\xe0 ferm\xe9");
    o_bEncodeEnd();
    return true;
  } catch (const GestionMpegException& e) {
    return Fail(e.what());
  } catch (...) {
    return Fail("erreur inconnue o_NotifieFinPasse");
  }
}

// Can be called in any state, and does nothing without a writer. The last error text and the work
// folder are left as they are.
void VARNGestionMpegManual::o_AbandonPasse() {
  if (!m_pAviGen) return;
  m_pAviGen->Discard();
  delete m_pAviGen;
  m_pAviGen = nullptr;
  m_bCodecOpen = 0;
}

// The stored name is not cleared, so the existence check is what makes a repeated call do nothing.
// Only the guid folder is removed; the subdirectory above it stays.
void VARNGestionMpegManual::o_cleanTemporayDirectory() {
  if (m_strWorkFolder.empty()) return;
  CString folder(m_strWorkFolder.c_str());
  VARN_Utils::CFileOperation::RemoveEndBackSlashDirectoryPath(folder);
  if (VARN_Utils::CFileOperation::IsDirectoryExist(folder))
    VARN_Utils::CFileOperation::DeleteRecursiveFolder(folder.GetString(), false);
}

}  // namespace namespaceVARNGestionMpeg
