// Small utilities of the viewer: new UIDs, format names and labels, the mammography view
// code, key and mouse-message flag tests, the user calibration and the program file's
// version block.
#pragma once

#include <string>

std::string GenerateStudyInstanceUID();
std::string GenerateSeriesInstanceUID();
std::string GenerateSOPInstanceUID();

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
