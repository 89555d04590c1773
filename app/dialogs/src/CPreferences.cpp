// The preferences dialog.
#include <dialogs/CPreferences.h>

#include <dialogs/DialogIds.h>
#include <dialogs/DialogsLanguage.h>
#include <settings/ContextMenuSettings.h>
#include <settings/DbAccess.h>
#include <settings/LayoutPresets.h>
#include <shapekit/GE_Base.h>

#include "DialogSupport.h"

#include <algorithm>
#include <cstdlib>

using kxdlg::Tr;
using nVARNBaseEmbedded::CQueryException;

namespace {
// Runs parallel to kLeftButtonCodes: entry 3, "Distance", is stored as "distances". Insert or move
// entries in both tables together.
const char* const kLeftButtonTexts[7] = {"Zoom",     "Pan",     "Scroll",          "Distance",
                                         "Windowing", "Neutral", "Magnifying glass"};
const char* const kMammographyTexts[3] = {"No synchronization.", "Synchronize all images.",
                                          "Synchronize all images of the same view."};
// The names written to the database, indexed by the position in the list built from
// kMammographyTexts.
const char* const kMammographyNames[3] = {"E_SZM_NONE", "E_SZM_ALL", "E_SZM_SAMEVIEW"};
constexpr int kLineStep = 10;   // pixels per scroll line
constexpr int kWheelStep = 20;  // pixels per wheel notch

// The menu size edits of one monitor set ("MAIN_MONITOR" or "OTHER_MONITOR").
void MenuSizes(FWK::GParameterSet* parameters, const char* monitor, CString& font, CString& icon) {
  // On a missing parameter set at any level the method returns with both edits as they were.
  if (!parameters) return;
  FWK::EPS_ERROR_CODE found = FWK::EPS_OK;
  auto monitorSet = parameters->GetParameterSetValue(monitor, 0, &found);
  if (found != FWK::EPS_OK || !monitorSet) return;
  auto menu = monitorSet->GetParameterSetValue("MENU_CONTEXTUEL", 0, &found);
  if (found != FWK::EPS_OK || !menu) return;
  font.Format("%d", menu->GetIntValue("MENU_FONT_SIZE"));
  icon.Format("%d", menu->GetIntValue("MENU_ICON_SIZE"));
}

// A size edit must hold a number: an empty one is refused with the framework's text.
void RequireNumber(CDataExchange* pDX, int id, const CString& text) {
  if (!pDX->m_bSaveAndValidate || !text.IsEmpty()) return;
  // Must precede Fail, which throws: PrepareEditCtrl records the edit that gets the focus.
  // UpdateData catches the exception and returns FALSE, and the fields that come later in
  // DoDataExchange are not transferred.
  pDX->PrepareEditCtrl(id);
  kxdlg::Message(pDX->m_pDlgWnd, Tr("Please enter an integer."), MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail();
}
}  // namespace

const char* const CPreferences::kLeftButtonCodes[7] = {"zoom",      "pan",    "stack", "distances",
                                                       "fenetrage", "neutre", "loupe"};

BEGIN_MESSAGE_MAP(CPreferences, ZRMFC_Dialog)
ON_CBN_SELCHANGE(IDC_PREF_LEFT_BUTTON, OnLeftButtonChange)
ON_CBN_SELCHANGE(IDC_PREF_LANGUAGE, OnLanguageChange)
ON_BN_CLICKED(IDC_PREF_SHOW_TREEBAR, OnTransferCheck)
ON_BN_CLICKED(IDC_PREF_LAUNCH_CINE, OnTransferCheck)
ON_BN_CLICKED(IDC_PREF_LOOP_SEQUENCES, OnTransferCheck)
ON_BN_CLICKED(IDC_PREF_SHOW_ICONS, OnTransferCheck)
ON_BN_CLICKED(IDC_PREF_STUDY_MODE, OnTransferCheck)
ON_BN_CLICKED(IDC_PREF_ICONS_VERTICAL, OnTransferCheck)
ON_BN_CLICKED(IDC_PREF_BRIGHTNESS_SELECTION, OnTransferCheck)
ON_BN_CLICKED(IDC_PREF_DISPLAY_OLD_STUDY, OnOldStudyCheck)
ON_BN_CLICKED(IDC_PREF_AVERTISE_OLD_STUDY, OnOldStudyCheck)
ON_BN_CLICKED(IDC_PREF_BILINEAR_ZOOM, OnBilinearZoom)
ON_BN_CLICKED(IDC_PREF_COLORS_IMAGE, OnColorImage)
ON_BN_CLICKED(IDC_PREF_COLORS_INTERFACE, OnColorInterface)
ON_BN_CLICKED(IDC_PREF_COLORS_2D, OnColor2D)
ON_BN_CLICKED(IDC_PREF_COLORS_3D, OnColor3D)
ON_BN_CLICKED(IDC_PREF_COLORS_CARDIO, OnColorCardio)
ON_BN_CLICKED(IDC_PREF_RESET_COMPOSER, OnResetComposer)
ON_BN_CLICKED(IDC_PREF_REPAIR, OnRepair)
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_SIZE()
END_MESSAGE_MAP()

CPreferences::CPreferences(const PreferencesHost& host, CWnd* parent)
    : ZRMFC_Dialog(IDD_PREFERENCES, parent), m_host(host) {}

CPreferences::~CPreferences() = default;

INT_PTR CPreferences::DoModal() {
  // Exists for the whole modal run, so it covers the creation of the controls as well as the
  // handlers.
  kxdlg::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

void CPreferences::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  // The left button and language lists are attached without a value exchange; their handlers keep
  // m_leftButtonCode and m_language up to date instead.
  DDX_Control(pDX, IDC_PREF_LEFT_BUTTON, m_leftButtonList);
  DDX_Control(pDX, IDC_PREF_LANGUAGE, m_languageList);
  DDX_Control(pDX, IDC_PREF_MAMMO_SYNC, m_mammographyList);
  // The check boxes come before the number edits, so an empty size edit, which aborts the
  // exchange, still leaves their members up to date.
  DDX_Check(pDX, IDC_PREF_SHOW_TREEBAR, m_showTreebar);
  DDX_Check(pDX, IDC_PREF_OPEN_NEXT_STUDY, m_openNextStudy);
  DDX_Check(pDX, IDC_PREF_LAUNCH_CINE, m_launchCine);
  DDX_Check(pDX, IDC_PREF_LOOP_SEQUENCES, m_loopSequences);
  DDX_Check(pDX, IDC_PREF_OPEN_MG_WITH_HP, m_openMGWithHP);
  DDX_Check(pDX, IDC_PREF_SHOW_ICONS, m_showIcons);
  DDX_Check(pDX, IDC_PREF_STUDY_MODE, m_studyMode);
  DDX_Check(pDX, IDC_PREF_ICONS_VERTICAL, m_iconsVertical);
  DDX_Check(pDX, IDC_PREF_INVERT_MENU, m_invertMenu);
  DDX_Check(pDX, IDC_PREF_BRIGHTNESS_SELECTION, m_brightnessSelection);
  DDX_Check(pDX, IDC_PREF_REAL_SERIE_NUMBER, m_realSerieNumber);
  DDX_Check(pDX, IDC_PREF_REAL_IMAGE_NUMBER, m_realImageNumber);
  DDX_Check(pDX, IDC_PREF_DISPLAY_OLD_STUDY, m_displayOldStudy);
  DDX_Check(pDX, IDC_PREF_AVERTISE_OLD_STUDY, m_avertiseOldStudy);
  DDX_Check(pDX, IDC_PREF_BOUNDING_BOX, m_boundingBox);
  DDX_Check(pDX, IDC_PREF_SYNCHRO_GE_ZOOM, m_synchroGeZoom);
  DDX_Check(pDX, IDC_PREF_BILINEAR_ZOOM, m_bilinearZoom);
  DDX_Check(pDX, IDC_PREF_SYNCHRO_ZOOM_PAN, m_synchroZoomPan);
  DDX_Check(pDX, IDC_PREF_CONTROL_SCREEN, m_controlScreen);
  DDX_CBIndex(pDX, IDC_PREF_MAMMO_SYNC, m_mammographyZoomSync);
  DDX_Text(pDX, IDC_PREF_FONT_SIZE, m_fontSize);
  RequireNumber(pDX, IDC_PREF_FONT_SIZE, m_fontSize);
  DDX_Text(pDX, IDC_PREF_MENU_FONT_CTRL, m_menuFontCtrl);
  RequireNumber(pDX, IDC_PREF_MENU_FONT_CTRL, m_menuFontCtrl);
  DDX_Text(pDX, IDC_PREF_MENU_ICON_CTRL, m_menuIconCtrl);
  RequireNumber(pDX, IDC_PREF_MENU_ICON_CTRL, m_menuIconCtrl);
  DDX_Text(pDX, IDC_PREF_MENU_FONT_OTHER, m_menuFontOther);
  RequireNumber(pDX, IDC_PREF_MENU_FONT_OTHER, m_menuFontOther);
  DDX_Text(pDX, IDC_PREF_MENU_ICON_OTHER, m_menuIconOther);
  RequireNumber(pDX, IDC_PREF_MENU_ICON_OTHER, m_menuIconOther);
  DDX_Text(pDX, IDC_PREF_OLD_STUDY_DAYS, m_days);
  // The language can no longer change once the language object is locked.
  CInternationalization* i18n = GetDialogsInternationalization();
  // Without a language object the list stays enabled. The state is set again at each transfer that
  // gets this far, in both directions.
  const BOOL languageOn = !i18n || i18n->IsEnabled();
  if (CWnd* w = GetDlgItem(IDC_PREF_LANGUAGE_LABEL)) w->EnableWindow(languageOn);
  if (CWnd* w = GetDlgItem(IDC_PREF_LANGUAGE)) w->EnableWindow(languageOn);
}

BOOL CPreferences::OnInitDialog() {
  // 1. Cleared values, the base, the list texts.
  m_showTreebar = m_openNextStudy = m_launchCine = m_loopSequences = m_openMGWithHP = 0;
  m_showIcons = m_studyMode = m_iconsVertical = m_invertMenu = 0;
  m_brightnessSelection = m_realSerieNumber = m_realImageNumber = 0;
  m_displayOldStudy = m_avertiseOldStudy = m_boundingBox = 0;
  m_synchroGeZoom = m_bilinearZoom = m_synchroZoomPan = m_controlScreen = 0;
  // The base call makes the first transfer to the controls, so the check values must be defined
  // before it, and the lists can be filled only after it has attached them.
  ZRMFC_Dialog::OnInitDialog();
  for (int i = 0; i < 7; ++i) m_leftButtonTexts[i] = Tr(kLeftButtonTexts[i]);
  for (const char* text : kMammographyTexts) m_mammographyList.AddString(Tr(text).c_str());

  // 2. The left button's default action.
  for (const auto& text : m_leftButtonTexts) m_leftButtonList.AddString(text.c_str());
  // Stays empty, with nothing selected in the list, when the stored code is none of the seven.
  m_leftButtonCode.clear();
  try {
    auto row = settings::FirstRow("SELECT mode_click_gauche_defaut FROM preferences");
    // A missing row and a NULL column both count as an empty text.
    const std::string stored = row ? (*row)[0].value_or("") : "";
    for (int i = 0; i < 7; ++i)
      if (stored == kLeftButtonCodes[i]) {
        m_leftButtonList.SetCurSel(i);
        m_leftButtonCode = stored;
      }
  } catch (const CQueryException& e) {
    settings::ReportDbError(e);
  }

  // 3. The languages.
  m_language = Tr("Unknown language");
  if (CInternationalization* i18n = GetDialogsInternationalization())
    for (const auto& code : i18n->GetLanguageCodes()) m_languageList.AddString(i18n->GetLanguageName(code).c_str());
  try {
    // Without a row the "Unknown language" text stays; a row with NULL gives an empty text. A
    // database error is reported and the dialog still opens.
    if (auto row = settings::FirstRow("SELECT Language FROM preferences")) m_language = (*row)[0].value_or("");
    // Starts at the top of the list and matches by beginning, ignoring case, so a stored "Engl"
    // would find "English".
    const int found = m_languageList.FindString(-1, m_language.c_str());
    if (found >= 0) m_languageList.SetCurSel(found);
  } catch (const CQueryException& e) {
    settings::ReportDbError(e);
  }

  // 4. The application's values.
  if (const CViewerPreferences* p = m_host.preferences) {
    m_showTreebar = p->showTreebar;
    m_openNextStudy = p->openNextStudy;
    m_launchCine = p->launchCineAtStart;
    m_loopSequences = p->loopSequences;
    m_showIcons = p->showIcons;
    m_studyMode = p->studyMode;
    m_iconsVertical = p->displayIconsVertically;
    m_brightnessSelection = p->useBrightnessForSelection;
    m_realSerieNumber = p->showRealSerieNumber;
    m_realImageNumber = p->showRealImageNumber;
    m_displayOldStudy = p->displayOldStudy;
    m_avertiseOldStudy = p->avertiseOldStudy;
    m_days = p->periodToConsiderStudyAsOld;
    m_synchroZoomPan = p->synchroZoomPanWhenRegisterIn2D;
    m_fontSize.Format("%u", p->fontSize);
  }
  // Its check box is hidden below, so the value stays off and OK writes it as off to the row and
  // to the application.
  m_openMGWithHP = 0;
  m_controlScreen = DbGetControlScreen();
  m_boundingBox = DbGetDrawBoundingBox();
  m_invertMenu = m_host.globalParameters && m_host.globalParameters->GetBoolValue("INVERT_MENU");
  m_synchroGeZoom = GE_Base::GetSizeFollowZoomOption();
  // The list for this value is hidden below, so the host's choice normally passes through to the
  // stored row unchanged.
  m_mammographyZoomSync = m_host.mammographyZoomSync;
  MenuSizes(m_host.globalParameters, "MAIN_MONITOR", m_menuFontCtrl, m_menuIconCtrl);
  MenuSizes(m_host.globalParameters, "OTHER_MONITOR", m_menuFontOther, m_menuIconOther);

  // 5. Bilinear zoom of the current series' modality and image type.
  std::string modality, imageType;
  // The host callback fills both strings and tells whether there is a series; an unset callback
  // counts as no series.
  const bool hasSeries = m_host.currentSeries && m_host.currentSeries(modality, imageType);
  if (hasSeries && !modality.empty() && !imageType.empty()) {
    bool flag = false;
    if (DbGetUseBilinearZoom(modality, imageType, flag)) m_bilinearZoom = flag;
  }
  // A series is enough to enable the box. If its modality or image type is empty, OnBilinearZoom
  // stores nothing.
  GetDlgItem(IDC_PREF_BILINEAR_ZOOM)->EnableWindow(hasSeries);

  // 6. to 8.
  EnableOldStudyControls();
  UpdateData(FALSE);
  // The limits count characters: two allow sizes up to 99, three allow icon sizes up to 999.
  static_cast<CEdit*>(GetDlgItem(IDC_PREF_FONT_SIZE))->SetLimitText(2);
  static_cast<CEdit*>(GetDlgItem(IDC_PREF_MENU_FONT_OTHER))->SetLimitText(2);
  static_cast<CEdit*>(GetDlgItem(IDC_PREF_MENU_FONT_CTRL))->SetLimitText(2);
  static_cast<CEdit*>(GetDlgItem(IDC_PREF_MENU_ICON_OTHER))->SetLimitText(3);
  static_cast<CEdit*>(GetDlgItem(IDC_PREF_MENU_ICON_CTRL))->SetLimitText(3);
  for (int id : {IDC_PREF_OPEN_MG_WITH_HP, IDC_PREF_MAMMO_SYNC_LABEL, IDC_PREF_MAMMO_SYNC, IDC_PREF_COLORS_CARDIO,
                 IDC_PREF_MONITOR_INFO, IDC_PREF_MONITOR_INFO_LABEL})
    GetDlgItem(id)->ShowWindow(SW_HIDE);

  // 9. A dialog taller than the screen scrolls; the window keeps its place.
  CRect window;
  GetWindowRect(&window);
  // Taken before any resizing: this is the full height of the content, from which the scroll range
  // is computed.
  GetClientRect(&m_initialClient);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  if (window.Height() > screenHeight) {
    // Set before SetWindowPos because that call sends WM_SIZE at once, and OnSize sets up the
    // scroll range only when the flag is on.
    m_scrolling = true;
    SetWindowPos(nullptr, 0, 0, window.Width(), screenHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    // No scroll bar is needed here, so the window gives up the width of one.
    SetWindowPos(nullptr, 0, 0, window.Width() - ::GetSystemMetrics(SM_CXVSCROLL), window.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

// Works from the member and not from the check box, so a handler must call UpdateData(TRUE) first,
// as OnOldStudyCheck does.
void CPreferences::EnableOldStudyControls() {
  GetDlgItem(IDC_PREF_OLD_STUDY_DAYS)->EnableWindow(m_displayOldStudy != 0);
  GetDlgItem(IDC_PREF_AVERTISE_OLD_STUDY)->EnableWindow(m_displayOldStudy != 0);
}

void CPreferences::OnLeftButtonChange() {
  const int index = m_leftButtonList.GetCurSel();
  // The stored code depends on the list position, not on the translated text shown there.
  if (index >= 0 && index < 7) m_leftButtonCode = kLeftButtonCodes[index];
}

void CPreferences::OnLanguageChange() {
  const int index = m_languageList.GetCurSel();
  if (index < 0) return;
  CString text;
  m_languageList.GetLBText(index, text);
  // Keeps the displayed language name, not its code, since the preferences row is matched against
  // names at the next opening. It is written only on OK.
  m_language = text.GetString();
  kxdlg::Message(this, Tr("Please restart the apllication"));
}

void CPreferences::OnTransferCheck() { UpdateData(TRUE); }

void CPreferences::OnOldStudyCheck() {
  UpdateData(TRUE);
  EnableOldStudyControls();
}

void CPreferences::OnBilinearZoom() {
  std::string modality, imageType;
  if (m_host.currentSeries && m_host.currentSeries(modality, imageType) && !modality.empty() && !imageType.empty()) {
    // The state the click produced, stored at once: Cancel does not undo it.
    const bool state = !m_bilinearZoom;
    // m_bilinearZoom still holds the state before the click, hence the negation above; UpdateData
    // below brings it in line. Transferring first would store the opposite state.
    DbSetUseBilinearZoom(modality, imageType, state);
    if (m_host.setSeriesBilinearZoom) m_host.setSeriesBilinearZoom(state);
  }
  UpdateData(TRUE);
}

void CPreferences::OnResetComposer() {
  if (m_host.resetFilmComposerPosition) m_host.resetFilmComposerPosition();
}

void CPreferences::RepairDatabase() {
  try {
    // Each row has a table name in its first column; rows that are empty or NULL are skipped.
    const auto tables = settings::AllRows("SHOW TABLES");
    for (const auto& row : tables) {
      if (row.empty() || !row[0]) continue;
      // A table name cannot be a bound parameter, so Identifier prepares it for the statement
      // text. The rows the repair returns are dropped, and an exception ends the loop for the
      // remaining tables.
      settings::AllRows(("REPAIR TABLE " + settings::Identifier(row[0]->c_str())).c_str());
    }
  } catch (const CQueryException&) {
    // The repair asks nothing and reports nothing.
  }
}

// Returns false after a reported database error, which makes OnOK leave the dialog open.
bool CPreferences::StorePreferencesRow() {
  auto yes = [](int v) { return settings::YesNo(v != 0); };
  try {
    // The 26 placeholders are filled by position, so a new column needs its value at the same
    // place in the list below. The plain size columns take the "Other" edits, the OnCtrlScreen
    // columns the "Ctrl" edits. There is no WHERE clause: the update applies to each row of the
    // table. The clamp turns a missing list selection, -1, into the first name.
    settings::Execute(
        "UPDATE preferences SET mode_click_gauche_defaut = ?, FontSize = ?, IconMenuSize = ?, "
        "IconMenuSizeOnCtrlScreen = ?, Language = ?, UseBrightnessForSelection = ?, ShowTreebar = ?, "
        "LaunchCineAtStart = ?, ShowIcons = ?, StudyMode = ?, LoopSequences = ?, DisplayIconsVertically = ?, "
        "OpenNextStudy = ?, PeriodToConsiderStudyAsOld = ?, DisplayOldStudy = ?, AvertiseOldStudy = ?, "
        "OpenMGWithHP = ?, InvertMenu = ?, show_real_serie_number = ?, show_real_image_number = ?, "
        "synchro_zoom_mammo = ?, synchro_ge_zoom = ?, control_screen = ?, synchro_zoom_pan_when_register_in_2D = ?, "
        "MenuFontSize = ?, MenuFontSizeOnCtrlScreen = ?",
        {m_leftButtonCode, std::string(m_fontSize.GetString()), std::string(m_menuIconOther.GetString()),
         std::string(m_menuIconCtrl.GetString()), m_language, yes(m_brightnessSelection), yes(m_showTreebar),
         yes(m_launchCine), yes(m_showIcons), yes(m_studyMode), yes(m_loopSequences), yes(m_iconsVertical),
         yes(m_openNextStudy), m_days, yes(m_displayOldStudy), yes(m_avertiseOldStudy), yes(m_openMGWithHP),
         yes(m_invertMenu), yes(m_realSerieNumber), yes(m_realImageNumber),
         kMammographyNames[std::clamp(m_mammographyZoomSync, 0, 2)], yes(m_synchroGeZoom), yes(m_controlScreen),
         yes(m_synchroZoomPan), std::string(m_menuFontOther.GetString()), std::string(m_menuFontCtrl.GetString())});
  } catch (const CQueryException& e) {
    settings::ReportDbError(e);
    return false;
  }
  return true;
}

void CPreferences::OnOK() {
  // 1. Values from the controls; a value that does not read keeps the dialog open.
  if (!UpdateData(TRUE)) return;
  // 2. The application's values.
  if (CViewerPreferences* p = m_host.preferences) {
    p->useBrightnessForSelection = m_brightnessSelection;
    p->showTreebar = m_showTreebar;
    p->launchCineAtStart = m_launchCine;
    p->showIcons = m_showIcons;
    p->studyMode = m_studyMode;
    p->loopSequences = m_loopSequences;
    p->displayIconsVertically = m_iconsVertical;
    p->openNextStudy = m_openNextStudy;
    // Needs more than one monitor to take effect, while the row keeps the bare choice: with one
    // monitor the box can be stored as on and the application still has it off.
    p->controlScreenEnabled = m_controlScreen && m_host.monitorCount > 1;
    p->synchroZoomPanWhenRegisterIn2D = m_synchroZoomPan;
    p->drawBoundingBox = m_boundingBox;
    p->periodToConsiderStudyAsOld = m_days;
    p->avertiseOldStudy = m_avertiseOldStudy;
    p->displayOldStudy = m_displayOldStudy;
    p->showRealSerieNumber = m_realSerieNumber;
    p->showRealImageNumber = m_realImageNumber;
    p->openMGWithHP = m_openMGWithHP;
  }
  // 3. The menu switch and the graphic elements' zoom following.
  if (FWK::GParameterSet* g = m_host.globalParameters)
    if (g->SetBoolValue("INVERT_MENU", m_invertMenu != 0, 0) != FWK::EPS_OK) g->AddBoolValue("INVERT_MENU", m_invertMenu != 0);
  // The parameter above is set first and added only if setting fails, which covers a set that has
  // no INVERT_MENU yet.
  GE_Base::SetSizeFollowZoomOption(m_synchroGeZoom != 0);
  // 4. The font size of the application and of the later dialogs.
  const int fontSize = static_cast<int>(std::strtol(m_fontSize.GetString(), nullptr, 10));
  if (m_host.preferences) m_host.preferences->fontSize = static_cast<unsigned>(fontSize);
  ZRMFC_Dialog::m_FontSize = fontSize;
  // 5. The preferences row; a failed statement keeps the dialog open.
  if (!StorePreferencesRow()) return;
  // 6. The frame around text, the context-menu settings, then close.
  DbSetDrawBoundingBox(m_boundingBox != 0);
  // Comes after the row has been stored, so anything it reads from there is already the new value.
  if (m_host.globalParameters) LoadContextMenuParameters(*m_host.globalParameters);
  // Ends the dialog directly; the values were transferred at the top, so no second exchange is
  // needed.
  EndDialog(IDOK);
}

// The one place that moves the content, which keeps m_scrollPos, the scroll bar and the child
// windows together. With content 900 high and a page of 700 the range is 200, so a request for 250
// ends at 200.
void CPreferences::ScrollTo(int position) {
  const int range = std::max(0, m_initialClient.Height() - m_pageHeight);
  position = std::clamp(position, 0, range);
  // Positive moves the content down, negative up: going from 150 to 200 gives -50, and the
  // controls move up by 50 pixels.
  const int delta = m_scrollPos - position;
  if (delta == 0) return;
  m_scrollPos = position;
  SetScrollPos(SB_VERT, m_scrollPos, TRUE);
  ScrollWindow(0, delta);
  Invalidate();
}

void CPreferences::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (!m_scrolling) {
    ZRMFC_Dialog::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  switch (nSBCode) {
    case SB_LINEUP: ScrollTo(m_scrollPos - kLineStep); break;
    case SB_LINEDOWN: ScrollTo(m_scrollPos + kLineStep); break;
    case SB_PAGEUP: ScrollTo(m_scrollPos - m_pageHeight); break;
    case SB_PAGEDOWN: ScrollTo(m_scrollPos + m_pageHeight); break;
    case SB_THUMBTRACK:
    // nPos is an absolute position for the thumb codes, unlike the line and page codes, which are
    // steps from m_scrollPos.
    case SB_THUMBPOSITION: ScrollTo(static_cast<int>(nPos)); break;
    default: break;
  }
}

BOOL CPreferences::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // A full notch is 120, so zDelta 120 scrolls up by 20 pixels and -240 down by 40. Multiplying
  // before dividing keeps the finer steps of smooth wheels: 30 gives 5.
  if (m_scrolling) ScrollTo(m_scrollPos - zDelta * kWheelStep / 120);
  return ZRMFC_Dialog::OnMouseWheel(nFlags, zDelta, pt);
}

void CPreferences::OnSize(UINT nType, int cx, int cy) {
  ZRMFC_Dialog::OnSize(nType, cx, cy);
  // Also returns for the size messages that arrive before OnInitDialog has decided on scrolling,
  // when no content height has been measured.
  if (!m_scrolling) return;
  // The page is the new client height; the position goes back to the top.
  ScrollTo(0);
  m_pageHeight = cy;
  // Content 900 high in a client of 700 leaves 200 to scroll. A client of 950 gives -50, which is
  // set as a range of 0, and the bar is hidden.
  const int range = m_initialClient.Height() - m_pageHeight;
  SetScrollRange(SB_VERT, 0, std::max(0, range), TRUE);
  if (range <= 0) ShowScrollBar(SB_VERT, FALSE);
}
