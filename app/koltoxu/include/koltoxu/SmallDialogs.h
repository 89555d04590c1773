// Small user-interface pieces of the main frame and the views: a one-line input dialog,
// the patient height and weight dialog, the rectangle tracker that previews a shape while
// the user drags it, and an owner-drawn button painted from four GIF images.
#pragma once

#include <imagebank/CGIFImage.h>
#include <mfcui/CDialog.h>
#include <mfcui/CRectTracker.h>
#include <widgetkit/ZRMFC_Dialog.h>

#include <cstdint>

inline constexpr UINT IDD_SIMPLE_INPUT = 276;
inline constexpr UINT IDC_SIMPLE_INPUT_EDIT = 1254;
inline constexpr UINT IDD_SIZE_AND_WEIGHT = 2252;
inline constexpr UINT IDC_PATIENT_HEIGHT = 1735;
inline constexpr UINT IDC_PATIENT_WEIGHT = 16169;

// "Text Insertion": one edit; with the numeric flag the edit takes digits only.
class CSimpleInputDlg : public CDialog {
 public:
  CSimpleInputDlg(const CString& caption, int numeric, CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The input text as an integer (0 when empty or not a number).
  int GetValue() const;

  CString m_strCaption;
  CString m_strInput;
  int32_t m_nNumeric;
};

// "Weight and Height Settings": height 30 to 250 cm, weight 1 to 300 kg.
class CSizeAndWeightDlg : public ZRMFC_Dialog {
 public:
  explicit CSizeAndWeightDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  uint32_t m_nHeight = 0;
  uint32_t m_nWeight = 0;
};

// The tracker of the views' shape tools: confined to a bounding rectangle, and previewing
// the shape of the application's effective interaction mode (arrow, rectangle, ellipse).
class CVARNRectTracker : public CRectTracker {
 public:
  CVARNRectTracker();

  void AdjustRect(int nHandle, LPRECT lpRect) override;
  void DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd) override;
  // The ends of the arrow's two barbs for a drag from (left, top) to (right, bottom).
  static void ArrowBarbs(const RECT& drag, POINT barbs[2]);

  void SetBoundingRect(const RECT& bound) { m_bound = bound; }
  // The interaction mode the preview follows: the application's effective mode.
  virtual int PreviewMode() const;

 private:
  RECT m_bound{0, 0, 0, 0};  // left, top, right, bottom
};

// A button drawn from four images (normal, pressed, disabled, hover), with a hover state
// that follows the mouse by capture.
class CVARNButton : public CWnd {
 public:
  enum { kNormal = 0, kPressed = 1, kDisabled = 2, kHover = 3 };
  CVARNButton();
  ~CVARNButton() override;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  // The image a state shows.
  int ImageFor(UINT itemState) const;

  CGIFImage m_images[4];
  CString m_strText;
  int32_t m_bHover = 0;
  int32_t m_bHeldDown = 0;

 protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
