// The two 10-bit display paths of the renderer. NVIDIA: a 32-bit format, the image as a
// 16-bit integer texture of 10-bit grey levels shown through the pseudo-grey table (1024
// near-grey colours of strictly rising luminance). ATI: the 30-bit format, the image as a
// 16-bit luminance texture written into red, green and blue.
#pragma once

#include <hwcanvas/COGL_Renderer.h>

#include <array>
#include <cstdint>

class COGL_NVidiaViewAdapter : public COGL_Renderer {
 public:
  COGL_NVidiaViewAdapter() { m_shadingUsed = true; }
  COGL_NVidiaViewAdapter(const COGL_NVidiaViewAdapter&) = default;
  COGL_NVidiaViewAdapter& operator=(const COGL_NVidiaViewAdapter&) = default;
  ~COGL_NVidiaViewAdapter() override = default;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override { return "COGL_NVidiaViewAdapter"; }
  void InitializeDrawingContext() override;
  void FlushBuffers(TI_Raster* raster) override;
  std::string GetFragmentShaderProgram() override;
  void SetupShadingContext() override;
  void ResetShadingContext() override;
  void InitializeShaderParameters() override;
  void SetShaderParameters(TI_Raster* raster) override;
  unsigned int GetTextureFormat() override;
  void InitializeTexture(TI_Raster* raster) override;
  void UpdateTexture(TI_Raster* raster) override;
  void ReleaseTexture() override;
  void DrawTexture() override;

  // Entry i: red, green, blue of grey level i (0 to 1023).
  static const std::array<std::array<uint8_t, 3>, 1024>& PseudoGreyTable();

 private:
  int m_textureSizeLocation = -1;
  int m_lutEntriesLocation = -1;
  int m_imageLocation = -1;
  int m_lutLocation = -1;
  bool m_lutReady = false;
  unsigned int m_lutTexture = 0;
};

class COGL_ATIViewAdapter : public COGL_Renderer {
 public:
  COGL_ATIViewAdapter() { m_shadingUsed = true; }
  COGL_ATIViewAdapter(const COGL_ATIViewAdapter&) = default;
  COGL_ATIViewAdapter& operator=(const COGL_ATIViewAdapter&) = default;
  ~COGL_ATIViewAdapter() override = default;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override { return "COGL_ATIViewAdapter"; }
  void InitializeDrawingContext() override;
  void FlushBuffers(TI_Raster* raster) override;
  std::string GetFragmentShaderProgram() override;
  std::string GetVertexShaderProgram() override;
  void InitializeShaderParameters() override;
  void SetShaderParameters(TI_Raster* raster) override;
  unsigned int GetTextureFormat() override;
  void InitializeTexture(TI_Raster* raster) override;
  void UpdateTexture(TI_Raster* raster) override;
  void DrawTexture() override;

 private:
  int m_widthLocation = -1;
  int m_heightLocation = -1;
  int m_lumSampleLocation = -1;
};
