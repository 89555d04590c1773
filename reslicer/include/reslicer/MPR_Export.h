// The export engine of the MPR workspace: computes and renders the images of one parallel
// or radial series (MPR_ExportProtocol.h) and, optionally, the reference images that show
// where the series lies. It works on private copies made when the export starts - a clone
// of a window's full-quality pipeline (whose reslice stage owns its parameters and volume
// copies) and a clone of the volume - so that the generation runs on a worker thread while
// the user goes on working in the views. For every image it sets its own plane matrix and
// output box; the pipeline carries a pointer to the export object, and the reslice stage
// then samples the volume with them instead of the window's.
//
// The images leave the engine through an MPR_ExportSink: the rendered 16-bit raster (the
// volume's raw values) and its geometry (the centre of the first pixel, the row and column
// directions, the spacings and the slab thickness, computed from the plane actually
// sampled). Observers see the state: 0 idle, 1 started, 3 finished; when finished,
// GetOutcome tells whether every image was handed over, the export was cancelled, or it
// failed.
#pragma once

#include <reslicer/MPR_Params.h>

#include <viewgrid/Dsp_Manager.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Vec.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class Dat_ImageData;
class MPR_GE_Manager;
class RPL_Pipeline;
class TI_VolData;
namespace FWK {
class IGraphicsAbstractFactory;
}

enum ExportState : int { ExportState_Idle = 0, ExportState_Started = 1, ExportState_InProgress = 2, ExportState_Finished = 3 };

// How a finished export ended.
enum class MPR_ExportOutcome { Running, Completed, Cancelled, Failed };

// Where an exported image lies, from the plane and pixel grid it was sampled on.
struct MPR_ExportImageGeometry {
  int columns = 0, rows = 0;
  TI_3Vec position;      // centre of the first pixel (row 0, column 0), millimetres
  TI_3Vec rowDirection;  // unit direction of increasing column index along a row
  TI_3Vec columnDirection;  // unit direction of increasing row index down a column
  TI_3Vec normal;        // rowDirection x columnDirection
  float columnSpacing = 0.0f;  // millimetres between neighbouring columns
  float rowSpacing = 0.0f;     // millimetres between neighbouring rows
  float sliceThickness = 0.0f;  // millimetres of slab across the plane (a thin slice: the
                                // volume's slice thickness)
};

// One rendered image. `reference` marks a reference image; `index` counts the series
// images and the reference images separately from 0. The raster is valid during the call.
class MPR_ExportSink {
 public:
  virtual ~MPR_ExportSink() = default;
  // False stops the export as failed.
  virtual bool TakeImage(bool reference, int index, const TI_Raster& raster, const MPR_ExportImageGeometry& geometry) = 0;
};

class MPR_Export : public Dsp_Exporter {
 public:
  // Empty: no parameters, pipeline or volume; state 0. Sets the process's exporting flag.
  MPR_Export();
  // Joins a running generation (asking it to stop first), then deletes the pipeline and
  // the volume clone.
  ~MPR_Export() override;
  MPR_Export(const MPR_Export&) = delete;
  MPR_Export& operator=(const MPR_Export&) = delete;

  // A different state is stored and announced to the observers (on the calling thread).
  void SetState(ExportState state);
  ExportState GetState() const { return m_state.load(); }
  MPR_ExportOutcome GetOutcome() const { return m_outcome.load(); }

  // The volume clone (owned from now on).
  void SetVolData(TI_VolData* vol);
  TI_VolData* GetVolData() const { return m_vol; }
  void SetDescriptor(const std::string& text) { m_descriptor = text; }
  const std::string& GetDescriptor() const { return m_descriptor; }
  // The pipeline clone (owned from now on); its export object becomes this export, its
  // reslice stage's parameters the export's parameters (also those of its element
  // manager), its windowing stage a placeholder and its blit a plain copy (render mode 0),
  // so that the raster holds the volume's raw values.
  void SetPipeline(RPL_Pipeline* pipeline);
  RPL_Pipeline* GetPipeline() const { return m_pipeline; }
  const std::shared_ptr<MPR_Params>& GetParams() const { return m_params; }
  // Physical-to-plane matrix: at start that of the stack's main view; then that of the
  // image being rendered.
  void SetPlaneMatrix(const TI_Mat& m) { m_plane = m; }
  const TI_Mat& GetPlaneMatrix() const { return m_plane; }
  const TI_Box& GetOutBox() const { return m_outBox; }
  const TI_Raster& GetOutRaster() const { return m_raster; }
  void SetSliceThickness(float t) { m_sliceThickness = t; }
  float GetSliceThickness() const { return m_sliceThickness; }
  void SetAddRefImages(bool on) { m_addRefImages = on; }
  bool GetAddRefImages() const { return m_addRefImages; }
  void SetSourceImage(Dat_ImageData* image) { m_sourceImage = image; }
  Dat_ImageData* GetSourceImage() const { return m_sourceImage; }
  void SetArchive(bool on) { m_archive = on; }
  void SetFilm(bool on) { m_film = on; }
  void SetAngular(bool on) { m_angular = on; }

  // The series protocol of the parameters (null without one).
  MPR_ExportProtocol* GetProtocol() const;
  int GetImageCount() const;
  // 2 for a parallel series, 1 for a radial one.
  int GetRefImageCount() const { return m_angular ? 1 : 2; }

  // Prepares the geometry (main plane, view corners, boundary planes, output box and
  // raster of the series). False without volume, pipeline or protocol, with fewer than
  // two images, or when no image plane meets the volume.
  bool PreExport();
  // Renders series image i into the output raster; false when it could not be rendered.
  bool Generate(int i);
  // Renders reference image i (0 and 1 of a parallel series, 0 of a radial one), with the
  // rake of the series' planes drawn into it (parallel) in the volume's brightest value.
  bool GenerateRefImage(int i);
  // The series images carry no graphic elements: the element stage becomes a placeholder.
  void HideElements();
  // The geometry of the image last rendered.
  MPR_ExportImageGeometry GetImageGeometry() const;

  // The whole export (reference images when asked, then the series), each image handed to
  // the sink: states 0, 1, then 3 with the outcome. Runs on the calling thread.
  void Run(MPR_ExportSink& sink);
  // Run on a worker thread of the engine's own (the sink must outlive it: Wait, or delete
  // the engine, before it goes); false while a worker started earlier was not waited for.
  bool Start(MPR_ExportSink& sink);
  // Waits for the worker thread to end.
  void Wait();
  // Asks the generation to stop after the image it is rendering; it then ends Cancelled.
  void Cancel() { m_cancel.store(true); }
  // Images handed to the sink so far (reference images included), and the total.
  int GetImagesDone() const { return m_done.load(); }
  int GetImagesTotal() const;

  // Plane-to-physical matrix of one radial image: the plane through `centre` containing
  // the normal `n`, turned by `angle` (radians) in the main plane (axes x, y) and keeping
  // the display orientation of the plane at `startAngle`.
  static TI_Mat AngularCalcPlane2Phys(float startAngle, float angle, const TI_3Vec& x, const TI_3Vec& y,
                                      const TI_3Vec& n, const TI_3Vec& centre);

 protected:
  bool LinearPreExport();
  bool AngularPreExport();
  void LinearExport(int i);
  void AngularExport(int i);
  TI_Mat AngularCalcPlane2Phys(int i) const;
  // The box of the extents (pixel grid of the volume's finest spacing) and its raster.
  void SetGrid(float ex, float ey, float cx, float cy);
  bool Render();
  // The element manager of the pipeline's element stage (null without one).
  MPR_GE_Manager* ElementManager() const;

  std::shared_ptr<MPR_Params> m_params;
  TI_Raster m_raster;
  TI_Box m_outBox;
  RPL_Pipeline* m_pipeline = nullptr;
  TI_Mat m_plane;
  float m_sliceThickness = 0.0f;
  float m_imageThickness = -1.0f;  // the slab of the last series image (thinned at the ends); -1 none
  bool m_addRefImages = false;
  Dat_ImageData* m_sourceImage = nullptr;
  bool m_archive = false;
  bool m_film = false;
  bool m_angular = false;
  std::atomic<ExportState> m_state{ExportState_Idle};
  TI_VolData* m_vol = nullptr;
  TI_Mat m_mainPlane;
  std::string m_descriptor;
  TI_3Vec m_corners[4];

  std::atomic<MPR_ExportOutcome> m_outcome{MPR_ExportOutcome::Running};
  std::atomic<bool> m_cancel{false};
  std::atomic<int> m_done{0};
  std::thread m_worker;
  std::unique_ptr<FWK::IGraphicsAbstractFactory> m_graphics;  // draws the reference images' elements
  bool m_refLineAdded = false;
};
