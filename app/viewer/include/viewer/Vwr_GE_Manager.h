// The measurement manager of the viewer's image presentations: a GE_Manager that also
// builds the construction elements of the knee-angle (gonometry) wizard from the current
// working mode: up to six crosses, the knee-centre marker, the three-point circle, the
// centre line, and the gonometry composite made from the six crosses. The wizard reaches
// them through IGonometryMeasures.
#pragma once

#include <presentation/GonometryMeasures.h>
#include <shapekit/GE_Manager.h>

#include <rastercore/TI_Vec.h>

#include <list>
#include <vector>

class GE_3PointCircle;
class GE_LineCenter;

// Maker of the two wizard elements that belong to the gonometry wizard's own module:
// the knee-centre marker (container, 5 vertices, GE_Mode 401) and the gonometry composite
// (container, six image points, GE_Mode 402). The wizard's module installs it.
class IVwrGonometryElementFactory {
 public:
  virtual ~IVwrGonometryElementFactory() = default;
  virtual GE_Interactive* CreateKneeCenter(GE_Container* container) = 0;
  virtual GE_Interactive* CreateGonometry(GE_Container* container, const std::vector<TI_3Vec>& points) = 0;
};

class Vwr_GE_Manager : public GE_Manager, public IGonometryMeasures {
 public:
  static constexpr GE_Mode kModeKneeCenter = static_cast<GE_Mode>(401);
  static constexpr GE_Mode kModeGonometry = static_cast<GE_Mode>(402);
  static constexpr int kCrossCount = 6;

  Vwr_GE_Manager();
  Vwr_GE_Manager(const Vwr_GE_Manager&) = delete;
  Vwr_GE_Manager& operator=(const Vwr_GE_Manager&) = delete;
  ~Vwr_GE_Manager() override;

  // Empties the temporary list (its elements stay in the container), then the base reset;
  // construction elements the reset removed are forgotten.
  void Reset() override;
  // Forgets the wizard element the active element is, then the base deletion.
  void DeleteActive(bool onlyCreatedHere) override;

  // The crosses of the wizard, in creation order.
  std::list<GE_Interactive*>& GetTemporaryElements() override { return m_temporary; }
  const std::list<GE_Interactive*>& GetTemporaryElements() const { return m_temporary; }
  GE_Interactive* GetKneeCenter() const override { return m_kneeCenter; }
  GE_3PointCircle* GetCircle() const override { return m_circle; }
  GE_LineCenter* GetLineCenter() const override { return m_lineCenter; }
  GE_Interactive* GetGonometry() const override { return m_gonometry; }

  // Each removes its element from the container (when it still holds it), clears the field
  // and returns the pointer it held (no longer valid when the container held it).
  GE_Interactive* DeleteKneeCenter() override;
  GE_3PointCircle* DeleteCircle() override;
  GE_LineCenter* DeleteLineCenter() override;
  // Circle, centre line, knee centre, in that order.
  void DeleteConstructionElements() override;
  void DeleteGonometry() override;
  // Removes every listed element from the container and empties the list.
  void DeleteTemporaryElements() override;

  // The process-wide maker of the knee-centre and gonometry elements; null removes it.
  static void SetGonometryElementFactory(IVwrGonometryElementFactory* factory);
  static IVwrGonometryElementFactory* GetGonometryElementFactory();

  // The element the current working mode and tool ask for (the wizard's elements, else the
  // base tools); null when none. Public: the wizard has the gonometry made and adds it.
  GE_Interactive* CreateNewElement() override;

 private:
  // The element when the container still holds it, else null.
  template <class T>
  T* Held(T* element) const;
  // Removes the element when the container holds it.
  void Remove(GE_Base* element);
  void ForgetVanished();

  std::list<GE_Interactive*> m_temporary;
  GE_Interactive* m_kneeCenter;
  GE_3PointCircle* m_circle;
  GE_LineCenter* m_lineCenter;
  GE_Interactive* m_gonometry;
};
