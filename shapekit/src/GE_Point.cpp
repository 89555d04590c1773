#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Point.h>

#include <rastercore/TI_Raster.h>

#include "GE_Internal.h"

#include <cstdint>
#include <cmath>
#include <cstring>

// ---- GE_Point ---------------------------------------------------------------------

GE_Point::GE_Point(GE_Container* container, GE_Mode mode) : GE_Interactive(container, 1, mode), m_size(5), m_look(LOOK_CROSS) {}

GE_Point::~GE_Point() = default;

bool GE_Point::Draw(FWK::IGraphics* graphics) {
  if (graphics) {
    FWK::GPen pen = GetPen(true);
    float s = static_cast<float>(m_size);
    if (DoesSizeFollowZoom() && m_container) {
      const float zoom = m_container->GetI2SZoom();
      if (zoom > 0.0f) s = static_cast<float>(m_size) / zoom;
    }
    switch (m_look) {
      case LOOK_CROSS: DrawCross(graphics, s, pen); break;
      case LOOK_TRIANGLE: DrawTriangle(graphics, s, pen); break;
      case LOOK_CIRCLE: DrawCircle(graphics, s, pen); break;
    }
  }
  return GE_Interactive::Draw(graphics);
}

void GE_Point::DrawCross(FWK::IGraphics* graphics, float size, FWK::GPen& pen) {
  const GE_Vertex p = GetScreenCoords(0);
  if (!ge::IsFinite(p)) return;
  graphics->DrawCrossShadow(ge::Round(p.x), ge::Round(p.y), ge::Round(size), true, &pen);
}

void GE_Point::DrawCircle(FWK::IGraphics* graphics, float size, FWK::GPen& pen) {
  const GE_Vertex p = GetScreenCoords(0);
  if (!ge::IsFinite(p)) return;
  FWK::GBrush brush = GetBrush();
  graphics->DrawCircleShadow(ge::Round(p.x), ge::Round(p.y), ge::Trunc(static_cast<double>(size * 0.5f)), &pen, &brush);
}

void GE_Point::DrawTriangle(FWK::IGraphics* graphics, float size, FWK::GPen& pen) {
  const GE_Vertex p = GetScreenCoords(0);
  const TI_3Vec lower = p + TI_3Vec(0.0f, size / 3.0f, 0.0f, 0.0f);
  const TI_3Vec upper = p - TI_3Vec(0.0f, 2.0f * size / 3.0f, 0.0f, 0.0f);
  DrawTriangle(graphics, lower, upper, size, pen);
}

void GE_Point::DrawTriangle(FWK::IGraphics* graphics, TI_3Vec lower, TI_3Vec upper, float size, FWK::GPen& pen) {
  if (!ge::IsFinite(lower) || !ge::IsFinite(upper)) return;
  graphics->DrawArrowShadow(ge::Round(lower.x), ge::Round(lower.y), ge::Round(upper.x), ge::Round(upper.y),
                            FWK::SIMPLE_FILLED, 2.0f * size / 1.7320508f, &pen);
}

GE_Base* GE_Point::Clone() const {
  auto* clone = new GE_Point(m_container, m_type);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  clone->m_size = m_size;
  return clone;
}

void GE_Point::DrawVertices(FWK::IGraphics* /*graphics*/) {}

void GE_Point::Modify(const GE_Vertex& mouse) { SetImageCoords(0, TransformCoord(mouse, GE_COORDS_IMAGE)); }

bool GE_Point::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
  const TI_3Vec d = GetImageCoords(0) - m;
  if (d.Abs() < GetAppearanceDistance() * GetZoom()) m_bVerticesVisible = true;
  return m_bVerticesVisible != before;
}

// ---- GE_PixelValue ----------------------------------------------------------------

GE_PixelValue::GE_PixelValue(GE_Container* container, GE_Mode mode)
    : GE_Point(container, mode), m_value(0), m_bValueValid(false), m_bValueFrozen(false) {
  SetWysiwygSupported(true);
}

GE_PixelValue::~GE_PixelValue() = default;

GE_Base* GE_PixelValue::Clone() const {
  auto* clone = new GE_PixelValue(m_container, GE_MODE_PIXELVALUE);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  clone->m_format = m_format;
  clone->m_size = m_size;
  clone->m_value = m_value;
  clone->m_bValueValid = m_bValueValid;
  clone->m_bValueFrozen = true;
  return clone;
}

bool GE_PixelValue::RetrieveValue(int& value) {
  if (m_bValueFrozen) {
    value = m_value;
    return m_bValueValid;
  }
  const TI_Raster* raster = GetRaster();
  if (raster == nullptr || raster->data == nullptr) return false;
  const GE_Vertex p = GetImageCoords(0);
  if (!ge::IsFinite(p)) return false;
  const double column = static_cast<double>(p.x);
  const double row = static_cast<double>(p.y);
  // The pixel whose square holds the point: truncation, so (-0.5) is outside.
  if (column < 0.0 || row < 0.0 || column >= raster->width || row >= raster->height) return false;
  // Rows are stepped by the raster's line length (rows are padded to 4 bytes).
  const size_t r = static_cast<size_t>(static_cast<int>(row));
  const size_t c = static_cast<size_t>(static_cast<int>(column));
  const size_t line = static_cast<size_t>(raster->GetLineBytes());
  const int depth = raster->bitsPerPixel;
  if (depth == 8) {
    value = static_cast<const uint8_t*>(raster->data)[r * line + c];
  } else if (depth > 8 && depth <= 16) {
    uint16_t sample;
    std::memcpy(&sample, static_cast<const uint8_t*>(raster->data) + r * line + c * 2, sizeof sample);
    value = raster->isSigned ? static_cast<int>(static_cast<int16_t>(sample)) : static_cast<int>(sample);
  } else if (depth == 24) {
    if (raster->interleaved) {
      value = static_cast<const uint8_t*>(raster->data)[r * line + c * 3];
    } else {
      // Separate colour planes: the data holds the three plane pointers, each plane of
      // rows of the line length (the width when none is set).
      const uint8_t* plane = static_cast<uint8_t* const*>(raster->data)[0];
      if (plane == nullptr) return false;
      const size_t planeLine = raster->lineBytes > 0 ? static_cast<size_t>(raster->lineBytes) : static_cast<size_t>(raster->width);
      value = plane[r * planeLine + c];
    }
  }
  return true;
}

bool GE_PixelValue::Draw(FWK::IGraphics* graphics) {
  if (!IsDisplayed()) return false;
  const bool result = GE_Point::Draw(graphics);
  if (m_container == nullptr || m_container->GetManager() == nullptr) return result;
  int value = 0;
  if (!RetrieveValue(value)) {
    m_bValueValid = false;
    return GE_Interactive::Draw(graphics);
  }
  m_bValueValid = true;
  m_value = value;
  if (graphics) {
    CString text;
    const CString& format = m_format.IsEmpty() ? m_container->GetManager()->GetPointStringFormat() : m_format;
    text.Format(format.GetString(), value);
    FWK::GFont font = GetTextFont(true);
    const GE_Vertex s = GetScreenCoords(0);
    if (ge::IsFinite(s)) graphics->DrawTextShadow(text.GetString(), ge::Round(s.x), ge::Round(s.y), FWK::TEXT_RIGHT, &font);
  }
  return result;
}

// ---- GE_3DRefPoint ---------------------------------------------------------------

GE_3DRefPoint::GE_3DRefPoint(GE_Container* container)
    : GE_Interactive(container, 1, GE_MODE_3DREFPOINT), m_point(nullptr), m_matrix(1.0f), m_thickness(0.0f) {}

GE_3DRefPoint::~GE_3DRefPoint() = default;

void GE_3DRefPoint::Copy(const GE_Base* other) {
  if (other == nullptr || other == this) return;
  GE_Base::Copy(other);
  if (const auto* point = dynamic_cast<const GE_3DRefPoint*>(other)) m_point = point->m_point;
}

GE_Base* GE_3DRefPoint::Clone() const {
  auto* clone = new GE_3DRefPoint(m_container);
  clone->Copy(static_cast<const GE_Base*>(this));
  return clone;
}

void GE_3DRefPoint::DrawVertices(FWK::IGraphics* /*graphics*/) {}

unsigned int GE_3DRefPoint::GetID() { return m_id + (m_point ? m_point->GetID() : 0u); }

void GE_3DRefPoint::Modify(const GE_Vertex& mouse) {
  if (m_point == nullptr) return;
  const TI_3Vec v = TransformCoord(mouse, GE_COORDS_IMAGE);
  *m_point = TI_3Vec(v.x, v.y, v.z, 0.0f) * m_matrix.Inv();
  m_point->Invalidate();
}

float GE_3DRefPoint::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  float best = GetHitThreshold();
  if (!m_bInteractive) return best;
  const int previous = m_activeVertex;
  m_activeVertex = -1;
  const TI_Mat i2s = GetI2SMat();
  for (int i = 0; i < GetNImageCoords(); ++i) {
    const GE_Vertex& v = m_vertices[static_cast<size_t>(i)];
    if (!v.IsVisible()) continue;
    TI_3Vec d = v.Position() - imagePoint;
    d.LinearTransform(i2s);
    d.z = 0.0f;
    d *= 0.5f;
    const float e = d * d;
    if (e < best) {
      best = e;
      m_activeVertex = i;
    }
  }
  if (m_activeVertex != previous && changed) *changed = true;
  return best;
}

bool GE_3DRefPoint::Draw(FWK::IGraphics* graphics) {
  if (m_point == nullptr) return GE_Interactive::Draw(graphics);
  const TI_Mat inverse = m_matrix.Inv();
  TI_3Vec n(inverse.m8, inverse.m9, inverse.m10, 0.0f);
  const float length = n.Abs();
  if (length > 0.0f) n = n / length;
  const TI_3Vec o(inverse.m12, inverse.m13, inverse.m14, 0.0f);
  const TI_3Vec q = m_point->Vec();
  const float dist = std::fabs((TI_3Vec(q.x, q.y, q.z, 0.0f) - o) * n);
  SetImageCoords(0, TI_3Vec(q.x, q.y, q.z, 0.0f) * m_matrix);
  if (graphics == nullptr) return GE_Interactive::Draw(graphics);
  const GE_Vertex p = GetScreenCoords(0);
  FWK::GPen pen = GetPen(true);
  if (m_thickness * 0.6f < dist) pen.SetStyle(FWK::GPen::DASH);
  const float inner = m_bActive ? 24.0f : 20.0f;
  const float outer = m_bActive ? 50.0f : 36.0f;
  const TI_3Vec arms[4] = {TI_3Vec(1, 0, 0, 0), TI_3Vec(-1, 0, 0, 0), TI_3Vec(0, 1, 0, 0), TI_3Vec(0, -1, 0, 0)};
  if (ge::IsFinite(p)) {
    for (const TI_3Vec& e : arms) {
      const TI_3Vec a = p + e * inner, b = p + e * outer;
      graphics->DrawLineShadow(ge::Round(a.x), ge::Round(a.y), ge::Round(b.x), ge::Round(b.y), &pen);
    }
    if (m_bActive) {
      pen.SetSize(pen.GetSize() * 2);
      graphics->DrawLineShadow(ge::Round(p.x), ge::Round(p.y), ge::Round(p.x), ge::Round(p.y), &pen);
    }
  }
  return GE_Interactive::Draw(graphics);
}

// ---- GE_Target --------------------------------------------------------------------

GE_Target::GE_Target(GE_Container* container) : GE_Interactive(container, 1, GE_MODE_TARGET), m_radius(10.0f) {
  m_bDisplayText = false;
  SetWysiwygSupported(false);
}

GE_Target::~GE_Target() = default;

bool GE_Target::Draw(FWK::IGraphics* graphics) {
  if (graphics == nullptr) return true;
  FWK::GPen pen = GetPen(true);
  const GE_Vertex c = GetScreenCoords(0);
  if (!ge::IsFinite(c)) return true;
  const float r = m_radius;
  graphics->DrawCircleShadow(ge::Round(c.x), ge::Round(c.y), ge::Trunc(static_cast<double>(r)), &pen, nullptr);
  const TI_3Vec ticks[4][2] = {
      {TI_3Vec(r / 2, 0, 0, 0), TI_3Vec(1.5f * r, 0, 0, 0)},
      {TI_3Vec(-r / 2, 0, 0, 0), TI_3Vec(-1.5f * r, 0, 0, 0)},
      {TI_3Vec(0, -r / 2, 0, 0), TI_3Vec(0, -1.5f * r, 0, 0)},
      {TI_3Vec(0, r / 2, 0, 0), TI_3Vec(0, 1.5f * r, 0, 0)},
  };
  for (const auto& tick : ticks) {
    const TI_3Vec a = c + tick[0];
    const TI_3Vec b = c + tick[1];
    graphics->DrawLineShadow(ge::Round(a.x), ge::Round(a.y), ge::Round(b.x), ge::Round(b.y), &pen);
  }
  return true;
}

GE_Base* GE_Target::Clone() const {
  auto* clone = new GE_Target(m_container);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  clone->m_radius = m_radius;
  clone->SetTextFont(m_font, static_cast<int>(m_fontMask));
  return clone;
}
