// The loading paths read only what their result needs: frames decoded one by one (a
// frame-wise RLE frame alone, a whole image without the element's samples or a
// decompressed copy kept in the dataset), and every frame they hand out holds the bytes of
// the toolkit's decoding of the whole element.
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGLUT.h>
#include "DicomToolkit.h"

#include <testsupport/ImageEnvironment.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcvrlo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmimgle/dipixel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <thread>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

std::string Sample(const char* name) { return (fs::path(kxtest::PydicomTestFiles()) / name).string(); }

// The toolkit's own decoding of every frame from the whole element (no partial access),
// with the flags the loader gives for the drawing mode.
struct Reference {
  std::unique_ptr<::DicomImage> image;
  const DiPixel* pixels = nullptr;
  size_t bytesPerSample = 0;
  unsigned long planeSamples = 0;

  explicit Reference(const std::string& path) {
    auto* file = new DcmFileFormat();
    EXPECT_TRUE(file->loadFile(path.c_str()).good()) << path;
    OFString pi;
    file->getDataset()->findAndGetOFString(DCM_PhotometricInterpretation, pi);
    const bool grey = pi == "MONOCHROME1" || pi == "MONOCHROME2";
    unsigned long flags = CIF_TakeOverExternalDataset;
    if (CGLUT::IsNewDrawing() && grey) flags |= CIF_UsePresentationState | CIF_IgnoreModalityTransformation;
    image = std::make_unique<::DicomImage>(file, file->getDataset()->getOriginalXfer(), flags, 0UL, 0UL);
    EXPECT_EQ(image->getStatus(), EIS_Normal) << path;
    pixels = image->getInterData();
    planeSamples = image->getWidth() * image->getHeight();
    switch (pixels ? pixels->getRepresentation() : EPR_Uint8) {
      case EPR_Uint8: case EPR_Sint8: bytesPerSample = 1; break;
      case EPR_Uint16: case EPR_Sint16: bytesPerSample = 2; break;
      default: bytesPerSample = 4; break;
    }
  }
  // The samples of one plane of one frame.
  std::vector<unsigned char> Plane(unsigned long frame, int plane) const {
    const size_t bytes = planeSamples * bytesPerSample;
    const unsigned char* base = pixels->getPlanes() == 1
                                    ? static_cast<const unsigned char*>(pixels->getData())
                                    : static_cast<const unsigned char* const*>(pixels->getData())[plane];
    const unsigned char* start = base + frame * bytes;
    return std::vector<unsigned char>(start, start + bytes);
  }
};

// What the image object hands out for one plane of one frame, in the toolkit's sample width
// (only compared where the widths agree, which the cases below are chosen for).
std::vector<unsigned char> OurPlane(CDICOMImage& img, int frame, int plane, size_t bytes, bool grey) {
  unsigned char* px = img.o_pucGetFrame(frame);
  std::vector<unsigned char> out;
  if (px) {
    const unsigned char* start = grey ? px : reinterpret_cast<unsigned char**>(px)[plane];
    out.assign(start, start + bytes);
  }
  img.ReleaseFrame(frame);
  return out;
}

// Forms of grey stored values the built images are checked with: 8 and 16 bits allocated,
// masked and shifted below the High Bit, signed and unsigned, a signed file whose values are
// all positive (unsigned samples), a 12-bit file whose values fit 8 bits (8-bit samples),
// values growing past frame 0's range, MONOCHROME1.
struct GreyStoredForm {
  const char* name;
  int allocated, stored, high, sign;
  const char* photometric;
  int (*value)(int frame, int i);  // stored value (before masking) of a pixel
};
const GreyStoredForm kGreyForms[] = {
    {"u16_12", 16, 12, 11, 0, "MONOCHROME2", [](int f, int i) { return (i * 13 + f * 700) % 4096; }},
    {"s16_12_high", 16, 12, 13, 1, "MONOCHROME2",
     [](int f, int i) { return (((i * 29 + f * 911) % 4096) << 2) | 0x8001; }},  // bits outside the value set
    {"s16_positive", 16, 16, 15, 1, "MONOCHROME2", [](int f, int i) { return 300 + (i * 7 + f) % 2000; }},
    {"u16_small", 16, 12, 11, 0, "MONOCHROME1", [](int f, int i) { return (i + f * 50) % 200; }},
    {"u16_growing", 16, 16, 15, 0, "MONOCHROME2", [](int f, int i) { return f == 0 ? i % 100 : (i * 97 + f) % 60000; }},
    {"s16_full", 16, 16, 15, 1, "MONOCHROME2", [](int f, int i) { return ((i * 331 + f * 4099) % 65536); }},
    {"u8", 8, 8, 7, 0, "MONOCHROME2", [](int f, int i) { return (i * 3 + f * 40) % 256; }},
    {"s8_6", 8, 6, 6, 1, "MONOCHROME2", [](int f, int i) { return ((i * 5 + f * 9) % 64) << 1; }},
    {"s8_positive", 8, 8, 7, 1, "MONOCHROME2", [](int f, int i) { return 10 + (i * 3 + f) % 90; }},
};

class Loading : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!fs::exists(Sample("SC_rgb_rle_2frame.dcm"))) GTEST_SKIP() << "pydicom samples missing";
    CGLUT::InitNewDrawing(GetParam());
  }
  void TearDown() override {
    CGLUT::InitNewDrawing(false);
    CDICOMImage::SetNewMultiFrame(true);
  }
  // A grey image of the stored form, `frames` frames of rows x cols (0: no Number of Frames),
  // written with dump2dcm as `name`.dcm and compressed by dcmcrle as `name`_rle.dcm; answers
  // the two paths, empty when a tool failed.
  std::vector<std::string> GreyFormFiles(const GreyStoredForm& form, const std::string& name, int frames, int rows,
                                         int cols) {
    std::string pixels;
    for (int f = 0; f < std::max(frames, 1); ++f)
      for (int i = 0; i < rows * cols; ++i) {
        const int v = form.value(f, i);
        pixels.push_back(static_cast<char>(v & 0xff));
        if (form.allocated == 16) pixels.push_back(static_cast<char>((v >> 8) & 0xff));
      }
    dir_.Write(name + ".raw", pixels);
    const std::string sopClass = frames > 0 ? "1.2.840.10008.5.1.4.1.1.7.3" : "1.2.840.10008.5.1.4.1.1.7";
    const std::string uidRoot = frames > 0 ? "1.2.826.0.1.3680043.9.7433.9." : "1.2.826.0.1.3680043.9.7433.10.";
    dir_.Write(name + ".dump",
               "(0008,0016) UI [" + sopClass + "]\n(0008,0018) UI [" + uidRoot + std::to_string(name.size()) +
                   "]\n(0008,0060) CS [OT]\n(0028,0002) US 1\n(0028,0004) CS [" + form.photometric + "]\n" +
                   (frames > 0 ? "(0028,0008) IS [" + std::to_string(frames) + "]\n" : std::string()) +
                   "(0028,0010) US " + std::to_string(rows) + "\n(0028,0011) US " + std::to_string(cols) +
                   "\n(0028,0100) US " + std::to_string(form.allocated) + "\n(0028,0101) US " +
                   std::to_string(form.stored) + "\n(0028,0102) US " + std::to_string(form.high) +
                   "\n(0028,0103) US " + std::to_string(form.sign) + "\n(7fe0,0010) " +
                   (form.allocated == 16 ? "OW" : "OB") + " =" + dir_.File(name + ".raw") + "\n");
    const std::string plain = dir_.File(name + ".dcm"), rle = dir_.File(name + "_rle.dcm");
    if (kxtest::RunProgram({"dump2dcm", "+te", dir_.File(name + ".dump"), plain}) != 0) return {};
    if (kxtest::RunProgram({"dcmcrle", plain, rle}) != 0) return {};
    return {plain, rle};
  }
  // A grey multi-frame image of 5 frames of 48 x 64 signed 16-bit samples (12 stored),
  // written by DCMTK's tools, then converted by `tool` with `option` when given.
  std::string GreyFrames(const std::string& tool = "", const std::string& option = "") {
    const std::string raw = dir_.File("grey.raw"), dump = dir_.File("grey.dump"), plain = dir_.File("grey.dcm");
    if (!fs::exists(plain)) {
      std::string bytes;
      for (int f = 0; f < 5; ++f)
        for (int i = 0; i < 48 * 64; ++i) {
          const int16_t v = static_cast<int16_t>(((i * 37 + f * 311) % 4096) - 2048);
          bytes.append(reinterpret_cast<const char*>(&v), 2);
        }
      dir_.Write("grey.raw", bytes);
      dir_.Write("grey.dump",
                 "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7.3]\n(0008,0018) UI [1.2.826.0.1.3680043.9.7433.7.1]\n"
                 "(0008,0060) CS [OT]\n(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0008) IS [5]\n"
                 "(0028,0010) US 48\n(0028,0011) US 64\n(0028,0100) US 16\n(0028,0101) US 12\n(0028,0102) US 11\n"
                 "(0028,0103) US 1\n(0028,1052) DS [-100]\n(0028,1053) DS [2]\n(7fe0,0010) OW =" +
                     raw + "\n");
      if (kxtest::RunProgram({"dump2dcm", "+te", dump, plain}) != 0) return std::string();
    }
    if (tool.empty()) return plain;
    const std::string out = dir_.File("grey_" + tool + option + ".dcm");
    std::vector<std::string> args{tool};
    if (!option.empty()) args.push_back(option);
    args.push_back(plain);
    args.push_back(out);
    return kxtest::RunProgram(args) == 0 ? out : std::string();
  }
  // A JPEG baseline file of two colour frames, made by DCMTK's tools from pydicom's RLE one.
  std::string JpegTwoFrames() {
    const std::string plain = dir_.File("rgb2.dcm"), jpeg = dir_.File("rgb2_jpeg.dcm");
    if (kxtest::RunProgram({"dcmdrle", Sample("SC_rgb_rle_2frame.dcm"), plain}) != 0 ||
        kxtest::RunProgram({"dcmcjpeg", "+eb", plain, jpeg}) != 0)
      return std::string();
    return jpeg;
  }
  kxtest::TempDir dir_{"kx-loading"};
};

// Whole-image mode: every plane of every frame as the toolkit decodes the whole element.
TEST_P(Loading, WholeImageFramesAreTheToolkitsFullDecoding) {
  CDICOMImage::SetNewMultiFrame(false);
  std::vector<std::string> files = {GreyFrames(),
                                    GreyFrames("dcmconv", "+tb"),
                                    GreyFrames("dcmcrle"),
                                    GreyFrames("dcmcjpeg", "+e1"),
                                    Sample("SC_rgb_rle_2frame.dcm"),
                                    Sample("MR_small_RLE.dcm"),
                                    Sample("SC_rgb_rle_16bit_2frame.dcm")};
  const std::string jpeg = JpegTwoFrames();
  ASSERT_FALSE(jpeg.empty()) << "dcmdrle or dcmcjpeg failed";
  files.push_back(jpeg);
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    ASSERT_FALSE(path.empty()) << "a DCMTK tool failed";
    CDICOMImage img;
    ASSERT_EQ(img.o_bLoadDICOM(path.c_str(), false), 1) << img.GetLoadError();
    ASSERT_FALSE(img.IsFrameWise());
    Reference ref(path);
    ASSERT_NE(ref.pixels, nullptr);
    const int planes = img.o_bIsMonochrome() ? 1 : 3;
    ASSERT_EQ(static_cast<unsigned long>(img.o_nGetNumberOfFrame()), ref.image->getFrameCount());
    for (int f = 0; f < img.o_nGetNumberOfFrame(); ++f)
      for (int p = 0; p < planes; ++p)
        ASSERT_EQ(OurPlane(img, f, p, ref.planeSamples * ref.bytesPerSample, planes == 1), ref.Plane(f, p)) << "frame " << f;
  }
}

// Frame-wise mode: an RLE frame asked for (at load or later) holds the same samples as the
// whole element's decoding, for grey and colour frames.
TEST_P(Loading, FrameWiseRleFramesAreTheToolkitsFullDecoding) {
  CDICOMImage::SetNewMultiFrame(true);
  for (const std::string& path : {GreyFrames("dcmcrle"), Sample("SC_rgb_rle_2frame.dcm")}) {
    SCOPED_TRACE(path);
    CDICOMImage img;
    ASSERT_EQ(img.o_bLoadDICOM(path.c_str(), true), 1) << img.GetLoadError();
    ASSERT_TRUE(img.IsFrameWise());
    Reference ref(path);
    ASSERT_NE(ref.pixels, nullptr);
    const int planes = img.o_bIsMonochrome() ? 1 : 3;
    // The frame-wise frames hold 8-bit colour or 16-bit grey, as the toolkit's samples here.
    for (int f = img.o_nGetNumberOfFrame() - 1; f >= 0; --f)
      for (int p = 0; p < planes; ++p)
        ASSERT_EQ(OurPlane(img, f, p, ref.planeSamples * ref.bytesPerSample, planes == 1), ref.Plane(f, p)) << "frame " << f;
  }
}

// A whole image read from a file keeps neither the file's samples nor a decompressed copy of
// them in its dataset: the decoded frames are the only pixels in memory. The element's value
// is read again from the file when asked for.
TEST_P(Loading, WholeImageKeepsNoSecondCopyOfThePixels) {
  CDICOMImage::SetNewMultiFrame(false);
  {
    CDICOMImage img;
    ASSERT_EQ(img.o_bLoadDICOM(GreyFrames().c_str(), false), 1) << img.GetLoadError();
    DcmElement* px = nullptr;
    ASSERT_TRUE(img.o_pGetDcmFileFormat()->getDataset()->findAndGetElement(DCM_PixelData, px).good());
    EXPECT_FALSE(px->valueLoaded());
    Uint16* words = nullptr;
    ASSERT_TRUE(px->getUint16Array(words).good());  // read from the file on demand
    EXPECT_NE(words, nullptr);
  }
  for (const std::string& compressed : {JpegTwoFrames(), GreyFrames("dcmcrle")}) {
    SCOPED_TRACE(compressed);
    ASSERT_FALSE(compressed.empty());
    CDICOMImage img;
    ASSERT_EQ(img.o_bLoadDICOM(compressed.c_str(), false), 1) << img.GetLoadError();
    DcmElement* px = nullptr;
    ASSERT_TRUE(img.o_pGetDcmFileFormat()->getDataset()->findAndGetElement(DCM_PixelData, px).good());
    EXPECT_FALSE(static_cast<DcmPixelData*>(px)->hasRepresentation(EXS_LittleEndianExplicit));
  }
}

// A frame-wise image's first frame is the toolkit's decoded frame itself (no second copy),
// grey and colour; when the rendered image goes while the frames stay (a document-only
// read into the same object), the frame keeps the same pixels in memory of its own.
TEST_P(Loading, FirstFrameIsTheDecodedFrameAndOutlivesTheRenderedImage) {
  CDICOMImage::SetNewMultiFrame(true);
  for (const std::string& path : {GreyFrames("dcmcrle"), JpegTwoFrames(), Sample("CT_small.dcm")}) {
    SCOPED_TRACE(path);
    ASSERT_FALSE(path.empty());
    CDICOMImage img;
    ASSERT_EQ(img.o_bLoadDICOM(path.c_str(), true), 1) << img.GetLoadError();
    ASSERT_TRUE(img.IsFrameWise());
    const int first = static_cast<int>(img.GetFirstFrameLoaded());
    const bool grey = img.o_bIsMonochrome();
    const size_t plane = static_cast<size_t>(img.GetWidth()) * img.GetHeight() * (grey ? 2 : 1);
    unsigned char* px = img.o_pucGetFrame(first);
    ASSERT_NE(px, nullptr);
    void* original = img.o_pucGetOriginalBuffer();
    if (grey) EXPECT_EQ(px, original);
    else EXPECT_EQ(reinterpret_cast<unsigned char**>(px)[0], static_cast<unsigned char* const*>(original)[0]);
    std::vector<std::vector<unsigned char>> before;
    for (int p = 0; p < (grey ? 1 : 3); ++p) before.push_back(OurPlane(img, first, p, plane, grey));
    img.ReleaseFrame(first);

    ASSERT_EQ(img.o_bLoadFile(Sample("MR_small.dcm").c_str(), 0), 1);  // the rendered image goes
    EXPECT_EQ(img.o_pGetDicomImage(), nullptr);
    for (int p = 0; p < (grey ? 1 : 3); ++p) EXPECT_EQ(OurPlane(img, first, p, plane, grey), before[p]) << "plane " << p;
  }
}

// A whole-image load with a first-frame handler shows frame 0 before the other frames are
// decoded (the handler sees a one-frame image), and leaves the image byte for byte as the
// load without a handler: every frame's samples and picture, window, frame count. Files
// without a window (the grey ones) get the window of frame 0 in the handler; the colour ones
// draw the same first picture. Single-frame and frame-wise loads never call it.
TEST_P(Loading, FirstFrameHandlerShowsFrameOneFirstAndChangesNothing) {
  std::vector<std::string> files = {GreyFrames(), GreyFrames("dcmcrle"), GreyFrames("dcmcjpeg", "+e1"),
                                    Sample("SC_rgb_rle_2frame.dcm"), JpegTwoFrames()};
  auto picture = [](CDICOMImage& img, int frame) {
    CGBitmap bitmap;
    const unsigned w = static_cast<unsigned>(img.GetWidth()), h = static_cast<unsigned>(img.GetHeight());
    EXPECT_TRUE(img.CreateBitmap(bitmap, w, h, static_cast<unsigned>(frame), false, nullptr));
    const unsigned char* bits = bitmap.GetData();
    return bits ? std::vector<unsigned char>(bits, bits + static_cast<size_t>(bitmap.GetNBytesPerLine()) * h)
                : std::vector<unsigned char>();
  };
  for (bool viewer : {false, true}) {
    CDICOMImage::SetNewMultiFrame(viewer);
    for (const std::string& path : files) {
      SCOPED_TRACE(path + (viewer ? " (viewer mode)" : " (whole-image mode)"));
      ASSERT_FALSE(path.empty()) << "a DCMTK tool failed";
      CDICOMImage plain;
      ASSERT_EQ(plain.o_bLoadDICOM(path.c_str(), viewer), 1) << plain.GetLoadError();
      CDICOMImage shown;
      int calls = 0;
      std::vector<unsigned char> first;
      shown.SetFirstFrameHandler([&](CDICOMImage& img) {
        ++calls;
        EXPECT_EQ(img.o_nGetNumberOfFrame(), viewer ? plain.o_nGetNumberOfFrame() : 1);
        first = picture(img, 0);
      });
      ASSERT_EQ(shown.o_bLoadDICOM(path.c_str(), viewer), 1) << shown.GetLoadError();
      if (plain.IsFrameWise()) {  // frame-wise loads never call the handler
        EXPECT_EQ(calls, 0);
        continue;
      }
      ASSERT_EQ(calls, 1);
      const std::vector<unsigned char> expected = picture(plain, 0);
      if (!plain.o_bIsMonochrome()) {
        EXPECT_EQ(first, expected);
      }
      EXPECT_EQ(first.size(), expected.size());
      ASSERT_EQ(shown.o_nGetNumberOfFrame(), plain.o_nGetNumberOfFrame());
      EXPECT_EQ(shown.o_dGetOriginalWindowLevel(), plain.o_dGetOriginalWindowLevel());
      EXPECT_EQ(shown.o_dGetOriginalWindowWidth(), plain.o_dGetOriginalWindowWidth());
      for (int f = 0; f < plain.o_nGetNumberOfFrame(); ++f) EXPECT_EQ(picture(shown, f), picture(plain, f)) << "frame " << f;
    }
  }
  // One frame: no frame to show ahead of others.
  CDICOMImage single;
  int calls = 0;
  single.SetFirstFrameHandler([&](CDICOMImage&) { ++calls; });
  ASSERT_EQ(single.o_bLoadDICOM(Sample("CT_small.dcm").c_str(), false), 1);
  EXPECT_EQ(calls, 0);
}

// Whole-image mode builds multi-frame colour frame by frame into the final planes: every plane
// of every frame is still the toolkit's whole-element rendering, for colour by pixel and by
// plane, native, RLE and JPEG, and palette colour with 8- and 16-bit tables (one starting
// above 0, so low values take its first entry), native and RLE. A frame that does not decode
// fails the load as before.
TEST_P(Loading, WholeColourBuiltFrameByFrameIsTheToolkitsFullDecoding) {
  CDICOMImage::SetNewMultiFrame(false);
  const int frames = 4, rows = 24, cols = 40;
  auto write = [&](const std::string& name, const std::string& attributes, const std::string& pixels) {
    dir_.Write(name + ".raw", pixels);
    dir_.Write(name + ".dump", "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7.2]\n(0008,0018) UI [1.2.826.0.1.3680043.9.7433.8." +
                                   std::to_string(name.size()) + "]\n(0008,0060) CS [OT]\n(0028,0008) IS [" +
                                   std::to_string(frames) + "]\n(0028,0010) US " + std::to_string(rows) +
                                   "\n(0028,0011) US " + std::to_string(cols) +
                                   "\n(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n(0028,0103) US 0\n" +
                                   attributes + "(7fe0,0010) OB =" + dir_.File(name + ".raw") + "\n");
    const std::string out = dir_.File(name + ".dcm");
    return kxtest::RunProgram({"dump2dcm", "+te", dir_.File(name + ".dump"), out}) == 0 ? out : std::string();
  };
  auto rle = [&](const std::string& path) {
    const std::string out = path.substr(0, path.size() - 4) + "_rle.dcm";
    return !path.empty() && kxtest::RunProgram({"dcmcrle", path, out}) == 0 ? out : std::string();
  };
  std::string rgb, indices;
  for (int f = 0; f < frames; ++f)
    for (int i = 0; i < rows * cols; ++i) {
      indices.push_back(static_cast<char>((i * 7 + f * 53) % 256));
      for (int s = 0; s < 3; ++s) rgb.push_back(static_cast<char>((i * (s + 3) + f * 29 + s * 80) % 256));
    }
  std::string red16, green16, blue16, red8, green8, blue8;
  for (int i = 0; i < 256; ++i) {
    const uint16_t r = static_cast<uint16_t>(i * 257), g = static_cast<uint16_t>((255 - i) * 251), b = static_cast<uint16_t>((i * 91) % 65536);
    red16.append(reinterpret_cast<const char*>(&r), 2);
    green16.append(reinterpret_cast<const char*>(&g), 2);
    blue16.append(reinterpret_cast<const char*>(&b), 2);
  }
  for (int i = 0; i < 200; ++i) {  // 8-bit entries, two to a word
    red8.push_back(static_cast<char>(i));
    green8.push_back(static_cast<char>(255 - i));
    blue8.push_back(static_cast<char>((i * 3) % 256));
  }
  dir_.Write("r16.raw", red16);
  dir_.Write("g16.raw", green16);
  dir_.Write("b16.raw", blue16);
  dir_.Write("r8.raw", red8);
  dir_.Write("g8.raw", green8);
  dir_.Write("b8.raw", blue8);
  const std::string palette = "(0028,0002) US 1\n(0028,0004) CS [PALETTE COLOR]\n";
  const std::string table16 = "(0028,1101) US 256\\0\\16\n(0028,1102) US 256\\0\\16\n(0028,1103) US 256\\0\\16\n"
                              "(0028,1201) OW =" + dir_.File("r16.raw") + "\n(0028,1202) OW =" + dir_.File("g16.raw") +
                              "\n(0028,1203) OW =" + dir_.File("b16.raw") + "\n";
  const std::string table8 = "(0028,1101) US 200\\20\\8\n(0028,1102) US 200\\20\\8\n(0028,1103) US 200\\20\\8\n"
                             "(0028,1201) OW =" + dir_.File("r8.raw") + "\n(0028,1202) OW =" + dir_.File("g8.raw") +
                             "\n(0028,1203) OW =" + dir_.File("b8.raw") + "\n";
  std::string planes;  // the same samples by plane, frame after frame
  for (int f = 0; f < frames; ++f)
    for (int s = 0; s < 3; ++s)
      for (int i = 0; i < rows * cols; ++i) planes.push_back(rgb[static_cast<size_t>((f * rows * cols + i) * 3 + s)]);
  const std::string byPixel = write("rgb0", "(0028,0002) US 3\n(0028,0004) CS [RGB]\n(0028,0006) US 0\n", rgb);
  const std::string byPlane = write("rgb1", "(0028,0002) US 3\n(0028,0004) CS [RGB]\n(0028,0006) US 1\n", planes);
  const std::string pal16 = write("pal16", palette + table16, indices);
  const std::string pal8 = write("pal8", palette + table8, indices);
  const std::string jpeg = JpegTwoFrames();
  const std::vector<std::string> files = {byPixel, byPlane,  rle(byPixel), rle(byPlane),
                                          pal16,   rle(pal16), pal8,       rle(pal8),
                                          jpeg,    Sample("SC_rgb_rle_2frame.dcm")};
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    ASSERT_FALSE(path.empty()) << "a DCMTK tool failed";
    CDICOMImage img;
    ASSERT_EQ(img.o_bLoadDICOM(path.c_str(), false), 1) << img.GetLoadError();
    ASSERT_FALSE(img.IsFrameWise());
    ASSERT_FALSE(img.o_bIsMonochrome());
    Reference ref(path);
    ASSERT_NE(ref.pixels, nullptr);
    ASSERT_EQ(static_cast<unsigned long>(img.o_nGetNumberOfFrame()), ref.image->getFrameCount());
    ASSERT_GT(img.o_nGetNumberOfFrame(), 1);
    // Built from the samples of one frame.
    EXPECT_EQ(img.o_pGetDicomImage()->getInterData()->getInputCount(), ref.planeSamples);
    for (int f = 0; f < img.o_nGetNumberOfFrame(); ++f)
      for (int p = 0; p < 3; ++p)
        ASSERT_EQ(OurPlane(img, f, p, ref.planeSamples * ref.bytesPerSample, false), ref.Plane(f, p)) << "frame " << f;
    // The same from the bytes of the load buffer (no file behind the dataset).
    {
      std::ifstream in(path, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      CDICOMImage buffered;
      ASSERT_TRUE(buffered.o_bAllocateMemoryForLoadBuffer(static_cast<uint32_t>(bytes.size())));
      ASSERT_TRUE(buffered.o_bSetLoadBuffer(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<uint32_t>(bytes.size())));
      ASSERT_EQ(buffered.o_bLoadDICOM(), 1) << buffered.GetLoadError();
      for (int f = 0; f < buffered.o_nGetNumberOfFrame(); ++f)
        for (int p = 0; p < 3; ++p)
          ASSERT_EQ(OurPlane(buffered, f, p, ref.planeSamples * ref.bytesPerSample, false), ref.Plane(f, p))
              << "load buffer, frame " << f;
    }
    // 8-bit samples: the same picture as the toolkit's own 8-bit output of each frame.
    for (int f = 0; ref.bytesPerSample == 1 && f < img.o_nGetNumberOfFrame(); ++f) {
      CGBitmap bitmap;
      const unsigned w = static_cast<unsigned>(img.GetWidth()), h = static_cast<unsigned>(img.GetHeight());
      ASSERT_TRUE(img.CreateBitmap(bitmap, w, h, static_cast<unsigned>(f), false, nullptr));
      const auto* out = static_cast<const unsigned char*>(ref.image->getOutputData(8, static_cast<unsigned long>(f)));
      ASSERT_NE(out, nullptr);
      const unsigned char* bits = bitmap.GetData();
      bool same = true;
      for (unsigned y = 0; y < h && same; ++y)  // bottom-up B, G, R rows against top-down R, G, B
        for (unsigned x = 0; x < w && same; ++x)
          for (int s = 0; s < 3; ++s)
            same = same && bits[static_cast<size_t>(h - 1 - y) * bitmap.GetNBytesPerLine() + x * 3 + (2 - s)] ==
                               out[(static_cast<size_t>(y) * w + x) * 3 + s];
      EXPECT_TRUE(same) << "picture of frame " << f;
    }
  }
  // The last frame's RLE header broken: the load fails (as the toolkit's own does).
  const std::string cut = rle(pal16);
  ASSERT_FALSE(cut.empty());
  std::string bytes;
  {
    std::ifstream in(cut, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 200u);
  // The last fragment's RLE header announces two segments where a palette frame has one.
  const size_t end = bytes.size() - 8;
  size_t last = bytes.rfind(std::string("\xfe\xff\x00\xe0", 4), end - 1);
  ASSERT_NE(last, std::string::npos);
  const uint32_t two = 2;
  bytes.replace(last + 8, 4, reinterpret_cast<const char*>(&two), 4);
  const std::string broken = dir_.Write("pal16_cut.dcm", bytes);
  CDICOMImage img;
  EXPECT_EQ(img.o_bLoadDICOM(broken.c_str(), false), 0);
}

// An image of one JPEG frame decodes that frame alone: the toolkit's colour-model question is
// answered by the frame itself (no decode of frame 0 beside it), so frame 1 of a file whose
// frame 0 is not JPEG data loads, with frame 1's samples; frame 0 still fails, and frame 1
// of the intact file is the same frame. In the viewer's mode the first frame shown of a
// single-frame JPEG file is the toolkit's whole decoding.
TEST_P(Loading, OneJpegFrameIsDecodedAlone) {
  const std::string jpeg = JpegTwoFrames();
  ASSERT_FALSE(jpeg.empty());
  std::string bytes;
  {
    std::ifstream in(jpeg, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The first fragment that starts a JPEG stream (after the offset table) is frame 0's.
  size_t at = std::string::npos;
  for (size_t i = bytes.find(std::string("\xfe\xff\x00\xe0", 4)); i != std::string::npos;
       i = bytes.find(std::string("\xfe\xff\x00\xe0", 4), i + 4))
    if (i + 10 <= bytes.size() && static_cast<unsigned char>(bytes[i + 8]) == 0xff &&
        static_cast<unsigned char>(bytes[i + 9]) == 0xd8) {
      at = i + 8;
      break;
    }
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 0;  // no start-of-image marker
  bytes[at + 1] = 0;
  const std::string broken = dir_.Write("rgb2_jpeg_frame0_broken.dcm", bytes);
  auto frameImage = [](const std::string& path, unsigned long frame) {
    DcmFileFormat* file = ibdcm::NewFileFormat();
    EXPECT_TRUE(file->loadFile(path.c_str()).good());
    OFCondition st;
    return std::unique_ptr<::DicomImage>(ibdcm::CreateImage(
        file, ibdcm::FromToolkitXfer(file->getDataset()->getOriginalXfer()),
        ibdcm::IB_CIF_TakeOverExternalDataset | ibdcm::IB_CIF_MayDetachPixelData, frame, 1, &st));
  };
  auto one = frameImage(broken, 1), intact = frameImage(jpeg, 1);
  ASSERT_TRUE(one && intact);
  ASSERT_EQ(one->getStatus(), EIS_Normal);
  ASSERT_EQ(intact->getStatus(), EIS_Normal);
  ibdcm::InterPixels a, b;
  ASSERT_TRUE(ibdcm::GetInterPixels(one.get(), a));
  ASSERT_TRUE(ibdcm::GetInterPixels(intact.get(), b));
  ASSERT_EQ(a.planes, 3);
  ASSERT_EQ(a.count, b.count);
  for (int p = 0; p < 3; ++p) {
    const auto* pa = static_cast<const unsigned char* const*>(a.data)[p];
    const auto* pb = static_cast<const unsigned char* const*>(b.data)[p];
    EXPECT_EQ(std::vector<unsigned char>(pa, pa + a.count), std::vector<unsigned char>(pb, pb + b.count)) << "plane " << p;
  }
  Reference ref(jpeg);
  for (int p = 0; p < 3; ++p) {
    const auto* pb = static_cast<const unsigned char* const*>(b.data)[p];
    EXPECT_EQ(std::vector<unsigned char>(pb, pb + b.count), ref.Plane(1, p)) << "plane " << p;
  }
  auto zero = frameImage(broken, 0);
  EXPECT_TRUE(!zero || zero->getStatus() != EIS_Normal);
  // A single-frame JPEG file in the viewer's mode: the first frame as the toolkit decodes it.
  CDICOMImage::SetNewMultiFrame(true);
  const std::string single = Sample("SC_rgb_jpeg_dcmtk.dcm");
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM(single.c_str(), true), 1) << img.GetLoadError();
  Reference whole(single);
  for (int p = 0; p < 3; ++p)
    EXPECT_EQ(OurPlane(img, 0, p, whole.planeSamples * whole.bytesPerSample, false), whole.Plane(0, p)) << "plane " << p;
}

// Images made on several threads at once (as the viewer's download workers load) hold the
// same samples as one made alone: whole images built by frames, and frame-wise images whose
// JPEG frame answers the colour-model question.
TEST_P(Loading, ImagesOnSeveralThreadsAreTheSame) {
  CDICOMImage::SetNewMultiFrame(false);
  const std::vector<std::string> files = {GreyFrames(), GreyFrames("dcmcrle"), JpegTwoFrames(),
                                          Sample("SC_rgb_rle_2frame.dcm"), Sample("SC_rgb_jpeg_dcmtk.dcm"),
                                          GreyFrames("dcmcjpeg", "+e1")};
  auto samples = [](const std::string& path, bool frameWise) {
    CDICOMImage img;
    std::vector<unsigned char> out;
    if (img.o_bLoadDICOM(path.c_str(), frameWise) != 1) return out;
    const bool grey = img.o_bIsMonochrome();
    const size_t plane = static_cast<size_t>(img.GetWidth()) * img.GetHeight() * (grey ? 2 : 1);
    for (int f = 0; f < img.o_nGetNumberOfFrame(); ++f)
      for (int p = 0; p < (grey ? 1 : 3); ++p) {
        const std::vector<unsigned char> part = OurPlane(img, f, p, plane, grey);
        out.insert(out.end(), part.begin(), part.end());
      }
    return out;
  };
  const size_t n = files.size() * 2;  // each file whole and frame-wise
  std::vector<std::vector<unsigned char>> alone;
  for (size_t k = 0; k < n; ++k) {
    ASSERT_FALSE(files[k / 2].empty()) << "a DCMTK tool failed";
    alone.push_back(samples(files[k / 2], k % 2 == 1));
    ASSERT_FALSE(alone.back().empty()) << files[k / 2];
  }
  std::vector<std::vector<std::vector<unsigned char>>> seen(4, std::vector<std::vector<unsigned char>>(n));
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < n; ++i) {
          const size_t k = (i + t) % n;
          seen[t][k] = samples(files[k / 2], k % 2 == 1);
        }
    });
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < seen.size(); ++t)
    for (size_t k = 0; k < n; ++k)
      EXPECT_EQ(seen[t][k], alone[k]) << files[k / 2] << (k % 2 ? " frame-wise" : " whole") << ", thread " << t;
}

// Making a built image (a copy holding one frame of an image of several) does not show the
// toolkit's warning that the stored and computed pixel counts differ; a file truly short of
// pixels still does, and another thread's warnings are untouched.
TEST(LoadingWarnings, BuiltImagesWarnOfNoPixelCountDifference) {
  if (!fs::exists(Sample("SC_rgb_rle_2frame.dcm"))) GTEST_SKIP() << "pydicom samples missing";
  // Whole-image loading for this test only: the process's set-up (frame-wise, as the
  // viewer's) is put back at its end.
  const kxtest::NewMultiFrameScope wholeImages(false);
  ::testing::internal::CaptureStderr();
  {
    CDICOMImage img;
    EXPECT_EQ(img.o_bLoadDICOM(Sample("SC_rgb_rle_2frame.dcm").c_str(), false), 1);
  }
  const std::string built = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(built.find("pixel count differ"), std::string::npos) << built;
  // The toolkit's own image of a frame count the pixels do not fill still warns.
  auto* file = new DcmFileFormat();
  ASSERT_TRUE(file->loadFile(Sample("SC_rgb_rle_2frame.dcm").c_str()).good());
  ASSERT_TRUE(file->getDataset()->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).good());
  file->getDataset()->putAndInsertString(DCM_NumberOfFrames, "3");
  ::testing::internal::CaptureStderr();
  {
    ::DicomImage image(file, EXS_LittleEndianExplicit, CIF_TakeOverExternalDataset, 0UL, 0UL);
  }
  const std::string toolkit = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(toolkit.find("pixel count differ"), std::string::npos) << toolkit;
}

// Whole-image grey multi-frame built frame by frame (display-LUT path): the samples, their
// type and the image's range are the toolkit's whole-element rendering for each form of
// stored value: 8 and 16 bits allocated, masked and shifted below the High Bit, signed and
// unsigned, a signed file whose values are all positive (unsigned samples), a 12-bit file
// whose values fit 8 bits (8-bit samples), values growing past frame 0's range, MONOCHROME1,
// native and RLE.
TEST_P(Loading, WholeGreyBuiltFrameByFrameIsTheToolkitsFullDecoding) {
  CDICOMImage::SetNewMultiFrame(false);
  // 357 pixels: eight at a time and the rest; an odd byte count for one 8-bit frame (padded),
  // an even one for every frame (as the toolkit counts a padding byte as a pixel).
  const int frames = 4, rows = 17, cols = 21;
  using Form = GreyStoredForm;
  const auto& forms = kGreyForms;
  for (const Form& form : forms) {
    const std::string name = std::string("grey_") + form.name;
    const std::vector<std::string> files = GreyFormFiles(form, name, frames, rows, cols);
    ASSERT_EQ(files.size(), 2u) << name;
    for (const std::string& path : files) {
      SCOPED_TRACE(path);
      CDICOMImage img;
      ASSERT_EQ(img.o_bLoadDICOM(path.c_str(), false), 1) << img.GetLoadError();
      ASSERT_FALSE(img.IsFrameWise());
      Reference ref(path);
      ASSERT_NE(ref.pixels, nullptr);
      const DiPixel* ours = img.o_pGetDicomImage()->getInterData();
      ASSERT_NE(ours, nullptr);
      EXPECT_EQ(ours->getRepresentation(), ref.pixels->getRepresentation());
      // Built from one frame's samples (the display-LUT path; an odd byte count is padded),
      // else the toolkit's image of all.
      if (GetParam()) EXPECT_LE(ours->getInputCount(), static_cast<unsigned long>(rows * cols) + 1);
      else EXPECT_EQ(ours->getInputCount(), static_cast<unsigned long>(rows * cols) * frames);
      double low = 0, high = 0, refLow = 0, refHigh = 0;
      for (int mode : {0, 1}) {
        EXPECT_EQ(img.o_pGetDicomImage()->getMinMaxValues(low, high, mode),
                  ref.image->getMinMaxValues(refLow, refHigh, mode));
        EXPECT_EQ(low, refLow) << "mode " << mode;
        EXPECT_EQ(high, refHigh) << "mode " << mode;
      }
      EXPECT_EQ(img.o_pGetDicomImage()->getFrameCount(), ref.image->getFrameCount());
      for (int f = 0; f < frames; ++f)
        ASSERT_EQ(OurPlane(img, f, 0, ref.planeSamples * ref.bytesPerSample, true), ref.Plane(f, 0)) << "frame " << f;
    }
  }
}

// A large single-frame grey image (no Number of Frames; native and RLE) on the display-LUT path
// is built straight into its samples in either loading mode, from no copy of the file's samples
// (small ones, as pydicom's, keep the toolkit's image of the file: see LoadedImagesKeepNoFileOpen);
// the samples, their type and the range are the toolkit's whole-element rendering (the old
// drawing path keeps the toolkit's image of the file).
TEST_P(Loading, SingleFrameGreyBuiltIntoItsSamplesIsTheToolkitsDecoding) {
  // Above the smallest frame built (256 KB); eight at a time and the rest; an odd byte count at
  // 8 bits.
  const int rows = 513, cols = 521;
  for (const GreyStoredForm& form : kGreyForms) {
    const std::string name = std::string("one_") + form.name;
    const std::vector<std::string> files = GreyFormFiles(form, name, 0, rows, cols);
    ASSERT_EQ(files.size(), 2u) << name;
    for (const std::string& path : files)
      for (bool viewer : {false, true}) {
        SCOPED_TRACE(path + (viewer ? " (viewer mode)" : " (whole-image mode)"));
        CDICOMImage::SetNewMultiFrame(viewer);
        CDICOMImage img;
        ASSERT_EQ(img.o_bLoadDICOM(path.c_str(), viewer), 1) << img.GetLoadError();
        Reference ref(path);
        ASSERT_NE(ref.pixels, nullptr);
        const DiPixel* ours = img.o_pGetDicomImage()->getInterData();
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(ours->getRepresentation(), ref.pixels->getRepresentation());
        // Built from no frame of samples; 8-bit samples of an odd count (a padding byte the
        // toolkit counts as a sample, here below the range of s8_positive) stay the toolkit's.
        if (GetParam() && form.allocated == 16) EXPECT_LE(ours->getInputCount(), 2u);
        else EXPECT_EQ(ours->getInputCount(), ref.pixels->getInputCount());
        double low = 0, high = 0, refLow = 0, refHigh = 0;
        for (int mode : {0, 1}) {
          EXPECT_EQ(img.o_pGetDicomImage()->getMinMaxValues(low, high, mode),
                    ref.image->getMinMaxValues(refLow, refHigh, mode));
          EXPECT_EQ(low, refLow) << "mode " << mode;
          EXPECT_EQ(high, refHigh) << "mode " << mode;
        }
        EXPECT_EQ(img.o_pGetDicomImage()->getFrameCount(), 1u);
        // Neither the file's samples nor (RLE) the encoded fragment stay in memory once built:
        // they are read again from the file when asked for.
        if (GetParam() && form.allocated == 16) {
          DcmElement* element = nullptr;
          ASSERT_TRUE(img.o_pGetDcmFileFormat()->getDataset()->findAndGetElement(DCM_PixelData, element).good());
          auto* px = static_cast<DcmPixelData*>(element);
          DcmPixelSequence* seq = nullptr;
          const E_TransferSyntax xfer = img.o_pGetDcmFileFormat()->getDataset()->getOriginalXfer();
          if (path == files[1]) {  // the RLE file
            ASSERT_TRUE(px->getEncapsulatedRepresentation(xfer, nullptr, seq).good());
            ASSERT_EQ(seq->card(), 2u);
            DcmPixelItem* fragment = nullptr;
            ASSERT_TRUE(seq->getItem(fragment, 1).good());
            EXPECT_FALSE(fragment->valueLoaded());
            EXPECT_FALSE(px->hasRepresentation(EXS_LittleEndianExplicit));
          } else {
            EXPECT_FALSE(px->valueLoaded());
          }
        }
        ASSERT_EQ(OurPlane(img, 0, 0, ref.planeSamples * ref.bytesPerSample, true), ref.Plane(0, 0));
      }
  }
}

// A large grey single frame built into its samples reads the file's own header in place (no
// copy of its attributes beside the file's): the toolkit's image answers the size, the
// interpretation, the pixel aspect and the samples' range as its image of the file does, and
// the image object reads the file's windows, their explanations and other attributes; native
// and RLE, the built image going before the file object it reads.
TEST_P(Loading, ABuiltGreyImageReadsTheFilesOwnHeader) {
  if (!GetParam()) GTEST_SKIP() << "the old drawing path keeps the toolkit's image of the file";
  const std::vector<std::string> files = GreyFormFiles(kGreyForms[0], "header", 0, 513, 521);
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-i", "(0028,1050)=40\\300\\-600", "-i",
                                  "(0028,1051)=400\\1500\\1200", "-i", "(0028,1055)=SOFT\\BONE\\LUNG", "-i",
                                  "(0028,0030)=0.5\\0.8", "-i", "(0008,1030)=Thorax", path}),
              0);
    for (bool viewer : {false, true}) {
      SCOPED_TRACE(viewer ? "viewer mode" : "whole-image mode");
      CDICOMImage::SetNewMultiFrame(viewer);
      auto img = std::make_unique<CDICOMImage>();
      ASSERT_EQ(img->o_bLoadDICOM(path.c_str(), viewer), 1) << img->GetLoadError();
      ::DicomImage* ours = img->o_pGetDicomImage();
      ASSERT_NE(ours, nullptr);
      ASSERT_LE(ours->getInterData()->getInputCount(), 2u) << "built into its samples";
      Reference ref(path);
      EXPECT_EQ(ours->getWidth(), ref.image->getWidth());
      EXPECT_EQ(ours->getHeight(), ref.image->getHeight());
      EXPECT_EQ(ours->getPhotometricInterpretation(), ref.image->getPhotometricInterpretation());
      EXPECT_DOUBLE_EQ(ours->getWidthHeightRatio(), ref.image->getWidthHeightRatio());
      double low = 0, high = 0, refLow = 0, refHigh = 0;
      EXPECT_TRUE(ours->getMinMaxValues(low, high, 0));
      EXPECT_TRUE(ref.image->getMinMaxValues(refLow, refHigh, 0));
      EXPECT_EQ(low, refLow);
      EXPECT_EQ(high, refHigh);
      const std::vector<VOIWindow>& windows = img->GetVOIWindowArray();
      ASSERT_EQ(windows.size(), 3u);
      const struct {
        double centre, width;
        const char* explanation;
      } expected[] = {{40, 400, "SOFT"}, {300, 1500, "BONE"}, {-600, 1200, "LUNG"}};
      for (size_t w = 0; w < 3; ++w) {
        EXPECT_EQ(windows[w].m_dCenter, expected[w].centre) << w;
        EXPECT_EQ(windows[w].m_dWidth, expected[w].width) << w;
        EXPECT_STREQ(windows[w].GetExplanation(), expected[w].explanation) << w;
      }
      std::string description;
      EXPECT_TRUE(img->GetValue(DCM_StudyDescription, description));
      EXPECT_EQ(description, "Thorax");
      EXPECT_EQ(img->o_dGetOriginalWindowLevel(), 40.0);
      EXPECT_EQ(img->o_dGetOriginalWindowWidth(), 400.0);
      img.reset();
    }
  }
}

// 8-bit grey of an odd sample count over every frame (3 frames of 17 x 21) carries a padding
// byte that the toolkit counts as a sample: a whole image's range takes it in as the toolkit's
// does (values all above the padding's), native and RLE.
TEST_P(Loading, WholeGreyOfAnOddByteCountKeepsTheToolkitsRange) {
  CDICOMImage::SetNewMultiFrame(false);
  const int frames = 3, rows = 17, cols = 21;
  std::string pixels;
  for (int i = 0; i < frames * rows * cols; ++i) pixels.push_back(static_cast<char>(10 + i % 90));
  dir_.Write("odd8.raw", pixels);
  dir_.Write("odd8.dump",
             "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7.2]\n(0008,0018) UI [1.2.826.0.1.3680043.9.7433.11.1]\n"
             "(0008,0060) CS [OT]\n(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0008) IS [3]\n"
             "(0028,0010) US 17\n(0028,0011) US 21\n(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n"
             "(0028,0103) US 1\n(7fe0,0010) OB =" +
                 dir_.File("odd8.raw") + "\n");
  const std::string plain = dir_.File("odd8.dcm"), rle = dir_.File("odd8_rle.dcm");
  ASSERT_EQ(kxtest::RunProgram({"dump2dcm", "+te", dir_.File("odd8.dump"), plain}), 0);
  ASSERT_EQ(kxtest::RunProgram({"dcmcrle", plain, rle}), 0);
  for (const std::string& path : {plain, rle}) {
    SCOPED_TRACE(path);
    CDICOMImage img;
    ASSERT_EQ(img.o_bLoadDICOM(path.c_str(), false), 1) << img.GetLoadError();
    Reference ref(path);
    ASSERT_NE(ref.pixels, nullptr);
    EXPECT_EQ(img.o_pGetDicomImage()->getInterData()->getRepresentation(), ref.pixels->getRepresentation());
    double low = 0, high = 0, refLow = 0, refHigh = 0;
    for (int mode : {0, 1}) {
      EXPECT_EQ(img.o_pGetDicomImage()->getMinMaxValues(low, high, mode),
                ref.image->getMinMaxValues(refLow, refHigh, mode));
      EXPECT_EQ(low, refLow) << "mode " << mode;
      EXPECT_EQ(high, refHigh) << "mode " << mode;
    }
    for (int f = 0; f < frames; ++f)
      ASSERT_EQ(OurPlane(img, f, 0, ref.planeSamples * ref.bytesPerSample, true), ref.Plane(f, 0)) << "frame " << f;
  }
}

// Loaded images hold no file open, in either mode, whatever their form (a viewer holding a
// long series would otherwise run out of file handles); a whole single-frame image keeps no
// copy of its samples in the dataset, which reads them again from the file when asked.
TEST_P(Loading, LoadedImagesKeepNoFileOpen) {
  auto openFiles = [] {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) n += entry.is_symlink() ? 1 : 0;
    return n;
  };
  const std::vector<std::string> files = {Sample("CT_small.dcm"), Sample("MR_small.dcm"), Sample("ExplVR_BigEnd.dcm"),
                                          GreyFrames(), GreyFrames("dcmcrle"), JpegTwoFrames(),
                                          Sample("SC_rgb_rle_2frame.dcm")};
  for (bool viewer : {false, true}) {
    CDICOMImage::SetNewMultiFrame(viewer);
    std::vector<std::unique_ptr<CDICOMImage>> held;
    const size_t before = openFiles();
    for (int round = 0; round < 3; ++round)
      for (const std::string& path : files) {
        ASSERT_FALSE(path.empty()) << "a DCMTK tool failed";
        auto img = std::make_unique<CDICOMImage>();
        ASSERT_EQ(img->o_bLoadDICOM(path.c_str(), viewer), 1) << path << ": " << img->GetLoadError();
        held.push_back(std::move(img));
      }
    EXPECT_EQ(openFiles(), before) << (viewer ? "viewer mode" : "whole-image mode");
  }
  CDICOMImage::SetNewMultiFrame(false);
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM(Sample("CT_small.dcm").c_str(), false), 1);
  DcmElement* px = nullptr;
  ASSERT_TRUE(img.o_pGetDcmFileFormat()->getDataset()->findAndGetElement(DCM_PixelData, px).good());
  EXPECT_FALSE(px->valueLoaded());
  Uint16* words = nullptr;
  ASSERT_TRUE(px->getUint16Array(words).good());
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(px->getLength(), 128u * 128u * 2u);
}

// RLE frames cut into several fragments (dcmcrle limiting fragments to 1 KB): every loading
// path reads each frame whole, as the toolkit's decoding of the whole element does (its frame
// access read a frame's first fragment alone and filled the rest of each segment).
TEST_P(Loading, RleFramesCutIntoFragmentsAreTheToolkitsFullDecoding) {
  const std::string plain = GreyFrames(), cut = dir_.File("grey_rle_cut.dcm");
  ASSERT_FALSE(plain.empty()) << "dump2dcm failed";
  ASSERT_EQ(kxtest::RunProgram({"dcmcrle", "+fs", "1", plain, cut}), 0);
  Reference ref(cut);
  ASSERT_NE(ref.pixels, nullptr);
  for (const bool frameWise : {true, false}) {
    SCOPED_TRACE(frameWise ? "frame-wise" : "whole image");
    CDICOMImage::SetNewMultiFrame(frameWise);
    CDICOMImage img;
    ASSERT_EQ(img.o_bLoadDICOM(cut.c_str(), frameWise), 1) << img.GetLoadError();
    ASSERT_EQ(img.IsFrameWise(), frameWise);
    ASSERT_EQ(static_cast<unsigned long>(img.o_nGetNumberOfFrame()), ref.image->getFrameCount());
    for (int f = 0; f < img.o_nGetNumberOfFrame(); ++f)
      ASSERT_EQ(OurPlane(img, f, 0, ref.planeSamples * ref.bytesPerSample, true), ref.Plane(f, 0)) << "frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(DrawingModes, Loading, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "LutPath" : "OldDrawing"; });


// The loader's datasets find their top-level attributes by a scan from the nearer end; every
// answer must be the stock search's: each element present (first, last, either side of the
// group where the scan changes ends), tags between and around them, overlay groups, and the
// extremes.
TEST(LoadingLookup, QuickSearchAnswersAsTheStockSearch) {
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(kxtest::PydicomTestFiles())) {
    if (entry.path().extension() != ".dcm") continue;
    std::unique_ptr<DcmFileFormat> file(ibdcm::NewFileFormat());
    if (file->loadFile(entry.path().c_str(), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect).bad()) continue;
    DcmDataset* ds = file->getDataset();
    ++files;
    std::vector<DcmTagKey> tags{DcmTagKey(0x0000, 0x0000), DcmTagKey(0xFFFF, 0xFFFF), DcmTagKey(0x0028, 0x0000),
                                DcmTagKey(0x0027, 0xFFFF), DCM_PixelData, DcmTagKey(0x7FE1, 0x0000)};
    for (Uint16 g = 0x6000; g <= 0x601E; g += 2) tags.push_back(DcmTagKey(g, 0x3000));
    for (unsigned long i = 0; i < ds->card(); ++i) {
      const DcmTagKey t = ds->getElement(i)->getTag();
      tags.push_back(t);
      tags.push_back(DcmTagKey(t.getGroup(), static_cast<Uint16>(t.getElement() + 1)));
      tags.push_back(DcmTagKey(t.getGroup(), static_cast<Uint16>(t.getElement() - 1)));
    }
    // In tag order, backwards and shuffled: the quick search starts from where the last one
    // stopped when that is nearer.
    std::vector<DcmTagKey> order = tags;
    order.insert(order.end(), tags.rbegin(), tags.rend());
    std::vector<DcmTagKey> shuffled = tags;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(static_cast<unsigned>(tags.size())));
    order.insert(order.end(), shuffled.begin(), shuffled.end());
    for (const DcmTagKey& tag : order) {
      DcmStack stock, quick;
      const OFCondition s = ds->DcmDataset::search(tag, stock, ESM_fromHere, OFFalse);
      const OFCondition q = ds->search(tag, quick, ESM_fromHere, OFFalse);
      ASSERT_EQ(q.good(), s.good()) << entry.path() << " " << tag.toString();
      ASSERT_EQ(quick.card(), stock.card()) << entry.path() << " " << tag.toString();
      if (q.good()) {
        EXPECT_EQ(quick.top(), stock.top()) << entry.path() << " " << tag.toString();
      }
      // Read through the toolkit's own getters too (which search as well).
      DcmElement* element = nullptr;
      EXPECT_EQ(ds->findAndGetElement(tag, element, OFFalse).good(), s.good()) << entry.path() << " " << tag.toString();
      if (s.good()) {
        EXPECT_EQ(element, stock.top()) << entry.path() << " " << tag.toString();
      }
    }
    // A copy of the file object keeps the quick dataset, and attributes inserted later are found.
    DcmFileFormat copy(*file);
    EXPECT_TRUE(copy.getDataset()->putAndInsertString(DcmTagKey(0x6000, 0x0022), "added").good());
    OFString added;
    EXPECT_TRUE(copy.getDataset()->findAndGetOFString(DcmTagKey(0x6000, 0x0022), added).good());
    EXPECT_EQ(added, "added");
    EXPECT_TRUE(copy.getDataset()->findAndDeleteElement(DcmTagKey(0x6000, 0x0022)).good());
    EXPECT_TRUE(copy.getDataset()->findAndGetOFString(DcmTagKey(0x6000, 0x0022), added).bad());
  }
  EXPECT_GT(files, 50u);
}

// Overlay groups (6000-60FF, even or odd) are found wherever they lie among the groups that
// sort after them; groups just outside the range, and an empty item, have none.
TEST(LoadingLookup, OverlayGroupsAreFoundAmongTheLastGroups) {
  struct Case {
    std::vector<Uint16> groups;
    bool overlay;
  };
  const std::vector<Case> cases = {
      {{}, false},
      {{0x0028}, false},
      {{0x0028, 0x5FFF, 0x6100, 0x7FE0}, false},
      {{0x0028, 0x6000}, true},
      {{0x6000}, true},
      {{0x0028, 0x6001, 0x7FE0, 0x7FE1, 0xFFFA}, true},
      {{0x0010, 0x60FF, 0x6100, 0x7FE0}, true},
      {{0x0008, 0x5000, 0x601E, 0x7FE0}, true},
  };
  auto element = [](Uint16 group) { return new DcmLongString(DcmTag(group, 0x1010, EVR_LO)); };
  for (const Case& c : cases) {
    std::unique_ptr<DcmDataset> ds(ibdcm::NewDataset());
    // Inserted out of order: the item sorts them.
    for (auto g = c.groups.rbegin(); g != c.groups.rend(); ++g) ASSERT_TRUE(ds->insert(element(*g)).good());
    EXPECT_EQ(ibdcm::HasOverlayGroups(ds.get()), c.overlay) << c.groups.size() << " groups";
    DcmItem plain;  // not the quick dataset: the same answer
    for (Uint16 g : c.groups) ASSERT_TRUE(plain.insert(element(g)).good());
    EXPECT_EQ(ibdcm::HasOverlayGroups(&plain), c.overlay) << c.groups.size() << " groups";
  }
  EXPECT_FALSE(ibdcm::HasOverlayGroups(nullptr));
  // A real file with many private groups: none, then one overlay attribute added.
  std::unique_ptr<DcmFileFormat> file(ibdcm::NewFileFormat());
  ASSERT_TRUE(file->loadFile((fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm").c_str()).good());
  EXPECT_FALSE(ibdcm::HasOverlayGroups(file->getDataset()));
  ASSERT_TRUE(file->getDataset()->putAndInsertUint16(DcmTagKey(0x6000, 0x0010), 128).good());
  EXPECT_TRUE(ibdcm::HasOverlayGroups(file->getDataset()));
}

// A picture drawn into a new bitmap (not cleared before the fill) holds the bytes of the same
// picture drawn into a bitmap cleared to the background first, row padding included: grey
// and colour, sizes with and without padding, a background that is not black, the square
// frame (whose margins stay background).
TEST(LoadingBitmap, NewBitmapHoldsTheBytesOfAClearedOne) {
  struct Size {
    unsigned w, h;
    bool square;
  };
  for (const char* name : {"CT_small.dcm", "SC_rgb_rle.dcm", "US1_UNCR.dcm"}) {
    if (!fs::exists(Sample(name))) continue;
    CDICOMImage img;
    ASSERT_TRUE(img.o_bLoadDICOM(Sample(name).c_str(), true)) << name;
    const unsigned frame = img.IsFrameWise() ? img.GetFirstFrameLoaded() : 0u;
    for (const Size& size : {Size{static_cast<unsigned>(img.GetWidth()), static_cast<unsigned>(img.GetHeight()), false},
                             Size{101, 77, false}, Size{77, 101, true}, Size{10, 9, false}}) {
      CGBitmap fresh, cleared;
      fresh.SetBackgroundColor(40, 90, 200);
      cleared.SetBackgroundColor(40, 90, 200);
      const unsigned side = size.square ? std::max(size.w, size.h) : size.w;
      const unsigned sideH = size.square ? side : size.h;
      ASSERT_TRUE(cleared.SetSize(static_cast<int>(side), static_cast<int>(sideH), img.o_bIsMonochrome() ? 8 : 24, false, 0, 0));
      std::memset(cleared.GetData(), 0x5A, static_cast<size_t>(cleared.GetNBytesPerLine()) * sideH);
      ASSERT_TRUE(img.CreateBitmap(fresh, size.w, size.h, frame, size.square, nullptr)) << name;
      ASSERT_TRUE(img.CreateBitmap(cleared, size.w, size.h, frame, size.square, nullptr)) << name;
      ASSERT_EQ(fresh.GetNBytesPerLine(), cleared.GetNBytesPerLine());
      const size_t bytes = static_cast<size_t>(fresh.GetNBytesPerLine()) * fresh.GetHeight();
      EXPECT_EQ(std::memcmp(fresh.GetData(), cleared.GetData(), bytes), 0)
          << name << " " << size.w << "x" << size.h << (size.square ? " square" : "");
      if (fresh.GetPadding() > 0) {
        EXPECT_EQ(fresh.GetData()[fresh.GetNBytesPerLine() - 1], fresh.GetGrayscaleBackground()) << name;
      }
    }
  }
}

// Loading again into the same object (the same file, then another one) keeps only what the
// last file holds: its VOI LUTs and source images once, and no rescale of an earlier file.
TEST(LoadingReload, KeepsOnlyTheLastFilesLutsAndRescale) {
  const bool drawing = CGLUT::IsNewDrawing();
  CGLUT::InitNewDrawing(true);
  kxtest::TempDir dir;
  const std::string voi = dir.File("voi.dcm");
  {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(Sample("MR_small.dcm").c_str()).good());
    DcmDataset* ds = file.getDataset();
    for (int i = 0; i < 2; ++i) {
      DcmItem* item = nullptr;
      ASSERT_TRUE(ds->findOrCreateSequenceItem(DCM_VOILUTSequence, item, i).good());
      const Uint16 descriptor[3] = {4, 0, 16};
      const Uint16 data[4] = {0, 1000, 3000, static_cast<Uint16>(4000 + i)};
      ASSERT_TRUE(item->putAndInsertUint16Array(DCM_LUTDescriptor, descriptor, 3).good());
      ASSERT_TRUE(item->putAndInsertUint16Array(DCM_LUTData, data, 4).good());
    }
    DcmItem* source = nullptr;
    ASSERT_TRUE(ds->findOrCreateSequenceItem(DCM_SourceImageSequence, source, 0).good());
    ASSERT_TRUE(source->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.826.0.1.3680043.9.7433.5.1").good());
    ASSERT_TRUE(file.saveFile(voi.c_str(), EXS_LittleEndianExplicit).good());
  }
  CDICOMImage img;
  for (bool frameWise : {false, true}) {
    for (int load = 0; load < 3; ++load) {
      ASSERT_TRUE(img.o_bLoadDICOM(voi.c_str(), frameWise)) << img.GetLoadError();
      ASSERT_NE(img.GetVoiLutList(), nullptr);
      EXPECT_EQ(img.GetVoiLutList()->size(), 2u) << "load " << load << (frameWise ? " frame-wise" : " whole");
      EXPECT_EQ(img.GetSizeOfSourceImageSequence(), 1u) << "load " << load;
    }
    ASSERT_TRUE(img.o_bLoadDICOM(Sample("CT_small.dcm").c_str(), frameWise));
    EXPECT_EQ(img.GetVoiLutList(), nullptr);
    EXPECT_EQ(img.GetSizeOfSourceImageSequence(), 0u);
    EXPECT_EQ(img.o_nHasRescaling(), 1);
    EXPECT_DOUBLE_EQ(img.o_dGetRescaleIntercept(), -1024.0);
    ASSERT_TRUE(img.o_bLoadDICOM(Sample("MR_small.dcm").c_str(), frameWise));
    EXPECT_EQ(img.o_nHasRescaling(), 0);
    EXPECT_DOUBLE_EQ(img.o_dGetRescaleSlope(), 1.0);
    EXPECT_DOUBLE_EQ(img.o_dGetRescaleIntercept(), 0.0);
  }
  CGLUT::InitNewDrawing(drawing);
}

}  // namespace
