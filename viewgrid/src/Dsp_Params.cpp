/*
 * Holds display parameters such as zoom, pan and windowing, arranges them by type in a tree of
 * models, and offers one process-wide parameter set. Models learn from examples through
 * TeachExample, after which FillSubtree lets models without parameters share those of their
 * neighbours. The parameter set is created on first use and read by name.
 */
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_ParamsModel.h>

#include <deque>

namespace {
constexpr int kDefaultCentre = 500;
constexpr int kDefaultWidth = 1000;
}  // namespace

Dsp_Params::Dsp_Params()
    : m_zoom(1.0f),
      m_panX(0),
      m_panY(0),
      m_viewValue(0),
      m_zoom1MMPP(0),
      m_mouseMode(1),
      m_matrixPointer(&m_matrix),
      m_spare(false),
      m_type(0),
      m_subclassData(nullptr),
      m_centre(100),
      m_width(333),
      m_inverted(false) {
  m_stamp.Invalidate();
}

// The member-wise copy takes over m_matrixPointer as it stands, so the copy goes on reading the
// source's matrix until Localize is called.
Dsp_Params::Dsp_Params(const Dsp_Params& other) = default;
Dsp_Params& Dsp_Params::operator=(const Dsp_Params& other) = default;
Dsp_Params::~Dsp_Params() = default;

void Dsp_Params::Reset() {
  m_zoom = 1.0f;
  m_panX = m_panY = m_viewValue = 0;
  Invalidate();
}

void Dsp_Params::Backup(const Dsp_Params* source) {
  if (!source) return;
  m_type = source->m_type;
  m_centre = source->m_centre;
  m_width = source->m_width;
  m_inverted = source->m_inverted;
  m_zoom = source->m_zoom;
  m_panX = source->m_panX;
  m_panY = source->m_panY;
  m_viewValue = source->m_viewValue;
  Invalidate();
}

// Unlike Backup, this leaves the type and the inversion of this object as they are.
void Dsp_Params::RecoverFromBackup(Dsp_Params* source) {
  if (!source) return;
  m_centre = source->m_centre;
  m_width = source->m_width;
  m_zoom = source->m_zoom;
  m_panX = source->m_panX;
  m_panY = source->m_panY;
  m_viewValue = source->m_viewValue;
  Invalidate();
}

void Dsp_Params::LocalizeValues(const Dsp_Params* source) {
  // A pointer to the object's own matrix means that the values are already local.
  if (!source || !source->m_matrixPointer || source->m_matrixPointer == &m_matrix) return;
  for (int i = 0; i < 16; ++i) m_matrix.m[i] = source->m_matrixPointer->m[i];
}

void Dsp_Params::LocalizePointers() { m_matrixPointer = &m_matrix; }
Dsp_Params* Dsp_Params::Clone(int) { return new Dsp_Params(); }

void Dsp_Params::Localize() {
  // Values first: once the pointer is redirected, the foreign matrix can no longer be reached
  // through it.
  LocalizeValues(this);
  LocalizePointers();
}

// A width of zero or less selects centre 500 and width 1000 and returns false. The inversion is
// taken over in either case.
bool Dsp_Params::SetWindowing(int centre, int width, bool inverted) {
  m_inverted = inverted;
  if (width > 0) {
    m_centre = centre;
    m_width = width;
    return true;
  }
  m_centre = kDefaultCentre;
  m_width = kDefaultWidth;
  return false;
}

void Dsp_Params::GetWindowing(int& centre, int& width, bool& inverted) const {
  centre = m_centre;
  width = m_width;
  inverted = m_inverted;
}

// Parameters model.
Dsp_ParamsModel::Dsp_ParamsModel() : m_parent(nullptr), m_type(0), m_ownsSubModels(true) {}

// The copy shares submodels and parameters with the source but does not own the submodels, so they
// are not deleted twice. Their m_parent still names the model they were added to.
Dsp_ParamsModel::Dsp_ParamsModel(const Dsp_ParamsModel& other)
    : m_parent(other.m_parent),
      m_subModels(other.m_subModels),
      m_type(other.m_type),
      m_params(other.m_params),
      m_ownsSubModels(false) {}

Dsp_ParamsModel& Dsp_ParamsModel::operator=(const Dsp_ParamsModel& other) {
  if (this == &other) return *this;
  if (m_ownsSubModels)
    for (auto* sub : m_subModels) delete sub;
  m_parent = other.m_parent;
  m_subModels = other.m_subModels;
  m_type = other.m_type;
  m_params = other.m_params;
  m_ownsSubModels = false;
  return *this;
}

Dsp_ParamsModel::~Dsp_ParamsModel() {
  if (m_ownsSubModels)
    for (auto* sub : m_subModels) delete sub;
}

void Dsp_ParamsModel::CreateSubMPs() {
  const int sons = GetNumOfSons();
  for (int i = 0; i < sons; ++i) {
    Dsp_ParamsModel* sub = Clone();
    if (!sub) continue;
    sub->SetType(GetTypeOfSon(i));
    sub->m_parent = this;
    m_subModels.push_back(sub);
    // The recursion ends at models whose GetNumOfSons gives 0, as the version below does.
    sub->CreateSubMPs();
  }
}

int Dsp_ParamsModel::GetNumOfSons() { return 0; }
int Dsp_ParamsModel::GetTypeOfSon(int) { return 0; }

// Searches depth first. A model of the right type that has no parameters yet answers null without
// looking at its own submodels, and the search goes on with its siblings.
std::shared_ptr<Dsp_Params> Dsp_ParamsModel::SeekType(int type) {
  if (m_type == type) return m_params;
  for (auto* sub : m_subModels) {
    auto found = sub->SeekType(type);
    if (found) return found;
  }
  return {};
}

Dsp_ParamsModel* Dsp_ParamsModel::Clone() { return new Dsp_ParamsModel(); }

// The added model is deleted together with this one as long as this one owns its submodels.
void Dsp_ParamsModel::AddSubPM(Dsp_ParamsModel* model) {
  if (!model) return;
  model->m_parent = this;
  m_subModels.push_back(model);
}

bool Dsp_ParamsModel::TeachExample(Dsp_Params* params) {
  if (!params) return false;
  if (params->GetType() == m_type) {
    // The first example of a type is kept; later ones are still answered with true but change
    // nothing.
    if (!m_params) {
      m_params.reset(params->Clone(-1));
      if (m_params) m_params->Backup(params);
    }
    return true;
  }
  for (auto* sub : m_subModels)
    if (sub->TeachExample(params)) return true;
  return false;
}

void Dsp_ParamsModel::InitializeQueue(std::vector<Dsp_ParamsModel*>& queue) {
  if (m_params) queue.push_back(this);
  for (auto* sub : m_subModels) sub->InitializeQueue(queue);
}

// Spreads parameters breadth first, starting from every model of the subtree that has some. Take a
// root reporting two sons of which only the first has parameters: the root takes them from the
// first son, then the second son takes them from the root. The pointer is shared, so a later
// change shows in all of them. A model is queued again only if it had nothing before, which ends
// the loop.
void Dsp_ParamsModel::FillSubtree() {
  std::vector<Dsp_ParamsModel*> initial;
  InitializeQueue(initial);
  std::deque<Dsp_ParamsModel*> queue(initial.begin(), initial.end());
  while (!queue.empty()) {
    Dsp_ParamsModel* model = queue.front();
    queue.pop_front();
    if (model->m_parent && !model->m_parent->m_params) {
      model->m_parent->m_params = model->m_params;
      queue.push_back(model->m_parent);
    }
    const int sons = model->GetNumOfSons();
    // Both bounds are needed, because CreateSubMPs skips a son that could not be cloned.
    for (int i = 0; i < sons && i < static_cast<int>(model->m_subModels.size()); ++i) {
      Dsp_ParamsModel* sub = model->m_subModels[i];
      if (sub->m_params) continue;
      sub->m_params = model->m_params;
      queue.push_back(sub);
    }
  }
}

// Process-wide parameter set.
std::unique_ptr<FWK::GParameterSet> Dsp_ParameterSet::s_instance;
std::once_flag Dsp_ParameterSet::s_once;

Dsp_ParameterSet::Dsp_ParameterSet() = default;
Dsp_ParameterSet::~Dsp_ParameterSet() = default;

void Dsp_ParameterSet::init() { s_instance = std::make_unique<FWK::GParameterSet>(); }

FWK::GParameterSet& Dsp_ParameterSet::Instance() {
  std::call_once(s_once, &Dsp_ParameterSet::init);
  return *s_instance;
}

bool Dsp_ParameterSet::DictationEnabled() {
  FWK::EPS_ERROR_CODE error = FWK::EPS_OK;
  std::shared_ptr<FWK::GParameterSet> options = Instance().GetParameterSetValue("APPLICATION_OPTIONS", 0, &error);
  // A failed lookup or a missing group counts as switched off, as does an error on the value
  // below.
  if (error != FWK::EPS_OK || !options) return false;
  const bool value = options->GetBoolValue("EnableDictation", 0, &error);
  return error == FWK::EPS_OK && value;
}
