// The default presentation, the decorator base and the image's current presentation.
#include <viewer/CImagePresentation.h>

#include <viewer/Vwr_GE_Manager.h>

#include <shapekit/GE_Container.h>

CDefaultImagePresentation::CDefaultImagePresentation() : m_measureManager(new Vwr_GE_Manager()) {
  // Print texts (layer 32) are never drawn on screen.
  m_measureManager->SetDisplayedLayers(kScreenLayers);
}

// Creation waits for the first request. Several threads may ask at once: call_once lets one of
// them make the manager while the others wait, so the getters below can return the member without
// a lock.
void CDefaultImagePresentation::MakeAnnotationManager() const {
  std::call_once(m_annotationMade, [this] { m_annotationManager.reset(new GE_Manager()); });
}

void CDefaultImagePresentation::MakeInfoManager() const {
  std::call_once(m_infoMade, [this] { m_infoManager.reset(new GE_Manager()); });
}

boost::shared_ptr<GE_Manager> CDefaultImagePresentation::GetAnnotationManager() const {
  MakeAnnotationManager();
  return m_annotationManager;
}

boost::shared_ptr<GE_Manager> CDefaultImagePresentation::GetAnnotationManager() {
  MakeAnnotationManager();
  return m_annotationManager;
}

CDefaultImagePresentation::~CDefaultImagePresentation() = default;

boost::shared_ptr<GE_Manager> CDefaultImagePresentation::GetMeasureManager() const { return m_measureManager; }
boost::shared_ptr<GE_Manager> CDefaultImagePresentation::GetMeasureManager() { return m_measureManager; }

namespace {
// GE_ManagerArray holds std::shared_ptr: each entry keeps the boost pointer (and so the
// manager) alive for as long as the array entry lives.
std::shared_ptr<GE_Manager> Share(const boost::shared_ptr<GE_Manager>& manager) {
  if (!manager) return nullptr;
  // The deleter owns the boost pointer and leaves the raw one alone, so the manager is never
  // deleted from this side. The explicit reset drops the share as soon as the last std::shared_ptr
  // goes, even if a weak pointer still keeps the deleter itself alive.
  return std::shared_ptr<GE_Manager>(manager.get(), [keep = manager](GE_Manager*) mutable { keep.reset(); });
}
}  // namespace

boost::shared_ptr<GE_Manager> CDefaultImagePresentation::GetInfoManager() const {
  MakeInfoManager();
  BuildDeferredInfos();
  return m_infoManager;
}

GE_ManagerArray CDefaultImagePresentation::GetAllManagers() const {
  // The members are read directly below, so both lazy managers must exist and pending texts must
  // be built first.
  MakeAnnotationManager();
  MakeInfoManager();
  BuildDeferredInfos();
  GE_ManagerArray managers;
  managers.AddManager(Share(m_annotationManager));
  managers.AddManager(Share(m_measureManager));
  managers.AddManager(Share(m_infoManager));
  return managers;
}

GE_ManagerArray CDefaultImagePresentation::GetMeasureManagers() const {
  GE_ManagerArray managers;
  managers.AddManager(Share(m_measureManager));
  return managers;
}

void CDefaultImagePresentation::BuildImageInfos(IIBFacade& facade) {
  // The mutex is recursive because DeferImageInfos calls this while holding it. A pending deferral
  // is cancelled before the build, so a later GetInfoManager does not build the texts again.
  std::lock_guard<std::recursive_mutex> lock(m_infosMutex);
  m_deferredInfos.reset();
  m_infosDeferred.store(false, std::memory_order_release);
  MakeInfoManager();
  if (!m_infoManager) return;
  facade.BuildInfos(IIBFacade::kScreenLayer, *m_infoManager);
  facade.BuildInfos(IIBFacade::kPrintLayer, *m_infoManager);
  m_infosMade = true;
}

void CDefaultImagePresentation::DeferImageInfos(const std::shared_ptr<IIBFacade>& facade) {
  std::lock_guard<std::recursive_mutex> lock(m_infosMutex);
  // Texts once made (the image was shown) are made again at once, as the views that hold
  // the managers draw them without asking again.
  if (m_infosMade && facade) {
    BuildImageInfos(*facade);
    return;
  }
  // A facade stored before the first read replaces an earlier one. A null facade cancels the
  // pending build, since the flag then becomes false.
  m_deferredInfos = facade;
  m_infosDeferred.store(facade != nullptr, std::memory_order_release);
}

void CDefaultImagePresentation::DropDeferredImageInfos() {
  std::lock_guard<std::recursive_mutex> lock(m_infosMutex);
  m_deferredInfos.reset();
  m_infosDeferred.store(false, std::memory_order_release);
}

void CDefaultImagePresentation::BuildDeferredInfos() const {
  // With nothing pending, this returns without touching the lock. The acquire load pairs with the
  // release stores of the flag.
  if (!m_infosDeferred.load(std::memory_order_acquire)) return;
  std::lock_guard<std::recursive_mutex> lock(m_infosMutex);
  // Looked at again under the lock: another thread may have finished the build while this one
  // waited, or the build itself may have come back here on the same thread.
  if (!m_deferredInfos) return;
  // Taken first: what the build reads of this presentation does not build again.
  const std::shared_ptr<IIBFacade> facade = std::move(m_deferredInfos);
  m_deferredInfos.reset();
  MakeInfoManager();
  if (m_infoManager) {
    facade->BuildInfos(IIBFacade::kScreenLayer, *m_infoManager);
    facade->BuildInfos(IIBFacade::kPrintLayer, *m_infoManager);
    m_infosMade = true;
  }
  // Cleared after the build, not before: until then other threads pass the first check and wait at
  // the lock instead of reading a half-filled manager.
  m_infosDeferred.store(false, std::memory_order_release);
}

CImageInfoForPresentation::CImageInfoForPresentation() = default;

void CImageInfoForPresentation::MakeDefaultPresentation() const {
  std::call_once(m_defaultMade, [this] {
    m_defaultPresentation.reset(new CDefaultImagePresentation());
    m_presentation = m_defaultPresentation;
  });
}

CImageInfoForPresentation::~CImageInfoForPresentation() {
  // The current presentation goes first, while the default one is still held.
  m_presentation.reset();
  m_defaultPresentation.reset();
}

void CImageInfoForPresentation::SetPresentation(boost::shared_ptr<CImagePresentation> presentation) {
  // The default is made before the assignment. Were call_once to run later, it would overwrite the
  // presentation given here with the default.
  MakeDefaultPresentation();
  m_presentation = std::move(presentation);
}

void CImageInfoForPresentation::RestoreDefaultPresentation() {
  MakeDefaultPresentation();
  if (m_presentation) m_presentation->OnLeave();
  m_presentation = m_defaultPresentation;
}

void CImageInfoForPresentation::ApplyPresentation(IImagePresentationFactory* factory, int index) {
  if (!factory) {
    RestoreDefaultPresentation();
    return;
  }
  boost::shared_ptr<CImagePresentation> created;
  factory->CreatePresentation(created, index, *this);
  // A factory that creates nothing leaves the current presentation in place.
  if (created) SetPresentation(created);
}

bool CImageInfoForPresentation::HasPresentationOfKind(int kind) const {
  const IPresentationSeriesLookup* lookup = GetPresentationLookup();
  // With a lookup, these two kinds are also true when the series holds a matching object for this
  // image that is not applied yet. Without one, the question goes to the current presentation, and
  // the answer is false if there is none.
  if (lookup && kind == kKindHasPresentationState)
    return (m_presentation && m_presentation->IsOfKind(CImagePresentation::kKindPresentationState)) ||
           lookup->HasPresentationStateFor(m_sopInstanceUid);
  if (lookup && kind == kKindHasCadReport)
    return (m_presentation && m_presentation->IsOfKind(CImagePresentation::kKindCad)) ||
           lookup->HasCadReportFor(m_sopInstanceUid);
  return m_presentation && m_presentation->IsOfKind(kind);
}
