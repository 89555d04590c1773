#include <wsbridge/Ext_OXU_Frame.h>

#include <corekit/CRessourcesManagement.h>
#include <corekit/XB_MonitorsInformation.h>
#include <foundation/GColor.h>
#include <foundation/GFont.h>
#include <foundation/GParameterSet.h>
#include <mfc/ModuleState.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <win32/files.h>
#include <wsbridge/Ext_Configuration.h>
#include <wsbridge/Ext_Messages.h>
#include <wsbridge/Ext_OXU_Doc.h>
#include <wsbridge/Ext_OXU_View.h>
#include <wsbridge/Ext_Snapshot.h>
#include <widgetkit/ZRMFC_MenuXP.h>
#include <win32/heap.h>
#include <win32/textmark.h>

#include <libintl.h>

IMPLEMENT_DYNCREATE(Ext_OXU_Frame, OXU_Frame)

BEGIN_MESSAGE_MAP(Ext_OXU_Frame, OXU_Frame)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_ERASEBKGND()
  ON_WM_SETFOCUS()
  ON_COMMAND(32785, OnCloseCommand)
END_MESSAGE_MAP()

namespace {

struct StartValues {
  E_OXU_DISPLAY_MODE mode = DM_MAIN_MONITOR;
  std::string languageFile;
  bool mprExport = false;
};

StartValues& Start() {
  static StartValues values;
  return values;
}

constexpr const char* kMouseModeValue = "MPR_LEFT_BUTTON_MOUSE_MODE";

}  // namespace

void Ext_OXU_Frame::SetStartValues(E_OXU_DISPLAY_MODE mode, const std::string& languageFile, bool mprExport) {
  Start() = StartValues{mode, languageFile, mprExport};
}

bool Ext_OXU_Frame::MprExportEnabled() { return Start().mprExport; }

Ext_OXU_Frame::Ext_OXU_Frame() = default;

Ext_OXU_Frame::~Ext_OXU_Frame() {
  DestroyMenus();
  StoreMouseMode();
  *m_alive = false;
  SendToCaller(UM_WS_DESTROYED, 0, 0);
}

std::string Ext_OXU_Frame::GetLanguageFilePath() { return Start().languageFile; }

namespace {

// Writes an "XML" resource of wsbridge to the path.
bool WriteBridgeResource(const std::string& path, int resource) {
  HINSTANCE previous = AfxGetResourceHandle();
  if (HMODULE module = GetModuleHandleA("wsbridge")) AfxSetResourceHandle(module);
  const bool written = VARN_Utils::CRessourcesManagement::GenerateFileFromRessource(path.c_str(), resource, "XML");
  AfxSetResourceHandle(previous);
  return written;
}

}  // namespace

bool Ext_OXU_Frame::WriteToolbarFile(const std::string& path) { return WriteBridgeResource(path, 13000); }

bool Ext_OXU_Frame::WriteMultiScreenToolbarFile(const std::string& path) { return WriteBridgeResource(path, 13004); }

E_OXU_DISPLAY_MODE Ext_OXU_Frame::GetDisplayMode() { return Start().mode; }

LRESULT Ext_OXU_Frame::SendToCaller(UINT message, WPARAM wParam, LPARAM lParam) {
  // A caller window that is gone gets nothing (never a message to a dead window).
  if (!m_caller || !::IsWindow(m_caller)) return 0;
  return ::SendMessageA(m_caller, message, wParam, lParam);
}

void Ext_OXU_Frame::Notify(const char*, const char* value) { SetActiveWindowSection(value); }

BOOL Ext_OXU_Frame::OnCreateClient(LPCREATESTRUCTA lpcs, CCreateContext* context) {
  if (context)
    if (auto* doc = dynamic_cast<Ext_OXU_Doc*>(context->m_pCurrentDoc)) doc->SetFrame(this);
  return OXU_Frame::OnCreateClient(lpcs, context);
}

int Ext_OXU_Frame::OnCreate(LPCREATESTRUCTA lpcs) {
  RestoreMouseMode();
  if (OXU_Frame::OnCreate(lpcs) == -1) return -1;
  BuildMenus();
  return 0;
}

void Ext_OXU_Frame::RestoreMouseMode() {
  std::string mode;
  if (!Ext_Configuration::ReadSetting(kMouseModeValue, mode)) mode.clear();
  auto set = std::make_shared<FWK::GParameterSet>();
  set->AddStringValue("MPR_LEFT_BUTTON", mode);
  FWK::GParameterSet& global = Dsp_ParameterSet::Instance();
  if (global.SetParameterSetValue("MOUSE_MODE", set, 0) != FWK::EPS_OK) global.AddParameterSetValue("MOUSE_MODE", set);
}

void Ext_OXU_Frame::StoreMouseMode() {
  FWK::EPS_ERROR_CODE error = FWK::EPS_OK;
  std::shared_ptr<FWK::GParameterSet> set = Dsp_ParameterSet::Instance().GetParameterSetValue("MOUSE_MODE", 0, &error);
  if (error != FWK::EPS_OK || !set) return;
  const char* mode = set->GetStringValue("MPR_LEFT_BUTTON", 0, &error);
  if (error != FWK::EPS_OK || !mode) return;
  Ext_Configuration::WriteSetting(kMouseModeValue, mode);
}

void Ext_OXU_Frame::BuildMenus() {
  // Texts translated when the menus are made.
  struct Item {
    UINT id;  // 0: separator
    const char* text;
  };
  struct DropDown {
    const char* title;
    std::vector<Item> items;
  };
  const DropDown menus[] = {
      {N_("MPR"), {{32774, N_("3 + 1 (Landscape)")}, {32788, N_("3 + 1 (Portrait)")}, {32773, N_("2 x 2")}}},
      {N_("Curvilinear"), {{32777, N_("Normal")}, {32781, N_("Aorta")}}},
      {N_("3D"),
       {{32803, N_("VR (Volume Rendering)")},
        {32800, N_("MIP")},
        {32804, N_("Radio")},
        {32801, N_("MPR + 3D")},
        {32802, N_("MPR + 3D (Sphere)")}}},
      {N_("Compare"),
       {{32778, N_("2 studies MPR 3+1")},
        {32799, N_("2 studies MPR 2x2")},
        {32780, N_("4 studies MPR 3+1")},
        {32783, N_("4 studies MPR 2x2")},
        {0, nullptr},
        {32797, N_("2 studies 3D")},
        {32798, N_("4 studies 3D")}}},
      {N_("Series"),
       {{32776, N_("New MPR Series")},
        {32805, N_("New 3D Series (Landscape)")},
        {32806, N_("New 3D Series (Portrait)")}}},
      {N_("Vessel Analysis"), {{32796, N_("Aorta")}}},
      {N_("Display"), {{32807, N_("Archiving queue")}}},
  };
  // The menu font of the monitor that holds the frame's client area: its main monitor's
  // settings or the other monitors'.
  POINT origin{1, 1};
  if (GetSafeHwnd()) ClientToScreen(&origin);
  VARN_Utils::XB_MonitorsInformation monitors;
  const int monitor = monitors.GetMonitorIndex(origin.x, origin.y);
  const bool main = monitor >= 0 && static_cast<unsigned int>(monitor) == monitors.GetMainMonitorIndex();
  FWK::EPS_ERROR_CODE found = FWK::EPS_OK;
  std::shared_ptr<FWK::GParameterSet> settings =
      Dsp_ParameterSet::Instance().GetParameterSetValue(main ? "MAIN_MONITOR" : "OTHER_MONITOR", 0, &found);
  std::shared_ptr<FWK::GParameterSet> menuSettings =
      found == FWK::EPS_OK && settings ? settings->GetParameterSetValue("MENU_CONTEXTUEL", 0, &found) : nullptr;
  int fontSize = 0;
  const char* fontName = nullptr;
  if (found == FWK::EPS_OK && menuSettings) {
    fontSize = menuSettings->GetIntValue("MENU_FONT_SIZE", 0, &found);
    if (found != FWK::EPS_OK) fontSize = 0;
    fontName = menuSettings->GetStringValue("MENU_FONT_NAME", 0, &found);
    if (found != FWK::EPS_OK) fontName = nullptr;
  }
  auto make = [&](bool bar) {
    auto menu = std::make_unique<ZRMFC_MenuXP>();
    menu->SetMenuBar(bar);
    if (fontSize > 0 && fontName && *fontName)
      menu->SetMenuFont(FWK::GFont(fontName, static_cast<unsigned int>(fontSize), 0, 0));
    const BOOL created = bar ? menu->CreateMenu() : menu->CreatePopupMenu();
    return created ? std::move(menu) : nullptr;
  };
  DestroyMenus();
  m_menuBar = make(true);
  if (!m_menuBar) return;
  for (const DropDown& menu : menus) {
    std::unique_ptr<ZRMFC_MenuXP> popup = make(false);
    if (!popup) continue;
    for (const Item& item : menu.items) {
      if (!item.id) {
        popup->AppendSeparator();
        continue;
      }
      UINT flags = MF_STRING;
      if (item.id == 32776 && !MprExportEnabled()) flags |= MF_GRAYED;
      popup->AppendMenuString(flags, item.id, dgettext("KoltOXU", item.text));
    }
    m_menuBar->AppendPopup(MF_STRING, popup.get(), dgettext("KoltOXU", menu.title));
    m_dropDowns.push_back(std::move(popup));
  }
  // The bar's background: the application colour of menus.
  m_menuBrush = ::CreateSolidBrush(FWK::GAppColor::Get(FWK::GAppColor::IndexOf("cMenu")));
  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_BACKGROUND;
  info.hbrBack = m_menuBrush;
  ::SetMenuInfo(m_menuBar->GetSafeHmenu(), &info);
  SetMenu(m_menuBar.get());
}

void Ext_OXU_Frame::DestroyMenus() {
  if (m_menuBar && GetSafeHwnd() && ::GetMenu(GetSafeHwnd()) == m_menuBar->GetSafeHmenu()) SetMenu(nullptr);
  // The bar's items refer to the drop-downs: the bar goes first, without them (they are
  // destroyed on their own).
  if (m_menuBar) {
    while (m_menuBar->GetSafeHmenu() && m_menuBar->GetMenuItemCount() > 0) m_menuBar->RemoveMenu(0, MF_BYPOSITION);
    m_menuBar->DestroyMenu();
  }
  m_menuBar.reset();
  for (auto& popup : m_dropDowns) popup->DestroyMenu();
  m_dropDowns.clear();
  if (m_menuBrush) ::DeleteObject(m_menuBrush);
  m_menuBrush = nullptr;
}

void Ext_OXU_Frame::OnClose() {
  DestroyMenus();
  SendToCaller(UM_WS_CLOSING, 0, 0);
  OXU_Frame::OnClose();  // destroys the frame: this object may be deleted by now
  // What the workspace freed goes back to the system, as when the caller closes it.
  HeapCompact(GetProcessHeap(), 0);
}

void Ext_OXU_Frame::OnCloseCommand() { PostMessage(WM_CLOSE); }

BOOL Ext_OXU_Frame::OnEraseBkgnd(CDC*) { return TRUE; }

// The frame's focus makes advworkspace MFC's resource module (the button library is read
// from its resources once the frame is shown). The focus then goes on to the view, as a
// frame's does: the window layer hands the mouse wheel to the focus window, so a frame that
// kept it would leave the views deaf to the wheel.
void Ext_OXU_Frame::OnSetFocus(CWnd* previous) {
  if (HMODULE module = ::GetModuleHandleA("advworkspace")) AfxSetResourceHandle(module);
  OXU_Frame::OnSetFocus(previous);
}

void Ext_OXU_Frame::SnapshotWindowUnder(CPoint screenPoint) {
  auto* view = dynamic_cast<OXU_View*>(GetActiveView());
  if (!view) return;
  CPoint client = screenPoint;
  view->ScreenToClient(&client);
  if (Dsp_Window* window = Ext_FindSnapshotWindow(view, client)) SendWindowSnapshot(window, Ext_IsColourWindow(window));
}

void Ext_OXU_Frame::SendWindowSnapshot(Dsp_Window* window, bool colour) {
  Ext_AddFileRequest request;
  if (!Ext_WriteWindowSnapshot(window, request, colour)) return;
  SendToCaller(UM_WS_ADD_FILE, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(this));
  // Handed over: the caller has read it (the film composer removes it once loaded).
  DeleteFileA(request.m_strFilePath.c_str());
}
