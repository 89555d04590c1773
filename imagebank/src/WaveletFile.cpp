// Writers and reader of the private wavelet files.
#include "WaveletFile.h"

#include "DicomToolkit.h"
#include "WaveletCodec.h"

#include <win32/codepage.h>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcvrlo.h>
#include <dcmtk/dcmdata/dcvrus.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Writes a one-frame DICOM image as a private wavelet file and turns such a file's stream back
// into native pixels. Both writers work on a copy of the file object: PrepareCopy makes its pixels
// native and marks it, ReadLayout and FrameBytes check the frame, Compress makes the stream,
// ReplacePixelData swaps it in and SaveFile ends the chain. The lossy writer also stores the
// sample range, which ReadSampleRange looks up again. DecodeWaveletPixelData runs the registered
// codec on a marked file, and PrepareCopy calls it too, so a wavelet file can itself be a source.
int GetMinMaxSigned16(const int16_t* samples, uint32_t byteCount, int16_t* smallest, int16_t* largest) {
  if (!samples) return 0;
  // The bounds start crossed so that the first sample replaces both. With fewer than two bytes no
  // sample is read and the crossed pair 32767 / -32768 is what the caller gets, unlike the
  // unsigned variant, which gives 0 / 0.
  int16_t lo = 32767, hi = -32768;
  for (uint32_t i = 0; i < byteCount / 2; ++i) {
    if (samples[i] < lo) lo = samples[i];
    if (samples[i] > hi) hi = samples[i];
  }
  if (smallest) *smallest = lo;
  if (largest) *largest = hi;
  return 1;
}

int GetMinMaxUnsigned16(const uint16_t* samples, uint32_t byteCount, uint16_t* smallest, uint16_t* largest) {
  if (!samples) return 0;
  uint16_t lo = 0, hi = 0;
  if (byteCount >= 2) {
    lo = 65535;
    for (uint32_t i = 0; i < byteCount / 2; ++i) {
      if (samples[i] < lo) lo = samples[i];
      if (samples[i] > hi) hi = samples[i];
    }
  }
  if (smallest) *smallest = lo;
  if (largest) *largest = hi;
  return 1;
}

int FindPrivateCreatorBlock(DcmItem* dataset, const char* creator, uint16_t group) {
  if (!dataset || !creator) return 0;
  for (int bb = 0x10; bb <= 0xFF; ++bb) {
    OFString v;
    if (dataset->findAndGetOFString(DcmTagKey(group, static_cast<Uint16>(bb)), v).good() && v == creator) return bb;
  }
  return 0;
}

int FindFreePrivateBlock(DcmItem* dataset, uint16_t group) {
  if (!dataset) return 0x10;
  for (int bb = 0x10; bb <= 0xFF; ++bb) {
    OFString v;
    // A block counts as free when no creator string can be read at its element, whether or not
    // values already lie in the block's own range.
    if (dataset->findAndGetOFString(DcmTagKey(group, static_cast<Uint16>(bb)), v).bad()) return bb;
  }
  return 0x10;
}

DcmElement* NewPrivateElement(const DcmTagKey& tag, const char* creator) {
  // The private rows must be registered before the tag is built, because DcmTag looks up its value
  // representation by creator at construction.
  ibdcm::RegisterPrivateDictionary();
  DcmTag t(tag, creator);
  return ibdcm::NewElement(t);
}

namespace {

// Owns the copied file object; ds and meta point into it and are valid only while file lives.
struct FileCopy {
  std::unique_ptr<DcmFileFormat> file;
  DcmDataset* ds = nullptr;
  DcmMetaInfo* meta = nullptr;
};

// A copy of the source with its pixels native and fully in memory, marked for the variant.
bool PrepareCopy(DcmFileFormat* source, const char* marker, FileCopy& c) {
  if (!source || !source->getDataset()) return false;
  c.file.reset(new (std::nothrow) DcmFileFormat(*source));
  if (!c.file) return false;
  c.ds = c.file->getDataset();
  c.meta = c.file->getMetaInfo();
  if (!c.ds || !c.meta) return false;
  if (c.file->loadAllDataIntoMemory().bad()) return false;
  // A source that is itself a wavelet file is decoded first; encapsulated sources too.
  if (ibwave::DecodeWaveletPixelData(c.file.get()).bad()) return false;
  // This asks for the syntax the data was read in. A wavelet file keeps its stream natively, so it
  // does not come through here; a JPEG source, for example, does and is decompressed.
  if (DcmXfer(c.ds->getOriginalXfer()).isEncapsulated() &&
      c.ds->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad())
    return false;
  // The marker goes in last: set any earlier, it would make the decode step above take a plain
  // source's native samples for a wavelet stream.
  return ibdcm::PutKeepValueString(*c.meta, DCM_ImplementationVersionName, marker).good();
}

struct Layout {
  Uint16 spp = 0, rows = 0, cols = 0, bits = 0, repr = 0;
  uint16_t format = 0;
  uint64_t bytes = 0;  // uncompressed size of one frame
};

bool ReadLayout(DcmDataset* ds, bool withRepresentation, Layout& l) {
  if (ds->findAndGetUint16(DCM_SamplesPerPixel, l.spp).bad() || ds->findAndGetUint16(DCM_Rows, l.rows).bad() ||
      ds->findAndGetUint16(DCM_Columns, l.cols).bad() || ds->findAndGetUint16(DCM_BitsAllocated, l.bits).bad())
    return false;
  // Only the lossy writer needs the sign, to find the range and shift the samples; for the
  // lossless one repr stays 0.
  if (withRepresentation && ds->findAndGetUint16(DCM_PixelRepresentation, l.repr).bad()) return false;
  if (l.rows == 0 || l.cols == 0) return false;
  // One stream holds one frame: multi-frame images are refused rather than cut to frame 1.
  Sint32 frames = 1;
  if (ds->findAndGetSint32(DCM_NumberOfFrames, frames).good() && frames > 1) return false;
  const uint64_t px = static_cast<uint64_t>(l.rows) * l.cols;
  if (l.spp == 1 && l.bits == 8) {
    l.format = ibwave::kPixelGrey8;
    l.bytes = px;
  } else if (l.spp == 1 && l.bits == 16) {
    l.format = ibwave::kPixelGrey16;
    l.bytes = px * 2;
  } else if (l.spp == 3 && l.bits == 8) {
    l.format = ibwave::kPixelRGB24;
    l.bytes = px * 3;
  } else {
    return false;
  }
  // The cap keeps later 32-bit casts exact: at most 2147483647 bytes of samples need a buffer of
  // 2415923198 bytes in Compress, still below 2^32. Rows and columns of 65535 in RGB would
  // otherwise come to nearly 13 billion bytes.
  return l.bytes <= 0x7FFFFFFFull;
}

// The native samples of the copy: at least one whole frame.
uint8_t* FrameBytes(DcmDataset* ds, const Layout& l) {
  DcmElement* px = nullptr;
  if (ds->findAndGetElement(DCM_PixelData, px, OFFalse).bad() || !px) return nullptr;
  Uint8* data = nullptr;
  if (px->getUint8Array(data).bad() || !data) return nullptr;
  // A longer value is accepted, as an odd frame carries a padding byte: 3 x 3 samples of 8 bits
  // are 9 bytes stored as 10. The returned pointer is the element's own buffer, so writing through
  // it changes the copy's Pixel Data.
  if (px->getLength() < l.bytes) return nullptr;
  return data;
}

bool Compress(const Layout& l, uint8_t* samples, uint32_t target, std::vector<uint8_t>& stream) {
  ibwave::WaveletImageDesc img;
  img.height = l.rows;
  img.width = l.cols;
  img.pixels = samples;
  // Counts samples, not pixels: an RGB line of 512 columns has 1536.
  img.lineSamples = static_cast<uint32_t>(l.spp) * l.cols;
  img.pixelFormat = l.format;
  img.xResolution = 72;
  img.yResolution = 72;
  // A lossless stream may come out larger than the samples (noise): leave it room.
  const uint64_t room = std::max<uint64_t>(target, l.bytes + l.bytes / 8 + 4096);
  try {
    stream.resize(room);
  } catch (const std::bad_alloc&) {
    return false;
  }
  uint32_t length = 0;
  // The buffer size and the target are separate limits. For a 512 x 512 image of 16 bits the
  // buffer is 524288 + 65536 + 4096 = 593920 bytes even if the target is a tenth of the samples.
  if (!ibwave::Compress(img, stream.data(), static_cast<uint32_t>(stream.size()), target, length)) return false;
  stream.resize(length);
  return true;
}

bool ReplacePixelData(DcmDataset* ds, const std::vector<uint8_t>& stream) {
  DcmPixelData* px = new (std::nothrow) DcmPixelData(DcmTag(DCM_PixelData, EVR_OW));
  if (!px) return false;
  // A successful insert hands px to the dataset and deletes the old Pixel Data, so a pointer from
  // FrameBytes is dangling afterwards. On failure px is still owned here.
  if (px->putUint8Array(stream.data(), static_cast<unsigned long>(stream.size())).bad() || ds->insert(px, OFTrue).bad()) {
    delete px;
    return false;
  }
  return true;
}

// A US element carrying the value; private tags take their representation from the rows of "VARN".
bool PutRangeValue(DcmItem* ds, const DcmTagKey& tag, Uint16 value, bool isPrivate) {
  DcmElement* e = isPrivate ? NewPrivateElement(tag, "VARN") : new (std::nothrow) DcmUnsignedShort(DcmTag(tag, EVR_US));
  if (!e) return false;
  if (e->putUint16(value).bad() || ds->insert(e, OFTrue).bad()) {
    delete e;
    return false;
  }
  return true;
}

std::string DiskPath(const char* path) { return KxLatin9ToUtf8(path); }

}  // namespace

int o_bSaveDicomToWaveletLossy(DcmFileFormat* file, const char* path, unsigned int ratio, bool standardRange) {
  if (!file || !path || ratio == 0) return 0;
  FileCopy c;
  if (!PrepareCopy(file, ibdcm::kWaveletLossyMarker, c)) return 0;
  Layout l;
  if (!ReadLayout(c.ds, true, l)) return 0;
  uint8_t* samples = FrameBytes(c.ds, l);
  if (!samples) return 0;
  int16_t sLo = 0, sHi = 0;
  uint16_t uLo = 0, uHi = 0;
  if (l.bits == 16) {
    const uint32_t byteCount = static_cast<uint32_t>(l.bytes);
    if (l.repr == 1) {
      GetMinMaxSigned16(reinterpret_cast<int16_t*>(samples), byteCount, &sLo, &sHi);
      // The range is kept as 16-bit patterns, since it is stored in unsigned elements: -1024
      // becomes 64512.
      uLo = static_cast<uint16_t>(sLo);
      uHi = static_cast<uint16_t>(sHi);
      if (sLo < 0) {
        // The compressed samples start at 0; the reader adds the smallest back.
        uint16_t* w = reinterpret_cast<uint16_t*>(samples);
        // The subtraction wraps modulo 65536. With a smallest value of -1024, the sample -1024
        // becomes 0 and 500 becomes 1524. Signed images without negative values are not shifted,
        // though their range is stored all the same.
        for (uint64_t i = 0; i < l.bytes / 2; ++i) w[i] = static_cast<uint16_t>(w[i] - uLo);
      }
    } else {
      GetMinMaxUnsigned16(reinterpret_cast<uint16_t*>(samples), byteCount, &uLo, &uHi);
    }
  }
  // Rounded down: 524288 bytes at ratio 10 give 52428. A ratio above the byte count gives 0, which
  // is refused below.
  const uint32_t target = static_cast<uint32_t>(std::trunc(static_cast<double>(l.bytes) / static_cast<double>(ratio)));
  std::vector<uint8_t> stream;
  if (target == 0 || !Compress(l, samples, target, stream)) return 0;
  // The target is a hard ceiling here; the buffer has room for more, so the length has to be
  // checked.
  if (stream.size() > target) return 0;
  if (!ReplacePixelData(c.ds, stream)) return 0;
  if (l.bits == 16) {
    if (standardRange) {
      if (!PutRangeValue(c.ds, DCM_SmallestImagePixelValue, uLo, false) ||
          !PutRangeValue(c.ds, DCM_LargestImagePixelValue, uHi, false))
        return 0;
    } else {
      // The block number forms the high byte of the element numbers: block 0x11 has its creator at
      // (0029,0011) and its values at (0029,1106) and (0029,1107).
      const int bb = FindFreePrivateBlock(c.ds, 0x0029);
      DcmElement* creator = NewPrivateElement(DcmTagKey(0x0029, static_cast<Uint16>(bb)), "VARN");
      // Private creators are of type LO by the standard, so the element can be made without the
      // dictionary.
      if (!creator) creator = new (std::nothrow) DcmLongString(DcmTag(DcmTagKey(0x0029, static_cast<Uint16>(bb)), EVR_LO));
      if (!creator) return 0;
      // The dictionary rows are looked up under "VARN", but the creator written is
      // kWaveletRangeCreator, the text ReadSampleRange searches for.
      if (creator->putString(kWaveletRangeCreator).bad() || c.ds->insert(creator, OFTrue).bad()) {
        delete creator;
        return 0;
      }
      if (!PutRangeValue(c.ds, DcmTagKey(0x0029, static_cast<Uint16>(bb << 8 | 0x06)), uLo, true) ||
          !PutRangeValue(c.ds, DcmTagKey(0x0029, static_cast<Uint16>(bb << 8 | 0x07)), uHi, true))
        return 0;
    }
  }
  const std::string disk = DiskPath(path);
  return ibdcm::SaveFile(*c.file, disk.c_str(), ibdcm::VXS_LittleEndianExplicit, true).good() ? 1 : 0;
}

int o_bSaveDicomToWaveletLossless(DcmFileFormat* file, const char* path) {
  if (!file || !path) return 0;
  // The syntax the source was read in, taken before the copy's pixels are made native.
  const E_TransferSyntax original = file->getDataset() ? file->getDataset()->getOriginalXfer() : EXS_Unknown;
  FileCopy c;
  if (!PrepareCopy(file, ibdcm::kWaveletLosslessMarker, c)) return 0;
  Layout l;
  if (!ReadLayout(c.ds, false, l)) return 0;
  uint8_t* samples = FrameBytes(c.ds, l);
  if (!samples) return 0;
  std::vector<uint8_t> stream;
  // The target is the full frame size and, unlike in the lossy writer, a longer stream is
  // accepted.
  if (!Compress(l, samples, static_cast<uint32_t>(l.bytes), stream)) return 0;
  if (!ReplacePixelData(c.ds, stream)) return 0;
  ibdcm::E_VarnTransferSyntax xfer = ibdcm::FromToolkitXfer(original);
  // The stream is stored as a plain native value, which an encapsulated syntax could not describe.
  if (xfer == ibdcm::VXS_Unknown || !DcmXfer(original).isNotEncapsulated()) xfer = ibdcm::VXS_LittleEndianExplicit;
  const std::string disk = DiskPath(path);
  return ibdcm::SaveFile(*c.file, disk.c_str(), xfer, true).good() ? 1 : 0;
}

namespace ibwave {

bool ReadSampleRange(DcmItem* ds, uint16_t& smallest, uint16_t& largest) {
  if (!ds) return false;
  bool found = false;
  Uint16 lo = 0, hi = 0;
  // The three placements are tried in turn and a later one overwrites an earlier one. A private
  // creator with a value missing ends the search with false even after the standard pair was read,
  // so the outputs count only when the result is true.
  if (ds->findAndGetUint16(DCM_SmallestImagePixelValue, lo).good() &&
      ds->findAndGetUint16(DCM_LargestImagePixelValue, hi).good()) {
    smallest = lo;
    largest = hi;
    found = true;
  }
  OFString old;
  // This placement has fixed element numbers outside the blocks 0x10 to 0xFF, so the block search
  // below cannot find it.
  if (ds->findAndGetOFString(DcmTagKey(0x0009, 0x0002), old).good() && old == kWaveletRangeCreator) {
    if (ds->findAndGetUint16(DcmTagKey(0x0029, 0x0106), lo).bad() ||
        ds->findAndGetUint16(DcmTagKey(0x0029, 0x0107), hi).bad())
      return false;
    smallest = lo;
    largest = hi;
    found = true;
  }
  const int bb = FindPrivateCreatorBlock(ds, kWaveletRangeCreator, 0x0029);
  if (bb >= 0x10) {
    if (ds->findAndGetUint16(DcmTagKey(0x0029, static_cast<Uint16>(bb << 8 | 0x06)), lo).bad() ||
        ds->findAndGetUint16(DcmTagKey(0x0029, static_cast<Uint16>(bb << 8 | 0x07)), hi).bad())
      return false;
    smallest = lo;
    largest = hi;
    found = true;
  }
  return found;
}

bool NeedsWaveletDecode(DcmFileFormat* file) {
  if (!file || !file->getDataset() || ibdcm::WaveletMarker(file).empty()) return false;
  DcmElement* px = nullptr;
  if (file->getDataset()->findAndGetElement(DCM_PixelData, px, OFFalse).bad() || !px) return false;
  // The marker stays in the meta header after decoding, so only the element's type tells samples
  // from stream. Its clone keeps that type, which is why PrepareCopy does not decode a copy of a
  // decoded file again.
  return dynamic_cast<DecodedPixelData*>(px) == nullptr;
}

OFCondition DecodeWaveletPixelData(DcmFileFormat* file) {
  if (!NeedsWaveletDecode(file)) return EC_Normal;
  DcmDataset* ds = file->getDataset();
  // Any marker other than the lossless one selects the lossy decoder.
  const bool lossless = ibdcm::WaveletMarker(file) == ibdcm::kWaveletLosslessMarker;
  const DcmCodecParameter* param = nullptr;
  const DcmCodec* codec =
      RegisteredWaveletDecoder(lossless ? WaveletSyntax::Lossless : WaveletSyntax::Lossy, &param);
  if (!codec) return makeOFCondition(OFM_dcmdata, 512, OF_error, "no decoder registered for the private wavelet syntax");
  DcmElement* old = nullptr;
  ds->findAndGetElement(DCM_PixelData, old, OFFalse);
  Uint8* value = nullptr;
  if (!old || old->getUint8Array(value).bad() || !value || old->getLength() == 0)
    return makeOFCondition(OFM_dcmdata, 0x5703, OF_error, "wavelet file without a stream in Pixel Data");
  // The stream wrapped as the first and only item of a pixel sequence (no offset table).
  std::unique_ptr<DcmPixelSequence> seq(new DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB)));
  DcmPixelItem* item = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
  // The value is copied into the item, so the dataset keeps its stream while the codec runs.
  if (item->putUint8Array(value, old->getLength()).bad() || seq->insert(item).bad()) {
    delete item;
    return EC_MemoryExhausted;
  }
  DcmStack stack;
  // Toolkit codecs expect the pixel element on top of the stack and its dataset beneath it, where
  // they read the image attributes.
  stack.push(ds);
  stack.push(old);
  std::unique_ptr<DecodedPixelData> decoded(new DecodedPixelData(DcmTag(DCM_PixelData, EVR_OW)));
  OFBool removeOld = OFFalse;
  OFCondition st = codec->decode(nullptr, seq.get(), *decoded, param, stack, removeOld);
  // On failure the stream is still the Pixel Data, so the file continues to count as undecoded.
  if (st.bad()) return st;
  // Inserting deletes the old element and passes ownership to the dataset; the pointer is released
  // only after success, else it would be freed twice or leak.
  st = ds->insert(decoded.get(), OFTrue);
  if (st.good()) decoded.release();
  return st;
}

}  // namespace ibwave
