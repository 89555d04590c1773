// The cardiac analyses of the frame: the calibration subsection of the toolbar, the
// stenosis analysis (its contour, points and excluded areas) and the ventriculography
// (end-systolic and end-diastolic contours, drawn by hand or found automatically). The two
// analyses exclude each other on one image.
#include "FrameParts.h"

#include <koltoxu/VARNViewer.h>

#include <presentation/CardioParams.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

void FrameCardiacTools::Calibration() {
  static const char kSubsection[] = "Cardio Calibration";
  if (!m_pToolBar) return;
  if (m_pToolBar->o_GetName() == "ToolBarViewer Option") {
    m_subsection = kSubsection;
    return;
  }
  if (m_pToolBar->o_GetName() != "ToolBarViewer") return;
  m_pToolBar->o_SetSubSection("StandardSection", "Cardio", kSubsection);
  if (m_pToolBar->m_hWnd) {
    m_pToolBar->o_LockPushButton(ID_CARDIO_CALIBRATION, true);
    m_pToolBar->o_LockPushButton(ID_CARDIO_STENOSIS, false);
    m_pToolBar->o_LockPushButton(ID_CARDIO_EJECTION_FRACTION, false);
  }
  m_subsection = kSubsection;
}

void FrameCardiacTools::Stenosis() {
  // Stenosis analysis: the ventriculography of the image is given up.
  if (CViewerImage* image = ActiveImage()) {
    image->ClearVGSystole();
    image->ClearVGDiastole();
    image->SetVGActive(false);
  }
  if (CurrentMode() == 35 || CurrentMode() == 36) SetMode(0);
  if (ActiveImage()) RedrawActiveView();
}

void FrameCardiacTools::UpdateStenosis(CCmdUI* pCmdUI) {
  CViewerImage* image = ActiveImage();
  ZRMFC_VarnToolBarSection* bar = ShownToolBar();
  UpdateControl(pCmdUI, !image || !image->HasVGPoints(), bar && bar->o_IsButtonPushLocked(ID_CARDIO_STENOSIS));
}

void FrameCardiacTools::EjectionFraction() {
  // Ventriculography: the stenosis analysis of the image is given up.
  if (CViewerImage* image = ActiveImage()) {
    image->GetQCAParam().Reset();
    image->SetQCAActive(false);
  }
  if (CurrentMode() == 30) SetMode(0);
  if (ActiveImage()) RedrawActiveView();
}

void FrameCardiacTools::UpdateEjectionFraction(CCmdUI* pCmdUI) {
  CViewerImage* image = ActiveImage();
  ZRMFC_VarnToolBarSection* bar = ShownToolBar();
  UpdateControl(pCmdUI, !image || !image->HasStenosisPoints(),
                bar && bar->o_IsButtonPushLocked(ID_CARDIO_EJECTION_FRACTION));
}

void FrameCardiacTools::DefineStenosisContour() {
  SetMode(CurrentMode() != 30 ? 30 : 0);
  // The stenosis segments take the colours of the application's colour file as it is now.
  if (CVARNViewerApp* app = GetViewerApp()) LoadQCAStenosisColors(app->GetDataConfigFolder() + "AppColors.xml");
  if (CViewerImage* image = ActiveImage()) {
    if (CurrentMode() == 30 && image->CanDefineStenosisContour()) image->SetStenosisState(2);
    RedrawActiveView();
  }
}

void FrameCardiacTools::AddContourPoint() {
  CViewerImage* image = ActiveImage();
  if (!image) return;
  SetMode(CurrentMode() != 31 ? 31 : 0);
  if (CurrentMode() == 31) image->SetStenosisState(2);
  RedrawActiveView();
}

void FrameCardiacTools::ExcludeContourArea() {
  SetMode(CurrentMode() != 32 ? 32 : 0);
  if (CViewerImage* image = ActiveImage(); image && CurrentMode() == 32) image->SetStenosisState(2);
}

void FrameCardiacTools::UpdateStenosisReset(CCmdUI* pCmdUI) {
  CViewerImage* image = ActiveImage();
  UpdateControl(pCmdUI, image && image->HasStenosisPoints(), false);
}

namespace {
bool VGModeOf(CViewerImage* image, bool systole) {
  return image && (systole ? image->GetVGSystoleMode() : image->GetVGDiastoleMode());
}
bool VGPointsOf(CViewerImage* image, bool systole) {
  return image && (systole ? image->HasVGSystolePoints() : image->HasVGDiastolePoints());
}
void SetVGModeOf(CViewerImage* image, bool systole, bool on) {
  if (!image) return;
  if (systole) image->SetVGSystoleMode(on);
  else image->SetVGDiastoleMode(on);
}
}  // namespace

// Manual definition of the end-systolic (16002, mode 35) or end-diastolic (16003, mode 36)
// contour: a second press with the definition on returns to mode 0.
void FrameCardiacTools::VGManual(UINT id) {
  const bool systole = id == ID_VG_SYSTOLE;
  const int mode = systole ? 35 : 36;
  CViewerImage* image = ActiveImage();
  if (CurrentMode() == mode && VGModeOf(image, systole)) {
    SetMode(0);
  } else {
    SetMode(mode);
    SetVGModeOf(image, systole, true);
  }
  if (image) RedrawActiveView();
}

void FrameCardiacTools::UpdateVGManual(CCmdUI* pCmdUI) {
  const bool systole = pCmdUI->m_nID == ID_VG_SYSTOLE;
  CVARNSerie* serie = ActiveSerie();
  const bool enabled = serie && serie->IsXASerie();
  UpdateControl(pCmdUI, enabled, enabled && CurrentMode() == (systole ? 35 : 36) && VGModeOf(ActiveImage(), systole));
}

// Automatic definition (16098, 16099): the same modes with the manual definition off.
void FrameCardiacTools::VGAutomatic(UINT id) {
  const bool systole = id == ID_VG_SYSTOLE_AUTO;
  const int mode = systole ? 35 : 36;
  CViewerImage* image = ActiveImage();
  if (CurrentMode() != mode || VGModeOf(image, systole)) {
    SetMode(mode);
    SetVGModeOf(image, systole, false);
  } else {
    SetMode(0);
  }
  if (image) RedrawActiveView();
}

void FrameCardiacTools::UpdateVGAutomatic(CCmdUI* pCmdUI) {
  const bool systole = pCmdUI->m_nID == ID_VG_SYSTOLE_AUTO;
  CVARNSerie* serie = ActiveSerie();
  CViewerImage* image = ActiveImage();
  const bool enabled = serie && serie->IsXASerie() && !(VGPointsOf(image, systole) && VGModeOf(image, systole));
  UpdateControl(pCmdUI, enabled, enabled && !VGModeOf(image, systole) && CurrentMode() == (systole ? 35 : 36));
}

void FrameCardiacTools::VGDelete(UINT id) {
  CViewerImage* image = ActiveImage();
  if (!image) return;
  if (id == ID_VG_DELETE_SYSTOLE) image->ClearVGSystole();
  else image->ClearVGDiastole();
  RedrawActiveView();
  SetMode(0);
}
