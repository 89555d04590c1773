// The whole-file encoder: one multi-frame DICOM image is the source, every frame is
// rendered with the image's own window, and the movie is written uncompressed, with
// DivX in three passes or with Xvid in two passes, the bitrate chosen from a compression
// factor. It reports progress as percentages, keeps size texts for display and can log
// its steps into a journal.
#pragma once

#include <corekit/CCallBack.h>
#include <imagebank/CImage.h>

#include <memory>
#include <string>

class AviGen;
class CDICOMImage;
class CGBitmap;

namespace VARN_Utils {
class CVARNJournal;
}

namespace namespaceVARNGestionMpeg {

// The source of the encoder: a DICOM image of the DICOM format, its identification and
// sizes, and the 24-bit picture one frame is rendered into.
class CSourceHandler {
 public:
  CSourceHandler();
  CSourceHandler(const CSourceHandler& other);
  CSourceHandler& operator=(const CSourceHandler& other);
  virtual ~CSourceHandler();

  void o_vForget();
  // Takes the image; false with the last error when it is not a usable DICOM source.
  bool o_bSetSourceInfo(E_FORMAT_IMAGES format, CDICOMImage* image);
  // Renders one frame; the picture's rows, or null with the last error.
  unsigned char* o_pucRenderFrame(int frame);

  bool o_bIsValid() const { return m_bValid; }
  int o_iGetWidth() const { return m_iWidth; }
  int o_iGetHeight() const { return m_iHeight; }
  int o_iGetBits() const { return m_iBits; }
  int o_iGetFrameCount() const { return m_iFrameCount; }
  // Frames per second from the frame time, for more than one frame; 0 when not known.
  int o_iGetFrameRate() const { return m_iFrameRate; }
  long o_lGetRawKiloBits() const { return m_lRawKiloBits; }
  const std::string& o_strGetSOPInstanceUID() const { return m_strSOPInstanceUID; }
  int o_iGetInstanceNumber() const { return m_iInstanceNumber; }
  int o_iGetNumberOfFrames() const { return m_iNumberOfFrames; }
  bool o_bIsMonochrome() const { return m_bMonochrome; }
  const std::string& o_strGetLastError() const { return m_strLastError; }

 private:
  CDICOMImage* m_pImage;
  E_FORMAT_IMAGES m_eFormat;
  int m_iMode;  // 0: an image source
  std::string m_strSOPInstanceUID;
  int m_iInstanceNumber;
  int m_iNumberOfFrames;
  int m_iFrameRate;
  long m_lRawKiloBits;
  bool m_bMonochrome;
  int m_iWidth;
  int m_iHeight;
  int m_iBits;
  int m_iFrameCount;
  bool m_bValid;
  std::unique_ptr<CGBitmap> m_pPicture;
  std::string m_strLastError;
};

class VARNGestionMpeg {
 public:
  enum E_COMPRESSOR : int { E_XVID = 0, E_NONE = 1, E_DIVX = 2 };

  explicit VARNGestionMpeg(int registerCodecs = 0);
  VARNGestionMpeg(const VARNGestionMpeg&) = delete;
  VARNGestionMpeg& operator=(const VARNGestionMpeg&) = delete;
  virtual ~VARNGestionMpeg();

  bool o_bSetSource(E_FORMAT_IMAGES format, CDICOMImage* image);
  void o_SetProgressCallback(void (*function)(void*), void* context);
  int o_iGetEncodingProcessPercent() const;
  int o_iGetEncodingProcessPercentNew() const;
  std::string o_strGetLastErrorMessage() const;
  const std::string& o_strGetNbKoInitial() const { return m_strNbKoInitial; }
  const std::string& o_strGetNbKoSouhaites() const { return m_strNbKoSouhaites; }
  const std::string& o_strGetNbKoResu() const { return m_strNbKoResu; }
  void o_AttachJournalDebug(VARN_Utils::CVARNJournal* journal) { m_pJournal = journal; }
  void o_DetachJournalDebug() { m_pJournal = nullptr; }
  int o_iGetFrameRate() const { return m_iFrameRate; }

  bool o_bEncodeAndSaveAviFileNonCompress(const char* outputFile);
  bool o_bEncodeAndSaveAviFileDivx3Passes(const char* outputFile, int compressionFactor);
  bool o_bEncodeAndSaveAviFileXvidCompress2Passes(const char* outputFile, const char* firstPassFolder,
                                                  const char* secondPassFolder, int compressionFactor, int firstFrame,
                                                  int lastFrame);

 private:
  void Step(const char* text);
  bool Fail(const std::string& text, bool toJournal);
  // Bitrate and texts for one pass; throws on failure.
  void o_bSetEncodingPropertiesWithComp(const std::string& file, int factor, bool firstPass, int compressor,
                                        const std::string& workFolder);
  // One pass over the frames into the stored output file; throws on failure.
  void o_bEncodeAndSaveAviFile(int firstFrame, int lastFrame);
  void ResetWriter();

  CSourceHandler m_source;
  std::string m_strLastError;
  std::string m_strOutputFile;
  int m_iFrameRate;
  int m_iCompressor;
  bool m_bWriterOpen;
  bool m_bEncoding;
  int m_iFramesInPass;
  int m_iFramesThisPass;
  int m_iRegisterCodecs;
  std::unique_ptr<AviGen> m_pAviGen;
  std::string m_strNbKoInitial;
  std::string m_strNbKoSouhaites;
  std::string m_strNbKoResu;
  VARN_Utils::CCallBackHandle m_callback;
  int m_iProgress;
  int m_iProgressTarget;
  VARN_Utils::CVARNJournal* m_pJournal;
};

}  // namespace namespaceVARNGestionMpeg
