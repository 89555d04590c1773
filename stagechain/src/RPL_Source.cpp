/*
 * Two stages that give a chain its starting pixels without reading an input image. One holds
 * copies of rasters handed in by callers; a change to them invalidates the stage, and its next
 * full Render records a new work serial, so the stages reading it work again. The other makes its
 * own pixels: its setters choose black or a fixed value, CalcOutRasterProps takes the shape from
 * the pipeline's output raster, and Work fills the raster.
 */
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>

#include <cstdint>
#include <cstring>

RPL_2DSource::RPL_2DSource(RPL_Stage* input) : RPL_Stage(input) { m_type = RPL_TYPE_SOURCE; }

bool RPL_2DSource::IsKindOf(const char* name) const {
  return SameClassName(name, "RPL_2DSource") || RPL_Stage::IsKindOf(name);
}
const char* RPL_2DSource::GClassName() const { return "RPL_2DSource"; }

void RPL_2DSource::Render(bool sizeOnly) {
  if (sizeOnly) return;
  // A new raster (or an invalidation) is a new work for the stages that read this one.
  if (!SameAsLastWork()) RecordWork();
  // Later stages add this to their own count in CalcExternalID, so their sums move when this count
  // does.
  external_id = m_ownCount;
}

void RPL_2DSource::CalcOutRasterProps(int i, TI_Raster* r) {
  if (i >= 0 && i < GetNOutRasters()) *r = *m_outRasters[static_cast<size_t>(i)];
}

RPL_Stage* RPL_2DSource::Clone() {
  auto* s = new RPL_2DSource(nullptr);
  s->Copy(*this);
  for (TI_Raster* r : m_outRasters) s->m_outRasters.push_back(new TI_Raster(*r));
  return s;
}

bool RPL_2DSource::SetOutRaster(unsigned i, const TI_Raster* raster) {
  if (!raster) return false;
  const unsigned n = static_cast<unsigned>(m_outRasters.size());
  // The pixel pointer decides whether the raster is new: handing in the same pixels again returns
  // false and leaves the chain as it is.
  if (i < n && m_outRasters[i]->data == raster->data) return false;
  // Callers set consecutive indices; a gap is filled with empty rasters.
  EnsureOutRasters(i + 1);
  *m_outRasters[i] = *raster;
  Invalidate();
  // RPL_Windowing::PrepareLUT reads this flag and rebuilds its table, since a new image may differ
  // in depth or sign.
  if (m_pipeline) m_pipeline->SetSourceChange(true);
  return true;
}

void RPL_2DSource::AddOutRaster(TI_Raster* raster) {
  if (!raster) return;
  m_outRasters.push_back(new TI_Raster(*raster));
  Invalidate();
}

void RPL_2DSource::DeleteOutRaster() {
  if (m_outRasters.empty()) return;
  delete m_outRasters.back();
  m_outRasters.pop_back();
  Invalidate();
}

RPL_Black::RPL_Black(RPL_Stage* input) : RPL_Stage(input), m_colour(0), m_black(true) { m_type = RPL_TYPE_SOURCE; }

// The base copy constructor runs Init(nullptr), so the copy starts with no input, rasters or
// pipeline.
RPL_Black::RPL_Black(const RPL_Black& other) : RPL_Stage(other), m_colour(other.m_colour), m_black(other.m_black) {}

bool RPL_Black::IsKindOf(const char* name) const { return SameClassName(name, "RPL_Black") || RPL_Stage::IsKindOf(name); }
const char* RPL_Black::GClassName() const { return "RPL_Black"; }

void RPL_Black::SetColor(unsigned colour) {
  // m_black is tested too: setting colour 0 while m_colour is already 0 must still leave black
  // mode, because black is not 0 in a signed raster.
  if (colour != m_colour || m_black) {
    m_colour = colour;
    m_black = false;
    Invalidate();
  }
}

void RPL_Black::SetColorBlack() {
  if (!m_black) {
    m_black = true;
    Invalidate();
  }
}

void RPL_Black::CalcOutRasterProps([[maybe_unused]] int i, TI_Raster* r) {
  if (TI_Raster* p = GetPipelineOutRaster()) {
    *r = *p;
    // Only the description is wanted here; the pixels belong to the pipeline's raster.
    r->data = nullptr;
  }
  r->interleaved = true;
}

RPL_Stage* RPL_Black::Clone() { return new RPL_Black(*this); }

void RPL_Black::Work(int i) {
  TI_Raster* out = GetOutRaster(i);
  if (!out || !out->data || out->width <= 0 || out->height <= 0) return;
  const int bpp = (out->bitsPerPixel + 7) / 8;
  int row = out->lineBytes;
  if (row <= 0) row = bpp * out->width;
  uint32_t value;
  // Black is the lowest sample value: 0 when unsigned, -32768 (stored as 0x8000) for signed 16
  // bits.
  if (m_black)
    value = (out->bitsPerPixel > 23 || !out->isSigned) ? 0u : static_cast<uint32_t>(-(1LL << (out->bitsPerPixel - 1)));
  else
    value = m_colour;
  auto* base = static_cast<uint8_t*>(out->data);
  // Zero bytes suit every pixel size, so the whole block is cleared at once, row padding included.
  if (value == 0) {
    std::memset(base, 0, static_cast<size_t>(row) * out->height);
    return;
  }
  for (int y = 0; y < out->height; ++y) {
    uint8_t* p = base + static_cast<size_t>(row) * y;
    switch (bpp) {
      case 1: std::memset(p, static_cast<int>(value & 0xFF), static_cast<size_t>(row)); break;
      case 2:
        for (int x = 0; x < out->width; ++x) {
          const uint16_t v = static_cast<uint16_t>(value);
          std::memcpy(p + 2 * x, &v, 2);
        }
        break;
      case 3:
        for (int x = 0; x < out->width; ++x) {
          // The high byte goes first: 0x112233 is stored as 11, 22, 33.
          p[3 * x] = static_cast<uint8_t>(value >> 16);
          p[3 * x + 1] = static_cast<uint8_t>(value >> 8);
          p[3 * x + 2] = static_cast<uint8_t>(value);
        }
        break;
      case 4:
        for (int x = 0; x < out->width; ++x) std::memcpy(p + 4 * x, &value, 4);
        break;
      default: break;
    }
  }
}
