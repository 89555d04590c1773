/*
 * Turns mouse events in window pixels into creating, dragging, selecting and deleting the elements
 * of one container. A press picks a nearby element or creates the one the current mode asks for,
 * moves go to the active element, and the release keeps it or deletes it when it is too small.
 * m_active and m_special are plain pointers to elements, so they have to be cleared before the
 * container deletes what they point to. m_bSpecialMode marks an element built in several steps,
 * which follows the mouse with the button up as well. Drawing goes through the container, with a
 * few helper elements kept beside it.
 */
#include <shapekit/GE_Angle.h>
#include <shapekit/GE_Arrow.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_Interactive.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Measure.h>
#include <shapekit/GE_Point.h>
#include <shapekit/GE_Polygon.h>
#include <shapekit/GE_RECIST.h>
#include <shapekit/GE_Text.h>

#include "GE_Internal.h"

#include <gdi/cursor.h>

GE_Manager::GE_Manager()
    : m_container(nullptr),
      m_active(nullptr),
      m_special(nullptr),
      m_mode(GE_MODE_NONE),
      m_bSpecialMode(false),
      m_dc(nullptr),
      m_milBitmap(nullptr),
      m_volume(nullptr),
      m_bDrawToOutRaster(false),
      m_additional(nullptr),
      m_bZoomTargetShown(false),
      m_bLButton(false),
      m_bRButton(false),
      m_bTextNeeded(false),
      m_bToolSeen(false),
      m_bCtrl(false),
      m_bDisplayZoom(true),
      m_shutterMode(GE_SHUTTER_NONE),
      m_bPixelValueInScreenCoords(false),
      m_bYInverted(true),
      m_pointFormat("%d"),
      m_bWindowActive(true) {
  // The container has to exist first, because the pointer element is constructed with it. That
  // element stays hidden until MouseMove shows it in pixel value mode.
  m_container = new GE_Container(this);
  m_pointer = std::make_unique<GE_PixelValue>(m_container, GE_MODE_PIXELVALUE);
  GE_Vertex start;
  m_pointer->Init(start);
  m_pointer->SetDisplayedFlag(false);
}

// The elements kept outside the container were given its pointer, so they go first and none of
// them outlives it.
GE_Manager::~GE_Manager() {
  m_zoomTarget.reset();
  m_pointer.reset();
  m_ownedAdditional.reset();
  delete m_container;
  m_container = nullptr;
}

// Adds half a pixel to address the pixel's centre: the window position (10, 20) is transformed as
// (10.5, 20.5). Without a container the result stays in screen coordinates.
TI_3Vec GE_Manager::ScreenToImage(POINT point) const {
  const TI_3Vec s(static_cast<float>(point.x) + 0.5f, static_cast<float>(point.y) + 0.5f, 0.0f, 0.0f);
  return m_container ? s * m_container->GetS2IMat() : s;
}

void GE_Manager::StopBackground(int tag) { m_mt.StopBackgroundWait(tag); }

// Choosing a tool forgets the special element, except that the spline tool looks for an existing
// spline to continue. If one is found, the next click away from other elements goes to it instead
// of starting a new spline.
void GE_Manager::SetMode(GE_Mode mode) {
  m_mode = mode;
  m_special = nullptr;
  if (mode == GE_MODE_SPLINE && m_container)
    m_special = dynamic_cast<GE_Interactive*>(m_container->GetElementOfType(GE_MODE_SPLINE, -1));
}

// Detects the change between no tool and some tool, and returns true just once for each change.
// m_bToolSeen remembers the last state seen. MouseMove and Draw both call this, so whichever comes
// first does the cleanup of leaving a tool: background work is stopped, the handles are hidden and
// the active element is released.
bool GE_Manager::VerifySensibility() {
  if (!m_bToolSeen) {
    if (m_mode != GE_MODE_NONE) {
      m_bToolSeen = true;
      return true;
    }
    return false;
  }
  if (m_mode == GE_MODE_NONE) {
    StopBackground(kStopLeavingTool);
    m_container->HideAllVertices();
    m_active = nullptr;
    m_container->SetActiveElement(nullptr);
    m_bToolSeen = false;
    return true;
  }
  return false;
}

// An element near the mouse wins over the special one, so handles can still be grabbed while a
// special element is waiting. A click in empty space goes to the special element, and only if
// there is none does the caller create a new element.
bool GE_Manager::UpdateNewActiveElement(const GE_Vertex& vertex) {
  GE_Interactive* target = m_container->GetNearbyActivableElement(vertex, nullptr);
  if (target == nullptr) target = m_special;
  if (target == nullptr) return false;
  m_active = target;
  m_container->SetActiveElement(target);
  target->LButtonDown(vertex);
  return true;
}

// Returns true when an element took the press, whether found or newly created. False means zoom
// mode, or a mode for which CreateNewElement makes nothing.
bool GE_Manager::LButtonDown(POINT point) {
  m_container->HideAllVertices();
  m_bLButton = true;
  m_bTextNeeded = false;
  if (m_mode == GE_MODE_ZOOM) {
    SetZoomOn(point);
    return false;
  }
  GE_Vertex mouse(ScreenToImage(point), GE_COORDS_IMAGE);
  if (UpdateNewActiveElement(mouse)) return true;
  GE_Interactive* element = CreateNewElement();
  if (element == nullptr) return false;
  // Init comes before AddElement, so the container receives an element that already has its
  // starting point.
  element->Init(mouse);
  m_container->AddElement(element, true);
  m_active = element;
  m_container->SetActiveElement(element);
  return true;
}

bool GE_Manager::LButtonUp(POINT point) {
  m_bLButton = false;
  SetZoomOff();
  if (m_active == nullptr) return false;
  TI_3Vec image = ScreenToImage(point);
  m_active->LButtonUp(image);
  // The release's action may have let go of the element: a menu's popup takes the pointer
  // out of the window (the manager's MouseLeave), and its choice may change the mode.
  if (m_active == nullptr) return true;
  // The element itself reports when its last step is done; until then special mode keeps sending
  // it the mouse moves.
  if (m_active->SetDefMode()) m_bSpecialMode = false;
  // A plain click with the line tool ends here: the line spans less than 5 screen pixels, fails
  // its test and is removed again. Elements not marked deletable survive.
  if (!m_active->TestViability()) {
    DeleteActive(true);
    return true;
  }
  return false;
}

// Selects an existing element and passes the press on; the right button creates nothing.
bool GE_Manager::RButtonDown(POINT point) {
  m_bRButton = true;
  const TI_3Vec image = ScreenToImage(point);
  GE_Interactive* nearest = m_container->GetNearbyActivableElement(image, nullptr);
  if (nearest == nullptr) return false;
  m_active = nearest;
  m_container->SetActiveElement(nearest);
  return nearest->RButtonDown(image);
}

bool GE_Manager::RButtonUp(POINT /*point*/) {
  m_bRButton = false;
  return false;
}

// Returns whether something changed that needs drawing. Leaving the tool ends the move at once,
// while entering one continues with the normal handling below.
bool GE_Manager::MouseMove(POINT point) {
  const TI_3Vec image = ScreenToImage(point);
  GE_Vertex mouse(image, GE_COORDS_IMAGE);
  if (m_mode == GE_MODE_PIXELVALUE) m_pointer->SetDisplayedFlag(true);
  if (VerifySensibility() && m_mode == GE_MODE_NONE) return true;
  bool handlesChanged = false;
  if (m_mode == GE_MODE_ZOOM) {
    // SetZoomOn creates the target but does not show it; the first move after the press does.
    if (m_bDisplayZoom) m_bZoomTargetShown = m_zoomTarget != nullptr;
  } else if (m_mode != GE_MODE_NONE) {
    m_pointer->SetImageCoords(0, image);
    // While an element is being dragged the handles of the others are left alone, so they do not
    // flicker as the mouse passes over them.
    if (!(m_bLButton && m_active)) {
      handlesChanged = m_container->TestVertexVisibility(mouse);
      if (m_mode == GE_MODE_PIXELVALUE) handlesChanged = true;
    }
    // In special mode the element follows the mouse without the button, which lets tools of
    // several clicks show their next step. Handles are switched on explicitly, because the
    // visibility test above is skipped during a drag.
    if (m_bLButton || m_bSpecialMode) {
      if (m_active == nullptr) return false;
      m_active->Modify(mouse);
      m_active->Invalidate();
      m_active->SetVerticesVisibility(true);
      return true;
    }
  }
  // Hover: the nearest activable element becomes the active one.
  bool changed = false;
  GE_Interactive* nearest = m_container->GetNearbyActivableElement(image, &changed);
  // With the same element under the mouse, only a change of handles or one reported by the
  // container asks for a redraw.
  if (nearest == m_active) return changed || handlesChanged;
  // Background work is stopped before the active element is exchanged.
  StopBackground(kStopHoverChange);
  m_active = nearest;
  m_container->SetActiveElement(nearest);
  return true;
}

bool GE_Manager::Draw(FWK::IGraphics* graphics) {
  VerifySensibility();
  bool result = true;
  if (m_mode == GE_MODE_PIXELVALUE && !m_bLButton) result = m_pointer->Draw(graphics);
  // Kept in its own variable so that the container is drawn even if result is already true;
  // written inside the || it would be skipped. The zoom target and the additional element follow
  // and so lie on top.
  const bool drawn = m_container->Draw(graphics);
  result = result || drawn;
  if (m_bZoomTargetShown && m_zoomTarget) m_zoomTarget->Draw(graphics);
  if (m_additional) m_additional->Draw(graphics);
  return result;
}

// The constructor gives the clone a container of its own, which Copy then replaces with a clone of
// this one's.
GE_Manager* GE_Manager::Clone() const {
  auto* clone = new GE_Manager();
  clone->Copy(this);
  clone->m_bWindowActive = true;
  return clone;
}

// Replaces the container and everything that refers to it. The active and special pointers are
// cleared rather than copied, because the other manager's point into the other container, and the
// mode starts again at GE_MODE_NONE. The device context, bitmap and volume are taken over as they
// are, so both managers refer to the same ones.
void GE_Manager::Copy(const GE_Manager* other) {
  if (other == nullptr || other == this) return;
  delete m_container;
  m_container = nullptr;
  m_active = nullptr;
  m_special = nullptr;
  m_mode = GE_MODE_NONE;
  m_zoomTarget.reset();
  m_bZoomTargetShown = false;
  m_bSpecialMode = other->m_bSpecialMode;
  m_dc = other->m_dc;
  m_milBitmap = other->m_milBitmap;
  m_raster = other->m_raster;
  m_volume = other->m_volume;
  m_outRaster = other->m_outRaster;
  m_bDrawToOutRaster = other->m_bDrawToOutRaster;
  m_bLButton = other->m_bLButton;
  m_bRButton = other->m_bRButton;
  m_bTextNeeded = other->m_bTextNeeded;
  m_bToolSeen = other->m_bToolSeen;
  m_bCtrl = other->m_bCtrl;
  m_bDisplayZoom = other->m_bDisplayZoom;
  m_shutterMode = other->m_shutterMode;
  m_bPixelValueInScreenCoords = other->m_bPixelValueInScreenCoords;
  m_bYInverted = other->m_bYInverted;
  m_pointFormat = other->m_pointFormat;
  m_bWindowActive = other->m_bWindowActive;
  m_container = other->m_container->Clone(this);
  // The pointer element stays this manager's own; it now reads the new container.
  m_pointer->SetContainer(m_container);
  // The clone of the additional element belongs to this manager.
  m_ownedAdditional.reset(other->m_additional ? other->m_additional->Clone() : nullptr);
  // Draw uses m_additional, which has to point to the clone owned here and not to the other
  // manager's element.
  m_additional = m_ownedAdditional.get();
}

// Drops the pointers to elements that the reset removes. The special element is released only if
// the container held it before and no longer does; one that lives outside the container is kept.
void GE_Manager::Reset() {
  if (m_active && m_active->IsResettable()) m_active = nullptr;
  const bool specialHeld = m_container->Holds(m_special);
  m_container->Reset();
  if (specialHeld && !m_container->Holds(m_special)) m_special = nullptr;
  if (m_active && !m_container->Holds(m_active)) m_active = nullptr;
  InitContainer();
}

// Ends special mode in any case, even if nothing is deleted. With onlyCreatedHere set, elements
// without the deletable mark stay; CreateNewElement sets that mark.
void GE_Manager::DeleteActive(bool onlyCreatedHere) {
  m_bSpecialMode = false;
  if (m_active == nullptr) return;
  if (onlyCreatedHere && !m_active->IsDeletable()) return;
  // Type and number are read before the deletion, since the element is gone when the renumbering
  // needs them. The pointers are cleared first too, so nothing called during the deletion can
  // reach the element through this manager.
  const GE_Mode mode = m_active->GetType();
  const int serial = m_active->GetSerialNumber();
  GE_Interactive* element = m_active;
  if (m_special == element) m_special = nullptr;
  m_active = nullptr;
  m_bTextNeeded = false;
  m_container->DeleteElement(element);
  m_container->RecalculateSerialNums(mode, serial);
}

void GE_Manager::InitContainer() {}

unsigned int GE_Manager::GetID() { return m_container->GetID() + m_pointer->GetID(); }

void GE_Manager::ProjectOnPlane(TI_3Vec* plane) {
  if (m_container) m_container->ProjectOnPlane(plane);
}

// Returns the shape it was given, so that a creation can be wrapped in a single expression.
GE_Shape* GE_Manager::WithShutter(GE_Shape* shape) const {
  shape->SetShutterMode(m_shutterMode);
  return shape;
}

// Beside making the element, each case sets up how the following events are routed: m_bSpecialMode
// for tools that follow the mouse between clicks, m_special for tools that also receive clicks in
// empty space, and m_bTextNeeded for those that need a text. Modes without a case, such as
// GE_MODE_ZOOM, give null.
GE_Interactive* GE_Manager::CreateNewElement() {
  GE_Interactive* element = nullptr;
  switch (m_mode) {
    case GE_MODE_LINE: element = new GE_Line(m_container, GE_MODE_LINE); break;
    // The mode of the tool and the type of the element differ here, so code that compares m_mode
    // with GetType will not match them.
    case GE_MODE_SIMPLEARROW_TOOL: element = new GE_SimpleArrow(m_container, GE_MODE_SIMPLEARROW); break;
    case GE_MODE_ARROW:
      element = new GE_Arrow(m_container);
      m_bTextNeeded = true;
      break;
    case GE_MODE_ANGLE:
      element = new GE_Angle(m_container);
      m_bSpecialMode = true;
      break;
    case GE_MODE_CALIPER:
      element = new GE_Caliper(m_container);
      m_bSpecialMode = true;
      break;
    case GE_MODE_ORTHOGONALDISTANCE:
      element = new GE_OrthogonalDistance(m_container, 5, GE_MODE_ORTHOGONALDISTANCE);
      m_bSpecialMode = true;
      break;
    case GE_MODE_DISTANCERATIO:
      element = new GE_DistanceRatio(m_container, GE_MODE_DISTANCERATIO);
      m_bSpecialMode = true;
      m_special = element;
      break;
    case GE_MODE_SPLINE:
      element = new GE_Spline(m_container);
      m_special = element;
      break;
    case GE_MODE_POLYGON:
      element = WithShutter(new GE_Polygon(m_container));
      m_special = element;
      break;
    case GE_MODE_FREEHAND:
      element = new GE_Freehand(m_container, GE_MODE_FREEHAND);
      m_bSpecialMode = true;
      break;
    case GE_MODE_RECIST_MANUAL:
      element = new GE_RECIST_Manual(m_container, 7, GE_MODE_RECIST_MANUAL);
      m_bSpecialMode = true;
      break;
    case GE_MODE_RECIST_CONTOUR:
      element = new GE_RECIST_Contour(m_container, GE_MODE_RECIST_CONTOUR);
      m_bSpecialMode = true;
      break;
    case GE_MODE_RECTANGLE: element = WithShutter(new GE_Rectangle(m_container)); break;
    case GE_MODE_ELLIPSE: element = WithShutter(new GE_Ellipse(m_container, 4, GE_MODE_ELLIPSE)); break;
    case GE_MODE_CIRCLE: element = WithShutter(new GE_Circle(m_container, 2, GE_MODE_CIRCLE)); break;
    case GE_MODE_3POINTCIRCLE:
      element = WithShutter(new GE_3PointCircle(m_container, 3, GE_MODE_3POINTCIRCLE));
      m_bSpecialMode = true;
      m_special = element;
      break;
    case GE_MODE_LINEFIRST: element = new GE_LineFirst(m_container); break;
    case GE_MODE_LINECENTER: element = new GE_LineCenter(m_container, GE_MODE_LINECENTER); break;
    case GE_MODE_LINEPREVIOUS: element = new GE_LinePrevious(m_container); break;
    case GE_MODE_PIXELVALUE: element = new GE_PixelValue(m_container, GE_MODE_PIXELVALUE); break;
    case GE_MODE_TEXT:
      element = new GE_Text(m_container, GE_MODE_TEXT);
      m_bTextNeeded = true;
      break;
    case GE_MODE_CROSS: element = new GE_Cross(m_container); break;
    case GE_MODE_STEP: element = new GE_Step(m_container); break;
    default: break;
  }
  // Allows DeleteActive(true) to remove the element if it is abandoned or too small.
  if (element) element->SetDeletable(true);
  return element;
}

// True if the active element stays the same, even when that is none, or if a new one was found;
// false only when the selection was lost.
bool GE_Manager::SetActiveElement(POINT point) {
  GE_Interactive* nearest = m_container->GetNearbyElement(ScreenToImage(point), nullptr);
  if (nearest == m_active) return true;
  m_active = nearest;
  m_container->SetActiveElement(nearest);
  return m_active != nullptr;
}

void GE_Manager::SetActiveSpecialElement(GE_Interactive* element) {
  m_active = element;
  m_special = element;
  m_container->SetActiveElement(element);
  m_bSpecialMode = true;
}

// ShowCursor changes a counter and the cursor is visible while that is 0 or more. One call may not
// be enough, so the loops run until the sign is right: from -3, showing takes three calls.
void GE_Manager::ShowMouseCursor(bool show) {
  if (show) {
    while (ShowCursor(TRUE) < 0) {
    }
  } else {
    while (ShowCursor(FALSE) >= 0) {
    }
  }
}

// Only arrows and text elements take a text. An arrow accepts an empty one, but a text element
// without text has nothing to show, so it is deleted and the result is false.
bool GE_Manager::SetText(const char* text) {
  if (m_active == nullptr) return false;
  if (m_active->GetType() == GE_MODE_ARROW) {
    auto* arrow = dynamic_cast<GE_Arrow*>(m_active);
    if (arrow == nullptr) return false;
    arrow->SetText(text);
    return true;
  }
  if (m_active->GetType() == GE_MODE_TEXT) {
    auto* element = dynamic_cast<GE_Text*>(m_active);
    if (element == nullptr) return false;
    if (text != nullptr && *text != '\0') {
      element->SetText(text);
      return true;
    }
    DeleteActive(true);
    return false;
  }
  return false;
}

// Removes an element that is still being built or is too small, then hides the handles of the
// rest.
void GE_Manager::TidyUp() {
  if (m_bSpecialMode || (m_active && !m_active->TestViability())) DeleteActive(true);
  m_container->HideAllVertices();
}

// Leaving the window cancels an element of several steps, since its next move or click may never
// arrive. Finished elements are only released.
void GE_Manager::MouseLeave() {
  if (m_bSpecialMode) DeleteActive(true);
  m_pointer->SetDisplayedFlag(false);
  m_container->HideAllVertices();
  m_active = nullptr;
  m_container->SetActiveElement(nullptr);
}

// The target is fixed in screen coordinates, at the centre of the pressed pixel, so it stays in
// place while the zoom changes the image transformation.
void GE_Manager::SetZoomOn(POINT point) {
  SetZoomOff();
  m_zoomTarget = std::make_unique<GE_Target>(m_container);
  GE_Color white(0xFFFFFFu);
  white.SetGrayscale(255);
  m_zoomTarget->SetColor(white);
  m_zoomTarget->SetVertex(0, GE_Vertex(TI_3Vec(static_cast<float>(point.x) + 0.5f, static_cast<float>(point.y) + 0.5f, 0.0f, 0.0f),
                                       GE_COORDS_SCREEN));
}

void GE_Manager::SetZoomOff() {
  m_bZoomTargetShown = false;
  m_zoomTarget.reset();
}

void GE_Manager::AddElement(GE_Base* element) { m_container->AddElement(element, true); }

int GE_Manager::GetElementsNumber() const { return m_container ? m_container->GetElementsNumber() : 0; }

void GE_Manager::ApplyTransformation(TI_Mat& m) {
  if (m_container) m_container->ApplyTransformation(m);
}

// The pointers are checked while the elements still exist; after the deletion GetType could not be
// called on them.
void GE_Manager::DeleteAllOfType(GE_Mode mode) {
  if (m_container == nullptr) return;
  if (m_active && m_active->GetType() == mode) m_active = nullptr;
  if (m_special && m_special->GetType() == mode) m_special = nullptr;
  m_container->DeleteAllOfType(mode);
}

void GE_Manager::DeleteAllOfLayer(unsigned int layers) {
  if (m_container == nullptr) return;
  // An element matches if it has every bit of the mask: a mask of 3 matches layers 3 and 7 but not
  // 1. A mask of 0 matches any element.
  auto hit = [layers](const GE_Base* e) { return e && (static_cast<unsigned int>(e->GetLayers()) & layers) == layers; };
  if (hit(m_active)) m_active = nullptr;
  if (hit(m_special) && m_container->Holds(m_special)) m_special = nullptr;
  m_container->DeleteAllOfLayer(layers);
}

void GE_Manager::SetDisplayedLayers(int mask) {
  if (m_container) m_container->SetDisplayedLayers(mask);
}

int GE_Manager::GetDisplayedLayers() const { return m_container ? m_container->GetDisplayedLayers() : 0; }

void GE_Manager::SetDisplayArea(TI_Rect* area) {
  if (m_container) m_container->SetDisplayArea(area);
}

void GE_Manager::SetI2SMat(TI_Mat& i2s) { m_container->SetI2SMat(i2s); }
void GE_Manager::SetPixelSize(float x, float y) { m_container->SetPixelSize(x, y); }
void GE_Manager::GetPixelSize(float& x, float& y) const { m_container->GetPixelSize(x, y); }
void GE_Manager::SetPenSize(unsigned int size) { m_container->GetProperties()->GetPen().SetSize(size); }
void GE_Manager::SetTextSize(unsigned int size) { m_container->GetProperties()->GetTextFont().SetSize(size); }
void GE_Manager::SetTextFont(const char* faceName) { m_container->GetProperties()->GetTextFont().SetFaceName(faceName); }
void GE_Manager::SetIconSize(int size) { m_container->GetProperties()->m_iIconSize = size; }
void GE_Manager::EnableStaticColorWhite(bool on) { m_container->GetProperties()->EnableStaticColorWhite(on); }
void GE_Manager::SetRaster(TI_Raster raster) { m_raster = raster; }
void GE_Manager::SetOutRaster(TI_Raster raster) { m_outRaster = raster; }

void GE_Manager::SetWindowActive(bool active) {
  // Without this check a repeated notice would invalidate the container for nothing.
  if (active == m_bWindowActive) return;
  m_bWindowActive = active;
  m_container->Invalidate();
}

void GE_Manager::SetPointerStringFormat(const CString& format) { m_pointer->SetStringFormat(format); }

// The caller keeps ownership of the element passed in. A clone left from Copy is deleted when it
// is replaced, but passing that same clone again keeps it alive.
void GE_Manager::SetAdditionalElement(GE_Base* element) {
  if (element != m_ownedAdditional.get()) m_ownedAdditional.reset();
  m_additional = element;
}

// ---- GE_ManagerArray ---------------------------------------------------------------

GE_ManagerArray::~GE_ManagerArray() { Clear(); }

void GE_ManagerArray::AddManager(std::shared_ptr<GE_Manager> manager) { m_managers.push_back(std::move(manager)); }

// An index past the end gives an empty pointer, so callers have to test the result.
std::shared_ptr<GE_Manager> GE_ManagerArray::operator[](unsigned int index) const {
  if (index >= m_managers.size()) return nullptr;
  return m_managers[index];
}

// Releases this array's share only; a manager also held elsewhere lives on.
void GE_ManagerArray::Clear() { m_managers.clear(); }

// ---- GE_ManagerDbg -----------------------------------------------------------------

GE_ManagerDbg::~GE_ManagerDbg() = default;

// Plays two line drags through the normal mouse handlers, giving the crossing diagonals of a 100
// by 100 square. The points are image coordinates, so the lambda converts them to the window
// positions that the handlers expect. The last move takes the mouse away from both lines.
void GE_ManagerDbg::Init() {
  SetMode(GE_MODE_LINE);
  const TI_Mat& i2s = m_container->GetI2SMat();
  auto screen = [&i2s](float x, float y) {
    const TI_3Vec s = TI_3Vec(x, y, 0.0f, 0.0f) * i2s;
    return POINT{ge::Trunc(s.x), ge::Trunc(s.y)};
  };
  LButtonDown(screen(0, 0));
  MouseMove(screen(100, 100));
  LButtonUp(screen(100, 100));
  LButtonDown(screen(100, 0));
  MouseMove(screen(0, 100));
  LButtonUp(screen(0, 100));
  MouseMove(screen(0, 500));
}
