// The child window of an image window that shows the graph of the image's cardiac
// analysis: the vessel profile with its four movable stenosis marks (QCA), or the
// contraction of the ventricle's radial sections (ventriculography). It draws the
// elements of the image's cardiac graph manager through a rendering pipeline (black
// source, graphic elements, blit) and sets up the image's graph objects for printing.
// The parent window provides the image through ICardioResultHost.
#pragma once

#include <presentation/CardioResultHost.h>

#include <imagebank/CGBitmap.h>
#include <mfc/CDC.h>
#include <mfcui/CWnd.h>
#include <widgetkit/ZRMFC_GAFactory.h>

#include <memory>

class RPL_Pipeline;
class CQCAParam;
class CVGParam;

class CGGraphWnd : public CWnd {
 public:
  // Sent or posted by the image window to have the graph redrawn (parameters ignored).
  static constexpr UINT kRedrawMessage = WM_USER + 344;

  CGGraphWnd();
  ~CGGraphWnd() override;

  // Records the parent as the owning image window (and its ICardioResultHost, when it
  // implements it), then creates the window.
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context = nullptr) override;
  // Another host than the parent's (null: none).
  void SetHost(ICardioResultHost* host) { m_host = host; }
  CWnd* GetOwnerWindow() const { return m_owner; }

  // Updates the contents, invalidates the window without erasing and updates it now.
  void Refresh();
  // Sets up the graph elements and graph objects from the image's analysis.
  void UpdateContents();

  // The QCA block of the image when its walls have been found, else null.
  CQCAParam* GetQCAParam() const;
  // The ventriculography block when both contours are complete, else null.
  CVGParam* GetVGParam() const;
  CGBitmap& GetBitmap() { return m_bitmap; }
  RPL_Pipeline* GetPipeline() const { return m_pipeline.get(); }

 protected:
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg LRESULT OnRedraw(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  ICardioResultImage* Image() const;
  void BuildPipeline();
  void SetUpQCAGraph(ICardioResultImage& image);
  void SetUpContractionChart(ICardioResultImage& image);
  void EmptyContractionChart(ICardioResultImage& image);
  // The manager of the graph elements in bar mode with the control state of the flags;
  // null without image.
  std::shared_ptr<GE_Manager> MouseManager(UINT flags) const;
  void AttachBitmapDC();

  CWnd* m_owner = nullptr;
  ICardioResultHost* m_host = nullptr;
  CGBitmap m_bitmap;
  CDC m_bitmapDC;  // the bitmap's own context, for the graph objects' drawing
  std::unique_ptr<RPL_Pipeline> m_pipeline;
  ZRMFC_GAFactory m_factory;
};
