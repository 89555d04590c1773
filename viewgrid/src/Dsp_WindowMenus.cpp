// The image window's popup menus (action menu, series menu, element menu, choice list),
// the commands they and the workspace host's toolbars send back, and the progress dialog.
#include <viewgrid/Dsp_CMenu.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_MenuFactory.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_ProgressDialog.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_WndManager.h>

#include <corekit/XB_MonitorsInformation.h>
#include <foundation/GFont.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>

#include <libintl.h>

#include <algorithm>

namespace {
// Command identifiers of the window's menus and of the host's toolbar buttons.
constexpr UINT kFirstPreset = 1104, kLastPreset = 1122;
constexpr UINT kAutoWindowing = 1123;
constexpr UINT kFirstChoice = 1124, kLastChoice = 1223;
constexpr UINT kFirstSeries = 1224, kLastSeries = 1523;
constexpr UINT kDeleteAnnotation = 1525;
constexpr UINT kFirstToolbar = 49999, kLastToolbar = 50999;
// Items kept visible below the point when the action menu opens.
constexpr int kRoomBelow = 10;
constexpr int kMaxRaise = 3;
// Call-site number of the stop before a command changes the window or the tree.
constexpr int kSiteCommand = 1104;
}  // namespace

void Dsp_Window::SetActionMenuFactory() {
  Dsp_MenuFactory* factory = Dsp_MenuFactoryFacade::CreateFor(this);
  if (!factory) return;  // the window keeps the factory it had
  factory->SetWndManager(m_manager);
  delete m_actionMenuFactory;
  m_actionMenuFactory = factory;
}

void Dsp_Window::SetActionMenuFactory(Dsp_MenuFactory* factory) {
  if (factory == m_actionMenuFactory) return;
  delete m_actionMenuFactory;
  m_actionMenuFactory = factory;
}

void Dsp_Window::CreatePopupMenu(int x, int y) {
  DestroyPopupMenu();
  auto* menu = new ZRMFC_MenuXP;
  menu->CreatePopupMenu();
  m_popupMenu = menu;
  // The monitor of the point chooses the sizes: the main monitor or the others.
  POINT screen{x, y};
  ClientToScreen(&screen);
  VARN_Utils::XB_MonitorsInformation monitors;
  const int index = monitors.GetMonitorIndex(screen.x, screen.y);
  const bool main = index >= 0 && static_cast<unsigned int>(index) == monitors.GetMainMonitorIndex();
  FWK::EPS_ERROR_CODE found = FWK::EPS_OK;
  auto monitor = Dsp_ParameterSet::Instance().GetParameterSetValue(main ? "MAIN_MONITOR" : "OTHER_MONITOR", 0, &found);
  if (found != FWK::EPS_OK || !monitor) return;
  auto sizes = monitor->GetParameterSetValue("MENU_CONTEXTUEL", 0, &found);
  if (found != FWK::EPS_OK || !sizes) return;
  const int itemHeight = sizes->GetIntValue("MENU_ICON_SIZE", 0, &found);
  if (found == FWK::EPS_OK && itemHeight > 0) menu->SetVarnButtonSize(itemHeight);
  const int fontSize = sizes->GetIntValue("MENU_FONT_SIZE", 0, &found);
  const char* face = sizes->GetStringValue("MENU_FONT_NAME");
  if (found == FWK::EPS_OK && fontSize > 0 && face)
    menu->SetMenuFont(FWK::GFont(face, static_cast<unsigned int>(fontSize), 0, 0));
}

void Dsp_Window::ShowActionMenu(CPoint point) {
  if (!m_actionMenuFactory) return;
  CreatePopupMenu(point.x, point.y);
  m_focused = false;
  if (!m_actionMenuFactory->BuildMenu(m_popupMenu)) {
    DestroyPopupMenu();
    return;
  }
  POINT screen{point.x, point.y};
  ClientToScreen(&screen);
  // Raised by up to three items when there is room above and ten items fit below.
  const int h = m_popupMenu->GetVarnButtonSize();
  int y = screen.y;
  if (h > 0) {
    const int k = std::min(y / h, kMaxRaise);
    RECT parent{};
    if (CWnd* host = GetParent()) host->GetWindowRect(&parent);
    if (y - k * h > 0 && parent.bottom - kRoomBelow * h - y > 0) y -= k * h;
  }
  m_popupMenu->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, y, this);
  DestroyPopupMenu();
}

void Dsp_Window::ShowStudiesMenu(CPoint point) {
  CreatePopupMenu(point.x, point.y);
  m_focused = false;
  Dsp_RootManager* root = m_manager ? m_manager->GetRootManager() : nullptr;
  unsigned int id = kFirstSeries;
  if (root) root->FillGeneralMenu(&id, m_popupMenu);
  POINT screen{point.x, point.y};
  ClientToScreen(&screen);
  // Kept until the next popup replaces it.
  m_popupMenu->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void Dsp_Window::ShowInteractiveGeMenu(CPoint point) {
  m_focused = false;
  CreatePopupMenu(point.x, point.y);
  m_popupMenu->AppendMenuString(MF_STRING, kDeleteAnnotation, dgettext("KoltOXU", "Delete annotation"));
  POINT screen{point.x, point.y};
  ClientToScreen(&screen);
  m_popupMenu->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

bool Dsp_Window::ShowChoiceMenu(void* window, void* control) {
  auto* self = static_cast<Dsp_Window*>(window);
  auto* choice = static_cast<GE_MultiChoice*>(control);
  if (!self || !choice) return false;
  self->m_choice = choice;
  // The bar tidies the window's elements when it goes; the popup is its first sub-menu.
  Dsp_CMenu bar(self);
  bar.CreateMenu();
  Dsp_CMenu* popup = new Dsp_CMenu;
  popup->CreatePopupMenu();
  const int current = choice->GetCurState();
  for (int i = 0; i < choice->GetNStates(); ++i) {
    const int label = choice->GetLabel(i);
    UINT flags = MF_STRING;
    if (label == current) flags |= MF_CHECKED;
    if (!choice->GetEnabled(label)) flags |= MF_GRAYED;
    const char* text = choice->GetFullText(label);
    popup->AppendMenuString(flags, kFirstChoice + static_cast<UINT>(i), text ? text : "");
  }
  bar.AppendPopup(MF_STRING, popup, "test");
  POINT screen{self->m_buttonDown.x, self->m_buttonDown.y};
  self->ClientToScreen(&screen);
  popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, self);
  // Taken out of the bar before both go, so that each menu is destroyed once.
  bar.RemoveMenu(0, MF_BYPOSITION);
  delete popup;
  return true;
}

BOOL Dsp_Window::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (code == CN_COMMAND && !handlerInfo) {
    // A background pass may be preparing a picture from what the command changes.
    m_background.StopBackgroundWait(kSiteCommand);
    if (id >= kFirstPreset && id <= kLastPreset) {
      if (m_manager) m_manager->SetDefaultWindowing(id - kFirstPreset);
    } else if (id == kAutoWindowing) {
      if (m_manager) m_manager->AutoWindowing();
    } else if (id >= kFirstChoice && id <= kLastChoice) {
      // The choice comes after the popup and the release that opened it are over: nothing
      // else draws the window now, so the list shows its new state (and what its callback
      // changed) only when drawn here.
      if (m_choice) {
        m_choice->SelectChoice(static_cast<int>(id - kFirstChoice));
        InvalidateGEMs();
        DrawRoot();
      }
    } else if (id >= kFirstSeries && id <= kLastSeries) {
      if (m_manager) {
        if (Dsp_RootManager* root = m_manager->GetRootManager())
          root->SelectData(m_manager->GetDataResponsibleManager(), id - kFirstSeries);
        Dsp_Command reset(Dsp_FamilyFramework, Dsp_CmdResetAnnotations);
        reset.SetValue(0);
        m_manager->SendUpCommand(&reset, m_manager);
      }
    } else if (id == kDeleteAnnotation) {
      if (m_gem && m_gem->GetActive() && m_gem->GetActive()->IsDeletable()) m_gem->DeleteActive(true);
    } else if (id >= kFirstToolbar && id <= kLastToolbar) {
      Dsp_MenuFactory::ApplyButtonAction(m_manager, id);
    } else if (CWnd* parent = GetParent()) {
      parent->OnCmdMsg(id, 0, extra, nullptr);
    }
  }
  return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

int Dsp_Window::ProgressBar(bool (*worker)(void*), void* data) {
  return Dsp_ProgressDialog::Run(this, worker, data, &m_progressDialog);
}

LRESULT Dsp_Window::ProgressBarUpdate(WPARAM position, LPARAM) {
  return Dsp_ProgressDialog::Update(m_progressDialog, position);
}
