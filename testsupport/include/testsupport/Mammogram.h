// A mammography view written with DCMTK's dump2dcm and dcmodify: a 16-bit (12 bits stored)
// MONOCHROME2 digital mammogram for presentation whose film is a uniform dark 0 and whose
// breast is a bright half-ellipse standing on the chest wall (the right edge of the image),
// with its laterality, its view code (View Code Sequence, SRT) and its own instance UID and
// Instance Number. Answers false when a tool failed.
#pragma once

#include <string>

namespace kxtest {

struct MammogramView {
  std::string laterality = "L";     // "L" or "R"
  std::string viewCode = "R-10242";  // R-10242 cranio-caudal, R-10226 medio-lateral oblique
  std::string instanceUid = "1.2.826.0.1.3680043.9.7433.8.1";
  int number = 1;
  int width = 400, height = 500;
  // The breast: semi-axes in pixels across (from the chest wall) and along the wall, and
  // the row of its centre (-1: the middle row).
  int depth = 150, span = 180, centreRow = -1;
};

bool WriteMammogram(const std::string& path, const MammogramView& view,
                    const std::string& studyUid = "1.2.826.0.1.3680043.9.7433.8.1000",
                    const std::string& seriesUid = "1.2.826.0.1.3680043.9.7433.8.1001");

}  // namespace kxtest
