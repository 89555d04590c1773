/*
 * Gives the sectional view its own stages in the two pipelines it inherits. A stage gets the para
 * mode when it is made and the group's parameters before the base builds the pipeline around it.
 * Later changes go to the stages that exist, after the background pass has ended.
 */
#include <reslicer/MPR_SectionalWindow.h>

#include <reslicer/MPR_RPL_SectionalStage.h>

#include <viewgrid/Dsp_GrpManager.h>

#include <shapekit/GE_Manager.h>

IMPLEMENT_DYNAMIC(MPR_SectionalWindow, MPR_Window)

MPR_RPL_Stage* MPR_SectionalWindow::NewStage() {
  auto* stage = new MPR_RPL_SectionalStage(nullptr);
  stage->SetParaMode(m_paraMode);
  return stage;
}

MPR_RPL_SectionalStage* MPR_SectionalWindow::GetSectionalStage(int index) const {
  return static_cast<MPR_RPL_SectionalStage*>(m_stages[index & 1]);
}

std::shared_ptr<MPR_Params> MPR_SectionalWindow::GroupParams() const {
  Dsp_Manager* group = m_manager ? m_manager->GetParent() : nullptr;
  return group ? std::dynamic_pointer_cast<MPR_Params>(group->GetParams()) : nullptr;
}

void MPR_SectionalWindow::CreatePipeline(int index) {
  if (index != 0 && index != 1) return;
  m_background.StopBackgroundWait(0);
  // The release comes before the stage is made: the base call below then finds no pipeline to
  // release and keeps the stage prepared here.
  ReleasePipeline(index);
  if (!m_stages[index]) m_stages[index] = NewStage();
  GetSectionalStage(index)->SetGlobalParams(GroupParams());
  MPR_Window::CreatePipeline(index);
}

void MPR_SectionalWindow::SetGlobalParams(std::shared_ptr<MPR_Params> params) {
  m_background.StopBackgroundWait(0);
  for (int i = 0; i < 2; ++i)
    if (m_stages[i]) GetSectionalStage(i)->SetGlobalParams(params);
}

void MPR_SectionalWindow::SetParaMode(int mode) {
  m_background.StopBackgroundWait(0);
  m_paraMode = mode;
  for (int i = 0; i < 2; ++i)
    if (m_stages[i]) GetSectionalStage(i)->SetParaMode(mode);
}

bool MPR_SectionalWindow::Draw(int pass) {
  // The elements are reset before the base draws the changed section.
  if (m_stages[0] && GetSectionalStage(0)->ParamsChanged() && m_gem) m_gem->Reset();
  return MPR_Window::Draw(pass);
}
