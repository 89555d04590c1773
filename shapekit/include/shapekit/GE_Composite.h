// An interactive element made of other interactive elements, hit, activated, shown,
// copied and deleted as a whole. It has no vertices of its own.
#pragma once

#include <shapekit/GE_Interactive.h>

#include <vector>

class GE_Composite : public GE_Interactive {
 public:
  GE_Composite(GE_Container* container, GE_Mode mode);
  GE_Composite(const GE_Composite&) = delete;
  GE_Composite& operator=(const GE_Composite&) = delete;
  ~GE_Composite() override;

  // The OR of the displayed sub-elements' results; false when none was drawn.
  bool Draw(FWK::IGraphics* graphics) override;
  // A plain composite (mode 27) holding clones of the sub-elements.
  GE_Base* Clone() const override;
  void SetContainer(GE_Container* container) override;
  void SetActive(bool active) override;
  float Distance2(const TI_3Vec& point, bool* changed) override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;
  void SetProperties(GE_InteractiveProperties& properties) override;

  GE_Interactive* GetElement(int index) const;
  int GetElementsNumber() const { return static_cast<int>(m_elements.size()); }
  // Takes ownership of the sub-element.
  void AddElement(GE_Interactive* element);
  // Replaces the target's sub-elements by clones of this composite's.
  void SubClone(GE_Composite* target) const;

 protected:
  void DeleteElements();

  std::vector<GE_Interactive*> m_elements;
};
