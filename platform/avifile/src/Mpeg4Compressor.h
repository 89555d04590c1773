// The MPEG-4 Part 2 compressor behind the "xvid" and "divx" handlers: bottom-up DIB
// frames in, one compressed frame out per frame in (no B-frames, so that the AVI's
// frame order is the display order), with the one- and two-pass rate control of
// libavcodec and its statistics files.
#pragma once

#include <avifile/vfw.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kxavi {

struct CompressorSettings {
  FOURCC compression = 0;        // the biCompression code written into the stream format
  int64_t bitrate = 0;           // bits per second; 0 = constant quantizer
  int quantizer = 3;             // used when bitrate is 0
  int keyInterval = 300;         // most frames between two key frames
  int qmin = 2, qmax = 31;
  bool mpegQuant = false;        // MPEG quantization matrices instead of H.263
  bool qpel = false;
  bool closedGop = false;
  bool trellis = false;
  bool pass1 = false;            // writes statsOut
  bool pass2 = false;            // reads statsIn
  std::string statsIn, statsOut;  // POSIX paths
};

// Xvid configuration (3012 bytes) to settings; false with a reason when it is unusable.
bool SettingsFromXvidState(const uint8_t* state, size_t size, CompressorSettings& out, std::string& why);
// DivX command line ("-bvn1 <bps> ... -key N -dir <folder> -w ...") to settings.
bool SettingsFromDivxCommandLine(const char* text, size_t size, CompressorSettings& out, std::string& why);

class Mpeg4Compressor {
 public:
  Mpeg4Compressor();
  ~Mpeg4Compressor();
  Mpeg4Compressor(const Mpeg4Compressor&) = delete;
  Mpeg4Compressor& operator=(const Mpeg4Compressor&) = delete;

  // Starts the compressor on frames of this input format (8 bits with its colour table,
  // 24 or 32 bits) at rate/scale frames per second.
  HRESULT Begin(const CompressorSettings& settings, const BITMAPINFOHEADER& in, const RGBQUAD* colours, int colourCount,
                DWORD rate, DWORD scale);
  // The output format: the input's size, 24 bits, the settings' compression code.
  BITMAPINFOHEADER OutputFormat() const;
  // Compresses one frame; out may stay empty (a dropped frame).
  HRESULT Compress(const uint8_t* pixels, size_t size, std::vector<uint8_t>& out, bool& key);
  // Ends the pass: flushes and writes the statistics file of a first pass.
  HRESULT End();
  DWORD SystemError() const { return m_error; }

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  DWORD m_error = 0;
};

}  // namespace kxavi
