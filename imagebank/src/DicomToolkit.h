// Thin adapter over the stock DICOM toolkit, private to the image library: the private
// dictionary rows, the meta-header rule with its keep-value flag, frame-wise image creation
// with the wavelet-marker test, refusals of what cannot be decoded, and JPEG encoding of a
// bottom-up bitmap. The toolkit-free part (our numbering of transfer syntaxes and image
// flags, identifiers, codec registration) is the public DicomTypes.h.
#pragma once

#include <imagebank/DicomTypes.h>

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

namespace dcmtk::log4cplus {
class Appender;
}

// The adapter is not exported from the image library: every declaration below has hidden
// visibility, so that no program or library outside it can call the adapter (its tests link
// the library's own objects, see docs/imagebank.md).
#pragma GCC visibility push(hidden)

namespace ibdcm {

// Puts, in front of an appender's own filters, the filter that drops the image modules'
// pixel-count warnings of a thread making a built image (WholeImageBuilder.cpp): every
// appender of the toolkit's log gets it, the program's own among them.
void QuietBuiltImageWarnings(dcmtk::log4cplus::Appender& appender);

// Adds the system's private dictionary rows to the toolkit's dictionary (once).
void RegisterPrivateDictionary();

// Starts reading the toolkit's dictionary on a thread of its own (once per process), and
// waits for that thread to end.
void PreloadDictionary();
void JoinDictionaryPreload();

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

// A new, empty file object whose dataset finds its top-level elements by a scan that starts
// at the nearer end of the (tag-sorted) element list and stops once past the tag: the image
// set-up asks for many absent attributes (overlay groups, optional modules), which the stock
// scan walks the whole list for. Results are the stock search's.
DcmFileFormat* NewFileFormat();
// Whether the file at the POSIX path is a regular file, looked at without blocking (a
// named pipe with no writer would hold the toolkit's open for ever, a device or a folder
// is no DICOM file): false with the reason in *why otherwise. Every file the toolkit
// opens from a medium, a link file or a folder is looked at so first.
bool IsRegularFileToRead(const std::string& posixPath, std::string* why = nullptr);
// An empty dataset with the same search.
DcmDataset* NewDataset();
// True when the item holds an element of an overlay group (6000 to 60FF).
bool HasOverlayGroups(DcmItem* data);

// Creates a toolkit image of `object` (a file format or a bare dataset). Frames are read and
// decoded one by one into the image (partial access): with frame count 1 only that frame,
// and the dataset keeps neither the element's samples nor a decompressed copy of them. A
// wavelet-marked file is decoded to native pixels first. `flags` are IB_CIF_* values. The status
// tells why no image was made; on success the image's own status must still be checked.
DicomImage* CreateImage(DcmObject* object, E_VarnTransferSyntax xfer, unsigned long flags, unsigned long firstFrame,
                        unsigned long frameCount, OFCondition* status);

bool GetInterPixels(const DicomImage* image, InterPixels& out);

// The toolkit's histogram window (`thresh` of the pixels cut at either end) of a grey image,
// refused (false, the window unchanged) when the samples span more than 2^20 values: the
// toolkit counts into a table of one entry per value of the range, which for 32-bit samples
// over billions of values is gigabytes cleared and walked (minutes of a first frame).
bool SetHistogramWindow(DicomImage* image, double thresh);

// The whole-image toolkit image of a multi-frame file built into its final samples frame by
// frame: 8-bit RGB (once decoded) or 8-bit palette colour, and grey of 8 or 16 bits allocated
// with the display-LUT flags; no overlay groups. The toolkit renders a copy of the attributes
// holding one frame, whose samples have room for every frame, and each frame is decoded alone
// and placed with the toolkit's conversion (palette colour: its table of the 256 stored
// values; grey: the stored values, in the type and with the range of every frame). Neither the
// file's samples of every frame nor a decompressed copy are held beside the image, frame 0 is
// decoded once, and the encoded fragments of a frame are released once decoded when the file
// holds them. The samples are the toolkit's whole-element rendering, byte for byte. Takes over
// `file` when it returns an image (deleting the image deletes the file object); nullptr for
// another form or when a frame cannot be decoded, with `file` left to the caller. `flags` as
// CreateImage's.
DicomImage* CreateWholeImageByFrames(DcmFileFormat* file, unsigned long flags, OFCondition* status);

// JPEG compression of a bottom-up device-independent bitmap (8-bit grey or 24-bit B, G, R
// rows padded to 4 bytes) into an open file. Errors carry module 5, code 256.
OFCondition encodeBitmapToFile(FILE* file, uint16_t width, uint16_t height, uint8_t bitsPerPixel, const uint8_t* bits,
                               int quality);
// The same bitmap encoded in baseline mode into a new buffer (delete[] by the caller).
bool encodeBitmapToMemory(uint16_t width, uint16_t height, uint8_t bitsPerPixel, const uint8_t* bits, int quality,
                          unsigned char*& data, unsigned long& length);

}  // namespace ibdcm

#pragma GCC visibility pop
