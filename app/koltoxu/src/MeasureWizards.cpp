// The gonometry wizard and the calibration dialog of the main view (MeasureWizards.h).
#include "MeasureWizards.h"

#include "ElementTools.h"

#include <koltoxu/VARNViewerView.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/ViewInput.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/Vwr_GE_Manager.h>

#include <heartkit/CAR_CalibManager.h>
#include <mfcui/CCmdTarget.h>
#include <presentation/CCalibrationDlg.h>
#include <presentation/CGonometryDlg.h>
#include <presentation/GonometryElements.h>
#include <shapekit/GE_Manager.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Gives null when GetViewerApp() has no application object, so callers test the pointer before
// reading a mode.
CInteractionState* Interaction() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? &app->GetInteraction() : nullptr;
}

// Without an application the answer is 0, which matches neither the calibration codes (37 to 39)
// nor the wizard's (44 to 50).
int SelectedCode() {
  CInteractionState* state = Interaction();
  return state ? state->selectedMode() : 0;
}

// The wizard's elements (knee centre, gonometry) are made by its own module for the
// viewer's measurement manager.
class CGonometryElements : public IVwrGonometryElementFactory {
 public:
  GE_Interactive* CreateKneeCenter(GE_Container* container) override { return m_maker.CreateKneeCenter(container); }
  GE_Interactive* CreateGonometry(GE_Container* container, const std::vector<TI_3Vec>& points) override {
    return m_maker.CreateGonometry(container, points);
  }

 private:
  CGonometryElementMaker m_maker;
};

}  // namespace

// What the wizard asks of the view: the working mode, the active image's measurement
// manager, refreshes and the zoom on the point being refined.
class MeasureWizards::CGonometryLink : public IGonometryView {
 public:
  // Only a reference to the view is kept, so the view has to outlive the link.
  explicit CGonometryLink(CVARNViewerView& view) : m_view(view) {}
  int GetInteractionMode() const override { return SelectedCode(); }
  void SetInteractionMode(int code) override {
    if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(code);
  }
  // Looked up again at each call, so the wizard gets the manager of the image active at that
  // moment, not of the one it started on.
  GE_Manager* GetMeasureManager() override { return ElementTools::MeasureManagerOf(m_view.GetActiveImage(true)); }
  void InvalidateView() override {
    if (CUneImage* cell = m_view.GetActiveCase()) {
      // The refill is flagged before the update so that UpdateWindow already finds it pending.
      cell->SetRefillPending(true);
      cell->UpdateWindow(true);
    }
  }
  void RefreshCasesAfterChange() override { m_view.RefreshCasesAfterChange(); }
  void RenderActiveImage() override {
    if (CViewerImage* image = m_view.GetActiveImage(true)) m_view.RenderCase(image, true);
  }
  // Works out zoom and pan from the two corners. In a 1000 x 800 image, corners (100, 200) and
  // (300, 300) give w = 200 and h = 100; the ratios are 5 across and 8 down, and the smaller, 5,
  // keeps the whole rectangle visible. The pan becomes (-0.3, -0.1875).
  void ZoomOnImageCorners(const TI_3Vec& topLeft, const TI_3Vec& bottomRight) override {
    CParametresImage* state = m_view.GetActiveParametresImage();
    if (!state || state->GetImageWidth() <= 0 || state->GetImageHeight() <= 0) return;
    // The image rectangle of the two corners fills the cell, as a rubber band would.
    const double W = state->GetImageWidth(), H = state->GetImageHeight();
    // The absolute difference accepts the corners in either order, and the floor of 1 keeps the
    // divisions below from dividing by zero when both corners coincide.
    const double w = std::max(1.0, static_cast<double>(std::fabs(bottomRight.x - topLeft.x)));
    const double h = std::max(1.0, static_cast<double>(std::fabs(bottomRight.y - topLeft.y)));
    state->SetZoomState(4);
    state->SetZoomFactor(static_cast<float>(std::min(std::min(H / h, W / w), 50.0)));
    // Pan is a fraction of the image size counted from the image centre: 0 is centred, -0.5 is the
    // left or top edge.
    state->SetPan(static_cast<float>((topLeft.x + bottomRight.x) / 2.0 / W - 0.5),
                  static_cast<float>((topLeft.y + bottomRight.y) / 2.0 / H - 0.5));
    state->SetGeometryModified();
    m_view.RefreshActiveAfterChange(true);
  }
  // Undoes ZoomOnImageCorners: zoom state 0 replaces 4 and the pan is centred. No factor is
  // written here.
  void FitZoom() override {
    CParametresImage* state = m_view.GetActiveParametresImage();
    if (!state) return;
    state->SetZoomState(0);
    state->SetPan(0.0f, 0.0f);
    state->SetGeometryModified();
    m_view.RefreshActiveAfterChange(true);
  }

 private:
  CVARNViewerView& m_view;
};

// Starts at -1, which RunCalibrationDialog would not apply as a pixel size, since it asks for more
// than 0.
float MeasureWizards::s_fLastCalibration = -1.0f;

MeasureWizards::MeasureWizards(CVARNViewerView& view) : m_view(view) {}
MeasureWizards::~MeasureWizards() = default;

// ---------------------------------------------------------------- calibration

void MeasureWizards::OnValidateCalibration() {
  CViewerImage* image = m_view.GetActiveImage(true);
  CAR_CalibManager* calibration = image ? image->GetCalibManager().get() : nullptr;
  if (!calibration) return;
  // Read before the dialog runs, because RunCalibrationDialog ends by asking for mode 0.
  const int code = SelectedCode();
  float value = 0.0f;
  // Mode 37 measures on the image itself, 38 and 39 in the calibration manager. In another mode
  // the value stays 0 and the dialog opens with calibration mode 0.
  if (code == 37)
    value = image->GetCatheterWidth();
  else if (code == 38 || code == 39)
    value = calibration->GetCalibrationResult();
  RunCalibrationDialog(value);
  // The measurement is dropped after OK and Cancel alike, and only once its value has been handed
  // to the dialog.
  calibration->Reset();
  if (CUneImage* cell = m_view.GetActiveCase()) cell->Refresh(false, false);
}

// Returns true only after OK with a result above 0. Without an active image it leaves at once,
// before the dialog and with the mode unchanged.
bool MeasureWizards::RunCalibrationDialog(float value) {
  CViewerImage* image = m_view.GetActiveImage(true);
  if (!image) return false;
  const int code = SelectedCode();
  bool applied = false;
  // The same dialog object serves again on later calls, so the three values below are set anew
  // before each DoModal.
  if (!m_pCalibrationDlg) m_pCalibrationDlg = std::make_shared<CCalibrationDlg>(&m_view);
  CCalibrationDlg& dialog = *m_pCalibrationDlg;
  dialog.SetCalibrationMode(value > 0 ? code : 0);
  dialog.SetMeasuredSize(value);
  dialog.SetPreviousResult(s_fLastCalibration);
  if (dialog.DoModal() == IDOK) {
    const float p = dialog.GetResult();
    s_fLastCalibration = p;
    if (p > 0) {
      applied = true;
      CVARNExamen* study = m_view.GetCurrentExamen();
      // "Apply to all" without a current study falls back to the active image alone.
      if (dialog.GetApplyToAll() && study) {
        // Every series of the study takes the pixel size, also for images loaded later.
        for (int i = 0; i < study->GetSerieListCount(); ++i)
          if (CVARNSerie* serie = study->GetSerie(i)) serie->SetManualCalibration(p, p);
        m_view.SetCasesModified();
        m_view.UpdateAllCases();
      } else {
        image->SetManualCalibration(p, p);
        if (CUneImage* cell = m_view.GetActiveCase()) {
          cell->SetRefillPending(true);
          cell->UpdateWindow(true);
        }
      }
    }
  }
  // Reached after OK and Cancel alike: the measuring mode ends and the image is drawn again in
  // both cases.
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(0);
  m_view.RenderCase(image, true);
  return applied;
}

void MeasureWizards::OnGonometry() {
  // The factory is registered by address and nothing here unregisters it, so the object is static:
  // a plain local would leave a dangling pointer after this call.
  static CGonometryElements elements;
  if (!Vwr_GE_Manager::GetGonometryElementFactory()) Vwr_GE_Manager::SetGonometryElementFactory(&elements);
  if (!m_pGonometryLink) m_pGonometryLink = std::make_shared<CGonometryLink>(m_view);
  if (!m_pGonometryDlg) m_pGonometryDlg = std::make_shared<CGonometryDlg>(&m_view);
  // The window is created only when the dialog has none. If creation fails the dialog object
  // stays, and the next call tries again.
  if (!m_pGonometryDlg->GetSafeHwnd() && !m_pGonometryDlg->Create(2313, &m_view)) return;
  const int code = SelectedCode();
  // Both conditions are needed: a visible wizard whose mode has moved outside 44 to 50 is started
  // afresh below.
  if (m_pGonometryDlg->IsWindowVisible() && code >= 44 && code <= 50) {
    // The wizard is under way: it comes forward with its controls up to date.
    m_pGonometryDlg->UpdateControls();
    // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the stacking order and the
    // visibility change.
    m_pGonometryDlg->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return;
  }
  // The wizard receives a raw pointer, so the link is held as a member to stay alive after this
  // call.
  m_pGonometryDlg->Start(m_pGonometryLink.get());
}

// Posted rather than sent, so the caller goes on at once and the wizard reacts from the message
// loop. Nothing happens before the dialog has a window.
void MeasureWizards::NotifyGonometryWizard() {
  if (m_pGonometryDlg && m_pGonometryDlg->GetSafeHwnd()) m_pGonometryDlg->PostMessage(WM_UPDATEUISTATE, 0, 0);
}
