// The OpenGL device on a real window under Xvfb and Mesa: pydicom's CT_small with a
// measuring line and a text, drawn through the device's strategies and read back from the
// framebuffer, against the GDI device's picture of the same chain; the pseudo-grey
// entries in a 10-bit framebuffer; and the fall-back to GDI when a shader does not build
// or the context is lost, after which the next paint still shows the image.
#include <testsupport/GLWindow.h>

#include <hwcanvas/COGL_Device.h>
#include <hwcanvas/COGL_Graphics.h>
#include <hwcanvas/COGL_ViewAdapters.h>

#include <widgetkit/ZRMFC_GAFactory.h>
#include <widgetkit/ZRMFC_ScreenDevice.h>

#include <foundation/InstanceSelector.h>
#include <imagebank/CDICOMImage.h>
#include <imagebank/DicomTypes.h>
#include <mfc/CDC.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Text.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_ZoomPan.h>
#include <testsupport/Diagnostics.h>
#include <testsupport/ImageEnvironment.h>
#include <testsupport/Process.h>
#include <testsupport/WindowDriver.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include <testsupport/SurfaceFixture.h>

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

// GoogleTest takes ownership of the environment and sets it up before the first test. The variable
// exists so that the registration runs during static initialisation, ahead of main.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

// Read each time the adapter is asked for its fragment source, so a test can break and mend the
// shader between two paints of the same device. The fixture clears it before and after each test,
// because it is global.
bool g_brokenShader = false;

// The NVIDIA adapter whose fragment shader can be broken on purpose.
class TestNVidiaAdapter : public COGL_NVidiaViewAdapter {
 public:
  // The broken source names an undeclared variable, so it fails in the GLSL compiler and takes the
  // real error path, with no failure simulated in the device.
  std::string GetFragmentShaderProgram() override {
    return g_brokenShader ? "#version 120\nvoid main() { gl_FragColor = notDeclared; }\n"
                          : COGL_NVidiaViewAdapter::GetFragmentShaderProgram();
  }
};

// The device as on a workstation with a 10-bit NVIDIA board (Mesa stands in for it).
class NVidiaDevice : public COGL_Device {
 public:
  static FWK::GDevice* create() { return new NVidiaDevice(); }
  // The device owns its adapter, so the previous one is deleted before the pointer is replaced.
  void InitializeAdapter() override {
    delete m_adapter;
    m_adapter = new TestNVidiaAdapter();
  }
};

// Answers one fixed name whatever it is initialised with, which ties a pipeline to the device
// registered under that name in the device factory.
class NamedSelector : public FWK::InstanceSelector<std::string> {
 public:
  explicit NamedSelector(std::string name) : m_name(std::move(name)) {}
  void Init([[maybe_unused]] int count, ...) override {}
  std::string Select() override { return m_name; }

 private:
  std::string m_name;
};

// The window is twice the frame in each direction, so one image pixel covers two by two window
// pixels.
constexpr int N = 128, S = 256;  // the frame, and the window it is zoomed into
// The grey window runs from 40 - 200 = -160 to 40 + 200 = 240; values outside it are clamped to
// black or white.
constexpr int kCenter = 40, kWidth = 400;

// The display chain of CT_small at one window, into `levels` grey levels.
struct Chain {
  // Builds the window table, links the stages from source to blit, and then gives the pipeline its
  // raster, DC, elements and device. The frame and the DC are passed in by the caller and must
  // stay valid while the chain paints.
  Chain(TI_Raster& frame, double slope, double intercept, double spacing, int bits, CDC* dc, const char* device) {
    // The brightest level: 255 for 8 bits, 1023 for 10. Levels above 8 bits need the 16-bit table,
    // and only the table in use is sized.
    const int top = (1 << bits) - 1;
    if (bits > 8) table16.resize(65536);
    else table8.resize(65536);
    // One entry for each signed 16-bit pixel value, stored at v + 32768, so -32768 is entry 0 and
    // 32767 is entry 65535.
    for (int v = -32768; v < 32768; ++v) {
      const double hu = v * slope + intercept;
      // The rescale is applied here, before the window. A rescaled value of 40 gives (40 + 160) /
      // 400 = 0.5, which rounds to level 128 of 255 or 512 of 1023.
      const double t = std::clamp((hu - (kCenter - kWidth / 2.0)) / kWidth, 0.0, 1.0);
      const int level = static_cast<int>(std::lround(t * top));
      if (bits > 8) table16[static_cast<size_t>(v + 32768)] = static_cast<uint16_t>(level);
      else table8[static_cast<size_t>(v + 32768)] = static_cast<uint8_t>(level);
    }
    src = new RPL_2DSource(nullptr);
    auto* modality = new RPL_LUT(src);
    modality->SetLabel("ModalityLUT");
    // No table is set on this stage, since slope and intercept are already folded into the window
    // table; applying them here too would rescale twice.
    modality->SetLUT(nullptr, 0, 0, 16, true, 16, true);
    zoom = new RPL_ZoomPan(modality);
    window = new RPL_LUT(zoom);
    window->SetLabel("VOILUT");
    ge = new RPL_GE(window);
    blt = new RPL_Blt(ge);
    // Each stage was constructed on its predecessor, so handing over the last one is enough to
    // name the whole chain.
    pipeline.AddAllPreviousStages(blt, nullptr);
    src->SetOutRaster(0, &frame);
    // The first value and the entry count must match the loop that filled the table, or pixels
    // would look up the wrong entries.
    window->SetLUT(bits > 8 ? static_cast<void*>(table16.data()) : static_cast<void*>(table8.data()), -32768, 65536, 16,
                   true, bits, false);
    window->SetYInversion(true);  // bottom-up rows, as output bitmaps and textures hold them
    out.width = S;
    out.height = S;
    out.bitsPerPixel = bits;
    out.RoundWidth();
    pipeline.SetOutputRaster(&out);
    pipeline.SetOutputDC(dc);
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
    // The chain keeps the selector alive because the pipeline receives only a raw pointer to it.
    selector = std::make_unique<NamedSelector>(device);
    pipeline.SetDeviceSelector(selector.get());
  }
  // Paints the same chain with or without its elements. The tests compare the two results to find
  // which pixels the elements changed. Invalidating from the source stage asks for a repaint even
  // though the frame itself has not changed.
  void Paint(bool elements) {
    ge->SetPlaceHolder(!elements);
    pipeline.Invalidate(RPL_TYPE_SOURCE);
    pipeline.Render(false);
  }

  // The window stage is given a raw pointer into one of these tables, so they must not be resized
  // after construction. Declared ahead of the pipeline, they are destroyed after it.
  std::vector<uint8_t> table8;
  std::vector<uint16_t> table16;
  RPL_Pipeline pipeline;
  RPL_2DSource* src = nullptr;
  RPL_ZoomPan* zoom = nullptr;
  RPL_LUT* window = nullptr;
  RPL_GE* ge = nullptr;
  RPL_Blt* blt = nullptr;
  TI_Raster out;
  ZRMFC_GAFactory factory;
  std::shared_ptr<GE_Manager> manager;
  GE_Line* line = nullptr;
  GE_Text* text = nullptr;
  std::unique_ptr<NamedSelector> selector;
};

// The framework's grey level of a colour: 0.59 G + 0.30 R + 0.11 B.
int GreyOf(int r, int g, int b) { return (59 * g + 30 * r + 11 * b) / 100; }
// The two overloads unpack different byte orders, Qt's and the framework's, into one integer
// formula, which makes the pictures comparable. The weights add up to 100, so a neutral grey keeps
// its value: 128 gives 12800 / 100 = 128.
int Grey(QRgb c) { return GreyOf(qRed(c), qGreen(c), qBlue(c)); }
int GreyRef(COLORREF c) { return GreyOf(GetRValue(c), GetGValue(c), GetBValue(c)); }

class DeviceGL : public ::testing::Test {
 protected:
  // A missing server or sample file skips the test, while a sample that is there but does not load
  // fails it.
  void SetUp() override {
    std::string why;
    if (!hwtest::ServerReady(&why)) GTEST_SKIP() << why;
    const std::string path = (fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm").string();
    if (!fs::exists(path)) GTEST_SKIP() << "pydicom samples missing";
    ASSERT_EQ(image.o_bLoadDICOM(path.c_str(), true), 1) << image.GetLoadError();
    ASSERT_TRUE(image.GetRaster(&frame, 0));
    ASSERT_EQ(frame.width, N);
    ASSERT_TRUE(image.GetValue(DCM_PixelSpacing, spacing, 0));
    // The factory outlives the single test, so each device name is registered only if an earlier
    // test has not done so.
    FWK::GDeviceFactory& devices = FWK::GDeviceFactoryFacade::GetDeviceFactory();
    if (!devices.IsRegistered("MFC_SCREENDEVICE")) devices.Register("MFC_SCREENDEVICE", &ZRMFC_ScreenDevice::create);
    if (!devices.IsRegistered("HWTEST_NVIDIA")) devices.Register("HWTEST_NVIDIA", &NVidiaDevice::create);
    win = std::make_unique<hwtest::GLWindow>(S, S);
    ASSERT_TRUE(win->Ready());
    cdc.Attach(win->DC());
    g_brokenShader = false;
  }
  // TearDown also runs after a skipped or failed SetUp, so the window and the frame are tested
  // before they are released. The DC is detached while the window that owns it still exists.
  void TearDown() override {
    g_brokenShader = false;
    if (win) cdc.Detach();
    if (frame.data) image.ReleaseFrame(0);
  }
  // A 10-bit chain on the window's DC, drawn through the device that uses the adapter with the
  // breakable shader.
  std::unique_ptr<Chain> GLChain() {
    return std::make_unique<Chain>(frame, image.o_dGetRescaleSlope(), image.o_dGetRescaleIntercept(), spacing, 10, &cdc,
                                   "HWTEST_NVIDIA");
  }
  // What the device presented, read back from the window's framebuffer.
  QImage Presented(COGL_Device* device) {
    // The device leaves no context current after a paint, so the adapter's context is made current
    // just for the read. It is released again because tests check that none is current. A null
    // image means that there was no adapter or its context could not be made current.
    COGL_Renderer* adapter = device->GetOpenGLViewAdapter();
    if (!adapter || !wglMakeCurrent(win->DC(), adapter->GetRenderingContext())) return QImage();
    glReadBuffer(GL_BACK);
    QImage frameBuffer = hwtest::ReadBack(S, S);
    wglMakeCurrent(nullptr, nullptr);
    return frameBuffer;
  }

  CDICOMImage image;
  TI_Raster frame;
  double spacing = 0;
  std::unique_ptr<hwtest::GLWindow> win;
  CDC cdc;
};

TEST_F(DeviceGL, CtSmallMatchesTheGDIDevicesPicture) {
  // The GDI device's picture, with and without the elements.
  kxtest::Canvas canvas(S, S, RGB(255, 0, 255));
  Chain gdi(frame, image.o_dGetRescaleSlope(), image.o_dGetRescaleIntercept(), spacing, 8, canvas.dc(),
            "MFC_SCREENDEVICE");
  ASSERT_NE(dynamic_cast<ZRMFC_ScreenDevice*>(gdi.pipeline.GetOutputDevice()), nullptr);
  // Both paints go to the same canvas, so the image alone is copied out before the elements are
  // drawn over it.
  gdi.Paint(false);
  std::vector<int> gdiImage(S * S), gdiFull(S * S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) gdiImage[y * S + x] = GreyRef(canvas.At(x, y));
  gdi.Paint(true);
  canvas.Save("hwcanvas_ct_gdi_device");
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) gdiFull[y * S + x] = GreyRef(canvas.At(x, y));

  // The OpenGL device's, through its strategies on the window.
  std::unique_ptr<Chain> gl = GLChain();
  auto* device = dynamic_cast<COGL_Device*>(gl->pipeline.GetOutputDevice());
  ASSERT_NE(device, nullptr);
  kxtest::DiagnosticCapture said;
  // The same order as for GDI: first the image, then the image with elements, each read back
  // before the next paint.
  gl->Paint(false);
  const QImage glImage = Presented(device);
  ASSERT_FALSE(glImage.isNull());
  gl->Paint(true);
  const QImage glFull = Presented(device);
  hwtest::SavePng(glFull, "hwcanvas_ct_opengl_device");
  // A fall-back would also put a picture on the window, so the count has to be zero before the
  // comparison says anything about OpenGL.
  EXPECT_EQ(device->GetGDIFallbackCount(), 0) << said.Text();
  EXPECT_FALSE(device->IsRendering());
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  ASSERT_NE(device->GetOpenGLViewAdapter(), nullptr);
  EXPECT_TRUE(device->GetOpenGLViewAdapter()->IsShaderProgramReady());
  // The device registered its window's monitor as in use.
  EXPECT_NE(COGL_SingletonFacade::GetMonitorsHelper().GetMonitorByDisplayName(
                "MAIN", COGL_SingletonFacade::GetMonitorsHelper().GetUsedMonitorsMap()),
            nullptr);

  // The image alone: every pixel within one grey level.
  int worst = 0;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) worst = std::max(worst, std::abs(Grey(glImage.pixel(x, y)) - gdiImage[y * S + x]));
  EXPECT_LE(worst, 1);

  // With the elements: where neither device drew an element the pictures agree within one
  // level; every pixel an element changed lies within the stroke of the other device's
  // element pixels.
  std::vector<bool> gdiInk(S * S), glInk(S * S);
  // Ink is whatever a device changed between its own two paints, so smoothed edges count too and
  // neither device's image rounding matters. GDI ink is judged by grey level, OpenGL ink by the
  // full colour.
  int gdiCount = 0, glCount = 0;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const int i = y * S + x;
      gdiInk[i] = gdiFull[i] != gdiImage[i];
      glInk[i] = glFull.pixel(x, y) != glImage.pixel(x, y);
      gdiCount += gdiInk[i];
      glCount += glInk[i];
    }
  // Without a minimum of ink the stray counts below would be zero for a device that drew nothing.
  EXPECT_GT(gdiCount, 300);
  EXPECT_GT(glCount, 300);
  // Searches a square of 2r + 1 pixels a side, clipped at the window's border; with r = 4 that is
  // 9 by 9.
  auto near = [](const std::vector<bool>& ink, int x, int y, int r) {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int u = x + dx, v = y + dy;
        if (u >= 0 && v >= 0 && u < S && v < S && ink[v * S + u]) return true;
      }
    return false;
  };
  constexpr int kStroke = 4;
  // Lines and glyphs are rasterised differently by the two devices, so their pixels are matched by
  // distance and not by value. The match is made in both directions: one finds ink that OpenGL
  // added, the other finds ink that it left out.
  int outside = 0, strayGL = 0, strayGDI = 0;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const int i = y * S + x;
      if (!gdiInk[i] && !glInk[i]) outside += std::abs(Grey(glFull.pixel(x, y)) - gdiFull[i]) > 1;
      if (glInk[i] && !near(gdiInk, x, y, kStroke)) ++strayGL;
      if (gdiInk[i] && !near(glInk, x, y, kStroke)) ++strayGDI;
    }
  EXPECT_EQ(outside, 0);
  // Two percent may stray: with 500 ink pixels, up to 10.
  EXPECT_LE(strayGL, glCount / 50) << "OpenGL element pixels away from the GDI elements";
  EXPECT_LE(strayGDI, gdiCount / 50) << "GDI element pixels that OpenGL did not draw";
}

TEST_F(DeviceGL, PseudoGreyEntriesInATenBitFramebuffer) {
  std::unique_ptr<Chain> gl = GLChain();
  auto* device = dynamic_cast<COGL_Device*>(gl->pipeline.GetOutputDevice());
  ASSERT_NE(device, nullptr);
  // Nothing has been painted yet, so the DC is set by hand; the adapter and its context are
  // required right after it.
  device->SetOutputDC(&cdc);
  COGL_Renderer* adapter = device->GetOpenGLViewAdapter();
  ASSERT_NE(adapter, nullptr);
  ASSERT_NE(adapter->GetRenderingContext(), nullptr);
  // The OpenGL calls below need a current context, so they all stand between BeginRendering and
  // EndRendering.
  device->BeginRendering(true);
  // A framebuffer of 10 bits per colour channel, as the 10-bit displays have.
  GLuint fbo = 0, colour = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB10_A2, S, S);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  GLint red = 0;
  // Asks the framebuffer now bound for its depth. With 8 bits here the later comparison would not
  // show what a 10-bit target receives.
  glGetIntegerv(GL_RED_BITS, &red);
  EXPECT_EQ(red, 10);
  TI_Raster levels;
  // One row of three levels is stretched over the window, so each level fills about a third of the
  // width.
  levels.width = 3;
  levels.height = 1;
  levels.bitsPerPixel = 16;
  levels.Allocate();
  const uint16_t want[3] = {0, 501, 1023};
  std::copy(want, want + 3, static_cast<uint16_t*>(levels.data));
  device->InvalidateBackImage();
  device->DrawBackImage(&levels);
  std::vector<uint32_t> packed(static_cast<size_t>(S));
  // In this packing red takes the lowest ten bits, green the next ten, blue the ten after and
  // alpha the top two, which the shifts below undo.
  glReadPixels(0, S / 2, S, 1, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, packed.data());
  // The window's framebuffer is bound again and the objects are deleted while the context is still
  // current.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &colour);
  device->EndRendering();
  levels.Free();
  // Each table entry is an 8-bit colour: in 10 bits, its value times 1023 / 255.
  const int expected[3][3] = {{0, 0, 0}, {125, 125, 125}, {255, 255, 255}};
  for (int k = 0; k < 3; ++k) {
    // Samples the middle of each third, at columns 42, 128 and 213, away from the borders between
    // levels.
    const uint32_t p = packed[static_cast<size_t>(S * (2 * k + 1) / 6)];
    const int r = static_cast<int>(p & 1023), g = static_cast<int>((p >> 10) & 1023), b = static_cast<int>((p >> 20) & 1023);
    for (int c = 0; c < 3; ++c) {
      const int got = c == 0 ? r : c == 1 ? g : b;
      // 125 becomes 125 * 1023 / 255 = 501.47, so both 501 and 502 lie within the tolerance of
      // 0.6, but no other value does.
      EXPECT_NEAR(got, expected[k][c] * 1023.0 / 255.0, 0.6) << "level " << want[k] << " channel " << c;
    }
  }
}

TEST_F(DeviceGL, ABrokenShaderFallsBackToGDIAndTheNextPaintShowsTheImage) {
  std::unique_ptr<Chain> gl = GLChain();
  auto* device = dynamic_cast<COGL_Device*>(gl->pipeline.GetOutputDevice());
  ASSERT_NE(device, nullptr);
  // Set before the first paint, so the very first program build meets the broken source.
  g_brokenShader = true;
  kxtest::DiagnosticCapture said;
  gl->Paint(false);
  EXPECT_NE(said.Text().find("OpenGL display failed, this paint is drawn with GDI"), std::string::npos) << said.Text();
  EXPECT_NE(said.Text().find("shader program does not compile or link"), std::string::npos);
  // After the failure the device must be ready for another paint: no rendering in progress, no
  // current context and no program in use. The adapter is kept, but its program is not marked
  // ready.
  EXPECT_EQ(device->GetGDIFallbackCount(), 1);
  EXPECT_FALSE(device->IsRendering());
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(COGL_SingletonFacade::GetOGLRenderer().GetCurrentProgram(), 0u);
  ASSERT_NE(device->GetOpenGLViewAdapter(), nullptr);
  EXPECT_FALSE(device->GetOpenGLViewAdapter()->IsShaderProgramReady());
  // The fall-back picture is taken from the window itself, since GDI drew it there and not into
  // the OpenGL back buffer.
  const QImage gdi = kxtest::WindowImage(win->Child());
  hwtest::SavePng(gdi, "hwcanvas_device_broken_shader_gdi");
  // The GDI picture holds the image: bright bone and dark air where the frame has them.
  int lit = 0;
  // Every fourth pixel in each direction is sampled, so more than 100 of 64 * 64 = 4096 samples
  // must be bright; a blank or black window fails.
  for (int y = 0; y < gdi.height(); y += 4)
    for (int x = 0; x < gdi.width(); x += 4) lit += qGray(gdi.pixel(x, y)) > 128;
  EXPECT_GT(lit, 100);

  // Still broken: the next paint falls back again and shows the image again.
  gl->Paint(false);
  EXPECT_EQ(device->GetGDIFallbackCount(), 2);
  // Mended: OpenGL again.
  g_brokenShader = false;
  // The count staying at 2 shows that this paint went through OpenGL, with the program built anew
  // in the same device.
  gl->Paint(false);
  EXPECT_EQ(device->GetGDIFallbackCount(), 2);
  const QImage shown = Presented(device);
  hwtest::SavePng(shown, "hwcanvas_device_after_broken_shader");
  int same = 0;
  for (int y = 0; y < S; y += 4)
    for (int x = 0; x < S; x += 4) same += std::abs(qGray(shown.pixel(x, y)) - qGray(gdi.pixel(x, y))) <= 1;
  // More than 3891 of the 4096 samples must agree within one level. The GDI picture and the OpenGL
  // one take different drawing paths, so full equality is not asked for.
  EXPECT_GT(same, (S / 4) * (S / 4) * 95 / 100);
}

TEST_F(DeviceGL, ALostContextFallsBackToGDIAndTheNextPaintMakesANewOne) {
  std::unique_ptr<Chain> gl = GLChain();
  auto* device = dynamic_cast<COGL_Device*>(gl->pipeline.GetOutputDevice());
  ASSERT_NE(device, nullptr);
  // A good paint comes first, to create the context that is then lost and to give the picture that
  // the recovered device must reproduce.
  gl->Paint(false);
  ASSERT_EQ(device->GetGDIFallbackCount(), 0);
  const QImage before = Presented(device);
  COGL_Renderer* adapter = device->GetOpenGLViewAdapter();
  const HGLRC lost = adapter->GetRenderingContext();
  // The context is deleted behind the adapter's back, so the adapter still holds the old handle
  // and the next paint fails when it tries to make it current.
  ASSERT_TRUE(wglDeleteContext(lost));  // the driver took it away

  kxtest::DiagnosticCapture said;
  gl->Paint(false);
  EXPECT_NE(said.Text().find("Unable to make the OpenGL context current"), std::string::npos) << said.Text();
  EXPECT_EQ(device->GetGDIFallbackCount(), 1);
  EXPECT_FALSE(device->IsRendering());
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  const QImage gdi = kxtest::WindowImage(win->Child());
  hwtest::SavePng(gdi, "hwcanvas_device_lost_context_gdi");

  gl->Paint(false);
  // Still one: the failed paint cost a single fall-back, and this one was drawn by OpenGL in a
  // usable context.
  EXPECT_EQ(device->GetGDIFallbackCount(), 1);
  ASSERT_NE(device->GetOpenGLViewAdapter(), nullptr);
  EXPECT_NE(device->GetOpenGLViewAdapter()->GetRenderingContext(), nullptr);
  const QImage after = Presented(device);
  hwtest::SavePng(after, "hwcanvas_device_after_lost_context");
  // Both pictures come from OpenGL with the same chain, so here exact equality is required.
  EXPECT_EQ(after, before);
}

}  // namespace

namespace {

// Whether a pixel within one of (x, y) has exactly that colour.
bool Near(const QImage& image, int x, int y, QRgb colour) {
  // Allows for a rasteriser placing a line one pixel off, but the colour itself must match
  // exactly. Alpha is masked out, and neighbours outside the image are skipped.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (image.valid(x + dx, y + dy) && (image.pixel(x + dx, y + dy) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
  return false;
}

TEST_F(DeviceGL, TheSurfaceDrawsFiguresInFrameworkColours) {
  // The device is used directly, without a pipeline, so the test itself sets the DC and brackets
  // the drawing.
  NVidiaDevice device;
  device.SetOutputDC(&cdc);
  ASSERT_NE(device.GetOpenGLViewAdapter(), nullptr);
  device.BeginRendering(true);
  // Smoothing would blend thin lines with the background, and the exact colours looked for below
  // would not be found.
  glDisable(GL_LINE_SMOOTH);  // exact pixels
  COGL_Graphics g(&device);
  FWK::GPen red(FWK::GPen::SOLID, 1, 0x000000FFu), blue(FWK::GPen::SOLID, 1, 0x00FF0000u),
      green(FWK::GPen::SOLID, 1, 0x0000FF00u), white(FWK::GPen::SOLID, 1, 0x00FFFFFFu);
  FWK::GBrush yellow(0x0000FFFFu, FWK::GBrush::NORMAL);
  g.DrawLine(10, 10, 90, 10, &red);
  g.DrawLine(10, 20, 90, 20, &blue);
  g.DrawCross(30, 50, 5, true, &white);
  g.DrawCross(60, 50, 5, false, &white);
  g.DrawRectangle(100, 10, 140, 40, &green, nullptr);
  g.DrawRectangle(150, 10, 190, 40, nullptr, &yellow);
  g.DrawPolygon({{100, 60}, {140, 60}, {140, 90}, {100, 90}}, &green, nullptr);
  // Points are taken in pairs, one segment for each pair, so (50, 95) has no partner.
  g.DrawSegments({{10, 80}, {50, 80}, {50, 95}}, &white);
  g.DrawCircle(170, 75, 15, &green, &yellow);
  g.SetShadowColor(0x00808080u);
  g.DrawLineShadow(10, 120, 90, 120, &white);
  g.DrawArc(215, 75, 200, 75, 200, 60, 15, &white);  // right to above: the upper right quarter
  FWK::GFont font("DejaVu Sans", 14, 0x00FFFFFFu, 0);
  // The extent is measured with the font that draws the text, and it bounds the search for text
  // pixels at the end.
  int w = 0, h = 0;
  g.GetTextExtent(&w, &h, "Text", &font);
  g.DrawTextShadow("Text", 150, 150, FWK::TEXT_HCENTER | FWK::TEXT_VCENTER, &font);
  // Read before EndRendering, while the context is current and the figures are still in the
  // framebuffer.
  const QImage image = hwtest::ReadBack(S, S);
  device.EndRendering();
  hwtest::SavePng(image, "hwcanvas_surface_figures");

  EXPECT_TRUE(Near(image, 50, 10, qRgb(255, 0, 0)));  // 0x000000FF is red
  EXPECT_TRUE(Near(image, 50, 20, qRgb(0, 0, 255)));  // 0x00FF0000 is blue
  EXPECT_TRUE(Near(image, 26, 50, qRgb(255, 255, 255)));
  EXPECT_TRUE(Near(image, 30, 46, qRgb(255, 255, 255)));
  // Four pixels right and four up from the centre would lie on a diagonal arm. The second cross is
  // checked the other way round: ink on the diagonal and none straight above.
  EXPECT_FALSE(Near(image, 34, 46, qRgb(255, 255, 255)));  // upright: no diagonal arm
  EXPECT_TRUE(Near(image, 57, 47, qRgb(255, 255, 255)));
  EXPECT_FALSE(Near(image, 60, 46, qRgb(255, 255, 255)));
  EXPECT_TRUE(Near(image, 120, 10, qRgb(0, 255, 0)));  // outline only
  EXPECT_EQ(image.pixel(120, 25), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(170, 25), qRgb(255, 255, 0));  // filled only
  EXPECT_TRUE(Near(image, 140, 75, qRgb(0, 255, 0)));
  EXPECT_EQ(image.pixel(120, 75), qRgb(0, 0, 0));
  EXPECT_TRUE(Near(image, 30, 80, qRgb(255, 255, 255)));
  EXPECT_EQ(image.pixel(50, 90), qRgb(0, 0, 0));  // the unpaired third point draws nothing
  EXPECT_EQ(image.pixel(170, 75), qRgb(255, 255, 0));
  EXPECT_TRUE(Near(image, 185, 75, qRgb(0, 255, 0)));
  EXPECT_TRUE(Near(image, 50, 118, qRgb(128, 128, 128)));  // the shadow above and below
  EXPECT_TRUE(Near(image, 50, 122, qRgb(128, 128, 128)));
  EXPECT_TRUE(Near(image, 50, 120, qRgb(255, 255, 255)));
  // Halfway along a quarter arc of radius 15 around (200, 75) the offset is 15 * 0.707 = 10.6,
  // which gives about (211, 64); the mirrored point is (189, 86).
  EXPECT_TRUE(Near(image, 211, 64, qRgb(255, 255, 255)));   // on the quarter arc
  EXPECT_FALSE(Near(image, 189, 86, qRgb(255, 255, 255)));  // not on the opposite quarter
  EXPECT_GT(w, 20);
  EXPECT_GT(h, 10);
  int textInk = 0;
  // The searched box reaches a full extent to each side of the anchor, twice the text's size, so
  // small differences in alignment do not matter.
  for (int y = 150 - h; y < 150 + h; ++y)
    for (int x = 150 - w; x < 150 + w; ++x) textInk += qGray(image.pixel(x, y)) > 100;
  EXPECT_GT(textInk, 20);
}

TEST_F(DeviceGL, WithoutAGraphicsFactoryTheManagersDrawNothingOnTheImage) {
  std::unique_ptr<Chain> gl = GLChain();
  auto* device = dynamic_cast<COGL_Device*>(gl->pipeline.GetOutputDevice());
  ASSERT_NE(device, nullptr);
  gl->Paint(false);
  const QImage image = Presented(device);
  // Elements are asked for in the next paint, but the stage has nothing to draw them with. The
  // picture must equal the image alone, and the zero count shows that this is no fall-back.
  gl->ge->SetGraphics(nullptr);
  gl->Paint(true);
  EXPECT_EQ(Presented(device), image);
  EXPECT_EQ(device->GetGDIFallbackCount(), 0);
}

}  // namespace

namespace {

// The pixel format reaches the override through this global, because InitializeDrawingContext
// takes no arguments. It must be set before the adapter creates its context.
int g_atiFormat = 0;

// The ATI path on the 32-bit format of this server (it has no 30-bit one).
class ATIOn32Bits : public COGL_ATIViewAdapter {
 public:
  // An existing context is kept, so repeated calls do not create a second one.
  void InitializeDrawingContext() override {
    if (!m_hGLRC) m_hGLRC = Helper().CreateOpenGLRenderingContext(Handle(), g_atiFormat);
  }
};

TEST_F(DeviceGL, TheATIShadersCompileAndShowShiftedLevelsAsGrey) {
  g_atiFormat = win->ChooseFormat();
  ATIOn32Bits adapter;
  adapter.SetCDC(&cdc);
  ASSERT_NE(adapter.GetRenderingContext(), nullptr);
  // The windowing stage's shifted output: 10-bit levels in the top bits of 16.
  TI_Raster raster;
  raster.width = S;
  raster.height = S;
  raster.bitsPerPixel = 16;
  raster.Allocate();
  const int levels[3] = {0, 501, 1023};
  // Rows are addressed through GetLineBytes, since a row may be longer than its pixels. Columns 0
  // to 85 get level 0, 86 to 170 level 501 and the rest 1023; shifted left by six, 501 is stored
  // as 32064 and 1023 as 65472.
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x)
      reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(raster.data) + y * raster.GetLineBytes())[x] =
          static_cast<uint16_t>(levels[std::min(2, x * 3 / S)] << 6);
  // The adapter is driven without a device here, so the test sets up the context, draws, reads
  // back and only then resets it.
  adapter.SetupDrawingContext(true);
  adapter.DrawBackImage(&raster);
  EXPECT_TRUE(adapter.IsShaderProgramReady());
  const QImage image = hwtest::ReadBack(S, S);
  adapter.ResetDrawingContext();
  raster.Free();
  hwtest::SavePng(image, "hwcanvas_ati_shifted_levels");
  EXPECT_EQ(image.pixel(S / 6, S / 2), qRgb(0, 0, 0));
  // Level 501 of 1023 is 124.9 of 255, so grey 125 is expected with one level of tolerance. The
  // ends of the scale must be exact.
  EXPECT_NEAR(qGray(image.pixel(S / 2, S / 2)), 125, 1);
  EXPECT_EQ(image.pixel(5 * S / 6, S / 2), qRgb(255, 255, 255));
}

}  // namespace
