// The lookups every part of the main frame shares.
#include "FrameParts.h"

#include <koltoxu/VARNViewer.h>

#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <libintl.h>

// Binds references to the frame's own members, so a toolbar set or replaced after construction is
// seen by every part. The lookups walk from the active view to its series and on to an image, and
// give null at the first missing link, so callers test only the final result.
FramePart::FramePart(CMainFrame& frame)
    : m_frame(frame), m_pToolBar(frame.m_pToolBar), m_wndSplitter(frame.m_wndSplitter) {}

CVARNSerie* FramePart::ActiveSerie() {
  CVARNViewerView* view = ActiveView();
  return view ? view->GetCurrentSerie() : nullptr;
}

CViewerImage* FramePart::ActiveImage() {
  CVARNViewerView* view = ActiveView();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  if (!serie) return nullptr;
  const int index = view->GetActiveCaseImageIndex();
  // The index comes from the view and is checked against the series: with no images, index 0
  // already fails, since 0 >= 0.
  if (index < 0 || index >= serie->GetImageCount()) return nullptr;
  CViewerImage* image = serie->GetImage(index);
  return image && image->IsLoaded() ? image : nullptr;
}

int FramePart::CurrentMode() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? app->GetInteraction().selectedMode() : 0;
}

void FramePart::SetMode(int mode) {
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(mode);
}

void FramePart::RedrawActiveView() {
  if (CVARNViewerView* view = ActiveView()) view->UpdateAllCases();
}

void FramePart::UpdateControl(CCmdUI* pCmdUI, bool enable, bool locked) {
  m_frame.UpdateControl(pCmdUI, enable, locked);
}

ZRMFC_VarnToolBarSection* FramePart::ShownToolBar() const {
  // The object can exist before its window does, so both are tested.
  return m_pToolBar && m_pToolBar->m_hWnd ? m_pToolBar.get() : nullptr;
}

HWND FramePart::Window() const { return m_frame.m_hWnd; }

std::string ModalityName(const CVARNSerie* serie) {
  return nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(serie->GetModality()));
}

const char* FrameText(const char* text) { return dgettext("KoltOXU", text); }
