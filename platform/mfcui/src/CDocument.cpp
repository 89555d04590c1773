/*
 * Implements documents, the views that show them and the templates that create both. Opening runs
 * from the template's OpenDocumentFile through document and frame creation to the first update,
 * and a view joins its document's list while its window is being created. Closing runs the other
 * way: the document destroys the frames, their views leave the list as they are deleted, and then
 * the document may delete itself. Commands pass from view to document to template. Printing and
 * preview share one page loop, which draws either to a printer context or into a bitmap that is
 * copied after each page.
 */
#include <mfcui/CDocument.h>
#include <mfcui/CWinApp.h>
#include <mfcui/WindowDC.h>

#include "MfcInternal.h"

#include <mfcui/CDialog.h>

#include <mfc/CFile.h>
#include <mfc/ModuleState.h>

#include <gdi/gdi.h>
#include <gdi/globalmem.h>
#include <gdi/printing.h>

#include <QImage>

#include <algorithm>
#include <cstring>

// ---- CDocument ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

// The pointers are cleared directly and not through RemoveView, which would call OnChangedViewList
// and could start a close on an object that is already being destroyed.
CDocument::~CDocument() {
  // Views still attached forget their document.
  for (CView* view : m_viewList) view->m_pDocument = nullptr;
  m_viewList.clear();
  // A single-document template drops its pointer here, so that its next open builds a new document
  // instead of reusing a deleted one.
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle) {
  // Stored before the loop, because OnUpdateFrameTitle reads the title back through the frame's
  // active view. Null becomes empty text.
  m_strTitle = lpszTitle ? lpszTitle : "";
  // Frames show the document's title.
  for (CView* view : m_viewList) {
    if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(TRUE);
  }
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL) {
  m_strPathName = lpszPathName ? lpszPathName : "";
  // ReverseFind gives -1 when the character is missing, so the larger result is the last separator
  // of either kind. For "a/b\c.txt" the results are 1 and 3 and the title becomes "c.txt"; for a
  // bare name, -1 + 1 = 0 keeps it whole.
  const int slash = std::max(m_strPathName.ReverseFind('/'), m_strPathName.ReverseFind('\\'));
  SetTitle(m_strPathName.Mid(slash + 1));
}

POSITION CDocument::GetFirstViewPosition() const {
  // A position is the view's index in the list counted from 1, not a node pointer, so that null
  // can mean the end. It keeps its meaning only while the list does not change.
  return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CView* CDocument::GetNextView(POSITION& rPosition) const {
  const auto index = reinterpret_cast<uintptr_t>(rPosition);
  // An index beyond the list, as after views left during a walk, ends the walk instead of reading
  // past the end.
  if (index == 0 || index > m_viewList.size()) {
    rPosition = nullptr;
    return nullptr;
  }
  auto it = m_viewList.begin();
  std::advance(it, static_cast<long>(index - 1));
  // With two views, position 1 returns the first view and becomes 2; position 2 returns the second
  // and becomes null.
  rPosition = index < m_viewList.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
  return *it;
}

void CDocument::AddView(CView* pView) {
  // Adding a view twice has no effect, so it is in the list at most once and the single erase in
  // RemoveView is enough.
  if (std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end()) return;
  m_viewList.push_back(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
  auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
  if (it == m_viewList.end()) return;
  m_viewList.erase(it);
  pView->m_pDocument = nullptr;
  // This may delete the document, so no member is used after it. The view's pointer is already
  // cleared by then.
  OnChangedViewList();
}

// Runs after a view was added or removed. OnCloseDocument and the template's OpenDocumentFile
// clear m_bAutoDelete for a while to hold back the close that an empty list would start here.
void CDocument::OnChangedViewList() {
  // A document left without views closes itself when it deletes itself.
  if (m_viewList.empty() && m_bAutoDelete) OnCloseDocument();
}

// The sender is skipped; a null sender reaches every view in the list. The hints are handed on
// unread.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  const std::list<CView*> views = m_viewList;  // a view may leave while updated
  for (CView* view : views) {
    if (view != pSender) view->OnUpdate(pSender, lHint, pHint);
  }
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName) {
  // The framework's part: the file must be readable; a derived document reads it.
  CFile file;
  CFileException error;
  // The open is only a probe and is closed at once. Because it comes before DeleteContents, a file
  // that cannot be opened leaves the old contents in place.
  if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &error)) return FALSE;
  file.Close();
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR) {
  // The framework has no serialisation: a document that saves overrides this. Claiming a
  // save that wrote nothing would lose the user's changes.
  return FALSE;
}

// The document may be gone when this returns, so a caller must not use it afterwards.
void CDocument::OnCloseDocument() {
  const BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // the views leaving must not close it again
  // Closing the frames destroys their views.
  while (!m_viewList.empty()) {
    // The front is fetched anew each round, because destroying one frame can take several views
    // off the list and would invalidate an iterator. The view is either gone after its window is
    // destroyed or removed at the end of the round, so the list shrinks and the loop ends.
    CView* view = m_viewList.front();
    CFrameWnd* frame = view->GetParentFrame();
    if (frame && frame->m_hWnd) {
      frame->DestroyWindow();
    } else if (view->m_hWnd) {
      view->DestroyWindow();
    }
    // A view that did not leave the list is removed here.
    if (!m_viewList.empty() && m_viewList.front() == view) RemoveView(view);
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

// Saving is asked about whichever frame is closing; the frame itself plays no part in the answer.
BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

// TRUE means that the caller may go on to close or replace the contents.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  // "Save changes to <title>?": yes saves (and stays when that fails), no drops them,
  // cancel keeps the document open.
  CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
  const CString prompt = AfxFormatPrompt("Save changes to %1?", name);
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      // Without a path there is no name to save under, and that counts as a failed save. The
      // modified flag stays set on both failures, so the next close asks again.
      if (m_strPathName.IsEmpty() || !OnSaveDocument(m_strPathName)) return FALSE;
      SetModifiedFlag(FALSE);
      return TRUE;
    default:
      return TRUE;
  }
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CView -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() = default;

// The pointer is null when the document was destroyed first, so the two destructors can run in
// either order. Removing the last view may in turn close and delete the document.
CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) {
    // A system colour used as a class brush is given as its index plus one. The redraw styles
    // repaint the whole view when its size changes.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
  }
  // A view's border is drawn sunken (client edge), as the framework's views have it.
  if (cs.style & WS_BORDER) {
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    // The plain border bit is taken out so that the window does not get a second border beside the
    // sunken one.
    cs.style &= ~static_cast<LONG>(WS_BORDER);
  }
  cs.style |= WS_CLIPSIBLINGS;
  return TRUE;
}

// The context is the one CFrameWnd::CreateView passed to the window creation. Joining the document
// here fills its view list before the frame's creation returns; a view made without a context has
// no document until someone adds it.
int CView::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  if (pContext && pContext->m_pCurrentDoc) pContext->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // The frame must not keep a pointer to a view that PostNcDestroy is about to delete. No
  // notification is sent, since the window is already going.
  if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

// A view belongs to its window: it must be made with new and not be touched after its window is
// destroyed. The destructor then takes it off the document's list.
void CView::PostNcDestroy() { delete this; }

void CView::OnPaint() {
  CPaintDC dc(this);
  // Comes before OnDraw so that an override can set the mapping or origin the drawing relies on.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

// An override can also clear m_bContinuePrinting here while printing, which ends a run whose page
// count is not known beforehand.
void CView::OnPrepareDC(CDC*, void*) {}

// ---- printing -------------------------------------------------------------------------------

namespace {

// A copy of a global memory block (null for null).
HGLOBAL CopyBlock(HGLOBAL block) {
  // The caller owns the copy. Separate copies let the application and a CPrintInfo each free their
  // own printer blocks.
  if (!block) return nullptr;
  const size_t size = GlobalSize(block);
  HGLOBAL copy = GlobalAlloc(GHND, size);
  void* to = GlobalLock(copy);
  const void* from = GlobalLock(block);
  if (to && from) std::memcpy(to, from, size);
  GlobalUnlock(block);
  GlobalUnlock(copy);
  return copy;
}

}  // namespace

CPrintInfo::CPrintInfo() {
  // Zeroing leaves both handles null, so the destructor frees nothing when no printer was ever
  // chosen.
  std::memset(&m_pd, 0, sizeof m_pd);
  m_pd.lStructSize = sizeof m_pd;
  m_pd.nMinPage = m_pd.nMaxPage = 1;
  m_pd.nCopies = 1;
}

CPrintInfo::~CPrintInfo() {
  if (m_pd.hDevMode) GlobalFree(m_pd.hDevMode);
  if (m_pd.hDevNames) GlobalFree(m_pd.hDevNames);
}

CString CPrintInfo::GetDeviceName() const { return CString(KxDevNamesDevice(m_pd.hDevNames).c_str()); }

// FALSE ends the run without an error text: the info was null, or the print dialog did not return
// success.
BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
  if (!pInfo) return FALSE;
  CWinApp* app = AfxGetApp();
  pInfo->m_pd.hDevMode = CopyBlock(app ? app->m_hDevMode : nullptr);
  pInfo->m_pd.hDevNames = CopyBlock(app ? app->m_hDevNames : nullptr);
  // Direct printing and preview ask nothing, but they do need the printer blocks, so this test
  // comes after the copies.
  if (pInfo->m_bDirect || pInfo->m_bPreview) return TRUE;
  CFrameWnd* frame = GetParentFrame();
  pInfo->m_pd.hwndOwner = frame ? frame->GetSafeHwnd() : m_hWnd;
  pInfo->m_pd.Flags |= PD_NOSELECTION;
  pInfo->m_pd.nMinPage = static_cast<WORD>(pInfo->GetMinPage());
  pInfo->m_pd.nMaxPage = static_cast<WORD>(pInfo->GetMaxPage());
  pInfo->m_pd.nFromPage = pInfo->m_pd.nMinPage;
  pInfo->m_pd.nToPage = pInfo->m_pd.nMaxPage;
  if (!PrintDlgA(&pInfo->m_pd)) return FALSE;
  // Without PD_PAGENUMS the user did not pick a range. The numbers filled in above are wiped so
  // that they cannot pass for a choice.
  if (!(pInfo->m_pd.Flags & PD_PAGENUMS)) pInfo->m_pd.nFromPage = pInfo->m_pd.nToPage = 0;
  // The application gets copies because ~CPrintInfo frees the blocks held in m_pd.
  if (app) app->SelectPrinter(CopyBlock(pInfo->m_pd.hDevNames), CopyBlock(pInfo->m_pd.hDevMode));
  return TRUE;
}

// With pages null, each page goes to the printer between StartPage and EndPage. Otherwise dc must
// draw into the 32-bit bitmap at bits, which is whitened before each page and copied after it.
BOOL CView::DrawPrintPages(CPrintInfo* pInfo, CDC* dc, SIZE page, std::vector<QImage>* pages, void* bits) {
  // Widened before multiplying: 30000 by 30000 pixels take 3,600,000,000 bytes, more than a signed
  // 32-bit integer holds.
  const size_t bytes = static_cast<size_t>(page.cx) * static_cast<size_t>(page.cy) * 4;
  pInfo->m_rectDraw = CRect(0, 0, page.cx, page.cy);
  OnBeginPrinting(dc, pInfo);
  BOOL ok = TRUE;
  // Read after OnBeginPrinting, where an override can still set the page range from the size of
  // the context.
  const UINT last = pInfo->GetToPage();
  for (UINT n = pInfo->GetFromPage(); ok && n <= last && pInfo->m_bContinuePrinting; ++n) {
    pInfo->m_nCurPage = n;
    OnPrepareDC(dc, pInfo);
    // Tested again because OnPrepareDC may have ended the run. Leaving before StartPage avoids an
    // extra blank page.
    if (!pInfo->m_bContinuePrinting) break;
    if (pages)
      std::memset(bits, 0xFF, bytes);  // white paper
    else if (::StartPage(dc->m_hDC) <= 0)
      ok = FALSE;
    if (!ok) break;
    // Set anew for each page, since the previous OnPrint may have cut space off it for headers or
    // footers.
    pInfo->m_rectDraw = CRect(0, 0, page.cx, page.cy);
    OnPrint(dc, pInfo);
    // The QImage only wraps the shared bits, so without copy() all stored pages would show the
    // last one drawn. A row is cx * 4 bytes long.
    if (pages)
      pages->push_back(QImage(static_cast<const uchar*>(bits), page.cx, page.cy, page.cx * 4, QImage::Format_RGB32).copy());
    else if (::EndPage(dc->m_hDC) <= 0)
      ok = FALSE;
  }
  // Also reached after a failed page, so it always pairs with OnBeginPrinting.
  OnEndPrinting(dc, pInfo);
  return ok;
}

namespace {

// A printer context of the run's printer; without one, the reason in *error.
bool OpenPrinter(CDC& dc, const CPrintInfo& info, std::string* error) {
  if (dc.Attach(KxCreatePrinterDC(info.m_pd.hDevMode, info.m_pd.hDevNames))) return true;
  // A null error pointer means that the caller has a fallback of its own, as the preview does.
  if (error) *error = KxLastPrintError().empty() ? "The printer cannot be reached" : KxLastPrintError();
  return false;
}

int StartDocWithTitle(CDC& dc, const char* title) {
  DOCINFOA doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = title;
  return ::StartDocA(dc.m_hDC, &doc);
}

}  // namespace

// Shared by both print commands. Failures after the preparation end in m_lastPrintError and a
// message box, while a run stopped in OnPreparePrinting returns silently.
void CView::RunPrint(BOOL direct) {
  m_lastPrintError.clear();
  CPrintInfo info;
  info.m_bDirect = direct;
  if (!OnPreparePrinting(&info)) return;
  CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
  std::string error;
  CDC dc;
  BOOL ok = OpenPrinter(dc, info, &error);
  if (ok && StartDocWithTitle(dc, title) <= 0) {
    ok = FALSE;
    error = KxLastPrintError();
  }
  if (ok) {
    const SIZE page{dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)};
    ok = DrawPrintPages(&info, &dc, page, nullptr, nullptr);
    // A complete document is ended, which hands it over for printing; a broken one is aborted so
    // that no partial job comes out.
    if (ok) {
      if (::EndDoc(dc.m_hDC) <= 0) ok = FALSE;
    } else {
      ::AbortDoc(dc.m_hDC);
    }
    if (!ok && m_lastPrintError.empty()) error = KxLastPrintError();
  }
  if (!ok) {
    // A text put into m_lastPrintError during the run is kept; the printer's own text comes next
    // and the general sentence last.
    if (m_lastPrintError.empty()) m_lastPrintError = error.empty() ? "The pages could not be printed" : error;
    CFrameWnd* frame = GetParentFrame();
    ::MessageBoxA(frame ? frame->GetSafeHwnd() : m_hWnd, m_lastPrintError.c_str(), nullptr, MB_OK | MB_ICONSTOP);
  }
}

void CView::OnFilePrint() { RunPrint(FALSE); }

void CView::OnFilePrintDirect() { RunPrint(TRUE); }

void CView::OnFilePrintPreview() {
  m_lastPrintError.clear();
  CPrintInfo info;
  info.m_bPreview = TRUE;
  if (!OnPreparePrinting(&info)) return;
  // The page of the program's printer; without an installed printer, a PDF page.
  SIZE page{0, 0};
  {
    // This context serves only to measure the page, and the block closes it before any page is
    // drawn.
    CDC printer;
    if (!OpenPrinter(printer, info, nullptr)) {
      HGLOBAL names = KxMakeDevNames("", "preview.pdf");
      printer.Attach(KxCreatePrinterDC(info.m_pd.hDevMode, names));
      GlobalFree(names);
      if (!printer.m_hDC) {
        m_lastPrintError = KxLastPrintError();
        return;
      }
    }
    page = SIZE{printer.GetDeviceCaps(HORZRES), printer.GetDeviceCaps(VERTRES)};
  }
  // The preview's pages are drawn into a memory page of the printer's size.
  HDC memory = ::CreateCompatibleDC(nullptr);
  // Rows of 32-bit pixels running from the top are the layout DrawPrintPages wraps as
  // Format_RGB32, so no conversion is needed.
  BITMAPINFO bi;
  std::memset(&bi, 0, sizeof bi);
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = page.cx;
  bi.bmiHeader.biHeight = -page.cy;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = memory ? ::CreateDIBSection(memory, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (!memory || !bitmap || !bits) {
    if (bitmap) ::DeleteObject(bitmap);
    if (memory) ::DeleteDC(memory);
    m_lastPrintError = "The page could not be made";
    return;
  }
  // The previous bitmap is kept to be selected back later, because GDI does not delete a bitmap
  // that is still selected into a context.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  std::vector<QImage> pages;
  BOOL drawn;
  {
    CDC dc;
    dc.Attach(memory);
    drawn = DrawPrintPages(&info, &dc, page, &pages, bits);
    // Without this the CDC's destructor would delete the context that is still needed for the
    // cleanup below.
    dc.Detach();
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  if (!drawn) return;
  CFrameWnd* frame = GetParentFrame();
  // A true result leads to a full print run with its own preparation and dialog. The preview's
  // images are not sent to the printer.
  if (KxShowPrintPreview(frame ? frame->GetSafeHwnd() : m_hWnd, &pages, m_pDocument ? m_pDocument->GetTitle() : ""))
    OnFilePrint();
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  const int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
  // A click makes the view the frame's active one (it then gets commands first).
  if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() != this) {
    frame->SetActiveView(this);
    SetFocus();
  }
  return result;
}

// The frame sends this message down to its descendants, so views nested in a splitter get their
// first update too.
LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

// The hints are ignored and the whole view is repainted; an override can use them to repaint less.
void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
  if (pSender != this) Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
  if (bActivate && pActivateView == this) {
    // Focus is taken only in a visible frame, and not again when the view already has it.
    if (CFrameWnd* frame = GetParentFrame(); frame && ::GetFocus() != m_hWnd && frame->IsWindowVisible()) SetFocus();
  }
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- document templates ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {
  m_strDocStrings.LoadString(nIDResource);
}

CDocTemplate::~CDocTemplate() = default;

// For "Editor\nDraw", index 0 gives "Editor", index 1 gives "Draw" and index 2 gives empty text
// and FALSE. A field that is present but empty also returns FALSE.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
  // The resource string's fields are separated by '\n'.
  int start = 0;
  for (int i = 0; i < index; ++i) {
    const int nl = m_strDocStrings.Find('\n', start);
    if (nl < 0) {
      rString.Empty();
      return FALSE;
    }
    start = nl + 1;
  }
  const int end = m_strDocStrings.Find('\n', start);
  rString = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
  return !rString.IsEmpty();
}

CDocument* CDocTemplate::CreateNewDocument() {
  CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
  // The cast gives null both for a failed creation and for an object of another class. Deleting
  // null is harmless, so one branch handles both.
  auto* doc = dynamic_cast<CDocument*>(object);
  if (!doc) {
    delete object;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  // Lives on the stack and reaches OnCreateClient and CView::OnCreate as the creation parameter,
  // so it may be used only while the window is being created.
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (!frame) {
    delete object;
    return nullptr;
  }
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
    return nullptr;  // the frame deleted itself
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }
void CDocTemplate::RemoveDocument(CDocument* pDoc) {
  // A document that now belongs to another template keeps its pointer.
  if (pDoc->m_pDocTemplate == this) pDoc->m_pDocTemplate = nullptr;
}

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

// The document outlives the template. Clearing its pointer keeps its destructor from calling a
// template that is gone.
CSingleDocTemplate::~CSingleDocTemplate() {
  if (m_pOnlyDoc) {
    m_pOnlyDoc->m_pDocTemplate = nullptr;
    m_pOnlyDoc = nullptr;
  }
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const {
  // The document's address serves only as a mark that is not null; GetNextDoc returns m_pOnlyDoc
  // and ends the walk at once.
  return m_pOnlyDoc ? reinterpret_cast<POSITION>(m_pOnlyDoc) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  CDocument* doc = rPos ? m_pOnlyDoc : nullptr;
  rPos = nullptr;
  return doc;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString title;
  if (!GetDocString(title, docName) || title.IsEmpty()) title = "Untitled";
  pDocument->SetTitle(title);
}

// A null path asks for a new document. Null is returned when the user keeps the old one, when
// creation fails or when the file cannot be opened.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* doc = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  bool created = false;
  if (doc) {
    // The one document is reused once its changes may be dropped.
    if (!doc->SaveModified()) return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    if (CView* view = doc->GetNextView(pos)) frame = view->GetParentFrame();
  } else {
    doc = CreateNewDocument();
    if (!doc) return nullptr;
    created = true;
    const BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;  // no view yet: the failure path below deletes it
    frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
      delete doc;
      return nullptr;
    }
  }
  if (!lpszPathName) {
    // Set before OnNewDocument, so that an override can still choose another title.
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      // Only a frame made in this call is taken down. Its view leaves the document, which then
      // deletes itself if m_bAutoDelete is set. A reused frame stays open.
      if (created && frame) frame->DestroyWindow();
      return nullptr;
    }
  } else {
    if (!doc->OnOpenDocument(lpszPathName)) {
      if (created && frame) frame->DestroyWindow();
      return nullptr;
    }
    // Done only after a successful open, so a failed one leaves the previous path and title in
    // place.
    doc->SetPathName(lpszPathName);
  }
  // Must come before InitialUpdateFrame, which compares the frame with m_pMainWnd to decide
  // whether the program's start-up show command applies.
  if (CWinApp* app = AfxGetApp(); app && created && !app->m_pMainWnd) app->m_pMainWnd = frame;
  if (frame) InitialUpdateFrame(frame, doc, bMakeVisible);
  return doc;
}
