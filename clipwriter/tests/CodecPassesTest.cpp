// The codec passes: the work folder, the order of the steps, frames counted over both
// passes, and the failures each step reports.
#include <clipwriter/VARNGestionMpegManual.h>
#include <corekit/CFileOperation.h>
#include <corekit/CGuid.h>
#include <testsupport/Diagnostics.h>
#include <testsupport/TempDir.h>
#include <win32/files.h>

#include "ClipTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespaceVARNGestionMpeg::VARNGestionMpegManual;

namespace {

std::string TempFolder() {
  VARN_Utils::CFileOperation files;
  CString temp;
  EXPECT_TRUE(files.GetWindowDirectoryTemp(temp));
  return temp.GetString();
}

std::string UniqueName() {
  std::string guid;
  VARN_Utils::CGuid g;
  EXPECT_TRUE(g.GetGuid(guid));
  return "kx-passes-" + guid.substr(0, 8);
}

std::vector<unsigned char> Picture(int w, int h, int shade) {
  const int stride = ((w + 3) & ~3) * 3;
  std::vector<unsigned char> px(static_cast<size_t>(stride) * ((h + 3) & ~3));
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>((i / 3 + shade) & 0xFF);
  return px;
}

// The file-system path of a system path (either separator).
std::string Posix(const std::string& path) {
  std::string posix;
  EXPECT_TRUE(KxToPosixPath(path.c_str(), posix));
  return posix;
}

void Count(void* context) { ++*static_cast<int*>(context); }

TEST(CodecPasses, TwoPassesWriteTheMovieAndCountEveryFrame) {
  if (!cliptest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
  kxtest::TempDir dir("kx-passes");
  VARNGestionMpegManual passes;
  int calls = 0;
  passes.o_SetProgressCallback(Count, &calls);
  const long fps = 6;
  const int w = 40, h = 30, bitrate = 400, frames = 7;
  ASSERT_TRUE(passes.o_InitCodecFirstPasse(fps, w, h, cliptest::FirstPassFolder().c_str(), bitrate))
      << passes.o_GetLastError();
  const std::string work = passes.o_GetWorkFolder();
  // With no sub-folder the work folder is the temporary folder followed by a GUID.
  const std::string temp = TempFolder();
  ASSERT_EQ(work.substr(0, temp.size()), temp);
  EXPECT_EQ(work.size(), temp.size() + 36);
  EXPECT_TRUE(std::filesystem::is_directory(work));
  for (int i = 0; i < frames; ++i) ASSERT_TRUE(passes.o_AddFrame(Picture(w, h, i * 20).data())) << passes.o_GetLastError();
  ASSERT_TRUE(passes.o_NotifieFinPasse()) << passes.o_GetLastError();
  EXPECT_TRUE(std::filesystem::exists(work + "/stats.pass"));
  EXPECT_TRUE(std::filesystem::exists(work + "/resu.avi"));
  const std::string output = dir.File("movie.avi");
  ASSERT_TRUE(passes.o_InitCodecSecondPasse(fps, w, h, cliptest::SecondPassFolder().c_str(), bitrate, output.c_str()))
      << passes.o_GetLastError();
  for (int i = 0; i < frames; ++i) ASSERT_TRUE(passes.o_AddFrame(Picture(w, h, i * 20).data()));
  ASSERT_TRUE(passes.o_NotifieFinPasse());
  EXPECT_EQ(passes.o_GetNbFramesAjoutees(), 2 * frames);
  EXPECT_EQ(calls, 2 * frames);
  const std::string probe = cliptest::Probe(output);
  EXPECT_EQ(cliptest::ProbeValue(probe, "codec_tag_string"), "XVID") << probe;
  EXPECT_EQ(cliptest::ProbeValue(probe, "width"), "40");
  EXPECT_EQ(cliptest::ProbeValue(probe, "height"), "32");
  EXPECT_EQ(cliptest::ProbeValue(probe, "nb_read_frames"), "7");
  EXPECT_EQ(cliptest::ProbeValue(probe, "r_frame_rate"), "6/1");
  // Every decoded frame is the picture given (bottom row first, its height rounded up to a
  // multiple of 4 as the movie's), within the codec's loss.
  const int movieHeight = (h + 3) & ~3;
  const std::vector<unsigned char> decoded = cliptest::DecodeBgr(output);
  const size_t frameBytes = static_cast<size_t>(w) * movieHeight * 3;
  ASSERT_EQ(decoded.size(), frameBytes * frames);
  for (int i = 0; i < frames; ++i) {
    const double psnr = cliptest::FramePsnr(decoded.data() + i * frameBytes, Picture(w, h, i * 20).data(), w,
                                            movieHeight, static_cast<size_t>(((w + 3) & ~3) * 3));
    EXPECT_GE(psnr, 38.0) << "frame " << i;  // about 46 dB at this bit rate
  }
  passes.o_cleanTemporayDirectory();
  EXPECT_FALSE(std::filesystem::exists(work));
}

TEST(CodecPasses, StepsRefusedInTheWrongOrderOrWithoutTheirFiles) {
  kxtest::TempDir dir("kx-passes");
  const long fps = 5;
  const int w = 16, h = 16, bitrate = 100;
  {
    // A missing configuration folder fails before any work folder is made.
    VARNGestionMpegManual passes;
    const std::string sub = UniqueName();
    passes.o_SetSubDirectory(sub.c_str());
    kxtest::DiagnosticCapture captured;
    EXPECT_FALSE(passes.o_InitCodecFirstPasse(fps, w, h, dir.File("nothing").c_str(), bitrate));
    EXPECT_STREQ(passes.o_GetLastError(), "le repertoire de configuration Xvid pour la premi\xe8re passe n'existe pas");
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + sub));
    EXPECT_NE(captured.Text().find("ZMPEG 0: Test existence r\xe9pertoires de configuration du codec"), std::string::npos);
    EXPECT_NE(captured.Text().find("ZMPEG4 ERROR :le repertoire de configuration Xvid"), std::string::npos);
  }
  {
    // A work sub-folder goes between the temporary folder and the GUID.
    VARNGestionMpegManual passes;
    const std::string sub = UniqueName();
    passes.o_SetSubDirectory(sub.c_str());
    ASSERT_TRUE(passes.o_InitCodecFirstPasse(fps, w, h, cliptest::FirstPassFolder().c_str(), bitrate));
    EXPECT_EQ(passes.o_GetWorkFolder().substr(0, TempFolder().size() + sub.size() + 1), TempFolder() + sub + "\\");
    // The second pass may not start while the first is open.
    EXPECT_FALSE(passes.o_InitCodecSecondPasse(fps, w, h, cliptest::SecondPassFolder().c_str(), bitrate,
                                               dir.File("x.avi").c_str()));
    EXPECT_STREQ(passes.o_GetLastError(), "m_pAviGen devrait etre NULL au debut de l initialisation");
    ASSERT_TRUE(passes.o_AddFrame(Picture(w, h, 0).data()));
    ASSERT_TRUE(passes.o_NotifieFinPasse());
    EXPECT_FALSE(passes.o_AddFrame(Picture(w, h, 0).data()));
    EXPECT_STREQ(passes.o_GetLastError(), "m_pAviGen NULL");
    EXPECT_FALSE(passes.o_NotifieFinPasse());
    EXPECT_STREQ(passes.o_GetLastError(), "m_pAviGen NULL");
    // Second pass: its folder must exist, then the statistics of the first pass.
    EXPECT_FALSE(passes.o_InitCodecSecondPasse(fps, w, h, dir.File("nothing").c_str(), bitrate, dir.File("x.avi").c_str()));
    EXPECT_STREQ(passes.o_GetLastError(), "le repertoire de configuration Xvid pour la seconde passe n existe pas");
    passes.o_AbandonPasse();
    ASSERT_TRUE(std::filesystem::remove(Posix(passes.o_GetWorkFolder() + "\\stats.pass")));
    EXPECT_FALSE(passes.o_InitCodecSecondPasse(fps, w, h, cliptest::SecondPassFolder().c_str(), bitrate,
                                               dir.File("x.avi").c_str()));
    EXPECT_STREQ(passes.o_GetLastError(), "le fichier resultat de la premiere passe n existe pas");
    passes.o_AbandonPasse();
    passes.o_cleanTemporayDirectory();
    std::filesystem::remove_all(TempFolder() + sub);
  }
  {
    // A configuration the compressor cannot use fails at the opening of the movie.
    kxtest::TempDir conf("kx-passes");
    std::filesystem::copy(cliptest::FirstPassFolder(), conf.File("bad"));
    std::string text = kxtest::TempDir::Read(conf.File("bad/codecConf.txt"));
    text.replace(0, text.find('\r'), "mode 9");
    conf.Write("bad/codecConf.txt", text);
    VARNGestionMpegManual passes;
    EXPECT_FALSE(passes.o_InitCodecFirstPasse(fps, w, h, conf.File("bad").c_str(), bitrate));
    EXPECT_STREQ(passes.o_GetLastError(), "AVI Compressed Stream creation failed.");
    EXPECT_FALSE(passes.o_AddFrame(Picture(w, h, 0).data()));
    EXPECT_STREQ(passes.o_GetLastError(), "Le codec n'a pas \xe9t\xe9 initialis\xe9 correctement");
    const std::string work = passes.o_GetWorkFolder();
    passes.o_AbandonPasse();
    EXPECT_FALSE(std::filesystem::exists(Posix(work + "\\resu.avi")));
    EXPECT_TRUE(std::filesystem::exists(Posix(work)));
    passes.o_cleanTemporayDirectory();
  }
}

}  // namespace
