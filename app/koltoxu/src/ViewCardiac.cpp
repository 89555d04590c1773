// The main view's cardiac analyses: the mouse of the cardiac working modes handed to the
// active cell's image window, the commands that switch the analyses of the active image
// on and off, reset them and zoom on the stenosis, the patient's height and weight, and
// the calibration dialog that turns a measured size into the pixel size.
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

// Null when there is no application object, so callers test the pointer before using it.
CInteractionState* Interaction() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? &app->GetInteraction() : nullptr;
}

// Without an application the answer is 0, the same code SetMode(0) selects, so callers can compare
// it without a null test.
int SelectedMode() {
  CInteractionState* state = Interaction();
  return state ? state->selectedMode() : 0;
}

void SetMode(int code) {
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(code);
}

// A null image, or one without an image object, counts as not monochrome, so the button states can
// pass on what CardiacImage returned.
bool IsMonochrome(CViewerImage* image) {
  CVARNImage* object = image ? image->GetImageObject() : nullptr;
  return object && object->o_bIsMonochrome();
}

}  // namespace

// The codes form two separate runs, 30 to 32 and 35 to 37; 33 and 34 are not cardiac tools.
bool CVARNViewerView::IsCardiacToolMode(int code) { return (code >= 30 && code <= 32) || (code >= 35 && code <= 37); }

// The series is written out before any test, so it is filled in (possibly with null) even when the
// result is null. A non-null result implies a non-null series, which is why the commands below
// test only the image before they dereference the series.
CViewerImage* CVARNViewerView::CardiacImage(CVARNSerie** serie) const {
  CVARNSerie* current = GetCurrentSerie();
  if (serie) *serie = current;
  if (!current) return nullptr;
  CViewerImage* image = GetActiveImage(true);
  return image && image->IsAvailable() ? image : nullptr;
}

// Cells without a live window are skipped. The command's own image is then updated through
// UpdateCase, which receives force unchanged; only the reset passes true.
void CVARNViewerView::RedrawAfterCardiacCommand(CViewerImage* image, bool force) {
  for (int i = 0; i < GetCaseCount(); ++i)
    if (CUneImage* cell = GetCase(i); cell && cell->GetWnd() && cell->GetWnd()->m_hWnd) cell->GetWnd()->RequestRedraw(false);
  if (image) UpdateCase(-1, image, force);
}

// ---------------------------------------------------------------- the mouse

void CVARNViewerView::CardiacToolDown(POINT c) {
  CViewerImage* image = nullptr;
  CUneImage* cell = nullptr;
  if (GetActiveImageAndCase(&image, &cell) < 0 || !image || !cell || !cell->GetWnd()) return;
  cell->GetWnd()->OnToolClick(CPoint(c), image);
}

// kind is the tool of the held button, 0 when none is held. With kind 31 nothing is done here but
// the result is true; with kind 0 and an effective mode of 31 the result is false, because the
// test looks at kind and not at mode. With kind 0 and an effective mode of 35 the move goes to the
// ventricle tool.
bool CVARNViewerView::CardiacMouseMove(POINT c, int kind) {
  CInteractionState* interaction = Interaction();
  if (!interaction) return false;
  // A held button keeps the ventricle tool under way; a free mouse follows the click's mode.
  const int mode = kind != 0 ? kind : interaction->effectiveMode();
  if (mode != 35 && mode != 36) return IsCardiacToolMode(kind);
  CViewerImage* image = nullptr;
  CUneImage* cell = nullptr;
  // With no image or window to act on, the move still counts as handled.
  if (GetActiveImageAndCase(&image, &cell) < 0 || !image || !cell || !cell->GetWnd()) return true;
  cell->GetWnd()->OnVGMouseMove(image, CPoint(c));
  cell->Refresh(false, false);
  return true;
}

// The cell is refreshed after every kind of tool, while only 35 and 36 are passed on to the
// window. A missing window therefore skips that call but not the refresh.
void CVARNViewerView::CardiacToolUp(POINT c, int kind) {
  CViewerImage* image = nullptr;
  CUneImage* cell = nullptr;
  if (GetActiveImageAndCase(&image, &cell) < 0 || !image || !cell) return;
  if ((kind == 35 || kind == 36) && cell->GetWnd()) cell->GetWnd()->OnVGButtonUp(image, CPoint(c));
  cell->Refresh(false, false);
}

// ---------------------------------------------------------------- the analysis switches

void CVARNViewerView::OnStenosisAnalysis() {
  CVARNSerie* serie = nullptr;
  CViewerImage* image = CardiacImage(&serie);
  if (!image || !serie->IsCTMROrXA()) return;
  // Switching the analysis on over a traced stenosis ends its definition.
  if (!image->IsQCAActive() && image->HasStenosisPoints()) SetMode(0);
  // The toggle comes after the mode test, which reads the old state; toggled first, the test would
  // act on switching off instead.
  image->SetQCAActive(!image->IsQCAActive());
  RedrawAfterCardiacCommand(image, false);
}

void CVARNViewerView::OnVGAnalysis() {
  CVARNSerie* serie = nullptr;
  CViewerImage* image = CardiacImage(&serie);
  if (!image || !serie->IsXASerie()) return;
  // The working mode is left only when the analysis goes from off to on with the contour still
  // being edited; switching off keeps the mode.
  if (!image->IsVGActive() && image->IsVGContourInEdition()) SetMode(0);
  image->SetVGActive(!image->IsVGActive());
  RedrawAfterCardiacCommand(image, false);
}

void CVARNViewerView::OnStenosisArea() {
  CVARNSerie* serie = nullptr;
  CViewerImage* image = CardiacImage(&serie);
  if (!image || !serie->IsCTMROrXA()) return;
  image->SetStenosisAreaShown(!image->IsStenosisAreaShown());
  // Only the definition mode, 30, is left here; modes 31 and 32 stay selected.
  if (SelectedMode() == 30) SetMode(0);
  RedrawAfterCardiacCommand(image, false);
}

void CVARNViewerView::OnWallMotion() {
  CVARNSerie* serie = nullptr;
  CViewerImage* image = CardiacImage(&serie);
  if (!image || !serie->IsXASerie()) return;
  image->SetWallMotionActive(!image->IsWallMotionActive());
  RedrawAfterCardiacCommand(image, false);
}

void CVARNViewerView::OnCardioReset() {
  CViewerImage* image = CardiacImage(nullptr);
  if (!image) return;
  // Set rather than toggled, so a second reset ends in the same state.
  image->SetQCAActive(false);
  if (CParametresImage* state = image->GetDisplayState()) state->SetZoomState(0);
  image->ResetCardioAnalysis();
  // The result object may be absent, as may the display state above; each is skipped without
  // stopping the rest of the reset.
  if (ICardioResultImage* result = image->GetCardioResult()) result->GetQCAGraph().Reset();
  RedrawAfterCardiacCommand(image, true);
}

void CVARNViewerView::OnStenosisZoom() {
  if (CGWnd* wnd = GetActiveWnd()) wnd->ToggleStenosisZoom();
}

void CVARNViewerView::OnHeightAndWeight() {
  CVARNExamen* study = GetCurrentExamen();
  if (!study) return;
  CSizeAndWeightDlg dialog(this);
  CViewerImage* image = GetActiveImage(true);
  CVARNImage* object = image ? image->GetImageObject() : nullptr;
  // -1 marks an unknown value. Both must be known, otherwise neither field is prefilled.
  if (object && object->GetPatientsSize() != -1.0f && object->GetPatientsWeight() != -1.0f) {
    // Metres become whole centimetres; the cast truncates, so adding 0.5 rounds to the nearest: a
    // weight of 72.6 gives 73.1, then 73.
    dialog.m_nHeight = static_cast<uint32_t>(object->GetPatientsSize() * 100.0f + 0.5f);
    dialog.m_nWeight = static_cast<uint32_t>(object->GetPatientsWeight() + 0.5f);
  }
  if (dialog.DoModal() != IDOK) return;
  // Back to metres: 175 gives 1.75. The divisor has to stay 100.0, since an integer division would
  // give 1.
  study->SetPatientSizeAndWeight(dialog.m_nHeight / 100.0, static_cast<double>(dialog.m_nWeight));
  if (CWnd* frame = GetParentFrame(); frame && frame->m_hWnd)
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// ---------------------------------------------------------------- calibration

// ---------------------------------------------------------------- button states

void CVARNViewerView::OnUpdateStenosisAnalysis(CCmdUI* pCmdUI) {
  CViewerImage* image = CardiacImage(nullptr);
  pCmdUI->Enable(image && image->IsStenosisShown() && IsMonochrome(image));
  pCmdUI->SetCheck(image && image->IsQCAActive());
}

void CVARNViewerView::OnUpdateVGAnalysis(CCmdUI* pCmdUI) {
  CVARNSerie* serie = GetCurrentSerie();
  CViewerImage* image = CardiacImage(nullptr);
  const bool xa = serie && serie->IsXASerie();
  // The series alone enables the button; the pushed state also needs an available image.
  pCmdUI->Enable(xa);
  pCmdUI->SetCheck(xa && image && image->IsVGActive());
}

void CVARNViewerView::OnUpdateStenosisArea(CCmdUI* pCmdUI) {
  CViewerImage* image = CardiacImage(nullptr);
  // False for a null image, which lets the check state below dereference image after testing
  // placed.
  const bool placed = image && image->HasStenosisPoints();
  pCmdUI->Enable(placed);
  pCmdUI->SetCheck(placed && image->IsStenosisAreaShown());
}

void CVARNViewerView::OnUpdateWallMotion(CCmdUI* pCmdUI) {
  CVARNSerie* serie = GetCurrentSerie();
  CViewerImage* image = CardiacImage(nullptr);
  const bool xa = serie && serie->IsXASerie();
  pCmdUI->Enable(xa);
  pCmdUI->SetCheck(xa && image && image->IsWallMotionActive());
}

void CVARNViewerView::OnUpdateStenosisZoom(CCmdUI* pCmdUI) {
  CViewerImage* image = CardiacImage(nullptr);
  pCmdUI->Enable(image && image->HasStenosisPoints());
}

void CVARNViewerView::OnUpdateDefineStenosisContour(CCmdUI* pCmdUI) {
  CVARNSerie* serie = nullptr;
  CViewerImage* image = CardiacImage(&serie);
  // The image test comes first because it guarantees the series pointer. A running stenosis
  // analysis or existing ventricle points keep a new definition from starting, and the button is
  // then not shown pushed even in mode 30.
  const bool enabled =
      image && IsMonochrome(image) && serie->IsCTMROrXA() && !image->IsQCAActive() && !image->HasVGPoints();
  pCmdUI->Enable(enabled);
  pCmdUI->SetCheck(enabled && SelectedMode() == 30);
}

void CVARNViewerView::OnUpdateEditStenosisContour(CCmdUI* pCmdUI) {
  CViewerImage* image = CardiacImage(nullptr);
  pCmdUI->Enable(image && image->IsStenosisShown() && IsMonochrome(image));
  // Two commands share this handler: 1382 stands for mode 31, any other identifier for mode 32.
  // The pushed state follows the mode even while the button is disabled.
  pCmdUI->SetCheck(SelectedMode() == (pCmdUI->m_nID == 1382 ? 31 : 32));
}

void CVARNViewerView::OnUpdateVGContourEdition(CCmdUI* pCmdUI) {
  CViewerImage* image = CardiacImage(nullptr);
  pCmdUI->Enable(image && image->IsVGContourInEdition() && IsMonochrome(image));
  pCmdUI->SetCheck(0);
}

void CVARNViewerView::OnUpdateActiveImageCommand(CCmdUI* pCmdUI) {
  pCmdUI->Enable(CardiacImage(nullptr) != nullptr);
  pCmdUI->SetCheck(0);
}

