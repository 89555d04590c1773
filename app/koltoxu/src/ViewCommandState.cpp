// The command state of the main view: while the view is active, the frame's idle update
// asks it which toolbar buttons (and menu items) are enabled and shown pushed, and the view
// writes the values of the toolbar's sliders and texts (image counter, window, contrast
// enhancement, colour levels, cine speed). Every answer needs the frame's toolbar.
#include <koltoxu/CinePlayer.h>
#include <koltoxu/VARNViewerView.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/ViewInput.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CGWnd.h>
#include <viewer/CImagePresentation.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>

#include <settings/Preferences.h>

#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <win32/codepage.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr UINT ID_CONTRAST_TEXT = 16083;
constexpr UINT ID_WINDOW_WIDTH_TEXT = 16254, ID_WINDOW_CENTRE_TEXT = 16255;
constexpr UINT ID_RED_LABEL = 16274, ID_BLUE_LABEL = 16276,
               ID_RED_TEXT = 16277, ID_BLUE_TEXT = 16279;
constexpr UINT ID_CINE_RATE_TEXT = 1071;

std::wstring Number(long value) { return KxLatin9ToWide(std::to_string(value)); }

// The working mode the toolbar shows as selected.
int SelectedMode() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? app->GetInteraction().selectedMode() : 0;
}

bool IsMonochrome(CViewerImage* image) {
  CVARNImage* object = image ? image->GetImageObject() : nullptr;
  return object && object->o_bIsMonochrome();
}

// A monochrome image loaded as DICOM or native DICOM: the density and ROI tools read its
// stored values.
bool IsMonochromeDicom(CViewerImage* image) {
  if (!IsMonochrome(image)) return false;
  const int format = image->GetImageObject()->o_eGetFormatImage();
  return format == E_FORMAT_DICOM || format == E_FORMAT_DICOM_2;
}

bool PresentationIsOfKind(CViewerImage* image, int kind) {
  CImagePresentation* presentation = image ? image->GetPresentation().get() : nullptr;
  return presentation && presentation->IsOfKind(kind);
}

}  // namespace

ZRMFC_VarnToolBarSection* CVARNViewerView::GetToolBar() const {
  auto* frame = m_hWnd ? dynamic_cast<CMainFrame*>(GetParentFrame()) : nullptr;
  if (!frame) {
    // A view without a window of its own yet asks the application's main frame.
    CVARNViewerApp* app = GetViewerApp();
    frame = app ? app->GetMainFrame() : nullptr;
  }
  ZRMFC_VarnToolBarSection* bar = frame ? frame->GetToolBar() : nullptr;
  return bar && bar->m_hWnd ? bar : nullptr;
}

void CVARNViewerView::RefreshToolBarNow() {
  ZRMFC_VarnToolBarSection* bar = GetToolBar();
  if (!bar) return;
  bar->SetUpdateCmdUI(true);
  bar->SendMessage(WM_IDLEUPDATECMDUI, 1, 0);
}

void CVARNViewerView::SetCommandState(CCmdUI* pCmdUI, bool enable, int pushed) {
  // The toolbar's controls of the command (every replica and section), then the command's
  // own interface: the control being updated, a menu item.
  const int id = static_cast<int>(pCmdUI->m_nID);
  ZRMFC_VarnToolBarSection* bar = GetToolBar();
  if (bar && !pCmdUI->m_pMenu && bar->o_GetCtrlArray().o_Find(id)) {
    bar->o_EnableButton(id, enable ? 1 : 0);
    if (pushed >= 0) bar->o_LockPushButton(id, pushed != 0);
  }
  pCmdUI->Enable(enable);
  if (pushed >= 0) pCmdUI->SetCheck(pushed);
}

// ---------------------------------------------------------------- the image counter

void CVARNViewerView::UpdateImageCounter() {
  ++m_counters.imageCounter;
  ZRMFC_VarnToolBarSection* bar = GetToolBar();
  if (!bar) return;
  CVARNSerie* serie = GetCurrentSerie();
  const int i = GetActiveCaseImageIndex();
  if (!serie || i < 0) {
    // An empty active cell counts as no image: no position to show.
    bar->o_SetStaticText(static_cast<int>(ID_IMAGE_COUNTER_TEXT), L"");
    bar->o_SetValueSlider(static_cast<int>(ID_IMAGE_SLIDER), GetActiveCaseIndex());
    return;
  }
  const int n = serie->GetImageCountExpected();
  const int position = serie->IsInvertedOrder() ? n - i : i + 1;
  bar->o_SetValueSlider(static_cast<int>(ID_IMAGE_SLIDER), position);
  char text[32];
  std::snprintf(text, sizeof text, "%d / %d", position, n);
  bar->o_SetStaticText(static_cast<int>(ID_IMAGE_COUNTER_TEXT), KxLatin9ToWide(text));
}

// ---------------------------------------------------------------- sliders and texts

bool CVARNViewerView::UpdateSliderOrText(CCmdUI* pCmdUI) {
  const UINT id = pCmdUI->m_nID;
  const int nId = static_cast<int>(id);
  ZRMFC_VarnToolBarSection* bar = GetToolBar();
  CViewerImage* image = GetActiveImage(true);
  CParametresImage* state = image ? image->GetDisplayState() : nullptr;
  const bool monochrome = state && IsMonochrome(image);
  const bool colour = state && !monochrome;
  switch (id) {
    case ID_IMAGE_SLIDER: {
      // The slider takes its own position again, in step after the frame moved it.
      int position = 0;
      if (state && bar->o_GetValueSlider(nId, position)) bar->o_SetValueSlider(nId, position);
      return true;
    }
    case ID_WINDOW_WIDTH_TEXT:
    case ID_WINDOW_CENTRE_TEXT:
      bar->EnableWindow(nId, true);
      if (monochrome) {
        const double value = id == ID_WINDOW_WIDTH_TEXT ? state->GetWindowWidth() : state->GetWindowCenter();
        bar->o_SetStaticText(nId, Number(std::lround(value)));
      }
      return true;
    case ID_WINDOW_WIDTH_SLIDER:
    case ID_WINDOW_CENTRE_SLIDER:
      bar->o_EnableSlider(nId, 1);
      if (monochrome) {
        int minimum = 0, maximum = 0;
        image->GetImageObject()->GetMinMaxValues(minimum, maximum);
        if (id == ID_WINDOW_WIDTH_SLIDER) {
          bar->o_SetRangeSlider(nId, 1, 2 * (maximum - minimum), true);
          bar->o_SetValueSlider(nId, static_cast<int>(std::lround(state->GetWindowWidth())));
        } else {
          bar->o_SetRangeSlider(nId, minimum, maximum, true);
          bar->o_SetValueSlider(nId, static_cast<int>(std::lround(state->GetWindowCenter())));
        }
      }
      return true;
    case ID_CONTRAST_SLIDER:
      bar->o_EnableSlider(nId, monochrome ? 1 : 0);
      if (monochrome) {
        // The position whose strength is the image's (within 0.1); none matching leaves it.
        const float strength = state->GetUnsharpStrength();
        for (int k = 0; k < koltoxu::kContrastEnhancementLevels; ++k)
          if (std::fabs(koltoxu::kContrastEnhancementStrengths[k] - strength) < 0.1f) {
            bar->o_SetValueSlider(nId, k);
            break;
          }
      }
      return true;
    case ID_CONTRAST_TEXT:
      bar->EnableWindow(nId, monochrome);
      if (monochrome) {
        int position = 0;
        if (bar->o_GetValueSlider(static_cast<int>(ID_CONTRAST_SLIDER), position))
          bar->o_SetStaticText(nId, L": " + Number(position));
      }
      return true;
    case ID_CINE_RATE_SLIDER:
    case ID_CINE_RATE_TEXT: {
      const bool possible = m_cine->IsPossible();
      if (id == ID_CINE_RATE_SLIDER) {
        bar->o_EnableSlider(nId, possible ? 1 : 0);
        if (state) {
          const int interval = image->GetFrameCount() > 1 ? state->GetCineFrameDelay() : GetCineInterval();
          bar->o_SetValueSlider(nId, interval > 0 ? 1000 / interval : 12);
        }
      } else {
        int rate = 0;
        const bool hasRate = bar->o_GetValueSlider(static_cast<int>(ID_CINE_RATE_SLIDER), rate);
        bar->EnableWindow(nId, possible && hasRate);
        if (hasRate) bar->o_SetStaticText(nId, Number(rate));
      }
      return true;
    }
    default:
      break;
  }
  if (id >= ID_RED_LEVEL_SLIDER && id <= ID_BLUE_LEVEL_SLIDER) {
    bar->o_EnableSlider(nId, colour ? 1 : 0);
    if (colour) {
      const int level = id == ID_RED_LEVEL_SLIDER ? state->GetRedLevel()
                        : id == ID_BLUE_LEVEL_SLIDER ? state->GetBlueLevel()
                                               : state->GetGreenLevel();
      bar->o_SetValueSlider(nId, level);
    }
    return true;
  }
  if (id >= ID_RED_LABEL && id <= ID_BLUE_LABEL) {
    bar->EnableWindow(nId, colour);
    return true;
  }
  if (id >= ID_RED_TEXT && id <= ID_BLUE_TEXT) {
    int level = 100;
    if (state)
      level = id == ID_RED_TEXT ? state->GetRedLevel() : id == ID_BLUE_TEXT ? state->GetBlueLevel() : state->GetGreenLevel();
    bar->o_SetStaticText(nId, Number(level));
    bar->EnableWindow(nId, colour);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- buttons

void CVARNViewerView::OnUpdateCommandState(CCmdUI* pCmdUI) {
  CVARNViewerApp* app = GetViewerApp();
  if (!app || !GetToolBar()) return;
  // These states are shown on the toolbar and the menus; they do not stop a command sent
  // by a key, a menu or a context menu (the router asks before each one): each command
  // checks what it needs itself.
  if (dynamic_cast<CTestCmdUI*>(pCmdUI)) return;
  pCmdUI->m_bEnableChanged = TRUE;  // the view answers for the command, whatever it sets
  if (UpdateSliderOrText(pCmdUI)) return;

  const UINT id = pCmdUI->m_nID;
  const int mode = SelectedMode();
  CViewerImage* image = GetActiveImage(true);
  CVARNSerie* serie = GetCurrentSerie();
  CVARNExamen* study = GetCurrentExamen();
  const CRegistryOptions& registry = app->GetRegistryOptions();
  switch (id) {
    // Working modes selected by the view's buttons: pushed while theirs is selected.
    case 10405: SetCommandState(pCmdUI, true, mode == 0); return;
    case 1026: SetCommandState(pCmdUI, true, mode == 2); return;
    case 16078: SetCommandState(pCmdUI, true, mode == 4); return;
    case 16079: SetCommandState(pCmdUI, true, mode == 6); return;
    case 303: SetCommandState(pCmdUI, true, mode == 11); return;
    case ID_ZOOM_MODE: SetCommandState(pCmdUI, true, mode == 6 || mode == 4); return;
    case 1006: {
      // The magnifier cannot open over an image whose own cine runs.
      CGWnd* wnd = GetActiveWnd();
      SetCommandState(pCmdUI, wnd && wnd->GetCineDirection() == 0, mode == 3);
      return;
    }
    case 1022: SetCommandState(pCmdUI, !IsCurrentSerieHP(), mode == 8); return;
    case 1005: SetCommandState(pCmdUI, IsMonochromeDicom(image), mode == 5); return;
    case 305: SetCommandState(pCmdUI, IsMonochromeDicom(image), mode == 15); return;
    case 1418: SetCommandState(pCmdUI, IsMonochromeDicom(image), mode == 16); return;
    case 1419: SetCommandState(pCmdUI, image != nullptr, mode == 12); return;
    case 308: SetCommandState(pCmdUI, image != nullptr, mode == 13); return;
    case 16233: SetCommandState(pCmdUI, image != nullptr, mode == 14); return;
    case 1039: SetCommandState(pCmdUI, image != nullptr, mode == 17); return;
    case ID_INTERIOR_SHUTTER: SetCommandState(pCmdUI, image != nullptr, mode == 27); return;
    case ID_EXTERIOR_SHUTTER: SetCommandState(pCmdUI, image != nullptr, mode == 28); return;
    case ID_ZOOM_RECTANGLE: SetCommandState(pCmdUI, image != nullptr, mode == 7); return;
    // Tools the toolbar never offers; their buttons still show the selected mode.
    case 16042: SetCommandState(pCmdUI, false, mode == 18); return;
    case 16178: SetCommandState(pCmdUI, false, mode == 23); return;
    case 16043: SetCommandState(pCmdUI, false, mode == 25); return;
    case 16044: SetCommandState(pCmdUI, false, mode == 26); return;
    case 16060:
    case 16061:
    case 16062:
    case 16091:
    case 16160:
    case 16200:
    case 16251:
    case 16252:
    case 16253:
    case 16265:
    case 16288:
    case 16289:
    case 16290:
    case 16306:
    case 16307:
    case 16159:
      SetCommandState(pCmdUI, false, 0);
      return;
    case ID_MIP_MPR_COMPARE:
    case 16149:
    case 16162:
    case 16180:
    case 16298:
    case 16299:
      SetCommandState(pCmdUI, false, -1);
      return;
    // Display commands.
    case 1007:
    case 1008:
    case 16177:
      SetCommandState(pCmdUI, true, -1);
      return;
    case 1009:
    case 1011: {
      const CParametresImage* state = image ? image->GetDisplayState() : nullptr;
      SetCommandState(pCmdUI, state && state->GetPanConstraint() == 0, -1);
      return;
    }
    case 1369:
    case 1371:
      SetCommandState(pCmdUI, image != nullptr, -1);
      return;
    case 1015: {
      const CParametresImage* state = image ? image->GetDisplayState() : nullptr;
      const bool monochrome = state && IsMonochrome(image);
      SetCommandState(pCmdUI, monochrome, monochrome && state->GetInversion() == 1);
      return;
    }
    // The frame's windows and the program's options.
    case 1020: SetCommandState(pCmdUI, true, app->IsFilmComposerShown()); return;
    case ID_HELP_DIALOG: SetCommandState(pCmdUI, !registry.helpDocumentsDirectory.empty(), -1); return;
    case 1546:
      SetCommandState(pCmdUI, registry.useDictation && study && image && !study->GetDictationURL().empty(), -1);
      return;
    case ID_MIP_MPR: {
      // The advanced workspace: closes the open one, or, with the MIP and MPR switch on,
      // opens on a series that forms a volume it can show.
      const bool open = app->GetMainFrame() && app->GetMainFrame()->IsWorkspaceOpen();
      SetCommandState(pCmdUI, open || (registry.mipMprEnabled && serie && serie->CanOpenInWorkspace()), -1);
      return;
    }
    case 1001: {
      if (!app->GetMainFrame()) return;
      const bool thumbnails = serie && serie->HasThumbnailModality();
      SetCommandState(pCmdUI, thumbnails,
                      thumbnails && serie->GetThumbnailsShown() && app->GetPreferences().showIcons);
      return;
    }
    // The CAD and presentation-state options are the viewer's gates of those series kinds.
    case 16291: {
      const bool cad = viewer::CViewerContext::Get().cadEnabled.load() && study && image && study->HasCadObject(*image);
      SetCommandState(pCmdUI, cad, PresentationIsOfKind(image, CImagePresentation::kKindCad));
      return;
    }
    case 16292: {
      const bool pr = viewer::CViewerContext::Get().presentationStatesEnabled.load() && study && image &&
                      study->HasPresentationObject(*image);
      SetCommandState(pCmdUI, pr, PresentationIsOfKind(image, CImagePresentation::kKindPresentationState));
      return;
    }
    case 16302:
      SetCommandState(pCmdUI, app->IsControlScreenEnabled(), app->GetPreferences().display3dOnControlScreen);
      return;
    case ID_STUDY_UPDATE: {
      CVARNViewerDoc* doc = GetDocument();
      SetCommandState(pCmdUI,
                      study && doc && doc->IsUpdateRequested() && study->GetUpdateFlag() && !IsCurrentSerieHP(), 0);
      return;
    }
    case 16045: SetCommandState(pCmdUI, registry.careExport, -1); return;
    case 16084: SetCommandState(pCmdUI, m_cine->IsPossible(), -1); return;
    default:
      pCmdUI->m_bEnableChanged = FALSE;
      return;
  }
}

void CVARNViewerView::OnDisplay3dOnControlScreen() {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return;
  CViewerPreferences& preferences = app->GetPreferences();
  preferences.SetDisplay3dOnControlScreen(!preferences.display3dOnControlScreen);
  DbSetDisplay3dOnControlScreen(preferences.display3dOnControlScreen);
}
