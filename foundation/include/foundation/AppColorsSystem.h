// Module-level indices of the 32 interface colours. Every module that registers colours
// includes this first, so these names always hold indices 0 to 31: 0 to 24 follow the
// Windows system colour indices 0 to 24, 25 to 30 the system colour indices 26 to 31.
#pragma once

#include <foundation/GColor.h>

namespace FWK {

// The names of this list, in registration order.
inline constexpr const char* kSystemColorNames[32] = {
    "cScrollbar",
    "cBackground",
    "cActiveCaption",
    "cInactiveCaption",
    "cMenu",
    "cWindow",
    "cWindowFrame",
    "cMenuText",
    "cWindowText",
    "cCaptionText",
    "cActiveBorder",
    "cInactiveBorder",
    "cAppWorkspace",
    "cHighlight",
    "cHighlightText",
    "cBtnFace",
    "cBtnShadow",
    "cGrayText",
    "cBtnText",
    "cInactiveCaptionText",
    "cBtnHighLight",
    "c3DDkShadow",
    "c3DLight",
    "cInfoText",
    "cInfoBK",
    "cHotLight",
    "cGradientActiveCaption",
    "cGradientInactiveCaption",
    "cMenuIconBG",
    "cBtnCheck",
    "cWindowMouseOver",
    "cWindowActiveBorder",
};

namespace AppColors {
namespace {  // one set of indices per including module

const int cScrollbar = GAppColor::Add("cScrollbar");
const int cBackground = GAppColor::Add("cBackground");
const int cActiveCaption = GAppColor::Add("cActiveCaption");
const int cInactiveCaption = GAppColor::Add("cInactiveCaption");
const int cMenu = GAppColor::Add("cMenu");
const int cWindow = GAppColor::Add("cWindow");
const int cWindowFrame = GAppColor::Add("cWindowFrame");
const int cMenuText = GAppColor::Add("cMenuText");
const int cWindowText = GAppColor::Add("cWindowText");
const int cCaptionText = GAppColor::Add("cCaptionText");
const int cActiveBorder = GAppColor::Add("cActiveBorder");
const int cInactiveBorder = GAppColor::Add("cInactiveBorder");
const int cAppWorkspace = GAppColor::Add("cAppWorkspace");
const int cHighlight = GAppColor::Add("cHighlight");
const int cHighlightText = GAppColor::Add("cHighlightText");
const int cBtnFace = GAppColor::Add("cBtnFace");
const int cBtnShadow = GAppColor::Add("cBtnShadow");
const int cGrayText = GAppColor::Add("cGrayText");
const int cBtnText = GAppColor::Add("cBtnText");
const int cInactiveCaptionText = GAppColor::Add("cInactiveCaptionText");
const int cBtnHighLight = GAppColor::Add("cBtnHighLight");
const int c3DDkShadow = GAppColor::Add("c3DDkShadow");
const int c3DLight = GAppColor::Add("c3DLight");
const int cInfoText = GAppColor::Add("cInfoText");
const int cInfoBK = GAppColor::Add("cInfoBK");
const int cHotLight = GAppColor::Add("cHotLight");
const int cGradientActiveCaption = GAppColor::Add("cGradientActiveCaption");
const int cGradientInactiveCaption = GAppColor::Add("cGradientInactiveCaption");
const int cMenuIconBG = GAppColor::Add("cMenuIconBG");
const int cBtnCheck = GAppColor::Add("cBtnCheck");
const int cWindowMouseOver = GAppColor::Add("cWindowMouseOver");
const int cWindowActiveBorder = GAppColor::Add("cWindowActiveBorder");

}  // namespace
}  // namespace AppColors
}  // namespace FWK
