// Module-level indices of the colours of the volume views (after the interface colours).
#pragma once

#include <foundation/AppColorsSystem.h>

namespace FWK {

// The names of this list, in registration order.
inline constexpr const char* kVolumeColorNames[7] = {
    "cAxial",
    "cSagittal",
    "cCoronal",
    "cOblique",
    "c3D",
    "cCurviligneRefPoint",
    "cExportStackInfo",
};

namespace AppColors {
namespace {  // one set of indices per including module

const int cAxial = GAppColor::Add("cAxial");
const int cSagittal = GAppColor::Add("cSagittal");
const int cCoronal = GAppColor::Add("cCoronal");
const int cOblique = GAppColor::Add("cOblique");
const int c3D = GAppColor::Add("c3D");
const int cCurviligneRefPoint = GAppColor::Add("cCurviligneRefPoint");
const int cExportStackInfo = GAppColor::Add("cExportStackInfo");

}  // namespace
}  // namespace AppColors
}  // namespace FWK
