/*
 * Creates and removes the drawing elements of the measuring steps, choosing the kind from the
 * application's working mode together with the manager's own mode. The container holds the
 * elements; the fields here only point at them, so removals first check that the container still
 * has the element. Crosses gather in a temporary list until there are enough to build the
 * gonometry, which then hides them but keeps them listed. Modes not handled here go to the base
 * manager.
 */
#include <viewer/Vwr_GE_Manager.h>

#include <viewer/ViewerDisplayContext.h>

#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_Line.h>

#include <win32/diagnostics.h>

#include <algorithm>

namespace {
IVwrGonometryElementFactory* g_gonometryFactory = nullptr;
}

void Vwr_GE_Manager::SetGonometryElementFactory(IVwrGonometryElementFactory* factory) {
  g_gonometryFactory = factory;
}
IVwrGonometryElementFactory* Vwr_GE_Manager::GetGonometryElementFactory() { return g_gonometryFactory; }

Vwr_GE_Manager::Vwr_GE_Manager()
    : m_kneeCenter(nullptr), m_circle(nullptr), m_lineCenter(nullptr), m_gonometry(nullptr) {}

Vwr_GE_Manager::~Vwr_GE_Manager() = default;

// Answers the element only while the container still holds it, and null for a null element or a
// missing container.
template <class T>
T* Vwr_GE_Manager::Held(T* element) const {
  return element != nullptr && m_container != nullptr && m_container->Holds(element) ? element : nullptr;
}

// The base manager's active and special pointers are cleared before the deletion, so that neither
// is left pointing at a removed element.
void Vwr_GE_Manager::Remove(GE_Base* element) {
  if (Held(element) == nullptr) return;
  if (m_active == element) m_active = nullptr;
  if (m_special == element) m_special = nullptr;
  m_container->DeleteElement(element);
}

void Vwr_GE_Manager::ForgetVanished() {
  m_temporary.remove_if([this](GE_Interactive* e) { return Held(e) == nullptr; });
  m_kneeCenter = Held(m_kneeCenter);
  m_circle = Held(m_circle);
  m_lineCenter = Held(m_lineCenter);
  m_gonometry = Held(m_gonometry);
}

// The field is read before the removal and handed back. A non-null answer says that the field was
// set, not that the element was still in the container, and it must not be used as a live element.
GE_Interactive* Vwr_GE_Manager::DeleteKneeCenter() {
  GE_Interactive* held = m_kneeCenter;
  Remove(held);
  m_kneeCenter = nullptr;
  return held;
}

GE_3PointCircle* Vwr_GE_Manager::DeleteCircle() {
  GE_3PointCircle* held = m_circle;
  Remove(held);
  m_circle = nullptr;
  return held;
}

GE_LineCenter* Vwr_GE_Manager::DeleteLineCenter() {
  GE_LineCenter* held = m_lineCenter;
  Remove(held);
  m_lineCenter = nullptr;
  return held;
}

void Vwr_GE_Manager::DeleteConstructionElements() {
  DeleteCircle();
  DeleteLineCenter();
  DeleteKneeCenter();
}

void Vwr_GE_Manager::DeleteGonometry() {
  Remove(m_gonometry);
  m_gonometry = nullptr;
}

void Vwr_GE_Manager::DeleteTemporaryElements() {
  // Remove does not touch the list, so the walk stays valid; the list is emptied afterwards.
  for (GE_Interactive* element : m_temporary) Remove(element);
  m_temporary.clear();
}

// The base reset comes before the check, so that fields whose elements it took away are found and
// cleared.
void Vwr_GE_Manager::Reset() {
  m_temporary.clear();
  GE_Manager::Reset();
  ForgetVanished();
}

void Vwr_GE_Manager::DeleteActive(bool onlyCreatedHere) {
  // The fields are cleared only for an element the base deletion will really remove.
  if (m_active != nullptr && (!onlyCreatedHere || m_active->IsDeletable())) {
    GE_Interactive* active = m_active;
    // Type and pointer are taken now because the base deletion at the end may leave nothing to
    // ask.
    const int type = active->GetType();
    if (type == kModeKneeCenter && active == m_kneeCenter) {
      m_kneeCenter = nullptr;
    } else if (type == GE_MODE_CROSS) {
      m_temporary.remove(active);
    } else if (type == kModeGonometry) {
      if (active == m_gonometry) m_gonometry = nullptr;
      // The crosses behind the composite are hidden, so they go with it; otherwise they would stay
      // in the list and count toward the next one.
      DeleteTemporaryElements();
    }
  }
  GE_Manager::DeleteActive(onlyCreatedHere);
}

// Null means that nothing was made: a factory is missing or gave nothing, the crosses are
// complete, or there are too few of them.
GE_Interactive* Vwr_GE_Manager::CreateNewElement() {
  const int working = IViewerApplication::CurrentWorkingMode();
  const GE_Mode mode = GetMode();
  GE_Interactive* element = nullptr;
  if ((working == 45 || working == 46) && mode == kModeKneeCenter) {
    // The previous element goes first, so there is one knee centre at most; the line centre and
    // the circle follow the same rule.
    DeleteKneeCenter();
    if (g_gonometryFactory == nullptr) {
      KxDiagnosticAt(KxLevel::Error, "Vwr_GE_Manager: no maker of the knee-centre element is installed\n");
      return nullptr;
    }
    element = g_gonometryFactory->CreateKneeCenter(m_container);
    if (element == nullptr) return nullptr;
    m_kneeCenter = element;
    m_active = element;
    m_special = element;
    m_bSpecialMode = true;
  } else if ((working == 49 || working == 50) && mode == GE_MODE_LINECENTER) {
    DeleteLineCenter();
    auto* line = new GE_LineCenter(m_container, GE_MODE_LINECENTER);
    m_lineCenter = line;
    element = line;
  } else if ((working == 47 || working == 48) && mode == GE_MODE_3POINTCIRCLE) {
    DeleteCircle();
    auto* circle = new GE_3PointCircle(m_container, 3, GE_MODE_3POINTCIRCLE);
    WithShutter(circle);
    m_circle = circle;
    m_special = circle;
    m_bSpecialMode = true;
    element = circle;
  } else if (working == 44 && mode == GE_MODE_CROSS) {
    // Once kCrossCount crosses are listed, further ones are refused until the list shrinks.
    if (m_temporary.size() >= static_cast<size_t>(kCrossCount)) return nullptr;
    element = new GE_Cross(m_container);
    m_temporary.push_back(element);
  } else if (working == 51) {
    // The composite is made from six crosses; with fewer, the wizard has nothing to join.
    if (m_temporary.size() < static_cast<size_t>(kCrossCount)) {
      KxDiagnosticAt(KxLevel::Warning, "Vwr_GE_Manager: the gonometry needs six points\n");
      return nullptr;
    }
    if (g_gonometryFactory == nullptr) {
      KxDiagnosticAt(KxLevel::Error, "Vwr_GE_Manager: no maker of the gonometry element is installed\n");
      return nullptr;
    }
    std::vector<TI_3Vec> points;
    auto it = m_temporary.begin();
    // The points follow the order in which the crosses were made, as the list is filled at its
    // end. The size check above keeps the iterator in range.
    for (int i = 0; i < kCrossCount; ++i, ++it) points.push_back((*it)->GetImageCoords(0));
    element = g_gonometryFactory->CreateGonometry(m_container, points);
    if (element == nullptr) return nullptr;
    // Done only once the composite exists, so a factory that gives nothing leaves the crosses
    // visible.
    for (GE_Interactive* cross : m_temporary) cross->SetDisplayedFlag(false);
    m_bSpecialMode = false;
    m_gonometry = element;
  } else {
    return GE_Manager::CreateNewElement();
  }
  // This mark is what lets DeleteActive accept the element when it is limited to elements created
  // here. Elements from the base manager have returned before this line.
  element->SetDeletable(true);
  return element;
}
