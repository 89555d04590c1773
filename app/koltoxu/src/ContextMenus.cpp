// The main view's two owner-drawn context menus: the tools menu (the toolbar's buttons,
// with the windowing lists of the active image) and the image menu (the selected
// annotation, saved presentations and CAD objects, hanging protocols, the studies and
// series of the document). Both send ordinary command ids; ids that stand for list entries
// are decoded here when the view routes a command. The view's handlers forward here (at the
// end of this file).
#include "ContextMenus.h"

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>

#include <presentation/HPConfig.h>
#include <settings/ContextMenuSettings.h>
#include <settings/WindowingPresets.h>
#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CVARNSerieHP.h>
#include <viewer/CViewerImage.h>

#include <artpack/RC_ButtonDesc.h>
#include <imagebank/CGDicomLut.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CVARNImage.h>
#include <shapekit/GE_Interactive.h>
#include <shapekit/GE_Manager.h>
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_GE_InteractivePropertyDlg.h>
#include <widgetkit/ZRMFC_MenuXP.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <domkit/CGXML.h>
#include <domkit/XStr.h>
#include <mfc/ModuleState.h>
#include <mfcui/CCmdTarget.h>

#include <libintl.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <string>

namespace {

// dgettext returns the given text itself when there is no translation, so the result can be used
// at once.
const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// Null without an application; it can also be null before the frame exists, so each caller tests
// it.
CMainFrame* Frame() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? app->GetMainFrame() : nullptr;
}

// Falls back to mode 0 without an application, which makes the tools menu check the entry for mode
// 0.
int CurrentMode() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? app->GetInteraction().selectedMode() : 0;
}

// Finds a named group directly under the expected root element. A document that is not loaded, or
// whose root has another name, gives null, and the button lookup then leaves its entry out.
XML::DOMNode* Group(XML::CGXML& xml, const char* root, const char* group) {
  XML::DOMDocument* document = xml.GetDocument();
  if (!document || !document->getDocumentElement()) return nullptr;
  XML::DOMNode* top = document->getDocumentElement();
  if (XML::ToLocal(top->getNodeName()) != root) return nullptr;
  return XML::CGXML::GetFirstNode(top, group);
}

// Ranges of the image menu's list entries.
constexpr UINT kFirstStudyEntry = 30060, kLastStudyEntry = 31058;
// These ids have no offset to decode; the two ranges below and the studies' range above do, with
// the entry's index being the id less the first id of its range.
constexpr UINT kDeleteAnnotation = 31060, kAnnotationProperties = 31061;
// Room for 19 protocols, with index 0 at 31322 and index 18 at 31340.
constexpr UINT kFirstProtocol = 31322, kLastProtocol = 31340;
// The two mammography ranges have the same size, 19 positions each. The range an id falls in tells
// which slot is meant, so they must not overlap.
constexpr UINT kFirstCurrentMammo = 31342, kLastCurrentMammo = 31360;
constexpr UINT kFirstPriorMammo = 31362, kLastPriorMammo = 31380;
constexpr UINT kCloseSerie = 31382;

// The menu label of a windowing preset: name left-aligned in 10, level and width in 4.
std::string PresetLabel(int number, const CPreset& preset, const std::string& language) {
  // Number 3, name "Lung", level -600 and width 1500 give "3 : Lung      (-600,1500)". snprintf
  // cuts a label that is too long for the buffer.
  char text[256];
  std::snprintf(text, sizeof text, "%d : %-10s(%4d,%4d)", number, preset.GetName(language).c_str(), preset.GetLevel(),
                static_cast<int>(preset.GetWidth()));
  return text;
}

}  // namespace

// Show calls this at each opening, so that a change of language reaches the next menu. The two
// builders read these captions and need them filled in beforehand.
void ContextMenus::TranslateCaptions() {
  m_captions.deleteAnnotation = Tr("Delete annotation");
  m_captions.annotations = Tr("Annotations");
  m_captions.print = Tr("Print");
  m_captions.series = Tr("Series");
  m_captions.dicomPresets = Tr("DICOM windowing presets");
  m_captions.dicomLut = Tr("DICOM Look-Up Table");
  m_captions.userPresets = Tr("User windowing presets");
  m_captions.closeSerie = Tr("Close current series\tShift+F4");
  m_captions.zoom = Tr("Zoom");
  m_captions.measurements = Tr("Measurements");
  m_captions.orientations = Tr("Orientations");
  m_captions.display = Tr("Display");
  m_captions.layouts = Tr("Layouts");
  m_captions.moreLayouts = Tr("More Layouts");
  m_captions.exportMenu = Tr("Export");
}

// ---------------------------------------------------------------- which menu opens

int ContextMenus::Choose(UINT message, int kindBefore, UINT flags, bool wheel) const {
  // Any button still held or a modifier (Shift, Ctrl) held: no menu.
  constexpr UINT kHeld = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL;
  // The setting swaps the menus of the right and the middle button.
  const bool invert = CVARNViewerApp::DisplayParameters().GetBoolValue("INVERT_MENU");
  if (message == WM_RBUTTONUP) {
    // Kinds 2 and 6 open nothing on a right release, and neither does a release with another
    // button or a modifier held.
    if (kindBefore == 2 || kindBefore == 6 || (flags & kHeld) != 0) return CVARNViewerView::kNoMenu;
    if (!invert) return CVARNViewerView::kImageMenu;
    CViewerImage* image = m_view.GetActiveImage(true);
    auto presentation = image ? image->GetPresentation() : nullptr;
    auto measures = presentation ? presentation->GetMeasureManager() : nullptr;
    // Even when the buttons are swapped, an active measurement keeps the image menu on the right
    // button, because that menu holds the entries for deleting it and for its properties.
    return measures && measures->GetActive() ? CVARNViewerView::kImageMenu : CVARNViewerView::kToolsMenu;
  }
  if (message == WM_MBUTTONUP) {
    // Stricter than for the right button: any kind other than 0 prevents the menu, as does a
    // release that ends a wheel scroll.
    if (kindBefore != 0 || (flags & kHeld) != 0 || wheel) return CVARNViewerView::kNoMenu;
    return invert ? CVARNViewerView::kImageMenu : CVARNViewerView::kToolsMenu;
  }
  return CVARNViewerView::kNoMenu;
}

// Builds the menu, tracks it and runs the choice. The result is the chosen id, or 0 when the menu
// was dismissed, was empty or could not be made.
UINT ContextMenus::Show(int which, POINT screenPoint) {
  if (which != CVARNViewerView::kToolsMenu && which != CVARNViewerView::kImageMenu) return 0;
  TranslateCaptions();
  ZRMFC_MenuXP menu;
  if (!menu.CreatePopupMenu()) return 0;
  // The diagnostic monitors' menu font and icon size, set first: the submenus take
  // them when they are made.
  FWK::GFont font;
  int menuIconSize = 42;
  GetContextMenuParameters(CVARNViewerApp::DisplayParameters(), font, menuIconSize);
  menu.SetMenuFont(font);
  menu.SetVarnButtonSize(menuIconSize);
  const int added = which == CVARNViewerView::kToolsMenu ? BuildToolsMenu(menu) : BuildImageMenu(menu);
  // An empty menu is not tracked. The builders' result is therefore more than a statistic: an
  // entry that they do not count cannot open the menu on its own.
  if (added == 0) return 0;
  int iconSize = 42, fontSize = 10;
  DbGetMenuSizes("MAIN_MONITOR", iconSize, fontSize);
  POINT at = screenPoint;
  // With 42-pixel icons and the cursor at 500, three rows give 374. At 100 just two rows fit,
  // giving 16. At 84 the result would be 0, so the menu stays at the cursor.
  if (which == CVARNViewerView::kToolsMenu && iconSize > 0) {
    // The tools menu opens up to three icon rows higher, when that stays on screen and
    // leaves room below the cursor.
    const int raised = at.y - iconSize * std::min(at.y / iconSize, 3);
    // Stays all zero when the parent has no window. The test for room below then fails and the
    // menu opens at the cursor.
    RECT parent{};
    if (CWnd* owner = m_view.GetParent(); owner && owner->m_hWnd) owner->GetWindowRect(&parent);
    // Ten icon rows must fit between the cursor and the parent's bottom edge. With the bottom at
    // 1080 and 42-pixel icons, a cursor at 500 leaves 160 and the menu is raised; at 700 it is
    // not.
    if (raised > 0 && parent.bottom - 10 * iconSize - at.y > 0) at.y = raised;
  }
  // Made active before tracking, since Execute sends through the frame only if this view is its
  // active one.
  if (CMainFrame* frame = Frame(); frame && frame->m_hWnd && frame->GetActiveView() != &m_view) frame->SetActiveView(&m_view);
  // True just while the menu is tracked. It is cleared before the choice is executed, so the
  // command does not find the menu still open.
  m_open = true;
  // The view shows the arrow over the menu, whatever the mode.
  m_view.SetViewCursor(true);
  // With TPM_RETURNCMD the choice comes back as the result instead of being sent as a message,
  // which leaves the sending to Execute. TrackPopupMenu returns once the menu has closed.
  const UINT chosen = static_cast<UINT>(
      menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, &m_view));
  m_open = false;
  if (chosen != 0) Execute(chosen);
  return chosen;
}

void ContextMenus::Execute(UINT id) {
  // Through the frame, so that the active view (this one), the frame and the application
  // all see the command, as from the toolbar.
  CMainFrame* frame = Frame();
  // If another view is active, or the frame has no window, the command goes straight to this view.
  // SendMessage waits until it has been handled.
  if (frame && frame->m_hWnd && frame->GetActiveView() == &m_view)
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
  else if (m_view.m_hWnd)
    m_view.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// ---------------------------------------------------------------- the tools menu

bool ContextMenus::AppendToolButton(ZRMFC_MenuXP& menu, UINT id, bool checked, bool disabled, const ACCEL* accel) {
  // Collects the button's images, name and tooltip from the frame's two XML documents. If any part
  // is missing the result is false and nothing is added, so a button absent from the configuration
  // simply does not appear in the menu.
  CMainFrame* frame = Frame();
  if (!frame) return false;
  XML::DOMNode* ids = Group(frame->GetConfigIdXml(), "ConfigID", "ButtonsID");
  XML::DOMNode* texts = Group(frame->GetLanguageXml(), "ConfigLanguage", "ButtonLang");
  if (!ids || !texts) return false;
  RC_ButtonDesc button;
  int small = 0, big = 0;
  // This step also fills in the button's name, which the tooltip lookup below needs; the two
  // cannot change places.
  if (!ZRMFC_CXmlCommonQuery::GetIDImagesFromIDButton(ids, static_cast<int>(id), small, big, button.name)) return false;
  if (!ZRMFC_CXmlCommonQuery::GetTooltipTextFromButtonName(texts, button.name, button.tooltip)) return false;
  button.id = static_cast<int>(id);
  button.smallImageId = small;
  button.bigImageId = big;
  const UINT flags = MF_STRING | (checked ? MF_CHECKED : 0) | (disabled ? MF_GRAYED : 0);
  return menu.AppendButton(flags, button, accel) != FALSE;
}

CVARNExamen* ContextMenus::HangingProtocolStudy() const {
  // The hanging-protocol series belongs to the study that holds the history.
  return m_view.IsCurrentSerieHP() ? m_view.GetCurrentExamen() : nullptr;
}

// Compares the two presentations by identity. An image with no presentation gives false, even if
// it has no default one either.
bool ContextMenus::ActiveImageShowsDefaultPresentation() const {
  CViewerImage* image = m_view.GetActiveImage(true);
  return image && image->GetPresentation() && image->GetPresentation() == image->GetDefaultPresentation();
}

// Without an active image this is false, which greys the entries that need free orientation.
bool ContextMenus::ActiveImageIsFreelyOriented() const {
  const CParametresImage* state = m_view.GetActiveImage(true) ? m_view.GetActiveImageParameters() : nullptr;
  return state && static_cast<int>(state->GetPanConstraint()) == 0;
}

// Adds up to three submenus, each followed by its own separator, and returns how many went in.
int ContextMenus::AppendWindowingSubmenus(ZRMFC_MenuXP& menu) {
  int added = 0;
  CViewerImage* image = m_view.GetActiveImage(true);
  CDICOMImage* dicom = m_view.GetActiveDicomImage();
  CParametresImage* state = m_view.GetActiveImageParameters();
  const bool monochrome = image && dicom && state && dicom->o_bIsMonochrome();
  // The DICOM windows and LUTs are offered only under the image's default presentation. The user's
  // presets further down need a monochrome image but not this condition.
  const bool ownPresentation = monochrome && ActiveImageShowsDefaultPresentation();

  // The image's DICOM VOI windows, one id each in their own block.
  if (ownPresentation && state->GetVOIWindowCount() >= 2 && state->GetVOIWindows()) {
    ZRMFC_MenuXP* sub = menu.CreateSubMenu();
    for (int i = 0; i < state->GetVOIWindowCount(); ++i) {
      const UINT id = static_cast<UINT>(ContextMenuIds::VoiWindow(i));
      const VOIWindow* window = state->GetVOIWindows()->GetAt(i);
      // An id of 0 means that the block of ids is used up. The list ends there, since an id beyond
      // it could not be decoded again.
      if (id == 0 || !window) break;
      char text[512];
      // The casts cut off fractions for display only: a centre of 40.5 is listed as 40.
      std::snprintf(text, sizeof text, "%d : %s \t%d,%d", i, window->GetExplanation(),
                    static_cast<int>(window->m_dCenter), static_cast<int>(window->m_dWidth));
      // An exact comparison, so the check disappears as soon as the centre or the width has been
      // changed by hand.
      const bool current =
          state->GetWindowCenter() == window->m_dCenter && state->GetWindowWidth() == window->m_dWidth;
      sub->AppendMenuString(MF_STRING | (current ? MF_CHECKED : 0), id, text);
    }
    menu.AppendPopup(MF_STRING, sub, m_captions.dicomPresets);
    menu.AppendSeparator();
    ++added;
  }
  // Its VOI LUTs.
  if (ownPresentation && state->GetDicomLutCount() >= 2) {
    ZRMFC_MenuXP* sub = menu.CreateSubMenu();
    for (int i = 0; i < state->GetDicomLutCount(); ++i) {
      const UINT id = static_cast<UINT>(ContextMenuIds::VoiLut(i));
      const CGDicomLut* lut = state->GetDicomLut(i);
      if (id == 0 || !lut) break;
      char text[512];
      std::snprintf(text, sizeof text, "lut %d : %s", i, lut->GetExplantion());
      // Checked by index, unlike the windows above, which are compared by their values.
      sub->AppendMenuString(MF_STRING | (i == state->GetCurrentVOILutIndex() ? MF_CHECKED : 0), id, text);
    }
    menu.AppendPopup(MF_STRING, sub, m_captions.dicomLut);
    menu.AppendSeparator();
    ++added;
  }
  // The user's presets of the series' modality, then the contrast inversion.
  CMainFrame* frame = Frame();
  CVARNSerie* serie = m_view.GetCurrentSerie();
  CVARNViewerApp* app = GetViewerApp();
  if (serie && monochrome && image->IsLoaded() && frame && frame->GetToolBar() && app) {
    ZRMFC_MenuXP* sub = menu.CreateSubMenu();
    const std::string current = image->GetWindowingPresetName();
    const std::string ownName = Tr("default");
    // Entry 0 is the image's own window. Its check depends on the preset name being equal to the
    // translated word, so both must come from the same language.
    sub->AppendMenuString(MF_STRING | (current == ownName ? MF_CHECKED : 0),
                          static_cast<UINT>(ContextMenuIds::UserPreset(0)), "0 : " + ownName);
    CWindowingPresetsCollection presets;
    const std::string modality =
        nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(serie->GetModality()));
    const std::string language = app->GetInternationalization().GetLanguage();
    // Without presets for this modality the submenu still holds entry 0 and the inversion.
    if (app->GetWindowingPresets() && app->GetWindowingPresets()->GetModalityPresets(modality, presets)) {
      for (int k = 0; k < presets.GetCount(); ++k) {
        // An entry past its block of ids is left out: its id would belong to another list.
        const UINT id = static_cast<UINT>(ContextMenuIds::UserPreset(k + 1));
        if (id == 0) break;
        // Presets are matched by their name in the current language, the same form in which the
        // label shows them.
        const bool checked = presets.GetAt(k).GetName(language) == current;
        sub->AppendMenuString(MF_STRING | (checked ? MF_CHECKED : 0), id,
                              PresetLabel(k + 1, presets.GetAt(k), language));
      }
    }
    sub->AppendSeparator();
    ACCEL slash{0, '/', 0};
    ZRMFC_VarnToolBarSection* bar = frame->GetToolBar();
    // The inversion's state is taken from the toolbar button, which counts as not inverted while
    // the toolbar has no window.
    const bool inverted = bar->m_hWnd && bar->o_IsButtonPushLocked(1015);
    if (AppendToolButton(*sub, 1015, inverted, false, &slash)) {
      menu.AppendPopup(MF_STRING, sub, m_captions.userPresets);
      menu.AppendSeparator();
      ++added;
    }
  }
  return added;
}

// Adds the mode buttons, the windowing lists and then the themed submenus. The count covers
// buttons and submenus; a button inside a submenu is counted as well as the submenu itself.
int ContextMenus::BuildToolsMenu(ZRMFC_MenuXP& menu) {
  const int mode = CurrentMode();
  const bool hp = m_view.IsCurrentSerieHP();
  CViewerImage* image = m_view.GetActiveImage(true);
  const bool noImage = image == nullptr;
  CGWnd* wnd = m_view.GetActiveWnd();
  int added = 0;
  // Counts just the buttons that were really added, so missing configuration can bring the result
  // down to 0, and Show then opens nothing.
  auto add = [&](ZRMFC_MenuXP& into, UINT id, bool checked, bool disabled, const ACCEL* accel = nullptr) {
    const bool ok = AppendToolButton(into, id, checked, disabled, accel);
    added += ok ? 1 : 0;
    return ok;
  };
  // In this group an entry is checked when its mode is the selected one, so at most one of them is
  // checked.
  add(menu, 1022, mode == 8, hp);
  add(menu, 16079, mode == 6, false);
  add(menu, 16078, mode == 4, false);
  // Greyed without a window, and also while the window's cine has a direction.
  add(menu, 1006, mode == 3, !wnd || !wnd->m_hWnd || wnd->GetCineDirection() != 0);
  add(menu, 1026, mode == 2, false);
  add(menu, 10405, mode == 0, false);
  add(menu, 303, mode == 11, false);
  add(menu, 1419, mode == 12, false);
  add(menu, 308, mode == 13, false);
  ACCEL ctrlR{FCONTROL, 'R', 0};
  add(menu, 1025, false, m_view.GetCurrentSerie() == nullptr, &ctrlR);
  menu.AppendSeparator();

  added += AppendWindowingSubmenus(menu);

  // A submenu is added only when it received an entry.
  auto submenu = [&](const std::string& caption, const std::function<void(ZRMFC_MenuXP&)>& fill) {
    ZRMFC_MenuXP* sub = menu.CreateSubMenu();
    fill(*sub);
    // A submenu whose buttons were all missing from the configuration stays out, instead of
    // opening empty.
    if (sub->GetMenuItemCount() > 0) {
      menu.AppendPopup(MF_STRING, sub, caption);
      ++added;
    }
  };
  submenu(m_captions.zoom, [&](ZRMFC_MenuXP& sub) {
    ACCEL ctrl2{FCONTROL, '2', 0}, ctrl1{FCONTROL, '1', 0};
    add(sub, 1369, false, noImage, &ctrl2);
    add(sub, 1371, false, noImage, &ctrl1);
  });
  CDICOMImage* dicom = m_view.GetActiveDicomImage();
  // Three of the measurement tools below need a monochrome image in one of the two DICOM formats.
  // The first, 1039, needs no more than an active image.
  const bool greyDicom = dicom && dicom->o_bIsMonochrome() &&
                         (dicom->o_eGetFormatImage() == E_FORMAT_DICOM || dicom->o_eGetFormatImage() == E_FORMAT_DICOM_2);
  submenu(m_captions.measurements, [&](ZRMFC_MenuXP& sub) {
    add(sub, 1039, mode == 17, noImage);
    add(sub, 1005, mode == 5, noImage || !greyDicom);
    add(sub, 305, mode == 15, noImage || !greyDicom);
    add(sub, 1418, mode == 16, noImage || !greyDicom);
    add(sub, 1064, false, false);
  });
  submenu(m_captions.annotations, [&](ZRMFC_MenuXP& sub) {
    add(sub, 16233, mode == 14, false);
    add(sub, 1064, false, noImage);
    // Four consecutive ids, from 16164 to 16167.
    for (UINT id = 16164; id <= 16167; ++id) add(sub, id, false, noImage);
    add(sub, 16048, false, noImage);
  });
  // Read once for the two submenus that follow, so their entries agree with each other.
  const bool freelyOriented = ActiveImageIsFreelyOriented();
  submenu(m_captions.orientations, [&](ZRMFC_MenuXP& sub) {
    add(sub, 1007, false, noImage);
    add(sub, 1008, false, noImage);
    // The argument is the disabled flag, hence the negation: the entry is available when the image
    // is freely oriented.
    add(sub, 1011, false, !freelyOriented);
    add(sub, 1009, false, !freelyOriented);
  });
  submenu(m_captions.display, [&](ZRMFC_MenuXP& sub) {
    add(sub, 1001, false, noImage);
    add(sub, 1272, false, !freelyOriented);
    add(sub, 16292, false, !freelyOriented);
  });
  submenu(m_captions.layouts, [&](ZRMFC_MenuXP& sub) {
    struct Layout {
      UINT id;
      int columns, rows;
    };
    // Each entry gives columns before rows, so 1580 is one column of two images and 1581 two
    // columns of one.
    static constexpr Layout kImageLayouts[] = {{1579, 1, 1}, {1580, 1, 2}, {1581, 2, 1},
                                               {1583, 2, 2}, {1584, 2, 3}, {1586, 3, 2}};
    static constexpr Layout kSeriesLayouts[] = {{1693, 1, 1}, {1695, 2, 1}, {1694, 1, 2}, {1696, 2, 2}};
    // Zero matches no entry in the table.
    int columns = 0, rows = 0;
    m_view.GetRequestedLayout(columns, rows);
    // The layouts are greyed while the hanging-protocol series is shown.
    for (const Layout& l : kImageLayouts) add(sub, l.id, l.columns == columns && l.rows == rows, hp);
    const CViewerDisplayState& grid = ViewerDisplayState();
    // These are compared with the display's grid, whereas the image layouts above are compared
    // with what the view requested.
    for (const Layout& l : kSeriesLayouts) add(sub, l.id, l.columns == grid.columns && l.rows == grid.rows, hp);
  });
  submenu(m_captions.exportMenu, [&](ZRMFC_MenuXP& sub) {
    CVARNViewerApp* app = GetViewerApp();
    CVARNSerie* serie = m_view.GetCurrentSerie();
    // Either several images in the series or several frames in the active image will do.
    const bool cine = serie && (serie->GetImageCountExpected() > 1 || (image && image->GetFrameCount() > 1));
    add(sub, 16059, false, false);
    add(sub, 1546, false, !app || !app->GetRegistryOptions().useDictation);
    add(sub, 16084, false, !cine);
    add(sub, 16045, false, !app || !app->IsCareExportEnabled());
    add(sub, 16179, false, false);
  });
  return added;
}

// ---------------------------------------------------------------- the image menu

int ContextMenus::BuildImageMenu(ZRMFC_MenuXP& menu) {
  // Counts the submenus, protocols and studies added. Separators and the closing entry are not
  // counted.
  int added = 0;
  // Puts a separator only after existing items, so the menu never starts with one, whichever
  // sections turn out to be empty.
  auto separate = [&] {
    if (menu.GetMenuItemCount() > 0) menu.AppendSeparator();
  };
  CViewerImage* image = m_view.GetActiveImage(true);
  auto presentation = image ? image->GetPresentation() : nullptr;
  // 1. An element selected on the image: only what acts on it.
  if (presentation) {
    auto measures = presentation->GetMeasureManager();
    auto annotations = presentation->GetAnnotationManager();
    GE_Interactive* measure = measures ? measures->GetActive() : nullptr;
    if (measure || (annotations && annotations->GetActive())) {
      menu.AppendMenuString(MF_STRING, kDeleteAnnotation, m_captions.deleteAnnotation);
      // The properties are offered for an active measurement alone; an active annotation can just
      // be deleted.
      if (measure) {
        menu.AppendSeparator();
        menu.AppendMenuString(MF_STRING, kAnnotationProperties, Tr("Properties"));
      }
      // The remaining sections are skipped. The item count is 1 for an annotation and 3 for a
      // measurement, separator included; being above 0, it lets Show open the menu.
      return static_cast<int>(menu.GetMenuItemCount());
    }
  }
  CVARNViewerDoc* doc = m_view.GetDocument();
  CVARNSerie* serie = m_view.GetCurrentSerie();
  CVARNExamen* study = m_view.GetCurrentExamen();
  const bool hp = m_view.IsCurrentSerieHP();

  // 2. The saved presentations and CAD objects of the image.
  if (image && image->GetImageObject() && study && CGLUT::IsNewDrawing()) {
    // The submenu is made first and attached only if the study reports entries for this image.
    ZRMFC_MenuXP* saved = menu.CreateSubMenu();
    if (study->AppendPresentationMenuItems(*saved, *image)) {
      std::string caption = std::string("&") + Tr("Saved Presentation");
      // The part after the tab marks a study that has an active presentation for the image.
      if (study->HasActiveGsps(*image)) caption += std::string("\t*") + Tr("UPDATED") + "*";
      separate();
      menu.AppendPopup(MF_STRING, saved, caption);
      ++added;
    }
    ZRMFC_MenuXP* cad = menu.CreateSubMenu();
    if (study->AppendCadMenuItems(*cad, *image)) {
      std::string caption = "&CAD";
      if (study->HasActiveCadSR(*image)) caption += std::string("\t*") + Tr("UPDATED") + "*";
      separate();
      menu.AppendPopup(MF_STRING, cad, caption);
      ++added;
    }
  }

  // 3. The hanging protocols and the mammography studies of the history.
  std::shared_ptr<HP::CHPConfig> config = doc ? doc->GetHPConfig() : nullptr;
  if (hp && config && doc) {
    separate();
    // Held at 19, the size of the id range, so that a longer list cannot run into the ids of the
    // next one.
    const unsigned count = std::min(config->GetNbHP(), kLastProtocol - kFirstProtocol + 1);
    for (unsigned i = 0; i < count; ++i) {
      const bool current = static_cast<int>(i) == config->GetCurrentHPIndex();
      menu.AppendMenuString(MF_STRING | (current ? MF_CHECKED : 0), kFirstProtocol + i, config->GetHP(i).GetName());
      ++added;
    }
    CVARNExamen* hpStudy = HangingProtocolStudy();
    const int history = hpStudy ? hpStudy->GetHistoryCount() : 0;
    // For each history position, the study whose date is that entry adds its item. The
    // item's id is the first id plus its history position, which the command routing
    // reads back: a position without an open study leaves its id unused rather than
    // shifting the ids of the positions after it.
    auto fill = [&](ZRMFC_MenuXP& sub, UINT first, int slot) {
      // Stops at position 18, the last one its id range can hold, even if the history is longer.
      for (int position = 0; position < history && position <= static_cast<int>(kLastCurrentMammo - kFirstCurrentMammo);
           ++position) {
        std::string date;
        // An unreadable entry is skipped, yet the following positions keep their own ids.
        if (!hpStudy->GetHistoryEntry(position, date, true)) continue;
        for (int s = 0; s < doc->GetExamenCount(); ++s) {
          CVARNExamen* candidate = doc->GetExamen(s);
          // Studies are matched by their date text, leaving out the one that holds the history.
          // The first match is used, so of two studies with the same date only the earlier one in
          // the document is listed.
          if (candidate && candidate != hpStudy && candidate->GetStudyDateText() == date) {
            // Computed afresh for each position: position 4 is 31346 in the first submenu and
            // 31366 in the second. Whatever the call leaves in this variable does not reach the
            // next position.
            UINT id = first + static_cast<UINT>(position);
            // Checked when this position is the one the slot currently holds.
            candidate->AddMammoMenuItems(position, position == CVARNExamen::GetHistoryOrder(slot), sub, id);
            break;
          }
        }
      }
    };
    // One history entry leaves nothing to exchange. The second slot is offered only from three
    // entries on.
    if (history > 1) {
      menu.AppendSeparator();
      ZRMFC_MenuXP* current = menu.CreateSubMenu();
      fill(*current, kFirstCurrentMammo, 0);
      menu.AppendPopup(MF_STRING, current, Tr("Change Mammo N in the hanging protocol"));
      ++added;
    }
    if (history > 2) {
      ZRMFC_MenuXP* prior = menu.CreateSubMenu();
      fill(*prior, kFirstPriorMammo, 1);
      menu.AppendPopup(MF_STRING, prior, Tr("Change Mammo N-1 anteriority in the hanging protocol"));
      ++added;
    }
  }

  // 4. The studies and their series, one running list of ids.
  if (doc && doc->GetExamenCount() > 0) {
    separate();
    // While the hanging-protocol series is shown, the document's last study is left out of the
    // list.
    const int studies = doc->GetExamenCount() - (hp ? 1 : 0);
    UINT id = kFirstStudyEntry;
    std::string lastName;
    bool first = true;
    // Also ends when the running id has passed the range, since a later study could not be routed.
    for (int s = 0; s < studies && id <= kLastStudyEntry; ++s) {
      CVARNExamen* each = doc->GetExamen(s);
      if (!each) continue;
      // Consecutive studies of one patient share a header: names A, A, B give two headers, but A,
      // B, A give three. The flag is needed for a first study with an empty name, which would
      // equal the initial text and get no header.
      if (first || each->GetPatientName() != lastName) {
        const int icon = each->IsLinkFileStudy() ? 1634 : 1633;
        HICON hicon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(icon));
        // A grey header; enabled so that its name is drawn in the menu's text colour (a
        // greyed item's text takes the grey of the header itself). Its id 0 runs nothing.
        menu.AppendMenuHiconString(MF_STRING, 0, RGB(128, 128, 128), each->GetPatientName(), hicon);
        lastName = each->GetPatientName();
        first = false;
      }
      // The running id goes in here and continues with the next study, so an entry's offset counts
      // through all the studies listed.
      each->AppendSeriesMenu(s == m_view.GetCurrentExamenIndex(), menu, id);
      ++added;
    }
  }

  // 5. Closing the series.
  if (added > 0 && serie && !hp) {
    menu.AppendSeparator();
    menu.AppendMenuString(MF_STRING, kCloseSerie, m_captions.closeSerie);
  }
  return added;
}

// ---------------------------------------------------------------- command routing

bool ContextMenus::RouteCommand(UINT id) {
  // Each range is tried in turn. True means that the id belongs to these menus, even when the
  // state no longer allows the action, so such a command ends quietly.
  CVARNViewerDoc* doc = m_view.GetDocument();
  if (const int entry = ContextMenuIds::UserPresetEntry(static_cast<int>(id)); entry >= 0) {
    // The user's preset as listed: entry 0 the image's own window, entry k preset k - 1
    // of the series' modality (the frame's list shows that modality first).
    // Applied here rather than through the toolbar's list, which may list another
    // modality or be disabled while the menu is open.
    CVARNSerie* serie = m_view.GetCurrentSerie();
    CParametresImage* state = m_view.GetActiveImageParameters();
    CVARNViewerApp* app = GetViewerApp();
    // An id of this list is taken as handled even if there is nothing to apply it to.
    if (!serie || !state || !m_view.GetActiveDicomImage() || !app) return true;
    // The own window's centre is cut to a whole number, so 40.5 becomes 40, while the width is
    // taken as it is returned.
    double centre = static_cast<int>(state->GetDefaultWindowCenter());
    double width = state->GetDefaultWindowWidth();
    if (entry > 0) {
      CWindowingPresetsCollection presets;
      const std::string modality =
          nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(serie->GetModality()));
      // The presets are read again at this point, so the entry is checked against the current
      // list. Entry 3 needs at least three presets and uses index 2.
      if (!app->GetWindowingPresets() || !app->GetWindowingPresets()->GetModalityPresets(modality, presets) ||
          entry - 1 >= presets.GetCount())
        return true;
      centre = presets.GetAt(entry - 1).GetLevel();
      width = presets.GetAt(entry - 1).GetWidth();
    }
    m_view.SetWindowing(centre, width);
    return true;
  }
  if (const int index = ContextMenuIds::VoiWindowIndex(static_cast<int>(id)); index >= 0) {
    m_view.ApplyVOIWindow(index);
    return true;
  }
  if (const int index = ContextMenuIds::VoiLutIndex(static_cast<int>(id)); index >= 0) {
    m_view.ApplyDicomLut(index);
    return true;
  }
  if (id >= kFirstStudyEntry && id <= kLastStudyEntry) {
    // Posted rather than sent, so the series is changed after this command has finished its
    // routing. The offset is the place in the running list: 30065 gives 5.
    if (m_view.m_hWnd) m_view.PostMessage(UM_SHOW_POSITION, static_cast<WPARAM>(id - kFirstStudyEntry), 0);
    return true;
  }
  if (id == kDeleteAnnotation) {
    m_view.DeleteActiveAnnotation();
    return true;
  }
  if (id == kAnnotationProperties) {
    CViewerImage* image = nullptr;
    CUneImage* cell = nullptr;
    // Without a document, study, series or cells there is no annotation to show, and the command
    // ends here.
    if (!doc || !m_view.GetCurrentExamen() || !m_view.GetCurrentSerie() || !m_view.HasCells()) return true;
    m_view.GetActiveImageAndCase(&image, &cell);
    auto presentation = image ? image->GetPresentation() : nullptr;
    auto measures = presentation ? presentation->GetMeasureManager() : nullptr;
    // Asked again, because the measurement may no longer be active when the command arrives.
    if (measures && measures->GetActive())
      ZRMFC_GE_InteractivePropertyDlg::DisplayAnotationProperty(measures->GetActive(), POINT{0, 0});
    return true;
  }
  // Presentation-state and CAD entries (31111.., 31211..) go on to the view's presentation
  // navigation handlers.
  if (id >= kFirstProtocol && id <= kLastProtocol) {
    // Another protocol from its first step, the history in its own order again.
    CVARNExamen::ResetHistoryOrder();
    // The history order is reset first, since applying the protocol places the studies according
    // to it.
    if (CMainFrame* frame = Frame()) frame->ApplyHangingProtocol(static_cast<int>(id - kFirstProtocol), 0);
    return true;
  }
  if ((id >= kFirstCurrentMammo && id <= kLastCurrentMammo) || (id >= kFirstPriorMammo && id <= kLastPriorMammo)) {
    if (!m_view.IsCurrentSerieHP()) return true;
    // For example, 31366 is in the second range and gives slot 1, position 4.
    const int slot = id >= kFirstPriorMammo ? 1 : 0;
    const int position = static_cast<int>(id - (slot == 1 ? kFirstPriorMammo : kFirstCurrentMammo));
    CVARNExamen* study = HangingProtocolStudy();
    // Choosing the study already in the slot changes nothing and avoids applying the protocol
    // again.
    if (!study || CVARNExamen::GetHistoryOrder(slot) == position) return true;
    // Stored before the protocol is applied below, which is what brings the new order onto the
    // screen.
    study->SetHistoryOrder(slot, position);
    // The current protocol again at its current step, now with that study in the slot.
    std::shared_ptr<HP::CHPConfig> config = doc ? doc->GetHPConfig() : nullptr;
    auto* hp = dynamic_cast<CVARNSerieHP*>(m_view.GetCurrentSerie());
    std::shared_ptr<HP::CHP> protocol = hp ? hp->GetHangingProtocol() : nullptr;
    // All three are needed: the configuration gives the protocol's index, and the series' own
    // protocol the step. If one is missing, the new order stays stored and the display is left as
    // it is.
    if (CMainFrame* frame = Frame(); frame && config && protocol)
      frame->ApplyHangingProtocol(config->GetCurrentHPIndex(), static_cast<int>(protocol->GetCurrentSequenceIndex()));
    return true;
  }
  if (id == kCloseSerie) {
    m_view.CloseCurrentSerie();
    return true;
  }
  // Ordinary command ids end up here and are left to the usual handlers.
  return false;
}

// ---------------------------------------------------------------- the view's handlers

void CVARNViewerView::TranslateMenuCaptions() { m_menus->TranslateCaptions(); }

int CVARNViewerView::ChooseContextMenu(UINT message, int kindBefore, UINT flags) {
  // A middle release that ends a wheel scroll opens nothing; the wheel's flag ends with it.
  const bool wheel = message == WM_MBUTTONUP && m_bWheelActive != 0;
  // Cleared after its value was taken above, and on any middle release, so one scroll suppresses
  // one menu only.
  if (message == WM_MBUTTONUP) m_bWheelActive = 0;
  return m_menus->Choose(message, kindBefore, flags, wheel);
}

void CVARNViewerView::OnContextMenuButtonUp(UINT message, int kindBefore, UINT flags, POINT screenPoint) {
  const int which = ChooseContextMenu(message, kindBefore, flags);
  if (which != kNoMenu) m_menus->Show(which, screenPoint);
}

int CVARNViewerView::BuildToolsMenu(ZRMFC_MenuXP& menu) { return m_menus->BuildToolsMenu(menu); }

int CVARNViewerView::BuildImageMenu(ZRMFC_MenuXP& menu) { return m_menus->BuildImageMenu(menu); }

UINT CVARNViewerView::ShowContextMenu(int which, POINT screenPoint) { return m_menus->Show(which, screenPoint); }

void CVARNViewerView::ExecuteContextMenuCommand(UINT id) { m_menus->Execute(id); }

bool CVARNViewerView::IsContextMenuOpen() const { return m_menus->IsOpen(); }

BOOL CVARNViewerView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // A non-null pHandlerInfo means that the framework is only asking who would handle the command.
  // Routing is limited to real commands, so such a question triggers no action.
  const bool routed = nCode == CN_COMMAND && !pHandlerInfo && m_menus->RouteCommand(nID);
  // The base class is called in either case. The command counts as handled if the menus or the
  // base class took it.
  const BOOL handled = CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  return handled || routed ? TRUE : FALSE;
}
