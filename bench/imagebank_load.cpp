// Loading a DICOM file until its first frame is an 8-bit picture: our image object (o_bLoadDICOM,
// then CreateBitmap of the frame shown first) beside DCMTK's DicomImage (the file, its first window
// or the min/max window, getOutputData(8)) on the same files, in the same iterations.
//
// Per file it reports the medians of our time and DCMTK's, their ratio, our time to the first
// picture on screen with a first-frame handler set (first_ms: a whole-image load of several
// frames draws frame 0 from the handler, before the other frames are decoded; else the load
// and the first picture) and that whole load's time (shown_ms), the time to read the
// file's bytes from the page cache (the floor no loader can beat), and the peak heap of each side
// (counted by the allocation hooks below) against the size of the decoded pixel data (every frame,
// every stored sample: a palette image decodes to three colour samples of its table's entry
// width per stored index).
//
// Files: pydicom's CT_small and MR_small, and files the benchmark writes with DCMTK's tools
// (dump2dcm, dcmcrle, dcmcjpeg) into a private temporary folder: a 512 x 512 CT slice and its RLE
// form, a 30-frame JPEG baseline colour loop, a 10-frame RLE palette-colour loop, a 200-frame
// 512 x 512 uncompressed multi-frame, a 64-frame RLE file whose middle frame is drawn after the
// first (DCMTK: each frame by a DicomImage of its own), and a 300-slice CT series (every slice
// loaded and drawn, all kept, as a viewer holding the series). KX_BENCH_LOAD_DIR names a folder
// that keeps the files between runs.
//
// FirstFrame/...: the first frame of every multi-frame file (pydicom's 2-frame RLE colour files
// and 15-frame 32-bit dose files, little and big endian, in an image class; and 16-frame MR
// native, RLE and lossless JPEG, palette colour native and RLE, the JPEG loop, the 200-frame and
// 64-frame CT written here), our viewer-mode load up to its first picture against DCMTK's
// DicomImage of that frame alone.
//
// Two loading modes: the viewer's (frame-wise switch on, o_bLoadDICOM (path, true)): a frame-wise
// image against DCMTK's decoding of the same frame alone, an uncompressed multi-frame (loaded whole
// by this mode) against DCMTK's all frames; and whole-image mode (both switches off) against
// DCMTK's all frames.
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGLUT.h>
#include <imagebank/DicomTypes.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/oflog/oflog.h>

#include <testsupport/CtSeries.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// ---- heap accounting: every allocation of the process passes through here
// -----------------

extern "C" {
void *__libc_malloc(size_t);
void __libc_free(void *);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
}

namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void Count(void *p) {
  if (!p) return;
  const long long now =
      g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) + static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
void Uncount(void *p) {
  if (p) g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}
}  // namespace

extern "C" {
void *malloc(size_t n) {
  void *p = __libc_malloc(n);
  Count(p);
  return p;
}
void free(void *p) {
  Uncount(p);
  __libc_free(p);
}
void *calloc(size_t n, size_t s) {
  void *p = __libc_calloc(n, s);
  Count(p);
  return p;
}
void *realloc(void *old, size_t n) {
  const long long before = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
  void *p = __libc_realloc(old, n);
  if (p) {
    g_live.fetch_sub(before);
    Count(p);
  } else if (n == 0) {
    g_live.fetch_sub(before);
  }
  return p;
}
void *memalign(size_t a, size_t n) {
  void *p = __libc_memalign(a, n);
  Count(p);
  return p;
}
void *aligned_alloc(size_t a, size_t n) { return memalign(a, n); }
int posix_memalign(void **out, size_t a, size_t n) {
  void *p = memalign(a, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void *valloc(size_t n) { return memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), n); }
}

namespace {

// Peak heap above what was live when it started, in bytes.
template <typename F>
long long PeakOf(F &&run) {
  const long long base = g_live.load();
  g_peak.store(base);
  run();
  return g_peak.load() - base;
}

// ---- the files
// --------------------------------------------------------------------------

const std::string kPydicom = "/usr/lib/python3/dist-packages/pydicom/data/test_files/";

std::string Run(const std::string &command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    std::fprintf(stderr, "imagebank_load: failed: %s\n", command.c_str());
    std::exit(1);
  }
  return command;
}

void WriteBytes(const std::filesystem::path &path, const void *data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
}

// The header of a multi-frame file of the series' phantom slices (the series itself and its
// single slice are written by the test support's CT-series writer).
std::string CtDump(int slice, const std::string &pixels, int frames) {
  char text[2048];
  std::snprintf(text, sizeof text,
                "(0008,0016) UI [%s]\n"
                "(0008,0018) UI [1.2.826.0.1.3680043.9.7433.1.%d]\n"
                "(0008,0060) CS [CT]\n"
                "(0010,0010) PN [Bench^Load]\n"
                "(0020,000d) UI [1.2.826.0.1.3680043.9.7433.2]\n"
                "(0020,000e) UI [1.2.826.0.1.3680043.9.7433.3]\n"
                "(0020,0013) IS [%d]\n"
                "(0020,0032) DS [-250\\-250\\%d]\n"
                "(0020,0037) DS [1\\0\\0\\0\\1\\0]\n"
                "(0028,0002) US 1\n"
                "(0028,0004) CS [MONOCHROME2]\n"
                "%s"
                "(0028,0010) US 512\n"
                "(0028,0011) US 512\n"
                "(0028,0030) DS [0.9765625\\0.9765625]\n"
                "(0028,0100) US 16\n"
                "(0028,0101) US 12\n"
                "(0028,0102) US 11\n"
                "(0028,0103) US 0\n"
                "(0028,1050) DS [40]\n"
                "(0028,1051) DS [400]\n"
                "(0028,1052) DS [-1024]\n"
                "(0028,1053) DS [1]\n"
                "(7fe0,0010) OW =%s\n",
                frames > 1 ? "1.2.840.10008.5.1.4.1.1.7.3" : "1.2.840.10008.5.1.4.1.1.2", slice + 1, slice + 1, slice,
                frames > 1 ? ("(0028,0008) IS [" + std::to_string(frames) + "]\n").c_str() : "", pixels.c_str());
  return text;
}

// A multi-frame MR loop of 256 x 256 (12 bits stored, no window: the min/max window is drawn).
std::string MrDump(int frames, const std::string &pixels) {
  return "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.4]\n"
         "(0008,0018) UI [1.2.826.0.1.3680043.9.7433.11.1]\n"
         "(0008,0060) CS [MR]\n"
         "(0020,000d) UI [1.2.826.0.1.3680043.9.7433.2]\n"
         "(0020,000e) UI [1.2.826.0.1.3680043.9.7433.11]\n"
         "(0028,0002) US 1\n"
         "(0028,0004) CS [MONOCHROME2]\n"
         "(0028,0008) IS [" +
         std::to_string(frames) +
         "]\n"
         "(0028,0010) US 256\n"
         "(0028,0011) US 256\n"
         "(0028,0100) US 16\n"
         "(0028,0101) US 12\n"
         "(0028,0102) US 11\n"
         "(0028,0103) US 0\n"
         "(7fe0,0010) OW =" +
         pixels + "\n";
}

// An ultrasound-like colour loop: a moving bright sector over dark noise.
std::vector<uint8_t> UsFrames(int frames, int rows, int cols, int samples) {
  std::vector<uint8_t> px(static_cast<size_t>(frames) * rows * cols * samples);
  uint32_t seed = 7;
  size_t i = 0;
  for (int f = 0; f < frames; ++f)
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) {
        const double a = std::atan2(y + 40.0, x - cols / 2.0), r = std::hypot(x - cols / 2.0, y + 40.0);
        seed = seed * 1664525u + 1013904223u;
        int v = (a > 0.6 && a < 2.5 && r < rows) ? 60 + static_cast<int>(80 * std::sin(r * 0.07 + f * 0.3)) : 0;
        v = std::clamp(v + static_cast<int>(seed >> 29), 0, 255);
        for (int s = 0; s < samples; ++s) px[i++] = static_cast<uint8_t>(s == 0 ? v : std::min(255, v + 20 * s));
      }
  return px;
}

struct Case {
  std::string name;
  std::vector<std::string> paths;  // one file, or the slices of a series
  int iterations = 9;
  double pixelBytes = 0;  // decoded pixel data, all frames
  int frameShown = -1;    // for the middle-frame case: the frame asked for after the load
};

struct Files {
  std::filesystem::path dir;
  std::vector<Case> cases;
  std::vector<Case> firstFrameCases;

  bool keep = false;  // a folder named by KX_BENCH_LOAD_DIR keeps its files for
                      // the next run

  Files() {
    if (const char *kept = std::getenv("KX_BENCH_LOAD_DIR"); kept && *kept) {
      dir = kept;
      keep = true;
      std::filesystem::create_directories(dir);
    } else {
      char templ[] = "/tmp/kx-bench-load-XXXXXX";
      if (!mkdtemp(templ)) std::exit(1);
      dir = templ;
    }
    if (!std::filesystem::exists(dir / "series" / "ct299.dcm") || !std::filesystem::exists(dir / "mr16_jpeg.dcm") ||
        !std::filesystem::exists(dir / "rtdose_expb_image.dcm"))
      Write();
    std::vector<std::string> series;
    for (int s = 0; s < 300; ++s) {
      char name[64];
      std::snprintf(name, sizeof name, "series/ct%03d.dcm", s);
      series.push_back((dir / name).string());
    }
    Describe(series);
  }

  void Write() {
    const std::string d = dir.string() + "/";

    // A 300-slice CT series; its first slice is the 512 x 512 CT, also in RLE.
    if (kxtest::WriteCtSeries(d + "series", 300, 512, "1.2.826.0.1.3680043.9.7433.3", "ct").size() != 300) {
      std::fprintf(stderr, "imagebank_load: the CT series could not be written\n");
      std::exit(1);
    }
    std::filesystem::copy_file(dir / "series" / "ct000.dcm", dir / "ct512.dcm",
                               std::filesystem::copy_options::overwrite_existing);
    Run("dcmcrle '" + d + "ct512.dcm' '" + d + "ct512_rle.dcm'");

    // 200 frames of 512 x 512, uncompressed (100 MB of pixels), and 64 frames
    // in RLE.
    {
      std::ofstream raw(dir / "multi.raw", std::ios::binary);
      for (int f = 0; f < 200; ++f) {
        auto px = kxtest::CtPhantomSlice(f);
        raw.write(reinterpret_cast<const char *>(px.data()), static_cast<std::streamsize>(px.size() * 2));
      }
    }
    std::ofstream(dir / "multi200.dump") << CtDump(0, d + "multi.raw", 200);
    Run("dump2dcm +te '" + d + "multi200.dump' '" + d + "multi200.dcm'");
    {
      std::ofstream raw(dir / "multi64.raw", std::ios::binary);
      for (int f = 0; f < 64; ++f) {
        auto px = kxtest::CtPhantomSlice(f);
        raw.write(reinterpret_cast<const char *>(px.data()), static_cast<std::streamsize>(px.size() * 2));
      }
    }
    std::ofstream(dir / "multi64.dump") << CtDump(0, d + "multi64.raw", 64);
    Run("dump2dcm +te '" + d + "multi64.dump' '" + d + "multi64_plain.dcm'");
    Run("dcmcrle '" + d + "multi64_plain.dcm' '" + d + "multi64_rle.dcm'");

    // JPEG baseline: 30 frames of 480 x 640 RGB ultrasound.
    const std::string usHead =
        "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.3.1]\n"
        "(0008,0018) UI [1.2.826.0.1.3680043.9.7433.9.%d]\n"
        "(0008,0060) CS [US]\n"
        "(0020,000d) UI [1.2.826.0.1.3680043.9.7433.2]\n"
        "(0020,000e) UI [1.2.826.0.1.3680043.9.7433.4]\n"
        "(0028,0002) US %d\n"
        "(0028,0004) CS [%s]\n"
        "(0028,0008) IS [%d]\n"
        "(0028,0009) AT (0018,1063)\n"
        "(0018,1063) DS [33.3]\n"
        "(0028,0010) US 480\n"
        "(0028,0011) US 640\n"
        "(0028,0100) US 8\n"
        "(0028,0101) US 8\n"
        "(0028,0102) US 7\n"
        "(0028,0103) US 0\n";
    auto usDump = [&](int id, int samples, const char *pi, int frames, const std::string &extra,
                      const std::string &raw) {
      char head[2048];
      std::snprintf(head, sizeof head, usHead.c_str(), id, samples, pi, frames);
      return std::string(head) + extra + "(7fe0,0010) OB =" + raw + "\n";
    };
    {
      auto rgb = UsFrames(30, 480, 640, 3);
      WriteBytes(dir / "us_rgb.raw", rgb.data(), rgb.size());
      std::ofstream(dir / "us_jpeg.dump") << usDump(1, 3, "RGB", 30, "(0028,0006) US 0\n", d + "us_rgb.raw");
      Run("dump2dcm +te '" + d + "us_jpeg.dump' '" + d + "us_rgb.dcm'");
      Run("dcmcjpeg +eb '" + d + "us_rgb.dcm' '" + d + "us_jpeg30.dcm'");
    }
    // RLE palette colour: 10 frames of 480 x 640 with 16-bit tables of 256
    // entries.
    {
      auto idx = UsFrames(10, 480, 640, 1);
      WriteBytes(dir / "us_pal.raw", idx.data(), idx.size());
      std::vector<uint16_t> red(256), green(256), blue(256);
      for (int i = 0; i < 256; ++i) {
        red[i] = static_cast<uint16_t>(std::min(255, i * 2) * 257);
        green[i] = static_cast<uint16_t>(i * 257);
        blue[i] = static_cast<uint16_t>(std::max(0, 255 - i) * 257);
      }
      WriteBytes(dir / "lut_r.raw", red.data(), 512);
      WriteBytes(dir / "lut_g.raw", green.data(), 512);
      WriteBytes(dir / "lut_b.raw", blue.data(), 512);
      const std::string luts =
          "(0028,1101) US 256\\0\\16\n(0028,1102) US "
          "256\\0\\16\n(0028,1103) US 256\\0\\16\n"
          "(0028,1201) OW =" +
          d + "lut_r.raw\n(0028,1202) OW =" + d +
          "lut_g.raw\n"
          "(0028,1203) OW =" +
          d + "lut_b.raw\n";
      std::ofstream(dir / "us_pal.dump") << usDump(2, 1, "PALETTE COLOR", 10, luts, d + "us_pal.raw");
      Run("dump2dcm +te '" + d + "us_pal.dump' '" + d + "us_pal.dcm'");
      Run("dcmcrle '" + d + "us_pal.dcm' '" + d + "us_pal_rle10.dcm'");
    }
    // A 16-frame 256 x 256 MR loop, uncompressed, in RLE (dcmcrle) and in lossless JPEG.
    {
      std::ofstream raw(dir / "mr16.raw", std::ios::binary);
      for (int f = 0; f < 16; ++f) {
        auto px = kxtest::CtPhantomSlice(f * 7, 256);
        raw.write(reinterpret_cast<const char *>(px.data()), static_cast<std::streamsize>(px.size() * 2));
      }
    }
    std::ofstream(dir / "mr16.dump") << MrDump(16, d + "mr16.raw");
    Run("dump2dcm +te '" + d + "mr16.dump' '" + d + "mr16.dcm'");
    Run("dcmcrle '" + d + "mr16.dcm' '" + d + "mr16_rle.dcm'");
    Run("dcmcjpeg +e1 '" + d + "mr16.dcm' '" + d + "mr16_jpeg.dcm'");
    // pydicom's 15-frame 32-bit dose files (native little and big endian) as multi-frame grey
    // images: the image library takes no RT Dose object, the same frames in an image class. (Their
    // RLE form is refused: the library decodes no RLE samples wider than 16 bits.)
    for (const char *f : {"rtdose", "rtdose_expb"}) {
      std::filesystem::copy_file(kPydicom + f + ".dcm", dir / (std::string(f) + "_image.dcm"),
                                 std::filesystem::copy_options::overwrite_existing);
      Run("dcmodify -nb -m '(0008,0016)=1.2.840.10008.5.1.4.1.1.7.3' -m '(0008,0060)=OT' '" + d + f + "_image.dcm'");
    }
    for (const char *f : {"multi.raw", "multi64.raw", "us_rgb.raw", "us_pal.raw", "mr16.raw"})
      std::filesystem::remove(dir / f);
  }

  void Describe(const std::vector<std::string> &series) {
    const std::string d = dir.string() + "/";

    cases = {
        {"CT_small", {kPydicom + "CT_small.dcm"}, 41},
        {"MR_small", {kPydicom + "MR_small.dcm"}, 41},
        {"CT512", {d + "ct512.dcm"}, 21},
        {"CT512_RLE", {d + "ct512_rle.dcm"}, 21},
        {"US_JPEG_baseline_30f", {d + "us_jpeg30.dcm"}, 9},
        {"US_RLE_palette_10f", {d + "us_pal_rle10.dcm"}, 9},
        {"CT512_200f_uncompressed", {d + "multi200.dcm"}, 5},
        {"CT512_64f_RLE_middle", {d + "multi64_rle.dcm"}, 9, 0, 32},
        {"CT_series_300", series, 3},
    };
    // The first frame of every multi-frame file: pydicom's and the ones written above.
    firstFrameCases = {
        {"MR_16f_native", {d + "mr16.dcm"}, 21},
        {"MR_16f_RLE", {d + "mr16_rle.dcm"}, 21},
        {"MR_16f_JPEG_lossless", {d + "mr16_jpeg.dcm"}, 21},
        {"US_palette_10f_native", {d + "us_pal.dcm"}, 9},
        {"US_RLE_palette_10f", {d + "us_pal_rle10.dcm"}, 9},
        {"US_JPEG_baseline_30f", {d + "us_jpeg30.dcm"}, 9},
        {"CT512_200f_uncompressed", {d + "multi200.dcm"}, 9},
        {"CT512_64f_RLE", {d + "multi64_rle.dcm"}, 9},
        {"SC_rgb_rle_2frame", {kPydicom + "SC_rgb_rle_2frame.dcm"}, 41},
        {"SC_rgb_rle_16bit_2frame", {kPydicom + "SC_rgb_rle_16bit_2frame.dcm"}, 41},
        {"SC_rgb_rle_32bit_2frame", {kPydicom + "SC_rgb_rle_32bit_2frame.dcm"}, 41},
        {"RTDOSE_15f_native", {d + "rtdose_image.dcm"}, 41},
        {"RTDOSE_15f_big_endian", {d + "rtdose_expb_image.dcm"}, 41},
    };
    for (Case &c : cases) {
      c.pixelBytes = 0;
      for (const std::string &p : c.paths) {
        DcmFileFormat ff;
        ff.loadFile(p.c_str(), EXS_Unknown, EGL_noChange, 256);
        Uint16 rows = 0, cols = 0, bits = 0, spp = 1;
        Sint32 frames = 1;
        DcmDataset *ds = ff.getDataset();
        ds->findAndGetUint16(DCM_Rows, rows);
        ds->findAndGetUint16(DCM_Columns, cols);
        ds->findAndGetUint16(DCM_BitsAllocated, bits);
        ds->findAndGetUint16(DCM_SamplesPerPixel, spp);
        if (ds->findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1) frames = 1;
        OFString pi;
        Uint16 entryBits = 0;
        if (ds->findAndGetOFString(DCM_PhotometricInterpretation, pi).good() && pi == "PALETTE COLOR") {
          // Each stored index decodes to three colour samples of the table's entry width.
          spp = 3;
          if (ds->findAndGetUint16(DCM_RedPaletteColorLookupTableDescriptor, entryBits, 2).good() && entryBits > 0)
            bits = entryBits;
        }
        c.pixelBytes += static_cast<double>(rows) * cols * spp * ((bits + 7) / 8) * frames;
      }
    }
  }
  ~Files() {
    if (keep) return;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Files &TheFiles() {
  static Files files;
  return files;
}

// ---- the three roads
// --------------------------------------------------------------------

std::vector<char> g_readBuffer;

// The file's bytes from the page cache into memory: the floor of any loader.
size_t ReadFloor(const Case &c) {
  size_t total = 0;
  for (const std::string &p : c.paths) {
    const int fd = open(p.c_str(), O_RDONLY);
    if (fd < 0) continue;
    ssize_t n;
    while ((n = read(fd, g_readBuffer.data(), g_readBuffer.size())) > 0) total += static_cast<size_t>(n);
    close(fd);
  }
  return total;
}

// Ours: the image object loads the file and draws the frame shown first into an
// 8-bit (colour: 24-bit) picture at 1:1. A series keeps every image, as a
// viewer holding it does. With `shown`, a whole-image load of a multi-frame file draws frame 0
// from its first-frame handler, before the other frames are decoded; *first gets the time
// from the start to the first picture drawn.
unsigned Ours(const Case &c, bool viewerMode, bool shown = false, double *first = nullptr) {
  std::vector<std::unique_ptr<CDICOMImage>> images;
  unsigned sum = 0;
  const auto start = std::chrono::steady_clock::now();
  bool drawn = false;
  auto firstDrawn = [&] {
    if (drawn) return;
    drawn = true;
    if (first) *first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  for (const std::string &p : c.paths) {
    auto img = std::make_unique<CDICOMImage>();
    if (shown)
      img->SetFirstFrameHandler([&](CDICOMImage &ahead) {
        CGBitmap bitmap;
        const unsigned w = static_cast<unsigned>(ahead.GetWidth()), h = static_cast<unsigned>(ahead.GetHeight());
        if (ahead.CreateBitmap(bitmap, w, h, 0, false, nullptr)) sum += bitmap.GetData()[w / 2];
        firstDrawn();
      });
    if (!img->o_bLoadDICOM(p.c_str(), viewerMode)) {
      std::fprintf(stderr, "imagebank_load: our loader failed on %s: %s\n", p.c_str(), img->GetLoadError().c_str());
      std::exit(1);
    }
    // The frame shown first, then the one the user moves to.
    std::vector<unsigned> frames{img->IsFrameWise() ? img->GetFirstFrameLoaded() : 0u};
    if (c.frameShown >= 0) frames.push_back(static_cast<unsigned>(c.frameShown));
    const unsigned w = static_cast<unsigned>(img->GetWidth()), h = static_cast<unsigned>(img->GetHeight());
    for (unsigned frame : frames) {
      CGBitmap bitmap;
      if (!img->CreateBitmap(bitmap, w, h, frame, false, nullptr)) {
        std::fprintf(stderr, "imagebank_load: CreateBitmap failed on %s\n", p.c_str());
        std::exit(1);
      }
      sum += bitmap.GetData()[w / 2];
      firstDrawn();
    }
    images.push_back(std::move(img));
  }
  return sum;
}

// DCMTK: DicomImage of the file, its first window (else the min/max window) and
// the 8-bit output of the frame. Frame-wise: that frame alone through partial
// access; else all frames. With a frame moved to, that frame follows through a
// DicomImage of its own. Measured as ours is: the file's Pixel Data value is released once
// the image has its samples (ours never keeps it beside them), and the 8-bit output is
// dropped once read (ours draws into a picture it then frees), so that a series held whole
// holds each slice's samples once on both sides.
unsigned Dcmtk(const Case &c, bool frameWise, unsigned long first) {
  constexpr unsigned long kDetach = CIF_MayDetachPixelData;
  std::vector<std::unique_ptr<DicomImage>> images;
  unsigned sum = 0;
  std::vector<unsigned long> frames{first};
  if (c.frameShown >= 0) frames.push_back(static_cast<unsigned long>(c.frameShown));
  for (const std::string &p : c.paths)
    for (unsigned long frame : frames) {
      if (!frameWise && frame != first) {  // every frame is in the image already
        const auto *out = static_cast<const Uint8 *>(images.back()->getOutputData(8, frame));
        sum += out ? out[0] : 0;
        images.back()->deleteOutputData();
        continue;
      }
      auto img = frameWise
                     ? std::make_unique<DicomImage>(p.c_str(), CIF_UsePartialAccessToPixelData | kDetach, frame, 1)
                     : std::make_unique<DicomImage>(p.c_str(), kDetach, 0UL, 0UL);
      if (img->getStatus() != EIS_Normal) {
        std::fprintf(stderr, "imagebank_load: DicomImage failed on %s\n", p.c_str());
        std::exit(1);
      }
      if (img->isMonochrome()) {
        if (img->getWindowCount() > 0)
          img->setWindow(0);
        else
          img->setMinMaxWindow();
      }
      const auto *out = static_cast<const Uint8 *>(img->getOutputData(8, frameWise ? 0 : frame));
      if (!out) std::exit(1);
      sum += out[img->getOutputDataSize(8) / 2];
      img->deleteOutputData();
      images.push_back(std::move(img));
    }
  return sum;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// viewerMode: the viewer's switches (frame-wise loading on); else whole-image
// mode.
void BM_Load(benchmark::State &state, size_t index, bool viewerMode) {
  Files &files = TheFiles();
  const Case &c = files.cases[index];
  CDICOMImage::SetNewMultiFrame(viewerMode);

  // What our loader does with the file decides what DCMTK is asked for.
  bool frameWise = false;
  unsigned long frame = 0;
  {
    CDICOMImage probe;
    probe.o_bLoadDICOM(c.paths.front().c_str(), viewerMode);
    frameWise = probe.IsFrameWise();
    if (frameWise) frame = probe.GetFirstFrameLoaded();
  }
  unsigned sum = 0;
  sum += Ours(c, viewerMode) + Dcmtk(c, frameWise, frame);  // warm-up
  const double oursPeak = static_cast<double>(PeakOf([&] { sum += Ours(c, viewerMode); }));
  const double dcmtkPeak = static_cast<double>(PeakOf([&] { sum += Dcmtk(c, frameWise, frame); }));

  using clock = std::chrono::steady_clock;
  std::vector<double> ours, theirs, floor, first, shown;
  for (auto _ : state) {
    auto t0 = clock::now();
    sum += static_cast<unsigned>(ReadFloor(c));
    auto t1 = clock::now();
    sum += Ours(c, viewerMode);
    auto t2 = clock::now();
    sum += Dcmtk(c, frameWise, frame);
    auto t3 = clock::now();
    double firstMs = 0;
    sum += Ours(c, viewerMode, true, &firstMs);
    first.push_back(firstMs);
    shown.push_back(std::chrono::duration<double, std::milli>(clock::now() - t3).count());
    floor.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    ours.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    theirs.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
  }
  benchmark::DoNotOptimize(sum);
  const double o = Median(ours), t = Median(theirs);
  state.counters["ours_ms"] = o;
  state.counters["first_ms"] = Median(first);
  state.counters["shown_ms"] = Median(shown);
  state.counters["dcmtk_ms"] = t;
  state.counters["ratio"] = t > 0 ? o / t : 0;
  state.counters["floor_ms"] = Median(floor);
  state.counters["pixels_MB"] = c.pixelBytes / 1048576.0;
  state.counters["peak_MB"] = oursPeak / 1048576.0;
  state.counters["peak_x_px"] = c.pixelBytes > 0 ? oursPeak / c.pixelBytes : 0;
  state.counters["dcmtk_peak_MB"] = dcmtkPeak / 1048576.0;
  std::string label =
      frameWise ? "frame-wise, DCMTK frame " + std::to_string(frame) + " alone" : "whole image, DCMTK all frames";
  if (c.frameShown >= 0) label += ", then frame " + std::to_string(c.frameShown);
  state.SetLabel(label);
}

// The first frame of a multi-frame file, as the viewer shows it: our load in the viewer's mode
// with a first-frame handler (a whole-image load draws frame 0 from it before decoding the
// other frames; a frame-wise load decodes its first frame alone and draws it after the load),
// up to that first picture, beside DCMTK's DicomImage of that frame alone (partial access),
// its window and 8-bit output. rest_ms: our load's remaining time after the first picture
// (the other frames of a whole-image load; nothing for a frame-wise one, whose other frames
// are decoded when asked for).
void BM_FirstFrame(benchmark::State &state, size_t index) {
  Files &files = TheFiles();
  const Case &c = files.firstFrameCases[index];
  const std::string &path = c.paths.front();
  CDICOMImage::SetNewMultiFrame(true);
  using clock = std::chrono::steady_clock;
  const auto ms = [](clock::time_point a, clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  unsigned long frame = 0;
  bool frameWise = false;
  int frames = 0;
  unsigned sum = 0;
  // Ours: *first gets the time to the first picture; returns the whole load's time.
  auto ours = [&](double *first) {
    CDICOMImage img;
    const auto start = clock::now();
    bool drawn = false;
    auto draw = [&](CDICOMImage &shown, unsigned f) {
      CGBitmap bitmap;
      const unsigned w = static_cast<unsigned>(shown.GetWidth()), h = static_cast<unsigned>(shown.GetHeight());
      if (!shown.CreateBitmap(bitmap, w, h, f, false, nullptr)) {
        std::fprintf(stderr, "imagebank_load: CreateBitmap failed on %s\n", path.c_str());
        std::exit(1);
      }
      sum += bitmap.GetData()[w / 2];
      drawn = true;
      *first = ms(start, clock::now());
    };
    img.SetFirstFrameHandler([&](CDICOMImage &ahead) { draw(ahead, 0); });
    if (!img.o_bLoadDICOM(path.c_str(), true)) {
      std::fprintf(stderr, "imagebank_load: our loader failed on %s: %s\n", path.c_str(), img.GetLoadError().c_str());
      std::exit(1);
    }
    const double whole = ms(start, clock::now());
    frameWise = img.IsFrameWise();
    frame = frameWise ? img.GetFirstFrameLoaded() : 0;
    frames = img.o_nGetNumberOfFrame();
    if (!drawn) {
      draw(img, static_cast<unsigned>(frame));
      return *first;
    }
    return whole;
  };
  auto dcmtk = [&] {
    DicomImage img(path.c_str(), CIF_UsePartialAccessToPixelData | CIF_MayDetachPixelData, frame, 1);
    if (img.getStatus() != EIS_Normal) {
      std::fprintf(stderr, "imagebank_load: DicomImage failed on %s\n", path.c_str());
      std::exit(1);
    }
    if (img.isMonochrome()) {
      if (img.getWindowCount() > 0)
        img.setWindow(0);
      else
        img.setMinMaxWindow();
    }
    const auto *out = static_cast<const Uint8 *>(img.getOutputData(8, 0));
    if (!out) std::exit(1);
    sum += out[img.getOutputDataSize(8) / 2];
  };
  double warm = 0;
  ours(&warm);  // also finds the frame shown first
  dcmtk();
  std::vector<double> first, rest, theirs;
  for (auto _ : state) {
    double f = 0;
    const double whole = ours(&f);
    first.push_back(f);
    rest.push_back(whole - f);
    const auto t0 = clock::now();
    dcmtk();
    theirs.push_back(ms(t0, clock::now()));
  }
  benchmark::DoNotOptimize(sum);
  const double o = Median(first), t = Median(theirs);
  state.counters["first_ms"] = o;
  state.counters["dcmtk_ms"] = t;
  state.counters["ratio"] = t > 0 ? o / t : 0;
  state.counters["rest_ms"] = Median(rest);
  state.SetLabel(std::to_string(frames) + " frames, " + (frameWise ? "frame-wise" : "whole image") + ", frame " +
                 std::to_string(frame) + " first");
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // The toolkit's messages (both sides emit the same) would only weigh on the
  // terminal.
  OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
  ibdcm::RegisterCodecs();
  CGLUT::InitNewDrawing(true);
  CGDicomFrame::CreateTempPath("ZVIEWER");
  Files &files = TheFiles();
  size_t largest = 0;
  for (const Case &c : files.cases)
    for (const std::string &p : c.paths) largest = std::max<size_t>(largest, std::filesystem::file_size(p));
  g_readBuffer.resize(largest + 4096);
  for (bool viewerMode : {true, false})
    for (size_t i = 0; i < files.cases.size(); ++i) {
      const std::string name = std::string(viewerMode ? "Viewer/" : "Whole/") + files.cases[i].name;
      benchmark::RegisterBenchmark(name.c_str(), [i, viewerMode](benchmark::State &s) { BM_Load(s, i, viewerMode); })
          ->Iterations(files.cases[i].iterations)
          ->Unit(benchmark::kMillisecond);
    }
  for (size_t i = 0; i < files.firstFrameCases.size(); ++i)
    benchmark::RegisterBenchmark(("FirstFrame/" + files.firstFrameCases[i].name).c_str(),
                                 [i](benchmark::State &s) { BM_FirstFrame(s, i); })
        ->Iterations(files.firstFrameCases[i].iterations)
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
