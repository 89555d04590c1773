// Small helpers around the DICOM toolkit: the secondary-capture writer of grey pixel
// buffers, typed value setters for dataset items, and access to the intermediate pixel
// array of a decoded toolkit image (so that decoded pixels can be taken over uncopied).
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctag.h>
#include <dcmtk/ofstd/ofcond.h>

#include <cstdint>

class CBufferImage;
class DcmItem;
class DicomImage;

class CDicomImageCreator {
 public:
  CDicomImageCreator() = default;
  CDicomImageCreator(const CDicomImageCreator&) = default;
  CDicomImageCreator& operator=(const CDicomImageCreator&) { return *this; }
  // Writes an 8-bit or 10- to 16-bit grey buffer as a new secondary-capture image with new
  // study, series and instance UIDs. True when the file was written.
  bool SaveDicomImage(const char* path, CBufferImage* buffer);
};

class VARNHelper {
 public:
  VARNHelper() = default;
  VARNHelper(const VARNHelper&) = default;
  VARNHelper& operator=(const VARNHelper&) { return *this; }
  // Puts a text into the item by the tag's value representation: string types as they
  // are, SS/SL/UL/US as decimal integers (0 when the text is not one); other types are
  // left alone with the normal condition.
  static OFCondition putValue(DcmItem* item, const DcmTag& tag, const char* value);
  static OFCondition putSint16Value(DcmItem* item, const DcmTagKey& tag, Sint16 value);
  static OFCondition putUint32Value(DcmItem* item, const DcmTagKey& tag, Uint32 value);
  static OFCondition putSint32Value(DcmItem* item, const DcmTagKey& tag, Sint32 value);
  static OFCondition putFloat32Value(DcmItem* item, const DcmTagKey& tag, Float32 value);
  static OFCondition putFloat64Value(DcmItem* item, const DcmTagKey& tag, Float64 value);
};

class CGOffisTools {
 public:
  virtual ~CGOffisTools() = default;
  // The intermediate pixel array of a decoded image (grey: its one array; colour: the
  // address of its three plane pointers); null when there is none.
  static void* GetIntermediatePixelData(DicomImage* image);
  // Replaces that array pointer (grey) or the three plane pointers (colour: `data` is the
  // address of three pointers, or null to clear all three). Pass null after taking the
  // array over, so that the toolkit no longer frees it. True when replaced.
  static bool SetIntermediatePixelData(DicomImage* image, void* data);
};
