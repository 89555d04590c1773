// Whole-image toolkit images of multi-frame colour files built frame by frame into their final
// planes (see DicomToolkit.h, CreateWholeColourImage).
#include "DicomToolkit.h"
#include "WaveletFile.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfcache.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmimgle/dipixel.h>
#include <dcmtk/oflog/oflog.h>

#include <cstring>
#include <memory>
#include <mutex>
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

// The colour module warns that the stored pixel count (frame 0) differs from the computed one
// (every frame) while the built image is made: that difference is the point here, so its
// warnings are held back meanwhile (errors still show). Loads on several threads share one
// change of the level; the last to leave restores it.
class QuietColourWarnings {
 public:
  QuietColourWarnings() {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_users++ > 0) return;
    OFLogger logger = OFLog::getLogger("dcmtk.dcmimage");
    s_saved = logger.getLogLevel();
    if (logger.getChainedLogLevel() < OFLogger::ERROR_LOG_LEVEL) logger.setLogLevel(OFLogger::ERROR_LOG_LEVEL);
  }
  ~QuietColourWarnings() {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (--s_users == 0) OFLog::getLogger("dcmtk.dcmimage").setLogLevel(s_saved);
  }
  QuietColourWarnings(const QuietColourWarnings&) = delete;
  QuietColourWarnings& operator=(const QuietColourWarnings&) = delete;

 private:
  static inline std::mutex s_mutex;
  static inline int s_users = 0;
  static inline dcmtk::log4cplus::LogLevel s_saved = dcmtk::log4cplus::NOT_SET_LOG_LEVEL;
};

// A dataset holding every top-level attribute of `source` but the Pixel Data, which is
// `pixels` (native, little endian) instead.
DcmDataset* HeaderWithPixels(DcmDataset* source, const Uint8* pixels, unsigned long bytes) {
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
  auto* px = new DcmPixelData(DCM_PixelData);
  if (px->putUint8Array(pixels, bytes).bad() || built->insert(px, OFTrue).bad()) {
    delete px;
    delete built;
    return nullptr;
  }
  return built;
}

bool HasOverlayGroup(DcmDataset* ds) {
  for (unsigned long i = 0; i < ds->card(); ++i) {
    const Uint16 g = ds->getElement(i)->getTag().getGroup();
    if (g >= 0x6000 && g <= 0x60FF) return true;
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
  FrameReader(DcmDataset* ds, DcmPixelData* px, unsigned long frameBytes)
      : m_ds(ds), m_px(px), m_buffer(frameBytes + (frameBytes & 1)), m_bytes(frameBytes) {
    DcmPixelSequence* seq = nullptr;
    const E_TransferSyntax xfer = ds->getOriginalXfer();
    if (DcmXfer(xfer).isEncapsulated() && px->getEncapsulatedRepresentation(xfer, nullptr, seq).good()) m_seq = seq;
  }
  bool Read(unsigned long frame, OFString& model) {
    model.clear();
    const Uint32 before = m_fragment;
    if (m_px->getUncompressedFrame(m_ds, static_cast<Uint32>(frame), m_fragment, m_buffer.data(),
                                   static_cast<Uint32>(m_buffer.size()), model, &m_cache)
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

}  // namespace

DicomImage* CreateWholeColourImage(DcmFileFormat* file, unsigned long flags, OFCondition* status) {
  if (status) *status = EC_Normal;
  DcmDataset* ds = file ? file->getDataset() : nullptr;
  if (!ds || !(flags & IB_CIF_TakeOverExternalDataset) || (flags & IB_CIF_UsePresentationState)) return nullptr;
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
  if (HasOverlayGroup(ds)) return nullptr;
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
    QuietColourWarnings quiet;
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
