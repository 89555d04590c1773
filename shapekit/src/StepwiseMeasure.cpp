/*
 * Sets up a measurement made in steps: stores the step count, shows the vertices and starts with
 * vertex 1 active.
 */
#include <shapekit/StepwiseMeasure.h>

StepwiseMeasure::StepwiseMeasure(GE_Container* container, int vertexCount, GE_Mode mode, int steps)
    : GE_Interactive(container, vertexCount, mode), m_stepsLeft(steps) {
  m_bVerticesVisible = true;
  SetWysiwygSupported(true);
}

StepwiseMeasure::~StepwiseMeasure() = default;

void StepwiseMeasure::Init(GE_Vertex& v) {
  m_activeVertex = 1;
  GE_Interactive::Init(v);
}
