// Printing of the film composer's pages: on a paper printer through its device context
// (each page drawn as one bitmap), and the command that picks the printer and ends.
#include <film/CFilmComposeurDlg.h>

#include "FilmSupport.h"

#include <imagebank/CGBitmap.h>

#include <gdi/gdi.h>
#include <gdi/printing.h>
#include <mfc/CDC.h>
#include <user/commdlg.h>

#include <algorithm>

namespace {

// The largest side a page bitmap is drawn at when the printer stretches bitmaps itself.
constexpr int kMaxDrawnSide = 5000;

}  // namespace

void CFilmComposeurDlg::ApplyWindowsPageGeometry() {
  int printableW = 0, printableH = 0, wholeW = 0, wholeH = 0, marginX = 0, marginY = 0;
  m_devMode.GetPageSizePixels(false, printableW, printableH);
  m_devMode.GetPageSizePixels(true, wholeW, wholeH);
  m_devMode.GetMargins(marginX, marginY);
  const double dpi = m_devMode.GetResolution();
  double widthMm = 210, heightMm = 297;
  if (printableW != 0) {
    widthMm = (wholeW - 2 * marginX) / (dpi / 25.4);
    heightMm = (wholeH - 2 * marginY) / (dpi / 25.4);
  }
  SetFilmGeometry(widthMm, heightMm, printableW, printableH, dpi);
}

bool CFilmComposeurDlg::PrintWindows() {
  m_lastPrintError.clear();
  BeginWaitCursor();
  struct RestoreCursor {
    CFilmComposeurDlg* composer;
    ~RestoreCursor() { composer->EndWaitCursor(); }
  } restore{this};
  CDC dc;
  if (!m_devMode.CreateDC(dc)) {
    m_lastPrintError = KxLastPrintError().empty() ? kxfilm::Tr("No printer is installed") : KxLastPrintError();
    return false;
  }
  // The margins and page geometry of the printer as it is now.
  m_devMode.ComputeMargins(dc.m_hDC);
  ApplyWindowsPageGeometry();
  DOCINFOA doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = "VARNViewer Film Document";
  if (::StartDocA(dc.m_hDC, &doc) <= 0) {
    m_lastPrintError = KxLastPrintError();
    return false;
  }
  const int horz = dc.GetDeviceCaps(HORZRES), vert = dc.GetDeviceCaps(VERTRES);
  const bool stretch = (dc.GetDeviceCaps(RASTERCAPS) & RC_STRETCHBLT) != 0;
  const int larger = std::max(horz, vert);
  int width = horz, height = vert;
  const bool scaled = stretch && larger > kMaxDrawnSide;
  if (scaled) {
    width = horz * kMaxDrawnSide / larger;
    height = vert * kMaxDrawnSide / larger;
  }
  bool ok = true;
  const int rendered = m_renderedPage;
  for (int p = 0; ok && p <= m_pageCount - 2; ++p) {
    if (::StartPage(dc.m_hDC) <= 0) {
      ok = false;
      break;
    }
    m_renderedPage = p;
    CGBitmap page;
    RenderPage(kWindowsPrint, page, width, height);
    if (scaled)
      page.DrawStretch(dc.m_hDC, 0, 0, horz, vert);
    else
      page.Draw(dc.m_hDC, 0, 0);
    ok = ::EndPage(dc.m_hDC) > 0;
  }
  m_renderedPage = rendered;
  // A page the printer did not take drops the document: nothing half printed is called done.
  if (ok) {
    ok = ::EndDoc(dc.m_hDC) > 0;
  } else {
    ::AbortDoc(dc.m_hDC);
  }
  if (!ok) m_lastPrintError = KxLastPrintError().empty() ? kxfilm::Tr("The printer did not take the pages") : KxLastPrintError();
  return ok;
}

bool CFilmComposeurDlg::PrintFilm() {
  m_rawPixels = false;
  const bool printed = PrintWindows();
  if (!printed) {
    // The pages stay in the composer for another try.
    const std::string text = kxfilm::Tr("Printing failed :\n") + m_lastPrintError;
    ::MessageBoxA(GetSafeHwnd(), text.c_str(), nullptr, MB_OK | MB_ICONSTOP);
    RenderPreview(kPreview);
    UpdateControls();
    return false;
  }
  EndCommand(false);
  return true;
}
