// The adapter over the stock DICOM toolkit (see DicomToolkit.h).
#include "DicomToolkit.h"

#include <win32/posixcalls.h>

#include <cstring>
#include <win32/diagnostics.h>
#include "DicomRle.h"
#include "WaveletFile.h"

#include <corekit/VARNAccesRegistres.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcvrul.h>
#include <dcmtk/dcmdata/dcvrus.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmimage/diregist.h>  // colour images (registers the colour image module)
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/djcparam.h>
#include <dcmtk/dcmjpeg/djdecbas.h>
#include <dcmtk/dcmjpeg/djdecext.h>
#include <dcmtk/dcmjpeg/djdeclol.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpeg/djdecpro.h>
#include <dcmtk/dcmjpeg/djdecsps.h>
#include <dcmtk/dcmjpeg/djdecsv1.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmimgle/dipixel.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/spi/logevent.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace ibdcm {

namespace {

std::mutex g_rootMutex;
std::string g_root;
bool g_rootRead = false;

// A UID root: digit components separated by single dots, no leading zero in a component.
bool ValidRoot(const std::string& s) {
  if (s.empty() || s.size() > 44) return false;
  size_t start = 0;
  while (start <= s.size()) {
    size_t dot = s.find('.', start);
    if (dot == std::string::npos) dot = s.size();
    const std::string part = s.substr(start, dot - start);
    if (part.empty() || (part.size() > 1 && part[0] == '0')) return false;
    for (char c : part)
      if (c < '0' || c > '9') return false;
    start = dot + 1;
    if (dot == s.size()) break;
  }
  return true;
}

std::string ReadRootSetting() {
  VARN_Utils::VARNAccesRegistres reg;
  CString value;
  if (reg.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE) && reg.o_bOuvertureCleRegistre(kSettingsKey, KEY_READ) &&
      reg.o_bLectureValeurString(kUIDRootValue, value)) {
    std::string root(static_cast<const char*>(value));
    if (ValidRoot(root)) return root;
    KxDiagnosticAt(KxLevel::Warning, "UID root setting \"%s\" is not a valid UID root of at most 44 characters; using %s\n", root.c_str(),
                kDefaultSiteUIDRoot);
  }
  return kDefaultSiteUIDRoot;
}

struct XferRow {
  E_VarnTransferSyntax ours;
  E_TransferSyntax toolkit;
};
const XferRow kXfers[] = {
    {VXS_LittleEndianImplicit, EXS_LittleEndianImplicit},
    {VXS_BigEndianImplicit, EXS_BigEndianImplicit},
    {VXS_LittleEndianExplicit, EXS_LittleEndianExplicit},
    {VXS_BigEndianExplicit, EXS_BigEndianExplicit},
    {VXS_JPEGProcess1, EXS_JPEGProcess1},
    {VXS_JPEGProcess2_4, EXS_JPEGProcess2_4},
    {VXS_JPEGProcess3_5, EXS_JPEGProcess3_5},
    {VXS_JPEGProcess6_8, EXS_JPEGProcess6_8},
    {VXS_JPEGProcess7_9, EXS_JPEGProcess7_9},
    {VXS_JPEGProcess10_12, EXS_JPEGProcess10_12},
    {VXS_JPEGProcess11_13, EXS_JPEGProcess11_13},
    {VXS_JPEGProcess14, EXS_JPEGProcess14},
    {VXS_JPEGProcess15, EXS_JPEGProcess15},
    {VXS_JPEGProcess16_18, EXS_JPEGProcess16_18},
    {VXS_JPEGProcess17_19, EXS_JPEGProcess17_19},
    {VXS_JPEGProcess20_22, EXS_JPEGProcess20_22},
    {VXS_JPEGProcess21_23, EXS_JPEGProcess21_23},
    {VXS_JPEGProcess24_26, EXS_JPEGProcess24_26},
    {VXS_JPEGProcess25_27, EXS_JPEGProcess25_27},
    {VXS_JPEGProcess28, EXS_JPEGProcess28},
    {VXS_JPEGProcess29, EXS_JPEGProcess29},
    {VXS_JPEGProcess14SV1, EXS_JPEGProcess14SV1},
    {VXS_RLELossless, EXS_RLELossless},
    {VXS_JPEGLSLossless, EXS_JPEGLSLossless},
    {VXS_JPEGLSLossy, EXS_JPEGLSLossy},
    {VXS_DeflatedLittleEndianExplicit, EXS_DeflatedLittleEndianExplicit},
    {VXS_JPEG2000LosslessOnly, EXS_JPEG2000LosslessOnly},
    {VXS_JPEG2000, EXS_JPEG2000},
};

std::once_flag g_dictOnce;

void AddRow(DcmDataDictionary& dict, Uint16 g, Uint16 e, DcmEVR vr, const char* name, const char* creator) {
  DcmDictEntry* entry = new DcmDictEntry(g, e, DcmVR(vr), name, 1, 1, "DICOM", OFTrue, creator);
  entry->setGroupRangeRestriction(DcmDictRange_Odd);
  entry->setElementRangeRestriction(DcmDictRange_Unspecified);
  dict.addEntry(entry);
}

}  // namespace

std::string SiteUIDRoot() {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  if (!g_rootRead) {
    g_root = ReadRootSetting();
    g_rootRead = true;
  }
  return g_root;
}

void ReloadSiteUIDRoot() {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  g_rootRead = false;
}

std::string ImplementationClassUID() { return SiteUIDRoot() + ".0.4.0.0"; }
std::string DefaultSOPClassUID() { return SiteUIDRoot() + ".1.0.1"; }
std::string CodingSchemeUID() { return SiteUIDRoot() + ".0.0.1"; }
std::string StudyUIDPrefix() { return SiteUIDRoot() + ".1.2"; }
std::string SeriesUIDPrefix() { return SiteUIDRoot() + ".1.3"; }
std::string InstanceUIDPrefix() { return SiteUIDRoot() + ".1.4"; }
std::string AnonymisedUIDPrefix() { return SiteUIDRoot() + ".1.5"; }
std::string WaveletLossyUID() { return SiteUIDRoot() + ".94"; }
std::string WaveletLosslessUID() { return SiteUIDRoot() + ".93"; }

// The rows that repeat in every private block ((gggg,xxee) for xx 10 to FF) are entered as
// the toolkit enters its own private rows: by the element's low byte, which the toolkit's
// look-up of a private tag falls back to once the block's creator is known.
void RegisterPrivateDictionary() {
  std::call_once(g_dictOnce, [] {
    DcmDataDictionary& dict = dcmDataDict.wrlock();
    AddRow(dict, 0x0029, 0x0106, EVR_xs, "PRIVATE_SmallestImagePixelValueOld", "VARN");
    AddRow(dict, 0x0029, 0x0107, EVR_xs, "PRIVATE_LargestImagePixelValueOld", "VARN");
    AddRow(dict, 0x0009, 0x0002, EVR_SH, "PRIVATE_ImplementationVersionNameOld", "VARN");
    AddRow(dict, 0x0029, 0x0006, EVR_xs, "PRIVATE_SmallestImagePixelValue", "VARN");
    AddRow(dict, 0x0029, 0x0007, EVR_xs, "PRIVATE_LargestImagePixelValue", "VARN");
    AddRow(dict, 0x0031, 0x0010, EVR_LO, "DCM_PRIVATE_SRType", "VARN");
    for (Uint16 e = 0x08; e <= 0x11; ++e) AddRow(dict, 0x0029, e, EVR_CS, "DCM_PRIVATE_VARNER", "VARNER");
    dcmDataDict.wrunlock();
  });
}

namespace {

// The dictionary's reading thread; joined before the toolkit's globals go at exit.
struct DictionaryPreload {
  std::mutex mutex;
  std::thread thread;
  bool started = false;
  void Join() {
    std::lock_guard<std::mutex> lock(mutex);
    if (thread.joinable()) thread.join();
  }
  ~DictionaryPreload() { Join(); }
};

DictionaryPreload& Preload() {
  static DictionaryPreload preload;
  return preload;
}

}  // namespace

void PreloadDictionary() {
  DictionaryPreload& p = Preload();
  std::lock_guard<std::mutex> lock(p.mutex);
  if (p.started) return;
  p.started = true;
  // The first look-up reads the dictionary under the toolkit's own lock.
  p.thread = std::thread([] { (void)dcmDataDict.isDictionaryLoaded(); });
}

void JoinDictionaryPreload() { Preload().Join(); }

DcmElement* NewElement(const DcmTag& tag) {
  DcmElement* elem = nullptr;
  if (tag.getEVR() == EVR_xs) {
    DcmTag us(tag);
    us.setVR(DcmVR(EVR_US));
    elem = new DcmUnsignedShort(us);
  } else if (DcmItem::newDicomElement(elem, tag).bad()) {
    delete elem;
    elem = nullptr;
  }
  return elem;
}

namespace {
std::mutex g_codecMutex;
int g_codecCount = 0;

// The toolkit's image set-up asks the JPEG decoder for the colour model of the decoded
// samples, which it finds by decoding frame 0 and throwing the result away; the image then
// decodes its frames. When an image of one frame is made (a single-frame file, or one frame
// of a multi-frame file), that frame is the one asked for next: the decoders below decode it
// for the colour-model question instead of frame 0, keep it for this thread, and hand it out
// when it is asked for right after. One decode per frame shown instead of two.
struct FrameAhead {
  const DcmPixelSequence* sequence = nullptr;  // the frame ahead is asked for in this sequence
  Uint32 frame = 0;
  bool decoded = false;
  std::vector<Uint8> samples;
  Uint32 bytes = 0;
  Uint32 nextFragment = 0;
  OFString model;
  void Clear() {
    sequence = nullptr;
    decoded = false;
    samples.clear();
    samples.shrink_to_fit();
  }
};
thread_local FrameAhead t_ahead;

template <class Decoder>
class FrameAheadDecoder : public Decoder {
 public:
  OFCondition determineDecompressedColorModel(const DcmRepresentationParameter* fromParam, DcmPixelSequence* fromPixSeq,
                                              const DcmCodecParameter* cp, DcmItem* dataset,
                                              OFString& decompressedColorModel) const override {
    FrameAhead& ahead = t_ahead;
    if (ahead.sequence && ahead.sequence == fromPixSeq && !ahead.decoded && dataset) {
      Uint32 bytes = 0;
      if (fromPixSeq->getUncompressedFrameSize(dataset, bytes).good() && bytes > 0) {
        try {
          ahead.samples.resize(bytes + (bytes & 1));
        } catch (const std::bad_alloc&) {
          ahead.Clear();
        }
        Uint32 fragment = 0;
        OFString model;
        if (!ahead.samples.empty() &&
            Decoder::decodeFrame(fromParam, fromPixSeq, cp, dataset, ahead.frame, fragment, ahead.samples.data(),
                                 static_cast<Uint32>(ahead.samples.size()), model)
                .good()) {
          ahead.decoded = true;
          ahead.bytes = bytes;
          ahead.nextFragment = fragment;
          ahead.model = model;
          decompressedColorModel = model;
          return EC_Normal;
        }
      }
      ahead.Clear();  // the toolkit's own way, and its error
    }
    return Decoder::determineDecompressedColorModel(fromParam, fromPixSeq, cp, dataset, decompressedColorModel);
  }

  OFCondition decodeFrame(const DcmRepresentationParameter* fromParam, DcmPixelSequence* fromPixSeq,
                          const DcmCodecParameter* cp, DcmItem* dataset, Uint32 frameNo, Uint32& startFragment,
                          void* buffer, Uint32 bufSize, OFString& decompressedColorModel) const override {
    FrameAhead& ahead = t_ahead;
    if (ahead.decoded && ahead.sequence == fromPixSeq && ahead.frame == frameNo && buffer && bufSize >= ahead.bytes) {
      std::memcpy(buffer, ahead.samples.data(), ahead.bytes);
      startFragment = ahead.nextFragment;
      decompressedColorModel = ahead.model;
      ahead.Clear();
      return EC_Normal;
    }
    return Decoder::decodeFrame(fromParam, fromPixSeq, cp, dataset, frameNo, startFragment, buffer, bufSize,
                                decompressedColorModel);
  }
};

// Our JPEG decoders come first in the toolkit's list (it takes the first that decodes a
// syntax), with the parameters of the toolkit's own registration's defaults.
DJCodecParameter* g_aheadParameter = nullptr;
std::vector<DcmCodec*> g_aheadDecoders;

void RegisterFrameAheadDecoders() {
  g_aheadParameter = new DJCodecParameter(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_default,
                                          OFFalse, OFFalse, OFFalse);
  g_aheadDecoders = {new FrameAheadDecoder<DJDecoderBaseline>(), new FrameAheadDecoder<DJDecoderExtended>(),
                     new FrameAheadDecoder<DJDecoderSpectralSelection>(), new FrameAheadDecoder<DJDecoderProgressive>(),
                     new FrameAheadDecoder<DJDecoderP14SV1>(), new FrameAheadDecoder<DJDecoderLossless>()};
  for (DcmCodec* codec : g_aheadDecoders) DcmCodecList::registerCodec(codec, nullptr, g_aheadParameter);
}

void DeregisterFrameAheadDecoders() {
  for (DcmCodec* codec : g_aheadDecoders) {
    DcmCodecList::deregisterCodec(codec);
    delete codec;
  }
  g_aheadDecoders.clear();
  delete g_aheadParameter;
  g_aheadParameter = nullptr;
}

// Names the frame an image of one frame is about to decode, for the time the image is made.
class FrameAheadHint {
 public:
  FrameAheadHint(DcmItem* data, E_TransferSyntax xfer, Uint32 frame) {
    DcmElement* element = nullptr;
    DcmPixelSequence* sequence = nullptr;
    if (!data || data->findAndGetElement(DCM_PixelData, element, OFFalse).bad()) return;
    auto* pixels = dynamic_cast<DcmPixelData*>(element);
    if (!pixels || !DcmXfer(xfer).isEncapsulated() ||
        pixels->getEncapsulatedRepresentation(xfer, nullptr, sequence).bad() || !sequence)
      return;
    t_ahead.Clear();
    t_ahead.sequence = sequence;
    t_ahead.frame = frame;
  }
  ~FrameAheadHint() { t_ahead.Clear(); }
  FrameAheadHint(const FrameAheadHint&) = delete;
  FrameAheadHint& operator=(const FrameAheadHint&) = delete;
};

}  // namespace

void RegisterCodecs() {
  std::lock_guard<std::mutex> lock(g_codecMutex);
  if (g_codecCount++ > 0) return;
  RegisterFrameAheadDecoders();
  rle::RegisterCodec();  // ahead of the toolkit's RLE decoder
  DcmRLEDecoderRegistration::registerCodecs();
  DcmRLEEncoderRegistration::registerCodecs();
  DJDecoderRegistration::registerCodecs();
  DJEncoderRegistration::registerCodecs();
}

namespace {

// One toolkit log event, one diagnostic of the module "dcmtk" at the event's level.
class DiagnosticAppender : public dcmtk::log4cplus::Appender {
 public:
  DiagnosticAppender() { setName("koltoxu-diagnostics"); }
  ~DiagnosticAppender() override { destructorImpl(); }
  void close() override {}

 protected:
  void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override {
    const dcmtk::log4cplus::LogLevel level = event.getLogLevel();
    const KxLevel ours = level >= dcmtk::log4cplus::ERROR_LOG_LEVEL  ? KxLevel::Error
                         : level >= dcmtk::log4cplus::WARN_LOG_LEVEL ? KxLevel::Warning
                         : level >= dcmtk::log4cplus::INFO_LOG_LEVEL ? KxLevel::Info
                                                                     : KxLevel::Trace;
    KxDiagnosticFrom(ours, "dcmtk", "%s\n", event.getMessage().c_str());
  }
};

}  // namespace

void RouteToolkitLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    dcmtk::log4cplus::Logger root = dcmtk::log4cplus::Logger::getRoot();
    root.removeAllAppenders();
    dcmtk::log4cplus::SharedAppenderPtr appender(new DiagnosticAppender());
    QuietBuiltImageWarnings(*appender);
    root.addAppender(appender);
    root.setLogLevel(dcmtk::log4cplus::WARN_LOG_LEVEL);
  });
}

void DeregisterCodecs() {
  std::lock_guard<std::mutex> lock(g_codecMutex);
  if (g_codecCount == 0 || --g_codecCount > 0) return;
  DcmRLEDecoderRegistration::cleanup();
  DcmRLEEncoderRegistration::cleanup();
  DJDecoderRegistration::cleanup();
  DJEncoderRegistration::cleanup();
  DeregisterFrameAheadDecoders();
  rle::DeregisterCodec();
}

bool HasKeepValue(const DcmObject* element) {
  const KeepValueShortString* k = dynamic_cast<const KeepValueShortString*>(element);
  return k && k->fKeepValue;
}

OFCondition PutKeepValueString(DcmItem& item, const DcmTagKey& tag, const char* value) {
  KeepValueShortString* elem = new KeepValueShortString(DcmTag(tag, EVR_SH), true);
  OFCondition st = elem->putString(value);
  if (st.bad()) {
    delete elem;
    return st;
  }
  st = item.insert(elem, OFTrue);
  if (st.bad()) delete elem;
  return st;
}

int ToToolkitXfer(E_VarnTransferSyntax xfer) {
  for (const XferRow& r : kXfers)
    if (r.ours == xfer) return r.toolkit;
  return EXS_Unknown;
}

E_VarnTransferSyntax FromToolkitXfer(int toolkitXfer) {
  for (const XferRow& r : kXfers)
    if (r.toolkit == toolkitXfer) return r.ours;
  return VXS_Unknown;
}

E_VarnTransferSyntax XferFromUID(const char* uid) {
  if (!uid) return VXS_Unknown;
  if (WaveletLossyUID() == uid) return VXS_VarnWaveletLossy;
  if (WaveletLosslessUID() == uid) return VXS_VarnWaveletLossless;
  DcmXfer x(uid);
  return FromToolkitXfer(x.getXfer());
}

const char* XferUID(E_VarnTransferSyntax xfer) {
  const int t = ToToolkitXfer(xfer);
  if (t == EXS_Unknown) return nullptr;
  return DcmXfer(static_cast<E_TransferSyntax>(t)).getXferID();
}

bool IsEncapsulated(E_VarnTransferSyntax xfer) {
  if (xfer == VXS_VarnWaveletLossy || xfer == VXS_VarnWaveletLossless) return false;  // native pixel stream
  const int t = ToToolkitXfer(xfer);
  return t != EXS_Unknown && DcmXfer(static_cast<E_TransferSyntax>(t)).isEncapsulated();
}

OFCondition UpdateMetaHeader(DcmFileFormat& file, E_VarnTransferSyntax xfer) {
  DcmMetaInfo* meta = file.getMetaInfo();
  if (!meta) return EC_IllegalCall;
  const int t = ToToolkitXfer(xfer);
  if (t == EXS_Unknown) return EC_IllegalCall;
  // A kept version name survives the toolkit's own update.
  OFString kept;
  DcmElement* versionElem = nullptr;
  bool keep = false;
  // A decoded wavelet dataset holds native pixels: its marker would no longer be true.
  DcmElement* pixels = nullptr;
  const bool decoded = file.getDataset() &&
                       file.getDataset()->findAndGetElement(DCM_PixelData, pixels, OFFalse).good() &&
                       dynamic_cast<ibwave::DecodedPixelData*>(pixels) != nullptr;
  if (!decoded && meta->findAndGetElement(DCM_ImplementationVersionName, versionElem).good() &&
      HasKeepValue(versionElem)) {
    keep = true;
    versionElem->getOFString(kept, 0);
  }
  OFCondition st = file.validateMetaInfo(static_cast<E_TransferSyntax>(t), EWM_updateMeta);
  if (st.bad()) return st;
  st = meta->putAndInsertString(DCM_ImplementationClassUID, ImplementationClassUID().c_str());
  if (st.bad()) return st;
  versionElem = nullptr;
  meta->findAndGetElement(DCM_ImplementationVersionName, versionElem);
  if (keep && versionElem) {
    versionElem->putString(kept.c_str());
  } else if (!versionElem || decoded || (versionElem->ident() == EVR_SH && !HasKeepValue(versionElem))) {
    st = meta->putAndInsertString(DCM_ImplementationVersionName, kImplementationVersionName);
    if (st.bad()) return st;
  }
  OFString sopClass;
  DcmDataset* data = file.getDataset();
  if (data && data->findAndGetOFString(DCM_SOPClassUID, sopClass).bad()) {
    st = meta->putAndInsertString(DCM_MediaStorageSOPClassUID, DefaultSOPClassUID().c_str());
    if (st.bad()) return st;
  }
  // Group length of everything after it, in explicit VR little endian.
  Uint32 length = 0;
  for (unsigned long i = 0; i < meta->card(); ++i) {
    DcmElement* e = meta->getElement(i);
    if (e->getTag() == DCM_FileMetaInformationGroupLength) continue;
    length += e->calcElementLength(EXS_LittleEndianExplicit, EET_ExplicitLength);
  }
  return meta->putAndInsertUint32(DCM_FileMetaInformationGroupLength, length);
}

OFCondition SaveFile(DcmFileFormat& file, const char* path, E_VarnTransferSyntax xfer, bool undefinedLengths) {
  DcmDataset* data = file.getDataset();
  if (!data || !path) return EC_IllegalCall;
  if (xfer == VXS_Unknown) xfer = FromToolkitXfer(data->getOriginalXfer());
  const int t = ToToolkitXfer(xfer);
  if (t == EXS_Unknown) return EC_IllegalCall;
  OFCondition st = data->chooseRepresentation(static_cast<E_TransferSyntax>(t), nullptr);
  if (st.bad()) return st;
  if (!data->canWriteXfer(static_cast<E_TransferSyntax>(t))) return EC_CannotChangeRepresentation;
  st = UpdateMetaHeader(file, xfer);
  if (st.bad()) return st;
  return file.saveFile(path, static_cast<E_TransferSyntax>(t), undefinedLengths ? EET_UndefinedLength : EET_ExplicitLength,
                       EGL_recalcGL, EPD_noChange, 0, 0, EWM_dontUpdateMeta);
}

OFCondition ChooseRepresentation(DcmDataset& dataset, E_VarnTransferSyntax xfer) {
  const int t = ToToolkitXfer(xfer);
  if (t == EXS_Unknown) return EC_IllegalCall;
  return dataset.chooseRepresentation(static_cast<E_TransferSyntax>(t), nullptr);
}

OFCondition ChooseJpegLossless(DcmDataset& dataset, E_VarnTransferSyntax xfer, int predictor, int pointTransform) {
  if ((xfer != VXS_JPEGProcess14 && xfer != VXS_JPEGProcess14SV1) || predictor < 1 || predictor > 7 ||
      pointTransform < 0 || pointTransform > 15)
    return EC_IllegalCall;
  const DJ_RPLossless params(static_cast<Uint16>(predictor), static_cast<Uint16>(pointTransform));
  return dataset.chooseRepresentation(static_cast<E_TransferSyntax>(ToToolkitXfer(xfer)), &params);
}

bool CanWrite(DcmDataset& dataset, E_VarnTransferSyntax xfer) {
  const int t = ToToolkitXfer(xfer);
  return t != EXS_Unknown && dataset.canWriteXfer(static_cast<E_TransferSyntax>(t));
}

unsigned long WrittenLength(DcmFileFormat& file, E_VarnTransferSyntax xfer) {
  DcmDataset* data = file.getDataset();
  if (!data) return 0;
  if (xfer == VXS_Unknown) xfer = FromToolkitXfer(data->getOriginalXfer());
  const int t = ToToolkitXfer(xfer);
  if (t == EXS_Unknown) return 0;
  const Uint32 length = file.calcElementLength(static_cast<E_TransferSyntax>(t), EET_UndefinedLength);
  return length == DCM_UndefinedLength ? 0 : length;
}

std::string WaveletMarker(DcmObject* object) {
  DcmFileFormat* ff = dynamic_cast<DcmFileFormat*>(object);
  if (!ff || !ff->getMetaInfo()) return std::string();
  OFString v;
  if (ff->getMetaInfo()->findAndGetOFString(DCM_ImplementationVersionName, v).bad()) return std::string();
  std::string s(v.c_str());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  if (s == kWaveletLossyMarker || s == kWaveletLosslessMarker) return s;
  return std::string();
}

std::string SyntaxRefusal(DcmFileFormat* file) {
  DcmDataset* ds = file ? file->getDataset() : nullptr;
  if (!ds) return std::string();
  const E_TransferSyntax x = ds->getOriginalXfer();
  OFString uid;
  if (file->getMetaInfo()) file->getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, uid);
  if (x == EXS_Unknown) {
    // Read in a syntax the toolkit does not know (only possible through the meta header).
    return "the transfer syntax " + std::string(uid.empty() ? "(none given)" : uid.c_str()) + " is not supported";
  }
  const DcmXfer xfer(x);
  if (!xfer.isEncapsulated()) return std::string();
  DcmElement* px = nullptr;
  if (ds->findAndGetElement(DCM_PixelData, px, OFFalse).bad() || !px) return std::string();
  if (DcmCodecList::canChangeCoding(x, EXS_LittleEndianExplicit)) return std::string();
  return std::string("the transfer syntax ") + xfer.getXferName() + " (" + xfer.getXferID() + ") is not supported";
}

std::string EncapsulatedFrameRefusal(DcmFileFormat* file, long frames) {
  DcmDataset* ds = file ? file->getDataset() : nullptr;
  if (!ds || !DcmXfer(ds->getOriginalXfer()).isEncapsulated()) return std::string();
  DcmElement* px = nullptr;
  if (ds->findAndGetElement(DCM_PixelData, px, OFFalse).bad() || !px) return "no Pixel Data";
  DcmPixelData* pixels = dynamic_cast<DcmPixelData*>(px);
  DcmPixelSequence* seq = nullptr;
  const DcmRepresentationParameter* rep = nullptr;
  if (!pixels || pixels->getEncapsulatedRepresentation(ds->getOriginalXfer(), rep, seq).bad() || !seq)
    return "the encapsulated Pixel Data has no fragments";
  // The first item is the offset table; every frame takes at least one fragment of its own.
  const unsigned long fragments = seq->card() > 0 ? seq->card() - 1 : 0;
  if (fragments == 0) return "the encapsulated Pixel Data has no fragments";
  if (frames > 0 && static_cast<unsigned long>(frames) > fragments) {
    char text[200];
    std::snprintf(text, sizeof text, "Number of Frames announces %ld frames, the encapsulated Pixel Data holds %lu fragments",
                  frames, fragments);
    return text;
  }
  return std::string();
}

namespace {

// The toolkit keeps an item's elements in ascending tag order (its insertion sorts them), so a
// search of the top level can stop at the first element past the tag and may start from
// either end, or from any element on the tag's side. Attributes of groups before the image
// module are sought from the front, the others (image, overlay and pixel groups, mostly
// absent) from the back.
class QuickDataset : public DcmDataset {
 public:
  QuickDataset() = default;
  QuickDataset(const QuickDataset& other) : DcmDataset(other) {}
  QuickDataset& operator=(const QuickDataset&) = delete;
  DcmObject* clone() const override { return new QuickDataset(*this); }

  OFCondition search(const DcmTagKey& tag, DcmStack& resultStack, E_SearchMode mode = ESM_fromHere,
                     OFBool searchIntoSub = OFTrue) override {
    if (mode != ESM_fromHere || searchIntoSub || elementList->empty())
      return DcmDataset::search(tag, resultStack, mode, searchIntoSub);
    resultStack.clear();
    const bool fromBack = tag.getGroup() >= 0x0028;
    // The element of the last search (the list's current one) is a nearer start when it lies
    // between that end and the tag: lookups of one module follow each other.
    DcmObject* at = elementList->get(ELP_atpos);
    if (!at || (fromBack ? at->getTag() < tag : at->getTag() > tag))
      at = elementList->seek(fromBack ? ELP_last : ELP_first);
    while (at) {
      const DcmTagKey here = at->getTag();
      if (here == tag) {
        resultStack.push(at);
        return EC_Normal;
      }
      if (fromBack ? here < tag : here > tag) break;
      at = elementList->seek(fromBack ? ELP_prev : ELP_next);
    }
    return EC_TagNotFound;
  }
};

}  // namespace

DcmFileFormat* NewFileFormat() { return new DcmFileFormat(new QuickDataset(), OFFalse); }

// An item's element list, reached through a member pointer formed in a derived class.
struct ItemElements : DcmItem {
  static DcmList* Of(DcmItem* item) {
    DcmList* DcmItem::*list = &ItemElements::elementList;
    return item->*list;
  }
};

bool HasOverlayGroups(DcmItem* data) {
  // The elements are in ascending tag order: the overlay groups lie just before the pixel
  // groups, a few steps from the back (getElement(i) walks from the front at every call).
  DcmList* list = data ? ItemElements::Of(data) : nullptr;
  if (!list || list->empty()) return false;
  for (DcmObject* at = list->seek(ELP_last); at; at = list->seek(ELP_prev)) {
    const Uint16 g = at->getTag().getGroup();
    if (g < 0x6000) return false;
    if (g <= 0x60FF) return true;
  }
  return false;
}
DcmDataset* NewDataset() { return new QuickDataset(); }

bool SetHistogramWindow(DicomImage* image, double thresh) {
  if (!image || !image->isMonochrome()) return false;
  double low = 0, high = 0;
  if (!image->getMinMaxValues(low, high, 0) || high - low >= 1048576.0) return false;
  return image->setHistogramWindow(thresh) != 0;
}

DicomImage* CreateImage(DcmObject* object, E_VarnTransferSyntax xfer, unsigned long flags, unsigned long firstFrame,
                        unsigned long frameCount, OFCondition* status) {
  OFCondition local;
  OFCondition& st = status ? *status : local;
  st = EC_Normal;
  if (!object) {
    st = EC_IllegalParameter;
    return nullptr;
  }
  const bool takeOver = (flags & IB_CIF_TakeOverExternalDataset) != 0;
  // A wavelet file's stream is decoded into native pixels once, before the image is made.
  if (ibwave::NeedsWaveletDecode(dynamic_cast<DcmFileFormat*>(object))) {
    st = ibwave::DecodeWaveletPixelData(static_cast<DcmFileFormat*>(object));
    if (st.bad()) {
      if (takeOver) delete object;
      return nullptr;
    }
  }
  unsigned long tk = 0;
  if (flags & IB_CIF_MayDetachPixelData) tk |= CIF_MayDetachPixelData;
  if (flags & IB_CIF_UsePresentationState) tk |= CIF_UsePresentationState | CIF_IgnoreModalityTransformation;
  if (takeOver) tk |= CIF_TakeOverExternalDataset;
  // Frames are read (and decoded) one by one straight into the toolkit's buffer: a single
  // frame reads only its own bytes, and a whole image neither keeps the file's samples in
  // the dataset beside the decoded ones nor a decompressed copy of the element. The stock
  // RLE decoder is quicker on the whole element than frame by frame, so a whole RLE image
  // is decoded at once and its decompressed copy dropped afterwards.
  const bool wholeRle = xfer == VXS_RLELossless && frameCount != 1;
  // The toolkit's partial read of native samples keeps the file open (with its buffer) for as
  // long as the image lives: a viewer holding a series would hold one open file per image. A
  // native image of every frame is read from the whole value instead (the same samples, and
  // no more memory at once: the value in place of the partial read's buffer), the value
  // released again below; only a native image of some of the frames reads them alone.
  DcmFileFormat* asFile = dynamic_cast<DcmFileFormat*>(object);
  DcmItem* data = asFile ? asFile->getDataset() : dynamic_cast<DcmItem*>(object);
  Sint32 framesInFile = 1;
  if (data && (data->findAndGetSint32(DCM_NumberOfFrames, framesInFile).bad() || framesInFile < 1)) framesInFile = 1;
  const bool nativeAll = data && xfer >= VXS_LittleEndianImplicit && xfer <= VXS_BigEndianExplicit && firstFrame == 0 &&
                         (frameCount == 0 || frameCount >= static_cast<unsigned long>(framesInFile));
  if (!wholeRle && !nativeAll) tk |= CIF_UsePartialAccessToPixelData;
  int t = ToToolkitXfer(xfer);
  if (t == EXS_Unknown) t = EXS_Unknown;
  DicomImage* image = nullptr;
  try {
    // An image of one frame: that frame answers the colour-model question (see FrameAheadHint).
    const bool oneFrame = frameCount == 1 || (framesInFile == 1 && firstFrame == 0);
    std::optional<FrameAheadHint> hint;
    if (oneFrame && (tk & CIF_UsePartialAccessToPixelData)) hint.emplace(data, static_cast<E_TransferSyntax>(t), static_cast<Uint32>(firstFrame));
    const rle::OwnDecoding ownRle;  // RLE frames read one by one are decoded by our decoder
    image = new DicomImage(object, static_cast<E_TransferSyntax>(t), tk, firstFrame, frameCount);
  } catch (...) {
    st = makeOFCondition(OFM_dcmimgle, 1, OF_error, "exception while creating the image");
    return nullptr;
  }
  if (image->getStatus() != EIS_Normal) {
    st = makeOFCondition(OFM_dcmimgle, 2, OF_error, DicomImage::getString(image->getStatus()));
  } else if (wholeRle || nativeAll) {
    DcmElement* element = nullptr;
    if (data && data->findAndGetElement(DCM_PixelData, element, OFFalse).good()) {
      if (DcmPixelData* pixels = dynamic_cast<DcmPixelData*>(element); pixels && wholeRle)
        pixels->removeAllButOriginalRepresentations();
      // The value read for the image goes when the file can give it again (a detached value
      // is already gone); a value read with the dataset stays, as with a partial read. An
      // overlay plane embedded in the pixels points into the value: with overlay groups the
      // value stays (as the toolkit's overlay set-up keeps it after a partial read).
      else if (element && nativeAll && !HasOverlayGroups(data))
        element->compact();
    }
  }
  return image;
}

bool GetInterPixels(const DicomImage* image, InterPixels& out) {
  out = InterPixels();
  if (!image || image->getStatus() != EIS_Normal) return false;
  const DiPixel* pix = image->getInterData();
  if (!pix || !pix->getData()) return false;
  out.planes = pix->getPlanes();
  out.data = pix->getData();
  out.count = pix->getCount();
  out.depth = image->getDepth();
  switch (pix->getRepresentation()) {
    case EPR_Uint8: out.bytesPerSample = 1; break;
    case EPR_Sint8: out.bytesPerSample = 1; out.isSigned = true; break;
    case EPR_Uint16: out.bytesPerSample = 2; break;
    case EPR_Sint16: out.bytesPerSample = 2; out.isSigned = true; break;
    case EPR_Uint32: out.bytesPerSample = 4; break;
    case EPR_Sint32: out.bytesPerSample = 4; out.isSigned = true; break;
  }
  return out.planes == 1 || out.planes == 3;
}

namespace {

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr cinfo) {
  JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void OnJpegMessage(j_common_ptr) {}

// Shared by the file and memory forms. `optimize` and `subsample` follow the file form;
// the memory form is plain baseline.
bool Encode(jpeg_compress_struct& cinfo, JpegError& err, uint16_t width, uint16_t height, uint8_t bpp,
            const uint8_t* bits, int quality, bool fileForm, std::vector<JSAMPLE>& line) {
  if (setjmp(err.jump)) return false;
  cinfo.image_width = width;
  cinfo.image_height = height;
  if (bpp == 8) {
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
  } else if (bpp == 24) {
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
  } else {
    cinfo.input_components = 0;
    cinfo.in_color_space = JCS_UNKNOWN;
  }
  jpeg_set_defaults(&cinfo);
  if (fileForm) cinfo.optimize_coding = TRUE;
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (fileForm) {
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 1;
    for (int c = 1; c < cinfo.num_components; ++c) {
      cinfo.comp_info[c].h_samp_factor = 1;
      cinfo.comp_info[c].v_samp_factor = 1;
    }
  }
  jpeg_start_compress(&cinfo, TRUE);
  const size_t rowBytes = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
  const int comps = cinfo.input_components;
  line.assign(static_cast<size_t>(width) * comps, 0);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* row = bits + (static_cast<size_t>(height) - 1 - cinfo.next_scanline) * rowBytes;
    if (comps == 3) {
      for (size_t x = 0; x < width; ++x) {
        line[3 * x] = row[3 * x + 2];
        line[3 * x + 1] = row[3 * x + 1];
        line[3 * x + 2] = row[3 * x];
      }
    } else {
      std::memcpy(line.data(), row, width);
    }
    JSAMPROW rows[1] = {line.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

OFCondition encodeBitmapToFile(FILE* file, uint16_t width, uint16_t height, uint8_t bitsPerPixel, const uint8_t* bits,
                               int quality) {
  if (!file || !bits) return makeOFCondition(OFM_dcmjpeg, 256, OF_error, "no output file or no bitmap bits");
  jpeg_compress_struct cinfo;
  JpegError err;
  std::memset(err.message, 0, sizeof err.message);
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.output_message = OnJpegMessage;
  std::vector<JSAMPLE> line;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return makeOFCondition(OFM_dcmjpeg, 256, OF_error, err.message);
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  const bool ok = Encode(cinfo, err, width, height, bitsPerPixel, bits, quality, true, line);
  jpeg_destroy_compress(&cinfo);
  if (!ok) return makeOFCondition(OFM_dcmjpeg, 256, OF_error, err.message);
  return EC_Normal;
}

bool encodeBitmapToMemory(uint16_t width, uint16_t height, uint8_t bitsPerPixel, const uint8_t* bits, int quality,
                          unsigned char*& data, unsigned long& length) {
  data = nullptr;
  length = 0;
  if (!bits) return false;
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.output_message = OnJpegMessage;
  std::vector<JSAMPLE> line;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  const bool ok = Encode(cinfo, err, width, height, bitsPerPixel, bits, quality, false, line);
  jpeg_destroy_compress(&cinfo);
  if (ok && buffer && size > 0) {
    data = new unsigned char[size];
    std::memcpy(data, buffer, size);
    length = size;
  }
  std::free(buffer);
  return data != nullptr;
}

}  // namespace ibdcm

namespace ibdcm {

bool IsRegularFileToRead(const std::string& posixPath, std::string* why) {
  int64_t size = 0;
  int err = 0;
  const KxFileKind kind = KxProbeFile(posixPath, &size, &err);
  if (kind == KxFileKind::Regular) return true;
  if (why) {
    switch (kind) {
      case KxFileKind::Folder: *why = "a folder, not a file"; break;
      case KxFileKind::NamedPipe: *why = "a named pipe, not a file"; break;
      case KxFileKind::Device: *why = "a device, not a file"; break;
      case KxFileKind::Socket: *why = "a socket, not a file"; break;
      case KxFileKind::CannotOpen: *why = std::string("cannot be opened: ") + std::strerror(err); break;
      case KxFileKind::CannotRead: *why = std::string("cannot be read: ") + std::strerror(err); break;
      default: *why = "not a regular file"; break;
    }
  }
  return false;
}

}  // namespace ibdcm
