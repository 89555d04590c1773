// The snapshot of a workspace window: what the window shows (unwindowed, without burnt-in
// annotations) as a DICOM Secondary Capture file, and a copy of its annotations in the
// snapshot's pixel space, handed together to the film composer.
#pragma once

#include <string>

class CPoint;
class Dat_ImageData;
class Dsp_Window;
class OXU_View;
class TI_Raster;
struct Ext_AddFileRequest;

// What the writer needs besides the pixels.
struct Ext_SnapshotAttributes {
  bool colour = false;
  std::string filePath;
  Dat_ImageData* imageData = nullptr;  // patient, study and series attributes
  double pixelSpacing = 1.0;           // millimetres per snapshot pixel
  std::string patientOrientation;
  double rescaleSlope = 1.0;
  double rescaleIntercept = 0.0;
  int windowCenter = 0;  // 0 and 0: the window has no windowing
  int windowWidth = 0;
  bool inverted = false;
};

// The window of the view's layout under a client point that has annotations to keep.
Dsp_Window* Ext_FindSnapshotWindow(OXU_View* view, const CPoint& point);
// Whether the window's quick pipeline outputs colour.
bool Ext_IsColourWindow(Dsp_Window* window);
// Renders the window whole into a new file of the user's private temporary folder
// (created exclusively under a name of its own) and puts its path and a copy of the
// window's annotations into the request; false (no file left) on any failure. The
// window's background pass is stopped first and the tree drawn again afterwards. The
// file is the caller's to remove once it has been handed over.
bool Ext_WriteWindowSnapshot(Dsp_Window* window, Ext_AddFileRequest& request, bool colour);
// Writes the Secondary Capture of a raster (24-bit interleaved or signed 16-bit).
bool Ext_WriteSecondaryCapture(const Ext_SnapshotAttributes& attributes, const TI_Raster& raster);
