// The OpenGL device without OpenGL: identity, strategies, the sizes it gives the element
// managers, the geometry of its drawing surface, and a paint whose OpenGL set-up fails
// (no adapter for this machine's board) drawn through GDI with a message.
#include <hwcanvas/COGL_Device.h>
#include <hwcanvas/COGL_Graphics.h>

#include <widgetkit/ZRMFC_GAFactory.h>

#include <foundation/InstanceSelector.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <testsupport/Diagnostics.h>

#include <testsupport/SurfaceFixture.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

TEST(OGLDevice, IdentityDepthAndStrategies) {
  std::unique_ptr<FWK::GDevice> device(COGL_Device::create());
  EXPECT_EQ(device->GetColorDepthPerChannel(), 10u);
  EXPECT_EQ(device->GetNbColorChannels(), 1u);
  EXPECT_STREQ(device->GClassName(), "COGL_Device");
  const std::pair<const char*, bool> kinds[] = {
      {"COGL_Device", true}, {"FWK::GDevice", true}, {"GObject", true}, {"COGL_Devic", false}, {"ZRMFC_ScreenDevice", false}};
  for (const auto& k : kinds) EXPECT_EQ(device->IsKindOf(k.first), k.second) << k.first;

  FWK::GDeviceStrategy* ge = device->GetDeviceStrategy("RPL_GE");
  FWK::GDeviceStrategy* blt = device->GetDeviceStrategy("RPL_Blt");
  ASSERT_NE(dynamic_cast<COGL_RPLGE_Strategy*>(ge), nullptr);
  ASSERT_NE(dynamic_cast<COGL_RPLBlt_Strategy*>(blt), nullptr);
  EXPECT_EQ(ge->GetDevice(), device.get());
  EXPECT_EQ(device->GetDeviceStrategy("RPL_GE"), ge);
  EXPECT_FALSE(blt->DoWork(0));
  EXPECT_FALSE(ge->DoWork(1, 0));  // no stage: nothing to do

  auto* ogl = static_cast<COGL_Device*>(device.get());
  EXPECT_FALSE(ogl->IsRendering());
  ogl->EndRendering();  // not rendering: nothing
  EXPECT_FALSE(ogl->IsRendering());
  EXPECT_FALSE(ogl->PBONeedToFlush());
  // This machine's boards are not 10-bit ones: no adapter, and a begin fails cleanly.
  EXPECT_EQ(ogl->GetOpenGLViewAdapter(), nullptr);
  EXPECT_THROW(ogl->BeginRendering(true), COGL_BadHandlesException);
  EXPECT_FALSE(ogl->IsRendering());
  kxtest::Canvas canvas(4, 4);
  ogl->SetOutputDC(canvas.dc());
  COGL_Device copy(*ogl);
  EXPECT_EQ(copy.GetOutputDC(), canvas.dc());
}

TEST(OGLDevice, SizesOfTheManagers) {
  struct Case {
    float mm;
    int w, h;
    int text, pen, icon;
  } cases[] = {
      {0.1f, 512, 512, 29, 2, 32},   // 3 / 0.1 in single precision is 29.99..., kept (2.9 mm)
      {0.3f, 512, 512, 9, 0, 24},    // 10 raised to 12, 3.6 mm is too big: back to 9
      {-1.0f, 512, 400, 10, 1, 24},  // no scale: 400 / 65 = 6, raised to 10
      {0.0f, 1300, 1300, 20, 1, 32},
      {std::numeric_limits<float>::quiet_NaN(), 650, 650, 10, 1, 24},
  };
  for (const Case& c : cases) {
    int text = 0, pen = 0, icon = 0;
    COGL_Device::CalcSizes(c.mm, c.w, c.h, &text, &pen, &icon);
    EXPECT_EQ(text, c.text) << c.mm;
    EXPECT_EQ(pen, c.pen) << c.mm;
    EXPECT_EQ(icon, c.icon) << c.mm;
  }
}

TEST(OGLGraphics, ArrowHeads) {
  using P = FWK::Point;
  auto same = [](const std::vector<P>& a, const std::vector<P>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
  };
  // Horizontal, size 10: a = 10, b = 0, p = 0, q = -1, n = (0, -10), B = (80, 0).
  const std::vector<P> type1 = COGL_Graphics::ArrowSegments(0, 0, 100, 0, 1, 10.0f);
  EXPECT_TRUE(same(type1, {{0, -1}, {80, -1}, {80, -1}, {80, 1}, {80, 1}, {0, 1},
                           {80, -10}, {80, 10}, {80, 10}, {100, 0}, {100, 0}, {80, -10}}));
  EXPECT_TRUE(same(COGL_Graphics::ArrowSegments(0, 0, 100, 0, 3, 10.0f),
                   {{0, 0}, {90, 0}, {90, 0}, {90, -10}, {90, -10}, {100, 0}, {100, 0}, {90, 10}, {90, 10}, {90, 0}}));
  EXPECT_TRUE(same(COGL_Graphics::ArrowSegments(0, 0, 100, 0, 2, 10.0f),
                   {{0, -10}, {0, 10}, {0, 10}, {100, 0}, {100, 0}, {0, -10}}));
  EXPECT_EQ(COGL_Graphics::ArrowSegments(0, 0, 100, 0, 0, 10.0f).size(), 14u);
  EXPECT_TRUE(COGL_Graphics::ArrowSegments(0, 0, 100, 0, 4, 10.0f).empty());  // unknown type
  EXPECT_TRUE(COGL_Graphics::ArrowSegments(5, 5, 5, 5, 1, 10.0f).empty());    // no length
}

TEST(OGLGraphics, ArcsAnglesAndTextAnchors) {
  const FWK::PointList circle = COGL_Graphics::ArcPoints(50, 50, 10, 10, 0.0f, 360.0f);
  ASSERT_EQ(circle.size(), 73u);
  EXPECT_EQ(circle.front().x, 60);
  EXPECT_EQ(circle.front().y, 50);
  EXPECT_EQ(circle.back().x, 60);
  // A quarter from the right (0) to above (90): the upper right, y decreasing.
  EXPECT_FLOAT_EQ(COGL_Graphics::ScreenAngle(50, 50, 70, 50), 0.0f);
  EXPECT_NEAR(COGL_Graphics::ScreenAngle(50, 50, 50, 30), 90.0f, 1e-3);
  EXPECT_NEAR(COGL_Graphics::ScreenAngle(50, 50, 30, 50), 180.0f, 1e-3);
  EXPECT_NEAR(COGL_Graphics::ScreenAngle(50, 50, 50, 70), 270.0f, 1e-3);
  const FWK::PointList quarter = COGL_Graphics::ArcPoints(50, 50, 10, 10, 0.0f, 90.0f);
  for (const FWK::Point& p : quarter) {
    EXPECT_GE(p.x, 50);
    EXPECT_LE(p.y, 50);
  }
  EXPECT_EQ(quarter.back().x, 50);
  EXPECT_EQ(quarter.back().y, 40);
  EXPECT_EQ(COGL_Graphics::ArcPoints(50, 50, 10, 10, 45.0f, 45.0f).size(), 1u);  // equal angles: one point

  struct Case {
    unsigned flags;
    int x, y;
  } cases[] = {{0, 100, 100}, {1 | 4, 90, 94}, {2 | 8, 80, 88}, {1 | 2, 70, 100}};
  for (const Case& c : cases) {
    int x = 0, y = 0;
    COGL_Graphics::AnchorText(100, 100, 20, 12, c.flags, &x, &y);
    EXPECT_EQ(x, c.x) << c.flags;
    EXPECT_EQ(y, c.y) << c.flags;
  }
}

// A chain source -> elements -> blit of a 16-bit raster of 10-bit levels, on a canvas.
class Selector : public FWK::InstanceSelector<std::string> {
 public:
  void Init([[maybe_unused]] int count, ...) override {}
  std::string Select() override { return "OGL_SCREENDEVICE"; }
};

TEST(OGLDevice, AFailedOpenGLPaintIsReportedAndDrawnThroughGDI) {
  FWK::GDeviceFactory& devices = FWK::GDeviceFactoryFacade::GetDeviceFactory();
  if (!devices.IsRegistered("OGL_SCREENDEVICE")) devices.Register("OGL_SCREENDEVICE", &COGL_Device::create);
  constexpr int W = 64, H = 32;
  TI_Raster levels;
  levels.width = W;
  levels.height = H;
  levels.bitsPerPixel = 16;
  levels.Allocate();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(levels.data) + y * levels.GetLineBytes())[x] =
          static_cast<uint16_t>(x * 16 + y / 8);
  RPL_Pipeline pipeline;
  auto* src = new RPL_2DSource(nullptr);
  auto* ge = new RPL_GE(src);
  auto* blt = new RPL_Blt(ge);
  pipeline.AddAllPreviousStages(blt, nullptr);
  src->SetOutRaster(0, &levels);
  TI_Raster out;
  out.width = W;
  out.height = H;
  out.bitsPerPixel = 10;
  pipeline.SetOutputRaster(&out);
  kxtest::Canvas canvas(W, H, RGB(255, 0, 255));
  pipeline.SetOutputDC(canvas.dc());
  ZRMFC_GAFactory factory;
  ge->SetGraphics(&factory);
  auto manager = std::make_shared<GE_Manager>();
  auto* line = new GE_Line(manager->GetContainer(), GE_MODE_LINE);
  line->InitStatic(TI_3Vec(2.0f, 16.0f, 0.0f, 0.0f), TI_3Vec(60.0f, 16.0f, 0.0f, 0.0f));
  manager->AddElement(line);
  ge->SetGEMs(manager, nullptr, nullptr, nullptr);
  Selector selector;
  pipeline.SetDeviceSelector(&selector);
  auto* device = dynamic_cast<COGL_Device*>(pipeline.GetOutputDevice());
  ASSERT_NE(device, nullptr);

  kxtest::DiagnosticCapture said;
  pipeline.Render(false);
  canvas.Save("hwcanvas_device_gdi_fallback");
  EXPECT_NE(said.Text().find("OpenGL display failed, this paint is drawn with GDI"), std::string::npos) << said.Text();
  EXPECT_EQ(device->GetGDIFallbackCount(), 1);
  EXPECT_FALSE(device->IsRendering());
  EXPECT_EQ(COGL_SingletonFacade::GetOGLRenderer().GetCurrentRC(), nullptr);
  EXPECT_EQ(device->GetOutputDC(), canvas.dc());
  // The image in 8 bits (rows bottom first, as every output bitmap), away from the line.
  for (int y : {0, 7, 8, 31}) {
    const int row = H - 1 - y;
    for (int x : {0, 10, 40, 63}) {
      const int want = (x * 16 + y / 8) >> 2;
      EXPECT_EQ(canvas.At(x, row), RGB(want, want, want)) << x << "," << y;
    }
  }
  // The line is drawn over it by the stage's GDI surface.
  int notImage = 0;
  for (int x = 4; x < 58; ++x) {
    const int y = H - 1 - 16;
    const int want = (x * 16 + 16 / 8) >> 2;
    notImage += canvas.At(x, 16) != RGB(want, want, want) || canvas.At(x, y) != RGB(want, want, want);
  }
  EXPECT_GT(notImage, 40);
  // The next paint fails and falls back the same way.
  pipeline.Invalidate(RPL_TYPE_SOURCE);
  pipeline.Render(false);
  EXPECT_EQ(device->GetGDIFallbackCount(), 2);
  levels.Free();
}

}  // namespace
