#include <viewgrid/Dsp_CWndManager.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_Dat_GrpData.h>
#include <viewgrid/Dsp_DataStruct.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_Manager.h>
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_ParamsModel.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_WndManager.h>

#include <algorithm>
#include <cstring>

namespace {
// Call-site numbers of the background stops, as the trace output names them.
constexpr int kSiteSetSync = 284;
constexpr int kSiteDeleteData = 354;
}  // namespace

Dsp_Manager::Dsp_Manager(Dsp_Layout* layout)
    : m_paramsModel(nullptr),
      m_dataManager(nullptr),
      m_parent(nullptr),
      m_rect(0, 0, Dsp_Layout::kSpan, Dsp_Layout::kSpan),
      m_spare(0),
      m_dataStructs{nullptr, nullptr, nullptr, nullptr},
      m_lastSender(nullptr),
      m_layout(layout ? layout : new Dsp_Layout()),
      m_dataPending(0),
      m_syncFlags(0),
      m_dataResponsible(1),
      m_treeFactory(nullptr),
      m_grpData(nullptr) {}

// The owned layout and data structures are cloned: sharing them would delete them twice.
Dsp_Manager::Dsp_Manager(const Dsp_Manager& other)
    : FWK::GObject(other),
      m_paramsModel(other.m_paramsModel),
      m_dataManager(other.m_dataManager),
      m_parent(other.m_parent),
      m_rect(other.m_rect),
      m_spare(other.m_spare),
      m_dataStructs{nullptr, nullptr, nullptr, nullptr},
      m_background(other.m_background),
      m_lastSender(other.m_lastSender),
      m_layout(other.m_layout ? new Dsp_Layout(*other.m_layout) : nullptr),
      m_dataPending(other.m_dataPending),
      m_syncFlags(other.m_syncFlags),
      m_dataResponsible(other.m_dataResponsible),
      m_type(other.m_type ? std::make_shared<std::string>(*other.m_type) : nullptr),
      m_name(other.m_name),
      m_treeFactory(other.m_treeFactory),
      m_applier(other.m_applier),
      m_grpData(nullptr) {
  for (int i = 0; i < kDataStructs; ++i)
    if (other.m_dataStructs[i]) m_dataStructs[i] = other.m_dataStructs[i]->Clone();
}

Dsp_Manager& Dsp_Manager::operator=(const Dsp_Manager& other) {
  if (this == &other) return *this;
  FWK::GObject::operator=(other);
  m_paramsModel = other.m_paramsModel;
  m_dataManager = other.m_dataManager;
  m_parent = other.m_parent;
  m_rect = other.m_rect;
  m_spare = other.m_spare;
  for (int i = 0; i < kDataStructs; ++i) {
    delete m_dataStructs[i];
    m_dataStructs[i] = other.m_dataStructs[i] ? other.m_dataStructs[i]->Clone() : nullptr;
  }
  m_lastSender = other.m_lastSender;
  if (other.m_layout) {
    auto* layout = new Dsp_Layout(*other.m_layout);
    delete m_layout;
    m_layout = layout;
  }
  m_dataPending = other.m_dataPending;
  m_syncFlags = other.m_syncFlags;
  m_dataResponsible = other.m_dataResponsible;
  m_type = other.m_type ? std::make_shared<std::string>(*other.m_type) : nullptr;
  m_name = other.m_name;
  m_treeFactory = other.m_treeFactory;
  m_applier = other.m_applier;
  return *this;
}

Dsp_Manager::~Dsp_Manager() {
  deleteData();
  delete m_layout;
  for (auto*& data : m_dataStructs) {
    delete data;
    data = nullptr;
  }
}

bool Dsp_Manager::IsKindOf(const char* name) const {
  return SameClassName(name, "Dsp_Manager") || FWK::GObject::IsKindOf(name);
}

const char* Dsp_Manager::GClassName() const { return "Dsp_Manager"; }
Dsp_GrpManager* Dsp_Manager::GetParent() { return m_parent; }
void Dsp_Manager::SetParent(Dsp_GrpManager* parent) { m_parent = parent; }
void Dsp_Manager::SetRect(TI_Rect rect) { m_rect = rect; }

void Dsp_Manager::SetRelativeRect(TI_Rect rect) {
  if (m_layout) m_layout->SetRelativeRect(rect);
}

TI_Rect Dsp_Manager::GetRect() { return m_rect; }

Dsp_RootManager* Dsp_Manager::GetRootManager() {
  if (m_parent) return m_parent->GetRootManager();
  return dynamic_cast<Dsp_RootManager*>(this);
}

bool Dsp_Manager::InitData(Dat_SeriesData* series) {
  deleteData();
  if (!m_dataStructs[0] || !m_dataStructs[0]->Init(this, series)) return false;
  DataStructUpdate();
  m_dataPending = 0;
  return true;
}

void Dsp_Manager::InitData(Dsp_Manager* other) {
  if (!other || other == this) return;
  other->SetDataStruct(0, m_dataStructs[0]);
}

CDICOMImage* Dsp_Manager::GetDicomImage() { return m_parent ? m_parent->GetDicomImage() : nullptr; }
bool Dsp_Manager::DrawSubWindows(int) { return false; }
void Dsp_Manager::Draw() {}

bool Dsp_Manager::SendUpCommand(Dsp_Command* command, Dsp_Manager* from) {
  m_lastSender = from;
  if (!m_parent) return false;  // only a root delivers; it overrides this
  return m_parent->SendUpCommand(command, this);
}

bool Dsp_Manager::SendDownCommand(Dsp_Command* command, bool onPath) {
  InterpretCommand(command, onPath);
  return false;
}

bool Dsp_Manager::InterpretCommand(Dsp_Command*, bool) { return false; }
bool Dsp_Manager::PropagateCommand(Dsp_Command*, Dsp_Manager*, Dsp_Manager*) { return true; }
bool Dsp_Manager::GetLandmark(int, TI_3Vec*) { return false; }
int Dsp_Manager::GetNLandmarks() { return 0; }

void Dsp_Manager::SetLayoutSingle(Dsp_Manager*) {
  if (m_parent) m_parent->SetLayoutSingle(this);
}

void Dsp_Manager::SetLayoutNormal() {
  if (m_parent) m_parent->SetLayoutNormal();
}

Dsp_Layout* Dsp_Manager::GetLayout() const { return m_layout; }
std::shared_ptr<Dsp_Params> Dsp_Manager::GetParams() { return {}; }
bool Dsp_Manager::GetSync(int mask) { return m_parent ? m_parent->GetSync(mask) : (m_syncFlags & mask) != 0; }

void Dsp_Manager::SetSync(int mask, bool on) {
  m_background.StopBackgroundWait(kSiteSetSync);
  if (on)
    m_syncFlags |= static_cast<uint32_t>(mask);
  else
    m_syncFlags &= ~static_cast<uint32_t>(mask);
}

void Dsp_Manager::RefreshData(unsigned int) {}
void Dsp_Manager::InitParams(unsigned int, unsigned int) {}
int Dsp_Manager::GetManagerType() { return 0; }
void Dsp_Manager::RecursivelyFillParamsModels(Dsp_ParamsModel* model) {
  if (model) model->TeachExample(GetParams().get());
}

Dsp_Dat_GrpData* Dsp_Manager::GetGrpData() {
  Dsp_Manager* holder = GetDataResponsibleManager();
  return holder == this ? m_grpData : holder->GetGrpData();
}

void Dsp_Manager::SetGrpData(Dsp_Dat_GrpData* data) {
  Dsp_Manager* holder = GetDataResponsibleManager();
  if (holder != this) {
    holder->SetGrpData(data);
    return;
  }
  // The caller's reference passes to this manager; the one held before is released (a
  // second reference to the node already held is given back at once).
  if (data && m_grpData == data) {
    data->Release();
    return;
  }
  if (m_grpData) deleteData();
  m_grpData = data;
}

void Dsp_Manager::deleteData() {
  m_background.StopBackgroundWait(kSiteDeleteData);
  if (m_grpData) {
    Dsp_Dat_GrpData* data = m_grpData;
    m_grpData = nullptr;
    data->Release();  // counted under the node's own lock; the last release deletes it
  }
}

void Dsp_Manager::InitializeGEM(GE_Manager*, Dsp_WndManager*) {}
Dsp_WndManager* Dsp_Manager::GetActiveSubWndManager() { return nullptr; }
bool Dsp_Manager::ComparativeConfiguration() { return m_parent ? m_parent->ComparativeConfiguration() : false; }
bool Dsp_Manager::IsCurrentlyExporting() { return false; }

void Dsp_Manager::SetDataManager(Dat_Manager* manager) {
  if (m_parent)
    m_parent->SetDataManager(manager);
  else
    m_dataManager = manager;
}

void Dsp_Manager::SetParamsModel(Dsp_ParamsModel* model) {
  if (m_parent)
    m_parent->SetParamsModel(model);
  else
    m_paramsModel = model;
}

Dsp_ParamsModel* Dsp_Manager::GetParamsModel() { return m_parent ? m_parent->GetParamsModel() : m_paramsModel; }

Dsp_Manager* Dsp_Manager::GetDataResponsibleManager() {
  if (m_parent && m_parent->IsResponsibleForData()) return m_parent->GetDataResponsibleManager();
  return this;
}

void Dsp_Manager::SetType(std::string* type) { m_type = type ? std::make_shared<std::string>(*type) : nullptr; }

Dsp_Manager* Dsp_Manager::SeekSubManagerByType(std::string* type) {
  return (m_type && type && *m_type == *type) ? this : nullptr;
}

void Dsp_Manager::LayoutIsAboutToChange() {}
void Dsp_Manager::SetName(std::string name) { m_name = std::move(name); }
Dsp_Manager* Dsp_Manager::SeekSubManagerByName(std::string name) { return m_name == name ? this : nullptr; }
void Dsp_Manager::SetWindowActive() {}

void Dsp_Manager::Copy(const Dsp_Manager& other) {
  if (!other.IsKindOf("Dsp_Manager") || &other == this) return;
  if (m_layout && other.m_layout) m_layout->Copy(*other.m_layout);
  m_rect = other.m_rect;
  m_dataResponsible = other.m_dataResponsible;
  if (!m_type && other.m_type) m_type = std::make_shared<std::string>(*other.m_type);
  if (m_name.empty()) m_name = other.m_name;
}

bool Dsp_Manager::AllowSeriesChange() { return m_parent ? m_parent->AllowSeriesChange() : true; }

Dsp_DataStruct* Dsp_Manager::GetDataStruct(int index) const {
  return (index >= 0 && index < kDataStructs) ? m_dataStructs[index] : nullptr;
}

void Dsp_Manager::SetDataStruct(int index, Dsp_DataStruct* data) {
  if (index < 0 || index >= kDataStructs) return;
  // Cloned before the old one goes, so that a structure may be set again onto itself.
  Dsp_DataStruct* copy = data ? data->Clone() : nullptr;
  delete m_dataStructs[index];
  m_dataStructs[index] = copy;
}

std::shared_ptr<Dsp_Manager> Dsp_Manager::GetSharedPointer() {
  return m_parent ? m_parent->GetSubManagerSharedPointer(this) : nullptr;
}

TI_Rect Dsp_Manager::CalcSubRect(TI_Rect parent, TI_Rect relative) {
  int32_t x = relative.x, y = relative.y, w = relative.width, h = relative.height;
  if (m_layout && m_layout->GetMode() == Dsp_LayoutNormal) {
    TI_Rect add = m_layout->GetAdditionalRect();
    if (add.width != 0 && add.height != 0) {
      // A hidden sibling lends its area; both tests use the values before the minimum.
      bool sameY = y == add.y, sameX = x == add.x;
      x = std::min(x, add.x);
      y = std::min(y, add.y);
      if (sameY) w += add.width;
      if (sameX) h += add.height;
    }
  }
  // The far edge first: adjacent children share their edges without gap or overlap.
  const uint32_t W = static_cast<uint32_t>(parent.width), H = static_cast<uint32_t>(parent.height);
  const uint32_t span = Dsp_Layout::kSpan;
  const uint32_t left = W * static_cast<uint32_t>(x) / span;
  const uint32_t top = H * static_cast<uint32_t>(y) / span;
  const uint32_t right = W * static_cast<uint32_t>(x + w) / span;
  const uint32_t bottom = H * static_cast<uint32_t>(y + h) / span;
  return TI_Rect(static_cast<int32_t>(left) + parent.x, static_cast<int32_t>(top) + parent.y,
                 static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top));
}

void Dsp_Manager::CalcClientRect(TI_Rect parent) {
  if (m_layout) m_rect = CalcSubRect(parent, m_layout->GetRect());
}

// Visitor: each overload defers to its class's base.
Dsp_Visitor::~Dsp_Visitor() = default;
void Dsp_Visitor::Visit(Dsp_RootManager& manager) { Visit(static_cast<Dsp_GrpManager&>(manager)); }
void Dsp_Visitor::Visit(Dsp_GrpManager& manager) { Visit(static_cast<Dsp_Manager&>(manager)); }
void Dsp_Visitor::Visit(Dsp_CWndManager& manager) { Visit(static_cast<Dsp_Manager&>(manager)); }
void Dsp_Visitor::Visit(Dsp_WndManager& manager) { Visit(static_cast<Dsp_CWndManager&>(manager)); }
void Dsp_Visitor::Visit(Dsp_Manager&) {}

// Applier.
Dsp_Applier::~Dsp_Applier() = default;
bool Dsp_Applier::ApplyFunctionality(std::string) { return false; }
std::string Dsp_Applier::GetMainMode() { return {}; }
bool Dsp_Applier::IsFunctionalityAvailable(std::string) const { return false; }
bool Dsp_Applier::IsModeActive(std::string action) const {
  return action == const_cast<Dsp_Applier*>(this)->GetMainMode();
}
bool Dsp_Applier::SetIntValue(std::string, int) { return false; }
bool Dsp_Applier::GetIntValue(std::string, int&) { return false; }
bool Dsp_Applier::GetStringValue(std::string, std::string&) { return false; }
bool Dsp_Applier::IsManagerActive() const { return m_manager && m_manager->GetActiveSubWndManager() != nullptr; }

// Exporter: the flag is set while an exporter exists.
std::atomic<bool> Dsp_Exporter::m_currently_exporting{false};
Dsp_Exporter::Dsp_Exporter() { SetCurrentlyExporting(true); }
Dsp_Exporter::Dsp_Exporter(const Dsp_Exporter& other) : FWK::GSubject(other) {}
Dsp_Exporter& Dsp_Exporter::operator=(const Dsp_Exporter& other) {
  FWK::GSubject::operator=(other);
  return *this;
}
Dsp_Exporter::~Dsp_Exporter() { SetCurrentlyExporting(false); }
bool Dsp_Exporter::IsCurrentlyExporting() { return m_currently_exporting; }
void Dsp_Exporter::SetCurrentlyExporting(bool on) { m_currently_exporting = on; }
