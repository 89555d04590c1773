/*
 * Supplies small helpers for the drawing elements: number and length formatting, distance from a
 * point to an element's outline, and access to manager state and application colours. The helpers
 * keep no state of their own. Those that go through the container accept a null container or one
 * without a manager and fall back to a neutral result.
 */
#include "GE_Internal.h"

#include <foundation/AppColorsElements.h>
#include <foundation/GColor.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Interactive.h>
#include <shapekit/GE_Manager.h>

#include <algorithm>
#include <charconv>

namespace ge {

std::string LengthText(const GE_Container* container, TI_3Vec v) {
  if (container && container->HasPixelSize()) {
    float px, py;
    container->GetPixelSize(px, py);
    v.x *= px;
    v.y *= py;
    return FormatFixed(v.Abs(), 1, 2) + " mm";
  }
  return FormatFixed(v.Abs(), 1, 2) + " px";
}

// The pairs and points are vertex indices of the element. Distances are plain, not squared, and in
// image units; two empty lists give infinity.
float NearestDistance(const TI_3Vec& p, const GE_Interactive& element, std::initializer_list<std::pair<int, int>> segments,
                      std::initializer_list<int> points) {
  float best = HUGE_VALF;
  for (const auto& [a, b] : segments)
    best = std::min(best, p.DistanceFromFiniteLine(element.GetImageCoords(a), element.GetImageCoords(b)));
  for (int k : points) best = std::min(best, (p - element.GetImageCoords(k)).Abs());
  return best;
}

bool CtrlHeld(const GE_Container* container) {
  return container && container->GetManager() && container->GetManager()->GetCtrlState();
}

void ReleaseSpecialElement(GE_Container* container) {
  if (container && container->GetManager()) container->GetManager()->SetSpecialElement(nullptr);
}

// width is a minimum, filled with spaces on the left: 3.14159 with precision 1 and width 5 becomes
// two spaces and 3.1. Longer text is not cut.
std::string FormatFixed(double value, int precision, int width) {
  std::string text;
  if (std::isnan(value)) {
    text = "nan";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else {
    // A double can have 309 digits before the point, so with sign and point there is room for 89
    // decimals; precision must not exceed that.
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
