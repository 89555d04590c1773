// The PNG images of one toolbar button (its own picture in the small and big sizes) and,
// shared by all buttons, the backgrounds of the normal, pushed and focused states and
// the three tab images. Each image is decoded once from the image module's resources
// (module, types and identifiers from the identifier document) and cached.
#pragma once

#include <widgetkit/ZRMFC_ToolbarTypes.h>

#include <domkit/CGXML.h>

class TI_Raster;

class ZRMFC_ButtonRcManager {
 public:
  ZRMFC_ButtonRcManager();
  // Copies the two image identifiers; each manager loads and owns its own pictures.
  ZRMFC_ButtonRcManager(const ZRMFC_ButtonRcManager& other);
  ZRMFC_ButtonRcManager& operator=(const ZRMFC_ButtonRcManager& other);
  virtual ~ZRMFC_ButtonRcManager();

  // Frees the pictures, then reads "ImageBig" and "ImageSmall" "ID" of a ConfigID
  // "Button" element; true when both were read.
  bool o_bSerializeFromXml(XML::DOMNode* button);
  void SetIDRcNorm(ZRMFC_eTypeImage type, int id);
  int GetIDRcNorm(ZRMFC_eTypeImage type) const;
  // The button's own picture of that size, decoded on first use; null when missing.
  TI_Raster* o_GetRasterNorm(ZRMFC_eTypeImage type);

  // The shared images, decoded on first use; a missing image is looked for again next time.
  static TI_Raster* o_GetRasterNormBg(ZRMFC_eTypeImage type);
  static TI_Raster* o_GetRasterSelectBg(ZRMFC_eTypeImage type);
  static TI_Raster* o_GetRasterFocusedBg(ZRMFC_eTypeImage type);
  static TI_Raster* o_GetRasterNormOnglet();
  static TI_Raster* o_GetRasterSelectOnglet();
  static TI_Raster* o_GetRasterFocusedOnglet();
  // A new 32-bit raster with alpha (owned by the caller) decoded from the PNG resource of
  // that type and identifier in the image module; null when the module, the resource or
  // the decoder is missing or the bytes are no PNG. Each picture is decoded once for the
  // process and kept: the raster is a view on the kept pixels, to be read, never written.
  static TI_Raster* o_GetTI_RasterFromPngRessource(const char* type, int id);
  // Frees every shared image (the library's shutdown).
  static void o_FreeCommonRaster();

 private:
  void o_Initialize();
  void o_Clean();
  static int Index(ZRMFC_eTypeImage type) { return type == ZRMFC_IMAGE_BIG ? 1 : 0; }

  TI_Raster* m_normal[2];
  int32_t m_ids[2];

  static TI_Raster* m_sImageNormBg[2];
  static TI_Raster* m_sImagePushed[2];
  static TI_Raster* m_sImageFocused[2];
  static TI_Raster* m_sImageNormOnglet;
  static TI_Raster* m_sImageFocusedOnglet;
  static TI_Raster* m_sImagePushedOnglet;
};
