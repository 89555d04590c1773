/*
 * Helpers for the clip tests: they make synthetic grey DICOM files, inspect movies with ffprobe
 * and ffmpeg, and measure how close a decoded frame is to a rendered one. Probe returns text from
 * which ProbeValue picks single entries, and DecodeBgr returns pixels in the layout that FramePsnr
 * expects for its movie argument. Loading this code also registers the image environment for the
 * test run.
 */
#include "ClipTestSupport.h"

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGDicomFrame.h>
#include <imagebank/CGLUT.h>
#include <imagebank/DicomTypes.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <testsupport/ImageEnvironment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace cliptest {

namespace {

// Registered during static initialisation, because GoogleTest needs its environments before the
// tests run. GoogleTest owns the object, so it is not deleted here.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

}  // namespace

std::string Sample(const std::string& name) { return kxtest::PydicomTestFiles() + "/" + name; }
bool HaveSamples() { return std::filesystem::exists(Sample("rtdose.dcm")); }
bool HaveFfmpeg() { return kxtest::OnPath("ffprobe") && kxtest::OnPath("ffmpeg"); }
std::string FirstPassFolder() { return std::string(KX_SOURCE_DIR) + "/clipwriter/codecconf/First"; }
std::string SecondPassFolder() { return std::string(KX_SOURCE_DIR) + "/clipwriter/codecconf/second"; }

std::string WriteGreyImage(const std::string& path, int columns, int rows, int frames, bool monochrome1,
                           double frameTimeMs, int bits, int base, int step) {
  DcmFileFormat file;
  DcmDataset* ds = file.getDataset();
  // One buffer serves all three identifiers, since putAndInsertString copies the text into the
  // dataset.
  char uid[100];
  ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
  ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
  ds->putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
  ds->putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
  ds->putAndInsertString(DCM_Modality, "OT");
  ds->putAndInsertString(DCM_InstanceNumber, "7");
  ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
  ds->putAndInsertString(DCM_PhotometricInterpretation, monochrome1 ? "MONOCHROME1" : "MONOCHROME2");
  ds->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(rows));
  ds->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(columns));
  ds->putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(bits));
  // 16-bit pixels store 12 bits with the high bit at 11, which gives the limit of 4095 used below;
  // otherwise 8 bits are stored and the limit is 255.
  ds->putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(bits == 16 ? 12 : 8));
  ds->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(bits == 16 ? 11 : 7));
  ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
  if (frames > 1) ds->putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
  // A negative time leaves the attribute out, whereas zero is written.
  if (frameTimeMs >= 0) {
    std::ostringstream t;
    // DICOM decimal strings need a point, whatever the global locale uses.
    t.imbue(std::locale::classic());
    t << frameTimeMs;
    ds->putAndInsertString(DCM_FrameTime, t.str().c_str());
  }
  const size_t count = static_cast<size_t>(columns) * rows * frames;
  const int top = bits == 16 ? 4095 : 255;
  if (bits == 16) {
    std::vector<Uint16> px(count);
    // A slanted ramp that brightens by step with each frame and is capped at top. With base 100,
    // step 10 and 64 columns, x 3, y 2 in frame 1 gives 100 + 3 + 32 + 10 = 145.
    for (int f = 0; f < frames; ++f)
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
          px[(static_cast<size_t>(f) * rows + y) * columns + x] = static_cast<Uint16>(std::min(top, base + x + y * columns / 4 + f * step));
    ds->putAndInsertUint16Array(DCM_PixelData, px.data(), static_cast<unsigned long>(count));
  } else {
    std::vector<Uint8> px(count);
    // Here a row adds 1 instead of a quarter of the width, so the same pixel gives 100 + 3 + 2 +
    // 10 = 115.
    for (int f = 0; f < frames; ++f)
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
          px[(static_cast<size_t>(f) * rows + y) * columns + x] = static_cast<Uint8>(std::min(top, base + x + y + f * step));
    ds->putAndInsertUint8Array(DCM_PixelData, px.data(), static_cast<unsigned long>(count));
  }
  EXPECT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
  return path;
}

// The -count_frames option makes ffprobe decode the stream, without which nb_read_frames has no
// value. The output is one key=value pair a line.
std::string Probe(const std::string& path) {
  std::string out;
  kxtest::RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                      "format=format_name:stream=codec_name,codec_tag_string,width,height,nb_read_frames,r_frame_rate",
                      "-of", "default=noprint_wrappers=1", path},
                     &out);
  return out;
}

// The first match anywhere in the text wins, so a key must not be the tail of an earlier one: name
// would find codec_name.
std::string ProbeValue(const std::string& probe, const std::string& key) {
  const std::string k = key + "=";
  size_t at = probe.find(k);
  if (at == std::string::npos) return "";
  at += k.size();
  // If the last line has no newline, the computed length is huge and substr stops at the end of
  // the text.
  return probe.substr(at, probe.find('\n', at) - at);
}

// Frames follow each other without padding, top line first, so frame n starts at n * width *
// height * 3. A failed ffmpeg run gives an empty vector.
std::vector<unsigned char> DecodeBgr(const std::string& path) {
  kxtest::TempDir dir("kx-clipdecode");
  const std::string raw = dir.File("frames.bgr");
  if (kxtest::RunProgram({"ffmpeg", "-v", "error", "-y", "-i", path, "-f", "rawvideo", "-pix_fmt", "bgr24", raw}) != 0)
    return {};
  const std::string bytes = kxtest::TempDir::Read(raw);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

double FramePsnr(const unsigned char* movie, const unsigned char* rendered, int width, int height, size_t lineBytes) {
  const size_t row = static_cast<size_t>(width) * 3;
  double squares = 0;
  for (int y = 0; y < height; ++y) {
    const unsigned char* m = movie + static_cast<size_t>(y) * row;
    const unsigned char* r = rendered + static_cast<size_t>(height - 1 - y) * lineBytes;
    for (size_t i = 0; i < row; ++i) squares += (m[i] - r[i]) * (m[i] - r[i]);
  }
  const double mse = squares / (static_cast<double>(row) * height);
  // Identical frames would divide by zero, so they get 99. A mean square error of 65.025 gives
  // 65025 / 65.025 = 1000, which is 30 dB.
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

std::string FileBytes(const std::string& path, size_t offset, size_t count) {
  const std::string all = kxtest::TempDir::Read(path);
  // A file that ends too early gives an empty string, not a shortened one.
  return all.size() >= offset + count ? all.substr(offset, count) : std::string();
}

// Keeps the first frame in the build tree for viewing by eye. The result of ffmpeg is ignored, so
// a missing picture does not fail a test.
void KeepFramePng(const std::string& movie, const std::string& name) {
  const std::string folder = std::string(KX_BINARY_DIR) + "/test-output";
  std::filesystem::create_directories(folder);
  kxtest::RunProgram({"ffmpeg", "-v", "error", "-y", "-i", movie, "-frames:v", "1", folder + "/" + name + ".png"});
}

}  // namespace cliptest
