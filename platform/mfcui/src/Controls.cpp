/*
 * Wraps the standard Windows controls: creation passes a window class name to CWnd, and most other
 * methods pack their arguments into a Win32 structure and send it to the control. Owner-draw
 * requests take the opposite path: the parent's handlers in CWnd reflect them to the control,
 * whose OnChildNotify turns them into virtual calls such as DrawItem. Convenience overloads fill a
 * structure and forward to the overload that takes it. The control's window must exist before
 * messages are sent, so creation or subclassing comes first.
 */
#include <mfcui/Controls.h>

#include <mfc/ModuleState.h>

// ---- creation -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}
BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The trackbar, like the progress, up-down, list view, tree view and tooltip classes below,
  // belongs to the common controls library. Creation fails while that window class isn't
  // registered.
  return CWnd::Create(TRACKBAR_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(PROGRESS_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(UPDOWN_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_TREEVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  // A popup owned by the parent's window; it never takes activation.
  return CWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, TOOLTIPS_CLASSA, nullptr,
                        WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        AfxGetSafeHwnd(pParentWnd), nullptr, nullptr);
}

// ---- owner draw through reflection ------------------------------------------------------------

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Claims WM_DRAWITEM and leaves other messages to CWnd. Returning TRUE reports the message as
// handled, so the parent's OnDrawItem skips its default processing.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  // The result pointer is optional; some callers want just the handled flag.
  if (pResult) *pResult = TRUE;
  return TRUE;
}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult) *pResult = TRUE;
  return TRUE;
}

namespace {
// Owner-drawn list and combo items: the control's own virtual functions answer.
template <class T>
BOOL OwnerDrawNotify(T* self, UINT message, LPARAM lParam, LRESULT* pResult) {
  // A shared switch for combo and list boxes. The return value says whether the message was taken,
  // and the message's own answer goes separately through pResult.
  switch (message) {
    case WM_DRAWITEM:
      self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      if (pResult) *pResult = TRUE;
      return TRUE;
    case WM_MEASUREITEM:
      self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      if (pResult) *pResult = TRUE;
      return TRUE;
    case WM_COMPAREITEM: {
      const int r = self->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      // The comparison may be 0 for equal items, so it must not double as the handled flag.
      // CWnd::OnCompareItem passes it on to the control as the sort order.
      if (pResult) *pResult = r;
      return TRUE;
    }
    case WM_DELETEITEM:
      self->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      if (pResult) *pResult = TRUE;
      return TRUE;
    default:
      // FALSE sends the caller on to CWnd::OnChildNotify.
      return FALSE;
  }
}
}  // namespace

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (OwnerDrawNotify(this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (OwnerDrawNotify(this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CBitmapButton ---------------------------------------------------------------------------

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel, UINT nIDBitmapResourceFocus,
                                UINT nIDBitmapResourceDisabled) {
  // Id 0 means "no such picture" for the three optional images and becomes null, which the string
  // overload skips. The first id is passed on unconditionally.
  return LoadBitmaps(MAKEINTRESOURCEA(nIDBitmapResource),
                     nIDBitmapResourceSel ? MAKEINTRESOURCEA(nIDBitmapResourceSel) : nullptr,
                     nIDBitmapResourceFocus ? MAKEINTRESOURCEA(nIDBitmapResourceFocus) : nullptr,
                     nIDBitmapResourceDisabled ? MAKEINTRESOURCEA(nIDBitmapResourceDisabled) : nullptr);
}

BOOL CBitmapButton::LoadBitmaps(LPCSTR up, LPCSTR sel, LPCSTR focus, LPCSTR disabled) {
  // Old pictures are released first, so a reload never mixes two sets. If the main picture then
  // fails to load, the button is left with none.
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  if (!m_bitmap.LoadBitmap(up)) return FALSE;
  // From here a failure clears ok but doesn't stop the loading. With a missing focus picture the
  // result is FALSE, yet the other pictures stay usable; AutoLoad builds on this.
  BOOL ok = TRUE;
  if (sel && !m_bitmapSel.LoadBitmap(sel)) ok = FALSE;
  if (focus && !m_bitmapFocus.LoadBitmap(focus)) ok = FALSE;
  if (disabled && !m_bitmapDisabled.LoadBitmap(disabled)) ok = FALSE;
  return ok;
}

// Binds to an existing dialog control and derives the resource names from its caption: a button
// captioned "OK" looks for "OKU", "OKD", "OKF" and "OKX". The caption can be read only after
// subclassing has given the object its window.
BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent) {
  if (!SubclassDlgItem(nID, pParent)) return FALSE;
  CString name;
  GetWindowText(name);
  if (!LoadBitmaps(name + "U", name + "D", name + "F", name + "X")) {
    // The up and down pictures are required; focus and disabled ones are optional.
    if (!m_bitmap.m_hObject || !m_bitmapSel.m_hObject) return FALSE;
  }
  SizeToContent();
  return TRUE;
}

void CBitmapButton::SizeToContent() {
  BITMAP bm{};
  // Without a main picture the button keeps its current size.
  if (!m_bitmap.m_hObject || !m_bitmap.GetBitmap(&bm)) return;
  SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Picks one picture by priority: pressed, then focused, then disabled, else the main one. A state
// whose picture isn't loaded falls through to the next test, so a pressed and focused button
// without a pressed picture shows the focus one.
void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CBitmap* bitmap = &m_bitmap;
  const UINT state = lpDIS->itemState;
  if ((state & ODS_SELECTED) && m_bitmapSel.m_hObject) bitmap = &m_bitmapSel;
  else if ((state & ODS_FOCUS) && m_bitmapFocus.m_hObject) bitmap = &m_bitmapFocus;
  else if ((state & ODS_DISABLED) && m_bitmapDisabled.m_hObject) bitmap = &m_bitmapDisabled;
  if (!bitmap->m_hObject) return;
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  CDC memDC;
  memDC.CreateCompatibleDC(dc);
  // A GDI bitmap can be selected into just one memory context at a time, and can't be deleted
  // while selected. The old one is kept so that it can be put back after the copy.
  CBitmap* old = memDC.SelectObject(bitmap);
  const CRect rect(lpDIS->rcItem);
  // Copies pixels one to one, without scaling. SizeToContent makes the button match the main
  // picture, so the other pictures should have the same dimensions.
  dc->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memDC, 0, 0, SRCCOPY);
  memDC.SelectObject(old);
}

// ---- texts of list and combo items ---------------------------------------------------------------

void CComboBox::GetLBText(int nIndex, CString& rString) const {
  const int n = GetLBTextLen(nIndex);
  // A bad index gives a negative length (CB_ERR), which yields an empty string instead of a buffer
  // request.
  if (n < 0) {
    rString.Empty();
    return;
  }
  // One more than the text length, for the terminator: "beta" has length 4 and needs 5 characters.
  GetLBText(nIndex, rString.GetBuffer(n + 1));
  // Makes the string take its length from the terminator just written; it must follow direct use
  // of the buffer.
  rString.ReleaseBuffer();
}

void CListBox::GetText(int nIndex, CString& rString) const {
  const int n = GetTextLen(nIndex);
  // The same pattern as CComboBox::GetLBText: LB_ERR is negative and empties the string.
  if (n < 0) {
    rString.Empty();
    return;
  }
  GetText(nIndex, rString.GetBuffer(n + 1));
  rString.ReleaseBuffer();
}

// ---- CToolTipCtrl ------------------------------------------------------------------------------

void CToolTipCtrl::FillInToolInfo(TOOLINFOA& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  // The control identifies a tool by the pair hwnd and uId. Adding, deleting and updating all
  // build the pair here, so the same pWnd and nIDTool always address the same tool.
  ti = TOOLINFOA{};
  ti.cbSize = sizeof ti;
  HWND hWnd = AfxGetSafeHwnd(pWnd);
  if (nIDTool == 0) {
    // The whole window is the tool.
    ti.hwnd = ::GetParent(hWnd);
    // Tells the control that uId is a window handle, not a number chosen by the caller.
    ti.uFlags = TTF_IDISHWND;
    ti.uId = reinterpret_cast<UINT_PTR>(hWnd);
  } else {
    // A nonzero id names an area inside pWnd, whose bounds come from the rectangle given to
    // AddTool or SetToolRect.
    ti.hwnd = hWnd;
    ti.uId = nIDTool;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TOOLINFOA ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRectTool) ti.rect = *lpRectTool;
  // Lets the tooltip subclass the tool's window and watch the mouse itself, so the program needn't
  // relay mouse messages. Added with |= to keep TTF_IDISHWND.
  ti.uFlags |= TTF_SUBCLASS;
  ti.lpszText = const_cast<LPSTR>(lpszText);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TOOLINFOA ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRectTool) ti.rect = *lpRectTool;
  ti.uFlags |= TTF_SUBCLASS;
  // The text is a string resource id here, and the control needs the module that holds it.
  ti.hinst = AfxGetResourceHandle();
  ti.lpszText = MAKEINTRESOURCEA(nIDText);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFOA ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFOA ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = const_cast<LPSTR>(lpszText);
  SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  TOOLINFOA ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // The rectangle is required here, whereas AddTool accepts null.
  ti.rect = *lpRect;
  SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---- CListCtrl ----------------------------------------------------------------------------------

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMNA column{};
  // The mask tells the control which fields to read. A width or subitem of -1 leaves its bit out,
  // so the control uses its own default; a width of 60 adds LVCF_WIDTH.
  column.mask = LVCF_FMT | LVCF_TEXT;
  column.fmt = nFormat;
  column.pszText = const_cast<LPSTR>(lpszColumnHeading);
  if (nWidth != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = nWidth;
  }
  if (nSubItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &column);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = nItem;
  item.pszText = const_cast<LPSTR>(lpszItem);
  return InsertItem(&item);
}

// The row travels in WPARAM and just the column and text in the structure; this message needs no
// mask.
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
  LVITEMA item{};
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPSTR>(lpszText);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

// Returns the number of characters copied, without the terminator. Longer text is cut to nLen - 1
// characters.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const {
  LVITEMA item{};
  item.iSubItem = nSubItem;
  item.pszText = lpszText;
  item.cchTextMax = nLen;
  return static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // Grows the buffer until the text fits.
  for (int size = 256;; size *= 4) {
    CString text;
    const int n = GetItemText(nItem, nSubItem, text.GetBuffer(size), size);
    text.ReleaseBuffer();
    // A completely filled buffer may mean cut-off text. With size 256, 254 characters are returned
    // at once, but 255 cause another try with 1024. The sizes grow fourfold up to 4194304, the
    // first above the 1 << 20 limit, and that try is returned even if cut.
    if (n < size - 1 || size > (1 << 20)) return text;
  }
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  item.lParam = static_cast<LPARAM>(dwData);
  return SetItem(&item);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  // 0 stands both for a failed query and for a stored 0.
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

// nMask selects the bits to change and nState gives their new values; bits outside the mask stay
// as they are. An nItem of -1 applies the change to every item.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEMA item{};
  item.state = nState;
  item.stateMask = nMask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

// A POSITION here is the item index plus one, not a real pointer. Item 0 becomes 1, and "none
// selected" (-1) becomes null, which ends the usual loop.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  const int first = GetNextItem(-1, LVNI_SELECTED);
  return reinterpret_cast<POSITION>(static_cast<intptr_t>(first + 1));
}

// Returns the item pos stands for and moves pos to the next selected one. With items 1 and 3
// selected, pos 2 returns 1 and becomes 4; the next call returns 3 and sets pos to null. Pass a
// non-null pos: null decodes to -1, which is no item.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  const int item = static_cast<int>(reinterpret_cast<intptr_t>(pos)) - 1;
  const int next = GetNextItem(item, LVNI_SELECTED);
  pos = reinterpret_cast<POSITION>(static_cast<intptr_t>(next + 1));
  return item;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO info{};
  info.pt = pt;
  const int item = HitTest(&info);
  // The flags tell which part of the item, or which area outside the items, was hit; callers may
  // pass null if they don't need them.
  if (pFlags) *pFlags = info.flags;
  return item;
}

// ---- CTreeCtrl ---------------------------------------------------------------------------------

HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  // With just TVIF_TEXT in the mask, the zeros for images, state and data are ignored.
  return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  TVINSERTSTRUCTA tvis{};
  tvis.hParent = hParent;
  tvis.hInsertAfter = hInsertAfter;
  // Every field is filled in, but the control reads just those named in nMask. The parent and
  // insertion point lie outside the item and always count.
  tvis.item.mask = nMask;
  tvis.item.pszText = const_cast<LPSTR>(lpszItem);
  tvis.item.iImage = nImage;
  tvis.item.iSelectedImage = nSelectedImage;
  tvis.item.state = nState;
  tvis.item.stateMask = nStateMask;
  tvis.item.lParam = lParam;
  return InsertItem(&tvis);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  for (int size = 256;; size *= 4) {
    CString text;
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = text.GetBuffer(size);
    item.cchTextMax = size;
    GetItem(&item);
    text.ReleaseBuffer();
    // Unlike the list view message, GetItem reports no length, so the string is measured instead.
    // The growth and the stopping rule match CListCtrl::GetItemText.
    if (text.GetLength() < size - 1 || size > (1 << 20)) return text;
  }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCSTR lpszItem) {
  TVITEMA item{};
  item.mask = TVIF_TEXT;
  item.hItem = hItem;
  item.pszText = const_cast<LPSTR>(lpszItem);
  return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  TVITEMA item{};
  item.mask = TVIF_PARAM;
  item.hItem = hItem;
  // As with the list view, 0 can also mean that the query failed.
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
  TVITEMA item{};
  item.mask = TVIF_PARAM;
  item.hItem = hItem;
  item.lParam = static_cast<LPARAM>(dwData);
  return SetItem(&item);
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
  TVITEMA item{};
  item.mask = TVIF_STATE;
  item.hItem = hItem;
  item.stateMask = nStateMask;
  // The control may report bits beyond those asked for, so the answer is masked again. A failed
  // query looks the same as no bits set.
  return GetItem(&item) ? (item.state & nStateMask) : 0;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
  TVITEMA item{};
  item.mask = TVIF_STATE;
  item.hItem = hItem;
  item.state = nState;
  // State bits outside this mask keep their values.
  item.stateMask = nStateMask;
  return SetItem(&item);
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  TVHITTESTINFO info{};
  info.pt = pt;
  HTREEITEM item = HitTest(&info);
  if (pFlags) *pFlags = info.flags;
  return item;
}
