// The print cell adapter: pixels and bit depths of the cell file, the first frame only,
// refusals, and no file at all when the write fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <dcmwriter/DS_DicomObjectSerializer.h>
#include <filmprint/IAdapterDcmFileForPrinter.h>
#include <tagmodel/DE_Object.h>
#include <testsupport/Process.h>

namespace fs = std::filesystem;

namespace {

// Gives each test its own empty folder, removed afterwards, so a test can list the folder to find
// out exactly what the adapter left behind.
class Adapter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running in parallel apart. Clearing the folder first
    // removes what an interrupted run with the same id may have left.
    dir_ = fs::temp_directory_path() / ("filmprint_adapter_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    samples_ = kxtest::PydicomTestFiles();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A 12-bit grey ramp written as an image box file: a small fixture of known depth.
  std::string TwelveBitImage() {
    const unsigned short width = 64, height = 16;
    std::vector<uint16_t> pixels(width * height);
    // Spreads the 1024 pixels over the whole 12-bit range: pixel 0 is 0, pixel 512 is 2049 and
    // pixel 1023 is 4095.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>((i * 4095) / (pixels.size() - 1));
    DE_ImagePixel pixel;
    pixel.SetSamplePerPixel(1);
    pixel.SetPhotometricInterpretation(DE_MONOCHROME2);
    pixel.SetRows(height);
    pixel.SetColumns(width);
    pixel.SetBitsAllocated(16);
    pixel.SetBitsStored(12);
    pixel.SetHighBit(11);
    pixel.SetPixelRepresentation(0);
    // The length is in bytes, hence two for each 16-bit pixel.
    pixel.SetPixelData(pixels.data(), static_cast<int>(pixels.size() * 2));
    DE_ImageBoxPixelPresentation object;
    object.setPixelModule(pixel);
    const fs::path out = dir_ / "ramp12.dcm";
    std::unique_ptr<DS_DicomObjectSerializer> writer(DS_DicomObjectSerializerFactory::create("Image"));
    // A fatal ASSERT can't be used in a function that returns a value, so a failed write is
    // recorded and the path is still returned.
    EXPECT_EQ(writer->write(out.c_str(), "", &object, 0, 0), 0);
    return out.string();
  }

  fs::path dir_;
  std::string samples_;
};

// What a test compares from a cell file. The representation starts at 9, which is not a valid
// value, so a missing attribute can't pass for the expected 0.
struct CellFacts {
  Uint16 rows = 0, columns = 0, allocated = 0, stored = 0, high = 0, representation = 9, samples = 0;
  OFString photometric, magnification, polarity, size;
  Uint16 position = 0;
  std::string pixels;
};

CellFacts Read(const fs::path& file) {
  CellFacts f;
  DcmFileFormat cell;
  EXPECT_TRUE(cell.loadFile(file.c_str()).good()) << file;
  DcmDataset& ds = *cell.getDataset();
  // The results of these lookups are not checked: an absent attribute leaves the field at its
  // default, and the caller's comparison then fails.
  ds.findAndGetUint16(DCM_Rows, f.rows);
  ds.findAndGetUint16(DCM_Columns, f.columns);
  ds.findAndGetUint16(DCM_BitsAllocated, f.allocated);
  ds.findAndGetUint16(DCM_BitsStored, f.stored);
  ds.findAndGetUint16(DCM_HighBit, f.high);
  ds.findAndGetUint16(DCM_PixelRepresentation, f.representation);
  ds.findAndGetUint16(DCM_SamplesPerPixel, f.samples);
  ds.findAndGetUint16(DCM_ImageBoxPosition, f.position);
  ds.findAndGetOFString(DCM_PhotometricInterpretation, f.photometric);
  ds.findAndGetOFString(DCM_MagnificationType, f.magnification);
  ds.findAndGetOFString(DCM_Polarity, f.polarity);
  ds.findAndGetOFString(DCM_RequestedImageSize, f.size);
  DcmElement* px = nullptr;
  if (ds.findAndGetElement(DCM_PixelData, px).good()) {
    Uint8* bytes = nullptr;
    px->getUint8Array(bytes);
    // 16-bit pixels are fetched as words, so they come in the machine's byte order and can be
    // compared byte for byte with DCMTK's rendered output. The length is in bytes in both
    // branches.
    if (px->getVR() == EVR_OW) {
      Uint16* words = nullptr;
      px->getUint16Array(words);
      f.pixels.assign(reinterpret_cast<const char*>(words), px->getLength());
    } else {
      f.pixels.assign(reinterpret_cast<const char*>(bytes), px->getLength());
    }
  }
  return f;
}

}  // namespace

// Adapts each input, then renders the same input directly with DCMTK and expects the cell to hold
// identical pixels, with header values that follow from the rendered depth.
TEST_F(Adapter, CellHoldsTheRenderedPixelsAtTheImageDepth) {
  struct Case {
    std::string input;
    int expectedDepth;  // 0: whatever DCMTK reports
  } cases[] = {{TwelveBitImage(), 12},
               {(fs::path(samples_) / "CT_small.dcm").string(), 0},
               {(fs::path(samples_) / "MR_small.dcm").string(), 0},
               {(fs::path(samples_) / "image_dfl.dcm").string(), 8}};
  DPt::CDefaultAdapterDcmFile adapter;
  int n = 0;
  for (const Case& c : cases) {
    const fs::path out = dir_ / ("cell" + std::to_string(n++) + ".dcm");
    ASSERT_TRUE(adapter.AdaptForPrinter(c.input.c_str(), out.c_str(), nullptr)) << c.input;
    DicomImage image(c.input.c_str(), 0, 0, 0);
    ASSERT_EQ(image.getStatus(), EIS_Normal);
    // Caps the expectation at 16 bits, so an image reporting a depth of 32 is expected as a 16-bit
    // cell.
    const int depth = std::min(image.getDepth(), 16);
    if (c.expectedDepth) {
      EXPECT_EQ(depth, c.expectedDepth) << c.input;
    }
    const CellFacts f = Read(out);
    EXPECT_EQ(f.columns, image.getWidth());
    EXPECT_EQ(f.rows, image.getHeight());
    // Depth 12 means 16 bits allocated, 12 stored and high bit 11; depth 8 means 8, 8 and 7.
    EXPECT_EQ(f.allocated, depth > 8 ? 16 : 8) << c.input;
    EXPECT_EQ(f.stored, depth);
    EXPECT_EQ(f.high, depth - 1);
    EXPECT_EQ(f.representation, 0);
    EXPECT_EQ(f.samples, 1);
    EXPECT_EQ(f.photometric, "MONOCHROME2");
    EXPECT_EQ(f.position, 1);
    EXPECT_EQ(f.polarity, "NORMAL");
    EXPECT_EQ(f.magnification, "CUBIC");
    EXPECT_EQ(f.size, "10");
    const size_t bytes = static_cast<size_t>(image.getWidth()) * image.getHeight() * (depth > 8 ? 2 : 1);
    // The element may be longer than the image, because DICOM pads an odd number of bytes to an
    // even length. Only the first bytes are compared for that reason.
    ASSERT_GE(f.pixels.size(), bytes);
    const void* rendered = image.getOutputData(depth, 0);
    ASSERT_NE(rendered, nullptr);
    EXPECT_EQ(f.pixels.substr(0, bytes), std::string(static_cast<const char*>(rendered), bytes)) << c.input;
  }
}

TEST_F(Adapter, OnlyTheFirstFrameOfADeepMultiFrameImage) {
  // 15 frames of 32-bit dose values: one frame, rendered at 16 bits.
  const fs::path input = fs::path(samples_) / "rtdose.dcm";
  DicomImage image(input.c_str(), 0, 0, 0);
  ASSERT_EQ(image.getStatus(), EIS_Normal);
  // Without several frames in the input, the size check below would prove nothing.
  ASSERT_GT(image.getFrameCount(), 1u);
  const fs::path out = dir_ / "dose.dcm";
  DPt::CDefaultAdapterDcmFile adapter;
  ASSERT_TRUE(adapter.AdaptForPrinter(image, out.c_str(), nullptr));
  const CellFacts f = Read(out);
  EXPECT_EQ(f.allocated, 16);
  EXPECT_LE(f.stored, 16);
  // An exact match is possible here since two bytes per pixel need no padding. A cell holding all
  // the frames would be larger by the frame count.
  EXPECT_EQ(f.pixels.size(), static_cast<size_t>(image.getWidth()) * image.getHeight() * 2);
  // Renders frame 0 at the depth the cell declares, so both sides are scaled to the same range.
  const void* first = image.getOutputData(f.stored, 0);
  EXPECT_EQ(f.pixels, std::string(static_cast<const char*>(first), f.pixels.size()));
}

// Covers bad input first, then good input with a destination that can't be written, and finally
// lists the folder to show that no partial or temporary file remains.
TEST_F(Adapter, RefusalsWriteNothing) {
  DPt::CDefaultAdapterDcmFile adapter;
  const fs::path notDicom = dir_ / "text.dcm";
  { std::FILE* f = std::fopen(notDicom.c_str(), "w"); std::fputs("hello", f); std::fclose(f); }
  const fs::path out = dir_ / "out.dcm";
  EXPECT_FALSE(adapter.AdaptForPrinter((dir_ / "missing.dcm").c_str(), out.c_str(), nullptr));
  EXPECT_FALSE(adapter.AdaptForPrinter(notDicom.c_str(), out.c_str(), nullptr));
  EXPECT_FALSE(adapter.AdaptForPrinter(static_cast<const char*>(nullptr), out.c_str(), nullptr));
  // One check serves the three refusals above, as they share the same output path.
  EXPECT_FALSE(fs::exists(out));
  // A write that fails is reported and leaves no file behind.
  const fs::path ct = fs::path(samples_) / "CT_small.dcm";
  const fs::path unwritable = dir_ / "no" / "such" / "folder" / "cell.dcm";
  EXPECT_FALSE(adapter.AdaptForPrinter(ct.c_str(), unwritable.c_str(), nullptr));
  // A directory already holds the target name, so the file can't be put there even though the
  // parent folder is writable.
  fs::create_directories(dir_ / "target.dcm");
  EXPECT_FALSE(adapter.AdaptForPrinter(ct.c_str(), (dir_ / "target.dcm").c_str(), nullptr));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before comparing. The two
  // expected are the directory made above and the text input.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"target.dcm", "text.dcm"}));
}

TEST_F(Adapter, FileFormGoesThroughTheImageFormOfADerivedAdapter) {
  // Overriding one overload hides the other in the derived class; the using declaration keeps the
  // path form callable.
  struct Counting : DPt::CDefaultAdapterDcmFile {
    int calls = 0;
    using DPt::CDefaultAdapterDcmFile::AdaptForPrinter;
    bool AdaptForPrinter(DicomImage& image, const char* path, FWK::GObject* context) override {
      ++calls;
      return DPt::CDefaultAdapterDcmFile::AdaptForPrinter(image, path, context);
    }
  } adapter;
  const fs::path out = dir_ / "mr.dcm";
  EXPECT_TRUE(adapter.AdaptForPrinter((fs::path(samples_) / "MR_small.dcm").c_str(), out.c_str(), nullptr));
  // One call shows that the path form opens the image and hands it to the virtual image form, so
  // an override of that form also takes effect for files.
  EXPECT_EQ(adapter.calls, 1);
}
