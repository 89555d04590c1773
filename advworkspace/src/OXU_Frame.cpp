#include <advworkspace/OXU_Frame.h>

#include <advworkspace/OXU_View.h>
#include <advworkspace/OXU_MenuManager.h>
#include <corekit/CRessourcesManagement.h>
#include <corekit/XB_MonitorsInformation.h>
#include <domkit/CGXML.h>
#include <mfc/ModuleState.h>
#include <shapekit/GE_Manager.h>
#include <viewgrid/Dsp_Window.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <widgetkit/ZRMFC_XMLToRCLibraryEngine.h>
#include <win32/files.h>

#include <mutex>

IMPLEMENT_DYNAMIC(OXU_Frame, CFrameWnd)

namespace {

// The workspace's toolbar identifiers (ConfigID) in advworkspace's resources.
constexpr int kConfigIdResource = 11006;
// The widest viewer area that still takes the one-screen toolbar.
constexpr int kMultiScreenAbove = 1680;

// advworkspace is MFC's resource module for the life of the object.
class AdvworkspaceResources {
 public:
  AdvworkspaceResources() : m_previous(AfxGetResourceHandle()) {
    if (HMODULE module = GetModuleHandleA("advworkspace")) AfxSetResourceHandle(module);
  }
  ~AdvworkspaceResources() { AfxSetResourceHandle(m_previous); }
  AdvworkspaceResources(const AdvworkspaceResources&) = delete;
  AdvworkspaceResources& operator=(const AdvworkspaceResources&) = delete;

 private:
  HINSTANCE m_previous;
};

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool LoadConfigId(XML::CGXML& ids) {
  int size = 0;
  std::unique_ptr<BYTE[]> bytes(static_cast<BYTE*>(VARN_Utils::CRessourcesManagement::LoadFromRessource(
      AfxGetResourceHandle(), MAKEINTRESOURCEA(kConfigIdResource), "XML", size)));
  return bytes && ids.Load(static_cast<const void*>(bytes.get()), static_cast<unsigned int>(size));
}

}  // namespace

OXU_Frame::OXU_Frame() : m_toolbar(std::make_unique<ZRMFC_VarnToolBarSection>(this)) {
  static std::once_flag menus;
  std::call_once(menus, [] { OXU_MenuManager::Instance(); });
}

OXU_Frame::~OXU_Frame() = default;

BOOL OXU_Frame::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.style = 0;
  return CFrameWnd::PreCreateWindow(cs);
}

int OXU_Frame::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  ModifyStyle(WS_CAPTION, 0);
  if (!CanCreateFrame() || !InitializeToolbar()) return -1;
  ResizeWindow();
  InitializeRCLibrary();
  return 0;
}

const char* OXU_Frame::ToolbarFileName(int viewerWidth) {
  return viewerWidth > kMultiScreenAbove ? "Toolbar3DMultiScreen.xml" : "Toolbar3D.xml";
}

bool OXU_Frame::InitializeToolbar() {
  m_toolbarVisible = true;
  EnableDocking(CBRS_ALIGN_ANY);
  VARN_Utils::XB_MonitorsInformation monitors;
  const unsigned int count = monitors.GetNumberOfMonitors();
  int screens = 1;
  if (GetDisplayMode() == DM_VIEWER_MONITORS)
    screens = count >= 2 ? static_cast<int>(count) - 1 : 1;
  else if (GetDisplayMode() == DM_ALL_MONITORS)
    screens = count > 0 ? static_cast<int>(count) : 1;
  m_toolbar->o_SetNbEcrans(screens);
  int x = 0, y = 0, width = 0, height = 0;
  const bool area = GetViewerArea(x, y, width, height);
  const std::string fileName = ToolbarFileName(area ? width : 0);

  AdvworkspaceResources resources;
  // The toolbar files live beside the caller's language file; a site's copy is kept.
  const std::string language = GetLanguageFilePath();
  const size_t slash = language.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string(".") : language.substr(0, slash);
  const std::string oneScreen = folder + "/Toolbar3D.xml";
  const std::string multiScreen = folder + "/Toolbar3DMultiScreen.xml";
  // The caller's path is a Windows one ("...\Config/LangFR.xml"): the existence check reads
  // it as the writer and the reader of the file do, never as a POSIX name with a backslash
  // in it, which would miss the site's file and write the shipped one over it.
  if (!FileExists(oneScreen)) WriteToolbarFile(oneScreen);
  if (!FileExists(multiScreen)) WriteMultiScreenToolbarFile(multiScreen);

  // The identifiers from the resource; a language file that does not load leaves the
  // texts of the toolbar file.
  XML::CGXML ids;
  XML::CGXML texts;
  texts.Load(language.c_str());
  const std::string file = folder + "/" + fileName;
  bool built = LoadConfigId(ids) && m_toolbar->o_bSerializeFromXmlFileAndRessource(file, ids, "XML", texts);
  if (built) built = m_toolbar->o_Create();
  m_toolbar->o_SetAllDefaultSection();
  return built;
}

bool OXU_Frame::InitializeRCLibrary() {
  // The button library is the process's and keeps what is added: another reading would
  // append a second description of every button, which no reader sees (they read the
  // first), at each opening of the workspace. It is filled once, by the first reading
  // that succeeds.
  static bool registered = false;
  if (registered) return true;
  AdvworkspaceResources resources;
  XML::CGXML ids;
  XML::CGXML texts;
  if (!LoadConfigId(ids)) return false;
  texts.Load(GetLanguageFilePath().c_str());
  ZRMFC_XMLToRCLibraryEngine engine;
  registered = engine.ExtractButtons(ids, texts);
  return registered;
}

void OXU_Frame::ChangeVisibilityToolbar() {
  if (!m_toolbar || !m_toolbar->GetSafeHwnd()) return;
  m_toolbarVisible = !m_toolbarVisible;
  ShowControlBar(m_toolbar.get(), m_toolbarVisible ? TRUE : FALSE, FALSE);
  RecalcLayout();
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
  if (m_toolbar && m_toolbar->GetSafeHwnd())
    m_toolbar->o_SetSection("Section dependent on the active window", m_activeWindowSection);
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
      case VK_SPACE:
        ChangeVisibilityToolbar();
        break;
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
  // A slider of the toolbar moved: its value to the view, and the toolbar's controls
  // show the new state at once.
  if (msg->message == ZRMFC_WM_TOOLBAR_SLIDER && m_toolbar && msg->lParam) {
    if (auto* view = dynamic_cast<OXU_View*>(GetActiveView())) {
      auto* slider = reinterpret_cast<CWnd*>(msg->lParam);
      const int position = static_cast<int>(slider->SendMessage(TBM_GETPOS, 0, 0));
      view->TreatCmd(static_cast<UINT>(msg->wParam), position);
      m_toolbar->SetUpdateCmdUI(true);
      m_toolbar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    }
    return TRUE;
  }
  return CFrameWnd::PreTranslateMessage(msg);
}
