// The measurement elements of the sectional window of the vessel analysis: the lumen
// contour of the active cross-section as a dashed closed outline, one of its two
// diameters as a segment, and one of its values (short axis, maximum diameter, area) as
// a corner text. None keeps a measurement of its own: each reads the active section of
// the shared parameters whenever it draws, so it follows the position, the threshold, the
// stenosis markers and the vessel switch without being told. A clone has no parameters
// and keeps what it showed at cloning time.
#pragma once

#include <memory>
#include <vector>

#include <rastercore/TI_Vec.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_TextBox.h>

class VA_BaseParams;

// Element modes of the vessel workspace's elements.
enum : int32_t {
  VA_GE_ModeContour = 203,
  VA_GE_ModePanoramicOnSectional = 204,
  VA_GE_ModeSectionalOnCurve = 205,
  VA_GE_ModeSplineRefPoint = 206
};

// Layer bits of every element of the vessel workspace.
constexpr int kVA_GE_Layers = 64;

class VA_GE_VesselContour : public GE_Base {
 public:
  explicit VA_GE_VesselContour(std::shared_ptr<VA_BaseParams> params);
  ~VA_GE_VesselContour() override;

  // The contour closed by its first point, dashed, with shadow; true (nothing drawn
  // with fewer than two points).
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  // Every stored point is multiplied by the matrix.
  void ApplyTransformation(TI_Mat& m) override;
  bool IsResettable() const override { return false; }
  using GE_Base::LButtonDown;
  bool LButtonDown(TI_3Vec&) override { return false; }
  // Refills the outline from the active section (kept as it is without parameters).
  virtual void UpdateContour();
  unsigned int GetID() override;

  const std::vector<TI_3Vec>& GetContour() const { return m_contour; }

 private:
  std::shared_ptr<VA_BaseParams> m_params;
  std::vector<TI_3Vec> m_contour;
};

class VA_GE_VesselDiameter : public GE_Line {
 public:
  // shortAxis: the short axis, else the maximum diameter.
  VA_GE_VesselDiameter(std::shared_ptr<VA_BaseParams> params, bool shortAxis);
  ~VA_GE_VesselDiameter() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }
  using GE_Interactive::LButtonDown;
  bool LButtonDown(TI_3Vec&) override { return false; }
  // Vertices 0 and 2 take the ends of the section's diameter (kept without parameters).
  virtual void UpdateDiameterEnds();
  unsigned int GetID() override;

  bool IsShortAxis() const { return m_shortAxis; }

 private:
  bool m_shortAxis;
  std::shared_ptr<VA_BaseParams> m_params;
};

class VA_GE_DiameterText : public GE_StaticText {
 public:
  explicit VA_GE_DiameterText(GE_Dir anchor);
  ~VA_GE_DiameterText() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }
  using GE_Base::LButtonDown;
  bool LButtonDown(TI_3Vec&) override { return false; }
  unsigned int GetID() override;

  void SetVACommonParams(std::shared_ptr<VA_BaseParams> params) { m_params = std::move(params); }
  // Refreshes the text from the active section: a negative value (no parameters) keeps
  // the text; a section whose lumen was not found says so instead of a number.
  void UpdateText();

  // 1 short axis, 2 maximum diameter, 3 area; set by the creator.
  int m_mode = 0;

 private:
  std::shared_ptr<VA_BaseParams> m_params;
};
