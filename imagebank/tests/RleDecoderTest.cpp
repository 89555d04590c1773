// Our RLE frame decoder against the toolkit's, on frames written here (well-formed and damaged
// ones) through the same frame access of the same dataset.
#include "DicomRle.h"

#include <testsupport/CtSeries.h>
#include <testsupport/ImageEnvironment.h>
#include <testsupport/Process.h>
#include <testsupport/RleFrames.h>
#include <testsupport/TempDir.h>

#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

kxtest::RleImage Image(uint16_t rows, uint16_t columns, uint16_t samples, uint16_t bits, uint16_t planar,
                       std::vector<Bytes> fragments) {
  kxtest::RleImage image;
  image.rows = rows;
  image.columns = columns;
  image.samples = samples;
  image.bitsAllocated = bits;
  image.planar = planar;
  image.photometric = samples == 3 ? "RGB" : "MONOCHROME2";
  image.fragments = std::move(fragments);
  return image;
}

std::string Hex(const Bytes& b) {
  std::string s;
  char t[4];
  for (uint8_t v : b) {
    std::snprintf(t, sizeof t, "%02x ", v);
    s += t;
  }
  return s;
}

// How a decoding compares with the toolkit's.
enum class Expect {
  Same,          // both decode, to the same samples, colour model and next fragment
  BothRefuse,    // neither decodes
  OursRefuses,   // the toolkit decodes (cutting a run, or decoding header bytes); ours refuses
  OutsideData,   // the toolkit would read outside the fragment (never asked here); ours refuses
};

struct Case {
  const char* name;
  kxtest::RleImage image;
  Expect expect;
  const char* ourError = "";  // the reason ours gives when it refuses
};

// A frame with a 64-byte header of the given words, followed by `tail`.
Bytes Header(std::vector<uint32_t> words, Bytes tail) {
  Bytes out(64, 0);
  for (size_t i = 0; i < words.size(); ++i)
    for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<uint8_t>(words[i] >> (8 * k));
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

const char* Text(ibdcm::rle::Error e) { return ibdcm::rle::ErrorText(e); }

TEST(RleDecoder, DecodesAsTheToolkitAndRefusesWhatItMisreads) {
  using ibdcm::rle::Error;
  using kxtest::RleFrame;
  const std::vector<Case> cases = {
      // Well-formed frames of every form decoded here, runs crossing rows, padding after a
      // full plane.
      {"grey 8", Image(2, 3, 1, 8, 0, {RleFrame({{2, 1, 2, 3, 0xFE, 9}})}), Expect::Same},
      {"grey 16", Image(1, 3, 1, 16, 0, {RleFrame({{2, 1, 2, 3}, {2, 4, 5, 6}})}), Expect::Same},
      {"RGB by pixel", Image(1, 2, 3, 8, 0, {RleFrame({{1, 1, 2}, {1, 3, 4}, {1, 5, 6}})}), Expect::Same},
      {"RGB by plane", Image(1, 2, 3, 8, 1, {RleFrame({{1, 1, 2}, {1, 3, 4}, {1, 5, 6}})}), Expect::Same},
      {"run across rows", Image(2, 3, 1, 8, 0, {RleFrame({{0xFB, 7}})}), Expect::Same},
      {"bytes after a full plane", Image(2, 3, 1, 8, 0, {RleFrame({{2, 1, 2, 3, 0xFE, 9, 0xF0, 7, 1, 2}})}),
       Expect::Same},
      // Short segments: the last one (and any of 8-bit colour by plane) is filled with its
      // last byte, as the toolkit fills it; another is refused by both.
      {"last segment short after a literal", Image(2, 3, 1, 8, 0, {RleFrame({{2, 1, 2, 3}})}), Expect::Same},
      {"last segment cut inside a literal", Image(2, 3, 1, 8, 0, {RleFrame({{5, 1, 2, 3}})}), Expect::Same},
      {"last segment short after a run", Image(2, 3, 1, 8, 0, {RleFrame({{0xFF, 7, 0, 3}})}), Expect::Same},
      {"last segment empty", Image(2, 3, 1, 8, 0, {Header({1, 72}, {5, 1, 2, 3, 4, 5, 6, 0})}), Expect::Same},
      {"16-bit low byte short", Image(2, 3, 1, 16, 0, {RleFrame({{0xFB, 1}, {0, 9, 0xFF, 3}})}), Expect::Same},
      {"16-bit high byte short", Image(1, 3, 1, 16, 0, {RleFrame({{0, 7}, {2, 4, 5, 6}})}), Expect::BothRefuse,
       Text(Error::ShortSegment)},
      {"16-bit high byte empty", Image(1, 3, 1, 16, 0, {Header({2, 64, 64}, {2, 1, 2, 3})}), Expect::BothRefuse,
       Text(Error::ShortSegment)},
      {"RGB by pixel, red short", Image(1, 3, 3, 8, 0, {RleFrame({{0, 1}, {2, 4, 5, 6}, {2, 7, 8, 9}})}),
       Expect::BothRefuse, Text(Error::ShortSegment)},
      {"RGB by pixel, green empty", Image(1, 3, 3, 8, 0, {RleFrame({{2, 1, 2, 3}, {}, {2, 7, 8, 9}})}),
       Expect::BothRefuse, Text(Error::ShortSegment)},
      {"RGB by pixel, blue short", Image(1, 3, 3, 8, 0, {RleFrame({{2, 1, 2, 3}, {2, 4, 5, 6}, {0, 7}})}),
       Expect::Same},
      {"RGB by plane, red short", Image(1, 3, 3, 8, 1, {RleFrame({{0, 1}, {2, 4, 5, 6}, {2, 7, 8, 9}})}), Expect::Same},
      {"RGB by plane, green empty", Image(1, 3, 3, 8, 1, {RleFrame({{2, 1, 2, 3}, {}, {2, 7, 8, 9}})}), Expect::Same},
      // Headers both refuse.
      {"no segment", Image(2, 3, 1, 8, 0, {Header({0, 64}, {5, 1, 2, 3, 4, 5, 6})}), Expect::BothRefuse,
       Text(Error::SegmentCount)},
      {"two segments for 8 bits", Image(2, 3, 1, 8, 0, {Header({2, 64, 66}, {5, 1, 2, 3, 4, 5, 6})}),
       Expect::BothRefuse, Text(Error::SegmentCount)},
      {"sixteen segments", Image(2, 3, 1, 8, 0, {Header({16, 64}, {5, 1, 2, 3, 4, 5, 6})}), Expect::BothRefuse,
       Text(Error::SegmentCount)},
      {"offsets going down", Image(1, 3, 1, 16, 0, {Header({2, 70, 64}, {2, 1, 2, 3, 0, 0, 2, 4, 5, 6})}),
       Expect::BothRefuse, Text(Error::OffsetOrder)},
      // Damage the toolkit decodes into made-up samples (cut runs, header bytes, bytes past the
      // fragment); ours refuses with the reason.
      {"replicate run past the plane", Image(2, 3, 1, 8, 0, {RleFrame({{2, 1, 2, 3, 0xFC, 9}})}), Expect::OursRefuses,
       Text(Error::RunOverflow)},
      {"literal run past the plane", Image(2, 3, 1, 8, 0, {RleFrame({{2, 1, 2, 3, 3, 4, 5, 6, 7}})}),
       Expect::OursRefuses, Text(Error::RunOverflow)},
      {"segment at 0", Image(2, 3, 1, 8, 0, {Header({1, 0}, {5, 1, 2, 3, 4, 5, 6})}), Expect::OursRefuses,
       Text(Error::OffsetInHeader)},
      {"segment inside the header", Image(2, 3, 1, 8, 0, {Header({1, 60}, {5, 1, 2, 3, 4, 5, 6})}), Expect::OursRefuses,
       Text(Error::OffsetInHeader)},
      {"segment past the end", Image(2, 3, 1, 8, 0, {Header({1, 500}, {5, 1, 2, 3, 4, 5, 6})}), Expect::OutsideData,
       Text(Error::OffsetPastEnd)},
      {"second segment past the end", Image(1, 3, 1, 16, 0, {Header({2, 64, 900}, {2, 1, 2, 3})}),
       Expect::OutsideData, Text(Error::OffsetPastEnd)},
      {"fragment shorter than the header", Image(2, 3, 1, 8, 0, {Bytes{1, 0, 0, 0, 64, 0, 0, 0}}),
       Expect::OutsideData, Text(Error::ShortHeader)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ds = kxtest::RleDataset(c.image);
    const auto ours = kxtest::DecodeRleFrame(*ds, 0, true);
    if (c.expect == Expect::OutsideData) {
      EXPECT_FALSE(ours.ok);
      EXPECT_EQ(ours.error, c.ourError);
      continue;
    }
    const auto theirs = kxtest::DecodeRleFrame(*ds, 0, false);
    switch (c.expect) {
      case Expect::Same:
        ASSERT_TRUE(theirs.ok) << theirs.error;
        ASSERT_TRUE(ours.ok) << ours.error;
        EXPECT_EQ(Hex(ours.samples), Hex(theirs.samples));
        EXPECT_EQ(ours.model, theirs.model);
        EXPECT_EQ(ours.nextFragment, theirs.nextFragment);
        break;
      case Expect::BothRefuse:
        EXPECT_FALSE(theirs.ok);
        EXPECT_FALSE(ours.ok);
        EXPECT_EQ(ours.error, c.ourError);
        break;
      case Expect::OursRefuses:
        EXPECT_TRUE(theirs.ok) << "the toolkit refuses it too: make the case BothRefuse";
        EXPECT_FALSE(ours.ok);
        EXPECT_EQ(ours.error, c.ourError);
        break;
      case Expect::OutsideData:
        break;
    }
  }
}

// A -128 control byte writes nothing (the toolkit repeats the next byte 129 times).
TEST(RleDecoder, MinusOneTwentyEightIsANoOp) {
  auto ds = kxtest::RleDataset(Image(2, 3, 1, 8, 0, {kxtest::RleFrame({{0x80, 2, 1, 2, 3, 0x80, 0xFE, 9}})}));
  const auto ours = kxtest::DecodeRleFrame(*ds, 0, true);
  ASSERT_TRUE(ours.ok) << ours.error;
  EXPECT_EQ(Hex(ours.samples), Hex({1, 2, 3, 9, 9, 9}));
  const Bytes frame = kxtest::RleFrame({{0x80, 2, 1, 2, 3, 0x80, 0xFE, 9}});
  ibdcm::rle::MemoryStream stream(frame.data(), frame.size());
  Bytes out(6);
  EXPECT_TRUE(ibdcm::rle::DecodeFrame(stream, {2, 3, 1, 1, false}, out.data()).noOpControl);
}

// A frame whose bytes go on in the next fragment is read whole: its segments continue across
// the fragment's end, and the next frame starts after both.
TEST(RleDecoder, FrameAcrossFragmentsIsReadWhole) {
  const Bytes whole = kxtest::RleFrame({{2, 1, 2, 3, 0xFE, 9}});
  for (size_t cut : {size_t{64}, size_t{66}, size_t{68}}) {
    SCOPED_TRACE(cut);
    auto ds = kxtest::RleDataset(
        Image(2, 3, 1, 8, 0, {Bytes(whole.begin(), whole.begin() + cut), Bytes(whole.begin() + cut, whole.end())}));
    const auto ours = kxtest::DecodeRleFrame(*ds, 0, true);
    ASSERT_TRUE(ours.ok) << ours.error;
    EXPECT_EQ(Hex(ours.samples), Hex({1, 2, 3, 9, 9, 9}));
    EXPECT_EQ(ours.nextFragment, 3u);
  }
}

// Random planes of every form, encoded here row by row, decode to themselves on both sides;
// frames of a multi-frame image are found with and without the fragment to start from.
TEST(RleDecoder, EncodedPlanesDecodeToThemselvesLikeTheToolkit) {
  struct Form {
    uint16_t samples, bits, planar;
  };
  uint32_t seed = 99;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
  };
  for (const Form form : {Form{1, 8, 0}, Form{1, 16, 0}, Form{3, 8, 0}, Form{3, 8, 1}})
    for (const auto& size : {std::pair<uint16_t, uint16_t>{1, 1}, {7, 5}, {33, 130}, {64, 300}}) {
      SCOPED_TRACE(std::to_string(form.samples) + "x" + std::to_string(form.bits) + " planar " +
                   std::to_string(form.planar) + ", " + std::to_string(size.first) + "x" + std::to_string(size.second));
      const size_t pixels = static_cast<size_t>(size.first) * size.second;
      const int bytes = form.bits / 8, segments = form.samples * bytes;
      std::vector<Bytes> frames;
      std::vector<std::vector<Bytes>> planes(3);
      kxtest::RleImage image = Image(size.first, size.second, form.samples, form.bits, form.planar, {});
      image.frames = 3;
      for (int f = 0; f < 3; ++f) {
        std::vector<Bytes> segs;
        for (int s = 0; s < segments; ++s) {
          Bytes plane(pixels);
          // Runs and noise mixed, so that both kinds of runs occur.
          for (size_t i = 0; i < pixels; ++i) plane[i] = (next() & 3) ? static_cast<uint8_t>(i / 5 + s) : next();
          planes[f].push_back(plane);
          segs.push_back(kxtest::PackBits(plane.data(), size.first, size.second));
        }
        image.fragments.push_back(kxtest::RleFrame(segs));
      }
      auto ds = kxtest::RleDataset(image);
      uint32_t fragment = 0;
      for (uint32_t f = 0; f < 3; ++f) {
        const auto theirs = kxtest::DecodeRleFrame(*ds, f, false);
        const auto ours = kxtest::DecodeRleFrame(*ds, f, true);
        const auto oursInTurn = kxtest::DecodeRleFrame(*ds, f, true, fragment);
        ASSERT_TRUE(theirs.ok && ours.ok && oursInTurn.ok) << ours.error;
        fragment = oursInTurn.nextFragment;
        EXPECT_EQ(ours.samples, theirs.samples);
        EXPECT_EQ(oursInTurn.samples, theirs.samples);
        EXPECT_EQ(ours.nextFragment, f + 2);
        // The planes themselves, most significant byte first, in the frame's layout.
        for (int s = 0; s < segments; ++s) {
          const size_t sample = s / bytes, byteInSample = bytes - 1 - s % bytes;  // little-endian samples
          for (size_t i = 0; i < pixels; i += 7) {
            const size_t at = form.planar || form.samples == 1 ? (sample * pixels + i) * bytes + byteInSample
                                                               : (i * form.samples + sample) * bytes + byteInSample;
            ASSERT_EQ(ours.samples[at], planes[f][s][i]) << "segment " << s << " pixel " << i;
          }
        }
      }
    }
}

// Real RLE files, pydicom's and DCMTK's dcmcrle output (one fragment per frame, frames cut
// into 1 KB fragments, a 512 x 512 CT slice), every frame through both decoders, read from the file piece by piece
// (fragments left on file) and from memory: ours gives the bytes of the toolkit's decoding of
// the whole element, and of its frame access wherever a frame is one fragment. Forms the library leaves to the
// toolkit (16-bit colour, 32 bits) answer as the toolkit does, since they are the toolkit's.
TEST(RleDecoder, RealFilesDecodeAsTheToolkit) {
  const fs::path samples = kxtest::PydicomTestFiles();
  if (!fs::exists(samples / "MR_small_RLE.dcm")) GTEST_SKIP() << "pydicom samples missing";
  kxtest::TempDir dir("kx-rle");
  std::vector<std::string> files;
  for (const char* name : {"MR_small_RLE.dcm", "SC_rgb_rle.dcm", "SC_rgb_rle_2frame.dcm", "SC_rgb_rle_16bit.dcm",
                           "SC_rgb_rle_16bit_2frame.dcm", "SC_rgb_rle_32bit_2frame.dcm", "rtdose_rle.dcm",
                           "rtdose_rle_1frame.dcm"})
    files.push_back((samples / name).string());
  // An 8-bit palette image and an 8-bit grey one of 3 frames (dump2dcm), CT_small, and
  // pydicom's colour frames by plane, each in RLE by dcmcrle.
  Bytes indices;
  for (int f = 0; f < 3; ++f)
    for (int i = 0; i < 48 * 64; ++i) indices.push_back(static_cast<uint8_t>((i / 3 + f * 40) % 200 < 60 ? 7 : i * 13 + f));
  dir.Write("idx.raw", std::string(indices.begin(), indices.end()));
  std::string lut;
  for (int i = 0; i < 256; ++i) lut += std::string{static_cast<char>(i), static_cast<char>(255 - i)};
  dir.Write("lut.raw", lut);
  const std::string head =
      "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7.2]\n(0008,0018) UI [1.2.826.0.1.3680043.9.7433.8.1]\n"
      "(0028,0002) US 1\n(0028,0008) IS [3]\n(0028,0010) US 48\n(0028,0011) US 64\n(0028,0100) US 8\n"
      "(0028,0101) US 8\n(0028,0102) US 7\n(0028,0103) US 0\n";
  dir.Write("pal.dump", head + "(0028,0004) CS [PALETTE COLOR]\n(0028,1101) US 256\\0\\16\n(0028,1102) US 256\\0\\16\n"
                               "(0028,1103) US 256\\0\\16\n(0028,1201) OW =" + dir.File("lut.raw") +
                               "\n(0028,1202) OW =" + dir.File("lut.raw") + "\n(0028,1203) OW =" + dir.File("lut.raw") +
                               "\n(7fe0,0010) OB =" + dir.File("idx.raw") + "\n");
  dir.Write("grey.dump", head + "(0028,0004) CS [MONOCHROME2]\n(7fe0,0010) OB =" + dir.File("idx.raw") + "\n");
  for (const char* name : {"pal", "grey"}) {
    const std::string plain = dir.File(std::string(name) + ".dcm"), rle = dir.File(std::string(name) + "_rle.dcm");
    ASSERT_EQ(kxtest::RunProgram({"dump2dcm", "+te", dir.File(std::string(name) + ".dump"), plain}), 0);
    ASSERT_EQ(kxtest::RunProgram({"dcmcrle", plain, rle}), 0);
    files.push_back(rle);
  }
  const std::string ct = dir.File("ct_rle.dcm"), ctCut = dir.File("ct_rle_cut.dcm"), palCut = dir.File("pal_cut.dcm");
  ASSERT_EQ(kxtest::RunProgram({"dcmcrle", (samples / "CT_small.dcm").string(), ct}), 0);
  ASSERT_EQ(kxtest::RunProgram({"dcmcrle", "+fs", "1", (samples / "CT_small.dcm").string(), ctCut}), 0);
  ASSERT_EQ(kxtest::RunProgram({"dcmcrle", "+fs", "1", dir.File("pal.dcm"), palCut}), 0);
  files.insert(files.end(), {ct, ctCut, palCut});
  // A 512 x 512 CT slice: its fragment, some hundreds of KB, is read from the file in several
  // pieces, segments starting and runs going on across the pieces' ends.
  const std::vector<std::string> slice = kxtest::WriteCtSeries(dir.File("ct512"), 1, 512);
  ASSERT_EQ(slice.size(), 1u);
  const std::string ct512 = dir.File("ct512_rle.dcm");
  ASSERT_EQ(kxtest::RunProgram({"dcmcrle", slice[0], ct512}), 0);
  ASSERT_GT(fs::file_size(ct512), 3u * 64 * 1024);
  files.push_back(ct512);
  const std::string planar = dir.File("rgb_by_plane.dcm");
  fs::copy_file(samples / "SC_rgb_rle_2frame.dcm", planar);
  ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", "(0028,0006)=1", planar}), 0);
  files.push_back(planar);

  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    // The toolkit's decoding of the whole element, frame after frame.
    DcmFileFormat whole;
    ASSERT_TRUE(whole.loadFile(path.c_str()).good());
    ASSERT_TRUE(whole.getDataset()->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).good());
    const Uint8* wholeSamples = nullptr;
    ASSERT_TRUE(whole.getDataset()->findAndGetUint8Array(DCM_PixelData, wholeSamples).good());
    // Frames cut into several fragments: the toolkit's frame access reads a frame's first
    // fragment alone (the rest of each segment is filled), ours reads the frame whole. (The toolkit may also refuse a later frame there.)
    const bool cut = path.find("_cut") != std::string::npos;
    for (const bool inMemory : {false, true}) {
      DcmFileFormat file;
      ASSERT_TRUE(file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, inMemory ? DCM_MaxReadLength : 256).good());
      DcmDataset& ds = *file.getDataset();
      ASSERT_EQ(ds.getOriginalXfer(), EXS_RLELossless);
      Sint32 frames = 1;
      if (ds.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1) frames = 1;
      uint32_t oursNext = 0, theirsNext = 0;
      for (int32_t f = 0; f < frames; ++f) {
        SCOPED_TRACE(f);
        const auto theirs = kxtest::DecodeRleFrame(ds, static_cast<uint32_t>(f), false, theirsNext);
        const auto ours = kxtest::DecodeRleFrame(ds, static_cast<uint32_t>(f), true, oursNext);
        ASSERT_TRUE(theirs.ok || cut) << theirs.error;
        ASSERT_TRUE(ours.ok) << ours.error;
        const Bytes reference(wholeSamples + f * ours.samples.size(), wholeSamples + (f + 1) * ours.samples.size());
        ASSERT_TRUE(ours.samples == reference);
        if (cut) {
          EXPECT_TRUE(!theirs.ok || theirs.samples != reference);
        } else {
          ASSERT_TRUE(ours.samples == theirs.samples);
          EXPECT_EQ(ours.nextFragment, theirs.nextFragment);
          EXPECT_EQ(ours.model, theirs.model);
        }
        oursNext = ours.nextFragment;
        theirsNext = theirs.nextFragment;
      }
    }
  }
}
}  // namespace
