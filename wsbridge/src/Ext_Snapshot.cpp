/*
 * Turns a display window's picture into a DICOM secondary capture file and a matching copy of its
 * graphic elements. The window's background pass is stopped, a clone of its full-quality pipeline
 * is rendered without windowing or elements, and the cropped result is written. The crop rectangle
 * and the matrix of that render then place the copied elements over the stored pixels. The request
 * receives path and elements together, and only on success; the window's tree is drawn again
 * either way.
 */
#include <wsbridge/Ext_Snapshot.h>

#include <advworkspace/OXU_View.h>
#include <catalog/Dat_Data.h>
#include <catalog/Dat_ImageData.h>
#include <corekit/nsModality.h>
#include <dcmwriter/DS_DicomObjectSerializer.h>
#include <rastercore/TI_Annotations.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_Vec.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Windowing.h>
#include <tagmodel/DE_Module.h>
#include <tagmodel/DE_Object.h>
#include <viewgrid/Dsp_Dat_GrpData.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_WndManager.h>
#include <win32/files.h>
#include <wsbridge/Ext_Messages.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>


// Windows without graphic elements are passed over, because Ext_WriteWindowSnapshot cannot work
// without them.
Dsp_Window* Ext_FindSnapshotWindow(OXU_View* view, const CPoint& point) {
  std::shared_ptr<Dsp_RootManager> root = view ? view->GetRootManager() : nullptr;
  if (!root) return nullptr;
  Dsp_Window* window = root->GetWindowUnderCursor(point.x, point.y);
  if (!window || !window->GetGEM()) return nullptr;
  return window;
}

// Decided by the first stage of the quick pipeline; a window without that pipeline, or with no
// stages in it, counts as grey.
bool Ext_IsColourWindow(Dsp_Window* window) {
  RPL_Pipeline* quick = window ? window->GetPipeline(0) : nullptr;
  return quick && quick->GetNStages() > 0 && quick->GetFirstStage()->IsOutputRGB();
}

namespace {

constexpr int kSiteSnapshot = 1324;  // the snapshot's check point of the background computation

// A new empty file in the user's private temporary folder, created exclusively under a
// name of its own: two snapshots (of two programs, or one after the other before the
// first was read) never share a file.
bool NewSnapshotFile(std::string& path) {
  char folder[MAX_PATH] = {0};
  char name[MAX_PATH] = {0};
  const DWORD length = GetTempPathA(sizeof folder, folder);
  // GetTempPathA returns the size it needs when the buffer is too small, hence the upper test.
  // GetTempFileNameA with 0 as its number creates the file, so from here on a failure must delete
  // it.
  if (length == 0 || length >= sizeof folder || GetTempFileNameA(folder, "snp", 0, name) == 0) return false;
  path = name;
  return true;
}

// The first image found stands for the whole group: it supplies the patient, study and series data
// and the rescale values. Without one, Render fails.
Dat_ImageData* CurrentImageData(Dsp_WndManager* manager) {
  Dsp_Dat_GrpData* data = manager ? manager->GetGrpData() : nullptr;
  if (!data) return nullptr;
  for (Dat_Data* object : data->GetData())
    if (auto* image = dynamic_cast<Dat_ImageData*>(object)) return image;
  return nullptr;
}

// The length in image space of one snapshot pixel: the first row of the inverse matrix.
float StepOfOnePixel(const TI_Mat& matrix) {
  // A matrix that enlarges the image twice has 0.5 in its inverse, so one snapshot pixel covers
  // half an image unit.
  TI_Mat inverse = matrix.Inv();
  return TI_3Vec(inverse.m[0], inverse.m[1], inverse.m[2]).Abs();
}

// Works on a clone, so the window's own stages and output raster keep their settings. Besides the
// file it hands back the kept rectangle and the matrix, both of which WriteSnapshot needs to place
// the elements.
bool Render(Dsp_Window* window, TI_Rect& out, bool colour, const std::string& path, TI_Mat& matrix) {
  Dsp_WndManager* manager = window ? window->GetWndManager() : nullptr;
  RPL_Pipeline* full = window ? window->GetPipeline(1) : nullptr;
  if (!manager || !full) return false;
  std::unique_ptr<RPL_Pipeline> clone(full->Clone());
  if (!clone) return false;
  clone->DisableInterrupts();

  TI_Raster raster;
  raster.width = full->GetOutputRaster()->width;
  raster.height = full->GetOutputRaster()->height;
  // The clone may replace the size copied from the window's raster, so the size is tested only
  // after this call.
  clone->GetAutoDeterminedOutputRaster(&raster);
  if (raster.width <= 0 || raster.height <= 0) return false;
  if (colour) {
    // Three interleaved bytes a pixel match the 8-bit, three-sample description that
    // Ext_WriteSecondaryCapture gives to colour pictures.
    raster.bitsPerPixel = 24;
    raster.interleaved = true;
    raster.isSigned = false;
    raster.RoundWidth();
  } else {
    raster.bitsPerPixel = 16;
    raster.isSigned = true;
    // An odd width grows by one, 511 to 512, so that a row of two-byte pixels fills a multiple of
    // four bytes.
    raster.width += raster.width & 1;
    raster.lineBytes = 0;
  }
  raster.Allocate();
  if (!raster.data) return false;

  // The stored values are the unwindowed image, and no annotation is burnt in.
  RPL_Windowing* windowing = nullptr;
  // Windowing and element stages stay in the chain as placeholders. The first windowing stage is
  // remembered because its limits are stored in the file as a suggestion for display instead of
  // being applied to the pixels.
  for (int i = 0; i < clone->GetNStages(); ++i) {
    RPL_Stage* stage = clone->GetStage(i);
    if (stage->GetType() & RPL_TYPE_WINDOWING) {
      if (!windowing) windowing = dynamic_cast<RPL_Windowing*>(stage);
      stage->SetPlaceHolder(true);
    }
    if (stage->GetType() & RPL_TYPE_GE) stage->SetPlaceHolder(true);
    if (auto* blt = dynamic_cast<RPL_Blt*>(stage)) blt->SetRenderMode(colour ? 1 : 0);
  }
  // The stages must be set up before the clone is invalidated and rendered, since the render is
  // what fills the raster.
  clone->SetOutputRaster(&raster);
  clone->SetOutputDC(nullptr);
  clone->Invalidate(-1);
  clone->Render(false);

  // Without a usable display rectangle the whole raster is kept and the elements are later shifted
  // by nothing.
  out = TI_Rect(0, 0, raster.width, raster.height);
  int area[4] = {0, 0, 0, 0};
  if (clone->GetParam(RPL_PARAM_DISPLAY_RECT, area) && area[2] > 0 && area[3] > 0) {
    TI_Rect image(area[0], area[1], area[2], area[3]);
    image.Rectify();
    raster.Crop(image);
    out = image;
  }
  clone->GetParam(RPL_PARAM_I2S_MATRIX, &matrix);

  Ext_SnapshotAttributes attributes;
  attributes.colour = colour;
  attributes.filePath = path;
  attributes.imageData = CurrentImageData(manager);
  // A refusal this late is still clean for the caller: WriteSnapshot deletes the file it had
  // created.
  if (!attributes.imageData) return false;
  // The snapshot's horizontal and vertical directions are taken back into image space and turned
  // into orientation letters. The backslash is DICOM's separator between the two values, row
  // direction first.
  TI_Mat inverse = matrix.Inv();
  TI_3Vec x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
  x.LinearTransform(inverse).Normalize();
  y.LinearTransform(inverse).Normalize();
  attributes.patientOrientation = TI_CalcAnnotations(x) + "\\" + TI_CalcAnnotations(y);
  attributes.pixelSpacing = StepOfOnePixel(matrix);
  if (windowing) {
    double slope = attributes.imageData->GetRescaleSlope();
    double intercept = attributes.imageData->GetRescaleIntercept();
    // A slope of 0 would turn every window into one of width 0, so it counts as 1.
    if (slope == 0) slope = 1;
    double centre = (windowing->GetFrom() + windowing->GetTo()) / 2.0;
    double width = windowing->GetTo() - windowing->GetFrom();
    attributes.rescaleSlope = slope;
    attributes.rescaleIntercept = intercept;
    // The limits are in stored values and the file wants rescaled ones: from 1000 to 1400 with
    // slope 1 and intercept -1024 gives centre 176 and width 400. The intercept shifts the centre
    // but not the width.
    attributes.windowCenter = static_cast<int>(std::trunc(centre * slope + intercept + 0.5));
    attributes.windowWidth = static_cast<int>(std::trunc(slope * width + 0.5));
    attributes.inverted = windowing->GetInversion();
  }
  return Ext_WriteSecondaryCapture(attributes, raster);
}

bool WriteSnapshot(Dsp_Window* window, const std::shared_ptr<GE_Manager>& elements, Ext_AddFileRequest& request,
                   bool colour) {
  // The elements are cloned because they are moved and rescaled below, while the window goes on
  // showing its own.
  std::unique_ptr<GE_Manager> annotations(elements->Clone());
  if (!annotations) return false;
  std::string path;
  if (!NewSnapshotFile(path)) return false;
  float sizeX = 0, sizeY = 0;
  elements->GetPixelSize(sizeX, sizeY);
  TI_Rect out;
  TI_Mat matrix;
  if (!Render(window, out, colour, path, matrix)) {
    DeleteFileA(path.c_str());
    return false;
  }
  float step = StepOfOnePixel(matrix);
  // The pixel size follows the snapshot's scale: with a step of 0.5 and an original size of 0.8,
  // the elements measure with 0.4.
  annotations->SetPixelSize(step * sizeX, step * sizeY);
  // The matrix leads to the uncropped picture, and the shift then removes the cropped margin: with
  // a rectangle starting at (30, 10), a point drawn at (100, 50) lands on (70, 40).
  TI_Mat toSnapshot = matrix * TI_TransMat(static_cast<float>(-out.x), static_cast<float>(-out.y), 0.0f);
  annotations->ApplyTransformation(toSnapshot);
  request.m_strFilePath = path;
  // The request owns its elements and deletes them in its destructor, so an earlier set is freed
  // before the pointer is replaced.
  delete request.m_pGEManager;
  request.m_pGEManager = annotations.release();
  return true;
}

}  // namespace

// On success the file belongs to the caller, who must delete it after use, as the frame does once
// its message has been answered.
bool Ext_WriteWindowSnapshot(Dsp_Window* window, Ext_AddFileRequest& request, bool colour) {
  std::shared_ptr<GE_Manager> elements = window ? window->GetGEM() : nullptr;
  if (!elements) return false;
  // The window's background pass reads the stages the snapshot clones (a 3D view's full
  // pass the window's renderer too): it stops first, as every other path that touches
  // them does, and the tree draws again afterwards so that a picture it cut short is made.
  window->GetBackground().StopBackgroundWait(kSiteSnapshot);
  const bool written = WriteSnapshot(window, elements, request, colour);
  Dsp_WndManager* manager = window->GetWndManager();
  // Reached after a failed snapshot too, because the background pass was stopped in either case.
  if (Dsp_RootManager* root = manager ? manager->GetRootManager() : nullptr) root->Draw();
  return written;
}

// Fills the DICOM modules from the source image first, then overrides what describes the new
// pixels. The raster must already be cropped, as its size becomes the file's rows and columns.
bool Ext_WriteSecondaryCapture(const Ext_SnapshotAttributes& attributes, const TI_Raster& raster) {
  if (!raster.data || raster.width <= 0 || raster.height <= 0 || !attributes.imageData) return false;
  Dat_ImageData* data = attributes.imageData;
  DE_Patient patient;
  DE_GeneralStudy study;
  DE_GeneralSeries series;
  DE_SopCommon sop;
  DE_ModuleImage image;
  data->InitializeDEModule(patient);
  data->InitializeDEModule(study);
  data->InitializeDEModule(series, true);
  // A DICOM UID has at most 64 characters; the array has one more for the terminator.
  char secondaryCapture[65] = "1.2.840.10008.5.1.4.1.1.7";
  data->InitializeSOPCommonModule(sop, secondaryCapture);

  if (attributes.colour) {
    image.SetSamplePerPixel(3);
    image.SetPhotometricInterpretation(DE_RGB);
    image.SetBitsAllocated(8);
    image.SetBitsStored(8);
    image.SetHighBit(7);
    image.SetPixelRepresentation(0);
    image.SetPlanarConfiguration(0);
  } else {
    // This comes before the setters below, which would otherwise be overwritten by the source
    // image's values.
    data->InitializeDEModule(image);
    if (nsModality::GetModalityTypeEx(data->GetDicomImageValue(DE_Modality, 0).c_str()) == nsModality::CT) {
      image.SetRescaleIntercept(static_cast<float>(attributes.rescaleIntercept));
      image.SetRescaleSlope(static_cast<float>(attributes.rescaleSlope));
    }
    if (attributes.windowCenter != 0 && attributes.windowWidth != 0) {
      image.SetWindowCenter(std::to_string(attributes.windowCenter).c_str());
      // A negative slope makes the computed width negative, and DICOM accepts only positive
      // widths.
      image.SetWindowWidth(std::to_string(std::abs(attributes.windowWidth)).c_str());
    }
    image.SetPhotometricInterpretation(attributes.inverted ? DE_MONOCHROME1 : DE_MONOCHROME2);
    image.SetSamplePerPixel(1);
    image.SetBitsAllocated(16);
    image.SetBitsStored(16);
    // The high bit is one less than the bits stored, as bits are counted from 0.
    image.SetHighBit(15);
    image.SetPixelRepresentation(raster.isSigned ? 1 : 0);
    image.SetPixelSpacing(static_cast<float>(attributes.pixelSpacing), static_cast<float>(attributes.pixelSpacing));
    image.SetPatientOrientation(attributes.patientOrientation.c_str());
  }
  image.SetInstanceNumber(0);
  // Date and time come from a single clock reading, so they cannot fall on different sides of
  // midnight.
  const auto clock = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(clock);
  const long long microseconds =
      std::chrono::duration_cast<std::chrono::microseconds>(clock.time_since_epoch()).count() % 1000000;
  std::tm local{};
  localtime_r(&seconds, &local);
  // The C library counts years from 1900 and months from 0.
  image.SetContentDate(static_cast<unsigned>(local.tm_year + 1900), static_cast<unsigned>(local.tm_mon + 1),
                       static_cast<unsigned>(local.tm_mday));
  char time[32];
  std::snprintf(time, sizeof time, "%02d%02d%02d.%06d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(microseconds / 1000 % 1000) * 100);
  image.SetContentTime(time);
  image.SetColumns(static_cast<unsigned short>(raster.width));
  image.SetRows(static_cast<unsigned short>(raster.height));
  // The pixels without the rows' padding.
  const int pixelBytes = attributes.colour ? 3 : 2;
  const int rowBytes = raster.width * pixelBytes;
  // Rows may be padded: a colour row of 511 pixels holds 1533 bytes but may take 1536. Copying row
  // by row with both lengths drops the padding; a line length of 0 means there is none.
  const int stride = raster.lineBytes > 0 ? raster.lineBytes : rowBytes;
  std::string pixels(static_cast<size_t>(rowBytes) * raster.height, '\0');
  for (int row = 0; row < raster.height; ++row)
    std::memcpy(&pixels[static_cast<size_t>(row) * rowBytes], static_cast<const char*>(raster.data) + static_cast<size_t>(row) * stride,
                static_cast<size_t>(rowBytes));
  image.SetPixelData(pixels.data(), static_cast<int>(pixels.size()));
  image.SetImageType(2 | 8, nullptr);

  DE_Image object;
  object.setPatientModule(patient);
  object.setGeneralStudyModule(study);
  object.setGeneralSeriesModule(series);
  object.setImageModule(image);
  object.setSopCommonModule(sop);
  std::unique_ptr<DS_DicomObjectSerializer> writer(DS_DicomObjectSerializerFactory::create("Image"));
  if (!writer) return false;
  // The serializer reports success as 0, which becomes true here.
  return writer->write(attributes.filePath.c_str(), "SC", &object, 0, 0) == 0;
}
