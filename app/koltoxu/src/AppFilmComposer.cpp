// The application's one film composer: made on first use, its window (the main frame's)
// shown, hidden, and put on top over the window it is shown over (the main frame or a
// workspace frame).
#include <koltoxu/VARNViewer.h>

#include <koltoxu/MainFrm.h>

#include <film/CFilmComposeurDlg.h>
#include <win32/diagnostics.h>

CFilmComposeurDlg* CVARNViewerApp::GetFilmComposer() {
  if (!m_filmComposer) {
    m_filmComposer = std::make_unique<CFilmComposeurDlg>();
    // The print association logs go under the data folder.
    m_filmComposer->SetProgramDataPath(GetProgramDataPath());
  }
  return m_filmComposer.get();
}

bool CVARNViewerApp::IsFilmComposerVisible() const {
  return m_filmComposer && m_filmComposer->m_hWnd && m_filmComposer->IsWindowVisible();
}

void CVARNViewerApp::ShowFilmComposer(bool toggle, bool keepHidden, CWnd* over) {
  CFilmComposeurDlg* composer = GetFilmComposer();
  if (!over) over = m_pMainWnd;
  // The composer belongs to the main frame whatever window it is shown over: shown or sent
  // to, it goes on top of the window order, over that window. Made again under a
  // workspace's frame, it rose with that frame whenever the workspace raised itself (a step
  // change of the vessel analysis brought it back over the workspace's sectional view
  // though nothing had been sent to it). Shown over another window than the last one, a
  // visible composer is shown there rather than toggled off, as the window made again
  // there was.
  const HWND overWindow = over ? over->GetSafeHwnd() : nullptr;
  const bool elsewhere = overWindow != m_filmComposerOver;
  m_filmComposerOver = overWindow;
  if (composer->m_hWnd && composer->GetParent() != m_pMainWnd) {
    composer->SaveWindowPosition();
    composer->DestroyWindow();
  }
  // Making the window or showing it without activation leaves the keyboard where it was.
  HWND focus = ::GetFocus();
  if (!composer->m_hWnd && !composer->Create(m_pMainWnd)) {
    KxDiagnosticAt(KxLevel::Error, "The film composer's window could not be made.\n");
    return;
  }
  const bool visible = composer->IsWindowVisible() != FALSE;
  // Shown again after a command closed it, the window kept its old place in the window
  // order, below the frame it belongs to: it goes on top of it.
  const auto onTop = [composer] {
    composer->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  };
  if (toggle) {
    if (visible && !elsewhere) {
      composer->ShowWindow(SW_HIDE);
    } else if (visible) {
      onTop();
    } else if (!keepHidden) {
      composer->ShowWindow(SW_SHOW);
      onTop();
    }
    return;
  }
  // The composer-hidden flag (cleared by F1) also keeps a hidden composer hidden.
  if (!visible && !keepHidden && !m_filmComposerPrompt) {
    composer->ShowWindow(SW_SHOWNOACTIVATE);
    onTop();
  } else if (visible) {
    onTop();
  }
  if (focus && ::IsWindow(focus) && ::GetFocus() != focus) ::SetFocus(focus);
}
