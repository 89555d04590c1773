// The screen devices of the image windows: registration once per process (an existing
// creator stays) and the choice of each pipeline's device from its output context, the
// display mode, the output raster's depth and the monitors' 10-bit capability.
#include "DisplayFixture.h"

#include <viewer/DeviceManager.h>

#include <foundation/GDevice.h>
#include <hwcanvas/COGL_RenderingHelper.h>
#include <mfcui/CWnd.h>
#include <stagechain/RPL_Pipeline.h>

#include <cstring>
#include <memory>

using displaytest::ViewerTest;

namespace {

class MarkerDevice : public FWK::GDevice {
 public:
  static FWK::GDevice* create() { return new MarkerDevice; }
  bool IsKindOf(const char* name) const override {
    return std::strcmp(name, "MarkerDevice") == 0 || FWK::GDevice::IsKindOf(name);
  }
  const char* GClassName() const override { return "MarkerDevice"; }
  void RegisterStrategies() override {}
};

class DeviceChoiceTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    ASSERT_TRUE(window.CreateEx(0, nullptr, "image window", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr));
    windowDC = window.GetDC();
    ASSERT_NE(windowDC, nullptr);
    pipeline.SetDeviceSelector(&selector);
  }
  void TearDown() override {
    pipeline.SetOutputDC(nullptr);
    window.ReleaseDC(windowDC);
    window.DestroyWindow();
    ViewerTest::TearDown();
  }
  std::string Choose(CDC* dc, int displayMode, int bits) {
    app.displayMode = displayMode;
    pipeline.SetOutputDC(dc);
    pipeline.GetOutputRaster()->bitsPerPixel = bits;
    selector.Init(1, &pipeline);
    return selector.Select();
  }

  CWnd window;
  CDC* windowDC = nullptr;
  RPL_Pipeline pipeline;
  CViewerDeviceSelector selector;
};

TEST_F(DeviceChoiceTest, TheChoiceFollowsTheWindowTheModeAndTheDepth) {
  CDC memory;
  ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
  const bool tenBitMonitor = COGL_SingletonFacade::GetMonitorsHelper().CanDisplay10bitsOGL();
  ASSERT_FALSE(tenBitMonitor) << "the test machine has no 10-bit medical monitor";
  struct Case {
    CDC* dc;
    int displayMode;
    int bits;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, 3, 10, ""},                   // no output context: no device
      {&memory, 3, 10, ""},                   // a context of no window
      {windowDC, 0, 8, "MFC_SCREENDEVICE"},   // ordinary screens
      {windowDC, 3, 8, "MFC_SCREENDEVICE"},   // 8-bit output in the medical mode
      {windowDC, 3, 10, "MFC_SCREENDEVICE"},  // 10-bit output, monitor not capable
      {windowDC, 2, 10, "MFC_SCREENDEVICE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Choose(c.dc, c.displayMode, c.bits), c.expected)
        << "mode " << c.displayMode << ", " << c.bits << " bits, context " << (c.dc ? "set" : "none");
  }
  EXPECT_EQ(selector.GetContext(), &pipeline);
}

TEST_F(DeviceChoiceTest, APipelineGetsTheChosenDeviceOnceAndNoneWithoutAWindow) {
  FWK::Singleton<DeviceManager>::instance();
  pipeline.SetOutputDC(windowDC);
  pipeline.GetOutputRaster()->bitsPerPixel = 24;
  FWK::GDevice* device = pipeline.GetOutputDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->IsKindOf("ZRMFC_ScreenDevice"));
  EXPECT_EQ(pipeline.GetOutputDevice(), device) << "kept by the pipeline";

  RPL_Pipeline offscreen;
  CViewerDeviceSelector second;
  offscreen.SetDeviceSelector(&second);
  EXPECT_EQ(offscreen.GetOutputDevice(), nullptr) << "no output context";
}

// The factory is process-wide; ctest runs each test in its own process, so this one sees
// its own first registration.
TEST(DeviceManager, ConstructingTwiceKeepsTheFirstCreatorOfEachName) {
  FWK::GDeviceFactory& factory = FWK::GDeviceFactoryFacade::GetDeviceFactory();
  const bool fresh = !factory.IsRegistered(kGdiScreenDeviceName);
  if (fresh) {
    ASSERT_TRUE(factory.Register(kGdiScreenDeviceName, &MarkerDevice::create));
  }
  FWK::Singleton<DeviceManager>::init();
  FWK::Singleton<DeviceManager>::init();  // a second instance replaces the first
  DeviceManager::RegisterScreenDevices();
  std::unique_ptr<FWK::GDevice> gdi(factory.Create(kGdiScreenDeviceName));
  ASSERT_NE(gdi, nullptr);
  if (fresh) {
    EXPECT_TRUE(gdi->IsKindOf("MarkerDevice")) << "the existing creator stays";
  }
  EXPECT_EQ(factory.IsRegistered(kOpenGLScreenDeviceName), DeviceManager::HasOpenGLDevice());
  if (DeviceManager::HasOpenGLDevice()) {
    std::unique_ptr<FWK::GDevice> ogl(factory.Create(kOpenGLScreenDeviceName));
    ASSERT_NE(ogl, nullptr);
    EXPECT_TRUE(ogl->IsKindOf("COGL_Device"));
  }
}

TEST(DeviceManager, RegistersTheGdiDevice) {
  FWK::Singleton<DeviceManager>::instance();
  std::unique_ptr<FWK::GDevice> gdi(FWK::GDeviceFactoryFacade::GetDeviceFactory().Create(kGdiScreenDeviceName));
  ASSERT_NE(gdi, nullptr);
  if (!gdi->IsKindOf("MarkerDevice")) {
    EXPECT_TRUE(gdi->IsKindOf("ZRMFC_ScreenDevice"));
  }
}

}  // namespace
