// The marker of the sectional position on the oblique (main) image: a short segment across
// the curve at the fractional position of the sectional views, as long as those views are
// wide. Dragging it moves the position along the curve, and with it the sectional views.
// Derived markers (the vessel workspace's) replace the position accessors.
#pragma once

#include <shapekit/GE_Line.h>

#include <rastercore/TI_ID.h>

// Element mode of the marker (shared numbering with the framework's modes).
enum : int32_t { MPR_GE_ModeSectionalOnOblique = 106 };

class MPR_Params;

class MPR_GE_SectionalOnOblique : public GE_Line {
 public:
  explicit MPR_GE_SectionalOnOblique(GE_Container* container);
  MPR_GE_SectionalOnOblique(const MPR_GE_SectionalOnOblique&) = default;
  MPR_GE_SectionalOnOblique& operator=(const MPR_GE_SectionalOnOblique&) = default;
  ~MPR_GE_SectionalOnOblique() override;

  // The segment across the curve (nothing when not frozen and the placement fails).
  bool Draw(FWK::IGraphics* graphics) override;
  // A frozen copy in the same container: its ends no longer follow the parameters.
  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }
  void DrawVertices(FWK::IGraphics*) override {}
  // Moves the position to the curve point nearest to the mouse (along the plane normal).
  void Modify(const GE_Vertex& mouse) override;
  // Squared screen distance to the segment; vertex 1 becomes active within the threshold.
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;
  unsigned int GetID() override;

  virtual void DrawActiveVertex(FWK::IGraphics*) {}
  bool IsFrozen() const { return m_frozen; }

 protected:
  // The position along the curve the marker shows: the sectional position of the MPR
  // parameters (null without parameters).
  virtual TI_IDFloat* GetFracPos();
  virtual void SetFracPos(float position);
  // Fixes the ends where they are now; hides the marker when they cannot be placed.
  virtual void FreezeCoords();

  // Places vertex 1 on the curve at the position and vertices 0 and 2 half the sectional
  // width to either side, across the curve in the image plane; false without a curve,
  // with an empty one or with a negative width.
  bool CalcImageCoords();
  // The parameters of the container's MPR element manager (null without them).
  MPR_Params* Params() const;

  bool m_frozen = false;
};
