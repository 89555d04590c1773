// The rendering engine of the 3D views: maximum-intensity projection, average (sum)
// projection and volume rendering of a 16-bit volume seen from any direction, through the
// shear-warp projectors of the volume core. A quick picture comes from a volume reduced by
// two (or more) on every axis (made once per volume), the full picture from the volume itself; both
// land in a 24-bit interleaved raster of the caller's size, grey levels windowed in
// Hounsfield units for the projections, colours of the transfer function for rendering.
#pragma once

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>

#include <memory>

class TI_RealBitVol;
class TI_VolData;

// What the view shows.
enum DDD_Projection : int { DDD_PROJ_MIP = 0, DDD_PROJ_SUM = 1, DDD_PROJ_VOLR = 2 };

// Transfer-function presets of the volume rendering (Hounsfield ranges of the tissue).
enum DDD_Preset : int { DDD_PRESET_BONE = 1, DDD_PRESET_VESSELS = 2, DDD_PRESET_SOFT_TISSUE = 3 };

// The viewing geometry and grey windowing of one picture.
struct DDD_View {
  // Rows in patient coordinates (millimetres): the screen's x axis (to the right), its y
  // axis (downwards) and the viewing direction (into the screen). The default is the
  // anterior view: patient left on screen right, head up, looking towards posterior.
  TI_Mat axes = AnteriorAxes();
  float zoom = 1.0f;  // 1: the volume's bounding sphere fills the raster's shorter side
  int centre = 40;    // grey windowing of the projections, Hounsfield units
  int width = 400;
  bool inverted = false;
  // The picture moved on the screen, millimetres at the volume's centre along the screen's
  // x (to the right) and y (downwards) axes: what lay at the raster's centre moves by that.
  float panX = 0.0f;
  float panY = 0.0f;

  static TI_Mat AnteriorAxes();
};

class DDD_Renderer {
 public:
  DDD_Renderer();
  DDD_Renderer(const DDD_Renderer&) = delete;
  DDD_Renderer& operator=(const DDD_Renderer&) = delete;
  ~DDD_Renderer();

  // The volume (not owned; it must outlive the renderer or be replaced first).
  void SetVolume(TI_VolData* volume);
  TI_VolData* GetVolume() const { return m_volume; }
  // Voxels outside the mask are not shown (null: the whole volume).
  void SetMask(std::shared_ptr<TI_RealBitVol> mask);
  void SetProjection(DDD_Projection projection) { m_projection = projection; }
  DDD_Projection GetProjection() const { return m_projection; }
  // A transfer-function preset in Hounsfield units, placed on the volume's stored values.
  void SetPreset(int preset);
  int GetPreset() const { return m_preset; }
  // The window (Hounsfield units) at which a preset stands unmoved: the view's window
  // moves the transfer function by its centre and stretches it by its width.
  static bool GetPresetWindow(int preset, int& centre, int& width);

  // Renders into out (24-bit interleaved, the caller's size, rows from the bottom up as
  // the display's pictures run). False when there is no
  // volume or raster, or when the pass was interrupted (the raster is then incomplete).
  bool Render(const DDD_View& view, bool quick, TI_Raster* out);

  // Patient millimetres to output pixels of the last picture of that quality (row
  // vectors on the left; pixel rows counted from the top); the identity before the first.
  TI_Mat GetPhysToScreen(bool quick) const;

  // The headlight shading of the volume rendering (on at start).
  void SetLighting(bool on) { m_lighting = on; }
  bool GetLighting() const { return m_lighting; }

  // The volume of the quick pass is reduced by this factor on every axis (2, 3 or 4).
  void SetQuickReduction(int factor);
  int GetQuickReduction() const { return m_reduction; }

  // A new renderer that shows what this one shows (volume, mask, projection, preset,
  // quick reduction, lighting) with projectors of its own: it can render while this one
  // is in use elsewhere. The caller owns it.
  std::unique_ptr<DDD_Renderer> CloneSettings() const;
  // The full pass no longer stops at an interrupt request: its pictures are always whole.
  void DisableInterrupts();

  // Millimetres per output pixel of a w x h picture of the volume at that zoom.
  static float PixelSize(TI_VolData* volume, float zoom, int w, int h);

  // The base scale: at zoom 1 the volume's diagonal spans this share of the raster.
  static constexpr float kBaseZoom = 1.6f;

 private:
  struct Impl;
  TI_VolData* Reduced(bool maximum);
  void WindowToGrey(const DDD_View& view, const TI_Raster& projection, TI_Raster* out);

  std::unique_ptr<Impl> m_impl;
  TI_VolData* m_volume;
  std::shared_ptr<TI_RealBitVol> m_mask;
  DDD_Projection m_projection;
  int m_preset;
  int m_reduction;
  bool m_lighting;
};
