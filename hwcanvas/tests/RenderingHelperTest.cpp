// The rendering helper's checks that need no OpenGL context: they refuse before touching
// OpenGL, throw by value, and read colours as the framework's 0xAABBGGRR.
#include <hwcanvas/COGL_RenderingHelper.h>

#include <gtest/gtest.h>

namespace {

COGL_RenderingHelper& Helper() { return COGL_SingletonFacade::GetOGLRenderer(); }

TEST(RenderingHelper, IsOneObjectForTheProcess) { EXPECT_EQ(&Helper(), &COGL_RenderingHelper::instance()); }

TEST(RenderingHelper, RefusesToDrawOrSwapOnUnsetContexts) {
  // The helper is shared by the whole process, so the test first makes sure that no device context
  // is set. With one set, the calls below would not reach the refusals they are meant to show.
  ASSERT_EQ(Helper().GetCurrentDC(), nullptr);
  try {
    Helper().glSetupDrawingContext();
    FAIL() << "no exception";
  } catch (const COGL_BadHandlesException& e) {
    EXPECT_STREQ(e.what(), "Trying to setup rendering contexts on unset contexts : (HDC= 0 ; HGLRC= 0)");
  }
  try {
    Helper().glFlushBackBuffer();
    FAIL() << "no exception";
  } catch (const COGL_ManagerException& e) {
    EXPECT_STREQ(e.what(), "Trying to flush unset contexts: (HDC= 0 ; HGLRC= 0)");
  }
  // The zero must survive the throw: a refused compile leaves the caller's id untouched, so no
  // shader name is handed out.
  unsigned int id = 0;
  EXPECT_THROW(Helper().CreateAndCompileFragmentShader("void main(){}", id), COGL_BadHandlesException);
  EXPECT_EQ(id, 0u);
}

TEST(RenderingHelper, RefusesAPixelBufferOfNoSizeBeforeMakingOne) {
  // 77 is a marker that shows whether the id was written. It still holds after both refusals, so
  // the size is checked before a buffer name is stored.
  unsigned int id = 77;
  for (long size : {0L, -1L}) {
    // The negative size is refused with the same text as zero, so the message does not report the
    // value that was passed.
    try {
      Helper().CreateAndBindPBO(id, 0x88E0 /* stream draw */, size, nullptr);
      FAIL() << "no exception for " << size;
    } catch (const COGL_BadArgumentException& e) {
      EXPECT_STREQ(e.what(), "Trying to create and bind a PBO with size 0");
    }
  }
  EXPECT_EQ(id, 77u);
}

// The id passed in does not matter here; what is refused is a release while the current program is
// 0, and it stays 0 afterwards.
TEST(RenderingHelper, ReleasingAProgramWhenNoneIsInUseThrows) {
  EXPECT_THROW(Helper().glReleaseShadingProgram(3), COGL_BadHandlesException);
  EXPECT_EQ(Helper().GetCurrentProgram(), 0u);
}

TEST(RenderingHelper, ReadsColoursAsFrameworkColourReferences) {
  struct Case {
    unsigned int color;
    float r, g, b, a;
  } cases[] = {
      {0x000000FFu, 1, 0, 0, 0},       // red is the low byte
      {0x00FF0000u, 0, 0, 1, 0},       // blue the third
      {0x0000FF00u, 0, 1, 0, 0},
      {0x80336699u, 0x99 / 255.f, 0x66 / 255.f, 0x33 / 255.f, 0x80 / 255.f},
      {0xFFFFFFFFu, 1, 1, 1, 1},
  };
  // Each component is its byte divided by 255. For 0x80336699 red is 0x99, green 0x66, blue 0x33
  // and alpha 0x80, which is about 0.6, 0.4, 0.2 and 0.5.
  for (const Case& c : cases) {
    float r, g, b, a;
    COGL_RenderingHelper::GetColorComponents(c.color, r, g, b, a);
    EXPECT_FLOAT_EQ(r, c.r) << std::hex << c.color;
    EXPECT_FLOAT_EQ(g, c.g) << std::hex << c.color;
    EXPECT_FLOAT_EQ(b, c.b) << std::hex << c.color;
    EXPECT_FLOAT_EQ(a, c.a) << std::hex << c.color;
  }
}

}  // namespace
