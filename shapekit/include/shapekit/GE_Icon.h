// Pictures in a view: status icons sharing a row along the top edge (hidden icons leave
// no gap), and a raster picture blended by its own alpha into the top-left corner of the
// output raster.
#pragma once

#include <shapekit/GE_Interactive.h>

class CGIconBitmap;
class TI_Raster;

class GE_Icon : public GE_Base {
 public:
  explicit GE_Icon(GE_Container* container);
  GE_Icon(const GE_Icon&) = default;
  GE_Icon& operator=(const GE_Icon&) = default;
  ~GE_Icon() override;

  // The next place of the row of displayed icons of this type; true.
  bool Draw(FWK::IGraphics* graphics) override;
  // Null: icons are not carried into a copied manager.
  GE_Base* Clone() const override;
  bool IsResettable() const override;

  // The pictures belong to the caller and must outlive the element.
  void SetIcon(CGIconBitmap* icon) { m_icon = icon; }
  // Drawn instead when the icon size is 24.
  void SetLittleIcon(CGIconBitmap* icon) { m_littleIcon = icon; }
  void SetHorizontalMargin(int margin) { m_margin = margin; }
  // GE_DIR_RIGHT fills the row from the right edge; anything else from the left.
  void SetPosition(GE_Dir position) { m_position = position; }

 protected:
  CGIconBitmap* m_icon;
  CGIconBitmap* m_littleIcon;
  int32_t m_margin;
  GE_Dir m_position;
};

class GE_RasterIcon : public GE_Static {
 public:
  explicit GE_RasterIcon(GE_Container* container);
  GE_RasterIcon(const GE_RasterIcon&) = default;
  GE_RasterIcon& operator=(const GE_RasterIcon&) = default;
  ~GE_RasterIcon() override;

  // Blends the raster into the manager's output raster at (0, 0); true.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override;

  // Not owned; 32-bit pixels with alpha.
  void SetRaster(TI_Raster* raster) { m_raster = raster; }
  TI_Raster* GetRaster() const { return m_raster; }

 protected:
  TI_Raster* m_raster;
};
