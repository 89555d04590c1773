// The gonometry wizard: a modeless dialog that guides the placing of the six points
// (femur head, knee and ankle centres of both legs) on the active image, lets the user
// refine each with a construction tool (a circle on the femur head, the knee-centre
// construction, a line across the ankle) and builds the two-angle element on OK.
// The view and its active image's measure manager are reached through IGonometryView
// and IGonometryMeasures.
#pragma once

#include <presentation/GonometryMeasures.h>
#include <widgetkit/ZRMFC_Dialog.h>

#include <rastercore/TI_Vec.h>

#include <list>
#include <string>

class GE_Manager;
class GE_Interactive;
class GE_3PointCircle;
class GE_LineCenter;

// What the wizard asks of the view and the application.
class IGonometryView {
 public:
  virtual ~IGonometryView() = default;
  virtual int GetInteractionMode() const = 0;
  virtual void SetInteractionMode(int code) = 0;
  // The measure manager of the active image's presentation, also an IGonometryMeasures;
  // null without an active image or manager.
  virtual GE_Manager* GetMeasureManager() = 0;
  virtual void InvalidateView() = 0;
  virtual void RefreshCasesAfterChange() = 0;
  // Redraws the active image of the main frame.
  virtual void RenderActiveImage() = 0;
  // Fits the image rectangle of the two image corners to the image window (zoom state
  // user, with the fitted zoom factor and pan).
  virtual void ZoomOnImageCorners(const TI_3Vec& topLeft, const TI_3Vec& bottomRight) = 0;
  // Zoom state "fit to output" with pan (0, 0).
  virtual void FitZoom() = 0;
};

class CGonometryDlg : public ZRMFC_Dialog {
 public:
  explicit CGonometryDlg(CWnd* parent = nullptr);
  ~CGonometryDlg() override;

  // Creates the modeless window from template 2313, hidden until the wizard starts.
  BOOL Create(UINT nIDTemplate = 2313, CWnd* pParentWnd = nullptr) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Opens the wizard on the view's active image.
  void Start(IGonometryView* view);
  // Refreshes the enabling, check states and message of the controls.
  void UpdateControls();

  // Interaction code -> point index (-1 for other codes).
  static int PointIndex(int code);
  // Sorts the six crosses: by image y, then each pair from image left to right.
  static void SortPoints(std::list<GE_Interactive*>& points);
  // The wizard's message for n placed points at the interaction code.
  static std::string WizardText(int placed, int code);

  int GetAdjustCode() const { return m_adjustCode; }
  int GetSavedMode() const { return m_savedMode; }

 protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnAdjust(UINT id);
  afx_msg void OnUpdateOK(CCmdUI* pCmdUI);
  afx_msg void OnUpdateAdjust(CCmdUI* pCmdUI);
  afx_msg void OnUpdateMessage(CCmdUI* pCmdUI);
  afx_msg LRESULT OnUpdateUIState(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  IGonometryMeasures* Measures() const;
  GE_Manager* Manager() const;
  int PlacedPoints() const;
  void Close();
  // Applies the construction of the code to its point and removes the construction.
  void CommitRefinement(int code);
  // True when the code became current; false when it already was.
  bool SelectCode(int code);
  void ZoomOnPoint(int index);

  IGonometryView* m_view = nullptr;
  int m_savedMode = 0;
  int m_adjustCode = 0;
};
