// The image window of one layout cell: a child window of the view that renders its cell's
// pipeline when painted (through the GDI or the OpenGL screen device that the cell's
// device selector chooses), lays out the image rectangle and the two cardiac result child
// windows, runs the cine of a multi-frame image, converts between window, screen and
// image coordinates and sends every mouse message on to the view. It receives the view's
// update (1359) and progress (1361) requests and the cine ticks (1245).
#pragma once

#include <presentation/CardioResultHost.h>

#include <imagebank/CMultimediaTimer.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CPoint.h>
#include <mfc/CRect.h>
#include <mfcui/CWnd.h>
#include <rastercore/TI_Mat.h>

#include <memory>
#include <string>

class CGGraphWnd;
class CGTextWnd;
class CMagnifyWnd;
class CParametresImage;
class CUneImage;
class CVARNSerie;
class CViewerDeviceSelector;
class CViewerImage;

class CGWnd : public CWnd, public ICardioResultHost {
 public:
  // Messages of the image window.
  static constexpr UINT kCineTickMessage = WM_USER + 221;    // 1245, from the cine timer
  static constexpr UINT kUpdateMessage = WM_USER + 335;      // 1359, wParam 1: force
  static constexpr UINT kProgressMessage = WM_USER + 337;    // 1361, wParam series, lParam image
  static constexpr UINT kNextMultiFrameMessage = WM_USER + 177;  // 1201 to the view

  explicit CGWnd(CUneImage* cell);
  ~CGWnd() override;

  // Stores the parent window (the view), then creates the window.
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  // Mouse messages are sent on to the view (in its client coordinates) and then handled
  // here as usual.
  BOOL PreTranslateMessage(MSG* msg) override;
  // Invalidates the whole window without erasing (the argument is not used).
  virtual void InvalidateImage(bool all);

  // Feeds the cell's pipeline from the image's current frame and display state.
  void UpdatePipeline(CViewerImage* image, bool refill, CParametresImage* state);
  // Makes the pipeline show the blank raster (once until the next feed).
  void ShowBlank();
  // Draws the cell's image into dc as this window would show it at the size of target
  // (laid out, fitted by the zoom policy, windowed and overlaid for that rectangle) at
  // target's place, through a chain of its own and the GDI device. With printTexts the
  // image's print texts replace its screen texts when it has some. The window, its chain
  // and the image's display state are left as they were; false without a usable image.
  bool DrawAtSize(CDC* dc, const CRect& target, bool printTexts);
  bool IsBlankShown() const { return m_bBlankShown; }

  CViewerImage* GetImage(bool loadedOnly);
  CVARNSerie* GetCurrentSerie() const;
  CUneImage* GetCell() const { return m_pCell; }

  int GetImageWidth() const { return m_rcImage.Width(); }
  int GetImageHeight() const { return m_rcImage.Height(); }
  CRect GetImageRect() const { return m_rcImage; }
  // Where the first cell draws its series' download notice (client coordinates; empty when
  // it draws none): the reason a series lists no image, centred in the image area, or the
  // listing-cut notice wrapped to the image area's width in a band of its own above the
  // texts of the lower corners.
  CRect GetDownloadNoticeRect();
  // The height the texts stacked at the lower corners took at the last draw of the
  // image's elements (0 without such texts).
  int GetLowerTextsHeight() const;
  void SetTextColor(COLORREF color) { m_crText = color; }
  COLORREF GetTextColor() const { return m_crText; }
  void SetOutputBits(int bits) { m_nOutputBits = bits; }
  int GetOutputBits() const { return m_nOutputBits; }
  int GetFrameWidth() const { return m_nFrameWidth; }
  // Bits per pixel of a window's output: the application's display depth, but 8 instead of
  // 10 when no monitor shows 10 bits through the OpenGL device.
  static int ScreenOutputBits();
  // Frame width from the view's current series (0 for CR, DX and MG, else 1); answers
  // whether it changed.
  bool UpdateFrameWidth();
  // Draws the one-pixel frame round the window in that colour (not for CR, DX, MG).
  void DrawFrame(COLORREF color);

  TI_Mat GetImageToScreen() const { return m_matImageToScreen; }
  // Coordinates: client, image-rectangle (origin at its top-left), screen and image.
  bool ClientToImageRect(CPoint client, CPoint& out) const;
  CPoint ImageRectToClient(CPoint point) const;
  CPoint ImageRectToScreen(CPoint point) const;
  bool ScreenToImage(CPoint point, CPoint& image) const;
  bool ClientToImage(CPoint client, CPoint& image) const;
  bool ClientRectToImage(CPoint a, CPoint b, CRect& image) const;

  // Cine of a multi-frame image.
  bool SetCine(int direction, bool restart);
  bool StopCine();
  int GetCineDirection() const;
  bool IsCineRunning() const { return m_timer.GetID() != 0; }
  int GetCineDelay();
  void SetCineDelay(int ms);

  // Lays out again and asks the result windows to redraw (sent when synchronous).
  void RequestRedraw(bool synchronous);
  // Has the result child windows repaint without erasing.
  void InvalidateResultWindows();
  // Gives the graphic-element stage eight empty manager slots.
  void ClearGEManagers();

  // The magnifier floating in the window: made on the first show (false without a loaded
  // image), sized from the settings stored for the layout, kept until the window goes.
  bool ShowMagnifier(int x, int y, int columns, int rows);
  void MoveMagnifier(int x, int y);
  void HideMagnifier(int columns, int rows);
  CMagnifyWnd* GetMagnifier() const { return m_pMagnifier; }

  CGGraphWnd* GetGraphWnd() const { return m_pGraphWnd; }
  CGTextWnd* GetTextWnd() const { return m_pTextWnd; }
  bool IsGraphShown() const { return m_bGraphShown; }
  bool IsTextShown() const { return m_bTextShown; }

  // ICardioResultHost: what the result windows read of this window.
  ICardioResultImage* GetCardioResultImage() override;
  COLORREF GetFrameColor() const override;
  bool SelectScaledFont(CDC* dc, float scale, int weight) override;
  std::string GetResultTextSample() const override;
  void UpdateCellWindow() override;

  // Cardiac tool input state (the vertex flags of a ventriculography edit).
  bool m_bVertexEdited = false;
  int m_nSelectedDiastolicVertex = -1;
  int m_nSelectedSystolicVertex = -1;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnCineTick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUpdateRequest(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnProgressRequest(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // Lays out the image rectangle and the result windows for a client size.
  void Layout(int cx, int cy);
  // Which result windows a client size shows for the cell's image, and their mode (6, 16
  // or 20).
  void ResultWindowsFor(int cx, int cy, bool& graphShown, bool& textShown, int& mode);
  // The image, graph and text rectangles of a client size.
  void ComputeLayout(int cx, int cy, bool graphShown, bool textShown, int mode, CRect& image, CRect& graph,
                     CRect& text) const;
  // The blank output for a paint without image.
  void PrepareBlankDisplay();
  void DrawFirstFramePicture(CDC& dc, const CViewerImage& image);
  void DrawDownloadError(CDC& dc);
  std::string GetDownloadNotice(bool* centred) const;
  CRect NoticeRect(CDC& dc, const std::string& text, bool centred) const;
  bool CreateMagnifier();

  CUneImage* m_pCell;
  CWnd* m_pParent = nullptr;
  CGGraphWnd* m_pGraphWnd = nullptr;
  CGTextWnd* m_pTextWnd = nullptr;
  bool m_bGraphShown = false;
  bool m_bTextShown = false;
  CMagnifyWnd* m_pMagnifier = nullptr;
  COLORREF m_crText = 0;
  bool m_bBlankShown = true;
  CRect m_rcImage;
  CMultimediaTimer m_timer;
  int m_nCineDirection = 0;
  TI_Mat m_matImageToScreen{0.0f};
  TI_Mat m_matStretch;
  int m_nOutputBits = 24;
  int m_nFrameWidth = 1;
  CViewerDeviceSelector* m_pSelector;
  // The image whose frame the pipeline's source holds (compared only).
  CViewerImage* m_pFedImage = nullptr;
  // The result texts' font, kept until the next request.
  std::unique_ptr<CFont> m_resultFont;

  // ---- cardiac tool input ----
 public:
  // A press in a cardiac working mode (point relative to the image rectangle): by the
  // interaction under way, the stenosis (30-32), ventricle (35, 36) or catheter (37) tool.
  // Nothing without image object, on an image with a pixel aspect ratio, or outside it.
  void OnToolClick(CPoint point, CViewerImage* image);
  // The mouse over a ventricle contour (point relative to the image rectangle): a held
  // button on a control point drags it, a free mouse highlights the point under it.
  void OnVGMouseMove(CViewerImage* image, CPoint point);
  // The release of a press that neither added nor moved a control point removes the
  // control point under it.
  void OnVGButtonUp(CViewerImage* image, CPoint point);
  // "Cardio Stenose Target": zooms onto the analysed vessel, or back to the whole image.
  void ToggleStenosisZoom();

 private:
  void OnQCAClick(CViewerImage* image, CPoint pixel, int mode);
  void OnCalibrationClick(CViewerImage* image, CPoint pixel);
  void OnVGClick(CViewerImage* image, CPoint pixel, int mode);
  // Moves the selected control point with the mouse until the release (or Escape);
  // answers whether it moved.
  bool DragVGVertex(CViewerImage* image, int mode);
  // The cell drawn again with the image's cardiac elements, and the result windows with it.
  void RedrawCardiac(CViewerImage* image, bool results);
  // A message's cursor in this window's client coordinates.
  CPoint MessagePoint(const MSG& msg) const;
  // ---- end cardiac tool input ----
};
