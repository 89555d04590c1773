// Writer of one video stream into an AVI file through the AVIFile calls and a compressor
// chosen by its four-character code: Xvid ("xvid", configured by a codec configuration
// folder), uncompressed ("DIB ") or DivX ("divx", configured by a command line). It
// holds the frames' bitmap format, the compression options with the compressor's
// private state, the open file and streams, and the text of its last error.
#pragma once

#include <avifile/vfw.h>

#include <cstdint>
#include <string>
#include <vector>

class AviGen {
 public:
  enum E_COMPRESSOR : int32_t { E_COMP_XVID = 0, E_COMP_NONE = 1, E_COMP_DIVX = 2 };

  AviGen();
  // A copy takes the settings, format and state, never the open file or streams.
  AviGen(const AviGen& other);
  AviGen& operator=(const AviGen& other);
  virtual ~AviGen();

  // The initial values: "none.avi", 30 frames per second, bitrate 1000, quantizer 3,
  // uncompressed, no format, no state; an open file is closed first.
  void Reset();
  // The frames' format: width and height rounded up to multiples of 4, one plane, the
  // bit count, BI_RGB, a grey colour table for 8 bits. False for sizes that cannot make
  // a frame (not positive, or a frame of 2 GB or more).
  bool SetFrameFormat(int width, int height, int bits);
  // The path; ".avi" is appended when it does not contain "avi".
  void SetFileName(const char* name);
  void SetRate(int framesPerSecond) { m_lRate = framesPerSecond; }
  void SetCompressor(int compressor) { m_iCompressor = compressor; }
  // Reads a codec configuration folder into a fresh state; false with the last error.
  bool LoadCodecConfig(const char* folder);
  // The statistics file's path into the Xvid state (at most 259 characters).
  bool SetStatFile(const char* path);
  // The target bitrate, also into a loaded state's bitrate field.
  void SetBitrate(int bitrate);
  // The DivX compressor's command line, with the first-pass flag or the n-th pass one.
  void SetDivxCommandLine(const char* folder, int bitrate, bool firstPass);
  // Opens the file and its compressed stream: 0 on success, 1 when the AVIFile layer is
  // too old, else the failing result (with the last error's text).
  HRESULT Open();
  // Writes one frame of the format's image size as a key-frame sample.
  HRESULT AddFrame(const unsigned char* pixels);
  // Releases the streams and the file; false when the file could not be completed.
  bool Close();
  // Closes and deletes the file this writer created (after a failure).
  void Discard();
  // Frees the format, the state and the texts.
  void Destroy();

  const char* GetLastErrorMessage() const { return m_sError.c_str(); }
  const std::string& GetFileName() const { return m_sFile; }
  int GetRate() const { return m_lRate; }
  int GetBitrate() const { return m_iBitrate; }
  int GetCompressor() const { return m_iCompressor; }
  bool IsOpen() const { return m_pAviFile != nullptr; }
  int GetFrameCount() const { return m_lFrame; }
  // The format (header and colour table); null before SetFrameFormat.
  const BITMAPINFOHEADER* GetBitmapHeader() const;
  size_t GetFormatSize() const { return m_format.size(); }
  DWORD GetImageSize() const;
  const std::vector<unsigned char>& GetState() const { return m_state; }
  const AVICOMPRESSOPTIONS& GetCompressOptions() const { return m_options; }

 private:
  void CopySettings(const AviGen& other);
  void ClearOptions();

  std::string m_sFile;
  int32_t m_lRate;
  int32_t m_iBitrate;
  int32_t m_iQuantizer;
  std::vector<unsigned char> m_format;
  std::string m_sError;
  int32_t m_iCompressor;
  AVICOMPRESSOPTIONS m_options;
  std::vector<unsigned char> m_state;
  PAVIFILE m_pAviFile;
  PAVISTREAM m_pStream;
  PAVISTREAM m_pStreamCompressed;
  int32_t m_lFrame;
  bool m_bCreated;  // this writer created or truncated the file
};
