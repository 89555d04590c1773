// The main view's cardiac tools: the mouse of the cardiac working modes handed to the active
// cell's image window, the commands that switch the analyses of the active image on and off,
// reset them and zoom on the stenosis, the patient's height and weight, and the state of
// those commands. The view's handlers forward here (at the end of this file).
#include "CardiacTools.h"

#include <koltoxu/VARNViewerView.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/SmallDialogs.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <presentation/CardioGraphs.h>
#include <presentation/CardioParams.h>
#include <presentation/CardioResultHost.h>

#include <heartkit/CAR_CalibManager.h>
#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>

#include <cmath>

namespace {

// Gives null while there is no application object, so callers must test the result before use.
CInteractionState* Interaction() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? &app->GetInteraction() : nullptr;
}

// Without an application this falls back to 0, which matches none of the tool codes compared
// below, so no command is shown as selected.
int SelectedMode() {
  CInteractionState* state = Interaction();
  return state ? state->selectedMode() : 0;
}

// Does nothing when there is no application, so the switches below may call it without a test of
// their own.
void SetMode(int code) {
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(code);
}

// A null image, or one without an image object, counts as not monochrome. Callers can therefore
// pass the result of ActiveImage unchecked.
bool IsMonochrome(CViewerImage* image) {
  CVARNImage* object = image ? image->GetImageObject() : nullptr;
  return object && object->o_bIsMonochrome();
}

}  // namespace

// The two ranges leave a gap: 32 and 35 belong to the tools, while 33 and 34 do not. Code 0 is
// outside both, so a free mouse is not a tool by itself.
bool CardiacTools::IsToolMode(int code) { return (code >= 30 && code <= 32) || (code >= 35 && code <= 37); }

// The series is written before the early returns, so it can be set although the result is null.
// The reverse cannot happen: a non-null image implies a non-null series, and the switches rely on
// that when they use the series after testing the image alone.
CViewerImage* CardiacTools::ActiveImage(CVARNSerie** serie) const {
  CVARNSerie* current = m_view.GetCurrentSerie();
  if (serie) *serie = current;
  if (!current) return nullptr;
  CViewerImage* image = m_view.GetActiveImage(true);
  return image && image->IsAvailable() ? image : nullptr;
}

void CardiacTools::RedrawAfterCommand(CViewerImage* image, bool force) {
  // Cells without a window, or whose window has no handle yet, are passed over.
  for (int i = 0; i < m_view.GetCaseCount(); ++i)
    if (CUneImage* cell = m_view.GetCase(i); cell && cell->GetWnd() && cell->GetWnd()->m_hWnd) cell->GetWnd()->RequestRedraw(false);
  // A null image still gets the redraw requests above; just the update of its cell is left out.
  if (image) m_view.UpdateCase(-1, image, force);
}

// ---------------------------------------------------------------- the mouse

void CardiacTools::ToolDown(POINT c) {
  CViewerImage* image = nullptr;
  CUneImage* cell = nullptr;
  // A negative index means that there is no active cell. The two pointers are tested as well,
  // because the click needs the image and the window together.
  if (m_view.GetActiveImageAndCase(&image, &cell) < 0 || !image || !cell || !cell->GetWnd()) return;
  cell->GetWnd()->OnToolClick(CPoint(c), image);
}

// Two questions are decided here: whether the point goes to the ventricle tool, and whether the
// caller should regard the move as used. The second can be true without the first.
bool CardiacTools::MouseMove(POINT c, int kind) {
  CInteractionState* interaction = Interaction();
  if (!interaction) return false;
  // A held button keeps the ventricle tool under way; a free mouse follows the click's mode.
  const int mode = kind != 0 ? kind : interaction->effectiveMode();
  // Modes other than 35 and 36 have nothing to do on a move. With kind 30 the answer is still
  // true, so the move is claimed; with kind 0 and mode 30 it is false, because the answer depends
  // on the held kind and not on the mode.
  if (mode != 35 && mode != 36) return IsToolMode(kind);
  CViewerImage* image = nullptr;
  CUneImage* cell = nullptr;
  // From here on the move belongs to the ventricle tool, so the answer stays true even when no
  // cell can take the point.
  if (m_view.GetActiveImageAndCase(&image, &cell) < 0 || !image || !cell || !cell->GetWnd()) return true;
  // The window takes the point before the cell is refreshed, so that the refresh can show its
  // effect.
  cell->GetWnd()->OnVGMouseMove(image, CPoint(c));
  cell->Refresh(false, false);
  return true;
}

// The release reaches the window in modes 35 and 36 alone, but the cell is refreshed for each kind
// as long as there is an active image.
void CardiacTools::ToolUp(POINT c, int kind) {
  CViewerImage* image = nullptr;
  CUneImage* cell = nullptr;
  if (m_view.GetActiveImageAndCase(&image, &cell) < 0 || !image || !cell) return;
  if ((kind == 35 || kind == 36) && cell->GetWnd()) cell->GetWnd()->OnVGButtonUp(image, CPoint(c));
  cell->Refresh(false, false);
}

// ---------------------------------------------------------------- the analysis switches

void CardiacTools::ToggleStenosisAnalysis() {
  CVARNSerie* serie = nullptr;
  CViewerImage* image = ActiveImage(&serie);
  if (!image || !serie->IsCTMROrXA()) return;
  // Switching the analysis on over a traced stenosis ends its definition.
  if (!image->IsQCAActive() && image->HasStenosisPoints()) SetMode(0);
  // The test above needs the state before this flip. It leaves the mode when the analysis goes
  // from off to on; switching it off keeps the selected mode.
  image->SetQCAActive(!image->IsQCAActive());
  RedrawAfterCommand(image, false);
}

// Works as the stenosis switch does, but for XA series alone and with its own condition for
// leaving the mode.
void CardiacTools::ToggleVGAnalysis() {
  CVARNSerie* serie = nullptr;
  CViewerImage* image = ActiveImage(&serie);
  if (!image || !serie->IsXASerie()) return;
  // Must come before the flip below, since it asks for the old state: the mode ends when the
  // analysis is being switched on while its contour is in edition.
  if (!image->IsVGActive() && image->IsVGContourInEdition()) SetMode(0);
  image->SetVGActive(!image->IsVGActive());
  RedrawAfterCommand(image, false);
}

void CardiacTools::ToggleStenosisArea() {
  CVARNSerie* serie = nullptr;
  CViewerImage* image = ActiveImage(&serie);
  if (!image || !serie->IsCTMROrXA()) return;
  image->SetStenosisAreaShown(!image->IsStenosisAreaShown());
  // Mode 30 ends whether the area is being shown or hidden. Another selected mode is left as it
  // is.
  if (SelectedMode() == 30) SetMode(0);
  RedrawAfterCommand(image, false);
}

// Unlike the other three switches, this one never changes the working mode.
void CardiacTools::ToggleWallMotion() {
  CVARNSerie* serie = nullptr;
  CViewerImage* image = ActiveImage(&serie);
  if (!image || !serie->IsXASerie()) return;
  image->SetWallMotionActive(!image->IsWallMotionActive());
  RedrawAfterCommand(image, false);
}

// Takes any available image, with no test of the series' kind. The display state and the result
// graph are each optional, and a missing one does not stop the remaining steps.
void CardiacTools::Reset() {
  CViewerImage* image = ActiveImage(nullptr);
  if (!image) return;
  image->SetQCAActive(false);
  if (CParametresImage* state = image->GetDisplayState()) state->SetZoomState(0);
  image->ResetCardioAnalysis();
  if (ICardioResultImage* result = image->GetCardioResult()) result->GetQCAGraph().Reset();
  // Forced, where the switches above pass false, because the zoom state has changed as well as the
  // analyses.
  RedrawAfterCommand(image, true);
}

// The active window does the work. No image test or redraw is made here.
void CardiacTools::ToggleStenosisZoom() {
  if (CGWnd* wnd = m_view.GetActiveWnd()) wnd->ToggleStenosisZoom();
}

// Needs a current study, which receives the values. The active image is optional and serves to
// fill in the dialog beforehand.
void CardiacTools::EditHeightAndWeight() {
  CVARNExamen* study = m_view.GetCurrentExamen();
  if (!study) return;
  CSizeAndWeightDlg dialog(&m_view);
  CViewerImage* image = m_view.GetActiveImage(true);
  CVARNImage* object = image ? image->GetImageObject() : nullptr;
  // Both values must be present. If either is -1, neither is copied and the dialog keeps the
  // values it was constructed with.
  if (object && object->GetPatientsSize() != -1.0f && object->GetPatientsWeight() != -1.0f) {
    // The image holds metres and the dialog whole centimetres. Adding 0.5 before the cast rounds
    // to the nearest: 1.754 gives 175.4, then 175.9, and is stored as 175.
    dialog.m_nHeight = static_cast<uint32_t>(object->GetPatientsSize() * 100.0f + 0.5f);
    // Rounded the same way, so 72.6 becomes 73.
    dialog.m_nWeight = static_cast<uint32_t>(object->GetPatientsWeight() + 0.5f);
  }
  // Leaving the dialog by anything but OK keeps the study's values unchanged.
  if (dialog.DoModal() != IDOK) return;
  // Back to metres; the divisor 100.0 makes this a floating-point division, so 175 gives 1.75 and
  // not 1.
  study->SetPatientSizeAndWeight(dialog.m_nHeight / 100.0, static_cast<double>(dialog.m_nWeight));
  if (CWnd* frame = m_view.GetParentFrame(); frame && frame->m_hWnd)
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// ---------------------------------------------------------------- button states

void CardiacTools::UpdateStenosisAnalysis(CCmdUI* pCmdUI) {
  // The check does not depend on the enabled state: an active analysis stays checked while its
  // button is greyed.
  CViewerImage* image = ActiveImage(nullptr);
  pCmdUI->Enable(image && image->IsStenosisShown() && IsMonochrome(image));
  pCmdUI->SetCheck(image && image->IsQCAActive());
}

void CardiacTools::UpdateVGAnalysis(CCmdUI* pCmdUI) {
  CVARNSerie* serie = m_view.GetCurrentSerie();
  CViewerImage* image = ActiveImage(nullptr);
  const bool xa = serie && serie->IsXASerie();
  // The series alone decides this, so the button can be enabled while no image is available. The
  // switch then returns without a change.
  pCmdUI->Enable(xa);
  pCmdUI->SetCheck(xa && image && image->IsVGActive());
}

void CardiacTools::UpdateStenosisArea(CCmdUI* pCmdUI) {
  CViewerImage* image = ActiveImage(nullptr);
  // Includes the null test of the image, which is why the check below may use the image right
  // after it.
  const bool placed = image && image->HasStenosisPoints();
  pCmdUI->Enable(placed);
  pCmdUI->SetCheck(placed && image->IsStenosisAreaShown());
}

void CardiacTools::UpdateWallMotion(CCmdUI* pCmdUI) {
  CVARNSerie* serie = m_view.GetCurrentSerie();
  CViewerImage* image = ActiveImage(nullptr);
  // Same rule as for the ventricle analysis: the series enables the button, and the image decides
  // the check.
  const bool xa = serie && serie->IsXASerie();
  pCmdUI->Enable(xa);
  pCmdUI->SetCheck(xa && image && image->IsWallMotionActive());
}

void CardiacTools::UpdateStenosisZoom(CCmdUI* pCmdUI) {
  CViewerImage* image = ActiveImage(nullptr);
  pCmdUI->Enable(image && image->HasStenosisPoints());
}

void CardiacTools::UpdateDefineStenosisContour(CCmdUI* pCmdUI) {
  CVARNSerie* serie = nullptr;
  CViewerImage* image = ActiveImage(&serie);
  // The image is tested first, because a non-null image is what guarantees the series used later
  // in the expression.
  const bool enabled =
      image && IsMonochrome(image) && serie->IsCTMROrXA() && !image->IsQCAActive() && !image->HasVGPoints();
  pCmdUI->Enable(enabled);
  // Mode 30 shows as checked only while the command is enabled.
  pCmdUI->SetCheck(enabled && SelectedMode() == 30);
}

void CardiacTools::UpdateEditStenosisContour(CCmdUI* pCmdUI) {
  CViewerImage* image = ActiveImage(nullptr);
  pCmdUI->Enable(image && image->IsStenosisShown() && IsMonochrome(image));
  // Several buttons share this handler: id 1382 stands for mode 31, and any other id for mode 32.
  // The check follows the mode even when the button is greyed.
  pCmdUI->SetCheck(SelectedMode() == (pCmdUI->m_nID == 1382 ? 31 : 32));
}

void CardiacTools::UpdateVGContourEdition(CCmdUI* pCmdUI) {
  CViewerImage* image = ActiveImage(nullptr);
  pCmdUI->Enable(image && image->IsVGContourInEdition() && IsMonochrome(image));
  // The command has no lasting state, so a check left from before is cleared.
  pCmdUI->SetCheck(0);
}

// For commands that ask for nothing more than an available image.
void CardiacTools::UpdateActiveImageCommand(CCmdUI* pCmdUI) {
  pCmdUI->Enable(ActiveImage(nullptr) != nullptr);
  pCmdUI->SetCheck(0);
}

// ---------------------------------------------------------------- the view's handlers

void CVARNViewerView::OnStenosisAnalysis() { m_cardiac->ToggleStenosisAnalysis(); }
void CVARNViewerView::OnVGAnalysis() { m_cardiac->ToggleVGAnalysis(); }
void CVARNViewerView::OnStenosisArea() { m_cardiac->ToggleStenosisArea(); }
void CVARNViewerView::OnWallMotion() { m_cardiac->ToggleWallMotion(); }
void CVARNViewerView::OnCardioReset() { m_cardiac->Reset(); }
void CVARNViewerView::OnStenosisZoom() { m_cardiac->ToggleStenosisZoom(); }
void CVARNViewerView::OnHeightAndWeight() { m_cardiac->EditHeightAndWeight(); }
void CVARNViewerView::OnUpdateStenosisAnalysis(CCmdUI* pCmdUI) { m_cardiac->UpdateStenosisAnalysis(pCmdUI); }
void CVARNViewerView::OnUpdateVGAnalysis(CCmdUI* pCmdUI) { m_cardiac->UpdateVGAnalysis(pCmdUI); }
void CVARNViewerView::OnUpdateStenosisArea(CCmdUI* pCmdUI) { m_cardiac->UpdateStenosisArea(pCmdUI); }
void CVARNViewerView::OnUpdateWallMotion(CCmdUI* pCmdUI) { m_cardiac->UpdateWallMotion(pCmdUI); }
void CVARNViewerView::OnUpdateStenosisZoom(CCmdUI* pCmdUI) { m_cardiac->UpdateStenosisZoom(pCmdUI); }
void CVARNViewerView::OnUpdateDefineStenosisContour(CCmdUI* pCmdUI) { m_cardiac->UpdateDefineStenosisContour(pCmdUI); }
void CVARNViewerView::OnUpdateEditStenosisContour(CCmdUI* pCmdUI) { m_cardiac->UpdateEditStenosisContour(pCmdUI); }
void CVARNViewerView::OnUpdateVGContourEdition(CCmdUI* pCmdUI) { m_cardiac->UpdateVGContourEdition(pCmdUI); }
void CVARNViewerView::OnUpdateActiveImageCommand(CCmdUI* pCmdUI) { m_cardiac->UpdateActiveImageCommand(pCmdUI); }
