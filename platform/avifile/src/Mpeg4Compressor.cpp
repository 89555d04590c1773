/*
 * Turns uncompressed bitmap pictures into MPEG-4 packets through FFmpeg libraries that are loaded
 * at run time. Xvid or DivX parameters are first parsed into one common settings structure. Begin
 * checks the bitmap format and opens an encoder from those settings, Compress converts and encodes
 * one picture per call, and End drains the encoder and saves the statistics of a first pass. The
 * encoder's state exists only between a successful Begin and the next End or Begin; outside that
 * span Compress fails and End does nothing. The loaded libraries and the log callback are shared
 * by the whole process.
 */
#include "Mpeg4Compressor.h"

#include <win32/diagnostics.h>
#include <win32/errors.h>
#include <win32/files.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <cerrno>
#include <cstdarg>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace kxavi {

namespace {

// Assembled byte by byte, so neither alignment nor the machine's byte order matters: B8 0B 00 00
// gives 3000. The shifts are done unsigned because a high top byte would overflow a signed int.
int32_t ReadLE32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Offsets of the Xvid configuration fields the compressor honours.
constexpr size_t kXvidStateSize = 3012;
// Byte offsets into the caller's block. The last field read ends at 2956, so the check against
// kXvidStateSize covers each of these reads.
constexpr size_t kMode = 0, kBitrate = 4, kStats = 12, kStatsLength = 260, kDesiredQuant = 276, kQuantType = 544,
                 kQpel = 684, kClosedGov = 716, kMaxKeyInterval = 2912, kMinPQuant = 2928, kMaxPQuant = 2932,
                 kTrellis = 2944, kFourccUsed = 2952;
// Rate-control modes of the configuration.
constexpr int kModeOnePass = 0, kModeTwoPassFirst = 1, kModeTwoPassSecond = 2;

// The codec libraries are opened at the first compression, not at the program's start: they
// pull in some seventy libraries of their own (every encoder and decoder FFmpeg was built
// with), which a start that never writes a movie would map, relocate and keep resident.
#define KX_AV_STRING2(x) #x
// The second level expands the argument before it is turned into text; with one level the library
// name would end in the macro's name instead of the version number.
#define KX_AV_STRING(x) KX_AV_STRING2(x)
// One list produces both the pointer members and their lookup, so a new FFmpeg call has to be
// entered here before it can be used through CodecLibrary. The first argument is the name of the
// handle variable inside Codec().
#define KX_CODEC_CALLS(X)                                                                                   \
  X(util, av_frame_alloc) X(util, av_frame_free) X(util, av_frame_get_buffer) X(util, av_frame_make_writable) \
  X(util, av_freep) X(util, av_log_format_line) X(util, av_log_set_callback) X(util, av_opt_set_int)          \
  X(util, av_strdup) X(codec, av_packet_alloc) X(codec, av_packet_free) X(codec, av_packet_unref)             \
  X(codec, avcodec_alloc_context3) X(codec, avcodec_find_encoder) X(codec, avcodec_free_context)              \
  X(codec, avcodec_open2) X(codec, avcodec_receive_packet) X(codec, avcodec_send_frame) X(scale, sws_scale)   \
  X(scale, sws_getContext) X(scale, sws_freeContext)

struct CodecLibrary {
#define KX_CODEC_POINTER(lib, name) decltype(&::name) name = nullptr;
  KX_CODEC_CALLS(KX_CODEC_POINTER)
#undef KX_CODEC_POINTER
  bool loaded = false;
  std::string why;
};

// The codec libraries, opened once (never closed: their callbacks stay registered); nullptr
// with the reason given once through the diagnostics when they cannot be opened.
const CodecLibrary* Codec() {
  // The initializer runs once even with concurrent callers. A failure is remembered too: later
  // calls return nullptr without trying to load again.
  static const CodecLibrary* library = [] {
    auto* l = new CodecLibrary;
    // The major version comes from the headers this code is compiled with. It has to match, since
    // fields of AVCodecContext and AVFrame are accessed directly and their layout may change
    // between major versions.
    void* util = dlopen("libavutil.so." KX_AV_STRING(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* codec = dlopen("libavcodec.so." KX_AV_STRING(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* scale = dlopen("libswscale.so." KX_AV_STRING(LIBSWSCALE_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    l->loaded = util && codec && scale;
    if (!l->loaded) {
      const char* error = dlerror();
      l->why = error ? error : "the codec libraries could not be opened";
    }
#define KX_CODEC_RESOLVE(lib, name)                                                 \
  if (l->loaded) {                                                                  \
    l->name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));               \
    if (!l->name) {                                                                 \
      l->loaded = false;                                                            \
      l->why = std::string("the codec libraries lack ") + #name;                    \
    }                                                                               \
  }
    // The first missing function clears loaded, which skips the remaining lookups and keeps its
    // name in the reason.
    KX_CODEC_CALLS(KX_CODEC_RESOLVE)
#undef KX_CODEC_RESOLVE
    if (!l->loaded) KxDiagnostic("MPEG-4 compressor unavailable: %s", l->why.c_str());
    return l;
  }();
  return library->loaded ? library : nullptr;
}

// The codec library's own messages: errors only, through the diagnostics hook.
void LogToDiagnostics(void* object, int level, const char* format, va_list args) {
  // FFmpeg's levels grow with verbosity, so larger numbers are less severe.
  if (level > AV_LOG_ERROR) return;
  char line[1024];
  int prefix = 1;
  // The callback gets no pointer of ours and so asks Codec() again. The result cannot be null, as
  // the callback is registered only after loading succeeded.
  Codec()->av_log_format_line(object, level, format, args, line, sizeof line, &prefix);
  KxDiagnostic("%s", line);
}

void RouteCodecMessages(const CodecLibrary& av) {
  static std::once_flag once;
  std::call_once(once, [&av] { av.av_log_set_callback(LogToDiagnostics); });
}

bool PosixPath(const std::string& path, std::string& posix) { return !path.empty() && KxToPosixPath(path.c_str(), posix); }

}  // namespace

// Works on a local copy and assigns out at the very end, so a false return leaves the caller's
// settings unchanged and puts the reason in why.
bool SettingsFromXvidState(const uint8_t* state, size_t size, CompressorSettings& out, std::string& why) {
  if (!state || size < kXvidStateSize) {
    why = "the Xvid configuration is missing or shorter than 3012 bytes";
    return false;
  }
  CompressorSettings s;
  const int mode = ReadLE32(state + kMode);
  const int kbps = ReadLE32(state + kBitrate);
  const int quant = ReadLE32(state + kDesiredQuant);
  s.quantizer = (quant >= 1 && quant <= 31) ? quant : 3;
  // Kilobits become bits in 64-bit arithmetic: 700 gives 700000. Zero or less gives 0, which makes
  // Begin encode with the fixed quantizer instead of a bitrate.
  s.bitrate = kbps > 0 ? static_cast<int64_t>(kbps) * 1000 : 0;
  s.mpegQuant = ReadLE32(state + kQuantType) == 1;
  s.qpel = ReadLE32(state + kQpel) != 0;
  s.closedGop = ReadLE32(state + kClosedGov) != 0;
  s.trellis = ReadLE32(state + kTrellis) != 0;
  const int keyInterval = ReadLE32(state + kMaxKeyInterval);
  if (keyInterval > 0) s.keyInterval = keyInterval;
  const int qmin = ReadLE32(state + kMinPQuant), qmax = ReadLE32(state + kMaxPQuant);
  if (qmin >= 1 && qmin <= 31) s.qmin = qmin;
  // Compared with the minimum just settled, so the order matters: after a stored minimum of 4 was
  // taken, a maximum of 2 is ignored and the default stays.
  if (qmax >= s.qmin && qmax <= 31) s.qmax = qmax;
  switch (ReadLE32(state + kFourccUsed)) {
    case 1: s.compression = mmioFOURCC('D', 'I', 'V', 'X'); break;
    case 2: s.compression = mmioFOURCC('D', 'X', '5', '0'); break;
    default: s.compression = mmioFOURCC('X', 'V', 'I', 'D'); break;
  }
  // The name may fill its field without a terminating null, hence the bounded length.
  std::string stats(reinterpret_cast<const char*>(state + kStats), strnlen(reinterpret_cast<const char*>(state + kStats), kStatsLength));
  switch (mode) {
    case kModeOnePass:
      break;
    case kModeTwoPassFirst:
      s.pass1 = true;
      if (!PosixPath(stats, s.statsOut)) {
        why = "the first pass has no usable statistics file name";
        return false;
      }
      break;
    case kModeTwoPassSecond:
      s.pass2 = true;
      if (!PosixPath(stats, s.statsIn)) {
        why = "the second pass has no usable statistics file name";
        return false;
      }
      // A bitrate of 0 would make Begin choose the fixed quantizer, which leaves a second pass
      // nothing to distribute.
      if (s.bitrate <= 0) {
        why = "the second pass needs a bitrate";
        return false;
      }
      break;
    default:
      why = "unknown rate-control mode " + std::to_string(mode);
      return false;
  }
  out = s;
  return true;
}

// As an example, "-bvnn 780000 -key 150 -dir C:\movie -w 640" gives 780000 bits per second, a key
// frame interval of 150 and the folder C:\movie, with both passes set. As with the Xvid block, out
// changes only on success.
bool SettingsFromDivxCommandLine(const char* text, size_t size, CompressorSettings& out, std::string& why) {
  if (!text || size == 0) {
    why = "the DivX command line is empty";
    return false;
  }
  const std::string line(text, strnlen(text, size));
  CompressorSettings s;
  s.compression = mmioFOURCC('D', 'X', '5', '0');
  s.keyInterval = 300;
  std::istringstream words(line);
  std::string pass, rate;
  words >> pass >> rate;
  if (pass != "-bvn1" && pass != "-bvnn") {
    why = "the DivX command line does not start with -bvn1 or -bvnn";
    return false;
  }
  int64_t bps = 0;
  auto [end, ec] = std::from_chars(rate.data(), rate.data() + rate.size(), bps);
  // The whole word has to be a positive number: 780000x stops early, and a value too large for 64
  // bits sets ec. The key interval below is more lenient and keeps 300 when it cannot be read.
  if (ec != std::errc() || end != rate.data() + rate.size() || bps <= 0) {
    why = "the DivX command line has no bitrate";
    return false;
  }
  s.bitrate = bps;
  const size_t key = line.find(" -key ");
  if (key != std::string::npos) {
    int k = 0;
    const char* p = line.data() + key + 6;
    auto [kend, kec] = std::from_chars(p, line.data() + line.size(), k);
    if (kec == std::errc() && k > 0) s.keyInterval = k;
    (void)kend;
  }
  // The log folder: everything between "-dir " and the options that follow it.
  const size_t dir = line.find(" -dir ");
  if (dir == std::string::npos) {
    why = "the DivX command line names no folder";
    return false;
  }
  // The folder is cut out of the line instead of read as a word, so blanks in its name survive.
  // Without a later option it runs to the end of the line.
  size_t dirEnd = line.find(" -w", dir + 6);
  if (dirEnd == std::string::npos) dirEnd = line.size();
  std::string folder = line.substr(dir + 6, dirEnd - dir - 6);
  std::string posixFolder;
  if (!PosixPath(folder, posixFolder)) {
    why = "the DivX log folder is not a usable path";
    return false;
  }
  const std::string log = posixFolder + "/divx.log";
  // The first pass writes the log; every later pass reads it and writes a refined one.
  s.pass1 = true;
  s.statsOut = log;
  // Both pass flags are then set and both names point to the same log, which makes the order of
  // reading and creating it in Begin matter.
  if (pass == "-bvnn") {
    s.pass2 = true;
    s.statsIn = log;
  }
  out = s;
  return true;
}

// Owns the FFmpeg objects of one encoding run. Begin fills it step by step and may give up at many
// points, so the destructor has to cope with members that are still null.
struct Mpeg4Compressor::Impl {
  const CodecLibrary* av = nullptr;
  CompressorSettings settings;
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  int width = 0, height = 0, bits = 0;
  bool bottomUp = true;
  size_t stride = 0;
  std::vector<uint8_t> palette;  // B, G, R per entry
  std::vector<uint8_t> expanded;
  // Collects the encoder's statistics text packet by packet; End writes it out in one go.
  std::string stats;
  int64_t pts = 0;

  ~Impl() {
    if (!av) return;
    // FFmpeg's free functions accept null here; ctx is tested only because its stats_in member is
    // reached through it, which also has to happen before the context is freed.
    av->sws_freeContext(sws);
    if (ctx) av->av_freep(&ctx->stats_in);  // the caller's to free
    av->av_packet_free(&packet);
    av->av_frame_free(&frame);
    av->avcodec_free_context(&ctx);
  }
};

Mpeg4Compressor::Mpeg4Compressor() = default;
// Defined after Impl, because destroying the owned object needs its complete type.
Mpeg4Compressor::~Mpeg4Compressor() = default;

// Everything is built in a local Impl that reaches m_impl only at the end, so a failed Begin
// leaves no encoder behind. An encoder from an earlier Begin is dropped at once, without its
// statistics being saved.
HRESULT Mpeg4Compressor::Begin(const CompressorSettings& settings, const BITMAPINFOHEADER& in, const RGBQUAD* colours,
                               int colourCount, DWORD rate, DWORD scale) {
  m_impl.reset();
  const CodecLibrary* av = Codec();
  if (!av) return AVIERR_NOCOMPRESSOR;
  RouteCodecMessages(*av);
  auto impl = std::make_unique<Impl>();
  impl->av = av;
  impl->settings = settings;
  impl->width = in.biWidth;
  impl->height = in.biHeight < 0 ? -in.biHeight : in.biHeight;
  impl->bottomUp = in.biHeight > 0;
  impl->bits = in.biBitCount;
  if (in.biCompression != BI_RGB || (impl->bits != 8 && impl->bits != 24 && impl->bits != 32)) return AVIERR_BADFORMAT;
  // MPEG-4 codes 4:2:0 pictures of even sizes up to 13 bits each.
  if (impl->width <= 0 || impl->height <= 0 || impl->width % 2 || impl->height % 2 || impl->width > 8190 ||
      impl->height > 8190)
    return AVIERR_BADFORMAT;
  if (rate == 0 || scale == 0) return AVIERR_BADPARAM;
  // Length of a source row, padded to four bytes: 24 bits at width 642 is 1926 bytes of pixels and
  // a stride of 1928.
  impl->stride = ((static_cast<size_t>(impl->bits) * impl->width + 31) / 32) * 4;
  if (impl->bits == 8) {
    impl->palette.assign(256 * 3, 0);
    for (int i = 0; i < 256; ++i) {
      if (colours && i < colourCount) {
        impl->palette[i * 3] = colours[i].rgbBlue;
        impl->palette[i * 3 + 1] = colours[i].rgbGreen;
        impl->palette[i * 3 + 2] = colours[i].rgbRed;
      } else {
        // Entries the caller's colour table does not cover fall back to a grey ramp.
        impl->palette[i * 3] = impl->palette[i * 3 + 1] = impl->palette[i * 3 + 2] = static_cast<uint8_t>(i);
      }
    }
  }
  const AVCodec* codec = av->avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return AVIERR_NOCOMPRESSOR;
  impl->ctx = av->avcodec_alloc_context3(codec);
  impl->frame = av->av_frame_alloc();
  impl->packet = av->av_packet_alloc();
  if (!impl->ctx || !impl->frame || !impl->packet) return AVIERR_MEMORY;
  AVCodecContext* c = impl->ctx;
  c->width = impl->width;
  c->height = impl->height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick is one frame, for example 1001/30000 of a second, which is why Compress can simply
  // count pts up by one.
  c->time_base = AVRational{static_cast<int>(scale), static_cast<int>(rate)};
  c->framerate = AVRational{static_cast<int>(rate), static_cast<int>(scale)};
  c->codec_tag = settings.compression;
  c->gop_size = settings.keyInterval;
  // B-frames would be coded out of order and delayed, while the caller stores the result of each
  // call as the next frame.
  c->max_b_frames = 0;
  c->thread_count = 1;
  c->qmin = settings.qmin;
  c->qmax = settings.qmax;
  c->flags |= AV_CODEC_FLAG_BITEXACT;
  if (settings.qpel) c->flags |= AV_CODEC_FLAG_QPEL;
  if (settings.closedGop) {
    // Closed groups of pictures come with key frames at fixed intervals only.
    c->flags |= AV_CODEC_FLAG_CLOSED_GOP;
    // The threshold is high enough to switch off scene-change key frames; FFmpeg's MPEG-4 encoder
    // refuses closed groups of pictures while that detection is on.
    av->av_opt_set_int(c, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
  }
  if (settings.trellis) av->av_opt_set_int(c, "trellis", 1, AV_OPT_SEARCH_CHILDREN);
  if (settings.mpegQuant) av->av_opt_set_int(c->priv_data, "mpeg_quant", 1, 0);
  if (settings.bitrate > 0) {
    c->bit_rate = settings.bitrate;
  } else {
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // global_quality is in lambda units, 118 to one quantizer step, so a quantizer of 3 becomes
    // 354.
    c->global_quality = settings.quantizer * FF_QP2LAMBDA;
  }
  if (settings.pass1) c->flags |= AV_CODEC_FLAG_PASS1;
  if (settings.pass2) {
    // Read completely before the first-pass branch further down truncates statsOut, which can be
    // the same file. A missing or empty file ends Begin here.
    std::ifstream statsFile(settings.statsIn, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(statsFile)), std::istreambuf_iterator<char>());
    if (!statsFile.good() && !statsFile.eof()) return AVIERR_FILEREAD;
    if (text.empty()) return AVIERR_FILEREAD;
    // Allocated with FFmpeg's own allocator because the destructor releases it with av_freep. It
    // has to be in place before avcodec_open2, which reads it.
    c->stats_in = av->av_strdup(text.c_str());
    if (!c->stats_in) return AVIERR_MEMORY;
    c->flags |= AV_CODEC_FLAG_PASS2;
  }
  if (av->avcodec_open2(c, codec, nullptr) < 0) return AVIERR_COMPRESSOR;
  impl->frame->format = AV_PIX_FMT_YUV420P;
  impl->frame->width = impl->width;
  impl->frame->height = impl->height;
  if (av->av_frame_get_buffer(impl->frame, 0) < 0) return AVIERR_MEMORY;
  // 8-bit pictures are expanded to three bytes a pixel in Compress, so they share the 24-bit
  // layout.
  const AVPixelFormat source = impl->bits == 32 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24;
  impl->sws = av->sws_getContext(impl->width, impl->height, source, impl->width, impl->height, AV_PIX_FMT_YUV420P,
                             SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (!impl->sws) return AVIERR_MEMORY;
  if (settings.pass1) {
    // The statistics file exists from the start of the pass, as the next pass expects.
    std::ofstream create(settings.statsOut, std::ios::binary | std::ios::trunc);
    if (!create) {
      m_error = Win32ErrorFromErrno(errno);
      return AVIERR_FILEWRITE;
    }
  }
  m_impl = std::move(impl);
  return AVIERR_OK;
}

// The height is positive even for a top-down source. With 640 by 480 biSizeImage is 921600, and
// the size limit in Begin keeps the product within 32 bits. Without an encoder only biSize is
// filled in.
BITMAPINFOHEADER Mpeg4Compressor::OutputFormat() const {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  if (!m_impl) return h;
  h.biWidth = m_impl->width;
  h.biHeight = m_impl->height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = m_impl->settings.compression;
  h.biSizeImage = static_cast<DWORD>(m_impl->width) * static_cast<DWORD>(m_impl->height) * 3;
  return h;
}

HRESULT Mpeg4Compressor::Compress(const uint8_t* pixels, size_t size, std::vector<uint8_t>& out, bool& key) {
  out.clear();
  key = false;
  if (!m_impl) return AVIERR_COMPRESSOR;
  Impl& m = *m_impl;
  const CodecLibrary* av = m.av;
  if (!pixels || size < m.stride * static_cast<size_t>(m.height)) return AVIERR_BADSIZE;
  // The picture is copied top row first into rows of 64-byte multiples with room behind
  // the last: the scaler's vector loads read past a row's end.
  const size_t bytesPerPixel = m.bits == 32 ? 4 : 3;
  const size_t rowBytes = static_cast<size_t>(m.width) * bytesPerPixel;
  // Rounded up to the next multiple of 64: 1926 bytes become 1984.
  const size_t stride = (rowBytes + 63) & ~size_t{63};
  m.expanded.resize(stride * (m.height + 1));
  for (int y = 0; y < m.height; ++y) {
    // A bottom-up bitmap stores its last row first, so picture row 0 is read from stored row
    // height - 1.
    const uint8_t* row = pixels + static_cast<size_t>(m.bottomUp ? m.height - 1 - y : y) * m.stride;
    uint8_t* dst = m.expanded.data() + static_cast<size_t>(y) * stride;
    if (m.bits == 8) {
      for (int x = 0; x < m.width; ++x) std::memcpy(dst + x * 3, &m.palette[row[x] * 3], 3);
    } else {
      std::memcpy(dst, row, rowBytes);
    }
  }
  // The encoder may still hold a reference to the last picture's buffer; this gives the frame a
  // buffer of its own before the scaler writes into it.
  if (av->av_frame_make_writable(m.frame) < 0) return AVIERR_MEMORY;
  const uint8_t* planes[1] = {m.expanded.data()};
  const int strides[1] = {static_cast<int>(stride)};
  av->sws_scale(m.sws, planes, strides, 0, m.height, m.frame->data, m.frame->linesize);
  m.frame->pts = m.pts++;
  if (av->avcodec_send_frame(m.ctx, m.frame) < 0) return AVIERR_COMPRESSOR;
  const int r = av->avcodec_receive_packet(m.ctx, m.packet);
  // No packet yet is not an error: out stays empty and key false, and the caller has to expect
  // that.
  if (r == AVERROR(EAGAIN)) return AVIERR_OK;
  if (r < 0) return AVIERR_COMPRESSOR;
  out.assign(m.packet->data, m.packet->data + m.packet->size);
  key = (m.packet->flags & AV_PKT_FLAG_KEY) != 0;
  av->av_packet_unref(m.packet);
  // stats_out holds the text for the current packet only, so it has to be added up after each one.
  if (m.settings.pass1 && m.ctx->stats_out) m.stats += m.ctx->stats_out;
  return AVIERR_OK;
}

// A second call, or one after a failed Begin, finds no encoder and returns AVIERR_OK.
HRESULT Mpeg4Compressor::End() {
  if (!m_impl) return AVIERR_OK;
  Impl& m = *m_impl;
  const CodecLibrary* av = m.av;
  HRESULT result = AVIERR_OK;
  // Without B-frames nothing is held back; draining still lets the encoder finish.
  if (av->avcodec_send_frame(m.ctx, nullptr) >= 0) {
    while (av->avcodec_receive_packet(m.ctx, m.packet) >= 0) av->av_packet_unref(m.packet);
  }
  if (m.settings.pass1) {
    if (m.ctx->stats_out) m.stats += m.ctx->stats_out;
    // Written beside the log and renamed over it: a pass that reads and refines the
    // same log finds it whole until the new one is complete.
    const std::string temp = m.settings.statsOut + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok) ok = std::fwrite(m.stats.data(), 1, m.stats.size(), f) == m.stats.size();
    // Closed whether or not the write succeeded, and checked, because buffered data may reach the
    // file only now. A failure here prevents the rename, so an incomplete log does not replace the
    // old one.
    if (f && std::fclose(f) != 0) ok = false;
    if (ok) ok = std::rename(temp.c_str(), m.settings.statsOut.c_str()) == 0;
    if (!ok) {
      m_error = Win32ErrorFromErrno(errno);
      std::remove(temp.c_str());
      result = AVIERR_FILEWRITE;
    }
  }
  // The encoder is released even when saving failed, so End cannot be repeated to try again.
  m_impl.reset();
  return result;
}

}  // namespace kxavi
