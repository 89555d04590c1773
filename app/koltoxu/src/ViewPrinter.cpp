// Printing of the main view: the last printer of the preferences, the print dialog that
// stores the printer chosen, and the page: the cells laid out on the page less its right
// 154 pixels, each cell's image drawn anew for its page rectangle on a black ground. The
// view's printing overrides forward here (at the end of this file).
#include "ViewPrinter.h"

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

std::string ViewPrinter::GetLastPrinter() {
  try {
    auto row = settings::FirstRow("SELECT last_printer FROM preferences");
    if (row && !row->empty() && (*row)[0]) return *(*row)[0];
  } catch (const std::exception&) {
  }
  return {};
}

void ViewPrinter::SaveLastPrinter(const std::string& name) {
  try {
    settings::Execute("UPDATE preferences SET last_printer = ?", {name});
  } catch (const std::exception&) {
  }
}

void ViewPrinter::SelectLastPrinter() {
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

void ViewPrinter::RememberPrinter(const CPrintInfo& info) {
  // A printer chosen by name is remembered; printing to a file names none.
  const CString device = info.GetDeviceName();
  if (!device.IsEmpty()) SaveLastPrinter(static_cast<const char*>(device));
}

void ViewPrinter::Begin(CDC* pDC) {
  if (!pDC) return;
  m_screenLayout = m_view.GetLayoutRect();
  m_view.SetLayoutRect(RECT{0, 0, pDC->GetDeviceCaps(HORZRES) - kPageRightMargin, pDC->GetDeviceCaps(VERTRES)});
  m_printing = true;
}

void ViewPrinter::End() {
  // The screen's layout rectangle again: a later layout must not place the cells on the page.
  if (m_printing) m_view.SetLayoutRect(m_screenLayout);
  m_printing = false;
}

std::vector<RECT> ViewPrinter::GetCaseRects() const {
  if (!m_printing || !m_view.HasCells()) return {};
  const RECT& page = m_view.GetLayoutRect();
  // The paper has no tree bar and no thumbnail strip.
  return koltoxu::ComputeCaseRects(page.right - page.left, page.bottom - page.top, m_view.GetLayoutColumns(),
                                   m_view.GetLayoutRows(), 0, 0, 0, true);
}

void ViewPrinter::Print(CDC* pDC) {
  if (!pDC || !m_printing) return;
  const std::vector<RECT> rects = GetCaseRects();
  for (int i = 0; i < m_view.GetCaseCount() && i < static_cast<int>(rects.size()); ++i) {
    const CRect target(rects[static_cast<size_t>(i)]);
    pDC->FillSolidRect(&target, RGB(0, 0, 0));
    CUneImage* cell = m_view.GetCase(i);
    CGWnd* wnd = cell ? cell->GetWnd() : nullptr;
    // The cell's image drawn for its page rectangle (fitted, windowed and overlaid for
    // that shape, with the print texts); the screen cell is left as it was.
    if (wnd) wnd->DrawAtSize(pDC, target, true);
  }
}

// ---------------------------------------------------------------- the view's overrides

std::string CVARNViewerView::GetLastPrinter() { return ViewPrinter::GetLastPrinter(); }

void CVARNViewerView::SaveLastPrinter(const std::string& name) { ViewPrinter::SaveLastPrinter(name); }

BOOL CVARNViewerView::OnPreparePrinting(CPrintInfo* pInfo) {
  if (!DoPreparePrinting(pInfo)) return FALSE;
  m_printer->RememberPrinter(*pInfo);
  return TRUE;
}

void CVARNViewerView::OnBeginPrinting(CDC* pDC, CPrintInfo*) { m_printer->Begin(pDC); }

void CVARNViewerView::OnPrint(CDC* pDC, CPrintInfo*) { m_printer->Print(pDC); }

void CVARNViewerView::OnEndPrinting(CDC*, CPrintInfo*) { m_printer->End(); }

std::vector<RECT> CVARNViewerView::GetPrintedCaseRects() const { return m_printer->GetCaseRects(); }
