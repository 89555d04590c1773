/*
 * Shows greyscale rasters of more than 8 bits through OpenGL, with one renderer for each of two
 * board vendors. The NVIDIA renderer uploads the raw integer levels and lets its fragment shader
 * turn them into nearly grey 8-bit colours from a table of 1024 entries. The ATI renderer uploads
 * normalised 16-bit luminance and writes it unchanged into a 30-bit pixel format. Both supply
 * steps for COGL_Renderer and share its context, program and image texture. Uniform locations need
 * a linked program, and setting the uniforms needs that program in use.
 */
#include <hwcanvas/COGL_ViewAdapters.h>

#include <GL/glew.h>

#include <mfc/CDC.h>

#include <cstring>

namespace {

// The first used monitor (display-name order), or null.
const COGL_MonitorCapabilities* FirstUsedMonitor() {
  const auto& used = COGL_SingletonFacade::GetMonitorsHelper().GetUsedMonitorsMap();
  return used.empty() ? nullptr : used.begin()->second;
}

// The fragment-program state exists only where the driver has the extension.
bool HasFragmentProgramNV() { return glewIsSupported("GL_NV_fragment_program") != 0; }

}  // namespace

// ---- NVIDIA ------------------------------------------------------------------------------

const std::array<std::array<uint8_t, 3>, 1024>& COGL_NVidiaViewAdapter::PseudoGreyTable() {
  // Between grey k and grey k + 1 lie three colours one step above k in red, green, or
  // green and blue (luminance k + 0.299, + 0.587, + 0.701). Around the levels 125 the
  // steps are blue, red, green; where the greys 42, 43, 127, 128, 212 and 213 are left
  // out, each of the three steps they span has four colours (red, green, green and
  // blue, red and green: + 0.886) so that the table fills 1024 entries.
  static const std::array<std::array<uint8_t, 3>, 1024> table = [] {
    std::array<std::array<uint8_t, 3>, 1024> t{};
    size_t n = 0;
    auto add = [&](int r, int g, int b) { t[n++] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)}; };
    auto skipped = [](int k) { return k == 42 || k == 43 || k == 127 || k == 128 || k == 212 || k == 213; };
    // The table is filled exactly: 256 greys less 6 left out are 250, 255 steps of 3 colours are
    // 765, and 9 wide steps add one each, together 1024. The index n is not checked, so a change
    // to the skipped greys or wide steps must keep this sum. The first entries are (0,0,0),
    // (1,0,0), (0,1,0), (0,1,1), (1,1,1).
    for (int k = 0; k <= 255; ++k) {
      if (!skipped(k)) add(k, k, k);
      if (k == 255) break;
      // Leaving out 42 and 43 widens the steps 41, 42 and 43, so each pair of skipped greys gives
      // three wide steps and loses two entries.
      const bool wide = skipped(k) || skipped(k + 1);
      // Blue adds 0.114, red 0.299 and green 0.587, so the luminance still rises from entry to
      // entry.
      if (k == 124 || k == 125) {
        add(k, k, k + 1);
        add(k + 1, k, k);
        add(k, k + 1, k);
      } else {
        add(k + 1, k, k);
        add(k, k + 1, k);
        add(k, k + 1, k + 1);
        if (wide) add(k + 1, k + 1, k);
      }
    }
    return t;
  }();
  return table;
}

bool COGL_NVidiaViewAdapter::IsKindOf(const char* name) const {
  return (name && std::strcmp(name, "COGL_NVidiaViewAdapter") == 0) || COGL_Renderer::IsKindOf(name);
}

void COGL_NVidiaViewAdapter::InitializeDrawingContext() {
  // An existing context is kept. With no used monitor it stays null, and a later call tries again.
  if (m_hGLRC) return;
  if (const COGL_MonitorCapabilities* m = FirstUsedMonitor())
    m_hGLRC = Helper().CreateOpenGLRenderingContext(Handle(), m->GetThirtyTwoBitsPixelFormatIndex());
}

void COGL_NVidiaViewAdapter::FlushBuffers(TI_Raster*) {
  Helper().glFlushBackBuffer();
  Helper().glFlushBackBuffer();
}

// A level v is divided by lutNbEntries and looked up in the table: with 1024 entries, level 512
// gives 0.5 and so entry 512. The bilinear branch mixes four texels by hand, because integer
// textures cannot be filtered by the hardware. This class looks up no location for doBilinear,
// lutOffset and lutScale, which start from the initialisers written here.
std::string COGL_NVidiaViewAdapter::GetFragmentShaderProgram() {
  return "#version 120\n"
         "#extension GL_EXT_gpu_shader4 : enable\n"
         "uniform usampler2D image;\n"
         "uniform sampler1D lut;\n"
         "uniform vec2 textureSize;\n"
         "uniform bool doBilinear = false;\n"
         "uniform float lutOffset = 0.0;\n"
         "uniform float lutScale = 1.0;\n"
         "uniform float lutNbEntries = 4096.0;\n"
         "void main() {\n"
         "  vec2 t = gl_TexCoord[0].st;\n"
         "  float n = 1.0 / lutNbEntries;\n"
         "  float grey;\n"
         "  if (doBilinear) {\n"
         "    vec2 f = fract(t * textureSize);\n"
         "    vec2 texel = 1.0 / textureSize;\n"
         "    float a = float(texture2D(image, t).a) * n;\n"
         "    float b = float(texture2D(image, t + vec2(texel.x, 0.0)).a) * n;\n"
         "    float c = float(texture2D(image, t + vec2(0.0, texel.y)).a) * n;\n"
         "    float d = float(texture2D(image, t + texel).a) * n;\n"
         "    grey = mix(mix(a, b, f.x), mix(c, d, f.x), f.y);\n"
         "  } else {\n"
         "    grey = float(texture2D(image, t).a) * n;\n"
         "  }\n"
         "  vec4 colour = texture1D(lut, (grey - lutOffset) * lutScale);\n"
         "  gl_FragColor = vec4(colour.rgb, 1.0);\n"
         "}\n";
}

// Must be paired with ResetShadingContext, as glUseShadingProgram throws while another program is
// still recorded as in use.
void COGL_NVidiaViewAdapter::SetupShadingContext() {
  if (HasFragmentProgramNV()) glEnable(GL_FRAGMENT_PROGRAM_NV);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_1D);
  Helper().glUseShadingProgram(m_program);
}

void COGL_NVidiaViewAdapter::ResetShadingContext() {
  Helper().glReleaseShadingProgram(m_program);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_1D);
  if (HasFragmentProgramNV()) glDisable(GL_FRAGMENT_PROGRAM_NV);
}

void COGL_NVidiaViewAdapter::InitializeShaderParameters() {
  // A uniform the linker removed as unused gives location -1, which the glUniform calls silently
  // ignore.
  m_textureSizeLocation = glGetUniformLocation(m_program, "textureSize");
  m_lutEntriesLocation = glGetUniformLocation(m_program, "lutNbEntries");
  m_imageLocation = glGetUniformLocation(m_program, "image");
  m_lutLocation = glGetUniformLocation(m_program, "lut");
}

void COGL_NVidiaViewAdapter::SetShaderParameters(TI_Raster* raster) {
  glUniform2f(m_textureSizeLocation, static_cast<float>(raster->width), static_cast<float>(raster->height));
  // Replaces the shader's default of 4096, so that the 10-bit levels 0 to 1023 span the whole
  // table.
  glUniform1f(m_lutEntriesLocation, 1024.0f);
  // Samplers take the number of a texture unit, not a texture id: the image is on unit 0 and the
  // table on unit 1, matching the binds below.
  glUniform1i(m_imageLocation, 0);
  glUniform1i(m_lutLocation, 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_imageTexture);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_1D, m_lutTexture);
  // Unit 0 is made active again because UpdateTexture and DrawTexture bind the image to whichever
  // unit is active.
  glActiveTexture(GL_TEXTURE0);
}

unsigned int COGL_NVidiaViewAdapter::GetTextureFormat() { return GL_ALPHA_INTEGER_EXT; }

void COGL_NVidiaViewAdapter::InitializeTexture(TI_Raster* raster) {
  // The table does not depend on the raster, so it is uploaded once and kept until ReleaseTexture.
  if (!m_lutReady) {
    // The alpha bytes stay 0, which does no harm as the shader writes its own alpha of 1.0.
    std::array<uint8_t, 1024 * 4> rgba{};
    const auto& table = PseudoGreyTable();
    for (size_t i = 0; i < 1024; ++i) {
      rgba[4 * i] = table[i][0];
      rgba[4 * i + 1] = table[i][1];
      rgba[4 * i + 2] = table[i][2];
    }
    glGenTextures(1, &m_lutTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, m_lutTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Neighbouring entries differ in single colour channels, so they must be picked exactly.
    // Interpolation would blend them and lose the fine steps.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    m_lutReady = true;
  }
  // The table upload leaves unit 1 active; without this the image would be bound there, over the
  // table.
  glActiveTexture(GL_TEXTURE0);
  m_imageTexture = Helper().CreateAPLPHA16UITexture(raster->data, raster->width, raster->height);
  m_textureReady = true;
  COGL_Renderer::InitializeTexture(raster);
}

void COGL_NVidiaViewAdapter::UpdateTexture(TI_Raster* raster) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, m_imageTexture);
  // Specifying the whole image again, rather than a part of it, allows the raster to have changed
  // its size since the last upload.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA16UI_EXT, raster->width, raster->height, 0, GetTextureFormat(),
               GL_UNSIGNED_SHORT, raster->data);
  glDisable(GL_TEXTURE_2D);
  COGL_Renderer::UpdateTexture(raster);
}

void COGL_NVidiaViewAdapter::ReleaseTexture() {
  COGL_Renderer::ReleaseTexture();
  if (m_lutTexture) glDeleteTextures(1, &m_lutTexture);
  m_lutTexture = 0;
  // Clearing the flag along with the id makes the next InitializeTexture build the table anew.
  m_lutReady = false;
}

void COGL_NVidiaViewAdapter::DrawTexture() {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, m_imageTexture);
  Helper().DrawTexturedQuad();
  glDisable(GL_TEXTURE_2D);
}

// ---- ATI ---------------------------------------------------------------------------------

bool COGL_ATIViewAdapter::IsKindOf(const char* name) const {
  return (name && std::strcmp(name, "COGL_ATIViewAdapter") == 0) || COGL_Renderer::IsKindOf(name);
}

void COGL_ATIViewAdapter::InitializeDrawingContext() {
  if (m_hGLRC) return;
  if (const COGL_MonitorCapabilities* m = FirstUsedMonitor())
    m_hGLRC = Helper().CreateOpenGLRenderingContext(Handle(), m->GetThirtyBitsPixelFormatIndex());
}

void COGL_ATIViewAdapter::FlushBuffers(TI_Raster*) {
  Helper().glFlushBackBuffer();
  Helper().glFlushBackBuffer();
}

// The texture position comes from the pixel's place in the window, not from the quad's texture
// coordinates. Window coordinates start at the bottom left with pixel centres at .5, so with a
// width of 1000 the first pixel reads 0.0005, the centre of texel 0. Raster and window pixels thus
// match one to one, with the first row at the bottom. Pixels beyond the raster repeat its edge, as
// the texture is clamped.
std::string COGL_ATIViewAdapter::GetFragmentShaderProgram() {
  return "#version 120\n"
         "uniform int width;\n"
         "uniform int height;\n"
         "uniform sampler2D lumSample;\n"
         "void main() {\n"
         "  vec2 t = vec2(gl_FragCoord.x / float(width), gl_FragCoord.y / float(height));\n"
         "  vec4 sample = texture2D(lumSample, t);\n"
         "  gl_FragColor = vec4(sample.r, sample.r, sample.r, 1.0);\n"
         "}\n";
}

// Only the position is passed on, since the fragment shader needs no texture coordinates.
std::string COGL_ATIViewAdapter::GetVertexShaderProgram() {
  return "#version 120\n"
         "void main() { gl_Position = ftransform(); }\n";
}

void COGL_ATIViewAdapter::InitializeShaderParameters() {
  m_widthLocation = glGetUniformLocation(m_program, "width");
  m_heightLocation = glGetUniformLocation(m_program, "height");
  glActiveTexture(GL_TEXTURE0);
  m_lumSampleLocation = glGetUniformLocation(m_program, "lumSample");
}

void COGL_ATIViewAdapter::SetShaderParameters(TI_Raster* raster) {
  glUniform1i(m_widthLocation, raster->width);
  glUniform1i(m_heightLocation, raster->height);
  // The sampler reads unit 0, so the image has to be bound while that unit is active.
  glUniform1i(m_lumSampleLocation, 0);
}

unsigned int COGL_ATIViewAdapter::GetTextureFormat() { return GL_LUMINANCE; }

void COGL_ATIViewAdapter::InitializeTexture(TI_Raster* raster) {
  m_imageTexture = Helper().Create16BitsLuminanceTexture(raster->data, raster->width, raster->height);
  m_textureReady = true;
  COGL_Renderer::InitializeTexture(raster);
}

void COGL_ATIViewAdapter::UpdateTexture(TI_Raster* raster) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, m_imageTexture);
  // The values are normalised on upload, so 65535 is full white and a raster using only the low
  // bits would look dark.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE16, raster->width, raster->height, 0, GetTextureFormat(),
               GL_UNSIGNED_SHORT, raster->data);
  glDisable(GL_TEXTURE_2D);
  COGL_Renderer::UpdateTexture(raster);
}

void COGL_ATIViewAdapter::DrawTexture() {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, m_imageTexture);
  Helper().DrawTexturedQuad();
  glDisable(GL_TEXTURE_2D);
}
