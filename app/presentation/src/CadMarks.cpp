// CAD marks, volatile texts and the tooltip element.
#include <presentation/CadMarks.h>

#include <foundation/GColor.h>
#include <rastercore/TI_Raster.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

#include <libintl.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>

namespace {

// Shared by the whole process. At the initial 100 the limit in IsVisibleAt is 0, so marks with any
// threshold from 0 up are shown.
std::atomic<int> g_massesSensitivity{100};
std::atomic<int> g_microsSensitivity{100};

// The output raster of the element's manager: the drawing area in screen pixels.
bool OutSize(const GE_Base& element, int& w, int& h) {
  // An element outside a container, or in one without a manager, has no drawing area: the result
  // is false, and w and h are left untouched.
  GE_Container* container = element.GetContainer();
  GE_Manager* manager = container != nullptr ? container->GetManager() : nullptr;
  if (manager == nullptr) return false;
  const TI_Raster* out = manager->GetOutRaster();
  w = out->width;
  h = out->height;
  return true;
}

}  // namespace

int CCadSensitivity::GetMassesSensitivity() { return g_massesSensitivity.load(); }
int CCadSensitivity::GetMicrosSensitivity() { return g_microsSensitivity.load(); }
void CCadSensitivity::SetMassesSensitivity(int value) { g_massesSensitivity.store(value); }
void CCadSensitivity::SetMicrosSensitivity(int value) { g_microsSensitivity.store(value); }

// A threshold of -1 means that the mark has none and is shown at any sensitivity. Otherwise it
// must reach 100 - sensitivity: at 30, marks from 70 up are visible. The comparison is unsigned,
// so the sensitivity has to stay at or below 100.
bool ISensitiveObject::IsVisibleAt(int threshold, int sensitivity) {
  if (threshold == -1) return true;
  return static_cast<uint32_t>(threshold) >= static_cast<uint32_t>(100 - sensitivity);
}

// ---- polygonal mass ----

Vwr_GE_CadPolygonalMass::~Vwr_GE_CadPolygonalMass() = default;

// Draws the outline twice: first in black and two units wider, then in the element's own pen,
// which leaves a dark edge that stands out on bright tissue. With a shutter mode or fewer than two
// points the base class draws instead.
bool Vwr_GE_CadPolygonalMass::Draw(FWK::IGraphics* graphics) {
  if (graphics == nullptr || GetNImageCoords() < 2 || m_shutterMode != GE_SHUTTER_NONE) return GE_Polygon::Draw(graphics);
  FWK::PointList points;
  BuildPointList(points);
  FWK::GPen border = GetPen(true);
  border.SetSize(border.GetSize() + 2);
  border.SetColor(0x000000);
  border.SetGrayscale(0);
  graphics->DrawPolyline(points, &border);
  FWK::GPen pen = GetPen(true);
  graphics->DrawPolyline(points, &pen);
  // Goes past GE_Polygon::Draw, as the outline is already there.
  return GE_Interactive::Draw(graphics);
}

float Vwr_GE_CadPolygonalMass::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  const int before = m_activeVertex;
  float d = GE_Interactive::Distance2(imagePoint, changed);
  // Five points are a closed rectangle, in which 0 and 2 are opposite corners. Its whole inside
  // counts as a hit, plus 10 screen pixels around it. Corners (100, 100) and (180, 140) have the
  // centre (140, 120) and half sizes 40 and 20, so a point less than 50 across and 30 down from
  // the centre gives 0.
  if (GetNImageCoords() == 5) {
    const TI_3Vec a = GetScreenCoords(0);
    const TI_3Vec c = GetScreenCoords(2);
    const TI_3Vec m = (a + c) * 0.5f;
    const TI_3Vec h = a - m;
    const TI_3Vec q = imagePoint * GetI2SMat() - m;
    if (std::fabs(q.x) < std::fabs(h.x) + 10.0f && std::fabs(q.y) < std::fabs(h.y) + 10.0f) d = 0.0f;
  }
  // Going from one active vertex to another, or staying on one, is not reported as a change;
  // gaining or losing the active vertex keeps what the base class reported.
  if (before >= 0 && m_activeVertex >= 0 && changed != nullptr) *changed = false;
  return d;
}

// ---- elliptic mass ----

Vwr_GE_CadEllipticMass::~Vwr_GE_CadEllipticMass() = default;

// Expresses the point in fractions of the two half-axes on the screen; it is inside when s² + t²
// is at most 1. With half-axes 40 and 20, an offset of (20, 10) gives 0.25 + 0.25 and hits, while
// (40, 10) gives 1.25 and misses. 500000 stands for "too far away".
float Vwr_GE_CadEllipticMass::Distance2(const TI_3Vec& imagePoint, bool* /*changed*/) {
  const TI_3Vec centre = GetScreenCoords(0);
  const TI_3Vec point = imagePoint * GetI2SMat();
  const TI_3Vec d(point.x - centre.x, point.y - centre.y, 0.0f);
  TI_3Vec u, v;
  ComputeScreenAxes(u, v);
  const float uu = u.x * u.x + u.y * u.y;
  const float vv = v.x * v.x + v.y * v.y;
  // A collapsed ellipse has no inside, and its axes could not be divided by.
  if (uu <= 0.0f || vv <= 0.0f) return 500000.0f;
  const float s = (d.x * u.x + d.y * u.y) / uu;
  const float t = (d.x * v.x + d.y * v.y) / vv;
  return s * s + t * t <= 1.0f ? 0.0f : 500000.0f;
}

// ---- cluster rectangle ----

Vwr_GE_CadMicroCluster::~Vwr_GE_CadMicroCluster() = default;

GE_Base* Vwr_GE_CadMicroCluster::Clone() const {
  auto* clone = new Vwr_GE_CadMicroCluster(m_container);
  // The cast limits the assignment to the rectangle part; the interactive state follows through
  // Copy.
  static_cast<GE_Rectangle&>(*clone) = *this;
  clone->Copy(static_cast<const GE_Interactive*>(this));
  return clone;
}

// Turns the rectangle into its screen corners with a margin. Corners 0 and 2 are first ordered to
// upper left and lower right, then moved outwards, and 1 and 3 are rebuilt from them. The bottom
// gets two thirds of the margin: 18.75 becomes 12.5. The array needs room for four points.
void Vwr_GE_CadMicroCluster::MarginCorners(TI_3Vec* points, float margin) const {
  GE_Rectangle::GetScreenCoords(points, 4);
  TI_3Vec& a = points[0];
  TI_3Vec& c = points[2];
  if (a.x > c.x) std::swap(a.x, c.x);
  if (a.y > c.y) std::swap(a.y, c.y);
  float m = margin;
  // If sizes follow the zoom, the margin is divided by it; the test above zero guards that
  // division.
  if (GE_Base::GetSizeFollowZoomOption() && m_container != nullptr && m_container->GetI2SZoom() > 0.0f)
    m /= m_container->GetI2SZoom();
  a.x -= m;
  a.y -= m;
  c.x += m;
  c.y += 2.0f * m / 3.0f;
  points[1] = TI_3Vec(c.x, a.y, 0.0f);
  points[3] = TI_3Vec(a.x, c.y, 0.0f);
}

void Vwr_GE_CadMicroCluster::GetScreenCoords(TI_3Vec* points, int n) const {
  // A request for fewer than four corners gets the plain rectangle without a margin.
  if (n < 4) {
    GE_Rectangle::GetScreenCoords(points, n);
    return;
  }
  MarginCorners(points, 18.75f);
}

float Vwr_GE_CadMicroCluster::Distance2(const TI_3Vec& imagePoint, bool* /*changed*/) {
  const TI_3Vec p = imagePoint * GetI2SMat();
  TI_3Vec corners[5];
  // The area that reacts to the mouse has twice the margin of the corners given by
  // GetScreenCoords, so the cluster is easier to hit.
  MarginCorners(corners, 37.5f);
  if (p.x >= corners[0].x && p.x <= corners[2].x && p.y >= corners[0].y && p.y <= corners[2].y) return 0.0f;
  return FLT_MAX;
}

// ---- microcalcification ----

Vwr_GE_CadMicro::Vwr_GE_CadMicro(GE_Container* container) : GE_Point(container, GE_MODE_PIXELVALUE) {
  SetLook(LOOK_TRIANGLE);
}

Vwr_GE_CadMicro::~Vwr_GE_CadMicro() = default;

GE_Base* Vwr_GE_CadMicro::Clone() const {
  auto* clone = new Vwr_GE_CadMicro(m_container);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  clone->SetCrossSize(GetCrossSize());
  return clone;
}

void Vwr_GE_CadMicro::DrawTriangle(FWK::IGraphics* graphics, TI_3Vec lower, TI_3Vec upper, float size, FWK::GPen& pen) {
  if (graphics == nullptr) return;
  // While its cluster is active, the single mark is hidden.
  if (m_pParentCluster != nullptr && m_pParentCluster->IsActive()) return;
  // Side of an equilateral triangle whose height is size, 1.732 being the root of 3: a size of 10
  // gives a side of 11.5 and a half side of 5.8.
  const float side = 2.0f * size / 1.7320508f;
  const float half = side / 2.0f;
  COLORREF fill = FWK::GAppColor::Get(FWK::GAppColor::Add("cCadMicroFillColor"));
  COLORREF border = FWK::GAppColor::Get(FWK::GAppColor::Add("cCadMicroBorderColor"));
  // An active mark shows the two colours exchanged.
  if (IsActive()) std::swap(fill, border);
  // Adding 0.5 before the cast rounds a coordinate that is not negative to the nearest pixel.
  const int x1 = static_cast<int>(lower.x + 0.5f), y1 = static_cast<int>(lower.y + 0.5f);
  const int x2 = static_cast<int>(upper.x + 0.5f), y2 = static_cast<int>(upper.y + 0.5f);
  pen.SetSize(1);
  pen.SetColor(fill);
  graphics->DrawArrow(x1, y1, x2, y2, FWK::FULL, half, &pen);
  // The pen was altered for the filling, so it is fetched anew for the border.
  pen = GetPen(true);
  pen.SetSize(1);
  pen.SetColor(border);
  const int h = static_cast<int>(half);
  FWK::PointList outline{{x2, y2}, {x1 - h, y1}, {x1 + h, y1}, {x2, y2}};
  graphics->DrawPolygon(outline, &pen, nullptr);
}

// ---- failure ----

Vwr_GE_CadFailure::Vwr_GE_CadFailure(GE_Container* container) : GE_Static(container, GE_MODE_LINE, GE_DIR_CENTER, false) {
  SetLayers(33);
}

Vwr_GE_CadFailure::~Vwr_GE_CadFailure() = default;

GE_Base* Vwr_GE_CadFailure::Clone() const { return new Vwr_GE_CadFailure(nullptr); }

// Draws a frame and both diagonals over the whole picture, with the message in the middle. The
// frame keeps 2.5 % of the shorter side as its margin: a raster of 1000 x 800 gives min(25, 20) =
// 20.
bool Vwr_GE_CadFailure::Draw(FWK::IGraphics* graphics) {
  int w = 0, h = 0;
  if (graphics == nullptr || !OutSize(*this, w, h)) return false;
  const float f = 0.025f;
  const int m = std::min(static_cast<int>(f * static_cast<float>(w)), static_cast<int>(f * static_cast<float>(h)));
  FWK::GPen pen = GetPen(true);
  graphics->DrawLine(m, m, w - m, m, &pen);
  graphics->DrawLine(w - m, m, w - m, h - m, &pen);
  graphics->DrawLine(w - m, h - m, m, h - m, &pen);
  graphics->DrawLine(m, h - m, m, m, &pen);
  graphics->DrawLine(m, m, w - m, h - m, &pen);
  graphics->DrawLine(w - m, m, m, h - m, &pen);
  FWK::GFont font = GetTextFont(true);
  font.SetSize(25);
  const std::string text = std::string("  ") + gettext("CAD Failed");
  graphics->DrawTextShadow(text.c_str(), static_cast<int>(w / 2.0f + 0.5f), static_cast<int>(h / 2.0f + 0.5f),
                           FWK::TEXT_VCENTER, &font);
  return true;
}

// ---- volatile text and CAD message ----

Vwr_GE_VolatileText::Vwr_GE_VolatileText(GE_Container* container, unsigned int lifetimeMs)
    : GE_StaticText(container, GE_DIR_TOPLEFT, false), m_creationTime(Now()), m_lifetimeMs(lifetimeMs) {}

Vwr_GE_VolatileText::~Vwr_GE_VolatileText() = default;

uint64_t Vwr_GE_VolatileText::Now() {
  using namespace std::chrono;
  // Counts in steps of 100 ns. The constant added below is the span from 1601 to 1970 in those
  // steps, so the result has the scale of a Windows FILETIME.
  const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
  return static_cast<uint64_t>(since1970) + 116444736000000000ull;
}

bool Vwr_GE_VolatileText::Draw(FWK::IGraphics* graphics) {
  // The flag is sticky: a text once found expired stays so, even if the system clock is set back.
  if (m_bExpired || IsExpired()) {
    m_bExpired = true;  // removed by RemoveExpired once the container has finished drawing
    return false;
  }
  return DrawContent(graphics);
}

// Derived texts override this method rather than Draw, so the test for expiry applies to them as
// well.
bool Vwr_GE_VolatileText::DrawContent(FWK::IGraphics* graphics) { return GE_StaticText::Draw(graphics); }

// Deletes the texts that Draw has flagged and returns their number; one whose time is up but which
// was not drawn since then stays. It must not run while the container is drawing its elements.
int Vwr_GE_VolatileText::RemoveExpired(GE_Container* container) {
  if (container == nullptr) return 0;
  // Collected first and deleted afterwards, because removing an element during the loop would
  // shift the indices of those behind it.
  std::vector<GE_Base*> expired;
  for (int i = 0; i < container->GetElementsNumber(); ++i) {
    auto* text = dynamic_cast<Vwr_GE_VolatileText*>(container->GetElement(i));
    if (text != nullptr && text->m_bExpired) expired.push_back(text);
  }
  for (GE_Base* element : expired) container->DeleteElement(element);
  return static_cast<int>(expired.size());
}

// The message lives for 2000 ms. lineOffset places it relative to the middle of the picture, so
// several messages can stand one below the other.
Vwr_GE_CadMessage::Vwr_GE_CadMessage(GE_Container* container, float lineOffset)
    : Vwr_GE_VolatileText(container, 2000), m_lineOffset(lineOffset) {
  SetPriority(10000);
}

Vwr_GE_CadMessage::~Vwr_GE_CadMessage() = default;

bool Vwr_GE_CadMessage::DrawContent(FWK::IGraphics* graphics) {
  int w = 0, h = 0;
  if (graphics == nullptr || !OutSize(*this, w, h)) return false;
  FWK::GFont font = GetTextFont(true);
  const int x = w / 2;
  // The offset counts in font sizes: -1.5 with a font of 20 and a height of 600 gives -30 + 300 =
  // 270.
  const int y = static_cast<int>(m_lineOffset * static_cast<float>(font.GetSize())) + h / 2;
  // An alpha of 127 out of 255 lets about half of the image show through. EndAlphaBlend must
  // follow, or later drawing would be affected too.
  graphics->BeginAlphaBlend(127);
  graphics->DrawTextShadow(m_text.c_str(), x, y, FWK::TEXT_HCENTER, &font);
  graphics->EndAlphaBlend();
  return true;
}

// ---- tooltip ----

Vwr_GE_Tooltip::Vwr_GE_Tooltip(GE_Container* container, std::string* target) : GE_Tooltip(container), m_pTarget(target) {
  SetLayers(12);
}

Vwr_GE_Tooltip::~Vwr_GE_Tooltip() = default;

// Paints nothing: the text goes into the string that m_pTarget points to, below two line breaks,
// and an empty text clears it. The string belongs to someone else and must outlive this element.
// The result tells whether there is a text to show.
bool Vwr_GE_Tooltip::Draw(FWK::IGraphics* /*graphics*/) {
  if (m_pTarget == nullptr) return false;
  const std::string text = GetTooltipText();
  if (text.empty()) m_pTarget->clear();
  else *m_pTarget = "\r\n\r\n" + text;
  return !m_pTarget->empty();
}
