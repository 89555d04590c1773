// The configuration and help dialogs of the menu: help, legal information, preferences,
// the remote servers, the printers and the transfer destinations.
#include "FrameParts.h"

#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>

#include <dialogs/CHelp.h>
#include <film/CFilmComposeurDlg.h>
#include <dialogs/CPreferences.h>
#include <dialogs/CPrintersConfiguration.h>
#include <dialogs/CRemoteServersConfiguration.h>
#include <dialogs/CStoreConfiguration.h>
#include <viewer/CVARNSerie.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

// Runs each configuration or help dialog modally over the frame and hands back its DoModal result.
// The dialogs are built on the stack for one call. Preferences gets no direct access to the
// viewer: it works through a PreferencesHost of pointers and callbacks filled in here. What
// follows a dialog depends on its result, and a toolbar that is not shown is skipped when it
// should be redrawn.
void FrameDialogs::InvalidateToolBar() {
  if (ZRMFC_VarnToolBarSection* bar = ShownToolBar()) bar->Invalidate();
}

INT_PTR FrameDialogs::Help() {
  CHelp help(&m_frame);
  if (CVARNViewerApp* app = GetViewerApp()) help.SetHelpFolder(app->GetRegistryOptions().helpDocumentsDirectory);
  return help.DoModal();
}

INT_PTR FrameDialogs::LegalInformation() {
  CLegalInformation legal(&m_frame);
  return legal.DoModal();
}

INT_PTR FrameDialogs::Preferences() {
  CVARNViewerApp* app = GetViewerApp();
  // Without an application there is nothing to edit, so the frame's previous dialog result is
  // returned.
  if (!app) return m_frame.GetLastDialogResult();
  PreferencesHost host;
  host.preferences = &app->GetPreferences();
  host.globalParameters = &CVARNViewerApp::DisplayParameters();
  host.monitorCount = app->GetMonitorCount();
  host.mammographyZoomSync = app->GetMammoSyncMode();
  // The callbacks look up the active series or document when called, not now, so each must cope
  // with there being none. A false return leaves both strings untouched.
  host.currentSeries = [this](std::string& modality, std::string& imageType) {
    CVARNSerie* serie = ActiveSerie();
    if (!serie) return false;
    modality = ModalityName(serie);
    imageType = serie->GetImageType();
    return true;
  };
  host.setSeriesBilinearZoom = [this](bool on) {
    if (CVARNSerie* serie = ActiveSerie()) serie->SetBilinearZoom(on);
  };
  host.appColorsPath = app->GetDataConfigFolder() + "AppColors.xml";
  host.refreshViews = [this] {
    if (CVARNViewerDoc* doc = Document()) doc->RefreshAllViews();
  };
  host.resetFilmComposerPosition = [app] {
    RECT area{};
    CFilmComposeurDlg* composer = app->GetFilmComposer();
    if (composer && app->GetViewerArea(area)) composer->ResetWindowPosition(area);
  };
  CPreferences dialog(host, &m_frame);
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) {
    // The series and views read the new values from the viewer context.
    app->PublishPreferences();
    // Must follow the publishing, or the cases would be rendered with the old values.
    m_frame.RenderAllCases();
  }
  return result;
}

INT_PTR FrameDialogs::RemoteServers() {
  CRemoteServersConfiguration dialog(&m_frame);
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) InvalidateToolBar();
  return result;
}

INT_PTR FrameDialogs::PrinterConfiguration() {
  CPrintersConfiguration dialog(&m_frame);
  const INT_PTR result = dialog.DoModal();
  // Redrawn even after a cancel, unlike the two other configuration dialogs.
  InvalidateToolBar();
  return result;
}

INT_PTR FrameDialogs::TransferConfiguration() {
  CStoreConfiguration dialog(&m_frame);
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) InvalidateToolBar();
  return result;
}
