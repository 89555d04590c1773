// RLE frames held in memory and decoded both ways: by the toolkit's own RLE decoder and by the
// image library's (the toolkit's frame access inside the library's decoding scope), through the
// same dataset and the same frame access. For the decoder's tests and its fuzz target; needs
// the library's private header DicomRle.h on the include path and the codecs registered
// (ibdcm::RegisterCodecs).
#pragma once

#include "DicomRle.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kxtest {

// One image of encoded frames: its form and the fragments of the pixel sequence after the
// (empty) offset table.
struct RleImage {
  uint16_t rows = 1;
  uint16_t columns = 1;
  uint16_t samples = 1;
  uint16_t bitsAllocated = 8;
  uint16_t planar = 0;
  int32_t frames = 1;
  const char* photometric = "MONOCHROME2";
  std::vector<std::vector<uint8_t>> fragments;
};

struct RleDecoded {
  bool ok = false;
  std::string error;
  std::string model;  // the colour model the frame decodes to
  uint32_t nextFragment = 0;
  std::vector<uint8_t> samples;
};

// A dataset of the image in RLE Lossless with its frames encapsulated.
inline std::unique_ptr<DcmDataset> RleDataset(const RleImage& image) {
  auto ds = std::make_unique<DcmDataset>();
  ds->putAndInsertUint16(DCM_SamplesPerPixel, image.samples);
  ds->putAndInsertString(DCM_PhotometricInterpretation, image.photometric);
  if (image.samples > 1) ds->putAndInsertUint16(DCM_PlanarConfiguration, image.planar);
  if (image.frames != 1) ds->putAndInsertString(DCM_NumberOfFrames, std::to_string(image.frames).c_str());
  ds->putAndInsertUint16(DCM_Rows, image.rows);
  ds->putAndInsertUint16(DCM_Columns, image.columns);
  ds->putAndInsertUint16(DCM_BitsAllocated, image.bitsAllocated);
  ds->putAndInsertUint16(DCM_BitsStored, image.bitsAllocated);
  ds->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(image.bitsAllocated - 1));
  ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
  auto* seq = new DcmPixelSequence(DCM_PixelSequenceTag);
  seq->insert(new DcmPixelItem(DCM_PixelItemTag));  // the empty offset table
  for (const auto& fragment : image.fragments) {
    auto* item = new DcmPixelItem(DCM_PixelItemTag);
    if (!fragment.empty()) item->putUint8Array(fragment.data(), static_cast<unsigned long>(fragment.size()));
    seq->insert(item);
  }
  auto* px = new DcmPixelData(DCM_PixelData);
  px->putOriginalRepresentation(EXS_RLELossless, nullptr, seq);
  ds->insert(px, OFTrue);
  return ds;
}

// Frame `frame` of the image through the toolkit's frame access: the library's decoder when
// `own`, else the toolkit's.
inline RleDecoded DecodeRleFrame(DcmDataset& ds, uint32_t frame, bool own, uint32_t startFragment = 0) {
  RleDecoded out;
  DcmElement* element = nullptr;
  ds.findAndGetElement(DCM_PixelData, element);
  auto* px = dynamic_cast<DcmPixelData*>(element);
  Uint16 rows = 0, columns = 0, samples = 1, bits = 8;
  ds.findAndGetUint16(DCM_Rows, rows);
  ds.findAndGetUint16(DCM_Columns, columns);
  ds.findAndGetUint16(DCM_SamplesPerPixel, samples);
  ds.findAndGetUint16(DCM_BitsAllocated, bits);
  const size_t bytes = static_cast<size_t>(rows) * columns * samples * ((bits + 7) / 8);
  // A sentinel fill: bytes a decoder leaves unwritten show up in the comparison.
  out.samples.assign(bytes + (bytes & 1), 0xA5);
  if (!px || out.samples.empty()) {
    out.error = "no pixel data";
    return out;
  }
  Uint32 fragment = startFragment;
  OFString model;
  OFCondition st;
  if (own) {
    const ibdcm::rle::OwnDecoding scope;
    st = px->getUncompressedFrame(&ds, frame, fragment, out.samples.data(), static_cast<Uint32>(out.samples.size()), model);
  } else {
    st = px->getUncompressedFrame(&ds, frame, fragment, out.samples.data(), static_cast<Uint32>(out.samples.size()), model);
  }
  out.ok = st.good();
  out.error = st.text();
  out.model = model.c_str();
  out.nextFragment = fragment;
  out.samples.resize(bytes);
  return out;
}

// The segments of one frame as an RLE frame: the 64-byte header, then each segment (given
// already encoded) padded to an even length.
inline std::vector<uint8_t> RleFrame(const std::vector<std::vector<uint8_t>>& segments) {
  std::vector<uint8_t> out(64, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  put32(0, static_cast<uint32_t>(segments.size()));
  for (size_t s = 0; s < segments.size() && s < 15; ++s) {
    put32(4 + 4 * s, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), segments[s].begin(), segments[s].end());
    if (out.size() & 1) out.push_back(0);
  }
  return out;
}

// PackBits of a byte plane, each row on its own (as encoders write it): replicate runs of 3 to
// 128 equal bytes, literal runs of up to 128 others.
inline std::vector<uint8_t> PackBits(const uint8_t* plane, size_t rows, size_t columns) {
  std::vector<uint8_t> out;
  for (size_t r = 0; r < rows; ++r) {
    const uint8_t* row = plane + r * columns;
    size_t i = 0;
    while (i < columns) {
      size_t run = 1;
      while (i + run < columns && run < 128 && row[i + run] == row[i]) ++run;
      if (run >= 3) {
        out.push_back(static_cast<uint8_t>(257 - run));
        out.push_back(row[i]);
        i += run;
        continue;
      }
      size_t start = i, n = 0;
      while (i < columns && n < 128) {
        if (i + 2 < columns && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
        ++i;
        ++n;
      }
      out.push_back(static_cast<uint8_t>(n - 1));
      out.insert(out.end(), row + start, row + start + n);
    }
  }
  return out;
}

}  // namespace kxtest
