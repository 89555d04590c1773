// Printing of the main view: the last printer of the preferences, the print dialog that
// stores the printer chosen, and the page: the cells laid out on the page less its right
// 154 pixels, each cell's image drawn anew for its page rectangle on a black ground.
#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewLayout.h>

#include <settings/DbAccess.h>

#include <viewer/CGWnd.h>
#include <viewer/CUneImage.h>

#include <gdi/gdi.h>
#include <user/commdlg.h>

#include <exception>

namespace {

// The part of the page kept free at the right of the cells.
constexpr int kPageRightMargin = 154;

}  // namespace

std::string CVARNViewerView::GetLastPrinter() {
  try {
    auto row = settings::FirstRow("SELECT last_printer FROM preferences");
    if (row && !row->empty() && (*row)[0]) return *(*row)[0];
  } catch (const std::exception&) {
  }
  return {};
}

void CVARNViewerView::SaveLastPrinter(const std::string& name) {
  try {
    settings::Execute("UPDATE preferences SET last_printer = ?", {name});
  } catch (const std::exception&) {
  }
}

void CVARNViewerView::SelectLastPrinter() {
  const std::string name = GetLastPrinter();
  if (name.empty()) return;
  HGLOBAL devMode = nullptr, devNames = nullptr;
  if (!KxGetPrinterDevice(name.c_str(), &devMode, &devNames)) return;
  if (CWinApp* app = AfxGetApp())
    app->SelectPrinter(devNames, devMode, TRUE);
  else {
    GlobalFree(devMode);
    GlobalFree(devNames);
  }
}

BOOL CVARNViewerView::OnPreparePrinting(CPrintInfo* pInfo) {
  if (!DoPreparePrinting(pInfo)) return FALSE;
  // A printer chosen by name is remembered; printing to a file names none.
  const CString device = pInfo->GetDeviceName();
  if (!device.IsEmpty()) SaveLastPrinter(static_cast<const char*>(device));
  return TRUE;
}

void CVARNViewerView::OnBeginPrinting(CDC* pDC, CPrintInfo*) {
  if (!pDC) return;
  m_rcScreenLayout = m_rcLayout;
  m_rcLayout = RECT{0, 0, pDC->GetDeviceCaps(HORZRES) - kPageRightMargin, pDC->GetDeviceCaps(VERTRES)};
  m_bPrinting = true;
}

void CVARNViewerView::OnEndPrinting(CDC*, CPrintInfo*) {
  // The screen's layout rectangle again: a later layout must not place the cells on the page.
  if (m_bPrinting) m_rcLayout = m_rcScreenLayout;
  m_bPrinting = false;
}

std::vector<RECT> CVARNViewerView::GetPrintedCaseRects() const {
  if (!m_bPrinting || !HasCells()) return {};
  // The paper has no tree bar and no thumbnail strip.
  return koltoxu::ComputeCaseRects(m_rcLayout.right - m_rcLayout.left, m_rcLayout.bottom - m_rcLayout.top, m_nColumns,
                                   m_nRows, 0, 0, 0, true);
}

void CVARNViewerView::OnPrint(CDC* pDC, CPrintInfo*) {
  if (!pDC || !m_bPrinting) return;
  const std::vector<RECT> rects = GetPrintedCaseRects();
  for (int i = 0; i < m_nCaseCount && i < static_cast<int>(rects.size()); ++i) {
    const CRect target(rects[static_cast<size_t>(i)]);
    pDC->FillSolidRect(&target, RGB(0, 0, 0));
    CUneImage* cell = GetCase(i);
    CGWnd* wnd = cell ? cell->GetWnd() : nullptr;
    // The cell's image drawn for its page rectangle (fitted, windowed and overlaid for
    // that shape, with the print texts); the screen cell is left as it was.
    if (wnd) wnd->DrawAtSize(pDC, target, true);
  }
}
