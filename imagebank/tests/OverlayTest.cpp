// Overlay planes of the image object: planes written by dcmodify into a real CT file come
// out as bit masks at their place in the image.
#include "SyntheticDicom.h"

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CGZoomBuffer.h>
#include <rastercore/TI_Overlay.h>
#include <testsupport/Process.h>

#include <dcmtk/dcmdata/dctk.h>

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
  // A copy of the CT (or of another sample) with the planes written into it by dcmodify.
  fs::path WithPlanes(const std::vector<Plane>& planes, const fs::path& from = fs::path()) {
    const fs::path out = dir_ / "ct_overlay.dcm";
    fs::copy_file(from.empty() ? source_ : from, out, fs::copy_options::overwrite_existing);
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

// Loads `file` the way `how` says: from its path, whole or frame-wise, from the load
// buffer, from a file object handed over, or from the file object the image read itself.
enum class LoadWay { Whole, FrameWise, Buffer, FileObject, ReadFile };
const LoadWay kLoadWays[] = {LoadWay::Whole, LoadWay::FrameWise, LoadWay::Buffer, LoadWay::FileObject,
                             LoadWay::ReadFile};
bool LoadBy(CDICOMImage& img, const fs::path& file, LoadWay how) {
  if (how == LoadWay::Whole || how == LoadWay::FrameWise)
    return img.o_bLoadDICOM(file.c_str(), how == LoadWay::FrameWise) == 1;
  if (how == LoadWay::FileObject) {
    auto* ff = new DcmFileFormat;  // taken over by the image
    if (ff->loadFile(file.c_str()).bad()) {
      delete ff;
      return false;
    }
    DcmFileFormat* handed = ff;
    return img.LoadDicomImageEx(handed, CString(file.c_str())) == 1;
  }
  if (how == LoadWay::ReadFile) return img.o_bLoadFile(file.c_str(), 1) == 1 && img.o_bLoadDicomImage() == 1;
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto size = static_cast<uint32_t>(bytes.size());
  return img.o_bAllocateMemoryForLoadBuffer(size) == 1 && img.o_bSetLoadBuffer(bytes.data(), size) == 1 &&
         img.o_bLoadDICOM() == 1;
}

TEST_F(Overlays, FoundOnEveryLoadingPathWithOrWithoutTheDisplayLut) {
  const Plane graphic{"6000", 8, 16, 11, 21, "G"};
  const fs::path file = WithPlanes({graphic});
  for (bool lutPath : {false, true})
    for (LoadWay how : kLoadWays) {
      SCOPED_TRACE(std::string(lutPath ? "display-LUT path, " : "toolkit path, ") + "loading way " +
                   std::to_string(static_cast<int>(how)));
      CGLUT::InitNewDrawing(lutPath);
      CDICOMImage img;
      ASSERT_TRUE(LoadBy(img, file, how));
      img.LoadOverlays();
      ASSERT_EQ(img.GetOverlays().size(), 1u);
      EXPECT_EQ(img.GetOverlays().front()->GetGroup(), 0x6000);
      EXPECT_EQ(SetBits(*img.GetOverlays().front()), Expected(graphic, 128, 128));
    }
}

// A 16 x 12 image of 12 stored bits whose graphic plane 6000 lives in bit 15 of the
// pixels (no Overlay Data element); `expected` receives the plane's set pixels.
kxtest::GreyImage EmbeddedPlaneImage(std::set<std::pair<int, int>>& expected) {
  kxtest::GreyImage g;
  g.columns = 16;
  g.rows = 12;
  for (int y = 0; y < g.rows; ++y)
    for (int x = 0; x < g.columns; ++x) {
      const bool on = x == 3 || y == 9 || x + y == 14;
      if (on) expected.insert({x, y});
      g.values.push_back(100 + x + (on ? 0x8000 : 0));
    }
  g.edit = [](DcmDataset& d) {
    d.putAndInsertUint16(DCM_BitsStored, 12);
    d.putAndInsertUint16(DCM_HighBit, 11);
    d.putAndInsertUint16(DcmTagKey(0x6000, 0x0010), 12);
    d.putAndInsertUint16(DcmTagKey(0x6000, 0x0011), 16);
    d.putAndInsertString(DcmTagKey(0x6000, 0x0040), "G");
    d.putAndInsertString(DcmTagKey(0x6000, 0x0050), "1\\1");
    d.putAndInsertUint16(DcmTagKey(0x6000, 0x0100), 1);
    d.putAndInsertUint16(DcmTagKey(0x6000, 0x0102), 15);
  };
  return g;
}

// A plane kept in the unused high bit of the pixel data (no Overlay Data element).
TEST_F(Overlays, PlaneEmbeddedInThePixelDataOnEveryLoadingPath) {
  std::set<std::pair<int, int>> expected;
  const kxtest::GreyImage g = EmbeddedPlaneImage(expected);
  const fs::path file = dir_ / "embedded.dcm";
  ASSERT_TRUE(kxtest::WriteGreyImage(g, file.string()));
  for (bool lutPath : {false, true})
    for (LoadWay how : kLoadWays) {
      SCOPED_TRACE(std::string(lutPath ? "display-LUT path, " : "toolkit path, ") + "loading way " +
                   std::to_string(static_cast<int>(how)));
      CGLUT::InitNewDrawing(lutPath);
      CDICOMImage img;
      ASSERT_TRUE(LoadBy(img, file, how));
      img.LoadOverlays();
      ASSERT_EQ(img.GetOverlays().size(), 1u);
      EXPECT_EQ(SetBits(*img.GetOverlays().front()), expected);
    }
}

// The same plane in a Pixel Data too long to be read with the dataset (its value is read
// for the image): the plane still reads its bits from the value once the image is made.
TEST_F(Overlays, PlaneEmbeddedInALongPixelDataOnEveryLoadingPath) {
  std::set<std::pair<int, int>> expected;
  kxtest::GreyImage g = EmbeddedPlaneImage(expected);
  const int columns = 96, rows = 64;  // 12 KB of pixels
  g.columns = columns;
  g.rows = rows;
  g.values.clear();
  expected.clear();
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      const bool on = x == 7 || y == 40 || x + y == 60;
      if (on) expected.insert({x, y});
      g.values.push_back(100 + (x % 50) + (on ? 0x8000 : 0));
    }
  const auto edit = g.edit;
  g.edit = [edit, rows, columns](DcmDataset& d) {
    edit(d);
    d.putAndInsertUint16(DcmTagKey(0x6000, 0x0010), static_cast<Uint16>(rows));
    d.putAndInsertUint16(DcmTagKey(0x6000, 0x0011), static_cast<Uint16>(columns));
  };
  const fs::path file = dir_ / "embedded-long.dcm";
  ASSERT_TRUE(kxtest::WriteGreyImage(g, file.string()));
  for (bool lutPath : {false, true})
    for (LoadWay how : kLoadWays) {
      SCOPED_TRACE(std::string(lutPath ? "display-LUT path, " : "toolkit path, ") + "loading way " +
                   std::to_string(static_cast<int>(how)));
      CGLUT::InitNewDrawing(lutPath);
      CDICOMImage img;
      ASSERT_TRUE(LoadBy(img, file, how));
      // The toolkit's plane of the rendered image points into the Pixel Data's value: the
      // value stays in memory while the image lives.
      if (img.o_pGetDicomImage() && img.o_pGetDcmFileFormat()) {
        DcmElement* px = nullptr;
        ASSERT_TRUE(img.o_pGetDcmFileFormat()->getDataset()->findAndGetElement(DCM_PixelData, px).good());
        EXPECT_TRUE(px->valueLoaded());
        EXPECT_EQ(px->getLength(), static_cast<Uint32>(columns * rows * 2));
      }
      img.LoadOverlays();
      ASSERT_EQ(img.GetOverlays().size(), 1u);
      EXPECT_EQ(SetBits(*img.GetOverlays().front()), expected);
    }
}

// Releasing the Pixel Data keeps it while an overlay lives in its unused bits, unless
// forced.
TEST_F(Overlays, DetachingThePixelDataKeepsItForAnEmbeddedPlaneUnlessForced) {
  std::set<std::pair<int, int>> plane;
  const kxtest::GreyImage g = EmbeddedPlaneImage(plane);
  const fs::path embedded = dir_ / "embedded-detach.dcm";
  ASSERT_TRUE(kxtest::WriteGreyImage(g, embedded.string()));
  const auto pixelBytes = [](CDICOMImage& img) {
    DcmElement* e = nullptr;
    return img.o_pGetDcmFileFormat()->getDataset()->findAndGetElement(DCM_PixelData, e).good() && e ? e->getLength()
                                                                                                  : 0u;
  };
  {
    CDICOMImage img;
    ASSERT_EQ(img.o_bLoadDICOM(embedded.c_str(), false), 1);
    ASSERT_GT(pixelBytes(img), 0u);
    EXPECT_EQ(img.o_bDetachPixelData(false), 1);
    EXPECT_EQ(pixelBytes(img), 16u * 12u * 2u);
    EXPECT_EQ(img.o_bDetachPixelData(true), 1);
    EXPECT_EQ(pixelBytes(img), 0u);
  }
}

// The overlay planes as the output bitmap paints them: one 8-bit mask of the frame's size
// (255 where a plane is on), filled over the frame at the bitmap position `at`.
TEST_F(Overlays, PlanesLandAtTheirPixelsInTheOutputBitmap) {
  const Plane graphic{"6000", 8, 16, 11, 21, "G"};
  const Plane early{"6002", 10, 12, -3, -5, "G"};
  const Plane late{"6004", 6, 9, 125, 122, "G"};
  const fs::path file = WithPlanes({graphic, early, late});
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM(file.c_str(), false), 1);
  img.LoadOverlays();
  ASSERT_EQ(img.GetOverlays().size(), 3u);
  TI_Overlay merged(*img.GetOverlays().front());
  for (TI_Overlay* o : img.GetOverlays()) merged += *o;
  std::set<std::pair<int, int>> expected;
  for (const Plane& p : {graphic, early, late}) expected.merge(Expected(p, 128, 128));

  const int w = 128, h = 128;
  CGZoomBuffer zoom, mask;
  ASSERT_TRUE(zoom.Set(w, h, img.GetInternalBufferDepth(), img.IsSigned(), false, false, nullptr, false));
  ASSERT_TRUE(zoom.Fill(w, h, img.o_pucGetFrame(0), RECT{0, 0, w, h}));
  img.ReleaseFrame(0);
  ASSERT_TRUE(mask.Set(w, h, 8, false, false, false, nullptr, false));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask.GetData()[y * w + x] = merged.GetBit(x, y, 0) ? 255 : 0;
  CGLUT lut;
  lut.Set(static_cast<int>(img.o_dGetOriginalWindowWidth()), static_cast<int>(img.o_dGetOriginalWindowLevel()),
          img.GetInternalBufferDepth(), false, img.IsSigned(), img.GetRescaleSlopeEx(), img.GetRescaleInterceptEx());
  // Magenta never comes out of a grey LUT.
  CGBitmap::SetDicomOverlayColor(0x00FF00FF);
  CGBitmap bitmap;
  const POINT at{4, 6};
  ASSERT_TRUE(bitmap.SetSize(w + 10, h + 9, 24, false, 0, 0));
  bitmap.FillBitmap(&zoom, at, &lut, &mask, true);
  CGBitmap::SetDicomOverlayColor(0xFFFFFF);

  QImage picture(bitmap.GetWidth(), bitmap.GetHeight(), QImage::Format_RGB888);
  std::set<std::pair<int, int>> painted;
  for (int t = 0; t < bitmap.GetHeight(); ++t)
    for (int x = 0; x < bitmap.GetWidth(); ++x) {
      // Rows are bottom-up, B, G, R.
      const unsigned char* px = bitmap.GetData() +
                                static_cast<int64_t>(bitmap.GetHeight() - 1 - t) * bitmap.GetNBytesPerLine() + x * 3;
      picture.setPixel(x, t, qRgb(px[2], px[1], px[0]));
      if (px[0] == 0xFF && px[1] == 0 && px[2] == 0xFF) painted.insert({x - at.x, t - at.y});
    }
  EXPECT_EQ(painted, expected);
  const fs::path out = fs::path(KX_BINARY_DIR) / "test-output";
  fs::create_directories(out);
  EXPECT_TRUE(picture.save(QString::fromStdString((out / "imagebank_ct_overlays.png").string())));
}

// A real MR image of pydicom's samples given an overlay plane by DCMTK's dcmodify: a
// 40 × 48 plane placed at row 3, column 5 of the 64 × 64 image.
using OverlaySample = Overlays;
TEST_F(OverlaySample, PydicomPlaneAtItsPlace) {
  const fs::path mr = fs::path(kxtest::PydicomTestFiles()) / "MR_small.dcm";
  ASSERT_TRUE(fs::exists(mr)) << mr;
  const Plane plane{"6000", 40, 48, 3, 5, "G"};
  const fs::path file = WithPlanes({plane}, mr);
  // The plane read straight from the file.
  DcmFileFormat ff;
  ASSERT_TRUE(ff.loadFile(file.c_str()).good());
  DcmDataset* ds = ff.getDataset();
  Uint16 rows = 0, columns = 0, ovRows = 0, ovColumns = 0;
  Sint16 top = 1, left = 1;
  const Uint8* data = nullptr;
  unsigned long length = 0;
  ASSERT_TRUE(ds->findAndGetUint16(DCM_Rows, rows).good() && ds->findAndGetUint16(DCM_Columns, columns).good());
  ASSERT_TRUE(ds->findAndGetUint16(DcmTagKey(0x6000, 0x0010), ovRows).good());
  ASSERT_TRUE(ds->findAndGetUint16(DcmTagKey(0x6000, 0x0011), ovColumns).good());
  ds->findAndGetSint16(DcmTagKey(0x6000, 0x0050), top, 0);
  ds->findAndGetSint16(DcmTagKey(0x6000, 0x0050), left, 1);
  ASSERT_TRUE(ds->findAndGetUint8Array(DcmTagKey(0x6000, 0x3000), data, &length).good());
  std::set<std::pair<int, int>> expected;
  for (int y = 0; y < ovRows; ++y)
    for (int x = 0; x < ovColumns; ++x) {
      const size_t bit = static_cast<size_t>(y) * ovColumns + x;
      const int ix = left - 1 + x, iy = top - 1 + y;
      if (bit / 8 < length && ((data[bit / 8] >> (bit % 8)) & 1) && ix >= 0 && iy >= 0 && ix < columns && iy < rows)
        expected.insert({ix, iy});
    }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, Expected(plane, columns, rows)) << "the file holds the plane as drawn";
  for (bool lutPath : {false, true}) {
    CGLUT::InitNewDrawing(lutPath);
    CDICOMImage img;
    ASSERT_EQ(img.o_bLoadDICOM(file.c_str(), false), 1);
    img.LoadOverlays();
    ASSERT_FALSE(img.GetOverlays().empty());
    EXPECT_EQ(img.GetOverlays().front()->GetGroup(), 0x6000);
    EXPECT_EQ(SetBits(*img.GetOverlays().front()), expected);
  }
  CGLUT::InitNewDrawing(false);
}

}  // namespace
