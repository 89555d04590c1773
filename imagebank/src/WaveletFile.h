// The private wavelet file format: an ordinary DICOM file whose Pixel Data holds one
// wavelet stream natively, marked "VARN LOSSY" or "VARN LOSSLESS" in the meta header's
// Implementation Version Name. The writers make such files from a copy of a file object;
// DecodeWaveletPixelData turns a marked file's stream back into native pixels once.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/ofstd/ofcond.h>

#include <cstdint>

class DcmFileFormat;
class DcmItem;
class DcmElement;
class DcmTagKey;

// Private creator of the sample range of 16-bit lossy files.
constexpr const char* kWaveletRangeCreator = "VARN LOSSY2";

// Writes a lossy wavelet file (ratio > 0) from a copy of `file`; the sample range of a
// 16-bit image goes to (0028,0106)/(0028,0107) when `standardRange`, else to a private
// block of group 0029. 1 on success, 0 on failure (no file is left when compression fails).
int o_bSaveDicomToWaveletLossy(DcmFileFormat* file, const char* path, unsigned int ratio, bool standardRange);
// Writes a lossless wavelet file in the syntax the source was read in (explicit VR little
// endian when that syntax is encapsulated or unknown).
int o_bSaveDicomToWaveletLossless(DcmFileFormat* file, const char* path);

// Smallest and largest of byteCount / 2 samples; 0 for a null sample pointer.
int GetMinMaxSigned16(const int16_t* samples, uint32_t byteCount, int16_t* smallest, int16_t* largest);
int GetMinMaxUnsigned16(const uint16_t* samples, uint32_t byteCount, uint16_t* smallest, uint16_t* largest);
// First private block 0x10..0xFF of `group` whose creator equals `creator` exactly; 0 when none.
int FindPrivateCreatorBlock(DcmItem* dataset, const char* creator, uint16_t group);
// First private block 0x10..0xFF of `group` without a creator; 0x10 when all are used.
int FindFreePrivateBlock(DcmItem* dataset, uint16_t group);
// A new empty element whose value representation comes from the private dictionary rows
// of `creator`; null when it cannot be made.
DcmElement* NewPrivateElement(const DcmTagKey& tag, const char* creator);

namespace ibwave {

// The Pixel Data element of a decoded wavelet dataset: its type records that the stream
// has been decoded, so a second decode of the same dataset does nothing.
class DecodedPixelData : public DcmPixelData {
 public:
  explicit DecodedPixelData(const DcmTag& tag) : DcmPixelData(tag) {}
  DecodedPixelData(const DecodedPixelData& other) = default;
  DecodedPixelData& operator=(const DecodedPixelData&) = delete;
  DcmObject* clone() const override { return new DecodedPixelData(*this); }
};

// The sample range of a 16-bit lossy dataset: the standard elements, overridden by the
// old private placement, overridden by a "VARN LOSSY2" block. False when none is complete.
bool ReadSampleRange(DcmItem* dataset, uint16_t& smallest, uint16_t& largest);

// True when the file carries a wavelet marker and its Pixel Data is still the stream.
bool NeedsWaveletDecode(DcmFileFormat* file);

// Decodes a marked file's stream into native pixels (in place, once). Unmarked or already
// decoded files are left alone (normal status).
OFCondition DecodeWaveletPixelData(DcmFileFormat* file);

}  // namespace ibwave
