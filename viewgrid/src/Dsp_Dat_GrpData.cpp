/*
 * Loads the images of a group for display and answers queries on them by index. Each query casts
 * the stored entry to the type it needs, so a null entry or one of another type ends in null or
 * false.
 */
#include <viewgrid/Dsp_Dat_GrpData.h>

#include <catalog/Dat_ImageData.h>
#include <imagebank/CDICOMImage.h>

Dsp_Dat_GrpData::Dsp_Dat_GrpData(Dat_Data*) : Dat_GrpData(nullptr) {}

// The base stops the loader before it releases the images.
Dsp_Dat_GrpData::~Dsp_Dat_GrpData() = default;

bool Dsp_Dat_GrpData::SetData(Dat_SeriesData*, HWND window, unsigned int message, unsigned int extra) {
  return LoadData(LO_LOAD_FROM_MIDDLE, nullptr, window, message, extra, 20);
}

bool Dsp_Dat_GrpData::SetObjectLoaded(Dat_Data*) { return true; }

bool Dsp_Dat_GrpData::GetInitParam(int* centre, int* width, bool* inverted) {
  return GetInitParam(0u, centre, width, inverted);
}

bool Dsp_Dat_GrpData::GetInitParam(unsigned int index, int* centre, int* width, bool* inverted) {
  auto* image = dynamic_cast<Dat_ImageData*>(GetData(index));
  // Fails before any output is written, so the caller's values stay untouched on false.
  if (!image || !image->IsLoaded()) return false;
  // Truncation towards zero, as the integer conversion does.
  if (centre) *centre = static_cast<int>(image->GetWindowCenter());
  if (width) *width = static_cast<int>(image->GetWindowWidth());
  // Inversion is not read from the image: it is always reported as off.
  if (inverted) *inverted = false;
  return true;
}

// The series is reached as the parent of the first entry; without that entry the answer is null.
Dat_SeriesData* Dsp_Dat_GrpData::GetSeriesData() {
  Dat_Data* first = GetData(0u);
  return first ? dynamic_cast<Dat_SeriesData*>(first->GetParent()) : nullptr;
}

CDICOMImage* Dsp_Dat_GrpData::GetDicomImage(unsigned int index) {
  auto* image = dynamic_cast<Dat_ImageData*>(GetData(index));
  return image ? image->GetDicomImage() : nullptr;
}
