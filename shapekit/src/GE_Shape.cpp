#include <shapekit/GE_Container.h>
#include <shapekit/GE_Shape.h>

#include <rastercore/TI_Raster.h>

#include "GE_Internal.h"

#include <libintl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

GE_Shape::GE_Shape(GE_Container* container, int vertexCount, GE_Mode type)
    : GE_Interactive(container, vertexCount, type),
      m_mean(0.0f),
      m_stdDev(0.0f),
      m_bStatsValid(false),
      m_shutterMode(GE_SHUTTER_NONE),
      m_bShutterBlack(true),
      m_shutterAlpha(127),
      m_alphaBehaviour(ALPHA_WHEN_ACTIVE) {}

GE_Shape& GE_Shape::operator=(const GE_Shape& other) {
  if (this == &other) return *this;
  GE_Interactive::operator=(other);
  m_mean = other.m_mean;
  m_stdDev = other.m_stdDev;
  m_bStatsValid = other.m_bStatsValid;
  m_shutterMode = other.m_shutterMode;
  m_bShutterBlack = other.m_bShutterBlack;
  m_shutterAlpha = other.m_shutterAlpha;
  m_alphaBehaviour = other.m_alphaBehaviour;
  return *this;
}

GE_Shape::~GE_Shape() = default;

void GE_Shape::Copy(const GE_Shape* other) {
  if (other == nullptr || other == this) return;
  GE_Interactive::Copy(static_cast<const GE_Interactive*>(other));
  m_shutterMode = other->m_shutterMode;
  m_bShutterBlack = other->m_bShutterBlack;
  m_bStatsValid = other->m_bStatsValid;
  m_mean = other->m_mean;
  m_stdDev = other->m_stdDev;
}

void GE_Shape::DrawShutter(FWK::IGraphics* /*graphics*/) {}

float GE_Shape::GetArea() const { return -1.0f; }

const TI_Raster* GE_Shape::StatisticsRaster() const {
  const TI_Raster* raster = GetRaster();
  if (raster == nullptr || raster->data == nullptr || raster->bitsPerPixel > 16 || raster->bitsPerPixel <= 0) return nullptr;
  if (raster->width <= 0 || raster->height <= 0) return nullptr;
  return raster;
}

int GE_Shape::CalcLineStatistics(int row, int x, int count, double* sum, double* sumOfSquares) {
  const TI_Raster* raster = StatisticsRaster();
  if (raster == nullptr || row < 0 || row >= raster->height) return 0;
  const int width = raster->width;
  const int start = std::min(std::max(x, 0), width);
  const int n = std::min(std::max(count + x - start, 0), width - start);
  // Rows are stepped by the raster's line length: rows are padded to 4 bytes.
  const auto* line = static_cast<const uint8_t*>(raster->data) + static_cast<size_t>(row) * static_cast<size_t>(raster->GetLineBytes());
  long double s = sum ? *sum : 0.0;
  long double q = sumOfSquares ? *sumOfSquares : 0.0;
  if (raster->bitsPerPixel > 8) {
    for (int c = start; c < start + n; ++c) {
      uint16_t raw;
      std::memcpy(&raw, line + static_cast<size_t>(c) * 2, sizeof raw);
      const long double v = raster->isSigned ? static_cast<long double>(static_cast<int16_t>(raw)) : static_cast<long double>(raw);
      s += v;
      q += v * v;
    }
  } else {
    for (int c = start; c < start + n; ++c) {
      const long double v = line[c];
      s += v;
      q += v * v;
    }
  }
  if (sum) *sum = static_cast<double>(s);
  if (sumOfSquares) *sumOfSquares = static_cast<double>(q);
  return n;
}

void GE_Shape::SetStatistics(long long n, double sum, double sumOfSquares) {
  if (n == 0) {
    m_bStatsValid = false;
    return;
  }
  const double mean = sum / static_cast<double>(n);
  const double variance = sumOfSquares / static_cast<double>(n) - mean * mean;
  m_mean = static_cast<float>(mean);
  m_stdDev = static_cast<float>(std::sqrt(std::max(variance, 0.0)));
  m_bStatsValid = true;
}

std::string GE_Shape::GetShapeText() const {
  const float area = GetArea();
  const bool hasPixelSize = m_container && m_container->HasPixelSize();
  std::string areaText;
  if (!hasPixelSize) {
    areaText = ge::FormatInt(ge::Trunc(area)) + " pixel\xB2";
  } else if (area > 10000.0f) {
    areaText = ge::FormatInt(ge::Trunc(area * 0.01f)) + " cm\xB2";
  } else if (area > 100.0f) {
    areaText = ge::FormatInt(ge::Trunc(area)) + " mm\xB2";
  } else {
    areaText = ge::FormatFixed(area, 2, 5) + " mm\xB2";
  }
  if (!m_bStatsValid) return areaText;
  return std::string(dgettext("KoltOXU", "Mean:")) + ge::FormatInt(ge::Trunc(m_mean)) + "\ns.d.:" +
         ge::FormatInt(ge::Trunc(m_stdDev)) + "\n" + areaText;
}

void GE_Shape::DrawShapeText(FWK::IGraphics* graphics, TI_3Vec point) {
  if (graphics == nullptr || !ge::IsFinite(point)) return;
  const std::string text = GetShapeText();
  FWK::GFont font = GetTextFont(true);
  graphics->DrawTextShadow(text.c_str(), ge::Round(point.x), ge::Round(point.y), FWK::TEXT_HCENTER, &font);
}

bool GE_Shape::UseAlpha() const {
  switch (m_alphaBehaviour) {
    case ALPHA_ALWAYS: return true;
    case ALPHA_WHEN_ACTIVE: return m_bActive;
    default: return false;
  }
}

void GE_Shape::DrawShapeShutter(FWK::IGraphics* graphics) {
  if (graphics == nullptr) return;
  const bool alpha = UseAlpha();
  if (alpha) graphics->BeginAlphaBlend(m_shutterAlpha);
  DrawShutter(graphics);
  if (alpha) graphics->EndAlphaBlend();
}

void GE_Shape::ImageScreenBounds(TI_3Vec& lo, TI_3Vec& hi) const {
  const TI_Raster* raster = GetRaster();
  const float w = raster ? static_cast<float>(raster->width) : 0.0f;
  const float h = raster ? static_cast<float>(raster->height) : 0.0f;
  const TI_Mat i2s = GetI2SMat();
  const TI_3Vec a = TI_3Vec(0.0f, 0.0f, 0.0f, 0.0f) * i2s;
  const TI_3Vec b = TI_3Vec(w, h, 0.0f, 0.0f) * i2s;
  lo = a;
  lo.Min(b);
  hi = a;
  hi.Max(b);
}
