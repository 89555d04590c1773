/*
 * Draws a synthetic X-ray angiogram and writes it as a multi-frame DICOM file. VesselCentre,
 * VesselHalfWidth and VentriclePoint describe the shapes as formulas, and Frame paints from the
 * same formulas and constants, so computed positions agree with the picture. Write stores the
 * frames in a raw file, describes them in a text dump and lets dump2dcm join the two.
 */
#include <testsupport/Angiogram.h>

#include <testsupport/Process.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

namespace kxtest {

// A sine with a period of 600 pixels and a swing of 12 round row 90: x = 0 gives 90, x = 150 gives
// 102 and x = 450 gives 78.
double Angiogram::VesselCentre(double x) { return 90.0 + 12.0 * std::sin(2.0 * M_PI * x / 600.0); }

// A Gaussian dip narrows the vessel. At kStenosisX the exponential is 1 and the result is
// kStenosisHalfWidth; 18 pixels to either side about 37% of the narrowing is left, and far away
// the full kVesselHalfWidth returns.
double Angiogram::VesselHalfWidth(double x) {
  return kVesselHalfWidth - (kVesselHalfWidth - kStenosisHalfWidth) * std::exp(-std::pow((x - kStenosisX) / 18.0, 2.0));
}

// The angle a starts at the top of the ellipse and runs clockwise on screen, as y grows downwards:
// 0 is the topmost point, pi/2 the rightmost. Frame 0 has full size, other frames are scaled by
// kSystoleScale.
void Angiogram::VentriclePoint(int frame, double a, int& x, int& y) {
  const double k = frame == 0 ? 1.0 : kSystoleScale;
  x = static_cast<int>(std::lround(kVentricleX + k * kVentricleRx * std::sin(a)));
  y = static_cast<int>(std::lround(kVentricleY - k * kVentricleRy * std::cos(a)));
}

namespace {

// How much of the pixel (x, y) a band of half-width h round a line covers, from the
// distance d of its centre to the line (one pixel of soft edge).
double Cover(double d, double h) { return std::clamp(h + 0.5 - d, 0.0, 1.0); }

std::vector<unsigned char> Frame(int frame) {
  const int n = Angiogram::kSize;
  std::vector<unsigned char> px(static_cast<size_t>(n) * n);
  const double k = frame == 0 ? 1.0 : Angiogram::kSystoleScale;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Shapes are sampled at pixel centres, hence the half pixel.
      const double cx = x + 0.5, cy = y + 0.5;
      double v = 150.0;
      // The bright ventricle (contrast-filled), with a soft border.
      const double rx = k * Angiogram::kVentricleRx, ry = k * Angiogram::kVentricleRy;
      const double ex = (cx - Angiogram::kVentricleX) / rx, ey = (cy - Angiogram::kVentricleY) / ry;
      const double r = std::sqrt(ex * ex + ey * ey);
      // r is 1 on the border, so (1 - r) times the smaller radius is roughly the distance to the
      // border in pixels, and 0.5 makes the border itself half covered. With a smaller radius of
      // 40, r = 1.01 gives -0.4 + 0.5 = 0.1.
      const double inside = std::clamp((1.0 - r) * std::min(rx, ry) + 0.5, 0.0, 1.0);
      v += 80.0 * inside;
      // The dark vessel and catheter between x = 40 and x = 340.
      if (cx >= 40.0 && cx <= 340.0) {
        v -= 100.0 * Cover(std::fabs(cy - Angiogram::VesselCentre(cx)), Angiogram::VesselHalfWidth(cx));
        v -= 110.0 * Cover(std::fabs(cy - Angiogram::kCatheterY), Angiogram::kCatheterHalfWidth);
      }
      // Clamping is needed where the dark bands cross: 150 - 100 - 110 is -60 and becomes 1. The
      // ventricle alone reaches 230.
      px[static_cast<size_t>(y) * n + x] = static_cast<unsigned char>(std::clamp(std::lround(v), 1L, 255L));
    }
  return px;
}

}  // namespace

// uid names the instance itself, with .1 and .2 appended for study and series. An empty
// pixelAspect leaves the Pixel Aspect Ratio element out. The result is true when dump2dcm exits
// with 0.
bool Angiogram::Write(const std::string& path, const std::string& uid, const std::string& pixelAspect) {
  const std::string raw = path + ".raw", dump = path + ".dump";
  {
    // The inner block closes the stream, so the frames are completely on disk before dump2dcm
    // reads them. They lie back to back in frame order, which has to match the frame count and
    // size in the dump.
    std::ofstream out(raw, std::ios::binary | std::ios::trunc);
    for (int f = 0; f < kFrames; ++f) {
      const std::vector<unsigned char> px = Frame(f);
      out.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size()));
    }
  }
  char text[4096];
  std::snprintf(text, sizeof text,
                "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.12.1]\n"
                "(0008,0018) UI [%s]\n"
                "(0008,0060) CS [XA]\n"
                "(0010,0010) PN [Test^Angiography]\n"
                "(0010,1020) DS [1.75]\n"
                "(0010,1030) DS [70]\n"
                "(0018,1063) DS [100]\n"
                "(0020,000d) UI [%s.1]\n"
                "(0020,000e) UI [%s.2]\n"
                "(0020,0013) IS [1]\n"
                "(0028,0002) US 1\n"
                "(0028,0004) CS [MONOCHROME2]\n"
                "(0028,0008) IS [%d]\n"
                "(0028,0009) AT (0018,1063)\n"
                "(0028,0010) US %d\n"
                "(0028,0011) US %d\n"
                "%s"
                "(0028,0100) US 8\n"
                "(0028,0101) US 8\n"
                "(0028,0102) US 7\n"
                "(0028,0103) US 0\n"
                "(0028,1050) DS [128]\n"
                "(0028,1051) DS [256]\n"
                "(7fe0,0010) OB =%s\n",
                uid.c_str(), uid.c_str(), uid.c_str(), kFrames, kSize, kSize,
                pixelAspect.empty() ? "" : ("(0028,0034) IS [" + pixelAspect + "]\n").c_str(), raw.c_str());
  { std::ofstream(dump, std::ios::trunc) << text; }
  const bool written = RunProgram({"dump2dcm", "+te", dump, path}) == 0;
  // Both scratch files go away whether or not the conversion worked.
  std::remove(raw.c_str());
  std::remove(dump.c_str());
  return written;
}

}  // namespace kxtest
