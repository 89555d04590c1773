/*
 * Keeps a chain of image stages in a list ordered from source to output and runs them front to
 * back. The list is built by walking from the last stage back through its inputs, either over the
 * stages themselves or over clones. A pass prepares every stage before the first one renders; it
 * runs whole in Render, or split into PreRender and PostRender at the first stage that is MFC
 * dependant. The output raster must be set with a size first, or a pass does nothing.
 */
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_ZoomPan.h>

#include <shapekit/GE_Manager.h>

#include <algorithm>

RPL_Pipeline::RPL_Pipeline()
    : m_yInverted(false),
      m_offsetX(0),
      m_offsetY(0),
      m_device(nullptr),
      m_selector(nullptr),
      m_dc(nullptr),
      m_quality(0),
      m_export(nullptr),
      m_sourceChange(false),
      m_stageWasUpdated(false) {}

RPL_Pipeline::~RPL_Pipeline() {
  // The pipeline owns its stages and the device it created; the selector is not deleted here.
  for (RPL_Stage* s : m_stages) delete s;
  m_stages.clear();
  delete m_device;
}

void RPL_Pipeline::AddAllPreviousStages(RPL_Stage* stage, RPL_Stage* outStage) {
  if (!stage) return;
  stage->SetOutStage(outStage);
  stage->SetPipeline(this);
  // Inserting at the front puts each input before its reader: adding a zoom that reads a source
  // first gives {zoom}, then {source, zoom}.
  m_stages.insert(m_stages.begin(), stage);
  // The input list is read through the stage's own accessor, by index, as stored.
  for (int i = 0; i < stage->GetNInputStages(); ++i) AddAllPreviousStages(stage->RawInput(i), stage);
}

// Walks the original chain and its copy in step: the caller has already cloned this stage, and
// each input is cloned, linked to the copy and then followed in turn. Null inputs are skipped.
void RPL_Pipeline::CloneAddAllPreviousStages(RPL_Stage* source, RPL_Stage* clone, RPL_Stage* outStage) {
  clone->SetOutStage(outStage);
  clone->SetPipeline(this);
  m_stages.insert(m_stages.begin(), clone);
  for (int i = 0; i < source->GetNInputStages(); ++i) {
    RPL_Stage* in = source->RawInput(i);
    if (!in) continue;
    RPL_Stage* inClone = in->Clone();
    clone->AddInputStage(inClone);
    CloneAddAllPreviousStages(in, inClone, clone);
  }
}

// Only the link towards the output is remade: the new stage must already have its own inputs. The
// old stage leaves the list undeleted, so from here on it belongs to the caller.
bool RPL_Pipeline::ReplaceStageByStage(RPL_Stage* oldStage, RPL_Stage* newStage) {
  const auto it = std::find(m_stages.begin(), m_stages.end(), oldStage);
  if (it == m_stages.end()) return false;
  *it = newStage;
  newStage->SetPipeline(this);
  RPL_Stage* out = oldStage->GetOutStage();
  newStage->SetOutStage(out);
  if (out) {
    // The reader loses all its inputs here, so the new stage becomes its only one.
    out->ClearInputStages();
    out->AddInputStage(newStage);
    // The new stage's change count may sum to what the old one recorded: the stage that
    // reads it works again in any case.
    out->Invalidate();
  }
  return true;
}

RPL_Pipeline* RPL_Pipeline::Clone() {
  auto* p = new RPL_Pipeline();
  if (!m_stages.empty()) {
    RPL_Stage* last = GetLastStage();
    p->CloneAddAllPreviousStages(last, last->Clone(), nullptr);
  }
  p->m_quality = m_quality;
  // This comes after the cloning because it reaches only the stages already in the list.
  p->DisableInterrupts();
  return p;
}

RPL_Stage* RPL_Pipeline::GetStageByType(int mask) const {
  for (RPL_Stage* s : m_stages)
    if (s->IsStageOfType(mask)) return s;
  return nullptr;
}

RPL_Stage* RPL_Pipeline::GetStageByLabel(const std::string& label) const {
  for (RPL_Stage* s : m_stages)
    if (s->GetLabel() == label) return s;
  return nullptr;
}

void RPL_Pipeline::Invalidate(int mask) {
  if (RPL_Stage* s = GetStageByType(mask)) s->Invalidate();
}

bool RPL_Pipeline::GetParam(RPL_ParamType kind, void* p) {
  if (m_stages.empty()) return false;
  return GetLastStage()->GetParam(kind, p);
}

void RPL_Pipeline::SetOutputRaster(const TI_Raster* raster, int x, int y) {
  m_outRaster = raster ? *raster : TI_Raster();
  m_offsetX = x;
  m_offsetY = y;
}

void RPL_Pipeline::Render(bool sizeOnly) {
  m_yInverted = false;
  m_stageWasUpdated = false;
  if (m_outRaster.width == 0 || m_outRaster.height == 0) return;
  // Preparing is a loop of its own, so no stage renders while a later one is still unprepared.
  for (RPL_Stage* s : m_stages) s->PrepareStage();
  for (RPL_Stage* s : m_stages) s->Render(sizeOnly);
  m_sourceChange = false;
}

// With work set, renders the stages before the first MFC dependant one, and returns false if
// interrupted. Without it nothing is rendered: the result tells whether those stages are already
// up to date.
bool RPL_Pipeline::PreRender(bool work) {
  m_yInverted = false;
  m_stageWasUpdated = false;
  if (m_outRaster.width <= 0 || m_outRaster.height <= 0) return false;
  for (RPL_Stage* s : m_stages) s->PrepareStage();
  for (RPL_Stage* s : m_stages) {
    if (s->IsMFCDependant()) break;
    if (work) {
      if (InterruptRequest(3)) return false;
      s->Render(false);
    } else if (!s->IsInvisible() && !s->IsUpToDate()) {
      // A hidden stage never works, so it never becomes up to date: it is passed over,
      // as IsUpToDateUpToStage does.
      return false;
    }
  }
  // A request that arrives during the last stage's work is still caught here.
  if (work && InterruptRequest(4)) return false;
  return true;
}

void RPL_Pipeline::PostRender() {
  if (m_outRaster.width <= 0 || m_outRaster.height <= 0) return;
  bool reached = false;
  for (RPL_Stage* s : m_stages) {
    // Leaving here keeps m_sourceChange set, since it is cleared only once the pass has reached
    // its end.
    if (InterruptRequest(5)) return;
    // Once the first dependant stage is met, every later stage renders too, dependant or not, as
    // it follows in the chain.
    if (!reached && s->IsMFCDependant()) reached = true;
    if (reached) s->Render(false);
  }
  m_sourceChange = false;
}

bool RPL_Pipeline::IsUpToDateUpToStage(RPL_Stage* stage, bool strict) {
  if (strict && m_stageWasUpdated) return false;
  for (RPL_Stage* s : m_stages) {
    // The given stage itself is not checked, only those before it. If it is not in the list, the
    // whole chain is checked.
    if (s == stage) return true;
    if (!s->IsInvisible() && !s->IsUpToDate()) return false;
  }
  return true;
}

bool RPL_Pipeline::AreHeavyStagesUpToDate() {
  for (RPL_Stage* s : m_stages)
    if (s->IsHeavy() && !s->IsUpToDate()) return false;
  return true;
}

void RPL_Pipeline::Reset() {
  for (RPL_Stage* s : m_stages) s->Reset();
}

void RPL_Pipeline::GetAutoDeterminedOutputRaster(TI_Raster* r) {
  // All stages get the same raster in chain order, so a later one sees what earlier ones have set.
  for (RPL_Stage* s : m_stages) s->GetAutoDeterminedOutputRaster(r);
}

// At quality 0 the answer is always false and m_mt is not asked.
bool RPL_Pipeline::InterruptRequest(int checkPoint) { return m_quality != 0 && m_mt.InterruptRequest(checkPoint); }

void RPL_Pipeline::DisableInterrupts() {
  m_mt.Disable();
  for (RPL_Stage* s : m_stages) s->DisableInterrupts();
}

FWK::GDevice* RPL_Pipeline::GetOutputDevice() {
  if (!m_selector) return nullptr;
  // The device is created on the first request and kept, so the selector is consulted only once.
  if (!m_device) {
    m_selector->Init(1, this);
    const std::string name = m_selector->Select();
    m_device = FWK::GDeviceFactoryFacade::GetDeviceFactory().Create(name);
  }
  return m_device;
}

RPL_DicomPipeline::RPL_DicomPipeline(RPL_Pipeline* display) {
  if (!display || display->GetNStages() == 0) return;
  RPL_Stage* last = display->GetLastStage();
  // Works on clones, so the stages hidden below stay as they are in the display pipeline.
  CloneAddAllPreviousStages(last, last->Clone(), nullptr);

  RPL_Stage* source = display->GetStageByType(RPL_TYPE_SOURCE);
  // The depth is taken from the display's own source. Windowing is hidden for an image of 8 or 16
  // bits, for example, but left as cloned for one of 24 bits or when there is no image.
  TI_Raster* image = source ? source->GetOutRaster(0) : nullptr;
  if (RPL_Stage* w = GetStageByType(RPL_TYPE_WINDOWING))
    if (image && image->bitsPerPixel < 24) w->SetInvisible(true);
  if (RPL_Stage* s = GetStageByType(RPL_TYPE_STRETCH)) s->SetInvisible(true);
  for (const char* label : {"ModalityLUT", "VOILUT", "PresentationLUT"})
    if (RPL_Stage* s = GetStageByLabel(label)) s->SetInvisible(true);
  if (auto* ge = dynamic_cast<RPL_BaseGE*>(GetStageByType(RPL_TYPE_GE)))
    if (ge->GetNumberOfGeManager() > 0 && ge->GetGEM(0)) ge->GetGEM(0)->SetDisplayedLayers(-2);
  if (auto* zoom = dynamic_cast<RPL_ZoomPan*>(GetStageByType(RPL_TYPE_ZOOM))) {
    zoom->SetOrder(0);
    zoom->SetClearBoundary(true);
  }
  if (auto* src = dynamic_cast<RPL_2DSource*>(GetStageByType(RPL_TYPE_SOURCE)))
    while (src->GetNOutRasters() > 1) src->DeleteOutRaster();
}
