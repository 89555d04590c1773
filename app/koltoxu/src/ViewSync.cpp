// Synchronisation between the views of the document: the tests that tell whether two views
// may follow each other, the synchronisation commands, the walk of the other views after
// the shown image changed, and the reference lines between views of one frame of
// reference.
#include <koltoxu/VARNViewerView.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>

#include <viewer/CParametresImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>

#include <settings/ViewerUtils.h>

#include <corekit/nsModality.h>
#include <imagebank/CGSlicePlan.h>
#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>
#include <rastercore/TI_Vec.h>
#include <win32/messagebox.h>

#include <libintl.h>

namespace {

// Views follow each other only on series of at least this many images.
constexpr int kMinimumSyncImages = 10;

// Reads a stored flag inverted while Shift is held: a stored true gives false with the key down
// and true without it.
bool Flag(bool stored) { return stored != IsShiftKeyDown(); }

// The valid slice plane of a view's active image (loaded, not being reloaded), or null.
CGSlicePlan* ActivePlane(const CVARNViewerView* view) {
  CViewerImage* image = view ? view->GetActiveImage(false) : nullptr;
  if (!image || !image->IsAvailable() || !image->GetImageObject()) return nullptr;
  CGSlicePlan* plane = image->GetImageObject()->GetGSlicePlan();
  return plane && plane->IsInit() ? plane : nullptr;
}

// A null series counts as too short, so callers may pass GetCurrentSerie directly.
bool HasEnoughImages(CVARNSerie* serie) { return serie && serie->GetImageCount() >= kMinimumSyncImages; }

// Set while the other views are being moved, so that their own image changes do not
// move the views back.
bool g_syncing = false;

}  // namespace

// ---- the tests

bool CVARNViewerView::CanSynchronizeWith(const CVARNViewerView* other) const {
  // The strict test, used to move another view to the matching image: both series long enough, one
  // common frame of reference, and active images whose valid planes are parallel. An active image
  // that is not yet available makes it fail, so the answer can change while a series loads.
  if (!other) return false;
  CVARNSerie* own = GetCurrentSerie();
  CVARNSerie* theirs = other->GetCurrentSerie();
  if (!HasEnoughImages(own) || !HasEnoughImages(theirs)) return false;
  if (!theirs->IsSameFrameOfReference(own->GetFrameOfReferenceUID())) return false;
  CGSlicePlan* a = ActivePlane(this);
  CGSlicePlan* b = ActivePlane(other);
  return a && b && a->IsParallel(b);
}

// The looser test, for sharing display settings and finding a localization source: no common frame
// of reference is asked for. It is not symmetric, because only the other view's series must be of
// a volume modality.
bool CVARNViewerView::CanShareDisplayWith(const CVARNViewerView* other) const {
  if (!other) return false;
  CVARNSerie* theirs = other->GetCurrentSerie();
  if (!theirs || !theirs->IsVolumeModality() || !HasEnoughImages(theirs)) return false;
  CGSlicePlan* b = ActivePlane(other);
  if (!b || !HasEnoughImages(GetCurrentSerie())) return false;
  CGSlicePlan* a = ActivePlane(this);
  return a && a->IsParallel(b);
}

bool CVARNViewerView::CanShareDisplayWithOther(const CVARNViewerView* other) const {
  return other != this && CanShareDisplayWith(other);
}

bool CVARNViewerView::MatchSerieWith(CVARNViewerView* other) {
  CVARNSerie* own = GetCurrentSerie();
  CVARNSerie* theirs = other ? other->GetCurrentSerie() : nullptr;
  if (!own || !theirs || !theirs->IsSameFrameOfReference(own->GetFrameOfReferenceUID())) return false;
  // Despite the question it answers, this changes state: it asks the own series to show its lines
  // with the other one, then reads the outcome from that other series.
  own->ShowReferenceLines(theirs);
  return theirs->GetReferenceLinesShown();
}

bool CVARNViewerView::HasSynchronizedView() const {
  CVARNViewerDoc* doc = GetDocument();
  // False whenever the document's reference lines are off, so RefreshViewsWithSameFrameOfReference
  // then redraws no view.
  return doc && doc->HasReferenceLineSource(this);
}

// ---- after the shown image changed

void CVARNViewerView::SyncOtherViewsAfterImageChange(bool refreshSameFrame, bool propagate) {
  CVARNViewerDoc* doc = GetDocument();
  CVARNSerie* serie = GetCurrentSerie();
  // One flag serves the whole program: while one view moves the others, a nested call from any
  // view returns here. Without it two synchronised views could keep moving each other.
  if (!doc || !serie || g_syncing) return;
  g_syncing = true;
  if (refreshSameFrame) doc->RefreshViewsWithSameFrameOfReference(serie);
  // While cine runs in a view of several cells, the other views are not moved; their refresh above
  // still takes place.
  const bool cineInGrid = GetCineDirection() != 0 && GetLayoutColumns() * GetLayoutRows() > 1;
  if (propagate && !cineInGrid) {
    CVARNViewerApp* app = GetViewerApp();
    // The two modes are independent: the automatic one looks for the same place in space, the
    // manual one moves the others by equal distances from their step planes. With both flags set,
    // both run.
    if (app && app->AutoSynchroFlag()) doc->ShowMatchingImageInOtherViews(this);
    if (app && app->ManualSynchroFlag()) doc->LocalizeInOtherViews(this);
  }
  g_syncing = false;
}

// ---- the commands

void CVARNViewerView::OnShowReferenceLines() {
  Record("OnShowReferenceLines");
  CVARNViewerDoc* doc = GetDocument();
  if (!doc) return;
  BeginWaitCursor();
  // Lines that are on can be switched off at any time; switching them on requires the series of
  // the views to be downloaded, otherwise the user is asked to wait.
  if (doc->GetReferenceLines() || doc->AreViewSeriesDownloaded()) {
    doc->ToggleReferenceLines(this);
    doc->RefreshAllViews();
  } else {
    ::MessageBoxA(m_hWnd, dgettext("KoltOXU", "Please wait while downloading the series..."), "KOLTOXU",
                  MB_OK | MB_ICONINFORMATION);
  }
  EndWaitCursor();
}

void CVARNViewerView::OnUpdateShowReferenceLines(CCmdUI* pCmdUI) {
  CVARNSerie* serie = GetCurrentSerie();
  CVARNViewerDoc* doc = GetDocument();
  pCmdUI->Enable(serie && serie->IsVolumeModality());
  pCmdUI->SetCheck(doc && doc->GetReferenceLines() ? 1 : 0);
}

void CVARNViewerView::OnSeriesSynchro() {
  Record("OnSeriesSynchro");
  auto& setting = viewer::CViewerContext::Get().seriesSynchronisation;
  // Alternates between 1 and 2; a stored 0 becomes 1. The setting changes even when the view has
  // no series.
  setting.store(setting.load() == 1 ? 2 : 1);
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie) return;
  // Shift held while choosing keeps the geometry flag (it is read inverted).
  serie->SetGeometrySync(!Flag(serie->GetStoredGeometrySync()));
  serie->SetWindowingSync(!serie->GetWindowingSync());
  serie->SetVOISync(!serie->GetVOISync());
}

void CVARNViewerView::OnUpdateSeriesSynchro(CCmdUI* pCmdUI) {
  CVARNSerie* serie = GetCurrentSerie();
  const int setting = viewer::CViewerContext::Get().seriesSynchronisation.load();
  pCmdUI->Enable(serie && setting != 0);
  bool pushed = false;
  if (serie) {
    using namespace nsModality;
    const int m = serie->GetModality();
    // For these modalities the button reflects windowing synchronisation instead of geometry.
    // Mammography counts as a geometry kind only while mammoSyncMode is not 0.
    const bool geometryKind = !(m == CR || m == DX || m == XA || m == XC || m == US) &&
                              (m != MG || viewer::CViewerContext::Get().mammoSyncMode.load() != 0);
    pushed = geometryKind ? Flag(serie->GetStoredGeometrySync()) : serie->GetWindowingSync();
  }
  pCmdUI->SetCheck(pushed ? 1 : 0);
}

void CVARNViewerView::OnStudiesSynchro() {
  Record("OnStudiesSynchro");
  auto& setting = viewer::CViewerContext::Get().seriesSynchronisation;
  // Switches between 0 and 2. A setting of 1 is not remembered: it goes to 0, and the next use
  // gives 2.
  if (setting.load() == 0) {
    setting.store(2);
    return;
  }
  setting.store(0);
  // Only the change to 0 refreshes the display from the active image; the way back returned above.
  if (CParametresImage* state = GetActiveImageParameters()) RefreshAfterDisplayChange(state, true, false, true, false);
}

void CVARNViewerView::OnUpdateStudiesSynchro(CCmdUI* pCmdUI) {
  CVARNSerie* serie = GetCurrentSerie();
  pCmdUI->Enable(serie && serie->IsVolumeModality());
  pCmdUI->SetCheck(viewer::CViewerContext::Get().seriesSynchronisation.load() == 0 ? 1 : 0);
}

void CVARNViewerView::OnSynchroZoom() {
  Record("OnSynchroZoom");
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie) return;
  // Flips the stored flag itself; unlike OnSeriesSynchro, it does not consult the Shift key.
  serie->SetGeometrySync(!serie->GetStoredGeometrySync());
  if (CParametresImage* state = GetActiveImageParameters()) RefreshAfterDisplayChange(state, false, false, true, false);
}

void CVARNViewerView::OnUpdateSynchroZoom(CCmdUI* pCmdUI) {
  CVARNSerie* serie = GetCurrentSerie();
  const int setting = viewer::CViewerContext::Get().seriesSynchronisation.load();
  pCmdUI->Enable(setting != 0);
  // With the setting at 0 the button is shown checked, though disabled, whatever the series has
  // stored.
  pCmdUI->SetCheck(setting == 0 || (serie && Flag(serie->GetStoredGeometrySync())) ? 1 : 0);
}

// ---- the document's side: which views follow which

bool CVARNViewerDoc::HasLocalizationSource(const CVARNViewerView* view) const {
  for (CVARNViewerView* other : Views())
    if (other != view && other->CanShareDisplayWith(view)) return true;
  return false;
}

bool CVARNViewerDoc::HasReferenceLineSource(const CVARNViewerView* view) const {
  // Nothing is a source while the lines are switched off.
  if (!m_referenceLines || !view) return false;
  CVARNSerie* own = view->GetCurrentSerie();
  if (!own) return false;
  for (CVARNViewerView* other : Views()) {
    if (other == view) continue;
    CVARNSerie* theirs = other->GetCurrentSerie();
    // One view in the same frame of reference is enough. Only the view itself is skipped, so
    // another view on the same series is tested as well.
    if (theirs && theirs->IsSameFrameOfReference(own->GetFrameOfReferenceUID())) return true;
  }
  return false;
}

void CVARNViewerDoc::PropagateDisplayState(CVARNViewerView* view, const CParametresImage& state, bool windowing,
                                           bool inversionAndVOI, bool geometry, bool filter) {
  for (CVARNViewerView* other : Views()) {
    // The test is made from the changed view towards the other one, and it excludes the changed
    // view itself.
    if (!view || !view->CanShareDisplayWithOther(other)) continue;
    if (CVARNSerie* serie = other->GetCurrentSerie())
      serie->PropagateDisplayState(state, windowing, inversionAndVOI, geometry, filter);
  }
}

void CVARNViewerDoc::SetAllViewsModified(bool geometry) {
  (void)geometry;  // every cell renders anew, whatever changed
  for (CVARNViewerView* view : Views()) view->SetCasesModified();
}

void CVARNViewerDoc::RefreshViewsWithSameFrameOfReference(CVARNSerie* serie) {
  if (!serie) return;
  for (CVARNViewerView* view : Views()) {
    CVARNSerie* shown = view->GetCurrentSerie();
    // Views on the given series itself are left out; only other series in its frame of reference
    // are redrawn.
    if (!shown || shown == serie || !shown->IsSameFrameOfReference(serie->GetFrameOfReferenceUID())) continue;
    if (view->HasSynchronizedView()) view->UpdateAllCases();
  }
}

void CVARNViewerDoc::ShowMatchingImageInOtherViews(CVARNViewerView* view) {
  if (!view) return;
  // Takes the first cell's image, not the active one, to match ShowImageObject, which places the
  // image found in the first cell of the other view. Pages are thus aligned start to start.
  CViewerImage* image = view->GetCaseImage(0);
  if (!image) return;
  for (CVARNViewerView* other : Views())
    if (other != view && other->CanSynchronizeWith(view)) other->ShowImageMatching(image);
}

bool CVARNViewerDoc::LocalizeInOtherViews(CVARNViewerView* view) {
  // The plane this view's series was put in step at, and where its active image lies now:
  // each other view moves its own series as far from its own step plane.
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  const CGSlicePlan* synchro = serie ? GetSynchroPlane(serie) : nullptr;
  CViewerImage* image = view->GetActiveImage(false);
  if (!synchro || !image || !image->IsAvailable() || !image->GetImageObject()) return false;
  CGSlicePlan* plane = image->GetImageObject()->GetGSlicePlan();
  if (!plane || !plane->IsInit()) return false;
  // The position is narrowed to float for TI_3Vec; ShowImageAtPlane receives it as the reference
  // and measures the displacement from it.
  const TI_3Vec point(static_cast<float>(plane->m_position.x), static_cast<float>(plane->m_position.y),
                      static_cast<float>(plane->m_position.z), 1.0f);
  bool moved = false;
  for (CVARNViewerView* other : Views())
    if (other != view && other->ShowImageAtPlane(*synchro, point)) moved = true;
  return moved;
}

void CVARNViewerDoc::ToggleReferenceLines(CVARNViewerView* view) {
  const std::vector<CVARNViewerView*> views = Views();
  for (CVARNViewerView* v : views)
    if (CVARNSerie* serie = v->GetCurrentSerie()) serie->ClearReferenceLines();
  if (m_referenceLines) {
    m_referenceLines = false;
    return;
  }
  m_referenceLines = true;
  bool drawn = false;
  for (CVARNViewerView* v : views)
    for (CVARNViewerView* other : views)
      if (other != v && other->GetCurrentSerie() != v->GetCurrentSerie() && v->MatchSerieWith(other)) drawn = true;
  // If nothing matched, the view that gave the command is tried once more against all others, this
  // time including those on its own series.
  if (!drawn && view) {
    for (CVARNViewerView* other : views)
      if (other != view && view->MatchSerieWith(other)) drawn = true;
  }
  // With no lines at all the switch goes back to off, so the command does not appear checked and
  // its next use tries again.
  if (!drawn) m_referenceLines = false;
}
