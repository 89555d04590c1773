// The contour, diameter and value elements of the vessel analysis's sectional window.
#include <lumentrack/VA_GE_Measure.h>

#include <lumentrack/VA_BaseParams.h>

#include <foundation/GPen.h>
#include <foundation/IGraphics.h>
#include <shapekit/GE_Container.h>
#include <win32/cnumbers.h>

#include <libintl.h>

#include <cmath>

namespace {

const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// Screen pixels: rounded by adding 0.5 and truncating.
int Px(float v) { return static_cast<int>(v + 0.5f); }

// The active section's stamp (which brings the section up to date), 0 without parameters.
unsigned SectionID(const std::shared_ptr<VA_BaseParams>& params) {
  if (!params) return 0;
  std::shared_ptr<VA_CrossSection> s = params->GetActiveSection();
  return s ? s->GetID() : 0;
}

}  // namespace

// ---- contour ----

VA_GE_VesselContour::VA_GE_VesselContour(std::shared_ptr<VA_BaseParams> params)
    : GE_Base(nullptr, static_cast<GE_Mode>(VA_GE_ModeContour)), m_params(std::move(params)) {
  SetLayers(kVA_GE_Layers);
}

VA_GE_VesselContour::~VA_GE_VesselContour() = default;

void VA_GE_VesselContour::UpdateContour() {
  // Returning before the clear matters for clones: they are built with null parameters and keep
  // the contour copied into them. With parameters, the old points go first, so a section without a
  // contour leaves none behind.
  if (!m_params) return;
  m_contour.clear();
  std::shared_ptr<VA_CrossSection> s = m_params->GetActiveSection();
  if (!s) return;
  // The points are copied, so ApplyTransformation moves this element's own and not the section's.
  if (const std::vector<TI_3Vec>* c = s->GetContour()) m_contour.assign(c->begin(), c->end());
}

bool VA_GE_VesselContour::Draw(FWK::IGraphics* graphics) {
  UpdateContour();
  // Having nothing to draw counts as success.
  if (m_contour.size() < 2 || !graphics || !m_container) return true;
  const TI_Mat& i2s = m_container->GetI2SMat();
  FWK::PointList points;
  for (const TI_3Vec& p : m_contour) {
    const TI_3Vec s = p * i2s;
    points.push_back(FWK::Point{Px(s.x), Px(s.y)});
  }
  // Repeating the first point closes the outline; the size check above ensures that there is one.
  points.push_back(points.front());
  FWK::GPen pen = GetPen(true);
  // The pen is a local copy, so the dash style does not stick to the element.
  pen.SetStyle(FWK::GPen::DASH);
  graphics->DrawPolylineShadow(points, &pen);
  return true;
}

GE_Base* VA_GE_VesselContour::Clone() const {
  auto* c = new VA_GE_VesselContour(nullptr);
  c->Copy(this);
  c->m_contour = m_contour;
  return c;
}

void VA_GE_VesselContour::ApplyTransformation(TI_Mat& m) {
  // With parameters set, the moved points last until the next Draw, which reloads them from the
  // section. A clone without parameters keeps them.
  for (TI_3Vec& p : m_contour) p = p * m;
}

unsigned int VA_GE_VesselContour::GetID() { return GE_Base::GetID() + SectionID(m_params); }

// ---- diameter ----

VA_GE_VesselDiameter::VA_GE_VesselDiameter(std::shared_ptr<VA_BaseParams> params, bool shortAxis)
    : GE_Line(nullptr, GE_MODE_LINE), m_shortAxis(shortAxis), m_params(std::move(params)) {
  GE_Line::SetDisplayText(false);
  // The ends are set from the section on each draw, so a position dragged by hand would not last.
  SetInteractive(false);
  SetLayers(kVA_GE_Layers);
  SetWysiwygSupported(false);
}

VA_GE_VesselDiameter::~VA_GE_VesselDiameter() = default;

void VA_GE_VesselDiameter::UpdateDiameterEnds() {
  if (!m_params) return;
  std::shared_ptr<VA_CrossSection> s = m_params->GetActiveSection();
  if (!s) return;
  TI_3Vec a, b;
  s->GetDiameterPosition(m_shortAxis ? VA_SHORT_AXIS : VA_MAX_DIAMETER, a, b);
  // The line's two ends are its points 0 and 2. Without parameters or an active section they stay
  // as they were.
  SetImageCoords(0, a);
  SetImageCoords(2, b);
}

bool VA_GE_VesselDiameter::Draw(FWK::IGraphics* graphics) {
  UpdateDiameterEnds();
  // A section whose lumen was not found has no diameter: its ends would be stale.
  if (m_params) {
    std::shared_ptr<VA_CrossSection> s = m_params->GetActiveSection();
    if (s && std::isnan(s->GetValue(m_shortAxis ? VA_SHORT_AXIS : VA_MAX_DIAMETER))) return true;
  }
  return GE_Line::Draw(graphics);
}

GE_Base* VA_GE_VesselDiameter::Clone() const {
  // Null parameters make the clone skip both the update and the NaN test in Draw, so it shows the
  // coordinates it was given and no longer follows the active section.
  auto* c = new VA_GE_VesselDiameter(nullptr, m_shortAxis);
  c->GE_Interactive::Copy(static_cast<const GE_Interactive*>(this));
  return c;
}

unsigned int VA_GE_VesselDiameter::GetID() { return GE_Line::GetID() + SectionID(m_params); }

// ---- value text ----

VA_GE_DiameterText::VA_GE_DiameterText(GE_Dir anchor) : GE_StaticText(nullptr, anchor, false) {
  SetLayers(kVA_GE_Layers);
}

VA_GE_DiameterText::~VA_GE_DiameterText() = default;

void VA_GE_DiameterText::UpdateText() {
  // The negative start value means that there is no section to read. It leads to the early return
  // below, which leaves the present text standing.
  float value = -1.0f;
  if (m_params) {
    std::shared_ptr<VA_CrossSection> s = m_params->GetActiveSection();
    if (s) {
      switch (m_mode) {
        case 1:
          value = s->GetValue(VA_SHORT_AXIS);
          break;
        case 2:
          value = s->GetValue(VA_MAX_DIAMETER);
          break;
        case 3:
          value = s->GetValue(VA_AREA);
          break;
        default:
          // Zero passes the test for negative values, so an unlisted mode reaches its own message
          // in the second switch.
          value = 0.0f;
      }
    }
  }
  char buffer[40];
  // NaN has to be tested first: NaN < 0 is false, so it would pass the next check and be
  // formatted, and converting it to int for the area is undefined.
  if (std::isnan(value)) {
    // The lumen was not found at this section: say so instead of a number, so that no
    // stale or zero value reads as a measurement.
    const char* failed = m_mode == 1   ? Tr("S. Axis.: not found")
                         : m_mode == 2 ? Tr("D. Max.: not found")
                                       : Tr("Area: not found");
    SetText(failed);
    return;
  }
  if (value < 0.0f) return;
  switch (m_mode) {
    case 1:
      KxSnprintfC(buffer, sizeof buffer, Tr("S. Axis.: %.2f mm"), static_cast<double>(value));
      break;
    case 2:
      KxSnprintfC(buffer, sizeof buffer, Tr("D. Max.: %.2f mm"), static_cast<double>(value));
      break;
    case 3:
      // The area is rounded to whole square millimetres: 12.6 becomes 13. The byte B2 is the
      // Latin-1 superscript two.
      KxSnprintfC(buffer, sizeof buffer, Tr("Area: %d mm\xB2"), static_cast<int>(value + 0.5f));
      break;
    default:
      KxSnprintfC(buffer, sizeof buffer, "%s", Tr("Unknown mode"));
  }
  SetText(buffer);
}

bool VA_GE_DiameterText::Draw(FWK::IGraphics* graphics) {
  UpdateText();
  return GE_StaticText::Draw(graphics);
}

GE_Base* VA_GE_DiameterText::Clone() const {
  auto* c = new VA_GE_DiameterText(GetOriginalDirection());
  c->Copy(this);
  c->m_mode = m_mode;
  // The text is handed over as well, because UpdateText does not rebuild it while there are no
  // parameters.
  c->SetText(GetText());
  return c;
}

unsigned int VA_GE_DiameterText::GetID() { return GE_StaticText::GetID() + SectionID(m_params); }
