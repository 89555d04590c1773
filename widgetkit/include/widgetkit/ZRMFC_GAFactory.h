// The factory through which the pipeline and the views get a drawing surface: on the
// device context of the properties when they have one, else on their raster.
#pragma once

#include <foundation/IGraphics.h>

class RPL_GMFCProperties;

class ZRMFC_GAFactory : public FWK::IGraphicsAbstractFactory {
 public:
  ZRMFC_GAFactory() = default;
  ZRMFC_GAFactory(const ZRMFC_GAFactory&) = default;
  ZRMFC_GAFactory& operator=(const ZRMFC_GAFactory&) = default;
  ~ZRMFC_GAFactory() override = default;

  // A new surface owned by the caller: a ZRMFC_Graphics on the properties' context, else
  // a ZRMFC_GraphicsForOutRaster on their raster with their row order. Null when no
  // properties are set or they name no target.
  FWK::IGraphics* CreateGraphics() override;
  // Keeps the pointer (not owned); anything but RPL_GMFCProperties is refused (kept null).
  void SetProperties(FWK::GObject* properties) override;
  RPL_GMFCProperties* GetProperties() const { return m_properties; }

 private:
  RPL_GMFCProperties* m_properties = nullptr;
};
