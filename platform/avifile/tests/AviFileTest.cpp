// The AVI layer: files written through the AVIFile calls are read back by ffprobe and
// decoded by ffmpeg; the RIFF layout keeps the handler and compression codes where
// readers look for them; errors leave clear results.
#include <avifile/vfw.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <win32/errors.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Written {
  HRESULT open = -1, stream = -1, compressed = -1, format = -1, write = AVIERR_OK;
  DWORD closeError = 0;
};

// A bottom-up picture (8, 24 or 32 bits) whose values change with the frame number.
std::vector<uint8_t> Picture(int w, int h, int frame, int bits = 24) {
  const int stride = ((bits * w + 31) / 32) * 4, bpp = bits / 8;
  std::vector<uint8_t> p(static_cast<size_t>(stride) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &p[static_cast<size_t>(y) * stride + x * bpp];
      px[0] = static_cast<uint8_t>(x * 4 + frame * 10);
      if (bpp >= 3) {
        px[1] = static_cast<uint8_t>(y * 4);
        px[2] = static_cast<uint8_t>((x + y) * 2 + frame * 20);
      }
    }
  return p;
}

Written WriteMovie(const std::string& path, FOURCC handler, void* state, DWORD stateSize, int w, int h, int frames,
                   DWORD rate, int bits = 24) {
  Written r;
  AVIFileInit();
  PAVIFILE file = nullptr;
  PAVISTREAM raw = nullptr, comp = nullptr;
  r.open = AVIFileOpenA(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr);
  const int stride = ((bits * w + 31) / 32) * 4;
  if (r.open == AVIERR_OK) {
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.dwScale = 1;
    info.dwRate = rate;
    info.dwSuggestedBufferSize = static_cast<DWORD>(stride * h);
    info.rcFrame = RECT{0, 0, w, h};
    r.stream = AVIFileCreateStreamA(file, &raw, &info);
  }
  if (r.stream == AVIERR_OK) {
    AVICOMPRESSOPTIONS opts{};
    opts.fccType = streamtypeVIDEO;
    opts.fccHandler = handler;
    opts.dwFlags = AVICOMPRESSF_VALID;
    opts.lpParms = state;
    opts.cbParms = stateSize;
    r.compressed = AVIMakeCompressedStream(&comp, raw, &opts, nullptr);
  }
  if (r.compressed == AVIERR_OK) {
    // 8-bit frames carry a colour table: entry i is (i, 255 - i, i / 2).
    std::vector<uint8_t> format(40 + (bits == 8 ? 1024 : 0), 0);
    BITMAPINFOHEADER bih{};
    bih.biSize = 40;
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = static_cast<WORD>(bits);
    bih.biSizeImage = static_cast<DWORD>(stride * h);
    bih.biClrUsed = bits == 8 ? 256 : 0;
    std::memcpy(format.data(), &bih, sizeof bih);
    for (int i = 0; bits == 8 && i < 256; ++i) {
      format[40 + i * 4] = static_cast<uint8_t>(i);
      format[40 + i * 4 + 1] = static_cast<uint8_t>(255 - i);
      format[40 + i * 4 + 2] = static_cast<uint8_t>(i / 2);
    }
    r.format = AVIStreamSetFormat(comp, 0, format.data(), static_cast<LONG>(format.size()));
  }
  if (r.format == AVIERR_OK) {
    for (int i = 0; i < frames && r.write == AVIERR_OK; ++i) {
      std::vector<uint8_t> pic = Picture(w, h, i, bits);
      r.write = AVIStreamWrite(comp, i, 1, pic.data(), static_cast<LONG>(pic.size()), AVIIF_KEYFRAME, nullptr, nullptr);
    }
  }
  if (raw) AVIStreamRelease(raw);
  if (comp) AVIStreamRelease(comp);
  if (file) {
    AVIFileRelease(file);
    r.closeError = GetLastError();
  }
  AVIFileExit();
  return r;
}

std::string Probe(const std::string& path) {
  std::string out;
  kxtest::RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                      "format=format_name:stream=codec_name,codec_tag_string,width,height,nb_read_frames,r_frame_rate",
                      "-of", "default=noprint_wrappers=1", path},
                     &out);
  return out;
}

std::string Bytes(const std::string& path, size_t offset, size_t n) {
  const std::string all = kxtest::TempDir::Read(path);
  return all.size() >= offset + n ? all.substr(offset, n) : std::string();
}

TEST(AviFile, UncompressedFramesAreStoredAsGivenAndDecodeToTheSamePixels) {
  ASSERT_TRUE(kxtest::OnPath("ffprobe")) << "ffmpeg is not installed";
  kxtest::TempDir dir("kx-avifile");
  const std::string path = dir.File("plain.avi");
  const Written w = WriteMovie(path, mmioFOURCC('D', 'I', 'B', ' '), nullptr, 0, 20, 12, 3, 7);
  ASSERT_EQ(w.write, AVIERR_OK);
  EXPECT_EQ(w.closeError, 0u);
  const std::string probe = Probe(path);
  EXPECT_NE(probe.find("format_name=avi"), std::string::npos) << probe;
  EXPECT_NE(probe.find("codec_name=rawvideo"), std::string::npos) << probe;
  EXPECT_NE(probe.find("width=20\nheight=12"), std::string::npos) << probe;
  EXPECT_NE(probe.find("r_frame_rate=7/1"), std::string::npos) << probe;
  EXPECT_NE(probe.find("nb_read_frames=3"), std::string::npos) << probe;
  EXPECT_EQ(Bytes(path, 108, 8), std::string("vidsDIB "));
  // Decoded top row first as B, G, R: the same pixels as written bottom row first.
  const std::string raw = dir.File("frames.bgr");
  ASSERT_EQ(kxtest::RunProgram({"ffmpeg", "-v", "error", "-y", "-i", path, "-f", "rawvideo", "-pix_fmt", "bgr24", raw}), 0);
  const std::string decoded = kxtest::TempDir::Read(raw);
  ASSERT_EQ(decoded.size(), size_t{20 * 12 * 3 * 3});
  for (int f = 0; f < 3; ++f) {
    const std::vector<uint8_t> pic = Picture(20, 12, f);
    for (int y = 0; y < 12; ++y)
      ASSERT_EQ(0, std::memcmp(decoded.data() + (f * 12 + y) * 60, pic.data() + (11 - y) * 60, 60)) << f << " " << y;
  }
}

TEST(AviFile, DivxCommandLineWritesMpeg4InPassesWithItsLog) {
  ASSERT_TRUE(kxtest::OnPath("ffprobe")) << "ffmpeg is not installed";
  kxtest::TempDir dir("kx-avifile");
  for (const char* pass : {"-bvn1 ", "-bvnn ", "-bvnn "}) {
    std::string cmd = std::string(pass) + "800000 -vbv 27336400,100663296,75497472 -sc 0 -key 10 -dir " + dir.Path() +
                      " -w -b 0 -nf";
    const std::string path = dir.File("divx.avi");
    const Written w = WriteMovie(path, mmioFOURCC('d', 'i', 'v', 'x'), cmd.data(), static_cast<DWORD>(cmd.size()), 64,
                                 48, 12, 25);
    ASSERT_EQ(w.compressed, AVIERR_OK) << pass;
    ASSERT_EQ(w.format, AVIERR_OK) << pass;
    ASSERT_EQ(w.write, AVIERR_OK) << pass;
    EXPECT_EQ(w.closeError, 0u);
    EXPECT_FALSE(kxtest::TempDir::Read(dir.File("divx.log")).empty()) << pass;
    const std::string probe = Probe(path);
    EXPECT_NE(probe.find("codec_name=mpeg4"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=12"), std::string::npos) << probe;
    EXPECT_EQ(Bytes(path, 112, 4), "divx");
    EXPECT_EQ(Bytes(path, 188, 4), "DX50");
  }
}

TEST(AviFile, CompressesEveryInputDepthAndRowLength) {
  // Rows whose length is no multiple of the scaler's vector width, in every depth taken;
  // the scaler once read past the last row of such pictures.
  ASSERT_TRUE(kxtest::OnPath("ffprobe")) << "ffmpeg is not installed";
  kxtest::TempDir dir("kx-avifile");
  for (int bits : {8, 24, 32})
    for (int w : {10, 50, 100}) {
      const std::string cmd = "-bvn1 300000 -key 10 -dir " + dir.Path() + " -w -b 0 -nf";
      const std::string path = dir.File("depth.avi");
      const Written r = WriteMovie(path, mmioFOURCC('d', 'i', 'v', 'x'), const_cast<char*>(cmd.data()),
                                   static_cast<DWORD>(cmd.size()), w, 6, 3, 10, bits);
      ASSERT_EQ(r.format, AVIERR_OK) << bits << " " << w;
      ASSERT_EQ(r.write, AVIERR_OK) << bits << " " << w;
      const std::string probe = Probe(path);
      EXPECT_NE(probe.find("width=" + std::to_string(w) + "\n"), std::string::npos) << probe;
      EXPECT_NE(probe.find("nb_read_frames=3"), std::string::npos) << probe;
    }
}

// Whether FFmpeg's codec library is mapped into this process.
bool CodecLibraryMapped() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/libavcodec.so") != std::string::npos) return true;
  return false;
}

TEST(AviFile, CodecLibrariesAreOpenedByTheFirstCompressionOnly) {
  // The program maps the codec libraries (and the seventy libraries they need) only when a
  // movie is compressed; uncompressed movies never map them. Checked in a fresh process of
  // its own, as other tests of this program may have compressed before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool mappedOnlyByTheCompression = false;
        {
          // The folder goes before the child exits: _Exit runs no destructor.
          kxtest::TempDir dir("kx-avifile");
          const bool atStart = CodecLibraryMapped();
          const Written plain = WriteMovie(dir.File("plain.avi"), mmioFOURCC('D', 'I', 'B', ' '), nullptr, 0, 16, 8, 2, 5);
          const bool afterPlain = CodecLibraryMapped();
          const std::string cmd = "-bvn1 100000 -key 10 -dir " + dir.Path() + " -w -b 0 -nf";
          const Written divx = WriteMovie(dir.File("divx.avi"), mmioFOURCC('d', 'i', 'v', 'x'), const_cast<char*>(cmd.data()),
                                          static_cast<DWORD>(cmd.size()), 16, 8, 2, 5);
          const bool afterDivx = CodecLibraryMapped();
          mappedOnlyByTheCompression =
              !atStart && plain.write == AVIERR_OK && !afterPlain && divx.write == AVIERR_OK && afterDivx;
        }
        std::_Exit(mappedOnlyByTheCompression ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(AviFile, RefusalsAndFailures) {
  kxtest::TempDir dir("kx-avifile");
  // An unknown compressor is refused when the compressed stream is made.
  const Written unknown = WriteMovie(dir.File("h264.avi"), mmioFOURCC('H', '2', '6', '4'), nullptr, 0, 16, 16, 1, 5);
  EXPECT_EQ(unknown.compressed, AVIERR_NOCOMPRESSOR);
  // Only .avi names have a handler; a missing folder cannot be opened.
  EXPECT_EQ(WriteMovie(dir.File("movie.mov"), 0, nullptr, 0, 16, 16, 1, 5).open, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(WriteMovie(dir.File("no/such/movie.avi"), 0, nullptr, 0, 16, 16, 1, 5).open, AVIERR_FILEOPEN);
  // Compressed frames need even sizes.
  const std::string cmd = "-bvn1 100000 -key 10 -dir " + dir.Path() + " -w -b 0 -nf";
  EXPECT_EQ(WriteMovie(dir.File("odd.avi"), mmioFOURCC('d', 'i', 'v', 'x'), const_cast<char*>(cmd.data()),
                       static_cast<DWORD>(cmd.size()), 15, 16, 1, 5)
                .format,
            AVIERR_BADFORMAT);
}

TEST(AviFile, FullDiskFailsTheWriteWithTheSystemError) {
  // A name that leads to /dev/full opens, and every write is refused for want of space.
  kxtest::TempDir dir("kx-avifile");
  const std::string path = dir.File("full.avi");
  ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
  const Written w = WriteMovie(path, 0, nullptr, 0, 16, 16, 2, 5);
  ASSERT_EQ(w.open, AVIERR_OK);
  EXPECT_EQ(w.write, AVIERR_FILEWRITE);
  EXPECT_EQ(w.closeError, Win32ErrorFromErrno(ENOSPC));
}

}  // namespace
