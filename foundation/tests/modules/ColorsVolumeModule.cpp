// A module that registers the interface colours, the colours of graphic elements and
// those of the volume views, as a workspace library does.
#include <foundation/AppColorsElements.h>
#include <foundation/AppColorsVolume.h>

extern "C" int kx_volume_module_index(const char* name) {
  const std::string n(name);
  if (n == "cScrollbar") return FWK::AppColors::cScrollbar;
  if (n == "cWindowActiveBorder") return FWK::AppColors::cWindowActiveBorder;
  if (n == "cStaticElement") return FWK::AppColors::cStaticElement;
  if (n == "cAxial") return FWK::AppColors::cAxial;
  if (n == "cExportStackInfo") return FWK::AppColors::cExportStackInfo;
  return -2;
}
