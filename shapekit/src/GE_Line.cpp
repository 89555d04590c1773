/*
 * Draws, drags and measures straight lines, and builds numbered, centred and stepped lines on the
 * same base. Vertices 0 and 2 are the ends, 1 is the centre and 3, when present, anchors the text.
 * A drag enters through Modify, which writes the dragged vertex and then derives the other
 * vertices, the half vector and the length text from it; Draw later turns the stored coordinates
 * into rounded screen points. Draw also leaves the measured text size behind for the hover test.
 * GE_List stands apart: it derives from GE_Interactive directly, holds a plain polyline and is
 * filled through SetList.
 */
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Manager.h>

#include <rastercore/TI_List.h>

#include "GE_Internal.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesPerRadian = 57.295827908797776f;  // 180 / 3.14159

FWK::PointList ToPoints(std::initializer_list<TI_3Vec> screen) {
  FWK::PointList points;
  for (const TI_3Vec& s : screen) points.push_back(FWK::Point{ge::Round(s.x), ge::Round(s.y)});
  return points;
}

// Guards the text anchors: ge::Round turns a NaN into 0, so without this test a label with an
// undefined position would be drawn at the window's edge instead of being left out.
bool Defined(const GE_Vertex& v) { return v.GetCoordsMode() != GE_COORDS_UNDEFINED && ge::IsFinite(v); }

}  // namespace

// ---- GE_Line ----------------------------------------------------------------------

GE_Line::GE_Line() : GE_Line(nullptr, GE_MODE_LINE) {}

// Starts with four vertices, the fourth being the text anchor; derived classes that show no text
// drop it again in their own constructors.
GE_Line::GE_Line(GE_Container* container, GE_Mode type)
    : GE_Interactive(container, 4, type), m_halfVector(), m_textWidth(0), m_textHeight(0) {
  SetWysiwygSupported(true);
}

// Copies the same four fields as CopyLineFields. A new field has to be added in both places, and
// in the Clone methods if a clone needs it.
GE_Line::GE_Line(const GE_Line& other)
    : GE_Interactive(other),
      m_halfVector(other.m_halfVector),
      m_textWidth(other.m_textWidth),
      m_textHeight(other.m_textHeight),
      m_lengthText(other.m_lengthText) {}

GE_Line& GE_Line::operator=(const GE_Line& other) {
  if (this == &other) return *this;
  GE_Interactive::operator=(other);
  CopyLineFields(other);
  return *this;
}

void GE_Line::CopyLineFields(const GE_Line& other) {
  m_halfVector = other.m_halfVector;
  m_textWidth = other.m_textWidth;
  m_textHeight = other.m_textHeight;
  m_lengthText = other.m_lengthText;
}

GE_Line::~GE_Line() = default;

bool GE_Line::IsKindOf(const char* name) const { return SameClassName(name, "GE_Line") || GE_Interactive::IsKindOf(name); }
const char* GE_Line::GClassName() const { return "GE_Line"; }

// Chooses the text alignment from the signs of the line's direction. With negative false, (30,
// -10) has differing signs and gives 0, while (30, 10) gives TEXT_RIGHT. A zero component counts
// as not having the tested sign, so (0, 0) also gives TEXT_RIGHT.
unsigned int GE_Line::AlignFlags(float a, float b, bool negative) {
  const bool ka = negative ? a < 0.0f : a > 0.0f;
  const bool kb = negative ? b < 0.0f : b > 0.0f;
  return ka != kb ? 0u : static_cast<unsigned int>(FWK::TEXT_RIGHT);
}

bool GE_Line::Draw(FWK::IGraphics* graphics) {
  if (graphics) {
    FWK::GPen pen = GetPen(true);
    const GE_Vertex s0 = GetScreenCoords(0);
    const GE_Vertex s2 = GetScreenCoords(2);
    graphics->DrawLineShadow(ge::Round(s0.x), ge::Round(s0.y), ge::Round(s2.x), ge::Round(s2.y), &pen);
    if (m_bDisplayText && GetNImageCoords() >= 4) {
      FWK::GFont font = GetTextFont(true);
      const GE_Vertex t = GetScreenCoords(3);
      const TI_3Vec d = s2 - s0;
      int w = 0, h = 0;
      graphics->GetTextExtent(&w, &h, m_lengthText.c_str(), &font);
      m_textWidth = w;
      m_textHeight = h;
      const unsigned int flags = AlignFlags(d.x, d.y, false);
      // Right-aligned text extends to the left of its anchor. The negative width carries that to
      // TestVertexVisibility, which adds it to the anchor to get the opposite corner of the text
      // box.
      if (flags != 0) m_textWidth = -w;
      if (Defined(t)) graphics->DrawTextShadow(m_lengthText.c_str(), ge::Round(t.x), ge::Round(t.y), flags, &font);
    }
  }
  GE_Interactive::Draw(graphics);
  return true;
}

// Copy takes over the GE_Interactive part only, so the line's own fields follow by hand. The text
// size is left at 0 until the clone draws its label and measures it.
GE_Base* GE_Line::Clone() const {
  auto* clone = new GE_Line(m_container, GE_MODE_LINE);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  clone->m_halfVector = m_halfVector;
  clone->m_lengthText = m_lengthText;
  return clone;
}

// Keeps the vertex count in step with the flag, because Draw and Modify ask for the fourth vertex
// before they touch the label. The count checks make a repeated call harmless: a second call with
// true finds four vertices and adds none.
void GE_Line::SetDisplayText(bool on) {
  m_bDisplayText = on;
  if (!on && GetNImageCoords() == 4) {
    m_vertices.pop_back();
  } else if (on && GetNImageCoords() == 3) {
    // The anchor starts on the centre and stays there until Modify or InitStatic places it.
    m_vertices.push_back(m_vertices[1]);
  }
}

// The end point comes first in the argument list, as in InitStatic.
void GE_Line::SetCoordinates(GE_Vertex& end, GE_Vertex& start) {
  SetVertex(2, end);
  SetVertex(0, start);
}

// Sets a line without a mouse drag, in image coordinates. The label goes 15 units along y from the
// midpoint: a line from (0, 0) to (100, 40) gets its anchor at (50, 35).
void GE_Line::InitStatic(const TI_3Vec& end, const TI_3Vec& start) {
  SetImageCoords(2, end);
  SetImageCoords(0, start);
  if (GetNImageCoords() >= 4) SetImageCoords(3, (start + end) * 0.5f + TI_3Vec(0.0f, 15.0f, 0.0f, 0.0f));
  UpdateLengthText();
}

TI_3Vec GE_Line::GetCenter() const { return GetImageCoords(1); }

// The angle in radians as seen on the screen, from atan2, so within -pi to pi. It depends on the
// half vector rather than on the end vertices, so whatever copies a line must bring m_halfVector
// along or the angle is lost.
float GE_Line::GetAngle() const {
  TI_3Vec h = m_halfVector;
  h.LinearTransform(GetI2SMat());
  return std::atan2(h.y, h.x);
}

// Measures between the two ends. With a pixel size, x and y are scaled separately before the
// length is taken, so pixels that are not square still measure correctly; z borrows the x size. A
// difference of (30, 40) with pixels of 0.5 by 0.5 becomes (15, 20) and reads "25.0 mm"; without a
// pixel size it reads "50.0 px".
void GE_Line::UpdateLengthText() {
  const TI_3Vec d = GetImageCoords(2) - GetImageCoords(0);
  if (m_container && m_container->HasPixelSize()) {
    float px, py;
    m_container->GetPixelSize(px, py);
    m_lengthText = ge::FormatFixed(TI_3Vec(d.x * px, d.y * py, d.z * px, 0.0f).Abs(), 1, 2) + " mm";
  } else {
    m_lengthText = ge::FormatFixed(d.Abs(), 1, 2) + " px";
  }
}

// Applies a drag of the active vertex. The order matters: first the dragged vertex, then the Ctrl
// snap, then the vertices derived from it, then the label, and last the text, which reads the
// final ends.
void GE_Line::Modify(const GE_Vertex& mouse) {
  const bool ctrl = ge::CtrlHeld(m_container);
  const int k = m_activeVertex;
  const int n = GetNImageCoords();
  if (k >= 0 && k < n) SetImageCoords(k, TransformCoord(mouse, GE_COORDS_IMAGE));
  if (k == 0 || k == 2) {
    // The snap compares the extents on the screen, so the line becomes horizontal or vertical as
    // the user sees it, even in a rotated view. With the fixed end at (10, 10) and the mouse at
    // (60, 30), dx is 50 and dy is 20, so the moved end goes to (60, 10).
    if (ctrl) {
      const GE_Vertex s0 = GetScreenCoords(0);
      const GE_Vertex s2 = GetScreenCoords(2);
      const GE_Vertex o = k == 0 ? s2 : s0;
      GE_Vertex moved = k == 0 ? s0 : s2;
      const TI_3Vec d = s2 - s0;
      if (d.y * d.y < d.x * d.x) {
        moved.y = o.y;  // horizontal
      } else {
        moved.x = o.x;  // vertical, also on a tie
      }
      SetScreenCoords(k, moved);
    }
    // Read again here because the snap may have moved the end; the centre and the half vector have
    // to describe the snapped line.
    const TI_3Vec p0 = GetImageCoords(0);
    const TI_3Vec p2 = GetImageCoords(2);
    SetImageCoords(1, (p0 + p2) * 0.5f);
    m_halfVector = (p2 - p0) * 0.5f;
  } else if (k == 1) {
    // Dragging the centre moves the line as a whole: the half vector stays as it was, so length
    // and direction are kept.
    const TI_3Vec c = GetImageCoords(1);
    SetImageCoords(2, c + m_halfVector);
    SetImageCoords(0, c - m_halfVector);
  }
  // The label follows the line unless the label itself is being dragged. A plain line offsets it
  // from the midpoint, other types from one end.
  if (k != 3 && n == 4) {
    const GE_Vertex s0 = GetScreenCoords(0);
    const GE_Vertex s2 = GetScreenCoords(2);
    TI_3Vec a;
    if (m_type == GE_MODE_LINE) {
      a = (s0 + s2) * 0.5f;
    } else {
      a = s0.y <= s2.y ? s2 : s0;  // the lower end on screen
    }
    SetScreenCoords(3, a + GetOffsetText());
  }
  UpdateLengthText();
}

// Shows the handles when the mouse is near a vertex, the line or the label, trying each further
// test only if the earlier ones failed. The result says whether the visibility changed, not
// whether the handles are visible, so a caller can use it to decide on a redraw.
bool GE_Line::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  GE_Interactive::TestVertexVisibility(mouse);
  if (!m_bVerticesVisible) {
    const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
    if (IsVecNearLine(GetImageCoords(0), GetImageCoords(2), m)) m_bVerticesVisible = true;
  }
  if (!m_bVerticesVisible && GetNImageCoords() > 3) {
    const GE_Vertex ms = TransformCoord(mouse, GE_COORDS_SCREEN);
    const GE_Vertex t = GetScreenCoords(3);
    // The size comes from the last Draw that showed the label; before that it is 0 and the box has
    // no area.
    const TI_3Vec corner = t + TI_3Vec(static_cast<float>(m_textWidth), static_cast<float>(m_textHeight), 0.0f, 0.0f);
    if (IsVecInBox(t, corner, ms)) m_bVerticesVisible = true;
  }
  return m_bVerticesVisible != before;
}

// Decides whether a line is big enough to keep, from the box around its ends and centre on the
// screen. Width plus height must reach 5 pixels: 3 by 1 gives 4 and fails, 3 by 2 passes. The
// label is left out, since its offset would make even a single click look large. The zoom matters,
// as the size is taken on the screen.
bool GE_Line::TestViability() {
  const int n = GetNImageCoords();
  if (n < 2) return false;
  TI_3Vec lo(3.4e38f, 3.4e38f, 3.4e38f, 0.0f);
  TI_3Vec hi(-3.4e38f, -3.4e38f, -3.4e38f, 0.0f);
  for (int i = 0; i < std::min(n, 3); ++i) {
    const GE_Vertex s = GetScreenCoords(i);
    lo.Min(s);
    hi.Max(s);
  }
  return (hi.x - lo.x) + (hi.y - lo.y) >= 5.0f;
}

// ---- numbered lines ---------------------------------------------------------------

namespace {

// The angle between two lines folded into 0..90 degrees.
float FoldedAngle(float a, float b) {
  // Lines have no direction, so whole half turns are removed and the rest is mirrored at 90. For
  // 170 and -170 degrees the difference is 340, less 180 leaves 160, and 180 - 160 gives 20.
  const float angle = std::fabs(a - b) * kDegreesPerRadian;
  float g = angle - 180.0f * static_cast<float>(ge::Trunc(static_cast<double>(angle / 180.0f)));
  if (g > 90.0f) g = 180.0f - g;
  return g;
}

}  // namespace

// Line number 1 is the reference itself and has no angle to show, so it goes without the text
// vertex.
GE_LineFirst::GE_LineFirst(GE_Container* container) : GE_Line(container, GE_MODE_LINEFIRST) {
  if (m_serialNumber == 1) m_vertices.resize(3);
}

GE_LineFirst::~GE_LineFirst() = default;

// Renumbering can turn a line into the reference or back, so the text vertex is dropped or added
// with it. Draw tests an added anchor with Defined before using it.
void GE_LineFirst::SetSerialNumber(int serial) {
  m_serialNumber = serial;
  m_vertices.resize(serial == 1 ? 3 : 4);
  m_bDisplayText = serial != 1;
}

GE_Base* GE_LineFirst::Clone() const {
  auto* clone = new GE_LineFirst(m_container);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  // GetAngle reads the half vector, so without this copy the clone would show a wrong angle.
  clone->m_halfVector = m_halfVector;
  return clone;
}

GE_LinePrevious::GE_LinePrevious(GE_Container* container) : GE_Line(container, GE_MODE_LINEPREVIOUS) {
  if (m_serialNumber == 1) m_vertices.resize(3);
}

GE_LinePrevious::~GE_LinePrevious() = default;

void GE_LinePrevious::SetSerialNumber(int serial) {
  m_serialNumber = serial;
  m_vertices.resize(serial == 1 ? 3 : 4);
}

GE_Base* GE_LinePrevious::Clone() const {
  auto* clone = new GE_LinePrevious(m_container);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  clone->m_halfVector = m_halfVector;
  return clone;
}

namespace {

// Line, label and, against the reference line, the folded angle of a numbered line.
bool DrawNumberedLine(GE_Line& line, FWK::IGraphics* graphics, char letter, int serial, GE_Base* reference,
                      int referenceSerial) {
  // The graphics pointer is used unchecked here; both callers test it first.
  FWK::GPen pen = line.GetPen(true);
  const GE_Vertex s0 = line.GetScreenCoords(0);
  const GE_Vertex s2 = line.GetScreenCoords(2);
  graphics->DrawLineShadow(ge::Round(s0.x), ge::Round(s0.y), ge::Round(s2.x), ge::Round(s2.y), &pen);
  FWK::GFont font = line.GetTextFont(true);
  const TI_3Vec d = s2 - s0;
  const unsigned int flags = ((d.x < 0.0f) != (d.y < 0.0f)) ? 0u : static_cast<unsigned int>(FWK::TEXT_RIGHT);
  const TI_3Vec mid = (s0 + s2) * 0.5f + TI_3Vec(0.0f, 2.0f, 0.0f, 0.0f);
  const std::string label = std::string(1, letter).append(ge::FormatInt(serial));
  graphics->DrawTextShadow(label.c_str(), ge::Round(mid.x), ge::Round(mid.y), flags, &font);
  // The angle needs a reference that really is a line. If the lookup found nothing or another kind
  // of element, the cast gives null and only the line and its own label are drawn.
  auto* ref = dynamic_cast<GE_Line*>(reference);
  if (serial != 1 && ref != nullptr && line.GetNImageCoords() >= 4) {
    const float g = FoldedAngle(line.GetAngle(), ref->GetAngle());
    // For letter 'a', serial 3, reference 1 and an angle of 20 degrees the text starts
    // "(a1,a3):20.0", with the unit sign after it.
    std::string text(1, '(');
    text.append(1, letter).append(ge::FormatInt(referenceSerial)).append(1, ',');
    text.append(1, letter).append(ge::FormatInt(serial)).append("):").append(ge::FormatFixed(g, 1, 1)).append("\xBA");
    const GE_Vertex t = line.GetScreenCoords(3);
    if (Defined(t))
      graphics->DrawTextShadow(text.c_str(), ge::Round(t.x), ge::Round(t.y), FWK::TEXT_HCENTER | FWK::TEXT_VCENTER, &font);
  }
  return true;
}

}  // namespace

// Compares with line number 1, whatever the own number is; GE_LinePrevious compares with the
// number just below its own.
bool GE_LineFirst::Draw(FWK::IGraphics* graphics) {
  if (graphics) {
    GE_Base* ref = m_serialNumber != 1 ? GetElementOfType(1) : nullptr;
    DrawNumberedLine(*this, graphics, 'a', m_serialNumber, ref, 1);
  }
  return GE_Interactive::Draw(graphics);
}

bool GE_LinePrevious::Draw(FWK::IGraphics* graphics) {
  if (graphics) {
    GE_Base* ref = m_serialNumber != 1 ? GetElementOfType(m_serialNumber - 1) : nullptr;
    DrawNumberedLine(*this, graphics, 'b', m_serialNumber, ref, m_serialNumber - 1);
  }
  return GE_Interactive::Draw(graphics);
}

// ---- GE_LineCenter ----------------------------------------------------------------

GE_LineCenter::GE_LineCenter() : GE_LineCenter(nullptr, GE_MODE_LINECENTER) {}

// Dropping the text vertex here leaves three vertices, so the label branches of the base class are
// skipped.
GE_LineCenter::GE_LineCenter(GE_Container* container, GE_Mode type) : GE_Line(container, type) { SetDisplayText(false); }

GE_LineCenter::~GE_LineCenter() = default;

bool GE_LineCenter::Draw(FWK::IGraphics* graphics) {
  // The colours come from the container's properties, so without a container the line and its dot
  // are not drawn.
  if (graphics && m_container) {
    const GE_Properties* props = m_container->GetProperties();
    const GE_Color colour = props->GetColor(m_bActive ? GE_COLOR_HIGHLIGHT : GE_COLOR_INTERACTIVE);
    FWK::GPen pen = GetPen(true);
    pen.SetColor(colour);
    pen.SetGrayscale(colour.GetGrayscale());
    const GE_Vertex s0 = GetScreenCoords(0);
    const GE_Vertex s1 = GetScreenCoords(1);
    const GE_Vertex s2 = GetScreenCoords(2);
    graphics->DrawLineShadow(ge::Round(s0.x), ge::Round(s0.y), ge::Round(s2.x), ge::Round(s2.y), &pen);
    const GE_Color contrast = props->GetColor(GE_COLOR_CONTRAST);
    FWK::GPen dotPen(FWK::GPen::SOLID, 1, contrast);
    dotPen.SetGrayscale(contrast.GetGrayscale());
    FWK::GBrush brush(colour, FWK::GBrush::NORMAL);
    graphics->DrawCircle(ge::Round(s1.x), ge::Round(s1.y), 5, &dotPen, &brush);
  }
  GE_Interactive::Draw(graphics);
  return true;
}

GE_Base* GE_LineCenter::Clone() const {
  auto* clone = new GE_LineCenter(m_container, GE_MODE_LINECENTER);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  clone->m_halfVector = m_halfVector;
  clone->m_lengthText = m_lengthText;
  // Repeated after Copy, which may have brought over the source's vertices and flags, so that the
  // clone ends without a label in any case.
  clone->SetDisplayText(false);
  return clone;
}

// ---- GE_Step ----------------------------------------------------------------------

GE_Step::GE_Step(GE_Container* container) : GE_Line(container, GE_MODE_STEP) {}

GE_Step::~GE_Step() = default;

// Puts both corners on the first point, so that the path has no stray corner before the first
// Modify.
void GE_Step::Init(GE_Vertex& v) {
  GE_Interactive::Init(v);
  m_cornerA = GE_Vertex(v.Position(), GE_COORDS_IMAGE);
  m_cornerB = GE_Vertex(v.Position(), GE_COORDS_IMAGE);
}

// The base class runs first because the corners are built from the ends and the centre it has just
// updated. The path runs along the longer direction and crosses over at the centre: (0, 0) to (10,
// 4) gets the corners (5, 0) and (5, 4), while (0, 0) to (4, 10) gets (0, 5) and (4, 5). Equal
// extents take the second form.
void GE_Step::Modify(const GE_Vertex& mouse) {
  GE_Line::Modify(mouse);
  const TI_3Vec p0 = GetImageCoords(0);
  const TI_3Vec c = GetImageCoords(1);
  const TI_3Vec p2 = GetImageCoords(2);
  if (std::fabs(p2.y - p0.y) < std::fabs(p2.x - p0.x)) {
    m_cornerA.x = c.x;
    m_cornerA.y = p0.y;
    m_cornerB.x = c.x;
    m_cornerB.y = p2.y;
  } else {
    m_cornerA.x = p0.x;
    m_cornerA.y = c.y;
    m_cornerB.x = p2.x;
    m_cornerB.y = c.y;
  }
}

// Replaces the test of the straight line, since the drawn path leaves it: the distance to the
// nearest of the three legs decides. The flag is set either way, so this also hides the handles
// again.
bool GE_Step::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
  const TI_3Vec a = TransformCoord(m_cornerA, GE_COORDS_IMAGE);
  const TI_3Vec b = TransformCoord(m_cornerB, GE_COORDS_IMAGE);
  const TI_3Vec p0 = GetImageCoords(0);
  const TI_3Vec p2 = GetImageCoords(2);
  const float d = std::min({m.DistanceFromFiniteLine(p0, a), m.DistanceFromFiniteLine(a, b), m.DistanceFromFiniteLine(b, p2)});
  m_bVerticesVisible = GetAppearanceDistance() * GetZoom() > d;
  return m_bVerticesVisible != before;
}

bool GE_Step::Draw(FWK::IGraphics* graphics) {
  if (graphics) {
    FWK::GPen pen = GetPen(true);
    const GE_Vertex s0 = GetScreenCoords(0);
    const GE_Vertex s2 = GetScreenCoords(2);
    graphics->DrawPolylineShadow(ToPoints({s0, TransformCoord(m_cornerA, GE_COORDS_SCREEN),
                                           TransformCoord(m_cornerB, GE_COORDS_SCREEN), s2}),
                                 &pen);
    if (m_bDisplayText && GetNImageCoords() >= 4) {
      // The text gives the height of the step, not the distance between the ends: the larger
      // component is set to zero and the smaller one remains. A difference of (10, 4) without a
      // pixel size reads "4.0 px".
      TI_3Vec d = GetImageCoords(2) - GetImageCoords(0);
      std::string text;
      if (m_container && m_container->HasPixelSize()) {
        float px, py;
        m_container->GetPixelSize(px, py);
        TI_3Vec e(d.x * px, d.y * py, 0.0f, 0.0f);
        if (std::fabs(e.x) >= std::fabs(e.y)) e.x = 0.0f; else e.y = 0.0f;
        text = ge::FormatFixed(e.Abs(), 1, 2) + " mm";
      } else {
        if (std::fabs(d.x) >= std::fabs(d.y)) d.x = 0.0f; else d.y = 0.0f;
        text = ge::FormatFixed(d.Abs(), 1, 2) + " px";
      }
      const unsigned int flags = ((d.x < 0.0f) != (d.y < 0.0f)) ? 0u : static_cast<unsigned int>(FWK::TEXT_RIGHT);
      FWK::GFont font = GetTextFont(true);
      const GE_Vertex t = GetScreenCoords(3);
      if (Defined(t)) graphics->DrawTextShadow(text.c_str(), ge::Round(t.x), ge::Round(t.y), flags, &font);
    }
  }
  return GE_Interactive::Draw(graphics);
}

GE_Base* GE_Step::Clone() const {
  auto* clone = new GE_Step(m_container);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  // The corners are only computed in Init and Modify, so a clone that is never dragged depends on
  // these copies.
  clone->m_cornerA = m_cornerA;
  clone->m_cornerB = m_cornerB;
  clone->m_halfVector = m_halfVector;
  return clone;
}

// ---- GE_List ----------------------------------------------------------------------

GE_List::GE_List(GE_Container* container) : GE_Interactive(container, 0, GE_MODE_LIST) { m_bInteractive = false; }

GE_List::~GE_List() = default;

// Takes count points of two or three floats each; z is 0 for two. Invalid arguments leave the old
// list untouched, while a count of 0 empties it, even with a null pointer.
void GE_List::SetList(const float* values, int count, int dimension) {
  if ((dimension != 2 && dimension != 3) || count < 0 || (values == nullptr && count > 0)) return;
  m_vertices.clear();
  for (int i = 0; i < count; ++i) {
    // Widened before multiplying, so that a long list cannot overflow int. With dimension 3, point
    // 2 starts at value 6.
    const float* p = values + static_cast<ptrdiff_t>(i) * dimension;
    m_vertices.emplace_back(TI_3Vec(p[0], p[1], dimension == 3 ? p[2] : 0.0f, 0.0f), GE_COORDS_IMAGE);
  }
}

void GE_List::SetList(TI_List* list) {
  if (list == nullptr) return;
  m_vertices.clear();
  const short* values = list->GetFirst();
  // Reads x, y pairs; an odd value at the end is ignored, so five values give two points.
  for (int i = 0; i + 1 < list->GetLen(); i += 2)
    m_vertices.emplace_back(TI_3Vec(values[i], values[i + 1], 0.0f, 0.0f), GE_COORDS_IMAGE);
}

// Returns a new list that the caller has to delete. Coordinates are cut toward zero, -3.7 becoming
// -3, z is dropped, and the values are expected to fit into a short.
TI_List* GE_List::GetTIList() const {
  auto* list = new TI_List();
  for (const GE_Vertex& v : m_vertices) {
    list->EndAdd(static_cast<short>(ge::Trunc(v.x)));
    list->EndAdd(static_cast<short>(ge::Trunc(v.y)));
  }
  return list;
}

bool GE_List::Draw(FWK::IGraphics* graphics) {
  // A single point has no segment to draw. The path is left open: no segment joins the last point
  // to the first.
  if (graphics && GetNImageCoords() >= 2) {
    FWK::GPen pen = GetPen(true);
    FWK::PointList points;
    for (int i = 0; i < GetNImageCoords(); ++i) {
      const GE_Vertex s = GetScreenCoords(i);
      points.push_back(FWK::Point{ge::Round(s.x), ge::Round(s.y)});
    }
    graphics->DrawPolylineShadow(points, &pen);
  }
  return GE_Interactive::Draw(graphics);
}

GE_Base* GE_List::Clone() const {
  auto* clone = new GE_List(m_container);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  return clone;
}
