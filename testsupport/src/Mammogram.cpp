/*
 * Makes a synthetic mammogram as a DICOM file. It computes a half ellipse of tissue against the
 * right edge, writes the pixels and a text dump beside the target path, lets dump2dcm build the
 * file from them and dcmodify add the view code. The result is true only when both tools exit with
 * 0, and the two helper files are removed either way.
 */
#include <testsupport/Mammogram.h>

#include <testsupport/Process.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kxtest {

bool WriteMammogram(const std::string& path, const MammogramView& v, const std::string& studyUid,
                    const std::string& seriesUid) {
  namespace fs = std::filesystem;
  const int w = v.width, h = v.height;
  // A negative centre row asks for the middle of the image.
  const int centreRow = v.centreRow < 0 ? h / 2 : v.centreRow;
  std::vector<uint16_t> px(static_cast<size_t>(w) * h, 0);
  // Seeded from the view's number alone, so a view gets the same grain on every run.
  uint32_t seed = 977u + static_cast<uint32_t>(v.number);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distance in ellipse units from the chest wall's middle (the right edge).
      const double dx = static_cast<double>(w - 1 - x) / v.depth, dy = static_cast<double>(y - centreRow) / v.span;
      // 0 at the middle of the wall, 1 on the outline; pixels beyond it keep the background 0.
      const double r = dx * dx + dy * dy;
      if (r > 1.0) continue;
      seed = seed * 1664525u + 1013904223u;
      // Denser towards the wall, a little grain; never down to the film's value.
      const int value = 900 + static_cast<int>(1800.0 * (1.0 - r)) + static_cast<int>(seed >> 25) - 64;
      // The top seven bits of the seed give 0 to 127, so the grain is -64 to 63: 2636 to 2763 at r
      // = 0, and 836 to 963 at r = 1.
      px[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>(std::min(4095, std::max(300, value)));
    }
  const std::string raw = path + ".raw", dump = path + ".dump";
  {
    // The block closes the stream, so the pixels are on disk before dump2dcm reads them.
    std::ofstream out(raw, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size() * 2));
  }
  char text[2048];
  std::snprintf(text, sizeof text,
                "(0008,0008) CS [ORIGINAL\\PRIMARY]\n"
                "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.1.2]\n"
                "(0008,0018) UI [%s]\n"
                "(0008,0020) DA [20261217]\n"
                "(0008,0060) CS [MG]\n"
                "(0008,0068) CS [FOR PRESENTATION]\n"
                "(0010,0010) PN [Test^Mammo]\n"
                "(0010,0020) LO [MG-1]\n"
                "(0018,1164) DS [0.1\\0.1]\n"
                "(0020,000d) UI [%s]\n"
                "(0020,000e) UI [%s]\n"
                "(0020,0013) IS [%d]\n"
                "(0020,0062) CS [%s]\n"
                "(0028,0002) US 1\n"
                "(0028,0004) CS [MONOCHROME2]\n"
                "(0028,0010) US %d\n"
                "(0028,0011) US %d\n"
                "(0028,0100) US 16\n"
                "(0028,0101) US 12\n"
                "(0028,0102) US 11\n"
                "(0028,0103) US 0\n"
                "(0028,1050) DS [1800]\n"
                "(0028,1051) DS [3000]\n"
                "(7fe0,0010) OW =%s\n",
                v.instanceUid.c_str(), studyUid.c_str(), seriesUid.c_str(), v.number, v.laterality.c_str(), h, w,
                raw.c_str());
  { std::ofstream(dump, std::ios::trunc) << text; }
  // dcmodify edits the finished file in place, so it runs only after dump2dcm succeeded.
  bool ok = RunProgram({"dump2dcm", "+te", dump, path}) == 0 &&
            RunProgram({"dcmodify", "-nb", "-q", "-i", "(0054,0220)[0].(0008,0100)=" + v.viewCode, "-i",
                        "(0054,0220)[0].(0008,0102)=SRT", path}) == 0;
  std::error_code ignored;
  fs::remove(raw, ignored);
  fs::remove(dump, ignored);
  return ok;
}

}  // namespace kxtest
