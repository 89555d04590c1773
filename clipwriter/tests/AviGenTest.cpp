// The AVI writer: frame formats, names, the compressor state and its replaced fields, the
// DivX command line, and files opened, written and refused.
#include <clipwriter/AviGen.h>
#include <clipwriter/CodecConfig.h>
#include <testsupport/TempDir.h>

#include "ClipTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Width and height are both rounded up to a multiple of 4, and the image size follows from the
// rounded values. For 3 x 5 at 24 bits that is 4 x 8, with 4 * 3 = 12 bytes a line and 96 bytes in
// all.
TEST(AviGen, FrameFormats) {
  struct Case {
    int w, h, bits;
    LONG ew, eh;
    DWORD size, colours;
  };
  for (const Case& c : {Case{510, 300, 24, 512, 300, 512 * 3 * 300, 0}, Case{100, 100, 8, 100, 100, 100 * 100, 256},
                        Case{3, 5, 24, 4, 8, 12 * 8, 0}, Case{7, 2, 32, 8, 4, 8 * 4 * 4, 0}}) {
    AviGen gen;
    ASSERT_TRUE(gen.SetFrameFormat(c.w, c.h, c.bits));
    const BITMAPINFOHEADER* h = gen.GetBitmapHeader();
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biWidth, c.ew);
    EXPECT_EQ(h->biHeight, c.eh);
    EXPECT_EQ(h->biPlanes, 1);
    EXPECT_EQ(h->biBitCount, c.bits);
    EXPECT_EQ(h->biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(h->biSizeImage, c.size);
    EXPECT_EQ(h->biClrUsed, c.colours);
    EXPECT_EQ(h->biClrImportant, c.colours);
    // The format is the 40-byte header plus four bytes for each colour: 1064 bytes at 8 bits a
    // pixel, and 40 for the depths without a table.
    EXPECT_EQ(gen.GetFormatSize(), 40 + 4 * c.colours);
    if (c.colours) {
      // The colour table starts directly behind the header. It must be a plain grey ramp, so that
      // an 8-bit pixel value is shown as its own brightness.
      const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(h + 1);
      for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(table[i].rgbRed, i);
        EXPECT_EQ(table[i].rgbGreen, i);
        EXPECT_EQ(table[i].rgbBlue, i);
        EXPECT_EQ(table[i].rgbReserved, 0);
      }
    }
  }
  AviGen gen;
  // Empty and negative sizes are refused, and so is a frame whose byte count does not fit the
  // 32-bit biSizeImage. A refused format leaves no header behind.
  EXPECT_FALSE(gen.SetFrameFormat(0, 10, 24));
  EXPECT_FALSE(gen.SetFrameFormat(10, -4, 24));
  EXPECT_FALSE(gen.SetFrameFormat(65535, 65535, 24));  // 12 GB a frame
  EXPECT_EQ(gen.GetBitmapHeader(), nullptr);
}

TEST(AviGen, InitialValuesNamesAndStatistics) {
  AviGen gen;
  EXPECT_EQ(gen.GetFileName(), "none.avi");
  EXPECT_EQ(gen.GetRate(), 30);
  EXPECT_EQ(gen.GetBitrate(), 1000);
  EXPECT_EQ(gen.GetCompressor(), AviGen::E_COMP_NONE);
  EXPECT_EQ(gen.GetCompressOptions().fccType, streamtypeVIDEO);
  EXPECT_EQ(gen.GetCompressOptions().fccHandler, mmioFOURCC('D', 'I', 'B', ' '));
  EXPECT_EQ(gen.GetCompressOptions().dwFlags, AVICOMPRESSF_VALID);
  // The extension is added unless the name already contains avi in lower case, wherever it stands.
  // That is why navigate is kept while clip.AVI gets a second ending.
  for (const auto& [given, kept] : {std::pair{"movie", "movie.avi"}, std::pair{"movie.avi", "movie.avi"},
                                    std::pair{"navigate", "navigate"}, std::pair{"clip.AVI", "clip.AVI.avi"}}) {
    gen.SetFileName(given);
    EXPECT_EQ(gen.GetFileName(), kept);
  }
  EXPECT_FALSE(gen.SetStatFile("x"));  // no state loaded
  ASSERT_TRUE(gen.LoadCodecConfig(cliptest::FirstPassFolder().c_str()));
  EXPECT_EQ(gen.GetState().size(), CodecConfig::kBufferSize);
  // The name field starts at byte 12 of the state and has room for 259 characters and a closing
  // zero. The refused longer name must leave the earlier one in place, as the comparison after it
  // checks.
  EXPECT_TRUE(gen.SetStatFile(std::string(259, 's').c_str()));
  EXPECT_FALSE(gen.SetStatFile(std::string(260, 's').c_str()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(gen.GetState().data() + 12)), std::string(259, 's'));
  EXPECT_TRUE(gen.SetStatFile("C:\\work\\stats.pass"));
  EXPECT_STREQ(reinterpret_cast<const char*>(gen.GetState().data() + 12), "C:\\work\\stats.pass");
  // The new name has 18 characters, so index 20 lies behind its end, where the 259-character name
  // had left an s. A zero there proves that the rest of the field was cleared.
  EXPECT_EQ(gen.GetState()[12 + 20], 0);  // zero-padded
  gen.SetBitrate(2345);
  EXPECT_EQ(CodecConfig::ReadInt(gen.GetState().data(), 4), 2345);
  // A copy has its own state.
  AviGen copy(gen);
  // Changed only after the copy was made, so a shared state would show up as 1 in the copy.
  gen.SetBitrate(1);
  EXPECT_EQ(CodecConfig::ReadInt(copy.GetState().data(), 4), 2345);
  EXPECT_FALSE(gen.LoadCodecConfig("/no/such/folder"));
  EXPECT_STREQ(gen.GetLastErrorMessage(), "Codec config file not found: /no/such/folder\\codecConf.txt");
}

// The rate is given in thousands, so 250 becomes 250000. The last argument chooses between -bvn1
// for the first pass and -bvnn for a later one.
TEST(AviGen, DivxCommandLine) {
  AviGen gen;
  gen.SetDivxCommandLine("C:\\tmp\\work", 250, true);
  const std::string first(gen.GetState().begin(), gen.GetState().end());
  EXPECT_EQ(first, "-bvn1 250000 -vbv 27336400,100663296,75497472 -sc 0 -key 10 -dir C:\\tmp\\work -w -b 0 -nf");
  gen.SetDivxCommandLine("/w", 3, false);
  const std::string later(gen.GetState().begin(), gen.GetState().end());
  EXPECT_EQ(later, "-bvnn 3000 -vbv 27336400,100663296,75497472 -sc 0 -key 10 -dir /w -w -b 0 -nf");
  EXPECT_EQ(gen.GetState().size(), later.size());  // no terminating zero
}

// The buffer takes the rounded image size, so SetFrameFormat must have succeeded first. Values
// climb by 7 and wrap at 256, for example 40 * 7 = 280 gives 24, and the shade makes successive
// frames differ.
std::vector<unsigned char> Frame(const AviGen& gen, int shade) {
  std::vector<unsigned char> px(gen.GetImageSize());
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>((i * 7 + shade) & 0xFF);
  return px;
}

TEST(AviGen, WritesXvidMoviesThatPlayersRead) {
  if (!cliptest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
  kxtest::TempDir dir("kx-writer");
  AviGen gen;
  ASSERT_TRUE(gen.LoadCodecConfig(cliptest::FirstPassFolder().c_str()));
  ASSERT_TRUE(gen.SetStatFile(dir.File("stats.pass").c_str()));
  gen.SetBitrate(500);
  gen.SetRate(9);
  // Deliberately not multiples of 4: the probe below must report 32 x 24.
  ASSERT_TRUE(gen.SetFrameFormat(30, 22, 24));
  gen.SetCompressor(AviGen::E_COMP_XVID);
  // Given without an extension; the movie is looked for as one.avi further down.
  gen.SetFileName(dir.File("one").c_str());
  ASSERT_EQ(gen.Open(), 0) << gen.GetLastErrorMessage();
  EXPECT_STREQ(gen.GetLastErrorMessage(), "Ok");
  EXPECT_TRUE(gen.GetState().empty());  // the compressor keeps its own copy
  for (int i = 0; i < 5; ++i) ASSERT_EQ(gen.AddFrame(Frame(gen, i * 30).data()), AVIERR_OK) << gen.GetLastErrorMessage();
  EXPECT_EQ(gen.GetFrameCount(), 5);
  ASSERT_TRUE(gen.Close());
  const std::string probe = cliptest::Probe(dir.File("one.avi"));
  EXPECT_EQ(cliptest::ProbeValue(probe, "codec_name"), "mpeg4") << probe;
  EXPECT_EQ(cliptest::ProbeValue(probe, "codec_tag_string"), "XVID") << probe;
  EXPECT_EQ(cliptest::ProbeValue(probe, "width"), "32");
  EXPECT_EQ(cliptest::ProbeValue(probe, "height"), "24");
  EXPECT_EQ(cliptest::ProbeValue(probe, "nb_read_frames"), "5");
  EXPECT_EQ(cliptest::ProbeValue(probe, "r_frame_rate"), "9/1");
  // The stream's handler code. In the AVI layout the RIFF header takes 12 bytes, the header list
  // 12, the main header 64, the stream list 12 and the chunk header 8; the stream type then fills
  // 108 to 111, and the handler follows at 112.
  EXPECT_EQ(cliptest::FileBytes(dir.File("one.avi"), 112, 4), "xvid");
  // The statistics file is what a second pass depends on, so it has to exist with content once the
  // movie is closed.
  EXPECT_FALSE(kxtest::TempDir::Read(dir.File("stats.pass")).empty());
}

TEST(AviGen, RefusalsGiveClearTextsAndDiscardRemovesThePartialFile) {
  kxtest::TempDir dir("kx-writer");
  struct Case {
    const char* name;
    int compressor;
    const char* file;
    HRESULT result;
    const char* text;
  };
  // An ordinary file stands where the third case needs a folder, so opening a path below it must
  // fail.
  const std::string notAFolder = dir.Write("plain.txt", "x");
  // A null text marks cases whose message is checked separately in the loop. The name avid.mov
  // contains avi, so no extension is added and the unregistered .mov ending reaches the open call.
  const std::vector<Case> cases = {
      {"unknown compressor", 7, "unknown.avi", AVIERR_NOCOMPRESSOR,
       "AVI Compressed Stream creation failed. A suitable compressor cannot be found."},
      {"not an avi name", 1, "avid.mov", REGDB_E_CLASSNOTREG, nullptr},
      {"folder is a file", 1, "plain.txt/x.avi", AVIERR_FILEOPEN, nullptr},
      {"no such folder", 1, "none/x.avi", AVIERR_FILEOPEN, nullptr},
  };
  for (const Case& c : cases) {
    AviGen gen;
    ASSERT_TRUE(gen.SetFrameFormat(16, 16, 24));
    gen.SetCompressor(c.compressor);
    gen.SetFileName(dir.File(c.file).c_str());
    EXPECT_EQ(gen.Open(), c.result) << c.name;
    if (c.text) {
      EXPECT_STREQ(gen.GetLastErrorMessage(), c.text) << c.name;
    }
    if (c.result == REGDB_E_CLASSNOTREG) {
      EXPECT_EQ(std::string(gen.GetLastErrorMessage()),
                "AVI Engine failed to initialize. Check filename " + dir.File(c.file) +
                    ".According to the registry, the type of file specified in AVIFileOpen does not have a handler to "
                    "process it");
    }
    if (c.result == AVIERR_FILEOPEN) {
      EXPECT_NE(std::string(gen.GetLastErrorMessage()).find("A disk error occurred while opening the file."),
                std::string::npos);
    }
    // Discard must also be callable after a failed Open, and no file may remain under the
    // requested name.
    gen.Discard();
    EXPECT_FALSE(std::filesystem::exists(dir.File(c.file))) << c.name;
  }
  // The full disk: every frame is refused with the system's reason, and the writer's
  // file goes with Discard.
  const std::string full = dir.File("full.avi");
  // On Linux /dev/full can be opened, but every write to it reports a full disk. Open therefore
  // succeeds and the failure first appears with a frame.
  ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
  AviGen gen;
  ASSERT_TRUE(gen.SetFrameFormat(16, 16, 24));
  gen.SetFileName(full.c_str());
  ASSERT_EQ(gen.Open(), 0);
  EXPECT_EQ(gen.AddFrame(Frame(gen, 0).data()), AVIERR_FILEWRITE);
  EXPECT_NE(std::string(gen.GetLastErrorMessage()).find("AVI frame writing failed."), std::string::npos);
  // A text longer than the fixed prefix shows that the system's reason was appended.
  EXPECT_GT(std::strlen(gen.GetLastErrorMessage()), std::strlen("AVI frame writing failed. "));
  EXPECT_FALSE(gen.Close());
  gen.Discard();
  // The link itself is tested, because exists would follow it to the device, which is still there.
  EXPECT_FALSE(std::filesystem::is_symlink(full));
}

}  // namespace
