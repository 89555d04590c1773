// Display commands of the frame: the overlay layers, the automatic and manual
// synchronisation of the views, and the shutters.
#include "FrameParts.h"

#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>

#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <win32/messagebox.h>

#include <string>

void FrameDisplayCommands::Overlay() {
  CVARNViewerApp* app = GetViewerApp();
  if (app) app->OverlayFlag() = !app->OverlayFlag();
  CVARNViewerDoc* doc = Document();
  if (!doc) return;
  m_frame.m_layers.Advance();
  doc->SetDisplayedLayers(m_frame.m_layers.GetMask());
  doc->RefreshAllViews();
}

void FrameDisplayCommands::AutoSynchro() {
  CVARNViewerApp* app = GetViewerApp();
  CVARNViewerDoc* doc = Document();
  if (!app || !doc) return;
  bool& flag = app->AutoSynchroFlag();
  flag = !flag;
  // Switched on, the views to synchronise need series; switched off, all views redraw.
  if (!flag) doc->RefreshAllViews();
}

void FrameDisplayCommands::UpdateAutoSynchro(CCmdUI* pCmdUI) {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return;
  // Enabled while the manual one is off and, with a current series, for CT, MR, NM and PT.
  CVARNSerie* serie = ActiveSerie();
  const bool enabled = !app->ManualSynchroFlag() && (!serie || serie->IsVolumeModality());
  UpdateControl(pCmdUI, enabled, enabled && app->AutoSynchroFlag());
}

void FrameDisplayCommands::ManualSynchro() {
  CVARNViewerApp* app = GetViewerApp();
  CVARNViewerDoc* doc = Document();
  CVARNViewerView* view = ActiveView();
  if (!app || !doc || !view) return;
  if (app->ManualSynchroFlag()) {
    doc->ResetManualSynchro();
    app->ManualSynchroFlag() = false;
    doc->RefreshAllViews();
    return;
  }
  std::string message;
  const bool marked = CVARNViewerDoc::FindSingleKeyImage(view) != nullptr;
  if (doc->SetupManualSynchro(view, message, marked)) {
    app->ManualSynchroFlag() = true;
    doc->LocalizeInOtherViews(view);
    doc->RefreshAllViews();
  } else {
    ::MessageBoxA(Window(), message.c_str(), "KOLTOXU", MB_OK | MB_ICONWARNING);
  }
}

void FrameDisplayCommands::UpdateManualSynchro(CCmdUI* pCmdUI) {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return;
  // Enabled while the automatic one is off and, unless it is on, for a volume series of
  // ten images or more (or without a current series).
  CVARNSerie* serie = ActiveSerie();
  const bool enabled = !app->AutoSynchroFlag() &&
                       (app->ManualSynchroFlag() || !serie || (serie->IsVolumeModality() && serie->GetImageCount() > 9));
  UpdateControl(pCmdUI, enabled, app->ManualSynchroFlag());
}

namespace {
int ShutterModeOf(UINT id) {
  switch (id) {
    case ID_INTERIOR_SHUTTER: return 27;
    case ID_EXTERIOR_SHUTTER: return 28;
    case ID_RECT_SHUTTER_EXTERIOR: return 40;
    case ID_RECT_SHUTTER_INTERIOR: return 41;
    case ID_CIRCLE_SHUTTER_EXTERIOR: return 42;
    case ID_CIRCLE_SHUTTER_INTERIOR: return 43;
    default: return 0;
  }
}
}  // namespace

void FrameDisplayCommands::ShutterMode(UINT id) { SetMode(ShutterModeOf(id)); }

void FrameDisplayCommands::UpdateShutterMode(CCmdUI* pCmdUI) {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return;
  UpdateControl(pCmdUI, true, app->GetInteraction().selectedMode() == ShutterModeOf(pCmdUI->m_nID));
}

void FrameDisplayCommands::DeleteShutters() {
  if (CViewerImage* image = ActiveImage()) {
    image->ClearAnnotationManager();
    RedrawActiveView();
  }
}
