// Multi-click distance measurements: the caliper (two points projected onto a base
// line), the distance ratio of two segments and the orthogonal distance from a point to
// a line.
#pragma once

#include <shapekit/GE_Interactive.h>
#include <shapekit/StepwiseMeasure.h>

#include <string>

// Vertices: 0 and 2 the base line's ends, 1 its middle, 3 and 4 the measuring points,
// 5 the text anchor.
class GE_Caliper : public GE_Interactive {
 public:
  explicit GE_Caliper(GE_Container* container);
  GE_Caliper(const GE_Caliper&) = default;
  GE_Caliper& operator=(const GE_Caliper&) = default;
  ~GE_Caliper() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
  bool SetDefMode() override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;

  int GetStepsLeft() const { return m_stepsLeft; }
  // "%2.1f mm" with the container's pixel size, "%1.0f px" without.
  std::string GetLengthText() const;

 private:
  // The feet of the measuring points on the base line, from the given positions.
  static void Feet(const TI_3Vec& p0, const TI_3Vec& p2, const TI_3Vec& p3, const TI_3Vec& p4, TI_3Vec& f3, TI_3Vec& f4);

  int32_t m_stepsLeft;
};

// Vertices: 0 and 1 segment a, 2 and 3 segment b, 4 and 5 their middles, 6 and 7 their
// texts, 8 the ratio text.
class GE_DistanceRatio : public StepwiseMeasure {
 public:
  GE_DistanceRatio(GE_Container* container, GE_Mode mode);
  GE_DistanceRatio(const GE_DistanceRatio&) = default;
  GE_DistanceRatio& operator=(const GE_DistanceRatio&) = default;
  ~GE_DistanceRatio() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
  bool SetDefMode() override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;
  bool TestViability() override;
  using GE_Interactive::LButtonDown;
  bool LButtonDown(const GE_Vertex& mouse) override;

  const std::string& GetTextA() const { return m_textA; }
  const std::string& GetTextB() const { return m_textB; }
  const std::string& GetRatioText() const { return m_ratioText; }

 private:
  void UpdateAnnotations();

  std::string m_textA;
  std::string m_textB;
  std::string m_ratioText;
};

// Vertices: 0 and 1 the reference line, 2 the measured point, 3 the foot, 4 the text.
class GE_OrthogonalDistance : public StepwiseMeasure {
 public:
  GE_OrthogonalDistance(GE_Container* container, int vertexCount, GE_Mode mode);
  GE_OrthogonalDistance(const GE_OrthogonalDistance&) = default;
  GE_OrthogonalDistance& operator=(const GE_OrthogonalDistance&) = default;
  ~GE_OrthogonalDistance() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
  bool SetDefMode() override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;

  const std::string& GetDistanceText() const { return m_text; }

 private:
  void UpdateAnnotations();

  std::string m_text;
};
