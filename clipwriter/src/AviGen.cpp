/*
 * Gathers format, rate and codec settings first, then turns them into an open movie, writes
 * samples in order and releases everything again. Opening builds a chain of file, plain stream and
 * compressed stream, and frames enter at the compressed end. It also uses up the codec state, so
 * an Xvid or DivX movie needs its state set anew before each opening. A step that fails once the
 * file is open leaves what was built in place until Close or Discard takes it down.
 */
#include <clipwriter/AviGen.h>
#include <clipwriter/CodecConfig.h>

#include <win32/errors.h>
#include <win32/files.h>
#include <win32/formatmessage.h>

#include <cstring>

namespace {

constexpr DWORD kMinimumVersion = 0x010A0000u;  // 1.10

// System messages end in a line break, which is trimmed so the text can follow a sentence. Code 0,
// or a code without a message, gives a fallback such as "system error 0".
std::string SystemText(DWORD code) {
  char text[512] = {};
  if (code != 0 && FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  sizeof text, nullptr) > 0) {
    std::string s(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
  }
  return "system error " + std::to_string(code);
}

}  // namespace

// The pointers must be null before Reset runs, because Reset calls Close, which releases whatever
// they hold.
AviGen::AviGen() : m_pAviFile(nullptr), m_pStream(nullptr), m_pStreamCompressed(nullptr), m_bCreated(false) { Reset(); }

AviGen::AviGen(const AviGen& other) : AviGen() { CopySettings(other); }

AviGen& AviGen::operator=(const AviGen& other) {
  // Without this test, assigning a writer to itself would close its own movie.
  if (this != &other) {
    Close();
    CopySettings(other);
  }
  return *this;
}

AviGen::~AviGen() {
  Close();
  Destroy();
}

void AviGen::CopySettings(const AviGen& other) {
  m_sFile = other.m_sFile;
  m_lRate = other.m_lRate;
  m_iBitrate = other.m_iBitrate;
  m_iQuantizer = other.m_iQuantizer;
  m_format = other.m_format;
  m_sError = other.m_sError;
  m_iCompressor = other.m_iCompressor;
  m_options = other.m_options;
  m_state = other.m_state;
  // The options point at this object's own state, never at the other's.
  m_options.lpParms = m_state.empty() ? nullptr : m_state.data();
  m_options.cbParms = other.m_options.lpParms ? static_cast<DWORD>(m_state.size()) : 0;
  m_lFrame = 0;
}

void AviGen::ClearOptions() {
  std::memset(&m_options, 0, sizeof m_options);
  m_options.fccType = streamtypeVIDEO;
  m_options.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
  m_options.dwFlags = AVICOMPRESSF_VALID;
}

void AviGen::Reset() {
  Close();
  m_sFile = "none.avi";
  m_lRate = 30;
  m_iBitrate = 1000;
  m_iQuantizer = 3;
  m_format.clear();
  m_sError.clear();
  m_iCompressor = E_COMP_NONE;
  ClearOptions();
  m_state.clear();
  m_lFrame = 0;
}

bool AviGen::SetFrameFormat(int width, int height, int bits) {
  // Clearing first means that a refused size also drops the previous format, so a later Open fails
  // instead of using stale dimensions.
  m_format.clear();
  if (width <= 0 || height <= 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return false;
  // The 64-bit arithmetic keeps huge sizes from overflowing before the limit is tested. For
  // example, 510 x 381 at 24 bits becomes 512 x 384: a row is (24 * 512 + 31) / 32 = 384 units of
  // 4 bytes, or 1536 bytes, and the image 1536 * 384 = 589824 bytes. AddFrame hands over that many
  // bytes, so pixel buffers must have the rounded size.
  const int64_t w = (static_cast<int64_t>(width) + 3) & ~int64_t{3};
  const int64_t h = (static_cast<int64_t>(height) + 3) & ~int64_t{3};
  const int64_t imageSize = ((bits * w + 31) / 32) * h * 4;
  if (imageSize >= (int64_t{1} << 31)) return false;
  const size_t colours = bits == 8 ? 256 : 0;
  m_format.assign(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD), 0);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = static_cast<LONG>(w);
  header.biHeight = static_cast<LONG>(h);
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(imageSize);
  header.biClrUsed = header.biClrImportant = static_cast<DWORD>(colours);
  std::memcpy(m_format.data(), &header, sizeof header);
  for (size_t i = 0; i < colours; ++i) {
    const RGBQUAD grey{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    std::memcpy(m_format.data() + sizeof header + i * sizeof grey, &grey, sizeof grey);
  }
  return true;
}

const BITMAPINFOHEADER* AviGen::GetBitmapHeader() const {
  return m_format.empty() ? nullptr : reinterpret_cast<const BITMAPINFOHEADER*>(m_format.data());
}

DWORD AviGen::GetImageSize() const {
  const BITMAPINFOHEADER* h = GetBitmapHeader();
  return h ? h->biSizeImage : 0;
}

void AviGen::SetFileName(const char* name) {
  m_sFile = name ? name : "";
  if (m_sFile.find("avi") == std::string::npos) m_sFile += ".avi";
}

bool AviGen::LoadCodecConfig(const char* folder) {
  // The options may still point into the old state, and the assignment below can move that buffer,
  // so they are reset first.
  ClearOptions();
  m_state.assign(CodecConfig::kBufferSize, 0);
  std::string error;
  if (!CodecConfig::LoadFolder(folder ? folder : "", m_state.data(), error)) {
    m_sError = error;
    return false;
  }
  return true;
}

bool AviGen::SetStatFile(const char* path) {
  if (!path || m_state.size() < CodecConfig::kStateSize) return false;
  const size_t length = std::strlen(path);
  if (length >= CodecConfig::kTextLength) return false;
  // Wiping the whole field removes the tail of a longer earlier path and supplies the terminating
  // zero. A configuration loaded later replaces the entire state, so the path has to be set after
  // loading.
  std::memset(m_state.data() + CodecConfig::kOffsetStats, 0, CodecConfig::kTextLength);
  std::memcpy(m_state.data() + CodecConfig::kOffsetStats, path, length);
  return true;
}

void AviGen::SetBitrate(int bitrate) {
  m_iBitrate = bitrate;
  // Loading a configuration afterwards brings back the folder's own bitrate, since Open rewrites
  // only the quantizer.
  if (m_state.size() >= CodecConfig::kStateSize) CodecConfig::WriteInt(m_state.data(), CodecConfig::kOffsetBitrate, bitrate);
}

void AviGen::SetDivxCommandLine(const char* folder, int bitrate, bool firstPass) {
  // The bitrate is widened before the multiplication: 3000000 * 1000 does not fit in 32 bits. With
  // 1000 and the first pass the line begins "-bvn1 1000000".
  const std::string line = std::string(firstPass ? "-bvn1 " : "-bvnn ") + std::to_string(static_cast<int64_t>(bitrate) * 1000) +
                           " -vbv 27336400,100663296,75497472 -sc 0 -key 10 -dir " + (folder ? folder : "") +
                           " -w -b 0 -nf";
  m_state.assign(line.begin(), line.end());  // no terminating zero
}

HRESULT AviGen::Open() {
  m_sError = "Ok";
  if (VideoForWindowsVersion() < kMinimumVersion) {
    m_sError = "Version of Video for Windows too old. Come on, join the 21th century!";
    // A positive value is not a failure to the FAILED macro, so callers must compare the result
    // with 0.
    return 1;
  }
  AVIFileInit();
  HRESULT hr = AVIFileOpenA(&m_pAviFile, m_sFile.c_str(), OF_WRITE | OF_CREATE, nullptr);
  if (hr != AVIERR_OK) {
    m_pAviFile = nullptr;
    m_sError = "AVI Engine failed to initialize. Check filename " + m_sFile + ".";
    if (hr == REGDB_E_CLASSNOTREG)
      m_sError += "According to the registry, the type of file specified in AVIFileOpen does not have a handler to process it";
    else if (hr == AVIERR_BADFORMAT)
      m_sError += "The file couldn't be read, indicating a corrupt file or an unrecognized format.";
    else if (hr == AVIERR_MEMORY)
      m_sError += "The file could not be opened because of insufficient memory.";
    else if (hr == AVIERR_FILEREAD)
      m_sError += "A disk error occurred while reading the file.";
    else if (hr == AVIERR_FILEOPEN)
      m_sError += "A disk error occurred while opening the file.";
    return hr;
  }
  // An existing file has been truncated by now, so from here on Discard may delete it if a later
  // step fails.
  m_bCreated = true;
  const BITMAPINFOHEADER* header = GetBitmapHeader();
  AVISTREAMINFOA info{};
  info.fccType = streamtypeVIDEO;
  info.fccHandler = 0;
  info.dwScale = 1;
  info.dwRate = static_cast<DWORD>(m_lRate);
  info.dwSuggestedBufferSize = GetImageSize();
  info.rcFrame = RECT{0, 0, header ? header->biWidth : 0, header ? header->biHeight : 0};
  // A rate of 0 or below is refused before the call; as a DWORD, -1 would have become 4294967295
  // frames per second.
  hr = m_lRate > 0 ? AVIFileCreateStreamA(m_pAviFile, &m_pStream, &info) : AVIERR_BADPARAM;
  if (hr != AVIERR_OK) {
    m_pStream = nullptr;
    m_sError = "AVI Stream creation failed. Check Bitmap info.";
    if (hr == AVIERR_READONLY) m_sError += " Read only file.";
    return hr;
  }
  const DWORD flags = m_options.dwFlags;
  std::memset(&m_options, 0, sizeof m_options);
  m_options.fccType = streamtypeVIDEO;
  m_options.dwFlags = flags | AVICOMPRESSF_VALID;
  switch (m_iCompressor) {
    case E_COMP_XVID:
      m_options.fccHandler = mmioFOURCC('x', 'v', 'i', 'd');
      if (m_state.size() >= CodecConfig::kStateSize) {
        // The writer's own quantizer, 3 after Reset, replaces the one read from the folder. Only
        // the 3012 bytes of the structure are passed on, not the 3020 of the buffer. Without a
        // loaded state the compressor gets no parameters.
        CodecConfig::WriteInt(m_state.data(), CodecConfig::kOffsetDesiredQuant, m_iQuantizer);
        m_options.lpParms = m_state.data();
        m_options.cbParms = static_cast<DWORD>(CodecConfig::kStateSize);
      }
      break;
    case E_COMP_DIVX:
      m_options.fccHandler = mmioFOURCC('d', 'i', 'v', 'x');
      m_options.lpParms = m_state.empty() ? nullptr : m_state.data();
      m_options.cbParms = static_cast<DWORD>(m_state.size());
      break;
    case E_COMP_NONE:
      m_options.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
      break;
    default:
      m_options.fccHandler = 0;
      break;
  }
  // A compressor number we do not know names no compressor at all.
  const bool known = m_iCompressor == E_COMP_XVID || m_iCompressor == E_COMP_NONE || m_iCompressor == E_COMP_DIVX;
  hr = known ? AVIMakeCompressedStream(&m_pStreamCompressed, m_pStream, &m_options, nullptr) : AVIERR_NOCOMPRESSOR;
  if (hr != AVIERR_OK) {
    m_pStreamCompressed = nullptr;
    m_sError = "AVI Compressed Stream creation failed.";
    if (hr == AVIERR_UNSUPPORTED)
      m_sError += "Compression is not supported for this type of data. This error might be returned if you try to "
                  "compress data that is not audio or video.";
    else if (hr == AVIERR_MEMORY)
      m_sError += " There is not enough memory to complete the operation.";
    else if (hr == AVIERR_NOCOMPRESSOR)
      m_sError += " A suitable compressor cannot be found.";
    return hr;
  }
  // The compressor keeps its own copy of the state.
  m_state.clear();
  // The options pointed into the state just emptied, so pointer and size go with it.
  m_options.lpParms = nullptr;
  m_options.cbParms = 0;
  // The compressed stream must know its input format before the first sample. For 8 bits this
  // passes the colour table too: 40 + 256 * 4 = 1064 bytes.
  hr = m_format.empty() ? AVIERR_BADFORMAT
                        : AVIStreamSetFormat(m_pStreamCompressed, 0, m_format.data(), static_cast<LONG>(m_format.size()));
  if (hr != AVIERR_OK) {
    m_sError = "AVI Compressed Stream format setting failed.";
    return hr;
  }
  m_lFrame = 0;
  return 0;
}

HRESULT AviGen::AddFrame(const unsigned char* pixels) {
  if (!m_pStreamCompressed || !pixels) {
    m_sError = "AVI frame writing failed: the movie is not open.";
    return AVIERR_BADHANDLE;
  }
  // Drops an older error of this thread, so that the text added after a failed file write does not
  // describe an earlier call.
  SetLastError(ERROR_SUCCESS);
  const HRESULT hr = AVIStreamWrite(m_pStreamCompressed, m_lFrame, 1, const_cast<unsigned char*>(pixels),
                                    static_cast<LONG>(GetImageSize()), AVIIF_KEYFRAME, nullptr, nullptr);
  if (hr != AVIERR_OK) {
    m_sError = "AVI frame writing failed.";
    if (hr == AVIERR_FILEWRITE)
      m_sError.append(1, ' ').append(SystemText(GetLastError()));
    else if (hr == AVIERR_COMPRESSOR)
      m_sError += " The compressor refused the frame.";
    return hr;
  }
  // The position advances only after a successful write, so a refused frame leaves no gap in the
  // sample numbers.
  ++m_lFrame;
  return hr;
}

bool AviGen::Close() {
  // The streams go before the file they belong to. With nothing open every step is skipped and the
  // answer is true, which lets Reset, assignment and the destructor call this at any time.
  if (m_pStream) AVIStreamRelease(m_pStream);
  if (m_pStreamCompressed) AVIStreamRelease(m_pStreamCompressed);
  m_pStream = m_pStreamCompressed = nullptr;
  bool ok = true;
  if (m_pAviFile) {
    AVIFileRelease(m_pAviFile);
    // Taken at once, since the calls that follow could change the thread's error.
    const DWORD error = GetLastError();
    m_pAviFile = nullptr;
    AVIFileExit();
    if (error != ERROR_SUCCESS) {
      m_sError = "AVI file " + m_sFile + " could not be completed. " + SystemText(error);
      ok = false;
    }
    // A whole file is the caller's; an incomplete one may still be discarded.
    m_bCreated = !ok;
  }
  return ok;
}

void AviGen::Discard() {
  // Noted before Close, which resets the flag once the file is complete. The deletion goes by the
  // stored name, so that name must not change between Open and this call.
  const bool created = m_bCreated || m_pAviFile;
  const std::string error = m_sError;
  Close();
  // Close may have put its own text over the failure that led here.
  m_sError = error;
  if (created) DeleteFileA(m_sFile.c_str());
  m_bCreated = false;
}

// Releases no stream or file, so Close has to come first, as in the destructor.
void AviGen::Destroy() {
  m_format.clear();
  m_format.shrink_to_fit();
  m_state.clear();
  m_state.shrink_to_fit();
  m_options.lpParms = nullptr;
  m_options.cbParms = 0;
  m_sFile.clear();
  m_sError.clear();
}
