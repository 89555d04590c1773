// Movie export of collected images and frame rendering, on pydicom's real files and on
// small images written with the toolkit: what is accepted, what the movie holds
// (ffprobe, every frame decoded by ffmpeg), the numbered failures and what they leave.
#include <clipwriter/VARNGestionMpegGlobal.h>
#include <corekit/CFileOperation.h>
#include <imagebank/CDICOMImage.h>
#include <testsupport/Diagnostics.h>
#include <testsupport/TempDir.h>

#include "ClipTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespaceVARNGestionMpeg::TAG_DATAS_AFFICHAGE;
using namespaceVARNGestionMpeg::VARNGestionMpegGlobal;

namespace {

// The load is checked with EXPECT, since ASSERT cannot be used in a function that returns a value.
// After a failed load the caller still receives a non-null image, and the test goes on with it and
// is reported as failed. The caller owns the image.
std::unique_ptr<CDICOMImage> Load(const std::string& path) {
  auto image = std::make_unique<CDICOMImage>();
  EXPECT_EQ(image->o_bLoadDICOM(path.c_str(), true), 1) << path << ": " << image->GetLoadError();
  return image;
}

// Width comes before centre; both are plain ints, so swapped arguments would compile unnoticed.
TAG_DATAS_AFFICHAGE Settings(int width, int centre, int inversion = 0) {
  TAG_DATAS_AFFICHAGE s;
  s.iWindowWidth = width;
  s.iWindowCenter = centre;
  s.iInversion = inversion;
  return s;
}

// The folder text already ends with a separator, so a name can be appended to it directly.
std::string TempFolder() {
  VARN_Utils::CFileOperation files;
  CString temp;
  EXPECT_TRUE(files.GetWindowDirectoryTemp(temp));
  return temp.GetString();
}

// Progress callback that counts its calls. The context must point to an int that outlives the
// export, because the pointer is cast back without a check.
void Count(void* context) { ++*static_cast<int*>(context); }

// googletest builds a new fixture object for each test, so dir_ is a new folder each time and
// names such as cine.dcm can recur between tests.
class MovieExport : public ::testing::Test {
 protected:
  // GTEST_SKIP in SetUp also keeps the test body from running, so the bodies rely on both the
  // samples and ffmpeg being there.
  void SetUp() override {
    if (!cliptest::HaveSamples()) GTEST_SKIP() << "pydicom samples missing";
    if (!cliptest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
  }
  // Returns the export's own answer without asserting on it, because the failure tests need the
  // false result and then read the error number from the same movie object.
  bool Export(VARNGestionMpegGlobal& movie, const std::string& output, int fps = 10) {
    return movie.o_CompressInXvid(output.c_str(), fps, 3000, cliptest::FirstPassFolder().c_str(),
                                  cliptest::SecondPassFolder().c_str());
  }
  kxtest::TempDir dir_{"kx-export"};
};

TEST_F(MovieExport, RealMultiFrameFileExportsEveryFrame) {
  // Width and height are texts because they are compared with what ffprobe prints; the
  // decoded-size check turns them into numbers with stoi.
  struct Case {
    const char* file;
    // Both ends of the range are included: 3 to 5 gives 3 frames. The pair -1, -1 takes the whole
    // image, here 2 or 8 frames.
    int first, last, frames;
    const char* width;
    const char* height;
  };
  // The colour loop among pydicom's samples, and a grey cine loop of 62 x 50 pixels
  // written with the toolkit (sizes rounded up to multiples of 4).
  const std::string cinePath = cliptest::WriteGreyImage(dir_.File("cine.dcm"), 62, 50, 8, false, 100.0);
  // Both cine cases write cine.avi, so the third also shows that an export replaces an existing
  // movie. The picture kept after the loop therefore comes from the 3 to 5 range.
  for (const Case& c : {Case{"SC_rgb_rle_2frame.dcm", -1, -1, 2, "100", "100"}, Case{"cine", -1, -1, 8, "64", "52"},
                        Case{"cine", 3, 5, 3, "64", "52"}}) {
    auto image = Load(std::string(c.file) == "cine" ? cinePath : cliptest::Sample(c.file));
    VARNGestionMpegGlobal movie;
    int calls = 0;
    // The callback is set before the export, and calls is declared inside the loop so that each
    // case counts from 0.
    movie.o_SetProgressCallback(Count, &calls);
    ASSERT_TRUE(movie.o_AddVARNImage(image.get(), Settings(256, 128), c.first, c.last)) << movie.o_GetLastError();
    const std::string output = dir_.File(std::string(c.file) + ".avi");
    ASSERT_TRUE(Export(movie, output, 8)) << c.file << ": " << movie.o_GetLastErrorInt() << " " << movie.o_GetLastError();
    // The export runs two passes over the frames and the counter adds up both: 8 cine frames give
    // 16, the range of 3 gives 6. The progress callback runs equally often.
    EXPECT_EQ(movie.o_GetNbFramesAjoutees(), 2 * c.frames);
    EXPECT_EQ(calls, 2 * c.frames);
    const std::string probe = cliptest::Probe(output);
    EXPECT_EQ(cliptest::ProbeValue(probe, "format_name"), "avi") << probe;
    EXPECT_EQ(cliptest::ProbeValue(probe, "codec_name"), "mpeg4") << probe;
    EXPECT_EQ(cliptest::ProbeValue(probe, "codec_tag_string"), "XVID") << probe;
    EXPECT_EQ(cliptest::ProbeValue(probe, "width"), c.width) << probe;
    EXPECT_EQ(cliptest::ProbeValue(probe, "height"), c.height) << probe;
    EXPECT_EQ(cliptest::ProbeValue(probe, "nb_read_frames"), std::to_string(c.frames)) << probe;
    EXPECT_EQ(cliptest::ProbeValue(probe, "r_frame_rate"), "8/1") << probe;
    const std::vector<unsigned char> decoded = cliptest::DecodeBgr(output);
    // Three bytes per pixel at the padded size: 64 x 52 x 3 x 3 frames = 29952 bytes for the range
    // case. A frame that failed to decode would make the total too small.
    EXPECT_EQ(decoded.size(), static_cast<size_t>(std::stoi(c.width) * std::stoi(c.height) * 3 * c.frames)) << c.file;
  }
  cliptest::KeepFramePng(dir_.File("SC_rgb_rle_2frame.dcm.avi"), "MovieExport_SC_rgb_rle_2frame");
  cliptest::KeepFramePng(dir_.File("cine.avi"), "MovieExport_grey_cine");
}

TEST_F(MovieExport, SeriesOfSingleFrameFilesInOrderWithTheirOwnSettings) {
  // The same MR slice stored five ways, each shown through another window.
  const char* files[] = {"MR_small.dcm", "MR_small_RLE.dcm", "MR_small_implicit.dcm", "MR_small_bigendian.dcm",
                         "MR_small_expb.dcm"};
  // The movie is given bare pointers, so this vector keeps the images alive until the exports are
  // done. When it grows, only the unique_ptrs move; the images stay at their addresses.
  std::vector<std::unique_ptr<CDICOMImage>> images;
  VARNGestionMpegGlobal movie;
  int i = 0;
  for (const char* f : files) {
    images.push_back(Load(cliptest::Sample(f)));
    // Each step widens the window by 5000 and raises the centre by 100: the first image gets 200 /
    // 600, the fifth 20200 / 1000.
    ASSERT_TRUE(movie.o_AddVARNImage(images.back().get(), Settings(200 + 5000 * i, 600 + 100 * i), -1, -1))
        << f << ": " << movie.o_GetLastError();
    ++i;
  }
  const std::string output = dir_.File("series.avi");
  ASSERT_TRUE(Export(movie, output, 5)) << movie.o_GetLastErrorInt() << " " << movie.o_GetLastError();
  EXPECT_EQ(movie.o_GetNbFramesAjoutees(), 10);
  const std::string probe = cliptest::Probe(output);
  EXPECT_EQ(cliptest::ProbeValue(probe, "width"), "64");
  EXPECT_EQ(cliptest::ProbeValue(probe, "height"), "64");
  EXPECT_EQ(cliptest::ProbeValue(probe, "nb_read_frames"), "5");
  EXPECT_EQ(cliptest::ProbeValue(probe, "r_frame_rate"), "5/1");
  // Wider windows make a flatter picture: the frames differ in the order added.
  const std::vector<unsigned char> decoded = cliptest::DecodeBgr(output);
  // Must be an ASSERT: spread indexes the buffer without a bounds check, and frame 4 ends exactly
  // at byte 61440.
  ASSERT_EQ(decoded.size(), size_t{64 * 64 * 3 * 5});
  // Difference between the brightest and darkest byte of one frame, over its three channels
  // together. Frame n starts at n x 12288, so frame 4 starts at byte 49152.
  auto spread = [&](int frame) {
    int lo = 255, hi = 0;
    for (size_t p = 0; p < 64 * 64 * 3; ++p) {
      lo = std::min<int>(lo, decoded[frame * 64 * 64 * 3 + p]);
      hi = std::max<int>(hi, decoded[frame * 64 * 64 * 3 + p]);
    }
    return hi - lo;
  };
  // Frame 0 must be the one shown through the narrow window. If the settings were shared the
  // spreads would be about equal, and if the order were reversed the comparison would fail; the
  // margin of 40 keeps small coding differences from deciding it.
  EXPECT_GT(spread(0), spread(4) + 40);
  cliptest::KeepFramePng(output, "MovieExport_MR_series");

  // One single-frame image gives a one-frame movie.
  VARNGestionMpegGlobal one;
  ASSERT_TRUE(one.o_AddVARNImage(images.front().get(), Settings(800, 600), -1, -1));
  ASSERT_TRUE(Export(one, dir_.File("one.avi"))) << one.o_GetLastError();
  EXPECT_EQ(one.o_GetNbFramesAjoutees(), 2);
  EXPECT_EQ(cliptest::ProbeValue(cliptest::Probe(dir_.File("one.avi")), "nb_read_frames"), "1");
}

TEST_F(MovieExport, OddSizesArePaddedToMultiplesOfFour) {
  // Sizes come from the images: 3 x 3 and 61 x 47 pictures become 4 x 4 and 64 x 48 frames.
  struct Case {
    // An owning string, because the paths are temporaries built in the case list and a bare
    // pointer would dangle once the list is set up.
    std::string file;
    const char* width;
    const char* height;
  };
  for (const Case& c : {Case{cliptest::Sample("SC_rgb_small_odd.dcm"), "4", "4"},
                        Case{cliptest::WriteGreyImage(dir_.File("odd.dcm"), 61, 47, 1), "64", "48"}}) {
    auto image = Load(c.file);
    VARNGestionMpegGlobal movie;
    ASSERT_TRUE(movie.o_AddVARNImage(image.get(), Settings(4096, 2048), -1, -1));
    const std::string output = dir_.File("odd.avi");
    ASSERT_TRUE(Export(movie, output)) << movie.o_GetLastErrorInt() << " " << movie.o_GetLastError();
    const std::string probe = cliptest::Probe(output);
    EXPECT_EQ(cliptest::ProbeValue(probe, "width"), c.width) << probe;
    EXPECT_EQ(cliptest::ProbeValue(probe, "height"), c.height) << probe;
    EXPECT_EQ(cliptest::ProbeValue(probe, "nb_read_frames"), "1") << probe;
  }
}

TEST_F(MovieExport, AddingRefusals) {
  auto cine = Load(cliptest::WriteGreyImage(dir_.File("cine.dcm"), 64, 48, 6, false, 40.0));
  auto mr = Load(cliptest::Sample("MR_small.dcm"));
  auto ct = Load(cliptest::Sample("CT_small.dcm"));
  CDICOMImage empty;
  // What is expected after one add: its answer, then the error number and text held by the movie.
  // A null text leaves the text unchecked.
  struct Step {
    CDICOMImage* image;
    bool ok;
    int number;
    const char* text;
  };
  {
    VARNGestionMpegGlobal movie;
    // Created before the first add, since the refusal message looked for below is printed during
    // that call.
    kxtest::DiagnosticCapture captured;
    // The order matters, as the steps share one movie. A successful add does not clear the last
    // error, so 101 survives the first accepted image and 104 the second. That first accepted
    // image sets the size: the CT slice is refused against it, and another MR slice still fits.
    for (const Step& s : {Step{nullptr, false, 100, "pCVARNImage NULL"}, Step{&empty, false, 101, "pDicomImage NULL"},
                          Step{mr.get(), true, 101, "pDicomImage NULL"},
                          Step{ct.get(), false, 104,
                               "les images de la selection n'ont pas la m\xea" "me taille, refaire une selection"},
                          Step{mr.get(), true, 104, nullptr}}) {
      EXPECT_EQ(movie.o_AddVARNImage(s.image, Settings(100, 50), -1, -1), s.ok);
      EXPECT_EQ(movie.o_GetLastErrorInt(), s.number);
      if (s.text) {
        EXPECT_STREQ(movie.o_GetLastError(), s.text);
      }
    }
    EXPECT_NE(captured.Text().find("ZMPEG4 ERROR :pCVARNImage NULL"), std::string::npos);
  }
  {
    // Nothing may follow a multi-frame image; the image added stays and exports alone.
    VARNGestionMpegGlobal movie;
    ASSERT_TRUE(movie.o_AddVARNImage(cine.get(), Settings(256, 128), 0, 1));
    EXPECT_FALSE(movie.o_AddVARNImage(cine.get(), Settings(256, 128), -1, -1));
    EXPECT_EQ(movie.o_GetLastErrorInt(), 102);
    EXPECT_STREQ(movie.o_GetLastError(),
                 "impossibilite d'ajouter d'autres images lorsque l'on a deja ajoute une image multiframe");
    ASSERT_TRUE(Export(movie, dir_.File("kept.avi")));
    // Frames 0 and 1 in two passes make 4; any frame taken from the refused add would raise the
    // count.
    EXPECT_EQ(movie.o_GetNbFramesAjoutees(), 4);
  }
}

TEST_F(MovieExport, ExportFailuresAreNumberedAndLeaveNoPartialMovie) {
  auto cine = Load(cliptest::WriteGreyImage(dir_.File("cine.dcm"), 64, 48, 6, false, 40.0));
  auto mr = Load(cliptest::Sample("MR_small.dcm"));
  {
    // An output that cannot be opened for writing: 201 before any work folder is made.
    VARNGestionMpegGlobal movie;
    // The process id keeps test runs going on side by side from sharing the folder name, which
    // would upset the check that the folder does not exist.
    const std::string sub = "kx-export-201-" + std::to_string(getpid());
    movie.o_SetSubDirectory(sub.c_str());
    ASSERT_TRUE(movie.o_AddVARNImage(mr.get(), Settings(800, 600), -1, -1));
    // A folder already bearing the output's name cannot be opened as a file for writing, even by
    // the administrator.
    std::filesystem::create_directories(dir_.File("taken.avi"));
    EXPECT_FALSE(Export(movie, dir_.File("taken.avi")));
    EXPECT_EQ(movie.o_GetLastErrorInt(), 201);
    EXPECT_EQ(std::string(movie.o_GetLastError()),
              "le fichier " + dir_.File("taken.avi") +
                  " n'est pas disponible en ecriture, essayer avec un autre nom de fichier");
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + sub));
  }
  {
    // A frame range beyond the image: frame rendering's own number.
    VARNGestionMpegGlobal movie;
    // The image has frames 0 to 5. Adding accepts the range 4 to 6 unchecked; only the export
    // fails, at index 6.
    ASSERT_TRUE(movie.o_AddVARNImage(cine.get(), Settings(256, 128), 4, 6));
    EXPECT_FALSE(Export(movie, dir_.File("range.avi")));
    EXPECT_EQ(movie.o_GetLastErrorInt(), 404);
    EXPECT_STREQ(movie.o_GetLastError(),
                 "le numero de la frame souhaite est superieur ou egal au nombre de frames total");
  }
  struct Case {
    const char* name;
    std::string output;
    int number;
    const char* contains;
  };
  const std::string full = dir_.File("full.avi");
  // /dev/full opens normally but refuses every write for lack of space, so the export gets past
  // opening and fails while writing.
  ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
  dir_.Write("plain.txt", "x");
  std::vector<Case> cases = {
      {"full disk", full, 206, "AVI frame writing failed."},
      {"folder that is a file", dir_.File("plain.txt/movie.avi"), 205, "A disk error occurred while opening the file."},
      {"missing folder", dir_.File("absent/movie.avi"), 205, "AVI Engine failed to initialize."},
  };
  // Permission bits do not stop the administrator, so under that user the export would succeed and
  // the case would fail.
  if (geteuid() != 0) {
    // A folder its user may not write into (the administrator writes anywhere).
    std::filesystem::create_directories(dir_.File("locked"));
    // Mode 0555 takes away writing but keeps search permission, so the check after the export can
    // still look inside the folder.
    chmod(dir_.File("locked").c_str(), 0555);
    cases.push_back({"unwritable folder", dir_.File("locked/movie.avi"), 205, "A disk error occurred while opening the file."});
  }
  for (const Case& c : cases) {
    VARNGestionMpegGlobal movie;
    ASSERT_TRUE(movie.o_AddVARNImage(cine.get(), Settings(256, 128), -1, -1));
    EXPECT_FALSE(Export(movie, c.output)) << c.name;
    EXPECT_EQ(movie.o_GetLastErrorInt(), c.number) << c.name << ": " << movie.o_GetLastError();
    EXPECT_NE(std::string(movie.o_GetLastError()).find(c.contains), std::string::npos) << movie.o_GetLastError();
    // symlink_status looks at the link itself. A plain exists would follow the full-disk link to
    // /dev/full, which is there in any case, and could not tell whether the link had been removed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(c.output))) << c.name;
  }
  {
    // Series: a pass-two frame failure carries number 214 and its fixed text.
    VARNGestionMpegGlobal movie;
    ASSERT_TRUE(movie.o_AddVARNImage(mr.get(), Settings(800, 600), -1, -1));
    const std::string again = dir_.File("full2.avi");
    // A new link is needed because the failed export above is expected to have removed full.avi.
    ASSERT_EQ(symlink("/dev/full", again.c_str()), 0);
    EXPECT_FALSE(Export(movie, again));
    // The same full device gives 206 for the multi-frame image but 214 for a single-frame one. The
    // 315 inside the text is part of the fixed wording and is not the error number.
    EXPECT_EQ(movie.o_GetLastErrorInt(), 214);
    EXPECT_STREQ(movie.o_GetLastError(), "Contactez VARN : Erreur numero 315");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(again)));
  }
}

TEST_F(MovieExport, CopiesHaveTheirOwnCodecPasses) {
  auto mr = Load(cliptest::Sample("MR_small.dcm"));
  VARNGestionMpegGlobal movie;
  ASSERT_TRUE(movie.o_AddVARNImage(mr.get(), Settings(800, 600), -1, -1));
  // Copied after the add and before any export: the copy can export without an add of its own, and
  // its frame count stays 0 while the original runs.
  VARNGestionMpegGlobal copy(movie);
  ASSERT_TRUE(Export(movie, dir_.File("a.avi")));
  EXPECT_EQ(movie.o_GetNbFramesAjoutees(), 2);
  EXPECT_EQ(copy.o_GetNbFramesAjoutees(), 0);
  ASSERT_TRUE(Export(copy, dir_.File("b.avi")));
  VARNGestionMpegGlobal assigned;
  // Assigned after the copy's export, so the finished count of 2 is carried over and the source
  // keeps its own.
  assigned = copy;
  EXPECT_EQ(assigned.o_GetNbFramesAjoutees(), 2);
  EXPECT_EQ(copy.o_GetNbFramesAjoutees(), 2);
}

}  // namespace
