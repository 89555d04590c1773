// An icon made from a bitmap resource of the application, numbered as the resource is.
// For colour-keyed drawing it keeps, once prepared, a colour image whose transparent
// pixels are black and a 1-bit mask (1 where the source has the transparent colour), each
// selected in its own memory device context; CGBitmap::TransparentBlt draws it. It is
// also handed to the drawing interface as an icon whose black pixels are transparent.
#pragma once

#include <foundation/GIcon.h>
#include <gdi/types.h>
#include <mfc/CGdiObject.h>

class CDC;

class CGIconBitmap {
 public:
  explicit CGIconBitmap(int resourceID);
  CGIconBitmap(const CGIconBitmap&) = delete;
  CGIconBitmap& operator=(const CGIconBitmap&) = delete;
  virtual ~CGIconBitmap();

  // Prepares image and mask from width x height of source: the image is compatible with
  // dc, its pixels of the transparent colour black. False when dc is not usable. The
  // image and mask are made once; a later Init with another size reuses them.
  bool Init(int width, int height, HBITMAP source, unsigned long transparent, HDC dc, HPALETTE palette, bool gray);
  // Loads the resource bitmap (again) and prepares the icon for dc with black transparent.
  void InitIcon(CDC* dc);
  // Loads the resource bitmap on first use and fills the icon with its pixels (black
  // transparent). A missing resource leaves the icon empty.
  void GetGIcon(FWK::GIcon& icon);

  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  bool IsInit() const { return m_bInit; }
  // Forgets the loaded bitmap; the next use loads the new resource.
  void SetResourceID(int resourceID);

  // The prepared image and mask contexts (null before Init).
  CDC* GetImageDC() const { return m_pImageDC; }
  CDC* GetMaskDC() const { return m_pMaskDC; }

 protected:
  // True when the resource bitmap is loaded.
  bool LoadResourceBitmap();

  CDC* m_pImageDC;
  int32_t m_nImageSaved;
  CDC* m_pMaskDC;
  int32_t m_nMaskSaved;
  int32_t m_nWidth;
  int32_t m_nHeight;
  CBitmap m_bmpResource;
  CBitmap m_bmpImage;
  CBitmap m_bmpMask;
  int32_t m_nResourceID;
  bool m_bInit;
};

// A foundation icon filled from a bitmap: its size, planes and depth, and a copy of its
// rows, top row first, without row padding (the icon's buffer size).
class ZRMFC_Icon : public FWK::GIcon {
 public:
  explicit ZRMFC_Icon(CBitmap& bitmap);
  ~ZRMFC_Icon() override;
};
