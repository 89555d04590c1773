// Orientation letters of a patient direction.
#include <rastercore/TI_Annotations.h>

#include <cmath>
#include <utility>

std::string TI_CalcAnnotations(const TI_3Vec& d) {
  static const char letters[] = "RLAPFH";
  const float v[3] = {d.x, d.y, d.z};
  const float a[3] = {std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)};
  int c;
  if (a[0] > a[2] && a[0] > a[1])
    c = 0;
  else if (a[2] > a[1])
    c = 2;
  else
    c = 1;
  auto letter = [&](int axis) { return letters[2 * axis + (v[axis] > 0.0f ? 1 : 0)]; };
  std::string out(1, letter(c));
  int first = (c + 1) % 3, second = (c + 2) % 3;
  if (a[second] > a[first]) std::swap(first, second);
  // The magnitude is compared in double precision with the double nearest 0.3.
  for (int axis : {first, second}) {
    if (static_cast<double>(a[axis]) > 0.3) out += letter(axis);
  }
  return out;
}
