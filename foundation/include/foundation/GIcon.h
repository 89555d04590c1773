// An icon's pixels for the drawing interface. A derived class of the image library
// builds it from a bitmap and fills the protected fields directly; the buffer must be
// allocated with new unsigned char[], since this class frees it with delete[].
#pragma once

#include <foundation/GObject.h>

#include <cstddef>
#include <cstdint>

namespace FWK {

class GIcon : public GGraphicsObject {
 public:
  GIcon();  // no buffer, all sizes 0
  GIcon(const GIcon& other);             // deep copy of the pixels
  GIcon& operator=(const GIcon& other);  // deep copy of the pixels
  ~GIcon() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  unsigned int GetWidth() const { return m_width; }
  unsigned int GetHeight() const { return m_height; }
  uint16_t GetBitsPerPixel() const { return m_bitsPerPixel; }
  uint16_t GetPlanes() const { return m_planes; }
  unsigned char* GetBuffer() const { return m_buffer; }
  unsigned int GetTransparentColor() const { return m_transparentColor; }
  void SetTransparentColor(unsigned int color) { m_transparentColor = color; }

  // width x height x ((bits per pixel x planes + 7) / 8): rows are not padded.
  size_t GetBufferSize() const;

 protected:
  uint32_t m_width;
  uint32_t m_height;
  uint16_t m_bitsPerPixel;
  uint16_t m_planes;
  uint32_t m_transparentColor;  // COLORREF drawn as transparent
  unsigned char* m_buffer;      // owned

 private:
  void CopyFrom(const GIcon& other);
};

}  // namespace FWK
