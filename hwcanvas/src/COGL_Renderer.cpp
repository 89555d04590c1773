/*
 * Draws a window's image, lines, text and icons through OpenGL, with one rendering context kept
 * per window. A paint lends its device context through SetCDC, SetupDrawingContext makes the
 * rendering context current, the drawing calls follow, and ResetDrawingContext gives it back.
 * Textures, pixel buffers, shaders and font lists are created on first use and remembered in flags
 * and ids. They live in that rendering context, so creating, using and releasing them all need it
 * to be current. Positions arrive in pixels and are divided by the viewport size.
 */
#include <hwcanvas/COGL_Renderer.h>

#include <GL/glew.h>

#include <gdi/gdi.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <user/window.h>
#include <win32/diagnostics.h>

#include <cstdio>
#include <algorithm>
#include <cstring>

COGL_Renderer::~COGL_Renderer() {
  // The context lent by the last paint is gone by now: the objects are released on a
  // context of the window's own, taken and given back here.
  m_pDC = nullptr;
  // Taking a context is worth the effort only if something was created in it.
  const bool objects = m_textureReady || m_shaderProgramReady || m_program || m_pbosReady || !m_fonts.empty();
  m_ownDC = m_window && m_hGLRC && objects ? GetDC(m_window) : nullptr;
  if (m_ownDC) {
    try {
      // Handle() now returns m_ownDC, so this set-up and the matching reset both use the window's
      // own context.
      SetupDrawingContext(true);
      if (m_textureReady) ReleaseTexture();
      if (m_program || m_vertexShader || m_fragmentShader) ReleaseShadingContext();
      if (m_pbosReady) ReleasePBOs();
      if (!m_fonts.empty()) ResetTextDisplayLists();
      ResetDrawingContext();
    } catch (const std::exception& e) {
      // A destructor must not let an exception out, so the failure is only logged and the handles
      // below are still released.
      KxDiagnosticAt(KxLevel::Warning, "OpenGL objects of a window not released: %s\n", e.what());
    }
  }
  if (m_ownDC) ReleaseDC(m_window, m_ownDC);
  m_ownDC = nullptr;
  if (m_hGLRC) Helper().glDeleteRenderingContext(m_hGLRC);
  m_hGLRC = nullptr;
}

bool COGL_Renderer::IsKindOf(const char* name) const {
  return (name && std::strcmp(name, "COGL_Renderer") == 0) || FWK::GObject::IsKindOf(name);
}

// The window's own context takes precedence over the lent one. Without either the result is null.
HDC COGL_Renderer::Handle() const {
  if (m_ownDC) return m_ownDC;
  return m_pDC ? m_pDC->GetSafeHdc() : nullptr;
}

void COGL_Renderer::SetCDC(CDC* dc) {
  m_pDC = dc;
  // The window is kept, never the context: the context belongs to the paint that lent it.
  if (dc && dc->GetSafeHdc()) m_window = WindowFromDC(dc->GetSafeHdc());
  // The rendering context is created at the first paint and reused by later ones. Passing null
  // just ends the loan and keeps it.
  if (m_pDC && !m_hGLRC) InitializeDrawingContext();
}

void COGL_Renderer::SetupDrawingContext(bool setup) {
  // Has to come first, because the set-up and viewport calls below act on the current context.
  // With setup false nothing else is changed, so the earlier viewport stays in force.
  Helper().glSetCurrentRenderingContext(Handle(), m_hGLRC);
  if (setup) {
    try {
      Helper().glSetupDrawingContext();
    } catch (...) {
      // Nothing stays current for a window whose set-up failed.
      Helper().glReleaseCurrentRenderingContext(Handle(), m_hGLRC);
      throw;
    }
    if (HWND window = WindowFromDC(Handle())) {
      RECT r{};
      // The size is that of the whole window, frame included: corners (100, 50) and (900, 650)
      // give a viewport of 800 by 600. A device context without a window keeps the previous
      // values.
      GetWindowRect(window, &r);
      m_viewportX = 0;
      m_viewportY = 0;
      m_viewportWidth = r.right - r.left;
      m_viewportHeight = r.bottom - r.top;
      KxDiagnosticAt(KxLevel::Trace, "OpenGL Viewport: width=%d, height=%d\n", m_viewportWidth, m_viewportHeight);
      Helper().glSetViewport(m_viewportX, m_viewportY, m_viewportWidth, m_viewportHeight);
    }
  }
  m_rendering = true;
}

void COGL_Renderer::FlushBuffers(TI_Raster*) { Helper().glFlushBackBuffer(); }

void COGL_Renderer::ResetDrawingContext() {
  m_rendering = false;
  Helper().glReleaseCurrentRenderingContext(Handle(), m_hGLRC);
}

// Clearing the handle lets the next SetCDC create a new rendering context.
void COGL_Renderer::ReleaseDrawingContext() {
  if (m_hGLRC) Helper().glDeleteRenderingContext(m_hGLRC);
  m_hGLRC = nullptr;
}

void COGL_Renderer::InitializeShaderProgram() {
  std::list<unsigned int> shaders;
  bool ok = true;
  const std::string fragment = GetFragmentShaderProgram();
  if (!fragment.empty()) {
    // The compile call stands before "&& ok", so the vertex shader further down is compiled even
    // after this one failed and its errors are not hidden. An empty source leaves its stage out of
    // the program.
    ok = Helper().CreateAndCompileFragmentShader(fragment, m_fragmentShader) && ok;
    shaders.push_back(m_fragmentShader);
  }
  const std::string vertex = GetVertexShaderProgram();
  if (!vertex.empty()) {
    ok = Helper().CreateAndCompileVertexShader(vertex, m_vertexShader) && ok;
    shaders.push_back(m_vertexShader);
  }
  if (ok) ok = Helper().CreateAndCompileProgramShader(shaders, m_program);
  if (!ok) {
    // A program that did not build would draw the image wrongly: release it and report
    // a device failure.
    ReleaseShadingContext();
    throw COGL_ManagerException("The image's shader program does not compile or link");
  }
  m_shaderProgramReady = true;
}

void COGL_Renderer::SetupShadingContext() { Helper().glUseShadingProgram(m_program); }

void COGL_Renderer::ResetShadingContext() { Helper().glReleaseShadingProgram(m_program); }

// An id of 0 means that there is nothing to delete, so a second call does no harm and a half-built
// program can be released too. With the ready flag cleared, DrawBackImage builds the program again
// when it next needs it.
void COGL_Renderer::ReleaseShadingContext() {
  if (m_fragmentShader) Helper().DeleteFragmentShader(m_fragmentShader);
  if (m_vertexShader) Helper().DeleteVertexShader(m_vertexShader);
  if (m_program) Helper().DeleteProgramShader(m_program);
  m_fragmentShader = m_vertexShader = m_program = 0;
  m_shaderProgramReady = false;
}

unsigned int COGL_Renderer::GetPBOWorkingMode() { return GL_STREAM_DRAW; }

void COGL_Renderer::InitializePBOs(TI_Raster* raster) {
  // The null pointer passes no pixels; the contents come later from UpdatePBOs.
  for (unsigned int& pbo : m_pbos) Helper().CreateAndBindPBO(pbo, GetPBOWorkingMode(), raster->GetSize(), nullptr);
  m_pbosReady = true;
}

void COGL_Renderer::UpdatePBOs(TI_Raster* raster) {
  glEnable(GL_TEXTURE_2D);
  // The two buffers swap roles on each update. If m_currentBuffer was 0 it becomes 1 and
  // m_nextBuffer 0: the texture is loaded from buffer 1 while the new image goes into buffer 0.
  // The next update then loads from buffer 0.
  m_currentBuffer = (m_currentBuffer + 1) % 2;
  m_nextBuffer = (m_currentBuffer + 1) % 2;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_imageTexture);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_pbos[m_currentBuffer]);
  // While an unpack buffer is bound, the last argument is an offset into it, so nullptr means its
  // first byte and not missing data.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, raster->width, raster->height, GetTextureFormat(), GL_UNSIGNED_SHORT, nullptr);
  // The cast comes before the multiplication, so the product is formed in the wide type: 40000
  // bytes by 60000 lines is 2400000000, too much for a 32-bit int.
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(raster->GetLineBytes()) * raster->height;
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_pbos[m_nextBuffer]);
  // Giving up the old storage first lets the driver supply fresh memory instead of waiting for a
  // transfer that may still read it.
  glBufferData(GL_PIXEL_UNPACK_BUFFER, bytes, nullptr, GetPBOWorkingMode());
  glBufferData(GL_PIXEL_UNPACK_BUFFER, bytes, raster->data, GetPBOWorkingMode());
  // A buffer left bound would make later uploads, such as the one in DrawIcon, take their pixel
  // pointer for an offset.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glDisable(GL_TEXTURE_2D);
  // The new image is in a buffer but not yet in the texture. The flag makes the next draw without
  // a change fetch it through FlushPBOs.
  m_pboUploadPending = true;
  m_backImageChanged = false;
}

void COGL_Renderer::FlushPBOs(TI_Raster* raster) {
  glEnable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_imageTexture);
  // This is the buffer the last update filled. The indices stay as they are, so the next update
  // swaps from the same state.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_pbos[m_nextBuffer]);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, raster->width, raster->height, GetTextureFormat(), GL_UNSIGNED_SHORT, nullptr);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glDisable(GL_TEXTURE_2D);
  m_pboUploadPending = false;
}

void COGL_Renderer::ReleasePBOs() {
  if (!m_pbosReady) return;
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glDeleteBuffers(2, m_pbos);
  m_pbos[0] = m_pbos[1] = 0;
  m_pbosReady = false;
}

void COGL_Renderer::ReleaseTexture() {
  if (m_imageTexture) Helper().ReleaseTexture(m_imageTexture);
  m_imageTexture = 0;
  m_textureReady = false;
}

// Buffers and texture must exist before the upload, and the upload must precede the drawing. With
// pixel buffers, a changed image is drawn from the earlier buffer first and the newest one follows
// on the next unchanged draw.
void COGL_Renderer::DrawBackImage(TI_Raster* raster) {
  if (m_pboMode && !m_pbosReady) InitializePBOs(raster);
  if (!m_textureReady) InitializeTexture(raster);
  if (m_pboMode) {
    if (m_backImageChanged) UpdatePBOs(raster);
    else if (m_pboUploadPending) FlushPBOs(raster);
  } else if (m_backImageChanged) {
    UpdateTexture(raster);
  }
  if (m_shadingUsed) {
    if (!m_shaderProgramReady) {
      InitializeShaderProgram();
      // Runs once per built program, while SetShaderParameters below runs at each draw, after the
      // program has been put in use.
      InitializeShaderParameters();
    }
    SetupShadingContext();
    SetShaderParameters(raster);
  }
  DrawTexture();
  if (m_shadingUsed) ResetShadingContext();
}

void COGL_Renderer::SetColor(const FWK::GPen& pen) { SetColorBGRA(pen.GetColor()); }

void COGL_Renderer::SetColor(const FWK::GBrush& brush) { SetColorBGRA(brush.GetColor()); }

// The alpha in force at this moment goes along with the colour, so a colour meant to blend must be
// set after BeginAlphaMode.
void COGL_Renderer::SetColorBGRA(unsigned int color) { Helper().SetColorBGRA(color, m_alpha, m_alphaMode); }

void COGL_Renderer::BeginLine(const FWK::GPen& pen, bool strip, float widthFactor) {
  // Stipple patterns run from the lowest bit; dash-dot and dash-dot-dot have their own.
  int factor = 0;
  unsigned short pattern = 0;
  switch (pen.GetStyle()) {
    // Each pattern bit covers as many pixels as the factor says. 0xAAAA starts with a gap, giving
    // 1 off and 1 on here and 2 off and 2 on for the long dash; 0x5555 with factor 3 gives 3 on
    // and 3 off. A factor of 0 stands for a solid line.
    case FWK::GPen::DASH: factor = 1, pattern = 0xAAAA; break;
    case FWK::GPen::LONGDASH: factor = 2, pattern = 0xAAAA; break;
    case FWK::GPen::DOT: factor = 3, pattern = 0x5555; break;
    case FWK::GPen::DASHDOT: factor = 1, pattern = 0x18FF; break;     // 8 on, 3 off, 2 on, 3 off
    case FWK::GPen::DASHDOTDOT: factor = 1, pattern = 0x127F; break;  // 7 on, 2 off, 1 on, 2 off, 1 on, 3 off
    default: break;
  }
  if (factor) {
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(factor, pattern);
    m_lineStipple = true;
  }
  // Width and stipple must be set before glBegin, since OpenGL refuses such state changes between
  // glBegin and glEnd.
  glLineWidth(widthFactor * static_cast<float>(pen.GetSize()));
  glBegin(strip ? GL_LINE_STRIP : GL_LINES);
}

void COGL_Renderer::EndLine() {
  // Ends the primitive first, because only then may the stipple and the width be put back to their
  // defaults.
  glEnd();
  if (m_lineStipple) glDisable(GL_LINE_STIPPLE);
  m_lineStipple = false;
  glLineWidth(1.0f);
}

void COGL_Renderer::Vertex(const FWK::Point& p) const {
  // Before the first set-up the viewport size is 0, and the 1 avoids a division by zero. In a
  // viewport 800 wide, x = 200 becomes 0.25.
  const float w = m_viewportWidth ? static_cast<float>(m_viewportWidth) : 1.0f;
  const float h = m_viewportHeight ? static_cast<float>(m_viewportHeight) : 1.0f;
  glVertex2f(static_cast<float>(p.x) / w, static_cast<float>(p.y) / h);
}

// Only emits vertices, so it belongs between BeginLine and EndLine. The points join into one line
// only in strip mode; otherwise they are taken in pairs.
void COGL_Renderer::DrawPolyLine(const std::list<FWK::Point>& points) {
  for (const FWK::Point& p : points) Vertex(p);
}

void COGL_Renderer::DrawLine(const FWK::Point& a, const FWK::Point& b) {
  Vertex(a);
  Vertex(b);
}

void COGL_Renderer::AddPoint(const FWK::Point& p) { Vertex(p); }

// The Begin and End pairs from here on only open and close a primitive; its corners come from
// AddPoint or the other vertex calls in between.
void COGL_Renderer::BeginTriangleFan() { glBegin(GL_TRIANGLE_FAN); }
void COGL_Renderer::EndTriangleFan() { glEnd(); }
void COGL_Renderer::BeginQuad() { glBegin(GL_QUADS); }
void COGL_Renderer::EndQuad() { glEnd(); }
// OpenGL fills a polygon correctly only if it is convex.
void COGL_Renderer::BeginPolygon() { glBegin(GL_POLYGON); }
void COGL_Renderer::EndPolygon() { glEnd(); }

void COGL_Renderer::BeginAlphaMode(float alpha) {
  m_alpha = alpha;
  m_alphaMode = true;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void COGL_Renderer::EndAlphaMode() {
  m_alpha = 1.0f;
  m_alphaMode = false;
  glDisable(GL_BLEND);
}

void COGL_Renderer::EnableTexture2D() { glEnable(GL_TEXTURE_2D); }
void COGL_Renderer::DisableTexture2D() { glDisable(GL_TEXTURE_2D); }
void COGL_Renderer::SetPolygonFill(bool fill) { glPolygonMode(GL_FRONT_AND_BACK, fill ? GL_FILL : GL_LINE); }

void COGL_Renderer::CreateSystemFont(CFont& font, const FWK::GFont& f) {
  const unsigned int style = f.GetStyle();
  // A negative height asks for the character height instead of the cell height, which includes the
  // internal leading. 700 and 400 are the usual bold and normal weights.
  font.CreateFont(-static_cast<int>(f.GetSize()), 0, 0, f.GetAngle(), (style & FWK::GFont::BOLD) ? 700 : 400,
                  (style & FWK::GFont::ITALIC) ? 1 : 0, (style & FWK::GFont::UNDERLINE) ? 1 : 0,
                  (style & FWK::GFont::STRIKEOUT) ? 1 : 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, FF_SWISS, f.GetFaceName());
}

// Makes the key of m_fonts, such as "Face::12::0::1", from the properties CreateSystemFont uses.
// The size is cut to an int in both places, so fonts with one key also share one size.
std::string COGL_Renderer::GetFontName(const FWK::GFont& font) const {
  char key[512];
  std::snprintf(key, sizeof key, "%s::%d::%d::%d", font.GetFaceName(), static_cast<int>(font.GetSize()), font.GetAngle(),
                static_cast<int>(font.GetStyle()));
  return key;
}

void COGL_Renderer::BuildOpenGLFont(const FWK::GFont& font) {
  if (!m_pDC) return;
  HDC memory = CreateCompatibleDC(nullptr);
  CFont system;
  CreateSystemFont(system, font);
  HGDIOBJ old = SelectObject(memory, static_cast<HFONT>(system));
  // One list for each character from 32 to 127. glGenLists returns 0 on failure, which the tests
  // below rely on.
  const GLuint base = glGenLists(96);
  bool ok = base != 0 && wglUseFontBitmapsA(memory, 32, 96, base);
  if (base && !ok) ok = wglUseFontBitmapsA(memory, 32, 96, base);
  // The font must be selected out of the device context before it is deleted, as GDI does not
  // allow deleting a selected one.
  SelectObject(memory, old);
  system.DeleteObject();
  DeleteDC(memory);
  // Stored only on success, so a failed font leaves no entry and PrintText tries to build it again
  // next time.
  if (ok) m_fonts[GetFontName(font)] = base;
  else if (base) glDeleteLists(base, 96);
}

void COGL_Renderer::PrintText(const std::string& text, const FWK::Point& point, const FWK::GFont& font) {
  const std::string key = GetFontName(font);
  if (!m_fonts.count(key)) BuildOpenGLFont(font);
  auto it = m_fonts.find(key);
  if (it == m_fonts.end()) {
    KxDiagnosticAt(KxLevel::Warning, "OGL PrintText error, the font was not found. \n");
    return;
  }
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  const float w = m_viewportWidth ? static_cast<float>(m_viewportWidth) : 1.0f;
  const float h = m_viewportHeight ? static_cast<float>(m_viewportHeight) : 1.0f;
  // The current colour is captured here, so it must be set beforehand. The text is moved down by
  // half the font size: y = 100 with size 20 in a viewport 600 high gives 110 / 600, about 0.183.
  glRasterPos2f(static_cast<float>(point.x) / w,
                (static_cast<float>(point.y) + static_cast<float>(font.GetSize()) / 2.0f) / h);
  // Only characters 32 to 127 have lists of this font; others would call lists that
  // belong to something else.
  std::string shown;
  for (unsigned char c : text)
    if (c >= 32 && c < 128) shown.push_back(static_cast<char>(c));
  glPushAttrib(GL_LIST_BIT);
  // The lists start at character 32, so 'A' (65) calls list base + 33. For a base below 32 the
  // unsigned subtraction wraps, and adding the character code wraps it back.
  glListBase(it->second - 32);
  glCallLists(static_cast<GLsizei>(shown.size()), GL_UNSIGNED_BYTE, shown.data());
  glPopAttrib();
}

// The count must equal the 96 lists reserved in BuildOpenGLFont. The next PrintText builds its
// font anew.
void COGL_Renderer::ResetTextDisplayLists() {
  for (const auto& f : m_fonts) glDeleteLists(f.second, 96);
  m_fonts.clear();
}

void COGL_Renderer::DrawIcon(const FWK::Point& point, const FWK::GIcon& icon) {
  // One texture serves all icons, and each call replaces its contents.
  if (!m_iconTexture) glGenTextures(1, &m_iconTexture);
  glBindTexture(GL_TEXTURE_2D, m_iconTexture);
  const GLsizei iw = static_cast<GLsizei>(icon.GetWidth()), ih = static_cast<GLsizei>(icon.GetHeight());
  // Icon pixels are stored blue, green, red (and alpha), as every 24- and 32-bit raster.
  if (icon.GetBitsPerPixel() == 32)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, iw, ih, 0, GL_BGRA, GL_UNSIGNED_BYTE, icon.GetBuffer());
  else if (icon.GetBitsPerPixel() == 24)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, iw, ih, 0, GL_BGR, GL_UNSIGNED_BYTE, icon.GetBuffer());
  // The default minifying filter expects mipmaps. As none are uploaded, the texture would be
  // incomplete without this setting.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const float vw = m_viewportWidth ? static_cast<float>(m_viewportWidth) : 1.0f;
  const float vh = m_viewportHeight ? static_cast<float>(m_viewportHeight) : 1.0f;
  // A negative position is moved to the edge instead of being cut off: x = -5 becomes 0 and the
  // icon keeps its full width.
  const float x = std::max(0.0f, static_cast<float>(point.x) / vw), y = std::max(0.0f, static_cast<float>(point.y) / vh);
  const float w = static_cast<float>(iw) / vw, h = static_cast<float>(ih) / vh;
  glEnable(GL_TEXTURE_2D);
  // SetPolygonFill may have left outline mode on, which would reduce the icon to its border.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glBindTexture(GL_TEXTURE_2D, m_iconTexture);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(x, y);
  glTexCoord2f(1, 0);
  glVertex2f(x + w, y);
  glTexCoord2f(1, 1);
  glVertex2f(x + w, y + h);
  glTexCoord2f(0, 1);
  glVertex2f(x, y + h);
  glEnd();
  // Later primitives draw untextured.
  glDisable(GL_TEXTURE_2D);
}
