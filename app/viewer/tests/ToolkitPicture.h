// DCMTK's pictures of an image or a presentation state (dcmj2pnm, dcmp2pgm) and where they
// show an image pixel: the PGM reader, the turn and flip of a state, and the state's
// shutters by their own definition (the toolkit's pictures carry no shutter).
#pragma once

#include <imagebank/CGsps.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace viewertest {

// A PGM picture (P5, 8 bits) as dcmp2pgm writes it.
struct Pgm {
  int width = 0, height = 0;
  std::vector<uint8_t> grey;
  bool Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    if (magic != "P5" || maximum != 255 || width <= 0 || height <= 0) return false;
    grey.resize(static_cast<size_t>(width) * height);
    in.read(reinterpret_cast<char*>(grey.data()), static_cast<std::streamsize>(grey.size()));
    return static_cast<bool>(in);
  }
  int At(int x, int y) const { return grey[static_cast<size_t>(y) * width + x]; }
};

// Where the state's shutter covers image pixel (x, y) (0-based), by the shutter's own
// definition: the toolkit's picture carries no shutter. near is set for a pixel whose
// centre lies within one pixel of a round or slanted shutter edge (rasterisation decides).
inline bool Shuttered(CGsps& state, int x, int y, bool& near) {
  near = false;
  const double cx = x + 1.0, cy = y + 1.0;  // the pixel centre, 1-based as the shutter is
  bool covered = false;
  if (state.haveShutter(DVPSU_rectangular))
    covered = covered || cx < state.getRectShutterLV() || cx > state.getRectShutterRV() ||
              cy < state.getRectShutterUH() || cy > state.getRectShutterLH();
  if (state.haveShutter(DVPSU_circular)) {
    const double dx = cx - state.getCenterOfCircularShutter_x(), dy = cy - state.getCenterOfCircularShutter_y();
    const double d = std::sqrt(dx * dx + dy * dy), r = state.getRadiusOfCircularShutter();
    covered = covered || d > r;
    near = near || std::fabs(d - r) < 1.0;
  }
  if (state.haveShutter(DVPSU_polygonal)) {
    const size_t n = state.getNumberOfPolyShutterVertices();
    std::vector<std::pair<double, double>> v;
    for (size_t i = 0; i < n; ++i) {
      Sint32 vx = 0, vy = 0;
      if (state.getPolyShutterVertex(i, vx, vy).good()) v.emplace_back(vx, vy);
    }
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
      const auto& a = v[i];
      const auto& b = v[j];
      if ((a.second > cy) != (b.second > cy) &&
          cx < (b.first - a.first) * (cy - a.second) / (b.second - a.second) + a.first)
        inside = !inside;
      // Distance to the edge a-b.
      const double ex = b.first - a.first, ey = b.second - a.second;
      const double t = std::clamp(((cx - a.first) * ex + (cy - a.second) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
      const double px = a.first + t * ex - cx, py = a.second + t * ey - cy;
      near = near || std::sqrt(px * px + py * py) < 1.0;
    }
    covered = covered || !inside;
  }
  return covered;
}

// The pixel of the toolkit's picture that shows image pixel (x, y): turned clockwise, then
// the turned picture mirrored left to right.
inline bool ToolkitPixel(const Pgm& pgm, int w, int h, int rotation, bool flip, int x, int y, int& grey) {
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  int px = x, py = y, turnedWidth = w;
  switch (rotation) {
    case 90: px = h - 1 - y; py = x; turnedWidth = h; break;
    case 180: px = w - 1 - x; py = h - 1 - y; break;
    case 270: px = y; py = w - 1 - x; turnedWidth = h; break;
    default: break;
  }
  if (flip) px = turnedWidth - 1 - px;
  if (px < 0 || py < 0 || px >= pgm.width || py >= pgm.height) return false;
  grey = pgm.At(px, py);
  return true;
}

}  // namespace viewertest
