// A module that registers the interface colours and the colours of the 2D views, as a
// viewer library does during its static initialisation.
#include <foundation/AppColorsViews.h>

extern "C" int kx_viewer_module_index(const char* name) {
  const std::string n(name);
  if (n == "cScrollbar") return FWK::AppColors::cScrollbar;
  if (n == "cWindowActiveBorder") return FWK::AppColors::cWindowActiveBorder;
  if (n == "cOverlayDICOM") return FWK::AppColors::cOverlayDICOM;
  if (n == "cCadFailureColor") return FWK::AppColors::cCadFailureColor;
  return -2;
}
