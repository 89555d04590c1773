/*
 * Turns a colour name into a GE_Color by way of the application's colour table.
 */
#include "CAR_Internal.h"

#include <foundation/GColor.h>
#include <gdi/gdi.h>
#include <mfc/CDC.h>

namespace car {

GE_Color NamedColor(const char* name) {
  GE_Color colour(static_cast<unsigned int>(FWK::GAppColor::Get(FWK::GAppColor::Add(name))));
  colour.CalcGrayscale();
  return colour;
}

}  // namespace car
