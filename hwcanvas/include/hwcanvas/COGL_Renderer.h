// The OpenGL state of one window: its context on the window's device context, the image
// texture (the back image), the shader program that turns grey values into the monitor's
// colours, bitmap-font display lists, and the primitives the drawing surface draws
// graphic elements with. The view adapters complete it (context, shaders, texture).
// Coordinates given to the primitives are window pixels, x right and y down.
#pragma once

#include <hwcanvas/COGL_RenderingHelper.h>

#include <foundation/GBrush.h>
#include <foundation/GFont.h>
#include <foundation/GIcon.h>
#include <foundation/GObject.h>
#include <foundation/GPen.h>
#include <foundation/GPoint.h>
#include <rastercore/TI_Raster.h>

#include <list>
#include <map>
#include <string>

class CDC;
class CFont;

class COGL_Renderer : public FWK::GObject {
 public:
  COGL_Renderer() = default;
  COGL_Renderer(const COGL_Renderer& other) = default;
  COGL_Renderer& operator=(const COGL_Renderer& other) = default;
  ~COGL_Renderer() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override { return "COGL_Renderer"; }

  virtual void InitializeDrawingContext() {}
  // Makes the context current (with the 2D drawing state and the window's viewport when
  // setup is true). A failing set-up leaves nothing current and rethrows.
  virtual void SetupDrawingContext(bool setup);
  virtual void FlushBuffers(TI_Raster* raster);
  virtual void ResetDrawingContext();
  virtual void ReleaseDrawingContext();
  virtual std::string GetFragmentShaderProgram() { return std::string(); }
  virtual std::string GetVertexShaderProgram() { return std::string(); }
  // Compiles and links the adapter's shaders; a shader that does not compile or a program
  // that does not link is released and thrown as a COGL_ManagerException (the device then
  // draws with GDI).
  virtual void InitializeShaderProgram();
  virtual void SetupShadingContext();
  virtual void ResetShadingContext();
  virtual void InitializeShaderParameters() {}
  virtual void SetShaderParameters(TI_Raster*) {}
  virtual void ReleaseShadingContext();
  virtual unsigned int GetPBOWorkingMode();
  virtual void InitializePBOs(TI_Raster* raster);
  virtual void UpdatePBOs(TI_Raster* raster);
  virtual void FlushPBOs(TI_Raster* raster);
  virtual void ReleasePBOs();
  virtual unsigned int GetTextureFormat() { return 0; }
  virtual void InitializeTexture(TI_Raster*) { m_backImageChanged = false; }
  virtual void UpdateTexture(TI_Raster*) { m_backImageChanged = false; }
  virtual void ReleaseTexture();
  virtual void DrawTexture() {}

  void SetCDC(CDC* dc);
  HGLRC GetRenderingContext() const { return m_hGLRC; }
  bool IsRendering() const { return m_rendering; }
  void DrawBackImage(TI_Raster* raster);
  void InvalidateBackImage() { m_backImageChanged = true; }

  void SetColor(const FWK::GPen& pen);
  void SetColor(const FWK::GBrush& brush);
  // Colours are the framework's 0x00BBGGRR.
  void SetColorBGRA(unsigned int color);
  void BeginLine(const FWK::GPen& pen, bool strip, float widthFactor);
  void EndLine();
  void DrawPolyLine(const std::list<FWK::Point>& points);
  void DrawLine(const FWK::Point& a, const FWK::Point& b);
  void AddPoint(const FWK::Point& p);
  void BeginTriangleFan();
  void EndTriangleFan();
  void BeginQuad();
  void EndQuad();
  void BeginPolygon();
  void EndPolygon();
  void BeginAlphaMode(float alpha);
  void EndAlphaMode();
  void EnableTexture2D();
  void DisableTexture2D();
  void SetPolygonFill(bool fill);
  void CreateSystemFont(CFont& font, const FWK::GFont& framework);
  void BuildOpenGLFont(const FWK::GFont& font);
  std::string GetFontName(const FWK::GFont& font) const;
  void PrintText(const std::string& text, const FWK::Point& point, const FWK::GFont& font);
  void ResetTextDisplayLists();
  void DrawIcon(const FWK::Point& point, const FWK::GIcon& icon);

  // Read by the adapters and the tests.
  int GetViewportWidth() const { return m_viewportWidth; }
  int GetViewportHeight() const { return m_viewportHeight; }
  bool IsShaderProgramReady() const { return m_shaderProgramReady; }
  bool IsBackImageChanged() const { return m_backImageChanged; }
  bool IsPBOUploadPending() const { return m_pboUploadPending; }
  bool HasFont(const FWK::GFont& font) const { return m_fonts.count(GetFontName(font)) != 0; }

 protected:
  COGL_RenderingHelper& Helper() const { return COGL_SingletonFacade::GetOGLRenderer(); }
  HDC Handle() const;

  CDC* m_pDC = nullptr;
  // The window the lent contexts draw on, and a context of its own taken only while the
  // destructor releases the OpenGL objects.
  HWND m_window = nullptr;
  HDC m_ownDC = nullptr;
  HGLRC m_hGLRC = nullptr;
  int m_viewportX = 0;
  int m_viewportY = 0;
  int m_viewportWidth = 0;
  int m_viewportHeight = 0;
  bool m_rendering = false;
  bool m_backImageChanged = false;
  bool m_pboUploadPending = false;
  bool m_shaderProgramReady = false;
  bool m_pbosReady = false;
  bool m_textureReady = false;
  bool m_shadingUsed = false;
  unsigned int m_program = 0;
  unsigned int m_vertexShader = 0;
  unsigned int m_fragmentShader = 0;
  bool m_pboMode = false;
  unsigned int m_pbos[2] = {0, 0};
  int m_currentBuffer = 0;
  int m_nextBuffer = 0;
  unsigned int m_imageTexture = 0;
  unsigned int m_iconTexture = 0;
  bool m_lineStipple = false;
  bool m_alphaMode = false;
  float m_alpha = 1.0f;
  std::map<std::string, unsigned int> m_fonts;

 private:
  void Vertex(const FWK::Point& p) const;
};
