/*
 * Owns the elements of one view and keeps them in drawing order, together with the view matrices,
 * zoom, displayed layers and shared properties. Drawing sorts the list by priority and calls each
 * displayed element; hit testing walks the same list and lets later elements win ties. The list
 * therefore serves both as ownership record and as stacking order. Elements added here are deleted
 * by the container, and they reach back through their container pointer for styles and matrices.
 */
#include <shapekit/GE_Base.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Interactive.h>
#include <shapekit/GE_Manager.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <win32/diagnostics.h>

// Pixel sizes of -1 with the flag off mean that none has been set yet.
GE_Container::GE_Container(GE_Manager* manager)
    : m_zoom(1.0f),
      m_manager(manager),
      m_properties(std::make_unique<GE_Properties>()),
      m_pixelSizeX(-1.0f),
      m_pixelSizeY(-1.0f),
      m_bHasPixelSize(false),
      m_displayedLayers(0x3FFFFFDF),
      m_removalCount(0),
      m_sideInset(0) {
  std::memset(m_counters, 0, sizeof m_counters);
}

GE_Container::~GE_Container() {
  for (GE_Base* element : m_elements) delete element;
  m_elements.clear();
}

// Sums the container's id, the removal count and the ids of its elements, so a change in one
// element shows up in the total. With m_id 10 and elements 3 and 4 it is 17; after DeleteElement
// on the 4 it is 10 + 5 + 3 = 18.
unsigned int GE_Container::GetID() {
  uint32_t id = m_id + static_cast<uint32_t>(m_removalCount);
  for (GE_Base* element : m_elements) id += element->GetID();
  return id;
}

void GE_Container::ProjectOnPlane(TI_3Vec* plane) {
  for (GE_Base* element : m_elements) element->ProjectOnPlane(plane);
}

// Builds an independent container for the given manager, which may differ from the present one.
// Elements whose Clone returns null are left out.
GE_Container* GE_Container::Clone(GE_Manager* manager) const {
  auto* copy = new GE_Container(manager);
  for (GE_Base* element : m_elements) {
    GE_Base* clone = element->Clone();
    if (clone == nullptr) continue;
    clone->SetContainer(copy);
    // Passing false keeps the serial number the clone already has.
    copy->AddElement(clone, false);
  }
  copy->m_i2s = m_i2s;
  copy->m_s2i = m_s2i;
  copy->m_zoom = m_zoom;
  *copy->m_properties = *m_properties;
  // When sizes do not follow the zoom, the present zoom is folded into the coefficient:
  // coefficient 1 at zoom 0.5 becomes 0.5.
  if (!GE_Base::GetSizeFollowZoomOption()) {
    copy->m_properties->SetFollowingZoomExtraCoeff(m_properties->GetFollowingZoomExtraCoeff() * m_zoom);
  }
  copy->m_pixelSizeX = m_pixelSizeX;
  copy->m_sideInset = m_sideInset;
  copy->m_pixelSizeY = m_pixelSizeY;
  copy->m_bHasPixelSize = m_bHasPixelSize;
  copy->m_displayArea = m_displayArea;
  copy->m_displayedLayers = m_displayedLayers;
  return copy;
}

void GE_Container::AddElement(GE_Base* element, bool newSerial) {
  if (element == nullptr) return;
  if (newSerial) element->SetSerialNumber(CreateNewSerialNumber(element->GetType()));
  element->SetContainer(this);
  m_elements.push_back(element);
}

// Takes ownership of the new element and deletes the one it replaces. Container and serial number
// are not set here, and the element must not be null, because the loops over the list dereference
// every entry.
void GE_Container::SetElement(int index, GE_Base* element) {
  if (index < 0 || index >= GetElementsNumber()) {
    KxDiagnosticAt(KxLevel::Error, "GE_Container::SetElement: index %d outside 0..%d\n", index, GetElementsNumber() - 1);
    return;
  }
  GE_Base*& slot = m_elements[static_cast<size_t>(index)];
  // Storing the same pointer again must not delete it.
  if (slot != element) delete slot;
  slot = element;
}

GE_Base* GE_Container::GetElement(int index) const {
  if (index < 0 || index >= GetElementsNumber()) return nullptr;
  return m_elements[static_cast<size_t>(index)];
}

// A negative serial matches the first element of the type in list order.
GE_Base* GE_Container::GetElementOfType(GE_Mode mode, int serial) const {
  for (GE_Base* element : m_elements) {
    if (element->GetType() != mode) continue;
    if (serial < 0 || element->GetSerialNumber() == serial) return element;
  }
  return nullptr;
}

// This is a rank, not a list index: it counts the displayed elements of the same type in front of
// the given one. Null or an element not held gives -1.
int GE_Container::FindDisplayedElementIndex(GE_Base* element) const {
  int count = 0;
  for (GE_Base* e : m_elements) {
    if (e == element) return count;
    if (element && e->GetType() == element->GetType() && e->IsDisplayed()) ++count;
  }
  return -1;
}

bool GE_Container::Holds(const GE_Base* element) const {
  return element && std::find(m_elements.begin(), m_elements.end(), element) != m_elements.end();
}

void GE_Container::DeleteElement(GE_Base* element) {
  if (element == nullptr) return;
  auto it = std::find(m_elements.begin(), m_elements.end(), element);
  if (it == m_elements.end()) return;
  // Adding the id plus one makes the total in GetID rise by one instead of falling back to an
  // earlier value. The id has to be read before the element is deleted.
  m_removalCount += static_cast<int32_t>(element->GetID() + 1u);
  m_elements.erase(it);
  delete element;
}

// Splits the list in order and swaps in the survivors before deleting, so a destructor that looks
// at the container finds no deleted element. The predicate runs once per element, which Reset
// relies on.
template <class Pred>
void GE_Container::DeleteIf(Pred pred) {
  std::vector<GE_Base*> kept;
  std::vector<GE_Base*> removed;
  for (GE_Base* element : m_elements) (pred(element) ? removed : kept).push_back(element);
  m_elements.swap(kept);
  for (GE_Base* element : removed) delete element;
}

void GE_Container::DeleteAllOfType(GE_Mode mode) { DeleteAllOfType(std::set<GE_Mode>{mode}); }

void GE_Container::DeleteAllOfType(std::set<GE_Mode> modes) {
  DeleteIf([&modes](GE_Base* e) { return modes.count(e->GetType()) != 0; });
}

// An element goes only if it has all the given bits: for mask 6, layers 7 match and layers 2 do
// not. A mask of 0 matches every element.
void GE_Container::DeleteAllOfLayer(unsigned int layers) {
  DeleteIf([layers](GE_Base* e) { return (static_cast<unsigned int>(e->GetLayers()) & layers) == layers; });
}

void GE_Container::Reset() {
  DeleteIf([this](GE_Base* e) {
    if (!e->IsResettable()) return false;
    // Moves the id of the removed element into the container's own, so that the sum in GetID does
    // not drop.
    m_id += e->GetID();
    return true;
  });
  Invalidate();
}

void GE_Container::DisplayGEsOfType(GE_Mode mode, bool show) {
  for (GE_Base* element : m_elements)
    if (element->GetType() == mode) element->SetDisplayedFlag(show);
}

// Closes the gap after a removal: 1, 3, 4 with 2 removed becomes 1, 2, 3. DeleteElement does not
// do this itself. Without it, CreateNewSerialNumber, which counts elements, would hand out 4 a
// second time.
void GE_Container::RecalculateSerialNums(GE_Mode mode, int removedSerial) {
  for (GE_Base* element : m_elements) {
    if (element->GetType() == mode && element->GetSerialNumber() > removedSerial)
      element->SetSerialNumber(element->GetSerialNumber() - 1);
  }
}

int GE_Container::CreateNewSerialNumber(GE_Mode mode) const {
  return 1 + static_cast<int>(std::count_if(m_elements.begin(), m_elements.end(),
                                            [mode](const GE_Base* e) { return e->GetType() == mode; }));
}

GE_Interactive* GE_Container::GetNearbyElement(const TI_3Vec& imagePoint, bool* changed) {
  return GetNearbyElement(imagePoint, false, changed);
}

GE_Interactive* GE_Container::GetNearbyActivableElement(const TI_3Vec& imagePoint, bool* changed) {
  return GetNearbyElement(imagePoint, true, changed);
}

// Finds the closest displayed interactive element within the hit threshold. The changed flag
// gathers the reports of all elements tested, whichever of them is picked.
GE_Interactive* GE_Container::GetNearbyElement(const TI_3Vec& imagePoint, bool activableOnly, bool* changed) {
  if (changed) *changed = false;
  float best = 3.4028235e38f;
  GE_Interactive* candidate = nullptr;
  for (GE_Base* element : m_elements) {
    if (!element->IsInteractive() || !element->IsDisplayed()) continue;
    auto* interactive = dynamic_cast<GE_Interactive*>(element);
    if (interactive == nullptr) continue;
    if (activableOnly && !interactive->IsActivable()) continue;
    bool own = false;
    const float d = interactive->Distance2(imagePoint, &own);
    if (own && changed) *changed = true;
    // On equal distances the later element wins, which is the one drawn on top.
    if (best >= d) {
      best = d;
      candidate = interactive;
    }
  }
  // The comparison is strict: with threshold 5, a distance of 5 is no hit.
  return m_properties->m_fHitThreshold > best ? candidate : nullptr;
}

// Activates one element, deactivates the other interactive ones and moves the chosen one to the
// end of the list, so it is drawn last among equal priorities. Null or an element not held just
// deactivates them all.
void GE_Container::SetActiveElement(GE_Interactive* element) {
  auto found = m_elements.end();
  for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
    if (!(*it)->IsInteractive()) continue;
    auto* interactive = dynamic_cast<GE_Interactive*>(*it);
    if (interactive == nullptr) continue;
    interactive->SetActive(interactive == element);
    if (interactive == element) found = it;
  }
  if (found == m_elements.end()) return;
  GE_Base* moved = *found;
  // Erasing waits until the loop is over, since it invalidates the iterators.
  m_elements.erase(found);
  m_elements.push_back(moved);
  element->SetVerticesVisibility(true);
}

const GE_Interactive* GE_Container::GetActiveElement() const { return m_manager ? m_manager->GetActive() : nullptr; }

bool GE_Container::TestVertexVisibility(GE_Vertex& mousePoint) {
  bool changed = false;
  for (GE_Base* element : m_elements) {
    if (!element->IsInteractive()) continue;
    if (auto* interactive = dynamic_cast<GE_Interactive*>(element)) changed |= interactive->TestVertexVisibility(mousePoint);
  }
  return changed;
}

void GE_Container::HideAllVertices() {
  for (GE_Base* element : m_elements) {
    if (!element->IsInteractive()) continue;
    if (auto* interactive = dynamic_cast<GE_Interactive*>(element)) interactive->SetVerticesVisibility(false);
  }
}

// The zoom is the length of the first three entries of the inverse matrix, so it shrinks as the
// view is magnified: a plain scale of 2 gives 0.5. Setting the three values together keeps them
// consistent.
void GE_Container::SetI2SMat(TI_Mat& i2s) {
  m_i2s = i2s;
  m_s2i = i2s.Inv();
  m_zoom = TI_3Vec(m_s2i.m0, m_s2i.m1, m_s2i.m2, 0.0f).Abs();
}

// Converts the distance to image units: 10 at zoom 0.5 gives 5.
float GE_Container::GetImageVertexAppearanceDist() const { return m_properties->m_fVertexAppearanceDist * m_zoom; }

void GE_Container::SetPixelSize(float x, float y) {
  // Written as a negation so that NaN is refused along with zero and negative sizes; the earlier
  // values then stay.
  if (!(x > 0.0f && y > 0.0f)) return;
  m_pixelSizeX = x;
  m_pixelSizeY = y;
  m_bHasPixelSize = true;
}

void GE_Container::GetPixelSize(float& x, float& y) const {
  x = m_pixelSizeX;
  y = m_pixelSizeY;
}

void GE_Container::SetDisplayArea(TI_Rect* area) {
  if (area) m_displayArea = *area;
}

void GE_Container::SetDisplayedLayers(int mask) {
  if (mask == m_displayedLayers) return;
  Invalidate();
  m_displayedLayers = mask;
}

// An empty container returns false; otherwise the result is true only if each displayed element
// succeeds. All of them are drawn even after a failure. Sorting reorders the list itself, so
// indices for GetElement may change.
bool GE_Container::Draw(FWK::IGraphics* graphics) {
  if (m_elements.empty()) return false;
  // The sort has to be stable to keep the order SetActiveElement made among equal priorities.
  std::stable_sort(m_elements.begin(), m_elements.end(),
                   [](const GE_Base* a, const GE_Base* b) { return a->GetPriority() < b->GetPriority(); });
  std::memset(m_counters, 0, sizeof m_counters);
  // Drawing can fire callbacks, and one that adds or reorders elements would disturb a loop over
  // the live list. The copy holds plain pointers, so a callback must not delete an element still
  // waiting to be drawn.
  const std::vector<GE_Base*> order = m_elements;
  bool result = true;
  for (GE_Base* element : order) {
    if (element->IsDisplayed()) result = element->Draw(graphics) && result;
  }
  return result;
}

void GE_Container::Refresh() {
  for (GE_Base* element : m_elements) element->Refresh();
}

// The same matrix object is handed to each element in turn, so a change made by one would reach
// the next.
void GE_Container::ApplyTransformation(TI_Mat& m) {
  for (GE_Base* element : m_elements) element->ApplyTransformation(m);
}
