// PNG writer of the volume-core tests (Qt is used by the tests only).
#include "VolumePhantoms.h"

#include <QImage>

#include <algorithm>
#include <filesystem>

namespace volumetest {

namespace {
// A failure to create the folder is not reported here; it shows up later, when the save fails and
// the writers return an empty string.
std::string OutputPath(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(KX_BINARY_DIR) / "test-output";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return (dir / (name + ".png")).string();
}
}  // namespace

std::string SaveGrey(const std::string& name, const short* pixels, int w, int h, int lo, int hi) {
  QImage img(w, h, QImage::Format_Grayscale8);
  for (int y = 0; y < h; ++y) {
    uchar* line = img.scanLine(y);
    for (int x = 0; x < w; ++x) {
      // Rows are taken as packed, w values each, with no padding between them.
      const int v = pixels[static_cast<size_t>(y) * w + x];
      // Maps lo to 0 and hi to 255, clamping beyond: with lo -1000 and hi 1200, a value of 100
      // gives 1100 * 255 / 2200 = 127. The max avoids dividing by zero when hi equals lo.
      line[x] = static_cast<uchar>(std::clamp((v - lo) * 255 / std::max(1, hi - lo), 0, 255));
    }
  }
  const std::string path = OutputPath(name);
  return img.save(QString::fromStdString(path)) ? path : std::string();
}

std::string SaveBGR(const std::string& name, const unsigned char* pixels, int w, int h, int lineBytes) {
  QImage img(w, h, QImage::Format_RGB888);
  // The renderer writes bottom row first, as device-independent bitmaps do.
  for (int y = 0; y < h; ++y) {
    // Stepping by lineBytes rather than 3 * w skips any padding at the line ends.
    const unsigned char* s = pixels + static_cast<size_t>(h - 1 - y) * lineBytes;
    uchar* d = img.scanLine(y);
    for (int x = 0; x < w; ++x) {
      d[3 * x] = s[3 * x + 2];
      d[3 * x + 1] = s[3 * x + 1];
      d[3 * x + 2] = s[3 * x];
    }
  }
  const std::string path = OutputPath(name);
  return img.save(QString::fromStdString(path)) ? path : std::string();
}

}  // namespace volumetest
