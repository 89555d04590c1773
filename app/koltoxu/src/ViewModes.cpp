// The working modes of the main view: the commands that select what the left button does,
// their button states, the cursor of each mode and the reset of a mode when the image
// changes; the gonometry and calibration commands forward to MeasureWizards (the drags
// of each mode are MouseDrags', the graphic-element tools ElementTools').
#include <koltoxu/VARNViewerView.h>

#include "ElementTools.h"
#include "MeasureWizards.h"

#include <koltoxu/MainFrm.h>
#include <koltoxu/SmallDialogs.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/ViewInput.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/Vwr_GE_Manager.h>

#include <corekit/XB_CalcWindowingValues.h>
#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <rastercore/TI_ZoomParams.h>
#include <heartkit/CAR_CalibManager.h>
#include <presentation/CCalibrationDlg.h>
#include <presentation/CGonometryDlg.h>
#include <presentation/CardioParams.h>
#include <presentation/GonometryElements.h>
#include <shapekit/GE_Manager.h>
#include <widgetkit/ZRMFC_GE_InteractivePropertyDlg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

CInteractionState* Interaction() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? &app->GetInteraction() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- selecting a mode

bool CVARNViewerView::SelectWorkingMode(int code) {
  CVARNViewerApp* app = GetViewerApp();
  // Selection is refused without an application, during a drag, or when mode 51 lacks its crosses;
  // a refusal leaves the mode and cursor as they were.
  if (!app) return false;
  if (app->GetInteraction().workingMode() != 0) return false;  // a drag holds its mode
  if (code == 51) {
    // The gonometry joins six crosses: with fewer there is nothing to join.
    auto* manager = dynamic_cast<Vwr_GE_Manager*>(ElementTools::MeasureManagerOf(GetActiveImage(true)));
    // A null manager covers both no manager and one of another type, since the cast yields null
    // for either.
    if (!manager || manager->GetTemporaryElements().size() < static_cast<size_t>(Vwr_GE_Manager::kCrossCount))
      return false;
  }
  app->SetInteractionMode(code);
  // Comes after the mode change because SetViewCursor picks the cursor from the interaction state.
  SetViewCursor(true);
  return true;
}

void CVARNViewerView::OnWorkingModeCommand(UINT nID) {
  const int code = koltoxu::WorkingModeOfCommand(nID);
  // The test admits 0, so command 10405 selects mode 0; ids that map to -1 are ignored.
  if (code >= 0) SelectWorkingMode(code);
}

void CVARNViewerView::OnUpdateWorkingMode(CCmdUI* pCmdUI) { OnUpdateCommandState(pCmdUI); }

void CVARNViewerView::OnActionText() {
  Record("OnActionText");
  SelectWorkingMode(12);
}

// One flag for all views, so toggling it in one view toggles it everywhere.
bool CVARNViewerView::s_bSynchroMagnifier = false;

void CVARNViewerView::OnSynchroMagnifier() {
  Record("OnSynchroMagnifier");
  s_bSynchroMagnifier = !s_bSynchroMagnifier;
  CVARNViewerApp* app = GetViewerApp();
  // Switching on selects mode 3 unless mode 9 is already selected; switching off leaves the mode
  // alone. The flag flips even if a running drag makes SelectWorkingMode refuse.
  if (s_bSynchroMagnifier && app && app->GetInteraction().selectedMode() != 9) SelectWorkingMode(3);
}

void CVARNViewerView::OnSynchroMagnifierCommand() { OnSynchroMagnifier(); }

void CVARNViewerView::OnUpdateSynchroMagnifier(CCmdUI* pCmdUI) { OnUpdateCommandState(pCmdUI); }

bool CVARNViewerView::HasActiveMeasurement() const {
  GE_Manager* manager = ElementTools::MeasureManagerOf(GetActiveImage(true));
  return manager && manager->GetActive() != nullptr;
}

// ---------------------------------------------------------------- cursor and mode reset

void CVARNViewerView::SetViewCursor(bool useModeCursor) {
  // The visible arrow is the default: it stays when there is no interaction state, a context menu
  // is open or the caller wants no mode cursor.
  HCURSOR cursor = ::LoadCursorA(nullptr, IDC_ARROW);
  bool shown = true;
  CInteractionState* state = Interaction();
  if (state && !IsContextMenuOpen() && useModeCursor) {
    const int kind = state->workingMode();
    // A drag under way outranks the effective mode, so the cursor follows what the mouse is really
    // doing.
    const int mode = kind != 0 ? kind : state->effectiveMode();
    CVARNViewerApp* app = GetViewerApp();
    auto programCursor = [&](int id) {
      HCURSOR c = app ? app->LoadCursor(static_cast<UINT>(id)) : nullptr;
      // A program cursor that cannot be loaded falls back to the arrow.
      return c ? c : ::LoadCursorA(nullptr, IDC_ARROW);
    };
    switch (mode) {
      case 2: cursor = programCursor(1026); break;
      case 3:
      case 9:
        // kind equals mode only while this mode's drag runs: the pointer is hidden then, and the
        // mode's cursor shows while merely hovering.
        if (kind == mode) shown = false;
        else cursor = programCursor(638);
        break;
      case 4: cursor = ::LoadCursorA(nullptr, IDC_SIZEALL); break;
      case 6:
        if (kind == 6) shown = false;
        else cursor = programCursor(16079);
        break;
      case 8: cursor = programCursor(1022); break;
      case 29:
        if (kind == 29) shown = false;
        break;
      default: break;
    }
  }
  // ShowCursor counts its calls rather than setting a state, so it is called only when visibility
  // changes. Repeated hides would need as many shows before the pointer came back.
  if ((shown ? 1 : 0) != m_bCursorShown) {
    ::ShowCursor(shown ? TRUE : FALSE);
    m_bCursorShown = shown ? 1 : 0;
  }
  ::SetCursor(cursor);
}

void CVARNViewerView::ResetModeOnImageChange() {
  static CViewerImage* s_last = nullptr;  // one slot for the whole program
  CViewerImage* image = GetActiveImage(true);
  // The previous and next image commands call this after every step; while the image is unchanged
  // the user's mode is kept. The stored pointer is only compared, never followed.
  if (!image || image == s_last) return;
  s_last = image;
  CVARNViewerApp* app = GetViewerApp();
  CVARNImage* object = image->GetImageObject();
  if (!app || !object) return;
  const int code = app->GetInteraction().selectedMode();
  const bool monochrome = object->o_bIsMonochrome();
  // The image keeps no format of its own: its series tells whether it came as DICOM.
  CVARNSerie* serie = GetCurrentSerie();
  const bool dicom = serie && (serie->HasDicom() || serie->HasNativeDicom());
  bool reset = false;
  // Mode 2 survives on monochrome images, mode 5 only on monochrome DICOM ones. Modes 30 to 32, 35
  // and 36 end with every new image, and the other modes carry over.
  if (code == 2) reset = !monochrome;
  else if (code == 5) reset = !(monochrome && dicom);
  else if ((code >= 30 && code <= 32) || code == 35 || code == 36) reset = true;
  // Goes straight to the application, without SelectWorkingMode's test for a running drag.
  if (reset) app->SetInteractionMode(0);
}


// ---------------------------------------------------------------- gonometry and calibration

void CVARNViewerView::OnGonometry() {
  Record("OnGonometry");
  m_wizards->OnGonometry();
}

void CVARNViewerView::OnValidateCalibration() {
  Record("OnValidateCalibration");
  m_wizards->OnValidateCalibration();
}

bool CVARNViewerView::RunCalibrationDialog(float value) { return m_wizards->RunCalibrationDialog(value); }
CGonometryDlg* CVARNViewerView::GetGonometryDlg() const { return m_wizards->GetGonometryDlg(); }
CCalibrationDlg* CVARNViewerView::GetCalibrationDlg() const { return m_wizards->GetCalibrationDlg(); }
// Asks the class rather than m_wizards, so the value does not depend on this view's wizard object.
float CVARNViewerView::GetLastCalibration() { return MeasureWizards::GetLastCalibration(); }
