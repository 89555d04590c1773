/*
 * Small interface pieces: a one-line input box, a height and weight box, a rubber-band tracker and
 * an image button. The dialogs pass their values to and from the controls in DoDataExchange. The
 * tracker holds its rectangle inside m_bound and takes its preview shape from the application's
 * interaction mode at the moment of drawing. The button derives a hover flag from mouse capture
 * and combines it with the item state to choose its picture.
 */
#include <koltoxu/SmallDialogs.h>

#include <koltoxu/VARNViewer.h>

#include <mfcui/WindowDC.h>
#include <user/controls.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// ---- one-line input

CSimpleInputDlg::CSimpleInputDlg(const CString& caption, int numeric, CWnd* pParent)
    : CDialog(IDD_SIMPLE_INPUT, pParent), m_strCaption(caption), m_nNumeric(numeric) {}

BOOL CSimpleInputDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_strCaption);
  if (m_nNumeric != 0) {
    if (CWnd* edit = GetDlgItem(IDC_SIMPLE_INPUT_EDIT)) edit->ModifyStyle(0, ES_NUMBER);
  }
  return TRUE;
}

void CSimpleInputDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_SIMPLE_INPUT_EDIT, m_strInput);
}

// Reads the leading decimal digits: "12ab" gives 12. Text without a leading number leaves end at
// the start of the string and gives 0, so a typed 0 and no number look the same to the caller.
int CSimpleInputDlg::GetValue() const {
  if (m_strInput.IsEmpty()) return 0;
  char* end = nullptr;
  const long value = std::strtol(m_strInput, &end, 10);
  return end && end != static_cast<const char*>(m_strInput) ? static_cast<int>(value) : 0;
}

// ---- height and weight

CSizeAndWeightDlg::CSizeAndWeightDlg(CWnd* pParent) : ZRMFC_Dialog(IDD_SIZE_AND_WEIGHT, pParent) {}

BOOL CSizeAndWeightDlg::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  UpdateData(FALSE);
  return TRUE;
}

void CSizeAndWeightDlg::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  // The exchange works on local copies because a failed range check leaves by an exception: the
  // members then keep their former values, both of them, even when just the weight was out of
  // range.
  UINT height = m_nHeight, weight = m_nWeight;
  DDX_Text(pDX, IDC_PATIENT_HEIGHT, height);
  DDV_MinMaxUInt(pDX, height, 30, 250);
  DDX_Text(pDX, IDC_PATIENT_WEIGHT, weight);
  DDV_MinMaxUInt(pDX, weight, 1, 300);
  m_nHeight = height;
  m_nWeight = weight;
}

// ---- tracker

CVARNRectTracker::CVARNRectTracker() {
  m_nStyle = solidLine | resizeOutside;
  m_sizeMin = CSize(1, 0);
  m_nHandleSize = 6;
}

// Without the application the mode is 0, which DrawTrackerRect draws as a plain rectangle.
int CVARNRectTracker::PreviewMode() const {
  CVARNViewerApp* app = GetViewerApp();
  return app ? app->GetInteraction().effectiveMode() : 0;
}

void CVARNRectTracker::AdjustRect(int nHandle, LPRECT r) {
  const RECT& b = m_bound;
  if (nHandle == hitMiddle) {
    // Moved whole: kept inside the bounds with its size.
    if (r->left <= b.left) {
      r->right += b.left - r->left;
      r->left = b.left;
    }
    if (r->right >= b.right) {
      r->left -= r->right - b.right;
      r->right = b.right;
    }
    if (r->top <= b.top) {
      r->bottom += b.top - r->top;
      r->top = b.top;
    }
    if (r->bottom >= b.bottom) {
      r->top -= r->bottom - b.bottom;
      r->bottom = b.bottom;
    }
    return;
  }
  // A resize clamps the edges one by one, so the size may change. std::clamp needs bounds whose
  // left is not beyond right and whose top is not beyond bottom.
  r->left = std::clamp(r->left, b.left, b.right);
  r->right = std::clamp(r->right, b.left, b.right);
  r->top = std::clamp(r->top, b.top, b.bottom);
  r->bottom = std::clamp(r->bottom, b.top, b.bottom);
}

// Scales the drag to a unit vector and turns it both ways for the two barbs. A horizontal drag to
// the right ending at (100, 50) gives (84, 40) and (84, 60). A drag without length counts as
// pointing right, which avoids a division by zero.
void CVARNRectTracker::ArrowBarbs(const RECT& drag, POINT barbs[2]) {
  const float dx = static_cast<float>(drag.right - drag.left);
  const float dy = static_cast<float>(drag.bottom - drag.top);
  const float length = std::sqrt(dx * dx + dy * dy);
  float ux = 1.0f, uy = 0.0f;
  if (length > 1e-6f) {
    ux = dx / length;
    uy = dy / length;
  }
  const float c = -0.806f, s = 0.5f;
  const auto t = [](float v) { return static_cast<LONG>(v); };  // toward zero
  barbs[0] = POINT{drag.right + t(20.0f * (c * ux + s * uy)), drag.bottom + t(20.0f * (c * uy - s * ux))};
  barbs[1] = POINT{drag.right + t(20.0f * (c * ux - s * uy)), drag.bottom + t(20.0f * (c * uy + s * ux))};
}

// The NOTXOR pen restores the pixels when the same shape is drawn a second time, so erasing needs
// the same rectangle and the same mode as the drawing did.
void CVARNRectTracker::DrawTrackerRect(LPCRECT r, CWnd*, CDC* pDC, CWnd*) {
  if (!r || !pDC) return;
  // Skipped when both sides are at most 5 pixels; a 3 by 200 drag is still drawn. The sizes are
  // absolute because a drag may run left or up, and the arrow needs that direction kept.
  if (std::abs(r->right - r->left) <= 5 && std::abs(r->bottom - r->top) <= 5) return;
  const int oldRop = pDC->SetROP2(R2_NOTXORPEN);
  CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
  const int oldBk = pDC->SetBkMode(TRANSPARENT);
  switch (PreviewMode()) {
    case 13:
    case 14: {
      POINT barbs[2];
      ArrowBarbs(*r, barbs);
      pDC->MoveTo(r->left, r->top);
      pDC->LineTo(r->right, r->bottom);
      pDC->MoveTo(r->right, r->bottom);
      pDC->LineTo(barbs[0].x, barbs[0].y);
      pDC->MoveTo(r->right, r->bottom);
      pDC->LineTo(barbs[1].x, barbs[1].y);
      break;
    }
    case 16:
      pDC->Ellipse(r);
      break;
    default:
      pDC->Rectangle(r);
      break;
  }
  pDC->SetBkMode(oldBk);
  if (oldBrush) pDC->SelectObject(oldBrush);
  pDC->SetROP2(oldRop);
}

// ---- image button

BEGIN_MESSAGE_MAP(CVARNButton, CWnd)
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CVARNButton::CVARNButton() = default;
CVARNButton::~CVARNButton() = default;

// Disabled wins over pressed, and pressed over hover; m_bHeldDown shows the pressed picture
// without the system's selected state.
int CVARNButton::ImageFor(UINT itemState) const {
  if (itemState & ODS_DISABLED) return kDisabled;
  if ((itemState & ODS_SELECTED) || m_bHeldDown) return kPressed;
  return m_bHover ? kHover : kNormal;
}

void CVARNButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item) return;
  RECT destination = item->rcItem;
  CGIFImage& image = m_images[ImageFor(item->itemState)];
  RECT source{0, 0, image.o_usGetDIBWidth(), image.o_usGetDIBHeight()};
  image.o_bPaintDIB(item->hDC, &destination, &source);
}

void CVARNButton::OnMouseMove(UINT nFlags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // While the button holds the capture it also receives moves outside its client area, which is
  // how it notices that the pointer left. Moves inside return early, so just entering and leaving
  // repaint it.
  if (::GetCapture() == m_hWnd) {
    if (client.PtInRect(point)) {
      CWnd::OnMouseMove(nFlags, point);
      return;
    }
    ::ReleaseCapture();
    m_bHover = 0;
  } else {
    SetCapture();
    m_bHover = 1;
  }
  Invalidate();
  CWnd::OnMouseMove(nFlags, point);
}
