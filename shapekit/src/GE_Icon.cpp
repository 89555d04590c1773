/*
 * Draws pictures that keep a fixed place in the view. One class puts a bitmap through the graphics
 * interface and lines it up with its neighbours along the left or right edge; the other blends a
 * raster straight into the manager's output raster and does not use the graphics interface. Both
 * Draw methods return true even when there is nothing to show.
 */
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Icon.h>
#include <shapekit/GE_Manager.h>

#include <imagebank/CGIconBitmap.h>
#include <rastercore/TI_Raster.h>

#include "GE_Internal.h"

#include <algorithm>

// ---- GE_Icon ----------------------------------------------------------------------

GE_Icon::GE_Icon(GE_Container* container)
    : GE_Base(container, GE_MODE_ICON), m_icon(nullptr), m_littleIcon(nullptr), m_margin(5), m_position(GE_DIR_LEFT) {}

GE_Icon::~GE_Icon() = default;

GE_Base* GE_Icon::Clone() const { return nullptr; }
bool GE_Icon::IsResettable() const { return false; }

bool GE_Icon::Draw(FWK::IGraphics* graphics) {
  if (graphics == nullptr || m_container == nullptr) return true;
  const int size = m_container->GetProperties()->m_iIconSize;
  // The little picture serves size 24 only; at other sizes, or when it is not set, m_icon is used.
  CGIconBitmap* picture = (m_littleIcon && size == 24) ? m_littleIcon : m_icon;
  if (picture == nullptr) return true;  // nothing to show until the owner sets a picture
  const int k = m_container->FindDisplayedElementIndex(this);
  // With size 24, margin 5 and k = 2, x is 2 * 29 + 5 = 63. On the right edge of a view 500 wide
  // this is mirrored to 500 - 63 - 24 = 413.
  int x = k * (size + m_margin) + m_margin;
  if (m_position == GE_DIR_RIGHT) {
    float W = 0.0f, H = 0.0f;
    ge::ViewSize(m_container, W, H);
    x = ge::Trunc(W) - x - size;
  }
  FWK::GIcon icon;
  picture->GetGIcon(icon);
  graphics->DrawIcon(x, m_margin, &icon);
  return true;
}

// ---- GE_RasterIcon ----------------------------------------------------------------

GE_RasterIcon::GE_RasterIcon(GE_Container* container)
    : GE_Static(container, GE_MODE_RASTERICON, GE_DIR_LEFT, false), m_raster(nullptr) {}

GE_RasterIcon::~GE_RasterIcon() = default;

bool GE_RasterIcon::IsResettable() const { return false; }

GE_Base* GE_RasterIcon::Clone() const {
  auto* clone = new GE_RasterIcon(m_container);
  clone->Copy(this);
  clone->SetRaster(m_raster);
  return clone;
}

bool GE_RasterIcon::Draw(FWK::IGraphics* /*graphics*/) {
  if (m_raster == nullptr || m_raster->data == nullptr || m_container == nullptr || m_container->GetManager() == nullptr)
    return true;
  TI_Raster* out = m_container->GetManager()->GetOutRaster();
  if (out->data == nullptr) return true;
  // The blend writes every source row and column: a picture larger than the view is
  // clipped to it, so that nothing is written past the output raster.
  TI_Raster visible(*m_raster);
  // Narrowing the width must not change the step from one source row to the next, so the stride is
  // taken from the full raster.
  visible.lineBytes = m_raster->GetLineBytes();
  visible.width = std::min(m_raster->width, out->width);
  visible.height = std::min(m_raster->height, out->height);
  if (visible.width <= 0 || visible.height <= 0) return true;
  out->WriteOver(&visible, 0, 0);
  return true;
}
