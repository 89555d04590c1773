// The two Xvid passes of a movie export, frame by frame: the first pass writes a
// throw-away movie and the compressor's statistics file into a private work folder
// under the user's temporary folder, the second reads those statistics and writes the
// final movie. Each step answers success and keeps a last-error text; every step reports
// a numbered progress line through the diagnostics channel.
#pragma once

#include <corekit/CCallBack.h>

#include <string>

class AviGen;

namespace namespaceVARNGestionMpeg {

class VARNGestionMpegManual {
 public:
  VARNGestionMpegManual();
  // A copy takes the texts and settings, never the writer.
  VARNGestionMpegManual(const VARNGestionMpegManual& other);
  VARNGestionMpegManual& operator=(const VARNGestionMpegManual& other);
  virtual ~VARNGestionMpegManual();

  void o_SetSubDirectory(const char* folder);
  void o_SetProgressCallback(void (*function)(void*), void* context);
  bool o_InitCodecFirstPasse(const long& framesPerSecond, const int& width, const int& height, const char* configFolder,
                             const int& bitrate);
  bool o_InitCodecSecondPasse(const long& framesPerSecond, const int& width, const int& height,
                              const char* configFolder, const int& bitrate, const char* outputFile);
  bool o_AddFrame(unsigned char* pixels);
  bool o_NotifieFinPasse();
  // Deletes the work folder and everything in it, when it exists.
  void o_cleanTemporayDirectory();
  // After a failed export: closes the open pass and deletes the movie it was writing.
  void o_AbandonPasse();
  const char* o_GetLastError() const { return m_strLastError.c_str(); }
  int o_GetNbFramesAjoutees() const { return m_iNbFrames; }
  const std::string& o_GetWorkFolder() const { return m_strWorkFolder; }
  bool o_IsCodecOpen() const { return m_bCodecOpen != 0; }

 protected:
  void o_LoadConfigCodec(const std::string& folder);
  void o_bEncodeInit(long framesPerSecond, int width, int height, const std::string& file);
  void o_bEncodeEnd();
  // Keeps the failure's text and reports it.
  bool Fail(const std::string& text);

  std::string m_strLastError;
  int m_bCodecOpen;
  std::string m_strFicStatFirstPass;
  std::string m_strSubDirectory;
  std::string m_strWorkFolder;
  AviGen* m_pAviGen;
  VARN_Utils::CCallBackHandle m_callback;
  int m_iNbFrames;
};

}  // namespace namespaceVARNGestionMpeg
