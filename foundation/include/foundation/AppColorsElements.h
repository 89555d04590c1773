// Module-level indices of the colours of graphic elements (after the interface colours).
#pragma once

#include <foundation/AppColorsSystem.h>

namespace FWK {

// The names of this list, in registration order.
inline constexpr const char* kElementColorNames[5] = {
    "cStaticElement",
    "cInteractiveElement",
    "cInteractiveElementHighlight",
    "cUserInterfaceNormal",
    "cUserInterfaceHighlight",
};

namespace AppColors {
namespace {  // one set of indices per including module

const int cStaticElement = GAppColor::Add("cStaticElement");
const int cInteractiveElement = GAppColor::Add("cInteractiveElement");
const int cInteractiveElementHighlight = GAppColor::Add("cInteractiveElementHighlight");
const int cUserInterfaceNormal = GAppColor::Add("cUserInterfaceNormal");
const int cUserInterfaceHighlight = GAppColor::Add("cUserInterfaceHighlight");

}  // namespace
}  // namespace AppColors
}  // namespace FWK
