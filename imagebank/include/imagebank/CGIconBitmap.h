// A picture from a bitmap resource of the application, numbered as the resource is, and
// handed to the drawing interface as an icon whose black pixels are transparent.
#pragma once

#include <foundation/GIcon.h>
#include <gdi/types.h>

class CGIconBitmap {
 public:
  explicit CGIconBitmap(int resourceID);
  CGIconBitmap(const CGIconBitmap&) = delete;
  CGIconBitmap& operator=(const CGIconBitmap&) = delete;
  virtual ~CGIconBitmap();

  // Loads the resource bitmap on first use and fills the icon with its pixels (black
  // transparent). A missing resource leaves the icon empty.
  void GetGIcon(FWK::GIcon& icon);

  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetResourceID() const { return m_nResourceID; }
  // Forgets the loaded bitmap; the next use loads the new resource.
  void SetResourceID(int resourceID);

 protected:
  // True when the resource bitmap is loaded.
  bool LoadResourceBitmap();

  int m_nWidth;
  int m_nHeight;
  HBITMAP m_bmpResource;
  int m_nResourceID;
};
