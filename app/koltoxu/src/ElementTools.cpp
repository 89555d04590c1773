// The graphic-element tools of the main view (ElementTools.h).
#include "ElementTools.h"

#include "MeasureWizards.h"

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
#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Interactive.h>
#include <shapekit/GE_Manager.h>
#include <widgetkit/ZRMFC_GE_InteractivePropertyDlg.h>

#include <algorithm>

namespace {

// Null while there is no application object, so each caller here tests the result before reading a
// mode from it.
CInteractionState* Interaction() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? &app->GetInteraction() : nullptr;
}

// The current frame of an image handed to its element managers for the time of one
// mouse event (the density tool reads pixel values from it).
class FrameView {
 public:
  // m_object is set only when GetRaster succeeds, so it doubles as the sign that a frame is held:
  // without it HandTo gives nothing and the destructor releases nothing.
  explicit FrameView(CViewerImage* image) : m_image(image) {
    CVARNImage* object = image ? image->GetImageObject() : nullptr;
    // A negative current frame counts as frame 0, so -1 reads the first frame. The index is kept
    // because the release must name the frame that was taken, even if the image has moved to
    // another one meanwhile.
    m_frame = image ? std::max(image->GetCurrentFrame(), 0) : 0;
    if (object && object->GetRaster(&m_raster, static_cast<unsigned>(m_frame))) m_object = object;
  }
  ~FrameView() {
    if (m_object) m_object->ReleaseFrame(m_frame);
  }
  FrameView(const FrameView&) = delete;
  FrameView& operator=(const FrameView&) = delete;
  void HandTo(GE_Manager* manager) const {
    if (manager && m_object) manager->SetRaster(m_raster);
  }
  // Leaves the manager without the pixels once the event is handled.
  static void Withdraw(GE_Manager* manager) {
    // Must run while the FrameView still lives, because its destructor releases the frame the
    // manager's raster points into. The manager's own raster is read back and set again with a
    // null pixel pointer, so that its other fields stay as they were, and ownsData is cleared
    // since there is nothing left to own.
    if (!manager) return;
    TI_Raster r = *manager->GetRaster();
    r.data = nullptr;
    r.ownsData = false;
    manager->SetRaster(r);
  }

 private:
  CViewerImage* m_image;
  CVARNImage* m_object = nullptr;
  TI_Raster m_raster;
  int m_frame = 0;
};

// The calibration manager's mode for the working mode: sphere 9, grid 1, else none.
GE_Mode CalibrationGEMode(int code) { return static_cast<GE_Mode>(code == 38 ? 9 : code == 39 ? 1 : 0); }

// Null when the image, its presentation or the manager is missing. The pointer is borrowed and
// keeps nothing alive.
GE_Manager* AnnotationManagerOf(CViewerImage* image) {
  CImagePresentation* presentation = image ? image->GetPresentation().get() : nullptr;
  return presentation ? presentation->GetAnnotationManager().get() : nullptr;
}

// The selected mode, not the effective one that drives the measurement tools: the calibration
// manager follows this code. Without an application the result is 0, which CalibrationGEMode turns
// into mode 0.
int SelectedCode() {
  CInteractionState* state = Interaction();
  return state ? state->selectedMode() : 0;
}

}  // namespace

GE_Manager* ElementTools::MeasureManagerOf(CViewerImage* image) {
  CImagePresentation* presentation = image ? image->GetPresentation().get() : nullptr;
  return presentation ? presentation->GetMeasureManager().get() : nullptr;
}

// One press goes to two managers in turn, each in its own mode. With mode 38 selected, the
// calibration manager gets mode 9 while the measurement manager gets the mode derived from the
// interaction argument.
void ElementTools::StartElementTool(POINT c, int interaction) {
  CViewerImage* image = m_view.GetActiveImage(true);
  CGWnd* wnd = m_view.GetActiveWnd();
  GE_Manager* manager = MeasureManagerOf(image);
  if (!image || !wnd || !manager) return;
  FrameView frame(image);
  frame.HandTo(manager);
  // Fetched once and given to both managers, so that they take the press under the same mapping.
  TI_Mat i2s = wnd->GetImageToScreen();
  manager->SetI2SMat(i2s);
  manager->SetMode(static_cast<GE_Mode>(koltoxu::GEModeForInteraction(interaction)));
  CVARNSerie* serie = m_view.GetCurrentSerie();
  // Only interaction 5 on a CT series sets this format, under which a value of 40 reads "40 H.U.".
  // MoveOverGraphicElements makes the same choice from the element mode.
  if (interaction == 5 && serie && serie->GetModality() == nsModality::CT) manager->SetPointerStringFormat("%d H.U.");
  manager->LButtonDown(c);
  FrameView::Withdraw(manager);
  if (GE_Manager* calibration = image->GetCalibManager().get()) {
    frame.HandTo(calibration);
    calibration->SetI2SMat(i2s);
    calibration->SetMode(CalibrationGEMode(SelectedCode()));
    calibration->LButtonDown(c);
    FrameView::Withdraw(calibration);
  }
  if (CUneImage* cell = m_view.GetActiveCase()) cell->Refresh(false, false);
  m_wizards.NotifyGonometryWizard();
}

// The shutter tools draw on the image's annotation manager: a rectangle or a circle that
// covers its inside (interior) or everything around it (exterior).
void ElementTools::StartShutterTool(POINT c, int interaction) {
  // Matrix, element mode and shutter mode are all set before LButtonDown, so that the press
  // already finds them. The element mode comes from the interaction argument, the shutter mode
  // from the working mode.
  CViewerImage* image = m_view.GetActiveImage(true);
  CGWnd* wnd = m_view.GetActiveWnd();
  GE_Manager* annotations = AnnotationManagerOf(image);
  CInteractionState* state = Interaction();
  if (!image || !wnd || !annotations || !state) return;
  FrameView frame(image);
  frame.HandTo(annotations);
  TI_Mat i2s = wnd->GetImageToScreen();
  annotations->SetI2SMat(i2s);
  annotations->SetMode(static_cast<GE_Mode>(koltoxu::GEModeForInteraction(interaction)));
  annotations->SetShutterMode(static_cast<GE_ShutterMode>(koltoxu::ControlStateForKind(state->workingMode())));
  annotations->LButtonDown(c);
  FrameView::Withdraw(annotations);
  if (CUneImage* cell = m_view.GetActiveCase()) cell->Refresh(false, false);
}

// Sets no image-to-screen matrix, unlike the press: the move works with the one the manager
// already holds. Both modes are set again at each move, here from the interaction state since no
// interaction is passed in.
bool ElementTools::MoveShutter(POINT c, bool ctrl) {
  CViewerImage* image = m_view.GetActiveImage(true);
  GE_Manager* annotations = AnnotationManagerOf(image);
  CInteractionState* state = Interaction();
  if (!image || !annotations || !state) return false;
  FrameView frame(image);
  frame.HandTo(annotations);
  annotations->SetCtrlState(ctrl);
  annotations->SetShutterMode(static_cast<GE_ShutterMode>(koltoxu::ControlStateForKind(state->workingMode())));
  annotations->SetMode(static_cast<GE_Mode>(koltoxu::GEModeForInteraction(state->effectiveMode())));
  const bool changed = annotations->MouseMove(c);
  FrameView::Withdraw(annotations);
  // Mouse moves come in quick succession, so the cell is repainted only when the manager reports a
  // change.
  if (changed)
    if (CUneImage* cell = m_view.GetActiveCase()) cell->Refresh(false, false);
  return changed;
}

// Returns true when at least one manager changed. It repaints nothing itself, so the caller has to
// act on the result, whereas MoveShutter refreshes the cell on its own.
bool ElementTools::MoveOverGraphicElements(POINT c, bool ctrl) {
  CViewerImage* image = m_view.GetActiveImage(true);
  CInteractionState* interaction = Interaction();
  CImagePresentation* presentation = image ? image->GetPresentation().get() : nullptr;
  if (!image || !interaction || !presentation) return false;
  const int click = interaction->effectiveMode();
  const GE_Mode mode = static_cast<GE_Mode>(koltoxu::GEModeForInteraction(click));
  CVARNSerie* serie = m_view.GetCurrentSerie();
  const bool ct = serie && serie->GetModality() == nsModality::CT;
  FrameView frame(image);
  bool changed = false;
  // The measurement managers follow the mouse in the mode of the click.
  GE_ManagerArray measures = presentation->GetMeasureManagers();
  // A presentation can hold several measurement managers, and slots may be empty. The local shared
  // pointer keeps each manager alive through its calls.
  for (unsigned i = 0; i < measures.Size(); ++i) {
    std::shared_ptr<GE_Manager> m = measures[i];
    if (!m) continue;
    frame.HandTo(m.get());
    m->SetMode(mode);
    m->SetCtrlState(ctrl);
    if (mode == GE_MODE_PIXELVALUE && ct) m->SetPointerStringFormat("%d H.U.");
    // The call stands before the flag and the loop does not stop at a hit, so later managers still
    // follow the mouse after an earlier one reported a change.
    if (m->MouseMove(c)) changed = true;
    FrameView::Withdraw(m.get());
  }
  // The calibration manager in its own mode, in every case.
  if (GE_Manager* calibration = image->GetCalibManager().get()) {
    frame.HandTo(calibration);
    calibration->SetMode(CalibrationGEMode(SelectedCode()));
    if (calibration->MouseMove(c)) changed = true;
    FrameView::Withdraw(calibration);
  }
  return changed;
}

// Kind 0 is a plain click and first settles the selection; other kinds go straight to the release.
// The order matters, since the managers get LButtonUp with the selection already made.
void ElementTools::ButtonUpOnElements(POINT c, int kind, POINT screenPoint) {
  CViewerImage* image = m_view.GetActiveImage(true);
  CUneImage* cell = m_view.GetActiveCase();
  if (!image || !cell) return;
  GE_Manager* measures = MeasureManagerOf(image);
  GE_Manager* annotations = AnnotationManagerOf(image);
  GE_Manager* own = image->GetImageGEManager().get();
  GE_Manager* calibration = image->GetCalibManager().get();
  if (kind == 0) {
    // A click selects the element under it: the image's own elements first (the
    // measurements held back meanwhile), then measurements and annotations in the mode in
    // force, then the calibration elements.
    CInteractionState* state = Interaction();
    const GE_Mode inForce = static_cast<GE_Mode>(koltoxu::GEModeForInteraction(state ? state->effectiveMode() : 0));
    // A temporary mode: both outcomes of the test on the image's own elements put the mode in
    // force back, so the measurement manager does not leave this block with it.
    if (measures) measures->SetMode(GE_MODE_3DREFPOINT);
    const bool ownHit = own && own->SetActiveElement(c);
    if (!ownHit) {
      if (measures) measures->SetMode(inForce);
      if (annotations) annotations->SetMode(inForce);
      // The single bar evaluates both sides, so the annotations are asked even when a measurement
      // was hit. With a double bar they would miss that click and keep their earlier selection.
      const bool hit = (measures && measures->SetActiveElement(c)) | (annotations && annotations->SetActiveElement(c));
      if (!hit && calibration) {
        calibration->SetMode(CalibrationGEMode(SelectedCode()));
        calibration->SetActiveElement(c);
      }
    } else if (measures) {
      measures->SetMode(inForce);
    }
  }
  bool changed = false;
  // The 3D reference manager took the press of a point drag: it takes the release too.
  for (GE_Manager* m : {own, measures, calibration, annotations, image->Get3DRefManager().get()})
    if (m && m->LButtonUp(c)) changed = true;
  // A click repaints only if a manager reported a change on release; any other kind repaints in
  // every case.
  if (changed || kind != 0) cell->Refresh(false, false);
  // A text or arrow just created asks for its properties: the dialog opens at the release
  // point; a cancelled dialog removes the element.
  if (measures && measures->GetTextNeeded()) {
    // The request is cleared before the dialog opens, so a release handled while it is up does not
    // ask again. It is also spent when no element is active.
    measures->SetTextNeeded(false);
    if (GE_Interactive* element = measures->GetActive()) {
      // The drag's capture goes first, so that the dialog gets its own clicks.
      if (m_view.m_hWnd && ::GetCapture() == m_view.m_hWnd) ::ReleaseCapture();
      POINT anchor = screenPoint;
      if (!ZRMFC_GE_InteractivePropertyDlg::DisplayAnotationProperty(element, anchor))
        measures->DeleteActive(true);
      cell->Refresh(false, false);
    }
  }
  m_wizards.NotifyGonometryWizard();
}

// Although const, this sets the reference manager's matrix. That happens before the container's
// screen-to-image matrix is read, so that the search follows the window's present mapping.
bool ElementTools::Is3DPointUnder(CViewerImage* image, CGWnd* wnd, POINT cellPoint) const {
  GE_Manager* manager = image ? image->Get3DRefManager().get() : nullptr;
  GE_Container* container = manager ? manager->GetContainer() : nullptr;
  if (!container || container->GetElementsNumber() == 0 || !wnd) return false;
  TI_Mat i2s = wnd->GetImageToScreen();
  manager->SetI2SMat(i2s);
  // Half a pixel is added to aim at the pixel's centre: point (10, 20) is looked up from (10.5,
  // 20.5).
  float v[3] = {cellPoint.x + 0.5f, cellPoint.y + 0.5f, 0.0f};
  TI_Mul(v, container->GetS2IMat());
  GE_Interactive* near = container->GetNearbyElement(TI_3Vec(v[0], v[1], 0.0f, 1.0f), nullptr);
  // The nearby element may be of another type, and only a 3D reference point counts as a hit.
  return near && near->GetType() == GE_MODE_3DREFPOINT;
}

// First step of the drag: Move3DPoint takes the moves and ButtonUpOnElements passes the release to
// the same manager. Nothing is repainted here.
void ElementTools::Start3DPointDrag(POINT c) {
  CViewerImage* image = m_view.GetActiveImage(true);
  CGWnd* wnd = m_view.GetActiveWnd();
  GE_Manager* manager = image ? image->Get3DRefManager().get() : nullptr;
  CVARNImage* object = image ? image->GetImageObject() : nullptr;
  if (!manager || !wnd || !object) return;
  FrameView frame(image);
  frame.HandTo(manager);
  TI_Mat i2s = wnd->GetImageToScreen();
  manager->SetI2SMat(i2s);
  manager->SetMode(GE_MODE_3DREFPOINT);
  // Given before the press. An image without a pixel size leaves the manager's previous setting
  // untouched.
  if (object->HasPixelSize()) manager->SetPixelSize(object->GetXPixelSize(), object->GetYPixelSize());
  manager->LButtonDown(c);
  FrameView::Withdraw(manager);
}

// Like the press, it lends the frame for this one event only. The caller learns from the result
// whether a repaint is due.
bool ElementTools::Move3DPoint(POINT c) {
  CViewerImage* image = m_view.GetActiveImage(true);
  GE_Manager* manager = image ? image->Get3DRefManager().get() : nullptr;
  if (!manager) return false;
  FrameView frame(image);
  frame.HandTo(manager);
  manager->SetMode(GE_MODE_3DREFPOINT);
  const bool changed = manager->MouseMove(c);
  FrameView::Withdraw(manager);
  return changed;
}
