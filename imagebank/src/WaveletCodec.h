// The wavelet codec of the private wavelet files and the registration of every codec the
// system uses with the DICOM toolkit.
//
// The codec keeps the six-call protocol of the records below: an encoder size query and
// encode, a header work-size query, a header read, a decoder size query and decode. The
// caller owns every work buffer. Streams are a short header (colour type, width, height,
// resolutions) followed by a wavelet codestream: the reversible 5/3 transform when the
// target size is the uncompressed size (lossless), else the irreversible 9/7 transform
// with rate control to the target size.
#pragma once

#include <imagebank/DicomTypes.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dccodec.h>

#include <cstddef>
#include <cstdint>

namespace ibwave {

// Pixel formats of the image descriptor.
constexpr uint16_t kPixelGrey8 = 0;
constexpr uint16_t kPixelGrey16 = 32;
constexpr uint16_t kPixelRGB24 = 16;
// Colour types of the stream.
constexpr int16_t kColourGrey8 = 1;
constexpr int16_t kColourRGB24 = 2;
constexpr int16_t kColourGrey16 = 17;
constexpr int16_t kColourGrey16Alt = 22;

// The uncompressed image: input of compression, output of decompression.
struct WaveletImageDesc {
  uint32_t height = 0;
  uint32_t width = 0;
  void* pixels = nullptr;
  uint32_t lineSamples = 0;  // samples per pixel x width
  uint16_t pixelFormat = 0;
  uint32_t xResolution = 0;
  uint32_t yResolution = 0;
  uint32_t maxValue = 0;
};

struct WaveletEncodeParams {
  uint32_t height = 0;
  uint16_t passes = 0;      // 3
  uint8_t* output = nullptr;
  uint32_t outputSize = 0;
  uint32_t compressedLength = 0;  // written by the codec
  uint32_t targetSize = 0;        // uncompressed size for a lossless stream
  uint16_t blockSize = 0;   // 1024
  uint16_t levels = 0;      // 6: wavelet decomposition levels
  uint16_t colourType = 0;
};

struct WaveletDecodeParams {
  uint32_t height = 0;
  uint16_t passes = 0;
  const uint8_t* stream = nullptr;
  uint32_t streamLength = 0;
  uint32_t uncompressedSize = 0;
  uint16_t blockSize = 0;
  void* scratch = nullptr;  // 16 bytes owned by the caller
};

struct WaveletStreamInfo {
  uint16_t height = 0;
  uint32_t width = 0;
  uint32_t xResolution = 0;
  uint32_t yResolution = 0;
  int16_t colourType = 0;
};

// Five work buffers: the codec writes the sizes, the caller allocates them zero-filled.
struct WaveletWorkBuffers {
  uint32_t size[5] = {0, 0, 0, 0, 0};
  void* buffer[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};

// The six calls; each answers 0 on success, anything else on failure.
uint16_t WlEncodeSizes(const WaveletImageDesc* image, const WaveletEncodeParams* params, WaveletWorkBuffers* work);
uint16_t WlEncode(const WaveletImageDesc* image, WaveletEncodeParams* params, WaveletWorkBuffers* work);
uint16_t WlHeaderSize(WaveletWorkBuffers* work);
uint16_t WlReadHeader(WaveletStreamInfo* info, const WaveletDecodeParams* params, WaveletWorkBuffers* work);
uint16_t WlDecodeSizes(const WaveletImageDesc* image, const WaveletDecodeParams* params, WaveletWorkBuffers* work);
uint16_t WlDecode(WaveletImageDesc* image, const WaveletDecodeParams* params, WaveletWorkBuffers* work);

// Compression through the six-call protocol: true with the stream in params.output and its
// length in params.compressedLength.
bool Compress(const WaveletImageDesc& image, uint8_t* output, uint32_t outputSize, uint32_t targetSize,
              uint32_t& compressedLength);

// The stream header alone (no decoding).
bool ReadStreamInfo(const uint8_t* stream, uint32_t length, WaveletStreamInfo& info);

// Samples and bits of a colour type; false for an unsupported type.
bool ColourTypeLayout(int16_t colourType, int& samples, int& bits);

// Decompression into `output` of `outputSize` bytes. When `expectSamples`/`expectBits`/
// `expectWidth`/`expectHeight` are not 0 the stream must agree with them (checked before
// any pixel is decoded).
bool Decompress(const uint8_t* stream, uint32_t length, void* output, uint32_t outputSize, int expectSamples,
                int expectBits, uint32_t expectWidth, uint32_t expectHeight, WaveletStreamInfo* infoOut = nullptr);

// The two private syntaxes. They have no value in the toolkit's transfer-syntax type and
// are never stored in it: the toolkit never chooses these decoders, the loaders call them.
enum class WaveletSyntax : uint8_t { Lossy, Lossless };

}  // namespace ibwave

// Codec parameter of the wavelet decoders: the new-instance switch.
class DcmWaveletCodecParameter : public DcmCodecParameter {
 public:
  explicit DcmWaveletCodecParameter(bool newInstance = false) : m_bNewInstance(newInstance) {}
  DcmWaveletCodecParameter(const DcmWaveletCodecParameter&) = default;
  ~DcmWaveletCodecParameter() override = default;
  DcmCodecParameter* clone() const override { return new DcmWaveletCodecParameter(*this); }
  const char* className() const override { return "DcmWaveletCodecParameter"; }
  bool NewInstance() const { return m_bNewInstance; }

 private:
  bool m_bNewInstance;
};

// Decoders of the two private syntaxes (decode only: every encode is an illegal call). They
// claim no change between the toolkit's own syntaxes.
class DcmWaveletCodecDecoderBase : public DcmCodec {
 public:
  OFCondition decodeFrame(const DcmRepresentationParameter* fromParam, DcmPixelSequence* fromPixSeq,
                          const DcmCodecParameter* cp, DcmItem* dataset, Uint32 frameNo, Uint32& startFragment,
                          void* buffer, Uint32 bufSize, OFString& decompressedColorModel) const override;
  OFCondition encode(const Uint16* pixelData, const Uint32 length, const DcmRepresentationParameter* toRepParam,
                     DcmPixelSequence*& pixSeq, const DcmCodecParameter* cp, DcmStack& objStack,
                     OFBool& removeOldRep) const override;
  OFCondition encode(const E_TransferSyntax fromRepType, const DcmRepresentationParameter* fromRepParam,
                     DcmPixelSequence* fromPixSeq, const DcmRepresentationParameter* toRepParam,
                     DcmPixelSequence*& toPixSeq, const DcmCodecParameter* cp, DcmStack& objStack,
                     OFBool& removeOldRep) const override;
  OFCondition determineDecompressedColorModel(const DcmRepresentationParameter* fromParam, DcmPixelSequence* fromPixSeq,
                                              const DcmCodecParameter* cp, DcmItem* dataset,
                                              OFString& decompressedColorModel) const override;
};

class DcmWaveletLossyCodecDecoder : public DcmWaveletCodecDecoderBase {
 public:
  OFCondition decode(const DcmRepresentationParameter* fromRepParam, DcmPixelSequence* pixSeq,
                     DcmPolymorphOBOW& uncompressedPixelData, const DcmCodecParameter* cp, const DcmStack& objStack,
                     OFBool& removeOldRep) const override;
  OFBool canChangeCoding(const E_TransferSyntax oldRepType, const E_TransferSyntax newRepType) const override;
};

class DcmWaveletLosslessCodecDecoder : public DcmWaveletCodecDecoderBase {
 public:
  OFCondition decode(const DcmRepresentationParameter* fromRepParam, DcmPixelSequence* pixSeq,
                     DcmPolymorphOBOW& uncompressedPixelData, const DcmCodecParameter* cp, const DcmStack& objStack,
                     OFBool& removeOldRep) const override;
  OFBool canChangeCoding(const E_TransferSyntax oldRepType, const E_TransferSyntax newRepType) const override;
};

// Registration of the wavelet decoders (once per process; the second call changes nothing).
void RegisterWaveletCodecs(bool newInstance);
void DeregisterWaveletCodecs();
bool WaveletCodecsRegistered();
// The registered decoder of a private syntax with its parameter, or null when not registered.
const DcmCodec* RegisteredWaveletDecoder(ibwave::WaveletSyntax syntax, const DcmCodecParameter** param);

// o_vRegisterCodecs and o_vDeregisterCodecs (every codec of the system) are public:
// <imagebank/DicomTypes.h>.
