#include <widgetkit/ZRMFC_GAFactory.h>

#include <widgetkit/CGraphicsForOutRaster.h>
#include <widgetkit/ZRMFC_Graphics.h>

#include <stagechain/RPL_GE.h>

FWK::IGraphics* ZRMFC_GAFactory::CreateGraphics() {
  if (!m_properties) return nullptr;
  if (CDC* dc = m_properties->GetDC()) return new ZRMFC_Graphics(dc);
  if (TI_Raster* raster = m_properties->GetRaster())
    return new ZRMFC_GraphicsForOutRaster(raster, m_properties->IsYInverted());
  return nullptr;
}

void ZRMFC_GAFactory::SetProperties(FWK::GObject* properties) {
  // A wrong kind of object would be read as properties it is not: keep none instead.
  m_properties = properties && properties->IsKindOf("RPL_GMFCProperties") ? static_cast<RPL_GMFCProperties*>(properties)
                                                                          : nullptr;
}
