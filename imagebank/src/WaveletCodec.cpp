// The wavelet codec over the JPEG 2000 library, behind the six-call protocol, and the
// registration of the system's codecs with the DICOM toolkit.
#include "WaveletCodec.h"

#include "DicomToolkit.h"
#include "WaveletFile.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcvrpobw.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace ibwave {
namespace {

// Stream header: magic, colour type, reserved, width, height, resolutions (little endian).
constexpr uint8_t kMagic[4] = {'K', 'X', 'W', '1'};
// 4 magic bytes, 2 for the colour type, 2 reserved and four 32-bit fields make 24. WlEncode and
// WlReadHeader address the fields by fixed offsets, so a change here has to be made in both, and
// streams already written would no longer parse.
constexpr uint32_t kHeaderSize = 24;

// Writes byte by byte, so the stored order does not depend on the host: 0x01020304 becomes 04 03
// 02 01.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// Inverse of Put32. Each byte is widened to uint32_t before the shift, because a plain uint8_t
// promotes to signed int and a top byte of 0x80 or more would shift into the sign bit.
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Maps the caller's pixel format to the sample layout and the colour type stored in the stream.
// For 16-bit grey it yields kColourGrey16; the alternative type is accepted by ColourTypeLayout
// when reading but not produced here. The outputs stay untouched when the format is unknown.
bool FormatLayout(uint16_t pixelFormat, int& samples, int& bits, int16_t& colour) {
  switch (pixelFormat) {
    case kPixelGrey8: samples = 1; bits = 8; colour = kColourGrey8; return true;
    case kPixelGrey16: samples = 1; bits = 16; colour = kColourGrey16; return true;
    case kPixelRGB24: samples = 3; bits = 8; colour = kColourRGB24; return true;
    default: return false;
  }
}

// Installed for the library's info, warning and error messages, so failures show only through
// return values.
void Quiet(const char*, void*) {}

// Memory streams for the codestream library.
struct ReadState {
  // Borrowed, not copied: the caller's stream has to outlive the decode. The callbacks keep pos at
  // or below length, so length - pos cannot wrap.
  const uint8_t* data;
  OPJ_SIZE_T length;
  OPJ_SIZE_T pos;
};
OPJ_SIZE_T ReadFn(void* buffer, OPJ_SIZE_T n, void* user) {
  ReadState* s = static_cast<ReadState*>(user);
  // The library expects (OPJ_SIZE_T)-1 for the end of the stream; a count of 0 would not signal
  // it.
  if (s->pos >= s->length) return static_cast<OPJ_SIZE_T>(-1);
  // A request past the end is answered with what is left: with 10 bytes remaining, a request for
  // 64 copies 10 and returns 10.
  const OPJ_SIZE_T k = std::min(n, s->length - s->pos);
  std::memcpy(buffer, s->data + s->pos, k);
  s->pos += k;
  return k;
}
OPJ_OFF_T ReadSkipFn(OPJ_OFF_T n, void* user) {
  ReadState* s = static_cast<ReadState*>(user);
  if (n < 0) return -1;
  // Skips are cut at the end of the data like reads, and the number of bytes really skipped is
  // returned.
  const OPJ_SIZE_T k = std::min(static_cast<OPJ_SIZE_T>(n), s->length - s->pos);
  s->pos += k;
  return static_cast<OPJ_OFF_T>(k);
}
OPJ_BOOL ReadSeekFn(OPJ_OFF_T n, void* user) {
  ReadState* s = static_cast<ReadState*>(user);
  // Seeking exactly to the end is allowed; the next read then reports the end of the stream.
  if (n < 0 || static_cast<OPJ_SIZE_T>(n) > s->length) return OPJ_FALSE;
  s->pos = static_cast<OPJ_SIZE_T>(n);
  return OPJ_TRUE;
}

// Growable output of the encoder. pos is kept apart from the vector's size because the library may
// seek back and overwrite bytes it has already written.
struct WriteState {
  std::vector<uint8_t> data;
  OPJ_SIZE_T pos = 0;
};
OPJ_SIZE_T WriteFn(void* buffer, OPJ_SIZE_T n, void* user) {
  WriteState* s = static_cast<WriteState*>(user);
  // Grows only when the write runs past the end, so a write after a backward seek replaces bytes
  // in place and keeps what follows.
  if (s->pos + n > s->data.size()) s->data.resize(s->pos + n);
  std::memcpy(s->data.data() + s->pos, buffer, n);
  s->pos += n;
  return n;
}
OPJ_OFF_T WriteSkipFn(OPJ_OFF_T n, void* user) {
  WriteState* s = static_cast<WriteState*>(user);
  if (n < 0) return -1;
  s->pos += static_cast<OPJ_SIZE_T>(n);
  // The gap left by a forward skip is filled with zeros by resize, so the vector always covers
  // pos.
  if (s->pos > s->data.size()) s->data.resize(s->pos);
  return n;
}
OPJ_BOOL WriteSeekFn(OPJ_OFF_T n, void* user) {
  WriteState* s = static_cast<WriteState*>(user);
  if (n < 0) return OPJ_FALSE;
  s->pos = static_cast<OPJ_SIZE_T>(n);
  if (s->pos > s->data.size()) s->data.resize(s->pos);
  return OPJ_TRUE;
}

// Decomposition levels: the requested count, fewer for small images (each level halves).
int Resolutions(uint32_t width, uint32_t height, int wanted) {
  int r = 1;
  uint32_t m = std::min(width, height);
  // Halves the shorter side until it falls below 2 or the wanted count is reached. For 5 x 100 and
  // 6 wanted, the side goes 5, 2, 1 and the result is 3; a 512 x 512 image gets the full 6. The
  // result is at least 1.
  while (r < wanted && m >= 2) {
    m >>= 1;
    ++r;
  }
  return r;
}

// Owns the library's objects for one encode or decode, so each early return releases what was
// created so far. Members that were never set stay null and are skipped.
struct OpjGuard {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  ~OpjGuard() {
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
    if (image) opj_image_destroy(image);
  }
};

// Encodes the image into a codestream; lossless when `targetBytes` is 0.
bool EncodeCodestream(const WaveletImageDesc& img, int samples, int bits, uint32_t targetBytes, int levels,
                      std::vector<uint8_t>& out) {
  // Widened before multiplying, so the pixel count of a large image does not wrap at 32 bits.
  const uint64_t count = static_cast<uint64_t>(img.width) * img.height;
  opj_image_cmptparm_t parms[3];
  std::memset(parms, 0, sizeof parms);
  for (int c = 0; c < samples; ++c) {
    // A step of 1 in both directions means no subsampling: each component has one sample per
    // pixel, which the copy loop below relies on.
    parms[c].dx = parms[c].dy = 1;
    parms[c].w = img.width;
    parms[c].h = img.height;
    parms[c].prec = static_cast<OPJ_UINT32>(bits);
    // Samples go in as unsigned even when the image holds signed values; the lossy decoder shifts
    // those back with the dataset's sample range.
    parms[c].sgnd = 0;
  }
  OpjGuard g;
  g.image = opj_image_create(static_cast<OPJ_UINT32>(samples), parms, samples == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
  if (!g.image) return false;
  g.image->x0 = g.image->y0 = 0;
  g.image->x1 = img.width;
  g.image->y1 = img.height;
  // Counted in samples, not bytes. The typed row pointers below scale it, so 16-bit rows advance
  // by twice as many bytes.
  const uint32_t stride = img.lineSamples;
  for (int c = 0; c < samples; ++c) {
    // The library wants one plane of 32-bit integers per component, so interleaved pixels are
    // split: for RGB, component 1 takes samples 1, 4, 7 and so on of each row. Padding at the end
    // of a row is dropped.
    OPJ_INT32* dst = g.image->comps[c].data;
    for (uint32_t y = 0; y < img.height; ++y) {
      if (bits == 8) {
        const uint8_t* row = static_cast<const uint8_t*>(img.pixels) + static_cast<uint64_t>(y) * stride;
        for (uint32_t x = 0; x < img.width; ++x) dst[static_cast<uint64_t>(y) * img.width + x] = row[x * samples + c];
      } else {
        const uint16_t* row = static_cast<const uint16_t*>(img.pixels) + static_cast<uint64_t>(y) * stride;
        for (uint32_t x = 0; x < img.width; ++x) dst[static_cast<uint64_t>(y) * img.width + x] = row[x * samples + c];
      }
    }
  }
  opj_cparameters_t p;
  opj_set_default_encoder_parameters(&p);
  p.numresolution = Resolutions(img.width, img.height, levels);
  p.tcp_numlayers = 1;
  // Selects allocation by the compression ratio in tcp_rates, with the single quality layer set
  // above; the ratio set below takes effect through this.
  p.cp_disto_alloc = 1;
  // The colour transform between components needs three of them, so it is switched on for RGB
  // alone.
  p.tcp_mct = samples == 3 ? 1 : 0;
  if (targetBytes == 0) {
    p.irreversible = 0;
    // A rate of 0 sets no size limit, which together with the reversible transform keeps the
    // samples exact.
    p.tcp_rates[0] = 0;
  } else {
    p.irreversible = 1;
    // The library takes a ratio of raw size to compressed size, not a byte count. A 512 x 512
    // 16-bit image has 524288 raw bytes; a target of 9700 gives a ratio of about 54. The lower
    // bound of 1 avoids asking for more than the raw size.
    const double raw = static_cast<double>(count) * samples * (bits / 8);
    p.tcp_rates[0] = static_cast<float>(std::max(1.0, raw / static_cast<double>(targetBytes)));
  }
  g.codec = opj_create_compress(OPJ_CODEC_J2K);
  if (!g.codec) return false;
  opj_set_info_handler(g.codec, Quiet, nullptr);
  opj_set_warning_handler(g.codec, Quiet, nullptr);
  opj_set_error_handler(g.codec, Quiet, nullptr);
  if (!opj_setup_encoder(g.codec, &p, g.image)) return false;
  WriteState ws;
  g.stream = opj_stream_create(1 << 16, OPJ_FALSE);
  if (!g.stream) return false;
  // No free function is passed, because the state lives on this function's stack and must not be
  // released by the library.
  opj_stream_set_user_data(g.stream, &ws, nullptr);
  opj_stream_set_write_function(g.stream, WriteFn);
  opj_stream_set_skip_function(g.stream, WriteSkipFn);
  opj_stream_set_seek_function(g.stream, WriteSeekFn);
  if (!opj_start_compress(g.codec, g.image, g.stream) || !opj_encode(g.codec, g.stream) ||
      !opj_end_compress(g.codec, g.stream))
    return false;
  // The stream ends at the final write position; bytes the vector holds beyond it are cut off
  // before the buffer is handed to the caller by swap.
  ws.data.resize(ws.pos);
  out.swap(ws.data);
  return true;
}

bool DecodeCodestream(const uint8_t* data, uint32_t length, const WaveletStreamInfo& info, int samples, int bits,
                      void* output, uint64_t outputSize) {
  // Output is written without row padding, so this is the exact number of bytes the loops at the
  // end will fill. Checking it first keeps a small output buffer from being overrun.
  const uint64_t need = static_cast<uint64_t>(info.width) * info.height * samples * (bits / 8);
  if (need > outputSize) return false;
  ReadState rs{data, length, 0};
  OpjGuard g;
  g.stream = opj_stream_create(1 << 16, OPJ_TRUE);
  if (!g.stream) return false;
  opj_stream_set_user_data(g.stream, &rs, nullptr);
  // Tells the library how many bytes exist in total, so it can work out how many remain while
  // parsing.
  opj_stream_set_user_data_length(g.stream, length);
  opj_stream_set_read_function(g.stream, ReadFn);
  opj_stream_set_skip_function(g.stream, ReadSkipFn);
  opj_stream_set_seek_function(g.stream, ReadSeekFn);
  g.codec = opj_create_decompress(OPJ_CODEC_J2K);
  if (!g.codec) return false;
  opj_set_info_handler(g.codec, Quiet, nullptr);
  opj_set_warning_handler(g.codec, Quiet, nullptr);
  opj_set_error_handler(g.codec, Quiet, nullptr);
  opj_dparameters_t dp;
  opj_set_default_decoder_parameters(&dp);
  if (!opj_setup_decoder(g.codec, &dp)) return false;
  if (!opj_read_header(g.stream, g.codec, &g.image) || !g.image) return false;
  // The codestream must describe the image its header announces.
  if (static_cast<int>(g.image->numcomps) != samples || g.image->x1 - g.image->x0 != info.width ||
      g.image->y1 - g.image->y0 != info.height)
    return false;
  // Equal precision and no subsampling guarantee that each plane holds width x height samples in
  // the expected range. These checks come after the header read but before opj_decode, so a
  // mismatch costs no pixel decoding.
  for (int c = 0; c < samples; ++c)
    if (g.image->comps[c].prec != static_cast<OPJ_UINT32>(bits) || g.image->comps[c].dx != 1 ||
        g.image->comps[c].dy != 1)
      return false;
  if (!opj_decode(g.codec, g.stream, g.image) || !opj_end_decompress(g.codec, g.stream)) return false;
  const int32_t top = bits == 8 ? 255 : 65535;
  const uint64_t n = static_cast<uint64_t>(info.width) * info.height;
  for (int c = 0; c < samples; ++c) {
    const OPJ_INT32* src = g.image->comps[c].data;
    if (!src) return false;
    for (uint64_t i = 0; i < n; ++i) {
      // Lossy reconstruction can overshoot the sample range. Clamping turns an 8-bit 258 into 255,
      // where a bare cast would wrap it to 2.
      const int32_t v = std::clamp<int32_t>(src[i], 0, top);
      if (bits == 8)
        static_cast<uint8_t*>(output)[i * samples + c] = static_cast<uint8_t>(v);
      else
        static_cast<uint16_t*>(output)[i * samples + c] = static_cast<uint16_t>(v);
    }
  }
  return true;
}

}  // namespace

// Counterpart of FormatLayout for reading: starts from the colour type in a stream header. Both
// 16-bit grey types give the same layout.
bool ColourTypeLayout(int16_t colourType, int& samples, int& bits) {
  switch (colourType) {
    case kColourGrey8: samples = 1; bits = 8; return true;
    case kColourRGB24: samples = 3; bits = 8; return true;
    case kColourGrey16:
    case kColourGrey16Alt: samples = 1; bits = 16; return true;
    default: return false;
  }
}

uint16_t WlEncodeSizes(const WaveletImageDesc* image, const WaveletEncodeParams* params, WaveletWorkBuffers* work) {
  if (!image || !params || !work) return 1;
  int samples = 0, bits = 0;
  int16_t colour = 0;
  if (!FormatLayout(image->pixelFormat, samples, bits, colour) || image->width == 0 || image->height == 0) return 2;
  // The codestream library manages its own memory; only the stream header is staged.
  for (uint32_t& s : work->size) s = 0;
  // Buffer 0 is where WlEncode builds the header; the zero sizes make AllocWork skip the other
  // buffers.
  work->size[0] = kHeaderSize;
  return 0;
}

uint16_t WlEncode(const WaveletImageDesc* image, WaveletEncodeParams* params, WaveletWorkBuffers* work) {
  if (!image || !params || !work || !image->pixels || !params->output) return 1;
  int samples = 0, bits = 0;
  int16_t colour = 0;
  if (!FormatLayout(image->pixelFormat, samples, bits, colour)) return 2;
  // The colour type in the parameters has to match the one derived from the pixel format, since
  // the latter is what the header records.
  if (params->colourType != static_cast<uint16_t>(colour)) return 3;
  if (!work->buffer[0] || work->size[0] < kHeaderSize) return 4;
  // A row has to hold at least width x samples entries: an RGB image 100 pixels wide needs 300 or
  // more. A larger value is taken as row padding.
  if (image->lineSamples < image->width * static_cast<uint32_t>(samples)) return 5;
  const uint64_t raw = static_cast<uint64_t>(image->width) * image->height * samples * (bits / 8);
  // The target size doubles as the mode switch: asking for the raw size or more selects the
  // lossless path.
  const bool lossless = params->targetSize >= raw;
  uint32_t target = 0;
  if (!lossless) {
    // Room for the stream header and a little slack of the rate control.
    if (params->targetSize <= kHeaderSize + 64) return 6;
    // With a targetSize of 10024, the header takes 24 and 97 percent of the remaining 10000 leaves
    // 9700. The limit checked above also keeps the result above 0, which EncodeCodestream would
    // take as a request for lossless.
    target = static_cast<uint32_t>((params->targetSize - kHeaderSize) * 0.97);
  }
  std::vector<uint8_t> codestream;
  if (!EncodeCodestream(*image, samples, bits, target, params->levels ? params->levels : 6, codestream)) return 7;
  uint8_t* header = static_cast<uint8_t*>(work->buffer[0]);
  std::memcpy(header, kMagic, 4);
  header[4] = static_cast<uint8_t>(colour & 0xFF);
  header[5] = static_cast<uint8_t>((colour >> 8) & 0xFF);
  header[6] = header[7] = 0;
  Put32(header + 8, image->width);
  Put32(header + 12, image->height);
  Put32(header + 16, image->xResolution);
  Put32(header + 20, image->yResolution);
  const uint64_t total = kHeaderSize + codestream.size();
  // Checked on the real length, since a lossless stream of noisy pixels can come out larger than
  // the raw image. Nothing is written to the output or to compressedLength on this failure.
  if (total > params->outputSize) return 8;
  std::memcpy(params->output, header, kHeaderSize);
  std::memcpy(params->output + kHeaderSize, codestream.data(), codestream.size());
  params->compressedLength = static_cast<uint32_t>(total);
  return 0;
}

uint16_t WlHeaderSize(WaveletWorkBuffers* work) {
  if (!work) return 1;
  // Buffer 3 is reserved for the header on the reading side; WlReadHeader and WlDecode both refuse
  // to run without it.
  work->size[3] = kHeaderSize;
  return 0;
}

uint16_t WlReadHeader(WaveletStreamInfo* info, const WaveletDecodeParams* params, WaveletWorkBuffers* work) {
  if (!info || !params || !work || !params->stream || !work->buffer[3] || work->size[3] < kHeaderSize) return 1;
  // Has to precede the copy, which reads a full header. WlDecode also depends on it: its
  // subtraction of kHeaderSize from the length cannot wrap once this call has succeeded.
  if (params->streamLength < kHeaderSize) return 2;
  uint8_t* h = static_cast<uint8_t*>(work->buffer[3]);
  std::memcpy(h, params->stream, kHeaderSize);
  if (std::memcmp(h, kMagic, 4) != 0) return 3;
  const uint32_t height = Get32(h + 12);
  // The stream stores 32 bits of height but the record holds 16, so a taller image is rejected
  // instead of being truncated.
  if (height > 0xFFFF) return 4;
  info->colourType = static_cast<int16_t>(static_cast<uint16_t>(h[4] | h[5] << 8));
  info->width = Get32(h + 8);
  info->height = static_cast<uint16_t>(height);
  info->xResolution = Get32(h + 16);
  info->yResolution = Get32(h + 20);
  return 0;
}

uint16_t WlDecodeSizes(const WaveletImageDesc* image, const WaveletDecodeParams* params, WaveletWorkBuffers* work) {
  if (!image || !params || !work) return 1;
  // Index 3 is left alone on purpose: its buffer is already allocated and WlDecode parses the
  // header through it again.
  work->size[0] = work->size[1] = work->size[2] = work->size[4] = 0;
  return 0;
}

uint16_t WlDecode(WaveletImageDesc* image, const WaveletDecodeParams* params, WaveletWorkBuffers* work) {
  if (!image || !params || !work || !image->pixels || !params->stream || !work->buffer[3]) return 1;
  WaveletStreamInfo info;
  // The header is parsed afresh from the stream, and the size check below then confirms that the
  // descriptor still describes the same image.
  if (WlReadHeader(&info, params, work) != 0) return 2;
  int samples = 0, bits = 0;
  if (!ColourTypeLayout(info.colourType, samples, bits)) return 3;
  if (info.width != image->width || info.height != image->height) return 4;
  if (!DecodeCodestream(params->stream + kHeaderSize, params->streamLength - kHeaderSize, info, samples, bits,
                        image->pixels, params->uncompressedSize))
    return 5;
  return 0;
}

namespace {
// Nulls each pointer after freeing, so a second call does nothing; free itself accepts null, which
// covers buffers that were never allocated.
void FreeWork(WaveletWorkBuffers& w) {
  for (void*& b : w.buffer) {
    std::free(b);
    b = nullptr;
  }
}
bool AllocWork(WaveletWorkBuffers& w, std::initializer_list<int> which) {
  for (int i : which) {
    // Skips sizes of 0 and buffers that already exist, so it can be called in stages on the same
    // record. On failure the earlier buffers stay in place, and the caller has to run FreeWork.
    if (w.size[i] == 0 || w.buffer[i]) continue;
    w.buffer[i] = std::calloc(1, w.size[i]);
    if (!w.buffer[i]) return false;
  }
  return true;
}
}  // namespace

bool Compress(const WaveletImageDesc& image, uint8_t* output, uint32_t outputSize, uint32_t targetSize,
              uint32_t& compressedLength) {
  compressedLength = 0;
  int samples = 0, bits = 0;
  int16_t colour = 0;
  if (!FormatLayout(image.pixelFormat, samples, bits, colour)) return false;
  WaveletEncodeParams p;
  p.height = image.height;
  p.passes = 3;
  p.output = output;
  p.outputSize = outputSize;
  p.targetSize = targetSize;
  p.blockSize = 1024;
  p.levels = 6;
  p.colourType = static_cast<uint16_t>(colour);
  WaveletWorkBuffers work;
  // The order matters: sizes first, then the buffers, then the encode that needs them. The chain
  // stops at the first failure, and FreeWork follows in either case.
  bool ok = WlEncodeSizes(&image, &p, &work) == 0 && AllocWork(work, {0, 1, 2, 3, 4}) && WlEncode(&image, &p, &work) == 0;
  FreeWork(work);
  if (ok) compressedLength = p.compressedLength;
  return ok;
}

bool ReadStreamInfo(const uint8_t* stream, uint32_t length, WaveletStreamInfo& info) {
  // Reset first, so a failed read leaves default values and nothing from an earlier stream.
  info = WaveletStreamInfo();
  WaveletWorkBuffers work;
  bool ok = WlHeaderSize(&work) == 0 && AllocWork(work, {3});
  if (ok) {
    uint8_t scratch[16] = {};
    WaveletDecodeParams p;
    p.stream = stream;
    p.streamLength = length;
    p.blockSize = 1024;
    p.scratch = scratch;
    ok = WlReadHeader(&info, &p, &work) == 0;
  }
  FreeWork(work);
  return ok;
}

bool Decompress(const uint8_t* stream, uint32_t length, void* output, uint32_t outputSize, int expectSamples,
                int expectBits, uint32_t expectWidth, uint32_t expectHeight, WaveletStreamInfo* infoOut) {
  if (!stream || !output) return false;
  WaveletWorkBuffers work;
  uint8_t scratch[16] = {};
  WaveletDecodeParams p;
  p.stream = stream;
  p.streamLength = length;
  p.blockSize = 1024;
  p.scratch = scratch;
  WaveletStreamInfo info;
  // Reads just the header at this stage, so the expectations below can be tested before the
  // decoder is set up.
  bool ok = WlHeaderSize(&work) == 0 && AllocWork(work, {3}) && WlReadHeader(&info, &p, &work) == 0;
  int samples = 0, bits = 0;
  ok = ok && ColourTypeLayout(info.colourType, samples, bits);
  // An expectation of 0 means the caller does not care. A stream with 3 samples passes for 0 or 3
  // and fails for 1.
  if (ok && expectSamples && samples != expectSamples) ok = false;
  if (ok && expectBits && bits != expectBits) ok = false;
  if (ok && expectWidth && info.width != expectWidth) ok = false;
  if (ok && expectHeight && info.height != expectHeight) ok = false;
  if (ok) {
    WaveletImageDesc img;
    img.height = info.height;
    img.width = info.width;
    img.pixels = output;
    // Rows are packed: the output holds width x samples entries per row with no padding.
    img.lineSamples = static_cast<uint32_t>(samples) * info.width;
    img.pixelFormat = samples == 3 ? kPixelRGB24 : (bits == 16 ? kPixelGrey16 : kPixelGrey8);
    img.xResolution = info.xResolution;
    img.yResolution = info.yResolution;
    img.maxValue = bits == 16 ? 65535 : 255;
    p.height = info.height;
    p.passes = 3;
    // Carries the capacity of the output buffer, which DecodeCodestream compares with the bytes
    // the image needs.
    p.uncompressedSize = outputSize;
    ok = WlDecodeSizes(&img, &p, &work) == 0 && AllocWork(work, {0, 1, 2, 4}) && WlDecode(&img, &p, &work) == 0;
  }
  FreeWork(work);
  // Filled in only on success; the caller's record is otherwise unchanged.
  if (ok && infoOut) *infoOut = info;
  return ok;
}

}  // namespace ibwave

// ---- toolkit decoders ------------------------------------------------------------------

OFCondition DcmWaveletCodecDecoderBase::decodeFrame(const DcmRepresentationParameter*, DcmPixelSequence*,
                                                    const DcmCodecParameter*, DcmItem*, Uint32, Uint32&, void*, Uint32,
                                                    OFString&) const {
  // Single frames are not supported; pixels are obtained through decode, which handles the whole
  // element.
  return EC_IllegalCall;
}

OFCondition DcmWaveletCodecDecoderBase::encode(const Uint16*, const Uint32, const DcmRepresentationParameter*,
                                               DcmPixelSequence*&, const DcmCodecParameter*, DcmStack&, OFBool&) const {
  return EC_IllegalCall;
}

OFCondition DcmWaveletCodecDecoderBase::encode(const E_TransferSyntax, const DcmRepresentationParameter*,
                                               DcmPixelSequence*, const DcmRepresentationParameter*,
                                               DcmPixelSequence*&, const DcmCodecParameter*, DcmStack&, OFBool&) const {
  return EC_IllegalCall;
}

OFCondition DcmWaveletCodecDecoderBase::determineDecompressedColorModel(const DcmRepresentationParameter*,
                                                                        DcmPixelSequence*, const DcmCodecParameter*,
                                                                        DcmItem* dataset,
                                                                        OFString& decompressedColorModel) const {
  if (!dataset) return EC_IllegalParameter;
  // Decoding leaves the colour model as it is, so the dataset's own value is the answer.
  return dataset->findAndGetOFString(DCM_PhotometricInterpretation, decompressedColorModel);
}

namespace {

// The dataset below the Pixel Data element on the pixel stack.
DcmItem* StackDataset(const DcmStack& stack) {
  // The top of the stack is the pixel element and the entry below it is its parent, so fewer than
  // two entries means there is no dataset to read the image attributes from.
  if (stack.card() < 2) return nullptr;
  DcmObject* o = stack.elem(1);
  if (!o || (o->ident() != EVR_dataset && o->ident() != EVR_item)) return nullptr;
  return static_cast<DcmItem*>(o);
}

// The stream: the value of the first item of the pixel sequence.
bool FirstItem(DcmPixelSequence* seq, Uint8*& data, Uint32& length) {
  DcmPixelItem* item = nullptr;
  // Encapsulated pixel data normally keeps its offset table in item 0; here that item is the
  // stream itself. The returned pointer refers to the item's own value, so it must not be freed
  // and lasts no longer than the item.
  if (!seq || seq->getItem(item, 0).bad() || !item) return false;
  length = item->getLength();
  data = nullptr;
  if (length == 0) return false;
  return item->getUint8Array(data).good() && data;
}

OFCondition AfterDecode(DcmItem* dataset, const DcmCodecParameter* cp) {
  const DcmWaveletCodecParameter* p = dynamic_cast<const DcmWaveletCodecParameter*>(cp);
  // A new instance UID is assigned only when the parameter asks for it, and only on a main
  // dataset: an image nested in a sequence item has no instance identity of its own to replace.
  if (p && p->NewInstance() && dataset->ident() == EVR_dataset) return DcmCodec::newInstance(dataset);
  return EC_Normal;
}

const OFConditionConst kDecodeFailed{OFM_dcmdata, 0x5701, OF_error, "wavelet stream cannot be decoded"};
const OFConditionConst kRangeMissing{OFM_dcmdata, 0x5702, OF_error,
                                     "16-bit lossy wavelet image without its sample range"};

}  // namespace

OFCondition DcmWaveletLossyCodecDecoder::decode(const DcmRepresentationParameter*, DcmPixelSequence* pixSeq,
                                                DcmPolymorphOBOW& uncompressedPixelData, const DcmCodecParameter* cp,
                                                const DcmStack& objStack, OFBool& removeOldRep) const {
  // Tells the toolkit that the compressed representation may be dropped after decoding.
  removeOldRep = OFTrue;
  DcmItem* ds = StackDataset(objStack);
  if (!ds) return EC_InvalidTag;
  Uint16 spp = 0, rows = 0, cols = 0, bits = 0, repr = 0;
  if (ds->findAndGetUint16(DCM_SamplesPerPixel, spp).bad() || ds->findAndGetUint16(DCM_Rows, rows).bad() ||
      ds->findAndGetUint16(DCM_Columns, cols).bad() || ds->findAndGetUint16(DCM_BitsAllocated, bits).bad() ||
      ds->findAndGetUint16(DCM_PixelRepresentation, repr).bad())
    return EC_TagNotFound;
  if (bits != 8 && bits != 16) return EC_CannotChangeRepresentation;
  Uint16 smallest = 0, largest = 0;
  // The range is needed after decoding to restore and bound the samples, so its absence is
  // reported before any work is done.
  if (bits == 16 && !ibwave::ReadSampleRange(ds, smallest, largest)) return kRangeMissing;
  uint64_t size = static_cast<uint64_t>(cols) * (bits / 8) * rows * spp;
  // DICOM values have even length: a 3 x 3 8-bit image of 9 bytes gets 10. It also makes size / 2
  // below an exact count of 16-bit words.
  if (size & 1) ++size;
  // The upper bound keeps the casts to 32 bits below lossless.
  if (size == 0 || size > 0xFFFFFFF0ull) return EC_CannotChangeRepresentation;
  Uint8* stream = nullptr;
  Uint32 length = 0;
  if (!FirstItem(pixSeq, stream, length)) return kDecodeFailed;
  Uint16* out = nullptr;
  if (uncompressedPixelData.createUint16Array(static_cast<Uint32>(size / 2), out).bad() || !out) return EC_MemoryExhausted;
  // Clears the whole value so that the padding byte, if there is one, is defined.
  std::memset(out, 0, size);
  ibwave::WaveletStreamInfo info;
  if (!ibwave::Decompress(stream, length, out, static_cast<uint32_t>(size), spp, bits, cols, rows, &info))
    return kDecodeFailed;
  if (bits == 16 && spp == 1) {
    const uint64_t n = size / 2;
    // Signed images with a negative minimum are stored shifted up by that minimum, so that the
    // codec sees unsigned samples. Adding it back modulo 65536 undoes this: with a minimum of
    // -1000 (0xFC18), a decoded 1500 becomes 500. Lossy errors are then clamped to the recorded
    // range.
    if (repr == 1 && static_cast<int16_t>(smallest) < 0) {
      const int16_t lo = static_cast<int16_t>(smallest), hi = static_cast<int16_t>(largest);
      for (uint64_t i = 0; i < n; ++i) {
        const int16_t v = static_cast<int16_t>(static_cast<uint16_t>(out[i] + smallest));
        out[i] = static_cast<uint16_t>(std::clamp<int16_t>(v, lo, std::max(lo, hi)));
      }
    } else if (repr != 1) {
      // Unsigned samples need no shift, just the clamp to the recorded range. std::clamp requires
      // ordered bounds, hence the std::max for a range whose largest value lies below its
      // smallest.
      for (uint64_t i = 0; i < n; ++i) out[i] = std::clamp<Uint16>(out[i], smallest, std::max(smallest, largest));
    }
  }
  return AfterDecode(ds, cp);
}

OFBool DcmWaveletLossyCodecDecoder::canChangeCoding(const E_TransferSyntax, const E_TransferSyntax) const {
  return OFFalse;
}

OFCondition DcmWaveletLosslessCodecDecoder::decode(const DcmRepresentationParameter*, DcmPixelSequence* pixSeq,
                                                   DcmPolymorphOBOW& uncompressedPixelData,
                                                   const DcmCodecParameter* cp, const DcmStack& objStack,
                                                   OFBool& removeOldRep) const {
  removeOldRep = OFTrue;
  DcmItem* ds = StackDataset(objStack);
  if (!ds) return EC_InvalidTag;
  Uint16 spp = 0, rows = 0, cols = 0, bits = 0;
  if (ds->findAndGetUint16(DCM_SamplesPerPixel, spp).bad() || ds->findAndGetUint16(DCM_Rows, rows).bad() ||
      ds->findAndGetUint16(DCM_Columns, cols).bad() || ds->findAndGetUint16(DCM_BitsAllocated, bits).bad())
    return EC_TagNotFound;
  // Only whole bytes per sample get through here; Decompress then demands that the stream has
  // exactly this depth.
  if (bits < 8 || bits % 8 != 0) return EC_CannotChangeRepresentation;
  Sint32 frames = 1;
  if (ds->findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1) frames = 1;
  uint64_t size = static_cast<uint64_t>(cols) * (bits / 8) * rows * spp * static_cast<uint64_t>(frames);
  if (size & 1) ++size;
  if (size == 0 || size > 0xFFFFFFF0ull) return EC_CannotChangeRepresentation;
  Uint8* stream = nullptr;
  Uint32 length = 0;
  if (!FirstItem(pixSeq, stream, length)) return kDecodeFailed;
  Uint16* out = nullptr;
  if (uncompressedPixelData.createUint16Array(static_cast<Uint32>(size / 2), out).bad() || !out) return EC_MemoryExhausted;
  std::memset(out, 0, size);
  // No sample range is needed as in the lossy decoder: the reversible transform returns the stored
  // bit patterns, signed or not, so there is nothing to shift or clamp.
  if (!ibwave::Decompress(stream, length, out, static_cast<uint32_t>(size), spp, bits, cols, rows)) return kDecodeFailed;
  return AfterDecode(ds, cp);
}

OFBool DcmWaveletLosslessCodecDecoder::canChangeCoding(const E_TransferSyntax, const E_TransferSyntax) const {
  return OFFalse;
}

// ---- registration ----------------------------------------------------------------------

namespace {
// Guards all the registration state below. It is not recursive, so a function holding it must not
// call another one that locks it.
std::mutex g_waveMutex;
bool g_waveRegistered = false;
DcmWaveletCodecParameter* g_waveParam = nullptr;
DcmWaveletLossyCodecDecoder* g_lossy = nullptr;
DcmWaveletLosslessCodecDecoder* g_lossless = nullptr;
bool g_allRegistered = false;
}  // namespace

void RegisterWaveletCodecs(bool newInstance) {
  std::lock_guard<std::mutex> lock(g_waveMutex);
  if (g_waveRegistered) return;
  g_waveParam = new (std::nothrow) DcmWaveletCodecParameter(newInstance);
  // Leaves the registered flag false, so a later call can try again.
  if (!g_waveParam) return;
  g_lossless = new (std::nothrow) DcmWaveletLosslessCodecDecoder();
  // A decoder the toolkit refuses is deleted at once. The null left behind is skipped by
  // DeregisterWaveletCodecs and is what RegisteredWaveletDecoder then returns.
  if (g_lossless && DcmCodecList::registerCodec(g_lossless, nullptr, g_waveParam).bad()) {
    delete g_lossless;
    g_lossless = nullptr;
  }
  g_lossy = new (std::nothrow) DcmWaveletLossyCodecDecoder();
  if (g_lossy && DcmCodecList::registerCodec(g_lossy, nullptr, g_waveParam).bad()) {
    delete g_lossy;
    g_lossy = nullptr;
  }
  g_waveRegistered = true;
}

void DeregisterWaveletCodecs() {
  std::lock_guard<std::mutex> lock(g_waveMutex);
  if (!g_waveRegistered) return;
  // Each decoder leaves the toolkit's list before it is deleted, otherwise the list would keep a
  // dangling pointer. The shared parameter goes after both decoders, as the list entries refer to
  // it.
  if (g_lossless) DcmCodecList::deregisterCodec(g_lossless);
  if (g_lossy) DcmCodecList::deregisterCodec(g_lossy);
  delete g_lossless;
  delete g_lossy;
  delete g_waveParam;
  g_lossless = nullptr;
  g_lossy = nullptr;
  g_waveParam = nullptr;
  g_waveRegistered = false;
}

bool WaveletCodecsRegistered() {
  std::lock_guard<std::mutex> lock(g_waveMutex);
  return g_waveRegistered;
}

const DcmCodec* RegisteredWaveletDecoder(ibwave::WaveletSyntax syntax, const DcmCodecParameter** param) {
  std::lock_guard<std::mutex> lock(g_waveMutex);
  // Both pointers are borrowed from the registry and become invalid once DeregisterWaveletCodecs
  // has run; the lock covers only the lookup.
  if (param) *param = g_waveParam;
  return syntax == ibwave::WaveletSyntax::Lossy ? static_cast<const DcmCodec*>(g_lossy) : g_lossless;
}

void o_vRegisterCodecs() {
  {
    // The inner scope releases the mutex before RegisterWaveletCodecs, which locks it again;
    // holding it across that call would deadlock.
    std::lock_guard<std::mutex> lock(g_waveMutex);
    if (g_allRegistered) return;
    g_allRegistered = true;
  }
  ibdcm::RegisterCodecs();
  RegisterWaveletCodecs(false);
}

void o_vPreloadDicomDictionary() { ibdcm::PreloadDictionary(); }

void o_vDeregisterCodecs() {
  // Waits for the dictionary preload first, even when no codecs are registered, so it is finished
  // before anything is torn down.
  ibdcm::JoinDictionaryPreload();
  {
    std::lock_guard<std::mutex> lock(g_waveMutex);
    if (!g_allRegistered) return;
    g_allRegistered = false;
  }
  ibdcm::DeregisterCodecs();
  DeregisterWaveletCodecs();
}
