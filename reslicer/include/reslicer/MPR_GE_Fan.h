// The fan of a radial export on the MPR windows: the planes of the export as lines through
// the reference point, its first and last arm numbered and with arrows showing the order;
// dragging an arm sets the export's angular range.
#pragma once

#include <shapekit/GE_Interactive.h>

#include <rastercore/TI_Mat.h>

// Element mode of the fan (shared numbering with the framework's modes).
enum : int32_t { MPR_GE_ModeFan = 105 };

class MPR_Params;
class Vol_ExportProtocol;

class MPR_GE_Fan : public GE_Interactive {
 public:
  // The export adds one without container to the manager of its reference image.
  explicit MPR_GE_Fan(GE_Container* container = nullptr);
  MPR_GE_Fan(const MPR_GE_Fan&) = default;
  ~MPR_GE_Fan() override;

  // The fan of the current radial protocol; nothing without one, or while an export image
  // renders.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  // Stores the matrix (the centre follows it), then moves the vertices.
  void ApplyTransformation(TI_Mat& m) override;
  bool IsResettable() const override { return false; }
  void DrawVertices(FWK::IGraphics*) override {}
  // Turns the grabbed arm: its angle becomes the protocol's first or last angle.
  void Modify(const GE_Vertex& mouse) override;
  // The nearer of the two arms (screen distance to its line) within the hit threshold.
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;
  bool TestVertexVisibility(GE_Vertex&) override { return false; }
  unsigned int GetID() override;

 protected:
  // The label and, for the first arm, the arrows that show the direction of the series,
  // along the visible part of the half-line from a towards b (screen coordinates).
  void DrawArrowsAndLabels(FWK::IGraphics* graphics, FWK::GPen* pen, TI_3Vec a, TI_3Vec b, int label);

 private:
  MPR_Params* Params() const;
  // The radial protocol of the parameters (null when the current one is not radial).
  Vol_ExportProtocol* RadialProtocol() const;

  bool m_behind[2] = {false, false};  // per arm: the mouse was behind the centre
  TI_Mat m_matrix = TI_Mat(1.0f);
};
