// The cross-reference elements of the vessel analysis: every view shows where the
// others are, and most of these markers move a cross-section along the vessel when
// dragged. All read the shared parameters when they draw; their stamps include the
// positions they show, so a move in one view redraws the others.
//  - VA_GE_SectionalOnCurve: on the curved and graph views, a horizontal line at the
//    height of a section's position (the views run from the start of the centre line at
//    the top to its end at the bottom);
//  - VA_GE_PanoramicOnSectional: on the sectional view, the trace of the curved plane
//    through the view centre; dragging an end turns the curved plane about the centre line;
//  - VA_GE_DisplayedSpline: the current vessel's centre line on the MPR and 3D views;
//  - VA_GE_SplineRefPoint: on the 3D views, a dot on the centre line at a section's
//    position, dragged along the centre line.
// The marker on the oblique MPR views is in VA_GE_SectionalOnOblique.h.
#pragma once

#include <memory>

#include <lumentrack/VA_BaseParams.h>
#include <lumentrack/VA_GE_Measure.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Interactive.h>

class MPR_Params;
class Vol_Params;

// The colour of a section's markers (and of its table row), with its grey level: the key
// point red, the spare point white, the stenosis ends yellow, anything else black.
GE_Color VA_GetPointColor(int pointType);

// Background-stop tag of the drags that move a section.
constexpr int kVA_StopSectionDrag = 14;

class VA_GE_SectionalOnCurve : public GE_Interactive {
 public:
  explicit VA_GE_SectionalOnCurve(GE_Container* container);
  VA_GE_SectionalOnCurve(const VA_GE_SectionalOnCurve& other);
  VA_GE_SectionalOnCurve& operator=(const VA_GE_SectionalOnCurve& other);
  ~VA_GE_SectionalOnCurve() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }
  // Makes the marker's section the active one; true.
  bool LButtonUp(TI_3Vec& imagePoint) override;
  // Moves the section to the mouse's height (when the drag is taken).
  void Modify(const GE_Vertex& mouse) override;
  // Signed vertical distance to the line, squared, within the appearance distance.
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;
  virtual void SetVerticesVisibility(bool) {}
  unsigned int GetID() override;

  void SetVACommonParams(std::shared_ptr<VA_BaseParams> params) { m_params = std::move(params); }
  void SetSemiDashed(bool on) { m_semiDashed = on; }
  void SetPointType(VA_Point_Type type) { m_pointType = type; }

 private:
  std::shared_ptr<VA_BaseParams> m_params;
  bool m_semiDashed = false;
  VA_Point_Type m_pointType = VA_KEY_POINT;
};

class VA_GE_PanoramicOnSectional : public GE_Interactive {
 public:
  VA_GE_PanoramicOnSectional();
  ~VA_GE_PanoramicOnSectional() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }
  // Turns the curved plane (and the centre line) so that it passes through the mouse.
  void Modify(const GE_Vertex& mouse) override;
  // Squared screen distance to the line through both ends.
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;
  virtual void SetVerticesVisibility(bool) {}
  unsigned int GetID() override;

  void SetVACommonParams(std::shared_ptr<VA_BaseParams> params) { m_params = std::move(params); }
  // Places the two ends on the view's border along the centre line's normal.
  void Place();

 private:
  std::shared_ptr<VA_BaseParams> m_params;
  std::shared_ptr<MPR_Params> m_mprParams;
  bool m_fixedColor = false;
  GE_Color m_color;
};

class VA_GE_DisplayedSpline : public GE_DisplayedSpline {
 public:
  VA_GE_DisplayedSpline();
  VA_GE_DisplayedSpline(GE_Container* container, TI_ISpline* spline);
  ~VA_GE_DisplayedSpline() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  // Transforms the current vessel's centre line itself, and the cutting plane.
  void ApplyTransformation(TI_Mat& m) override;
  // The base's preparation; the clone also gets a frozen copy of the parameters.
  void PrepareClone(GE_DisplayedSpline* clone) const override;
  unsigned int GetID() override;

  void SetVACommonParams(std::shared_ptr<VA_BaseParams> params) { m_params = std::move(params); }

 private:
  // The displayed curve becomes the current vessel's centre line when it changed.
  void FollowCurrentVessel();

  std::shared_ptr<VA_BaseParams> m_params;
  unsigned m_cachedID = ~0u;
  bool m_frozen = false;  // a clone: keeps the copy of the curve it was given
};

class VA_GE_SplineRefPoint : public GE_Interactive {
 public:
  VA_GE_SplineRefPoint();
  ~VA_GE_SplineRefPoint() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }
  bool LButtonUp(TI_3Vec& imagePoint) override;
  // Moves the dot (and the section) to the centre-line point nearest to the ray through
  // the mouse along the view direction.
  void Modify(const GE_Vertex& mouse) override;
  // Vertex 0 becomes the centre-line point at the section's position.
  virtual void UpdatePosition();
  unsigned int GetID() override;

  void SetVACommonParams(std::shared_ptr<VA_BaseParams> params) { m_params = std::move(params); }
  void SetVolParams(std::shared_ptr<Vol_Params> params) { m_volParams = std::move(params); }

  VA_Point_Type m_pointType = VA_KEY_POINT;

 private:
  std::shared_ptr<VA_BaseParams> m_params;
  std::shared_ptr<Vol_Params> m_volParams;
};

// The selection and drag rules shared by the markers that stand for one section.
namespace va_marker {
// The click: the section becomes the active one; answers whether it changed.
bool Select(VA_BaseParams& params, VA_Point_Type type);
// Whether a drag of the marker is taken: its section is the active one or has no manual
// correction. A taken drag activates the section.
bool TakeDrag(VA_BaseParams& params, VA_Point_Type type);
// The marker's colour: blended half-way to white when the marker is active.
GE_Color MarkerColor(int pointType, bool active);
}  // namespace va_marker
