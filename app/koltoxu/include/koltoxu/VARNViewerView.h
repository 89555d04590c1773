// The view of one pane of the series grid, as far as the main frame needs it while the
// image display is not part of the program yet: it knows its place in the grid, its image
// layout and cine state, and paints an empty (black) pane. The image cells, series display
// and mouse handling come with the series views; until then the operations the frame
// calls on a view act on this state only, and each call is counted for the tests.
#pragma once

#include <mfcui/CDocument.h>

#include <string>
#include <vector>

class CDICOMImage;
class CParametresImage;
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

  // ---- what the view shows: the series display sets the current series and the active
  // image (its DICOM image and display state, neither owned by the view)
  void SetCurrentSerie(CVARNSerie* serie) { m_serie = serie; }
  CVARNSerie* GetCurrentSerie() const { return m_serie; }
  void SetActiveImage(CDICOMImage* image, CParametresImage* state) {
    m_activeImage = image;
    m_activeState = state;
  }
  CDICOMImage* GetActiveDicomImage() const { return m_activeImage; }
  CParametresImage* GetActiveImageParameters() const { return m_activeState; }
  // Hanging-protocol series and the mammography layout come with the series display.
  bool IsHangingProtocolSerie() const { return false; }
  bool IsMammoLayout() const { return false; }
  CVARNExamen* GetCurrentExamen() const { return nullptr; }
  int GetSerieCount() const { return 0; }
  int GetActiveCaseImageIndex() const { return -1; }
  bool IsCurrentSerieCine() const { return false; }
  bool HasSynchronizedView() const { return false; }
  bool IsFilmComposerUsed() const { return false; }

  // ---- series display the document asks for: shows series `serie` of study `study`
  // (the series object, null when the study has none at that place) and records the call.
  bool DisplaySerie(int study, int serie, CVARNSerie* series);
  int GetDisplayedStudy() const { return m_displayedStudy; }
  int GetDisplayedSerie() const { return m_displayedSerie; }
  // Whether the cine starts when the series is displayed.
  void SetCineAtDisplay(bool on) { m_cineAtDisplay = on; }
  bool GetCineAtDisplay() const { return m_cineAtDisplay; }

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

  // ---- windowing of the active image (through its display state)
  void SetWindowing(double centre, double width);
  void ApplyVOIWindow(int index);
  void ApplyDicomLut(int index);
  // Back to the image's own window.
  void ResetActiveWindowing();

  // The interaction modes the tool operations select for the left button.
  static constexpr int kNeutralMode = 0, kWindowingMode = 2, kMagnifierMode = 3, kPanMode = 4, kScrollMode = 8,
                       kInvertedMagnifierMode = 9, kDistanceMode = 11, kArrowMode = 13;

  // ---- operations of the viewer's keyboard. Those on the active image's display state
  // act on it; the others need the image cells, annotations, film composer and series
  // navigation of the series display, which fills these hooks. Every call is recorded
  // (name and argument) for the tests of the keyboard.
  void OnMouseEvent(UINT message, UINT flags, UINT key, POINT point);
  void OnMarkKeyImage();
  void OnFirstPage();
  void OnLastPage();
  void OnPreviousImage(bool repeat);
  void OnNextImage(bool repeat);
  void OnPartialView(int direction);
  void OnPreviousSerie();
  void ScrollBackOneImage();
  void ScrollForwardOneImage();
  void DeleteActiveAnnotation();
  void OnActionArrow();
  void OnActionScroll();
  void OnActionInvertedMagnifier();
  void OnActionMagnifier();
  void OnActionDistance();
  void OnActionNeutral();
  void OnActionPan();
  void OnActionText();
  void OnActionWindowing();
  void OnHorizontalFlip();
  void OnVerticalFlip();
  void OnInvertImageOrder();
  void OnContrastInversion();
  void ShowMiddleImage();
  void OnReset();
  void OnSynchroMagnifier();
  void OnOneToOne();
  void OnFitImageToWindow();
  void OnFitBreastToWindow();
  void OnMammoCC();
  void OnMammoMLO();
  void OnMammoML();
  void SendImageUnderCursorToFilmComposer(bool careExport);
  void SendDisplayedImagesToFilmComposer();
  void OnPrintSerie();
  void CloseCurrentSerie();

  struct Operation {
    std::string name;
    long long argument = 0;
  };
  const std::vector<Operation>& GetOperations() const { return m_operations; }
  void ClearOperations() { m_operations.clear(); }

  // Calls counted for the tests of the frame's messages.
  struct Counters {
    int updateAllCases = 0, updateLoadedCases = 0, updateIconView = 0, recalcLayout = 0, casesModified = 0,
        imageCounter = 0, reapplyZoom = 0, paints = 0;
  };
  const Counters& GetCounters() const { return m_counters; }

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnShowImage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLoadSelectionIntoFilmComposer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSwitchPresentationState(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  int m_row = 0, m_column = 0;
  int m_layoutColumns = 1, m_layoutRows = 1;
  int m_cineDirection = 0;
  int m_displayedStudy = -1, m_displayedSerie = -1;
  bool m_cineAtDisplay = false;
  int m_cineRate = 12;
  bool m_cineLoop = true;
  Counters m_counters;
  CVARNSerie* m_serie = nullptr;
  CDICOMImage* m_activeImage = nullptr;
  CParametresImage* m_activeState = nullptr;
  std::vector<Operation> m_operations;
  // Selects the left-button mode of a tool operation.
  void SelectTool(const char* name, int mode);
  void Record(const char* name, long long argument = 0) { m_operations.push_back({name, argument}); }
};
