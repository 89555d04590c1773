/*
 * Collects DICOM images with their display settings and compresses them into one Xvid movie in two
 * passes. Images are checked and stored first; compression then renders the stored frames once for
 * each pass and hands every picture to the pass manager in m_pggmm. Failures travel inside as
 * exceptions and leave the adding and compressing methods as false, with a number and a text kept
 * in the object. The images are held as plain pointers and are not deleted here, so they must stay
 * alive until compression has ended.
 */
#include <clipwriter/GestionMpegException.h>
#include <clipwriter/VARNGestionMpegGlobal.h>
#include <clipwriter/VARNGestionMpegManual.h>

#include "FrameRenderer.h"

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <win32/diagnostics.h>
#include <win32/files.h>
#include <win32/handles.h>

namespace namespaceVARNGestionMpeg {

namespace {

// A failure with its number: the number is kept unless it is negative.
struct NumberedFailure {
  int number;
  std::string text;
};

// An existing file must open for writing (without being changed) to be replaced.
bool ExistingFileWritable(const char* path) {
  // A path whose attributes cannot be read counts as writable: there is no file to protect, and
  // trouble in creating it shows up when the second pass opens its output.
  if (!path || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return true;
  // OPEN_EXISTING neither creates nor truncates, so the old movie stays intact if a later step
  // fails. A read-only file, or one held by a program that does not share writing, is refused
  // here.
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace

VARNGestionMpegGlobal::VARNGestionMpegGlobal() : m_pggmm(nullptr) {
  // m_pggmm must already be null at this point, because o_Clean deletes it. The manager is created
  // afterwards, since o_Clean would otherwise remove it again.
  o_Clean();
  m_pggmm = new VARNGestionMpegManual();
}

// The copy points to the same images but gets its own pass manager, which starts without an open
// writer even if the source is in the middle of a pass.
VARNGestionMpegGlobal::VARNGestionMpegGlobal(const VARNGestionMpegGlobal& other)
    : m_vDatasAffichage(other.m_vDatasAffichage),
      m_vImages(other.m_vImages),
      m_iWidth(other.m_iWidth),
      m_iHeight(other.m_iHeight),
      m_iFirstFrame(other.m_iFirstFrame),
      m_iLastFrame(other.m_iLastFrame),
      m_bMultiFrameAdded(other.m_bMultiFrameAdded),
      m_strLastError(other.m_strLastError),
      m_iLastError(other.m_iLastError),
      m_strSubDirectory(other.m_strSubDirectory),
      m_pggmm(other.m_pggmm ? new VARNGestionMpegManual(*other.m_pggmm) : nullptr) {}

VARNGestionMpegGlobal& VARNGestionMpegGlobal::operator=(const VARNGestionMpegGlobal& other) {
  if (this != &other) {
    // The new manager is built before the old one is deleted, so an exception from new leaves this
    // object as it was.
    VARNGestionMpegManual* passes = other.m_pggmm ? new VARNGestionMpegManual(*other.m_pggmm) : nullptr;
    delete m_pggmm;
    m_pggmm = passes;
    m_vDatasAffichage = other.m_vDatasAffichage;
    m_vImages = other.m_vImages;
    m_iWidth = other.m_iWidth;
    m_iHeight = other.m_iHeight;
    m_iFirstFrame = other.m_iFirstFrame;
    m_iLastFrame = other.m_iLastFrame;
    m_bMultiFrameAdded = other.m_bMultiFrameAdded;
    m_strLastError = other.m_strLastError;
    m_iLastError = other.m_iLastError;
    m_strSubDirectory = other.m_strSubDirectory;
  }
  return *this;
}

VARNGestionMpegGlobal::~VARNGestionMpegGlobal() { o_Clean(); }

// -1 stands for "not set yet" in the size and frame fields. Afterwards there is no pass manager:
// the progress callback is ignored, the frame count reads 0 and o_CompressInXvid reports 200. The
// subdirectory is kept.
void VARNGestionMpegGlobal::o_Clean() {
  m_vDatasAffichage.clear();
  m_vImages.clear();
  m_iWidth = m_iHeight = -1;
  m_iFirstFrame = m_iLastFrame = -1;
  m_bMultiFrameAdded = 0;
  m_strLastError.clear();
  m_iLastError = 0;
  delete m_pggmm;
  m_pggmm = nullptr;
}

void VARNGestionMpegGlobal::o_SetSubDirectory(const char* folder) { m_strSubDirectory = folder ? folder : ""; }

void VARNGestionMpegGlobal::o_SetProgressCallback(void (*function)(void*), void* context) {
  if (m_pggmm) m_pggmm->o_SetProgressCallback(function, context);
}

int VARNGestionMpegGlobal::o_GetNbFramesAjoutees() const { return m_pggmm ? m_pggmm->o_GetNbFramesAjoutees() : 0; }

// A negative number leaves m_iLastError alone, for callers whose number was stored earlier. The
// result is false so that callers can return it directly.
bool VARNGestionMpegGlobal::Fail(int number, const std::string& text) {
  if (number >= 0) m_iLastError = number;
  m_strLastError = text;
  KxDiagnosticAt(KxLevel::Error, "ZMPEG4 ERROR :%s\n", text.c_str());
  return false;
}

bool VARNGestionMpegGlobal::o_AddVARNImage(CDICOMImage* image, const TAG_DATAS_AFFICHAGE& settings, int first,
                                           int last) {
  try {
    if (!image) throw NumberedFailure{100, "pCVARNImage NULL"};
    if (!image->o_pGetDicomImage()) throw NumberedFailure{101, "pDicomImage NULL"};
    if (m_bMultiFrameAdded)
      throw NumberedFailure{102,
                            "impossibilite d'ajouter d'autres images lorsque l'on a deja ajoute une image multiframe"};
    const int frames = image->o_nGetNumberOfFrame();
    if (frames <= 0) throw NumberedFailure{103, "pCVARNImage n a aucune frame"};
    const int columns = image->GetUnstrechedImageWidth(), rows = image->GetUnstrechedImageHeight();
    // The first image fixes the size, because the codec is opened with one size for the whole
    // movie. After a 512 x 512 image, one of 512 x 256 is refused with 104.
    if (m_iWidth != -1 && m_iHeight != -1 && (columns != m_iWidth || rows != m_iHeight))
      throw NumberedFailure{104, "les images de la selection n'ont pas la m\xea" "me taille, refaire une selection"};
    if (frames > 1) {
      m_bMultiFrameAdded = 1;
      // Both bounds are zero-based and inclusive, and -1 asks for the default: ten frames with -1
      // and -1 give 0 to 9.
      m_iFirstFrame = first == -1 ? 0 : first;
      m_iLastFrame = last == -1 ? frames - 1 : last;
    }
    if (m_iWidth == -1 || m_iHeight == -1) {
      m_iWidth = columns;
      m_iHeight = rows;
    }
    // The two vectors run in parallel: settings i belong to image i, so they must grow together.
    m_vDatasAffichage.push_back(settings);
    m_vImages.push_back(image);
    return true;
  } catch (const NumberedFailure& f) {
    return Fail(f.number, f.text);
  } catch (...) {
    return Fail(199, "Contactez VARN : Erreur numero 199");
  }
}

void VARNGestionMpegGlobal::o_AppliqueTransformationsAffichage(CDICOMImage* image, CGBitmap& picture,
                                                                const TAG_DATAS_AFFICHAGE& settings, int frame) {
  detail::RenderSettings s;
  s.windowWidth = settings.iWindowWidth;
  s.windowCenter = settings.iWindowCenter;
  s.slope = settings.dRescaleSlope;
  s.intercept = settings.dRescaleIntercept;
  s.invert = settings.iInversion == 1;
  s.transform1 = settings.iTransformation1;
  s.transform2 = settings.iTransformation2;
  try {
    detail::RenderFrame(image, picture, s, frame);
  } catch (const detail::RenderFailure& f) {
    // GestionMpegException carries only the text on from here, so the number is stored now.
    // o_CompressInXvid later passes -1 to Fail, which keeps it.
    m_iLastError = f.number;
    throw GestionMpegException(f.text);
  }
}

// Renders one frame and gives it to the open pass; m_pggmm must not be null. A null failText means
// that the pass manager's own last error is reported.
void VARNGestionMpegGlobal::WriteFrame(CDICOMImage* image, const TAG_DATAS_AFFICHAGE& settings, int frame,
                                       int failNumber, const char* failText) {
  // The picture lives for one frame only.
  CGBitmap picture;
  o_AppliqueTransformationsAffichage(image, picture, settings, frame);
  if (!m_pggmm->o_AddFrame(picture.GetData()))
    throw NumberedFailure{failNumber, failText ? std::string(failText) : std::string(m_pggmm->o_GetLastError())};
}

bool VARNGestionMpegGlobal::o_CompressInXvid(const char* outputFile, const int& framesPerSecond, const int& bitrate,
                                             const char* firstPassFolder, const char* secondPassFolder) {
  try {
    if (!m_pggmm) throw NumberedFailure{200, "m_pggmm NULL"};
    if (!m_strSubDirectory.empty()) m_pggmm->o_SetSubDirectory(m_strSubDirectory.c_str());
    // Tested before any encoding, so that a locked target is noticed before the first pass has
    // been spent.
    if (!ExistingFileWritable(outputFile))
      throw NumberedFailure{201, std::string("le fichier ") + (outputFile ? outputFile : "") +
                                     " n'est pas disponible en ecriture, essayer avec un autre nom de fichier"};
    const long fps = framesPerSecond;
    auto passFailure = [this](int number) { return NumberedFailure{number, m_pggmm->o_GetLastError()}; };
    // A multi-frame image supplies a range of its own frames under one set of settings. Otherwise
    // each image supplies its frame 0 under its own settings.
    if (m_bMultiFrameAdded) {
      CDICOMImage* image = m_vImages.empty() ? nullptr : m_vImages.front();
      if (!image) throw NumberedFailure{202, "pCVARNImage NULL"};
      if (!image->o_pGetDicomImage()) throw NumberedFailure{203, "pCVARNImage->pDicomImage NULL"};
      const TAG_DATAS_AFFICHAGE& settings = m_vDatasAffichage.front();
      const int width = image->GetUnstrechedImageWidth(), height = image->GetUnstrechedImageHeight();
      if (!m_pggmm->o_InitCodecFirstPasse(fps, width, height, firstPassFolder, bitrate)) throw passFailure(204);
      for (int f = m_iFirstFrame; f <= m_iLastFrame; ++f) WriteFrame(image, settings, f, 204, nullptr);
      if (!m_pggmm->o_NotifieFinPasse()) throw NumberedFailure{-1, "Contactez VARN : Erreur numero 305"};
      if (!m_pggmm->o_InitCodecSecondPasse(fps, width, height, secondPassFolder, bitrate, outputFile))
        throw passFailure(205);
      // The second pass must see the same frames in the same order as the first, because the
      // statistics it reads describe them frame by frame.
      for (int f = m_iFirstFrame; f <= m_iLastFrame; ++f) WriteFrame(image, settings, f, 206, nullptr);
      if (!m_pggmm->o_NotifieFinPasse()) throw passFailure(207);
    } else {
      if (!m_pggmm->o_InitCodecFirstPasse(fps, m_iWidth, m_iHeight, firstPassFolder, bitrate)) throw passFailure(208);
      for (size_t i = 0; i < m_vImages.size(); ++i) {
        if (!m_vImages[i]) throw NumberedFailure{209, "l_pImage NULL"};
        WriteFrame(m_vImages[i], m_vDatasAffichage[i], 0, 210, nullptr);
      }
      if (!m_pggmm->o_NotifieFinPasse()) throw passFailure(211);
      if (!m_pggmm->o_InitCodecSecondPasse(fps, m_iWidth, m_iHeight, secondPassFolder, bitrate, outputFile))
        throw passFailure(212);
      for (size_t i = 0; i < m_vImages.size(); ++i) {
        if (!m_vImages[i]) throw NumberedFailure{213, "l_pImage NULL"};
        WriteFrame(m_vImages[i], m_vDatasAffichage[i], 0, 214, "Contactez VARN : Erreur numero 315");
      }
      if (!m_pggmm->o_NotifieFinPasse()) throw passFailure(215);
    }
    // The second pass reads its statistics from this folder, so removal has to wait until that
    // pass is closed.
    m_pggmm->o_cleanTemporayDirectory();
    return true;
  } catch (const NumberedFailure& f) {
    // The pointer can be null here, since failure 200 is thrown for exactly that. Abandoning drops
    // a half-written movie, and the text to report is already held in the exception.
    if (m_pggmm) m_pggmm->o_AbandonPasse();
    return Fail(f.number, f.text);
  } catch (const GestionMpegException& e) {
    // Frame rendering already set its own number.
    if (m_pggmm) m_pggmm->o_AbandonPasse();
    return Fail(-1, e.what());
  } catch (...) {
    if (m_pggmm) m_pggmm->o_AbandonPasse();
    return Fail(299, "Contactez VARN : Erreur numero 299");
  }
}

}  // namespace namespaceVARNGestionMpeg
