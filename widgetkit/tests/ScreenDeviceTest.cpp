// The graphics factory's choice of surface, the screen device's identity and strategy
// table, the text size rule of its element strategy and the blit without an element stage.
#include <widgetkit/CGraphicsForOutRaster.h>
#include <widgetkit/ZRMFC_GAFactory.h>
#include <widgetkit/ZRMFC_Graphics.h>
#include <widgetkit/ZRMFC_ScreenDevice.h>

#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <win32/diagnostics.h>

#include <testsupport/Diagnostics.h>
#include <testsupport/SurfaceFixture.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(GAFactory, MakesTheSurfaceOfThePropertiesTarget) {
  kxtest::Canvas canvas(8, 8);
  TI_Raster raster;
  raster.width = 8;
  raster.height = 8;
  raster.bitsPerPixel = 8;
  raster.RoundWidth();
  raster.Allocate();
  // The zeros are the known background that the check for an untouched row compares with after the
  // line is drawn.
  std::memset(raster.data, 0, static_cast<size_t>(raster.GetSize()));
  RPL_GMFCProperties onDC(canvas.dc());
  RPL_GMFCProperties onRaster(&raster, true);
  // Properties with a null device context and no raster. The factory accepts them but makes no
  // surface.
  RPL_GMFCProperties none(static_cast<CDC*>(nullptr));
  RPL_Black notProperties;

  ZRMFC_GAFactory factory;
  EXPECT_EQ(factory.CreateGraphics(), nullptr);  // nothing set yet
  factory.SetProperties(&onDC);
  // The caller owns the surface that CreateGraphics returns. The reset further down deletes it
  // before the raster surface is checked.
  std::unique_ptr<FWK::IGraphics> g(factory.CreateGraphics());
  EXPECT_NE(dynamic_cast<ZRMFC_Graphics*>(g.get()), nullptr);

  factory.SetProperties(&onRaster);
  g.reset(factory.CreateGraphics());
  ASSERT_NE(dynamic_cast<ZRMFC_GraphicsForOutRaster*>(g.get()), nullptr);
  // The raster surface keeps the row order: row 0 of the drawing is the raster's last row.
  FWK::GPen pen;
  pen.SetColor(0x00FFFFFF);
  pen.SetGrayscale(200);
  g->DrawLine(0, 0, 7, 0, &pen);
  // Column 3 of row 7 holds the pen's grey value, while the same column of row 0 in memory stays
  // 0. Offsets use GetLineBytes because a stored row can be longer than its pixels.
  EXPECT_EQ(static_cast<uint8_t*>(raster.data)[static_cast<size_t>(7) * raster.GetLineBytes() + 3], 200);
  EXPECT_EQ(static_cast<uint8_t*>(raster.data)[3], 0);

  ZRMFC_GAFactory copy(factory);
  // The copied factory points to the same properties object, not to a duplicate, so that object
  // has to outlive both factories.
  EXPECT_EQ(copy.GetProperties(), &onRaster);

  factory.SetProperties(&none);
  EXPECT_EQ(factory.CreateGraphics(), nullptr);
  factory.SetProperties(&notProperties);  // not properties: refused
  // Refusal also drops the former setting: &none was set a moment ago, and now the pointer is
  // null.
  EXPECT_EQ(factory.GetProperties(), nullptr);
  EXPECT_EQ(factory.CreateGraphics(), nullptr);
  raster.Free();
}

TEST(ScreenDevice, IdentityAndStrategies) {
  std::unique_ptr<FWK::GDevice> device(ZRMFC_ScreenDevice::create());
  EXPECT_EQ(device->GetColorDepthPerChannel(), 8u);
  EXPECT_EQ(device->GetNbColorChannels(), 3u);
  EXPECT_STREQ(device->GClassName(), "ZRMFC_ScreenDevice");
  // A class answers to its own name and those of its bases, compared in full. One letter less or
  // one character more fails, which a comparison by prefix would let through.
  const std::pair<const char*, bool> kinds[] = {{"ZRMFC_ScreenDevice", true}, {"FWK::GDevice", true},
                                                {"GObject", true},           {"ZRMFC_ScreenDevic", false},
                                                {"ZRMFC_ScreenDevice2", false}, {"RPL_GE", false}};
  for (const auto& k : kinds) EXPECT_EQ(device->IsKindOf(k.first), k.second) << k.first;

  FWK::GDeviceStrategy* ge = device->GetDeviceStrategy("RPL_GE");
  FWK::GDeviceStrategy* blt = device->GetDeviceStrategy("RPL_Blt");
  ASSERT_NE(dynamic_cast<ZRMFC_ScreenDevice_RPLGE_Strategy*>(ge), nullptr);
  ASSERT_NE(dynamic_cast<ZRMFC_ScreenDevice_RPLBlt_Strategy*>(blt), nullptr);
  EXPECT_EQ(ge->GetDevice(), device.get());
  EXPECT_EQ(device->GetDeviceStrategy("RPL_GE"), ge);  // made once, reused
  EXPECT_EQ(device->GetDeviceStrategy("RPL_Filter"), nullptr);

  auto* screen = static_cast<ZRMFC_ScreenDevice*>(device.get());
  kxtest::Canvas canvas(4, 4);
  screen->SetOutputDC(canvas.dc());
  ZRMFC_ScreenDevice copy(*screen);
  EXPECT_EQ(copy.GetOutputDC(), canvas.dc());
}

TEST(ScreenDevice, TextSizeFollowsTheBitmapAndTheScreen) {
  struct Case {
    int w, h;
    float mm;
    int text;
  };
  // The smaller side divided by 65 gives the size, which is raised to at least 10 and then limited
  // to 3 mm. The limit comes last: 650 x 650 at 0.5 mm gives 10, which is 5 mm, so 3 / 0.5 = 6. A
  // negative mm switches the limit off.
  const Case cases[] = {
      {520, 400, -1.0f, 10},   // 400 / 65 = 6, raised to 10
      {1300, 1300, -1.0f, 20},  // icons of 32 from 13 on
      {1300, 1300, 0.25f, 12},  // 20 x 0.25 mm is above 3 mm: 3 / 0.25
      {650, 650, 0.5f, 6},      // the maximum can bring it below 10
      {650, 650, 0.2f, 10},     // 2 mm: kept
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZRMFC_ScreenDevice_RPLGE_Strategy::TextSize(c.w, c.h, c.mm), c.text) << c.w << "x" << c.h << " " << c.mm;
}

TEST(ScreenDevice, BlitWithoutElementStageReportsTheConstructionError) {
  // Has to exist before DoWork, whose message it collects. It is released before the checks, so
  // their own output is not captured.
  auto capture = std::make_unique<kxtest::DiagnosticCapture>();
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* blt = new RPL_Blt(src);
  p.AddAllPreviousStages(blt, nullptr);
  kxtest::Canvas canvas(4, 4, RGB(1, 2, 3));
  // The context is given to the pipeline, not to the device. The last check shows that the
  // strategy passes it on even though the blit fails.
  p.SetOutputDC(canvas.dc());
  ZRMFC_ScreenDevice device;
  FWK::GDeviceStrategy* s = device.GetDeviceStrategy("RPL_Blt");
  ASSERT_NE(s, nullptr);
  s->SetStage(blt);
  EXPECT_FALSE(s->DoWork(0));
  const std::string said = capture->Take();
  capture.reset();
  EXPECT_EQ(said, "bug! no GE stage detected\n");
  // All 4 x 4 pixels still have the fill colour.
  EXPECT_EQ(canvas.Count(RGB(1, 2, 3)), 16);  // nothing drawn
  EXPECT_EQ(device.GetOutputDC(), canvas.dc());
}

}  // namespace
