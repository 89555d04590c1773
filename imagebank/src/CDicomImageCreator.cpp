// Secondary-capture writer, typed value setters and intermediate pixel access.
#include <imagebank/CDicomImageCreator.h>

#include <imagebank/CBufferImage.h>
#include "DicomToolkit.h"
#include <imagebank/NewUID.h>

#include <win32/codepage.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcvrfd.h>
#include <dcmtk/dcmdata/dcvrfl.h>
#include <dcmtk/dcmdata/dcvrsl.h>
#include <dcmtk/dcmdata/dcvrss.h>
#include <dcmtk/dcmdata/dcvrul.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmimgle/dipixel.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// A decimal integer as the C library's conversion reads it: leading blanks, a sign, digits;
// 0 when there is none (or it does not fit).
long long DecimalValue(const char* text) {
  // Null text counts as 0, so a caller may pass a missing value straight through.
  if (!text) return 0;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v') ++text;
  // std::from_chars takes a minus sign but rejects a plus, so the plus is stepped over here; "+12"
  // then reads as 12.
  if (*text == '+') ++text;
  long long v = 0;
  const char* end = text + std::strlen(text);
  // Conversion stops at the first character that is not a digit, so "12abc" gives 12. Text without
  // digits, or a number too big for long long, reports an error and gives 0.
  if (std::from_chars(text, end, v).ec != std::errc()) return 0;
  return v;
}

// Shared body of the numeric setters. The caller names the DCMTK element class and the member
// function that stores one value; the value goes in at position 0 of a new element.
template <class Element, class Value>
OFCondition PutTyped(DcmItem* item, const DcmTagKey& tag, Value value, OFCondition (Element::*put)(const Value, const unsigned long)) {
  if (!item) return EC_IllegalCall;
  Element* e = new (std::nothrow) Element(DcmTag(tag));
  if (!e) return EC_MemoryExhausted;
  OFCondition st = (e->*put)(value, 0);
  // OFTrue replaces an element already present under the tag. Once insert succeeds the item owns
  // the element, so the delete below must run only on failure.
  if (st.good()) st = item->insert(e, OFTrue);
  if (st.bad()) delete e;
  return st;
}

}  // namespace

// The template arguments are spelled out so that the element class, the value type and the member
// pointer agree for this VR; the sibling setters follow the same pattern.
OFCondition VARNHelper::putSint16Value(DcmItem* item, const DcmTagKey& tag, Sint16 value) {
  return PutTyped<DcmSignedShort, Sint16>(item, tag, value, &DcmSignedShort::putSint16);
}
OFCondition VARNHelper::putUint32Value(DcmItem* item, const DcmTagKey& tag, Uint32 value) {
  return PutTyped<DcmUnsignedLong, Uint32>(item, tag, value, &DcmUnsignedLong::putUint32);
}
OFCondition VARNHelper::putSint32Value(DcmItem* item, const DcmTagKey& tag, Sint32 value) {
  return PutTyped<DcmSignedLong, Sint32>(item, tag, value, &DcmSignedLong::putSint32);
}
OFCondition VARNHelper::putFloat32Value(DcmItem* item, const DcmTagKey& tag, Float32 value) {
  return PutTyped<DcmFloatingPointSingle, Float32>(item, tag, value, &DcmFloatingPointSingle::putFloat32);
}
OFCondition VARNHelper::putFloat64Value(DcmItem* item, const DcmTagKey& tag, Float64 value) {
  return PutTyped<DcmFloatingPointDouble, Float64>(item, tag, value, &DcmFloatingPointDouble::putFloat64);
}

// Chooses the storage by the VR held in the tag, so the tag must carry the right one. A null value
// is stored like an empty string, which the integer branches turn into 0.
OFCondition VARNHelper::putValue(DcmItem* item, const DcmTag& tag, const char* value) {
  if (!item) return EC_IllegalCall;
  const char* text = value ? value : "";
  switch (tag.getEVR()) {
    case EVR_AE: case EVR_AS: case EVR_CS: case EVR_DA: case EVR_DS: case EVR_DT: case EVR_FL: case EVR_FD:
    case EVR_IS: case EVR_LO: case EVR_LT: case EVR_PN: case EVR_SH: case EVR_ST: case EVR_TM: case EVR_UI:
    case EVR_UT:
      // These VRs go to DCMTK as text; for FL and FD it converts the text to binary itself.
      return item->putAndInsertString(tag, text, OFTrue);
    case EVR_SS: return putSint16Value(item, tag, static_cast<Sint16>(DecimalValue(text)));
    case EVR_SL: return putSint32Value(item, tag, static_cast<Sint32>(DecimalValue(text)));
    // DecimalValue works in long long so that the whole unsigned range survives the parse:
    // "4294967295" would not fit a signed 32-bit integer.
    case EVR_UL: return putUint32Value(item, tag, static_cast<Uint32>(DecimalValue(text)));
    case EVR_US: return item->putAndInsertUint16(tag, static_cast<Uint16>(DecimalValue(text)), 0, OFTrue);
    // A tag with any other VR, such as SQ or OB, leaves the item as it was and still returns
    // EC_Normal.
    default: return EC_Normal;
  }
}

// Builds the whole data set in memory first and touches the path only in the last statement, so an
// early return leaves no partly written file behind.
bool CDicomImageCreator::SaveDicomImage(const char* path, CBufferImage* buffer) {
  if (!path || !buffer || !buffer->GetData()) return false;
  const int width = buffer->GetWidth(), height = buffer->GetHeight(), depth = buffer->GetDepth();
  // Rows and Columns are stored as unsigned 16-bit values; a larger size would be cut by the casts
  // to Uint16 further down.
  if (width < 1 || width > 65535 || height < 1 || height > 65535) return false;
  const bool wide = depth == 10 || depth == 12 || depth == 14 || depth == 16;
  if (depth != 8 && !wide) return false;
  std::unique_ptr<DcmFileFormat> file(new (std::nothrow) DcmFileFormat());
  DcmDataset* ds = file ? file->getDataset() : nullptr;
  if (!ds) return false;
  // All three under the instance prefix, each one new.
  const std::string prefix = ibdcm::InstanceUIDPrefix();
  const std::string studyUid = ibdcm::NewUniqueUID(prefix), seriesUid = ibdcm::NewUniqueUID(prefix),
                    instanceUid = ibdcm::NewUniqueUID(prefix);
  if (studyUid.empty()) return false;
  // These pointers borrow from the three strings above, which must stay alive and unchanged until
  // the text table has been inserted.
  const char* study = studyUid.c_str();
  const char* series = seriesUid.c_str();
  const char* instance = instanceUid.c_str();
  // 16-bit words describe their stored bits and sign; bytes are 8 unsigned bits.
  const Uint16 allocated = wide ? 16 : 8, stored = static_cast<Uint16>(depth), high = static_cast<Uint16>(depth - 1);
  // With depth 12 the line above gives 16 bits allocated, 12 stored and high bit 11. The sign flag
  // is 1 only for signed words; byte images are written as unsigned whatever the buffer says.
  const Uint16 representation = wide && buffer->IsSigned() ? 1 : 0;
  // An empty text still inserts its element, with zero length, so the attribute is present in the
  // file without a value.
  const struct {
    DcmTagKey tag;
    const char* text;
  } texts[] = {{DCM_PatientName, ""},           {DCM_PatientID, ""},
               {DCM_PatientBirthDate, ""},      {DCM_PatientSex, ""},
               {DCM_StudyDate, ""},             {DCM_StudyTime, ""},
               {DCM_ReferringPhysicianName, ""}, {DCM_StudyID, ""},
               {DCM_AccessionNumber, ""},       {DCM_StudyInstanceUID, study},
               {DCM_SeriesNumber, ""},          {DCM_Laterality, ""},
               {DCM_InstanceNumber, ""},
               {DCM_PatientOrientation, ""},    {DCM_SOPClassUID, UID_SecondaryCaptureImageStorage},
               {DCM_Modality, "OT"},            {DCM_ConversionType, "WSD"},
               {DCM_PhotometricInterpretation, "MONOCHROME2"}, {DCM_SOPInstanceUID, instance},
               {DCM_SeriesInstanceUID, series}};
  for (const auto& t : texts)
    if (ds->putAndInsertString(t.tag, t.text, OFTrue).bad()) return false;
  const struct {
    DcmTagKey tag;
    Uint16 value;
  } numbers[] = {{DCM_SamplesPerPixel, 1},          {DCM_Rows, static_cast<Uint16>(height)},
                 {DCM_Columns, static_cast<Uint16>(width)}, {DCM_BitsAllocated, allocated},
                 {DCM_BitsStored, stored},          {DCM_HighBit, high},
                 {DCM_PixelRepresentation, representation}};
  for (const auto& n : numbers)
    if (ds->putAndInsertUint16(n.tag, n.value, 0, OFTrue).bad()) return false;
  // Rows are copied without whatever padding the buffer's lines carry.
  const size_t rowBytes = static_cast<size_t>(width) * (wide ? 2 : 1);
  // A buffer that reports no line size is taken as tightly packed. For 101 pixels of 8 bits a row
  // has 101 bytes, while a line padded to four bytes has 104.
  const size_t stride = buffer->GetBytesPerLine() > 0 ? static_cast<size_t>(buffer->GetBytesPerLine()) : rowBytes;
  // A line shorter than its pixels would make the copy below run into the next line and past the
  // end of the last one.
  if (stride < rowBytes) return false;
  std::vector<Uint8> pixels;
  try {
    pixels.resize(rowBytes * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int y = 0; y < height; ++y)
    std::memcpy(pixels.data() + rowBytes * static_cast<size_t>(y), buffer->GetData() + stride * static_cast<size_t>(y),
                rowBytes);
  // The VR has to match the put call that follows: OW for 16-bit words, OB for bytes.
  DcmPixelData* px = new (std::nothrow) DcmPixelData(DcmTag(DCM_PixelData, wide ? EVR_OW : EVR_OB));
  if (!px) return false;
  // putUint16Array counts words, not bytes, hence the division by 2; rowBytes is even for wide
  // images, so nothing is lost. DCMTK copies the array.
  OFCondition st = wide ? px->putUint16Array(reinterpret_cast<const Uint16*>(pixels.data()),
                                             static_cast<unsigned long>(pixels.size() / 2))
                        : px->putUint8Array(pixels.data(), static_cast<unsigned long>(pixels.size()));
  // The data set takes over the pixel element when the insert succeeds; until then it is freed
  // here.
  if (st.good()) st = ds->insert(px, OFTrue);
  if (st.bad()) {
    delete px;
    return false;
  }
  // The converted path is a temporary that lives until the full expression ends, so its c_str()
  // stays valid throughout the call.
  return ibdcm::SaveFile(*file, KxLatin9ToUtf8(path).c_str(), ibdcm::VXS_LittleEndianExplicit, false).good();
}

// Gives direct access to the pixels held by the image. The pointer stays the image's property, so
// it must not be freed and is of no use once the image is gone.
void* CGOffisTools::GetIntermediatePixelData(DicomImage* image) {
  if (!image) return nullptr;
  DiPixel* pix = const_cast<DiPixel*>(image->getInterData());
  if (!pix) return nullptr;
  return pix->getDataPtr();
}

// Exchanges pointers without copying pixels and without freeing the previous ones. A caller that
// still needs the old data must fetch it with GetIntermediatePixelData first.
bool CGOffisTools::SetIntermediatePixelData(DicomImage* image, void* data) {
  if (!image) return false;
  DiPixel* pix = const_cast<DiPixel*>(image->getInterData());
  if (!pix) return false;
  void** slots = static_cast<void**>(pix->getDataArrayPtr());
  if (!slots) return false;
  // With one plane, data is the pixel buffer itself; with more, it is an array holding one pointer
  // per plane, for example three for a colour image.
  if (pix->getPlanes() == 1) {
    slots[0] = data;
  } else {
    void* const* planes = static_cast<void* const*>(data);
    // Null data clears each plane's slot instead of reading from a missing array.
    for (int p = 0; p < pix->getPlanes(); ++p) slots[p] = planes ? planes[p] : nullptr;
  }
  return true;
}
