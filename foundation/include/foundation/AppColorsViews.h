// Module-level indices of the colours of the 2D and cardiac views (after the interface colours).
#pragma once

#include <foundation/AppColorsSystem.h>

namespace FWK {

// The names of this list, in registration order.
inline constexpr const char* kViewColorNames[17] = {
    "cOverlayDICOM",
    "cPrincipalSlices",
    "cSelectedSlices",
    "cStenosisReferenceSegment",
    "cStenosisLimitSegments",
    "cStenosisCenterSegment",
    "cQCAVGAnalyzeContour",
    "cQCAVGEditionContour",
    "cCalibrationEditionContour",
    "cCalibrationAnalyzeContour",
    "cCardioCross",
    "cStudyBkGd",
    "cCadMicroFillColor",
    "cCadMicroBorderColor",
    "cCadMassColor",
    "cCadClusterColor",
    "cCadFailureColor",
};

namespace AppColors {
namespace {  // one set of indices per including module

// These constants are initialised from top to bottom, after the 32 interface colours of the header
// included above. If this list is the next to register, the first index here is 32 and the last
// 48; if the seven volume colours came first, it starts at 39. Use the constants, therefore, and
// not fixed numbers. Another module that includes this header gets the same indices from the same
// table, because Add returns the existing entry for a known name.
const int cOverlayDICOM = GAppColor::Add("cOverlayDICOM");
const int cPrincipalSlices = GAppColor::Add("cPrincipalSlices");
const int cSelectedSlices = GAppColor::Add("cSelectedSlices");
const int cStenosisReferenceSegment = GAppColor::Add("cStenosisReferenceSegment");
const int cStenosisLimitSegments = GAppColor::Add("cStenosisLimitSegments");
const int cStenosisCenterSegment = GAppColor::Add("cStenosisCenterSegment");
const int cQCAVGAnalyzeContour = GAppColor::Add("cQCAVGAnalyzeContour");
const int cQCAVGEditionContour = GAppColor::Add("cQCAVGEditionContour");
const int cCalibrationEditionContour = GAppColor::Add("cCalibrationEditionContour");
const int cCalibrationAnalyzeContour = GAppColor::Add("cCalibrationAnalyzeContour");
const int cCardioCross = GAppColor::Add("cCardioCross");
const int cStudyBkGd = GAppColor::Add("cStudyBkGd");
const int cCadMicroFillColor = GAppColor::Add("cCadMicroFillColor");
const int cCadMicroBorderColor = GAppColor::Add("cCadMicroBorderColor");
const int cCadMassColor = GAppColor::Add("cCadMassColor");
const int cCadClusterColor = GAppColor::Add("cCadClusterColor");
// A new colour needs its name at the same position in kViewColorNames and a larger array size
// there.
const int cCadFailureColor = GAppColor::Add("cCadFailureColor");

}  // namespace
}  // namespace AppColors
}  // namespace FWK
