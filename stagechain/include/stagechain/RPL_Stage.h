// One step of a rendering pipeline: a stage reads the output rasters of its input stages,
// computes its own output rasters in Work, and works again only when something it
// depends on changed since its last work (change counts summed along the chain, and what
// the last work read: its own count and which work of which stage each input raster was).
#pragma once

#include <foundation/GObject.h>
#include <foundation/IGraphics.h>
#include <rastercore/TI_Raster.h>

#include <cstdint>
#include <string>
#include <vector>

class RPL_Pipeline;
class TI_VolData;

// Kinds of parameter query passed down the chain by GetParam.
enum RPL_ParamType : int {
  RPL_PARAM_I2S_MATRIX = 0,    // TI_Mat: image-to-screen matrix up to the asking stage
  RPL_PARAM_GE_BITMAP = 1,     // CGBitmap*: the graphic-element stage's bitmap
  RPL_PARAM_MIL_BITMAP = 2,    // the imaging-board bitmap
  RPL_PARAM_MIL_LUT = 3,       // the imaging-board LUT
  RPL_PARAM_DISPLAY_RECT = 4,  // int[4] x, y, width, height of the image in the zoomed raster
  RPL_PARAM_ZOOM_PARAMS = 5,   // TI_ZoomParams: a copy of the zoom stage's parameters
  RPL_PARAM_LUT_VALUE = 9,     // int in/out: a source value through every LUT stage below
};

// Stage type bits (IsStageOfType tests a mask against them).
enum : int {
  RPL_TYPE_SOURCE = 1,
  RPL_TYPE_ZOOM = 2,
  RPL_TYPE_WINDOWING = 4,
  RPL_TYPE_GE = 8,
  RPL_TYPE_BLT = 16,
  RPL_TYPE_FLATTEN = 32,
  RPL_TYPE_STRETCH = 64,
  RPL_TYPE_LUT = 128,
};

class RPL_Stage : public FWK::GObject {
 public:
  // Called before each Work with the user data and the stage; its result is ignored.
  using Callback = bool (*)(void* userData, RPL_Stage* stage);

  explicit RPL_Stage(RPL_Stage* input = nullptr);
  // Copies ids, flags, type, callback, label, graphics factory and links; the output
  // rasters stay this stage's own.
  RPL_Stage& operator=(const RPL_Stage& other);
  ~RPL_Stage() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  virtual void Render(bool sizeOnly);
  virtual TI_Raster* GetOutRaster(int i);
  virtual void CalcOutRasterProps(int i, TI_Raster* r) = 0;
  virtual void AddInputStage(RPL_Stage* stage);
  virtual bool GetParam(RPL_ParamType kind, void* p);
  virtual bool IsUpToDate();
  virtual RPL_Stage* Clone() = 0;
  virtual void PrepareStage() {}
  virtual TI_VolData* GetVolData(int i);
  virtual bool IsInvisible();
  virtual void Reset();
  virtual void DisableInterrupts() {}
  virtual bool IsOutputRGB() { return false; }
  virtual TI_Raster GetFinalRaster(int i);
  virtual bool InapplicableForRaster([[maybe_unused]] int i) { return false; }
  virtual bool AllocateOutputRasters(unsigned n, bool sizeOnly);
  virtual void Work(int i) = 0;
  virtual int CalcExternalID(bool params);
  // This stage's own part of the parameters sum: the id set with SetParamsID, or what a
  // stage computes from the parameters it reads. Computed, never stored, so that checking
  // whether the stage is up to date writes nothing (the user-interface thread and a
  // background pass both check).
  virtual int CurrentParamsID() { return m_paramsID; }
  virtual void GetAutoDeterminedOutputRaster([[maybe_unused]] TI_Raster* r) {}
  // Whether output raster i takes its pixels from the output stage's raster i (the shared
  // output flag; a stage may share only some of its rasters).
  virtual bool SharesOutput([[maybe_unused]] int i) { return m_sharedOutput; }

  // A stage reading raster 0 of this one, whose output shares those pixels, wrote over
  // them: the raster is worked again before it is read again.
  void MarkOutputOverwritten() { m_outputOverwritten = true; }
  bool IsOutputOverwritten() const { return m_outputOverwritten; }
  // Works raster 0 again when a reader wrote over it, with the parameters and inputs of the
  // last work (no new work is counted: the result is that work's); the pipeline's row
  // order is left as it was.
  void RemakeOverwrittenOutput();

  // Takes the other stage's place-holder, invisible and shared-output flags, type,
  // graphics factory and label.
  void Copy(RPL_Stage& other);

  RPL_Pipeline* GetPipeline() const { return m_pipeline; }
  void SetPipeline(RPL_Pipeline* p) { m_pipeline = p; }
  int GetNOutRasters() const { return static_cast<int>(m_outRasters.size()); }
  bool IsStageOfType(int mask) const { return (m_type & mask) != 0; }
  int GetType() const { return m_type; }
  void SetParamsID(int id) { m_paramsID = id; }
  bool IsHeavy() const { return m_heavy; }
  void SetHeavy(bool on) { m_heavy = on; }
  bool IsMFCDependant() const { return m_mfcDependent; }
  void SetOutStage(RPL_Stage* s) { m_outStage = s; }
  void ClearInputStages() { m_inputs.clear(); }
  int GetNInputStages() const { return static_cast<int>(m_inputs.size()); }
  // Input i as stored, invisible or not.
  RPL_Stage* RawInput(int i) const { return m_inputs[static_cast<size_t>(i)]; }
  int GetStageID() const { return external_id + external_params_id; }
  int GetID() const { return external_id; }
  FWK::IGraphicsAbstractFactory* GetGraphics() const { return m_graphics; }
  void SetGraphics(FWK::IGraphicsAbstractFactory* g) { m_graphics = g; }
  void SetCallback(Callback fn, void* userData) {
    m_callback = fn;
    m_userData = userData;
  }
  void SetLabel(std::string label) { m_label = std::move(label); }
  std::string GetLabel() const { return m_label; }
  TI_Raster* GetPipelineOutRaster() const;
  bool IsPlaceHolder() const { return m_placeHolder; }
  bool IsSharedOutput() const { return m_sharedOutput; }

  // Input i, or, when that input is invisible, its own input i (recursively).
  RPL_Stage* GetInputStage(int i) const;
  // The output stage, skipping invisible ones.
  RPL_Stage* GetOutStage() const;
  void RemoveFromPipeline();

  void Invalidate() { ++m_ownCount; }
  void SetInvisible(bool on);
  void SetPlaceHolder(bool on);
  void UpdateIDs();
  void PrintStageName();

 protected:
  RPL_Stage(const RPL_Stage& other);
  void Init(RPL_Stage* input);
  // True when the pipeline reports an interrupt at that check point.
  bool Interrupted(int checkPoint) const;
  // Releases every output raster object and the pixels they own.
  void ReleaseOutRasters();
  // The output raster list grows to count entries.
  void EnsureOutRasters(unsigned count);
  // Makes dst describe src (geometry and layout) without pixels.
  static void TakeDescription(TI_Raster& dst, const TI_Raster& src);
  // Input stage 0's output raster i (through invisible inputs), or null.
  TI_Raster* InputRaster(int i) const;
  // Input i as the change ids read it: an invisible input is replaced by its input 0.
  RPL_Stage* CountedInput(size_t i) const;
  // Records a work: a new work serial, the own count and the serials of the inputs read.
  void RecordWork();
  // True when nothing was invalidated since the last work and every input is still the
  // work of the same stage that was read then.
  bool SameAsLastWork() const;

  int m_ownCount;
  int m_paramsID;
  int external_params_id;
  int external_id;
  std::vector<RPL_Stage*> m_inputs;
  RPL_Stage* m_outStage;
  std::vector<TI_Raster*> m_outRasters;
  RPL_Pipeline* m_pipeline;
  bool m_placeHolder;
  bool m_sharedOutput;
  int m_type;
  Callback m_callback;
  void* m_userData;
  bool m_heavy;
  bool m_mfcDependent;
  std::string m_label;
  bool m_yInvertedAfterWork;
  FWK::IGraphicsAbstractFactory* m_graphics;
  bool m_invisible;
  // The work this stage's output rasters come from: a number of a process-wide sequence,
  // new at every work, 0 before the first.
  uint64_t m_workSerial = 0;
  int m_ownCountAtWork = 0;
  std::vector<uint64_t> m_inputSerialsAtWork;
  // Raster 0's pixels were written over by a reader sharing them since the last work.
  bool m_outputOverwritten = false;
};

// The name of a whole type value ("SOURCE", ..., "UNKNOWN").
const char* RPL_StageTypeName(int type);
