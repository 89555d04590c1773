// Pictures of what the appliers draw: a presentation state's shutter, texts and graphics
// over pydicom's CT sample, and a CAD report's marks over the MR sample, rendered through
// widgetkit's raster surface into build/test-output/. The pixels under the elements are
// checked for the colours they were given.
#include <presentation/CadSrApplyer.h>
#include <presentation/ElementReceiver.h>
#include <presentation/Vwr_Gsps.h>

#include "SrDump.h"
#include <testsupport/SurfaceFixture.h>

#include <foundation/GColor.h>
#include <imagebank/CDICOMImage.h>
#include <rastercore/TI_Raster.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <testsupport/ImageSetUp.h>
#include <widgetkit/CGraphicsForOutRaster.h>
#include <win32/messagebox.h>

#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmpstat/dvpsgr.h>
#include <dcmtk/dcmpstat/dvpstx.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using namespace prestest;

// Picture pixels per image pixel in both directions; the checks multiply image coordinates by it.
constexpr int kScale = 4;

// The image's default rendering, enlarged, as a 24-bit raster with a manager over it.
struct Picture {
  // The raster below points into this vector, so it must not be resized once the constructor has
  // set the pointer.
  std::vector<uint8_t> pixels;
  TI_Raster raster;
  GE_Manager manager;
  int width = 0, height = 0;

  explicit Picture(const std::string& path) {
    DicomImage image(path.c_str());
    EXPECT_EQ(EIS_Normal, image.getStatus());
    image.setMinMaxWindow();
    // The buffer belongs to the DicomImage, which is local to the constructor, so its grey values
    // are copied into the vector below.
    const auto* grey = static_cast<const uint8_t*>(image.getOutputData(8));
    const int w = static_cast<int>(image.getWidth()), h = static_cast<int>(image.getHeight());
    width = w * kScale;
    height = h * kScale;
    pixels.assign(static_cast<size_t>(width) * height * 3, 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Each image pixel becomes a 4 x 4 block: picture pixel (9, 5) reads column 9 / 4 = 2 of
        // row 5 / 4 = 1.
        const uint8_t v = grey[(y / kScale) * w + x / kScale];
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
        p[0] = p[1] = p[2] = v;
      }
    raster.width = width;
    raster.height = height;
    raster.bitsPerPixel = 24;
    raster.lineBytes = 0;
    raster.interleaved = true;
    raster.data = pixels.data();
    raster.ownsData = false;
    // The manager gets the size and format of the output without the pixels; those are reached
    // through the graphics object in Draw().
    TI_Raster out = raster;
    out.data = nullptr;
    manager.SetOutRaster(out);
    TI_Raster in;  // the image the elements stand on (its size: shutters cover the rest of it)
    in.width = w;
    in.height = h;
    in.bitsPerPixel = 8;
    manager.SetRaster(in);
    // Maps image to picture coordinates, so image row 30 is drawn around picture row 120.
    TI_Mat m(static_cast<float>(kScale), static_cast<float>(kScale), 1.0f);
    manager.SetI2SMat(m);
    TI_Rect area{0, 0, w, h};
    manager.GetContainer()->SetDisplayArea(&area);
  }
  // Runs before the members are destroyed, so the raster no longer points at memory that belongs
  // to the vector.
  ~Picture() { raster.data = nullptr; }
  void Draw() {
    ZRMFC_GraphicsForOutRaster g(&raster, false);
    manager.Draw(&g);
  }
  // Returns 0xRRGGBB, the reverse byte order of the colours set through GAppColor.
  uint32_t At(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  int CountColour(uint32_t rgb) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += At(x, y) == rgb;
    return n;
  }
  void Save(const std::string& name) const {
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) img.setPixel(x, y, 0xFF000000u | At(x, y));
    kxtest::Canvas::SavePng(img, name);
  }
};

// Keeps what it is given in the picture's manager, as the presentations do.
class ToManager : public ElementReceiver {
 public:
  explicit ToManager(GE_Manager& m) : manager_(m) {}
  int count = 0;

 protected:
  bool Receive(Kind kind, GE_Base* e) override {
    // Points that are CAD marks get a larger cross so that they are visible in the picture; other
    // points keep their size.
    if (auto* point = dynamic_cast<GE_Point*>(e); point && kind == Kind::CadMark) point->SetCrossSize(15);
    manager_.GetContainer()->AddElement(e, true);
    e->SetContainer(manager_.GetContainer());
    ++count;
    return true;
  }

 private:
  GE_Manager& manager_;
};

class PresentationPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kxtest::SetUpImaging(); }
  static void TearDownTestSuite() { kxtest::TearDownImaging(); }
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests can rely on both tools.
    if (!kxtest::OnPath("dcmpsmk") || !kxtest::OnPath("dump2dcm")) GTEST_SKIP() << "DCMTK tools missing";
    // These values are 0x00BBGGRR: 0x0000FF is red, 0x00FFFF yellow and 0x00FF00 green.
    FWK::GAppColor::Set(FWK::GAppColor::Add("cCadMicroFillColor"), 0x0000FF);
    FWK::GAppColor::Set(FWK::GAppColor::Add("cCadMicroBorderColor"), 0x00FFFF);
    FWK::GAppColor::Set(FWK::GAppColor::Add("cInteractiveElement"), 0x00FF00);
    FWK::GAppColor::Set(FWK::GAppColor::Add("cStaticElement"), 0x00FF00);
  }
  kxtest::TempDir dir_{"kx-pres-pictures"};
};

TEST_F(PresentationPictures, PresentationStateOverTheCt) {
  const std::string image = MakeImage(dir_, "ct.dcm", {});
  const std::string ps = dir_.File("ps.dcm");
  ASSERT_EQ(0, kxtest::RunProgram({"dcmpsmk", image, ps}));
  Vwr_Gsps state;
  ASSERT_TRUE(state.Load(ps.c_str()));
  // OFTrue passes ownership to the presentation state, which is why the pointer is released first.
  ASSERT_TRUE(state.attachImage(LoadDicom(image).release(), OFTrue).good());
  // The polyline's points lie inside the shutter: (98, 98) is 34 pixels from the centre on both
  // axes, a distance of about 48 against a radius of 56.
  ASSERT_TRUE(state.setCircularShutter(64, 64, 56).good());
  ASSERT_TRUE(state.addGraphicLayer("RED").good());
  // The components are 16 bits wide, so 0xFF00 becomes the byte 0xFF and the layer is drawn as
  // 0xFF0000.
  ASSERT_TRUE(state.setGraphicLayerRecommendedDisplayValueRGB(0, 0xFF00, 0, 0).good());
  DVPSGraphicObject* g = state.addGraphicObject(0);
  ASSERT_NE(nullptr, g);
  const Float32 line[] = {30, 30, 98, 30, 98, 98};
  ASSERT_TRUE(g->setGraphicType(DVPST_polyline).good());
  ASSERT_TRUE(g->setData(3, line, DVPSA_pixels).good());
  DVPSGraphicObject* c = state.addGraphicObject(0);
  // A circle is given as its centre and a point on its edge: (64, 64) and (64, 84) make a radius
  // of 20.
  const Float32 circle[] = {64, 64, 64, 84};
  ASSERT_TRUE(c->setGraphicType(DVPST_circle).good());
  ASSERT_TRUE(c->setData(2, circle, DVPSA_pixels).good());
  CDICOMImage ct;
  ASSERT_EQ(1, ct.o_bLoadDICOM(image.c_str(), true));

  Picture picture(image);
  ToManager target(picture.manager);
  ASSERT_TRUE(state.Apply(&target, &ct));
  // One element for the shutter, one for the polyline and one for the circle.
  EXPECT_EQ(3, target.count);
  picture.Draw();
  picture.Save("presentation_gsps_ct");
  // The polyline's top edge runs along image row 30 in the layer's red.
  int red = 0;
  for (int x = 40 * kScale; x < 90 * kScale; ++x)
    for (int y = 30 * kScale - 2; y <= 30 * kScale + 2; ++y) red += picture.At(x, y) == 0xFF0000u;
  EXPECT_GT(red, 50 * kScale / 2);
  // Outside the circular shutter the shutter's grey (presentation value 0: black) covers the corners.
  EXPECT_EQ(0x000000u, picture.At(2, 2));
  EXPECT_EQ(0x000000u, picture.At(picture.width - 3, picture.height - 3));
}

TEST_F(PresentationPictures, CadMarksOverTheMr) {
  // The same UID goes into the image, the evidence list and the image library; without that link
  // the findings would not belong to the loaded image.
  const std::string uid = "1.2.826.0.1.3680043.2.1125.7.1";
  const std::string image = MakeImage(dir_, "mr.dcm", {"(0008,0018)=" + uid}, "MR_small.dcm");
  SrHeader header;
  header.evidenceUIDs = {uid};
  std::string micros;
  // Builds five points in a zigzag as x and y pairs: 20\40\24\45\28\40\32\45\36\40.
  for (int i = 0; i < 5; ++i)
    micros.append(i ? "\\" : "").append(std::to_string(20 + 4 * i)).append(1, '\\').append(std::to_string(40 + (i % 2) * 5));
  // The reference 1\1\1 is a path by position: the root, its first child (the image library) and
  // that container's first child (the image). Putting another item before either of them would
  // break the references of both outlines.
  const std::vector<SrItem> content = {
      Container("CONTAINS", "111028", "Image Library", {Image("CONTAINS", uid)}),
      Code("CONTAINS", "111017", "CAD Processing and Findings Summary", "111242", "All algorithms succeeded; with findings",
           {Code("CONTAINS", "111034", "Individual Impression/Recommendation", "111099", "Selected region",
                 {Code("CONTAINS", "111059", "Single Image Finding", "F-01796", "Mass",
                       {Num("HAS PROPERTIES", "111047", "Probability of cancer", "80", "Percent"),
                        Scoord("HAS PROPERTIES", "111041", "Outline", "POLYLINE", "34\\8\\56\\12\\58\\30\\36\\28\\34\\8",
                               {ByReference("SELECTED FROM", "1\\1\\1")})}),
                  Code("CONTAINS", "111059", "Single Image Finding", "F-01776", "Individual Calcification",
                       {Num("HAS PROPERTIES", "111047", "Probability of cancer", "60", "Percent"),
                        Scoord("HAS PROPERTIES", "111041", "Outline", "POLYLINE", micros,
                               {ByReference("SELECTED FROM", "1\\1\\1")})})})})};
  CCadSR report;
  ASSERT_TRUE(report.Load(WriteSr(dir_, "cad_SR.dic", header, content).c_str()));
  CDICOMImage mr;
  ASSERT_EQ(1, mr.o_bLoadDICOM(image.c_str(), true));

  Picture picture(image);
  ToManager target(picture.manager);
  CCadSensitiveObjects marks;
  ASSERT_TRUE(report.Apply(&target, &marks, &mr));
  // The outline of the mass makes one object, whereas each point of the calcification polyline
  // becomes an object of its own.
  EXPECT_EQ(1u, marks.m_masses.size());
  EXPECT_EQ(5u, marks.m_micros.size());
  picture.Draw();
  picture.Save("presentation_cad_mr");
  // The triangles are filled with the fill colour 0x0000FF (0x00BBGGRR), red on the picture.
  EXPECT_GT(picture.CountColour(0xFF0000u), 20);
}

}  // namespace
