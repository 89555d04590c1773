/*
 * Wraps the OpenGL work behind drawing in a Windows device context: contexts, shaders, textures,
 * pixel buffers and unit quads. A context is created first and made current afterwards by a
 * separate call; m_dc and m_rc remember that pair, and m_program remembers the shading program in
 * use. Drawing set-up, flushing, shader building and pixel buffer creation test the pair and throw
 * COGL_BadHandlesException when it is unset. Context creation reports its failures and returns
 * null, while compiling and linking report through their bool result. GLEW is loaded on the first
 * occasion a context is current, since its function pointers cannot be resolved earlier.
 */
#include <hwcanvas/COGL_RenderingHelper.h>

#include <GL/glew.h>

#include <win32/diagnostics.h>
#include <win32/errors.h>
#include <win32/formatmessage.h>

#include <cstdio>
#include <vector>

namespace {

constexpr const char* kContextBanner =
    "******************** COGL_RenderingHelper::CreateOpenGLRenderingContext ********************\n\n";

// Both values are passed as long, so the format may use up to two %ld. Text beyond 255 characters
// is cut off by snprintf, not written past the buffer.
std::string Format(const char* format, long a, long b) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

long AsLong(const void* p) { return static_cast<long>(reinterpret_cast<intptr_t>(p)); }

// A handle in hexadecimal without a prefix, as the messages put their own "0x" before it.
unsigned long long Hex(const void* p) { return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)); }

// The system's text of an error code (empty when it has none).
std::string SystemText(DWORD code) {
  char text[256] = "";
  // FORMAT_MESSAGE_IGNORE_INSERTS is needed because no arguments are passed: a system text
  // containing %1 would otherwise make the call look for one.
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                      nullptr))
    text[0] = 0;
  return text;
}

// GLEW's entry points are loaded once a context is current for the first time.
void EnsureGlew() {
  static bool loaded = false;
  // Without a current context nothing is marked as loaded, so a later call tries again; the same
  // holds when glewInit fails.
  if (loaded || !wglGetCurrentContext()) return;
  glewExperimental = GL_TRUE;
  if (glewInit() == GLEW_OK) loaded = true;
  // glewInit can leave an error flag behind. It is drained here so that a later glGetError does
  // not blame an unrelated call.
  while (glGetError() != GL_NO_ERROR) {
  }
}

}  // namespace

HGLRC COGL_RenderingHelper::CreateOpenGLRenderingContext(HDC dc, int pixelFormat) {
  auto fail = [](const char* what) -> HGLRC {
    // The error code is read before anything else, as formatting and reporting may call system
    // functions that overwrite it.
    const DWORD code = GetLastError();
    KxDiagnosticAt(KxLevel::Error, "%s%s\nGetlastError() == %ld:%s\n", kContextBanner, what, static_cast<long>(code),
                 SystemText(code).c_str());
    return nullptr;
  };
  PIXELFORMATDESCRIPTOR pfd{};
  // The pixel format must be on the DC before wglCreateContext, which builds the context for the
  // format it finds there. Windows lets the format of a window be set only once.
  if (!DescribePixelFormat(dc, pixelFormat, sizeof pfd, &pfd)) return fail("Unable to describe requested pixel format.");
  if (!SetPixelFormat(dc, pixelFormat, &pfd)) return fail("Unable to set requested pixel format.");
  HGLRC rc = wglCreateContext(dc);
  if (!rc) return fail("Unable to create OpenGL rendering context.");
  if (!wglMakeCurrent(dc, rc)) {
    KxDiagnosticAt(KxLevel::Error, "%sUnable to set current OpenGL rendering context.\nGetlastError() == %ld\n", kContextBanner,
                 static_cast<long>(GetLastError()));
    return nullptr;
  }
  // The new context was made current just for this: GLEW can load its pointers, and the clear
  // colour is stored in the context.
  EnsureGlew();
  glClearColor(0, 0, 0, 0);
  // The context is handed back not current. The caller has to pass it to
  // glSetCurrentRenderingContext before the methods that check m_dc and m_rc will work.
  wglMakeCurrent(nullptr, nullptr);
  return rc;
}

void COGL_RenderingHelper::glSetCurrentRenderingContext(HDC dc, HGLRC rc) {
  KxDiagnosticAt(KxLevel::Trace, "SetCurrentContext HDC=0x%llX, hGLRC = 0x%llX\n", Hex(dc), Hex(rc));
  if (!wglMakeCurrent(dc, rc)) {
    // A context that cannot be made current (lost, deleted, or its window gone) would
    // take every later call into nowhere: nothing is current and the caller is told.
    const DWORD code = GetLastError();
    wglMakeCurrent(nullptr, nullptr);
    m_dc = nullptr;
    m_rc = nullptr;
    throw COGL_BadHandlesException(Format("Unable to make the OpenGL context current (error %ld, hGLRC= %ld)",
                                          static_cast<long>(code), AsLong(rc)));
  }
  EnsureGlew();
  // The pair is recorded only after wglMakeCurrent succeeded, so a non-null m_dc and m_rc stand
  // for a binding that worked.
  m_dc = dc;
  m_rc = rc;
}

// The arguments serve the trace message only. Whatever context is current on this thread is
// released, and the recorded pair is cleared with it.
void COGL_RenderingHelper::glReleaseCurrentRenderingContext(HDC dc, HGLRC rc) {
  KxDiagnosticAt(KxLevel::Trace, "ReleaseRenderingContext HDC=0x%llX, hGLRC = 0x%llX, currentHDC=0x%llX, currentHGLRC=0x%llX\n", Hex(dc),
               Hex(rc), Hex(m_dc), Hex(m_rc));
  wglMakeCurrent(nullptr, nullptr);
  m_dc = nullptr;
  m_rc = nullptr;
}

void COGL_RenderingHelper::glDeleteRenderingContext(HGLRC rc) {
  // Forgetting the pair when its context is deleted makes later checked calls throw instead of
  // using a dead handle.
  if (rc == m_rc) {
    m_dc = nullptr;
    m_rc = nullptr;
  }
  wglDeleteContext(rc);
}

void COGL_RenderingHelper::glSetupDrawingContext() {
  if (!m_dc || !m_rc)
    throw COGL_BadHandlesException(Format("Trying to setup rendering contexts on unset contexts : (HDC= %ld ; HGLRC= %ld)",
                                          AsLong(m_dc), AsLong(m_rc)));
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_LINE_SMOOTH);
  // With blending off, the alpha given to glColor4f does not make shapes translucent unless a
  // caller enables GL_BLEND again.
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DITHER);
  glDisable(GL_LIGHTING);
  glDrawBuffer(GL_BACK);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Maps the unit square onto the whole viewport with y pointing down: (0, 0) is the top left
  // corner and (1, 1) the bottom right. The quad methods rely on this, as their vertices run from
  // 0 to 1.
  glOrtho(0, 1, 1, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void COGL_RenderingHelper::glSetViewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }

void COGL_RenderingHelper::glFlushBackBuffer() {
  if (!m_dc || !m_rc)
    throw COGL_BadHandlesException(
        Format("Trying to flush unset contexts: (HDC= %ld ; HGLRC= %ld)", AsLong(m_dc), AsLong(m_rc)));
  glFlush();
  // SwapBuffers works on the recorded DC. The content of the back buffer is undefined after a swap
  // in general, so the next frame should be drawn in full.
  SwapBuffers(m_dc);
}

void COGL_RenderingHelper::CheckGLContextIsSet(const char* operation) {
  if (m_dc && m_rc) return;
  char text[256];
  std::snprintf(text, sizeof text, "Trying to %s on unset contexts : (HDC= %ld ; HGLRC= %ld)", operation, AsLong(m_dc),
                AsLong(m_rc));
  throw COGL_BadHandlesException(text);
}

std::string COGL_RenderingHelper::GetInfoLog(unsigned int id) {
  GLint length = 0;
  // Shaders and programs share one name space but have separate query functions, so the kind of
  // the id decides which pair is called.
  const bool program = glIsProgram(id);
  if (program) glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(id, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return std::string();
  // The length reported by OpenGL counts the closing null, whereas written does not: a log "ok"
  // gives length 3 and written 2, hence a string of two characters.
  std::vector<char> log(static_cast<size_t>(length) + 1, 0);
  GLsizei written = 0;
  if (program) glGetProgramInfoLog(id, length, &written, log.data());
  else glGetShaderInfoLog(id, length, &written, log.data());
  return std::string(log.data(), static_cast<size_t>(written));
}

// The id is assigned before compiling and stays valid when the result is false, so the caller
// still has to delete the shader. The log is reported before the status is returned, which also
// shows the warnings of a successful compile.
bool COGL_RenderingHelper::CreateAndCompileShader(const std::string& source, unsigned int kind, unsigned int& id) {
  CheckGLContextIsSet("compile a shader");
  EnsureGlew();
  id = glCreateShader(kind);
  const char* text = source.c_str();
  // Passing the length makes OpenGL take exactly that many characters instead of searching for a
  // closing null.
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(id, 1, &text, &length);
  glCompileShader(id);
  GLint status = 0;
  glGetShaderiv(id, GL_COMPILE_STATUS, &status);
  KxDiagnosticAt(KxLevel::Error, "%s\n", GetInfoLog(id).c_str());
  return status == 1;
}

bool COGL_RenderingHelper::CreateAndCompileVertexShader(const std::string& source, unsigned int& id) {
  return CreateAndCompileShader(source, GL_VERTEX_SHADER, id);
}

bool COGL_RenderingHelper::CreateAndCompileFragmentShader(const std::string& source, unsigned int& id) {
  return CreateAndCompileShader(source, GL_FRAGMENT_SHADER, id);
}

void COGL_RenderingHelper::DeleteShader(unsigned int id) { glDeleteShader(id); }

bool COGL_RenderingHelper::CreateAndCompileProgramShader(const std::list<unsigned int>& shaders, unsigned int& id) {
  CheckGLContextIsSet("link a program");
  EnsureGlew();
  id = glCreateProgram();
  // The shaders stay attached after linking. Deleting one then only marks it, and OpenGL frees it
  // once the program is deleted or it is detached.
  for (unsigned int shader : shaders) glAttachShader(id, shader);
  glLinkProgram(id);
  GLint status = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &status);
  KxDiagnosticAt(KxLevel::Error, "%s\n", GetInfoLog(id).c_str());
  return status == 1;
}

void COGL_RenderingHelper::DeleteProgramShader(unsigned int id) {
  // A program in use would only be marked for deletion, so it is taken out of use first.
  glUseProgram(0);
  if (m_program == id) m_program = 0;
  glDeleteProgram(id);
}

void COGL_RenderingHelper::glUseShadingProgram(unsigned int id) {
  // Programs do not nest: each use must be matched by glReleaseShadingProgram with the same id
  // before the next one, or this throws.
  if (m_program)
    throw COGL_BadHandlesException(
        Format("Can not setup a program shader (%ld) before releasing the actual program shader (%ld)", id, m_program));
  glUseProgram(id);
  m_program = id;
}

void COGL_RenderingHelper::glReleaseShadingProgram(unsigned int id) {
  if (!m_program || id != m_program)
    throw COGL_BadHandlesException("Can not release a program shader when no program shader has been setup");
  glUseProgram(0);
  m_program = 0;
}

void COGL_RenderingHelper::CreateAndBindPBO(unsigned int& id, unsigned int usage, long size, const void* data) {
  if (size < 1) throw COGL_BadArgumentException("Trying to create and bind a PBO with size 0");
  CheckGLContextIsSet("create a pixel buffer");
  EnsureGlew();
  glGenBuffers(1, &id);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, id);
  glBufferData(GL_PIXEL_UNPACK_BUFFER, size, data, usage);
  // The buffer is left unbound. While a pixel unpack buffer is bound, glTexImage2D reads its data
  // pointer as an offset into that buffer, which would break uploads from memory.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

unsigned int COGL_RenderingHelper::CreateAPLPHA16UITexture(const void* data, int width, int height) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Each source row starts at a multiple of 4 bytes: a row of 5 pixels takes 10 bytes and is
  // padded to 12.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const GLfloat border[4] = {0, 0, 0, 0};
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  // An integer texture is incomplete (reads as black) with linear filtering.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA16UI_EXT, width, height, 0, GL_ALPHA_INTEGER_EXT, GL_UNSIGNED_SHORT, data);
  return id;
}

unsigned int COGL_RenderingHelper::Create16BitsLuminanceTexture(const void* data, int width, int height) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE16, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_SHORT, data);
  // The default minifying filter expects mipmaps, and with level 0 alone the texture would be
  // incomplete. Linear filtering is possible here because the 16-bit values are normalised: 65535
  // reads as 1.0.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  return id;
}

void COGL_RenderingHelper::ReleaseTexture(unsigned int id) { glDeleteTextures(1, &id); }

void COGL_RenderingHelper::DrawUntexturedQuad() {
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(1, 0);
  glVertex2f(1, 1);
  glVertex2f(0, 1);
  glEnd();
}

void COGL_RenderingHelper::DrawTexturedQuad() {
  // Rasters are stored bottom row first: their first row goes to the bottom of the window.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex2f(0, 0);
  glTexCoord2f(1, 1);
  glVertex2f(1, 0);
  glTexCoord2f(1, 0);
  glVertex2f(1, 1);
  glTexCoord2f(0, 0);
  glVertex2f(0, 1);
  glEnd();
}

void COGL_RenderingHelper::GetColorComponents(unsigned int color, float& red, float& green, float& blue, float& alpha) {
  // Framework colours are 0x00BBGGRR: red is the low byte.
  red = static_cast<float>(color & 0xFF) / 255.0f;
  // For 0x000080FF the result is red 255 / 255 = 1.0, green 128 / 255 = 0.502, blue 0 and alpha 0.
  green = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
  blue = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
  alpha = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
}

void COGL_RenderingHelper::SetColorBGRA(unsigned int color, float alpha, bool useAlpha) {
  float r, g, b, a;
  GetColorComponents(color, r, g, b, a);
  // The alpha byte of the colour is ignored, as it is 0 in framework colours and would mean fully
  // transparent. Without useAlpha the colour is opaque.
  glColor4f(r, g, b, useAlpha ? alpha : 1.0f);
}

void COGL_RenderingHelper::SetColor(const FWK::GPen& pen, float alpha, bool useAlpha) {
  SetColorBGRA(pen.GetColor(), alpha, useAlpha);
}

void COGL_RenderingHelper::SetColor(const FWK::GBrush& brush, float alpha, bool useAlpha) {
  SetColorBGRA(brush.GetColor(), alpha, useAlpha);
}
