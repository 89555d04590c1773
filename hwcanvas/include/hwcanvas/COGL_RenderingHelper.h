// The process-wide keeper of the current OpenGL state (device context, OpenGL context,
// shader program in use) and the one maker of contexts, shaders, pixel buffers, textures
// and full-window quads. User-interface thread only.
#pragma once

#include <hwcanvas/COGL_Exceptions.h>
#include <hwcanvas/COGL_MonitorsHelper.h>

#include <foundation/GBrush.h>
#include <foundation/GPen.h>
#include <foundation/Singleton.h>
#include <user/wgl.h>

#include <list>
#include <string>

class COGL_RenderingHelper : public FWK::Singleton<COGL_RenderingHelper> {
 public:
  COGL_RenderingHelper() = default;
  virtual ~COGL_RenderingHelper() = default;
  COGL_RenderingHelper(const COGL_RenderingHelper&) = delete;
  COGL_RenderingHelper& operator=(const COGL_RenderingHelper&) = delete;

  // Sets the format on the context's window and makes an OpenGL context for it (clear
  // colour transparent black, left not current); null on failure, after a message.
  HGLRC CreateOpenGLRenderingContext(HDC dc, int pixelFormat);
  void glSetCurrentRenderingContext(HDC dc, HGLRC rc);
  void glReleaseCurrentRenderingContext(HDC dc, HGLRC rc);
  void glDeleteRenderingContext(HGLRC rc);
  // The 2D drawing state: x to the right and y downwards over [0, 1]. Throws
  // COGL_BadHandlesException on unset contexts.
  void glSetupDrawingContext();
  void glSetViewport(int x, int y, int width, int height);
  // Flushes and swaps the remembered device context; throws on unset contexts.
  void glFlushBackBuffer();

  bool CreateAndCompileVertexShader(const std::string& source, unsigned int& id);
  bool CreateAndCompileFragmentShader(const std::string& source, unsigned int& id);
  void DeleteShader(unsigned int id);
  void DeleteVertexShader(unsigned int id) { DeleteShader(id); }
  void DeleteFragmentShader(unsigned int id) { DeleteShader(id); }
  bool CreateAndCompileProgramShader(const std::list<unsigned int>& shaders, unsigned int& id);
  void DeleteProgramShader(unsigned int id);
  void glUseShadingProgram(unsigned int id);
  void glReleaseShadingProgram(unsigned int id);

  // A pixel-unpack buffer of `size` bytes (usage e.g. GL_STREAM_DRAW), left unbound.
  void CreateAndBindPBO(unsigned int& id, unsigned int usage, long size, const void* data);
  unsigned int CreateAPLPHA16UITexture(const void* data, int width, int height);
  unsigned int Create16BitsLuminanceTexture(const void* data, int width, int height);
  void ReleaseTexture(unsigned int id);
  void DrawUntexturedQuad();
  void DrawTexturedQuad();

  // Colours are 0xAABBGGRR (the framework's colour references, alpha in the top byte).
  static void GetColorComponents(unsigned int color, float& red, float& green, float& blue, float& alpha);
  void SetColor(const FWK::GPen& pen, float alpha, bool useAlpha);
  void SetColor(const FWK::GBrush& brush, float alpha, bool useAlpha);
  void SetColorBGRA(unsigned int color, float alpha, bool useAlpha);

  HDC GetCurrentDC() const { return m_dc; }
  HGLRC GetCurrentRC() const { return m_rc; }
  unsigned int GetCurrentProgram() const { return m_program; }

 private:
  bool CreateAndCompileShader(const std::string& source, unsigned int kind, unsigned int& id);
  std::string GetInfoLog(unsigned int id);
  void CheckGLContextIsSet(const char* operation);

  HDC m_dc = nullptr;
  HGLRC m_rc = nullptr;
  unsigned int m_program = 0;
};

// The process-wide objects of the OpenGL device.
class COGL_SingletonFacade {
 public:
  static COGL_RenderingHelper& GetOGLRenderer() { return COGL_RenderingHelper::instance(); }
  // Made on first use, which enumerates the desktop's monitors.
  static COGL_MonitorsHelper& GetMonitorsHelper() { return COGL_MonitorsHelper::instance(); }
};
