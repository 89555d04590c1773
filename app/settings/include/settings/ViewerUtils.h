// Small utilities of the viewer: new UIDs, ejecting a medium, format names and labels,
// the mammography view code, mouse-message flag tests, the display filter of an image
// and the program file's version block.
#pragma once

#include <imagebank/CDICOMImage.h>

#include <string>

std::string GenerateStudyInstanceUID();
std::string GenerateSeriesInstanceUID();
std::string GenerateSOPInstanceUID();

bool EjectMedia(char driveLetter);

int ImageFormatFromName(const std::string& name);
void RemoveDicomExtensions(std::string& fileName);
std::string GetImageFormatLabel(int formatCode, int compressionRatio);
int MammoViewCodeFromText(const std::string& text);

// The key is held, as the thread's message queue last saw it.
bool IsShiftKeyDown();
bool IsControlKeyDown();
bool IsAltKeyDown();
// With Ctrl held: the left button is down; without: the left and right buttons both are
// (the buttons as they are at the moment of the call).
bool IsCtrlLeftOrBothButtonsDown();

// Flags of a mouse message: left 1, right 2, Ctrl 8, middle 16.
bool IsSingleMouseButton(unsigned int flags);
bool AreLeftAndRightButtons(unsigned int flags);
bool IsNoMouseButton(unsigned int flags);
bool IsControlFlag(unsigned int flags);

// Sets an image's filter from a display state (filter type, three factors and the
// unsharp amount): 1 convolution, 2 mammography filter, 4 new unsharp mask.
template <class DisplayState>
void ApplyImageFilter(CDICOMImage* image, const DisplayState& state) {
  if (!image) return;
  int type = static_cast<int>(state.GetFilterType());
  image->o_vSetFilterType(static_cast<E_TYPE_FILTER>(type));
  if (type == 0) return;
  float f1 = 0, f2 = 0, f3 = 0;
  state.GetDisplayFactors(f1, f2, f3);
  int n = static_cast<int>(f2);
  if (type == 1) image->o_vSetConvolutionProperties(static_cast<E_TYPE_FILTER_CONV>(n), f1, f3);
  else if (type == 2) image->o_vSetMammoFilterProperties(f1, n, f3);
  else if (type == 4) image->o_vSetUnsharpenPropertiesNew(state.GetUnsharpAmount());
}

// The user calibration the application holds (none until the user calibrates): true
// with its factor, else false with the factor untouched. Readable from any thread.
void SetGlobalCalibrationFactor(bool set, float factor = 0.0f);
bool GetGlobalCalibrationFactor(float& factor);

struct ProgramVersionInfo {
  std::string comments, productName, productVersion, legalCopyright, companyName;
  int32_t version[4] = {0, 0, 0, 0};
};
// Reads the running program's version block; always true.
bool ReadProgramVersionInfo(ProgramVersionInfo& info);
