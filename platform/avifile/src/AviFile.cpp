// AVI 1.0 RIFF writing behind the AVIFile calls. Layout (as readers expect it, with the
// stream handler at byte 112 and the format's compression code at byte 188):
//   RIFF "AVI " { LIST "hdrl" { "avih", LIST "strl" { "strh", "strf" } },
//                 LIST "movi" { "00dc"/"00db" chunks }, "idx1" }
// The header is written before the first frame and written again, with the final
// counts and sizes, when the file is completed.
#include <avifile/vfw.h>

#include "Mpeg4Compressor.h"

#include <win32/errors.h>
#include <win32/files.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The refs count covers the caller's handles plus one for the raw stream; the last release writes
// the index and closes fd. Once failure is set it stays set and stops further chunks, so the first
// error is the one reported.
struct IAVIFile {
  ULONG refs = 1;
  int fd = -1;
  std::string path;
  IAVIStream* stream = nullptr;  // the one raw stream (it holds a reference to the file)
  AVISTREAMINFOA info{};
  std::vector<uint8_t> format;  // BITMAPINFOHEADER and colour table
  bool headerWritten = false;
  size_t headerSize = 0;
  uint64_t end = 0;  // where the next chunk goes
  DWORD failure = ERROR_SUCCESS;
  struct Entry {
    FOURCC id;
    DWORD flags, offset, size;
  };
  std::vector<Entry> index;
  DWORD largest = 0;
  // With a 40-byte format the header is 224 bytes long, so this is 220 and the first chunk gets
  // index offset 4.
  uint64_t moviFourcc = 0;  // file offset of "movi": index offsets count from it
};

// One type serves two roles. A raw stream has file set and source null; a compressed one has
// source set and file null, and reaches the file through source->file. Each holds one reference on
// what it points to.
struct IAVIStream {
  ULONG refs = 1;
  IAVIFile* file = nullptr;      // raw stream: the file it writes into
  IAVIStream* source = nullptr;  // compressed stream: the raw stream it writes into
  bool compressed = false;
  bool passThrough = false;  // "DIB ": frames stored as given
  FOURCC handler = 0;
  kxavi::CompressorSettings settings;
  std::unique_ptr<kxavi::Mpeg4Compressor> compressor;
  bool formatSet = false;
};

namespace {

constexpr uint64_t kRiffLimit = 0xFFFFFFF0ull;  // 32-bit RIFF sizes

// Little-endian, as RIFF needs: 56 becomes 38 00 00 00. A FOURCC keeps its first character in the
// low byte, so it comes out in reading order.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutId(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

// Positional writes let the header at offset 0 be rewritten after chunks have been stored. pwrite
// may take only part of the data, so the loop moves on by what was accepted; an interrupted call
// is repeated, and other errors are kept in f->failure.
bool WriteAt(IAVIFile* f, uint64_t offset, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = pwrite(f->fd, p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      f->failure = Win32ErrorFromErrno(errno);
      return false;
    }
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool IsUncompressed(const IAVIFile* f) {
  if (f->format.size() < sizeof(BITMAPINFOHEADER)) return true;
  BITMAPINFOHEADER h;
  std::memcpy(&h, f->format.data(), sizeof h);
  return h.biCompression == BI_RGB;
}

// The header up to the "movi" list's type, with the counts known so far.
std::vector<uint8_t> BuildHeader(const IAVIFile* f, uint64_t moviBytes) {
  // The header's length depends on the format's size alone, which lets the final header replace
  // the first one without touching the chunks behind it.
  BITMAPINFOHEADER h{};
  if (f->format.size() >= sizeof h) std::memcpy(&h, f->format.data(), sizeof h);
  // Chunks start on even offsets: a 41-byte format takes 42 bytes here, while the size field of
  // strf still says 41.
  const uint32_t formatPadded = static_cast<uint32_t>((f->format.size() + 1) & ~size_t{1});
  // With a 40-byte format strl is 4 + 64 + 48 = 116 and hdrl is 4 + 64 + 124 = 192. With no frames
  // movi is 4 and RIFF is 4 + 200 + 12 + 8 = 224, which already counts the index that Complete
  // adds.
  const uint32_t strlSize = 4 + (8 + 56) + (8 + formatPadded);
  const uint32_t hdrlSize = 4 + (8 + 56) + (8 + strlSize);
  const uint32_t frames = static_cast<uint32_t>(f->index.size());
  const uint32_t moviSize = static_cast<uint32_t>(4 + moviBytes);
  const uint32_t riffSize = 4 + (8 + hdrlSize) + (8 + moviSize) + (8 + 16 * frames);
  const DWORD rate = f->info.dwRate ? f->info.dwRate : 1, scale = f->info.dwScale ? f->info.dwScale : 1;
  // Rounded to the nearest microsecond: rate 30000 with scale 1001 gives 33367.
  const uint32_t usPerFrame = static_cast<uint32_t>((1000000ull * scale + rate / 2) / rate);
  const uint32_t width = static_cast<uint32_t>(h.biWidth);
  const uint32_t height = static_cast<uint32_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  const uint32_t suggested = std::max<uint32_t>(f->largest, f->info.dwSuggestedBufferSize);
  std::vector<uint8_t> b;
  PutId(b, "RIFF");
  Put32(b, riffSize);
  PutId(b, "AVI ");
  PutId(b, "LIST");
  Put32(b, hdrlSize);
  PutId(b, "hdrl");
  PutId(b, "avih");
  Put32(b, 56);
  Put32(b, usPerFrame);
  // Peak data rate, as if each frame were as large as the largest: 20000 bytes at 25 frames a
  // second gives 500000. The product is 64-bit and is capped instead of wrapping.
  Put32(b, static_cast<uint32_t>(std::min<uint64_t>(0xFFFFFFFFull, uint64_t{f->largest} * rate / scale)));
  Put32(b, 0);  // padding granularity
  Put32(b, AVIF_HASINDEX);
  Put32(b, frames);
  Put32(b, 0);  // initial frames
  Put32(b, 1);  // streams
  Put32(b, suggested);
  Put32(b, width);
  Put32(b, height);
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  PutId(b, "LIST");
  Put32(b, strlSize);
  PutId(b, "strl");
  PutId(b, "strh");
  Put32(b, 56);
  Put32(b, f->info.fccType);
  Put32(b, f->info.fccHandler);
  Put32(b, f->info.dwFlags);
  Put16(b, f->info.wPriority);
  Put16(b, f->info.wLanguage);
  Put32(b, f->info.dwInitialFrames);
  Put32(b, scale);
  Put32(b, rate);
  Put32(b, f->info.dwStart);
  Put32(b, frames);
  Put32(b, suggested);
  Put32(b, f->info.dwQuality);
  Put32(b, f->info.dwSampleSize);
  Put16(b, static_cast<uint16_t>(f->info.rcFrame.left));
  Put16(b, static_cast<uint16_t>(f->info.rcFrame.top));
  Put16(b, static_cast<uint16_t>(f->info.rcFrame.right));
  Put16(b, static_cast<uint16_t>(f->info.rcFrame.bottom));
  PutId(b, "strf");
  Put32(b, static_cast<uint32_t>(f->format.size()));
  b.insert(b.end(), f->format.begin(), f->format.end());
  if (f->format.size() % 2) b.push_back(0);
  PutId(b, "LIST");
  Put32(b, moviSize);
  PutId(b, "movi");
  return b;
}

uint64_t MoviBytes(const IAVIFile* f) { return f->headerWritten ? f->end - f->moviFourcc - 4 : 0; }

bool WriteHeader(IAVIFile* f) {
  const std::vector<uint8_t> header = BuildHeader(f, MoviBytes(f));
  if (!WriteAt(f, 0, header.data(), header.size())) return false;
  // Only the first write places the start of the chunks. A rewrite must leave end alone, or the
  // next chunk would land on stored frames.
  if (!f->headerWritten) {
    f->headerWritten = true;
    f->headerSize = header.size();
    f->moviFourcc = header.size() - 4;
    f->end = header.size();
  }
  return true;
}

// The index, the largest size and end change only after the chunk's write succeeded, so after a
// failure they still describe the chunks before it.
HRESULT WriteChunk(IAVIFile* f, const uint8_t* data, size_t size, bool key) {
  if (f->fd < 0 || f->format.empty()) return AVIERR_BADFORMAT;
  if (f->failure != ERROR_SUCCESS) return AVIERR_FILEWRITE;
  if (!f->headerWritten && !WriteHeader(f)) return AVIERR_FILEWRITE;
  const uint64_t padded = (size + 1) & ~uint64_t{1};
  // Room is kept for this chunk and for the index including its entry: a first frame of 5 bytes
  // needs 8 + 6 + 8 + 16 = 38 bytes past end. Without the index share, Complete could run past the
  // 32-bit sizes.
  if (f->end + 8 + padded + 8 + 16 * (f->index.size() + 1) > kRiffLimit) {
    f->failure = ERROR_NOT_ENOUGH_MEMORY;  // no room left in a 32-bit RIFF file
    return AVIERR_FILEWRITE;
  }
  const FOURCC id = IsUncompressed(f) ? mmioFOURCC('0', '0', 'd', 'b') : mmioFOURCC('0', '0', 'd', 'c');
  std::vector<uint8_t> chunk;
  chunk.reserve(8 + padded);
  Put32(chunk, id);
  Put32(chunk, static_cast<uint32_t>(size));
  chunk.insert(chunk.end(), data, data + size);
  if (size % 2) chunk.push_back(0);
  if (!WriteAt(f, f->end, chunk.data(), chunk.size())) return AVIERR_FILEWRITE;
  f->index.push_back({id, key ? AVIIF_KEYFRAME : 0u, static_cast<DWORD>(f->end - f->moviFourcc), static_cast<DWORD>(size)});
  f->largest = std::max<DWORD>(f->largest, static_cast<DWORD>(size));
  f->end += chunk.size();
  return AVIERR_OK;
}

// Writes the index and the final header; the file stays as written when that fails.
DWORD Complete(IAVIFile* f) {
  if (f->fd < 0) return f->failure;
  if (f->failure == ERROR_SUCCESS && !f->format.empty()) {
    // A format without frames still gives a whole file, a header and an empty index, 232 bytes
    // with a 40-byte format. Without a format nothing is written and the file stays empty.
    if (!f->headerWritten) WriteHeader(f);
    if (f->failure == ERROR_SUCCESS) {
      std::vector<uint8_t> idx;
      PutId(idx, "idx1");
      Put32(idx, static_cast<uint32_t>(16 * f->index.size()));
      for (const auto& e : f->index) {
        Put32(idx, e.id);
        Put32(idx, e.flags);
        Put32(idx, e.offset);
        Put32(idx, e.size);
      }
      // end is not advanced past the index, because the movi size in the header that follows is
      // worked out from it.
      if (WriteAt(f, f->end, idx.data(), idx.size())) WriteHeader(f);
    }
  }
  // EINVAL means that the target does not support syncing, which is not taken as a failed write.
  if (f->failure == ERROR_SUCCESS && fsync(f->fd) != 0 && errno != EINVAL) f->failure = Win32ErrorFromErrno(errno);
  if (close(f->fd) != 0 && f->failure == ERROR_SUCCESS) f->failure = Win32ErrorFromErrno(errno);
  f->fd = -1;
  return f->failure;
}

void ReleaseFileRef(IAVIFile* f, DWORD& status) {
  if (--f->refs == 0) {
    status = Complete(f);
    delete f;
  }
}

// Compares four characters with ASCII case ignored, so XVID and xvid match; b has to point to at
// least four characters.
bool SameHandler(FOURCC a, const char* b) {
  for (int i = 0; i < 4; ++i) {
    char c = static_cast<char>((a >> (8 * i)) & 0xFF);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    char d = b[i];
    if (d >= 'A' && d <= 'Z') d = static_cast<char>(d - 'A' + 'a');
    if (c != d) return false;
  }
  return true;
}

}  // namespace

DWORD VideoForWindowsVersion() { return 0x010A0000u; }
// No setup is needed here; the codec libraries are opened by the compressor on first use.
void AVIFileInit() {}
void AVIFileExit() {}

HRESULT AVIFileOpenA(PAVIFILE* file, LPCSTR name, UINT mode, CLSID* handler) {
  (void)handler;
  if (!file) return AVIERR_BADPARAM;
  *file = nullptr;
  if (!name || !*name) return AVIERR_FILEOPEN;
  if (!(mode & OF_CREATE) || !(mode & (OF_WRITE | OF_READWRITE))) return AVIERR_UNSUPPORTED;
  // Only AVI files have a handler; the type comes from the name's extension.
  const std::string text(name);
  const size_t dot = text.find_last_of('.');
  const size_t sep = text.find_last_of("\\/");
  // The dot must belong to the last path component and have exactly three characters after it:
  // clip.AVI passes, my.dir\clip does not. The blank pads the extension to the four characters
  // that SameHandler compares.
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep) || text.size() - dot != 4 ||
      !SameHandler(mmioFOURCC(text[dot + 1], text[dot + 2], text[dot + 3], ' '), "avi "))
    return REGDB_E_CLASSNOTREG;
  std::string posix;
  if (!KxToPosixPath(name, posix)) return AVIERR_FILEOPEN;
  // O_APPEND must stay out of these flags: on Linux it makes pwrite append whatever the offset,
  // and the header rewrite at offset 0 would end up behind the chunks.
  const int fd = open(posix.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return errno == ENOMEM ? AVIERR_MEMORY : AVIERR_FILEOPEN;
  }
  auto* f = new IAVIFile;
  f->fd = fd;
  f->path = posix;
  *file = f;
  return AVIERR_OK;
}

HRESULT AVIFileCreateStreamA(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFOA* info) {
  if (!stream) return AVIERR_BADPARAM;
  *stream = nullptr;
  if (!file || !info) return AVIERR_BADPARAM;
  if (file->stream) return AVIERR_UNSUPPORTED;  // one stream per file
  if (info->fccType != streamtypeVIDEO) return AVIERR_UNSUPPORTED;
  // Both are used as divisors, in the header's frame time and data rate and in the encoder's time
  // base.
  if (info->dwRate == 0 || info->dwScale == 0) return AVIERR_BADPARAM;
  auto* s = new IAVIStream;
  s->file = file;
  // The stream's own reference lets the caller release the file handle first and go on writing
  // frames.
  file->refs++;
  file->stream = s;
  file->info = *info;
  *stream = s;
  return AVIERR_OK;
}

HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source, AVICOMPRESSOPTIONS* options,
                                CLSID* handler) {
  (void)handler;
  if (!compressed) return AVIERR_BADPARAM;
  *compressed = nullptr;
  // A compressed stream has no file of its own, so it is refused as a source here.
  if (!source || !options || !source->file) return AVIERR_BADPARAM;
  // Held by the unique_ptr until everything is accepted, so a refused option leaves the source's
  // count and the file's handler unchanged.
  auto s = std::make_unique<IAVIStream>();
  s->compressed = true;
  s->handler = options->fccHandler;
  std::string why;
  if (options->fccHandler == 0 || SameHandler(options->fccHandler, "dib ")) {
    s->passThrough = true;
  } else if (SameHandler(options->fccHandler, "xvid")) {
    if (!kxavi::SettingsFromXvidState(static_cast<const uint8_t*>(options->lpParms), options->cbParms, s->settings, why))
      return AVIERR_BADPARAM;
  } else if (SameHandler(options->fccHandler, "divx")) {
    if (!kxavi::SettingsFromDivxCommandLine(static_cast<const char*>(options->lpParms), options->cbParms, s->settings,
                                            why))
      return AVIERR_BADPARAM;
  } else {
    return AVIERR_NOCOMPRESSOR;
  }
  if (!s->passThrough) s->compressor = std::make_unique<kxavi::Mpeg4Compressor>();
  s->source = source;
  source->refs++;
  source->file->info.fccHandler = s->passThrough ? mmioFOURCC('D', 'I', 'B', ' ') : options->fccHandler;
  *compressed = s.release();
  return AVIERR_OK;
}

HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG size) {
  if (!stream || !format || size < static_cast<LONG>(sizeof(BITMAPINFOHEADER))) return AVIERR_BADPARAM;
  if (position != 0) return AVIERR_UNSUPPORTED;
  IAVIStream* raw = stream->compressed ? stream->source : stream;
  IAVIFile* f = raw->file;
  if (f->headerWritten) return AVIERR_UNSUPPORTED;  // the format is fixed once frames are written
  BITMAPINFOHEADER in;
  std::memcpy(&in, format, sizeof in);
  // biSize is checked against size because the colour table is looked for at that offset.
  if (in.biSize < sizeof(BITMAPINFOHEADER) || in.biSize > static_cast<DWORD>(size) || in.biWidth <= 0 ||
      in.biHeight == 0 || in.biPlanes != 1)
    return AVIERR_BADFORMAT;
  const uint8_t* bytes = static_cast<const uint8_t*>(format);
  if (!stream->compressed || stream->passThrough) {
    f->format.assign(bytes, bytes + size);
    stream->formatSet = true;
    return AVIERR_OK;
  }
  const RGBQUAD* colours = reinterpret_cast<const RGBQUAD*>(bytes + in.biSize);
  // Four bytes a colour: a size of 1064 with a biSize of 40 gives 256.
  const int colourCount = static_cast<int>((size - static_cast<LONG>(in.biSize)) / 4);
  const HRESULT r = stream->compressor->Begin(stream->settings, in, colours, colourCount, f->info.dwRate, f->info.dwScale);
  if (r != AVIERR_OK) {
    if (stream->compressor->SystemError()) SetLastError(stream->compressor->SystemError());
    return r;
  }
  const BITMAPINFOHEADER out = stream->compressor->OutputFormat();
  const uint8_t* o = reinterpret_cast<const uint8_t*>(&out);
  // The file describes what the encoder produces, not the caller's bitmap, and so carries no
  // colour table.
  f->format.assign(o, o + sizeof out);
  stream->formatSet = true;
  return AVIERR_OK;
}

// One call carries exactly one frame. Frames are stored in the order of the calls, whatever start
// says.
HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG size, DWORD flags,
                       LONG* samplesWritten, LONG* bytesWritten) {
  (void)start;
  if (samplesWritten) *samplesWritten = 0;
  if (bytesWritten) *bytesWritten = 0;
  if (!stream || !buffer || size < 0 || samples != 1) return AVIERR_BADPARAM;
  IAVIStream* raw = stream->compressed ? stream->source : stream;
  IAVIFile* f = raw->file;
  if (!stream->formatSet) return AVIERR_BADFORMAT;
  const uint8_t* data = static_cast<const uint8_t*>(buffer);
  HRESULT r;
  size_t written = static_cast<size_t>(size);
  if (!stream->compressed || stream->passThrough) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, f->format.data(), sizeof h);
    if (h.biCompression == BI_RGB) {
      // Bitmap rows are padded to four bytes: 24 bits at width 101 is 303 bytes of pixels, stored
      // as 304. Formats other than BI_RGB have no size that follows from the dimensions, so they
      // are not checked.
      const size_t rowBytes = ((static_cast<size_t>(h.biBitCount) * h.biWidth + 31) / 32) * 4;
      if (static_cast<size_t>(size) < rowBytes * static_cast<size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight))
        return AVIERR_BADSIZE;
    }
    r = WriteChunk(f, data, static_cast<size_t>(size), (flags & AVIIF_KEYFRAME) != 0);
  } else {
    std::vector<uint8_t> packet;
    bool key = false;
    // The encoder decides which frames are key frames; the caller's flags do not count here.
    // Success without a packet is stored as a zero-length chunk, which keeps one index entry per
    // frame.
    r = stream->compressor->Compress(data, static_cast<size_t>(size), packet, key);
    if (r == AVIERR_OK) r = WriteChunk(f, packet.data(), packet.size(), key);
    written = packet.size();
  }
  if (r == AVIERR_FILEWRITE) SetLastError(f->failure);
  if (r != AVIERR_OK) return r;
  if (samplesWritten) *samplesWritten = 1;
  if (bytesWritten) *bytesWritten = static_cast<LONG>(written);
  return AVIERR_OK;
}

ULONG AVIStreamAddRef(PAVISTREAM stream) { return stream ? ++stream->refs : 0; }

ULONG AVIStreamRelease(PAVISTREAM stream) {
  if (!stream) return 0;
  if (--stream->refs > 0) return stream->refs;
  if (stream->compressed) {
    if (stream->compressor) {
      // The encoder is finished while the source still keeps the file alive, since a failure has
      // to be stored in the file before Complete runs. An earlier failure is kept.
      const HRESULT r = stream->compressor->End();
      if (r != AVIERR_OK && stream->source->file->failure == ERROR_SUCCESS)
        stream->source->file->failure = stream->compressor->SystemError() ? stream->compressor->SystemError()
                                                                           : ERROR_CANTWRITE;
    }
    // Gives back the reference taken in AVIMakeCompressedStream; if it was the last one, the raw
    // stream goes too and may complete the file.
    AVIStreamRelease(stream->source);
  } else if (stream->file) {
    IAVIFile* f = stream->file;
    // This back pointer is not counted, so it must be cleared before the stream is deleted; the
    // file may live on and accept a new stream.
    f->stream = nullptr;
    DWORD status = ERROR_SUCCESS;
    ReleaseFileRef(f, status);
  }
  delete stream;
  return 0;
}

ULONG AVIFileAddRef(PAVIFILE file) { return file ? ++file->refs : 0; }

// The result of completing the file reaches SetLastError only when this is the last reference, so
// a caller who wants it releases the streams first. Otherwise the failure known so far is
// reported.
ULONG AVIFileRelease(PAVIFILE file) {
  if (!file) return 0;
  // Worked out beforehand, like the failure below, because ReleaseFileRef may delete the file.
  const ULONG left = file->refs - 1;
  DWORD status = ERROR_SUCCESS;
  // The file is completed by whichever release comes last (the file's or its stream's).
  const DWORD before = file->failure;
  ReleaseFileRef(file, status);
  SetLastError(left == 0 ? status : before);
  return left;
}
