// View-anchored markers drawn in view pixels: a graduated ruler along one edge of the
// view for a quantity whose span the owner sets, and a scale bar showing a whole
// physical length measured with the image's pixel spacing.
#pragma once

#include <shapekit/GE_Interactive.h>

#include <string>

class GE_Ruler : public GE_Static {
 public:
  explicit GE_Ruler(GE_Container* container);
  GE_Ruler(const GE_Ruler& other);
  GE_Ruler& operator=(const GE_Ruler& other);
  ~GE_Ruler() override;

  // Ticks every step, longer ones every 5 and 10 steps, labels "<value> <units>".
  bool Draw(FWK::IGraphics* graphics) override;
  // The clone starts at the beginning value 0.
  GE_Base* Clone() const override;

  // Span of the quantity over the ruler; not positive: no labels.
  void SetTotalSize(float size) { m_totalSize = size; }
  float GetTotalSize() const { return m_totalSize; }
  void SetBeginningValue(float value) { m_beginning = value; }
  float GetBeginningValue() const { return m_beginning; }
  // Null empties the units text.
  void SetUnits(const char* units) { m_units = units ? units : ""; }
  const std::string& GetUnits() const { return m_units; }

  // The tick step for a span: 1 up to 40, then 5, 10, 50, 100, ... (see the source).
  static float TickStep(float span);

 protected:
  std::string m_units;
  float m_totalSize;
  float m_beginning;
};

class GE_Scale : public GE_Static {
 public:
  explicit GE_Scale(GE_Container* container);
  GE_Scale(const GE_Scale& other);
  GE_Scale& operator=(const GE_Scale& other);
  ~GE_Scale() override;

  // Nothing without a pixel size; otherwise the bar, its ticks, "N mm" or "N cm" and the
  // additional text in red.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;

  void SetAdditionalText(std::string text) { m_additionalText = std::move(text); }

  // Bar length in millimetres, subdivisions and label for a half view of halfMm
  // millimetres (truncated to an integer first).
  static void ChooseLength(int halfMm, int* length, int* subdivisions, std::string* label);

 protected:
  std::string m_additionalText;
};
