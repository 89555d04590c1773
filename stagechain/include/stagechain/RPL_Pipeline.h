// An ordered chain of stages that owns them, the description of the raster to produce,
// the device context or output device it draws to, and the switches every stage reads
// during a render (row order, interrupt quality, source change, export). Renders in one
// call, or in a background part (the stages before the first user-interface-bound one,
// interruptible) and a user-interface part (the rest).
#pragma once

#include <stagechain/RPL_Stage.h>

#include <foundation/GDevice.h>
#include <foundation/InstanceSelector.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Raster.h>

#include <string>
#include <vector>

class CDC;

class RPL_Pipeline {
 public:
  RPL_Pipeline();
  RPL_Pipeline(const RPL_Pipeline&) = delete;
  RPL_Pipeline& operator=(const RPL_Pipeline&) = delete;
  // Deletes every stage and the output device; the selector is the caller's.
  virtual ~RPL_Pipeline();
  virtual void CloneAddAllPreviousStages(RPL_Stage* source, RPL_Stage* clone, RPL_Stage* outStage);

  // Building.
  void AddAllPreviousStages(RPL_Stage* stage, RPL_Stage* outStage);
  bool ReplaceStageByStage(RPL_Stage* oldStage, RPL_Stage* newStage);
  // A new pipeline with clones of every stage, the same quality, no device context, an
  // empty output raster and interrupts disabled; the caller owns it.
  RPL_Pipeline* Clone();

  // Lookup.
  RPL_Stage* GetFirstStage() const { return m_stages.front(); }
  RPL_Stage* GetLastStage() const { return m_stages.back(); }
  int GetNStages() const { return static_cast<int>(m_stages.size()); }
  RPL_Stage* GetStage(int i) const { return m_stages[static_cast<size_t>(i)]; }
  RPL_Stage* GetStageByType(int mask) const;
  RPL_Stage* GetStageByLabel(const std::string& label) const;
  void Invalidate(int mask);
  bool GetParam(RPL_ParamType kind, void* p);

  // Settings.
  void SetOutputRaster(const TI_Raster* raster, int x = 0, int y = 0);
  TI_Raster* GetOutputRaster() { return &m_outRaster; }
  int GetOutputRasterOffsetX() const { return m_offsetX; }
  int GetOutputRasterOffsetY() const { return m_offsetY; }
  void SetOutputDC(CDC* dc) { m_dc = dc; }
  CDC* GetOutputDC() const { return m_dc; }
  void InvertY() { m_yInverted = !m_yInverted; }
  void SetYInversion(bool on) { m_yInverted = on; }
  bool IsYInverted() const { return m_yInverted; }
  void SetQuality(int q) { m_quality = q; }
  int GetQuality() const { return m_quality; }
  void SetExportClass(void* e) { m_export = e; }
  void* GetExportClass() const { return m_export; }
  void SetSourceChange(bool on) { m_sourceChange = on; }
  bool GetSourceChange() const { return m_sourceChange; }
  void SetStageWasUpdated() { m_stageWasUpdated = true; }
  void SetDeviceSelector(FWK::InstanceSelector<std::string>* selector) { m_selector = selector; }

  // Rendering.
  void Render(bool sizeOnly);
  bool PreRender(bool work);
  void PostRender();
  bool IsUpToDateUpToStage(RPL_Stage* stage, bool strict);
  bool AreHeavyStagesUpToDate();
  void Reset();
  void GetAutoDeterminedOutputRaster(TI_Raster* r);
  bool InterruptRequest(int checkPoint);
  void DisableInterrupts();

  // The output device chosen by the selector, created on first use and owned.
  FWK::GDevice* GetOutputDevice();

 protected:
  std::vector<RPL_Stage*> m_stages;
  TI_Raster m_outRaster;
  bool m_yInverted;
  int m_offsetX;
  int m_offsetY;
  FWK::GDevice* m_device;
  FWK::InstanceSelector<std::string>* m_selector;
  CDC* m_dc;
  int m_quality;
  void* m_export;
  bool m_sourceChange;
  bool m_stageWasUpdated;
  TI_Multithread m_mt;
};

// A pipeline for writing DICOM pixel data, cloned from a display pipeline: windowing of
// grey images, stretch and the three labelled LUT stages are hidden, the interactive
// elements are not drawn, zooming is nearest-neighbour with boundary clearing, and the
// overlay rasters of the source are dropped.
class RPL_DicomPipeline : public RPL_Pipeline {
 public:
  explicit RPL_DicomPipeline(RPL_Pipeline* display);
};
