/*
 * Groups interactive elements so that they are drawn, hit-tested and configured as one. The
 * composite owns its children and deletes them with itself, while the container sees just the
 * composite. Calls are forwarded to the children, and their answers are merged into one result.
 */
#include <shapekit/GE_Composite.h>
#include <shapekit/GE_Container.h>

GE_Composite::GE_Composite(GE_Container* container, GE_Mode mode) : GE_Interactive(container, 0, mode) {}

GE_Composite::~GE_Composite() { DeleteElements(); }

void GE_Composite::DeleteElements() {
  while (!m_elements.empty()) {
    delete m_elements.back();
    m_elements.pop_back();
  }
}

// True if at least one displayed child reports true. Draw stands left of the or, so later children
// are still drawn after a success.
bool GE_Composite::Draw(FWK::IGraphics* graphics) {
  bool result = false;
  for (GE_Interactive* element : m_elements)
    if (element->IsDisplayed()) result = element->Draw(graphics) || result;
  return result;
}

GE_Base* GE_Composite::Clone() const {
  auto* clone = new GE_Composite(m_container, GE_MODE_COMPOSITE);
  SubClone(clone);
  return clone;
}

void GE_Composite::SubClone(GE_Composite* target) const {
  // The self check matters because the next step would delete the very children to be cloned.
  if (target == nullptr || target == this) return;
  target->DeleteElements();
  for (GE_Interactive* element : m_elements) {
    GE_Base* clone = element->Clone();
    auto* interactive = dynamic_cast<GE_Interactive*>(clone);
    if (interactive) {
      target->m_elements.push_back(interactive);
    } else {
      // A clone that is not interactive cannot join the list, so it is freed here.
      delete clone;
    }
  }
}

// Ownership passes to the composite, so add each element only once. The child is moved to the
// composite's container.
void GE_Composite::AddElement(GE_Interactive* element) {
  if (element == nullptr) return;
  element->SetContainer(m_container);
  m_elements.push_back(element);
}

GE_Interactive* GE_Composite::GetElement(int index) const {
  if (index < 0 || index >= GetElementsNumber()) return nullptr;
  return m_elements[static_cast<size_t>(index)];
}

// Children hold their own container pointer and must follow, for instance when GE_Container::Clone
// moves a cloned composite.
void GE_Composite::SetContainer(GE_Container* container) {
  for (GE_Interactive* element : m_elements) element->SetContainer(container);
  GE_Interactive::SetContainer(container);
}

void GE_Composite::SetActive(bool active) {
  for (GE_Interactive* element : m_elements) element->SetActive(active);
}

// Returns the smallest child distance, capped at the hit threshold: with threshold 5, children at
// 8 and 3 give 3, while 8 and 9 give 5.
float GE_Composite::Distance2(const TI_3Vec& point, bool* changed) {
  float best = GetHitThreshold();
  if (!m_bInteractive) return best;
  m_activeVertex = -1;
  for (GE_Interactive* element : m_elements) {
    const float d = element->Distance2(point, changed);
    if (d <= best) best = d;
  }
  if (changed) *changed = true;
  return best;
}

// Tests each child first, then gives them all the common answer, so one child near the mouse shows
// the vertices of the whole group. The result tells whether the group's state changed.
bool GE_Composite::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  m_bVerticesVisible = false;
  for (GE_Interactive* element : m_elements) {
    element->TestVertexVisibility(mouse);
    m_bVerticesVisible = m_bVerticesVisible || element->AreVerticesVisible();
  }
  for (GE_Interactive* element : m_elements) element->SetVerticesVisibility(m_bVerticesVisible);
  return m_bVerticesVisible != before;
}

void GE_Composite::SetProperties(GE_InteractiveProperties& properties) {
  GE_Interactive::SetProperties(properties);
  for (GE_Interactive* element : m_elements) element->SetProperties(properties);
}
