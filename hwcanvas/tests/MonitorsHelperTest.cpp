// The 10-bit check over described monitors: board vendors and numbers, the used-monitor
// registry, and the host monitor of a point.
#include <hwcanvas/COGL_MonitorsHelper.h>

#include <gtest/gtest.h>

namespace {

// A monitor record as the enumeration would make it.
class Monitor : public COGL_MonitorCapabilities {
 public:
  // Writes the inherited fields directly, so no real display is needed. The vendor comes from the
  // classifier under test, while the grey flag is given by hand and need not agree with the board
  // name.
  Monitor(const char* name, const char* board, int left, int top, int width, int height, bool grey) {
    m_displayName = name;
    m_adapterDescription = board;
    m_vendor = COGL_MonitorsHelper::GetGraphicAdapterVendor(board);
    m_greyCapableBoard = grey;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    // Right and bottom are left plus width and top plus height, so two monitors side by side share
    // an edge value: one from 0 with width 800 ends at 800, where the next begins.
    m_right = left + width;
    m_bottom = top + height;
  }
};

// Takes a size where RECT holds corners: Rect(1600, 0, 1280, 1024) becomes {1600, 0, 2880, 1024}.
RECT Rect(int l, int t, int w, int h) { return RECT{l, t, l + w, t + h}; }

// The cases fix three rules: upper and lower case are equal, ATI counts only as a whole word, and
// NVIDIA wins when both names appear.
TEST(MonitorsHelper, ClassifiesBoardsByVendorWord) {
  struct Case {
    const char* description;
    E_OGL_GraphicAdapterVendor vendor;
  } cases[] = {
      {"NVIDIA Quadro FX 3700", OGL_VENDOR_NVIDIA},
      {"nvidia corporation", OGL_VENDOR_NVIDIA},
      {"ATI FireGL V7600", OGL_VENDOR_ATI},
      {"Radeon (ATI)", OGL_VENDOR_ATI},
      {"ati", OGL_VENDOR_ATI},
      {"Intel Corporation", OGL_VENDOR_OTHER},     // "ATI" inside a word is no ATI board
      {"Mesa Workstation", OGL_VENDOR_OTHER},
      {"Mesa llvmpipe (LLVM 15.0.6, 256 bits)", OGL_VENDOR_OTHER},
      {"ATI Radeon on NVIDIA", OGL_VENDOR_NVIDIA},
      {"", OGL_VENDOR_OTHER},
  };
  for (const Case& c : cases)
    EXPECT_EQ(COGL_MonitorsHelper::GetGraphicAdapterVendor(c.description), c.vendor) << c.description;
}

// Each vendor has a board of the same family that must be refused, so matching the family name
// alone would not pass.
TEST(MonitorsHelper, KnowsTheTenBitBoardNumbers) {
  EXPECT_TRUE(COGL_MonitorsHelper::NVApiIsGrayscaleGPU("Quadro FX 3700"));
  EXPECT_TRUE(COGL_MonitorsHelper::NVApiIsGrayscaleGPU("Quadro FX 5800"));
  EXPECT_FALSE(COGL_MonitorsHelper::NVApiIsGrayscaleGPU("Quadro FX 570"));
  EXPECT_TRUE(COGL_MonitorsHelper::AtiIsGrayscaleGPU("ATI FireGL V8650"));
  EXPECT_FALSE(COGL_MonitorsHelper::AtiIsGrayscaleGPU("ATI FireGL V3400"));
}

TEST(MonitorsHelper, FindsMonitorModelsInEdidAndByName) {
  // No monitors are needed here, as the model lists belong to the helper itself.
  COGL_MonitorsHelper helper(std::vector<COGL_MonitorCapabilities>{});
  const auto& medical = helper.GetMedicalMonitorList();
  ASSERT_EQ(medical.size(), 10u);
  unsigned char edid[256] = {0x00, 0xFF, 0xFF};
  const char model[] = "MD213MG";
  // Copies the 7 letters without the closing null to offsets 249 to 255, so a search that stops
  // one position early would miss them.
  std::copy(model, model + 7, edid + 249);  // ends at the last byte
  // The result is the position in the list passed in, counted from 0, and -1 when no model is
  // found. The same data therefore gives -1 with the second list.
  EXPECT_EQ(COGL_MonitorsHelper::NVApiFindMonitor(edid, sizeof edid, medical), 6);
  EXPECT_EQ(COGL_MonitorsHelper::NVApiFindMonitor(edid, sizeof edid, helper.GetSecondMonitorList()), -1);
  EXPECT_EQ(COGL_MonitorsHelper::NVApiFindMonitor(edid, 255, medical), -1);  // cut before its end
  EXPECT_EQ(COGL_MonitorsHelper::NVApiFindMonitor(edid, sizeof edid, {"none", ""}), 1);
  EXPECT_EQ(COGL_MonitorsHelper::AtiFindMonitor("R31", helper.GetSecondMonitorList()), 0);
  // Names are compared whole, so one trailing space is enough to fail, unlike the search inside
  // the EDID bytes.
  EXPECT_EQ(COGL_MonitorsHelper::AtiFindMonitor("R31 ", helper.GetSecondMonitorList()), -1);
}

TEST(MonitorsHelper, TenBitCheckFollowsTheUsedMonitors) {
  const Monitor qualified("\\\\.\\DISPLAY1", "NVIDIA Quadro FX 3700", 0, 0, 1600, 1200, true);
  const Monitor plain("\\\\.\\DISPLAY2", "NVIDIA Quadro FX 570", 1600, 0, 1280, 1024, false);
  const Monitor ati("\\\\.\\DISPLAY3", "ATI FireGL V7600", 2880, 0, 1280, 1024, true);
  // Its grey flag is set on purpose: the case using this monitor shows that the flag does not help
  // a board of another vendor.
  const Monitor other("\\\\.\\DISPLAY4", "Mesa llvmpipe", 4160, 0, 800, 600, true);
  struct Case {
    const char* what;
    std::vector<RECT> used;
    bool can;
    E_OGL_GraphicAdapterVendor vendor;
  } cases[] = {
      {"no used monitor", {}, false, OGL_VENDOR_OTHER},
      {"one qualified board", {Rect(0, 0, 1600, 1200)}, true, OGL_VENDOR_NVIDIA},
      {"a second board without a listed number", {Rect(0, 0, 1600, 1200), Rect(1600, 0, 1280, 1024)}, false,
       OGL_VENDOR_NVIDIA},
      {"two vendors: the vendor stays the first's", {Rect(0, 0, 1600, 1200), Rect(2880, 0, 1280, 1024)}, false,
       OGL_VENDOR_NVIDIA},
      {"a qualified ATI board", {Rect(2880, 0, 1280, 1024)}, true, OGL_VENDOR_ATI},
      {"another vendor never qualifies", {Rect(4160, 0, 800, 600)}, false, OGL_VENDOR_OTHER},
  };
  for (const Case& c : cases) {
    // A new helper for each case, because registered monitors accumulate and would carry over into
    // the next one.
    COGL_MonitorsHelper helper({qualified, plain, ati, other});
    // Registering is what runs the check; the expectations below read the result it left behind.
    for (const RECT& r : c.used) EXPECT_TRUE(helper.SetUsedMonitorByCoordinates(r)) << c.what;
    EXPECT_EQ(helper.CanDisplay10bitsOGL(), c.can) << c.what;
    EXPECT_EQ(helper.Get10bitsOGLDisplayVendor(), c.vendor) << c.what;
    EXPECT_EQ(helper.GetUsedMonitorsMap().size(), c.used.size()) << c.what;
  }
}

TEST(MonitorsHelper, RegistersMonitorsByTheirExactRectangle) {
  COGL_MonitorsHelper helper({Monitor("A", "NVIDIA Quadro FX 4800", 0, 0, 1600, 1200, true)});
  // One pixel of difference in height is enough to be refused, and the refused call leaves the
  // 10-bit answer at false.
  EXPECT_FALSE(helper.SetUsedMonitorByCoordinates(Rect(0, 0, 1600, 1201)));
  EXPECT_FALSE(helper.CanDisplay10bitsOGL());
  EXPECT_TRUE(helper.SetUsedMonitorByCoordinates(Rect(0, 0, 1600, 1200)));
  EXPECT_TRUE(helper.SetUsedMonitorByCoordinates(Rect(0, 0, 1600, 1200)));  // twice: still one
  EXPECT_EQ(helper.GetUsedMonitorsMap().size(), 1u);
  EXPECT_TRUE(helper.CanDisplay10bitsOGL());
  // Compares pointers: the used map refers to the same monitor object as the full map, not to a
  // copy.
  EXPECT_EQ(helper.GetMonitorByDisplayName("A", helper.GetUsedMonitorsMap()), helper.GetMonitorsMap().at("A"));
  // Unregistering does not run the check again.
  EXPECT_FALSE(helper.RemoveUsedMonitorByCoordinates(Rect(1, 0, 1600, 1200)));
  EXPECT_TRUE(helper.RemoveUsedMonitorByCoordinates(Rect(0, 0, 1600, 1200)));
  EXPECT_TRUE(helper.GetUsedMonitorsMap().empty());
  EXPECT_EQ(helper.GetMonitorByDisplayName("A", helper.GetUsedMonitorsMap()), nullptr);
  EXPECT_TRUE(helper.CanDisplay10bitsOGL());
}

TEST(MonitorsHelper, HostMonitorOfAPointIncludesTheEdges) {
  // A covers x from 0 to 800 and y from 0 to 600; B covers x from 800 to 1440 and y from 0 to 480.
  COGL_MonitorsHelper helper({Monitor("A", "x", 0, 0, 800, 600, false), Monitor("B", "x", 800, 0, 640, 480, false)});
  EXPECT_EQ(helper.GetHostMonitorByPoint({10, 10})->GetDisplayName(), "A");
  EXPECT_EQ(helper.GetHostMonitorByPoint({800, 600})->GetDisplayName(), "A");  // right-bottom corner, first by name
  // This is B's far corner, 800 + 640 = 1440 and 480. The next check goes one pixel further right
  // and finds no monitor.
  EXPECT_EQ(helper.GetHostMonitorByPoint({1440, 480})->GetDisplayName(), "B");
  EXPECT_EQ(helper.GetHostMonitorByPoint({1441, 10}), nullptr);
  EXPECT_EQ(helper.GetHostMonitorByDC(nullptr), nullptr);
}

TEST(MonitorsHelper, ASupportingMonitorNeedsBoardAndFormat) {
  // Vendor and grey flag both qualify, but the constructor sets no pixel format, so the missing
  // format alone decides the result.
  Monitor m("A", "NVIDIA Quadro FX 3700", 0, 0, 10, 10, true);
  EXPECT_FALSE(COGL_MonitorsHelper::IsMonitorSupporting10bitsOpenGL(m));  // no 30-bit format
  // Here -1 stands for no such format, and "Unknown" is the model name when none has been set.
  EXPECT_EQ(m.GetThirtyBitsPixelFormatIndex(), -1);
  EXPECT_EQ(m.GetMonitorModel(), "Unknown");
}

}  // namespace
