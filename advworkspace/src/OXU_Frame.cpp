#include <advworkspace/OXU_Frame.h>

#include <advworkspace/OXU_View.h>
#include <corekit/XB_MonitorsInformation.h>
#include <shapekit/GE_Manager.h>
#include <viewgrid/Dsp_Window.h>

IMPLEMENT_DYNAMIC(OXU_Frame, CFrameWnd)

OXU_Frame::OXU_Frame() = default;

OXU_Frame::~OXU_Frame() = default;

BOOL OXU_Frame::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.style = 0;
  return CFrameWnd::PreCreateWindow(cs);
}

int OXU_Frame::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  ModifyStyle(WS_CAPTION, 0);
  if (!CanCreateFrame()) return -1;
  ResizeWindow();
  return 0;
}

bool OXU_Frame::GetViewerArea(int& x, int& y, int& width, int& height) {
  VARN_Utils::XB_MonitorsInformation monitors;
  if (monitors.GetNumberOfMonitors() == 0) return false;
  int top = 0, left = 0, bottom = 0, right = 0;
  unsigned int w = 0, h = 0;
  switch (GetDisplayMode()) {
    case DM_VIEWER_MONITORS:
      if (!monitors.GetViewerArea(false, false, &top, &left, &bottom, &right, &w, &h)) return false;
      break;
    case DM_ALL_MONITORS:
      if (!monitors.GetViewerArea(true, false, &top, &left, &bottom, &right, &w, &h)) return false;
      break;
    case DM_FIRST_VIEWER_MONITOR:
      if (!monitors.GetViewerArea(false, true, &top, &left, &bottom, &right, &w, &h)) return false;
      break;
    case DM_MAIN_MONITOR: {
      unsigned int mw = 0, mh = 0;
      if (!monitors.GetMonitorCoordinates(monitors.GetMainMonitorIndex(), &left, &top, &mw, &mh)) return false;
      x = left;
      y = top;
      width = static_cast<int>(mw);
      height = static_cast<int>(mh);
      return true;
    }
    default:
      return false;
  }
  x = left;
  y = top;
  width = right - left;
  height = bottom - top;
  return width > 0 && height > 0;
}

unsigned int OXU_Frame::getNumberOfMonitorsAvailableForViewer() {
  VARN_Utils::XB_MonitorsInformation monitors;
  unsigned int count = monitors.GetNumberOfMonitors();
  switch (GetDisplayMode()) {
    case DM_VIEWER_MONITORS: return count >= 2 ? count - 1 : 1;
    case DM_ALL_MONITORS: return count > 0 ? count : 1;
    default: return 1;
  }
}

unsigned int OXU_Frame::computeWidth(unsigned int clientWidth) {
  unsigned int n = getNumberOfMonitorsAvailableForViewer();
  unsigned int b = n;
  auto* view = dynamic_cast<OXU_View*>(GetActiveView());
  std::shared_ptr<Dsp_RootManager> root = view ? view->GetRootManager() : nullptr;
  while (b > 1 && root) {
    bool compatible = true;
    for (unsigned int k = 1; k < b && compatible; ++k)
      compatible = root->IsCompatibleWithHorizontalSplit(static_cast<int>(k * clientWidth / double(b) - 0.1));
    if (compatible) break;
    --b;
  }
  if (b == 0) b = 1;
  return clientWidth / n * b;
}

void OXU_Frame::ResizeWindow() {
  int x = 0, y = 0, width = 0, height = 0;
  if (GetViewerArea(x, y, width, height)) SetWindowPos(&CWnd::wndTop, x, y, width, height, SWP_SHOWWINDOW);
}

void OXU_Frame::SetActiveWindowSection(const char* value) {
  std::string kind = value ? value : "";
  if (kind == "class MPR_Window")
    m_activeWindowSection = "active window MPR";
  else if (kind == "class DDD_MIPWindow")
    m_activeWindowSection = "active window MIP";
  else if (kind == "class DDD_VolRWindow")
    m_activeWindowSection = "active window VRT";
  else
    m_activeWindowSection = "active window undefined";
}

BOOL OXU_Frame::PreTranslateMessage(MSG* msg) {
  if (!msg) return FALSE;
  // The frame cannot be moved or maximised with the mouse.
  if (msg->hwnd == GetSafeHwnd() &&
      (msg->message == WM_NCLBUTTONDBLCLK || (msg->message == WM_NCLBUTTONDOWN && msg->wParam == HTCAPTION)))
    return TRUE;
  CPoint point(msg->pt);
  ScreenToClient(&point);
  if (msg->message == WM_KEYDOWN) {
    auto* view = dynamic_cast<OXU_View*>(GetActiveView());
    std::shared_ptr<Dsp_RootManager> root = view ? view->GetRootManager() : nullptr;
    switch (msg->wParam) {
      case VK_DELETE:
        if (root) {
          CPoint inView(msg->pt);
          view->ScreenToClient(&inView);
          if (Dsp_Window* window = root->GetWindowUnderCursor(inView.x, inView.y)) {
            if (std::shared_ptr<GE_Manager> elements = window->GetGEM()) elements->DeleteActive(true);
            window->Invalidate();
            window->UpdateWindow();
          }
        }
        break;
      case VK_F1:
        if (root) SnapshotWindowUnder(CPoint(msg->pt));
        break;
      case VK_F7:
        PostMessage(WM_CLOSE);
        return TRUE;
      default:
        break;
    }
  }
  return CFrameWnd::PreTranslateMessage(msg);
}
