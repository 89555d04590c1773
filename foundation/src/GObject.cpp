#include <foundation/GObject.h>

#include <cstring>

namespace FWK {

GObject::~GObject() = default;

bool GObject::SameClassName(const char* name, const char* own) {
  return name != nullptr && std::strcmp(name, own) == 0;
}

bool GObject::IsKindOf(const char* name) const { return SameClassName(name, "GObject"); }

const char* GObject::GClassName() const { return "GObject"; }

GGraphicsObject::~GGraphicsObject() = default;

bool GGraphicsObject::IsKindOf(const char* name) const {
  return SameClassName(name, "GGraphicsObject") || GObject::IsKindOf(name);
}

const char* GGraphicsObject::GClassName() const { return "GGraphicsObject"; }

}  // namespace FWK
