// The renderer on a real window under Xvfb and Mesa's software renderer, through a small
// grey adapter (16-bit luminance texture, a shader that shows it as grey): image uploads,
// shader failures, colours, dashed lines, alpha, bitmap text and icons, read back from
// the back buffer.
#include <testsupport/GLWindow.h>

#include <hwcanvas/COGL_Renderer.h>

#include <mfc/CDC.h>

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int W = 200, H = 100;

class GreyAdapter : public COGL_Renderer {
 public:
  GreyAdapter() { m_shadingUsed = true; }
  ~GreyAdapter() override = default;

  void InitializeDrawingContext() override {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.cColorBits = 24;
    pfd.cAlphaBits = 8;
    m_hGLRC = Helper().CreateOpenGLRenderingContext(Handle(), ChoosePixelFormat(Handle(), &pfd));
  }
  std::string GetFragmentShaderProgram() override {
    return broken ? "#version 120\nvoid main() { gl_FragColor = undefinedThing; }\n"
                  : "#version 120\nuniform sampler2D image;\n"
                    "void main() { float v = texture2D(image, gl_TexCoord[0].st).r;\n"
                    "  gl_FragColor = vec4(v, v, v, 1.0); }\n";
  }
  unsigned int GetTextureFormat() override { return GL_LUMINANCE; }
  void InitializeTexture(TI_Raster* r) override {
    m_imageTexture = Helper().Create16BitsLuminanceTexture(r->data, r->width, r->height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_textureReady = true;
    ++uploads;
    COGL_Renderer::InitializeTexture(r);
  }
  void UpdateTexture(TI_Raster* r) override {
    glBindTexture(GL_TEXTURE_2D, m_imageTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, r->width, r->height, GL_LUMINANCE, GL_UNSIGNED_SHORT, r->data);
    ++uploads;
    COGL_Renderer::UpdateTexture(r);
  }
  void DrawTexture() override {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_imageTexture);
    Helper().DrawTexturedQuad();
    glDisable(GL_TEXTURE_2D);
  }

  bool broken = false;
  int uploads = 0;
};

// A 16-bit raster of 20 x 10, rows bottom first: the bottom half `low`, the top half `high`.
void Fill(TI_Raster& r, uint16_t low, uint16_t high) {
  for (int y = 0; y < r.height; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(static_cast<unsigned char*>(r.data) + y * r.GetLineBytes());
    for (int x = 0; x < r.width; ++x) row[x] = y < r.height / 2 ? low : high;
  }
}

class RendererGL : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!hwtest::ServerReady(&why)) GTEST_SKIP() << why;
    win = std::make_unique<hwtest::GLWindow>(W, H);
    ASSERT_TRUE(win->Ready());
    cdc.Attach(win->DC());
    raster.width = 20;
    raster.height = 10;
    raster.bitsPerPixel = 16;
    raster.Allocate();
    Fill(raster, 0, 65535);
    adapter = std::make_unique<GreyAdapter>();
    adapter->SetCDC(&cdc);
    ASSERT_NE(adapter->GetRenderingContext(), nullptr);
  }
  void TearDown() override {
    if (adapter && adapter->IsRendering()) adapter->ResetDrawingContext();
    adapter.reset();
    if (win) cdc.Detach();
  }
  QImage Frame() { return hwtest::ReadBack(W, H); }

  std::unique_ptr<hwtest::GLWindow> win;
  CDC cdc;
  TI_Raster raster;
  std::unique_ptr<GreyAdapter> adapter;
};

TEST_F(RendererGL, UploadsTheImageOnceUntilInvalidatedAndShowsItUpright) {
  adapter->SetupDrawingContext(true);
  EXPECT_TRUE(adapter->IsRendering());
  EXPECT_EQ(adapter->GetViewportWidth(), W);
  EXPECT_EQ(adapter->GetViewportHeight(), H);
  adapter->DrawBackImage(&raster);
  adapter->DrawBackImage(&raster);
  EXPECT_EQ(adapter->uploads, 1);
  QImage image = Frame();
  hwtest::SavePng(image, "hwcanvas_renderer_back_image");
  EXPECT_EQ(qGray(image.pixel(W / 2, H - 5)), 0);    // the raster's first row at the bottom
  EXPECT_EQ(qGray(image.pixel(W / 2, 5)), 255);
  // Changed pixels are seen only after InvalidateBackImage.
  Fill(raster, 32896, 32896);
  adapter->DrawBackImage(&raster);
  EXPECT_EQ(qGray(Frame().pixel(W / 2, 5)), 255);
  adapter->InvalidateBackImage();
  adapter->DrawBackImage(&raster);
  EXPECT_EQ(adapter->uploads, 2);
  EXPECT_FALSE(adapter->IsBackImageChanged());
  EXPECT_NEAR(qGray(Frame().pixel(W / 2, 5)), 128, 1);
  EXPECT_EQ(COGL_SingletonFacade::GetOGLRenderer().GetCurrentProgram(), 0u);
  adapter->FlushBuffers(&raster);
  adapter->ResetDrawingContext();
  EXPECT_FALSE(adapter->IsRendering());
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST_F(RendererGL, ABrokenShaderIsAFailureAndLeavesNoProgramBehind) {
  adapter->broken = true;
  adapter->SetupDrawingContext(true);
  EXPECT_THROW(adapter->DrawBackImage(&raster), COGL_ManagerException);
  EXPECT_FALSE(adapter->IsShaderProgramReady());
  EXPECT_EQ(COGL_SingletonFacade::GetOGLRenderer().GetCurrentProgram(), 0u);
  // Mended, the next draw shows the image.
  adapter->broken = false;
  adapter->DrawBackImage(&raster);
  EXPECT_TRUE(adapter->IsShaderProgramReady());
  EXPECT_EQ(qGray(Frame().pixel(W / 2, 5)), 255);
}

TEST_F(RendererGL, SetUpWithoutAContextLeavesNothingCurrentAndNotRendering) {
  GreyAdapter bare;  // no device context, hence no OpenGL context
  EXPECT_THROW(bare.SetupDrawingContext(true), COGL_BadHandlesException);
  EXPECT_FALSE(bare.IsRendering());
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(COGL_SingletonFacade::GetOGLRenderer().GetCurrentDC(), nullptr);
}

TEST_F(RendererGL, ColoursAreFrameworkColoursAndAlphaBlends) {
  adapter->SetupDrawingContext(true);
  FWK::GPen red(FWK::GPen::SOLID, 3, 0x000000FFu);
  adapter->SetColor(red);
  adapter->BeginLine(red, false, 1.0f);
  adapter->DrawLine({0, 20}, {W, 20});
  adapter->EndLine();
  FWK::GBrush white;
  white.SetColor(0x00FFFFFFu);
  adapter->BeginAlphaMode(0.5f);
  adapter->SetColor(white);
  adapter->BeginQuad();
  adapter->AddPoint({0, 60});
  adapter->AddPoint({W, 60});
  adapter->AddPoint({W, H});
  adapter->AddPoint({0, H});
  adapter->EndQuad();
  adapter->EndAlphaMode();
  const QImage image = Frame();
  hwtest::SavePng(image, "hwcanvas_renderer_colours");
  EXPECT_EQ(image.pixel(W / 2, 20), qRgb(255, 0, 0));
  EXPECT_NEAR(qGray(image.pixel(W / 2, 80)), 128, 1);
}

TEST_F(RendererGL, DashedPensDrawTheirPatterns) {
  struct Case {
    FWK::GPen::E_PEN_STYLE style;
    double duty;  // the share of the line that is drawn
  } cases[] = {{FWK::GPen::SOLID, 1.0},
               {FWK::GPen::DASH, 0.5},
               {FWK::GPen::DOT, 0.5},
               {FWK::GPen::DASHDOT, 10.0 / 16},
               {FWK::GPen::DASHDOTDOT, 9.0 / 16}};
  adapter->SetupDrawingContext(true);
  glDisable(GL_LINE_SMOOTH);  // exact pixels, to measure the patterns
  int y = 5;
  for (const Case& c : cases) {
    FWK::GPen pen(c.style, 1, 0x00FFFFFFu);
    adapter->SetColor(pen);
    ASSERT_NO_THROW(adapter->BeginLine(pen, true, 1.0f));
    adapter->DrawLine({0, y}, {W, y});
    adapter->EndLine();
    y += 15;
  }
  const QImage image = Frame();
  hwtest::SavePng(image, "hwcanvas_renderer_dashes");
  y = 5;
  for (const Case& c : cases) {
    // The line lies on row y or a row next to it: its light, summed over them, is the
    // share of the line drawn.
    double light = 0;
    for (int x = 0; x < W; ++x)
      light += std::min(255, qGray(image.pixel(x, y - 1)) + qGray(image.pixel(x, y)) + qGray(image.pixel(x, y + 1)));
    EXPECT_NEAR(light / (255.0 * W), c.duty, 0.03) << "style " << c.style;
    y += 15;
  }
}

TEST_F(RendererGL, TextIsDrawnFromDisplayListsBuiltOncePerFont) {
  adapter->SetupDrawingContext(true);
  FWK::GFont font("DejaVu Sans", 20, 0x00FFFFFFu, 0);
  glColor3f(1, 1, 1);
  EXPECT_FALSE(adapter->HasFont(font));
  adapter->PrintText("Hello", {10, 10}, font);
  EXPECT_TRUE(adapter->HasFont(font));
  EXPECT_EQ(adapter->GetFontName(font), "DejaVu Sans::20::0::0");
  // Outside the window: the raster position is invalid and nothing is drawn.
  adapter->PrintText("Away", {10, H + 50}, font);
  const QImage image = Frame();
  hwtest::SavePng(image, "hwcanvas_renderer_text");
  int lit = 0, litBelowBaseline = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (qGray(image.pixel(x, y)) > 128) {
        ++lit;
        if (y > 24) ++litBelowBaseline;
      }
  EXPECT_GT(lit, 50);                 // the glyphs of "Hello" above the baseline at y = 20
  EXPECT_LT(litBelowBaseline, 5);
  EXPECT_EQ(qGray(image.pixel(5, 5)), 0);
}

class TestIcon : public FWK::GIcon {
 public:
  TestIcon(unsigned int w, unsigned int h, unsigned char b, unsigned char g, unsigned char r) {
    m_width = w;
    m_height = h;
    m_bitsPerPixel = 24;
    m_planes = 1;
    m_buffer = new unsigned char[w * h * 3];
    for (unsigned int i = 0; i < w * h; ++i) {
      m_buffer[3 * i] = b;
      m_buffer[3 * i + 1] = g;
      m_buffer[3 * i + 2] = r;
    }
  }
};

TEST_F(RendererGL, IconsAreClampedToTheLeftEdgeInTheirOwnColours) {
  adapter->SetupDrawingContext(true);
  TestIcon blue(16, 16, 255, 0, 0);  // stored blue, green, red
  adapter->DrawIcon({-5, 30}, blue);
  glColor3f(1, 1, 1);
  const QImage image = Frame();
  hwtest::SavePng(image, "hwcanvas_renderer_icon");
  EXPECT_EQ(image.pixel(1, 38), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(14, 38), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(18, 38), qRgb(0, 0, 0));
}

// A paint lends the renderer its device context for that paint only. A renderer that ends
// after the paint's context object is gone releases its texture and shader program on a
// context of the window's own and never calls the gone one (under AddressSanitizer and
// UndefinedBehaviorSanitizer such a call fails this test), and leaves nothing current.
TEST_F(RendererGL, ARendererEndingAfterItsPaintLeavesThePaintsGoneContextAlone) {
  auto renderer = std::make_unique<GreyAdapter>();
  auto paint = std::make_unique<CDC>();
  paint->Attach(win->DC());
  renderer->SetCDC(paint.get());
  renderer->SetupDrawingContext(true);
  renderer->DrawBackImage(&raster);
  ASSERT_TRUE(renderer->IsShaderProgramReady());
  renderer->ResetDrawingContext();
  // The paint is over: its context object goes.
  paint->Detach();
  paint.reset();
  renderer.reset();
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  // The window still paints through the fixture's renderer.
  adapter->SetupDrawingContext(true);
  adapter->DrawBackImage(&raster);
  EXPECT_EQ(qGray(Frame().pixel(W / 2, 5)), 255);
  adapter->ResetDrawingContext();
}

}  // namespace
