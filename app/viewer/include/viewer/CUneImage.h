// A layout cell of the view's grid: the record the view keeps per grid position
// (CParametresCase) and the cell object (CUneImage) that owns the cell's image window,
// its rendering pipeline and a graphic-element manager for the cell's own overlays
// (status icons, download progress bar). The cell asks its view which image to show and
// feeds it into the pipeline through its window. User-interface thread only.
#pragma once

#include <viewer/CaseImageInfo.h>

#include <mfc/CObject.h>
#include <mfc/CPoint.h>
#include <mfc/CRect.h>
#include <mfc/CGdiObject.h>
#include <mfc/CString.h>
#include <shapekit/GE_Types.h>
#include <win32/types.h>

#include <memory>
#include <string>
#include <vector>

class CDC;
class CGWnd;
class CWnd;
class GE_Icon;
class GE_Manager;
class GE_ProgressBar;
class RPL_Pipeline;
class RPL_GE;
class TI_Raster;

class CUneImage : public CObject {
 public:
  static constexpr int kIconCount = 10;

  CUneImage();
  ~CUneImage() override;
  CUneImage(const CUneImage&) = delete;
  CUneImage& operator=(const CUneImage&) = delete;

  // Creates the cell's window in the view; false without view or when the window cannot
  // be made. The view's ICaseInfoHost is found on the parent unless one was set.
  bool Create(CWnd* parentView);
  // Another host than the parent view's (null: the parent's, when it implements one).
  void SetHost(ICaseInfoHost* host) { m_host = host; }
  ICaseInfoHost* GetHost() const { return m_host; }

  // Deletes any old pipeline and builds the cell's stage chain.
  void BuildPipeline();
  // A new chain of the cell's ten stages (source, modality table, stretch, zoom, VOI table,
  // presentation table, windowing, overlays, elements, blit at bltOffset); ge receives the
  // element stage when given. The image window and the magnifier draw through it.
  static RPL_Pipeline* NewCellPipeline(int bltOffset, RPL_GE** ge);
  // Deletes the current pipeline and takes the given one (owned from now on).
  void SetPipeline(RPL_Pipeline* pipeline);
  RPL_Pipeline* GetPipeline() const { return m_pPipeline; }
  // Hands the current pipeline to the caller (the cell has none afterwards).
  RPL_Pipeline* TakePipeline() {
    RPL_Pipeline* pipeline = m_pPipeline;
    m_pPipeline = nullptr;
    return pipeline;
  }

  // Asks the view to fill the record for this cell; false without view or record.
  bool GetCaseInfo(CaseImageInfo* record, bool loadedOnly);
  // The cell's image (null when none).
  CViewerImage* GetImage(bool loadedOnly);
  // Puts the record's image into the pipeline and sets the status icons; false when
  // nothing was applied.
  bool ApplyImage(CaseImageInfo& record);
  // Re-reads the cell's image from the view, applies it and repaints.
  void UpdateWindow(bool force);
  // Optionally shows the blank raster first, redraws the frame, invalidates and repaints.
  int Refresh(bool blankFirst = false, bool blitOnly = false);
  // Invalidates the output and the late stages, then the window, and updates it now.
  int InvalidateDisplay(bool blitOnly);

  // Stores the highlight flags and shows them; answers whether "selected" changed.
  bool SetHighlight(bool active, bool selected);
  bool IsActive() const { return m_bActive; }
  bool IsSelected() const { return m_bSelected; }
  COLORREF GetFrameColor() const;
  COLORREF GetTextColor() const;
  void SetIconAnchor(GE_Dir anchor);

  // Window geometry.
  void MoveWindow(int left, int top, int right, int bottom);
  bool GetWindowRect(RECT* rect) const;
  // (0, 0, image width, image height) of the window's image rectangle.
  CRect GetImageRect() const;
  // A point relative to the window's image rectangle, in screen coordinates.
  CPoint ImageToScreen(CPoint point) const;
  CPoint GetOriginOffset() const { return CPoint(-m_nOriginX, -m_nOriginY); }
  void SetOrigin(int x, int y) {
    m_nOriginX = x;
    m_nOriginY = y;
  }

  // Draws the series or image progress bar straight onto the window.
  void DrawProgress(bool series, bool image);

  // The cine bar of a multi-frame image (point relative to the image rectangle).
  bool IsInCineBar(CViewerImage* image, int x, int y);
  // Handles a left click in the cine bar; false after a marker drag that changed
  // something.
  bool OnCineBarClick(CViewerImage* image, int x, int y);

  // The cardiac result texts' font: creates and selects it (restore null), or selects the
  // font to restore and deletes the scaled one it replaces. Returns the replaced font.
  CFont* CreateScaledFont(CDC* dc, double scale, CFont* restore);
  // The widest sample line of the cardiac result texts.
  CString GetResultTextSample();
  // Makes the cell text font for a context: (213 - 4 n) / 19 points for n cells, Verdana.
  static bool MakeScaledFont(CFont& font, CDC* dc, double scale, int cellCount);
  // Recomputes the cardiac contours of the image shown in the window.
  void UpdateCardiacContours(CViewerImage* image);

  // Accessors the window and the view use.
  CGWnd* GetWnd() const { return m_pWnd; }
  CWnd* GetView() const { return m_pView; }
  CViewerImage* GetLastImage() const { return m_pLastImage; }
  std::shared_ptr<GE_Manager> GetGEManager() const { return m_geManager; }
  GE_Icon* GetIcon(int index) const;
  GE_ProgressBar* GetProgressBar() const { return m_pProgressBar; }
  bool IsRefillPending() const { return m_bRefill != 0; }
  void SetRefillPending(bool on) { m_bRefill = on ? 1 : 0; }

  // The 100 x 100 8-bit raster every cell without image shows (shared by all cells).
  static TI_Raster* GetBlankRaster();

 protected:
  // Icons and progress bar of a new window.
  void CreateIcons();
  void CreateProgressBar();

  CGWnd* m_pWnd = nullptr;
  CWnd* m_pView = nullptr;
  bool m_bActive = false;
  bool m_bSelected = false;
  CViewerImage* m_pLastImage = nullptr;
  int m_nReserved1 = -1, m_nReserved2 = -1;
  RPL_Pipeline* m_pPipeline = nullptr;
  std::shared_ptr<GE_Manager> m_geManager;
  GE_Icon* m_pIcons[kIconCount] = {};
  int m_bRefill = 0;
  // Layout fields of the film composer's boxes; the cell itself does not read them.
  RECT m_rcLayout{};
  uint32_t m_nLayoutValue = 0;
  uint16_t m_nLayoutShort1 = 0, m_nLayoutShort2 = 0;
  double m_dLayout1 = 0.0, m_dLayout2 = 0.0;
  int m_nOriginX = 0, m_nOriginY = 0;

 private:
  ICaseInfoHost* m_host = nullptr;
  GE_ProgressBar* m_pProgressBar = nullptr;  // owned by the GE manager's container
  CFont* m_pScaledFont = nullptr;
  // Scaled fonts replaced before they were restored (they may still be selected).
  std::vector<std::unique_ptr<CFont>> m_retiredFonts;
};

// The view's record of one grid position: the image index shown there (-1 when empty)
// and the cell object, created and deleted with the record.
class CParametresCase {
 public:
  CParametresCase();
  virtual ~CParametresCase();
  CParametresCase(const CParametresCase&) = delete;
  CParametresCase& operator=(const CParametresCase&) = delete;

  int m_nImageIndex = -1;
  CUneImage* m_pUneImage = nullptr;
};
