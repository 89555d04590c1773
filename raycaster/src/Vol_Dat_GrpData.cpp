#include <raycaster/Vol_Dat_GrpData.h>
#include <win32/cnumbers.h>

#include <catalog/Dat_Data.h>
#include <catalog/Dat_ImageData.h>
#include <imagebank/CDICOMImage.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_SlicePhysicalData.h>
#include <rastercore/TI_VolData.h>
#include <win32/diagnostics.h>
#include <win32/messagebox.h>
#include <win32/textmark.h>

#include <libintl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* const kCannotCreate = N_("Cannot create volume from this series");

const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// Bytes per sample of a grey image's decoded samples the volume can take: 2 (the buffer is
// the slice) or 1 (widened into a 16-bit copy); 0 for any other form.
int SampleBytes(CDICOMImage* dicom) {
  switch (dicom->o_eGetInternalRepresentation()) {
    case VPR_Uint8:
    case VPR_Sint8: return 1;
    case VPR_Uint16:
    case VPR_Sint16: return 2;
    default: return 0;
  }
}

// The stack the volume is built on: the chosen images in volume order and the voxel box.
struct Stack {
  std::vector<Dat_ImageData*> images;      // one per image of the series, in its order
  std::vector<TI_SlicePhysicalData> records;
  std::vector<int> order;                  // indices into images, in volume order
  TI_Box box;
};

// Copies the geometry record of every image of the series. False (with the reason) at the
// first missing image or the first image whose geometry is not known.
bool ReadRecords(Dat_SeriesData* series, const char* caller, Stack& stack, std::string& error) {
  if (!series) {
    error = Tr("no series");
    return false;
  }
  const std::vector<Dat_Data*> objects = series->CopyData();
  stack.images.reserve(objects.size());
  stack.records.reserve(objects.size());
  for (Dat_Data* object : objects) {
    auto* image = dynamic_cast<Dat_ImageData*>(object);
    if (!image) {
      KxDiagnosticAt(KxLevel::Error, "Error in %s : impossible to get data\n", caller);
      error = Tr("an object of the series is not an image");
      return false;
    }
    const TI_SlicePhysicalData& record = *image->GetSlice();
    if (!record.IsInit()) {
      KxDiagnosticAt(KxLevel::Error, "Error in %s : The slices are not initialize\n", caller);
      error = Tr("an image of the series has no position or orientation");
      return false;
    }
    // The volume's slices are the images' own buffers read as signed 16-bit samples; a
    // slice whose values all fit in 8 bits is held by the image library in 8-bit samples
    // and is widened into a copy (see GetPixelData).
    if (image->IsLoaded()) {
      CDICOMImage* dicom = image->GetDicomImage();
      if (!dicom || !dicom->o_bIsMonochrome() || SampleBytes(dicom) == 0 ||
          (dicom->o_eGetInternalRepresentation() == VPR_Uint16 && image->GetMaxPixelValue() > 32767)) {
        KxDiagnosticAt(KxLevel::Error, "Error in %s : the pixels are not 8- or 16-bit grey values\n", caller);
        error = Tr("the images' pixels are not 8- or 16-bit grey values");
        return false;
      }
    }
    stack.images.push_back(image);
    stack.records.push_back(record);
  }
  return true;
}

// The stack chooser accepts a run whose slices drift from the equal spacing by up to a
// hundredth of a millimetre per slice, and spreads the run evenly between its first and
// last slice: over a long run a slice could so be shown millimetres away from where it
// was acquired. Every chosen slice must lie on its voxel plane within a tenth of the
// spacing (at least 0.05 mm, the precision of the positions written by scanners).
bool SlicesInPlace(Stack& stack, std::string& error) {
  const TI_Mat toPhys = stack.box.GetIntToPhysTrans();
  const int n = static_cast<int>(stack.order.size());
  const TI_3Vec a = TI_3Vec(0.5f, 0.5f, 0.5f, 1.0f) * toPhys;
  const TI_3Vec b = TI_3Vec(0.5f, 0.5f, 1.5f, 1.0f) * toPhys;
  TI_3Vec step = b - a;
  const float spacing = step.Abs();
  const float tolerance = std::max(0.05f, 0.1f * spacing);
  for (int k = 0; k < n; ++k) {
    const TI_SlicePhysicalData& r = stack.records[static_cast<size_t>(stack.order[static_cast<size_t>(k)])];
    const TI_3Vec expected = TI_3Vec(0.5f, 0.5f, static_cast<float>(k) + 0.5f, 1.0f) * toPhys;
    const double dx = static_cast<double>(r.position[0]) - expected.x;
    const double dy = static_cast<double>(r.position[1]) - expected.y;
    const double dz = static_cast<double>(r.position[2]) - expected.z;
    const double off = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (off > tolerance) {
      char text[160];
      KxSnprintfC(text, sizeof text, Tr("the slices are not equally spaced (slice %d lies %.2f mm from its place)"),
                  k + 1, off);
      error = text;
      KxDiagnosticAt(KxLevel::Warning, "Volume refused: %s\n", text);
      return false;
    }
  }
  return true;
}

// Steps shared by IsVolumetric and CreateVolume: the records, the stack chooser and the
// placement check. False when the series cannot give a stack; `refused` tells whether a
// record was refused (as opposed to a stack too small or misplaced).
bool BuildStack(Dat_SeriesData* series, const char* caller, Stack& stack, std::string& error, bool& refused) {
  refused = false;
  if (!ReadRecords(series, caller, stack, error)) {
    refused = true;
    return false;
  }
  int16_t* order = nullptr;
  int count = 0;
  TI_CreateVolume(stack.records.data(), static_cast<int>(stack.records.size()), &order, &count, &stack.box);
  std::unique_ptr<int16_t[]> owned(order);
  for (int i = 0; i < count; ++i) stack.order.push_back(order[i]);
  if (count < 4) {
    error = Tr("fewer than 4 slices form a regular stack");
    return false;
  }
  if (!SlicesInPlace(stack, error)) {
    refused = true;
    return false;
  }
  return true;
}

// A slice's rescale from stored values to Hounsfield units (or the modality's units).
struct Rescale {
  double slope = 1.0, intercept = 0.0;
  bool known = false;
};

Rescale ImageRescale(Dat_ImageData* image) {
  // A slope of 0 maps every value to one: no usable rescale, taken as 1.
  const double slope = image->GetRescaleSlope();
  return {slope != 0.0 && std::isfinite(slope) ? slope : 1.0,
          std::isfinite(image->GetRescaleIntercept()) ? image->GetRescaleIntercept() : 0.0, true};
}

bool SameRescale(const Rescale& a, const Rescale& b) {
  return std::fabs(a.slope - b.slope) <= 1e-6 * std::fabs(b.slope) && std::fabs(a.intercept - b.intercept) <= 1e-4;
}

// A stored value of a slice of rescale `from` as the raw value of rescale `to` with the
// same Hounsfield value, rounded to the nearest and held within 16 signed bits.
int ToRaw(int value, const Rescale& from, const Rescale& to) {
  const double raw = std::round((value * from.slope + from.intercept - to.intercept) / to.slope);
  return static_cast<int>(std::clamp(raw, -32768.0, 32767.0));
}

// The volume's rescale. The slices of most series share one, and the volume takes it (their
// buffers become the volume's slices as they are). Slices with different rescales (some
// scanners scale each slice to its own range) are brought into one: the finest slope of
// the series and the lowest intercept, unless the series' values in Hounsfield units then
// overflow 16 bits, in which case the slope widens to their range and the intercept moves
// to its middle. Only loaded slices tell their rescale; unknown when none is loaded.
Rescale CommonRescale(const std::vector<Dat_ImageData*>& images) {
  Rescale common;
  bool mixed = false;
  double lowest = 0.0, highest = 0.0;
  for (Dat_ImageData* image : images) {
    if (!image->IsLoaded()) continue;
    const Rescale own = ImageRescale(image);
    const double a = image->GetMinPixelValue() * own.slope + own.intercept;
    const double b = image->GetMaxPixelValue() * own.slope + own.intercept;
    if (!common.known) {
      common = own;
      lowest = std::min(a, b);
      highest = std::max(a, b);
      continue;
    }
    lowest = std::min(lowest, std::min(a, b));
    highest = std::max(highest, std::max(a, b));
    if (SameRescale(own, common)) continue;
    mixed = true;
    common.slope = std::min(std::fabs(common.slope), std::fabs(own.slope));
    common.intercept = std::min(common.intercept, own.intercept);
  }
  if (!mixed) return common;
  if ((highest - common.intercept) / common.slope > 32767.0 || (lowest - common.intercept) / common.slope < -32768.0) {
    common.slope = std::max(common.slope, (highest - lowest) / 65000.0);
    common.intercept = std::round((lowest + highest) / 2.0);
  }
  KxDiagnosticAt(KxLevel::Trace, "slices of different rescales: the volume's is %g x + %g\n", common.slope,
                 common.intercept);
  return common;
}

}  // namespace

Vol_Dat_GrpData::Vol_Dat_GrpData(Dat_Data* parent) : Dsp_Dat_GrpData(parent) {}

Vol_Dat_GrpData::~Vol_Dat_GrpData() {
  ReleasePixelData();
  Dsp_Dat_GrpData::DeleteData();
  delete m_volume;
  m_volume = nullptr;
}

bool Vol_Dat_GrpData::IsVolumetric(Dat_SeriesData* series) {
  Stack stack;
  bool refused = false;
  m_lastError.clear();
  return BuildStack(series, "IsVolumetric", stack, m_lastError, refused);
}

bool Vol_Dat_GrpData::SetData(Dat_SeriesData* series, HWND window, unsigned int message, unsigned int extra) {
  m_lastError.clear();
  if (!series || !series->MayBeVolume()) {
    m_lastError = Tr("fewer than 10 images");
    return false;
  }
  if (!CreateVolume(series)) return false;
  return Dsp_Dat_GrpData::SetData(series, window, message, extra);
}

bool Vol_Dat_GrpData::CreateVolume(Dat_SeriesData* series) {
  DeleteData();
  Stack stack;
  bool refused = false;
  const bool built = BuildStack(series, "CreateVolume", stack, m_lastError, refused);
  if (!built && refused) {
    // The reason follows on its own line: the user learns what is wrong with the series.
    const std::string text = std::string(Tr(kCannotCreate)) + "\n(" + m_lastError + ")";
    ::MessageBoxA(nullptr, text.c_str(), "KOLT OXU", MB_OK | MB_ICONERROR);
    return false;
  }
  KxDiagnosticAt(KxLevel::Trace, "slices loaded: %d, in box: %d\n", static_cast<int>(stack.images.size()),
               static_cast<int>(stack.order.size()));
  if (!built) return false;

  const int n = static_cast<int>(stack.order.size());
  m_volume = new TI_VolData(&stack.box);
  m_volume->Init();
  std::vector<Dat_ImageData*> ordered;
  for (int k = 0; k < n; ++k) ordered.push_back(stack.images[static_cast<size_t>(stack.order[static_cast<size_t>(k)])]);
  const Rescale common = CommonRescale(ordered);
  if (common.known) {
    m_volume->SetRescaleSlope(static_cast<float>(common.slope));
    m_volume->SetRescaleIntercept(static_cast<float>(common.intercept));
  }
  int low = INT_MAX, high = INT_MIN;
  for (int k = 0; k < n; ++k) {
    Dat_ImageData* image = ordered[static_cast<size_t>(k)];
    AddObjectData(image);
    // The slice's value range in the volume's raw values.
    const Rescale own = ImageRescale(image);
    const int a = common.known ? ToRaw(image->GetMinPixelValue(), own, common) : image->GetMinPixelValue();
    const int b = common.known ? ToRaw(image->GetMaxPixelValue(), own, common) : image->GetMaxPixelValue();
    low = std::min(low, std::min(a, b));
    high = std::max(high, std::max(a, b));
    if (image->IsLoaded())
      if (int16_t* pixels = GetPixelData(image, k)) m_volume->SetSlice(k, pixels);
    if (k == 0) m_volume->SetThickness(image->GetSlice()->sliceThickness);
  }
  m_volume->SetMinPixelValue(low);
  m_volume->SetMaxPixelValue(high);
  return true;
}

bool Vol_Dat_GrpData::SetObjectLoaded(unsigned int index) {
  auto* image = dynamic_cast<Dat_ImageData*>(GetData(index));
  if (!image || !image->IsLoaded() || !m_volume) return false;
  if (index >= static_cast<unsigned int>(m_volume->GetBox()->GetDims()[2])) return false;
  if (int16_t* pixels = GetPixelData(image, static_cast<int>(index))) m_volume->SetSlice(static_cast<int>(index), pixels);
  return true;
}

Dat_Data* Vol_Dat_GrpData::GetTypicalObject() {
  if (!m_volume) return GetData(0u);
  return GetData(static_cast<unsigned int>(m_volume->GetBox()->GetDims()[2] / 2));
}

bool Vol_Dat_GrpData::GetInitParam(int* centre, int* width, bool* inverted) {
  if (!m_volume) return false;
  const int n = m_volume->GetBox()->GetDims()[2];
  for (int i = 0; i < n; ++i)
    if (GetInitParam(static_cast<unsigned int>((n / 2 + i) % n), centre, width, inverted)) return true;
  return false;
}

bool Vol_Dat_GrpData::GetInitParam(unsigned int index, int* centre, int* width, bool* inverted) {
  Dat_Data* object = GetData(index);
  if (!object) return false;
  auto* series = dynamic_cast<Dat_SeriesData*>(object->GetParent());
  if (series && series->DoesWindowingExist()) {
    if (centre) *centre = series->GetWindowCenter();
    if (width) *width = series->GetWindowWidth();
    if (inverted) *inverted = series->IsWindowingInverted();
    return true;
  }
  return Dsp_Dat_GrpData::GetInitParam(index, centre, width, inverted);
}

void Vol_Dat_GrpData::DeleteData() {
  // The slices are the held images' buffers: released with the objects, before the volume;
  // the widened copies go with the volume.
  ReleasePixelData();
  Dsp_Dat_GrpData::DeleteData();
  delete m_volume;
  m_volume = nullptr;
  m_copies.clear();
}

int16_t* Vol_Dat_GrpData::GetPixelData(Dat_ImageData* image, int slice) {
  if (!image || !image->IsLoaded() || !m_volume) return nullptr;
  CDICOMImage* dicom = image->GetDicomImage();
  if (!dicom) return nullptr;
  const int bytes = SampleBytes(dicom);
  if (bytes == 0) return nullptr;
  const Rescale own = ImageRescale(image);
  const Rescale volume{m_volume->GetRescaleSlope(), m_volume->GetRescaleIntercept(), true};
  const bool sameRescale = SameRescale(own, volume);
  // A copy made for this slice already holds the image's values (the same file's pixels):
  // the volume keeps the pointer it has.
  if (bytes == 1 || !sameRescale) {
    auto found = m_copies.find(slice);
    if (found != m_copies.end()) return found->second.get();
  }
  unsigned char* data = image->GetPixelData(0);
  if (!data) return nullptr;
  if (bytes == 2 && sameRescale) {
    m_held.push_back(image);
    return reinterpret_cast<int16_t*>(data);
  }
  // 8-bit samples hold the same values as 16-bit ones would (stored values, or rescaled
  // ones when the library applies the rescale): widened value for value, signed or not.
  // Values of a slice whose rescale is not the volume's are brought into the volume's, so
  // that every voxel gives its own slice's Hounsfield value.
  const TI_SlicePhysicalData* record = image->GetSlice();
  const size_t count = static_cast<size_t>(std::max(record->columns, 0)) * static_cast<size_t>(std::max(record->rows, 0));
  std::unique_ptr<int16_t[]> copy(new int16_t[count]);
  const auto sample = [&](size_t i) -> int {
    switch (dicom->o_eGetInternalRepresentation()) {
      case VPR_Sint8: return reinterpret_cast<const int8_t*>(data)[i];
      case VPR_Uint8: return data[i];
      case VPR_Sint16: return reinterpret_cast<const int16_t*>(data)[i];
      default: return reinterpret_cast<const uint16_t*>(data)[i];
    }
  };
  if (sameRescale) {
    for (size_t i = 0; i < count; ++i) copy[i] = static_cast<int16_t>(sample(i));
  } else {
    for (size_t i = 0; i < count; ++i) copy[i] = static_cast<int16_t>(ToRaw(sample(i), own, volume));
  }
  image->ReleasePixelData(0);
  int16_t* pixels = copy.get();
  m_copies[slice] = std::move(copy);
  return pixels;
}

void Vol_Dat_GrpData::ReleasePixelData() {
  for (auto it = m_held.rbegin(); it != m_held.rend(); ++it) (*it)->ReleasePixelData(0);
  m_held.clear();
}
