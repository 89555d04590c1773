// A one-vertex marker drawn as a diagonal cross, and a non-interactive element that
// draws a curve owned elsewhere over a slice: solid near the slice plane, dashed away
// from it.
#pragma once

#include <shapekit/GE_Interactive.h>

#include <rastercore/TI_ID.h>

#include <memory>

class TI_ISpline;

class GE_Cross : public GE_Interactive {
 public:
  explicit GE_Cross(GE_Container* container);
  GE_Cross(const GE_Cross&) = default;
  GE_Cross& operator=(const GE_Cross&) = default;
  ~GE_Cross() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
};

class GE_DisplayedSpline : public GE_Base {
 public:
  // Distance from the plane, in the curve's units, within which the curve is solid.
  static constexpr float kNearDistance = 5.0f;

  GE_DisplayedSpline();
  GE_DisplayedSpline(GE_Container* container, TI_ISpline* spline);
  GE_DisplayedSpline(const GE_DisplayedSpline&) = default;
  GE_DisplayedSpline& operator=(const GE_DisplayedSpline& other);
  ~GE_DisplayedSpline() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void ApplyTransformation(TI_Mat& m) override;
  bool IsResettable() const override;
  // The clone gets its own copies of the curve and the plane.
  virtual void PrepareClone(GE_DisplayedSpline* clone) const;
  // Null removes the plane.
  virtual void SetPlaneEq(TI_IDVec* plane);
  // The own stamp plus the curve's.
  unsigned int GetID() override;

  using GE_Base::Copy;
  void Copy(const GE_DisplayedSpline* other);
  TI_ISpline* GetISpline() const { return m_spline; }
  void SetISpline(TI_ISpline* spline) { m_spline = spline; }
  TI_IDVec* GetPlaneEq() const { return m_plane; }

 protected:
  TI_ISpline* m_spline;
  TI_IDVec* m_plane;
  std::shared_ptr<TI_ISpline> m_heldSpline;
  std::shared_ptr<TI_IDVec> m_heldPlane;
};
