// Small grey DICOM files written for the image object's tests.
#pragma once

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kxtest {

// Describes a small grey image and writes it as a DICOM file, so that a test sets only the fields
// it cares about. The defaults give a 4 x 4 unsigned 16-bit image with one frame. WriteGreyImage
// fills the dataset from the fields, lets edit change it, and then saves it.
struct GreyImage {
  int columns = 4;
  int rows = 4;
  int frames = 1;
  int bits = 16;  // 8 or 16
  bool isSigned = false;
  const char* photometric = "MONOCHROME2";
  const char* slope = nullptr;  // Rescale Slope and Intercept when set
  const char* intercept = nullptr;
  // May be shorter than the image, in which case the remaining pixels are 0; surplus values are
  // ignored.
  std::vector<int> values;  // frames x rows x columns stored values
  std::function<void(DcmDataset&)> edit;
};

// Writes the image as explicit little endian; false when the toolkit refuses.
inline bool WriteGreyImage(const GreyImage& g, const std::string& path) {
  DcmFileFormat ff;
  DcmDataset& d = *ff.getDataset();
  // One buffer serves all three identifiers, since each is copied into the dataset before the next
  // is generated.
  char uid[100];
  d.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
  d.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
  d.putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
  d.putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
  d.putAndInsertString(DCM_Modality, "OT");
  d.putAndInsertString(DCM_PatientName, "Test^Image");
  d.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(g.rows));
  d.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(g.columns));
  d.putAndInsertUint16(DCM_SamplesPerPixel, 1);
  d.putAndInsertString(DCM_PhotometricInterpretation, g.photometric);
  d.putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(g.bits));
  d.putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(g.bits));
  d.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(g.bits - 1));
  d.putAndInsertUint16(DCM_PixelRepresentation, g.isSigned ? 1 : 0);
  if (g.frames > 1) d.putAndInsertString(DCM_NumberOfFrames, std::to_string(g.frames).c_str());
  if (g.slope) d.putAndInsertString(DCM_RescaleSlope, g.slope);
  if (g.intercept) d.putAndInsertString(DCM_RescaleIntercept, g.intercept);
  const size_t count = static_cast<size_t>(g.columns) * g.rows * g.frames;
  if (g.bits == 8) {
    // Pixel Data must have even length, so an odd count gets one zero byte more: 3 x 3 pixels take
    // 10 bytes.
    std::vector<Uint8> px(count + (count & 1), 0);
    for (size_t i = 0; i < count && i < g.values.size(); ++i) px[i] = static_cast<Uint8>(g.values[i]);
    d.putAndInsertUint8Array(DCM_PixelData, px.data(), static_cast<unsigned long>(px.size()));
  } else {
    std::vector<Uint16> px(count, 0);
    // The cast keeps the low 16 bits, so -1 is stored as 65535 and reads as -1 again when isSigned
    // is set.
    for (size_t i = 0; i < count && i < g.values.size(); ++i) px[i] = static_cast<Uint16>(g.values[i]);
    d.putAndInsertUint16Array(DCM_PixelData, px.data(), static_cast<unsigned long>(px.size()));
  }
  // Runs after the standard elements are in place, so it can replace or remove any of them, Pixel
  // Data included.
  if (g.edit) g.edit(d);
  return ff.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

}  // namespace kxtest
