// Whole-image toolkit images of multi-frame files built frame by frame into their final samples
// (see DicomToolkit.h, CreateWholeImageByFrames).
#include "DicomToolkit.h"
#include "DicomRle.h"
#include "WaveletFile.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfcache.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmimgle/dimopxt.h>
#include <dcmtk/dcmimgle/dipixel.h>
#include <dcmtk/dcmimgle/diutils.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/oflog/spi/filter.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <memory>
#include <new>
#include <vector>

namespace ibdcm {

namespace {

// The rendered image of the built dataset, owning the file object it was read from (as an
// image made with the take-over flag owns its file): deleting it releases both.
class BuiltImage : public DicomImage {
 public:
  BuiltImage(DcmDataset* built, unsigned long flags, unsigned long frames, DcmFileFormat* file)
      : DicomImage(built, EXS_LittleEndianExplicit, flags | CIF_TakeOverExternalDataset, 0UL, frames), m_file(file) {}
  ~BuiltImage() override { delete m_file; }
  void Disown() { m_file = nullptr; }

 private:
  DcmFileFormat* m_file;
};

// The image modules warn that the stored pixel count (one frame) differs from the computed one
// (every frame) while a built image is made: that difference is the point here. A filter put
// in front of the toolkit's appenders once, when the library is loaded (before any thread
// logs), drops the image modules' warnings of the thread making a built image meanwhile;
// levels, other threads and other messages are untouched. The program's own appender
// (RouteToolkitLog) gets the same filter; another logging set-up made later (new appenders)
// shows those warnings again.
thread_local bool t_makingBuiltImage = false;

class BuiltImageWarnings : public dcmtk::log4cplus::spi::Filter {
 public:
  dcmtk::log4cplus::spi::FilterResult decide(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) const override {
    if (!t_makingBuiltImage || event.getLogLevel() != OFLogger::WARN_LOG_LEVEL)
      return dcmtk::log4cplus::spi::NEUTRAL;
    const auto& name = event.getLoggerName();
    return (name.compare(0, 14, "dcmtk.dcmimgle") == 0 || name.compare(0, 14, "dcmtk.dcmimage") == 0)
               ? dcmtk::log4cplus::spi::DENY
               : dcmtk::log4cplus::spi::NEUTRAL;
  }
};

const bool g_builtImageFilter = [] {
  dcmtk::log4cplus::SharedAppenderPtrList appenders = dcmtk::log4cplus::Logger::getRoot().getAllAppenders();
  for (auto& appender : appenders) QuietBuiltImageWarnings(*appender);
  return true;
}();

class QuietCountWarnings {
 public:
  QuietCountWarnings() : m_was(t_makingBuiltImage) { t_makingBuiltImage = true; }
  ~QuietCountWarnings() { t_makingBuiltImage = m_was; }
  QuietCountWarnings(const QuietCountWarnings&) = delete;
  QuietCountWarnings& operator=(const QuietCountWarnings&) = delete;

 private:
  bool m_was;
};

// `built` with `pixels` (native: bytes, or host-order words when `words`) as its Pixel Data;
// null, and `built` deleted, when they cannot be put.
DcmDataset* WithPixels(DcmDataset* built, const Uint8* pixels, unsigned long bytes, bool words) {
  auto* px = new DcmPixelData(DCM_PixelData);
  const OFCondition put = words ? px->putUint16Array(reinterpret_cast<const Uint16*>(pixels), bytes / 2)
                                : px->putUint8Array(pixels, bytes);
  if (put.bad() || built->insert(px, OFTrue).bad()) {
    delete px;
    delete built;
    return nullptr;
  }
  return built;
}

// A dataset holding every top-level attribute of `source` but the Pixel Data, which is
// `pixels` (native: bytes, or host-order words when `words`) instead.
DcmDataset* HeaderWithPixels(DcmDataset* source, const Uint8* pixels, unsigned long bytes, bool words = false) {
  DcmDataset* built = NewDataset();
  for (unsigned long i = 0; i < source->card(); ++i) {
    DcmElement* e = source->getElement(i);
    if (!e || e->getTag() == DCM_PixelData) continue;
    DcmElement* copy = OFstatic_cast(DcmElement*, e->clone());
    if (!copy || built->insert(copy, OFTrue).bad()) {
      delete copy;
      delete built;
      return nullptr;
    }
  }
  return WithPixels(built, pixels, bytes, words);
}

// The header a grey built image reads: the file's own dataset, searched in place, with a Pixel
// Data of its own. A copy of every attribute (some thousands of bytes of toolkit elements an
// image, for all the images of a series) would only be read by the toolkit's image set-up:
// the image keeps what it takes from them (sizes, representation, windows) and the program
// reads the file's dataset. The source is the file object's dataset, which the built image
// owns and deletes before this header (which reads nothing of it while it goes); nothing is
// written into the source through it.
class SharedHeader : public DcmDataset {
 public:
  explicit SharedHeader(DcmDataset* source) : m_source(source) {}
  SharedHeader(const SharedHeader&) = delete;
  SharedHeader& operator=(const SharedHeader&) = delete;

  using DcmDataset::search;
  OFCondition search(const DcmTagKey& tag, DcmStack& resultStack, E_SearchMode mode = ESM_fromHere,
                     OFBool searchIntoSub = OFTrue) override {
    if (tag == DCM_PixelData) return DcmDataset::search(tag, resultStack, mode, searchIntoSub);
    return m_source->search(tag, resultStack, mode, searchIntoSub);
  }

 private:
  DcmDataset* m_source;
};

// `source`'s attributes (shared, see SharedHeader) with `pixels` as the Pixel Data.
DcmDataset* SharedHeaderWithPixels(DcmDataset* source, const Uint8* pixels, unsigned long bytes, bool words) {
  return WithPixels(new SharedHeader(source), pixels, bytes, words);
}

// The smallest single frame built into its samples (a 512 x 512 frame of 8 bits and more).
constexpr unsigned long kSingleFrameBuildBytes = 256 * 1024;

// Whether the Pixel Data's value (native) or any of its fragments (encapsulated) is left in the
// file, to be read when asked for.
bool SamplesOnFile(DcmDataset* ds, DcmPixelData* px) {
  const E_TransferSyntax xfer = ds->getOriginalXfer();
  DcmPixelSequence* seq = nullptr;
  if (!DcmXfer(xfer).isEncapsulated()) return !px->valueLoaded();
  if (px->getEncapsulatedRepresentation(xfer, nullptr, seq).bad() || !seq) return false;
  for (unsigned long i = 0; i < seq->card(); ++i) {
    DcmPixelItem* item = nullptr;
    if (seq->getItem(item, i).good() && item && !item->valueLoaded()) return true;
  }
  return false;
}

int SampleBytes(const DiPixel* pixels) {
  switch (pixels->getRepresentation()) {
    case EPR_Uint8: return 1;
    case EPR_Uint16: return 2;
    default: return 0;
  }
}

// Reads the frames one by one through the Pixel Data element's frame access (native data is
// read from the file or memory, encapsulated data decoded by the registered codec) and
// releases the encoded fragments of each frame once it is decoded when they can be read
// again from the file.
class FrameReader {
 public:
  // The frame buffer is made when a frame is first read into it (frames read straight into
  // their final samples need none).
  FrameReader(DcmDataset* ds, DcmPixelData* px, unsigned long frameBytes)
      : m_ds(ds), m_px(px), m_bytes(frameBytes) {
    DcmPixelSequence* seq = nullptr;
    const E_TransferSyntax xfer = ds->getOriginalXfer();
    if (DcmXfer(xfer).isEncapsulated() && px->getEncapsulatedRepresentation(xfer, nullptr, seq).good()) m_seq = seq;
  }
  // Reads `frame` into the reader's buffer, or into `into` (of the frame's even size in bytes).
  bool Read(unsigned long frame, OFString& model, Uint8* into = nullptr) {
    model.clear();
    if (!into) {
      try {
        m_buffer.resize(m_bytes + (m_bytes & 1));
      } catch (const std::bad_alloc&) {
        return false;
      }
      into = m_buffer.data();
    }
    const Uint32 before = m_fragment;
    if (m_px->getUncompressedFrame(m_ds, static_cast<Uint32>(frame), m_fragment, into,
                                   static_cast<Uint32>(m_bytes + (m_bytes & 1)), model, &m_cache)
            .bad())
      return false;
    if (m_seq && before != 0)
      for (Uint32 i = before; i < m_fragment && i < m_seq->card(); ++i) {
        DcmPixelItem* item = nullptr;
        if (m_seq->getItem(item, i).good() && item) item->compact();
      }
    return true;
  }
  const Uint8* Data() const { return m_buffer.data(); }
  unsigned long Bytes() const { return m_bytes; }
  Uint32 Fragment() const { return m_fragment; }

 private:
  DcmDataset* m_ds;
  DcmPixelData* m_px;
  DcmPixelSequence* m_seq = nullptr;
  std::vector<Uint8> m_buffer;
  unsigned long m_bytes;
  Uint32 m_fragment = 0;
  DcmFileCache m_cache;
};

// What the toolkit makes of each of the 256 stored values of a palette image: its three
// colour samples, drawn from a one-row image of the values 0..255 with the same attributes.
template <typename T>
bool PaletteTable(DcmDataset* header, unsigned long flags, std::vector<T> (&table)[3]) {
  Uint8 values[256];
  for (int i = 0; i < 256; ++i) values[i] = static_cast<Uint8>(i);
  DcmDataset* row = HeaderWithPixels(header, values, 256);
  if (!row) return false;
  row->putAndInsertUint16(DCM_Rows, 1);
  row->putAndInsertUint16(DCM_Columns, 256);
  row->putAndInsertString(DCM_NumberOfFrames, "1");
  DicomImage image(row, EXS_LittleEndianExplicit, flags | CIF_TakeOverExternalDataset, 0UL, 1UL);
  const DiPixel* pixels = image.getInterData();
  if (image.getStatus() != EIS_Normal || !pixels || pixels->getPlanes() != 3 || pixels->getCount() != 256 ||
      SampleBytes(pixels) != static_cast<int>(sizeof(T)))
    return false;
  const T* const* planes = static_cast<const T* const*>(pixels->getData());
  for (int p = 0; p < 3; ++p) table[p].assign(planes[p], planes[p] + 256);
  return true;
}

template <typename T>
bool FillPalette(FrameReader& reader, const std::vector<T> (&table)[3], T* const* planes, unsigned long frames,
                 unsigned long pixels) {
  OFString model;
  for (unsigned long f = 1; f < frames; ++f) {
    if (!reader.Read(f, model) || model != "PALETTE COLOR") return false;
    const Uint8* in = reader.Data();
    T* r = planes[0] + f * pixels;
    T* g = planes[1] + f * pixels;
    T* b = planes[2] + f * pixels;
    const T* tr = table[0].data();
    const T* tg = table[1].data();
    const T* tb = table[2].data();
    for (unsigned long i = 0; i < pixels; ++i) {
      const Uint8 v = in[i];
      r[i] = tr[v];
      g[i] = tg[v];
      b[i] = tb[v];
    }
  }
  return true;
}

bool FillRgb(FrameReader& reader, Uint8* const* planes, unsigned long frames, unsigned long pixels, bool planar) {
  OFString model;
  for (unsigned long f = 1; f < frames; ++f) {
    if (!reader.Read(f, model) || model != "RGB") return false;
    const Uint8* in = reader.Data();
    Uint8* r = planes[0] + f * pixels;
    Uint8* g = planes[1] + f * pixels;
    Uint8* b = planes[2] + f * pixels;
    if (planar) {
      std::memcpy(r, in, pixels);
      std::memcpy(g, in + pixels, pixels);
      std::memcpy(b, in + 2 * pixels, pixels);
    } else {
      for (unsigned long i = 0; i < pixels; ++i, in += 3) {
        r[i] = in[0];
        g[i] = in[1];
        b[i] = in[2];
      }
    }
  }
  return true;
}


// ---- grey ------------------------------------------------------------------------------
// With the display-LUT flags the toolkit's grey samples are the stored values themselves
// (masked to Bits Stored below the High Bit, sign-extended when signed) in the narrowest type
// holding the range of every frame, with that range as the image's minimum and maximum.

struct GreyForm {
  unsigned shift = 0;
  Uint32 mask = 0;
  Uint32 signBit = 0;
  bool isSigned = false;
  Sint32 Value(Uint32 raw) const {
    const Uint32 v = (raw >> shift) & mask;
    return (isSigned && (v & signBit)) ? static_cast<Sint32>(v | ~mask) : static_cast<Sint32>(v);
  }
  Uint32 Raw(Sint32 value) const { return (static_cast<Uint32>(value) & mask) << shift; }
};

// Sets the image's minimum and maximum through the toolkit's own (protected) set-up step, as
// its set-up does with the range of every frame; reached through a member pointer formed in a
// derived class.
template <typename T>
struct GreyRange : DiMonoPixelTemplate<T> {
  static void Set(const DiPixel* pixel, T min, T max) {
    auto* grey = const_cast<DiMonoPixelTemplate<T>*>(static_cast<const DiMonoPixelTemplate<T>*>(pixel));
    void (DiMonoPixelTemplate<T>::*determine)(T, T, const int) = &GreyRange::determineMinMax;
    (grey->*determine)(min, max, 0x1);
  }
};

// The built image of the file's header (shared in place, see SharedHeader) with a Pixel Data
// holding `low` and `high` alone: the toolkit gives it the type and the range of those two values,
// with room for every frame (the rest padded), and no frame of samples is made beside it.
BuiltImage* GreyImage(DcmDataset* ds, const GreyForm& form, bool words, unsigned long frames, Sint32 low, Sint32 high,
                      DcmFileFormat* file) {
  Uint16 two[2] = {static_cast<Uint16>(form.Raw(low)), static_cast<Uint16>(form.Raw(high))};
  Uint8 twoBytes[2] = {static_cast<Uint8>(two[0]), static_cast<Uint8>(two[1])};
  DcmDataset* built = words ? SharedHeaderWithPixels(ds, reinterpret_cast<const Uint8*>(two), sizeof two, true)
                            : SharedHeaderWithPixels(ds, twoBytes, sizeof twoBytes, false);
  if (!built) return nullptr;
  BuiltImage* image = nullptr;
  {
    QuietCountWarnings quiet;
    image = new (std::nothrow)
        BuiltImage(built, CIF_UsePresentationState | CIF_IgnoreModalityTransformation, frames, file);
  }
  if (!image) delete built;
  return image;
}

bool GreyTarget(const DiPixel* pixel, unsigned long count) {
  return pixel && pixel->getPlanes() == 1 && pixel->getCount() == count && const_cast<DiPixel*>(pixel)->getDataPtr();
}

// One frame's stored values into samples of type T (the sign extended without a branch, so
// that the loop vectorises), widening [low, high] to their range.
template <typename Raw, typename T, bool Signed>
void ConvertGrey(const Raw* in, T* out, unsigned long n, const GreyForm& form, Sint32& low, Sint32& high) {
  const Uint32 shift = form.shift, mask = form.mask, sign = form.signBit;
  Sint32 lo = low, hi = high;
  for (unsigned long i = 0; i < n; ++i) {
    const Uint32 bits = (static_cast<Uint32>(in[i]) >> shift) & mask;
    const Sint32 v = Signed ? static_cast<Sint32>(bits ^ sign) - static_cast<Sint32>(sign) : static_cast<Sint32>(bits);
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
    out[i] = static_cast<T>(v);
  }
  low = lo;
  high = hi;
}

#ifdef __SSE2__
// 16-bit stored values into 16-bit samples eight at a time: the same shift, mask and sign
// extension in 16-bit lanes (a value of at most 16 bits has the same 16 bits in either type),
// the range kept in signed lanes (unsigned values offset by 0x8000 to keep their order).
template <bool Signed>
unsigned long ConvertGreyWords(const Uint16* in, Uint16* out, unsigned long n, const GreyForm& form, Sint32& low,
                               Sint32& high) {
  if (n < 8) return 0;
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(form.shift));
  const __m128i mask = _mm_set1_epi16(static_cast<short>(form.mask));
  const __m128i sign = _mm_set1_epi16(static_cast<short>(form.signBit));
  const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
  __m128i lo = _mm_set1_epi16(0x7fff), hi = _mm_set1_epi16(static_cast<short>(0x8000));
  unsigned long i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i x = _mm_and_si128(_mm_srl_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), count), mask);
    if (Signed) x = _mm_sub_epi16(_mm_xor_si128(x, sign), sign);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), x);
    const __m128i ordered = Signed ? x : _mm_xor_si128(x, flip);
    lo = _mm_min_epi16(lo, ordered);
    hi = _mm_max_epi16(hi, ordered);
  }
  alignas(16) Sint16 los[8], his[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(los), lo);
  _mm_store_si128(reinterpret_cast<__m128i*>(his), hi);
  for (int k = 0; k < 8; ++k) {
    const Sint32 a = Signed ? los[k] : static_cast<Sint32>(static_cast<Uint16>(los[k] ^ 0x8000));
    const Sint32 b = Signed ? his[k] : static_cast<Sint32>(static_cast<Uint16>(his[k] ^ 0x8000));
    low = a < low ? a : low;
    high = b > high ? b : high;
  }
  return i;
}
#endif

// Decodes every frame into the image's samples of type T; the range of every frame's values.
// 16-bit stored values bound for 16-bit samples are read straight into the samples and
// converted where they lie; others pass through the reader's one-frame buffer. Frame 0 must
// decode to a grey model.
template <typename T>
bool FillGrey(FrameReader& reader, const GreyForm& form, bool words, DiPixel* pixel, unsigned long frames,
              unsigned long pixels, Sint32& low, Sint32& high) {
  T* out = static_cast<T*>(pixel->getDataPtr());
  const bool inPlace = words && sizeof(T) == 2;
  OFString model;
  for (unsigned long f = 0; f < frames; ++f, out += pixels) {
    if (!reader.Read(f, model, inPlace ? reinterpret_cast<Uint8*>(out) : nullptr)) return false;
    if (f == 0) {
      if (model != "MONOCHROME1" && model != "MONOCHROME2") return false;
      const Uint8* first = inPlace ? reinterpret_cast<const Uint8*>(out) : reader.Data();
      low = form.Value(words ? reinterpret_cast<const Uint16*>(first)[0] : first[0]);
      high = low;
    }
    if (words) {
      const Uint16* in = inPlace ? reinterpret_cast<const Uint16*>(out) : reinterpret_cast<const Uint16*>(reader.Data());
      unsigned long done = 0;
#ifdef __SSE2__
      if constexpr (sizeof(T) == 2) {
        Uint16* words16 = reinterpret_cast<Uint16*>(out);
        done = form.isSigned ? ConvertGreyWords<true>(in, words16, pixels, form, low, high)
                             : ConvertGreyWords<false>(in, words16, pixels, form, low, high);
      }
#endif
      if (form.isSigned) ConvertGrey<Uint16, T, true>(in + done, out + done, pixels - done, form, low, high);
      else ConvertGrey<Uint16, T, false>(in + done, out + done, pixels - done, form, low, high);
    } else {
      if (form.isSigned) ConvertGrey<Uint8, T, true>(reader.Data(), out, pixels, form, low, high);
      else ConvertGrey<Uint8, T, false>(reader.Data(), out, pixels, form, low, high);
    }
  }
  return true;
}

template <typename From, typename To>
void CopyGrey(const DiPixel* from, DiPixel* to, unsigned long count) {
  const From* in = static_cast<const From*>(from->getData());
  To* out = static_cast<To*>(to->getDataPtr());
  for (unsigned long i = 0; i < count; ++i) out[i] = static_cast<To>(in[i]);
}

template <typename From>
bool CopyGreyTo(const DiPixel* from, DiPixel* to, unsigned long count) {
  switch (to->getRepresentation()) {
    case EPR_Uint8: CopyGrey<From, Uint8>(from, to, count); return true;
    case EPR_Sint8: CopyGrey<From, Sint8>(from, to, count); return true;
    case EPR_Uint16: CopyGrey<From, Uint16>(from, to, count); return true;
    case EPR_Sint16: CopyGrey<From, Sint16>(from, to, count); return true;
    default: return false;
  }
}

DicomImage* CreateWholeGreyImage(DcmFileFormat* file) {
  DcmDataset* ds = file->getDataset();
  if (ibwave::NeedsWaveletDecode(file)) return nullptr;
  // A file without Number of Frames holds one frame.
  Sint32 frames = 1;
  Uint16 rows = 0, cols = 0, spp = 1, allocated = 0, stored = 0, high = 0, sign = 0;
  if (ds->findAndGetSint32(DCM_NumberOfFrames, frames).bad()) frames = 1;
  if (frames < 1) return nullptr;
  if (ds->findAndGetUint16(DCM_Rows, rows).bad() || ds->findAndGetUint16(DCM_Columns, cols).bad() ||
      ds->findAndGetUint16(DCM_BitsAllocated, allocated).bad() || ds->findAndGetUint16(DCM_BitsStored, stored).bad() ||
      ds->findAndGetUint16(DCM_HighBit, high).bad() || ds->findAndGetUint16(DCM_PixelRepresentation, sign).bad())
    return nullptr;
  if (ds->findAndGetUint16(DCM_SamplesPerPixel, spp).good() && spp != 1) return nullptr;
  if (rows == 0 || cols == 0 || sign > 1 || stored == 0 || high >= allocated || stored > high + 1) return nullptr;
  if (!((allocated == 8 && stored <= 8) || (allocated == 16 && stored <= 16))) return nullptr;
  if (HasOverlayGroups(ds)) return nullptr;
  DcmElement* element = nullptr;
  if (ds->findAndGetElement(DCM_PixelData, element).bad() || !element) return nullptr;
  auto* px = dynamic_cast<DcmPixelData*>(element);
  if (!px) return nullptr;

  // One frame is built only when its samples are large and still on file: the image then holds
  // the only copy. Samples read with the dataset stay there anyway, and below some hundreds of
  // KB the copy of the attributes and the second image set-up cost more than the samples saved
  // (the toolkit's image of the file needs neither).
  const unsigned long frameBytes = static_cast<unsigned long>(rows) * cols * (allocated / 8);
  if (frames == 1 && (frameBytes < kSingleFrameBuildBytes || !SamplesOnFile(ds, px))) return nullptr;

  GreyForm form;
  form.shift = static_cast<unsigned>(high + 1 - stored);
  form.mask = stored >= 32 ? 0xFFFFFFFFu : ((1u << stored) - 1u);
  form.signBit = 1u << (stored - 1);
  form.isSigned = sign == 1;
  const bool words = allocated == 16;
  const unsigned long pixels = static_cast<unsigned long>(rows) * cols;
  const unsigned long count = pixels * static_cast<unsigned long>(frames);
  // An odd count of 8-bit samples has a padding byte, which the toolkit counts as a sample (its
  // range takes it in): such images stay the toolkit's.
  if (count < 2 || (!words && (count & 1))) return nullptr;
  std::unique_ptr<FrameReader> reader;
  try {
    reader = std::make_unique<FrameReader>(ds, px, pixels * (words ? 2 : 1));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }

  // The type the samples most likely take (wider than 8 bits when more are stored, signed
  // when the file is); the toolkit's image is made for it before the frames are decoded into it.
  const bool wide = stored > 8;
  const Sint32 guessLow = form.isSigned ? (wide ? -200 : -1) : 0;
  const Sint32 guessHigh = form.isSigned ? (wide ? 200 : 0) : (wide ? 256 : 1);
  BuiltImage* image = GreyImage(ds, form, words, static_cast<unsigned long>(frames), guessLow, guessHigh, file);
  if (!image) return nullptr;
  auto fail = [&](BuiltImage* which) -> DicomImage* {
    which->Disown();  // the file object stays the caller's
    delete which;
    return nullptr;
  };
  const DiPixel* inter = image->getInterData();
  if (image->getStatus() != EIS_Normal || !GreyTarget(inter, count) ||
      image->getFrameCount() != static_cast<unsigned long>(frames))
    return fail(image);
  const EP_Representation guessed = inter->getRepresentation();
  DiPixel* target = const_cast<DiPixel*>(inter);
  Sint32 low = 0, highest = 0;
  bool ok = false;
  switch (guessed) {
    case EPR_Uint8: ok = FillGrey<Uint8>(*reader, form, words, target, frames, pixels, low, highest); break;
    case EPR_Sint8: ok = FillGrey<Sint8>(*reader, form, words, target, frames, pixels, low, highest); break;
    case EPR_Uint16: ok = FillGrey<Uint16>(*reader, form, words, target, frames, pixels, low, highest); break;
    case EPR_Sint16: ok = FillGrey<Sint16>(*reader, form, words, target, frames, pixels, low, highest); break;
    default: break;
  }
  if (!ok) return fail(image);
  if (DicomImageClass::determineRepresentation(low, highest) == guessed) {
    switch (guessed) {
      case EPR_Uint8: GreyRange<Uint8>::Set(inter, static_cast<Uint8>(low), static_cast<Uint8>(highest)); break;
      case EPR_Sint8: GreyRange<Sint8>::Set(inter, static_cast<Sint8>(low), static_cast<Sint8>(highest)); break;
      case EPR_Uint16: GreyRange<Uint16>::Set(inter, static_cast<Uint16>(low), static_cast<Uint16>(highest)); break;
      default: GreyRange<Sint16>::Set(inter, static_cast<Sint16>(low), static_cast<Sint16>(highest)); break;
    }
    return image;
  }
  // Another type after all (the frames' range fits 8 bits, or is unsigned after all): the
  // toolkit's image of the real range, the samples copied over.
  BuiltImage* exact = GreyImage(ds, form, words, static_cast<unsigned long>(frames), low, highest, file);
  if (!exact) return fail(image);
  const DiPixel* samples = exact->getInterData();
  if (exact->getStatus() != EIS_Normal || !GreyTarget(samples, count)) {
    exact->Disown();
    delete exact;
    return fail(image);
  }
  DiPixel* to = const_cast<DiPixel*>(samples);
  switch (guessed) {
    case EPR_Uint8: ok = CopyGreyTo<Uint8>(inter, to, count); break;
    case EPR_Sint8: ok = CopyGreyTo<Sint8>(inter, to, count); break;
    case EPR_Uint16: ok = CopyGreyTo<Uint16>(inter, to, count); break;
    default: ok = CopyGreyTo<Sint16>(inter, to, count); break;
  }
  image->Disown();
  delete image;
  if (!ok) return fail(exact);
  // The range of every frame (the built frame may hold a padding value beside the two).
  switch (samples->getRepresentation()) {
    case EPR_Uint8: GreyRange<Uint8>::Set(samples, static_cast<Uint8>(low), static_cast<Uint8>(highest)); break;
    case EPR_Sint8: GreyRange<Sint8>::Set(samples, static_cast<Sint8>(low), static_cast<Sint8>(highest)); break;
    case EPR_Uint16: GreyRange<Uint16>::Set(samples, static_cast<Uint16>(low), static_cast<Uint16>(highest)); break;
    default: GreyRange<Sint16>::Set(samples, static_cast<Sint16>(low), static_cast<Sint16>(highest)); break;
  }
  return exact;
}

}  // namespace

void QuietBuiltImageWarnings(dcmtk::log4cplus::Appender& appender) {
  dcmtk::log4cplus::spi::FilterPtr filter(new BuiltImageWarnings);
  if (dcmtk::log4cplus::spi::FilterPtr before = appender.getFilter()) filter->appendFilter(before);
  appender.setFilter(filter);
}

DicomImage* CreateWholeImageByFrames(DcmFileFormat* file, unsigned long flags, OFCondition* status) {
  if (status) *status = EC_Normal;
  const rle::OwnDecoding ownRle;  // RLE frames are decoded by our decoder
  DcmDataset* ds = file ? file->getDataset() : nullptr;
  if (!ds || !(flags & IB_CIF_TakeOverExternalDataset)) return nullptr;
  OFString grey;
  if (ds->findAndGetOFString(DCM_PhotometricInterpretation, grey).good() &&
      (grey == "MONOCHROME1" || grey == "MONOCHROME2"))
    return (flags & IB_CIF_UsePresentationState) ? CreateWholeGreyImage(file) : nullptr;
  if (flags & IB_CIF_UsePresentationState) return nullptr;
  if (ibwave::NeedsWaveletDecode(file)) return nullptr;
  Sint32 frames = 1;
  Uint16 rows = 0, cols = 0, spp = 0, allocated = 0, stored = 0, high = 0, sign = 1, planar = 0;
  OFString pi;
  if (ds->findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 2) return nullptr;
  if (ds->findAndGetUint16(DCM_Rows, rows).bad() || ds->findAndGetUint16(DCM_Columns, cols).bad() ||
      ds->findAndGetUint16(DCM_SamplesPerPixel, spp).bad() || ds->findAndGetUint16(DCM_BitsAllocated, allocated).bad() ||
      ds->findAndGetUint16(DCM_BitsStored, stored).bad() || ds->findAndGetUint16(DCM_HighBit, high).bad() ||
      ds->findAndGetUint16(DCM_PixelRepresentation, sign).bad() ||
      ds->findAndGetOFString(DCM_PhotometricInterpretation, pi).bad())
    return nullptr;
  if (rows == 0 || cols == 0 || allocated != 8 || stored != 8 || high != 7 || sign != 0) return nullptr;
  const bool palette = spp == 1 && pi == "PALETTE COLOR";
  if (!palette && spp != 3) return nullptr;
  if (spp == 3 && (ds->findAndGetUint16(DCM_PlanarConfiguration, planar).bad() || planar > 1)) return nullptr;
  if (HasOverlayGroups(ds)) return nullptr;
  DcmElement* element = nullptr;
  if (ds->findAndGetElement(DCM_PixelData, element).bad() || !element) return nullptr;
  auto* px = dynamic_cast<DcmPixelData*>(element);
  if (!px) return nullptr;

  const unsigned long pixels = static_cast<unsigned long>(rows) * cols;
  const unsigned long frameBytes = pixels * spp;
  std::unique_ptr<FrameReader> reader;
  try {
    reader = std::make_unique<FrameReader>(ds, px, frameBytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  OFString model;
  if (!reader->Read(0, model) || model != (palette ? "PALETTE COLOR" : "RGB")) return nullptr;

  // The toolkit builds the image from frame 0 alone; its planes already have room for every
  // frame (the rest is zeroed), which is filled below with the same conversion.
  DcmDataset* built = HeaderWithPixels(ds, reader->Data(), frameBytes);
  if (!built) return nullptr;
  if (model != pi) built->putAndInsertString(DCM_PhotometricInterpretation, model.c_str());
  unsigned long tk = 0;
  BuiltImage* image = nullptr;
  {
    QuietCountWarnings quiet;
    image = new (std::nothrow) BuiltImage(built, tk, static_cast<unsigned long>(frames), file);
  }
  if (!image) {
    delete built;
    return nullptr;
  }
  const DiPixel* inter = image->getInterData();
  bool ok = image->getStatus() == EIS_Normal && inter && inter->getPlanes() == 3 &&
            inter->getCount() == pixels * static_cast<unsigned long>(frames) && image->getFrameCount() == static_cast<unsigned long>(frames);
  const int bytes = ok ? SampleBytes(inter) : 0;
  if (ok && palette) {
    if (bytes == 1) {
      std::vector<Uint8> table[3];
      ok = PaletteTable(built, tk, table) &&
           FillPalette(*reader, table, static_cast<Uint8* const*>(inter->getData()), frames, pixels);
    } else if (bytes == 2) {
      std::vector<Uint16> table[3];
      ok = PaletteTable(built, tk, table) &&
           FillPalette(*reader, table, static_cast<Uint16* const*>(inter->getData()), frames, pixels);
    } else {
      ok = false;
    }
  } else if (ok) {
    ok = bytes == 1 && FillRgb(*reader, static_cast<Uint8* const*>(inter->getData()), frames, pixels, planar == 1);
  }
  if (!ok) {
    image->Disown();  // the file object stays the caller's
    delete image;
    return nullptr;
  }
  return image;
}

}  // namespace ibdcm
