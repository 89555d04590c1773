// Movie export of collected images: the images of a series (one frame each) or one
// multi-frame image are added with the display settings of each, then written as an AVI
// movie compressed with Xvid in two passes. Every frame is rendered through its settings
// into a 24-bit picture; progress goes to a callback after every frame of either pass;
// failures keep a number and a text for the caller.
//
// Images are the viewer's DICOM image objects (the all-format image passes as one); they
// are not owned and must stay alive until the export is over.
#pragma once

#include <clipwriter/TAG_DATAS_AFFICHAGE.h>

#include <string>
#include <vector>

class CDICOMImage;
class CGBitmap;

namespace namespaceVARNGestionMpeg {

class VARNGestionMpegManual;

class VARNGestionMpegGlobal {
 public:
  VARNGestionMpegGlobal();
  // A copy has its own codec passes object.
  VARNGestionMpegGlobal(const VARNGestionMpegGlobal& other);
  VARNGestionMpegGlobal& operator=(const VARNGestionMpegGlobal& other);
  virtual ~VARNGestionMpegGlobal();

  void o_SetSubDirectory(const char* folder);
  void o_SetProgressCallback(void (*function)(void*), void* context);
  // Adds an image; first and last (-1: the first and the last) choose the frames of a
  // multi-frame image.
  bool o_AddVARNImage(CDICOMImage* image, const TAG_DATAS_AFFICHAGE& settings, int first, int last);
  bool o_CompressInXvid(const char* outputFile, const int& framesPerSecond, const int& bitrate,
                        const char* firstPassFolder, const char* secondPassFolder);
  const char* o_GetLastError() const { return m_strLastError.c_str(); }
  int o_GetLastErrorInt() const { return m_iLastError; }
  // Frames written by both passes so far (2n after a whole export of n frames).
  int o_GetNbFramesAjoutees() const;

 private:
  void o_Clean();
  void o_AppliqueTransformationsAffichage(CDICOMImage* image, CGBitmap& picture, const TAG_DATAS_AFFICHAGE& settings,
                                          int frame);
  bool Fail(int number, const std::string& text);
  // Renders one frame and hands it to the open pass; throws on failure.
  void WriteFrame(CDICOMImage* image, const TAG_DATAS_AFFICHAGE& settings, int frame, int failNumber,
                  const char* failText);

  std::vector<TAG_DATAS_AFFICHAGE> m_vDatasAffichage;
  std::vector<CDICOMImage*> m_vImages;
  int m_iWidth;
  int m_iHeight;
  int m_iFirstFrame;
  int m_iLastFrame;
  int m_bMultiFrameAdded;
  std::string m_strLastError;
  int m_iLastError;
  std::string m_strSubDirectory;
  VARNGestionMpegManual* m_pggmm;
};

}  // namespace namespaceVARNGestionMpeg
