// The multi-frame encoder: frame rates from the frame time, uncompressed movies equal to
// our rendered frames byte for byte, Xvid in two passes over a frame range, DivX in
// three passes with the code bytes rewritten (both decoded by ffmpeg and compared with the
// rendered frames), and its refusals.
#include <clipwriter/VARNGestionMpeg.h>
#include <corekit/CVARNJournal.h>
#include <imagebank/CDICOMImage.h>
#include <testsupport/Diagnostics.h>
#include <testsupport/TempDir.h>

#include "ClipTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespaceVARNGestionMpeg::CSourceHandler;
using namespaceVARNGestionMpeg::VARNGestionMpeg;

namespace {

// The smallest PSNR of a decoded frame against its rendered frame, for the smooth test
// frames compressed to a tenth (Xvid) and an eighth (DivX) of their bits: they decode at
// about 48 dB; a frame out of order stays below 20 dB.
constexpr double kXvidMinimumDb = 40, kDivxMinimumDb = 40;

std::unique_ptr<CDICOMImage> Load(const std::string& path) {
  auto image = std::make_unique<CDICOMImage>();
  EXPECT_EQ(image->o_bLoadDICOM(path.c_str(), true), 1) << path << ": " << image->GetLoadError();
  return image;
}

// The decoded frames of a compressed movie against our rendered frames first, first + 1,
// ...: each at least minimumDb, and closer to its own frame than to the next (frames differ
// by a step of grey, so a frame out of order shows).
void ExpectFramesClose(const std::string& movie, CDICOMImage* image, int width, int height, int first, int count,
                       double minimumDb) {
  const std::vector<unsigned char> decoded = cliptest::DecodeBgr(movie);
  const size_t frameBytes = static_cast<size_t>(width) * height * 3;
  ASSERT_EQ(decoded.size(), frameBytes * count) << movie;
  CSourceHandler source;
  ASSERT_TRUE(source.o_bSetSourceInfo(E_FORMAT_DICOM, image));
  const size_t line = static_cast<size_t>(width) * 3;  // widths here are multiples of 4
  std::vector<std::vector<unsigned char>> rendered;
  for (int f = 0; f < first + count + 1 && f < image->o_nGetNumberOfFrame(); ++f) {
    const unsigned char* r = source.o_pucRenderFrame(f);
    ASSERT_NE(r, nullptr);
    rendered.emplace_back(r, r + frameBytes);
  }
  for (int k = 0; k < count; ++k) {
    const unsigned char* frame = decoded.data() + static_cast<size_t>(k) * frameBytes;
    const double own = cliptest::FramePsnr(frame, rendered[first + k].data(), width, height, line);
    EXPECT_GE(own, minimumDb) << movie << " frame " << first + k;
    const int other = first + k + 1 < static_cast<int>(rendered.size()) ? first + k + 1 : first + k - 1;
    EXPECT_GT(own, cliptest::FramePsnr(frame, rendered[other].data(), width, height, line) + 3.0)
        << movie << " frame " << first + k << " looks like frame " << other;
  }
}

class Encoder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cliptest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
  }
  kxtest::TempDir dir_{"kx-encoder"};
};

TEST_F(Encoder, FrameRateFromTheFrameTime) {
  struct Case {
    int frames;
    double frameTime;
    int rate;
  };
  // No frame time, or 0, falls back to 12 frames per second; one frame keeps the
  // encoder's 15.
  for (const Case& c : {Case{4, 100.0, 10}, Case{4, 33.3, 30}, Case{4, 0.0, 12}, Case{4, -1, 12}, Case{4, 5000.0, 1},
                        Case{1, 100.0, 15}}) {
    auto image = Load(cliptest::WriteGreyImage(dir_.File("rate.dcm"), 16, 16, c.frames, false, c.frameTime));
    VARNGestionMpeg encoder;
    ASSERT_TRUE(encoder.o_bSetSource(E_FORMAT_DICOM, image.get())) << encoder.o_strGetLastErrorMessage();
    EXPECT_EQ(encoder.o_iGetFrameRate(), c.rate) << c.frameTime;
  }
}

TEST_F(Encoder, UncompressedMovieHoldsOurRenderedFramesByteForByte) {
  struct Case {
    std::string file;
    int width, height, frames, repeat;
    const char* rate;
  };
  std::vector<Case> cases = {
      {cliptest::WriteGreyImage(dir_.File("cine.dcm"), 62, 50, 5, false, 200.0), 64, 52, 5, 1, "5/1"},
      {cliptest::WriteGreyImage(dir_.File("three.dcm"), 20, 16, 3, false, 0.0), 20, 16, 3, 2, "12/1"},
  };
  if (cliptest::HaveSamples()) cases.push_back({cliptest::Sample("SC_rgb_rle_2frame.dcm"), 100, 100, 2, 2, "12/1"});
  for (const Case& c : cases) {
    auto image = Load(c.file);
    VARNGestionMpeg encoder;
    int calls = 0;
    encoder.o_SetProgressCallback([](void* n) { ++*static_cast<int*>(n); }, &calls);
    ASSERT_TRUE(encoder.o_bSetSource(E_FORMAT_DICOM, image.get()));
    const std::string output = dir_.File("plain.avi");
    ASSERT_TRUE(encoder.o_bEncodeAndSaveAviFileNonCompress(output.c_str())) << encoder.o_strGetLastErrorMessage();
    EXPECT_EQ(calls, c.frames * c.repeat);
    EXPECT_EQ(encoder.o_iGetEncodingProcessPercentNew(), 100);
    const std::string probe = cliptest::Probe(output);
    EXPECT_EQ(cliptest::ProbeValue(probe, "codec_name"), "rawvideo") << probe;
    EXPECT_EQ(cliptest::ProbeValue(probe, "width"), std::to_string(c.width));
    EXPECT_EQ(cliptest::ProbeValue(probe, "height"), std::to_string(c.height));
    EXPECT_EQ(cliptest::ProbeValue(probe, "nb_read_frames"), std::to_string(c.frames * c.repeat));
    EXPECT_EQ(cliptest::ProbeValue(probe, "r_frame_rate"), c.rate);
    EXPECT_EQ(cliptest::FileBytes(output, 112, 4), "DIB ");
    const std::vector<unsigned char> decoded = cliptest::DecodeBgr(output);
    const size_t row = static_cast<size_t>(c.width) * 3, frameBytes = row * c.height;
    ASSERT_EQ(decoded.size(), frameBytes * c.frames * c.repeat) << c.file;
    CSourceHandler source;
    ASSERT_TRUE(source.o_bSetSourceInfo(E_FORMAT_DICOM, image.get()));
    for (int f = 0; f < c.frames; ++f) {
      const unsigned char* rendered = source.o_pucRenderFrame(f);
      ASSERT_NE(rendered, nullptr);
      for (int k = 0; k < c.repeat; ++k) {
        const unsigned char* movie = decoded.data() + (static_cast<size_t>(f) * c.repeat + k) * frameBytes;
        for (int y = 0; y < c.height; ++y)  // the movie's top row is the picture's last
          ASSERT_EQ(0, std::memcmp(movie + y * row, rendered + (c.height - 1 - y) * row, row)) << c.file << " " << f << " " << y;
      }
    }
  }
}

TEST_F(Encoder, XvidInTwoPassesOverARange) {
  auto image = Load(cliptest::WriteGreyImage(dir_.File("cine.dcm"), 64, 48, 6, false, 100.0, 16, 0, 500));
  VARNGestionMpeg encoder;
  ASSERT_TRUE(encoder.o_bSetSource(E_FORMAT_DICOM, image.get()));
  const std::string output = dir_.File("xvid.avi");
  {
    kxtest::DiagnosticCapture captured;
    EXPECT_FALSE(encoder.o_bEncodeAndSaveAviFileXvidCompress2Passes(output.c_str(), cliptest::FirstPassFolder().c_str(),
                                                                    cliptest::SecondPassFolder().c_str(), 10, 2, 2));
    EXPECT_EQ(encoder.o_strGetLastErrorMessage(),
              "les arguments FirstFrame(2) LastFrame(2) sont invalides. Le nombre de frame total est de (6)");
    EXPECT_NE(captured.Text().find("ZMPEG 0: control validite arguments firstFrame et LastFrame"), std::string::npos);
  }
  kxtest::DiagnosticCapture captured;
  ASSERT_TRUE(encoder.o_bEncodeAndSaveAviFileXvidCompress2Passes(output.c_str(), cliptest::FirstPassFolder().c_str(),
                                                                 cliptest::SecondPassFolder().c_str(), 10, 1, 4))
      << encoder.o_strGetLastErrorMessage();
  for (const char* line : {"ZMPEG 1: recuperation repertoire temporaire de windows", "ZMPEG 8.2: m_pAviGen->init()",
                           "ZMPEG 15: recuperation taille fichier mpeg4 "})
    EXPECT_NE(captured.Text().find(line), std::string::npos) << line;
  // 64 x 48 x 6 frames x 16 bits = 294 kilobits; a tenth of them.
  EXPECT_EQ(encoder.o_strGetNbKoInitial(), "nbre octets initial     :36");
  EXPECT_EQ(encoder.o_strGetNbKoSouhaites(), "nbre octets souhaites   :3");
  EXPECT_EQ(encoder.o_strGetNbKoResu().rfind("taille Resu xvid        :", 0), 0u);
  EXPECT_EQ(encoder.o_iGetEncodingProcessPercentNew(), 100);
  const std::string probe = cliptest::Probe(output);
  EXPECT_EQ(cliptest::ProbeValue(probe, "codec_tag_string"), "XVID") << probe;
  EXPECT_EQ(cliptest::ProbeValue(probe, "nb_read_frames"), "4") << probe;
  EXPECT_EQ(cliptest::ProbeValue(probe, "r_frame_rate"), "10/1") << probe;
  ExpectFramesClose(output, image.get(), 64, 48, 1, 4, kXvidMinimumDb);
  cliptest::KeepFramePng(output, "Encoder_xvid_cine");
}

TEST_F(Encoder, DivxInThreePassesEndsWithXvidCodes) {
  auto image = Load(cliptest::WriteGreyImage(dir_.File("cine.dcm"), 48, 48, 5, false, 50.0, 16, 0, 600));
  VARNGestionMpeg encoder;
  VARN_Utils::CVARNJournal journal((dir_.Path() + "/movie-").c_str(), 1, false);
  encoder.o_AttachJournalDebug(&journal);
  ASSERT_TRUE(encoder.o_bSetSource(E_FORMAT_DICOM, image.get()));
  const std::string output = dir_.File("divx.avi");
  ASSERT_TRUE(encoder.o_bEncodeAndSaveAviFileDivx3Passes(output.c_str(), 8)) << encoder.o_strGetLastErrorMessage();
  encoder.o_DetachJournalDebug();
  std::string logged;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
    if (entry.path().filename().string().rfind("movie-", 0) == 0) logged += kxtest::TempDir::Read(entry.path().string());
  for (const char* line : {"Set Source", "Debut compression Divx 3 passes", "ZMPEG 12: changement fourcc"})
    EXPECT_NE(logged.find(line), std::string::npos) << line;
  EXPECT_EQ(cliptest::FileBytes(output, 112, 4), "xvid");
  EXPECT_EQ(cliptest::FileBytes(output, 188, 4), "XVID");
  EXPECT_EQ(encoder.o_iGetEncodingProcessPercentNew(), 100);
  EXPECT_EQ(encoder.o_strGetNbKoResu().rfind("taille Resu divx        :", 0), 0u);
  const std::string probe = cliptest::Probe(output);
  EXPECT_EQ(cliptest::ProbeValue(probe, "codec_name"), "mpeg4") << probe;
  EXPECT_EQ(cliptest::ProbeValue(probe, "nb_read_frames"), "5") << probe;
  EXPECT_EQ(cliptest::ProbeValue(probe, "r_frame_rate"), "20/1") << probe;
  ExpectFramesClose(output, image.get(), 48, 48, 0, 5, kDivxMinimumDb);
}

TEST_F(Encoder, Refusals) {
  auto image = Load(cliptest::WriteGreyImage(dir_.File("cine.dcm"), 16, 16, 4, false, 100.0));
  CDICOMImage empty;
  VARNGestionMpeg encoder;
  // Only the DICOM format is a source.
  EXPECT_FALSE(encoder.o_bSetSource(E_FORMAT_JPEG, image.get()));
  EXPECT_EQ(encoder.o_strGetLastErrorMessage(), "erreur o_bSetSource");
  EXPECT_FALSE(encoder.o_bSetSource(E_FORMAT_DICOM, &empty));
  // Without a valid source nothing is written.
  VARNGestionMpeg fresh;
  EXPECT_FALSE(fresh.o_bEncodeAndSaveAviFileNonCompress(dir_.File("none.avi").c_str()));
  EXPECT_EQ(fresh.o_strGetLastErrorMessage(), "erreur o_bEncodeAndSaveAviFile");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("none.avi")));
  EXPECT_FALSE(fresh.o_bEncodeAndSaveAviFileDivx3Passes(dir_.File("none.avi").c_str(), 4));
  EXPECT_EQ(fresh.o_strGetLastErrorMessage(), "erreur SetEncodingProperties first passe");
  // A compression factor below 1 would divide by zero.
  ASSERT_TRUE(encoder.o_bSetSource(E_FORMAT_DICOM, image.get()));
  EXPECT_FALSE(encoder.o_bEncodeAndSaveAviFileXvidCompress2Passes(dir_.File("zero.avi").c_str(),
                                                                  cliptest::FirstPassFolder().c_str(),
                                                                  cliptest::SecondPassFolder().c_str(), 0, -1, -1));
  EXPECT_EQ(encoder.o_strGetLastErrorMessage(), "erreur SetEncodingProperties first passe");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("zero.avi")));
  // A full disk under the uncompressed movie: refused, and the partial movie goes.
  const std::string full = dir_.File("full.avi");
  ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
  EXPECT_FALSE(encoder.o_bEncodeAndSaveAviFileNonCompress(full.c_str()));
  EXPECT_EQ(encoder.o_strGetLastErrorMessage(), "erreur o_bEncodeAndSaveAviFile");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(full)));
}

}  // namespace
