#include <foundation/GBrush.h>
#include <foundation/GDeserializerBase.h>
#include <foundation/GFont.h>
#include <foundation/GIcon.h>
#include <foundation/GPen.h>
#include <foundation/GPoint.h>

#include <cstdio>
#include <cstring>

namespace FWK {

// ---- GPen

GPen::GPen() : m_style(SOLID), m_size(1), m_color(0x00FF00), m_grayscale(0), m_shadowMode(false) {}

GPen::GPen(E_PEN_STYLE style, unsigned int size, unsigned int color)
    : m_style(style), m_size(size), m_color(color), m_grayscale(0), m_shadowMode(false) {}

GPen::~GPen() = default;

bool GPen::IsKindOf(const char* name) const {
  return SameClassName(name, "GPen") || GGraphicsObject::IsKindOf(name);
}

const char* GPen::GClassName() const { return "GPen"; }

// ---- GBrush

GBrush::GBrush() : m_style(NORMAL), m_color(0xFFFFFF) {}

GBrush::GBrush(unsigned int color, E_BRUSH_STYLE style) : m_style(style), m_color(color) {}

GBrush::~GBrush() = default;

bool GBrush::IsKindOf(const char* name) const {
  return SameClassName(name, "GBrush") || GGraphicsObject::IsKindOf(name);
}

const char* GBrush::GClassName() const { return "GBrush"; }

// ---- GFont

GFont::GFont()
    : m_faceName("Tahoma"), m_size(12), m_color(0xFFFFFF), m_grayscale(0), m_style(0), m_angle(0) {}

GFont::GFont(const char* faceName, unsigned int size, unsigned int color, unsigned int style)
    : m_faceName(faceName ? faceName : ""),
      m_size(size),
      m_color(color),
      m_grayscale(0),
      m_style(style),
      m_angle(0) {}

const GFont& GFont::operator=(const GFont& other) {
  GGraphicsObject::operator=(other);
  m_faceName = other.m_faceName;
  m_size = other.m_size;
  m_color = other.m_color;
  m_grayscale = other.m_grayscale;
  m_style = other.m_style;
  m_angle = other.m_angle;
  return *this;
}

GFont::~GFont() = default;

bool GFont::IsKindOf(const char* name) const {
  return SameClassName(name, "GFont") || GGraphicsObject::IsKindOf(name);
}

const char* GFont::GClassName() const { return "GFont"; }

void GFont::SetFaceName(const char* faceName) {
  m_faceName = (faceName == nullptr || *faceName == '\0') ? "Arial" : faceName;
}

void GFont::SetSize(unsigned int size) { m_size = size < 1 ? 1 : size; }

void GFont::ToString(std::string& text) const {
  char number[32];
  text = "GFont\n\tfaceName = ";
  text += m_faceName;
  std::snprintf(number, sizeof number, "%u", m_size);
  text += "\n\tSize     = ";
  text += number;
  std::snprintf(number, sizeof number, "%x", m_color);
  text += "\n\tColor    = ";
  text += number;
  text += ".";
}

void GFont::Deserialize(const GDeserializerBase& reader) { reader.Deserialize(this); }

void GFont::Serialize(const GDeserializerBase&) {}

// ---- GIcon

GIcon::GIcon()
    : m_width(0), m_height(0), m_bitsPerPixel(0), m_planes(0), m_transparentColor(0), m_buffer(nullptr) {}

GIcon::GIcon(const GIcon& other) : GGraphicsObject(other), m_buffer(nullptr) { CopyFrom(other); }

GIcon& GIcon::operator=(const GIcon& other) {
  if (this != &other) {
    GGraphicsObject::operator=(other);
    CopyFrom(other);
  }
  return *this;
}

GIcon::~GIcon() { delete[] m_buffer; }

bool GIcon::IsKindOf(const char* name) const {
  return SameClassName(name, "GIcon") || GGraphicsObject::IsKindOf(name);
}

const char* GIcon::GClassName() const { return "GIcon"; }

size_t GIcon::GetBufferSize() const {
  const size_t bytesPerPixel = (static_cast<size_t>(m_bitsPerPixel) * m_planes + 7) / 8;
  return static_cast<size_t>(m_width) * m_height * bytesPerPixel;
}

void GIcon::CopyFrom(const GIcon& other) {
  // Allocate before changing anything, so that a failed allocation leaves this icon whole.
  unsigned char* copy = nullptr;
  if (other.m_buffer != nullptr) {
    const size_t size = other.GetBufferSize();
    copy = new unsigned char[size > 0 ? size : 1];
    std::memcpy(copy, other.m_buffer, size);
  }
  m_width = other.m_width;
  m_height = other.m_height;
  m_bitsPerPixel = other.m_bitsPerPixel;
  m_planes = other.m_planes;
  m_transparentColor = other.m_transparentColor;
  delete[] m_buffer;
  m_buffer = copy;
}

// ---- GPoint

GPoint::~GPoint() = default;

namespace {
// Plain 32-bit integer arithmetic: wraps on overflow instead of being undefined.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
}  // namespace

GPoint GPoint::operator+(const Point& other) const {
  return GPoint(Wrap(int64_t{x} + other.x), Wrap(int64_t{y} + other.y));
}

GPoint GPoint::operator-(const Point& other) const {
  return GPoint(Wrap(int64_t{x} - other.x), Wrap(int64_t{y} - other.y));
}

GPoint GPoint::operator*(int k) const { return GPoint(Wrap(int64_t{x} * k), Wrap(int64_t{y} * k)); }

}  // namespace FWK
