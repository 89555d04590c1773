// Icon bitmaps: the resource picture, its colour-keyed image and mask, and the foundation
// icon made from it.
#include <imagebank/CGIconBitmap.h>

#include <gdi/gdi.h>
#include <mfc/CDC.h>
#include <mfc/ModuleState.h>

#include "GreyPalette.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Turns a bitmap resource into a drawable image with a transparency mask, or into an icon object
// with its own pixel buffer. LoadResourceBitmap loads the picture on first need, and both InitIcon
// and GetGIcon start from it. Init then copies a source bitmap into a memory context, derives the
// mask from the transparent colour and blackens those pixels. The two memory contexts stay with
// the object until its destructor restores and deletes them. The icon constructor copies the
// bitmap's rows without their padding.
ZRMFC_Icon::ZRMFC_Icon(CBitmap& bitmap) {
  BITMAP bm{};
  if (bitmap.GetSafeHandle() == nullptr || bitmap.GetBitmap(&bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  const LONG total = static_cast<LONG>(bitmap.GetBitmapBits(0, nullptr));
  if (total <= 0) return;
  std::vector<unsigned char> padded(static_cast<size_t>(total));
  if (static_cast<LONG>(bitmap.GetBitmapBits(static_cast<DWORD>(total), padded.data())) != total) return;
  // GDI pads bitmap rows to an even number of bytes, so the real row length is taken from the
  // total. A 24-bit row of 5 pixels has 15 bytes of data but 16 in the source.
  const size_t rowBytes = static_cast<size_t>(total / bm.bmHeight);
  const size_t bytesPerPixel = static_cast<size_t>((bm.bmBitsPixel * bm.bmPlanes + 7) / 8);
  const size_t tight = static_cast<size_t>(bm.bmWidth) * bytesPerPixel;
  m_width = static_cast<uint32_t>(bm.bmWidth);
  m_height = static_cast<uint32_t>(bm.bmHeight);
  m_bitsPerPixel = bm.bmBitsPixel;
  m_planes = bm.bmPlanes;
  m_buffer = new unsigned char[tight * m_height];
  for (uint32_t y = 0; y < m_height; ++y)
    std::memcpy(m_buffer + y * tight, padded.data() + y * rowBytes, std::min(tight, rowBytes));
}

ZRMFC_Icon::~ZRMFC_Icon() = default;

CGIconBitmap::CGIconBitmap(int resourceID)
    : m_pImageDC(nullptr),
      m_nImageSaved(0),
      m_pMaskDC(nullptr),
      m_nMaskSaved(0),
      m_nWidth(0),
      m_nHeight(0),
      m_nResourceID(resourceID),
      m_bInit(false) {}

// The bitmap members are destroyed after this body, and by then they are no longer selected
// anywhere, so GDI can delete them.
CGIconBitmap::~CGIconBitmap() {
  // Restoring the saved state deselects the bitmaps before their contexts go.
  for (auto [dc, saved] : {std::pair{m_pMaskDC, m_nMaskSaved}, std::pair{m_pImageDC, m_nImageSaved}}) {
    if (!dc) continue;
    if (saved) dc->RestoreDC(saved);
    delete dc;
  }
  m_pMaskDC = m_pImageDC = nullptr;
}

// Dropping the old bitmap is what makes the next LoadResourceBitmap load again, since it returns
// early while a handle exists. The image and mask made earlier stay.
void CGIconBitmap::SetResourceID(int resourceID) {
  m_bmpResource.DeleteObject();
  m_nResourceID = resourceID;
}

// Does nothing when the bitmap is already loaded; in that case the stored width and height aren't
// refreshed either.
bool CGIconBitmap::LoadResourceBitmap() {
  if (m_bmpResource.GetSafeHandle()) return true;
  if (m_nResourceID == 0) return false;
  if (!m_bmpResource.LoadBitmap(static_cast<UINT>(static_cast<uint16_t>(m_nResourceID)))) return false;
  BITMAP bm{};
  if (m_bmpResource.GetBitmap(&bm) != 0) {
    m_nWidth = bm.bmWidth;
    m_nHeight = bm.bmHeight;
  }
  return true;
}

// Returns false for a handle that isn't a window or memory context, and for a null source. The
// contexts and bitmaps it makes are kept and used again by later calls.
bool CGIconBitmap::Init(int width, int height, HBITMAP source, unsigned long transparent, HDC dc, HPALETTE palette,
                        bool gray) {
  const DWORD kind = dc ? GetObjectType(dc) : 0;
  if (kind != OBJ_DC && kind != OBJ_MEMDC) return false;
  m_nWidth = width;
  m_nHeight = height;
  for (auto [context, saved] : {std::pair{&m_pMaskDC, &m_nMaskSaved}, std::pair{&m_pImageDC, &m_nImageSaved}}) {
    if (*context) continue;
    auto* made = new CDC;
    if (!made->CreateCompatibleDC(nullptr)) {
      delete made;
      return false;
    }
    *context = made;
    *saved = made->SaveDC();
  }
  CDC target;
  // The wrapper only borrows the caller's context. Detach at the end is essential, as the CDC
  // destructor would otherwise delete it.
  target.Attach(dc);
  bool ok = true;
  if (!m_bmpImage.GetSafeHandle()) {
    // Made compatible with the target, because a fresh memory context holds a monochrome bitmap
    // and would yield a monochrome image.
    ok = m_bmpImage.CreateCompatibleBitmap(&target, width, height) && m_pImageDC->SelectObject(&m_bmpImage);
  }
  // Grey palette rule: on a palette device the given palette, or a grey one when asked.
  HPALETTE grey = gray ? CreateGreyPalette() : nullptr;
  const HPALETTE use = grey ? grey : palette;
  HPALETTE previousTarget = nullptr, previousImage = nullptr;
  // Palettes matter only on palette devices. The earlier palettes are remembered so that both
  // contexts can be put back.
  if (ok && use && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
    previousTarget = SelectPalette(dc, use, FALSE);
    RealizePalette(dc);
    previousImage = SelectPalette(m_pImageDC->GetSafeHdc(), use, FALSE);
  }
  if (ok && !m_bmpMask.GetSafeHandle())
    ok = m_bmpMask.CreateBitmap(width, height, 1, 1, nullptr) && m_pMaskDC->SelectObject(&m_bmpMask);
  HDC sourceDC = ok ? CreateCompatibleDC(nullptr) : nullptr;
  HGDIOBJ previousSource = sourceDC && source ? SelectObject(sourceDC, source) : nullptr;
  ok = ok && previousSource;
  if (ok) {
    const HDC image = m_pImageDC->GetSafeHdc(), mask = m_pMaskDC->GetSafeHdc();
    BitBlt(image, 0, 0, width, height, sourceDC, 0, 0, SRCCOPY);
    // Pixels of the transparent colour become 1 in the mask...
    const COLORREF background = SetBkColor(image, static_cast<COLORREF>(transparent));
    BitBlt(mask, 0, 0, width, height, image, 0, 0, SRCCOPY);
    // ... and black in the image (mask 1 -> background black, 0 -> text white).
    SetBkColor(image, RGB(0, 0, 0));
    const COLORREF text = SetTextColor(image, RGB(255, 255, 255));
    // ANDing with white leaves a pixel as it is and ANDing with black clears it, so only the
    // transparent pixels change.
    BitBlt(image, 0, 0, width, height, mask, 0, 0, SRCAND);
    SetBkColor(image, background);
    SetTextColor(image, text);
    m_bInit = true;
  }
  // The source bitmap is deselected before its context goes, leaving the caller free to use it
  // elsewhere.
  if (previousSource) SelectObject(sourceDC, previousSource);
  if (sourceDC) DeleteDC(sourceDC);
  if (previousTarget) SelectPalette(dc, previousTarget, FALSE);
  if (previousImage) SelectPalette(m_pImageDC->GetSafeHdc(), previousImage, FALSE);
  // Comes after both contexts got their earlier palettes back, since a palette shouldn't be
  // deleted while selected.
  if (grey) DeleteObject(grey);
  target.Detach();
  return ok;
}

void CGIconBitmap::InitIcon(CDC* dc) {
  if (!dc || m_nResourceID == 0) return;
  // Forces a fresh load, which also sets the width and height again after an earlier Init call may
  // have replaced them.
  m_bmpResource.DeleteObject();
  if (!LoadResourceBitmap()) return;
  // The transparent colour 0 is black, so black pixels of the resource become the see-through
  // part.
  Init(m_nWidth, m_nHeight, static_cast<HBITMAP>(m_bmpResource.GetSafeHandle()), 0, dc->GetSafeHdc(), nullptr,
       false);
}

// When the resource can't be loaded, the caller's icon is replaced by an empty one and doesn't
// keep its old content.
void CGIconBitmap::GetGIcon(FWK::GIcon& icon) {
  if (!LoadResourceBitmap()) {
    icon = FWK::GIcon();
    return;
  }
  ZRMFC_Icon loaded(m_bmpResource);
  // Set before the assignment, so black is already the transparent colour when the icon is handed
  // over.
  loaded.SetTransparentColor(0);
  icon = loaded;
}
