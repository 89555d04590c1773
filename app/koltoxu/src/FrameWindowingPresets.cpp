// The windowing presets: the toolbar combo (entry 0 the image's own window, then the
// presets of the current series' modality), the numeric-pad digits and the presets' editor.
#include "FrameParts.h"

#include <koltoxu/VARNViewer.h>

#include <dialogs/CModifiePrefenetresDlg.h>
#include <viewer/CParametresImage.h>
#include <viewer/CVARNSerie.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <win32/messagebox.h>
#include <user/controls.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The combo's label of each preset: its position from 1 and its name in the language.
std::vector<std::string> BuildWindowingPresetLabels(const CWindowingPresetsCollection& presets,
                                                    const std::string& language) {
  std::vector<std::string> labels;
  for (int i = 0; i < presets.GetCount(); ++i)
    labels.push_back(std::to_string(i + 1) + " : " + presets.GetAt(i).GetName(language));
  return labels;
}

}  // namespace

CWnd* FrameWindowingPresets::Combo() const {
  ZRMFC_VarnToolBarSection* bar = ShownToolBar();
  return bar ? bar->GetDlgItem(ID_WINDOWING_COMBO) : nullptr;
}

void FrameWindowingPresets::Fill(const std::string& modality, bool force) {
  CWnd* combo = Combo();
  if (!combo) return;
  if (!force && modality == m_modality) return;
  combo->SendMessage(CB_RESETCONTENT, 0, 0);
  const std::string first = std::string("0 : ") + FrameText("default");
  combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(first.c_str()));
  CVARNViewerApp* app = GetViewerApp();
  CWindowingPresetsCollection presets;
  if (app && app->GetWindowingPresets() && app->GetWindowingPresets()->GetModalityPresets(modality, presets)) {
    for (const std::string& label : BuildWindowingPresetLabels(presets, app->GetInternationalization().GetLanguage()))
      combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
  }
  m_modality = modality;
  combo->SendMessage(CB_SETCURSEL, 0, 0);
}

void FrameWindowingPresets::UpdateCombo(CCmdUI* pCmdUI) {
  CWnd* combo = Combo();
  if (!combo) return;
  CVARNSerie* serie = ActiveSerie();
  const bool greyscale = serie && serie->IsGreyscaleModality();
  if (greyscale) Fill(ModalityName(serie), false);
  // An image at its own window shows entry 0, whatever preset an earlier image had (or
  // this one, before pad * reset it): the combo names the window that is shown.
  CVARNViewerView* view = ActiveView();
  const CParametresImage* state = view && view->GetActiveDicomImage() ? view->GetActiveImageParameters() : nullptr;
  if (greyscale && state && std::abs(state->GetWindowCenter() - state->GetDefaultWindowCenter()) < 1.0 &&
      state->GetWindowWidth() == state->GetDefaultWindowWidth() && combo->SendMessage(CB_GETCURSEL, 0, 0) > 0)
    combo->SendMessage(CB_SETCURSEL, 0, 0);
  combo->EnableWindow(greyscale ? TRUE : FALSE);
  pCmdUI->m_bEnableChanged = TRUE;
}

void FrameWindowingPresets::DropDown() {
  CVARNSerie* serie = ActiveSerie();
  if (serie && serie->IsGreyscaleModality()) return;
  ::MessageBoxA(Window(), FrameText("There is no windowing preset defined for this modality"), "KOLTOXU",
                MB_OK | MB_ICONINFORMATION);
  if (CWnd* combo = Combo()) combo->EnableWindow(FALSE);
}

void FrameWindowingPresets::SelChange() {
  if (CWnd* combo = Combo()) ApplyEntry(static_cast<int>(combo->SendMessage(CB_GETCURSEL, 0, 0)));
}

// Entry 0 is the image's own window, entry k the preset k - 1 of the listed modality.
void FrameWindowingPresets::ApplyEntry(int k) {
  CVARNViewerView* view = ActiveView();
  CWnd* combo = Combo();
  if (!view || !view->GetActiveDicomImage() || !view->GetActiveImageParameters() || !combo ||
      !combo->IsWindowEnabled() || k < 0)
    return;
  const CParametresImage* state = view->GetActiveImageParameters();
  // The image's own window; its centre as an integer.
  double centre = static_cast<int>(state->GetDefaultWindowCenter());
  double width = state->GetDefaultWindowWidth();
  const int count = static_cast<int>(combo->SendMessage(CB_GETCOUNT, 0, 0));
  CVARNViewerApp* app = GetViewerApp();
  CWindowingPresetsCollection presets;
  if (k != 0 && k < count && app && app->GetWindowingPresets() &&
      app->GetWindowingPresets()->GetModalityPresets(m_modality, presets) && k - 1 < presets.GetCount()) {
    centre = presets.GetAt(k - 1).GetLevel();
    width = presets.GetAt(k - 1).GetWidth();
  }
  if (k < count && static_cast<int>(combo->SendMessage(CB_GETCURSEL, 0, 0)) != k)
    combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(k), 0);
  view->SetWindowing(centre, width);
}

// Numeric-pad digit n: the image's VOI LUT or VOI window n, else combo entry n.
void FrameWindowingPresets::SelectEntry(int n) {
  CVARNViewerView* view = ActiveView();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  if (!serie || !view->GetActiveDicomImage() || !view->GetActiveImageParameters()) return;
  const CParametresImage* state = view->GetActiveImageParameters();
  const int m = serie->GetModality();
  // The image's own VOI LUTs and windows, for a known modality (XA: presets only).
  const bool known = m != nsModality::MODALITY_UNKNOWN;
  if (state->GetDicomLutCount() > 0 && known) {
    view->ApplyDicomLut(n);
    return;
  }
  const int windows = state->GetVOIWindowCount();
  if (n < windows && windows != 0 && known && m != nsModality::XA) {
    view->ApplyVOIWindow(n);
    if (n != 0) return;
  } else if (!serie->IsGreyscaleModality()) {
    return;
  }
  ApplyEntry(n);
}

void FrameWindowingPresets::Edit() {
  CVARNViewerView* view = ActiveView();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  if (!serie || !serie->IsGreyscaleModality()) {
    ::MessageBoxA(Window(), FrameText("There is no windowing preset defined for this modality"), "KOLTOXU",
                  MB_OK | MB_ICONINFORMATION);
    return;
  }
  CVARNViewerApp* app = GetViewerApp();
  if (!app || !ShownToolBar()) return;
  const std::string modality = ModalityName(serie);
  CWindowingPresetsCollection presets;
  if (app->GetWindowingPresets()) app->GetWindowingPresets()->GetModalityPresets(modality, presets);
  int ownCentre = 0, ownWidth = 1, currentCentre = 0, currentWidth = 1;
  if (const CParametresImage* state = view->GetActiveImageParameters()) {
    ownCentre = static_cast<int>(state->GetDefaultWindowCenter());
    ownWidth = static_cast<int>(state->GetDefaultWindowWidth());
    currentCentre = static_cast<int>(state->GetWindowCenter());
    currentWidth = static_cast<int>(state->GetWindowWidth());
  }
  CModifiePrefenetresDlg dialog(&presets, &m_frame);
  dialog.SetCurrentWindow(currentCentre, currentWidth);
  dialog.SetDefaultWindow(ownCentre, ownWidth);
  if (dialog.DoModal() == IDOK) {
    app->SetModalityPresets(modality, presets);
    app->SaveWindowingPresets();
  }
  Fill(modality, true);
}
