// The commands that change how the active image is shown (windowing, VOI windows and
// LUTs, inversion, colour levels, filters, flips and turns, zoom, reset, measurements,
// reload in DICOM quality, movie-export check) and the refresh rule that spreads a change
// to the active cell, the series' images or the other views of the document.
#include <koltoxu/VARNViewerView.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/ViewInput.h>

#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>

#include <settings/ContextMenuSettings.h>
#include <settings/ViewerUtils.h>

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGDicomLut.h>
#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <win32/messagebox.h>

#include <libintl.h>

#include <cmath>
#include <string>

namespace {

// The result may be null, before the application object or its main frame exists, so callers test
// it and usually its window handle too.
CMainFrame* Frame() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? app->GetMainFrame() : nullptr;
}

// 0: display changes go to the other views through the document; 1 and 2: they stay in
// the series, following its flags.
int SyncSetting() { return viewer::CViewerContext::Get().seriesSynchronisation.load(); }

// The series flags as a change reads them: Shift held inverts each one.
bool Flag(bool stored) { return stored != IsShiftKeyDown(); }

// This number is both the toolbar button whose pushed state holds the inversion and the identifier
// used to query and set it in OnContrastInversion.
constexpr UINT ID_CONTRAST_INVERSION = 1015;
// OnReset sends this to the main frame as a WM_COMMAND.
constexpr UINT ID_CINE_SPEED_RESET = 16146;
// A reference to the shared table, not a copy: SetContrastEnhancement takes its valid index range
// from the size of this array, so adding a strength there widens the range here.
constexpr const auto& kUnsharpStrengths = koltoxu::kContrastEnhancementStrengths;

// Marks the active cell for a new render.
void MarkActiveCaseModified(const CVARNViewerView& view) {
  // Setting the flag draws nothing by itself; callers pair it with UpdateCase, UpdateAllCases or a
  // refresh through the document.
  if (CUneImage* cell = view.GetActiveCase()) cell->SetRefillPending(true);
}

// Whether the reload command applies to the active image (a DICOM version exists and it
// was loaded in another format).
bool CanReloadAsDicom(const CVARNViewerView& view) {
  // Each condition is needed by a later step: ReloadAsDicom uses the series without testing it
  // again, and the format can only be read from an image object that is already there.
  CViewerImage* image = view.GetActiveImage(false);
  if (!view.GetCurrentSerie() || !image || !image->IsAvailable() || !image->GetImageObject()) return false;
  std::string name;
  long long size = 0;
  if (!image->GetRemoteName(0, name, size)) return false;
  const int format = image->GetImageObject()->o_eGetFormatImage();
  return format != 0 && format != 2;
}

}  // namespace

// ---- the refresh rule

void CVARNViewerView::RefreshAfterDisplayChange(CParametresImage* state, bool windowing, bool inversionAndVOI,
                                                bool geometry, bool filter) {
  // The four booleans name the kinds of change made to the state. Callers must finish editing the
  // state first, because this method copies it as it stands to the other images. Without a
  // document, a series or a state nothing is copied or redrawn.
  CVARNViewerDoc* doc = GetDocument();
  CVARNSerie* serie = GetCurrentSerie();
  if (!doc || !serie || !state) return;
  const bool shift = IsShiftKeyDown();
  // Both conditions are required. With the setting at 0 but no localization source for this view,
  // control falls through to the series flags below, just as for settings 1 and 2.
  if (SyncSetting() == 0 && doc->HasLocalizationSource(this)) {
    // Windowing goes to the other views with Shift, else to the series; the geometry the
    // other way round; the filter goes with both copies.
    if (windowing) {
      // A plain windowing change therefore stays in this series, while the same change with Shift
      // held is handed to the document for the other views.
      if (shift)
        doc->PropagateDisplayState(this, *state, true, true, false, filter);
      else
        serie->PropagateDisplayState(*state, true, true, false, filter);
    }
    if (geometry) {
      // OnReset asks for windowing and geometry together, so one call makes both copies: without
      // Shift the series takes the windowing and the other views take the geometry, and with Shift
      // the two targets swap.
      if (shift)
        serie->PropagateDisplayState(*state, false, false, true, filter);
      else
        doc->PropagateDisplayState(this, *state, false, false, true, filter);
    }
    // The views are marked before they are refreshed. The argument tells the document whether the
    // geometry changed.
    doc->SetAllViewsModified(geometry);
    doc->RefreshAllViews();
    return;
  }
  // Each kind of change is copied only when the caller asked for it and its own flag lets it
  // through. With the VOI flag off and Shift held, Flag(false) gives true, so an inversion spreads
  // to the series for that one command; with the flag on, Shift keeps it on the active image.
  const bool w = windowing && Flag(serie->GetWindowingSync());
  const bool g = inversionAndVOI && Flag(serie->GetVOISync());
  const bool p = geometry && Flag(serie->GetStoredGeometrySync());
  // The filter has no flag of its own and follows the windowing flag.
  const bool f = filter && Flag(serie->GetWindowingSync());
  // Nothing is shared, so only the active cell is redrawn and the other images keep their state.
  if (!w && !g && !p && !f) {
    UpdateCase(GetActiveCaseIndex(), nullptr, false);
    MarkActiveCaseModified(*this);
    return;
  }
  // The state is copied to the series before the cells are updated, so that the update already
  // works from the new values.
  serie->PropagateDisplayState(*state, w, g, p, f);
  UpdateAllCases();
  // A shared geometry or filter change marks the whole set of cells for rendering; windowing and
  // VOI changes mark the active cell alone.
  if (p || f)
    SetCasesModified();
  else
    MarkActiveCaseModified(*this);
}

// Used after changes that have no display state to copy, such as erased measurements: it only
// decides how many cells or views are redrawn. Shift inverts the flags here as well, and the VOI
// flag is not consulted.
void CVARNViewerView::RefreshCasesAfterChange() {
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie) return;
  CVARNViewerDoc* doc = GetDocument();
  if (SyncSetting() == 0) {
    if (doc) doc->RefreshAllViews();
  } else if (Flag(serie->GetWindowingSync()) || Flag(serie->GetStoredGeometrySync())) {
    UpdateAllCases();
  } else {
    UpdateCase(GetActiveCaseIndex(), nullptr, false);
  }
}

// ---- windowing, VOI windows and LUTs, inversion, colours, filters

int CVARNViewerView::SetWindowing(double centre, double width) {
  // Returns 0 when there is no active image state and 1 once the window is set and spread. The
  // selected VOI window is dropped with -1, since the values no longer come from it.
  CParametresImage* state = GetActiveImageParameters();
  if (!state) return 0;
  state->SetWindowCenter(centre);
  state->SetWindowWidth(width);
  state->SelectVOIWindow(-1);
  // A VOI LUT left selected would keep governing the display over the window just set.
  state->SelectDicomLut(-1);
  // The refresh comes last because it copies the state, deselected VOI window and LUT included, to
  // the images that share it.
  RefreshAfterDisplayChange(state, true, false, false, false);
  return 1;
}

void CVARNViewerView::ResetActiveWindowing() {
  Record("ResetActiveWindowing");
  CParametresImage* state = GetActiveImageParameters();
  if (!state) return;
  // Colours are reset with the window, and both travel as a windowing change, the same route
  // SetColorLevels takes.
  state->ResetWindowingAndColors();
  RefreshAfterDisplayChange(state, true, false, false, false);
}

void CVARNViewerView::ApplyVOIWindow(int index) {
  CParametresImage* state = GetActiveImageParameters();
  if (!state || !GetActiveDicomImage()) return;
  CGArray<VOIWindow>* windows = state->GetVOIWindows();
  // An index outside the list, or an empty entry in it, leaves the display untouched. This matters
  // because the index comes from a menu command and the active image may have fewer windows than
  // expected.
  if (!windows || index < 0 || index >= windows->GetSize() || !windows->GetAt(index)) return;
  const VOIWindow* window = windows->GetAt(index);
  // Centre and width lose their decimals towards zero: a stored centre of 40.7 is applied as 40,
  // and -600.5 as -600.
  state->SetWindowCenter(std::trunc(window->m_dCenter));
  state->SetWindowWidth(std::trunc(window->m_dWidth));
  state->SelectVOIWindow(index);
  // Although centre and width change, the call is passed as a VOI change, so the series' VOI flag
  // decides whether it spreads, not the windowing flag.
  RefreshAfterDisplayChange(state, false, true, false, false);
}

void CVARNViewerView::ApplyDicomLut(int index) {
  CParametresImage* state = GetActiveImageParameters();
  // The count belongs to the active image, so an index valid for one image can be ignored on
  // another.
  if (!state || index < 0 || index >= state->GetDicomLutCount()) return;
  state->SelectDicomLut(index);
  RefreshAfterDisplayChange(state, false, true, false, false);
}

void CVARNViewerView::OnVOIWindowCommand(UINT id) {
  // The index helper gives a negative value for an identifier that is not a VOI window entry, and
  // the command is then dropped.
  const int index = ContextMenuIds::VoiWindowIndex(static_cast<int>(id));
  if (index >= 0) ApplyVOIWindow(index);
}

void CVARNViewerView::OnDicomLutCommand(UINT id) {
  const int index = ContextMenuIds::VoiLutIndex(static_cast<int>(id));
  if (index >= 0) ApplyDicomLut(index);
}

void CVARNViewerView::OnContrastInversion() {
  Record("OnContrastInversion");
  CParametresImage* state = GetActiveImageParameters();
  if (!state) return;
  // The toolbar button holds the inversion as its pushed state; without a toolbar the
  // image's own state is toggled.
  bool pushed = state->GetInversion() != 1;
  // When a toolbar window exists its button decides, whatever the image holds: with the button
  // down and the image not inverted, the new value is "not pushed" and the inversion is set to 0.
  // Button and image agree again after the command.
  CMainFrame* frame = Frame();
  if (frame && frame->m_hWnd && frame->GetToolBar() && frame->GetToolBar()->m_hWnd) {
    pushed = !frame->GetToolBar()->o_IsButtonPushLocked(ID_CONTRAST_INVERSION);
    frame->GetToolBar()->o_LockPushButton(ID_CONTRAST_INVERSION, pushed);
  }
  state->SetInversion(pushed ? 1 : 0);
  state->SetModified();
  RefreshAfterDisplayChange(state, false, true, false, false);
}

void CVARNViewerView::OnUpdateContrastInversion(CCmdUI* pCmdUI) { OnUpdateCommandState(pCmdUI); }

// The levels are stored as given, with no range check here, and spread under the windowing flag.
void CVARNViewerView::SetColorLevels(int red, int green, int blue) {
  CParametresImage* state = GetActiveImageParameters();
  if (!state) return;
  state->SetRedLevel(red);
  state->SetGreenLevel(green);
  state->SetBlueLevel(blue);
  RefreshAfterDisplayChange(state, true, false, false, false);
  // The toolbar is repainted after the change, without erasing its background; the levels are set
  // even when there is no toolbar.
  if (CMainFrame* frame = Frame(); frame && frame->GetToolBar() && frame->GetToolBar()->m_hWnd)
    frame->GetToolBar()->Invalidate(FALSE);
}

void CVARNViewerView::SetContrastEnhancement(int index) {
  CParametresImage* state = GetActiveImageParameters();
  // The count is computed from the table, so the bound follows it when entries are added or
  // removed.
  constexpr int count = static_cast<int>(sizeof kUnsharpStrengths / sizeof kUnsharpStrengths[0]);
  if (!state || index < 0 || index >= count) return;
  state->SetUnsharpStrength(kUnsharpStrengths[index]);
  // Entry 0 switches the filter off with type 0; any other entry selects type 4 with its own
  // strength.
  state->SetFilterType(index == 0 ? 0 : 4);
  RefreshAfterDisplayChange(state, false, false, false, true);
}

void CVARNViewerView::ToggleFilter() {
  CParametresImage* state = GetActiveImageParameters();
  if (!state) return;
  BeginWaitCursor();
  // Any filter in use goes to 0, including type 4 from SetContrastEnhancement. From type 4, one
  // toggle gives 0 and the next gives 3, so toggling twice does not bring the enhancement back.
  state->SetFilterType(state->GetFilterType() == 0 ? 3 : 0);
  // This change is not passed to RefreshAfterDisplayChange: it stays on the active image whatever
  // the synchronisation setting or flags say.
  MarkActiveCaseModified(*this);
  UpdateCase(GetActiveCaseIndex(), nullptr, false);
  EndWaitCursor();
}

// ---- geometry

namespace {
// Directions as the user sees them on screen; ApplyTurn maps them to the state's own operations.
enum class Turn { HorizontalFlip, VerticalFlip, Clockwise, CounterClockwise };
}

// Shared by the four flip and turn commands, which have already checked that the state is not
// null.
static void ApplyTurn(CVARNViewerView* view, CParametresImage* state, Turn turn) {
  // The command names follow the screen; the display state names the flip by its axis.
  switch (turn) {
    case Turn::HorizontalFlip: state->SwitchVerticalFlip(); break;
    case Turn::VerticalFlip: state->SwitchHorizontalFlip(); break;
    case Turn::Clockwise: state->RotateClockwize(); break;
    case Turn::CounterClockwise: state->RotateCounterClockwize(); break;
  }
  CVARNViewerDoc* doc = view->GetDocument();
  CVARNSerie* serie = view->GetCurrentSerie();
  // The other views are marked here even if they have no part in the copy that follows: with the
  // setting at 0 and no localization source, RefreshAfterDisplayChange uses the series flags and
  // marks no other view itself.
  if (SyncSetting() == 0) {
    if (doc) doc->SetAllViewsModified(true);
  } else if (serie && Flag(serie->GetStoredGeometrySync())) {
    view->SetCasesModified();
  }
  view->RefreshAfterDisplayChange(state, false, false, true, false);
}

void CVARNViewerView::OnHorizontalFlip() {
  Record("OnHorizontalFlip");
  if (CParametresImage* state = GetActiveImageParameters()) ApplyTurn(this, state, Turn::HorizontalFlip);
}

void CVARNViewerView::OnVerticalFlip() {
  Record("OnVerticalFlip");
  if (CParametresImage* state = GetActiveImageParameters()) ApplyTurn(this, state, Turn::VerticalFlip);
}

void CVARNViewerView::OnRotateClockwise() {
  Record("OnRotateClockwise");
  if (CParametresImage* state = GetActiveImageParameters()) ApplyTurn(this, state, Turn::Clockwise);
}

void CVARNViewerView::OnRotateCounterClockwise() {
  Record("OnRotateCounterClockwise");
  if (CParametresImage* state = GetActiveImageParameters()) ApplyTurn(this, state, Turn::CounterClockwise);
}

void CVARNViewerView::SetActiveZoomState(int type) {
  CParametresImage* state = GetActiveImageParameters();
  if (!state) return;
  state->SetZoomState(type);
  // The refresh may mark only the active cell, so the cells are all marked afterwards whatever the
  // flags were.
  RefreshAfterDisplayChange(state, false, false, true, false);
  SetCasesModified();
}

void CVARNViewerView::OnOneToOne() {
  Record("OnOneToOne");
  SetActiveZoomState(1);
}

void CVARNViewerView::OnFitImageToWindow() {
  Record("OnFitImageToWindow");
  SetActiveZoomState(0);
}

void CVARNViewerView::OnPartialView(int direction) {
  Record("OnPartialView", direction);
  CParametresImage* state = GetActiveImageParameters();
  // Stepping through partial views exists only in zoom type 6; in any other type the command does
  // nothing. Direction 0 goes back and any other value goes forward.
  if (!state || state->GetZoomType() != 6) return;
  state->OnZoomCommand(direction == 0 ? "PreviousPartialView" : "NextPartialView");
  CVARNSerie* serie = GetCurrentSerie();
  // The copy goes straight to the series, not through the refresh rule, so a step never reaches
  // other views even when the synchronisation setting is 0.
  if (serie && Flag(serie->GetStoredGeometrySync())) serie->PropagateDisplayState(*state, false, false, true, false);
  SetCasesModified();
  UpdateAllCases();
}

// ---- reset, measurements, annotations

void CVARNViewerView::EraseActiveMeasurements() {
  if (CViewerImage* image = GetActiveImage(false)) image->ResetMeasureManager();
}

void CVARNViewerView::UpdateActiveImageOrientation() {
  if (CViewerImage* image = GetActiveImage(false)) image->UpdateOrientationLabels();
}

void CVARNViewerView::OnReset() {
  Record("OnReset");
  CParametresImage* state = GetActiveImageParameters();
  if (!state) return;
  // The state is reset first, then measurements and labels, and the refresh comes last so that it
  // copies the finished state.
  state->Reset();
  CVARNViewerDoc* doc = GetDocument();
  CViewerImage* image = GetActiveImage(false);
  if (SyncSetting() == 0 && doc) {
    // Every view's active image loses its measurements and takes its labels again.
    POSITION pos = doc->GetFirstViewPosition();
    // GetNextView moves the position on and leaves it null after the last view. Views of another
    // class fail the cast and are skipped.
    while (pos)
      if (auto* view = dynamic_cast<CVARNViewerView*>(doc->GetNextView(pos))) {
        view->EraseActiveMeasurements();
        view->UpdateActiveImageOrientation();
      }
  } else if (image) {
    image->ResetMeasureManager();
    image->UpdateOrientationLabels();
  }
  // SendMessage returns only after the frame has handled the command, so that is finished before
  // the refresh below.
  if (CMainFrame* frame = Frame(); frame && frame->m_hWnd) frame->SendMessage(WM_COMMAND, ID_CINE_SPEED_RESET, 0);
  // A reset touches windowing, VOI, geometry and filter, so all four kinds are announced; each
  // still obeys its own flag.
  RefreshAfterDisplayChange(state, true, true, true, true);
}

void CVARNViewerView::OnEraseMeasurements() {
  Record("OnEraseMeasurements");
  CVARNSerie* serie = GetCurrentSerie();
  CViewerImage* image = GetActiveImage(false);
  // The active image is required even when the measurements of all views are to be erased.
  if (!serie || !image) return;
  CVARNViewerDoc* doc = GetDocument();
  if (SyncSetting() == 0 && doc) {
    POSITION pos = doc->GetFirstViewPosition();
    while (pos)
      if (auto* view = dynamic_cast<CVARNViewerView*>(doc->GetNextView(pos))) view->EraseActiveMeasurements();
  } else {
    image->ResetMeasureManager();
  }
  // The active cell needs the mark because RefreshCasesAfterChange only updates and sets no render
  // flag.
  MarkActiveCaseModified(*this);
  RefreshCasesAfterChange();
}

void CVARNViewerView::DeleteActiveAnnotation() {
  Record("DeleteActiveAnnotation");
  CViewerImage* image = GetActiveImage(false);
  if (!image) return;
  // Only the selected element of the active image goes, so neither the series nor the other views
  // are redrawn.
  image->DeleteActiveElement();
  MarkActiveCaseModified(*this);
  UpdateCase(GetActiveCaseIndex(), nullptr, false);
}

// ---- reload in DICOM quality, movie export

void CVARNViewerView::OnUpdateReloadAsDicom(CCmdUI* pCmdUI) { pCmdUI->Enable(CanReloadAsDicom(*this)); }

void CVARNViewerView::ReloadAsDicom() {
  Record("ReloadAsDicom");
  CViewerImage* image = nullptr;
  CUneImage* cell = nullptr;
  // The check made for the menu state is repeated, since the command may arrive by another way. It
  // also guarantees the current series used below.
  if (GetActiveImageAndCase(&image, &cell) < 0 || !image || !cell || !CanReloadAsDicom(*this)) return;
  CVARNSerie* serie = GetCurrentSerie();
  BeginWaitCursor();
  // The cell is marked and the image set as not loaded before the download restarts, so the old
  // version no longer counts as the loaded one.
  cell->SetRefillPending(true);
  image->SetLoaded(false);
  const int index = GetActiveCaseImageIndex();
  serie->RestartDownload(index, true, viewer::FORMAT_DICOM);
  EndWaitCursor();
}

bool CVARNViewerView::CheckMovieExport() {
  Record("CheckMovieExport");
  CDICOMImage* image = GetActiveDicomImage();
  if (!image) return false;
  // Pixels may differ from square by up to about 1 percent: a ratio of 1.005 passes, while 1.02
  // shows the warning and refuses the export. Without an active DICOM image the refusal is silent.
  if (std::fabs(image->GetPixelRatio() - 1.0f) > 0.01f) {
    ::MessageBoxA(m_hWnd, dgettext("KoltOXU", "Cannot create AVI file from non-isotropic pixel images"), "KOLTOXU",
                  MB_OK | MB_ICONWARNING);
    return false;
  }
  return true;
}
