#include "GE_Internal.h"

#include <foundation/AppColorsElements.h>
#include <foundation/GColor.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

#include <charconv>

namespace ge {

std::string FormatFixed(double value, int precision, int width) {
  std::string text;
  if (std::isnan(value)) {
    text = "nan";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    text.assign(buffer, result.ptr);
  }
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

std::string FormatInt(long long value, int width) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

void ViewSize(const GE_Container* container, float& width, float& height) {
  width = height = 0.0f;
  if (container == nullptr || container->GetManager() == nullptr) return;
  const TI_Raster* out = container->GetManager()->GetOutRaster();
  width = static_cast<float>(out->width);
  height = static_cast<float>(out->height);
}

unsigned int InteractiveColor() { return FWK::GAppColor::Get(FWK::AppColors::cInteractiveElement); }
unsigned int HighlightColor() { return FWK::GAppColor::Get(FWK::AppColors::cInteractiveElementHighlight); }
unsigned int UserInterfaceNormalColor() { return FWK::GAppColor::Get(FWK::AppColors::cUserInterfaceNormal); }
unsigned int UserInterfaceHighlightColor() { return FWK::GAppColor::Get(FWK::AppColors::cUserInterfaceHighlight); }

}  // namespace ge
