#include <imagebank/CGIconBitmap.h>

#include <gdi/gdi.h>
#include <mfc/ModuleState.h>
#include <win32/resources.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// An icon filled from a loaded bitmap: its size, depth and a copy of its rows, top row
// first, without row padding.
class ZRMFC_Icon : public FWK::GIcon {
 public:
  explicit ZRMFC_Icon(HBITMAP bitmap) {
    BITMAP bm{};
    if (bitmap == nullptr || GetObject(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
    const LONG total = GetBitmapBits(bitmap, 0, nullptr);
    if (total <= 0) return;
    std::vector<unsigned char> padded(static_cast<size_t>(total));
    if (GetBitmapBits(bitmap, total, padded.data()) != total) return;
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
  ~ZRMFC_Icon() override = default;
};

}  // namespace

CGIconBitmap::CGIconBitmap(int resourceID) : m_nWidth(0), m_nHeight(0), m_bmpResource(nullptr), m_nResourceID(resourceID) {}

CGIconBitmap::~CGIconBitmap() {
  if (m_bmpResource) DeleteObject(m_bmpResource);
}

void CGIconBitmap::SetResourceID(int resourceID) {
  if (m_bmpResource) DeleteObject(m_bmpResource);
  m_bmpResource = nullptr;
  m_nWidth = m_nHeight = 0;
  m_nResourceID = resourceID;
}

bool CGIconBitmap::LoadResourceBitmap() {
  if (m_bmpResource) return true;
  if (m_nResourceID == 0) return false;
  m_bmpResource = LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(m_nResourceID));
  if (m_bmpResource == nullptr) return false;
  BITMAP bm{};
  if (GetObject(m_bmpResource, sizeof bm, &bm) != 0) {
    m_nWidth = bm.bmWidth;
    m_nHeight = bm.bmHeight;
  }
  return true;
}

void CGIconBitmap::GetGIcon(FWK::GIcon& icon) {
  if (!LoadResourceBitmap()) {
    icon = FWK::GIcon();
    return;
  }
  ZRMFC_Icon loaded(m_bmpResource);
  loaded.SetTransparentColor(0);
  icon = loaded;
}
