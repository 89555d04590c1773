/*
 * Keeps the vertex list of an editable element, converts vertices between coordinate spaces, tests
 * the mouse against them and draws them; a second class places fixed elements by an anchor
 * direction. Each vertex carries a tag for its space, and TransformCoord reads that tag and
 * converts by way of screen coordinates. IsElementNearby and Distance2 record the vertex they find
 * in m_activeVertex, which DrawVertices marks with a crosshair while the element is active.
 * TestVertexVisibility and SetVerticesVisibility switch the vertex marks on and off. The fixed
 * element works out its current direction anew on each Draw.
 */
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Interactive.h>
#include <shapekit/GE_Manager.h>

#include <rastercore/TI_ScreenTransforms.h>

#include "GE_Internal.h"

#include <algorithm>
#include <cstdio>
#include <win32/diagnostics.h>

namespace {

// Taken for an out-of-range vertex index: reads see an undefined vertex, writes go
// nowhere. Reset before every use so that an earlier stray write does not show.
GE_Vertex& StrayVertex(int index, int count) {
  KxDiagnosticAt(KxLevel::Error, "GE_Interactive: vertex index %d outside 0..%d\n", index, count - 1);
  // One object per thread serves every stray access, so a returned reference keeps its value only
  // until the next bad index on that thread.
  thread_local GE_Vertex stray;
  stray = GE_Vertex();
  return stray;
}

}  // namespace

// A negative vertexCount gives an empty list; cast to size_t without the clamp, it would ask for a
// huge one. The vertices start out tagged as image coordinates.
GE_Interactive::GE_Interactive(GE_Container* container, int vertexCount, GE_Mode type)
    : GE_Base(container, type),
      m_vertices(static_cast<size_t>(std::max(vertexCount, 0)), GE_Vertex(GE_COORDS_IMAGE)),
      m_bActive(false),
      m_activeVertex(0),
      m_bVerticesVisible(false),
      m_bCalcImageStatistics(true),
      m_modifyUser(nullptr),
      m_modifyCallback(nullptr) {
  m_bInteractive = true;
  m_layers = 1;
  if (container) {
    const GE_Color c = container->GetProperties()->GetColor(GE_COLOR_INTERACTIVE);
    m_font.SetColor(c);
    m_font.SetGrayscale(c.GetGrayscale());
    // Without this bit GetTextFont would replace the colour just set with the general interactive
    // one.
    m_fontMask |= OVERRIDE_COLOR;
  }
}

// Members are listed by hand here and in operator=, so a new field must be added to both. Unlike
// Copy, these two also carry over the active state, the visible marks, the modify callback and the
// information text.
GE_Interactive::GE_Interactive(const GE_Interactive& other)
    : GE_Base(other),
      m_vertices(other.m_vertices),
      m_bActive(other.m_bActive),
      m_activeVertex(other.m_activeVertex),
      m_bVerticesVisible(other.m_bVerticesVisible),
      m_bCalcImageStatistics(other.m_bCalcImageStatistics),
      m_modifyUser(other.m_modifyUser),
      m_modifyCallback(other.m_modifyCallback),
      m_information(other.m_information) {}

GE_Interactive& GE_Interactive::operator=(const GE_Interactive& other) {
  if (this == &other) return *this;
  GE_Base::operator=(other);
  m_vertices = other.m_vertices;
  m_bActive = other.m_bActive;
  m_activeVertex = other.m_activeVertex;
  m_bVerticesVisible = other.m_bVerticesVisible;
  m_bCalcImageStatistics = other.m_bCalcImageStatistics;
  m_modifyUser = other.m_modifyUser;
  m_modifyCallback = other.m_modifyCallback;
  m_information = other.m_information;
  return *this;
}

GE_Interactive::~GE_Interactive() = default;

bool GE_Interactive::IsKindOf(const char* name) const {
  return SameClassName(name, "GE_Interactive") || GE_Base::IsKindOf(name);
}
const char* GE_Interactive::GClassName() const { return "GE_Interactive"; }

// Returns false, without firing the callback, when the element is not displayed. The callback runs
// before the vertices are drawn, so vertex changes it makes show in the same pass.
bool GE_Interactive::Draw(FWK::IGraphics* graphics) {
  if (!IsDisplayed()) return false;
  if (m_bFireCallbackWhenDrawn) FireCallback();
  DrawVertices(graphics);
  return true;
}

// Moves the stored positions in place and leaves their tags alone, so m must map the vertices'
// current space onto itself.
void GE_Interactive::ApplyTransformation(TI_Mat& m) {
  for (GE_Vertex& v : m_vertices) v.Position() = v.Position() * m;
}

// The highlight of an active element wins over a colour override, and the override wins over the
// general interactive colour.
FWK::GPen GE_Interactive::GetPen(bool zoom) {
  FWK::GPen pen = GE_Base::GetPen(zoom);
  if (m_bActive) {
    pen.SetColor(DarkenColorIfNecessary(ge::HighlightColor()));
  } else if (!(m_penMask & OVERRIDE_COLOR)) {
    pen.SetColor(DarkenColorIfNecessary(ge::InteractiveColor()));
  }
  if (m_bDashed) pen.SetStyle(FWK::GPen::LONGDASH);
  return pen;
}

FWK::GFont GE_Interactive::GetTextFont(bool zoom) {
  FWK::GFont font = GE_Base::GetTextFont(zoom);
  if (m_bActive) {
    font.SetColor(ge::HighlightColor());
  } else if (!(m_fontMask & OVERRIDE_COLOR)) {
    font.SetColor(ge::InteractiveColor());
  }
  return font;
}

// The plane is a normal in x, y, z and an offset in w. The normal must have unit length, since k
// is used as a distance without dividing by it. For the plane (0, 0, 1, -5) a point at z = 8 has k
// = 3 and lands on z = 5.
void GE_Interactive::ProjectOnPlane(TI_3Vec* plane) {
  if (plane == nullptr) return;
  const TI_3Vec n(plane->x, plane->y, plane->z, 0.0f);
  for (GE_Vertex& v : m_vertices) {
    const float k = (v.Position() * n) + plane->w;
    v.Position() = v.Position() - n * k;
  }
}

// Changes the tags only; the positions are not converted, so they must already be in the given
// space.
void GE_Interactive::SetCoordsMode(GE_CoordsMode mode) {
  for (GE_Vertex& v : m_vertices) v.SetCoordsMode(mode);
}

void GE_Interactive::SetActive(bool active) { m_bActive = active; }

void GE_Interactive::DrawVertices(FWK::IGraphics* graphics) {
  if (!m_bInteractive || graphics == nullptr || !m_bVerticesVisible || m_container == nullptr) return;
  const int h = m_container->GetProperties()->m_iVertexSize;
  const int half = m_curPenWidth / 2;
  const unsigned int white = DarkenColorIfNecessary(0xFFFFFF);
  FWK::GPen pen(FWK::GPen::SOLID, 1, white);
  FWK::GBrush brush(white, FWK::GBrush::NORMAL);
  for (int i = 0; i < GetNImageCoords(); ++i) {
    const GE_Vertex s = TransformCoord(m_vertices[static_cast<size_t>(i)], GE_COORDS_SCREEN);
    if (!ge::IsFinite(s)) continue;
    const int x = ge::Round(s.x);
    const int y = ge::Round(s.y);
    // The active vertex gets its crosshair even if it is flagged invisible; the flag is consulted
    // for the others only.
    if (m_bActive && i == m_activeVertex) {
      graphics->DrawCrossShadow(x, y, h + half, false, &pen);
    } else if (m_vertices[static_cast<size_t>(i)].IsVisible()) {
      // The pen is shared by both marks: black for the outline of the box, then back to white for
      // a crosshair later in the loop. The box reaches from x - h to x + h + 1, so h = 3 makes it
      // 7 wide.
      pen.SetColor(0);
      graphics->DrawRectangle(x - h, y - h, x + h + 1, y + h + 1, &pen, &brush);
      pen.SetColor(white);
    }
  }
}

// The copy starts inactive and with its vertex marks hidden, whatever the source shows. The target
// keeps its own modify callback and information text.
void GE_Interactive::Copy(const GE_Interactive* other) {
  if (other == nullptr || other == this) return;
  GE_Base::Copy(other);
  m_bActive = false;
  m_activeVertex = other->m_activeVertex;
  m_bVerticesVisible = false;
  m_serialNumber = other->m_serialNumber;
  m_bCalcImageStatistics = other->m_bCalcImageStatistics;
  m_vertices = other->m_vertices;
}

// Moves no vertex at this level and just reports a modification.
void GE_Interactive::Modify(const GE_Vertex& /*mouse*/) { FireModifyCallback(); }

void GE_Interactive::FireModifyCallback() {
  if (m_modifyCallback) m_modifyCallback(m_modifyUser, this);
}

bool GE_Interactive::SetDefMode() { return true; }

// A squared distance in screen units, to be compared with squared lengths: the fallback of 225 is
// a reach of 15 pixels.
float GE_Interactive::GetHitThreshold() const {
  return m_container ? m_container->GetProperties()->m_fHitThreshold : 225.0f;
}

float GE_Interactive::GetZoom() const { return m_container ? m_container->GetI2SZoom() : 1.0f; }

float GE_Interactive::GetAppearanceDistance() const {
  return m_container ? m_container->GetProperties()->m_fVertexAppearanceDist : 50.0f;
}

// Stops at the first vertex within the threshold, which need not be the nearest. A miss leaves
// m_activeVertex at -1, while an element that is not interactive keeps its old index.
bool GE_Interactive::IsElementNearby(TI_3Vec& imagePoint) {
  if (!m_bInteractive) return false;
  m_activeVertex = -1;
  const float t = GetHitThreshold();
  const TI_Mat i2s = GetI2SMat();
  for (int i = 0; i < GetNImageCoords(); ++i) {
    TI_3Vec d = TransformCoord(m_vertices[static_cast<size_t>(i)], GE_COORDS_IMAGE) - imagePoint;
    // Measuring in screen units keeps the reach under the mouse the same at any zoom.
    d.LinearTransform(i2s);
    if (t > d.x * d.x + d.y * d.y + d.z * d.z) {
      m_activeVertex = i;
      return true;
    }
  }
  return false;
}

// Finds the nearest visible vertex and returns its squared screen distance. If none lies within
// reach, the result is about t + 1, just above the threshold, and m_activeVertex is -1. Vertex
// positions are read as image coordinates without a look at their tags.
float GE_Interactive::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  const float t = GetHitThreshold();
  if (!m_bInteractive) return t + 1.0f;
  const int previous = m_activeVertex;
  m_activeVertex = -1;
  const TI_Mat i2s = GetI2SMat();
  float result;
  if (i2s.IsDiagonal()) {
    // Same scale in x and y: compare in image units, scale once at the end.
    const float m2 = i2s.m0 * i2s.m0;
    // The limit is moved into image units to match e. With scale 2 and t = 225 it is 226 / 4 =
    // 56.5; a vertex 3 and 4 units away gives e = 25, is accepted, and the result is 25 * 4 = 100.
    float best = (t + 1.0f) / m2;
    for (int i = 0; i < GetNImageCoords(); ++i) {
      const GE_Vertex& v = m_vertices[static_cast<size_t>(i)];
      if (!v.IsVisible()) continue;
      const float dx = v.x - imagePoint.x;
      const float dy = v.y - imagePoint.y;
      const float e = dx * dx + dy * dy;
      if (best > e) {
        best = e;
        m_activeVertex = i;
      }
    }
    result = best * m2;
  } else {
    float best = t + 1.0f;
    for (int i = 0; i < GetNImageCoords(); ++i) {
      const GE_Vertex& v = m_vertices[static_cast<size_t>(i)];
      if (!v.IsVisible()) continue;
      TI_3Vec d = v.Position() - imagePoint;
      d.LinearTransform(i2s);
      const float e = d.x * d.x + d.y * d.y;
      if (best > e) {
        best = e;
        m_activeVertex = i;
      }
    }
    result = best;
  }
  // The flag is set but never cleared here, so the caller must start it at false and may collect
  // it over several elements.
  if (m_activeVertex != previous && changed) *changed = true;
  return result;
}

// One vertex near the mouse brings up the marks of the whole element. The return value tells
// whether the visibility changed, not whether the marks are visible.
bool GE_Interactive::TestVertexVisibility(GE_Vertex& mouse) {
  const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
  const float r = GetAppearanceDistance() * GetZoom();
  const bool before = m_bVerticesVisible;
  m_bVerticesVisible = false;
  for (const GE_Vertex& v : m_vertices) {
    const TI_3Vec d = v.Position() - m.Position();
    if (r * r > d * d) m_bVerticesVisible = true;
  }
  return m_bVerticesVisible != before;
}

void GE_Interactive::Init(GE_Vertex& v) {
  for (GE_Vertex& vertex : m_vertices) vertex = static_cast<const GE_Vertex&>(v);
}

// Rejects elements too small on screen to be useful: width plus height of the bounding box must
// reach 5 pixels, so 3 by 1 fails and 3 by 2 passes. The outcome depends on the current zoom.
// Elements with fewer than two vertices pass untested.
bool GE_Interactive::TestViability() {
  if (GetNImageCoords() < 2) return true;
  // The box starts inside out, so the first vertex sets both corners.
  TI_3Vec lo(3.4e38f, 3.4e38f, 3.4e38f, 0.0f);
  TI_3Vec hi(-3.4e38f, -3.4e38f, -3.4e38f, 0.0f);
  for (int i = 0; i < GetNImageCoords(); ++i) {
    const GE_Vertex s = GetScreenCoords(i);
    lo.Min(s);
    hi.Max(s);
  }
  return (hi.x - lo.x) + (hi.y - lo.y) >= 5.0f;
}

bool GE_Interactive::LButtonDown(const GE_Vertex& /*mouse*/) { return false; }
void GE_Interactive::SelectChoice(int /*choice*/) {}

GE_InteractiveProperties GE_Interactive::GetProperties() {
  GE_InteractiveProperties properties;
  properties.m_validity = GE_InteractiveProperties::VALID_PEN;
  const bool active = m_bActive;
  // While the element is active GetPen returns the highlight colour; the flag is cleared for the
  // call so that the element's own colour is reported.
  m_bActive = false;
  properties.m_pen = GetPen(true);
  m_bActive = active;
  return properties;
}

// Takes over the colour alone, for pen and text alike; the other pen settings in the properties
// are ignored. Without the VALID_PEN bit nothing changes.
void GE_Interactive::SetProperties(GE_InteractiveProperties& properties) {
  if (!(properties.m_validity & GE_InteractiveProperties::VALID_PEN)) return;
  FWK::GPen pen = GetPen(false);
  pen.SetColor(properties.m_pen.GetColor());
  SetPen(pen, OVERRIDE_COLOR);
  FWK::GFont font = GetTextFont(false);
  font.SetColor(properties.m_pen.GetColor());
  SetTextFont(font, OVERRIDE_COLOR);
}

bool GE_Interactive::IsActivable() const {
  if (m_container == nullptr || m_container->GetManager() == nullptr) return false;
  const GE_Mode mode = m_container->GetManager()->GetMode();
  return mode != GE_MODE_NONE && mode != GE_MODE_ZOOM && IsDisplayed();
}

// The reference points into the vector, so do not hold it across InsertVertex or Resize. A bad
// index yields the stray vertex, which lets SetVertex and the coordinate setters go on without a
// check of their own.
GE_Vertex& GE_Interactive::GetVertex(int i) {
  if (i < 0 || i >= GetNImageCoords()) return StrayVertex(i, GetNImageCoords());
  return m_vertices[static_cast<size_t>(i)];
}

const GE_Vertex& GE_Interactive::GetVertex(int i) const {
  if (i < 0 || i >= GetNImageCoords()) return StrayVertex(i, GetNImageCoords());
  return m_vertices[static_cast<size_t>(i)];
}

void GE_Interactive::SetVertex(int i, const GE_Vertex& v) { GetVertex(i) = v; }

void GE_Interactive::InsertVertex(int i, const GE_Vertex& v) {
  if (i < 0 || i > GetNImageCoords()) {
    // An index equal to the count is valid here and appends. The count is raised by one so that
    // the message shows this: with 4 vertices, index 5 is reported as outside 0..4.
    StrayVertex(i, GetNImageCoords() + 1);
    return;
  }
  m_vertices.insert(m_vertices.begin() + i, v);
}

// Vertices that remain keep their values and added ones are default constructed. A negative n
// empties the list.
void GE_Interactive::Resize(int n) {
  if (n < 0) n = 0;
  if (n != GetNImageCoords()) Invalidate();
  m_vertices.resize(static_cast<size_t>(n), GE_Vertex());
}

void GE_Interactive::SetImageCoords(int i, const TI_3Vec& p) {
  GE_Vertex& v = GetVertex(i);
  v.Position() = p;
  v.SetCoordsMode(GE_COORDS_IMAGE);
}

// The point is stored in image coordinates, using the view matrix of this moment, so it stays on
// its place in the image when the view changes later.
void GE_Interactive::SetScreenCoords(int i, const TI_3Vec& p) {
  GE_Vertex& v = GetVertex(i);
  v.Position() = p * GetS2IMat();
  v.SetCoordsMode(GE_COORDS_IMAGE);
}

GE_Vertex GE_Interactive::GetScreenCoords(int i) const { return TransformCoord(GetVertex(i), GE_COORDS_SCREEN); }

GE_Vertex GE_Interactive::GetImageCoords(int i) const {
  const GE_Vertex& v = GetVertex(i);
  if (v.GetCoordsMode() == GE_COORDS_IMAGE) return v;
  GE_Vertex image = GetScreenCoords(i) * GetS2IMat();
  image.SetCoordsMode(GE_COORDS_IMAGE);
  return image;
}

// Leaves both sizes at zero when there is no container or manager; TransformCoord checks for this
// before it scales view fractions to the screen.
void GE_Interactive::GetViewSize(float& width, float& height) const {
  width = height = 0.0f;
  if (m_container && m_container->GetManager()) {
    const TI_Raster* out = m_container->GetManager()->GetOutRaster();
    width = static_cast<float>(out->width);
    height = static_cast<float>(out->height);
  }
}

// Screen coordinates are the hub: a vertex in another space is first brought to the screen by a
// recursive call and from there to the target. The display area can be a source but not a target.
// Check the tag of the result, since a failed conversion is reported only through it.
GE_Vertex GE_Interactive::TransformCoord(const GE_Vertex& v, GE_CoordsMode target) const {
  const GE_CoordsMode source = v.GetCoordsMode();
  if (source == target) return v;
  if (source == GE_COORDS_UNDEFINED || target == GE_COORDS_DISPLAYAREA || target == GE_COORDS_UNDEFINED) {
    // No conversion from or into these spaces: an undefined vertex.
    return GE_Vertex(GE_COORDS_UNDEFINED);
  }
  float W, H;
  GetViewSize(W, H);
  switch (target) {
    case GE_COORDS_SCREEN: {
      if (source == GE_COORDS_IMAGE) {
        GE_Vertex s = v * GetI2SMat();
        s.SetCoordsMode(GE_COORDS_SCREEN);
        return s;
      }
      if (source == GE_COORDS_VIEW_FRACTION || source == GE_COORDS_CENTER_OFFSET) {
        if (W <= 0.0f || H <= 0.0f) return GE_Vertex(GE_COORDS_UNDEFINED);
        if (source == GE_COORDS_VIEW_FRACTION) return GE_Vertex(TI_3Vec(v.x * W, v.y * H, 0.0f), GE_COORDS_SCREEN);
        // The shorter side scales both axes, which keeps shapes undistorted. In a 400 by 200 view,
        // m is 200 and the offset (0.5, -0.25) becomes (300, 50).
        const float m = std::min(W, H);
        return GE_Vertex(TI_3Vec(v.x * m + 0.5f * W, v.y * m + 0.5f * H, 0.0f), GE_COORDS_SCREEN);
      }
      // Fractions of the display area, which is given in image coordinates.
      const TI_Rect R = m_container ? m_container->GetDisplayArea() : TI_Rect();
      const TI_Mat i2s = GetI2SMat();
      TI_3Vec a = TI_3Vec(static_cast<float>(R.x), static_cast<float>(R.y), 0.0f) * i2s;
      TI_3Vec b = TI_3Vec(static_cast<float>(R.x + R.width), static_cast<float>(R.y + R.height), 0.0f) * i2s;
      // A flip or quarter turn in the matrix can exchange the corners, so they are sorted to make
      // fraction 0 the smaller screen coordinate. If the area covers x from 40 to 240, the
      // fraction 0.25 gives 0.25 * 200 + 40 = 90.
      TI_3Vec lo = a;
      lo.Min(b);
      TI_3Vec size = a;
      size.Max(b);
      size = size - lo;
      return GE_Vertex(TI_3Vec(v.x * size.x + lo.x, v.y * size.y + lo.y, 0.0f), GE_COORDS_SCREEN);
    }
    case GE_COORDS_IMAGE: {
      const GE_Vertex s = source == GE_COORDS_SCREEN ? v : TransformCoord(v, GE_COORDS_SCREEN);
      // The first step failed; pass its undefined tag on instead of labelling a meaningless
      // position as an image point.
      if (s.GetCoordsMode() != GE_COORDS_SCREEN) return s;
      GE_Vertex image = s * GetS2IMat();
      image.SetCoordsMode(GE_COORDS_IMAGE);
      return image;
    }
    case GE_COORDS_VIEW_FRACTION: {
      const GE_Vertex s = source == GE_COORDS_SCREEN ? v : TransformCoord(v, GE_COORDS_SCREEN);
      if (s.GetCoordsMode() != GE_COORDS_SCREEN) return s;
      return GE_Vertex(TI_3Vec(s.x / W, s.y / H, 0.0f), GE_COORDS_VIEW_FRACTION);
    }
    case GE_COORDS_CENTER_OFFSET: {
      const GE_Vertex s = source == GE_COORDS_SCREEN ? v : TransformCoord(v, GE_COORDS_SCREEN);
      if (s.GetCoordsMode() != GE_COORDS_SCREEN) return s;
      const float m = std::min(W, H);
      return GE_Vertex(TI_3Vec((s.x - 0.5f * W) / m, (s.y - 0.5f * H) / m, 0.0f), GE_COORDS_CENTER_OFFSET);
    }
    default:
      return GE_Vertex(GE_COORDS_UNDEFINED);
  }
}

// Returns the smallest squared screen distance. Unlike Distance2 it counts invisible vertices, has
// no threshold and leaves m_activeVertex alone. With no vertices the result is the largest float.
float GE_Interactive::Distance(TI_3Vec& imagePoint) const {
  float best = 3.4028235e38f;
  const TI_Mat i2s = GetI2SMat();
  for (const GE_Vertex& v : m_vertices) {
    TI_3Vec d = v.Position() - imagePoint;
    d.LinearTransform(i2s);
    best = std::min(best, d.x * d.x + d.y * d.y);
  }
  return best;
}

// Uses the same reach as TestVertexVisibility does for vertices.
bool GE_Interactive::IsVecNearLine(const TI_3Vec& a, const TI_3Vec& b, const TI_3Vec& p) const {
  return p.DistanceFromFiniteLine(a, b) < GetAppearanceDistance() * GetZoom();
}

// The corners may come in any order, points on the edge count as inside, and z is ignored.
bool GE_Interactive::IsVecInBox(const TI_3Vec& a, const TI_3Vec& b, const TI_3Vec& p) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

void GE_Interactive::SetVerticesVisibility(bool visible) {
  if (visible == m_bVerticesVisible) return;
  m_bVerticesVisible = visible;
  Invalidate();
}

// Puts a carriage return before each line feed. A null text clears the information. The text must
// not point into m_information, which is emptied before the text is read.
void GE_Interactive::SetInformation(const char* text) {
  m_information.clear();
  if (text == nullptr) return;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') m_information += '\r';
    m_information += *p;
  }
}

void GE_Interactive::SetModifyCallback(Callback callback, void* user) {
  m_modifyCallback = callback;
  m_modifyUser = user;
}

// Takes the callback away while Modify runs. The old one is put back afterwards, so a callback
// installed during Modify is lost.
void GE_Interactive::NoCallbackModify(GE_Vertex& v) {
  const Callback saved = m_modifyCallback;
  m_modifyCallback = nullptr;
  Modify(v);
  m_modifyCallback = saved;
}

// ---- GE_Static --------------------------------------------------------------------

GE_Static::GE_Static(GE_Container* container, GE_Mode type, GE_Dir anchor, bool rotatable)
    : GE_Base(container, type), m_originalDir(anchor), m_currentDir(anchor), m_bRotatable(rotatable) {
  m_layers = 4;
  m_bInteractive = false;
}

GE_Static::GE_Static(const GE_Static& other)
    : GE_Base(other), m_originalDir(other.m_originalDir), m_currentDir(other.m_currentDir), m_bRotatable(other.m_bRotatable) {}

GE_Static& GE_Static::operator=(const GE_Static& other) {
  if (this == &other) return *this;
  GE_Base::operator=(other);
  m_originalDir = other.m_originalDir;
  m_currentDir = other.m_currentDir;
  m_bRotatable = other.m_bRotatable;
  return *this;
}

GE_Static::~GE_Static() = default;

// Starts from m_originalDir each time, so turns and flips do not add up over repeated draws.
// Anything that needs the direction as seen on screen must read m_currentDir after this has run.
bool GE_Static::Draw(FWK::IGraphics* /*graphics*/) {
  FireCallback();
  int a = m_originalDir;
  if (m_bRotatable && a != GE_DIR_CENTER) {
    bool flipX = false, flipY = false, quarterTurn = false;
    TI_GetFlipsAndRot(GetI2SMat(), &flipX, &flipY, &quarterTurn);
    // Directions count 0 to 7 around the circle, with 0 and 4 on the horizontal axis. Adding 8 is
    // needed because the remainder of a negative number is negative: direction 1 gives -1, then 7.
    // A flip in x then makes it 12 - 7 = 5, and a flip in y makes that 8 - 5 = 3.
    if (quarterTurn) a = ((a - 2) % 8 + 8) % 8;
    if (flipX) a = a <= 4 ? 4 - a : 12 - a;
    // 0 and 4 lie on the mirror axis and stay; without the test 0 would become 8, outside the
    // range.
    if (flipY && a % 4 != 0) a = 8 - a;
  }
  m_currentDir = static_cast<GE_Dir>(a);
  return true;
}

// Accepts any element, but the anchor and the rotatable flag are taken over only from another
// GE_Static; otherwise the target keeps its own.
void GE_Static::Copy(const GE_Base* other) {
  if (other == nullptr || other == this) return;
  GE_Base::Copy(other);
  if (const auto* s = dynamic_cast<const GE_Static*>(other)) {
    m_originalDir = s->m_originalDir;
    m_currentDir = s->m_currentDir;
    m_bRotatable = s->m_bRotatable;
  }
}

bool GE_Static::IsResettable() const { return false; }

// m_currentDir follows at the next Draw.
void GE_Static::SetOriginalPosition(GE_Dir anchor) {
  m_originalDir = anchor;
  Invalidate();
}
