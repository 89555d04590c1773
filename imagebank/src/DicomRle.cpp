// Our DICOM RLE frame decoder and its place in the toolkit's codec list (see DicomRle.h).
#include "DicomRle.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfcache.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrleccd.h>
#include <dcmtk/dcmdata/dcrlecp.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace ibdcm::rle {

namespace {

constexpr uint32_t kHeaderBytes = 64;

bool HostIsLittleEndian() {
  const uint16_t one = 1;
  uint8_t first = 0;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

uint32_t LittleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Where one segment's bytes go: `count` bytes, `stride` apart from `base`.
struct Plane {
  uint8_t* base;
  size_t stride;
  size_t count;
};

// Writes `n` copies of `value` at positions done.. of the plane.
inline void Fill(const Plane& plane, size_t done, uint8_t value, size_t n) {
  if (plane.stride == 1) {
    std::memset(plane.base + done, value, n);
    return;
  }
  uint8_t* p = plane.base + done * plane.stride;
  for (size_t i = 0; i < n; ++i, p += plane.stride) *p = value;
}

inline void Copy(const Plane& plane, size_t done, const uint8_t* from, size_t n) {
  if (plane.stride == 1) {
    std::memcpy(plane.base + done, from, n);
    return;
  }
  uint8_t* p = plane.base + done * plane.stride;
  for (size_t i = 0; i < n; ++i, p += plane.stride) *p = from[i];
}

// Decodes the PackBits bytes [begin, end) of the stream into the plane, stopping once the plane
// is full (bytes after that are padding and ignored). A run announcing more bytes than the
// plane has left is an error; a plane left short is filled and reported (ShortSegment).
Error DecodeSegment(FrameStream& in, uint64_t begin, uint64_t end, const Plane& plane, Outcome& outcome) {
  size_t done = 0;
  size_t literal = 0;  // literal bytes still to copy from the stream
  size_t repeat = 0;   // copies of the next stream byte still to write
  uint64_t at = begin;
  while (at < end && done < plane.count) {
    const uint8_t* data = nullptr;
    size_t avail = in.Bytes(at, data);
    if (avail == 0) return Error::Unreadable;
    if (avail > end - at) avail = static_cast<size_t>(end - at);
    const uint8_t* p = data;
    const uint8_t* const stop = data + avail;
    while (p < stop && done < plane.count) {
      if (literal) {
        const size_t n = std::min(literal, static_cast<size_t>(stop - p));
        Copy(plane, done, p, n);
        done += n;
        p += n;
        literal -= n;
      } else if (repeat) {
        Fill(plane, done, *p++, repeat);
        done += repeat;
        repeat = 0;
      } else {
        const uint8_t control = *p++;
        if (control < 128) {
          literal = static_cast<size_t>(control) + 1;
        } else if (control > 128) {
          repeat = 257 - static_cast<size_t>(control);
        } else {
          outcome.noOpControl = true;
          continue;
        }
        // A run longer than what is left of the plane is damage, not padding.
        if ((literal ? literal : repeat) > plane.count - done) return Error::RunOverflow;
      }
    }
    at += static_cast<uint64_t>(p - data);
  }
  if (done < plane.count) {
    // The rest of a short plane repeats its last byte (zero when it has none), as the
    // toolkit fills it; whether a short plane is accepted at all is the caller's rule.
    const uint8_t last = done ? plane.base[(done - 1) * plane.stride] : 0;
    Fill(plane, done, last, plane.count - done);
    return Error::ShortSegment;
  }
  return Error::None;
}

thread_local bool t_ownDecoding = false;

}  // namespace

bool Decodable(const FrameForm& form) {
  if (form.rows == 0 || form.columns == 0) return false;
  return (form.samples == 1 && (form.sampleBytes == 1 || form.sampleBytes == 2)) ||
         (form.samples == 3 && form.sampleBytes == 1);
}

size_t FrameBytes(const FrameForm& form) {
  if (!Decodable(form)) return 0;
  const uint64_t bytes = static_cast<uint64_t>(form.rows) * form.columns * form.samples * form.sampleBytes;
  return bytes > 0xFFFFFFFEull ? 0 : static_cast<size_t>(bytes);
}

const char* ErrorText(Error error) {
  switch (error) {
    case Error::None: return "no error";
    case Error::ShortHeader: return "the RLE frame is shorter than its 64-byte header";
    case Error::SegmentCount: return "the RLE header's segment count does not match the image's samples and bits";
    case Error::OffsetInHeader: return "an RLE segment starts inside the 64-byte header";
    case Error::OffsetOrder: return "an RLE segment starts before the segment ahead of it";
    case Error::OffsetPastEnd: return "an RLE segment starts past the end of the frame's data";
    case Error::RunOverflow: return "an RLE run writes past the end of its segment";
    case Error::ShortSegment: return "an RLE segment ends before its byte plane is complete";
    case Error::Unreadable: return "the RLE frame's data could not be read";
  }
  return "unknown RLE error";
}

Outcome DecodeFrame(FrameStream& in, const FrameForm& form, uint8_t* out) {
  Outcome outcome;
  const size_t frameBytes = FrameBytes(form);
  if (frameBytes == 0 || !out) {
    outcome.error = Error::SegmentCount;
    return outcome;
  }
  const uint64_t size = in.Size();
  if (size < kHeaderBytes) {
    outcome.error = Error::ShortHeader;
    return outcome;
  }
  uint8_t header[kHeaderBytes];
  for (uint32_t got = 0; got < kHeaderBytes;) {
    const uint8_t* data = nullptr;
    const size_t n = std::min<size_t>(in.Bytes(got, data), kHeaderBytes - got);
    if (n == 0) {
      outcome.error = Error::Unreadable;
      return outcome;
    }
    std::memcpy(header + got, data, n);
    got += static_cast<uint32_t>(n);
  }
  const uint32_t segments = LittleEndian32(header);
  if (segments < 1 || segments > 15 || segments != static_cast<uint32_t>(form.samples) * form.sampleBytes) {
    outcome.error = Error::SegmentCount;
    return outcome;
  }
  uint32_t offsets[15];
  for (uint32_t s = 0; s < segments; ++s) {
    offsets[s] = LittleEndian32(header + 4 + 4 * s);
    if (offsets[s] > size) outcome.error = Error::OffsetPastEnd;  // told first: the worst damage
  }
  for (uint32_t s = 0; s < segments && outcome.ok(); ++s) {
    if (offsets[s] < kHeaderBytes) outcome.error = Error::OffsetInHeader;
    else if (s > 0 && offsets[s] < offsets[s - 1]) outcome.error = Error::OffsetOrder;
  }
  if (!outcome.ok()) return outcome;

  const size_t pixels = static_cast<size_t>(form.rows) * form.columns;
  const bool little = HostIsLittleEndian();
  for (uint32_t s = 0; s < segments; ++s) {
    // Segment s holds byte s % sampleBytes (most significant first) of sample s / sampleBytes.
    const size_t sample = s / form.sampleBytes;
    const size_t significance = s % form.sampleBytes;
    const size_t byteInSample = little ? form.sampleBytes - 1 - significance : significance;
    Plane plane{};
    plane.count = pixels;
    if (form.planar || form.samples == 1) {
      plane.base = out + sample * pixels * form.sampleBytes + byteInSample;
      plane.stride = form.sampleBytes;
    } else {
      plane.base = out + sample * form.sampleBytes + byteInSample;
      plane.stride = static_cast<size_t>(form.samples) * form.sampleBytes;
    }
    const uint64_t end = s + 1 < segments ? offsets[s + 1] : size;
    Error error = DecodeSegment(in, offsets[s], end, plane, outcome);
    // A short plane is accepted where the toolkit accepts it: the last segment, and any
    // segment of colour by plane in 8-bit samples; elsewhere it is an error.
    if (error == Error::ShortSegment && (s + 1 == segments || (form.samples == 3 && form.planar))) error = Error::None;
    if (error != Error::None) {
      outcome.error = error;
      return outcome;
    }
  }
  return outcome;
}

OwnDecoding::OwnDecoding() : m_was(t_ownDecoding) { t_ownDecoding = true; }
OwnDecoding::~OwnDecoding() { t_ownDecoding = m_was; }

namespace {

// The bytes of fragments [first, last) of a pixel sequence as one stream. A fragment whose value
// is in memory is read where it lies; one left in the file is read in pieces through a file
// cache, never loaded into the dataset whole.
class ItemStream : public FrameStream {
 public:
  ItemStream(DcmPixelSequence* seq, Uint32 first, Uint32 last) : m_first(first) {
    uint64_t start = 0;
    for (Uint32 i = first; i < last; ++i) {
      DcmPixelItem* item = nullptr;
      if (seq->getItem(item, i).bad() || !item) break;
      m_items.push_back(item);
      m_starts.push_back(start);
      start += item->getLength();
    }
    m_size = start;
  }
  uint64_t Size() const override { return m_size; }
  size_t Bytes(uint64_t offset, const uint8_t*& data) override {
    if (offset >= m_size || m_items.empty()) return 0;
    const size_t i = static_cast<size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), offset) - m_starts.begin()) - 1;
    DcmPixelItem* item = m_items[i];
    const Uint32 length = item->getLength();
    const Uint32 inItem = static_cast<Uint32>(offset - m_starts[i]);
    if (inItem >= length) return 0;
    m_touched = std::max<Uint32>(m_touched, m_first + static_cast<Uint32>(i));
    if (item->valueLoaded()) {
      Uint8* value = nullptr;
      if (item->getUint8Array(value).bad() || !value) return 0;
      data = value + inItem;
      return length - inItem;
    }
    if (m_chunkItem == i && inItem >= m_chunkStart && inItem < m_chunkStart + m_chunkBytes) {
      data = m_chunk.data() + (inItem - m_chunkStart);
      return m_chunkStart + m_chunkBytes - inItem;
    }
    const Uint32 n = std::min<Uint32>(kChunk, length - inItem);
    try {
      if (m_chunk.size() < n) m_chunk.resize(kChunk);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    if (item->getPartialValue(m_chunk.data(), inItem, n, &m_cache).bad()) return 0;
    m_chunkItem = i;
    m_chunkStart = inItem;
    m_chunkBytes = n;
    data = m_chunk.data();
    return n;
  }
  // The item after the last one read.
  Uint32 NextItem() const { return m_touched + 1; }

 private:
  static constexpr Uint32 kChunk = 64 * 1024;
  Uint32 m_first;
  std::vector<DcmPixelItem*> m_items;
  std::vector<uint64_t> m_starts;
  uint64_t m_size = 0;
  Uint32 m_touched = 0;
  std::vector<Uint8> m_chunk;
  size_t m_chunkItem = static_cast<size_t>(-1);
  Uint32 m_chunkStart = 0;
  Uint32 m_chunkBytes = 0;
  DcmFileCache m_cache;
};

// The toolkit's RLE decoder with its frame decoding done by DecodeFrame on a thread inside an
// OwnDecoding scope, for the forms decoded here; the rest (whole-element decoding, encoding,
// other forms, other threads) is the toolkit's own.
class OwnRleDecoder : public DcmRLECodecDecoder {
 public:
  OFCondition decodeFrame(const DcmRepresentationParameter* fromParam, DcmPixelSequence* fromPixSeq,
                          const DcmCodecParameter* cp, DcmItem* dataset, Uint32 frameNo, Uint32& startFragment,
                          void* buffer, Uint32 bufSize, OFString& decompressedColorModel) const override {
    if (!t_ownDecoding || !fromPixSeq || !dataset || !buffer)
      return DcmRLECodecDecoder::decodeFrame(fromParam, fromPixSeq, cp, dataset, frameNo, startFragment, buffer, bufSize,
                                             decompressedColorModel);
    Uint16 spp = 0, rows = 0, columns = 0, allocated = 0, planar = 0;
    FrameForm form;
    bool known = dataset->findAndGetUint16(DCM_SamplesPerPixel, spp).good() &&
                 dataset->findAndGetUint16(DCM_Rows, rows).good() &&
                 dataset->findAndGetUint16(DCM_Columns, columns).good() &&
                 dataset->findAndGetUint16(DCM_BitsAllocated, allocated).good() && allocated % 8 == 0 &&
                 (spp <= 1 || dataset->findAndGetUint16(DCM_PlanarConfiguration, planar).good());
    if (known) {
      form.rows = rows;
      form.columns = columns;
      form.samples = spp;
      form.sampleBytes = static_cast<uint16_t>(allocated / 8);
      form.planar = planar == 1;
    }
    const size_t frameBytes = known ? FrameBytes(form) : 0;
    if (frameBytes == 0 || bufSize < frameBytes)
      return DcmRLECodecDecoder::decodeFrame(fromParam, fromPixSeq, cp, dataset, frameNo, startFragment, buffer, bufSize,
                                             decompressedColorModel);
    Sint32 frames = 1;
    if (dataset->findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1) frames = 1;
    if (frameNo >= static_cast<Uint32>(frames)) return EC_IllegalCall;

    // The frame's fragments: from its first (as the toolkit finds it) up to the next frame's
    // first, or to the end of the sequence when that is not known.
    Uint32 first = startFragment;
    if (first == 0) {
      const OFCondition found = determineStartFragment(frameNo, frames, fromPixSeq, first);
      if (found.bad()) return found;
    }
    Uint32 last = static_cast<Uint32>(fromPixSeq->card());
    bool lastKnown = false;
    if (frameNo + 1 < static_cast<Uint32>(frames)) {
      Uint32 next = 0;
      if (determineStartFragment(frameNo + 1, frames, fromPixSeq, next).good() && next > first && next <= last) {
        last = next;
        lastKnown = true;
      }
    }
    if (first >= last) return EC_IllegalCall;
    ItemStream stream(fromPixSeq, first, last);
    const Outcome outcome = DecodeFrame(stream, form, static_cast<uint8_t*>(buffer));
    if (!outcome.ok()) return makeOFCondition(OFM_dcmdata, OFCondition(EC_CannotChangeRepresentation).code(), OF_error,
                                              ErrorText(outcome.error));
    startFragment = lastKnown ? last : stream.NextItem();
    return dataset->findAndGetOFString(DCM_PhotometricInterpretation, decompressedColorModel);
  }
};

std::mutex g_mutex;
OwnRleDecoder* g_codec = nullptr;
DcmRLECodecParameter* g_parameter = nullptr;

}  // namespace

void RegisterCodec() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_codec) return;
  // The parameters of the toolkit's own registration's defaults.
  g_parameter = new DcmRLECodecParameter();
  g_codec = new OwnRleDecoder();
  DcmCodecList::registerCodec(g_codec, nullptr, g_parameter);
}

void DeregisterCodec() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_codec) return;
  DcmCodecList::deregisterCodec(g_codec);
  delete g_codec;
  delete g_parameter;
  g_codec = nullptr;
  g_parameter = nullptr;
}

}  // namespace ibdcm::rle
