// The rendering helper on a real window under Xvfb and Mesa's software renderer: contexts,
// the 2D drawing state, colours, shaders and programs, pixel buffers and textures, each
// checked on pixels read back from the back buffer.
#include <testsupport/GLWindow.h>

#include <hwcanvas/COGL_RenderingHelper.h>

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the rendering helper's calls against a live OpenGL context and judges them by pixels,
// OpenGL queries and exceptions. The fixture gives each test its own window and context, while the
// helper is reached by reference and keeps track of the program in use, so a test has to hand it
// back with no program set. Drawing uses coordinates from 0 to 1 with y growing downwards, and
// frames are read back before the context is released.
constexpr int W = 160, H = 120;

class HelperGL : public ::testing::Test {
 protected:
  // A skip or failed assertion ends only this method; GoogleTest still calls TearDown, which must
  // cope with a half-built fixture.
  void SetUp() override {
    std::string why;
    if (!hwtest::ServerReady(&why)) GTEST_SKIP() << why;
    win = std::make_unique<hwtest::GLWindow>(W, H);
    ASSERT_TRUE(win->Ready());
    const int format = win->ChooseFormat();
    ASSERT_GT(format, 0);
    rc = helper.CreateOpenGLRenderingContext(win->DC(), format);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);  // left not current
    // Creation leaves the context not current, and glSetupDrawingContext throws without a current
    // one, so this call must come first.
    helper.glSetCurrentRenderingContext(win->DC(), rc);
    helper.glSetupDrawingContext();
    helper.glSetViewport(0, 0, W, H);
  }
  void TearDown() override {
    // A null context means SetUp stopped early; win may then be null too.
    if (!rc) return;
    // A test that stops at a failed assertion can leave its program in use. It is released while
    // the context is still current, since the helper refuses another program until then.
    if (helper.GetCurrentProgram()) helper.glReleaseShadingProgram(helper.GetCurrentProgram());
    helper.glReleaseCurrentRenderingContext(win->DC(), rc);
    helper.glDeleteRenderingContext(rc);
  }

  COGL_RenderingHelper& helper = COGL_SingletonFacade::GetOGLRenderer();
  std::unique_ptr<hwtest::GLWindow> win;
  HGLRC rc = nullptr;
};

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y); }

TEST_F(HelperGL, ClearsToBlackAndDrawsFrameworkColoursUpright) {
  // The left half red (0x000000FF), a quad of the bottom-right quarter blue.
  helper.SetColorBGRA(0x000000FFu, 0.5f, false);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(0.5f, 0);
  glVertex2f(0.5f, 1);
  glVertex2f(0, 1);
  glEnd();
  FWK::GBrush blue;
  blue.SetColor(0x00FF0000u);
  helper.SetColor(blue, 1.0f, false);
  // On the 160 x 120 window this quad covers x 80 to 160 and y 60 to 120, so (150, 110) is blue
  // and (150, 10) stays black.
  glBegin(GL_QUADS);
  glVertex2f(0.5f, 0.5f);
  glVertex2f(1, 0.5f);
  glVertex2f(1, 1);
  glVertex2f(0.5f, 1);
  glEnd();
  const QImage image = hwtest::ReadBack(W, H);
  hwtest::SavePng(image, "hwcanvas_helper_colours");
  EXPECT_EQ(At(image, 10, 10), qRgb(255, 0, 0));
  EXPECT_EQ(At(image, 10, H - 10), qRgb(255, 0, 0));
  EXPECT_EQ(At(image, W - 10, 10), qRgb(0, 0, 0));           // y grows downwards: top right stays black
  EXPECT_EQ(At(image, W - 10, H - 10), qRgb(0, 0, 255));
  helper.glFlushBackBuffer();
}

TEST_F(HelperGL, FlushAfterReleaseThrowsAndNothingIsCurrent) {
  helper.glReleaseCurrentRenderingContext(win->DC(), rc);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_THROW(helper.glFlushBackBuffer(), COGL_BadHandlesException);
  EXPECT_THROW(helper.glSetupDrawingContext(), COGL_BadHandlesException);
  helper.glSetCurrentRenderingContext(win->DC(), rc);  // for TearDown
}

TEST_F(HelperGL, ProgramsAreUsedAndReleasedInOrder) {
  unsigned int vs = 0, fs = 0, program = 0;
  ASSERT_TRUE(helper.CreateAndCompileVertexShader(
      "#version 120\nvoid main() { gl_Position = ftransform(); }\n", vs));
  ASSERT_TRUE(helper.CreateAndCompileFragmentShader(
      "#version 120\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n", fs));
  ASSERT_TRUE(helper.CreateAndCompileProgramShader({fs, vs}, program));
  helper.glUseShadingProgram(program);
  // A plain try block, because the message is checked as well as the type: with program 3 in use,
  // asking for 10 must name both numbers.
  try {
    helper.glUseShadingProgram(program + 7);
    FAIL() << "no exception";
  } catch (const COGL_BadHandlesException& e) {
    EXPECT_EQ(std::string(e.what()), "Can not setup a program shader (" + std::to_string(program + 7) +
                                         ") before releasing the actual program shader (" + std::to_string(program) + ")");
  }
  // Releasing a program other than the one in use must throw and leave the current one in place.
  EXPECT_THROW(helper.glReleaseShadingProgram(program + 1), COGL_BadHandlesException);
  EXPECT_EQ(helper.GetCurrentProgram(), program);  // kept
  helper.DrawUntexturedQuad();
  helper.glReleaseShadingProgram(program);
  EXPECT_EQ(helper.GetCurrentProgram(), 0u);
  const QImage image = hwtest::ReadBack(W, H);
  EXPECT_EQ(At(image, W / 2, H / 2), qRgb(0, 255, 0));
  // Deleted only after its release: OpenGL merely marks a program in use for deletion, and
  // glIsProgram would still answer true.
  helper.DeleteProgramShader(program);
  helper.DeleteVertexShader(vs);
  helper.DeleteFragmentShader(fs);
  EXPECT_FALSE(glIsProgram(program));
}

// A failed compile still hands back a live shader id, so the caller has to delete it.
TEST_F(HelperGL, ABrokenShaderAnswersFalseAndKeepsItsId) {
  unsigned int fs = 0, program = 0;
  EXPECT_FALSE(helper.CreateAndCompileFragmentShader("#version 120\nvoid main() { gl_FragColor = nonsense; }\n", fs));
  EXPECT_NE(fs, 0u);
  EXPECT_TRUE(glIsShader(fs));
  EXPECT_FALSE(helper.CreateAndCompileProgramShader({fs}, program));
  helper.DeleteProgramShader(program);
  helper.DeleteFragmentShader(fs);
}

TEST_F(HelperGL, PixelBufferHoldsItsBytesAndIsLeftUnbound) {
  std::vector<unsigned char> bytes(256);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i);
  unsigned int pbo = 0;
  helper.CreateAndBindPBO(pbo, GL_STREAM_DRAW, static_cast<long>(bytes.size()), bytes.data());
  ASSERT_NE(pbo, 0u);
  // Starts at -1 so that a query that writes nothing can't pass for "unbound".
  GLint bound = -1;
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &bound);
  // With a buffer left bound here, later texture uploads would take their pixel pointer as an
  // offset into it.
  EXPECT_EQ(bound, 0);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pbo);
  GLint size = 0, usage = 0;
  glGetBufferParameteriv(GL_PIXEL_UNPACK_BUFFER, GL_BUFFER_SIZE, &size);
  glGetBufferParameteriv(GL_PIXEL_UNPACK_BUFFER, GL_BUFFER_USAGE, &usage);
  EXPECT_EQ(size, 256);
  EXPECT_EQ(usage, GL_STREAM_DRAW);
  std::vector<unsigned char> back(256);
  glGetBufferSubData(GL_PIXEL_UNPACK_BUFFER, 0, 256, back.data());
  EXPECT_EQ(back, bytes);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glDeleteBuffers(1, &pbo);
}

// The 16-bit integer texture is complete (nearest filtering) and a shader reads its values.
TEST_F(HelperGL, IntegerTextureIsReadByAShader) {
  // 4 x 2 texels, rows bottom first: values 0 .. 65535 in the bottom row, 32768 above.
  const unsigned short texels[8] = {0, 21845, 43690, 65535, 32768, 32768, 32768, 32768};
  const unsigned int texture = helper.CreateAPLPHA16UITexture(texels, 4, 2);
  GLint filter = 0;
  // Queries the texture bound at the moment, so it relies on the creation call leaving its texture
  // bound. Integer textures can't be filtered linearly; with such a filter they would be
  // incomplete.
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_NEAREST);
  unsigned int fs = 0, program = 0;
  ASSERT_TRUE(helper.CreateAndCompileFragmentShader(
      "#version 120\n#extension GL_EXT_gpu_shader4 : require\nuniform usampler2D image;\n"
      "void main() { float v = float(texture2D(image, gl_TexCoord[0].st).a) / 65535.0;\n"
      "  gl_FragColor = vec4(v, v, v, 1.0); }\n",
      fs));
  ASSERT_TRUE(helper.CreateAndCompileProgramShader({fs}, program));
  helper.glUseShadingProgram(program);
  // glUniform1i acts on the program in use, hence after glUseShadingProgram; 0 is the texture
  // unit.
  glUniform1i(glGetUniformLocation(program, "image"), 0);
  glEnable(GL_TEXTURE_2D);
  helper.DrawTexturedQuad();
  glDisable(GL_TEXTURE_2D);
  helper.glReleaseShadingProgram(program);
  const QImage image = hwtest::ReadBack(W, H);
  hwtest::SavePng(image, "hwcanvas_helper_integer_texture");
  // The texture's first row is shown at the bottom of the window.
  EXPECT_EQ(qGray(At(image, W / 8, H - 10)), 0);
  // The samples at x 20, 60, 100 and 140 are the centres of four 40-pixel columns. 21845 / 65535
  // is a third, and a third of 255 is 85; 43690 gives 170.
  EXPECT_NEAR(qRed(At(image, 3 * W / 8, H - 10)), 85, 1);
  EXPECT_NEAR(qRed(At(image, 5 * W / 8, H - 10)), 170, 1);
  EXPECT_EQ(qRed(At(image, 7 * W / 8, H - 10)), 255);
  // 32768 / 65535 x 255 is about 127.5, so rounding either way is accepted.
  EXPECT_NEAR(qRed(At(image, W / 2, 10)), 128, 1);
  helper.ReleaseTexture(texture);
  helper.DeleteProgramShader(program);
  helper.DeleteFragmentShader(fs);
}

}  // namespace
