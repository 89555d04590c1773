// The magnifier: a small square window floating inside an image window that shows the
// cell's image around the cursor, magnified, with a scale bar and two zoom texts. It has a
// pipeline and a display state of its own (fed from the same image), so its zoom, pan and
// inversion never touch the cell. CBaseWnd is an image window with its own display state,
// overlay manager and pipeline; CMagnifyWnd is the magnifier built on it.
#pragma once

#include <viewer/CParametresImage.h>

#include <imagebank/CGZoomBuffer.h>
#include <mfc/CDC.h>
#include <mfcui/CWnd.h>
#include <rastercore/TI_Mat.h>

#include <memory>

class CGWnd;
class CVARNImage;
class CViewerImage;
class GE_Base;
class GE_Manager;
class RPL_Pipeline;

class CBaseWnd : public CWnd {
 public:
  CBaseWnd();
  ~CBaseWnd() override;
  CBaseWnd(const CBaseWnd&) = delete;
  CBaseWnd& operator=(const CBaseWnd&) = delete;

  // The image to show; null when none.
  virtual CViewerImage* GetImage() = 0;
  // The client size less the border on each side.
  virtual void GetViewSize(int& width, int& height);
  // Feeds the pipeline from a frame of the image with the display state and three element
  // managers; false when nothing was fed.
  virtual bool SetImage(bool refill, int frame, CVARNImage* object, CParametresImage* state,
                        std::shared_ptr<GE_Manager> first, std::shared_ptr<GE_Manager> second,
                        std::shared_ptr<GE_Manager> third);
  // Called when the window has been created.
  virtual void CreateElements() {}
  // The zoom of the window's own state before each feed (nothing in the base).
  virtual void AdjustZoom() {}

  // Built on first use (null without image).
  RPL_Pipeline* GetPipeline();
  CParametresImage* GetParametres() { return &m_state; }
  void SetParametres(const CParametresImage* state);
  std::shared_ptr<GE_Manager> GetGEManager() const { return m_geManager; }
  void SetBorderWidth(int width) { m_nBorderWidth = width; }
  int GetBorderWidth() const { return m_nBorderWidth; }
  TI_Mat GetImageToScreen() const { return m_matImageToScreen; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCTA cs);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

  // The stages' settings from the display state, then the render on the context.
  void Render(CDC* dc, CViewerImage* image, CVARNImage* object);

  std::shared_ptr<GE_Manager> m_geManager;
  RPL_Pipeline* m_pPipeline = nullptr;
  CParametresImage m_state;
  CGZoomBuffer m_zoomBuffer;
  TI_Mat m_matSaved;
  TI_Mat m_matImageToScreen;
  int m_nBorderWidth = 0;
};

class CMagnifyWnd : public CBaseWnd {
 public:
  CMagnifyWnd() = default;
  ~CMagnifyWnd() override = default;

  CViewerImage* GetImage() override;
  bool SetImage(bool refill, int frame, CVARNImage* object, CParametresImage* state,
                std::shared_ptr<GE_Manager> first, std::shared_ptr<GE_Manager> second,
                std::shared_ptr<GE_Manager> third) override;
  void CreateElements() override;
  void AdjustZoom() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  void SetImageWnd(CGWnd* wnd) { m_pImageWnd = wnd; }
  void SetSize(int width, int height) {
    m_nWidth = width;
    m_nHeight = height;
  }
  void GetSize(int& width, int& height) const {
    width = m_nWidth;
    height = m_nHeight;
  }
  float GetZoomFactor() const { return m_fZoomFactor; }
  void SetZoomFactor(float factor) { m_fZoomFactor = factor; }
  // Centres the magnifier on a point of the image window's client area, and its view on
  // the image point under it.
  void MoveTo(int x, int y);
  // The wanted size around the current centre (nothing for 0 x 0).
  void ApplySize();
  // Paints now and has the image window redraw where the magnifier was.
  void Refresh();

 private:
  static bool ScaleTextCallback(void* user, GE_Base* element);
  static bool ZoomTextCallback(void* user, GE_Base* element);

  CGWnd* m_pImageWnd = nullptr;
  int m_nWidth = 0, m_nHeight = 0;
  float m_fZoomFactor = 1.8f;
};
