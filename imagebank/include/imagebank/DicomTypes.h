// The image library's DICOM vocabulary without the toolkit: transfer syntaxes and image
// flags as the system numbers them, the system's identifiers (site UID root from the
// registry, implementation class UID and version name, UID prefixes), the registration
// of the toolkit's codecs, and intermediate pixels described in our own terms.
#pragma once

#include <cstdint>
#include <string>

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
std::string AnonymisedUIDPrefix();      // root + ".1.5": the UIDs an anonymised copy gets
std::string WaveletLossyUID();          // root + ".94"
std::string WaveletLosslessUID();       // root + ".93"

// Registers the toolkit's RLE and JPEG decoders and encoders (counted: each call is
// matched by one DeregisterCodecs).
void RegisterCodecs();
void DeregisterCodecs();

// Sends the toolkit's own log (its warnings, errors and fatal errors) to the diagnostics
// sink instead of the process's standard error, each line as "dcmtk W: text" with the
// logger's level letter; its informational and debugging lines are dropped. A print job
// that logs to a file of its own puts its appenders back when it ends. Idempotent.
void RouteToolkitLog();

// Transfer syntaxes by UID (the private wavelet UIDs included) and back.
E_VarnTransferSyntax XferFromUID(const char* uid);
const char* XferUID(E_VarnTransferSyntax xfer);
bool IsEncapsulated(E_VarnTransferSyntax xfer);

// Intermediate pixels of a toolkit image, described in our own terms.
struct InterPixels {
  int planes = 0;           // 1 grey, 3 colour (data is then the address of three plane pointers)
  int bytesPerSample = 0;   // 1, 2 or 4
  bool isSigned = false;
  int depth = 0;            // significant bits of the samples
  const void* data = nullptr;
  unsigned long count = 0;  // samples per plane
};

}  // namespace ibdcm

// Every codec of the system, as the viewer and the movie export register them at start-up:
// the toolkit's RLE and JPEG decoders, the private wavelet decoders, the JPEG encoders.
// Idempotent: a second registration or a deregistration without registration changes nothing.
void o_vRegisterCodecs();
void o_vDeregisterCodecs();

// Reads the toolkit's data dictionary on a thread of its own, so that the first image a
// study opens does not wait for it; a read that comes earlier waits for the dictionary as
// it would anyway. Once per process; the thread is joined by o_vDeregisterCodecs or at exit.
void o_vPreloadDicomDictionary();
