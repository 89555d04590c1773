// The image windows of the 3D views. Both pipelines start with a rendering stage over the
// window's renderer: the quick one (pipeline 0, on the user-interface thread while the
// user drags) projects the reduced volume, the full one (pipeline 1) projects the whole
// volume on the background worker and is finished on the user-interface thread by
// message 1036. The graphic elements and the blit follow as in every display window.
// DDD_MIPWindow shows the maximum (or average) projection, DDD_VolRWindow the volume
// rendering.
#pragma once

#include <tissue3d/DDD_Renderer.h>

#include <raycaster/Vol_Window.h>

#include <array>
#include <memory>

class DDD_Params;
class DDD_RenderStage;
class TI_RealBitVol;
class TI_VolData;
class DDD_WndManager;

class DDD_Window : public Vol_Window {
  DECLARE_DYNAMIC(DDD_Window)

 public:
  explicit DDD_Window(DDD_WndManager* manager);
  ~DDD_Window() override;

  // Hands the current view, volume, tissue and preset to the rendering stages first (the
  // stages render again only when one of them changed).
  bool Draw(int pass) override;

  // The wheel the host hands over zooms the view (through the window manager).
  bool MyMouseWheel(UINT flags, short delta, CPoint point) override;
  // The rendering presets of the volume-rendering menus; the rest as every display window.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  // The geometry of the last full picture (of the quick one before the first).
  TI_Mat GetPhys2Screen() override;
  TI_VolData* GetVolData() override;

  // How many pictures each pipeline's rendering stage made (0 quick, 1 full).
  int GetRenderCount(int index) const;
  // Whether the full-quality picture has been finished on the screen since the flag was
  // last cleared (user-interface thread: set while handling 1035 or 1036).
  bool IsFullPictureShown() const { return m_fullShown; }
  void ClearFullPictureShown() { m_fullShown = false; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The tissue's mask cut by the clipping sphere and the clipping plane, those that are on
  // (tissue null: the clipping alone).
  std::shared_ptr<TI_RealBitVol> ClippedMask(TI_VolData* volume, const std::shared_ptr<TI_RealBitVol>& tissue,
                                             const DDD_Params& params);

 protected:
  void CreatePipeline(int index) override;

 private:
  void UpdateStages();
  // Draws the outline of the volume-of-interest drag in progress over the window.
  void DrawVoiOutline();

  std::unique_ptr<DDD_Renderer> m_renderer;
  std::shared_ptr<TI_RealBitVol> m_clipped;  // the last clipped mask and what it was made of
  std::array<float, 13> m_clippedKey;
  const void* m_clippedFrom;
  DDD_RenderStage* m_renderStages[2];  // owned by the pipelines
  std::array<unsigned int, 8> m_lastKey;
  const void* m_lastVolume;
  const void* m_lastMask;
  int m_lastPreset;
  bool m_fullShown;
};

class DDD_MIPWindow : public DDD_Window {
  DECLARE_DYNAMIC(DDD_MIPWindow)

 public:
  explicit DDD_MIPWindow(DDD_WndManager* manager) : DDD_Window(manager) {}
};

class DDD_VolRWindow : public DDD_Window {
  DECLARE_DYNAMIC(DDD_VolRWindow)

 public:
  explicit DDD_VolRWindow(DDD_WndManager* manager) : DDD_Window(manager) {}
};
