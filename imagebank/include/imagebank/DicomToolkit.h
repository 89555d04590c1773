// Thin adapter over the stock DICOM toolkit: the system's identifiers (site UID root from
// the registry, implementation class UID and version name), the private dictionary rows,
// the meta-header rule with its keep-value flag, frame-wise image creation with the
// wavelet-marker test, and JPEG encoding of a bottom-up bitmap. Our own constants number
// transfer syntaxes and image flags; the toolkit's values are met only in this adapter.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcvrsh.h>
#include <dcmtk/ofstd/ofcond.h>

#include <cstdint>
#include <cstdio>
#include <string>

class DcmDataset;
class DcmFileFormat;
class DcmItem;
class DcmObject;
class DicomImage;

namespace ibdcm {

// Transfer syntaxes as the system numbers them; the two private wavelet syntaxes follow
// the JPEG 2000 rows.
enum E_VarnTransferSyntax : int32_t {
  VXS_Unknown = -1,
  VXS_LittleEndianImplicit = 0,
  VXS_BigEndianImplicit = 1,
  VXS_LittleEndianExplicit = 2,
  VXS_BigEndianExplicit = 3,
  VXS_JPEGProcess1 = 4,
  VXS_JPEGProcess2_4 = 5,
  VXS_JPEGProcess3_5 = 6,
  VXS_JPEGProcess6_8 = 7,
  VXS_JPEGProcess7_9 = 8,
  VXS_JPEGProcess10_12 = 9,
  VXS_JPEGProcess11_13 = 10,
  VXS_JPEGProcess14 = 11,
  VXS_JPEGProcess15 = 12,
  VXS_JPEGProcess16_18 = 13,
  VXS_JPEGProcess17_19 = 14,
  VXS_JPEGProcess20_22 = 15,
  VXS_JPEGProcess21_23 = 16,
  VXS_JPEGProcess24_26 = 17,
  VXS_JPEGProcess25_27 = 18,
  VXS_JPEGProcess28 = 19,
  VXS_JPEGProcess29 = 20,
  VXS_JPEGProcess14SV1 = 21,
  VXS_RLELossless = 22,
  VXS_JPEGLSLossless = 23,
  VXS_JPEGLSLossy = 24,
  VXS_DeflatedLittleEndianExplicit = 25,
  VXS_JPEG2000LosslessOnly = 26,
  VXS_JPEG2000 = 27,
  VXS_VarnWaveletLossy = 28,
  VXS_VarnWaveletLossless = 29
};

// Image-creation flags as the system numbers them.
constexpr unsigned long IB_CIF_MayDetachPixelData = 0x04;
// Leaves out the dataset's modality transform, VOI windows, VOI LUTs and overlays: the
// samples stay stored values and the library applies its own LUTs.
constexpr unsigned long IB_CIF_UsePresentationState = 0x08;
constexpr unsigned long IB_CIF_IgnoreModalityTransformation = IB_CIF_UsePresentationState;
constexpr unsigned long IB_CIF_TakeOverExternalDataset = 0x20;

// Registry location of the site UID root (HKEY_LOCAL_MACHINE) and its default, a UUID-
// derived root that needs no registration. A site with its own registered root sets it.
constexpr const char* kSettingsKey = "SOFTWARE\\Varnworks\\VARNViewer";
constexpr const char* kUIDRootValue = "UIDRoot";
constexpr const char* kDefaultSiteUIDRoot = "2.25.302782370373255600468214861168971374165";
constexpr const char* kImplementationVersionName = "VARN_KOLT_400";
constexpr const char* kWaveletLossyMarker = "VARN LOSSY";
constexpr const char* kWaveletLosslessMarker = "VARN LOSSLESS";

// The site UID root: the registry value when it is a valid UID of at most 44 characters
// (room for the suffixes), else the default. Read once; Reload reads it again.
std::string SiteUIDRoot();
void ReloadSiteUIDRoot();
std::string ImplementationClassUID();   // root + ".0.4.0.0"
std::string DefaultSOPClassUID();       // root + ".1.0.1"
std::string CodingSchemeUID();          // root + ".0.0.1"
std::string StudyUIDPrefix();           // root + ".1.2"
std::string SeriesUIDPrefix();          // root + ".1.3"
std::string InstanceUIDPrefix();        // root + ".1.4"
std::string WaveletLossyUID();          // root + ".94"
std::string WaveletLosslessUID();       // root + ".93"

// Registers the toolkit's RLE and JPEG decoders and encoders (counted: each call is
// matched by one DeregisterCodecs).
void RegisterCodecs();
void DeregisterCodecs();

// Adds the system's private dictionary rows to the toolkit's dictionary (once).
void RegisterPrivateDictionary();

// A new element for a tag; a dictionary row whose VR is "US or SS" gives an unsigned short.
DcmElement* NewElement(const DcmTag& tag);

// A short string element that carries the keep-value flag: the meta-header update leaves
// its value alone while the flag is set.
class KeepValueShortString : public DcmShortString {
 public:
  explicit KeepValueShortString(const DcmTag& tag, bool keep = true) : DcmShortString(tag), fKeepValue(keep) {}
  KeepValueShortString(const KeepValueShortString& other) = default;
  KeepValueShortString& operator=(const KeepValueShortString& other) = default;
  DcmObject* clone() const override { return new KeepValueShortString(*this); }
  bool fKeepValue;
};
// True when the element carries the keep-value flag and it is set.
bool HasKeepValue(const DcmObject* element);
// Puts a short string with the keep-value flag into the item (replacing an element there).
OFCondition PutKeepValueString(DcmItem& item, const DcmTagKey& tag, const char* value);

// Transfer syntaxes between our numbering and the toolkit's (the private wavelet syntaxes
// have no toolkit value: unknown).
int ToToolkitXfer(E_VarnTransferSyntax xfer);
E_VarnTransferSyntax FromToolkitXfer(int toolkitXfer);
E_VarnTransferSyntax XferFromUID(const char* uid);
const char* XferUID(E_VarnTransferSyntax xfer);
bool IsEncapsulated(E_VarnTransferSyntax xfer);

// Meta-header update with the system's identifiers: implementation class UID, version name
// unless kept, media storage SOP class of a dataset without SOP Class UID; then the group
// length is recomputed.
OFCondition UpdateMetaHeader(DcmFileFormat& file, E_VarnTransferSyntax xfer);
// Writes the file in `xfer` (unknown: the syntax it was read in) with the updated meta
// header, recalculated group lengths and explicit or undefined lengths.
OFCondition SaveFile(DcmFileFormat& file, const char* path, E_VarnTransferSyntax xfer, bool undefinedLengths = false);

// Representation choices of a dataset in our numbering: plain (codec defaults), and JPEG
// lossless with a predictor (1..7) and point transform. CanWrite: the dataset can then be
// written in that syntax.
OFCondition ChooseRepresentation(DcmDataset& dataset, E_VarnTransferSyntax xfer);
OFCondition ChooseJpegLossless(DcmDataset& dataset, E_VarnTransferSyntax xfer, int predictor, int pointTransform);
bool CanWrite(DcmDataset& dataset, E_VarnTransferSyntax xfer);
// Length in bytes of the file written in `xfer` (unknown: the syntax it was read in) with
// undefined lengths; 0 when it cannot be computed.
unsigned long WrittenLength(DcmFileFormat& file, E_VarnTransferSyntax xfer);

// The wavelet marker of a file's meta header ("VARN LOSSY", "VARN LOSSLESS" or empty).
std::string WaveletMarker(DcmObject* object);

// Why the file's pixel data cannot be decoded because of its transfer syntax ("the transfer
// syntax <name> (<UID>) is not supported"); empty when its syntax can be decoded.
std::string SyntaxRefusal(DcmFileFormat* file);
// Why an encapsulated Pixel Data cannot hold `frames` frames (each frame takes one fragment
// at least); empty for native data or when it can.
std::string EncapsulatedFrameRefusal(DcmFileFormat* file, long frames);

// Creates a toolkit image of `object` (a file format or a bare dataset). With frame count 1
// only that frame is decoded (partial access); a wavelet-marked file is then refused with
// "Pixel representation cannot be changed". `flags` are IB_CIF_* values. The status
// tells why no image was made; on success the image's own status must still be checked.
DicomImage* CreateImage(DcmObject* object, E_VarnTransferSyntax xfer, unsigned long flags, unsigned long firstFrame,
                        unsigned long frameCount, OFCondition* status);

// Intermediate pixels of a toolkit image, described in our own terms.
struct InterPixels {
  int planes = 0;           // 1 grey, 3 colour (data is then the address of three plane pointers)
  int bytesPerSample = 0;   // 1, 2 or 4
  bool isSigned = false;
  int depth = 0;            // significant bits of the samples
  const void* data = nullptr;
  unsigned long count = 0;  // samples per plane
};
bool GetInterPixels(const DicomImage* image, InterPixels& out);

// JPEG compression of a bottom-up device-independent bitmap (8-bit grey or 24-bit B, G, R
// rows padded to 4 bytes) into an open file. Errors carry module 5, code 256.
OFCondition encodeBitmapToFile(FILE* file, uint16_t width, uint16_t height, uint8_t bitsPerPixel, const uint8_t* bits,
                               int quality);
// The same bitmap encoded in baseline mode into a new buffer (delete[] by the caller).
bool encodeBitmapToMemory(uint16_t width, uint16_t height, uint8_t bitsPerPixel, const uint8_t* bits, int quality,
                          unsigned char*& data, unsigned long& length);

}  // namespace ibdcm
