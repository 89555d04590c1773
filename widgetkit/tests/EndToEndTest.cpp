// A real CT frame through the whole display chain: imagebank loads it and makes the
// window's table, the pipeline zooms and windows it, a measuring line and a text are
// drawn by the GDI surface the factory makes, and the blit puts the result on a window
// context saved as PNG. The image pixels must equal imagebank's own output bitmap at the
// same window, and every other pixel must belong to an element.
#include <widgetkit/ZRMFC_GAFactory.h>
#include <widgetkit/ZRMFC_ScreenDevice.h>

#include <foundation/InstanceSelector.h>

#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_ZoomPan.h>

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGDicomFrame.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CGZoomBuffer.h>
#include <imagebank/DicomTypes.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Text.h>
#include <testsupport/Process.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include <testsupport/SurfaceFixture.h>

#include <testsupport/ImageEnvironment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

class CtOnSurface : public ::testing::Test {
 protected:
  static constexpr int N = 128, S = 256;  // the frame, and the window it is zoomed into
  static constexpr int kCenter = 40, kWidth = 400;

  void SetUp() override {
    const std::string path = (fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm").string();
    if (!fs::exists(path)) GTEST_SKIP() << "pydicom samples missing";
    ASSERT_EQ(image.o_bLoadDICOM(path.c_str(), true), 1) << image.GetLoadError();
    ASSERT_TRUE(image.GetRaster(&frame, 0));
    ASSERT_EQ(frame.width, N);
    ASSERT_EQ(frame.height, N);
    ASSERT_EQ(frame.bitsPerPixel, 16);
    ASSERT_TRUE(frame.isSigned);
    ASSERT_TRUE(image.GetValue(DCM_PixelSpacing, spacing, 0));

    // imagebank's picture of the frame at the window: zoom buffer, display LUT, bitmap.
    lut.Set(kWidth, kCenter, 16, false, true, image.o_dGetRescaleSlope(), image.o_dGetRescaleIntercept());
    CGZoomBuffer zb;
    zb.Set(N, N, 16, true, false, false, nullptr, false);
    ASSERT_TRUE(zb.Fill(N, N, static_cast<unsigned char*>(frame.data), RECT{0, 0, N, N}));
    ASSERT_TRUE(reference.SetSize(N, N, 8, true, 0, 0));
    reference.FillBitmap(&zb, POINT{0, 0}, &lut, nullptr, false);

    // The same table as a window stage: signed stored values from -32768 on.
    table.resize(65536);
    for (int v = -32768; v < 32768; ++v)
      table[static_cast<size_t>(v + 32768)] = lut.GetLutBuffer()[static_cast<uint16_t>(v)];

    src = new RPL_2DSource(nullptr);
    modality = new RPL_LUT(src);  // no table: invisible, the stored values pass through
    modality->SetLabel("ModalityLUT");
    ASSERT_TRUE(modality->SetLUT(nullptr, 0, 0, 16, true, 16, true) || modality->IsInvisible());
    zoom = new RPL_ZoomPan(modality);
    window = new RPL_LUT(zoom);
    window->SetLabel("VOILUT");
    ge = new RPL_GE(window);
    blt = new RPL_Blt(ge);
    pipeline.AddAllPreviousStages(blt, nullptr);
    src->SetOutRaster(0, &frame);
    ASSERT_TRUE(window->SetLUT(table.data(), -32768, 65536, 16, true, 8, false));
    window->SetYInversion(true);  // bottom-up rows, as the output bitmap holds them

    out.width = S;
    out.height = S;
    out.bitsPerPixel = 8;
    out.RoundWidth();
    pipeline.SetOutputRaster(&out);
    pipeline.SetOutputDC(screen.dc());
    ge->SetGraphics(&factory);

    manager = std::make_shared<GE_Manager>();
    manager->SetPixelSize(static_cast<float>(spacing), static_cast<float>(spacing));
    line = new GE_Line(manager->GetContainer(), GE_MODE_LINE);
    line->InitStatic(TI_3Vec(100.0f, 90.0f, 0.0f, 0.0f), TI_3Vec(20.0f, 30.0f, 0.0f, 0.0f));
    manager->AddElement(line);
    text = new GE_Text(manager->GetContainer(), GE_MODE_TEXT);
    text->GetVertex(0) = GE_Vertex(TI_3Vec(64.0f, 100.0f, 0.0f, 0.0f), GE_COORDS_IMAGE);
    text->SetText("CT small");
    manager->AddElement(text);
    ge->SetGEMs(manager, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    if (frame.data) image.ReleaseFrame(0);
  }

  // imagebank's grey value of image pixel (x, y), rows top-down.
  int Reference(int x, int y) { return GetRValue(::GetPixel(reference.GetDC(), x, y)); }

  CDICOMImage image;
  TI_Raster frame;
  double spacing = 0;
  CGLUT lut;
  CGBitmap reference;
  std::vector<uint8_t> table;
  RPL_Pipeline pipeline;
  RPL_2DSource* src = nullptr;
  RPL_LUT* modality = nullptr;
  RPL_ZoomPan* zoom = nullptr;
  RPL_LUT* window = nullptr;
  RPL_GE* ge = nullptr;
  RPL_Blt* blt = nullptr;
  TI_Raster out;
  kxtest::Canvas screen{S, S, RGB(255, 0, 255)};
  ZRMFC_GAFactory factory;
  std::shared_ptr<GE_Manager> manager;
  GE_Line* line = nullptr;
  GE_Text* text = nullptr;
};

// Distance from p to the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, L2 = dx * dx + dy * dy;
  const double t = L2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / L2, 0.0, 1.0) : 0.0;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TEST_F(CtOnSurface, ImageEqualsImagebankAndElementsSitWhereTheySay) {
  pipeline.Render(false);
  screen.Save("widgetkit_ct_end_to_end");

  // The zoom fits the 128 x 128 frame into 256 x 256: twice, no offset.
  int rect[4] = {0, 0, 0, 0};
  ASSERT_TRUE(zoom->GetParam(RPL_PARAM_DISPLAY_RECT, rect));
  EXPECT_EQ(rect[2], S);
  EXPECT_EQ(rect[3], S);

  // The label reads the line's length: 100 pixels of the file's spacing.
  char number[32];
  const auto end = std::to_chars(number, number + sizeof number, 100.0 * spacing, std::chars_format::fixed, 1).ptr;
  EXPECT_EQ(line->GetLengthText(), std::string(number, end) + " mm");

  const GE_Vertex a = line->GetScreenCoords(0), b = line->GetScreenCoords(2), t = line->GetScreenCoords(3);
  EXPECT_NEAR(a.x, 40.0, 1.0);
  EXPECT_NEAR(a.y, 60.0, 1.0);
  EXPECT_NEAR(b.x, 200.0, 1.0);
  EXPECT_NEAR(b.y, 180.0, 1.0);
  // The label's box as the element measured it (a negative width: right-aligned).
  const int lw = std::abs(line->GetTextWidth()), lh = line->GetTextHeight();
  ASSERT_GT(lw, 0);
  ASSERT_GT(lh, 0);
  const int lx = static_cast<int>(std::lround(t.x)) - (line->GetTextWidth() < 0 ? lw : 0);
  const int ly = static_cast<int>(std::lround(t.y));
  const GE_Vertex anchor = text->GetScreenCoords(0);
  EXPECT_NEAR(anchor.x, 128.0, 1.0);
  EXPECT_NEAR(anchor.y, 200.0, 1.0);

  int image = 0, onLine = 0, inLabel = 0, inText = 0, stray = 0;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const COLORREF c = screen.At(x, y);
      const int want = Reference(x / 2, y / 2);
      if (c == RGB(want, want, want)) {
        ++image;
        continue;
      }
      // Not the image: the line with its shadow, its label, or the text below its anchor.
      if (SegmentDistance(x, y, a.x, a.y, b.x, b.y) <= 3.0) {
        ++onLine;
      } else if (x >= lx - 2 && x < lx + lw + 2 && y >= ly - 2 && y < ly + lh + 2) {
        ++inLabel;
      } else if (std::abs(x - anchor.x) < 60 && y >= anchor.y + 2 && y < anchor.y + 30) {
        ++inText;
      } else {
        ADD_FAILURE() << "pixel " << x << "," << y << " is neither image nor element: " << std::hex << c << " instead of grey "
                      << std::dec << want;
        if (++stray > 10) return;
      }
    }
  EXPECT_GT(image, S * S * 9 / 10);
  EXPECT_GT(onLine, 160);
  EXPECT_GT(inLabel, 20);
  EXPECT_GT(inText, 20);
  // The line covers the image along its whole length (the 8-bit bitmap shows it in grey).
  int covered = 0;
  for (int k = 0; k <= 16; ++k) {
    const int x = static_cast<int>(std::lround(a.x + (b.x - a.x) * k / 16.0));
    const int y = static_cast<int>(std::lround(a.y + (b.y - a.y) * k / 16.0));
    const int want = Reference(x / 2, y / 2);
    covered += screen.At(x, y) != RGB(want, want, want);
  }
  EXPECT_GE(covered, 15);
}

// Chooses the GDI screen device for every pipeline, as the viewer does without OpenGL.
class ScreenSelector : public FWK::InstanceSelector<std::string> {
 public:
  void Init([[maybe_unused]] int count, ...) override {}
  std::string Select() override { return "MFC_SCREENDEVICE"; }
};

TEST_F(CtOnSurface, ScreenDeviceDrawsWhatTheStagesDraw) {
  pipeline.Render(false);
  std::vector<COLORREF> direct;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) direct.push_back(screen.At(x, y));

  FWK::GDeviceFactory& devices = FWK::GDeviceFactoryFacade::GetDeviceFactory();
  if (!devices.IsRegistered("MFC_SCREENDEVICE")) devices.Register("MFC_SCREENDEVICE", &ZRMFC_ScreenDevice::create);
  ScreenSelector selector;
  pipeline.SetDeviceSelector(&selector);
  auto* device = dynamic_cast<ZRMFC_ScreenDevice*>(pipeline.GetOutputDevice());
  ASSERT_NE(device, nullptr);
  screen.dc()->FillSolidRect(0, 0, S, S, RGB(255, 0, 255));
  pipeline.Invalidate(RPL_TYPE_SOURCE);
  pipeline.Render(false);
  screen.Save("widgetkit_ct_screen_device");
  EXPECT_EQ(device->GetOutputDC(), screen.dc());
  size_t same = 0;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) same += screen.At(x, y) == direct[static_cast<size_t>(y) * S + x];
  // The stage sizes its text by the bitmap's smaller side, the device by the rule of the
  // screen (at least 10): the labels may differ by their glyphs, the rest is identical.
  EXPECT_GT(same, static_cast<size_t>(S * S) - 1500);
  EXPECT_EQ(screen.At(40, 60), direct[60 * S + 40]);  // the line's start
  // The managers measure on the source's values while the modality stage is invisible,
  // and draw into a raster of the bitmap's pixels in the output's geometry.
  EXPECT_TRUE(modality->IsInvisible());
  EXPECT_EQ(manager->GetRaster()->data, src->GetOutRaster(0)->data);
  EXPECT_EQ(manager->GetOutRaster()->data, ge->GetBitmap()->GetData());
  EXPECT_EQ(manager->GetOutRaster()->width, S);

  // A visible modality stage (identity table) is where the measurements read instead.
  std::vector<int16_t> identity(65536);
  for (int v = -32768; v < 32768; ++v) identity[static_cast<size_t>(v + 32768)] = static_cast<int16_t>(v);
  ASSERT_TRUE(modality->SetLUT(identity.data(), -32768, 65536, 16, true, 16, true));
  ASSERT_FALSE(modality->IsInvisible());
  pipeline.Render(false);
  ASSERT_NE(modality->GetOutRaster(0), nullptr);
  EXPECT_EQ(manager->GetRaster()->data, modality->GetOutRaster(0)->data);
  EXPECT_NE(manager->GetRaster()->data, src->GetOutRaster(0)->data);

  // Disabled elements: the image is still copied, nothing is drawn over it.
  ge->SetPlaceHolder(true);
  screen.dc()->FillSolidRect(0, 0, S, S, RGB(255, 0, 255));
  pipeline.Render(false);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const int want = Reference(x / 2, y / 2);
      ASSERT_EQ(screen.At(x, y), RGB(want, want, want)) << x << "," << y;
    }
}

}  // namespace
