#include <shapekit/GE_Container.h>
#include <shapekit/GE_Ruler.h>

#include "GE_Internal.h"

#include <algorithm>
#include <cmath>

// ---- GE_Ruler ---------------------------------------------------------------------

GE_Ruler::GE_Ruler(GE_Container* container)
    : GE_Static(container, GE_MODE_RULER, GE_DIR_RIGHT, false), m_totalSize(10.0f), m_beginning(0.0f) {
  m_layers = 16;
  m_priority = -10;
}

GE_Ruler::GE_Ruler(const GE_Ruler& other)
    : GE_Static(other), m_units(other.m_units), m_totalSize(other.m_totalSize), m_beginning(other.m_beginning) {}

GE_Ruler& GE_Ruler::operator=(const GE_Ruler& other) {
  if (this == &other) return *this;
  GE_Static::operator=(other);
  m_units = other.m_units;
  m_totalSize = other.m_totalSize;
  m_beginning = other.m_beginning;
  return *this;
}

GE_Ruler::~GE_Ruler() = default;

GE_Base* GE_Ruler::Clone() const {
  auto* clone = new GE_Ruler(m_container);
  clone->GE_Static::Copy(this);
  clone->m_units = m_units;
  clone->SetOriginalPosition(m_originalDir);
  clone->m_totalSize = m_totalSize;
  return clone;
}

float GE_Ruler::TickStep(float span) {
  if (!(span > 40.0f)) return 1.0f;
  double decade = 1.0;
  // 38 decades cover every finite float; an infinite span keeps the last step.
  for (int k = 0; k < 38; ++k, decade *= 10.0) {
    if (span < 100.0 * decade) return static_cast<float>(5.0 * decade);
    if (span <= 400.0 * decade) return static_cast<float>(10.0 * decade);
  }
  return static_cast<float>(decade);
}

bool GE_Ruler::Draw(FWK::IGraphics* graphics) {
  GE_Static::Draw(graphics);
  if (graphics == nullptr) return true;
  float W = 0.0f, H = 0.0f;
  ge::ViewSize(m_container, W, H);
  const int a = m_currentDir;
  const bool horizontal = a == GE_DIR_TOP || a == GE_DIR_BOTTOM;
  const float L = horizontal ? W : H;
  const float T = std::fabs(m_totalSize);
  if (!(T > 0.0f) || !std::isfinite(T)) return true;
  const float p = L / T;
  const float step = TickStep(T);
  int interval = 1;
  if (T / step > 21.0f) {
    interval = 10;
  } else if (T / step > 5.0f) {
    interval = 5;
  }
  TI_3Vec c = horizontal ? TI_3Vec(0.0f, 5.0f, 0.0f) : TI_3Vec(5.0f, 0.0f, 0.0f);
  if (a == GE_DIR_BOTTOM || a == GE_DIR_RIGHT) c = -c;

  FWK::GPen pen = GetPen(true);
  FWK::GFont font = GetTextFont(true);
  const float fontSize = static_cast<float>(font.GetSize());
  const unsigned int flags = a == GE_DIR_LEFT ? 0u : a == GE_DIR_RIGHT ? 2u : 1u;
  const int k0 = ge::Trunc(static_cast<double>(m_beginning / step));
  for (int k = k0 - 1; k <= k0 + 58; ++k) {
    const float v = static_cast<float>(k) * step;
    const float f = (v - m_beginning) * p;
    if (!(f >= 0.0f && f <= L)) continue;
    TI_3Vec base = horizontal ? TI_3Vec(f, 0.5f, 0.0f) : TI_3Vec(0.5f, f, 0.0f);
    if (a == GE_DIR_BOTTOM || !horizontal) base.y = H - base.y;
    if (a == GE_DIR_RIGHT) base.x = W - base.x;
    TI_3Vec end = base + c;
    if (k % 5 == 0) end += c;
    if (k % 10 == 0) end += c;
    if (k % interval == 0 && m_totalSize > 0.0f) {
      TI_3Vec label = end + c;
      if (a == GE_DIR_RIGHT || a == GE_DIR_LEFT) label.y -= fontSize * 0.5f;
      if (a == GE_DIR_BOTTOM) label.y -= fontSize;
      const std::string text = ge::FormatInt(std::llround(static_cast<double>(v))) + " " + m_units;
      // A label centred on a tick at either end of a horizontal ruler would be cut by the
      // view's border: it starts at the tick (left end) or ends at it (right end) instead.
      unsigned int labelFlags = flags;
      if (horizontal && f < 2.0f * fontSize) labelFlags = 0u;
      if (horizontal && f > L - 2.0f * fontSize) labelFlags = 2u;
      graphics->DrawTextShadow(text.c_str(), ge::Round(label.x), ge::Round(label.y), labelFlags, &font);
    }
    graphics->DrawLineShadow(ge::Round(base.x), ge::Round(base.y), ge::Round(end.x), ge::Round(end.y), &pen);
  }
  return true;
}

// ---- GE_Scale ---------------------------------------------------------------------

GE_Scale::GE_Scale(GE_Container* container) : GE_Static(container, GE_MODE_RULER, GE_DIR_RIGHT, false) {
  m_layers = 16;
  m_priority = 200;
}

GE_Scale::GE_Scale(const GE_Scale& other) : GE_Static(other), m_additionalText(other.m_additionalText) {}

GE_Scale& GE_Scale::operator=(const GE_Scale& other) {
  if (this == &other) return *this;
  GE_Static::operator=(other);
  m_additionalText = other.m_additionalText;
  return *this;
}

GE_Scale::~GE_Scale() = default;

GE_Base* GE_Scale::Clone() const {
  auto* clone = new GE_Scale(m_container);
  clone->GE_Static::Copy(this);
  clone->m_additionalText = m_additionalText;
  return clone;
}

void GE_Scale::ChooseLength(int halfMm, int* length, int* subdivisions, std::string* label) {
  int len = 1, n = 5, unit = 1;
  if (halfMm > 0) {
    int m = 1;
    while (halfMm / m >= 10) m *= 10;
    const int d = halfMm / m;
    unit = m;
    if (d >= 2 && d <= 5) {
      len = d * m;
      n = d;
    } else if (d == 1) {
      len = m;
      if (m >= 10) unit = m / 10;
    } else {
      len = 5 * m;
    }
  }
  *length = len;
  *subdivisions = n;
  *label = unit < 2 ? ge::FormatInt(len) + " mm" : ge::FormatInt(len / 10) + " cm";
}

bool GE_Scale::Draw(FWK::IGraphics* graphics) {
  GE_Static::Draw(graphics);
  if (graphics == nullptr || m_container == nullptr || !m_container->HasPixelSize()) return true;
  float W = 0.0f, H = 0.0f;
  ge::ViewSize(m_container, W, H);
  const int a = m_currentDir;
  const bool horizontal = a == GE_DIR_TOP || a == GE_DIR_BOTTOM;
  const bool nearSide = a == GE_DIR_TOP || a == GE_DIR_LEFT;

  float px = 0.0f, py = 0.0f;
  m_container->GetPixelSize(px, py);
  TI_3Vec unit = horizontal ? TI_3Vec(1.0f, 0.0f, 0.0f) : TI_3Vec(0.0f, 1.0f, 0.0f);
  unit.LinearTransform(GetS2IMat());
  const float r = TI_3Vec(unit.x * px, unit.y * py, unit.z * px).Abs();
  if (!(r > 0.0f) || !std::isfinite(r)) return true;

  const float along = horizontal ? W : H;
  const float across = horizontal ? H : W;
  const int q = nearSide ? ge::Trunc(std::min(0.1f * across, 8.0f)) : ge::Trunc(std::max(0.9f * across, across - 8.0f));

  int length = 1, n = 5;
  std::string label;
  ChooseLength(ge::Trunc(static_cast<double>(along * 0.5f * r)), &length, &n, &label);
  const float len = static_cast<float>(length) / r;
  const int s = ge::Trunc((along - len) * 0.5f);
  const int e = ge::Trunc((len + along) * 0.5f);
  const int t = std::max((e - s) / 50, 2);
  const int tipEnd = nearSide ? q + t : q - t;

  auto at = [horizontal](int pos, int cross) {
    return horizontal ? FWK::Point{pos, cross} : FWK::Point{cross, pos};
  };
  FWK::PointList points{at(s, q), at(e, q)};
  for (int k = 0; k <= n; ++k) {
    const int pos = static_cast<int>((static_cast<long long>(k) * s + static_cast<long long>(n - k) * e) / n);
    points.push_back(at(pos, q));
    points.push_back(at(pos, tipEnd));
  }
  FWK::GPen pen = GetPen(true);
  graphics->DrawSegmentsShadow(points, &pen);

  FWK::GFont font = GetTextFont(true);
  const float fontSize = static_cast<float>(font.GetSize());
  if (horizontal) {
    graphics->DrawTextShadow(label.c_str(), ge::Round(static_cast<float>(e) + 0.5f * fontSize), ge::Round(static_cast<float>(q)),
                             FWK::TEXT_BOTTOM, &font);
  } else {
    graphics->DrawTextShadow(label.c_str(), ge::Round(static_cast<float>(q)), ge::Round(static_cast<float>(s) - 1.25f * fontSize),
                             nearSide ? 0u : static_cast<unsigned int>(FWK::TEXT_RIGHT), &font);
  }
  if (!m_additionalText.empty()) {
    font.SetColor(255);
    const FWK::Point end = at(e, q);
    graphics->DrawTextShadow(m_additionalText.c_str(), end.x + (nearSide ? 5 : -5), end.y,
                             nearSide ? 0u : static_cast<unsigned int>(FWK::TEXT_RIGHT), &font);
  }
  return true;
}
