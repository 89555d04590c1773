/*
 * Dialog that moves or stretches its child controls when it is resized. OnInitDialog records one
 * behaviour per direct child, SetCtrlBehaviour changes it, and OnSize applies it using the
 * difference from the previous size. OK and Cancel are handed to the parent window instead of
 * closing the dialog.
 */
#include <viewgrid/Dsp_DialogBox.h>

IMPLEMENT_DYNAMIC(Dsp_DialogBox, ZRMFC_Dialog)

BEGIN_MESSAGE_MAP(Dsp_DialogBox, ZRMFC_Dialog)
ON_WM_SIZE()
ON_MESSAGE(DSP_WM_UPDATE_DATA, OnUpdateRequested)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

Dsp_DialogBox::Dsp_DialogBox(unsigned long resourceId, Dsp_CWndManager* owner)
    : ZRMFC_Dialog(static_cast<UINT>(resourceId)),
      m_resourceId(resourceId),
      m_owner(owner),
      m_previousWidth(0),
      m_previousHeight(0) {}

Dsp_DialogBox::~Dsp_DialogBox() = default;

BOOL Dsp_DialogBox::OnInitDialog() {
  const BOOL result = ZRMFC_Dialog::OnInitDialog();
  InitializeCtrlPosComportement();
  return result;
}

// Posted, not sent, so the parent handles it after this handler has returned; the dialog's handle
// in LPARAM tells it which dialog was meant.
void Dsp_DialogBox::OnOK() {
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(m_hWnd));
}

void Dsp_DialogBox::OnCancel() {
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(m_hWnd));
}

void Dsp_DialogBox::DoDataExchange(CDataExchange*) {}

void Dsp_DialogBox::InitializeCtrlPosComportement() {
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT))
    m_behaviours.push_back({child->GetDlgCtrlID(), kCentreX | kCentreY});
}

void Dsp_DialogBox::SetCtrlBehaviour(int id, unsigned flags) {
  for (auto& b : m_behaviours)
    if (b.id == id) {
      // Overwritten in place: OnSize walks all entries, so a second one for the same control would
      // shift it twice.
      b.flags = flags;
      return;
    }
  m_behaviours.push_back({id, flags});
}

void Dsp_DialogBox::OnSize(UINT type, int cx, int cy) {
  ZRMFC_Dialog::OnSize(type, cx, cy);
  // Half the change, truncated towards zero (C++ integer division).
  const int dx = (cx - m_previousWidth) / 2;
  const int dy = (cy - m_previousHeight) / 2;
  m_previousWidth = cx;
  m_previousHeight = cy;
  for (const auto& b : m_behaviours) {
    CWnd* control = GetDlgItem(b.id);
    if (!control || !control->GetSafeHwnd()) continue;  // destroyed since it was recorded
    RECT r;
    control->GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates, while MoveWindow expects a child's position in
    // its parent's client area.
    ScreenToClient(&r);
    if (b.flags & kCentreX) {
      r.left += dx;
      r.right += dx;
    }
    if (b.flags & kSpanWidth) {
      r.left = 0;
      r.right = cx;
    }
    if (b.flags & kCentreY) {
      r.top += dy;
      r.bottom += dy;
    }
    if (b.flags & kSpanHeight) {
      r.top = 0;
      r.bottom = cy;
    }
    // Moves the control to the lower edge and keeps its height: with cy 300, a control from 100 to
    // 120 ends at 280 to 300.
    if (b.flags & kBottom) {
      r.top += cy - r.bottom;
      r.bottom = cy;
    }
    if (b.flags & kTop) {
      // The height must be taken before top is cleared.
      r.bottom -= r.top;
      r.top = 0;
    }
    control->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    control->Invalidate(TRUE);
  }
}

// A non-zero WPARAM copies from the controls to the members, zero the other way.
LRESULT Dsp_DialogBox::OnUpdateRequested(WPARAM toMembers, LPARAM) {
  UpdateData(toMembers != 0);
  return 0;
}
