// The study update: while it runs, a timer of the frame ticks every few minutes (the link
// server's delay, else two) and each tick has the active view re-read its studies.
#include "FrameParts.h"

#include <koltoxu/VARNViewer.h>

#include <settings/DbAccess.h>
#include <settings/ServerSettings.h>

void FrameStudyUpdate::Start() {
  int minutes = 2;
  if (CVARNViewerApp* app = GetViewerApp(); app && !app->GetLinkServerName().empty()) {
    const int delay = DbGetStudyUpdateDelay(app->GetLinkServerName().c_str());
    if (delay > 0) minutes = delay;
  }
  m_period = static_cast<UINT>(minutes) * 60000u;
  m_frame.SetTimer(kStudyUpdateTimer, m_period, nullptr);
}

void FrameStudyUpdate::Stop() {
  m_frame.KillTimer(kStudyUpdateTimer);
  m_period = 0;
}
