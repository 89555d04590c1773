// The MPR element manager (landmarks, the plane lines, the curve of a curved reformat)
// and the small MPR elements: the thickness button, the reference point and the
// landmarks with their button. The plane line and its bullets are in MPR_GE_Line.cpp.
#include <reslicer/MPR_GE.h>

#include "MPR_GE_Internal.h"

#include <reslicer/MPR_GE_Frame.h>
#include <reslicer/MPR_GE_RECIST.h>

#include <foundation/AppColorsElements.h>
#include <foundation/AppColorsSystem.h>
#include <foundation/GBrush.h>
#include <foundation/GPen.h>
#include <foundation/IGraphics.h>
#include <raycaster/Vol_ExportProtocol.h>
#include <raycaster/Vol_Params.h>
#include <rastercore/TI_Box.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Polygon.h>
#include <shapekit/GE_Properties.h>
#include <rastercore/TI_Spline.h>
#include <win32/cnumbers.h>

#include <libintl.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Call-site tags of the background stops of the drags.
constexpr int kStopCurvePress = 11;
constexpr int kStopCurveRelease = 12;
constexpr int kStopRefPointDrag = 13;
// Call-site tag of the background stop before elements are deleted (the passes draw them).
constexpr int kStopElementDelete = 14;
constexpr float kInnerMargin = 0.6f;  // voxels between the reference point and the box faces
constexpr float kLandmarkDepth = 0.1f;  // screen depth within which a landmark is on the plane

// dgettext returns its argument when no translation is found, so the English text is the fallback.
const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

using mprge::ManagerOf;

}  // namespace

// ---- manager --------------------------------------------------------------------------------

MPR_GE_Manager::MPR_GE_Manager() {
  // The hover probe reads the volume, and refuses in a thick slab.
  m_bPixelValueInScreenCoords = true;
  // The probe is held by the manager itself, apart from the probes CreateNewElement makes for the
  // user, and it starts hidden.
  m_pointer = std::make_unique<MPR_GE_VoxelValue>(m_container, GE_MODE_PIXELVALUE);
  GE_Vertex start;
  m_pointer->Init(start);
  m_pointer->SetDisplayedFlag(false);
}

MPR_GE_Manager::~MPR_GE_Manager() = default;

// Without an installed callback the answer is false.
bool MPR_GE_Manager::LandmarkCallback(GE_Base* element) {
  return m_landmarkCB ? m_landmarkCB(m_landmarkData, element) : false;
}

namespace {

// The callback's own result is dropped: the press counts as handled even when no landmark callback
// is installed.
bool LandmarkButtonPressed(void* user, GE_Base* button) {
  static_cast<MPR_GE_Manager*>(user)->LandmarkCallback(button);
  return true;
}

}  // namespace

// Takes the number that the next landmark will get, so it must run before that landmark is added,
// an order CreateNewLandmark keeps. Were the landmark added first, its button would show a number
// one too high.
MPR_GE_LandmarkButton* MPR_GE_Manager::CreateNewLandmarkButton() {
  const int n = m_container->CreateNewSerialNumber(static_cast<GE_Mode>(MPR_GE_ModeLandmark));
  if (m_params) m_params->SetLandmarkCount(n);
  auto* button = new MPR_GE_LandmarkButton(m_container);
  const GE_Properties* properties = m_container->GetProperties();
  const float s = properties ? static_cast<float>(properties->GetTextFont().GetSize()) : 0.0f;
  button->SetXPos(30);
  // Rows are stacked by number, 1.2 times (font size + 2) apart. With size 12, button 1 gets 14 *
  // 1.2 * 3 = 50.4 and so y = -60; button 2 gets 67.2 and so y = -77.
  button->SetYPos(-(10 + static_cast<int>((s + 2.0f) * 1.2f * static_cast<float>(n + 2))));
  char text[16];
  KxSnprintfC(text, sizeof text, "%d", n);
  button->SetText(0, text, -1);
  button->SetCallback(&LandmarkButtonPressed, this, -1);
  AddElement(button);
  return button;
}

bool MPR_GE_Manager::GetLandmark(int n, TI_3Vec* point) const {
  if (!m_container || !point) return false;
  auto* landmark = dynamic_cast<MPR_GE_Landmark*>(m_container->GetElementOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmark), n));
  // Landmark numbers start at 1. The range is tested apart from the lookup because
  // GetElementOfType is also called with -1, as in UpdateSpline, where no particular number is
  // meant. On failure the output point is left untouched.
  if (!landmark || n < 1) return false;
  *point = landmark->GetImageCoords(0);
  return true;
}

void MPR_GE_Manager::ResetLandmarks() {
  // A command from outside the image windows (whose input handlers stop the passes): a full
  // pass may still be drawing these elements.
  m_mt.StopBackgroundWait(kStopElementDelete);
  // The buttons go first, since they refer to landmarks and must not outlive them.
  DeleteAllOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmarkButton));
  DeleteAllOfType(static_cast<GE_Mode>(MPR_GE_ModeLandmark));
  if (m_params) m_params->SetLandmarkCount(0);
}

// For a landmark this also keeps the buttons in step. Whichever landmark is deleted, the button
// with the highest number goes and the others are linked again by number. With three landmarks and
// the second one active, button 3 is removed and buttons 1 and 2 are tied to the landmarks that
// then answer to 1 and 2.
void MPR_GE_Manager::DeleteActive(bool onlyCreatedHere) {
  // The delete key and the menus reach here outside the image windows' input handlers,
  // which stop the passes: a full pass may still be drawing the element.
  m_mt.StopBackgroundWait(kStopElementDelete);
  if (!m_active || m_active->GetType() != static_cast<GE_Mode>(MPR_GE_ModeLandmark) || !m_container) {
    GE_Manager::DeleteActive(onlyCreatedHere);
    return;
  }
  const auto buttonMode = static_cast<GE_Mode>(MPR_GE_ModeLandmarkButton);
  const auto landmarkMode = static_cast<GE_Mode>(MPR_GE_ModeLandmark);
  // The next free number less one is the highest button number in use. With no buttons m is 0, and
  // the test of m below then prevents a deletion.
  const int m = m_container->CreateNewSerialNumber(buttonMode) - 1;
  if (GE_Base* last = m_container->GetElementOfType(buttonMode, m); last && m >= 1) m_container->DeleteElement(last);
  GE_Manager::DeleteActive(true);
  // The links must be renewed after the deletion, as one of them may still lead to the deleted
  // landmark. A number with no landmark gives its button a null link.
  for (int i = 1; i < m; ++i) {
    auto* button = dynamic_cast<MPR_GE_LandmarkButton*>(m_container->GetElementOfType(buttonMode, i));
    if (button)
      button->SetLandmark(dynamic_cast<MPR_GE_Landmark*>(m_container->GetElementOfType(landmarkMode, i)));
  }
  if (m_params) m_params->SetLandmarkCount(std::max(m - 1, 0));
}

// Parameters that are not MPR_Params still get a line, but with colour 0 and, for the oblique
// type, no thickness.
void MPR_GE_Manager::AddLine(MPR_GE_Line_Type type, const std::shared_ptr<Vol_Params>& params) {
  if (!m_container || !params) return;
  auto* line = new MPR_GE_Line(m_container, type, params);
  auto* mpr = dynamic_cast<MPR_Params*>(params.get());
  unsigned int colour = 0;
  if (mpr) {
    switch (type) {
      case MPR_GE_Line_Oblique: colour = mpr->GetColOblique(); break;
      case MPR_GE_Line_Axial: colour = mpr->GetColAxial(); break;
      case MPR_GE_Line_Sagittal: colour = mpr->GetColSagittal(); break;
      case MPR_GE_Line_Coronal: colour = mpr->GetColCoronal(); break;
    }
    // The line receives the address of the thickness rather than its value, so it follows later
    // changes in the parameters.
    if (type == MPR_GE_Line_Oblique) line->SetThickness(mpr->GetThicknessPointer());
  }
  GE_Color c(colour);
  c.CalcGrayscale();
  line->SetColor(c);
  m_container->AddElement(line, true);
  // The bullets are an element of their own next to the line, so they need the colour and the
  // registration separately. A line may have none.
  if (MPR_GE_LineBullets* bullets = line->GetBullets()) {
    bullets->SetColor(c);
    AddElement(bullets);
  }
}

// The parameters are updated before the callback runs, so the callback already sees the new
// recentring mode and the released orientation.
void MPR_GE_Manager::LineModification() {
  if (m_params) {
    m_params->SetRecenter(m_params->GetRole() == MPR_Role_Reference ? 0 : 2);
    m_params->SetFixedOrientation(0);
  }
  if (m_lineModifCB) m_lineModifCB(m_lineModifData);
}

// The clone gets a parameter object of its own, filled from the current one, and m_params and
// m_ownParams of the clone both refer to it. Its elements thus read this copy and not the object
// the live window works on. If there are no parameters, both stay null.
GE_Manager* MPR_GE_Manager::Clone() const {
  auto* clone = new MPR_GE_Manager();
  clone->Copy(this);
  if (m_params) {
    clone->m_ownParams = std::make_shared<MPR_Params>();
    clone->m_ownParams->Backup(m_params.get());
  }
  clone->m_params = clone->m_ownParams;
  clone->m_box = m_box;
  clone->m_landmarkLimit = m_landmarkLimit;
  clone->SetWindowActive(true);
  return clone;
}

// Returns a landmark that is not yet in the container; the caller has to add it. Its button, by
// contrast, is already added here. Null means no container or a reached limit.
MPR_GE_Landmark* MPR_GE_Manager::CreateNewLandmark() {
  if (!m_container) return nullptr;
  const int n = m_container->CreateNewSerialNumber(static_cast<GE_Mode>(MPR_GE_ModeLandmark));
  // The limit is inclusive: with a limit of 3, number 3 is still created and number 4 is refused.
  // The test comes before the allocations, so a refusal leaves no button behind.
  if (n > m_landmarkLimit) return nullptr;
  auto* landmark = new MPR_GE_Landmark(m_container, static_cast<GE_Mode>(MPR_GE_ModeLandmark));
  CreateNewLandmarkButton()->SetLandmark(landmark);
  return landmark;
}

bool MPR_GE_Manager::AddLandmark(const TI_3Vec& point) {
  MPR_GE_Landmark* landmark = CreateNewLandmark();
  if (!landmark) return false;
  // The position is set before the element is added, so it never sits in the container without
  // coordinates.
  landmark->SetImageCoords(0, point);
  AddElement(landmark);
  return true;
}

// The result is null in landmark mode once the limit is reached, so callers must expect that.
GE_Interactive* MPR_GE_Manager::CreateNewElement() {
  GE_Interactive* element = nullptr;
  if (GetMode() == static_cast<GE_Mode>(MPR_GE_ModeLandmark)) return CreateNewLandmark();
  if (GetMode() == GE_MODE_PIXELVALUE) {
    element = new MPR_GE_VoxelValue(m_container, GE_MODE_PIXELVALUE);
    element->SetDeletable(true);
    return element;
  }
  if (GetMode() == GE_MODE_RECIST_CONTOUR) {
    // A reformat has no stored pixels: the contour measures its geometry only.
    element = new MPR_GE_RECIST_Contour(m_container, GE_MODE_RECIST_CONTOUR);
    element->SetDeletable(true);
    SetSpecialMode(true);
    return element;
  }
  element = Vol_GE_Manager::CreateNewElement();
  // The curve must not go through the ordinary delete command; ForgetCurveElements removes it
  // together with the manager's special element.
  if (element && element->GetType() == GE_MODE_SPLINE) element->SetDeletable(false);
  return element;
}

// The base class handles the press first, because the code below depends on which element that
// press made active.
bool MPR_GE_Manager::LButtonDown(POINT point) {
  const bool result = GE_Manager::LButtonDown(point);
  if (m_active && m_active->GetType() == static_cast<GE_Mode>(Vol_GE_ModeVoxelValue)) ShowMouseCursor(false);
  auto* curve = m_active && m_active->GetType() == GE_MODE_SPLINE ? dynamic_cast<GE_Spline*>(m_active) : nullptr;
  TI_Spline* drawn = m_params ? m_params->GetDrawnCurve() : nullptr;
  if (curve && drawn) {
    // The drawn curve belongs to the shared parameters, so the background passes are halted before
    // it is overwritten.
    m_mt.StopBackgroundWait(kStopCurvePress);
    curve->GetSpline(*drawn);
    drawn->Invalidate();
    // Again an address, so the width shown along the curve follows the parameter.
    curve->SetParallelDistance(m_params->GetCurveThicknessPointer());
  }
  return result;
}

// True is returned only when a curve is active; the base class's result is not passed on. The
// curve is copied to the parameters before the callback, which can therefore read the final shape.
bool MPR_GE_Manager::LButtonUp(POINT point) {
  Vol_GE_Manager::LButtonUp(point);
  auto* curve = m_active && m_active->GetType() == GE_MODE_SPLINE ? dynamic_cast<GE_Spline*>(m_active) : nullptr;
  if (!curve) return false;
  m_mt.StopBackgroundWait(kStopCurveRelease);
  if (TI_Spline* drawn = m_params ? m_params->GetDrawnCurve() : nullptr) {
    curve->GetSpline(*drawn);
    drawn->Invalidate();
  }
  if (m_splineModifCB) m_splineModifCB(m_lineModifData);
  return true;
}

namespace {

// The special element is cleared before the deletion, otherwise the manager would keep a pointer
// to a deleted curve.
void ForgetCurveElements(GE_Manager& manager) {
  if (GE_Interactive* special = manager.GetSpecialElement())
    if (special->GetType() == GE_MODE_SPLINE) manager.SetSpecialElement(nullptr);
  manager.DeleteAllOfType(GE_MODE_SPLINE);
}

}  // namespace

// Replaces the curve element by one built from the drawn curve of the parameters. Old elements are
// removed even when there is no curve to show.
void MPR_GE_Manager::SetSpline() {
  ForgetCurveElements(*this);
  // Only a curve the user draws is edited here; a vessel's centre line has its own element.
  TI_Spline* curve = m_params ? m_params->GetDrawnCurve() : nullptr;
  if (!curve || curve->IsEmpty() || !m_container) return;
  auto* element = new GE_Spline(m_container);
  element->SetDeletable(false);
  SetSpecialElement(element);
  m_container->AddElement(element, true);
  element->SetVerticesVisibility(false);
  UpdateSpline();
  // Must come after UpdateSpline, which clears this flag. It makes the next ResetInteractiveSpline
  // spare the new curve.
  m_splineJustSet = true;
}

// Carries the curve from the parameters to the element, the reverse of what the mouse handlers do.
void MPR_GE_Manager::UpdateSpline() {
  auto* element = m_container ? dynamic_cast<GE_Spline*>(m_container->GetElementOfType(GE_MODE_SPLINE, -1)) : nullptr;
  TI_Spline* curve = m_params ? m_params->GetDrawnCurve() : nullptr;
  if (element && curve) {
    curve->SetNormal(m_params->GetNormal()->Vec());
    // The element is refreshed only from a newer curve. With element identifier 4 and curve
    // identifier 7 the shape is copied and 7 is taken over; with equal identifiers the element
    // keeps its shape.
    if (element->GetID() < curve->GetID()) {
      element->SetSpline(*curve);
      element->SetID(curve->GetID());
    }
  }
  m_splineJustSet = false;
}

// The first call after SetSpline merely uses up the flag and returns, so the curve just installed
// survives one reset. Without the flag, the element and the curve are both cleared.
void MPR_GE_Manager::ResetInteractiveSpline() {
  if (m_splineJustSet) {
    m_splineJustSet = false;
    return;
  }
  ForgetCurveElements(*this);
  if (m_params && m_params->GetCurve()) {
    m_params->GetCurve()->Reset();
    // No unsigned identifier is below 0, so if this is also the drawn curve, UpdateSpline copies
    // nothing from it until its identifier grows.
    m_params->GetCurve()->SetID(0u);
  }
}

// ---- thickness button -----------------------------------------------------------------------

MPR_GE_Thickness::MPR_GE_Thickness(GE_Container* container)
    : GE_TextButton(container, static_cast<GE_Mode>(MPR_GE_ModeThickness)) {}

// A frozen button points into itself: m_thickness to m_frozenPointer, and that to m_frozen. A
// plain member copy would point into the source object and dangle once that is deleted, so the
// chain is rebuilt on the copy's own members.
MPR_GE_Thickness::MPR_GE_Thickness(const MPR_GE_Thickness& other)
    : GE_TextButton(other), m_thickness(other.m_thickness), m_frozen(other.m_frozen) {
  if (other.m_thickness == &other.m_frozenPointer) {
    m_frozenPointer = &m_frozen;
    m_thickness = &m_frozenPointer;
  }
}

MPR_GE_Thickness::~MPR_GE_Thickness() = default;

bool MPR_GE_Thickness::Draw(FWK::IGraphics* graphics) {
  // Written as a negated >= so that a NaN thickness is refused along with values below 0.01.
  if (!m_thickness || !*m_thickness || !(**m_thickness >= 0.01f)) return false;
  char text[88];
  KxSnprintfC(text, sizeof text, "%s %0.2f mm.", Tr("Th."), static_cast<double>(**m_thickness));
  // The text is rebuilt at each drawing from the current value; 2.5 gives "Th. 2.50 mm." when
  // untranslated. The active text is set as well, so it does not lag behind.
  SetText(0, text, -1);
  SetActiveText(0, text);
  return GE_TextButton::Draw(graphics);
}

// Freezes the thickness: the clone shows the value of this moment even if the parameter changes or
// goes away later. With no value to read, the pointers stay as copied.
GE_Base* MPR_GE_Thickness::Clone() const {
  auto* clone = new MPR_GE_Thickness(*this);
  if (m_thickness && *m_thickness) {
    clone->m_frozen = **m_thickness;
    clone->m_frozenPointer = &clone->m_frozen;
    clone->m_thickness = &clone->m_frozenPointer;
  }
  return clone;
}

bool MPR_GE_Thickness::RButtonDown(const TI_3Vec&) {
  // The sign tells the callback which mouse button was pressed: negative for right, positive for
  // left. It has to be set before the call.
  m_cbParam = -60;
  return m_callback ? m_callback(m_cbUser, this) : false;
}

bool MPR_GE_Thickness::LButtonDown(const GE_Vertex&) {
  m_cbParam = 60;
  return m_callback ? m_callback(m_cbUser, this) : false;
}

// ---- reference point ------------------------------------------------------------------------

MPR_GE_RefPoint::MPR_GE_RefPoint(GE_Container* container) : Vol_GE_RefPoint(container) {}

MPR_GE_RefPoint::~MPR_GE_RefPoint() = default;

void MPR_GE_RefPoint::Modify(const GE_Vertex& mouse) {
  MPR_GE_Manager* manager = ManagerOf(m_container);
  // The passes are stopped before the parameters change below.
  if (manager) manager->GetMT()->StopBackgroundWait(kStopRefPointDrag);
  GE_Vertex moved(mouse);
  MPR_Params* params = manager ? manager->GetParams().get() : nullptr;
  // In the curve role the mouse position is handed on unchanged.
  if (params && params->GetRole() != MPR_Role_Curve) {
    // Within the plane, back into the (registered) volume box, a fraction of a voxel in from
    // its faces.
    TI_3Vec p = mouse;
    p.w = 0.0f;
    TI_3Vec normal = params->GetNormal()->Vec();
    normal.w = 0.0f;
    const TI_Mat* r = params->GetMatrixPointer();
    if (r) p *= r->Inv();
    const TI_PhysBox central = manager->GetBox()->GetPartialPhysBox(kInnerMargin, kInnerMargin, kInnerMargin);
    central.ReturnToBoxOnPlane(&p, &normal);
    if (r) p *= *r;
    moved = p;
  }
  // Set before the base class moves the point, so the recentring mode is in place when the move
  // takes effect.
  if (params) params->SetRecenter(params->GetRole() == MPR_Role_Reference ? 0 : 2);
  Vol_GE_RefPoint::Modify(moved);
}

// ---- landmarks ------------------------------------------------------------------------------

MPR_GE_Landmark::MPR_GE_Landmark(GE_Container* container, GE_Mode mode) : GE_Point(container, mode) {
  SetCrossSize(5);
  SetPriority(300);
  SetDeletable(true);
  SetWysiwygSupported(true);
}

MPR_GE_Landmark::~MPR_GE_Landmark() = default;

bool MPR_GE_Landmark::Draw(FWK::IGraphics* graphics) {
  // Fired before the depth test, so the callback runs even when the landmark lies off the plane
  // and is not drawn.
  if (HaveCallback() && m_bFireCallbackWhenDrawn) FireCallback();
  if (!graphics || !m_container || GetNImageCoords() < 1) return true;
  TI_3Vec s = GetImageCoords(0);
  s *= m_container->GetI2SMat();
  if (std::fabs(s.z) > kLandmarkDepth) return true;
  GE_Point::Draw(graphics);
  char text[16];
  KxSnprintfC(text, sizeof text, "%d", GetSerialNumber());
  FWK::GFont font = GetTextFont(true);
  graphics->DrawTextShadow(text, static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)), FWK::TEXT_RIGHT,
                           &font);
  return true;
}

// Returns the squared distance on the screen, capped at the hit threshold. A hit makes vertex 0
// active, a miss -1, and changed is raised only when that differs from before; it is never reset
// here.
float MPR_GE_Landmark::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  const float threshold = GetHitThreshold();
  if (!IsActivable() || !m_container || GetNImageCoords() < 1) return threshold;
  // The difference of the screen images of the two points is the linear part's image.
  const TI_Mat& i2s = m_container->GetI2SMat();
  TI_3Vec a = GetImageCoords(0), b = imagePoint;
  a.w = b.w = 0.0f;
  a *= i2s;
  b *= i2s;
  TI_3Vec d = a - b;
  // Depth counts tenfold, so landmarks off the plane are hard to hit. An offset of 2 pixels across
  // and 0.3 in depth gives 4 + 9 = 13.
  d.z *= 10.0f;
  d.w = 0.0f;
  const float value = d.x * d.x + d.y * d.y + d.z * d.z;
  const int before = m_activeVertex;
  m_activeVertex = value < threshold ? 0 : -1;
  if (changed && before != m_activeVertex) *changed = true;
  return value < threshold ? value : threshold;
}

GE_Base* MPR_GE_Landmark::Clone() const {
  auto* clone = new MPR_GE_Landmark(m_container, static_cast<GE_Mode>(MPR_GE_ModeLandmark));
  clone->Copy(this);
  clone->SetCrossSize(GetCrossSize());
  // Draw prints the serial number, so the clone must carry the original's to show the same label.
  clone->SetSerialNumber(GetSerialNumber());
  return clone;
}

MPR_GE_LandmarkButton::MPR_GE_LandmarkButton(GE_Container* container)
    : GE_TextButton(container, static_cast<GE_Mode>(MPR_GE_ModeLandmarkButton)) {}

MPR_GE_LandmarkButton::~MPR_GE_LandmarkButton() = default;

GE_Base* MPR_GE_LandmarkButton::Clone() const {
  auto* clone = new MPR_GE_LandmarkButton(m_container);
  clone->GE_MultiChoice::Copy(this);
  return clone;
}

// Adds a landmark at the given vertex, then a second button marked ">>", 20 pixels to the left of
// this one. Both buttons refer to the same landmark.
void MPR_GE_LandmarkButton::CreateLandmark(GE_Vertex* vertex) {
  GE_Manager* manager = m_container ? m_container->GetManager() : nullptr;
  if (!manager || !vertex) return;
  auto* landmark = new MPR_GE_Landmark(m_container, static_cast<GE_Mode>(MPR_GE_ModeLandmark));
  m_landmark = landmark;
  manager->AddElement(landmark);
  landmark->Modify(*vertex);
  auto* mover = new MPR_GE_LandmarkButton(m_container);
  mover->SetXPos(static_cast<int>(GetPosition().x) - 20);
  mover->SetYPos(static_cast<int>(GetPosition().y));
  mover->SetText(0, ">>", -1);
  // The new button reports to the same callback with the same user data and parameter as this one.
  mover->SetCallback(m_callback, m_cbUser, m_cbParam);
  mover->SetLandmark(landmark);
  manager->AddElement(mover);
}
