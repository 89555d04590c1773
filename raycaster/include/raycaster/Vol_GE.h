// The graphic elements of every volume view: the element manager of a volume window (it
// hands a finished volume-of-interest shape to the window and resets the mouse mode), the
// marker of the shared reference point, the probe of the Hounsfield value under a point,
// and the patient-orientation letters at the left and top edges of a view.
#pragma once

#include <shapekit/GE_Base.h>
#include <shapekit/GE_Interactive.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Point.h>

#include <rastercore/TI_ID.h>
#include <rastercore/TI_Mat.h>

#include <string>

// Element modes of the volume views' own elements.
enum : int32_t { Vol_GE_ModeRefPoint = 301, Vol_GE_ModeDirections = 302, Vol_GE_ModeVoxelValue = 19 };

class Vol_GE_Manager : public GE_Manager {
 public:
  using Callback = void (*)(void* user, GE_Interactive* element);

  Vol_GE_Manager() = default;
  ~Vol_GE_Manager() override;

  void SetVOICB(Callback callback, void* user) {
    m_voiCallback = callback;
    m_voiUser = user;
  }
  void SetResetModeCB(Callback callback, void* user) {
    m_resetCallback = callback;
    m_resetUser = user;
  }
  // The base's release; a finished rectangle or freehand contour then goes to the
  // volume-of-interest callback and leaves the container, and the mouse mode is reset.
  bool LButtonUp(POINT point) override;

 protected:
  // A volume-of-interest rectangle shows no measurement.
  GE_Interactive* CreateNewElement() override;

 private:
  Callback m_voiCallback = nullptr;
  void* m_voiUser = nullptr;
  Callback m_resetCallback = nullptr;
  void* m_resetUser = nullptr;
};

class Vol_GE_RefPoint : public GE_Interactive {
 public:
  explicit Vol_GE_RefPoint(GE_Container* container);
  Vol_GE_RefPoint(const Vol_GE_RefPoint& other);
  ~Vol_GE_RefPoint() override;

  void SetRefPoint(TI_IDVec* vector) { m_linked = vector; }
  // A copy of the linked point (the element must be linked).
  TI_3Vec GetRefPoint() const { return m_linked->Vec(); }
  bool IsLinked() const { return m_linked != nullptr; }

  // Four ticks around the point, nothing nearer to it than their distance.
  bool Draw(FWK::IGraphics* graphics) override;
  // The element's own stamp plus the linked point's.
  unsigned int GetID() override;
  // Moves the shared point (linked elements only).
  void Modify(const GE_Vertex& mouse) override;
  // A frozen copy at the current point, not displayed.
  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }
  void DrawVertices(FWK::IGraphics*) override {}

 private:
  TI_IDVec* m_linked = nullptr;  // not owned
  TI_IDVec m_own;
};

class Vol_GE_VoxelValue : public GE_PixelValue {
 public:
  Vol_GE_VoxelValue(GE_Container* container, GE_Mode mode);
  Vol_GE_VoxelValue(const Vol_GE_VoxelValue&) = default;
  ~Vol_GE_VoxelValue() override;
  // A frozen copy that keeps showing the value read last.
  GE_Base* Clone() const override;

 protected:
  // The Hounsfield value of the voxel under the first vertex (a physical point).
  bool RetrieveValue(int& value) override;
};

class Vol_GE_Directions : public GE_Base {
 public:
  explicit Vol_GE_Directions(GE_Container* container);
  Vol_GE_Directions(const Vol_GE_Directions&) = default;
  ~Vol_GE_Directions() override;

  bool Draw(FWK::IGraphics* graphics) override;
  // The view matrix follows the container's screen-to-image matrix.
  void Refresh() override;
  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }

  const std::string& GetLeftLetters() const { return m_left; }
  const std::string& GetTopLetters() const { return m_top; }

 private:
  std::string m_left;
  std::string m_top;
  TI_Mat m_view;
  bool m_frozenView = false;
};
