#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Stage.h>

#include <win32/diagnostics.h>

#include <algorithm>
#include <atomic>

namespace {

// Work serials of every stage of the process: pipelines render on several threads.
std::atomic<uint64_t> g_workSerials{0};

}  // namespace

const char* RPL_StageTypeName(int type) {
  switch (type) {
    case RPL_TYPE_SOURCE: return "SOURCE";
    case RPL_TYPE_ZOOM: return "ZOOM";
    case RPL_TYPE_WINDOWING: return "WINDOWING";
    case RPL_TYPE_GE: return "GE";
    case RPL_TYPE_BLT: return "BLT";
    case RPL_TYPE_FLATTEN: return "FLATTEN";
    case RPL_TYPE_STRETCH: return "STRETCH";
    case RPL_TYPE_LUT: return "LUT";
    default: return "UNKNOWN";
  }
}

RPL_Stage::RPL_Stage(RPL_Stage* input) { Init(input); }

RPL_Stage::RPL_Stage(const RPL_Stage& other) : FWK::GObject(other) {
  Init(nullptr);
  m_heavy = other.m_heavy;
  m_placeHolder = other.m_placeHolder;
  m_invisible = other.m_invisible;
  m_sharedOutput = other.m_sharedOutput;
  m_type = other.m_type;
  m_graphics = other.m_graphics;
  m_label = other.m_label;
}

void RPL_Stage::Init(RPL_Stage* input) {
  m_ownCount = 1;
  m_paramsID = 0;
  external_params_id = 0;
  external_id = 0;
  m_inputs.clear();
  m_outStage = nullptr;
  m_outRasters.clear();
  m_pipeline = nullptr;
  m_placeHolder = false;
  m_sharedOutput = false;
  m_type = 0;
  m_callback = nullptr;
  m_userData = nullptr;
  m_heavy = false;
  m_mfcDependent = false;
  m_label.clear();
  m_yInvertedAfterWork = false;
  m_graphics = nullptr;
  m_invisible = false;
  m_workSerial = 0;
  m_ownCountAtWork = 0;
  m_inputSerialsAtWork.clear();
  m_outputOverwritten = false;
  if (input) m_inputs.push_back(input);
}

RPL_Stage& RPL_Stage::operator=(const RPL_Stage& other) {
  if (this == &other) return *this;
  m_ownCount = other.m_ownCount;
  m_paramsID = other.m_paramsID;
  external_params_id = other.external_params_id;
  external_id = other.external_id;
  m_inputs = other.m_inputs;
  m_outStage = other.m_outStage;
  m_pipeline = other.m_pipeline;
  m_placeHolder = other.m_placeHolder;
  m_sharedOutput = other.m_sharedOutput;
  m_type = other.m_type;
  m_callback = other.m_callback;
  m_userData = other.m_userData;
  m_heavy = other.m_heavy;
  m_mfcDependent = other.m_mfcDependent;
  m_label = other.m_label;
  m_yInvertedAfterWork = other.m_yInvertedAfterWork;
  m_graphics = other.m_graphics;
  m_invisible = other.m_invisible;
  // The rasters stay this stage's own and were not made from the other stage's inputs:
  // the next render works.
  m_ownCountAtWork = 0;
  m_inputSerialsAtWork.clear();
  m_outputOverwritten = false;
  return *this;
}

RPL_Stage::~RPL_Stage() { ReleaseOutRasters(); }

bool RPL_Stage::IsKindOf(const char* name) const {
  return SameClassName(name, "RPL_Stage") || FWK::GObject::IsKindOf(name);
}
const char* RPL_Stage::GClassName() const { return "RPL_Stage"; }

void RPL_Stage::Copy(RPL_Stage& other) {
  m_placeHolder = other.m_placeHolder;
  m_invisible = other.m_invisible;
  m_sharedOutput = other.m_sharedOutput;
  m_type = other.m_type;
  m_graphics = other.m_graphics;
  m_label = other.m_label;
}

void RPL_Stage::ReleaseOutRasters() {
  for (TI_Raster* r : m_outRasters) {
    if (r) r->Free();
    delete r;
  }
  m_outRasters.clear();
  m_outputOverwritten = false;
}

void RPL_Stage::RemakeOverwrittenOutput() {
  if (!m_outputOverwritten) return;
  const bool yInverted = m_pipeline && m_pipeline->IsYInverted();
  Work(0);
  if (m_pipeline) m_pipeline->SetYInversion(yInverted);
  m_outputOverwritten = false;
}

void RPL_Stage::EnsureOutRasters(unsigned count) {
  while (m_outRasters.size() < count) m_outRasters.push_back(new TI_Raster());
}

void RPL_Stage::TakeDescription(TI_Raster& dst, const TI_Raster& src) {
  dst.width = src.width;
  dst.height = src.height;
  dst.bitsPerPixel = src.bitsPerPixel;
  dst.isSigned = src.isSigned;
  dst.lineBytes = src.lineBytes;
  dst.interleaved = src.interleaved;
  dst.bgValue = src.bgValue;
}

TI_Raster* RPL_Stage::GetPipelineOutRaster() const { return m_pipeline ? m_pipeline->GetOutputRaster() : nullptr; }

bool RPL_Stage::Interrupted(int checkPoint) const { return m_pipeline && m_pipeline->InterruptRequest(checkPoint); }

void RPL_Stage::AddInputStage(RPL_Stage* stage) { m_inputs.push_back(stage); }

RPL_Stage* RPL_Stage::GetInputStage(int i) const {
  if (i < 0 || static_cast<size_t>(i) >= m_inputs.size()) return nullptr;
  RPL_Stage* s = m_inputs[static_cast<size_t>(i)];
  if (s && s->IsInvisible()) return s->GetInputStage(i);
  return s;
}

RPL_Stage* RPL_Stage::GetOutStage() const {
  RPL_Stage* s = m_outStage;
  while (s && s->IsInvisible()) s = s->m_outStage;
  return s;
}

TI_Raster* RPL_Stage::InputRaster(int i) const {
  RPL_Stage* in = GetInputStage(0);
  return in ? in->GetOutRaster(i) : nullptr;
}

void RPL_Stage::RemoveFromPipeline() {
  if (!m_outStage) return;
  auto& outs = m_outStage->m_inputs;
  const auto it = std::find(outs.begin(), outs.end(), this);
  if (it != outs.end()) outs.erase(it);
  for (RPL_Stage* in : m_inputs) {
    outs.push_back(in);
    if (in) in->m_outStage = m_outStage;
  }
}

TI_VolData* RPL_Stage::GetVolData(int i) {
  for (RPL_Stage* in : m_inputs) {
    if (!in) continue;
    if (TI_VolData* v = in->GetVolData(i)) return v;
  }
  return nullptr;
}

bool RPL_Stage::IsInvisible() { return m_invisible; }

TI_Raster* RPL_Stage::GetOutRaster(int i) {
  if (IsInvisible()) {
    RPL_Stage* out = GetOutStage();
    return out ? out->GetOutRaster(i) : nullptr;
  }
  if (i < 0 || static_cast<size_t>(i) >= m_outRasters.size()) return nullptr;
  return m_outRasters[static_cast<size_t>(i)];
}

TI_Raster RPL_Stage::GetFinalRaster(int i) {
  TI_Raster* r = GetOutRaster(i);
  return r ? TI_Raster(*r) : TI_Raster();
}

bool RPL_Stage::GetParam(RPL_ParamType kind, void* p) {
  if (m_inputs.empty() || !m_inputs[0]) return false;
  return m_inputs[0]->GetParam(kind, p);
}

void RPL_Stage::SetInvisible(bool on) {
  if (on == m_invisible) return;
  m_invisible = on;
  // The first visible stage above works again: when it writes into its output stage's
  // pixels, those now belong to another stage. A hidden input would not count it.
  if (RPL_Stage* in = GetInputStage(0)) in->Invalidate();
}

void RPL_Stage::SetPlaceHolder(bool on) {
  if (on == m_placeHolder) return;
  m_placeHolder = on;
  Invalidate();
}

void RPL_Stage::Reset() {
  ReleaseOutRasters();
  Invalidate();
}

RPL_Stage* RPL_Stage::CountedInput(size_t i) const {
  RPL_Stage* in = m_inputs[i];
  return in && in->IsInvisible() ? in->GetInputStage(0) : in;
}

int RPL_Stage::CalcExternalID(bool params) {
  int id = params ? CurrentParamsID() : m_ownCount;
  for (size_t i = 0; i < m_inputs.size(); ++i) {
    RPL_Stage* s = CountedInput(i);
    if (!s) continue;
    id += params ? s->external_params_id : s->external_id;
  }
  return id;
}

void RPL_Stage::RecordWork() {
  m_workSerial = ++g_workSerials;
  m_ownCountAtWork = m_ownCount;
  m_inputSerialsAtWork.resize(m_inputs.size());
  for (size_t i = 0; i < m_inputs.size(); ++i) {
    RPL_Stage* s = CountedInput(i);
    m_inputSerialsAtWork[i] = s ? s->m_workSerial : 0;
  }
}

bool RPL_Stage::SameAsLastWork() const {
  if (m_ownCountAtWork != m_ownCount || m_inputSerialsAtWork.size() != m_inputs.size()) return false;
  for (size_t i = 0; i < m_inputs.size(); ++i) {
    RPL_Stage* s = CountedInput(i);
    if ((s ? s->m_workSerial : 0) != m_inputSerialsAtWork[i]) return false;
  }
  return true;
}

void RPL_Stage::UpdateIDs() {
  Invalidate();
  external_params_id = CalcExternalID(true);
  external_id = CalcExternalID(false);
  RecordWork();
}

bool RPL_Stage::IsUpToDate() {
  if (m_pipeline && m_pipeline->GetExportClass()) return false;
  // The sums alone can come back to the recorded values when a stage between this one and
  // its source is hidden (its count leaves the sum) while counts above grow by as much: the
  // stage would keep the previous image. What was read at the last work is checked too.
  return CalcExternalID(true) == external_params_id && CalcExternalID(false) == external_id && SameAsLastWork();
}

void RPL_Stage::PrintStageName() {
  KxDiagnostic("%s (%s)%s%s\n", RPL_StageTypeName(m_type), m_label.c_str(), IsInvisible() ? " [invisible]" : "",
               m_placeHolder ? " [place_holder]" : "");
}

void RPL_Stage::Render(bool sizeOnly) {
  if (Interrupted(21) || IsInvisible()) return;
  AllocateOutputRasters(0, sizeOnly);
  if (Interrupted(22)) return;
  RPL_Stage* in = GetInputStage(0);
  const int count = in ? in->GetNOutRasters() : 1;
  if (IsUpToDate()) {
    if (m_pipeline) m_pipeline->SetYInversion(m_yInvertedAfterWork);
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (InapplicableForRaster(i)) continue;
    if (!sizeOnly) {
      if (m_callback) m_callback(m_userData, this);
      Work(i);
      if (i == 0) m_outputOverwritten = false;
      if (m_pipeline) m_pipeline->SetStageWasUpdated();
    }
    if (Interrupted(6)) return;
  }
  if (!Interrupted(7) && !sizeOnly) UpdateIDs();
  if (m_pipeline) m_yInvertedAfterWork = m_pipeline->IsYInverted();
}

bool RPL_Stage::AllocateOutputRasters(unsigned n, bool sizeOnly) {
  RPL_Stage* in = GetInputStage(0);
  const unsigned count = n ? n : (in ? static_cast<unsigned>(in->GetNOutRasters()) : 1u);
  bool result = false;
  for (unsigned i = 0; i < count; ++i) {
    if (Interrupted(23)) return false;
    TI_Raster wanted;
    CalcOutRasterProps(static_cast<int>(i), &wanted);
    EnsureOutRasters(count);
    TI_Raster* out = m_outRasters[i];
    if (InapplicableForRaster(static_cast<int>(i))) {
      TI_Raster* src = in ? in->GetOutRaster(static_cast<int>(i)) : nullptr;
      out->Free();
      if (src) *out = *src;
      continue;
    }
    RPL_Stage* outStage = SharesOutput(static_cast<int>(i)) ? GetOutStage() : nullptr;
    if (outStage) {
      // The output stage sizes its pixels from this stage's raster: it sees the new
      // description before it allocates, so that it never frees pixels this stage still
      // points at (a change of output depth reallocated them after this stage had written).
      if (*out != wanted) {
        out->Free();
        TakeDescription(*out, wanted);
        result = true;
      }
      result = outStage->AllocateOutputRasters(0, sizeOnly) || result;
      TI_Raster* target = outStage->GetOutRaster(static_cast<int>(i));
      // Shared only when the pixels, owned by the first stage down the line that does not
      // share its own output, can hold this raster (an image larger than the output would
      // be written past them).
      RPL_Stage* owner = outStage;
      while (owner->SharesOutput(static_cast<int>(i)) && owner->GetOutStage()) owner = owner->GetOutStage();
      const TI_Raster* held = owner->GetOutRaster(static_cast<int>(i));
      const bool fits = held && static_cast<long long>(wanted.GetLineBytes()) * wanted.height <=
                                    static_cast<long long>(held->GetLineBytes()) * held->height;
      if (target && target->data && fits) {
        // Pixels that were this stage's own, or another stage's, do not hold its work.
        if (out->data != target->data) result = true;
        out->Free();
        TakeDescription(*out, wanted);
        out->data = target->data;
        out->ownsData = false;
        continue;
      }
      // The output stage has no raster of that index, or too small a one: this stage
      // keeps its own.
    }
    // A raster that only views other pixels (a pass-through before) is never reused.
    if (*out == wanted && (out->ownsData || wanted.width <= 0 || wanted.height <= 0)) {
      out->isSigned = wanted.isSigned;
    } else {
      out->Free();
      TakeDescription(*out, wanted);
      if (out->width > 0 && out->height > 0 && out->bitsPerPixel > 0) out->Allocate();
      result = true;
    }
  }
  if (result && !sizeOnly) Invalidate();
  return result;
}
