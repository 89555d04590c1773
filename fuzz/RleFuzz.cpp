// Fuzz target of our RLE frame decoder beside the toolkit's. The input is one encoded frame and
// its form: byte 0 picks the form (8- or 16-bit grey, 8-bit RGB by pixel or by plane), bytes 1-2
// and 3-4 the rows and columns (little endian, 0 read as 1), bytes 5-6 where the frame is cut
// into two fragments (0: one fragment; else at twice that many bytes), the rest is the frame.
//
// Checks: ours decodes without a memory error (AddressSanitizer, UndefinedBehaviorSanitizer);
// through the toolkit's frame access it gives what it gives on the bytes in memory; and on a
// frame of one fragment, wherever the toolkit decodes, ours gives the same samples, except where
// ours deliberately differs:
//  - a -128 control byte writes nothing in ours (the toolkit repeats the next byte 129 times):
//    samples and outcome are not compared then;
//  - a run past the end of its plane, or a segment starting inside the header, is refused by
//    ours (the toolkit cuts the run, or decodes header bytes as samples).
// Where ours decodes and the toolkit does not, the frame must hold a -128 control byte.
// Frames whose header lies past the data or whose segments start past it are never handed to
// the toolkit, whose decoder reads outside the fragment there; ours refuses them.
//
// Seeds are written by the target itself: with KX_FUZZ_RLE_SEEDS set to a folder (and
// KX_FUZZ_SAMPLES to pydicom's sample folder), frames of real RLE files and frames encoded here
// are written into it when the target starts.
#include "DicomRle.h"

#include <testsupport/ImageSetUp.h>
#include <testsupport/RleFrames.h>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/oflog/oflog.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
namespace rle = ibdcm::rle;

struct Form {
  uint16_t samples, bits, planar;
};
constexpr Form kForms[4] = {{1, 8, 0}, {1, 16, 0}, {3, 8, 0}, {3, 8, 1}};

Bytes Input(int form, uint16_t rows, uint16_t columns, uint16_t cut, const Bytes& frame) {
  Bytes in{static_cast<uint8_t>(form), static_cast<uint8_t>(rows), static_cast<uint8_t>(rows >> 8),
           static_cast<uint8_t>(columns), static_cast<uint8_t>(columns >> 8), static_cast<uint8_t>(cut),
           static_cast<uint8_t>(cut >> 8)};
  in.insert(in.end(), frame.begin(), frame.end());
  return in;
}

void Save(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
  std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
}

// Frame 0 of pydicom's RLE samples of the forms decoded here, and small frames encoded here.
void WriteSeeds(const char* samples, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  if (samples && *samples)
    for (const char* name : {"MR_small_RLE.dcm", "SC_rgb_rle.dcm", "SC_rgb_rle_2frame.dcm"}) {
      DcmFileFormat file;
      if (file.loadFile((std::filesystem::path(samples) / name).c_str()).bad()) continue;
      DcmDataset* ds = file.getDataset();
      Uint16 rows = 0, columns = 0, spp = 1, bits = 0, planar = 0;
      ds->findAndGetUint16(DCM_Rows, rows);
      ds->findAndGetUint16(DCM_Columns, columns);
      ds->findAndGetUint16(DCM_SamplesPerPixel, spp);
      ds->findAndGetUint16(DCM_BitsAllocated, bits);
      ds->findAndGetUint16(DCM_PlanarConfiguration, planar);
      int form = -1;
      for (int f = 0; f < 4; ++f)
        if (kForms[f].samples == spp && kForms[f].bits == bits && (spp == 1 || kForms[f].planar == planar)) form = f;
      DcmElement* element = nullptr;
      DcmPixelSequence* seq = nullptr;
      DcmPixelItem* item = nullptr;
      Uint8* value = nullptr;
      if (form < 0 || ds->findAndGetElement(DCM_PixelData, element).bad() ||
          static_cast<DcmPixelData*>(element)->getEncapsulatedRepresentation(EXS_RLELossless, nullptr, seq).bad() ||
          !seq || seq->getItem(item, 1).bad() || item->getUint8Array(value).bad() || !value)
        continue;
      const Bytes frame(value, value + item->getLength());
      Save(folder, std::string(name) + ".frame", Input(form, rows, columns, 0, frame));
      Save(folder, std::string(name) + ".cut", Input(form, rows, columns, 40, frame));
    }
  uint32_t seed = 5;
  for (int form = 0; form < 4; ++form) {
    const uint16_t rows = static_cast<uint16_t>(3 + form), columns = 11;
    std::vector<Bytes> segments;
    for (int s = 0; s < kForms[form].samples * kForms[form].bits / 8; ++s) {
      Bytes plane(static_cast<size_t>(rows) * columns);
      for (size_t i = 0; i < plane.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        plane[i] = (seed >> 30) ? static_cast<uint8_t>(i / 4 + s) : static_cast<uint8_t>(seed >> 20);
      }
      segments.push_back(kxtest::PackBits(plane.data(), rows, columns));
    }
    Save(folder, "encoded" + std::to_string(form), Input(form, rows, columns, 0, kxtest::RleFrame(segments)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  kxtest::SetUpImaging();  // registers the codecs, ours ahead of the toolkit's
  std::atexit(&kxtest::TearDownImaging);
  const char* seeds = std::getenv("KX_FUZZ_RLE_SEEDS");
  if (seeds && *seeds) WriteSeeds(std::getenv("KX_FUZZ_SAMPLES"), seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7 || size > (1u << 20)) return 0;
  const Form form = kForms[data[0] % 4];
  const uint16_t rows = std::max<uint16_t>(1, static_cast<uint16_t>(data[1] | (data[2] << 8)));
  const uint16_t columns = std::max<uint16_t>(1, static_cast<uint16_t>(data[3] | (data[4] << 8)));
  const size_t cut = 2 * static_cast<size_t>(data[5] | (data[6] << 8));
  const size_t frameBytes = static_cast<size_t>(rows) * columns * form.samples * (form.bits / 8);
  if (frameBytes > (4u << 20)) return 0;
  Bytes frame(data + 7, data + size);
  if (frame.size() & 1) frame.push_back(0);  // fragments have even lengths

  kxtest::RleImage image;
  image.rows = rows;
  image.columns = columns;
  image.samples = form.samples;
  image.bitsAllocated = form.bits;
  image.planar = form.planar;
  image.photometric = form.samples == 3 ? "RGB" : "MONOCHROME2";
  const bool oneFragment = cut == 0 || cut >= frame.size();
  if (oneFragment)
    image.fragments = {frame};
  else
    image.fragments = {Bytes(frame.begin(), frame.begin() + static_cast<long>(cut)),
                       Bytes(frame.begin() + static_cast<long>(cut), frame.end())};
  auto ds = kxtest::RleDataset(image);

  // Ours on the bytes in memory, and through the toolkit's frame access.
  rle::FrameForm f;
  f.rows = rows;
  f.columns = columns;
  f.samples = form.samples;
  f.sampleBytes = static_cast<uint16_t>(form.bits / 8);
  f.planar = form.planar == 1;
  Bytes direct(frameBytes);
  rle::MemoryStream stream(frame.data(), frame.size());
  const rle::Outcome outcome = rle::DecodeFrame(stream, f, direct.data());
  const kxtest::RleDecoded ours = kxtest::DecodeRleFrame(*ds, 0, true);
  if (ours.ok != outcome.ok() || (ours.ok && ours.samples != direct)) {
    std::fprintf(stderr, "ours through the frame access (%s) differs from ours in memory (%s)\n", ours.error.c_str(),
                 rle::ErrorText(outcome.error));
    std::abort();
  }
  if (!oneFragment) return 0;
  // The toolkit reads outside the fragment for these.
  if (outcome.error == rle::Error::ShortHeader || outcome.error == rle::Error::OffsetPastEnd) return 0;

  const kxtest::RleDecoded theirs = kxtest::DecodeRleFrame(*ds, 0, false);
  if (outcome.noOpControl) return 0;
  if (theirs.ok && ours.ok && theirs.samples != ours.samples) {
    std::fprintf(stderr, "ours and the toolkit's decode to different samples\n");
    std::abort();
  }
  if (theirs.ok && !ours.ok && outcome.error != rle::Error::RunOverflow &&
      outcome.error != rle::Error::OffsetInHeader) {
    std::fprintf(stderr, "the toolkit decodes, ours refuses: %s\n", ours.error.c_str());
    std::abort();
  }
  if (!theirs.ok && ours.ok) {
    std::fprintf(stderr, "ours decodes, the toolkit refuses: %s\n", theirs.error.c_str());
    std::abort();
  }
  return 0;
}
