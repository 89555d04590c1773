// The graphic-element manager of an image's cardiac results: a fixed set of elements in
// a fixed order (nine contour lists, the stenosis area, the spline control points, two
// crosses and the wall motion) whose content the analysis code replaces after each step.
#pragma once

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

#include <rastercore/TI_Vec.h>

#include <cstdint>

class CAR_QCA_Area;
class Car_GE_Points;
class Car_GE_WallMotion;
class GE_Cross;
class TI_List;

// The cardiac analysis a manager shows; stored for its owner.
enum CAR_ModeStole : int32_t {
  CAR_MODE_NONE = 0,
  CAR_MODE_QCA = 1,
  CAR_MODE_VENTRICULOGRAPHY = 2,
  CAR_MODE_CALIBRATION = 3,
};

class CAR_GE_Manager : public GE_Manager {
 public:
  // Element indices in the container.
  enum : int {
    kListCount = 9,
    kSystoleList = 7,
    kDiastoleList = 8,
    kStenosisArea = 9,
    kSplinePoints = 10,
    kCross1 = 11,
    kCross2 = 12,
    kWallMotion = 13,
    kElementCount = 14,
  };

  CAR_GE_Manager();
  CAR_GE_Manager(const CAR_GE_Manager&) = delete;
  CAR_GE_Manager& operator=(const CAR_GE_Manager&) = delete;
  ~CAR_GE_Manager() override;

  // Creates the fourteen elements, in their order.
  void InitContainer() override;
  // A manager holding a deep copy of this one's elements; the caller owns it.
  GE_Manager* Clone() const override;
  // The copy of another cardiac manager also finds its fixed elements in the copied
  // container.
  void Copy(const GE_Manager* other) override;

  using GE_Manager::SetMode;
  void SetMode(CAR_ModeStole mode) { m_cardiacMode = mode; }
  CAR_ModeStole GetCardiacMode() const { return m_cardiacMode; }
  // The ventriculography contour being worked on: 0 end-systolic, 1 end-diastolic, 2 none.
  void SetActiveContour(int contour) { m_activeContour = contour; }
  int GetActiveContour() const { return m_activeContour; }

  // The container's element at index; null outside the container.
  GE_Base* GetGEObj(int index) const;
  // The fixed elements wherever they now stand in the drawing order (activating an
  // element moves it last); null once the user deleted one.
  Car_GE_Points* GetSplinePoints() const { return Held(m_points); }
  GE_Cross* GetCross(int which) const { return Held(which == 0 ? m_cross1 : which == 1 ? m_cross2 : nullptr); }
  Car_GE_WallMotion* GetWallMotion() const { return Held(m_wallMotion); }
  CAR_QCA_Area* GetStenosisArea() const { return Held(m_area); }

  // Fills contour list index (0 to 8) from the list, smoothed points when it has them,
  // and sets its dashed style; lists 7 and 8 are also the wall motion's contours.
  void SetList(int index, TI_List* list, bool dashed);
  void SetStenosisArea(TI_List* first, TI_List* second, TI_List* third, TI_List* fourth);
  // Shows cross 1 at the first point and cross 2 at the second; a missing point hides
  // its cross (and without a first point both are hidden).
  void SetCrosses(TI_3Vec* first, TI_3Vec* second);
  void SetWallMotionLists(TI_List* first, TI_List* second);
  void SetWallMotionHighlight(int segment);

 private:
  // Points the members at the elements of this container that stand where the source's
  // members stand in the source's container.
  void BindElements(const CAR_GE_Manager& source);
  int IndexOf(const GE_Base* element) const;
  // The element while the container still holds it, else null.
  template <class T>
  T* Held(T* element) const {
    const void* wanted = element;
    for (int i = 0; element != nullptr && m_container != nullptr && i < m_container->GetElementsNumber(); ++i)
      if (static_cast<const void*>(m_container->GetElement(i)) == wanted) return dynamic_cast<T*>(m_container->GetElement(i));
    return nullptr;
  }

  CAR_ModeStole m_cardiacMode;
  int m_activeContour = 2;
  CAR_QCA_Area* m_area;
  GE_Cross* m_cross1;
  GE_Cross* m_cross2;
  Car_GE_Points* m_points;
  Car_GE_WallMotion* m_wallMotion;
};
