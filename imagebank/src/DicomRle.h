// Our decoder of DICOM RLE frames (the RLE Lossless transfer syntax): a 64-byte header with
// the segment count and offsets, then PackBits segments, one per byte plane of each sample,
// most significant byte first. Each segment is decoded straight into the frame's final sample
// layout (no byte-plane buffer), and the encoded bytes are read where they lie when they are in
// memory. Private to the image library; the toolkit-free part is usable on its own (tests and
// fuzzing), the codec part hooks it into the toolkit's frame decoding for the library's loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class DcmItem;
class DcmPixelSequence;

namespace ibdcm::rle {

// The encoded bytes of one frame: its fragments one after the other, read as one stream
// (segment offsets count from the start of the frame's first fragment).
class FrameStream {
 public:
  virtual ~FrameStream() = default;
  // Length of the whole stream in bytes.
  virtual uint64_t Size() const = 0;
  // Points `data` at contiguous bytes of the stream starting at `offset` (< Size()) and returns
  // how many there are; 0 when they cannot be read.
  virtual size_t Bytes(uint64_t offset, const uint8_t*& data) = 0;
};

// A stream over one block of memory.
class MemoryStream : public FrameStream {
 public:
  MemoryStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint64_t Size() const override { return m_size; }
  size_t Bytes(uint64_t offset, const uint8_t*& data) override {
    if (offset >= m_size) return 0;
    data = m_data + offset;
    return m_size - static_cast<size_t>(offset);
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
};

// What a frame decodes to: rows x columns pixels of `samples` samples of `sampleBytes` bytes,
// in host byte order, colour by pixel or (planar) by plane.
struct FrameForm {
  uint32_t rows = 0;
  uint32_t columns = 0;
  uint16_t samples = 1;
  uint16_t sampleBytes = 1;
  bool planar = false;
};

// The forms decoded here: one sample of 8 or 16 bits (grey, palette colour), three samples of
// 8 bits (RGB, YBR); others are left to the toolkit.
bool Decodable(const FrameForm& form);
// Bytes of one decoded frame (0 for a form not decoded here or too large).
size_t FrameBytes(const FrameForm& form);

// Why a frame did not decode.
enum class Error {
  None,
  ShortHeader,         // fewer than 64 bytes
  SegmentCount,        // not 1..15, or not one per byte of every sample
  OffsetInHeader,      // a segment starts inside the 64-byte header
  OffsetOrder,         // a segment starts before the one ahead of it
  OffsetPastEnd,       // a segment starts past the end of the frame's bytes
  RunOverflow,         // a run writes past the end of its segment's byte plane
  ShortSegment,        // a segment ends before its byte plane is full (see DecodeFrame)
  Unreadable,          // the frame's bytes could not be read
};
const char* ErrorText(Error error);

struct Outcome {
  Error error = Error::None;
  // A -128 control byte was met (a no-op: nothing is written).
  bool noOpControl = false;
  bool ok() const { return error == Error::None; }
};

// Decodes one frame from `in` into `out` (FrameBytes(form) bytes). Bytes after a full byte
// plane are padding. A segment that ends before its plane is full is accepted, as the toolkit
// accepts it, when it is the last segment or the frame is 8-bit colour by plane (the rest of
// the plane repeats its last byte); any other is an error. Unlike the toolkit, a -128 control
// byte writes nothing (the toolkit repeats the next byte 129 times), a run writing past the
// end of its plane is an error (the toolkit cuts it), and so are segment offsets inside the
// header or past the frame's end (the toolkit reads outside the fragment there).
Outcome DecodeFrame(FrameStream& in, const FrameForm& form, uint8_t* out);

// While an object of this class lives on a thread, the toolkit's RLE frame decoding on that
// thread (frame-wise images, frames read one by one) goes through DecodeFrame; elsewhere the
// toolkit's own decoder runs (other users of the toolkit in the process, and the reference
// decoding of the tests).
class OwnDecoding {
 public:
  OwnDecoding();
  ~OwnDecoding();
  OwnDecoding(const OwnDecoding&) = delete;
  OwnDecoding& operator=(const OwnDecoding&) = delete;

 private:
  bool m_was;
};

// Puts our decoder in front of the toolkit's RLE decoder in its codec list, and takes it out.
void RegisterCodec();
void DeregisterCodec();

}  // namespace ibdcm::rle
