/*
 * Turns the frames of a DICOM image into an AVI movie: uncompressed, with Xvid in two passes or
 * with DivX in three. CSourceHandler reads the image's properties and renders one frame at a time
 * into its own bitmap, and VARNGestionMpeg hands those pixels to AviGen. A source must be set
 * first, since its size, frame count and rate drive the rest. Each compressed pass sets its
 * properties and then encodes, with the writer reset between passes. Inner steps throw
 * GestionMpegException, which the three outer encoding calls turn into false and a stored message.
 */
#include <clipwriter/AviGen.h>
#include <clipwriter/GestionMpegException.h>
#include <clipwriter/VARNGestionMpeg.h>

#include "FrameRenderer.h"

#include <corekit/CFileOperation.h>
#include <corekit/CGuid.h>
#include <corekit/CVARNJournal.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/DicomTypes.h>
#include <win32/diagnostics.h>
#include <win32/files.h>
#include <win32/handles.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace namespaceVARNGestionMpeg {

namespace {

// Frames per second when the image gives no usable frame time.
constexpr int kDefaultFrameRate = 12;

// Reads a whole decimal number that may carry padding. Spaces are cut from both ends and NULs from
// the tail, because std::from_chars skips neither. "+12 " gives 12, while "12a" and a blank text
// give false.
bool ParseInt(const std::string& text, long& value) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\0')) --e;
  // std::from_chars takes a minus sign but no plus sign.
  if (b < e && text[b] == '+') ++b;
  auto [end, ec] = std::from_chars(text.data() + b, text.data() + e, value);
  return ec == std::errc() && end == text.data() + e && b < e;
}

// Short loops are stretched so that players show them: 2 or 3 frames are written twice,
// 1 frame four times.
int Repeats(int count) { return count >= 4 ? 1 : count >= 2 ? 2 : 4; }

// An empty folder stays empty, so it does not turn into the root of the drive.
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

}  // namespace

// ---- source ---------------------------------------------------------------------------

CSourceHandler::CSourceHandler() : m_pPicture(std::make_unique<CGBitmap>()) { o_vForget(); }

// The image pointer is shared and not owned by either handler, but the copy gets a bitmap of its
// own, so rendering through one does not overwrite pixels handed out by the other.
CSourceHandler::CSourceHandler(const CSourceHandler& other)
    : m_pImage(other.m_pImage),
      m_eFormat(other.m_eFormat),
      m_iMode(other.m_iMode),
      m_strSOPInstanceUID(other.m_strSOPInstanceUID),
      m_iInstanceNumber(other.m_iInstanceNumber),
      m_iNumberOfFrames(other.m_iNumberOfFrames),
      m_iFrameRate(other.m_iFrameRate),
      m_lRawKiloBits(other.m_lRawKiloBits),
      m_bMonochrome(other.m_bMonochrome),
      m_iWidth(other.m_iWidth),
      m_iHeight(other.m_iHeight),
      m_iBits(other.m_iBits),
      m_iFrameCount(other.m_iFrameCount),
      m_bValid(other.m_bValid),
      m_pPicture(std::make_unique<CGBitmap>()),
      m_strLastError(other.m_strLastError) {}

// m_pPicture is left out on purpose of the list below: this handler keeps its own bitmap, and
// pixels it has already handed out stay where they are.
CSourceHandler& CSourceHandler::operator=(const CSourceHandler& other) {
  if (this != &other) {
    CSourceHandler copy(other);
    std::swap(m_pImage, copy.m_pImage);
    m_eFormat = copy.m_eFormat;
    m_iMode = copy.m_iMode;
    m_strSOPInstanceUID = copy.m_strSOPInstanceUID;
    m_iInstanceNumber = copy.m_iInstanceNumber;
    m_iNumberOfFrames = copy.m_iNumberOfFrames;
    m_iFrameRate = copy.m_iFrameRate;
    m_lRawKiloBits = copy.m_lRawKiloBits;
    m_bMonochrome = copy.m_bMonochrome;
    m_iWidth = copy.m_iWidth;
    m_iHeight = copy.m_iHeight;
    m_iBits = copy.m_iBits;
    m_iFrameCount = copy.m_iFrameCount;
    m_bValid = copy.m_bValid;
    m_strLastError = copy.m_strLastError;
  }
  return *this;
}

CSourceHandler::~CSourceHandler() = default;

// Returns to the state without a source: -1 stands for no instance number, a rate of 0 for none
// known, and m_bValid at false makes o_pucRenderFrame refuse. The bitmap is kept for later frames.
void CSourceHandler::o_vForget() {
  m_pImage = nullptr;
  m_eFormat = E_FORMAT_UNKNOWN;
  m_iMode = 0;
  m_strSOPInstanceUID.clear();
  m_iInstanceNumber = -1;
  m_iNumberOfFrames = 1;
  m_iFrameRate = 0;
  m_lRawKiloBits = 0;
  m_bMonochrome = false;
  m_iWidth = m_iHeight = m_iBits = m_iFrameCount = 0;
  m_bValid = false;
  m_strLastError.clear();
}

// Everything is forgotten before the first check, so a refused image cannot leave the previous
// source in force. Some fields may be filled when a later check fails; m_bValid, set last, tells
// whether they count. An instance number that is absent or no number becomes -1, and such a frame
// count becomes 1.
bool CSourceHandler::o_bSetSourceInfo(E_FORMAT_IMAGES format, CDICOMImage* image) {
  o_vForget();
  m_pImage = image;
  m_eFormat = format;
  if (format != E_FORMAT_DICOM) {
    m_strLastError =
        "o_bSetSourceInfo In AVI_SOURCE_VARNIMAGE Cant o_bSourceInfo from other sources than E_FORMAT_DICOM, have to "
        "be a multi image";
    return false;
  }
  if (!image || !image->o_pGetDicomImage()) {
    m_strLastError = "o_bSourceInfo Error o_pGetDicomImage()";
    return false;
  }
  std::string text;
  if (image->GetStringVREx(DCM_SOPInstanceUID, text, false, 0)) m_strSOPInstanceUID = text;
  long value = 0;
  text.clear();
  m_iInstanceNumber = image->GetStringVREx(DCM_InstanceNumber, text, false, 0) && ParseInt(text, value)
                          ? static_cast<int>(value)
                          : -1;
  text.clear();
  // The count stated in the header, used here only to decide whether a frame rate is looked for.
  // The encoding loops are bounded by m_iFrameCount, which comes from the image object.
  m_iNumberOfFrames =
      image->GetStringVREx(DCM_NumberOfFrames, text, false, 0) && ParseInt(text, value) ? static_cast<int>(value) : 1;
  m_iWidth = image->GetUnstrechedImageWidth();
  m_iHeight = image->GetUnstrechedImageHeight();
  m_bMonochrome = image->o_bIsMonochrome() != 0;
  // Same rule as in RenderFrame: colour counts as 24 bits per pixel, monochrome as its own depth.
  m_iBits = m_bMonochrome ? image->o_iGetDepth() : 24;
  m_iFrameCount = image->o_nGetNumberOfFrame();
  if (m_iWidth <= 0 || m_iHeight <= 0 || m_iFrameCount <= 0) {
    m_strLastError = "o_bSourceInfo Error o_bGetInfosImage()";
    return false;
  }
  // Otherwise m_iFrameRate stays 0, and o_bSetSource then keeps the rate the encoder already has.
  if (m_iNumberOfFrames > 1) {
    // Frame Time in milliseconds; none, 0 or text that is no number gives no rate, and
    // the default rate stands in.
    double ms = 0;
    text.clear();
    if (image->GetStringVREx(DCM_FrameTime, text, false, 0)) {
      size_t b = 0, e = text.size();
      while (b < e && text[b] == ' ') ++b;
      while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\0')) --e;
      if (b < e && text[b] == '+') ++b;
      auto [end, ec] = std::from_chars(text.data() + b, text.data() + e, ms);
      // std::from_chars can succeed on the start of a text, so "40ms" is turned into 0 here
      // instead of passing as 40.
      if (ec != std::errc() || end != text.data() + e) ms = 0;
    }
    if (std::isfinite(ms) && ms > 0) {
      // Rounded to whole frames per second and held between 1 and 1000: 40 ms gives 25 and 33.3 ms
      // gives 30, while 5000 ms would round to 0 and becomes 1, and 0.5 ms would give 2000 and
      // becomes 1000. The limits are applied before the cast, so a tiny frame time cannot overflow
      // the int.
      const double rate = std::floor(1000.0 / ms + 0.5);
      m_iFrameRate = rate < 1 ? 1 : rate > 1000 ? 1000 : static_cast<int>(rate);
    } else {
      m_iFrameRate = kDefaultFrameRate;
    }
  }
  // Size of the uncompressed clip in thousands of bits: 100 frames of 512 x 512 pixels at 8 bits
  // are 209715200 bits, stored as 209715. The first factor is widened to 64 bits because the
  // product can exceed an int.
  m_lRawKiloBits = static_cast<long>(static_cast<int64_t>(m_iWidth) * m_iHeight * m_iFrameCount *
                                     (m_bMonochrome ? image->o_iGetDepth() : 24) / 1000);
  m_bValid = true;
  return true;
}

// Draws one frame with the image's original window and its rescale, with no turn, flip or
// inversion, not even for MONOCHROME1. The pixels returned belong to m_pPicture and are replaced
// by the next call, so a caller must have finished with them by then. On failure the result is
// null and the reason is in m_strLastError.
unsigned char* CSourceHandler::o_pucRenderFrame(int frame) {
  if (!m_bValid || !m_pImage) {
    m_strLastError = "No source has been set.";
    return nullptr;
  }
  detail::RenderSettings s;
  // RenderSettings holds whole numbers, so fractions are cut: a width of 350.7 becomes 350.
  s.windowWidth = static_cast<int>(m_pImage->o_dGetOriginalWindowWidth());
  s.windowCenter = static_cast<int>(m_pImage->o_dGetOriginalWindowLevel());
  const bool rescaled = m_pImage->o_nHasRescaling() != 0;
  // Without rescaling, slope 1 and intercept 0 leave the stored values unchanged.
  s.slope = rescaled ? m_pImage->o_dGetRescaleSlope() : 1.0;
  s.intercept = rescaled ? m_pImage->o_dGetRescaleIntercept() : 0.0;
  s.invert = false;
  s.followMonochrome1 = false;
  try {
    detail::RenderFrame(m_pImage, *m_pPicture, s, frame);
  } catch (const detail::RenderFailure& f) {
    m_strLastError = f.text;
    return nullptr;
  }
  return m_pPicture->GetData();
}

// ---- encoder --------------------------------------------------------------------------

VARNGestionMpeg::VARNGestionMpeg(int registerCodecs)
    : m_strOutputFile("Default"),
      m_iFrameRate(15),
      m_iCompressor(E_NONE),
      m_bWriterOpen(false),
      m_bEncoding(false),
      m_iFramesInPass(0),
      m_iFramesThisPass(0),
      m_iRegisterCodecs(registerCodecs),
      m_pAviGen(std::make_unique<AviGen>()),
      m_iProgress(0),
      m_iProgressTarget(0),
      m_pJournal(nullptr) {
  // The same flag decides on deregistering in the destructor, which keeps the two calls paired.
  if (m_iRegisterCodecs) ibdcm::RegisterCodecs();
}

VARNGestionMpeg::~VARNGestionMpeg() {
  // Destroyed by hand so that the writer goes before the codecs are deregistered; as a plain
  // member it would go after them.
  m_pAviGen.reset();
  if (m_iRegisterCodecs) ibdcm::DeregisterCodecs();
}

// The text travels as an argument of "%s", so a percent sign in it is printed and not read as a
// format. Without a journal only the diagnostic output gets it.
void VARNGestionMpeg::Step(const char* text) {
  KxDiagnostic("%s\n", text);
  if (m_pJournal) m_pJournal->WriteVARNLog(1, "%s", text);
}

// Common exit of the failed encoding calls: it stores the message, clears m_bEncoding so that
// o_iGetEncodingProcessPercent drops to 0, and returns false for the caller to pass on. The DivX
// path asks for a journal entry, the other two do not.
bool VARNGestionMpeg::Fail(const std::string& text, bool toJournal) {
  m_strLastError = text;
  m_bEncoding = false;
  KxDiagnosticAt(KxLevel::Error, "ZMPEG4 ERROR :%s\n", text.c_str());
  if (toJournal && m_pJournal) m_pJournal->WriteVARNLog(1, "ZMPEG4 ERROR : %s", text.c_str());
  return false;
}

bool VARNGestionMpeg::o_bSetSource(E_FORMAT_IMAGES format, CDICOMImage* image) {
  if (m_pJournal) m_pJournal->WriteVARNogChapter("Set Source");
  // On failure the detailed text goes to the journal, while m_strLastError gets a general one,
  // which is what o_strGetLastErrorMessage then returns.
  if (!m_source.o_bSetSourceInfo(format, image)) {
    if (m_pJournal) m_pJournal->WriteVARNLog(1, "erreur : %s", m_source.o_strGetLastError().c_str());
    m_strLastError = "erreur o_bSetSource";
    return false;
  }
  // A source without a rate keeps the one in force, which is 15 after construction.
  if (m_source.o_iGetFrameRate() > 0) m_iFrameRate = m_source.o_iGetFrameRate();
  return true;
}

void VARNGestionMpeg::o_SetProgressCallback(void (*function)(void*), void* context) {
  m_callback.setCallback(function, context);
}

// Progress of the current pass alone, so it starts again with every pass. With 6 writes due, 2
// done give 33. The test also keeps a zero out of the division.
int VARNGestionMpeg::o_iGetEncodingProcessPercent() const {
  if (!m_bEncoding || m_iFramesInPass <= 0) return 0;
  return m_iFramesThisPass * 100 / m_iFramesInPass;
}

// Progress over all passes of one encoding call. m_iProgress is set to 0 once per call and runs on
// from pass to pass: halfway through the first of two 100-frame passes, 50 of 200 gives 25.
int VARNGestionMpeg::o_iGetEncodingProcessPercentNew() const {
  if (m_iProgress == 0 || m_iProgressTarget == 0) return 0;
  return m_iProgress * 100 / m_iProgressTarget;
}

std::string VARNGestionMpeg::o_strGetLastErrorMessage() const {
  // The source's text shows only while the encoder has no message of its own.
  return m_strLastError.empty() ? m_source.o_strGetLastError() : m_strLastError;
}

// Closes and resets the one AviGen object so that it can take another pass or another movie. A
// following pass hands over its settings again before it opens the writer.
void VARNGestionMpeg::ResetWriter() {
  m_pAviGen->Close();
  m_pAviGen->Reset();
  m_bWriterOpen = false;
}

// Prepares the next pass and reports problems by throwing. All checks come before the first
// change, so a refused call leaves the file name and compressor as they were. The bit rate spreads
// the target size over the playing time: 209715 kilobits at factor 10 leave 20971, and 100 frames
// at 25 per second last 4 seconds, which gives 5242 kbit/s.
void VARNGestionMpeg::o_bSetEncodingPropertiesWithComp(const std::string& file, int factor, bool firstPass,
                                                       int compressor, const std::string& workFolder) {
  // The literal is split because a hex escape swallows every hex digit after it, and the final e
  // is one.
  if (!m_source.o_bIsValid()) throw GestionMpegException("Pas de source associ\xe9" "e");
  if (file.empty()) throw GestionMpegException("Output file name not allowed.");
  // This also keeps a zero factor out of the division below.
  if (factor < 1) throw GestionMpegException("compression factor " + std::to_string(factor) + " is below 1");
  const long raw = m_source.o_lGetRawKiloBits();
  const long target = raw / factor;
  const int frames = m_source.o_iGetFrameCount();
  // At least 1 kbit/s: a rate of 0 would leave the rate control nothing to aim at.
  long bitrate = frames > 0 ? static_cast<long>(static_cast<int64_t>(target) * m_iFrameRate / frames) : 0;
  if (bitrate < 1) bitrate = 1;
  // Later passes would only repeat these texts. Both values are in kilobits, so an eighth is
  // kilobytes: 209715 gives 26214.
  if (firstPass) {
    m_strNbKoInitial = "nbre octets initial     :" + std::to_string(raw / 8);
    m_strNbKoSouhaites = "nbre octets souhaites   :" + std::to_string(target / 8);
  }
  // Xvid takes the rate directly, while DivX gets it in a command line with the work folder and
  // the first-pass flag. Other compressors are given no rate.
  if (compressor == E_XVID)
    m_pAviGen->SetBitrate(static_cast<int>(bitrate));
  else if (compressor == E_DIVX)
    m_pAviGen->SetDivxCommandLine(workFolder.c_str(), static_cast<int>(bitrate), firstPass);
  m_strOutputFile = file;
  m_iCompressor = compressor;
}

// Makes one pass: opens the writer, renders the frames in order, adds them and closes the movie.
// Both bounds are inclusive, and -1 stands for the first or the last frame of the clip. When it
// throws, discarding the unfinished movie is left to the catch blocks of the calling method.
void VARNGestionMpeg::o_bEncodeAndSaveAviFile(int firstFrame, int lastFrame) {
  if (!m_source.o_bIsValid()) throw GestionMpegException("No source has been set.");
  const int frames = m_source.o_iGetFrameCount();
  const int first = firstFrame == -1 ? 0 : firstFrame;
  const int last = lastFrame == -1 ? frames - 1 : lastFrame;
  KxDiagnosticAt(KxLevel::Trace, "ZMPEG :o_bEncodeAndSaveAviFile -> o_bEncodeInit\n");
  m_pAviGen->SetRate(m_iFrameRate);
  if (!m_pAviGen->SetFrameFormat(m_source.o_iGetWidth(), m_source.o_iGetHeight(), 24))
    throw GestionMpegException("frame size cannot be written as a movie");
  m_pAviGen->SetCompressor(m_iCompressor);
  m_pAviGen->SetFileName(m_strOutputFile.c_str());
  const HRESULT r = m_pAviGen->Open();
  // A result of 1 means that no format was chosen and has its own text; for other failures the
  // writer supplies the message.
  if (r == 1) throw GestionMpegException("No format selected, aborted.");
  if (r != 0) throw GestionMpegException(m_pAviGen->GetLastErrorMessage());
  m_bWriterOpen = true;
  // Both ends count: frames 10 to 12 are 3 frames, which Repeats doubles, so 6 writes are due.
  const int count = last - first + 1;
  const int repeat = Repeats(count);
  m_iFramesInPass = count * repeat;
  m_iFramesThisPass = 0;
  m_bEncoding = true;
  KxDiagnosticAt(KxLevel::Trace, "ZMPEG :o_bEncodeAndSaveAviFile -> Add the frames\n");
  for (int f = first; f <= last; ++f) {
    // Rendered once per frame, outside the repeat loop, so the repeats of a short clip add the
    // same pixels without drawing them again.
    unsigned char* pixels = m_source.o_pucRenderFrame(f);
    if (!pixels) throw GestionMpegException(m_source.o_strGetLastError());
    for (int k = 0; k < repeat; ++k) {
      if (!m_bWriterOpen) throw GestionMpegException("You have not properly initialized the Mpeg encoder");
      if (m_pAviGen->AddFrame(pixels) != AVIERR_OK) throw GestionMpegException(m_pAviGen->GetLastErrorMessage());
      // Both counters rise before the callback runs, so percentages read from inside it already
      // include this write. Only m_iFramesThisPass was set to 0 for this pass.
      ++m_iFramesThisPass;
      ++m_iProgress;
      m_callback.call();
    }
  }
  KxDiagnosticAt(KxLevel::Trace, "ZMPEG :o_bEncodeAndSaveAviFile -> End the encoder\n");
  const bool whole = m_pAviGen->Close();
  // The flags are cleared before the result of Close is looked at, so a movie that could not be
  // completed does not leave the encoder marked as busy.
  m_bWriterOpen = false;
  m_bEncoding = false;
  if (!whole) throw GestionMpegException(m_pAviGen->GetLastErrorMessage());
}

// Writes the whole clip in a single pass straight to outputFile, with no work folder in between. A
// null name is treated like an empty one and refused.
bool VARNGestionMpeg::o_bEncodeAndSaveAviFileNonCompress(const char* outputFile) {
  try {
    Step("ZMPEG 1: encodedage sans compression");
    m_strOutputFile = outputFile ? outputFile : "";
    if (m_strOutputFile.empty()) throw GestionMpegException("Output file name not allowed.");
    // An earlier compressed run leaves its compressor in this field, and this path does not go
    // through o_bSetEncodingPropertiesWithComp, which would replace it.
    m_iCompressor = E_NONE;
    if (m_source.o_iGetFrameRate() > 0) m_iFrameRate = m_source.o_iGetFrameRate();
    m_iProgress = 0;
    // One pass, repeats included: a clip of 3 frames makes 6 writes.
    m_iProgressTarget = m_source.o_iGetFrameCount() * Repeats(m_source.o_iGetFrameCount());
    o_bEncodeAndSaveAviFile(-1, -1);
    return true;
  } catch (const GestionMpegException&) {
    // The movie was being written in place: a partial one is removed.
    m_pAviGen->Discard();
    m_bWriterOpen = false;
    return Fail("erreur o_bEncodeAndSaveAviFile", false);
  } catch (...) {
    m_pAviGen->Discard();
    m_bWriterOpen = false;
    return Fail("erreur inconnue o_bEncodeAndSaveAviFileNonCompress", false);
  }
}

// Encodes the frames twice with Xvid in a work folder and copies only the second movie to
// outputFile. The passes share one statistics file, but each loads its codec configuration from
// its own folder. Passing -1 for both bounds takes the whole clip.
bool VARNGestionMpeg::o_bEncodeAndSaveAviFileXvidCompress2Passes(const char* outputFile, const char* firstPassFolder,
                                                                 const char* secondPassFolder, int compressionFactor,
                                                                 int firstFrame, int lastFrame) {
  std::string step;
  try {
    const int frames = m_source.o_iGetFrameCount();
    const bool range = firstFrame != -1 && lastFrame != -1;
    m_iProgress = 0;
    // Every frame written counts, the repeats of a short loop included.
    const int count = range ? lastFrame - firstFrame + 1 : frames;
    // Frames 10 to 12 are 3 frames, each written twice in each of two passes: 2 * 3 * 2 = 12.
    m_iProgressTarget = 2 * count * Repeats(count);
    if (range) {
      Step("ZMPEG 0: control validite arguments firstFrame et LastFrame");
      // Frames are numbered from 0 and the last must lie above the first, so a range of one frame
      // is refused. With 100 frames the highest last frame is 99.
      if (!(0 <= firstFrame && firstFrame < lastFrame && lastFrame < frames)) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "les arguments FirstFrame(%d) LastFrame(%d) sont invalides. Le nombre de frame total est de (%d)",
                      firstFrame, lastFrame, frames);
        throw GestionMpegException(text);
      }
    }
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
    // The folder is named by a fresh GUID, so two runs at the same time do not write into each
    // other's files.
    const std::string work = WithSeparator(temp.GetString()) + guid;
    if (!files.createRecursiveFolder(CString(work.c_str())))
      throw GestionMpegException("Erreur creationRepertoire :" + work + " msg:" + files.GetErrorString());
    Step("ZMPEG 4: creation nom fichiers temporaires xvid");
    const std::string firstMovie = work + "\\firsPass.avi", stats = work + "\\stats.pass", result = work + "\\resu.avi";
    // One encoding pass: its codec configuration, the shared statistics file, the movie it
    // writes and the texts it reports by (step numbers and error texts differ per pass).
    struct Pass {
      const char* folder;
      // Held by reference, so the string must outlive the pass; firstMovie and result are locals
      // of the enclosing method and do.
      const std::string& movie;
      bool first;
      const char* steps[4];
      const char* errors[3];
    };
    // Runs the steps of a pass in a fixed order: configuration, statistics file, properties,
    // encoding. An error from the last two is replaced by the text of the pass, so the final
    // message tells which pass failed.
    auto run = [&](const Pass& pass) {
      Step(pass.steps[0]);
      if (!m_pAviGen->LoadCodecConfig(pass.folder ? pass.folder : "")) throw GestionMpegException(pass.errors[0]);
      Step(pass.steps[1]);
      if (!m_pAviGen->SetStatFile(stats.c_str()))
        throw GestionMpegException("erreur pour Affecter une valeur au nom de fichier stat");
      Step(pass.steps[2]);
      try {
        // For Xvid, pass.first only decides whether the size texts are filled in, and the work
        // folder goes unread, as it serves the DivX command line.
        o_bSetEncodingPropertiesWithComp(pass.movie, compressionFactor, pass.first, E_XVID, work);
      } catch (const GestionMpegException&) {
        throw GestionMpegException(pass.errors[1]);
      }
      Step(pass.steps[3]);
      try {
        o_bEncodeAndSaveAviFile(firstFrame, lastFrame);
      } catch (const GestionMpegException&) {
        throw GestionMpegException(pass.errors[2]);
      }
    };
    run({firstPassFolder, firstMovie, true,
         {"ZMPEG 5: LoadConfigCodec", "ZMPEG 6: SetFicStatFirstPasseXvid", "ZMPEG 7: o_bSetEncodingPropertiesWithComp",
          "ZMPEG 8: o_bEncodeAndSaveAviFile"},
         {"erreur chargement config codec first passe", "erreur SetEncodingProperties first passe",
          "EncodeAndSaveAviFile first passe"}});
    Step("ZMPEG 8.1: m_pAviGen->close()");
    Step("ZMPEG 8.2: m_pAviGen->init()");
    // Both passes use the same AviGen, so the first movie is closed and the writer reset before
    // the second configuration is loaded.
    ResetWriter();
    run({secondPassFolder, result, false,
         {"ZMPEG 9: LoadConfigCodec", "ZMPEG 10: SetFicStatFirstPasseXvid", "ZMPEG 11: o_bSetEncodingPropertiesWithComp",
          "ZMPEG 12: o_bEncodeAndSaveAviFile"},
         {"erreur chargement config codec 2 passe", "erreur SetEncodingProperties second passe",
          "error EncodeAndSaveAviFile 2 passe"}});
    Step("ZMPEG 13: copie du fichier resultat");
    if (!files.o_CopyFileWithOverride(result.c_str(), outputFile ? outputFile : "", false)) {
      // The error text is fetched before DeleteFileA runs, which clears away what a broken copy
      // may have left at the destination.
      const std::string message = files.GetErrorString();
      if (outputFile) DeleteFileA(outputFile);
      throw GestionMpegException("erreur pour copier le fichier resultat msg:" + message);
    }
    Step("ZMPEG 14: Delete repertoire temporaire de travail");
    // The movie is already at outputFile here, yet a work folder that cannot be removed still
    // makes the call return false.
    if (!VARN_Utils::CFileOperation::DeleteRecursiveFolder(work.c_str(), false))
      throw GestionMpegException("erreur pour supprimer le repertoire de travail");
    Step("ZMPEG 15: recuperation taille fichier mpeg4 ");
    int size = 0;
    if (!VARN_Utils::CFileOperation::GetFileSize(CString(outputFile), size))
      throw GestionMpegException("erreur pour recuperer la taille du fichier resu");
    // In thousands of bytes, fraction cut: 2345678 bytes show as 2345.
    m_strNbKoResu = "taille Resu xvid        :" + std::to_string(size / 1000);
    ResetWriter();
    return true;
  } catch (const GestionMpegException& e) {
    // Discard comes first, since ResetWriter then closes and resets the writer it acts on.
    m_pAviGen->Discard();
    ResetWriter();
    return Fail(e.what(), false);
  } catch (...) {
    m_pAviGen->Discard();
    ResetWriter();
    return Fail("erreur inconnue o_bEncodeAndSaveAviFileXvidCompress2Passes", false);
  }
}

// Encodes the whole clip three times with DivX and keeps the third movie. That file is measured,
// has its codec codes changed and is then copied, in this order, so outputFile receives it with
// the new codes in place. There is no frame range here, and failures also go to the journal.
bool VARNGestionMpeg::o_bEncodeAndSaveAviFileDivx3Passes(const char* outputFile, int compressionFactor) {
  try {
    m_iProgress = 0;
    // Three passes over a 100-frame clip make 300 writes.
    m_iProgressTarget = 3 * m_source.o_iGetFrameCount() * Repeats(m_source.o_iGetFrameCount());
    if (m_pJournal) m_pJournal->WriteVARNogChapter("Debut compression Divx 3 passes");
    Step("ZMPEG 1: recuperation repertoire temporaire de windows");
    VARN_Utils::CFileOperation files;
    CString temp;
    if (!files.GetWindowDirectoryTemp(temp))
      throw GestionMpegException("erreur pour recuperer le repertoire temporaire de windows");
    Step("ZMPEG 2: creation guid");
    VARN_Utils::CGuid guids;
    std::string guid;
    if (!guids.GetGuid(guid)) throw GestionMpegException("erreur getGuid");
    Step("ZMPEG 3: creation repertoire temporaire de travail");
    const std::string work = WithSeparator(temp.GetString()) + guid;
    if (!files.createRecursiveFolder(CString(work.c_str())))
      throw GestionMpegException("Erreur creationRepertoire :" + work + " msg:" + files.GetErrorString());
    Step("ZMPEG 4: creation nom fichiers temporaires divx");
    const std::string passMovie = work + "\\" + guid + ".avi", result = work + "\\resu.avi";
    const char* propertyErrors[3] = {"erreur SetEncodingProperties first passe", "erreur SetEncodingProperties second passe",
                                     "erreur SetEncodingProperties 3 passe"};
    const char* encodeErrors[3] = {"EncodeAndSaveAviFile first passe", "EncodeAndSaveAviFile second passe",
                                   "EncodeAndSaveAviFile 3 passe"};
    const char* propertySteps[3] = {"ZMPEG 5: o_bSetEncodingPropertiesWithComp", "ZMPEG 7: o_bSetEncodingPropertiesWithComp",
                                    "ZMPEG 9: o_bSetEncodingPropertiesWithComp"};
    const char* encodeSteps[3] = {"ZMPEG 6: o_bEncodeAndSaveAviFile", "ZMPEG 8: o_bEncodeAndSaveAviFile",
                                  "ZMPEG 10: o_bEncodeAndSaveAviFile"};
    for (int pass = 0; pass < 3; ++pass) {
      Step(propertySteps[pass]);
      try {
        // Passes 0 and 1 both write to passMovie, and only pass 2 writes the result. The
        // first-pass flag reaches the DivX command line and also fills the size texts.
        o_bSetEncodingPropertiesWithComp(pass < 2 ? passMovie : result, compressionFactor, pass == 0, E_DIVX, work);
      } catch (const GestionMpegException&) {
        throw GestionMpegException(propertyErrors[pass]);
      }
      Step(encodeSteps[pass]);
      try {
        o_bEncodeAndSaveAviFile(-1, -1);
      } catch (const GestionMpegException&) {
        throw GestionMpegException(encodeErrors[pass]);
      }
      // The last pass needs no reset here, because the one before the successful return follows
      // it.
      if (pass < 2) {
        Step(pass == 0 ? "ZMPEG 6.1: m_pAviGen->close" : "ZMPEG 8.1: m_pAviGen->close");
        Step(pass == 0 ? "ZMPEG 6.2: m_pAviGen->init" : "ZMPEG 8.2: m_pAviGen->init");
        ResetWriter();
      }
    }
    Step("ZMPEG 11: recuperation taille fichier mpeg4");
    int size = 0;
    // Measured in the work folder; the replacements below overwrite four bytes with four, so the
    // size stays true.
    if (!VARN_Utils::CFileOperation::GetFileSize(CString(result.c_str()), size))
      throw GestionMpegException("erreur pour recuperer la taille du fichier resu");
    m_strNbKoResu = "taille Resu divx        :" + std::to_string(size / 1000);
    Step("ZMPEG 12: changement fourcc");
    {
      // The stream handler (byte 112) and the bitmap's compression code (byte 188).
      HANDLE f = CreateFileA(result.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      // The share mode of 0 lets the open succeed only if the file is open nowhere else, so it
      // must come after the last pass has closed its movie.
      bool ok = f != INVALID_HANDLE_VALUE;
      DWORD written = 0;
      // In the AVI layout the RIFF header takes 12 bytes, the header list 12, the main header
      // chunk 64, the stream list 12 and the strh chunk header 8. That makes 108, and the handler
      // code lies 4 bytes further. SetFilePointer returns the new position, hence the comparison.
      if (ok) ok = SetFilePointer(f, 112, nullptr, FILE_BEGIN) == 112 && WriteFile(f, "xvid", 4, &written, nullptr) && written == 4;
      // From 108 the strh data takes 56 bytes and the strf chunk header 8, and the compression
      // field lies 16 bytes into the bitmap header: 188. Both offsets hold only while the first
      // stream's headers directly follow the main header.
      if (ok) ok = SetFilePointer(f, 188, nullptr, FILE_BEGIN) == 188 && WriteFile(f, "XVID", 4, &written, nullptr) && written == 4;
      // The handle is closed even after a failed write, and a close that fails counts as a failure
      // too.
      if (f != INVALID_HANDLE_VALUE && !CloseHandle(f)) ok = false;
      if (!ok) throw GestionMpegException("impossibilite de changer le fourcc de divx en xvid");
    }
    Step("ZMPEG 13: copie fichier resultat au bon endroit");
    if (!files.o_CopyFileWithOverride(result.c_str(), outputFile ? outputFile : "", false)) {
      // As in the Xvid path, the text is fetched before the destination is deleted.
      const std::string message = files.GetErrorString();
      if (outputFile) DeleteFileA(outputFile);
      throw GestionMpegException("erreur pour copier le fichier resultat msg:" + message);
    }
    Step("ZMPEG 14: suppression repertoire strRepTravail");
    if (!VARN_Utils::CFileOperation::DeleteRecursiveFolder(work.c_str(), false))
      throw GestionMpegException("erreur pour supprimer le repertoire de travail");
    // The catch blocks reset the writer as well, so the next call starts from a reset writer
    // whichever way this one ends.
    ResetWriter();
    return true;
  } catch (const GestionMpegException& e) {
    m_pAviGen->Discard();
    ResetWriter();
    return Fail(e.what(), true);
  } catch (...) {
    m_pAviGen->Discard();
    ResetWriter();
    return Fail("erreur inconnue o_bEncodeAndSaveAviFileDivx3Passes", true);
  }
}

}  // namespace namespaceVARNGestionMpeg
