// Overlay planes of the image object: planes written by dcmodify into a real CT file come
// out as bit masks at their place in the image.
#include "SyntheticDicom.h"

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGLUT.h>
#include <rastercore/TI_Overlay.h>
#include <testsupport/Process.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Plane {
  const char* group;  // "6000", "6002", ...
  int rows, columns;
  int originRow, originColumn;  // 1-based, as stored
  const char* type;             // "G" or "R"
};

// Pixels of a plane that are set: the border and one diagonal of the plane.
bool PlaneBit(const Plane& p, int x, int y) {
  return x == 0 || y == 0 || x == p.columns - 1 || y == p.rows - 1 || x == y;
}

class Overlays : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm";
    if (!fs::exists(source_) || !kxtest::OnPath("dcmodify")) GTEST_SKIP() << "CT sample or dcmodify missing";
    CGLUT::InitNewDrawing(true);
    dir_ = fs::temp_directory_path() / ("imagebank_overlay_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    CGLUT::InitNewDrawing(false);
    fs::remove_all(dir_);
  }
  // A copy of the CT with the planes written into it by dcmodify.
  fs::path WithPlanes(const std::vector<Plane>& planes) {
    const fs::path out = dir_ / "ct_overlay.dcm";
    fs::copy_file(source_, out, fs::copy_options::overwrite_existing);
    std::vector<std::string> args = {"dcmodify", "-nb"};
    int n = 0;
    for (const Plane& p : planes) {
      const std::string g = std::string("(") + p.group + ",";
      // Overlay data: one bit per pixel in row order, lowest bit first, padded to 16 bits.
      const size_t bits = static_cast<size_t>(p.rows) * p.columns;
      std::vector<unsigned char> data(((bits + 15) / 16) * 2, 0);
      for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.columns; ++x)
          if (PlaneBit(p, x, y)) {
            const size_t i = static_cast<size_t>(y) * p.columns + x;
            data[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
          }
      const fs::path file = dir_ / ("plane" + std::to_string(n++) + ".bin");
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                  static_cast<std::streamsize>(data.size()));
      for (const std::string& item :
           {g + "0010)=" + std::to_string(p.rows), g + "0011)=" + std::to_string(p.columns),
            g + "0040)=" + p.type,
            g + "0050)=" + std::to_string(p.originRow) + "\\" + std::to_string(p.originColumn),
            g + "0100)=1", g + "0102)=0"}) {
        args.insert(args.end(), {"-i", item});
      }
      args.insert(args.end(), {"-if", g + "3000)=" + file.string()});
    }
    args.push_back(out.string());
    std::string log;
    EXPECT_EQ(kxtest::RunProgram(args, &log, true), 0) << log;
    return out;
  }
  fs::path source_, dir_;
};

// The set bits of an overlay, and those expected of a plane placed at its origin.
std::set<std::pair<int, int>> SetBits(const TI_Overlay& o) {
  std::set<std::pair<int, int>> bits;
  for (int y = 0; y < o.GetY(); ++y)
    for (int x = 0; x < o.GetX(); ++x)
      if (o.GetBit(x, y, 0)) bits.insert({x, y});
  return bits;
}
std::set<std::pair<int, int>> Expected(const Plane& p, int width, int height) {
  std::set<std::pair<int, int>> bits;
  for (int y = 0; y < p.rows; ++y)
    for (int x = 0; x < p.columns; ++x) {
      const int ix = p.originColumn - 1 + x, iy = p.originRow - 1 + y;
      if (PlaneBit(p, x, y) && ix >= 0 && iy >= 0 && ix < width && iy < height) bits.insert({ix, iy});
    }
  return bits;
}

TEST_F(Overlays, GraphicPlanesAtTheirPlace) {
  const Plane graphic{"6000", 8, 16, 11, 21, "G"};
  const Plane second{"6002", 5, 5, 100, 120, "G"};
  const Plane roi{"6004", 4, 4, 1, 1, "R"};
  const fs::path file = WithPlanes({graphic, second, roi});
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM(file.c_str(), true), 1);
  EXPECT_EQ(CDICOMImage::o_bIsOverlayPresent(img.o_pGetDicomImage()), 1);
  img.LoadOverlays();
  img.LoadOverlays();  // a second call replaces the first set
  ASSERT_EQ(img.GetOverlays().size(), 2u) << "the region-of-interest plane is skipped";
  const TI_Overlay* first = img.GetOverlays().front();
  const TI_Overlay* last = img.GetOverlays().back();
  EXPECT_EQ(first->GetGroup(), 0x6000);
  EXPECT_EQ(last->GetGroup(), 0x6002);
  EXPECT_EQ(first->GetX(), 128);
  EXPECT_EQ(first->GetY(), 128);
  EXPECT_EQ(SetBits(*first), Expected(graphic, 128, 128));
  // Partly beyond the right and bottom edges: what lies outside is left out.
  EXPECT_EQ(SetBits(*last), Expected(second, 128, 128));
  EXPECT_FALSE(SetBits(*last).empty());
}

TEST_F(Overlays, OriginsBeforeTheImageAreClipped) {
  const Plane early{"6000", 10, 12, -3, -5, "G"};
  const fs::path file = WithPlanes({early});
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM(file.c_str(), true), 1);
  img.LoadOverlays();
  ASSERT_EQ(img.GetOverlays().size(), 1u);
  const auto bits = SetBits(*img.GetOverlays().front());
  EXPECT_FALSE(bits.empty());
  for (const auto& [x, y] : bits) {
    EXPECT_LT(x, 12);
    EXPECT_LT(y, 10);
  }
}

TEST_F(Overlays, NoOverlayNoList) {
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM(source_.c_str(), true), 1);
  EXPECT_EQ(CDICOMImage::o_bIsOverlayPresent(img.o_pGetDicomImage()), 0);
  EXPECT_EQ(CDICOMImage::o_bIsOverlayPresent(nullptr), 0);
  img.LoadOverlays();
  EXPECT_TRUE(img.GetOverlays().empty());
}

}  // namespace
