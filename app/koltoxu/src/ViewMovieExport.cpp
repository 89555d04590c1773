// The main view's movie export command: images whose pixels are not square are refused,
// otherwise the main frame shows or hides its movie export dialog.
#include <koltoxu/MainFrm.h>

#include <algorithm>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerView.h>

#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

void CVARNViewerView::OnMovieExportCommand() {
  if (!CheckMovieExport()) return;
  CVARNViewerApp* app = GetViewerApp();
  if (CMainFrame* frame = app ? app->GetMainFrame() : nullptr) frame->ToggleAviExportDialog();
}

// Brings the slider of a visible export dialog in line with the active image; without a visible
// dialog, a current series and an active image it changes nothing.
void CVARNViewerView::UpdateAviExportDialog() {
  CVARNViewerApp* app = GetViewerApp();
  CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
  IAviExportDialog* dialog = frame ? frame->GetAviExportDialog() : nullptr;
  if (!dialog || !dialog->IsVisible()) return;
  CVARNSerie* serie = GetCurrentSerie();
  CViewerImage* image = GetActiveImage(false);
  if (!serie || !image) return;
  int count = 0, position = 0;
  // The slider runs over the frames of a multi-frame image, otherwise over the images of the
  // series.
  if (image->GetFrameCount() > 1) {
    count = image->GetFrameCount();
    position = image->GetCurrentFrame() + 1;
  } else {
    count = serie->GetImageCountExpected();
    // Slider positions count from 1: index 4 gives 5, and a negative index is raised to 0 and
    // gives 1.
    position = std::max(GetActiveCaseImageIndex(), 0) + 1;
  }
  const bool ranged = dialog->SetSliderRange(1, count);
  // A refused range disables the button and leaves the slider position untouched.
  if (ZRMFC_VarnToolBarSection* bar = GetToolBar()) bar->o_EnableButton(16084, ranged ? 1 : 0);
  if (ranged) dialog->SetSliderPosition(position);
}
