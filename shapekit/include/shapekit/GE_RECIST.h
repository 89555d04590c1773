// RECIST tumour measurements: axes drawn by hand (long axis, then a short axis kept
// perpendicular to it), and axes found on a drawn outline with the region statistics.
#pragma once

#include <shapekit/GE_Shape.h>
#include <shapekit/StepwiseMeasure.h>

#include <string>
#include <vector>

// Vertices: 0 and 1 the long axis, 2 the foot of the short axis, 3 and 4 the short
// axis, 5 and 6 the texts of the long and the short axis.
class GE_RECIST_Manual : public StepwiseMeasure {
 public:
  GE_RECIST_Manual();
  GE_RECIST_Manual(GE_Container* container, int vertexCount, GE_Mode mode);
  GE_RECIST_Manual(const GE_RECIST_Manual&) = default;
  GE_RECIST_Manual& operator=(const GE_RECIST_Manual&) = default;
  ~GE_RECIST_Manual() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
  bool SetDefMode() override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;

  const std::string& GetLongText() const { return m_longText; }
  const std::string& GetShortText() const { return m_shortText; }
  int GetLongFlags() const { return m_longFlags; }

 private:
  void PrepareAnnotations();
  // Unit normal of the long axis on screen.
  TI_3Vec Normal() const;

  float m_foot;
  float m_offset3;
  float m_offset4;
  std::string m_longText;
  std::string m_shortText;
  int32_t m_longFlags;
  int32_t m_shortFlags;
};

// The outline of a lesion drawn in one stroke; corrected by later strokes.
class GE_RECIST_Contour : public GE_Shape {
 public:
  GE_RECIST_Contour();
  GE_RECIST_Contour(GE_Container* container, GE_Mode mode);
  GE_RECIST_Contour(const GE_RECIST_Contour&) = default;
  GE_RECIST_Contour& operator=(const GE_RECIST_Contour&) = default;
  ~GE_RECIST_Contour() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void DrawVertices(FWK::IGraphics* graphics) override;
  // Adds one outline (or edit-stroke) point per mouse move.
  void Modify(const GE_Vertex& mouse) override;
  bool SetDefMode() override;
  bool TestViability() override;
  float GetArea() const override;

  using GE_Shape::Copy;
  virtual void Copy(const GE_RECIST_Contour* other);

  bool IsFirstStroke() const { return m_firstStroke != 0; }
  const std::string& GetLongText() const { return m_longText; }
  const std::string& GetShortText() const { return m_shortText; }
  void PrepareAnnotations();

 protected:
  virtual void CalcStatistics();
  void DensifyImageContour();
  void ComputeDiameters();
  void MergeEditStroke();

  int32_t m_firstStroke;
  std::vector<GE_Vertex> m_edit;
  int32_t m_long[2];
  int32_t m_short[2];
  GE_Vertex m_longTextPos;
  GE_Vertex m_shortTextPos;
  std::string m_longText;
  std::string m_shortText;
  int32_t m_longFlags;
  int32_t m_shortFlags;
  float m_area;
};
