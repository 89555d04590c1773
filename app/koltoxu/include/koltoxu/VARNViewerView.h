// The view of one pane of the series grid, as far as the main frame needs it while the
// image display is not part of the program yet: it knows its place in the grid, its image
// layout and cine state, and paints an empty (black) pane. The image cells, series display
// and mouse handling come with the series views; until then the operations the frame
// calls on a view act on this state only, and each call is counted for the tests.
#pragma once

#include <mfcui/CDocument.h>

class CVARNSerie;
class CVARNExamen;
class CVARNViewerDoc;

class CVARNViewerView : public CView {
  DECLARE_DYNCREATE(CVARNViewerView)

 public:
  CVARNViewerView();
  ~CVARNViewerView() override;

  CVARNViewerDoc* GetDocument() const;
  void OnDraw(CDC* pDC) override;

  // ---- place in the grid and image layout
  void SetGridPosition(int row, int column) {
    m_row = row;
    m_column = column;
  }
  int GetGridRow() const { return m_row; }
  int GetGridColumn() const { return m_column; }
  // Sets the image layout (columns, rows, each at least 1) and refreshes the cells.
  int SetLayout(int columns, int rows);
  int GetLayoutColumns() const { return m_layoutColumns; }
  int GetLayoutRows() const { return m_layoutRows; }

  // ---- what the view shows: no study or series until the series display exists
  CVARNSerie* GetCurrentSerie() const { return nullptr; }
  CVARNExamen* GetCurrentExamen() const { return nullptr; }
  int GetSerieCount() const { return 0; }
  int GetActiveCaseImageIndex() const { return -1; }
  bool IsCurrentSerieCine() const { return false; }
  bool HasSynchronizedView() const { return false; }
  bool IsFilmComposerUsed() const { return false; }

  // ---- refreshes the frame asks for
  int UpdateAllCases();
  void UpdateLoadedCases();
  void UpdateIconView();
  void RecalcLayout();
  void SetCasesModified();
  void UpdateImageCounter();
  void ReapplyZoom();

  // ---- cine: 0 stops, 1 or -1 plays; true when the state changed
  int SetCine(int direction, bool flag = true);
  int GetCineDirection() const { return m_cineDirection; }
  int GetCineFrameRate() const { return m_cineRate; }
  void SetCineFrameRate(int fps);
  bool GetCineLoop() const { return m_cineLoop; }
  void SetCineLoop(bool loop) { m_cineLoop = loop; }

  // Calls counted for the tests of the frame's messages.
  struct Counters {
    int updateAllCases = 0, updateLoadedCases = 0, updateIconView = 0, recalcLayout = 0, casesModified = 0,
        imageCounter = 0, reapplyZoom = 0, paints = 0;
  };
  const Counters& GetCounters() const { return m_counters; }

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnShowImage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  int m_row = 0, m_column = 0;
  int m_layoutColumns = 1, m_layoutRows = 1;
  int m_cineDirection = 0;
  int m_cineRate = 12;
  bool m_cineLoop = true;
  Counters m_counters;
};
