// The frame's placement: it covers the viewer area (the viewing monitors), enlarged by its
// own border while full screen, and keeps there whatever moves it.
#include "FrameParts.h"

#include <koltoxu/VARNViewer.h>

// Computes one target rectangle, from the application's viewer area or else the primary screen,
// and applies it in three ways. The toggle changes the shared fullScreen flag before it places the
// window, so the size limit and the position correction already see the new state.
CRect FramePlacement::ViewerRect(bool enlarged) const {
  RECT area{0, 0, 0, 0};
  if (CVARNViewerApp* app = GetViewerApp(); !app || !app->GetViewerArea(area)) {
    area = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  }
  // Grows the area by the borders, caption and menu of the frame's style, so that the client area,
  // not the outer window, fills the viewer area.
  if (enlarged)
    ::AdjustWindowRectEx(&area, static_cast<DWORD>(m_frame.GetStyle()), TRUE, static_cast<DWORD>(m_frame.GetExStyle()));
  return CRect(area);
}

void FramePlacement::ToggleFullScreen() {
  CViewerDisplayState& state = ViewerDisplayState();
  if (state.fullScreen) {
    state.fullScreen = false;
    const CRect area = ViewerRect(false);
    m_frame.SetWindowPos(nullptr, 0, 0, area.Width(), area.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
    return;
  }
  state.fullScreen = true;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  m_frame.GetWindowPlacement(&placement);
  placement.rcNormalPosition = ViewerRect(true);
  placement.showCmd = SW_SHOWNORMAL;
  m_frame.SetWindowPlacement(&placement);
}

void FramePlacement::LimitSize(MINMAXINFO* lpMMI) const {
  if (!ViewerDisplayState().fullScreen) return;
  const CRect area = ViewerRect(true);
  lpMMI->ptMaxSize = POINT{area.Width(), area.Height()};
  lpMMI->ptMaxTrackSize = lpMMI->ptMaxSize;
}

void FramePlacement::KeepOnViewerArea(WINDOWPOS* pos) const {
  // A pure order or visibility change passes. A move alone still gets the full rectangle.
  if ((pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) == (SWP_NOSIZE | SWP_NOMOVE)) return;
  const CRect area = ViewerRect(ViewerDisplayState().fullScreen);
  pos->x = area.left;
  pos->y = area.top;
  pos->cx = area.Width();
  pos->cy = area.Height();
  pos->flags &= ~static_cast<UINT>(SWP_NOSIZE | SWP_NOMOVE);
}
