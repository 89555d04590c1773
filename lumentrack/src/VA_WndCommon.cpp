/*
 * Moves the shared section position and keeps a view's section lines in step with the common
 * parameters. The lines sit in an array of four slots indexed by point type, where null means no
 * line. UpdateStenosisLines adds or removes two of them as the mode changes, and MoveActiveLine
 * passes a drag to the active one.
 */
#include "VA_WndCommon.h"

#include <lumentrack/VA_GE_CrossReference.h>

#include <rastercore/TI_Multithread.h>
#include <shapekit/GE_Vertex.h>

#include <algorithm>

namespace va {

void MoveSharedPosition(Dsp_Manager* manager, VA_BaseParams* params, int step) {
  if (!params) return;
  TI_Multithread().StopBackgroundWait(kVA_StopSectionDrag);
  // Near an end the clamp takes over: 0.005 with step 120 would give -0.007 and becomes 0.
  const float pos = std::clamp(static_cast<float>(params->m_sharedPos) - static_cast<float>(step) * 0.0001f, 0.0f, 1.0f);
  params->m_sharedPos.Invalidate();
  params->m_sharedPos = pos;
  if (Dsp_RootManager* root = manager->GetRootManager()) root->Draw();
}

void AddSectionLine(GE_Manager* elements, std::shared_ptr<VA_BaseParams> params, VA_Point_Type type, bool semiDashed,
                    VA_GE_SectionalOnCurve* (&lines)[4]) {
  if (!elements) return;
  auto* line = new VA_GE_SectionalOnCurve(elements->GetContainer());
  line->SetVACommonParams(std::move(params));
  line->SetPointType(type);
  line->SetSemiDashed(semiDashed);
  lines[type] = line;
  elements->AddElement(line);
}

void RemoveSectionLine(GE_Manager* elements, VA_Point_Type type, VA_GE_SectionalOnCurve* (&lines)[4]) {
  if (!elements || !lines[type]) return;
  // The container deletes the line, so the slot is cleared at once; a stale pointer would be
  // dragged by MoveActiveLine and keep UpdateStenosisLines from making a new line.
  elements->GetContainer()->DeleteElement(lines[type]);
  lines[type] = nullptr;
}

void UpdateStenosisLines(GE_Manager* elements, std::shared_ptr<VA_BaseParams> params,
                         VA_GE_SectionalOnCurve* (&lines)[4]) {
  if (!elements || !params) return;
  for (VA_Point_Type type : {VA_STENOSIS_BEGIN, VA_STENOSIS_END}) {
    // The slot test makes repeated calls harmless: an existing line is kept, not overwritten.
    if (params->m_stenosisMode && !lines[type]) AddSectionLine(elements, params, type, false, lines);
    if (!params->m_stenosisMode) RemoveSectionLine(elements, type, lines);
  }
}

void MoveActiveLine(VA_BaseParams* params, VA_GE_SectionalOnCurve* (&lines)[4], const TI_3Vec& point) {
  // The active section indexes the four slots directly, so values outside 0 to 3 must stop here.
  if (!params || params->m_activeSection < 0 || params->m_activeSection > 3) return;
  if (VA_GE_SectionalOnCurve* line = lines[params->m_activeSection]) line->Modify(GE_Vertex(point, GE_COORDS_IMAGE));
}

}  // namespace va
