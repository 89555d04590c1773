// The main view's movie export command: images whose pixels are not square are refused,
// otherwise the main frame shows or hides its movie export dialog.
#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerView.h>

void CVARNViewerView::OnMovieExportCommand() {
  if (!CheckMovieExport()) return;
  CVARNViewerApp* app = GetViewerApp();
  if (CMainFrame* frame = app ? app->GetMainFrame() : nullptr) frame->ToggleAviExportDialog();
}
