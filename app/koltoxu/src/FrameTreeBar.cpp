// The DICOMDIR tree bar: docked at the left and hidden at start, filled the first time it
// is shown (commands 1019 and 32859, the F6 key); a DICOMDIR can be added to it by path.
#include "FrameParts.h"

#include <koltoxu/VARNViewerDoc.h>

#include <cdbrowse/TreeCtrlBar.h>
#include <settings/DbAccess.h>
#include <settings/Preferences.h>
#include <user/commdlg.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <win32/diagnostics.h>
#include <win32/shellfolders.h>

#include <strings.h>

#include <memory>

void FrameTreeBar::Create() {
  m_frame.EnableDocking(CBRS_ALIGN_ANY);
  if (m_frame.m_pTreeBar) return;
  CVARNViewerDoc* doc = Document();
  auto bar = std::make_unique<cdbrowse::CTreeCtrlBar>(doc ? doc->GetCdBrowseDocument() : nullptr);
  const RECT rect{0, 0, 200, 200};
  // The large tree goes with a user-interface font above 15; the buttons' tooltips take the
  // toolbar's font.
  unsigned int fontSize = 0;
  const bool large = DbGetFontSize(fontSize) && fontSize > 15;
  std::string tipFont = "Verdana";
  int tipSize = 10;
  if (m_pToolBar && !m_pToolBar->o_GetFontNameDefault().empty()) {
    tipFont = m_pToolBar->o_GetFontNameDefault();
    tipSize = m_pToolBar->o_GetFontSizeDefault();
  }
  if (!bar->Create(&m_frame, rect, large, AFX_IDW_CONTROLBAR_FIRST + 40, tipFont, tipSize)) {
    KxDiagnosticAt(KxLevel::Error, "KOLTOXU: the DICOMDIR tree bar cannot be created\n");
    return;
  }
  // "Load DICOMDIR" asks for the folder with the system's folder browser.
  bar->m_chooseFolder = [this]() -> std::string {
    BROWSEINFOA info{};
    info.hwndOwner = Window();
    info.lpszTitle = FrameText("Please, select the root directory");
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return std::string();
    char path[MAX_PATH] = {};
    const bool named = SHGetPathFromIDListA(chosen, path);
    ILFree(chosen);
    return named ? std::string(path) : std::string();
  };
  bar->EnableDocking(CBRS_ALIGN_ANY);
  m_frame.DockControlBar(bar.get(), AFX_IDW_DOCKBAR_LEFT);
  m_frame.m_pTreeBar = std::move(bar);
  m_frame.m_pTreeBar->Show(false);
  m_frame.RecalcLayout();
}

void FrameTreeBar::Toggle() {
  cdbrowse::CTreeCtrlBar* bar = m_frame.m_pTreeBar.get();
  if (!bar || !bar->m_hWnd) return;
  if (!bar->IsFilled()) bar->RefreshTree();
  bar->Show(!bar->IsShown());
  m_frame.RecalcLayout();
}

bool FrameTreeBar::IsShown() const {
  const cdbrowse::CTreeCtrlBar* bar = m_frame.m_pTreeBar.get();
  return bar && bar->m_hWnd && bar->IsShown();
}

// The width the docked bar takes from the client area. (The bar has no non-client edge
// here, so its client width is that width; less 4 the grid would overflow by 4 pixels.)
int FrameTreeBar::Width() const {
  if (!IsShown()) return 0;
  CRect window;
  m_frame.m_pTreeBar->GetWindowRect(&window);
  return window.Width();
}

bool FrameTreeBar::LoadDicomDir(const std::string& path) {
  cdbrowse::CTreeCtrlBar* bar = m_frame.m_pTreeBar.get();
  if (!bar || !bar->m_hWnd || path.empty()) return false;
  // A DICOMDIR file stands for its folder.
  std::string folder = path;
  const size_t slash = folder.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  if (strcasecmp(name.c_str(), "DICOMDIR") == 0) folder = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
  if (!bar->IsFilled()) bar->RefreshTree();
  if (!bar->AddDicomDir(folder)) {
    KxDiagnosticAt(KxLevel::Error, "KOLTOXU: the DICOMDIR of %s cannot be read: %s\n", folder.c_str(),
                   bar->LastError().c_str());
    return false;
  }
  for (const auto& root : bar->Roots())
    if (root->kind == 1 && !root->item) bar->FillDicomDirRoot(*root, 0);
  if (!bar->IsShown()) Toggle();
  return true;
}
