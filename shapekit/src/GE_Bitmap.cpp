/*
 * Paints a bit mask over the manager's output raster. Drawing places the mask in a volume, carries
 * it from image to screen space with the container's matrix and merges it into an empty volume
 * built from the raster. The set voxels of the first slice are then written as pixels, in the
 * overlay colour at 24 bits and as a grey value at the other accepted depths.
 */
#include <shapekit/GE_Bitmap.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_RealBitVol.h>

// The presentation value starts at 0: a grey overlay drawn before its owner sets one
// paints black.
GE_Bitmap::GE_Bitmap(GE_Container* container)
    : GE_Base(container, GE_MODE_BITMAP), m_mask(1, 1, 1), m_presentationValue(0), m_overlayColor(0xFF00FF) {}

GE_Bitmap::GE_Bitmap(const GE_Bitmap& other)
    : GE_Base(other),
      m_mask(other.m_mask),
      m_presentationValue(other.m_presentationValue),
      m_overlayColor(other.m_overlayColor) {}

GE_Bitmap& GE_Bitmap::operator=(const GE_Bitmap& other) {
  if (this == &other) return *this;
  GE_Base::operator=(other);
  m_mask = other.m_mask;
  m_presentationValue = other.m_presentationValue;
  m_overlayColor = other.m_overlayColor;
  return *this;
}

GE_Bitmap::~GE_Bitmap() = default;

// Makes GE_Container::Reset keep this element; the delete methods still remove it.
bool GE_Bitmap::IsResettable() const { return false; }

void GE_Bitmap::SetBitmap(const TI_BitVol& mask) { m_mask = mask; }

// The base Copy covers only the shared state, so the bitmap's own fields follow by hand. The clone
// is not yet in the container's list, and the caller owns it.
GE_Base* GE_Bitmap::Clone() const {
  auto* clone = new GE_Bitmap(m_container);
  clone->GE_Base::Copy(this);
  clone->m_mask = m_mask;
  clone->m_presentationValue = m_presentationValue;
  clone->m_overlayColor = m_overlayColor;
  return clone;
}

// Having nothing to draw on still counts as success, because GE_Container::Draw combines the
// results with a logical and.
bool GE_Bitmap::Draw(FWK::IGraphics* /*graphics*/) {
  if (m_container == nullptr || m_container->GetManager() == nullptr) return true;
  GE_Manager* manager = m_container->GetManager();
  TI_Raster* out = manager->GetOutRaster();
  if (out == nullptr || out->data == nullptr || out->width <= 0 || out->height <= 0) return true;
  // A one-bit raster would be viewed in place by the placed volume and cleared with it.
  if (out->bitsPerPixel < 8) return true;

  TI_Mat m = GetI2SMat();
  // Mirrors the rows for an inverted raster: with height 480, y 100 becomes 380.
  if (manager->IsYInverted()) {
    TI_Mat flip(1.0f, -1.0f, 1.0f);
    flip.SetTranslation(0.0f, static_cast<float>(out->height), 0.0f);
    m = m * flip;
  }
  TI_PhysBox box(static_cast<float>(m_mask.GetX()), static_cast<float>(m_mask.GetY()), 1.0f);
  TI_RealBitVol source(&box, &m_mask);
  TI_RealBitVol screen(out);
  screen.Clear();
  source.GetBox()->Transform(m);
  screen |= source;

  const int lineBytes = out->GetLineBytes();
  auto* bytes = static_cast<unsigned char*>(out->data);
  for (TI_BVSeqIterator it(&screen); it.GetZ() >= 0; it++) {
    // The raster is a single slice, so voxels beyond slice 0 have no pixel.
    if (it.GetZ() != 0) break;
    const int x = it.GetX(), y = it.GetY();
    if (out->bitsPerPixel == 24) {
      unsigned char* p = bytes + static_cast<ptrdiff_t>(y) * lineBytes + 3 * x;
      // Bits 16 to 23 go first, so 0x0000FF is stored as bytes 0, 0, 255.
      p[0] = static_cast<unsigned char>((m_overlayColor >> 16) & 0xFF);
      p[1] = static_cast<unsigned char>((m_overlayColor >> 8) & 0xFF);
      p[2] = static_cast<unsigned char>(m_overlayColor & 0xFF);
    } else {
      // Drops the low byte: 0x8000 is drawn as 128.
      out->DrawPoint(x, y, static_cast<unsigned>(m_presentationValue >> 8));
    }
  }
  return true;
}
