// The system's enumeration of DICOM modalities and its conversions from and to the
// two-letter codes of the DICOM attribute Modality. Callers store the values as
// integers: they never change.
#pragma once

#include <mfc/CString.h>

#include <string>

namespace nsModality {

enum E_MODALITIES {
  MODALITY_UNKNOWN = -1,
  CT = 0,
  CR = 1,
  DS = 2,
  DX = 3,
  KO = 4,
  MG = 5,
  MR = 6,
  NM = 7,
  OT = 8,
  PR = 9,
  PT = 10,
  PX = 11,
  RF = 12,
  RG = 13,
  SC = 14,
  SR = 15,
  XA = 16,
  XC = 17,
  US = 18,
};

// The value of a code, compared exactly (case and blanks count); -1 for any other text.
E_MODALITIES GetModalityTypeEx(const char* code);
E_MODALITIES GetModalityType(const CString& code);
// The code of a value; empty for any other value.
std::string GetModalityNameEx(E_MODALITIES modality);
CString GetModalityName(E_MODALITIES modality);
// True for series of images; false for key objects, presentation states, structured
// reports and unknown values.
bool IsSeriesOfImages(E_MODALITIES modality);

}  // namespace nsModality
