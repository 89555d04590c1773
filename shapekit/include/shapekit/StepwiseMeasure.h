// What the measurements drawn in steps share (the distance ratio, the orthogonal distance
// and the manual RECIST axes): the count of steps left, the vertex handles shown while the
// element is drawn, and the first drag, which moves vertex 1 (vertex 0 stays where the
// mouse went down).
#pragma once

#include <shapekit/GE_Interactive.h>

#include <cstdint>

class StepwiseMeasure : public GE_Interactive {
 public:
  StepwiseMeasure(const StepwiseMeasure&) = default;
  StepwiseMeasure& operator=(const StepwiseMeasure&) = default;
  ~StepwiseMeasure() override;

  void Init(GE_Vertex& v) override;

  int GetStepsLeft() const { return m_stepsLeft; }

 protected:
  // Shows the vertex handles and declares the element WYSIWYG-capable.
  StepwiseMeasure(GE_Container* container, int vertexCount, GE_Mode mode, int steps);

  int32_t m_stepsLeft;
};
