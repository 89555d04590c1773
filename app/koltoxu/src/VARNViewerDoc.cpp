#include <koltoxu/VARNViewerDoc.h>

#include <koltoxu/VARNViewerView.h>

#include <mfcui/CWinApp.h>
#include <win32/diagnostics.h>
#include <win32/messagebox.h>

#include <libintl.h>

#include <string>

IMPLEMENT_DYNCREATE(CVARNViewerDoc, CDocument)

namespace {
const char* Tr(const char* text) { return dgettext("KoltOXU", text); }
}  // namespace

CVARNViewerDoc::CVARNViewerDoc() = default;
CVARNViewerDoc::~CVARNViewerDoc() = default;

BOOL CVARNViewerDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  m_displayedLayers = 1073741791u;
  return TRUE;
}

BOOL CVARNViewerDoc::OnOpenDocument(LPCSTR lpszPathName) {
  const std::string path = lpszPathName ? lpszPathName : "";
  KxDiagnostic("KOLTOXU: cannot open %s: this version does not open studies yet\n", path.c_str());
  const std::string text = std::string(Tr("The file cannot be opened:")) + "\n" + path + "\n" +
                           Tr("This version of the viewer does not open studies yet.");
  CWnd* main = AfxGetMainWnd();
  ::MessageBoxA(main ? main->m_hWnd : nullptr, text.c_str(), "KOLTOXU", MB_OK | MB_ICONERROR);
  return FALSE;
}

void CVARNViewerDoc::RefreshAllViews() {
  POSITION pos = GetFirstViewPosition();
  while (pos)
    if (auto* view = dynamic_cast<CVARNViewerView*>(GetNextView(pos))) view->UpdateAllCases();
}

void CVARNViewerDoc::ReapplyZoomInAllViews() {
  POSITION pos = GetFirstViewPosition();
  while (pos)
    if (auto* view = dynamic_cast<CVARNViewerView*>(GetNextView(pos))) view->ReapplyZoom();
}

int CVARNViewerDoc::GetLinkedCineDirection(CVARNViewerView* view) const {
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    auto* other = dynamic_cast<CVARNViewerView*>(GetNextView(pos));
    if (other && other != view && other->GetCineDirection() != 0 && other->HasSynchronizedView())
      return other->GetCineDirection();
  }
  return 0;
}

bool CVARNViewerDoc::StopLinkedCines(CVARNViewerView* view) {
  bool changed = view && view->SetCine(0) != 0;
  POSITION pos = GetFirstViewPosition();
  while (pos) {
    auto* other = dynamic_cast<CVARNViewerView*>(GetNextView(pos));
    if (other && other != view && other->HasSynchronizedView() && other->SetCine(0) != 0) changed = true;
  }
  return changed;
}
