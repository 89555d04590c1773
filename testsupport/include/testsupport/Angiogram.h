// A synthetic X-ray angiography image written with DCMTK's dump2dcm: two 8-bit frames of
// 384 x 384 pixels on a grey background, each holding a dark vessel narrowed in its
// middle, a straight dark catheter of constant width, and a bright left ventricle whose
// second frame (end-systole) is the first (end-diastole) scaled about its centre. The
// geometry is public so that tests can click on it and check what the analyses find.
#pragma once

#include <string>

namespace kxtest {

struct Angiogram {
  static constexpr int kSize = 384;
  static constexpr int kFrames = 2;
  // The vessel runs from x = 40 to x = 340; its centre line and half-width in pixels.
  static double VesselCentre(double x);
  static double VesselHalfWidth(double x);
  static constexpr double kVesselHalfWidth = 7.0, kStenosisHalfWidth = 3.0, kStenosisX = 190.0;
  // The catheter: horizontal at y = kCatheterY from x = 40 to x = 340.
  static constexpr double kCatheterY = 170.5, kCatheterHalfWidth = 5.0;
  // The ventricle: an ellipse of centre (kVentricleX, kVentricleY) and radii (kVentricleRx,
  // kVentricleRy) on frame 0, scaled by kSystoleScale about its centre on frame 1.
  static constexpr double kVentricleX = 190.0, kVentricleY = 285.0, kVentricleRx = 55.0, kVentricleRy = 75.0;
  static constexpr double kSystoleScale = 0.7;
  // A point of the ventricle's border on a frame at the parameter a (radians from the top,
  // clockwise): (cx + rx sin a, cy - ry cos a).
  static void VentriclePoint(int frame, double a, int& x, int& y);

  // Writes the image to path (with the patient's size in metres and weight in kilograms;
  // pixelAspect "1\2" gives the image a pixel aspect ratio). False when dump2dcm failed.
  static bool Write(const std::string& path, const std::string& uid, const std::string& pixelAspect = "");
};

}  // namespace kxtest
