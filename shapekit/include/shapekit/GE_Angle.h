// The angle measurement: two arms meeting at an apex, an arc between them and the angle
// in degrees; and the same element showing the supplementary angle with a dashed
// extension of the first arm.
#pragma once

#include <shapekit/GE_Interactive.h>

#include <string>

// Vertices: 0 end of the first arm, 1 apex, 2 end of the second arm, 3 rotation handle
// (middle of 0 and 2), 4 text position.
class GE_Angle : public GE_Interactive {
 public:
  explicit GE_Angle(GE_Container* container);
  GE_Angle(const GE_Angle&) = default;
  GE_Angle& operator=(const GE_Angle&) = default;
  ~GE_Angle() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
  // The first release swaps the press point and the apex and starts the second arm.
  bool SetDefMode() override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;

  using GE_Interactive::Copy;
  void Copy(const GE_Angle* other);
  void SetTextDecimalPrecision(int decimals) { m_decimals = decimals; }
  void ResetTextPos();
  bool IsCreating() const { return m_bCreating; }
  // The angle between the arms on the screen, degrees in 0..180.
  float GetDegrees() const;
  // The text drawn: the value with its decimals and the degree sign.
  std::string GetAngleText() const;

 protected:
  static TI_3Vec ComputeTextPosition(const TI_3Vec& a, const TI_3Vec& apex, const TI_3Vec& b);
  int GetAlign() const;
  // The shown value: the angle, or its supplement.
  virtual float ShownDegrees() const;
  // α of the arms on the screen (radians).
  float ArmAngle() const;
  unsigned int TextFlags() const;

  bool m_bCreating;
  int32_t m_decimals;
  int32_t m_textAlign;
};

class GE_AngleSupplementary : public GE_Angle {
 public:
  explicit GE_AngleSupplementary(GE_Container* container);
  GE_AngleSupplementary(const GE_AngleSupplementary&) = default;
  GE_AngleSupplementary& operator=(const GE_AngleSupplementary&) = default;
  ~GE_AngleSupplementary() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;

 protected:
  float ShownDegrees() const override;
};
